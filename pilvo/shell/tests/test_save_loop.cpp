// The save loop of the budget documents, with two workstations on one base.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "db/year_database.h"
#include "framework/main_data_module.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"

using namespace qor;
using namespace qor::pilvo;
using qor::testing::TestDatabase;

namespace {

// Each workstation owns its own TdmMain, so its own connection and its own transaction state. What
// one writes inside a transaction reaches the other only once it is committed, which lets a single
// thread play two users.
struct Workstation {
    std::unique_ptr<TdmMain> dm = std::make_unique<TdmMain>();
    Workstation() {
        // The lock name ends with the test base's name, so both workstations of a test share one
        // lock name while a run on a differently named base uses another.
        dm->SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
        dm->OpenConnection(TestDatabase::Instance().AppParams());
    }
    void set(int id, const QString& v) {
        db::Query q(&dm->MyConnection(), "UPDATE T_DOCUMENT SET VAL = :v WHERE ID = :id");
        q.ParamByName("v").SetAsString(v);
        q.ParamByName("id").SetAsInteger(id);
        q.ExecSQL();
    }
    // The row must exist, as the first field is read without testing for an empty result. The
    // tests read through B what A saved, so they see what was committed and not what A still
    // holds.
    QString value(int id) {
        db::Query q(&dm->MyConnection(), "SELECT VAL FROM T_DOCUMENT WHERE ID = :id");
        q.ParamByName("id").SetAsInteger(id);
        q.Open();
        return q.Fields(0).AsString();
    }
};

class SaveLoop : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto admin = TestDatabase::Instance().ConnectAdmin();
        admin->Execute("USE `" + TestDatabase::Instance().Name() + "`");
        // InnoDB is needed for the rollbacks checked below. The width of VAL and the primary key
        // matter too: 21 characters overflow the first, and a second row with ID 1 breaks the
        // other.
        admin->Execute("CREATE TABLE IF NOT EXISTS T_DOCUMENT (ID INT PRIMARY KEY, VAL VARCHAR(20)) ENGINE=InnoDB");
        schema::JournalTable(*admin, "T_DOCUMENT", {"ID"});
    }
    void SetUp() override {
        auto c = TestDatabase::Instance().ConnectApp();
        c->Execute("DELETE FROM T_DOCUMENT");
        c->Execute("INSERT INTO T_DOCUMENT VALUES (1, 'ligne'), (2, 'total')");
    }
    Workstation a, b;
    int tentatives = 0;
    std::vector<QString> journal;

    // A's document: its line and its total. Before writing, B commits a change of the same line
    // on the first `conflits` attempts.
    std::function<void()> document(int conflits) {
        // The number of conflicts is copied, but the fixture is held by pointer, so the function
        // must not outlive the test.
        return [this, conflits] {
            // Counted before anything can fail, so the counter includes the attempts that are
            // rolled back.
            ++tentatives;
            if (tentatives <= conflits) {
                b.dm->StartTrans(true);
                // The value differs at each attempt (B1, B2, B3), so the row really changes each
                // time and the one left at the end tells which commit stands.
                b.set(1, QStringLiteral("B%1").arg(tentatives));
                b.dm->CommitTrans();
            }
            // The total goes first, so an attempt that fails on the line has already written
            // something for the rollback to undo.
            a.set(2, QStringLiteral("total A"));
            a.set(1, QStringLiteral("ligne A"));
        };
    }
    std::function<void(const QString&)> log() {
        return [this](const QString& l) { journal.push_back(l); };
    }
};

}  // namespace

TEST_F(SaveLoop, AConcurrentChangeIsRetriedThenSaved) {
    // Attempts 1 and 2 meet B's commit; the third runs undisturbed, just within the limit of 3.
    const auto r = SauverAvecReprises<EDBRetenter>(*a.dm, 3, document(2), log());
    EXPECT_EQ(r.issue, IssueSauvegarde::Sauvee);
    EXPECT_EQ(tentatives, 3);
    EXPECT_EQ(b.value(1), QStringLiteral("ligne A"));
    EXPECT_EQ(b.value(2), QStringLiteral("total A"));
    EXPECT_FALSE(a.dm->InTransaction());
}

TEST_F(SaveLoop, AfterTheLastAttemptTheUserIsToldAndNothingIsHalfSaved) {
    // Three conflicts for three attempts, so none gets through. The document throws no EDBMAJCumul
    // itself: the conflict comes from its writes.
    const auto r = SauverAvecReprises<EDBMAJCumul>(*a.dm, 3, document(3), log());
    EXPECT_EQ(r.issue, IssueSauvegarde::Epuisee);
    EXPECT_EQ(r.message, TexteSauvegardeImpossible());
    EXPECT_EQ(tentatives, 3);
    EXPECT_EQ(b.value(1), QStringLiteral("B3"));    // the other user's change stands
    EXPECT_EQ(b.value(2), QStringLiteral("total"));  // A's total went with its rolled-back attempts
    EXPECT_FALSE(a.dm->InTransaction());
}

TEST_F(SaveLoop, StopsWithoutTheConcurrencyMessage) {
    struct Case {
        // Each failure is thrown after a write, and must end the loop at the first attempt
        // although neither is the exception type that asks for a retry.
        std::function<void()> echec;
        IssueSauvegarde issue;
        QString message;
    } cases[] = {
        {[] { throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible")); }, IssueSauvegarde::Arretee,
         QStringLiteral("Mise à jour de la BD impossible")},
        {[] { throw EDBRemonter(QStringLiteral("La Dépense a été validée par un autre utilisateur")); },
         IssueSauvegarde::Remontee,
         QStringLiteral("Mise à jour impossible\rLa Dépense a été validée par un autre utilisateur")},
    };
    for (const Case& k : cases) {
        // Both cases run on the same fixture, so the counter starts again; the second case also
        // relies on the first one's rollback having left the total as it was.
        tentatives = 0;
        const auto r = SauverAvecReprises<EDBRetenter>(*a.dm, 3, [&] {
            ++tentatives;
            a.set(2, QStringLiteral("total A"));
            k.echec();
        });
        EXPECT_EQ(r.issue, k.issue);
        EXPECT_EQ(r.message, k.message);
        EXPECT_EQ(tentatives, 1);
        EXPECT_EQ(b.value(2), QStringLiteral("total"));
        EXPECT_FALSE(a.dm->InTransaction());
    }
}

TEST_F(SaveLoop, AnyOtherErrorIsRolledBackLoggedAndPassedOn) {
    EXPECT_THROW(SauverAvecReprises<EDBRetenter>(
                     *a.dm, 3,
                     [&] {
                         a.set(2, QStringLiteral("total A"));
                         // A missing table is a database error but no conflict, so it must reach
                         // the caller instead of being retried.
                         a.dm->MyConnection().Execute("SELECT * FROM TABLE_ABSENTE");
                     },
                     log()),
                 std::exception);
    EXPECT_FALSE(a.dm->InTransaction());
    EXPECT_EQ(b.value(2), QStringLiteral("total"));
    // Stops the test here if nothing was logged, since the next line reads the first entry.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_TRUE(journal[0].startsWith(QStringLiteral("PILVO : ")));
}

// A write that turns the base's refusal of a value into a request for another attempt (as the data
// modules' catches do) stops at once, told by the field: another attempt would be refused again. One
// that turns it into "impossible" says which field too.
TEST_F(SaveLoop, AValueTheBaseRefusesStopsTheLoopNamingItsField) {
    const auto tropLong = [&] {
        ++tentatives;
        a.set(2, QStringLiteral("total A"));
        try {
            // One character more than VAL holds.
            a.set(1, QString(21, QLatin1Char('x')));
        } catch (const db::DbError&) {
            // This text names no field, so the field named in the result has to come from the
            // base's refusal, not from the exception the loop catches.
            throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
        }
    };
    const auto r = SauverAvecReprises<EDBMAJCumul>(*a.dm, 3, tropLong, log());
    EXPECT_EQ(r.issue, IssueSauvegarde::Arretee);
    const QString attendu =
        QStringLiteral("La valeur donnée au champ « VAL » est plus longue que ce qu'il peut contenir : données non mises à jour.");
    EXPECT_EQ(r.message, attendu);
    EXPECT_EQ(r.raison, attendu);
    // Message and reason are the same here, and the text for the user gives them once.
    EXPECT_EQ(TexteEchecSauvegarde(r), attendu);
    EXPECT_EQ(tentatives, 1);
    EXPECT_EQ(b.value(2), QStringLiteral("total"));
    EXPECT_FALSE(a.dm->InTransaction());

    tentatives = 0;
    const auto i = SauverAvecReprises<EDBRetenter>(*a.dm, 3, [&] {
        ++tentatives;
        try {
            a.set(1, QString(21, QLatin1Char('x')));
        } catch (const db::DbError&) {
            throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
        }
    });
    EXPECT_EQ(i.issue, IssueSauvegarde::Arretee);
    // The thrown text comes first, then a carriage return and the reason found for the refusal.
    EXPECT_EQ(i.message, QStringLiteral("Mise à jour de la BD impossible\r") + attendu);
    EXPECT_EQ(tentatives, 1);
}

// A key already used may be another user's row written meanwhile: it is tried again, and when every
// attempt meets it the user reads that reason, not the concurrency message; a real conflict on the
// last attempt keeps the concurrency message.
TEST_F(SaveLoop, AfterTheLastAttemptTheLastReasonIsTold) {
    const auto doublon = [&] {
        ++tentatives;
        try {
            // SetUp has already inserted ID 1, so this fails at each attempt.
            a.dm->MyConnection().Execute("INSERT INTO T_DOCUMENT VALUES (1, 'encore')");
        } catch (const db::DbError&) {
            throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
        }
    };
    const auto r = SauverAvecReprises<EDBMAJCumul>(*a.dm, 3, doublon, log());
    EXPECT_EQ(tentatives, 3);
    EXPECT_EQ(r.issue, IssueSauvegarde::Arretee);
    EXPECT_TRUE(r.message.contains(QStringLiteral("(doublon)"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("La valeur « 1 » est déjà enregistrée (clé PRIMARY)."))) << r.message.toStdString();

    tentatives = 0;
    const auto c = SauverAvecReprises<EDBMAJCumul>(*a.dm, 3, [&] {
        // The counter is raised inside the two functions. It is 0, then 1 on entry, giving two
        // duplicates; on the third entry it is 2, document(3) raises it to 3, and since 3 <= 3 B
        // commits and A conflicts.
        if (tentatives < 2) {
            doublon();
        } else {
            document(3)();
        }
    });
    EXPECT_EQ(c.issue, IssueSauvegarde::Epuisee);
    EXPECT_EQ(c.message, TexteSauvegardeImpossible());
    // The duplicates of the first two attempts leave no reason behind: the last attempt alone
    // decides what is told.
    EXPECT_TRUE(c.raison.isEmpty());
}
