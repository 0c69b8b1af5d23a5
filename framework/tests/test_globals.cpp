#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "framework/globals.h"
#include "platform/text/formats.h"

using namespace qor;

TEST(Globals, InitialValues) {
    EXPECT_EQ(AnneeExercice, 0);
    EXPECT_FALSE(ExerciceCourant);
    EXPECT_TRUE(MasqueMontant.isEmpty());
    EXPECT_TRUE(RepTransfert.isEmpty());
    EXPECT_EQ(UtilisateurCourant, nullptr);
    EXPECT_EQ(GlobalEuro, nullptr);
    EXPECT_EQ(ServerLog, nullptr);
    EXPECT_TRUE(Majuscules);
}

TEST(Globals, NumbersUseThePointWhateverTheRegionalSettingAndItIsPutBack) {
    programNumberFormat().decimalSeparator = QLatin1Char(',');
    const bool frenchLocale = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    InitialiserGlobales();
    EXPECT_EQ(programNumberFormat().decimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(formatMask(Currency::fromRaw(125000), QStringLiteral("0.##")), QStringLiteral("12.5"));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", 12.5);
    EXPECT_STREQ(buffer, "12.5");

    FinaliserGlobales();
    EXPECT_EQ(programNumberFormat().decimalSeparator, QLatin1Char(','));
    if (frenchLocale) {
        std::snprintf(buffer, sizeof buffer, "%.1f", 12.5);
        EXPECT_STREQ(buffer, "12,5");
        std::setlocale(LC_NUMERIC, "C");
    }
    programNumberFormat().decimalSeparator = QLatin1Char('.');
}

TEST(Globals, FinalisationPutsBackTheDateAndCurrencySettings) {
    InitialiserGlobales();
    FormatDateCourt = QStringLiteral("yyyy-mm-dd");
    SeparateurDate = QLatin1Char('-');
    DecimalesMonetaires = 0;
    NomUtilisateur = QStringLiteral("dupont");
    FinaliserGlobales();
    EXPECT_EQ(FormatDateCourt, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(SeparateurDate, QLatin1Char('/'));
    EXPECT_EQ(DecimalesMonetaires, 2);
    EXPECT_TRUE(NomUtilisateur.isEmpty());
}
