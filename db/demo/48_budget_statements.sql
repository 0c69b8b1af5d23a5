-- LYCEE CONDORCET's budget operations of 2018, for the statements and histories: the initial budget
-- of each budget line, a decision of the authorising officer for the sports equipment, a voted
-- modification decision (new resources for the stays abroad and the revenue line, a transfer from
-- the teaching line to the domain of school life), and an inscription d'office for the pupils' meals.
UPDATE OPERATIONS SET DATE_SAISIE = '2018-01-08', REFERENCE = 'Budget 2018' WHERE OPERATION_ID = 1;

INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT) VALUES
  (48001, 1, 1, 'R', 12000), (48002, 1, 2, 'R', 86000), (48003, 1, 3, 'R', 42000),
  (48004, 1, 4201, 'R', 8500), (48005, 1, 4202, 'R', 3000), (48006, 1, 4203, 'R', 14000),
  (48007, 1, 4204, 'R', 5200), (48008, 1, 4205, 'R', 160000), (48009, 1, 4206, 'R', 12000),
  (48010, 1, 4207, 'R', 22000), (48011, 1, 4209, 'R', 18000);

-- Code 11 is the decision of the authorising officer's own code.
INSERT IGNORE INTO CODES_OPERATIONS (CODE_OPERATION_ID, TYPE_OPERATION, EMETTEUR_PLUS_MOINS, LIBELLE) VALUES
  (11, 1, 'P', 'Décision de l''ordonnateur');
INSERT INTO CODES_OPERATIONS (CODE_OPERATION_ID, TYPE_OPERATION, EMETTEUR_PLUS_MOINS, LIBELLE) VALUES
  (48031, 4, 'M', 'Virement entre domaines'),
  (48039, 7, 'P', 'Inscription d''office');

INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, RESULTAT_CA_GLOBAL, RESULTAT_AC_GLOBAL)
  VALUES (48001, '0750001A', 2, 'I', '2018-02-20', 'A', 'A'),
         (48002, '0750001A', 3, 'V', '2018-03-29', 'A', 'A'),
         (48003, '0750001A', 4, 'O', '2018-04-16', 'A', 'A');

INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE, DATE_SAISIE, REFERENCE) VALUES
  (48001, '0750001A', 'D', '2018-02-12', 'DO 2 - équipements sportifs'),
  (48002, '0750001A', 'M', '2018-03-19', 'DBM 3 - ressources nouvelles'),
  (48003, '0750001A', 'M', '2018-03-19', 'DBM 3 - virement vie scolaire'),
  (48004, '0750001A', 'O', '2018-04-10', 'Inscription d''office - repas');
INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, CODE_OPERATION_ID, IO) VALUES
  (48001, 48001, 11, 'N'),
  (48002, 48002, 4202, 'N'),
  (48003, 48002, 48031, 'N'),
  (48004, 48003, 48039, 'O');
INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT) VALUES
  (48021, 48001, 4201, 'R', 600),
  (48022, 48002, 4203, 'R', 2500), (48023, 48002, 4209, 'R', 1500),
  (48024, 48003, 4207, 'E', 1200), (48025, 48003, 4204, 'R', 1200),
  (48026, 48004, 4205, 'R', 3000);
