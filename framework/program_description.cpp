#include "framework/program_description.h"

namespace qor {

namespace {

const QString kSupportCentre = QStringLiteral("centre d'assistance QOR");

ProgramDescription& current() {
    static ProgramDescription description = ledrinDescription();
    return description;
}

}  // namespace

const ProgramDescription& ledrinDescription() {
    static const ProgramDescription d = [] {
        ProgramDescription p;
        p.name = QStringLiteral("LEDRIN");
        p.moduleNumber = 2;
        p.logPrefix = QStringLiteral("LEDR : ");
        p.mutexName = QStringLiteral("LedrinMySQL");
        p.title = QStringLiteral("Comptabilité Générale");
        p.helpFile = QStringLiteral("ledrin.hlp>second");
        p.registryRoot = QStringLiteral("\\SOFTWARE\\Kelvane\\QOR");
        p.registryProgramKey = QStringLiteral("\\SOFTWARE\\Kelvane\\QOR\\LEDRIN");
        p.installIniValue = QStringLiteral("INI_LEDRIN_2018");
        p.installIniSection = QStringLiteral("LEDRIN2018");
        p.userIniDefaultName = QStringLiteral("Ledrin.ini");
        p.tempFolderName = QStringLiteral("LEDRIN2018");
        p.transferFolderName = QStringLiteral("ledrin");
        p.logFileName = QStringLiteral("ledrin.log");
        p.splashVersion = QStringLiteral("version  16.0.2 du 29 septembre 2017");
        p.supportCentre = kSupportCentre;
        return p;
    }();
    return d;
}

const ProgramDescription& currentProgram() {
    return current();
}

void setCurrentProgram(const ProgramDescription& description) {
    current() = description;
}

}  // namespace qor
