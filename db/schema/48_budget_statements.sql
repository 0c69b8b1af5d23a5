-- ---- what the budget statements and histories read of the budget operations ----
-- The tables are the budget decisions' (initial budget, decisions of the authorising officer,
-- modification decisions, control-authority entries); the statements only read them. Each is
-- completed here with the columns the statements read, never recreated.
CREATE TABLE IF NOT EXISTS OPERATIONS_DBM (
  OPERATION_ID INT NOT NULL,
  PRIMARY KEY (OPERATION_ID)
) ENGINE=InnoDB;
ALTER TABLE OPERATIONS_DBM
  ADD COLUMN IF NOT EXISTS DBM_ID            INT     NULL,
  ADD COLUMN IF NOT EXISTS CODE_OPERATION_ID INT     NULL,
  ADD COLUMN IF NOT EXISTS IO                CHAR(1) NULL,
  ADD KEY IF NOT EXISTS IX_OPERATIONS_DBM_DBM (DBM_ID);

ALTER TABLE OPERATIONS
  ADD COLUMN IF NOT EXISTS DATE_SAISIE DATE        NULL,
  ADD COLUMN IF NOT EXISTS REFERENCE   VARCHAR(50) NULL,
  -- A statement reads all the operations of one establishment by origin.
  ADD KEY IF NOT EXISTS IX_OPERATIONS_ETABLISSEMENT_ORIGINE (ETABLISSEMENT_ID, ORIGINE);
