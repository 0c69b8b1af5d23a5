#pragma once
// The purchase forecast of the establishment ("état prévisionnel de la commande publique", EPA): its
// versions and, for each version, the forecast amount of every line of the procurement nomenclature,
// a line being one couple (market heading, purchase procedure). The lines of a version are listed
// with what the expense documents already used on each couple; the module adds, changes and removes
// lines of the version in preparation, opens or duplicates versions, suggests a procedure from the
// reference bands and writes the recap extraction of the validated forecast ("COMMANDE PUBLIQUE",
// XML or dBase). The usage counters are written by the expense documents; this module only reads them.
//
// Every write runs in a transaction of its own (TransactionGuard): the window calls one operation and
// never holds a transaction.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::pilvo::procurement_forecast {

// A statement over the forecast lines of a version, with every value it filters on bound by name;
// the version is the parameter "VERSION_EPCP" (its value set by whoever runs it).
struct TRequeteLignes {
    QString sql;
    db::NamedValues valeurs;
};

// One value of the search combo: its text and the id it stands for. (Its own name: the program also
// links the mandate list's value of another layout, and one name for both breaks whichever vector of
// them the linker keeps.)
struct TValeurNomenclature {
    QString texte;
    std::int64_t id = 0;
};

// What RechercherVersion found.
enum class EtatRecherche { Aucune, Preparation, Validee, Autre };

// "Fournitures", "Services", "Travaux" for "F", "S", "T"; empty for another letter.
QString LibelleCategorie(const QString& lettre);

class TdmNomenclatureMarche : public TCDataModule {
  public:
    TdmNomenclatureMarche(TdmMain& dm, const SessionContext& session);
    ~TdmNomenclatureMarche() override;

    TdmMain& Main() { return main_; }
    const SessionContext& Session() const { return session_; }

    // The lines of a version (COLUMN1..COLUMN12, see ExecReqGrilleVisu).
    db::Query& qrGrilleVisu;
    // The recap source of the extraction.
    db::Query& qrSource;

    // Rebuilds and opens the grid for the version: `selection` 0 none, 1 one category (`valeur` 1, 2, 3
    // for "F", "S", "T"), 2 one heading, 3 one procedure, 4 lines that carry a forecast or a use (-1
    // counts as 0); `tri` 0 category, heading, procedure; 1 heading, procedure; 2 procedure, heading;
    // other none. Also prepares the print statement (Edition()) with the same filter. A read error is
    // logged and raised.
    void ExecReqGrilleVisu(int selection, std::int64_t valeur, std::int64_t version, int tri);
    // The print statement of the last ExecReqGrilleVisu: COLUMN1..COLUMN15, no order clause.
    const TRequeteLignes& Edition() const { return edition_; }
    // The print statement of a version for a selection (the same as ExecReqGrilleVisu would prepare).
    TRequeteLignes RequeteEdition(int selection, std::int64_t valeur) const;

    // The search combo's values for a selection: 0 or 1 the three categories (ids 1, 2, 3), 2 the
    // headings that have a nomenclature entry ("CODE - LIBELLE", by code), 3 the procedures that have
    // one on a heading of the establishment (short label, by id). A read error is logged and the
    // values read so far come back.
    std::vector<TValeurNomenclature> ValeursSelection(int selection);

    // The line may be deleted: its entry exists and its twelve counters (all but the reaffected ones)
    // are zero. False on any error (logged).
    bool NomenclatureUtilise(std::int64_t nomenclatureId);
    // Removes the line from the version, then the entry itself unless the server refuses because
    // something else still refers to it (another version, a document): that refusal keeps the entry.
    void SupprimerNomenclature(std::int64_t nomenclatureId, std::int64_t version);
    // The whole deletion in its transaction: false (nothing changed) when the line is used.
    bool SupprimerLigne(std::int64_t nomenclatureId, std::int64_t version);

    // The combos' lines: headings "CODE        - LIBELLE" by code, procedures "ABREGE - LIBELLE" by id.
    QStringList ListRubrique();
    QStringList ListProcedure();
    static QString LigneRubrique(const QString& code, const QString& libelle);
    static QString LigneProcedure(const QString& abrege, const QString& libelle);
    // From a combo line: the heading's category letter (" " when unknown), its id (0), the procedure's
    // id (0; a line without " - " names none).
    QString GetCategorieRubrique(const QString& ligneRubrique);
    std::int64_t GetIdRubrique(const QString& ligneRubrique);
    std::int64_t GetIdProcedure(const QString& ligneProcedure);

    // The entry of the couple (found or created) with its forecast line added to the version.
    // EDBKeyViolation "Nomenclature dupliquée pour l'établissement" when the version holds it already;
    // EDBMAJCumul "Mise à jour de la nomenclature impossible" on another failure.
    std::int64_t AjouterNomenclatureMarche(std::int64_t rubriqueId, std::int64_t procedureId, Currency montant,
                                           std::int64_t version);
    // Changes a line: to an existing couple the line is re-pointed at it; to a new one the line keeps
    // its entry, whose procedure changes for every version.
    void ModifierNomenclature(std::int64_t nomenclatureId, std::int64_t version, std::int64_t rubriqueId,
                              std::int64_t procedureAvant, std::int64_t procedureApres, Currency montant);
    // A line of the version has this couple (with `modification`, the line `nomenclatureId` aside).
    bool CoupleExiste(std::int64_t procedureId, std::int64_t rubriqueId, bool modification, std::int64_t version,
                      std::int64_t nomenclatureId);
    // The procedure line "ABREGE - LIBELLE" the band of the category holding the amount calls for;
    // " - " when no band holds it.
    QString GetProcedureSeuil(const QString& categorie, Currency montant);

    // Saves a line (creation when `nomenclatureId` is -1, else modification of that line whose
    // procedure was `procedureAvant`) in at most three attempts; the line's entry id comes back in
    // `nomenclatureId`. A duplicate couple ends at once with "Nomenclature dupliquée pour
    // l'établissement"; a refused write or a concurrent change is tried again. A modification given
    // the forecast amount the window loaded (`seuilCharge`) first reads the line under lock: when
    // another workstation changed its amount or procedure, or deleted it, nothing is written and the
    // save ends as a lost concurrent change.
    ResultatSauvegarde EnregistrerLigne(std::int64_t& nomenclatureId, std::int64_t version, std::int64_t rubriqueId,
                                        std::int64_t procedureAvant, std::int64_t procedureApres, Currency montant,
                                        std::optional<Currency> seuilCharge = std::nullopt);

    // The version a window shows: for the entry, the last version when it is in preparation or
    // validated; for the documents, the last version, or the one before it when the last is in
    // preparation. -1 when none.
    std::int64_t RechercherVersion(bool saisie, EtatRecherche& etat);
    // Inserts the version in preparation (number 0, dated the working date).
    void AjoutVersionEPCP(std::int64_t version);
    // A new version in preparation holding every line of the source with its amount (with `creation`;
    // without, the lines go into the source id itself, which must exist).
    std::int64_t DupliquerVersion(std::int64_t source, bool creation);
    // What the entry or documents window opens on, in one transaction: the version, created or
    // duplicated as needed. `dupliquer` is asked whether a validated forecast may be reopened; -1 when
    // it refuses.
    std::int64_t OuvrirVersion(bool saisie, const std::function<bool()>& dupliquer);

    // Opens the recap source: the validated version's lines of the establishment.
    void SelectionExtraction(int selection, std::int64_t valeur, int tri);
    // Write the recap; they show their own messages (success, "Espace disque insuffisant", failure).
    bool ExtractionExecute(const QString& fichier);
    bool ExtractionDbfExecute(const QString& fichier);

  private:
    TdmMain& main_;
    SessionContext session_;
    TRequeteLignes edition_;

    db::Connection& c() { return main_.MyConnection(); }
    void log(char niveau, const QString& texte, const QString& tag);
};

}  // namespace qor::pilvo::procurement_forecast
