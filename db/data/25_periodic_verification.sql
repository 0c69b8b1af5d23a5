-- What the periodic verification reads of the reference chart: the roots that give the accounts the
-- function and authorisation codes its controls look for (directions of balances, tolerances and
-- blocking accounts, treasury and internal transfers, working capital and self-financing capacity,
-- fixed assets, subsidies, the opening balance, prior exercises, the allocation of the result), with
-- their exceptions; the cross-class equalities, the fixed assets' depreciation accounts and the
-- stock-variation pairs.

INSERT INTO RACINES (RACINE_ID, RACINE, RACINE_EXCEPTION_1, RACINE_EXCEPTION_2, COMPTE_VAVUV_ID) VALUES
  (101, '40', '4091', NULL, NULL),
  (102, '28', NULL, NULL, NULL),
  (103, '10', NULL, NULL, NULL),
  (104, '131', NULL, NULL, NULL),
  (105, '1391', NULL, NULL, NULL),
  (106, '411', '4116', NULL, NULL),
  (107, '5311', NULL, NULL, NULL),
  (108, '5151', NULL, NULL, NULL),
  (109, '512', NULL, NULL, NULL),
  (110, '5111', NULL, NULL, NULL),
  (111, '5112', NULL, NULL, NULL),
  (112, '581', NULL, NULL, NULL),
  (113, '4664', NULL, NULL, NULL),
  (114, '4686', NULL, NULL, NULL),
  (115, '120', NULL, NULL, NULL),
  (116, '129', NULL, NULL, NULL),
  (117, '1068', NULL, NULL, NULL),
  (118, '110', NULL, NULL, NULL),
  (119, '119', NULL, NULL, NULL),
  (120, '21', '211', '217', NULL),
  (121, '20', NULL, NULL, NULL),
  (122, '23', NULL, NULL, NULL),
  (123, '27', NULL, NULL, NULL),
  (124, '15', NULL, NULL, NULL),
  (125, '165', NULL, NULL, NULL),
  (126, '68', NULL, NULL, NULL),
  (127, '675', NULL, NULL, NULL),
  (128, '776', NULL, NULL, NULL),
  (129, '777', NULL, NULL, NULL),
  (130, '78', NULL, NULL, NULL),
  (131, '775', NULL, NULL, NULL),
  (132, '4191', NULL, NULL, NULL),
  (133, '181', NULL, NULL, NULL),
  (134, '5411', NULL, NULL, NULL),
  (135, '5421', NULL, NULL, NULL),
  (136, '4091', NULL, NULL, NULL);

INSERT INTO FONCTION_RACINE (RACINE_ID, FONCTION_ID) VALUES
  (104, 'SUBIN'), (105, 'AMFIN'),
  (107, 'TRESO'), (108, 'TRESO'), (109, 'TRESO'), (110, 'TRESO'), (111, 'TRESO'), (134, 'TRESO'), (135, 'TRESO'),
  (113, 'PMECR'),
  (114, 'RCEXA'),
  (115, 'EXCED'), (116, 'DEFIC'), (117, 'AFRES'), (118, 'AFRES'), (119, 'AFRES'),
  (133, 'LIAET');

INSERT INTO AUTORISE_RACINE (RACINE_ID, AUTORISATION_ID) VALUES
  -- balances that must not be debit (suppliers, depreciation, equity, subsidies, deposits received)
  (101, 'SNDEB'), (101, 'SDEBT'), (102, 'SNDEB'), (102, 'SBLQ'), (103, 'SNDEB'), (103, 'SBLQ'), (104, 'SNDEB'),
  (113, 'SNDEB'), (125, 'SNDEB'), (132, 'SNDEB'), (132, 'SCRDT'),
  -- balances that must not be credit (families, treasury, the share of subsidies taken to the result)
  (105, 'SNCRD'), (106, 'SNCRD'), (106, 'SCRDT'), (107, 'SNCRD'), (107, 'SBLQ'), (108, 'SNCRD'), (109, 'SNCRD'),
  (109, 'SBLQ'), (110, 'SNCRD'), (111, 'SNCRD'), (136, 'SNCRD'),
  (112, 'VIRCO'),
  -- working capital: permanent resources, fixed assets, non-budget operations, budget resources and uses
  (103, 'FDRC1'), (104, 'FDRC1'), (105, 'FDRC1'), (115, 'FDRC1'), (116, 'FDRC1'), (118, 'FDRC1'), (119, 'FDRC1'),
  (124, 'FDRC1'), (117, 'FDRC1'),
  (120, 'FDRC2'), (121, 'FDRC2'), (122, 'FDRC2'), (123, 'FDRC2'), (102, 'FDRC2'),
  (125, 'FDRNB'),
  (104, 'FDRBR'), (120, 'FDRBD'), (121, 'FDRBD'), (122, 'FDRBD'), (123, 'FDRBD'),
  -- self-financing capacity
  (126, 'CAFD'), (127, 'CAFD'), (128, 'CAFR'), (129, 'CAFR'), (130, 'CAFR'), (131, 'CAFR'),
  -- fixed assets and their depreciation
  (120, 'IMMOB'), (121, 'IMMOB'), (102, 'AMDPI');

-- The codes go to the reference accounts the new roots begin, as for the chart's own roots.
INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID)
SELECT p.COMPTE_REFERENCE_ID, f.FONCTION_ID
  FROM RACINES r
  JOIN FONCTION_RACINE f ON f.RACINE_ID = r.RACINE_ID
  JOIN COMPTES_REFERENCES_PLAN p ON LEFT(p.NUMERO, CHAR_LENGTH(r.RACINE)) = r.RACINE
 WHERE r.RACINE_ID BETWEEN 101 AND 199;

INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID)
SELECT p.COMPTE_REFERENCE_ID, a.AUTORISATION_ID
  FROM RACINES r
  JOIN AUTORISE_RACINE a ON a.RACINE_ID = r.RACINE_ID
  JOIN COMPTES_REFERENCES_PLAN p ON LEFT(p.NUMERO, CHAR_LENGTH(r.RACINE)) = r.RACINE
 WHERE r.RACINE_ID BETWEEN 101 AND 199
   AND p.NUMERO <> COALESCE(r.RACINE_EXCEPTION_1, '')
   AND p.NUMERO <> COALESCE(r.RACINE_EXCEPTION_2, '');

-- ---- cross-class equalities (rule set "EC") ----
INSERT INTO EGALITES (EGALITE_ID, LIBELLE, CONDITIONS, REGLE, SUBDIVISION) VALUES
  (1, 'Quote-part des subventions virée au résultat', NULL, 'EC', NULL),
  (2, 'Amortissements et dotations', NULL, 'EC', NULL),
  (3, 'Virements internes', NULL, 'EC', NULL),
  (4, 'Régies d''avances', 'B', 'EC', NULL),
  (5, 'Régies de recettes', 'A', 'EC', NULL),
  (6, 'Liaisons budgets annexes', 'C', 'EC', 'O');

INSERT INTO EGALITES_DEBITS (EGALITE_ID, COMPTE_REFERENCE_ID)
SELECT e.EGALITE_ID, p.COMPTE_REFERENCE_ID
  FROM (SELECT 1 AS EGALITE_ID, '1391' AS NUMERO UNION ALL SELECT 2, '6811' UNION ALL SELECT 3, '581'
        UNION ALL SELECT 4, '5411' UNION ALL SELECT 5, '5421' UNION ALL SELECT 6, '185') e
  JOIN COMPTES_REFERENCES_PLAN p ON p.NUMERO = e.NUMERO;

INSERT INTO EGALITES_CREDITS (EGALITE_ID, COMPTE_REFERENCE_ID)
SELECT e.EGALITE_ID, p.COMPTE_REFERENCE_ID
  FROM (SELECT 1 AS EGALITE_ID, '777' AS NUMERO UNION ALL SELECT 2, '2805' UNION ALL SELECT 2, '28135'
        UNION ALL SELECT 2, '28154' UNION ALL SELECT 2, '28182' UNION ALL SELECT 2, '28183' UNION ALL SELECT 2, '28184'
        UNION ALL SELECT 2, '28188' UNION ALL SELECT 3, '581' UNION ALL SELECT 4, '5411' UNION ALL SELECT 5, '5421'
        UNION ALL SELECT 6, '185') e
  JOIN COMPTES_REFERENCES_PLAN p ON p.NUMERO = e.NUMERO;

-- ---- fixed assets and their depreciation accounts ----
INSERT INTO DEPRECIATIONS (RANG, VALEUR_INITIALE, DEPRECIATION) VALUES
  (1, '205', '2805'), (2, '2135', '28135'), (3, '2154', '28154'), (4, '2182', '28182'), (5, '2183', '28183'),
  (6, '2184', '28184'), (7, '2188', '28188');

-- ---- stock-variation accounts and their stocks ----
INSERT INTO STOCKS_ENCOURS (NUMERO_CPT_REF, NUMERO_CPT_REF_PLAN) VALUES
  ('6031', '311'), ('6031', '321'), ('6031', '322'), ('6031', '371');
