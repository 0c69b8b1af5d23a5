-- The chapter-based budget structure that the classic imputation panel reads: the national chapters,
-- the establishments' chapters with their credits, their management codes, and what a budget line and
-- the national lists need for it.

-- The national chapter list: CODE is the chapter's code as shown ("A1", "70"...), CODE_SERVICE the
-- service it belongs to ("Z": capital operations), UTILISATION "D" expenses, "R" revenue.
CREATE TABLE CHAPITRES_REFERENCES (
  CHAPITRE_REFERENCE_ID INT          NOT NULL,
  CODE                  VARCHAR(10)  NOT NULL DEFAULT '',
  LIBELLE               VARCHAR(100) NOT NULL DEFAULT '',
  CODE_SERVICE          VARCHAR(3)   NOT NULL DEFAULT '',
  UTILISATION           CHAR(1)      NOT NULL DEFAULT '',
  PRIMARY KEY (CHAPITRE_REFERENCE_ID),
  KEY IX_CHAPITRES_REFERENCES_CODE (CODE)
) ENGINE=InnoDB;

-- An establishment's chapters, per side, with the credits opened on them and what has moved since.
CREATE TABLE CHAPITRES (
  CHAPITRE_ID           INT           NOT NULL,
  ETABLISSEMENT_ID      VARCHAR(8)    NOT NULL DEFAULT '',
  CHAPITRE_REFERENCE_ID INT           NOT NULL DEFAULT 0,
  LIBELLE               VARCHAR(100)  NOT NULL DEFAULT '',
  UTILISATION           CHAR(1)       NOT NULL DEFAULT 'D',
  CREDITS               DECIMAL(15,4) NOT NULL DEFAULT 0,
  MOUVEMENTS            DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (CHAPITRE_ID),
  KEY IX_CHAPITRES_ETABLISSEMENT (ETABLISSEMENT_ID, UTILISATION, CHAPITRE_REFERENCE_ID)
) ENGINE=InnoDB;

-- An establishment's management codes (at most five characters).
CREATE TABLE CODES_GESTIONS (
  CODE_GESTION_ID  INT          NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)   NOT NULL DEFAULT '',
  CODE_GESTION     VARCHAR(5)   NOT NULL DEFAULT '',
  LIBELLE          VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (CODE_GESTION_ID),
  KEY IX_CODES_GESTIONS_ETABLISSEMENT (ETABLISSEMENT_ID, CODE_GESTION)
) ENGINE=InnoDB;

-- The chapters a supply-order series may use.
CREATE TABLE AUTORISE_LES_CHAPITRES (
  SERIE_ID              INT NOT NULL,
  CHAPITRE_REFERENCE_ID INT NOT NULL,
  PRIMARY KEY (SERIE_ID, CHAPITRE_REFERENCE_ID)
) ENGINE=InnoDB;

