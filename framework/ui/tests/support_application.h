#pragma once
// The one QApplication of a widget test binary, created on first use.
#include <QApplication>
#include <QString>
#include <ostream>

#include "platform/text/currency.h"

namespace qor::testing {

void EnsureApplication();

// An amount written as a decimal text in a test table.
inline Currency Amount(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

}  // namespace qor::testing
