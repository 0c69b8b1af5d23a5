// Pilvo's mandating run over 5 000 waiting liquidations (15 000 budget lines, 40 services x 5
// accounts, 500 suppliers, some paid to a payee, some on the market) in one transaction: the slip,
// its mandates, the snapshot of every liquidation and every counter moved, then the commit. Run
// through scripts/bench.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::pilvo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    const char* const sql[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE) "
        "VALUES ('0759997C', 54, '0759997C', 'LYCEE DU BANC', 'O', 1)",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "SELECT 54000 + seq, '0759997C', CONCAT('S', LPAD(seq, 2, '0')), CONCAT('Service ', seq), ELT(1 + MOD(seq, 2), 'G', 'S'), seq "
        "FROM seq_1_to_40",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT 54000 + seq, 54000 + seq, 'D' FROM seq_1_to_40",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (54001, '0759997C', 'DOM', 'Domaine')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (54001, '0759997C', 'ACT', 'Activité')",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) "
        "SELECT 54000 + seq, CONCAT('60', seq, '9'), CONCAT('Compte ', seq), 'D' FROM seq_1_to_5",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT 54000 + seq, 54000 + seq, '0759997C' "
        "FROM seq_1_to_5",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, LIQUIDATIONS_EN_COURS) "
        "SELECT 54000 + seq, 54001 + MOD(seq, 40), 54001, 54001, 54001 + seq DIV 40, 1000000 FROM seq_0_to_199",
        "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, RIB_OK, SEPA, IBAN, BIC, MODE_PAIEMENT_ID) "
        "SELECT 54000 + seq, CONCAT('B', LPAD(seq, 4, '0'), 'X'), CONCAT('FOURNISSEUR ', seq), 'O', 'O', "
        "CONCAT('FR76', LPAD(seq, 23, '0')), 'BNPAFRPPXXX', 2 FROM seq_1_to_500",
        "INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, LIQUIDE_EN_COURS, LIQUIDE_EXERCICE) "
        "SELECT '0759997C', CONCAT('B', LPAD(seq, 4, '0'), 'X'), 54000 + seq, 100000, 100000 FROM seq_1_to_500",
        "INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) SELECT 54000 + seq, CONCAT('TIERS ', seq), 'PARIS' FROM seq_1_to_50",
        "INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, RIB_OK, SEPA, IBAN, BIC) SELECT 54000 + seq, 54000 + seq, 'O', 'O', "
        "CONCAT('FR14', LPAD(seq, 23, '0')), 'PSSTFRPPXXX' FROM seq_1_to_50",
        // 5 000 liquidations, each on three budget lines of one service and account.
        "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, TIERS_ID, ORIGINE, DATE_SAISIE, "
        "NB_PIECES, REFERENCE) SELECT 540000 + seq, '0759997C', seq, 54001 + MOD(seq, 500), "
        "IF(MOD(seq, 500) < 50 AND MOD(seq, 3) = 0, 54001 + MOD(seq, 500), NULL), IF(MOD(seq, 50) = 0, 'M', 'I'), "
        "DATE '2024-01-02' + INTERVAL MOD(seq, 60) DAY, 1 + MOD(seq, 3), CONCAT('REF', MOD(seq, 700)) FROM seq_1_to_5000",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT) "
        "SELECT 5400000 + l.seq * 3 + k.seq, 540000 + l.seq, 54000 + MOD(l.seq, 200), 10 + MOD(l.seq, 90) + k.seq "
        "FROM seq_1_to_5000 l JOIN seq_0_to_2 k",
        "INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) "
        "SELECT 540000 + seq, 540000 + seq, 'N' FROM seq_1_to_5000",
        "ANALYZE TABLE LIQUIDATIONS, LIQUIDATIONS_IMPUTATIONS, LIQUIDATIONS_AFFECTATIONS, IMPUTATIONS",
    };
    for (const char* s : sql) admin->Execute(QString::fromUtf8(s));

    NbDecimales = 2;
    AnneeExercice = 2024;
    DateTravail = QDate(2024, 3, 15);
    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    SetDmMain(&dm);
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0759997C"), QStringLiteral("0759997C"), 1);
    s.anneeExercice = 2024;
    s.dateTravail = DateTravail;
    TdmMandatement mandatement(dm, s);

    QElapsedTimer t;
    t.start();
    const TResultatMandatement r = mandatement.Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15));
    const double run = static_cast<double>(t.nsecsElapsed()) / 1e9;
    auto c = tdb.ConnectApp();
    const long long mandatees = db::ScalarInteger(*c, QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = "
                                                                     "'0759997C' AND MANDAT_ID IS NOT NULL"));
    const Currency charge = db::ScalarCurrency(*c, QStringLiteral("SELECT SUM(CHARGES_BRUTES) FROM IMPUTATIONS "
                                                                  "WHERE IMPUTATION_ID BETWEEN 54000 AND 54199"));
    const Currency lignes = db::ScalarCurrency(*c, QStringLiteral("SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS "
                                                                  "WHERE LIQUIDATION_ID BETWEEN 540001 AND 545000"));
    std::printf("run: slip %d, %d mandates, %lld liquidations mandated, %d attempt(s), %.3f s\n", r.numeroBordereau, r.nbMandats,
                mandatees, r.tentatives, run);
    std::printf("charged %s for %s of lines\n", charge.toString(2).toUtf8().constData(), lignes.toString(2).toUtf8().constData());
    std::printf("TIME pilvo-mandating-5000-liquidations-15000-lines %.3f\n", run);
    SetDmMain(nullptr);
    const bool ok = r.issue == TIssueMandatement::Cree && mandatees == 5000 && r.nbMandats == 200 && charge == lignes;
    if (!ok) std::fprintf(stderr, "pilvo_mandating_bench: the run did not mandate everything once\n");
    return ok ? 0 : 1;
}
