#pragma once
// The suite speaks French whatever the machine's locale (C or English on a fresh system, CI): its
// formats read the French locale explicitly, never the system's. The decimal mark stays ".".
#include <QLocale>

#include "formats.h"

namespace qor {

// French (France): day and month names, grouping, Qt's own dialogs.
QLocale frenchLocale();
// The suite's number format: the decimal mark ".", thousands grouped with the French locale's
// separator (the program-wide format starts as this one).
NumberFormat frenchNumberFormat();

}  // namespace qor
