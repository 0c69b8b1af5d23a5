// Pilvo's mandating run over 5 000 waiting liquidations (15 000 budget lines, 40 services x 5
// accounts, 500 suppliers, some paid to a payee, a fifth of them on two service and account pairs)
// in one transaction: the slip, its mandates, each line's mandate, the snapshot of every
// liquidation and every counter moved, then the commit. Its anchor writes the same rows with a few
// plain set-based statements in one plain transaction (identifiers from the same generator, the
// tables' own triggers). Three program runs and three anchor runs, alternately, each on an
// establishment of its own seeded alike (the setup's journal purged before the first); the best of
// each three is the figure, and every establishment must end with the same rows, identifiers apart.
// Prints
//   TIME pilvo-mandating-5000-liquidations-15000-lines <best run s>
//   RATIO pilvo-mandating-5000-liquidations <best run s> <best anchor s> <ratio>
// Run through scripts/bench.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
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
    // Templates where %E stands for the establishment and %D for its shift, run in this order
    // because later rows refer to earlier ones. Account references, suppliers, payees and their
    // links carry no shift: all the establishments share them, and INSERT IGNORE leaves them as
    // they are from the second call on. The 200 budget lines pair each of 40 services with each of
    // 5 accounts exactly once, which is where the 200 mandates come from: seq 45 gives service
    // 54006 and account 54002 when the shift is 0.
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
        "INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) "
        "SELECT 540000 + %D * 10 + seq, 540000 + %D * 10 + seq, 'N' FROM seq_1_to_5000",
    };
    // Works on a copy, since replace changes the string in place. The replacement is purely
    // textual, so a template cannot use %E or %D for anything else, such as a date format.
    const auto executer = [&](const QString& s) {
        admin.Execute(QString(s).replace(QStringLiteral("%E"), etab).replace(QStringLiteral("%D"), QString::number(d)));
    };
    for (const QString& s : sql) executer(s);
    // The lines in bulk, then what their triggers would have added to the budget lines' and the
    // suppliers' waiting amounts, once.
    bench::EnMasse masse(admin, {QStringLiteral("LIQUIDATIONS_IMPUTATIONS")});
    executer(QStringLiteral(
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT) "
        "SELECT 5400000 + %D * 100 + l.seq * 3 + k.seq, 540000 + %D * 10 + l.seq, "
        "54000 + %D + IF(k.seq = 2 AND MOD(l.seq, 5) = 0, MOD(l.seq + 7, 200), MOD(l.seq, 200)), 10 + MOD(l.seq, 90) + k.seq "
        "FROM seq_1_to_5000 l JOIN seq_0_to_2 k"));
    // The filter on the establishment keeps the sums to the lines just inserted; without it, each
    // later call would add again the amounts of the establishments seeded before.
    executer(QStringLiteral(
        "UPDATE IMPUTATIONS I JOIN (SELECT LI.IMPUTATION_ID, SUM(LI.MONTANT) AS MONTANT FROM LIQUIDATIONS_IMPUTATIONS LI "
        "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID WHERE L.ETABLISSEMENT_ID = '%E' GROUP BY LI.IMPUTATION_ID) X "
        "ON X.IMPUTATION_ID = I.IMPUTATION_ID SET I.LIQUIDATIONS_EN_COURS = I.LIQUIDATIONS_EN_COURS + X.MONTANT"));
    // The establishment is tested twice: inside, to sum only its own liquidations, and outside,
    // because the suppliers are shared and each has a row per establishment. Both counters go up
    // here; mandating later lowers only LIQUIDE_EN_COURS.
    executer(QStringLiteral(
        "UPDATE FOURNISSEUR_TRAVAILLE_AVEC FTA JOIN (SELECT L.FOURNISSEUR_ID, SUM(LI.MONTANT) AS MONTANT "
        "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
        "WHERE L.ETABLISSEMENT_ID = '%E' GROUP BY L.FOURNISSEUR_ID) X ON X.FOURNISSEUR_ID = FTA.FOURNISSEUR_ID "
        "SET FTA.LIQUIDE_EN_COURS = FTA.LIQUIDE_EN_COURS + X.MONTANT, FTA.LIQUIDE_EXERCICE = FTA.LIQUIDE_EXERCICE + X.MONTANT "
        "WHERE FTA.ETABLISSEMENT_ID = '%E'"));
}

// The same rows as the run, written by plain set-based statements in one plain transaction: the
// same waiting liquidations, one mandate per service and account pair numbered in the run's order,
// each line on its pair's mandate, each liquidation on its first mandate with the snapshot of whoever
// is paid, the small expenses of one reference sending their documents with the first, the mandates'
// sums and the counters.
double ancre(db::Connection& c, const QString& etab) {
    const db::NamedValues e{{QStringLiteral("ETAB"), etab}};
    // The choice of liquidations, shared by the statement that numbers the pairs and the one that
    // places the lines, so both work on the same set. It asks for a null MANDAT_ID, and so stops
    // matching once the liquidations have been given their mandate.
    const QString prises = QStringLiteral(
        "L.ETABLISSEMENT_ID = :ETAB AND L.MANDAT_ID IS NULL AND L.DATE_SAISIE BETWEEN '2024-01-01' AND '2024-03-15' "
        "AND EXISTS (SELECT 1 FROM LIQUIDATIONS_AFFECTATIONS LA WHERE LA.LIQUIDATION_ID = L.LIQUIDATION_ID "
        "AND LA.DONNE_A_REAFFECTATION_ID IS NULL)");
    // Started before the transaction opens and read after the commit, so the cost of the commit is
    // part of the figure.
    QElapsedTimer t;
    t.start();
    c.Execute(QStringLiteral("START TRANSACTION"));
    // Fetched before the insert, because the mandates and nearly all the later statements refer to
    // the slip by this identifier.
    const std::int64_t bordereau = db::ScalarInteger(c, QStringLiteral("SELECT GEN_ID()"));
    const db::NamedValues b{{QStringLiteral("B"), bordereau}, {QStringLiteral("ETAB"), etab}};
    // Number 1 and the date are written out: the establishment was seeded without any slip, and
    // the date is the working date set in main. Changing either here or there would make the
    // fingerprints differ.
    db::Run(c, QStringLiteral("INSERT INTO BORDEREAUX (BORDEREAU_ID, NUMERO, DATE_MANDATEMENT, ORIGINE, ETABLISSEMENT_ID, "
                              "TOTAL_ANTERIEURS, TOTAL_NB_PIECES_ANTERIEURS, TOTAL_REJETS, TOTAL_NB_PIECES_REJETS) "
                              "VALUES (:B, 1, '2024-03-15', 'MD', :ETAB, NULL, NULL, NULL, 0)"),
            b);
    // A temporary table, so creating it does not commit the open transaction. OR REPLACE is needed
    // because the three anchor runs use the same connection. MANDAT_ID stays null until the
    // mandates exist.
    db::Run(c, QStringLiteral("CREATE OR REPLACE TEMPORARY TABLE T_PAIRES (SERVICE_ID BIGINT NOT NULL, COMPTE_ID BIGINT NOT NULL, "
                              "NUMERO INT NOT NULL, MANDAT_ID BIGINT NULL, PRIMARY KEY (SERVICE_ID, COMPTE_ID)) ENGINE=MEMORY"));
    // DISTINCT comes first, in the inner query, so that ROW_NUMBER counts pairs and not lines.
    // Each service's five accounts get consecutive numbers, and the two identifiers at the end of
    // the order settle ties, so the numbering is repeatable.
    db::Run(c, QStringLiteral("INSERT INTO T_PAIRES (SERVICE_ID, COMPTE_ID, NUMERO) SELECT X.SERVICE_ID, X.COMPTE_ID, "
                              "ROW_NUMBER() OVER (ORDER BY X.TYPE_SERVICE, X.ORDRE, X.CODE, X.NUMERO, X.SERVICE_ID, X.COMPTE_ID) "
                              "FROM (SELECT DISTINCT I.SERVICE_ID, I.COMPTE_ID, SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, CR.NUMERO "
                              "FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
                              "AND LI.REIMPUTATION_ID IS NULL JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                              "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                              "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                              "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                              "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE ") +
                   prises + QStringLiteral(") X"),
            e);
    // One mandate per pair, with zero amount and documents for now: both sums depend on the lines
    // and liquidations placed below.
    db::Run(c, QStringLiteral("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO, EDITE, MONTANT, NB_PIECES) "
                              "SELECT GEN_ID(), :ETAB, :B, NUMERO, 'N', 0, 0 FROM T_PAIRES"),
            b);
    // The identifiers were generated inside the INSERT, so they are read back here through the
    // number, which is unique within the slip.
    db::Run(c, QStringLiteral("UPDATE T_PAIRES P JOIN MANDATS M ON M.BORDEREAU_ID = :B AND M.NUMERO = P.NUMERO "
                              "SET P.MANDAT_ID = M.MANDAT_ID"),
            {{QStringLiteral("B"), bordereau}});
    // Places each line by its own service and account, so a liquidation may end on two mandates.
    // This must run before the liquidations receive theirs, since the shared filter only takes
    // those whose MANDAT_ID is null.
    db::Run(c, QStringLiteral("UPDATE LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
                              "AND LI.REIMPUTATION_ID IS NULL JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                              "JOIN T_PAIRES P ON P.SERVICE_ID = I.SERVICE_ID AND P.COMPTE_ID = I.COMPTE_ID "
                              "SET LI.MANDAT_ID = P.MANDAT_ID WHERE ") +
                   prises,
            e);
    // A liquidation goes on the lowest-numbered mandate among its lines. The bank details come
    // from the payee's link when there is a payee, otherwise from the supplier; missing ones
    // become empty strings, while the payee's name stays null when there is no payee. The left
    // joins keep a liquidation whose counter or payee row is absent. STRAIGHT_JOIN makes the
    // server start from the slip's mandates instead of scanning the lines of all the
    // establishments.
    db::Run(c, QStringLiteral("UPDATE LIQUIDATIONS L JOIN (SELECT LI.LIQUIDATION_ID, MIN(M.NUMERO) AS NUMERO "
                              "FROM MANDATS M STRAIGHT_JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.MANDAT_ID = M.MANDAT_ID "
                              "WHERE M.BORDEREAU_ID = :B GROUP BY LI.LIQUIDATION_ID) X ON X.LIQUIDATION_ID = L.LIQUIDATION_ID "
                              "JOIN MANDATS M ON M.BORDEREAU_ID = :B AND M.NUMERO = X.NUMERO "
                              "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
                              "LEFT JOIN FOURNISSEUR_TRAVAILLE_AVEC FTA ON FTA.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
                              "AND FTA.ETABLISSEMENT_ID = :ETAB LEFT JOIN TIERS T ON T.TIERS_ID = L.TIERS_ID "
                              "LEFT JOIN RECOUVRE R ON R.TIERS_ID = L.TIERS_ID AND R.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
                              "SET L.MANDAT_ID = M.MANDAT_ID, L.NB_PIECES_MODIFIE = L.NB_PIECES, "
                              "L.RAISON_FOURNISSEUR_MANDAT = COALESCE(F.RAISON_SOCIALE, ''), "
                              "L.TOTAL_FOURNISSEUR = COALESCE(FTA.LIQUIDE_EXERCICE, 0), "
                              "L.RAISON_TIERS_MANDAT = IF(L.TIERS_ID IS NULL, NULL, COALESCE(T.RAISON_SOCIALE, '')), "
                              "L.RIB_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.RIB, R.RIB), ''), "
                              "L.DOMICILIATION_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.DOMICILIATION, R.DOMICILIATION), ''), "
                              "L.SEPA_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.SEPA, R.SEPA), ''), "
                              "L.BIC_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.BIC, R.BIC), ''), "
                              "L.IBAN_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.IBAN, R.IBAN), '') WHERE L.MANDAT_ID IS NULL"),
            b);
    // Needs the mandate and NB_PIECES_MODIFIE set just above, and must precede the mandates' sums,
    // which count the documents it resets. Liquidations 50, 750, 1450 and so on up to 4950 share
    // REF50: the first in mandate order keeps its documents, the seven others get the comment
    // naming its mandate and a count of zero. In all, 100 liquidations of origin 'M' share 14
    // references.
    db::Run(c, QStringLiteral("UPDATE LIQUIDATIONS L JOIN (SELECT L2.LIQUIDATION_ID, ROW_NUMBER() OVER W AS RN, "
                              "FIRST_VALUE(M.NUMERO) OVER W AS PREMIER FROM MANDATS M STRAIGHT_JOIN LIQUIDATIONS L2 ON L2.MANDAT_ID = M.MANDAT_ID "
                              "WHERE M.BORDEREAU_ID = :B AND L2.ORIGINE = 'M' WINDOW W AS (PARTITION BY COALESCE(L2.REFERENCE, '') "
                              "ORDER BY M.NUMERO, L2.NUMERO, L2.LIQUIDATION_ID)) X ON X.LIQUIDATION_ID = L.LIQUIDATION_ID "
                              "SET L.COMMENTAIRE = CONCAT('Cf original joint BORD 1 mandat ', X.PREMIER), L.NB_PIECES = 0, "
                              "L.NB_PIECES_MODIFIE = 0 WHERE X.RN > 1"),
            {{QStringLiteral("B"), bordereau}});
    // Amounts are summed from the lines and documents from the liquidations, in two separate
    // subqueries, since joining both at once would multiply one by the other. A liquidation on two
    // mandates thus gives each its share of the amount, but its documents only to the first. A
    // mandate that is no liquidation's first one gets zero documents through the left join and
    // COALESCE.
    db::Run(c, QStringLiteral("UPDATE MANDATS M JOIN (SELECT LI.MANDAT_ID, SUM(LI.MONTANT) AS MONTANT FROM MANDATS MM "
                              "STRAIGHT_JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.MANDAT_ID = MM.MANDAT_ID WHERE MM.BORDEREAU_ID = :B GROUP BY LI.MANDAT_ID) A "
                              "ON A.MANDAT_ID = M.MANDAT_ID LEFT JOIN (SELECT L.MANDAT_ID, SUM(L.NB_PIECES_MODIFIE) AS PIECES "
                              "FROM MANDATS MM STRAIGHT_JOIN LIQUIDATIONS L ON L.MANDAT_ID = MM.MANDAT_ID WHERE MM.BORDEREAU_ID = :B "
                              "GROUP BY L.MANDAT_ID) P ON P.MANDAT_ID = M.MANDAT_ID "
                              "SET M.MONTANT = A.MONTANT, M.NB_PIECES = COALESCE(P.PIECES, 0)"),
            {{QStringLiteral("B"), bordereau}});
    // DISTINCT reduces a supplier's several liquidations to one row. The supplier rows are shared
    // by the establishments, so each run writes the same date to them.
    db::Run(c, QStringLiteral("UPDATE FOURNISSEURS F JOIN (SELECT DISTINCT L.FOURNISSEUR_ID FROM MANDATS M STRAIGHT_JOIN "
                              "LIQUIDATIONS L ON L.MANDAT_ID = M.MANDAT_ID WHERE M.BORDEREAU_ID = :B) X ON X.FOURNISSEUR_ID = F.FOURNISSEUR_ID "
                              "SET F.DATE_MANDAT = '2024-03-15'"),
            {{QStringLiteral("B"), bordereau}});
    // Takes out of the waiting amount what the seeding had added, which brings it back to 100000.
    // LIQUIDE_EXERCICE is left alone, as mandating does not change what was liquidated over the
    // year.
    db::Run(c, QStringLiteral("UPDATE FOURNISSEUR_TRAVAILLE_AVEC FTA JOIN (SELECT L.FOURNISSEUR_ID, SUM(LI.MONTANT) AS MONTANT "
                              "FROM MANDATS M STRAIGHT_JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.MANDAT_ID = M.MANDAT_ID "
                              "STRAIGHT_JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID WHERE M.BORDEREAU_ID = :B "
                              "GROUP BY L.FOURNISSEUR_ID) X ON X.FOURNISSEUR_ID = FTA.FOURNISSEUR_ID "
                              "SET FTA.LIQUIDE_EN_COURS = FTA.LIQUIDE_EN_COURS - X.MONTANT WHERE FTA.ETABLISSEMENT_ID = :ETAB"),
            b);
    // Moves each budget line's sum from the waiting liquidations to the gross charges: the total
    // of the two columns stays the same.
    db::Run(c, QStringLiteral("UPDATE IMPUTATIONS I JOIN (SELECT LI.IMPUTATION_ID, SUM(LI.MONTANT) AS MONTANT "
                              "FROM MANDATS M STRAIGHT_JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.MANDAT_ID = M.MANDAT_ID "
                              "WHERE M.BORDEREAU_ID = :B GROUP BY LI.IMPUTATION_ID) X ON X.IMPUTATION_ID = I.IMPUTATION_ID "
                              "SET I.LIQUIDATIONS_EN_COURS = I.LIQUIDATIONS_EN_COURS - X.MONTANT, "
                              "I.CHARGES_BRUTES = I.CHARGES_BRUTES + X.MONTANT"),
            {{QStringLiteral("B"), bordereau}});
    c.Execute(QStringLiteral("COMMIT"));
    return bench::Secondes(t);
}

// What a run wrote for an establishment, its identifiers replaced by numbers and offsets (`d` the
// establishment's shift): equal for two establishments when both ended with the same rows.
QString empreinte(db::Connection& c, const QString& etab, int d) {
    // One line of text per query, joined in a fixed order: slips, mandates, liquidations, lines,
    // budget lines, suppliers.
    QString r;
    // CONCAT_WS drops null values, so nullable columns go through COALESCE: without it, (null, 5)
    // and (5, null) would both read "5". Mandates appear by number, as their generated identifiers
    // differ from run to run, and the shift is subtracted from the identifiers of lines and budget
    // lines. The ORDER BY inside each GROUP_CONCAT makes the texts comparable. The caller must
    // raise group_concat_max_len first, or the texts would be cut and differences past the cut
    // would go unseen.
    for (const char* sql : {
             "SELECT GROUP_CONCAT(CONCAT_WS(',', NUMERO, DATE_MANDATEMENT, ORIGINE, COALESCE(TOTAL_ANTERIEURS, '-'), "
             "COALESCE(TOTAL_NB_PIECES_ANTERIEURS, '-'), COALESCE(TOTAL_REJETS, '-'), TOTAL_NB_PIECES_REJETS, "
             "COALESCE(DATE_EDITION, '-')) ORDER BY NUMERO SEPARATOR ';') FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :E",
             "SELECT GROUP_CONCAT(CONCAT_WS(',', NUMERO, EDITE, MONTANT, NB_PIECES) ORDER BY NUMERO SEPARATOR ';') "
             "FROM MANDATS WHERE ETABLISSEMENT_ID = :E",
             "SELECT GROUP_CONCAT(CONCAT_WS(',', L.NUMERO, COALESCE(M.NUMERO, '-'), L.NB_PIECES, COALESCE(L.NB_PIECES_MODIFIE, '-'), "
             "COALESCE(L.COMMENTAIRE, '-'), COALESCE(L.RAISON_FOURNISSEUR_MANDAT, '-'), COALESCE(L.TOTAL_FOURNISSEUR, '-'), "
             "COALESCE(L.RAISON_TIERS_MANDAT, '-'), COALESCE(L.RIB_MANDAT, '-'), COALESCE(L.DOMICILIATION_MANDAT, '-'), "
             "COALESCE(L.SEPA_MANDAT, '-'), COALESCE(L.BIC_MANDAT, '-'), COALESCE(L.IBAN_MANDAT, '-')) ORDER BY L.NUMERO SEPARATOR ';') "
             "FROM LIQUIDATIONS L LEFT JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID WHERE L.ETABLISSEMENT_ID = :E",
             "SELECT GROUP_CONCAT(CONCAT_WS(',', LI.LIQUIDATION_IMPUTATION_ID - :D * 100, COALESCE(M.NUMERO, '-')) "
             "ORDER BY LI.LIQUIDATION_IMPUTATION_ID SEPARATOR ';') FROM LIQUIDATIONS L "
             "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
             "LEFT JOIN MANDATS M ON M.MANDAT_ID = LI.MANDAT_ID WHERE L.ETABLISSEMENT_ID = :E",
             "SELECT GROUP_CONCAT(CONCAT_WS(',', IMPUTATION_ID - :D, LIQUIDATIONS_EN_COURS, CHARGES_BRUTES, "
             "LIQUIDATIONS_EN_COURS_EXTOURNE, CHARGES_BRUTES_EXTOURNE) ORDER BY IMPUTATION_ID SEPARATOR ';') "
             "FROM IMPUTATIONS WHERE IMPUTATION_ID BETWEEN 54000 + :D AND 54199 + :D",
             "SELECT GROUP_CONCAT(CONCAT_WS(',', FTA.FOURNISSEUR_ID, FTA.LIQUIDE_EN_COURS, FTA.LIQUIDE_EXERCICE, "
             "COALESCE(F.DATE_MANDAT, '-')) ORDER BY FTA.FOURNISSEUR_ID SEPARATOR ';') FROM FOURNISSEUR_TRAVAILLE_AVEC FTA "
             "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = FTA.FOURNISSEUR_ID WHERE FTA.ETABLISSEMENT_ID = :E",
         })
    {
        db::Query q(&c, QString::fromLatin1(sql));
        // The queries do not all have both parameters: the one on budget lines has only :D, and
        // only the one on lines has the two. FindParam gives null for an absent one, which is then
        // skipped.
        if (db::Param* p = q.FindParam(QStringLiteral("E"))) p->SetAsString(etab);
        if (db::Param* p = q.FindParam(QStringLiteral("D"))) p->SetAsInteger(d);
        q.Open();
        r += q.Fields(0).AsString() + QLatin1Char('\n');
    }
    return r;
}

}  // namespace

// Seeds six establishments, alternates the runs on them, then compares what each holds. Speed
// never decides the exit code, only the rows written do.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    // Program runs on the even ones, anchor runs on the odd ones, alternately.
    const QString etabs[] = {QStringLiteral("0759997C"), QStringLiteral("0759996D"), QStringLiteral("0759995E"),
                             QStringLiteral("0759994F"), QStringLiteral("0759993G"), QStringLiteral("0759992H")};
    QElapsedTimer t;
    t.start();
    // A shift of 1000 is enough to keep the establishments apart: it moves liquidations by 10,000
    // for 5,000 rows, and lines by 100,000 for identifiers spread over about 15,000. The second
    // establishment's liquidations start at 550001, where the first one's end at 545000.
    for (int k = 0; k < 6; ++k) semer(*admin, etabs[k], 1000 * k);
    // Gives the optimizer current statistics for the freshly filled tables, for the program's
    // statements and the anchor's alike.
    admin->Execute(QStringLiteral("ANALYZE TABLE LIQUIDATIONS, LIQUIDATIONS_IMPUTATIONS, LIQUIDATIONS_AFFECTATIONS, IMPUTATIONS"));
    bench::PurgerJournalPreparation(*admin);
    std::printf("fixture: 6 establishments of 5 000 liquidations in %.1f s\n", bench::Secondes(t));

    // Globals, set before the data module is created. The year and date must agree with the
    // literals in the anchor's statements, otherwise the two kinds of run would write different
    // rows.
    NbDecimales = 2;
    AnneeExercice = 2024;
    DateTravail = QDate(2024, 3, 15);
    TdmMain dm;
    // Set before the connection is opened. Ending the name with the database's own keeps runs on
    // different test databases from sharing a lock.
    dm.SetLockName(QStringLiteral("qor_journal_") + tdb.Name());
    dm.OpenConnection(tdb.AppParams());
    // Publishes a pointer to a local object; it is set back to null after the runs, well before dm
    // is destroyed.
    SetDmMain(&dm);
    // Starting from a huge value lets the first run replace it through std::min.
    double run = 1e9, tempsAncre = 1e9;
    bool ok = true;
    for (int essai = 0; essai < 3; ++essai) {
        // Run 0 uses establishments 0 and 1, run 1 uses 2 and 3, run 2 uses 4 and 5. A run
        // consumes the waiting liquidations, so an establishment can serve only once. Alternating
        // spreads any drift of the server over both figures.
        SessionContext s = SessionContext::ForEstablishment(etabs[2 * essai], etabs[2 * essai], 1);
        s.anneeExercice = 2024;
        s.dateTravail = DateTravail;
        TdmMandatement mandatement(dm, s);
        t.restart();
        // The seeded entry dates go from 2 January to 1 March 2024, so the period takes in all
        // 5,000 liquidations.
        const TResultatMandatement r = mandatement.Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15));
        const double ce = bench::Secondes(t);
        run = std::min(run, ce);
        // Runs on the program's own connection, so both figures are taken under the same session
        // settings.
        const double ca = ancre(dm.MyConnection(), etabs[2 * essai + 1]);
        tempsAncre = std::min(tempsAncre, ca);
        std::printf("run %d: slip %d, %d mandates, %d attempt(s), %.3f s; anchor %.3f s\n", essai + 1, r.numeroBordereau,
                    r.nbMandats, r.tentatives, ce, ca);
        // 200 is 40 services by 5 accounts. One failed run keeps ok false to the end, while the
        // loop goes on and the other timings are still shown.
        ok = ok && r.issue == TIssueMandatement::Cree && r.nbMandats == 200;
    }
    SetDmMain(nullptr);
    // Every establishment ends alike, and everything was taken once: 5 000 liquidations on their
    // mandates, the mandates summing every line.
    auto c = tdb.ConnectApp();
    // Required by the fingerprints: the default limit is far below the text of 5,000 liquidations
    // or 15,000 lines.
    c->Execute(QStringLiteral("SET SESSION group_concat_max_len = 100000000"));
    // The first program run is the reference, compared with the two other program runs and the
    // three anchor runs. Its shift is 0, so its identifiers are taken as they stand.
    const QString premiere = empreinte(*c, etabs[0], 0);
    for (int k = 1; k < 6; ++k) {
        const QString autre = empreinte(*c, etabs[k], 1000 * k);
        if (autre == premiere) continue;
        // Finds the first character that differs, or the end of the shorter text when one is the
        // beginning of the other.
        qsizetype i = 0;
        while (i < autre.size() && i < premiere.size() && autre[i] == premiere[i]) ++i;
        // The whole texts are far too long to print, so 120 characters are shown, starting 60
        // before the difference. std::max keeps the start at zero when the difference comes
        // earlier than that, and the line ends become slashes to hold the excerpt on one line.
        std::fprintf(stderr, "pilvo_mandating_bench: %s does not end with the rows of %s: \"%s\" for \"%s\"\n",
                     qPrintable(etabs[k]), qPrintable(etabs[0]), qPrintable(autre.mid(std::max<qsizetype>(0, i - 60), 120).replace(QLatin1Char('\n'), QLatin1Char('/'))),
                     qPrintable(premiere.mid(std::max<qsizetype>(0, i - 60), 120).replace(QLatin1Char('\n'), QLatin1Char('/'))));
        ok = false;
    }
    // Checking the first establishment is enough, since the comparison above ties the others to
    // it. Equal fingerprints alone would not do: six runs that all took nothing would also match.
    const long long prises = db::ScalarInteger(
        *c, QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = :E AND MANDAT_ID IS NOT NULL"),
        {{QStringLiteral("E"), etabs[0]}});
    // This identifier range is that of the first establishment, whose shift is 0. The lines are
    // summed whether or not they have a mandate, so a forgotten line shows up as a difference.
    const Currency lignes = db::ScalarCurrency(*c, QStringLiteral("SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS "
                                                                  "WHERE LIQUIDATION_ID BETWEEN 540001 AND 545000"));
    const Currency mandats = db::ScalarCurrency(*c, QStringLiteral("SELECT SUM(MONTANT) FROM MANDATS WHERE ETABLISSEMENT_ID = :E"),
                                                {{QStringLiteral("E"), etabs[0]}});
    std::printf("%lld liquidations mandated, mandates %s, lines %s\n", prises, mandats.toString(2).toUtf8().constData(),
                lignes.toString(2).toUtf8().constData());
    // The count shows that no liquidation was left out, and equal sums that no line's amount was
    // lost or counted twice on the mandates.
    ok = ok && prises == 5000 && mandats == lignes;
    // The figures are printed even after a failed check; the message and the exit code tell
    // whether they can be used.
    std::printf("TIME pilvo-mandating-5000-liquidations-15000-lines %.3f\n", run);
    std::printf("RATIO pilvo-mandating-5000-liquidations %.3f %.3f %.2f\n", run, tempsAncre, run / tempsAncre);
    if (!ok) std::fprintf(stderr, "pilvo_mandating_bench: the run did not mandate everything once, as the anchor did\n");
    return ok ? 0 : 1;
}
