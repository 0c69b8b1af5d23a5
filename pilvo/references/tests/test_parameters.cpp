// The establishment and application parameters against the base: the SIRET rule, the checks of OK in
// their order, the ministry and collectivity created once and reused, a change by another user, a
// failed save that keeps nothing and lets the next one through, the clean-up; the working date's
// bounds and the password stored only as its hash.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "framework/password.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/references/application_parameters.h"
#include "pilvo/references/establishment_parameters.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::references;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// The connection is opened at the first call and kept for the whole run. It is separate from the
// one the tested modules use through ProgramState, so what a test reads here is what a save has
// committed, and what it writes here arrives as another user's change.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// Narrows the 64-bit scalar to int, which is enough for the row counts and small fixture ids
// compared here.
int compte(const QString& sql) { return static_cast<int>(db::ScalarInteger(base(), sql)); }

// A valid SIRET (Luhn over 14 digits): 73282932000074.
const QString kSiret = QStringLiteral("73282932000074");

// Puts the link tables and the tested fields of establishment 0750001A back to a known state
// before each test, then opens a fresh module on them. The module under test remembers what it
// last loaded, so sharing one between tests would carry that memory over.
class Parameters : public ::testing::Test {
  protected:
    // Runs once for the suite, not once per test: a field of ETABLISSEMENTS that SetUp does not
    // reset keeps the value an earlier test gave it.
    static void SetUpTestSuite() { SeedEstablishments(); }

    void SetUp() override {
        auto& c = base();
        // With the checks on, emptying these tables would depend on their order and on the rows
        // that point at them. The setting belongs to the session, and base() is reused by the
        // tests, so it has to be switched on again after the deletes.
        c.Execute("SET FOREIGN_KEY_CHECKS = 0");
        // Clears the links of every establishment by hand, because MySQL does not look back at
        // existing rows when the checks return. It also leaves 0750001A as the sole user of
        // ministry 2 and collectivity 5, which the clean-up test relies on.
        c.Execute("UPDATE ETABLISSEMENTS SET MINISTERE_ID = NULL, COLLECTIVITE_ID = NULL");
        for (const char* t : {"MINISTERE", "COLLECTIVITES", "DEPARTEMENTS", "REGIONS"})
            c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        c.Execute("SET FOREIGN_KEY_CHECKS = 1");
        // A trigger belongs to the database and outlives the connection that made it. Dropping it
        // here as well as in TearDown covers a run that stopped halfway.
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TRIGGER IF EXISTS TEST_REFUSE_MINISTERE");
        c.Execute("INSERT INTO DEPARTEMENTS (DEPARTEMENT_ID, LIBELLE) VALUES ('075', 'PARIS'), ('099', 'AUTRE')");
        c.Execute("INSERT INTO REGIONS (REGION_ID, LIBELLE) VALUES (11, 'ILE-DE-FRANCE'), (99, 'AUTRE')");
        // Ministry 2 is the one the establishment is linked to below; ministry 1 exists without
        // being linked, so a test can switch to it without creating a row.
        c.Execute("INSERT INTO MINISTERE (MINISTERE_ID, LIBELLE, LIBELLE_ABREGE) VALUES (1, 'EDUCATION NATIONALE', 'MEN'), "
                  "(2, 'AGRICULTURE', 'AGRI')");
        // The label equals that of region 11 in REGIONS, so the loaded parameters pass the check
        // against the list of regions.
        c.Execute("INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, COLLECTIVITE, LIBELLE, REGION_ID) VALUES "
                  "(5, 'REGION', 'ILE-DE-FRANCE', 11)");
        // PAIEMENT_EX_ANT starts at NULL and EPCP at an empty string, so a test can see how
        // loading reads them and what a save writes in their place.
        c.Execute("UPDATE ETABLISSEMENTS SET MINISTERE_ID = 2, COLLECTIVITE_ID = 5, SIRET = '73282932000074', "
                  "PAIEMENT_EX_ANT = NULL, EPCP = '' WHERE ETABLISSEMENT_ID = '0750001A'");
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmEtablissement>(*state->dm, state->Context());
    }
    // The module goes before the state because it was built on the state's data module.
    void TearDown() override {
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TRIGGER IF EXISTS TEST_REFUSE_MINISTERE");
        dm.reset();
        state.reset();
    }

    // Declared before dm on purpose: members are destroyed in reverse order, so the state outlives
    // the module even where TearDown has not reset them.
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmEtablissement> dm;
};

}  // namespace

// Worked sum for 73282932000074: the first digit and every second one after it are doubled, with 9
// taken off above 9, giving 5+4+4+6+0+0+5 = 24. The other digits give 3+8+9+2+0+0+4 = 26. The
// total is 50, a multiple of ten.
TEST(SiretRule, WeightedSumMultipleOfTen) {
    EXPECT_TRUE(TdmEtablissement::ControleSiret(kSiret));
    // The same number with its last digit changed by 1 to 9 fails.
    for (int d = 1; d <= 9; ++d) {
        // The last digit is not doubled, so moving it by d moves the sum by d modulo ten, and no d
        // from 1 to 9 brings it back to a multiple of ten. The remainder keeps it one digit: 4 + 6
        // gives 0, 4 + 7 gives 1.
        QString s = kSiret;
        s[13] = QChar(u'0' + (s.at(13).digitValue() + d) % 10);
        EXPECT_FALSE(TdmEtablissement::ControleSiret(s)) << s.toStdString();
    }
    // Zero is a multiple of ten, so the sum alone would let fourteen zeros through; the rule has
    // to refuse them separately.
    EXPECT_FALSE(TdmEtablissement::ControleSiret(QStringLiteral("00000000000000")));  // sum 0
    EXPECT_FALSE(TdmEtablissement::ControleSiret(QStringLiteral("7328293200007A")));
}

// The ministry and the collectivity are stored as ids 2 and 5; the loaded structure carries their
// labels instead, and those labels are what a save later turns back into ids.
TEST_F(Parameters, LoadingReadsTheEstablishmentWithItsLinks) {
    const TParametresEtablissement p = dm->Charger();
    EXPECT_EQ(p.patronyme, QStringLiteral("LYCEE CONDORCET"));
    EXPECT_EQ(p.ministere, QStringLiteral("AGRICULTURE"));
    EXPECT_EQ(p.genreCollectivite, QStringLiteral("REGION"));
    EXPECT_EQ(p.collectivite, QStringLiteral("ILE-DE-FRANCE"));
    EXPECT_TRUE(p.epcp);  // an empty follow-up flag counts as followed
}

// Takes valid parameters, spoils one thing per case and looks at the first refusal returned. The
// wording and the tab are both compared, since the tab tells the window where to take the user.
TEST_F(Parameters, ChecksOfOkInTheirOrder) {
    const TParametresEtablissement bon = dm->Charger();
    struct Cas {
        const char* quoi;
        std::function<void(TParametresEtablissement&)> changer;
        QString message;
        RefusEtablissement::Onglet onglet;
    };
    using R = RefusEtablissement;
    // An empty message means the case must be accepted; its tab is then a filler that is not
    // compared. The blanks in the SIRET cases matter: three blanks count as a missing number,
    // while blanks between digits are ignored.
    const Cas cas[] = {
        {"valid", [](TParametresEtablissement&) {}, QString(), R::General},
        {"no collectivity", [](TParametresEtablissement& p) { p.collectivite.clear(); },
         "Vous n'avez pas renseigné la collectivité de rattachement", R::Rattachement},
        {"no kind", [](TParametresEtablissement& p) { p.genreCollectivite.clear(); },
         "Vous n'avez pas renseigné le type de collectivité de rattachement", R::Rattachement},
        {"unknown département",
         [](TParametresEtablissement& p) {
             // The kind has to change along with the name, because it decides which list the name
             // is looked up in: DEPARTEMENTS here, REGIONS for the kind the fixture stores.
             p.genreCollectivite = "DEPARTEMENT";
             p.collectivite = "ATLANTIDE";
         },
         "Le département doit exister dans la liste des départements", R::Rattachement},
        {"département in another case",
         [](TParametresEtablissement& p) {
             p.genreCollectivite = "DEPARTEMENT";
             p.collectivite = "paris";
         },
         QString(), R::General},
        {"unknown région", [](TParametresEtablissement& p) { p.collectivite = "NARNIA"; },
         "La région doit exister dans la liste des régions", R::Rattachement},
        {"bad IBAN", [](TParametresEtablissement& p) { p.iban = "FR76 3000 6000 0112 3456 7890 188"; },
         "I.B.A.N. Incorrect.", R::Autres},
        {"bad RIB", [](TParametresEtablissement& p) { p.rib = "30006 00001 12345678901 00"; }, "Numéro de compte incorrect",
         R::Autres},
        {"no SIRET", [](TParametresEtablissement& p) { p.siret = "   "; }, "Le Numéro SIRET est obligatoire.", R::Autres},
        {"bad SIRET", [](TParametresEtablissement& p) { p.siret = "732 829 320 00075"; }, "Numéro SIRET incorrect",
         R::Autres},
        {"SIRET typed with blanks", [](TParametresEtablissement& p) { p.siret = "732 829 320 00074"; }, QString(),
         R::General},
    };
    for (const Cas& c : cas) {
        // Each case works on its own copy, so one case's change does not reach the next.
        TParametresEtablissement p = bon;
        c.changer(p);
        const auto refus = dm->Controler(p);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(refus.empty()) << c.quoi << ": " << (refus.empty() ? "" : refus.front().message.toStdString());
            continue;
        }
        // An assertion rather than an expectation, because front() on an empty list is undefined.
        // It ends the test, so the cases after a failing one are not run.
        ASSERT_FALSE(refus.empty()) << c.quoi;
        EXPECT_EQ(refus.front().message, c.message) << c.quoi;
        EXPECT_EQ(refus.front().onglet, c.onglet) << c.quoi;
    }
}

// The collectivity the establishment already has passes, even when its label is not the list's own;
// another unknown label of that kind does not.
TEST_F(Parameters, TheStoredCollectivityPassesAsItIs) {
    // The stored label now differs from 'ILE-DE-FRANCE' in REGIONS, so the list alone would refuse
    // it. It passes because it is the label the establishment is already linked to.
    base().Execute("UPDATE COLLECTIVITES SET LIBELLE = 'Région Ile-de-France' WHERE COLLECTIVITE_ID = 5");
    TParametresEtablissement p = dm->Charger();
    EXPECT_TRUE(dm->Controler(p).empty());
    p.collectivite = QStringLiteral("Région Centre");
    ASSERT_FALSE(dm->Controler(p).empty());
    EXPECT_EQ(dm->Controler(p).front().message, QStringLiteral("La région doit exister dans la liste des régions"));
    // Loaded again to get rid of the refused label. The save must find row 5 by its unusual label:
    // a new row would change the id read below.
    p = dm->Charger();
    dm->Enregistrer(p);
    EXPECT_EQ(compte("SELECT COLLECTIVITE_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), 5);
}

// Enregistrer is called without Controler, so this shows what the save does by itself: find or
// create the two linked rows, write the establishment, then remove linked rows that have fallen
// out of use.
TEST_F(Parameters, SavingCreatesAMinistryAndACollectivityOnceAndCleansTheUnused) {
    TParametresEtablissement p = dm->Charger();
    p.ministere = QStringLiteral("CULTURE");
    p.ministereAbrege = QStringLiteral("MC");
    p.genreCollectivite = QStringLiteral("METROPOLE");
    p.collectivite = QStringLiteral("GRAND PARIS");
    p.siret = QStringLiteral("732 829 320 00074");
    dm->Enregistrer(p);
    EXPECT_EQ(compte("SELECT COUNT(*) FROM MINISTERE WHERE LIBELLE = 'CULTURE'"), 1);
    EXPECT_EQ(compte("SELECT COUNT(*) FROM COLLECTIVITES WHERE COLLECTIVITE = 'METROPOLE'"), 1);
    // The ministry and collectivity no establishment uses any more are gone; ministry 1 stays.
    EXPECT_EQ(compte("SELECT COUNT(*) FROM MINISTERE WHERE MINISTERE_ID IN (1, 2)"), 1);
    EXPECT_EQ(compte("SELECT COUNT(*) FROM COLLECTIVITES WHERE COLLECTIVITE_ID = 5"), 0);
    // CONCAT gives NULL as soon as one part is NULL, so this single comparison also proves that
    // PAIEMENT_EX_ANT was filled. The parts are 'E', 'O' for the followed flag, and the SIRET with
    // its typed blanks removed.
    EXPECT_EQ(db::ScalarString(base(), "SELECT CONCAT(PAIEMENT_EX_ANT, EPCP, SIRET) FROM ETABLISSEMENTS "
                                       "WHERE ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("EO73282932000074"));

    // Saved again: both are reused; a ministry typed in another letter case is another ministry.
    p = dm->Charger();
    // Collectivities are matched without regard to letter case, unlike ministries: 'grand paris'
    // finds 'GRAND PARIS', and the table still holds one row, collectivity 5 having been removed
    // by the first save.
    p.collectivite = QStringLiteral("grand paris");
    dm->Enregistrer(p);
    EXPECT_EQ(compte("SELECT COUNT(*) FROM COLLECTIVITES"), 1);
    p = dm->Charger();
    p.ministere = QStringLiteral("Culture");
    dm->Enregistrer(p);
    // The count takes both spellings together. One row means that 'CULTURE', no longer linked
    // after the save, was cleaned up when 'Culture' took its place.
    EXPECT_EQ(compte("SELECT COUNT(*) FROM MINISTERE WHERE UPPER(LIBELLE) = 'CULTURE'"), 1);
    EXPECT_EQ(db::ScalarString(base(), "SELECT M.LIBELLE FROM ETABLISSEMENTS E JOIN MINISTERE M ON M.MINISTERE_ID = "
                                       "E.MINISTERE_ID WHERE E.ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("Culture"));
}

// A ministry the base refuses to create: nothing of the save is kept, and the next save, in a new
// transaction, goes through.
TEST_F(Parameters, FailedMinistryInsertKeepsNothingAndTheNextSaveWorks) {
    // The trigger fails for the label 'REFUSE' alone, so other inserts into MINISTERE still work
    // while it exists. SQLSTATE 45000 is the general state for an error raised by a statement's
    // author.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TRIGGER TEST_REFUSE_MINISTERE BEFORE INSERT ON MINISTERE FOR EACH ROW "
                   "BEGIN IF NEW.LIBELLE = 'REFUSE' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus'; END IF; END");
    TParametresEtablissement p = dm->Charger();
    // The name is changed together with the ministry so that there is something to lose: if the
    // save wrote it outside the failed transaction, the read below would show it.
    p.patronyme = QStringLiteral("LYCEE CONDORCET RENOVE");
    p.ministere = QStringLiteral("REFUSE");
    EXPECT_ANY_THROW(dm->Enregistrer(p));
    EXPECT_EQ(db::ScalarString(base(), "SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("LYCEE CONDORCET"));
    EXPECT_EQ(compte("SELECT MINISTERE_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), 2);
    // The parameters are not loaded again: the failed save left the row as it was read, so the
    // same values are still accepted. Ministry 1 already exists, hence no insert and no trigger
    // this time.
    p.ministere = QStringLiteral("EDUCATION NATIONALE");
    dm->Enregistrer(p);
    EXPECT_EQ(db::ScalarString(base(), "SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("LYCEE CONDORCET RENOVE"));
    EXPECT_EQ(compte("SELECT MINISTERE_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), 1);
}

TEST_F(Parameters, AChangeByAnotherUserIsReportedAndNothingWritten) {
    TParametresEtablissement p = dm->Charger();
    // The other user's change must fall between the load and the save. It touches the telephone
    // while the save changes the town, so the refusal covers the row and not just the edited
    // field.
    base().Execute("UPDATE ETABLISSEMENTS SET TELEPHONE = '0102030405' WHERE ETABLISSEMENT_ID = '0750001A'");
    p.ville = QStringLiteral("LYON");
    EXPECT_THROW(dm->Enregistrer(p), EEtablissementModifie);
    EXPECT_EQ(db::ScalarString(base(), "SELECT VILLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("PARIS"));
    // Read again, the save goes through.
    p = dm->Charger();
    p.ville = QStringLiteral("LYON");
    dm->Enregistrer(p);
    EXPECT_EQ(db::ScalarString(base(), "SELECT VILLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("LYON"));
    // SetUp does not reset these two columns and the establishments are seeded once, so the test
    // puts them back itself; the next test expects to find PARIS.
    base().Execute("UPDATE ETABLISSEMENTS SET VILLE = 'PARIS', TELEPHONE = NULL WHERE ETABLISSEMENT_ID = '0750001A'");
}

TEST_F(Parameters, ASaveWithNothingLoadedIsRefusedAndNothingWritten) {
    // This second module has loaded nothing. The values come from dm, which shows that the proof
    // of a prior load is held by the module and not by the structure passed to it.
    TdmEtablissement autre(*state->dm, state->Context());
    TParametresEtablissement p = dm->Charger();
    p.ville = QStringLiteral("LYON");
    EXPECT_THROW(autre.Enregistrer(p), EEtablissementModifie);
    EXPECT_EQ(db::ScalarString(base(), "SELECT VILLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("PARIS"));
}

// ---- application parameters ----

TEST(WorkingDate, BoundsAndTheQuestionOutsideTheExercise) {
    // With courant true the last possible day is 31 December of the exercise, otherwise 31
    // December of the year after; today caps both. For 2018 seen on 12 March 2020 that gives 31
    // December 2019. In the last row today comes before the exercise, so the lower bound falls
    // back to today and the range stays in order.
    const struct {
        int annee;
        bool courant;
        QDate aujourdhui, minimum, maximum;
    } cas[] = {
        {2024, true, QDate(2024, 6, 10), QDate(2024, 1, 1), QDate(2024, 6, 10)},
        {2024, true, QDate(2025, 2, 1), QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {2018, false, QDate(2019, 3, 12), QDate(2018, 1, 1), QDate(2019, 3, 12)},
        {2018, false, QDate(2020, 3, 12), QDate(2018, 1, 1), QDate(2019, 12, 31)},
        {2024, true, QDate(2023, 12, 20), QDate(2023, 12, 20), QDate(2023, 12, 20)},
    };
    for (const auto& c : cas) {
        const TBornesDate b = BornerDate(c.annee, c.courant, c.aujourdhui);
        EXPECT_EQ(b.minimum, c.minimum) << c.aujourdhui.toString().toStdString();
        EXPECT_EQ(b.maximum, c.maximum) << c.aujourdhui.toString().toStdString();
    }
    const QDate travail(2024, 3, 15);
    // The exercise's own year and the one after it raise no question; the year before and the
    // second year after do. For 2024, a date in 2025 passes while one in 2026 is questioned.
    EXPECT_FALSE(DateHorsExercice(QDate(2024, 5, 2), travail, 2024));
    EXPECT_FALSE(DateHorsExercice(QDate(2025, 1, 5), travail, 2024));
    EXPECT_TRUE(DateHorsExercice(QDate(2023, 12, 31), travail, 2024));
    EXPECT_TRUE(DateHorsExercice(QDate(2026, 1, 2), travail, 2024));
}

// The first argument says whether the old password was recognised. It does not matter while both
// new fields are empty, so that the date can be changed without giving a password. An empty answer
// means accepted.
TEST(PasswordChange, Refusals) {
    EXPECT_TRUE(ControleMotDePasse(false, QString(), QString()).isEmpty());  // only the date
    EXPECT_EQ(ControleMotDePasse(false, "neuf", "neuf"), QStringLiteral("L'ancien mot de passe est incorrect."));
    EXPECT_TRUE(ControleMotDePasse(true, "Neuf", "NEUF").isEmpty());  // letter case ignored
    EXPECT_EQ(ControleMotDePasse(true, "neuf", "nef"),
              QStringLiteral("Confirmation du mot de passe incorrecte \rVoulez-vous corriger ? "));
}

TEST_F(Parameters, TheNewPasswordIsStoredAsItsHashOnly) {
    auto& c = base();
    // The access rows naming the user are deleted first, so that none is left pointing at a user
    // who is gone.
    c.Execute("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 201");
    c.Execute("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID = 201");
    // The stored hash is that of the upper-case spelling, yet the lower-case one is recognised
    // below: the comparison ignores letter case.
    db::Run(c, "INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (201, 'BURSAR', :h)",
            {{"h", HashPassword(QStringLiteral("ANCIEN"))}});
    TdmParamAppli p(*state->dm, state->Context(), 201);
    EXPECT_TRUE(p.AncienMotDePasseReconnu(QStringLiteral("ancien")));  // typed in lower case
    EXPECT_FALSE(p.AncienMotDePasseReconnu(QStringLiteral("autre")));
    p.MajMotPasse(QStringLiteral("Nouveau1"));
    const QString stocke = db::ScalarString(c, "SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = 201");
    // The search ignores case because the password may be folded before it is hashed; a plain
    // 'Nouveau1' in any spelling would be caught.
    EXPECT_FALSE(stocke.contains(QStringLiteral("NOUVEAU1"), Qt::CaseInsensitive));
    // Argon2 hashes in their usual text form begin with the name of the variant, so this prefix
    // tells which one was used.
    EXPECT_TRUE(stocke.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(CheckPassword(QStringLiteral("nouveau1"), stocke));
    EXPECT_FALSE(p.AncienMotDePasseReconnu(QStringLiteral("ancien")));
}
