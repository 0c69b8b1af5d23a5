// "Paramètres Régies": OK with nothing touched writes nothing, a wrong old password changes nothing,
// a new password is stored so that the login takes it in any letter case, and the entry date's bounds
// follow the exercise's state.
#include "framework/password.h"
#include "vavuv/posting/tests/support_regies.h"
#include "vavuv/shell/application_parameters.h"

using namespace regies_test;

namespace {

class Parametres : public ::testing::Test {
  protected:
    void SetUp() override {
        setCurrentProgram(vavuv::Program());
        Sql("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID = 9941");
        Sql(QStringLiteral("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (9941, 'ZZ CAISSIER', '%1')")
                .arg(HashPassword(QStringLiteral("ancien"))));
    }
    void TearDown() override { Sql("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID = 9941"); }
    static QString stocke() { return Texte("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = 9941"); }
    Poste poste;
};

}  // namespace

TEST_F(Parametres, NothingTouchedWritesNothingAndAWrongOldPasswordChangesNothing) {
    TdmParamVavuv dm(*poste.dm, Contexte(), 9941);
    const QString avant = stocke();
    EXPECT_TRUE(dm.MajMotPasse(QString(), QString()));
    EXPECT_TRUE(dm.MajMotPasse(QStringLiteral("ANCIEN"), QStringLiteral("   ")));
    EXPECT_EQ(stocke(), avant);
    EXPECT_FALSE(dm.AncienValide(QStringLiteral("autre")));
    EXPECT_FALSE(dm.MajMotPasse(QStringLiteral("autre"), QStringLiteral("nouveau")));
    // Longer than a password may be: refused, never cut.
    EXPECT_FALSE(dm.MajMotPasse(QStringLiteral("ancien"), QStringLiteral("ONZELETTRES")));
    EXPECT_EQ(stocke(), avant);
}

TEST_F(Parametres, ANewPasswordIsStoredForTheLoginInAnyLetterCase) {
    TdmParamVavuv dm(*poste.dm, Contexte(), 9941);
    EXPECT_TRUE(dm.AncienValide(QStringLiteral("AnCiEn")));
    EXPECT_TRUE(dm.MajMotPasse(QStringLiteral("ancien"), QStringLiteral("Nouveau1")));
    EXPECT_TRUE(CheckPassword(QStringLiteral("NOUVEAU1"), stocke()));
    EXPECT_TRUE(CheckPassword(QStringLiteral("nouveau1"), stocke()));
    EXPECT_FALSE(CheckPassword(QStringLiteral("ancien"), stocke()));
}

TEST(BornesDateSaisie, TheEntryDateStaysWithinTheExercise) {
    struct Cas {
        QDate aujourdhui;
        const char* etat;
        QDate min, max;
    };
    const Cas cas[] = {
        {QDate(2018, 6, 15), "C", QDate(2018, 1, 1), QDate(2018, 6, 15)},
        {QDate(2019, 3, 10), "C", QDate(2018, 1, 1), QDate(2018, 12, 31)},
        {QDate(2019, 3, 10), "", QDate(2018, 1, 1), QDate(2019, 2, 28)},
        {QDate(2017, 12, 20), "C", QDate(2017, 12, 20), QDate(2017, 12, 20)},
    };
    for (const Cas& c : cas) {
        const auto [min, max] = TdmParamVavuv::BornesDateSaisie(c.aujourdhui, 2018, QString::fromLatin1(c.etat));
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
    }
    // 2020 is leap: the last day of February of an exercise 2019 not current is the 29th.
    EXPECT_EQ(TdmParamVavuv::BornesDateSaisie(QDate(2020, 3, 10), 2019, QString()).second, QDate(2020, 2, 29));
}
