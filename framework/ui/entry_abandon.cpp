#include "framework/ui/entry_abandon.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "framework/message_dialog.h"

namespace qor {

TAbandonSaisie::TAbandonSaisie(QDialog* dialog) : QObject(dialog), dialog_(dialog) {
    setObjectName(QStringLiteral("abandonSaisie"));
    dialog->installEventFilter(this);
    surveiller();
}

QString TAbandonSaisie::Question() {
    return QStringLiteral("Attention, vous allez perdre tout ce que vous venez de saisir.\r\n"
                          "Voulez-vous vraiment abandonner votre saisie ?");
}

bool TAbandonSaisie::Confirmer() {
    if (!saisie_) return true;
    if (MessageDlgQOR(Question(), mtConfirmation, mbYesNo, 0, mbNo) != mrYes) return false;
    saisie_ = false;
    return true;
}

void TAbandonSaisie::RelierAnnuler(QPushButton* annuler) {
    // What the button did for the dialog goes; its own look and focus stay.
    QObject::disconnect(annuler, &QAbstractButton::clicked, dialog_, nullptr);
    connect(annuler, &QAbstractButton::clicked, dialog_, [this, annuler] {
        annuler->setFocus();  // the edited control runs its own exit checks first
        dialog_->reject();
    });
}

bool TAbandonSaisie::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dialog_ && event->type() == QEvent::Show) surveiller();
    // A spin or date box stepped by its arrow keys.
    if (event->type() == QEvent::KeyPress && qobject_cast<QAbstractSpinBox*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) saisie_ = true;
    }
    return QObject::eventFilter(watched, event);
}

void TAbandonSaisie::surveiller() {
    const auto marquer = [this] { saisie_ = true; };
    const auto nouveau = [this](QObject* o) {
        if (surveilles_.contains(o)) return false;
        surveilles_.insert(o);
        connect(o, &QObject::destroyed, this, [this, o] { surveilles_.remove(o); });
        return true;
    };
    // Only what the user does: the signals below are not raised by the program's own setText or
    // setCurrentIndex (a record loaded, an entry cleared after a save).
    // The line edits inside combo, spin and date boxes too.
    for (QLineEdit* e : dialog_->findChildren<QLineEdit*>())
        if (nouveau(e)) connect(e, &QLineEdit::textEdited, this, marquer);
    for (QComboBox* c : dialog_->findChildren<QComboBox*>())
        if (nouveau(c)) connect(c, &QComboBox::activated, this, marquer);
    for (QAbstractButton* b : dialog_->findChildren<QAbstractButton*>())
        if ((qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) && nouveau(b))
            connect(b, &QAbstractButton::clicked, this, marquer);
    for (QAbstractSpinBox* s : dialog_->findChildren<QAbstractSpinBox*>())
        if (nouveau(s)) s->installEventFilter(this);
    for (QPlainTextEdit* t : dialog_->findChildren<QPlainTextEdit*>())
        if (nouveau(t) && !t->isReadOnly())
            connect(t, &QPlainTextEdit::textChanged, this, [this, t] {
                if (t->hasFocus()) saisie_ = true;
            });
}

}  // namespace qor
