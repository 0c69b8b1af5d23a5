// Torvane on a base of 50 establishments and 200 users, through the program's own start: from the
// first line to the administrator's login dialog, and from its OK to the main window's first paint.
// Then `JeSuisSeul` with 200 other connections open: on the base itself (it answers at the first
// one) and on another base of the server (it reads them all to answer that it is alone). Run through
// scripts/bench (QT_QPA_PLATFORM=offscreen).
#include <QLineEdit>
#include <QPushButton>

#include "bench_support.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "framework/ui/main_form.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "start_support.h"
#include "torvane/shell/administration.h"
#include "torvane/shell/torvane_program.h"
#include "torvane/shell/ui/admin_dialogs.h"
#include "torvane/shell/ui/torvane_start.h"

using namespace qor;

namespace {

// The installation (with its presence value) and user settings of Torvane on the bench's base.
void installer(const bench::Session& s, const QString& base) {
    const auto p = qor::testing::TestDatabase::Instance().AppParams();
    config::SettingsStore sys(config::SettingsStore::SystemStorePath());
    sys.OpenKey("\\SOFTWARE\\Kelvane\\QOR", true);
    const QString ini = s.path("sys/admin.ini");
    sys.WriteString("ADMIN2018", "");
    sys.WriteString("INI_ADMIN_2018", ini);
    config::IniFile f(ini);
    f.WriteString("ADMIN2018", "SRV", p.host);
    f.WriteString("ADMIN2018", "TMP", s.path("transferts"));
    f.WriteInteger("ADMIN2018", "PORT", static_cast<int>(p.port));
    f.WriteString("ADMIN2018", "BASE", base);
    f.WriteString("ADMIN2018", "COMPTE", p.user);
    f.WriteString("ADMIN2018", "SECRET", s.path("sys/compte-base.secret"));
    f.WriteString("ADMIN2018", "SECRET_MAINT", s.path("sys/maintenance.secret"));
    config::IniFile::OpenSecret(s.path("sys/compte-base.secret")).WriteString("ADMIN2018", "MOT_DE_PASSE", p.password);
    config::SettingsStore user(config::SettingsStore::UserStorePath());
    user.OpenKey("\\SOFTWARE\\Kelvane\\QOR\\TORVANE\\Administration QOR", true);
    user.WriteString("Fichier ini", s.path("config/Torvane.ini"));
}

// The administrator's password is the demo's "admin" (ADMIN's), whatever the demo base holds.
void motDePasseAdministrateur(const QString& base) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute("USE `" + base + "`");
    admin->Execute("UPDATE UTILISATEURS u JOIN UTILISATEURS a ON a.NOM = 'ADMIN' SET u.MOT_DE_PASSE = a.MOT_DE_PASSE "
                   "WHERE u.UTILISATEUR_ID = 0");
    qor::bench::PurgerJournalPreparation(*admin);
}

// Median time of `JeSuisSeul` over a few calls; `expected` is what it must answer.
double jeSuisSeul(torvane::TdmAdministration& admin, bool expected) {
    std::vector<double> t;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer c;
        c.start();
        const bool seul = admin.JeSuisSeulBase();
        t.push_back(bench::seconds(c));
        if (seul != expected) {
            std::fprintf(stderr, "torvane_start_bench: JeSuisSeul answered %d\n", seul);
            std::exit(1);
        }
    }
    return bench::median(t);
}

}  // namespace

int main() {
    const QString base = bench::baseDeDemonstration();
    motDePasseAdministrateur(base);
    bench::Session session;
    installer(session, base);
    if (!torvane::InstallationPresente()) {
        std::fprintf(stderr, "torvane_start_bench: the installation is not seen\n");
        return 1;
    }
    torvane::RegisterStateQueries();
    const bool atteinte = bench::cinqDemarrages("torvane", [] {
        return bench::demarrer(
            torvane::Program(), {QStringLiteral("Administration"), QString()}, torvane::CreateMainWindow,
            "qor::torvane::TfrmConnexionAdmin",
            [](QDialog* d) {
                auto* login = static_cast<torvane::TfrmConnexionAdmin*>(d);
                login->EditMotDePasse()->setText("admin");
                login->BoutonOK()->click();
                return true;
            },
            [](QDialog*) { return false; });
    });
    if (!atteinte) return 1;

    // JeSuisSeul from an administration module on the bench's base.
    auto& tdb = qor::testing::TestDatabase::Instance();
    setCurrentProgram(torvane::Program());
    ScriptedMessageDialog box;
    ScopedMessageDialog scope(box);
    SessionContext contexte;
    TdmMain dm;
    auto params = tdb.AppParams();
    params.database = base;
    dm.OpenConnection(params);
    torvane::TdmAdministration admin(dm, contexte);
    const double seul = jeSuisSeul(admin, true);
    std::printf("JeSuisSeul alone on the server: %.4f s\n", seul);
    auto ouvrir = [](const db::ConnectionParams& p) {
        std::vector<std::unique_ptr<db::Connection>> v;
        for (int i = 0; i < 200; ++i) {
            v.push_back(std::make_unique<db::Connection>());
            v.back()->Open(p);
        }
        return v;
    };
    {
        auto autres = ouvrir(tdb.AppParams());  // the process's other base
        std::printf("TIME torvane_je_suis_seul_200_elsewhere %.4f\n", jeSuisSeul(admin, true));
    }
    {
        auto autres = ouvrir(params);
        std::printf("TIME torvane_je_suis_seul_200_on_the_base %.4f\n", jeSuisSeul(admin, false));
    }
    return 0;
}
