-- LYCEE CONDORCET's reversals waiting for their reversal orders, all on its budget line 4202: a
-- refund of an overpayment by supplier 45001, a credit note of supplier 45002 split 60/40 over two
-- procurement nomenclature lines (the first on the procurement forecast), and a refund without
-- prior mandate by supplier 45003.
INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT, IMPUTATION_ID, DATE_SAISIE,
                          REFERENCE, NB_PIECES, COMMENTAIRE, NO_FACTURE, MARCHE) VALUES
  (55001, '0750001A', 45001, 18.50, 4202, '2018-04-03', 'Trop-perçu facture 1187', 1, 'Remboursement par chèque', ' ', 'N'),
  (55002, '0750001A', 45002, 250.00, 4202, '2018-04-09', 'Avoir sur commande 2018-12', 2, NULL, 'AV-2018-044', 'O'),
  (55003, '0750001A', 45003, 12.00, 4202, '2018-04-11', 'Reversement sans mandat', 1, NULL, ' ', 'N');

INSERT INTO REVERSEMENT_SUR_MARCHE (REVERSEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES
  (55002, 46002, 'O', 150.00),
  (55002, 46003, 'N', 100.00);

-- What the split moved, as the reversement entry does: each share raises its entry's reversed total.
UPDATE NOMENCLATURES_MARCHES N
  JOIN (SELECT NOMENCLATURE_MARCHE_ID, SUM(IF(EPCP = 'O', MONTANT, 0)) AS EPCP, SUM(IF(EPCP = 'O', 0, MONTANT)) AS NP
          FROM REVERSEMENT_SUR_MARCHE GROUP BY NOMENCLATURE_MARCHE_ID) S ON S.NOMENCLATURE_MARCHE_ID = N.NOMENCLATURE_MARCHE_ID
   SET N.REVERSE_EPCP = N.REVERSE_EPCP + S.EPCP, N.REVERSE_NON_PREVU = N.REVERSE_NON_PREVU + S.NP;
