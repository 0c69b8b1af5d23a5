// The posting sheets of online receipts ('FETP'): a run for an establishment E takes every pending
// line of E's online receipts paid on E's accounts, and of its annexes' receipts paid on E's
// accounts, puts them on one numbered sheet per establishment, prints them, then writes one
// unvalidated two-line entry per run of lines on one pair of accounts and dates the receipts.
// An annex's line is booked twice: on the annex's sheet (debit its own treasury-operation account)
// and on E's (debit E's payment account, credit the annex's treasury-operation account in E's books).
//
// The run holds its transaction from the print to "Terminer": the sheets, the lines' attachment and
// a lock on the receipts are taken before the print, so that nothing can change what is printed, and
// the whole is committed only once printed and confirmed. The flag 'E' of every establishment the run
// writes in is taken for its whole duration, all or none.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "framework/exceptions.h"
#include "framework/session_context.h"
#include "framework/transaction_guard.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::online_posting {

// A tree node. Levels: 0 "Fiche d'écritures TP"; 1 a support establishment; 2 its "En attente" node
// or one establishment having sheets; 3 a sheet.
struct TNoeudFE {
    int niveau = 0;
    QString libelle;
    std::int64_t fiche = -1;
    QString etablissement;
    bool enAttente = false;
    bool support = false;  // the node's establishment is its own support
    QDateTime dateEdition;
    std::int64_t edition = -1;
    int numero = -1;
    int parent = -1;
};

// One printed line of a sheet and one unit of posting.
struct TEditionFE {
    std::int64_t fiche = 0;
    QString etablissement, patronyme, ville;
    int numeroFiche = 0;
    QDate dateEdition, dateSaisie;
    QString tireur;
    Currency montant;
    std::int64_t debitId = 0, creditId = 0;
    QString debit, credit;
    QString creance, reference;
    int cote = 1;  // 1 in the establishment that received the money, 0 the annex's side of its line
    int numeroEncaissement = 0;
    QString etat;  // the receipt's; 'M' prints "Oui" under "Modif A.C."
    std::int64_t ligne = 0;
};

// Establishment, side, debit and credit numbers, receipt number padded to 5, line.
QString CleFicheTP(const TEditionFE& item);

// A line of a node's detail: a pending or posted line.
struct LigneDetailFE {
    std::int64_t ligne = 0;
    QString etablissement;
    QDate dateSaisie;
    int numeroEncaissement = 0;
    Currency montant;
    QString creance, comptePaiement, compteLiaison, reference, tireur;
};
// A sheet of a node's detail.
struct FicheDetailFE {
    std::int64_t fiche = 0;
    QString etablissement;
    int numero = 0;
    QDateTime dateEdition;
    Currency montant;
};

// Refused before anything is written: the text says why.
class ERefusFETP : public EQorError {
  public:
    using EQorError::EQorError;
};

class EditionFETP;

class TdmVisuFichesEcrituresTP {
  public:
    TdmVisuFichesEcrituresTP(TdmMain& dm, const SessionContext& ctx);
    TdmMain& Main() const { return dm_; }
    const SessionContext& Session() const { return ctx_; }

    // The tree, on one snapshot.
    std::vector<TNoeudFE> ConstruireArbre();
    // The node's lines ("En attente", a sheet) or sheets (the others), with their amounts' sum.
    bool ChargerDetail(const TNoeudFE& noeud, std::vector<FicheDetailFE>* fiches, std::vector<LigneDetailFE>* lignes,
                       Currency* total);

    // ---- checks before a run for `etablissement` (false: refused with 262, 523, 887) ----
    bool ControlerValidationSession(const QString& etablissement);
    bool ControlerDateEdition(const QString& etablissement);
    bool ControlerEncaissementsAModifier(const QString& etablissement);

    // The establishments a run for `etablissement` writes in: it and its annexes with lines to post.
    QStringList EtablissementsEcrits(const QString& etablissement);

    // The items of a past edition for one establishment's sheets, sorted; writes nothing.
    std::vector<TEditionFE> Reedition(std::int64_t edition, const QString& etablissement);

  private:
    friend class EditionFETP;
    struct Ligne;
    TdmMain& dm_;
    SessionContext ctx_;
    std::vector<Ligne> lignes(const QString& etablissement, std::int64_t edition);
    std::vector<TEditionFE> preparer(const std::vector<Ligne>& lignes, std::int64_t edition, const QDateTime& moment,
                                     bool ecrire, const QString& filtre);
    std::pair<std::int64_t, int> FicheEdition(const QString& etablissement, std::int64_t edition, const QDateTime& moment,
                                              bool creer);
};

// One run for an establishment, from "Editer" to "Terminer". Building it takes the flag 'E' of every
// establishment it writes in (ERefusFETP when one is held elsewhere: nothing taken), opens the
// transaction, checks again under lock what the window checked (262, 523, 887), writes the sheets and
// attaches the lines. `Terminer` writes the entries, dates the receipts and commits; destroying it
// without `Terminer` rolls back, so the next run gives the same numbers. The flags are freed on every
// path when it is destroyed.
class EditionFETP {
  public:
    EditionFETP(TdmVisuFichesEcrituresTP& dm, const QString& etablissement, const QDateTime& moment);
    ~EditionFETP();
    EditionFETP(const EditionFETP&) = delete;
    EditionFETP& operator=(const EditionFETP&) = delete;

    bool Vide() const { return items_.empty(); }
    const std::vector<TEditionFE>& Items() const { return items_; }
    std::int64_t Edition() const { return edition_; }
    // Writes the entries, dates the receipts and commits (EConcurrence or EDBMAJDeadLock when another
    // user changed the same rows: everything rolled back at once).
    void Terminer();
    // The entries written by Terminer.
    const std::vector<std::int64_t>& Ecritures() const { return ecritures_; }
    // Gives the run up before Terminer: rolls back and frees the flags; false (logged) when the flags
    // could not be freed.
    bool Abandonner();

  private:
    TdmVisuFichesEcrituresTP& dm_;
    QStringList flags_;
    std::unique_ptr<TransactionGuard> trans_;
    std::vector<TEditionFE> items_;
    std::set<std::int64_t> encaissements_;
    std::vector<std::int64_t> ecritures_;
    std::int64_t edition_ = -1;
    bool termine_ = false;
    bool generation_ = false;  // Terminer was run: a failure to free the flags is the generation's
    bool liberer();
};

}  // namespace qor::ledrin::online_posting
