// The balance of a large establishment: 1 000 accounts and 10 000, 100 000 then 1 000 000 entry lines
// (one entry in ten an opening balance, one account in ten an inactive value). At each size, the whole
// balance of the general values as the window computes it for the root (Détail), beside its anchors
// measured in the same run on the same rows: the bare SUM ... GROUP BY of the lines without an index
// that covers it (the table read in full) and with one, and ledger-cli's balance of the same lines
// written as a ledger journal (when `ledger` is installed). Then, at 10^6 lines, the tree of the
// window, a class grid and the extraction's lines. Run through scripts/bench.
//   Prints RATIO <name> <project s> <anchor s> <ratio> for balance-1e6-covering, balance-1e6-ledger,
//   balance-class4-grid-1e6-covering (a class grid against the bare sum of its class's lines) and
//   balance-class-grids-1e6-whole (every class grid of the tree against one whole balance).
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "ledrin/ledger/balances.h"

using namespace qor::ledrin::ledger;

using namespace qor;

namespace {

double secondes(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// Best of three runs of f: the machine is shared, the least disturbed run is the figure.
template <class F>
double meilleur(F&& f) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, secondes(t));
    }
    return best;
}

void lire(db::Connection& c, const QString& sql) {
    db::Query q(&c, sql);
    q.Open();
}

// Lines (from, to]: ten lines an entry, entries of origin BE one in ten, written in bulk.
void ajouterLignes(db::Connection& admin, long long de, long long a) {
    qor::bench::EnMasse masse(admin, {QStringLiteral("ECRITURES"), QStringLiteral("LIGNES_ECRITURES")});
    admin.Execute(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, ORIGINE) "
                                 "SELECT seq, '0750001A', 'G', IF(seq MOD 10 = 0, 'BE', 'OC') FROM seq_%1_to_%2")
                      .arg(de / 10 + 1)
                      .arg(a / 10));
    qor::bench::InsererLignesEcritures(
        admin, QStringLiteral("LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, DEBIT, CREDIT"),
        QStringLiteral("SELECT seq, 1 + (seq - 1) DIV 10, 1 + (seq * 7919) MOD 1000, 1 + (seq - 1) MOD 10, "
                       "IF(seq MOD 2 = 0, (seq MOD 997) + 0.25, NULL), IF(seq MOD 2 = 1, (seq MOD 991) + 0.5, NULL) "
                       "FROM seq_%1_to_%2")
            .arg(de + 1)
            .arg(a));
    qor::bench::RecopierEcritures(admin);
    admin.Execute(QStringLiteral("ANALYZE TABLE LIGNES_ECRITURES, ECRITURES"));
}

// The same lines as a ledger journal: one transaction per entry, each line a virtual posting (the
// generated entries need not balance) on the account's number, debit positive, credit negative.
bool ecrireJournalLedger(db::Connection& c, const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const long long pas = 100000;
    long long maxi = 0;
    {
        db::Query q(&c, QStringLiteral("SELECT MAX(LIGNE_ECRITURE_ID) FROM LIGNES_ECRITURES"));
        q.Open();
        maxi = q.Fields(0).AsLargeInt();
    }
    long long ecriture = -1;
    for (long long de = 0; de < maxi; de += pas) {
        db::Query q(&c, QStringLiteral("SELECT L.ECRITURE_ID, C.NUMERO, L.DEBIT, L.CREDIT FROM LIGNES_ECRITURES L "
                                       "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                                       "WHERE L.LIGNE_ECRITURE_ID > %1 AND L.LIGNE_ECRITURE_ID <= %2 "
                                       "ORDER BY L.ECRITURE_ID, L.NUMERO_LIGNE")
                            .arg(de)
                            .arg(de + pas));
        q.Open();
        QByteArray out;
        for (q.First(); !q.Eof(); q.Next()) {
            const long long e = q.Fields(0).AsLargeInt();
            if (e != ecriture) {
                out += "\n2018/01/01 E" + QByteArray::number(e) + "\n";
                ecriture = e;
            }
            const bool debit = !q.Fields(2).IsNull();
            out += "    (C" + q.Fields(1).AsString().trimmed().toLatin1() + ")  " + (debit ? "" : "-") +
                   q.Fields(debit ? 2 : 3).AsString().toLatin1() + "\n";
        }
        f.write(out);
    }
    return true;
}

// ledger-cli's balance of the journal, in seconds (negative: not installed or failed).
double tempsLedger(const QString& chemin) {
    const QString ledger = QStandardPaths::findExecutable(QStringLiteral("ledger"));
    if (ledger.isEmpty()) return -1;
    return meilleur([&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(ledger, {QStringLiteral("-f"), chemin, QStringLiteral("balance")});
        p.waitForFinished(-1);
    });
}

void ratio(const char* nom, double projet, double ancre) {
    if (ancre <= 0) return;
    std::printf("RATIO %s %.3f %.3f %.2f\n", nom, projet, ancre, projet / ancre);
}

}  // namespace

int main() {
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute(QStringLiteral("USE `%1`").arg(tdb.Name()));
    admin->Execute(
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    // Accounts 1xxx to 8xxx; those of 860..869 fall under the inactive-value root "86".
    admin->Execute(
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) "
        "SELECT seq, '0750001A', CONCAT(1 + (seq - 1) DIV 125, LPAD((seq - 1) MOD 125, 3, '0')), "
        "CONCAT('Compte ', seq), 1 + (seq - 1) DIV 125 FROM seq_1_to_1000");
    // The anchor's covering index: just the account and the amounts.
    admin->Execute("CREATE INDEX IX_BENCH_COUVRANT ON LIGNES_ECRITURES (COMPTE_CG_ID, DEBIT, CREDIT)");

    DecimalesMonetaires = 2;
    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    TdmBalances balances(dm, SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1));
    QTemporaryDir dossier;
    const QString journal = dossier.filePath(QStringLiteral("lignes.ledger"));

    long long ecrites = 0;
    double projet = 0, couvrant = 0, ledger = -1;
    std::printf("%-10s %12s %12s %12s %12s %10s %10s\n", "lines", "balance s", "bare s", "covering s", "ledger s",
                "/covering", "/ledger");
    for (long long n : {10000LL, 100000LL, 1000000LL}) {
        QElapsedTimer t;
        t.start();
        ajouterLignes(*admin, ecrites, n);
        ecrites = n;
        std::fprintf(stderr, "fixture: %lld lines in %.1f s\n", n, secondes(t));
        QString total;
        projet = meilleur([&] {
            TNoeudBalance racine(QStringLiteral("Globale"));
            TGrilleBalance grille;
            balances.RemplirGrilleGlobale(racine, grille, QLatin1Char('G'), QLatin1Char('D'));
            TdmBalances::AjouterLigneTotal(grille, QLatin1Char('D'), 0);
            total = grille.Cell(3, grille.RowCount() - 1);
        });
        const double nu = meilleur([&] {
            lire(*admin, "SELECT COMPTE_CG_ID, SUM(DEBIT), SUM(CREDIT) FROM LIGNES_ECRITURES FORCE INDEX (PRIMARY) "
                         "GROUP BY COMPTE_CG_ID");
        });
        couvrant = meilleur([&] {
            lire(*admin, "SELECT COMPTE_CG_ID, SUM(DEBIT), SUM(CREDIT) FROM LIGNES_ECRITURES "
                         "FORCE INDEX (IX_BENCH_COUVRANT) GROUP BY COMPTE_CG_ID");
        });
        ledger = -1;
        if (!QStandardPaths::findExecutable(QStringLiteral("ledger")).isEmpty() && ecrireJournalLedger(*admin, journal))
            ledger = tempsLedger(journal);
        std::printf("%-10lld %12.3f %12.3f %12.3f %12.3f %10.2f %10.2f   (TOTAL debit %s)\n", n, projet, nu, couvrant,
                    ledger, projet / couvrant, ledger > 0 ? projet / ledger : 0.0, qPrintable(total));
    }
    ratio("balance-1e6-covering", projet, couvrant);
    if (ledger > 0)
        ratio("balance-1e6-ledger", projet, ledger);
    else
        std::printf("ledger-cli not installed: no balance-1e6-ledger figure\n");

    QElapsedTimer t;
    t.start();
    TNoeudBalance racine(QStringLiteral("Globale"));
    for (const char* k : {"1", "2", "3", "4", "5", "6", "7", "8"}) balances.AjouterClasse(racine, QString::fromLatin1(k));
    balances.AjouterClasse(racine, QStringLiteral("88"));
    std::printf("tree of the window (%d classes): %.3f s\n", racine.Count(), secondes(t));

    // A class grid sums its class's lines alone; its anchor, the bare covering sum of those lines.
    TGrilleBalance grille;
    const double classe4 = meilleur(
        [&] { balances.RemplirGrilleClasse(racine.Item(3), grille, QLatin1Char('G'), QLatin1Char('D')); });
    const double classe4Nue = meilleur([&] {
        lire(*admin, "SELECT L.COMPTE_CG_ID, SUM(L.DEBIT), SUM(L.CREDIT) FROM COMPTES_CG C STRAIGHT_JOIN "
                     "LIGNES_ECRITURES L FORCE INDEX (IX_BENCH_COUVRANT) ON L.COMPTE_CG_ID = C.COMPTE_CG_ID "
                     "WHERE C.ETABLISSEMENT_ID = '0750001A' AND C.NUMERO LIKE '4%' GROUP BY L.COMPTE_CG_ID");
    });
    std::printf("class 4 grid (%d accounts): %.3f s, its lines' bare covering sum %.3f s\n", racine.Item(3).Count(),
                classe4, classe4Nue);
    ratio("balance-class4-grid-1e6-covering", classe4, classe4Nue);
    t.restart();
    for (int i = 0; i < racine.Count(); ++i)
        balances.RemplirGrilleClasse(racine.Item(i), grille, QLatin1Char('G'), QLatin1Char('D'));
    const double grilles = secondes(t);
    std::printf("every class grid of the tree (%d): %.3f s, the whole balance %.3f s\n", racine.Count(), grilles,
                projet);
    ratio("balance-class-grids-1e6-whole", grilles, projet);

    t.restart();
    const auto lignes = TdmBalances::LignesExtraction(balances.SelectionExtraction(QLatin1Char('G')));
    std::printf("extraction lines: %zu in %.3f s\n", lignes ? lignes->size() : 0, secondes(t));
    return 0;
}
