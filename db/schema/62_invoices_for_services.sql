-- Invoices for services (mémoires): the clients, the invoices numbered per establishment with the
-- services they bill, and their corrections (rectificatifs). An invoice or a correction goes to
-- general accounting once a revenue order (or, for a correction, a reduction order) carries it;
-- TRANSFERT_ECRITURE_ID is then the entries set that sent it, null until then.

CREATE TABLE CLIENTS_MEMOIRE (
  CLIENT_MEMOIRE_ID BIGINT      NOT NULL,
  ETABLISSEMENT_ID  VARCHAR(8)  NULL,
  REFERENCE         VARCHAR(30) NULL,
  NOM               VARCHAR(60) NOT NULL DEFAULT '',
  ADRESSE           VARCHAR(60) NULL,
  VILLE             VARCHAR(40) NULL,
  CODE_POSTAL       VARCHAR(5)  NULL,
  PRIMARY KEY (CLIENT_MEMOIRE_ID)
) ENGINE=InnoDB;

-- EDITION blank until printed; RECETTE_PREALABLE "N" unless a revenue came before the invoice.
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

CREATE TABLE MEMOIRES_PRESTATIONS (
  MEMOIRE_ID    BIGINT        NOT NULL,
  PRESTATION_ID BIGINT        NOT NULL,
  NOMBRE        DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (MEMOIRE_ID, PRESTATION_ID)
) ENGINE=InnoDB;

-- A correction of an invoice, numbered per invoice: a rise carried by a revenue order, a reduction by
-- a reduction order.
CREATE TABLE RECTIFS_MEMOIRE (
  RECTIFS_MEMOIRE_ID          BIGINT        NOT NULL,
  MEMOIRE_ID                  BIGINT        NOT NULL,
  NUMERO                      INT           NOT NULL,
  MONTANT                     DECIMAL(15,4) NOT NULL DEFAULT 0,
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
