// An amount a user typed, against the year's decimals.
#include <gtest/gtest.h>

#include "framework/amount_decimals.h"
#include "framework/session_context.h"

using namespace qor;

namespace {

// Sends each amount through both DepasseDecimales(), which answers yes or no, and
// ControlerDecimales(), which throws, so the two must agree on every row; a second test takes the
// decimals from a SessionContext. amount() dereferences the parse result without testing it, so
// its text must be one that Currency::parse() accepts.
Currency amount(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

}  // namespace

TEST(AmountDecimals, RefusesADecimalBeyondTheYearsAndNamesTheAmount) {
    struct Case {
        const char* montant;
        int decimales;
        const char* refus;  // nullptr: accepted
    };
    for (const Case& c : {
             Case{"99.99", 2, nullptr},
             Case{"99.9900", 2, nullptr},
             Case{"-12.5", 2, nullptr},
             Case{"0", 0, nullptr},
             Case{"100", 0, nullptr},
             Case{"99.9999", 4, nullptr},
             Case{"99.9999", 7, nullptr},  // more than four counts as four, the base's own precision
             Case{"99.995", 2, "Montant de l'avance : « 99.995 » a plus de décimales que l'exercice n'en admet (2)."},
             Case{"-0.001", 2, "Montant de l'avance : « -0.001 » a plus de décimales que l'exercice n'en admet (2)."},
             Case{"10.5", 0, "Montant de l'avance : « 10.5 » a plus de décimales que l'exercice n'en admet (0)."},
             Case{"1.2345", 3, "Montant de l'avance : « 1.2345 » a plus de décimales que l'exercice n'en admet (3)."},
         }) {
        // Zeros at the end do not count: "99.9900" passes with 2 decimals, while "99.995" has a
        // third digit that is not zero and is refused.
        EXPECT_EQ(DepasseDecimales(amount(c.montant), c.decimales), c.refus != nullptr) << c.montant;
        try {
            ControlerDecimales(amount(c.montant), c.decimales, QStringLiteral("Montant de l'avance"));
            // Reached only when nothing was thrown, so a row that carries a refusal text fails
            // here.
            EXPECT_EQ(c.refus, nullptr) << c.montant << " accepted";
        } catch (const EMontantDecimales& e) {
            ASSERT_NE(c.refus, nullptr) << c.montant << " refused: " << e.what();
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.refus));
        }
    }
}

TEST(AmountDecimals, TakesTheYearsDecimalsFromTheSession) {
    SessionContext s;
    s.nbDecimales = 2;
    EXPECT_THROW(ControlerDecimales(amount("99.995"), s, QStringLiteral("Montant")), EMontantDecimales);
    // 99.995 has exactly three decimals, so raising this one field from 2 to 3 turns the refusal
    // into acceptance.
    s.nbDecimales = 3;
    EXPECT_NO_THROW(ControlerDecimales(amount("99.995"), s, QStringLiteral("Montant")));
}
