#pragma once
// What every benchmark does between its setup and its timing, and how it measures.
#include <sys/resource.h>

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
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

// A fixture's statements (UTF-8), run in their order on the setup's connection.
inline void Executer(db::Connection& c, std::initializer_list<const char*> preparation) {
    for (const char* sql : preparation) c.Execute(QString::fromUtf8(sql));
}

// The setup's connection once the fixture's statements ran on it, their journal purged: what is left
// for the bench to write later (a second step of its fixture) goes through it too.
inline std::unique_ptr<db::Connection> BasePreparee(const qor::testing::TestDatabase& tdb,
                                                    std::initializer_list<const char*> preparation) {
    std::unique_ptr<db::Connection> c = ConnexionPreparation(tdb);
    Executer(*c, preparation);
    PurgerJournalPreparation(*c);
    return c;
}

// The same for a fixture that `preparer` writes on the setup's connection.
inline std::unique_ptr<db::Connection> BasePreparee(const qor::testing::TestDatabase& tdb,
                                                    const std::function<void(db::Connection&)>& preparer) {
    std::unique_ptr<db::Connection> c = ConnexionPreparation(tdb);
    preparer(*c);
    PurgerJournalPreparation(*c);
    return c;
}

// The establishments of the base, by their identifier: the agency's whole scope.
inline QStringList EtablissementsDeLaBase(db::Connection& c) {
    QStringList etablissements;
    auto q = db::OpenStatement(c, QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS ORDER BY 1"));
    for (q->First(); !q->Eof(); q->Next()) etablissements << q->Fields(0).AsString();
    return etablissements;
}

// A fixture written in bulk. While it lives, the named tables' triggers are set aside (dropped, their
// definitions kept) and this connection checks neither foreign nor unique keys; when it goes they are
// put back, the same definitions in the same order, and the keys checked again. A row trigger costs
// more than the row it follows: a fixture of 10^6 entry lines took minutes under them and takes
// seconds without. What the triggers would have written for each row (an entry's values copied on
// its lines, the draft numbers, the change journal, the counters) the fixture writes itself, once,
// set-based, before the triggers come back (RecopierEcritures for the entries and their lines); the
// change journal of the setup is not wanted anyway. The rows must be as the triggers would have let
// them: nothing checks them here.
class EnMasse {
public:
    EnMasse(db::Connection& c, const QStringList& tables) : c_(c) {
        for (const QString& table : tables) {
            db::Query q(&c_, QStringLiteral("SELECT TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, "
                                            "ACTION_STATEMENT, SQL_MODE, DEFINER FROM information_schema.TRIGGERS "
                                            "WHERE TRIGGER_SCHEMA = DATABASE() AND LOWER(EVENT_OBJECT_TABLE) = LOWER(:t) "
                                            "ORDER BY EVENT_MANIPULATION, ACTION_TIMING, ACTION_ORDER"));
            q.ParamByName(QStringLiteral("t")).SetAsString(table);
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                const QString definer = q.Fields(6).AsString();
                const qsizetype at = definer.lastIndexOf(QLatin1Char('@'));
                declencheurs_.push_back(
                    {q.Fields(0).AsString(), q.Fields(5).AsString(),
                     QStringLiteral("CREATE DEFINER = `%1`@`%2` TRIGGER `%3` %4 %5 ON `%6` FOR EACH ROW %7")
                         .arg(definer.left(at), definer.mid(at + 1), q.Fields(0).AsString(), q.Fields(1).AsString(),
                              q.Fields(2).AsString(), q.Fields(3).AsString(), q.Fields(4).AsString())});
            }
        }
        for (const Declencheur& d : declencheurs_) c_.Execute(QStringLiteral("DROP TRIGGER `%1`").arg(d.nom));
        c_.Execute(QStringLiteral("SET SESSION foreign_key_checks = 0, unique_checks = 0"));
    }
    // A fixture without its triggers would measure something else: a failure to put them back ends
    // the benchmark.
    ~EnMasse() {
        try {
            c_.Execute(QStringLiteral("SET SESSION foreign_key_checks = 1, unique_checks = 1"));
            c_.Execute(QStringLiteral("SET @qor_en_masse_mode = @@SESSION.sql_mode"));
            for (const Declencheur& d : declencheurs_) {
                db::Query mode(&c_, QStringLiteral("SET SESSION sql_mode = :m"));
                mode.ParamByName(QStringLiteral("m")).SetAsString(d.mode);
                mode.ExecSQL();
                c_.Execute(d.creation);
            }
            c_.Execute(QStringLiteral("SET SESSION sql_mode = @qor_en_masse_mode"));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench: the fixture's triggers could not be put back: %s\n", e.what());
            std::abort();
        }
    }
    EnMasse(const EnMasse&) = delete;
    EnMasse& operator=(const EnMasse&) = delete;

private:
    struct Declencheur {
        QString nom, mode, creation;
    };
    db::Connection& c_;
    std::vector<Declencheur> declencheurs_;
};

// Inside an EnMasse of LIGNES_ECRITURES: entry lines written by one statement, `colonnes` the lines'
// own columns (ECRITURE_ID among them) and `select` their rows, each line with the copy of its
// entry's values the line trigger would have made (origin, establishment, values, draft number,
// whether it is a draft), so that no second pass rewrites the lines and their indexes.
inline void InsererLignesEcritures(db::Connection& c, const QString& colonnes, const QString& select) {
    c.Execute(QStringLiteral("INSERT INTO LIGNES_ECRITURES (%1, ORIGINE, ECRITURE_ETABLISSEMENT_ID, ECRITURE_VALEURS, "
                             "ECRITURE_BROUILLARD, EST_BROUILLARD) WITH X (%1) AS (%2) SELECT X.*, E.ORIGINE, "
                             "E.ETABLISSEMENT_ID, E.VALEURS, E.NUMERO_BROUILLARD, COALESCE(E.NUMERO_ECRITURE, 0) = 0 "
                             "FROM X LEFT JOIN ECRITURES E ON E.ECRITURE_ID = X.ECRITURE_ID")
                  .arg(colonnes, select));
}

// Inside an EnMasse of ECRITURES and LIGNES_ECRITURES: what their triggers give the rows written
// since, set once. Each line whose copy of its entry's values is not made yet (no establishment: not
// written by InsererLignesEcritures) gets it; each draft (a draft number, no entry number) not yet
// holding its number in NUMEROS_BROUILLARD takes it there.
inline void RecopierEcritures(db::Connection& c) {
    c.Execute(QStringLiteral("UPDATE LIGNES_ECRITURES L JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
                             "SET L.ORIGINE = E.ORIGINE, L.ECRITURE_ETABLISSEMENT_ID = E.ETABLISSEMENT_ID, "
                             "L.ECRITURE_VALEURS = E.VALEURS, L.ECRITURE_BROUILLARD = E.NUMERO_BROUILLARD, "
                             "L.EST_BROUILLARD = COALESCE(E.NUMERO_ECRITURE, 0) = 0 "
                             "WHERE L.ECRITURE_ETABLISSEMENT_ID IS NULL"));
    c.Execute(QStringLiteral("INSERT INTO NUMEROS_BROUILLARD (ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, ECRITURE_ID) "
                             "SELECT E.ETABLISSEMENT_ID, E.VALEURS, E.NUMERO_BROUILLARD, E.ECRITURE_ID FROM ECRITURES E "
                             "WHERE E.NUMERO_BROUILLARD > 0 AND COALESCE(E.NUMERO_ECRITURE, 0) = 0 "
                             "AND NOT EXISTS (SELECT 1 FROM NUMEROS_BROUILLARD N WHERE N.ECRITURE_ID = E.ECRITURE_ID)"));
}

// A bench's size: by default one that shows its growth within the run's budget (every bench of
// scripts/bench in 20 minutes), the full one with QOR_BENCH_PLEIN=1.
inline int Taille(int parDefaut, int pleine) {
    const char* v = std::getenv("QOR_BENCH_PLEIN");
    return v && QByteArray(v) == "1" ? pleine : parDefaut;
}

// The median of a few runs' figures (-1 when there is none).
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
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

// The same session whose messages are answered by script (the single-button ones by their button):
// no message waits for a user, and the bench may queue its answers or read what was shown.
class SessionPilvoScriptee : public SessionPilvo {
public:
    using SessionPilvo::SessionPilvo;
    ScriptedMessageDialog messages;

private:
    ScopedMessageDialog portee_{messages};
};

// The session of an establishment's program over the test base: the main data module open (its
// journal lock named after the base, as SessionPilvo's) and the context of `etablissement`, a
// structure of the kind `structure`, on the working day `jour`, in its year.
class SessionEtablissement {
public:
    SessionEtablissement(qor::testing::TestDatabase& tdb, const QString& etablissement, const QDate& jour,
                         int structure = 1) {
        dm.SetLockName(QStringLiteral("qor_journal_") + tdb.Name());
        dm.OpenConnection(tdb.AppParams());
        s = SessionContext::ForEstablishment(etablissement, etablissement, structure);
        s.anneeExercice = jour.year();
        s.dateTravail = jour;
    }
    SessionEtablissement(const SessionEtablissement&) = delete;
    SessionEtablissement& operator=(const SessionEtablissement&) = delete;

    TdmMain dm;
    SessionContext s;
};

// The session of general accounting at the agency 0750001A.
class SessionAgence : public SessionEtablissement {
public:
    explicit SessionAgence(qor::testing::TestDatabase& tdb, const QDate& jour = QDate(2024, 3, 15),
                           int structure = 1)
        : SessionEtablissement(tdb, QStringLiteral("0750001A"), jour, structure) {}
};

}  // namespace qor::bench
