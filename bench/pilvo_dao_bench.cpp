// The validation of 2 000 waiting DAOs of one establishment in one transaction: 1 000 other expenses
// and 500 cash-office expenses (one liquidation each) and 500 petty expenses over 10 services and
// accounts (grouped into 10 liquidations), each DAO on one budget line. Run through scripts/bench.
// Beside it, its anchor measured in the same run on the same rows: the same liquidations, lines and
// market-flag rows written by a few bare set-based statements (INSERT ... SELECT), the receptions
// confirmed, rolled back; the best of three.
//   Prints RATIO dao-validation-2e3-setbased <project s> <anchor s> <ratio> and TIME dao-validation-2e3.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "pilvo/expenses/dao/dao.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::dao;

using namespace qor;
using namespace qor::pilvo;
using qor::bench::Secondes;
using qor::bench::StatutSession;

namespace {

// The validation's writes as bare set-based statements: one liquidation per other or cash-office
// expense, one per service and account of the petty expenses, their lines and market-flag rows.
double ancre(db::Connection& admin) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        admin.Execute("START TRANSACTION");
        QElapsedTimer t;
        t.start();
        admin.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, REFERENCE, COMMENTAIRE, "
                      "DATE_SAISIE, NB_PIECES, PARTIELLE, FOURNISSEUR_ID, ORIGINE) SELECT 900000000 + D.DAO_ID, "
                      "'0750001A', ROW_NUMBER() OVER (ORDER BY D.TYPE, D.DAO_ID), D.REFERENCE, D.COMMENTAIRE, "
                      "'2024-03-15', D.NB_PIECES, 'T', D.FOURNISSEUR_ID, D.TYPE FROM DAO D "
                      "WHERE D.TYPE IN ('D', 'R') AND D.VALIDITE = ' '");
        admin.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, REFERENCE, DATE_SAISIE, "
                      "NB_PIECES, PARTIELLE, FOURNISSEUR_ID, ORIGINE) SELECT 910000000 + D.W_SERVICE_ID * 1000 + "
                      "D.W_COMPTE_ID, '0750001A', 1500 + ROW_NUMBER() OVER (ORDER BY D.W_SERVICE_ID, D.W_COMPTE_ID), "
                      "'Bord. menue dépense n° 1', '2024-03-15', 1, 'T', MAX(D.FOURNISSEUR_ID), 'M' FROM DAO D "
                      "WHERE D.TYPE = 'M' GROUP BY D.W_SERVICE_ID, D.W_COMPTE_ID");
        admin.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
                      "MONTANT) SELECT 920000000 + DI.DAO_IMPUTATION_ID, IF(D.TYPE = 'M', 910000000 + D.W_SERVICE_ID "
                      "* 1000 + D.W_COMPTE_ID, 900000000 + D.DAO_ID), DI.IMPUTATION_ID, DI.MONTANT FROM DAO D "
                      "JOIN DAO_IMPUTATIONS DI ON DI.DAO_ID = D.DAO_ID");
        admin.Execute("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) "
                      "SELECT LIQUIDATION_ID + 50000000, LIQUIDATION_ID, 'N' FROM LIQUIDATIONS "
                      "WHERE LIQUIDATION_ID >= 900000000");
        admin.Execute("UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID IN (1, 2)");
        best = std::min(best, Secondes(t));
        admin.Execute("ROLLBACK");
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE) "
                   "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                   "ORDRE) SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq FROM seq_1_to_10");
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT seq, seq, 'D' "
                   "FROM seq_1_to_10");
    admin->Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', 'PEDA', 'P')");
    admin->Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', '0LAB', 'L')");
    admin->Execute("INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) SELECT 606000 + seq, "
                   "CONCAT('606', seq), 'Fournitures' FROM seq_1_to_10");
    admin->Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT seq, 606000 + seq, "
                   "'0750001A' FROM seq_1_to_10");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) "
                   "SELECT seq, seq, 1, 1, seq, 1000000 FROM seq_1_to_10");
    admin->Execute("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, CONFIRME) VALUES "
                   "(1, '0750001A', 'AO', 'N'), (2, '0750001A', 'RG', 'N')");
    // Every DAO names the various creditors (00000A, the base's own row). DAO n: petty expense for n <= 500, cash office for 501..1000, other expense above; completed.
    admin->Execute("INSERT INTO DAO (DAO_ID, RECEPTION_ID, TYPE, MONTANT, MONTANT_LIQUIDATION, REFERENCE, FOURNISSEUR_ID, "
                   "W_SERVICE_ID, W_COMPTE_ID, VALIDITE, MARCHE) SELECT seq, IF(seq BETWEEN 501 AND 1000, 2, 1), "
                   "CASE WHEN seq <= 500 THEN 'M' WHEN seq <= 1000 THEN 'R' ELSE 'D' END, 10 + seq MOD 90, "
                   "10 + seq MOD 90, CONCAT('REF', seq), 45000, 1 + seq MOD 10, 1 + seq MOD 10, ' ', 'N' "
                   "FROM seq_1_to_2000");
    admin->Execute("INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) "
                   "SELECT seq, seq, 1 + seq MOD 10, 10 + seq MOD 90 FROM seq_1_to_2000");
    admin->Execute("ANALYZE TABLE DAO, DAO_IMPUTATIONS, RECEPTIONS, IMPUTATIONS");
    qor::bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvoScriptee session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;

    const double anchor = ancre(*admin);
    TdmDAO dao(dm, s);
    QElapsedTimer t;
    // Where the time goes: up to the receptions read and locked, the liquidations, the commit.
    double receptions = 0, avantCommit = 0;
    dao.etapeValidation = [&](const char* etape) {
        if (QLatin1String(etape) == QLatin1String("receptions")) receptions = Secondes(t);
        if (QLatin1String(etape) == QLatin1String("avant commit")) avantCommit = Secondes(t);
    };
    const long long questions = StatutSession(dm.MyConnection(), "Questions");
    const long long preparations = StatutSession(dm.MyConnection(), "Com_stmt_prepare");
    const long long identifiants = db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM gen_identifiant"));
    t.start();
    const ResultatDAO r = dao.ValiderDepenses();
    const double validation = Secondes(t);
    // (Each SHOW counts itself once.)
    const long long envoyees = StatutSession(dm.MyConnection(), "Questions") - questions - 1;
    const long long preparees = StatutSession(dm.MyConnection(), "Com_stmt_prepare") - preparations;
    const long long tires = db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM gen_identifiant")) - identifiants;
    std::printf("of which: checks and receptions %.3f s, liquidations %.3f s, commit %.3f s\n", receptions,
                avantCommit - receptions, validation - avantCommit);
    const auto n = db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS"));
    std::printf("validation of 2 000 DAOs: %.3f s, %s, %lld liquidations\n", validation,
                r.fait ? "committed" : qPrintable(r.message), static_cast<long long>(n));
    std::printf("statements sent %lld (%.2f a liquidation), prepared %lld; identifiers drawn %lld\n", envoyees,
                static_cast<double>(envoyees) / static_cast<double>(std::max<long long>(n, 1)), preparees, tires);
    std::printf("the same writes as bare set-based statements: %.3f s\n", anchor);
    std::printf("RATIO dao-validation-2e3-setbased %.3f %.3f %.2f\n", validation, anchor, validation / anchor);
    std::printf("TIME dao-validation-2e3 %.3f\n", validation);
    return r.fait && n == 1510 ? 0 : 1;
}
