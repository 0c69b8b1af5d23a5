-- The demonstration's procurement forecast: LYCEE CONDORCET and COLLEGE BALZAC follow one, each with a
-- validated version (n° 1) and a version in preparation, and a few procurement headings crossed with
-- their purchase procedures. What the expenses used of them follows the commitments, liquidations and
-- reaffectations of the demonstration, which raise the running totals as the programs do.
UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID IN ('0750001A', '0750002B');

INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES
  (46001, '0750001A', 'INFO1', 'Matériel informatique', 'F'),
  (46002, '0750001A', 'RESTO1', 'Denrées alimentaires', 'F'),
  (46003, '0750001A', 'TRAV1', 'Travaux de peinture', 'T'),
  (46011, '0750002B', 'FOUR1', 'Fournitures scolaires', 'F'),
  (46012, '0750002B', 'NETT1', 'Nettoyage des locaux', 'S');

INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, PREDEFINI) VALUES
  (46011, '0750002B', 'MAPA', 'Marché à procédure adaptée', 'O'),
  (46012, '0750002B', 'AO', 'Appel d''offres', 'O');

INSERT INTO VERSIONS_EPCP (VERSION_EPCP_ID, ETABLISSEMENT_ID, ETAT, NUMERO, DATE_VALIDATION) VALUES
  (46001, '0750001A', 'V', 1, '2018-01-15'),
  (46002, '0750001A', 'P', 0, '2018-05-02'),
  (46011, '0750002B', 'V', 1, '2018-01-22'),
  (46012, '0750002B', 'P', 0, '2018-05-02');

INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, PROCEDURE_ACHAT_ID)
VALUES
  (46001, '0750001A', 2, 1),
  (46002, '0750001A', 46001, 2),
  (46003, '0750001A', 46002, 1),
  (46004, '0750001A', 46003, 3),
  (46011, '0750002B', 46011, 46011),
  (46012, '0750002B', 46012, 46012);

INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP) VALUES
  (46001, 1, 5000), (46001, 46001, 6000), (46001, 46002, 40000), (46001, 46003, 15000), (46001, 46004, 0),
  (46002, 1, 5500), (46002, 46001, 6000), (46002, 46002, 45000), (46002, 46003, 16000), (46002, 46004, 20000),
  (46011, 46011, 4000), (46011, 46012, 9000),
  (46012, 46011, 4500), (46012, 46012, 9000);
