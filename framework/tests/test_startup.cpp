// Start-up against the real server: installation settings, the connection and each start check.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/stat.h>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"

using namespace qor;

namespace {

// A throwaway installation in a temporary folder, which goes away with the object. It must be
// constructed before the TdmMain that is to read it.
struct Installation {
    QTemporaryDir dir;
    QString installIni, secret;
    Installation() {
        // The two variables point the system and the user settings at this folder, so that the
        // machine's own settings are not used. Each new Installation points them at its own
        // folder.
        qputenv("QOR_SYSTEM_CONFIG_DIR", QFile::encodeName(dir.filePath("sys")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("user")));
        installIni = dir.filePath("sys/ledrin.ini");
        secret = dir.filePath("sys/compte-base.secret");
    }
    // With present = false the key is opened but its value is not written, which gives the start
    // an installation without its entry point.
    void registryValue(bool present = true) {
        config::SettingsStore s(config::SettingsStore::SystemStorePath());
        s.OpenKey("\\SOFTWARE\\Kelvane\\QOR", true);
        if (present) s.WriteString("INI_LEDRIN_2018", installIni);
    }
    // Builds the whole chain the start follows: the registry value names the ini file, and the ini
    // file names the server, the base, the account and the file that holds the password.
    void write(const db::ConnectionParams& p, const QString& server) {
        registryValue();
        config::IniFile ini(installIni);
        ini.WriteString("LEDRIN2018", "SRV", server);
        ini.WriteString("LEDRIN2018", "TMP", dir.filePath("transferts"));
        ini.WriteInteger("LEDRIN2018", "PORT", static_cast<int>(p.port));
        ini.WriteString("LEDRIN2018", "BASE", p.database);
        ini.WriteString("LEDRIN2018", "COMPTE", p.user);
        ini.WriteString("LEDRIN2018", "SECRET", secret);
        // The password goes to the secret file only; the ini file just carries its path.
        config::IniFile::OpenSecret(secret).WriteString("LEDRIN2018", "MOT_DE_PASSE", p.password);
    }
};

// What one start left behind: the result of Connecter(), the request to end the program, and the
// texts shown and logged, in order.
struct StartRun {
    bool ok = false;
    bool terminate = false;
    std::vector<QString> shown;
    std::vector<QString> logged;
};

// Runs one complete start. The installation and the dialog are declared before the TdmMain, so
// both outlive it, and the results are copied out before any of them is destroyed.
StartRun start(const std::function<void(Installation&)>& prepare) {
    Installation inst;
    prepare(inst);
    ScriptedMessageDialog dialog;
    ScopedMessageDialog scope(dialog);
    StartRun r;
    TdmMain dm;
    // Set before dmMainCreate so that lines logged there are caught as well. Only the text is
    // kept; level and detail are dropped.
    dm.SetLog([&](char, const QString& t, const QString&) { r.logged.push_back(t); });
    // Answers OK to the question about the per-user ini file and leaves the proposed path as it
    // is.
    dm.dmMainCreate([](QString&) { return true; });
    r.ok = dm.Connecter();
    r.terminate = dm.TerminateRequested();
    for (const auto& m : dialog.Messages()) r.shown.push_back(m.text);
    return r;
}

db::ConnectionParams app() { return qor::testing::TestDatabase::Instance().AppParams(); }

// Opens a new connection for each statement, so session settings do not carry over from one call
// to the next.
void sql(const QString& s) {
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    c->Execute(s);
}

class Startup : public ::testing::Test {
protected:
    // Puts the shared database into a state in which a start succeeds. The data outlive a test, so
    // the reset comes before each one and not after it.
    void SetUp() override {
        sql("DELETE FROM CONSTANTES");
        // The flags are written as 'o' and ' o ', in lower case and with blanks; the good start
        // expects both to be read as yes.
        sql("INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, CODE_METROPOLE, ANNEE_EXERCICE, NB_DECIMALES, "
            "A_BASCULER, SEPA, NOMENCLATURE_REFERENCE) VALUES (1, 'E', 'T', 2018, 2, 'N', 'o', ' o ')");
        sql("UPDATE PIECES_VURE SET VERROU_APPLI = 'N'");
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TABLE IF EXISTS T_ANCIEN, W_ANCIEN");
        sql("DELETE FROM recettes_ext_receptionnees");
        // The lines go first because they refer to both the entries and the accounts deleted after
        // them.
        sql("DELETE FROM LIGNES_ECRITURES");
        sql("DELETE FROM ECRITURES");
        sql("DELETE FROM COMPTES_CG");
    }
};

// Three of the failures show this same message, so the table tells them apart by their log line.
const QString kIncomplete = QStringLiteral(
    "L'installation de l'application \"Comptabilité Générale\" est incomplète. Impossible de lancer cette application.");
const QString kMirelo = QStringLiteral("Veuillez procéder à l'initialisation de la base via l'utilitaire Mirelo.");

}  // namespace

TEST_F(Startup, GoodSetUpReachesTheLoginStepWithTheConstantsOfTheYear) {
    const StartRun r = start([](Installation& i) { i.write(app(), "127.0.0.1"); });
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.shown.empty()) << (r.shown.empty() ? "" : r.shown[0].toStdString());
    // These globals are filled from the CONSTANTES row that SetUp inserts. The amount mask follows
    // from its number of decimals: 2 gives two zeros after the point.
    EXPECT_EQ(AnneeExercice, 2018);
    EXPECT_EQ(NbDecimales, 2);
    EXPECT_EQ(MasqueMontant, "0,.00");
    EXPECT_EQ(CodeMetropole, QChar('T'));
    EXPECT_TRUE(ModeSEPA);
    EXPECT_TRUE(NomenclatureReference);
    EXPECT_TRUE(ExerciceCourant);
    EXPECT_EQ(ExpressionEuro, "E");
    EXPECT_NE(std::find(r.logged.begin(), r.logged.end(), QStringLiteral("LEDR : Base connectée")), r.logged.end());
}

TEST_F(Startup, EachFailureGivesItsMessageAndEndsTheStart) {
    // prepare runs against a good database and an empty installation, and brings in the one fault
    // the case is about. The message is compared by its beginning, since some end in variable
    // text.
    struct Case {
        const char* name;
        std::function<void(Installation&)> prepare;
        QString message;
        QString logLine;  // expected among the log lines when not empty
    } cases[] = {
        {"no registry value", [](Installation& i) { i.registryValue(false); }, kIncomplete,
         "LEDR : Installation incomplète : absence de la clef \"INI_LEDRIN_2018\" dans la base de registres."},
        {"no SRV",
         [](Installation& i) {
             // The ini file and its section exist but the SRV key does not. The next case has the
             // key with blanks only, which gives the same message but another log line.
             i.registryValue();
             config::IniFile(i.installIni).WriteString("LEDRIN2018", "TMP", "/tmp");
         },
         kIncomplete,
         "LEDR : Installation incomplète : le fichier d'initialisation désigné par la clef de registre "
         "\"INI_LEDRIN_2018\" est incorrect."},
        {"empty SRV", [](Installation& i) { i.write(app(), "  "); }, kIncomplete,
         "LEDR : Installation incomplète : aucun serveur spécifié dans le fichier d'initialisation désigné par la clef "
         "de registre \"INI_LEDRIN_2018\"."},
        {"unreadable ini",
         [](Installation& i) {
             i.registryValue();
             QDir().mkpath(i.installIni);  // a folder where the file should be
         },
         "Erreur à l'initialisation des paramètres de connexion !", ""},
        {"secret readable by others",
         [](Installation& i) {
             // The file must exist before its mode can change. 0644 lets group and others read the
             // password, and the start then refuses to use it.
             i.write(app(), "127.0.0.1");
             ::chmod(QFile::encodeName(i.secret).constData(), 0644);
         },
         "Erreur à l'initialisation des paramètres de connexion !", ""},
        {"unknown database",
         [](Installation& i) {
             // Changes a copy of the parameters, so the other cases keep the real database name.
             auto p = app();
             p.database = "qor_absente";
             i.write(p, "127.0.0.1");
         },
         kMirelo, ""},
        {"refused account",
         [](Installation& i) {
             auto p = app();
             p.password = "mauvais";
             i.write(p, "127.0.0.1");
         },
         kMirelo, ""},
        {"no server",
         [](Installation& i) {
             auto p = app();
             // No database server is expected on port 1, so the connection itself fails. The text
             // after the colon is not compared.
             p.port = 1;
             i.write(p, "127.0.0.1");
         },
         "Connexion à la BD impossible : ", ""},
        {"no CONSTANTES row",
         [](Installation& i) {
             sql("DELETE FROM CONSTANTES");
             i.write(app(), "127.0.0.1");
         },
         "Vous devez initialiser les paramètres de l'application dans le module Administration de QOR.", ""},
        {"not switched over",
         [](Installation& i) {
             // The blank before the lower-case letter is part of the case: it must still count as
             // yes.
             sql("UPDATE CONSTANTES SET A_BASCULER = ' o'");
             i.write(app(), "127.0.0.1");
         },
         "Vous devez effectuer le basculement de la comptabilité dans le module Administration de QOR.", ""},
        {"base locked",
         [](Installation& i) {
             sql("UPDATE PIECES_VURE SET VERROU_APPLI = 'O'");
             i.write(app(), "127.0.0.1");
         },
         "Impossible de lancer l'application. Le Compte Financier ou le Basculement est en cours d'utilisation.", ""},
        {"base of another year than its installation's",
         [](Installation& i) {
             // The installation's section is LEDRIN2018, and a base of that year or the year
             // before would be accepted; 2016 is the first year that is too old.
             sql("UPDATE CONSTANTES SET ANNEE_EXERCICE = 2016");
             i.write(app(), "127.0.0.1");
         },
         "La base de données ", ""},
        {"MyISAM table",
         [](Installation& i) {
             // Tables are created and dropped through the administrator's connection. The message
             // is left empty here because the storage engine test compares its full text.
             qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE T_ANCIEN (ID INT) ENGINE=MyISAM");
             i.write(app(), "127.0.0.1");
         },
         "", ""},
    };
    for (const auto& c : cases) {
        // The framework calls SetUp once per test, not once per case. Without this call the lock
        // or the wrong year of one case would still be there for the next.
        SetUp();
        const StartRun r = start(c.prepare);
        EXPECT_FALSE(r.ok) << c.name;
        // Exactly one message: the start stops at the first failed check. The ASSERT also protects
        // the access to shown[0] below.
        ASSERT_EQ(r.shown.size(), 1u) << c.name;
        if (!c.message.isEmpty()) { EXPECT_TRUE(r.shown[0].startsWith(c.message)) << c.name << ": " << r.shown[0].toStdString(); }
        // The name of the base stands in the middle of this message, so beginning and end are
        // compared apart. The ending is the one given when the section decides, so the test base's
        // name must not carry a year of its own.
        if (QString(c.name).startsWith("base of another year")) {
            EXPECT_TRUE(r.shown[0].endsWith("contient l'exercice 2016 alors que l'installation (section LEDRIN2018) est celle de "
                                            "l'exercice 2018. Impossible de lancer l'application."))
                << r.shown[0].toStdString();
        }
        if (!c.logLine.isEmpty()) {
            EXPECT_NE(std::find(r.logged.begin(), r.logged.end(), c.logLine), r.logged.end()) << c.name;
        }
    }
}

TEST_F(Startup, StorageEngineCheckLeavesWorkTablesAndTheListedOnesOut) {
    // A MyISAM table with the W_ prefix is let through. It is still there in the second start, so
    // the refusal then comes from T_ANCIEN alone.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE W_ANCIEN (ID INT) ENGINE=MyISAM");
    const StartRun ok = start([](Installation& i) { i.write(app(), "127.0.0.1"); });
    EXPECT_TRUE(ok.ok);
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE T_ANCIEN (ID INT) ENGINE=MyISAM");
    const StartRun bad = start([](Installation& i) { i.write(app(), "127.0.0.1"); });
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.terminate);
    // Needed only to look up the text of message 535; it is neither initialised nor connected.
    TdmMain dm;
    ASSERT_EQ(bad.shown.size(), 1u);
    EXPECT_EQ(bad.shown[0], dm.GetMessageTexte(535));
}

TEST_F(Startup, ConsistencyWarningsNeverStopTheStart) {
    // The two rows differ in nothing but their id, which is what brings up the first warning.
    sql("INSERT INTO recettes_ext_receptionnees (RECETTE_EXT_RECEPT_ID, FACTURE, OPERATION_BUDGETAIRE_ID, ETABLISSEMENT_ID, "
        "EXERCICE, AVOIR) VALUES (1, 'F1', 10, '0750001A', 2018, 0), (2, 'F1', 10, '0750001A', 2018, 0)");
    {
        // Only the columns the check reads matter here; the rest of the ledger is not needed.
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        // The setting lasts for this connection only, so the three inserts below must use the same
        // one. Sent through sql(), they would each get a new connection with the checks on.
        c->Execute("SET SESSION foreign_key_checks = 0");
        c->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO) VALUES (1, '0750002B', '890')");
        c->Execute("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID) VALUES (1, '0750001A')");
        // Joins an entry of establishment 0750001A to an account of 0750002B; this mismatch brings
        // up the second warning.
        c->Execute("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID) VALUES (1, 1, 1)");
    }
    const StartRun r = start([](Installation& i) { i.write(app(), "127.0.0.1"); });
    EXPECT_TRUE(r.ok);
    // Both warnings are shown, in this order, although the start succeeds.
    ASSERT_EQ(r.shown.size(), 2u);
    EXPECT_TRUE(r.shown[0].startsWith("Des recettes externes, ayant fait l'objet d'une réimputation en PILVO"));
    EXPECT_TRUE(r.shown[1].startsWith("Un problème a été détecté suite à la\r\nréception automatique des bilans d'entrée"));
}

TEST(WorkingDate, FollowsTheYearAndThePreviousExercise) {
    // The date is today, held back to the last day allowed: 31 December of the year for the
    // current exercise, 31 December of the following year for the previous one. So for 2018 and
    // current = false, 1 March 2019 stays as it is and 5 January 2021 becomes 31 December 2019.
    struct Case {
        QDate today;
        int year;
        bool current;
        QDate expected;
    } cases[] = {
        {QDate(2018, 6, 1), 2018, true, QDate(2018, 6, 1)},
        {QDate(2018, 12, 31), 2018, true, QDate(2018, 12, 31)},
        {QDate(2026, 12, 17), 2018, true, QDate(2018, 12, 31)},
        {QDate(2019, 3, 1), 2018, false, QDate(2019, 3, 1)},
        {QDate(2021, 1, 5), 2018, false, QDate(2019, 12, 31)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TdmMain::DateDeTravail(c.today, c.year, c.current), c.expected) << c.today.toString().toStdString();
}

TEST(WorkFolders, ArePrivateAndGoneAfterTheEnd) {
    // Comes first so that the folders are created with the test's own settings.
    Installation inst;
    TdmMain dm;
    dm.dmMainCreate([](QString&) { return true; });
    ASSERT_FALSE(RepTemporaire.isEmpty());
    struct stat st {};
    // RepTemporaire ends with a separator. cleanPath removes it; otherwise path() would return the
    // folder itself and not its parent.
    const QString root = QFileInfo(QDir::cleanPath(RepTemporaire)).path();
    ASSERT_EQ(::stat(QFile::encodeName(root).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type. 0700 gives access to the owner
    // only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QString transfer = dm.GetRepTransfertTemp();
    // Opening for writing creates an empty file, which is closed when the temporary object ends.
    // Both folder names must end with a separator, as the file name is simply appended.
    QFile(transfer + "lot.zip").open(QIODevice::WriteOnly);
    QFile(RepTemporaire + "x.tmp").open(QIODevice::WriteOnly);
    TdmMain::NettoyerDossiersTravail();
    // The temporary folder itself is removed, while for the transfer folder it is enough that
    // nothing is left inside.
    EXPECT_FALSE(QDir(RepTemporaire).exists());
    EXPECT_TRUE(QDir(transfer).isEmpty());
}

TEST(PerUserIni, CancelEndsTheProgramAndOkKeepsThePathAndTheLastUser) {
    // One installation serves the three TdmMain objects in turn, so what one stores is found by
    // the next.
    Installation inst;
    {
        TdmMain dm;
        // Returning false is the Cancel answer. It must store no path, or the second object would
        // not ask and the chosen file would not be taken.
        dm.dmMainCreate([](QString&) { return false; });
        EXPECT_TRUE(dm.TerminateRequested());
    }
    const QString chosen = inst.dir.filePath("mon-ledrin.ini");
    {
        TdmMain dm;
        // The callback receives the proposed path by reference and may replace it; the path it
        // leaves there is the one kept.
        dm.dmMainCreate([&](QString& p) {
            EXPECT_TRUE(p.endsWith("Ledrin.ini"));
            p = chosen;
            return true;
        });
        EXPECT_FALSE(dm.TerminateRequested());
        EXPECT_EQ(dm.GetNomFichierIni(), chosen);
        dm.EcrireDernierUtilisateur("DUPONT");
    }
    TdmMain again;
    bool asked = false;
    // The assignment also provides the return value true, so even an unexpected question would be
    // answered with OK and then be reported by the check on asked.
    again.dmMainCreate([&](QString&) { return asked = true; });
    EXPECT_FALSE(asked);
    EXPECT_EQ(again.LireDernierUtilisateur(), "DUPONT");
    EXPECT_EQ(NomUtilisateur, "DUPONT");
    // Read straight from the chosen file, to show that the name was stored there and not only in
    // memory.
    EXPECT_EQ(config::IniFile(chosen).ReadString("QOR\\USER", "USER"), "DUPONT");
}

// A base is chosen by its name: one named for a year holds that year's books, whatever its settings'
// section says; names that carry no year are judged by the section alone.
TEST(BaseYear, NameAndSectionAgainstTheBasesOwnYear) {
    // A year in the name must equal the base's own: qor2017 is refused for 2018 even though its
    // section says 2018. Without one, the section's year and the year before pass: PILVO2018
    // accepts 2017 and refuses 2016 and 2019. With neither, 2011 opens. The five digits of
    // qor20188 do not count as a year.
    struct Case {
        const char *base, *section;
        int year;
        const char* refusal;  // the start of the refusal, empty when the base opens
    } cases[] = {
        {"qor2018", "LEDRIN2018", 2018, ""},
        {"QOR2018", "", 2018, ""},
        {"qor2018", "LEDRIN2018", 2016, "La base de données qor2018 contient l'exercice 2016 et non l'exercice 2018 que son nom"},
        {"qor2017", "ADMIN2018", 2018, "La base de données qor2017 contient l'exercice 2018 et non l'exercice 2017"},
        {"compta", "PILVO2018", 2016, "La base de données compta contient l'exercice 2016 alors que l'installation (section "
                                      "PILVO2018)"},
        {"compta", "PILVO2018", 2017, ""},
        {"compta", "PILVO2018", 2019, "La base de données compta contient l'exercice 2019"},
        {"compta", "", 2011, ""},
        {"qor20188", "DADIV2018", 2018, ""},
    };
    for (const Case& c : cases) {
        const QString r = TdmMain::RefusAnneeDeBase(QString::fromLatin1(c.base), QString::fromLatin1(c.section), c.year);
        // Every text starts with the empty text, so the cases that must open need the separate
        // isEmpty() check.
        EXPECT_TRUE(QString::fromUtf8(c.refusal).isEmpty() ? r.isEmpty() : r.startsWith(QString::fromUtf8(c.refusal)))
            << c.base << "/" << c.section << ": " << r.toStdString();
    }
}
