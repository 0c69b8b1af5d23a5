#pragma once
// Readable failures in tests: how GoogleTest prints the suite's texts and amounts.
#include <QString>
#include <ostream>

#include "platform/text/currency.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace qor {
inline void PrintTo(const Currency& amount, std::ostream* os) { *os << amount.toString(4).toStdString(); }
}  // namespace qor
