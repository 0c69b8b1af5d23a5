/*
 * Runs the save, open and folder dialogs along one path: each function configures a QFileDialog,
 * PreparerDialogueFichier sets its start folder and proposed name, and executer runs it and
 * records an accepted choice for later dialogs. Cancelling gives an empty text and records
 * nothing.
 */
#include "framework/ui/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/file/start_folder.h"

namespace qor {

namespace {

// The dialog must be fully configured and prepared by now, since exec blocks until the user
// answers.
QString executer(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    RetenirChoixFichier(chosen);
    return chosen;
}

}  // namespace

void PreparerDialogueFichier(QFileDialog& dialog, const QString& proposed) {
    dialog.setDirectory(file::DossierDepart(proposed));
    const QString name = QFileInfo(proposed).fileName();
    // An existing folder as proposal serves only as a starting point; its last component is not
    // put forward as a file name.
    if (!name.isEmpty() && !QFileInfo(proposed).isDir()) dialog.selectFile(name);
}

void RetenirChoixFichier(const QString& chosen) { file::RetenirDossier(chosen); }

QString ChoisirFichierEnregistrement(QWidget* parent, const QString& title, const QString& proposed,
                                     const QString& filter, const QString& defaultSuffix) {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt adds this suffix to a typed name that has none.
    if (!defaultSuffix.isEmpty()) dialog.setDefaultSuffix(defaultSuffix);
    PreparerDialogueFichier(dialog, proposed);
    return executer(dialog);
}

QString ChoisirFichierOuverture(QWidget* parent, const QString& title, const QString& proposed,
                                const QString& filter) {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    PreparerDialogueFichier(dialog, proposed);
    return executer(dialog);
}

QString ChoisirDossier(QWidget* parent, const QString& title, const QString& proposed) {
    QFileDialog dialog(parent, title, QString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    PreparerDialogueFichier(dialog, proposed);
    return executer(dialog);
}

}  // namespace qor
