-- Expenses paid before authorisation (DAO) as the transfer receptions leave them and the authorising
-- officer completes and validates them (the received set is a RECEPTIONS row, origin "AO" accounting
-- officer, "RG" cash office, CONFIRME "N" while waiting; 80_transfers.sql): one DAO row per expense,
-- the budget lines it is charged to and its split over the procurement nomenclature.

-- TYPE "M" petty expense, "D" other expense, "R" cash-office expense. VALIDITE " " completed, "I" to
-- complete (every DAO arrives so), "R" rejected. W_SERVICE_ID / W_COMPTE_ID: the service and the
-- establishment's account chosen at completion, -1 before.
-- Expenses paid before authorisation: TYPE "M" small expenses; BORDEREAU_ID once sent on a slip.
CREATE TABLE DAO (
  DAO_ID              INT           NOT NULL,
  RECEPTION_ID        INT           NULL,
  TYPE                CHAR(1)       NOT NULL DEFAULT 'D',
  MONTANT             DECIMAL(15,4) NOT NULL DEFAULT 0,
  MONTANT_LIQUIDATION DECIMAL(15,4) NOT NULL DEFAULT 0,
  NATURE              VARCHAR(60)   NULL,
  REFERENCE           VARCHAR(40)   NULL,
  COMMENTAIRE         VARCHAR(60)   NULL,
  NB_PIECES           INT           NOT NULL DEFAULT 0,
  DATE_SAISIE         DATE          NULL,
  SERVCODE            VARCHAR(10)   NULL,
  COMPTE              VARCHAR(15)   NULL,
  W_SERVICE_ID        INT           NOT NULL DEFAULT -1,
  W_COMPTE_ID         INT           NOT NULL DEFAULT -1,
  FOURNISSEUR_ID      BIGINT        NULL,
  MARCHE              CHAR(1)       NOT NULL DEFAULT 'N',
  VALIDITE            CHAR(1)       NOT NULL DEFAULT 'I',
  REJET               VARCHAR(60)   NULL,
  EURO_ID             INT           NULL,
  BORDEREAU_ID        BIGINT        NULL, -- for the mandating
  PRIMARY KEY (DAO_ID),
  KEY IX_DAO_RECEPTION (RECEPTION_ID),
  KEY IX_DAO_GROUPE (TYPE, W_SERVICE_ID, W_COMPTE_ID)
) ENGINE=InnoDB;

CREATE TABLE DAO_IMPUTATIONS (
  DAO_IMPUTATION_ID INT           NOT NULL,
  DAO_ID            INT           NOT NULL DEFAULT 0,
  IMPUTATION_ID     INT           NOT NULL DEFAULT 0,
  MONTANT           DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (DAO_IMPUTATION_ID),
  KEY IX_DAO_IMPUTATIONS_DAO (DAO_ID),
  KEY IX_DAO_IMPUTATIONS_IMPUTATION (IMPUTATION_ID)
) ENGINE=InnoDB;

CREATE TABLE DAO_SUR_MARCHE (
  DAO_ID                 INT           NOT NULL,
  NOMENCLATURE_MARCHE_ID INT           NOT NULL,
  EPCP                   CHAR(1)       NOT NULL DEFAULT 'N',
  MONTANT                DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (DAO_ID, NOMENCLATURE_MARCHE_ID, EPCP),
  KEY IX_DAO_SUR_MARCHE_NOMENCLATURE (NOMENCLATURE_MARCHE_ID),
  CONSTRAINT FK_DAO_SUR_MARCHE_NOMENCLATURE FOREIGN KEY (NOMENCLATURE_MARCHE_ID)
    REFERENCES NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID)
) ENGINE=InnoDB;
