// A server installation from the demo catalogue, run as the wizard runs it, on the tests' own
// server: the year base with its account, the server's maintenance account and the four programs
// with the settings they start on. Each installed copy is then started as its shortcut starts it
// (the installation's settings folder and nothing else) and must get past its connection to the base.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>

#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/file/whole_file.h"
#include "platform/text/codepage.h"
#include "quentar/base/testing/racine_essai.h"
#include "quentar/run/installation_run.h"

using namespace qor::quentar;
using namespace qor::quentar::catalogue;
using namespace qor::quentar::run;
using qor::quentar::testing::RacineEssai;

namespace {

const QString kSocket = qEnvironmentVariable("QOR_TEST_DB_SOCKET");
const unsigned kPort = qEnvironmentVariable("QOR_TEST_DB_PORT").toUInt();
const QString kBinaires = qEnvironmentVariable("QOR_BINARY_DIR");
const QString kSource = qEnvironmentVariable("QOR_SOURCE_DIR");

std::unique_ptr<qor::db::Connection> Admin() {
    qor::db::ConnectionParams p;
    p.unixSocket = kSocket;
    p.user = QStringLiteral("root");
    auto c = std::make_unique<qor::db::Connection>();
    c->Open(p);
    return c;
}

QByteArray Octets(const QString& f) {
    QFile x(f);
    return x.open(QIODevice::ReadOnly) ? x.readAll() : QByteArray();
}

struct InstallationComplete : ::testing::Test {
    RacineEssai r;
    TParamInstall param{r.installation};
    TListAppliTarsk cat{r.installation, param};
    QString catalogue = r.dir.path() + "/Catalogue";
    // A base and an account of this test binary: the suite's own year base and account belong to the
    // other tests on this server.
    QString base = QStringLiteral("qorinst%1").arg(QCoreApplication::applicationPid());
    QString compte = QStringLiteral("QORINST%1").arg(QCoreApplication::applicationPid());

    void SetUp() override {
        if (kSocket.isEmpty() || kPort == 0) GTEST_SKIP() << "no test server";
        if (!QFileInfo::exists(kSource + "/quentar/Catalogue/installer")) GTEST_SKIP() << "QOR_SOURCE_DIR not set";
        for (const char* p : {"ledrin/ledrin", "pilvo/pilvo", "torvane/torvane", "mirelo/mirelo", "db/qor-dbcreate"})
            if (!QFileInfo(kBinaires + "/" + p).isExecutable()) GTEST_SKIP() << p << " is not built";
        Supprimer();
        qputenv("QOR_SYSTEM_CONFIG_DIR", "/etc/qor");
        // The demo catalogue, its year base made this binary's own.
        const QString source = kSource + "/quentar/Catalogue";
        QDir().mkpath(catalogue);
        for (const QString& f : QDir(source).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source + "/" + f, catalogue + "/" + f)) << f.toStdString();
        ::chmod(QFile::encodeName(catalogue + "/installer").constData(), 0755);
        QByteArray inf = Octets(catalogue + "/BaseAnnee.inf");
        const QByteArray action = "installer base qor{Annee} {Unite}\\RevOzara\\Bases\\qor{Annee}.base";
        ASSERT_TRUE(inf.contains(action));
        inf.replace(action, "installer base " + base.toLatin1() + " {Unite}\\RevOzara\\Bases\\qor{Annee}.base " +
                                compte.toLatin1());
        QFile::remove(catalogue + "/BaseAnnee.inf");
        qor::file::WriteWholeFile(catalogue + "/BaseAnnee.inf", {inf});
        // The workstation: its server (the tests'), the server program the LocalMy tool looks for.
        ASSERT_TRUE(r.installation.EcrireRegistre("HKLM", kCleInstallation, "Local", "C:"));
        ASSERT_TRUE(r.installation.EcrireRegistre("HKLM", kCleInstallation, "PortMySQL", QString::number(kPort)));
        ASSERT_TRUE(r.installation.EcrireRegistre("HKLM", kCleInstallation, "SocketMySQL", kSocket));
        r.Ecrire("C:\\usr\\sbin\\mariadbd", "serveur");
        const QString programmes = r.dir.path() + "/opt/qor-build";
        QDir().mkpath(programmes);
        for (const char* p : {"ledrin/ledrin", "pilvo/pilvo", "torvane/torvane", "mirelo/mirelo", "db/qor-dbcreate"})
            ASSERT_TRUE(QFile::link(kBinaires + "/" + p, programmes + "/" + QFileInfo(p).fileName()));
        qputenv("QOR_PROGRAMMES", QFile::encodeName(programmes));
        qputenv("QOR_SOCKET_MYSQL", QFile::encodeName(kSocket));
        param.chemin = "C:\\RevOzara\\KLV_Inst\\Param\\Klv_Inst.ini";
    }
    void TearDown() override {
        qunsetenv("QOR_PROGRAMMES");
        qunsetenv("QOR_SOCKET_MYSQL");
        if (!kSocket.isEmpty() && kPort != 0) Supprimer();
    }
    void Supprimer() const {
        auto a = Admin();
        a->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(base));
        a->Execute(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(compte));
    }

    bool Installer() {
        cat.Vider();
        if (!cat.LireCatalogue(catalogue + "/catalog.inf")) {
            ADD_FAILURE() << cat.Erreur().toStdString();
            return false;
        }
        for (const char* g : {"QOR", "Admin"}) param.ChoisirUniteGroupe(*param.ChercherGroupe(g), "C:");
        cat.type = TypeInstall::Serveur;
        cat.SelectionnerTout(1);
        TSessionInstallation s(cat, catalogue, "/usr/bin/quentar");
        s.comptes = ComptesInstallation(r.installation, param, cat.type, QStringLiteral("KlvInst"));
        const bool ok = s.Installer();
        if (!ok) ADD_FAILURE() << cat.journal.join('\n').toStdString();
        return ok;
    }
    QString Config() const { return r.dir.path() + "/etc/qor"; }

    // The installed copy of `nom` started with what its shortcut gives it, and a user played by the
    // start driver (the login, the establishment choice, every message answered). Returns what the
    // driver saw once `jusqua` showed up, or after `attenteMs`.
    QString Demarrer(const QString& nom, const QString& jusqua, int attenteMs = 30000) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString poste = r.dir.path() + "/poste-" + nom;
        for (const char* d : {"run", "state", "config", "tmp"}) QDir().mkpath(poste + "/" + d);
        QFile::setPermissions(poste + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", poste + "/run");
        env.insert("XDG_STATE_HOME", poste + "/state");
        env.insert("XDG_CONFIG_HOME", poste + "/config");
        env.insert("TMPDIR", poste + "/tmp");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LD_PRELOAD", kBinaires + "/ledrin/shell/libqor_start_driver_testing.so");
        env.insert("QOR_DRIVER_LOGIN", "ADMIN/admin");
        // The shortcut's command line, as a desktop would run it.
        const QByteArray raccourci = Octets(r.dir.path() + "/usr/share/applications/qor-" + nom + ".desktop");
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Exec=env QOR_SYSTEM_CONFIG_DIR=(\\S+) (\\S+)$"), QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(raccourci));
        if (!m.hasMatch()) return QStringLiteral("raccourci illisible : ") + QString::fromUtf8(raccourci);
        env.insert("QOR_SYSTEM_CONFIG_DIR", m.captured(1));
        // The per-user file a first start asks for, as its user would have chosen it.
        {
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(poste + "/config"));
            qor::config::SettingsStore user(qor::config::SettingsStore::UserStorePath());
            const QString titre = nom == "ledrin" ? QStringLiteral("Comptabilité Générale") : QStringLiteral("Comptabilité budgétaire");
            user.OpenKey("\\SOFTWARE\\Kelvane\\QOR\\" + nom.toUpper() + "\\" + titre, true);
            user.WriteString("Fichier ini", poste + "/config/" + nom + ".ini");
            qunsetenv("XDG_CONFIG_HOME");
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m.captured(2), {});
        if (!p.waitForStarted()) return QStringLiteral("pas de démarrage");
        QString vu;
        for (int i = 0; i < attenteMs / 50 && p.state() == QProcess::Running && (jusqua.isEmpty() || !vu.contains(jusqua)); ++i) {
            p.waitForReadyRead(50);
            vu += QString::fromUtf8(p.readAll());
        }
        if (p.state() == QProcess::Running) {
            p.terminate();
            if (!p.waitForFinished(20000)) p.kill();
        }
        p.waitForFinished(5000);
        vu += QString::fromUtf8(p.readAll());
        // Mirelo says how its start went in its log file only.
        QDirIterator it(poste + "/state", {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) vu += QStringLiteral("\nLOG ") + QString::fromUtf8(Octets(it.next()));
        return vu;
    }
};

}  // namespace

TEST_F(InstallationComplete, TheInstalledProgramsStartOnTheSettingsTheInstallationWrote) {
    ASSERT_TRUE(Installer());
    // Each program's installation ini names the base and account the installation made, and the
    // account's password sits in an owner-only file; the maintenance secret is Quentar's own.
    qor::config::IniFile ledrin(Config() + "/ledrin.ini");
    EXPECT_EQ(ledrin.ReadString("LEDRIN2018", "BASE"), base);
    EXPECT_EQ(ledrin.ReadString("LEDRIN2018", "COMPTE"), compte);
    EXPECT_EQ(ledrin.ReadInteger("LEDRIN2018", "PORT", 0), static_cast<int>(kPort));
    for (const char* secret : {"compte-ledrin.ini", "compte-pilvo.ini", "compte-torvane.ini"})
        EXPECT_EQ(QFileInfo(Config() + "/" + secret).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
            << secret;
    const QString maintenance = CheminSecretMaintenance(r.installation, param);
    EXPECT_EQ(qor::config::IniFile(Config() + "/torvane.ini").ReadString("ADMIN2018", "SECRET_MAINT"), maintenance);
    qor::config::SettingsStore machine(Config() + "/registry.ini");
    ASSERT_TRUE(machine.OpenKey("\\SOFTWARE\\Kelvane\\Mirelo", false));
    EXPECT_EQ(machine.ReadString("SECRET_LOC"), maintenance);

    // The accounting programs log in with the base's demonstration administrator and reach the
    // establishment choice; Torvane reaches its own login; Mirelo reads its base list and secret.
    for (const QString nom : {"ledrin", "pilvo"}) {
        const QString vu = Demarrer(nom, QStringLiteral("DIALOG frmSelectEtab"));
        EXPECT_TRUE(vu.contains("DIALOG frmSelectEtab")) << nom.toStdString() << "\n" << vu.toStdString();
        EXPECT_FALSE(vu.contains("incomplète")) << vu.toStdString();
    }
    const QString torvane = Demarrer("torvane", QStringLiteral("DIALOG "));
    EXPECT_TRUE(torvane.contains("TORVANE : Base connectée")) << torvane.toStdString();
    EXPECT_TRUE(torvane.contains("DIALOG ")) << torvane.toStdString();
    EXPECT_FALSE(torvane.contains("MESSAGE ")) << torvane.toStdString();
    // Mirelo connects as the maintenance account at once and lists the bases; a failure there is a
    // message shortly after its window shows.
    const QString mirelo = Demarrer("mirelo", QStringLiteral("MESSAGE "), 4000);
    EXPECT_FALSE(mirelo.contains("MESSAGE ")) << mirelo.toStdString();
    EXPECT_FALSE(mirelo.contains("incomplète")) << mirelo.toStdString();

    // A second installation writes the same settings' bytes and keeps the secrets.
    const QStringList fichiers = {"ledrin.ini", "compte-ledrin.ini", "torvane.ini", "compte-torvane.ini", "mirelo-bases.ini",
                                  "exercice.ini"};
    QList<QByteArray> avant;
    for (const QString& f : fichiers) avant << Octets(Config() + "/" + f);
    ASSERT_TRUE(Installer());
    for (int i = 0; i < fichiers.size(); ++i) EXPECT_EQ(Octets(Config() + "/" + fichiers[i]), avant[i]) << fichiers[i].toStdString();
}
