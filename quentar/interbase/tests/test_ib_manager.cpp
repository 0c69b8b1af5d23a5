/*
 * Checks TIbManager and the rules around it at three levels. The first tests call the plain
 * functions for outcomes, output lines and server paths, with no process run. The next drives
 * Firebird's real gbak and gsec, and is skipped where they are not installed. The last two put
 * shell scripts named gfix and gsec in a trial root, reached through the registry value
 * "RootDirectory"; each script writes what it received to a file, which the test reads once the
 * run has ended.
 */
#include "quentar/interbase/ib_manager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

#include "quentar/base/testing/racine_essai.h"

using namespace qor::quentar;
using namespace qor::quentar::interbase;
using qor::quentar::testing::RacineEssai;

namespace {

// Ajouter stores a line as it is given, so the arrow is put on here; AjouterTexte puts it on by
// itself.
SortieOutil Sortie(const QStringList& lignes) {
    SortieOutil s;
    for (const QString& l : lignes) s.Ajouter("-> " + l);
    return s;
}

// gbak alone is not enough: CreerBase needs isql-fb to make the bases the test works on.
bool Firebird() { return QFileInfo("/usr/bin/gbak").isExecutable() && QFileInfo("/usr/bin/isql-fb").isExecutable(); }

// A Firebird base made by isql on this workstation (embedded: no server needed).
void CreerBase(const QString& chemin, const QString& suite = {}) {
    // `suite` goes between the creation and the final commit, so each of its statements must bring
    // its own ";". The function returns void because ASSERT_TRUE needs it; a failed one leaves
    // this function only, and the calling test goes on.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", "SYSDBA");
    p.setProcessEnvironment(env);
    p.start("/usr/bin/isql-fb", {"-q"});
    p.write(("create database '" + chemin + "';\n" + suite + "commit;\n").toUtf8());
    // End of input is what makes isql leave; with the channel open, the wait below would run its
    // full 30 seconds.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(chemin)) << p.readAll().toStdString();
}

}  // namespace

TEST(QuentarInterBase, TheOutcomeRulesOfTheTools) {
    struct Cas {
        const char* nom;
        int code;
        const char* outil;
        QStringList lignes;
        int attendu;
    };
    // In "firebird's order" the closing message is not the last line, so the whole kept output has
    // to be searched for it. "gbak cut short" lacks only the word "closing" and fails in spite of
    // exit code 0. A non-zero code comes back unchanged, even after a complete closing message.
    const Cas cas[] = {
        {"gbak done", 0, "gbak", {"gbak:restoring data", "gbak:finishing, closing, and going home"}, 0},
        {"firebird's order", 0, "gbak", {"gbak:finishing, closing, and going home", "gbak:adjusting the ONLINE and FORCED WRITES flags"}, 0},
        {"gbak cut short", 0, "gbak", {"gbak:restoring data", "gbak:finishing, and going home"}, -1},
        {"gfix refused", 0, "gfix", {"shutdown unsuccessful"}, -1},
        {"gsec dialogue error", 0, "gsec", {"GSEC> An error occurred while attempting to add the user."}, -1},
        {"exit code", 3, "gbak", {"gbak:finishing, closing, and going home"}, 3},
        {"quiet success", 0, "gfix", {}, 0},
    };
    for (const Cas& k : cas) EXPECT_EQ(ResultatOutil(k.code, k.outil, Sortie(k.lignes)), k.attendu) << k.nom;
}

TEST(QuentarInterBase, OutputLinesAreCutKeptAndBounded) {
    SortieOutil s;
    // The text mixes the three line ends, and "\r\n" must count as one, or an empty line would
    // follow "un". The SYSDBA line is kept without the user's name.
    s.AjouterTexte("un\r\ndeux\rtrois\nSecurity database is used for user SYSDBA\n");
    EXPECT_EQ(s.Lignes(), (QStringList{"-> un", "-> deux", "-> trois", "-> Security database is used for user"}));
    EXPECT_EQ(s.DerniereLigne(), "-> Security database is used for user");
    // Four lines and then sixty make 64; the 13 oldest go, and the kept ones run from "-> 9" to
    // "-> 59".
    for (int i = 0; i < 60; ++i) s.Ajouter(QString("-> %1").arg(i));
    EXPECT_EQ(s.Lignes().size(), 51);
    EXPECT_EQ(s.Lignes().last(), "-> 59");
    EXPECT_EQ(MasquerMotDePasse("gsec -add u -pw s3cret -database x"), "gsec -add u -pw ******** -database x");
    EXPECT_EQ(MasquerMotDePasse("add u -pw \"\""), "add u -pw ********");
}

TEST(QuentarInterBase, TheOldServersPathRules) {
    // "Bin" is recognised in any case, with or without a closing backslash, and the base is placed
    // in its parent folder. Without a host the tools' folder decides; with one, `dossierIB` does.
    // LINUX puts host and path in lower case, WINDOWS keeps the path's case, and NOVELL with no
    // folder given falls back on the SYS volume.
    EXPECT_EQ(CheminBaseSecurite("", "NOVELL", "C:\\Interbase\\Bin", ""), "C:\\Interbase\\isc4.gdb");
    EXPECT_EQ(CheminBaseSecurite("", "NOVELL", "C:\\Interbase\\Outils", ""), "");
    EXPECT_EQ(CheminBaseSecurite("Srv1", "LINUX", "", "/usr/InterBase"), "srv1:/usr/interbase/isc4.gdb");
    EXPECT_EQ(CheminBaseSecurite("srv1", "WINDOWS", "", "C:\\Interbase\\BIN\\"), "srv1:C:\\Interbase\\isc4.gdb");
    EXPECT_EQ(CheminBaseSecurite("srv1", "NOVELL", "", ""), "srv1:SYS:\\Interbas\\isc4.gdb");
    RacineEssai r;
    // The unit's local path takes the place of "F:". LINUX then turns the separators, lowers the
    // case and puts the host in front; WINDOWS gives the path without the host. With no host at
    // all, the file is the one below this installation's root, its case kept.
    EXPECT_EQ(CheminServeurBase(r.installation, "srv1", "LINUX", "F:\\QOR\\BDD\\QOR.GDB", "/Data/Tarsk"),
              "srv1:/data/tarsk/qor/bdd/qor.gdb");
    EXPECT_EQ(CheminServeurBase(r.installation, "srv1", "WINDOWS", "F:\\QOR\\BDD\\QOR.GDB", "D:\\Partage"),
              "D:\\Partage\\QOR\\BDD\\QOR.GDB");
    EXPECT_EQ(CheminServeurBase(r.installation, "", "LINUX", "C:\\QOR\\q.gdb", ""), r.dir.path() + "/QOR/q.gdb");
}

TEST(QuentarInterBase, FirebirdsToolsRestoreABaseAndManageUsersWithoutShowingAPassword) {
    if (!Firebird()) GTEST_SKIP() << "Firebird's tools are not installed";
    RacineEssai r;
    QDir().mkpath(r.dir.path() + "/Bases");
    CreerBase(r.dir.path() + "/Bases/source.fdb", "create table t(a int);\ninsert into t values(42);\n");
    QProcess b;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", "SYSDBA");
    b.setProcessEnvironment(env);
    b.start("/usr/bin/gbak", {"-b", r.dir.path() + "/Bases/source.fdb", r.dir.path() + "/Bases/QOR.GBK"});
    ASSERT_TRUE(b.waitForFinished(30000));
    ASSERT_EQ(b.exitCode(), 0) << b.readAll().toStdString();

    TIbManager m(r.installation, "", "LINUX", "");
    QStringList suivies;
    m.suivi = [&](const QString& l) { suivies << l; };
    // Both are unit paths, which the installation resolves below the trial root: C:\Bases\QOR.GBK
    // is the file gbak has just written in r.dir's Bases folder.
    m.fichierSauvegarde = "C:\\Bases\\QOR.GBK";
    m.fichierBase = "C:\\Bases\\QOR.GDB";
    const bool restauree = m.Restaurer("");
    ASSERT_TRUE(restauree) << m.Erreur().toStdString() << "\n" << m.Sortie().Lignes().join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(r.dir.path() + "/Bases/QOR.GDB"));
    EXPECT_TRUE(m.Sortie().Contient("finishing, closing"));
    EXPECT_FALSE(suivies.isEmpty());
    // Again over the existing base: it is copied aside first, shut down, then replaced.
    ASSERT_TRUE(m.Restaurer("")) << m.Erreur().toStdString();
    EXPECT_TRUE(QFileInfo::exists(r.dir.path() + "/Bases/QOR.bak"));

    CreerBase(r.dir.path() + "/Bases/securite.fdb");
    // gsec is pointed at a base made for this test, so the user added below never enters the
    // machine's own security base.
    m.baseSecurite = r.dir.path() + "/Bases/securite.fdb";
    ASSERT_TRUE(m.AjouterUtilisateur("LEDRIN", "mot-secret-7")) << m.Erreur().toStdString();
    EXPECT_FALSE(m.DerniereCommande().contains("mot-secret-7"));
    for (const QString& l : m.Sortie().Lignes()) EXPECT_FALSE(l.contains("mot-secret-7"));
    EXPECT_FALSE(m.AjouterUtilisateur("LEDRIN", "mot-secret-7"));  // already there: gsec's error is seen
    EXPECT_TRUE(m.Erreur().startsWith("L'action \""));
    EXPECT_TRUE(m.SupprimerUtilisateur("LEDRIN")) << m.Erreur().toStdString();

    // A restore whose backup is missing says so, and nothing runs.
    m.fichierSauvegarde = "C:\\Bases\\ABSENT.GBK";
    EXPECT_FALSE(m.Restaurer(""));
    EXPECT_EQ(m.Erreur(), "Image de sauvegarde introuvable\r\n(C:\\Bases\\ABSENT.GBK)");
}

TEST(QuentarInterBase, AStoppedToolNeverCountsAsDoneAndTheCredentialsStayInItsEnvironment) {
    RacineEssai r;
    const QString outils = r.dir.path() + "/ib/bin";
    QDir().mkpath(outils);
    const QString trace = r.dir.path() + "/env";
    // The trap ends with code 0, so the exit code alone would pass for success. The wait is cut
    // into sleeps of 0.1 s because a shell runs a trap only once its current command has ended.
    // Left alone, the script would last about 10 seconds and print "fini".
    qor::file::WriteWholeFile(outils + "/gfix", {("#!/bin/sh\n"
                                                  "echo \"$ISC_USER $ISC_PASSWORD $*\" > '" + trace.toUtf8() + "'\n"
                                                  "trap 'echo interrompu; exit 0' INT\n"
                                                  "echo attente\n"
                                                  "i=0; while [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                                                  "echo fini\n")});
    ::chmod(QFile::encodeName(outils + "/gfix").constData(), 0755);
    ASSERT_TRUE(r.installation.EcrireRegistre("HKLM", "Software\\InterBase Corp\\InterBase\\CurrentVersion", "RootDirectory",
                                              r.dir.path() + "/ib"));
    // The base file must exist for gfix to be run at all; its content does not matter to the
    // script.
    r.Ecrire("C:\\Bases\\QOR.GDB", "x");
    TIbManager m(r.installation, "", "LINUX", "");
    m.motDePasse = "sysdba-secret";
    m.fichierBase = "C:\\Bases\\QOR.GDB";
    m.suivi = [&](const QString& l) {
        // "attente" is printed after the trap is set, so the interruption cannot come too early
        // and kill the shell before it answers.
        if (l.contains("attente")) m.Annuler();
    };
    EXPECT_FALSE(m.FermerBase(""));
    EXPECT_EQ(m.Erreur(), "Des utilisateurs sont connectés à la base de données");
    EXPECT_TRUE(m.Sortie().Contient("-> interrompu"));
    QFile f(trace);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString vu = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(vu.startsWith("SYSDBA sysdba-secret -shut -attach 1 ")) << vu.toStdString();
    EXPECT_FALSE(qEnvironmentVariableIsSet("ISC_PASSWORD"));  // never the installer's own
    // gfix is not run on a base that is not there.
    QFile::remove(trace);
    m.suivi = nullptr;
    m.fichierBase = "C:\\Bases\\ABSENTE.GDB";
    // A base that is absent counts as closed. The trace was deleted just before, so its return
    // would show that gfix had run.
    EXPECT_TRUE(m.FermerBase(""));
    EXPECT_FALSE(QFile::exists(trace));
}

TEST(QuentarInterBase, AUsersPasswordReachesGsecOnItsInputNeverItsArguments) {
    RacineEssai r;
    const QString outils = r.dir.path() + "/ib/bin";
    QDir().mkpath(outils);
    const QString args = r.dir.path() + "/args", entree = r.dir.path() + "/entree";
    // The script reads its own command line from /proc, where NUL bytes part the arguments, and
    // copies its standard input until it is closed. It prints nothing and ends with 0, which
    // counts as success.
    qor::file::WriteWholeFile(outils + "/gsec", {("#!/bin/sh\ncat /proc/$$/cmdline | tr '\\0' ' ' > '" + args.toUtf8() +
                                                  "'\ncat > '" + entree.toUtf8() + "'\n")});
    ::chmod(QFile::encodeName(outils + "/gsec").constData(), 0755);
    ASSERT_TRUE(r.installation.EcrireRegistre("HKLM", "Software\\InterBase Corp\\InterBase\\CurrentVersion", "RootDirectory",
                                              r.dir.path() + "/ib"));
    TIbManager m(r.installation, "", "LINUX", "");
    m.motDePasse = "sysdba-secret";
    ASSERT_TRUE(m.AjouterUtilisateur("PILVO", "utilisateur-secret", "Martin", "", "Paul")) << m.Erreur().toStdString();
    QFile a(args), e(entree);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    const QByteArray ligne = a.readAll();
    // Both passwords hold the word "secret", so this one test covers the administrator's and the
    // user's.
    EXPECT_FALSE(ligne.contains("secret")) << ligne.toStdString();
    // The empty second first name leaves no option behind, and "quit" ends the dialogue.
    EXPECT_EQ(e.readAll(), "add PILVO -pw utilisateur-secret -fname Paul -lname Martin\nquit\n");
}
