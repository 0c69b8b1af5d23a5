-- The budget program's reference lists: the chart of reference accounts shared by every
-- establishment, and per establishment the reference services, domains, activities, purchase
-- procedures and procurement headings, with the nomenclature entries that cross the last two.
-- Codes of domains, activities, procedures and headings are unique per establishment: the server
-- refuses a duplicate even when two users create the same code at the same time.

-- UTILISATION "D" expenses, "R" revenue, blank both; the flags "O" / "N".
-- The chart of reference accounts of the budget program (shared by every establishment).
-- The kind of establishment a reference account serves: "A" the ordinary ones (types "G" and "A"),
-- "C" the others.
CREATE TABLE COMPTES_REFERENCES (
  COMPTE_REFERENCE_ID  INT         NOT NULL,
  NUMERO               VARCHAR(10) NOT NULL,
  LIBELLE              VARCHAR(30) NOT NULL DEFAULT '',
  UTILISATION          CHAR(1)     NULL,
  OPERATION_EN_CAPITAL CHAR(1)     NOT NULL DEFAULT 'N',
  ATTENUATION          CHAR(1)     NOT NULL DEFAULT 'N',
  RESERVE              CHAR(1)     NOT NULL DEFAULT 'N',
  TYPE_ETABLISSEMENT   CHAR(1)     NOT NULL DEFAULT 'A', -- for the chapters
  PRIMARY KEY (COMPTE_REFERENCE_ID),
  UNIQUE KEY UK_COMPTES_REFERENCES_NUMERO (NUMERO)
) ENGINE=InnoDB;

-- RESERVE "M", "O" or "N" (see the compatibility table); UTILISATION "D", "R" or blank.
-- Domains are expense ("D") or receipt ("R") elements; the restriction dialog filters on it.
CREATE TABLE DOMAINES (
  DOMAINE_ID       INT          NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)   NOT NULL,
  CODE             VARCHAR(10)  NOT NULL DEFAULT '',
  LIBELLE          VARCHAR(100) NOT NULL DEFAULT '',
  PREDEFINI        CHAR(1)      NOT NULL DEFAULT 'N',
  RESERVE          CHAR(1)      NULL, -- for the budget lines
  UTILISATION      CHAR(1)      NULL, -- for the budget lines
  PRIMARY KEY (DOMAINE_ID),
  UNIQUE KEY UK_DOMAINES_CODE (ETABLISSEMENT_ID, CODE),
  KEY IX_DOMAINES_ETABLISSEMENT (ETABLISSEMENT_ID, CODE)
) ENGINE=InnoDB;

-- The national domains and activities every establishment receives with its first budget of the
-- year (as predefined ones), besides those of its budget preparation.
CREATE TABLE DOMAINES_REFERENCES (
  DOMAINE_REFERENCE_ID INT          NOT NULL,
  CODE                 VARCHAR(10)  NOT NULL,
  LIBELLE              VARCHAR(100) NOT NULL DEFAULT '',
  UTILISATION          CHAR(1)      NULL,
  RESERVE              CHAR(1)      NULL,
  PRIMARY KEY (DOMAINE_REFERENCE_ID),
  UNIQUE KEY UK_DOMAINES_REFERENCES_CODE (CODE)
) ENGINE=InnoDB;

CREATE TABLE ACTIVITES_REFERENCES (
  ACTIVITE_REFERENCE_ID INT          NOT NULL,
  CODE                  VARCHAR(10)  NOT NULL,
  LIBELLE               VARCHAR(100) NOT NULL DEFAULT '',
  UTILISATION           CHAR(1)      NULL,
  RESERVE               CHAR(1)      NULL,
  PRIMARY KEY (ACTIVITE_REFERENCE_ID),
  UNIQUE KEY UK_ACTIVITES_REFERENCES_CODE (CODE)
) ENGINE=InnoDB;

-- SUBDIVISION "O": a subdivision of a predefined activity (its first five characters), which takes
-- the RESERVE and SECTION of its root.
-- UTILISATION "A": an activity every restriction lets through.
CREATE TABLE ACTIVITES (
  ACTIVITE_ID      INT          NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)   NOT NULL,
  CODE             VARCHAR(10)  NOT NULL DEFAULT '',
  LIBELLE          VARCHAR(100) NOT NULL DEFAULT '',
  UTILISATION      CHAR(1)      NULL,
  SUBDIVISION      CHAR(1)      NOT NULL DEFAULT 'N',
  PREDEFINI        CHAR(1)      NOT NULL DEFAULT 'N',
  RESERVE          CHAR(1)      NULL,
  SECTION          VARCHAR(10)  NULL,
  PRIMARY KEY (ACTIVITE_ID),
  UNIQUE KEY UK_ACTIVITES_CODE (ETABLISSEMENT_ID, CODE),
  KEY IX_ACTIVITES_ETABLISSEMENT (ETABLISSEMENT_ID, CODE)
) ENGINE=InnoDB;

-- At most seven per establishment (the program keeps the limit under a lock of the establishment).
CREATE TABLE PROCEDURES_ACHATS (
  PROCEDURE_ACHAT_ID INT         NOT NULL,
  ETABLISSEMENT_ID   VARCHAR(8)  NOT NULL,
  LIBELLE_ABREGE     VARCHAR(15) NOT NULL,
  LIBELLE            VARCHAR(60) NOT NULL DEFAULT '',
  PREDEFINI          CHAR(1)     NOT NULL DEFAULT 'N',
  PRIMARY KEY (PROCEDURE_ACHAT_ID),
  UNIQUE KEY UK_PROCEDURES_ACHATS_CODE (ETABLISSEMENT_ID, LIBELLE_ABREGE)
) ENGINE=InnoDB;

-- The purchase procedures every establishment that follows a procurement forecast starts with.
CREATE TABLE PROCEDURES_ACHATS_REFERENCES (
  PROCEDURE_ACHAT_REFERENCE_ID INT         NOT NULL,
  LIBELLE_ABREGE               VARCHAR(15) NOT NULL,
  LIBELLE                      VARCHAR(60) NOT NULL DEFAULT '',
  PRIMARY KEY (PROCEDURE_ACHAT_REFERENCE_ID),
  UNIQUE KEY UK_PROCEDURES_ACHATS_REFERENCES_CODE (LIBELLE_ABREGE)
) ENGINE=InnoDB;

-- CATEGORIE "F" supplies, "S" services, "T" works.
CREATE TABLE RUBRIQUES_MARCHES (
  RUBRIQUE_MARCHE_ID INT         NOT NULL,
  ETABLISSEMENT_ID   VARCHAR(8)  NOT NULL,
  CODE               VARCHAR(8)  NOT NULL,
  LIBELLE            VARCHAR(30) NOT NULL DEFAULT '',
  CATEGORIE          CHAR(1)     NOT NULL DEFAULT 'F',
  PRIMARY KEY (RUBRIQUE_MARCHE_ID),
  UNIQUE KEY UK_RUBRIQUES_MARCHES_CODE (ETABLISSEMENT_ID, CODE)
) ENGINE=InnoDB;

-- A procurement heading crossed with a purchase procedure; the procurement subsystem adds its
-- thresholds and running totals.
-- One entry per (heading, procedure) pair: two users creating the same pair at once cannot both
-- succeed. The totals go in pairs, "_EPCP" for lines on the forecast, "_NON_PREVU" for the others;
-- they only ever change by a relative update on the server.
CREATE TABLE NOMENCLATURES_MARCHES (
  NOMENCLATURE_MARCHE_ID INT           NOT NULL,
  ETABLISSEMENT_ID       VARCHAR(8)    NOT NULL,
  RUBRIQUE_MARCHE_ID     INT           NOT NULL,
  PROCEDURE_ACHAT_ID     INT           NOT NULL,
  ENGAGE_EPCP            DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  ENGAGE_NON_PREVU       DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  LIQUIDE_EPCP           DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  LIQUIDE_NON_PREVU      DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  MANDATE_EPCP           DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  MANDATE_NON_PREVU      DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  REVERSE_EPCP           DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  REVERSE_NON_PREVU      DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  REJET_MANDAT_EPCP      DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  REJET_MANDAT_NON_PREVU DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  REJET_REV_EPCP         DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  REJET_REV_NON_PREVU    DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  REAFFECTE_EPCP         DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  REAFFECTE_NON_PREVU    DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the market
  PRIMARY KEY (NOMENCLATURE_MARCHE_ID),
  UNIQUE KEY UK_NOMENCLATURES_MARCHES_COUPLE (RUBRIQUE_MARCHE_ID, PROCEDURE_ACHAT_ID),
  KEY IX_NOMENCLATURES_MARCHES_RUBRIQUE (RUBRIQUE_MARCHE_ID),
  KEY IX_NOMENCLATURES_MARCHES_PROCEDURE (PROCEDURE_ACHAT_ID),
  CONSTRAINT FK_NOMENCLATURES_MARCHES_PROCEDURE FOREIGN KEY (PROCEDURE_ACHAT_ID)
      REFERENCES PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID),
  CONSTRAINT FK_NOMENCLATURES_MARCHES_RUBRIQUE FOREIGN KEY (RUBRIQUE_MARCHE_ID)
      REFERENCES RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID)
) ENGINE=InnoDB;

