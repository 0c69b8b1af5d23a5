/*
 * Exercises the creation and checking of the maintenance account against a real database server,
 * reading the results back from mysql.user and from the secret file on disk. The fixture holds the
 * server's socket and port, an account name and a temporary folder for the secret, and drops the
 * account before and after a test. Tests build a TComptesServeur on that state, ask
 * TesterCompteMaintenance whether secret and account agree, and call PreparerComptes to make them
 * agree. The final test checks only the wording of a question and needs no server.
 */
#include "quentar/run/server_accounts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <thread>

#include "framework/site_password/maintenance_password.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"

using namespace qor::quentar::run;

namespace {

// The tests' own server: its administrator on the socket, the accounts made at 127.0.0.1.
struct Serveur : ::testing::Test {
    QTemporaryDir dir;
    QString socket = qEnvironmentVariable("QOR_TEST_DB_SOCKET");
    unsigned port = qEnvironmentVariable("QOR_TEST_DB_PORT").toUInt();
    // The process id keeps two runs on one server apart: process 4321 works on KlvT4321 and drops
    // only that.
    QString compte = QStringLiteral("KlvT%1").arg(QCoreApplication::applicationPid());

    void SetUp() override {
        // toUInt gives 0 for an unset or non-numeric port, so one test covers both. TearDown still
        // runs after a skip, hence its own check on the socket.
        if (socket.isEmpty() || port == 0) GTEST_SKIP() << "no test server";
        Supprimer();
    }
    void TearDown() override {
        if (!socket.isEmpty()) Supprimer();
    }
    std::unique_ptr<qor::db::Connection> Admin() const {
        qor::db::ConnectionParams p;
        p.unixSocket = socket;
        p.user = QStringLiteral("root");
        auto c = std::make_unique<qor::db::Connection>();
        c->Open(p);
        return c;
    }
    void Supprimer() const { Admin()->Execute(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(compte)); }
    // mysql.user has one row per user and host pair, so the list shows exactly where the account
    // may log in from. Empty means no account; the ORDER BY makes comparisons stable.
    QStringList Hotes() const {
        auto a = Admin();
        qor::db::Query q(a.get(), QStringLiteral("SELECT Host FROM mysql.user WHERE User = :u ORDER BY Host"));
        q.ParamByName(QStringLiteral("u")).SetAsString(compte);
        q.Open();
        QStringList h;
        for (q.First(); !q.Eof(); q.Next()) h << q.Fields(0).AsString();
        return h;
    }
    ServeurMySQL Local() const {
        ServeurMySQL s;
        s.port = port;
        s.socket = socket;
        return s;
    }
    // Param is not created by the fixture: except where a test makes it, the code under test has
    // to. The temporary folder goes with the fixture, so no secret passes from one test to the
    // next.
    QString Secret() const { return dir.filePath(QStringLiteral("Param/maintenance.secret")); }
    // An unreadable file and an empty one both give empty bytes, so equal results prove something
    // only once the file is known to exist.
    QByteArray Octets(const QString& f) const {
        QFile x(f);
        return x.open(QIODevice::ReadOnly) ? x.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(Serveur, AFreshServerGetsTheAccountAtThisMachineWithASecretOfItsOwnAndASecondRunChangesNothing) {
    TComptesServeur c(Local(), Secret(), compte);
    EXPECT_FALSE(c.TesterCompteMaintenance());  // no secret yet
    c.PreparerComptes();
    EXPECT_EQ(Hotes(), QStringList{QStringLiteral("127.0.0.1")});  // never "%"
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Secret()).constData(), &st), 0);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QString mdp = qor::LireMotDePasseMaintenance(Secret());
    EXPECT_EQ(mdp.size(), 24);
    EXPECT_TRUE(c.TesterCompteMaintenance());
    // Every right, with the grant option, as the administration program needs.
    {
        // Logs in as the account itself, by port and with the password read from the file, which
        // proves that file and server agree.
        qor::db::Connection m;
        qor::db::ConnectionParams p;
        p.port = port;
        p.user = compte;
        p.password = mdp;
        m.Open(p);
        qor::db::Query q(&m, QStringLiteral("SHOW GRANTS"));
        q.Open();
        EXPECT_TRUE(q.Fields(0).AsString().contains(QStringLiteral("GRANT ALL PRIVILEGES ON *.*")));
        EXPECT_TRUE(q.Fields(0).AsString().contains(QStringLiteral("WITH GRANT OPTION")));
    }
    // The administrator still logs in as before: its password is nobody's business here.
    EXPECT_NO_THROW(Admin());
    // Run again: same secret, same bytes, the account still works.
    const QByteArray avant = Octets(Secret());
    // A new object has only the file and the server to go by, nothing remembered from the first
    // run.
    TComptesServeur encore(Local(), Secret(), compte);
    ASSERT_TRUE(encore.TesterCompteMaintenance());
    EXPECT_EQ(Octets(Secret()), avant);
}

TEST_F(Serveur, AnAccountLeftWithAnotherPasswordTakesTheSecretsOne) {
    // The account exists before the secret does, so creating it only if missing would leave
    // 'ancien' in force; the password has to be changed.
    Admin()->Execute(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'ancien'").arg(compte));
    QString raison;
    // With no file there yet, the proposed secret is the one kept and returned.
    ASSERT_EQ(SecretEnPlace(Secret(), QStringLiteral("nouveau-secret-1"), raison), QStringLiteral("nouveau-secret-1"));
    TComptesServeur c(Local(), Secret(), compte);
    EXPECT_FALSE(c.TesterCompteMaintenance());  // 1045: needs the set-up
    c.PreparerComptes();
    EXPECT_TRUE(c.TesterCompteMaintenance());
}

TEST_F(Serveur, RefusalsLeaveNoAccount) {
    // In motDePasse, nullopt is a prompt the user cancelled, while a null QString is an empty
    // password that was entered. The two must end in different messages.
    struct Cas {
        const char* nom;
        QString hotes;
        std::optional<QString> motDePasse;
        const char* message;
    };
    const Cas cas[] = {
        {"every machine", QStringLiteral("%"), QStringLiteral("x"), "« % » n'est pas admis"},
        {"wildcards only", QStringLiteral("%.%"), QStringLiteral("x"), "« % » n'est pas admis"},
        {"no pattern", QString(), QStringLiteral("x"), "ne sont pas désignés"},
        {"empty password", QStringLiteral("10.1.2.%"), QString(), "ne peut pas être vide"},
        {"cancelled", QStringLiteral("10.1.2.%"), std::nullopt, "(connexion avec le compte root impossible)."},
        {"wrong password", QStringLiteral("10.1.2.%"), QStringLiteral("pas-le-bon"), "(connexion avec le compte root impossible)."},
    };
    for (const Cas& k : cas) {
        ServeurMySQL s;
        s.port = port;
        s.hotesPostes = k.hotes;  // another machine's server: the administrator's password is typed
        TComptesServeur c(s, Secret(), compte);
        // Capturing k by reference is sound because c dies within the same turn of the loop.
        c.motDePasseAdministrateur = [&] { return k.motDePasse; };
        try {
            c.PreparerComptes();
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << k.nom;
        } catch (const ErreurComptes& e) {
            EXPECT_TRUE(e.texte().contains(QString::fromUtf8(k.message))) << k.nom << ": " << e.what();
            // Bites on the last case, the one that types this password: the error text must not
            // echo it.
            EXPECT_FALSE(e.texte().contains(QStringLiteral("pas-le-bon"))) << k.nom;
        }
        EXPECT_TRUE(Hotes().isEmpty()) << k.nom;
        // The path is shared by all the cases, so a refused set-up must not have written the
        // secret first.
        EXPECT_FALSE(QFile::exists(Secret())) << k.nom;
    }
}

TEST_F(Serveur, ASecretOthersMayReadIsRefusedNotReplaced) {
    QDir().mkpath(dir.filePath(QStringLiteral("Param")));
    QFile f(Secret());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[MAINTENANCE]\nMOT_DE_PASSE=visible\n");
    // Closing flushes the buffered text, so the bytes are on disk before the set-up reads them.
    f.close();
    ::chmod(QFile::encodeName(Secret()).constData(), 0644);
    TComptesServeur c(Local(), Secret(), compte);
    EXPECT_THROW(c.PreparerComptes(), ErreurComptes);
    EXPECT_TRUE(Hotes().isEmpty());
    EXPECT_EQ(Octets(Secret()), QByteArray("[MAINTENANCE]\nMOT_DE_PASSE=visible\n"));
}

TEST_F(Serveur, TwoAdministratorsAtOnceKeepOneSecretAndOneAccount) {
    // One slot per thread, so no lock is needed; they are read only after both joins.
    std::string erreurs[2];
    std::thread t[2];
    for (int i = 0; i < 2; ++i)
        t[i] = std::thread([&, i] {
            try {
                TComptesServeur c(Local(), Secret(), compte);
                // Both threads may find no secret and enter the set-up together; the later one
                // must adopt the secret already in place.
                if (!c.TesterCompteMaintenance()) c.PreparerComptes();
            } catch (const std::exception& e) {
                // An exception leaving a std::thread would end the whole process, so it is carried
                // out as text.
                erreurs[i] = e.what();
            }
        });
    for (auto& x : t) x.join();
    EXPECT_EQ(erreurs[0], "");
    EXPECT_EQ(erreurs[1], "");
    EXPECT_EQ(Hotes(), QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_TRUE(TComptesServeur(Local(), Secret(), compte).TesterCompteMaintenance());
    // Hidden entries are listed too, so a leftover temporary or lock file would show up here.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Param"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("maintenance.secret")});
}

TEST_F(Serveur, TheConnectedUsersCheckNamesTheSuitesBasesInUse) {
    TComptesServeur c(Local(), Secret(), compte);
    QStringList journal;
    // Without the account: logged, and the wizard goes on.
    EXPECT_TRUE(VerifierConnexions(c, [](const QString&) { return false; }, [&](const QString& l) { journal << l; }));
    // The callback answers no, so the true result above also shows that the question was not
    // asked.
    EXPECT_EQ(journal, QStringList{QStringLiteral("Pas de connexion au serveur MySQL avec ") + compte});
    c.PreparerComptes();
    // This connection must stay open: its USE is what makes the base count as in use.
    auto a = Admin();
    a->Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS qor_t%1").arg(QCoreApplication::applicationPid()));
    a->Execute(QStringLiteral("USE qor_t%1").arg(QCoreApplication::applicationPid()));
    const QString base = QStringLiteral("qor_t%1").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(c.BasesConnectees().contains(base));
    QString question;
    // A refusal stops the wizard; the same situation with a yes, below, lets it go on.
    EXPECT_FALSE(VerifierConnexions(c, [&](const QString& q) { question = q; return false; }, [](const QString&) {}));
    EXPECT_TRUE(question.contains(base));
    EXPECT_TRUE(VerifierConnexions(c, [](const QString&) { return true; }, [](const QString&) {}));
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this drop; TearDown
    // removes only the account.
    a->Execute(QStringLiteral("DROP DATABASE %1").arg(base));
}

TEST(QuentarComptes, TheQuestionSaysOneBaseOrSeveral) {
    // No base in use gives an empty text, meaning there is nothing to ask.
    EXPECT_EQ(QuestionConnexionsActives({}), QString());
    EXPECT_EQ(QuestionConnexionsActives({QStringLiteral("qor2017"), QStringLiteral("qor2018")}),
              QStringLiteral("Des connexions sont actives au serveur MySQL pour les bases qor2017, qor2018.\r\n\r\n"
                             "Avant de procéder à l'installation, il est nécessaire que tous les utilisateurs aient "
                             "quitté les différents modules de QOR.\r\n\r\nVoulez-vous, malgré tout, continuer ?"));
    EXPECT_TRUE(QuestionConnexionsActives({QStringLiteral("qor2018")})
                    .startsWith(QStringLiteral("Des connexions sont actives au serveur MySQL pour la base qor2018.")));
}
