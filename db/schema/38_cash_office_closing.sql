-- The cash-office program's receptions: each authorisation set received, with the zip it came in and
-- the digest of its files. A set may be received again (a second reception of the same set changes
-- nothing more): the rows only tell what was received, when and by whom.
CREATE TABLE RECEPTIONS_HABILITATIONS_REGIES (
  RECEPTION_HABILITATION_ID BIGINT       NOT NULL,
  VAVUV_ID                  INT          NOT NULL,
  ZIP                       VARCHAR(255) NOT NULL DEFAULT '',
  EMPREINTE                 CHAR(64)     NOT NULL DEFAULT '',
  TYPE_RECEPTION            CHAR(1)      NOT NULL, -- 'P' first, 'M' update, 'C' closing
  DATE_RECEPTION            DATETIME     NOT NULL,
  UTILISATEUR               VARCHAR(30)  NOT NULL DEFAULT '',
  PRIMARY KEY (RECEPTION_HABILITATION_ID),
  KEY IX_RECEPTIONS_HABILITATIONS_REGIES_REGIE (VAVUV_ID, DATE_RECEPTION),
  CONSTRAINT FK_RECEPTIONS_HABILITATIONS_REGIES_REGIE FOREIGN KEY (VAVUV_ID) REFERENCES REGIES (VAVUV_ID)
) ENGINE=InnoDB;

-- The validated days of a cash office: every operation pending when the day was validated carries
-- its JOURNEE_ID. Days are numbered per cash office from 1 (the key refuses a number taken twice,
-- two workstations validating at once included). The periods are set by the end of period;
-- JD_EDITE 'N' when the day's sub-journal had nothing to print.
CREATE TABLE JOURNEES (
  JOURNEE_ID         BIGINT   NOT NULL,
  VAVUV_ID           INT      NOT NULL,
  NUMERO_JOURNEE     INT      NOT NULL,
  DATE_JOURNEE       DATETIME NOT NULL,
  PERIODE_AVANCE_ID  BIGINT   NULL,
  PERIODE_RECETTE_ID BIGINT   NULL,
  JD_EDITE           CHAR(1)  NOT NULL DEFAULT 'O',
  PRIMARY KEY (JOURNEE_ID),
  UNIQUE KEY UK_JOURNEES_NUMERO (VAVUV_ID, NUMERO_JOURNEE),
  KEY IX_JOURNEES_DATE (VAVUV_ID, DATE_JOURNEE),
  CONSTRAINT FK_JOURNEES_REGIE FOREIGN KEY (VAVUV_ID) REFERENCES REGIES (VAVUV_ID)
) ENGINE=InnoDB;

-- The entries a day's validation made of its operations (one or more per operation). NUMERO_ECRITURE
-- is -1 between the entry's creation and the numbering step of the same transaction, then runs on per
-- cash office across days; NUMERO_UNIQUE makes the final numbers unique while any number of entries
-- wait at -1.
CREATE TABLE ECRITURES_REGIES (
  ECRITURE_VAVUV_ID  BIGINT   NOT NULL,
  VAVUV_ID           INT      NOT NULL,
  OPERATION_VAVUV_ID BIGINT   NOT NULL,
  NUMERO_ECRITURE    INT      NOT NULL DEFAULT -1,
  DATE_ECRITURE      DATETIME NOT NULL,
  NUMERO_UNIQUE      INT      AS (IF(NUMERO_ECRITURE = -1, NULL, NUMERO_ECRITURE)) PERSISTENT,
  PRIMARY KEY (ECRITURE_VAVUV_ID),
  UNIQUE KEY UK_ECRITURES_REGIES_NUMERO (VAVUV_ID, NUMERO_UNIQUE),
  KEY IX_ECRITURES_REGIES_ATTENTE (VAVUV_ID, NUMERO_ECRITURE),
  KEY IX_ECRITURES_REGIES_OPERATION (OPERATION_VAVUV_ID),
  CONSTRAINT FK_ECRITURES_REGIES_REGIE FOREIGN KEY (VAVUV_ID) REFERENCES REGIES (VAVUV_ID),
  CONSTRAINT FK_ECRITURES_REGIES_OPERATION FOREIGN KEY (OPERATION_VAVUV_ID) REFERENCES OPERATIONS_REGIES (OPERATION_VAVUV_ID)
) ENGINE=InnoDB;

-- An entry's lines, numbered from 1 within the entry; exactly one of DEBIT and CREDIT holds the
-- amount. REFERENCE "Recettes", "Dépenses" or "Op. diverses".
CREATE TABLE LIGNES_ECRITURES_REGIES (
  LIGNE_ECRITURE_VAVUV_ID BIGINT        NOT NULL,
  ECRITURE_VAVUV_ID       BIGINT        NOT NULL,
  VAVUV_COMPTE_ID         BIGINT        NOT NULL,
  NUMERO_LIGNE            INT           NOT NULL,
  REFERENCE               VARCHAR(30)   NOT NULL DEFAULT '',
  DEBIT                   DECIMAL(15,4) NULL,
  CREDIT                  DECIMAL(15,4) NULL,
  PRIMARY KEY (LIGNE_ECRITURE_VAVUV_ID),
  UNIQUE KEY UK_LIGNES_ECRITURES_REGIES_NUMERO (ECRITURE_VAVUV_ID, NUMERO_LIGNE),
  KEY IX_LIGNES_ECRITURES_REGIES_COMPTE (VAVUV_COMPTE_ID),
  CONSTRAINT CK_LIGNES_ECRITURES_REGIES_SENS CHECK ((DEBIT IS NULL) <> (CREDIT IS NULL)),
  CONSTRAINT FK_LIGNES_ECRITURES_REGIES_ECRITURE FOREIGN KEY (ECRITURE_VAVUV_ID) REFERENCES ECRITURES_REGIES (ECRITURE_VAVUV_ID),
  CONSTRAINT FK_LIGNES_ECRITURES_REGIES_COMPTE FOREIGN KEY (VAVUV_COMPTE_ID) REFERENCES REGIES_COMPTES (VAVUV_COMPTE_ID)
) ENGINE=InnoDB;

-- The cheque deposit slips: one row per slip, numbered per cash office and means reference (the key
-- refuses a number taken twice). The receipts on a slip carry its id (RECETTES_REGIES); the general
-- accounts' branch and town lists read it.
CREATE TABLE BORDEREAUX_CHEQUES_REGIES (
  BORDEREAU_CHEQUE_VAVUV_ID    BIGINT      NOT NULL,
  VAVUV_ID                     INT         NULL,
  MOYEN_REGLEMENT_REFERENCE_ID VARCHAR(10) NOT NULL DEFAULT '',
  NUMERO                       INT         NOT NULL DEFAULT 0,
  PRIMARY KEY (BORDEREAU_CHEQUE_VAVUV_ID),
  UNIQUE KEY UK_BORDEREAUX_CHEQUES_REGIES_NUMERO (VAVUV_ID, MOYEN_REGLEMENT_REFERENCE_ID, NUMERO),
  CONSTRAINT FK_BORDEREAUX_CHEQUES_REGIES_REGIE FOREIGN KEY (VAVUV_ID) REFERENCES REGIES (VAVUV_ID)
) ENGINE=InnoDB;
