-- One posting to a cash office's account, written in one call once the program has checked it
-- (TdmRegiesMod::MouvementerCompte): the row's two running amounts move by p_debit and p_credit
-- relatively, as a counter move of the change journal (two cashiers' postings to one account never
-- make each other's commit fail), and the posting is recorded against its operation under a new
-- identifier of GEN_ID(). The journal's flag is cleared on every path.
--
-- p_debit_lu and p_credit_lu are the running amounts the program checked the posting on. NULL (both):
-- the program holds the row locked since it read it, the move is made as it is. Given: the program
-- checked on amounts it remembered, without reading the row again; the row moves, and the posting is
-- recorded, only if it still holds exactly these amounts (the UPDATE takes the row's lock and tests
-- them in one step; a zero move tests them with a locking read). Otherwise nothing is written and
-- the program reads the row under lock and checks again.
--
-- Answers one row: APPLIQUE, 1 when the posting was written, 0 when the row no longer held the
-- amounts given (or no longer exists).

DELIMITER $$

CREATE PROCEDURE regie_mouvementer(IN p_compte BIGINT, IN p_debit DECIMAL(15,4), IN p_credit DECIMAL(15,4),
                                   IN p_operation BIGINT, IN p_sens CHAR(1), IN p_montant DECIMAL(15,4),
                                   IN p_debit_lu DECIMAL(15,4), IN p_credit_lu DECIMAL(15,4))
MODIFIES SQL DATA
BEGIN
  DECLARE v_applique BIGINT DEFAULT 1;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @qor_journal_cumul = NULL;
    RESIGNAL;
  END;
  IF p_debit_lu IS NULL AND p_credit_lu IS NULL THEN
    IF p_debit <> 0 OR p_credit <> 0 THEN
      SET @qor_journal_cumul = 1;
      UPDATE REGIES_COMPTES SET DEBIT = DEBIT + p_debit, CREDIT = CREDIT + p_credit WHERE VAVUV_COMPTE_ID = p_compte;
      SET @qor_journal_cumul = NULL;
    END IF;
  ELSEIF p_debit <> 0 OR p_credit <> 0 THEN
    -- A non-zero move changes the row it matches: the rows changed are the rows matched, whatever
    -- the client's found-rows setting.
    SET @qor_journal_cumul = 1;
    UPDATE REGIES_COMPTES SET DEBIT = DEBIT + p_debit, CREDIT = CREDIT + p_credit
    WHERE VAVUV_COMPTE_ID = p_compte AND DEBIT = p_debit_lu AND CREDIT = p_credit_lu;
    SET v_applique = ROW_COUNT();
    SET @qor_journal_cumul = NULL;
  ELSE
    SELECT COUNT(*) INTO v_applique FROM REGIES_COMPTES
    WHERE VAVUV_COMPTE_ID = p_compte AND DEBIT = p_debit_lu AND CREDIT = p_credit_lu FOR UPDATE;
  END IF;
  IF v_applique > 0 THEN
    INSERT INTO ECRITURES_COMPTES_REGIES (ECRITURE_COMPTE_VAVUV_ID, OPERATION_VAVUV_ID, VAVUV_COMPTE_ID, SENS, MONTANT)
    VALUES (GEN_ID(), p_operation, p_compte, p_sens, p_montant);
  END IF;
  SELECT IF(v_applique > 0, 1, 0) AS APPLIQUE;
END$$

DELIMITER ;
