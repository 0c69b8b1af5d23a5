#pragma once
// The printed list of a RECEXT set, the one awaiting transfer or a former transfer's: one line per
// instalment, grouped by convention or amendment with its total.
#include <cstdint>
#include <memory>

#include "framework/report_heading.h"
#include "pilvo/external/recext/recext_transfer.h"
#include "platform/report/report.h"

namespace qor::pilvo::external {

// Reads the set (transfertId < 0: awaiting) and its instalments; the caller gives the snapshot.
std::unique_ptr<report::Report> EditionRecExt(TdmVisuTransfertRecExt& dm, std::int64_t transfertId,
                                              const TEntetePage& entete);

}  // namespace qor::pilvo::external
