/*
 * Builds the administrator's login and password-change dialogs on a common button row. The login
 * only collects: its OK accepts at once, and the caller reads the name and password afterwards.
 * The password change sends its three texts through Valider to the administration module, and
 * closes as accepted only when the change was made. In both, each edit of a password recomputes
 * whether OK is enabled.
 */
#include "torvane/shell/ui/admin_dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/login_window.h"
#include "framework/ui/standard_buttons.h"
#include "torvane/shell/administration.h"

namespace qor::torvane {

namespace {

// No length limit on the edit: behind the mask a cut text goes unseen, so a password too long is
// refused by the check with its message instead.
QLineEdit* passwordEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// Hands OK back through the reference without connecting it, because the login accepts directly
// while the password change must validate first. Cancel and help behave alike in both dialogs and
// are connected here.
QHBoxLayout* buttonRow(QDialog* dialog, QPushButton*& ok, int helpContext) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = BoutonGere<TBoutonOK>(dialog);
    ok->setDefault(true);
    auto* cancel = new TBoutonAnnuler(dialog);
    auto* help = new TBoutonAide(dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, dialog, [helpContext] { ShowHelpContext(helpContext); });
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    return row;
}

}  // namespace

TfrmConnexionAdmin::TfrmConnexionAdmin(const QString& nom, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Connexion à \"Administration QOR\""));
    auto* group = new QGroupBox(QStringLiteral("Information utilisateur"), this);
    auto* form = new QFormLayout(group);
    nom_ = new QLineEdit(nom, group);
    nom_->setEnabled(false);
    motDePasse_ = passwordEdit(group);
    form->addRow(QStringLiteral("&Nom:"), nom_);
    form->addRow(QStringLiteral("&Mot de passe:"), motDePasse_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    // Sets ok_, so it must come before the first call of update, which dereferences it.
    layout->addLayout(buttonRow(this, ok_, 1));
    // The name cannot be typed, so a dialog created with an empty name never enables OK.
    auto update = [this] { ok_->setEnabled(!nom_->text().isEmpty() && !motDePasse_->text().isEmpty()); };
    connect(motDePasse_, &QLineEdit::textChanged, this, update);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // textChanged fires only on a change, so the initial state has to be set by hand.
    update();
    if (!nom.isEmpty()) motDePasse_->setFocus();
    // Its title shows whole beside the window manager's buttons.
    setMinimumWidth(LargeurTitreFenetre(*this));
}

QString TfrmConnexionAdmin::Nom() const { return nom_->text(); }
QString TfrmConnexionAdmin::MotDePasse() const { return motDePasse_->text(); }

// Keeps a reference to the administration module, which must outlive the dialog.
TfrmChangeMDP::TfrmChangeMDP(TdmAdministration& admin, QWidget* parent) : QDialog(parent), admin_(admin) {
    setWindowTitle(QStringLiteral("Changement du mot de passe administrateur"));
    auto* form = new QFormLayout;
    ancien_ = passwordEdit(this);
    nouveau_ = passwordEdit(this);
    confirmation_ = passwordEdit(this);
    form->addRow(QStringLiteral("Ancien"), ancien_);
    form->addRow(QStringLiteral("Nouveau"), nouveau_);
    form->addRow(QStringLiteral("Confirmation"), confirmation_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(this, ok_, 100));
    auto update = [this] {
        // Only emptiness is tested here; a wrong old password, a differing confirmation or excess
        // length is left to Valider.
        ok_->setEnabled(!ancien_->text().isEmpty() && !nouveau_->text().isEmpty() && !confirmation_->text().isEmpty());
    };
    for (QLineEdit* e : {ancien_, nouveau_, confirmation_}) connect(e, &QLineEdit::textChanged, this, update);
    connect(ok_, &QPushButton::clicked, this, guarded([this] { Valider(); }));
    update();
    setMinimumWidth(LargeurTitreFenetre(*this));
}

// Maps the module's verdict to the fields to retype. Clearing a field also fires textChanged,
// which disables OK until it is filled again.
void TfrmChangeMDP::Valider() {
    bool change = false;
    switch (admin_.ValiderChangement(ancien_->text(), nouveau_->text(), confirmation_->text(), change)) {
        case SaisieMotDePasse::AncienInvalide:
            // Only the old password is retyped; the new one and its confirmation are kept.
            ancien_->clear();
            ancien_->setFocus();
            return;
        case SaisieMotDePasse::ConfirmationDifferente:
        case SaisieMotDePasse::TropLong:
            // Both are cleared because the mask hides which of the two was mistyped.
            nouveau_->clear();
            confirmation_->clear();
            nouveau_->setFocus();
            return;
        case SaisieMotDePasse::Valide: break;
    }
    if (change) accept();  // a failed change leaves the dialog open: the user has been told
}

// Returns 1 when the password was changed and 2 for any other way out, such as Cancel or closing
// the window.
int TfrmChangeMDP::Executer(TdmAdministration& admin, QWidget* parent) {
    TfrmChangeMDP dialog(admin, parent);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace qor::torvane
