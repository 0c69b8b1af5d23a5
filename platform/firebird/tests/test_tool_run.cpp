// The runner on scripted tools: what reaches the child (environment, input, arguments), the output in
// whole lines, a stop, a tool past its time.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/firebird/tool_run.h"

using namespace qor::firebird;

namespace {

// Writes the script as an executable file in the test's own folder and returns its path. It is
// closed before use because Linux refuses to execute a file still open for writing.
QString Outil(const QTemporaryDir& d, const QByteArray& script) {
    const QString chemin = d.filePath("outil");
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + script);
    f.close();
    ::chmod(QFile::encodeName(chemin).constData(), 0700);
    return chemin;
}

}  // namespace

TEST(FirebirdTools, TheCredentialsGoThroughTheEnvironmentAndTheDialogueThroughTheInput) {
    QTemporaryDir d;
    LancementOutil l;
    // The exit code 3 shows that a non-zero code still counts as a normal end.
    l.programme = Outil(d, "echo \"u=$ISC_USER p=$ISC_PASSWORD a=$*\"\nread ligne\necho \"lu=$ligne\"\nexit 3\n");
    l.arguments = {"-backup", "base avec espace"};
    l.utilisateur = "SYSDBA";
    l.motDePasse = "secret du serveur";
    l.entree = "add jean -pw mdp\n";
    QStringList morceaux;
    l.sortie = [&](const QString& t) { morceaux << t; };
    const FinOutil f = LancerOutil(l);
    EXPECT_TRUE(f.demarre);
    EXPECT_TRUE(f.normale);
    EXPECT_EQ(f.code, 3);
    EXPECT_EQ(f.sortie, "u=SYSDBA p=secret du serveur a=-backup base avec espace\nlu=add jean -pw mdp\n");
    // The script ends its output with a line end, so no unfinished piece is left to be handed over
    // last.
    for (const QString& m : morceaux) EXPECT_TRUE(m.endsWith('\n')) << m.toStdString();  // whole lines only
}

TEST(FirebirdTools, NoCredentialsOfTheCallersOwnEnvironmentReachTheTool) {
    QTemporaryDir d;
    // Set before the launch, since the runner copies the environment at that moment, and unset
    // afterwards so that later tests do not inherit it.
    qputenv("ISC_PASSWORD", "herite");
    LancementOutil l;
    l.programme = Outil(d, "echo \"[$ISC_PASSWORD]\"\n");
    const FinOutil f = LancerOutil(l);
    qunsetenv("ISC_PASSWORD");
    EXPECT_EQ(f.sortie, "[]\n");
}

TEST(FirebirdTools, AStopSendsSigintAndATimeLimitKills) {
    QTemporaryDir d;
    LancementOutil l;
    // Answers SIGINT as gbak does: says so and ends normally.
    l.programme = Outil(d, "trap 'echo interrompu; exit 0' INT\necho debut\nwhile :; do sleep 0.05; done\n");
    int tours = 0;
    // False for the first five calls and true on the sixth, which gives the script a few turns to
    // set its trap. The loop sleeps only 0.05 s at a time because a shell runs a trap once its
    // current command has ended.
    l.annuler = [&] { return ++tours > 5; };
    FinOutil f = LancerOutil(l);
    EXPECT_TRUE(f.interrompu);
    EXPECT_TRUE(f.sortie.contains("interrompu")) << f.sortie.toStdString();

    LancementOutil lent;
    lent.programme = Outil(d, "sleep 30\n");
    // 200 ms against a sleep of 30 s: the runner must kill the tool, and a killed tool reports -1
    // whatever its status.
    lent.attenteMs = 200;
    f = LancerOutil(lent);
    EXPECT_TRUE(f.delaiDepasse);
    EXPECT_FALSE(f.normale);
    EXPECT_EQ(f.code, -1);
}

TEST(FirebirdTools, AMissingProgramIsNotStarted) {
    LancementOutil l;
    l.programme = "/nonexistent/gbak";
    // The failed start returns the result with its default values, hence the -1.
    const FinOutil f = LancerOutil(l);
    EXPECT_FALSE(f.demarre);
    EXPECT_EQ(f.code, -1);
}
