#pragma once
// The printed remittance slips of one run: every slip of the run one after another, each from a new
// page with its own page numbers; "CCP" and "CARTE" slips one table, "BANC" and "FARPI" slips by
// place of the paying bank, each place from a new page with its "SOUS-TOTAL". A slip or place over
// several pages carries "A REPORTER" at the foot and "REPORT" at the head of the next page.
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/receipts/slips/cheque_slips.h"
#include "platform/report/report.h"

namespace qor::ledrin::slips {

struct DonneesImpressionBordereaux {
    QString type;
    TEntetePage entete;  // the node's establishment (or agency), the year and the working date
    std::optional<CoordonneesDepot> depot;
    bool sepa = true;  // BIC and IBAN rather than the RIB for bank cheques
    std::vector<LigneBordereau> lignes;  // in print order (`TdmBordereaux::LignesImpression`)
    int lignesParPage = 40;
};

// "METROPOLE-DOM", "TOM", "ETRANGER".
QString LibelleLieu(int ordreTri);

std::unique_ptr<report::Report> CreerEtatBordereaux(const DonneesImpressionBordereaux& d);

}  // namespace qor::ledrin::slips
