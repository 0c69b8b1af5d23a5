/*
 * Drives a foldable panel as a user and as a host window would, checking its height, state,
 * docking and the notifications it raises. The fixture puts one panel in a 400 by 300 window and
 * appends to events a name and sender pair for expand, collapse and close. Mouse tests press the
 * panel, its arrow or its cross through QTest, while the others call SetState directly. The two
 * layout tests build their own host widget and run processEvents after a change, because Qt
 * layouts settle their geometry from queued events.
 */
#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "framework/ui/expand_panel.h"

using namespace qor;

namespace {

class ExpandPanel : public ::testing::Test {
  protected:
    // Runs before the first fixture object is built. That matters because window is a QWidget
    // member, and Qt needs an application object before any widget is constructed.
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
    }
    void SetUp() override {
        window.resize(400, 300);
        // The window owns the panel through Qt parenting, so no test deletes it.
        panel = new TExpandPanel(&window);
        // The recorded sender is the argument passed by the signal, which is not always the panel:
        // a click on the arrow passes the arrow button, a call to SetState passes the panel.
        QObject::connect(panel, &TCustomExpandPanel::OnExpand,
                         [this](QObject* s) { events.emplace_back("expand", s); });
        QObject::connect(panel, &TCustomExpandPanel::OnCollapse,
                         [this](QObject* s) { events.emplace_back("collapse", s); });
        QObject::connect(panel, &TCustomExpandPanel::OnClose,
                         [this](QObject* s) { events.emplace_back("close", s); });
        window.show();
        window.activateWindow();
        // The focus test needs an active window. A failed assertion in SetUp makes GoogleTest skip
        // the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Position (4, 4) is the middle of the 9 by 9 arrow button, in the button's own coordinates.
    void clickArrow() { QTest::mouseClick(panel->ArrowButton(), Qt::LeftButton, {}, QPoint(4, 4)); }

    QWidget window;
    TExpandPanel* panel = nullptr;
    std::vector<std::pair<std::string, QObject*>> events;
};

TEST_F(ExpandPanel, Created) {
    EXPECT_EQ(panel->size(), QSize(180, 40));
    EXPECT_TRUE(panel->ShowBars());
    EXPECT_TRUE(panel->CanClose());
    EXPECT_FALSE(panel->Frame());
    EXPECT_FALSE(panel->CanMove());
    EXPECT_EQ(panel->State(), esExpand);
    EXPECT_EQ(panel->ArrowButton()->pos(), QPoint(1, 1));
    EXPECT_EQ(panel->ArrowButton()->size(), QSize(9, 9));
    // The cross keeps a fixed distance from the right edge: x is 168 at width 180 and must become
    // 288 once the panel is 300 wide.
    EXPECT_EQ(panel->CloseButton()->x(), 180 - 12);
    panel->resize(300, 40);
    EXPECT_EQ(panel->CloseButton()->x(), 300 - 12);
}

TEST_F(ExpandPanel, ArrowFoldsAndUnfolds) {
    // 70 differs from the initial height of 40, so unfolding to it shows a remembered height and
    // not a default.
    panel->resize(180, 70);
    clickArrow();
    // A folded height of 11 just holds the arrow: it starts at y 1, is 9 high, and leaves one
    // pixel below.
    EXPECT_EQ(panel->height(), 11);
    EXPECT_EQ(panel->State(), esCollapse);
    // The arrow carries a state of its own, which has to follow the panel's.
    EXPECT_EQ(panel->ArrowButton()->State(), esCollapse);
    clickArrow();
    EXPECT_EQ(panel->height(), 70);
    EXPECT_EQ(panel->State(), esExpand);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0],
              std::make_pair(std::string("collapse"), static_cast<QObject*>(panel->ArrowButton())));
    EXPECT_EQ(events[1], std::make_pair(std::string("expand"), static_cast<QObject*>(panel->ArrowButton())));
}

TEST_F(ExpandPanel, UnfoldsToTheLastUnfoldedHeightAfterTheWindowChanged) {
    // Runs the same sequence with the panel docked by its own alignment, then managed by a Qt
    // layout, since each sets the panel's geometry by a different route.
    for (bool inLayout : {false, true}) {
        QWidget host;
        auto* p = new TExpandPanel(&host);
        if (inLayout) {
            auto* layout = new QVBoxLayout(&host);
            layout->addWidget(p);
            layout->addStretch(1);
        } else {
            p->SetAlign(alTop);
        }
        host.resize(300, 200);
        host.show();
        QCoreApplication::processEvents();
        p->resize(p->width(), 60);
        // Makes the enclosing layout ask for the panel's size again. The height of 60 has to
        // survive that pass, or there would be nothing right to remember when folding.
        p->updateGeometry();
        QCoreApplication::processEvents();
        EXPECT_EQ(p->height(), 60) << inLayout;
        p->SetState(esCollapse);
        QCoreApplication::processEvents();
        EXPECT_EQ(p->height(), 11) << inLayout;
        // Resizing the host while the panel is folded makes it be laid out again at height 11.
        // That pass must not replace the remembered 60, which the last expectation of the loop
        // checks.
        host.resize(500, 400);
        QCoreApplication::processEvents();
        EXPECT_EQ(p->width(), inLayout ? p->width() : 500) << inLayout;
        EXPECT_EQ(p->height(), 11) << inLayout;
        p->SetState(esExpand);
        QCoreApplication::processEvents();
        EXPECT_EQ(p->height(), 60) << inLayout;
    }
}

// Content laid out inside the panel, the panel laid out in its window: it still folds to its strip
// and unfolds to the content's height.
TEST_F(ExpandPanel, PanelWithLaidOutContentFoldsInALayout) {
    QWidget host;
    auto* outer = new QVBoxLayout(&host);
    auto* p = new TExpandPanel(&host);
    auto* inner = new QVBoxLayout(p);
    // The top margin equals the folded height, so the content starts below the strip that stays
    // visible when folded.
    inner->setContentsMargins(2, TCustomExpandPanel::kFoldedHeight, 2, 2);
    auto* content = new QWidget(p);
    content->setMinimumHeight(50);
    inner->addWidget(content);
    outer->addWidget(p);
    // The stretch takes the spare height of the host, so the panel keeps its own height instead of
    // filling the window.
    outer->addStretch(1);
    p->resize(p->width(), inner->sizeHint().height());
    host.resize(300, 300);
    host.show();
    QCoreApplication::processEvents();
    // Read back after layout instead of being written as a number, because the layouts decide the
    // exact value.
    const int unfolded = p->height();
    ASSERT_GE(unfolded, 50 + TCustomExpandPanel::kFoldedHeight);
    // QRect::bottom is top + height - 1, so a strict comparison means that the content ends inside
    // the panel.
    EXPECT_TRUE(content->geometry().bottom() < unfolded);
    // The content demands at least 50 pixels, more than the strip offers, so folding has to win
    // over the inner layout's minimum size.
    p->SetState(esCollapse);
    QCoreApplication::processEvents();
    EXPECT_EQ(p->height(), TCustomExpandPanel::kFoldedHeight);
    host.resize(320, 320);
    QCoreApplication::processEvents();
    EXPECT_EQ(p->height(), TCustomExpandPanel::kFoldedHeight);
    p->SetState(esExpand);
    QCoreApplication::processEvents();
    EXPECT_EQ(p->height(), unfolded);
}

TEST_F(ExpandPanel, FoldingTwiceKeepsTheUnfoldedHeight) {
    panel->resize(180, 55);
    panel->SetState(esCollapse);
    // The second call must do nothing. If it recorded the current height again, 55 would be lost
    // to 11, and a second event would appear.
    panel->SetState(esCollapse);
    EXPECT_EQ(panel->ExpandedHeight(), 55);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, panel);
    panel->SetState(esExpand);
    EXPECT_EQ(panel->height(), 55);
    // A window that sizes a folded panel itself records the height to come back to.
    panel->SetState(esCollapse);
    // MemoriserHauteur takes the current height, so it must run while the panel is at 90. The
    // later resize to 11 is not recorded, and unfolding therefore gives 90, not the earlier 55.
    panel->resize(180, 90);
    panel->MemoriserHauteur();
    panel->resize(180, 11);
    panel->SetState(esExpand);
    EXPECT_EQ(panel->height(), 90);
}

TEST_F(ExpandPanel, CrossHidesOnlyWhenClosable) {
    const QPoint middle(5, 5);
    panel->SetCanClose(false);
    QTest::mouseClick(panel->CloseButton(), Qt::LeftButton, {}, middle);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(events.empty());
    panel->SetCanClose(true);
    QTest::mouseClick(panel->CloseButton(), Qt::LeftButton, {}, middle);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(std::string("close"), static_cast<QObject*>(panel)));
}

// The arrow serves both as a fold button and as a drag handle. A press followed by a move and a
// release has to dock the panel without folding it or raising an event.
TEST_F(ExpandPanel, DraggingWithTheArrowDoesNotFold) {
    panel->SetCanMove(true);
    panel->move(0, 0);
    TCustomExpandButton* arrow = panel->ArrowButton();
    QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(4, 4));
    // Positions are relative to the arrow: going from y 4 to y 200 asks for a move of 196 pixels,
    // which brings the 40 high panel into the lower half of the 300 high window.
    QTest::mouseMove(arrow, QPoint(4, 200));
    QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(4, 200));
    EXPECT_EQ(panel->State(), esExpand);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(panel->Align(), alBottom);  // released in the lower half
    EXPECT_EQ(panel->y(), window.height() - panel->height());
    clickArrow();  // a plain click folds again
    EXPECT_EQ(panel->State(), esCollapse);
}

TEST_F(ExpandPanel, PanelDragFollowsTheMouseAndDocks) {
    panel->move(0, 0);
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseMove(panel, QPoint(50, 120));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(50, 120));
    EXPECT_EQ(panel->y(), 0);  // CanMove off
    panel->SetCanMove(true);
    // Grabbed at y 20 and moved to y 100, the panel shifts by the difference, from 0 to 80.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseMove(panel, QPoint(50, 100));
    EXPECT_EQ(panel->y(), 80);
    QTest::mouseMove(panel, QPoint(50, 1000));
    EXPECT_EQ(panel->y(), window.height() - panel->height());  // kept inside the parent
    // Positions are relative to the panel, now at y 260. The target is -300 + 60 = -240, so the
    // mouse is at y 20 in the window; less the grab offset of 20, the panel comes to y 0.
    QTest::mouseMove(panel, QPoint(50, -window.height() + 60));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(50, 0));
    EXPECT_EQ(panel->Align(), alTop);
    EXPECT_EQ(panel->y(), 0);
    // Docking at the top also stretches the panel across the parent's width.
    EXPECT_EQ(panel->width(), window.width());
}

TEST_F(ExpandPanel, ExitIsRaisedWithTheParent) {
    auto* inside = new QLineEdit(panel);
    auto* outside = new QLineEdit(&window);
    outside->move(0, 200);
    // Widgets added to a window already on screen stay hidden until shown, and a hidden widget
    // cannot hold the focus.
    inside->show();
    outside->show();
    QObject* sender = nullptr;
    QObject::connect(panel, &TCustomExpandPanel::OnExit, [&](QObject* s) { sender = s; });
    // Entering the panel must not raise OnExit, hence the null sender checked before the focus
    // moves out.
    inside->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(sender, nullptr);
    outside->setFocus();
    QCoreApplication::processEvents();
    // OnExit passes the panel's parent, unlike the other notifications, which pass the panel or
    // its arrow.
    EXPECT_EQ(sender, &window);
}

}  // namespace
