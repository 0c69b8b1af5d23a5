-- Demonstration agency: the accounting agency LYCEE CONDORCET (0750001A) with two attached
-- establishments, and its users. Passwords are stored as argon2id hashes of the password in capitals
-- (the suite's password convention); the demonstration passwords are:
--   TORVANE    admin      the administration program's administrator
--   ADMIN      admin      agent comptable: every action of the general-accounting program, read and
--                         write, on the agency and both establishments (special profile)
--   INTENDANT  intendant  bursar of COLLEGE BALZAC: consultation, with entries and receipts in update

INSERT INTO MINISTERE (MINISTERE_ID, LIBELLE, LIBELLE_ABREGE)
VALUES (1, 'Ministère de l''Education nationale', 'MEN');

INSERT INTO ACADEMIES (ACADEMIE_ID, LIBELLE) VALUES ('01', 'Paris');

INSERT INTO REGIONS (REGION_ID, LIBELLE) VALUES (11, 'Ile-de-France');

INSERT INTO DEPARTEMENTS (DEPARTEMENT_ID, LIBELLE, URLBARVEL) VALUES ('075', 'Paris', NULL);

INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, COLLECTIVITE, LIBELLE, REGION_ID, DEPARTEMENT_ID) VALUES
  (1, 'REGION', 'Région Ile-de-France', 11, '075'),
  (2, 'DEPARTEMENT', 'Ville de Paris', 11, '075');

INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, ACADEMIE_ID, MINISTERE_ID, COLLECTIVITE_ID,
                            PATRONYME, PATRONYME_ABREGE, GESTIONNAIRE, CHEF_ETABLISSEMENT, COMPTABLE,
                            LIBELLE_COMPTABLE, ADRESSE1, CODE_POSTAL, VILLE, TELEPHONE, COMPTA_GENE, COMPTA_BUD,
                            TYPE_STRUCTURE, LETTRE_ENCAISSEMENTS, PAIEMENT_EX_ANT)
VALUES
  ('0750001A', 1, '0750001A', '01', 1, 1, 'LYCEE CONDORCET', 'CONDORCET', 'Mme MARTIN', 'M. BERNARD',
   'M. DUPONT', 'Agent comptable', '8 rue du Havre', '75009', 'PARIS', '0140000001', 'O', 'O', 1, 'A', 'N'),
  ('0750002B', 2, '0750001A', '01', 1, 2, 'COLLEGE BALZAC', 'BALZAC', 'M. PETIT', 'Mme LEROY',
   NULL, NULL, '118 boulevard Bessières', '75017', 'PARIS', '0140000002', 'O', 'O', 2, 'B', 'N'),
  ('0750003C', 3, '0750001A', '01', 1, 2, 'COLLEGE VICTOR HUGO', 'V. HUGO', 'M. ROUX', 'M. GARNIER',
   NULL, NULL, '27 rue de Sévigné', '75003', 'PARIS', '0140000003', 'O', 'O', 2, 'C', 'N');

-- The body that keeps the agency's deposit account: its code and IBAN go into the SEPA transfer file.
INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN)
VALUES (1, 'DRFIP PARIS', '0750090', 'FR6630001000640000000012345');

-- The agency's postal account (CCP), from which the agency settles its payments, by SEPA file or by the
-- 240-character file (its Banque de France branch, remitter and clearing label); each college settles
-- from a treasury account of its own, kept by the same body.
INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, LIBELLE, EMETTEUR, DOMICILIATION, TENEUR,
                            TENEUR_ID, ACCORD_TPG, CCP_TRESOR, MONTANT_MAX, IBAN, BIC, GUICHET_BDF, REMETTANT_BDF,
                            COMPENSATION_BDF)
VALUES (1, '0750001A', '30041000010123456K02091', 'CCP LYCEE CONDORCET', '000001', 'LA BANQUE POSTALE PARIS',
        'LA BANQUE POSTALE', 1, 'N', 'C', 0, 'FR0630041000010123456K02091', 'PSSTFRPPPAR', '75000', '750001',
        'PARIS COMPENSATION'),
       (2, '0750002B', '10071750000000200002521', 'TRESOR COLLEGE BALZAC', '000002', 'DRFIP PARIS',
        'DRFIP PARIS', 1, 'N', 'T', 0, 'FR7610071750000000200002521', 'TRPUFRP1', '75000', '750002',
        'PARIS COMPENSATION'),
       (3, '0750003C', '10071750000000300003507', 'TRESOR COLLEGE VICTOR HUGO', '000003', 'DRFIP PARIS',
        'DRFIP PARIS', 1, 'N', 'T', 0, 'FR7610071750000000300003507', 'TRPUFRP1', '75000', '750003',
        'PARIS COMPENSATION');

-- The three keep general accounts, so they take receipts too (the receipts flag follows the general one):
-- the receivables' reception and the receipt windows offer only such establishments.
UPDATE ETABLISSEMENTS SET ENCAISSEMENTS = COMPTA_GENE WHERE AGENCE_ID = '0750001A';

UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 1 WHERE ETABLISSEMENT_ID = '0750001A';
UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 2 WHERE ETABLISSEMENT_ID = '0750002B';
UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 3 WHERE ETABLISSEMENT_ID = '0750003C';

INSERT INTO AGENCES (AGENCE_ID, CCP_ID) VALUES ('0750001A', 1);

INSERT INTO PROFILS (PROFIL_ID, LIBELLE, PREDEFINI, SPECIAL) VALUES
  (1, 'Agent comptable', 'O', 'O'),
  (2, 'Gestionnaire', 'O', 'N');

-- The agent comptable may do everything; the bursar consults, and keeps the entries and receipts.
INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES)
SELECT 1, LIGNE_MENU_ID, 1 FROM LIGNES_MENUS WHERE MODULE_ID = 2;

INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES)
SELECT 2, LIGNE_MENU_ID,
       CASE WHEN NAME IN ('ActionSaisieEcritures', 'ActionBrouillardEcritures', 'ActionCreancesSaisie',
                          'ActionEncaissementsSaisie') THEN 1 ELSE 0 END
  FROM LIGNES_MENUS
 WHERE MODULE_ID = 2
   AND NAME IN ('ActionPlanComptable', 'ActionModesPaiement', 'ActionVisuBudgetLedrin', 'ActionSaisieEcritures',
                'ActionBrouillardEcritures', 'ActionJournalGeneral', 'ActionBalance', 'ActionFicheCompte',
                'ActionCreancesSaisie', 'ActionEncaissementsSaisie', 'ActionHistoEncaissements');

INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES
  (0, 'TORVANE', '$argon2id$v=19$m=65536,t=2,p=1$bipNuOmbVf+k9aenaVylfA$0bs6xuLFGrFa24NmLCg8p+4eQyUfaACVjf7ylY5qfdE'),
  (1, 'ADMIN', '$argon2id$v=19$m=65536,t=2,p=1$UJtnx86h02NzDv7sZ7ot3Q$WiDkogu6hm1MTSmSYE6wxWnhh2t0Lwsdokq93JrZMO4'),
  (2, 'INTENDANT', '$argon2id$v=19$m=65536,t=2,p=1$MZiUwmsBTwZ1YZFcY3W+wg$uqj+Y+xErJjB1jbK89eIReSRhQyxwu7E4VMgNiFUNdY');

INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES
  (1, '0750001A', 1),
  (1, '0750002B', 1),
  (1, '0750003C', 1),
  (2, '0750002B', 2);

-- The agency's three terms of the school year, whose dates receipts and receivables need.
INSERT INTO TRIMESTRES (TRIMESTRE_ID, DEBUT) VALUES (1, '2018-01-01'), (2, '2018-04-01'), (3, '2018-09-01');
