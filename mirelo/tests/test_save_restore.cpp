// Backup and restore against the private test server, with the real mariadb-dump and mariadb, as a
// maintenance account "KlvInst" this test creates with a generated secret.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <chrono>
#include <thread>

#include "db/testing/test_database.h"
#include "mirelo/archive_format.h"
#include "mirelo/base_objects.h"
#include "mirelo/mirelo_main.h"
#include "mirelo/operation_history.h"
#include "mirelo/save_restore.h"
#include "mirelo/tests/installation_account.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/zip/zip_archive.h"

using namespace qor;
using namespace qor::mirelo;

namespace {

QString secret() { return qor::mirelo::testing::SecretDuBinaire("Mx9"); }

// A child's command line as the system shows it to every user. Read right after the start it can
// still be empty or the parent's while the child execs: read again until it is the child's own.
QByteArray ligneCommande(qint64 pid) {
    QFile soi(QStringLiteral("/proc/self/cmdline"));
    const QByteArray propre = soi.open(QIODevice::ReadOnly) ? soi.readAll() : QByteArray();
    for (int essai = 0; essai < 200; ++essai) {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray c = f.readAll();
        if (!c.isEmpty() && c != propre) return c;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

QString compteBase() { return QStringLiteral("MIRT%1").arg(::getpid()); }

// A base's whole content as compared: its tables with their rows' checksums, its routines, triggers
// and views with their definitions (the base's own name left out of a view's).
QStringList contenu(const QString& base) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    QStringList r, tables;
    auto lire = [&](const QString& sql, const QString& prefixe) {
        db::Query q(admin.get(), sql);
        if (q.FindParam(QStringLiteral("b"))) q.ParamByName(QStringLiteral("b")).SetAsString(base);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (int i = 0; i < q.FieldCount(); ++i) l << (q.Fields(i).IsNull() ? QStringLiteral("NULL") : q.Fields(i).AsString());
            r << prefixe + l.join(QLatin1Char('|')).replace(QLatin1Char('`') + base + QStringLiteral("`."), QString(), Qt::CaseInsensitive);
        }
    };
    {
        db::Query q(admin.get(), QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = :b AND "
                                                "TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"));
        q.ParamByName(QStringLiteral("b")).SetAsString(base);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) tables << QStringLiteral("`%1`.`%2`").arg(base, q.Fields(0).AsString());
    }
    if (!tables.isEmpty()) lire(QStringLiteral("CHECKSUM TABLE ") + tables.join(QStringLiteral(", ")), QStringLiteral("table "));
    lire(QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = :b ORDER BY TABLE_NAME"),
         QStringLiteral("nom "));
    lire(QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME, DEFINER, SECURITY_TYPE, ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                        "WHERE ROUTINE_SCHEMA = :b ORDER BY ROUTINE_TYPE, ROUTINE_NAME"),
         QStringLiteral("routine "));
    lire(QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER, DEFINER, "
                        "ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = :b ORDER BY TRIGGER_NAME"),
         QStringLiteral("declencheur "));
    lire(QStringLiteral("SELECT TABLE_NAME, DEFINER, SECURITY_TYPE, VIEW_DEFINITION FROM information_schema.VIEWS "
                        "WHERE TABLE_SCHEMA = :b ORDER BY TABLE_NAME"),
         QStringLiteral("vue "));
    return r;
}

qint64 nombreTables(db::Connection& c, const QString& base) {
    db::Query q(&c, QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = :b AND TABLE_TYPE <> 'VIEW'"));
    q.ParamByName(QStringLiteral("b")).SetAsString(base);
    q.Open();
    return q.Fields(0).AsInteger();
}

class SaveRestore : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto& tdb = qor::testing::TestDatabase::Instance();
        auto admin = tdb.ConnectAdmin();
        qor::mirelo::testing::CreerCompteInstallation(*admin, secret());
        // The base's account as the creation of a year base makes it.
        schema::GrantApplicationAccount(*admin, tdb.Name(), compteBase(), QStringLiteral("127.0.0.1"), QStringLiteral("x-") + secret());
        admin->Execute(QStringLiteral("USE `%1`").arg(tdb.Name()));
        admin->Execute(QStringLiteral("CREATE TABLE mir_t (id int PRIMARY KEY, v varchar(20)) ENGINE=InnoDB"));
        admin->Execute(QStringLiteral("CREATE TABLE mir_log (id int) ENGINE=InnoDB"));
        // A base's own objects besides the suite's: a trigger an administrator made (a restore brings it
        // back as the base already holds it), a routine defined by the base's account and running with
        // its caller's rights (what a restore accepts of objects it does not know).
        admin->Execute(QStringLiteral("CREATE TRIGGER mir_trg AFTER INSERT ON mir_t FOR EACH ROW "
                                      "INSERT INTO mir_log VALUES (NEW.id)"));
        admin->Execute(QStringLiteral("CREATE DEFINER='%1'@'127.0.0.1' PROCEDURE mir_proc() SQL SECURITY INVOKER "
                                      "SELECT COUNT(*) FROM mir_t").arg(compteBase()));
        admin->Execute(QStringLiteral("INSERT INTO mir_t VALUES (1, 'un'), (2, 'deux é')"));
    }
    static void TearDownTestSuite() {
        try {
            auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
            admin->Execute(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(compteBase()));
            admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1_rst`").arg(qor::testing::TestDatabase::Instance().Name()));
            admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1_sup`").arg(qor::testing::TestDatabase::Instance().Name()));
            admin->Execute(QStringLiteral("DROP USER IF EXISTS 'MIRS%1'@'127.0.0.1'").arg(::getpid()));
        } catch (...) {
        }
    }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Each test starts without a trial base: one left by a failed test must not fail the next.
        qor::testing::TestDatabase::Instance().ConnectAdmin()->Execute(
            QStringLiteral("DROP DATABASE IF EXISTS `%1_rst`").arg(base()));
        const QString secretFile = dir_.filePath(QStringLiteral("secret.ini"));
        ecrire(secretFile, "[MAINTENANCE]\nMOT_DE_PASSE=" + secret().toUtf8() + "\n", 0600);
        liste_ = dir_.filePath(QStringLiteral("bases.ini"));
        ecrire(liste_, "[ANNEE]\nBASE=" + base().toUtf8() + "\nUSER=" + compteBase().toUtf8() +
                           "@127.0.0.1\nPREF=QOR2018\nDESC=Demo\nPROC=0\nVER=1.6\nTRI=2018\n", 0600);
        reglages_ = dir_.filePath(QStringLiteral("reglages.ini"));
        ecrire(reglages_, "[SOFTWARE\\Kelvane\\Mirelo]\nINI_LOC=" + liste_.toUtf8() + "\nSRV_LOC=127.0.0.1\nPORT_LOC=" +
                              qgetenv("QOR_TEST_DB_PORT") + "\nSECRET_LOC=" + secretFile.toUtf8() + "\n", 0600);
        dm_ = std::make_unique<TdmMain>(QStringList{}, QStringLiteral("/nonexistent"));
        dm_->SetFichierReglages(reglages_);
        dm_->SetJournal([this](char n, const QString& t, const QString& d) { journal_ << QStringLiteral("%1 %2 %3").arg(n).arg(t, d); });
        dm_->SetApresDemarrage([this](qint64 pid) {
            const QByteArray c = ligneCommande(pid);
            if (!c.isEmpty()) lignesCommande_ << c;
        });
        ASSERT_EQ(dm_->ParamBDD(), 1);
        const auto bases = dm_->ChargerBases();
        ASSERT_EQ(bases.size(), 1u);
        dm_->SetBaseCourante(bases[0]);
    }

    void TearDown() override {
        if (!dm_) return;
        if (HasFailure())
            for (const QString& l : journal_) std::cerr << l.toStdString() << "\n";
        for (const QByteArray& c : lignesCommande_) EXPECT_FALSE(c.contains(secret().toUtf8())) << c.constData();
        for (const QString& l : journal_) EXPECT_FALSE(l.contains(secret())) << l.toStdString();
        if (!dm_->RepTemp().isEmpty()) {
            EXPECT_TRUE(QDir(dm_->RepTemp()).entryList(QDir::Files).isEmpty());
        }
    }

    static QString base() { return qor::testing::TestDatabase::Instance().Name(); }
    static void ecrire(const QString& chemin, const QByteArray& contenu, int mode) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contenu);
        f.close();
        ::chmod(QFile::encodeName(chemin).constData(), static_cast<mode_t>(mode));
    }
    qint64 compter(const QString& sql) {
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        db::Query q(admin.get(), sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    QString grants() {
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        db::Query q(admin.get(), QStringLiteral("SHOW GRANTS FOR '%1'@'127.0.0.1'").arg(compteBase()));
        q.Open();
        QString r;
        for (q.First(); !q.Eof(); q.Next()) r += q.Fields(0).AsString() + QLatin1Char('\n');
        return r;
    }
    // An account's grant lines, its password left out, under the name "COMPTE".
    static QStringList droitsDe(const QString& compte) {
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        db::Query q(admin.get(), QStringLiteral("SHOW GRANTS FOR '%1'@'127.0.0.1'").arg(compte));
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.Fields(0).AsString().replace(QRegularExpression(QStringLiteral(" IDENTIFIED BY PASSWORD '[^']*'")), QString())
                     .replace(QLatin1Char('`') + compte + QLatin1Char('`'), QStringLiteral("`COMPTE`"));
        r.sort();
        return r;
    }
    // What the creation of a year base grants its account on `base`: the grant lines of a witness
    // account given them by the creation's own call.
    static QStringList droitsDeCreation(const QString& base) {
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        const QString temoin = QStringLiteral("MIRW%1").arg(::getpid());
        schema::GrantApplicationAccount(*admin, base, temoin, QStringLiteral("127.0.0.1"), QStringLiteral("t-") + secret());
        const QStringList r = droitsDe(temoin);
        admin->Execute(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(temoin));
        return r;
    }
    // An archive of the dump text `dump` laid out as a backup writes it.
    QString archiver(const QByteArray& dump, const QString& commentaireEntree) {
        const QString entree = QStringLiteral("1234567_42.tmp");
        const QString chemin = dir_.filePath(QStringLiteral("QOR2018_hostile_%1.mbk").arg(++n_));
        auto z = zip::ZipArchive::Open(chemin, zip::ZipArchive::Mode::Create);
        zip::ZipWriteOptions o;
        o.encryption = zip::ZipEncryption::Traditional;
        o.password = MotDePasseArchive(entree).toLatin1();
        o.comment = commentaireEntree;
        z->AddData(entree, dump, o);
        z->Commit();
        return chemin;
    }
    QByteArray lireDump(const QString& archive) {
        auto z = zip::ZipArchive::Open(archive, zip::ZipArchive::Mode::Read);
        const QString e = z->Entries().front().name;
        return z->Read(e, MotDePasseArchive(e).toLatin1());
    }

    QTemporaryDir dir_;
    QString liste_, reglages_;
    std::unique_ptr<TdmMain> dm_;
    QStringList journal_;
    QList<QByteArray> lignesCommande_;
    int n_ = 0;
};

TEST_F(SaveRestore, BackupThenRestoreBringsBackRowsRoutinesTriggersAndRights) {
    TdmSauvRest sr(*dm_);
    // The base holds the suite's MEMORY tables, those its schema text declares so: the restore takes
    // them as they are.
    auto tablesMemoire = [](const QString& b) {
        auto c = qor::testing::TestDatabase::Instance().ConnectAdmin();
        db::Query q(c.get(), QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = :b AND ENGINE = 'MEMORY'"));
        q.ParamByName(QStringLiteral("b")).SetAsString(b);
        q.Open();
        QSet<QString> noms;
        for (q.First(); !q.Eof(); q.Next()) noms.insert(q.Fields(0).AsString().toLower());
        return noms;
    };
    const QSet<QString> memoire = TablesMemoireSuite();
    EXPECT_TRUE(memoire.contains(QStringLiteral("w_transactions")) && memoire.contains(QStringLiteral("w_validations")));
    EXPECT_EQ(tablesMemoire(base()), memoire);
    const QString archive = sr.Sauvegarde(dir_.path(), QStringLiteral("Avant clôture \\ test"));
    ASSERT_TRUE(QFileInfo(archive).isFile());
    EXPECT_TRUE(QFileInfo(archive).fileName().startsWith(QLatin1String("QOR2018_")));
    EXPECT_EQ(QFileInfo(archive).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The archive as another zip tool sees it: one encrypted entry, both comments.
    QProcess zi;
    zi.start(QStringLiteral("zipinfo"), {QStringLiteral("-v"), archive});
    ASSERT_TRUE(zi.waitForFinished());
    const QString info = QString::fromUtf8(zi.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("file security status:\\s+encrypted")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("Avant cl\\244ture \\092 test"))) << info.toStdString();
    EXPECT_TRUE(info.contains(base())) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("The zipfile comment is")));
    auto z = zip::ZipArchive::Open(archive, zip::ZipArchive::Mode::Read);
    ASSERT_EQ(z->Entries().size(), 1u);
    const QString entree = z->Entries().front().name;
    QProcess uz;
    uz.start(QStringLiteral("unzip"), {QStringLiteral("-P"), MotDePasseArchive(entree), QStringLiteral("-p"), archive});
    ASSERT_TRUE(uz.waitForFinished());
    const QByteArray dump = uz.readAllStandardOutput();
    EXPECT_TRUE(dump.contains("-- Dump completed on"));
    EXPECT_TRUE(dump.contains(" ON `" + base().toUtf8() + "`.* TO `" + compteBase().toUtf8() + "`@`127.0.0.1`;"));
    EXPECT_FALSE(dump.contains("IDENTIFIED BY PASSWORD"));
    TSauvInfos infos;
    ASSERT_TRUE(sr.InfosSauvegarde(archive, infos));
    EXPECT_EQ(infos.commentaire, QStringLiteral("Avant clôture \\ test"));

    // Change rows, a routine, a trigger and the account's rights, then restore.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("USE `%1`").arg(base()));
    admin->Execute(QStringLiteral("DELETE FROM mir_t WHERE id = 1"));
    admin->Execute(QStringLiteral("INSERT INTO mir_t VALUES (3, 'trois')"));
    admin->Execute(QStringLiteral("DROP PROCEDURE mir_proc"));
    admin->Execute(QStringLiteral("DROP TRIGGER liquidations_fournisseur_au"));
    admin->Execute(QStringLiteral("REVOKE ALL PRIVILEGES ON `%1`.* FROM '%2'@'127.0.0.1'").arg(base(), compteBase()));
    ASSERT_FALSE(grants().contains(base()));

    sr.Restauration(archive, true);
    EXPECT_EQ(tablesMemoire(base()), memoire);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_t WHERE id IN (1, 2)").arg(base())), 2);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_t WHERE id = 3").arg(base())), 0);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' AND ROUTINE_NAME = 'mir_proc'").arg(base())), 1);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' AND TRIGGER_NAME = 'mir_trg'").arg(base())), 1);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' AND "
                                     "TRIGGER_NAME = 'liquidations_fournisseur_au'").arg(base())), 1);
    EXPECT_EQ(droitsDe(compteBase()), droitsDeCreation(base()));
    EXPECT_FALSE(dm_->BaseExiste(base() + QStringLiteral("_rst")));
    // The account kept its password.
    {
        auto p = qor::testing::TestDatabase::Instance().AppParams();
        p.user = compteBase();
        p.password = QStringLiteral("x-") + secret();
        db::Connection app;
        EXPECT_NO_THROW(app.Open(p));
    }
    TdmHistoriqueOp h(*dm_);
    const auto ops = h.ChargerListe(base(), 0, 0);
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0].type, QStringLiteral("R"));
    EXPECT_EQ(ops[1].type, QStringLiteral("B"));
    // The client programs' command lines were read, and name their option file, never the secret.
    ASSERT_FALSE(lignesCommande_.isEmpty());
    EXPECT_TRUE(lignesCommande_.front().contains("--defaults-extra-file=")) << lignesCommande_.front().constData();
}

TEST_F(SaveRestore, HostileOrBrokenArchivesAreRefusedAndLeaveTheBaseUnchanged) {
    TdmSauvRest sr(*dm_);
    const QByteArray dump = lireDump(sr.Sauvegarde(dir_.path(), QStringLiteral("modele")));
    const QByteArray b = "`" + base().toUtf8() + "`";
    const QByteArray compte = "`" + compteBase().toUtf8() + "`@`127.0.0.1`";
    const qsizetype fin = dump.indexOf("-- Dump completed on");
    ASSERT_GT(fin, 0);
    auto avantFin = [&](const QByteArray& ligne) { return dump.left(fin) + ligne + "\n" + dump.mid(fin); };
    auto autreBase = dump;
    autreBase.replace("-- Current Database: " + b, "-- Current Database: `autre`").replace("USE " + b, "USE `autre`");
    auto myisam = dump;
    myisam.replace("ENGINE=InnoDB", "ENGINE=MyISAM");
    // The suite keeps tables of its own in memory: another table of the archive turned MEMORY is not.
    auto memoire = dump;
    const qsizetype creation = memoire.indexOf("CREATE TABLE `mir_t` (\n");
    ASSERT_GT(creation, 0);
    const qsizetype moteur = memoire.indexOf(") ENGINE=InnoDB", creation);
    ASSERT_GT(moteur, creation);
    memoire.replace(moteur, 15, ") ENGINE=MEMORY");
    struct Cas {
        const char* nom;
        QByteArray contenu;
        QString commentaire;
    };
    const std::vector<Cas> cas{
        {"entry of another base", dump, QStringLiteral("autre")},
        {"dump of another base", autreBase, base()},
        {"grant to another account", dump + "GRANT ALL PRIVILEGES ON " + b + ".* TO `root`@`%`;\r\n", base()},
        {"grant on *.*", dump + "GRANT ALL PRIVILEGES ON *.* TO " + compte + ";\r\n", base()},
        {"grant option", dump + "GRANT SELECT ON " + b + ".* TO " + compte + " WITH GRANT OPTION;\r\n", base()},
        {"grant inside the dump", avantFin("GRANT ALL ON *.* TO `x`@`%`;"), base()},
        {"shell escape", avantFin("\\! touch /tmp/mirelo_pwned"), base()},
        {"source", avantFin("source /etc/passwd"), base()},
        {"grant after a comment's quote", avantFin("-- it's\nGRANT ALL ON *.* TO `x`@`%`;\n-- it's"), base()},
        {"account drop between hash comments' quotes", avantFin("# l'un\nDROP USER `root`@`localhost`;\n# l'autre"), base()},
        {"shell escape in a comment", avantFin("/* \\! touch /tmp/mirelo_pwned */"), base()},
        {"grant after a block comment's quote", avantFin("/* l'un */ GRANT ALL ON *.* TO `x`@`%`; /* l'autre */"), base()},
        {"mysql qualifier", avantFin("INSERT INTO mysql.user VALUES ();"), base()},
        {"a file read in a row of data", avantFin("INSERT INTO `mir_t` VALUES\n(4,'x'),\n(5,LOAD_FILE('/etc/passwd'));"), base()},
        {"a grant after a row of data", avantFin("INSERT INTO `mir_t` VALUES\n(4,'x'),\n(5,'y');GRANT ALL ON *.* TO `x`@`%`;"), base()},
        {"quoted mysql qualifier", avantFin("DELETE FROM `mysql`.`db`;"), base()},
        {"file access", avantFin("SELECT 1 INTO OUTFILE '/tmp/x';"), base()},
        {"dynamic SQL run by the load", avantFin("PREPARE s FROM @x; EXECUTE s;"), base()},
        {"MyISAM", myisam, base()},
        {"another table turned MEMORY", memoire, base()},
        {"a table of the archive's own in MEMORY", avantFin("CREATE TABLE `mir_m` (\n  i int\n) ENGINE=MEMORY;"), base()},
        {"a table altered to MEMORY", avantFin("ALTER TABLE `mir_t` ENGINE=MEMORY;"), base()},
        {"a copy of a suite's MEMORY table under another name", avantFin("CREATE TABLE `mir_copie` LIKE `W_TRANSACTIONS`;"), base()},
        {"truncated", dump.left(dump.size() / 2), base()},
        {"no header", dump.mid(dump.indexOf('\n', dump.indexOf("-- MariaDB dump")) + 1), base()},
    };
    const qint64 avant = compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_t").arg(base()));
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("INSERT INTO `%1`.mir_t VALUES (99, 'marque')").arg(base()));
    for (const Cas& c : cas) {
        const QString archive = archiver(c.contenu, c.commentaire);
        EXPECT_THROW(sr.Restauration(archive, false), MireloError) << c.nom;
        EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_t").arg(base())), avant + 1) << c.nom;
        EXPECT_FALSE(dm_->BaseExiste(base() + QStringLiteral("_rst"))) << c.nom;
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/mirelo_pwned")));
    // The dump is judged while it loads: a refused line early in it, the whole dump after it, never
    // reaches the server (the account it makes does not exist), nor does anything after it; what came
    // before went into the trial base alone.
    {
        const QByteArray use = "USE " + b + ";\n";
        const qsizetype apresUse = dump.indexOf(use);
        ASSERT_GT(apresUse, 0);
        QByteArray tot = dump;
        tot.insert(apresUse + use.size(), "CREATE TABLE `mir_avant` (i int) ENGINE=InnoDB;\nCREATE USER `mir_pirate`@`%`;\n");
        const qsizetype debut = journal_.size();
        EXPECT_THROW(sr.Restauration(archiver(tot, base()), false), MireloError);
        EXPECT_TRUE(journal_.mid(debut).join(QLatin1Char('\n')).contains(QStringLiteral("instruction interdite")));
        EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE User = 'mir_pirate'")), 0);
        EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_t").arg(base())), avant + 1);
        EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_NAME = 'mir_avant'")), 0);
        EXPECT_FALSE(dm_->BaseExiste(base() + QStringLiteral("_rst")));
    }
    // A dump that fails half-way through its load: the trial base fails, the current one stays.
    const QString casse = archiver(avantFin("INSERT INTO mir_absente VALUES (1);"), base());
    EXPECT_THROW(sr.Restauration(casse, false), MireloError);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_t WHERE id = 99").arg(base())), 1);
    EXPECT_FALSE(dm_->BaseExiste(base() + QStringLiteral("_rst")));
    admin->Execute(QStringLiteral("DELETE FROM `%1`.mir_t WHERE id = 99").arg(base()));
}

// The dump is inflated while it loads: an archive whose compressed data is damaged near its end
// (several megabytes in, past what the extraction reads ahead) fails only once its load has begun.
// It is refused all the same, with the extraction's cause in the log: the trial base goes, the base
// stays as it was, and no work file is left.
TEST_F(SaveRestore, AnArchiveDamagedNearItsEndIsRefusedAfterItsLoadBeganAndChangesNothing) {
    TdmSauvRest sr(*dm_);
    const QByteArray dump = lireDump(sr.Sauvegarde(dir_.path(), QStringLiteral("modele")));
    const qsizetype fin = dump.indexOf("-- Dump completed on");
    ASSERT_GT(fin, 0);
    QByteArray lignes;
    for (int k = 0; k < 80; ++k) {
        lignes += "INSERT INTO `mir_t` VALUES ";
        for (int i = 0; i < 5000; ++i)
            lignes += (i ? "," : "") + QByteArray("(") + QByteArray::number(100000 + k * 5000 + i) + ",'" +
                      QByteArray::number((k * 5000 + i) * 7919LL, 36).rightJustified(18, 'z') + "')";
        lignes += ";\n";
    }
    ASSERT_GT(lignes.size(), 10 << 20);
    const QString chemin = archiver(dump.left(fin) + lignes + dump.mid(fin), base());
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray octets = f.readAll();
        const auto u16 = [&](qsizetype i) { return static_cast<quint8>(octets[i]) | static_cast<quint8>(octets[i + 1]) << 8; };
        const qint64 compresse = zip::ZipArchive::Open(chemin, zip::ZipArchive::Mode::Read)->Entries().front().compressedSize;
        const qsizetype donnees = 30 + u16(26) + u16(28);  // after the local header, its name and extra field
        ASSERT_GT(compresse, 4096);
        for (qsizetype i = donnees + compresse - 600; i < donnees + compresse - 500; ++i) octets[i] = static_cast<char>(octets[i] ^ 0x5a);
        f.seek(0);
        ASSERT_EQ(f.write(octets), octets.size());
    }
    const QStringList avant = contenu(base());
    int demarrages = 0;
    dm_->SetApresDemarrage([&](qint64) { ++demarrages; });
    const qsizetype debut = journal_.size();
    EXPECT_THROW(sr.Restauration(chemin, false), MireloError);
    EXPECT_EQ(demarrages, 1);
    EXPECT_TRUE(journal_.mid(debut).join(QLatin1Char('\n')).contains(QStringLiteral("Erreur lors de l'extraction")));
    EXPECT_EQ(contenu(base()), avant);
    EXPECT_FALSE(dm_->BaseExiste(base() + QStringLiteral("_rst")));
    EXPECT_FALSE(dm_->BaseExiste(base() + QStringLiteral("_anc")));
}

// A restore gives the base the archive's whole content, or leaves it whole as it was: the client run
// that loads the dump is killed half-way (the first run, then the second should there be one) while
// a base it loads holds some of the tables but not all.
TEST_F(SaveRestore, ARestoreKilledHalfWayLeavesTheOldBaseWholeAndAWholeOneBringsTheArchivesContent) {
    TdmSauvRest sr(*dm_);
    const QString archive = sr.Sauvegarde(dir_.path(), QStringLiteral("entier"));
    // The base as a restore of that archive gives it (the client program strips the comments of the
    // routine bodies it loads).
    ASSERT_NO_THROW(sr.Restauration(archive, false));
    const QStringList duArchive = contenu(base());
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("INSERT INTO `%1`.mir_t VALUES (66, 'ancienne')").arg(base()));
    admin->Execute(QStringLiteral("DROP PROCEDURE `%1`.mir_proc").arg(base()));
    const QStringList ancien = contenu(base());
    ASSERT_NE(ancien, duArchive);
    const qint64 total = nombreTables(*admin, base());
    ASSERT_GT(total, 100);
    const QString rst = base() + QStringLiteral("_rst");
    for (const int k : {1, 2}) {
        SCOPED_TRACE(k == 1 ? "first client run killed" : "second client run killed");
        int runs = 0;
        std::thread tueur;
        std::atomic<bool> tue{false};
        dm_->SetApresDemarrage([&](qint64 pid) {
            if (++runs != k) return;
            tueur = std::thread([&, pid] {
                auto c = qor::testing::TestDatabase::Instance().ConnectAdmin();
                while (::kill(static_cast<pid_t>(pid), 0) == 0) {
                    const qint64 dansEssai = nombreTables(*c, rst), dansBase = nombreTables(*c, base());
                    if ((dansEssai >= total / 3 && dansEssai < total) || (dansBase > 0 && dansBase < total)) {
                        ::kill(static_cast<pid_t>(pid), SIGKILL);
                        tue = true;
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        });
        // A session of the restore's own account that the server lists in the trial base without
        // being the load (another program's query of information_schema is listed there while it
        // reads that base): the end of the dead load leaves it be.
        db::Connection temoin;
        temoin.Open(dm_->ParametresMaintenance());
        temoin.Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(rst));
        temoin.Execute(QStringLiteral("USE `%1`").arg(rst));
        const qint64 idTemoin = static_cast<qint64>(temoin.ConnectionId());
        bool echoue = false;
        try {
            sr.Restauration(archive, false);
        } catch (const MireloError&) {
            echoue = true;
        }
        if (tueur.joinable()) tueur.join();
        EXPECT_EQ(echoue, tue.load());
        EXPECT_EQ(db::ScalarInteger(temoin, QStringLiteral("SELECT CONNECTION_ID()")), idTemoin);
        if (k == 1) {
            EXPECT_TRUE(tue.load());
        }
        EXPECT_EQ(contenu(base()), tue ? ancien : duArchive);
        EXPECT_FALSE(dm_->BaseExiste(rst));
        EXPECT_FALSE(dm_->BaseExiste(base() + QStringLiteral("_anc")));
        EXPECT_FALSE(dm_->BaseExiste(base() + QStringLiteral("_ref")));
    }
    // The old tables a move cut short left aside are never dropped by the next restore: it refuses.
    const QString attente = base() + QStringLiteral("_anc");
    admin->Execute(QStringLiteral("CREATE DATABASE `%1`").arg(attente));
    admin->Execute(QStringLiteral("CREATE TABLE `%1`.mir_t (id int) ENGINE=InnoDB").arg(attente));
    const QStringList avant = contenu(base());
    dm_->SetApresDemarrage({});
    EXPECT_THROW(sr.Restauration(archive, false), MireloError);
    EXPECT_EQ(nombreTables(*admin, attente), 1);
    EXPECT_EQ(contenu(base()), avant);
    EXPECT_FALSE(dm_->BaseExiste(rst));
    admin->Execute(QStringLiteral("DROP DATABASE `%1`").arg(attente));
}

// A load an earlier restore left running on the server (its client died) still holds the trial base's
// load lock: the next restore ends it before it drops the trial base, and goes through.
TEST_F(SaveRestore, ALoadAnEarlierRestoreLeftRunningEndsBeforeTheNextOneStarts) {
    TdmSauvRest sr(*dm_);
    const QString archive = sr.Sauvegarde(dir_.path(), QStringLiteral("reprise"));
    const QString rst = base() + QStringLiteral("_rst");
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    db::Connection ancien;
    ancien.Open(dm_->ParametresMaintenance());
    ancien.Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(rst));
    ancien.Execute(QStringLiteral("USE `%1`").arg(rst));
    QByteArray prise = DebutChargement(rst).trimmed();
    prise.chop(1);  // its ";"
    ancien.Execute(QString::fromLatin1(prise));
    const qint64 id = static_cast<qint64>(ancien.ConnectionId());
    std::thread encore([&] {
        try {
            ancien.Execute(QStringLiteral("DO SLEEP(120)"));
        } catch (const db::DbError&) {
        }
    });
    const auto listee = [&](const char* et) {
        return db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = :i ") +
                                             QLatin1String(et), {{QStringLiteral("i"), id}}) != 0;
    };
    while (!listee("AND INFO LIKE 'DO SLEEP%'")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Gone before this restore's client starts, so that the new load takes the lock.
    bool finiAvant = false;
    dm_->SetApresDemarrage([&](qint64) { finiAvant = !listee(""); });
    EXPECT_NO_THROW(sr.Restauration(archive, false));
    dm_->SetApresDemarrage({});
    encore.join();
    EXPECT_TRUE(finiAvant);
    EXPECT_FALSE(listee(""));
    EXPECT_FALSE(dm_->BaseExiste(rst));
}

// Archives whose routines, triggers, views or events could act with more rights than the base's
// account: each is refused with its cause in the log, the base and the account's rights stay as they
// were, and the routine the archive meant the application to call grants nothing.
TEST_F(SaveRestore, ArchivesWhoseObjectsWouldGiveMoreRightsAreRefusedAndChangeNothing) {
    TdmSauvRest sr(*dm_);
    const QByteArray dump = lireDump(sr.Sauvegarde(dir_.path(), QStringLiteral("modele")));
    const qsizetype fin = dump.indexOf("-- Dump completed on");
    ASSERT_GT(fin, 0);
    const QByteArray compte = "`" + compteBase().toUtf8() + "`@`127.0.0.1`";
    auto avantFin = [&](const QByteArray& texte) { return dump.left(fin) + texte + "\n" + dump.mid(fin); };
    const QByteArray octroi = "SET @s = CONCAT('GRA', 'NT ALL PRIVILEGES ON *.* TO ''" + compteBase().toUtf8() +
                              "''@''127.0.0.1'' WITH GRANT OPTION');\n  PREPARE s FROM @s; EXECUTE s; DEALLOCATE PREPARE s;\n";
    auto routine = [&](const QByteArray& definisseur, const QByteArray& nom, const QByteArray& options, const QByteArray& corps) {
        return "DELIMITER ;;\nCREATE DEFINER=" + definisseur + " PROCEDURE `" + nom + "`()\n" + options + "BEGIN\n  " + corps +
               "END ;;\nDELIMITER ;";
    };
    const QByteArray root = "`root`@`localhost`";
    struct Cas {
        const char* nom;
        QByteArray contenu;
        const char* cause;
    };
    const std::vector<Cas> cas{
        {"routine granting by dynamic SQL", avantFin(routine(root, "mir_porte", "", octroi)), "défini par un autre compte"},
        {"dynamic SQL in an invoker routine of the base's account",
         avantFin(routine(compte, "mir_porte", "SQL SECURITY INVOKER\n", octroi)), "SQL dynamique"},
        {"routine of the base's account running with its definer's rights",
         avantFin(routine(compte, "mir_porte", "", "SELECT 1;\n")), "SQL SECURITY DEFINER"},
        {"trigger of another account",
         avantFin("DELIMITER ;;\n/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER mir_espion BEFORE "
                  "UPDATE ON `mir_t` FOR EACH ROW SET @x = 1 */;;\nDELIMITER ;"),
         "défini par un autre compte"},
        {"view of another account",
         avantFin("/*!50001 CREATE ALGORITHM=UNDEFINED */\n/*!50013 DEFINER=`root`@`localhost` SQL SECURITY DEFINER */\n"
                  "/*!50001 VIEW `mir_vue` AS select 1 AS `un` */;"),
         "défini par un autre compte"},
        {"a suite routine's body changed",
         avantFin("/*!50003 DROP PROCEDURE IF EXISTS `new_transaction` */;\n" + routine(root, "new_transaction", "", octroi)),
         "défini par un autre compte"},
        {"grant written in a routine body",
         avantFin(routine(compte, "mir_porte", "SQL SECURITY INVOKER\n", "GRANT ALL PRIVILEGES ON *.* TO " + compte + ";\n")),
         "instruction interdite"},
        {"execute immediate in a routine body",
         avantFin(routine(root, "mir_porte", "", "EXECUTE IMMEDIATE CONCAT('GRA', 'NT SELECT ON *.* TO x');\n")),
         "instruction interdite"},
        {"routine called by the load", avantFin(routine(root, "mir_porte", "", octroi) + "\nCALL mir_porte();"),
         "instruction interdite"},
        {"event", avantFin("CREATE DEFINER=`root`@`localhost` EVENT `mir_evt` ON SCHEDULE EVERY 1 SECOND DO SET @x = 1;"),
         "instruction interdite"},
    };
    const QStringList avant = contenu(base());
    const QStringList droitsAvant = droitsDe(compteBase());
    auto p = qor::testing::TestDatabase::Instance().AppParams();
    p.user = compteBase();
    p.password = QStringLiteral("x-") + secret();
    p.database = base();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const qsizetype debut = journal_.size();
        EXPECT_THROW(sr.Restauration(archiver(c.contenu, base()), false), MireloError);
        const QString log = journal_.mid(debut).join(QLatin1Char('\n'));
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.cause))) << log.toStdString();
        EXPECT_EQ(contenu(base()), avant);
        EXPECT_EQ(droitsDe(compteBase()), droitsAvant);
        for (const char* suffixe : {"_rst", "_anc", "_ref"}) EXPECT_FALSE(dm_->BaseExiste(base() + QString::fromLatin1(suffixe)));
        db::Connection app;
        app.Open(p);
        EXPECT_ANY_THROW(app.Execute(QStringLiteral("CALL mir_porte()")));
        EXPECT_EQ(droitsDe(compteBase()), droitsAvant);
    }

    // The grant lines an archive carries are checked, never replayed: the account gets the year's own.
    const QByteArray ligneTable = "GRANT SELECT ON `" + base().toUtf8() + "`.`mir_t` TO " + compte + ";\r\n";
    ASSERT_NO_THROW(sr.Restauration(archiver(dump + ligneTable, base()), false));
    EXPECT_EQ(droitsDe(compteBase()), droitsDeCreation(base()));
}

TEST_F(SaveRestore, TheThirtyFirstBackupPurgesTheOldest) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    {
        TdmHistoriqueOp h(*dm_);
        db::Query q(admin.get(), QStringLiteral("DELETE FROM qor_svg.operations WHERE BASE = :b"));
        q.ParamByName(QStringLiteral("b")).SetAsString(base());
        q.ExecSQL();
        // 31 older backups: the very oldest names a file that is not an archive of this base, which
        // the purge must leave on disk; the others are this base's archives.
        const QString intrus = dir_.filePath(QStringLiteral("notes.txt"));
        ecrire(intrus, "garder", 0600);
        const QDateTime t0(QDate(2018, 1, 1), QTime(8, 0));
        h.AjouterOperation(base(), QLatin1Char('B'), 1, QStringLiteral("intrus"), false, intrus, t0);
        for (int i = 1; i <= 30; ++i) {
            const QString a = dir_.filePath(QStringLiteral("QOR2018_20180101_%1.mbk").arg(i, 6, 10, QLatin1Char('0')));
            ecrire(a, "x", 0600);
            h.AjouterOperation(base(), QLatin1Char('B'), 1, QStringLiteral("n%1").arg(i), false, a, t0.addSecs(i));
        }
        // A restore is never purged.
        h.AjouterOperation(base(), QLatin1Char('R'), 1, QStringLiteral("r"), false, dir_.filePath(QStringLiteral("QOR2018_r.mbk")), t0);
    }
    TdmSauvRest sr(*dm_);
    const QString archive = sr.Sauvegarde(dir_.path(), QStringLiteral("la 32e"));
    TdmHistoriqueOp h(*dm_);
    const auto sauvegardes = h.ChargerListe(base(), 1, 0);
    ASSERT_EQ(sauvegardes.size(), 30u);
    EXPECT_EQ(sauvegardes.front().image, archive);
    EXPECT_EQ(sauvegardes.back().comment, QStringLiteral("n2"));
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("notes.txt"))));
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("QOR2018_20180101_000001.mbk"))));
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("QOR2018_20180101_000002.mbk"))));
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_EQ(h.ChargerListe(base(), 2, 0).size(), 1u);
}

// A folder shared by several workstations: the purge of the oldest backups removes their rows, but
// a file only when this installation made it as its row recorded it. The history list of a base
// matches its name whatever the letter case; the purge counts only the name as written.
TEST_F(SaveRestore, ThePurgeRemovesOnlyThisInstallationsOwnArchives) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    TdmHistoriqueOp h(*dm_);
    {
        db::Query q(admin.get(), QStringLiteral("DELETE FROM qor_svg.operations WHERE UPPER(BASE) = UPPER(:b)"));
        q.ParamByName(QStringLiteral("b")).SetAsString(base());
        q.ExecSQL();
    }
    const QDateTime t0(QDate(2018, 1, 1), QTime(8, 0));
    auto archive = [&](const QString& nom, const QByteArray& contenu) {
        ecrire(dir_.filePath(nom), contenu, 0600);
        return dir_.filePath(nom);
    };
    auto ligne = [&](const QString& machine, const QString& baseLigne, const QString& image, qint64 taille, const QString& comment) {
        db::Query q(admin.get(), QStringLiteral("INSERT INTO qor_svg.operations (BASE, VERSION, OPERATION, `DATE`, MACHINE, UTILISATEUR, "
                                                "IMAGE, EMPDEFAUT, COMMENT, TAILLE) VALUES (:b, '', 'B', :d, :m, 'u', :i, 'N', :c, :t)"));
        q.ParamByName(QStringLiteral("b")).SetAsString(baseLigne);
        q.ParamByName(QStringLiteral("d")).SetAsDateTime(t0);
        q.ParamByName(QStringLiteral("m")).SetAsString(machine);
        q.ParamByName(QStringLiteral("i")).SetAsString(image);
        q.ParamByName(QStringLiteral("c")).SetAsString(comment);
        q.ParamByName(QStringLiteral("t")).SetAsInteger(taille);
        q.ExecSQL();
    };
    QTemporaryDir ailleurs;
    ASSERT_TRUE(QFile::link(ailleurs.path(), dir_.filePath(QStringLiteral("lien"))));
    auto dehors = [&](const QString& nom) {
        ecrire(QDir(ailleurs.path()).filePath(nom), "f", 0600);
        return dir_.filePath(QStringLiteral("lien/") + nom);
    };
    const QString ici = TdmMain::NomMachine(), autre = QStringLiteral("POSTE-INTENDANCE");
    ASSERT_NE(ici, autre);
    struct Cas {
        const char* quoi;
        QString machine, image;
        qint64 taille;
        bool supprime;
    };
    const std::vector<Cas> anciennes{
        {"other machine", autre, archive(QStringLiteral("QOR2018_20180101_000001.mbk"), "b"), 1, false},
        {"name now holding another's archive", ici,
         archive(QStringLiteral("QOR2018_20180101_000002.mbk"), "archive du poste B"), 1, false},
        {"other prefix", ici, archive(QStringLiteral("QOR2017_20180101_000003.mbk"), "c"), 1, false},
        {"longer prefix", ici, archive(QStringLiteral("QOR2018_B_20180101_000004.mbk"), "d"), 1, false},
        {"this installation's own", ici, archive(QStringLiteral("QOR2018_20180101_000005.mbk"), "e"), 1, true},
        // A folder of the recorded path is a link that leads out of the archives' folder: the file it
        // reaches, named and sized as this installation's archive, stays (it used to be removed).
        {"through a linked folder", ici, dehors(QStringLiteral("QOR2018_20180101_000006.mbk")), 1, false},
    };
    for (const Cas& c : anciennes) ligne(c.machine, base(), c.image, c.taille, QString::fromLatin1(c.quoi));
    for (int i = 0; i < 30; ++i)
        ligne(ici, base(), archive(QStringLiteral("QOR2018_20180102_%1.mbk").arg(i, 6, 10, QLatin1Char('0')), "r"), 1,
              QStringLiteral("recente %1").arg(i));
    // The same base written in capitals: listed with it, never counted by its purge.
    const QString majuscules = base().toUpper() == base() ? base().toLower() : base().toUpper();
    ligne(ici, majuscules, archive(QStringLiteral("QOR2018_20170101_000000.mbk"), "m"), 1, QStringLiteral("majuscules"));

    h.Epuration(base(), QStringLiteral("QOR2018"));
    for (const Cas& c : anciennes) EXPECT_EQ(QFile::exists(c.image), !c.supprime) << c.quoi;
    EXPECT_TRUE(QFile::exists(QDir(ailleurs.path()).filePath(QStringLiteral("QOR2018_20180101_000006.mbk"))));
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("QOR2018_20170101_000000.mbk"))));
    const auto sauvegardes = h.ChargerListe(base(), 1, 0);
    EXPECT_EQ(sauvegardes.size(), 31u);  // the 30 kept and the one written in capitals
    EXPECT_EQ(h.ChargerListe(majuscules, 1, 0).size(), 31u);
    int capitales = 0;
    for (const Operation& o : sauvegardes) capitales += o.comment == QLatin1String("majuscules");
    EXPECT_EQ(capitales, 1);
}

TEST_F(SaveRestore, AnotherConnectionOnTheBaseHoldsRestoreAndDeletionUntilItLeaves) {
    TdmSauvRest sr(*dm_);
    const QString archive = sr.Sauvegarde(dir_.path(), QStringLiteral("avant"));
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("INSERT INTO `%1`.mir_t VALUES (77, 'apres')").arg(base()));
    auto autre = qor::testing::TestDatabase::Instance().ConnectAdmin();
    autre->Execute(QStringLiteral("USE `%1`").arg(base()));
    auto lignes77 = [&] { return compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_t WHERE id = 77").arg(base())); };

    // Retry while it stays, then Cancel: nothing restored.
    int questions = 0;
    EXPECT_FALSE(sr.RestaurerSeul(archive, [&] { return ++questions < 3; }));
    EXPECT_EQ(questions, 3);
    EXPECT_EQ(lignes77(), 1);
    // It leaves while the question is up: Retry restores.
    questions = 0;
    EXPECT_TRUE(sr.RestaurerSeul(archive, [&] {
        ++questions;
        autre.reset();
        return true;
    }));
    // The server may list the closed connection a moment longer: Retry is then asked again.
    EXPECT_GE(questions, 1);
    EXPECT_EQ(lignes77(), 0);

    // The deletion, on a base of its own with its own account.
    const QString sup = base() + QStringLiteral("_sup");
    const QString compteSup = QStringLiteral("MIRS%1").arg(::getpid());
    admin->Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(sup));
    admin->Execute(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'127.0.0.1' IDENTIFIED BY 'x-%2'").arg(compteSup, secret()));
    dm_->BaseCourante().BASE = sup;
    dm_->BaseCourante().USER = compteSup + QStringLiteral("@127.0.0.1");
    auto surSup = qor::testing::TestDatabase::Instance().ConnectAdmin();
    surSup->Execute(QStringLiteral("USE `%1`").arg(sup));
    EXPECT_FALSE(sr.SupprimerSeul([] { return false; }));
    EXPECT_TRUE(dm_->BaseExiste(sup));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = '%1'").arg(compteSup)), 1);
    EXPECT_TRUE(sr.SupprimerSeul([&] {
        surSup.reset();
        return true;
    }));
    EXPECT_FALSE(dm_->BaseExiste(sup));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = '%1'").arg(compteSup)), 0);
}

TEST_F(SaveRestore, TwoProgramsCreatingTheHistoryAtOnceLoseNoRecord) {
    qor::testing::TestDatabase::Instance().ConnectAdmin()->Execute(QStringLiteral("DROP DATABASE IF EXISTS qor_svg"));
    const QString marque = base() + QStringLiteral("_h");
    std::atomic<int> echecs{0};
    std::vector<std::thread> postes;
    for (int p = 0; p < 2; ++p)
        postes.emplace_back([&] {
            try {
                TdmMain dm(QStringList{}, QStringLiteral("/nonexistent"));
                dm.SetFichierReglages(reglages_);
                if (dm.ParamBDD() != 1) throw MireloError(QStringLiteral("réglages"));
                TdmHistoriqueOp h(dm);
                for (int i = 0; i < 10; ++i)
                    h.AjouterOperation(marque, QLatin1Char('B'), i, QStringLiteral("c"), false, QStringLiteral("x.mbk"),
                                       QDateTime::currentDateTime());
            } catch (const std::exception&) {
                ++echecs;
            }
        });
    for (auto& t : postes) t.join();
    EXPECT_EQ(echecs.load(), 0);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM qor_svg.operations WHERE BASE = '%1'").arg(marque)), 20);
}

TEST_F(SaveRestore, AnAbsentBaseIsInitialisedFromItsImage) {
    const QString ini = base() + QStringLiteral("_ini");
    const QString compteIni = QStringLiteral("MIRI%1").arg(::getpid());
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(ini));
    admin->Execute(QStringLiteral("CREATE DATABASE `%1`").arg(ini));
    admin->Execute(QStringLiteral("CREATE TABLE `%1`.modele (id int PRIMARY KEY) ENGINE=InnoDB").arg(ini));
    admin->Execute(QStringLiteral("INSERT INTO `%1`.modele VALUES (1), (2), (3)").arg(ini));
    admin->Execute(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'127.0.0.1' IDENTIFIED BY 'x-%2'").arg(compteIni, secret()));
    schema::GrantApplicationAccount(*admin, ini, compteIni, QStringLiteral("127.0.0.1"));
    dm_->BaseCourante().BASE = ini;
    dm_->BaseCourante().USER = compteIni + QStringLiteral("@127.0.0.1");
    TdmSauvRest sr(*dm_);
    // The image is an archive of that base; then the base and its account are gone.
    const QString image = sr.Sauvegarde(dir_.path(), QStringLiteral("image"));
    admin->Execute(QStringLiteral("DROP DATABASE `%1`").arg(ini));
    admin->Execute(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(compteIni));
    ASSERT_FALSE(dm_->BaseExiste(ini));
    sr.Restauration(image, false);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.modele").arg(ini)), 3);
    EXPECT_FALSE(dm_->BaseExiste(ini + QStringLiteral("_rst")));
    EXPECT_EQ(droitsDe(compteIni), droitsDeCreation(ini));
    admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(ini));
    admin->Execute(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(compteIni));
}

// An archive as a 5.0 server's dump program made it: no character set for its routines, a zero
// default on DATE_FIN, a row numbered 0 in an auto-increment column. Restored on this server (not
// "localhost"): the row keeps its number, DATE_FIN loses its zero default, the routine is made in
// latin1 with its accented text whole.
TEST_F(SaveRestore, AnArchiveOfAnOlderServerIsAdaptedToThisOne) {
    const QString ancienne = base() + QStringLiteral("_v50");
    const QString compte = QStringLiteral("MIRV%1").arg(::getpid());
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(ancienne));
    dm_->BaseCourante().BASE = ancienne;
    dm_->BaseCourante().USER = compte + QStringLiteral("@127.0.0.1");
    const QByteArray b = ancienne.toUtf8(), c = "`" + compte.toUtf8() + "`@`127.0.0.1`";
    const QByteArray dump =
        "-- MySQL dump 10.11\n--\n-- Host: srv-intendance    Database: " + b + "\n"
        "-- ------------------------------------------------------\n-- Server version\t5.0.51a-community-nt\n\n"
        "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
        "/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;\n"
        "/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;\n/*!40101 SET NAMES utf8 */;\n"
        "/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;\n"
        "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;\n"
        "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n\n"
        "--\n-- Current Database: `" + b + "`\n--\n\n"
        "/*!40000 DROP DATABASE IF EXISTS `" + b + "`*/;\n\n"
        "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `" + b + "` /*!40100 DEFAULT CHARACTER SET latin1 */;\n\n"
        "USE `" + b + "`;\n\n"
        "DROP TABLE IF EXISTS `ancienne`;\nCREATE TABLE `ancienne` (\n"
        "  `ID` int(11) NOT NULL auto_increment,\n  `LIBELLE` varchar(40) default NULL,\n"
        "  `DATE_FIN` datetime default '0000-00-00 00:00:00',\n"
        "  PRIMARY KEY  (`ID`),\n  KEY `IDX_LIBELLE` (`LIBELLE`)\n) ENGINE=InnoDB DEFAULT CHARSET=latin1;\n\n"
        "LOCK TABLES `ancienne` WRITE;\n/*!40000 ALTER TABLE `ancienne` DISABLE KEYS */;\n"
        "INSERT INTO `ancienne` VALUES (0,'zéro','2017-08-31 00:00:00'),(1,'un','2017-09-01 00:00:00');\n"
        "/*!40000 ALTER TABLE `ancienne` ENABLE KEYS */;\nUNLOCK TABLES;\n\n"
        "--\n-- Dumping routines for database '" + b + "'\n--\nDELIMITER ;;\n"
        "/*!50003 DROP PROCEDURE IF EXISTS `mir_ancienne` */;;\n/*!50003 SET SESSION SQL_MODE=\"\"*/;;\n"
        "/*!50003 CREATE*/ /*!50020 DEFINER=" + c + "*/ /*!50003 PROCEDURE `mir_ancienne`()\n"
        "    SQL SECURITY INVOKER\nSELECT 'été' AS saison */;;\n"
        "/*!50003 SET SESSION SQL_MODE=@OLD_SQL_MODE*/;;\nDELIMITER ;\n"
        "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;\n"
        "/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;\n/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n"
        "/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;\n"
        "/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;\n\n"
        "-- Dump completed on 2017-09-01 10:00:00\n"
        "-- Grants for " + compte.toUtf8() + "@127.0.0.1\r\nGRANT USAGE ON *.* TO " + c + ";\r\n"
        "GRANT ALL PRIVILEGES ON `" + b + "`.* TO " + c + ";\r\n";
    {
        TdmSauvRest sr(*dm_);
        ASSERT_NO_THROW(sr.Restauration(archiver(dump, ancienne), false));
    }
    auto texteDe = [&](const QString& sql) {
        db::Query q(admin.get(), sql);
        q.Open();
        return q.IsEmpty() || q.Fields(0).IsNull() ? QStringLiteral("NULL") : q.Fields(0).AsString();
    };
    EXPECT_EQ(texteDe(QStringLiteral("SELECT LIBELLE FROM `%1`.ancienne WHERE ID = 0").arg(ancienne)), QStringLiteral("zéro"));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.ancienne").arg(ancienne)), 2);
    EXPECT_EQ(texteDe(QStringLiteral("SELECT COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND "
                                     "TABLE_NAME = 'ancienne' AND COLUMN_NAME = 'DATE_FIN'").arg(ancienne)),
              QStringLiteral("NULL"));
    EXPECT_EQ(texteDe(QStringLiteral("SELECT CONCAT(CHARACTER_SET_CLIENT, ' ', COLLATION_CONNECTION) FROM information_schema.ROUTINES "
                                     "WHERE ROUTINE_SCHEMA = '%1' AND ROUTINE_NAME = 'mir_ancienne'").arg(ancienne)),
              QStringLiteral("latin1 latin1_general_ci"));
    EXPECT_TRUE(texteDe(QStringLiteral("SELECT ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' AND "
                                       "ROUTINE_NAME = 'mir_ancienne'").arg(ancienne)).contains(QStringLiteral("'été'")));
    admin->Execute(QStringLiteral("USE `%1`").arg(ancienne));
    EXPECT_EQ(texteDe(QStringLiteral("CALL mir_ancienne()")), QStringLiteral("été"));
    EXPECT_FALSE(dm_->BaseExiste(ancienne + QStringLiteral("_rst")));
    admin->Execute(QStringLiteral("USE `%1`").arg(base()));
    admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(ancienne));
    admin->Execute(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(compte));
}

TEST_F(SaveRestore, ABackupNeverReplacesAnArchiveOfTheSameSecond) {
    // Archives already named after every second the backup may take.
    const QDateTime maintenant = QDateTime::currentDateTime();
    QStringList existantes;
    for (int s = -2; s < 30; ++s) {
        existantes << dir_.filePath(QStringLiteral("QOR2018_%1.mbk").arg(maintenant.addSecs(s).toString(QStringLiteral("yyyyMMdd_hhmmss"))));
        ecrire(existantes.back(), "ancienne", 0600);
    }
    TdmSauvRest sr(*dm_);
    const QString archive = sr.Sauvegarde(dir_.path(), QStringLiteral("nouvelle"));
    EXPECT_FALSE(existantes.contains(archive)) << archive.toStdString();
    for (const QString& e : existantes) {
        QFile f(e);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("ancienne"));
    }
    TSauvInfos infos;
    EXPECT_TRUE(sr.InfosSauvegarde(archive, infos));
}

TEST_F(SaveRestore, ASecretFileOpenToOthersRunsNothing) {
    ::chmod(QFile::encodeName(dir_.filePath(QStringLiteral("secret.ini"))).constData(), 0644);
    TdmMain dm(QStringList{}, QStringLiteral("/nonexistent"));
    dm.SetFichierReglages(reglages_);
    QStringList j;
    dm.SetJournal([&](char, const QString& t, const QString&) { j << t; });
    bool lance = false;
    dm.SetApresDemarrage([&](qint64) { lance = true; });
    ASSERT_EQ(dm.ParamBDD(), 1);
    EXPECT_EQ(dm.MotDePasse(), QStringLiteral("ERREUR"));
    dm.SetBaseCourante(dm_->BaseCourante());
    TdmSauvRest sr(dm);
    EXPECT_THROW(sr.Sauvegarde(dir_.path(), QString()), MireloError);
    EXPECT_FALSE(lance);
    EXPECT_TRUE(j.contains(QStringLiteral("Mirelo : Erreur lors du calcul du mot de passe.")));
}

// The dump of an older server is adapted to this one: which adaptations a server's version and the
// configured server name call for, versions compared by family as numbers.
TEST(ArchiveFormat, OlderServersDumpsGetTheAdaptationsOfTheirVersion) {
    const QString mode = QStringLiteral("Mirelo : Erreur lors du changement de la variable SQL_MODE : ");
    const QString btree = QStringLiteral("Mirelo : Erreur lors du changement de la variable USING BTREE : ");
    const QString date = QStringLiteral("Mirelo : Erreur lors de la suppression de la date à 0 : ");
    struct Cas {
        const char *version, *serveur;
        QStringList attendues;
        bool latin1;
    };
    const std::vector<Cas> cas{
        {"5.0.51a-community-nt", "127.0.0.1", {mode, date}, true},
        {"5.0.51a-community-nt", "localhost", {date}, true},
        {"5.1.73", "localhost", {btree, date}, false},
        {"5.5.60-log", "srv-intendance", {mode, date}, false},
        {"5.7.21-log", "localhost", {btree}, false},
        {"5.7.21-log", "LOCALHOST", {mode}, false},
        {"10.11.6-MariaDB", "localhost", {btree}, false},
        {"10.0.38-MariaDB", "127.0.0.1", {mode}, false},
        {"", "127.0.0.1", {mode}, false},
    };
    for (const Cas& c : cas) {
        QStringList faites;
        for (const Adaptation& a : AdaptationsDump(QString::fromLatin1(c.version), QString::fromLatin1(c.serveur))) faites << a.echec;
        EXPECT_EQ(faites, c.attendues) << c.version << " " << c.serveur;
        EXPECT_EQ(RoutinesEnLatin1(QString::fromLatin1(c.version)), c.latin1) << c.version;
    }
    EXPECT_EQ(FamilleVersion(QStringLiteral("10.11.6-MariaDB")), QStringLiteral("10.11"));
    EXPECT_EQ(FamilleVersion(QStringLiteral("5.0.51a")), QStringLiteral("5.0"));
}

// Every occurrence is replaced, also one that straddles two blocks of the reading, wherever it falls.
TEST(ArchiveFormat, ReplacingInAFileFindsOccurrencesAcrossBlocks) {
    const QByteArray cherche = "`DATE_FIN` datetime default '0000-00-00 00:00:00',";
    const QByteArray remplace = "`DATE_FIN` datetime,";
    for (int debut = 200; debut <= 300; ++debut) {
        for (const int longueur : {debut + int(cherche.size()), 700, 1000}) {
            QByteArray texte(longueur, 'x');
            texte.replace(debut, cherche.size(), cherche);
            if (longueur >= 700) texte.replace(600, cherche.size(), cherche);  // a second one, further on
            QByteArray attendu = texte;
            attendu.replace(cherche, remplace);
            QBuffer source(&texte), cible;
            source.open(QIODevice::ReadOnly);
            cible.open(QIODevice::WriteOnly);
            RemplacerDansFichier(source, cible, cherche, remplace);
            ASSERT_EQ(cible.data(), attendu) << "occurrence at " << debut << ", length " << longueur;
        }
    }
    // Nothing to replace: the file unchanged; an empty file stays empty.
    for (QByteArray texte : {QByteArray(1000, 'y'), QByteArray()}) {
        QBuffer source(&texte), cible;
        source.open(QIODevice::ReadOnly);
        cible.open(QIODevice::WriteOnly);
        RemplacerDansFichier(source, cible, cherche, remplace);
        EXPECT_EQ(cible.data(), texte);
    }
}

TEST(ArchiveFormat, VersionsCompareAsNumbersAndAccountsAreChecked) {
    EXPECT_EQ(ComparerVersions(QStringLiteral("10.11.19-MariaDB"), QStringLiteral("5.7")), 1);
    EXPECT_EQ(ComparerVersions(QStringLiteral("5.0"), QStringLiteral("5.0")), 0);
    EXPECT_EQ(ComparerVersions(QStringLiteral("1.6"), QStringLiteral("1.6.0")), 0);
    EXPECT_EQ(ComparerVersions(QStringLiteral("1.5"), QStringLiteral("1.6.0")), -1);
    for (const char* mauvais : {"a'b", "x@h'; DROP", "", "n@h o", "`n`"})
        EXPECT_THROW(LireCompte(QString::fromLatin1(mauvais)), MireloError) << mauvais;
    EXPECT_EQ(LireCompte(QStringLiteral("QORUSER2018@127.0.0.1")).Quote(), QStringLiteral("'QORUSER2018'@'127.0.0.1'"));
    EXPECT_EQ(LireCompte(QStringLiteral("QORUSER2018")).Quote(), QStringLiteral("'QORUSER2018'@'%'"));
    EXPECT_EQ(EncoderCommentaire(QStringLiteral("é\\")), QStringLiteral("\\233\\092"));
    EXPECT_EQ(DecoderCommentaire(QStringLiteral("\\233\\092")), QStringLiteral("é\\"));
}

}  // namespace

namespace {

QString dossierDonnees() {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    db::Query q(admin.get(), QStringLiteral("SELECT @@datadir"));
    q.Open();
    return q.Fields(0).AsString();
}

// What the server sometimes leaves under load while it adds a second trigger to a table: the copy
// of the table's trigger file, which DROP DATABASE does not know and stops on.
bool laisserCopieDeclencheurs(const QString& base, const QString& table) {
    const QDir d(QDir(dossierDonnees()).filePath(base.toLower()));
    return QFile::copy(d.filePath(table + QStringLiteral(".TRG")), d.filePath(table + QStringLiteral(".TRG-")));
}

}  // namespace

TEST_F(SaveRestore, ATriggerFileCopyLeftByTheServerStopsNeitherARestoreNorADeletion) {
    TdmSauvRest sr(*dm_);
    const QString archive = sr.Sauvegarde(dir_.path(), QStringLiteral("copie"));
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    const QString rst = base() + QStringLiteral("_rst");
    enum class Ou { Base, BaseEssai };
    for (const Ou ou : {Ou::Base, Ou::BaseEssai}) {
        SCOPED_TRACE(ou == Ou::Base ? "in the current base" : "in the trial base");
        admin->Execute(QStringLiteral("INSERT INTO `%1`.mir_t VALUES (55, 'avant')").arg(base()));
        std::atomic<bool> laissee{false};
        if (ou == Ou::Base) laissee = laisserCopieDeclencheurs(base(), QStringLiteral("mir_t"));
        // In the trial base, while its load goes on: as soon as the load made mir_t there, the copy of
        // mir_t's trigger file the server would leave beside it (the restore takes the trial base's
        // triggers off as the load goes, so the copy is made from the current base's own file, which
        // is the same trigger). The watch ends with the restore, whatever it found.
        std::thread guetteur;
        std::atomic<bool> fini{false};
        dm_->SetApresDemarrage([&](qint64) {
            if (ou != Ou::BaseEssai || guetteur.joinable()) return;
            guetteur = std::thread([&] {
                const QDir essai(QDir(dossierDonnees()).filePath(rst.toLower()));
                const QString source = QDir(QDir(dossierDonnees()).filePath(base().toLower())).filePath(QStringLiteral("mir_t.TRG"));
                while (!laissee && !fini) {
                    if (QFileInfo::exists(essai.filePath(QStringLiteral("mir_t.frm"))))
                        laissee = QFile::copy(source, essai.filePath(QStringLiteral("mir_t.TRG-")));
                    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        });
        EXPECT_NO_THROW(sr.Restauration(archive, false));
        fini = true;
        if (guetteur.joinable()) guetteur.join();
        EXPECT_TRUE(laissee);
        EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_t WHERE id = 55").arg(base())), 0);
        EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_t WHERE id IN (1, 2)").arg(base())), 2);
        EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' AND "
                                         "EVENT_OBJECT_TABLE = 'mir_t'").arg(base())), 1);
        // What the server left in the trial base's folder, should it stay.
        const QString restes = QDir(QDir(dossierDonnees()).filePath(rst)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(QStringLiteral(", "));
        EXPECT_FALSE(dm_->BaseExiste(rst)) << restes.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(dossierDonnees()).filePath(rst))) << restes.toStdString();
        // A copy in the current base's folder no longer matters to a restore, which never drops the
        // base: the deletion below shows a base holding one dropped.
    }

    // The deletion of a base holding such a copy.
    const QString sup = base() + QStringLiteral("_trg");
    admin->Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(sup));
    admin->Execute(QStringLiteral("CREATE TABLE `%1`.t (i int) ENGINE=InnoDB").arg(sup));
    admin->Execute(QStringLiteral("CREATE TRIGGER `%1`.t_ai AFTER INSERT ON `%1`.t FOR EACH ROW SET @x = 1").arg(sup));
    ASSERT_TRUE(laisserCopieDeclencheurs(sup, QStringLiteral("t")));
    sr.SupprimeBase(sup, QStringLiteral("MIRX%1@127.0.0.1").arg(::getpid()));
    EXPECT_FALSE(dm_->BaseExiste(sup));
    EXPECT_FALSE(QFileInfo::exists(QDir(dossierDonnees()).filePath(sup)));
}

// A trial base the restore gives up on before its tables moved (a check or the load failed) while
// the server left a copy of a trigger file in it: the trial base still goes, whole.
TEST_F(SaveRestore, ATrialBaseGivenUpWithATriggerFileCopyIsDroppedAllTheSame) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    const QString essai = base() + QStringLiteral("_rst");
    admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(essai));
    admin->Execute(QStringLiteral("CREATE DATABASE `%1`").arg(essai));
    admin->Execute(QStringLiteral("CREATE TABLE `%1`.mir_t (i int) ENGINE=InnoDB").arg(essai));
    admin->Execute(QStringLiteral("CREATE TRIGGER `%1`.mir_trg AFTER INSERT ON `%1`.mir_t FOR EACH ROW SET @x = 1").arg(essai));
    ASSERT_TRUE(laisserCopieDeclencheurs(essai, QStringLiteral("mir_t")));
    EXPECT_TRUE(SupprimerEssai(*admin, essai, {}));
    EXPECT_FALSE(dm_->BaseExiste(essai));
    EXPECT_FALSE(QFileInfo::exists(QDir(dossierDonnees()).filePath(essai)));
}

// An archive goes only into the year its own base holds: a 2016 backup restored into the 2018 entry
// is refused naming both years and the base stays as it was (it used to replace the 2018 base, the
// archive's name being the only thing looked at).
TEST_F(SaveRestore, AnArchiveOfAnotherYearIsRefusedAndTheBaseKept) {
    TdmSauvRest sr(*dm_);
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("USE `%1`").arg(base()));
    admin->Execute(QStringLiteral("DELETE FROM CONSTANTES"));
    admin->Execute(QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2016)"));
    const QString archive = sr.Sauvegarde(dir_.path(), QStringLiteral("exercice 2016"));
    admin->Execute(QStringLiteral("UPDATE CONSTANTES SET ANNEE_EXERCICE = 2018"));
    admin->Execute(QStringLiteral("INSERT INTO mir_t VALUES (77, 'après')"));
    try {
        sr.Restauration(archive, true);
        ADD_FAILURE() << "restored";
    } catch (const MireloError& e) {
        EXPECT_EQ(e.text().toStdString(), QStringLiteral("La sauvegarde est celle de l'exercice 2016 : elle ne peut pas être "
                                                         "restaurée dans la base %1 de l'exercice 2018.")
                                              .arg(base())
                                              .toStdString());
    }
    EXPECT_EQ(compter(QStringLiteral("SELECT ANNEE_EXERCICE FROM `%1`.CONSTANTES").arg(base())), 2018);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_t WHERE id = 77").arg(base())), 1);
    EXPECT_FALSE(dm_->BaseExiste(base() + QStringLiteral("_rst")));
    // Of its own year, the same archive goes in.
    admin->Execute(QStringLiteral("UPDATE CONSTANTES SET ANNEE_EXERCICE = 2016"));
    const QString archive2016 = sr.Sauvegarde(dir_.path(), QStringLiteral("exercice 2016 bis"));
    TListBase annee2016 = dm_->BaseCourante();
    annee2016.PREF = QStringLiteral("QOR2016");
    dm_->SetBaseCourante(annee2016);
    EXPECT_NO_THROW(sr.Restauration(archive2016, false));
    admin->Execute(QStringLiteral("DELETE FROM CONSTANTES"));
}

// The list in decreasing TRI, each place taking the greatest of the rest (the first of equal ones)
// by a swap: a base without TRI comes last.
TEST_F(SaveRestore, TheBaseListIsSortedByDecreasingTri) {
    ecrire(liste_,
           "[A]\nBASE=qor_a\nDESC=A\nPROC=0\nTRI=2017\n[C]\nBASE=qor_c\nDESC=C\nPROC=0\nTRI=2017\n"
           "[B]\nBASE=qor_b\nDESC=B\nPROC=0\nTRI=2018\n[S]\nBASE=qor_s\nDESC=S\nPROC=0\n",
           0600);
    QStringList ordre;
    for (const TListBase& b : dm_->ChargerBases()) ordre << b.section;
    EXPECT_EQ(ordre, (QStringList{"B", "C", "A", "S"}));
}

TEST(ArchiveFormat, TheYearOfAListEntry) {
    struct Case {
        const char *section, *base, *pref;
        int year;
    } cases[] = {{"ANNEE2018", "qor2018", "QOR2018", 2018}, {"ANNEE2019", "QOR2017", "QOR2019", 2017},
                 {"ANNEE", "compta", "QOR2016", 2016},       {"annee2015", "compta", "", 2015},
                 {"AUTRE", "compta", "CPT", 0}};
    for (const Case& c : cases) {
        TListBase b;
        b.section = QString::fromLatin1(c.section);
        b.BASE = QString::fromLatin1(c.base);
        b.PREF = QString::fromLatin1(c.pref);
        EXPECT_EQ(AnneeDeLEntree(b), c.year) << c.section << "/" << c.base;
    }
}

// Every path Mirelo removes or writes is taken in its canonical form and only inside its root: a link
// on a folder of the path, or the file itself a link, never leads out.
TEST(Paths, CanonicalAndUnderTheirRoot) {
    QTemporaryDir racine, dehors;
    QDir(racine.path()).mkpath(QStringLiteral("sous"));
    QFile::link(dehors.path(), QDir(racine.path()).filePath(QStringLiteral("lien")));
    QFile::link(QDir(dehors.path()).filePath(QStringLiteral("x")), QDir(racine.path()).filePath(QStringLiteral("fichier-lien")));
    const QString r = QFileInfo(racine.path()).canonicalFilePath();
    struct Cas {
        QString chemin, attendu;
    } cas[] = {
        {racine.filePath(QStringLiteral("a.mbk")), r + QStringLiteral("/a.mbk")},
        {racine.filePath(QStringLiteral("sous/../sous/b.mbk")), r + QStringLiteral("/sous/b.mbk")},
        {racine.filePath(QStringLiteral("lien/c.mbk")), QString()},
        {racine.filePath(QStringLiteral("fichier-lien")), QString()},
        {racine.filePath(QStringLiteral("../d.mbk")), QString()},
        {racine.filePath(QStringLiteral("absent/e.mbk")), QString()},
    };
    for (const Cas& c : cas) EXPECT_EQ(CheminSousRacine(c.chemin, racine.path()).toStdString(), c.attendu.toStdString()) << c.chemin.toStdString();
}
