-- ---- recovery orders ----
-- An order of recovery: an amount owed to an establishment on a revenue title from outside the year's
-- budget documents, with its debtor and the link account (function 'PAR') it is collected on. It is
-- entered (BORDEREAU_ID and NUMERO null), printed on a numbered slip of recovery orders (BORDEREAUX with
-- ORIGINE 'OR'), which gives it its number, then validated with its slip (DATE_VALIDATION), which makes
-- its receivable. Order numbers run on across the slips of an establishment and are unique among the
-- numbered orders: NUMERO_VALIDE is NULL while the order waits, so any number of orders may wait.
-- DATE_SAISIE: working date of the creation, then of the latest modification.
CREATE TABLE ORDRES_RECOUVREMENT (
  ORDRE_RECOUVREMENT_ID BIGINT        NOT NULL,
  ETABLISSEMENT_ID      VARCHAR(8)    NOT NULL,
  BORDEREAU_ID          BIGINT        NULL,
  NUMERO                INT           NULL,
  NUMERO_VALIDE         INT           GENERATED ALWAYS AS (IF(NUMERO IS NULL OR NUMERO = 0, NULL, NUMERO)) STORED,
  NO_TITRE_ORIGINE      INT           NULL,
  NO_BORD_ORIGINE       INT           NULL,
  NB_PIECES             INT           NOT NULL DEFAULT 0,
  MONTANT               DECIMAL(15,4) NOT NULL DEFAULT 0,
  COMPTE_CG_ID          BIGINT        NULL,
  REFERENCE             VARCHAR(30)   NULL,
  RECETTE_EXTERNE       CHAR(1)       NOT NULL DEFAULT 'N',
  DEBITEUR              VARCHAR(40)   NULL,
  ADRESSE_1             VARCHAR(40)   NULL,
  ADRESSE_2             VARCHAR(40)   NULL,
  CODE_POSTAL           VARCHAR(5)    NULL,
  VILLE                 VARCHAR(30)   NULL,
  DATE_SAISIE           DATE          NULL,
  DATE_VALIDATION       DATE          NULL,
  PRIMARY KEY (ORDRE_RECOUVREMENT_ID),
  UNIQUE KEY UK_ORDRES_RECOUVREMENT_NUMERO (ETABLISSEMENT_ID, NUMERO_VALIDE),
  KEY IX_ORDRES_RECOUVREMENT_BORDEREAU (BORDEREAU_ID),
  KEY IX_ORDRES_RECOUVREMENT_SAISIE (DATE_SAISIE, ORDRE_RECOUVREMENT_ID),
  CONSTRAINT FK_ORDRES_RECOUVREMENT_BORDEREAU FOREIGN KEY (BORDEREAU_ID) REFERENCES BORDEREAUX (BORDEREAU_ID),
  CONSTRAINT FK_ORDRES_RECOUVREMENT_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT FK_ORDRES_RECOUVREMENT_ETABLISSEMENT FOREIGN KEY (ETABLISSEMENT_ID)
    REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID),
  CONSTRAINT CK_ORDRES_RECOUVREMENT_EXTERNE CHECK (RECETTE_EXTERNE IN ('O', 'N')),
  CONSTRAINT CK_ORDRES_RECOUVREMENT_PIECES CHECK (NB_PIECES BETWEEN 0 AND 999),
  CONSTRAINT CK_ORDRES_RECOUVREMENT_MONTANT CHECK (MONTANT >= 0)
) ENGINE=InnoDB;
