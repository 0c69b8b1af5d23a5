#pragma once
// The supplier file of the budget program: one list of suppliers shared by every establishment
// (FOURNISSEURS), what the current establishment records of each (FOURNISSEUR_TRAVAILLE_AVEC), and
// the payees a supplier's expenses may be paid to (TIERS, linked with their bank details by
// RECOUVRE). TdmFournisseurs holds every read and write of them, the payment modes and the payee
// cache the supplier and payee windows work on, the supplier list with its kinds, sorts and
// advanced selection, and the supplier extraction files.
//
// A supplier is edited in one transaction (CommencerEdition ... Enregistrer or AbandonnerEdition):
// the read, the checks and the writes share it. What the read returned is kept as a fingerprint and
// compared under lock by the save, so a change another user committed meanwhile refuses this save,
// and nothing of it is stored.
#include <QDate>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "framework/transaction_guard.h"
#include "pilvo/shell/restrictions.h"
#include "pilvo/suppliers/supplier_rules.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::pilvo::suppliers {

// A payee of the cache, with the link to the supplier being edited. Etat: "R" as read, "A" new
// payee, "K" existing payee newly linked, "M" changed, "S" link to remove, "X" added then removed.
struct TTypeTiers {
    std::int64_t TiersId = -1;
    QString RaisonSociale;
    QString Ville;
    int ModePaiementId = -1;
    QString Domiciliation;
    QString Rib;
    QChar Etat = QLatin1Char('R');
    QChar Lie = QLatin1Char('N');
    bool ALiquidations = false;
    QString Sepa;
    QString Iban;
    QString Bic;
};
using TabTiers = std::vector<TTypeTiers>;

// -1 for a negative index or one past the cache; with `nonLiesSeulement`, the index of the
// (n+1)-th payee not linked to the supplier.
int IndiceTypeTiers(const TabTiers& tiers, int n, bool nonLiesSeulement);
// A linked payee other than `tiersId` bears exactly this name.
bool TiersHomonyme(const TabTiers& tiers, const QString& nom, std::int64_t tiersId);
// No linked payee bears exactly this name.
bool RaisonSocialeHorsTiers(const TabTiers& tiers, const QString& nom);

// What the supplier window saves: the supplier's columns and the current establishment's row.
struct TFournisseur {
    std::int64_t FournisseurId = 0;  // 0 for a supplier not yet created
    QString Numero;
    QString RaisonSociale;
    int ModePaiementId = -1;  // -1: none
    QString Domiciliation, Rib, Iban, Bic;
    QString RibOk = QStringLiteral("N");
    QString Sepa = QStringLiteral("N");
    QString Adresse1, Adresse2, CodePostal, Ville, Telephone, Telecopie, Email, Contact, Commentaire;
    QString Alimentaire = QStringLiteral("N");
    QString Dematerialise = QStringLiteral("N");
    QString Identifiant;
    QString VavuvAvance;
    QDate DateMaj, DateMandat;
    // The establishment's row: -1 not subject to the threshold, 0 standard, else the supplement.
    Currency Seuil;
    bool SeuilNul = true;
    QString ReferenceClient;
    Currency EngageEnCours, EngageExercice, LiquideEnCours, LiquideExercice;
    bool ATravailleAvec = false;
};

// Refused because another user deleted the supplier meanwhile.
class EFournisseurSupprime : public EDBMAJImpossible {
  public:
    EFournisseurSupprime();
};

// The selection kinds of the supplier list and of the print of chosen suppliers.
enum SelectionFournisseur : int {
    sfTout = 0,
    sfEtablissement = 1,
    sfNonMouvementes = 2,
    sfAlimentaires = 3,
    sfMot = 4,
    sfIdentifiant = 5,
    sfAvancee = 6,
    sfListe = -1,
};

// What a supplier list shows: the kind, the search text, the advanced-selection conditions (on the
// criteria of CriteresFournisseurs), the ids for kind -1 (the first element is the caller's own, the
// ids follow) and the sort order 0 to 7.
struct TSelectionFournisseurs {
    int type = sfTout;
    QString texte;
    ConditionList conditions;
    std::vector<std::int64_t> ids;
    int tri = 0;
};

class TdmFournisseurs : public TCDataModule {
  public:
    TdmFournisseurs(TdmMain& dm, const SessionContext& session);
    ~TdmFournisseurs() override;

    const SessionContext& Session() const { return session_; }
    // SEPA transfers are on for the base (CONSTANTES.SEPA "O"); read at creation.
    bool SepaActif() const { return sepaActif_; }
    // The criteria follow the setting: the list window and this module must number them alike.
    void SetSepaActif(bool actif) {
        sepaActif_ = actif;
        criteres_ = CriteresFournisseurs(actif, session_.codeMetropole);
    }
    QChar CodeMetropole() const { return session_.codeMetropole; }

    // The program-wide tables the windows work on, held by the module that loaded them.
    qor::pilvo::suppliers::TabModesPaiement ModesPaiement;
    qor::pilvo::suppliers::TabTiers Tiers;

    db::Query& qryFournisseur;  // the supplier RechercheFournisseur found
    db::Query& qryListeFrs;     // the supplier list
    db::PagedQuery qryGrilleFrs;  // the same list read a page at a time (the list window's grid)
    db::Query& qrSource;        // the rows an extraction writes
    // The supplier print's queries: the payees (opened), and the history of the supplier in the
    // establishment (prepared; the print binds FOURNISSEUR_ID per supplier and opens them).
    db::Query& qrListeTiers;
    db::Query& qrListeEngCours;
    db::Query& qrListeLiqCours;
    db::Query& qrListeLiqMandat;
    db::Query& qrListeRev;

    // A new identifier (a payee typed as new gets his on OK).
    std::int64_t NouvelId() { return main_.GetNewId(); }

    // ---- the editing transaction ----
    // Opens the transaction a supplier is read, checked and written in (a previous one is rolled back).
    void CommencerEdition();
    bool EnEdition() const { return edition_.has_value(); }
    // Rolls the editing transaction back (nothing written stays).
    void AbandonnerEdition();

    // ---- look-ups ----
    // The supplier of that code into qryFournisseur, then the modes and the payee cache; false when
    // none. An empty code: the warning and false.
    bool RechercheFournisseur(const QString& code);
    TFournisseur FournisseurCourant() const;
    std::int64_t GetIdParNumero(const QString& code);
    std::int64_t GetIdParRaisonSociale(const QString& nom);
    // `mode` 1 (modification): the supplier `id` itself does not count.
    bool RaisonSocialeExiste(const QString& nom, std::int64_t id, int mode);
    // A line of the program's log (level I, W, E) on behalf of the supplier dialogs.
    void Journaliser(char niveau, const QString& texte, const QString& detail) { main_.Log(niveau, texte, detail); }
    std::int64_t RechercheFournisseurRMR(const QString& nom, int modePaiementId, const QString& rib,
                                         const QString& iban);
    bool TravailleAvecExiste(std::int64_t id);
    bool FournisseurEnLiquidation(std::int64_t id);
    bool FournisseurEnEngagement(std::int64_t id);
    bool ExisteLiquidationMandatee(std::int64_t id);
    bool ExisteReversementOrdonnance(std::int64_t id);
    bool MandatsTransferes(std::int64_t id);
    bool NoFactureUnique(const QString& numero, std::int64_t liquidationId, std::int64_t fournisseurId);
    bool TiersSansLiquidation(std::int64_t fournisseurId, std::int64_t tiersId);
    // Kind 1: whether the supplier may be deleted.
    bool supprimable(std::int64_t id, int type);
    // Deletes the supplier (its links and the payees left without supplier) in its own transaction,
    // once `supprimable` holds again inside it; false, nothing deleted, when a document another
    // workstation saved meanwhile names him.
    bool SupprimerFournisseur(std::int64_t id);
    // Same bank account: the rows stay in the query returned for the same-account list.
    bool ExisteFournisseurMemeRIB(std::int64_t id, const QString& rib);
    bool ExisteFournisseurMemeIBAN(std::int64_t id, const QString& iban);
    bool ExisteTiersMemeRIB(const QString& nom, const QString& rib);
    bool ExisteTiersMemeIBAN(const QString& nom, const QString& iban);
    db::Query& MemeCompte(QChar genre, bool iban);
    std::int64_t GetIdTiers(const QString& nom, const QString& ville);

    // ---- payment modes and payee cache ----
    void ListeModePaiement();
    void ListeDeTousLesTiers(std::int64_t fournisseurId);
    void ListeDesTiersDuFournisseur(std::int64_t fournisseurId);

    // ---- writes (inside the editing transaction) ----
    // The next supplier number; raises ENumeroFournisseur when none can be drawn.
    long long GenIdFournisseur();
    // Creates the supplier (code drawn here), his establishment row and his payees, and commits.
    // Returns the new code. Any failure rolls everything back and raises.
    QString Creer(TFournisseur& f);
    // Writes the changes of the supplier, his establishment row and his payees, and commits. Refused,
    // nothing written, when another workstation changed any of them since RechercheFournisseur loaded
    // him (or when he was not loaded); once saved, a second save compares with what this one wrote.
    void Modifier(TFournisseur& f);
    // Creation without the window (receptions of other subsystems): the RIB_OK flag from the mode's
    // classification. Returns the new supplier's id. Runs inside the caller's transaction.
    std::int64_t InsereFournisseur(TFournisseur& f);
    bool InsereFournisseurTravailleAvec(std::int64_t id, const QString& reference, Currency seuil);
    bool MajFournisseurTravailleAvec(std::int64_t id, const QString& reference, Currency seuil);
    // The payee writes: each raises when its statement fails, so the supplier's save fails whole.
    void AjoutTiers(size_t index, std::int64_t fournisseurId);
    void ReferenceTiers(size_t index, std::int64_t fournisseurId);
    void ModifTiers(size_t index, std::int64_t fournisseurId);
    void SupprimerTiers(size_t index, std::int64_t fournisseurId);
    void EnregistrerTiers(std::int64_t fournisseurId);
    // The payee row exists (locked in share mode until the transaction ends).
    bool TiersPresent(std::int64_t tiersId);

    // ---- the supplier list ----
    // The criteria of the advanced selection, in the list window's order.
    // `metropole`: the letter of CONSTANTES; "E" shows bank identifiers as stored.
    static CritereList CriteresFournisseurs(bool sepaActif, QChar metropole);
    const CritereList& Criteres() const { return criteres_; }
    // The list's statement for a selection (parameters bound by SelectionFournisseurs).
    QString SqlSelection(const TSelectionFournisseurs& s) const;
    // The condition of the second half of kind 6: the conditions not on the amounts when every
    // amount condition holds for zero, "AUCUN" when one does not.
    QString ClauseSelectionAvancee(const ConditionList& conditions) const;
    // Rebuilds and opens the target query on a fresh snapshot; false (logged, query closed) when it
    // cannot be read.
    bool SelectionFournisseurs(const TSelectionFournisseurs& s, db::Query& cible);
    // The same on a paged target, the list window's grid: only the columns it shows (FOURNISSEUR_ID,
    // FNUMERO, RAISON_SOCIALE, CODE_POSTAL, VILLE, ENGAG_ENCOURS, ENGAG_PLUS_LIQUIDE, DATE_MANDAT,
    // IDENTIFIANT), its first page read.
    bool SelectionFournisseurs(const TSelectionFournisseurs& s, db::PagedQuery& cible);
    // The list's order as output columns of its statement, the unique supplier number last.
    static std::vector<db::OrderKey> OrdreSelection(int tri);
    // The FOURNISSEUR_ID of the first supplier of the selection, in its order, whose name starts
    // with `debut` (letter case ignored); -1 when none does.
    std::int64_t PremierCommencantPar(const TSelectionFournisseurs& s, const QString& debut);
    QString GetNumeroCourant();
    void LocaliserNumero(const QString& code);

    // ---- the supplier print ----
    // The user's restrictions in the establishment the history queries bind (none set: the
    // restriction ids are -1 and no budget line is shown).
    void SetRestrictions(const TRestrictions& r) { restrictions_ = r; }
    const TRestrictions& Restrictions() const { return restrictions_; }
    void ListeTiersImpression();
    // The four history queries, on one supplier at a time, or (`tousFournisseurs`) on every supplier
    // of the establishment at once, ordered by supplier first (column FOURNISSEUR_HISTORIQUE), for a
    // print of many suppliers.
    void ListeEngagementsEnCours(bool tousFournisseurs = false);
    void ListeLiquidationsEnCours(bool tousFournisseurs = false);
    void ListeLiquidationsMandatees(bool tousFournisseurs = false);
    void ListeReversements(bool tousFournisseurs = false);
    // Reopens the four history queries on one supplier (or, prepared for every supplier, once). A read
    // error is logged and raises EQorError "Echec à la lecture de l'historique des opérations", which
    // stops the print.
    void OuvrirHistorique(std::int64_t fournisseurId);
    void OuvrirHistoriqueTous();
    // Closes the payee and history queries of the print.
    void FermerImpression();

    // ---- extraction ----
    // Write the list of the selection; true after the success message, false after the warning.
    bool ExtraireXmlFournisseurs(const QString& fichier, const TSelectionFournisseurs& s);
    bool ExtraireDbfFournisseurs(const QString& fichier, const TSelectionFournisseurs& s);

  private:
    void ecrireFournisseur(TFournisseur& f, bool creation);
    void ecrireTravailleAvec(const TFournisseur& f);
    void valider();
    db::Connection& conn();
    void avertir(const QString& texte, int type);
    void preparerHistorique(db::Query& q, const QString& sql);
    void ouvrirHistorique(std::optional<std::int64_t> fournisseurId);
    // The list's statement without its order (the grid's columns only with `grille`), and the values
    // its parameters take.
    QString corpsSelection(const TSelectionFournisseurs& s, bool grille = false) const;
    db::NamedValues valeursSelection(const TSelectionFournisseurs& s) const;
    // A list that cannot be read: logged, closed, and the user warned of an empty establishment code.
    void echecLecture(const std::exception& e, db::Dataset& cible);

    TdmMain& main_;
    SessionContext session_;
    bool sepaActif_ = false;
    CritereList criteres_;
    TRestrictions restrictions_;
    OperateurList operateurs_;
    std::optional<TransactionGuard> edition_;
    // The supplier RechercheFournisseur loaded, as it loaded it: his row, the establishment's row and
    // his payees with their links, compared under lock by Modifier.
    EmpreinteEnregistrement empreinte_;
    std::int64_t empreinteId_ = -1;
    LecturesEnregistrement lecturesFournisseur(std::int64_t id) const;
    std::unique_ptr<db::Query> fournisseur_, liste_, source_, memeRibF_, memeIbanF_, memeRibT_, memeIbanT_;
};

}  // namespace qor::pilvo::suppliers
