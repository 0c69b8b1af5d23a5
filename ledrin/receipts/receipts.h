#pragma once
// Receipts of the accounting post (ENCAISSEMENTS_COMPTABLES) and their lines. A receipt stays
// editable until it is printed on a cheque slip or validated on a daily sheet; saving it writes no
// entry, only the receipt, its lines and the realised amount of every receivable a line settles
// (CREANCES.MONTANT_REALISE), each read with a locking read in the save's transaction and rewritten
// from that value, so that two users settling one receivable both count. No widgets: the windows
// pass what the user typed and show the refusals by their message number.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "framework/business_objects_receipts.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::receipts {

// The framework's line record, copyable so that a save can work on a copy of the window's lines
// and hand them back only once committed.
class LigneEncaissement : public TLigneEncaissement {
  public:
    LigneEncaissement() = default;
    explicit LigneEncaissement(const TLigneEncaissement& o) : TLigneEncaissement() { CopierDe(o); }
    LigneEncaissement(const LigneEncaissement& o) : TLigneEncaissement() { CopierDe(o); }
    LigneEncaissement(LigneEncaissement&& o) noexcept : TLigneEncaissement() { CopierDe(o); }
    LigneEncaissement& operator=(const LigneEncaissement& o) {
        if (this != &o) CopierDe(o);
        return *this;
    }
    LigneEncaissement& operator=(LigneEncaissement&& o) noexcept {
        if (this != &o) CopierDe(o);
        return *this;
    }
    ~LigneEncaissement() override = default;
    // Every field and the state of `o`.
    void CopierDe(const TLigneEncaissement& o);
};

// One entry of a list offered in a combo (accounts, branches, towns).
struct ElementListe {
    std::int64_t id = 0;
    QString numero, libelle;
};

// A line as the receipt window saw it when it opened, for the consistency check.
struct LigneChargee {
    std::int64_t ligneId = 0, creanceId = 0, compteId = 0;
    Currency montant;
};

// A receipt as read for its window.
struct Encaissement {
    std::int64_t id = 0, compteId = 0, agenceId = 0, villeId = 0;  // 0: none
    int numero = 0;
    QString etablissementId, tireur, numeroCompte, libelleCompte, agence, ville, numeroCheque;
    bool aEditer = false;
    Currency montant;
    std::vector<LigneChargee> lignes;  // by line id
    // The receipt's row and its lines as loaded: what its save compares with (229 when changed).
    EmpreinteEnregistrement empreinte;
};

// What the user typed for a receipt.
struct SaisieEncaissement {
    std::int64_t id = 0;  // 0: a new receipt
    QString etablissementId;
    std::int64_t compteId = 0;
    std::int64_t agenceId = 0, villeId = 0;  // 0: none
    QString numeroCheque, tireur;
    bool aEditer = false;
    Currency montant;
};

// What the line window proposes for the next line, kept by the document's data module while it lives:
// the first six characters of the last receivable number, the kind of line, its reference and its
// liaison account.
struct MemoireLigne {
    QString prefixeCreance, reference;
    bool avecCreance = true;
    std::int64_t compteLiaisonId = 0;
};

// The outcome of a save or a deletion: the catalogue message of the refusal (0 when done), or a
// literal text for the checks that name a receivable.
struct Resultat {
    int message = 0;
    QString texte;
    std::int64_t id = 0;  // the receipt saved
    int numero = 0;       // its number
    bool Ok() const { return message == 0 && texte.isEmpty(); }
};

// The filter of the receipts list.
struct FiltreEncaissements {
    int selection = 0;  // 0 all, 1 payment account, 2 drawer, 3 amount, 4 establishment, 5 cheque number
    std::int64_t compteId = 0;
    QString texte;
    int tri = 0;  // 0 number, 1 account, 2 drawer
    // The user's establishments: only their receipts are listed (empty: no restriction).
    QStringList etablissementsUtilisateur;
};

// The lines of a receipt being entered, and the stored lines removed from it. Moving a line to
// another receivable queues its stored row and adds a new one; a stored line removed and entered
// again on the same receivable takes its row back out of the queue.
class EditionLignes {
  public:
    std::vector<LigneEncaissement> lignes;
    std::vector<LigneEncaissement> aSupprimer;

    void Charger(std::vector<LigneEncaissement> stockees) { lignes = std::move(stockees); aSupprimer.clear(); }
    // Adds a line typed in the line window.
    void Ajouter(LigneEncaissement ligne);
    // Replaces line `index` by the record the line window handed back.
    void Modifier(std::size_t index, LigneEncaissement nouvelle);
    void Supprimer(std::size_t index);
    Currency Total() const;
    // A line on an earlier year's external revenue ("..4" fifth character) cannot be changed while
    // a later year's line on the same receivable stands in the list.
    bool ExisteCreancePlusRecente(std::size_t index) const;
};

// The line window's amount check: the catalogue message of a refusal, 0 when accepted.
struct ControleMontantLigne {
    bool modification = false;       // the line window modifies a line
    bool documentStocke = false;     // the document is stored (modified), not new
    bool avecCreance = false;
    bool creanceChoisie = true;
    Currency montant;                // typed
    Currency montantLigne;           // the line's amount in modification (0 in creation)
    Currency montantAffecte;         // the amount already counted (0 in creation)
    Currency resteARealiser;
    Currency resteADistribuer;       // the document's amount minus its lines' total
};
int ControlerMontantLigne(const ControleMontantLigne& c);

// The "Recette externe" box for a receivable line: checked or not, and whether the user may change it.
struct RecetteExterneLigne {
    bool coche = false, modifiable = true;
};
// `recetteExterneOrdre`: 'O', 'N' or empty (no recovery order value).
RecetteExterneLigne RegleRecetteExterne(const QString& origine, const QString& recetteExterneOrdre, bool etatActuel);

// An amount typed as the user writes it ("10,50", "1 200"), exactly; nullopt when the text is no amount.
std::optional<Currency> MontantSaisi(const QString& texte);

// A read that fails is logged at information level as `texte` followed by the server's words,
// tagged with the reading operation, and raised again for the window to report.
void JournaliserLecture(TdmMain& dm, const char* texte, const char* operation, const std::exception& e);
template <class F>
auto Lecture(TdmMain& dm, const char* texte, const char* operation, F&& lire) -> decltype(lire()) {
    try {
        return lire();
    } catch (const std::exception& e) {
        JournaliserLecture(dm, texte, operation, e);
        throw;
    }
}

class TdmEncaissements {
  public:
    TdmEncaissements(TdmMain& dm, const SessionContext& ctx);

    // ---- the list of pending receipts (paged) ----
    // Columns: ENCAISSEMENT_COMPTABLE_ID, ETABLISSEMENT_ID, NUMERO, TIREUR, MONTANT, COMPTE_CG_ID,
    // NUMERO_COMPTE, DATE_SAISIE, ETAB_COMPTE, NUMERO_CHEQUE.
    db::PagedQuery qrGrilleVisu;
    void DefinirRequeteGrilleVisu(const FiltreEncaissements& filtre);
    const FiltreEncaissements& DernierFiltre() const { return filtre_; }
    QStringList RechercherTireur();
    // How many characters a text column of the receipts' tables holds (the entry takes no more).
    int LongueurColonne(const QString& table, const QString& colonne);
    std::vector<ElementListe> RechercherComptes();
    // The class-5 accounts the establishment may move; `etabId` receives its ETAB_ID (0 when unknown).
    std::vector<ElementListe> RechercherComptesDetail(const QString& etablissementId, int* etabId = nullptr);
    QStringList RechercherCheque();
    std::vector<ElementListe> RechercherAgencesBancaires();
    std::vector<ElementListe> RechercherVillesBancaires();
    bool RechercherExistanceAgenceBancaire(const QString& libelle);
    bool RechercherExistanceVilleBancaire(const QString& libelle);
    // The slip kind of an account that has cheque slips; nullopt when it has none.
    std::optional<QString> ControlerCompteBordereauCheque(std::int64_t compteId);
    // The branch and town of the drawer's latest receipt "A éditer" that has both.
    std::optional<std::pair<QString, QString>> RechercherDerniereAgenceTireur(const QString& tireur);

    // ---- one receipt ----
    std::optional<Encaissement> RechercherDonneesDetail(std::int64_t id);
    // Its lines by line id, loaded unchanged; empty when none.
    std::vector<LigneEncaissement> ListeLignesEncaissement(std::int64_t id);

    // ---- writes, each in a transaction of its own ----
    // The receipt, its lines in list order and the queue of stored lines to delete. `charge`: the
    // receipt as its window read it (modification). A new receipt takes the highest number + 1; one
    // another user took meanwhile makes the insert meet the unique key, and the next is taken.
    // `charge` then stands for what the save left.
    Resultat Enregistrer(const SaisieEncaissement& s, EditionLignes& edition, Encaissement* charge);
    // Before the confirmation, on a fresh read: 219 gone, 276 validated, 277 on a printed slip; 0.
    int ControlerSuppression(std::int64_t id);
    // False when the line settles a receivable whose current version is cancelled. Read fresh.
    bool ControlerAnnulationCreance(const LigneEncaissement& ligne);
    // After the confirmation: deletes the pending receipt and gives its lines' amounts back to their
    // receivables (274 when a slip was printed meanwhile, 273 on a cancelled receivable).
    Resultat Supprimer(std::int64_t id);

    // The remembered entry values, proposed for the next entry while the module lives.
    struct Memoire {
        std::int64_t compteId = 0, agenceId = 0, villeId = 0;
        bool aEditer = false;
        QString etablissementId;
        MemoireLigne ligne;
    } memoire;

    TdmMain& Main() const { return dm_; }
    const SessionContext& Session() const { return ctx_; }

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    FiltreEncaissements filtre_;

    bool droitEcriture() const;
    Resultat ecrireLignes(std::int64_t encaissementId, std::int64_t compteId, EditionLignes& edition);
};

// The realised amount of a receivable, read with a locking read; nullopt when its current version
// is missing or (with `nonAnnulee`) cancelled.
std::optional<Currency> LireMontantRealise(TdmMain& dm, std::int64_t creanceId, bool nonAnnulee);
void EcrireMontantRealise(TdmMain& dm, std::int64_t creanceId, Currency montant);

// False when the line settles a receivable whose current version is cancelled: a stored line
// answers for the receivable it is stored on, a new one for the one it names.
bool LigneSurCreanceNonAnnulee(TdmMain& dm, const LigneEncaissement& ligne);

// Writes the lines of a receipt (or of a "pour ordre" receipt), checked in list order, then the
// deletion queue, inside the caller's transaction; the first refusal ends it (nothing to commit). The
// receivables are read under lock and the rows written as sets: a few statements whatever the lines.
Resultat EcrireLignesDocument(TdmMain& dm, bool pourOrdre, std::int64_t documentId, std::int64_t compteId,
                              EditionLignes& edition);

// Gives what the receivable lines of a receipt (or of a "pour ordre" receipt) counted back to their
// receivables, inside the caller's transaction, before the lines go: every receivable with a current
// version read under lock and rewritten from that value, in three statements whatever the lines.
void RendreMontantsLignes(TdmMain& dm, bool pourOrdre, std::int64_t documentId);

// The stored lines of a receipt (or of a "pour ordre" receipt) by line id, as loaded for editing: the
// consistency check of a save compares them in that order.
std::vector<LigneEncaissement> LireLignesDocument(TdmMain& dm, bool pourOrdre, std::int64_t documentId);

// What a receipt's (or a "pour ordre" receipt's) window loaded of it, for its save to compare: the
// document's row and its lines by line id.
LecturesEnregistrement LecturesDocument(bool pourOrdre, std::int64_t documentId);

// True when a line of the document settles a receivable whose current version is cancelled.
bool LigneDocumentSurCreanceAnnulee(TdmMain& dm, bool pourOrdre, std::int64_t documentId);

// A deletion's lines: what they counted given back to their receivables, then the lines removed,
// inside the caller's transaction.
void SupprimerLignesDocument(TdmMain& dm, bool pourOrdre, std::int64_t documentId);

// After a committed save: the saved lines stand as the base holds them and become the edition.
void AdopterLignesEnregistrees(EditionLignes& edition, EditionLignes&& enregistrees);

}  // namespace qor::ledrin::receipts
