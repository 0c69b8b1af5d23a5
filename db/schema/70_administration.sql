-- What the administration program reads and writes beyond the framework's tables: the versions of
-- the base updates applied and the cash-office document tables the base update cleans. (The budget
-- program's user counter of each establishment is in 11_establishments.sql, the default number of
-- attached documents of a financial-statement piece in 00_framework.sql.)

CREATE TABLE VERSIONS_BASE (
  VERSION          VARCHAR(20) NOT NULL,
  DATE_APPLICATION DATETIME    NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (VERSION)
) ENGINE=InnoDB;

-- The documents the cash-office program prints, and the link of each to the cash offices.
CREATE TABLE DOCUMENTS_REGIES (
  DOCUMENT_VAVUV_ID INT          NOT NULL,
  LIBELLE           VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (DOCUMENT_VAVUV_ID)
) ENGINE=InnoDB;

CREATE TABLE EDITION_DOC_VAVUV (
  EDITION_DOC_VAVUV_ID BIGINT NOT NULL,
  DOCUMENT_VAVUV_ID    INT    NOT NULL,
  PRIMARY KEY (EDITION_DOC_VAVUV_ID),
  KEY IX_EDITION_DOC_VAVUV_DOCUMENT (DOCUMENT_VAVUV_ID)
) ENGINE=InnoDB;
