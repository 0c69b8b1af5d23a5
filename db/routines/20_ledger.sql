-- General ledger: the business rules the server keeps on entries and their lines, and the creation of
-- an establishment's accounts from the reference chart.
--
-- A rule refuses a change with SQLSTATE 45000 and its message wrapped the way the programs expect a
-- business message from the server: "#HY000Incorrect integer value: '$*$" before it and
-- "$*$' for column 'F' at row 1" after it. The programs strip that wrapping before they show or log
-- the message, so users read the rule's message alone.

DELIMITER $$

CREATE FUNCTION message_regle(p_message VARCHAR(400)) RETURNS VARCHAR(512)
DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT('#HY000Incorrect integer value: ''$*$', p_message, '$*$'' for column ''F'' at row 1');
END$$

CREATE PROCEDURE refuser_regle(IN p_message VARCHAR(400))
NO SQL
BEGIN
  DECLARE v_texte VARCHAR(512) DEFAULT message_regle(p_message);
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_texte;
END$$

-- The cumulated debit (p_cote 'D') or credit ('C') of an account, summed over all its lines, may not
-- become negative. A change of p_delta on that side, after which the line p_ligne holds p_nouveau on
-- the account, is refused when it would. Only a change that lowers the cumul can break the rule, and
-- only when a negative amount is involved (the line's own, or another line's of the account), so the
-- common case costs no sum.
CREATE PROCEDURE controle_cumul_compte(IN p_compte BIGINT, IN p_ligne BIGINT, IN p_cote CHAR(1),
                                       IN p_delta DECIMAL(15,4), IN p_nouveau DECIMAL(15,4))
READS SQL DATA
BEGIN
  DECLARE v_autres DECIMAL(17,4);
  DECLARE v_numero VARCHAR(20);
  IF p_compte IS NOT NULL AND p_delta < 0 THEN
    IF p_cote = 'D' THEN
      IF p_nouveau < 0 OR EXISTS (SELECT 1 FROM LIGNES_ECRITURES
                                   WHERE COMPTE_CG_ID = p_compte AND DEBIT < 0 AND LIGNE_ECRITURE_ID <> p_ligne) THEN
        SELECT COALESCE(SUM(DEBIT), 0) INTO v_autres FROM LIGNES_ECRITURES
         WHERE COMPTE_CG_ID = p_compte AND LIGNE_ECRITURE_ID <> p_ligne;
        IF v_autres + p_nouveau < 0 THEN
          SELECT NUMERO INTO v_numero FROM COMPTES_CG WHERE COMPTE_CG_ID = p_compte;
          CALL refuser_regle(CONCAT('Cumul du compte ', COALESCE(v_numero, ''), ' négatif au débit'));
        END IF;
      END IF;
    ELSE
      IF p_nouveau < 0 OR EXISTS (SELECT 1 FROM LIGNES_ECRITURES
                                   WHERE COMPTE_CG_ID = p_compte AND CREDIT < 0 AND LIGNE_ECRITURE_ID <> p_ligne) THEN
        SELECT COALESCE(SUM(CREDIT), 0) INTO v_autres FROM LIGNES_ECRITURES
         WHERE COMPTE_CG_ID = p_compte AND LIGNE_ECRITURE_ID <> p_ligne;
        IF v_autres + p_nouveau < 0 THEN
          SELECT NUMERO INTO v_numero FROM COMPTES_CG WHERE COMPTE_CG_ID = p_compte;
          CALL refuser_regle(CONCAT('Cumul du compte ', COALESCE(v_numero, ''), ' négatif au crédit'));
        END IF;
      END IF;
    END IF;
  END IF;
END$$

-- The triggers call the check only for a side whose cumul the change lowers (the check does nothing
-- for the others): a change that leaves the amounts alone, such as the server's copies of its entry's
-- values, costs no call.
CREATE TRIGGER lignes_ecritures_cumul_bi BEFORE INSERT ON LIGNES_ECRITURES FOR EACH ROW
BEGIN
  IF NEW.DEBIT < 0 THEN
    CALL controle_cumul_compte(NEW.COMPTE_CG_ID, NEW.LIGNE_ECRITURE_ID, 'D', NEW.DEBIT, NEW.DEBIT);
  END IF;
  IF NEW.CREDIT < 0 THEN
    CALL controle_cumul_compte(NEW.COMPTE_CG_ID, NEW.LIGNE_ECRITURE_ID, 'C', NEW.CREDIT, NEW.CREDIT);
  END IF;
END$$

CREATE TRIGGER lignes_ecritures_cumul_bu BEFORE UPDATE ON LIGNES_ECRITURES FOR EACH ROW
BEGIN
  IF NEW.COMPTE_CG_ID <=> OLD.COMPTE_CG_ID THEN
    IF COALESCE(NEW.DEBIT, 0) < COALESCE(OLD.DEBIT, 0) THEN
      CALL controle_cumul_compte(NEW.COMPTE_CG_ID, NEW.LIGNE_ECRITURE_ID, 'D',
                                 COALESCE(NEW.DEBIT, 0) - COALESCE(OLD.DEBIT, 0), COALESCE(NEW.DEBIT, 0));
    END IF;
    IF COALESCE(NEW.CREDIT, 0) < COALESCE(OLD.CREDIT, 0) THEN
      CALL controle_cumul_compte(NEW.COMPTE_CG_ID, NEW.LIGNE_ECRITURE_ID, 'C',
                                 COALESCE(NEW.CREDIT, 0) - COALESCE(OLD.CREDIT, 0), COALESCE(NEW.CREDIT, 0));
    END IF;
  ELSE
    -- The line leaves its old account and joins the new one.
    IF OLD.DEBIT > 0 THEN
      CALL controle_cumul_compte(OLD.COMPTE_CG_ID, OLD.LIGNE_ECRITURE_ID, 'D', -OLD.DEBIT, 0);
    END IF;
    IF OLD.CREDIT > 0 THEN
      CALL controle_cumul_compte(OLD.COMPTE_CG_ID, OLD.LIGNE_ECRITURE_ID, 'C', -OLD.CREDIT, 0);
    END IF;
    IF NEW.DEBIT < 0 THEN
      CALL controle_cumul_compte(NEW.COMPTE_CG_ID, NEW.LIGNE_ECRITURE_ID, 'D', NEW.DEBIT, NEW.DEBIT);
    END IF;
    IF NEW.CREDIT < 0 THEN
      CALL controle_cumul_compte(NEW.COMPTE_CG_ID, NEW.LIGNE_ECRITURE_ID, 'C', NEW.CREDIT, NEW.CREDIT);
    END IF;
  END IF;
END$$

CREATE TRIGGER lignes_ecritures_cumul_bd BEFORE DELETE ON LIGNES_ECRITURES FOR EACH ROW
BEGIN
  IF OLD.DEBIT > 0 THEN
    CALL controle_cumul_compte(OLD.COMPTE_CG_ID, OLD.LIGNE_ECRITURE_ID, 'D', -OLD.DEBIT, 0);
  END IF;
  IF OLD.CREDIT > 0 THEN
    CALL controle_cumul_compte(OLD.COMPTE_CG_ID, OLD.LIGNE_ECRITURE_ID, 'C', -OLD.CREDIT, 0);
  END IF;
END$$

-- A line carries what the balance and the entry list read of its entry (origin, establishment, values,
-- draft number, whether it is a draft): copied when the line is written or moves to another entry, or
-- when a statement writes one of these copies itself, and again on every line of an entry when one of
-- them changes there. The entry's trigger copies its new values itself; while it does,
-- @qor_copie_ecriture names the entry, and its lines' trigger does not read the entry back for them
-- (that read was most of the cost of validating a session).
CREATE TRIGGER lignes_ecritures_origine_bi BEFORE INSERT ON LIGNES_ECRITURES FOR EACH ROW
BEGIN
  DECLARE v_origine VARCHAR(3);
  DECLARE v_etablissement VARCHAR(8);
  DECLARE v_valeurs CHAR(1);
  DECLARE v_brouillard INT;
  DECLARE v_est_brouillard TINYINT;
  SELECT E.ORIGINE, E.ETABLISSEMENT_ID, E.VALEURS, E.NUMERO_BROUILLARD, COALESCE(E.NUMERO_ECRITURE, 0) = 0
    INTO v_origine, v_etablissement, v_valeurs, v_brouillard, v_est_brouillard
    FROM ECRITURES E WHERE E.ECRITURE_ID = NEW.ECRITURE_ID;
  SET NEW.ORIGINE = v_origine, NEW.ECRITURE_ETABLISSEMENT_ID = v_etablissement, NEW.ECRITURE_VALEURS = v_valeurs,
      NEW.ECRITURE_BROUILLARD = v_brouillard, NEW.EST_BROUILLARD = COALESCE(v_est_brouillard, 0);
END$$

CREATE TRIGGER lignes_ecritures_origine_bu BEFORE UPDATE ON LIGNES_ECRITURES FOR EACH ROW
BEGIN
  IF (NOT (NEW.ECRITURE_ID <=> OLD.ECRITURE_ID) OR NOT (NEW.ORIGINE <=> OLD.ORIGINE)
      OR NOT (NEW.ECRITURE_ETABLISSEMENT_ID <=> OLD.ECRITURE_ETABLISSEMENT_ID)
      OR NOT (NEW.ECRITURE_VALEURS <=> OLD.ECRITURE_VALEURS)
      OR NOT (NEW.ECRITURE_BROUILLARD <=> OLD.ECRITURE_BROUILLARD)
      OR NOT (NEW.EST_BROUILLARD <=> OLD.EST_BROUILLARD))
     AND NOT (@qor_copie_ecriture <=> NEW.ECRITURE_ID AND NEW.ECRITURE_ID <=> OLD.ECRITURE_ID) THEN
    BEGIN
      DECLARE v_origine VARCHAR(3);
      DECLARE v_etablissement VARCHAR(8);
      DECLARE v_valeurs CHAR(1);
      DECLARE v_brouillard INT;
      DECLARE v_est_brouillard TINYINT;
      SELECT E.ORIGINE, E.ETABLISSEMENT_ID, E.VALEURS, E.NUMERO_BROUILLARD, COALESCE(E.NUMERO_ECRITURE, 0) = 0
        INTO v_origine, v_etablissement, v_valeurs, v_brouillard, v_est_brouillard
        FROM ECRITURES E WHERE E.ECRITURE_ID = NEW.ECRITURE_ID;
      SET NEW.ORIGINE = v_origine, NEW.ECRITURE_ETABLISSEMENT_ID = v_etablissement, NEW.ECRITURE_VALEURS = v_valeurs,
          NEW.ECRITURE_BROUILLARD = v_brouillard, NEW.EST_BROUILLARD = COALESCE(v_est_brouillard, 0);
    END;
  END IF;
END$$

CREATE TRIGGER ecritures_origine_au AFTER UPDATE ON ECRITURES FOR EACH ROW
BEGIN
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @qor_copie_ecriture = NULL;
    RESIGNAL;
  END;
  IF NOT (NEW.ORIGINE <=> OLD.ORIGINE) OR NOT (NEW.ETABLISSEMENT_ID <=> OLD.ETABLISSEMENT_ID)
     OR NOT (NEW.VALEURS <=> OLD.VALEURS) OR NOT (NEW.NUMERO_BROUILLARD <=> OLD.NUMERO_BROUILLARD)
     OR (COALESCE(NEW.NUMERO_ECRITURE, 0) = 0) <> (COALESCE(OLD.NUMERO_ECRITURE, 0) = 0) THEN
    SET @qor_copie_ecriture = NEW.ECRITURE_ID;
    UPDATE LIGNES_ECRITURES
       SET ORIGINE = NEW.ORIGINE, ECRITURE_ETABLISSEMENT_ID = NEW.ETABLISSEMENT_ID,
           ECRITURE_VALEURS = NEW.VALEURS, ECRITURE_BROUILLARD = NEW.NUMERO_BROUILLARD,
           EST_BROUILLARD = COALESCE(NEW.NUMERO_ECRITURE, 0) = 0
     WHERE ECRITURE_ID = NEW.ECRITURE_ID;
    SET @qor_copie_ecriture = NULL;
  END IF;
END$$

-- A draft (a draft number, no entry number) holds its number in NUMEROS_BROUILLARD: a second draft
-- with the same number is refused there (duplicate key), and the number is free again once the entry is
-- validated or deleted.
CREATE TRIGGER ecritures_brouillard_ai AFTER INSERT ON ECRITURES FOR EACH ROW
BEGIN
  IF NEW.NUMERO_BROUILLARD > 0 AND COALESCE(NEW.NUMERO_ECRITURE, 0) = 0 THEN
    INSERT INTO NUMEROS_BROUILLARD (ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, ECRITURE_ID)
    VALUES (NEW.ETABLISSEMENT_ID, NEW.VALEURS, NEW.NUMERO_BROUILLARD, NEW.ECRITURE_ID);
  END IF;
END$$

CREATE TRIGGER ecritures_brouillard_au AFTER UPDATE ON ECRITURES FOR EACH ROW
BEGIN
  DECLARE v_ancien BOOLEAN DEFAULT OLD.NUMERO_BROUILLARD > 0 AND COALESCE(OLD.NUMERO_ECRITURE, 0) = 0;
  DECLARE v_nouveau BOOLEAN DEFAULT NEW.NUMERO_BROUILLARD > 0 AND COALESCE(NEW.NUMERO_ECRITURE, 0) = 0;
  IF NOT (v_ancien <=> v_nouveau AND OLD.ETABLISSEMENT_ID <=> NEW.ETABLISSEMENT_ID AND OLD.VALEURS <=> NEW.VALEURS
          AND OLD.NUMERO_BROUILLARD <=> NEW.NUMERO_BROUILLARD) THEN
    IF v_ancien THEN
      DELETE FROM NUMEROS_BROUILLARD WHERE ETABLISSEMENT_ID = OLD.ETABLISSEMENT_ID AND VALEURS = OLD.VALEURS
         AND NUMERO_BROUILLARD = OLD.NUMERO_BROUILLARD;
    END IF;
    IF v_nouveau THEN
      INSERT INTO NUMEROS_BROUILLARD (ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, ECRITURE_ID)
      VALUES (NEW.ETABLISSEMENT_ID, NEW.VALEURS, NEW.NUMERO_BROUILLARD, NEW.ECRITURE_ID);
    END IF;
  END IF;
END$$

CREATE TRIGGER ecritures_brouillard_ad AFTER DELETE ON ECRITURES FOR EACH ROW
BEGIN
  IF OLD.NUMERO_BROUILLARD > 0 AND COALESCE(OLD.NUMERO_ECRITURE, 0) = 0 THEN
    DELETE FROM NUMEROS_BROUILLARD WHERE ETABLISSEMENT_ID = OLD.ETABLISSEMENT_ID AND VALEURS = OLD.VALEURS
       AND NUMERO_BROUILLARD = OLD.NUMERO_BROUILLARD;
  END IF;
END$$

-- The accounts of an establishment from the reference chart, in four passes: plain accounts; a first
-- subdivision (number + "0") of the accounts whose subdivision is mandatory ("SUB"); the "INTET"
-- accounts, subdivided in a main budget and plain elsewhere; the class-5 accounts (all of them in a
-- main budget, only the "BACP5" ones elsewhere). Each reference account gives one account at most:
-- a reference that is both "SUB" and "INTET", or class 5 and "INTET", is taken by the first pass that
-- selects it, so no establishment ever holds a plain row and a subdivision made from the same
-- reference by this creation. The caller holds the transaction.
CREATE PROCEDURE creer_comptes_cg(IN p_etablissement VARCHAR(8), IN p_avec_classe5 TINYINT)
MODIFIES SQL DATA
BEGIN
  -- 1. neither "SUB" nor "INTET", not class 5
  INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION)
  SELECT GEN_ID(), p_etablissement, r.COMPTE_REFERENCE_ID, r.NUMERO, RTRIM(r.LIBELLE), LEFT(r.NUMERO, 1), 'N'
    FROM COMPTES_REFERENCES_PLAN r
   WHERE r.NUMERO NOT LIKE '5%'
     AND NOT EXISTS (SELECT 1 FROM AUTORISE_COMPTE a
                      WHERE a.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID AND UPPER(a.AUTORISATION_ID) = 'SUB')
     AND NOT EXISTS (SELECT 1 FROM FONCTION_COMPTE f
                      WHERE f.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID AND UPPER(f.FONCTION_ID) = 'INTET')
     AND NOT EXISTS (SELECT 1 FROM COMPTES_CG c
                      WHERE c.ETABLISSEMENT_ID = p_etablissement AND c.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID)
   ORDER BY r.NUMERO;
  -- 2. "SUB": a first subdivision
  INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION)
  SELECT GEN_ID(), p_etablissement, r.COMPTE_REFERENCE_ID, CONCAT(r.NUMERO, '0'), RTRIM(r.LIBELLE), LEFT(r.NUMERO, 1), 'O'
    FROM COMPTES_REFERENCES_PLAN r
   WHERE (p_avec_classe5 <> 0 OR r.NUMERO NOT LIKE '5%')
     AND EXISTS (SELECT 1 FROM AUTORISE_COMPTE a
                  WHERE a.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID AND UPPER(a.AUTORISATION_ID) = 'SUB')
     AND NOT EXISTS (SELECT 1 FROM COMPTES_CG c
                      WHERE c.ETABLISSEMENT_ID = p_etablissement AND c.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID)
   ORDER BY r.NUMERO;
  -- 3. "INTET": subdivided in a main budget, plain elsewhere
  INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION)
  SELECT GEN_ID(), p_etablissement, r.COMPTE_REFERENCE_ID,
         IF(p_avec_classe5 <> 0, CONCAT(r.NUMERO, '0'), r.NUMERO), RTRIM(r.LIBELLE), LEFT(r.NUMERO, 1),
         IF(p_avec_classe5 <> 0, 'O', 'N')
    FROM COMPTES_REFERENCES_PLAN r
   WHERE EXISTS (SELECT 1 FROM FONCTION_COMPTE f
                  WHERE f.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID AND UPPER(f.FONCTION_ID) = 'INTET')
     AND NOT EXISTS (SELECT 1 FROM COMPTES_CG c
                      WHERE c.ETABLISSEMENT_ID = p_etablissement AND c.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID)
   ORDER BY r.NUMERO;
  -- 4. class 5 without "SUB" in a main budget; the "BACP5" accounts elsewhere
  INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION)
  SELECT GEN_ID(), p_etablissement, r.COMPTE_REFERENCE_ID, r.NUMERO, RTRIM(r.LIBELLE), LEFT(r.NUMERO, 1), 'N'
    FROM COMPTES_REFERENCES_PLAN r
   WHERE ((p_avec_classe5 <> 0 AND r.NUMERO LIKE '5%'
           AND NOT EXISTS (SELECT 1 FROM AUTORISE_COMPTE a
                            WHERE a.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID AND UPPER(a.AUTORISATION_ID) = 'SUB'))
          OR (p_avec_classe5 = 0
              AND EXISTS (SELECT 1 FROM FONCTION_COMPTE f
                           WHERE f.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID AND UPPER(f.FONCTION_ID) = 'BACP5')))
     AND NOT EXISTS (SELECT 1 FROM COMPTES_CG c
                      WHERE c.ETABLISSEMENT_ID = p_etablissement AND c.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID)
   ORDER BY r.NUMERO;
END$$

DELIMITER ;
