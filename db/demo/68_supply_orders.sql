-- The demonstration's supply orders at LYCEE CONDORCET: the parameters (VAT rates, a catalogue,
-- delivery points, messages, recipients, service codes, signatories, special operations), the series
-- "BC" that commits (the two orders behind the commitments BC-12 and BC-13, validated, completed here)
-- and the series "FS" that does not, orders in each state (entered, printed on one form, anticipated
-- for the next year) and one received copy waiting for validation. The split of the entered order
-- raises the nomenclature's committed total as the order dialog does.

INSERT INTO TVA (TVA_ID, TAUX) VALUES (68001, 0), (68002, 5.5), (68003, 10), (68004, 20);

INSERT INTO ARTICLES (ARTICLE_ID, TVA_ID, LIBELLE, REFERENCE, UNITE, PRIX_UNITAIRE) VALUES
  (68001, 68004, 'Ramette papier A4', 'PAP-A4-80', 'Carton de 5', 22.50),
  (68002, 68004, 'Cartouche d''encre noire', 'ENC-N-301', 'Pièce', 31.90),
  (68003, 68004, 'Classeur à levier', 'CLA-LEV-75', 'Lot de 10', 18.00),
  (68004, 68002, 'Farine T55', 'FAR-T55-25', 'Sac de 25 kg', 19.80),
  (68005, 68002, 'Huile de tournesol', 'HUI-TOU-5', 'Bidon de 5 l', 12.40),
  (68006, 68004, 'Vidéoprojecteur', 'VP-4K-200', 'Pièce', 900.00),
  (68007, 68004, 'Ballon de basket', 'BAL-BK-7', 'Pièce', 24.00),
  (68008, 68001, 'Manuel de latin', 'LAT-3E', 'Pièce', 16.00),
  (68009, NULL, 'Produit d''entretien', 'ENT-SOL-5', 'Bidon de 5 l', 8.75),
  (68010, 68003, 'Transport d''élèves', 'TRA-CAR-50', 'Journée', 450.00);

INSERT INTO POINTS_LIVRAISON (POINT_LIVRAISON_ID, LIBELLE) VALUES
  (68001, 'Loge - entrée principale'), (68002, 'Cuisine - quai de livraison');
INSERT INTO MESSAGES (MESSAGE_ID, LIBELLE) VALUES
  (68001, 'Livraison du lundi au vendredi de 8 h à 11 h 30'), (68002, 'Facture en deux exemplaires');
INSERT INTO DESTINATAIRES (DESTINATAIRE_ID, LIBELLE) VALUES
  (68001, 'Intendance'), (68002, 'CDI'), (68003, 'Service de restauration');
INSERT INTO CODES_SERVICES (CODE_SERVICE_ID, CODE_SERVICE, LIBELLE_SERVICE, ETABLISSEMENT_ID) VALUES
  (68001, 'INT', 'Intendance', '0750001A'), (68002, 'CUI', 'Cuisine', '0750001A');
INSERT INTO SIGNATAIRES (SIGNATAIRE_ID, NOM, GRADE) VALUES
  (68001, 'MARTIN Claire', 'Proviseur'), (68002, 'DURAND Paul', 'Gestionnaire');
INSERT INTO OPERATIONS_PARTICULIERES (OPERATION_ID, CODE, LIBELLE, COMMENTAIRE, MONTANT, ETABLISSEMENT_ID) VALUES
  (68001, 'VOY', 'Voyage à Berlin', 'Classes de seconde', 12000, '0750001A'),
  (68002, 'JPO', 'Journée portes ouvertes', NULL, 800, '0750001A');

UPDATE SERIES SET CODE = 'BC', LIBELLE = 'Bons de commande', NB_EXEMPLAIRES = 2, DATE_LIVRAISON = 'O',
                  SIGNATAIRE1_ID = 68001, SIGNATAIRE2_ID = 68002
 WHERE SERIE_ID = 50001;
INSERT INTO SERIES (SERIE_ID, ETABLISSEMENT_ID, ENGAGEMENT, CODE, LIBELLE, NB_EXEMPLAIRES, DATE_LIVRAISON,
                    SIGNATAIRE1_ID, SIGNATAIRE2_ID) VALUES
  (68001, '0750001A', 'N', 'FS', 'Fournitures sans engagement', 1, 'N', 68002, NULL);
INSERT INTO AUTORISE_LES_SERVICES (SERIE_ID, SERVICE_ID) VALUES (50001, 1), (50001, 2), (50001, 4), (68001, 1), (68001, 3);

-- The validated orders behind the commitments BC-12 (1 850,00 of foodstuffs) and BC-13 (3 600,00 of
-- projectors on the forecast).
UPDATE APPROVISIONNEMENTS SET NUMERO = '12', REFERENCE = 'Denrées de mars', BON = 'O', FOURNISSEUR_ID = 45012,
                              DESTINATAIRE_ID = 68003, POINT_LIVRAISON_ID = 68002, MARCHE = 'N', DATE_EDITION = '2018-03-20'
 WHERE APPROVISIONNEMENT_ID = 50001;
UPDATE APPROVISIONNEMENTS SET NUMERO = '13', REFERENCE = 'Vidéoprojecteurs', BON = 'O', FOURNISSEUR_ID = 45015,
                              DESTINATAIRE_ID = 68002, MARCHE = 'O', DATE_EDITION = '2018-04-02'
 WHERE APPROVISIONNEMENT_ID = 50002;

INSERT INTO APPROVISIONNEMENTS (APPROVISIONNEMENT_ID, SERIE_ID, ANTICIPE, CONFIRME, NUMERO, OPERATION_ID, REFERENCE, BON,
                                FOURNISSEUR_ID, POINT_LIVRAISON_ID, MESSAGE_ID, DESTINATAIRE_ID, CODESERVICE_ID, MODELE,
                                MARCHE, DATE_EDITION, REGROUP_ID) VALUES
  -- entered, on the forecast
  (68001, 50001, 'N', NULL, '14', NULL, 'Matériel informatique', 'O', 45006, 68001, 68001, 68001, 68001, 'N', 'O', NULL, NULL),
  -- printed together on one order form
  (68002, 68001, 'N', 'N', '1', NULL, 'Fournitures de bureau', 'O', 45003, 68001, 68002, 68001, 68001, 'O', 'N', '2018-04-10', 68002),
  (68003, 68001, 'N', 'N', '2', 68001, 'Transport Berlin', 'O', 45003, NULL, NULL, 68002, NULL, 'N', 'N', '2018-04-10', 68002),
  -- anticipated for the next year
  (68004, 68001, 'O', NULL, '1', NULL, 'Manuels de rentrée', 'O', 45009, 68001, NULL, 68002, NULL, 'N', 'N', NULL, NULL);

INSERT INTO APPROVISIONNEMENTS_ARTICLES (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, ARTICLE_ID, LIBELLE, REFERENCE,
                                         UNITE, QUANTITE, REMISE, OBSERVATION, PRIX_UNITAIRE, TAUX_TVA, MONTANT, MONTANT_HT,
                                         MONTANT_TVA, PRIX_UNITAIRE_TTC, PRIX_UNITAIRE_REMISE) VALUES
  (68001, 50001, 68004, 'Farine T55', 'FAR-T55-25', 'Sac de 25 kg', 50, 0, NULL, 19.80, 5.5, 1044.45, 990.00, 54.45, 20.89, 19.80),
  (68002, 50001, 68005, 'Huile de tournesol', 'HUI-TOU-5', 'Palette', 1, 0, NULL, 763.55, 5.5, 805.55, 763.55, 42.00, 805.55, 763.55),
  (68003, 50002, 68006, 'Vidéoprojecteur', 'VP-4K-200', 'Pièce', 4, 0, NULL, 750.00, 20, 3600.00, 3000.00, 600.00, 900.00, 750.00),
  (68004, 68001, 68006, 'Vidéoprojecteur', 'VP-4K-200', 'Pièce', 1, 0, 'Salle 12', 900.00, 20, 1080.00, 900.00, 180.00, 1080.00, 900.00),
  (68005, 68002, 68001, 'Ramette papier A4', 'PAP-A4-80', 'Carton de 5', 3, 10, NULL, 10.00, 20, 32.40, 27.00, 5.40, 10.80, 9.00),
  (68006, 68002, 68003, 'Classeur à levier', 'CLA-LEV-75', 'Lot de 10', 2, 0, NULL, 18.00, 20, 43.20, 36.00, 7.20, 21.60, 18.00),
  (68007, 68003, 68010, 'Transport d''élèves', 'TRA-CAR-50', 'Journée', 2, 0, NULL, 450.00, 10, 990.00, 900.00, 90.00, 495.00, 450.00),
  (68008, 68004, 68008, 'Manuel de latin', 'LAT-3E', 'Pièce', 30, 0, NULL, 16.00, 0, 480.00, 480.00, 0, 16.00, 16.00);

INSERT INTO APPROV_IMPUTATIONS (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, IMPUTATION_ID, MONTANT) VALUES
  (68001, 50001, 4205, 1850), (68002, 50002, 2, 3600), (68003, 68001, 4201, 1080),
  (68004, 68002, 4201, 75.60), (68005, 68003, 4203, 990), (68006, 68004, 4201, 480);

INSERT INTO APPROV_SUR_MARCHE (APPROVISIONNEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES
  (50002, 46002, 'O', 3600), (68001, 46002, 'O', 1080);
UPDATE NOMENCLATURES_MARCHES SET ENGAGE_EPCP = ENGAGE_EPCP + 1080 WHERE NOMENCLATURE_MARCHE_ID = 46002;

-- A copy of the previous year's anticipated orders, received and not decided yet.
INSERT INTO APPROV_RECEPT (APPROV_RECEPT_ID, APPROVISIONNEMENT_ID, ETABLISSEMENT_ID, VALIDE, NUMERO, SERIE_ID, REFERENCE, BON,
                           ANTICIPE, FOURNISSEUR_ID, DESTINATAIRE_ID, MARCHE, DATE_EDITION, CONFIRME) VALUES
  (68101, 68101, '0750001A', 'N', '1', 68001, 'Calculatrices de rentrée', 'O', 'R', 45009, 68002, 'N', NULL, NULL);
INSERT INTO APPROV_ART_RECEPT (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, ARTICLE_ID, LIBELLE, REFERENCE, UNITE,
                               QUANTITE, REMISE, PRIX_UNITAIRE, TAUX_TVA, MONTANT, MONTANT_HT, MONTANT_TVA, PRIX_UNITAIRE_TTC,
                               PRIX_UNITAIRE_REMISE) VALUES
  (68101, 68101, NULL, 'Calculatrice collège', 'CAL-COL', 'Pièce', 20, 0, 15.00, 20, 360.00, 300.00, 60.00, 18.00, 15.00);
INSERT INTO APPROV_IMPUT_RECEPT (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, IMPUTATION_ID, MONTANT, SERVICE, DOMAINE, ACTIVITE) VALUES
  (68101, 68101, 4201, 360, 'AP', NULL, NULL);

UPDATE ETABLISSEMENTS SET NB_FACTURES = 2 WHERE ETABLISSEMENT_ID = '0750001A';
