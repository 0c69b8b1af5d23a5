-- What a revenue still waiting for its revenue order weighs on its budget lines: IMPUTATIONS'
-- RECETTES_EN_COURS (and RECETTES_EN_COURS_EXTOURNE for the share realising a reversal revenue order)
-- follow, as they are written, changed and deleted:
--   * the lines of an entered revenue whose ORDRE_RECETTES_ID is null;
--   * the lines of an external invoice whose ORDRE_RECETTES_ID is null;
--   * a mémoire whose ORDRE_RECETTES_ID is null and whose RECETTE_PREALABLE is not "O" (a revenue came
--     first, which counts already), on its own budget line;
--   * a positive correction of a mémoire with neither a revenue order nor a reduction order.
-- A line within a reversal order (an entered revenue of ORIGINE "X", or an invoice line with
-- RECETTE_EXTOURNE_ID set, DEPASSEMENT not "O") counts in the reversal column, the way the revenue
-- slips take it back. The slips' generation moves what it orders from RECETTES_EN_COURS to
-- RECETTES_BRUTES itself: a change of ORDRE_RECETTES_ID is theirs, never moved here. Every change is
-- relative (column = column + amount), so two users entering revenues on one budget line both count.

DELIMITER $$

-- Adds p_montant (negative to take it back) to one budget line's waiting revenues.
CREATE PROCEDURE recettes_en_cours(IN p_imputation INT, IN p_montant DECIMAL(15,4), IN p_extourne TINYINT)
MODIFIES SQL DATA
BEGIN
  IF p_imputation IS NOT NULL AND p_montant IS NOT NULL AND p_montant <> 0 THEN
    IF p_extourne THEN
      UPDATE IMPUTATIONS SET RECETTES_EN_COURS_EXTOURNE = RECETTES_EN_COURS_EXTOURNE + p_montant
       WHERE IMPUTATION_ID = p_imputation;
    ELSE
      UPDATE IMPUTATIONS SET RECETTES_EN_COURS = RECETTES_EN_COURS + p_montant WHERE IMPUTATION_ID = p_imputation;
    END IF;
  END IF;
END$$

-- One revenue line's weight: 0 when its revenue or invoice is on an order (or gone); whether it
-- counts as reversal.
CREATE PROCEDURE recette_imputation_poids(IN p_saisie BIGINT, IN p_facture BIGINT, IN p_extourne BIGINT,
                                          IN p_depassement CHAR(1), OUT p_attend TINYINT, OUT p_sur_extourne TINYINT)
READS SQL DATA
BEGIN
  DECLARE v_origine CHAR(1) DEFAULT NULL;
  DECLARE v_n INT DEFAULT 0;
  SET p_attend = 0, p_sur_extourne = 0;
  IF p_saisie IS NOT NULL THEN
    SELECT COUNT(*), MAX(ORIGINE) INTO v_n, v_origine FROM RECETTES_SAISIES
     WHERE RECETTE_SAISIE_ID = p_saisie AND ORDRE_RECETTES_ID IS NULL;
    IF v_n > 0 THEN
      SET p_attend = 1;
      SET p_sur_extourne = (UPPER(v_origine) <=> 'X') AND NOT (UPPER(p_depassement) <=> 'O');
    END IF;
  ELSEIF p_facture IS NOT NULL THEN
    SELECT COUNT(*) INTO v_n FROM FACTURES_EXT WHERE FACTURE_EXT_ID = p_facture AND ORDRE_RECETTES_ID IS NULL;
    IF v_n > 0 THEN
      SET p_attend = 1;
      SET p_sur_extourne = p_extourne IS NOT NULL AND NOT (UPPER(p_depassement) <=> 'O');
    END IF;
  END IF;
END$$

CREATE TRIGGER recettes_imputations_cumul_ai AFTER INSERT ON RECETTES_IMPUTATIONS FOR EACH ROW
BEGIN
  DECLARE v_attend TINYINT;
  DECLARE v_extourne TINYINT;
  CALL recette_imputation_poids(NEW.RECETTE_SAISIE_ID, NEW.FACTURE_EXT_ID, NEW.RECETTE_EXTOURNE_ID, NEW.DEPASSEMENT,
                                v_attend, v_extourne);
  IF v_attend THEN
    CALL recettes_en_cours(NEW.IMPUTATION_ID, NEW.MONTANT, v_extourne);
  END IF;
END$$

CREATE TRIGGER recettes_imputations_cumul_au AFTER UPDATE ON RECETTES_IMPUTATIONS FOR EACH ROW
BEGIN
  DECLARE v_attend TINYINT;
  DECLARE v_extourne TINYINT;
  IF NOT (NEW.MONTANT <=> OLD.MONTANT AND NEW.IMPUTATION_ID <=> OLD.IMPUTATION_ID
          AND NEW.RECETTE_SAISIE_ID <=> OLD.RECETTE_SAISIE_ID AND NEW.FACTURE_EXT_ID <=> OLD.FACTURE_EXT_ID
          AND NEW.RECETTE_EXTOURNE_ID <=> OLD.RECETTE_EXTOURNE_ID AND NEW.DEPASSEMENT <=> OLD.DEPASSEMENT) THEN
    CALL recette_imputation_poids(OLD.RECETTE_SAISIE_ID, OLD.FACTURE_EXT_ID, OLD.RECETTE_EXTOURNE_ID,
                                  OLD.DEPASSEMENT, v_attend, v_extourne);
    IF v_attend THEN
      CALL recettes_en_cours(OLD.IMPUTATION_ID, -OLD.MONTANT, v_extourne);
    END IF;
    CALL recette_imputation_poids(NEW.RECETTE_SAISIE_ID, NEW.FACTURE_EXT_ID, NEW.RECETTE_EXTOURNE_ID,
                                  NEW.DEPASSEMENT, v_attend, v_extourne);
    IF v_attend THEN
      CALL recettes_en_cours(NEW.IMPUTATION_ID, NEW.MONTANT, v_extourne);
    END IF;
  END IF;
END$$

CREATE TRIGGER recettes_imputations_cumul_ad AFTER DELETE ON RECETTES_IMPUTATIONS FOR EACH ROW
BEGIN
  DECLARE v_attend TINYINT;
  DECLARE v_extourne TINYINT;
  CALL recette_imputation_poids(OLD.RECETTE_SAISIE_ID, OLD.FACTURE_EXT_ID, OLD.RECETTE_EXTOURNE_ID, OLD.DEPASSEMENT,
                                v_attend, v_extourne);
  IF v_attend THEN
    CALL recettes_en_cours(OLD.IMPUTATION_ID, -OLD.MONTANT, v_extourne);
  END IF;
END$$

-- A waiting revenue whose origin changes moves its lines between the ordinary and reversal columns.
CREATE TRIGGER recettes_saisies_cumul_au AFTER UPDATE ON RECETTES_SAISIES FOR EACH ROW
BEGIN
  IF NEW.ORDRE_RECETTES_ID IS NULL AND OLD.ORDRE_RECETTES_ID IS NULL
     AND NOT ((UPPER(NEW.ORIGINE) <=> 'X') <=> (UPPER(OLD.ORIGINE) <=> 'X')) THEN
    UPDATE IMPUTATIONS I JOIN (
      SELECT IMPUTATION_ID, SUM(MONTANT) AS MONTANT FROM RECETTES_IMPUTATIONS
       WHERE RECETTE_SAISIE_ID = NEW.RECETTE_SAISIE_ID AND NOT (UPPER(DEPASSEMENT) <=> 'O') GROUP BY IMPUTATION_ID
    ) L ON L.IMPUTATION_ID = I.IMPUTATION_ID
    SET I.RECETTES_EN_COURS = I.RECETTES_EN_COURS + IF(UPPER(NEW.ORIGINE) <=> 'X', -L.MONTANT, L.MONTANT),
        I.RECETTES_EN_COURS_EXTOURNE = I.RECETTES_EN_COURS_EXTOURNE + IF(UPPER(NEW.ORIGINE) <=> 'X', L.MONTANT, -L.MONTANT);
  END IF;
END$$

CREATE TRIGGER memoires_cumul_ai AFTER INSERT ON MEMOIRES FOR EACH ROW
BEGIN
  IF NEW.ORDRE_RECETTES_ID IS NULL AND NOT (UPPER(NEW.RECETTE_PREALABLE) <=> 'O') THEN
    CALL recettes_en_cours(NEW.IMPUTATION_ID, NEW.MONTANT, 0);
  END IF;
END$$

CREATE TRIGGER memoires_cumul_au AFTER UPDATE ON MEMOIRES FOR EACH ROW
BEGIN
  IF NEW.ORDRE_RECETTES_ID IS NULL AND OLD.ORDRE_RECETTES_ID IS NULL
     AND NOT (NEW.MONTANT <=> OLD.MONTANT AND NEW.IMPUTATION_ID <=> OLD.IMPUTATION_ID
              AND UPPER(NEW.RECETTE_PREALABLE) <=> UPPER(OLD.RECETTE_PREALABLE)) THEN
    IF NOT (UPPER(OLD.RECETTE_PREALABLE) <=> 'O') THEN
      CALL recettes_en_cours(OLD.IMPUTATION_ID, -OLD.MONTANT, 0);
    END IF;
    IF NOT (UPPER(NEW.RECETTE_PREALABLE) <=> 'O') THEN
      CALL recettes_en_cours(NEW.IMPUTATION_ID, NEW.MONTANT, 0);
    END IF;
  END IF;
END$$

CREATE TRIGGER memoires_cumul_ad AFTER DELETE ON MEMOIRES FOR EACH ROW
BEGIN
  IF OLD.ORDRE_RECETTES_ID IS NULL AND NOT (UPPER(OLD.RECETTE_PREALABLE) <=> 'O') THEN
    CALL recettes_en_cours(OLD.IMPUTATION_ID, -OLD.MONTANT, 0);
  END IF;
END$$

-- A correction's weight on the budget line of its mémoire.
CREATE PROCEDURE rectif_en_cours(IN p_memoire BIGINT, IN p_montant DECIMAL(15,4), IN p_ordre BIGINT,
                                 IN p_annul BIGINT, IN p_prealable CHAR(1), IN p_signe INT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_imputation INT DEFAULT NULL;
  IF p_ordre IS NULL AND p_annul IS NULL AND p_montant > 0 AND NOT (UPPER(p_prealable) <=> 'O') THEN
    SELECT MAX(IMPUTATION_ID) INTO v_imputation FROM MEMOIRES WHERE MEMOIRE_ID = p_memoire;
    CALL recettes_en_cours(v_imputation, p_signe * p_montant, 0);
  END IF;
END$$

CREATE TRIGGER rectifs_memoire_cumul_ai AFTER INSERT ON RECTIFS_MEMOIRE FOR EACH ROW
BEGIN
  CALL rectif_en_cours(NEW.MEMOIRE_ID, NEW.MONTANT, NEW.ORDRE_RECETTES_ID, NEW.ORDRE_ANNUL_RECETTE_ID,
                       NEW.RECETTE_PREALABLE, 1);
END$$

CREATE TRIGGER rectifs_memoire_cumul_au AFTER UPDATE ON RECTIFS_MEMOIRE FOR EACH ROW
BEGIN
  IF NEW.ORDRE_RECETTES_ID <=> OLD.ORDRE_RECETTES_ID AND NEW.ORDRE_ANNUL_RECETTE_ID <=> OLD.ORDRE_ANNUL_RECETTE_ID
     AND NOT (NEW.MONTANT <=> OLD.MONTANT AND NEW.MEMOIRE_ID <=> OLD.MEMOIRE_ID
              AND UPPER(NEW.RECETTE_PREALABLE) <=> UPPER(OLD.RECETTE_PREALABLE)) THEN
    CALL rectif_en_cours(OLD.MEMOIRE_ID, OLD.MONTANT, OLD.ORDRE_RECETTES_ID, OLD.ORDRE_ANNUL_RECETTE_ID,
                         OLD.RECETTE_PREALABLE, -1);
    CALL rectif_en_cours(NEW.MEMOIRE_ID, NEW.MONTANT, NEW.ORDRE_RECETTES_ID, NEW.ORDRE_ANNUL_RECETTE_ID,
                         NEW.RECETTE_PREALABLE, 1);
  END IF;
END$$

CREATE TRIGGER rectifs_memoire_cumul_ad AFTER DELETE ON RECTIFS_MEMOIRE FOR EACH ROW
BEGIN
  CALL rectif_en_cours(OLD.MEMOIRE_ID, OLD.MONTANT, OLD.ORDRE_RECETTES_ID, OLD.ORDRE_ANNUL_RECETTE_ID,
                       OLD.RECETTE_PREALABLE, -1);
END$$

-- Every cancellation-reduction gets its currency record as it is written: the amount as entered, in
-- euros (the budget program never enters another currency).
CREATE TRIGGER annuls_recettes_saisies_euro_bi BEFORE INSERT ON ANNULS_RECETTES_SAISIES FOR EACH ROW
BEGIN
  IF NEW.EURO_ID IS NULL THEN
    SET NEW.EURO_ID = GEN_ID();
    INSERT INTO EUROS (EURO_ID, E_EMISSION, E_REGLEMENT, MONTANT_SAISIE) VALUES (NEW.EURO_ID, 'E', 'E', NEW.MONTANT);
  END IF;
END$$

CREATE TRIGGER annuls_recettes_saisies_euro_ad AFTER DELETE ON ANNULS_RECETTES_SAISIES FOR EACH ROW
BEGIN
  DELETE FROM EUROS WHERE EURO_ID = OLD.EURO_ID;
END$$

-- What may still be reduced of one revenue line: its amount, less the reductions that name it and are
-- not on a rejected reduction order (the waiting ones included), less what re-imputations moved from
-- it: the validated ones (MONTANT_REIMPUTE, a rejected one given back) and the certified ones not
-- rejected. 0 for a line that does not exist.
CREATE FUNCTION MONTANT_AREDUIRE(p_id BIGINT) RETURNS DECIMAL(15,4)
READS SQL DATA
BEGIN
  DECLARE v_montant DECIMAL(15,4) DEFAULT NULL;
  DECLARE v_reimpute DECIMAL(15,4) DEFAULT 0;
  DECLARE v_reduit DECIMAL(15,4) DEFAULT 0;
  DECLARE v_certifie DECIMAL(15,4) DEFAULT 0;
  SELECT MONTANT, MONTANT_REIMPUTE INTO v_montant, v_reimpute FROM RECETTES_IMPUTATIONS
   WHERE RECETTE_IMPUTATION_ID = p_id;
  IF v_montant IS NULL THEN
    RETURN 0;
  END IF;
  SELECT COALESCE(SUM(X.MONTANT * CASE WHEN R.NUMERO IS NULL AND R.CERTIFICAT_REIMPUTATION_ID IS NOT NULL
                                            AND R.REJET_ID IS NULL THEN 1
                                       WHEN R.NUMERO IS NOT NULL AND R.REJET_ID IS NOT NULL THEN -1 ELSE 0 END), 0)
    INTO v_certifie FROM REIMPUTATIONS R
    JOIN RECETTES_IMPUTATIONS X ON X.REIMPUTATION_ID = R.REIMPUTATION_ID
   WHERE R.RECETTE_IMPUTATION_ID = p_id;
  SELECT COALESCE(SUM(A.MONTANT), 0) INTO v_reduit FROM ANNULS_RECETTES_SAISIES A
    LEFT JOIN ORDRES_ANNUL_RECETTES O ON O.ORDRE_ANNUL_RECETTE_ID = A.ORDRE_ANNUL_RECETTE_ID
   WHERE A.RECETTE_IMPUTATION_ID = p_id AND (A.ORDRE_ANNUL_RECETTE_ID IS NULL OR O.REJET_ID IS NULL);
  RETURN v_montant - COALESCE(v_reimpute, 0) - v_certifie - v_reduit;
END$$

-- The same over a line of an external invoice, whose credit notes reduce it too.
CREATE FUNCTION MONTANT_AREDUIRE_EXT(p_id BIGINT) RETURNS DECIMAL(15,4)
READS SQL DATA
BEGIN
  DECLARE v_avoirs DECIMAL(15,4) DEFAULT 0;
  SELECT COALESCE(SUM(AV.MONTANT), 0) INTO v_avoirs FROM AVOIRS_EXT AV
    LEFT JOIN ORDRES_ANNUL_RECETTES O ON O.ORDRE_ANNUL_RECETTE_ID = AV.ORDRE_ANNUL_RECETTE_ID
   WHERE AV.RECETTE_IMPUTATION_ID = p_id AND (AV.ORDRE_ANNUL_RECETTE_ID IS NULL OR O.REJET_ID IS NULL);
  RETURN MONTANT_AREDUIRE(p_id) - v_avoirs;
END$$

DELIMITER ;
