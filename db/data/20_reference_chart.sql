-- The reference chart of accounts (M9-6 style, classes 1 to 8) shared by the establishments of the
-- year's base, with the roots that give the accounts their functions and authorisations.
-- Only leaf accounts are listed: no reference number is the prefix of another. Labels keep within the
-- 30 characters the chart windows show.

CREATE TEMPORARY TABLE tmp_plan_reference (
  NUMERO  VARCHAR(10) NOT NULL,
  LIBELLE VARCHAR(30) NOT NULL
);

INSERT INTO tmp_plan_reference (NUMERO, LIBELLE) VALUES
  -- class 1: equity, provisions, liaison between budgets
  ('1021', 'Dotation'),
  ('1022', 'Complément de dotation État'),
  ('1023', 'Dotation des collectivités'),
  ('10681', 'Réserves de l''établissement'),
  ('10687', 'Réserves services spéciaux'),
  ('110', 'Report à nouveau créditeur'),
  ('119', 'Report à nouveau débiteur'),
  ('120', 'Résultat : excédent'),
  ('129', 'Résultat : déficit'),
  ('1311', 'Subv. d''équipement État'),
  ('1312', 'Subv. d''équipement Région'),
  ('1313', 'Subv. d''équipement Départ.'),
  ('1318', 'Autres subv. d''équipement'),
  ('1391', 'Subv. virées au résultat'),
  ('151', 'Provisions pour risques'),
  ('158', 'Provisions pour charges'),
  ('165', 'Dépôts et cautionnements reçus'),
  ('185', 'Liaison budgets annexes'),
  -- class 2: fixed assets
  ('2031', 'Frais d''études'),
  ('205', 'Logiciels'),
  ('2135', 'Aménagements des constructions'),
  ('2154', 'Matériel industriel'),
  ('2182', 'Matériel de transport'),
  ('2183', 'Matériel bureau, informatique'),
  ('2184', 'Mobilier'),
  ('2188', 'Autres immobilisations corp.'),
  ('231', 'Immobilisations en cours'),
  ('275', 'Cautionnements versés'),
  ('2805', 'Amortissements logiciels'),
  ('28135', 'Amort. aménagements'),
  ('28154', 'Amort. matériel industriel'),
  ('28182', 'Amort. matériel de transport'),
  ('28183', 'Amort. matériel de bureau'),
  ('28184', 'Amort. mobilier'),
  ('28188', 'Amort. autres immobilisations'),
  -- class 3: stocks
  ('311', 'Matières premières'),
  ('321', 'Matières consommables'),
  ('322', 'Fournitures consommables'),
  ('355', 'Produits finis'),
  ('371', 'Marchandises'),
  ('391', 'Dépréciation matières'),
  ('397', 'Dépréciation marchandises'),
  -- class 4: third parties
  ('4011', 'Fournisseurs exercice courant'),
  ('4041', 'Fournisseurs immobilisations'),
  ('4081', 'Factures non parvenues'),
  ('4091', 'Fournisseurs débiteurs'),
  ('4111', 'Clients familles'),
  ('4112', 'Clients autres'),
  ('4116', 'Créances contentieuses'),
  ('4191', 'Clients créditeurs'),
  ('421', 'Personnel rémunérations dues'),
  ('427', 'Personnel oppositions'),
  ('431', 'Sécurité sociale'),
  ('437', 'Autres organismes sociaux'),
  ('4411', 'Subventions État à recevoir'),
  ('4412', 'Subventions Région à recevoir'),
  ('4413', 'Subv. Département à recevoir'),
  ('4431', 'Bourses nationales'),
  ('4438', 'Autres opérations avec l''État'),
  ('4456', 'TVA déductible'),
  ('4457', 'TVA collectée'),
  ('4471', 'Autres impôts et taxes'),
  ('4664', 'Excédents de versement'),
  ('4671', 'Autres comptes créditeurs'),
  ('4672', 'Autres comptes débiteurs'),
  ('4686', 'Charges à payer'),
  ('4687', 'Produits à recevoir'),
  ('4711', 'Recettes à classer'),
  ('4721', 'Dépenses payées avant ordon.'),
  ('4731', 'Recettes à transférer'),
  ('486', 'Charges constatées d''avance'),
  ('487', 'Produits constatés d''avance'),
  ('491', 'Dépréciation comptes clients'),
  -- class 5: treasury
  ('5111', 'Chèques à encaisser'),
  ('5112', 'Chèques à l''encaissement'),
  ('512', 'Banques'),
  ('5151', 'Compte au Trésor'),
  ('5311', 'Caisse'),
  ('5411', 'Régies d''avances'),
  ('5421', 'Régies de recettes'),
  ('581', 'Virements internes'),
  -- class 6: expenses
  ('601', 'Achats matières premières'),
  ('6022', 'Fournitures consommables'),
  ('6031', 'Variation des stocks'),
  ('60611', 'Eau et assainissement'),
  ('60612', 'Électricité'),
  ('60613', 'Chauffage'),
  ('6063', 'Fournitures d''entretien'),
  ('6064', 'Fournitures administratives'),
  ('6066', 'Fournitures pédagogiques'),
  ('6067', 'Fournitures scolaires'),
  ('6068', 'Autres matières et fournitures'),
  ('607', 'Achats de marchandises'),
  ('611', 'Sous-traitance générale'),
  ('6132', 'Locations immobilières'),
  ('6135', 'Locations mobilières'),
  ('6152', 'Entretien des bâtiments'),
  ('6155', 'Entretien des biens mobiliers'),
  ('6156', 'Maintenance'),
  ('616', 'Primes d''assurances'),
  ('6181', 'Documentation générale'),
  ('6188', 'Autres frais divers'),
  ('622', 'Honoraires'),
  ('623', 'Publicité, publications'),
  ('6241', 'Transports sur achats'),
  ('6247', 'Transports collectifs'),
  ('6251', 'Voyages et déplacements'),
  ('626', 'Frais postaux et télécom.'),
  ('627', 'Services bancaires'),
  ('628', 'Divers services extérieurs'),
  ('6354', 'Droits d''enregistrement'),
  ('6411', 'Rémunérations du personnel'),
  ('6451', 'Cotisations URSSAF'),
  ('647', 'Autres charges sociales'),
  ('651', 'Redevances'),
  ('654', 'Pertes sur créances irrécouv.'),
  ('6571', 'Bourses'),
  ('658', 'Charges diverses de gestion'),
  ('661', 'Charges d''intérêts'),
  ('6718', 'Autres charges exceptionnelles'),
  ('673', 'Titres annulés'),
  ('675', 'Valeur des actifs cédés'),
  ('6811', 'Dotations amortissements'),
  ('6815', 'Dotations aux provisions'),
  ('6817', 'Dotations dépréciations'),
  -- class 7: revenue
  ('7061', 'Prestations restauration'),
  ('7062', 'Prestations hébergement'),
  ('7067', 'Autres prestations de services'),
  ('707', 'Ventes de marchandises'),
  ('7081', 'Produits activités annexes'),
  ('7083', 'Locations diverses'),
  ('7411', 'Subventions État'),
  ('7442', 'Subventions Région'),
  ('7443', 'Subventions Département'),
  ('7444', 'Subventions commune'),
  ('7448', 'Autres collectivités'),
  ('746', 'Dons et legs'),
  ('748', 'Autres subventions'),
  ('751', 'Redevances perçues'),
  ('758', 'Produits divers de gestion'),
  ('761', 'Produits financiers'),
  ('7718', 'Autres produits exceptionnels'),
  ('773', 'Mandats annulés'),
  ('775', 'Produits des cessions'),
  ('776', 'Neutralisation amortissements'),
  ('777', 'Quote-part subventions virée'),
  ('7811', 'Reprises sur amortissements'),
  ('7815', 'Reprises sur provisions'),
  -- class 8: off-balance commitments, inactive values, opening and closing balance
  ('801', 'Engagements donnés'),
  ('802', 'Engagements reçus'),
  ('861', 'Titres et valeurs portefeuille'),
  ('862', 'Titres chez les correspondants'),
  ('863', 'Comptes de prise en charge'),
  ('890', 'Bilan d''ouverture'),
  ('891', 'Bilan de clôture');

-- Identifiers come from the server's identifier function, like those of the accounts users add.
INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE)
SELECT GEN_ID(), NUMERO, LIBELLE FROM tmp_plan_reference ORDER BY NUMERO;

DROP TEMPORARY TABLE tmp_plan_reference;

-- Roots. Functions: INTET liaison between budgets (subdivided in a main budget), TRSRV treasury of a
-- budget annex, VALIN inactive values, PCHAR and BLOUV counterparts of the opening entries, BLCLO
-- closing balance, DAO expense paid before authorisation, BACP5 class-5 account of a budget annex,
-- PAIMT/PMTD/PMTO/PMTC payment accounts, PMLPO/PMLON/PMLOS liaison accounts; for the handover
-- documents CAISS cash, DEPTR Treasury deposit, LIAET liaison between establishments, VALEN values to
-- be cashed, VIRFD fund transfers, PMECR settlements being processed, TVALP/TVALC inactive values in
-- portfolio/held by a correspondent; CAP accrued expenses and PAR accrued income (the provisional
-- items the year-end reversal carries into the next year).
-- Authorisations: SUB mandatory subdivision, NSUB no subdivision, LIAIM/LIAIR liaison account of
-- class-6/class-7 accounts, MVTET/MVTAG moved by the establishment/the agency, CREAG/CREET
-- receivable, ENCAG/ENCET collection, TPAG/TPET receipt "pour ordre", RRAG/RRET cash office for
-- receipts, SJUST/ZJUST accounts whose balance is developed (ZJUST also when nil).
INSERT INTO RACINES (RACINE_ID, RACINE, RACINE_EXCEPTION_1, RACINE_EXCEPTION_2, COMPTE_VAVUV_ID) VALUES
  (1, '185', NULL, NULL, NULL),
  (2, '86', NULL, NULL, NULL),
  (3, '863', NULL, NULL, NULL),
  (4, '890', NULL, NULL, NULL),
  (5, '891', NULL, NULL, NULL),
  (6, '4721', NULL, NULL, NULL),
  (7, '4671', NULL, NULL, NULL),
  (8, '4672', NULL, NULL, NULL),
  (9, '512', NULL, NULL, 512),
  (10, '5151', NULL, NULL, 5151),
  (11, '5311', NULL, NULL, 531),
  (12, '5111', NULL, NULL, NULL),
  (13, '4011', NULL, NULL, NULL),
  (14, '4041', NULL, NULL, NULL),
  (15, '411', '4116', NULL, NULL),
  (16, '4116', NULL, NULL, NULL),
  (17, '4664', NULL, NULL, NULL),
  (18, '5421', NULL, NULL, NULL),
  (19, '5411', NULL, NULL, NULL),
  (20, '11', NULL, NULL, NULL),
  (21, '12', NULL, NULL, NULL),
  (22, '5112', NULL, NULL, 5112),
  (23, '581', NULL, NULL, NULL),
  (24, '861', NULL, NULL, NULL),
  (25, '862', NULL, NULL, NULL),
  (26, '4081', NULL, NULL, NULL),
  (27, '4686', NULL, NULL, NULL),
  (28, '4687', NULL, NULL, NULL);

INSERT INTO FONCTION_RACINE (RACINE_ID, FONCTION_ID) VALUES
  (1, 'INTET'), (1, 'TRSRV'), (1, 'LIAET'),
  (2, 'VALIN'),
  (3, 'PCHAR'),
  (4, 'BLOUV'),
  (5, 'BLCLO'),
  (6, 'DAO'),
  (7, 'PMLPO'), (7, 'PMECR'),
  (9, 'PAIMT'), (9, 'PMTD'),
  (10, 'PAIMT'), (10, 'PMTO'), (10, 'DEPTR'),
  (11, 'PAIMT'), (11, 'PMTC'), (11, 'BACP5'), (11, 'CAISS'),
  (22, 'VALEN'),
  (23, 'VIRFD'),
  (24, 'TVALP'),
  (25, 'TVALC'),
  (13, 'PMLON'),
  (14, 'PMLOS'),
  (26, 'CAP'), (27, 'CAP'),
  (28, 'PAR');

INSERT INTO AUTORISE_RACINE (RACINE_ID, AUTORISATION_ID) VALUES
  (4, 'NSUB'),
  (5, 'NSUB'),
  (6, 'SUB'),
  (7, 'SUB'), (7, 'LIAIM'), (7, 'ZJUST'),
  (8, 'SUB'), (8, 'LIAIR'), (8, 'ZJUST'),
  (9, 'SUB'), (9, 'MVTAG'),
  (10, 'MVTAG'),
  (11, 'MVTET'),
  (12, 'ENCET'), (12, 'MVTET'),
  (13, 'LIAIM'), (13, 'SJUST'),
  (14, 'LIAIM'), (14, 'SJUST'),
  (15, 'CREET'), (15, 'LIAIR'), (15, 'SJUST'),
  (16, 'CREAG'),
  (17, 'TPET'),
  (18, 'RRET'), (18, 'SUB'), (18, 'MVTET'),
  (19, 'SUB'), (19, 'MVTET'),
  (20, 'NSUB'),
  (21, 'NSUB'),
  (22, 'ENCAG'), (22, 'MVTET'),
  (23, 'MVTET');

-- The national reference chart comes with its codes already given: the same rule as the validation
-- of a free chart (the root's functions to every account it begins; its authorisations except to
-- the two exception numbers).
INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID)
SELECT p.COMPTE_REFERENCE_ID, f.FONCTION_ID
  FROM RACINES r
  JOIN FONCTION_RACINE f ON f.RACINE_ID = r.RACINE_ID
  JOIN COMPTES_REFERENCES_PLAN p ON LEFT(p.NUMERO, CHAR_LENGTH(r.RACINE)) = r.RACINE;

INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID)
SELECT p.COMPTE_REFERENCE_ID, a.AUTORISATION_ID
  FROM RACINES r
  JOIN AUTORISE_RACINE a ON a.RACINE_ID = r.RACINE_ID
  JOIN COMPTES_REFERENCES_PLAN p ON LEFT(p.NUMERO, CHAR_LENGTH(r.RACINE)) = r.RACINE
 WHERE p.NUMERO <> COALESCE(r.RACINE_EXCEPTION_1, '')
   AND p.NUMERO <> COALESCE(r.RACINE_EXCEPTION_2, '');

-- And the cash-office account each means account feeds (the number a cash office's means of payment
-- is sent with): the cash, the cheques being cashed, the bank and Treasury deposit accounts.
UPDATE COMPTES_REFERENCES_PLAN p
  JOIN RACINES r ON LEFT(p.NUMERO, CHAR_LENGTH(r.RACINE)) = r.RACINE
   SET p.COMPTE_VAVUV_ID = r.COMPTE_VAVUV_ID
 WHERE r.COMPTE_VAVUV_ID IS NOT NULL;

-- What the cash offices may use, given to the national chart's accounts themselves (a free chart's
-- accounts get them from their own validation, not from these rows): RRAG the accounts a receipt
-- nature collects on (the families' and clients' dues, the services and sales of the school), RGDEP
-- those an expense nature pays on (the small supplies, books, trips and postage a régisseur pays in
-- cash), MRRRC and MRRAV the accounts a means of payment of the receipts, of the advances side, goes
-- to (the cash, the cheques being cashed on the receipts side only, the bank and Treasury deposit
-- accounts).
CREATE TEMPORARY TABLE tmp_autorisations_regies (
  NUMERO          VARCHAR(10) NOT NULL,
  AUTORISATION_ID VARCHAR(10) NOT NULL
);

INSERT INTO tmp_autorisations_regies (NUMERO, AUTORISATION_ID) VALUES
  ('4111', 'RRAG'), ('4112', 'RRAG'), ('7061', 'RRAG'), ('7062', 'RRAG'), ('7067', 'RRAG'), ('707', 'RRAG'),
  ('7081', 'RRAG'), ('7083', 'RRAG'),
  ('6064', 'RGDEP'), ('6066', 'RGDEP'), ('6067', 'RGDEP'), ('6068', 'RGDEP'), ('6181', 'RGDEP'), ('6247', 'RGDEP'),
  ('6251', 'RGDEP'), ('626', 'RGDEP'),
  ('5311', 'MRRRC'), ('5112', 'MRRRC'), ('512', 'MRRRC'), ('5151', 'MRRRC'),
  ('5311', 'MRRAV'), ('512', 'MRRAV'), ('5151', 'MRRAV');

INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID)
SELECT p.COMPTE_REFERENCE_ID, t.AUTORISATION_ID
  FROM tmp_autorisations_regies t
  JOIN COMPTES_REFERENCES_PLAN p ON p.NUMERO = t.NUMERO;

DROP TEMPORARY TABLE tmp_autorisations_regies;
