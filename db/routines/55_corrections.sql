-- What the corrections of issued documents weigh on the budget lines, kept by the server whoever
-- writes them:
--   * a reversement counts in its budget line's REVERSEMENTS from its creation, until it or its
--     reversal order is rejected (REJET_ID set); deleting it, or changing its amount or its line,
--     moves the difference;
--   * a re-imputation moves nothing while it is pending; once it is validated (NUMERO set) or
--     certified (CERTIFICAT_REIMPUTATION_ID set), and while it is not rejected, each receiving line's
--     budget line carries its amount in CHARGES_BRUTES (type 1, a liquidation line) or RECETTES_BRUTES
--     (type 2, a revenue line) and the source line's budget line carries that much less. A rejection
--     gives it back.
-- Every change is relative (column = column + amount), so two users moving one budget line at once
-- both count. (The statements that fire these triggers never read SERVICES, which the budget-line
-- triggers write.)
-- The functions give what a source line may still give: MONTANT_REVERSABLE for a liquidation line (to
-- a reversement or a re-imputation); MONTANT_AREDUIRE(_EXT), in routines/61_revenues, for a revenue
-- line.

DELIMITER $$

-- Adds p_montant (negative to take it back) to one budget line's reversements.
CREATE PROCEDURE reversement_cumul(IN p_imputation INT, IN p_montant DECIMAL(15,4))
MODIFIES SQL DATA
BEGIN
  IF p_imputation IS NOT NULL AND p_montant IS NOT NULL AND p_montant <> 0 THEN
    UPDATE IMPUTATIONS SET REVERSEMENTS = REVERSEMENTS + p_montant WHERE IMPUTATION_ID = p_imputation;
  END IF;
END$$

-- Whether a reversement counts: neither it nor its order is rejected.
CREATE FUNCTION reversement_compte(p_rejet BIGINT, p_ordre BIGINT) RETURNS TINYINT
READS SQL DATA
BEGIN
  IF p_rejet IS NOT NULL THEN
    RETURN 0;
  END IF;
  IF p_ordre IS NOT NULL AND EXISTS (SELECT 1 FROM ORDRES_REVERSEMENT WHERE ORDRE_REVERSEMENT_ID = p_ordre
                                                                        AND REJET_ID IS NOT NULL) THEN
    RETURN 0;
  END IF;
  RETURN 1;
END$$

CREATE TRIGGER reversements_cumul_ai AFTER INSERT ON REVERSEMENTS FOR EACH ROW
BEGIN
  IF reversement_compte(NEW.REJET_ID, NEW.ORDRE_REVERSEMENT_ID) THEN
    CALL reversement_cumul(NEW.IMPUTATION_ID, NEW.MONTANT);
  END IF;
END$$

CREATE TRIGGER reversements_cumul_au AFTER UPDATE ON REVERSEMENTS FOR EACH ROW
BEGIN
  IF NOT (NEW.MONTANT <=> OLD.MONTANT AND NEW.IMPUTATION_ID <=> OLD.IMPUTATION_ID AND NEW.REJET_ID <=> OLD.REJET_ID
          AND NEW.ORDRE_REVERSEMENT_ID <=> OLD.ORDRE_REVERSEMENT_ID) THEN
    IF reversement_compte(OLD.REJET_ID, OLD.ORDRE_REVERSEMENT_ID) THEN
      CALL reversement_cumul(OLD.IMPUTATION_ID, -OLD.MONTANT);
    END IF;
    IF reversement_compte(NEW.REJET_ID, NEW.ORDRE_REVERSEMENT_ID) THEN
      CALL reversement_cumul(NEW.IMPUTATION_ID, NEW.MONTANT);
    END IF;
  END IF;
END$$

CREATE TRIGGER reversements_cumul_ad AFTER DELETE ON REVERSEMENTS FOR EACH ROW
BEGIN
  IF reversement_compte(OLD.REJET_ID, OLD.ORDRE_REVERSEMENT_ID) THEN
    CALL reversement_cumul(OLD.IMPUTATION_ID, -OLD.MONTANT);
  END IF;
END$$

-- A reversal order rejected (or its rejection withdrawn) takes its reversements out of (back into)
-- their budget lines' reversements.
CREATE TRIGGER ordres_reversement_cumul_au AFTER UPDATE ON ORDRES_REVERSEMENT FOR EACH ROW
BEGIN
  IF (OLD.REJET_ID IS NULL) <> (NEW.REJET_ID IS NULL) THEN
    UPDATE IMPUTATIONS I
      JOIN (SELECT IMPUTATION_ID, SUM(MONTANT) AS MONTANT FROM REVERSEMENTS
             WHERE ORDRE_REVERSEMENT_ID = NEW.ORDRE_REVERSEMENT_ID AND REJET_ID IS NULL GROUP BY IMPUTATION_ID) R
        ON R.IMPUTATION_ID = I.IMPUTATION_ID
       SET I.REVERSEMENTS = I.REVERSEMENTS + IF(NEW.REJET_ID IS NULL, R.MONTANT, -R.MONTANT);
  END IF;
END$$

-- Moves what a re-imputation carries (p_signe 1) or gives it back (-1): each receiving line's budget
-- line takes its amount, the source line's budget line loses the total.
CREATE PROCEDURE reimputation_cumuls(IN p_reimputation INT, IN p_liquidation_imputation INT,
                                     IN p_recette_imputation INT, IN p_signe INT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_source INT DEFAULT NULL;
  DECLARE v_total DECIMAL(15,4) DEFAULT 0;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_source = NULL;
  IF p_liquidation_imputation IS NOT NULL THEN
    SELECT IMPUTATION_ID INTO v_source FROM LIQUIDATIONS_IMPUTATIONS
     WHERE LIQUIDATION_IMPUTATION_ID = p_liquidation_imputation;
    SELECT COALESCE(SUM(MONTANT), 0) INTO v_total FROM LIQUIDATIONS_IMPUTATIONS WHERE REIMPUTATION_ID = p_reimputation;
    UPDATE IMPUTATIONS I
      JOIN (SELECT IMPUTATION_ID, SUM(MONTANT) AS MONTANT FROM LIQUIDATIONS_IMPUTATIONS
             WHERE REIMPUTATION_ID = p_reimputation GROUP BY IMPUTATION_ID) X ON X.IMPUTATION_ID = I.IMPUTATION_ID
       SET I.CHARGES_BRUTES = I.CHARGES_BRUTES + p_signe * X.MONTANT;
    IF v_source IS NOT NULL AND v_total <> 0 THEN
      UPDATE IMPUTATIONS SET CHARGES_BRUTES = CHARGES_BRUTES - p_signe * v_total WHERE IMPUTATION_ID = v_source;
    END IF;
  ELSEIF p_recette_imputation IS NOT NULL THEN
    SELECT IMPUTATION_ID INTO v_source FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = p_recette_imputation;
    SELECT COALESCE(SUM(MONTANT), 0) INTO v_total FROM RECETTES_IMPUTATIONS WHERE REIMPUTATION_ID = p_reimputation;
    UPDATE IMPUTATIONS I
      JOIN (SELECT IMPUTATION_ID, SUM(MONTANT) AS MONTANT FROM RECETTES_IMPUTATIONS
             WHERE REIMPUTATION_ID = p_reimputation GROUP BY IMPUTATION_ID) X ON X.IMPUTATION_ID = I.IMPUTATION_ID
       SET I.RECETTES_BRUTES = I.RECETTES_BRUTES + p_signe * X.MONTANT;
    IF v_source IS NOT NULL AND v_total <> 0 THEN
      UPDATE IMPUTATIONS SET RECETTES_BRUTES = RECETTES_BRUTES - p_signe * v_total WHERE IMPUTATION_ID = v_source;
    END IF;
  END IF;
END$$

CREATE TRIGGER reimputations_cumuls_au AFTER UPDATE ON REIMPUTATIONS FOR EACH ROW
BEGIN
  DECLARE v_avant TINYINT DEFAULT 0;
  DECLARE v_apres TINYINT DEFAULT 0;
  SET v_avant = (OLD.NUMERO IS NOT NULL OR OLD.CERTIFICAT_REIMPUTATION_ID IS NOT NULL) AND OLD.REJET_ID IS NULL;
  SET v_apres = (NEW.NUMERO IS NOT NULL OR NEW.CERTIFICAT_REIMPUTATION_ID IS NOT NULL) AND NEW.REJET_ID IS NULL;
  IF v_avant <> v_apres THEN
    CALL reimputation_cumuls(NEW.REIMPUTATION_ID, NEW.LIQUIDATION_IMPUTATION_ID, NEW.RECETTE_IMPUTATION_ID,
                             IF(v_apres, 1, -1));
  END IF;
END$$

-- What may still be given by one liquidation line, to a reversement or a re-imputation: its amount,
-- less what validated re-imputations moved from it (MONTANT_REIMPUTE, a rejected one given back), less
-- what certified re-imputations not rejected moved, less the reversements put on a reversal order not rejected. The
-- line's pending reversement is left out: it is the one a modification re-checks against this amount
-- (a line holds one pending reversement at most). 0 for a line that does not exist.
CREATE FUNCTION MONTANT_REVERSABLE(p_id BIGINT) RETURNS DECIMAL(15,4)
READS SQL DATA
BEGIN
  DECLARE v_montant DECIMAL(15,4) DEFAULT NULL;
  DECLARE v_reimpute DECIMAL(15,4) DEFAULT 0;
  DECLARE v_certifie DECIMAL(15,4) DEFAULT 0;
  DECLARE v_reverse DECIMAL(15,4) DEFAULT 0;
  SELECT MONTANT, MONTANT_REIMPUTE INTO v_montant, v_reimpute FROM LIQUIDATIONS_IMPUTATIONS
   WHERE LIQUIDATION_IMPUTATION_ID = p_id;
  IF v_montant IS NULL THEN
    RETURN 0;
  END IF;
  -- Certified and not rejected: moved, though not in MONTANT_REIMPUTE; validated then rejected: in
  -- MONTANT_REIMPUTE, given back.
  SELECT COALESCE(SUM(X.MONTANT * CASE WHEN R.NUMERO IS NULL AND R.CERTIFICAT_REIMPUTATION_ID IS NOT NULL
                                            AND R.REJET_ID IS NULL THEN 1
                                       WHEN R.NUMERO IS NOT NULL AND R.REJET_ID IS NOT NULL THEN -1 ELSE 0 END), 0)
    INTO v_certifie FROM REIMPUTATIONS R
    JOIN LIQUIDATIONS_IMPUTATIONS X ON X.REIMPUTATION_ID = R.REIMPUTATION_ID
   WHERE R.LIQUIDATION_IMPUTATION_ID = p_id;
  SELECT COALESCE(SUM(V.MONTANT), 0) INTO v_reverse FROM REVERSEMENTS V
    JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = V.ORDRE_REVERSEMENT_ID
   WHERE V.LIQUIDATION_IMPUTATION_ID = p_id AND V.REJET_ID IS NULL AND O.REJET_ID IS NULL;
  RETURN v_montant - COALESCE(v_reimpute, 0) - v_certifie - v_reverse;
END$$

DELIMITER ;
