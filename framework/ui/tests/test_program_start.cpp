// What the shared start puts in place for every program.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>

#include "framework/ui/program_start.h"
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
