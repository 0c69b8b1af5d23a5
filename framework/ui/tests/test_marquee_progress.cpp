#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QApplication>

#include "framework/ui/marquee_progress.h"

using namespace qor;

namespace {

class Marquee : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
    }
    TUbuntuProgress bar;
};

TEST_F(Marquee, Created) {
    EXPECT_EQ(bar.size(), QSize(150, 19));
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 50);
    EXPECT_EQ(bar.MarqueeWidth(), 30);
    EXPECT_EQ(bar.Mode(), pmNormal);
    EXPECT_EQ(bar.ColorSet(), csOriginal);
    EXPECT_EQ(bar.Step(), 1);
    EXPECT_EQ(bar.TimerInterval(), 20);
    bar.resize(80, 40);
    EXPECT_EQ(bar.size(), QSize(100, 19));  // at least 100 wide, fixed height
    bar.SetShadow(false);
    EXPECT_EQ(bar.height(), 18);
}

TEST_F(Marquee, FilledPartFollowsThePosition) {
    EXPECT_EQ(bar.FilledWidth(), 73);
    QImage image = bar.Render();
    EXPECT_EQ(image.pixelColor(73, 10), QColor(0xFF, 0x71, 0x10));  // rows 9 to 11: the set's own colour
    EXPECT_NE(image.pixelColor(74, 10), QColor(0xFF, 0x71, 0x10));
    EXPECT_EQ(image.pixelColor(5, 0), QColor(0x73, 0x69, 0x63));  // frame
    struct Case {
        TUbuntuProgressColorSets set;
        QColor colour;
    };
    for (const Case& c : {Case{csBlue, QColor(0x2E, 0x47, 0xA0)}, Case{csRed, QColor(0x9A, 0x33, 0x2E)}}) {
        bar.SetColorSet(c.set);
        EXPECT_EQ(bar.Render().pixelColor(40, 9), c.colour);
    }
    bar.SetPosition(100);
    EXPECT_EQ(bar.FilledWidth(), 147);
    bar.SetPosition(0);
    EXPECT_EQ(bar.FilledWidth(), 0);
    bar.SetShadow(false);  // one pixel more to draw
    bar.SetPosition(100);
    EXPECT_EQ(bar.FilledWidth(), 148);
}

TEST_F(Marquee, SettersKeepTheirRanges) {
    bar.SetPosition(101);
    EXPECT_EQ(bar.Position(), 50);
    bar.SetPosition(-1);
    EXPECT_EQ(bar.Position(), 50);
    bar.SetMax(40);
    EXPECT_EQ(bar.Position(), 40);
    bar.SetMax(0);
    EXPECT_EQ(bar.Max(), 40);
    bar.SetStep(41);
    EXPECT_EQ(bar.Step(), 1);
    bar.SetStep(40);
    EXPECT_EQ(bar.Step(), 40);
    bar.SetSpeed(msSlow);
    EXPECT_EQ(bar.TimerInterval(), 50);
    bar.SetSpeed(msFast);
    EXPECT_EQ(bar.TimerInterval(), 10);
    bar.SetMarqueeWidth(0);
    bar.SetMarqueeWidth(147);  // not below width - 3
    EXPECT_EQ(bar.MarqueeWidth(), 30);
    bar.MarqueeTick();
    bar.MarqueeTick();
    bar.SetMarqueeWidth(20);  // moving right: its right end stays
    EXPECT_EQ(bar.MarqueeWidth(), 20);
    EXPECT_EQ(bar.MarqueeOffset() + bar.MarqueeWidth(), 2 + 30);
}

TEST_F(Marquee, BlockBouncesBetweenItsEnds) {
    bar.SetMode(pmMarquee);
    int lowest = 1000;
    int highest = -1;
    for (int i = 0; i < 600; ++i) {
        bar.MarqueeTick();
        lowest = std::min(lowest, bar.MarqueeOffset());
        highest = std::max(highest, bar.MarqueeOffset());
    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 150 - 30 - 2);
    bar.SetProgressDividers(false);
    const QImage image = bar.Render();
    const int left = bar.MarqueeOffset();
    EXPECT_EQ(image.pixelColor(left, 10), QColor(0xFF, 0x71, 0x10));
    EXPECT_NE(image.pixelColor(left + 30, 10), QColor(0xFF, 0x71, 0x10));
    bar.SetMode(pmNormal);
}

}  // namespace
