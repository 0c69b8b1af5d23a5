// The multi-workstation protocol, proven with two (or more) connections at once.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <functional>
#include <random>
#include <future>
#include <thread>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/server_refusals.h"

using namespace qor;

namespace {

struct LogLine {
    char level;
    QString text, tag;
};

// The lock is server-wide and other test binaries share the server: this one holds its own.
QString lockName() { return QStringLiteral("qor_journal_") + qor::testing::TestDatabase::Instance().Name(); }

// One user's workstation: its own main data module and connection.
struct Workstation {
    std::unique_ptr<TdmMain> dm = std::make_unique<TdmMain>();
    std::vector<LogLine> log;
    std::vector<QString> warnings;

    explicit Workstation(const QString& host = QStringLiteral("127.0.0.1")) {
        auto p = qor::testing::TestDatabase::Instance().AppParams();
        p.host = host;
        dm->SetLog([this](char l, const QString& t, const QString& g) { log.push_back({l, t, g}); });
        dm->SetWarning([this](const QString& w) { warnings.push_back(w); });
        dm->SetLockName(lockName());
        dm->OpenConnection(p);
    }
    void exec(const QString& sql) { dm->MyConnection().Execute(sql); }
    QString value(int id) {
        db::Query q(&dm->MyConnection(), "SELECT VAL FROM T_ESSAI WHERE ID = :id");
        q.ParamByName("id").SetAsInteger(id);
        q.Open();
        return q.IsEmpty() ? QString() : q.Fields(0).AsString();
    }
    void set(int id, const QString& v) {
        db::Query q(&dm->MyConnection(), "UPDATE T_ESSAI SET VAL = :v WHERE ID = :id");
        q.ParamByName("v").SetAsString(v);
        q.ParamByName("id").SetAsInteger(id);
        q.ExecSQL();
    }
};

int scalar(db::Connection& c, const QString& sql) {
    db::Query q(&c, sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

class Protocol : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        admin->Execute("USE `" + qor::testing::TestDatabase::Instance().Name() + "`");
        admin->Execute("CREATE TABLE IF NOT EXISTS T_ESSAI (ID INT PRIMARY KEY, VAL VARCHAR(20)) ENGINE=InnoDB");
        schema::JournalTable(*admin, "T_ESSAI", {"ID"});
    }
    void SetUp() override {
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        c->Execute("DELETE FROM T_ESSAI");
        c->Execute("INSERT INTO T_ESSAI VALUES (1, 'un'), (2, 'deux'), (3, 'trois')");
        c->Execute("DELETE FROM W_FLAGS");
    }
};

}  // namespace

TEST_F(Protocol, SameRowChangedByTwoUsersRefusesTheLaterCommit) {
    Workstation a, b;
    a.dm->StartTrans(true);
    b.dm->StartTrans(true);
    a.set(1, "A");
    a.dm->CommitTrans();
    b.set(1, "B");
    try {
        b.dm->CommitTrans();
        FAIL() << "EConcurrence expected";
    } catch (const EConcurrence& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre "
                                              "utilisateur.\rVeuillez re-essayer"));
    }
    EXPECT_FALSE(b.dm->InTransaction());
    EXPECT_EQ(b.value(1), "A");  // B's change is gone
    EXPECT_EQ(scalar(b.dm->MyConnection(), "SELECT IS_FREE_LOCK('" + lockName() + "')"), 1);
}

// The commit of A driven step by step in the programs' own order (lock, fin_transaction, test,
// COMMIT, RAZ_transaction, release), so that B can start in between two of its steps.
struct CommitInSteps {
    Workstation& a;
    int step = 0;
    bool refused = false;
    void advanceTo(int until) {
        for (; step < until; ++step) {
            switch (step) {
                case 0: ASSERT_TRUE(a.dm->PoserVerrou()); break;
                case 1: a.exec("CALL fin_transaction()"); break;
                case 2: refused = scalar(a.dm->MyConnection(), "SELECT test_concurrence()") > 0; break;
                case 3: a.dm->MyConnection().Commit(); break;
                case 4: a.exec("CALL RAZ_transaction()"); break;
                case 5: a.dm->LibererVerrou(); break;
            }
        }
    }
};

// The lost update: B starts and reads while A is inside its commit, then writes from what it read.
// Whatever the point, B's commit is refused, or it is accepted only when what B read held A's change.
TEST_F(Protocol, StartDuringAnotherCommitNeverLosesTheOtherChange) {
    const struct {
        int bStartsAfterStep;
        const char* where;
    } cases[] = {{2, "after fin_transaction"}, {3, "after the test"}, {4, "after COMMIT"}, {5, "after RAZ_transaction"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        SetUp();
        Workstation a, b;
        a.dm->StartTrans(true);
        a.set(1, "un+A");
        CommitInSteps commit{a};
        commit.advanceTo(c.bStartsAfterStep);
        b.dm->StartTrans(true);
        const QString read = b.value(1);
        commit.advanceTo(6);
        ASSERT_FALSE(commit.refused);
        b.set(1, read + "+B");
        bool accepted = true;
        try {
            b.dm->CommitTrans();
        } catch (const EConcurrence&) {
            accepted = false;
        }
        if (accepted) {
            EXPECT_EQ(read, "un+A");
            EXPECT_EQ(a.value(1), "un+A+B");
        } else {
            EXPECT_EQ(a.value(1), "un+A");  // refused: A's change stands
        }
        if (c.bStartsAfterStep < 4) {
            EXPECT_FALSE(accepted) << "B's snapshot predates A's commit";
        }
    }
}

// B's only change is the first number drawn after its start, and A's commit, which B's snapshot does
// not hold, is recorded with its end still open when B writes: the test of a one-row commit still
// finds A's change through A's commit record.
TEST_F(Protocol, OneRowCommitRightAfterItsStartIsRefusedAgainstACommitItDidNotSee) {
    Workstation a, b;
    a.dm->StartTrans(true);
    a.set(1, "un+A");
    CommitInSteps commit{a};
    commit.advanceTo(3);  // A's test passed, not yet committed
    b.dm->StartTrans(true);
    const QString read = b.value(1);
    commit.advanceTo(4);  // A's COMMIT, its end not drawn yet
    b.set(1, read + "+B");
    commit.advanceTo(6);
    ASSERT_FALSE(commit.refused);
    EXPECT_THROW(b.dm->CommitTrans(), EConcurrence);
    EXPECT_EQ(a.value(1), "un+A");
}

// The sequences refused before the lost update was mended stay refused: B's commit is refused and
// A's committed change stands.
TEST_F(Protocol, ConcurrentChangesOfOneRowAreRefused) {
    struct Case {
        const char* name;
        std::function<void(Workstation& a, Workstation& b)> run;  // ends with B's commit
        const char* standing;                                      // row 1 after the refusal ("" when deleted)
    };
    const Case cases[] = {
        {"B waited for A's row lock",
         [](Workstation& a, Workstation& b) {
             a.dm->StartTrans(true);
             b.dm->StartTrans(true);
             a.set(1, "A");
             auto bWrites = std::async(std::launch::async, [&] { b.set(1, "B"); });
             std::this_thread::sleep_for(std::chrono::milliseconds(200));  // B is waiting for the row
             a.dm->CommitTrans();
             bWrites.get();
             b.dm->CommitTrans();
         },
         "A"},
        {"A wrote before B started and committed after",
         [](Workstation& a, Workstation& b) {
             a.dm->StartTrans(true);
             a.set(1, "A");
             b.dm->StartTrans(true);
             a.dm->CommitTrans();
             b.set(1, "B");
             b.dm->CommitTrans();
         },
         "A"},
        {"B rewrites a row A deleted",
         [](Workstation& a, Workstation& b) {
             b.dm->StartTrans(true);
             a.dm->StartTrans(true);
             a.exec("DELETE FROM T_ESSAI WHERE ID = 1");
             a.dm->CommitTrans();
             b.exec("REPLACE INTO T_ESSAI VALUES (1, 'B')");
             b.dm->CommitTrans();
         },
         ""},
        {"B deletes a row A updated",
         [](Workstation& a, Workstation& b) {
             b.dm->StartTrans(true);
             a.dm->StartTrans(true);
             a.set(1, "A");
             a.dm->CommitTrans();
             b.exec("DELETE FROM T_ESSAI WHERE ID = 1");
             b.dm->CommitTrans();
         },
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Workstation a, b;
        EXPECT_THROW(c.run(a, b), EConcurrence);
        EXPECT_FALSE(b.dm->InTransaction());
        EXPECT_EQ(a.value(1), c.standing);
    }
}

// Eight workstations each add 1 to one shared value, 40 times, through their own commit path,
// starting again after every refusal: every accepted commit is in the final value.
TEST_F(Protocol, EightWorkstationsIncrementingLoseNoAcceptedCommit) {
    Workstation().set(1, "0");
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&accepted, t] {
            Workstation w;
            std::minstd_rand pause(static_cast<unsigned>(t) + 1);
            for (int done = 0; done < 40;) {
                try {
                    w.dm->StartTrans(true);
                    w.set(1, QString::number(w.value(1).toInt() + 1));
                    w.dm->CommitTrans();
                    ++accepted;
                    ++done;
                } catch (const std::exception&) {  // refused, lock or row wait timed out: start again
                    w.dm->Rollback();
                    // As a user would, a moment later: the others get on meanwhile.
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause() % 8));
                }
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(accepted.load(), 320);
    EXPECT_EQ(Workstation().value(1).toInt(), accepted.load());
}

// A workstation that stops without ending its transaction, or in the middle of its commit: the next
// start elsewhere drops its registration and draws the end it left open.
TEST_F(Protocol, RegistrationsOfEndedConnectionsArePurged) {
    auto gone = std::make_unique<Workstation>();
    gone->dm->StartTrans(true);
    gone->set(1, "perdu");
    const int id = scalar(gone->dm->MyConnection(), "SELECT CONNECTION_ID()");
    gone->exec("CALL fin_transaction()");  // stops between the end of its journal and its COMMIT
    gone.reset();
    Workstation b;
    for (int i = 0; i < 100 && scalar(b.dm->MyConnection(), QStringLiteral("SELECT IS_USED_LOCK('qor_connexion_%1') IS NOT NULL").arg(id)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the server ends the session
    b.dm->StartTrans(true);
    EXPECT_EQ(scalar(b.dm->MyConnection(), "SELECT COUNT(*) FROM W_TRANSACTIONS"), 1);  // b's own
    EXPECT_EQ(scalar(b.dm->MyConnection(), "SELECT COUNT(*) FROM W_VALIDATIONS WHERE FIN_SEQ = journal_fin_ouverte()"), 0);
    b.set(1, "B");
    EXPECT_NO_THROW(b.dm->CommitTrans());  // the rolled-back work of the ended one is no conflict
    EXPECT_EQ(b.value(1), "B");
}

// The purge finds ended connections without building a temporary table (the server's temporary
// folder is where a crash once came from).
TEST_F(Protocol, StartAndRollbackBuildNoTemporaryTable) {
    Workstation a, other;
    other.dm->StartTrans(true);  // one registration to look at
    auto created = [&a] {
        db::Query q(&a.dm->MyConnection(), "SHOW SESSION STATUS LIKE 'Created_tmp_tables'");
        q.Open();
        return q.Fields(1).AsInteger();
    };
    const int byTheReadingItself = -created() + created();
    const int before = created();
    for (int i = 0; i < 3; ++i) {
        a.dm->StartTrans(true);
        a.dm->Rollback();
    }
    EXPECT_EQ(created() - before, byTheReadingItself);
    other.dm->Rollback();
}

TEST_F(Protocol, DifferentRowsBothCommit) {
    Workstation a, b;
    a.dm->StartTrans(true);
    b.dm->StartTrans(true);
    a.set(1, "A");
    b.set(2, "B");
    EXPECT_NO_THROW(a.dm->CommitTrans());
    EXPECT_NO_THROW(b.dm->CommitTrans());
    EXPECT_EQ(a.value(1), "A");
    EXPECT_EQ(a.value(2), "B");
}

// B's commit test of its one row reads nothing beyond that row's journal entries: A, whose only
// journal row (a new key) lies right after them and is still locked, goes on writing without waiting
// for B's COMMIT, and both commit.
TEST_F(Protocol, CommitTestOfOneRowHoldsUpNoOtherWorkstationsNextChange) {
    Workstation a, b;
    a.dm->StartTrans(true);
    a.exec("INSERT INTO T_ESSAI VALUES (4, 'quatre')");
    b.dm->StartTrans(true);
    b.set(3, "B");
    b.exec("CALL journal_compter_conflits(@qor_journal_debut, TRUE, @qor_journal_debut, LASTVAL(W_JOURNAL_SEQ), @n)");
    EXPECT_EQ(scalar(b.dm->MyConnection(), "SELECT @n"), 0);
    a.exec("SET SESSION innodb_lock_wait_timeout = 1");
    EXPECT_NO_THROW(a.set(4, "A"));
    EXPECT_NO_THROW(a.dm->CommitTrans());
    EXPECT_NO_THROW(b.dm->CommitTrans());
    EXPECT_EQ(a.value(3), "B");
    EXPECT_EQ(a.value(4), "A");
}

TEST_F(Protocol, WorkRolledBackByOneUserIsNoConflictForTheOther) {
    Workstation a, b;
    a.dm->StartTrans(true);
    b.dm->StartTrans(true);
    a.set(1, "A");
    a.dm->Rollback();
    b.set(1, "B");
    EXPECT_NO_THROW(b.dm->CommitTrans());
    EXPECT_EQ(a.value(1), "B");
}

TEST_F(Protocol, ChangeCommittedMeanwhileIsCaughtAfterTheOtherUsersJournalWasReset) {
    Workstation a, b;
    a.dm->StartTrans(true);
    a.set(3, "A-avant");  // A is working on another row first
    b.dm->StartTrans(true);
    b.set(1, "B");
    b.dm->CommitTrans();  // commits and resets B's journal
    b.dm->StartTrans(true);
    b.dm->CommitTrans();  // and once more, with nothing in it
    a.set(1, "A");
    EXPECT_THROW(a.dm->CommitTrans(), EConcurrence);
    EXPECT_EQ(a.value(1), "B");
    EXPECT_EQ(a.value(3), "trois");
}

TEST_F(Protocol, ChangeByAConnectionThatDoesNotJournalIsSeen) {
    Workstation a;
    auto plain = qor::testing::TestDatabase::Instance().ConnectApp();
    a.dm->StartTrans(true);
    a.set(3, "A0");
    plain->Execute("UPDATE T_ESSAI SET VAL = 'autre' WHERE ID = 2");  // autocommit, no protocol
    a.set(2, "A");
    EXPECT_THROW(a.dm->CommitTrans(), EConcurrence);
}

// The commit lock is had before the refusal: a commit that conflicts while another holds the lock
// times out like any other and is left open; once the lock is free, it is refused.
TEST_F(Protocol, ConflictingCommitWaitsForTheLockBeforeItIsRefused) {
    Workstation a, b;
    auto holder = qor::testing::TestDatabase::Instance().ConnectApp();
    a.dm->SetLockTimeout(1);
    a.dm->StartTrans(true);
    b.dm->StartTrans(true);
    b.set(1, "B");
    b.dm->CommitTrans();
    a.set(1, "A");
    ASSERT_EQ(scalar(*holder, "SELECT GET_LOCK('" + lockName() + "', 0)"), 1);
    EXPECT_THROW(a.dm->CommitTrans(), EQorError);
    EXPECT_TRUE(a.dm->InTransaction());
    holder->Execute("DO RELEASE_LOCK('" + lockName() + "')");
    EXPECT_THROW(a.dm->CommitTrans(), EConcurrence);
    EXPECT_EQ(b.value(1), "B");
}

TEST_F(Protocol, LockHeldElsewhereTimesOutAndIsAlwaysReleased) {
    Workstation a;
    auto holder = qor::testing::TestDatabase::Instance().ConnectApp();
    ASSERT_EQ(scalar(*holder, "SELECT GET_LOCK('" + lockName() + "', 0)"), 1);
    a.dm->StartTrans(true);
    a.set(1, "A");
    try {
        a.dm->CommitTrans();
        FAIL() << "time-out expected";
    } catch (const EQorError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Validation de la transaction impossible : délai d'attente dépassé"));
    }
    EXPECT_TRUE(a.dm->InTransaction());  // left open for the caller to roll back
    a.dm->Rollback();
    holder->Execute("DO RELEASE_LOCK('" + lockName() + "')");
    // After a commit and after a refused commit, nobody holds the lock.
    a.dm->StartTrans(true);
    a.set(1, "A");
    a.dm->CommitTrans();
    EXPECT_EQ(scalar(*holder, "SELECT IS_FREE_LOCK('" + lockName() + "')"), 1);
}

TEST_F(Protocol, LocalHostCommitsWithoutLockNorJournal) {
    Workstation local(QStringLiteral("LocalHost"));
    ASSERT_FALSE(local.dm->IsServeurDistant());
    auto holder = qor::testing::TestDatabase::Instance().ConnectApp();
    ASSERT_EQ(scalar(*holder, "SELECT GET_LOCK('" + lockName() + "', 0)"), 1);
    local.dm->StartTrans(true);
    EXPECT_EQ(scalar(local.dm->MyConnection(), "SELECT COUNT(*) FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID()"), 0);
    local.set(1, "L");
    EXPECT_NO_THROW(local.dm->CommitTrans());  // would time out if it asked for the lock
    EXPECT_EQ(local.value(1), "L");
    holder->Execute("DO RELEASE_LOCK('" + lockName() + "')");
}

TEST_F(Protocol, CommitWithoutTransactionAndRollbackWithoutTransaction) {
    Workstation a;
    EXPECT_NO_THROW(a.dm->CommitTrans());
    EXPECT_NO_THROW(a.dm->Rollback());
    EXPECT_FALSE(a.dm->InTransaction());
}

TEST_F(Protocol, StartingOverAnOpenTransactionLogsAndRollsBack) {
    Workstation a;
    a.dm->StartTrans(true);
    a.set(1, "perdu");
    a.dm->StartTrans(true);
    ASSERT_EQ(a.log.size(), 1u);
    EXPECT_EQ(a.log[0].level, 'W');
    EXPECT_EQ(a.log[0].text, "LEDRIN : Transaction déjà ouverte.");
    EXPECT_EQ(a.log[0].tag, " TdmMain.StartTrans");
    a.dm->CommitTrans();
    EXPECT_EQ(a.value(1), "un");
}

// The journal's numbers order the workstations' starts, writes and commits: a number drawn later,
// by whichever connection, is greater, even though the server hands them out from a block it keeps
// in memory, and after that block is dropped (a flush of the tables, as at a restart).
TEST_F(Protocol, JournalNumbersGrowInTheOrderTheyAreDrawnWhateverTheConnection) {
    std::vector<std::unique_ptr<db::Connection>> c;
    for (int i = 0; i < 3; ++i) c.push_back(qor::testing::TestDatabase::Instance().ConnectApp());
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute("USE `" + qor::testing::TestDatabase::Instance().Name() + "`");
    auto draw = [](db::Connection& cx) {
        db::Query q(&cx, "SELECT journal_marque()");
        q.Open();
        return q.Fields(0).AsLargeInt();
    };
    const struct {
        int connection;  // -1: the tables are flushed
    } steps[] = {{0}, {1}, {2}, {0}, {0}, {2}, {1}, {-1}, {1}, {0}, {2}, {-1}, {2}, {2}, {0}};
    std::int64_t last = draw(*c[0]);
    for (const auto& step : steps) {
        if (step.connection < 0) {
            admin->Execute("FLUSH TABLES W_JOURNAL_SEQ");
            continue;
        }
        const std::int64_t n = draw(*c[static_cast<size_t>(step.connection)]);
        EXPECT_GT(n, last) << "drawn by connection " << step.connection;
        last = n;
    }
}

// The conflict is found whichever of its own rows the refused transaction changed it on, among few
// rows or many, and also once the row was changed and committed many times before (the purge has
// deleted those journal rows, and the server may not have cleared them from the indexes yet), and
// while other workstations draw journal numbers between its writes (its own rows are then few among
// many numbers: eight, the most looked up one by one, or nine).
TEST_F(Protocol, ConflictIsFoundOnAnyOfTheTransactionsRows) {
    const struct {
        int rowsBefore, rowsAfter;  // rows B writes before and after the row A changed
        bool aWritesAfterBStarted;  // otherwise A writes before B starts; A commits after B started
        bool othersWriteBetween;    // another connection journals a change after each of B's writes
    } cases[] = {{0, 0, false, false}, {0, 3, false, false}, {3, 0, true, false},  {2, 2, true, false},
                 {20, 0, false, false}, {0, 20, true, false}, {15, 15, false, false}, {0, 0, true, true},
                 {2, 2, false, true},   {7, 0, true, true},   {0, 7, false, true},   {8, 0, false, true},
                 {0, 8, true, true},    {12, 12, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rowsBefore << " rows before, " << c.rowsAfter << " after, A writes "
                                          << (c.aWritesAfterBStarted ? "after B started" : "before B starts")
                                          << (c.othersWriteBetween ? ", others write between" : ""));
        SetUp();
        Workstation a, b;
        auto other = qor::testing::TestDatabase::Instance().ConnectApp();
        auto between = [&] {
            if (c.othersWriteBetween) other->Execute("UPDATE T_ESSAI SET VAL = CONCAT('x', ID) WHERE ID = 3");
        };
        for (int i = 0; i < 30; ++i) {  // the row changed and committed again and again
            a.dm->StartTrans(true);
            a.set(1, QString::number(i));
            a.dm->CommitTrans();
        }
        a.dm->StartTrans(true);
        if (c.aWritesAfterBStarted) {
            b.dm->StartTrans(true);
            b.value(1);  // B's snapshot is made before A's commit
            a.set(1, "A");
            a.dm->CommitTrans();
        } else {
            a.set(1, "A");
            b.dm->StartTrans(true);
            b.value(1);
            a.dm->CommitTrans();
        }
        for (int i = 0; i < c.rowsBefore; ++i) {
            b.exec(QStringLiteral("INSERT INTO T_ESSAI VALUES (%1, 'b')").arg(100 + i));
            between();
        }
        b.set(1, "B");
        between();
        for (int i = 0; i < c.rowsAfter; ++i) {
            b.exec(QStringLiteral("INSERT INTO T_ESSAI VALUES (%1, 'b')").arg(200 + i));
            between();
        }
        EXPECT_THROW(b.dm->CommitTrans(), EConcurrence);
        EXPECT_EQ(a.value(1), "A");
        EXPECT_EQ(scalar(a.dm->MyConnection(), "SELECT COUNT(*) FROM T_ESSAI WHERE ID >= 100"), 0);
    }
}

// A transaction that changed nothing journalled commits without the test and leaves no record of
// its commit; one that did is tested as ever, whatever the other's transaction read meanwhile.
TEST_F(Protocol, ReadOnlyTransactionCommitsWithoutRecordAndAWriterIsStillTested) {
    Workstation a, b;
    auto plain = qor::testing::TestDatabase::Instance().ConnectApp();
    const int idA = scalar(a.dm->MyConnection(), "SELECT CONNECTION_ID()");
    a.dm->StartTrans(true);
    b.dm->StartTrans(true);
    EXPECT_EQ(a.value(1), "un");
    b.set(1, "B");
    EXPECT_NO_THROW(a.dm->CommitTrans());  // read only: nothing to conflict with
    EXPECT_EQ(scalar(*plain, QStringLiteral("SELECT COUNT(*) FROM W_VALIDATIONS WHERE CONNEXION = %1").arg(idA)), 0);
    EXPECT_EQ(scalar(*plain, QStringLiteral("SELECT COUNT(*) FROM W_TRANSACTIONS WHERE CONNEXION = %1").arg(idA)), 0);
    EXPECT_NO_THROW(b.dm->CommitTrans());
    // A reads in one transaction and then writes what B committed meanwhile: refused.
    a.dm->StartTrans(true);
    EXPECT_EQ(a.value(2), "deux");
    b.dm->StartTrans(true);
    b.set(2, "B");
    b.dm->CommitTrans();
    a.set(2, "A");
    EXPECT_THROW(a.dm->CommitTrans(), EConcurrence);
    EXPECT_EQ(b.value(2), "B");
}

TEST_F(Protocol, JournalDoesNotGrowWithoutEnd) {
    Workstation a;
    for (int i = 0; i < 50; ++i) {
        a.dm->StartTrans(true);
        a.set(1 + i % 3, QString::number(i));
        a.dm->CommitTrans();
    }
    EXPECT_LT(scalar(a.dm->MyConnection(), "SELECT COUNT(*) FROM W_JOURNAL"), 10);
}

// Thousands of old rows, with a row of a transaction still open among them: the purge neither waits
// for that row nor leaves any committed row below its bound, whatever stretch of keys it falls in.
TEST_F(Protocol, PurgeClearsThousandsOfRowsAroundAnOpenTransactionWithoutWaitingForIt) {
    auto writer = qor::testing::TestDatabase::Instance().ConnectApp();
    auto open = qor::testing::TestDatabase::Instance().ConnectApp();
    writer->Execute("INSERT INTO T_ESSAI SELECT 100 + seq, 'avant' FROM seq_1_to_1500");
    open->Execute("START TRANSACTION");
    open->Execute("UPDATE T_ESSAI SET VAL = 'ouvert' WHERE ID = 1");
    writer->Execute("INSERT INTO T_ESSAI SELECT 5000 + seq, 'apres' FROM seq_1_to_1700");
    Workstation a;
    ASSERT_NO_THROW(a.dm->StartTrans(true));
    EXPECT_EQ(scalar(a.dm->MyConnection(),
                     "SELECT COUNT(*) FROM W_JOURNAL WHERE SEQ < (SELECT DEBUT_SEQ FROM W_TRANSACTIONS "
                     "WHERE CONNEXION = CONNECTION_ID())"),
              0);
    a.dm->Rollback();
    open->Execute("COMMIT");
    // The row that was open is kept until a later purge, then goes too.
    Workstation b;
    b.dm->StartTrans(true);
    EXPECT_EQ(scalar(b.dm->MyConnection(),
                     "SELECT COUNT(*) FROM W_JOURNAL WHERE SEQ < (SELECT DEBUT_SEQ FROM W_TRANSACTIONS "
                     "WHERE CONNEXION = CONNECTION_ID())"),
              0);
    b.dm->Rollback();
}

// However many committed rows lie below a workstation's first start, they all go at that start (in
// one delete), and an open transaction's row among them is passed over without waiting and stays
// (the rows then go by the list of their keys).
TEST_F(Protocol, PurgeClearsEveryCommittedRowBelowTheStartWhateverTheirNumber) {
    for (const int rows : {1, 2, 3, 4, 5, 6, 9}) {
        for (const bool openAmong : {false, true}) {
            SCOPED_TRACE(::testing::Message() << rows << " rows" << (openAmong ? ", an open one among them" : ""));
            SetUp();
            {
                Workstation clean;  // the rows of the set-up go first
                clean.dm->StartTrans(true);
                clean.dm->Rollback();
            }
            auto writer = qor::testing::TestDatabase::Instance().ConnectApp();
            auto open = qor::testing::TestDatabase::Instance().ConnectApp();
            for (int i = 0; i < rows; ++i) {
                writer->Execute(QStringLiteral("UPDATE T_ESSAI SET VAL = 'v%1' WHERE ID = 2").arg(i));
                if (openAmong && i == rows / 2) {
                    open->Execute("START TRANSACTION");
                    open->Execute("UPDATE T_ESSAI SET VAL = 'ouvert' WHERE ID = 1");
                }
            }
            Workstation b;
            QElapsedTimer timer;
            timer.start();
            ASSERT_NO_THROW(b.dm->StartTrans(true));
            EXPECT_LT(timer.elapsed(), 1000);
            EXPECT_EQ(scalar(b.dm->MyConnection(),
                             "SELECT COUNT(*) FROM W_JOURNAL WHERE SEQ < (SELECT DEBUT_SEQ FROM W_TRANSACTIONS "
                             "WHERE CONNEXION = CONNECTION_ID())"),
                      0);
            b.dm->Rollback();
            if (openAmong) {
                EXPECT_EQ(scalar(*open, "SELECT COUNT(*) FROM W_JOURNAL WHERE CONNEXION = CONNECTION_ID()"), 1);
                open->Execute("ROLLBACK");
            }
        }
    }
}

// The purge's delete stops at the last row it counted: the committed row just above its bound, which
// a transaction still open must see, is not locked by the purge's own open transaction, so that
// transaction's test finds it (a test passes over locked rows as not yet committed).
TEST_F(Protocol, PurgeLocksNoRowAboveThoseItDeletes) {
    Workstation a, b, c;
    for (Workstation* w : {&a, &b}) {  // their first purge done: their next starts do not purge
        w->dm->StartTrans(true);
        w->dm->Rollback();
    }
    auto writer = qor::testing::TestDatabase::Instance().ConnectApp();
    for (int i = 0; i < 5; ++i) writer->Execute(QStringLiteral("UPDATE T_ESSAI SET VAL = 'v%1' WHERE ID = 2").arg(i));
    b.dm->StartTrans(true);
    const QString read = b.value(1);
    a.dm->StartTrans(true);
    a.set(1, "A");
    a.dm->CommitTrans();  // A's row lies just above the rows below B's start
    c.dm->StartTrans(true);  // C's first start purges below B's start, its transaction left open
    const QString debutB = QStringLiteral("(SELECT DEBUT_SEQ FROM W_TRANSACTIONS WHERE CONNEXION = %1)")
                               .arg(scalar(b.dm->MyConnection(), "SELECT CONNECTION_ID()"));
    ASSERT_EQ(scalar(c.dm->MyConnection(), "SELECT COUNT(*) FROM W_JOURNAL WHERE SEQ < " + debutB), 0);
    ASSERT_GT(scalar(*writer, "SELECT COUNT(*) FROM W_JOURNAL WHERE SEQ < " + debutB), 0);  // not committed yet
    b.set(1, read + "+B");
    EXPECT_THROW(b.dm->CommitTrans(), EConcurrence);
    c.dm->Rollback();
    EXPECT_EQ(a.value(1), "A");
}

// The purge at a journalled start rides the new transaction, so the commit makes its deletes
// durable in the same write: until that transaction ends the old row is still there for everyone
// else, the purge lock stays with it, and the other workstations start and commit without waiting.
// Committed or rolled back, the row is gone afterwards and the purge lock free.
TEST_F(Protocol, PurgeRidesTheStartedTransactionAndHoldsNobodyUp) {
    for (const bool commits : {true, false}) {
        SCOPED_TRACE(commits ? "committed" : "rolled back");
        SetUp();
        Workstation a, b, c;
        auto plain = qor::testing::TestDatabase::Instance().ConnectApp();
        const QString purgeLock = "(CONCAT('qor_purge_', MD5(DATABASE())))";
        a.dm->StartTrans(true);
        a.set(1, "A");
        a.dm->CommitTrans();
        const int row = scalar(*plain, QStringLiteral("SELECT MAX(SEQ) FROM W_JOURNAL WHERE CONNEXION = %1")
                                              .arg(scalar(a.dm->MyConnection(), "SELECT CONNECTION_ID()")));
        b.dm->StartTrans(true);
        EXPECT_EQ(scalar(b.dm->MyConnection(), QStringLiteral("SELECT COUNT(*) FROM W_JOURNAL WHERE SEQ = %1").arg(row)), 0);
        EXPECT_EQ(scalar(*plain, QStringLiteral("SELECT COUNT(*) FROM W_JOURNAL WHERE SEQ = %1").arg(row)), 1);
        EXPECT_EQ(scalar(*plain, "SELECT IS_USED_LOCK" + purgeLock + " = " +
                                     QString::number(scalar(b.dm->MyConnection(), "SELECT CONNECTION_ID()"))),
                  1);
        QElapsedTimer timer;
        timer.start();
        c.dm->StartTrans(true);
        c.set(1, "C");
        EXPECT_NO_THROW(c.dm->CommitTrans());  // A's commit ended before C started
        EXPECT_LT(timer.elapsed(), 1000);
        b.set(2, "B");
        if (commits) {
            EXPECT_NO_THROW(b.dm->CommitTrans());
        } else {
            b.dm->Rollback();
        }
        EXPECT_EQ(scalar(*plain, QStringLiteral("SELECT COUNT(*) FROM W_JOURNAL WHERE SEQ = %1").arg(row)), 0);
        EXPECT_EQ(scalar(*plain, "SELECT IS_FREE_LOCK" + purgeLock), 1);
        EXPECT_EQ(c.value(1), "C");
        EXPECT_EQ(c.value(2), commits ? "B" : "deux");
    }
}

// The commit lock is released before the COMMIT: the next test may pass over a committing
// transaction's journal rows while they are still locked. That misses nothing only because a journal
// key is its table's primary key on InnoDB, whose row lock the committing transaction holds until its
// COMMIT has taken effect (anyone else changing the row waited for it). Every journalled table keeps
// it so.
TEST_F(Protocol, EveryJournalKeyIsItsTablesInnoDbPrimaryKey) {
    QFile list(QStringLiteral(":/db/journal.list"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    int tables = 0;
    for (const QString& raw : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
        ASSERT_GE(parts.size(), 2) << line.toStdString();
        SCOPED_TRACE(parts[0].toStdString());
        db::Query q(c.get(), "SELECT t.ENGINE, (SELECT GROUP_CONCAT(s.COLUMN_NAME ORDER BY s.SEQ_IN_INDEX) "
                             "FROM information_schema.STATISTICS s WHERE s.TABLE_SCHEMA = t.TABLE_SCHEMA "
                             "AND s.TABLE_NAME = t.TABLE_NAME AND s.INDEX_NAME = 'PRIMARY') AS CLE "
                             "FROM information_schema.TABLES t WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = :t");
        q.ParamByName("t").SetAsString(parts[0]);
        q.Open();
        ASSERT_FALSE(q.IsEmpty());
        EXPECT_EQ(q.FieldByName("ENGINE").AsString(), "InnoDB");
        EXPECT_EQ(q.FieldByName("CLE").AsString().toUpper(), parts[1].toUpper());
        ++tables;
    }
    EXPECT_GT(tables, 0);
}

// A commit's conflict test passes over locked journal rows as changes not yet committed: the purge's
// delete must lock no row but those it deletes, so it reads the key for each number it lists even
// when the list is most of a small journal (a whole-table scan would lock, in passing, committed rows
// another commit has to see).
TEST_F(Protocol, PurgeDeleteReadsEachListedKeyEvenForMostOfASmallJournal) {
    auto writer = qor::testing::TestDatabase::Instance().ConnectApp();
    for (int i = 0; i < 20; ++i) writer->Execute(QStringLiteral("UPDATE T_ESSAI SET VAL = 'v%1' WHERE ID = 1").arg(i));
    writer->Execute("ANALYZE TABLE W_JOURNAL");
    const int total = scalar(*writer, "SELECT COUNT(*) FROM W_JOURNAL");
    ASSERT_GE(total, 20);
    const int n = total * 4 / 5;
    db::Query lot(writer.get(), QStringLiteral("SELECT GROUP_CONCAT(SEQ ORDER BY SEQ) FROM "
                                               "(SELECT SEQ FROM W_JOURNAL ORDER BY SEQ LIMIT %1) premiers").arg(n));
    lot.Open();
    db::Query instruction(writer.get(), "SELECT journal_purge_instruction(:lot, :n)");
    instruction.ParamByName("lot").SetAsString(lot.Fields(0).AsString());
    instruction.ParamByName("n").SetAsInteger(n);
    instruction.Open();
    db::Query plan(writer.get(), "EXPLAIN " + instruction.Fields(0).AsString());
    plan.Open();
    ASSERT_FALSE(plan.IsEmpty());
    EXPECT_EQ(plan.FieldByName("type").AsString(), "range");
    EXPECT_EQ(plan.FieldByName("key").AsString(), "PRIMARY");
}

TEST_F(Protocol, FlagsAreExclusivePerEstablishment) {
    Workstation a, b;
    EXPECT_FALSE(a.dm->ExisteFlag("0750001A", "E"));
    EXPECT_TRUE(a.dm->PoserFlag("0750001A", "E"));
    EXPECT_TRUE(b.dm->ExisteFlag("0750001A", "E"));  // seen at once by the other workstation
    EXPECT_FALSE(b.dm->PoserFlag("0750001A", "E"));
    ASSERT_EQ(b.log.size(), 1u);
    EXPECT_EQ(b.log[0].level, 'I');
    EXPECT_EQ(b.log[0].text, "LEDR : Positionnement du flag 0750001A-E impossible. Une génération d'écritures ou une "
                             "validation de session est en cours pour l'établissement 0750001A sur le poste 127.0.0.1.");
    EXPECT_EQ(b.log[0].tag, "TdmMain.PoserFlag");
    EXPECT_FALSE(a.dm->PoserFlag("0750001A", "E"));  // twice by its holder
    ASSERT_EQ(a.log.size(), 1u);
    EXPECT_TRUE(a.log[0].text.endsWith("pour l'établissement 0750001A sur ce poste."));
    EXPECT_TRUE(b.dm->PoserFlag("0750002B", "E"));
    EXPECT_TRUE(b.dm->PoserFlag("0750001A'; --", "E"));  // a value, never SQL
    a.dm->LibererFlag("0750001A", "E");
    EXPECT_FALSE(b.dm->ExisteFlag("0750001A", "E"));
    EXPECT_TRUE(b.warnings.empty());
}

TEST_F(Protocol, PurgeKeepsTheGreatestIdentifierOfEachTable) {
    Workstation a;
    a.exec("DELETE FROM gen_numero_vavuv");
    for (int i = 0; i < 5; ++i) a.dm->GetNewId();
    a.exec("INSERT INTO gen_numero_debiteur VALUES (NULL), (NULL), (NULL)");
    const int maxId = scalar(a.dm->MyConnection(), "SELECT MAX(ID) FROM gen_identifiant");
    const int maxDeb = scalar(a.dm->MyConnection(), "SELECT MAX(ID) FROM gen_numero_debiteur");
    a.dm->PurgerIdentifiants();
    EXPECT_EQ(scalar(a.dm->MyConnection(), "SELECT COUNT(*) FROM gen_identifiant"), 1);
    EXPECT_EQ(scalar(a.dm->MyConnection(), "SELECT MAX(ID) FROM gen_identifiant"), maxId);
    EXPECT_EQ(scalar(a.dm->MyConnection(), "SELECT COUNT(*) FROM gen_numero_debiteur"), 1);
    EXPECT_EQ(scalar(a.dm->MyConnection(), "SELECT MAX(ID) FROM gen_numero_debiteur"), maxDeb);
    EXPECT_EQ(scalar(a.dm->MyConnection(), "SELECT COUNT(*) FROM gen_numero_vavuv"), 0);  // empty stays empty
    EXPECT_GT(a.dm->GetNewId(), maxId);
}

TEST_F(Protocol, IdentifiersAreUniqueUnderEightConnections) {
    std::vector<std::vector<std::int64_t>> got(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &got] {
            db::Connection c;
            c.Open(qor::testing::TestDatabase::Instance().AppParams());
            db::Query q(&c, "SELECT GEN_ID()");
            for (int i = 0; i < 200; ++i) {
                if (i % 50 == 0) c.StartTransaction();
                q.Open();
                got[static_cast<size_t>(t)].push_back(q.Fields(0).AsLargeInt());
                if (i % 50 == 49) (t % 2 ? c.Rollback() : c.Commit());  // rolled back ids are never handed out again
            }
        });
    for (auto& th : threads) th.join();
    QSet<std::int64_t> all;
    for (const auto& v : got)
        for (auto id : v) all.insert(id);
    EXPECT_EQ(all.size(), 1600);
}

TEST_F(Protocol, RowLockWaitsAreShortSoTheJournalIsNeverHeldLong) {
    Workstation a;
    EXPECT_EQ(scalar(a.dm->MyConnection(), "SELECT @@SESSION.innodb_lock_wait_timeout"), TdmMain::kRowLockWait);
}

namespace {

// Waits, up to 10 s, for a condition the server reports (a session gone, a statement waiting...).
bool attendre(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int connectionId(Workstation& w) { return scalar(w.dm->MyConnection(), "SELECT CONNECTION_ID()"); }

// Kills a workstation's session from an administrator's connection, as the server does to a
// workstation that stopped, and waits until the server has ended it (its named locks are free: the
// journal's and the one of its flags' token).
void tuer(int id) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute("USE `" + qor::testing::TestDatabase::Instance().Name() + "`");
    admin->Execute(QStringLiteral("KILL CONNECTION %1").arg(id));
    ASSERT_TRUE(attendre([&] {
        return scalar(*admin, QStringLiteral("SELECT IS_USED_LOCK('qor_connexion_%1') IS NULL AND NOT EXISTS "
                                             "(SELECT 1 FROM information_schema.PROCESSLIST WHERE ID = %1) AND NOT EXISTS "
                                             "(SELECT 1 FROM W_FLAGS WHERE CONNEXION = %1 AND "
                                             "IS_USED_LOCK(flag_verrou(JETON)) IS NOT NULL)")
                                  .arg(id)) == 1;
    }));
}

}  // namespace

// A workstation killed while it holds a flag (a session validation under way): the flag refuses the
// others while it lives, and the next one who asks takes it back once it is gone, without a network
// release.
TEST_F(Protocol, FlagOfAWorkstationThatIsGoneIsTakenBackByTheNextOne) {
    auto a = std::make_unique<Workstation>();
    Workstation b;
    ASSERT_TRUE(a->dm->PoserFlag("0750001A", "E"));
    EXPECT_FALSE(b.dm->PoserFlag("0750001A", "E"));  // A lives: "déjà en cours"
    EXPECT_TRUE(b.dm->ExisteFlag("0750001A", "E"));
    tuer(connectionId(*a));
    EXPECT_FALSE(b.dm->ExisteFlag("0750001A", "E"));
    EXPECT_TRUE(b.dm->PoserFlag("0750001A", "E"));
    // Now B holds it, alive: the others are refused again.
    Workstation c;
    EXPECT_TRUE(c.dm->ExisteFlag("0750001A", "E"));
    EXPECT_FALSE(c.dm->PoserFlag("0750001A", "E"));
    // A flag with no holder recorded stays until the network release.
    c.exec("INSERT INTO W_FLAGS (ETABLISSEMENT_ID, FLAG) VALUES ('0750002B', 'E')");
    EXPECT_TRUE(c.dm->ExisteFlag("0750002B", "E"));
    EXPECT_FALSE(c.dm->PoserFlag("0750002B", "E"));
}

// A restart of the server numbers its connections from 1 again: the flag of a workstation cut off
// before it bears a number that is soon a live connection's. Its holder's session is gone all the
// same: the flag is free for everyone, the next one takes it, and nobody is told that innocent
// workstation holds it. The restart is made as it leaves the row: the number of a live connection
// that journals and holds a flag of its own, with the token of a run started a minute before (the
// server's start time, in seconds, is the token's bits from the 24th).
TEST_F(Protocol, FlagLeftBeforeARestartIsFreeWhicheverConnectionHasItsNumberSince) {
    const QString tenuAilleurs = QStringLiteral("Une génération d'écritures ou une validation de session est en cours pour "
                                                "l'établissement %1 sur le poste 127.0.0.1.");
    auto coupe = std::make_unique<Workstation>();
    ASSERT_TRUE(coupe->dm->PoserFlag("0750001A", "E"));
    tuer(connectionId(*coupe));
    Workstation innocent;
    innocent.exec("CALL journal_tenir_connexion()");
    ASSERT_TRUE(innocent.dm->PoserFlag("0750002B", "E"));
    innocent.exec("UPDATE W_FLAGS SET CONNEXION = CONNECTION_ID(), JETON = @qor_flag_jeton - (60 << 24) "
                  "WHERE ETABLISSEMENT_ID = '0750001A'");
    ASSERT_EQ(scalar(innocent.dm->MyConnection(), "SELECT COUNT(*) FROM W_FLAGS WHERE CONNEXION = CONNECTION_ID()"), 2);

    Workstation suivant;
    EXPECT_FALSE(suivant.dm->ExisteFlag("0750001A", "E"));
    EXPECT_FALSE(innocent.dm->ExisteFlag("0750001A", "E"));
    EXPECT_EQ(DetenteursAutresPostes(suivant.dm->MyConnection()), tenuAilleurs.arg("0750002B"))
        << "only the innocent's own flag is named";
    EXPECT_EQ(DetenteurDuFlag(suivant.dm->MyConnection(), "0750001A", "E"), QString());
    EXPECT_TRUE(suivant.dm->PoserFlag("0750001A", "E"));
    EXPECT_TRUE(suivant.log.empty());
    EXPECT_EQ(scalar(suivant.dm->MyConnection(), "SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID = '0750001A' "
                                                 "AND CONNEXION = CONNECTION_ID() AND JETON = @qor_flag_jeton"),
              1);
    // The innocent keeps its own flag; the one who took the other is now its live holder.
    EXPECT_TRUE(suivant.dm->ExisteFlag("0750002B", "E"));
    EXPECT_FALSE(suivant.dm->PoserFlag("0750002B", "E"));
    Workstation troisieme;
    EXPECT_TRUE(troisieme.dm->ExisteFlag("0750001A", "E"));
    EXPECT_FALSE(troisieme.dm->PoserFlag("0750001A", "E"));
    EXPECT_FALSE(innocent.dm->PoserFlag("0750001A", "E"));
    // Refused in French naming the live holder, never in the server's words.
    for (Workstation* w : {&troisieme, &innocent}) {
        ASSERT_EQ(w->log.size(), 1u);
        EXPECT_EQ(w->log[0].text, "LEDR : Positionnement du flag 0750001A-E impossible. " + tenuAilleurs.arg("0750001A"));
        EXPECT_EQ(w->log[0].tag, "TdmMain.PoserFlag");
    }
    EXPECT_EQ(DetenteurDuFlag(suivant.dm->MyConnection(), "0750001A", "E"),
              "Une génération d'écritures ou une validation de session est en cours pour l'établissement 0750001A sur "
              "ce poste.");
}

// A workstation already at work (its first purge done) drops, at its next start, the registration
// of one that stopped in the middle of its transaction: until it goes, no purge clears anything.
TEST_F(Protocol, RegistrationOfAStoppedWorkstationGoesAtTheNextStartOfOneAtWork) {
    Workstation b;
    b.dm->StartTrans(true);
    b.dm->Rollback();
    auto gone = std::make_unique<Workstation>();
    gone->dm->StartTrans(true);
    gone->set(1, "perdu");
    tuer(connectionId(*gone));
    gone.reset();
    b.dm->StartTrans(true);
    EXPECT_EQ(scalar(b.dm->MyConnection(), "SELECT COUNT(*) FROM W_TRANSACTIONS"), 1);  // b's own
    b.set(1, "B");
    EXPECT_NO_THROW(b.dm->CommitTrans());
}

// The connection lost just before the commit, or while the commit waits for the lock: the caller is
// told the connection is lost, never that the lock wait timed out; nothing was committed.
TEST_F(Protocol, ConnectionLostAtTheCommitIsToldAsLost) {
    for (const bool waitingForTheLock : {false, true}) {
        SCOPED_TRACE(waitingForTheLock ? "while waiting for the lock" : "just before the commit");
        SetUp();
        auto holder = qor::testing::TestDatabase::Instance().ConnectApp();
        Workstation a;
        a.dm->StartTrans(true);
        a.set(1, "perdu");
        const int id = connectionId(a);
        std::future<void> commit;
        if (waitingForTheLock) {
            ASSERT_EQ(scalar(*holder, "SELECT GET_LOCK('" + lockName() + "', 0)"), 1);
            commit = std::async(std::launch::async, [&a] { a.dm->CommitTrans(); });
            // Watched by an administrator: inside the commit's routine the workstation runs as the
            // routine's definer, which the application account does not see in the process list.
            auto observateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
            ASSERT_TRUE(attendre([&] {
                return scalar(*observateur, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 "
                                                           "AND STATE LIKE '%%lock%%'").arg(id)) == 1;
            }));
            tuer(id);
        } else {
            tuer(id);
            commit = std::async(std::launch::deferred, [&a] { a.dm->CommitTrans(); });
        }
        try {
            commit.get();
            ADD_FAILURE() << "lost connection expected";
        } catch (const db::DbConnectionLost&) {
        } catch (const EQorError& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
        holder->Execute("DO RELEASE_LOCK('" + lockName() + "')");
        EXPECT_EQ(Workstation().value(1), "un");
    }
}

namespace {

int registrationsOf(db::Connection& c, int id) {
    return scalar(c, QStringLiteral("SELECT COUNT(*) FROM W_TRANSACTIONS WHERE CONNEXION = %1").arg(id));
}
int openRecordsOf(db::Connection& c, int id) {
    return scalar(c, QStringLiteral("SELECT COUNT(*) FROM W_VALIDATIONS WHERE CONNEXION = %1 AND FIN_SEQ = journal_fin_ouverte()")
                         .arg(id));
}

// What a workstation killed at some point of its commit must leave to the next one: no registration
// of it, no commit record still open, and the next save of the row it changed is accepted (the
// killed commit took effect before that save started, or never did).
void nextSaveOfTheRowSucceeds(Workstation& b, int gone, const QString& valeur) {
    b.dm->StartTrans(true);
    EXPECT_EQ(registrationsOf(b.dm->MyConnection(), gone), 0);
    EXPECT_EQ(openRecordsOf(b.dm->MyConnection(), gone), 0);
    b.set(1, valeur);
    EXPECT_NO_THROW(b.dm->CommitTrans());
    EXPECT_EQ(b.value(1), valeur);
    EXPECT_EQ(registrationsOf(b.dm->MyConnection(), gone), 0);
}

}  // namespace

// A workstation killed between two steps of its commit, on the server side (the steps of the commit
// call in their order). Killed after its COMMIT took effect but before its commit record was closed,
// it used to leave the record open: the next workstation's save of the row it changed was refused as
// a conflict with a commit that was over before that save began.
TEST_F(Protocol, WorkstationKilledBetweenTheStepsOfItsCommitLeavesNothingBehind) {
    const struct {
        const char* point;
        int steps;  // 1: its record written, 2: its COMMIT done
        const char* kept;
    } cases[] = {
        {"after its record, before its COMMIT", 1, "un"},
        {"after its COMMIT, before its record is closed", 2, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        SetUp();
        Workstation b;  // at work already: its own purge is not due at its next start
        b.dm->StartTrans(true);
        b.dm->Rollback();
        auto a = std::make_unique<Workstation>();
        a->dm->StartTrans(true);
        a->set(1, "A");
        const int id = connectionId(*a);
        a->exec("CALL fin_transaction()");
        if (c.steps >= 2) a->dm->MyConnection().Commit();
        tuer(id);
        a.reset();
        EXPECT_EQ(b.value(1), c.kept);
        nextSaveOfTheRowSucceeds(b, id, QStringLiteral("B"));
    }
}

// The commit call itself (one CALL) cut off by a kill at varied moments, with the commit lock held
// elsewhere for a varied while so that the kill lands while it waits, during its test, its COMMIT
// or what follows. Each time the next workstation's save of the row is accepted and nothing of the
// killed one stays.
TEST_F(Protocol, WorkstationKilledAnywhereInItsCommitCallLeavesNothingBehind) {
    std::mt19937 pause(20261229);
    Workstation b;
    b.dm->StartTrans(true);
    b.dm->Rollback();
    auto holder = qor::testing::TestDatabase::Instance().ConnectApp();
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    int committed = 0;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        auto a = std::make_unique<Workstation>();
        a->dm->StartTrans(true);
        a->set(1, QStringLiteral("A%1").arg(i));
        a->set(2, QStringLiteral("A%1").arg(i));
        const int id = connectionId(*a);
        const bool lockHeld = i % 2 == 0;
        if (lockHeld) {
            ASSERT_EQ(scalar(*holder, "SELECT GET_LOCK('" + lockName() + "', 0)"), 1);
        }
        auto commit = std::async(std::launch::async, [&a] {
            try {
                a->dm->CommitTrans();
            } catch (...) {
            }
        });
        const int us = static_cast<int>(pause() % 3000);
        if (lockHeld) {
            std::this_thread::sleep_for(std::chrono::microseconds(us));
            holder->Execute("DO RELEASE_LOCK('" + lockName() + "')");
            std::this_thread::sleep_for(std::chrono::microseconds(pause() % 400));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(us));
        }
        try {
            admin->Execute(QStringLiteral("KILL CONNECTION %1").arg(id));
        } catch (...) {
            // already ended
        }
        commit.get();
        ASSERT_TRUE(attendre([&] {
            return scalar(*admin, QStringLiteral("SELECT IS_USED_LOCK('qor_connexion_%1') IS NULL AND NOT EXISTS "
                                                 "(SELECT 1 FROM information_schema.PROCESSLIST WHERE ID = %1)")
                                      .arg(id)) == 1;
        }));
        a.reset();
        // Whole or not at all.
        const QString sienne = QStringLiteral("A%1").arg(i);
        const bool pris = b.value(1) == sienne;
        EXPECT_EQ(pris, b.value(2) == sienne);
        if (pris) ++committed;
        nextSaveOfTheRowSucceeds(b, id, QStringLiteral("B%1").arg(i));
    }
    RecordProperty("committed", committed);
}

namespace {

// One establishment, one supplier who works with it, one budget line: the rows the counter triggers
// move when a commitment is saved.
void fournisseurEtLigne(db::Connection& c) {
    c.Execute("DELETE FROM ENGAGEMENT_IMPUTE");
    c.Execute("DELETE FROM ENGAGEMENTS");
    c.Execute("DELETE FROM FOURNISSEUR_TRAVAILLE_AVEC");
    c.Execute("DELETE FROM IMPUTATIONS");
    c.Execute("DELETE FROM SERVICES");
    c.Execute("DELETE FROM SERVICES_REFERENCES");
    c.Execute("DELETE FROM FOURNISSEURS");
    c.Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE) VALUES (1, '0750001A', 'S1')");
    c.Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (1, 1, 'D')");
    c.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, BUDGETISE) VALUES (1, 1, 100000)");
    c.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (7, '00007A', 'FOURNISSEUR')");
    c.Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) VALUES ('0750001A', '00007A', 7)");
}

// A commitment of one line on the supplier and the budget line, as the commitment window writes it.
void engager(Workstation& w, int id, int montant) {
    w.exec(QStringLiteral("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) "
                          "VALUES (%1, '0750001A', 'E%1', 7)").arg(id));
    w.exec(QStringLiteral("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) "
                          "VALUES (%1, 1, %2, %2)").arg(id).arg(montant));
}

QString engageFournisseur(Workstation& w) {
    db::Query q(&w.dm->MyConnection(), "SELECT ENGAGE_EN_COURS FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID = 7");
    q.Open();
    return q.Fields(0).AsString();
}

}  // namespace

// Two workstations save a commitment each on one supplier and one budget line at once: the
// counters the triggers move by relative updates make no conflict, both commit and both count.
TEST_F(Protocol, TwoSavesOnOneSupplierBothCommitAndBothCount) {
    const struct {
        const char* name;
        bool bWaitsForTheRow;  // B writes while A holds the supplier's row, and waits for it
    } cases[] = {{"A commits between B's start and B's writes", false}, {"B waits for A's supplier row", true}};
    int id = 0;  // identifiers are never used twice, as GEN_ID hands them out
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workstation a, b;
        fournisseurEtLigne(a.dm->MyConnection());
        a.dm->StartTrans(true);
        b.dm->StartTrans(true);
        const int idA = ++id, idB = ++id;
        engager(a, idA, 100);
        if (c.bWaitsForTheRow) {
            const int connexionB = connectionId(b);
            auto bEcrit = std::async(std::launch::async, [&b, idB] { engager(b, idB, 50); });
            // B's line insert is in its trigger's update of the budget line A holds: B waits for it.
            // Watched by an administrator: inside a trigger B runs as the trigger's definer, which the
            // application account does not see in the process list.
            auto observateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
            ASSERT_TRUE(attendre([&] {
                return bEcrit.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
                       scalar(*observateur,
                              QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 "
                                             "AND INFO LIKE 'UPDATE IMPUTATIONS%%'").arg(connexionB)) == 1;
            }));
            EXPECT_NO_THROW(a.dm->CommitTrans());
            bEcrit.get();
        } else {
            EXPECT_NO_THROW(a.dm->CommitTrans());
            engager(b, idB, 50);
        }
        EXPECT_NO_THROW(b.dm->CommitTrans());
        EXPECT_EQ(engageFournisseur(a), "150.0000");
        EXPECT_EQ(scalar(a.dm->MyConnection(), "SELECT ENGAGEMENTS_EN_COURS FROM IMPUTATIONS WHERE IMPUTATION_ID = 1"), 150);
    }
}

// A user's own change of the supplier's row in the establishment (its threshold, or a counter set
// by hand) still conflicts, with another user's change of the row as with a save that moved its
// counters: the later commit is refused.
TEST_F(Protocol, UsersOwnChangeOfTheSupplierRowStillConflicts) {
    const QString seuil = "UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET SEUIL = 10 WHERE FOURNISSEUR_ID = 7";
    const QString reference = "UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET REFERENCE_CLIENT = 'R' WHERE FOURNISSEUR_ID = 7";
    const QString aZero = "UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET ENGAGE_EN_COURS = 0 WHERE FOURNISSEUR_ID = 7";
    const struct {
        const char* name;
        std::function<void(Workstation&)> first, second;
    } cases[] = {
        {"two users' edits", [&](Workstation& w) { w.exec(seuil); }, [&](Workstation& w) { w.exec(reference); }},
        {"a save, then a user's edit", [](Workstation& w) { engager(w, 11, 100); }, [&](Workstation& w) { w.exec(seuil); }},
        {"a user's edit, then a save", [&](Workstation& w) { w.exec(seuil); }, [](Workstation& w) { engager(w, 12, 50); }},
        {"a save, then a counter set by hand", [](Workstation& w) { engager(w, 13, 100); },
         [&](Workstation& w) { w.exec(aZero); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workstation a, b;
        fournisseurEtLigne(a.dm->MyConnection());
        a.dm->StartTrans(true);
        b.dm->StartTrans(true);
        c.first(a);
        a.dm->CommitTrans();
        c.second(b);
        EXPECT_THROW(b.dm->CommitTrans(), EConcurrence);
    }
}
