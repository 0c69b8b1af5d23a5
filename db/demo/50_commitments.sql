-- The demonstration's commitments. LYCEE CONDORCET: commitments typed by hand (one split over the
-- procurement nomenclature, one on two services, so listed twice), two coming from supply orders of
-- the series "BC" (one split), and one already closed. COLLEGE BALZAC: two commitments, one of them on
-- the domain SORTIE, which the bursar (INTENDANT) does not see. The budget lines' and suppliers'
-- counters follow the lines through the triggers; the nomenclature's totals are raised here as the
-- commitment windows would.

INSERT INTO SERIES (SERIE_ID, ETABLISSEMENT_ID, ENGAGEMENT) VALUES (50001, '0750001A', 'O');
INSERT INTO APPROVISIONNEMENTS (APPROVISIONNEMENT_ID, SERIE_ID, CONFIRME) VALUES (50001, 50001, 'O'), (50002, 50001, 'O');

INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, FOURNISSEUR_ID,
                         LIQUIDATION_TOTALE, MARCHE, APPROVISIONNEMENT_ID) VALUES
  (50001, '0750001A', 'E18001', '2018-02-05', 'Postes informatiques du CDI', 45003, 'N', 'O', NULL),
  (50002, '0750001A', 'E18002', '2018-02-19', 'Fournitures de bureau', 45006, 'N', 'N', NULL),
  (50003, '0750001A', 'E18003', '2018-03-07', 'Ballons et chasubles', 45009, 'N', 'N', NULL),
  (50004, '0750001A', 'BC-12', '2018-03-22', 'Denrées de mars', 45012, 'N', 'N', 50001),
  (50005, '0750001A', 'BC-13', '2018-04-03', 'Vidéoprojecteurs', 45015, 'N', 'O', 50002),
  (50006, '0750001A', 'E18004', '2018-01-12', 'Voyage à Berlin (soldé)', 45018, 'O', 'N', NULL),
  (50011, '0750002B', 'B001', '2018-03-01', 'Cahiers et manuels', 45021, 'N', 'N', NULL),
  (50012, '0750002B', 'B002', '2018-03-15', 'Sortie au théâtre', 45024, 'N', 'N', NULL);

INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) VALUES
  (50001, 4201, 1450, 1450),
  (50001, 4203, 2200, 2200),
  (50002, 4204, 380.50, 380.50),
  (50003, 4201, 640, 640),
  (50003, 4207, 215.90, 215.90),
  (50004, 4205, 1850, 1850),
  (50005, 2, 3600, 3600),
  (50006, 4203, 0, 0),
  (50011, 4211, 300, 300),
  (50012, 4213, 540, 540);

INSERT INTO ENGAGEMENT_SUR_MARCHE (ENGAGEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES
  (50001, 46002, 'O', 3000),
  (50001, 1, 'N', 650),
  (50005, 46002, 'O', 3600);
UPDATE NOMENCLATURES_MARCHES SET ENGAGE_EPCP = ENGAGE_EPCP + 6600 WHERE NOMENCLATURE_MARCHE_ID = 46002;
UPDATE NOMENCLATURES_MARCHES SET ENGAGE_NON_PREVU = ENGAGE_NON_PREVU + 650 WHERE NOMENCLATURE_MARCHE_ID = 1;
