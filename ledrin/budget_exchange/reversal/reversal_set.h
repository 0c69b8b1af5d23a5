#pragma once
// The reversal set sent to the budget program at the close of an exercise (kind "EXTOURNE"): the
// provisional items the validation run marked "A" (a mandate paid on an accrued-expenses account, a
// revenue order linked on an accrued-income account), as TREXTOUR.DBF (establishment, exercise,
// number) and TRPREV.DBF (one record per item, with the supplier's details), in the work folder.
//
// A new set takes the next number of origin "EX" of the establishment, registers it in TRANSFERTS_CG
// and stamps "T" exactly the items it wrote, each still waiting or the sending is refused as
// concurrent; reading, writing, registering and stamping happen in one transaction. A set already
// sent is produced again from the items stamped with its id, under its own number, registering and
// stamping nothing.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/session_context.h"
#include "ledrin/budget_exchange/transfer_stamps.h"

namespace qor {
class TdmMain;
namespace db {
class Connection;
}
}  // namespace qor

namespace qor::ledrin::budget_exchange {

// The kind of the set and its files, in the order of the set.
QString TypeTransfertExtourne();
const QStringList& FichiersExtourne();

// One field of TRPREV.DBF: dBase type C, N or L, width and decimals.
using TChampExtourne = TChampJeu;
// The 27 fields of TRPREV.DBF, in their order in the file.
const std::vector<TChampExtourne>& ChampsPrevisionnels();

using TIssueTransfertExtourne = TIssueJeuTransfert;

using TResultatTransfertExtourne = TResultatJeuTransfert;

// What a previous set of the work folder says of itself when it was not received.
struct TExtournePrecedent {
    QString etablissement;
    int exercice = 0;
    int numero = 0;
};

class TdmTransfertExtourne {
  public:
    TdmTransfertExtourne(TdmMain& dm, const SessionContext& session);
    ~TdmTransfertExtourne();
    TdmTransfertExtourne(const TdmTransfertExtourne&) = delete;
    TdmTransfertExtourne& operator=(const TdmTransfertExtourne&) = delete;

    // The folder the files are written into and read from.
    void FixeCheminDBF(const QString& dossier);
    const QString& CheminDBF() const { return jeu_.Dossier(); }
    // Each file is written whole and closed once filled: nothing stays open.
    void FermeTableDBF() {}

    // The whole sending in one transaction (-1: a new set, else the id of the set to produce again):
    // committed on success, rolled back on every other path; a failed attempt leaves no file.
    TResultatTransfertExtourne Transferer(std::int64_t transfertId);

    // Inside the caller's transaction: writes the set and returns its number, or -1 when there is
    // nothing to send (logged; the window tells the user). Raises on any failure.
    int Transfert(std::int64_t transfertId);
    // The TRANSFERTS_CG row of a new set; its id. A duplicate number is another user sending:
    // EDBMAJImpossible with the concurrency text.
    std::int64_t CreerTransfert(int numero);
    // Stamps the items `ids` "T" with the set; each must still be waiting ("A"), else
    // EDBMAJImpossible with the concurrency text (so no item goes in two sets).
    void MarquerOperation_budgetaireTransfert(std::int64_t transfertId, const std::vector<std::int64_t>& ids);
    // The id of the set the last Transfert registered (-1 for a reprise or nothing sent).
    std::int64_t DernierTransfertId() const { return dernierId_; }

    // True when the set of the work folder is received (or holds no item); otherwise false with its
    // establishment, exercise and number. Raises (logged) when the files cannot be read.
    bool LireTransfertPrecedent(TExtournePrecedent& precedent);

    // Tests: runs once the set is written, registered and stamped, before the commit.
    void SetAvantValidation(std::function<void()> f) { avantValidation_ = std::move(f); }

  private:
    TdmMain& dm_;
    SessionContext session_;
    TJeuTransfertCG jeu_;
    std::int64_t dernierId_ = -1;
    std::function<void()> avantValidation_;

    db::Connection& conn();
    void log(char niveau, const QString& texte, const QString& tag) const;
};

}  // namespace qor::ledrin::budget_exchange
