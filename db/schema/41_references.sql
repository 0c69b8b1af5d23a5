-- The budget program's reference lists: the chart of reference accounts shared by every
-- establishment, and per establishment the reference services, domains, activities, purchase
-- procedures and procurement headings, with the nomenclature entries that cross the last two.
-- Codes of domains, activities, procedures and headings are unique per establishment: the server
-- refuses a duplicate even when two users create the same code at the same time.

-- UTILISATION "D" expenses, "R" revenue, blank both; the flags "O" / "N".
CREATE TABLE COMPTES_REFERENCES (
  COMPTE_REFERENCE_ID  INT         NOT NULL,
  NUMERO               VARCHAR(10) NOT NULL,
  LIBELLE              VARCHAR(30) NOT NULL DEFAULT '',
  UTILISATION          CHAR(1)     NULL,
  OPERATION_EN_CAPITAL CHAR(1)     NOT NULL DEFAULT 'N',
  ATTENUATION          CHAR(1)     NOT NULL DEFAULT 'N',
  RESERVE              CHAR(1)     NOT NULL DEFAULT 'N',
  PRIMARY KEY (COMPTE_REFERENCE_ID),
  UNIQUE KEY UK_COMPTES_REFERENCES_NUMERO (NUMERO)
) ENGINE=InnoDB;

-- PREDEFINI "O": comes with the establishment's nomenclature; STOCK "O": a stock service. The general
-- accounts share this table and may hold one code twice: the budget program keeps its codes unique
-- itself, under a lock of the establishment's row.
ALTER TABLE SERVICES_REFERENCES
  ADD COLUMN IF NOT EXISTS PREDEFINI CHAR(1) NOT NULL DEFAULT 'N',
  ADD COLUMN IF NOT EXISTS STOCK     CHAR(1) NOT NULL DEFAULT 'N';

ALTER TABLE DOMAINES
  ADD COLUMN IF NOT EXISTS PREDEFINI CHAR(1) NOT NULL DEFAULT 'N',
  ADD UNIQUE KEY UK_DOMAINES_CODE (ETABLISSEMENT_ID, CODE);

-- SUBDIVISION "O": a subdivision of a predefined activity (its first five characters), which takes
-- the RESERVE and SECTION of its root.
ALTER TABLE ACTIVITES
  ADD COLUMN IF NOT EXISTS SUBDIVISION CHAR(1)     NOT NULL DEFAULT 'N',
  ADD COLUMN IF NOT EXISTS PREDEFINI   CHAR(1)     NOT NULL DEFAULT 'N',
  ADD COLUMN IF NOT EXISTS RESERVE     CHAR(1)     NULL,
  ADD COLUMN IF NOT EXISTS SECTION     VARCHAR(10) NULL,
  ADD UNIQUE KEY UK_ACTIVITES_CODE (ETABLISSEMENT_ID, CODE);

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
CREATE TABLE NOMENCLATURES_MARCHES (
  NOMENCLATURE_MARCHE_ID INT        NOT NULL,
  ETABLISSEMENT_ID       VARCHAR(8) NOT NULL,
  RUBRIQUE_MARCHE_ID     INT        NOT NULL,
  PROCEDURE_ACHAT_ID     INT        NOT NULL,
  PRIMARY KEY (NOMENCLATURE_MARCHE_ID),
  KEY IX_NOMENCLATURES_MARCHES_RUBRIQUE (RUBRIQUE_MARCHE_ID),
  KEY IX_NOMENCLATURES_MARCHES_PROCEDURE (PROCEDURE_ACHAT_ID),
  CONSTRAINT FK_NOMENCLATURES_MARCHES_RUBRIQUE FOREIGN KEY (RUBRIQUE_MARCHE_ID)
    REFERENCES RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID),
  CONSTRAINT FK_NOMENCLATURES_MARCHES_PROCEDURE FOREIGN KEY (PROCEDURE_ACHAT_ID)
    REFERENCES PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID)
) ENGINE=InnoDB;

-- Budget lines name their domain and activity: the keys the "is it used" reads go through.
ALTER TABLE IMPUTATIONS
  ADD KEY IF NOT EXISTS IX_IMPUTATIONS_DOMAINE (DOMAINE_ID),
  ADD KEY IF NOT EXISTS IX_IMPUTATIONS_ACTIVITE (ACTIVITE_ID),
  ADD KEY IF NOT EXISTS IX_IMPUTATIONS_COMPTE (COMPTE_ID);
