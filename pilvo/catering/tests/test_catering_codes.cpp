// The codes of the catering dialogs: the key filter of the domain and activity combos, the cleaning
// of a typed code, and the compatibility of a domain, an activity and an account read from the
// national table.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "framework/exceptions.h"
#include "framework/message_dialog.h"
#include "pilvo/catering/catering_service.h"
#include "pilvo/catering/tests/catering_fixture.h"

using namespace qor;
using namespace qor::pilvo::catering;
using namespace qor::testing;
using namespace catering_test;

namespace {

// The filter receives the key and the text the combo would hold once the key is accepted; it
// returns the character to enter, or nothing to refuse the key. The first-character rule applies
// to activities alone: "a" is refused there but becomes "A" for a domain.
TEST(FiltreCode, LettersAreUpperCasedAndAnActivityBeginsWithZeroOneOrTwo) {
    struct Cas {
        QChar touche;
        const char* produit;
        bool activite;
        std::optional<QChar> attendu;
    };
    const Cas cas[] = {
        {QLatin1Char('a'), "a", true, std::nullopt},  // an empty activity combo refuses "a"
        {QLatin1Char('1'), "1", true, QLatin1Char('1')},
        {QLatin1Char('b'), "1b", true, QLatin1Char('B')},
        {QLatin1Char('a'), "a", false, QLatin1Char('A')},
        {QLatin1Char('-'), "A-", false, QLatin1Char('-')},
        {QLatin1Char('_'), "A_", false, QLatin1Char('_')},
        {QLatin1Char('*'), "A*", false, std::nullopt},
        {QLatin1Char('.'), "0.", true, std::nullopt},
        {QChar(0x08), "", true, QChar(0x08)},  // backspace always
    };
    for (const Cas& k : cas)
        EXPECT_EQ(FiltrerToucheCode(k.touche, QString::fromLatin1(k.produit), k.activite), k.attendu) << k.produit;
    // Cleaning works on a whole text: letters are upper-cased, the star and the dot dropped. The
    // leading 5 stays, so the activity's first-character rule is not applied here.
    EXPECT_EQ(NettoyerCode(QStringLiteral("5ab*.c")), QStringLiteral("5ABC"));
}

class Compatibilite : public ::testing::Test {
  protected:
    // Once for the suite and before any SetUp, since ViderService writes rows under an
    // establishment it does not create.
    static void SetUpTestSuite() { SeedEstablishments(); }
    // The tables are refilled before the TdmSRH is built, so it never sees a former test's rows.
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        ViderService(c());
        srh = std::make_unique<TdmSRH>(*state->dm, state->Context());
    }
    // The service module was built on the data module that the state owns, so it goes first.
    void TearDown() override {
        srh.reset();
        state.reset();
    }
    db::Connection& c() { return state->dm->MyConnection(); }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmSRH> srh;
    ScriptedMessageDialog messages;
    // Declared after the dialog it refers to, hence destroyed before it.
    ScopedMessageDialog scope{messages};
};

// ViderService left the compatibility table empty, so even pairs that the next test refuses, such
// as A1 with 7411, pass here.
TEST_F(Compatibilite, AnEmptyTableRestrictsNothing) {
    srh->ChargerCompatibilites();
    EXPECT_EQ(srh->MotifIncompatibilite("A1", "10", "R", "7411"), QString());
    EXPECT_EQ(srh->MotifIncompatibilite("B2", "20", "D", "_"), QString());
    EXPECT_EQ(srh->MotifIncompatibilite("", "", "R", "7411"), QString());
}

// A code found in a row is limited to the partners its rows give it; a code found in none is free,
// unless its partner is limited. A1 is listed with 10 and 0DENR, so A1 with 20 is refused although
// 20 is in no row, and B2 with 10 is refused because of 10.
TEST_F(Compatibilite, TheRowsOfTheTableRestrictTheirDomainActivityAndAccount) {
    c().Execute("INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION) VALUES ('A1', '10', '706', 'R'), "
                "('A1', '0DENR', '706', 'R')");
    // Loaded after the insert, so that the two rows are part of what is compared.
    srh->ChargerCompatibilites();
    struct Cas {
        const char* domaine;
        const char* activite;
        const char* utilisation;
        const char* compte;
        const char* motif;  // empty: compatible
    };
    // When several pairs fail, one reason is given: for A1, 10 and 7411 the domain's pair with the
    // account is named, though 10 and 7411 do not agree either, as the case without domain shows.
    const Cas cas[] = {
        {"A1", "10", "R", "70612", ""},  // 706 begins 70612
        {"A1", "10", "R", "7411", "Le domaine \"A1\" et le compte \"7411\" ne sont pas compatible."},
        {"A1", "20", "R", "70612", "Le domaine \"A1\" et l'activité \"20\" ne sont pas compatible."},
        {"B2", "20", "R", "7411", ""},   // none of them restricted
        {"B2", "10", "R", "706", "Le domaine \"B2\" et l'activité \"10\" ne sont pas compatible."},
        {"", "10", "R", "7411", "L'activité \"10\" et le compte \"7411\" ne sont pas compatible."},
        {"B2", "20", "D", "_", ""},      // an expense without account, nothing restricted
        {"A1", "10", "D", "_", ""},      // the table's row is a revenue's
        {"A1", "0DENR12", "R", "70612", ""},  // an activity is compared by its first five characters...
        {"A1", "0DENR12", "R", "7411", "Le domaine \"A1\" et le compte \"7411\" ne sont pas compatible."},
        {"B2", "0DENR12", "R", "706", "Le domaine \"B2\" et l'activité \"0DENR12\" ne sont pas compatible."},  // ...shown whole
    };
    for (const Cas& k : cas)
        EXPECT_EQ(srh->MotifIncompatibilite(QString::fromLatin1(k.domaine), QString::fromLatin1(k.activite),
                                            QString::fromLatin1(k.utilisation), QString::fromLatin1(k.compte)),
                  QString::fromUtf8(k.motif))
            << k.domaine << "/" << k.activite << "/" << k.compte;
    // The test shows its reason as a warning.
    EXPECT_FALSE(srh->TesterCompatibilite("A1", "10", "R", "7411"));
    EXPECT_EQ(messages.Last().text, QStringLiteral("Le domaine \"A1\" et le compte \"7411\" ne sont pas compatible."));
    // Without account ("_") only the domain and the activity are left to compare: if either is
    // empty the call throws instead of returning a reason.
    EXPECT_THROW(srh->MotifIncompatibilite("", "10", "D", "_"), EQorError);
    EXPECT_THROW(srh->MotifIncompatibilite("A1", "", "D", "_"), EQorError);
}

TEST_F(Compatibilite, AnActivityFoundOnceOfItsUseOrBlankAndOfNoSectionIsTheOneCreated) {
    // Activity 10 has a blank use, so it is accepted for a revenue here and for an expense below.
    EXPECT_TRUE(srh->SeekActivite(QStringLiteral("10"), QStringLiteral("R")));
    EXPECT_FALSE(srh->SeekActivite(QStringLiteral("0CINT"), QStringLiteral("R")));  // an expense activity
    EXPECT_EQ(messages.Last().text, QStringLiteral("Activité non autorisée"));
    // The code 10 now exists twice, as 202 and 299. The search still succeeds because only 202
    // belongs to the session's establishment.
    c().Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE, PREDEFINI) VALUES "
                "(299, '0750002B', '10', 'Ailleurs', '', 'N', 'N')");
    EXPECT_TRUE(srh->SeekActivite(QStringLiteral("10"), QStringLiteral("D")));  // another establishment's does not count
}

}  // namespace
