// The internal payments' reception against a set-based anchor of the same rows: 5 000 validated
// mandates of 500 suppliers in 10 establishments received by the program in one transaction (the
// beneficiaries refreshed, one payment of one line per mandate, the mandates marked), then the same rows
// written by plain INSERT ... SELECT and UPDATE ... JOIN statements in one transaction; program and
// anchor run alternately on the same documents (each run's rows removed outside the timing), best of
// three each, and a digest of what each stored is compared. Run through scripts/bench.
//   Prints TIME payment-reception-5e3 <s>, TIME payment-reception-anchor-5e3 <s>,
//   RATIO payment-reception-5e3 <program/anchor> and the run's statements; fails when the rows differ.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "ledrin_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/payment_reception.h"
#include "platform/db/statement.h"

using namespace qor;
using qor::bench::Secondes;

namespace {

// What the reception stored, independent of the identifiers drawn: each mandate's payment and line with
// its beneficiary, and each beneficiary.
QString Empreinte(db::Connection& c) {
    // Each half is a row count and a sum of checksums; a sum does not depend on the order in which
    // rows are read. The inner joins drop a mandate that lacks its payment, beneficiary or line,
    // so a missing row lowers the count, and a second line for one payment raises it. CONCAT_WS
    // skips NULL values, and COALESCE makes an absent DESTINATAIRE_PAIEMENT_ID count as 0.
    return db::ScalarString(c, QStringLiteral(
        "SELECT CONCAT((SELECT CONCAT(COUNT(*), '/', SUM(CRC32(CONCAT_WS('|', o.OPERATION_BUDGETAIRE_ID, p.ETABLISSEMENT_ID, "
        "p.ORIGINE_ID, p.ETAB_ID, b.NUMERO, l.COMPTE_CG_ID, l.MONTANT, l.REFERENCE, l.DIFFERER, l.REGLEMENT, "
        "l.TYPE_DESTINATAIRE_ID, l.RIB, l.DOMICILIATION, COALESCE(l.DESTINATAIRE_PAIEMENT_ID, 0), "
        "o.COMPTE_LIAISON_PAIEMENT_ID)))) FROM OPERATIONS_BUDGETAIRES o JOIN PAIEMENTS p ON p.PAIEMENT_ID = o.PAIEMENT_ID "
        "JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b ON "
        "b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID JOIN LIGNES_PAIEMENTS l ON l.PAIEMENT_ID = p.PAIEMENT_ID), "
        "' ', (SELECT CONCAT(COUNT(*), '/', SUM(CRC32(CONCAT_WS('|', ETABLISSEMENT_ID, NUMERO, CA_ORDO, MODE_PAIEMENT_ID, "
        "RAISON_SOCIALE, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, DOMICILIATION, ORIGINE, RIB, IBAN, BIC, SEPA)))) "
        "FROM BENEFICIAIRES_PAIEMENTS))"));
}

// The anchor: the same rows by set statements over the documents themselves.
void Ancre(TdmMain& dm) {
    db::Connection& c = dm.MyConnection();
    // One transaction around the five statements. The commit below is inside the function, so the
    // anchor's time includes it as the reception's does.
    TransactionGuard t(dm);
    const char* const etapes[] = {
        "INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, MODE_PAIEMENT_ID, RAISON_SOCIALE, "
        "ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, RIB, SEPA, IBAN, BIC, DOMICILIATION, ORIGINE, CA_ORDO, NUMERO) SELECT "
        "2000000000 + fr.FOURNISSEUR_RECEPTIONNE_ID, fr.ETSNUM, fr.MODPAI, fr.FGRSOC, COALESCE(fr.FGADR1, ''), "
        "COALESCE(fr.FGADR2, ''), COALESCE(fr.FGCDP, ''), COALESCE(fr.FGVIL, ''), fr.FGRIB, fr.SEPA, COALESCE(fr.IBAN, ''), "
        "COALESCE(fr.BIC, ''), fr.FGDOMI, 'O', 100, fr.FGNUM FROM FOURNISSEURS_RECEPTIONNES fr",
        "INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) SELECT 3000000000 + o.OPERATION_BUDGETAIRE_ID, "
        "cl.ETABLISSEMENT_ID, 'I', e.ETAB_ID FROM OPERATIONS_BUDGETAIRES o JOIN COMPTES_CG cl ON cl.COMPTE_CG_ID = "
        "o.COMPTE_LIAISON_ID JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = cl.ETABLISSEMENT_ID WHERE o.PAIEMENT_ID IS NULL",
        "INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) SELECT 3000000000 + o.OPERATION_BUDGETAIRE_ID, "
        "b.BENEFICIAIRE_PAIEMENT_ID FROM OPERATIONS_BUDGETAIRES o JOIN BENEFICIAIRES_PAIEMENTS b ON b.ETABLISSEMENT_ID = "
        "o.ETSNUM AND b.NUMERO = o.FGNUM WHERE o.PAIEMENT_ID IS NULL",
        "INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, COMPTE_CG_ID, PAIEMENT_ID, MONTANT, REFERENCE, DIFFERER, REGLEMENT, "
        "TYPE_DESTINATAIRE_ID, RIB, DOMICILIATION) SELECT 4000000000 + o.OPERATION_BUDGETAIRE_ID, o.COMPTE_PAIEMENT_ID, "
        "3000000000 + o.OPERATION_BUDGETAIRE_ID, o.MONTANT, o.TRREF, o.PAIEMENT_A_DIFFERER, 'O', 'B', o.FGRIB, o.FGDOMI "
        "FROM OPERATIONS_BUDGETAIRES o WHERE o.PAIEMENT_ID IS NULL",
        "UPDATE OPERATIONS_BUDGETAIRES SET PAIEMENT_ID = 3000000000 + OPERATION_BUDGETAIRE_ID, COMPTE_LIAISON_PAIEMENT_ID = "
        "COMPTE_LIAISON_ID WHERE PAIEMENT_ID IS NULL",
    };
    for (const char* e : etapes) db::Run(c, QString::fromUtf8(e));
    t.Commit();
}

// Puts the base back to its state before a run. The lines and PAIEMENTS_ORDO, which refer to
// payments, go before the payments themselves. The suppliers and mandates stay, and the mandates
// get a NULL PAIEMENT_ID again, without which the next run would find nothing to receive.
void Effacer(db::Connection& admin) {
    for (const char* s : {"DELETE FROM LIGNES_PAIEMENTS", "DELETE FROM PAIEMENTS_ORDO", "DELETE FROM PAIEMENTS",
                          "DELETE FROM BENEFICIAIRES_PAIEMENTS",
                          "UPDATE OPERATIONS_BUDGETAIRES SET PAIEMENT_ID = NULL, COMPTE_LIAISON_PAIEMENT_ID = NULL"})
        admin.Execute(QString::fromUtf8(s));
    // The journal is emptied too, so that rows left by one run do not pile up under the next.
    admin.Execute(QStringLiteral("DELETE FROM W_JOURNAL"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    bench::AgenceDeLExercice(*admin);
    bench::DixEtablissements(*admin);
    bench::ComptesDeLiaisonEtDePaiement(*admin);
    // Establishment 3 gets suppliers 900301 to 900350 and mandates 803001 to 803500. The supplier
    // number is 1 + seq MOD 50, so mandate 49 goes to F00050 and mandate 50 to F00001. The
    // mandates point at accounts 700031 and 700032 for that establishment, so the accounts
    // prepared above must keep this numbering.
    const char* const preparation[] = {
        // 50 suppliers an establishment, 10 mandates each.
        "INSERT INTO FOURNISSEURS_RECEPTIONNES (FOURNISSEUR_RECEPTIONNE_ID, ETSNUM, FGNUM, FGRSOC, FGRIB, FGDOMI, SEPA, MODPAI, "
        "FGADR1, FGCDP, FGVIL) SELECT 900000 + e.ETAB_ID * 100 + s.seq, e.ETABLISSEMENT_ID, CONCAT('F', LPAD(s.seq, 5, '0')), "
        "CONCAT('FOURNISSEUR ', s.seq), '30004000010000000000112', 'BNP', 'N', 1, CONCAT(s.seq, ' RUE HAUTE'), '75001', "
        "'PARIS' FROM ETABLISSEMENTS e JOIN seq_1_to_50 s",
        "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, FGNUM, FGRSOC, FGRIB, FGDOMI, "
        "ECRCOD, TRREF, FGHFAC, BORD, NORD, PAIEMENT_A_DIFFERER, DATE_VALIDATION, ETAT_ECRITURE, COMPTE_LIAISON_ID, "
        "COMPTE_PAIEMENT_ID) SELECT 800000 + e.ETAB_ID * 1000 + m.seq, e.ETABLISSEMENT_ID, 10 + m.seq, CONCAT('MANDAT ', "
        "m.seq), CONCAT('F', LPAD(1 + m.seq MOD 50, 5, '0')), CONCAT('FOURNISSEUR ', 1 + m.seq MOD 50), "
        "'30004000010000000000112', 'BNP', 'MD', CONCAT('FACTURE ', m.seq), 100, 1 + m.seq MOD 10, m.seq, 'N', '2024-03-10', "
        "'OK', 700000 + e.ETAB_ID * 10 + 1, 700000 + e.ETAB_ID * 10 + 2 FROM ETABLISSEMENTS e JOIN seq_1_to_500 m",
        "ANALYZE TABLE COMPTES_CG, FOURNISSEURS_RECEPTIONNES, OPERATIONS_BUDGETAIRES",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    bench::SessionAgence session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;
    QStringList etablissements;
    for (int i = 1; i <= 10; ++i) etablissements << QStringLiteral("07500%1A").arg(i, 2, 10, QLatin1Char('0'));

    // Starting values far above any real duration, so the first run replaces them through
    // std::min.
    double programme = 1e9, ancre = 1e9;
    QString empreinteProgramme, empreinteAncre;
    long long questions = 0;
    for (int essai = 0; essai < 3; ++essai) {
        // A new reception and an empty grid for each turn, built before the timer starts: nothing
        // is carried over from the turn before, and their construction is not timed.
        ledrin::payments::TdmAssistRecepPaiements reception(dm, s, etablissements);
        std::vector<ledrin::payments::TLigneRegroupement> grille;
        // Questions is the server's count of statements for the session. Reading it once before
        // and once after the run gives the difference.
        const long long q0 = bench::StatutSession(dm.MyConnection(), "Questions");
        QElapsedTimer t;
        t.start();
        reception.Executer(etablissements, grille);
        programme = std::min(programme, Secondes(t));
        // The subtracted 1 is the second reading of the counter itself, which the server counts as
        // well. The duration is taken before this reading, so the query does not weigh on it. Each
        // turn overwrites the value, and the figure printed is that of the last one.
        questions = bench::StatutSession(dm.MyConnection(), "Questions") - q0 - 1;
        // The digest has to be taken before Effacer removes the rows it describes, and it stays
        // outside the timing.
        empreinteProgramme = Empreinte(dm.MyConnection());
        Effacer(*admin);
        // The anchor starts from the same pending mandates as the program, because Effacer has
        // just reset them.
        t.restart();
        Ancre(dm);
        ancre = std::min(ancre, Secondes(t));
        empreinteAncre = Empreinte(dm.MyConnection());
        Effacer(*admin);
    }
    // A ratio above 1 means the program is slower than the plain statements: 2.00 is twice their
    // time.
    std::printf("TIME payment-reception-5e3 %.3f\nTIME payment-reception-anchor-5e3 %.3f\nRATIO payment-reception-5e3 %.2f\n",
                programme, ancre, programme / ancre);
    std::printf("reception of 5000 mandates: %lld statements; program %s, anchor %s\n", questions,
                qPrintable(empreinteProgramme), qPrintable(empreinteAncre));
    // Equal digests are not enough, since two runs that both stored too few rows could agree. The
    // prefix also requires the 5 000 mandates, 10 establishments of 500, to be counted with their
    // payment and line.
    return empreinteProgramme == empreinteAncre && empreinteProgramme.startsWith(QStringLiteral("5000/")) ? 0 : 1;
}
