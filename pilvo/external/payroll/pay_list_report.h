#pragma once
// The printed list of the pay liquidations awaiting validation: one group per record (its chapter,
// accounts, supplier, reference and what is wrong with it), one line per amount line.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/connection.h"
#include "platform/report/report.h"

namespace qor::pilvo::external {

// The list's selections: all, those to complete (a class heading, not rejected), those rejected.
QString TexteSelectionLiqExt(int selection);

// The list of the establishment's pending records under `selection`; null when there is no line.
// The caller gives the snapshot.
std::unique_ptr<report::Report> EditionLiqExt(db::Connection& connexion, const QString& etablissement, int selection,
                                              const TEntetePage& entete);

}  // namespace qor::pilvo::external
