-- Expenses paid before authorisation waiting for their periodic slip: a set from the accounting
-- officer (at the COLLEGE, whose mandating then waits for its "MN" slip, as it must) and one from
-- LYCEE CONDORCET's catering cash office, received and confirmed, their expenses completed and on no
-- slip yet, so that the slips' window offers a first "MN" and a first "RG" slip.
INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, CONFIRME, DATE_RECEPTION, DATE_CONFIRMATION) VALUES
  (69501, '0750002B', 'AO', 'O', '2018-02-12', '2018-02-14'),
  (69502, '0750001A', 'RG', 'O', '2018-02-13', '2018-02-14');

INSERT INTO DAO (DAO_ID, RECEPTION_ID, TYPE, MONTANT, MONTANT_LIQUIDATION, NATURE, REFERENCE, NB_PIECES, DATE_SAISIE,
                 W_SERVICE_ID, W_COMPTE_ID, MARCHE, VALIDITE) VALUES
  (69001, 69501, 'M', 12.50, 12.50, 'Timbres-poste', 'MD-09', 1, '2018-02-05', 4211, 4211, 'N', ' '),
  (69002, 69501, 'M', 24.90, 24.90, 'Enveloppes', 'MD-10', 1, '2018-02-06', 4211, 4211, 'N', ' '),
  (69003, 69502, 'R', 58.00, 58.00, 'Fruits', 'RG-2018-03', 2, '2018-02-07', 2, 1, 'N', ' ');

INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) VALUES
  (69001, 69001, 4211, 12.50),
  (69002, 69002, 4211, 24.90),
  (69003, 69003, 4204, 58.00);

-- A revenue line of the pedagogical service realised beyond its forecast (400,00 forecast, 520,00
-- issued), beside the taxe d'apprentissage's line still under it, so that the revenue situation
-- shows a shortfall and a surplus apart.
-- On the families' contributions (account 2), so that no two lines share service, domain, activity
-- and account.
INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE, RECETTES_BRUTES)
  VALUES (6901, 5, 1, 4205, 2, 'O', 400, 520);

-- The reduction order carrying the fall of mémoire 3's first correction, rejected by the accounting
-- officer: the mémoires history flags that correction.
INSERT INTO REJETS (REJET_ID, MOTIF, MOTIF_REJET_ID, ORIGINE_ECRITURE) VALUES (69001, 'Imputation incorrecte', 'I', 'AR');
UPDATE ORDRES_ANNUL_RECETTES SET REJET_ID = 69001 WHERE ORDRE_ANNUL_RECETTE_ID = 63102;
