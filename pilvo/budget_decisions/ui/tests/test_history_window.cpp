// The history window on the base: the selection shows its search combo or its amount box, the list
// follows the chosen value, and a DO number lists its operation under the bare number.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "db/testing/printers.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"
#include "pilvo/budget_decisions/ui/history_window.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

void app() { qor::testing::EnsureApplication("test_history_window"); }

TEST(FenetreHisto, TheSelectionDrivesTheSearchBoxesAndTheList) {
    app();
    SeedEstablishments();
    ProgramState state;
    db::Connection& c = state.dm->MyConnection();
    CreerBudget(c);
    c.Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC) VALUES "
              "(1, '0750001A', 3, 'D', '2024-01-05', 'A', 'N'), (2, '0750001A', 2, 'I', '2024-02-01', 'A', 'N')");
    EcrireOperation(c, 1, 1, 11, {{4, "E", "10"}, {1, "R", "10"}}, 1);
    EcrireOperation(c, 2, 2, 33, {{1, "E", "5"}, {2, "R", "5"}}, 2);
    TfrmVisuHistoDBM w;
    EXPECT_EQ(w.Liste().RecordCount(), 2);
    EXPECT_TRUE(w.cbSearch->isHidden());
    w.cbSelection->setCurrentIndex(5);  // a DO number
    EXPECT_FALSE(w.cbSearch->isHidden());
    EXPECT_EQ(w.cbSearch->currentText(), "DO 3");
    ASSERT_EQ(w.Liste().RecordCount(), 1);
    EXPECT_EQ(w.Liste().FieldByName("NUMERO_DBM").AsString(), "3");
    w.cbSelection->setCurrentIndex(6);  // an amount
    EXPECT_TRUE(w.cbSearch->isHidden());
    EXPECT_FALSE(w.edMontant->isHidden());
    w.edMontant->SetCurrencyValue(m("5"));
    w.RafraichirListe();
    ASSERT_EQ(w.Liste().RecordCount(), 1);
    EXPECT_EQ(w.Liste().FieldByName("NUMERO_DBM").AsString(), "2");
    // Enter in the amount box lists the operations of the amount typed, the box keeping the focus.
    w.show();
    w.edMontant->setFocus();
    w.edMontant->selectAll();
    QTest::keyClicks(w.edMontant, "10");
    QTest::keyClick(w.edMontant, Qt::Key_Return);
    ASSERT_EQ(w.Liste().RecordCount(), 1);
    EXPECT_EQ(w.Liste().FieldByName("NUMERO_DBM").AsString(), "DO 3");
}

}  // namespace
