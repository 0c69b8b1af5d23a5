// "Historique des journaux divisionnaires": the days with a sub-journal under "Global", a day's
// summary by section, "Rééditer" printing the chosen day again, a refresh keeping the day chosen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QTableWidget>
#include <QTreeWidget>

#include "framework/globals.h"
#include "framework/tools.h"
#include "platform/report/report.h"
#include "vavuv/closing/tests/support_journees.h"
#include "vavuv/closing/ui/sub_journal_window.h"

using namespace journees_test;

namespace {

// The function-local static builds the application on the first call and hands the same one to
// later calls, since Qt allows only one at a time. argc and argv are static too because
// QApplication keeps referring to them.
QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

class Historique : public Validation {
  protected:
    // The application must exist before any widget. The window's constructor takes no arguments,
    // so the globals are filled before a test builds one.
    void SetUp() override {
        app();
        Validation::SetUp();
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
        RegieCourante() = regie();
    }
    // SetDmMain was given a raw pointer from poste.dm, so it is cleared before the base class
    // tears down.
    void TearDown() override {
        qor::SetDmMain(nullptr);
        Validation::TearDown();
    }
};

}  // namespace

TEST_F(Historique, ListsTheDaysSummarisesOneAndPrintsItAgain) {
    recette({{kRepas, "60"}, {kDivers, "40"}});
    ASSERT_EQ(valider(), 1);
    recette({{kCantine, "5"}});
    ASSERT_EQ(valider(), 2);
    // Built after both validations, so the tree is checked as it stands on opening.
    TfrmVisuHistoJourDiv w;
    int imprimes = 0;
    w.SetApercu([&](qor::report::Report&) { ++imprimes; });
    QTreeWidgetItem* racine = w.tvMaitre->topLevelItem(0);
    ASSERT_NE(racine, nullptr);
    EXPECT_EQ(racine->text(0), QStringLiteral("Global"));
    ASSERT_EQ(racine->childCount(), 2);
    // Highest number first: child 0 is day 2, child 1 is day 1. Both bear the same date, so only
    // the number tells them apart.
    EXPECT_EQ(racine->child(0)->text(0), QStringLiteral("2 du 15/06/2018"));
    EXPECT_FALSE(w.ActionReEditer->isEnabled());
    w.tvMaitre->setCurrentItem(racine->child(1));
    EXPECT_EQ(w.lbTitre->text(), QStringLiteral("Journal divisionnaire n°1 du 15/06/2018"));
    // One row per section, not per receipt: 60 + 40 gives 100 under natures, and the total stays
    // 100 rather than adding the two sections up.
    ASSERT_EQ(w.grDetail->rowCount(), 2);
    EXPECT_EQ(w.grDetail->item(0, 0)->text(), QStringLiteral("Natures de recettes"));
    EXPECT_EQ(w.grDetail->item(0, 1)->text(), MontantToStr(M("100")));
    EXPECT_EQ(w.grDetail->item(1, 0)->text(), QStringLiteral("Moyens de règlements"));
    EXPECT_EQ(w.lbTotal->text(), MontantToStr(M("100")));
    ASSERT_TRUE(w.ActionReEditer->isEnabled());
    // "Rééditer" and "Actualiser" stand in the window's menu, its tool bar and the tree's pop-up.
    const QList<QAction*> commandes{w.ActionReEditer, w.ActionActualiser};
    EXPECT_EQ(w.mmJournaux->title(), QStringLiteral("Journaux divisionnaires"));
    // The lists compare QAction pointers in order, so the three places share the same actions and
    // their enabled state.
    EXPECT_EQ(w.mmJournaux->actions(), commandes);
    EXPECT_EQ(w.tbOutils->actions(), commandes);
    EXPECT_EQ(w.tvMaitre->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(w.tvMaitre->actions(), commandes);
    EXPECT_EQ(w.ActionReEditer->statusTip(), QStringLiteral("Rééditer le journal divisionnaire"));
    w.ActionReEditer->trigger();
    EXPECT_EQ(imprimes, 1);
    w.ActionActualiser->trigger();
    // Day 1 is not the top row, so finding it current shows the choice was kept, not reset to the
    // latest day.
    ASSERT_NE(w.tvMaitre->currentItem(), nullptr);
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("1 du 15/06/2018"));
}
