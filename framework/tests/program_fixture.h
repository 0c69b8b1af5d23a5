#pragma once
// The description the framework's tests run under: a program of the suite shaped like the general
// accounting one (its names, prefixes, settings keys and rights module), so that the tests read the
// texts a real program writes. The framework itself holds no program's values.
#include "framework/establishment_choice.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"

namespace qor::testing {

inline ProgramDescription FrameworkTestProgram() {
    ProgramDescription p;
    p.name = QStringLiteral("LEDRIN");
    p.moduleNumber = 2;
    p.logPrefix = QStringLiteral("LEDR : ");
    p.longLogPrefix = QStringLiteral("LEDRIN : ");
    p.mutexName = QStringLiteral("LedrinMySQL");
    p.title = QStringLiteral("Comptabilité Générale");
    p.version = QStringLiteral("16.0.2");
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
    p.supportCentre = QStringLiteral("centre d'assistance QOR");
    p.userCounterColumn = QStringLiteral("NB_UTIL_LEDRIN");
    p.startWarnings = &AvertissementsComptabiliteGenerale;
    p.afterEstablishmentChoice = &ViderTablesNomenclature;
    return p;
}

}  // namespace qor::testing
