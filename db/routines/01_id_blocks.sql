-- Identifiers drawn in blocks: gen_ids(n) hands out n identifiers of the very generator GEN_ID()
-- draws from (gen_identifiant's AUTO_INCREMENT), as one result set of n rows (ID, increasing), in
-- one call. They are written in the caller's transaction like GEN_ID()'s and, like them, never
-- handed out again, even when that transaction is rolled back.
--
-- In the server's "traditional" (0) and "consecutive" (1) lock modes the rows of one INSERT ... SELECT
-- get consecutive values (the increment apart): one statement draws the whole block. In the
-- "interleaved" mode (2) another session's rows may fall between them, so the block is drawn one
-- identifier at a time, on the server all the same.

DELIMITER $$

CREATE PROCEDURE gen_ids(IN nombre INT)
MODIFIES SQL DATA
BEGIN
  DECLARE premier BIGINT;
  DECLARE i INT DEFAULT 0;
  IF nombre IS NULL OR nombre < 1 OR nombre > 1000000 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'gen_ids : nombre d''identifiants hors de 1 à 1 000 000';
  END IF;
  IF @@innodb_autoinc_lock_mode <> 2 THEN
    INSERT INTO gen_identifiant (ID) SELECT NULL FROM seq_1_to_1000000 LIMIT nombre;
    SET premier = LAST_INSERT_ID();
    SELECT premier + (seq - 1) * @@auto_increment_increment AS ID FROM seq_1_to_1000000 LIMIT nombre;
  ELSE
    CREATE TEMPORARY TABLE IF NOT EXISTS tmp_gen_ids (ID BIGINT NOT NULL PRIMARY KEY);
    DELETE FROM tmp_gen_ids;
    WHILE i < nombre DO
      INSERT INTO tmp_gen_ids (ID) VALUES (GEN_ID());
      SET i = i + 1;
    END WHILE;
    SELECT ID FROM tmp_gen_ids ORDER BY ID;
    DELETE FROM tmp_gen_ids;
  END IF;
END$$

DELIMITER ;
