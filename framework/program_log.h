#pragma once
// The running program's log, for the framework's objects that have no main data module at hand:
// an entry through the main data module, and the program's log prefixes.
#include <QString>

namespace qor {

// A log entry through the main data module (level 'I', 'E', 'W', 'S' or 'U'); nothing when there is
// none. Never throws.
void ProgramLog(char level, const QString& text, const QString& detail);
// The running program's short log prefix ("LEDR : ") and long one ("LEDRIN : ").
QString LogPrefix();
QString LongLogPrefix();

}  // namespace qor
