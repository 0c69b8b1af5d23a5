-- Custom balance layouts ("balances personnalisées"): for each class of accounts, whether the printed
-- balance lists its accounts (1), prints its total alone (2), leaves it out (3) or lists only the
-- accounts chosen in BALANCES_COMPTES (4). The balance prints read them; their editor writes them.
CREATE TABLE BALANCES (
  BALANCE_ID       INT         NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)  NOT NULL,
  CODE             VARCHAR(20) NOT NULL,
  CLASSE_1         SMALLINT    NOT NULL DEFAULT 1,
  CLASSE_2         SMALLINT    NOT NULL DEFAULT 1,
  CLASSE_3         SMALLINT    NOT NULL DEFAULT 1,
  CLASSE_4         SMALLINT    NOT NULL DEFAULT 1,
  CLASSE_5         SMALLINT    NOT NULL DEFAULT 1,
  CLASSE_6         SMALLINT    NOT NULL DEFAULT 1,
  CLASSE_7         SMALLINT    NOT NULL DEFAULT 1,
  CLASSE_8         SMALLINT    NOT NULL DEFAULT 1,
  PRIMARY KEY (BALANCE_ID),
  UNIQUE KEY UK_BALANCES_CODE (ETABLISSEMENT_ID, CODE)
) ENGINE=InnoDB;

-- The accounts a layout lists; replaced as a whole when the layout is saved, deleted with it.
CREATE TABLE BALANCES_COMPTES (
  BALANCE_ID   INT    NOT NULL,
  COMPTE_CG_ID BIGINT NOT NULL,
  PRIMARY KEY (BALANCE_ID, COMPTE_CG_ID),
  KEY IX_BALANCES_COMPTES_COMPTE (COMPTE_CG_ID),
  CONSTRAINT FK_BALANCES_COMPTES_BALANCE FOREIGN KEY (BALANCE_ID) REFERENCES BALANCES (BALANCE_ID)
    ON DELETE CASCADE,
  CONSTRAINT FK_BALANCES_COMPTES_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;
