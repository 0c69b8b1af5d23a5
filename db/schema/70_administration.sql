-- What the administration program reads and writes beyond the framework's tables: the versions of
-- the base updates applied, the budget program's user counter of each establishment (cleared by the
-- network release with the others), the default number of attached documents of a financial-statement
-- piece, and the cash-office document tables the base update cleans.

CREATE TABLE IF NOT EXISTS VERSIONS_BASE (
  VERSION          VARCHAR(20) NOT NULL,
  DATE_APPLICATION DATETIME    NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (VERSION)
) ENGINE=InnoDB;

ALTER TABLE ETABLISSEMENTS ADD COLUMN IF NOT EXISTS NB_UTIL_PILVO INT NOT NULL DEFAULT 0;

ALTER TABLE PIECES_VURE ADD COLUMN IF NOT EXISTS NB_PJ_DEFAUT INT NOT NULL DEFAULT 0;

-- The documents the cash-office program prints, and the link of each to the cash offices.
CREATE TABLE IF NOT EXISTS DOCUMENTS_REGIES (
  DOCUMENT_VAVUV_ID INT          NOT NULL,
  LIBELLE           VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (DOCUMENT_VAVUV_ID)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS EDITION_DOC_VAVUV (
  EDITION_DOC_VAVUV_ID BIGINT NOT NULL,
  DOCUMENT_VAVUV_ID    INT    NOT NULL,
  PRIMARY KEY (EDITION_DOC_VAVUV_ID),
  KEY IX_EDITION_DOC_VAVUV_DOCUMENT (DOCUMENT_VAVUV_ID)
) ENGINE=InnoDB;
