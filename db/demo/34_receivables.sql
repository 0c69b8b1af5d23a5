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

-- Recovery orders of the college in each state: slip 1 validated (its order made receivable
-- 18CB200000030), slip 2 printed and waiting for its validation, and one order still being entered.
SET @demo_compte = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '4111');
SET @demo_bord1 = GEN_ID();
SET @demo_bord2 = GEN_ID();
INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION, TOTAL_REJETS, TOTAL_ANTERIEURS,
                        TOTAL_NB_PIECES_ANTERIEURS, TOTAL_NB_PIECES_REJETS) VALUES
  (@demo_bord1, '0750002B', 1, 'OR', '2018-03-12', NULL, NULL, NULL, NULL),
  (@demo_bord2, '0750002B', 2, 'OR', '2018-05-22', NULL, NULL, NULL, NULL);
SET @demo_ordre1 = GEN_ID();
INSERT INTO ORDRES_RECOUVREMENT (ORDRE_RECOUVREMENT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO, NO_TITRE_ORIGINE,
                                 NO_BORD_ORIGINE, NB_PIECES, MONTANT, COMPTE_CG_ID, REFERENCE, RECETTE_EXTERNE, DEBITEUR,
                                 ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE, DATE_SAISIE, DATE_VALIDATION) VALUES
  (@demo_ordre1, '0750002B', @demo_bord1, 1, 42, 7, 1, 210.00, @demo_compte, 'LOYER LOGEMENT 2016', 'N', 'M. LEROY',
   '12 RUE DES ECOLES', NULL, '75005', 'PARIS', '2018-03-09', '2018-03-15'),
  (GEN_ID(), '0750002B', @demo_bord2, 2, 17, 3, 2, 130.00, @demo_compte, 'DEGRADATIONS 2016', 'N', 'SARL BATI',
   NULL, 'BP 12', '75013', 'PARIS', '2018-05-20', NULL),
  (GEN_ID(), '0750002B', NULL, NULL, 8, 2, 0, 64.50, @demo_compte, 'REPAS 2016', 'O', 'MME GARNIER',
   '3 AVENUE FOCH', NULL, '75016', 'PARIS', '2018-06-01', NULL);
SET @demo_creance = GEN_ID();
INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, ORIGINE, ETABLISSEMENT_ID, EN_ATTENTE, EXERCICE, NUMERO_SAISIE,
                      MONTANT_REALISE, ORDRE_RECOUVREMENT_ID, BORDEREAU, ORDRE)
VALUES (@demo_creance, '18CB200000030', '2018-03-15', '2', '0750002B', 'N', 2018, 3, 0, @demo_ordre1, @demo_bord1, 1);
INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ANNULEE, ARCHIVE, DATE_VERSION, MONTANT_TOTAL,
                               REFERENCE, DEBITEUR, ADRESSE_1, CODE_POSTAL, VILLE, NO_VERSION)
VALUES (GEN_ID(), @demo_creance, @demo_compte, 'N', 'N', '2018-03-15', 210.00, 'LOYER LOGEMENT 2016', 'M. LEROY',
        '12 RUE DES ECOLES', '75005', 'PARIS', 1);
