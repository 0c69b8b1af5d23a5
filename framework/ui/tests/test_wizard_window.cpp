// The wizard template: buttons by page, page checks, the execute step and its failure, and the
// confirmation before leaving an unfinished operation.
#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/ui/wizard_window.h"

using namespace qor;

namespace {

void ensureApplication() {
    qor::testing::EnsureApplication();
}

// A concrete wizard that records what the template calls: the pages announced, the number of
// executions and, through alive, whether it was destroyed. Tests steer it with pageOk and
// executer.
class Assistant : public TfrmModeleAssistant {
  public:
    static inline int alive = 0;
    std::vector<int> changes;
    bool pageOk = true;
    int executions = 0;
    std::function<void()> executer;

    explicit Assistant(QWidget* owner = nullptr, int pages = 3) : TfrmModeleAssistant(owner) {
        ++alive;
        for (int i = 0; i < pages; ++i) pcReception->addTab(new QLabel(QString("Page %1").arg(i)), QString());
        // Called here because the pages now exist and virtual calls already reach the overrides of
        // this class; from the base constructor they would not.
        pcReceptionChange();
    }
    ~Assistant() override { --alive; }

  protected:
    void ChangementPage(int page) override { changes.push_back(page); }
    bool ControlePage(int) override { return pageOk; }
    void Executer() override {
        // Counted before the callback runs, so an execution that throws is counted too.
        ++executions;
        if (executer) executer();
    }
};

class DeuxPages : public Assistant {
  public:
    explicit DeuxPages(QWidget* owner = nullptr) : Assistant(owner, 2) {}
};

// Filled by position, so the order of the fields matters. Mind the names: close stands for
// btCancel and cancel for btAnnuler.
struct Buttons {
    bool previousEnabled, next, end, endEnabled, close, cancel;
};

// The window must be shown before this is called, since isVisible is false for buttons of a hidden
// window.
void expectButtons(const Assistant& w, const Buttons& b, int page) {
    EXPECT_EQ(w.pcReception->currentIndex(), page);
    EXPECT_EQ(w.btPrevious->isEnabled(), b.previousEnabled) << page;
    EXPECT_EQ(w.btNext->isVisible(), b.next) << page;
    EXPECT_EQ(w.btEnd->isVisible(), b.end) << page;
    // With end false, endEnabled is not looked at.
    if (b.end) {
        EXPECT_EQ(w.btEnd->isEnabled(), b.endEnabled) << page;
    }
    EXPECT_EQ(w.btCancel->isVisible(), b.close) << page;
    EXPECT_EQ(w.btAnnuler->isVisible(), b.cancel) << page;
}

class Wizard : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensureApplication(); }
    ScriptedMessageDialog messages;
    // Declared after messages, which it refers to: members are destroyed in reverse order, so it
    // goes first.
    ScopedMessageDialog scoped{messages};
};

}  // namespace

TEST_F(Wizard, ThreePagesFromFirstToOutcome) {
    Assistant w;
    w.setWindowTitle("Réception des paiements");
    w.show();
    expectButtons(w, {false, true, false, false, false, true}, 0);
    QTest::mouseClick(w.btNext, Qt::LeftButton);
    // Page 1 is the last before the outcome, so btEnd takes the place of btNext.
    expectButtons(w, {true, false, true, true, false, true}, 1);
    QTest::mouseClick(w.btEnd, Qt::LeftButton);
    EXPECT_EQ(w.executions, 1);
    // On the outcome page btEnd stays visible but disabled, there is no way back, and btCancel
    // replaces btAnnuler.
    expectButtons(w, {false, false, true, false, true, false}, 2);
    EXPECT_EQ(w.changes, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(w.pnToolsBar->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Closing on the outcome page asks nothing.
    QTest::mouseClick(w.btCancel, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(Wizard, TwoPagesCanFinishFromTheFirst) {
    DeuxPages w;
    w.show();
    // With two pages the first one is already the last before the outcome, so it offers btEnd at
    // once.
    expectButtons(w, {false, false, true, true, false, true}, 0);
}

TEST_F(Wizard, ARefusedPageKeepsTheUserThere) {
    Assistant w;
    w.show();
    w.pageOk = false;
    QTest::mouseClick(w.btNext, Qt::LeftButton);
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    w.pageOk = true;
    w.pcReception->setTabVisible(1, false);  // a page whose tab is hidden is skipped
    // Without a further page, page 2 would be the outcome, where btPrevious is disabled and the
    // way back to page 0 could not be tried.
    w.pcReception->addTab(new QLabel("Page 3"), QString());
    QTest::mouseClick(w.btNext, Qt::LeftButton);
    EXPECT_EQ(w.pcReception->currentIndex(), 2);
    QTest::mouseClick(w.btPrevious, Qt::LeftButton);
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
}

TEST_F(Wizard, AFailedExecutionShowsWhyAndStaysOnThePage) {
    TdmMain dm;
    dm.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    // Makes dm the shared data module for the wizard. w is declared after it and so is destroyed
    // before it.
    SetDmMain(&dm);
    Assistant w;
    w.show();
    QTest::mouseClick(w.btNext, Qt::LeftButton);
    w.executer = [&] {
        // Left open on purpose: the template itself has to end the transaction when Executer
        // throws, as InTransaction shows below.
        dm.StartTrans(true);  // the heir forgot to close it
        throw EQorError("Le flag E est posé par un autre utilisateur.");
    };
    QTest::mouseClick(w.btEnd, Qt::LeftButton);
    EXPECT_EQ(w.pcReception->currentIndex(), 1);
    EXPECT_TRUE(w.pnToolsBar->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(dm.InTransaction());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Last().kind, mtWarning);
    // The text of the exception comes first, then a line saying the transaction was not carried
    // out.
    EXPECT_EQ(messages.Last().text,
              "Le flag E est posé par un autre utilisateur.\nTransaction non effectuée");
    // dm is local, so the shared pointer is cleared before it goes out of scope.
    SetDmMain(nullptr);
}

TEST_F(Wizard, LeavingAnUnfinishedOperationAsksFirst) {
    Assistant w;
    w.setWindowTitle("Validation de la session");
    w.show();
    // The answer is queued before the click, because the question is asked and answered while the
    // click is handled. The button, Escape and close() must all ask.
    messages.QueueAnswer(mrNo);
    QTest::mouseClick(w.btAnnuler, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Last().kind, mtConfirmation);
    EXPECT_EQ(
        messages.Last().text,
        PrepareMessageText("Quitter \"Validation de la session\" sans terminer l'opération en cours ?"));
    messages.QueueAnswer(mrNo);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    messages.QueueAnswer(mrYes);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), mrCancel);
}

TEST_F(Wizard, ShowCreateModalReturnsTheResultAndFreesTheWizard) {
    // ShowCreateModal does not return until the wizard closes, so the steps are queued beforehand
    // and run from its modal event loop.
    QTimer::singleShot(0, [] {
        if (auto* w = qobject_cast<TfrmModeleAssistant*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(w->windowTitle(), "Réception du budget");
            w->btNextClick();
            w->btEndClick();
            // The wizard is on the outcome page by now, so it closes without a question, and with
            // mrCancel although the operation was executed.
            w->btCancel->click();
        }
    });
    EXPECT_EQ(TfrmModeleAssistant::ShowCreateModal<Assistant>("Réception du budget"), mrCancel);
    EXPECT_EQ(Assistant::alive, 0);
}

// The left panel is never empty: the suite's picture, the wizard's title and the step reached among
// the pages shown.
TEST(WizardPanel, ShowsThePictureTheTitleAndTheStep) {
    ensureApplication();
    Assistant w(nullptr, 4);
    w.setWindowTitle(QStringLiteral("Réception des paiements"));
    // Four pages with one hidden leave three to count. Page index 2 is the second one shown, hence
    // "Etape 2 sur 3" after the move.
    w.pcReception->setTabVisible(1, false);
    w.GoToPage(0);
    EXPECT_FALSE(w.lbImage->pixmap().isNull());
    EXPECT_EQ(w.lbTitreAssistant->text(), QStringLiteral("Réception des paiements"));
    EXPECT_EQ(w.lbEtape->text(), QStringLiteral("Etape 1 sur 3"));
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(w.lbEtape->text(), QStringLiteral("Etape 2 sur 3"));
}
