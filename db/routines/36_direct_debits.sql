-- The debtors' numbers: GEN_ID_DEBITEUR() grows from gen_numero_debiteur's AUTO_INCREMENT, as the
-- suppliers' do; the programs purge all rows but the greatest, so a value is never given twice.

DELIMITER $$

CREATE FUNCTION GEN_ID_DEBITEUR() RETURNS BIGINT
MODIFIES SQL DATA
BEGIN
  INSERT INTO gen_numero_debiteur (ID) VALUES (NULL);
  RETURN LAST_INSERT_ID();
END$$

DELIMITER ;
