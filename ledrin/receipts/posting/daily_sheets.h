#pragma once
// Daily receipt sheets: one edition posts every pending line of the accounting officer's own
// receipts (accounting receipts and "pour ordre" receipts) of the user's establishments. It writes
// one numbered 'FQE' sheet per establishment, one 'FQEPO' sheet (number 0) per establishment for the
// "pour ordre" receipts, attaches the lines to them, prints them, then writes one two-line draft
// entry per run of items on the same pair of accounts and dates the receipts. The sheets and the
// attachments are written before the print inside the transaction the posting commits: nothing of
// an edition stays unless `EditionFQE::Terminer` is called once the sheets were printed.
//
// The establishments an edition writes in (those of its receipts and the supports of the split
// annex receipts) carry the flag 'E' for its whole duration, all taken or none, so that no session
// validation and no other generation of entries runs for them meanwhile.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/exceptions.h"
#include "framework/session_context.h"
#include "framework/transaction_guard.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::posting {

// A tree node. Levels: 0 the root "FQE"; 1 "En attente" or "Edité le ..."; 2 "Encaissement",
// "Encaissement pour ordre" or "Etablissement ..."; 3 a sheet.
struct TNoeudFQE {
    int niveau = 0;
    QString libelle;
    std::int64_t fiche = -1;  // FICHE_ENCAISSEMENT_ID, -1 when the node is no sheet
    QString etablissement;    // empty above the establishment level
    // Pending nodes: 0 "Encaissement", -1 "Encaissement pour ordre" and "En attente"; sheets: their
    // number (0 for "pour ordre"); -1 elsewhere.
    int numero = -1;
    QString type;               // 'FQE' or 'FQEPO' on a sheet node
    QDateTime dateEdition;      // null on the root and the pending nodes
    std::int64_t edition = -1;  // EDITION_ID, -1 on the root and the pending nodes
    int parent = -1;            // index of the parent node in the list, -1 for the root

    bool EnAttente() const { return niveau > 0 && edition < 0 && fiche < 0; }
};

// A row of a sheet view (root, "Edité le", "Etablissement").
struct TLigneFicheFQE {
    std::int64_t fiche = 0;
    QDateTime dateEdition;
    QString etablissement, type;
    Currency montant;
    int numero = 0;
};

// A row of a line view (the pending branch and the sheet nodes).
struct TLigneEncaisFQE {
    std::int64_t ligne = 0;
    QDate dateSaisie;
    QString etablissement;  // of the credited account
    Currency montant;
    QString creance, comptePaiement, compteCredit, reference, tireur;
    bool pourOrdre = false;
    int numero = 0;
};

// One line of a printed sheet and one unit of posting.
struct TEditionFQE {
    std::int64_t fiche = 0;
    QString etablissement, patronyme, ville;
    int numeroFiche = 0;
    QDate dateEdition, dateSaisie;
    QString tireur;
    Currency montant;
    std::int64_t debitId = 0, creditId = 0;
    QString debit, credit;
    QString creance, reference;
    int eclate = 1;  // 0 for the annex-service half of a split receipt
    int pourOrdre = 0;
    int numeroEncaissement = 0;
    std::int64_t ligne = 0;
};

// The sort key of the items: the "pour ordre" digit, the establishment, the split digit, the debit
// and credit account numbers, the receipt number padded to 5 and the line; compared ignoring case.
QString CleEditionFQE(const TEditionFQE& item);

// One draft entry an edition writes: in `etablissement`, debit `debitId` and credit `creditId` of
// `montant`, both lines referenced `reference`.
struct TEcritureFQE {
    QString etablissement;
    std::int64_t debitId = 0, creditId = 0;
    Currency montant;
    QString reference;
};
// The entries of sorted items: one per run of consecutive items with the same pair of accounts,
// whatever their sheet, in the establishment of the run's first item and referenced after it.
std::vector<TEcritureFQE> GrouperEcritures(const std::vector<TEditionFQE>& items);

class EditionFQE;

class TdmFichesQuotidiennes {
  public:
    // `etablissementsUtilisateur`: the user's establishments, the agency first (empty: every one).
    // Every list and every edition keeps to them.
    TdmFichesQuotidiennes(TdmMain& dm, const SessionContext& ctx, QStringList etablissementsUtilisateur = {});
    ~TdmFichesQuotidiennes();

    TdmMain& Main() const { return dm_; }
    const SessionContext& Session() const { return ctx_; }

    // The tree, read on one snapshot: the root, the pending branch, then the editions newest first.
    std::vector<TNoeudFQE> ConstruireArbre();
    // The node's sheets (`fiches`) or lines (`lignes`), on one snapshot; `total` their amounts' sum.
    // True when there are rows.
    bool OuvrirGrille(const TNoeudFQE& noeud, std::vector<TLigneFicheFQE>* fiches,
                      std::vector<TLigneEncaisFQE>* lignes, Currency* total);

    // ---- checks before an edition ----
    // False when a pending line belongs to an establishment whose session was validated after the
    // working date.
    bool ControleValidationSession();
    // False when the establishment has a daily sheet edited after the working date.
    bool ControleDateFiches(const QString& etablissement);
    // The establishments an edition would write in: those of the pending receipts and of the
    // accounts they were paid into, of the user's establishments, sorted.
    QStringList EtablissementsEnAttente();
    bool ExisteTropPercuNonAffecte();
    // The establishments (identifier, name) of the online-payment receivables of the pending lines.
    std::vector<std::pair<QString, QString>> EtablissementsCreanceTelepaiement();

    // ---- generation flag ----
    // Takes 'E' on every establishment given, in one transaction committed when all were taken; the
    // first refusal rolls every one back and answers false.
    bool PoserFlagGenAuto(const QStringList& etablissements);
    // Frees them in the caller's transaction.
    void libereFlagGenAuto(const QStringList& etablissements);

    // The items of an edition's reprint (nothing is written), sorted; `etablissement` empty: every
    // sheet of the edition.
    std::vector<TEditionFQE> Reedition(std::int64_t edition, const QString& etablissement);

  private:
    friend class EditionFQE;
    struct Ligne;
    TdmMain& dm_;
    SessionContext ctx_;
    QStringList etablissements_;

    std::vector<Ligne> lignesEdition(std::int64_t edition, const QStringList& limite);
    std::vector<TEditionFQE> preparer(const std::vector<Ligne>& lignes, bool edition, std::int64_t editionId,
                                      const QString& filtre, const QDateTime& moment,
                                      std::map<QString, std::pair<std::int64_t, int>>* fiches,
                                      std::vector<std::pair<int, std::int64_t>>* encaissements);
    std::pair<std::int64_t, int> ObtenirFiche(const QString& etablissement, const QString& type,
                                              std::int64_t edition, const QDateTime& moment);
};

// One edition, from the flags to "Terminer". Building it takes the flag 'E' on every establishment
// it writes in (EFlagFQE when one is held elsewhere: nothing taken), then opens the transaction,
// writes the sheets and attaches the pending lines. `Terminer` writes the entries, dates the
// receipts and commits; destroying it without `Terminer` rolls back. The flags are freed on every
// path when it is destroyed.
class EFlagFQE : public EQorError {
  public:
    EFlagFQE();
};

class EditionFQE {
  public:
    // `moment`: the edition moment (working date and time of day), the same for every sheet.
    EditionFQE(TdmFichesQuotidiennes& dm, const QDateTime& moment);
    ~EditionFQE();
    EditionFQE(const EditionFQE&) = delete;
    EditionFQE& operator=(const EditionFQE&) = delete;

    bool Vide() const { return items_.empty(); }
    const std::vector<TEditionFQE>& Items() const { return items_; }
    std::int64_t Edition() const { return edition_; }
    const QStringList& Etablissements() const { return flags_; }
    // Writes the entries, dates the receipts and commits (EConcurrence or EDBMAJDeadLock when another
    // user changed the same rows: everything rolled back at once, the flags kept until destruction).
    void Terminer();

  private:
    TdmFichesQuotidiennes& dm_;
    QStringList flags_;
    std::unique_ptr<TransactionGuard> trans_;
    std::vector<TEditionFQE> items_;
    std::vector<std::pair<int, std::int64_t>> encaissements_;  // (kind, id) sorted, once each
    std::int64_t edition_ = -1;
    bool termine_ = false;

    void liberer();
    void poster();
};

}  // namespace qor::ledrin::posting
