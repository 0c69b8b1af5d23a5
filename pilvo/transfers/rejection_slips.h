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
#include "pilvo/transfers/entries_set.h"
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

// A reception of rejections in the tree of the documents window: edited once one of its rejections
// is on a slip; under it the kinds of rejection it holds (code MD, RC, RV, AR or MR).
struct TNoeudReception {
    std::int64_t id = 0;
    QDate date;
    bool edite = false;
    QString texte;  // "du " + date + " (Edité) " or " (A Editer)"
    std::vector<TNoeudOrigine> origines;
};

// The label of a rejection origin in the lists ("Liquidation interne"...), empty for another code.
QString LibelleOrigineRejet(const QString& origine);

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

    // The receptions of rejections of the establishment, the latest first, read on one snapshot.
    std::vector<TNoeudReception> ConstruireArbre();
    // The same as a list: id (hidden), date, number of rejections, state ("Edité" / "A Editer").
    std::unique_ptr<db::Query> VoirListeReceptions();
    // The rejected documents of a reception of one kind (MD, RV, RC, AR, MR; "TT" for all), columns
    // column1 to column13: service, account, amount, origin, the document's own slip (0 for
    // re-imputations), order/mandate/certificate number, reason, reference, supplier number, name,
    // liquidation number, slip letter, comment. Null (logged) when they cannot be read.
    std::unique_ptr<db::Query> VoirListeRejets(std::int64_t receptionId, const QString& genre);

    // The slips of the reception's rejected reversal, revenue and reduction orders (JV, JC, JA):
    // one group per slip with its orders, the slip's total (A), the previous total (B) and the
    // slips issued (C = A + B). Null when the reception has none of these rejections on a slip.
    std::unique_ptr<report::Report> BordereauxCommuns(std::int64_t receptionId);

    // One rejected re-imputation certificate per certificate of the reception: per line a
    // re-imputation created, the source document with its old imputation and the new one. Null
    // when the reception rejected no re-imputation that created lines.
    std::unique_ptr<report::Report> CertificatsRejetes(std::int64_t receptionId);

    // The reject documents of a reception whose slips exist, in their order, to print or print
    // again: nothing in the base changes. Empty when the reception has no slip. The module keeps
    // them until the next call.
    std::vector<report::Report*> Documents(std::int64_t receptionId);

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    std::unique_ptr<db::Query> qrMandats_, qrCommun_, qrReimputations_;
    std::unique_ptr<report::Report> journal_, commun_, certificats_;
};

}  // namespace qor::pilvo::transfers
