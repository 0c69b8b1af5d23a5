// The slips window of expenses paid before authorisation driven as a user does: "&Editer..." absent
// for a read-only user and refused by the data module all the same; a preview closed unprinted keeps
// nothing and the tree comes back on the waiting expenses; printed from the preview, the slip is kept
// and the tree stands on it; the cash-office tab numbers its own slips.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "framework/message_dialog.h"
#include "pilvo/expenses/dao/tests/dao_fixture.h"
#include "pilvo/expenses/dao/ui/dao_slip_window.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::dao;
using namespace dao_test;

namespace {

void app() { qor::testing::EnsureApplication("test_dao_slip_window"); }

class FenetreBordereauxDAO : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        Semer();
        Base().Execute("UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID IN (53001, 53002)");
        Base().Execute("INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) VALUES "
                       "(1, 53001, 1, 40), (2, 53002, 2, 60), (3, 53004, 3, 120)");
        state = std::make_unique<qor::testing::ProgramState>();
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        state.reset();
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
    QTemporaryDir dossier;
};

TEST_F(FenetreBordereauxDAO, AReadOnlyUserCannotIssueASlip) {
    TfrmVisuBordereauxDAO w(fmReadOnly);
    EXPECT_FALSE(w.ActionEditionBordereau->isVisible());
    w.ReconstruireArbre(-1);
    w.ActionEditionBordereauExecute();
    EXPECT_EQ(messages.Last().text, textes::LectureSeuleBordereau());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 0);
}

TEST_F(FenetreBordereauxDAO, ASlipIsKeptOnlyOncePrintedAndTheTreeStandsOnIt) {
    TfrmVisuBordereauxDAO w(fmReadWrite);
    ASSERT_EQ(w.tvMaitre->topLevelItem(0)->text(0), QStringLiteral("Bordereaux des Menues Dépenses"));
    w.ReconstruireArbre(-1);
    EXPECT_EQ(w.lbTitre->text(), QStringLiteral("Dépenses en attente d'édition"));
    EXPECT_EQ(w.DBGrilleDetail->rowCount(), 2);
    report::setHeadless(report::HeadlessSettings{dossier.path(), false});
    w.ActionEditionBordereauExecute();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 0);
    EXPECT_EQ(w.lbTitre->text(), QStringLiteral("Dépenses en attente d'édition"));
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    w.ActionEditionBordereauExecute();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE = 'MN' AND NUMERO = 1"), 1);
    EXPECT_TRUE(w.lbTitre->text().startsWith(QStringLiteral("Dépenses du bordereau  1 du 15/03/2024 (Edité)")));
    EXPECT_TRUE(w.ActionReEdition->isEnabled());
    w.ActionReEditionExecute();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);
    // The cash-office tab: its own waiting expenses and its own first number.
    w.pcDocument->setCurrentIndex(1);
    EXPECT_EQ(w.Origine(), QStringLiteral("RG"));
    w.ReconstruireArbre(-1);
    EXPECT_EQ(w.DBGrilleDetail->horizontalHeaderItem(7)->text(), QStringLiteral("Régisseur"));
    w.ActionEditionBordereauExecute();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE = 'RG' AND NUMERO = 1"), 1);
}

}  // namespace
