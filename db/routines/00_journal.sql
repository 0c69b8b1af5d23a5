-- Multi-workstation protocol: server-side change journal, concurrency test and identifiers.
--
-- Every change of a journalled table is recorded by that table's triggers in W_JOURNAL, whoever
-- makes it (a connection that does not journal its transactions is still seen by the others).
-- W_JOURNAL is an InnoDB table written inside the changing transaction:
--   * a rolled-back change leaves no row (no false conflict from work that never happened);
--   * no table lock: a statement waiting for another user's row never holds up the other
--     workstations' journal writes, and a deadlock between two users is one InnoDB sees and breaks.
-- Sequence numbers come from a server sequence, outside any transaction.
--
-- The rule: a commit is refused when another connection's change to a row it changed may be missing
-- from its snapshot. A journalled transaction registers in W_TRANSACTIONS with a start number drawn
-- before its snapshot exists. Just before its commit, fin_transaction records in W_VALIDATIONS the
-- range of numbers it wrote, its end still open; once committed, RAZ_transaction draws its end
-- number. An end number below another transaction's start number thus proves the commit came before
-- that transaction's snapshot; anything else counts as unseen: the other's row was written after
-- this start, or its commit ended after this start (or has not ended yet). test_concurrence() reads
-- the others' rows with a locking read that skips the rows still locked by open transactions (their
-- changes are not committed, hence no conflict) and sees the committed ones even when they came
-- after this transaction's snapshot.
-- Rows are kept until no live transaction started before them (so a change committed and reset by
-- another user while this transaction is open is still caught), then purged. The purge never runs
-- under the commit lock and builds no temporary table: a journalled connection holds a named lock of
-- its own for its life, and the server frees it when the connection ends, so a registration whose
-- lock is free belongs to a connection that no longer exists.

CREATE SEQUENCE W_JOURNAL_SEQ START WITH 1 INCREMENT BY 1 NOCACHE ENGINE=InnoDB;

CREATE TABLE W_JOURNAL (
  SEQ        BIGINT UNSIGNED NOT NULL,
  CONNEXION  BIGINT UNSIGNED NOT NULL,
  TABLE_NOM  VARCHAR(64)     NOT NULL,
  CLE        VARCHAR(255)    NOT NULL,
  -- 1: a counter trigger's relative move of running amounts (JournalTable): no conflict with another.
  CUMUL      BOOLEAN         NOT NULL DEFAULT FALSE,
  PRIMARY KEY (SEQ),
  KEY IX_W_JOURNAL_CLE (TABLE_NOM, CLE),
  KEY IX_W_JOURNAL_CONNEXION (CONNEXION, SEQ)
) ENGINE=InnoDB;

CREATE TABLE W_TRANSACTIONS (
  CONNEXION BIGINT UNSIGNED NOT NULL,
  DEBUT_SEQ BIGINT UNSIGNED NOT NULL,
  PRIMARY KEY (CONNEXION),
  KEY IX_W_TRANSACTIONS_DEBUT (DEBUT_SEQ)
) ENGINE=Aria TRANSACTIONAL=0;

-- The committed journalled transactions: connection, sequences written in (DEBUT_SEQ, FIN_SEQ].
-- While the commit runs, FIN_SEQ is the greatest number (journal_fin_ouverte): later than every start.
CREATE TABLE W_VALIDATIONS (
  CONNEXION BIGINT UNSIGNED NOT NULL,
  DEBUT_SEQ BIGINT UNSIGNED NOT NULL,
  FIN_SEQ   BIGINT UNSIGNED NOT NULL,
  PRIMARY KEY (CONNEXION, DEBUT_SEQ),
  KEY IX_W_VALIDATIONS_FIN (FIN_SEQ)
) ENGINE=Aria TRANSACTIONAL=0;

DELIMITER $$

CREATE FUNCTION journal_fin_ouverte() RETURNS BIGINT UNSIGNED
DETERMINISTIC NO SQL
BEGIN
  RETURN 18446744073709551615;
END$$

-- The named lock a journalled connection holds for its whole life (connection numbers are unique on
-- the server, so the name is too). journal_purge spells the same name out.
CREATE FUNCTION journal_verrou_connexion(p_connexion BIGINT UNSIGNED) RETURNS VARCHAR(64)
DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT('qor_connexion_', p_connexion);
END$$

CREATE FUNCTION journal_marque() RETURNS BIGINT UNSIGNED
NOT DETERMINISTIC NO SQL
BEGIN
  RETURN NEXTVAL(W_JOURNAL_SEQ);
END$$

-- One change of a journalled table. The tables' triggers (schema::JournalTable) write this same row
-- themselves, without the call.
CREATE PROCEDURE journal_modification(IN p_table VARCHAR(64), IN p_cle VARCHAR(255))
MODIFIES SQL DATA
BEGIN
  INSERT INTO W_JOURNAL (SEQ, CONNEXION, TABLE_NOM, CLE)
  VALUES (NEXTVAL(W_JOURNAL_SEQ), CONNECTION_ID(), p_table, COALESCE(p_cle, ''));
END$$

-- The purge's delete of a list of journal numbers (digits and commas, read from the journal itself).
-- The order and the limit make the server read the key's index for each number, whatever share of
-- the table the list is: no other row is ever locked by it.
CREATE FUNCTION journal_purge_instruction(p_lot MEDIUMTEXT, p_n INT) RETURNS MEDIUMTEXT
DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT('DELETE FROM W_JOURNAL WHERE SEQ IN (', p_lot, ') ORDER BY SEQ LIMIT ', p_n);
END$$

CREATE PROCEDURE journal_purge()
MODIFIES SQL DATA
BEGIN
  DECLARE v_borne BIGINT UNSIGNED;
  DECLARE v_seq BIGINT UNSIGNED;
  DECLARE v_fin BIGINT UNSIGNED;
  DECLARE v_n INT DEFAULT 0;
  DECLARE v_lot MEDIUMTEXT;
  DECLARE v_verrou VARCHAR(64) DEFAULT CONCAT('qor_purge_', MD5(DATABASE()));
  DECLARE v_ouverte BIGINT UNSIGNED DEFAULT journal_fin_ouverte();
  DECLARE v_longueur BIGINT UNSIGNED DEFAULT @@SESSION.group_concat_max_len;
  DECLARE v_attente BIGINT UNSIGNED DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE v_attendrait BOOLEAN DEFAULT FALSE;
  DECLARE v_cle BIGINT UNSIGNED;
  DECLARE v_plus_ancien BIGINT UNSIGNED;
  DECLARE v_mort_en_tete BOOLEAN DEFAULT FALSE;
  DECLARE v_limite BIGINT UNSIGNED;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET SESSION group_concat_max_len = v_longueur;
    SET SESSION innodb_lock_wait_timeout = v_attente;
    DO RELEASE_LOCK(v_verrou);
    RESIGNAL;
  END;
  -- Whether there is anything to purge, by reads of a few index entries (no lock, no write): the
  -- oldest registration (a dead one there holds everything back), the open ends of dead connections,
  -- and, below the bound the live registrations and the kept commits set, an ended commit or a
  -- journal row. A registration that is not the oldest holds nothing back: a dead one waits until it
  -- is. (The lock's name is spelt out here: a stored function called for each row costs more.)
  -- (Every read here is a SELECT ... INTO: a subquery in a SET or an IF would read W_JOURNAL with
  -- shared locks, and wait for an open transaction's rows.)
  SELECT MIN(DEBUT_SEQ) INTO v_plus_ancien FROM W_TRANSACTIONS;
  IF v_plus_ancien IS NOT NULL THEN
    SELECT COUNT(*) > 0 INTO v_mort_en_tete FROM W_TRANSACTIONS
     WHERE DEBUT_SEQ = v_plus_ancien AND NOT (IS_USED_LOCK(CONCAT('qor_connexion_', CONNEXION)) <=> CONNEXION);
  END IF;
  SET v_limite = COALESCE(v_plus_ancien, v_ouverte);
  SELECT COUNT(*) INTO v_n FROM W_VALIDATIONS
   WHERE FIN_SEQ < v_limite
      OR (FIN_SEQ = v_ouverte AND NOT (IS_USED_LOCK(CONCAT('qor_connexion_', CONNEXION)) <=> CONNEXION));
  IF NOT v_mort_en_tete AND v_n = 0 THEN
    SELECT LEAST(v_limite, COALESCE(MIN(DEBUT_SEQ) + 1, v_limite)) INTO v_limite FROM W_VALIDATIONS;
    SELECT MIN(SEQ) INTO v_seq FROM W_JOURNAL WHERE SEQ < v_limite;
    IF v_seq IS NULL THEN
      SET v_verrou = NULL;
    END IF;
  END IF;
  SET v_n = 0;
  -- One purge at a time per base: a purge that finds another running leaves the work to it.
  IF v_verrou IS NOT NULL AND GET_LOCK(v_verrou, 0) <=> 1 THEN
    -- Registrations of connections that no longer exist: the server rolled their transactions back
    -- with their rows. A commit such a connection left unfinished may have taken effect: its end is
    -- drawn now.
    IF v_mort_en_tete THEN
      DELETE FROM W_TRANSACTIONS
       WHERE NOT (IS_USED_LOCK(CONCAT('qor_connexion_', CONNEXION)) <=> CONNEXION);
    END IF;
    UPDATE W_VALIDATIONS SET FIN_SEQ = NEXTVAL(W_JOURNAL_SEQ)
     WHERE FIN_SEQ = v_ouverte
       AND NOT (IS_USED_LOCK(CONCAT('qor_connexion_', CONNEXION)) <=> CONNEXION);
    -- Nothing that took effect at or after the start of the oldest open transaction may go. The bound
    -- is read before anything else: a transaction registering meanwhile starts after it.
    SET v_borne = NEXTVAL(W_JOURNAL_SEQ);
    SELECT LEAST(v_borne, COALESCE(MIN(DEBUT_SEQ), v_borne)) INTO v_borne FROM W_TRANSACTIONS;
    DELETE FROM W_VALIDATIONS WHERE FIN_SEQ < v_borne;
    -- The rows of a commit still kept (it ended after the bound) lie above its start: below the
    -- lowest such start, every row may go.
    SELECT LEAST(v_borne, COALESCE(MIN(DEBUT_SEQ) + 1, v_borne)) INTO v_borne FROM W_VALIDATIONS;
    -- A plain read sees only committed rows and takes no lock: the rows of a transaction still open
    -- are never waited for. The old rows go a thousand numbers at a time: one read of that stretch of
    -- the key (in key order: no temporary table) lists its committed rows, and they go by that list
    -- of keys, never a range that would wait on an open transaction's row lying between them. A
    -- stretch with nothing committed is skipped in one read of the next key. The list of a stretch
    -- (a thousand keys at most) always fits in the concatenation's length. The delete reads the key's
    -- index for each listed number (journal_purge_instruction): read by a whole-table scan, it would
    -- lock, if only for an instant, committed rows it does not delete, and a commit's conflict test,
    -- which passes over locked rows as not yet committed, could miss a conflict. Should it still meet
    -- an open transaction's row, it does not wait: the stretch then goes key by key (the search of one
    -- key reads no other row).
    SET SESSION group_concat_max_len = GREATEST(v_longueur, 65536);
    SELECT MIN(SEQ) INTO v_seq FROM W_JOURNAL WHERE SEQ < v_borne;
    WHILE v_seq IS NOT NULL DO
      SET v_fin = LEAST(v_seq + 1000, v_borne);
      SELECT GROUP_CONCAT(SEQ), COUNT(*) INTO v_lot, v_n FROM W_JOURNAL WHERE SEQ >= v_seq AND SEQ < v_fin;
      IF v_n > 0 THEN
        SET @qor_journal_purge = journal_purge_instruction(v_lot, v_n);
        PREPARE purge_lot FROM @qor_journal_purge;
        SET v_attendrait = FALSE;
        SET SESSION innodb_lock_wait_timeout = 0;
        BEGIN
          DECLARE CONTINUE HANDLER FOR 1205 SET v_attendrait = TRUE;
          EXECUTE purge_lot;
        END;
        SET SESSION innodb_lock_wait_timeout = v_attente;
        DEALLOCATE PREPARE purge_lot;
        IF v_attendrait THEN
          SELECT MIN(SEQ) INTO v_cle FROM W_JOURNAL WHERE SEQ >= v_seq AND SEQ < v_fin;
          WHILE v_cle IS NOT NULL DO
            DELETE FROM W_JOURNAL WHERE SEQ = v_cle;
            SELECT MIN(SEQ) INTO v_cle FROM W_JOURNAL WHERE SEQ > v_cle AND SEQ < v_fin;
          END WHILE;
        END IF;
      END IF;
      SET v_seq = NULL;
      SELECT MIN(SEQ) INTO v_seq FROM W_JOURNAL WHERE SEQ >= v_fin AND SEQ < v_borne;
    END WHILE;
    SET @qor_journal_purge = NULL;
    SET SESSION group_concat_max_len = v_longueur;
    DO RELEASE_LOCK(v_verrou);
  END IF;
END$$

-- A commit of this connection whose end was never drawn (its RAZ_transaction did not run) ends now.
CREATE PROCEDURE journal_clore_validation()
MODIFIES SQL DATA
BEGIN
  UPDATE W_VALIDATIONS SET FIN_SEQ = NEXTVAL(W_JOURNAL_SEQ)
   WHERE CONNEXION = CONNECTION_ID() AND FIN_SEQ = journal_fin_ouverte();
END$$

-- This connection takes its named lock when it does not hold it yet: from now on the others can tell
-- whether it still exists (its registration, its commit, the flags it holds).
CREATE PROCEDURE journal_tenir_connexion()
MODIFIES SQL DATA
BEGIN
  DECLARE v_verrou VARCHAR(64) DEFAULT journal_verrou_connexion(CONNECTION_ID());
  IF NOT (IS_USED_LOCK(v_verrou) <=> CONNECTION_ID()) THEN
    IF NOT (GET_LOCK(v_verrou, 0) <=> 1) THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Journal : verrou de connexion indisponible';
    END IF;
  END IF;
END$$

CREATE PROCEDURE new_transaction()
MODIFIES SQL DATA
BEGIN
  CALL journal_tenir_connexion();
  SET @qor_journal_validation = NULL;
  SET @qor_journal_cumul = NULL;
  CALL journal_clore_validation();
  CALL journal_purge();
  -- The start number is drawn before the transaction's snapshot exists. The registration is there
  -- before its number: a purge running meanwhile keeps everything rather than miss it.
  REPLACE INTO W_TRANSACTIONS (CONNEXION, DEBUT_SEQ) VALUES (CONNECTION_ID(), 0);
  UPDATE W_TRANSACTIONS SET DEBUT_SEQ = NEXTVAL(W_JOURNAL_SEQ) WHERE CONNEXION = CONNECTION_ID();
END$$

-- The programs' start, in one call: the registration (journalled) or the reset (not journalled),
-- then the transaction itself. Its snapshot is made at its first read, after the start number.
CREATE PROCEDURE ouvre_transaction(IN p_journalise BOOLEAN)
MODIFIES SQL DATA
BEGIN
  IF p_journalise THEN
    CALL new_transaction();
  ELSE
    CALL RAZ_transaction();
  END IF;
  START TRANSACTION;
END$$

-- After a commit (fin_transaction ran; valide_transaction calls it once the commit lock is released):
-- the commit's end number, drawn now that it has taken effect, then the registration goes; the purge
-- waits for this connection's next start or rollback, so no commit ever waits for it. At a start that does not journal: the
-- registration goes and the purge runs.
CREATE PROCEDURE RAZ_transaction()
MODIFIES SQL DATA
BEGIN
  CALL journal_clore_validation();
  DELETE FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  IF @qor_journal_validation IS NULL THEN
    CALL journal_purge();
  END IF;
  SET @qor_journal_validation = NULL;
END$$

CREATE PROCEDURE fin_transaction()
MODIFIES SQL DATA
BEGIN
  DECLARE v_debut BIGINT UNSIGNED;
  SELECT DEBUT_SEQ INTO v_debut FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  SET @qor_journal_validation = 1;
  IF v_debut IS NOT NULL THEN
    REPLACE INTO W_VALIDATIONS (CONNEXION, DEBUT_SEQ, FIN_SEQ)
    VALUES (CONNECTION_ID(), v_debut, journal_fin_ouverte());
  END IF;
END$$

-- Inside a refused commit (fin_transaction ran, the commit lock is held) the purge waits for this
-- connection's next start, so the lock is never held across it.
CREATE PROCEDURE rollback_transaction()
MODIFIES SQL DATA
BEGIN
  DECLARE v_debut BIGINT UNSIGNED;
  DECLARE v_en_validation BOOLEAN DEFAULT @qor_journal_validation IS NOT NULL;
  SET @qor_journal_validation = NULL;
  SELECT DEBUT_SEQ INTO v_debut FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  IF v_debut IS NOT NULL THEN
    -- A commit that failed after fin_transaction never took effect.
    DELETE FROM W_VALIDATIONS WHERE CONNEXION = CONNECTION_ID() AND DEBUT_SEQ = v_debut;
    DELETE FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  END IF;
  CALL journal_clore_validation();
  IF NOT v_en_validation THEN
    CALL journal_purge();
  END IF;
END$$

-- At program end: an unfinished transaction's registration goes; committed rows stay for the others.
CREATE PROCEDURE vide_journal()
MODIFIES SQL DATA
BEGIN
  CALL rollback_transaction();
END$$

-- Read from this transaction's own rows (the connection's key), each looked up among the others' rows
-- by the row key: the journal rows of unrelated tables and rows are never read. Two relative moves
-- of one row's counters (CUMUL) both count: they are no conflict.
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
    FROM W_JOURNAL moi FORCE INDEX (IX_W_JOURNAL_CONNEXION)
    STRAIGHT_JOIN W_JOURNAL autre FORCE INDEX (IX_W_JOURNAL_CLE)
      ON autre.TABLE_NOM = moi.TABLE_NOM AND autre.CLE = moi.CLE
   WHERE moi.CONNEXION = CONNECTION_ID() AND moi.SEQ > v_debut
     AND autre.CONNEXION <> CONNECTION_ID()
     AND NOT (moi.CUMUL AND autre.CUMUL)
     AND (autre.SEQ > v_debut
          OR EXISTS (SELECT 1 FROM W_VALIDATIONS v
                      WHERE v.CONNEXION = autre.CONNEXION AND autre.SEQ > v.DEBUT_SEQ
                        AND autre.SEQ <= v.FIN_SEQ AND v.FIN_SEQ > v_debut))
  LOCK IN SHARE MODE SKIP LOCKED;
  RETURN v_n;
END$$

-- The programs' commit, in one call. The open end is recorded first; the commit lock then covers
-- only what ordering needs: the test and the COMMIT, so that the next test sees this commit's rows as
-- committed. The end number is drawn after the lock is released (an open end counts as later than
-- every start meanwhile: nothing is missed). Its one row, ISSUE: 0 committed, 1 refused (rolled
-- back), 2 the lock was not had within p_delai seconds (the transaction is left open, as it was).
-- On an error the lock is released and the error raised, the transaction left to the caller.
CREATE PROCEDURE valide_transaction(IN p_verrou VARCHAR(64), IN p_delai INT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_tenu BOOLEAN DEFAULT FALSE;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF v_tenu THEN
      DO RELEASE_LOCK(p_verrou);
    END IF;
    RESIGNAL;
  END;
  CALL fin_transaction();
  IF NOT (GET_LOCK(p_verrou, p_delai) <=> 1) THEN
    DELETE FROM W_VALIDATIONS
     WHERE CONNEXION = CONNECTION_ID() AND FIN_SEQ = journal_fin_ouverte();
    SET @qor_journal_validation = NULL;
    SELECT 2 AS ISSUE;
  ELSE
    SET v_tenu = TRUE;
    IF test_concurrence() > 0 THEN
      ROLLBACK;
      CALL rollback_transaction();
      SET v_tenu = FALSE;
      DO RELEASE_LOCK(p_verrou);
      SELECT 1 AS ISSUE;
    ELSE
      COMMIT;
      SET v_tenu = FALSE;
      DO RELEASE_LOCK(p_verrou);
      CALL RAZ_transaction();
      SELECT 0 AS ISSUE;
    END IF;
  END IF;
END$$

CREATE FUNCTION GEN_ID() RETURNS BIGINT
MODIFIES SQL DATA
BEGIN
  INSERT INTO gen_identifiant (ID) VALUES (NULL);
  RETURN LAST_INSERT_ID();
END$$

DELIMITER ;
