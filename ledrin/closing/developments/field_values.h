// How the developments read the base's values: a null text is empty, a null amount nil; texts are
// trimmed, or only on the right where the user's leading spaces are part of the text (labels).
// Inside the folder only.
#pragma once

#include <QString>

#include "platform/db/dataset.h"
#include "platform/text/currency.h"

namespace qor::ledrin::developments {

inline QString Texte(const db::Field& f) { return f.IsNull() ? QString() : f.AsString().trimmed(); }
inline Currency Montant(const db::Field& f) { return f.IsNull() ? Currency() : f.AsCurrency(); }
inline QString TexteDroit(const db::Field& f) {
    if (f.IsNull()) return {};
    QString t = f.AsString();
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return t;
}

}  // namespace qor::ledrin::developments
