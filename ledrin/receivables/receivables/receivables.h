#pragma once
// Receivables and their versions: the receivable row keeps what never changes after its creation and
// the amount collected so far; each change archives the current version and inserts its successor,
// and a cancellation is itself a version. The hand entry (number, first version), the modification,
// the cancellation and the account of a pending receivable each run in one transaction of their own;
// a modification or a cancellation writes only while the version the user loaded is still the
// current one. No widgets: the windows pass what the user typed and show the refusals.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/business_objects_receivables.h"
#include "framework/exceptions.h"
#include "framework/session_context.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::receivables {

// The version the user loaded is no longer the current one, or what was collected changed since:
// the text of catalogue message 229; nothing was written.
class EVersionPerimee : public EQorError {
  public:
    EVersionPerimee();
};

// One line of an account list offered for a receivable.
struct CompteLiaison {
    std::int64_t id = 0;
    QString numero, libelle;
    QString Ligne() const { return numero.trimmed() + QStringLiteral(" - ") + libelle; }
};

// A pupil offered for direct debit: his number, name and first name.
struct EleveLigne {
    QString numero, nom, prenom;
    QString Ligne() const { return numero + QStringLiteral(" - ") + nom.trimmed() + QLatin1Char(' ') + prenom.trimmed(); }
};

// What the detail window shows of one receivable (qrCreance).
struct Creance {
    std::int64_t creanceId = 0, versionId = 0, compteId = 0, ordreRecouvrementId = 0;
    QString numero, origine, etablissementId, numeroEleve, nature;
    QDate dateCreance;
    int trimestreId = 0, numeroSaisie = 0, exercice = 0, noVersion = 0;
    Currency montantRealise, montantTotal;
    QString reference, divisionEleve, debiteur, adresse1, adresse2, codePostal, ville, commentaire;
    QDateTime delai;  // invalid when none
    QString extourne;  // of the received external revenue, empty when none
    bool EnAttente = false;
    Currency Reste() const { return montantTotal - montantRealise; }
};

// What the user typed for a receivable (creation or modification).
struct SaisieCreance {
    QString etablissementId;  // creation: the establishment's code, empty when none was chosen
    QString origine;          // "1", "2" or "3" in creation
    std::int64_t compteId = 0;  // 0: no account chosen
    Currency montant;
    QDateTime delai;  // invalid: no delay granted
    bool prelevement = false;  // direct debit ticked
    QString numeroEleve;       // the pupil chosen for direct debit, empty when none
    QString reference, debiteur, adresse1, adresse2, codePostal, ville, divisionEleve, commentaire;
};

// The filters of the receivables list; an empty value filters nothing.
struct FiltreListe {
    bool soldees = false;          // settled receivables too
    QString origine;               // "1" to "5"
    QString etablissementId;
    std::int64_t compteId = 0;
    QString debiteur;
    int tri = 0;                   // 0 number, 1 account, 2 reference, 3 origin, 4 debtor
    QStringList etablissementsUtilisateur;  // when given, only these establishments
    ConditionList conditions;      // the advanced selection, on the module's criteria
};

class TdmCreances {
  public:
    TdmCreances(TdmMain& dm, const SessionContext& ctx);

    // ---- the advanced selection ----
    // The criteria the advanced selection of the list offers; their value lists keep to the given
    // establishments when there are some (the user's, with rights management).
    void DefinirCriteres(const QStringList& etablissementsUtilisateur);
    const CritereList& Criteres() const { return criteres_; }
    const OperateurList& Operateurs() const { return operateurs_; }

    // ---- the list (paged: the rows are read as the grid scrolls) ----
    // Columns: CREANCE_ID, NUMERO, ETABLISSEMENT_ID, ORIGINE (shown by its grid label), NUMERO_COMPTE,
    // REFERENCE, MONTANT_TOTAL, MONTANT_REALISE (shown as the remaining amount), DEBITEUR,
    // VERSION_CREANCE_ID, COMPTE_CG_ID, OK_POUR_PRELEVER ("O-FRSCO" for a school-fee receivable of a
    // pupil whose debtor pays by direct debit). Only the current, uncancelled, non-zero versions of non-pending receivables
    // of general-accounting establishments whose origin PARAMETRES lists.
    db::PagedQuery qrGrilleVisu;
    void CreancesGrilleVisu(const FiltreListe& filtre);
    // The remaining amount of the whole list (every row, read or not).
    Currency TotalAResteRealiser();
    // Distinct accounts carried by a version of a receivable of the establishment, by number.
    std::vector<CompteLiaison> ListeComptesVisu(const QString& etablissementId);
    // Distinct debtors of the live versions of non-pending receivables.
    QStringList ListeDebiteurs(const QStringList& etablissementsUtilisateur);
    // Distinct quarters of the pupil receivables.
    std::vector<int> ListeTrimestres();
    const FiltreListe& DernierFiltre() const { return filtre_; }

    // ---- print and extraction: one row per receivable, its latest reminder or litigation step ----
    // Columns of the list plus PATRONYME, TRIMESTRE_ID, ORDRE_RECOUVREMENT_ID, LIBELLE_COMPTE, RESTE,
    // DELAI, DATE_CREANCE, NATURE, COMMENTAIRE, LIBELLE_RELANCE. `trimestre` 0: every quarter. False
    // when there is no row.
    std::unique_ptr<db::Query> qrImpression;
    bool ImpressionCreances(const FiltreListe& filtre, int trimestre = 0);
    // The XML extraction "LISTE DES CREANCES" of the print query's rows, written whole or not at all.
    void ExtractionExecute(const QString& fichier);
    // The same rows as a dBase IV table (EXERCICE, ETABLIS, COMPTE, ORIGINE, NUMERO, MONTANTG...).
    void ExtractionDbfExecute(const QString& fichier);

    // ---- labels of the origins ----
    static QString LibelleOrigineCombo(const QString& code);
    static QString LibelleOrigineGrille(const QString& code);
    static QString LibelleOrigineEdition(const QString& code);

    // ---- numbering of a hand entry ----
    // Last two digits of the exercise, "C", the receipt letter, the origin, the entry number on seven
    // digits, the quarter for a pupil receivable (else "0").
    static QString NumeroCreance(int exercice, const QString& lettre, const QString& origine, int noSaisie,
                                 int trimestre);
    // The establishment's LETTRE_ENCAISSEMENTS right-trimmed; "?" when it has no row.
    QString EtabLEncaisse(const QString& etablissementId);
    // The highest NUMERO_SAISIE of all receivables (0 when none); inside a transaction it locks the
    // top of the series until the commit.
    int DernierNoSaisi();

    // ---- reading ----
    // Caller kind 0: a pending receivable; otherwise an outstanding one (or settled when
    // `inclureSoldees`) with its current, uncancelled version.
    std::optional<Creance> RechercheCreance(std::int64_t creanceId, int typeAppelant, bool inclureSoldees);
    // Fills `version` from the row of its VERSION_CREANCE_ID; false when there is none.
    bool RechercheVersionCreance(TVersionCreance& version);
    bool ExisteEncaissementNonComptabilise(std::int64_t creanceId);
    bool IsCptUtilTropPercu(std::int64_t compteId, std::int64_t creanceId);
    bool CreanceTransfereeTP(std::int64_t creanceId);
    // True when the account's reference carries the function ('FRSCO', 'FRVOY', 'CRCON', 'PAR').
    bool CompteAFonction(const QString& fonction, std::int64_t compteId);
    bool EtabPrelevement(const QString& etablissementId);
    // The pupils of the establishment whose debtor accepts direct debit at the date (OK_POUR_PRELEVER
    // "O", DEBUT_PRELEV none or not after it), by name and first name.
    std::vector<EleveLigne> ListeElevesPrelevables(const QString& etablissementId, QDate date);
    bool ElevePrelevable(const QString& numeroEleve, const QString& etablissementId, QDate date);
    // Another live, outstanding receivable of the establishment for the pupil on the account, of the
    // quarter and exercise, besides `sauf` (0: none).
    bool ExisteCreanceAPrelever(const QString& etablissementId, const QString& numeroEleve, std::int64_t compteId,
                                int trimestre, int exercice, std::int64_t sauf);
    // The quarter a date falls in (the last one begun by then); 0 when none.
    int TrimestreDe(QDate date);
    // The pupil's debtor as "number - name first name"; empty when the pupil or his debtor is unknown.
    QString DebiteurEleve(const QString& numeroEleve, const QString& etablissementId);
    // A received pupil as shown read-only: "number - name first name", and his debtor as "number name
    // first name" (single spaces); empty when unknown.
    QString LigneEleveRecu(const QString& numeroEleve, const QString& etablissementId);
    QString DebiteurEleveRecu(const QString& numeroEleve, const QString& etablissementId);
    // The establishment supports a catering annex that keeps general accounts.
    bool EstSupportSRH(const QString& etablissementId);
    // True when a live version (current, not cancelled, not null) of a non-pending receivable of the
    // establishment is on the account: the balance's drill-down to the receivables.
    bool ExisteCreances(std::int64_t compteId, const QString& etablissementId);

    // ---- account lists ----
    // The accounts authorised for the establishment's receivables ('CREET'; 'CREAG' too at the
    // agency's own establishment), by number; the second without the school-fee accounts.
    std::vector<CompteLiaison> ListeComptesAutorisation(const QString& etablissementId);
    std::vector<CompteLiaison> ListeComptesHorsFS(const QString& etablissementId);
    std::vector<CompteLiaison> ListeComptesFonction(const QString& etablissementId, const QString& fonction,
                                                    std::int64_t compteId);

    // ---- single writes, inside the caller's transaction (the operations below own theirs) ----
    std::int64_t InsertCreance(const QString& numero, const QString& origine, int noSaisie, const QString& numeroEleve,
                               const QString& etablissementId);
    // Inserts under a new VERSION_CREANCE_ID (written back): a 0 reference, an empty text, an
    // invalid date, a constatation of 0 or less are stored as null.
    void InsertVersionCreance(TVersionCreance& version);
    // ARCHIVE "O" on that version if it is still the current one; false when it was not.
    bool ArchiveVersionCreance(std::int64_t versionId);
    void UpdateCompteVersionCreance(std::int64_t versionId, std::int64_t compteId);
    void MajCreance(std::int64_t creanceId, const QString& numeroEleve);

    // ---- checks of the detail window, in order; the first failure's text, empty when all pass ----
    enum class Mode { Creation, Modification, Attente };
    // `etablissements`: the establishments offered; `comptes`: the account ids offered; `charge`: the
    // receivable loaded (modification and pending list).
    QString Controler(Mode mode, const SaisieCreance& s, const std::vector<QString>& etablissements,
                      const std::vector<std::int64_t>& comptes, const Creance* charge);

    // ---- operations, each in its own transaction ----
    // A hand entry: its number and entry number, version 1; returns the new receivable's id. Two
    // users entering at once get distinct entry numbers.
    std::int64_t CreerCreance(const SaisieCreance& s, QString* numero = nullptr);
    // A new version when a value differs from the loaded one; false when nothing changed (nothing
    // written). EVersionPerimee when the loaded version is no longer current, or the collected
    // amount or the pupil changed.
    bool ModifierCreance(const Creance& charge, const SaisieCreance& s);
    // The cancelling version; false when the receivable is no longer outstanding. EVersionPerimee
    // when the loaded version is no longer current.
    bool AnnulerCreance(std::int64_t creanceId, std::int64_t versionChargee);
    // The account of a pending receivable, in place; false when unchanged. EVersionPerimee when the
    // loaded version is no longer current and pending on the loaded account.
    bool ChangerCompteEnAttente(const Creance& charge, std::int64_t compteId);

    const QString& DerniereErreur() const { return erreur_; }
    TdmMain& Main() const { return dm_; }
    const SessionContext& Session() const { return ctx_; }

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    QString erreur_;
    FiltreListe filtre_;
    CritereList criteres_;
    OperateurList operateurs_ = CreerOperateurs();

    QString conditionsListe(const FiltreListe& f, std::vector<std::pair<QString, db::Value>>& valeurs) const;
    static std::vector<QString> ordreListe(int tri);
    std::vector<CompteLiaison> comptes(const QString& sql, const QString& etablissementId, const QString& fonction,
                                       std::int64_t compteId);
    std::vector<CompteLiaison> comptesAutorises(const QString& etablissementId, bool horsFS);
    // Archives the loaded version and inserts its successor from `base`; EVersionPerimee when the
    // loaded version is no longer current.
    void nouvelleVersion(TVersionCreance& base);
    [[noreturn]] void echec(const QString& texte, const char* operation, const std::exception& e);
};

}  // namespace qor::ledrin::receivables
