// The demo's installation root keeps its server for the programs installed there: a program started
// from its shortcut after the installer has ended gets the root's server again, on the port the
// installation's settings name, the server stays while another program of the root runs, and it
// stops when the last one ends. The demo script is run as a user runs it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include "platform/file/whole_file.h"

namespace {

const QString kSource = qEnvironmentVariable("QOR_SOURCE_DIR");

QString Lire(const QString& f) {
    QFile x(f);
    return x.open(QIODevice::ReadOnly) ? QString::fromUtf8(x.readAll()).trimmed() : QString();
}

bool ServeurRepond(const QString& port) {
    QProcess p;
    p.start(QStringLiteral("mariadb-admin"), {"--no-defaults", "--protocol=tcp", "-h127.0.0.1", "-P" + port, "-uroot",
                                              "--connect-timeout=2", "ping"});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Racine {
    QTemporaryDir dir;
    QString racine = dir.path();
    QString demo = kSource + "/quentar/demo.sh";

    // An installed program of the root, as the installer leaves it: its copy and its shortcut, which
    // starts it through the root's server. The program tells whether the server answered it on the
    // root's port, then waits the seconds of the file beside it.
    void Installer(const QString& nom) const {
        QDir().mkpath(racine + "/var/lib/qor-demo");
        const QString programme = Programme(nom);
        QDir().mkpath(QFileInfo(programme).path());
        qor::file::WriteWholeFile(
            programme, {"#!/bin/sh\nport=\"$(cat \"$QOR_ESSAI_RACINE/var/lib/qor-demo/port\")\"\n"
                        "if mariadb-admin --no-defaults --protocol=tcp -h127.0.0.1 -P\"$port\" -uroot ping >/dev/null 2>&1;"
                        " then echo oui; else echo non; fi >> \"$0.vu\"\nsleep \"$(cat \"$0.attente\")\"\n"});
        ::chmod(QFile::encodeName(programme).constData(), 0755);
        const QString raccourci = racine + "/usr/share/applications/qor-" + nom + ".desktop";
        QDir().mkpath(QFileInfo(raccourci).path());
        qor::file::WriteWholeFile(raccourci, {("[Desktop Entry]\nType=Application\nName=" + nom + "\nExec=" + demo +
                                               " --serveur " + racine + " " + programme + "\n")
                                                  .toUtf8()});
    }
    QString Programme(const QString& nom) const { return racine + "/RevOzara/" + nom + "/" + nom; }
    QString Vu(const QString& nom) const { return Lire(Programme(nom) + ".vu"); }
    QString Port() const { return Lire(racine + "/var/lib/qor-demo/port"); }

    // `scripts/run quentar ROOT PROGRAM`, as the guide tells it.
    std::unique_ptr<QProcess> Demarrer(const QString& nom, int secondes) const {
        if (QFileInfo::exists(QFileInfo(Programme(nom)).path())) {
            QFile::remove(Programme(nom) + ".attente");
            qor::file::WriteWholeFile(Programme(nom) + ".attente", {QByteArray::number(secondes)});
        }
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QOR_ESSAI_RACINE", racine);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral("bash"), {demo, racine, nom});
        return p;
    }
};

bool Attendre(QProcess& p, const char* quoi) {
    const bool fini = p.waitForFinished(120000);
    const QString sortie = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(fini) << quoi << "\n" << sortie.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << quoi << "\n" << sortie.toStdString();
    return fini && p.exitCode() == 0;
}

}  // namespace

TEST(QuentarDemo, AnInstalledProgramStartsWithItsRootsServerWhichStopsWithTheLastProgram) {
    if (QProcess::execute(QStringLiteral("sh"), {"-c", "command -v mariadbd mariadb-install-db flock >/dev/null"}) != 0)
        GTEST_SKIP() << "no MariaDB server program here";
    Racine r;
    for (const char* nom : {"ledrin", "pilvo"}) r.Installer(nom);

    // Ledrin for a while, Pilvo started meanwhile and ended first: both reach the one server, which
    // keeps answering Ledrin after Pilvo has ended.
    auto ledrin = r.Demarrer("ledrin", 12);
    for (int i = 0; i < 200 && r.Vu("ledrin").isEmpty(); ++i) QThread::msleep(100);
    ASSERT_EQ(r.Vu("ledrin"), "oui") << ledrin->readAll().toStdString();
    const QString port = r.Port();
    auto pilvo = r.Demarrer("pilvo", 0);
    ASSERT_TRUE(Attendre(*pilvo, "pilvo"));
    EXPECT_EQ(r.Vu("pilvo"), "oui");
    EXPECT_TRUE(ServeurRepond(port)) << "the server stopped while Ledrin still runs";
    ASSERT_TRUE(Attendre(*ledrin, "ledrin"));
    EXPECT_FALSE(ServeurRepond(port)) << "the server outlives the last program of its root";
    EXPECT_FALSE(QFileInfo::exists(r.racine + "/var/lib/qor-demo/socket"));

    // Started again later: the same data and the port the installed settings name.
    auto encore = r.Demarrer("pilvo", 0);
    ASSERT_TRUE(Attendre(*encore, "pilvo again"));
    EXPECT_EQ(r.Vu("pilvo"), "oui\noui");
    EXPECT_EQ(r.Port(), port);
    EXPECT_FALSE(ServeurRepond(port));

    // A program the root does not hold is refused, naming those it holds; nothing starts.
    auto absent = r.Demarrer("torvane", 0);
    ASSERT_TRUE(absent->waitForFinished(20000));
    EXPECT_EQ(absent->exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(absent->readAll()).contains(": ledrin pilvo"));
}
