#pragma once
// A test of the budget program over the demonstration base: a copy of the year base with the
// demonstration data, made once for the binary under the name its suite gives, and, around each
// test, the program's main data module connected to it and set as the program's.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"

namespace qor::pilvo::pilvo_test {

// A new copy of the year base with the demonstration data, named after `nom`.
inline QString CreerBaseDemo(const char* nom) {
    schema::CreateOptions o;
    o.demo = true;
    return qor::testing::TestDatabase::Instance().CreateExtraDatabase(QString::fromLatin1(nom), o);
}

// `dm` connected to `base` and set as the program's main data module.
inline void ConnecterBaseDemo(TdmMain& dm, const QString& base) {
    db::ConnectionParams p = qor::testing::TestDatabase::Instance().AppParams();
    p.database = base;
    dm.SetLockName(QStringLiteral("qor_journal_") + base);
    dm.OpenConnection(p);
    SetDmMain(&dm);
}

class TestBaseDemo : public ::testing::Test {
  protected:
    // From the suite's SetUpTestSuite.
    static void CreerBase(const char* nom) { base = CreerBaseDemo(nom); }
    void SetUp() override { ConnecterBaseDemo(*dm, base); }
    void TearDown() override {
        SetDmMain(nullptr);
        dm.reset();
    }

    static inline QString base;
    std::unique_ptr<TdmMain> dm = std::make_unique<TdmMain>();
};

}  // namespace qor::pilvo::pilvo_test
