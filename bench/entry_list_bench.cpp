// The entry window's list over 1 000 000 draft lines (100 000 drafts of ten lines): time until the
// grid has laid out and painted its first screen through the paged model, and the memory the process
// holds more while it shows (resident set). Run through scripts/bench (QT_QPA_PLATFORM=offscreen).
//   Prints TIME list-1e6-first-screen <s>.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/ui/dataset_model.h"
#include "ledrin/ledger/accounting_entries.h"

using namespace qor::ledrin::ledger;

using namespace qor;

namespace {

long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    admin->Execute(
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    admin->Execute(
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) "
        "SELECT seq, '0750001A', CONCAT(1 + (seq - 1) DIV 125, LPAD((seq - 1) MOD 125, 3, '0')), "
        "CONCAT('Compte ', seq), 1 + (seq - 1) DIV 125 FROM seq_1_to_1000");
    QElapsedTimer fill;
    fill.start();
    // Drafts numbered in the reverse of their identifiers, so that the draft order is not the table's.
    {
        // In bulk: the entries, then their lines with their entries' copied values, then the drafts' numbers.
        bench::EnMasse masse(*admin, {QStringLiteral("ECRITURES"), QStringLiteral("LIGNES_ECRITURES")});
        admin->Execute(
            "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
            "DATE_SAISIE, ORIGINE) SELECT seq, '0750001A', 'G', 100001 - seq, IF(seq MOD 2 = 0, 0, NULL), "
            "'2018-01-01' + INTERVAL (seq MOD 150) DAY, 'OC' FROM seq_1_to_100000");
        bench::InsererLignesEcritures(
            *admin, QStringLiteral("LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT"),
            QStringLiteral("SELECT seq, 1 + (seq - 1) DIV 10, 1 + (seq * 7919) MOD 1000, 1 + (seq - 1) MOD 10, "
                           "CONCAT('PIECE ', seq), IF(seq MOD 2 = 0, (seq MOD 997) + 0.25, NULL), "
                           "IF(seq MOD 2 = 1, (seq MOD 997) + 0.25, NULL) FROM seq_1_to_1000000"));
        bench::RecopierEcritures(*admin);
    }
    admin->Execute("ANALYZE TABLE ECRITURES, LIGNES_ECRITURES");
    qor::bench::PurgerJournalPreparation(*admin);
    std::printf("1 000 000 draft lines written: %.1f s\n", seconds(fill));

    DecimalesMonetaires = 2;
    NbDecimales = 2;
    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    TdmEcritures ecritures(dm, SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1));
    const long base = residentKb();
    QElapsedTimer t;
    t.start();
    ecritures.OuvrirEcritures(QLatin1Char('G'), QString());
    DatasetTableModel model;
    model.SetDataset(&ecritures.QueryEcritures());
    QTableView view;
    view.setModel(&model);
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    const double premier = seconds(t);
    std::printf("entry list, first screen: %.3f s, %lld rows read, memory held +%ld KB (first row: draft %s)\n", premier,
                static_cast<long long>(ecritures.QueryEcritures().RowsFetched()), residentKb() - base,
                qPrintable(model.index(0, 1).data().toString()));
    std::printf("TIME list-1e6-first-screen %.3f\n", premier);
    return 0;
}
