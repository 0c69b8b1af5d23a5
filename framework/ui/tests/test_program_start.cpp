// What the shared start puts in place for every program.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>

#include "framework/ui/program_start.h"
#include "framework/ui/window_placement.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;

// The standard dialogs speak French: Qt's own texts come from its French translation.
TEST(ProgramStart, QtsOwnTextsAreFrench) {
    qor::testing::EnsureApplication();
    ASSERT_TRUE(InstallerTraductionsQt());
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Open | QDialogButtonBox::Close);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Annuler"));
    EXPECT_EQ(box.button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')), QStringLiteral("Ouvrir"));
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')), QStringLiteral("Fermer"));
}

// Every window of a program is kept inside its screen: a dialog that opens low on the screen, one that
// grows below its bottom (a panel that unfolds) and one taller than the screen.
TEST(ProgramStart, WindowsAreKeptInsideTheScreen) {
    qor::testing::EnsureApplication();
    InstallerPlacementDansEcran(*qApp);
    const QRect zone = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QSize size;
        QPoint place;
        int growth;
    };
    const Case cases[] = {
        {"opened low", {300, 200}, {zone.right() - 100, zone.bottom() - 50}, 0},
        {"grows past the bottom", {300, 200}, {zone.left() + 10, zone.bottom() - 250}, 200},
        {"taller than the screen", {300, zone.height() + 200}, {zone.left(), zone.top()}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog d;
        d.resize(c.size);
        d.move(c.place);
        d.show();
        QCoreApplication::processEvents();
        if (c.growth) {
            d.resize(d.width(), d.height() + c.growth);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(zone.contains(d.frameGeometry())) << d.frameGeometry().y() << "+" << d.frameGeometry().height();
    }
}
