#pragma once
// The start and the orderly end shared by the suite's programs: single instance, splash, main data
// module, main window (whose creation connects, logs in and chooses the establishment), message
// loop, then the purge of identifiers, the journal, the log and the work folders.
#include <QWidget>
#include <functional>
#include <memory>

#include "framework/program_description.h"

namespace qor {

class TdmMain;

// Creates the main window once the main data module exists; null when the start must end (the
// failing step has already told the user).
using MainWindowFactory = std::function<std::unique_ptr<QWidget>(TdmMain& dm)>;

struct SplashTexts {
    QString firstWord;   // "Comptabilité"
    QString secondWord;  // "Générale"
};

// Makes French (France) the default locale of every widget made afterwards: date pickers' day and
// month names, Qt's number widgets and dialogs, whatever the machine's locale.
void InstallerLangueFrancaise();

// Installs Qt's own French texts (standard buttons, file, folder and print dialogs); false when the
// translation files are not installed.
bool InstallerTraductionsQt();

// What a second start of a program in the same session shows before it ends: the running one is
// the one to use (it has been brought to the front).
QString TexteDejaOuvert(const ProgramDescription& program);

int RunProgram(int argc, char** argv, const ProgramDescription& program, const SplashTexts& splash,
               const MainWindowFactory& createMainWindow);

}  // namespace qor
