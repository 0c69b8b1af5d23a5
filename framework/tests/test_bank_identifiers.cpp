// RIB keys, IBAN, BIC and SEPA creditor identifiers, checked against python3-stdnum where it knows
// the scheme (and, for the RIB key, against the bank formula 97 - (89 bank + 15 branch + 3 account)).
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include <QProcess>

#include "framework/bank_identifiers.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"

// Readable failures.

using namespace qor;

namespace {

// Asks /usr/bin/python3 (with python3-stdnum) one question per line: "kind<TAB>value"; one answer per line.
QStringList oracle(const QStringList& questions) {
    // Answers are matched to questions by position only, so the script prints one line for each
    // question it knows. In the RIB letter table a letter's digit is the rank of its group plus
    // one: A and J give 1, S gives 2 with B and K, Z gives 9. Anything else becomes 'x', which
    // then fails the digit test.
    static const char* script = R"(
import sys
from stdnum import iban, bic
from stdnum.eu import at_02
LETTERS = {c: str(d + 1) for d, group in enumerate(['AJ', 'BKS', 'CLT', 'DMU', 'ENV', 'FOW', 'GPX', 'HQY', 'IRZ']) for c in group}
def rib_ok(r):
    r = r.replace(' ', '')
    if len(r) != 23 or not r[:10].isdigit() or not r[21:].isdigit():
        return False
    acct = ''.join(c if c.isdigit() else LETTERS.get(c.upper(), 'x') for c in r[10:21])
    if not acct.isdigit():
        return False
    key = 97 - (89 * int(r[:5]) + 15 * int(r[5:10]) + 3 * int(acct)) % 97
    return int(r[21:]) == key
for line in sys.stdin:
    kind, value = line.rstrip('\n').split('\t', 1)
    if kind == 'iban': print(int(iban.is_valid(value)))
    elif kind == 'ibandigits': print(iban.calc_check_digits(value))
    elif kind == 'bic': print(int(bic.is_valid(value)))
    elif kind == 'ics': print(int(at_02.is_valid(value)))
    elif kind == 'icsdigits': print(at_02.calc_check_digits(value))
    elif kind == 'rib': print(int(rib_ok(value)))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    // The added line feed ends the last question like the others.
    python.write((questions.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // The script reads standard input to its end; without this close it would go on waiting and
    // the wait below would run out.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(30000));
    const QString err = QString::fromUtf8(python.readAllStandardError());
    // Anything on the error channel, such as a failed import of stdnum, fails the test here with
    // Python's own text.
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    QStringList answers = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The output ends with a line feed, so the split leaves an empty last piece; it has to go
    // before the count is compared. An answer that is itself empty is dropped too, and the count
    // then shows it.
    answers.removeAll(QString());
    EXPECT_EQ(answers.size(), questions.size());
    return answers;
}

QString ask(const char* kind, const QString& value) {
    // value(0) gives an empty string when no answer came back, where an index would go out of
    // range.
    return oracle({QString::fromLatin1(kind) + QLatin1Char('\t') + value}).value(0);
}

// The order of the two members matters: box is built before the guard that installs it, and is
// destroyed after the guard, so the installed dialog exists for the guard's whole life.
class BankIdentifiers : public ::testing::Test {
  protected:
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
};

}  // namespace

TEST_F(BankIdentifiers, RibKeyAgreesWithTheBankFormula) {
    // Worked key for the first RIB: M counts as 4, so the account is 05000134026 and 89 x 20041 +
    // 15 x 1005 + 3 x 5000134026 = 15002200802. That leaves 91 when divided by 97, and 97 - 91
    // gives the key 06. The key therefore runs from 01 to 97, which is why a RIB of zeros, whose
    // key would have to be 97, is refused.
    const QStringList ribs = {
        QStringLiteral("20041010050500013M02606"),   QStringLiteral("20041 01005 0500013M026 06"),
        QStringLiteral("20041010050500013M02607"),   QStringLiteral("30002005500000157845Z02"),
        QStringLiteral("3000200550000015784AZ02"),   QStringLiteral("1234512345ABCDEFGHIJK00"),
        QStringLiteral("2004101005050001 3M02606"),  QStringLiteral("2004101005050001#M02606"),
        QStringLiteral("2004101005050001M02606"),    QStringLiteral("00000000000000000000000"),
        QStringLiteral("1000000000000000000000098"),
    };
    QStringList questions;
    for (const QString& r : ribs) questions << QStringLiteral("rib\t") + r;
    // All the questions go in one call, so Python starts once for the whole list. A missing answer
    // would read below as an empty string, that is as "refused"; the count check in oracle() is
    // what reveals a short reply.
    const QStringList expected = oracle(questions);
    for (int i = 0; i < ribs.size(); ++i)
        EXPECT_EQ(ControleCleRIB(ribs[i]), expected.value(i) == QLatin1String("1")) << ribs[i].toStdString();
    EXPECT_TRUE(ControleCleRIB(QStringLiteral("20041 01005 0500013M026 06")));  // blanks and letters
    EXPECT_FALSE(ControleCleRIB(QStringLiteral("2004101005050001M02606")));     // 22 characters
    EXPECT_FALSE(ControleCleRIB(QStringLiteral("00000000000000000000000")));    // all zeros
    EXPECT_EQ(FormaterRIB(QStringLiteral("20041010050500013M02606")),
              QStringLiteral("20041 01005 0500013M026 06"));
}

TEST_F(BankIdentifiers, IbanAgreesWithStdnum) {
    // Covers right and wrong check digits, other countries, a length that does not suit the
    // country (the shortened Norwegian one, the lengthened French one) and a country code holding
    // a digit.
    const QStringList ibans = {
        QStringLiteral("FR1420041010050500013M02606"),
        QStringLiteral("FR1520041010050500013M02606"),
        QStringLiteral("DE89370400440532013000"),
        QStringLiteral("DE89370400440532013001"),
        QStringLiteral("GB82WEST12345698765432"),
        QStringLiteral("NO9386011117947"),
        QStringLiteral("NO938601111794"),
        QStringLiteral("FR14200410100505000013M02606"),
        QStringLiteral("1R1420041010050500013M02606"),
    };
    QStringList questions;
    for (const QString& i : ibans) questions << QStringLiteral("iban\t") + i;
    const QStringList expected = oracle(questions);
    for (int i = 0; i < ibans.size(); ++i)
        EXPECT_EQ(ControleIBAN(ibans[i], true), expected.value(i) == QLatin1String("1"))
            << ibans[i].toStdString();
    EXPECT_TRUE(box.Messages().empty());  // silent

    // Typed forms are refused as they are: no lower case, no blank.
    EXPECT_FALSE(ControleIBAN(QStringLiteral("fr1420041010050500013M02606"), true));
    EXPECT_FALSE(ControleIBAN(QStringLiteral("FR14 2004 1010 0505 0001 3M02 606"), true));
    // With false as second argument the same refusal is also told to the user, and the scripted
    // box keeps the text for the next line.
    EXPECT_FALSE(ControleIBAN(QStringLiteral("FR1520041010050500013M02606"), false));
    EXPECT_EQ(box.Last().text, QStringLiteral("I.B.A.N. Incorrect."));
    // The result is 35 characters long: seven groups of four, each followed by a blank. The 27
    // characters of a French IBAN leave only 606 for the last group, hence two blanks at the end.
    EXPECT_EQ(FormaterIBAN(QStringLiteral("FR1420041010050500013M02606")),
              QStringLiteral("FR14 2004 1010 0505 0001 3M02 606  "));
}

TEST_F(BankIdentifiers, IbanOfARibIsTheOneStdnumComputes) {
    // The third value has 25 characters instead of 23. Its check digits are still computed and
    // must agree with stdnum, but the IBAN built from it must then be refused for its length.
    for (const QString& rib :
         {QStringLiteral("20041010050500013M02606"), QStringLiteral("30002005500000157845Z02"),
          QStringLiteral("1000700700000012345678901")}) {
        const QString iban = CalculerIBAN(rib);
        // The 00 after FR only holds the place of the check digits that are being asked for;
        // mid(2, 2) takes the same two positions from our own IBAN.
        EXPECT_EQ(iban.mid(2, 2), ask("ibandigits", QStringLiteral("FR00") + rib.toUpper()))
            << rib.toStdString();
        EXPECT_EQ(ControleIBAN(iban, true), rib.length() == 23) << iban.toStdString();
    }
    // The lower-case m comes out in upper case, as it must, since ControleIBAN() refuses lower
    // case.
    EXPECT_EQ(CalculerIBAN(QStringLiteral("20041010050500013m02606")),
              QStringLiteral("FR1420041010050500013M02606"));
    // Far beyond 64 bits (Python: int("123456789012345678901234567890") % 97 == 52).
    EXPECT_EQ(Modulo97(QStringLiteral("123456789012345678901234567890")), 52);
}

TEST_F(BankIdentifiers, BicAgreesWithStdnumAndStopsAtTheFirstBrokenRule) {
    // These values are judged on the verdict alone, against stdnum; the rules that have a message
    // of their own follow in the table below.
    const QStringList same = {QStringLiteral("ABCDFRPP"), QStringLiteral("AGRIFRPP882"),
                              QStringLiteral("ABNABE2A"), QStringLiteral("AGRIF2PP"),
                              QStringLiteral("AGRIFRPP8")};
    QStringList questions;
    for (const QString& b : same) questions << QStringLiteral("bic\t") + b;
    const QStringList expected = oracle(questions);
    for (int i = 0; i < same.size(); ++i)
        EXPECT_EQ(ControleBIC(same[i]), expected.value(i) == QLatin1String("1")) << same[i].toStdString();

    struct Case {
        const char* bic;
        const char* message;
    };
    // Some rows break more than one rule, and the expected text shows which is tested first: an
    // empty code also has a wrong length, yet only its absence is reported.
    for (const Case& c :
         {Case{"", "B.I.C. non renseigné."}, Case{"abcdfrpp", "Le B.I.C. contient des caractères interdits."},
          Case{"ABCDFRP", "Longueur du B.I.C. incorrecte."},
          Case{"ABCD1RPP", "Les 6 premiers caractères du B.I.C. doivent être des lettres."},
          Case{"ABCDFR1P", "Le septième caractère ne doit pas être 0 ou 1."},
          Case{"ABCDFRPO", "Le huitième caractère ne doit pas être la lettre O."}}) {
        // The box keeps its messages from one call to the next, so it is emptied for the count to
        // concern this row alone.
        box.Clear();
        EXPECT_FALSE(ControleBIC(QString::fromLatin1(c.bic))) << c.bic;
        // Exactly one message shows that the check stopped at the first broken rule. ASSERT also
        // keeps Last() from being read on an empty list.
        ASSERT_EQ(box.Messages().size(), 1u) << c.bic;
        EXPECT_EQ(box.Last().text, QString::fromUtf8(c.message));
    }
}

TEST_F(BankIdentifiers, CreditorIdentifierNeedsEsdAndTheRightCheckDigits) {
    // The check digits are asked of stdnum instead of being written here, so the valid identifier
    // does not rest on our own computation.
    const QString digits = ask("icsdigits", QStringLiteral("FR00ESD12345A"));
    const QString valid = QStringLiteral("FR") + digits + QStringLiteral("ESD12345A");
    // The next number up, kept within two digits by the remainder and the zero padding: 08 gives
    // 09 and 99 gives 00. It always differs from the right one.
    const QString wrongDigits =
        QStringLiteral("FR") + QStringLiteral("%1").arg((digits.toInt() + 1) % 100, 2, 10, QLatin1Char('0')) +
        QStringLiteral("ESD12345A");
    const QStringList same = {valid, wrongDigits};
    const QStringList expected =
        oracle({QStringLiteral("ics\t") + valid, QStringLiteral("ics\t") + wrongDigits});
    for (int i = 0; i < same.size(); ++i)
        EXPECT_EQ(ControleICS(same[i], true), expected.value(i) == QLatin1String("1"))
            << same[i].toStdString();
    // Blanks around the identifier are tolerated, unlike the blanks inside an IBAN.
    EXPECT_TRUE(ControleICS(QStringLiteral("  ") + valid + QStringLiteral(" "), true));

    // Rules of our own on top of the standard: "ESD" business code, hexadecimal national identifier.
    const QString zzz = QStringLiteral("FR") + ask("icsdigits", QStringLiteral("FR00ZZZ12345A")) +
                        QStringLiteral("ZZZ12345A");
    // Makes sure first that stdnum accepts this identifier; the refusal on the next line can then
    // come only from our rule on the business code.
    EXPECT_EQ(ask("ics", zzz), QStringLiteral("1"));
    EXPECT_FALSE(ControleICS(zzz, true));
    // The check digits are computed for this very value, which leaves the final G, outside 0-9 and
    // A-F, as the reason for the refusal.
    EXPECT_FALSE(ControleICS(QStringLiteral("FR") + ask("icsdigits", QStringLiteral("FR00ESD12345G")) +
                                 QStringLiteral("ESD12345G"),
                             true));
    // The full identifier has 13 characters (2 + 2 + 3 + 6); one less is refused.
    EXPECT_FALSE(ControleICS(valid.left(12), true));
    EXPECT_TRUE(box.Messages().empty());
    EXPECT_FALSE(ControleICS(wrongDigits, false));
    EXPECT_EQ(box.Last().text, QStringLiteral("ICS Incorrect."));
}

TEST_F(BankIdentifiers, VerifierRibAndIban) {
    // CodeMetropole is a global that VerifierRIB() depends on, so the test sets it before the
    // first call and puts a blank back at the end for the tests that follow.
    CodeMetropole = QLatin1Char('M');
    const QString badRib = QStringLiteral("20041010050500013M02607");
    EXPECT_EQ(VerifierRIB(1, QStringLiteral("20041010050500013M02606"), QString(), false), 1);
    // The same wrong RIB that raises a question further down passes without one when the third
    // argument is filled.
    EXPECT_EQ(VerifierRIB(1, badRib, QStringLiteral(" pour ordre "), false), 1);
    EXPECT_EQ(VerifierRIB(0, QStringLiteral("  "), QString(), false), 0);
    EXPECT_EQ(VerifierRIB(8, badRib, QString(), false), 1);
    // With true as last argument nobody is asked, and the wrong RIB gives mrNo directly.
    EXPECT_EQ(VerifierRIB(1, badRib, QString(), true), mrNo);
    // None of the five calls above may have asked anything.
    EXPECT_TRUE(box.Messages().empty());
    // The answer has to be queued before the call, because the question is put and answered inside
    // it. The function then returns the button chosen.
    box.QueueAnswer(mrYes);
    EXPECT_EQ(VerifierRIB(1, badRib, QString(), false), mrYes);
    EXPECT_EQ(box.Last().text, QStringLiteral("R.I.B. incorrect !\rVoulez-vous le corriger\u00A0?"));
    // Under 'E' a wrong RIB gives 1 with no question. The code stays at 'E' for the IBAN calls
    // below, which must ask all the same.
    CodeMetropole = QLatin1Char('E');
    EXPECT_EQ(VerifierRIB(1, badRib, QString(), false), 1);
    // The IBAN check has no zone exemption.
    box.QueueAnswer(mrNo);
    EXPECT_EQ(VerifierIBAN(1, QStringLiteral("FR1520041010050500013M02606"), QString(), false), mrNo);
    EXPECT_EQ(box.Last().text, QStringLiteral("I.B.A.N. incorrect !\rVoulez-vous le corriger\u00A0?"));
    EXPECT_EQ(VerifierIBAN(99, QString(), QString(), false), 1);
    CodeMetropole = QLatin1Char(' ');
}

// A RIB typed with its blanks and the same RIB typed without them are one account: the stored form
// is the same, so a uniqueness check or a "has it changed" comparison cannot tell them apart.
TEST(BankIdentifierForms, OneStoredFormHoweverTyped) {
    // Blanks and hyphens are dropped wherever they stand and letters go to upper case; an empty
    // entry stays empty.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"30041 00001 0123456K020 91", "30041000010123456K02091"},
        {"30041000010123456k02091", "30041000010123456K02091"},
        {" fr76 3000 4000 0312 3456 7890 143 ", "FR7630004000031234567890143"},
        {"FR76-3000-4000-0312-3456-7890-143", "FR7630004000031234567890143"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormaliserIdentifiantBancaire(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored)) << c.typed;
}
