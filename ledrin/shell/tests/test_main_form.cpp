// The main window: its menus and tool bar, the application-wide error handler, the quit confirmation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QToolBar>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "ledrin/shell/ledrin_program.h"

using namespace qor;
using namespace qor::ledrin;

namespace {

int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};
QApplication& app() {
    // Never destroyed: Qt tears its own globals down at exit, before static objects would go.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        dm = std::make_unique<TdmMain>();
        SetDmMain(dm.get());
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE IF NOT EXISTS T_ESSAI (ID INT PRIMARY KEY)");
        dm->MyConnection().Execute("DELETE FROM T_ESSAI");
    }
    void TearDown() override { SetDmMain(nullptr); }
    std::unique_ptr<TdmMain> dm;
    ScriptedMessageDialog box;
    ScopedMessageDialog scope{box};
};

int rows(TdmMain& dm) {
    db::Query q(&dm.MyConnection(), "SELECT COUNT(*) FROM T_ESSAI");
    q.Open();
    return q.Fields(0).AsInteger();
}

}  // namespace

TEST_F(MainFormTest, ActionsSitInTheirMenusWithShortcutsAndToolBarOrder) {
    TMainForm f(Program());
    QAction* plan = f.Action("ActionPlanComptable");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(f.Menu("&Comptabilité Générale > Références")->actions().contains(plan));
    QStringList order;
    for (QAction* a : f.MainToolBar()->actions()) order << (a->isSeparator() ? "|" : a->objectName());
    EXPECT_EQ(order, QStringList({"ActionSelectionnerEtablissement", "ActionParamAgenceComptable", "ActionParamEtabJumele",
                                  "ActionConvertisseur", "|", "ActionPlanComptable", "ActionSaisieEcritures",
                                  "ActionBalance", "ActionBrouillardEcritures", "|", "ActionPaiementsEnAttente", "|",
                                  "ActionCreancesSaisie", "ActionEncaissementsSaisie", "ActionADDeveloppementSolde"}));
    EXPECT_FALSE(f.Action("ActionConvertisseur")->isVisible());
    // The beneficiaries' item tells what it opens in its tip and in the status bar.
    QAction* benef = f.Action("ActionBeneficiaires");
    ASSERT_NE(benef, nullptr);
    EXPECT_EQ(benef->toolTip(), QString::fromUtf8("Bénéficiaires des paiements"));
    EXPECT_EQ(benef->statusTip(), QString::fromUtf8("Bénéficiaires des paiements"));
}

TEST_F(MainFormTest, ActionsWithoutTheirWindowStayDisabled) {
    TMainForm f(Program());
    TMainForm::RegisterOpener("ActionBalance", [](const ActionDef&, TFormMode) {});
    f.SetMenuContextProvider([] {
        MenuContext in;
        in.session.etablissementId = in.session.agence = QStringLiteral("0750001A");
        in.accessMode = [](const QString&) { return fmReadWrite; };
        return in;
    });
    f.RafraichirMenus();
    EXPECT_TRUE(f.Action("ActionBalance")->isEnabled());
    EXPECT_TRUE(f.Action("ActionSaisieEcritures")->isVisible());
    EXPECT_FALSE(f.Action("ActionSaisieEcritures")->isEnabled());
    EXPECT_TRUE(f.Action("ActionQuitter")->isEnabled());
}

TEST_F(MainFormTest, AnExceptionInAHandlerRollsBackAndShowsTheRightMessage) {
    TMainForm f(Program());
    struct Case {
        std::function<void()> raise;
        QString shown;
        TMsgDlgType kind;
    } cases[] = {
        {[] { throw EConcurrence(); }, EConcurrence::Texte(), mtWarning},
        {[] { throw db::DbLockTimeout(1205, "HY000", "Lock wait timeout exceeded; try restarting transaction"); }, EConcurrence::Texte(),
         mtWarning},
        {[] { throw std::runtime_error("division par zéro"); }, "Une erreur imprévue est survenue.", mtError},
    };
    for (const auto& c : cases) {
        box.Clear();
        dm->StartTrans(true);
        dm->MyConnection().Execute("INSERT INTO T_ESSAI VALUES (1)");
        RunGuarded(c.raise);  // what every window handler goes through
        EXPECT_FALSE(dm->InTransaction());
        EXPECT_EQ(rows(*dm), 0);
        ASSERT_EQ(box.Messages().size(), 1u);
        EXPECT_TRUE(box.Last().text.startsWith(c.shown)) << box.Last().text.toStdString();
        EXPECT_EQ(box.Last().kind, c.kind);
    }
}

TEST_F(MainFormTest, QuitAsksForConfirmation) {
    TMainForm f(Program());
    f.show();
    int quits = 0;
    f.SetOnQuit([&] { ++quits; });
    box.QueueAnswer(mrCancel);
    f.close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(box.Last().text, QStringLiteral("Quitter la Comptabilité Générale\u00a0?"));
    box.QueueAnswer(mrOk);
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(quits, 1);
}
