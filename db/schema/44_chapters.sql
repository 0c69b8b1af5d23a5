-- The chapter-based budget structure that the classic imputation panel reads: the establishments'
-- chapters with their credits, their management codes, and what a budget line and the national
-- lists need for it. Tables other subsystems may also create are created with their key only and
-- extended column by column, so either file may load first.

-- The national chapter list: CODE is the chapter's code as shown ("A1", "70"...), CODE_SERVICE the
-- service it belongs to ("Z": capital operations), UTILISATION "D" expenses, "R" revenue.
ALTER TABLE CHAPITRES_REFERENCES
  ADD COLUMN IF NOT EXISTS CODE_SERVICE VARCHAR(3) NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS UTILISATION  CHAR(1)    NOT NULL DEFAULT '',
  ADD KEY IF NOT EXISTS IX_CHAPITRES_REFERENCES_CODE (CODE);

-- An establishment's chapters, per side, with the credits opened on them and what has moved since.
CREATE TABLE IF NOT EXISTS CHAPITRES (
  CHAPITRE_ID INT NOT NULL,
  PRIMARY KEY (CHAPITRE_ID)
) ENGINE=InnoDB;

ALTER TABLE CHAPITRES
  ADD COLUMN IF NOT EXISTS ETABLISSEMENT_ID      VARCHAR(8)    NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS CHAPITRE_REFERENCE_ID INT           NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS LIBELLE               VARCHAR(100)  NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS UTILISATION           CHAR(1)       NOT NULL DEFAULT 'D',
  ADD COLUMN IF NOT EXISTS CREDITS               DECIMAL(15,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS MOUVEMENTS            DECIMAL(15,4) NOT NULL DEFAULT 0,
  ADD KEY IF NOT EXISTS IX_CHAPITRES_ETABLISSEMENT (ETABLISSEMENT_ID, UTILISATION, CHAPITRE_REFERENCE_ID);

-- An establishment's management codes (at most five characters).
CREATE TABLE IF NOT EXISTS CODES_GESTIONS (
  CODE_GESTION_ID INT NOT NULL,
  PRIMARY KEY (CODE_GESTION_ID)
) ENGINE=InnoDB;

ALTER TABLE CODES_GESTIONS
  ADD COLUMN IF NOT EXISTS ETABLISSEMENT_ID VARCHAR(8)   NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS CODE_GESTION     VARCHAR(5)   NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS LIBELLE          VARCHAR(100) NOT NULL DEFAULT '',
  ADD KEY IF NOT EXISTS IX_CODES_GESTIONS_ETABLISSEMENT (ETABLISSEMENT_ID, CODE_GESTION);

-- The chapters a supply-order series may use.
CREATE TABLE IF NOT EXISTS AUTORISE_LES_CHAPITRES (
  SERIE_ID              INT NOT NULL,
  CHAPITRE_REFERENCE_ID INT NOT NULL,
  PRIMARY KEY (SERIE_ID, CHAPITRE_REFERENCE_ID)
) ENGINE=InnoDB;

-- A budget line of the chapter structure: its chapter and, when it has one, its management code.
-- (chapter, account, code) finds a line: the key serves the panel's look-ups and sums.
ALTER TABLE IMPUTATIONS
  ADD COLUMN IF NOT EXISTS CHAPITRE_ID     INT NULL,
  ADD COLUMN IF NOT EXISTS CODE_GESTION_ID INT NULL,
  ADD KEY IF NOT EXISTS IX_IMPUTATIONS_CHAPITRE (CHAPITRE_ID, COMPTE_ID, CODE_GESTION_ID);

-- The kind of establishment a reference account serves: "A" the ordinary ones (types "G" and "A"),
-- "C" the others.
ALTER TABLE COMPTES_REFERENCES
  ADD COLUMN IF NOT EXISTS TYPE_ETABLISSEMENT CHAR(1) NOT NULL DEFAULT 'A';
