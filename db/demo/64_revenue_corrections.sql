-- Revenue corrections of the demonstration year: the corrected totals of the mémoires' rectificatifs
-- (the mémoire's amount plus the difference, each started from its mémoire), and a cancellation-
-- reduction of 100.00 waiting for its reduction order on the taxe d'apprentissage's line.
UPDATE RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID
   SET R.NOUVEAU_MONTANT = M.MONTANT + R.MONTANT
 WHERE R.NOUVEAU_MONTANT = 0 AND R.BASE_RECTIFS_MEMOIRE_ID IS NULL AND R.ETABLISSEMENT_ID = '0750001A';

INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, ORDRE_ANNUL_RECETTE_ID, RECETTE_IMPUTATION_ID,
                                     IMPUTATION_ID, MONTANT, REFERENCE, DEBITEUR, DATE_SAISIE, ETABLISSEMENT_ID, NB_PIECES,
                                     COMMENTAIRE) VALUES
  (64001, NULL, 63001, 4209, 100.00, 'Avoir TA 2018', 'SARL BATIMENTS DU CENTRE', '2018-04-20', '0750001A', 1,
   'Erreur de base de calcul');
