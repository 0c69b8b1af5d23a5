-- Market reaffectations of the demonstration at LYCEE CONDORCET, on the liquidations of the printed
-- mandate slip n° 1 (all mandated outside the procurement nomenclature): liquidation 54001 was moved
-- onto the nomenclature by the validated reaffectation n° 1 (25 March), and a pending one takes it
-- back outside; liquidation 54002 waits to be split over two headings; 54003 is still free to move.
INSERT INTO REAFFECTATIONS (REAFFECTATION_ID, ETABLISSEMENT_ID, NUMERO, DATE_VALIDATION, MAJ_RUBRIQUE) VALUES
  (57001, '0750001A', 1, '2018-03-25 10:15:00', 'O'),
  (57002, '0750001A', 0, NULL, 'O'),
  (57003, '0750001A', 0, NULL, 'O');

-- The assignment chains: 54001 → 57001 (received from n° 1) → 57003 (pending, outside the
-- market); 54002 → 57002 (pending, split).
UPDATE LIQUIDATIONS_AFFECTATIONS SET DONNE_A_REAFFECTATION_ID = 57001 WHERE LIQUIDATION_AFFECTATION_ID = 54001;
UPDATE LIQUIDATIONS_AFFECTATIONS SET DONNE_A_REAFFECTATION_ID = 57002 WHERE LIQUIDATION_AFFECTATION_ID = 54002;

INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE, RECOIT_DE_REAFFECTATION_ID,
                                       DONNE_A_REAFFECTATION_ID) VALUES
  (57001, 54001, 'O', 57001, 57003),
  (57002, 54002, 'O', 57002, NULL),
  (57003, 54001, 'N', 57003, NULL);

INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES
  (57001, 1, 'O', 350), (57002, 1, 'O', 300), (57002, 46001, 'N', 200);

-- What those moves counted on the nomenclature: what arrives is mandated there, what leaves is
-- reaffected.
UPDATE NOMENCLATURES_MARCHES SET MANDATE_EPCP = MANDATE_EPCP + 350 + 300, REAFFECTE_EPCP = REAFFECTE_EPCP + 350
 WHERE NOMENCLATURE_MARCHE_ID = 1;
UPDATE NOMENCLATURES_MARCHES SET MANDATE_NON_PREVU = MANDATE_NON_PREVU + 200 WHERE NOMENCLATURE_MARCHE_ID = 46001;
