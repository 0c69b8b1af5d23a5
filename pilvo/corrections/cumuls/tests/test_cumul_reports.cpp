// The printed cumulative operations read back with pdftotext -layout: an empty sum printed as 0, the
// totals and their net, the same on a second generation of the report, and the title of one account.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "pilvo/corrections/cumuls/cumul_reports.h"
#include "pilvo/corrections/reversements/tests/corrections_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::cumuls;
using namespace qor::pilvo::corrections_test;

namespace {

// Called at the start of the test because there is no fixture to do it, and rendering needs the
// application.
void app() {
    qor::pilvo::pilvo_test::DemarrerApplicationGui("test_cumul_reports");
}

// Reduces the blanks of the laid-out columns to single spaces, so a row compares as one plain
// string. Returns the first match, or an empty string, which fails the comparison without stopping
// the test.
QString ligne(const QString& page, const QString& debut) {
    for (const QString& l : page.split(QLatin1Char('\n')))
        if (l.simplified().startsWith(debut)) return l.simplified();
    return {};
}

TEST(CumulsImprimes, TotalsAreTheSameOnASecondGenerationAndOneAccountNamesItself) {
    app();
    CreerDocuments();
    Sql("INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, NUMERO) VALUES (800, '0750001A', 1)");
    Sql("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, MONTANT, ORDRE_REVERSEMENT_ID, IMPUTATION_ID) VALUES "
        "(2, '0750001A', 5, 800, 5)");
    qor::testing::ProgramState state;
    TdmCumuls dm(*state.dm, state.Context());
    const TEntetePage entete = TEntetePage::Lire(Base(), QStringLiteral("0750001A"));
    // The rows are read and totalled here, once; both passes of the loop render this same report.
    auto r = CreerCumulDepenses(dm.CumulDepenses(), false, entete);
    QTemporaryDir dossier;
    QStringList totaux;
    for (int fois = 0; fois < 2; ++fois) {
        const QString pdf = dossier.filePath(QStringLiteral("cumul%1.pdf").arg(fois));
        report::writePdf(*r->render(), pdf);
        const QStringList pages = qor::testing::PdfPages(pdf);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages[0].contains(QStringLiteral("CUMUL DES OPERATIONS DES COMPTES DE DEPENSES PAR NATURE")));
        // 6064 has a reversement only: its mandates print 0.
        EXPECT_EQ(ligne(pages[0], QStringLiteral("6064")), QStringLiteral("6064 0.00 0.00 5.00 -5.00"));
        totaux << ligne(pages[0], QStringLiteral("TOTAL"));
    }
    // 220 - 0 - 5 = 215. A total accumulated during rendering would come out doubled on the second
    // pass.
    EXPECT_EQ(totaux[0], QStringLiteral("TOTAL 220.00 0.00 5.00 215.00"));
    EXPECT_EQ(totaux[1], totaux[0]);
    // The account filter and the singular title are two separate arguments: id 3 limits the rows,
    // true changes the wording.
    auto un = CreerCumulRecettes(dm.CumulRecettes(3), true, entete);
    const QString pdf = dossier.filePath(QStringLiteral("recettes.pdf"));
    report::writePdf(*un->render(), pdf);
    const QString page = qor::testing::PdfPages(pdf).value(0);
    EXPECT_TRUE(page.contains(QStringLiteral("CUMUL DES OPERATIONS DU COMPTE DE RECETTES PAR NATURE")));
    EXPECT_EQ(ligne(page, QStringLiteral("TOTAL")).remove(QChar(0x00A0)), QStringLiteral("TOTAL 200.00 0.00 0.00 200.00"));
}

}  // namespace
