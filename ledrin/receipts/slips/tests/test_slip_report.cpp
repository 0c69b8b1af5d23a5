// The printed slips read back by pdftotext: a bank slip by place with its sub-totals and the amounts
// carried from page to page, the slip number after the year, BIC and IBAN in fours; card slips each
// from a new page with their own lines and total; postal slips naming their account.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/tools.h"
#include "ledrin/receipts/slips/slip_report.h"
#include "platform/report/report_output.h"

using namespace qor::ledrin::slips;
using qor::Currency;

namespace {

// Prints the slips to a PDF in a temporary folder and gives back one string per page. simplified()
// folds each run of blanks and line breaks into one space, so the tests can look for "TOTAL " and
// an amount without knowing the column widths.
QStringList Pages(const DonneesImpressionBordereaux& d) {
    // Rendering text needs a QGuiApplication. The first call makes one and nothing deletes it, so
    // later calls find qApp set; argc and argv are static because Qt keeps references to them.
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_slip_report";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    auto etat = CreerEtatBordereaux(d);
    QTemporaryDir dossier;
    const QString pdf = dossier.path() + QStringLiteral("/bordereaux.pdf");
    qor::report::writePdf(*etat->render(), pdf);
    QProcess p;
    // The final "-" sends the text to standard output and -layout keeps the cells of a printed row
    // on one line. If pdftotext cannot start, the output is empty, the list comes back empty and
    // the page count asserts fail.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    // pdftotext ends each page with a form feed, so the split leaves a blank last element that
    // would be counted as a page if it were not dropped.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    for (QString& t : pages) t = t.simplified();
    return pages;
}

QString M(int euros) { return qor::MontantToStr(Currency::fromUnits(euros)); }

// One receipt whose cheque number comes from its amount: 10 gives CH10. ordreTri is the place that
// groups a bank slip; the first test expects 1 under METROPOLE-DOM, 2 under TOM and 3 under
// ETRANGER.
LigneBordereau Ligne(int bordereau, int ordreTri, int montant, const char* tireur) {
    LigneBordereau l;
    l.numeroBordereau = bordereau;
    l.ordreTri = ordreTri;
    l.montant = Currency::fromUnits(montant);
    l.tireur = QString::fromLatin1(tireur);
    l.agence = ordreTri == 1 ? QStringLiteral("BNP PARIBAS") : QStringLiteral("BANQUE DE TAHITI");
    l.ville = QStringLiteral("PARIS");
    l.numeroCheque = QStringLiteral("CH") + QString::number(montant);
    l.dateEdition = QDateTime(QDate(2018, 6, 15), QTime(10, 30));
    return l;
}

DonneesImpressionBordereaux Donnees(const char* type) {
    DonneesImpressionBordereaux d;
    d.type = QString::fromLatin1(type);
    d.entete.academie = QStringLiteral("Paris");
    d.entete.exercice = 2018;
    d.entete.etablissementId = QStringLiteral("0750002B");
    d.entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    d.entete.ville = QStringLiteral("PARIS");
    d.entete.dateTravail = QDate(2018, 6, 15);
    d.depot = CoordonneesDepot{991, QStringLiteral("30004 00001 0000000001 12"), QStringLiteral("BNPAFRPP"),
                               QStringLiteral("FR7630004000010000000001123")};
    d.lignesParPage = 3;
    return d;
}

}  // namespace

// At three lines a page, the four lines of the first place overflow: page 1 carries 10 + 20 + 30 =
// 60, and page 2 takes up 60 and adds 40 for a sub-total of 100. The two other places each take a
// page, and the total is 100 + 50 + 60 = 210.
TEST(EtatBordereaux, BankSlipByPlaceWithCarriedAmounts) {
    auto d = Donnees("BANC");
    d.lignes = {Ligne(7, 1, 10, "ALPHA"), Ligne(7, 1, 20, "BRAVO"), Ligne(7, 1, 30, "CHARLIE"), Ligne(7, 1, 40, "DELTA"),
                Ligne(7, 2, 50, "ECHO"), Ligne(7, 3, 60, "FOXTROT")};
    const QStringList pages = Pages(d);
    // An assert, since the loop below indexes pages directly; on failure the text of the pages is
    // shown.
    ASSERT_EQ(pages.size(), 4) << pages.join(QStringLiteral("\n----\n")).toStdString();
    struct Cas {
        int page;
        QStringList present, absent;
    };
    // The page index counts from 0 while the printed number counts from 1. "REPORT " with its
    // space does not match "A REPORTER", so the two ends of a carried amount are checked apart.
    const Cas cas[] = {
        {0,
         {QStringLiteral("BORDEREAU 20180007"), QStringLiteral("PAGE 1"), QStringLiteral("A REPORTER ") + M(60),
          QStringLiteral("BIC BNPAFRPP IBAN FR76 3000 4000 0100 0000 0001 123"), QStringLiteral("CHARLIE")},
         {QStringLiteral("REPORT ") + M(0), QStringLiteral("SOUS-TOTAL"), QStringLiteral("TOTAL ")}},
        {1,
         {QStringLiteral("PAGE 2"), QStringLiteral("REPORT ") + M(60), QStringLiteral("DELTA"),
          QStringLiteral("SOUS-TOTAL METROPOLE-DOM ") + M(100)},
         {QStringLiteral("A REPORTER")}},
        {2, {QStringLiteral("SOUS-TOTAL TOM ") + M(50), QStringLiteral("ECHO")}, {QStringLiteral("REPORT "), QStringLiteral("ALPHA")}},
        {3, {QStringLiteral("SOUS-TOTAL ETRANGER ") + M(60), QStringLiteral("TOTAL ") + M(210), QStringLiteral("PAGE 4")}, {}},
    };
    for (const Cas& c : cas) {
        for (const QString& t : c.present) EXPECT_TRUE(pages[c.page].contains(t)) << c.page << " " << t.toStdString();
        for (const QString& t : c.absent) EXPECT_FALSE(pages[c.page].contains(t)) << c.page << " " << t.toStdString();
    }
}

TEST(EtatBordereaux, CardAndPostalSlips) {
    auto carte = Donnees("CARTE");
    // Forty lines a page leave plenty of room, so the second page can come only from the change of
    // slip number from 3 to 4.
    carte.lignesParPage = 40;
    carte.lignes = {Ligne(3, 1, 10, "ALPHA"), Ligne(3, 1, 20, "BRAVO"), Ligne(4, 1, 30, "CHARLIE")};
    const QStringList pages = Pages(carte);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("BORDEREAU 20180003")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("TOTAL ") + M(30)));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("BORDEREAU 20180004")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("1 CHARLIE")));  // lines numbered again
    EXPECT_TRUE(pages[1].contains(QStringLiteral("PAGE 1")));
    for (const QString& p : pages) {
        EXPECT_FALSE(p.contains(QStringLiteral("NUMERO DE COMPTE")));
        EXPECT_FALSE(p.contains(QStringLiteral("REPORT")));
        EXPECT_FALSE(p.contains(QStringLiteral("BNP PARIBAS")));  // no payer for cards
    }
    auto ccp = Donnees("CCP");
    ccp.lignes = {Ligne(1, 1, 15, "GOLF")};
    const QStringList postal = Pages(ccp);
    ASSERT_EQ(postal.size(), 1);
    EXPECT_TRUE(postal[0].contains(QString::fromUtf8("NUMERO DE COMPTE Chèques Postaux 30004 00001 0000000001 12")));
    EXPECT_TRUE(postal[0].contains(QStringLiteral("TOTAL ") + M(15)));
}
