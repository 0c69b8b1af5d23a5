#pragma once
// Where the suite's file and folder dialogs open: never in the folder the program was started from
// (for a user that is the installation or source folder, where nothing of theirs lives), but in the
// folder the user chose last in a dialog of this program, or else in their documents folder.
#include <QString>

namespace qor::file {

// The folder a dialog opens in. `proposed` is the path the dialog proposes (a file or a folder):
// when it is absolute and its folder exists, that folder; otherwise the folder the user chose last
// (RetenirDossier); otherwise the user's documents folder, or their home folder when they have none.
QString DossierDepart(const QString& proposed = QString());

// The path a save dialog proposes: an absolute path whose folder exists stays; a bare or relative
// name goes into DossierDepart(); empty: the start folder alone.
QString CheminPropose(const QString& proposed);

// Remembers the folder of a path the user chose (a file's folder, or a folder itself) for the next
// dialogs of this program; an empty path changes nothing.
void RetenirDossier(const QString& chosenPath);

// Forgets the remembered folder (the program's start state).
void OublierDossier();

}  // namespace qor::file
