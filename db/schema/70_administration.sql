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

-- The states of a document due: "A" to print, "E" printed, "R" accreditation waiting for bank details.
CREATE TABLE ETAT_DOCUMENT (
  ETAT_ID CHAR(1)     NOT NULL,
  LIBELLE VARCHAR(60) NOT NULL DEFAULT '',
  PRIMARY KEY (ETAT_ID)
) ENGINE=InnoDB;

-- One row per official document due for an authorisation: at most one request per authorisation
-- and document, so two workstations requesting it at once leave one row.
CREATE TABLE EDITION_DOC_VAVUV (
  EDITION_DOC_VAVUV_ID  BIGINT  NOT NULL,
  HABILITATION_VAVUV_ID BIGINT  NOT NULL DEFAULT 0,
  DOCUMENT_VAVUV_ID     INT     NOT NULL,
  ETAT_ID               CHAR(1) NOT NULL DEFAULT 'A',
  PRIMARY KEY (EDITION_DOC_VAVUV_ID),
  UNIQUE KEY UK_EDITION_DOC_VAVUV (HABILITATION_VAVUV_ID, DOCUMENT_VAVUV_ID),
  KEY IX_EDITION_DOC_VAVUV_DOCUMENT (DOCUMENT_VAVUV_ID),
  CONSTRAINT FK_EDITION_DOC_VAVUV_ETAT FOREIGN KEY (ETAT_ID) REFERENCES ETAT_DOCUMENT (ETAT_ID)
) ENGINE=InnoDB;
