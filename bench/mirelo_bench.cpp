// Backup and restore of a year base holding 200 000 entry lines (20 000 entries of ten lines; 1 000 000
// with QOR_BENCH_PLEIN=1),
// with the real mariadb-dump and mariadb, as a maintenance account this bench creates: the dump alone,
// the whole backup (dump, rights, encrypted archive), then the restore (the archive inflated as its
// dump goes, judged line by line, into the one load into the trial base, the trial base's triggers
// taken off during the load, the check of its objects, the move of its tables under the base's name). The anchor is one plain load of the same dump by the
// same client into a base of its own, run before the restore and after it (RATIO against their mean).
// Run through scripts/bench.
//   Prints, <n> the lines' count (2e5 or 1e6), TIME mirelo-dump-<n>, mirelo-archive-<n>, mirelo-backup-<n>,
//   mirelo-load-<n> (the mean), mirelo-load-before-restore-<n>, mirelo-load-after-restore-<n>,
//   mirelo-restore-<n>, mirelo-restore-before-load-<n> (from the restore's start to its load's),
//   mirelo-restore-own-load-<n> (its load), mirelo-restore-after-load-<n> (from its load's end) <s> and
//   RATIO mirelo-restore-<n> <restore s> <plain load s> <ratio>.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "db/year_database.h"
#include "mirelo/archive_format.h"
#include "mirelo/mirelo_main.h"
#include "mirelo/save_restore.h"
#include "platform/db/query.h"
#include "platform/zip/zip_archive.h"

using namespace qor;

namespace {

double seconds(qint64 ns) { return static_cast<double>(ns) / 1e9; }

// Ten lines an entry.
const int kEcritures = bench::Taille(20000, 100000);
const int kLignes = 10 * kEcritures;

void ecrire(const QString& chemin, const QByteArray& contenu) {
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write settings");
    f.write(contenu);
    f.close();
    ::chmod(QFile::encodeName(chemin).constData(), 0600);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        auto& tdb = qor::testing::TestDatabase::Instance();
        const QString base = tdb.Name();
        auto admin = tdb.ConnectAdmin();
        QString secret = QStringLiteral("Mb");
        for (int i = 0; i < 24; ++i) secret += QLatin1Char("abcdefghjkmnpqrstuvwxyz23456789"[QRandomGenerator::system()->bounded(31)]);
        admin->Execute(QStringLiteral("CREATE USER IF NOT EXISTS 'KlvInst'@'127.0.0.1' IDENTIFIED BY '%1'").arg(secret));
        admin->Execute(QStringLiteral("ALTER USER 'KlvInst'@'127.0.0.1' IDENTIFIED BY '%1'").arg(secret));
        admin->Execute(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO 'KlvInst'@'127.0.0.1' WITH GRANT OPTION"));
        admin->Execute("USE `" + base + "`");
        admin->Execute(
            "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
            "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
        admin->Execute(
            "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) "
            "SELECT seq, '0750001A', CONCAT(1 + (seq - 1) DIV 125, LPAD((seq - 1) MOD 125, 3, '0')), "
            "CONCAT('Compte ', seq), 1 + (seq - 1) DIV 125 FROM seq_1_to_1000");
        {
            // In bulk: the entries, then their lines with their entries' copied values, then the drafts' numbers.
            bench::EnMasse masse(*admin, {QStringLiteral("ECRITURES"), QStringLiteral("LIGNES_ECRITURES")});
            admin->Execute(QStringLiteral(
                "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
                "DATE_SAISIE, ORIGINE) SELECT seq, '0750001A', 'G', %1 + 1 - seq, IF(seq MOD 2 = 0, 0, NULL), "
                "'2018-01-01' + INTERVAL (seq MOD 150) DAY, 'OC' FROM seq_1_to_%1").arg(kEcritures));
            bench::InsererLignesEcritures(
                *admin, QStringLiteral("LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT"),
                QStringLiteral("SELECT seq, 1 + (seq - 1) DIV 10, 1 + (seq * 7919) MOD 1000, 1 + (seq - 1) MOD 10, "
                               "CONCAT('PIECE ', seq), IF(seq MOD 2 = 0, (seq MOD 997) + 0.25, NULL), "
                               "IF(seq MOD 2 = 1, (seq MOD 997) + 0.25, NULL) FROM seq_1_to_%1")
                    .arg(kLignes));
            bench::RecopierEcritures(*admin);
        }

        QTemporaryDir dir;
        const QString secretFile = dir.filePath(QStringLiteral("secret.ini"));
        ecrire(secretFile, "[MAINTENANCE]\nMOT_DE_PASSE=" + secret.toUtf8() + "\n");
        const QString liste = dir.filePath(QStringLiteral("bases.ini"));
        ecrire(liste, "[ANNEE]\nBASE=" + base.toUtf8() + "\nUSER=QORUSER2018@127.0.0.1\nPREF=QOR2018\nDESC=Bench\nPROC=0\nVER=1.6\n");
        const QString reglages = dir.filePath(QStringLiteral("reglages.ini"));
        ecrire(reglages, "[SOFTWARE\\Kelvane\\Mirelo]\nINI_LOC=" + liste.toUtf8() + "\nSRV_LOC=127.0.0.1\nPORT_LOC=" +
                             qgetenv("QOR_TEST_DB_PORT") + "\nSECRET_LOC=" + secretFile.toUtf8() + "\n");
        mirelo::TdmMain dm({}, QStringLiteral("/nonexistent"));
        dm.SetFichierReglages(reglages);
        dm.SetJournal([](char, const QString& t, const QString&) { std::fprintf(stderr, "%s\n", qPrintable(t)); });
        if (dm.ParamBDD() != 1) throw std::runtime_error("settings");
        dm.SetBaseCourante(dm.ChargerBases().at(0));

        // The dump alone, as the backup runs it.
        QElapsedTimer t;
        t.start();
        const QString dump = dm.NomFichierTemp();
        const auto r = dm.Executer(dm.TrouverOutil(QStringLiteral("mariadb-dump")),
                                   {QStringLiteral("--add-drop-database"), QStringLiteral("--single-transaction"),
                                    QStringLiteral("--disable-keys"), QStringLiteral("--routines"), QStringLiteral("--triggers"),
                                    QStringLiteral("--quick"), QStringLiteral("--result-file=") + dump, QStringLiteral("--databases"), base});
        const qint64 dumpNs = t.nsecsElapsed();
        if (r.code != 0) throw std::runtime_error("dump failed");
        const qint64 tailleDump = QFileInfo(dump).size();
        QFile::remove(dump);

        mirelo::TdmSauvRest sr(dm);
        t.restart();
        const QString archive = sr.Sauvegarde(dir.path(), QStringLiteral("bench"));
        const qint64 sauvegardeNs = t.nsecsElapsed();

        // The anchor: one plain load of the same dump, its database lines renamed for a base of its own,
        // run once before the restore and once after it (the server's state drifts: the fixture's
        // pages are still being written at first), the restore compared with their mean.
        const QString rst = base + QStringLiteral("_rst");
        const QString entreeRst = dm.NomFichierTemp(QStringLiteral(".sql"));
        {
            auto z = zip::ZipArchive::Open(archive, zip::ZipArchive::Mode::Read);
            const QString entree = z->Entries().front().name;
            zip::ZipLimits limites;
            limites.maxRatio = 1000;
            const QByteArray texte = z->Read(entree, mirelo::MotDePasseArchive(entree).toLatin1(), limites);
            QFile a(entreeRst);
            if (!a.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the load");
            const QByteArray ancien = "`" + base.toLatin1() + "`", nouveau = "`" + rst.toLatin1() + "`";
            for (qsizetype debut = 0; debut < texte.size();) {
                qsizetype finLigne = texte.indexOf('\n', debut);
                finLigne = finLigne < 0 ? texte.size() : finLigne + 1;
                QByteArray ligne = texte.mid(debut, finLigne - debut);
                debut = finLigne;
                if (ligne.startsWith("-- Dump completed on")) break;
                if (ligne.startsWith("/*!40000 DROP DATABASE IF EXISTS ")) continue;
                if (mirelo::LigneDeBase(ligne)) ligne.replace(ancien, nouveau);
                a.write(ligne);
            }
        }
        const QString client = dm.TrouverOutil(QStringLiteral("mariadb"));
        auto chargementSimple = [&] {
            QElapsedTimer c;
            c.start();
            if (dm.Executer(client, {QStringLiteral("--sandbox"), QStringLiteral("--batch")}, entreeRst).code != 0)
                throw std::runtime_error("plain load failed");
            const qint64 ns = c.nsecsElapsed();
            schema::DropDatabase(dm.Connexion(), rst);
            return ns;
        };
        const qint64 chargementAvantNs = chargementSimple();

        std::vector<qint64> departs, fins;
        dm.SetApresDemarrage([&](qint64) { departs.push_back(t.nsecsElapsed()); });
        dm.SetApresFin([&] { fins.push_back(t.nsecsElapsed()); });
        t.restart();
        sr.Restauration(archive, false);
        const qint64 restaurationNs = t.nsecsElapsed();
        if (departs.size() != 1 || fins.size() != 1) throw std::runtime_error("unexpected client runs");
        auto verifier = [&](const char* quand) {
            db::Query q(admin.get(), QStringLiteral("SELECT COUNT(*) FROM `%1`.LIGNES_ECRITURES").arg(base));
            q.Open();
            if (q.Fields(0).AsInteger() != kLignes) throw std::runtime_error(std::string("lines lost by the ") + quand);
        };
        verifier("restore");
        dm.SetApresDemarrage({});
        dm.SetApresFin({});

        const qint64 chargementApresNs = chargementSimple();
        const qint64 chargementNs = (chargementAvantNs + chargementApresNs) / 2;
        QFile::remove(entreeRst);
        const char* n = kLignes == 1000000 ? "1e6" : "2e5";
        std::printf("dump %.1f MB, archive %.1f MB\n", static_cast<double>(tailleDump) / 1e6,
                    static_cast<double>(QFileInfo(archive).size()) / 1e6);
        std::printf("TIME mirelo-dump-%s %.2f\n", n, seconds(dumpNs));
        std::printf("TIME mirelo-archive-%s %.2f\n", n, seconds(sauvegardeNs - dumpNs));
        std::printf("TIME mirelo-backup-%s %.2f\n", n, seconds(sauvegardeNs));
        std::printf("TIME mirelo-load-%s %.2f\n", n, seconds(chargementNs));
        std::printf("TIME mirelo-load-before-restore-%s %.2f\n", n, seconds(chargementAvantNs));
        std::printf("TIME mirelo-load-after-restore-%s %.2f\n", n, seconds(chargementApresNs));
        std::printf("TIME mirelo-restore-%s %.2f\n", n, seconds(restaurationNs));
        std::printf("TIME mirelo-restore-before-load-%s %.2f\n", n, seconds(departs.front()));
        std::printf("TIME mirelo-restore-own-load-%s %.2f\n", n, seconds(fins.front() - departs.front()));
        std::printf("TIME mirelo-restore-after-load-%s %.2f\n", n, seconds(restaurationNs - fins.front()));
        std::printf("RATIO mirelo-restore-%s %.2f %.2f %.2f\n", n, seconds(restaurationNs), seconds(chargementNs),
                    seconds(restaurationNs) / seconds(chargementNs));
        admin->Execute(QStringLiteral("DROP USER IF EXISTS 'KlvInst'@'127.0.0.1'"));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mirelo_bench: %s\n", e.what());
        return 1;
    }
}
