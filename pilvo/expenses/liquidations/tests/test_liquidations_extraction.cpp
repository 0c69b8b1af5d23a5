// The four extractions read back by tools of their own: xmllint for the UTF-16 XML, Debian's dbfread
// for the dBase tables. The bank data are the payee's when there is one; the IBAN is written as nine
// groups at fixed places (a French one ends with two blanks), the RIB in its four parts only overseas
// and as stored for a payment mode 99; the account number ends with a no-break space in XML only.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "framework/globals.h"
#include "framework/tools.h"
#include "pilvo/expenses/liquidations/tests/liquidations_fixture.h"

using namespace qor::pilvo::liquidations;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// Each test calls ouvrir first, since Extraire works on the module built there, and passes the
// same split flag to both. Extraire's second argument chooses XML (true) or dBase (false). The
// files go to the temporary directory and come back through xml() or dbf().
class Extraction : public ::testing::Test {
  protected:
    void SetUp() override {
        SemerLiquidations();
        db::Connection& c = BaseLiquidations();
        // 1: ALPHA, two lines; 2: ALPHA paid to GAMMA; 3: BETA (payment mode 99), split over a heading.
        c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, TIERS_ID, "
                  "ORIGINE, PARTIELLE, REFERENCE, NB_PIECES, DATE_SAISIE, ENGAGEMENT_ID) VALUES "
                  "(1, '0750001A', 1, 5201, NULL, 'I', 'P', 'Ballons', 2, '2024-03-05', 5201), "
                  "(2, '0750001A', 2, 5201, 5201, 'I', 'T', 'Transport', 1, '2024-03-06', NULL), "
                  "(3, '0750001A', 3, 5202, NULL, 'D', 'T', 'Peinture', 0, '2024-03-07', NULL)");
        // Liquidation 1 has two lines, 1234.5 and 0.125, so its total is 1234.625: a third decimal
        // place that a field with only two would lose. With one line each for liquidations 2 and
        // 3, the general extractions hold four records for three liquidations.
        c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
                  "MONTANT) VALUES (1, 1, 5201, 1234.5), (2, 1, 5202, 0.125), (3, 2, 5201, 30), (4, 3, 5201, 80)");
        // Only liquidation 3 is marked 'O' and gets a split row below, through affectation 3. This
        // is why the procurement extractions hold that liquidation alone.
        c.Execute("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) VALUES "
                  "(1, 1, 'N'), (2, 2, 'N'), (3, 3, 'O')");
        c.Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) "
                  "VALUES (5201, '0750001A', 'TRAV1', 'Travaux de peinture', 'T')");
        c.Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, "
                  "PREDEFINI) VALUES (5201, '0750001A', 'MAPA', 'Marché adapté', 'O')");
        c.Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                  "PROCEDURE_ACHAT_ID) VALUES (5201, '0750001A', 5201, 5201)");
        // This row completes the chain: affectation 3 leads to liquidation 3, and nomenclature
        // 5201 to heading TRAV1 and procedure MAPA. Its EPCP 'O' is expected as OUI in both
        // outputs.
        c.Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, MONTANT, "
                  "EPCP) VALUES (3, 5201, 80, 'O')");
        state = std::make_unique<ProgramState>();
        // These settings are globals, not members of the fixture, so they are set before each test
        // and keep their values after TearDown.
        NbDecimales = 2;
        DecimalesMonetaires = 2;
        FormatDateCourt = QStringLiteral("dd/mm/yyyy");
    }
    // The module is built on *state->dm, so it must go before the state that owns it. The member
    // order, state before dm, gives the same order on plain destruction.
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // Builds a fresh module for one kind of establishment: ' ' for metropolitan France, 'T' for
    // overseas. The context is a copy, so the changed code reaches only the module built from it.
    // Both queries get the same selection, split flag and sort, but only the detailed list is
    // opened here.
    void ouvrir(QChar codeMetropole, bool split) {
        SessionContext s = state->Context();
        s.codeMetropole = codeMetropole;
        dm.reset();
        dm = std::make_unique<TdmLiquidations>(*state->dm, s);
        dm->DefinirRequeteGrilleVisu(slTout, QString(), split, {}, {}, {}, olToutes, tlNumero);
        dm->DefinirRequeteListe(slTout, QString(), split, olToutes, tlNumero);
        dm->qrListeLiquidations.Open();
    }
    // Returns the tool's standard output. A tool that cannot start or runs beyond 20 seconds fails
    // the first check, and a non-zero exit code fails the second with the tool's error text. These
    // are EXPECT checks because ASSERT cannot be used in a function that returns a value.
    QString lancer(const QString& programme, const QStringList& args) {
        QProcess p;
        p.start(programme, args);
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Checks the little-endian UTF-16 byte order mark, then has xmllint parse the file once just
    // for its exit code. The second run returns the document as UTF-8 without the blank nodes
    // between elements, so that a test can match neighbouring elements as one string. Blanks
    // inside a text, such as those ending an IBAN, stay.
    QString xml(const QString& chemin) {
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xFE", 2));
        lancer(QStringLiteral("xmllint"), {QStringLiteral("--noout"), chemin});
        return lancer(QStringLiteral("xmllint"),
                      {QStringLiteral("--encode"), QStringLiteral("UTF-8"), QStringLiteral("--noblanks"), chemin});
    }
    // Entry 0 describes the fields as name, type, length and decimals run together: MONTANT,
    // numeric, 15 wide with 3 decimals reads MONTANTN15.3. Each record follows as one entry, its
    // values in Python notation joined by '|'. The last newline leaves an empty entry after the
    // records, which the tests use to check that no further record exists.
    QStringList dbf(const QString& chemin) {
        const QString script = QStringLiteral(
            "import sys, dbfread\n"
            "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
            "print([f.name + f.type + str(f.length) + '.' + str(f.decimal_count) for f in t.fields])\n"
            "for r in t: print('|'.join(repr(v) for v in r.values()))\n");
        return lancer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, chemin})
            .split(QLatin1Char('\n'));
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmLiquidations> dm;
    QTemporaryDir dir;
};

}  // namespace

// Nine groups mean eight separators, written even when the last groups are empty. The French
// IBAN's 27 characters fill six groups of four and one of three, using six separators, so two
// blanks remain at the end. The Maltese one has 31 characters, fills eight groups and keeps one
// blank. A null IBAN stays empty instead of becoming eight blanks.
TEST(ExtractionTexts, TheIbanGoesInNineGroupsAtFixedPlacesAndTheRibInFourParts) {
    EXPECT_EQ(TdmLiquidations::FormaterIBANExtraction(QStringLiteral("FR7630004000031234567890143")),
              QStringLiteral("FR76 3000 4000 0312 3456 7890 143  "));
    EXPECT_EQ(TdmLiquidations::FormaterIBANExtraction(QStringLiteral("MT84MALT011000012345MTLCAST001S")),
              QStringLiteral("MT84 MALT 0110 0001 2345 MTLC AST0 01S "));
    EXPECT_EQ(TdmLiquidations::FormaterIBANExtraction(QString()), QString());
    // The 23 characters are cut into parts of 5, 5, 11 and 2.
    EXPECT_EQ(TdmLiquidations::FormaterRIB(QStringLiteral("30004000031234567890143")),
              QStringLiteral("30004 00003 12345678901 43"));
}

TEST_F(Extraction, TheGeneralXmlHasOneElementPerLineWithTheBankRules) {
    ouvrir(QLatin1Char(' '), false);
    const QString chemin = dir.filePath(QStringLiteral("liquidations.xml"));
    const ResultatExtraction r = dm->Extraire(chemin, true, false);
    EXPECT_TRUE(r.reussie);
    EXPECT_EQ(r.message, QStringLiteral("Les liquidations ont été extraites avec succès."));
    const QString compact = xml(chemin);
    // The match stops at the opening HORODATAGE tag, so the time stamp's value is not compared.
    EXPECT_TRUE(compact.contains(QStringLiteral(
        "<PARAMETRES><MODULE>PILVO</MODULE><EXTRACTION>LIQUIDATIONS</EXTRACTION><VERSION>1.1</VERSION>"
        "<EXERCICE>2024</EXERCICE><ETABLISSEMENT>0750001A</ETABLISSEMENT><HORODATAGE>")))
        << compact.toStdString();
    const QChar nbsp(0x00A0);
    // The line's amount and the liquidation's total are separate elements, 1234.5 and 1234.625
    // here. Both expected texts go through MontantToStr, so they follow its formatting.
    EXPECT_TRUE(compact.contains(
        QStringLiteral("<LIQUIDATION NUMERO=\"1\"><FOURNISSEUR>ALPHA</FOURNISSEUR><TIERS/>"
                       "<IBAN>FR76 3000 4000 0312 3456 7890 143  </IBAN><BIC>BNPAFRPPXXX</BIC>"
                       "<ENGAGEMENT>17</ENGAGEMENT><SERVICE>AP</SERVICE><DOMAINE>DOM1</DOMAINE>"
                       "<ACTIVITE>ACT1</ACTIVITE><COMPTE>605201") +
        nbsp +
        QStringLiteral("</COMPTE><MONTANT>") + MontantToStr(Montant("1234.50")) +
        QStringLiteral("</MONTANT><DATE>05/03/2024</DATE><REFERENCE>Ballons</REFERENCE>"
                       "<PARTIELLE>P</PARTIELLE><NBPJ>2</NBPJ><ORIGINE>Interne</ORIGINE>"
                       "<MONTANT_TOTAL>") +
        MontantToStr(Montant("1234.625")) + QStringLiteral("</MONTANT_TOTAL></LIQUIDATION>")))
        << compact.toStdString();
    // Paid to a payee: the link's bank data; no RIB element in metropolitan France.
    EXPECT_TRUE(compact.contains(QStringLiteral("<LIQUIDATION NUMERO=\"2\"><FOURNISSEUR>ALPHA</FOURNISSEUR>"
                                                "<TIERS>GAMMA</TIERS><IBAN>DE89 3704 0044 0532 0130 00   </IBAN>"
                                                "<BIC>COBADEFFXXX</BIC>")))
        << compact.toStdString();
    // Without the closing bracket, the search would also find an empty <RIB/>.
    EXPECT_FALSE(compact.contains(QStringLiteral("<RIB")));
    // The blank after the name keeps the enclosing LIQUIDATIONS element out of the count.
    EXPECT_EQ(compact.count(QStringLiteral("<LIQUIDATION ")), 4);
}

TEST_F(Extraction, OverseasTheRibIsWrittenAndAPaymentModeNinetyNineKeepsItsText) {
    ouvrir(QLatin1Char('T'), false);
    const QString chemin = dir.filePath(QStringLiteral("liquidations.xml"));
    ASSERT_TRUE(dm->Extraire(chemin, true, false).reussie);
    const QString compact = xml(chemin);
    EXPECT_TRUE(compact.contains(QStringLiteral("<TIERS/><RIB>30004 00003 12345678901 43</RIB>")));
    EXPECT_TRUE(compact.contains(QStringLiteral("<TIERS>GAMMA</TIERS><RIB>10107 00118 00012345678 12</RIB>")));
    // A stored text such as this one must not be cut into the 5, 5, 11 and 2 characters of a
    // normal RIB.
    EXPECT_TRUE(compact.contains(QStringLiteral("<FOURNISSEUR>BETA</FOURNISSEUR><TIERS/><RIB>CCP 12-34 PARIS</RIB>")))
        << compact.toStdString();

    // The path is given with the .xml extension, yet the table is read back under the same name
    // with .dbf. This second extraction runs on the module already used for the XML, so Extraire
    // must work twice without another ouvrir.
    ASSERT_TRUE(dm->Extraire(dir.filePath(QStringLiteral("GENE.xml")), false, false).reussie);
    const QStringList lignes = dbf(dir.filePath(QStringLiteral("GENE.dbf")));
    EXPECT_EQ(lignes.value(0),
              QStringLiteral("['ETABLISC8.0', 'EXERCICEN15.0', 'NUMERON15.0', 'FOURNISC30.0', 'TIERSC30.0', "
                             "'RIBC30.0', 'IBANC40.0', 'BICC11.0', 'ENGAGTC7.0', 'SERVICEC6.0', 'DOMAINEC6.0', "
                             "'ACTIVITEC9.0', 'COMPTEC10.0', 'MONTANTN15.3', 'DATED8.0', 'REFERENCEC40.0', "
                             "'PARTIELLEC1.0', 'NBPJN15.0', 'ORIGINEC30.0', 'MTTOTALN15.3']"));
    // Entry 4 is liquidation 3, after the two lines of liquidation 1 and the one of liquidation 2.
    // Origin 'D' comes out as its label, and the missing commitment as an empty text.
    EXPECT_EQ(lignes.value(4),
              QStringLiteral("'0750001A'|2024|3|'BETA'|''|'CCP 12-34 PARIS'|''|''|''|'AP'|'DOM1'|'ACT1'|'605201'|80.0|"
                             "datetime.date(2024, 3, 7)|'Peinture'|'T'|0|'DAO comptable'|80.0"));
}

TEST_F(Extraction, TheGeneralDbfHoldsTheLinesWithoutRibOrNoBreakSpace) {
    ouvrir(QLatin1Char(' '), false);
    const ResultatExtraction r = dm->Extraire(dir.filePath(QStringLiteral("LIQ.xml")), false, false);
    ASSERT_TRUE(r.reussie) << r.message.toStdString();
    const QStringList lignes = dbf(dir.filePath(QStringLiteral("LIQ.dbf")));
    EXPECT_FALSE(lignes.value(0).contains(QStringLiteral("'RIBC30.0'")));
    // Blanks only pad a dBase text field and the reader strips them, so the IBAN shows here
    // without its two final ones.
    EXPECT_EQ(lignes.value(1),
              QStringLiteral("'0750001A'|2024|1|'ALPHA'|''|'FR76 3000 4000 0312 3456 7890 143'|'BNPAFRPPXXX'|'17'|"
                             "'AP'|'DOM1'|'ACT1'|'605201'|1234.5|datetime.date(2024, 3, 5)|'Ballons'|'P'|2|'Interne'|"
                             "1234.625"));
    // Counting from 0, column 12 is MONTANT only because this table has no RIB column; with one it
    // would be column 13.
    EXPECT_EQ(lignes.value(2).section(QLatin1Char('|'), 12, 12), QStringLiteral("0.125"));
    EXPECT_EQ(lignes.value(5), QString());
}

TEST_F(Extraction, TheProcurementExtractionsHaveOneRecordPerSplitLine) {
    ouvrir(QLatin1Char(' '), true);
    const QString chemin = dir.filePath(QStringLiteral("marches.xml"));
    ASSERT_TRUE(dm->Extraire(chemin, true, true).reussie);
    const QString compact = xml(chemin);
    // The expected text runs from the opening to the closing LIQUIDATIONS tag, so a match also
    // proves that there is a single record.
    EXPECT_TRUE(compact.contains(
        QStringLiteral("<LIQUIDATIONS><LIQUIDATION NUMERO=\"3\"><FOURNISSEUR>BETA</FOURNISSEUR><ENGAGEMENT/>"
                       "<SERVICE>AP</SERVICE><COMPTE>605201") +
        QChar(0x00A0) +
        QStringLiteral("</COMPTE><MONTANT>80.00</MONTANT><DATE>07/03/2024</DATE><REFERENCE>Peinture</REFERENCE>"
                       "<PARTIELLE>T</PARTIELLE><CODE_RUBRIQUE>TRAV1</CODE_RUBRIQUE>"
                       "<RUBRIQUE>Travaux de peinture</RUBRIQUE><PROCEDURE>MAPA</PROCEDURE><EPA>OUI</EPA>"
                       "<MONTANT_MARCHE>80.00</MONTANT_MARCHE></LIQUIDATION></LIQUIDATIONS>")))
        << compact.toStdString();

    ASSERT_TRUE(dm->Extraire(dir.filePath(QStringLiteral("MARCHES.xml")), false, true).reussie);
    const QStringList lignes = dbf(dir.filePath(QStringLiteral("MARCHES.dbf")));
    // Unlike the general table, this one has no payee or bank columns, and its supplier field is
    // 40 wide instead of 30.
    EXPECT_EQ(lignes.value(0),
              QStringLiteral("['ETABLISC8.0', 'EXERCICEN15.0', 'NUMERON15.0', 'FOURNISC40.0', 'ENGAGTC7.0', "
                             "'SERVICEC6.0', 'COMPTEC10.0', 'MONTANTN15.3', 'DATED8.0', 'REFERENCEC40.0', "
                             "'PARTIELLEC1.0', 'C.RUBRIQUEC8.0', 'RUBRIQUEC30.0', 'PROCEDUREC60.0', 'EPAC10.0', "
                             "'MONTANTEPAN15.3']"));
    EXPECT_EQ(lignes.value(1), QStringLiteral("'0750001A'|2024|3|'BETA'|''|'AP'|'605201'|80.0|datetime.date(2024, 3, 7)|"
                                              "'Peinture'|'T'|'TRAV1'|'Travaux de peinture'|'MAPA'|'OUI'|80.0"));
    EXPECT_EQ(lignes.value(2), QString());
}

TEST_F(Extraction, AFileThatCannotBeWrittenGivesTheWarningAndALogLine) {
    ouvrir(QLatin1Char(' '), false);
    std::vector<QString> journal;
    // The log is captured after ouvrir, so only messages from the extraction are counted. Each
    // entry is kept as level, text and detail joined by '|'.
    state->dm->SetLog([&](char niveau, const QString& texte, const QString& detail) {
        journal.push_back(QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail);
    });
    // The "absent" subdirectory is never created, so the file cannot be opened for writing.
    const ResultatExtraction r = dm->Extraire(dir.filePath(QStringLiteral("absent/liquidations.xml")), true, false);
    EXPECT_FALSE(r.reussie);
    EXPECT_EQ(r.message, QStringLiteral("Création de fichier impossible.Extraction non effectuée"));
    // Stops the test here if the journal is empty, before journal[0] is read.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_TRUE(journal[0].startsWith(QStringLiteral("W|PILVO : ")));
    EXPECT_TRUE(journal[0].endsWith(QStringLiteral("|TdmLiquidations.ExtractionGeneExecute")));
}
