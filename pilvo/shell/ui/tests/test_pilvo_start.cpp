// Pilvo's start: the real executable (single instance per session, the orderly end, Ledrin beside it on
// the same base) and the start to the main window on the demo base, which shows a saved establishment
// at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <unistd.h>

#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/instance_controller.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/establishment_choice_window.h"
#include "framework/ui/login_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/main_window_start.h"
#include "pilvo/references/ui/establishment_parameters_window.h"
#include "pilvo/shell/main_services.h"
#include "pilvo/shell/pilvo_program.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"

using namespace qor;

namespace {

int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};
QApplication& app() {
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A user session of its own (runtime, state, settings and temporary folders) and the installation
// settings of both programs pointing at one base.
struct Poste {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Poste() {
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
        env.insert("XDG_STATE_HOME", dir.filePath("state"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("QOR_SYSTEM_CONFIG_DIR", dir.filePath("sys"));
        env.insert("TMPDIR", dir.filePath("tmp"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        for (const char* d : {"run", "state", "config", "sys", "tmp"}) QDir().mkpath(dir.filePath(d));
        for (const char* v : {"XDG_RUNTIME_DIR", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "QOR_SYSTEM_CONFIG_DIR", "TMPDIR"})
            qputenv(v, env.value(QString::fromLatin1(v)).toLocal8Bit());
    }
    void install(const QString& base) {
        auto p = qor::testing::TestDatabase::Instance().AppParams();
        config::SettingsStore sys(config::SettingsStore::SystemStorePath());
        sys.OpenKey("\\SOFTWARE\\Kelvane\\QOR", true);
        for (const char* program : {"LEDRIN", "PILVO"}) {
            const QString section = QString::fromLatin1(program) + "2018";
            const QString ini = dir.filePath("sys/" + section + ".ini");
            sys.WriteString(QStringLiteral("INI_%1_2018").arg(program), ini);
            config::IniFile f(ini);
            f.WriteString(section, "SRV", "127.0.0.1");
            f.WriteString(section, "TMP", dir.filePath("transferts"));
            f.WriteInteger(section, "PORT", static_cast<int>(p.port));
            f.WriteString(section, "BASE", base);
            f.WriteString(section, "SECRET", dir.filePath("sys/secret.ini"));
            config::IniFile::OpenSecret(dir.filePath("sys/secret.ini")).WriteString(section, "MOT_DE_PASSE", p.password);
        }
        config::SettingsStore user(config::SettingsStore::UserStorePath());
        user.OpenKey("\\SOFTWARE\\Kelvane\\QOR\\LEDRIN\\Comptabilité Générale", true);
        user.WriteString("Fichier ini", dir.filePath("config/Ledrin.ini"));
        user.OpenKey("\\SOFTWARE\\Kelvane\\QOR\\PILVO\\Comptabilité budgétaire", true);
        user.WriteString("Fichier ini", dir.filePath("config/Pilvo.ini"));
    }
    QString binary(const QString& program) const {
        return qEnvironmentVariable("QOR_BINARY_DIR") + "/" + program + "/" + program;
    }
    QString work(const QString& folder) const {
        return dir.filePath(QStringLiteral("tmp/qor-%1/%2").arg(::getuid()).arg(folder));
    }
};

QString demoBase() {
    static const QString name = qor::testing::TestDatabase::Instance().CreateExtraDatabase(
        QStringLiteral("demo"), [] {
            schema::CreateOptions o;
            o.demo = true;
            return o;
        }());
    return name;
}

// Waits until the program holds its single-instance lock and its work folder: it has connected and
// waits at the login.
bool attendreLogin(const QString& mutex, const QString& work) {
    for (int wait = 0; wait < 400; ++wait) {
        QThread::msleep(50);
        TInstanceController probe(mutex);
        if (!probe.IsFirstInstance() && QDir(work).exists()) return true;
    }
    return false;
}

}  // namespace

// A second start says in a window why it does not open (the suite's start driver, preloaded, reports
// the message box it answers), and ends: no log line, no work folder.
TEST(PilvoStart, ASecondStartSaysWhyInAWindowAndEnds) {
    Poste s;
    TInstanceController first("PilvoMySQL");
    ASSERT_TRUE(first.IsFirstInstance());
    QProcessEnvironment env = s.env;
    env.insert("LD_PRELOAD", qEnvironmentVariable("QOR_BINARY_DIR") + "/ledrin/shell/libqor_start_driver_testing.so");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(s.binary("pilvo"), {});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0);
    const QByteArray out = p.readAll();
    EXPECT_TRUE(out.contains("MESSAGE Le programme « Comptabilité budgétaire » est déjà ouvert dans cette session"))
        << out.toStdString();
    EXPECT_TRUE(QDir(s.dir.filePath("state")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));  // no log line
    EXPECT_TRUE(QDir(s.dir.filePath("tmp")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST(PilvoStart, LedrinAndPilvoRunSideBySideOnOneBase) {
    Poste s;
    s.install(demoBase());
    QProcess ledrin, pilvo;
    for (QProcess* p : {&ledrin, &pilvo}) p->setProcessEnvironment(s.env);
    ledrin.start(s.binary("ledrin"), {});
    pilvo.start(s.binary("pilvo"), {});
    ASSERT_TRUE(ledrin.waitForStarted() && pilvo.waitForStarted());
    // Each holds its own lock and work folder, both connected to the same base at the same time.
    ASSERT_TRUE(attendreLogin("LedrinMySQL", s.work("LEDRIN2018"))) << ledrin.readAll().toStdString();
    ASSERT_TRUE(attendreLogin("PilvoMySQL", s.work("PILVO2018"))) << pilvo.readAll().toStdString();
    EXPECT_EQ(ledrin.state(), QProcess::Running);
    EXPECT_EQ(pilvo.state(), QProcess::Running);
    // The end of the session ends both in order; each removes only its own work folder.
    pilvo.terminate();
    ASSERT_TRUE(pilvo.waitForFinished(20000));
    EXPECT_EQ(pilvo.exitCode(), 0);
    EXPECT_FALSE(QDir(s.work("PILVO2018")).exists());
    EXPECT_TRUE(QDir(s.work("LEDRIN2018")).exists());
    ledrin.terminate();
    ASSERT_TRUE(ledrin.waitForFinished(20000));
    EXPECT_EQ(ledrin.exitCode(), 0);
    TInstanceController probe("PilvoMySQL");
    EXPECT_TRUE(probe.IsFirstInstance());  // released at the end
}

TEST(PilvoStart, StartToTheMainWindowOnTheDemoBase) {
    app();
    Poste s;
    s.install(demoBase());
    setCurrentProgram(pilvo::Program());
    pilvo::RegisterStateQueries();
    ScriptedMessageDialog box;
    ScopedMessageDialog scope(box);
    TdmMain dm;
    SetDmMain(&dm);
    dm.dmMainCreate([](QString&) { return false; });
    ASSERT_FALSE(dm.TerminateRequested());
    // The user answers the login, then chooses LYCEE CONDORCET.
    QStringList seen;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* login = qobject_cast<TfrmConnexion*>(modal)) {
            seen << "login";
            login->edUserName->setText("ADMIN");
            login->edPassword->setText("admin");
            login->btOK->click();
        } else if (auto* choix = qobject_cast<TfrmSelectEtab*>(modal)) {
            seen << "etablissement";
            const int i = choix->cbListEtab->findText("0750001A", Qt::MatchStartsWith);
            choix->cbListEtab->setCurrentIndex(i);
            choix->btOK->click();
        }
    });
    user.start(50);
    std::unique_ptr<QWidget> window = qor::CreateMainWindow(dm);
    user.stop();
    ASSERT_NE(window, nullptr) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
    EXPECT_EQ(seen, QStringList({"login", "etablissement"}));
    auto* form = qobject_cast<TMainForm*>(window.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("QOR - Comptabilité budgétaire - Version 18.0.2   LYCEE CONDORCET - 0750001A"));
    EXPECT_EQ(form->PanelText(0), QStringLiteral("0750001A"));
    EXPECT_EQ(form->PanelText(3), QStringLiteral("ADMIN"));
    // The establishment's activity "0CINT" is read at the choice; it has no account of reference 7588.
    EXPECT_EQ(pilvo::IdActivite0CINT, 4204);
    EXPECT_EQ(pilvo::IdCompte7588, -1);
    // Pilvo's menus and tool bar on the framework's window: the frame's commands work, the subsystems'
    // windows are not in this build (their actions keep their place, disabled).
    ASSERT_NE(form->Menu(QStringLiteral("&Comptabilité Budgétaire > &Dépenses")), nullptr);
    EXPECT_TRUE(form->Action("ActionQuitter")->isEnabled());
    EXPECT_TRUE(form->Action("ActionSelectionnerEtablissement")->isEnabled());
    EXPECT_TRUE(form->Action("ActionEngagements")->isVisible());
    EXPECT_FALSE(form->Action("ActionEngagements")->isEnabled());
    EXPECT_FALSE(form->Action("ActionConfigImprimante")->isVisible());
    QStringList order;
    for (QAction* a : form->MainToolBar()->actions()) order << (a->isSeparator() ? "|" : a->objectName());
    EXPECT_EQ(order.mid(0, 4), QStringList({"ActionSelectionnerEtablissement", "ActionParamEtablissement", "|", "ActionServices"}));

    // The establishment's parameters saved: the main window shows the saved establishment at once
    // (caption, status bar) and its menus follow it (no procurement forecast any more: no headings).
    EXPECT_TRUE(form->Action("ActionRubriqueMarche")->isVisible());
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("USE `%1`").arg(demoBase()));
    admin->Execute("UPDATE ETABLISSEMENTS SET EPCP = 'N', SIRET = '73282932000074' WHERE ETABLISSEMENT_ID = '0750001A'");
    {
        pilvo::references::TfrmEtablissement parametres(3);
        parametres.edPatronyme->setText(QStringLiteral("Lycee Condorcet Renove"));
        ASSERT_TRUE(parametres.ControlerEcran()) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
        parametres.SetModalResult(mrOk);
        parametres.Modifier();
        EXPECT_EQ(parametres.ModalResult(), mrOk);
    }
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("QOR - Comptabilité budgétaire - Version 18.0.2   LYCEE CONDORCET RENOVE - 0750001A"));
    EXPECT_EQ(EtablissementCourant->PATRONYME, QStringLiteral("LYCEE CONDORCET RENOVE"));
    EXPECT_EQ(form->PanelText(0), QStringLiteral("0750001A"));
    EXPECT_FALSE(form->Action("ActionRubriqueMarche")->isVisible());
    admin->Execute("UPDATE ETABLISSEMENTS SET EPCP = 'O', PATRONYME = 'LYCEE CONDORCET' WHERE ETABLISSEMENT_ID = '0750001A'");
    window.reset();
    dm.dmMainDestroy();
    SetDmMain(nullptr);
}
