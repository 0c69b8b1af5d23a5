// The detail of one row of the mandate list: the liquidation (or reimputation) with its slip,
// mandate, rejection and certificate, its amounts, its budget lines and its market lines.
#include "framework/main_data_module.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/expenses/mandating/mandating_sql.h"
#include "platform/db/db_error.h"

namespace qor::pilvo::mandating {

namespace {

// Builds and runs the queries behind the detail of one mandated row, each into its own dataset of
// the data module. The same id stands either for a liquidation or for a reimputation, so the first
// three queries join two branches over these shared joins, and the service and account narrow the
// reimputation branch only. A query that fails is logged and not thrown, so the dialog has to cope
// with a dataset that did not open. DefinirImputation must run before RemplirListeImputations,
// which reads that dataset and closes it. The last two methods move a cursor from one liquidation
// to the next or the previous one.
const char* const kJointuresDetail =
    " FROM LIQUIDATIONS_IMPUTATIONS LI"
    " JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID"
    " JOIN MANDATS M ON M.MANDAT_ID = COALESCE(LI.MANDAT_ID, L.MANDAT_ID) JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID"
    " JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID"
    " JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID"
    " JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES COREF ON COREF.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID"
    " JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = L.LIQUIDATION_ID AND LA.DONNE_A_REAFFECTATION_ID IS NULL"
    " LEFT JOIN ORIGINES_LIQUIDATIONS OL ON OL.ORIGINE_LIQUIDATION_ID = L.ORIGINE"
    " LEFT JOIN ENGAGEMENTS E ON E.ENGAGEMENT_ID = L.ENGAGEMENT_ID"
    " LEFT JOIN TIERS T ON T.TIERS_ID = L.TIERS_ID";

// The reversed amount of a line, its orders not rejected.
const char* const kReverse =
    "(SELECT COALESCE(SUM(RV.MONTANT), 0) FROM REVERSEMENTS RV LEFT JOIN ORDRES_REVERSEMENT ORV "
    "ON ORV.ORDRE_REVERSEMENT_ID = RV.ORDRE_REVERSEMENT_ID WHERE RV.LIQUIDATION_IMPUTATION_ID = LI.LIQUIDATION_IMPUTATION_ID "
    "AND ORV.REJET_ID IS NULL)";

}  // namespace

// Fills tqMandatdetail_ with the descriptive columns of the row. The first branch takes lines
// without a reimputation and matches the id to the liquidation, the second matches it to the
// reimputation and also needs the service code and account number. UNION, not UNION ALL, folds the
// identical rows that several budget lines of the same service and account would give.
void TdmMandatement::Mandatdetail(std::int64_t id, const QString& codeService, const QString& compte) {
    // Shared by both branches so that their columns stay in step: a UNION pairs columns by
    // position and takes its names from the first SELECT. A column added here reaches both sides,
    // while one added outside must be added twice, at the same place.
    const QString commun = QStringLiteral(
        "B.NUMERO AS Column3, M.NUMERO AS Column4, CONCAT(SR.CODE, ' - ', SR.LIBELLE) AS column5, "
        "CONCAT(COREF.NUMERO, ' - ', COREF.LIBELLE) AS Column6, L.FOURNISSEUR_ID AS column8, B.DATE_MANDATEMENT AS column9, "
        "L.DATE_SAISIE AS column10, OL.LIBELLE AS column11, E.NUMERO AS column12, L.NUMERO AS column13, "
        "L.NB_PIECES_MODIFIE AS column14, L.REFERENCE AS column15, L.COMMENTAIRE AS column16, "
        "L.RAISON_TIERS_MANDAT AS column17, T.VILLE AS column18, ");
    // The first branch fills the reimputation-only columns (19, 20, 23, 24 and 25) with NULL, 0 or
    // an empty text as placeholders. The rejection comes from the liquidation here and from the
    // reimputation in the second branch. Column21 is in both cases the print date of the slip
    // attached to that rejection, null without one.
    const QString sql =
        QStringLiteral("SELECT L.LIQUIDATION_ID AS column1, MR.LIBELLE AS Column2, ") + commun +
        QStringLiteral("NULL AS Column19, 0 AS Column20, BR.DATE_EDITION AS Column21, LA.MARCHE AS Column22, '' AS Column23, "
                       "0 AS Column24, NULL AS Column25, L.NO_FACTURE AS Column26") +
        QString::fromLatin1(kJointuresDetail) +
        QStringLiteral(" LEFT JOIN REJETS RJ ON RJ.REJET_ID = L.REJET_ID LEFT JOIN MOTIFS_REJETS MR ON MR.MOTIF_REJET_ID = RJ.MOTIF_REJET_ID"
                       " LEFT JOIN BORDEREAUX BR ON BR.BORDEREAU_ID = RJ.BORDEREAU_ID"
                       " WHERE LI.REIMPUTATION_ID IS NULL AND L.LIQUIDATION_ID = :ID AND L.ETABLISSEMENT_ID = :ETAB"
                       " UNION SELECT REIMP.REIMPUTATION_ID, MR.LIBELLE, ") +
        commun +
        QStringLiteral("CERT.DATE_EDITION, CERT.NUMERO, BR.DATE_EDITION, LA.MARCHE, REIMP.BUDGETAIRE, REIMP.NUMERO, "
                       "REIMP.DATE_VALIDATION, L.NO_FACTURE") +
        QString::fromLatin1(kJointuresDetail) +
        QStringLiteral(" JOIN REIMPUTATIONS REIMP ON REIMP.REIMPUTATION_ID = LI.REIMPUTATION_ID"
                       " LEFT JOIN CERTIFICATS_REIMPUTATION CERT ON CERT.CERTIFICAT_REIMPUTATION_ID = REIMP.CERTIFICAT_REIMPUTATION_ID"
                       " LEFT JOIN REJETS RJ ON RJ.REJET_ID = REIMP.REJET_ID LEFT JOIN MOTIFS_REJETS MR ON MR.MOTIF_REJET_ID = RJ.MOTIF_REJET_ID"
                       " LEFT JOIN BORDEREAUX BR ON BR.BORDEREAU_ID = RJ.BORDEREAU_ID"
                       " WHERE LI.REIMPUTATION_ID = :ID AND SR.CODE = :SERVICE AND COREF.NUMERO = :COMPTE AND L.ETABLISSEMENT_ID = :ETAB");
    // The previous result is closed before its SQL is replaced, so a failure below cannot leave
    // the former row's detail on show.
    tqMandatdetail_->Close();
    tqMandatdetail_->SetSQL(sql);
    try {
        db::Bind(*tqMandatdetail_, {{QStringLiteral("ID"), id},
                                     {QStringLiteral("SERVICE"), codeService},
                                     {QStringLiteral("COMPTE"), compte},
                                     {QStringLiteral("ETAB"), session_.etablissementId}});
        tqMandatdetail_->Open();
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Erreur lors de la recherche du détail des liquidations mandatées"),
                    QStringLiteral("TdmMandatement.Mandatdetail"));
    }
}

// Sums the amounts of the row into a single record per branch: initial, reimputed and reversed.
// Two budget lines of 100 and 50 give 150 in column2. The liquidation branch covers its lines over
// all services and accounts, the reimputation branch only those of the given pair.
void TdmMandatement::Definirdetcodegest(std::int64_t id, const QString& codeService, const QString& compte) {
    // The reversed amount is a subquery tied to the current budget line, so it is worked out per
    // line and then summed. A reversal without any order counts too, because the left join leaves
    // its rejection null.
    const QString montants = QStringLiteral("SUM(LI.MONTANT) AS column2, SUM(LI.MONTANT_REIMPUTE) AS column3, SUM(") +
                             QString::fromLatin1(kReverse) + QStringLiteral(") AS column4");
    const QString sql =
        QStringLiteral("SELECT L.LIQUIDATION_ID AS column1, ") + montants + QString::fromLatin1(kJointuresDetail) +
        QStringLiteral(" WHERE LI.REIMPUTATION_ID IS NULL AND L.LIQUIDATION_ID = :ID GROUP BY L.LIQUIDATION_ID"
                       " UNION ALL SELECT LI.REIMPUTATION_ID, ") +
        montants + QString::fromLatin1(kJointuresDetail) +
        QStringLiteral(" WHERE LI.REIMPUTATION_ID = :ID AND SR.CODE = :SERVICE AND COREF.NUMERO = :COMPTE GROUP BY LI.REIMPUTATION_ID");
    tqDetMontant_->Close();
    tqDetMontant_->SetSQL(sql);
    try {
        db::Bind(*tqDetMontant_, {{QStringLiteral("ID"), id}, {QStringLiteral("SERVICE"), codeService}, {QStringLiteral("COMPTE"), compte}});
        tqDetMontant_->Open();
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Erreur lors de la recherche du détail des montants d'une liquidation mandatée"),
                    QStringLiteral("TdmMandatement.Definirdetcodegest"));
    }
}

// Lists the budget lines one by one, with the same two branches and amounts as the totals above
// but without grouping.
void TdmMandatement::DefinirImputation(std::int64_t id, const QString& codeService, const QString& compte) {
    // This text holds the columns and also the FROM clause with its joins, so each branch adds
    // only its leading id and its WHERE. Domain and activity use left joins, which keeps the lines
    // that have neither.
    const QString colonnes = QStringLiteral(
        "I.IMPUTATION_ID, I.SERVICE_ID, SR.CODE AS CODESERVICE, I.DOMAINE_ID, D.CODE AS CODEDOMAINE, I.ACTIVITE_ID, "
        "A.CODE AS CODEACTIVITE, I.COMPTE_ID, COREF.NUMERO AS COMPTE, LI.MONTANT, LI.MONTANT_REIMPUTE, ") +
                             QString::fromLatin1(kReverse) + QStringLiteral(" AS MONTANT_REVERSE") +
                             QString::fromLatin1(kJointuresDetail) +
                             QStringLiteral(" LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID"
                                            " LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID");
    // UNION ALL keeps lines that are alike in all columns; a plain UNION would merge them and the
    // sum made from the list would fall short.
    const QString sql = QStringLiteral("SELECT L.LIQUIDATION_ID AS REFERENCE, ") + colonnes +
                        QStringLiteral(" WHERE LI.REIMPUTATION_ID IS NULL AND L.LIQUIDATION_ID = :ID"
                                       " UNION ALL SELECT LI.REIMPUTATION_ID, ") +
                        colonnes +
                        QStringLiteral(" WHERE LI.REIMPUTATION_ID = :ID AND SR.CODE = :SERVICE AND COREF.NUMERO = :COMPTE");
    tqdetImputation_->Close();
    tqdetImputation_->SetSQL(sql);
    try {
        db::Bind(*tqdetImputation_, {{QStringLiteral("ID"), id}, {QStringLiteral("SERVICE"), codeService}, {QStringLiteral("COMPTE"), compte}});
        tqdetImputation_->Open();
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Erreur lors de la recherche du détail des imputations d'une liquidation mandatée"),
                    QStringLiteral("TdmMandatement.DefinirImputation"));
    }
}

// Turns the open tqdetImputation_ into plain records for the dialog, reading from the cursor's
// current position to the end. `total` is reset first, so it never carries over the sum of an
// earlier row.
std::vector<TLigneDetailImputation> TdmMandatement::RemplirListeImputations(Currency& total) {
    std::vector<TLigneDetailImputation> lignes;
    total = Currency();
    db::Query& q = *tqdetImputation_;
    // When the query could not be opened the caller gets an empty list and a zero total.
    if (!q.Active()) return lignes;
    const auto texte = [&](const char* champ) {
        const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
        return f.IsNull() ? QString() : f.AsString();
    };
    try {
        for (; !q.Eof(); q.Next()) {
            TLigneDetailImputation l;
            l.service = texte("CODESERVICE");
            l.domaine = texte("CODEDOMAINE");
            l.activite = texte("CODEACTIVITE");
            l.compte = texte("COMPTE");
            l.montant = q.FieldByName(QStringLiteral("MONTANT")).AsCurrency();
            l.montantReimpute = q.FieldByName(QStringLiteral("MONTANT_REIMPUTE")).AsCurrency();
            l.montantReverse = q.FieldByName(QStringLiteral("MONTANT_REVERSE")).AsCurrency();
            // Added after all the fields of the line are read: a read that fails leaves the sum
            // equal to the lines already kept.
            total += l.montant;
            lignes.push_back(l);
        }
    } catch (const std::exception&) {
        // The lines read so far stay shown with their sum: the dialog still opens.
        journaliser(QStringLiteral("PILVO : Impossible de remplir la ListView des imputations d'un mandat"),
                    QStringLiteral("Tdmapprovisionnement.RemplirListeImputations"));
    }
    // The list can be read once per opening: a second call without DefinirImputation finds the
    // dataset inactive and returns nothing.
    q.Close();
    return lignes;
}

// Loads the market lines of a liquidation through its current assignment, the one not handed on to
// a reassignment. NUMERO is null unless that assignment itself came from a reassignment. A
// liquidation without market lines gives an empty dataset, not an error.
void TdmMandatement::LireInfosMarche(std::int64_t liquidationId) {
    tqInfosMarche_->Close();
    tqInfosMarche_->SetSQL(QStringLiteral(
        "SELECT LSM.NOMENCLATURE_MARCHE_ID AS nomenclature_marche_id, LSM.EPCP AS epcp, LSM.MONTANT AS montant, "
        "NM.RUBRIQUE_MARCHE_ID AS rubrique_marche_id, NM.PROCEDURE_ACHAT_ID AS procedure_achat_id, RF.NUMERO "
        "FROM LIQUIDATIONS_AFFECTATIONS LA "
        "JOIN LIQUIDATION_SUR_MARCHE LSM ON LSM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID "
        "JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = LSM.NOMENCLATURE_MARCHE_ID "
        "LEFT JOIN REAFFECTATIONS RF ON RF.REAFFECTATION_ID = LA.RECOIT_DE_REAFFECTATION_ID "
        "WHERE LA.LIQUIDATION_ID = :LIQ AND LA.DONNE_A_REAFFECTATION_ID IS NULL"));
    try {
        db::Bind(*tqInfosMarche_, {{QStringLiteral("LIQ"), liquidationId}});
        tqInfosMarche_->Open();
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Erreur lors du la recherche des marché pour un mandat"),
                    QStringLiteral("TdmMandatement.LireInfosMarche"));
    }
}

// Both lists carry the liquidation as their first column, named after the list ("ID"), so the walk reads it by place.
void TdmMandatement::AllerLiquidationSuivante(db::Dataset& d) {
    // Without a row there is no first column to read, and at the end there is nowhere further to
    // go.
    if (d.IsEmpty() || d.Eof()) return;
    // The id is remembered before moving, then rows are skipped while it stays the same. With 7,
    // 7, 8 the walk from the first 7 stops on 8. This relies on the rows of a liquidation being
    // next to each other.
    const QString liquidation = d.Fields(0).AsString();
    while (!d.Eof() && d.Fields(0).AsString() == liquidation) d.Next();
}

void TdmMandatement::AllerLiquidationPrecedente(db::Dataset& d) {
    if (d.IsEmpty() || d.Bof()) return;
    // Going backwards, the walk stops on the last row of the previous liquidation, not its first:
    // with 7, 7, 8 it goes from 8 to the second 7.
    const QString liquidation = d.Fields(0).AsString();
    while (!d.Bof() && d.Fields(0).AsString() == liquidation) d.Prior();
}

}  // namespace qor::pilvo::mandating
