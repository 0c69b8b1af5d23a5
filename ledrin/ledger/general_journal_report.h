#pragma once
// The printed general journal, and the heading every printed document of the general ledger shares:
// the académie, the year, the establishment's code, name and town, the page number and the working date.
#include <QChar>
#include <QDate>
#include <QString>
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "framework/report_heading.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::ledrin::ledger {

// `lignes`: the journal's lines (columns numero_ecriture, numero_ligne, date_J, numero_compte, libelle,
// reference, debit, credit), entry then line order; it must stay open while the report lives.
// `report`: the carry-forward of the earlier journals; `total`: the journal's own total.
std::unique_ptr<report::Report> CreerEtatJournal(db::Dataset& lignes, QChar valeurs, int numeroJournal,
                                                 Currency report, Currency total, const TEntetePage& entete);

}  // namespace qor::ledrin::ledger
