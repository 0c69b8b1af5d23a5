#include "pilvo/shell/pilvo_program.h"

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/state_queries.h"
#include "pilvo/shell/main_actions.h"
#include "pilvo/shell/main_services.h"
#include "platform/db/query.h"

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
        p.transferZipExtension = QStringLiteral(".ZIP");
        p.transferOtherAccountingColumn = QStringLiteral("COMPTA_GENE");
        p.transferEmptyFolderWarning = QStringLiteral("Renseignez le dossier de transfert");
        p.transferSuccessLog = QStringLiteral("%1 , Etab. %2, transfert n° %3 réussi en %4 le %5 ");
        p.transferSuccessLogUnnumbered = QStringLiteral("%1 , Etab. %2, transfert réussi en %4 le %5 ");
        p.transferZipFailureLog = QStringLiteral(
            "PILVO : Création du fichier de transfert impossible. Vérifier l'espace disponible et les droits "
            "d'écriture du dossier de transfert.");
        p.transferDeleteFailureLog = QStringLiteral("Suppression du transfert précédent impossible.");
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
        p.establishmentCaption = QStringLiteral("QOR - Comptabilité budgétaire - Version %1   ");
        p.aboutText = QStringLiteral("%1\nOrvia\nVersion 18.0.2 du 29 septembre 2017");
        p.establishmentFlagColumn = QStringLiteral("COMPTA_BUD");
        p.previousYearSections = {Settings().sectionLedrinPrecedent, Settings().sectionPilvoPrecedent};
        p.previousYearKey = Settings().cleTmp;
        p.myisamWorkTablePrefix = Settings().prefixeTablesTravail;
        p.myisamAllowedTables = Settings().tablesMyISAMAdmises;
        p.saveAttempts = Settings().nbTentatives;
        // Its start: the lock is tested on the current exercise's base only ("C"), a first argument
        // "/DATE=" may force the working date, and no consistency warning of the general ledger.
        p.lockTestExercise = QStringLiteral("C");
        p.lockedBaseMessage = QStringLiteral(
            "Impossible de lancer l'application. Le Compte Financier ou le Basculement est en cours d'utilisation");
        p.workingDateArgument = true;
        p.loginCaption = QStringLiteral("Connexion à Comptabilité Budgétaire");
        // Its establishment choice: the list by code, its own refusal, no work table of the general
        // ledger emptied; the caption names the establishment and its code.
        p.establishmentsByCode = true;
        p.establishmentRefusal = QStringLiteral(
            "Le Compte Financier est en cours d'exécution sur cet établissement. \r\nPour accéder à la Comptabilité "
            "Budgétaire de cet établissement, vous devez sortir du Compte Financier.");
        p.establishmentChoiceHelpContext = 3;
        p.captionNamesCode = true;
        // Its amount boxes read a typed amount without its sign.
        p.amountsKeepMinus = false;
        // The ids of activity "0CINT" and account "7588" follow every choice, the first one included.
        p.afterEstablishmentChoice = [](TdmMain& dm) {
            MainServices(dm, CurrentSessionContext()).LireIdentifiantsEtablissement();
        };
        p.topMenus = {menus::kComptabilite, QStringLiteral("Aff&ichage"), QStringLiteral("&Paramètres"),
                      QStringLiteral("&Fenêtre"), QStringLiteral("&Aide")};
        p.frameMenus = {QStringLiteral("Aff&ichage"), QStringLiteral("&Fenêtre"), QStringLiteral("&Aide")};
        p.toolBarSlots = ToolBarPlaces().places;
        p.toolBarSeparators = ToolBarPlaces().separators;
        p.actions = MainActions();
        p.menuRules = &PilvoMenuRules;
        p.menuOpenHooks = {{menus::kComptabilite, &OuvertureComptabilite}};
        return p;
    }();
    return d;
}

namespace {

// One value of the current establishment's row set, bound by its identifier.
QVariant lire(TdmMain& dm, const SessionContext& s, const QString& sql) {
    db::Query q(&dm.MyConnection(), sql);
    q.ParamByName(QStringLiteral("e")).SetAsString(s.etablissementId);
    q.Open();
    if (q.IsEmpty() || q.Fields(0).IsNull()) return QVariant();
    return QVariant(q.Fields(0).AsString());
}

QVariant existe(TdmMain& dm, const SessionContext& s, const QString& sql) {
    db::Query q(&dm.MyConnection(), sql);
    q.ParamByName(QStringLiteral("e")).SetAsString(s.etablissementId);
    q.Open();
    return QVariant(!q.IsEmpty());
}

}  // namespace

void RegisterStateQueries() {
    const auto valeur = [](const char* name, const char* sql, QMetaType::Type type) {
        const QString text = QString::fromUtf8(sql);
        RegisterStateQuery(QString::fromLatin1(name), [text, type](TdmMain& dm, const SessionContext& s) {
            QVariant v = lire(dm, s, text);
            if (v.isValid()) v.convert(QMetaType(type));
            return v;
        });
    };
    const auto test = [](const char* name, const char* sql) {
        const QString text = QString::fromUtf8(sql);
        RegisterStateQuery(QString::fromLatin1(name),
                           [text](TdmMain& dm, const SessionContext& s) { return existe(dm, s, text); });
    };
    // The initial budget: its operation (-1 when none) and whether it is still provisional.
    RegisterStateQuery(QStringLiteral("OperationBudgetInitial"), [](TdmMain& dm, const SessionContext& s) {
        const QVariant v = lire(dm, s, QStringLiteral("SELECT MAX(O.OPERATION_ID) FROM OPERATIONS O JOIN OPERATIONS_BI B "
                                                      "ON B.OPERATION_ID = O.OPERATION_ID WHERE O.ETABLISSEMENT_ID = :e"));
        return QVariant(v.isValid() ? v.toInt() : -1);
    });
    test("BudgetProvisoire", "SELECT 1 FROM OPERATIONS O JOIN OPERATIONS_BI B ON B.OPERATION_ID = O.OPERATION_ID "
                             "WHERE O.ETABLISSEMENT_ID = :e AND B.PROVISOIRE_EXECUTOIRE = 'P' LIMIT 1");
    RegisterStateQuery(QStringLiteral("ExisteImputations"), [](TdmMain& dm, const SessionContext& s) {
        return QVariant(MainServices(dm, s).ExisteImputations());
    });
    RegisterStateQuery(QStringLiteral("SrhId"), [](TdmMain& dm, const SessionContext& s) {
        const QVariant v = lire(dm, s, QStringLiteral("SELECT MIN(SRH_ID) FROM SRH WHERE ETABLISSEMENT_ID = :e"));
        return QVariant(v.isValid() ? v.toInt() : -1);
    });
    test("Epcp", "SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e AND EPCP = 'O'");
    test("EpcpValidee", "SELECT 1 FROM VERSIONS_EPCP WHERE ETABLISSEMENT_ID = :e AND ETAT = 'V' LIMIT 1");
    test("DaoEnAttente", "SELECT 1 FROM RECEPTIONS R JOIN DAO D ON D.RECEPTION_ID = R.RECEPTION_ID "
                         "WHERE R.ETABLISSEMENT_ID = :e AND R.CONFIRME = 'N' LIMIT 1");
    test("LiqExtEnAttente", "SELECT 1 FROM RECEPTIONS R JOIN PAYES P ON P.RECEPTION_ID = R.RECEPTION_ID "
                            "WHERE R.ETABLISSEMENT_ID = :e AND R.CONFIRME = 'N' LIMIT 1");
    valeur("PaiementExAnt", "SELECT TRIM(PAIEMENT_EX_ANT) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e",
           QMetaType::QString);
    valeur("ActiviteCodeAnnexe", "SELECT ACTIVITE_CODE FROM BUDGETS_ANNEXES WHERE BUDGET_ANNEXE = :e",
           QMetaType::QString);
    test("ApproAnticipes", "SELECT 1 FROM SERIES S JOIN APPROVISIONNEMENTS A ON A.SERIE_ID = S.SERIE_ID "
                           "WHERE S.ETABLISSEMENT_ID = :e AND A.ANTICIPE = 'R' LIMIT 1");
    test("ApproRecus", "SELECT 1 FROM APPROV_RECEPT WHERE ETABLISSEMENT_ID = :e LIMIT 1");
    test("ReimputationsSansNumero", "SELECT 1 FROM REIMPUTATIONS R JOIN ETABLISSEMENTS E ON E.ETAB_ID = R.ETAB_ID "
                                    "WHERE E.ETABLISSEMENT_ID = :e AND R.NUMERO IS NULL AND R.BUDGETAIRE = 'O' LIMIT 1");
    RegisterStateQuery(QStringLiteral("CodeMetropole"),
                       [](TdmMain&, const SessionContext&) { return QVariant(QString(CodeMetropole)); });
}

QString RepTmpLedrinPrecedent() {
    return dmMain() ? dmMain()->RepTmpPrecedent(Settings().sectionLedrinPrecedent) : QString();
}

QString RepTmpPilvoPrecedent() {
    return dmMain() ? dmMain()->RepTmpPrecedent(Settings().sectionPilvoPrecedent) : QString();
}

const PilvoSettings& Settings() {
    static const PilvoSettings s;
    return s;
}

}  // namespace qor::pilvo
