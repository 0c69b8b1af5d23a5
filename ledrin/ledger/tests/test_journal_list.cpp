// The list of general journals: its selections, refresh keeping the row, its print, and its XML and
// dBase extractions checked with independent readers.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "journal_fixtures.h"
#include "print_checks.h"
#include "ledrin/ledger/journal_list.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_test;
using namespace journal_test;

namespace {

// Seeds a ledger with a few entries spread over three journals, then checks what the list of
// general journals shows, extracts and prints. A test normally calls RefreshData first, which
// fills the grid tqGrilleVisu. It then reads the rows back, writes an XML or dBase file, or
// renders the report. The extracted files are read by outside programs and the PDF through its
// text, so the module's own code is not its only judge. SetUp rebuilds the entries for each test,
// which lets a test detach or add entries freely.
[[maybe_unused]] auto* const gui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Joins standard output and standard error, so an empty result means the program neither printed
// nor complained. The well-formedness check relies on this.
QString lancer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(p.readAllStandardError()).trimmed();
}

class Liste : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        PreparerExercice();
        CreerEtablissements();
    }
    // Runs after the members are built, so dm already exists when the rows are written and sees
    // them at its next RefreshData.
    void SetUp() override {
        PreparerExercice();
        ViderJournaux();
        CreerComptes(Agence());
        // Journals 1 and 2 are general ('G'). Journal 3 is of type 'I' but also bears number 1, so
        // a list that forgot the type would mix it with general journal 1.
        Sql("INSERT INTO JOURNAUX_GENERAUX VALUES (1, '0750001A', 'G', 1, '2018-04-01', 0), "
            "(2, '0750001A', 'G', 2, '2018-05-01', 0), (3, '0750001A', 'I', 1, '2018-05-01', 0)");
        // Amounts are in cents, positive for a debit and negative for a credit: 10000 is later
        // printed as 100.00.
        e1 = Ecriture(1, {{"6064", 10000, "F1"}, {"4011", -10000, "F1"}}, QLatin1Char('G'), QDate(2018, 3, 1),
                      "OC");
        e2 = Ecriture(2, {{"5151", 2500, "BE"}, {"1021", -2500, "BE"}}, QLatin1Char('G'), QDate(2018, 3, 2),
                      "BE");
        // Entry number 2 is used again, this time for journal 2, so grouping by entry number alone
        // would merge it with e2. The reference holds characters that XML must escape.
        e3 = Ecriture(2, {{"6064", 1, "ZERO"}, {"4011", -700, "R&D <x>"}}, QLatin1Char('G'),
                      QDate(2018, 4, 2), "OC");
        // The line was created with one cent and now becomes a debit of exactly 0, which is not
        // the same as no debit. It also leaves e3 unbalanced, hence the different totals in the
        // print test.
        Sql("UPDATE LIGNES_ECRITURES SET DEBIT = 0 WHERE REFERENCE = 'ZERO'");
        const long long inactif = Ecriture(1, {{"861", 900}, {"862", -900}}, QLatin1Char('I'));
        Ecriture(3, {{"6064", 100}, {"4011", -100}});  // validated, not yet in a journal
        Sql(QStringLiteral("UPDATE ECRITURES SET JOURNAL_GENERAL_ID = 1 WHERE ECRITURE_ID IN (%1, %2)")
                .arg(e1)
                .arg(e2));
        Sql(QStringLiteral("UPDATE ECRITURES SET JOURNAL_GENERAL_ID = 2 WHERE ECRITURE_ID = %1").arg(e3));
        // Were this entry listed, its rows would read "1:1.1" and "1:1.2", the same as those of
        // e1, and the comparisons would show duplicates.
        Sql(QStringLiteral("UPDATE ECRITURES SET JOURNAL_GENERAL_ID = 3 WHERE ECRITURE_ID = %1")
                .arg(inactif));
    }
    // The rows listed as "journal:entry.line".
    QStringList lignes() {
        QStringList out;
        db::Query& q = dm.tqGrilleVisu();
        // The walk leaves the query at its end, so a test that cares about the current row must
        // position it afterwards.
        for (q.First(); !q.Eof(); q.Next())
            out << QStringLiteral("%1:%2.%3")
                       .arg(q.FieldByName("numero_journal").AsString(),
                            q.FieldByName("numero_ecriture").AsString(),
                            q.FieldByName("numero_ligne").AsString());
        return out;
    }

    long long e1 = 0, e2 = 0, e3 = 0;
    Poste poste;
    // Built on poste.dm, so poste has to stay declared above it: members are built in this order
    // and destroyed in reverse.
    TdmListeJournaux dm{*poste.dm, Agence()};
    ScriptedMessageDialog dialogue;
    ScopedMessageDialog scope{dialogue};
    QTemporaryDir dossier;
};

}  // namespace

TEST_F(Liste, EachSelectionListsItsGeneralValuesLinesOnly) {
    // The account selections take the account's identifier as text, not its number.
    const QString compte6064 = QString::number(Compte(Agence(), "6064"));
    struct Cas {
        int selection;
        db::Value valeur;
        QStringList attendu;
    };
    // The entry is chosen by identifier, so e2 comes back without the other entry numbered 2. An
    // amount matches either side: 25 finds the debit on 5151 and the credit on 1021. An empty
    // value is accepted by slTout but gives no rows for slJournal.
    const std::vector<Cas> cas = {
        {slTout, {}, {"1:1.1", "1:1.2", "1:2.1", "1:2.2", "2:2.1", "2:2.2"}},
        {slOrigine, QStringLiteral("BE"), {"1:2.1", "1:2.2"}},
        {slJournal, QStringLiteral("2"), {"2:2.1", "2:2.2"}},
        {slEcriture, QString::number(e2), {"1:2.1", "1:2.2"}},
        {slCompteDebit, compte6064, {"1:1.1", "2:2.1"}},
        {slCompteCredit, QString::number(Compte(Agence(), "4011")), {"1:1.2", "2:2.2"}},
        {slCompte, compte6064, {"1:1.1", "2:2.1"}},
        {slMontant, Currency(), {"2:2.1"}},  // "zero" amounts: the line of debit 0
        {slMontant, Currency::fromUnits(25), {"1:2.1", "1:2.2"}},
        {slJournal, {}, {}},  // no value chosen: nothing
    };
    // The same module serves all the cases, so each refresh must fully replace the rows of the one
    // before.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.selection);
        dm.RefreshData(c.selection, c.valeur);
        EXPECT_EQ(lignes(), c.attendu);
    }
    // Two choices, not three: the journal of type 'I' is not offered.
    const auto journaux = dm.RemplirValeursSelection(slJournal);
    ASSERT_EQ(journaux.size(), 2u);
    EXPECT_EQ(journaux[0].texte, "1");
    // The accounts credited in general journals are 1021 and 4011, in that order. Account 862 is
    // credited too, but only in the entry of type 'I'.
    const auto comptes = dm.RemplirValeursSelection(slCompteCredit);
    ASSERT_EQ(comptes.size(), 2u);
    EXPECT_TRUE(comptes[0].texte.startsWith("1021 - ")) << comptes[0].texte.toStdString();
    EXPECT_EQ(dm.RemplirValeursSelection(slOrigine).at(1).texte, QStringLiteral("Bilans d'entrée"));
}

TEST_F(Liste, RefreshStaysOnTheSameLine) {
    dm.RefreshData(slTout, {});
    // Rows count from 1, so the fourth of the six is 1:2.2, the second line of e2.
    dm.tqGrilleVisu().SetRecNo(4);
    const auto ligne = dm.tqGrilleVisu().FieldByName("ligne_ecriture_id").AsLargeInt();
    // Detaching e1 removes the two rows above the current one, which moves the same line from row
    // 4 to row 2. Keeping the row number instead of the line's identifier would land on 2:2.2.
    Sql(QStringLiteral("UPDATE ECRITURES SET JOURNAL_GENERAL_ID = NULL WHERE ECRITURE_ID = %1").arg(e1));
    dm.RefreshData(slTout, {});
    EXPECT_EQ(dm.tqGrilleVisu().FieldByName("ligne_ecriture_id").AsLargeInt(), ligne);
    EXPECT_EQ(dm.tqGrilleVisu().RecNo(), 2);
}

TEST_F(Liste, XmlExtractionIsWellFormedUtf16NestedByJournalAndEntry) {
    dm.RefreshData(slTout, {});
    const QString fichier = dossier.filePath("journaux.xml");
    ASSERT_TRUE(dm.Extraction(fichier));
    EXPECT_EQ(dialogue.Last().text, QStringLiteral("Les journaux généraux ont été extraits avec succès."));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The length is given because these are raw bytes: FF FE is the little-endian mark.
    EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xFE", 2));  // UTF-16 with its byte order mark
    EXPECT_EQ(lancer("xmllint", {"--noout", fichier}), QString());
    auto xpath = [&](const QString& expr) { return lancer("xmllint", {"--xpath", expr, fichier}); };
    EXPECT_EQ(xpath("string(/EXTRACTION_QOR/PARAMETRES/MODULE)"), "LEDRIN");
    EXPECT_EQ(xpath("string(/EXTRACTION_QOR/PARAMETRES/EXTRACTION)"), "LISTE DES JOURNAUX GENERAUX");
    // The envelope of a list's own writer: the year before the establishment, one timestamp format.
    EXPECT_EQ(xpath("name(/EXTRACTION_QOR/PARAMETRES/*[4])"), "EXERCICE");
    EXPECT_EQ(xpath("name(/EXTRACTION_QOR/PARAMETRES/*[5])"), "ETABLISSEMENT");
    EXPECT_TRUE(QRegularExpression("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}$")
                    .match(xpath("string(/EXTRACTION_QOR/PARAMETRES/HORODATAGE)"))
                    .hasMatch());
    EXPECT_EQ(xpath("count(//JOURNAL)"), "2");
    // Entry 2 exists in both journals: one ECRITURE element under each.
    EXPECT_EQ(xpath("count(//ECRITURE[@NUMERO_ECRITURE='2'])"), "2");
    EXPECT_EQ(xpath("count(//JOURNAL[@NUMERO_JOURNAL='1']/ECRITURES/ECRITURE/LIGNE_ECRITURE)"), "4");
    // The journal is stored with 2018-04-01, so this element does not simply copy the stored date.
    EXPECT_EQ(xpath("string(//JOURNAL[@NUMERO_JOURNAL='1']/DATE_JOURNAL)"), "01/03/2018");
    // XPath returns the decoded text, so the plain characters here prove that the file escaped
    // them properly.
    EXPECT_EQ(xpath("string(//JOURNAL[@NUMERO_JOURNAL='2']//LIGNE_ECRITURE[@NUMERO_LIGNE='2']/REFERENCE)"),
              "R&D <x>");
    EXPECT_EQ(
        xpath("string(//JOURNAL[@NUMERO_JOURNAL='1']//LIGNE_ECRITURE[@NUMERO_LIGNE='1']/MONTANT_DEBIT)"),
        "100.00");
    // A debit line still carries its credit element, left empty. The two matches are the first
    // lines of entries 1 and 2.
    EXPECT_EQ(
        xpath(
            "count(//JOURNAL[@NUMERO_JOURNAL='1']//LIGNE_ECRITURE[@NUMERO_LIGNE='1']/MONTANT_CREDIT[.=''])"),
        "2");

    // The folder does not exist, so the file cannot be created: the call returns false and tells
    // the user instead of throwing.
    EXPECT_FALSE(dm.Extraction(dossier.filePath("absent/journaux.xml")));
    EXPECT_EQ(dialogue.Last().text,
              QStringLiteral("Création du fichier impossible. Extraction non effectuée."));
}

TEST_F(Liste, DbaseExtractionAndPrintHoldTheListedRows) {
    dm.RefreshData(slOrigine, QStringLiteral("OC"));
    // The name given ends in .xml, yet the table is read below from journaux.dbf: the module sets
    // the extension itself.
    ASSERT_TRUE(dm.ExtractionDbf(dossier.filePath("journaux.xml")));
    const QString script = QStringLiteral(
        "import dbfread, sys\n"
        "t = dbfread.DBF(sys.argv[1])\n"
        "print(';'.join('%s,%s,%s,%s,%s' % (r['NUMERO'], r['ECRITURE'], r['LIGNE'], r['DEBIT'], r['CREDIT']) "
        "for r in t))\n");
    // None stands for an empty field and 0.0 for a stored zero, so the zeroed debit must stay
    // distinct from a line that has no debit.
    EXPECT_EQ(lancer("/usr/bin/python3", {"-c", script, dossier.filePath("journaux.dbf")}),
              "1,1,1,100.0,None;1,1,2,None,100.0;2,2,1,0.0,None;2,2,2,None,7.0");

    std::vector<QString> pdfs;
    auto etat = dm.CreerEtatListe(QStringLiteral("Sélection sur une origine : Opérations courantes"),
                                  TEntetePage::Lire(poste.dm->MyConnection(), Agence().etablissementId));
    Apercu(dossier.path(), true, &pdfs)(*etat);
    const QString texte = TextePdf(pdfs.at(0));
    EXPECT_TRUE(texte.contains("LISTE DES JOURNAUX GENERAUX")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("Sélection sur une origine : Opérations courantes")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("Total débit 100.00")) << texte.toStdString();
    // The credits are 100.00 from e1 and 7.00 from e3, while the zeroed debit adds nothing to the
    // 100.00 above.
    EXPECT_TRUE(texte.contains("Total crédit 107.00")) << texte.toStdString();
}

namespace {

// A printed page as its rows: the texts of one line joined by "|" left to right, a rule as "----".
QStringList rangs(const report::Document& d, int page) {
    // The key is the top edge in rounded tenths, so tops of 42.31 and 42.33 both give 423 and
    // share a row. The map's order then yields the rows from top to bottom.
    std::map<long, std::vector<const report::Element*>> parLigne;
    for (const report::Element& e : d.page(page).elements) {
        // Equal top and bottom keeps horizontal rules and drops vertical ones, which would
        // otherwise appear as false "----" rows.
        if (e.kind == report::Element::Kind::Line && e.rect.top() == e.rect.bottom())
            parLigne[std::lround(e.rect.top() * 10)].push_back(&e);
        else if (e.kind == report::Element::Kind::Text && !e.text.isEmpty())
            parLigne[std::lround(e.rect.top() * 10)].push_back(&e);
    }
    QStringList out;
    for (auto& [haut, elements] : parLigne) {
        std::sort(elements.begin(), elements.end(),
                  [](const report::Element* a, const report::Element* b) { return a->rect.left() < b->rect.left(); });
        QStringList textes;
        for (const report::Element* e : elements)
            textes << (e->kind == report::Element::Kind::Line ? QStringLiteral("----") : e->text);
        out << textes.join(QLatin1Char('|'));
    }
    return out;
}

// The detail rows of a page: after the column heads and their rule, before the totals.
QStringList lignesImprimees(const report::Document& d, int page) {
    QStringList r = rangs(d, page);
    // QStringList::indexOf wants the expression to match the whole string, hence the trailing
    // ".*".
    const qsizetype tetes = r.indexOf(QRegularExpression(QStringLiteral("^N° Journal\\|.*")));
    if (tetes < 0) return r;
    // Skips two rows, the column heads and the rule beneath them.
    r = r.mid(tetes + 2);
    const qsizetype total = r.indexOf(QRegularExpression(QStringLiteral("^Total débit.*")));
    // A page without totals keeps its rows down to the foot.
    return total < 0 ? r : r.mid(0, total);
}

}  // namespace

// The printed list names the agency's académie for an attached establishment, prints the journal
// number and the entry number when they change and again at the top of a page, the date whenever
// the journal or the date changes, closes every entry with a rule, and shows the year's date format.
TEST_F(Liste, PrintedListFollowsItsPrintRules) {
    AcademiesDistinctes academies;
    FormatDateExercice format(QStringLiteral("dd.mm.yyyy"));
    // The heading is the college's while the module was built for the agency, so the académie
    // expected below must come from the agency.
    const TEntetePage college = TEntetePage::Lire(poste.dm->MyConnection(), College().etablissementId);
    dm.RefreshData(slTout, db::Value());
    auto document = dm.CreerEtatListe(QString(), college)->render();
    const QStringList textes = Textes(*document);
    EXPECT_TRUE(textes.contains(QStringLiteral("Académie : ACADEMIE DE L AGENCE"))) << textes.join('|').toStdString();
    EXPECT_TRUE(textes.contains(QStringLiteral("Le 15.06.2018")));
    // The second entry drops the journal number, which has not changed, but shows its new date.
    // The third prints entry number 2 again because the journal changed. The last "----" comes
    // after the rule that closes that entry.
    EXPECT_EQ(lignesImprimees(*document, 0),
              (QStringList{"1|01.03.2018|1.1|6064|F1|100.00", ".2|4011|F1|100.00", "----",
                           "02.03.2018|2.1|5151|BE|25.00", ".2|1021|BE|25.00", "----",
                           "2|02.04.2018|2.1|6064|ZERO|0.00", ".2|4011|R&D <x>|7.00", "----", "----"}));
    EXPECT_TRUE(TextesCoupes(*document).isEmpty()) << TextesCoupes(*document).join(QLatin1Char('\n')).toStdString();

    // An entry longer than a page: its journal and entry numbers again at the top of the next page,
    // not its date.
    std::vector<journal_test::L> longue;
    // Forty pairs make 80 balanced lines of 1.00 each, enough to run past the first page.
    for (int i = 0; i < 40; ++i) {
        longue.push_back({"6064", 100});
        longue.push_back({"4011", -100});
    }
    const long long e4 = Ecriture(4, longue, QLatin1Char('G'), QDate(2018, 4, 3));
    Sql(QStringLiteral("UPDATE ECRITURES SET JOURNAL_GENERAL_ID = 2 WHERE ECRITURE_ID = %1").arg(e4));
    dm.RefreshData(slTout, db::Value());
    document = dm.CreerEtatListe(QString(), college)->render();
    ASSERT_GE(document->pageCount(), 2);
    const QStringList premiere = lignesImprimees(*document, 0);
    const QStringList seconde = lignesImprimees(*document, 1);
    ASSERT_FALSE(seconde.isEmpty());
    EXPECT_TRUE(premiere.contains(QStringLiteral("03.04.2018|4.1|6064|REF|1.00"))) << premiere.join('\n').toStdString();
    // With the date repeated, this row would start "2|03.04.2018|4." and fail the check.
    EXPECT_TRUE(seconde.at(0).startsWith(QStringLiteral("2|4."))) << seconde.join('\n').toStdString();
    EXPECT_FALSE(seconde.join('|').contains(QStringLiteral("03.04.2018")));
    // From the second row on, the entry number is left out again. The value() call gives an empty
    // string if there is no such row, so the check fails cleanly.
    EXPECT_TRUE(seconde.value(1).startsWith(QLatin1Char('.'))) << seconde.join('\n').toStdString();
}
