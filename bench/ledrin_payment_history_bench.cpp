// The payment history over 100 000 validated manual payments of 10 establishments, 1 000 beneficiaries:
// the first screen of one establishment's list, the server's total, a word search over the payees and its
// XML and dBase extractions. Run through scripts/bench.
//   Prints TIME payment-history-1e5-first-page <s>, TIME payment-history-1e5-total <s>,
//   TIME payment-history-1e5-word <s>, TIME payment-history-1e5-xml <s>, TIME payment-history-1e5-dbf <s>.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "ledrin_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/payments/payment_history.h"
#include "platform/db/statement.h"

using namespace qor;
using qor::bench::Secondes;
using namespace qor::ledrin::payments;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    bench::AgenceDeLExercice(*admin);
    bench::DixEtablissements(*admin);
    // Identifiers are computed, so later rows point at earlier ones without a lookup.
    // Establishment 3 gets accounts 800031 (5151) and 800032 (4011). Payment seq 2 becomes 1000002
    // of 0750003A, and its manual payment reuses that identifier and those two accounts. The
    // beneficiary expression stays between 600001 and 601000, the range inserted just before.
    // ANALYZE comes last so that the optimizer's statistics describe the filled tables.
    const char* const preparation[] = {
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) SELECT 800000 + e.ETAB_ID * 10 "
        "+ s.seq, e.ETABLISSEMENT_ID, IF(s.seq = 1, '5151', '4011'), 'Compte', IF(s.seq = 1, '5', '4') FROM "
        "ETABLISSEMENTS e JOIN seq_1_to_2 s",
        "INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
        "ORIGINE, SEPA) SELECT 600000 + seq, CONCAT('07500', LPAD(1 + seq MOD 10, 2, '0'), 'A'), LPAD(seq, 6, '0'), "
        "CONCAT(ELT(1 + seq MOD 5, 'LIBRAIRIE ', 'PAPETERIE ', 'TRAITEUR ', 'TRANSPORTS ', 'ATELIER '), seq), 'C', 'N' "
        "FROM seq_1_to_1000",
        "INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID, DATE_VALIDATION) SELECT 1000000 + "
        "seq, CONCAT('07500', LPAD(1 + seq MOD 10, 2, '0'), 'A'), 'M', 1 + seq MOD 10, '2024-01-02' + INTERVAL seq MOD "
        "360 DAY FROM seq_1_to_100000",
        "INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, DATE_VALIDATION, MONTANT, REFERENCE, "
        "BENEFICIAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_PAIEMENT_ID, COMPTE_LIAISON_ID, RIB, SEPA) SELECT "
        "p.PAIEMENT_ID, p.PAIEMENT_ID, DATE(p.DATE_VALIDATION), 10 + p.PAIEMENT_ID MOD 997, CONCAT('FACTURE ', "
        "p.PAIEMENT_ID), 600001 + (p.PAIEMENT_ID DIV 10) MOD 100 * 10 + p.ETAB_ID - 1, IF(p.PAIEMENT_ID MOD 7 = 0, 'O', "
        "'B'), 800001 + p.ETAB_ID * 10, 800002 + p.ETAB_ID * 10, '30004000010000000000112', 'N' FROM PAIEMENTS p",
        "ANALYZE TABLE PAIEMENTS, PAIEMENTS_MANUELS, COMPTES_CG, BENEFICIAIRES_PAIEMENTS",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    QStringList etablissements;
    // Gives 0750001A to 0750010A, the number padded to two digits as LPAD does in the payments
    // above; the two forms must stay the same.
    for (int i = 1; i <= 10; ++i) etablissements << QStringLiteral("07500%1A").arg(i, 2, 10, QLatin1Char('0'));
    TDmHistoPaiements histo(dm, etablissements);
    // Called before the timer starts, so its cost stays out of the first page's time.
    dm.RafraichirInstantane();

    QElapsedTimer t;
    // Payments are dealt to the establishments in turn, so 0750003A owns 10 000 of them, those
    // whose seq ends in 2. Their dates run from 2 January to 26 December 2024, so the period
    // leaves none out.
    TCriteresHisto un;
    un.etablissement = QStringLiteral("0750003A");
    un.debut = QDate(2024, 1, 1);
    un.fin = QDate(2024, 12, 31);
    t.start();
    auto liste = histo.DefinirRequeteGrilleVisuPaiements(un);
    std::printf("TIME payment-history-1e5-first-page %.3f (%d rows)\n", Secondes(t), liste->RecordCount());
    t.restart();
    // The sum is asked of the list already opened, so this time does not include opening it.
    const Currency total = liste->Sum(QStringLiteral("MONTANT"));
    std::printf("TIME payment-history-1e5-total %.3f (%s)\n", Secondes(t), qPrintable(total.toString(2)));

    // A copy, so the search keeps the establishment and the period of the first list and adds only
    // the word.
    TCriteresHisto mot = un;
    mot.recherche = rhMotDestinataire;
    mot.texte = QStringLiteral("librairie 1");
    t.restart();
    const auto lignes = histo.LignesHistorique(mot);
    std::printf("TIME payment-history-1e5-word %.3f (%zu rows)\n", Secondes(t), lignes.size());
    QTemporaryDir dossier;
    t.restart();
    // Both extractions write the lines the search has already fetched, so neither time includes
    // the query.
    TDmHistoPaiements::ExtractionExecute(dossier.filePath(QStringLiteral("h.xml")), lignes, 2024);
    std::printf("TIME payment-history-1e5-xml %.3f\n", Secondes(t));
    t.restart();
    TDmHistoPaiements::ExtractionDbfExecute(dossier.filePath(QStringLiteral("h.dbf")), lignes, 2024);
    std::printf("TIME payment-history-1e5-dbf %.3f\n", Secondes(t));
    // Fails when the list or the search comes back empty, since the times would then measure no
    // real work.
    return liste->RecordCount() > 0 && !lignes.empty() ? 0 : 1;
}
