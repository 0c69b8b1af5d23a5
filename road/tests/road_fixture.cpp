/*
 * Reads figures out of a test base and breaks a step's connection at a chosen table. The query
 * helpers each return one value or a map of balances by account number; two such maps, taken
 * before and after a step, give what the step moved. For a breakdown, `Interrompre` holds the
 * table through a `Verrou`, runs the step in a thread, waits until the server shows it blocked,
 * then has `Tuer` end its connection. Check failures go to GoogleTest as they occur, so these
 * functions must run inside a test.
 */
#include "road/tests/road_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <thread>

#include "db/books_check.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"

namespace qor::road {

// The label column takes the width of its longest label. Padding is done on the QString, before
// the UTF-8 conversion, so an accented letter counts as one column; "850.50" gets six spaces in
// front, and a value longer than 12 is kept whole.
void Etape::Ecrire() const {
    int largeur = 0;
    for (const auto& [quoi, valeur] : lignes_) largeur = std::max(largeur, static_cast<int>(quoi.size()));
    QString t = QStringLiteral("\n+-- ") + nom_ + QLatin1Char('\n');
    for (const auto& [quoi, valeur] : lignes_)
        t += QStringLiteral("| ") + quoi.leftJustified(largeur) + QStringLiteral(" | ") + valeur.rightJustified(12) +
             QLatin1Char('\n');
    std::printf("%s", t.toUtf8().constData());
    std::fflush(stdout);
}

// The failures are non-fatal: each broken invariant is reported and the test goes on.
void VerifierLivres(db::Connection& c, const QString& etape) {
    for (const auto& b : db::CheckBooks(c))
        ADD_FAILURE() << etape.toStdString() << ": " << b.name.toStdString() << " — " << b.details.toStdString();
}

Currency Montant(db::Connection& c, const QString& sql, const db::NamedValues& valeurs) {
    return db::ScalarCurrency(c, sql, valeurs);
}
QString Texte(db::Connection& c, const QString& sql, const db::NamedValues& valeurs) {
    return db::ScalarString(c, sql, valeurs);
}
long long Entier(db::Connection& c, const QString& sql, const db::NamedValues& valeurs) {
    return db::ScalarInteger(c, sql, valeurs);
}
Currency Euros(const char* texte) { return *Currency::parse(QString::fromLatin1(texte)); }

// A line filled on one side only still counts, its NULL side being taken as 0; an account without
// lines gives 0.
Currency SoldeCompte(db::Connection& c, const QString& numero) {
    return Montant(c,
                   QStringLiteral("SELECT COALESCE(SUM(COALESCE(l.DEBIT, 0) - COALESCE(l.CREDIT, 0)), 0) FROM LIGNES_ECRITURES l "
                                  "JOIN COMPTES_CG g ON g.COMPTE_CG_ID = l.COMPTE_CG_ID "
                                  "WHERE g.ETABLISSEMENT_ID = :E AND g.NUMERO = :N"),
                   {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("N"), numero}});
}

void Tuer(int connectionId) {
    auto admin = testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("KILL CONNECTION %1").arg(connectionId));
    QElapsedTimer t;
    t.start();
    // KILL only asks the server to end the connection, so the process list is polled until the id
    // is gone. ASSERT_LT returns from this function alone; the caller goes on.
    while (db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = :I"),
                             {{QStringLiteral("I"), connectionId}}) != 0) {
        ASSERT_LT(t.elapsed(), 30000) << "the server did not end connection " << connectionId;
        QThread::msleep(20);
    }
}

QStringList PagesPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one empty.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// An account without entry lines is absent, not zero, while one whose lines cancel out is present
// with 0.
std::map<QString, Currency> Soldes(db::Connection& c) {
    std::map<QString, Currency> soldes;
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT g.NUMERO, SUM(COALESCE(l.DEBIT, 0) - COALESCE(l.CREDIT, 0)) FROM "
                                              "LIGNES_ECRITURES l JOIN COMPTES_CG g ON g.COMPTE_CG_ID = l.COMPTE_CG_ID "
                                              "WHERE g.ETABLISSEMENT_ID = :E GROUP BY g.NUMERO"),
                               {{QStringLiteral("E"), kEtablissement}});
    for (; !q->Eof(); q->Next()) soldes[q->Fields(0).AsString()] = q->Fields(1).AsCurrency();
    return soldes;
}

Verrou::Verrou(const QString& base, const QString& table, const QString& id) : table_(table) {
    auto params = qor::testing::TestDatabase::Instance().AdminParams();
    params.database = base;
    c_.Open(params);
    // InnoDB locks the gaps between rows at this level, which blocks inserts as well as updates.
    // It must be set before the transaction starts, as it applies to the next one.
    c_.Execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    c_.Execute(QStringLiteral("START TRANSACTION"));
    // The rows read are not used: the locks last until the transaction ends, not the statement.
    db::OpenStatement(c_, QStringLiteral("SELECT %1 FROM %2 FOR UPDATE").arg(id, table));
}

Verrou::~Verrou() { c_.Execute(QStringLiteral("ROLLBACK")); }

bool Verrou::Attendu(int connectionId, const std::atomic<bool>& fini, QString& etat) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && !fini) {
        // The one-second threshold tells a lock wait from a statement merely passing through the
        // table.
        etat = db::ScalarString(c_,
                                QStringLiteral("SELECT CONCAT(STATE, ' : ', LEFT(INFO, 60)) FROM information_schema.PROCESSLIST "
                                               "WHERE ID = :I AND COMMAND IN ('Query', 'Execute') AND TIME_MS > 1000 AND INFO LIKE :T"),
                                {{QStringLiteral("I"), connectionId}, {QStringLiteral("T"), QStringLiteral("%") + table_ + QStringLiteral("%")}});
        if (!etat.isEmpty()) return true;
        QThread::msleep(20);
    }
    return false;
}

// An account missing from one reading counts as zero there: absent before and -850.50 after gives
// -850.50; 100.00 before and absent after gives -100.00.
std::map<QString, Currency> Mouvements(const std::map<QString, Currency>& avant, const std::map<QString, Currency>& apres) {
    std::map<QString, Currency> m;
    for (const auto& [n, solde] : apres) {
        const auto a = avant.find(n);
        const Currency d = solde - (a == avant.end() ? Currency() : a->second);
        if (d != Currency()) m[n] = d;
    }
    for (const auto& [n, solde] : avant)
        if (!apres.count(n) && solde != Currency()) m[n] = -solde;
    return m;
}

Interruption Interrompre(const QString& base, const QString& table, const QString& id, Poste& poste,
                         const std::function<void()>& pas) {
    Interruption r;
    Verrou verrou(base, table, id);
    // Read before the thread starts, since the step then has the workstation's connection to
    // itself.
    const int connexion = poste.ConnectionId();
    std::atomic<bool> fini{false};
    std::thread t([&] {
        try {
            pas();
        } catch (const std::exception& e) {
            // An exception leaving the thread's function would end the whole process, so it is
            // kept as the result.
            r.echec = true;
            r.raison = QString::fromUtf8(e.what());
        }
        fini = true;
    });
    r.attendu = verrou.Attendu(connexion, fini, r.etat);
    if (r.attendu) {
        std::printf("[panne] connexion %d tuée en attente : %s\n", connexion, r.etat.toUtf8().constData());
        std::fflush(stdout);
        Tuer(connexion);
    }
    // `r` may be read only after the join, as the thread writes to it. The table stays held until
    // the return, so the step cannot get past it between the kill and its end.
    t.join();
    return r;
}

}  // namespace qor::road
