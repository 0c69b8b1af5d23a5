// The printed list of a Tessaly set's lines, read back from its PDF: the header, at most 25 lines a
// page with the full page's rule, a credit note's amount negative, a zero blank, the states' texts,
// the signed total and the note on the rejected states.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/tools.h"
#include "pilvo/external/revenues/revenue_reception_report.h"

using namespace qor;
using namespace qor::pilvo::external;

namespace {

// Qt allows one application object per process, so it is built at the first call and shared; both
// tests may call this in either order. argc and argv are static because QGuiApplication keeps
// referring to them for as long as it lives.
QGuiApplication& app() {
    static int argc = 1;
    static char nom[] = "test_revenue_reception_report";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication a(argc, argv);
    return a;
}

Currency M(const char* t) { return Currency::parseDecimal(QString::fromLatin1(t)).value(); }

// The amount is given unsigned, even for a credit note (avoir not 0). The debtor repeats the
// invoice number, so a printed line can be counted by "DEBITEUR " or found by its full text, such
// as "DEBITEUR F901".
TObjFact Ligne(const QString& facture, int avoir, const char* montant, const char* etat) {
    TObjFact f;
    f.facture = facture;
    f.avoir = avoir;
    f.service = QStringLiteral("FC");
    f.domaine = QStringLiteral("STAGE");
    f.compte7 = QStringLiteral("7062");
    f.montant = M(montant);
    f.debiteur = QStringLiteral("DEBITEUR ") + facture;
    f.etat = QString::fromLatin1(etat);
    return f;
}

// Needs the pdftotext program on the path. The -layout option keeps the cells of one printed row
// on one text line, which LigneDe relies on. A failure is recorded and gives an empty list.
QStringList Pages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed";
        return {};
    }
    // pdftotext ends each page with a form feed, so the split leaves an empty last element that
    // must not count as a page.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The search is case-sensitive, so the column heading "Débiteur" does not add to the count of
// "DEBITEUR ".
int Compter(const QString& texte, const QString& mot) { return texte.count(mot); }

// A text without its spaces of any kind (an amount's thousands separator included).
QString Serre(QString t) {
    // Plain, no-break and narrow no-break spaces all go. Both sides of the total's comparison pass
    // through here, so the kind of space the PDF text gives back does not matter.
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    return t;
}

// Gives the first matching line, or an empty string when there is none; a caller testing that
// something is absent must first check that the line was found.
QString LigneDe(const QString& page, const QString& mot) {
    for (const QString& l : page.split(QLatin1Char('\n')))
        if (l.contains(mot)) return l;
    return {};
}

}  // namespace

TEST(ListeReceptionRecettesExternes, PagesOfTwentyFiveLinesSignedTotalAndStates) {
    app();
    std::vector<TObjFact> lignes;
    // Numbers are padded to three digits, F001 to F026. With the three lines added below that
    // makes 29, so 25 on the first page and 4 on the second.
    for (int i = 1; i <= 26; ++i)
        lignes.push_back(Ligne(QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0')), 0, "100.10", "A"));
    lignes.push_back(Ligne(QStringLiteral("F001"), 1, "40", "C"));
    lignes.push_back(Ligne(QStringLiteral("F900"), 1, "12.35", "P"));
    lignes.push_back(Ligne(QStringLiteral("F901"), 0, "0", "B"));
    TEntetePage entete;
    entete.academie = QStringLiteral("PARIS");
    entete.etablissementId = QStringLiteral("0750086R");
    entete.patronyme = QStringLiteral("LYCEE DES METIERS");
    entete.ville = QStringLiteral("PARIS");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 3, 15);

    auto etat = EditionListeReception(lignes, entete);
    EXPECT_EQ(etat->title().toStdString(), "Liste des recettes externes réceptionnées");
    EXPECT_EQ(etat->documentName().toStdString(), "Liste des recettes externes réceptionnées");
    EXPECT_EQ(etat->pageSetup().orientation, report::Orientation::Landscape);
    QTemporaryDir d;
    const QString pdf = d.filePath(QStringLiteral("liste.pdf"));
    bool imprime = false;
    // The flag is a local captured by reference and is read right after printToPdf, so the signal
    // has to come before that call returns.
    QObject::connect(etat.get(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
    etat->printToPdf(pdf);
    EXPECT_TRUE(imprime);

    const QStringList pages = Pages(pdf);
    // Fatal on purpose: the checks below index pages[0] and pages[1].
    ASSERT_EQ(pages.size(), 2);
    for (const QString& p : pages) {
        EXPECT_TRUE(p.contains(QStringLiteral("Académie de PARIS"))) << p.toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("Exercice : 2018")));
        EXPECT_TRUE(p.contains(QStringLiteral("LISTE DES RECETTES EXTERNES RECEPTIONNEES au 15/03/2018")));
        EXPECT_TRUE(p.contains(QStringLiteral("0750086R")));
        EXPECT_TRUE(p.contains(QStringLiteral("Débiteur")));
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Page n°1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page n°2")));
    EXPECT_EQ(Compter(pages[0], QStringLiteral("DEBITEUR ")), 25);
    EXPECT_EQ(Compter(pages[1], QStringLiteral("DEBITEUR ")), 4);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Total général")));

    const QString& fin = pages[1];
    EXPECT_TRUE(fin.contains(QStringLiteral("FC - STAGE - 7062")));
    EXPECT_TRUE(fin.contains(MontantToStr(M("-40"))));
    EXPECT_TRUE(fin.contains(MontantToStr(M("-12.35"))));
    EXPECT_TRUE(fin.contains(QStringLiteral("Imputation de l'avoir non cohérente")));
    EXPECT_TRUE(fin.contains(QStringLiteral("Pièce d'origine manquante")));
    EXPECT_TRUE(fin.contains(QStringLiteral("Imputation non budgétisée")));
    const QString zero = LigneDe(fin, QStringLiteral("DEBITEUR F901"));  // the zero invoice's amount is blank
    // Without this check the next one would pass on a line that was never found.
    EXPECT_FALSE(zero.isEmpty());
    EXPECT_FALSE(zero.contains(MontantToStr(M("0")))) << zero.toStdString();
    // 26 × 100,10 − 40 − 12,35
    EXPECT_TRUE(fin.contains(QStringLiteral("Total général :"))) << fin.toStdString();
    // 26 × 100.10 = 2602.60, less 40 and 12.35, gives 2550.25. Adding the credit notes instead
    // would give 2654.95.
    EXPECT_TRUE(Serre(LigneDe(fin, QStringLiteral("Total général :"))).endsWith(Serre(MontantToStr(M("2550.25")))))
        << fin.toStdString();
    EXPECT_TRUE(fin.contains(QStringLiteral("sont rejetées.")));
}

TEST(ListeReceptionRecettesExternes, TheFullPageIsClosedByARule) {
    app();
    std::vector<TObjFact> lignes;
    // One line more than a page holds, so the 25th closes a full page and the 26th opens another
    // that stays unfilled.
    for (int i = 1; i <= 26; ++i) lignes.push_back(Ligne(QStringLiteral("F%1").arg(i), 0, "1", "A"));
    auto etat = EditionListeReception(lignes, TEntetePage{});
    // The rule shows on the 25th line only.
    std::vector<bool> traits;
    report::Band* detail = etat->bands(report::BandKind::Detail).front();
    // The report's own handler is kept and called first by the wrapper, since the rule's
    // visibility is read just after it for the same line.
    auto ancien = detail->beforePrint();
    auto* trait = detail->findItem(QStringLiteral("trait"));
    ASSERT_NE(trait, nullptr);
    detail->setBeforePrint([&](report::BandEvent& e) {
        ancien(e);
        traits.push_back(trait->isVisible());
    });
    etat->render();
    // The wrapper must have run once for each line; the loop below indexes up to 25.
    ASSERT_EQ(traits.size(), 26u);
    // Index 24 is the 25th line.
    for (int i = 0; i < 26; ++i) EXPECT_EQ(traits[i], i == 24) << i;
}
