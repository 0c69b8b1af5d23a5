// The budget, invoices-for-services and anticipated supply-order sets at their sizes: a budget of
// 2 000 services sent and received by general accounting; a set of 10 000 invoices; 2 000 anticipated
// orders with 20 000 lines sent in one exercise and received in the next. Run through scripts/bench.
//   Prints TIME budget-2e3, TIME memoires-1e4, TIME appro-2e3-send and TIME appro-2e3-receive.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/budget/budget_reception.h"
#include "pilvo/supply_orders/anticipated_orders.h"
#include "pilvo/transfers/budget_set.h"
#include "pilvo/transfers/memoires_set.h"
#include "platform/db/statement.h"

using namespace qor;
using qor::bench::Secondes;

// Fills the database once through the admin connection, then runs three independent timed blocks
// on one session: budget, invoices, anticipated orders. The budget and order blocks make a full
// round trip: the sender writes its files to one temporary directory, they are zipped into a
// second, and the receiver checks the archive with a third as its working place before storing
// anything. Sender and receiver share the same database, so the results can be counted there. The
// order block comes last because it moves the session to the next exercise.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, COMPTA_BUD, "
        "TYPE_STRUCTURE, EPCP) VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 'O', 1, 'N')",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq FROM seq_1_to_2000",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS) SELECT seq, seq, 'D', 100 + seq "
        "FROM seq_1_to_2000",
        "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, ETABLISSEMENT_ID, REFERENCE, NOM) VALUES (1, '0750001A', 'R', "
        "'CLIENT')",
        "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, COMMANDE, MONTANT, DATE_SAISIE, CLIENT_MEMOIRE_ID, "
        "ORDRE_RECETTES_ID) SELECT seq, '0750001A', seq, CONCAT('BC', seq), 10, '2024-02-01', 1, seq FROM "
        "seq_1_to_10000",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', 'PEDA', 'P')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', '0LAB', 'L')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID) VALUES (1, 1, 1, 1)",
        "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (1, '00001A', 'PAPETERIE')",
        "INSERT INTO DESTINATAIRES (DESTINATAIRE_ID, LIBELLE) VALUES (1, 'Intendance')",
        "INSERT INTO ARTICLES (ARTICLE_ID, LIBELLE, REFERENCE) SELECT seq, CONCAT('Article ', seq), CONCAT('R', seq) "
        "FROM seq_1_to_10",
        "INSERT INTO SERIES (SERIE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) SELECT seq, '0750001A', CONCAT('S', seq), 'S' "
        "FROM seq_1_to_10",
        "INSERT INTO AUTORISE_LES_SERVICES (SERIE_ID, SERVICE_ID) SELECT seq, 1 FROM seq_1_to_10",
        "INSERT INTO APPROVISIONNEMENTS (APPROVISIONNEMENT_ID, SERIE_ID, ANTICIPE, NUMERO, FOURNISSEUR_ID, "
        "DESTINATAIRE_ID, REFERENCE) SELECT seq, 1 + (seq - 1) MOD 10, 'O', CAST(1 + (seq - 1) DIV 10 AS CHAR), 1, 1, "
        "'Réf' FROM seq_1_to_2000",
        "INSERT INTO APPROVISIONNEMENTS_ARTICLES (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, ARTICLE_ID, "
        "LIBELLE, QUANTITE, PRIX_UNITAIRE, MONTANT) SELECT seq, 1 + (seq - 1) DIV 10, 1 + (seq - 1) MOD 10, 'Article', "
        "1, 2, 2 FROM seq_1_to_20000",
        "INSERT INTO APPROV_IMPUTATIONS (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, IMPUTATION_ID, MONTANT) SELECT seq, "
        "seq, 1, 20 FROM seq_1_to_2000",
    };
    // The literals hold accented text ('Réf'), hence the explicit UTF-8 conversion.
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    qor::bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvo session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;
    // Gathers the result of every step. Since && stops at the first false, a failed step also
    // skips later calls written behind "ok &&", while the timings are still printed and the exit
    // code tells the failure.
    bool ok = true;

    // ---- budget: sent then received ----
    {
        // One directory per stage: files sent, archive, files received. They are deleted at the
        // end of the block, so the next block starts with empty ones.
        QTemporaryDir travail, transfert, recu;
        QElapsedTimer t;
        t.start();
        pilvo::transfers::TdmTransfertBudget envoi(dm, s);
        ok = ok && envoi.Transferer(travail.path()) == 0;
        TdmTransferts transferts(dm, s);
        // The path of a QTemporaryDir has no final separator, so it is added here and again for
        // Controler, which must look in the same place. The establishment code is the one inserted
        // above.
        ok = ok && transferts.ZipTransfert(travail.path(), transfert.path() + "/", envoi.Fichiers(), 0, "0750001A", "BUDGET");
        ledrin::budget_exchange::TdmAssistRecepBudget reception(dm, s);
        TdmReceptions receptions(dm, s);
        const auto c = reception.Controler(receptions, transfert.path() + "/", recu.path());
        ok = ok && c.refus.isEmpty() && c.services.size() == 2000;
        // Storing depends on the check having refused nothing; after a refusal the count below
        // stays short and the run fails.
        if (c.refus.isEmpty()) reception.Executer(c);
        // Read before the verification query, so that the count is not part of the measured time.
        const double duree = Secondes(t);
        // The preparation fills CREDITS only (service 1 has 101), so a row counts here only once
        // the reception has marked it visible and stored the same amount. A NULL on either side
        // makes the comparison fail.
        const auto visibles = db::ScalarInteger(dm.MyConnection(),
                                                "SELECT COUNT(*) FROM SERVICES WHERE VISIBLE_COMPTABLE = 'O' AND "
                                                "CREDITS_COMPTABLE = CREDITS");
        ok = ok && visibles == 2000;
        std::printf("budget of 2 000 services sent and received: %.3f s (%lld stored)\n", duree,
                    static_cast<long long>(visibles));
        std::printf("TIME budget-2e3 %.3f\n", duree);
    }
    // ---- invoices for services ----
    {
        QTemporaryDir travail;
        pilvo::transfers::TdmTransfertMemoires memoires(dm, s);
        // The output directory is set before the clock starts; only the transfer itself is
        // measured.
        memoires.FixeCheminDBF(travail.path());
        QElapsedTimer t;
        t.start();
        const auto r = memoires.Transferer(-1);
        const double duree = Secondes(t);
        // One document is expected for each MEMOIRES row inserted, on top of a successful outcome.
        ok = ok && r.issue == pilvo::transfers::TIssueTransfertMemoires::Effectue && r.documents == 10000;
        std::printf("invoices-for-services set of %d documents: %.3f s\n", r.documents, duree);
        std::printf("TIME memoires-1e4 %.3f\n", duree);
    }
    // ---- anticipated supply orders ----
    {
        QTemporaryDir travail, transfert, recu;
        pilvo::supply_orders::TdmApprovisionnementsAnticipes envoi(dm, s);
        QElapsedTimer t;
        t.start();
        ok = ok && envoi.Transferer(travail.path()) == 0;
        TdmTransferts transferts(dm, s);
        ok = ok && transferts.ZipTransfert(travail.path(), transfert.path() + "/", pilvo::supply_orders::FichiersAppro(false),
                                           0, "0750001A", "APPRO");
        // Taken before the change of exercise, so the sending time covers the transfer and the zip
        // but none of the receiver's set-up.
        const double envoiDuree = Secondes(t);
        // A copy, so that the sender's context keeps its own year while the receiver works in the
        // following one.
        SessionContext suivant = s;
        suivant.anneeExercice = s.anneeExercice + 1;
        // The year is also held outside the context, and both must agree before the receiver is
        // built. It is not put back: a block added after this one would run in the next exercise.
        AnneeExercice = suivant.anneeExercice;
        pilvo::supply_orders::TdmAssistRecepApproAnt reception(dm, suivant);
        TdmReceptions receptions(dm, suivant);
        // Restarted once the receiver's objects exist; the time then covers the check and the
        // storing together.
        t.restart();
        const auto c = reception.Controler(receptions, transfert.path() + "/", recu.path());
        ok = ok && c.refus.isEmpty() && c.appros.size() == 2000;
        // Stays 0 when the check refuses the set, which makes the comparison with 2000 below fail.
        int recus = 0;
        if (c.refus.isEmpty()) recus = reception.Receptionner(c).recus;
        const double receptionDuree = Secondes(t);
        // The preparation puts nothing in this table, so the whole count comes from the reception:
        // 2 000 orders of ten lines give 20 000.
        const auto lignes = db::ScalarInteger(dm.MyConnection(), "SELECT COUNT(*) FROM APPROV_ART_RECEPT");
        ok = ok && recus == 2000 && lignes == 20000;
        std::printf("anticipated orders: 2 000 orders, 20 000 lines sent in %.3f s, received in %.3f s (%d orders, %lld "
                    "lines)\n",
                    envoiDuree, receptionDuree, recus, static_cast<long long>(lignes));
        std::printf("TIME appro-2e3-send %.3f\nTIME appro-2e3-receive %.3f\n", envoiDuree, receptionDuree);
    }
    return ok ? 0 : 1;
}
