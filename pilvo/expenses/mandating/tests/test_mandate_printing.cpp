// Printing a slip made by a real run: the preview closed without printing marks nothing; printed
// (headless) the marks are committed once, and printing again changes none; the slip alone is refused
// before its mandates; the PDF of a six-line mandate read back with pdftotext; an earlier year's slip
// printed after its end is a charge to pay; a slip printed onto a full disk marks nothing.
#include <QGuiApplication>
#include <QTemporaryDir>

#include "mandating_fixture.h"
#include "pilvo/expenses/mandating/mandate_documents.h"
#include "pilvo/testing/gui_application.h"
#include "platform/file/testing/full_disk.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

using namespace qor::pilvo::mandating;

using namespace qor;
using namespace qor::pilvo;
using namespace mandating_test;

namespace {

class Impression : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_mandate_printing");
    }
    void SetUp() override {
        CreerBudget();
        // Six liquidations on AP 6068 (one mandate of six lines), one on AP 6064.
        for (int i = 1; i <= 6; ++i) {
            Ajouter(Liquidation{.id = 100 + i, .numero = i, .reference = "Fournitures",
                                .lignes = {{1, i == 6 ? "60.00" : "10.00"}}});
        }
        Ajouter(Liquidation{.id = 107, .numero = 7, .lignes = {{2, "25.00"}}});
        state = std::make_unique<qor::testing::ProgramState>();
        module = std::make_unique<TdmMandatement>(*state->dm, state->Context());
        const TResultatMandatement r = module->Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15));
        ASSERT_EQ(r.issue, TIssueMandatement::Cree);
        bordereau = r.bordereauId;
        p = TParametresMandatement::De(Base(), state->Context(), QStringLiteral("0,.00"), QStringLiteral("dd/mm/yyyy"));
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        module.reset();
        state.reset();
    }
    QString edite() {
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(EDITE ORDER BY NUMERO) FROM MANDATS WHERE BORDEREAU_ID = :B"),
                     {{"B", bordereau}});
    }
    QString dateEdition() {
        return Texte(QStringLiteral("SELECT COALESCE(DATE_EDITION, '') FROM BORDEREAUX WHERE BORDEREAU_ID = :B"),
                     {{"B", bordereau}});
    }
    // Prints from the headless preview (`imprime`) or closes it; the PDF's pages when printed.
    TResultatImpression Imprimer(TTypeImpression type, bool imprime, QStringList* pages = nullptr) {
        report::setHeadless(report::HeadlessSettings{dossier.path(), imprime});
        return ImprimerDocumentBordereau(*module, bordereau, type, p,
                                         [&](report::Report& principal, std::shared_ptr<const report::Document> doc) {
                                             const QString pdf = report::runHeadless(principal, *doc, *report::headless());
                                             if (pages && !pdf.isEmpty()) *pages = qor::testing::PdfPages(pdf);
                                         });
    }

    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmMandatement> module;
    std::int64_t bordereau = -1;
    TParametresMandatement p;
    QTemporaryDir dossier;
};

TEST_F(Impression, APreviewClosedWithoutPrintingMarksNothing) {
    EXPECT_EQ(Imprimer(TTypeImpression::Ensemble, false).issue, TIssueImpression::NonImprime);
    EXPECT_EQ(edite(), QStringLiteral("N,N"));
    EXPECT_EQ(dateEdition(), QString());
    EXPECT_FALSE(state->dm->InTransaction());
}

TEST_F(Impression, APrintedSlipIsMarkedOnceAndItsSixLineMandateTakesTwoPages) {
    QStringList pages;
    EXPECT_EQ(Imprimer(TTypeImpression::Ensemble, true, &pages).issue, TIssueImpression::Imprime);
    EXPECT_FALSE(state->dm->InTransaction());
    // Committed: another connection sees the marks.
    auto autre = qor::testing::TestDatabase::Instance().ConnectApp();
    EXPECT_EQ(db::ScalarString(*autre, QStringLiteral("SELECT GROUP_CONCAT(EDITE ORDER BY NUMERO) FROM MANDATS "
                                                      "WHERE BORDEREAU_ID = :B"),
                               {{"B", bordereau}}),
              QStringLiteral("O,O"));
    EXPECT_EQ(dateEdition(), QStringLiteral("2024-03-15"));

    // Mandate 1 (6064, the lower account) on one page; the six-line mandate 2 (6068) on two pages,
    // the second carrying "REPORT" and the mandate's total; then the slip journal.
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("6064")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("TOTAL DU MANDAT")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("REPORT")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("TOTAL DU MANDAT")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("50.00")));  // the first page's total
    EXPECT_TRUE(pages[2].contains(QStringLiteral("REPORT")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("TOTAL DU MANDAT")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("110.00")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("BORDEREAU JOURNAL DES MANDATS EMIS")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("135.00")));  // A: the slip's total

    // Printed again: the marks stay as they are (the slip keeps its first print date).
    db::Run(Base(), QStringLiteral("UPDATE BORDEREAUX SET DATE_EDITION = '2024-03-14' WHERE BORDEREAU_ID = :B"),
            {{"B", bordereau}});
    EXPECT_EQ(Imprimer(TTypeImpression::Ensemble, true).issue, TIssueImpression::Imprime);
    EXPECT_EQ(edite(), QStringLiteral("O,O"));
    EXPECT_EQ(dateEdition(), QStringLiteral("2024-03-14"));
}

// Printed onto a full disk, the slip's PDF cannot be written: no printing completed, so nothing is
// marked printed, and no file is left.
TEST_F(Impression, ASlipPrintedOntoAFullDiskMarksNothingAndLeavesNoFile) {
    file::testing::FullDisk disque;
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    report::setHeadless(report::HeadlessSettings{disque.path(), true});
    EXPECT_THROW(ImprimerDocumentBordereau(*module, bordereau, TTypeImpression::Ensemble, p,
                                           [](report::Report& principal, std::shared_ptr<const report::Document> doc) {
                                               report::runHeadless(principal, *doc, *report::headless());
                                           }),
                 report::ReportError);
    EXPECT_EQ(edite(), QStringLiteral("N,N"));
    EXPECT_EQ(dateEdition(), QString());
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(disque.leftFiles(), QStringList());
}

TEST_F(Impression, TheSlipAloneIsRefusedBeforeItsMandates) {
    const TResultatImpression r = Imprimer(TTypeImpression::Bordereau, true);
    EXPECT_EQ(r.issue, TIssueImpression::Refuse);
    EXPECT_EQ(r.message, QStringLiteral("Vous devez d'abord éditer les mandats avant d'éditer le bordereau lui-même"));
    EXPECT_EQ(dateEdition(), QString());
    EXPECT_FALSE(state->dm->InTransaction());
    // The mandates first, then the slip alone: the journal alone.
    EXPECT_EQ(Imprimer(TTypeImpression::Mandats, true).issue, TIssueImpression::Imprime);
    EXPECT_EQ(edite(), QStringLiteral("O,O"));
    EXPECT_EQ(dateEdition(), QString());
    QStringList pages;
    EXPECT_EQ(Imprimer(TTypeImpression::Bordereau, true, &pages).issue, TIssueImpression::Imprime);
    EXPECT_EQ(dateEdition(), QStringLiteral("2024-03-15"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("BORDEREAU JOURNAL DES MANDATS EMIS")));
}

TEST_F(Impression, AnEarlierYearsSlipPrintedAfterItsEndIsAChargeToPay) {
    p.exerciceCourant = false;
    p.exercice = 2024;
    db::Run(Base(), QStringLiteral("UPDATE BORDEREAUX SET DATE_EDITION = '2025-01-12' WHERE BORDEREAU_ID = :B"),
            {{"B", bordereau}});
    QStringList pages;
    EXPECT_EQ(Imprimer(TTypeImpression::Ensemble, true, &pages).issue, TIssueImpression::Imprime);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("CHARGES A PAYER")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("CHARGES A PAYER")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("CHARGES A PAYER")));
    EXPECT_FALSE(pages.join(QString()).contains(QStringLiteral("PAIEMENT")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Liquidation provisoire prestations certifiées")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("BANQUE DE FRANCE")));  // no bank details
}

}  // namespace
