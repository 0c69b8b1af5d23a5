-- The demonstration budgets the budget-line pickers and frames show: LYCEE CONDORCET's domains,
-- activities and accounts get their reserve letters, a few more budget lines whose counters the
-- demonstration's documents move (and with them their services' credits and movements, which the
-- base keeps from the lines), and one budget modification decision not yet validated; COLLEGE
-- BALZAC gets a small budget of its own, where the bursar (INTENDANT) is restricted to the service AP
-- and the domain of teaching.

UPDATE SERVICES_REFERENCES SET TYPE_SERVICE = 'G' WHERE TYPE_SERVICE IS NULL;

UPDATE DOMAINES SET RESERVE = 'N', UTILISATION = ' ' WHERE DOMAINE_ID IN (1, 2);
UPDATE ACTIVITES SET RESERVE = 'N' WHERE ACTIVITE_ID IN (1, 2);
UPDATE ACTIVITES SET UTILISATION = ' ' WHERE ACTIVITE_ID = 2;

INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, OPERATION_EN_CAPITAL,
                                       ATTENUATION, RESERVE) VALUES
  (6011, '6011', 'Achats de denrées', 'D', 'N', 'N', 'N'),
  (6063, '6063', 'Fournitures d''entretien', 'D', 'N', 'N', 'N'),
  (6068, '6068', 'Autres matières et fournitures', 'D', 'N', 'N', 'N'),
  (6251, '6251', 'Voyages et déplacements', 'D', 'N', 'N', 'N'),
  (6588, '6588', 'Charges internes', 'D', 'N', 'N', 'O'),
  (2184, '2184', 'Mobilier', 'D', 'O', 'N', 'N'),
  (7067, '7067', 'Participations des familles', 'R', 'N', 'N', 'N');

-- (LYCEE CONDORCET's 6251 is the reference lists' own account 4; its revenue account is the State's
-- subsidies 7411, which general accounting's chart knows.)
INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES
  (4201, 6011, '0750001A'), (4202, 6063, '0750001A'), (4204, 6588, '0750001A'),
  (4205, 7411, '0750001A'), (4206, 2184, '0750001A'),
  (4211, 6068, '0750002B'), (4212, 6063, '0750002B'), (4213, 6251, '0750002B'), (4214, 7067, '0750002B');

INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE, UTILISATION) VALUES
  (4201, '0750001A', 'EPS', 'Éducation physique et sportive', 'N', ' '),
  (4202, '0750001A', 'VIESCO', 'Vie scolaire et éducative', 'N', ' '),
  (4203, '0750001A', 'RESTO', 'Restauration des élèves', 'O', 'D'),
  (4211, '0750002B', '0', 'Domaine général', 'N', ' '),
  (4212, '0750002B', 'ENSEIG', 'Enseignement général', 'N', ' '),
  (4213, '0750002B', 'SORTIE', 'Sorties et séjours', 'N', ' ');

INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE) VALUES
  (4201, '0750001A', '13EPS', 'Équipements sportifs', 'D', 'N'),
  (4202, '0750001A', '12VOY', 'Séjours pédagogiques à l''étranger', 'D', 'N'),
  (4203, '0750001A', '0DENR', 'Denrées alimentaires', 'D', 'O'),
  (4204, '0750001A', '0CINT', 'Charges internes', 'D', 'M'),
  (4205, '0750001A', '13FIN', 'Financements de l''État', 'R', 'N'),
  (4206, '0750001A', '0FONC', 'Fonctionnement général', ' ', 'N'),
  (4211, '0750002B', '0', 'Activité générale', ' ', 'N'),
  (4212, '0750002B', '13MAT', 'Matériel pédagogique', 'D', 'N'),
  (4213, '0750002B', '12THE', 'Théâtre et éducation artistique', 'D', 'N'),
  (4214, '0750002B', '12SEJ', 'Séjours à l''étranger', 'D', 'N');

-- Which accounts a domain and activity may carry (activity cut to five characters, account prefix).
INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION) VALUES
  ('RESTO', '0DENR', '6011', 'D'),
  ('RESTO', '0CINT', '6588', 'D'),
  ('VIESC', '0CINT', '6588', 'D'),
  ('0', '0FONC', '60', 'D'),
  ('0', '0FONC', '62', 'D'),
  ('0', '0', '60', 'D'),
  ('0', '0', '70', 'R'),
  ('0', '13FIN', '741', 'R');

INSERT INTO SERVICES_DOMAINES (SERVICE_CODE, DOMAINE_CODE) VALUES ('AP', 'RESTO'), ('ALO', 'EPS');
INSERT INTO SERVICES_ACTIVITES (SERVICE_CODE, ACTIVITE_CODE) VALUES ('VE', '0DENR');

-- LYCEE CONDORCET's further budget lines (expense lines per account, a revenue line). The expense
-- counters start at zero: the demonstration's commitments, liquidations, mandates and reversements
-- move them.
INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE,
                         REVERSEMENTS, RECETTES_BRUTES, ANNULATIONS_RECETTES, RECETTES_EN_COURS) VALUES
  (4201, 1, 4201, 4201, 4202, 'O', 8500, 0, 0, 0, 0),
  (4202, 1, 4201, 4201, 1, 'O', 3000, 0, 0, 0, 0),
  (4203, 1, 2, 4202, 4, 'O', 14000, 0, 0, 0, 0),
  (4204, 2, 4202, 4206, 1, 'O', 5200, 0, 0, 0, 0),
  (4205, 4, 4203, 4203, 4201, 'O', 160000, 0, 0, 0, 0),
  (4206, 4, 4203, 4204, 4204, 'O', 12000, 0, 0, 0, 0),
  (4207, 3, 1, 4206, 4202, 'O', 22000, 0, 0, 0, 0),
  (4208, 3, 1, 4206, 4206, 'N', 0, 0, 0, 0, 0),
  (4209, 5, 1, 4205, 4205, 'O', 18000, 0, 6000, 250, 1500);

-- A budget modification decision voted but not validated: it moves 1 000,00 from the sports
-- equipment (AP / EPS / 13EPS) to the stays abroad (AP / SCIENCES / 12VOY).
INSERT INTO CODES_OPERATIONS (CODE_OPERATION_ID, TYPE_OPERATION, EMETTEUR_PLUS_MOINS, LIBELLE) VALUES
  (4201, 3, 'M', 'Virement entre lignes'),
  (4202, 2, 'P', 'Ressources nouvelles');
INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, RESULTAT_CA_GLOBAL, RESULTAT_AC_GLOBAL)
  VALUES (4201, '0750001A', 1, 'V', NULL, 'A', 'A');
INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE, DATE_SAISIE, REFERENCE) VALUES
  (4201, '0750001A', 'M', '2018-05-14', 'DBM 1 - virement');
INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, CODE_OPERATION_ID, IO) VALUES (4201, 4201, 4201, 'N');
INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT) VALUES
  (4201, 4201, 4201, 'E', 1000),
  (4202, 4201, 4203, 'R', 1000);

-- COLLEGE BALZAC: services, budget lines, and the bursar's restriction to AP and ENSEIG.
INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) VALUES
  (4211, '0750002B', 'AP', 'Activités pédagogiques', 'G', 1),
  (4212, '0750002B', 'VE', 'Vie de l''élève', 'G', 2),
  (4213, '0750002B', 'ALO', 'Administration et logistique', 'G', 3);
INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES
  (4211, 4211, 'D'),
  (4212, 4212, 'D'),
  (4213, 4213, 'D'),
  (4214, 4211, 'R');
INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) VALUES
  (4211, 4211, 4212, 4212, 4211, 'O', 9000),
  (4212, 4211, 4212, 4213, 4213, 'O', 4000),
  (4213, 4211, 4213, 4214, 4213, 'O', 5000),
  (4214, 4212, 4211, 4211, 4211, 'O', 6000),
  (4215, 4213, 4211, 4211, 4212, 'O', 52000);
UPDATE ACCEDE SET RESTRICTION_SERVICE_ID = 4201, RESTRICTION_DOMAINE_ID = 4201
 WHERE UTILISATEUR_ID = 2 AND ETABLISSEMENT_ID = '0750002B';
INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (4201, 4211);
INSERT INTO PROFILS_POUR_DOMAINES (RESTRICTION_DOMAINE_ID, DOMAINE_ID) VALUES (4201, 4212);
