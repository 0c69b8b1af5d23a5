#include "db/books_check.h"

#include <tuple>

#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::db {

namespace {

// ---- what the expense counters count, as their writers count it ----
// A liquidation line charged to a reversal mandate within its amount (MANDAT_EXTOURNE_ID set,
// DEPASSEMENT not "O") counts in the reversal counters; every other line is an ordinary line of the
// year. Same test as the liquidation triggers'.
const QString kExtourne = QStringLiteral("(LI.MANDAT_EXTOURNE_ID IS NOT NULL AND NOT (LI.DEPASSEMENT <=> 'O'))");
const QString kOrdinaire = QStringLiteral("NOT ") + kExtourne;

// A budget line's counter against the sums, by IMPUTATION_ID, of `sums` (IMPUTATION_ID, TOTAL).
QString budgetLineCounter(const QString& column, const QString& sums) {
    return QStringLiteral("SELECT CONCAT('ligne budgétaire ', I.IMPUTATION_ID) AS LIGNE, COALESCE(S.TOTAL, 0) AS ATTENDU, "
                          "I.%1 AS TROUVE FROM IMPUTATIONS I LEFT JOIN (%2) S ON S.IMPUTATION_ID = I.IMPUTATION_ID "
                          "WHERE I.%1 <> COALESCE(S.TOTAL, 0)")
        .arg(column, sums);
}

// A service's counter against the sum, over its budget lines, of `depense` on an expense service or
// `recette` on a revenue service (expressions over the lines' alias I).
QString serviceCounter(const QString& column, const QString& depense, const QString& recette) {
    return QStringLiteral("SELECT CONCAT('service ', S.SERVICE_ID, ' (', COALESCE(SR.CODE, '?'), ' ', S.UTILISATION, "
                          "COALESCE(CONCAT(' de ', SR.ETABLISSEMENT_ID), ''), ')') AS LIGNE, COALESCE(X.TOTAL, 0) AS ATTENDU, "
                          "S.%1 AS TROUVE FROM SERVICES S LEFT JOIN SERVICES_REFERENCES SR "
                          "ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID LEFT JOIN (SELECT I.SERVICE_ID, "
                          "SUM(IF(UPPER(S2.UTILISATION) = 'R', %3, %2)) AS TOTAL FROM IMPUTATIONS I "
                          "JOIN SERVICES S2 ON S2.SERVICE_ID = I.SERVICE_ID GROUP BY I.SERVICE_ID) X "
                          "ON X.SERVICE_ID = S.SERVICE_ID WHERE S.%1 <> COALESCE(X.TOTAL, 0)")
        .arg(column, depense, recette);
}

// A supplier's counter in an establishment against `sums` (ETABLISSEMENT_ID, FOURNISSEUR_ID, TOTAL).
// The writers create the supplier's row of the establishment when they first count for him there, so
// an amount with no row to hold it is wrong too.
QString supplierCounter(const QString& column, const QString& sums) {
    return QStringLiteral(
               "WITH S AS (%2) "
               "SELECT CONCAT('fournisseur ', T.FOURNISSEUR_ID, ' à ', T.ETABLISSEMENT_ID) AS LIGNE, "
               "COALESCE(S.TOTAL, 0) AS ATTENDU, T.%1 AS TROUVE FROM FOURNISSEUR_TRAVAILLE_AVEC T "
               "LEFT JOIN S ON S.ETABLISSEMENT_ID = T.ETABLISSEMENT_ID AND S.FOURNISSEUR_ID = T.FOURNISSEUR_ID "
               "WHERE T.%1 <> COALESCE(S.TOTAL, 0) "
               "UNION ALL "
               "SELECT CONCAT('fournisseur ', S.FOURNISSEUR_ID, ' à ', S.ETABLISSEMENT_ID, ' (sans sa ligne de l''établissement)'), "
               "S.TOTAL, 0 FROM S WHERE S.TOTAL <> 0 "
               "AND EXISTS (SELECT 1 FROM FOURNISSEURS F WHERE F.FOURNISSEUR_ID = S.FOURNISSEUR_ID) "
               "AND NOT EXISTS (SELECT 1 FROM FOURNISSEUR_TRAVAILLE_AVEC T WHERE T.ETABLISSEMENT_ID = S.ETABLISSEMENT_ID "
               "AND T.FOURNISSEUR_ID = S.FOURNISSEUR_ID)")
        .arg(column, sums);
}

// A procurement nomenclature entry's running total against `sums` (NOMENCLATURE_MARCHE_ID, EPCP,
// TOTAL): the "_EPCP" column counts the split lines on the forecast (EPCP "O"), "_NON_PREVU" the others.
QString marketTotal(const QString& column, bool onForecast, const QString& sums) {
    return QStringLiteral("SELECT CONCAT('nomenclature ', N.NOMENCLATURE_MARCHE_ID) AS LIGNE, COALESCE(S.TOTAL, 0) AS ATTENDU, "
                          "N.%1 AS TROUVE FROM NOMENCLATURES_MARCHES N LEFT JOIN (SELECT X.NOMENCLATURE_MARCHE_ID, "
                          "SUM(X.MONTANT) AS TOTAL FROM (%2) X WHERE %3 GROUP BY X.NOMENCLATURE_MARCHE_ID) S "
                          "ON S.NOMENCLATURE_MARCHE_ID = N.NOMENCLATURE_MARCHE_ID WHERE N.%1 <> COALESCE(S.TOTAL, 0)")
        .arg(column, sums,
             onForecast ? QStringLiteral("X.EPCP = 'O'") : QStringLiteral("NOT (X.EPCP <=> 'O')"));
}

void addMarketPair(std::vector<BooksInvariant>& table, const QString& stem, const QString& splits) {
    for (bool forecast : {true, false}) {
        const QString column = stem + (forecast ? QStringLiteral("_EPCP") : QStringLiteral("_NON_PREVU"));
        table.push_back({QStringLiteral("NOMENCLATURES_MARCHES.") + column, marketTotal(column, forecast, splits)});
    }
}

std::vector<BooksInvariant> makeInvariants() {
    std::vector<BooksInvariant> t;

    // ---- budget lines ----
    // Commitment lines: what is committed and not yet liquidated (the commitment triggers).
    t.push_back({QStringLiteral("IMPUTATIONS.ENGAGEMENTS_EN_COURS"),
                 budgetLineCounter(QStringLiteral("ENGAGEMENTS_EN_COURS"),
                                   QStringLiteral("SELECT IMPUTATION_ID, SUM(MONTANT_DISPONIBLE) AS TOTAL "
                                                  "FROM ENGAGEMENT_IMPUTE GROUP BY IMPUTATION_ID"))});
    // Lines of the liquidations awaiting their mandate (the liquidation triggers).
    const QString attente = QStringLiteral("SELECT LI.IMPUTATION_ID, SUM(LI.MONTANT) AS TOTAL FROM LIQUIDATIONS_IMPUTATIONS LI "
                                           "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                                           "WHERE L.MANDAT_ID IS NULL AND %1 GROUP BY LI.IMPUTATION_ID");
    t.push_back({QStringLiteral("IMPUTATIONS.LIQUIDATIONS_EN_COURS"),
                 budgetLineCounter(QStringLiteral("LIQUIDATIONS_EN_COURS"), attente.arg(kOrdinaire))});
    t.push_back({QStringLiteral("IMPUTATIONS.LIQUIDATIONS_EN_COURS_EXTOURNE"),
                 budgetLineCounter(QStringLiteral("LIQUIDATIONS_EN_COURS_EXTOURNE"), attente.arg(kExtourne))});
    // Lines of the mandated liquidations, which the mandating moves from liquidated to charged. Once a
    // re-imputation moved part of a line to other budget lines (a validated one: MONTANT_REIMPUTE of
    // the line, unless rejected since; a certified one not rejected: its receiving lines), that part is
    // charged where it went; a receiving line of a re-imputation still pending, or rejected, is charged
    // nowhere (the corrections' triggers).
    const QString charge = QStringLiteral(
        "SELECT LI.IMPUTATION_ID, SUM(IF(LI.REIMPUTATION_ID IS NOT NULL AND EXISTS (SELECT 1 FROM REIMPUTATIONS R "
        "WHERE R.REIMPUTATION_ID = LI.REIMPUTATION_ID AND NOT ((R.NUMERO IS NOT NULL OR R.CERTIFICAT_REIMPUTATION_ID "
        "IS NOT NULL) AND R.REJET_ID IS NULL)), 0, LI.MONTANT) - LI.MONTANT_REIMPUTE - COALESCE((SELECT SUM(X.MONTANT * "
        "CASE WHEN R.NUMERO IS NULL AND R.CERTIFICAT_REIMPUTATION_ID IS NOT NULL AND R.REJET_ID IS NULL THEN 1 "
        "WHEN R.NUMERO IS NOT NULL AND R.REJET_ID IS NOT NULL THEN -1 ELSE 0 END) "
        "FROM REIMPUTATIONS R JOIN LIQUIDATIONS_IMPUTATIONS X ON X.REIMPUTATION_ID = R.REIMPUTATION_ID "
        "WHERE R.LIQUIDATION_IMPUTATION_ID = LI.LIQUIDATION_IMPUTATION_ID), 0)) AS TOTAL "
        "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = "
        "LI.LIQUIDATION_ID WHERE L.MANDAT_ID IS NOT NULL AND %1 GROUP BY LI.IMPUTATION_ID");
    t.push_back({QStringLiteral("IMPUTATIONS.CHARGES_BRUTES"),
                 budgetLineCounter(QStringLiteral("CHARGES_BRUTES"), charge.arg(kOrdinaire))});
    t.push_back({QStringLiteral("IMPUTATIONS.CHARGES_BRUTES_EXTOURNE"),
                 budgetLineCounter(QStringLiteral("CHARGES_BRUTES_EXTOURNE"), charge.arg(kExtourne))});
    // Reversements: every reversement of the line that neither it nor its reversal order is rejected,
    // pending ones included (the corrections' triggers).
    t.push_back({QStringLiteral("IMPUTATIONS.REVERSEMENTS"),
                 budgetLineCounter(QStringLiteral("REVERSEMENTS"),
                                   QStringLiteral("SELECT R.IMPUTATION_ID, SUM(R.MONTANT) AS TOTAL FROM REVERSEMENTS R "
                                                  "LEFT JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = R.ORDRE_REVERSEMENT_ID "
                                                  "WHERE R.REJET_ID IS NULL AND O.REJET_ID IS NULL GROUP BY R.IMPUTATION_ID"))});
    // What a source line's validated re-imputations moved away (the validation run raises it once per
    // re-imputation): on a line that is the source of a re-imputation, the receiving lines of its
    // numbered budgetary ones.
    const QString reimpute = QStringLiteral(
        "SELECT CONCAT('%1 ', S.%2) AS LIGNE, COALESCE((SELECT SUM(X.MONTANT) FROM REIMPUTATIONS R JOIN %3 X "
        "ON X.REIMPUTATION_ID = R.REIMPUTATION_ID WHERE R.%2 = S.%2 AND R.BUDGETAIRE = 'O' AND R.NUMERO IS NOT NULL), 0) "
        "AS ATTENDU, S.MONTANT_REIMPUTE AS TROUVE FROM %3 S WHERE EXISTS (SELECT 1 FROM REIMPUTATIONS R0 WHERE R0.%2 = S.%2) "
        "HAVING ATTENDU <> TROUVE");
    t.push_back({QStringLiteral("LIQUIDATIONS_IMPUTATIONS.MONTANT_REIMPUTE"),
                 reimpute.arg(QStringLiteral("ligne de liquidation"), QStringLiteral("LIQUIDATION_IMPUTATION_ID"),
                              QStringLiteral("LIQUIDATIONS_IMPUTATIONS"))});
    t.push_back({QStringLiteral("RECETTES_IMPUTATIONS.MONTANT_REIMPUTE"),
                 reimpute.arg(QStringLiteral("ligne de recette"), QStringLiteral("RECETTE_IMPUTATION_ID"),
                              QStringLiteral("RECETTES_IMPUTATIONS"))});

    // ---- services ----
    // A service's credits are what its budget lines are budgeted (the budget reception, then each
    // applied decision); its movements what the documents took of them: charged, committed and
    // liquidated less reversed on an expense service, issued less cancelled on a revenue service (the
    // budget-line triggers). The reversal budget and what it carries are no credits of the year.
    t.push_back({QStringLiteral("SERVICES.CREDITS"),
                 serviceCounter(QStringLiteral("CREDITS"), QStringLiteral("I.BUDGETISE"), QStringLiteral("I.BUDGETISE"))});
    t.push_back({QStringLiteral("SERVICES.MOUVEMENTS"),
                 serviceCounter(QStringLiteral("MOUVEMENTS"),
                                QStringLiteral("I.CHARGES_BRUTES + I.ENGAGEMENTS_EN_COURS + I.LIQUIDATIONS_EN_COURS - I.REVERSEMENTS"),
                                QStringLiteral("I.RECETTES_BRUTES - I.ANNULATIONS_RECETTES"))});

    // ---- suppliers in an establishment ----
    // The commitment's supplier and establishment, over its lines' amount not yet liquidated.
    t.push_back({QStringLiteral("FOURNISSEUR_TRAVAILLE_AVEC.ENGAGE_EN_COURS"),
                 supplierCounter(QStringLiteral("ENGAGE_EN_COURS"),
                                 QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.FOURNISSEUR_ID, SUM(EI.MONTANT_DISPONIBLE) AS TOTAL "
                                                "FROM ENGAGEMENTS E JOIN ENGAGEMENT_IMPUTE EI ON EI.ENGAGEMENT_ID = E.ENGAGEMENT_ID "
                                                "WHERE E.FOURNISSEUR_ID IS NOT NULL GROUP BY E.ETABLISSEMENT_ID, E.FOURNISSEUR_ID"))});
    // What the year's commitment lines commit for him (their MONTANT, which a liquidation and the
    // closing of a commitment lower as they lower the line; the commitment triggers).
    t.push_back({QStringLiteral("FOURNISSEUR_TRAVAILLE_AVEC.ENGAGE_EXERCICE"),
                 supplierCounter(QStringLiteral("ENGAGE_EXERCICE"),
                                 QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.FOURNISSEUR_ID, SUM(EI.MONTANT) AS TOTAL "
                                                "FROM ENGAGEMENTS E JOIN ENGAGEMENT_IMPUTE EI ON EI.ENGAGEMENT_ID = E.ENGAGEMENT_ID "
                                                "WHERE E.FOURNISSEUR_ID IS NOT NULL GROUP BY E.ETABLISSEMENT_ID, E.FOURNISSEUR_ID"))});
    // The ordinary lines of his liquidations awaiting their mandate (the liquidation triggers).
    t.push_back({QStringLiteral("FOURNISSEUR_TRAVAILLE_AVEC.LIQUIDE_EN_COURS"),
                 supplierCounter(QStringLiteral("LIQUIDE_EN_COURS"),
                                 QStringLiteral("SELECT L.ETABLISSEMENT_ID, L.FOURNISSEUR_ID, SUM(LI.MONTANT) AS TOTAL "
                                                "FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = "
                                                "L.LIQUIDATION_ID WHERE L.MANDAT_ID IS NULL AND L.FOURNISSEUR_ID IS NOT NULL AND ") +
                                     kOrdinaire + QStringLiteral(" GROUP BY L.ETABLISSEMENT_ID, L.FOURNISSEUR_ID"))});
    // The ordinary lines of all his liquidations of the year, as the triggers counted them while they
    // waited (a reimputation line, made after the mandate, is no new liquidated amount). The
    // reversements, which the year's total is net of, take their part off once they are written.
    t.push_back({QStringLiteral("FOURNISSEUR_TRAVAILLE_AVEC.LIQUIDE_EXERCICE"),
                 supplierCounter(QStringLiteral("LIQUIDE_EXERCICE"),
                                 QStringLiteral("SELECT L.ETABLISSEMENT_ID, L.FOURNISSEUR_ID, SUM(LI.MONTANT) AS TOTAL "
                                                "FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = "
                                                "L.LIQUIDATION_ID WHERE L.FOURNISSEUR_ID IS NOT NULL AND LI.REIMPUTATION_ID IS NULL AND ") +
                                     kOrdinaire + QStringLiteral(" GROUP BY L.ETABLISSEMENT_ID, L.FOURNISSEUR_ID"))});

    // ---- mandates and slips ----
    // A mandate holds the initial lines (before any reimputation) that went on it: a line names its own
    // mandate; a line written before lines named theirs goes with its liquidation's.
    t.push_back({QStringLiteral("MANDATS.MONTANT"),
                 QStringLiteral("SELECT CONCAT('mandat n° ', COALESCE(M.NUMERO, '?'), ' de ', M.ETABLISSEMENT_ID) AS LIGNE, "
                                "COALESCE(S.TOTAL, 0) AS ATTENDU, COALESCE(M.MONTANT, 0) AS TROUVE FROM MANDATS M "
                                "LEFT JOIN (SELECT COALESCE(LI.MANDAT_ID, L.MANDAT_ID) AS MANDAT_ID, SUM(LI.MONTANT) AS TOTAL "
                                "FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
                                "WHERE L.MANDAT_ID IS NOT NULL AND LI.REIMPUTATION_ID IS NULL "
                                "GROUP BY COALESCE(LI.MANDAT_ID, L.MANDAT_ID)) S "
                                "ON S.MANDAT_ID = M.MANDAT_ID WHERE COALESCE(M.MONTANT, 0) <> COALESCE(S.TOTAL, 0)")});
    // A mandate is one service and one account of its slip: every initial line on it falls on that
    // pair, so no line's amount is counted in a mandate of another pair.
    t.push_back({QStringLiteral("LIQUIDATIONS_IMPUTATIONS.UN_SEUL_MANDAT"),
                 QStringLiteral("SELECT CONCAT('mandat n° ', COALESCE(M.NUMERO, '?'), ' de ', M.ETABLISSEMENT_ID) AS LIGNE, "
                                "1 AS ATTENDU, COUNT(DISTINCT I.SERVICE_ID, I.COMPTE_ID) AS TROUVE FROM MANDATS M "
                                "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.MANDAT_ID = M.MANDAT_ID OR LI.MANDAT_ID IS NULL "
                                "AND LI.LIQUIDATION_ID IN (SELECT L.LIQUIDATION_ID FROM LIQUIDATIONS L WHERE L.MANDAT_ID = M.MANDAT_ID) "
                                "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                                "WHERE LI.REIMPUTATION_ID IS NULL GROUP BY M.MANDAT_ID, M.NUMERO, M.ETABLISSEMENT_ID "
                                "HAVING COUNT(DISTINCT I.SERVICE_ID, I.COMPTE_ID) > 1"),
                 QString(), QStringLiteral("couples service-compte attendus"), QStringLiteral("trouvés")});
    // A slip's own total is the sum of its mandates; what the base stores of it is the running total
    // the next slips carry: a mandate slip's TOTAL_ANTERIEURS is the sum of the mandates of the
    // establishment's earlier mandate slips (null on the first).
    t.push_back({QStringLiteral("BORDEREAUX.TOTAL_ANTERIEURS"),
                 QStringLiteral("SELECT CONCAT('bordereau n° ', X.NUMERO, ' de ', X.ETABLISSEMENT_ID) AS LIGNE, "
                                "COALESCE(X.ANTERIEUR, 0) AS ATTENDU, COALESCE(X.TOTAL_ANTERIEURS, 0) AS TROUVE FROM ("
                                "SELECT B.NUMERO, B.ETABLISSEMENT_ID, B.TOTAL_ANTERIEURS, SUM(COALESCE(T.TOTAL, 0)) OVER "
                                "(PARTITION BY B.ETABLISSEMENT_ID ORDER BY B.NUMERO ROWS BETWEEN UNBOUNDED PRECEDING AND "
                                "1 PRECEDING) AS ANTERIEUR FROM BORDEREAUX B LEFT JOIN (SELECT BORDEREAU_ID, SUM(MONTANT) "
                                "AS TOTAL FROM MANDATS GROUP BY BORDEREAU_ID) T ON T.BORDEREAU_ID = B.BORDEREAU_ID "
                                "WHERE UPPER(B.ORIGINE) = 'MD') X WHERE COALESCE(X.ANTERIEUR, 0) <> COALESCE(X.TOTAL_ANTERIEURS, 0)")});
    // Every slip of a document origin carries the supporting documents of the earlier slips of its
    // origin and establishment: a mandate slip its mandates' NB_PIECES, a reversement slip its orders'
    // NB_PIECES, a revenue or reduction slip its orders' NB_PIECES_MODIFIE (null on the first).
    t.push_back({QStringLiteral("BORDEREAUX.TOTAL_NB_PIECES_ANTERIEURS"),
                 QStringLiteral("SELECT CONCAT('bordereau ', X.ORIGINE, ' n° ', X.NUMERO, ' de ', X.ETABLISSEMENT_ID) AS LIGNE, "
                                "COALESCE(X.ANTERIEUR, 0) AS ATTENDU, COALESCE(X.TOTAL_NB_PIECES_ANTERIEURS, 0) AS TROUVE FROM ("
                                "SELECT B.NUMERO, UPPER(B.ORIGINE) AS ORIGINE, B.ETABLISSEMENT_ID, B.TOTAL_NB_PIECES_ANTERIEURS, "
                                "SUM(COALESCE(P.PIECES, 0)) OVER (PARTITION BY B.ETABLISSEMENT_ID, UPPER(B.ORIGINE) ORDER BY B.NUMERO "
                                "ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS ANTERIEUR FROM BORDEREAUX B LEFT JOIN ("
                                "SELECT BORDEREAU_ID, SUM(COALESCE(NB_PIECES, 0)) AS PIECES FROM MANDATS GROUP BY BORDEREAU_ID "
                                "UNION ALL SELECT BORDEREAU_ID, SUM(COALESCE(NB_PIECES, 0)) FROM ORDRES_REVERSEMENT GROUP BY BORDEREAU_ID "
                                "UNION ALL SELECT BORDEREAU_ID, SUM(NB_PIECES_MODIFIE) FROM ORDRES_RECETTES GROUP BY BORDEREAU_ID "
                                "UNION ALL SELECT BORDEREAU_ID, SUM(NB_PIECES_MODIFIE) FROM ORDRES_ANNUL_RECETTES GROUP BY BORDEREAU_ID"
                                ") P ON P.BORDEREAU_ID = B.BORDEREAU_ID WHERE UPPER(B.ORIGINE) IN ('MD', 'RV', 'RC', 'AR')) X "
                                "WHERE COALESCE(X.ANTERIEUR, 0) <> COALESCE(X.TOTAL_NB_PIECES_ANTERIEURS, 0)")});

    // ---- what the entries set carries to general accounting ----
    // Every order of a printed revenue slip goes in the slip's set whole and once: its amount is the
    // sum of its items as the set's families take them (entered revenues, ordinary or realising a
    // reversal order, each line once; invoices for services; rises of them; external invoices' lines,
    // each once). An item of no family, or of two, leaves the order's amount apart from what is sent.
    // (A mandate's lines are those MANDATS.MONTANT counts, which the set takes the same way.)
    t.push_back({QStringLiteral("ORDRES_RECETTES.DANS_UN_JEU"),
                 QStringLiteral(
                     "SELECT CONCAT('ordre de recettes n° ', COALESCE(O.NUMERO, '?'), ' du bordereau n° ', B.NUMERO, "
                     "' de ', B.ETABLISSEMENT_ID) AS LIGNE, COALESCE(O.MONTANT, 0) AS ATTENDU, COALESCE(S.TOTAL, 0) AS TROUVE "
                     "FROM ORDRES_RECETTES O JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
                     "LEFT JOIN (SELECT X.ORDRE_RECETTES_ID, SUM(X.MONTANT) AS TOTAL FROM ("
                     "SELECT RS.ORDRE_RECETTES_ID, RI.MONTANT FROM RECETTES_SAISIES RS JOIN RECETTES_IMPUTATIONS RI "
                     "ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID WHERE RI.REIMPUTATION_ID IS NULL "
                     "AND COALESCE(UPPER(RS.ORIGINE), '') <> 'X' "
                     "UNION ALL SELECT RS.ORDRE_RECETTES_ID, RI.MONTANT FROM RECETTES_SAISIES RS JOIN RECETTES_IMPUTATIONS RI "
                     "ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID WHERE RI.REIMPUTATION_ID IS NULL "
                     "AND UPPER(RS.ORIGINE) = 'X' "
                     "UNION ALL SELECT MM.ORDRE_RECETTES_ID, MM.MONTANT FROM MEMOIRES MM "
                     "UNION ALL SELECT RM.ORDRE_RECETTES_ID, RM.MONTANT FROM RECTIFS_MEMOIRE RM "
                     "UNION ALL SELECT FE.ORDRE_RECETTES_ID, RI.MONTANT FROM FACTURES_EXT FE JOIN RECETTES_IMPUTATIONS RI "
                     "ON RI.FACTURE_EXT_ID = FE.FACTURE_EXT_ID WHERE RI.REIMPUTATION_ID IS NULL) X "
                     "WHERE X.ORDRE_RECETTES_ID IS NOT NULL GROUP BY X.ORDRE_RECETTES_ID) S "
                     "ON S.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
                     "WHERE UPPER(B.ORIGINE) = 'RC' AND B.DATE_EDITION IS NOT NULL "
                     "AND COALESCE(O.MONTANT, 0) <> COALESCE(S.TOTAL, 0)"),
                 QString(), QStringLiteral("montant de l'ordre"), QStringLiteral("transmis")});

    // An order's invoice for services, its rise and its external invoice go in the set that carries the
    // order's slip, and in no other: a set sent again rewrites them with the order's entries.
    t.push_back({QStringLiteral("TRANSFERTS_ECRITURES.PIECES_DE_L_ORDRE"),
                 QStringLiteral(
                     "SELECT CONCAT(X.PIECE, ' de l''ordre de recettes n° ', COALESCE(O.NUMERO, '?'), ' du bordereau n° ', "
                     "B.NUMERO, ' de ', B.ETABLISSEMENT_ID) AS LIGNE, B.TRANSFERT_ECRITURE_ID AS ATTENDU, "
                     "X.TRANSFERT_ECRITURE_ID AS TROUVE FROM ("
                     "SELECT CONCAT('mémoire n° ', MM.NUMERO) AS PIECE, MM.ORDRE_RECETTES_ID, MM.TRANSFERT_ECRITURE_ID "
                     "FROM MEMOIRES MM WHERE MM.ORDRE_RECETTES_ID IS NOT NULL "
                     "UNION ALL SELECT CONCAT('rectificatif n° ', RM.NUMERO), RM.ORDRE_RECETTES_ID, RM.TRANSFERT_ECRITURE_ID "
                     "FROM RECTIFS_MEMOIRE RM WHERE RM.ORDRE_RECETTES_ID IS NOT NULL "
                     "UNION ALL SELECT CONCAT('facture externe ', FE.NUMERO), FE.ORDRE_RECETTES_ID, FE.TRANSFERT_ECRITURE_ID "
                     "FROM FACTURES_EXT FE WHERE FE.ORDRE_RECETTES_ID IS NOT NULL) X "
                     "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = X.ORDRE_RECETTES_ID "
                     "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
                     "WHERE NOT (X.TRANSFERT_ECRITURE_ID <=> B.TRANSFERT_ECRITURE_ID)"),
                 QString(), QStringLiteral("jeu du bordereau"), QStringLiteral("jeu de la pièce")});

    // ---- procurement nomenclature ----
    // Committed: the commitments' split lines (lowered as they are liquidated, gone when closed).
    // Committed too: the split of the supply orders of the year not validated yet ('N' and 'R'; an
    // anticipated order counts for the next year only).
    addMarketPair(t, QStringLiteral("ENGAGE"),
                  QStringLiteral("SELECT NOMENCLATURE_MARCHE_ID, EPCP, MONTANT FROM ENGAGEMENT_SUR_MARCHE "
                                 "UNION ALL SELECT ASM.NOMENCLATURE_MARCHE_ID, ASM.EPCP, ASM.MONTANT FROM APPROV_SUR_MARCHE ASM "
                                 "JOIN APPROVISIONNEMENTS A ON A.APPROVISIONNEMENT_ID = ASM.APPROVISIONNEMENT_ID "
                                 "WHERE A.ANTICIPE IN ('N', 'R') AND NOT (A.CONFIRME <=> 'O')"));
    // Liquidated: the splits of the liquidations awaiting their mandate, and those of the expenses paid
    // before authorisation still in a reception not validated (a rejected one leaves the totals; a
    // validated one goes on as its liquidation's split).
    addMarketPair(t, QStringLiteral("LIQUIDE"),
                  QStringLiteral("SELECT LSM.NOMENCLATURE_MARCHE_ID, LSM.EPCP, LSM.MONTANT FROM LIQUIDATION_SUR_MARCHE LSM "
                                 "JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_AFFECTATION_ID = LSM.LIQUIDATION_AFFECTATION_ID "
                                 "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LA.LIQUIDATION_ID WHERE L.MANDAT_ID IS NULL "
                                 "UNION ALL SELECT DSM.NOMENCLATURE_MARCHE_ID, DSM.EPCP, DSM.MONTANT FROM DAO_SUR_MARCHE DSM "
                                 "JOIN DAO D ON D.DAO_ID = DSM.DAO_ID LEFT JOIN RECEPTIONS R ON R.RECEPTION_ID = D.RECEPTION_ID "
                                 "WHERE NOT (D.VALIDITE <=> 'R') AND NOT (R.CONFIRME <=> 'O')"));
    // Mandated: every assignment of the mandated liquidations, the first and those a reaffectation
    // brought; reaffected: the assignments a reaffectation took them from.
    addMarketPair(t, QStringLiteral("MANDATE"),
                  QStringLiteral("SELECT LSM.NOMENCLATURE_MARCHE_ID, LSM.EPCP, LSM.MONTANT FROM LIQUIDATION_SUR_MARCHE LSM "
                                 "JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_AFFECTATION_ID = LSM.LIQUIDATION_AFFECTATION_ID "
                                 "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LA.LIQUIDATION_ID WHERE L.MANDAT_ID IS NOT NULL"));
    addMarketPair(t, QStringLiteral("REAFFECTE"),
                  QStringLiteral("SELECT LSM.NOMENCLATURE_MARCHE_ID, LSM.EPCP, LSM.MONTANT FROM LIQUIDATION_SUR_MARCHE LSM "
                                 "JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_AFFECTATION_ID = LSM.LIQUIDATION_AFFECTATION_ID "
                                 "WHERE LA.DONNE_A_REAFFECTATION_ID IS NOT NULL"));
    // Reversed: the splits of every reversement, pending or issued (a rejected one stays counted there
    // and raises the rejected-reversal totals, which the forecast takes off). (REJET_MANDAT_* and
    // REJET_REV_* belong to the rejections: their rows come with them.)
    addMarketPair(t, QStringLiteral("REVERSE"),
                  QStringLiteral("SELECT NOMENCLATURE_MARCHE_ID, EPCP, MONTANT FROM REVERSEMENT_SUR_MARCHE"));
    // A liquidation's market line counts as reversed what the splits of its lines' reversements not
    // rejected hold of its entry and forecast flag (its current assignment, one no reaffectation
    // touched).
    t.push_back({QStringLiteral("LIQUIDATION_SUR_MARCHE.REVERSE"),
                 QStringLiteral(
                     "SELECT CONCAT('liquidation ', LA.LIQUIDATION_ID, ' nomenclature ', LSM.NOMENCLATURE_MARCHE_ID, ' ', "
                     "LSM.EPCP) AS LIGNE, COALESCE((SELECT SUM(RS.MONTANT) FROM REVERSEMENT_SUR_MARCHE RS "
                     "JOIN REVERSEMENTS R ON R.REVERSEMENT_ID = RS.REVERSEMENT_ID "
                     "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_IMPUTATION_ID = R.LIQUIDATION_IMPUTATION_ID "
                     "LEFT JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = R.ORDRE_REVERSEMENT_ID "
                     "WHERE LI.LIQUIDATION_ID = LA.LIQUIDATION_ID AND RS.NOMENCLATURE_MARCHE_ID = LSM.NOMENCLATURE_MARCHE_ID "
                     "AND RS.EPCP <=> LSM.EPCP AND R.REJET_ID IS NULL AND O.REJET_ID IS NULL), 0) AS ATTENDU, "
                     "LSM.REVERSE AS TROUVE FROM LIQUIDATION_SUR_MARCHE LSM JOIN LIQUIDATIONS_AFFECTATIONS LA "
                     "ON LA.LIQUIDATION_AFFECTATION_ID = LSM.LIQUIDATION_AFFECTATION_ID "
                     "WHERE LA.DONNE_A_REAFFECTATION_ID IS NULL AND LA.RECOIT_DE_REAFFECTATION_ID IS NULL "
                     "HAVING ATTENDU <> TROUVE")});

    // ---- online payments ----
    // A receivable paid online has realised exactly what its receipt lines carry, online or not.
    t.push_back({QStringLiteral("CREANCES.MONTANT_REALISE (télépaiements)"),
                 QStringLiteral("SELECT CONCAT('créance ', C.NUMERO, ' de ', C.ETABLISSEMENT_ID) AS LIGNE, S.TOTAL AS ATTENDU, "
                                "C.MONTANT_REALISE AS TROUVE FROM CREANCES C JOIN (SELECT CREANCE_ID, SUM(MONTANT) AS TOTAL, "
                                "MAX(ENCAISSEMENT_TP_ID IS NOT NULL) AS EN_LIGNE FROM LIGNES_ENCAISSEMENTS "
                                "WHERE CREANCE_ID IS NOT NULL GROUP BY CREANCE_ID) S ON S.CREANCE_ID = C.CREANCE_ID "
                                "WHERE S.EN_LIGNE = 1 AND C.MONTANT_REALISE <> S.TOTAL")});
    // An online receipt admitted ("A") or corrected ("M") is the sum of its lines.
    t.push_back({QStringLiteral("ENCAISSEMENTS_TP.MONTANT"),
                 QStringLiteral("SELECT CONCAT('encaissement TP ', R.NUMERO, ' (établissement ', R.ETAB_ID, ')') AS LIGNE, "
                                "COALESCE(S.TOTAL, 0) AS ATTENDU, R.MONTANT AS TROUVE FROM ENCAISSEMENTS_TP R LEFT JOIN "
                                "(SELECT ENCAISSEMENT_TP_ID, SUM(MONTANT) AS TOTAL FROM LIGNES_ENCAISSEMENTS WHERE "
                                "ENCAISSEMENT_TP_ID IS NOT NULL GROUP BY ENCAISSEMENT_TP_ID) S ON S.ENCAISSEMENT_TP_ID = "
                                "R.ENCAISSEMENT_TP_ID WHERE R.ETAT IN ('A', 'M') AND R.MONTANT <> COALESCE(S.TOTAL, 0)")});
    // An online receipt whose lines are on a posting sheet is dated: the run posts and dates together.
    t.push_back({QStringLiteral("ENCAISSEMENTS_TP.DATE_VALIDATION"),
                 QStringLiteral("SELECT CONCAT('encaissement TP ', R.NUMERO, ' (établissement ', R.ETAB_ID, ')') AS LIGNE, "
                                "'daté' AS ATTENDU, 'non daté' AS TROUVE FROM ENCAISSEMENTS_TP R WHERE R.DATE_VALIDATION IS "
                                "NULL AND EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE L.ENCAISSEMENT_TP_ID = "
                                "R.ENCAISSEMENT_TP_ID AND L.FICHE_ETAB_ID IS NOT NULL)")});
    // The entries of an online-payment sheet ('FETP') carry what its lines carry: an annex's line
    // counts on its own sheet and on its support's.
    t.push_back({QStringLiteral("FICHES_ENCAISSEMENTS (FETP) = ECRITURES"),
                 QStringLiteral("SELECT CONCAT('fiche TP ', F.NUMERO, ' de ', F.ETABLISSEMENT_ID) AS LIGNE, COALESCE((SELECT "
                                "SUM(L.MONTANT) FROM LIGNES_ENCAISSEMENTS L WHERE L.FICHE_ETAB_ID = F.FICHE_ENCAISSEMENT_ID "
                                "OR L.FICHE_AGENCE_ID = F.FICHE_ENCAISSEMENT_ID), 0) AS ATTENDU, COALESCE((SELECT "
                                "SUM(LE.DEBIT) FROM LIGNES_ECRITURES LE JOIN ECRITURES E ON E.ECRITURE_ID = LE.ECRITURE_ID "
                                "WHERE E.ETABLISSEMENT_ID = F.ETABLISSEMENT_ID AND E.ORIGINE = 'EN' AND LE.NUMERO_LIGNE = 1 "
                                "AND LE.REFERENCE LIKE CONCAT('FE.TP N° ', F.NUMERO, ' DU %')), 0) AS TROUVE FROM "
                                "FICHES_ENCAISSEMENTS F WHERE F.TYPE = 'FETP' HAVING ATTENDU <> TROUVE")});
    // A line on two sheets is an annex's line: on its own sheet and on its support's, of one run.
    t.push_back({QStringLiteral("LIGNES_ENCAISSEMENTS.FICHE_AGENCE_ID"),
                 QStringLiteral("SELECT CONCAT('ligne d''encaissement ', L.LIGNE_ENCAISSEMENT_ID) AS LIGNE, "
                                "CONCAT(FE.ETABLISSEMENT_ID, ' ', COALESCE(FE.EDITION_ID, '')) AS ATTENDU, "
                                "CONCAT(FA.ETABLISSEMENT_ID, ' ', COALESCE(FA.EDITION_ID, '')) AS TROUVE FROM "
                                "LIGNES_ENCAISSEMENTS L JOIN FICHES_ENCAISSEMENTS FE ON FE.FICHE_ENCAISSEMENT_ID = "
                                "L.FICHE_ETAB_ID JOIN FICHES_ENCAISSEMENTS FA ON FA.FICHE_ENCAISSEMENT_ID = L.FICHE_AGENCE_ID "
                                "WHERE L.ENCAISSEMENT_TP_ID IS NOT NULL AND (FA.ETABLISSEMENT_ID = FE.ETABLISSEMENT_ID OR NOT "
                                "(FA.EDITION_ID <=> FE.EDITION_ID))")});

    // ---- receipts ----
    // A receipt line's copies of the collection history's sort keys equal their sources: its receipt
    // (the first it names), receivable, version and accounts, "" or 0 where one is missing (the
    // receipts' routines).
    const QString cles = QStringLiteral(
        "CONCAT_WS(' | ', %1ETABLISSEMENT_ID, %1NUMERO_VAVUV, %1NUMERO, %1TIREUR, %1COMPTE_PAIEMENT, %1REFERENCE, "
        "%1ORIGINE, %1COMPTE_LIAISON)");
    t.push_back({QStringLiteral("LIGNES_ENCAISSEMENTS.TRI"),
                 QStringLiteral(
                     "SELECT CONCAT('ligne d''encaissement ', X.LIGNE_ENCAISSEMENT_ID) AS LIGNE, %1 AS ATTENDU, %2 AS TROUVE "
                     "FROM (SELECT L.LIGNE_ENCAISSEMENT_ID, L.TRI_ETABLISSEMENT_ID, L.TRI_NUMERO_VAVUV, L.TRI_NUMERO, L.TRI_TIREUR, "
                     "L.TRI_COMPTE_PAIEMENT, L.TRI_REFERENCE, L.TRI_ORIGINE, L.TRI_COMPTE_LIAISON, COALESCE(IF(R3.TROP_PERCU_ID IS NULL, ET.ETABLISSEMENT_ID, R3.ETABLISSEMENT_ID), '') "
                     "AS ETABLISSEMENT_ID, CASE WHEN R0.ENCAISSEMENT_COMPTABLE_ID IS NOT NULL THEN '' "
                     "WHEN R1.ENCAISSEMENT_VAVUV_ID IS NOT NULL THEN COALESCE(CH.NUMERO, '') "
                     "WHEN R2.ENCAISSEMENT_TP_ID IS NOT NULL THEN 'T.P.' WHEN R3.TROP_PERCU_ID IS NOT NULL THEN 'P.O.' "
                     "ELSE '' END AS NUMERO_VAVUV, COALESCE(R0.NUMERO, R1.NUMERO, R2.NUMERO, R3.NUMERO, 0) AS NUMERO, "
                     "COALESCE(R0.TIREUR, R1.TIREUR, R2.TIREUR, R3.TIREUR, '') AS TIREUR, COALESCE(CP.NUMERO, '') "
                     "AS COMPTE_PAIEMENT, COALESCE(IF(L.CREANCE_ID IS NULL, L.REFERENCE, V.REFERENCE), '') AS REFERENCE, "
                     "IF(L.CREANCE_ID IS NULL, '', COALESCE(C.ORIGINE, '')) AS ORIGINE, COALESCE(CL.NUMERO, '') AS COMPTE_LIAISON "
                     "FROM LIGNES_ENCAISSEMENTS L "
                     "LEFT JOIN ENCAISSEMENTS_COMPTABLES R0 ON R0.ENCAISSEMENT_COMPTABLE_ID = L.ENCAISSEMENT_COMPTABLE_ID "
                     "LEFT JOIN ENCAISSEMENTS_VAVUV R1 ON L.ENCAISSEMENT_COMPTABLE_ID IS NULL "
                     "AND R1.ENCAISSEMENT_VAVUV_ID = L.ENCAISSEMENT_VAVUV_ID "
                     "LEFT JOIN RECEPTIONS_VAVUV RV ON RV.RECEPTION_VAVUV_ID = R1.RECEPTION_VAVUV_ID "
                     "LEFT JOIN HABILITATIONS_REGIES_RECETTES H ON H.HABILITATION_VAVUV_ID = RV.HABILITATION_VAVUV_ID "
                     "LEFT JOIN COMPTES_CG CH ON CH.COMPTE_CG_ID = H.COMPTE_HABILITATION_ID "
                     "LEFT JOIN ENCAISSEMENTS_TP R2 ON L.ENCAISSEMENT_COMPTABLE_ID IS NULL AND L.ENCAISSEMENT_VAVUV_ID IS NULL "
                     "AND R2.ENCAISSEMENT_TP_ID = L.ENCAISSEMENT_TP_ID "
                     "LEFT JOIN TROP_PERCUS R3 ON L.ENCAISSEMENT_COMPTABLE_ID IS NULL AND L.ENCAISSEMENT_VAVUV_ID IS NULL "
                     "AND L.ENCAISSEMENT_TP_ID IS NULL AND R3.TROP_PERCU_ID = L.TROP_PERCU_ID "
                     "LEFT JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = COALESCE(R0.ETAB_ID, R1.ETAB_ID, R2.ETAB_ID) "
                     "LEFT JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = COALESCE(R0.COMPTE_CG_ID, R1.COMPTE_CG_ID, "
                     "R2.COMPTE_CG_ID, R3.COMPTE_CG_ID) "
                     "LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID "
                     "LEFT JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID "
                     "LEFT JOIN COMPTES_CG CL ON CL.COMPTE_CG_ID = IF(L.CREANCE_ID IS NULL, L.COMPTE_CG_ID, V.COMPTE_CG_ID)) X "
                     "WHERE %1 <> %2")
                     .arg(cles.arg(QStringLiteral("X.")),
                          cles.arg(QStringLiteral("X.TRI_")))});

    // ---- general ledger ----
    t.push_back({QStringLiteral("ECRITURES.EQUILIBRE"),
                 QStringLiteral("SELECT CONCAT('écriture ', E.ECRITURE_ID, ' de ', E.ETABLISSEMENT_ID, "
                                "IF(COALESCE(E.NUMERO_ECRITURE, 0) = 0, CONCAT(' (brouillard n° ', COALESCE(E.NUMERO_BROUILLARD, 0), ')'), "
                                "CONCAT(' (n° ', E.NUMERO_ECRITURE, ')'))) AS LIGNE, SUM(COALESCE(LE.DEBIT, 0)) AS ATTENDU, "
                                "SUM(COALESCE(LE.CREDIT, 0)) AS TROUVE FROM ECRITURES E JOIN LIGNES_ECRITURES LE "
                                "ON LE.ECRITURE_ID = E.ECRITURE_ID GROUP BY E.ECRITURE_ID, E.ETABLISSEMENT_ID, "
                                "E.NUMERO_ECRITURE, E.NUMERO_BROUILLARD HAVING SUM(COALESCE(LE.DEBIT, 0)) <> SUM(COALESCE(LE.CREDIT, 0))"),
                 QString(), QStringLiteral("débit"), QStringLiteral("crédit")});
    // ---- cash offices ----
    // An account's cumulatives are the sums of what the operations posted to it (checked for the
    // cash offices that recorded an operation: an account's row alone carries no posting).
    for (const char* sens : {"DEBIT", "CREDIT"})
        t.push_back({QStringLiteral("REGIES_COMPTES.") + QLatin1String(sens),
                     QStringLiteral("SELECT CONCAT('compte ', C.NUMERO, ' de la régie ', C.VAVUV_ID) AS LIGNE, "
                                    "COALESCE(S.TOTAL, 0) AS ATTENDU, C.%1 AS TROUVE FROM REGIES_COMPTES C "
                                    "LEFT JOIN (SELECT VAVUV_COMPTE_ID, SUM(MONTANT) AS TOTAL FROM ECRITURES_COMPTES_REGIES "
                                    "WHERE SENS = '%2' GROUP BY VAVUV_COMPTE_ID) S ON S.VAVUV_COMPTE_ID = C.VAVUV_COMPTE_ID "
                                    "WHERE EXISTS (SELECT 1 FROM OPERATIONS_REGIES O WHERE O.VAVUV_ID = C.VAVUV_ID) "
                                    "AND C.%1 <> COALESCE(S.TOTAL, 0)")
                         .arg(QLatin1String(sens), QLatin1String(sens).left(1))});
    // Every means of payment and every nature of a cash office has an account of that cash office.
    for (const char* table : {"MOYENS_REGLEMENTS_REGIES", "NATURES_RECETTES_REGIES", "NATURES_DEPENSES_REGIES"})
        t.push_back({QLatin1String(table) + QStringLiteral(".VAVUV_COMPTE_ID"),
                     QStringLiteral("SELECT CONCAT('%1 ', M.CODE, ' de la régie ', M.VAVUV_ID) AS LIGNE, "
                                    "'un compte de la régie' AS ATTENDU, COALESCE(M.VAVUV_COMPTE_ID, 'aucun') AS TROUVE "
                                    "FROM %1 M LEFT JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = M.VAVUV_COMPTE_ID "
                                    "AND C.VAVUV_ID = M.VAVUV_ID WHERE C.VAVUV_COMPTE_ID IS NULL")
                         .arg(QLatin1String(table))});
    // A cash-office receipt is the sum of its lines.
    t.push_back({QStringLiteral("RECETTES_REGIES.MONTANT"),
                 QStringLiteral("SELECT CONCAT('recette ', R.NUMERO, ' de la régie ', R.VAVUV_ID) AS LIGNE, COALESCE(S.TOTAL, 0) AS "
                                "ATTENDU, R.MONTANT AS TROUVE FROM RECETTES_REGIES R LEFT JOIN (SELECT RECETTE_VAVUV_ID, SUM(MONTANT) "
                                "AS TOTAL FROM LIGNES_RECETTES_REGIES GROUP BY RECETTE_VAVUV_ID) S ON S.RECETTE_VAVUV_ID = "
                                "R.RECETTE_REGIE_ID WHERE R.VAVUV_ID IS NOT NULL AND R.MONTANT <> COALESCE(S.TOTAL, 0)")});
    // A received receivable's collected amount is what the set said plus the lines entered on it since.
    t.push_back({QStringLiteral("CREANCES_REGIES.MONTANT_REALISE"),
                 QStringLiteral("SELECT CONCAT('créance ', C.NUMERO, ' de la régie ', C.VAVUV_ID) AS LIGNE, C.MONTANT_REALISE_RECU + "
                                "COALESCE(S.TOTAL, 0) AS ATTENDU, C.MONTANT_REALISE AS TROUVE FROM CREANCES_REGIES C LEFT JOIN "
                                "(SELECT CREANCE_VAVUV_ID, SUM(MONTANT) AS TOTAL FROM LIGNES_RECETTES_REGIES WHERE CREANCE_VAVUV_ID IS "
                                "NOT NULL GROUP BY CREANCE_VAVUV_ID) S ON S.CREANCE_VAVUV_ID = C.CREANCE_VAVUV_ID "
                                "WHERE C.MONTANT_REALISE <> C.MONTANT_REALISE_RECU + COALESCE(S.TOTAL, 0)")});
    // ---- handover of the accounting post ----
    // One handover under way per establishment (the unique key guards it; a copy without it is caught).
    t.push_back({QStringLiteral("PASSATIONS.UNE_EN_COURS"),
                 QStringLiteral("SELECT CONCAT('passations en cours de ', ETABLISSEMENT_ID) AS LIGNE, 1 AS ATTENDU, "
                                "COUNT(*) AS TROUVE FROM PASSATIONS WHERE VALIDEE = 'N' AND PASS_GRP_TERM = 'N' "
                                "GROUP BY ETABLISSEMENT_ID HAVING COUNT(*) > 1")});
    // A group closed at the agency leaves no member's earlier handover open, validated or not.
    t.push_back({QStringLiteral("PASSATIONS.GROUPE_TERMINE"),
                 QStringLiteral("SELECT CONCAT('passation ', P.PASSATION_ID, ' de ', P.ETABLISSEMENT_ID, "
                                "' restée ouverte dans le groupe clos de ', E.AGENCE_ID) AS LIGNE, 0 AS ATTENDU, 1 AS TROUVE "
                                "FROM PASSATIONS P JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = P.ETABLISSEMENT_ID "
                                "WHERE P.PASS_GRP_TERM = 'N' AND P.ETABLISSEMENT_ID <> E.AGENCE_ID "
                                "AND EXISTS (SELECT 1 FROM PASSATIONS A WHERE A.ETABLISSEMENT_ID = E.AGENCE_ID AND "
                                "A.MOTIF <> 'O' AND A.VALIDEE = 'O' AND A.PASS_GRP_TERM = 'O' AND A.DATE_REMISE_SERVICE >= "
                                "P.DATE_REMISE_SERVICE)")});
    // A line justified here is worth its quantity times its unit value.
    t.push_back({QStringLiteral("INVENTAIRES.VALEUR_GLOBALE"),
                 QStringLiteral("SELECT CONCAT('ligne d''inventaire ', INVENTAIRE_ID, ' de ', ETABLISSEMENT_ID) AS LIGNE, "
                                "ROUND(NOMBRE * VALEUR_UNITAIRE, 4) AS ATTENDU, VALEUR_GLOBALE AS TROUVE FROM INVENTAIRES "
                                "WHERE TYPE_JUSTIF = 'G' AND VALEUR_GLOBALE <> ROUND(NOMBRE * VALEUR_UNITAIRE, 4)")});
    // A development printed ('O') is the justification of its account's balance as printed: its lines
    // net that balance (a save or a new entry puts the flag back to 'N' before anything else reads it).
    t.push_back({QStringLiteral("DEVELOPPEMENTS.EDITE"),
                 QStringLiteral("SELECT LIGNE, ATTENDU, TROUVE FROM (SELECT CONCAT('développement imprimé du compte ', "
                                "D.COMPTE_CG_ID) AS LIGNE, COALESCE((SELECT SUM(COALESCE(E.DEBIT, 0) - COALESCE(E.CREDIT, 0)) "
                                "FROM LIGNES_ECRITURES E WHERE E.COMPTE_CG_ID = D.COMPTE_CG_ID), 0) AS ATTENDU, "
                                "COALESCE((SELECT SUM(L.DEBIT - L.CREDIT) FROM LIGNES_DEVELOPPEMENTS L WHERE "
                                "L.DEVELOPPEMENT_ID = D.DEVELOPPEMENT_ID), 0) AS TROUVE FROM DEVELOPPEMENTS D WHERE "
                                "D.EDITE = 'O') X WHERE ATTENDU <> TROUVE")});
    // One development per account, of each kind.
    t.push_back({QStringLiteral("DEVELOPPEMENTS.UN_PAR_COMPTE"),
                 QStringLiteral("SELECT CONCAT('développements du compte ', COMPTE_CG_ID) AS LIGNE, 1 AS ATTENDU, "
                                "COUNT(*) AS TROUVE FROM DEVELOPPEMENTS GROUP BY COMPTE_CG_ID HAVING COUNT(*) > 1 UNION ALL "
                                "SELECT CONCAT('développements de titres du compte ', COMPTE_CG_ID), 1, COUNT(*) FROM "
                                "DEVELOPPEMENTS_TITRES GROUP BY COMPTE_CG_ID HAVING COUNT(*) > 1")});
    // A custom balance layout keeps accounts only for a class it prints by selection (mode 4), and only
    // its own establishment's accounts of that class.
    t.push_back({QStringLiteral("BALANCES_COMPTES.SELECTION"),
                 QStringLiteral("SELECT CONCAT('compte ', S.COMPTE_CG_ID, ' de la balance ', B.CODE, ' de ', B.ETABLISSEMENT_ID) "
                                "AS LIGNE, 4 AS ATTENDU, COALESCE(ELT(C.CLASSE, B.CLASSE_1, B.CLASSE_2, B.CLASSE_3, "
                                "B.CLASSE_4, B.CLASSE_5, B.CLASSE_6, B.CLASSE_7, B.CLASSE_8), 0) AS TROUVE FROM "
                                "BALANCES_COMPTES S JOIN BALANCES B ON B.BALANCE_ID = S.BALANCE_ID LEFT JOIN COMPTES_CG C ON "
                                "C.COMPTE_CG_ID = S.COMPTE_CG_ID AND C.ETABLISSEMENT_ID = B.ETABLISSEMENT_ID WHERE "
                                "COALESCE(ELT(C.CLASSE, B.CLASSE_1, B.CLASSE_2, B.CLASSE_3, B.CLASSE_4, B.CLASSE_5, "
                                "B.CLASSE_6, B.CLASSE_7, B.CLASSE_8), 0) <> 4")});
    // An expense is the sum of its lines.
    t.push_back({QStringLiteral("DEPENSES_REGIES.MONTANT"),
                 QStringLiteral("SELECT CONCAT('dépense ', D.NUMERO, ' de la régie ', D.VAVUV_ID) AS LIGNE, "
                                "COALESCE(S.TOTAL, 0) AS ATTENDU, D.MONTANT AS TROUVE FROM DEPENSES_REGIES D LEFT JOIN "
                                "(SELECT DEPENSE_VAVUV_ID, SUM(MONTANT) AS TOTAL FROM LIGNES_DEPENSES_REGIES GROUP BY "
                                "DEPENSE_VAVUV_ID) S ON S.DEPENSE_VAVUV_ID = D.DEPENSE_VAVUV_ID WHERE D.MONTANT <> COALESCE(S.TOTAL, 0)")});
    // Each other operation has two lines, one debit and one credit of the same amount.
    t.push_back({QStringLiteral("LIGNES_AUTRES_OPERATIONS.EQUILIBRE"),
                 QStringLiteral("SELECT CONCAT('autre opération ', A.AUTRE_OPERATION_VAVUV_ID, ' (', COUNT(L.LIGNE_AUTRE_OPERATION_ID), "
                                "' lignes)') AS LIGNE, COALESCE(SUM(L.MONTANT_DEBIT), 0) AS ATTENDU, "
                                "COALESCE(SUM(L.MONTANT_CREDIT), 0) AS TROUVE FROM AUTRES_OPERATIONS_REGIES A LEFT JOIN "
                                "LIGNES_AUTRES_OPERATIONS L ON L.AUTRE_OPERATION_VAVUV_ID = A.AUTRE_OPERATION_VAVUV_ID "
                                "GROUP BY A.AUTRE_OPERATION_VAVUV_ID HAVING COUNT(L.LIGNE_AUTRE_OPERATION_ID) <> 2 "
                                "OR COALESCE(SUM(L.MONTANT_DEBIT), 0) <> COALESCE(SUM(L.MONTANT_CREDIT), 0)"),
                 QString(), QStringLiteral("débit"), QStringLiteral("crédit")});
    // The till (531) is what the other documents posted to it, less the cash expenses, plus the
    // cash lines of the other operations (debit less credit): those two counted from their records.
    t.push_back({QStringLiteral("REGIES_COMPTES.CAISSE"),
                 QStringLiteral(
                     "SELECT CONCAT('caisse de la régie ', C.VAVUV_ID) AS LIGNE, COALESCE(R.TOTAL, 0) - COALESCE(X.TOTAL, 0) "
                     "+ COALESCE(L.TOTAL, 0) AS ATTENDU, C.DEBIT - C.CREDIT AS TROUVE FROM REGIES_COMPTES C "
                     "LEFT JOIN (SELECT E.VAVUV_COMPTE_ID, SUM(IF(E.SENS = 'D', E.MONTANT, -E.MONTANT)) AS TOTAL FROM "
                     "ECRITURES_COMPTES_REGIES E WHERE NOT EXISTS (SELECT 1 FROM DEPENSES_REGIES D WHERE D.OPERATION_VAVUV_ID = "
                     "E.OPERATION_VAVUV_ID) AND NOT EXISTS (SELECT 1 FROM AUTRES_OPERATIONS_REGIES A WHERE "
                     "A.OPERATION_VAVUV_ID = E.OPERATION_VAVUV_ID) GROUP BY E.VAVUV_COMPTE_ID) R ON R.VAVUV_COMPTE_ID = "
                     "C.VAVUV_COMPTE_ID "
                     "LEFT JOIN (SELECT D.VAVUV_ID, SUM(D.MONTANT) AS TOTAL FROM DEPENSES_REGIES D JOIN MOYENS_REGLEMENTS_REGIES M "
                     "ON M.MOYEN_REGLEMENT_VAVUV_ID = D.MOYEN_REGLEMENT_VAVUV_ID WHERE M.MOYEN_REGLEMENT_REFERENCE_ID = 'NUMER' "
                     "GROUP BY D.VAVUV_ID) X ON X.VAVUV_ID = C.VAVUV_ID "
                     "LEFT JOIN (SELECT M.VAVUV_ID, SUM(L.MONTANT_DEBIT - L.MONTANT_CREDIT) AS TOTAL FROM LIGNES_AUTRES_OPERATIONS L "
                     "JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = L.MOYEN_REGLEMENT_VAVUV_ID WHERE "
                     "M.MOYEN_REGLEMENT_REFERENCE_ID = 'NUMER' GROUP BY M.VAVUV_ID) L ON L.VAVUV_ID = C.VAVUV_ID "
                     "WHERE C.NUMERO = 531 AND EXISTS (SELECT 1 FROM OPERATIONS_REGIES O WHERE O.VAVUV_ID = C.VAVUV_ID) "
                     "AND C.DEBIT - C.CREDIT <> COALESCE(R.TOTAL, 0) - COALESCE(X.TOTAL, 0) + COALESCE(L.TOTAL, 0)")});
    // A cash office holds at most one pending operation per group: one per reference of the group.
    t.push_back({QStringLiteral("AUTRES_OPERATIONS_REGIES.UNE_PAR_GROUPE"),
                 QStringLiteral("SELECT CONCAT('groupe ', T.GROUPE_OPERATION_VAVUV_REF_ID, ' référence ', "
                                "T.OPERATION_VAVUV_REFERENCE_ID, ' de la régie ', O.VAVUV_ID) AS LIGNE, 1 AS ATTENDU, "
                                "COUNT(*) AS TROUVE FROM AUTRES_OPERATIONS_REGIES A JOIN OPERATIONS_REGIES O ON "
                                "O.OPERATION_VAVUV_ID = A.OPERATION_VAVUV_ID JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = "
                                "O.OPERATION_VAVUV_ID WHERE O.JOURNEE_ID IS NULL GROUP BY O.VAVUV_ID, "
                                "T.GROUPE_OPERATION_VAVUV_REF_ID, T.OPERATION_VAVUV_REFERENCE_ID HAVING COUNT(*) > 1"),
                 QString(), QStringLiteral("opérations en attente au plus"), QStringLiteral("trouvées")});
    // Every entry a day's validation made balances.
    t.push_back({QStringLiteral("ECRITURES_REGIES.EQUILIBRE"),
                 QStringLiteral("SELECT CONCAT('écriture ', E.NUMERO_ECRITURE, ' de la régie ', E.VAVUV_ID) AS LIGNE, "
                                "SUM(COALESCE(L.DEBIT, 0)) AS ATTENDU, SUM(COALESCE(L.CREDIT, 0)) AS TROUVE FROM ECRITURES_REGIES E "
                                "LEFT JOIN LIGNES_ECRITURES_REGIES L ON L.ECRITURE_VAVUV_ID = E.ECRITURE_VAVUV_ID GROUP BY "
                                "E.ECRITURE_VAVUV_ID, E.NUMERO_ECRITURE, E.VAVUV_ID HAVING COUNT(L.LIGNE_ECRITURE_VAVUV_ID) < 2 OR "
                                "SUM(COALESCE(L.DEBIT, 0)) <> SUM(COALESCE(L.CREDIT, 0))"),
                 QString(), QStringLiteral("débit"), QStringLiteral("crédit")});
    // Days, entries and general journals are numbered per cash office from 1 without a gap (an entry
    // waiting for its number, -1, never outlives its validation's transaction).
    const struct {
        const char* nom;
        const char* table;
        const char* numero;
        const char* filtre;
    } series[] = {{"JOURNEES.NUMERO_JOURNEE", "JOURNEES", "NUMERO_JOURNEE", "1 = 1"},
                  {"ECRITURES_REGIES.NUMERO_ECRITURE", "ECRITURES_REGIES", "NUMERO_ECRITURE", "1 = 1"},
                  {"JOURNAUX_GENERAUX_REGIES.NUMERO_JOURNAL", "JOURNAUX_GENERAUX_REGIES", "NUMERO_JOURNAL", "NUMERO_JOURNAL <> 0"}};
    for (const auto& s : series)
        t.push_back({QLatin1String(s.nom),
                     QStringLiteral("SELECT CONCAT('%1 de la régie ', VAVUV_ID) AS LIGNE, CONCAT('1 à ', COUNT(*)) AS ATTENDU, "
                                    "CONCAT(MIN(%2), ' à ', MAX(%2)) AS TROUVE FROM %1 WHERE %3 GROUP BY VAVUV_ID "
                                    "HAVING MIN(%2) <> 1 OR MAX(%2) <> COUNT(*) OR COUNT(DISTINCT %2) <> COUNT(*)")
                         .arg(QLatin1String(s.table), QLatin1String(s.numero), QLatin1String(s.filtre))});
    // The closed periods of each side of a cash office run from 1 without a gap, and a period holds
    // only days of its own cash office.
    for (const char* table : {"PERIODES_RECETTES", "PERIODES_AVANCES"})
        t.push_back({QLatin1String(table) + QStringLiteral(".NUMERO_PERIODE"),
                     QStringLiteral("SELECT CONCAT('%1 de la régie ', VAVUV_ID) AS LIGNE, CONCAT('1 à ', COUNT(*)) AS ATTENDU, "
                                    "CONCAT(MIN(NUMERO_PERIODE), ' à ', MAX(NUMERO_PERIODE)) AS TROUVE FROM %1 GROUP BY VAVUV_ID "
                                    "HAVING MIN(NUMERO_PERIODE) <> 1 OR MAX(NUMERO_PERIODE) <> COUNT(*)")
                         .arg(QLatin1String(table))});
    for (const auto& [colonne, table, cle] : {std::tuple{"PERIODE_RECETTE_ID", "PERIODES_RECETTES", "PERIODE_RECETTE_ID"},
                                              std::tuple{"PERIODE_AVANCE_ID", "PERIODES_AVANCES", "PERIODE_AVANCE_ID"}})
        t.push_back({QStringLiteral("JOURNEES.") + QLatin1String(colonne),
                     QStringLiteral("SELECT CONCAT('journée ', J.NUMERO_JOURNEE, ' de la régie ', J.VAVUV_ID) AS LIGNE, J.VAVUV_ID AS "
                                    "ATTENDU, COALESCE(P.VAVUV_ID, 'aucune') AS TROUVE FROM JOURNEES J LEFT JOIN %2 P ON P.%3 = "
                                    "J.%1 WHERE J.%1 IS NOT NULL AND (P.VAVUV_ID IS NULL OR P.VAVUV_ID <> J.VAVUV_ID)")
                         .arg(QLatin1String(colonne), QLatin1String(table), QLatin1String(cle))});
    // A closed period never changes: its set was sent with the days it held when it was closed (a
    // re-sending reads them again), so no day validated after its last one (still open, or in a
    // later period) may be found among them. The sent rows themselves are kept nowhere in the base;
    // a day joined to, or taken from, a period after its closing is what breaks this order.
    for (const auto& [colonne, table, cle] : {std::tuple{"PERIODE_RECETTE_ID", "PERIODES_RECETTES", "PERIODE_RECETTE_ID"},
                                              std::tuple{"PERIODE_AVANCE_ID", "PERIODES_AVANCES", "PERIODE_AVANCE_ID"}})
        t.push_back({QLatin1String(table) + QStringLiteral(".JOURNEES"),
                     QStringLiteral("SELECT CONCAT('journée ', J.NUMERO_JOURNEE, ' de la régie ', J.VAVUV_ID) AS LIGNE, "
                                    "CONCAT('après la période ', P.NUMERO_PERIODE, ' (sa dernière journée ', D.DERNIERE, ')') AS "
                                    "ATTENDU, COALESCE(CONCAT('période ', Q.NUMERO_PERIODE), 'période ouverte') AS TROUVE FROM "
                                    "JOURNEES J JOIN %2 P ON P.VAVUV_ID = J.VAVUV_ID JOIN (SELECT %1 AS PERIODE, "
                                    "MAX(NUMERO_JOURNEE) AS DERNIERE FROM JOURNEES WHERE %1 IS NOT NULL GROUP BY %1) D ON D.PERIODE "
                                    "= P.%3 LEFT JOIN %2 Q ON Q.%3 = J.%1 WHERE (J.%1 IS NULL OR Q.NUMERO_PERIODE > "
                                    "P.NUMERO_PERIODE) AND J.NUMERO_JOURNEE < D.DERNIERE")
                         .arg(QLatin1String(colonne), QLatin1String(table), QLatin1String(cle))});
    return t;
}

QString shown(const Field& f) {
    if (f.IsNull()) return QStringLiteral("(rien)");
    const QString text = f.AsString();
    if (!text.contains(QLatin1Char('.'))) return text;
    const auto amount = Currency::parseDecimal(text);
    if (!amount) return text;
    return amount->toString(amount->raw() % 100 == 0 ? 2 : 4);
}

}  // namespace

const std::vector<BooksInvariant>& BooksInvariants() {
    static const std::vector<BooksInvariant> table = makeInvariants();
    return table;
}

bool BaseMaintains(Connection& connection, const QString& column) {
    const QString pattern = QLatin1Char('%') + column + QLatin1Char('%');
    return Exists(connection,
                  QStringLiteral("SELECT 1 FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                                 "AND ACTION_STATEMENT LIKE :P UNION ALL SELECT 1 FROM information_schema.ROUTINES "
                                 "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_DEFINITION LIKE :P"),
                  {{QStringLiteral("P"), pattern}});
}

std::vector<BrokenInvariant> CheckBooks(Connection& connection, const std::vector<BooksInvariant>& invariants) {
    std::vector<BrokenInvariant> broken;
    for (const BooksInvariant& inv : invariants) {
        if (!inv.maintainedColumn.isEmpty() && !BaseMaintains(connection, inv.maintainedColumn)) continue;
        auto q = OpenStatement(connection, inv.sql);
        for (q->First(); !q->Eof(); q->Next())
            broken.push_back({inv.name, QStringLiteral("%1 : %2 %3, %4 %5")
                                            .arg(q->Fields(0).AsString(), inv.expectedLabel, shown(q->Fields(1)),
                                                 inv.foundLabel, shown(q->Fields(2)))});
    }
    return broken;
}

std::vector<BrokenInvariant> CheckBooks(Connection& connection) { return CheckBooks(connection, BooksInvariants()); }

}  // namespace qor::db
