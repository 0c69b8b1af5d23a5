// TCMemo keeps at most MaxRows lines: Enter on the last allowed line does nothing, a longer text
// (pasted or set) keeps its first lines, no limit at 0; Css switches enabled and disabled only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "framework/ui/tests/support_application.h"
#include "framework/ui/typed_memo.h"

namespace {

QString lignes(int n) {
    QStringList l;
    for (int i = 1; i <= n; ++i) l << QStringLiteral("ligne %1").arg(i);
    return l.join(QLatin1Char('\n'));
}

}  // namespace

TEST(TCMemo, KeepsAtMostMaxRowsLines) {
    qor::testing::EnsureApplication();
    qor::TCMemo m;
    m.SetMaxRows(20);
    const struct {
        int donnees, attendues;
    } cas[] = {{1, 1}, {20, 20}, {21, 20}, {35, 20}};
    for (const auto& c : cas) {
        m.setPlainText(lignes(c.donnees));
        EXPECT_EQ(m.RowCount(), c.attendues) << c.donnees;
        EXPECT_TRUE(m.toPlainText().endsWith(QStringLiteral("ligne %1").arg(c.attendues))) << c.donnees;
    }
    // Enter on the twentieth line does nothing; typing on it still works.
    m.setPlainText(lignes(20));
    m.moveCursor(QTextCursor::End);
    QTest::keyClick(&m, Qt::Key_Return);
    QTest::keyClicks(&m, QStringLiteral("x"));
    EXPECT_EQ(m.RowCount(), 20);
    EXPECT_TRUE(m.toPlainText().endsWith(QStringLiteral("ligne 20x")));
    m.setPlainText(lignes(3));
    m.moveCursor(QTextCursor::End);
    QTest::keyClick(&m, Qt::Key_Return);
    EXPECT_EQ(m.RowCount(), 4);
    // No limit.
    m.SetMaxRows(0);
    m.setPlainText(lignes(40));
    EXPECT_EQ(m.RowCount(), 40);
    m.SetCss(qor::tpDisabled);
    EXPECT_FALSE(m.isEnabled());
    m.SetCss(qor::tpReadOnly);  // not a memo state: nothing changes
    EXPECT_FALSE(m.isEnabled());
    m.SetCss(qor::tpEnabled);
    EXPECT_TRUE(m.isEnabled());
}
