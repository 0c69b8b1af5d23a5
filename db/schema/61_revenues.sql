-- Revenues: the revenues entered by the authorising officer (RECETTES_SAISIES) with the budget lines
-- they are charged to (RECETTES_IMPUTATIONS, which also carry the lines of the external invoices), and
-- the cancellations of entered revenues (ANNULS_RECETTES_SAISIES). Their orders are in
-- 60_revenue_orders.sql.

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
  EURO_ID           BIGINT        NULL, -- the currency record of the amount as entered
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
  MONTANT_REIMPUTE      DECIMAL(15,4) NOT NULL DEFAULT 0, -- the part moved to other lines since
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
  ETABLISSEMENT_ID        VARCHAR(8)    NULL, -- the establishment that entered it
  NUMERO                  INT           NULL,
  NB_PIECES               INT           NOT NULL DEFAULT 0,
  COMMENTAIRE             VARCHAR(100)  NULL,
  EURO_ID                 BIGINT        NULL, -- the currency record of the amount as entered
  PRIMARY KEY (ANNUL_RECETTE_SAISIE_ID),
  KEY IX_ANNULS_RECETTES_SAISIES_ORDRE (ORDRE_ANNUL_RECETTE_ID),
  KEY IX_ANNULS_RECETTES_SAISIES_LIGNE (RECETTE_IMPUTATION_ID)
) ENGINE=InnoDB;
