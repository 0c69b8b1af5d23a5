-- LYCEE CONDORCET's corrections still pending: a re-imputation of 100.00 of the first mandate's line
-- onto the travel account (another account: for the accounting officer's certificate), a budgetary
-- re-imputation of 50.00 of the gymnasium's rental onto the sports domain of the same revenue line's
-- service and account (opened for it), and a reversement of 25.00 on the second mandate's line by its
-- supplier. The reversements of 55_reversal_orders are those without prior mandate, one of them split
-- over two procurement lines. Nothing moves on the budget lines while these wait; the reversement
-- counts in its line's reversements (routines/55_corrections).
INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) VALUES
  (4210, 5, 4201, 4205, 4205, 'O', 0);

INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, LIQUIDATION_IMPUTATION_ID, RECETTE_IMPUTATION_ID) VALUES
  (66001, 1, 'N', 54001, NULL),
  (66002, 1, 'O', NULL, 61001);

INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, REIMPUTATION_ID) VALUES
  (66001, 54001, 4202, 100.00, 66001);

INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT, REIMPUTATION_ID) VALUES
  (66002, 61001, 4210, 50.00, 66002);

INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT, IMPUTATION_ID, DATE_SAISIE, REFERENCE,
                          NB_PIECES, COMMENTAIRE, NO_FACTURE, MARCHE, LIQUIDATION_IMPUTATION_ID)
SELECT 66003, '0750001A', L.FOURNISSEUR_ID, 25.00, LI.IMPUTATION_ID, '2018-03-20', 'Avoir sur facture FA-54002', 1,
       'Produit défectueux', 'AV-54002', 'N', LI.LIQUIDATION_IMPUTATION_ID
  FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID
 WHERE LI.LIQUIDATION_IMPUTATION_ID = 54002;
