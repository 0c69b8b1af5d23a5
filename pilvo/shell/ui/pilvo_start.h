#pragma once
// Pilvo's start as its executable runs it: the suite's start (single instance, splash, connection,
// login, establishment choice) driven by Pilvo's description, whose hooks give what Pilvo does its
// own way (its lock test and messages, "/DATE=", its establishment list and refusal, its caption).
#include "framework/ui/program_start.h"

namespace qor::pilvo {

// The words of Pilvo's splash window: "Comptabilité" and "Budgétaire".
SplashTexts Splash();

// Pilvo's main window as the suite's start makes it (connection, login, establishment choice),
// with its open lists re-read after every save; null when the start stopped.
std::unique_ptr<QWidget> CreerFenetrePrincipale(TdmMain& dm);

// Registers the state queries of Pilvo's menu rules and runs the suite's start with Pilvo's
// description; the exit code of the program.
int Demarrer(int argc, char** argv);

}  // namespace qor::pilvo
