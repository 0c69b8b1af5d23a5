// Pilvo's mandating run over 5 000 waiting liquidations (15 000 budget lines, 40 services x 5
// accounts, 500 suppliers, some paid to a payee, a fifth of them on two service and account pairs)
// in one transaction: the slip, its mandates, each line's mandate, the snapshot of every
// liquidation and every counter moved, then the commit. The anchor writes the same rows on a twin
// establishment with a few set-based statements inside the same journalled protocol (GEN_ID per
// mandate, the change journal's triggers, the concurrency test at commit). Prints
//   RATIO pilvo-mandating-5000-liquidations <run s> <anchor s> <ratio>
// Run through scripts/bench.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <tuple>

#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::mandating;

using namespace qor;
using namespace qor::pilvo;

namespace {

// The budget, suppliers and waiting liquidations of one establishment; `d` shifts its identifiers.
void semer(db::Connection& admin, const QString& etab, int d) {
    const QString sql[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE) "
        "VALUES ('%E', 54 + %D, '%E', 'LYCEE DU BANC', 'O', 1)",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "SELECT 54000 + %D + seq, '%E', CONCAT('S', LPAD(seq, 2, '0')), CONCAT('Service ', seq), ELT(1 + MOD(seq, 2), 'G', 'S'), seq "
        "FROM seq_1_to_40",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT 54000 + %D + seq, 54000 + %D + seq, 'D' "
        "FROM seq_1_to_40",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (54001 + %D, '%E', 'DOM', 'Domaine')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (54001 + %D, '%E', 'ACT', 'Activité')",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) "
        "SELECT 54000 + seq, CONCAT('60', seq, '9'), CONCAT('Compte ', seq), 'D' FROM seq_1_to_5",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT 54000 + %D + seq, 54000 + seq, '%E' "
        "FROM seq_1_to_5",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, LIQUIDATIONS_EN_COURS) "
        "SELECT 54000 + %D + seq, 54001 + %D + MOD(seq, 40), 54001 + %D, 54001 + %D, 54001 + %D + seq DIV 40, 1000000 "
        "FROM seq_0_to_199",
        "INSERT IGNORE INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, RIB_OK, SEPA, IBAN, BIC, MODE_PAIEMENT_ID) "
        "SELECT 54000 + seq, CONCAT('B', LPAD(seq, 4, '0'), 'X'), CONCAT('FOURNISSEUR ', seq), 'O', 'O', "
        "CONCAT('FR76', LPAD(seq, 23, '0')), 'BNPAFRPPXXX', 2 FROM seq_1_to_500",
        "INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, LIQUIDE_EN_COURS, LIQUIDE_EXERCICE) "
        "SELECT '%E', CONCAT('B', LPAD(seq, 4, '0'), 'X'), 54000 + seq, 100000, 100000 FROM seq_1_to_500",
        "INSERT IGNORE INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) SELECT 54000 + seq, CONCAT('TIERS ', seq), 'PARIS' "
        "FROM seq_1_to_50",
        "INSERT IGNORE INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, RIB_OK, SEPA, IBAN, BIC) SELECT 54000 + seq, 54000 + seq, 'O', 'O', "
        "CONCAT('FR14', LPAD(seq, 23, '0')), 'PSSTFRPPXXX' FROM seq_1_to_50",
        // 5 000 liquidations, each on three budget lines: of one service and account, or (one in five)
        // the third line on another service.
        "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, TIERS_ID, ORIGINE, DATE_SAISIE, "
        "NB_PIECES, REFERENCE) SELECT 540000 + %D * 10 + seq, '%E', seq, 54001 + MOD(seq, 500), "
        "IF(MOD(seq, 500) < 50 AND MOD(seq, 3) = 0, 54001 + MOD(seq, 500), NULL), IF(MOD(seq, 50) = 0, 'M', 'I'), "
        "DATE '2024-01-02' + INTERVAL MOD(seq, 60) DAY, 1 + MOD(seq, 3), CONCAT('REF', MOD(seq, 700)) FROM seq_1_to_5000",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT) "
        "SELECT 5400000 + %D * 100 + l.seq * 3 + k.seq, 540000 + %D * 10 + l.seq, "
        "54000 + %D + IF(k.seq = 2 AND MOD(l.seq, 5) = 0, MOD(l.seq + 7, 200), MOD(l.seq, 200)), 10 + MOD(l.seq, 90) + k.seq "
        "FROM seq_1_to_5000 l JOIN seq_0_to_2 k",
        "INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) "
        "SELECT 540000 + %D * 10 + seq, 540000 + %D * 10 + seq, 'N' FROM seq_1_to_5000",
    };
    for (const QString& s : sql)
        admin.Execute(QString(s).replace(QStringLiteral("%E"), etab).replace(QStringLiteral("%D"), QString::number(d)));
}

// The same rows as the run, written by a few set-based statements in one journalled transaction.
double ancre(TdmMain& dm, const QString& etab) {
    auto& c = dm.MyConnection();
    const db::NamedValues e{{QStringLiteral("ETAB"), etab}};
    QElapsedTimer t;
    t.start();
    dm.StartTrans(true);
    const std::int64_t bordereau = dm.GetNewId();
    db::Run(c, QStringLiteral("INSERT INTO BORDEREAUX (BORDEREAU_ID, NUMERO, DATE_MANDATEMENT, ORIGINE, ETABLISSEMENT_ID, "
                              "TOTAL_NB_PIECES_REJETS) VALUES (:B, 1, '2024-03-15', 'MD', :ETAB, 0)"),
            {{QStringLiteral("B"), bordereau}, {QStringLiteral("ETAB"), etab}});
    db::Run(c, QStringLiteral("CREATE OR REPLACE TEMPORARY TABLE T_PAIRES AS SELECT X.SERVICE_ID, X.COMPTE_ID, "
                              "ROW_NUMBER() OVER (ORDER BY X.TYPE_SERVICE, X.ORDRE, X.CODE, X.NUMERO) AS NUMERO, 0 AS MANDAT_ID "
                              "FROM (SELECT DISTINCT I.SERVICE_ID, I.COMPTE_ID, SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, CR.NUMERO "
                              "FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
                              "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                              "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                              "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                              "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                              "WHERE L.ETABLISSEMENT_ID = :ETAB AND L.MANDAT_ID IS NULL) X"),
            e);
    db::Run(c, QStringLiteral("UPDATE T_PAIRES SET MANDAT_ID = GEN_ID()"));
    db::Run(c, QStringLiteral("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO, EDITE, MONTANT, NB_PIECES) "
                              "SELECT MANDAT_ID, :ETAB, :B, NUMERO, 'N', 0, 0 FROM T_PAIRES"),
            {{QStringLiteral("B"), bordereau}, {QStringLiteral("ETAB"), etab}});
    db::Run(c, QStringLiteral("UPDATE LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
                              "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                              "JOIN T_PAIRES P ON P.SERVICE_ID = I.SERVICE_ID AND P.COMPTE_ID = I.COMPTE_ID "
                              "SET LI.MANDAT_ID = P.MANDAT_ID WHERE L.ETABLISSEMENT_ID = :ETAB AND L.MANDAT_ID IS NULL"),
            e);
    const db::NamedValues b{{QStringLiteral("BORDEREAU"), bordereau}, {QStringLiteral("ETAB"), etab}};
    db::Run(c, QStringLiteral("UPDATE LIQUIDATIONS L JOIN (SELECT LI.LIQUIDATION_ID, MIN(LI.MANDAT_ID) AS MANDAT_ID "
                              "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN MANDATS M ON M.MANDAT_ID = LI.MANDAT_ID "
                              "WHERE M.BORDEREAU_ID = :BORDEREAU GROUP BY LI.LIQUIDATION_ID) X ON X.LIQUIDATION_ID = L.LIQUIDATION_ID "
                              "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
                              "LEFT JOIN FOURNISSEUR_TRAVAILLE_AVEC FTA ON FTA.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
                              "AND FTA.ETABLISSEMENT_ID = :ETAB LEFT JOIN TIERS T ON T.TIERS_ID = L.TIERS_ID "
                              "LEFT JOIN RECOUVRE R ON R.TIERS_ID = L.TIERS_ID AND R.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
                              "SET L.MANDAT_ID = X.MANDAT_ID, L.NB_PIECES_MODIFIE = L.NB_PIECES, "
                              "L.RAISON_FOURNISSEUR_MANDAT = F.RAISON_SOCIALE, L.TOTAL_FOURNISSEUR = COALESCE(FTA.LIQUIDE_EXERCICE, 0), "
                              "L.RAISON_TIERS_MANDAT = T.RAISON_SOCIALE, L.RIB_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.RIB, R.RIB), ''), "
                              "L.DOMICILIATION_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.DOMICILIATION, R.DOMICILIATION), ''), "
                              "L.SEPA_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.SEPA, R.SEPA), ''), "
                              "L.BIC_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.BIC, R.BIC), ''), "
                              "L.IBAN_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.IBAN, R.IBAN), '')"),
            b);
    // The small expenses of one reference send their documents with the first.
    db::Run(c, QStringLiteral("UPDATE LIQUIDATIONS L JOIN (SELECT L2.LIQUIDATION_ID, ROW_NUMBER() OVER W AS RN, "
                              "FIRST_VALUE(M.NUMERO) OVER W AS PREMIER FROM LIQUIDATIONS L2 JOIN MANDATS M ON M.MANDAT_ID = L2.MANDAT_ID "
                              "WHERE M.BORDEREAU_ID = :BORDEREAU AND L2.ORIGINE = 'M' WINDOW W AS (PARTITION BY COALESCE(L2.REFERENCE, '') "
                              "ORDER BY M.NUMERO, L2.NUMERO, L2.LIQUIDATION_ID)) X ON X.LIQUIDATION_ID = L.LIQUIDATION_ID "
                              "SET L.COMMENTAIRE = CONCAT('Cf original joint BORD 1 mandat ', X.PREMIER), L.NB_PIECES = 0, "
                              "L.NB_PIECES_MODIFIE = 0 WHERE X.RN > 1"),
            {{QStringLiteral("BORDEREAU"), bordereau}});
    db::Run(c, QStringLiteral("UPDATE MANDATS M JOIN (SELECT LI.MANDAT_ID, SUM(LI.MONTANT) AS MONTANT FROM LIQUIDATIONS_IMPUTATIONS LI "
                              "JOIN MANDATS MM ON MM.MANDAT_ID = LI.MANDAT_ID WHERE MM.BORDEREAU_ID = :BORDEREAU GROUP BY LI.MANDAT_ID) A "
                              "ON A.MANDAT_ID = M.MANDAT_ID LEFT JOIN (SELECT L.MANDAT_ID, SUM(L.NB_PIECES_MODIFIE) AS PIECES "
                              "FROM LIQUIDATIONS L JOIN MANDATS MM ON MM.MANDAT_ID = L.MANDAT_ID WHERE MM.BORDEREAU_ID = :BORDEREAU "
                              "GROUP BY L.MANDAT_ID) P ON P.MANDAT_ID = M.MANDAT_ID "
                              "SET M.MONTANT = A.MONTANT, M.NB_PIECES = COALESCE(P.PIECES, 0)"),
            {{QStringLiteral("BORDEREAU"), bordereau}});
    db::Run(c, QStringLiteral("UPDATE FOURNISSEURS F JOIN (SELECT DISTINCT L.FOURNISSEUR_ID FROM LIQUIDATIONS L JOIN MANDATS M "
                              "ON M.MANDAT_ID = L.MANDAT_ID WHERE M.BORDEREAU_ID = :BORDEREAU) X ON X.FOURNISSEUR_ID = F.FOURNISSEUR_ID "
                              "SET F.DATE_MANDAT = '2024-03-15'"),
            {{QStringLiteral("BORDEREAU"), bordereau}});
    db::Run(c, QStringLiteral("UPDATE FOURNISSEUR_TRAVAILLE_AVEC FTA JOIN (SELECT L.FOURNISSEUR_ID, SUM(LI.MONTANT) AS MONTANT "
                              "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN MANDATS M ON M.MANDAT_ID = LI.MANDAT_ID "
                              "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID WHERE M.BORDEREAU_ID = :BORDEREAU "
                              "GROUP BY L.FOURNISSEUR_ID) X ON X.FOURNISSEUR_ID = FTA.FOURNISSEUR_ID "
                              "SET FTA.LIQUIDE_EN_COURS = FTA.LIQUIDE_EN_COURS - X.MONTANT WHERE FTA.ETABLISSEMENT_ID = :ETAB"),
            b);
    db::Run(c, QStringLiteral("UPDATE IMPUTATIONS I JOIN (SELECT LI.IMPUTATION_ID, SUM(LI.MONTANT) AS MONTANT "
                              "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN MANDATS M ON M.MANDAT_ID = LI.MANDAT_ID "
                              "WHERE M.BORDEREAU_ID = :BORDEREAU GROUP BY LI.IMPUTATION_ID) X ON X.IMPUTATION_ID = I.IMPUTATION_ID "
                              "SET I.LIQUIDATIONS_EN_COURS = I.LIQUIDATIONS_EN_COURS - X.MONTANT, "
                              "I.CHARGES_BRUTES = I.CHARGES_BRUTES + X.MONTANT"),
            {{QStringLiteral("BORDEREAU"), bordereau}});
    dm.CommitTransEx(EDBRetenter(QStringLiteral("anchor")));
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    semer(*admin, QStringLiteral("0759997C"), 0);
    semer(*admin, QStringLiteral("0759996D"), 1000);
    admin->Execute(QStringLiteral("ANALYZE TABLE LIQUIDATIONS, LIQUIDATIONS_IMPUTATIONS, LIQUIDATIONS_AFFECTATIONS, IMPUTATIONS"));

    NbDecimales = 2;
    AnneeExercice = 2024;
    DateTravail = QDate(2024, 3, 15);
    TdmMain dm;
    dm.SetLockName(QStringLiteral("qor_journal_") + tdb.Name());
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
    const double tempsAncre = ancre(dm, QStringLiteral("0759996D"));
    auto c = tdb.ConnectApp();
    const auto compter = [&](const char* etab, int d) {
        const QString e = QString::fromLatin1(etab);
        const long long n = db::ScalarInteger(*c, QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = :E "
                                                                 "AND MANDAT_ID IS NOT NULL"),
                                              {{QStringLiteral("E"), e}});
        const Currency charge = db::ScalarCurrency(*c, QStringLiteral("SELECT SUM(CHARGES_BRUTES) FROM IMPUTATIONS "
                                                                      "WHERE IMPUTATION_ID BETWEEN :A AND :A + 199"),
                                                   {{QStringLiteral("A"), 54000 + d}});
        const Currency mandats = db::ScalarCurrency(*c, QStringLiteral("SELECT SUM(MONTANT) FROM MANDATS WHERE ETABLISSEMENT_ID = :E"),
                                                    {{QStringLiteral("E"), e}});
        const long long pieces = db::ScalarInteger(*c, QStringLiteral("SELECT SUM(NB_PIECES) FROM MANDATS WHERE ETABLISSEMENT_ID = :E"),
                                                   {{QStringLiteral("E"), e}});
        std::printf("%s: %lld liquidations mandated, charged %s, mandates %s, %lld pieces\n", etab, n,
                    charge.toString(2).toUtf8().constData(), mandats.toString(2).toUtf8().constData(), pieces);
        return std::make_tuple(n, charge, mandats, pieces);
    };
    const auto projet = compter("0759997C", 0);
    const auto temoin = compter("0759996D", 1000);
    const Currency lignes = db::ScalarCurrency(*c, QStringLiteral("SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS "
                                                                  "WHERE LIQUIDATION_ID BETWEEN 540001 AND 545000"));
    std::printf("run: slip %d, %d mandates, %d attempt(s), %.3f s; anchor %.3f s\n", r.numeroBordereau, r.nbMandats,
                r.tentatives, run, tempsAncre);
    std::printf("TIME pilvo-mandating-5000-liquidations-15000-lines %.3f\n", run);
    std::printf("RATIO pilvo-mandating-5000-liquidations %.3f %.3f %.2f\n", run, tempsAncre, run / tempsAncre);
    SetDmMain(nullptr);
    const bool ok = r.issue == TIssueMandatement::Cree && std::get<0>(projet) == 5000 && r.nbMandats == 200 &&
                    std::get<1>(projet) == lignes && std::get<2>(projet) == lignes && projet == temoin;
    if (!ok) std::fprintf(stderr, "pilvo_mandating_bench: the run did not mandate everything once, as the anchor did\n");
    return ok ? 0 : 1;
}
