// The shared start of the programs on a machine whose locale is C.UTF-8 (a fresh system, CI): once
// RunProgram has set the suite up, amounts group their thousands the French way on screen and in
// print (the decimal mark stays "."), a date picker names days and months in French and Qt's own
// dialogs speak French. The process runs the start itself, as a program's main does.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdlib>

#include "db/testing/printers.h"
#include "framework/globals.h"
#include "framework/tests/program_fixture.h"
#include "framework/tools.h"
#include "framework/ui/program_start.h"
#include "platform/config/settings_store.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/text/formats.h"
#include "platform/text/french_locale.h"

using namespace qor;

namespace {

struct Vu {
    bool demarre = false;
    QString ecran, imprime, selecteur, annuler, systeme;
};

// Every blank of a text as a plain space: the French grouping is a narrow no-break space.
QString lisible(QString t) { return t.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0xA0), QLatin1Char(' ')); }

TEST(FrenchStart, UnderTheCLocaleTheProgramsStartInFrench) {
    // The machine's locale, before anything reads it.
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("LANGUAGE");
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    for (const char* d : {"run", "state", "config", "sys", "tmp"}) QDir().mkpath(dossier.filePath(QString::fromLatin1(d)));
    const auto env = [&](const char* nom, const char* sous) {
        ::setenv(nom, QFile::encodeName(dossier.filePath(QString::fromLatin1(sous))).constData(), 1);
    };
    env("XDG_RUNTIME_DIR", "run");
    env("XDG_STATE_HOME", "state");
    env("XDG_CONFIG_HOME", "config");
    env("QOR_SYSTEM_CONFIG_DIR", "sys");
    env("TMPDIR", "tmp");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const ProgramDescription programme = qor::testing::FrameworkTestProgram();
    // The per-user ini already chosen: the start asks nothing before the main window.
    {
        config::SettingsStore user(config::SettingsStore::UserStorePath());
        ASSERT_TRUE(user.OpenKey(programme.registryProgramKey + QLatin1Char('\\') + programme.title, true));
        user.WriteString(QStringLiteral("Fichier ini"), dossier.filePath(QStringLiteral("config/Ledrin.ini")));
    }

    Vu vu;
    static char nom[] = "test_french_start";
    static char* argv[] = {nom, nullptr};
    const int rc = RunProgram(1, argv, programme, {QStringLiteral("Comptabilité"), QStringLiteral("Générale")},
                              [&vu](TdmMain&) -> std::unique_ptr<QWidget> {
                                  vu.demarre = true;
                                  vu.systeme = QLocale::system().name();
                                  DecimalesMonetaires = 2;
                                  vu.ecran = MontantToStr(Currency::fromUnits(2240));
                                  // A printed document: the engine's text of its page.
                                  report::Report etat;
                                  report::Band& b = etat.addBand(report::BandKind::Summary);
                                  b.addText(MontantToStr(Currency::fromUnits(2240)), QRectF(0, 0, 40, 5));
                                  b.setHeight(6);
                                  vu.imprime = etat.render()->textDump();
                                  QDateEdit selecteur;
                                  selecteur.setDisplayFormat(QStringLiteral("dddd d MMMM yyyy"));
                                  selecteur.setDate(QDate(2018, 3, 4));
                                  vu.selecteur = selecteur.text();
                                  QDialogButtonBox boutons(QDialogButtonBox::Cancel);
                                  vu.annuler = boutons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
                                  return nullptr;  // the start ends here, in order
                              });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(vu.demarre);
    EXPECT_TRUE(vu.systeme == QLatin1String("C") || vu.systeme.startsWith(QLatin1String("en"))) << vu.systeme.toStdString();
    EXPECT_EQ(lisible(vu.ecran), QStringLiteral("2 240.00"));
    EXPECT_TRUE(lisible(vu.imprime).contains(QStringLiteral("2 240.00"))) << vu.imprime.toStdString();
    EXPECT_FALSE(vu.imprime.contains(QStringLiteral("2,240"))) << vu.imprime.toStdString();
    EXPECT_EQ(vu.selecteur, QStringLiteral("dimanche 4 mars 2018"));
    EXPECT_EQ(vu.annuler, QStringLiteral("Annuler"));
    // Dates the suite writes take French day and month names too.
    EXPECT_EQ(formatDate(QDate(2018, 3, 4), QStringLiteral("dd/mm/yyyy")), QStringLiteral("04/03/2018"));
}

}  // namespace
