#pragma once
// The reception of the budget prepared by the budget-preparation program: its archive
// ("Dravo_<establishment>_Ex<yy>_Exec.zip", or "_Prov.zip" for the provisional budget) is found in a
// folder, extracted whole or not at all (only its known bare dBase names, each entry and the whole
// bounded), checked against the current establishment and exercise before anything is written, and
// taken in by one transaction: the establishment's identity, its services, domains, activities and
// accounts, then the initial-budget operation and its budget lines. A first reception creates the
// lists and lines; the executory budget after a provisional one updates them in place, a budget line
// that documents or decisions use staying with its new amount or 0.
//
// The run locks the establishment's row and judges "first reception" again under that lock, so two
// users receiving at once never double a budget: the second waits, then is refused.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "pilvo/budget_decisions/decision_model.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/report.h"
#include "platform/zip/zip_archive.h"

namespace qor::pilvo::budget_reception {

enum class TTypeArchive { Aucune = 0, Executoire = 1, Provisoire = 2 };

// The archive's name for the establishment and the exercise (yy: its last two digits).
QString NomArchive(const QString& etablissement, int annee, bool executoire);
// The 26 files of an archive, in their order.
const QStringList& FichiersPrepaBud();
// What an extraction takes from the archive: those files and the memo file of the job observations.
const QStringList& FichiersExtraits();

// A refusal of the archive or of the run, with its message for the user.
class ERefusReception : public EQorError {
  public:
    using EQorError::EQorError;
};

struct TEntetePrepaBud {
    QString etablissement;     // ZTRETAB
    QString annee;             // the year of ZTRANEX
    QString resultatAC;        // "A" or one blank
    QString typeNomenclature;  // first character of ZTRTYPE
    QString decimales;         // second character of ZTRTYPE
};

class TdmAssistRecepPrepaBud {
  public:
    // `dossierTravail`: the work folder the archive is extracted into.
    TdmAssistRecepPrepaBud(TdmMain& dm, const SessionContext& session, const QString& dossierTravail);
    ~TdmAssistRecepPrepaBud();

    // What one extraction may write: each entry and all of them together.
    zip::ZipLimits limites;

    // The checks of an archive in `dossier`: true when it may be received. A refusal is told (an
    // information message) and logged, and nothing is written to the base.
    bool CtrlReceptAutorise(const QString& dossier);
    TTypeArchive TypeArchive() const { return type_; }
    bool PremiereReception() const { return premiere_; }
    const TEntetePrepaBud& Entete() const { return entete_; }
    const QString& DossierTravail() const { return travail_; }

    // Extracts the archive's known files into the work folder (the previous ones removed first);
    // false after telling the user when the archive is unreadable, holds a hostile entry or is past
    // the bounds (nothing of it is then left).
    bool Decompresser(const QString& archive);
    TEntetePrepaBud LireEntete();
    int LireTypeStructure();
    bool PrevisionVide();

    // The whole reception in one transaction; false after telling the user (rolled back).
    bool Receptionner();
    // True when the last run failed on an error (logged): the wizard stays where it was, the user may
    // try again; false after a run that succeeded or was not allowed.
    bool ErreurReception() const { return erreurReception_; }
    // The user declined an archive prepared without the reference nomenclature: logged.
    void NomenclatureRefusee();
    // Removes the extracted files.
    void SupprimerFichiers();

    // The letter to the accounting officer that the executory budget needs ("BI - Lettre agent
    // comptable") and the print of the lines about to be received ("Budget initial receptionne").
    std::unique_ptr<report::Report> CreerLettre();
    std::unique_ptr<report::Report> CreerEtatBudget();
    // Shows the letter through `apercu`; true once its printing completed (kept for the wizard).
    bool ImprimerLettre(const std::function<void(report::Report&)>& apercu);
    bool LettreImprimee() const { return lettreImprimee_; }

    // ---- the steps, in the caller's transaction; they raise on error ----
    void ReceptionnerEtablissement(bool lignesExistent);
    // The lookups of the establishment's bodies: a ministry or a local authority the base lacks is
    // added (-1 when the archive names none); an academy is only found (empty when none).
    std::int64_t GetMinistere(const QString& libelle);
    std::int64_t GetCollectivite(const QString& genre, const QString& libelle);
    QString GetAcademie(const QString& libelle);
    // The archive's annex budgets: each (annex, principal) pair added when missing, its activity
    // and the principal's name brought up to date.
    void ReceptionnerBudgetsAnnexes();
    // The procurement forecast's version: a validated one archived and followed by the next number
    // (its thresholds copied) when the executory budget follows the provisional one.
    void ReceptionnerVersion(bool lignesExistent);
    // The establishment follows a procurement forecast: its flag is "O" and it has a version.
    bool SuitPrevisionAchats();
    std::int64_t DerniereVersion();
    // The establishment's procurement heading of that code, -1 when none.
    std::int64_t GetRubriqueMarche(const QString& code);
    void ReceptionnerRubriques();
    void ReceptionnerProcedures();
    // The forecast's entries (heading x procedure) and their thresholds in the current version.
    void ReceptionnerNomenclature();
    void ReceptionnerReferences();
    void MettreAJourReferences();
    void ReceptionnerComptes(bool maj);
    std::int64_t ReceptionnerBudget(bool lignesExistent);
    void ReceptionnerLignes(const QString& fichier, const QString& sens, bool recette, bool maj, std::int64_t operation);
    // The catering tables, each row in its two copies (DRAVO "O" as prepared, "N" the working one),
    // matched by rank so that the executory budget updates what the provisional one wrote.
    void ReceptionnerSRH();
    // The job tables of the executory budget, appended as the archive holds them.
    void ReceptionnerEmplois();
    void EnregistrerOperationBI(TTypeArchive type, std::int64_t operation, const QString& resultatAC);
    // The budget line is used (TUtilisationImputation) or named by a decision's line.
    bool LigneUtilisee(std::int64_t imputation);
    // The establishment has budget lines.
    bool ExisteImputations();
    // "P" or "E" for the received initial budget, empty when none.
    QString EtatBudget();

  private:
    TdmMain& dm_;
    SessionContext session_;
    QString travail_;
    TTypeArchive type_ = TTypeArchive::Aucune;
    bool premiere_ = true;
    bool autorise_ = false;
    bool erreurReception_ = false;
    bool lettreImprimee_ = false;
    QString corpsLettre_;
    TEntetePrepaBud entete_;
    std::unique_ptr<budget_decisions::TUtilisationImputation> utilisation_;

    db::Connection& connexion() { return dm_.MyConnection(); }
    std::unique_ptr<dbf::DbfTable> ouvrir(const QString& fichier) const;
    bool present(const QString& fichier) const;
    std::int64_t nouvelId() { return dm_.GetNewId(); }
    void refuser(const QString& message, const QString& log);
    void ReceptionnerIdentite(const dbf::DbfTable& etablissements);
    // The procedure the year's thresholds give a heading's category for an amount, empty when none.
    QString ProcedureDesSeuils(int annee, const QString& categorie, const Currency& seuil);
    void upsertDomaines(bool activites);
    // Every national domain (or activity) into the establishment's list, as a predefined one.
    void DupliquerReferences(bool activites);
};

// The name a regional authority is known by in the base, for the older spellings archives carry.
QString CorrigerRegion(const QString& libelle);

// The text of a field of a record (trimmed), the field looked up by name; a field the file lacks
// raises ERefusReception naming it.
QString Texte(const dbf::DbfTable& t, int record, const QString& champ);

}  // namespace qor::pilvo::budget_reception
