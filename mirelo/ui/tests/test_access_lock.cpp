// The access lock before a restore or a deletion: only the answer to the challenge shown opens it, a
// wrong answer leaves it open on the same challenge, every opening draws a new challenge, and the
// support centre's tool named by the installation's settings gets the challenge before the lock shows.
#include <gtest/gtest.h>

#include <QApplication>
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

TEST_F(Verrou, TheAnswerToolGetsTheChallengeBeforeTheLockShows) {
    const QString trace = dir.filePath(QStringLiteral("trace"));
    const QString outil = dir.filePath(QStringLiteral("outil"));
    ecrire(outil, "#!/bin/sh\nsleep 0.3\nprintf '%s|' \"$@\" > '" + trace.toUtf8() + "'\n", 0700);
    reglages(outil);
    EXPECT_EQ(dm->OutilReponse(), outil);
    TfrmPassword f(*dm);
    QFile t(trace);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly)) << "the lock did not wait for the tool";
    EXPECT_EQ(QString::fromUtf8(t.readAll()), defiAffiche(f) + QLatin1Char('|'));

    // A tool named by a relative path, or a file that is not executable, is never run.
    for (const QString& mauvais : {QStringLiteral("outil"), dir.filePath(QStringLiteral("bases.ini"))}) {
        reglages(mauvais);
        EXPECT_TRUE(dm->OutilReponse().isEmpty()) << mauvais.toStdString();
    }
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
