-- The budget services of an establishment as received from the budget program. The general accounts
-- read, per service, the budget received (CREDITS_COMPTABLE, written by the budget reception) and the
-- movements of the automatic entries validated against it (MOUVEMENTS_COMPTABLE); VISIBLE_COMPTABLE "O"
-- for the services the general accounts show.

-- TYPE_SERVICE and ORDRE give the order in which the budget lists the services.
-- PREDEFINI "O": comes with the establishment's nomenclature; STOCK "O": a stock service. The general
-- accounts share this table and may hold one code twice: the budget program keeps its codes unique
-- itself, under a lock of the establishment's row.
CREATE TABLE SERVICES_REFERENCES (
  SERVICE_REFERENCE_ID INT          NOT NULL,
  ETABLISSEMENT_ID     VARCHAR(8)   NOT NULL,
  CODE                 VARCHAR(10)  NOT NULL DEFAULT '',
  LIBELLE              VARCHAR(100) NOT NULL DEFAULT '',
  TYPE_SERVICE         VARCHAR(3)   NULL,
  ORDRE                INT          NOT NULL DEFAULT 0,
  PREDEFINI            CHAR(1)      NOT NULL DEFAULT 'N', -- for the references
  STOCK                CHAR(1)      NOT NULL DEFAULT 'N', -- for the references
  PRIMARY KEY (SERVICE_REFERENCE_ID),
  KEY IX_SERVICES_REFERENCES_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- UTILISATION "D" expenses, "R" revenue.
-- CREDITS: the service's budget in the budget program; MOUVEMENTS: what its documents consumed.
CREATE TABLE SERVICES (
  SERVICE_ID           INT           NOT NULL,
  SERVICE_REFERENCE_ID INT           NOT NULL,
  UTILISATION          CHAR(1)       NOT NULL,
  VISIBLE_COMPTABLE    CHAR(1)       NOT NULL DEFAULT 'N',
  CREDITS_COMPTABLE    DECIMAL(15,4) NOT NULL DEFAULT 0,
  MOUVEMENTS_COMPTABLE DECIMAL(15,4) NOT NULL DEFAULT 0,
  CREDITS              DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the budget lines
  MOUVEMENTS           DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the budget lines
  PRIMARY KEY (SERVICE_ID),
  KEY IX_SERVICES_REFERENCE (SERVICE_REFERENCE_ID),
  CONSTRAINT FK_SERVICES_REFERENCE FOREIGN KEY (SERVICE_REFERENCE_ID)
      REFERENCES SERVICES_REFERENCES (SERVICE_REFERENCE_ID)
) ENGINE=InnoDB;

