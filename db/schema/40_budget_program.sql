-- The budget program's shell: what its start, login, establishment choice and main window read of
-- tables that later budget subsystems own (the users' restrictions to services, domains, activities
-- and chapters, the catering service). The tables those subsystems have built are in
-- their own files: domains and activities in 41_references.sql, budget lines and budget operations in
-- 42_budget_lines.sql, national chapters in 44_chapters.sql, receptions in 53_dao.sql, reimputations
-- in 54_mandating.sql, forecast versions in 56_procurement_forecast.sql, supply orders in 68_supply_orders.sql.

CREATE TABLE PROFILS_POUR_SERVICES (
  RESTRICTION_SERVICE_ID INT NOT NULL,
  SERVICE_ID             INT NOT NULL,
  PRIMARY KEY (RESTRICTION_SERVICE_ID, SERVICE_ID)
) ENGINE=InnoDB;

CREATE TABLE PROFILS_POUR_DOMAINES (
  RESTRICTION_DOMAINE_ID INT NOT NULL,
  DOMAINE_ID             INT NOT NULL,
  PRIMARY KEY (RESTRICTION_DOMAINE_ID, DOMAINE_ID)
) ENGINE=InnoDB;

CREATE TABLE PROFILS_POUR_ACTIVITES (
  RESTRICTION_ACTIVITE_ID INT NOT NULL,
  ACTIVITE_ID             INT NOT NULL,
  PRIMARY KEY (RESTRICTION_ACTIVITE_ID, ACTIVITE_ID)
) ENGINE=InnoDB;

CREATE TABLE PROFILS_POUR_CHAPITRES (
  RESTRICTION_CHAPITRE_ID INT NOT NULL,
  CHAPITRE_REFERENCE_ID   INT NOT NULL,
  PRIMARY KEY (RESTRICTION_CHAPITRE_ID, CHAPITRE_REFERENCE_ID)
) ENGINE=InnoDB;

-- ---- budget lines: service x domain x activity x account ----

-- The budget program's accounts of an establishment (one per reference account).
CREATE TABLE COMPTES (
  COMPTE_ID           INT        NOT NULL,
  COMPTE_REFERENCE_ID INT        NOT NULL,
  ETABLISSEMENT_ID    VARCHAR(8) NOT NULL,
  PRIMARY KEY (COMPTE_ID),
  UNIQUE KEY UK_COMPTES_REFERENCE (COMPTE_REFERENCE_ID, ETABLISSEMENT_ID),
  KEY IX_COMPTES_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- ---- establishment state read by the main window ----

-- The catering service (SRH) of an establishment. TYPE_CHGFCT1..7: how each of the seven operating
-- charges is shared out, as the budget preparation set it; CALC_CNMPR beginning with "O": the average
-- unit cost of a meal is computed. VERSION_SAISIE: the number of saves of the working copy, read when
-- the entry window loads it and checked under a lock of this row when it saves, so that a save never
-- overwrites another user's unseen.
CREATE TABLE SRH (
  SRH_ID           INT         NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)  NOT NULL,
  VERSION_SAISIE   INT         NOT NULL DEFAULT 0,
  TYPE_CHGFCT1     VARCHAR(10) NULL,
  TYPE_CHGFCT2     VARCHAR(10) NULL,
  TYPE_CHGFCT3     VARCHAR(10) NULL,
  TYPE_CHGFCT4     VARCHAR(10) NULL,
  TYPE_CHGFCT5     VARCHAR(10) NULL,
  TYPE_CHGFCT6     VARCHAR(10) NULL,
  TYPE_CHGFCT7     VARCHAR(10) NULL,
  CALC_CNMPR       CHAR(1)     NULL,
  PRIMARY KEY (SRH_ID),
  KEY IX_SRH_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- The catering follow-up's lines, each twice: DRAVO "O" the budget-preparation copy, "N" the working
-- copy. Operating charges (INDEX_CHG 99: the food credit), revenues, other expenses, and the
-- imputations of one charge or one other expense (exactly one of the two owners set).
CREATE TABLE SRH_CHGFCT (
  SRH_CHGFCT_ID INT           NOT NULL,
  SRH_ID        INT           NOT NULL,
  LIBELLE       VARCHAR(100)  NULL,
  TYPE_CHGFCT   SMALLINT      NULL,
  MONTANT       DECIMAL(15,4) NOT NULL DEFAULT 0,
  INDEX_CHG     INT           NULL,
  DRAVO         CHAR(1)       NOT NULL DEFAULT 'N',
  PRIMARY KEY (SRH_CHGFCT_ID),
  KEY IX_SRH_CHGFCT_SRH (SRH_ID, DRAVO)
) ENGINE=InnoDB;

CREATE TABLE SRH_RECETTES (
  SRH_RECETTE_ID INT           NOT NULL,
  SRH_ID         INT           NOT NULL,
  LIBELLE        VARCHAR(100)  NULL,
  TYPE_RECETTE   CHAR(1)       NULL,     -- "E" pupils, "C" guests, "A" other revenue
  CREDNOU        CHAR(1)       NULL,     -- other revenue: "O" assigned to the food credit, "N" not
  NBRJOURS       INT           NULL,
  NBRREPASJOUR   INT           NULL,
  NOMBRE         INT           NULL,
  PRIXUNIT       DECIMAL(15,4) NULL,
  MONTANT        DECIMAL(15,4) NOT NULL DEFAULT 0,
  DOMAINE_ID     INT           NULL,
  ACTIVITE_ID    INT           NULL,
  COMPTE_ID      INT           NULL,
  INDEX_ID       INT           NULL,
  DRAVO          CHAR(1)       NOT NULL DEFAULT 'N',
  PRIMARY KEY (SRH_RECETTE_ID),
  KEY IX_SRH_RECETTES_SRH (SRH_ID, DRAVO, INDEX_ID)
) ENGINE=InnoDB;

-- The share of one operating charge that one revenue bears (an amount or a rate), in both copies;
-- both copies point to the working ("N") revenue and charge.
CREATE TABLE SRH_RECETTES_CHGFCT (
  SRH_RECETTE_CHGFCT_ID INT           NOT NULL,
  SRH_RECETTE_ID        INT           NULL,
  SRH_CHGFCT_ID         INT           NULL,
  MONTANT               DECIMAL(15,4) NOT NULL DEFAULT 0,
  TAUX                  DECIMAL(15,4) NULL,
  INDEX_ID              INT           NULL,
  DRAVO                 CHAR(1)       NOT NULL DEFAULT 'N',
  PRIMARY KEY (SRH_RECETTE_CHGFCT_ID),
  KEY IX_SRH_RECETTES_CHGFCT_RECETTE (SRH_RECETTE_ID, SRH_CHGFCT_ID, INDEX_ID, DRAVO),
  KEY IX_SRH_RECETTES_CHGFCT_CHARGE (SRH_CHGFCT_ID)
) ENGINE=InnoDB;

CREATE TABLE SRH_DEPENSES (
  SRH_DEPENSE_ID INT           NOT NULL,
  SRH_ID         INT           NOT NULL,
  LIBELLE        VARCHAR(100)  NULL,
  MONTANT        DECIMAL(15,4) NOT NULL DEFAULT 0,
  INDEX_ID       INT           NULL,
  DRAVO          CHAR(1)       NOT NULL DEFAULT 'N',
  PRIMARY KEY (SRH_DEPENSE_ID),
  KEY IX_SRH_DEPENSES_SRH (SRH_ID, DRAVO)
) ENGINE=InnoDB;

CREATE TABLE SRH_IMPUTATIONS (
  SRH_IMPUTATION_ID INT           NOT NULL,
  SRH_CHGFCT_ID     INT           NULL,
  SRH_DEPENSE_ID    INT           NULL,
  DOMAINE_ID        INT           NULL,
  ACTIVITE_ID       INT           NULL,
  MONTANT           DECIMAL(15,4) NOT NULL DEFAULT 0,
  INDEX_ID          INT           NULL,
  DRAVO             CHAR(1)       NOT NULL DEFAULT 'N',
  PRIMARY KEY (SRH_IMPUTATION_ID),
  KEY IX_SRH_IMPUTATIONS_CHGFCT (SRH_CHGFCT_ID),
  KEY IX_SRH_IMPUTATIONS_DEPENSE (SRH_DEPENSE_ID)
) ENGINE=InnoDB;

-- ---- the job tables of the executory budget, as the budget preparation sent them ----
-- Rows are only ever appended by the budget reception and read as a whole: their key is a plain
-- row number.

-- The employers' functions.
CREATE TABLE FONCTIONS_EMPLOYEUR (
  LIGNE            INT          NOT NULL AUTO_INCREMENT,
  ETABLISSEMENT_ID VARCHAR(8)   NOT NULL,
  EMPLOYEUR        VARCHAR(60)  NULL,
  LIBELLE          VARCHAR(100) NULL,
  PRIMARY KEY (LIGNE),
  KEY IX_FONCTIONS_EMPLOYEUR_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- The job categories of a function.
CREATE TABLE CATEGORIES_EMPLOI (
  LIGNE            INT          NOT NULL AUTO_INCREMENT,
  ETABLISSEMENT_ID VARCHAR(8)   NOT NULL,
  FONCTION         VARCHAR(60)  NULL,
  LIBELLE          VARCHAR(100) NULL,
  PREDEFINI        CHAR(1)      NULL,
  PRIMARY KEY (LIGNE),
  KEY IX_CATEGORIES_EMPLOI_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- The amount of the jobs of a function.
CREATE TABLE EMPLOIS_FONCTION (
  LIGNE            INT           NOT NULL AUTO_INCREMENT,
  ETABLISSEMENT_ID VARCHAR(8)    NOT NULL,
  FONCTION         VARCHAR(60)   NULL,
  MONTANT          DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (LIGNE),
  KEY IX_EMPLOIS_FONCTION_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- The amount of the jobs an employer pays, with its observations.
CREATE TABLE EMPLOIS_EMPLOYEUR (
  LIGNE            INT           NOT NULL AUTO_INCREMENT,
  ETABLISSEMENT_ID VARCHAR(8)    NOT NULL,
  EMPLOYEUR        VARCHAR(60)   NULL,
  MONTANT          DECIMAL(15,4) NOT NULL DEFAULT 0,
  OBS              TEXT          NULL,
  PRIMARY KEY (LIGNE),
  KEY IX_EMPLOIS_EMPLOYEUR_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- The number of jobs of a function and category (full-time equivalents).
CREATE TABLE EMPLOIS (
  LIGNE            INT          NOT NULL AUTO_INCREMENT,
  ETABLISSEMENT_ID VARCHAR(8)   NOT NULL,
  FONCTION         VARCHAR(60)  NULL,
  CATEGORIE        VARCHAR(100) NULL,
  NOMBRE           DECIMAL(9,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (LIGNE),
  KEY IX_EMPLOIS_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- External pay liquidations received from a payroll application, one per record of its pfcgf.dbf,
-- waiting under their reception (RECEPTIONS of origin "PY") until validated into liquidations.
-- ERREURS: the record's rejection codes ("F" unknown supplier, "T" not a total invoice, "O" another
-- origin); REJET 'O' when it or one of its lines carries a code (never validated).
CREATE TABLE PAYES (
  PAYE_ID            BIGINT       NOT NULL,
  RECEPTION_ID       INT          NULL,
  FOURNISSEUR_ID     BIGINT       NULL,
  NUMERO_FOURNISSEUR VARCHAR(6)   NULL,
  REFERENCE          VARCHAR(60)  NULL,
  COMPTE_REGLEMENT   VARCHAR(10)  NULL,
  COMPTE_LIAISON     VARCHAR(10)  NULL,
  PARTIELLE          CHAR(1)      NULL,
  ORIGINE            CHAR(1)      NULL,
  NB_PIECES          INT          NOT NULL DEFAULT 0,
  ERREURS            VARCHAR(5)   NOT NULL DEFAULT '',
  REJET              CHAR(1)      NOT NULL DEFAULT 'N',
  DATE_SAISIE        DATE         NULL,
  LIQUIDATION_ID     BIGINT       NULL, -- the liquidation it became once validated
  PRIMARY KEY (PAYE_ID),
  KEY IX_PAYES_RECEPTION (RECEPTION_ID)
) ENGINE=InnoDB;

-- One amount line of an external pay liquidation: the chapter, account and management code as
-- received, the budget line found for them (none: ERREURS "I"), the nature account (none for a class
-- heading until the user chooses one). ERREURS: "I" no budget line, "M" a negative amount.
CREATE TABLE PAYES_IMPUTATIONS (
  PAYE_IMPUTATION_ID BIGINT        NOT NULL,
  PAYE_ID            BIGINT        NOT NULL,
  IMPUTATION_ID      INT           NULL,
  COMPTE_ID          INT           NULL,
  EURO_ID            INT           NULL,
  MONTANT            DECIMAL(15,4) NOT NULL DEFAULT 0,
  ERREURS            VARCHAR(5)    NOT NULL DEFAULT '',
  CHAPITRE           VARCHAR(3)    NULL,
  COMPTE             VARCHAR(7)    NULL,
  CODE_GESTION       VARCHAR(5)    NULL,
  PRIMARY KEY (PAYE_IMPUTATION_ID),
  KEY IX_PAYES_IMPUTATIONS_PAYE (PAYE_ID),
  KEY IX_PAYES_IMPUTATIONS_IMPUTATION (IMPUTATION_ID)
) ENGINE=InnoDB;
