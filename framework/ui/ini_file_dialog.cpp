/*
 * Asks the user for the path of an ini file in a small modal dialog. Demander is the entry point:
 * it fills the field, runs the dialog and hands the path back through its argument. Within the
 * dialog the path changes only through choose, which opens a file dialog and writes an acceptable
 * choice into the field.
 */
#include "framework/ui/ini_file_dialog.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/standard_buttons.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qor {

TfrmFichIni::TfrmFichIni(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Création du fichier d'initialisation de l'application"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Fichier  :"), this));
    edit_ = new QLineEdit(this);
    // Read-only stops typing but not setText, so the path can come only from the caller or from
    // the file dialog.
    edit_->setReadOnly(true);
    edit_->setMinimumWidth(360);
    row->addWidget(edit_);
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Sélection du chemin"));
    row->addWidget(browse);
    layout->addLayout(row);
    // OK accepts the path shown; Annuler gives up (the standard buttons close with their results).
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new TBoutonOK(this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(new TBoutonAnnuler(this));
    layout->addLayout(buttons);
    connect(browse, &QToolButton::clicked, this, &TfrmFichIni::choose);
}

void TfrmFichIni::choose() {
    QFileDialog dlg(this, QStringLiteral("Fichier d'initialisation"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Qt adds this suffix when the name typed has none: "compta" becomes "compta.ini".
    dlg.setDefaultSuffix(QStringLiteral("ini"));
    dlg.setNameFilters({QStringLiteral("Fichiers d'initaialisation (*.ini)"), QStringLiteral("Tous les fichiers (*.*)")});
    PreparerDialogueFichier(dlg, edit_->text());
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
        RetenirChoixFichier(dlg.selectedFiles().constFirst());
        const QFileInfo chosen(dlg.selectedFiles().constFirst());
        // The file itself need not exist yet, but its directory must; otherwise the field keeps
        // its former path.
        if (chosen.dir().exists()) edit_->setText(chosen.absoluteFilePath());
    }
}

int TfrmFichIni::Demander(QString& path, QWidget* parent) {
    TfrmFichIni dlg(parent);
    dlg.edit_->setText(path);
    const int result = dlg.exec();
    // On any other result the caller's path is left untouched, so the returned code tells whether
    // it was confirmed.
    if (result == QDialog::Accepted) path = dlg.edit_->text();
    return result;
}

}  // namespace qor
