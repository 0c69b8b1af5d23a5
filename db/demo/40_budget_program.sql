-- The demonstration agency in the budget program: the agent comptable (ADMIN) may do everything, the
-- bursar (INTENDANT) consults the budget and keeps the commitments and liquidations of COLLEGE BALZAC.
-- LYCEE CONDORCET has an executory initial budget and a few budget lines; COLLEGE BALZAC has none yet.

INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES)
SELECT 1, LIGNE_MENU_ID, 1 FROM LIGNES_MENUS WHERE MODULE_ID = 1;

INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES)
SELECT 2, LIGNE_MENU_ID, CASE WHEN NAME IN ('ActionEngagements', 'ActionLiquidations') THEN 1 ELSE 0 END
  FROM LIGNES_MENUS
 WHERE MODULE_ID = 1
   AND NAME IN ('ActionServices', 'ActionDomaines', 'ActionActivites', 'ActionComptes', 'ActionVisuBudget',
                'ActionBudgetDocEtats', 'ActionFournisseurs', 'ActionEngagements', 'ActionLiquidations',
                'ActionDepDocSituation', 'ActionRecDocSituation', 'ActionDepDocMandat');

INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (1, '0750001A', 'I');
INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (1, 'E');

INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES
  (1, '0750001A', '0', 'Domaine général'),
  (2, '0750001A', 'SCIENCES', 'Enseignement des sciences');

INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES
  (1, '0750001A', '0', 'Activité générale', 'A'),
  (2, '0750001A', '13LABO', 'Laboratoires', NULL);

INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 6068, '0750001A'), (2, 7067, '0750001A');

-- Their counters start at zero: the demonstration's commitments, liquidations and mandates move them.
INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) VALUES
  (1, 1, 2, 2, 1, 'O', 12000),
  (2, 3, 1, 1, 1, 'O', 86000),
  (3, 5, 1, 1, 2, 'O', 42000);
