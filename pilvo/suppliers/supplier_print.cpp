// The queries of the supplier print: the supplier's payees, and his commitments awaiting
// liquidation, liquidations awaiting a mandate, mandated liquidations and reversements in the
// current establishment, each cut to the budget lines the user may see.
#include "pilvo/suppliers/suppliers.h"
#include "platform/db/statement.h"

namespace qor::pilvo::suppliers {

namespace {

// The budget line of a document line (I), with its service, domain, activity and account.
const QString kLigne = QStringLiteral(
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = %1 "
    "JOIN SERVICE_RESTRICTION S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "LEFT JOIN COMPTES CO ON CO.COMPTE_ID = I.COMPTE_ID "
    "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = CO.COMPTE_REFERENCE_ID "
    "LEFT JOIN ACTIVITE_RESTRICTION AC ON AC.ACTIVITE_ID = I.ACTIVITE_ID "
    "LEFT JOIN DOMAINE_RESTRICTION DO ON DO.DOMAINE_ID = I.DOMAINE_ID ");

// The restriction views hold one row per restriction id a line is visible under (0: everyone), so
// each restriction keeps the row of the user's id; a line without domain or activity has no such
// row and stays.
const QString kRestrictions = QStringLiteral(
    " AND S.RESTRICTION_SERVICE_ID = :RESTRICTION_SERVICE_ID"
    " AND (DO.RESTRICTION_DOMAINE_ID = :RESTRICTION_DOMAINE_ID OR DO.RESTRICTION_DOMAINE_ID IS NULL)"
    " AND (AC.RESTRICTION_ACTIVITE_ID = :RESTRICTION_ACTIVITE_ID OR AC.RESTRICTION_ACTIVITE_ID IS NULL)");

// Relies on the aliases I, SR, DO, AC and CR that kLigne joins, and ends with a comma, so a
// further column must follow. It has to stay above kColonnesLiquidation, which copies its text
// while the constants of this unit are initialised from top to bottom.
const QString kColonnesLigne = QStringLiteral(
    "I.SERVICE_ID, SR.LIBELLE AS SERVICE, SR.CODE AS CODESERVICE, I.DOMAINE_ID, DO.CODE AS CODEDOMAINE, "
    "I.ACTIVITE_ID, AC.CODE AS CODEACTIVITE, CR.NUMERO AS NUMEROCOMPTE, ");

// The columns and joins both liquidation queries share: the line, the liquidation, its supplier,
// payee and their payment modes, its commitment and its currency record.
const QString kColonnesLiquidation = QStringLiteral(
    "L.LIQUIDATION_ID, L.NUMERO, L.NB_PIECES, L.REFERENCE, L.PARTIELLE, L.ORIGINE, L.DATE_SAISIE, "
    "LI.LIQUIDATION_IMPUTATION_ID, ") + kColonnesLigne + QStringLiteral(
    "F.RAISON_SOCIALE, F.NUMERO AS NUMEROFOURNISSEUR, TI.RAISON_SOCIALE AS RAISONSOCIALETIERS, "
    "MF.LIBELLE AS MODEPAIEMENT, MT.LIBELLE AS MODEPAIEMENTT, E.NUMERO AS NUMEROENGAGEMENT, LI.MONTANT, "
    "EU.EURO_ID, EU.MONTANT_SAISIE, EU.E_EMISSION, EU.E_REGLEMENT");

// Yields one row for each budget line of a liquidation, not one for each liquidation. Payee,
// payment modes, commitment and currency record are outer joined, so a liquidation lacking one of
// them still comes out with NULLs. RECOUVRE is matched on supplier and payee together, which gives
// MT the mode of that very link, while MF is the supplier's own. The text begins and ends with a
// blank, so callers can append WHERE or more joins directly.
QString joinsLiquidation() {
    return QStringLiteral(
               " FROM LIQUIDATIONS L JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
               "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID ") +
           kLigne.arg(QStringLiteral("LI.IMPUTATION_ID")) +
           QStringLiteral(
               "LEFT JOIN TIERS TI ON TI.TIERS_ID = L.TIERS_ID "
               "LEFT JOIN MODES_PAIEMENTS MF ON MF.MODE_PAIEMENT_ID = F.MODE_PAIEMENT_ID "
               "LEFT JOIN RECOUVRE RC ON RC.FOURNISSEUR_ID = L.FOURNISSEUR_ID AND RC.TIERS_ID = L.TIERS_ID "
               "LEFT JOIN MODES_PAIEMENTS MT ON MT.MODE_PAIEMENT_ID = RC.MODE_PAIEMENT_ID "
               "LEFT JOIN ENGAGEMENTS E ON E.ENGAGEMENT_ID = L.ENGAGEMENT_ID "
               "LEFT JOIN EUROS EU ON EU.EURO_ID = L.EURO_ID ");
}

// The alias marker appears twice and a single arg() call fills both places: "L" gives
// L.ETABLISSEMENT_ID and L.FOURNISSEUR_ID.
const QString kFournisseurEtablissement =
    QStringLiteral("%1.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND %1.FOURNISSEUR_ID = :FOURNISSEUR_ID");

// The condition and the order of a history query: on one supplier, or on all of them, the rows of
// each supplier together.
QString condition(const char* alias, bool tous) {
    // For all suppliers the :FOURNISSEUR_ID parameter is absent from the text altogether, not
    // bound to a special value. The flag given when preparing therefore decides which opening
    // method fits afterwards.
    return tous ? QStringLiteral("%1.ETABLISSEMENT_ID = :ETABLISSEMENT_ID").arg(QLatin1String(alias))
                : kFournisseurEtablissement.arg(QLatin1String(alias));
}
QString ordre(bool tous, const QString& colonnes) {
    // With tous, "E.NUMERO" becomes " ORDER BY F.FOURNISSEUR_ID, E.NUMERO"; a reader can then
    // treat each supplier as one unbroken run of rows.
    return (tous ? QStringLiteral(" ORDER BY F.FOURNISSEUR_ID, ") : QStringLiteral(" ORDER BY ")) + colonnes;
}
// Tells a reader of the all-suppliers form whose row it is on. The alias keeps it apart from other
// supplier columns, and the query must join FOURNISSEURS as F.
const QString kColonneFournisseur = QStringLiteral("F.FOURNISSEUR_ID AS FOURNISSEUR_HISTORIQUE, ");

}  // namespace

// Gives a history query its text and the four values that do not depend on the supplier, but does
// not open it. In the one-supplier form :FOURNISSEUR_ID stays unset until ouvrirHistorique binds
// it. Each text passed here must contain the establishment parameter and the three restriction
// parameters, which condition() and kRestrictions supply.
void TdmFournisseurs::preparerHistorique(db::Query& q, const QString& sql) {
    // A failure to close the former result is ignored, as its text is replaced on the next line.
    try {
        q.Close();
    } catch (...) {
    }
    q.SetSQL(sql);
    db::Bind(q, {{QStringLiteral("ETABLISSEMENT_ID"), session_.etablissementId},
                 {QStringLiteral("RESTRICTION_SERVICE_ID"), restrictions_.RestrictionServiceId()},
                 {QStringLiteral("RESTRICTION_DOMAINE_ID"), restrictions_.RestrictionDomaineId()},
                 {QStringLiteral("RESTRICTION_ACTIVITE_ID"), restrictions_.RestrictionActiviteId()}});
}

// One row for each payee link of the supplier; the outer joins keep a link whose payee or mode is
// missing. Unlike the history queries, it carries neither establishment nor budget restriction and
// is opened at once.
void TdmFournisseurs::ListeTiersImpression() {
    try {
        qrListeTiers.Close();
    } catch (...) {
    }
    qrListeTiers.SetSQL(QStringLiteral(
        "SELECT R.FOURNISSEUR_ID, R.DOMICILIATION, M.MODE_PAIEMENT_ID AS MODEPAIEMENT, R.RIB, T.VILLE, "
        "T.RAISON_SOCIALE, M.LIBELLE AS LIBELLET, R.SEPA, R.IBAN, R.BIC FROM RECOUVRE R "
        "LEFT JOIN TIERS T ON T.TIERS_ID = R.TIERS_ID "
        "LEFT JOIN MODES_PAIEMENTS M ON M.MODE_PAIEMENT_ID = R.MODE_PAIEMENT_ID "
        "WHERE R.FOURNISSEUR_ID = :FOURNISSEUR_ID"));
    // No supplier yet: the print binds each of its suppliers and reopens.
    qrListeTiers.ParamByName(QStringLiteral("FOURNISSEUR_ID")).SetAsInteger(-1);
    qrListeTiers.Open();
}

// Prepares the commitments not wholly liquidated, one row for each budget line, with the amount
// still available as MONTANT. The restrictions apply line by line: a commitment on three lines,
// one of them in a service hidden from the user, gives two rows. Nothing is read before
// OuvrirHistorique or OuvrirHistoriqueTous runs.
void TdmFournisseurs::ListeEngagementsEnCours(bool tous) {
    preparerHistorique(
        qrListeEngCours,
        QStringLiteral("SELECT ") + kColonneFournisseur + QStringLiteral("E.ENGAGEMENT_ID, E.NUMERO, E.APPROVISIONNEMENT_ID AS ORIGINE, E.LIQUIDATION_TOTALE, "
                       "F.RAISON_SOCIALE, F.NUMERO AS NUMEROFOURNISSEUR, ") +
            kColonnesLigne +
            QStringLiteral("EI.MONTANT_DISPONIBLE AS MONTANT, E.DATE_SAISIE, E.REFERENCE FROM ENGAGEMENTS E "
                           "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = E.FOURNISSEUR_ID "
                           "JOIN ENGAGEMENT_IMPUTE EI ON EI.ENGAGEMENT_ID = E.ENGAGEMENT_ID ") +
            kLigne.arg(QStringLiteral("EI.IMPUTATION_ID")) + QStringLiteral("WHERE ") +
            condition("E", tous) + QStringLiteral(" AND E.LIQUIDATION_TOTALE = 'N'") + kRestrictions +
            ordre(tous, QStringLiteral("E.NUMERO, EI.IMPUTATION_ID")));
}

// Prepares the liquidations that have no mandate yet. This test and the IS NOT NULL of
// ListeLiquidationsMandatees exclude each other, so a liquidation cannot figure in both lists.
void TdmFournisseurs::ListeLiquidationsEnCours(bool tous) {
    preparerHistorique(qrListeLiqCours,
                       QStringLiteral("SELECT ") + kColonneFournisseur + kColonnesLiquidation + joinsLiquidation() +
                           QStringLiteral("WHERE ") + condition("L", tous) + QStringLiteral(" AND L.MANDAT_ID IS NULL") +
                           kRestrictions + ordre(tous, QStringLiteral("L.NUMERO, LI.LIQUIDATION_IMPUTATION_ID")));
}

// REIMPUTATIONS is joined twice with different meanings: RI is the re-imputation that takes an
// amount off this line, RN the one that created it. With MONTANT 100 and MONTANT_REIMPUTE 30,
// MONTANTREIMPUTATION is -30 and MONTANT_EFFECTIF 70. The rejection reasons likewise come from two
// joins, RJL for the liquidation and RJR for the re-imputation.
void TdmFournisseurs::ListeLiquidationsMandatees(bool tous) {
    // A re-imputed line is shown once its re-imputation is certified or validated and not rejected:
    // until then the line still stands as mandated, whole. The same holds for the line a
    // re-imputation created (LI.REIMPUTATION_ID), which names its certificate or number.
    preparerHistorique(
        qrListeLiqMandat,
        QStringLiteral("SELECT ") + kColonneFournisseur + kColonnesLiquidation +
            QStringLiteral(", RI.REIMPUTATION_ID, -LI.MONTANT_REIMPUTE AS MONTANTREIMPUTATION, "
                           "LI.MONTANT - LI.MONTANT_REIMPUTE AS MONTANT_EFFECTIF, RJL.MOTIF AS MOTIFREJET, "
                           "RJR.MOTIF AS MOTIFREJETREIMPUTATION, MA.NUMERO AS NUMEROMANDAT, "
                           "B.NUMERO AS NUMEROBORDEREAU, CE.NUMERO AS NUMEROCERTIFICAT, "
                           "RI.NUMERO AS NUMEROREIMPUTATION, L.REJET_ID AS REJETLIQUIDATION, "
                           "RI.REJET_ID AS REJETREIMPUTATION, LI.REIMPUTATION_ID AS REIMPUTATIONLIGNE, "
                           "CN.NUMERO AS NUMEROCERTIFICATLIGNE, RN.NUMERO AS NUMEROREIMPUTATIONLIGNE") +
            joinsLiquidation() +
            QStringLiteral("JOIN MANDATS MA ON MA.MANDAT_ID = L.MANDAT_ID "
                           "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = MA.BORDEREAU_ID "
                           "LEFT JOIN REJETS RJL ON RJL.REJET_ID = L.REJET_ID "
                           "LEFT JOIN REIMPUTATIONS RI ON RI.LIQUIDATION_IMPUTATION_ID = LI.LIQUIDATION_IMPUTATION_ID "
                           "LEFT JOIN REJETS RJR ON RJR.REJET_ID = RI.REJET_ID "
                           "LEFT JOIN CERTIFICATS_REIMPUTATION CE ON "
                           "CE.CERTIFICAT_REIMPUTATION_ID = RI.CERTIFICAT_REIMPUTATION_ID "
                           "LEFT JOIN REIMPUTATIONS RN ON RN.REIMPUTATION_ID = LI.REIMPUTATION_ID "
                           "LEFT JOIN CERTIFICATS_REIMPUTATION CN ON "
                           "CN.CERTIFICAT_REIMPUTATION_ID = RN.CERTIFICAT_REIMPUTATION_ID WHERE ") +
            condition("L", tous) +
            QStringLiteral(" AND L.MANDAT_ID IS NOT NULL AND (RI.REIMPUTATION_ID IS NULL OR "
                           "((RI.CERTIFICAT_REIMPUTATION_ID IS NOT NULL OR RI.DATE_VALIDATION IS NOT NULL) "
                           "AND RI.REJET_ID IS NULL)) AND (LI.REIMPUTATION_ID IS NULL OR "
                           "((RN.CERTIFICAT_REIMPUTATION_ID IS NOT NULL OR RN.DATE_VALIDATION IS NOT NULL) "
                           "AND RN.REJET_ID IS NULL))") +
            kRestrictions +
            ordre(tous, QStringLiteral("B.NUMERO, MA.NUMERO, LI.LIQUIDATION_IMPUTATION_ID")));
}

// The reception of the accountant's rejections marks the reversal order, and its reason is the order's.
void TdmFournisseurs::ListeReversements(bool tous) {
    // No condition on progress here, unlike the other three history queries: a reversement without
    // an order is kept by the outer joins, with NULL order number, bordereau and rejection.
    preparerHistorique(
        qrListeRev,
        QStringLiteral("SELECT ") + kColonneFournisseur + QStringLiteral("RV.REVERSEMENT_ID, ") + kColonnesLigne +
            QStringLiteral("RV.MONTANT, RV.DATE_SAISIE, RV.REFERENCE, RV.NB_PIECES, F.RAISON_SOCIALE, "
                           "RJ.MOTIF AS MOTIFREJET, ORV.NUMERO AS NUMEROORDRE, B.NUMERO AS NUMEROBORDEREAU, "
                           "B.DATE_EDITION, EU.E_EMISSION, ORV.REJET_ID AS REJETORDRE FROM REVERSEMENTS RV "
                           "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = RV.FOURNISSEUR_ID ") +
            kLigne.arg(QStringLiteral("RV.IMPUTATION_ID")) +
            QStringLiteral("LEFT JOIN ORDRES_REVERSEMENT ORV ON ORV.ORDRE_REVERSEMENT_ID = RV.ORDRE_REVERSEMENT_ID "
                           "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = ORV.BORDEREAU_ID "
                           "LEFT JOIN REJETS RJ ON RJ.REJET_ID = ORV.REJET_ID "
                           "LEFT JOIN EUROS EU ON EU.EURO_ID = RV.EURO_ID WHERE ") +
            condition("RV", tous) + kRestrictions + ordre(tous, QStringLiteral("B.NUMERO, ORV.NUMERO, RV.REVERSEMENT_ID")));
}

// Meant for queries prepared with tous false, whose text holds the supplier parameter. It can be
// called again for the next supplier without preparing anew.
void TdmFournisseurs::OuvrirHistorique(std::int64_t fournisseurId) { ouvrirHistorique(fournisseurId); }

// Meant for queries prepared with tous true: no supplier is bound, and FOURNISSEUR_HISTORIQUE
// tells the rows apart.
void TdmFournisseurs::OuvrirHistoriqueTous() { ouvrirHistorique(std::nullopt); }

// Opens the four history queries on their current text, so all four Liste methods must have run
// first with the same tous.
void TdmFournisseurs::ouvrirHistorique(std::optional<std::int64_t> fournisseurId) {
    // One try covers the whole loop: when the third query fails, the first two stay open and the
    // fourth is not reached. FermerImpression closes whatever is left.
    try {
        for (db::Query* q : {&qrListeEngCours, &qrListeLiqCours, &qrListeLiqMandat, &qrListeRev}) {
            // Closed before rebinding, since a query still open from the previous supplier would
            // otherwise keep showing his rows.
            q->Close();
            if (fournisseurId) q->ParamByName(QStringLiteral("FOURNISSEUR_ID")).SetAsInteger(*fournisseurId);
            q->Open();
        }
    } catch (const std::exception& e) {
        // The cause goes to the log only; the exception raised below carries a general sentence
        // for the user.
        main_.Log('W', QStringLiteral("PILVO : Echec à la lecture de l'historique des opérations [") +
                           QString::fromUtf8(e.what()) + QStringLiteral("]."),
                  QStringLiteral("TImpApFournisseurs.RemplirQueryHisto"));
        throw EQorError(QStringLiteral("Echec à la lecture de l'historique des opérations"));
    }
}

// Each query has its own try, so one that fails to close does not leave the following ones open.
// Texts and parameters are not touched here.
void TdmFournisseurs::FermerImpression() {
    for (db::Query* q : {&qrListeTiers, &qrListeEngCours, &qrListeLiqCours, &qrListeLiqMandat, &qrListeRev}) {
        try {
            q->Close();
        } catch (...) {
        }
    }
}

}  // namespace qor::pilvo::suppliers
