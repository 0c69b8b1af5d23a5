#pragma once
// The frame both printed lists of definitive documents on reversal items share (the liquidations on
// reversal mandates, the revenues on reversal revenue orders): the page header with the list's title,
// one group per document kept on one page, and, under the document's own header, its imputation
// lines (service, domain, activity, account, amount) and the grand total.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "framework/session_context.h"

namespace qor {
namespace db {
class Connection;
}
namespace report {
class Group;
class Report;
class TableDataSource;
}  // namespace report
}  // namespace qor

namespace qor::pilvo::reversals {

struct TListeExtourne {
    std::unique_ptr<report::Report> report;
    report::Group* groupe = nullptr;  // one per document, its header band for the document's own fields
    TEntetePage entete;               // the establishment's page header, its amount mask
};

// The list over `source`, named `document`, titled `titre`, summing `champTotal` as "total", grouped
// by `cle` (group `groupe`).
TListeExtourne NouvelleListeExtourne(db::Connection& c, const SessionContext& contexte,
                                     std::unique_ptr<report::TableDataSource> source, const QString& document,
                                     const QString& champTotal, const QString& titre, const QString& groupe,
                                     const QString& cle);
// The imputation lines under `libelleImputation` at the foot of the group's header (fields
// L_SERVICE, L_DOMAINE, L_ACTIVITE, L_COMPTE, L_MONTANT), then "TOTAL GENERAL".
void TerminerListeExtourne(TListeExtourne& liste, const QString& libelleImputation);

}  // namespace qor::pilvo::reversals
