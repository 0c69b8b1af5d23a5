/*
 * Gives a button its caption, icon, keyboard role and modal result from a single type value.
 * SetTypeButton looks the type up in roleOf and applies the result; a click then closes the
 * enclosing dialog with the stored modal result, if there is one. Escape goes through the same
 * click, by way of a shortcut.
 */
#include "framework/ui/typed_button.h"

#include <QDialog>
#include <QShortcut>
#include <QStyle>

#include "framework/message_dialog.h"

namespace qor {

namespace {

// Groups the types that share the same default, Escape and icon settings; Custom leaves these as
// they were.
enum class Kind { Custom, Ok, Cancel, Help };

struct Role {
    const char* caption;  // nullptr: unchanged
    Kind kind;
    int modalResult;
};

Role roleOf(TTypeButton type) {
    switch (type) {
        case tbNormal:
            return {nullptr, Kind::Custom, mrNone};
        case tbAide:
            return {"&Aide", Kind::Help, mrNone};
        case tbAnnuler:
            return {"Annuler", Kind::Cancel, mrCancel};
        case tbAppliquer:
            // Looks like an OK button but has no modal result, so the dialog stays open after a
            // click.
            return {"Appliquer", Kind::Ok, mrNone};
        case tbEnregistrerFermer:
            return {"Enreg.\\Fermer", Kind::Ok, mrOk};
        case tbFermer:
            return {"Fermer", Kind::Cancel, mrCancel};
        case tbOk:
            return {"OK", Kind::Ok, mrOk};
        case tbPrecedent:
            return {"Précédent", Kind::Custom, mrNone};
        case tbSuivant:
            return {"Suivant", Kind::Custom, mrNone};
        case tbTerminer:
            return {"Terminer", Kind::Custom, mrOk};
    }
    // Reached only by a value outside the enumeration, which is treated as tbNormal.
    return {nullptr, Kind::Custom, mrNone};
}

}  // namespace

TCButton::TCButton(QWidget* parent) : QPushButton(parent) {
    // Connected before any slot a user of the button can add, so the dialog's done() runs ahead of
    // those slots.
    connect(this, &QPushButton::clicked, this, &TCButton::clickedByUser);
    SetTypeButton(tbOk);
}

void TCButton::SetCancel(bool cancel) {
    cancel_ = cancel;
    // The shortcut is created at the first need, then only switched on and off. Keep one active
    // cancel button per window: with two, Qt finds Escape ambiguous and emits `activated` for
    // neither.
    if (cancel && !escape_) {
        escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        escape_->setContext(Qt::WindowShortcut);
        connect(escape_, &QShortcut::activated, this, [this] {
            if (isEnabled()) click();
        });
    }
    if (escape_) escape_->setEnabled(cancel);
}

void TCButton::SetTypeButton(TTypeButton type) {
    typeButton_ = type;
    const Role role = roleOf(type);
    if (role.caption) setText(QString::fromUtf8(role.caption));
    modalResult_ = role.modalResult;
    setLayoutDirection(Qt::LeftToRight);  // glyph on the left
    switch (role.kind) {
        case Kind::Ok:
            setDefault(type != tbAppliquer);
            SetCancel(false);
            setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
            break;
        case Kind::Cancel:
            setDefault(false);
            SetCancel(true);
            setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
            break;
        case Kind::Help:
            setDefault(false);
            SetCancel(false);
            setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
            break;
        // Default state and Escape carry over from the previous type. A new button starts as tbOk,
        // so one switched to tbTerminer is still the default and keeps the OK icon.
        case Kind::Custom:
            break;
    }
    if (type == tbNormal) setIcon(QIcon());
    if (type == tbPrecedent) setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    if (type == tbSuivant) {
        setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
        setLayoutDirection(Qt::RightToLeft);  // glyph on the right
    }
    // Replaces any tooltip set earlier, so a caller's own text must be set after the type.
    setToolTip(type == tbPrecedent ? QStringLiteral("Precedent") : QString());
}

void TCButton::clickedByUser() {
    if (modalResult_ == mrNone) return;
    // Outside a QDialog the modal result has no effect and the click is just a signal.
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(modalResult_);
}

}  // namespace qor
