#pragma once
// The suite's file and folder dialogs: every one opens where the user keeps their files (the folder
// they chose last in this program, else their documents folder; an absolute proposal whose folder
// exists keeps it), never in the folder the program was started from, and remembers the folder the
// user chooses for the next one.
#include <QString>

class QFileDialog;
class QWidget;

namespace qor {

// Points a dialog built by its caller at the start folder for `proposed` (a file name, a path or
// empty) and proposes the file name, when there is one.
void PreparerDialogueFichier(QFileDialog& dialog, const QString& proposed);
// To call with what the user chose in a dialog prepared above (nothing when empty).
void RetenirChoixFichier(const QString& chosen);

// Save, open and folder choices; an empty text when the user cancels.
QString ChoisirFichierEnregistrement(QWidget* parent, const QString& title, const QString& proposed,
                                     const QString& filter, const QString& defaultSuffix = QString());
QString ChoisirFichierOuverture(QWidget* parent, const QString& title, const QString& proposed,
                                const QString& filter);
QString ChoisirDossier(QWidget* parent, const QString& title, const QString& proposed);

}  // namespace qor
