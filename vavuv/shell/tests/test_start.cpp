// Vavuv's start against the real server, as a table: an incomplete installation, a base that does
// not exist (1049), a base whose lock is held, a previous year's base; then the working date by the
// exercise's state, the cash offices a user is offered, what a cash office has received and the
// access level Vavuv gives an action.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "vavuv/posting/tests/support_regies.h"
#include "vavuv/shell/start_checks.h"

using namespace regies_test;

namespace {

// A throw-away installation in a temporary directory. The directory is the first member because
// the paths are built from it, and it is removed with the object, so the start under test must run
// while the object lives.
struct Installation {
    QTemporaryDir dir;
    QString installIni, secret;
    Installation() {
        // Both configuration roots are redirected before any store is opened; otherwise registry()
        // would write to the configuration of the machine that runs the tests.
        qputenv("QOR_SYSTEM_CONFIG_DIR", QFile::encodeName(dir.filePath("sys")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("user")));
        installIni = dir.filePath("sys/regies.ini");
        secret = dir.filePath("sys/compte-base.secret");
    }
    // Records only where the installation file should be. Called alone, it leaves a path to a file
    // that was not written, which is the incomplete installation of the first case.
    void registry() {
        config::SettingsStore s(config::SettingsStore::SystemStorePath());
        s.OpenKey("\\SOFTWARE\\Kelvane\\QOR", true);
        s.WriteString("ZIV_UZIZI_2018", installIni);
    }
    // Completes what registry() began: the server's settings go to the installation file, the
    // password to a separate secret file that the SECRET key points to.
    void write(const db::ConnectionParams& p) {
        registry();
        config::IniFile ini(installIni);
        ini.WriteString("DADIV2018", "SRV", p.host);
        ini.WriteString("DADIV2018", "TMP", dir.filePath("transferts"));
        ini.WriteInteger("DADIV2018", "PORT", static_cast<int>(p.port));
        ini.WriteString("DADIV2018", "BASE", p.database);
        ini.WriteString("DADIV2018", "COMPTE", p.user);
        ini.WriteString("DADIV2018", "SECRET", secret);
        config::IniFile::OpenSecret(secret).WriteString("DADIV2018", "MOT_DE_PASSE", p.password);
    }
};

struct Demarrage {
    bool connecte = false;
    std::vector<QString> affiches;
};

// Runs one whole start and returns what can be checked afterwards. The order matters: the program
// is set first, then the installation is prepared, then the scripted dialog takes the place of the
// real one before anything can show a message.
Demarrage demarrer(const std::function<void(Installation&)>& preparer) {
    setCurrentProgram(vavuv::Program());
    Installation inst;
    preparer(inst);
    ScriptedMessageDialog dialog;
    // Declared after the dialog, so it is destroyed first and the scripted dialog is no longer
    // installed when it disappears.
    ScopedMessageDialog scope(dialog);
    TdmMain dm;
    dm.SetLog([](char, const QString&, const QString&) {});
    dm.dmMainCreate([](QString&) { return true; });
    Demarrage d;
    d.connecte = ConnecterVavuv(dm);
    // The texts are copied out because the dialog ends with this function.
    for (const auto& m : dialog.Messages()) d.affiches.push_back(m.text);
    return d;
}

db::ConnectionParams app() { return qor::testing::TestDatabase::Instance().AppParams(); }

}  // namespace

TEST(DemarrageVavuv, EachStartRefusalEndsWithItsWarning) {
    // The cases below only update these tables, and an UPDATE on an empty table would change
    // nothing. Each insertion keeps a row that is already there.
    Sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2018)");
    Sql("INSERT IGNORE INTO PIECES_VURE (VERROU_APPLI) SELECT 'N' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM PIECES_VURE)");
    struct Cas {
        const char* nom;
        std::function<void(Installation&)> preparer;
        const char* avant;
        const char* apres;
        QString message;
    };
    // An empty avant or apres means no statement to run, and an empty message means that the start
    // must succeed. The second case keeps the test server's parameters and changes only the base
    // name, so the connection reaches the server and fails on the base.
    const std::vector<Cas> cas = {
        {"incomplete installation", [](Installation& i) { i.registry(); }, "", "",
         QStringLiteral("L'installation de l'application \"Régie\" est incomplète. Impossible de lancer cette application.")},
        {"base not found (1049)", [](Installation& i) { auto p = app(); p.database = "qor_regies_absente"; i.write(p); }, "", "",
         QStringLiteral("Veuillez procéder à l'initialisation de la base via l'utilitaire Mirelo.")},
        {"locked base", [](Installation& i) { i.write(app()); }, "UPDATE PIECES_VURE SET VERROU_APPLI = 'O'",
         "UPDATE PIECES_VURE SET VERROU_APPLI = 'N'",
         QStringLiteral("Impossible de lancer l'application. Le Compte Financier ou le Basculement est en cours d'utilisation")},
        {"previous exercise", [](Installation& i) { i.write(app()); }, "UPDATE CONSTANTES SET EXERCICE = 'A'",
         "UPDATE CONSTANTES SET EXERCICE = ''", QStringLiteral("Vous devez lancer ce module en exercice courant ")},
        {"current exercise", [](Installation& i) { i.write(app()); }, "UPDATE CONSTANTES SET EXERCICE = 'C'",
         "UPDATE CONSTANTES SET EXERCICE = ''", QString()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        if (*c.avant) Sql(QString::fromUtf8(c.avant));
        const Demarrage d = demarrer(c.preparer);
        // The base is put back before the expectations, because the ASSERT below leaves the test
        // at once and would otherwise keep the lock or the exercise state for the tests that
        // follow.
        if (*c.apres) Sql(QString::fromUtf8(c.apres));
        // Success and silence go together: a start either connects without a message or refuses
        // with exactly one.
        EXPECT_EQ(d.connecte, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(d.affiches.empty());
        } else {
            // Stops here if there is no message, since the next line reads the first element.
            ASSERT_EQ(d.affiches.size(), 1u);
            EXPECT_EQ(d.affiches[0], c.message);
        }
    }
}

TEST(DemarrageVavuv, TheWorkingDateFollowsTheExercisesState) {
    struct Cas {
        QDate aujourdhui;
        const char* etat;
        QDate attendue;
    };
    // With state C the date cannot pass the end of the exercise: 15 January 2019 gives 31 December
    // 2018. With the other states shown, the limit is the last day of February of the following
    // year: 10 February 2019 is kept, 15 March 2019 becomes 28 February.
    const Cas cas[] = {
        {QDate(2018, 6, 15), "C", QDate(2018, 6, 15)},   {QDate(2019, 1, 15), "C", QDate(2018, 12, 31)},
        {QDate(2019, 1, 15), "", QDate(2019, 1, 15)},    {QDate(2019, 2, 10), "", QDate(2019, 2, 10)},
        {QDate(2019, 3, 15), "", QDate(2019, 2, 28)},    {QDate(2020, 3, 15), "B", QDate(2020, 2, 29)},  // 2020 is leap
        {QDate(2020, 2, 10), "", QDate(2020, 2, 10)},
    };
    for (const Cas& c : cas) {
        // Rebuilds the exercise year for each row: a day from January to March after 2018 belongs
        // to the year before. 15 March 2020 gives 2019, whose limit is then 29 February 2020, and
        // 15 June 2018 gives 2018.
        const int annee = c.aujourdhui.month() <= 3 && c.aujourdhui.year() > 2018 ? c.aujourdhui.year() - 1 : 2018;
        EXPECT_EQ(DateDeTravailVavuv(c.aujourdhui, annee, QString::fromLatin1(c.etat)), c.attendue)
            << c.aujourdhui.toString(Qt::ISODate).toStdString() << " " << c.etat;
    }
}

class Choix : public RegiesBase {};

TEST_F(Choix, AUserSeesTheOpenCashOfficesOfHisEstablishmentsOrOnlyThoseOfHisRestriction) {
    // Adds an open cash office and a closed one to the establishment, next to the fixture's own.
    // The closed one must not appear in any of the three lists.
    Sql(QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO, CLOTUREE) VALUES "
                       "(%1, '%2', 'M. AUTRE', 8, 'N'), (%3, '%2', 'M. FERME', 9, 'O')")
            .arg(kRegie + 1).arg(kEtab).arg(kRegie + 2));
    Sql("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (9931, 'Régisseur essai'), (9932, 'Sans régie')");
    // Only profile 9931 receives menu rights. Profile 9932 has none, which is why its user is
    // offered no cash office although he has access to the establishment.
    Sql("INSERT IGNORE INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) VALUES (9931, 3001, 1), (9931, 3017, 0)");
    Sql("INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (9931, 'ZZ LIBRE', 'x'), "
        "(9932, 'ZZ RESTREINT', 'x'), (9933, 'ZZ SANS', 'x')");
    Sql("INSERT IGNORE INTO RESTRICTIONS_REGIES (RESTRICTION_VAVUV_ID) VALUES (9931)");
    Sql(QStringLiteral("INSERT INTO PROFILS_POUR_REGIES (RESTRICTION_VAVUV_ID, VAVUV_ID) VALUES (9931, %1)").arg(kRegie + 1));
    // Three users of the same establishment: 9931 without restriction, 9932 with the same profile
    // but restricted to one cash office, 9933 with the profile that has no rights.
    Sql(QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_VAVUV_ID) VALUES "
                       "(9931, '%1', 9931, NULL), (9932, '%1', 9931, 9931), (9933, '%1', 9932, NULL)").arg(kEtab));
    Poste p;
    TdmRegies regies(*p.dm, Contexte());
    // Joins the labels into one string, so that a single comparison checks the content, the order
    // and the absence of extra entries.
    const auto libelles = [&](int utilisateur) {
        QStringList l;
        for (const RegieOfferte& r : regies.SelectVavuv(utilisateur)) l << r.Libelle();
        return l.join(QStringLiteral(", "));
    };
    EXPECT_EQ(libelles(9931), kEtab + QStringLiteral(" - M. AUTRE, ") + kEtab + QStringLiteral(" - M. TESTEUR"));
    EXPECT_EQ(libelles(9932), kEtab + QStringLiteral(" - M. AUTRE"));
    EXPECT_EQ(libelles(9933), QString());
    // The rows that link users, profiles and restrictions go first, then the rows they refer to.
    Sql("DELETE FROM ACCEDE WHERE UTILISATEUR_ID IN (9931, 9932, 9933)");
    Sql("DELETE FROM PROFILS_POUR_REGIES WHERE RESTRICTION_VAVUV_ID = 9931");
    Sql("DELETE FROM RESTRICTIONS_REGIES WHERE RESTRICTION_VAVUV_ID = 9931");
    Sql("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID IN (9931, 9932, 9933)");
    Sql("DELETE FROM DONNE_ACCES WHERE PROFIL_ID IN (9931, 9932)");
    Sql("DELETE FROM PROFILS WHERE PROFIL_ID IN (9931, 9932)");
}

TEST_F(Choix, TheAuthorisationTypeComesFromTheSidesAndTheMeansReceived) {
    struct Cas {
        bool moyen, recettes, avances;
        bool recue;
        int type;
        const char* avance;
    };
    // The type follows the sides alone, while recue needs a means of payment and at least one
    // side. The last row shows the difference: receipts without a means give type 0 but nothing
    // received. Without an advance the expected account is one space, not an empty string.
    const Cas cas[] = {
        {true, true, false, true, 0, " "}, {true, true, true, true, 2, "5411"}, {true, false, true, true, 1, "5411"},
        {true, false, false, false, 3, " "}, {false, true, false, false, 0, " "},
    };
    Poste p;
    TdmRegies regies(*p.dm, Contexte());
    for (const Cas& c : cas) {
        // Every pass starts from nothing, so a row never inherits a side from the one before, and
        // the fixed identifier 993001 can be inserted again.
        Sql(QStringLiteral("DELETE FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = %1").arg(kRegie));
        Sql(QStringLiteral("DELETE FROM REGIES_RECETTES WHERE VAVUV_ID = %1").arg(kRegie));
        Sql(QStringLiteral("DELETE FROM REGIES_AVANCES WHERE VAVUV_ID = %1").arg(kRegie));
        if (c.moyen)
            Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, "
                               "VAVUV_COMPTE_ID, CODE) VALUES (993001, %1, %1, %2, 'NUM')").arg(kRegie).arg(Compte(531)));
        if (c.recettes)
            Sql(QStringLiteral("INSERT INTO REGIES_RECETTES (VAVUV_ID, COMPTE_VAVUV_RECETTE) VALUES (%1, '5412')").arg(kRegie));
        if (c.avances)
            Sql(QStringLiteral("INSERT INTO REGIES_AVANCES (VAVUV_ID, COMPTE_VAVUV_AVANCE) VALUES (%1, '5411')").arg(kRegie));
        const TypeHabilitation t = regies.selectTypeHabilVavuv(kRegie);
        EXPECT_EQ(t.recue, c.recue);
        EXPECT_EQ(t.type, c.type);
        EXPECT_EQ(t.compteAvance, QString::fromLatin1(c.avance));
        // Unlike the advance account, a missing receipt account is expected empty.
        EXPECT_EQ(t.compteRecette, c.recettes ? QStringLiteral("5412") : QString());
    }
}

TEST(AccesVavuv, AnActionAbsentFromTheRightsIsReadOnly) {
    // With no rights object at all the answer is read-only, neither an error nor full access.
    EXPECT_EQ(NiveauAccesVavuv(nullptr, QStringLiteral("ActionJournal")), fmReadOnly);
}
