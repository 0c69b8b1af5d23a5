// The receivables: a pupil set of 20 000 rows (FMEDK.DBF and FME.DBF) read, checked against the
// stored receivables and recorded in one transaction; then the receivables list over 100 000
// receivables: its first page, its remaining total over the whole result, and a jump to its last row.
// Run through scripts/bench.
//   Prints TIME receivables-pupil-set-2e4 <s>, TIME receivables-list-1e5-first-page <s>,
//   TIME receivables-list-1e5-total <s>, TIME receivables-list-1e5-last-row <s>, and checks what was
//   stored (20 000 receivables and versions, one reception).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "ledrin/receivables/reception/receivable_reception.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "platform/dbf/dbf_table.h"

using namespace qor;
using qor::bench::Secondes;
using namespace receivables_test;

namespace {

// Writes a pupil set to a temporary folder as two DBF files, has the reception module read, check
// and record it, then tops the table up by SQL and measures the list module on the result. The
// reception keeps what it read between calls, so its steps must run in the order shown, and the
// set number returned by the reading is handed to the recording. The list part starts only if the
// recording stored the expected rows, so its times refer to a known volume. The pupil number has
// five characters, which caps this count at 100 000.
constexpr int kEleves = 20000;
// The total the list must reach: the pupils' 20 000 plus 80 000 added by SQL, so it has to stay
// above kEleves.
constexpr int kCreances = 100000;

void ecrireLot(const QString& dossier) {
    using F = dbf::DbfField;
    {
        dbf::DbfTable dk({F{"FMEETA", 'C', 8, 0}, F{"FMENOTR", 'C', 6, 0}});
        const int r = dk.AppendRecord();
        dk.SetString(r, 0, QString::fromLatin1(kCollege));
        dk.SetString(r, 1, QStringLiteral("18101"));
        dk.Save(dossier + QStringLiteral("/FMEDK.DBF"));
    }
    // The loop below fills the fields by position in this list (6 is FMEMONT, 12 is FMECLD), so
    // inserting or moving a field shifts the values after it. FMEPAY (1) and FMEADR2 (11) are left
    // unset.
    dbf::DbfTable t({F{"FMEETA", 'C', 8, 0}, F{"FMEPAY", 'C', 20, 0}, F{"FMENOET", 'C', 5, 0}, F{"FMEANEX", 'C', 2, 0},
                     F{"FMETRIM", 'C', 2, 0}, F{"FMECL4", 'C', 10, 0}, F{"FMEMONT", 'N', 12, 2}, F{"FMEREF", 'C', 40, 0},
                     F{"FMEDIV", 'C', 5, 0}, F{"FMERESP", 'C', 50, 0}, F{"FMEADR1", 'C', 40, 0}, F{"FMEADR2", 'C', 40, 0},
                     F{"FMECLD", 'C', 5, 0}, F{"FMECOM", 'C', 30, 0}, F{"FMETYPE", 'C', 1, 0}},
                    dbf::DbfLevel::DBase3, QStringLiteral("CP850"));
    for (int i = 0; i < kEleves; ++i) {
        const int r = t.AppendRecord();
        t.SetString(r, 0, QString::fromLatin1(kCollege));
        t.SetString(r, 2, QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        t.SetString(r, 3, QStringLiteral("18"));
        t.SetString(r, 4, QStringLiteral("3"));
        t.SetString(r, 5, QStringLiteral("41191"));
        // Amounts cycle from 100 to 149: pupil 0 owes 100, pupil 49 owes 149, pupil 50 owes 100
        // again.
        t.SetCurrency(r, 6, Currency::fromUnits(100 + i % 50));
        t.SetString(r, 7, QStringLiteral("ELEVE %1").arg(i));
        t.SetString(r, 8, QStringLiteral("6A"));
        t.SetString(r, 9, QStringLiteral("RESPONSABLE %1").arg(i));
        t.SetString(r, 10, QStringLiteral("%1 RUE HAUTE").arg(i % 300));
        t.SetString(r, 12, QStringLiteral("75001"));
        t.SetString(r, 13, QStringLiteral("PARIS"));
        t.SetString(r, 14, QStringLiteral("C"));
    }
    t.Save(dossier + QStringLiteral("/FME.DBF"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setCurrentProgram(ledrin::Program());
    const Comptes comptes = PreparerBase();
    Poste poste;
    // The folder is deleted when this object is destroyed, so it must outlive the reading.
    QTemporaryDir dossier;
    ecrireLot(dossier.path());

    QElapsedTimer t;
    // Started before the module is built, so its construction counts in this time, unlike the
    // list's below.
    t.start();
    ledrin::receivables_reception::TdmAssistRecepCreance dm(*poste.dm, College());
    dm.SetEtablissementsUtilisateur({{QString::fromLatin1(kCollege), QStringLiteral("B")}});
    const auto lu = dm.lectureCreancesEleves(dossier.path(), {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    if (!lu.ok) return 1;
    dm.VerifierCreancesExistantes(ledrin::receivables_reception::Eleves);
    dm.CalculerTropPercus(ledrin::receivables_reception::Eleves);
    dm.Enregistrer(ledrin::receivables_reception::Eleves, lu.numero);
    std::printf("TIME receivables-pupil-set-2e4 %.3f\n", Secondes(t));
    const long long stockees = Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES"));
    const long long versions = Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES"));
    std::printf("stored %lld receivables, %lld versions, %lld reception\n", stockees, versions,
                Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS")));
    // Equal counts mean as many versions as receivables. Stopping here avoids timing the list over
    // a wrong volume.
    if (stockees != kEleves || versions != kEleves) return 1;

    // 80 000 more hand-entered receivables, written by the server itself.
    Sql(QStringLiteral("SET SESSION max_recursive_iterations = 1000000"));
    // The recursion goes 80 000 deep, hence the session limit raised just above, which holds for
    // this connection only. Ids run from 5000001 to 5080000 and realised amounts from 0 to 6.
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, ORIGINE, ETABLISSEMENT_ID, EN_ATTENTE, "
                       "EXERCICE, NUMERO_SAISIE, MONTANT_REALISE) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 "
                       "FROM N WHERE I < %1) SELECT 5000000 + I, CONCAT('18CB2', LPAD(I, 7, '0'), '0'), '2018-05-02', '2', "
                       "'0750002B', 'N', 2018, I, I MOD 7 FROM N")
            .arg(kCreances - kEleves));
    // The filter starts at the first id inserted above, and the version ids are shifted by another
    // 5000000, so receivable 5000001 gets version 10000001. Each total of 50 exceeds the realised
    // amount by 44 to 50.
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ANNULEE, ARCHIVE, "
                       "DATE_VERSION, MONTANT_TOTAL, REFERENCE, DEBITEUR, NO_VERSION) SELECT CREANCE_ID + 5000000, CREANCE_ID, "
                       "%1, 'N', 'N', '2018-05-02', 50, CONCAT('REF ', CREANCE_ID), 'MAIRIE', 1 FROM CREANCES WHERE "
                       "CREANCE_ID > 5000000")
            .arg(comptes.divers));
    ledrin::receivables::TdmCreances liste(*poste.dm, College());
    t.restart();
    liste.CreancesGrilleVisu({});
    std::printf("TIME receivables-list-1e5-first-page %.3f (%d rows held)\n", Secondes(t), liste.qrGrilleVisu.RecordCount());
    t.restart();
    const Currency total = liste.TotalAResteRealiser();
    std::printf("TIME receivables-list-1e5-total %.3f (%s)\n", Secondes(t), qPrintable(total.toString(2)));
    t.restart();
    // FetchAll brings in the rows the first page left out, so this time covers the whole transfer
    // as well as the move. It also makes the final check meaningful: before it, RecordCount gives
    // only the rows held so far.
    liste.qrGrilleVisu.FetchAll();
    liste.qrGrilleVisu.Last();
    std::printf("TIME receivables-list-1e5-last-row %.3f (%d rows)\n", Secondes(t), liste.qrGrilleVisu.RecordCount());
    return liste.qrGrilleVisu.RecordCount() == kCreances ? 0 : 1;
}
