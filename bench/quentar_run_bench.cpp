// The installation run and its neighbours: a run of 20 applications of 5 components each (100
// programs started, their logs read, 20 uninstall zips written) below a throw-away root; the check of
// connected users with 200 connections open on the suite's bases (the benches' server); the complete
// removal of a package whose zip holds 2 000 uninstall files. Run through scripts/bench.
//   Prints TIME quentar-run-20x5 <s>, quentar-connections-200 <s>, quentar-removal-2000 <s>.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/db/connection.h"
#include "platform/file/whole_file.h"
#include "platform/text/codepage.h"
#include "quentar/base/zip_container.h"
#include "quentar/removal/removal.h"
#include "quentar/run/installation_run.h"

using namespace qor::quentar;

namespace {

// The parent folder is made first, so callers can name a file in a folder that does not exist yet.
// mkpath also succeeds when the folder is already there, which lets the 2 000 files of the removal
// share one.
void Ecrire(const QString& chemin, const QByteArray& octets) {
    QDir().mkpath(QFileInfo(chemin).path());
    qor::file::WriteWholeFile(chemin, {octets});
}

// Each line ends in CR LF, the last one included: {"a", "b"} gives "a\r\nb\r\n" before the
// encoding to CP1252.
void EcrireInf(const QString& chemin, const QStringList& lignes) {
    Ecrire(chemin, qor::encodeCodePage(lignes.join("\r\n") + "\r\n", "CP1252"));
}

double Secondes(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Everything the bench writes to disk for the run lies below this folder, which its destructor
    // removes on the early returns too.
    QTemporaryDir racine;
    const QString r = racine.path();
    qputenv("QOR_SYSTEM_CONFIG_DIR", "/etc/qor");
    // A mount table in the format of Linux's mountinfo, with a single ext4 file system mounted on
    // /. It is written before the Installation is built on the same root.
    Ecrire(r + "/proc/self/mountinfo", "30 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    const Installation inst(r);
    inst.EcrireRegistre("HKLM", kCleInstallation, "Local", "C:");

    // 20 applications × 5 components, each component a program run that copies its signature.
    const QString cat = r + "/Catalogue";
    // For the argument RevOzara/A3/C2 the script creates that file below $QUENTAR_RACINE, writes
    // inst.KLV beside itself and C2.dat in $KLV_INST_TEMP. Both are written with >, so a later
    // component replaces the inst.KLV of the one before, and the five .dat names come back for
    // each application.
    Ecrire(cat + "/inst.sh", "#!/bin/sh\nmkdir -p \"$QUENTAR_RACINE/$(dirname \"$1\")\" && echo 1 > \"$QUENTAR_RACINE/$1\"\n"
                             "echo \"copie de $1\" > \"$(dirname \"$0\")/inst.KLV\"\necho u > \"$KLV_INST_TEMP/$(basename \"$1\").dat\"\n");
    ::chmod(QFile::encodeName(cat + "/inst.sh").constData(), 0755);
    QStringList catalogue = {"[Groupes]", "Nom: QOR ; NomLong: QOR ; Ordre: 1", "[Applications]"};
    for (int a = 0; a < 20; ++a) {
        const QString nom = QString("A%1").arg(a);
        catalogue << "Nom: " + nom + " ; Groupe: QOR ; Info: " + nom + ".inf";
        QStringList inf = {"[Application]", "Nom=" + nom, "NomLong=Application " + nom, "[Composants]"};
        QStringList noms;
        for (int c = 0; c < 5; ++c) {
            const QString n = QString("C%1").arg(c);
            noms << n;
            // Action and Signature must name the same file, once with slashes for the shell and
            // once with backslashes after {Unite}: the file the script creates is the one the
            // signature looks at.
            inf << "Nom: " + n + " ; Action: inst.sh RevOzara/" + nom + "/" + n + " ; Signature: {Unite}\\RevOzara\\" + nom + "\\" + n;
        }
        // The section lists C0 to C4 for the Client type, the one chosen for the list below.
        inf << "[Client]" << "Composants=" + noms.join(' ');
        EcrireInf(cat + "/" + nom + ".inf", inf);
    }
    EcrireInf(cat + "/catalog.inf", catalogue);
    TParamInstall param(inst);
    param.chemin = "C:\\RevOzara\\KLV_Inst\\Param\\Klv_Inst.ini";
    catalogue::TListAppliTarsk liste(inst, param);
    if (!liste.LireCatalogue(cat + "/catalog.inf")) {
        std::fprintf(stderr, "catalogue: %s\n", qPrintable(liste.Erreur()));
        return 1;
    }
    // This has to follow the reading of the catalogue: the name looked up is the one its [Groupes]
    // section declares, and the result is dereferenced.
    param.ChoisirUniteGroupe(*param.ChercherGroupe("QOR"), "C:");
    liste.type = catalogue::TypeInstall::Client;
    for (auto& e : liste.entrees)
        for (auto& c : e->composants) c->selectionne = true;
    run::TSessionInstallation session(liste, cat, "/usr/bin/quentar");
    // The timer starts once the session is built, so only Installer is measured. The TIME line is
    // printed before the result is tested and so appears for a failed run as well.
    QElapsedTimer t;
    t.start();
    const bool ok = session.Installer();
    std::printf("TIME quentar-run-20x5 %.3f\n", Secondes(t));
    if (!ok) {
        std::fprintf(stderr, "run failed:\n%s\n", qPrintable(liste.journal.join('\n')));
        return 1;
    }

    // The connected-users check with 200 connections on the suite's bases.
    const QString socket = qEnvironmentVariable("QOR_TEST_DB_SOCKET");
    // toUInt gives 0 for a variable that is unset or not a number. The whole check is then
    // skipped, without a TIME line, and the bench goes on to the removal.
    const unsigned port = qEnvironmentVariable("QOR_TEST_DB_PORT").toUInt();
    if (!socket.isEmpty() && port != 0) {
        qor::db::ConnectionParams admin;
        admin.unixSocket = socket;
        admin.user = "root";
        qor::db::Connection a;
        a.Open(admin);
        a.Execute("CREATE DATABASE IF NOT EXISTS qor_bench_connexions");
        run::ServeurMySQL s;
        s.port = port;
        s.socket = socket;
        // The process id keeps the account names of two benches running at once apart. The same
        // name is needed again for the DROP USER.
        const QString compte = QString("KlvB%1").arg(QCoreApplication::applicationPid());
        run::TComptesServeur comptes(s, r + "/maintenance.secret", compte);
        comptes.PreparerComptes();
        std::vector<std::unique_ptr<qor::db::Connection>> ouvertes;
        // The vector owns the connections and so keeps them open during the check. The server must
        // accept more than 200 at once, since the administrator's is open too.
        for (int i = 0; i < 200; ++i) {
            auto c = std::make_unique<qor::db::Connection>();
            qor::db::ConnectionParams p = admin;
            p.database = "qor_bench_connexions";
            c->Open(p);
            ouvertes.push_back(std::move(c));
        }
        QString question;
        t.restart();
        // The callback answers yes and keeps the last question asked, whose text is tested further
        // down for the base's name.
        run::VerifierConnexions(comptes, [&](const QString& q) { question = q; return true; }, [](const QString&) {});
        std::printf("TIME quentar-connections-200 %.3f\n", Secondes(t));
        ouvertes.clear();
        // The base and the account are dropped before the question is tested, so a failed check
        // does not leave them on the server.
        a.Execute("DROP DATABASE qor_bench_connexions");
        a.Execute(QString("DROP USER '%1'@'127.0.0.1'").arg(compte));
        if (!question.contains("qor_bench_connexions")) {
            std::fprintf(stderr, "the check did not see the bases in use\n");
            return 1;
        }
    }

    // The complete removal of a package whose zip holds 2 000 uninstall files.
    inst.EcrireRegistre("HKLM", kCleInstallation, "Monoposte", "O");
    const QString zipChemin = inst.Resoudre("C:\\ZuvErov\\KLV_Inst\\UnInstal\\Monopost\\P.zip");
    QDir().mkpath(QFileInfo(zipChemin).path());
    {
        // The source files vanish with this folder at the end of the block, so the zip has to be
        // saved inside it.
        QTemporaryDir tmp;
        TConteneurZip zip(QDir::tempPath());
        zip.Ouvrir(zipChemin);
        zip.DefinirDossier("P");
        QStringList fichiers;
        for (int i = 0; i < 2000; ++i) {
            // The number is padded to four digits: 7 gives f0007.dat, and the last file is
            // f1999.dat.
            const QString f = tmp.filePath(QString("f%1.dat").arg(i, 4, 10, QLatin1Char('0')));
            Ecrire(f, QByteArray(200, 'x'));
            fichiers << f;
        }
        zip.AjouterListe(fichiers);
        // The folder is changed between the two additions: the data files go in under P, the P.inf
        // after the change.
        zip.DefinirDossier(QString());
        EcrireInf(tmp.filePath("P.inf"), {"[Application]", "Nom=P", "[Composants]", "Nom: X ; Action: x", "[Monoposte]", "Composants=X"});
        zip.Ajouter(tmp.filePath("P.inf"));
        zip.Enregistrer();
    }
    // The answers are fixed so that the removal runs without a user; errors go to stderr.
    removal::Boites b;
    b.erreur = [](const QString& m) { std::fprintf(stderr, "%s\n", qPrintable(m)); };
    b.question = [](const QString&) { return true; };
    b.avertissement = [](const QString&) { return true; };
    b.choisirType = [](const QString&) { return 2; };
    removal::TUnInstalleur u(inst, &param, catalogue::TypeInstall::Monoposte, b, cat);
    t.restart();
    // Retirer runs only if Lister succeeded, and the time covers both. The exit code also requires
    // the zip to be gone from the disk.
    const bool retire = u.Lister() && u.Retirer(u.Trouver("P"));
    std::printf("TIME quentar-removal-2000 %.3f\n", Secondes(t));
    return retire && !QFile::exists(zipChemin) ? 0 : 1;
}
