/*
 * Measures in pixels how wide line edits and table views must be to show their content whole, and
 * sets the result as a minimum width. One text measure serves both line-edit helpers: one passes
 * it the displayed text, the other a sample text built from the input mask. Those two only raise
 * the minimum width, while the grid helper replaces it.
 */
#include "ledrin/payments/ui/opening_widths.h"

#include <algorithm>

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

namespace qor::ledrin::payments {

int LargeurPourTexte(const QLineEdit* e, const QString& texte) {
    // QLineEdit's own inner margin on each side, and one pixel for the caret.
    constexpr int kMargeInterne = 2;
    const QMargins tm = e->textMargins();
    const QMargins cm = e->contentsMargins();
    const int w = e->fontMetrics().horizontalAdvance(texte) + 2 * kMargeInterne + 1 + tm.left() + tm.right() +
                  cm.left() + cm.right();
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    return e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, e->sizeHint().height()), e).width();
}

void MontrerDuDebut(QLineEdit* e) {
    e->setMinimumWidth(std::max(e->minimumWidth(), LargeurPourTexte(e, e->displayText())));
    e->setCursorPosition(0);
}

void ElargirAuMasque(QLineEdit* e) {
    // In a Qt mask, what follows the semicolon is the blank character, which takes no position.
    const QString masque = e->inputMask().section(QLatin1Char(';'), 0, 0);
    QString type;
    bool echappe = false;
    for (const QChar c : masque) {
        // A character after a backslash stands for itself, even if it is a mask letter. The mask
        // >AA\-99;_ gives the sample AA-00: the > takes no room and the dash comes through the
        // escape.
        if (echappe) {
            type += c;
            echappe = false;
        } else if (c == QLatin1Char('\\')) {
            echappe = true;
        } else if (QStringLiteral("<>!{}[]").contains(c)) {
            continue;
        } else if (QStringLiteral("AaNnXx").contains(c)) {
            // A letter may stand there: a capital takes more room than a digit.
            type += QLatin1Char('A');
        } else if (QStringLiteral("90Dd#HhBb").contains(c)) {
            type += QLatin1Char('0');
        } else {
            type += c;
        }
    }
    e->setMinimumWidth(std::max(e->minimumWidth(), LargeurPourTexte(e, type)));
}

int LargeurDesColonnes(const QTableView* t) {
    int w = 2 * t->frameWidth();
    if (!t->verticalHeader()->isHidden()) w += t->verticalHeader()->sizeHint().width();
    const QHeaderView* h = t->horizontalHeader();
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c)) w += h->sectionSize(c);
    // The bar is counted even while it is not showing, so the columns still fit once the rows
    // overflow.
    if (t->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        w += t->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t);
    return w;
}

void MontrerLesColonnes(QTableView* t) { t->setMinimumWidth(LargeurDesColonnes(t)); }

}  // namespace qor::ledrin::payments
