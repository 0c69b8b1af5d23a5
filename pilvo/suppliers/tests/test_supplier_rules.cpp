// The supplier code with its check letter and the bank-detail checks, as tables of cases; the
// valid RIBs and IBANs used here are also accepted by python3-stdnum, an independent checker.
#include <gtest/gtest.h>

#include <QProcess>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "pilvo/suppliers/supplier_rules.h"
#include "pilvo/suppliers/suppliers.h"

using namespace qor::pilvo::suppliers;

using namespace qor;
using namespace qor::pilvo;

namespace {

// The key is the last two digits of a RIB: 89 x 30004 + 15 x 823 + 3 x 10669012 + 82 = 34689819, a
// multiple of 97. kRibFaux ends in 83 and leaves a remainder of 1, so only its key is wrong.
const QString kRib = QStringLiteral("30004008230001066901282");
// A letter counts as a digit in the key's sum: with M taken as 4 the account reads 05000134026,
// and key 06 brings the total to 15002200808, again a multiple of 97. A check that took digits
// only would refuse it.
const QString kRibLettres = QStringLiteral("20041010050500013M02606");
const QString kRibFaux = QStringLiteral("30004008230001066901283");
// This is FR76 followed by kRib, so the two constants must change together: RibDeIban below has to
// find one inside the other.
const QString kIban = QStringLiteral("FR7630004008230001066901282");
const QString kIbanEtranger = QStringLiteral("DE89370400440532013000");
const QString kIbanFaux = QStringLiteral("FR7630004008230001066901283");

// The letter follows the remainder of the number by 23: 22 still gives Z and 23 starts again at A,
// while 12345 and 99998 both leave 17 and both end in U. 100000 with its letter would take seven
// characters.
TEST(CodeFournisseur, FiveDigitsAndTheCheckLetterNeverCutNeverEmpty) {
    struct Cas {
        long long numero;
        const char* code;  // nullptr: refused
    };
    const Cas cas[] = {
        {0, "00000A"},     {1, "00001B"},     {22, "00022Z"},    {23, "00023A"},   {12345, "12345U"},
        {99998, "99998U"}, {99999, "99999V"}, {100000, nullptr}, {123456, nullptr}, {-1, nullptr},
    };
    for (const Cas& c : cas) {
        if (c.code) {
            EXPECT_EQ(CodeFournisseur(c.numero), QString::fromLatin1(c.code)) << c.numero;
        } else {
            EXPECT_THROW(CodeFournisseur(c.numero), ENumeroFournisseur) << c.numero;
        }
    }
    // The table has already checked that 100000 throws; this call reads the message, which must
    // name the refused number.
    try {
        CodeFournisseur(100000);
    } catch (const ENumeroFournisseur& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Le numéro de fournisseur 100000 dépasse les six caractères du code."));
    }
}

// Two rows show which identifier counts: overseas, a wrong RIB gives N although the IBAN is good,
// and in metropolitan France a wrong IBAN gives N although the RIB is good. Classification 0 is
// not among the exempt ones, so nothing typed gives N.
TEST(CoordonneesBancaires, SupplierFlagByClassificationSepaAndImplantation) {
    struct Cas {
        const char* nom;
        char metropole;
        int classement;
        QString rib, iban;
        const char* attendu;
    };
    const Cas cas[] = {
        // Overseas territories ("T") judge the RIB, elsewhere the IBAN.
        {"overseas, good RIB", 'T', 1, kRib, QString(), "O"},
        {"overseas, RIB with letters", 'T', 1, kRibLettres, QString(), "O"},
        {"overseas, wrong RIB key", 'T', 1, kRibFaux, kIban, "N"},
        {"overseas, nothing typed, no mode", 'T', 0, QString(), QString(), "N"},
        {"metropolitan, good IBAN", ' ', 1, QString(), kIban, "O"},
        {"metropolitan, foreign IBAN", ' ', 1, QString(), kIbanEtranger, "O"},
        {"metropolitan, wrong IBAN", ' ', 1, kRib, kIbanFaux, "N"},
        {"metropolitan, IBAN empty, mode bank transfer", ' ', 1, QString(), QString(), "N"},
        {"abroad judges the IBAN too", 'E', 1, kRibFaux, kIbanFaux, "N"},
        {"abroad, good IBAN", 'E', 1, QString(), kIban, "O"},
        // Classifications 2, 8 and 99 take no bank details.
        {"postal transfer", ' ', 2, QString(), QString(), "O"},
        {"pour ordre", 'T', 8, kRibFaux, QString(), "O"},
        {"classification 99", ' ', 99, QString(), kIbanFaux, "O"},
        {"classification 3 is checked", 'T', 3, kRibFaux, QString(), "N"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(RibOkFournisseur(QLatin1Char(c.metropole), c.classement, c.rib, c.iban, QString()),
                  QString::fromLatin1(c.attendu))
            << c.nom;
}

// Flag O has the IBAN judged and flag N the RIB. The first four rows pair a good identifier with a
// bad one, so reading the other one would reverse the answer.
TEST(CoordonneesBancaires, PayeeFlagFollowsHisSepaFlag) {
    struct Cas {
        const char* sepa;
        int classement;
        QString rib, iban;
        const char* attendu;
    };
    const Cas cas[] = {
        {"O", 1, kRibFaux, kIban, "O"},    {"O", 1, kRib, kIbanFaux, "N"}, {"N", 1, kRib, kIbanFaux, "O"},
        {"N", 1, kRibFaux, kIban, "N"},    {"", 1, kRib, QString(), "O"},  {"N", 2, QString(), QString(), "O"},
        {"O", 8, QString(), QString(), "O"}, {"N", 0, QString(), QString(), "N"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(RibOkTiers(c.classement, QString::fromLatin1(c.sepa), c.rib, c.iban, QString()),
                  QString::fromLatin1(c.attendu))
            << c.sepa << " " << c.classement << " " << c.rib.toStdString() << " " << c.iban.toStdString();
}

TEST(CoordonneesBancaires, TypedChecksAskOnlyWhenNotSilentAndGiveTheAnswer) {
    ScriptedMessageDialog box;
    ScopedMessageDialog scope(box);
    // The answer must be queued before the call that asks, and the function returns it unchanged:
    // mrYes here, mrNo for the IBAN below.
    box.QueueAnswer(mrYes);
    EXPECT_EQ(VerifierRIBBudget(QLatin1Char(' '), 1, kRibFaux, false), mrYes);
    EXPECT_EQ(box.Last().text, PrepareMessageText(QStringLiteral("R.I.B. incorrect !\rVoulez-vous corriger ?")));
    box.QueueAnswer(mrNo);
    EXPECT_EQ(VerifierIBANBudget(1, kIbanFaux, false), mrNo);
    EXPECT_EQ(box.Last().text, PrepareMessageText(QStringLiteral("I.B.A.N. incorrect !\rVoulez-vous le corriger ?")));
    EXPECT_EQ(box.Messages().size(), 2u);
    // The message count is still two after these calls, so neither of them asked: the wrong RIB
    // abroad gives mrOk at once, and a blank RIB with classification 0 gives 0.
    EXPECT_EQ(VerifierRIBBudget(QLatin1Char('E'), 1, kRibFaux, false), mrOk);  // abroad: never asked
    EXPECT_EQ(VerifierRIBBudget(QLatin1Char(' '), 0, QStringLiteral("  "), false), 0);
    EXPECT_EQ(box.Messages().size(), 2u);
}

TEST(CoordonneesBancaires, FixtureIdentifiersAreThoseAnIndependentCheckerAccepts) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys\nfrom stdnum import iban\n"
                            "print(' '.join(str(iban.is_valid(a)) for a in sys.argv[1:]))"),
             kIban, kIbanEtranger, kIbanFaux, QStringLiteral("FR14") + kRibLettres});
    // This also succeeds when Python ends with an error, for instance if stdnum cannot be
    // imported; the output is then empty and the comparison below fails.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("True True False True"));
}

TEST(Textes, PayeeNamesBankDisplayAndForbiddenCharacters) {
    // Accents and case are removed, and the singular form is brought to the same plural name, so
    // one payee cannot appear under several spellings. DIVERS alone is left as it is.
    EXPECT_EQ(NomTiersNormalise(QStringLiteral("divers créanciers")), QStringLiteral("DIVERS CREANCIERS"));
    EXPECT_EQ(NomTiersNormalise(QStringLiteral("Diver Creancier")), QStringLiteral("DIVERS CREANCIERS"));
    EXPECT_EQ(NomTiersNormalise(QStringLiteral("DIVERS")), QStringLiteral("DIVERS"));
    EXPECT_EQ(RibDeIban(kIban, QLatin1Char(' '), 1), kRib);
    EXPECT_EQ(RibDeIban(kIban, QLatin1Char('E'), 1), kIban.mid(4));
    // The groups are 5, 5, 11 and 2 characters; classification 99 gets the characters back
    // ungrouped.
    EXPECT_EQ(RibAffiche(kRib, QLatin1Char(' '), 1), QStringLiteral("30004 00823 00010669012 82"));
    EXPECT_EQ(RibAffiche(kRib, QLatin1Char(' '), 99), kRib);
    // 27 characters make six groups of four and a last one of three. That one is filled to four
    // and followed by a blank like the others, hence the two blanks at the end.
    EXPECT_EQ(IbanAffiche(kIban), QStringLiteral("FR76 3000 4008 2300 0106 6901 282  "));
    // The name is followed by blanks up to 52 - 2 x its length, then " : ".
    EXPECT_EQ(NomAvecCoordonnees(QStringLiteral("ABC"), QLatin1Char(' '), false, QStringLiteral("N"), kRib, kIban, 1),
              QStringLiteral("ABC") + QString(46, QLatin1Char(' ')) + QStringLiteral(" : 30004 00823 00010669012 82"));
    // With 26 characters the padding is 52 - 52 = 0. This call also passes true and "O" where the
    // one above passes false and "N", and the IBAN is shown instead of the RIB.
    EXPECT_EQ(NomAvecCoordonnees(QString(26, QLatin1Char('X')), QLatin1Char(' '), true, QStringLiteral("O"), kRib,
                                 kIban, 1),
              QString(26, QLatin1Char('X')) + QStringLiteral(" : ") + IbanAffiche(kIban));
    EXPECT_EQ(SansCaracteresInterdits(QStringLiteral("A\"B#C^D~E")), QStringLiteral("A B C D E"));
}

TEST(CacheTiers, IndicesAndHomonyms) {
    TabTiers t(4);
    t[0].TiersId = 10, t[0].RaisonSociale = QStringLiteral("A"), t[0].Lie = QLatin1Char('O');
    t[1].TiersId = 11, t[1].RaisonSociale = QStringLiteral("B");
    t[2].TiersId = 12, t[2].RaisonSociale = QStringLiteral("C"), t[2].Lie = QLatin1Char('O');
    t[3].TiersId = 13, t[3].RaisonSociale = QStringLiteral("D");
    // With true, the number counts the payees that are not linked: B is number 0 at index 1, D is
    // number 1 at index 3, and there is no number 2. With false it is the index itself, and -1
    // comes back outside 0 to 3.
    EXPECT_EQ(IndiceTypeTiers(t, 0, true), 1);
    EXPECT_EQ(IndiceTypeTiers(t, 1, true), 3);
    EXPECT_EQ(IndiceTypeTiers(t, 2, true), -1);
    EXPECT_EQ(IndiceTypeTiers(t, 2, false), 2);
    EXPECT_EQ(IndiceTypeTiers(t, 4, false), -1);
    EXPECT_EQ(IndiceTypeTiers(t, -1, false), -1);
    EXPECT_TRUE(TiersHomonyme(t, QStringLiteral("A"), 99));
    // A payee is not his own homonym: the same name under his own id 10 is accepted.
    EXPECT_FALSE(TiersHomonyme(t, QStringLiteral("A"), 10));
    EXPECT_FALSE(TiersHomonyme(t, QStringLiteral("B"), 99));  // not linked
    // Here the linked entries are the ones that do not count: C is linked and gives false, D is
    // not and gives true.
    EXPECT_FALSE(RaisonSocialeHorsTiers(t, QStringLiteral("C")));
    EXPECT_TRUE(RaisonSocialeHorsTiers(t, QStringLiteral("D")));
}

}  // namespace
