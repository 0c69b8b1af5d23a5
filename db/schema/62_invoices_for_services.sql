-- Invoices for services (mémoires): the clients, the invoices numbered per establishment with the
-- services they bill, and their corrections (rectificatifs). An invoice or a correction goes to
-- general accounting once a revenue order (or, for a correction, a reduction order) carries it;
-- TRANSFERT_ECRITURE_ID is then the entries set that sent it, null until then.

-- One client file for every establishment of the database (ETABLISSEMENT_ID is informative only).
-- TEMPORAIRE "O": left behind by the change of financial year; DEMATERIALISE "O": the client receives
-- dematerialised invoices, IDENTIFIANT then required.
CREATE TABLE CLIENTS_MEMOIRE (
  CLIENT_MEMOIRE_ID BIGINT      NOT NULL,
  ETABLISSEMENT_ID  VARCHAR(8)  NULL,
  REFERENCE         VARCHAR(30) NULL,
  NOM               VARCHAR(60) NOT NULL DEFAULT '',
  ADRESSE           VARCHAR(60) NULL,
  VILLE             VARCHAR(40) NULL,
  CODE_POSTAL       VARCHAR(5)  NULL,
  TELEPHONE         VARCHAR(20) NULL,
  TELECOPIE         VARCHAR(20) NULL,
  CORRESPONDANT     VARCHAR(30) NULL,
  TEMPORAIRE        CHAR(1)     NOT NULL DEFAULT 'N',
  DEMATERIALISE     CHAR(1)     NOT NULL DEFAULT 'N',
  IDENTIFIANT       VARCHAR(20) NULL,
  PRIMARY KEY (CLIENT_MEMOIRE_ID),
  KEY IX_CLIENTS_MEMOIRE_NOM (NOM)
) ENGINE=InnoDB;

-- The services catalogue, one for every establishment: a name (unique), a unit cost, a packaging
-- text; TEMPORAIRE "O" stays behind at the change of financial year. A service some mémoire or
-- correction line bills cannot be deleted (the lines' foreign keys).
CREATE TABLE PRESTATIONS (
  PRESTATION_ID   BIGINT        NOT NULL,
  NOM             VARCHAR(60)   NOT NULL,
  COUT_UNITAIRE   DECIMAL(15,4) NOT NULL DEFAULT 0,
  CONDITIONNEMENT VARCHAR(40)   NULL,
  TEMPORAIRE      CHAR(1)       NOT NULL DEFAULT 'N',
  PRIMARY KEY (PRESTATION_ID),
  UNIQUE KEY UX_PRESTATIONS_NOM (NOM)
) ENGINE=InnoDB;

-- EDITION: " " awaiting edition, "N" edited (numbered and printed) awaiting validation, "O" validated.
-- RECETTE_PREALABLE "N" unless a revenue came before the invoice. NUMERO is unique per establishment;
-- a mémoire not yet on an order (and without a prior revenue) counts in its budget line's
-- RECETTES_EN_COURS (db/routines/61_revenues.sql).
CREATE TABLE MEMOIRES (
  MEMOIRE_ID                  BIGINT        NOT NULL,
  ETABLISSEMENT_ID            VARCHAR(8)    NOT NULL,
  NUMERO                      INT           NOT NULL,
  CODE                        VARCHAR(10)   NULL,
  SERVICE                     VARCHAR(60)   NULL,
  COMMANDE                    VARCHAR(30)   NULL,
  MONTANT                     DECIMAL(15,4) NOT NULL DEFAULT 0,
  DATE_SAISIE                 DATE          NULL,
  CLIENT_MEMOIRE_ID           BIGINT        NULL,
  IMPUTATION_ID               INT           NULL,
  ORDRE_RECETTES_ID           BIGINT        NULL,
  EDITION                     CHAR(1)       NOT NULL DEFAULT ' ',
  RECETTE_PREALABLE           CHAR(1)       NOT NULL DEFAULT 'N',
  TRANSFERT_MEMOIRES_ENCTS_ID BIGINT        NULL,
  TRANSFERT_ECRITURE_ID       BIGINT        NULL,
  PRIMARY KEY (MEMOIRE_ID),
  UNIQUE KEY UX_MEMOIRES_NUMERO (ETABLISSEMENT_ID, NUMERO),
  KEY IX_MEMOIRES_ORDRE (ORDRE_RECETTES_ID),
  KEY IX_MEMOIRES_TRANSFERT (TRANSFERT_ECRITURE_ID)
) ENGINE=InnoDB;

-- The lines of a mémoire: a service of the catalogue and its quantity; the amount is NOMBRE times the
-- service's current unit cost, never stored.
CREATE TABLE MEMOIRES_PRESTATIONS (
  MEMOIRE_ID    BIGINT        NOT NULL,
  PRESTATION_ID BIGINT        NOT NULL,
  NOMBRE        DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (MEMOIRE_ID, PRESTATION_ID),
  KEY IX_MEMOIRES_PRESTATIONS_PRESTATION (PRESTATION_ID),
  CONSTRAINT FK_MEMOIRES_PRESTATIONS_PRESTATION FOREIGN KEY (PRESTATION_ID) REFERENCES PRESTATIONS (PRESTATION_ID)
) ENGINE=InnoDB;

-- A correction of an invoice, numbered per invoice: a rise carried by a revenue order, a reduction by
-- a reduction order. It never changes the mémoire: it records the whole corrected list of services
-- (RECTIFS_PRESTATIONS) and total (NOUVEAU_MONTANT), MONTANT being the difference with the state it
-- started from. BASE_RECTIFS_MEMOIRE_ID is that state, chosen at creation and kept: the latest
-- correction of the mémoire carried into an order not rejected, or null for the mémoire itself, so
-- that a modification or a print after a rejected order compares with the same state.
CREATE TABLE RECTIFS_MEMOIRE (
  RECTIFS_MEMOIRE_ID          BIGINT        NOT NULL,
  MEMOIRE_ID                  BIGINT        NOT NULL,
  NUMERO                      INT           NOT NULL,
  MONTANT                     DECIMAL(15,4) NOT NULL DEFAULT 0,
  NOUVEAU_MONTANT             DECIMAL(15,4) NOT NULL DEFAULT 0,
  BASE_RECTIFS_MEMOIRE_ID     BIGINT        NULL,
  DATE_SAISIE                 DATE          NULL,
  ETABLISSEMENT_ID            VARCHAR(8)    NOT NULL,
  ORDRE_RECETTES_ID           BIGINT        NULL,
  ORDRE_ANNUL_RECETTE_ID      BIGINT        NULL,
  EDITION                     CHAR(1)       NOT NULL DEFAULT ' ',
  RECETTE_PREALABLE           CHAR(1)       NOT NULL DEFAULT 'N',
  TRANSFERT_MEMOIRES_ENCTS_ID BIGINT        NULL,
  TRANSFERT_ECRITURE_ID       BIGINT        NULL,
  PRIMARY KEY (RECTIFS_MEMOIRE_ID),
  UNIQUE KEY UX_RECTIFS_MEMOIRE_NUMERO (MEMOIRE_ID, NUMERO),
  KEY IX_RECTIFS_MEMOIRE_ORDRE (ORDRE_RECETTES_ID),
  KEY IX_RECTIFS_MEMOIRE_ANNUL (ORDRE_ANNUL_RECETTE_ID)
) ENGINE=InnoDB;

-- The lines of a correction: the service and the quantity the correction bills instead.
CREATE TABLE RECTIFS_PRESTATIONS (
  RECTIFS_MEMOIRE_ID BIGINT        NOT NULL,
  PRESTATION_ID      BIGINT        NOT NULL,
  NOMBRE             DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (RECTIFS_MEMOIRE_ID, PRESTATION_ID),
  KEY IX_RECTIFS_PRESTATIONS_PRESTATION (PRESTATION_ID),
  CONSTRAINT FK_RECTIFS_PRESTATIONS_PRESTATION FOREIGN KEY (PRESTATION_ID) REFERENCES PRESTATIONS (PRESTATION_ID)
) ENGINE=InnoDB;
