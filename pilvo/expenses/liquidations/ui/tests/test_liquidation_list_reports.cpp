// The bank details the printed liquidations list shows for a supplier or payee.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "pilvo/expenses/liquidations/ui/liquidation_list_reports.h"

using namespace qor::pilvo::liquidations;

using namespace qor::pilvo;

namespace {

// The sepa flag picks the source: the IBAN in groups of four followed by the bank code, or the
// RIB. A 23-character RIB is cut 5, 5, 11 and 2, unless the party is abroad or the payment mode is
// 99.
TEST(CoordonneesBancaires, SepaPartiesShowTheirIbanInGroupsOfFourOthersTheirRibInFourParts) {
    struct Cas {
        const char* nom;
        bool sepa;
        const char* iban;
        const char* rib;
        const char* mode;
        char metropole;
        const char* attendu;
    };
    // The lengths cover incomplete last groups: 27 = 6 x 4 + 3 and 34 = 8 x 4 + 2, with no
    // trailing space.
    const Cas cas[] = {
        {"a 27-character IBAN in seven groups", true, "FR7630004008230001234567890", "", "1", ' ',
         "FR76 3000 4008 2300 0123 4567 890 BNPAFRPPXXX"},
        {"a 34-character IBAN in eight groups of four and one of two", true, "GB12345678901234567890123456789012", "",
         "1", ' ', "GB12 3456 7890 1234 5678 9012 3456 7890 12 BNPAFRPPXXX"},
        {"a RIB cut as bank, branch, account and key", false, "", "30004008230001234567890", "1", ' ',
         "30004 00823 00012345678 90"},
        {"abroad the RIB prints as stored", false, "", "ES-991234", "1", 'E', "ES-991234"},
        {"payment mode 99 prints as stored", false, "", "30004008230001234567890", "99", ' ', "30004008230001234567890"},
        {"no RIB", false, "", "", "1", ' ', ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The bank code is passed in every case, so the RIB cases also show that it is left out
        // there.
        EXPECT_EQ(CoordonneesBancaires(c.sepa, QString::fromLatin1(c.iban), QStringLiteral("BNPAFRPPXXX"),
                                       QString::fromLatin1(c.rib), QString::fromLatin1(c.mode), QLatin1Char(c.metropole)),
                  QString::fromLatin1(c.attendu));
    }
}

}  // namespace
