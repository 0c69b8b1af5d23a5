-- One posting to a cash office's account, written in one call once the program has checked it on the
-- account's row it holds locked (TdmRegiesMod::MouvementerCompte): the row's two running amounts move
-- by p_debit and p_credit relatively, as a counter move of the change journal (two cashiers' postings
-- to one account never make each other's commit fail), and the posting is recorded against its
-- operation under a new identifier of GEN_ID(). The journal's flag is cleared on every path.

DELIMITER $$

CREATE PROCEDURE regie_mouvementer(IN p_compte BIGINT, IN p_debit DECIMAL(15,4), IN p_credit DECIMAL(15,4),
                                   IN p_operation BIGINT, IN p_sens CHAR(1), IN p_montant DECIMAL(15,4))
MODIFIES SQL DATA
BEGIN
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @qor_journal_cumul = NULL;
    RESIGNAL;
  END;
  IF p_debit <> 0 OR p_credit <> 0 THEN
    SET @qor_journal_cumul = 1;
    UPDATE REGIES_COMPTES SET DEBIT = DEBIT + p_debit, CREDIT = CREDIT + p_credit WHERE VAVUV_COMPTE_ID = p_compte;
    SET @qor_journal_cumul = NULL;
  END IF;
  INSERT INTO ECRITURES_COMPTES_REGIES (ECRITURE_COMPTE_VAVUV_ID, OPERATION_VAVUV_ID, VAVUV_COMPTE_ID, SENS, MONTANT)
  VALUES (GEN_ID(), p_operation, p_compte, p_sens, p_montant);
END$$

DELIMITER ;
