-- Demonstration liquidations at LYCEE CONDORCET: two commitments open for liquidation, and six
-- liquidations awaiting their mandate: entered in the program, one of them partial on a commitment,
-- one paid to a payee, one with an invoice number of a supplier that receives electronic invoices,
-- two made from expenses paid before authorisation by the accounting officer. The budget lines' and
-- suppliers' counters follow their lines through the triggers.
INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, FOURNISSEUR_ID,
                         LIQUIDATION_TOTALE, MARCHE) VALUES
  (52001, '0750001A', '5201', '2018-02-12', 'Équipements sportifs', 45003, 'N', 'N'),
  (52002, '0750001A', '5202', '2018-02-26', 'Fournitures d''entretien', 45006, 'N', 'N');
INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) VALUES
  (52001, 4201, 1000, 1000),
  (52001, 4203, 200, 200),
  (52002, 4204, 228.90, 228.90);

INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, TIERS_ID, REFERENCE, COMMENTAIRE, DATE_SAISIE,
                          NB_PIECES, ENGAGEMENT_ID, PARTIELLE, FOURNISSEUR_ID, ORIGINE, NO_FACTURE, DEMATERIALISE)
SELECT 52000 + n.i, '0750001A', n.i,
       CASE WHEN n.i = 3 THEN (SELECT MIN(TIERS_ID) FROM RECOUVRE WHERE FOURNISSEUR_ID = 45010) END,
       ELT(n.i, 'Ballons et filets', 'Produits d''entretien', 'Denrées mars', 'Denrées avril', 'Fournitures DAO',
           'Menues dépenses'),
       CASE WHEN n.i = 1 THEN 'Premier acompte' END,
       DATE_ADD('2018-03-01', INTERVAL n.i * 3 DAY), MOD(n.i, 3) + 1,
       CASE WHEN n.i = 2 THEN 52002 END,
       CASE WHEN n.i = 2 THEN 'P' ELSE 'T' END,
       ELT(n.i, 45001, 45006, 45010, 45009, 45002, 45004),
       ELT(n.i, 'I', 'I', 'I', 'I', 'D', 'M'),
       CASE WHEN n.i = 4 THEN 'FA-2018-0042' END,
       CASE WHEN n.i = 4 THEN 'O' ELSE 'N' END
  FROM (SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5
        UNION ALL SELECT 6) n;

INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT) VALUES
  (52001, 52001, 4201, 200.00),
  (52002, 52002, 4204, 71.10),
  (52003, 52003, 4205, 865.50),
  (52004, 52004, 4205, 96.30),
  (52005, 52005, 4201, 150.00),
  (52006, 52005, 4204, 48.90),
  (52007, 52006, 4205, 2238.20);

INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE)
SELECT LIQUIDATION_ID, LIQUIDATION_ID, 'N' FROM LIQUIDATIONS WHERE LIQUIDATION_ID BETWEEN 52001 AND 52006;

