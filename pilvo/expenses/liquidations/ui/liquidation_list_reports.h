#pragma once
// The printed lists of the liquidations list, landscape, under the prints' one page header: the
// general list (one row per liquidation line, the liquidation's own values printed on its first row of
// a page only) and the split over the procurement nomenclature (one row per split line).
#include <QChar>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::liquidations {

struct TOptionsListeLiquidations {
    QString selection;              // the line telling the selection ("Toute Origine-Toutes les liquidations"...)
    QString memoAvancee;            // the advanced selection's conditions, empty otherwise
    bool origineIndifferente = true;
    bool exerciceCourant = true;    // the invoice number prints under the reference
    QChar codeMetropole = QLatin1Char(' ');
};

// `liste`: TdmLiquidations::qrListeLiquidations opened for the general list.
std::unique_ptr<report::Report> CreerListeLiquidations(db::Dataset& liste, const TEntetePage& entete,
                                                       const TOptionsListeLiquidations& options);
// `liste`: the same opened with the split.
std::unique_ptr<report::Report> CreerInfosMarcheLiquidations(db::Dataset& liste, const TEntetePage& entete,
                                                             const TOptionsListeLiquidations& options);

// The bank details printed for a party: the IBAN in groups of four and the BIC for a SEPA party, else
// the RIB as bank, branch, account and key, or as stored abroad ("E") or for payment mode 99.
QString CoordonneesBancaires(bool sepa, const QString& iban, const QString& bic, const QString& rib,
                             const QString& modePaiement, QChar codeMetropole);

}  // namespace qor::pilvo::liquidations
