-- Mandating: waiting liquidations are gathered into numbered mandate slips (BORDEREAUX of ORIGINE
-- "MD"), one mandate (MANDATS) per service and account, numbered per establishment across all its
-- slips. At mandating the liquidation keeps a snapshot of its supplier's and payee's names and bank
-- data, so that a slip prints again as it was issued. The mandate lists read the rejections,
-- reimputations, reversements and reversal mandates of subsystems not built yet: their tables are
-- declared here, with what the mandating, the supplier print and the committed-expense situation
-- read of them.

-- EDITE "N" until the mandates of the slip are printed, then "O".
-- Mandate numbers run per establishment across its slips: the key refuses a number taken twice.
CREATE TABLE MANDATS (
  MANDAT_ID        BIGINT        NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)    NOT NULL,
  BORDEREAU_ID     BIGINT        NULL,
  NUMERO           INT           NULL,
  EDITE            CHAR(1)       NOT NULL DEFAULT 'N',
  MONTANT          DECIMAL(15,4) NULL,
  NB_PIECES        INT           NULL,
  REJET_ID         BIGINT        NULL, -- a rejection marks the liquidation (LIQUIDATIONS.REJET_ID), not this row
  PRIMARY KEY (MANDAT_ID),
  UNIQUE KEY UX_MANDATS_NUMERO (ETABLISSEMENT_ID, NUMERO),
  KEY IX_MANDATS_BORDEREAU (BORDEREAU_ID, NUMERO)
) ENGINE=InnoDB;

-- A rejection sent back by the accountant, one row per rejected document (per certificate for the
-- re-imputations), recorded by the reception of the rejections set (RECEPTION_ID, origin "RJ"):
-- MOTIF the accountant's reason code, ORIGINE_ECRITURE the document's origin code (MD, RV, RC...),
-- COMMENTAIRE_REJET his comment; BORDEREAU_ID the reject slip that lists it.
CREATE TABLE REJETS (
  REJET_ID          BIGINT       NOT NULL,
  RECEPTION_ID      INT          NULL,
  MOTIF             VARCHAR(255) NULL,
  ORIGINE_ECRITURE  VARCHAR(2)   NULL,
  COMMENTAIRE_REJET VARCHAR(255) NULL,
  BORDEREAU_ID      BIGINT       NULL,
  MOTIF_REJET_ID    VARCHAR(1)   NULL, -- the reason code, key of MOTIFS_REJETS
  PRIMARY KEY (REJET_ID),
  KEY IX_REJETS_RECEPTION (RECEPTION_ID, ORIGINE_ECRITURE),
  KEY IX_REJETS_BORDEREAU (BORDEREAU_ID)
) ENGINE=InnoDB;

-- The accountant's reasons for a rejection, by their one-letter code (rows in data/).
CREATE TABLE MOTIFS_REJETS (
  MOTIF_REJET_ID VARCHAR(1)   NOT NULL,
  LIBELLE        VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (MOTIF_REJET_ID)
) ENGINE=InnoDB;

-- Re-imputations: part of a printed document's line (a mandated liquidation line, type 1, or a line
-- of a revenue order, type 2: the one source column set) moved onto other budget lines, the receiving
-- lines naming it (LIQUIDATIONS_IMPUTATIONS / RECETTES_IMPUTATIONS.REIMPUTATION_ID). BUDGETAIRE "O"
-- when every receiving line keeps the source's service and account. Pending while it has neither
-- NUMERO (the budgetary validation run's number, with DATE_VALIDATION) nor certificate; from then on
-- it is frozen, and the budget lines' charges (revenues) have moved from the source's budget line to
-- the receiving ones (routines/55_corrections); a rejection (REJET_ID) gives them back.
-- A source line takes at most one pending re-imputation: the keys on the generated columns refuse a
-- second one, whoever writes it.
CREATE TABLE REIMPUTATIONS (
  REIMPUTATION_ID            INT     NOT NULL,
  ETAB_ID                    INT     NOT NULL,
  BUDGETAIRE                 CHAR(1) NOT NULL DEFAULT 'O',
  NUMERO                     INT     NULL,
  DATE_VALIDATION            DATE    NULL,
  LIQUIDATION_IMPUTATION_ID  INT     NULL,
  RECETTE_IMPUTATION_ID      INT     NULL,
  CERTIFICAT_REIMPUTATION_ID INT     NULL,
  REJET_ID                   BIGINT  NULL,
  -- for the corrections: the source of a pending re-imputation, null once validated or certified
  LIQUIDATION_EN_ATTENTE     INT AS (IF(NUMERO IS NULL AND CERTIFICAT_REIMPUTATION_ID IS NULL,
                                        LIQUIDATION_IMPUTATION_ID, NULL)) PERSISTENT,
  RECETTE_EN_ATTENTE         INT AS (IF(NUMERO IS NULL AND CERTIFICAT_REIMPUTATION_ID IS NULL,
                                        RECETTE_IMPUTATION_ID, NULL)) PERSISTENT,
  PRIMARY KEY (REIMPUTATION_ID),
  UNIQUE KEY UX_REIMPUTATIONS_LIQUIDATION_EN_ATTENTE (LIQUIDATION_EN_ATTENTE),
  UNIQUE KEY UX_REIMPUTATIONS_RECETTE_EN_ATTENTE (RECETTE_EN_ATTENTE),
  KEY IX_REIMPUTATIONS_ETAB (ETAB_ID, BUDGETAIRE),
  KEY IX_REIMPUTATIONS_NUMERO (ETAB_ID, NUMERO),
  KEY IX_REIMPUTATIONS_LIQUIDATION_IMPUTATION (LIQUIDATION_IMPUTATION_ID),
  KEY IX_REIMPUTATIONS_RECETTE_IMPUTATION (RECETTE_IMPUTATION_ID)
) ENGINE=InnoDB;

-- TRANSFERT_ECRITURE_ID: the entries set that sent the certificate to general accounting, null
-- until then.
CREATE TABLE CERTIFICATS_REIMPUTATION (
  CERTIFICAT_REIMPUTATION_ID BIGINT     NOT NULL,
  ETABLISSEMENT_ID           VARCHAR(8) NOT NULL,
  NUMERO                     INT        NULL,
  DATE_EDITION               DATE       NULL,
  TRANSFERT_ECRITURE_ID      BIGINT     NULL, -- for the transfers
  PRIMARY KEY (CERTIFICAT_REIMPUTATION_ID),
  UNIQUE KEY UQ_CERTIFICATS_REIMPUTATION_NUMERO (ETABLISSEMENT_ID, NUMERO), -- two editions at once never share a number
  KEY IX_CERTIFICATS_REIMPUTATION_TRANSFERT (ETABLISSEMENT_ID, TRANSFERT_ECRITURE_ID)
) ENGINE=InnoDB;

-- Reversal mandates (the year-end's charges carried to the next year), created by the reversal
-- reception (RECEPTIONS of origin "EX"): their own number, the previous year's slip, mandate and
-- liquidation numbers, amount, what has been realised on them, their reference, the budget line and
-- account of the new year, the previous year's service code and the general-accounting account
-- reversed. A supplier created at the end of the reception is set once created.
CREATE TABLE MANDATS_EXTOURNES (
  MANDAT_EXTOURNE_ID BIGINT        NOT NULL,
  FOURNISSEUR_ID     BIGINT        NULL, -- for the suppliers
  ETABLISSEMENT_ID   VARCHAR(8)    NULL,
  NUMERO             INT           NULL,
  NO_MANDAT          INT           NULL,
  NO_BORDEREAU       INT           NULL,
  MONTANT            DECIMAL(15,4) NOT NULL DEFAULT 0,
  MONTANT_REALISE    DECIMAL(15,4) NOT NULL DEFAULT 0,
  REFERENCE          VARCHAR(50)   NULL,
  RECEPTION_ID       INT           NULL, -- for the transfers: the reversal reception that brought it
  IMPUTATION_ID      INT           NULL, -- for the transfers
  NO_LIQUIDATION     INT           NULL, -- for the transfers
  COMPTE_CAP         VARCHAR(10)   NULL, -- for the transfers
  COMPTE_ID          INT           NULL,
  SERVCODE           VARCHAR(6)    NULL,
  COMPTE             VARCHAR(10)   NULL,
  PRIMARY KEY (MANDAT_EXTOURNE_ID),
  KEY IX_MANDATS_EXTOURNES_FOURNISSEUR (FOURNISSEUR_ID),
  KEY IX_MANDATS_EXTOURNES_RECEPTION (RECEPTION_ID)
) ENGINE=InnoDB;

-- One row per establishment, made by its first reversal reception: the row the reversal mandates'
-- and revenue orders' numbers are drawn under, so that two receptions at once never give one twice.
CREATE TABLE NUMEROTATION_EXTOURNES (
  ETABLISSEMENT_ID VARCHAR(8) NOT NULL,
  PRIMARY KEY (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- The initial amount of a liquidation: what its lines held before any reimputation.
CREATE OR REPLACE VIEW LIQUID_MONTANT_INITIAL AS
  SELECT LI.LIQUIDATION_ID, SUM(LI.MONTANT) AS MONTANT
  FROM LIQUIDATIONS_IMPUTATIONS LI
  WHERE LI.REIMPUTATION_ID IS NULL
  GROUP BY LI.LIQUIDATION_ID;

-- The amount of a liquidation on one service (by code) and account.
CREATE OR REPLACE VIEW liquid_imput_unique AS
  SELECT LI.LIQUIDATION_ID AS liquidation_id, SR.CODE AS code, I.COMPTE_ID AS compte_id,
         SUM(LI.MONTANT) AS montant
  FROM LIQUIDATIONS_IMPUTATIONS LI
  JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID
  JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID
  JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID
  WHERE LI.REIMPUTATION_ID IS NULL
  GROUP BY LI.LIQUIDATION_ID, SR.CODE, I.COMPTE_ID;

