-- LYCEE CONDORCET's external documents awaiting the bursar:
--   * reception "RE" 1 of external revenues, not validated: an invoice on the revenue line 4209 with a
--     credit note, and two invoices whose imputation was not found (to modify), one of them of the
--     debtor of reversal revenue order 1, which its detail window may charge to that order;
--   * convention C2018-01 carried by revenue order 5, with its two instalments, and its amendment 1,
--     awaiting the RECEXT set;
--   * a reception "PY" of the outside payroll with one complete pay record and one rejected.
-- The imputation rows are written as the reception writes them: the triggers count them on their lines.

-- The external documents of the confirmed receptions (db/demo/63_revenue_orders.sql) were validated
-- with their reception: they are no longer pending.
UPDATE FACTURES_EXT F JOIN RECEPTIONS R ON R.RECEPTION_ID = F.RECEPTION_ID SET F.ETAT = 'V'
 WHERE R.CONFIRME = 'O' AND F.ETAT <> 'V';
UPDATE AVOIRS_EXT A JOIN RECEPTIONS R ON R.RECEPTION_ID = A.RECEPTION_ID SET A.ETAT = 'V'
 WHERE R.CONFIRME = 'O' AND A.ETAT <> 'V';
UPDATE RECEPTIONS SET DATE_CONFIRMATION = DATE_RECEPTION
 WHERE ORIGINE = 'FE' AND CONFIRME = 'O' AND DATE_CONFIRMATION IS NULL;

-- The continuing-education service "FC" of revenue use, without budget line yet: the detail of an
-- external revenue offers only it, and a line opened on it is created by the save.
INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE,
                                 PREDEFINI, STOCK) VALUES
  (69001, '0750001A', 'FC', 'Formation continue', 'G', 9, 'N', 'N');
INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (69001, 69001, 'R');

INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, CONFIRME, DATE_RECEPTION, NUMERO) VALUES
  (69001, '0750001A', 'RE', 'N', '2018-05-02', 1),
  (69002, '0750001A', 'PY', 'N', '2018-05-03', NULL);

INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DEBITEUR, ADRESSE, CODE_POSTAL, VILLE,
                          DATE_FACTURE, COMPTE_CL4, SERVICE, DOMAINE, ACTIVITE, COMPTE_CL7, ETAT, RECEPTION_ID,
                          NB_PIECES) VALUES
  (69001, '0750001A', 'FC2018-101', 450.00, 'SARL BATIMENTS DU CENTRE', '12 rue des Artisans', '75011', 'PARIS',
   '2018-04-25', '4111', 'FC', '0', '13FIN', '7411', 'A', 69001, 1),
  (69002, '0750001A', 'FC2018-102', 780.00, 'ASSOCIATION FORMATION PLUS', '3 quai de Seine', '75019', 'PARIS',
   '2018-04-26', '4111', 'FC', 'STAGES', '0STAG', '7067', 'M', 69001, 1),
  (69003, '0750001A', 'FC2018-103', 200.00, 'REGION ILE-DE-FRANCE', '2 rue Simone Veil', '93400', 'SAINT-OUEN',
   '2018-04-27', '4111', 'FC', 'SUBV', '0SUBV', '7442', 'M', 69001, 1);

INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT,
                                  MONTANT_REIMPUTE, RECETTE_EXTOURNE_ID, DEPASSEMENT) VALUES
  (69001, NULL, 69001, 4209, 450.00, 0, NULL, 'N');

-- A credit note of 50,00 on the first invoice: its line's cancellations move once, at reception.
INSERT INTO AVOIRS_EXT (AVOIR_EXT_ID, RECETTE_IMPUTATION_ID, RECEPTION_ID, DATE_AVOIR, NUMERO, MONTANT, NB_PIECES,
                        ETAT) VALUES
  (69001, 69001, 69001, '2018-04-30', 1, 50.00, 1, 'A');
UPDATE IMPUTATIONS SET ANNULATIONS_RECETTES = ANNULATIONS_RECETTES + 50.00 WHERE IMPUTATION_ID = 4209;

INSERT INTO CONVENTIONS (CONVENTION_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, COMPTE_CL4, DEBITEUR,
                         ADRESSE, CODE_POSTAL, VILLE, REFERENCE, EN_ATTENTE, ORDRE_RECETTES_ID) VALUES
  (69001, '0750001A', 'C2018-01', 300.00, 4209, '4111', 'COMMUNE DE PARIS', '4 place de l''Hôtel de Ville', '75004',
   'PARIS', 'Formation bureautique des agents', 'N', 63005);
INSERT INTO AVENANTS (AVENANT_ID, CONVENTION_ID, NUMERO, MONTANT, REFERENCE, FIN_CONVENTION, EN_ATTENTE,
                      ORDRE_RECETTES_ID) VALUES
  (69001, 69001, 1, 60.00, 'Session supplémentaire', 'N', 'N', 63005);
INSERT INTO ECHEANCES (ECHEANCE_ID, CONVENTION_ID, AVENANT_ID, DATE_ECHEANCE, MONTANT) VALUES
  (69001, 69001, NULL, '2018-06-30', 150.00),
  (69002, 69001, NULL, '2018-09-30', 150.00),
  (69003, NULL, 69001, '2018-10-31', 60.00);

-- The pay records: one on line 4201 (A1 - 6063) of the first supplier, complete; one of an unknown
-- supplier, rejected.
INSERT INTO PAYES (PAYE_ID, RECEPTION_ID, FOURNISSEUR_ID, NUMERO_FOURNISSEUR, REFERENCE, COMPTE_REGLEMENT,
                   COMPTE_LIAISON, PARTIELLE, ORIGINE, NB_PIECES, ERREURS, REJET, DATE_SAISIE)
  SELECT 69001, 69002, MIN(FOURNISSEUR_ID), MIN(NUMERO), 'Vacations assistants d''éducation avril 2018', '5151',
         '4721', 'T', 'P', 2, '', 'N', '2018-04-30' FROM FOURNISSEURS;
INSERT INTO PAYES (PAYE_ID, RECEPTION_ID, FOURNISSEUR_ID, NUMERO_FOURNISSEUR, REFERENCE, COMPTE_REGLEMENT,
                   COMPTE_LIAISON, PARTIELLE, ORIGINE, NB_PIECES, ERREURS, REJET, DATE_SAISIE) VALUES
  (69002, 69002, NULL, '999999', 'Vacations surveillance examens', '5151', '4721', 'T', 'P', 1, 'F', 'O',
   '2018-04-30');
INSERT INTO PAYES_IMPUTATIONS (PAYE_IMPUTATION_ID, PAYE_ID, IMPUTATION_ID, COMPTE_ID, MONTANT, ERREURS, CHAPITRE,
                               COMPTE, CODE_GESTION) VALUES
  (69001, 69001, 4201, 4202, 1250.50, '', 'A1', '6063', ''),
  (69002, 69001, 4201, 4202, 120.00, '', 'A1', '6063', ''),
  (69003, 69002, 4201, 4202, 310.00, '', 'A1', '6063', '');
