// An issuing run of payment orders at an agency's scale: 2 000 validated manual payments on 50 liaison
// accounts ("PMLON") of 10 establishments, numbered into 10 slips and 50 orders in one transaction and
// printed to PDF (orders and slips) before the commit. Run through scripts/bench.
//   Prints TIME payment-orders-issue-2e3 (numbering and print lists), payment-orders-pdf-2e3 (the
//   document laid out and written) and payment-orders-commit-2e3, and checks what was stored.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "ledrin_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "ledrin/payments/payment_order_documents.h"
#include "ledrin/payments/payment_orders.h"
#include "platform/db/statement.h"

using namespace qor;
using qor::bench::Secondes;

int main(int argc, char** argv) {
    // Set before the application object exists, because Qt picks its platform plugin in that
    // constructor. The offscreen plugin lets the PDF be laid out on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    bench::AgenceDeLExercice(*admin);
    // Establishment 3 has accounts 800031 to 800035 and payments 1003001 to 1003200. A payment's
    // account is chosen by its identifier modulo 5: 1003007 leaves 2 and goes to 800033. More than
    // 1 000 payments an establishment would run into the identifiers of the next one. INSERT
    // IGNORE keeps the plan and function rows that are already there.
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE, "
        "COMPTABLE, CHEF_ETABLISSEMENT) SELECT CONCAT('07500', LPAD(seq, 2, '0'), 'A'), seq, '0750001A', "
        "CONCAT('ETABLISSEMENT ', seq), 'O', 1, 'M. AGENT', 'MME PROVISEUR' FROM seq_1_to_10",
        "INSERT IGNORE INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) SELECT 990000 + seq, "
        "CONCAT('4669', seq), CONCAT('Liaison ', seq) FROM seq_1_to_5",
        "INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT 990000 + seq, 'PMLON' FROM "
        "seq_1_to_5",
        // 5 liaison accounts per establishment: 50 in all.
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) SELECT 800000 + "
        "e.ETAB_ID * 10 + s.seq, e.ETABLISSEMENT_ID, 990000 + s.seq, CONCAT('4669', s.seq), CONCAT('Liaison ', s.seq) "
        "FROM ETABLISSEMENTS e JOIN seq_1_to_5 s",
        "INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
        "ORIGINE, MODE_PAIEMENT_ID, RIB, SEPA) SELECT 600000 + e.ETAB_ID, e.ETABLISSEMENT_ID, 'F00001', "
        "'FOURNISSEUR', 'O', 1, '30004000010000000000112', 'N' FROM ETABLISSEMENTS e",
        // 200 validated manual payments per establishment, 40 on each of its accounts.
        "INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID, DATE_VALIDATION) SELECT 1000000 + "
        "e.ETAB_ID * 1000 + p.seq, e.ETABLISSEMENT_ID, 'M', e.ETAB_ID, '2024-03-10 10:00:00' FROM ETABLISSEMENTS e "
        "JOIN seq_1_to_200 p",
        "INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, DATE_VALIDATION, MONTANT, REFERENCE, "
        "BENEFICIAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_LIAISON_ID, NB_PIECES, RIB, SEPA) SELECT p.PAIEMENT_ID, "
        "p.PAIEMENT_ID, '2024-03-10', 12.34, CONCAT('FACTURE ', p.PAIEMENT_ID), 600000 + p.ETAB_ID, 'B', 800000 + "
        "p.ETAB_ID * 10 + 1 + p.PAIEMENT_ID MOD 5, 1, '30004000010000000000112', 'N' FROM PAIEMENTS p",
        "ANALYZE TABLE PAIEMENTS, PAIEMENTS_MANUELS, COMPTES_CG, BENEFICIAIRES_PAIEMENTS",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    bench::SessionAgence session(tdb);
    // Both are references into session, which must therefore outlive them and the objects built on
    // them.
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;
    // Read from the database, so a different number of establishments needs no change here, only
    // in the counts expected at the end.
    const QStringList etablissements = bench::EtablissementsDeLaBase(dm.MyConnection());
    ledrin::payments::TdmOrdresDePaiement ordres(dm, s, etablissements);
    // The heading is read for the agency, then its year and working date are set so that the pages
    // carry those of this run.
    TEntetePage entete = TEntetePage::Lire(dm.MyConnection(), QStringLiteral("0750001A"));
    entete.exercice = 2024;
    entete.dateTravail = s.dateTravail;
    QTemporaryDir dossier;

    // Two timers, because t is restarted inside the callback while total has to run from before
    // Editer until the callback is entered.
    QElapsedTimer total, t;
    double emission = 0, pdf = 0;
    total.start();
    // Editer calls this function once the payments are numbered and before it commits, so on entry
    // total holds the numbering time alone. The durations leave the function through variables of
    // main captured by reference.
    const auto resultat = ordres.Editer(-1, [&] {
        emission = Secondes(total);
        t.start();
        auto r = ledrin::payments::CreerDocumentOrdres(ordres, entete, QStringLiteral("M. AGENT"));
        r->printToPdf(dossier.filePath(QStringLiteral("ordres.pdf")));
        pdf = Secondes(t);
        // Restarted as the last step, so that t then measures what Editer still does after the
        // callback, the commit. Work added below this line would be counted as commit time.
        t.restart();
        return true;
    });
    const double commit = Secondes(t);
    const auto lies = db::ScalarInteger(dm.MyConnection(),
                                        QStringLiteral("SELECT COUNT(*) FROM PAIEMENTS_MANUELS WHERE ORDRE_PAIEMENT_ID IS NOT NULL"));
    const auto nbOrdres = db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM ORDRES_PAIEMENTS"));
    const auto nbBordereaux =
        db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE = 'OP'"));
    std::printf("payments on orders %lld, orders %lld, slips %lld, PDF %lld bytes\n", static_cast<long long>(lies),
                static_cast<long long>(nbOrdres), static_cast<long long>(nbBordereaux),
                static_cast<long long>(QFileInfo(dossier.filePath(QStringLiteral("ordres.pdf"))).size()));
    std::printf("TIME payment-orders-issue-2e3 %.3f\n", emission);
    std::printf("TIME payment-orders-pdf-2e3 %.3f\n", pdf);
    std::printf("TIME payment-orders-commit-2e3 %.3f\n", commit);
    // The expected counts follow from the preparation: 10 establishments of 200 payments make 2
    // 000, 5 accounts each make 50 orders, and one slip each makes 10. Changing a sequence there
    // means changing them here. The PDF's size is printed but not tested.
    return resultat == ledrin::payments::TdmOrdresDePaiement::TResultatEdition::Imprime && lies == 2000 &&
                   nbOrdres == 50 && nbBordereaux == 10
               ? 0
               : 1;
}
