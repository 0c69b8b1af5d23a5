-- A service's credits and movements follow its budget lines, whoever writes them (the budget
-- reception, a validated decision, the triggers of the documents' lines, the mandating, the slips):
--   CREDITS     the sum of its lines' BUDGETISE: the budget received, then each applied decision;
--   MOUVEMENTS  what the documents took of it: on an expense service its lines' charges, commitments
--               and liquidations awaiting their mandate, less the reversements; on a revenue service
--               the revenues issued less those cancelled.
-- So CREDITS - MOUVEMENTS is what remains to the service: the sum of its lines' availability, the
-- figure the overrun check gives a whole document against. (The reversal budget and what is charged
-- to it, the *_EXTOURNE columns, are no credits of the year.) Every insert, change and removal of a
-- budget line moves them by its difference, always by a relative update, so that two users moving one
-- service at once both count; a change that moves none of these columns leaves the service's row alone.
-- (So a statement that writes budget lines may not read SERVICES: the server refuses a trigger's
-- write to a table its statement reads. Such a statement reads the services' ids first.)

DELIMITER $$

CREATE PROCEDURE SERVICE_CUMULS(IN p_service INT, IN p_credits DECIMAL(15,4), IN p_depenses DECIMAL(15,4),
                                IN p_recettes DECIMAL(15,4))
MODIFIES SQL DATA
BEGIN
  IF p_service IS NOT NULL AND (p_credits <> 0 OR p_depenses <> 0 OR p_recettes <> 0) THEN
    UPDATE SERVICES SET CREDITS = CREDITS + p_credits,
                        MOUVEMENTS = MOUVEMENTS + IF(UPPER(UTILISATION) = 'R', p_recettes, p_depenses)
     WHERE SERVICE_ID = p_service;
  END IF;
END$$

CREATE TRIGGER IMPUTATIONS_SERVICE_AI AFTER INSERT ON IMPUTATIONS FOR EACH ROW
BEGIN
  CALL SERVICE_CUMULS(NEW.SERVICE_ID, NEW.BUDGETISE,
                      NEW.CHARGES_BRUTES + NEW.ENGAGEMENTS_EN_COURS + NEW.LIQUIDATIONS_EN_COURS - NEW.REVERSEMENTS,
                      NEW.RECETTES_BRUTES - NEW.ANNULATIONS_RECETTES);
END$$

CREATE TRIGGER IMPUTATIONS_SERVICE_AU AFTER UPDATE ON IMPUTATIONS FOR EACH ROW
BEGIN
  IF NEW.SERVICE_ID <=> OLD.SERVICE_ID THEN
    CALL SERVICE_CUMULS(NEW.SERVICE_ID, NEW.BUDGETISE - OLD.BUDGETISE,
                        (NEW.CHARGES_BRUTES + NEW.ENGAGEMENTS_EN_COURS + NEW.LIQUIDATIONS_EN_COURS - NEW.REVERSEMENTS) -
                        (OLD.CHARGES_BRUTES + OLD.ENGAGEMENTS_EN_COURS + OLD.LIQUIDATIONS_EN_COURS - OLD.REVERSEMENTS),
                        (NEW.RECETTES_BRUTES - NEW.ANNULATIONS_RECETTES) - (OLD.RECETTES_BRUTES - OLD.ANNULATIONS_RECETTES));
  ELSE
    -- A line moved to another service takes all it carries along.
    CALL SERVICE_CUMULS(OLD.SERVICE_ID, -OLD.BUDGETISE,
                        -(OLD.CHARGES_BRUTES + OLD.ENGAGEMENTS_EN_COURS + OLD.LIQUIDATIONS_EN_COURS - OLD.REVERSEMENTS),
                        -(OLD.RECETTES_BRUTES - OLD.ANNULATIONS_RECETTES));
    CALL SERVICE_CUMULS(NEW.SERVICE_ID, NEW.BUDGETISE,
                        NEW.CHARGES_BRUTES + NEW.ENGAGEMENTS_EN_COURS + NEW.LIQUIDATIONS_EN_COURS - NEW.REVERSEMENTS,
                        NEW.RECETTES_BRUTES - NEW.ANNULATIONS_RECETTES);
  END IF;
END$$

CREATE TRIGGER IMPUTATIONS_SERVICE_AD AFTER DELETE ON IMPUTATIONS FOR EACH ROW
BEGIN
  CALL SERVICE_CUMULS(OLD.SERVICE_ID, -OLD.BUDGETISE,
                      -(OLD.CHARGES_BRUTES + OLD.ENGAGEMENTS_EN_COURS + OLD.LIQUIDATIONS_EN_COURS - OLD.REVERSEMENTS),
                      -(OLD.RECETTES_BRUTES - OLD.ANNULATIONS_RECETTES));
END$$

DELIMITER ;
