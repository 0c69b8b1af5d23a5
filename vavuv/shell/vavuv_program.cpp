/*
 * Describes the program to the framework and answers the state query on the current cash office.
 * The description is built once and then only read, while the query does its work again at each
 * call and also updates the shared office. Rights are looked up through UtilisateurCourant when
 * accessLevel is called, so the description can be built before anyone logs in.
 */
#include "vavuv/shell/vavuv_program.h"

#include <QVariantMap>

#include "framework/globals.h"
#include "framework/login.h"
#include "framework/main_data_module.h"
#include "framework/state_queries.h"
#include "vavuv/shell/cash_offices.h"
#include "vavuv/shell/main_actions.h"

namespace qor::vavuv {

// The static is initialised by the first call, and later calls return the same object. TopMenus
// and MainActions run during that initialisation, so they must not call Program() themselves:
// re-entering it is undefined behaviour.
const ProgramDescription& Program() {
    static const ProgramDescription d = [] {
        ProgramDescription p;
        p.name = QStringLiteral("VAVUV");
        p.moduleNumber = 3;
        // The Log calls in vavuv_start.cpp write this prefix out in their own text, so a change
        // here has to be made there too.
        p.logPrefix = QStringLiteral("ZID : ");
        p.longLogPrefix = QStringLiteral("ZID : ");
        p.mutexName = QStringLiteral("nom_application");
        p.title = QStringLiteral("Régies de Recettes et d'Avances");
        // The number is repeated in splashVersion and aboutText; the three must change together.
        p.version = QStringLiteral("15.0.2");
        p.helpFile = QStringLiteral("VAVUV.hlp>second");
        p.registryRoot = QStringLiteral("\\SOFTWARE\\Kelvane\\QOR");
        p.registryProgramKey = QStringLiteral("\\SOFTWARE\\Kelvane\\QOR\\VAVUV");  // the title follows it
        p.installIniValue = QStringLiteral("ZIV_UZIZI_2018");
        p.installIniSection = QStringLiteral("DADIV2018");
        p.userIniDefaultName = QStringLiteral("Regies.ini");
        p.tempFolderName = QStringLiteral("DADIV2018");
        p.transferFolderName = QStringLiteral("vavuv");
        p.logFileName = QStringLiteral("vavuv.log");
        p.splashVersion = QStringLiteral("version  15.0.2");
        p.supportCentre = QStringLiteral("centre d'assistance QOR");
        p.userCounterColumn.clear();  // Vavuv keeps no user counter
        p.incompleteInstallationWarning = QStringLiteral(
            "L'installation de l'application \"Régie\" est incomplète. Impossible de lancer cette application.");
        p.lockedBaseMessage = QStringLiteral(
            "Impossible de lancer l'application. Le Compte Financier ou le Basculement est en cours d'utilisation");
        p.loginCaption = QStringLiteral("Connexion aux Régies");
        // An action the rights do not name opens read-only.
        p.accessLevel = [](const QString& droit) { return NiveauAccesVavuv(UtilisateurCourant, droit); };

        // %1 receives the version, which gives "QOR - Régies de Recettes et d'Avances - Version
        // 15.0.2".
        p.mainCaption = QStringLiteral("QOR - Régies de Recettes et d'Avances - Version %1");
        p.quitQuestion = QStringLiteral("Quitter le module Régies ?");
        p.aboutText = QStringLiteral("Régie de recettes et d'avances\nVersion 15.0.2");
        p.menuHelpContext = 3;
        p.topMenus = TopMenus();
        // The ampersand marks the keyboard mnemonic: "Aff&ichage" answers to Alt+I. Two menus of
        // the same bar should not share a letter.
        p.frameMenus = {QStringLiteral("Aff&ichage"), QStringLiteral("&Fenêtre"), QStringLiteral("&Aide")};
        // The choice and the authorisation's parameters, then the daily entries, then the general table.
        p.toolBarSlots = 7;
        p.toolBarSeparators = {3, 6};
        p.actions = MainActions();
        p.menuRules = &VavuvMenuRules;
        return p;
    }();
    return d;
}

// The handler is more than a read: it refreshes typeHabilitation and both accounts in the shared
// office, so code using those fields sees the values of the last query.
void RegisterStateQueries() {
    RegisterStateQuery(kEtatRegie, [](TdmMain& dm, const SessionContext& session) {
        QVariantMap m;
        TVavuv& regie = RegieCourante();
        // Without a current office the map is empty, so whoever reads the result must cope with
        // every key being absent.
        if (!regie.Courante()) return QVariant(m);
        TdmRegies regies(dm, session);
        m[QStringLiteral("cloturee")] = regie.cloturee;
        // A closed office gets type 3 and no accounts without reading its authorisation. Its map
        // then holds only "cloturee" = true and "nonAccordees"; an open office of type 2 gives
        // "cloturee" = false, "recue", "type" = 2 and "nonAccordees".
        if (regie.cloturee) {
            regie.typeHabilitation = 3;
            regie.compteAvance.clear();
            regie.compteRecette.clear();
        } else {
            const TypeHabilitation t = regies.selectTypeHabilVavuv(regie.VAVUV_ID);
            regie.typeHabilitation = t.type;
            regie.compteAvance = t.compteAvance;
            regie.compteRecette = t.compteRecette;
            m[QStringLiteral("recue")] = t.recue;
            m[QStringLiteral("type")] = t.type;
        }
        // Computed last, once the office's type and accounts are up to date in either branch.
        m[QStringLiteral("nonAccordees")] = ConstruireMenuProfil();
        return QVariant(m);
    });
}

}  // namespace qor::vavuv
