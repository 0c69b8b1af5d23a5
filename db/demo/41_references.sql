-- The reference lists of the demonstration: LYCEE CONDORCET's services, domains and activities come
-- with its nomenclature (predefined); a few of its own besides, its purchase procedures and
-- procurement headings, and the accounts its budget lines need.
UPDATE SERVICES_REFERENCES SET PREDEFINI = 'O' WHERE ETABLISSEMENT_ID = '0750001A';
UPDATE DOMAINES SET PREDEFINI = 'O' WHERE ETABLISSEMENT_ID = '0750001A' AND CODE = '0';
UPDATE ACTIVITES SET PREDEFINI = 'O' WHERE ETABLISSEMENT_ID = '0750001A' AND CODE = '0';

INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE,
                                 PREDEFINI, STOCK) VALUES
  (20, '0750001A', 'OPC', 'Opérations en capital', 'Z', 1, 'O', 'N'),
  (21, '0750001A', 'SFOR', 'Formation continue des adultes - actions conventionnées', 'S', 2, 'N', 'O');

INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, PREDEFINI) VALUES
  (20, '0750001A', 'LANGUES', 'Enseignement des langues vivantes', 'N'),
  (21, '0750001A', 'SPORT', 'Association sportive et éducation physique', 'N'),
  (22, '0750001A', 'VOYAGES', 'Voyages et sorties pédagogiques', 'N');

INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, SUBDIVISION, PREDEFINI,
                       RESERVE, SECTION) VALUES
  (20, '0750001A', '0CAP-', 'Opérations en capital', NULL, 'N', 'O', 'N', 'I'),
  (21, '0750001A', '0PAR-', 'Participations', NULL, 'N', 'O', 'N', 'F'),
  (22, '0750001A', '13FSE', 'Fonds social des élèves (Etat)', NULL, 'N', 'O', 'O', 'F'),
  (23, '0750001A', '13FSECOL', 'Fonds social collégien', NULL, 'O', 'N', 'O', 'F'),
  (24, '0750001A', '0VOYA', 'Voyages scolaires', NULL, 'N', 'N', NULL, NULL),
  (25, '0750001A', '2REGI', 'Dotation de la région', NULL, 'N', 'O', 'N', 'F');

INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, PREDEFINI) VALUES
  (1, '0750001A', 'MAPA', 'Marché à procédure adaptée', 'O'),
  (2, '0750001A', 'AO', 'Appel d''offres', 'O'),
  (3, '0750001A', 'GRE A GRE', 'Marché de gré à gré sans publicité', 'N');

INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES
  (1, '0750001A', 'FOUR1', 'Fournitures de bureau', 'F'),
  (2, '0750001A', 'ENTR1', 'Entretien des locaux', 'S');

INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID,
                                   PROCEDURE_ACHAT_ID) VALUES (1, '0750001A', 1, 1);

INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES
  (3, 6064, '0750001A'), (4, 6251, '0750001A');
ALTER TABLE gen_identifiant AUTO_INCREMENT = 1000;
