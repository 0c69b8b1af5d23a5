-- Payment modes: the ways a payment can be made, each with the settlement classification of a
-- payment "dans la place" (CLASSEMENT_SUR_PLACE) and of one "hors la place" (CLASSEMENT_EXTERNE).
-- The code is typed by the user (1 to 99). STANDARD "N" for the modes users create; the others are the
-- suite's own and stay fixed.

-- The settlement classifications (reference data, read only).
CREATE TABLE CLASSEMENTS_REGLEMENTS (
  CLASSEMENT_REGLEMENT_ID INT         NOT NULL,
  LIBELLE                 VARCHAR(60) NOT NULL DEFAULT '',
  LIBELLE_METROPOLE       VARCHAR(60) NULL, -- for the administration's rights and parameters
  LIBELLE_TOM             VARCHAR(60) NULL, -- for the administration's rights and parameters
  PRIMARY KEY (CLASSEMENT_REGLEMENT_ID)
) ENGINE=InnoDB;

-- Labels of the payment modes and settlement classifications for each implantation: LIBELLE takes
-- LIBELLE_TOM for the overseas territories, LIBELLE_METROPOLE otherwise.
CREATE TABLE MODES_PAIEMENTS (
  MODE_PAIEMENT_ID     INT         NOT NULL,
  LIBELLE              VARCHAR(30) NOT NULL,
  CLASSEMENT_SUR_PLACE INT         NULL,
  CLASSEMENT_EXTERNE   INT         NULL,
  STANDARD             CHAR(1)     NOT NULL DEFAULT 'N',
  LIBELLE_METROPOLE    VARCHAR(30) NULL, -- for the administration's rights and parameters
  LIBELLE_TOM          VARCHAR(30) NULL, -- for the administration's rights and parameters
  PRIMARY KEY (MODE_PAIEMENT_ID),
  CONSTRAINT FK_MODES_PAIEMENTS_EXTERNE FOREIGN KEY (CLASSEMENT_EXTERNE)
      REFERENCES CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID),
  CONSTRAINT FK_MODES_PAIEMENTS_SUR_PLACE FOREIGN KEY (CLASSEMENT_SUR_PLACE)
      REFERENCES CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID),
  CONSTRAINT CK_MODES_PAIEMENTS_CODE CHECK (MODE_PAIEMENT_ID between 1 and 99),
  CONSTRAINT CK_MODES_PAIEMENTS_LIBELLE CHECK (trim(LIBELLE) <> '')
) ENGINE=InnoDB;

