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
    int etablissements = 0;
    const bool atteinte = bench::cinqDemarrages(
        "pilvo",
        [&] {
            etablissements = 0;
            return bench::demarrer(
                pilvo::Program(), pilvo::Splash(), qor::CreateMainWindow, "qor::TfrmConnexion",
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
        },
        [&] { return QStringLiteral("(%1 establishments offered)").arg(etablissements); });
    return atteinte ? 0 : 1;
}
