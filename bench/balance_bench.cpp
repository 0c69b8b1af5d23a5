// The balance of a large establishment: 1 000 accounts and 1 000 000 entry lines (one entry in ten
// an opening balance, one account in ten an inactive value). Times the whole balance of the general
// values as the window computes it for the root (classes, Total and Détail), a class grid, and the
// extraction's lines. Run through scripts/bench.
#include <QElapsedTimer>
#include <cstdio>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "ledrin/ledger/balances.h"

using namespace qor;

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
    admin->Execute(
        "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, ORIGINE) "
        "SELECT seq, '0750001A', 'G', IF(seq MOD 10 = 0, 'BE', 'OC') FROM seq_1_to_100000");
    QElapsedTimer t;
    t.start();
    admin->Execute(
        "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, DEBIT, CREDIT) "
        "SELECT seq, 1 + (seq - 1) DIV 10, 1 + (seq * 7919) MOD 1000, 1 + (seq - 1) MOD 10, "
        "IF(seq MOD 2 = 0, (seq MOD 997) + 0.25, NULL), IF(seq MOD 2 = 1, (seq MOD 991) + 0.5, NULL) "
        "FROM seq_1_to_1000000");
    std::printf("fixture: 1000 accounts, %s lines written in %lld ms\n", "1000000", t.elapsed());

    DecimalesMonetaires = 2;
    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    TdmBalances balances(dm, SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1));
    TNoeudBalance racine(QStringLiteral("Globale"));
    TGrilleBalance grille;

    t.restart();
    balances.RemplirGrilleGlobale(racine, grille, QLatin1Char('G'), QLatin1Char('D'));
    TdmBalances::AjouterLigneTotal(grille, QLatin1Char('D'), 0);
    std::printf("root grid (Détail), general values: %lld ms, TOTAL debit %s\n", t.elapsed(),
                qPrintable(grille.Cell(3, grille.RowCount() - 1)));

    t.restart();
    for (const char* k : {"1", "2", "3", "4", "5", "6", "7", "8"}) balances.AjouterClasse(racine, QString::fromLatin1(k));
    std::printf("tree of the general values (%d classes): %lld ms\n", racine.Count(), t.elapsed());

    t.restart();
    balances.RemplirGrilleClasse(racine.Item(3), grille, QLatin1Char('G'), QLatin1Char('D'));
    std::printf("class 4 grid (%d accounts): %lld ms\n", racine.Item(3).Count(), t.elapsed());

    t.restart();
    const auto lignes = TdmBalances::LignesExtraction(balances.SelectionExtraction(QLatin1Char('G')));
    std::printf("extraction lines: %zu in %lld ms\n", lignes ? lignes->size() : 0, t.elapsed());
    return 0;
}
