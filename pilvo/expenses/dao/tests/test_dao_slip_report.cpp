// The printed slip of petty expenses read back with pdftotext -layout: its number, a subtotal per
// account and per service, the general total and the signatures, from the expenses the issue took.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "dao_fixture.h"
#include "pilvo/expenses/dao/dao_slip_report.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::dao;
using namespace dao_test;

namespace {

// Issues a slip of petty expenses, prints it to a PDF and checks the text extracted from it. The
// GUI application is started first, then the data is seeded and Editer passes the slip number and
// the expenses to a callback, which builds the report and keeps its pages. The checks run on those
// pages after the issue has succeeded.
void app() {
    qor::pilvo::pilvo_test::DemarrerApplicationGui("test_dao_slip_report");
}

TEST(BordereauDAOImprime, SubtotalsPerAccountAndServiceAndTheGeneralTotal) {
    app();
    Semer();
    Base().Execute("UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID = 53001");
    Base().Execute("UPDATE ETABLISSEMENTS SET CHEF_ETABLISSEMENT = 'M. PROVISEUR', COMPTABLE = 'Mme AGENT' "
                   "WHERE ETABLISSEMENT_ID = '0750001A'");
    // Inserted directly because 53001 is spread over two services, which a normal save refuses. AP
    // gets 30 + 60 = 90 and SRH gets 10.
    Base().Execute("INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) VALUES "
                   "(1, 53001, 1, 30), (2, 53001, 3, 10), (3, 53002, 2, 60)");
    qor::testing::ProgramState state;
    TdmBordereauxDAO dm(*state.dm, state.Context());
    const TEntetePage entete = TEntetePage::Lire(Base(), QStringLiteral("0750001A"));
    const auto [ordonnateur, comptable] = dm.LireSignataires();
    QStringList pages;
    QTemporaryDir dossier;
    // The callback fills pages by reference and returns true to report that the printing
    // succeeded.
    const TResultatBordereau r = dm.Editer(QStringLiteral("MN"), 3, [&](int numero, const std::vector<TDepenseDAO>& d) {
        auto etat = CreerBordereauDAO(d, {QStringLiteral("MN"), numero, ordonnateur, comptable}, entete);
        const QString pdf = dossier.filePath(QStringLiteral("bordereau.pdf"));
        report::writePdf(*etat->render(), pdf);
        pages = qor::testing::PdfPages(pdf);
        return true;
    });
    ASSERT_EQ(r.issue, IssueBordereau::Edite);
    ASSERT_EQ(pages.size(), 1);
    const QString p = pages[0];
    EXPECT_TRUE(p.contains(QStringLiteral("BORDEREAU PERIODIQUE DES MENUES DEPENSES"))) << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("BORDEREAU N°: 1")));
    // Finds the first line with the given start, after collapsing the padding that the layout mode
    // puts between columns. No match gives an empty string, which fails the comparison.
    const auto ligne = [&](const QString& debut) {
        for (const QString& l : p.split(QLatin1Char('\n')))
            if (l.simplified().startsWith(debut)) return l.simplified();
        return QString();
    };
    // AP's two lines on 6068 (30 and 60), then SRH's on 6011 (10).
    EXPECT_EQ(ligne(QStringLiteral("Sous-Total compte 6068")), QStringLiteral("Sous-Total compte 6068 90.00"));
    EXPECT_EQ(ligne(QStringLiteral("Sous-Total Service AP")), QStringLiteral("Sous-Total Service AP 90.00"));
    EXPECT_EQ(ligne(QStringLiteral("Sous-Total Service SRH")), QStringLiteral("Sous-Total Service SRH 10.00"));
    EXPECT_EQ(ligne(QStringLiteral("Total général")), QStringLiteral("Total général 100.00"));
    EXPECT_TRUE(p.contains(QStringLiteral("ARRETE LE PRESENT ETAT A LA SOMME FIGURANT EN COLONNE MONTANT")));
    // Both signatories must share one printed line, the accountant at the left and the head at the
    // right.
    EXPECT_TRUE(ligne(QStringLiteral("Mme AGENT")).endsWith(QStringLiteral("M. PROVISEUR")));
}

}  // namespace
