/*
 * Shows a date in a display format of its own and switches to the typing format while the field
 * has the focus. Focus events swap the format, and key presses go on to QDateEdit, except a
 * separator typed just after a digit has completed a section.
 */
#include "framework/ui/date_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace qor {

const QString TDateEdit::kFormatSaisie = QStringLiteral("dd/MM/yyyy");

TDateEdit::TDateEdit(QWidget* parent) : QDateEdit(parent), affiche_(kFormatSaisie) {
    setCalendarPopup(true);
    setLocale(QLocale(QLocale::French));
    setDisplayFormat(affiche_);
}

void TDateEdit::SetFormatAffiche(const QString& format) {
    affiche_ = format.isEmpty() ? kFormatSaisie : format;
    if (!hasFocus()) setDisplayFormat(affiche_);
}

void TDateEdit::focusInEvent(QFocusEvent* event) {
    if (displayFormat() != kFormatSaisie) {
        setDisplayFormat(kFormatSaisie);
        setCurrentSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::focusInEvent(event);
    // The day selected: the first digits typed replace it, the next sections follow.
    setSelectedSection(QDateTimeEdit::DaySection);
}

void TDateEdit::focusOutEvent(QFocusEvent* event) {
    // The typed date is taken first, then shown in the field's own format.
    QDateEdit::focusOutEvent(event);
    if (displayFormat() != affiche_) setDisplayFormat(affiche_);
}

void TDateEdit::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    const bool separateur = t.size() == 1 && QStringLiteral("/.- ").contains(t.at(0));
    // Typing 15/06/2018: the 5 completes the day and Qt moves to the month, which sets the flag;
    // the "/" is then swallowed once. Other keys set the flag anew, so a second separator in a row
    // reaches QDateEdit.
    if (separateur && separateurAttendu_) {
        separateurAttendu_ = false;
        event->accept();
        return;
    }
    const bool chiffre = t.size() == 1 && t.at(0).isDigit();
    const int avant = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    separateurAttendu_ = chiffre && currentSectionIndex() != avant;
}

}  // namespace qor
