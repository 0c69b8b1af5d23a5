#pragma once
// The one QApplication of a widget test binary, created on first use and never destroyed (Qt's own
// statics go first). The name is the application's name, as a binary's own argv[0] would give it.
#include <QApplication>
#include <QString>
#include <ostream>

#include "platform/text/currency.h"

namespace qor::testing {

inline void EnsureApplication(const char* name = "qor-widget-test") {
    if (qApp) return;
    static int argc = 1;
    static QByteArray stored(name);
    static char* argv[] = {stored.data(), nullptr};
    new QApplication(argc, argv);
}

// An amount written as a decimal text in a test table.
inline Currency Amount(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

}  // namespace qor::testing
