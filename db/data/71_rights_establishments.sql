-- The national expression of the euro zone, chosen for the metropolitan and overseas departments.
INSERT INTO EXPRESSIONS_EURO (EXPRESSION_EURO_ID, LIBELLE, LETTRE_COMPTABLE, LETTRE_EURO, DECIMALES_COMPTABLE,
                              DECIMALES_SECONDE, DECIMALES_NATIONALE, LIBELLE_COMPTABLE, MASQUE_MONTANT)
VALUES ('FRF', 'Franc français', 'E', 'E', 2, 2, 2, 'Euros', '0,.00');

-- The labels of each implantation.
UPDATE MODES_PAIEMENTS SET LIBELLE_METROPOLE = LIBELLE, LIBELLE_TOM = LIBELLE;
UPDATE MODES_PAIEMENTS SET LIBELLE_TOM = 'VIREMENT OPT' WHERE MODE_PAIEMENT_ID = 2;
UPDATE MODES_PAIEMENTS SET LIBELLE_TOM = 'VIREMENT AU TRESOR PUBLIC' WHERE MODE_PAIEMENT_ID = 3;
UPDATE CLASSEMENTS_REGLEMENTS SET LIBELLE_METROPOLE = LIBELLE, LIBELLE_TOM = LIBELLE;
UPDATE CLASSEMENTS_REGLEMENTS SET LIBELLE_TOM = 'Virement OPT' WHERE CLASSEMENT_REGLEMENT_ID = 2;
UPDATE CLASSEMENTS_REGLEMENTS SET LIBELLE_TOM = 'Virement au Trésor public' WHERE CLASSEMENT_REGLEMENT_ID = 3;

-- The cash-office account nomenclature: each account's number, label and management sense ("D" its
-- balance stays debit or nil, "C" credit or nil).
INSERT INTO NOMENCLATURE_REGIES (NUMERO, LIBELLE, SENS) VALUES
  ('470', 'Dépenses à justifier', 'D'),
  ('471', 'Recettes à affecter', 'C'),
  ('472', 'Dépenses à justifier (avances)', 'D'),
  ('4123', 'Titres restaurant', 'D'),
  ('512', 'Compte de dépôt (banque)', 'D'),
  ('514', 'Compte de dépôt (CCP)', 'D'),
  ('5112', 'Chèques à l''encaissement', 'D'),
  ('5113', 'Chèques vacances à l''encaissement', 'D'),
  ('5115', 'Cartes bancaires (recettes)', 'D'),
  ('5151', 'Compte de dépôt (Trésor)', 'D'),
  ('5159', 'Cartes bancaires (dépenses)', 'C'),
  ('531', 'Caisse', 'D'),
  ('542', 'Remboursements', 'D'),
  ('543', 'Avance', 'C'),
  ('544', 'Fonds de caisse', 'C'),
  ('545', 'Reversements', 'C'),
  ('600', 'Dépenses', 'D'),
  ('700', 'Recettes', 'C');

-- The reference means of payment of the cash offices and the account each goes to ("5112" serves
-- the cheques of both the postal and the treasury account).
INSERT INTO MOYENS_REGLEMENTS_REFERENCES (MOYEN_REGLEMENT_REFERENCE_ID, NUMERO, LIBELLE) VALUES
  ('NUMER', '531', 'Numéraire'),
  ('CCPENC', '5112', 'Chèques à l''encaissement (CCP)'),
  ('CBENC', '5112', 'Chèques à l''encaissement (Trésor)'),
  ('CHVAC', '5113', 'Chèques vacances'),
  ('CARREC', '5115', 'Cartes bancaires (recettes)'),
  ('CARDEP', '5159', 'Cartes bancaires (dépenses)'),
  ('TITRES', '4123', 'Titres restaurant'),
  ('DEPOTE', '512', 'Compte de dépôt (banque)'),
  ('DEPOTC', '514', 'Compte de dépôt (CCP)'),
  ('DEPOTT', '5151', 'Compte de dépôt (Trésor)');

-- The reference receipt natures: an ordinary nature, and the receipts to be assigned.
INSERT INTO NATURES_RECETTES_REFERENCES (NATURE_RECETTE_REFERENCE_ID, LIBELLE) VALUES
  ('NORM', 'Nature de recette'),
  ('INDET', 'Recettes à affecter');

-- The cash-office program's menu lines (module 3): its main window's actions that a profile grants.
INSERT INTO LIGNES_MENUS (LIGNE_MENU_ID, LIBELLE, MODULE_ID, NAME, TOUJOURS_ACCES) VALUES
  (3001, 'Régies > Encaissements > Recettes', 3, 'ActionRecetteVavuv', 'N'),
  (3002, 'Régies > Décaissements > Dépenses', 3, 'ActionDepensesRegisseurs', 'N'),
  (3003, 'Régies > Journal général', 3, 'ActionJournal', 'N'),
  (3004, 'Régies > Situation régie > Situation de la caisse', 3, 'ActionSituationCaisse', 'N'),
  (3005, 'Aide > A propos', 3, 'ActionAPropos', 'O'),
  (3006, 'Régies > Réception habilitation', 3, 'ActionReceptionHabilitation', 'N'),
  (3007, 'Régies > Références > Agences bancaires', 3, 'ActionAgencesBancaires', 'N'),
  (3008, 'Régies > Références > Villes bancaires', 3, 'ActionVillesBancaires', 'N'),
  (3009, 'Régies > Encaissements > Créances > Réception', 3, 'ActionReceptionCreance', 'N'),
  (3010, 'Régies > Encaissements > Créances > Visualisation', 3, 'ActionVisuCreances', 'N'),
  (3011, 'Régies > Encaissements > Versements de l''agent comptable', 3, 'ActionVersementDeAC', 'N'),
  (3012, 'Régies > Décaissements > Versements à l''agent comptable', 3, 'ActionVersementAAC', 'N'),
  (3013, 'Régies > Mouvements internes', 3, 'ActionMVTInternes', 'N'),
  (3014, 'Régies > Situation régie > Tableau général', 3, 'ActionTableauGeneral', 'N'),
  (3015, 'Régies > Situation régie > Situation disponibilités', 3, 'ActionSituationDispo', 'N'),
  (3016, 'Régies > Situation régie > Opérations détaillées sur un compte', 3, 'ActionOperationCompte', 'N'),
  (3017, 'Régies > Validation de journée', 3, 'ActionValidJournee', 'N'),
  (3018, 'Régies > Fin de période', 3, 'ActionFinPeriode', 'N'),
  (3019, 'Régies > Historiques > Bordereaux', 3, 'ActionVisuHistoBordereaux', 'N'),
  (3020, 'Régies > Historiques > Encaissements', 3, 'ActionVoirHistoEncaissements', 'N'),
  (3021, 'Régies > Historiques > Journaux divisionnaires', 3, 'ActionJournalDiv', 'N'),
  (3022, 'Régies > Historiques > Journaux divisionnaires récapitulatifs', 3, 'ActionJournalDivRecap', 'N'),
  (3023, 'Régies > Historiques > Relevés périodiques', 3, 'ActionRelevePeriodique', 'N'),
  (3024, 'Régies > Historiques > Transferts', 3, 'ActionTransferts', 'N'),
  (3025, 'Paramètres > Application', 3, 'ActionParametreAppliVavuv', 'O'),
  (3026, 'Paramètres > Habilitation', 3, 'ActionParamVavuv', 'N'),
  (3027, 'Utilitaires > Documents de saisie', 3, 'ActionDocumentSaisie', 'N');

-- Categories of the menu lines.
INSERT INTO FONCTIONNALITES (FONCTIONNALITE_ID, LIBELLE) VALUES
  (1, 'Consultations'),
  (2, 'Documents'),
  (3, 'Saisies'),
  (4, 'Encaissements');

INSERT INTO DANS_FONCTIONNALITE (FONCTIONNALITE_ID, LIGNE_MENU_ID)
SELECT 2, LIGNE_MENU_ID FROM LIGNES_MENUS WHERE LIBELLE LIKE 'Documents >%' OR NAME = 'ActionJournalCaisse';
INSERT INTO DANS_FONCTIONNALITE (FONCTIONNALITE_ID, LIGNE_MENU_ID)
SELECT 3, LIGNE_MENU_ID FROM LIGNES_MENUS WHERE LIBELLE LIKE 'Ecritures >%' OR NAME = 'ActionDepensesRegie';
INSERT INTO DANS_FONCTIONNALITE (FONCTIONNALITE_ID, LIGNE_MENU_ID)
SELECT 4, LIGNE_MENU_ID FROM LIGNES_MENUS WHERE NAME LIKE '%Encaissements%';
INSERT INTO DANS_FONCTIONNALITE (FONCTIONNALITE_ID, LIGNE_MENU_ID)
SELECT 1, LIGNE_MENU_ID FROM LIGNES_MENUS WHERE NAME LIKE 'ActionVisu%' OR NAME LIKE 'ActionHisto%';
