-- The holders of the per-establishment flags (W_FLAGS, schema/00_framework.sql).
--
-- A flag counts while the session that set it lives. The connection number alone cannot tell it: the
-- server numbers its connections from 1 again after a restart, so the number of a workstation cut off
-- before the restart is soon another live connection's, and its flag would refuse everyone in that
-- innocent workstation's name. A session therefore draws a token once, the first time it sets a flag,
-- and holds a named lock of that token's name for its life; the server frees the lock when the
-- session ends, and no restart brings it back.
--
-- The token is UUID_SHORT(): the server builds it from its own start time (to the second, in the high
-- bits) and a counter of the run, so it is unique across the server's runs (unless the clock is set
-- back between two starts, or a run draws more than 16 million of them a second), and unique on the
-- whole server. A number of a sequence would be unique in one base only, while named locks are the
-- server's: two year bases on one server would hand out the same names. The server's start time
-- alone (the clock less the uptime) is known to the second only: a restart within that second, or a
-- clock put right meanwhile, would let two runs share it. Clearing at start-up the flags of the
-- connections that do not exist then needs a hook at the server's start, which the programs do not
-- have, and cannot tell an old run's flag from a live one by its number, which is the fault itself.

DELIMITER $$

-- The named lock of a flag holder's token (NULL for a flag without token: none holds it).
CREATE FUNCTION flag_verrou(p_jeton BIGINT UNSIGNED) RETURNS VARCHAR(64)
DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT('qor_flag_', p_jeton);
END$$

-- Whether a flag is held: its holder's session is the live connection that set it (the token's lock
-- held by that very connection). A flag without a holder recorded is held until the network release;
-- one set by a program that drew no token (before the base's update) has no live holder.
CREATE FUNCTION flag_tenu(p_connexion BIGINT UNSIGNED, p_jeton BIGINT UNSIGNED) RETURNS BOOLEAN
NOT DETERMINISTIC NO SQL
BEGIN
  RETURN p_connexion IS NULL OR IS_USED_LOCK(CONCAT('qor_flag_', p_jeton)) <=> p_connexion;
END$$

-- This session's token (@qor_flag_jeton), drawn and locked the first time it sets a flag; drawn again
-- when its lock is no longer this connection's (the session was reset): the flags set under the old
-- one are then free, as they are once the session has ended.
CREATE PROCEDURE flag_tenir_session()
NO SQL
BEGIN
  IF @qor_flag_jeton IS NULL OR NOT (IS_USED_LOCK(CONCAT('qor_flag_', @qor_flag_jeton)) <=> CONNECTION_ID()) THEN
    SET @qor_flag_jeton = UUID_SHORT();
    IF NOT (GET_LOCK(CONCAT('qor_flag_', @qor_flag_jeton), 0) <=> 1) THEN
      SET @qor_flag_jeton = NULL;
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Flags : verrou de session indisponible';
    END IF;
  END IF;
END$$

DELIMITER ;
