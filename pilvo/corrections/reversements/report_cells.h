#pragma once
// The cells the corrections' prints are made of: a computed cell on a detail line, a column's trimmed
// text, a framed bold column title. The reversements' and the re-imputations' prints share them.
#include <QString>

#include "platform/report/report.h"

namespace qor::pilvo::reversements::cellules {

inline QString q(const char* t) { return QString::fromUtf8(t); }

// A cell of a 4.5 mm line at `x`, `l` wide, showing `f(context)`.
template <class F>
report::TextualItem& calcule(report::Band& b, F f, double x, double l) {
    return b.addComputed([f](const report::RenderContext& c) { return report::ComputedValue(f(c)); },
                         QRectF(x, 0, l, 4.5));
}

// The trimmed text of a column.
inline auto texte(const char* colonne) {
    return [colonne](const report::RenderContext& c) { return c.text(q(colonne)).trimmed(); };
}

inline void titreColonne(report::Band& b, const QString& t, double x, double y, double l, double h) {
    auto& i = b.addText(t, QRectF(x, y, l, h));
    i.setBold(true);
    i.setFrame(report::Frame::all());
    i.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

}  // namespace qor::pilvo::reversements::cellules
