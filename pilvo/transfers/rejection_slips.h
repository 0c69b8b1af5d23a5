#pragma once
// The reject slips of a received rejections set: one slip per kind of rejected document the
// reception holds (JL mandates, JV reversal orders, JC revenue orders, JA reduction orders, JR
// re-imputation certificates), each numbered after the establishment's last slip of its kind, with
// the total of the same kind's rejections already on slips (the previous total), and the reception's
// rejections of that kind linked to it. Made inside the reception's transaction, so that a print not
// completed leaves no slip.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include <memory>

#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::transfers {

// One kind of slip: its letter, its BORDEREAUX origin and the rejection origins it lists.
struct TGenreBordereauRejet {
    QChar lettre;
    QString origine;
    QStringList origines;
};
// M JL, V JV, R JC, A JA, P JR, in the order the slips are made.
const std::vector<TGenreBordereauRejet>& GenresBordereauxRejets();
// The slip letter of a rejection origin; a null character for the reversal origins (MX, RX).
QChar LettreBordereauRejet(const QString& origine);

// A slip made for a reception.
struct TBordereauRejet {
    std::int64_t id = 0;
    QString origine;
    int numero = 0;
    QDate date;
    Currency totalAnterieurs;
};

class TdmBordereauxRejets {
  public:
    TdmBordereauxRejets(TdmMain& dm, const SessionContext& contexte);

    // Inside the caller's transaction: the slips of the reception, in kind order. Another user's
    // slip of the same number meanwhile raises EDBRetenter (the reception is attempted again).
    std::vector<TBordereauRejet> CreerBordereaux(std::int64_t receptionId);
    // The total of a kind's rejections already on slips of the establishment.
    Currency TotalAnterieur(QChar lettre);

    // The journal of the reception's rejected mandates (slip JL): per service, account and mandate
    // the rejected liquidations' lines not made by a re-imputation; from the second page the amount
    // carried ("REPORT"), at the foot of every page but the last the running total, at the end the
    // slip's total (A), the previous total (B) and the slips issued (C = A + B). Null when the
    // reception has no rejected mandate.
    std::unique_ptr<report::Report> JournalMandats(std::int64_t receptionId);

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    std::unique_ptr<db::Query> qrMandats_;
};

}  // namespace qor::pilvo::transfers
