-- Multi-workstation protocol: server-side change journal, concurrency test and identifiers.
--
-- Every change of a journalled table is recorded by that table's triggers in W_JOURNAL, whoever
-- makes it (a connection that does not journal its transactions is still seen by the others).
-- W_JOURNAL is an InnoDB table written inside the changing transaction:
--   * a rolled-back change leaves no row (no false conflict from work that never happened);
--   * no table lock: a statement waiting for another user's row never holds up the other
--     workstations' journal writes, and a deadlock between two users is one InnoDB sees and breaks.
-- Sequence numbers come from a server sequence, outside any transaction.
-- A journalled transaction registers in W_TRANSACTIONS with the sequence it started at; just before
-- its commit, fin_transaction records in W_VALIDATIONS the range of sequences it wrote and the
-- sequence of its end. test_concurrence() reads the others' rows with a locking read that skips the
-- rows still locked by open transactions (their changes are not committed, hence no conflict) and
-- sees the committed ones even when they came after this transaction's snapshot. A row of another
-- connection conflicts when it touches a row this transaction changed and took effect after this
-- transaction started: written after that start, or written before but committed after it.
-- Rows are kept until no live transaction started before them (so a change committed and reset by
-- another user while this transaction is open is still caught), then purged.

CREATE SEQUENCE W_JOURNAL_SEQ START WITH 1 INCREMENT BY 1 NOCACHE ENGINE=InnoDB;

CREATE TABLE W_JOURNAL (
  SEQ        BIGINT UNSIGNED NOT NULL,
  CONNEXION  BIGINT UNSIGNED NOT NULL,
  TABLE_NOM  VARCHAR(64)     NOT NULL,
  CLE        VARCHAR(255)    NOT NULL,
  PRIMARY KEY (SEQ),
  KEY IX_W_JOURNAL_CLE (TABLE_NOM, CLE)
) ENGINE=InnoDB;

CREATE TABLE W_TRANSACTIONS (
  CONNEXION BIGINT UNSIGNED NOT NULL,
  DEBUT_SEQ BIGINT UNSIGNED NOT NULL,
  PRIMARY KEY (CONNEXION)
) ENGINE=Aria TRANSACTIONAL=0;

-- The committed journalled transactions: connection, sequences written in (DEBUT_SEQ, FIN_SEQ].
CREATE TABLE W_VALIDATIONS (
  CONNEXION BIGINT UNSIGNED NOT NULL,
  DEBUT_SEQ BIGINT UNSIGNED NOT NULL,
  FIN_SEQ   BIGINT UNSIGNED NOT NULL,
  PRIMARY KEY (CONNEXION, DEBUT_SEQ),
  KEY IX_W_VALIDATIONS_FIN (FIN_SEQ)
) ENGINE=Aria TRANSACTIONAL=0;

DELIMITER $$

CREATE FUNCTION journal_marque() RETURNS BIGINT UNSIGNED
NOT DETERMINISTIC NO SQL
BEGIN
  RETURN NEXTVAL(W_JOURNAL_SEQ);
END$$

-- Called by the triggers of every journalled table.
CREATE PROCEDURE journal_modification(IN p_table VARCHAR(64), IN p_cle VARCHAR(255))
MODIFIES SQL DATA
BEGIN
  INSERT INTO W_JOURNAL (SEQ, CONNEXION, TABLE_NOM, CLE)
  VALUES (NEXTVAL(W_JOURNAL_SEQ), CONNECTION_ID(), p_table, COALESCE(p_cle, ''));
END$$

CREATE PROCEDURE journal_purge()
MODIFIES SQL DATA
BEGIN
  DECLARE v_borne BIGINT UNSIGNED;
  DECLARE v_seq BIGINT UNSIGNED;
  DECLARE v_fini INT DEFAULT 0;
  -- A plain read sees only committed rows and takes no lock: the rows of transactions still open
  -- are never waited for, and each old row then goes by its own key.
  DECLARE c_anciens CURSOR FOR
    SELECT j.SEQ FROM W_JOURNAL j
     WHERE j.SEQ < v_borne
       AND NOT EXISTS (SELECT 1 FROM W_VALIDATIONS v
                        WHERE v.CONNEXION = j.CONNEXION AND j.SEQ > v.DEBUT_SEQ AND j.SEQ <= v.FIN_SEQ);
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_fini = 1;
  -- Transactions of connections that no longer exist were rolled back by the server with their rows.
  DELETE FROM W_TRANSACTIONS WHERE CONNEXION NOT IN (SELECT ID FROM information_schema.PROCESSLIST);
  -- Nothing that took effect at or after the start of the oldest open transaction may go. The bound
  -- is read before anything else: a transaction registering meanwhile starts after it.
  SET v_borne = NEXTVAL(W_JOURNAL_SEQ);
  SELECT LEAST(v_borne, COALESCE(MIN(DEBUT_SEQ), v_borne)) INTO v_borne FROM W_TRANSACTIONS;
  DELETE FROM W_VALIDATIONS WHERE FIN_SEQ < v_borne;
  OPEN c_anciens;
  boucle: LOOP
    FETCH c_anciens INTO v_seq;
    IF v_fini = 1 THEN
      LEAVE boucle;
    END IF;
    DELETE FROM W_JOURNAL WHERE SEQ = v_seq;
  END LOOP;
  CLOSE c_anciens;
END$$

CREATE PROCEDURE new_transaction()
MODIFIES SQL DATA
BEGIN
  CALL journal_purge();
  REPLACE INTO W_TRANSACTIONS (CONNEXION, DEBUT_SEQ) VALUES (CONNECTION_ID(), NEXTVAL(W_JOURNAL_SEQ));
END$$

CREATE PROCEDURE RAZ_transaction()
MODIFIES SQL DATA
BEGIN
  DELETE FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  CALL journal_purge();
END$$

CREATE PROCEDURE fin_transaction()
MODIFIES SQL DATA
BEGIN
  DECLARE v_debut BIGINT UNSIGNED;
  SELECT DEBUT_SEQ INTO v_debut FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  IF v_debut IS NOT NULL THEN
    REPLACE INTO W_VALIDATIONS (CONNEXION, DEBUT_SEQ, FIN_SEQ)
    VALUES (CONNECTION_ID(), v_debut, NEXTVAL(W_JOURNAL_SEQ));
  END IF;
END$$

CREATE PROCEDURE rollback_transaction()
MODIFIES SQL DATA
BEGIN
  DECLARE v_debut BIGINT UNSIGNED;
  SELECT DEBUT_SEQ INTO v_debut FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  IF v_debut IS NOT NULL THEN
    -- A commit that failed after fin_transaction never took effect.
    DELETE FROM W_VALIDATIONS WHERE CONNEXION = CONNECTION_ID() AND DEBUT_SEQ = v_debut;
    DELETE FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  END IF;
  CALL journal_purge();
END$$

-- At program end: an unfinished transaction's registration goes; committed rows stay for the others.
CREATE PROCEDURE vide_journal()
MODIFIES SQL DATA
BEGIN
  CALL rollback_transaction();
END$$

CREATE FUNCTION test_concurrence() RETURNS INT
READS SQL DATA
BEGIN
  DECLARE v_debut BIGINT UNSIGNED;
  DECLARE v_n INT DEFAULT 0;
  SELECT DEBUT_SEQ INTO v_debut FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  IF v_debut IS NULL THEN
    RETURN 0;
  END IF;
  SELECT COUNT(*) INTO v_n
    FROM W_JOURNAL autre
   WHERE autre.CONNEXION <> CONNECTION_ID()
     AND EXISTS (SELECT 1 FROM W_JOURNAL moi
                  WHERE moi.CONNEXION = CONNECTION_ID() AND moi.SEQ > v_debut
                    AND moi.TABLE_NOM = autre.TABLE_NOM AND moi.CLE = autre.CLE)
     AND (autre.SEQ > v_debut
          OR EXISTS (SELECT 1 FROM W_VALIDATIONS v
                      WHERE v.CONNEXION = autre.CONNEXION AND autre.SEQ > v.DEBUT_SEQ
                        AND autre.SEQ <= v.FIN_SEQ AND v.FIN_SEQ > v_debut))
  LOCK IN SHARE MODE SKIP LOCKED;
  RETURN v_n;
END$$

CREATE FUNCTION GEN_ID() RETURNS BIGINT
MODIFIES SQL DATA
BEGIN
  INSERT INTO gen_identifiant (ID) VALUES (NULL);
  RETURN LAST_INSERT_ID();
END$$

DELIMITER ;
