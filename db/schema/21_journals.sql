-- General journals and account cards: the printed, numbered records of the validated entries. A
-- journal or a card exists only once printed; its rows are written in the transaction that the print
-- completes. JOURNAL_GENERAL_ID and FICHE_DE_COMPTE_ID must grow from one edition to the next (the
-- carry-forward of a journal sums the journals of lower identifier).

-- NUMERO_JOURNAL: 1, 2, 3 ... per establishment and kind of values. The unique key makes the server
-- refuse a second journal of one number when two users edit at once (the later insert waits for the
-- first transaction and then fails instead of printing a duplicate).
CREATE TABLE JOURNAUX_GENERAUX (
  JOURNAL_GENERAL_ID BIGINT        NOT NULL,
  ETABLISSEMENT_ID   VARCHAR(8)    NOT NULL,
  VALEURS            CHAR(1)       NOT NULL,
  NUMERO_JOURNAL     INT           NOT NULL,
  DATE_EDITION       DATE          NOT NULL,
  TOTAL              DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (JOURNAL_GENERAL_ID),
  UNIQUE KEY UK_JOURNAUX_GENERAUX_NUMERO (ETABLISSEMENT_ID, VALEURS, NUMERO_JOURNAL),
  CONSTRAINT FK_JOURNAUX_GENERAUX_ETABLISSEMENT FOREIGN KEY (ETABLISSEMENT_ID)
      REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- NUMERO_FICHE: 1, 2, 3 ... per account. An account belongs to one establishment, and the kind of
-- values of a card is the kind of the entries it holds, so the account alone keys the numbering; the
-- unique key refuses a second card of one number for an account.
-- TOTAL_DEBITEUR / TOTAL_CREDITEUR: cumulative totals of the account up to and including this card,
-- the carry-forward of the next one.
CREATE TABLE FICHES_DE_COMPTE (
  FICHE_DE_COMPTE_ID BIGINT        NOT NULL,
  COMPTE_CG_ID       BIGINT        NOT NULL,
  NUMERO_FICHE       INT           NOT NULL,
  DATE_EDITION       DATE          NOT NULL,
  TOTAL_DEBITEUR     DECIMAL(15,4) NOT NULL DEFAULT 0,
  TOTAL_CREDITEUR    DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (FICHE_DE_COMPTE_ID),
  UNIQUE KEY UK_FICHES_DE_COMPTE_NUMERO (COMPTE_CG_ID, NUMERO_FICHE),
  KEY IX_FICHES_DE_COMPTE_DATE (DATE_EDITION),
  CONSTRAINT FK_FICHES_DE_COMPTE_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

