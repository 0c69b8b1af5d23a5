#include "torvane/shell/torvane_program.h"

#include "framework/main_data_module.h"
#include "framework/state_queries.h"
#include "platform/config/settings_store.h"
#include "torvane/shell/administration.h"
#include "torvane/shell/main_actions.h"

namespace qor::torvane {

const ProgramDescription& Program() {
    static const ProgramDescription d = [] {
        ProgramDescription p;
        p.name = QStringLiteral("TORVANE");
        p.moduleNumber = 0;  // the administrator has no menu rights: no module of the rights model
        p.logPrefix = QStringLiteral("Torvane : ");  // log entries written from the message catalogue
        // The application-wide handler's entries; the program's own lines carry "TORVANE : " (set on
        // the main data module by the administration module).
        p.longLogPrefix = QStringLiteral("ADMIN : ");
        p.handlerLogPrefix = QStringLiteral("ADMIN : ");
        p.version = QStringLiteral("18.0.2");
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
        p.supportCentre = QStringLiteral("SIRVO");
        p.userCounterColumn.clear();  // no per-establishment user counter of its own

        p.mainCaption = QStringLiteral("Administration QOR - version %1");
        p.quitQuestion = QStringLiteral("Quitter le module Administration ?");
        p.aboutText = QStringLiteral("%1\nVersion 18.0.2 du 29 septembre 2017");
        p.menuHelpContext = 2;
        p.topMenus = TopMenus();
        p.frameMenus = {QStringLiteral("Aff&ichage"), QStringLiteral("&Fenêtre"), QStringLiteral("&Aide")};
        p.toolBarSlots = 3;
        p.actions = MainActions();
        p.menuRules = &TorvaneMenuRules;
        // The tools depend on the base's state, which another workstation may change meanwhile.
        p.menuOpenHooks = {{QStringLiteral("&Utilitaires"), &TorvaneMenuRules}};
        p.incompleteInstallationWarning =
            QStringLiteral("L'installation du module Administration est incomplète. Impossible de lancer cette application.");
        p.connectionSettingsError = QStringLiteral("Paramétrage de la BDD !\rVérifiez les paramètres.");
        // The administrator is the one user: no per-user file keeps a last user name.
        p.asksUserIniFile = false;
        // Its amount boxes read a typed amount without its sign.
        p.amountsKeepMinus = false;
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

void RegisterStateQueries() {
    using Ask = bool (TdmAdministration::*)();
    const auto reg = [](const QString& name, Ask ask) {
        RegisterStateQuery(name, [ask](TdmMain& dm, const SessionContext& session) {
            TdmAdministration admin(dm, session);
            return QVariant((admin.*ask)());
        });
    };
    reg(kEstBascule, &TdmAdministration::EstBascule);
    reg(kClasse4AReparer, &TdmAdministration::ExisteComptesClasse4AReparer);
    reg(kSacdCompta, &TdmAdministration::ExisteSacdCompta);
    reg(kGretaCompta, &TdmAdministration::ExisteGretaCompta);
    RegisterStateQuery(kEtabCompteGenerale, [](TdmMain& dm, const SessionContext& session) {
        return QVariant(TdmAdministration(dm, session).ExisteEtabCompta(QLatin1Char('G')));
    });
}

bool InstallationPresente() {
    config::SettingsStore system(config::SettingsStore::SystemStorePath());
    if (!system.OpenKey(Program().registryRoot, false)) return false;
    return system.ValueExists(Specificites().presenceValue);
}

}  // namespace qor::torvane
