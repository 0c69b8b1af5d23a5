// The printed documents of revenue and reduction slips, from rows built in memory and read back from
// the PDF with pdftotext: the closing sentence for one order and for a run of orders, the titles and
// the missing sentence of a previous exercise's slip edited after its end, lines A to E, a mémoire
// listing several services counted once, the remainder of a reversal order on a reprint, and the list
// print's total without its rejected order, its group totals, and a mémoire kept on one page.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "pilvo/expenses/mandating/tests/documents_fixture.h"
#include "pilvo/orders/order_documents.h"
#include "platform/report/report_output.h"
#include "platform/report/text_metrics.h"

using namespace qor;
using namespace qor::pilvo::orders;
using mandating_test::M;
using report::TableDataSource;

namespace {

// The cell holds the amount as a value of its own type rather than as text, so the builders under
// test read from these rows what they would read from a query's amount column.
QVariant A(const char* s) { return QVariant::fromValue(M(s)); }

// The orders query of a slip: one row per order and imputation.
std::unique_ptr<TableDataSource> Ordres(const std::vector<int>& numeros, const QDate& edition,
                                        const char* montant = "100.00", const char* reference = nullptr) {
    // Cells are matched to columns by position, so the fifteen values of addRow must follow this
    // list exactly. COLUMN8, COLUMN9 and COLUMN12 are left out, which makes the reference COLUMN10
    // and the count of documents COLUMN11. A column inserted here without its value shifts
    // everything after it.
    auto t = std::make_unique<TableDataSource>(
        QStringList{"COLUMN1", "COLUMN2", "COLUMN3", "COLUMN4", "COLUMN5", "COLUMN6", "COLUMN7", "COLUMN10", "COLUMN11",
                    "COLUMN13", "COLUMN14", "COLUMN15", "COLUMN16", "COLUMN17", "COLUMN18"});
    // The values in COLUMN13 to COLUMN16 (30.00 with 1 document, 1000.00 with 7) belong to the
    // whole slip and are repeated on each row, so they must be read once and not summed over the
    // orders. An invalid edition date becomes a null cell, and a null reference becomes REF
    // followed by the order's number. The first order carries X in COLUMN17, the following ones I.
    for (int n : numeros)
        t->addRow({QStringLiteral("DEBITEUR %1").arg(n), edition.isValid() ? QVariant(edition) : QVariant(), 4, n,
                   QStringLiteral("AP"), QStringLiteral("7067"), A(montant),
                   reference ? QString::fromUtf8(reference) : QStringLiteral("REF%1").arg(n), 2,
                   A("30.00"), 1, A("1000.00"), 7, n == numeros.front() ? QStringLiteral("X") : QStringLiteral("I"),
                   QStringLiteral("note")});
    return t;
}

// A source with a column but no row, for the statements a test does not want. The page count
// checked in the first test shows that such a source adds no page to the document.
TableDataSource Vide() { return TableDataSource(QStringList{"COLUMN1"}); }

// Joins the pages and collapses each run of white space to one space, form feeds included. An
// expected sentence is therefore found even when the layout wraps it over two lines, but the
// result no longer tells which page a text is on. Tests that need the page read PdfPages directly.
QString Texte(const TDocumentOrdres& doc, const QTemporaryDir& dossier, const char* nom) {
    const QString pdf = dossier.filePath(QString::fromLatin1(nom));
    report::writePdf(*doc.document, pdf);
    return mandating_test::PdfPages(pdf).join(QLatin1Char('\f')).simplified();
}

// The words of a PDF's pages with their boxes (points), as pdftotext lays them out.
struct Mot {
    // Counted from 1, unlike the page indexes of report::Document, which start at 0.
    int page;
    QRectF boite;
    // Taken as it stands in pdftotext's HTML, so an escaped character such as an ampersand stays
    // in its entity form.
    QString texte;
};
// Needs the pdftotext program where QProcess can find it. On failure it records a non-fatal test
// failure and returns an empty list, since an ASSERT cannot be used in a function that returns a
// value. The caller then goes on, and its loops over pairs of words simply do nothing.
std::vector<Mot> Mots(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // waitForFinished also answers false when the program could not be started, so a missing
    // pdftotext ends here as well as one that runs for more than 60 seconds.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed";
        return {};
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One pattern matches either the start of a page or a word, so a single pass meets both in
    // document order and each word can be given the page opened last. Groups 1 to 4 are the box's
    // corners and group 5 is the text.
    static const QRegularExpression page(QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                                        "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<Mot> mots;
    int n = 0;
    for (auto it = page.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // A page match leaves the five groups empty. It has to be dealt with before they are read,
        // or each page would add a word with an empty text and a box of zero size.
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++n;
            continue;
        }
        mots.push_back({n, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                        m.captured(5)});
    }
    return mots;
}

// The fixture the document tests share. GoogleTest builds a new object for each test, so the
// temporary directory and the parameters start fresh every time, while the application started in
// SetUpTestSuite serves the whole suite.
class DocumentsOrdres : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { qor::pilvo::pilvo_test::DemarrerApplicationGui("test_order_documents"); }
    QTemporaryDir dossier;
    // A copy of its own for each test, which may change it freely: setting exerciceCourant to
    // false in one test does not reach the next.
    TParametresMandatement p = mandating_test::Parametres();
};

TEST_F(DocumentsOrdres, TheClosingSentenceForOneOrderAndForARun) {
    // The sentence is built from the first and last numbers. One order gives the singular (7), and
    // a run gives both ends: 12, 13, 14, 15 reads 12 A 15, and the two orders 2 and 5 read 2 A 5
    // although the numbers between them are absent. The reduction wording also names line A. For
    // the run of four, the page count expected is 4 + 1 = 5.
    struct Cas {
        TFamilleOrdres famille;
        std::vector<int> numeros;
        const char* attendu;
    } cas[] = {
        {TFamilleOrdres::Recette, {7}, "COMPRENANT L' ORDRE DE RECETTES 7 RENDU EXECUTOIRE CONFORMEMENT"},
        {TFamilleOrdres::Recette, {12, 13, 14, 15}, "COMPRENANT LES ORDRES DE RECETTES 12 A 15 RENDUS EXECUTOIRES"},
        {TFamilleOrdres::Reduction, {3}, "FIGURANT LIGNE A COMPRENANT L' ORDRE 3 RENDU EXECUTOIRE"},
        {TFamilleOrdres::Reduction, {2, 5}, "FIGURANT LIGNE A COMPRENANT LES ORDRES 2 A 5 RENDUS EXECUTOIRES"},
    };
    for (const Cas& c : cas) {
        const auto ordres = Ordres(c.numeros, QDate(2024, 3, 15));
        const TableDataSource vide = Vide();
        const TDocumentOrdres doc = MettreEnPageOrdres(c.famille, *ordres, vide, vide, nullptr, p, false, {});
        const QString texte = Texte(doc, dossier, "phrase.pdf");
        EXPECT_TRUE(texte.contains(QString::fromLatin1(c.attendu))) << c.attendu << "\n" << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("DE L'ARTICLE R 421-68 DU CODE DE L'EDUCATION")));
        // One page per order, then the slip.
        EXPECT_EQ(doc.document->pageCount(), static_cast<int>(c.numeros.size()) + 1);
    }
}

TEST_F(DocumentsOrdres, APreviousExercisesSlipEditedAfterItsEndIsNotExecutory) {
    // The flag is false for both halves of the test, so the edition date alone makes the
    // difference: 10 January 2025 falls after the end of the exercise, 20 December 2024 before it.
    p.exerciceCourant = false;
    const TableDataSource vide = Vide();
    const auto janvier = Ordres({1, 2}, QDate(2025, 1, 10));
    const QString texte =
        Texte(MettreEnPageOrdres(TFamilleOrdres::Recette, *janvier, vide, vide, nullptr, p, false, {}), dossier, "a.pdf");
    // Checks that the order's title was printed at all. Without it, the two negative checks below
    // would also pass on an empty text.
    EXPECT_TRUE(texte.contains(QStringLiteral("ORDRE DE RECETTES")));
    // This one word covers the order's title and the closing sentence, singular or plural, since
    // EXECUTOIRES contains it too.
    EXPECT_FALSE(texte.contains(QStringLiteral("EXECUTOIRE")));
    EXPECT_FALSE(texte.contains(QStringLiteral("ARRETE LE PRESENT BORDEREAU")));

    // The counterpart: a slip of a previous exercise edited in time keeps both its executory title
    // and its closing sentence, so a change that looked at the flag alone would fail here.
    const auto decembre = Ordres({1, 2}, QDate(2024, 12, 20));
    const QString avant =
        Texte(MettreEnPageOrdres(TFamilleOrdres::Recette, *decembre, vide, vide, nullptr, p, false, {}), dossier, "b.pdf");
    EXPECT_TRUE(avant.contains(QStringLiteral("ORDRE DE RECETTES EXECUTOIRE")));
    EXPECT_TRUE(avant.contains(QStringLiteral("LES ORDRES DE RECETTES 1 A 2 RENDUS")));
}

TEST_F(DocumentsOrdres, LinesAToE) {
    // Two orders of 60.25 with 2 documents each make line A: 120.50 and 4. The earlier slips'
    // 1000.00 and 7 documents are added once, giving 1120.50 and 11, although both rows carry
    // them. Taking off the 30.00 of rejects leaves 1090.50.
    const auto ordres = Ordres({4, 5}, QDate(2024, 3, 15), "60.25");
    const TBordereauOrdres b = ConstruireBordereauOrdres(*ordres, TFamilleOrdres::Recette, p);
    EXPECT_EQ(b.totalBordereau, M("120.50"));
    EXPECT_EQ(b.piecesBordereau, 4);
    EXPECT_EQ(b.totalEmis(), M("1120.50"));
    EXPECT_EQ(b.piecesEmis(), 11);
    EXPECT_EQ(b.totalAdmis(), M("1090.50"));  // E = C - D
    const TableDataSource vide = Vide();
    const QString texte =
        Texte(MettreEnPageOrdres(TFamilleOrdres::Recette, *ordres, vide, vide, nullptr, p, false, {}), dossier, "e.pdf");
    // Either form of the amount is accepted, with the thousands set apart by a space or not,
    // because the extracted text depends on how the separator was drawn and read back.
    EXPECT_TRUE(texte.contains(QStringLiteral("TOTAL DES BORDEREAUX ADMIS E 11 1 090.50")) ||
                texte.contains(QStringLiteral("TOTAL DES BORDEREAUX ADMIS E 11 1090.50")))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Sur prévision d'extourne")));
}

TEST_F(DocumentsOrdres, AMemoireListingThreeServicesCountsOnce) {
    // Columns as the mémoires query gives them, with no COLUMN6: order, mémoire number, correction
    // (-1 when there is none), service, account, the mémoire's amount, debtor and reference, then
    // the detail of one listed service with its unit price, quantity and line amount.
    TableDataSource memoires(QStringList{"COLUMN1", "COLUMN2", "COLUMN3", "COLUMN4", "COLUMN5", "COLUMN7", "COLUMN8",
                                         "COLUMN9", "COLUMN10", "COLUMN11", "COLUMN12", "COLUMN13"});
    for (const char* prestation : {"Repas", "Nuitée", "Transport"})
        memoires.addRow({1, 17, -1, QStringLiteral("AP"), QStringLiteral("7067"), A("90.00"), QStringLiteral("DUPONT"),
                         QStringLiteral("CMD17"), QString::fromUtf8(prestation), A("10.00"), 3, A("30.00")});
    // A mémoire without detail has null cells in COLUMN10 to COLUMN13 and must still give one line
    // and count its amount.
    memoires.addRow({1, 18, -1, QStringLiteral("AP"), QStringLiteral("7067"), A("5.00"), QStringLiteral("DUPONT"),
                     QStringLiteral("CMD18"), QVariant(), QVariant(), QVariant(), QVariant()});
    const auto etats = ConstruireEtatsMemoires(memoires, TFamilleOrdres::Recette);
    ASSERT_EQ(etats.size(), 1u);
    // The 90.00 is the mémoire's own amount and is repeated on its three rows, so it counts once:
    // 90.00 + 5.00 = 95.00. Adding up the rows would give 275.00.
    EXPECT_EQ(etats[0].total, M("95.00"));
    // The repeated mémoire number is left blank from its second line on.
    EXPECT_EQ(etats[0].lignes[1].numero, QString());
    // Index 3 is the fourth line, after the three of mémoire 17: the number is printed again as
    // soon as the mémoire changes.
    EXPECT_EQ(etats[0].lignes[3].numero, QStringLiteral("18"));
}

// An order made of two corrections of one mémoire: each correction is a document of its own, counted
// and printed with its amount (12.00 + 8.00, not the first alone).
TEST_F(DocumentsOrdres, TwoCorrectionsOfOneMemoireCountEach) {
    TableDataSource memoires(QStringList{"COLUMN1", "COLUMN2", "COLUMN3", "COLUMN4", "COLUMN5", "COLUMN7", "COLUMN8",
                                         "COLUMN9", "COLUMN10", "COLUMN11", "COLUMN12", "COLUMN13"});
    // Both rows have the mémoire number 17 and differ by their correction, 1 and 2. The number
    // alone is therefore not enough to recognise a repeated row: the pair of number and correction
    // is what identifies a document, and 12.00 + 8.00 gives 20.00.
    for (const auto& [rectificatif, montant] : {std::pair{1, "12.00"}, std::pair{2, "8.00"}})
        memoires.addRow({1, 17, rectificatif, QStringLiteral("AP"), QStringLiteral("7067"), A(montant), QStringLiteral("DUPONT"),
                         QStringLiteral("CMD17"), QVariant(), QVariant(), QVariant(), QVariant()});
    const auto etats = ConstruireEtatsMemoires(memoires, TFamilleOrdres::Recette);
    ASSERT_EQ(etats.size(), 1u);
    EXPECT_EQ(etats[0].total, M("20.00"));
    // An ASSERT and not an EXPECT, because the next line reads the second element.
    ASSERT_EQ(etats[0].lignes.size(), 2u);
    EXPECT_EQ(etats[0].lignes[1].montant, M("8.00"));
}

// A mémoire of four services placed after more and more one-line mémoires reaches the page's end:
// its four lines always print on one page, the statement's head repeated on the page it moves to.
TEST_F(DocumentsOrdres, AMemoiresLinesStayOnOnePage) {
    const QStringList colonnes{"COLUMN1", "COLUMN2", "COLUMN3", "COLUMN4", "COLUMN5", "COLUMN7",
                               "COLUMN8", "COLUMN9", "COLUMN10", "COLUMN11", "COLUMN12", "COLUMN13"};
    const TableDataSource vide = Vide();
    const auto ordres = Ordres({1}, QDate(2024, 3, 15));
    // Records that at least one filler count pushed the four lines to a new page. Without it the
    // test could pass with the group always in the middle of a page, where nothing is put to the
    // proof.
    bool repoussee = false;
    // The number of fillers is swept rather than fixed so that the test does not hang on the exact
    // height of a line. If a change of layout moves the page's end outside this range, the final
    // check fails and the range has to be moved with it.
    for (int remplissage = 20; remplissage <= 45; ++remplissage) {
        TableDataSource memoires(colonnes);
        for (int i = 0; i < remplissage; ++i)
            memoires.addRow({1, 100 + i, -1, QStringLiteral("AP"), QStringLiteral("7067"), A("5.00"),
                             QStringLiteral("CLIENT%1").arg(i), QStringLiteral("CMD%1").arg(i), QVariant(), QVariant(),
                             QVariant(), QVariant()});
        // Four rows of one mémoire: its amount of 40.00 is on each of them, while the line amounts
        // of 10.00 add up to it.
        for (int k = 1; k <= 4; ++k)
            memoires.addRow({1, 900, -1, QStringLiteral("AP"), QStringLiteral("7067"), A("40.00"), QStringLiteral("DUPONT"),
                             QStringLiteral("CMD900"), QStringLiteral("SOIN-%1").arg(k), A("10.00"), 1, A("10.00")});
        const TDocumentOrdres doc = MettreEnPageOrdres(TFamilleOrdres::Recette, *ordres, memoires, vide, nullptr, p,
                                                       false, {});
        const QString pdf = dossier.filePath(QStringLiteral("memoires.pdf"));
        report::writePdf(*doc.document, pdf);
        const QStringList pages = mandating_test::PdfPages(pdf);
        // Gives the index of the first page holding the text, or -1. The search is by substring,
        // which works here because the last filler's number always has two digits and no filler
        // has more, so CLIENT19 cannot match a longer name.
        const auto page = [&pages](const QString& t) {
            for (int i = 0; i < pages.size(); ++i)
                if (pages.at(i).contains(t)) return i;
            return -1;
        };
        const int soin = page(QStringLiteral("SOIN-1"));
        // Must stop the test: if the text were missing everywhere, the four searches would all
        // answer -1 and agree with each other, and pages.at(soin) below would be read out of
        // range.
        ASSERT_GE(soin, 0) << remplissage;
        for (int k = 2; k <= 4; ++k)
            EXPECT_EQ(page(QStringLiteral("SOIN-%1").arg(k)), soin) << remplissage << " fillers, service " << k;
        EXPECT_TRUE(pages.at(soin).contains(QStringLiteral("ETAT RECAPITULATIF DES RECETTES MEMOIRES")));
        const int dernier = page(QStringLiteral("CLIENT%1").arg(remplissage - 1));
        // The filler just before the mémoire is on an earlier page, so the break fell between the
        // two and the group moved whole.
        if (dernier >= 0 && dernier < soin) repoussee = true;
        // The mémoire of four lines counts 40 once, and each filler 5: with 20 fillers the total
        // is 140.00, with 45 it is 265.00. The range keeps the total below a thousand, so no
        // thousands separator comes into it.
        EXPECT_TRUE(pages.join(QLatin1Char('\f')).simplified().contains(QStringLiteral("TOTAL %1.00").arg(40 + 5 * remplissage)))
            << remplissage;
    }
    // Some of those placements did reach the page's end.
    EXPECT_TRUE(repoussee);
}

// A debtor's group of four definitive revenues placed after more and more one-line groups reaches
// the page's end: its four lines always print on one page.
TEST_F(DocumentsOrdres, ADefinitiveRevenuesGroupStaysOnOnePage) {
    const QStringList colonnes{"DEBITEUR", "CHAPITRE", "COMPTE", "NO_ORDRE_EXT", "REF_EXT", "NO_BORDEREAU",
                               "NO_ORDRE", "MONTANT_REC_EXT", "MONTANT_REC_DEF", "MONTANT_RESTANT",
                               "MONTANT_TOT_DEF", "RUPTURE"};
    const TableDataSource vide = Vide();
    const auto ordres = Ordres({1}, QDate(2024, 3, 15));
    bool repoussee = false;
    for (int remplissage = 20; remplissage <= 40; ++remplissage) {
        // RUPTURE holds debtor, service and account run together, and rows that share it form a
        // group. Each filler has its own value and is a group of one; the four DUPONT rows share
        // theirs. MONTANT_TOT_DEF is the group's total repeated on its rows: 5.00 for a filler, 4
        // × 5.00 = 20.00 for DUPONT.
        TableDataSource definitives(colonnes);
        for (int i = 0; i < remplissage; ++i)
            definitives.addRow({QStringLiteral("CLIENT%1").arg(i), QStringLiteral("AP"), QStringLiteral("7067"), i + 1,
                                QStringLiteral("EXT"), 1, 1, A("50.00"), A("5.00"), A("45.00"), A("5.00"),
                                QStringLiteral("CLIENT%1AP7067").arg(i)});
        for (int k = 1; k <= 4; ++k)
            definitives.addRow({QStringLiteral("DUPONT"), QStringLiteral("AP"), QStringLiteral("7067"), 100 + k,
                                QStringLiteral("PART-%1").arg(k), 1, 1, A("50.00"), A("5.00"), A("45.00"), A("20.00"),
                                QStringLiteral("DUPONTAP7067")});
        // The definitive revenues are passed by pointer and are optional, null in the tests that
        // have none, whereas the two other sources are always given, empty if need be.
        const TDocumentOrdres doc = MettreEnPageOrdres(TFamilleOrdres::Recette, *ordres, vide, vide, &definitives, p,
                                                       false, {});
        const QString pdf = dossier.filePath(QStringLiteral("definitives.pdf"));
        report::writePdf(*doc.document, pdf);
        const QStringList pages = mandating_test::PdfPages(pdf);
        const auto page = [&pages](const QString& t) {
            for (int i = 0; i < pages.size(); ++i)
                if (pages.at(i).contains(t)) return i;
            return -1;
        };
        const int premiere = page(QStringLiteral("PART-1"));
        // As for the mémoires, a text that is missing must end the test here, or the four equal
        // answers of -1 would pass for one page.
        ASSERT_GE(premiere, 0) << remplissage;
        for (int k = 2; k <= 4; ++k) EXPECT_EQ(page(QStringLiteral("PART-%1").arg(k)), premiere) << remplissage;
        const int dernier = page(QStringLiteral("CLIENT%1").arg(remplissage - 1));
        if (dernier >= 0 && dernier < premiere) repoussee = true;
    }
    EXPECT_TRUE(repoussee);
}

TEST_F(DocumentsOrdres, AReprintShowsTheRemainderAsOfItsSlip) {
    TableDataSource definitives(QStringList{"DEBITEUR", "CHAPITRE", "COMPTE", "NO_ORDRE_EXT", "REF_EXT", "NO_BORDEREAU",
                                            "NO_ORDRE", "MONTANT_REC_EXT", "MONTANT_REC_DEF", "MONTANT_RESTANT",
                                            "MONTANT_TOT_DEF", "RUPTURE"});
    definitives.addRow({QStringLiteral("MAIRIE"), QStringLiteral("AP"), QStringLiteral("7067"), 9, QStringLiteral("EXT9"),
                        2, 9, A("500.00"), A("120.00"), A("80.00"), A("150.00"), QStringLiteral("MAIRIEAP7067")});
    // On a first edition the remainder is the row's MONTANT_RESTANT, 80.00; the 0 answered by the
    // function leaves no trace in it.
    const auto premiere = ConstruireRecettesDefinitives(definitives, false, [](int) { return M("0"); });
    EXPECT_EQ(premiere[0].reste, M("80.00"));
    // Starts at 0 so that finding 9 afterwards proves that the function was really called, and
    // with the order's number.
    int demande = 0;
    const auto reedition = ConstruireRecettesDefinitives(definitives, true, [&demande](int numero) {
        demande = numero;
        return M("380.00");
    });
    EXPECT_EQ(demande, 9);
    // The row's 80.00 no longer serves on a reprint: 500.00 less the 380.00 answered by the
    // function is 120.00.
    EXPECT_EQ(reedition[0].reste, M("120.00"));
}

TEST_F(DocumentsOrdres, TheListTotalLeavesTheRejectedOrderOut) {
    // Far fewer columns than ListeRecettes gives: the list must also be built from rows that have
    // no reimputation and no edition date. COLUMN18 is the rejection, and both null and 0 mean
    // that the order is not rejected, so the total is 100.00 + 2.50.
    TableDataSource rows(QStringList{"COLUMN3", "COLUMN4", "COLUMN5", "COLUMN8", "COLUMN9", "COLUMN10", "COLUMN18"});
    rows.addRow({1, 1, QStringLiteral("AP"), QStringLiteral("7067"), QStringLiteral("ELEVE"), A("100.00"), QVariant()});
    rows.addRow({1, 2, QStringLiteral("AP"), QStringLiteral("7067"), QStringLiteral("REJETE"), A("40.00"), 1});
    rows.addRow({2, 3, QStringLiteral("VS"), QStringLiteral("7068"), QStringLiteral("MAIRIE"), A("2.50"), 0});
    const TListeOrdres liste = ConstruireListeOrdres(rows, TFamilleOrdres::Recette);
    EXPECT_EQ(liste.total, M("102.50"));
    auto etat = CreerListeOrdres(liste, TFamilleOrdres::Recette, QStringLiteral("Compte d'imputation : 7067"), p);
    const auto doc = etat->render();
    const QString pdf = dossier.filePath(QStringLiteral("liste.pdf"));
    report::writePdf(*doc, pdf);
    const QString texte = mandating_test::PdfPages(pdf).join(QLatin1Char('\f')).simplified();
    EXPECT_TRUE(texte.contains(QStringLiteral("TOTAL 102.50"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("REJETE")));
    // A rejected order stays in the list with its amount in brackets; it is left out of the total
    // and not out of the print.
    EXPECT_TRUE(texte.contains(QStringLiteral("( 40.00 )")));
}

// The local-authority line of the revenue and reduction lists: the region, else the département,
// else the authority's kind, else nothing.
TEST_F(DocumentsOrdres, TheListNamesTheRegionElseTheDepartement) {
    // The kind is printed in front of the name, whichever name is chosen. With no name it stands
    // alone without the colon, and with nothing at all the line is empty.
    EXPECT_EQ(LigneCollectivite(QStringLiteral("Ile-de-France"), QStringLiteral("Paris"), QStringLiteral("REGION")),
              QStringLiteral("REGION : Ile-de-France"));
    EXPECT_EQ(LigneCollectivite(QString(), QStringLiteral("Paris"), QStringLiteral("DEPARTEMENT")),
              QStringLiteral("DEPARTEMENT : Paris"));
    EXPECT_EQ(LigneCollectivite(QString(), QString(), QStringLiteral("COMMUNE")), QStringLiteral("COMMUNE"));
    EXPECT_EQ(LigneCollectivite(QString(), QString(), QString()), QString());

    TableDataSource rows(QStringList{"COLUMN3", "COLUMN4", "COLUMN5", "COLUMN8", "COLUMN9", "COLUMN10", "COLUMN18"});
    rows.addRow({1, 1, QStringLiteral("AP"), QStringLiteral("7067"), QStringLiteral("ELEVE"), A("100.00"), QVariant()});
    for (TFamilleOrdres famille : {TFamilleOrdres::Recette, TFamilleOrdres::Reduction}) {
        TListeOrdres liste = ConstruireListeOrdres(rows, famille);
        // The builder does not receive the authority's names, so the caller sets this line on the
        // list between building it and laying it out. The text expected below relies on the
        // parameters' kind being REGION.
        liste.collectivite = LigneCollectivite(QStringLiteral("Ile-de-France"), QString(), p.etablissement.typeCollectivite);
        const QString pdf = dossier.filePath(QStringLiteral("collectivite.pdf"));
        report::writePdf(*CreerListeOrdres(liste, famille, QString(), p)->render(), pdf);
        const QString texte = mandating_test::PdfPages(pdf).join(QLatin1Char('\f')).simplified();
        EXPECT_TRUE(texte.contains(QStringLiteral("REGION : Ile-de-France"))) << texte.toStdString();
        // The parameters hold an authority name of their own. It must not appear, which shows that
        // the print takes its line from the list.
        EXPECT_FALSE(texte.contains(p.etablissement.typeCollectivite + QStringLiteral(" : ") + p.etablissement.collectivite));
    }
}

// The revenue list query's rows: order, service, account, debtor, line amount, reimputed amount,
// rejection (-1 none), edition date.
struct LigneRecette {
    int ordre;
    // The reimputed amount is a signed difference to add to the line amount, not the amount that
    // replaces it: 25.50 with -5.50 makes 20.00.
    const char *service, *compte, *debiteur, *montant, *reimpute;
    int rejet;
    QDate date;
};

TableDataSource ListeRecettes(const std::vector<LigneRecette>& lignes) {
    TableDataSource rows(QStringList{"COLUMN3", "COLUMN4", "COLUMN5", "COLUMN6", "COLUMN7", "COLUMN8", "COLUMN9",
                                     "COLUMN10", "COLUMN11", "MONTANT_REIMPUT", "MONTANT", "COLUMN13", "COLUMN14",
                                     "COLUMN15", "COLUMN16", "COLUMN18", "COLUMN19", "COLUMN20"});
    for (const LigneRecette& l : lignes) {
        // The net goes to MONTANT_REIMPUT, while COLUMN10 and MONTANT keep the amount before
        // reimputation and COLUMN11 the difference. Mixing them up would still give the right
        // totals for lines whose difference is zero.
        const Currency net = M(l.montant) + M(l.reimpute);
        rows.addRow({3, l.ordre, QString::fromLatin1(l.service), QStringLiteral("0"), QStringLiteral("ACT"),
                     QString::fromLatin1(l.compte), QString::fromLatin1(l.debiteur), A(l.montant), A(l.reimpute),
                     QVariant::fromValue(net), A(l.montant), 0, l.date, QStringLiteral("REF"), 1, l.rejet,
                     QStringLiteral("I"), QStringLiteral("N")});
    }
    return rows;
}

// Each sort that groups closes every group with its own total, the sum of its lines that are not
// rejected, and the general total is the sum of all of them; a reimputation counts net.
TEST_F(DocumentsOrdres, TheListsGroupTotalsAddUpTheirLinesWithoutTheRejectedOnes) {
    const QDate mars(2024, 3, 4), avril(2024, 4, 2);
    struct Cas {
        // The sorts tried here: 1 groups by service then account, 5 by edition date, and 0 does
        // not group. The lines of each case are already written in the order of its sort.
        int tri;
        std::vector<LigneRecette> lignes;
        // An account's footer comes before that of the service holding it. For sort 1, AP is
        // 100.00 + 20.00 = 120.00: the rejected 40.00 is left out and the reimputed line counts
        // for its net. With the 2.50 of VS the general total is 122.50.
        std::vector<const char*> attendus;  // footers, in print order
        // Both levels count: sort 1 has three groups by account and two by service, hence 5. The
        // general total is not a group.
        int groupes;
    } cas[] = {
        {1,
         {{1, "AP", "7067", "ELEVE", "100.00", "0", -1, mars},
          {2, "AP", "7067", "REJETE", "40.00", "0", 5, mars},
          {3, "AP", "7068", "MAIRIE", "25.50", "-5.50", -1, mars},
          {4, "VS", "7067", "CANTINE", "2.50", "0", -1, avril}},
         {"TOTAL AP 7067 100.00", "TOTAL AP 7068 20.00", "TOTAL AP 120.00", "TOTAL VS 7067 2.50", "TOTAL VS 2.50",
          "TOTAL 122.50"},
         5},
        {5,
         {{1, "AP", "7067", "ELEVE", "100.00", "0", -1, mars},
          {2, "AP", "7067", "REJETE", "40.00", "0", 5, avril},
          {3, "VS", "7068", "MAIRIE", "7.00", "0", -1, avril}},
         {"TOTAL 04/03/2024 100.00", "TOTAL 02/04/2024 7.00", "TOTAL 107.00"},
         2},
        {0,
         {{1, "AP", "7067", "ELEVE", "100.00", "0", -1, mars}, {2, "VS", "7068", "MAIRIE", "7.00", "0", -1, avril}},
         {"TOTAL 107.00"},
         0},
    };
    for (const Cas& c : cas) {
        const TableDataSource rows = ListeRecettes(c.lignes);
        const TListeOrdres liste = ConstruireListeOrdres(rows, TFamilleOrdres::Recette, c.tri);
        const std::vector<TGroupeListe> groupes = GroupesListeOrdres(liste, TFamilleOrdres::Recette);
        ASSERT_EQ(static_cast<int>(groupes.size()), c.groupes) << c.tri;
        for (const TGroupeListe& g : groupes) {
            Currency somme;
            // Both bounds are indexes into liste.lignes and are included. Groups may overlap,
            // since a line of AP 7067 belongs to its account's group and to that of AP.
            for (int i = g.premiere; i <= g.derniere; ++i)
                somme += liste.lignes[static_cast<size_t>(i)].Apport(TFamilleOrdres::Recette);
            EXPECT_EQ(g.total, somme) << g.libelle.toStdString();
        }
        const auto doc = CreerListeOrdres(liste, TFamilleOrdres::Recette, QString(), p)->render();
        const QString pdf = dossier.filePath(QStringLiteral("groupes.pdf"));
        report::writePdf(*doc, pdf);
        const QString texte = mandating_test::PdfPages(pdf).join(QLatin1Char('\f')).simplified();
        // Each search starts just after the beginning of the footer found before, so the footers
        // must appear in the order listed and not merely be present. When one is missing the
        // position stays where it was, and the following ones are still looked for.
        qsizetype depuis = 0;
        for (const char* a : c.attendus) {
            const qsizetype i = texte.indexOf(QString::fromLatin1(a), depuis);
            EXPECT_GE(i, 0) << c.tri << ": " << a << "\n" << texte.toStdString();
            if (i >= 0) depuis = i + 1;
        }
        EXPECT_TRUE(texte.contains(QStringLiteral("LISTE DES ORDRES DE RECETTES")));
        if (c.tri == 1) {
            EXPECT_TRUE(texte.contains(QStringLiteral("REIMPUTATION -5.50"))) << texte.toStdString();
            EXPECT_TRUE(texte.contains(QStringLiteral("( 40.00 )")));
        }
    }
}

// The reversal list prints a credit note under its order, but not in a previous exercise's base;
// its supplier groups leave the rejected order out.
TEST_F(DocumentsOrdres, TheReversalListsCreditNoteLineAndSupplierTotals) {
    // Filled by hand without going through the builder, and its total is never set: the 69.99
    // printed below comes from the lines themselves.
    TListeOrdres liste;
    liste.tri = 2;  // by supplier
    const struct {
        int ordre;
        const char *fournisseur, *montant, *avoir;
        bool rejete;
    } lignes[] = {{1, "ALPHA", "60.00", "AV-2024-17", false},
                  {2, "ALPHA", "15.00", "", true},
                  {3, "BETA", "9.99", "", false}};
    for (const auto& l : lignes) {
        TListeOrdres::Ligne li;
        li.noBordereau = 2;
        li.noOrdre = l.ordre;
        li.service = QStringLiteral("ALO");
        li.compte = QStringLiteral("6063");
        li.debiteur = QString::fromLatin1(l.fournisseur);
        // There is no reimputation on these lines, so the net equals the amount. Both are set
        // because nothing else computes the net here.
        li.montant = li.net = M(l.montant);
        li.avoir = QString::fromLatin1(l.avoir);
        li.rejete = l.rejete;
        liste.lignes.push_back(li);
    }
    for (bool courant : {true, false}) {
        p.exerciceCourant = courant;
        const auto doc = CreerListeOrdres(liste, TFamilleOrdres::Reversement, QStringLiteral("Tout"), p)->render();
        const QString pdf = dossier.filePath(QStringLiteral("reversements.pdf"));
        report::writePdf(*doc, pdf);
        const QString texte = mandating_test::PdfPages(pdf).join(QLatin1Char('\f')).simplified();
        // One check for both passes: the credit note must be there in the current exercise and
        // absent in a previous one.
        EXPECT_EQ(texte.contains(QStringLiteral("AV-2024-17")), courant) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("TOTAL ALPHA 60.00"))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("TOTAL BETA 9.99")));
        // 60.00 + 9.99: the 15.00 of the rejected order is missing from its supplier's total and
        // from the general one, though it is printed in brackets.
        EXPECT_TRUE(texte.contains(QStringLiteral("TOTAL 69.99")));
        EXPECT_TRUE(texte.contains(QStringLiteral("( 15.00 )")));
        EXPECT_TRUE(texte.contains(QStringLiteral("LISTE DES ORDRES DE REVERSEMENTS")));
    }
}

}  // namespace

// An order's reference as long as its column allows wraps within its own column: no word of the
// order's page runs into another (the reference into the imputation), and the reference reads whole.
TEST_F(DocumentsOrdres, ALongReferenceStaysInItsColumn) {
    const char* reference = "LOCATION SALLE POLYVALENTE DU 12 AU 14 MARS CLUB DE JUDO DU 5E";
    const auto ordres = Ordres({8}, QDate(2024, 3, 15), "150.00", reference);
    const TableDataSource vide = Vide();
    const TDocumentOrdres doc = MettreEnPageOrdres(TFamilleOrdres::Recette, *ordres, vide, vide, nullptr, p, false, {});
    const QString pdf = dossier.filePath(QStringLiteral("reference.pdf"));
    report::writePdf(*doc.document, pdf);
    const std::vector<Mot> mots = Mots(pdf);
    // Every word of the reference is printed, none cut.
    QStringList lus;
    // Page 1 is the order itself. The slip that follows prints the reference too, so reading every
    // page could hide a word lost from the order.
    for (const Mot& m : mots)
        if (m.page == 1) lus << m.texte;
    for (const QString& mot : QString::fromUtf8(reference).split(QLatin1Char(' ')))
        EXPECT_TRUE(lus.contains(mot)) << mot.toStdString() << "\n" << lus.join(' ').toStdString();
    // Compares each pair of words on the page once. The reference is compared with everything
    // printed there, not just with the imputation beside it.
    for (size_t i = 0; i < mots.size(); ++i)
        for (size_t j = i + 1; j < mots.size(); ++j) {
            if (mots[i].page != 1 || mots[j].page != 1) continue;
            const QRectF commun = mots[i].boite.intersected(mots[j].boite);
            // Words overlap when their boxes share more than half a point in both directions, so
            // boxes that merely touch, or lines set close together, are let through. Boxes that do
            // not meet give an empty rectangle and pass.
            EXPECT_FALSE(commun.width() > 0.5 && commun.height() > 0.5)
                << mots[i].texte.toStdString() << " over " << mots[j].texte.toStdString();
        }
}

namespace {

// The texts a rendered page prints, one per line of text.
QStringList TextesPage(const report::Document& doc, int page) {
    // Reads the laid-out elements directly, with no PDF and no pdftotext. Each string is the exact
    // text of one element, so searching the list compares whole texts and not substrings. The page
    // index starts at 0.
    QStringList t;
    for (const report::Element& e : doc.page(page).elements)
        if (e.kind == report::Element::Kind::Text) t << e.text;
    return t;
}

}  // namespace

// The slip's column of the orders' reference: "OBJET" over "(PIECES JUSTIFICATIVES)" on a reduction
// slip only; a revenue slip and a reversal slip say "REFERENCE".
TEST_F(DocumentsOrdres, OnlyAReductionSlipHeadsItsReferenceColumnObjet) {
    const auto ordres = Ordres({1}, QDate(2024, 3, 15));
    TableDataSource reversements(QStringList{"RAISON_SOCIALE", "DATE_EDITION", "NO_BORDEREAU", "NO_ORDRE", "CODESERVICE",
                                             "COMPTE", "MONTANT", "REFERENCE", "NO_FACTURE", "NB_PIECES",
                                             "DEMATERIALISE", "COMMENTAIRE", "TOTAL_REJETS", "TOTAL_NB_PIECES_REJETS",
                                             "TOTAL_ANTERIEURS", "TOTAL_NB_PIECES_ANTERIEURS"});
    reversements.addRow({QStringLiteral("PAPETERIE DUPONT"), QDate(2024, 3, 15), 2, 5, QStringLiteral("AP"),
                         QStringLiteral("6061"), A("18.50"), QStringLiteral("TROP PERCU"), QStringLiteral("AV-1"), 1,
                         QStringLiteral("N"), QString(), A("0"), 0, A("0"), 0});
    const TableDataSource vide = Vide();
    const struct {
        TFamilleOrdres famille;
        bool objet;
    } cas[] = {{TFamilleOrdres::Recette, false}, {TFamilleOrdres::Reduction, true}, {TFamilleOrdres::Reversement, false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(static_cast<int>(c.famille));
        // A reversal slip has its own builder and layout, fed from a query with named columns;
        // revenue and reduction go through the orders' layout. The three must end up with the same
        // structure of sections.
        const TDocumentOrdres doc =
            c.famille == TFamilleOrdres::Reversement
                ? MettreEnPageBordereau(ConstruireBordereauReversements(reversements, p), p)
                : MettreEnPageOrdres(c.famille, *ordres, vide, vide, nullptr, p, false, {});
        // Section 0 is the orders and section 1 the slip. The size is checked before the index is
        // used.
        ASSERT_GE(doc.sections.size(), 2u);
        const auto bordereau = doc.sections[1]->render();
        const QStringList textes = TextesPage(*bordereau, 0);
        // Confirms that the page read is the slip with its heads before checking what is absent
        // from it; on another page the negative checks could pass for no reason.
        ASSERT_TRUE(textes.contains(QStringLiteral("REFERENCES DES DEBITEURS"))) << textes.join('|').toStdString();
        EXPECT_EQ(textes.contains(QStringLiteral("OBJET")), c.objet) << textes.join('|').toStdString();
        // The list is searched for a whole element, so the head REFERENCES DES DEBITEURS does not
        // count as REFERENCE.
        EXPECT_EQ(textes.contains(QStringLiteral("REFERENCE")), !c.objet);
        EXPECT_EQ(textes.contains(QStringLiteral("(PIECES JUSTIFICATIVES)")), c.objet);
    }
}

// The slip prints a long reference whole: it wraps within its column, and the row grows to hold it
// without running into the next row or its neighbours.
TEST_F(DocumentsOrdres, TheSlipWrapsALongReferenceWhole) {
    const char* reference = "LOCATION SALLE POLYVALENTE DU 12 AU 14 MARS CLUB DE JUDO DU 5E";
    // Two orders with the same long reference, so that the first row has one right below it to run
    // into if it did not grow.
    const auto ordres = Ordres({8, 9}, QDate(2024, 3, 15), "150.00", reference);
    const TableDataSource vide = Vide();
    const TDocumentOrdres doc = MettreEnPageOrdres(TFamilleOrdres::Recette, *ordres, vide, vide, nullptr, p, false, {});
    ASSERT_GE(doc.sections.size(), 2u);
    const QString pdf = dossier.filePath(QStringLiteral("bordereau.pdf"));
    // Only the slip's section is written, which makes its first page the page 1 of Mots. In the
    // full document the orders' pages would come first.
    report::writePdf(*doc.sections[1]->render(), pdf);
    const std::vector<Mot> mots = Mots(pdf);
    QStringList lus;
    for (const Mot& m : mots)
        if (m.page == 1) lus << m.texte;
    // At least twice, once for each order: a word cut from one of the two rows would otherwise be
    // hidden by the other.
    for (const QString& mot : QString::fromUtf8(reference).split(QLatin1Char(' ')))
        EXPECT_GE(lus.count(mot), 2) << mot.toStdString() << "\n" << lus.join(' ').toStdString();
    for (size_t i = 0; i < mots.size(); ++i)
        for (size_t j = i + 1; j < mots.size(); ++j) {
            if (mots[i].page != 1 || mots[j].page != 1) continue;
            const QRectF commun = mots[i].boite.intersected(mots[j].boite);
            EXPECT_FALSE(commun.width() > 0.5 && commun.height() > 0.5)
                << mots[i].texte.toStdString() << " over " << mots[j].texte.toStdString();
        }
}

// A statement of external invoices running over pages closes every page but the one of its total
// with a rule at the page's foot; a statement on one page has none. Over more and more invoices the
// total reaches the next page alone, and that page too is the one without the rule.
TEST_F(DocumentsOrdres, AContinuedExternalStatementClosesItsPagesButTheTotalsWithARule) {
    const auto ordres = Ordres({1, 2}, QDate(2024, 3, 15));
    const TableDataSource vide = Vide();
    bool totalSeul = false;
    // From 32 invoices on, the first order's statement already runs over a page, as the count of
    // at least three pages below requires. Adding one invoice at a time brings each possible last
    // line to the page's end, including the case where only the total is carried over.
    for (int factures = 32; factures <= 70; ++factures) {
        SCOPED_TRACE(factures);
        TableDataSource externes(
            QStringList{"COLUMN1", "COLUMN2", "COLUMN3", "COLUMN4", "COLUMN5", "COLUMN7", "COLUMN8", "COLUMN9"});
        for (int i = 0; i < factures; ++i)
            externes.addRow({1, 100 + i, -1, QStringLiteral("AP"), QStringLiteral("7067"), A("5.00"),
                             QStringLiteral("CLIENT%1").arg(i), QStringLiteral("note")});
        // The second order's statement is short and fits on one page, so each pass also checks a
        // statement that must have no rule.
        for (int i = 0; i < 2; ++i)
            externes.addRow({2, 900 + i, -1, QStringLiteral("AP"), QStringLiteral("7067"), A("7.00"),
                             QStringLiteral("MAIRIE"), QString()});
        const TDocumentOrdres doc = MettreEnPageOrdres(TFamilleOrdres::Recette, *ordres, vide, externes, nullptr, p,
                                                       false, {});
        // The orders, the slip and the external invoices: the empty mémoires and the absent
        // definitive revenues give no section.
        ASSERT_EQ(doc.sections.size(), 3u);
        const auto etat = doc.sections[2]->render();
        // A line counts as the foot's rule when its top lies below this height; tops grow down the
        // page. The width asked for further down keeps shorter lines from being taken for it.
        const double pied = etat->pageSize().height() - 6.35 - 1.5 - 0.01;
        int totaux = 0;
        for (int page = 0; page < etat->pageCount(); ++page) {
            SCOPED_TRACE(page);
            const QStringList textes = TextesPage(*etat, page);
            const bool total = textes.contains(QStringLiteral("TOTAL"));
            if (total) {
                ++totaux;
                // A page with a total but neither the last invoice of the first order nor any line
                // of the second holds the first order's total alone.
                if (!textes.contains(QStringLiteral("MAIRIE")) && !textes.contains(QStringLiteral("CLIENT%1").arg(factures - 1)))
                    totalSeul = true;
            }
            bool regle = false;
            for (const report::Element& e : etat->page(page).elements)
                if (e.kind == report::Element::Kind::Line && e.rect.top() > pied && e.rect.width() > 200) regle = true;
            // Holds both ways: a page without a total must have the rule, and a page with one must
            // not.
            EXPECT_EQ(regle, !total) << textes.join('|').toStdString();
        }
        EXPECT_EQ(totaux, 2);
        // At least two pages for the first order's statement and one for the second's.
        EXPECT_GE(etat->pageCount(), 3);
    }
    EXPECT_TRUE(totalSeul);
}

// The market list's selection line shows every condition of an advanced selection, a line each, and
// the column heads come below the last one.
TEST_F(DocumentsOrdres, TheMarketListShowsEveryConditionAboveItsColumnHeads) {
    TListeMarcheReversements liste;
    TListeMarcheReversements::Ligne li;
    li.noBordereau = 2;
    li.noOrdre = 1;
    li.service = QStringLiteral("AP");
    li.compte = QStringLiteral("6061");
    li.debiteur = QStringLiteral("PAPETERIE DUPONT");
    li.rubrique = QStringLiteral("R01 Papeterie");
    li.montant = M("18.50");
    liste.lignes.push_back(li);
    // The list is filled by hand, so both totals are set here to match its single line.
    liste.total = liste.totalTout = li.montant;
    const QStringList conditions{QStringLiteral("Sélection avancée :  Service : égal à AP"),
                                 QStringLiteral("Compte : commence par 606"),
                                 QStringLiteral("Montant : depuis 10.00")};
    // One condition is the ordinary case and three the one that needs more room; the heads must be
    // placed correctly in both.
    for (const int n : {1, 3}) {
        SCOPED_TRACE(n);
        const auto doc = CreerListeMarcheReversements(liste, conditions.mid(0, n).join(QLatin1Char('\n')), false, p)->render();
        EXPECT_TRUE(doc->cutTexts().isEmpty()) << doc->cutTexts().join('\n').toStdString();
        // The starting values make a missing text fail: if no condition is found bas stays 0, and
        // if the head is not found tetes stays -1, below any bas.
        double bas = 0, tetes = -1;
        for (const report::Element& e : doc->page(0).elements) {
            if (e.kind != report::Element::Kind::Text) continue;
            // Each condition must be a text element of its own to be recognised, which also checks
            // that they were not run together on one line. The lowest bottom edge is kept.
            if (conditions.mid(0, n).contains(e.text)) bas = std::max(bas, e.rect.bottom());
            if (e.text == QStringLiteral("N° Bord")) tetes = e.rect.top();
        }
        const QStringList textes = TextesPage(*doc, 0);
        for (const QString& c : conditions.mid(0, n)) EXPECT_TRUE(textes.contains(c)) << c.toStdString();
        EXPECT_GT(bas, 0);
        EXPECT_GE(tetes, bas);
        EXPECT_TRUE(textes.contains(QStringLiteral("PAPETERIE DUPONT")));
    }
}

// A mémoire's service, with its quantity, unit price and amount, and a definitive revenue's long
// debtor and reference print whole, under column heads that print whole too.
TEST_F(DocumentsOrdres, TheStatementsPrintLongValuesAndTheirHeadsWhole) {
    const TableDataSource vide = Vide();
    const auto ordres = Ordres({1}, QDate(2024, 3, 15));
    TableDataSource memoires(QStringList{"COLUMN1", "COLUMN2", "COLUMN3", "COLUMN4", "COLUMN5", "COLUMN7", "COLUMN8",
                                         "COLUMN9", "COLUMN10", "COLUMN11", "COLUMN12", "COLUMN13"});
    // The amounts agree with one another: 42 × 3.50 = 147.00, which is also the mémoire's amount.
    memoires.addRow({1, 118, -1, QStringLiteral("AP"), QStringLiteral("7067"), A("147.00"),
                     QStringLiteral("ASSOCIATION DES PARENTS D'ELEVES DU LYCE"), QStringLiteral("BC-2024-118"),
                     QStringLiteral("Repas self service"), A("3.50"), 42, A("147.00")});
    TableDataSource definitives(QStringList{"DEBITEUR", "CHAPITRE", "COMPTE", "NO_ORDRE_EXT", "REF_EXT", "NO_BORDEREAU",
                                            "NO_ORDRE", "MONTANT_REC_EXT", "MONTANT_REC_DEF", "MONTANT_RESTANT",
                                            "MONTANT_TOT_DEF", "RUPTURE"});
    definitives.addRow({QStringLiteral("ASSOCIATION DES PARENTS D'ELEVES DU LYCE"), QStringLiteral("AP"),
                        QStringLiteral("7067"), 7, QStringLiteral("TAXE APPRENTISSAGE 2023 SOLDE"), 1, 1, A("50.00"),
                        A("5.00"), A("45.00"), A("5.00"), QStringLiteral("APEAP7067")});
    const TDocumentOrdres doc = MettreEnPageOrdres(TFamilleOrdres::Recette, *ordres, memoires, vide, &definitives, p,
                                                   false, {});
    QString tout;
    report::detail::TextMetrics mesure;
    // Starts after section 0, the order's own page, so as to look at the slip and the statements.
    for (std::size_t i = 1; i < doc.sections.size(); ++i) {
        SCOPED_TRACE(i);
        const auto etat = doc.sections[i]->render();
        EXPECT_TRUE(etat->cutTexts().isEmpty()) << etat->cutTexts().join('\n').toStdString();
        for (int page = 0; page < etat->pageCount(); ++page) {
            tout += TextesPage(*etat, page).join(QLatin1Char(' ')) + ' ';
            // The engine does not report a field cut at its column: each printed line of a long
            // value must fit its column's width.
            for (const report::Element& e : etat->page(page).elements) {
                // Keeps to the texts at risk: the head of the unit price and the first printed
                // lines of the long debtor and reference, recognised by their first word.
                if (e.kind == report::Element::Kind::Text &&
                    (e.text.contains(QStringLiteral("Prix Unitaire")) || e.text.startsWith(QStringLiteral("ASSOCIATION")) ||
                     e.text.startsWith(QStringLiteral("TAXE")))) {
                    // Measures the line in the font it is printed in, with a small allowance for
                    // rounding.
                    EXPECT_LE(mesure.width(e.text, etat->fonts().at(e.font)), e.rect.width() + 0.05) << e.text.toStdString();
                }
            }
        }
    }
    tout = tout.simplified();
    // The first and last words of each long value are looked for separately, because a wrapped
    // value is spread over several elements and other texts may come between them.
    for (const char* t : {"3.50", "147.00", "42", "ASSOCIATION", "LYCE", "TAXE", "SOLDE"})
        EXPECT_TRUE(tout.contains(QLatin1String(t))) << t;
}
