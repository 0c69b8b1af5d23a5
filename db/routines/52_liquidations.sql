-- What a liquidation awaiting its mandate weighs on the counters kept by the server: the budget line's
-- LIQUIDATIONS_EN_COURS and the supplier's LIQUIDE_EN_COURS and LIQUIDE_EXERCICE in the establishment
-- follow the liquidation's lines as they are written, changed and deleted. A mandated liquidation's
-- lines are the mandating's business (it moves them to the charges itself), so nothing here touches
-- them. A line charged to a reversal mandate within its amount (MANDAT_EXTOURNE_ID set, DEPASSEMENT not
-- "O") counts in LIQUIDATIONS_EN_COURS_EXTOURNE and not for the supplier, the way the mandating takes it
-- back. Every change is relative (column = column + amount): two users liquidating on the same budget
-- line or for the same supplier at once both count. The supplier's amounts are moved with
-- @qor_journal_cumul set: the change journal records it as a counter move (db/journal.list), so two
-- users' liquidations for one supplier never make each other's commit fail.

DELIMITER $$

-- Adds p_montant (negative to take it back) for one line of a liquidation still awaiting its mandate.
CREATE PROCEDURE liquidation_cumuls(IN p_liquidation BIGINT, IN p_imputation INT, IN p_montant DECIMAL(15,4),
                                    IN p_extourne TINYINT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_etab VARCHAR(8) DEFAULT NULL;
  DECLARE v_fournisseur BIGINT DEFAULT NULL;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_etab = NULL;
  IF p_montant <> 0 THEN
    -- A locking read: another user's change of the liquidation's supplier (or its mandate) waits for
    -- this line's move, and this move, waiting for such a change, finds what that user committed.
    SELECT ETABLISSEMENT_ID, FOURNISSEUR_ID INTO v_etab, v_fournisseur
      FROM LIQUIDATIONS WHERE LIQUIDATION_ID = p_liquidation AND MANDAT_ID IS NULL LOCK IN SHARE MODE;
    IF v_etab IS NOT NULL AND p_extourne THEN
      UPDATE IMPUTATIONS SET LIQUIDATIONS_EN_COURS_EXTOURNE = LIQUIDATIONS_EN_COURS_EXTOURNE + p_montant
       WHERE IMPUTATION_ID = p_imputation;
    ELSEIF v_etab IS NOT NULL THEN
      UPDATE IMPUTATIONS SET LIQUIDATIONS_EN_COURS = LIQUIDATIONS_EN_COURS + p_montant
       WHERE IMPUTATION_ID = p_imputation;
      CALL liquidation_cumuls_fournisseur(v_etab, v_fournisseur, p_montant);
    END IF;
  END IF;
END$$

-- The supplier's liquidated amounts in the establishment; his row there is made when missing.
CREATE PROCEDURE liquidation_cumuls_fournisseur(IN p_etab VARCHAR(8), IN p_fournisseur BIGINT,
                                                IN p_montant DECIMAL(15,4))
MODIFIES SQL DATA
BEGIN
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @qor_journal_cumul = NULL;
    RESIGNAL;
  END;
  IF p_fournisseur IS NOT NULL AND p_montant <> 0 THEN
    SET @qor_journal_cumul = 1;
    INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, LIQUIDE_EN_COURS,
                                            LIQUIDE_EXERCICE)
    SELECT p_etab, F.NUMERO, F.FOURNISSEUR_ID, p_montant, p_montant
      FROM FOURNISSEURS F WHERE F.FOURNISSEUR_ID = p_fournisseur
    ON DUPLICATE KEY UPDATE LIQUIDE_EN_COURS = LIQUIDE_EN_COURS + p_montant,
                            LIQUIDE_EXERCICE = LIQUIDE_EXERCICE + p_montant;
    SET @qor_journal_cumul = NULL;
  END IF;
END$$

CREATE TRIGGER liquidations_imputations_cumul_ai AFTER INSERT ON LIQUIDATIONS_IMPUTATIONS FOR EACH ROW
BEGIN
  CALL liquidation_cumuls(NEW.LIQUIDATION_ID, NEW.IMPUTATION_ID, NEW.MONTANT,
                          NEW.MANDAT_EXTOURNE_ID IS NOT NULL AND NOT (NEW.DEPASSEMENT <=> 'O'));
END$$

CREATE TRIGGER liquidations_imputations_cumul_au AFTER UPDATE ON LIQUIDATIONS_IMPUTATIONS FOR EACH ROW
BEGIN
  IF NOT (NEW.MONTANT <=> OLD.MONTANT AND NEW.IMPUTATION_ID <=> OLD.IMPUTATION_ID
          AND NEW.LIQUIDATION_ID <=> OLD.LIQUIDATION_ID AND NEW.MANDAT_EXTOURNE_ID <=> OLD.MANDAT_EXTOURNE_ID
          AND NEW.DEPASSEMENT <=> OLD.DEPASSEMENT) THEN
    CALL liquidation_cumuls(OLD.LIQUIDATION_ID, OLD.IMPUTATION_ID, -OLD.MONTANT,
                            OLD.MANDAT_EXTOURNE_ID IS NOT NULL AND NOT (OLD.DEPASSEMENT <=> 'O'));
    CALL liquidation_cumuls(NEW.LIQUIDATION_ID, NEW.IMPUTATION_ID, NEW.MONTANT,
                            NEW.MANDAT_EXTOURNE_ID IS NOT NULL AND NOT (NEW.DEPASSEMENT <=> 'O'));
  END IF;
END$$

CREATE TRIGGER liquidations_imputations_cumul_ad AFTER DELETE ON LIQUIDATIONS_IMPUTATIONS FOR EACH ROW
BEGIN
  CALL liquidation_cumuls(OLD.LIQUIDATION_ID, OLD.IMPUTATION_ID, -OLD.MONTANT,
                          OLD.MANDAT_EXTOURNE_ID IS NOT NULL AND NOT (OLD.DEPASSEMENT <=> 'O'));
END$$

-- A waiting liquidation moved to another supplier takes its total with it.
CREATE TRIGGER liquidations_fournisseur_au AFTER UPDATE ON LIQUIDATIONS FOR EACH ROW
BEGIN
  DECLARE v_total DECIMAL(15,4) DEFAULT 0;
  IF NEW.MANDAT_ID IS NULL AND OLD.MANDAT_ID IS NULL AND NOT (NEW.FOURNISSEUR_ID <=> OLD.FOURNISSEUR_ID) THEN
    -- The lines with a locking read: the total carried over is the one committed.
    SELECT COALESCE(SUM(MONTANT), 0) INTO v_total FROM LIQUIDATIONS_IMPUTATIONS
     WHERE LIQUIDATION_ID = NEW.LIQUIDATION_ID
       AND NOT (MANDAT_EXTOURNE_ID IS NOT NULL AND NOT (DEPASSEMENT <=> 'O')) LOCK IN SHARE MODE;
    CALL liquidation_cumuls_fournisseur(OLD.ETABLISSEMENT_ID, OLD.FOURNISSEUR_ID, -v_total);
    CALL liquidation_cumuls_fournisseur(NEW.ETABLISSEMENT_ID, NEW.FOURNISSEUR_ID, v_total);
  END IF;
END$$

DELIMITER ;
