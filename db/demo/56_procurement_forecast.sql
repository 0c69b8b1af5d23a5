-- The forecast's history at LYCEE CONDORCET: before the validated version (now n° 2) came an archived
-- n° 1 of the previous spring, with its own lines; the version in preparation stays the latest.


UPDATE VERSIONS_EPCP SET NUMERO = 2 WHERE VERSION_EPCP_ID = 46001;
INSERT INTO VERSIONS_EPCP (VERSION_EPCP_ID, ETABLISSEMENT_ID, ETAT, NUMERO, DATE_VALIDATION) VALUES
  (5601, '0750001A', 'A', 1, '2017-05-12');

INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP) VALUES
  (5601, 1, 4000), (5601, 46001, 5000), (5601, 46002, 30000), (5601, 46003, 12000);

-- What the year's expenses used outside the forecast on the works heading.
UPDATE NOMENCLATURES_MARCHES SET ENGAGE_NON_PREVU = 640, LIQUIDE_NON_PREVU = 210.50
 WHERE NOMENCLATURE_MARCHE_ID = 46004;
