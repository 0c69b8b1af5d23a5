-- Demonstration suppliers: three hundred suppliers (ids 45001 to 45300, codes 00001B to 00300N)
-- with valid French bank details, every twenty-fifth sharing the account of the one before it; half
-- of them with a payee; LYCEE CONDORCET works with the first hundred and twenty, some with amounts
-- committed in the year; a few foodstuffs suppliers and a few paid by postal transfer. What is
-- liquidated for them follows the demonstration's liquidations.

INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, CODE_POSTAL, VILLE, ADRESSE1,
                          TELEPHONE, CONTACT, ALIMENTAIRE, DEMATERIALISE, IDENTIFIANT, RIB, DOMICILIATION, SEPA,
                          RIB_OK, DATE_MAJ, TRANSFERT_APPLICATION_EXTERNE)
WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300),
comptes AS (
  SELECT i, CASE WHEN MOD(i, 25) = 0 THEN i - 1 ELSE i END AS c FROM n
),
ribs AS (
  SELECT i, CONCAT('30004', LPAD(MOD(c * 7, 99999), 5, '0'), LPAD(c * 1013, 11, '0')) AS base FROM comptes
)
SELECT 45000 + r.i,
       CONCAT(LPAD(r.i, 5, '0'), SUBSTRING('ABCDEFGHJKLMNPRSTUVWXYZ', MOD(r.i, 23) + 1, 1)),
       CONCAT(ELT(MOD(r.i, 10) + 1, 'PAPETERIE', 'BOULANGERIE', 'LIBRAIRIE', 'ELECTRICITE', 'TRANSPORTS',
                  'NETTOYAGE', 'INFORMATIQUE', 'MOBILIER', 'PRIMEURS', 'PLOMBERIE'), ' ',
              ELT(MOD(r.i DIV 10, 10) + 1, 'DUPONT', 'MARTIN', 'BERNARD', 'PETIT', 'ROBERT', 'RICHARD', 'DURAND',
                  'LEROY', 'MOREAU', 'SIMON'), ' ', r.i),
       CASE WHEN MOD(r.i, 17) = 0 THEN 2 ELSE 1 END,
       LPAD(75001 + MOD(r.i, 20), 5, '0'),
       ELT(MOD(r.i, 4) + 1, 'PARIS', 'LYON', 'NANTES', 'LILLE'),
       CONCAT(r.i, ' RUE DES ECOLES'),
       CONCAT('01 45 ', LPAD(r.i, 2, '0'), ' 00 00'),
       ELT(MOD(r.i, 3) + 1, 'M. LEFEVRE', 'MME GARNIER', NULL),
       CASE WHEN MOD(r.i, 10) IN (1, 8) THEN 'O' ELSE 'N' END,
       CASE WHEN MOD(r.i, 9) = 0 THEN 'O' ELSE 'N' END,
       CASE WHEN MOD(r.i, 9) = 0 THEN CONCAT('SIRET', LPAD(r.i, 9, '0')) ELSE NULL END,
       CASE WHEN MOD(r.i, 17) = 0 THEN NULL
            ELSE CONCAT(r.base, LPAD(97 - MOD(89 * CAST(LEFT(r.base, 5) AS UNSIGNED) + 15 * CAST(MID(r.base, 6, 5) AS UNSIGNED)
                                         + 3 * CAST(RIGHT(r.base, 11) AS UNSIGNED), 97), 2, '0')) END,
       CASE WHEN MOD(r.i, 17) = 0 THEN NULL ELSE 'BNP PARIBAS PARIS' END,
       'N', 'O', '2024-01-15', 'N'
  FROM ribs r;

-- The IBAN of each French RIB (country FR = 15 27, check digits by MOD 97-10).
UPDATE FOURNISSEURS
   SET IBAN = CONCAT('FR', LPAD(98 - MOD(CAST(CONCAT(RIB, '152700') AS DECIMAL(65, 0)), 97), 2, '0'), RIB),
       BIC = 'BNPAFRPPXXX'
 WHERE FOURNISSEUR_ID BETWEEN 45001 AND 45300 AND RIB IS NOT NULL;

ALTER TABLE gen_numero_fournisseur AUTO_INCREMENT = 301;

INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, REFERENCE_CLIENT, SEUIL,
                                        ENGAGE_EN_COURS, ENGAGE_EXERCICE, LIQUIDE_EN_COURS, LIQUIDE_EXERCICE)
SELECT '0750001A', NUMERO, FOURNISSEUR_ID, CONCAT('CLT', FOURNISSEUR_ID - 45000), 0,
       0, 0, 0, 0
  FROM FOURNISSEURS WHERE FOURNISSEUR_ID BETWEEN 45001 AND 45120;

-- One payee for each of the first hundred and fifty suppliers, paid on his own account.
INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE)
SELECT FOURNISSEUR_ID, CONCAT('TIERS ', ELT(MOD(FOURNISSEUR_ID, 5) + 1, 'AFFACTURAGE', 'CESSIONNAIRE', 'SOUS-TRAITANT',
                                           'MANDATAIRE', 'FILIALE'), ' ', FOURNISSEUR_ID - 45000), VILLE
  FROM FOURNISSEURS WHERE FOURNISSEUR_ID BETWEEN 45001 AND 45150;
INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, DOMICILIATION, RIB, RIB_OK, SEPA, IBAN, BIC)
SELECT FOURNISSEUR_ID, FOURNISSEUR_ID, 1, 'CREDIT LYONNAIS', RIB, 'O', 'N', IBAN, BIC
  FROM FOURNISSEURS WHERE FOURNISSEUR_ID BETWEEN 45001 AND 45150 AND RIB IS NOT NULL;
