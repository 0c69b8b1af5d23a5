-- LYCEE CONDORCET's decisions as the decision windows show them: the operations numbered in the order
-- they were entered, their lines numbered emitting lines first, the decisions' edition letters, and
-- two operations still being entered: a decision of the authorising officer (a grant for school life)
-- and a transfer inside the administration service for the board's information.
UPDATE OPERATIONS_DBM SET NUMERO = 1 WHERE OPERATION_ID = 48001;
UPDATE OPERATIONS_DBM SET NUMERO = 2 WHERE OPERATION_ID = 48002;
UPDATE OPERATIONS_DBM SET NUMERO = 3 WHERE OPERATION_ID = 48003;
UPDATE OPERATIONS_DBM SET NUMERO = 4 WHERE OPERATION_ID = 48004;
UPDATE OPERATIONS_DBM SET NUMERO = 5 WHERE OPERATION_ID = 4201;

UPDATE LIGNES_OPERATIONS SET NUMERO = 1 WHERE LIGNE_OPERATION_ID IN (48021, 48022, 48024, 48026, 4201);
UPDATE LIGNES_OPERATIONS SET NUMERO = 2 WHERE LIGNE_OPERATION_ID IN (48023, 48025, 4202);

-- Applied decisions keep the credit each line had before them.
UPDATE LIGNES_OPERATIONS SET RAPPEL = 8500 WHERE LIGNE_OPERATION_ID = 48021;
UPDATE LIGNES_OPERATIONS SET RAPPEL = 14000 WHERE LIGNE_OPERATION_ID = 48022;
UPDATE LIGNES_OPERATIONS SET RAPPEL = 18000 WHERE LIGNE_OPERATION_ID = 48023;
UPDATE LIGNES_OPERATIONS SET RAPPEL = 22000 WHERE LIGNE_OPERATION_ID = 48024;
UPDATE LIGNES_OPERATIONS SET RAPPEL = 5200 WHERE LIGNE_OPERATION_ID = 48025;
UPDATE LIGNES_OPERATIONS SET RAPPEL = 160000 WHERE LIGNE_OPERATION_ID = 48026;

INSERT INTO REGROUPEMENTS_DBM_INFO (REGROUPEMENT_DBM_INFO_ID, EDITION_CA) VALUES (65001, 'A');
UPDATE DBM SET EDITION_CA = 'A', EDITION_AC = 'N', REGROUPEMENT_DBM_INFO_ID = 65001, DATE_RESULTAT_CA = '2018-03-01'
 WHERE DBM_ID = 48001;
UPDATE DBM SET EDITION_CA = 'A', EDITION_AC = 'A', DATE_RESULTAT_CA = '2018-03-22' WHERE DBM_ID IN (48002, 4201);
UPDATE DBM SET NUMERO = -1, EDITION_CA = 'A', EDITION_AC = 'N' WHERE DBM_ID = 48003;

-- The demo's own operation codes take the rules of the codes they stand for.
UPDATE CODES_OPERATIONS SET INFO_VOTE = 'V', SERVICE_EMETTEUR = 'T', SERVICE_RECEPTEUR = 'T', RECETTE_DEPENSE = 'O'
 WHERE CODE_OPERATION_ID IN (4201, 4202, 48031);
UPDATE CODES_OPERATIONS SET INFO_VOTE = 'V', SERVICE_EMETTEUR = 'T', SERVICE_RECEPTEUR = 'T', EMETTRICE = 'N'
 WHERE CODE_OPERATION_ID = 48039;

INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE, DATE_SAISIE, REFERENCE) VALUES
  (65001, '0750001A', 'D', '2018-06-04', 'Subvention région vie scolaire'),
  (65002, '0750001A', 'M', '2018-06-05', 'Virement vers le mobilier');
INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, CODE_OPERATION_ID, IO, NUMERO, RECETTE_DEPENSE) VALUES
  (65001, NULL, 11, 'N', 6, NULL),
  (65002, NULL, 33, 'N', 7, 'D');
INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT, NUMERO) VALUES
  (65001, 65001, 4209, 'E', 500, 1),
  (65002, 65001, 4204, 'R', 500, 2),
  (65003, 65002, 4207, 'E', 200, 1),
  (65004, 65002, 4208, 'R', 200, 2);

-- The vote DBM was accepted by the board and agreed by the authorities; the working capital at the
-- last financial account and the withdrawals already authorised.
UPDATE DBM SET RESULTAT_CA_GLOBAL = 'A', RESULTAT_AC_GLOBAL = 'A', CAF_IAF_RAPPEL = 0, OP_INV_RESSOURCES = 0,
               ALIEN_RESSOURCES = 0 WHERE DBM_ID = 48002;
INSERT INTO FONDS_ROULEMENT (FOND_ID, ETABLISSEMENT_ID, PRELEV_AUTORISE, COMPTE_FINANCIER) VALUES
  (65001, '0750001A', 12000, 185000);

-- What the executory budget's reception brought: the national domains and activities the
-- establishment's lists take as predefined, and the job tables of the budget's annexes (employers'
-- functions, categories, jobs in full-time equivalents and their amounts).
INSERT INTO DOMAINES_REFERENCES (DOMAINE_REFERENCE_ID, CODE, LIBELLE, UTILISATION, RESERVE) VALUES
  (1, 'LANGUES', 'Enseignement des langues vivantes', NULL, 'N'),
  (2, 'SPORT', 'Association sportive et éducation physique', NULL, 'N');
INSERT INTO ACTIVITES_REFERENCES (ACTIVITE_REFERENCE_ID, CODE, LIBELLE, UTILISATION, RESERVE) VALUES
  (1, '0CAP-', 'Opérations en capital', NULL, 'N'),
  (2, '0PAR-', 'Participations', NULL, 'N'),
  (3, '13FSE', 'Fonds social des élèves (Etat)', NULL, 'O'),
  (4, '2REGI', 'Dotation de la région', NULL, 'N');

INSERT INTO FONCTIONS_EMPLOYEUR (ETABLISSEMENT_ID, EMPLOYEUR, LIBELLE) VALUES
  ('0750001A', 'ETAT', 'Administration et gestion'),
  ('0750001A', 'REGION', 'Restauration et hébergement');
INSERT INTO CATEGORIES_EMPLOI (ETABLISSEMENT_ID, FONCTION, LIBELLE, PREDEFINI) VALUES
  ('0750001A', 'Administration et gestion', 'Adjoint administratif', 'O'),
  ('0750001A', 'Restauration et hébergement', 'Agent de restauration', 'O'),
  ('0750001A', 'Restauration et hébergement', 'Contrat aidé', 'N');
INSERT INTO EMPLOIS (ETABLISSEMENT_ID, FONCTION, CATEGORIE, NOMBRE) VALUES
  ('0750001A', 'Administration et gestion', 'Adjoint administratif', 2),
  ('0750001A', 'Restauration et hébergement', 'Agent de restauration', 4.5),
  ('0750001A', 'Restauration et hébergement', 'Contrat aidé', 1);
INSERT INTO EMPLOIS_FONCTION (ETABLISSEMENT_ID, FONCTION, MONTANT) VALUES
  ('0750001A', 'Restauration et hébergement', 18500);
INSERT INTO EMPLOIS_EMPLOYEUR (ETABLISSEMENT_ID, EMPLOYEUR, MONTANT, OBS) VALUES
  ('0750001A', 'REGION', 18500, 'Contrat aidé financé sur les crédits de la restauration');
