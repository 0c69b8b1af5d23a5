#pragma once
// What the suite's edit controls and grids count as typed input: the key filters of the numeric
// edits, the typed edits and the typed grid columns read characters the same way.
#include <QChar>
#include <QKeyEvent>
#include <QStringView>
#include <algorithm>

#include "platform/text/formats.h"

namespace qor::typed_input {

// Ctrl and Meta combinations are commands (copy, paste, select all), never typed characters.
inline bool isShortcut(const QKeyEvent* event) {
    return (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
}

inline QChar decimalSeparator() { return programNumberFormat().decimalSeparator; }

inline bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A character the key press filters see: printable, not Delete.
inline bool isTypedCharacter(QChar c) { return c.unicode() >= 32 && c.unicode() != 127; }

inline bool allDigits(QStringView s) { return std::all_of(s.begin(), s.end(), [](QChar c) { return isAsciiDigit(c); }); }

}  // namespace qor::typed_input
