// Identifiers drawn in blocks, against single draws and other workstations drawing at once.
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/id_blocks.h"
#include "framework/main_data_module.h"

using namespace qor;

namespace {

std::unique_ptr<TdmMain> poste() {
    auto dm = std::make_unique<TdmMain>();
    dm->SetLog([](char, const QString&, const QString&) {});
    // The journal's lock is server-wide and other test binaries share the server: this one holds its own.
    dm->SetLockName(QStringLiteral("qor_journal_") + qor::testing::TestDatabase::Instance().Name());
    dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    return dm;
}

}  // namespace

TEST(IdBlocks, ABlockIsNewIncreasingIdsThatSingleDrawsNeverGiveAgain) {
    auto dm = poste();
    EXPECT_TRUE(NouveauxIdentifiants(*dm, 0).empty());
    EXPECT_TRUE(NouveauxIdentifiants(*dm, -3).empty());
    const std::int64_t avant = dm->GetNewId();
    const auto un = NouveauxIdentifiants(*dm, 1);
    ASSERT_EQ(un.size(), 1u);
    EXPECT_GT(un[0], avant);
    const auto bloc = NouveauxIdentifiants(*dm, 2500);
    ASSERT_EQ(bloc.size(), 2500u);
    EXPECT_GT(bloc.front(), un[0]);
    EXPECT_TRUE(std::is_sorted(bloc.begin(), bloc.end()));
    EXPECT_EQ(std::adjacent_find(bloc.begin(), bloc.end()), bloc.end());
    EXPECT_GT(dm->GetNewId(), bloc.back());
}

TEST(IdBlocks, ARolledBackBlockIsNeverHandedOutAgainAndTheTransactionStaysTheCallers) {
    auto dm = poste();
    ASSERT_TRUE(dm->StartTrans(false));
    const auto bloc = NouveauxIdentifiants(*dm, 300);
    EXPECT_TRUE(dm->InTransaction());  // drawn inside, not committed by the draw
    dm->Rollback();
    ASSERT_EQ(bloc.size(), 300u);
    EXPECT_GT(dm->GetNewId(), bloc.back());
    EXPECT_GT(NouveauxIdentifiants(*dm, 10).front(), bloc.back());
}

TEST(IdBlocks, WorkstationsDrawingBlocksAndSingleIdsAtOnceNeverShareOne) {
    constexpr int kPostes = 4, kTours = 30;
    std::vector<std::vector<std::int64_t>> tires(kPostes);
    std::vector<std::thread> fils;
    for (int p = 0; p < kPostes; ++p)
        fils.emplace_back([p, &tires] {
            auto dm = poste();
            auto& mes = tires[static_cast<std::size_t>(p)];
            for (int t = 0; t < kTours; ++t) {
                const bool transaction = t % 3 != 0;
                if (transaction) dm->StartTrans(false);
                // Blocks of varied sizes, single draws between them.
                for (std::int64_t id : NouveauxIdentifiants(*dm, 1 + (p * 37 + t * 53) % 400)) mes.push_back(id);
                mes.push_back(dm->GetNewId());
                if (transaction) (t % 2 ? dm->Rollback() : dm->CommitTrans());
            }
        });
    for (auto& f : fils) f.join();
    QSet<std::int64_t> tous;
    std::size_t total = 0;
    for (const auto& v : tires) {
        total += v.size();
        for (auto id : v) tous.insert(id);
    }
    EXPECT_GT(total, static_cast<std::size_t>(kPostes * kTours));
    EXPECT_EQ(static_cast<std::size_t>(tous.size()), total);
}
