// Pilvo's start on a base of 50 establishments and 200 users, through the program's own start: from
// the first line to the login dialog, and from the login's OK to the main window's first paint (the
// establishment choice, which lists the 50, answered on the way). Run through scripts/bench
// (QT_QPA_PLATFORM=offscreen).
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "framework/ui/establishment_choice_window.h"
#include "framework/ui/login_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/main_window_start.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/shell/ui/pilvo_start.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "start_support.h"

using namespace qor;

namespace {

// The installation and user settings of Pilvo on the bench's base.
void installer(const bench::Session& s, const QString& base) {
    const auto p = qor::testing::TestDatabase::Instance().AppParams();
    config::SettingsStore sys(config::SettingsStore::SystemStorePath());
    sys.OpenKey("\\SOFTWARE\\Kelvane\\QOR", true);
    const QString ini = s.path("sys/PILVO2018.ini");
    sys.WriteString("INI_PILVO_2018", ini);
    config::IniFile f(ini);
    f.WriteString("PILVO2018", "SRV", "127.0.0.1");
    f.WriteString("PILVO2018", "TMP", s.path("transferts"));
    f.WriteInteger("PILVO2018", "PORT", static_cast<int>(p.port));
    f.WriteString("PILVO2018", "BASE", base);
    f.WriteString("PILVO2018", "SECRET", s.path("sys/secret.ini"));
    config::IniFile::OpenSecret(s.path("sys/secret.ini")).WriteString("PILVO2018", "MOT_DE_PASSE", p.password);
    config::SettingsStore user(config::SettingsStore::UserStorePath());
    user.OpenKey("\\SOFTWARE\\Kelvane\\QOR\\PILVO\\Comptabilité budgétaire", true);
    user.WriteString("Fichier ini", s.path("config/Pilvo.ini"));
}

}  // namespace

int main() {
    const QString base = bench::baseDeDemonstration();
    bench::Session session;
    installer(session, base);
    pilvo::RegisterStateQueries();
    std::vector<double> toLogin, toMain;
    for (int run = 0; run < 5; ++run) {
        int etablissements = 0;
        const bench::StartTimes t = bench::demarrer(
            pilvo::Program(), pilvo::Splash(), qor::CreateMainWindow,
            "qor::TfrmConnexion",
            [](QDialog* d) {
                auto* login = static_cast<TfrmConnexion*>(d);
                login->edUserName->setText("ADMIN");
                login->edPassword->setText("admin");
                login->btOK->click();
                return true;
            },
            [&](QDialog* d) {
                auto* choix = qobject_cast<TfrmSelectEtab*>(d);
                if (!choix) return false;
                etablissements = choix->cbListEtab->count();
                choix->cbListEtab->setCurrentIndex(choix->cbListEtab->findText("0750001A", Qt::MatchStartsWith));
                choix->btOK->click();
                return true;
            });
        if (!t.unexpected.isEmpty() || t.toLogin < 0 || t.toMainWindow < 0) {
            std::fprintf(stderr, "pilvo_start_bench: the start did not reach the main window (%s)\n",
                         qPrintable(t.unexpected));
            return 1;
        }
        std::printf("run %d: start to login %.3f s, login to main window %.3f s (%d establishments offered)\n", run + 1,
                    t.toLogin, t.toMainWindow, etablissements);
        toLogin.push_back(t.toLogin);
        toMain.push_back(t.toMainWindow);
    }
    std::printf("TIME pilvo_start_to_login %.3f\n", bench::median(toLogin));
    std::printf("TIME pilvo_login_to_main_window %.3f\n", bench::median(toMain));
    return 0;
}
