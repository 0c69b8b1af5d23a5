// Vavuv on the demo base grown to 50 establishments and 200 users, through the program's own start:
// from the first line to the login dialog, and from its OK (REGISSEUR) through the choice of the cash
// office to the main window's first paint. Run through scripts/bench (QT_QPA_PLATFORM=offscreen).
//   Prints TIME vavuv_start_to_login <s> and TIME vavuv_login_to_main_window <s>.
#include <QLineEdit>
#include <QPushButton>

#include "bench_support.h"
#include "framework/ui/login_window.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "start_support.h"
#include "vavuv/shell/ui/select_vavuv_window.h"
#include "vavuv/shell/ui/vavuv_start.h"
#include "vavuv/shell/vavuv_program.h"

using namespace qor;

namespace {

// The installation and user settings of Vavuv on the bench's base.
void installer(const bench::Session& s, const QString& base) {
    const auto p = qor::testing::TestDatabase::Instance().AppParams();
    config::SettingsStore sys(config::SettingsStore::SystemStorePath());
    sys.OpenKey("\\SOFTWARE\\Kelvane\\QOR", true);
    const QString ini = s.path("sys/regies.ini");
    sys.WriteString("ZIV_UZIZI_2018", ini);
    config::IniFile f(ini);
    f.WriteString("DADIV2018", "SRV", p.host);
    f.WriteString("DADIV2018", "TMP", s.path("transferts"));
    f.WriteInteger("DADIV2018", "PORT", static_cast<int>(p.port));
    f.WriteString("DADIV2018", "BASE", base);
    f.WriteString("DADIV2018", "COMPTE", p.user);
    f.WriteString("DADIV2018", "SECRET", s.path("sys/compte-base.secret"));
    config::IniFile::OpenSecret(s.path("sys/compte-base.secret")).WriteString("DADIV2018", "MOT_DE_PASSE", p.password);
    config::SettingsStore user(config::SettingsStore::UserStorePath());
    user.OpenKey("\\SOFTWARE\\Kelvane\\QOR\\VAVUV\\Régies de Recettes et d'Avances", true);
    user.WriteString("Fichier ini", s.path("config/Regies.ini"));
}

}  // namespace

int main() {
    const QString base = bench::baseDeDemonstration();
    bench::Session session;
    installer(session, base);
    vavuv::RegisterStateQueries();
    std::vector<double> toLogin, toMain;
    for (int run = 0; run < 5; ++run) {
        const bench::StartTimes t = bench::demarrer(
            vavuv::Program(), {QStringLiteral("Régies de Recettes"), QStringLiteral("et d'Avances")}, vavuv::CreateMainWindow,
            "qor::TfrmConnexion",
            [](QDialog* d) {
                auto* login = static_cast<TfrmConnexion*>(d);
                login->edUserName->setText("REGISSEUR");
                login->edPassword->setText("bienvenue");
                login->btOK->click();
                return true;
            },
            [](QDialog* d) {
                if (!d->inherits("qor::vavuv::TfrmSelectVavuv")) return false;
                d->accept();
                return true;
            });
        if (!t.unexpected.isEmpty() || t.toLogin < 0 || t.toMainWindow < 0) {
            std::fprintf(stderr, "vavuv_start_bench: the start did not reach the main window (%s)\n", qPrintable(t.unexpected));
            return 1;
        }
        std::printf("run %d: start to login %.3f s, login to main window %.3f s\n", run + 1, t.toLogin, t.toMainWindow);
        toLogin.push_back(t.toLogin);
        toMain.push_back(t.toMainWindow);
    }
    std::printf("TIME vavuv_start_to_login %.3f\n", bench::median(toLogin));
    std::printf("TIME vavuv_login_to_main_window %.3f\n", bench::median(toMain));
    return 0;
}
