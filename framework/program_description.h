#pragma once
// What differs from one program of the suite to another, in one place: the shared start-up, settings,
// log and message code read the current program's description instead of being copied per program.
#include <QString>

namespace qor {

struct ProgramDescription {
    QString name;                // "LEDRIN"
    int moduleNumber = 0;        // module of the menu rights (Pilvo 1, Ledrin 2, Vavuv 3)
    QString logPrefix;           // put before every catalogue log entry: "LEDR : "
    QString mutexName;           // single-instance lock: "LedrinMySQL"
    QString title;               // application title: "Comptabilité Générale"
    QString helpFile;            // "ledrin.hlp>second"
    QString registryRoot;        // "\SOFTWARE\Kelvane\QOR"
    QString registryProgramKey;  // "\SOFTWARE\Kelvane\QOR\LEDRIN"
    QString installIniValue;     // value naming the installation ini file: "INI_LEDRIN_2018"
    QString installIniSection;   // its section: "LEDRIN2018"
    QString userIniDefaultName;  // "Ledrin.ini"
    QString tempFolderName;      // "LEDRIN2018" (under the temporary folder's "qor/")
    QString transferFolderName;  // "ledrin" (under "qor/Transf/")
    QString logFileName;         // local log file: "ledrin.log"
    QString splashVersion;       // "version  16.0.2 du 29 septembre 2017"
    // The support centre named at the end of some messages (an installation text of the suite).
    QString supportCentre;
};

const ProgramDescription& ledrinDescription();

// The description of the running program; Ledrin's until a program's main installs its own.
const ProgramDescription& currentProgram();
void setCurrentProgram(const ProgramDescription& description);

}  // namespace qor
