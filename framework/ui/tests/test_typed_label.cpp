/*
 * Checks that SetCss on a label and a panel sets their enabled state and brings a hidden control
 * back, and on a panel also resets the bevels. The fixture shows the parent window first, as
 * isVisible is false for a child of a hidden window.
 */
#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QApplication>

#include "framework/ui/typed_label.h"

using namespace qor;

namespace {

class TypedLabel : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
    }
    void SetUp() override { window.show(); }
    QWidget window;
};

TEST_F(TypedLabel, LabelCss) {
    TCLabel label(QStringLiteral("Montant"), &window);
    EXPECT_EQ(label.Css(), tpEnabled);
    EXPECT_FALSE(label.wordWrap());
    // Hidden beforehand so that isVisible below proves SetCss showed the label, even with a
    // disabled style.
    label.hide();
    label.SetCss(tpDisabled);
    EXPECT_FALSE(label.isEnabled());
    EXPECT_TRUE(label.isVisible());
    label.SetCss(tpEnabled);
    EXPECT_TRUE(label.isEnabled());
}

TEST_F(TypedLabel, PanelCssSetsStateAndBevel) {
    TCPanel panel(&window);
    EXPECT_EQ(panel.Caption(), " ");
    EXPECT_EQ(panel.Css(), tpRaiseEnabled);
    struct Case {
        TProperty css;
        bool enabled;
        TPanelBevel outer;
    };
    const Case cases[] = {{tpRaiseEnabled, true, bvRaised},
                          {tpRaiseDisabled, false, bvRaised},
                          {tpNormalEnabled, true, bvNone},
                          {tpNormalDisabled, false, bvNone}};
    for (const Case& c : cases) {
        // Each pass starts from a wrong inner bevel, a wrong width and a hidden panel, so a value
        // left over from the case before cannot satisfy the checks.
        panel.SetBevelInner(bvLowered);
        panel.SetBevelWidth(3);
        panel.hide();
        panel.SetCss(c.css);
        EXPECT_EQ(panel.isEnabled(), c.enabled) << c.css;
        EXPECT_EQ(panel.BevelOuter(), c.outer) << c.css;
        EXPECT_EQ(panel.BevelInner(), bvNone);
        EXPECT_EQ(panel.BevelWidth(), 1);
        EXPECT_EQ(panel.frameShape(), c.outer == bvNone ? QFrame::NoFrame : QFrame::Panel);
        EXPECT_TRUE(panel.isVisible());
    }
}

}  // namespace
