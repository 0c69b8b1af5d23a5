-- Advanced selections saved by the users, per list window (GESTION is the window's key). A saved
-- condition holds the criterion's number in the window's list, the operator's number and the
-- values as texts: the condition itself is rebuilt by the program, never read from here.

CREATE TABLE SELECTIONS (
  SELECTION_ID BIGINT      NOT NULL,
  GESTION      VARCHAR(60) NOT NULL,
  LIBELLE      VARCHAR(30) NOT NULL,
  PRIMARY KEY (SELECTION_ID),
  UNIQUE KEY UK_SELECTIONS_NOM (GESTION, LIBELLE)
) ENGINE=InnoDB;

CREATE TABLE CONDITIONS (
  SELECTION_ID BIGINT       NOT NULL,
  ORDRE        INT          NOT NULL,
  CRITERE      INT          NOT NULL,
  OPERATEUR    INT          NOT NULL,
  VALEUR1      VARCHAR(255) NOT NULL DEFAULT '',
  VALEUR2      VARCHAR(255) NOT NULL DEFAULT '',
  INDEX1       INT          NOT NULL DEFAULT -1,
  INDEX2       INT          NOT NULL DEFAULT -1,
  PRIMARY KEY (SELECTION_ID, ORDRE),
  CONSTRAINT FK_CONDITIONS_SELECTION FOREIGN KEY (SELECTION_ID) REFERENCES SELECTIONS (SELECTION_ID)
) ENGINE=InnoDB;
