-- Revenues: revenue orders (ORDRES_RECETTES, on slips of origin "RC") and reduction orders
-- (ORDRES_ANNUL_RECETTES, on slips of origin "AR"), the revenues entered by the authorising officer
-- (RECETTES_SAISIES) with the budget lines they are charged to (RECETTES_IMPUTATIONS, which also carry
-- the lines of the external invoices), and the cancellations of entered revenues
-- (ANNULS_RECETTES_SAISIES). An order whose REJET_ID is set counts as rejected.

-- ORIGINE: how the order came, "I" an input revenue, "X" an input revenue on a reversal revenue order,
-- "M" mémoires or mémoire corrections, "E" external invoices, "T" an external invoice on a reversal
-- revenue order (labels in ORIGINES_RECETTES). NB_PIECES: pieces as generated; NB_PIECES_MODIFIE: as
-- corrected later, equal at generation. Numbers are unique per establishment.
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
  KEY IX_ORDRES_RECETTES_BORDEREAU (BORDEREAU_ID)
) ENGINE=InnoDB;

-- ORIGINE: what the order cancels, "W" an entered revenue, "X" a correction of an invoice for
-- services, "Y" an external invoice (by a credit note).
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
  PRIMARY KEY (ORDRE_ANNUL_RECETTE_ID),
  UNIQUE KEY UX_ORDRES_ANNUL_RECETTES_NUMERO (ETABLISSEMENT_ID, NUMERO),
  KEY IX_ORDRES_ANNUL_RECETTES_BORDEREAU (BORDEREAU_ID)
) ENGINE=InnoDB;

-- ORIGINE: null for a revenue entered by the authorising officer, "X" for a definitive revenue
-- realising a reversal revenue order. NUMERO: a second new identifier drawn at creation, the
-- tie-breaking sort key of the lists. A revenue waits while ORDRE_RECETTES_ID is null; its lines then
-- count in their budget lines' RECETTES_EN_COURS (db/routines/61_revenues.sql).
CREATE TABLE RECETTES_SAISIES (
  RECETTE_SAISIE_ID BIGINT        NOT NULL,
  ETABLISSEMENT_ID  VARCHAR(8)    NOT NULL,
  NUMERO            BIGINT        NULL,
  ORDRE_RECETTES_ID BIGINT        NULL,
  REFERENCE         VARCHAR(60)   NULL,
  DEBITEUR          VARCHAR(100)  NULL,
  DATE_SAISIE       DATE          NULL,
  NB_PIECES         INT           NOT NULL DEFAULT 0,
  MONTANT           DECIMAL(15,4) NOT NULL DEFAULT 0,
  ORIGINE           CHAR(1)       NULL,
  COMMENTAIRE       VARCHAR(100)  NULL,
  PRIMARY KEY (RECETTE_SAISIE_ID),
  KEY IX_RECETTES_SAISIES_ORDRE (ORDRE_RECETTES_ID),
  KEY IX_RECETTES_SAISIES_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- A budget-line share of an entered revenue (RECETTE_SAISIE_ID) or of an external invoice
-- (FACTURE_EXT_ID). REIMPUTATION_ID: the reimputation that created the line; RECETTE_EXTOURNE_ID: the
-- reversal revenue order the line realises, DEPASSEMENT "O" when it goes beyond it.
CREATE TABLE RECETTES_IMPUTATIONS (
  RECETTE_IMPUTATION_ID BIGINT        NOT NULL,
  RECETTE_SAISIE_ID     BIGINT        NULL,
  FACTURE_EXT_ID        BIGINT        NULL,
  IMPUTATION_ID         INT           NULL,
  MONTANT               DECIMAL(15,4) NOT NULL DEFAULT 0,
  REIMPUTATION_ID       INT           NULL,
  RECETTE_EXTOURNE_ID   BIGINT        NULL,
  DEPASSEMENT           CHAR(1)       NOT NULL DEFAULT 'N',
  PRIMARY KEY (RECETTE_IMPUTATION_ID),
  KEY IX_RECETTES_IMPUTATIONS_RECETTE (RECETTE_SAISIE_ID),
  KEY IX_RECETTES_IMPUTATIONS_FACTURE (FACTURE_EXT_ID),
  KEY IX_RECETTES_IMPUTATIONS_IMPUTATION (IMPUTATION_ID),
  KEY IX_RECETTES_IMPUTATIONS_REIMPUTATION (REIMPUTATION_ID),
  KEY IX_RECETTES_IMPUTATIONS_EXTOURNE (RECETTE_EXTOURNE_ID)
) ENGINE=InnoDB;

-- The cancellation of an entered revenue's line (RECETTE_IMPUTATION_ID) by a reduction order.
CREATE TABLE ANNULS_RECETTES_SAISIES (
  ANNUL_RECETTE_SAISIE_ID BIGINT        NOT NULL,
  ORDRE_ANNUL_RECETTE_ID  BIGINT        NULL,
  RECETTE_IMPUTATION_ID   BIGINT        NULL,
  IMPUTATION_ID           INT           NULL,
  MONTANT                 DECIMAL(15,4) NOT NULL DEFAULT 0,
  REFERENCE               VARCHAR(60)   NULL,
  DEBITEUR                VARCHAR(100)  NULL,
  DATE_SAISIE             DATE          NULL,
  PRIMARY KEY (ANNUL_RECETTE_SAISIE_ID),
  KEY IX_ANNULS_RECETTES_SAISIES_ORDRE (ORDRE_ANNUL_RECETTE_ID),
  KEY IX_ANNULS_RECETTES_SAISIES_LIGNE (RECETTE_IMPUTATION_ID)
) ENGINE=InnoDB;

-- The labels of the revenue orders' origins (ORDRES_RECETTES.ORIGINE).
CREATE TABLE ORIGINES_RECETTES (
  ORIGINE_RECETTE_ID CHAR(1)     NOT NULL,
  LIBELLE            VARCHAR(60) NOT NULL DEFAULT '',
  TRI                INT         NOT NULL DEFAULT 0,
  PRIMARY KEY (ORIGINE_RECETTE_ID)
) ENGINE=InnoDB;
