#pragma once
// Torvane, the administration program: its description for the shared start-up, settings and log
// code, and the few values of its own that the description does not hold yet.
#include <QString>

#include "framework/program_description.h"

namespace qor::torvane {

const ProgramDescription& Program();

// Values of Torvane the shared description has no field for.
struct Particularites {
    QString presenceValue;       // "ADMIN2018": present on every workstation where Torvane is installed
    QString ownLogPrefix;        // "TORVANE : " before the program's own log lines
    QString handlerLogPrefix;    // "ADMIN : " before the application-wide handler's log lines
    QString mainCaption;         // "Administration QOR - version 18.0.2"
    QString maintenanceSecretKey;  // "SECRET_MAINT": the owner-only file of the maintenance password
    QString maintenanceAccount;  // "KlvInst"
    int annee = 2018;            // the year this build serves (the previous one is annee - 1)
    bool establishmentChoice = false;  // the administrator works on the whole base
    bool userCounter = false;          // no per-establishment user counter of its own
};
const Particularites& Specificites();

// The state queries Torvane's menu rules ask.
void RegisterStateQueries();

// True when the installation's system store holds the presence value under the suite's key: without
// it the program ends at once, without a message.
bool InstallationPresente();

}  // namespace qor::torvane
