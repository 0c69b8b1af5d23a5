#pragma once
// What differs from one program of the suite to another, in one place: the shared start-up, settings,
// log, message and main-window code read the current program's description instead of being copied
// per program. The framework holds no program's values: each program folder builds its own
// description and its main installs it (RunProgram).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "framework/main_actions.h"

namespace qor {

class TdmMain;

struct ProgramDescription {
    QString name;                // "LEDRIN"
    int moduleNumber = 0;        // module of the menu rights (Pilvo 1, Ledrin 2, Vavuv 3)
    QString logPrefix;           // put before every catalogue log entry: "LEDR : "
    QString longLogPrefix;       // the long form of some log entries: "LEDRIN : "
    QString handlerLogPrefix;    // the application-wide handler's lines when they differ ("ADMIN : ")
    QString mutexName;           // single-instance lock: "LedrinMySQL"
    QString title;               // application title: "Comptabilité Générale"
    QString version;             // shown in captions: "16.0.2"
    QString helpFile;            // "ledrin.hlp>second"
    // Settings keys: the system store's key and the program's own key, the value naming the
    // installation ini file, its section and the default name of the per-user ini file.
    QString registryRoot;        // "\SOFTWARE\Kelvane\QOR"
    QString registryProgramKey;  // "\SOFTWARE\Kelvane\QOR\LEDRIN"
    QString installIniValue;     // "INI_LEDRIN_2018"
    QString installIniSection;   // "LEDRIN2018"
    QString userIniDefaultName;  // "Ledrin.ini"
    QString tempFolderName;      // "LEDRIN2018" (under the temporary folder's "qor/")
    QString transferFolderName;  // "ledrin" (under "qor/Transf/")
    QString logFileName;         // local log file: "ledrin.log"
    QString splashVersion;       // "version  16.0.2 du 29 septembre 2017"
    // The support centre named at the end of some messages (an installation text of the suite).
    QString supportCentre;
    // The column of ETABLISSEMENTS counting the program's users on a previous year's base
    // ("NB_UTIL_LEDRIN"); empty when the program keeps no count.
    QString userCounterColumn;
    // The flag of ETABLISSEMENTS ("O") marking the establishments kept in the program's accounting:
    // the ones offered at the establishment choice. A column of this description, never a user's.
    QString establishmentFlagColumn = QStringLiteral("COMPTA_GENE");
    // The previous year's installation ini sections whose `previousYearKey` names that year's transfer
    // roots ("LEDRIN2017", "PILVO2017" with "TMP"); empty when the program reads none.
    QStringList previousYearSections;
    QString previousYearKey;
    // Work tables the base may keep in MyISAM: a name beginning with the prefix (taken literally) or
    // one of the exact names, letter case ignored; both empty: the suite's ("W_" and
    // CREANCES_REC_EXT, DAO_IMPUT_UNIQUE, HISTO_DBM, LIQUID_IMPUT_UNIQUE, LIQUID_MONTANT_INITIAL).
    QString myisamWorkTablePrefix;
    QStringList myisamAllowedTables;
    // Attempts of the document windows' save loop when another user changed the same data meanwhile
    // (0: the program has no such loop).
    int saveAttempts = 0;
    // The warning of an incomplete installation; empty: "L'installation de l'application "<title>"
    // est incomplète. Impossible de lancer cette application."
    QString incompleteInstallationWarning;
    // The error shown when the installation settings cannot be read (a refused password file...);
    // empty: "Erreur à l'initialisation des paramètres de connexion !"
    QString connectionSettingsError;
    // Whether the first start on a workstation asks for the per-user ini file that keeps the last
    // user name (Cancel ends the program); a program with one fixed user asks for none.
    bool asksUserIniFile = true;
    // Whether an amount's text cleaned for reading (NettoyerMontant) keeps its minus sign: the general
    // accounts read "-20" as -20; the budget and administration programs read it as 20.
    bool amountsKeepMinus = true;

    // ---- transfer sets ----
    // Extension of the zips the program writes (".ZIP" in Pilvo, ".zip" in Ledrin); ".zip" when empty.
    QString transferZipExtension;
    // The column of ETABLISSEMENTS ("O") telling that the establishment keeps the other program's
    // accounting in this installation: the sending and receiving windows then propose the kind's
    // standard folder ("COMPTA_GENE" in Pilvo, "COMPTA_BUD" in Ledrin); empty: never proposed.
    QString transferOtherAccountingColumn;
    // The sending window's warning on an empty folder; empty: "Renseignez le dossier de transfert".
    QString transferEmptyFolderWarning;
    // The sending's log line once the zip is made, after the long log prefix: %1 kind, %2 the
    // establishment code (or the establishment part when `transferLogNamesPart`), %3 number, %4 folder,
    // %5 working date; the unnumbered one has no %3. Empty: "%1 , Etab. %2, transfert n° %3 réussi en
    // %4 le %5 " and "%1 , Etab. %2, transfert réussi en %4 le %5 ".
    QString transferSuccessLog;
    QString transferSuccessLogUnnumbered;
    bool transferLogNamesPart = false;
    // The warnings logged when a zip cannot be made or an older zip cannot be deleted (whole texts,
    // prefix included); empty: the long prefix, then "Création du fichier de transfert impossible.
    // Vérifier l'espace disponible et les droits d'écriture du dossier de transfert." and
    // "Suppression du transfert précédent impossible.".
    QString transferZipFailureLog;
    QString transferDeleteFailureLog;

    // ---- the start: what the connection checks and reads ----
    // The warning of a base whose lock is held (the financial statement or the change of year at
    // work); empty: "Impossible de lancer l'application. Le Compte Financier ou le Basculement est en
    // cours d'utilisation."
    QString lockedBaseMessage;
    // The `CONSTANTES.EXERCICE` value of the bases whose lock is tested; empty: every base but a
    // previous year's ("A").
    QString lockTestExercise;
    // Consistency warnings shown once connected (the start goes on after them); none when empty.
    std::function<void(TdmMain&)> startWarnings;
    // Whether a first argument "/DATE=dd/mm/yyyy" forces the working date (a date of the exercise).
    bool workingDateArgument = false;

    // ---- the establishment choice ----
    // The refusal of an establishment whose financial statement is in use on a previous year's
    // base; empty: the general ledger's ("... Pour accéder à la Comptabilité Générale ...").
    QString establishmentRefusal;
    // The order of the list: by code, or (false) agencies first, then the others, each by code.
    bool establishmentsByCode = false;
    int establishmentChoiceHelpContext = 4;
    // What a choice does once the establishment is current (the work tables it empties); nothing
    // when empty.
    std::function<void(TdmMain&)> afterEstablishmentChoice;
    // The access a window opens with for an action's rights (its menu state uses the same); empty:
    // the current user's level, none for a right the profile does not name.
    std::function<TFormMode(const QString& rightsName)> accessLevel;
    // The login dialog's caption; empty: "Connexion à " and the title.
    QString loginCaption;

    // ---- the main window ----
    QString mainCaption;            // "%1" is the version: "QOR - Comptabilité générale - Version %1"
    QString establishmentCaption;   // followed by the establishment's name; "%1" the version
    bool captionNamesCode = false;  // the name followed by " - " and the establishment's code
    QString quitQuestion;           // "Quitter la Comptabilité Générale ?"
    QString aboutText;              // "%1" is the title
    int menuHelpContext = 0;        // help context of the menus and of F1 without a child window
    QStringList topMenus;           // the menu bar's menus, in order
    QStringList frameMenus;         // menus of the frame itself, always shown and enabled
    int toolBarSlots = 0;           // places on the tool bar (buttons and separators)
    QList<int> toolBarSeparators;   // places holding a separator
    QString converterAction;        // the euro converter child windows show (empty: none)
    QString establishmentAction;    // the action that asks for another establishment
    std::vector<ActionDef> actions; // every action, in menu order
    MenuRules menuRules;            // empty: every action visible and enabled
    std::map<QString, MenuOpenHook> menuOpenHooks;  // by menu path
    // The menu whose being enabled after an establishment choice means a handover of the service is
    // in progress (the choice then says so); empty: none.
    QString handoverMenu;
};

// The description of the running program (an empty one until a program installs its own).
const ProgramDescription& currentProgram();
void setCurrentProgram(const ProgramDescription& description);
// The running program's establishment flag column, checked to be a plain column name
// ("COMPTA_GENE" when it is not).
QString establishmentFlagColumn();

}  // namespace qor
