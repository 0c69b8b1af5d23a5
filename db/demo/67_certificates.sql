-- LYCEE CONDORCET's re-imputations certified for the accounting officer: certificate n° 1 moved 30.00
-- of the third mandate's line onto the catering service's line, certificate n° 2 moved 20.00 of the
-- second mandate's line of liquidation 3 onto the school-life line and was rejected since (its charges given back). Each is
-- written pending, then given its certificate, as the edition does, so that the corrections'
-- triggers move the charges (routines/55_corrections).
INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO, DATE_EDITION) VALUES
  (67001, '0750001A', 1, '2018-03-25'),
  (67002, '0750001A', 2, '2018-03-26');

INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, LIQUIDATION_IMPUTATION_ID) VALUES
  (67001, 1, 'N', 54004),
  (67002, 1, 'N', 54003);

INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, REIMPUTATION_ID) VALUES
  (67001, 54004, 4207, 30.00, 67001),
  (67002, 54003, 4204, 20.00, 67002);

UPDATE REIMPUTATIONS SET CERTIFICAT_REIMPUTATION_ID = REIMPUTATION_ID WHERE REIMPUTATION_ID IN (67001, 67002);

INSERT INTO REJETS (REJET_ID, MOTIF, ORIGINE_ECRITURE) VALUES (67002, 'Imputation contestée', 'RI');
UPDATE REIMPUTATIONS SET REJET_ID = 67002 WHERE REIMPUTATION_ID = 67002;
