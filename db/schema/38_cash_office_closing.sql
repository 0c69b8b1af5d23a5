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
