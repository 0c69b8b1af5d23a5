// The cheque slips: one run over 5 000 waiting cheques of one establishment (numbered in one
// transaction, its slips laid out and written to PDF, then committed). Run through scripts/bench.
//   Prints TIME slips-run-5000-number <s>, TIME slips-run-5000-pdf <s>, and checks that every
//   cheque got a slip and that no slip holds more than the limit.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "receipts_support.h"
#include "ledrin/receipts/slips/cheque_slips.h"
#include "ledrin/receipts/slips/slip_report.h"
#include "platform/report/report_output.h"

using namespace qor;
using qor::bench::Secondes;
using namespace receipts_test;

namespace {

// Sets up a deposit account, two bank branches and the waiting cheques, then edits all the slips
// in one run. Building the EditionBordereaux object does the numbering, its edition date selects
// the lines to print, and Terminer closes the run once the PDF is written. The checks then read
// the cheque table itself rather than rely on the run's own figures alone.
constexpr int kCheques = 5000;
constexpr int kLimite = 25;

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    bench::PosteEncaissements poste;
    Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, BIC, IBAN) VALUES "
                       "(991, '0750002B', '30004 00001 0000000001 12', 'BNPAFRPP', 'FR7630004000010000000001123')"));
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 991 WHERE ETABLISSEMENT_ID = '0750002B'"));
    // No WHERE clause: every kind of slip gets the limit and the deposit account. With 25 cheques
    // a slip, 5000 cheques need at least 200 slips.
    Sql(QStringLiteral("UPDATE BORDEREAUX_CHEQUES SET NB_CHEQUES_MAX = %1, COMPTE_DEPOT_ID = 991").arg(kLimite));
    Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI) VALUES "
                       "(1, 'BNP', 'BNP PARIBAS', 'M', 1), (2, 'BT', 'BANQUE DE TAHITI', 'T', 2)"));
    Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (1, 'PAR', 'PARIS')"));
    Sql(QStringLiteral("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2018)"));
    // The insert above is ignored when row 1 already exists, so the code is set by a separate
    // update that works in both cases.
    Sql(QStringLiteral("UPDATE CONSTANTES SET CODE_METROPOLE = 'M' WHERE CONSTANTES_ID = 1"));
    // The cheques are varied on purpose: each 50th is for 6000 and the others for 10 to 99, and
    // each 20th is drawn on the branch whose CODE_METROPOLE is 'T'. Cheque 100 is both, cheque 50
    // only large, cheque 20 only on the other branch. DATE_EDITION is not filled in, and the last
    // check takes a null there as still waiting.
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, MONTANT, "
                       "TIREUR, BORDEREAU, AGENCE_BANCAIRE_ID, VILLE_BANCAIRE_ID, NUMERO_CHEQUE, DATE_SAISIE) "
                       "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                       "SELECT 7000000 + I, I, 2, %2, IF(I MOD 50 = 0, 6000, 10 + I MOD 90), CONCAT('TIREUR ', I), 'O', "
                       "IF(I MOD 20 = 0, 2, 1), 1, CONCAT('CH', I), '2018-06-01' FROM N")
            .arg(kCheques)
            .arg(kBanque));
    qor::bench::PurgerJournalPreparation(Connexion());

    ledrin::slips::TdmBordereaux dm(*poste.dm, College());
    QElapsedTimer t;
    t.start();
    // The run must stay alive until Terminer, as its date and count are still needed below.
    auto run = std::make_unique<ledrin::slips::EditionBordereaux>(dm, QStringLiteral("BANC"), QString::fromLatin1(kCollege));
    std::printf("TIME slips-run-5000-number %.3f (%d cheques, slips %d to %d)\n", Secondes(t), run->Nombre(), run->Premier(),
                run->Dernier());
    t.restart();
    ledrin::slips::DonneesImpressionBordereaux d;
    d.type = QStringLiteral("BANC");
    d.entete = TEntetePage::Lire(poste.dm->MyConnection(), QString::fromLatin1(kCollege));
    d.entete.dateTravail = College().dateTravail;
    d.depot = dm.RIBBordereau(d.type, QString::fromLatin1(kCollege), std::nullopt);
    // Passing the run's own edition date ties the printed lines to the cheques it has just
    // numbered.
    d.lignes = dm.LignesImpression(d.type, QString::fromLatin1(kCollege), run->DateEdition());
    auto etat = ledrin::slips::CreerEtatBordereaux(d);
    QTemporaryDir dossier;
    const auto document = etat->render();
    report::writePdf(*document, dossier.path() + QStringLiteral("/bordereaux.pdf"));
    std::printf("TIME slips-run-5000-pdf %.3f (%zu rows)\n", Secondes(t), d.lignes.size());
    // Called after the second time is printed, so closing the run counts in neither measure.
    run->Terminer();
    const long long attente = Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE DATE_EDITION IS NULL"));
    // A slip of 25 passes and one of 26 is counted. Cheques without a slip number form a single
    // group, so more than 25 of them would also show up here.
    const long long trop = Entier(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT NUMERO_BORDEREAU FROM ENCAISSEMENTS_COMPTABLES GROUP BY NUMERO_BORDEREAU "
        "HAVING COUNT(*) > %1) S").arg(kLimite));
    std::printf("%lld cheques still waiting, %lld slips over the limit\n", attente, trop);
    // Both counts would be 0 on an empty table too; comparing Nombre() with kCheques proves that
    // the run really handled all the cheques.
    return attente == 0 && trop == 0 && run->Nombre() == kCheques ? 0 : 1;
}
