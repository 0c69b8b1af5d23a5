-- The lycée LYCEE CONDORCET (0750001A) takes online payments too, so that the demo's exchange service
-- (db/demo/files/teleservice, started by scripts/run ledrin) has an establishment whose reception runs
-- to its end: the college's receipts of 67_online_payments.sql still wait to be treated, which holds
-- its own reception. The lycée only receives: its receivables' account 4111 is not open to the send
-- (which stays the college's), but its reference is authorised as an online liaison account, so that
-- the service's payment of 50.00 on its pupil receivable of 120.00 is admitted on it.
INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID)
  SELECT COMPTE_REFERENCE_ID, 'TP' FROM COMPTES_CG
   WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '4111' AND COMPTE_REFERENCE_ID IS NOT NULL;
UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'O',
       COMPTE_TP_ID = (SELECT MIN(C.COMPTE_CG_ID) FROM COMPTES_CG C WHERE C.ETABLISSEMENT_ID = '0750001A' AND C.CLASSE = '5')
 WHERE ETABLISSEMENT_ID = '0750001A';

SET @creance = GEN_ID();
SET @compte = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '4111');
INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, TRIMESTRE_ID, ORIGINE, NUMERO_ELEVE, ETAB_ELEVE, ETABLISSEMENT_ID,
                      EN_ATTENTE, EXERCICE, MONTANT_REALISE, ANNEE_SCOLAIRE)
VALUES (@creance, '18CA110000051', '2018-04-09', 2, '1', '00051', '0750001A', '0750001A', 'N', 2018, 0.00, '2017');
INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ANNULEE, ARCHIVE, DATE_VERSION, MONTANT_TOTAL,
                               REFERENCE, DEBITEUR, NO_VERSION)
VALUES (GEN_ID(), @creance, @compte, 'N', 'N', '2018-04-09', 120.00, 'GIRARD Chloé', 'M. GIRARD', 1);
