-- The purchase forecast: its versions, the forecast amount of every nomenclature entry in each
-- version, and the reference bands that suggest a procedure for an amount.

-- A version: "P" in preparation (number 0), "V" the validated one, "A" archived. The server itself
-- keeps at most one "V" per establishment and never the same number twice: a validation that races
-- another, or starts from a stale view, fails rather than leaving two.
CREATE TABLE VERSIONS_EPCP (
  VERSION_EPCP_ID  INT        NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8) NOT NULL,
  ETAT             CHAR(1)    NOT NULL DEFAULT 'S',
  NUMERO           INT        NOT NULL DEFAULT 0,
  DATE_VALIDATION  DATE       NULL,
  ETAB_VALIDEE     VARCHAR(8) GENERATED ALWAYS AS (if(ETAT = 'V',ETABLISSEMENT_ID,NULL)) STORED,
  NUMERO_ATTRIBUE  INT        GENERATED ALWAYS AS (if(NUMERO > 0,NUMERO,NULL)) STORED,
  PRIMARY KEY (VERSION_EPCP_ID),
  UNIQUE KEY UK_VERSIONS_EPCP_VALIDEE (ETAB_VALIDEE),
  UNIQUE KEY UK_VERSIONS_EPCP_NUMERO (ETABLISSEMENT_ID, NUMERO_ATTRIBUE),
  KEY IX_VERSIONS_EPCP_ETABLISSEMENT (ETABLISSEMENT_ID),
  KEY IX_VERSIONS_EPCP_ETAT (ETABLISSEMENT_ID, ETAT)
) ENGINE=InnoDB;

-- The forecast lines of a version: one per nomenclature entry (the couple heading x procedure is
-- unique, so a couple appears once per version). An entry a version still holds cannot be deleted,
-- nor a version that still holds lines.
-- The threshold of an entry in one version; an entry enters a version once (a second time is refused
-- by the key, which the program reads as "already there").
CREATE TABLE NOMENCLATURES_VERSIONS (
  VERSION_EPCP_ID        INT           NOT NULL,
  NOMENCLATURE_MARCHE_ID INT           NOT NULL,
  SEUIL_EPCP             DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID),
  KEY IX_NOMENCLATURES_VERSIONS_NOMENCLATURE (NOMENCLATURE_MARCHE_ID),
  CONSTRAINT FK_NOMENCLATURES_VERSIONS_NOMENCLATURE FOREIGN KEY (NOMENCLATURE_MARCHE_ID)
      REFERENCES NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID),
  CONSTRAINT FK_NOMENCLATURES_VERSIONS_VERSION FOREIGN KEY (VERSION_EPCP_ID)
      REFERENCES VERSIONS_EPCP (VERSION_EPCP_ID)
) ENGINE=InnoDB;

-- Reference bands: for a category ("F", "S", "T"), the procedure (by its abbreviated label) that an
-- amount from MONTANT_MIN (included) up to MONTANT_MAX (excluded; null: no upper bound) calls for.
-- ANNEE: the exercise whose thresholds a band holds (the budget reception compares last year's and
-- this year's); null for the bands kept without a year.
CREATE TABLE PROCEDURES_CATEGORIES (
  PROCEDURE_CATEGORIE_ID INT           NOT NULL,
  ANNEE                  INT           NULL,
  CATEGORIE              CHAR(1)       NOT NULL DEFAULT 'F',
  PROCEDURE_ACHAT        VARCHAR(15)   NOT NULL DEFAULT '',
  MONTANT_MIN            DECIMAL(15,4) NOT NULL DEFAULT 0,
  MONTANT_MAX            DECIMAL(15,4) NULL,
  PRIMARY KEY (PROCEDURE_CATEGORIE_ID),
  KEY IX_PROCEDURES_CATEGORIES_CATEGORIE (CATEGORIE, MONTANT_MIN)
) ENGINE=InnoDB;

