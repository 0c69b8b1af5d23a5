// The supplier list of an establishment over a file of 20 000 suppliers (half of them known to the
// establishment, 20 000 payee links) and 200 000 documents (reversements and liquidations naming
// them): the list of every supplier, an advanced selection on an amount, both extraction files of
// the whole list, and the list window opening on its first page (read a page at a time, bound to its
// grid, with the total of every row). Run through scripts/bench (QT_QPA_PLATFORM=offscreen).
//   Prints TIME suppliers-list-2e4, suppliers-advanced-2e4, suppliers-xml-2e4, suppliers-dbf-2e4 and
//   suppliers-list-window-2e4.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "pilvo/suppliers/supplier_list/ui/supplier_list_window.h"
#include "pilvo/suppliers/suppliers.h"

using namespace qor::pilvo::supplier_list;
using namespace qor::pilvo::suppliers;

using namespace qor;
using qor::bench::Secondes;
using namespace qor::pilvo;

// Seeds 20 000 suppliers and their documents, then measures in turn two selections, two
// extractions and the opening of the list window, each once. The selections and extractions go
// through one TdmFournisseurs, and both selections fill the same qryListeFrs, so each row count
// has to be read before the next selection replaces it. One timer is restarted before each step,
// which keeps the printing and the setup between steps out of the figures. The exit code depends
// on the two extractions alone.
int main(int argc, char** argv) {
    // Has to precede the QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept; an unset or empty variable becomes
    // offscreen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE) "
                   "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    // Leaves the identifiers 1 to 20000 free and the table holding only the suppliers inserted
    // next, so the row counts printed later can be compared with the fill.
    admin->Execute("DELETE FROM FOURNISSEURS");
    admin->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, CODE_POSTAL, VILLE, "
                   "ADRESSE1, ALIMENTAIRE, DEMATERIALISE, RIB, RIB_OK, IBAN, BIC, DOMICILIATION, DATE_MAJ, SEPA) "
                   "SELECT seq, CONCAT(LPAD(seq, 5, '0'), 'A'), CONCAT('FOURNISSEUR ', seq), 1 + seq MOD 4, "
                   "LPAD(75000 + seq MOD 900, 5, '0'), CONCAT('VILLE ', seq MOD 300), CONCAT(seq, ' RUE HAUTE'), "
                   "IF(seq MOD 10 = 0, 'O', 'N'), 'N', CONCAT('3000400823', LPAD(seq, 13, '0')), 'O', "
                   "CONCAT('FR76', LPAD(seq, 23, '0')), 'BNPAFRPPXXX', 'BNP', '2024-01-15', 'N' FROM seq_1_to_20000");
    // Even numbers only, hence 10 000 linked suppliers, with ENGAGE_EN_COURS cycling through the
    // even values from 0 to 498. The advanced selection below filters on that amount.
    admin->Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, ENGAGE_EN_COURS, "
                   "ENGAGE_EXERCICE, LIQUIDE_EN_COURS, LIQUIDE_EXERCICE) SELECT '0750001A', CONCAT(LPAD(seq, 5, '0'), 'A'), "
                   "seq, seq MOD 500, seq MOD 700, 0, seq MOD 300 FROM seq_1_to_20000 WHERE seq MOD 2 = 0");
    admin->Execute("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) SELECT seq, CONCAT('TIERS ', seq), 'PARIS' "
                   "FROM seq_1_to_20000");
    // Multiplying by 7, which has no common factor with 20000, scatters the payees while still
    // giving each supplier exactly one: payee 3000 goes to supplier 1001.
    admin->Execute("INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID) SELECT 1 + (seq * 7) MOD 20000, seq FROM seq_1_to_20000");
    // Five reversements per supplier, and the next statement adds five liquidations in the same
    // way, so ten documents name each supplier.
    admin->Execute("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT) "
                   "SELECT seq, '0750001A', 1 + seq MOD 20000, seq MOD 97 FROM seq_1_to_100000");
    admin->Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, NO_FACTURE) "
                   "SELECT seq, '0750001A', 1 + seq MOD 20000, CONCAT('F', seq) FROM seq_1_to_100000");
    // Updates the table statistics after the bulk load, so the optimizer plans the timed queries
    // on the real sizes.
    admin->Execute("ANALYZE TABLE FOURNISSEURS, FOURNISSEUR_TRAVAILLE_AVEC, RECOUVRE, REVERSEMENTS, LIQUIDATIONS");
    qor::bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvoScriptee session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;

    TdmFournisseurs fournisseurs(dm, s);
    // Left at its defaults, this selection serves the plain list and both extractions, so the
    // three figures concern the same suppliers.
    TSelectionFournisseurs tout;
    QElapsedTimer t;
    t.start();
    fournisseurs.SelectionFournisseurs(tout, fournisseurs.qryListeFrs);
    const double liste = Secondes(t);
    std::printf("list of every supplier: %.3f s, %d rows\n", liste, fournisseurs.qryListeFrs.RecordCount());

    TSelectionFournisseurs avancee;
    avancee.type = sfAvancee;
    objConditionSelection c;
    // A condition names its criterion by position in Criteres(), so the position is looked up by
    // label; reordering the criteria then leaves the measured selection unchanged.
    for (size_t i = 0; i < fournisseurs.Criteres().size(); ++i)
        if (fournisseurs.Criteres()[i].libelle == QStringLiteral("Engagé en cours")) c.critere = static_cast<int>(i);
    c.operateur = opJusqua;
    // As seeded, 2 040 of the linked suppliers have an amount of 100 or less: the 51 even values
    // from 0 to 100 come back in each of the 40 cycles of 500.
    c.valeur1 = QStringLiteral("100");
    avancee.conditions = {c};
    // Restarted only now, so looking up the criterion and building the condition are not counted.
    t.restart();
    fournisseurs.SelectionFournisseurs(avancee, fournisseurs.qryListeFrs);
    const double av = Secondes(t);
    std::printf("advanced selection (committed up to 100): %.3f s, %d rows\n", av, fournisseurs.qryListeFrs.RecordCount());

    QTemporaryDir dir;
    t.restart();
    const bool xmlOk = fournisseurs.ExtraireXmlFournisseurs(dir.filePath(QStringLiteral("frs.xml")), tout);
    const double xml = Secondes(t);
    t.restart();
    const bool dbfOk = fournisseurs.ExtraireDbfFournisseurs(dir.filePath(QStringLiteral("frs.dbf")), tout);
    const double dbf = Secondes(t);
    std::printf("extractions of 20 000 suppliers: xml %.3f s (%s), dbf %.3f s (%s)\n", xml, xmlOk ? "ok" : "failed", dbf,
                dbfOk ? "ok" : "failed");
    // The window as the main window opens it: every supplier by name, the first page in the grid.
    t.restart();
    // Declared outside the block because the window is destroyed at its end; the time is taken
    // inside, so closing the window is not part of it.
    double fenetre = 0;
    int lignes = 0;
    {
        TfrmVisuFournisseurs w;
        w.SetFormMode(fmReadWrite);
        w.resize(1200, 700);
        w.show();
        // show() alone leaves painting to the event loop. Without this call the timer would stop
        // before the window had handled its pending events.
        QApplication::processEvents();
        fenetre = Secondes(t);
        // Counts the rows held by the grid's data source once the window is open, a page and not
        // the 20 000 suppliers if paging works.
        lignes = w.dsGrilleVisu->rowCount();
    }
    std::printf("list window, first page: %.3f s, %d rows held\n", fenetre, lignes);
    std::printf("TIME suppliers-list-2e4 %.3f\n", liste);
    std::printf("TIME suppliers-advanced-2e4 %.3f\n", av);
    std::printf("TIME suppliers-xml-2e4 %.3f\n", xml);
    std::printf("TIME suppliers-dbf-2e4 %.3f\n", dbf);
    std::printf("TIME suppliers-list-window-2e4 %.3f\n", fenetre);
    return xmlOk && dbfOk ? 0 : 1;
}
