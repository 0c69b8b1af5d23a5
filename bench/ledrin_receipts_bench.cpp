// The receipts: the pending list over 100 000 receipts (its first screen), and the save of one receipt
// of 200 lines settling 200 receivables (each realised amount read with a locking read and rewritten).
// Run through scripts/bench.
//   Prints TIME receipts-list-1e5-first-screen <s>, TIME receipts-save-200-lines <s>, and checks what
//   was stored (the 200 realised amounts equal to their lines).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "receipts_support.h"
#include "ledrin/receipts/receipts.h"

using namespace qor;
using qor::bench::Secondes;
using namespace receipts_test;

namespace {

// Fills the base by SQL with receipts for the list and open receivables for the save, then times
// the two on the same receipts module. The list is opened first, so the receipt saved afterwards
// is not among the rows it measures. The save's lines are built in memory and must name the
// receivables that the SQL created, by id and by number. A last query recomputes each realised
// amount from the stored lines.
constexpr int kRecus = 100000;
constexpr int kLignes = 200;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::PosteEncaissements poste;
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, MONTANT, "
                       "TIREUR, DATE_SAISIE) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                       "SELECT 7000000 + I, I, 2, IF(I MOD 2 = 0, %2, %3), 10 + I MOD 90, CONCAT('TIREUR ', I MOD 5000), "
                       "'2018-06-01' FROM N")
            .arg(kRecus)
            .arg(kBanque)
            .arg(kCaisse));
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, MONTANT_REALISE, EXERCICE) "
                       "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                       "SELECT 991000 + I, CONCAT('18CB2', LPAD(I, 7, '0'), '0'), '2', '0750002B', 0, 2018 FROM N").arg(kLignes));
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE) "
                       "SELECT CREANCE_ID, CREANCE_ID, %1, 100, CONCAT('REF ', CREANCE_ID) FROM CREANCES WHERE CREANCE_ID > 991000")
            .arg(kCreances));
    qor::bench::PurgerJournalPreparation(Connexion());

    ledrin::receipts::TdmEncaissements dm(*poste.dm, College());
    QElapsedTimer t;
    t.start();
    dm.DefinirRequeteGrilleVisu({});
    std::printf("TIME receipts-list-1e5-first-screen %.3f (%d rows held)\n", Secondes(t), dm.qrGrilleVisu.RecordCount());

    ledrin::receipts::EditionLignes e;
    for (int i = 1; i <= kLignes; ++i) {
        ledrin::receipts::LigneEncaissement l;
        l.SetCreanceID(991000 + i);
        // Must spell the same number as the CONCAT in the INSERT into CREANCES: i = 1 gives
        // 18CB200000010 in both.
        l.SetNumeroCreance(QStringLiteral("18CB2%1").arg(i, 7, 10, QLatin1Char('0')) + QLatin1Char('0'));
        l.SetCompteCGID(kCreances);
        l.SetMontant(Currency::fromUnits(40));
        e.Ajouter(l);
    }
    ledrin::receipts::SaisieEncaissement s;
    s.etablissementId = QString::fromLatin1(kCollege);
    s.compteId = kBanque;
    s.tireur = QStringLiteral("MAIRIE");
    // The receipt's amount is the sum of its lines, 40 * 200 = 8 000; change both together.
    s.montant = Currency::fromUnits(40 * kLignes);
    t.restart();
    const auto r = dm.Enregistrer(s, e, nullptr);
    std::printf("TIME receipts-save-200-lines %.3f (receipt %d)\n", Secondes(t), r.numero);
    // COALESCE makes a receivable without lines expect 0, so a save that stored nothing would also
    // count 0 here. That is why the exit code tests r.Ok() as well.
    const long long faux = Entier(QStringLiteral(
        "SELECT COUNT(*) FROM CREANCES C WHERE C.CREANCE_ID > 991000 AND C.MONTANT_REALISE <> (SELECT COALESCE(SUM(MONTANT), 0) "
        "FROM LIGNES_ENCAISSEMENTS L WHERE L.CREANCE_ID = C.CREANCE_ID)"));
    std::printf("stored %lld lines, %lld realised amounts off\n",
                Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS")), faux);
    return r.Ok() && faux == 0 && dm.qrGrilleVisu.RecordCount() > 0 ? 0 : 1;
}
