-- The supplier file's server routines: the next supplier number, whether a supplier may be deleted,
-- and the removal of a payee's link or of a whole supplier.

DELIMITER $$

CREATE FUNCTION GEN_ID_FOURNISSEUR() RETURNS BIGINT
MODIFIES SQL DATA
BEGIN
  INSERT INTO gen_numero_fournisseur (ID) VALUES (NULL);
  RETURN LAST_INSERT_ID();
END$$

-- p_ok: how many uses forbid the deletion (documents of any establishment naming the supplier; the
-- various creditors "00000A" are never deleted). 0: the supplier may go. The reads lock what they
-- count: inside the deletion's transaction, a document another workstation is saving for the
-- supplier is waited for and counted, and none can be added before the deletion commits.
CREATE PROCEDURE FOURNISSEUR_SUPPRIMABLE(IN p_fournisseur BIGINT, OUT p_ok INT)
READS SQL DATA
BEGIN
  DECLARE v_n INT DEFAULT 0;
  SET p_ok = 0;
  SELECT COUNT(*) INTO v_n FROM FOURNISSEURS WHERE FOURNISSEUR_ID = p_fournisseur AND NUMERO = '00000A'
    LOCK IN SHARE MODE;
  SET p_ok = p_ok + v_n;
  SELECT COUNT(*) INTO v_n FROM ENGAGEMENTS WHERE FOURNISSEUR_ID = p_fournisseur LOCK IN SHARE MODE;
  SET p_ok = p_ok + v_n;
  SELECT COUNT(*) INTO v_n FROM LIQUIDATIONS WHERE FOURNISSEUR_ID = p_fournisseur LOCK IN SHARE MODE;
  SET p_ok = p_ok + v_n;
  SELECT COUNT(*) INTO v_n FROM MANDATS_EXTOURNES WHERE FOURNISSEUR_ID = p_fournisseur LOCK IN SHARE MODE;
  SET p_ok = p_ok + v_n;
  SELECT COUNT(*) INTO v_n FROM REVERSEMENTS WHERE FOURNISSEUR_ID = p_fournisseur LOCK IN SHARE MODE;
  SET p_ok = p_ok + v_n;
END$$

-- The payee's link to the supplier goes; the payee himself goes too once no supplier and no
-- liquidation names him any more.
CREATE PROCEDURE SUPPRIME_TIERS(IN p_tiers BIGINT, IN p_fournisseur BIGINT)
MODIFIES SQL DATA
BEGIN
  DELETE FROM RECOUVRE WHERE TIERS_ID = p_tiers AND FOURNISSEUR_ID = p_fournisseur;
  IF NOT EXISTS (SELECT 1 FROM RECOUVRE WHERE TIERS_ID = p_tiers)
     AND NOT EXISTS (SELECT 1 FROM LIQUIDATIONS WHERE TIERS_ID = p_tiers) THEN
    DELETE FROM TIERS WHERE TIERS_ID = p_tiers;
  END IF;
END$$

CREATE PROCEDURE supprime_fournisseur(IN p_fournisseur BIGINT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_fin INT DEFAULT 0;
  DECLARE v_tiers BIGINT;
  DECLARE c_tiers CURSOR FOR SELECT TIERS_ID FROM RECOUVRE WHERE FOURNISSEUR_ID = p_fournisseur;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_fin = 1;
  OPEN c_tiers;
  lecture: LOOP
    FETCH c_tiers INTO v_tiers;
    IF v_fin = 1 THEN LEAVE lecture; END IF;
    CALL SUPPRIME_TIERS(v_tiers, p_fournisseur);
  END LOOP;
  CLOSE c_tiers;
  DELETE FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID = p_fournisseur;
  DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID = p_fournisseur;
END$$

DELIMITER ;
