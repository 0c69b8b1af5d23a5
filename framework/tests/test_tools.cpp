// Amounts, rounding, texts, the tool-bar layout and the folders the program may empty.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/tools.h"

using namespace qor;

namespace {

// The result of parse is dereferenced unchecked, so only valid amounts may be passed.
Currency amount(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

}  // namespace

TEST(Tools, ArrondirMontantIsHalfAwayFromZeroOnTheNextDecimalOnly) {
    struct Case {
        int n;
        const char* in;
        const char* out;
    };
    // Only the first dropped digit decides. For 1.0049 with two decimals that digit is 4, giving
    // 1.00; the 9 behind it does not carry. For 1.0050 it is 5, giving 1.01. Negative amounts
    // mirror the positive ones, and asking for more decimals than the amount has changes nothing.
    for (const Case& c : {Case{2, "1.0075", "1.01"}, Case{2, "-1.0075", "-1.01"}, Case{2, "1.0049", "1.00"},
                          Case{2, "1.0050", "1.01"}, Case{0, "2.5", "3"}, Case{0, "-2.4999", "-2"},
                          Case{3, "1.0005", "1.001"}, Case{6, "1.2345", "1.2345"},
                          Case{4, "-0.0001", "-0.0001"}, Case{2, "0", "0"}})
        EXPECT_EQ(ArrondirMontant(c.n, amount(c.in)), amount(c.out)) << c.n << " " << c.in;
}

TEST(Tools, AmountsToAndFromText) {
    // The number of decimals shown is a global, so it is set here and not left to whatever ran
    // before.
    DecimalesMonetaires = 2;
    // The thousands are separated by U+202F, a narrow no-break space, which is removed before
    // comparing.
    EXPECT_EQ(MontantToStr(amount("1234567.891")).remove(QChar(0x202F)), QStringLiteral("1234567.89"));
    EXPECT_EQ(NettoyerMontant(QStringLiteral("abc")), QStringLiteral("0"));
    EXPECT_EQ(NettoyerMontant(QStringLiteral(" -1 234.50 €")), QStringLiteral("-1234.50"));
    EXPECT_EQ(StrToMontant(QStringLiteral("-1 234.50 €")), amount("-1234.50"));
    EXPECT_EQ(StrToMontant(QStringLiteral("")), Currency());
    EXPECT_THROW(StrToMontant(QStringLiteral("12,50")), EConversionMontant);  // "." is the decimal separator
    // A minus sign inside the number is refused, not dropped.
    EXPECT_THROW(StrToMontant(QStringLiteral("1-2")), EConversionMontant);
}

// The budget and administration programs drop the minus sign of a text read as an amount.
TEST(Tools, AProgramThatReadsNoSignDropsTheMinus) {
    // The program description is global, so it is kept here and put back below. The checks between
    // are EXPECTs, so a failed one still reaches the restoring line, and later tests read signs
    // again.
    const ProgramDescription avant = currentProgram();
    ProgramDescription budget = avant;
    budget.amountsKeepMinus = false;
    setCurrentProgram(budget);
    EXPECT_EQ(NettoyerMontant(QStringLiteral(" -1 234.50 €")), QStringLiteral("1234.50"));
    // Once the sign is dropped nothing is left, and a text without digits gives "0".
    EXPECT_EQ(NettoyerMontant(QStringLiteral("-")), QStringLiteral("0"));
    EXPECT_EQ(StrToMontant(QStringLiteral("-20")), amount("20"));
    setCurrentProgram(avant);
    EXPECT_EQ(StrToMontant(QStringLiteral("-20")), amount("-20"));
}

TEST(Tools, Texts) {
    // Both letters agree with the remainder of the number divided by 23, counted from A = 0: 5
    // gives F, and 23 gives 0 and so A.
    EXPECT_EQ(NumeroAvecLettreCle(5, 6), QStringLiteral("000005F"));
    EXPECT_EQ(NumeroAvecLettreCle(23, 6), QStringLiteral("000023A"));
    EXPECT_EQ(NumeroAvecLettreCle(-1, 6), QString());
    EXPECT_EQ(ExtraireNumero(QStringLiteral("123 - libellé")), QStringLiteral("123"));
    // Blanks inside the number are skipped and the first other character ends it. A text that does
    // not begin with a digit gives nothing, as the next line shows.
    EXPECT_EQ(ExtraireNumero(QStringLiteral("12 34-x")), QStringLiteral("1234"));
    EXPECT_EQ(ExtraireNumero(QStringLiteral("A12")), QString());
    EXPECT_EQ(CompleterGauche(QStringLiteral("12"), QStringLiteral("0"), 5), QStringLiteral("00012"));
    // The filler must be a single character; with two the text comes back unpadded.
    EXPECT_EQ(CompleterGauche(QStringLiteral("12"), QStringLiteral("00"), 5), QStringLiteral("12"));
    EXPECT_EQ(CompleterDroite(QStringLiteral("12"), QStringLiteral(" "), 4), QStringLiteral("12  "));
    // The accented letter goes too: only plain letters and digits are kept.
    EXPECT_EQ(GarderAlphanumerique(QStringLiteral("A-b c_1é")), QStringLiteral("Abc1"));
    EXPECT_TRUE(EstOui(QStringLiteral("oui")));
    EXPECT_TRUE(EstOui(QStringLiteral("o")));
    EXPECT_FALSE(EstOui(QStringLiteral("N")));
    EXPECT_TRUE(ContientLettre(QStringLiteral("075000A")));
    EXPECT_FALSE(ContientLettre(QStringLiteral("0750001A")));  // the letter is the eighth character
}

TEST(Tools, CompteSoumisMarche) {
    // The two-digit numbers matter as much as the long ones: 63 is excluded just like 6351, while
    // 69 is accepted, so not everything above 68 is excluded.
    for (auto [numero, soumis] : {std::pair{"6068", true},
                                  {"6351", false},
                                  {"6511", true},
                                  {"6899", false},
                                  {"69", true},
                                  {"63", false}})
        EXPECT_EQ(CompteSoumisMarche(QString::fromLatin1(numero)), soumis) << numero;
}

TEST(Tools, IndiceTypeTiersCountsOnlyUnattachedEntriesWhenAsked) {
    // 'N' marks an unattached entry. Without the filter the rank is the index itself. With it,
    // rank 1 means the second 'N', at index 3, and rank 2 finds no third one and gives -1, as does
    // a rank outside the table.
    const std::vector<QChar> table = {QLatin1Char('O'), QLatin1Char('N'), QLatin1Char('O'), QLatin1Char('N')};
    EXPECT_EQ(IndiceTypeTiers(table, 2, false), 2);
    EXPECT_EQ(IndiceTypeTiers(table, 1, true), 3);
    EXPECT_EQ(IndiceTypeTiers(table, 2, true), -1);
    EXPECT_EQ(IndiceTypeTiers(table, 4, false), -1);
    EXPECT_EQ(IndiceTypeTiers(table, -1, false), -1);
}

TEST(Tools, LeadingAndRepeatedSeparatorsTakeNoRoom) {
    // In bar order: button tag 3, separator tag 1 (first: no room), button tag 2, separator tag 4,
    // separator tag 5 (repeated), hidden button tag 6, button tag 7.
    const std::vector<BoutonBarre> bar = {{3, true, false, 30}, {1, true, true, 8}, {2, true, false, 20},
                                          {4, true, true, 8},   {5, true, true, 8}, {6, false, false, 25},
                                          {7, true, false, 40}};
    // Places are given out in tag order, but the result follows the order of the bar. Tag 1 takes
    // no room, tag 2 covers 0 to 20, tag 3 covers 20 to 50, and tag 4 covers 50 to 58. Tag 5 is
    // laid over tag 4, so tag 7 starts at 58.
    const auto x = PositionnerBoutons(bar);
    EXPECT_EQ(x[1], 0);   // separator first
    EXPECT_EQ(x[2], 0);   // tag 2
    EXPECT_EQ(x[0], 20);  // tag 3
    EXPECT_EQ(x[3], 50);  // separator after a button
    EXPECT_EQ(x[4], 50);  // repeated separator: max(0, 58 - 8), x unchanged
    EXPECT_FALSE(x[5].has_value());
    EXPECT_EQ(x[6], 58);
}

TEST(Tools, ViderDossierEmptiesOnlyTheProgramsOwnFolders) {
    QTemporaryDir root, outside;
    const QString own = root.filePath(QStringLiteral("transfert"));
    QDir().mkpath(own + QStringLiteral("/sous/dossier"));
    QFile(own + QStringLiteral("/a.zip")).open(QIODevice::WriteOnly);
    QFile(own + QStringLiteral("/sous/dossier/b.dbf")).open(QIODevice::WriteOnly);
    QFile(outside.filePath(QStringLiteral("precieux.txt"))).open(QIODevice::WriteOnly);
    // A link inside the own folder to a folder outside: removed, never followed.
    QFile::link(outside.path(), own + QStringLiteral("/lien"));

    // These globals name the folders that may be emptied. Clearing the second leaves the transfer
    // folder as the only one.
    RepTransfert = own;
    RepTemporaire.clear();
    EXPECT_FALSE(ViderDossier(outside.path()));
    // The text begins with the allowed folder but leads above it, so comparing the beginning of
    // the path is not enough.
    EXPECT_FALSE(ViderDossier(own + QStringLiteral("/../..")));
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("precieux.txt"))));

    EXPECT_TRUE(ViderDossier(own));
    // The Hidden and System filters make hidden files and dangling links count as well, so a
    // forgotten link would be noticed.
    EXPECT_TRUE(QDir(own).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("precieux.txt"))));

    // The diskette routine asks first, and an outside folder is never emptied.
    ScriptedMessageDialog box;
    ScopedMessageDialog installed(box);
    // The user agrees, and the outside folder is refused all the same.
    box.QueueAnswer(mrYes);
    EXPECT_FALSE(PreparerDisquette(outside.path()));
    EXPECT_EQ(box.Last().text, QStringLiteral("Effacement de la disquette impossible. "));
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("precieux.txt"))));
    // The temporary folder disappears with this test, so the global must not go on naming it.
    RepTransfert.clear();
}

TEST(Tools, SupprimerFichiersDeletesOnlyPlainNamesOfTheFolder) {
    QTemporaryDir dir, other;
    QFile(dir.filePath(QStringLiteral("a.zip"))).open(QIODevice::WriteOnly);
    QFile(other.filePath(QStringLiteral("b.zip"))).open(QIODevice::WriteOnly);
    // Both temporary folders are expected side by side, so this relative name leads to a file that
    // exists. It is left alone because it is not a plain name, not because it is missing.
    const QString escape = QStringLiteral("../") + QDir(other.path()).dirName() + QStringLiteral("/b.zip");
    // Of the three names only a.zip counts: the path is refused and the absent file adds nothing.
    EXPECT_EQ(SupprimerFichiers(dir.path(), {QStringLiteral("a.zip"), escape, QStringLiteral("absent.zip")}),
              1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.zip"))));
    EXPECT_TRUE(QFile::exists(other.filePath(QStringLiteral("b.zip"))));
}
