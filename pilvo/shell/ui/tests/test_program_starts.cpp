// The three programs started through their real start path (RunProgram with each program's own
// description and main-window creation, as each main runs it), on one demonstration base: what each
// does its own way at start. A robot answers the windows as they open and notes what they showed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <string>
#include <vector>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/ui/establishment_choice_window.h"
#include "framework/ui/ini_file_dialog.h"
#include "framework/ui/login_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/main_window_start.h"
#include "framework/ui/message_dialog_window.h"
#include "framework/ui/program_start.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/shell/ui/pilvo_start.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "platform/db/statement.h"
#include "torvane/shell/tests/support_administration.h"
#include "torvane/shell/torvane_program.h"
#include "torvane/shell/ui/admin_dialogs.h"
#include "torvane/shell/ui/torvane_start.h"

using namespace qor;

namespace {

// demarrer switches on this value to pick the description, splash words and main window creation
// of one program. Ledrin and Torvane are assembled there, while Pilvo goes through its own
// Demarrer.
enum class Programme { Ledrin, Pilvo, Torvane };

// What the robot does and what it saw during one start.
struct Robot {
    QString refuse;  // the establishment tried first (refused on the previous year's base)
    QString choose;  // the one chosen then
    // Message box texts in the order they were answered. A request for the ini file is not a
    // message box, so it leaves the marker "<fichier ini demandé>" here instead.
    std::vector<QString> messages;
    QString loginCaption;
    QStringList offered;  // the establishment list, in its order
    // Counts the turns on which tick found the choice dialog open, not the dialogs. One refusal
    // followed by one accepted choice gives 2, even if the same dialog stays up throughout.
    int choices = 0;
    // Set once the main window has been read. It also keeps tick from reading the window and
    // asking for the exit a second time.
    bool mainWindow = false;
    QString caption, datePanel;
    QString rootLedrin2017, rootPilvo2017;
};
// The robot of the start in progress, null between starts. It points at demarrer's own parameter,
// so it must be cleared before that function returns.
Robot* g_robot = nullptr;

// Entries begin with the establishment code, hence the prefix search. An unknown code gives index
// -1, which clears the selection before OK is clicked. The click runs the dialog's handler at
// once, so this returns only when that handler has finished.
void choisir(TfrmSelectEtab& dialog, const QString& code) {
    dialog.cbListEtab->setCurrentIndex(dialog.cbListEtab->findText(code, Qt::MatchStartsWith));
    dialog.btOK->click();
}

// Called every 20 ms by the timer of startRobot, also inside the nested event loop of a modal
// window, which is how it can answer a window the start is waiting on. Each turn handles at most
// one window: the active modal one or, when there is none, the main window.
void tick() {
    Robot& r = *g_robot;
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<TAideEscForm*>(modal)) {
        r.messages.push_back(box->MessageLabel()->text());
        box->Buttons().front()->click();
    } else if (auto* ini = qobject_cast<TfrmFichIni*>(modal)) {
        r.messages.push_back(QStringLiteral("<fichier ini demandé>"));
        ini->reject();
    } else if (auto* login = qobject_cast<TfrmConnexion*>(modal)) {
        // Both login dialogs, the accounting programs' and Torvane's, store their caption in the
        // same field. A field still empty after the start means that no login was reached.
        r.loginCaption = login->windowTitle();
        login->edUserName->setText(QStringLiteral("ADMIN"));
        login->edPassword->setText(QStringLiteral("admin"));
        login->btOK->click();
    } else if (auto* admin = qobject_cast<torvane::TfrmConnexionAdmin*>(modal)) {
        r.loginCaption = admin->windowTitle();
        admin->EditMotDePasse()->setText(QStringLiteral("admin"));
        admin->accept();
    } else if (auto* choix = qobject_cast<TfrmSelectEtab*>(modal)) {
        // The list is noted on the first sighting only, otherwise the second pass would append it
        // again. An entry is cut to its first eight characters, the length of a code such as
        // "0750001A".
        if (r.choices++ == 0) {
            for (int i = 0; i < choix->cbListEtab->count(); ++i) r.offered << choix->cbListEtab->itemText(i).left(8);
            // The choice dialog shows its message from OK's handler: the next turn answers it.
            QTimer::singleShot(0, choix, [choix, code = r.refuse] { choisir(*choix, code); });
        } else if (r.choices < 5) {
            // Sightings 2 to 4 pick the accepted establishment, and the fifth gives up so that a
            // start refusing it cannot loop for ever. The click is deferred because Qt does not
            // fire a timer again while its own handler is still running: a message opened from
            // within tick would never be answered. With the dialog as context, the call is dropped
            // if the dialog is destroyed first.
            QTimer::singleShot(0, choix, [choix, code = r.choose] { choisir(*choix, code); });
        } else {
            choix->reject();
        }
    } else if (!modal && !r.mainWindow) {
        // Top-level widgets include hidden ones, so a main form that has been created but not yet
        // shown is passed over until a later turn.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TMainForm*>(w);
            if (!form || !form->isVisible()) continue;
            r.mainWindow = true;
            r.caption = form->windowTitle();
            r.datePanel = form->PanelText(1);
            // The transfer roots are asked for while the program is still running and copied into
            // the robot, which outlives the start.
            if (TdmMain* dm = dmMain()) {
                r.rootLedrin2017 = dm->RepTmpPrecedent(QStringLiteral("LEDRIN2017"));
                r.rootPilvo2017 = dm->RepTmpPrecedent(QStringLiteral("PILVO2017"));
            }
            // The exit waits for the next turn of the event loop, after this handler has returned.
            // Its code 0 is the one demarrer expects from RunProgram.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            return;
        }
    }
}

// Every application the start creates gets the robot as soon as its event loop turns.
void startRobot() {
    // This runs as a Qt pre-routine, during the construction of the application and before any
    // event loop. The queued call puts off creating the timer until events are processed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            // The application owns the timer, so it ends with that application and the next start
            // gets a new one.
            auto* timer = new QTimer(QCoreApplication::instance());
            QObject::connect(timer, &QTimer::timeout, [] {
                if (g_robot) tick();
            });
            timer->start(20);
        },
        Qt::QueuedConnection);
}

// One workstation where the three programs are installed on `base`; each installation ini also names
// the previous year's transfer roots.
struct Poste {
    // Holds the settings, ini files and password file that the started programs read, and is
    // deleted with the Poste. The Poste must therefore outlive each start made on it.
    QTemporaryDir dir;
    explicit Poste(const QString& base) {
        // These variables come before the first SettingsStore below, whose paths are meant to fall
        // inside the temporary folder. They belong to the whole process and stay set until another
        // Poste replaces them.
        qputenv("QOR_SYSTEM_CONFIG_DIR", QFile::encodeName(dir.filePath("sys")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("user")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        auto p = qor::testing::TestDatabase::Instance().AppParams();
        config::SettingsStore sys(config::SettingsStore::SystemStorePath());
        sys.OpenKey("\\SOFTWARE\\Kelvane\\QOR", true);
        sys.WriteString("ADMIN2018", "");
        const QString secret = dir.filePath("sys/secret.ini");
        for (const char* program : {"LEDRIN", "PILVO", "ADMIN"}) {
            const QString section = QString::fromLatin1(program) + "2018";
            const QString ini = dir.filePath("sys/" + section + ".ini");
            // The system store leads each program to its ini file: for LEDRIN, the value
            // INI_LEDRIN_2018 holds the path of sys/LEDRIN2018.ini, whose section is LEDRIN2018.
            // The three programs share one password file, with a section each.
            sys.WriteString(QStringLiteral("INI_%1_2018").arg(QLatin1String(program)), ini);
            config::IniFile f(ini);
            f.WriteString(section, "SRV", "127.0.0.1");
            f.WriteString(section, "TMP", dir.filePath("transferts"));
            f.WriteInteger(section, "PORT", static_cast<int>(p.port));
            f.WriteString(section, "BASE", base);
            f.WriteString(section, "COMPTE", p.user);
            f.WriteString(section, "SECRET", secret);
            // Both roots go into all three ini files, so what a program reports afterwards shows
            // which ones it reads: Ledrin its own, Pilvo both, Torvane neither.
            f.WriteString("LEDRIN2017", "TMP", "/srv/qor2017/ledrin");
            f.WriteString("PILVO2017", "TMP", "/srv/qor2017/pilvo");
            config::IniFile::OpenSecret(secret).WriteString(section, "MOT_DE_PASSE", p.password);
        }
        config::SettingsStore user(config::SettingsStore::UserStorePath());
        user.OpenKey("\\SOFTWARE\\Kelvane\\QOR\\LEDRIN\\Comptabilité Générale", true);
        user.WriteString("Fichier ini", dir.filePath("user/Ledrin.ini"));
        user.OpenKey("\\SOFTWARE\\Kelvane\\QOR\\PILVO\\Comptabilité budgétaire", true);
        user.WriteString("Fichier ini", dir.filePath("user/Pilvo.ini"));
    }
};

// Starts the program as its main does, with `argument` as its first argument when not empty.
Robot demarrer(Programme programme, Robot robot, const QString& argument = QString()) {
    // Qt keeps a pre-routine and runs it for each application created later. Registering it again
    // at each start would give the later applications several robot timers.
    static bool installed = false;
    if (!installed) {
        qAddPreRoutine(&startRobot);
        installed = true;
    }
    // QApplication keeps references to argc and argv for as long as it lives, so both, and the
    // texts they point to, have static storage.
    static std::vector<std::string> texts;
    static std::vector<char*> argv;
    texts = {"qor"};
    if (!argument.isEmpty()) texts.push_back(argument.toStdString());
    argv.clear();
    // Pointers are taken only once texts is complete, since a push_back may move the strings. With
    // a date argument, argv is "qor", "/DATE=01/02/2018", null, and argc is 2: the closing null is
    // not counted.
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    static int argc = 0;
    argc = static_cast<int>(texts.size());
    g_robot = &robot;
    int rc = -1;
    switch (programme) {
        case Programme::Ledrin:
            ledrin::RegisterStateQueries();
            rc = RunProgram(argc, argv.data(), ledrin::Program(), {QStringLiteral("Comptabilité"), QStringLiteral("Générale")},
                            qor::CreateMainWindow);
            break;
        case Programme::Pilvo:
            rc = pilvo::Demarrer(argc, argv.data());
            break;
        case Programme::Torvane:
            torvane::RegisterStateQueries();
            rc = RunProgram(argc, argv.data(), torvane::Program(), {QStringLiteral("Administration"), QString()},
                            torvane::CreateMainWindow);
            break;
    }
    g_robot = nullptr;
    // Zero is expected of a start stopped by the base's lock as well as of one that reached its
    // main window; the robot's notes tell the two apart.
    EXPECT_EQ(rc, 0);
    return robot;
}

// Opens a new administrator connection at each call and hands it to the caller. USE acts on that
// connection alone, so other connections keep their own base.
std::unique_ptr<db::Connection> surBase(const QString& base) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("USE `%1`").arg(base));
    return admin;
}

// The demonstration base as a previous year's base (exercise 2018 closed, its lock held), with an
// agency whose code comes after the others', the financial statement at work on LYCEE CONDORCET and an
// external revenue received twice.
QString baseAnterieure() {
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString base = tdb.CreateExtraDatabase(QStringLiteral("starts"), [] {
        schema::CreateOptions o;
        o.demo = true;
        return o;
    }());
    auto c = surBase(base);
    c->Execute("UPDATE CONSTANTES SET EXERCICE = 'A', ANNEE_EXERCICE = 2018, FORMAT_DATE = 'dd/mm/yy', "
               "NOMENCLATURE_REFERENCE = 'N', NOMENCLATURE_VERROUILLEE = 'N'");
    // The lock of a previous year's base is the financial statement's own: no program tests it there.
    c->Execute("INSERT INTO PIECES_VURE (PIECES_VURE_ID, VERROU_APPLI) VALUES (1, 'O') ON DUPLICATE KEY UPDATE VERROU_APPLI = 'O'");
    // Lets the establishment below name the agency '0750009Z' before that agency's row exists. The
    // setting lasts as long as this connection's session.
    c->Execute("SET SESSION foreign_key_checks = 0");
    c->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, ACADEMIE_ID, MINISTERE_ID, COLLECTIVITE_ID, "
               "PATRONYME, COMPTA_GENE, COMPTA_BUD, TYPE_STRUCTURE, PAIEMENT_EX_ANT) "
               "VALUES ('0750009Z', 9, '0750009Z', '01', 1, 1, 'LYCEE ZOLA', 'O', 'O', 1, 'N')");
    c->Execute("INSERT INTO AGENCES (AGENCE_ID, CCP_ID) VALUES ('0750009Z', 1)");
    // Gives user 1 the same profiles on the new establishment as on 0750001A.
    c->Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) "
               "SELECT UTILISATEUR_ID, '0750009Z', PROFIL_ID FROM ACCEDE WHERE ETABLISSEMENT_ID = '0750001A' AND UTILISATEUR_ID = 1");
    c->Execute("UPDATE ETABLISSEMENTS SET NB_UTIL_VURE = 1 WHERE ETABLISSEMENT_ID = '0750001A'");
    c->Execute("DELETE FROM RECETTES_EXT_RECEPTIONNEES");
    // Two rows alike in all but their identifier. The table is emptied first, so this pair is the
    // sole cause of a warning about external revenues.
    c->Execute("INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, FACTURE, OPERATION_BUDGETAIRE_ID, "
               "ETABLISSEMENT_ID, EXERCICE, AVOIR) VALUES (1, 'F1', 10, '0750001A', 2018, 0), (2, 'F1', 10, '0750001A', 2018, 0)");
    // The password is the one tick types into Torvane's login dialog.
    torvane::testing::setAdministrator(QStringLiteral("admin"), base);
    return base;
}

void remplirTablesDeTravail(const QString& base) {
    auto c = surBase(base);
    // Called before each case on the same base. IGNORE skips the rows a previous program left in
    // place, which would otherwise fail as duplicates.
    for (const char* sql : {"INSERT IGNORE INTO AUTORISE_COMPTE VALUES (1, 'A1')", "INSERT IGNORE INTO FONCTION_COMPTE VALUES (1, 'F1')",
                            "INSERT IGNORE INTO EGALITES_CREDITS VALUES (1, 1)", "INSERT IGNORE INTO EGALITES_DEBITS VALUES (1, 1)"})
        c->Execute(QString::fromLatin1(sql));
}

// The work tables of the chart left with rows, by name.
QStringList tablesDeTravailRemplies(const QString& base) {
    auto c = surBase(base);
    QStringList remplies;
    for (const char* t : {"AUTORISE_COMPTE", "FONCTION_COMPTE", "EGALITES_CREDITS", "EGALITES_DEBITS"})
        if (db::ScalarInteger(*c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))) > 0)
            remplies << QString::fromLatin1(t);
    // The names follow the fixed order of the loop, whatever the base returns. kTablesDeTravail
    // has the same order, and the test compares the two as lists, so a change to one must be made
    // in the other.
    return remplies;
}

// The message box shows "\r\n" as one line break.
QString lignes(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')); }

// Compares beginnings, with line breaks made alike on both sides: the expected texts contain
// "\r\n" where the window shows "\n". An empty text would match the first message there is.
bool contient(const std::vector<QString>& messages, const QString& debut) {
    for (const QString& m : messages)
        if (lignes(m).startsWith(lignes(debut))) return true;
    return false;
}

const QStringList kTablesDeTravail = {"AUTORISE_COMPTE", "FONCTION_COMPTE", "EGALITES_CREDITS", "EGALITES_DEBITS"};
const QString kRefusLedrin = QStringLiteral(
    "Le Compte Financier est en cours d'exécution sur cet établissement. \r\nPour accéder à la Comptabilité Générale de "
    "cet établissement, vous devez sortir du Compte Financier.");
const QString kRefusPilvo = QStringLiteral(
    "Le Compte Financier est en cours d'exécution sur cet établissement. \r\nPour accéder à la Comptabilité Budgétaire de "
    "cet établissement, vous devez sortir du Compte Financier.");
const QString kDoublons = QStringLiteral("Des recettes externes, ayant fait l'objet d'une réimputation en PILVO");

}  // namespace

TEST(ProgramStarts, EachProgramStartsItsOwnWay) {
    const QString base = baseAnterieure();
    Poste poste(base);
    struct Case {
        Programme programme;
        const char* name;
        QString argument;              // first argument of the command line
        QString refus;                 // the refusal of LYCEE CONDORCET; empty: no choice at all
        QStringList ordre;             // the establishment list's order
        QStringList tablesRestantes;   // the chart's work tables still filled afterwards
        bool doublons;                 // the general ledger's warning on external revenues shown
        QString datePanel;             // the working date in the status bar, in the base's format
        QString login, caption;
        QString racineLedrin, racinePilvo;  // previous year's transfer roots read (Ledrin: its opening balances' set)
    } cases[] = {
        {Programme::Ledrin, "Ledrin", "/DATE=01/02/2018", kRefusLedrin,
         {"0750001A", "0750009Z", "0750002B", "0750003C", "0750004S", "0750012G", "0750013F"}, {}, true, "31/12/19",
         "Connexion à Comptabilité Générale",
         "QOR - Comptabilité Générale - version 16.0.2   COLLEGE BALZAC", "/srv/qor2017/ledrin", ""},
        {Programme::Pilvo, "Pilvo, a date of the exercise", "/DATE=01/02/2018", kRefusPilvo,
         {"0750001A", "0750002B", "0750003C", "0750009Z"}, kTablesDeTravail, false, "01/02/18",
         "Connexion à Comptabilité Budgétaire", "QOR - Comptabilité budgétaire - Version 18.0.2   COLLEGE BALZAC - 0750002B",
         "/srv/qor2017/ledrin", "/srv/qor2017/pilvo"},
        {Programme::Pilvo, "Pilvo, a date outside the exercise", "/DATE=01/02/2020", kRefusPilvo,
         {"0750001A", "0750002B", "0750003C", "0750009Z"}, kTablesDeTravail, false, "31/12/19",
         "Connexion à Comptabilité Budgétaire", "QOR - Comptabilité budgétaire - Version 18.0.2   COLLEGE BALZAC - 0750002B",
         "/srv/qor2017/ledrin", "/srv/qor2017/pilvo"},
        {Programme::Torvane, "Torvane", "/DATE=01/02/2018", "", {}, kTablesDeTravail, false, "31/12/19",
         "Connexion à \"Administration QOR\"", "Administration QOR - version 18.0.2", "", ""},
    };
    // The cases share one base and run in this order, so what a program changes there is still
    // present for the next; only the work tables are refilled each time.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        remplirTablesDeTravail(base);
        Robot script;
        script.refuse = QStringLiteral("0750001A");
        script.choose = QStringLiteral("0750002B");
        const Robot r = demarrer(k.programme, script, k.argument);
        std::string vus;
        for (const QString& m : r.messages) vus += m.toStdString() + " | ";
        // Stops the whole test, not just this case: without a main window the values checked below
        // were never noted.
        ASSERT_TRUE(r.mainWindow) << vus;
        if (k.refus.isEmpty()) {
            EXPECT_EQ(r.choices, 0);
            EXPECT_FALSE(contient(r.messages, QStringLiteral("Le Compte Financier est en cours"))) << vus;
        } else {
            // First sighting: 0750001A is tried and refused. Second: 0750002B is accepted. A third
            // would mean that the second establishment was refused too.
            EXPECT_EQ(r.choices, 2);
            EXPECT_TRUE(contient(r.messages, k.refus)) << vus;
        }
        // The added 0750009Z shows the difference in order: Ledrin lists it second, Pilvo last,
        // after the lower codes.
        EXPECT_EQ(r.offered, k.ordre);
        // Ledrin must leave all four work tables empty, while Pilvo and Torvane must leave their
        // rows in place.
        EXPECT_EQ(tablesDeTravailRemplies(base), k.tablesRestantes);
        // Compares two booleans, so the warning must be absent for Pilvo and Torvane just as it
        // must be present for Ledrin.
        EXPECT_EQ(contient(r.messages, kDoublons), k.doublons) << vus;
        EXPECT_EQ(r.datePanel, k.datePanel);
        EXPECT_EQ(r.loginCaption, k.login);
        EXPECT_EQ(r.caption, k.caption);
        EXPECT_EQ(r.rootLedrin2017, k.racineLedrin);
        EXPECT_EQ(r.rootPilvo2017, k.racinePilvo);
        EXPECT_FALSE(contient(r.messages, QStringLiteral("<fichier ini demandé>"))) << vus;
    }
}

// The lock of the current exercise's base (the financial statement or the change of year at work)
// stops both accounting programs, each with its own text.
TEST(ProgramStarts, ALockedBaseStopsEachAccountingProgramWithItsOwnText) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString base = tdb.CreateExtraDatabase(QStringLiteral("verrou"), [] {
        schema::CreateOptions o;
        o.demo = true;
        return o;
    }());
    {
        auto c = surBase(base);
        // 'C' makes this the current exercise's base. The other test sets the same lock row with
        // 'A', and there the programs start despite it.
        c->Execute("UPDATE CONSTANTES SET EXERCICE = 'C'");
        c->Execute("INSERT INTO PIECES_VURE (PIECES_VURE_ID, VERROU_APPLI) VALUES (1, 'O') "
                   "ON DUPLICATE KEY UPDATE VERROU_APPLI = 'O'");
    }
    Poste poste(base);
    // The two texts differ only in their final full stop, which is why the message is compared
    // whole below and not by its beginning.
    const struct {
        Programme programme;
        const char* name;
        QString message;
    } cases[] = {
        {Programme::Ledrin, "Ledrin",
         "Impossible de lancer l'application. Le Compte Financier ou le Basculement est en cours d'utilisation."},
        {Programme::Pilvo, "Pilvo",
         "Impossible de lancer l'application. Le Compte Financier ou le Basculement est en cours d'utilisation"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // An empty robot is enough: the start ends before any establishment has to be chosen.
        const Robot r = demarrer(k.programme, {});
        EXPECT_FALSE(r.mainWindow);
        EXPECT_TRUE(r.loginCaption.isEmpty());  // stopped before the login
        // Exactly one message is allowed, and the test must stop here if there is none, as the
        // next line reads the first.
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0], k.message);
    }
}
