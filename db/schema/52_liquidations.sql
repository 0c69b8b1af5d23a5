-- Liquidations: the service done and the amount due to a supplier, charging budget lines, perhaps
-- consuming a commitment, perhaps split over the procurement nomenclature (through its assignment,
-- which a reaffectation replaces), waiting for a mandate while MANDAT_ID is null.

-- The invoice number is entered on forty characters.
-- Two users numbering a liquidation at once both read the same highest number: the key refuses the
-- second row, and that save starts again with a fresh number.
-- The waiting liquidations of an establishment by entry date (every run and check), a mandate's
-- liquidations.
CREATE TABLE LIQUIDATIONS (
  LIQUIDATION_ID            BIGINT        NOT NULL,
  ETABLISSEMENT_ID          VARCHAR(8)    NOT NULL,
  FOURNISSEUR_ID            BIGINT        NULL,
  TIERS_ID                  BIGINT        NULL,
  MANDAT_ID                 BIGINT        NULL,
  NO_FACTURE                VARCHAR(40)   NULL,
  NUMERO                    INT           NULL,
  NB_PIECES                 INT           NULL,
  REFERENCE                 VARCHAR(50)   NULL,
  PARTIELLE                 CHAR(1)       NULL,
  ORIGINE                   VARCHAR(10)   NULL,
  DATE_SAISIE               DATE          NULL,
  ENGAGEMENT_ID             BIGINT        NULL,
  EURO_ID                   BIGINT        NULL,
  REJET_ID                  BIGINT        NULL, -- for the supplier print
  COMMENTAIRE               VARCHAR(60)   NULL,
  DEMATERIALISE             CHAR(1)       NOT NULL DEFAULT 'N',
  NB_PIECES_MODIFIE         INT           NULL, -- for the mandating
  RAISON_FOURNISSEUR_MANDAT VARCHAR(30)   NULL, -- for the mandating
  TOTAL_FOURNISSEUR         DECIMAL(15,4) NULL, -- for the mandating
  RAISON_TIERS_MANDAT       VARCHAR(30)   NULL, -- for the mandating
  RIB_MANDAT                VARCHAR(30)   NULL, -- for the mandating
  DOMICILIATION_MANDAT      VARCHAR(30)   NULL, -- for the mandating
  SEPA_MANDAT               CHAR(1)       NULL, -- for the mandating
  BIC_MANDAT                VARCHAR(11)   NULL, -- for the mandating
  IBAN_MANDAT               VARCHAR(34)   NULL, -- for the mandating
  PRIMARY KEY (LIQUIDATION_ID),
  UNIQUE KEY UK_LIQUIDATIONS_NUMERO (ETABLISSEMENT_ID, NUMERO),
  KEY IX_LIQUIDATIONS_FOURNISSEUR (FOURNISSEUR_ID),
  KEY IX_LIQUIDATIONS_TIERS (TIERS_ID),
  KEY IX_LIQUIDATIONS_ETABLISSEMENT (ETABLISSEMENT_ID),
  KEY IX_LIQUIDATIONS_ENGAGEMENT (ENGAGEMENT_ID),
  KEY IX_LIQUIDATIONS_ATTENTE (ETABLISSEMENT_ID, MANDAT_ID, NUMERO),
  KEY IX_LIQUIDATIONS_MANDAT (MANDAT_ID)
) ENGINE=InnoDB;

-- MANDAT_EXTOURNE_ID: the reversal mandate a line is charged to; DEPASSEMENT "O" when the line goes
-- beyond it (then it counts as an ordinary line of the year).
-- MANDAT_ID: the mandate a plain line went on, the one of its own service and account. A liquidation
-- whose lines fall on several service and account pairs is on several mandates of one slip; the
-- liquidation's own MANDAT_ID names the first of them, the one its supporting documents go with.
-- A line without it (a reimputation line, or one mandated before lines carried their mandate) is on
-- its liquidation's mandate.
CREATE TABLE LIQUIDATIONS_IMPUTATIONS (
  LIQUIDATION_IMPUTATION_ID INT           NOT NULL,
  LIQUIDATION_ID            INT           NULL,
  IMPUTATION_ID             INT           NULL,
  MONTANT                   DECIMAL(15,4) NOT NULL DEFAULT 0,
  MONTANT_REIMPUTE          DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the supplier print
  REIMPUTATION_ID           INT           NULL, -- for the supplier print
  MANDAT_EXTOURNE_ID        BIGINT        NULL, -- for the mandating
  DEPASSEMENT               CHAR(1)       NOT NULL DEFAULT 'N', -- for the mandating
  MANDAT_ID                 BIGINT        NULL, -- for the mandating
  PRIMARY KEY (LIQUIDATION_IMPUTATION_ID),
  KEY IX_LIQUIDATIONS_IMPUTATIONS_LIQUIDATION (LIQUIDATION_ID),
  KEY IX_LIQUIDATIONS_IMPUTATIONS_IMPUTATION (IMPUTATION_ID),
  KEY IX_LIQUIDATIONS_IMPUTATIONS_MANDAT (MANDAT_ID),
  KEY IX_LIQUIDATIONS_IMPUTATIONS_REIMPUTATION (REIMPUTATION_ID),
  KEY IX_LIQUIDATIONS_IMPUTATIONS_EXTOURNE (MANDAT_EXTOURNE_ID)
) ENGINE=InnoDB;

-- Exactly one assignment row per liquidation (a reaffectation adds others); MARCHE 'O' when split.
-- The assignment chain of a liquidation.
CREATE TABLE LIQUIDATIONS_AFFECTATIONS (
  LIQUIDATION_AFFECTATION_ID INT     NOT NULL,
  LIQUIDATION_ID             INT     NULL,
  MARCHE                     CHAR(1) NOT NULL DEFAULT 'N',
  DONNE_A_REAFFECTATION_ID   INT     NULL, -- for the mandating
  RECOIT_DE_REAFFECTATION_ID INT     NULL, -- for the mandating
  PRIMARY KEY (LIQUIDATION_AFFECTATION_ID),
  KEY IX_LIQUIDATIONS_AFFECTATIONS_LIQUIDATION (LIQUIDATION_ID),
  KEY IX_LIQUIDATIONS_AFFECTATIONS_RECOIT (RECOIT_DE_REAFFECTATION_ID),
  KEY IX_LIQUIDATIONS_AFFECTATIONS_DONNE (DONNE_A_REAFFECTATION_ID)
) ENGINE=InnoDB;

-- The part of a market line reversed since mandating: REVERSE is what the pending and issued
-- reversements of the liquidation's lines hold of it (moved by relative updates as they are written,
-- deleted or rejected); what remains to reverse is MONTANT - REVERSE.
CREATE TABLE LIQUIDATION_SUR_MARCHE (
  LIQUIDATION_AFFECTATION_ID INT           NOT NULL,
  NOMENCLATURE_MARCHE_ID     INT           NOT NULL,
  EPCP                       CHAR(1)       NOT NULL DEFAULT 'N',
  MONTANT                    DECIMAL(15,4) NOT NULL DEFAULT 0,
  REVERSE                    DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the mandating and the corrections
  PRIMARY KEY (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP),
  KEY IX_LIQUIDATION_SUR_MARCHE_NOMENCLATURE (NOMENCLATURE_MARCHE_ID),
  CONSTRAINT FK_LIQUIDATION_SUR_MARCHE_NOMENCLATURE FOREIGN KEY (NOMENCLATURE_MARCHE_ID)
    REFERENCES NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID)
) ENGINE=InnoDB;

-- The label of each origin code of a liquidation; TRI orders the lists that offer them.
CREATE TABLE ORIGINES_LIQUIDATIONS (
  ORIGINE_LIQUIDATION_ID VARCHAR(10) NOT NULL,
  LIBELLE                VARCHAR(30) NOT NULL DEFAULT '',
  TRI                    INT         NOT NULL DEFAULT 0,
  PRIMARY KEY (ORIGINE_LIQUIDATION_ID)
) ENGINE=InnoDB;

