// The administration module against the private test server: the administrator's login and password
// change, the test that nobody else works on the base, and the maintenance operations, with two
// workstations where the behaviour depends on it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <QDir>
#include <sys/stat.h>

#include "framework/password.h"
#include "support_administration.h"

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::testing;

namespace {

QString storedHash() { return scalar("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = 0"); }

class Administration : public ::testing::Test {
protected:
    ScriptedMessageDialog dialog;
    std::unique_ptr<ScopedMessageDialog> scope;
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(dialog);
        setAdministrator("admin");
        sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2018)");
        sql("UPDATE CONSTANTES SET A_BASCULER = 'N'");
    }
};

}  // namespace

// ---- login ----

TEST_F(Administration, LoginAcceptsTheAdministratorPasswordInAnyLetterCaseAndDelaysEachWrongTry) {
    Poste p;
    std::vector<long long> waits;
    p.admin->Delai().SetAttente([&](std::chrono::milliseconds d) { waits.push_back(d.count()); });
    struct Try {
        const char* typed;
        bool accepted;
    };
    const std::vector<Try> tries{{"faux", false}, {"ADMIN2", false}, {"", false}, {"x", false}, {"y", false},
                                 {"z", false},    {"w", false},      {" Admin ", true}, {"nope", false}, {"admin", true},
                                 {"ADMIN", true}};
    for (const Try& t : tries) EXPECT_EQ(p.admin->VerifAdministrateur(t.typed), t.accepted) << t.typed;
    // 1 s, doubling, at most 30 s; a right password ends the penalty.
    const std::vector<long long> expected{1000, 2000, 4000, 8000, 16000, 30000, 30000, 1000};
    EXPECT_EQ(waits, expected);
    int refusals = 0;
    for (const LogLine& l : p.log)
        if (l.level == 'W' && l.text.startsWith("TORVANE : Mot de passe administrateur refusé")) ++refusals;
    EXPECT_EQ(refusals, 8);
    EXPECT_EQ(p.admin->MotDePasseConnexion(), "ADMIN");
}

TEST_F(Administration, WithTheChangeOfYearPendingTheLoginChecksThePreviousYearsBase) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString courante = tdb.CreateExtraDatabase("qor2018");
    const QString anterieure = tdb.CreateExtraDatabase("qor2017");
    {
        auto admin = tdb.ConnectAdmin();
        schema::GrantApplicationAccount(*admin, anterieure, "QORUSER2017", "127.0.0.1", tdb.AppParams().password);
        admin->Execute("UPDATE `" + courante + "`.CONSTANTES SET A_BASCULER = 'o'");
        admin->Execute("INSERT INTO `" + courante + "`.CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, A_BASCULER) "
                       "SELECT 1, 2018, 'o' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM `" + courante + "`.CONSTANTES)");
    }
    setAdministrator("nouveau", courante);
    setAdministrator("ancien", anterieure);
    auto params = tdb.AppParams();
    params.database = courante;
    Poste p(params);
    p.admin->Delai().SetAttente([](std::chrono::milliseconds) {});
    EXPECT_FALSE(p.admin->EstBascule());
    EXPECT_TRUE(p.admin->VerifAdministrateur("ancien"));
    EXPECT_FALSE(p.admin->VerifAdministrateur("nouveau"));

    auto admin = tdb.ConnectAdmin();
    schema::DropYearDatabase(*admin, anterieure);
    EXPECT_THROW(p.admin->VerifAdministrateur("ancien"), EInitBase);
}

// ---- password change ----

TEST_F(Administration, TwoAdministratorsChangingThePasswordAtOnceOneFailsAndTheRowKeepsTheOthers) {
    Poste a, b;
    ASSERT_TRUE(a.admin->VerifAdministrateur("admin"));
    ASSERT_TRUE(b.admin->VerifAdministrateur("admin"));
    // B changes and commits while A's change is under way.
    bool bChanged = false;
    a.admin->SetPendantChangement([&] { bChanged = b.admin->ChangePassword("motB"); });
    EXPECT_FALSE(a.admin->ChangePassword("motA"));
    EXPECT_TRUE(bChanged);
    ASSERT_EQ(dialog.Messages().size(), 2u);
    EXPECT_EQ(dialog.Messages()[0].text, "Changement du mot de passe administrateur effectué avec succès.");
    EXPECT_EQ(dialog.Messages()[1].text, "Echec du changement de mot de passe administrateur.");
    EXPECT_TRUE(CheckPassword("motB", storedHash()));
    EXPECT_FALSE(a.dm->InTransaction());
    EXPECT_EQ(a.admin->MotDePasseConnexion(), "admin");  // A's login password is unchanged
    EXPECT_TRUE(a.logged("TORVANE : Echec du changement de mot de passe administrateur : "));
}

TEST_F(Administration, BadEntriesInThePasswordChangeShowTheirMessageAndLeaveTheRowUnchanged) {
    Poste p;
    ASSERT_TRUE(p.admin->VerifAdministrateur("ADMIN"));
    const QString before = storedHash();
    struct Case {
        const char *ancien, *nouveau, *confirmation;
        SaisieMotDePasse expected;
        const char* message;
    };
    const std::vector<Case> cases{
        {"autre", "neuf", "neuf", SaisieMotDePasse::AncienInvalide, "Le mot de passe n'est pas valide pour ce module."},
        {"admin", "neuf", "NEUF", SaisieMotDePasse::ConfirmationDifferente,
         "Les deux saisies du nouveau mot de passe sont différentes."},
        {"admin", "neuf", "neuve", SaisieMotDePasse::ConfirmationDifferente,
         "Les deux saisies du nouveau mot de passe sont différentes."},
        {"admin", "Secret2018xy", "Secret2018xy", SaisieMotDePasse::TropLong,
         "Le nouveau mot de passe ne doit pas dépasser 10 caractères."},
    };
    for (const Case& c : cases) {
        dialog.Clear();
        bool changed = true;
        EXPECT_EQ(p.admin->ValiderChangement(c.ancien, c.nouveau, c.confirmation, changed), c.expected);
        EXPECT_FALSE(changed);
        ASSERT_EQ(dialog.Messages().size(), 1u);
        EXPECT_EQ(dialog.Last().kind, mtWarning);
        EXPECT_EQ(dialog.Last().text, c.message);
        EXPECT_EQ(storedHash(), before);
    }
    // The login password typed in capitals is accepted in lower case as the old one.
    bool changed = false;
    EXPECT_EQ(p.admin->ValiderChangement("admin", "neuf", "neuf", changed), SaisieMotDePasse::Valide);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(CheckPassword("NEUF", storedHash()));
    EXPECT_EQ(p.admin->MotDePasseConnexion(), "neuf");
}

// ---- other connections and network release ----

class Liberation : public Administration {
protected:
    void SetUp() override {
        Administration::SetUp();
        sql("DELETE FROM COMPTES_CG");
        sql("DELETE FROM ETABLISSEMENTS");
        sql("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, AGENCE_ID, NB_UTIL_VURE, NB_UTIL_LEDRIN, NB_UTIL_PILVO) "
            "VALUES ('0750001A', '0750001A', 1, 2, 3), ('0750002B', '0750001A', 0, 1, 0)");
        sql("DELETE FROM W_FLAGS");
        sql("INSERT INTO W_FLAGS (ETABLISSEMENT_ID, FLAG) VALUES ('0750001A', 'E'), ('0750002B', 'V')");
        sql("UPDATE PIECES_VURE SET VERROU_APPLI = 'O'");
    }
    static QString state() {
        return scalar("SELECT CONCAT((SELECT SUM(NB_UTIL_VURE + NB_UTIL_LEDRIN + NB_UTIL_PILVO) FROM ETABLISSEMENTS), "
                      "'/', (SELECT COUNT(*) FROM W_FLAGS), '/', (SELECT GROUP_CONCAT(VERROU_APPLI) FROM PIECES_VURE))");
    }
};

TEST_F(Liberation, RefusedWhileAnotherConnectionUsesTheBaseChangingNothing) {
    Poste moi;
    {
        Poste autre;  // a second workstation of the same program counts
        EXPECT_FALSE(moi.admin->JeSuisSeulBase());
        EXPECT_FALSE(moi.admin->LiberationReseau());
    }
    EXPECT_EQ(dialog.Last().text, "D'autres utilisateurs travaillent sur la base : personne ne doit utiliser QOR "
                                  "pendant la libération réseau.");
    EXPECT_TRUE(moi.logged("TORVANE : D'autres utilisateurs travaillent sur la base."));
    EXPECT_EQ(state(), "7/2/O");
}

TEST_F(Liberation, ASessionOfAnotherAccountOnTheBaseCountsToo) {
    // Sessions the application account cannot see in its own process list.
    const struct {
        const char* cas;
        std::function<SessionEssai()> ouvrir;
    } cas[] = {
        {"Mirelo, sous le compte de maintenance", [] { return InstallerMaintenanceDeTest().SessionSur(); }},
        {"l'administrateur du serveur",
         [] { return SessionEssai(qor::testing::TestDatabase::Instance().ConnectAdminOnBase().release()); }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        Poste moi;
        {
            auto autre = c.ouvrir();
            EXPECT_FALSE(moi.admin->JeSuisSeulBase());
            EXPECT_FALSE(moi.admin->LiberationReseau());
            EXPECT_EQ(dialog.Last().text, "D'autres utilisateurs travaillent sur la base : personne ne doit utiliser QOR "
                                          "pendant la libération réseau.");
        }
        EXPECT_EQ(state(), "7/2/O");
    }
}

TEST_F(Liberation, WithoutTheMaintenanceSecretTheReleaseFailsChangingNothing) {
    Poste moi;
    moi.admin->SetCheminSecretMaintenance(QDir::tempPath() + "/qor-absent/maintenance.secret");
    try {
        moi.admin->LiberationReseau();
        ADD_FAILURE() << "the release must not run without the maintenance account";
    } catch (const EQorError& e) {
        EXPECT_TRUE(e.Message().startsWith("Mot de passe du compte de maintenance introuvable"));
    }
    EXPECT_EQ(state(), "7/2/O");
}

TEST_F(Liberation, AloneClearsCountersFlagsAndLock) {
    Poste moi;
    // Its own connection does not count. The workstation another test just closed may still be listed
    // for a moment under load: the server ends its thread on its own time.
    bool seul = false;
    for (int essai = 0; essai < 50 && !(seul = moi.admin->JeSuisSeulBase()); ++essai)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(seul);
    EXPECT_TRUE(moi.admin->LiberationReseau());
    EXPECT_EQ(dialog.Last().text, "Libération réseau réussie.");
    EXPECT_EQ(state(), "0/0/N");
    EXPECT_FALSE(moi.dm->InTransaction());
}

TEST_F(Liberation, AFailureRollsEverythingBackAndKeepsTheFlags) {
    {
        // Without a current base, so that this connection is never one "working on the base".
        const QString base = "`" + qor::testing::TestDatabase::Instance().Name() + "`";
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        admin->Execute("CREATE TRIGGER " + base + ".T_REFUS_VERROU BEFORE UPDATE ON " + base +
                       ".PIECES_VURE FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus'");
    }
    Poste moi;
    EXPECT_FALSE(moi.admin->LiberationReseau());
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TRIGGER T_REFUS_VERROU");
    EXPECT_EQ(dialog.Last().text, "Echec de la libération réseau. ");
    EXPECT_TRUE(moi.logged("TORVANE : Echec de la libération réseau : "));
    EXPECT_EQ(state(), "7/2/O");
    EXPECT_FALSE(moi.dm->InTransaction());
}

TEST_F(Liberation, AClosedConnectionCountsEveryConnectionOfItsBase) {
    Poste moi;
    db::Connection fermee;
    fermee.Open(qor::testing::TestDatabase::Instance().AppParams());
    fermee.Close();
    EXPECT_FALSE(moi.admin->JeSuisSeul(fermee));  // moi uses the base
    moi.dm->CloseConnection();
    // The server ends a closed connection's thread on its own time: under load it may still be listed
    // for a moment.
    bool seul = false;
    for (int essai = 0; essai < 50 && !(seul = moi.admin->JeSuisSeul(fermee)); ++essai)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(seul);
}

// ---- class-4 repair ----

TEST_F(Administration, Classe4PutsEveryAccount4BackInClassFour) {
    sql("DELETE FROM COMPTES_CG");
    sql("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, AGENCE_ID) VALUES ('0750001A', '0750001A'), "
        "('0750002B', '0750001A')");
    sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, CLASSE) VALUES "
        "(1, '0750001A', '4111', '5'), (2, '0750002B', '401', NULL), (3, '0750001A', '512', '5')");
    Poste p;
    EXPECT_TRUE(p.admin->ExisteComptesClasse4AReparer());
    EXPECT_TRUE(p.admin->Classe4());
    EXPECT_FALSE(p.admin->ExisteComptesClasse4AReparer());
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CLASSE ORDER BY COMPTE_CG_ID) FROM COMPTES_CG"), "4,4,5");
    EXPECT_EQ(dialog.Last().text, "Le rétablissement des comptes de classe 4 est terminé.");
}

// ---- read-only tests ----

TEST_F(Administration, EstBasculeReadsTheChangeOfYearFlag) {
    Poste p;
    struct Case {
        const char* value;
        bool bascule;
    };
    for (const Case& c : std::vector<Case>{{"N", true}, {"", true}, {"  ", true}, {"n", true}, {"O", false}, {"o", false}}) {
        db::Query q(&p.conn(), "UPDATE CONSTANTES SET A_BASCULER = :v");
        q.ParamByName("v").SetAsString(c.value);
        q.ExecSQL();
        EXPECT_EQ(p.admin->EstBascule(), c.bascule) << "'" << c.value << "'";
    }
    p.conn().Execute("UPDATE CONSTANTES SET A_BASCULER = 'N'");
}

TEST_F(Administration, GererErreurShowsTheCataloguesWordingForTheServersErrors) {
    Poste p;
    struct Case {
        unsigned code;
        const char* shown;
    };
    const std::vector<Case> cases{
        {1062, "Problème de cohérence dans les enregistrements (doublon), données non mises à jour !"},
        {1205, "Les informations que vous manipulez sont en cours de modification par un autre utilisateur et ne "
               "peuvent pas être sauvegardées !"},
        {1451, "Vous manipulez des informations qui ont été supprimées, données non mises à jour !"},
        {1452, "Vous manipulez des informations qui ont été supprimées, données non mises à jour !"},
        {1064, nullptr},  // no wording of its own: the unexpected-error text, the server's words logged only
    };
    for (const Case& c : cases) {
        p.dm->GererErreur(db::DbError(c.code, "HY000", "You have an error in your SQL syntax"), kTexteErreur, kJournalErreur, "TdmTest");
        EXPECT_EQ(dialog.Last().text, c.shown ? QString::fromUtf8(c.shown) : TexteErreurImprevue()) << c.code;
        EXPECT_EQ(dialog.Last().kind, mtWarning);
    }
}

// ---- base update as the maintenance account ----

class MiseAJour : public Administration {
protected:
    QTemporaryDir dir;
    QString compte, secret, cheminSecret;
    int lectures = 0;

    void SetUp() override {
        Administration::SetUp();
        auto& tdb = qor::testing::TestDatabase::Instance();
        compte = "KlvInst_" + tdb.Name().right(40);
        secret = "maint-" + QString::number(::getpid()) + "-Zq9";
        auto admin = tdb.ConnectAdmin();
        admin->Execute("CREATE OR REPLACE USER '" + compte + "'@'127.0.0.1' IDENTIFIED BY '" + secret + "'");
        // As the installation makes it: every right, and the right to grant them.
        admin->Execute("GRANT ALL PRIVILEGES ON *.* TO '" + compte + "'@'127.0.0.1' WITH GRANT OPTION");
        cheminSecret = dir.filePath("maintenance.secret");
        config::IniFile::OpenSecret(cheminSecret).WriteString("MAINTENANCE", "MOT_DE_PASSE", secret);
        sql("DELETE FROM VERSIONS_BASE");
        sql("DELETE FROM EDITION_DOC_VAVUV");
        sql("DELETE FROM DOCUMENTS_REGIES");
        sql("INSERT INTO DOCUMENTS_REGIES (DOCUMENT_VAVUV_ID, LIBELLE) VALUES (60, 'Ancien'), (61, 'Gardé')");
        sql("INSERT INTO EDITION_DOC_VAVUV (EDITION_DOC_VAVUV_ID, DOCUMENT_VAVUV_ID) VALUES (1, 60), (2, 61)");
        sql("DELETE FROM PIECES_VURE WHERE PIECES_VURE_ID = 22");
        sql("INSERT INTO PIECES_VURE (PIECES_VURE_ID, VERROU_APPLI, NB_PJ_DEFAUT) VALUES (22, 'N', 0)");
    }
    void TearDown() override {
        qor::testing::TestDatabase::Instance().ConnectAdmin()->Execute("DROP USER IF EXISTS '" + compte + "'@'127.0.0.1'");
    }
    void prepare(Poste& p) {
        p.admin->SetCompteMaintenance(compte);
        p.admin->SetCheminSecretMaintenance(cheminSecret);
        p.admin->SetLecteurSecret([this](const QString& path) {
            ++lectures;
            try {
                const QString v = config::IniFile::OpenSecret(path).ReadString("MAINTENANCE", "MOT_DE_PASSE");
                return v.isEmpty() ? QStringLiteral("ERREUR") : v;
            } catch (const std::exception&) {
                return QStringLiteral("ERREUR");
            }
        });
    }
    static QString updated() {
        return scalar("SELECT CONCAT((SELECT COUNT(*) FROM VERSIONS_BASE WHERE VERSION = '15.2'), '/', "
                      "(SELECT GROUP_CONCAT(DOCUMENT_VAVUV_ID) FROM DOCUMENTS_REGIES), '/', "
                      "(SELECT GROUP_CONCAT(DOCUMENT_VAVUV_ID) FROM EDITION_DOC_VAVUV), '/', "
                      "(SELECT NB_PJ_DEFAUT FROM PIECES_VURE WHERE PIECES_VURE_ID = 22))");
    }
};

TEST_F(MiseAJour, RunsAsTheMaintenanceAccountOnceThenGivesTheApplicationItsConnectionBack) {
    // A base whose liquidation lines do not name their mandate yet: one mandated liquidation, one
    // waiting, and a line a reimputation made.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute("USE `" + qor::testing::TestDatabase::Instance().Name() + "`");
    admin->Execute("ALTER TABLE LIQUIDATIONS_IMPUTATIONS DROP KEY IX_LIQUIDATIONS_IMPUTATIONS_MANDAT, DROP COLUMN MANDAT_ID");
    admin->Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, MANDAT_ID) VALUES (77001, '0750001A', 77081), "
                   "(77002, '0750001A', NULL)");
    admin->Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, "
                   "REIMPUTATION_ID) VALUES (77091, 77001, NULL, 10, NULL), (77092, 77001, NULL, 5, 77000), "
                   "(77093, 77002, NULL, 20, NULL)");
    // A base whose payment lines kept only their validation day, the payment the moment of its last
    // run: a split payment's line validated on 15 June, the other by the run of 20 June, one pending.
    admin->Execute(
        "ALTER TABLE LIGNES_PAIEMENTS DROP KEY IX_LIGNES_PAIEMENTS_RUN, DROP COLUMN DATE_HEURE_VALIDATION");
    admin->Execute(
        "INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, DATE_VALIDATION) SELECT 77101, "
        "ETABLISSEMENT_ID, 'I', '2018-06-20 10:30:00' FROM ETABLISSEMENTS ORDER BY ETABLISSEMENT_ID LIMIT 1");
    admin->Execute(
        "INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, DATE_VALIDATION) VALUES "
        "(77111, 77101, 30, '2018-06-15'), (77112, 77101, 20, '2018-06-20'), (77113, 77101, 5, NULL)");
    Poste p;
    prepare(p);
    p.admin->MAJBase();
    EXPECT_EQ(updated(), "1/61/61/1");
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT(LIGNE_PAIEMENT_ID, ':', COALESCE(DATE_HEURE_VALIDATION, "
                     "'-')) ORDER BY 1) "
                     "FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID = 77101"),
              "77111:2018-06-15 00:00:00,77112:2018-06-20 10:30:00,77113:-");
    admin->Execute("DELETE FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID = 77101");
    admin->Execute("DELETE FROM PAIEMENTS WHERE PAIEMENT_ID = 77101");
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT(LIQUIDATION_IMPUTATION_ID, ':', COALESCE(MANDAT_ID, '-')) ORDER BY 1) "
                     "FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID BETWEEN 77091 AND 77093"),
              "77091:77081,77092:-,77093:-");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                     "TABLE_NAME = 'LIQUIDATIONS_IMPUTATIONS' AND INDEX_NAME = 'IX_LIQUIDATIONS_IMPUTATIONS_MANDAT'"),
              "1");
    admin->Execute("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID BETWEEN 77091 AND 77093");
    admin->Execute("DELETE FROM LIQUIDATIONS WHERE LIQUIDATION_ID IN (77001, 77002)");
    EXPECT_TRUE(p.text("SELECT CURRENT_USER()").startsWith("QORUSER2018@"));
    // A second run finds the version applied and changes nothing.
    sql("INSERT INTO DOCUMENTS_REGIES (DOCUMENT_VAVUV_ID, LIBELLE) VALUES (60, 'Revenu')");
    p.admin->MAJBase();
    EXPECT_EQ(updated(), "1/60,61/61/1");
    for (const LogLine& l : p.log) EXPECT_FALSE(l.text.contains(secret) || l.tag.contains(secret));
}

namespace {

// The shape of a base as the server describes it: each table, column (name, place, type, nullability,
// default, extra), each index column, each key's referenced column and rules, each check, each trigger
// in its order and each routine with its parameters.
QStringList shapeOf(db::Connection& admin, const QString& base) {
    static const char* const queries[] = {
        "SELECT CONCAT_WS('|', 'colonne', TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_TYPE, IS_NULLABLE, "
        "COALESCE(COLUMN_DEFAULT, '<null>'), EXTRA, COALESCE(COLLATION_NAME, ''), GENERATION_EXPRESSION, COLUMN_COMMENT) "
        "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = :base",
        "SELECT CONCAT_WS('|', 'index', TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME, "
        "COALESCE(SUB_PART, ''), INDEX_TYPE) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = :base",
        "SELECT CONCAT_WS('|', 'clé', TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME, ORDINAL_POSITION, "
        "COALESCE(REFERENCED_TABLE_NAME, ''), COALESCE(REFERENCED_COLUMN_NAME, '')) "
        "FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = :base",
        "SELECT CONCAT_WS('|', 'référence', TABLE_NAME, CONSTRAINT_NAME, UPDATE_RULE, DELETE_RULE) "
        "FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = :base",
        "SELECT CONCAT_WS('|', 'contrôle', TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE) "
        "FROM information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = :base",
        "SELECT CONCAT_WS('|', 'table', TABLE_NAME, TABLE_TYPE, COALESCE(ENGINE, ''), COALESCE(TABLE_COLLATION, '')) "
        "FROM information_schema.TABLES WHERE TABLE_SCHEMA = :base",
        "SELECT CONCAT_WS('|', 'déclencheur', EVENT_OBJECT_TABLE, TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, "
        "ACTION_ORDER, ACTION_STATEMENT) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = :base",
        "SELECT CONCAT_WS('|', 'routine', ROUTINE_TYPE, ROUTINE_NAME, DTD_IDENTIFIER, IS_DETERMINISTIC, SQL_DATA_ACCESS, "
        "SECURITY_TYPE, ROUTINE_DEFINITION) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = :base",
        "SELECT CONCAT_WS('|', 'paramètre', SPECIFIC_NAME, ORDINAL_POSITION, COALESCE(PARAMETER_MODE, ''), "
        "COALESCE(PARAMETER_NAME, ''), DTD_IDENTIFIER) FROM information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = :base",
    };
    QStringList rows;
    for (const char* text : queries) {
        db::Query q(&admin, QString::fromUtf8(text));
        q.ParamByName(QStringLiteral("base")).SetAsString(base);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) rows << q.Fields(0).AsString();
    }
    rows.sort();
    return rows;
}

// What one shape has that the other has not, one row a line.
QString differences(const QStringList& a, const QStringList& b) {
    QStringList out;
    for (const QString& r : a)
        if (!b.contains(r)) out << QStringLiteral("- ") + r;
    for (const QString& r : b)
        if (!a.contains(r)) out << QStringLiteral("+ ") + r;
    return out.join(QLatin1Char('\n'));
}

// When each trigger and routine of a base was made: a run that makes one again changes its stamp.
QStringList stamps(db::Connection& admin, const QString& base) {
    QStringList out;
    for (const char* text : {"SELECT CONCAT(TRIGGER_NAME, '@', CREATED) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = :base",
                             "SELECT CONCAT(ROUTINE_NAME, '@', CREATED, '@', LAST_ALTERED) FROM information_schema.ROUTINES "
                             "WHERE ROUTINE_SCHEMA = :base"}) {
        db::Query q(&admin, QString::fromUtf8(text));
        q.ParamByName(QStringLiteral("base")).SetAsString(base);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) out << q.Fields(0).AsString();
    }
    out.sort();
    return out;
}

// The tables the recent subsystems brought: the budget decisions', the supply orders', the entries
// sets' register, the revenue documents the entries set reads and what general accounting receives of
// that set.
const char* const kTablesRecentes[] = {
    "OPERATIONS", "OPERATIONS_DBM", "NUMEROTATION_OPERATIONS", "CODES_OPERATIONS", "COMPTES_EMETTEURS", "DBM",
    "REGROUPEMENTS_DBM_INFO", "HISTORISE_SERVICES_INFO", "HISTORISE_SERVICES_VOTE", "LIGNES_OPERATIONS", "TVA",
    "ARTICLES", "POINTS_LIVRAISON", "MESSAGES", "DESTINATAIRES", "CODES_SERVICES", "SIGNATAIRES",
    "OPERATIONS_PARTICULIERES", "SERIES", "APPROVISIONNEMENTS", "APPROVISIONNEMENTS_ARTICLES", "APPROV_IMPUTATIONS",
    "APPROV_SUR_MARCHE", "APPROV_RECEPT", "APPROV_ART_RECEPT", "APPROV_IMPUT_RECEPT", "APPROV_SUR_MARCHE_RECEPT",
    "TRANSFERTS_ECRITURES", "ORDRES_RECETTES", "ORDRES_ANNUL_RECETTES", "RECETTES_SAISIES", "RECETTES_IMPUTATIONS",
    "ANNULS_RECETTES_SAISIES", "CLIENTS_MEMOIRE", "MEMOIRES", "MEMOIRES_PRESTATIONS", "RECTIFS_MEMOIRE", "FACTURES_EXT",
    "AVOIRS_EXT", "RECETTES_EXTOURNES", "FOURNISSEURS_RECEPTIONNES", "TIERS_RECEPTIONNES", "MEMOIRES_RECEPTIONNES",
    "RECETTES_EXT_RECEPTIONNEES",
};

// Runs one step of a long test and names it when it throws: the server of a loaded machine once
// closed a connection in the middle of the update's test, and the report did not say where.
template <class F>
auto etape(const char* nom, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "step \"" << nom << "\": " << e.what();
        throw;
    }
}

// Whether the update's model base of this base is still there. Only its own: other test programs
// may be updating their bases on the same server at the same moment.
QString modeles(const QString& base) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    db::Query q(admin.get(), "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :modele");
    q.ParamByName("modele").SetAsString(base.left(57) + QStringLiteral("_modele"));
    q.Open();
    return q.Fields(0).AsString();
}

// Takes a new base back to the shape an older version of the suite made: the recent tables dropped,
// the columns and keys added since (the moved reception register's and budget operations' new columns
// among them) dropped,
// a foreign key, a check, a trigger and a routine missing and a routine of an older text.
void takeBackToAnOldShape(db::Connection& admin, const QString& base) {
    admin.Execute("USE `" + base + "`");
    admin.Execute("SET SESSION foreign_key_checks = 0");
    for (const char* t : kTablesRecentes) admin.Execute("DROP TABLE `" + QString::fromLatin1(t) + "`");
    admin.Execute("SET SESSION foreign_key_checks = 1");
    for (const char* s : {
             "ALTER TABLE LIQUIDATIONS_IMPUTATIONS DROP KEY IX_LIQUIDATIONS_IMPUTATIONS_MANDAT, DROP COLUMN MANDAT_ID",
             "ALTER TABLE RECEPTIONS DROP KEY UK_RECEPTIONS_NUMERO, DROP KEY IX_RECEPTIONS_TRANSFERT_ECRITURE, "
             "DROP COLUMN NUMERO, DROP COLUMN ETAB_ORIGINE, DROP COLUMN TRANSFERT_ECRITURE_ID",
             "ALTER TABLE TRANSFERTS_CG DROP KEY UK_TRANSFERTS_CG_NUMERO, DROP COLUMN NUMERO, DROP COLUMN DATE_TRANSFERT",
             "ALTER TABLE CERTIFICATS_REIMPUTATION DROP KEY IX_CERTIFICATS_REIMPUTATION_TRANSFERT, "
             "DROP COLUMN TRANSFERT_ECRITURE_ID",
             "ALTER TABLE ORDRES_REVERSEMENT DROP KEY IX_ORDRES_REVERSEMENT_BORDEREAU, DROP KEY UX_ORDRES_REVERSEMENT_NUMERO, "
             "DROP COLUMN MONTANT",
             "ALTER TABLE MANDATS_EXTOURNES DROP KEY IX_MANDATS_EXTOURNES_RECEPTION, DROP COLUMN RECEPTION_ID, "
             "DROP COLUMN IMPUTATION_ID, DROP COLUMN NO_LIQUIDATION, DROP COLUMN COMPTE_CAP",
             "ALTER TABLE AGENCES DROP COLUMN DISQUETTE_BDF",
             // Before the flags' holders were known by their session's token.
             "ALTER TABLE W_FLAGS DROP COLUMN JETON", "DROP FUNCTION flag_tenu", "DROP FUNCTION flag_verrou",
             "DROP PROCEDURE flag_tenir_session",
             // The budget operations' table, moved to the entries reception's file with many new columns,
             // keys and a foreign key: its four columns of before, and not journalled yet.
             "ALTER TABLE OPERATIONS_BUDGETAIRES DROP FOREIGN KEY FK_OPERATIONS_BUDGETAIRES_RECEPTION, "
             "DROP FOREIGN KEY FK_OPERATIONS_BUDGETAIRES_PRISE_EN_CHARGE, DROP FOREIGN KEY FK_OPERATIONS_BUDGETAIRES_LIAISON, "
             "DROP FOREIGN KEY FK_OPERATIONS_BUDGETAIRES_PAIEMENT, DROP FOREIGN KEY FK_OPERATIONS_BUDGETAIRES_LIAISON_PAIEMENT",
             "ALTER TABLE OPERATIONS_BUDGETAIRES DROP KEY IX_OPERATIONS_BUDGETAIRES_RECEPTION, "
             "DROP KEY IX_OPERATIONS_BUDGETAIRES_DOCUMENT, DROP KEY IX_OPERATIONS_BUDGETAIRES_REFERENCE, "
             "DROP KEY IX_OPERATIONS_BUDGETAIRES_BORDEREAU",
             "DROP TRIGGER jrn_operations_budgetaires_ai", "DROP TRIGGER jrn_operations_budgetaires_au",
             "DROP TRIGGER jrn_operations_budgetaires_ad",
             "DROP TRIGGER jrn_transferts_cg_ai", "DROP TRIGGER jrn_transferts_cg_au", "DROP TRIGGER jrn_transferts_cg_ad",
             "ALTER TABLE ACCEDE DROP FOREIGN KEY FK_ACCEDE_PROFIL",
             "ALTER TABLE MODES_PAIEMENTS DROP CONSTRAINT CK_MODES_PAIEMENTS_LIBELLE",
             "DROP TRIGGER lignes_ecritures_cumul_bi",
             // Before the services' counters followed their budget lines.
             "DROP TRIGGER IMPUTATIONS_SERVICE_AI", "DROP TRIGGER IMPUTATIONS_SERVICE_AU",
             "DROP TRIGGER IMPUTATIONS_SERVICE_AD", "DROP PROCEDURE SERVICE_CUMULS",
             "DROP PROCEDURE controle_cumul_compte",
             "CREATE OR REPLACE FUNCTION message_regle(p_message VARCHAR(100)) RETURNS VARCHAR(100) DETERMINISTIC NO SQL "
             "RETURN p_message",
         })
        admin.Execute(QString::fromUtf8(s));
    QStringList nouvelles;
    db::Query q(&admin, "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = :base AND "
                        "TABLE_NAME = 'OPERATIONS_BUDGETAIRES' AND COLUMN_NAME NOT IN ('OPERATION_BUDGETAIRE_ID', "
                        "'ETSNUM', 'DATE_VALIDATION', 'ETAT_ECRITURE')");
    q.ParamByName("base").SetAsString(base);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) nouvelles << "DROP COLUMN `" + q.Fields(0).AsString() + "`";
    ASSERT_GT(nouvelles.size(), 30);
    admin.Execute("ALTER TABLE OPERATIONS_BUDGETAIRES " + nouvelles.join(", "));
    // Made again, as a table that never had those columns (a quick drop keeps their room in each row).
    admin.Execute("ALTER TABLE OPERATIONS_BUDGETAIRES FORCE");
}

}  // namespace

// The base update brings a base an older version made to the very shape of a base created anew: the
// tables it lacks, their columns in their place, keys, indexes, foreign keys, checks, triggers in their
// order and routines; the data steps fill what the new columns need.
TEST_F(MiseAJour, BringsABaseOfAnOlderShapeToTheShapeOfANewBase) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString neuve = tdb.CreateExtraDatabase(QStringLiteral("neuve"));
    const QString ancienne = tdb.CreateExtraDatabase(QStringLiteral("ancienne"));
    auto admin = tdb.ConnectAdmin();
    const QStringList attendue = etape("shape of a new base", [&] { return shapeOf(*admin, neuve); });
    ASSERT_FALSE(attendue.isEmpty());
    ASSERT_EQ(differences(attendue, shapeOf(*admin, ancienne)), QString());

    etape("back to an old shape", [&] { takeBackToAnOldShape(*admin, ancienne); });
    // Two sets Ledrin sent for one origin and one for another, not numbered yet; a mandated
    // liquidation whose line does not name its mandate yet.
    admin->Execute("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE) VALUES "
                   "(91, '0759909Z', 'RJ'), (92, '0759909Z', 'RJ'), (93, '0759909Z', 'EX')");
    admin->Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, MANDAT_ID) VALUES (77001, '0750001A', 77081)");
    admin->Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, MONTANT) "
                   "VALUES (77091, 77001, 10)");
    // A flag an older program set, holder known by its connection number only.
    admin->Execute("INSERT INTO W_FLAGS (ETABLISSEMENT_ID, FLAG, CONNEXION) VALUES ('0759909Z', 'E', CONNECTION_ID())");
    // A budget whose services' credits and movements nothing kept: an expense and a revenue service.
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE) VALUES (77001, '0759909Z', 'AP')");
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (77001, 77001, 'D'), "
                   "(77002, 77001, 'R'), (77003, 77001, 'D')");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, BUDGETISE, CHARGES_BRUTES, ENGAGEMENTS_EN_COURS, "
                   "REVERSEMENTS, RECETTES_BRUTES, ANNULATIONS_RECETTES) VALUES (77001, 77001, 1000, 100, 50, 10, 0, 0), "
                   "(77002, 77001, 200.5, 0, 0, 0, 0, 0), (77003, 77002, 800, 0, 0, 0, 300, 25)");
    // Bank identifiers stored as they were typed.
    admin->Execute("INSERT INTO `" + ancienne + "`.COMPTES_DEPOTS (COMPTE_DEPOT_ID, RIB, IBAN) VALUES "
                   "(77001, '30041 00001 0123456k020 91', 'FR76 1007-1750 0000 0010 0012 345'), (77002, NULL, NULL)");
    admin->Execute("INSERT INTO `" + ancienne + "`.TENEURS_COMPTES (TENEUR_ID, LIBELLE, IBAN) VALUES "
                   "(77001, 'T', 'fr76 3000 1007 9412 3456 7890 185')");
    ASSERT_NE(differences(attendue, shapeOf(*admin, ancienne)), QString());

    db::ConnectionParams params = tdb.AppParams();
    params.database = ancienne;
    Poste p(params);
    prepare(p);
    etape("first update", [&] { p.admin->MAJBase(); });
    EXPECT_EQ(differences(attendue, shapeOf(*admin, ancienne)), QString());
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(NUMERO ORDER BY TRANSFERT_CG_ID) FROM `" + ancienne + "`.TRANSFERTS_CG "
                     "WHERE ETABLISSEMENT_ID = '0759909Z'"),
              "1,2,1")
        << "the sets sent before are numbered per origin";
    EXPECT_EQ(scalar("SELECT MANDAT_ID FROM `" + ancienne + "`.LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = 77091"),
              "77081");
    EXPECT_EQ(scalar("SELECT CONCAT((SELECT COUNT(*) FROM `" + ancienne + "`.ORIGINES_RECETTES), '/', "
                     "(SELECT COUNT(DISTINCT CODE_OPERATION_ID) FROM `" + ancienne + "`.CODES_OPERATIONS))"),
              "5/7")
        << "a reference table the update creates gets its rows";
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT(SERVICE_ID, ':', CREDITS, '/', MOUVEMENTS) ORDER BY SERVICE_ID) FROM `" +
                     ancienne + "`.SERVICES WHERE SERVICE_ID BETWEEN 77001 AND 77003"),
              "77001:1200.5000/140.0000,77002:800.0000/275.0000,77003:0.0000/0.0000")
        << "the services' counters are computed from their lines once";
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT_WS(',', COALESCE(RIB, '-'), COALESCE(IBAN, '-')) "
                     "ORDER BY COMPTE_DEPOT_ID) FROM `" + ancienne + "`.COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID IN (77001, 77002)), "
                     "(SELECT IBAN FROM `" + ancienne + "`.TENEURS_COMPTES WHERE TENEUR_ID = 77001))"),
              "30041000010123456K02091,FR7610071750000000100012345,-,-|FR7630001007941234567890185")
        << "the bank identifiers are stored in their one form";
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT_WS(':', ETABLISSEMENT_ID, COALESCE(JETON, '-'), `" + ancienne +
                     "`.flag_tenu(CONNEXION, JETON))) FROM `" + ancienne + "`.W_FLAGS"),
              "0759909Z:-:0")
        << "the flag is kept, with no token: no live session holds it";
    EXPECT_EQ(modeles(ancienne), "0") << "the model base is removed";
    EXPECT_TRUE(p.text("SELECT CURRENT_USER()").startsWith("QORUSER2018@"));

    // A second run finds nothing missing: it makes no trigger or routine again and changes no shape.
    const QStringList avant = stamps(*admin, ancienne);
    etape("second update", [&] { p.admin->MAJBase(); });
    EXPECT_EQ(stamps(*admin, ancienne), avant);
    EXPECT_EQ(differences(attendue, shapeOf(*admin, ancienne)), QString());
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(NUMERO ORDER BY TRANSFERT_CG_ID) FROM `" + ancienne + "`.TRANSFERTS_CG "
                     "WHERE ETABLISSEMENT_ID = '0759909Z'"),
              "1,2,1");
}

// An older base's liquidation origins (labels and order as an older version wrote them, one label
// missing): every update writes them as a new base has them.
TEST_F(MiseAJour, GivesAnOlderBasesLiquidationOriginsTheirLabelsAndOrder) {
    const QString attendu = QString::fromUtf8(
        "I:Interne:1,M:Menues dépenses:2,D:DAO comptable:3,R:DAO régisseur:4,X:Sur extourne:5,"
        "P:Liquidations externes:6,E:Externe:7");
    const auto origines = [] {
        return scalar("SELECT GROUP_CONCAT(CONCAT_WS(':', ORIGINE_LIQUIDATION_ID, LIBELLE, TRI) ORDER BY TRI, "
                      "ORIGINE_LIQUIDATION_ID) FROM ORIGINES_LIQUIDATIONS");
    };
    sql("UPDATE ORIGINES_LIQUIDATIONS SET LIBELLE = 'DAO', TRI = 9 WHERE ORIGINE_LIQUIDATION_ID = 'D'");
    sql("UPDATE ORIGINES_LIQUIDATIONS SET LIBELLE = 'Reg.', TRI = 1 WHERE ORIGINE_LIQUIDATION_ID = 'R'");
    sql("DELETE FROM ORIGINES_LIQUIDATIONS WHERE ORIGINE_LIQUIDATION_ID = 'P' AND NOT EXISTS (SELECT 1 FROM "
        "LIQUIDATIONS WHERE ORIGINE = 'P')");
    ASSERT_NE(origines(), attendu);
    Poste p;
    prepare(p);
    p.admin->MAJBase();
    EXPECT_EQ(origines(), attendu);
    // The next update, the version long applied, puts them right again.
    sql("UPDATE ORIGINES_LIQUIDATIONS SET LIBELLE = 'Ext.' WHERE ORIGINE_LIQUIDATION_ID = 'E'");
    p.admin->MAJBase();
    EXPECT_EQ(origines(), attendu);
}

// A column whose type an older base holds otherwise is reported in the log and kept as it is: the
// update never narrows nor changes what holds the users' data. Names in other letter case (older
// files wrote some in lower case) are the same column and the same key to the server.
TEST_F(MiseAJour, AColumnOfAnotherTypeIsReportedAndLeftAsItIs) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString ancienne = tdb.CreateExtraDatabase(QStringLiteral("type"));
    auto admin = tdb.ConnectAdmin();
    admin->Execute("ALTER TABLE `" + ancienne + "`.TRANSFERTS_CG MODIFY ORIGINE VARCHAR(40) NULL, "
                   "CHANGE ETABLISSEMENT_ID etablissement_id VARCHAR(8) NOT NULL, "
                   "RENAME INDEX IX_TRANSFERTS_CG_ETABLISSEMENT TO ix_transferts_cg_etablissement");
    const QStringList avant = shapeOf(*admin, ancienne);
    db::ConnectionParams params = tdb.AppParams();
    params.database = ancienne;
    Poste p(params);
    prepare(p);
    p.admin->MAJBase();
    EXPECT_EQ(differences(avant, shapeOf(*admin, ancienne)), QString());
    EXPECT_TRUE(p.logged("la colonne TRANSFERTS_CG.ORIGINE diffère de sa déclaration"));
}

// An older base kept the sets' dates without their time: the update widens the column in place, each
// set keeping its day (at midnight), and a second run finds nothing to change.
TEST_F(MiseAJour, ADateColumnNowDeclaredWithItsTimeIsWidenedKeepingItsDates) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString ancienne = tdb.CreateExtraDatabase(QStringLiteral("datetime"));
    auto admin = tdb.ConnectAdmin();
    const QStringList attendue = shapeOf(*admin, ancienne);
    admin->Execute("ALTER TABLE `" + ancienne + "`.TRANSFERTS_CG MODIFY DATE_TRANSFERT DATE NULL");
    admin->Execute("INSERT INTO `" + ancienne + "`.TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, "
                   "DATE_TRANSFERT) VALUES (95, '0759909Z', 'TP', 1, '2018-06-14'), (96, '0759909Z', 'TP', 2, NULL)");
    ASSERT_NE(differences(attendue, shapeOf(*admin, ancienne)), QString());
    db::ConnectionParams params = tdb.AppParams();
    params.database = ancienne;
    Poste p(params);
    prepare(p);
    p.admin->MAJBase();
    EXPECT_EQ(differences(attendue, shapeOf(*admin, ancienne)), QString());
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(COALESCE(DATE_TRANSFERT, '-') ORDER BY TRANSFERT_CG_ID) FROM `" + ancienne +
                     "`.TRANSFERTS_CG WHERE TRANSFERT_CG_ID IN (95, 96)"),
              "2018-06-14 00:00:00,-");
    EXPECT_FALSE(p.logged("la colonne TRANSFERTS_CG.DATE_TRANSFERT diffère"));
    p.admin->MAJBase();
    EXPECT_EQ(differences(attendue, shapeOf(*admin, ancienne)), QString());
}

// A base an older version made, with two tables under the names that version gave them, each holding
// its rows and the advances' one journalled under its old name: the update gives them their names, rows
// kept, the foreign keys naming them and their triggers as a new base has them, no empty table beside.
TEST_F(MiseAJour, TablesOfAnOlderNameTakeTheirNameKeepingTheirRows) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    schema::CreateOptions demo;
    demo.demo = true;
    const QString ancienne = tdb.CreateExtraDatabase(QStringLiteral("noms"), demo);
    auto admin = tdb.ConnectAdmin();
    const QStringList attendue = shapeOf(*admin, ancienne);
    const QString avances = "SELECT GROUP_CONCAT(CONCAT_WS(':', HABILITATION_VAVUV_ID, COALESCE(COMPTE_HABILITATION_ID, '-'), "
                            "COALESCE(COMPTE_SUIVI_ID, '-'), PERIODICITE_JUSTIFS, COALESCE(SERVICE_REFERENCE_ID, '-'), "
                            "DEPENSES_MENSUELLES, AVANCE) ORDER BY HABILITATION_VAVUV_ID) FROM `" + ancienne + "`.%1";
    const QString types = "SELECT GROUP_CONCAT(CONCAT_WS(':', TYPE_HABILITATION_ID, LIBELLE) ORDER BY TYPE_HABILITATION_ID) "
                          "FROM `" + ancienne + "`.%1";
    const QString lignesAvances = scalar(avances.arg("HABILITATIONS_REGIES_AVANCES"));
    const QString lignesTypes = scalar(types.arg("TYPE_HABILITATIONS"));
    ASSERT_FALSE(lignesAvances.isEmpty());
    ASSERT_FALSE(lignesTypes.isEmpty());

    admin->Execute("USE `" + ancienne + "`");
    admin->Execute("RENAME TABLE HABILITATIONS_REGIES_AVANCES TO HABILITATIONS_AVANCES, "
                   "TYPE_HABILITATIONS TO TYPES_HABILITATIONS");
    for (const char* t : {"ai", "au", "ad"})
        admin->Execute(QStringLiteral("DROP TRIGGER jrn_habilitations_regies_avances_%1").arg(QLatin1String(t)));
    schema::JournalTable(*admin, QStringLiteral("HABILITATIONS_AVANCES"), {QStringLiteral("HABILITATION_VAVUV_ID")});
    ASSERT_EQ(scalar(avances.arg("HABILITATIONS_AVANCES")), lignesAvances);
    ASSERT_NE(differences(attendue, shapeOf(*admin, ancienne)), QString());

    db::ConnectionParams params = tdb.AppParams();
    params.database = ancienne;
    Poste p(params);
    prepare(p);
    p.admin->MAJBase();
    EXPECT_EQ(differences(attendue, shapeOf(*admin, ancienne)), QString());
    EXPECT_EQ(scalar(avances.arg("HABILITATIONS_REGIES_AVANCES")), lignesAvances);
    EXPECT_EQ(scalar(types.arg("TYPE_HABILITATIONS")), lignesTypes);
    // The application's own change of an advance is journalled once, under the table's name.
    admin->Execute("DELETE FROM W_JOURNAL");
    p.conn().Execute("UPDATE HABILITATIONS_REGIES_AVANCES SET AVANCE = AVANCE + 1 WHERE HABILITATION_VAVUV_ID = " +
                     lignesAvances.section(':', 0, 0));
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(TABLE_NOM) FROM `" + ancienne + "`.W_JOURNAL"), "HABILITATIONS_REGIES_AVANCES");
}

// An older base whose rows break a key the suite added (a unique key, a foreign key): the update
// stops on that key, says which table, key and statement, and why; the base keeps its rows and works
// on; once the rows are put right, the update goes through.
TEST_F(MiseAJour, AKeyThatOldRowsBreakIsRefusedClearlyAndTheBaseKeepsWorking) {
    struct Cas {
        const char *nom, *ancienne, *lignes, *message, *cle, *lecture, *lu, *correction;
    };
    const Cas cas[] = {
        {"doublons", "ALTER TABLE TRANSFERTS_CG DROP KEY UK_TRANSFERTS_CG_NUMERO",
         "INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO) VALUES "
         "(81, '0759909Z', 'RJ', 4), (82, '0759909Z', 'RJ', 4)",
         "Mise à jour de la base impossible sur TRANSFERTS_CG : des lignes de la table TRANSFERTS_CG ont la même valeur "
         "pour les colonnes d'une clé unique ; corrigez ces doublons puis relancez la mise à jour. Instruction : ALTER TABLE",
         "UK_TRANSFERTS_CG_NUMERO",
         "SELECT GROUP_CONCAT(NUMERO ORDER BY TRANSFERT_CG_ID) FROM TRANSFERTS_CG WHERE ETABLISSEMENT_ID = '0759909Z'",
         "4,4", "UPDATE TRANSFERTS_CG SET NUMERO = 6 WHERE TRANSFERT_CG_ID = 82"},
        {"orphelins", "ALTER TABLE ACCEDE DROP FOREIGN KEY FK_ACCEDE_PROFIL",
         "INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (999, '0759909Z', 999)",
         "Mise à jour de la base impossible sur ACCEDE : des lignes de la table ACCEDE désignent des lignes absentes de la "
         "table que nomme une clé étrangère ; corrigez-les puis relancez la mise à jour. Instruction : ALTER TABLE",
         "FK_ACCEDE_PROFIL", "SELECT PROFIL_ID FROM ACCEDE WHERE UTILISATEUR_ID = 999", "999",
         "DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 999"},
    };
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    const QStringList attendue = shapeOf(*admin, tdb.CreateExtraDatabase(QStringLiteral("neuve")));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString ancienne = tdb.CreateExtraDatabase(QString::fromUtf8(c.nom));
        admin->Execute("USE `" + ancienne + "`");
        admin->Execute(QString::fromUtf8(c.ancienne));
        admin->Execute("SET SESSION foreign_key_checks = 0");
        admin->Execute(QString::fromUtf8(c.lignes));
        admin->Execute("SET SESSION foreign_key_checks = 1");
        db::ConnectionParams params = tdb.AppParams();
        params.database = ancienne;
        Poste p(params);
        prepare(p);
        try {
            p.admin->MAJBase();
            ADD_FAILURE() << "the rows must stop the update";
        } catch (const EQorError& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.message))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.cle))) << e.Message().toStdString();
        }
        EXPECT_TRUE(p.logged(QString::fromUtf8(c.cle)));
        EXPECT_EQ(modeles(ancienne), "0");
        // The application works on the base as before, its rows kept.
        EXPECT_TRUE(p.text("SELECT CURRENT_USER()").startsWith("QORUSER2018@"));
        EXPECT_EQ(p.text(QString::fromUtf8(c.lecture)), QString::fromUtf8(c.lu));
        p.conn().Execute("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO) VALUES "
                         "(83, '0759909Z', 'RJ', 5)");
        p.conn().Execute(QString::fromUtf8(c.correction));
        p.admin->MAJBase();
        EXPECT_EQ(differences(attendue, shapeOf(*admin, ancienne)), QString());
    }
}

// A base made before the application account was narrowed: its account holds every right on the base,
// on one of its tables and on a routine, and PROCESS on the server. The update leaves it the rights
// the programs use, and the programs still work through it.
TEST_F(MiseAJour, BringsAnOlderBasesApplicationAccountDownToTheRightsTheProgramsUse) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString ancien = "QORANC_" + QString::number(::getpid());
    const QString compteAncien = "'" + ancien + "'@'127.0.0.1'";
    const QString base = "`" + tdb.Name() + "`";
    auto admin = tdb.ConnectAdmin();
    admin->Execute("CREATE OR REPLACE USER " + compteAncien + " IDENTIFIED BY 'ancien-Zq9'");
    admin->Execute("GRANT ALL PRIVILEGES ON " + base + ".* TO " + compteAncien);
    admin->Execute("GRANT ALL PRIVILEGES ON " + base + ".W_FLAGS TO " + compteAncien + " WITH GRANT OPTION");
    admin->Execute("GRANT EXECUTE ON FUNCTION " + base + ".journal_marque TO " + compteAncien);
    admin->Execute("GRANT PROCESS ON *.* TO " + compteAncien);
    const auto droits = [&] {
        QStringList lignes;
        db::Query q(admin.get(), "SHOW GRANTS FOR " + compteAncien);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            if (!q.Fields(0).AsString().startsWith("GRANT USAGE ON *.*")) lignes << q.Fields(0).AsString();
        return lignes;
    };
    ASSERT_EQ(droits().size(), 4);
    db::ConnectionParams params = tdb.AppParams();
    params.user = ancien;
    params.password = "ancien-Zq9";
    {
        Poste p(params);
        prepare(p);
        p.admin->MAJBase();
        EXPECT_EQ(droits(), QStringList({"GRANT SELECT, INSERT, UPDATE, DELETE, CREATE TEMPORARY TABLES, EXECUTE ON " +
                                         base + ".* TO `" + ancien + "`@`127.0.0.1`"}));
        // Its password is kept: the application reconnected with it.
        EXPECT_TRUE(p.text("SELECT CURRENT_USER()").startsWith(ancien + "@"));
        // The update's own maintenance session may still be listed for a moment.
        bool seul = false;
        for (int essai = 0; essai < 50 && !(seul = p.admin->JeSuisSeulBase()); ++essai)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(seul);
        EXPECT_TRUE(p.admin->LiberationReseau());
        EXPECT_EQ(p.text("SELECT COUNT(*) FROM W_FLAGS"), "0");
        // No table of the base can be dropped or altered through it any more.
        for (const char* ddl : {"DROP TABLE W_FLAGS", "ALTER TABLE W_FLAGS ADD COLUMN X INT", "DROP FUNCTION journal_marque"})
            EXPECT_THROW(p.conn().Execute(QString::fromLatin1(ddl)), db::DbError) << ddl;
    }
    admin->Execute("DROP USER " + compteAncien);
}

// Without a reader of its own, the update reads the secret the suite's way (the owner-only file).
TEST_F(MiseAJour, TheDefaultReaderIsTheSuitesMaintenancePasswordReader) {
    Poste p;
    p.admin->SetCompteMaintenance(compte);
    p.admin->SetCheminSecretMaintenance(cheminSecret);
    p.admin->MAJBase();
    EXPECT_EQ(updated(), "1/61/61/1");
}

TEST_F(MiseAJour, ASecretFileOpenToOthersFailsTheUpdateWithItsMessage) {
    ASSERT_EQ(::chmod(QFile::encodeName(cheminSecret).constData(), 0644), 0);
    Poste p;
    prepare(p);
    try {
        p.admin->MAJBase();
        FAIL() << "the update must fail";
    } catch (const EQorError& e) {
        EXPECT_TRUE(e.Message().startsWith("Mot de passe du compte de maintenance introuvable : le fichier désigné par "
                                           "la clé SECRET_MAINT"));
        EXPECT_FALSE(e.Message().contains(secret));
    }
    EXPECT_EQ(updated(), "0/60,61/60,61/0");
    EXPECT_TRUE(p.dm->MyConnection().Connected());
    EXPECT_TRUE(p.text("SELECT CURRENT_USER()").startsWith("QORUSER2018@"));
    for (const LogLine& l : p.log) EXPECT_FALSE(l.text.contains(secret));
}

TEST_F(MiseAJour, ARefusedMaintenanceLoginStillGivesTheApplicationItsConnectionBack) {
    config::IniFile::OpenSecret(cheminSecret).WriteString("MAINTENANCE", "MOT_DE_PASSE", "pas-le-bon");
    Poste p;
    prepare(p);
    try {
        p.admin->MAJBase();
        FAIL() << "the maintenance login must be refused";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.code(), 1045u);
        EXPECT_FALSE(e.text().contains("pas-le-bon"));
    }
    EXPECT_TRUE(p.text("SELECT CURRENT_USER()").startsWith("QORUSER2018@"));
    EXPECT_EQ(updated(), "0/60,61/60,61/0");
}

TEST_F(MiseAJour, OnlyTheMaintenanceConnectionsReadTheMaintenanceSecret) {
    Poste p;
    prepare(p);
    ASSERT_TRUE(p.admin->VerifAdministrateur("admin"));
    p.admin->Classe4();
    EXPECT_EQ(lectures, 0);
    // The count of the base's sessions is made as the maintenance account.
    p.admin->JeSuisSeulBase();
    EXPECT_EQ(lectures, 1);
    p.admin->MAJBase();
    EXPECT_EQ(lectures, 2);
}
