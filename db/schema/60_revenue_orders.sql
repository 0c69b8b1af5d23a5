-- Revenue orders (ORDRES_RECETTES, on slips of origin "RC") and reduction orders
-- (ORDRES_ANNUL_RECETTES, on slips of origin "AR"), and the labels of the orders' origins. The items
-- an order covers point to it by their own ORDRE_RECETTES_ID / ORDRE_ANNUL_RECETTE_ID. An order whose
-- REJET_ID is set was rejected by the accounting officer. Numbers run per establishment within each
-- family, across slips: the unique keys make a second generation that took the same number fail on
-- a duplicate key instead of issuing it twice.

-- ORIGINE: how the order came, "I" an input revenue, "X" an input revenue on a reversal revenue order,
-- "M" mémoires or mémoire corrections, "E" external invoices, "T" an external invoice on a reversal
-- revenue order (labels in ORIGINES_RECETTES). NB_PIECES: pieces as generated; NB_PIECES_MODIFIE: as
-- corrected later, equal at generation.
CREATE TABLE ORDRES_RECETTES (
  ORDRE_RECETTES_ID BIGINT        NOT NULL,
  ETABLISSEMENT_ID  VARCHAR(8)    NOT NULL,
  NUMERO            INT           NOT NULL,
  BORDEREAU_ID      BIGINT        NULL,
  MONTANT           DECIMAL(15,4) NOT NULL DEFAULT 0,
  REFERENCE         VARCHAR(60)   NULL,
  DEBITEUR          VARCHAR(100)  NULL,
  ORIGINE           CHAR(1)       NULL,
  DATE_EMISSION     DATE          NULL,
  REJET_ID          BIGINT        NULL,
  NB_PIECES         INT           NOT NULL DEFAULT 0,
  NB_PIECES_MODIFIE INT           NOT NULL DEFAULT 0,
  COMMENTAIRE       VARCHAR(100)  NULL,
  PRIMARY KEY (ORDRE_RECETTES_ID),
  UNIQUE KEY UX_ORDRES_RECETTES_NUMERO (ETABLISSEMENT_ID, NUMERO),
  KEY IX_ORDRES_RECETTES_BORDEREAU (BORDEREAU_ID),
  KEY IX_ORDRES_RECETTES_REJET (REJET_ID)
) ENGINE=InnoDB;

-- ORIGINE: "I" a reduction entry (ANNULS_RECETTES_SAISIES), "M" negative mémoire corrections, "E"
-- credit notes of external invoices. NB_PIECES / NB_PIECES_MODIFIE as for the revenue orders.
CREATE TABLE ORDRES_ANNUL_RECETTES (
  ORDRE_ANNUL_RECETTE_ID BIGINT        NOT NULL,
  ETABLISSEMENT_ID       VARCHAR(8)    NOT NULL,
  NUMERO                 INT           NOT NULL,
  BORDEREAU_ID           BIGINT        NULL,
  MONTANT                DECIMAL(15,4) NOT NULL DEFAULT 0,
  REFERENCE              VARCHAR(60)   NULL,
  DEBITEUR               VARCHAR(100)  NULL,
  ORIGINE                CHAR(1)       NULL,
  DATE_EMISSION          DATE          NULL,
  REJET_ID               BIGINT        NULL,
  NB_PIECES              INT           NOT NULL DEFAULT 0,
  NB_PIECES_MODIFIE      INT           NOT NULL DEFAULT 0,
  COMMENTAIRE            VARCHAR(100)  NULL,
  PRIMARY KEY (ORDRE_ANNUL_RECETTE_ID),
  UNIQUE KEY UX_ORDRES_ANNUL_RECETTES_NUMERO (ETABLISSEMENT_ID, NUMERO),
  KEY IX_ORDRES_ANNUL_RECETTES_BORDEREAU (BORDEREAU_ID),
  KEY IX_ORDRES_ANNUL_RECETTES_REJET (REJET_ID)
) ENGINE=InnoDB;

-- The labels of the revenue orders' origins (ORDRES_RECETTES.ORIGINE), TRI their order of
-- presentation; the rows are reference data (db/data).
CREATE TABLE ORIGINES_RECETTES (
  ORIGINE_RECETTE_ID CHAR(1)     NOT NULL,
  LIBELLE            VARCHAR(60) NOT NULL DEFAULT '',
  TRI                INT         NOT NULL DEFAULT 0,
  PRIMARY KEY (ORIGINE_RECETTE_ID)
) ENGINE=InnoDB;
