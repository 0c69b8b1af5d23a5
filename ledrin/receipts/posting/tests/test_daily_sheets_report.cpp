// The printed daily sheets read back by pdftotext: each sheet from a new page with its title, its
// sub-totals per pair of accounts, its totals per debit account and "TOTAL ETABLISSEMENT"; the
// "pour ordre" sheet titled apart.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/tools.h"
#include "ledrin/receipts/posting/daily_sheets_report.h"
#include "platform/report/report_output.h"

using namespace qor::ledrin::posting;
using qor::Currency;

namespace {

// Renders the items to a PDF in a temporary directory, has pdftotext write the text to standard
// output, and returns one string per printed page. If pdftotext cannot be started the output is
// empty and so is the list, which the caller's check on the page count catches.
QStringList Pages(const std::vector<TEditionFQE>& items) {
    // Rendering needs a QGuiApplication. It is created once per process and never deleted; argc
    // and argv are static because Qt keeps referring to them as long as the application object
    // lives.
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_daily_sheets_report";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("Paris");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    auto etat = CreerEtatFichesQuotidiennes(entete, items);
    QTemporaryDir dossier;
    const QString pdf = dossier.path() + QStringLiteral("/fqe.pdf");
    qor::report::writePdf(*etat->render(), pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page, which the loop below drops.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    // Collapses the column gaps of -layout to single spaces, so that expectations can be written
    // with one space. It has to come after the split, since simplified() also turns form feeds
    // into spaces.
    for (QString& t : pages) t = t.simplified();
    return pages;
}

QString M(int euros) { return qor::MontantToStr(Currency::fromUnits(euros)); }

// The account ids serve as the printed account numbers too, so an expected "5151 / 7067" reads
// straight from the arguments.
TEditionFQE Item(std::int64_t fiche, int numero, int pourOrdre, std::int64_t debit, std::int64_t credit, int montant,
                 const char* tireur) {
    TEditionFQE i;
    i.fiche = fiche;
    i.numeroFiche = numero;
    i.pourOrdre = pourOrdre;
    i.etablissement = QStringLiteral("0750002B");
    i.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    i.ville = QStringLiteral("PARIS");
    i.dateEdition = QDate(2018, 6, 15);
    i.dateSaisie = QDate(2018, 6, 14);
    i.debitId = debit;
    i.debit = QString::number(debit);
    i.creditId = credit;
    i.credit = QString::number(credit);
    i.montant = Currency::fromUnits(montant);
    i.tireur = QString::fromLatin1(tireur);
    return i;
}

TEST(EtatFichesQuotidiennes, SheetsWithTheirSubTotalsAndTotals) {
    // Sorted by sheet, debit and credit account, 41191 coming before 7067 as text. On sheet 10,
    // 100 + 50 make the 150 of 5151 / 7067, plus 25 make 175 for debit 5151, plus the 7 of 5311
    // make 182 for the establishment. Sheet 11 has the same accounts as two of those lines but
    // must keep its 30 apart.
    const std::vector<TEditionFQE> items{
        Item(10, 1, 0, 5151, 41191, 25, "DUPONT"), Item(10, 1, 0, 5151, 7067, 100, "MARTIN"),
        Item(10, 1, 0, 5151, 7067, 50, "DURAND"),  Item(10, 1, 0, 5311, 7067, 7, "PETIT"),
        Item(11, 0, 1, 5151, 7067, 30, "BERNARD")};
    const QStringList pages = Pages(items);
    // Fatal on a mismatch, because both pages are indexed below.
    ASSERT_EQ(pages.size(), 2);
    const QString& p1 = pages[0];
    EXPECT_TRUE(p1.contains(QString::fromUtf8("FICHE QUOTIDIENNE D'ENCAISSEMENT N° 1 AU 15/06/2018"))) << p1.toStdString();
    EXPECT_TRUE(p1.contains(QStringLiteral("ETABLISSEMENT : 0750002B COLLEGE VOLTAIRE PARIS")));
    EXPECT_TRUE(p1.contains(QString::fromUtf8("Académie de Paris")));
    EXPECT_TRUE(p1.contains(QStringLiteral("SOUS-TOTAL 5151 / 41191 ") + M(25)));
    EXPECT_TRUE(p1.contains(QStringLiteral("SOUS-TOTAL 5151 / 7067 ") + M(150)));
    EXPECT_TRUE(p1.contains(QStringLiteral("TOTAL 5151 ") + M(175)));
    EXPECT_TRUE(p1.contains(QStringLiteral("TOTAL 5311 ") + M(7)));
    EXPECT_TRUE(p1.contains(QStringLiteral("TOTAL ETABLISSEMENT ") + M(182)));
    EXPECT_FALSE(p1.contains(QStringLiteral("BERNARD")));
    const QString& p2 = pages[1];
    EXPECT_TRUE(p2.contains(QStringLiteral("FICHE QUOTIDIENNE POUR ORDRE AU 15/06/2018"))) << p2.toStdString();
    // The second sheet is the second page of the PDF, yet its own numbering starts again at 1.
    EXPECT_TRUE(p2.contains(QString::fromUtf8("Page n° 1")));
    EXPECT_TRUE(p2.contains(QStringLiteral("TOTAL ETABLISSEMENT ") + M(30)));
}

}  // namespace
