// Every window of the programs opens at a size that shows its texts whole: each program is started as
// a workstation starts it, on a demonstration base, by a user (a preloaded test driver) who opens
// every window its menus offer and reads each label, field, button, combo and column title at the
// size the window opens with (the column titles once more with the window narrowed), the document
// numbers in their grid's column, and the title of the login and of each dialog in its title bar.
// A text cut by its widget, or a field that lies outside its window, is named with its window, so
// that the failure says where to look. The same run finds every two controls of a window that lie
// over one another.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <iostream>
#include <map>

#include "db/testing/test_database.h"
#include "db/year_database.h"
#include "framework/program_description.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/shell/pilvo_program.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "platform/db/statement.h"
#include "torvane/shell/torvane_program.h"
#include "vavuv/shell/vavuv_program.h"

namespace {

struct Poste {
    QString executable;
    qor::ProgramDescription program;
    QString login;     // "name/password" of the demonstration
    QString presence;  // the registry value that says the program is installed, when it needs one
};

// A workstation's settings for `program`, as an installation writes them: the registry stand-in
// names the installation ini, which names the server, the base, the account and the owner-only file
// of its password.
void installer(const QTemporaryDir& dir, const Poste& poste, const QString& base) {
    const qor::ProgramDescription& program = poste.program;
    auto p = qor::testing::TestDatabase::Instance().AppParams();
    const QString section = program.installIniSection;
    const QString ini = dir.filePath(QStringLiteral("sys/%1.ini").arg(section));
    const QString secret = dir.filePath(QStringLiteral("sys/%1-secret.ini").arg(section));
    qor::config::SettingsStore sys(qor::config::SettingsStore::SystemStorePath());
    sys.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvane\\QOR"), true);
    sys.WriteString(program.installIniValue, ini);
    // The administration program starts only where the installation says it is present.
    if (!poste.presence.isEmpty()) sys.WriteString(poste.presence, QString());
    qor::config::IniFile file(ini);
    file.WriteString(section, QStringLiteral("SRV"), QStringLiteral("127.0.0.1"));
    file.WriteInteger(section, QStringLiteral("PORT"), static_cast<int>(p.port));
    file.WriteString(section, QStringLiteral("BASE"), base);
    file.WriteString(section, QStringLiteral("COMPTE"), p.user);
    file.WriteString(section, QStringLiteral("TMP"), dir.filePath(QStringLiteral("transferts")));
    file.WriteString(section, QStringLiteral("SECRET"), secret);
    qor::config::IniFile::OpenSecret(secret).WriteString(section, QStringLiteral("MOT_DE_PASSE"), p.password);
}

QString demonstration() {
    static const QString base = qor::testing::TestDatabase::Instance().CreateExtraDatabase(
        QStringLiteral("fenetres"), qor::schema::CreateOptions{true});
    return base;
}

void PrintTo(const Poste& poste, std::ostream* os) { *os << poste.executable.toStdString(); }

class FenetresEntieres : public ::testing::TestWithParam<Poste> {};

// What one run of a program wrote: the windows it read, the texts they cut and the controls laid
// over one another. Each program runs once for the tests that read it.
struct Tournee {
    QString skipped;  // the executable or the driver not built
    QString failure;  // the run did not end, or never reached the end of the menus
    QString tail;     // the end of the output, for a failure
    QStringList actions, read, cuts, overlaps;
};

Tournee tourner(const Poste& poste) {
    Tournee t;
    const QString exe = qEnvironmentVariable("QOR_BINARY_DIR") + QLatin1Char('/') + poste.executable;
    const QString driver = qEnvironmentVariable("QOR_BINARY_DIR") + QStringLiteral("/framework/ui/libqor_window_audit_testing.so");
    if (!QFileInfo(exe).isExecutable() || !QFileInfo::exists(driver)) {
        t.skipped = QStringLiteral("not built: ") + exe;
        return t;
    }
    QTemporaryDir dir;
    for (const char* d : {"run", "state", "config", "sys", "tmp", "transferts"}) QDir().mkpath(dir.filePath(d));
    qputenv("QOR_SYSTEM_CONFIG_DIR", QFile::encodeName(dir.filePath("sys")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    installer(dir, poste, demonstration());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    env.insert("XDG_STATE_HOME", dir.filePath("state"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("QOR_SYSTEM_CONFIG_DIR", dir.filePath("sys"));
    env.insert("TMPDIR", dir.filePath("tmp"));
    env.insert("HOME", dir.path());
    // A workstation's screen, not the offscreen platform's 800 × 600 default.
    const QString screen = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile f(screen);
        if (!f.open(QIODevice::WriteOnly)) {
            t.failure = QStringLiteral("the screen's file cannot be written");
            return t;
        }
        f.write(R"({"screens": [{"name": "poste", "x": 0, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96,
                    "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    env.insert("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=") + screen);
    // To look at the windows: QOR_AUDIT_DISPLAY names an X display (a virtual one, with a window
    // manager) to run on, and QOR_AUDIT_SHOTS a folder where the driver keeps an image of each.
    if (const QString display = qEnvironmentVariable("QOR_AUDIT_DISPLAY"); !display.isEmpty()) {
        env.insert("QT_QPA_PLATFORM", QStringLiteral("xcb"));
        env.insert("DISPLAY", display);
    }
    env.insert("LANG", "C.UTF-8");
    env.insert("LD_PRELOAD", driver);
    env.insert("QOR_DRIVER_LOGIN", poste.login);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, {});
    if (!p.waitForStarted()) {
        t.failure = QStringLiteral("the program did not start");
        return t;
    }
    const bool ended = p.waitForFinished(280000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    const QString out = QString::fromUtf8(p.readAll());
    t.tail = out.right(3000);
    if (!ended) t.failure = QStringLiteral("the program did not end");
    else if (p.exitStatus() != QProcess::NormalExit) t.failure = QStringLiteral("the program crashed");
    QString audit;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("CUT ")) || line.startsWith(QLatin1String("STUCK "))) t.cuts << line;
        if (line.startsWith(QLatin1String("OVERLAP "))) t.overlaps << line;
        if (line.startsWith(QLatin1String("ACTION "))) t.actions << line;
        if (line.startsWith(QLatin1String("READ "))) t.read << line.mid(5);
        if (line.startsWith(QLatin1String("AUDIT "))) audit = line;
    }
    if (t.failure.isEmpty() && audit.isEmpty()) t.failure = QStringLiteral("the user never reached the end of the menus");
    return t;
}

const Tournee& tournee(const Poste& poste) {
    static std::map<QString, Tournee> runs;
    auto it = runs.find(poste.executable);
    if (it == runs.end()) it = runs.emplace(poste.executable, tourner(poste)).first;
    return it->second;
}

TEST_P(FenetresEntieres, EveryWindowShowsItsTextsWhole) {
    const Tournee& t = tournee(GetParam());
    if (!t.skipped.isEmpty()) GTEST_SKIP() << t.skipped.toStdString();
    ASSERT_TRUE(t.failure.isEmpty()) << t.failure.toStdString() << ": " << t.tail.toStdString();
    // The user got past the login to the menus and opened windows through them.
    EXPECT_FALSE(t.actions.isEmpty()) << t.tail.toStdString();
    EXPECT_TRUE(t.cuts.isEmpty()) << t.cuts.join(QLatin1Char('\n')).toStdString();
}

// No window lays one control over another at the size it opens with: every two visible widgets of
// one parent stand apart (those Qt stacks itself left aside: a stack's pages, a scrolled area's
// inside, a splitter's handles). The run names each window it opened.
TEST_P(FenetresEntieres, NoControlLiesOverAnother) {
    const Tournee& t = tournee(GetParam());
    if (!t.skipped.isEmpty()) GTEST_SKIP() << t.skipped.toStdString();
    ASSERT_TRUE(t.failure.isEmpty()) << t.failure.toStdString() << ": " << t.tail.toStdString();
    std::cout << "Windows opened (" << t.read.size() << "):\n  " << t.read.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_GT(t.read.size(), 1) << t.tail.toStdString();
    EXPECT_TRUE(t.overlaps.isEmpty()) << t.overlaps.size() << " overlaps:\n" << t.overlaps.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Programmes, FenetresEntieres,
    ::testing::Values(Poste{QStringLiteral("ledrin/ledrin"), qor::ledrin::Program(), QStringLiteral("ADMIN/admin"), QString()},
                      Poste{QStringLiteral("pilvo/pilvo"), qor::pilvo::Program(), QStringLiteral("ADMIN/admin"), QString()},
                      Poste{QStringLiteral("vavuv/vavuv"), qor::vavuv::Program(), QStringLiteral("REGISSEUR/bienvenue"), QString()},
                      Poste{QStringLiteral("torvane/torvane"), qor::torvane::Program(), QStringLiteral("TORVANE/admin"),
                            qor::torvane::Specificites().presenceValue}),
    [](const ::testing::TestParamInfo<Poste>& p) { return p.param.program.name.toStdString(); });

}  // namespace
