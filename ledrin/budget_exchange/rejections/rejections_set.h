#pragma once
// The rejections set sent back to the budget program (kind "REJET"): the automatic entries the
// accountant refused, once the validation run dated them, as three dBase files of the work folder
// (EXERCICE, NUMERO and TRREFUS, one record per rejection in reference order).
//
// A new set takes the next number of origin "RJ" of the establishment, registers it in TRANSFERTS_CG
// and stamps exactly the rejections it wrote (reversal mandates and revenues included: the budget
// program records them too), each still pending or the sending is refused as concurrent; reading,
// writing, registering and stamping happen in one transaction. A set already sent is produced again
// from the rejections stamped with its id, under its own number, registering and stamping nothing.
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
QString TypeTransfertRejet();
const QStringList& FichiersRejet();

// One field of TRREFUS.DBF: dBase type C, N or L, width and decimals.
using TChampRejet = TChampJeu;
// The fields of TRREFUS.DBF, in their order in the file.
const std::vector<TChampRejet>& ChampsRefus();

// The text a slip or order number of an entry becomes in the set: the integer it holds as its
// decimal text ("0012" gives "12"); a blank value gives "", and a value that is no integer stays as
// it is, trimmed, rather than being lost.
QString NombreEnTexte(const QString& valeur);

using TIssueTransfertRejet = TIssueJeuTransfert;

using TResultatTransfertRejet = TResultatJeuTransfert;

// What a previous set of the work folder says of itself when it was not received.
struct TRejetPrecedent {
    QString etablissement;
    int exercice = 0;
    int numero = 0;
};


class TdmTransfertRejet {
  public:
    TdmTransfertRejet(TdmMain& dm, const SessionContext& session);
    ~TdmTransfertRejet();
    TdmTransfertRejet(const TdmTransfertRejet&) = delete;
    TdmTransfertRejet& operator=(const TdmTransfertRejet&) = delete;

    // The folder the files are written into and read from.
    void FixeCheminDBF(const QString& dossier);
    const QString& CheminDBF() const { return jeu_.Dossier(); }
    // Each file is written whole and closed once filled: nothing stays open.
    void FermeTableDBF() {}

    // The whole sending in one transaction (-1: a new set, else the id of the set to produce again):
    // committed on success, rolled back on every other path; a failed attempt leaves no file.
    TResultatTransfertRejet Transferer(std::int64_t transfertId);

    // Inside the caller's transaction: writes the set and returns its number, or -1 when there is
    // nothing to send (logged; the window tells the user). Raises on any failure.
    int Transfert(std::int64_t transfertId);
    // The TRANSFERTS_CG row of a new set; its id. A duplicate number is another user sending:
    // EDBMAJImpossible with the concurrency text.
    std::int64_t CreerTransfert(int numero);
    // Stamps the rejections `ids` with the set; each must still be pending, else EDBMAJImpossible
    // with the concurrency text (so no rejection goes in two sets).
    void MarquerOperation_budgetaireTransfert(std::int64_t transfertId, const std::vector<std::int64_t>& ids);
    // The id of the set the last Transfert registered (-1 for a reprise or nothing sent).
    std::int64_t DernierTransfertId() const { return dernierId_; }

    // True when the set of the work folder is received (or holds no rejection); otherwise false with
    // its establishment, exercise and number. Raises (logged) when the files cannot be read.
    bool LireTransfertPrecedent(TRejetPrecedent& precedent);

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
