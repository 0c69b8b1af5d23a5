#pragma once
// The SQL fragments and condition builders the mandate lists, the printed lists and the extractions
// share (inside the mandating library only).
#include <QString>

#include "framework/advanced_selection.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "platform/db/statement.h"

namespace qor::pilvo::mandating {

// Which query a set of advanced-selection criteria is written for.
enum class PartieListe { Liquidation, Reimputation, Edition };

// Conditions and values a list adds to its query.
struct TClause {
    QString where;  // " AND ..." fragments
    db::NamedValues valeurs;
};

// The joins every list, printed list and extraction shares: a mandated liquidation's lines with their
// slip, mandate, supplier, budget line, service and account, commitment, domain and activity.
inline constexpr const char* kJointures =
    " FROM LIQUIDATIONS_IMPUTATIONS LI"
    " JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID"
    " JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID"
    " JOIN MANDATS M ON M.MANDAT_ID = COALESCE(LI.MANDAT_ID, L.MANDAT_ID)"
    " JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID"
    " JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID"
    " JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID"
    " JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID"
    " JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID"
    " JOIN COMPTES_REFERENCES COREF ON COREF.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID"
    " LEFT JOIN ORIGINES_LIQUIDATIONS OL ON OL.ORIGINE_LIQUIDATION_ID = L.ORIGINE"
    " LEFT JOIN ENGAGEMENTS E ON E.ENGAGEMENT_ID = L.ENGAGEMENT_ID"
    " LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID"
    " LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID";

// The market split of a liquidation's assignment, its nomenclature entry, heading, procedure and the
// reaffectation it was received from.
inline constexpr const char* kJointuresMarche =
    " LEFT JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = L.LIQUIDATION_ID"
    " LEFT JOIN LIQUIDATION_SUR_MARCHE LSM ON LSM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID"
    " LEFT JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = LSM.NOMENCLATURE_MARCHE_ID"
    " LEFT JOIN RUBRIQUES_MARCHES RM ON RM.RUBRIQUE_MARCHE_ID = NM.RUBRIQUE_MARCHE_ID"
    " LEFT JOIN PROCEDURES_ACHATS PA ON PA.PROCEDURE_ACHAT_ID = NM.PROCEDURE_ACHAT_ID"
    " LEFT JOIN REAFFECTATIONS RF ON RF.REAFFECTATION_ID = LA.RECOIT_DE_REAFFECTATION_ID";

// The date of a reimputation: its validation for a budgetary one, its certificate's print otherwise.
QString DateReimputation();
// The date of a line of the printed list: the reimputation's for a reimputation line, else the slip's.
QString DateLigneEdition();

const CritereList& CriteresListe(PartieListe partie);
// The advanced selection's WHERE conditions (`having` false) or its amount conditions (true).
QString ClauseSelectionAvancee(const ConditionList& conditions, PartieListe partie, bool having);
void LierSelectionAvancee(db::Query& q, const ConditionList& conditions, PartieListe partie);

// The value condition of a criterion code (the window passes "-1" when nothing is chosen).
void AjouterCritereSelection(TClause& clause, int critere, TTypeListe liste, const QString& valeur);
// :MONTANT_MIN and :MONTANT_MAX, the value less and plus 100.
void AjouterFourchette(TClause& clause, const QString& valeur);
QString ConditionOrigine(int origine);
// "Fournitures", "Services", "Travaux" to "F", "S", "T".
QString CategorieDeTexte(const QString& texte);

}  // namespace qor::pilvo::mandating
