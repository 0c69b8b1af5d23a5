// The access lock before a restore or a deletion: only the answer to the challenge shown opens it, a
// wrong answer leaves it open on the same challenge, every opening draws a new challenge, and the
// support centre's tool named by the installation's settings gets the challenge and shows beside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "framework/message_dialog.h"
#include "framework/site_password/site_password.h"
#include "mirelo/ui/mirelo_windows.h"

using namespace qor;
using namespace qor::mirelo;

namespace {

void ecrire(const QString& chemin, const QByteArray& contenu, int mode) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenu);
    f.close();
    ::chmod(QFile::encodeName(chemin).constData(), static_cast<mode_t>(mode));
}

struct Verrou : ::testing::Test {
    QTemporaryDir dir;
    ScriptedMessageDialog messages;
    ScopedMessageDialog installee{messages};
    std::unique_ptr<TdmMain> dm;

    // Settings naming `outil` as the answer tool (none when empty).
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ecrire(dir.filePath(QStringLiteral("bases.ini")), "[A]\nBASE=b\nPROC=0\n", 0600);
        dm = std::make_unique<TdmMain>(QStringList{}, QStringLiteral("/nonexistent"));
    }
    void reglages(const QString& outil) {
        const QString r = dir.filePath(QStringLiteral("reglages.ini"));
        ecrire(r, "[SOFTWARE\\Kelvane\\Mirelo]\nINI_LOC=" + dir.filePath(QStringLiteral("bases.ini")).toUtf8() +
                      "\nSRV_LOC=127.0.0.1\nOUTIL_REPONSE=" + outil.toUtf8() + "\n", 0600);
        dm->SetFichierReglages(r);
        ASSERT_EQ(dm->ParamBDD(), 1);
    }
};

QString defiAffiche(const TfrmPassword& f) { return f.findChild<QLabel*>(QStringLiteral("defi"))->text(); }

}  // namespace

TEST_F(Verrou, OnlyTheAnswerToTheChallengeShownOpensIt) {
    reglages(QString());
    TfrmPassword f(*dm);
    const QString defi = defiAffiche(f);
    ASSERT_TRUE(CodeEtabValide(defi)) << defi.toStdString();
    auto* saisie = f.findChild<QLineEdit*>(QStringLiteral("reponse"));
    f.show();

    // A wrong answer: the warning, the window stays open on the same challenge.
    QTest::keyClicks(saisie, QStringLiteral("0000000A"));
    f.accept();
    EXPECT_EQ(messages.Last().text, QStringLiteral("Mot de passe incorrect."));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(defiAffiche(f), defi);

    // The right answer typed in small letters becomes capitals and opens the lock.
    const QString reponse = ReponseDefi(defi);
    saisie->clear();
    QTest::keyClicks(saisie, QStringLiteral("  ") + reponse.toLower() + QStringLiteral(" "));
    EXPECT_EQ(saisie->text().trimmed(), reponse);
    f.accept();
    EXPECT_EQ(f.result(), QDialog::Accepted);

    // Every opening draws a new challenge.
    QStringList defis{defi};
    for (int i = 0; i < 5; ++i) defis << defiAffiche(TfrmPassword(*dm));
    defis.removeDuplicates();
    EXPECT_GE(defis.size(), 5);
}

// The tool's box and the lock show together: the lock does not wait for the tool to end, its entry
// field is there while the tool shows the answer, and the tool ends with the lock.
TEST_F(Verrou, TheAnswerToolShowsBesideTheLockAndEndsWithIt) {
    const QString trace = dir.filePath(QStringLiteral("trace"));
    const QString outil = dir.filePath(QStringLiteral("outil"));
    // A tool whose box stays up until it is closed.
    ecrire(outil, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + trace.toUtf8() + ".part'\nmv '" + trace.toUtf8() + ".part' '" +
                      trace.toUtf8() + "'\nexec sleep 60\n", 0700);
    reglages(outil);
    EXPECT_EQ(dm->OutilReponse(), outil);
    QElapsedTimer montre;
    montre.start();
    auto f = std::make_unique<TfrmPassword>(*dm);
    f->show();
    EXPECT_LT(montre.elapsed(), 5000) << "the lock waited for the tool";
    ASSERT_NE(f->Outil(), nullptr);
    for (int i = 0; i < 100 && !QFile::exists(trace); ++i) QTest::qWait(100);
    ASSERT_TRUE(QFile::exists(trace));
    QFile t(trace);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(t.readAll()), defiAffiche(*f) + QLatin1Char('|'));
    // Both at once: the tool still shows its answer while the entry field takes it. (The child may have
    // written its trace before this process has read that it started.)
    f->Outil()->waitForStarted(5000);
    EXPECT_EQ(f->Outil()->state(), QProcess::Running);
    auto* saisie = f->findChild<QLineEdit*>(QStringLiteral("reponse"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(saisie->isVisible());
    EXPECT_TRUE(saisie->isEnabled());
    QTest::keyClicks(saisie, ReponseDefi(defiAffiche(*f)).toLower());
    EXPECT_EQ(f->Outil()->state(), QProcess::Running);
    QProcess* run = f->Outil();
    f->accept();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(run->state(), QProcess::NotRunning);

    // Cancelled, the lock ends its tool too.
    TfrmPassword g(*dm);
    g.show();
    ASSERT_TRUE(g.Outil()->waitForStarted(5000));
    g.reject();
    EXPECT_EQ(g.Outil()->state(), QProcess::NotRunning);

    // A tool named by a relative path, or a file that is not executable, is never run.
    for (const QString& mauvais : {QStringLiteral("outil"), dir.filePath(QStringLiteral("bases.ini"))}) {
        reglages(mauvais);
        EXPECT_TRUE(dm->OutilReponse().isEmpty()) << mauvais.toStdString();
        EXPECT_EQ(TfrmPassword(*dm).Outil(), nullptr);
    }
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
