#pragma once
// What every benchmark does between its setup and its timing, and how it measures.
#include <sys/resource.h>

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>

#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace qor::bench {

// The administrator's connection the setup writes with, on the test base.
inline std::unique_ptr<db::Connection> ConnexionPreparation(const qor::testing::TestDatabase& tdb) {
    std::unique_ptr<db::Connection> c = tdb.ConnectAdmin();
    c->Execute("USE `" + tdb.Name() + "`");
    return c;
}

// The change journal's rows that the setup's statements wrote on this connection (the triggers of the
// journalled tables record every change, whoever makes it), purged before the timing starts: no figure
// pays for the purge of its own setup's journal at its first transaction.
inline void PurgerJournalPreparation(db::Connection& c) {
    c.Execute(QStringLiteral("DELETE FROM W_JOURNAL WHERE CONNEXION = CONNECTION_ID()"));
}

// The seconds elapsed on a started timer.
inline double Secondes(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// The best time of a few runs of f (the first pays for the caches; the others show the steady cost).
inline double Meilleur(const std::function<void()>& f, int essais = 3) {
    double best = 1e9;
    for (int i = 0; i < essais; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, Secondes(t));
    }
    return best;
}

// A counter of the connection's own session ("Questions": the statements it sent; "Com_commit",
// "Com_begin", "Com_stmt_prepare"...). The variable is the benchmark's own constant.
inline long long StatutSession(db::Connection& c, const char* variable) {
    db::Query q(&c, QStringLiteral("SHOW SESSION STATUS LIKE '%1'").arg(QString::fromLatin1(variable)));
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(1).AsLargeInt();
}

// The peak resident memory of the process so far, in KiB.
inline long long PicMemoireKo() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The session a budget program's window finds after the login, over the test base: the globals of the
// year 2024 and the working day 15 March 2024, the main data module open (its journal lock named after the
// base, so that benchmarks on other bases never wait for it) and made the current one, the establishment
// loaded and current, and the session's context on it. Undone when it goes out of scope.
class SessionPilvo {
    struct Globales {
        Globales() {
            NbDecimales = 2;
            AnneeExercice = 2024;
            DateTravail = QDate(2024, 3, 15);
        }
    };

public:
    explicit SessionPilvo(qor::testing::TestDatabase& tdb, const QString& etab = QStringLiteral("0750001A")) {
        dm.SetLockName(QStringLiteral("qor_journal_") + tdb.Name());
        dm.OpenConnection(tdb.AppParams());
        SetDmMain(&dm);
        etablissement.Load(etab);
        EtablissementCourant = &etablissement;
        s = SessionContext::ForEstablishment(etab, etab, 1);
        s.anneeExercice = 2024;
        s.dateTravail = DateTravail;
    }
    ~SessionPilvo() {
        SetDmMain(nullptr);
        EtablissementCourant = nullptr;
    }
    SessionPilvo(const SessionPilvo&) = delete;
    SessionPilvo& operator=(const SessionPilvo&) = delete;

private:
    Globales globales_;  // first: set before the data module exists, as the program does

public:
    TdmMain dm;
    TEtablissement etablissement;
    SessionContext s;
};

}  // namespace qor::bench
