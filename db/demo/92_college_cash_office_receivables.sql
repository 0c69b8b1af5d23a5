-- The college's cash office of receipts (M. FABRE, number 1) as the accounting officer sent it: its
-- authorisation gains the families' fees on the families' account, so that the pupils' receivables
-- the college holds there can be handed to the cash office to collect; the set that was sent (the
-- demonstration's waiting HABILREG zip) carried its means and natures, which are marked sent as the
-- sending marks them. Two pupils' third-term fees are owed, one of them already paid in part.
SET @demo_h_college = (SELECT HABILITATION_VAVUV_ID FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = '0750002B'
                        AND NUMERO = 1);
INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, LIBELLE)
SELECT GEN_ID(), @demo_h_college, COMPTE_CG_ID, 'FRSCOL', 'Frais scolaires'
  FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '4111';
UPDATE NATURES_RECETTES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = @demo_h_college;
UPDATE MOYENS_REGLEMENT SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = @demo_h_college;

INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM) VALUES
  (GEN_ID(), '0750002B', '00015', 'BERNARD', 'Chloé'),
  (GEN_ID(), '0750002B', '00016', 'ROBERT', 'Lucas');

DELIMITER $$
CREATE PROCEDURE demo_frais(IN p_numero VARCHAR(20), IN p_eleve VARCHAR(5), IN p_montant DECIMAL(15,4),
                            IN p_realise DECIMAL(15,4), IN p_reference VARCHAR(60), IN p_debiteur VARCHAR(100),
                            IN p_adresse VARCHAR(60))
MODIFIES SQL DATA
BEGIN
  DECLARE v_creance BIGINT;
  SET v_creance = GEN_ID();
  INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, TRIMESTRE_ID, ORIGINE, NUMERO_ELEVE, ETABLISSEMENT_ID, EN_ATTENTE,
                        EXERCICE, MONTANT_REALISE, COMPTE_RECEPTIONNE)
  VALUES (v_creance, p_numero, '2018-04-09', 3, '1', p_eleve, '0750002B', 'N', 2018, p_realise, '4111');
  INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ANNULEE, ARCHIVE, DATE_VERSION, MONTANT_TOTAL,
                                 REFERENCE, DEBITEUR, ADRESSE_1, CODE_POSTAL, VILLE, NO_VERSION)
  VALUES (GEN_ID(), v_creance, (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '4111'),
          'N', 'N', '2018-04-09', p_montant, p_reference, p_debiteur, p_adresse, '75017', 'PARIS', 1);
END$$
DELIMITER ;

CALL demo_frais('18CB130000153', '00015', 162.40, 0.00, 'BERNARD Chloé DP T3', 'MME BERNARD', '7 RUE DES DAMES');
CALL demo_frais('18CB130000163', '00016', 162.40, 40.00, 'ROBERT Lucas DP T3', 'M. ROBERT', '21 RUE LEGENDRE');
DROP PROCEDURE demo_frais;
