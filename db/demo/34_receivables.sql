-- Demonstration receivables of the college 0750002B, one of every origin, on its account 4111: a
-- pupil's fees with its pupil, a revenue, a reversal, an external revenue (with a credit note), an
-- invoice for services; a pupil receivable still pending without account; and two validated revenue
-- orders waiting for the reception.
INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM) VALUES
  (GEN_ID(), '0750002B', '00012', 'DUPONT', 'Léa'),
  (GEN_ID(), '0750002B', '00013', 'MARTIN', 'Hugo');

DELIMITER $$
CREATE PROCEDURE demo_creance(IN p_numero VARCHAR(20), IN p_origine CHAR(1), IN p_attente CHAR(1), IN p_eleve VARCHAR(5),
                              IN p_saisie INT, IN p_montant DECIMAL(15,4), IN p_realise DECIMAL(15,4),
                              IN p_reference VARCHAR(60), IN p_debiteur VARCHAR(100), IN p_compte BOOLEAN)
MODIFIES SQL DATA
BEGIN
  DECLARE v_creance BIGINT;
  SET v_creance = GEN_ID();
  INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, TRIMESTRE_ID, ORIGINE, NUMERO_ELEVE, ETABLISSEMENT_ID, EN_ATTENTE,
                        EXERCICE, NUMERO_SAISIE, MONTANT_REALISE, COMPTE_RECEPTIONNE)
  VALUES (v_creance, p_numero, '2018-03-12', IF(p_origine = '1', 2, NULL), p_origine, p_eleve, '0750002B', p_attente, 2018,
          p_saisie, p_realise, '4111');
  INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ANNULEE, ARCHIVE, DATE_VERSION, MONTANT_TOTAL,
                                 REFERENCE, DEBITEUR, NO_VERSION)
  VALUES (GEN_ID(), v_creance,
          IF(p_compte, (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '4111'), NULL),
          'N', 'N', '2018-03-12', p_montant, p_reference, p_debiteur, 1);
END$$
DELIMITER ;

CALL demo_creance('18CB110000122', '1', 'N', '00012', NULL, 180.00, 60.00, 'DUPONT Léa', 'M. DUPONT', TRUE);
CALL demo_creance('18CB200000010', '2', 'N', NULL, 1, 350.00, 0.00, 'LOCATION GYMNASE', 'MAIRIE', TRUE);
CALL demo_creance('18CB300000020', '3', 'N', NULL, 2, 75.00, 0.00, 'TROP PERCU BOURSE', 'M. MARTIN', TRUE);
CALL demo_creance('18CB400000010', '4', 'N', NULL, NULL, 60.00, 0.00, 'F2018-1 / CLUB SPORTIF', 'CLUB SPORTIF', TRUE);
CALL demo_creance('18CB500012000', '5', 'N', NULL, NULL, 420.00, 100.00, 'CANTINE MARS', 'ASSOCIATION', TRUE);
CALL demo_creance('18CB110000132', '1', 'O', '00013', NULL, 180.00, 0.00, 'MARTIN Hugo', 'MME MARTIN', FALSE);
DROP PROCEDURE demo_creance;

INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, ECRCOD, MONTANT, REFECRIT, TRREF, FGRSOC, ETAT_ECRITURE,
                                    DATE_VALIDATION, COMPTE_LIAISON_ID)
SELECT GEN_ID(), '0750002B', 'RC', 240.00, 'RC          12       00003', 'LOCATION SALLE', 'SARL DURAND', 'OK', '2018-04-02',
       COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '4111';
INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, ECRCOD, MONTANT, REFECRIT, TRREF, FGRSOC, ETAT_ECRITURE,
                                    DATE_VALIDATION, COMPTE_LIAISON_ID)
SELECT GEN_ID(), '0750002B', 'RC', 95.50, 'RC          12       00004', 'PHOTOCOPIES', 'ASSOCIATION', 'OK', '2018-04-02',
       COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '4111';
