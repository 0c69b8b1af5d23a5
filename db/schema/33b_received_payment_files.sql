-- The outside applications' payment files received: one row per reception of a file, known by the
-- SHA-256 of its bytes (EMPREINTE) and, for a SEPA file, its message identifier. RECEPTION counts the
-- receptions of one file: an ordinary reception takes 1, so the unique key refuses a second one made
-- at the same time on another workstation; a special user's repeat takes the next rank.
CREATE TABLE FICHIERS_PAIEMENTS_RECUS (
  FICHIER_PAIEMENT_RECU_ID BIGINT       NOT NULL,
  EMPREINTE                CHAR(64)     NOT NULL,
  RECEPTION                INT          NOT NULL DEFAULT 1,
  ETABLISSEMENT_ID         VARCHAR(8)   NOT NULL,
  MSG_ID                   VARCHAR(35)  NULL,
  NOM_FICHIER              VARCHAR(255) NOT NULL DEFAULT '',
  NOMBRE_PAIEMENTS         INT          NOT NULL DEFAULT 0,
  DATE_RECEPTION           DATETIME     NOT NULL,
  PRIMARY KEY (FICHIER_PAIEMENT_RECU_ID),
  UNIQUE KEY UK_FICHIERS_PAIEMENTS_RECUS (EMPREINTE, RECEPTION),
  KEY IX_FICHIERS_PAIEMENTS_RECUS_MSG (MSG_ID),
  CONSTRAINT FK_FICHIERS_PAIEMENTS_RECUS_ETAB FOREIGN KEY (ETABLISSEMENT_ID)
      REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID)
) ENGINE=InnoDB;
