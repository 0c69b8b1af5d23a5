// The one failure of the multi-workstation protocol the user must hear of reaches the running
// program's message box without any set-up of the caller's.
#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"

using namespace qor;

TEST(FlagWarning, AFailedReleaseWarnsThroughTheProgramsMessageBox) {
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
    box.QueueAnswer(mrOk);
    TdmMain dm;
    dm.SetLog([](char, const QString&, const QString&) {});
    dm.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    dm.MyConnection().Close();  // the server is gone: the flag cannot be removed
    dm.LibererFlag(QStringLiteral("0750001A"), QStringLiteral("E"));
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().kind, mtWarning);
    EXPECT_EQ(box.Last().text, QStringLiteral("Erreur lors de la libération des flags. Vous devez effectuer une "
                                              "libération réseau dans le module Administration."));
}
