-- Market reaffectations: a mandated liquidation moved from one split over the procurement nomenclature
-- to another. A reaffectation adds an assignment to the liquidation's chain and marks the one it
-- replaces; it is pending (NUMERO 0, no validation date-time) until the documents window numbers and
-- prints it. Numbers are unique per establishment among the validated ones: NUMERO_VALIDE is NULL while
-- pending, so the key only holds numbers actually given.
CREATE TABLE REAFFECTATIONS (
  REAFFECTATION_ID INT         NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)  NULL,
  NUMERO           INT         NOT NULL DEFAULT 0,
  DATE_VALIDATION  DATETIME(3) NULL,
  MAJ_RUBRIQUE     CHAR(1)     NOT NULL DEFAULT 'O',
  NUMERO_VALIDE    INT         GENERATED ALWAYS AS (if(NUMERO = 0,NULL,NUMERO)) STORED,
  PRIMARY KEY (REAFFECTATION_ID),
  UNIQUE KEY UK_REAFFECTATIONS_NUMERO (ETABLISSEMENT_ID, NUMERO_VALIDE),
  KEY IX_REAFFECTATIONS_VALIDATION (ETABLISSEMENT_ID, DATE_VALIDATION)
) ENGINE=InnoDB;

