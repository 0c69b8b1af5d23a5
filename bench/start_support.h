#pragma once
// What the start benchmarks share: a base of 50 establishments and 200 users grown from the demo
// base, a private user session (settings, runtime and temporary folders), and the program's own
// start (RunProgram, as its main() calls it) timed up to the login dialog and from the login to the
// first paint of the main window, the dialogs answered from an event filter as soon as they show.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/ui/program_start.h"
#include "platform/db/query.h"

namespace qor::bench {

constexpr int kEtablissements = 50;
constexpr int kUtilisateurs = 200;

inline double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// The demo base (three establishments, three users) grown to 50 establishments and 200 users: the
// new establishments copy a college of the demo agency, every new user reaches five of them, ADMIN
// reaches them all (its establishment choice lists the 50). The new users share ADMIN's password.
inline QString baseDeDemonstration() {
    auto& tdb = qor::testing::TestDatabase::Instance();
    schema::CreateOptions o;
    o.demo = true;
    const QString base = tdb.CreateExtraDatabase(QStringLiteral("start"), o);
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + base + "`");
    QStringList colonnes;
    {
        db::Query q(admin.get(), QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                                ":base AND TABLE_NAME = 'ETABLISSEMENTS' ORDER BY ORDINAL_POSITION"));
        q.ParamByName(QStringLiteral("base")).SetAsString(base);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) colonnes << q.Fields(0).AsString();
    }
    QStringList valeurs;
    for (const QString& c : colonnes) {
        if (c == "ETABLISSEMENT_ID") valeurs << "CONCAT('0751', LPAD(seq, 3, '0'), 'Z')";
        else if (c == "ETAB_ID") valeurs << "1000 + seq";
        else if (c == "PATRONYME") valeurs << "CONCAT('COLLEGE NUMERO ', seq)";
        else valeurs << "e." + c;
    }
    const int nouveaux = kEtablissements - 3;
    admin->Execute("INSERT INTO ETABLISSEMENTS (" + colonnes.join(", ") + ") SELECT " + valeurs.join(", ") +
                   " FROM seq_1_to_" + QString::number(nouveaux) + " JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = '0750002B'");
    admin->Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) SELECT 100 + seq, CONCAT('AGENT', LPAD(seq, 3, '0')), "
                   "(SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE NOM = 'ADMIN') FROM seq_1_to_" +
                   QString::number(kUtilisateurs - 3));
    admin->Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) SELECT 100 + u.seq, "
                   "CONCAT('0751', LPAD(1 + (u.seq + k.seq) MOD " + QString::number(nouveaux) + ", 3, '0'), 'Z'), 2 "
                   "FROM seq_1_to_" + QString::number(kUtilisateurs - 3) + " u JOIN seq_0_to_4 k");
    admin->Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) SELECT 1, ETABLISSEMENT_ID, 1 "
                   "FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID LIKE '0751%'");
    PurgerJournalPreparation(*admin);
    db::Query n(admin.get(), QStringLiteral("SELECT CONCAT((SELECT COUNT(*) FROM ETABLISSEMENTS), ' establishments, ', "
                                            "(SELECT COUNT(*) FROM UTILISATEURS), ' users')"));
    n.Open();
    std::printf("base %s: %s\n", qPrintable(base), qPrintable(n.Fields(0).AsString()));
    return base;
}

// A user session of its own: the settings stores and the runtime, state and temporary folders.
struct Session {
    QTemporaryDir dir;
    Session() {
        for (const char* d : {"run", "state", "config", "sys", "tmp"}) QDir().mkpath(dir.filePath(d));
        const std::pair<const char*, const char*> vars[] = {{"XDG_RUNTIME_DIR", "run"}, {"XDG_STATE_HOME", "state"},
                                                            {"XDG_CONFIG_HOME", "config"}, {"QOR_SYSTEM_CONFIG_DIR", "sys"},
                                                            {"TMPDIR", "tmp"}};
        for (const auto& [var, d] : vars) qputenv(var, QFile::encodeName(dir.filePath(d)));
    }
    QString path(const QString& p) const { return dir.filePath(p); }
};

struct StartTimes {
    double toLogin = -1, toMainWindow = -1;
    QString unexpected;  // a dialog nobody expected (an error message), its class and title
};

// Answers the dialogs of the start as soon as each shows and notes the instants; the main window's
// first paint ends the event loop.
class StartDriver : public QObject {
public:
    using Answer = std::function<bool(QDialog*)>;  // true when it recognised (and answered) the dialog
    StartDriver(const QElapsedTimer& clock, Answer login, Answer other, const char* mainClass)
        : clock_(clock), login_(std::move(login)), other_(std::move(other)), mainClass_(mainClass) {}
    StartTimes times;
    double loginClicked = -1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            if (auto* d = qobject_cast<QDialog*>(o)) {
                if (times.toLogin < 0 && isLogin(d)) times.toLogin = seconds(clock_);
                QPointer<QDialog> dialog(d);
                QTimer::singleShot(0, this, [this, dialog] {
                    if (!dialog || !dialog->isVisible()) return;
                    if (isLogin(dialog)) {
                        loginClicked = seconds(clock_);
                        login_(dialog);
                    } else if (!other_(dialog)) {
                        times.unexpected += QString::fromLatin1(dialog->metaObject()->className()) + " \"" +
                                            dialog->windowTitle() + "\"; ";
                        dialog->reject();
                    }
                });
            }
        } else if (e->type() == QEvent::Paint && loginClicked >= 0 && times.toMainWindow < 0 && o->isWidgetType() &&
                   static_cast<QWidget*>(o)->window()->inherits(mainClass_)) {
            times.toMainWindow = seconds(clock_) - loginClicked;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    bool isLogin(QDialog* d) const { return d->inherits(qPrintable(loginClass_)); }

public:
    QString loginClass_;

private:
    const QElapsedTimer& clock_;
    Answer login_, other_;
    const char* mainClass_;
};

// One start of the program, as its main() runs it, timed from the first line.
inline StartTimes demarrer(const ProgramDescription& program, const SplashTexts& splash, const MainWindowFactory& create,
                           const char* loginClass, StartDriver::Answer login, StartDriver::Answer other) {
    QElapsedTimer clock;
    clock.start();
    int argc = 1;
    char arg0[] = "bench";
    char* argv[] = {arg0, nullptr};
    StartDriver driver(clock, std::move(login), std::move(other), "qor::TMainForm");
    driver.loginClass_ = QString::fromLatin1(loginClass);
    RunProgram(argc, argv, program, splash, [&](TdmMain& dm) -> std::unique_ptr<QWidget> {
        qApp->installEventFilter(&driver);
        // Nothing may keep the bench waiting for ever.
        QTimer::singleShot(120000, qApp, [] { QCoreApplication::exit(1); });
        auto w = create(dm);
        if (!w) qApp->removeEventFilter(&driver);
        return w;
    });
    return driver.times;
}

// Five starts of a program (`demarrage` runs one), each printed as it ends, with `precisions` (words
// after the run's figures, read once it ended) when given, then their medians as
// TIME <programme>_start_to_login and TIME <programme>_login_to_main_window. False, said on stderr,
// as soon as a start does not reach the main window.
inline bool cinqDemarrages(const char* programme, const std::function<StartTimes()>& demarrage,
                           const std::function<QString()>& precisions = {}) {
    std::vector<double> toLogin, toMain;
    for (int run = 0; run < 5; ++run) {
        const StartTimes t = demarrage();
        if (!t.unexpected.isEmpty() || t.toLogin < 0 || t.toMainWindow < 0) {
            std::fprintf(stderr, "%s_start_bench: the start did not reach the main window (%s)\n", programme,
                         qPrintable(t.unexpected));
            return false;
        }
        const QString apres = precisions ? QLatin1Char(' ') + precisions() : QString();
        std::printf("run %d: start to login %.3f s, login to main window %.3f s%s\n", run + 1, t.toLogin, t.toMainWindow,
                    qPrintable(apres));
        toLogin.push_back(t.toLogin);
        toMain.push_back(t.toMainWindow);
    }
    std::printf("TIME %s_start_to_login %.3f\n", programme, median(toLogin));
    std::printf("TIME %s_login_to_main_window %.3f\n", programme, median(toMain));
    return true;
}

}  // namespace qor::bench
