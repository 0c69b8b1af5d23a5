// The login: name and password against the users and their rights in module 2; letter case and
// blanks never matter; typed text never changes the statement; the OK step's outcomes and messages,
// the missing access told only to a user whose password is right.
#include <gtest/gtest.h>

#include "framework/globals.h"
#include "framework/login.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "framework/data_module.h"
#include "platform/db/statement.h"
#include "framework/tests/rights_fixture.h"
#include "framework/user.h"

using namespace qor;
using qor::testing::RightsFixture;

namespace {

// Each test gets a fresh connection, a scripted message box and a list of log lines, and starts
// and ends with no current user. The database is loaded once for the suite and shared by all the
// tests, so a test that empties or renames a table has to put it back itself.
class Login : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { RightsFixture::Load(); }
    void SetUp() override {
        dm = qor::testing::ConnectMain();
        // The module's log is redirected into this fixture's own list, so the failure tests can
        // check the level, text and tag of the last line without seeing lines from other tests.
        dm->SetLog([this](char level, const QString& text, const QString& tag) {
            log.push_back({level, text, tag});
        });
        LibererUtilisateurCourant();
    }
    void TearDown() override { LibererUtilisateurCourant(); }

    struct Line {
        char level;
        QString text, tag;
    };
    std::unique_ptr<TdmMain> dm;
    std::vector<Line> log;
    ScriptedMessageDialog box;
    // Must stay declared after box: members are built in declaration order and destroyed in
    // reverse, so the box exists before it is installed and outlives the installation.
    ScopedMessageDialog installed{box};
};

}  // namespace

TEST_F(Login, NameAndPasswordAgainstUsersWithRightsInTheModule) {
    struct Case {
        const char* nom;
        const char* motDePasse;
        int utilisateur;  // -1: refused
    };
    // The O'BRIEN row has to succeed: that user's actual password contains quotes, so acceptance
    // shows the text is compared literally. The three rows after it have to fail; if a typed quote
    // could end the string in the statement, their OR conditions would hold for every user.
    for (const Case& c : {
             Case{"DUPONT", "Secret1", RightsFixture::kDupont},
             Case{" dupont ", "  SECRET1 ", RightsFixture::kDupont},  // case and blanks ignored
             Case{"Martin", "secret1", RightsFixture::kMartin},
             Case{"DUPONT", "Secret2", -1},                            // wrong password
             Case{"DURAND", "Secret1", -1},                            // unknown user
             Case{"BUDGET", "Budget1", -1},                            // no menu line of module 2
             Case{"TORVANE", "Admin1", -1},                            // the administrator has no access
             Case{"O'BRIEN", "x' OR '1'='1", RightsFixture::kObrien},  // quotes are plain text
             Case{"DUPONT' OR '1'='1", "x", -1},
             Case{"' OR 1=1 -- ", "' OR 1=1 -- ", -1},
             Case{"DUPONT", "' OR '1'='1", -1},
         }) {
        // An accepted case leaves its user in the global UtilisateurCourant. Without this release,
        // a refused case that follows would find the previous user there and fail its nullptr
        // check.
        LibererUtilisateurCourant();
        const bool ok = VerifUtilisateur(QString::fromUtf8(c.nom), QString::fromUtf8(c.motDePasse));
        EXPECT_EQ(ok, c.utilisateur >= 0) << c.nom << " / " << c.motDePasse;
        // A refusal leaves no user object, so the checks on identity and rights below apply to the
        // accepted cases alone.
        if (c.utilisateur < 0) {
            EXPECT_EQ(UtilisateurCourant, nullptr) << c.nom;
            continue;
        }
        // ASSERT rather than EXPECT, because the next lines dereference the pointer.
        ASSERT_NE(UtilisateurCourant, nullptr) << c.nom;
        EXPECT_EQ(UtilisateurCourant->UtilisateurId(), c.utilisateur);
        // The comparison ignores case and blanks but the name kept does not: " dupont " logs in as
        // kDupont and NomLogin still returns " dupont " with both blanks.
        EXPECT_EQ(UtilisateurCourant->NomLogin(), QString::fromUtf8(c.nom));  // as typed
        EXPECT_EQ(UtilisateurCourant->ProfilId(), -1);                        // no establishment yet
        // Rights come with a profile, and the profile with an establishment. With ProfilId at -1,
        // any action asked for here has no access, even for a user who has rights in the module.
        EXPECT_EQ(UtilisateurCourant->GetNiveauAcces(QStringLiteral("ActionBalance")), fmNone);
    }
    // The users table is intact after the attempts above.
    EXPECT_EQ(db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT COUNT(*) FROM UTILISATEURS")), 5);
}

TEST_F(Login, StoredPasswordsAreSaltedHashes) {
    auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID IN (1, 2) ORDER BY 1"));
    // Both rows must be there before First and Next are used to read them.
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    const QString dupont = q->Fields(0).AsString();
    q->Next();
    const QString martin = q->Fields(0).AsString();
    EXPECT_NE(dupont, martin);  // same password, different salts
    // The search ignores case because the login does too: the password could have been stored
    // folded to one case, and either form would have to be found here.
    for (const QString& h : {dupont, martin})
        EXPECT_FALSE(h.contains(QLatin1String("SECRET1"), Qt::CaseInsensitive));
}

TEST_F(Login, OkStepAcceptsAndKeepsTheNameOnlyWhenAsked) {
    QStringList saved;
    // The callback stands for the saving of the name. Collecting its calls in a list shows both
    // whether it ran and what it was given.
    const auto save = [&](const QString& n) { saved << n; };
    EXPECT_EQ(ValiderConnexion(QStringLiteral(" Dupont"), QStringLiteral("secret1"), false, save),
              LoginOutcome::Accepted);
    EXPECT_TRUE(saved.isEmpty());
    // NomUtilisateur is set even though the fourth argument is false: that flag governs only the
    // call to save, not the name kept in memory. The leading blank survives, as in NomLogin.
    EXPECT_EQ(NomUtilisateur, QStringLiteral(" Dupont"));
    EXPECT_EQ(ValiderConnexion(QStringLiteral(" Dupont"), QStringLiteral("secret1"), true, save),
              LoginOutcome::Accepted);
    // One entry after two accepted logins: the first, with false, added nothing and the second,
    // with true, added the name once.
    EXPECT_EQ(saved, QStringList{QStringLiteral(" Dupont")});
    EXPECT_TRUE(box.Messages().empty());
}

// A wrong password, or an unknown name, gets the module's warning whatever the user's rights; only the
// right password of a user without access to the module this year learns why, and where it is given.
TEST_F(Login, OkStepRefusesWithTheModulesWarningOrTheMissingAccess) {
    const QString motDePasse = QStringLiteral("Le nom d'utilisateur ou le mot de passe n'est pas valide pour ce Module. "
                                              "Vérifiez votre saisie ou annulez.");
    const QString sansAcces = QStringLiteral("Vous n'avez accès à ce module dans aucun établissement pour cet exercice. "
                                             "L'administrateur vous le donne dans Torvane, menu « Administration », "
                                             "« Utilisateurs et Profils ».");
    // The attendu member is a reference to one of the two strings above, so those must outlive the
    // table. BUDGET appears with a wrong and a right password to show that the missing access is
    // told only once the password has matched.
    const struct {
        const char* nom;
        const char* motDePasse;
        const QString& attendu;
    } cas[] = {
        {"DUPONT", "Secret2", motDePasse},   // wrong password of a user with access
        {"DURAND", "Secret1", motDePasse},   // unknown name
        {"BUDGET", "Budget2", motDePasse},   // wrong password of a user without access
        {"BUDGET", "Budget1", sansAcces},    // right password, no access to module 2
        {" budget ", "BUDGET1", sansAcces},  // compared as the login compares
    };
    for (const auto& c : cas) {
        // Clearing the box for each case makes the count of 1 below apply to this attempt alone.
        box.Clear();
        // Saving is asked for with true, so the callback would run if a refusal reached that step,
        // and FAIL would then report it.
        EXPECT_EQ(ValiderConnexion(QString::fromUtf8(c.nom), QString::fromUtf8(c.motDePasse), true,
                                   [](const QString&) { FAIL() << "nothing is saved on a refusal"; }),
                  LoginOutcome::Refused)
            << c.nom;
        ASSERT_EQ(box.Messages().size(), 1u) << c.nom;
        EXPECT_EQ(box.Last().kind, mtWarning);
        EXPECT_EQ(box.Last().text, c.attendu) << c.nom << " / " << c.motDePasse;
        EXPECT_EQ(UtilisateurCourant, nullptr);
    }
}

TEST_F(Login, WithoutAgencyTheDialogClosesTheProgram) {
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    c->Execute(QStringLiteral("DELETE FROM AGENCES"));
    // Name and password are valid, so the empty AGENCES table alone decides the outcome. The
    // result is kept in a variable and checked only after the agencies are back, since the other
    // tests share them.
    const LoginOutcome outcome =
        ValiderConnexion(QStringLiteral("DUPONT"), QStringLiteral("Secret1"), true, {});
    c->Execute(QStringLiteral(
        "INSERT INTO AGENCES (AGENCE_ID, CCP_ID) VALUES ('0750001A', 10), ('0990001Z', NULL)"));
    EXPECT_EQ(outcome, LoginOutcome::NoAgency);
    EXPECT_EQ(box.Last().text,
              QStringLiteral("Aucune agence comptable. Utilisez l'administrateur QOR pour la définir."));
    EXPECT_EQ(UtilisateurCourant, nullptr);
}

TEST_F(Login, UnreadableUsersCountAsNoneAndAreLogged) {
    // Closing the connection makes the query on the users fail. ExisteUtilisateurs then returns
    // false instead of letting the error out, so a caller can tell "no users" from "unreadable
    // users" only by the log.
    dm->CloseConnection();
    EXPECT_FALSE(ExisteUtilisateurs());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().level, 'E');
    // Only the fixed beginning is compared; what follows the dash depends on the error met.
    EXPECT_TRUE(log.back().text.startsWith(
        QStringLiteral("LEDR : Erreur à la vérification de l'existence d'utilisateurs  - ")));
    EXPECT_EQ(log.back().tag, QStringLiteral("TdmMain.ExisteUtilisateurs"));
}

TEST_F(Login, ACheckThatFailsIsLoggedAndTheDialogStaysOpen) {
    // Agencies readable, users not: the user check itself fails.
    auto c = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // The administration connection has to select the test database itself before the unqualified
    // table names in the RENAME statements can be resolved.
    c->Execute(QStringLiteral("USE `") + qor::testing::TestDatabase::Instance().Name() + QLatin1Char('`'));
    c->Execute(QStringLiteral("RENAME TABLE UTILISATEURS TO UTILISATEURS_CACHES"));
    const LoginOutcome outcome =
        ValiderConnexion(QStringLiteral("DUPONT"), QStringLiteral("Secret1"), true, {});
    // The table gets its name back before the first check, because the following tests read the
    // same users.
    c->Execute(QStringLiteral("RENAME TABLE UTILISATEURS_CACHES TO UTILISATEURS"));
    EXPECT_EQ(outcome, LoginOutcome::Error);
    EXPECT_EQ(box.Last().text,
              QStringLiteral("Une erreur est survenue à la validation de la connexion. Si elle persiste, "
                             "veuillez annuler la connexion."));
    ASSERT_FALSE(log.empty());
    // This failure is logged at level 'I', unlike the failed existence check, which uses 'E'. The
    // user learns of it from the box and the outcome is Error, not Refused.
    EXPECT_EQ(log.back().level, 'I');
    EXPECT_TRUE(log.back().text.startsWith(
        QStringLiteral("LEDR : Erreur lors du renseignement du login utilisateur : ")));
    EXPECT_EQ(log.back().tag, QStringLiteral("TfrmConnexion.btOKClick"));
}

TEST_F(Login, WarningWhenNoUserIsDefined) {
    // With users loaded the warning is an empty string, which means there is nothing to show. Once
    // the connection is closed, the unreadable users count as none and the same function returns
    // the text.
    EXPECT_TRUE(AvertissementSansUtilisateur().isEmpty());
    dm->CloseConnection();
    EXPECT_EQ(AvertissementSansUtilisateur(),
              QStringLiteral("Aucun utilisateur n'est défini. Utilisez l'administrateur QOR pour en créer."));
}

TEST_F(Login, DemonstrationUsersLogInWithTheirDocumentedPasswords) {
    auto params = qor::testing::TestDatabase::Instance().AppParams();
    // The parameters are those of the test database except for the name, so the demonstration data
    // lives in a database of its own and the shared users stay untouched.
    params.database =
        qor::testing::TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("demo"), {true});
    TdmMain demo;
    demo.OpenConnection(params);
    // VerifUtilisateur takes no module argument and works on the registered one, so the
    // demonstration module has to be registered before the checks.
    SetDmMain(&demo);
    EXPECT_TRUE(VerifUtilisateur(QStringLiteral("admin"), QStringLiteral("admin")));
    EXPECT_TRUE(VerifUtilisateur(QStringLiteral("INTENDANT"), QStringLiteral("Intendant")));
    EXPECT_FALSE(
        VerifUtilisateur(QStringLiteral("TORVANE"), QStringLiteral("admin")));  // no access to this program
    // CheckPassword compares a typed password with a stored hash and knows nothing of rights, so
    // it can succeed where VerifUtilisateur refuses for lack of access.
    EXPECT_TRUE(CheckPassword(
        QStringLiteral("admin"),
        db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = 0"))
            ->Fields(0)
            .AsString()));
    // The user is released and the fixture's module registered again while demo still exists. It
    // is destroyed at the end of this test, and the registered pointer would otherwise refer to a
    // dead object when TearDown runs.
    LibererUtilisateurCourant();
    SetDmMain(dm.get());
}
