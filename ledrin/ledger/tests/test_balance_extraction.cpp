// The balance extraction: the lines it writes, and the files checked with tools of their own
// (xmllint, Debian's dbfread).
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "balance_fixture.h"
#include "framework/message_dialog.h"
#include "ledrin/ledger/balances.h"
#include "support_ledger.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_test;

namespace {

// Wraps a raw unit count, so inputs and expected amounts are built the same way and compare on one
// scale.
Currency E(long long u) { return Currency::fromUnits(u); }

// Builds one account's sums in the order debit opening, debit operations, credit opening, credit
// operations. An absent sum stays distinct from a zero one: below, 4111 with an opening of 0 is
// still written, while 4113 with four absent sums is not.
TSommesCompte compte(const char* numero, const char* classe, std::optional<long long> dBE,
                     std::optional<long long> dOP, std::optional<long long> cBE, std::optional<long long> cOP) {
    TSommesCompte s;
    s.numero = QString::fromLatin1(numero);
    s.libelle = s.numero + QStringLiteral(" lib");
    s.classe = QString::fromLatin1(classe);
    // Keeps nullopt as nullopt instead of turning it into a zero Currency, which would make an
    // account without sums look like one that has some.
    const auto m = [](std::optional<long long> v) { return v ? std::optional<Currency>(E(*v)) : std::nullopt; };
    s.debitBE = m(dBE);
    s.debitOP = m(dOP);
    s.creditBE = m(cBE);
    s.creditOP = m(cOP);
    return s;
}

// Reduces the extracted lines to their account column in the order written, so a single list
// comparison catches a line that is absent, extra or out of place.
QStringList comptes(const std::vector<TLigneExtraction>& v) {
    QStringList out;
    for (const auto& l : v) out << l.compte;
    return out;
}

// Runs a table of small balances through LignesExtraction and compares the sequence of account,
// class and TCLASSE lines, then checks the amounts of the first case in detail.
TEST(LignesExtraction, WalksTheClassesAndKeepsTheAccountThatOpensAClass) {
    struct Cas {
        const char* nom;
        std::vector<TSommesCompte> lignes;
        QStringList attendu;  // empty: nothing to extract
    };
    // Rows go in already ordered by class, and a class line comes after the accounts it sums. In
    // the first case 4111 and 4112 are followed by 4, then 512 by 5, and TCLASSE closes the list.
    const std::vector<Cas> cas = {
        {"each class's accounts, its line, then the grand total",
         {compte("4111", "4", 100, {}, {}, 40), compte("4112", "4", {}, 10, {}, 50), compte("512", "5", 7, {}, {}, {})},
         {"4111", "4112", "4", "512", "5", "TCLASSE"}},
        {"inactive values: all of class 8, class 1 closes empty at once",
         {compte("861", "8", 30, {}, {}, {})},
         {"861", "8", "TCLASSE"}},
        {"an account without opening or operation sums is not written",
         {compte("4111", "4", 5, {}, {}, {}), compte("4113", "4", {}, {}, {}, {})},
         {"4111", "4", "TCLASSE"}},
        {"a class whose sums add up to zero writes its accounts but no class line",
         {compte("4111", "4", 0, {}, {}, {}), compte("512", "5", 3, {}, {}, {})},
         {"4111", "512", "5", "TCLASSE"}},
        {"a balance at zero extracts nothing", {compte("4111", "4", 0, {}, 0, {})}, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto lignes = TdmBalances::LignesExtraction(c.lignes);
        // An empty expectation means the result must be nullopt, not an empty list of lines.
        if (c.attendu.isEmpty()) {
            EXPECT_FALSE(lignes.has_value());
            continue;
        }
        // Must be an ASSERT: the next line dereferences the optional, which is undefined when it
        // holds nothing.
        ASSERT_TRUE(lignes.has_value());
        EXPECT_EQ(comptes(*lignes), c.attendu);
    }
    // Amounts: opening, operation, total per side (opening + operations), then the balances.
    const auto l = *TdmBalances::LignesExtraction(cas[0].lignes);
    // The two balances are sums of each account's own balance, not the net of the class. 4111 has
    // 100 debit against 40 credit, so 60 debit; 4112 has 10 against 50, so 40 credit. Netting the
    // class totals 110 and 90 would give 20 and 0 instead.
    const std::array<Currency, 8> classe4{E(100), E(10), E(110), Currency(), E(90), E(90), E(60), E(40)};
    EXPECT_EQ(l[2].montants, classe4);
    EXPECT_EQ(l[2].libelle, QString());
    // Index 5 is the TCLASSE line and amount 2 the debit total: 110 from class 4 plus 7 from class
    // 5.
    EXPECT_EQ(l[5].montants[2], E(117));
}

// Gives each test its own data module, message recorder and temporary folder. Member order
// matters: dm is built from poste, and scope takes a reference to messages, so each must be
// declared after what it uses and is destroyed before it.
class Extraction : public ::testing::Test {
  protected:
    // Runs after the members are constructed, so dm already exists when the balance rows are
    // written.
    void SetUp() override {
        balance_test::PreparerBalance();
        for (const auto& l : balance_test::JeuComplet()) balance_test::Ecrire(l);
    }
    // Runs a program to completion and returns its standard output decoded as UTF-8. It returns a
    // value, so it can only use EXPECT: after a failed start, a timeout of 20 seconds or a
    // non-zero exit code the test carries on with whatever output there is.
    QString lancer(const QString& programme, const QStringList& args) {
        QProcess p;
        p.start(programme, args);
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    Poste poste;
    TdmBalances dm{*poste.dm, College()};
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
    // The folder and its contents are deleted when the test ends, so tests can reuse the same file
    // names.
    QTemporaryDir dir;
};

TEST_F(Extraction, XmlIsWellFormedUtf16WithTheBalanceLines) {
    const QString chemin = dir.filePath(QStringLiteral("balance.xml"));
    ASSERT_TRUE(dm.ExtractionExecute(chemin, QLatin1Char('G')));
    EXPECT_EQ(messages.Last().text, QStringLiteral("La balance a été extraite avec succès."));
    EXPECT_EQ(messages.Last().kind, mtCustom);
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xFE", 2));  // UTF-16 with its byte-order mark
    // With --noout xmllint only parses, so the assertion here is the exit code check inside
    // lancer.
    lancer(QStringLiteral("xmllint"), {QStringLiteral("--noout"), chemin});
    // Re-encoded because lancer decodes UTF-8 while the file is UTF-16, and stripped of
    // indentation so that neighbouring elements can be matched as one continuous string.
    const QString compact = lancer(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"),
                                                               QStringLiteral("--noblanks"), chemin});
    EXPECT_TRUE(compact.contains(QStringLiteral("<MODULE>LEDRIN</MODULE><EXTRACTION>BALANCE</EXTRACTION>"
                                                "<VERSION>1.1</VERSION><EXERCICE>2018</EXERCICE>"
                                                "<ETABLISSEMENT>0750002B</ETABLISSEMENT>")));
    // Class 4, as written after its accounts: no label, totals are opening + operations.
    EXPECT_TRUE(compact.contains(QStringLiteral(
        "<LIGNE><COMPTE>4</COMPTE><LIBELLE/><DEBIT_BILAN_ENTREE>100</DEBIT_BILAN_ENTREE>"
        "<DEBIT_OPERATIONS_EXERCICE>10</DEBIT_OPERATIONS_EXERCICE><DEBIT_TOTAL_EXERCICE>110</DEBIT_TOTAL_EXERCICE>"
        "<CREDIT_BILAN_ENTREE>0</CREDIT_BILAN_ENTREE><CREDIT_OPERATIONS_EXERCICE>90</CREDIT_OPERATIONS_EXERCICE>"
        "<CREDIT_TOTAL_EXERCICE>90</CREDIT_TOTAL_EXERCICE><SOLDE_DEBITEUR>60</SOLDE_DEBITEUR>"
        "<SOLDE_CREDITEUR>40</SOLDE_CREDITEUR></LIGNE>")))
        << compact.toStdString();
    EXPECT_TRUE(compact.contains(QStringLiteral("<COMPTE>TCLASSE</COMPTE>")));
    // Account 861 is left out with 'G'; the DBF test below extracts with 'I' and finds it.
    EXPECT_FALSE(compact.contains(QStringLiteral("<COMPTE>861</COMPTE>")));
}

// Amounts with cents carry the regional decimal comma, with no trailing zeros.
TEST_F(Extraction, XmlAmountsCarryTheRegionalDecimalComma) {
    // Both updates must come before the extraction, and they rely on the fixture holding a debit
    // of 100 and a credit of 40.
    Sql(QStringLiteral("UPDATE LIGNES_ECRITURES SET DEBIT = 100.25 WHERE DEBIT = 100"));
    Sql(QStringLiteral("UPDATE LIGNES_ECRITURES SET CREDIT = 40.5 WHERE CREDIT = 40"));
    const QString chemin = dir.filePath(QStringLiteral("balance.xml"));
    ASSERT_TRUE(dm.ExtractionExecute(chemin, QLatin1Char('G')));
    const QString compact = lancer(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"),
                                                               QStringLiteral("--noblanks"), chemin});
    // The balance is computed from the cents too: 100.25 less 40.5 gives 59,75 on the debit side
    // and 0 on the credit side.
    EXPECT_TRUE(compact.contains(QStringLiteral(
        "<LIGNE><COMPTE>4111</COMPTE><LIBELLE>Clients A</LIBELLE><DEBIT_BILAN_ENTREE>100,25</DEBIT_BILAN_ENTREE>"
        "<DEBIT_OPERATIONS_EXERCICE>0</DEBIT_OPERATIONS_EXERCICE><DEBIT_TOTAL_EXERCICE>100,25</DEBIT_TOTAL_EXERCICE>"
        "<CREDIT_BILAN_ENTREE>0</CREDIT_BILAN_ENTREE><CREDIT_OPERATIONS_EXERCICE>40,5</CREDIT_OPERATIONS_EXERCICE>"
        "<CREDIT_TOTAL_EXERCICE>40,5</CREDIT_TOTAL_EXERCICE><SOLDE_DEBITEUR>59,75</SOLDE_DEBITEUR>"
        "<SOLDE_CREDITEUR>0</SOLDE_CREDITEUR></LIGNE>")))
        << compact.toStdString();
    EXPECT_FALSE(compact.contains(QStringLiteral("100.25")));
}

TEST_F(Extraction, DbfReadsBackWithTheSameFigures) {
    // The table is named after the chosen file, with the dBase extension, in its folder.
    ASSERT_TRUE(dm.ExtractionDbfExecute(dir.filePath(QStringLiteral("BALANCE.xml")), QLatin1Char('I')));
    // The .xml name passed in only supplies the folder and base name; no file is created under it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("BALANCE.xml"))));
    const QString chemin = dir.filePath(QStringLiteral("BALANCE.dbf"));
    // Prints the field structure on the first line, then one line per record, which is why the
    // checks below index the output by line.
    const QString script = QStringLiteral(
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
        "print([f.name + f.type + str(f.length) + '.' + str(f.decimal_count) for f in t.fields])\n"
        "for r in t: print(r['EXERCICE'], r['CGETAB'], r['CGCOMPTE'], r['CGLIBELLE'], r['CGBEDEB'], r['CGTEDEB'], "
        "r['CGSLDEB'], r['CGSLCRED'])\n");
    const QStringList sortie =
        lancer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, chemin}).split(QLatin1Char('\n'));
    // Each entry joins name, type, length and decimals: CGSLDEBN15.3 is field CGSLDEB, type N,
    // length 15, 3 decimals. value() yields an empty string past the end, so short output fails
    // the comparison instead of crashing.
    EXPECT_EQ(sortie.value(0),
              QStringLiteral("['EXERCICEN15.0', 'CGETABC8.0', 'CGCOMPTEC10.0', 'CGLIBELLEC30.0', 'CGBEDEBN15.3', "
                             "'CGOPDEBN15.3', 'CGTEDEBN15.3', 'CGBECREDN15.3', 'CGOPCREDN15.3', 'CGTECREDN15.3', "
                             "'CGSLDEBN15.3', 'CGSLCREDN15.3']"));
    EXPECT_EQ(sortie.value(1), QStringLiteral("2018 0750002B 861 Titres 30.0 30.0 30.0 0.0"));
    // The class line has an empty label, hence the two spaces after 8. With a single account
    // extracted, class and grand total repeat its 30.
    EXPECT_EQ(sortie.value(2), QStringLiteral("2018 0750002B 8  30.0 30.0 30.0 0.0"));
    EXPECT_EQ(sortie.value(3), QStringLiteral("2018 0750002B TCLASSE  30.0 30.0 30.0 0.0"));
}

TEST_F(Extraction, ABalanceAtZeroLeavesNoFile) {
    balance_test::ViderLignes();
    // Both formats must refuse in the same way: false returned, no file left behind, and the same
    // text in the dialog and in DernierMessage.
    for (const bool xml : {true, false}) {
        const QString chemin = dir.filePath(xml ? QStringLiteral("vide.xml") : QStringLiteral("vide.dbf"));
        EXPECT_FALSE(xml ? dm.ExtractionExecute(chemin, QLatin1Char('G')) : dm.ExtractionDbfExecute(chemin, QLatin1Char('G')));
        EXPECT_FALSE(QFileInfo::exists(chemin));
        EXPECT_EQ(messages.Last().text, QStringLiteral("La balance est à zéro, pas d'extraction."));
        EXPECT_EQ(dm.DernierMessage(), messages.Last().text);
    }
}

TEST_F(Extraction, AnUnwritableFileIsReportedAndLogged) {
    // The folder "absent" is never created, so the file cannot be opened for writing.
    const QString chemin = dir.filePath(QStringLiteral("absent/balance.xml"));
    EXPECT_FALSE(dm.ExtractionExecute(chemin, QLatin1Char('G')));
    EXPECT_EQ(messages.Last().text, QStringLiteral("Création du fichier impossible. Extraction non effectuée."));
    EXPECT_EQ(messages.Last().kind, mtWarning);
    // Must be an ASSERT, since back() on an empty log is undefined.
    ASSERT_FALSE(poste.log.empty());
    EXPECT_EQ(poste.log.back().tag, QStringLiteral("TdmBalances.ExtractionExecute"));
    EXPECT_TRUE(poste.log.back().texte.startsWith(QStringLiteral("LEDRIN : ")));
}

}  // namespace
