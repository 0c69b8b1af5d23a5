#pragma once
// The print of a node of the transfers window: the entries grouped by family with their total, the
// invoices for services with their corrections, and the external revenues with their total, each
// part printed only when it has rows.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

namespace qor::pilvo::transfers {

class TdmTransfertEcritures;

// Reports laid out one after the other as one document, each from a new page with its own page
// numbers, so that the preview shows them together and they print or save as one; null when none.
std::shared_ptr<const report::Document> AssemblerEtats(const std::vector<report::Report*>& etats);

class TImpressionTransfert {
  public:
    // `transfertId` -1 for the pending documents; `famille` "TT" or a family code; `noeud` the node's
    // text; `texteFamille` the family's text at family level.
    TImpressionTransfert(TdmTransfertEcritures& dm, std::int64_t transfertId, const QString& famille,
                         const QString& noeud, const QString& texteFamille);
    ~TImpressionTransfert();
    // The parts that have rows, in their order.
    std::vector<report::Report*> Etats() const;
    // The parts laid out one after the other as one document, each from a new page with its own page
    // numbers, so that the preview shows them together and they print or save as one; null when no
    // part has rows.
    std::shared_ptr<const report::Document> Document() const;

  private:
    std::unique_ptr<db::Query> ecritures_, memoires_, externes_;
    std::vector<std::unique_ptr<report::Report>> etats_;
};

}  // namespace qor::pilvo::transfers
