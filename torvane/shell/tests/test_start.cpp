// Torvane's start against the real server: the presence value, the installation settings of its own
// section, the connection (a base waiting for its change of year is Torvane's to open), a missing base.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/tools.h"
#include "platform/config/settings_store.h"
#include "support_administration.h"

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::testing;

namespace {

// A throwaway installation in its own temporary directory, which is deleted with the object; it
// must therefore outlive any code that reads its settings.
struct Installation {
    QTemporaryDir dir;
    QString installIni, secret;
    Installation() {
        // These variables belong to the whole process and must be set before a settings store is
        // opened, or the test would work on the settings of the machine.
        qputenv("QOR_SYSTEM_CONFIG_DIR", QFile::encodeName(dir.filePath("sys")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("user")));
        installIni = dir.filePath("sys/admin.ini");
        secret = dir.filePath("sys/compte-base.secret");
    }
    // The two values are written independently so that a test can have either one without the
    // other. The key and value names must stay equal to registryRoot, presenceValue and
    // installIniValue in Torvane's description.
    void registry(bool presence, bool iniValue) {
        config::SettingsStore s(config::SettingsStore::SystemStorePath());
        s.OpenKey("\\SOFTWARE\\Kelvane\\QOR", true);
        if (presence) s.WriteString("ADMIN2018", "");
        if (iniValue) s.WriteString("INI_ADMIN_2018", installIni);
    }
    // Lays down a complete installation: the store leads to the ini file, whose section leads to
    // the secret file. The password goes only into that second file. The maintenance secret is
    // named but not created, since the tests look only at its path.
    void write(const db::ConnectionParams& p) {
        registry(true, true);
        config::IniFile ini(installIni);
        ini.WriteString("ADMIN2018", "SRV", p.host);
        ini.WriteString("ADMIN2018", "TMP", dir.filePath("transferts"));
        ini.WriteInteger("ADMIN2018", "PORT", static_cast<int>(p.port));
        ini.WriteString("ADMIN2018", "BASE", p.database);
        ini.WriteString("ADMIN2018", "COMPTE", p.user);
        ini.WriteString("ADMIN2018", "SECRET", secret);
        ini.WriteString("ADMIN2018", "SECRET_MAINT", dir.filePath("sys/maintenance.secret"));
        config::IniFile::OpenSecret(secret).WriteString("ADMIN2018", "MOT_DE_PASSE", p.password);
    }
};

// Holds copies, because the modules, the dialog and the temporary directory are gone once start
// returns.
struct StartRun {
    bool connected = false, baseExists = false, terminate = false;
    std::vector<QString> shown;
    QString secretPath;
};

// Runs one start from a prepared installation. The program description is set first because the
// shared code reads its names from it, and the scripted dialog is in place before Connecter so
// that messages are recorded instead of waiting for a user.
StartRun start(const std::function<void(Installation&)>& prepare) {
    setCurrentProgram(Program());
    // Declared before the modules, so it is destroyed after them and its files last as long as
    // they do.
    Installation inst;
    prepare(inst);
    ScriptedMessageDialog dialog;
    ScopedMessageDialog scope(dialog);
    SessionContext session;
    TdmMain dm;
    TdmAdministration admin(dm, session);
    StartRun r;
    r.connected = admin.Connecter();
    r.baseExists = admin.BaseExiste();
    r.terminate = dm.TerminateRequested();
    r.secretPath = admin.CheminSecretMaintenance();
    for (const auto& m : dialog.Messages()) r.shown.push_back(m.text);
    return r;
}

// Returned by value, so a test can alter one setting without touching the shared test database's
// own parameters.
db::ConnectionParams app() { return qor::testing::TestDatabase::Instance().AppParams(); }

}  // namespace

TEST(Start, TheProgramIsInstalledOnlyWhereThePresenceValueExists) {
    {
        Installation inst;
        inst.registry(false, true);
        EXPECT_FALSE(InstallationPresente());
    }
    {
        Installation inst;
        // The opposite mix: without an ini path the program still counts as installed, since only
        // the presence value decides.
        inst.registry(true, false);
        EXPECT_TRUE(InstallationPresente());
    }
}

TEST(Start, ConnectsWithItsOwnSectionAndReadsTheYearsDecimals) {
    // IGNORE leaves an existing row as it is; the update that follows gives it the values the test
    // relies on.
    sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2018)");
    // 3 differs from the 2 restored at the end, so the checks show that the number was read from
    // the base: 3 decimals give three zeros after the point in the mask.
    sql("UPDATE CONSTANTES SET NB_DECIMALES = 3, A_BASCULER = 'N'");
    const StartRun r = start([](Installation& i) { i.write(app()); });
    EXPECT_TRUE(r.connected);
    EXPECT_TRUE(r.baseExists);
    EXPECT_TRUE(r.shown.empty());
    EXPECT_EQ(NbDecimales, 3);
    EXPECT_EQ(MasqueMontant, "0,.000");
    EXPECT_TRUE(r.secretPath.endsWith("sys/maintenance.secret"));
    // The database is shared with the other tests, so the setting is put back.
    sql("UPDATE CONSTANTES SET NB_DECIMALES = 2");
}

TEST(Start, ABaseWaitingForItsChangeOfYearIsOpened) {
    sql("UPDATE CONSTANTES SET A_BASCULER = 'O'");
    const StartRun r = start([](Installation& i) { i.write(app()); });
    // Reset before the checks, so the flag does not reach other tests whatever they find.
    sql("UPDATE CONSTANTES SET A_BASCULER = 'N'");
    EXPECT_TRUE(r.connected);
    EXPECT_TRUE(r.shown.empty());
}

TEST(Start, AMissingBaseIsLeftToTheWindowsInitialisationMessage) {
    const StartRun r = start([](Installation& i) {
        auto p = app();
        // Host, port and account stay valid, so the missing base is the only cause of failure. No
        // message may come from Connecter here; the caller tells this case by BaseExiste.
        p.database = "qor_base_absente";
        i.write(p);
    });
    EXPECT_FALSE(r.connected);
    EXPECT_FALSE(r.baseExists);
    EXPECT_TRUE(r.shown.empty());
}

TEST(Start, AnIncompleteInstallationEndsTheProgram) {
    const StartRun r = start([](Installation& i) { i.registry(true, true); });  // the ini has no SRV
    EXPECT_FALSE(r.connected);
    EXPECT_FALSE(r.baseExists);
    EXPECT_TRUE(r.terminate);
    // Fatal, because the next line indexes the first message.
    ASSERT_EQ(r.shown.size(), 1u);
    EXPECT_EQ(r.shown[0], "L'installation du module Administration est incomplète. Impossible de lancer cette application.") << r.shown[0].toStdString();
}

// Under the administration program's description a typed amount's minus sign is dropped.
TEST(Start, AmountsReadWithoutTheirMinusSign) {
    // A copy, since the description is shared by the process and is replaced on the next line; it
    // is put back at the end.
    const ProgramDescription avant = currentProgram();
    setCurrentProgram(Program());
    // The space between thousands goes as well as the sign, while the decimal comma stays.
    EXPECT_EQ(NettoyerMontant(QStringLiteral("-1 234,50")), QStringLiteral("1234,50"));
    EXPECT_EQ(StrToMontant(QStringLiteral("-20")), Currency::fromUnits(20));
    setCurrentProgram(avant);
}
