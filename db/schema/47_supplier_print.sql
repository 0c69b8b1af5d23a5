-- What the supplier print reads beyond the expense documents' own tables (those are in the files of
-- the commitments, liquidations and mandating): the currency records of documents.

-- The currency record of a document entered in the double-currency mode.
CREATE TABLE EUROS (
  EURO_ID        BIGINT        NOT NULL,
  E_EMISSION     VARCHAR(3)    NULL,
  E_REGLEMENT    VARCHAR(3)    NULL,
  MONTANT_SAISIE DECIMAL(15,4) NULL,
  PRIMARY KEY (EURO_ID)
) ENGINE=InnoDB;

