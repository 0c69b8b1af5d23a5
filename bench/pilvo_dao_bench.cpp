// The validation of 2 000 waiting DAOs of one establishment in one transaction: 1 000 other expenses
// and 500 cash-office expenses (one liquidation each) and 500 petty expenses over 10 services and
// accounts (grouped into 10 liquidations), each DAO on one budget line. Run through scripts/bench.
//   Prints TIME dao-validation-2e3.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "pilvo/expenses/dao/dao.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::pilvo;

namespace {

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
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

    NbDecimales = 2;
    AnneeExercice = 2024;
    DateTravail = QDate(2024, 3, 15);
    TdmMain dm;
    dm.SetLockName(QStringLiteral("qor_journal_") + tdb.Name());
    dm.OpenConnection(tdb.AppParams());
    SetDmMain(&dm);
    TEtablissement etablissement;
    etablissement.Load(QStringLiteral("0750001A"));
    EtablissementCourant = &etablissement;
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2024;
    s.dateTravail = DateTravail;
    ScriptedMessageDialog box;
    ScopedMessageDialog scope(box);

    TdmDAO dao(dm, s);
    QElapsedTimer t;
    t.start();
    const ResultatDAO r = dao.ValiderDepenses();
    const double validation = seconds(t);
    const auto n = db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS"));
    std::printf("validation of 2 000 DAOs: %.3f s, %s, %lld liquidations\n", validation,
                r.fait ? "committed" : qPrintable(r.message), static_cast<long long>(n));
    std::printf("TIME dao-validation-2e3 %.3f\n", validation);
    SetDmMain(nullptr);
    EtablissementCourant = nullptr;
    return r.fait && n == 1510 ? 0 : 1;
}
