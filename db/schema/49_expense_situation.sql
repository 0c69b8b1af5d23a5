-- The committed-expense situation: what its opening checks read of the expense documents' tables.
-- The liquidations and their budget lines belong to the expense subsystem; only the columns read
-- here are created (another file may create the same tables: both load in either order).

CREATE TABLE IF NOT EXISTS LIQUIDATIONS (
  LIQUIDATION_ID   INT        NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8) NOT NULL,
  PRIMARY KEY (LIQUIDATION_ID)
) ENGINE=InnoDB;

ALTER TABLE LIQUIDATIONS
  ADD KEY IF NOT EXISTS IX_LIQUIDATIONS_ETABLISSEMENT (ETABLISSEMENT_ID);

CREATE TABLE IF NOT EXISTS LIQUIDATIONS_IMPUTATIONS (
  LIQUIDATION_IMPUTATION_ID INT NOT NULL,
  PRIMARY KEY (LIQUIDATION_IMPUTATION_ID)
) ENGINE=InnoDB;

ALTER TABLE LIQUIDATIONS_IMPUTATIONS
  ADD COLUMN IF NOT EXISTS LIQUIDATION_ID INT NULL,
  ADD KEY IF NOT EXISTS IX_LIQUIDATIONS_IMPUTATIONS_LIQUIDATION (LIQUIDATION_ID);

-- A re-imputation is still pending while it has neither certificate nor number; the check reads
-- them through their liquidation line.
ALTER TABLE REIMPUTATIONS
  ADD KEY IF NOT EXISTS IX_REIMPUTATIONS_LIQUIDATION_IMPUTATION (LIQUIDATION_IMPUTATION_ID);
