#pragma once
// The history of refunds (TdmVisuHistoRemboursements): the adjustment due dates launched in the
// exercise that refunded a debtor, by establishment the user may access and settlement date latest
// first, with the sums of a level or the refunds of a due date, and their print "REMBOURSEMENTS
// EFFECTUES" (`refund_history_report.*`). It only reads. No widgets.
#include <QDate>
#include <QString>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::history {

// A node: the root (empty establishment), an establishment, or one of its settlement dates.
struct TNoeudRembst {
    QString etablissement, nom;
    QDate reglement;
};

// A row of the grid: an establishment's due date and its sum (root and establishment levels), or a
// refund (`debiteur` "number - name first name").
struct LigneRemboursement {
    QString etablissement, debiteur;
    QDate reglement;
    Currency montant;
};

class TdmVisuHistoRemboursements {
  public:
    TdmVisuHistoRemboursements(TdmMain& dm, const SessionContext& ctx);
    // One row per due date with a refund, read on one snapshot.
    std::vector<TNoeudRembst> ConstruireArbre();
    // Level 0 the root, 1 an establishment, 2 a settlement date; the rows and their total.
    std::vector<LigneRemboursement> RemplirGrille(const QString& etablissement, int niveau, const QDate& reglement,
                                                  Currency& total);

    // The print's refunds: of an establishment (level 1), by settlement date latest first, or of one
    // of its settlement dates (level 2), by debtor; any launch year.
    std::vector<LigneRemboursement> Imprimer(const QString& etablissement, int niveau, const QDate& reglement);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
};

}  // namespace qor::ledrin::direct_debits::history
