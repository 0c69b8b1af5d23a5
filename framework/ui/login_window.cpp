#include "framework/ui/login_window.h"

#include <QFontMetrics>
#include <QScreen>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/login.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"

namespace qor {

TfrmConnexion::TfrmConnexion(QWidget* parent, HelpHandler help) : QDialog(parent), help_(std::move(help)) {
    setWindowTitle(currentProgram().loginCaption.isEmpty() ? QStringLiteral("Connexion à ") + currentProgram().title
                                                           : currentProgram().loginCaption);
    setObjectName(QStringLiteral("frmConnexion"));

    auto* group = new QGroupBox(QStringLiteral("Information utilisateur"), this);
    edUserName = new QLineEdit(group);
    edUserName->setObjectName(QStringLiteral("edUserName"));
    edPassword = new QLineEdit(group);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    cbKeepUser = new QCheckBox(QStringLiteral("&Enregistrer l'utilisateur courant"), group);
    cbKeepUser->setObjectName(QStringLiteral("cbKeepUser"));
    cbKeepUser->setChecked(true);

    auto* nameLabel = new QLabel(QStringLiteral("&Nom:"), group);
    nameLabel->setBuddy(edUserName);
    auto* passwordLabel = new QLabel(QStringLiteral("&Mot de passe:"), group);
    passwordLabel->setBuddy(edPassword);
    auto* form = new QFormLayout;
    form->addRow(nameLabel, edUserName);
    form->addRow(passwordLabel, edPassword);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(form);
    groupLayout->addWidget(cbKeepUser);

    const TPiedDialogue pied = CadreGroupeOKAnnulerAide(this, group, [this] {
        if (help_) help_(HelpContext());
    });
    btOK = pied.BoutonOK;
    btCancel = pied.BoutonAnnuler;
    btHelp = pied.BoutonAide;

    connect(edUserName, &QLineEdit::textChanged, this, guarded([this] { updateOk(); }));
    connect(edPassword, &QLineEdit::textChanged, this, guarded([this] { updateOk(); }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    updateOk();
    // Wide enough for the window manager to show the whole title beside its buttons.
    setMinimumWidth(LargeurPourTitre());
}


int TfrmConnexion::HelpContext() const {
    return currentProgram().moduleNumber == 1 ? 2 : 3;
}

void TfrmConnexion::updateOk() {
    btOK->setEnabled(!edUserName->text().isEmpty() && !edPassword->text().isEmpty());
}

void TfrmConnexion::btOKClick() {
    switch (
        ValiderConnexion(edUserName->text(), edPassword->text(), cbKeepUser->isChecked(), saveLastUser_)) {
        case LoginOutcome::Accepted:
            accept();
            break;
        case LoginOutcome::NoAgency:
            reject();
            break;
        case LoginOutcome::Refused:
        case LoginOutcome::Error:
            break;  // the user corrects or cancels
    }
}

int TfrmConnexion::Demander(QString& nom, QString& motDePasse, QWidget* parent, HelpHandler help) {
    TfrmConnexion dialog(parent, std::move(help));
    const QString warning = AvertissementSansUtilisateur();
    if (!warning.isEmpty()) MessageDlgQOR(warning, mtWarning, mbOKOnly, 0);
    dialog.edUserName->setText(nom);
    dialog.edPassword->setText(motDePasse);
    if (!nom.isEmpty()) dialog.edPassword->setFocus();
    // Shown in the middle of the screen: at login the main window is not on screen yet.
    dialog.adjustSize();
    if (const QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    const int result = dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
    nom = dialog.edUserName->text();
    motDePasse = dialog.edPassword->text();
    return result;
}

}  // namespace qor
