-- Multi-workstation protocol: server-side change journal, concurrency test and identifiers.
--
-- Every change of a journalled table is recorded by that table's triggers in W_JOURNAL, whoever
-- makes it (a connection that does not journal its transactions is still seen by the others).
-- W_JOURNAL is non-transactional: a row stays even when its transaction rolls back, so a rollback
-- deletes the connection's own rows itself (no false conflict from work that never happened).
-- Being table-locked, it is held by a writing statement for the statement's length, also while that
-- statement waits for a row lock: the programs therefore keep the row-lock wait short (see TdmMain),
-- so that one user waiting on another's row holds the others' writes only for seconds.
-- (A transactional journal would need locking reads in the concurrency test, whose gap locks make
-- concurrent transactions wait on each other's journal rows.)
-- A journalled transaction registers in W_TRANSACTIONS with the sequence it started at;
-- fin_transaction stamps its rows with a closing sequence just before the commit.
-- test_concurrence() counts the rows this transaction changed that another connection changed
-- too, with a change that became effective after this transaction started.
-- Rows are kept until no live transaction started before them (so a change committed and reset
-- by another user while this transaction is open is still caught), then purged.

CREATE TABLE W_JOURNAL (
  SEQ        BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  CONNEXION  BIGINT UNSIGNED NOT NULL,
  TABLE_NOM  VARCHAR(64)     NOT NULL,
  CLE        VARCHAR(255)    NOT NULL,
  VALIDE_SEQ BIGINT UNSIGNED NULL,
  PRIMARY KEY (SEQ),
  KEY IX_W_JOURNAL_CLE (TABLE_NOM, CLE),
  KEY IX_W_JOURNAL_CONNEXION (CONNEXION, SEQ)
) ENGINE=Aria TRANSACTIONAL=0;

CREATE TABLE W_TRANSACTIONS (
  CONNEXION BIGINT UNSIGNED NOT NULL,
  DEBUT_SEQ BIGINT UNSIGNED NOT NULL,
  PRIMARY KEY (CONNEXION)
) ENGINE=Aria TRANSACTIONAL=0;

DELIMITER $$

-- A new sequence number, taken by a mark row (marks are never compared with data rows).
CREATE FUNCTION journal_marque() RETURNS BIGINT UNSIGNED
MODIFIES SQL DATA
BEGIN
  INSERT INTO W_JOURNAL (CONNEXION, TABLE_NOM, CLE) VALUES (CONNECTION_ID(), '#', '#');
  RETURN LAST_INSERT_ID();
END$$

-- Called by the triggers of every journalled table.
CREATE PROCEDURE journal_modification(IN p_table VARCHAR(64), IN p_cle VARCHAR(255))
MODIFIES SQL DATA
BEGIN
  INSERT INTO W_JOURNAL (CONNEXION, TABLE_NOM, CLE) VALUES (CONNECTION_ID(), p_table, COALESCE(p_cle, ''));
END$$

CREATE PROCEDURE journal_purge()
MODIFIES SQL DATA
BEGIN
  DECLARE v_plus_ancien BIGINT UNSIGNED;
  DECLARE v_max BIGINT UNSIGNED;
  -- Transactions of connections that no longer exist were rolled back by the server.
  DELETE j FROM W_JOURNAL j
    JOIN W_TRANSACTIONS t ON t.CONNEXION = j.CONNEXION
   WHERE j.VALIDE_SEQ IS NULL AND j.SEQ > t.DEBUT_SEQ
     AND t.CONNEXION NOT IN (SELECT ID FROM information_schema.PROCESSLIST);
  DELETE FROM W_TRANSACTIONS WHERE CONNEXION NOT IN (SELECT ID FROM information_schema.PROCESSLIST);
  -- The bound is read first: a transaction that registers meanwhile starts after it.
  SELECT MAX(SEQ) INTO v_max FROM W_JOURNAL;
  SELECT MIN(DEBUT_SEQ) INTO v_plus_ancien FROM W_TRANSACTIONS;
  IF v_plus_ancien IS NULL THEN
    DELETE FROM W_JOURNAL WHERE COALESCE(VALIDE_SEQ, SEQ) <= v_max;
  ELSE
    DELETE FROM W_JOURNAL WHERE COALESCE(VALIDE_SEQ, SEQ) < v_plus_ancien;
  END IF;
END$$

CREATE PROCEDURE new_transaction()
MODIFIES SQL DATA
BEGIN
  CALL journal_purge();
  REPLACE INTO W_TRANSACTIONS (CONNEXION, DEBUT_SEQ) VALUES (CONNECTION_ID(), journal_marque());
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
  DECLARE v_fin BIGINT UNSIGNED;
  SELECT DEBUT_SEQ INTO v_debut FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  IF v_debut IS NOT NULL THEN
    SET v_fin = journal_marque();
    UPDATE W_JOURNAL SET VALIDE_SEQ = v_fin
     WHERE CONNEXION = CONNECTION_ID() AND SEQ > v_debut AND VALIDE_SEQ IS NULL;
  END IF;
END$$

CREATE PROCEDURE rollback_transaction()
MODIFIES SQL DATA
BEGIN
  DECLARE v_debut BIGINT UNSIGNED;
  SELECT DEBUT_SEQ INTO v_debut FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  IF v_debut IS NOT NULL THEN
    DELETE FROM W_JOURNAL WHERE CONNEXION = CONNECTION_ID() AND SEQ > v_debut;
    DELETE FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  END IF;
  CALL journal_purge();
END$$

-- At program end: an unfinished transaction's rows go; committed ones stay for the others' tests.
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
    FROM W_JOURNAL moi
    JOIN W_JOURNAL autre ON autre.TABLE_NOM = moi.TABLE_NOM AND autre.CLE = moi.CLE
   WHERE moi.CONNEXION = CONNECTION_ID() AND moi.SEQ > v_debut AND moi.TABLE_NOM <> '#'
     AND autre.CONNEXION <> CONNECTION_ID()
     AND (autre.VALIDE_SEQ > v_debut
          OR (autre.VALIDE_SEQ IS NULL AND autre.SEQ > v_debut
              AND autre.CONNEXION NOT IN (SELECT CONNEXION FROM W_TRANSACTIONS)));
  RETURN v_n;
END$$

CREATE FUNCTION GEN_ID() RETURNS BIGINT
MODIFIES SQL DATA
BEGIN
  INSERT INTO gen_identifiant (ID) VALUES (NULL);
  RETURN LAST_INSERT_ID();
END$$

DELIMITER ;
