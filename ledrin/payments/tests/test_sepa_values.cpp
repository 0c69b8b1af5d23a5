// The values of a payment message: the accent table and the allowed characters, the formatters, and
// each check's pass and failure with its three-line message.
#include <gtest/gtest.h>

#include "framework/exceptions.h"
#include "ledrin/payments/sepa_values.h"

using namespace qor::ledrin::payments;
using qor::Currency;

namespace {

// The escaped bytes in the tables below are UTF-8, where one accented letter takes two bytes; read
// as Latin-1 they would turn into two characters each.
QString U(const char* s) { return QString::fromUtf8(s); }

// The message of the check, or "passe" when it returned its value unchanged.
template <typename F>
QString resultat(F&& f, const QString& valeur) {
    // A check hands its argument back or throws EQorError. Folding both outcomes into one string
    // lets a single comparison cover them, and the "modifie: " prefix exposes a check that altered
    // the value instead of only judging it.
    try {
        const QString r = f(valeur);
        return r == valeur ? QStringLiteral("passe") : QStringLiteral("modifie: ") + r;
    } catch (const qor::EQorError& e) {
        return e.Message();
    }
}

}  // namespace

// Letters lose their accents first, then what is still not allowed is dropped without a
// replacement. In the first case "&" and the dash vanish while the spaces around them stay, hence
// the double spaces in "Hotel Dupre  Fils  Noel".
TEST(ValeursSEPA, AccentsAndFilterKeepOnlyTheAllowedCharacters) {
    struct Cas {
        const char* entree;
        const char* filtre;
    } cas[] = {
        {"H\xc3\xb4tel Dupr\xc3\xa9 & Fils \xe2\x80\x93 No\xc3\xabl", "Hotel Dupre  Fils  Noel"},
        {"\xc3\x86sop \xc5\x93uvre C\xc5\x92UR \xc3\xa6", "AEsop oeuvre COEUR ae"},  // the ligatures spelled out
        {"\xc5\xb8veline \xc3\xbf \xc5\xa0\xc5\xbd\xc5\xa1\xc5\xbe", "Yveline y SZsz"},
        {"\xc3\x80\xc3\x81\xc3\x82\xc3\x83\xc3\x84\xc3\x85\xc3\x87\xc3\x90\xc3\x91\xc3\x98\xc3\x9d", "AAAAAACDNOY"},
        {"a'b(c)d+e,f-g.h/i:j?k", "a'b(c)d+e,f-g.h/i:j?k"},
        {"x;y\"z\tw_\xc3\x9f\xc3\x97", "xyzwss"},                       // other punctuation, controls, × dropped; ß is ss
    };
    for (const auto& c : cas) EXPECT_EQ(FiltreCaracteresXML(U(c.entree)), U(c.filtre)) << c.entree;
    // The accents alone keep every other character in place.
    EXPECT_EQ(SupprimeAccents(U("\xc3\x86 \xc3\xa9 &")), U("AE e &"));
    // The limit of 70 given to the formatter does not shorten the text: 90 characters go in and 90
    // come out. Length is therefore enforced by ValideMaxText alone, which must refuse the same
    // text.
    const QString long90(90, QLatin1Char('A'));
    EXPECT_EQ(FormateTexteXML(long90, 70).size(), 90) << "the formatter never cuts";
    EXPECT_EQ(resultat([](const QString& v) { return ValideMaxText(v, 70, QStringLiteral("Cdtr>Nm")); }, long90),
              QStringLiteral("Erreur de validation XML\r\nTag : Cdtr>Nm\r\nType : Max70Text"));
}

// Raw Currency values carry four implied decimals, so 12345000 is 1234.5. The amount text has no
// trailing zeros and no zero before the point (2500 gives ".25"), and is rounded to two decimals:
// 12345 is 1.2345 and gives "1.23", 12355 is 1.2355 and gives "1.24". Zero itself still gives "0".
TEST(ValeursSEPA, Formatters) {
    struct Cas {
        std::int64_t brut;
        const char* texte;
    } montants[] = {{12345000, "1234.5"}, {1000000, "100"}, {2500, ".25"}, {4000, ".4"},
                    {-31000, "-3.1"},     {-2500, "-.25"},  {12345, "1.23"}, {12355, "1.24"}, {0, "0"}};
    for (const auto& m : montants) EXPECT_EQ(FormateMontantXML(Currency::fromRaw(m.brut)), QString::fromLatin1(m.texte));
    EXPECT_EQ(FormateDecimalXML(Currency::fromRaw(12345000)), "1234.5");
    EXPECT_EQ(FormateEntierXML(-42, 15), "-42");
    EXPECT_EQ(FormateDateXML(QDate(2018, 3, 5)), "2018-03-05");
    // Month, day, hour, minute and second are padded to two digits, which ValideISODateTime relies
    // on: it is the form its passing case has.
    EXPECT_EQ(FormateDateHeureXML(QDateTime(QDate(2018, 3, 5), QTime(14, 7, 9))), "2018-03-05T14:07:09");
}

// Checks that need a maximum length are wrapped in lambdas without captures, which convert to the
// plain function pointer type Check; the others have that signature already.
TEST(ValeursSEPA, ChecksPassOrNameTheTagAndType) {
    using Check = QString (*)(const QString&, const QString&);
    // The cases sit on the edges of each rule. Dates must exist in the calendar and hour 24 is
    // refused; amounts take a sign and at most two decimals, with a point; an IBAN needs capitals
    // in its country code but accepts small letters further on; a BIC has 8 or 11 characters, so
    // 10 fails.
    struct Cas {
        Check check;
        const char* valeur;
        const char* type;  // nullptr: passes
    } cas[] = {
        {[](const QString& v, const QString& t) { return ValideMaxText(v, 35, t); }, "", "Max35Text"},
        {[](const QString& v, const QString& t) { return ValideMaxText(v, 35, t); }, "A", nullptr},
        {[](const QString& v, const QString& t) { return ValideMaxText(v, 300, t); }, nullptr, "Max300Text"},
        {[](const QString& v, const QString& t) { return ValideMaxNumericText(v, 15, t); }, "", "Max15NumericText"},
        {[](const QString& v, const QString& t) { return ValideMaxNumericText(v, 15, t); }, "12a", "Max15NumericText"},
        {[](const QString& v, const QString& t) { return ValideMaxNumericText(v, 15, t); }, "5000", nullptr},
        {ValideISODate, "2018-03-05", nullptr},
        {ValideISODate, "2018-02-30", "IsoDate"},
        {ValideISODate, "2018-13-01", "IsoDate"},
        {ValideISODate, "2018-3-05", "IsoDate"},
        {ValideISODateTime, "2018-03-05T14:07:09", nullptr},
        {ValideISODateTime, "2018-03-05t14:07:09", nullptr},
        {ValideISODateTime, "2018-03-05T24:00:00", "IsoDate"},
        {ValideISODateTime, "2018-02-30T10:00:00", "IsoDate"},
        {ValideISODateTime, "2018-03-05T14:07", "IsoDate"},
        {ValideCurrencyAndAmount, "12.5", nullptr},
        {ValideCurrencyAndAmount, "12.50", nullptr},
        {ValideCurrencyAndAmount, ".25", nullptr},
        {ValideCurrencyAndAmount, "-3", nullptr},
        {ValideCurrencyAndAmount, "12.505", "CurrencyAndAmount"},
        {ValideCurrencyAndAmount, "12.", "CurrencyAndAmount"},
        {ValideCurrencyAndAmount, "12,5", "CurrencyAndAmount"},
        {ValideCurrencyAndAmount, "1 234.5", "CurrencyAndAmount"},
        {ValideCurrencyAndAmount, "1234567890123456", "CurrencyAndAmount"},
        {ValideCurrencyAndAmount, "", "CurrencyAndAmount"},
        {ValideDecimalNumber, "12.505", "DecimalNumber"},
        {ValideDecimalNumber, "5000.25", nullptr},
        {ValideServiceLevelCode, "SEPA", nullptr},
        {ValideServiceLevelCode, "sepa", "ServiceLevelCode"},
        {ValidePaymentMethodCode, "TRF", nullptr},
        {ValidePaymentMethodCode, "trf", "PaymentMethodCode"},
        {ValideChargeBearerTypeCode, "SLEV", nullptr},
        {ValideChargeBearerTypeCode, "SLE", "ChargeBearerTypeCode"},
        {ValideIBANIdentifier, "FR760000000000", nullptr},
        {ValideIBANIdentifier, "FR76300010079412345678901abc", nullptr},
        {ValideIBANIdentifier, "fr7630001007941234567890185", "VIBANIdentifier"},
        {ValideIBANIdentifier, "FR76 3000 1007 9412", "VIBANIdentifier"},
        {ValideIBANIdentifier, "FR7", "VIBANIdentifier"},
        {ValideIBANIdentifier, "FRA63000", "VIBANIdentifier"},
        {ValideBICIdentifier, "BDFEFRPP", nullptr},
        {ValideBICIdentifier, "BDFEFRPPCCT", nullptr},
        {ValideBICIdentifier, "bdfefrppcct", "VBICIdentifier"},
        {ValideBICIdentifier, "BDFEFR1P", "VBICIdentifier"},
        {ValideBICIdentifier, "BDFEFRPO", "VBICIdentifier"},
        {ValideBICIdentifier, "BDFEFRPPCC", "VBICIdentifier"},
        {ValideBICIdentifier, "BDF1FRPP", "VBICIdentifier"},
    };
    for (const auto& c : cas) {
        // A null valeur in the table stands for 256 letters A. ValideMaxText refuses that text
        // even though the case passes 300 as the limit.
        const QString valeur = c.valeur ? QString::fromLatin1(c.valeur) : QString(256, QLatin1Char('A'));
        // The date and time check reports its type as "IsoDate", the same word as the plain date
        // check, so the expected type comes from the table and not from the name of the check.
        const QString attendu = c.type ? QStringLiteral("Erreur de validation XML\r\nTag : X>Y\r\nType : ") +
                                             QString::fromLatin1(c.type)
                                       : QStringLiteral("passe");
        EXPECT_EQ(resultat([&](const QString& v) { return c.check(v, QStringLiteral("X>Y")); }, valeur), attendu)
            << valeur.toStdString();
    }
}
