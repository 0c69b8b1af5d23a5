// A save over a record another workstation changed since the window loaded it is refused, with two
// workstations interleaved: load A, load B, save A, save B.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/transaction_guard.h"

using namespace qor;

namespace {

QString lockName() { return QStringLiteral("qor_journal_") + qor::testing::TestDatabase::Instance().Name(); }

// A record and its child rows, as a detail window shows them, and the save that rewrites both.
struct Workstation {
    std::unique_ptr<TdmMain> dm = std::make_unique<TdmMain>();
    EmpreinteEnregistrement charge;

    Workstation() {
        dm->SetLog([](char, const QString&, const QString&) {});
        dm->SetWarning([](const QString&) {});
        dm->SetLockName(lockName());
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    }
    void charger(int id) {
        const db::NamedValues v{{QStringLiteral("id"), static_cast<long long>(id)}};
        charge.Charger(dm->MyConnection(),
                       {{QStringLiteral("SELECT * FROM T_FICHE WHERE ID = :id"), v},
                        {QStringLiteral("SELECT * FROM T_FICHE_LIGNE WHERE FICHE_ID = :id ORDER BY LIGNE"), v}});
    }
    // The save of the window: its record's name and its lines rewritten whole. `entre` runs between
    // the check and the first write.
    void enregistrer(int id, const QString& nom, const std::vector<QString>& lignes,
                     const std::function<void()>& entre = {}) {
        TransactionGuard trans(*dm);
        charge.Verifier(dm->MyConnection());
        if (entre) entre();
        auto& c = dm->MyConnection();
        db::Run(c, QStringLiteral("UPDATE T_FICHE SET NOM = :n WHERE ID = :id"),
                {{QStringLiteral("n"), nom}, {QStringLiteral("id"), static_cast<long long>(id)}});
        db::Run(c, QStringLiteral("DELETE FROM T_FICHE_LIGNE WHERE FICHE_ID = :id"), {{QStringLiteral("id"), static_cast<long long>(id)}});
        int n = 0;
        for (const auto& l : lignes)
            db::Run(c, QStringLiteral("INSERT INTO T_FICHE_LIGNE VALUES (:id, :l, :t)"),
                    {{QStringLiteral("id"), static_cast<long long>(id)}, {QStringLiteral("l"), ++n}, {QStringLiteral("t"), l}});
        const QByteArray apres = charge.Relire(c);
        trans.Commit();
        charge.Adopter(apres);
    }
};

QString nom(int id) {
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    return db::ScalarString(*c, QStringLiteral("SELECT COALESCE(NOM, '<null>') FROM T_FICHE WHERE ID = :id"),
                            {{QStringLiteral("id"), static_cast<long long>(id)}});
}
QString lignes(int id) {
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    return db::ScalarString(
        *c, QStringLiteral("SELECT GROUP_CONCAT(TEXTE ORDER BY LIGNE) FROM T_FICHE_LIGNE WHERE FICHE_ID = :id"),
        {{QStringLiteral("id"), static_cast<long long>(id)}});
}

class Fingerprint : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        admin->Execute("USE `" + qor::testing::TestDatabase::Instance().Name() + "`");
        admin->Execute("CREATE TABLE IF NOT EXISTS T_FICHE (ID INT PRIMARY KEY, NOM VARCHAR(20), MONTANT DECIMAL(15,4)) "
                       "ENGINE=InnoDB");
        admin->Execute("CREATE TABLE IF NOT EXISTS T_FICHE_LIGNE (FICHE_ID INT, LIGNE INT, TEXTE VARCHAR(20), "
                       "PRIMARY KEY (FICHE_ID, LIGNE)) ENGINE=InnoDB");
    }
    void SetUp() override {
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        c->Execute("DELETE FROM T_FICHE_LIGNE");
        c->Execute("DELETE FROM T_FICHE");
        c->Execute("INSERT INTO T_FICHE VALUES (12, 'DUPONT', 10.5), (13, 'MARTIN', NULL)");
        c->Execute("INSERT INTO T_FICHE_LIGNE VALUES (12, 1, 'Paul'), (12, 2, 'Jeanne')");
        c->Execute("DELETE FROM W_FLAGS");
    }
};

}  // namespace

TEST_F(Fingerprint, TheLaterSaveIsRefusedAndKeepsTheEarlierOneThenAcceptedAfterAReload) {
    Workstation a, b;
    a.charger(12);
    b.charger(12);
    a.enregistrer(12, QStringLiteral("DUPONT"), {QStringLiteral("Paul"), QStringLiteral("Jeanne"), QStringLiteral("Luc")});
    try {
        b.enregistrer(12, QStringLiteral("DUPOND"), {QStringLiteral("Paul"), QStringLiteral("Jeanne")});
        FAIL() << "EEnregistrementModifie expected";
    } catch (const EEnregistrementModifie& e) {
        EXPECT_EQ(e.Message(), EEnregistrementModifie::Texte());
    }
    EXPECT_FALSE(b.dm->InTransaction());
    EXPECT_EQ(nom(12), QStringLiteral("DUPONT"));
    EXPECT_EQ(lignes(12), QStringLiteral("Paul,Jeanne,Luc"));

    b.charger(12);
    b.enregistrer(12, QStringLiteral("DUPOND"), {QStringLiteral("Paul"), QStringLiteral("Jeanne"), QStringLiteral("Luc")});
    EXPECT_EQ(nom(12), QStringLiteral("DUPOND"));
    // A's own second save compares with what its first one left, not with what it first loaded.
    a.charger(12);
    a.enregistrer(12, QStringLiteral("DUPONT"), {QStringLiteral("Paul")});
    a.enregistrer(12, QStringLiteral("DURAND"), {QStringLiteral("Paul")});
    EXPECT_EQ(nom(12), QStringLiteral("DURAND"));
}

TEST_F(Fingerprint, ChangesThatAreRefused) {
    const struct {
        const char* what;
        const char* change;
    } cases[] = {
        {"a column the window does not edit", "UPDATE T_FICHE SET MONTANT = 10.51 WHERE ID = 12"},
        {"a child row added", "INSERT INTO T_FICHE_LIGNE VALUES (12, 3, 'Luc')"},
        {"a child row removed", "DELETE FROM T_FICHE_LIGNE WHERE FICHE_ID = 12 AND LIGNE = 2"},
        {"a value made NULL", "UPDATE T_FICHE_LIGNE SET TEXTE = NULL WHERE FICHE_ID = 12 AND LIGNE = 2"},
        {"two children swapped", "UPDATE T_FICHE_LIGNE SET TEXTE = IF(LIGNE = 1, 'Jeanne', 'Paul') WHERE FICHE_ID = 12"},
        {"the record deleted", "DELETE FROM T_FICHE WHERE ID = 12"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        Workstation a;
        a.charger(12);
        qor::testing::TestDatabase::Instance().ConnectApp()->Execute(k.change);
        EXPECT_THROW(a.enregistrer(12, QStringLiteral("X"), {QStringLiteral("Y")}), EEnregistrementModifie);
        EXPECT_NE(nom(12), QStringLiteral("X"));
    }
    // NULL and the empty text are two values.
    SetUp();
    Workstation a;
    a.charger(13);
    qor::testing::TestDatabase::Instance().ConnectApp()->Execute("UPDATE T_FICHE SET NOM = '' WHERE ID = 13");
    EXPECT_THROW(a.enregistrer(13, QStringLiteral("X"), {}), EEnregistrementModifie);
    // A change another record's save made is none of this one's business.
    a.charger(13);
    Workstation b;
    b.charger(12);
    b.enregistrer(12, QStringLiteral("AUTRE"), {});
    EXPECT_NO_THROW(a.enregistrer(13, QStringLiteral("X"), {}));
    EXPECT_EQ(nom(13), QStringLiteral("X"));
}

// A modification whose window never loaded the record, or forgot it since, has nothing to compare:
// refused, nothing written, rather than saved over whatever another workstation wrote.
TEST_F(Fingerprint, AModificationWithNothingLoadedIsRefused) {
    Workstation a;
    EXPECT_THROW(a.enregistrer(12, QStringLiteral("X"), {QStringLiteral("Y")}), EEnregistrementModifie);
    a.charger(12);
    a.charge.Oublier();
    EXPECT_THROW(a.enregistrer(12, QStringLiteral("X"), {QStringLiteral("Y")}), EEnregistrementModifie);
    {
        TransactionGuard trans(*a.dm);
        try {
            EmpreinteEnregistrement::VerifierModification(a.dm->MyConnection(), nullptr, QStringLiteral("Modifié ailleurs"));
            FAIL() << "EEnregistrementModifie expected";
        } catch (const EEnregistrementModifie& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Modifié ailleurs"));
        }
    }
    EXPECT_FALSE(a.dm->InTransaction());
    EXPECT_EQ(nom(12), QStringLiteral("DUPONT"));
    EXPECT_EQ(lignes(12), QStringLiteral("Paul,Jeanne"));
}

// B checks while A is between its own check and its commit: B's locking read waits for A, then sees
// A's change and refuses, instead of comparing with the copy from before A's save.
TEST_F(Fingerprint, ACheckMadeWhileAnotherSaveIsOpenWaitsForItAndRefuses) {
    Workstation a, b;
    a.charger(12);
    b.charger(12);
    std::future<void> saveB;
    std::promise<void> bStarted;
    a.enregistrer(12, QStringLiteral("DUPONT"), {QStringLiteral("Paul")}, [&] {
        saveB = std::async(std::launch::async, [&] {
            bStarted.set_value();
            b.enregistrer(12, QStringLiteral("DUPOND"), {QStringLiteral("Paul"), QStringLiteral("Jeanne")});
        });
        bStarted.get_future().wait();
        // B is now waiting on A's row lock (or about to); A's writes and commit go on.
        EXPECT_EQ(saveB.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    });
    EXPECT_THROW(saveB.get(), EEnregistrementModifie);
    EXPECT_EQ(nom(12), QStringLiteral("DUPONT"));
    EXPECT_EQ(lignes(12), QStringLiteral("Paul"));
}
