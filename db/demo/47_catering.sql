-- LYCEE CONDORCET's catering service as its budget preparation sent it: every line twice, the
-- budget-preparation copy (DRAVO 'O') and the working copy (DRAVO 'N') paired by their index. Two
-- pupil revenues (the boarders' number went from 45 to 50 since the preparation, so the working copy
-- differs) and one guest revenue, three charges shared by rate or amount per unit, a global charge of
-- 0 whose imputation is at 0, the food credit (index 99), other revenues assigned to the food
-- credit and not, an other expense, and the compatibility of the revenues' domain and activity with
-- their accounts. The working copy balances: revenues 220 000 = imputations 41 450 + food credit
-- 178 550, so the three prints run.

INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, OPERATION_EN_CAPITAL,
                                       ATTENUATION, RESERVE) VALUES
  (7062, '7062', 'Prestations d''hébergement', 'R', 'N', 'N', 'N'),
  (7441, '7441', 'Subventions de la région', 'R', 'N', 'N', 'N');
INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES
  (470001, 7062, '0750001A'), (470002, 7441, '0750001A');

INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE, UTILISATION) VALUES
  (470001, '0750001A', 'HEBERG', 'Hébergement et restauration', 'N', ' ');
INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE) VALUES
  (470001, '0750001A', '0SRH', 'Service de restauration', ' ', 'N');

INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION) VALUES
  ('HEBERG', '0SRH', '70', 'R'),
  ('HEBERG', '0SRH', '74', 'R');

INSERT INTO SRH (SRH_ID, ETABLISSEMENT_ID, TYPE_CHGFCT1, TYPE_CHGFCT2, TYPE_CHGFCT3, TYPE_CHGFCT4, CALC_CNMPR) VALUES
  (470001, '0750001A', 'TAUXMONT', 'TAUXMONT', 'TAUXMONT', 'GLOBAL', 'O');

-- Charges: the working copy 4701xx, the budget-preparation copy 4702xx.
INSERT INTO SRH_CHGFCT (SRH_CHGFCT_ID, SRH_ID, LIBELLE, TYPE_CHGFCT, MONTANT, INDEX_CHG, DRAVO) VALUES
  (470101, 470001, 'Eau et énergie', 1, 21300, 1, 'N'),
  (470102, 470001, 'Entretien', 1, 10650, 2, 'N'),
  (470103, 470001, 'Reversement', 1, 7500, 3, 'N'),
  (470104, 470001, 'Personnel', 2, 0, 4, 'N'),
  (470199, 470001, 'Crédit nourriture', 0, 178550, 99, 'N'),
  (470201, 470001, 'Eau et énergie', 1, 20550, 1, 'O'),
  (470202, 470001, 'Entretien', 1, 10275, 2, 'O'),
  (470203, 470001, 'Reversement', 1, 7350, 3, 'O'),
  (470204, 470001, 'Personnel', 2, 0, 4, 'O'),
  (470299, 470001, 'Crédit nourriture', 0, 172325, 99, 'O');

INSERT INTO SRH_RECETTES (SRH_RECETTE_ID, SRH_ID, LIBELLE, TYPE_RECETTE, CREDNOU, NBRJOURS, NBRREPASJOUR, NOMBRE, PRIXUNIT,
                          MONTANT, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, INDEX_ID, DRAVO) VALUES
  (470301, 470001, 'Demi-pensionnaires', 'E', NULL, 140, 1, 300, 400, 120000, 470001, 470001, 470001, 1, 'N'),
  (470302, 470001, 'Internes', 'E', NULL, 140, 3, 50, 1500, 75000, 470001, 470001, 470001, 2, 'N'),
  (470303, 470001, 'Commensaux', 'C', NULL, 0, 1, 4000, 4.50, 18000, 470001, 470001, 470001, 3, 'N'),
  (470304, 470001, 'Subvention de la région', 'A', 'O', 0, 0, 0, 0, 5000, 470001, 470001, 470002, 4, 'N'),
  (470305, 470001, 'Ventes de repas à des tiers', 'A', 'N', 0, 0, 0, 0, 2000, 470001, 470001, 470001, 5, 'N'),
  (470401, 470001, 'Demi-pensionnaires', 'E', NULL, 140, 1, 300, 400, 120000, 470001, 470001, 470001, 1, 'O'),
  (470402, 470001, 'Internes', 'E', NULL, 140, 3, 45, 1500, 67500, 470001, 470001, 470001, 2, 'O'),
  (470403, 470001, 'Commensaux', 'C', NULL, 0, 1, 4000, 4.50, 18000, 470001, 470001, 470001, 3, 'O'),
  (470404, 470001, 'Subvention de la région', 'A', 'O', 0, 0, 0, 0, 5000, 470001, 470001, 470002, 4, 'O'),
  (470405, 470001, 'Ventes de repas à des tiers', 'A', 'N', 0, 0, 0, 0, 2000, 470001, 470001, 470001, 5, 'O');

-- The shares: 10 % and 5 % of every rationnaire revenue, an amount per unit for the pupils; both
-- copies point to the working revenue and charge.
INSERT INTO SRH_RECETTES_CHGFCT (SRH_RECETTE_CHGFCT_ID, SRH_RECETTE_ID, SRH_CHGFCT_ID, MONTANT, TAUX, INDEX_ID, DRAVO) VALUES
  (470501, 470301, 470101, 0, 10, 1, 'N'), (470502, 470302, 470101, 0, 10, 2, 'N'), (470503, 470303, 470101, 0, 10, 3, 'N'),
  (470504, 470301, 470102, 0, 5, 4, 'N'), (470505, 470302, 470102, 0, 5, 5, 'N'), (470506, 470303, 470102, 0, 5, 6, 'N'),
  (470507, 470301, 470103, 20, 0, 7, 'N'), (470508, 470302, 470103, 30, 0, 8, 'N'),
  (470601, 470301, 470101, 0, 10, 1, 'O'), (470602, 470302, 470101, 0, 10, 2, 'O'), (470603, 470303, 470101, 0, 10, 3, 'O'),
  (470604, 470301, 470102, 0, 5, 4, 'O'), (470605, 470302, 470102, 0, 5, 5, 'O'), (470606, 470303, 470102, 0, 5, 6, 'O'),
  (470607, 470301, 470103, 20, 0, 7, 'O'), (470608, 470302, 470103, 30, 0, 8, 'O');

INSERT INTO SRH_DEPENSES (SRH_DEPENSE_ID, SRH_ID, LIBELLE, MONTANT, INDEX_ID, DRAVO) VALUES
  (470701, 470001, 'Petit matériel de cuisine', 2000, 1, 'N'),
  (470702, 470001, 'Petit matériel de cuisine', 2000, 1, 'O');

-- The distribution of the charges and of the other expense, both copies on the working owner.
INSERT INTO SRH_IMPUTATIONS (SRH_IMPUTATION_ID, SRH_CHGFCT_ID, SRH_DEPENSE_ID, DOMAINE_ID, ACTIVITE_ID, MONTANT, INDEX_ID,
                             DRAVO) VALUES
  (470801, 470101, NULL, 4203, 4203, 21300, 1, 'N'),
  (470802, 470102, NULL, 4203, 4203, 10650, 2, 'N'),
  (470803, 470103, NULL, 4203, 4204, 7500, 3, 'N'),
  (470804, 470104, NULL, 4203, 4204, 0, 4, 'N'),
  (470805, NULL, 470701, 4203, 4203, 2000, 1, 'N'),
  (470901, 470101, NULL, 4203, 4203, 20550, 1, 'O'),
  (470902, 470102, NULL, 4203, 4203, 10275, 2, 'O'),
  (470903, 470103, NULL, 4203, 4204, 7350, 3, 'O'),
  (470904, 470104, NULL, 4203, 4204, 0, 4, 'O'),
  (470905, NULL, 470701, 4203, 4203, 2000, 1, 'O');
