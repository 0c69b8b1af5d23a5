-- Demonstration liquidations at LYCEE CONDORCET: a commitment of two lines still open for liquidation
-- (sports equipment 1 000,00 and its account 6251 200,00), and six liquidations awaiting their mandate:
-- entered in the program, one of them partial on a commitment line, one paid to a payee, one with an
-- invoice number of a supplier that receives electronic invoices, and two made from expenses paid
-- before authorisation by the accounting officer. The server's counters follow the lines as they go in.
INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, REFERENCE, FOURNISSEUR_ID, LIQUIDATION_TOTALE,
                         MARCHE) VALUES
  (52001, '0750001A', 5201, 'Équipements sportifs', 45003, 'N', 'N'),
  (52002, '0750001A', 5202, 'Fournitures d''entretien', 45006, 'N', 'N');
INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) VALUES
  (52001, 4201, 1000, 1000),
  (52001, 4202, 200, 200),
  (52002, 4207, 300, 300);

INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, TIERS_ID, REFERENCE, COMMENTAIRE, DATE_SAISIE,
                          NB_PIECES, ENGAGEMENT_ID, PARTIELLE, FOURNISSEUR_ID, ORIGINE, NO_FACTURE, DEMATERIALISE)
SELECT 52000 + n.i, '0750001A', n.i,
       CASE WHEN n.i = 3 THEN (SELECT MIN(TIERS_ID) FROM RECOUVRE WHERE FOURNISSEUR_ID = 45010) END,
       ELT(n.i, 'Ballons et filets', 'Produits d''entretien', 'Transport sortie', 'Cahiers', 'Fournitures DAO',
           'Menues dépenses'),
       CASE WHEN n.i = 1 THEN 'Premier acompte' END,
       DATE_ADD('2018-03-01', INTERVAL n.i * 3 DAY), MOD(n.i, 3) + 1,
       CASE WHEN n.i = 2 THEN 52002 END,
       CASE WHEN n.i = 2 THEN 'P' ELSE 'T' END,
       CASE WHEN n.i = 3 THEN 45010 ELSE ELT(n.i, 45001, 45006, 45010, 45009, 45002, 45004) END,
       ELT(n.i, 'I', 'I', 'I', 'I', 'D', 'M'),
       CASE WHEN n.i = 4 THEN 'FA-2018-0042' END,
       CASE WHEN n.i = 4 THEN 'O' ELSE 'N' END
  FROM (SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5
        UNION ALL SELECT 6) n;

INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT) VALUES
  (52001, 52001, 4201, 420.00),
  (52002, 52002, 4207, 120.00),
  (52003, 52003, 4203, 865.50),
  (52004, 52004, 4204, 96.30),
  (52005, 52005, 4201, 150.00),
  (52006, 52005, 4202, 35.20),
  (52007, 52006, 4204, 48.90);
-- The partial liquidation of the second commitment left it 180,00.
UPDATE ENGAGEMENT_IMPUTE SET MONTANT = 180, MONTANT_DISPONIBLE = 180 WHERE ENGAGEMENT_ID = 52002;

INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE)
SELECT LIQUIDATION_ID, LIQUIDATION_ID, 'N' FROM LIQUIDATIONS WHERE LIQUIDATION_ID BETWEEN 52001 AND 52006;
