#include "torvane/shell/torvane_program.h"

#include "platform/config/settings_store.h"

namespace qor::torvane {

const ProgramDescription& Program() {
    static const ProgramDescription d = [] {
        ProgramDescription p;
        p.name = QStringLiteral("TORVANE");
        p.moduleNumber = 0;  // the administrator has no menu rights: no module of the rights model
        p.logPrefix = QStringLiteral("Torvane : ");  // log entries written from the message catalogue
        p.mutexName = QStringLiteral("Torvane");
        p.title = QStringLiteral("Administration QOR");
        p.helpFile = QStringLiteral("Torvane.hlp>second");
        p.registryRoot = QStringLiteral("\\SOFTWARE\\Kelvane\\QOR");
        p.registryProgramKey = QStringLiteral("\\SOFTWARE\\Kelvane\\QOR\\TORVANE");
        p.installIniValue = QStringLiteral("INI_ADMIN_2018");
        p.installIniSection = QStringLiteral("ADMIN2018");
        p.userIniDefaultName = QStringLiteral("Torvane.ini");
        p.tempFolderName = QStringLiteral("ADMIN2018");
        p.transferFolderName = QStringLiteral("admin");
        p.logFileName = QStringLiteral("torvane.log");
        p.splashVersion = QStringLiteral("version  18.0.2 du 29 septembre 2017");
        p.supportCentre = QStringLiteral("centre d'assistance QOR");
        return p;
    }();
    return d;
}

const Particularites& Specificites() {
    static const Particularites s = [] {
        Particularites p;
        p.presenceValue = QStringLiteral("ADMIN2018");
        p.ownLogPrefix = QStringLiteral("TORVANE : ");
        p.handlerLogPrefix = QStringLiteral("ADMIN : ");
        p.mainCaption = QStringLiteral("Administration QOR - version 18.0.2");
        p.maintenanceSecretKey = QStringLiteral("SECRET_MAINT");
        p.maintenanceAccount = QStringLiteral("KlvInst");
        return p;
    }();
    return s;
}

bool InstallationPresente() {
    config::SettingsStore system(config::SettingsStore::SystemStorePath());
    if (!system.OpenKey(Program().registryRoot, false)) return false;
    return system.ValueExists(Specificites().presenceValue);
}

}  // namespace qor::torvane
