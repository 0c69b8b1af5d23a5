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

-- The numbers are handed out from one block held by the server for every connection, in the order
-- they are asked for (its lock orders them): a number drawn later is always greater, as the protocol
-- needs, without a write of the sequence's row for each one. A restart or a flush goes on above the
-- block, so no number ever comes back.
CREATE SEQUENCE W_JOURNAL_SEQ START WITH 1 INCREMENT BY 1 CACHE 1000 ENGINE=InnoDB;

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

-- The registrations and the commits' records below concern live transactions only: a server restart
-- leaves none, so they are kept in memory (written outside any transaction, as the protocol needs,
-- without a write to a file), and a restart that empties them loses nothing. A key read by ranges
-- (the oldest start, the ends) is ordered; a connection's own row is found by its hash.
CREATE TABLE W_TRANSACTIONS (
  CONNEXION BIGINT UNSIGNED NOT NULL,
  DEBUT_SEQ BIGINT UNSIGNED NOT NULL,
  PRIMARY KEY (CONNEXION) USING HASH,
  KEY IX_W_TRANSACTIONS_DEBUT (DEBUT_SEQ) USING BTREE
) ENGINE=MEMORY;

-- The committed journalled transactions: connection, sequences written in (DEBUT_SEQ, FIN_SEQ].
-- While the commit runs, FIN_SEQ is the greatest number (journal_fin_ouverte): later than every start.
CREATE TABLE W_VALIDATIONS (
  CONNEXION BIGINT UNSIGNED NOT NULL,
  DEBUT_SEQ BIGINT UNSIGNED NOT NULL,
  FIN_SEQ   BIGINT UNSIGNED NOT NULL,
  -- Ordered: the conflict test reads a connection's commits by the range of their starts.
  PRIMARY KEY (CONNEXION, DEBUT_SEQ) USING BTREE,
  KEY IX_W_VALIDATIONS_FIN (FIN_SEQ) USING BTREE
) ENGINE=MEMORY;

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

-- The purge lock's name for this base: one purge at a time per base.
CREATE FUNCTION journal_verrou_purge() RETURNS VARCHAR(64)
NOT DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT('qor_purge_', MD5(DATABASE()));
END$$

-- A purge that rode a transaction keeps the purge lock until that transaction has ended: until
-- then its deletes are not committed, and another purge must not list the same rows and wait for
-- them. Called once the transaction is over (committed or rolled back); inside one it does nothing.
CREATE PROCEDURE journal_liberer_purge()
NO SQL
BEGIN
  IF @qor_journal_purge_tenu IS NOT NULL AND NOT @@in_transaction THEN
    DO RELEASE_LOCK(@qor_journal_purge_tenu);
    SET @qor_journal_purge_tenu = NULL;
  END IF;
END$$

-- The purge of rows among which lies a row its first delete could not take (journal_purge, which set
-- the lock wait to none), from p_seq, the lowest, to below p_borne. A thousand numbers at a time: one read of that stretch of the key
-- (in key order: no temporary table) lists its committed rows, and they go by that list of keys,
-- never a range that would wait on an open transaction's row lying between them. A stretch with
-- nothing committed is skipped in one read of the next key. The list of a stretch (a thousand keys
-- at most) always fits in the concatenation's length. The delete reads the key's index for each
-- listed number (journal_purge_instruction): read by a whole-table scan, it would lock, if only for
-- an instant, committed rows it does not delete, and a commit's conflict test, which passes over
-- locked rows as not yet committed, could miss a conflict. Should it still meet an open
-- transaction's row, it does not wait: the stretch then goes key by key. A key a commit's test
-- holds for a moment stays for the next purge.
CREATE PROCEDURE journal_purge_lots(IN p_seq BIGINT UNSIGNED, IN p_borne BIGINT UNSIGNED)
MODIFIES SQL DATA
BEGIN
  DECLARE v_seq BIGINT UNSIGNED DEFAULT p_seq;
  DECLARE v_fin BIGINT UNSIGNED;
  DECLARE v_cle BIGINT UNSIGNED;
  DECLARE v_n INT DEFAULT 0;
  DECLARE v_lot MEDIUMTEXT;
  DECLARE v_attendrait BOOLEAN DEFAULT FALSE;
  DECLARE v_longueur BIGINT UNSIGNED DEFAULT @@SESSION.group_concat_max_len;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET SESSION group_concat_max_len = v_longueur;
    SET @qor_journal_purge = NULL;
    RESIGNAL;
  END;
  SET SESSION group_concat_max_len = GREATEST(v_longueur, 65536);
  WHILE v_seq IS NOT NULL DO
    SET v_fin = LEAST(v_seq + 1000, p_borne);
    SELECT GROUP_CONCAT(SEQ), COUNT(*) INTO v_lot, v_n FROM W_JOURNAL WHERE SEQ >= v_seq AND SEQ < v_fin;
    IF v_n > 0 THEN
      SET @qor_journal_purge = journal_purge_instruction(v_lot, v_n);
      PREPARE purge_lot FROM @qor_journal_purge;
      SET v_attendrait = FALSE;
      BEGIN
        DECLARE CONTINUE HANDLER FOR 1205 SET v_attendrait = TRUE;
        EXECUTE purge_lot;
      END;
      DEALLOCATE PREPARE purge_lot;
      IF v_attendrait THEN
        SELECT MIN(SEQ) INTO v_cle FROM W_JOURNAL WHERE SEQ >= v_seq AND SEQ < v_fin;
        WHILE v_cle IS NOT NULL DO
          BEGIN
            DECLARE CONTINUE HANDLER FOR 1205 BEGIN END;
            DELETE FROM W_JOURNAL WHERE SEQ = v_cle;
          END;
          SELECT MIN(SEQ) INTO v_cle FROM W_JOURNAL WHERE SEQ > v_cle AND SEQ < v_fin;
        END WHILE;
      END IF;
    END IF;
    SET v_seq = NULL;
    SELECT MIN(SEQ) INTO v_seq FROM W_JOURNAL WHERE SEQ >= v_fin AND SEQ < p_borne;
  END WHILE;
  SET @qor_journal_purge = NULL;
  SET SESSION group_concat_max_len = v_longueur;
END$$

-- The purge. p_transaction: it runs inside this connection's journalled transaction, right after
-- its start, so its deletes are made durable by that transaction's own commit (one write to disk
-- per commit, not two); the purge lock is then kept until the transaction ends
-- (journal_liberer_purge). Otherwise it runs on its own (autocommit), outside any transaction.
CREATE PROCEDURE journal_purge(IN p_transaction BOOLEAN)
MODIFIES SQL DATA
BEGIN
  -- Each variable declared costs the routine a step at every call: the common purge (the commits
  -- since the last one, no open row among them) declares only what it uses; one that meets an open
  -- row goes by stretches in journal_purge_lots.
  DECLARE v_borne BIGINT UNSIGNED;
  DECLARE v_seq BIGINT UNSIGNED;
  DECLARE v_dernier BIGINT UNSIGNED;
  DECLARE v_fin_min BIGINT UNSIGNED;
  DECLARE v_fin_max BIGINT UNSIGNED;
  DECLARE v_plus_ancien BIGINT UNSIGNED;
  DECLARE v_n INT DEFAULT 0;
  -- journal_verrou_purge() and journal_fin_ouverte() spelt out: a stored function called in a
  -- statement costs more than the statement.
  DECLARE v_verrou VARCHAR(64) DEFAULT CONCAT('qor_purge_', MD5(DATABASE()));
  DECLARE v_attente BIGINT UNSIGNED DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET SESSION innodb_lock_wait_timeout = v_attente;
    -- Inside a transaction, the caller rolls it back and then frees the lock.
    IF NOT p_transaction THEN
      DO RELEASE_LOCK(v_verrou);
      SET @qor_journal_purge_tenu = NULL;
    ELSE
      SET @qor_journal_purge_tenu = v_verrou;
    END IF;
    RESIGNAL;
  END;
  -- On its own, a purge never runs inside a transaction (its deletes would wait for its end).
  IF NOT p_transaction AND @@in_transaction THEN
    SET v_verrou = NULL;
  -- One purge at a time per base: a purge that finds another running (or a transaction whose purge
  -- has not been committed yet) leaves the work to it. The lock comes first: a transaction's
  -- snapshot, made at the purge's first read of the journal, then holds every earlier purge.
  ELSEIF @qor_journal_purge_tenu <=> v_verrou THEN
    SET @qor_journal_purge_tenu = NULL;
  ELSEIF NOT (GET_LOCK(v_verrou, 0) <=> 1) THEN
    SET v_verrou = NULL;
  END IF;
  IF v_verrou IS NOT NULL THEN
    -- (Every read of W_JOURNAL here is a SELECT ... INTO: a subquery in a SET or an IF would read it
    -- with shared locks, and wait for an open transaction's rows; the registrations and the commits
    -- are MEMORY tables, read without row locks. The connection locks' names are spelt out: a stored
    -- function called for each row costs more.)
    -- Registrations of connections that no longer exist: the server rolled their transactions back
    -- with their rows. Only the oldest registration holds anything back: a dead one goes once it is
    -- the oldest, with every other dead one.
    -- The commits kept, read once by their ends' index: whether one is still open (whose connection
    -- may have died mid-commit), whether any ended before the bound (to go now). Inside a
    -- transaction the registrations and the commits are read in one statement: a commit recorded
    -- between the two reads belongs to a transaction registered, whose start then bounds the purge
    -- like this transaction's own.
    IF p_transaction THEN
      SELECT (SELECT MIN(DEBUT_SEQ) FROM W_TRANSACTIONS), (SELECT MIN(FIN_SEQ) FROM W_VALIDATIONS),
             (SELECT MAX(FIN_SEQ) FROM W_VALIDATIONS)
        INTO v_plus_ancien, v_fin_min, v_fin_max;
    ELSE
      SELECT MIN(DEBUT_SEQ) INTO v_plus_ancien FROM W_TRANSACTIONS;
    END IF;
    IF v_plus_ancien IS NOT NULL AND NOT (v_plus_ancien <=> @qor_journal_debut)
       AND EXISTS (SELECT 1 FROM W_TRANSACTIONS
                    WHERE DEBUT_SEQ = v_plus_ancien
                      AND NOT (IS_USED_LOCK(CONCAT('qor_connexion_', CONNEXION)) <=> CONNEXION)) THEN
      DELETE FROM W_TRANSACTIONS
       WHERE NOT (IS_USED_LOCK(CONCAT('qor_connexion_', CONNEXION)) <=> CONNEXION);
      SET v_plus_ancien = NULL;
      SELECT MIN(DEBUT_SEQ) INTO v_plus_ancien FROM W_TRANSACTIONS;
    END IF;
    -- Nothing that took effect at or after the start of the oldest open transaction may go. On its
    -- own, the purge draws a number before it reads the registrations: a transaction registering
    -- meanwhile starts after it. Inside a transaction its own registration is there, older than any
    -- registering meanwhile.
    IF p_transaction THEN
      SET v_borne = COALESCE(v_plus_ancien, 0);
    ELSE
      SET v_borne = NEXTVAL(W_JOURNAL_SEQ);
      SELECT LEAST(v_borne, COALESCE(MIN(DEBUT_SEQ), v_borne)) INTO v_borne FROM W_TRANSACTIONS;
      SELECT MIN(FIN_SEQ), MAX(FIN_SEQ) INTO v_fin_min, v_fin_max FROM W_VALIDATIONS;
    END IF;
    -- A commit such a connection left unfinished may have taken effect: its end is drawn now (above
    -- the bound: it stays for this purge).
    IF v_fin_max = 18446744073709551615 THEN
      UPDATE W_VALIDATIONS SET FIN_SEQ = NEXTVAL(W_JOURNAL_SEQ)
       WHERE FIN_SEQ = 18446744073709551615
         AND NOT (IS_USED_LOCK(CONCAT('qor_connexion_', CONNEXION)) <=> CONNEXION);
    END IF;
    IF v_fin_min < v_borne THEN
      DELETE FROM W_VALIDATIONS WHERE FIN_SEQ < v_borne;
    END IF;
    -- The rows of a commit still kept (it ended after the bound) lie above its start: below the
    -- lowest such start, every row may go. When none was kept at the read above, none is now: a
    -- commit recorded since belongs to a transaction registered then, whose start is above the
    -- bound.
    IF v_fin_max >= v_borne THEN
      SELECT LEAST(v_borne, COALESCE(MIN(DEBUT_SEQ) + 1, v_borne)) INTO v_borne FROM W_VALIDATIONS;
    END IF;
    -- A plain read sees only committed rows and takes no lock: the rows of a transaction still open
    -- are never waited for. It counts the committed rows below the bound, and one delete takes them
    -- in key order from the first, stopping at the last one counted: it reads no row above them
    -- (the count is reached there: another purge cannot run meanwhile and a committed row does not
    -- come back), and so locks none a commit's test could need. A row in between that the read did
    -- not see (a transaction still open, or a commit's test holding it) stops that delete without a
    -- wait; the stretch then goes by the list of its keys (journal_purge_lots).
    SELECT MIN(SEQ), MAX(SEQ), COUNT(*) INTO v_seq, v_dernier, v_n FROM W_JOURNAL WHERE SEQ < v_borne;
    IF v_n > 0 THEN
      -- No delete of the purge ever waits for a row: a row a commit's test holds for a moment stays
      -- for the next purge, and the purge, which may ride a long transaction, is never one side of a
      -- deadlock with a commit.
      SET SESSION innodb_lock_wait_timeout = 0;
      BEGIN
        DECLARE CONTINUE HANDLER FOR 1205 SET v_dernier = NULL;
        DELETE FROM W_JOURNAL WHERE SEQ >= v_seq AND SEQ <= v_dernier ORDER BY SEQ LIMIT v_n;
      END;
      IF v_dernier IS NULL THEN
        CALL journal_purge_lots(v_seq, v_borne);
      END IF;
      SET SESSION innodb_lock_wait_timeout = v_attente;
    END IF;
    IF p_transaction AND v_n > 0 THEN
      SET @qor_journal_purge_tenu = v_verrou;
    ELSE
      DO RELEASE_LOCK(v_verrou);
    END IF;
  END IF;
END$$


-- The purge when it is due, which the starts and the rollbacks call. A purge clears what every
-- commit since the last one left, so it need not run at every start: this connection runs it at its
-- first start (or rollback), then at every eighth, sooner once a thousand numbers were drawn since
-- its last purge (a bulk of changes), and as soon as the oldest registration belongs to a
-- connection that no longer exists (it holds back every purge until it goes). The journal then
-- holds at most what a few commits wrote besides the rows live transactions keep, and the common
-- start pays two tests. With several workstations each one purges in turn, and a purge that finds
-- another running leaves the work to it.
CREATE PROCEDURE journal_purge_periodique(IN p_transaction BOOLEAN)
MODIFIES SQL DATA
BEGIN
  IF @qor_journal_purge_seq IS NULL OR @qor_journal_departs >= 7
     OR @qor_journal_debut >= @qor_journal_purge_seq + 1000
     OR EXISTS (SELECT 1 FROM W_TRANSACTIONS
                 WHERE DEBUT_SEQ = (SELECT MIN(DEBUT_SEQ) FROM W_TRANSACTIONS)
                   AND NOT (IS_USED_LOCK(CONCAT('qor_connexion_', CONNEXION)) <=> CONNEXION)) THEN
    SET @qor_journal_purge_seq = COALESCE(@qor_journal_debut, 0), @qor_journal_departs = 0;
    CALL journal_purge(p_transaction);
  ELSE
    SET @qor_journal_departs = @qor_journal_departs + 1;
  END IF;
END$$

-- A commit of this connection whose end was never drawn (its RAZ_transaction did not run) ends now.
CREATE PROCEDURE journal_clore_validation()
MODIFIES SQL DATA
BEGIN
  UPDATE W_VALIDATIONS SET FIN_SEQ = NEXTVAL(W_JOURNAL_SEQ)
   WHERE CONNEXION = CONNECTION_ID() AND FIN_SEQ = 18446744073709551615;
END$$

-- This connection takes its named lock when it does not hold it yet: from now on the others can tell
-- whether it still exists (its registration, its commit, the flags it holds).
CREATE PROCEDURE journal_tenir_connexion()
MODIFIES SQL DATA
BEGIN
  DECLARE v_verrou VARCHAR(64) DEFAULT CONCAT('qor_connexion_', CONNECTION_ID());
  IF NOT (IS_USED_LOCK(v_verrou) <=> CONNECTION_ID()) THEN
    IF NOT (GET_LOCK(v_verrou, 0) <=> 1) THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Journal : verrou de connexion indisponible';
    END IF;
  END IF;
END$$

-- The registration, with a start number drawn before the transaction's snapshot exists, in the
-- statement that writes the registration: a purge running meanwhile never misses it. The purge itself runs once the transaction has started (ouvre_transaction). The start
-- number is kept in the session (@qor_journal_debut) for the commit, which then reads it from there.
-- What the connection already holds (its lock, no purge lock, no commit left open) costs one test.
CREATE PROCEDURE new_transaction()
MODIFIES SQL DATA
BEGIN
  IF NOT (IS_USED_LOCK(CONCAT('qor_connexion_', CONNECTION_ID())) <=> CONNECTION_ID()) THEN
    CALL journal_tenir_connexion();
  END IF;
  IF @qor_journal_purge_tenu IS NOT NULL THEN
    CALL journal_liberer_purge();
  END IF;
  -- Only a commit whose end was not drawn leaves its mark set (valide_transaction, RAZ_transaction
  -- and rollback_transaction clear it once its row is settled).
  IF @qor_journal_validation IS NOT NULL THEN
    CALL journal_clore_validation();
  END IF;
  SET @qor_journal_validation = NULL, @qor_journal_cumul = NULL;
  -- A commit left open by a session that no longer exists (cut off between its COMMIT and its end)
  -- is over: the server ended the session, and with it the COMMIT had taken effect or never will.
  -- Its end is drawn before this start, so this transaction knows it saw that commit; drawn later
  -- (by the purge), it would refuse this transaction's save of any row the gone one changed.
  IF EXISTS (SELECT 1 FROM W_VALIDATIONS
              WHERE FIN_SEQ = 18446744073709551615
                AND NOT (IS_USED_LOCK(CONCAT('qor_connexion_', CONNEXION)) <=> CONNEXION)) THEN
    UPDATE W_VALIDATIONS SET FIN_SEQ = NEXTVAL(W_JOURNAL_SEQ)
     WHERE FIN_SEQ = 18446744073709551615
       AND NOT (IS_USED_LOCK(CONCAT('qor_connexion_', CONNEXION)) <=> CONNEXION);
  END IF;
  -- One statement: the table's lock (a MEMORY table locks whole for a write) is taken before the number
  -- is drawn and held until the row is in, so a purge that reads the registrations after drawing its
  -- own bound either drew before this number (which is then above its bound) or waits for the row.
  REPLACE INTO W_TRANSACTIONS (CONNEXION, DEBUT_SEQ) VALUES (CONNECTION_ID(), NEXTVAL(W_JOURNAL_SEQ));
  SET @qor_journal_debut = LASTVAL(W_JOURNAL_SEQ);
END$$

-- The programs' start, in one call: the registration (journalled) or the reset (not journalled),
-- then the transaction itself. A journalled transaction's snapshot is made at the purge's first read
-- of the journal (or at its own first read), after the start number. The purge rides the
-- transaction: its deletes become durable with the transaction's commit, and a rolled-back
-- transaction takes them back (the next purge does them again).
CREATE PROCEDURE ouvre_transaction(IN p_journalise BOOLEAN)
MODIFIES SQL DATA
BEGIN
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    CALL journal_liberer_purge();
    IF p_journalise THEN
      DELETE FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
      SET @qor_journal_debut = NULL;
    END IF;
    RESIGNAL;
  END;
  IF p_journalise THEN
    CALL new_transaction();
    START TRANSACTION;
    CALL journal_purge_periodique(TRUE);
  ELSE
    CALL RAZ_transaction();
    START TRANSACTION;
  END IF;
END$$

-- After a commit (fin_transaction ran; valide_transaction does the same once the commit lock is
-- released): the commit's end number, drawn now that it has taken effect, then the registration
-- goes. At a start that does not journal: the registration goes and the purge runs.
CREATE PROCEDURE RAZ_transaction()
MODIFIES SQL DATA
BEGIN
  CALL journal_clore_validation();
  DELETE FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  SET @qor_journal_debut = NULL;
  CALL journal_liberer_purge();
  IF @qor_journal_validation IS NULL THEN
    CALL journal_purge_periodique(FALSE);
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
    VALUES (CONNECTION_ID(), v_debut, 18446744073709551615);
  END IF;
END$$

-- Inside a refused commit (fin_transaction ran, the commit lock is held) no purge runs, so the lock
-- is never held across one; the next start purges.
CREATE PROCEDURE rollback_transaction()
MODIFIES SQL DATA
BEGIN
  DECLARE v_debut BIGINT UNSIGNED;
  DECLARE v_en_validation BOOLEAN DEFAULT @qor_journal_validation IS NOT NULL;
  SET @qor_journal_validation = NULL;
  SELECT DEBUT_SEQ INTO v_debut FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  IF v_debut IS NOT NULL THEN
    -- A commit that failed after fin_transaction never took effect.
    IF v_en_validation THEN
      DELETE FROM W_VALIDATIONS WHERE CONNEXION = CONNECTION_ID() AND DEBUT_SEQ = v_debut;
    END IF;
    DELETE FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  END IF;
  SET @qor_journal_debut = NULL;
  -- Only a commit leaves an open end, and it marks the session while it does.
  IF v_en_validation THEN
    CALL journal_clore_validation();
  END IF;
  -- The transaction's own purge was rolled back with it: it runs again now, on its own.
  IF @qor_journal_purge_tenu IS NOT NULL THEN
    CALL journal_liberer_purge();
    IF NOT v_en_validation THEN
      CALL journal_purge(FALSE);
    END IF;
  ELSEIF NOT v_en_validation THEN
    CALL journal_purge_periodique(FALSE);
  END IF;
END$$

-- At program end: an unfinished transaction's registration goes; committed rows stay for the others.
CREATE PROCEDURE vide_journal()
MODIFIES SQL DATA
BEGIN
  CALL rollback_transaction();
END$$

-- The conflict test of a transaction that started at p_debut (test_concurrence, valide_transaction):
-- p_n, the others' rows that conflict (valide_transaction only asks whether there is one). Read from
-- this transaction's own rows (the connection's key), each looked up among the others' rows by the
-- row key: the journal rows of unrelated tables and rows are never read. Two relative moves of one
-- row's counters (CUMUL) both count: they are no conflict. A procedure, so that the commit calls it
-- without the cost of a stored function in a statement.
-- p_commits_gardes FALSE: no commit recorded in W_VALIDATIONS had an end after p_debut (or an open
-- one) once this transaction's writes were done, and the test leaves out the search of the
-- commits. That misses nothing: another's row written before p_debut conflicts only through its
-- commit's record; it is on a row this transaction changed afterwards, whose lock the other held
-- until its COMMIT, and its commit was recorded before that COMMIT: before this transaction's
-- write, so before that reading.
-- p_dernier, the last number this session drew (NULL: unknown), bounds this transaction's own rows;
-- p_bas (with it), a number below every other's row that can conflict: p_debut, or the lowest start
-- of a commit kept with an end after p_debut. With a few own rows at most, each is looked up on its
-- own from p_bas on in the key's index (its entries are in number order after the key): the entries
-- the purge deleted and the server has not yet cleared away, all older, are never visited, which a
-- search of the whole key does (and locks) once per commit of a row changed again and again. The
-- own rows are counted as they are read, not guessed from the numbers: other workstations draw
-- numbers in between, so a one-row commit among eight busy workstations still takes this way.
-- Another's row on a key this transaction wrote lies below this transaction's own row on that key:
-- it was written under the lock of that table row (its primary key), which this transaction has held
-- since before its own row's number was drawn. Each look-up thus reads from p_bas up to the own row
-- only and stops there, on an entry this transaction holds: a locking read that went on past the
-- key's entries would pass over another workstation's locked rows of the next key and lock the gap
-- that workstation's next journal row goes into, holding its change up until this COMMIT.
-- With more own rows (a ninth is met), each key this transaction wrote is looked up once, however often it wrote it
-- (a counter row moved by every line of a batch): per own row, a batch's thousands of moves of one
-- supplier's counters made the test square in them. A key counts as a counter move only when every
-- own row on it is one.
CREATE PROCEDURE journal_compter_conflits(IN p_debut BIGINT UNSIGNED, IN p_commits_gardes BOOLEAN,
                                          IN p_bas BIGINT UNSIGNED, IN p_dernier BIGINT UNSIGNED, OUT p_n INT)
READS SQL DATA
BEGIN
  DECLARE v_cle BIGINT UNSIGNED;
  DECLARE v_seq BIGINT UNSIGNED;
  DECLARE v_table VARCHAR(64);
  DECLARE v_k VARCHAR(255);
  DECLARE v_cumul BOOLEAN;
  DECLARE v_n INT DEFAULT 0;
  DECLARE v_propres INT DEFAULT 0;
  DECLARE v_avant INT DEFAULT 0;
  DECLARE v_groupe BOOLEAN DEFAULT p_bas IS NULL OR p_dernier IS NULL;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_seq = NULL;
  SET p_n = 0;
  IF p_debut IS NULL THEN
    SET v_groupe = FALSE;
  ELSEIF NOT v_groupe THEN
    SET v_cle = p_debut;
    propres: LOOP
      SET v_seq = NULL;
      SELECT SEQ, TABLE_NOM, CLE, CUMUL INTO v_seq, v_table, v_k, v_cumul
        FROM W_JOURNAL FORCE INDEX (IX_W_JOURNAL_CONNEXION)
       WHERE CONNEXION = CONNECTION_ID() AND SEQ > v_cle AND SEQ <= p_dernier
       ORDER BY CONNEXION, SEQ LIMIT 1;
      IF v_seq IS NULL THEN
        LEAVE propres;
      END IF;
      SET v_propres = v_propres + 1;
      IF v_propres > 8 THEN
        SET v_groupe = TRUE;
        LEAVE propres;
      END IF;
      IF p_commits_gardes THEN
        -- The others' rows on the key, read without the commits' records (a MEMORY table, locked
        -- whole for the statement: every commit under way writes it). A row written after the
        -- start conflicts as it is; only a row written before it needs the search of the commits.
        SELECT COUNT(*), COALESCE(SUM(autre.SEQ > p_debut), 0) INTO v_avant, v_n
          FROM W_JOURNAL autre FORCE INDEX (IX_W_JOURNAL_CLE)
         WHERE autre.TABLE_NOM = v_table AND autre.CLE = v_k AND autre.SEQ > p_bas AND autre.SEQ < v_seq
           AND autre.CONNEXION <> CONNECTION_ID()
           AND NOT (v_cumul AND autre.CUMUL)
        LOCK IN SHARE MODE SKIP LOCKED;
      END IF;
      IF p_commits_gardes AND v_n = 0 AND v_avant > 0 THEN
        SELECT COUNT(*) INTO v_n FROM W_JOURNAL autre FORCE INDEX (IX_W_JOURNAL_CLE)
         WHERE autre.TABLE_NOM = v_table AND autre.CLE = v_k AND autre.SEQ > p_bas AND autre.SEQ < v_seq
           AND autre.CONNEXION <> CONNECTION_ID()
           AND NOT (v_cumul AND autre.CUMUL)
           AND (autre.SEQ > p_debut
                OR EXISTS (SELECT 1 FROM W_VALIDATIONS v
                            WHERE v.CONNEXION = autre.CONNEXION AND autre.SEQ > v.DEBUT_SEQ
                              AND autre.SEQ <= v.FIN_SEQ AND v.FIN_SEQ > p_debut))
        LOCK IN SHARE MODE SKIP LOCKED;
      ELSEIF NOT p_commits_gardes THEN
        SELECT COUNT(*) INTO v_n FROM W_JOURNAL autre FORCE INDEX (IX_W_JOURNAL_CLE)
         WHERE autre.TABLE_NOM = v_table AND autre.CLE = v_k AND autre.SEQ > p_debut AND autre.SEQ < v_seq
           AND autre.CONNEXION <> CONNECTION_ID()
           AND NOT (v_cumul AND autre.CUMUL)
        LOCK IN SHARE MODE SKIP LOCKED;
      END IF;
      SET p_n = p_n + v_n;
      IF p_n > 0 OR v_seq >= p_dernier THEN
        LEAVE propres;
      END IF;
      SET v_cle = v_seq;
    END LOOP;
  END IF;
  IF v_groupe AND (p_commits_gardes OR p_bas IS NULL) THEN
    SELECT COUNT(*) INTO p_n
      FROM (SELECT TABLE_NOM, CLE, MIN(CUMUL) AS CUMUL
              FROM W_JOURNAL FORCE INDEX (IX_W_JOURNAL_CONNEXION)
             WHERE CONNEXION = CONNECTION_ID() AND SEQ > p_debut
             GROUP BY TABLE_NOM, CLE) moi
      STRAIGHT_JOIN W_JOURNAL autre FORCE INDEX (IX_W_JOURNAL_CLE)
        ON autre.TABLE_NOM = moi.TABLE_NOM AND autre.CLE = moi.CLE
     WHERE autre.CONNEXION <> CONNECTION_ID()
       AND NOT (moi.CUMUL AND autre.CUMUL)
       AND (autre.SEQ > p_debut
            OR EXISTS (SELECT 1 FROM W_VALIDATIONS v
                        WHERE v.CONNEXION = autre.CONNEXION AND autre.SEQ > v.DEBUT_SEQ
                          AND autre.SEQ <= v.FIN_SEQ AND v.FIN_SEQ > p_debut))
    LOCK IN SHARE MODE SKIP LOCKED;
  ELSEIF v_groupe THEN
    SELECT COUNT(*) INTO p_n
      FROM (SELECT TABLE_NOM, CLE, MIN(CUMUL) AS CUMUL
              FROM W_JOURNAL FORCE INDEX (IX_W_JOURNAL_CONNEXION)
             WHERE CONNEXION = CONNECTION_ID() AND SEQ > p_debut
             GROUP BY TABLE_NOM, CLE) moi
      STRAIGHT_JOIN W_JOURNAL autre FORCE INDEX (IX_W_JOURNAL_CLE)
        ON autre.TABLE_NOM = moi.TABLE_NOM AND autre.CLE = moi.CLE
     WHERE autre.CONNEXION <> CONNECTION_ID()
       AND NOT (moi.CUMUL AND autre.CUMUL)
       AND autre.SEQ > p_debut
    LOCK IN SHARE MODE SKIP LOCKED;
  END IF;
END$$

CREATE FUNCTION journal_conflits(p_debut BIGINT UNSIGNED) RETURNS INT
READS SQL DATA
BEGIN
  DECLARE v_n INT DEFAULT 0;
  CALL journal_compter_conflits(p_debut, TRUE, NULL, NULL, v_n);
  RETURN v_n;
END$$

CREATE FUNCTION test_concurrence() RETURNS INT
READS SQL DATA
BEGIN
  DECLARE v_debut BIGINT UNSIGNED;
  SELECT DEBUT_SEQ INTO v_debut FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
  RETURN journal_conflits(v_debut);
END$$

-- The programs' commit, in one call. The open end is recorded first, then the commit lock is had
-- (within p_delai seconds) and given back at once: it orders nothing the test needs. Two
-- transactions that change one row never test it at the same time: a journal key is its table's
-- primary key (InnoDB), and the first to change the row holds its lock until its COMMIT has taken
-- effect, so the other's change, and then its test, come after that COMMIT, whose journal rows and
-- record of the commit it sees (an open end counts as later than every start meanwhile). Tests of
-- different rows share no key. The tests of several workstations thus run side by side, and their
-- COMMITs share their writes to disk. Once the test passed, the registration goes, then the COMMIT;
-- the end number is drawn after it and the purge lock, if this transaction's purge held it, is
-- freed. Its one row,
-- ISSUE: 0 committed, 1 refused (rolled back), 2 the lock was not had within p_delai seconds (the
-- transaction is left open, as it was). On an error it is raised, the transaction left to the caller.
-- The start number is the session's own (new_transaction keeps it), not read again. A transaction
-- that journalled no change (the last number this session drew is still its start: every journal
-- row draws one) can conflict with nobody and no other's test can find it: it commits without a
-- record of its commit and without the test.
-- The test itself is one count when every number drawn since the start is one of this transaction's
-- own journal rows and no commit kept ended after the start: then no other's row lies after the
-- start, none before it can matter (journal_compter_conflits), and nothing can conflict. Otherwise
-- (other workstations at work) the full test runs.
CREATE PROCEDURE valide_transaction(IN p_verrou VARCHAR(64), IN p_delai INT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_debut BIGINT UNSIGNED DEFAULT @qor_journal_debut;
  DECLARE v_ecrit BOOLEAN DEFAULT FALSE;
  DECLARE v_fin_max BIGINT UNSIGNED;
  DECLARE v_bas BIGINT UNSIGNED;
  DECLARE v_dernier BIGINT UNSIGNED DEFAULT LASTVAL(W_JOURNAL_SEQ);
  DECLARE v_conflits INT DEFAULT 0;
  IF v_debut IS NOT NULL AND NOT (v_dernier <=> v_debut) THEN
    SET v_ecrit = TRUE;
    -- Whether any commit kept could matter to the test (journal_compter_conflits): one that ends after
    -- this start or is still open; and below which number no other's row can. One read of the ends'
    -- index over those commits only, before this one's own record.
    SELECT MAX(FIN_SEQ), LEAST(v_debut, COALESCE(MIN(DEBUT_SEQ), v_debut)) INTO v_fin_max, v_bas
      FROM W_VALIDATIONS WHERE FIN_SEQ > v_debut;
    -- fin_transaction, with the start number kept for the test.
    SET @qor_journal_validation = 1;
    REPLACE INTO W_VALIDATIONS (CONNEXION, DEBUT_SEQ, FIN_SEQ)
    VALUES (CONNECTION_ID(), v_debut, 18446744073709551615);
  END IF;
  IF NOT (GET_LOCK(p_verrou, p_delai) <=> 1) THEN
    IF v_ecrit THEN
      DELETE FROM W_VALIDATIONS
       WHERE CONNEXION = CONNECTION_ID() AND FIN_SEQ = 18446744073709551615;
    END IF;
    SET @qor_journal_validation = NULL;
    SELECT 2 AS ISSUE;
  ELSE
    DO RELEASE_LOCK(p_verrou);
    IF v_ecrit THEN
      SET v_conflits = 1;
      IF v_fin_max IS NULL AND v_dernier > v_debut THEN
        -- Own rows read in this transaction's snapshot, from the connection's key: 0 when they are
        -- every number drawn since the start.
        SELECT COUNT(*) + v_debut < v_dernier INTO v_conflits
          FROM W_JOURNAL FORCE INDEX (IX_W_JOURNAL_CONNEXION)
         WHERE CONNEXION = CONNECTION_ID() AND SEQ > v_debut AND SEQ <= v_dernier;
      END IF;
      IF v_conflits > 0 THEN
        CALL journal_compter_conflits(v_debut, COALESCE(v_fin_max > v_debut, FALSE), v_bas, v_dernier, v_conflits);
      END IF;
    END IF;
    IF v_conflits > 0 THEN
      ROLLBACK;
      CALL rollback_transaction();
      SELECT 1 AS ISSUE;
    ELSE
      -- The test is over: the registration, which kept the others' rows for it, goes before the
      -- COMMIT, so a session cut off anywhere from here leaves none. Its open commit record still
      -- keeps its own rows and counts as later than every start until its end is drawn.
      IF v_debut IS NOT NULL THEN
        DELETE FROM W_TRANSACTIONS WHERE CONNEXION = CONNECTION_ID();
      END IF;
      COMMIT;
      -- RAZ_transaction, the commit's own row known. A session cut off between the COMMIT and this
      -- leaves its record open: the next start anywhere draws its end (new_transaction).
      IF v_ecrit THEN
        UPDATE W_VALIDATIONS SET FIN_SEQ = NEXTVAL(W_JOURNAL_SEQ)
         WHERE CONNEXION = CONNECTION_ID() AND DEBUT_SEQ = v_debut;
      END IF;
      SET @qor_journal_debut = NULL, @qor_journal_validation = NULL;
      -- journal_liberer_purge, spelt out: the transaction is over.
      IF @qor_journal_purge_tenu IS NOT NULL THEN
        DO RELEASE_LOCK(@qor_journal_purge_tenu);
        SET @qor_journal_purge_tenu = NULL;
      END IF;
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
