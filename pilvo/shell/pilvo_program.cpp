#include "pilvo/shell/pilvo_program.h"

namespace qor::pilvo {

const ProgramDescription& Program() {
    static const ProgramDescription d = [] {
        ProgramDescription p;
        p.name = QStringLiteral("PILVO");
        p.moduleNumber = 1;
        p.logPrefix = QStringLiteral("PILVO : ");
        p.mutexName = QStringLiteral("PilvoMySQL");
        p.title = QStringLiteral("Comptabilité budgétaire");
        p.helpFile = QStringLiteral("Pilvo.hlp>second");
        p.registryRoot = QStringLiteral("\\SOFTWARE\\Kelvane\\QOR");
        p.registryProgramKey = QStringLiteral("\\SOFTWARE\\Kelvane\\QOR\\PILVO");
        p.installIniValue = QStringLiteral("INI_PILVO_2018");
        p.installIniSection = QStringLiteral("PILVO2018");
        p.userIniDefaultName = QStringLiteral("Pilvo.ini");
        p.tempFolderName = QStringLiteral("PILVO2018");
        p.transferFolderName = QStringLiteral("PILVO");
        p.logFileName = QStringLiteral("pilvo.log");
        p.splashVersion = QStringLiteral("version  18.0.2 du 29 septembre 2017");
        p.supportCentre = QStringLiteral("centre d'assistance QOR");
        p.longLogPrefix = QStringLiteral("PILVO : ");
        p.version = Settings().versionTitre;
        p.userCounterColumn = Settings().colonneCompteurUtilisateurs;
        p.mainCaption = QStringLiteral("QOR - Comptabilité budgétaire - Version %1");
        p.quitQuestion = QStringLiteral("Quitter la Comptabilité Budgétaire ?");
        p.menuHelpContext = 4;
        p.establishmentAction = QStringLiteral("ActionSelectionnerEtablissement");
        return p;
    }();
    return d;
}

const PilvoSettings& Settings() {
    static const PilvoSettings s;
    return s;
}

}  // namespace qor::pilvo
