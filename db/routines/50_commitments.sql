-- The counters that follow the commitment lines. A budget line's ENGAGEMENTS_EN_COURS and the
-- supplier's ENGAGE_EN_COURS in the commitment's establishment are the sums of MONTANT_DISPONIBLE
-- of the lines (the part committed and not yet liquidated); the supplier's ENGAGE_EXERCICE is the sum
-- of MONTANT of the lines of the year (what they commit; a liquidation and the closing of a commitment
-- lower it as they lower the line). Every insert, change and removal of a line moves them by its
-- difference, whoever writes it (the commitment windows, the supply-order validation, the
-- liquidations, the closing of a commitment), always by a relative update so that two users moving
-- one counter at once both count. A commitment that changes supplier carries its amounts over; a
-- commitment removed before its lines takes its amounts off the supplier at once. What a trigger sums
-- or follows (the lines, the commitment's supplier) it reads with a locking read, so that two users'
-- moves of one commitment count in turn, each on what the other committed.
-- The supplier's amounts are moved with @qor_journal_cumul set: the change journal records such a
-- relative update as a counter move, and two users' documents for one supplier never make each
-- other's commit fail (db/journal.list); a user's own change of the supplier's row still does.

DELIMITER $$

-- Adds the amounts to the supplier's counters of the commitment's establishment (p_montant to what is
-- committed and not liquidated, p_exercice to what the year commits), creating the supplier's row of
-- the establishment when he had none (he works with it from now on).
CREATE PROCEDURE ENGAGEMENT_CUMUL_FOURNISSEUR(IN p_etablissement VARCHAR(8), IN p_fournisseur BIGINT,
                                              IN p_montant DECIMAL(15,4), IN p_exercice DECIMAL(15,4))
MODIFIES SQL DATA
BEGIN
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @qor_journal_cumul = NULL;
    RESIGNAL;
  END;
  IF (p_montant <> 0 OR p_exercice <> 0) AND p_fournisseur IS NOT NULL AND p_etablissement IS NOT NULL THEN
    SET @qor_journal_cumul = 1;
    UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET ENGAGE_EN_COURS = ENGAGE_EN_COURS + p_montant,
                                          ENGAGE_EXERCICE = ENGAGE_EXERCICE + p_exercice
     WHERE ETABLISSEMENT_ID = p_etablissement AND FOURNISSEUR_ID = p_fournisseur;
    IF ROW_COUNT() = 0 THEN
      INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, ENGAGE_EN_COURS,
                                              ENGAGE_EXERCICE)
        SELECT p_etablissement, F.NUMERO, F.FOURNISSEUR_ID, p_montant, p_exercice FROM FOURNISSEURS F
         WHERE F.FOURNISSEUR_ID = p_fournisseur
      ON DUPLICATE KEY UPDATE ENGAGE_EN_COURS = ENGAGE_EN_COURS + p_montant,
                              ENGAGE_EXERCICE = ENGAGE_EXERCICE + p_exercice;
    END IF;
    SET @qor_journal_cumul = NULL;
  END IF;
END$$

-- The supplier's part of a line's change: through its commitment, when the commitment exists.
CREATE PROCEDURE ENGAGEMENT_LIGNE_FOURNISSEUR(IN p_engagement BIGINT, IN p_montant DECIMAL(15,4),
                                              IN p_exercice DECIMAL(15,4))
MODIFIES SQL DATA
BEGIN
  DECLARE v_etablissement VARCHAR(8) DEFAULT NULL;
  DECLARE v_fournisseur BIGINT DEFAULT NULL;
  IF p_montant <> 0 OR p_exercice <> 0 THEN
    -- A locking read: a change of the commitment's supplier by another user waits for this line's
    -- move to commit, and this move, waiting for such a change, finds the supplier it committed.
    SELECT ETABLISSEMENT_ID, FOURNISSEUR_ID INTO v_etablissement, v_fournisseur
      FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = p_engagement LOCK IN SHARE MODE;
    CALL ENGAGEMENT_CUMUL_FOURNISSEUR(v_etablissement, v_fournisseur, p_montant, p_exercice);
  END IF;
END$$

CREATE TRIGGER ENGAGEMENT_IMPUTE_CUMULS_AI AFTER INSERT ON ENGAGEMENT_IMPUTE FOR EACH ROW
BEGIN
  IF NEW.MONTANT_DISPONIBLE <> 0 THEN
    UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = ENGAGEMENTS_EN_COURS + NEW.MONTANT_DISPONIBLE
     WHERE IMPUTATION_ID = NEW.IMPUTATION_ID;
  END IF;
  CALL ENGAGEMENT_LIGNE_FOURNISSEUR(NEW.ENGAGEMENT_ID, NEW.MONTANT_DISPONIBLE, NEW.MONTANT);
END$$

CREATE TRIGGER ENGAGEMENT_IMPUTE_CUMULS_AU AFTER UPDATE ON ENGAGEMENT_IMPUTE FOR EACH ROW
BEGIN
  IF NEW.IMPUTATION_ID <> OLD.IMPUTATION_ID THEN
    UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = ENGAGEMENTS_EN_COURS - OLD.MONTANT_DISPONIBLE
     WHERE IMPUTATION_ID = OLD.IMPUTATION_ID;
    UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = ENGAGEMENTS_EN_COURS + NEW.MONTANT_DISPONIBLE
     WHERE IMPUTATION_ID = NEW.IMPUTATION_ID;
  ELSEIF NEW.MONTANT_DISPONIBLE <> OLD.MONTANT_DISPONIBLE THEN
    UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = ENGAGEMENTS_EN_COURS + NEW.MONTANT_DISPONIBLE - OLD.MONTANT_DISPONIBLE
     WHERE IMPUTATION_ID = NEW.IMPUTATION_ID;
  END IF;
  IF NEW.ENGAGEMENT_ID <> OLD.ENGAGEMENT_ID THEN
    CALL ENGAGEMENT_LIGNE_FOURNISSEUR(OLD.ENGAGEMENT_ID, -OLD.MONTANT_DISPONIBLE, -OLD.MONTANT);
    CALL ENGAGEMENT_LIGNE_FOURNISSEUR(NEW.ENGAGEMENT_ID, NEW.MONTANT_DISPONIBLE, NEW.MONTANT);
  ELSE
    CALL ENGAGEMENT_LIGNE_FOURNISSEUR(NEW.ENGAGEMENT_ID, NEW.MONTANT_DISPONIBLE - OLD.MONTANT_DISPONIBLE,
                                      NEW.MONTANT - OLD.MONTANT);
  END IF;
END$$

CREATE TRIGGER ENGAGEMENT_IMPUTE_CUMULS_AD AFTER DELETE ON ENGAGEMENT_IMPUTE FOR EACH ROW
BEGIN
  IF OLD.MONTANT_DISPONIBLE <> 0 THEN
    UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = ENGAGEMENTS_EN_COURS - OLD.MONTANT_DISPONIBLE
     WHERE IMPUTATION_ID = OLD.IMPUTATION_ID;
  END IF;
  CALL ENGAGEMENT_LIGNE_FOURNISSEUR(OLD.ENGAGEMENT_ID, -OLD.MONTANT_DISPONIBLE, -OLD.MONTANT);
END$$

CREATE TRIGGER ENGAGEMENTS_CUMULS_AU AFTER UPDATE ON ENGAGEMENTS FOR EACH ROW
BEGIN
  DECLARE v_total DECIMAL(15,4);
  DECLARE v_exercice DECIMAL(15,4);
  IF NOT (NEW.FOURNISSEUR_ID <=> OLD.FOURNISSEUR_ID) OR NEW.ETABLISSEMENT_ID <> OLD.ETABLISSEMENT_ID THEN
    -- The lines read with a locking read: the amounts carried over are those committed, never a total
    -- read before another user's liquidation of a line committed.
    SELECT IFNULL(SUM(MONTANT_DISPONIBLE), 0), IFNULL(SUM(MONTANT), 0) INTO v_total, v_exercice
      FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = NEW.ENGAGEMENT_ID LOCK IN SHARE MODE;
    CALL ENGAGEMENT_CUMUL_FOURNISSEUR(OLD.ETABLISSEMENT_ID, OLD.FOURNISSEUR_ID, -v_total, -v_exercice);
    CALL ENGAGEMENT_CUMUL_FOURNISSEUR(NEW.ETABLISSEMENT_ID, NEW.FOURNISSEUR_ID, v_total, v_exercice);
  END IF;
END$$

CREATE TRIGGER ENGAGEMENTS_CUMULS_BD BEFORE DELETE ON ENGAGEMENTS FOR EACH ROW
BEGIN
  DECLARE v_total DECIMAL(15,4);
  DECLARE v_exercice DECIMAL(15,4);
  SELECT IFNULL(SUM(MONTANT_DISPONIBLE), 0), IFNULL(SUM(MONTANT), 0) INTO v_total, v_exercice
    FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = OLD.ENGAGEMENT_ID LOCK IN SHARE MODE;
  CALL ENGAGEMENT_CUMUL_FOURNISSEUR(OLD.ETABLISSEMENT_ID, OLD.FOURNISSEUR_ID, -v_total, -v_exercice);
END$$

DELIMITER ;
