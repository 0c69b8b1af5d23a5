-- Demonstration general ledger of the agency LYCEE CONDORCET (0750001A) and of its two colleges
-- (0750002B, 0750003C): their accounts from the reference chart, the accounts each may move, and a
-- few dozen entries of 2018, validated in sessions and still in draft, of general and inactive values.

-- ---- accounts ----
CALL creer_comptes_cg('0750001A', 1);
CALL creer_comptes_cg('0750002B', 1);
CALL creer_comptes_cg('0750003C', 1);

-- The agency's petty and miscellaneous expenses: two subdivisions of 4721.
UPDATE COMPTES_CG SET LIBELLE = 'Menues dépenses' WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '47210';
INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION)
SELECT GEN_ID(), '0750001A', COMPTE_REFERENCE_ID, '47211', 'Dépenses diverses', '4', 'O'
  FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '4721';
UPDATE ETABLISSEMENTS E
   SET COMPTE_MENUES_DEP = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '47210'),
       COMPTE_DIVERSES_DEP = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '47211')
 WHERE E.ETABLISSEMENT_ID = '0750001A';

-- The accounts each establishment moves: its own outside class 5 or authorised "MVTET", its agency's
-- authorised "MVTAG" (none of the demonstration establishments is an annex without documents).
INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID)
SELECT DISTINCT E.ETAB_ID, C.COMPTE_CG_ID
  FROM ETABLISSEMENTS E
  JOIN COMPTES_CG C ON (C.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID
                        AND (COALESCE(C.CLASSE, '') <> '5'
                             OR EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID
                                        AND A.AUTORISATION_ID IN ('MVTET', 'MVTPJ'))))
                    OR (C.ETABLISSEMENT_ID = E.AGENCE_ID
                        AND EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID
                                    AND A.AUTORISATION_ID = 'MVTAG'))
 WHERE E.ETAB_ID IS NOT NULL;

-- ---- entries ----
DELIMITER $$

CREATE PROCEDURE demo_ecriture(IN p_etablissement VARCHAR(8), IN p_valeurs CHAR(1), IN p_origine VARCHAR(3),
                               IN p_brouillard INT, IN p_numero INT, IN p_saisie DATE, IN p_validation DATE)
MODIFIES SQL DATA
BEGIN
  SET @demo_ecriture = GEN_ID();
  SET @demo_etablissement = p_etablissement;
  INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, DATE_SAISIE, NUMERO_ECRITURE,
                         ORIGINE, BILAN_ENTREE, DATE_VALIDATION)
  VALUES (@demo_ecriture, p_etablissement, p_valeurs, p_brouillard, p_saisie, p_numero, p_origine,
          IF(p_origine = 'BE', 'O', 'N'), p_validation);
END$$

CREATE PROCEDURE demo_ligne(IN p_numero_ligne INT, IN p_compte VARCHAR(10), IN p_debit DECIMAL(15,4),
                            IN p_credit DECIMAL(15,4), IN p_reference VARCHAR(30))
MODIFIES SQL DATA
BEGIN
  INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT)
  SELECT GEN_ID(), @demo_ecriture, COMPTE_CG_ID, p_numero_ligne, p_reference, p_debit, p_credit
    FROM COMPTES_CG WHERE ETABLISSEMENT_ID = @demo_etablissement AND NUMERO = p_compte;
  IF ROW_COUNT() <> 1 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Compte de démonstration absent';
  END IF;
END$$

DELIMITER ;

-- LYCEE CONDORCET, general values. Session of 10 January: the opening balance and the first operations.
CALL demo_ecriture('0750001A', 'G', 'BE', 0, 1, '2018-01-03', '2018-01-10');
CALL demo_ligne(1, '5151', 48250.00, NULL, 'BILAN D''ENTREE');
CALL demo_ligne(2, '4111', 1230.50, NULL, 'BILAN D''ENTREE');
CALL demo_ligne(3, '5311', 350.00, NULL, 'BILAN D''ENTREE');
CALL demo_ligne(4, '890', NULL, 49830.50, 'BILAN D''ENTREE');
CALL demo_ecriture('0750001A', 'G', 'BE', 0, 2, '2018-01-03', '2018-01-10');
CALL demo_ligne(1, '890', 49830.50, NULL, 'BILAN D''ENTREE');
CALL demo_ligne(2, '10681', NULL, 44000.00, 'BILAN D''ENTREE');
CALL demo_ligne(3, '4011', NULL, 5830.50, 'BILAN D''ENTREE');
CALL demo_ecriture('0750001A', 'G', 'OC', 0, 3, '2018-01-08', '2018-01-10');
CALL demo_ligne(1, '6064', 420.00, NULL, 'FACT. PAPETERIE 1801');
CALL demo_ligne(2, '4011', NULL, 420.00, 'FACT. PAPETERIE 1801');
CALL demo_ecriture('0750001A', 'G', 'OC', 0, 4, '2018-01-09', '2018-01-10');
CALL demo_ligne(1, '4011', 420.00, NULL, 'REGLT PAPETERIE 1801');
CALL demo_ligne(2, '5151', NULL, 420.00, 'REGLT PAPETERIE 1801');
CALL demo_ecriture('0750001A', 'G', 'OC', 0, 5, '2018-01-09', '2018-01-10');
CALL demo_ligne(1, '4111', 1850.00, NULL, 'DEMI-PENSION T1');
CALL demo_ligne(2, '7061', NULL, 1850.00, 'DEMI-PENSION T1');
CALL demo_ecriture('0750001A', 'G', 'OC', 0, 6, '2018-01-10', '2018-01-10');
CALL demo_ligne(1, '5111', 600.00, NULL, 'CHEQUES FAMILLES');
CALL demo_ligne(2, '4111', NULL, 600.00, 'CHEQUES FAMILLES');

-- Session of 15 February.
CALL demo_ecriture('0750001A', 'G', 'OC', 0, 7, '2018-02-05', '2018-02-15');
CALL demo_ligne(1, '60612', 1320.75, NULL, 'EDF JANVIER');
CALL demo_ligne(2, '4011', NULL, 1320.75, 'EDF JANVIER');
CALL demo_ecriture('0750001A', 'G', 'OC', 0, 8, '2018-02-06', '2018-02-15');
CALL demo_ligne(1, '4011', 1320.75, NULL, 'REGLT EDF JANVIER');
CALL demo_ligne(2, '5151', NULL, 1320.75, 'REGLT EDF JANVIER');
CALL demo_ecriture('0750001A', 'G', 'OC', 0, 9, '2018-02-08', '2018-02-15');
CALL demo_ligne(1, '4412', 12000.00, NULL, 'DOTATION REGION 2018');
CALL demo_ligne(2, '7442', NULL, 12000.00, 'DOTATION REGION 2018');
CALL demo_ecriture('0750001A', 'G', 'OC', 0, 10, '2018-02-12', '2018-02-15');
CALL demo_ligne(1, '5151', 12000.00, NULL, 'VERSEMENT REGION');
CALL demo_ligne(2, '4412', NULL, 12000.00, 'VERSEMENT REGION');
CALL demo_ecriture('0750001A', 'G', 'OC', 0, 11, '2018-02-13', '2018-02-15');
CALL demo_ligne(1, '47210', 85.40, NULL, 'TIMBRES');
CALL demo_ligne(2, '5311', NULL, 85.40, 'TIMBRES');
INSERT INTO ECRITURES_DAO (ECRITURE_ID, MENUE_DIVERSE, NATURE) VALUES (@demo_ecriture, 'M', 'TIMBRES');
CALL demo_ecriture('0750001A', 'G', 'OC', 0, 12, '2018-02-14', '2018-02-15');
CALL demo_ligne(1, '6247', 980.00, NULL, 'SORTIE THEATRE 2NDE');
CALL demo_ligne(2, '4011', NULL, 980.00, 'SORTIE THEATRE 2NDE');

-- Drafts awaiting the next session.
CALL demo_ecriture('0750001A', 'G', 'OC', 1, 0, '2018-03-02', NULL);
CALL demo_ligne(1, '6066', 315.20, NULL, 'MANUELS SVT');
CALL demo_ligne(2, '4011', NULL, 315.20, 'MANUELS SVT');
CALL demo_ecriture('0750001A', 'G', 'OC', 2, 0, '2018-03-05', NULL);
CALL demo_ligne(1, '4011', 315.20, NULL, 'REGLT MANUELS SVT');
CALL demo_ligne(2, '5151', NULL, 315.20, 'REGLT MANUELS SVT');
CALL demo_ecriture('0750001A', 'G', 'OC', 3, 0, '2018-03-05', NULL);
CALL demo_ligne(1, '4111', 2240.00, NULL, 'INTERNAT T2');
CALL demo_ligne(2, '7062', NULL, 2240.00, 'INTERNAT T2');
CALL demo_ecriture('0750001A', 'G', 'OC', 4, 0, '2018-03-06', NULL);
CALL demo_ligne(1, '6064', 120.00, NULL, 'FOURNITURES BUREAU');
CALL demo_ligne(2, '6067', 80.00, NULL, 'FOURNITURES BUREAU');
CALL demo_ligne(3, '4011', NULL, 200.00, 'FOURNITURES BUREAU');
CALL demo_ecriture('0750001A', 'G', 'OC', 5, 0, '2018-03-07', NULL);
CALL demo_ligne(1, '5111', 380.00, NULL, 'CHEQUES FAMILLES');
CALL demo_ligne(2, '4111', NULL, 380.00, 'CHEQUES FAMILLES');
CALL demo_ecriture('0750001A', 'G', 'OC', 6, 0, '2018-03-08', NULL);
CALL demo_ligne(1, '47211', 42.00, NULL, 'CLES ATELIER');
CALL demo_ligne(2, '5311', NULL, 42.00, 'CLES ATELIER');

-- LYCEE CONDORCET, inactive values: the opening of the portfolio, validated, and a draft.
CALL demo_ecriture('0750001A', 'I', 'BE', 0, 1, '2018-01-03', '2018-01-10');
CALL demo_ligne(1, '861', 1500.00, NULL, 'BILAN D''ENTREE');
CALL demo_ligne(2, '863', NULL, 1500.00, 'BILAN D''ENTREE');
CALL demo_ecriture('0750001A', 'I', 'OC', 1, 0, '2018-03-06', NULL);
CALL demo_ligne(1, '862', 200.00, NULL, 'TICKETS CHEZ REGISSEUR');
CALL demo_ligne(2, '861', NULL, 200.00, 'TICKETS CHEZ REGISSEUR');

-- COLLEGE BALZAC.
CALL demo_ecriture('0750002B', 'G', 'BE', 0, 1, '2018-01-04', '2018-01-12');
CALL demo_ligne(1, '5151', 15400.00, NULL, 'BILAN D''ENTREE');
CALL demo_ligne(2, '890', NULL, 15400.00, 'BILAN D''ENTREE');
CALL demo_ecriture('0750002B', 'G', 'BE', 0, 2, '2018-01-04', '2018-01-12');
CALL demo_ligne(1, '890', 15400.00, NULL, 'BILAN D''ENTREE');
CALL demo_ligne(2, '10681', NULL, 15400.00, 'BILAN D''ENTREE');
CALL demo_ecriture('0750002B', 'G', 'OC', 0, 3, '2018-01-11', '2018-01-12');
CALL demo_ligne(1, '6064', 210.00, NULL, 'RAMETTES');
CALL demo_ligne(2, '4011', NULL, 210.00, 'RAMETTES');
CALL demo_ecriture('0750002B', 'G', 'OC', 0, 4, '2018-01-12', '2018-01-12');
CALL demo_ligne(1, '4011', 210.00, NULL, 'REGLT RAMETTES');
CALL demo_ligne(2, '5151', NULL, 210.00, 'REGLT RAMETTES');
CALL demo_ecriture('0750002B', 'G', 'OC', 1, 0, '2018-02-20', NULL);
CALL demo_ligne(1, '6067', 540.00, NULL, 'CAHIERS 6EME');
CALL demo_ligne(2, '4011', NULL, 540.00, 'CAHIERS 6EME');
CALL demo_ecriture('0750002B', 'G', 'OC', 2, 0, '2018-02-21', NULL);
CALL demo_ligne(1, '4111', 900.00, NULL, 'DEMI-PENSION T2');
CALL demo_ligne(2, '7061', NULL, 900.00, 'DEMI-PENSION T2');

-- COLLEGE VICTOR HUGO: drafts only.
CALL demo_ecriture('0750003C', 'G', 'OC', 1, 0, '2018-02-26', NULL);
CALL demo_ligne(1, '6152', 1250.00, NULL, 'PEINTURE PREAU');
CALL demo_ligne(2, '4011', NULL, 1250.00, 'PEINTURE PREAU');
CALL demo_ecriture('0750003C', 'G', 'OC', 2, 0, '2018-02-27', NULL);
CALL demo_ligne(1, '4111', 675.00, NULL, 'VOYAGE ESPAGNE');
CALL demo_ligne(2, '7067', NULL, 675.00, 'VOYAGE ESPAGNE');

DROP PROCEDURE demo_ecriture;
DROP PROCEDURE demo_ligne;
