-- The agency's receivables that M. LAMBERT's cash office (number 11, the cash office program's 101)
-- collects: general accounting holds them on the account of the nature CANTINE his authorisation
-- covers, and its transfer of 14 June sent them to him (the CREANCES_0750001A_R11_18.zip the cash
-- office received the next day). Each is here as that set carried it: amount, reference, debtor,
-- address and what the agency had realised on it; what the cash office collected since comes back
-- in its REGREC sets and is counted at their reception.
SET @demo_7067 = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '7067');

DELIMITER $$
CREATE PROCEDURE demo_creance_regie(IN p_numero VARCHAR(20), IN p_origine CHAR(1), IN p_date DATE, IN p_montant DECIMAL(15,4),
                                    IN p_realise DECIMAL(15,4), IN p_reference VARCHAR(60), IN p_debiteur VARCHAR(100),
                                    IN p_adresse VARCHAR(60), IN p_code_postal VARCHAR(5))
MODIFIES SQL DATA
BEGIN
  DECLARE v_creance BIGINT;
  SET v_creance = GEN_ID();
  INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, TRIMESTRE_ID, ORIGINE, ETABLISSEMENT_ID, EN_ATTENTE, EXERCICE,
                        MONTANT_REALISE, COMPTE_RECEPTIONNE)
  VALUES (v_creance, p_numero, p_date, IF(p_origine = '1', 2, NULL), p_origine, '0750001A', 'N', 2018, p_realise, '7067');
  INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ANNULEE, ARCHIVE, DATE_VERSION, MONTANT_TOTAL,
                                 REFERENCE, DEBITEUR, ADRESSE_1, CODE_POSTAL, VILLE, NO_VERSION)
  VALUES (GEN_ID(), v_creance, @demo_7067, 'N', 'N', p_date, p_montant, p_reference, p_debiteur, p_adresse, p_code_postal,
          'PARIS', 1);
END$$
DELIMITER ;

CALL demo_creance_regie('2018100000102', '1', '2018-04-15', 120.00, 40.00, 'DEMI-PENSION T2 DURAND', 'M. DURAND PAUL',
                        '4 RUE DES LILAS', '75011');
CALL demo_creance_regie('2018200000102', '2', '2018-03-01', 80.00, 95.00, 'SORTIE THEATRE', 'MME PETIT', '12 AVENUE FOCH',
                        '75016');
CALL demo_creance_regie('2018300000103', '3', '2018-05-02', 25.00, 0.00, 'REVERSEMENT BOURSE', 'M. BERNARD', '3 RUE HAUTE',
                        '75005');
CALL demo_creance_regie('2018400000104', '4', '2018-03-01', 300.00, 150.00, 'LOCATION SALLE', 'ASSOCIATION DES PARENTS',
                        '1 PLACE DU MARCHE', '75004');
CALL demo_creance_regie('2018500000105', '5', '2018-06-01', 60.00, 0.00, 'MEMOIRE REPAS STAGE', 'MAIRIE DE PARIS',
                        'PLACE DE L HOTEL DE VILLE', '75004');
DROP PROCEDURE demo_creance_regie;
