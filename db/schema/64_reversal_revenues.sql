-- Reversal revenue orders: the previous year's provisional revenue orders that general accounting
-- sent back to reverse (the reversal reception, RECEPTIONS of origin "EX", brings them), with their
-- own slip and order numbers, the amount realised on them by the year's revenues and the accounts the
-- accountant gave them.
CREATE TABLE RECETTES_EXTOURNES (
  RECETTE_EXTOURNE_ID BIGINT        NOT NULL,
  ETABLISSEMENT_ID    VARCHAR(8)    NOT NULL,
  RECEPTION_ID        INT           NULL,
  NUMERO              INT           NULL,
  NO_BORDEREAU        INT           NULL,
  NO_ORDRE            INT           NULL,
  MONTANT             DECIMAL(15,4) NOT NULL DEFAULT 0,
  MONTANT_REALISE     DECIMAL(15,4) NOT NULL DEFAULT 0,
  REFERENCE           VARCHAR(50)   NULL,
  DEBITEUR            VARCHAR(100)  NULL,
  COMPTE_PAR          VARCHAR(10)   NULL,
  IMPUTATION_ID       INT           NULL,
  COMPTE_ID           INT           NULL, -- the account of the new year
  SERVCODE            VARCHAR(6)    NULL, -- the previous year's service code
  COMPTE              VARCHAR(10)   NULL, -- the account number retained
  PRIMARY KEY (RECETTE_EXTOURNE_ID),
  KEY IX_RECETTES_EXTOURNES_RECEPTION (RECEPTION_ID)
) ENGINE=InnoDB;
