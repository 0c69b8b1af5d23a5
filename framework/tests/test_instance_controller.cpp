#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "framework/instance_controller.h"

using qor::TInstanceController;

TEST(InstanceController, OneInstancePerSessionAndFreeAgainAtOnce) {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    TInstanceController first("LedrinMySQL");
    ASSERT_TRUE(first.IsFirstInstance());
    first.CreateMutex();
    {
        TInstanceController second("LedrinMySQL");
        EXPECT_FALSE(second.IsFirstInstance());
        TInstanceController other("PilvoMySQL");  // another program is not kept out
        EXPECT_TRUE(other.IsFirstInstance());
    }
    first.ReleaseMutex();
    TInstanceController again("LedrinMySQL");
    EXPECT_TRUE(again.IsFirstInstance());
}
