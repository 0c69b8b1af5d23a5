-- The registers of the transfer sets the two programs exchange: the sets each receives (RECEPTIONS)
-- and the sets each sends (TRANSFERTS_CG for the general-accounting program, TRANSFERTS_ECRITURES for
-- the entries sets of the budget-accounting program). A set's number is unique per establishment and
-- origin (and sender, for a received set): two users registering the same set meet the unique key.

-- One row per received set. ORIGINE: the kind's two letters ("OB" entries, "AO" expenses paid before
-- authorisation, "RG" cash office, "RJ" rejections, "EX" reversals...). NUMERO: the set's number (the
-- row's own id for a reader without one; NULL for rows that stand for no numbered set). ETAB_ORIGINE:
-- the sending establishment ('' when the reader records none, so that the unique key still holds).
-- CONFIRME 'N' while what the set brought waits. TRANSFERT_ECRITURE_ID: the entries set that sent a
-- reversal reception's items back.
CREATE TABLE RECEPTIONS (
  RECEPTION_ID          INT         NOT NULL,
  ETABLISSEMENT_ID      VARCHAR(8)  NOT NULL,
  CONFIRME              CHAR(1)     NOT NULL DEFAULT 'N',
  ORIGINE               VARCHAR(2)  NULL,
  DATE_RECEPTION        DATE        NULL,
  DATE_CONFIRMATION     DATE        NULL, -- when its documents were validated (CONFIRME 'O')
  -- the digest of the files a reception of files without number took (the pay liquidations): the
  -- same files are never received twice
  EMPREINTE             VARCHAR(64) NULL,
  NUMERO                INT         NULL,
  ETAB_ORIGINE          VARCHAR(12) NOT NULL DEFAULT '',
  TRANSFERT_ECRITURE_ID BIGINT      NULL,
  PRIMARY KEY (RECEPTION_ID),
  UNIQUE KEY UK_RECEPTIONS_NUMERO (ETABLISSEMENT_ID, ORIGINE, ETAB_ORIGINE, NUMERO),
  UNIQUE KEY UK_RECEPTIONS_EMPREINTE (ETABLISSEMENT_ID, ORIGINE, EMPREINTE),
  KEY IX_RECEPTIONS_ETABLISSEMENT (ETABLISSEMENT_ID),
  KEY IX_RECEPTIONS_ATTENTE (ETABLISSEMENT_ID, CONFIRME, ORIGINE),
  KEY IX_RECEPTIONS_TRANSFERT_ECRITURE (TRANSFERT_ECRITURE_ID)
) ENGINE=InnoDB;

-- The sets the general-accounting program sends, numbered per establishment and origin ("AO"
-- expenses, "RJ" rejections, "EX" reversals, "ES" external receipts, "TP" receivables sent to the
-- online-payment service...). DATE_TRANSFERT: the working date; a send to the online-payment service
-- adds the time of day, so that two sends of one day are told apart (the other sets stay at midnight).
CREATE TABLE TRANSFERTS_CG (
  TRANSFERT_CG_ID  BIGINT     NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8) NOT NULL,
  ORIGINE          VARCHAR(2) NOT NULL,
  NUMERO           INT        NOT NULL DEFAULT 0,
  DATE_TRANSFERT   DATETIME   NULL,
  PRIMARY KEY (TRANSFERT_CG_ID),
  UNIQUE KEY UK_TRANSFERTS_CG_NUMERO (ETABLISSEMENT_ID, ORIGINE, NUMERO),
  KEY IX_TRANSFERTS_CG_ETABLISSEMENT (ETABLISSEMENT_ID, ORIGINE)
) ENGINE=InnoDB;

-- The entries sets the budget-accounting program sends, numbered per establishment; the documents
-- sent carry the set's id.
CREATE TABLE TRANSFERTS_ECRITURES (
  TRANSFERT_ECRITURE_ID BIGINT     NOT NULL,
  ETABLISSEMENT_ID      VARCHAR(8) NOT NULL,
  NUMERO                INT        NOT NULL,
  DATE_TRANSFERT        DATE       NULL,
  PRIMARY KEY (TRANSFERT_ECRITURE_ID),
  UNIQUE KEY UK_TRANSFERTS_ECRITURES_NUMERO (ETABLISSEMENT_ID, NUMERO)
) ENGINE=InnoDB;

-- The results of the external receipts' validation sent to the adult-education application, numbered
-- per establishment from 1; RECETTES_EXT_RECEPTIONNEES.TRANSFERT_REC_EXT_ID marks the receipts each
-- one carried. Two users numbering the same transfer meet the unique key.
CREATE TABLE TRANSFERTS_REC_EXT (
  TRANSFERT_REC_EXT_ID BIGINT     NOT NULL,
  ETABLISSEMENT_ID     VARCHAR(8) NOT NULL,
  NUMERO               INT        NOT NULL,
  DATE_TRANSFERT       DATE       NULL,
  -- 'T' Ledrin's sets of the external receipts it accounted, 'R' Pilvo's RECEXT sets of conventions:
  -- each kind numbered on its own from 1
  GENRE                CHAR(1)    NOT NULL DEFAULT 'T',
  PRIMARY KEY (TRANSFERT_REC_EXT_ID),
  UNIQUE KEY UK_TRANSFERTS_REC_EXT_NUMERO (ETABLISSEMENT_ID, GENRE, NUMERO)
) ENGINE=InnoDB;

-- The invoices-for-services sets the budget-accounting program sends to the receipts side, numbered
-- per establishment from 1; MEMOIRES and RECTIFS_MEMOIRE.TRANSFERT_MEMOIRES_ENCTS_ID mark the
-- documents each one carried. Two users numbering the same set meet the unique key.
CREATE TABLE TRANSFERTS_MEMOIRES_ENCTS (
  TRANSFERT_MEMOIRES_ENCTS_ID BIGINT     NOT NULL,
  ETABLISSEMENT_ID            VARCHAR(8) NOT NULL,
  NUMERO                      INT        NOT NULL,
  DATE_TRANSFERT              DATE       NULL,
  PRIMARY KEY (TRANSFERT_MEMOIRES_ENCTS_ID),
  UNIQUE KEY UK_TRANSFERTS_MEMOIRES_ENCTS_NUMERO (ETABLISSEMENT_ID, NUMERO)
) ENGINE=InnoDB;
