-- The next cash-office authorisation number, one counter for the base: two authorisations created at
-- once never share a number (the counter is not given back by a rollback, so numbers may have gaps).

DELIMITER $$

CREATE FUNCTION GEN_ID_vavuv() RETURNS BIGINT
MODIFIES SQL DATA
BEGIN
  INSERT INTO gen_numero_vavuv (ID) VALUES (NULL);
  RETURN LAST_INSERT_ID();
END$$

DELIMITER ;
