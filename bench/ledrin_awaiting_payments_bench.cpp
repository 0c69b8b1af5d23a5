// The awaiting payments at a large agency's scale: 20 000 internal payments awaiting validation in 10
// establishments, each of two lines (40 000 lines). Times the awaiting list's first page and its whole
// reading, the ventilation, and the save of one payment split into 20 lines (its lines locked, the
// 20 new lines written, the old ones deleted, in one transaction). Run through scripts/bench.
//   Prints TIME awaiting-list-first-page-2e4, awaiting-list-all-2e4, awaiting-ventilation-2e4 and
//   awaiting-split-20-lines, and checks the rows read and written.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "ledrin_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/payments/awaiting_payments.h"
#include "platform/db/statement.h"

using namespace qor;
using qor::bench::Secondes;

// Seeds a test database through an administrator connection, then opens an agency session on it
// and drives a single TdmPaiementsEnAttente through all the measures. The three reads come first,
// because the split rewrites the lines of one payment and would change what they see. One timer is
// restarted before each measure, and each duration is stored before the related counting or
// printing starts. The exit code depends on row counts, not on the timings.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    bench::AgenceDeLExercice(*admin);
    bench::DixEtablissements(*admin);
    bench::ComptesDeLiaisonEtDePaiement(*admin);
    // The order matters: each insert selects from tables filled before it. Ids are computed from
    // ETAB_ID so that later statements can rebuild them. Payment 7 of establishment 3 is 1030007,
    // its lines are 2060014 and 2060015, and its beneficiary is 600000 + 300 + 1 + 7 = 600308.
    // Taking MOD 50 and adding 1 keeps the beneficiary among the 50 created for that
    // establishment.
    const char* const preparation[] = {
        // 50 beneficiaries per establishment.
        "INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
        "ORIGINE, MODE_PAIEMENT_ID, RIB, SEPA) SELECT 600000 + e.ETAB_ID * 100 + s.seq, e.ETABLISSEMENT_ID, "
        "CONCAT('F', LPAD(s.seq, 5, '0')), CONCAT('FOURNISSEUR ', s.seq), 'O', 1, '30004000010000000000112', 'N' "
        "FROM ETABLISSEMENTS e JOIN seq_1_to_50 s",
        // 2 000 payments per establishment, each a mandate of two awaiting lines.
        "INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) SELECT 1000000 + e.ETAB_ID * 10000 + "
        "p.seq, e.ETABLISSEMENT_ID, 'I', e.ETAB_ID FROM ETABLISSEMENTS e JOIN seq_1_to_2000 p",
        "INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) SELECT p.PAIEMENT_ID, 600000 + p.ETAB_ID * 100 "
        "+ 1 + p.PAIEMENT_ID MOD 50 FROM PAIEMENTS p",
        "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, FGRSOC, ECRCOD, "
        "RECONSTITUTION_AVANCE, PAIEMENT_A_DIFFERER, DATE_VALIDATION, ETAT_ECRITURE, COMPTE_LIAISON_ID, "
        "COMPTE_PAIEMENT_ID, PAIEMENT_ID, COMPTE_LIAISON_PAIEMENT_ID) SELECT p.PAIEMENT_ID, p.ETABLISSEMENT_ID, 100, "
        "CONCAT('MANDAT ', p.PAIEMENT_ID), 'FOURNISSEUR', 'MD', 'N', 'N', '2024-03-10', 'OK', 700000 + p.ETAB_ID * 10 + 1, "
        "700000 + p.ETAB_ID * 10 + 2, p.PAIEMENT_ID, 700000 + p.ETAB_ID * 10 + 1 FROM PAIEMENTS p",
        "INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, COMPTE_CG_ID, MONTANT, REFERENCE, DIFFERER, "
        "REGLEMENT, TYPE_DESTINATAIRE_ID) SELECT p.PAIEMENT_ID * 2 + k.seq, p.PAIEMENT_ID, 700000 + p.ETAB_ID * 10 + 2, "
        "50, 'FACTURE', IF(k.seq = 1 AND p.PAIEMENT_ID MOD 7 = 0, 'O', 'N'), 'O', 'B' FROM PAIEMENTS p JOIN seq_0_to_1 k",
        "ANALYZE TABLE PAIEMENTS, PAIEMENTS_ORDO, OPERATIONS_BUDGETAIRES, LIGNES_PAIEMENTS, BENEFICIAIRES_PAIEMENTS",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    bench::SessionAgence session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;
    const QStringList etablissements = bench::EtablissementsDeLaBase(dm.MyConnection());
    ledrin::payments::TdmPaiementsEnAttente attente(dm, s, etablissements);

    QElapsedTimer t;
    t.start();
    auto liste = attente.QueryPaiementsEnAttente(QString());
    liste->First();
    const double premiere = Secondes(t);
    t.restart();
    liste->FetchAll();
    // The timer was restarted after the first page, so that first part is added back and the
    // figure runs from the opening of the query.
    const double toute = premiere + Secondes(t);
    // Read after FetchAll so that it covers the whole list. The final check expects one row per
    // payment, not one per line.
    const int rangs = liste->RecordCount();

    t.restart();
    const auto ventilation = attente.Ventilation(QString());
    const double dureeVentilation = Secondes(t);
    int nombre = 0;
    for (const auto& v : ventilation) nombre += v.internes.Nombre;

    // One payment of 100 split into 20 lines of 5, as the payment window saves it.
    const std::int64_t paiement = 1000000 + 1 * 10000 + 1;
    t.restart();
    dm.StartTrans(true);
    // The count returned is that of the payment's two seeded lines, taken before anything is
    // written.
    const int enAttente = attente.VerrouillerLignesEnAttente(paiement);
    // This list must be read before the inserts: read after them, it would also hold the 20 new
    // lines, and the delete loop would remove those too.
    auto anciennes = attente.ListeLignesPaiements(paiement);
    for (int i = 0; i < 20; ++i) {
        TLignePaiement l;
        l.SetLIGNE_PAIEMENT_ID(dm.GetNewId());
        l.SetPAIEMENT_ID(paiement);
        // 20 lines of 5 make 100, the same total as the two seeded lines of 50, so the split
        // leaves the payment's amount unchanged.
        l.SetMONTANT(Currency::fromUnits(5));
        l.SetREFERENCE(QStringLiteral("PARTIE %1").arg(i + 1));
        l.SetTYPE_DESTINATAIRE_ID(QStringLiteral("B"));
        // 700012 is 700000 + 1 * 10 + 2, the account that the seeded lines of establishment 1
        // already carry.
        l.SetCOMPTE_CG_ID(700012);
        l.SetMOTIF(QStringLiteral("AU"));
        attente.InsertLignePaiement(l);
    }
    for (const auto& l : anciennes) attente.DeleteLignePaiement(l->LIGNE_PAIEMENT_ID());
    dm.CommitTrans();
    // Taken after the commit, so the cost of making the split durable is part of the figure, while
    // the count below is not.
    const double dureePartage = Secondes(t);
    const auto lignes = db::ScalarInteger(
        dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID = %1").arg(paiement));

    std::printf("awaiting rows %d, ventilated payments %d, lines awaiting before the split %d, after %lld\n", rangs,
                nombre, enAttente, static_cast<long long>(lignes));
    std::printf("TIME awaiting-list-first-page-2e4 %.3f\n", premiere);
    std::printf("TIME awaiting-list-all-2e4 %.3f\n", toute);
    std::printf("TIME awaiting-ventilation-2e4 %.3f\n", dureeVentilation);
    std::printf("TIME awaiting-split-20-lines %.3f\n", dureePartage);
    // The 20 remaining lines prove both halves of the split: 22 would mean that the old lines were
    // still there.
    return rangs == 20000 && enAttente == 2 && lignes == 20 ? 0 : 1;
}
