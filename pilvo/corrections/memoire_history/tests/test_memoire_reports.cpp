// The mémoires history's print read back with pdftotext -layout (a correction numbered "12 - 1", a
// document's total by prestation being its printed lines', a zero unit cost printing the name only)
// and its extraction (one "MEMOIRE" per document with its lines, one dBase record per line).
#include <gtest/gtest.h>

#include <QProcess>

#include "framework/message_dialog.h"
#include "memoire_history_fixture.h"
#include "pilvo/corrections/memoire_history/memoire_reports.h"
#include "pilvo/corrections/testing/print_test.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::memoire_history;
using namespace memoire_history_test;

namespace {

// Fixture for the print and extraction tests: a test narrows `s`, takes its lines from `dm`, then
// checks the text of a rendered page or a file written in `dossier`.
class ImpressionsMemoires : public qor::pilvo::corrections_test::TestImpression {
  protected:
    static void SetUpTestSuite() { qor::pilvo::pilvo_test::DemarrerApplicationGui("test_memoire_reports"); }
    void SetUp() override {
        Semer();
        Demarrer();
        // `dm` is built from `state`, so this line has to stay after Demarrer. The default
        // restrictions leave the fixture's documents visible.
        dm = std::make_unique<TdmHistMemoires>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
        entete = TEntetePage::Lire(Base(), QStringLiteral("0750001A"));
        s.debut = QDate(2024, 1, 1);
        s.fin = QDate(2024, 3, 15);
    }
    // The title is fixed text whatever `s` holds, so it proves nothing about the selection.
    // `totalDesLignes` chooses between a total of the printed lines and the stored amount.
    QString Page(bool totalDesLignes) {
        auto r = CreerHistoriqueMemoires(dm->Edition(s), QStringLiteral("L'ensemble - Par Numéro de mémoire"), totalDesLignes, 2, entete);
        return Pages(*r, QStringLiteral("hist.pdf")).join(QLatin1Char('\n'));
    }
    // pdftotext -layout pads columns with runs of spaces; simplified() reduces them to one, so the
    // expected strings need not follow the column widths.
    static QStringList Lignes(const QString& page, const QString& contenu) {
        QStringList out;
        for (const QString& l : page.split(QLatin1Char('\n')))
            if (l.contains(contenu)) out << l.simplified();
        return out;
    }
    // Runs an outside tool, which must be installed, and returns its output read as UTF-8. A
    // timeout (20 s) or a non-zero exit marks the test as failed but still returns, so further
    // failures may follow from the first.
    QString lancer(const QString& programme, const QStringList& args) {
        QProcess p;
        p.start(programme, args);
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    TSelectionMemoires s;
    TEntetePage entete;
    // Declared before `scope`, which refers to it: members are destroyed in reverse order, so the
    // script outlives its use.
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
    std::unique_ptr<TdmHistMemoires> dm;
};

TEST_F(ImpressionsMemoires, CorrectionsPrintTheirNumberAndAPrestationTotalsItsPrintedLines) {
    // Must come before Page, which reads the lines from the base on each call.
    Base().Execute(QStringLiteral("UPDATE PRESTATIONS SET COUT_UNITAIRE = 0 WHERE PRESTATION_ID = 3"));
    const QString page = Page(false);
    EXPECT_TRUE(page.contains(QStringLiteral("Historique des mémoires et des rectificatifs")));
    EXPECT_TRUE(page.contains(QStringLiteral("12 - 1")));
    // "X 12 - 2" is exactly 8 characters: the rejection mark, then the number. value(0) gives an
    // empty string when no line matches, so a missing line fails the comparison instead of
    // crashing.
    EXPECT_EQ(Lignes(page, QStringLiteral("12 - 2")).value(0).left(8), QStringLiteral("X 12 - 2"));
    // A zero unit cost: the name alone.
    EXPECT_EQ(Lignes(page, QStringLiteral("Nettoyage")).value(0).right(9), QStringLiteral("Nettoyage"));
    // The stored amounts as totals.
    EXPECT_TRUE(Lignes(page, QStringLiteral("Total :")).contains(QStringLiteral("Intendance Total : 150.00")));
    s.selection = sePrestation;
    s.valeur = QStringLiteral("2");  // Repas
    const QString repas = Page(true);
    // n° 12 also has a "Location salle" line; the selection keeps the document but must not print
    // that line.
    EXPECT_FALSE(repas.contains(QStringLiteral("Location salle")));
    // n° 12: 10 meals, its total the 50 printed, not its stored 150.
    EXPECT_EQ(Lignes(repas, QStringLiteral("Total :")).value(0), QStringLiteral("Intendance Total : 50.00"));
}

TEST_F(ImpressionsMemoires, AMemoireOfThreeLinesIsOneElementAndThreeRecords) {
    s.selection = seClient;
    s.valeur = QStringLiteral("1");
    // Ending on 10 February keeps n° 12 and n° 15 but leaves their corrections out, hence 2 + 3 =
    // 5 lines.
    s.fin = QDate(2024, 2, 10);
    s.tri = trDocument;
    const auto lignes = dm->Edition(s);  // n° 12 (2 lines) and n° 15 (3 lines)
    ASSERT_EQ(lignes.size(), 5u);
    const QString xml = dossier.filePath(QStringLiteral("memoires.xml"));
    ASSERT_EQ(ExtractionXML(*state->dm, lignes, QStringLiteral("0750001A"), 2024, 2, xml), ResultatExtractionMemoires::Ecrite);
    EXPECT_EQ(messages.Last().text, QStringLiteral("Les mémoires ont été extraits avec succès."));
    // The file is re-encoded in UTF-8 because `lancer` decodes it so, and blanks are dropped so
    // that the expected elements can be compared as one unbroken string.
    const QString c = lancer(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"), QStringLiteral("--noblanks"), xml});
    EXPECT_EQ(c.count(QStringLiteral("<MEMOIRE ")), 2);
    // Values that are missing still give an element, closed on itself (REFSERVICE, REJET). The
    // account number is expected with a no-break space after it.
    EXPECT_TRUE(c.contains(QStringLiteral(
        "<MEMOIRE NUMERO=\"15\" RECTIFICATIF=\"0\"><SERVICE>AP</SERVICE><DOMAINE>PEDA</DOMAINE><ACTIVITE>0LAB</ACTIVITE>"
        "<CNUMERO>7067\u00A0</CNUMERO><CLIENT>MAIRIE</CLIENT><DATE_SAISIE>10/02/2024</DATE_SAISIE><COMMANDE>BC-2</COMMANDE>"
        "<REFSERVICE/><MONTANTMEMOIRE>130.00</MONTANTMEMOIRE><REJET/><PRESTATIONS><PRESTATION NOM=\"Location salle\">"
        "<COUT_UNITAIRE>100.00</COUT_UNITAIRE><NOMBRE>1</NOMBRE><MONTANT>100.00</MONTANT></PRESTATION>")))
        << c.toStdString();
    // n° 15 is the last document, so counting from its start to the end of the text counts its own
    // lines only.
    const int debut = static_cast<int>(c.indexOf(QStringLiteral("<MEMOIRE NUMERO=\"15\"")));
    EXPECT_EQ(c.mid(debut).count(QStringLiteral("<PRESTATION ")), 3);
    // The path given ends in .xml, yet the table is read back below as MEM.dbf: the extraction
    // sets the extension itself.
    ASSERT_EQ(ExtractionDBF(*state->dm, lignes, QStringLiteral("0750001A"), 2024, dossier.filePath(QStringLiteral("MEM.xml"))),
              ResultatExtractionMemoires::Ecrite);
    const QString sortie = lancer(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, dbfread\nt = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
                        "for r in t: print('|'.join(str(v) for v in r.values()))\n"),
         dossier.filePath(QStringLiteral("MEM.dbf"))});
    const QStringList records = sortie.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(records.size(), 5);
    // Records 0 and 1 are those of n° 12, so record 2 is the first line of n° 15. It carries both
    // the line's amount, 100.0, and the whole document's, 130.0.
    EXPECT_EQ(records[2], QStringLiteral("0750001A|2024|15|0|AP|PEDA|0LAB|7067|MAIRIE|2024-02-10|BC-2||100.0|Location salle|100.0|1|130.0|"));
}

TEST_F(ImpressionsMemoires, AnEmptySelectionWritesAnEmptyListAndAFailureIsTold) {
    // Two days in January, before the fixture's documents, give no line at all.
    s.fin = QDate(2024, 1, 2);
    const QString xml = dossier.filePath(QStringLiteral("vide.xml"));
    // Nothing to extract is still a success: the file is written with an empty MEMOIRES element.
    ASSERT_EQ(ExtractionXML(*state->dm, dm->Edition(s), QStringLiteral("0750001A"), 2024, 2, xml), ResultatExtractionMemoires::Ecrite);
    const QString c = lancer(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"), QStringLiteral("--noblanks"), xml});
    EXPECT_TRUE(c.contains(QStringLiteral("</PARAMETRES><MEMOIRES/></EXTRACTION_QOR>"))) << c.toStdString();
    // The folder "absent" does not exist, so the file cannot be created. The list is empty, which
    // was just shown to be accepted, so the failure comes from the path alone.
    EXPECT_EQ(ExtractionXML(*state->dm, {}, QStringLiteral("0750001A"), 2024, 2, dossier.filePath(QStringLiteral("absent/x.xml"))),
              ResultatExtractionMemoires::Echouee);
    EXPECT_EQ(messages.Last().text, QStringLiteral("Création de fichier impossible.Extraction non effectuée"));
}

}  // namespace
