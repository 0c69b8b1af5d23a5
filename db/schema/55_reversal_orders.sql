-- Reversals owed back by a supplier on an expense (against a mandated liquidation line or without
-- prior mandate), their reversal orders (one per reversal, on a slip of origin 'RV'; an order may be
-- rejected) and their split over the procurement nomenclature.
-- A reversement is pending while ORDRE_REVERSEMENT_ID is null; its amount counts in its budget line's
-- REVERSEMENTS from its creation until its order is rejected (routines/55_corrections). A liquidation
-- line takes at most one pending reversement: the key on the generated column refuses a second one.
CREATE TABLE REVERSEMENTS (
  REVERSEMENT_ID            BIGINT        NOT NULL,
  ETABLISSEMENT_ID          VARCHAR(8)    NOT NULL,
  FOURNISSEUR_ID            BIGINT        NULL, -- for the suppliers
  MONTANT                   DECIMAL(15,4) NOT NULL DEFAULT 0,
  ORDRE_REVERSEMENT_ID      BIGINT        NULL,
  IMPUTATION_ID             INT           NULL, -- for the supplier print
  DATE_SAISIE               DATE          NULL, -- for the supplier print
  REFERENCE                 VARCHAR(50)   NULL, -- for the supplier print
  NB_PIECES                 INT           NULL, -- for the supplier print
  NB_PIECES_MODIFIE         INT           NOT NULL DEFAULT 0, -- the pieces as corrected; the order's generation copies NB_PIECES
  COMMENTAIRE               VARCHAR(255)  NULL,
  NO_FACTURE                VARCHAR(40)   NULL, -- the supplier's credit note; a single blank means none
  DEMATERIALISE             CHAR(1)       NOT NULL DEFAULT 'N',
  REJET_ID                  BIGINT        NULL, -- for the supplier print
  EURO_ID                   BIGINT        NULL, -- for the supplier print
  LIQUIDATION_IMPUTATION_ID INT           NULL,
  MARCHE                    CHAR(1)       NOT NULL DEFAULT 'N', -- for the procurement forecast
  BORDEREAU_ID              BIGINT        NULL, -- for the procurement forecast
  -- for the corrections: the line of a pending reversement, null once on an order
  LIGNE_EN_ATTENTE          INT AS (IF(ORDRE_REVERSEMENT_ID IS NULL, LIQUIDATION_IMPUTATION_ID, NULL)) PERSISTENT,
  PRIMARY KEY (REVERSEMENT_ID),
  UNIQUE KEY UX_REVERSEMENTS_LIGNE_EN_ATTENTE (LIGNE_EN_ATTENTE),
  KEY IX_REVERSEMENTS_FOURNISSEUR (FOURNISSEUR_ID, MONTANT),
  KEY IX_REVERSEMENTS_LIGNE (LIQUIDATION_IMPUTATION_ID),
  KEY IX_REVERSEMENTS_IMPUTATION (IMPUTATION_ID),
  KEY IX_REVERSEMENTS_LIQUIDATION_IMPUTATION (LIQUIDATION_IMPUTATION_ID),
  KEY IX_REVERSEMENTS_ORDRE (ETABLISSEMENT_ID, ORDRE_REVERSEMENT_ID)
) ENGINE=InnoDB;

CREATE TABLE ORDRES_REVERSEMENT (
  ORDRE_REVERSEMENT_ID BIGINT     NOT NULL,
  ETABLISSEMENT_ID     VARCHAR(8) NOT NULL,
  NUMERO               INT        NULL, -- for the supplier print
  BORDEREAU_ID         BIGINT     NULL, -- for the supplier print
  REJET_ID             BIGINT     NULL,
  MONTANT              DECIMAL(15,4) NOT NULL DEFAULT 0, -- for the transfers
  NB_PIECES            INT        NOT NULL DEFAULT 0,
  PRIMARY KEY (ORDRE_REVERSEMENT_ID),
  UNIQUE KEY UX_ORDRES_REVERSEMENT_NUMERO (ETABLISSEMENT_ID, NUMERO),
  KEY IX_ORDRES_REVERSEMENT_BORDEREAU (BORDEREAU_ID)
) ENGINE=InnoDB;

-- A reversal's share on each procurement nomenclature line (EPCP 'O' when the line is under the
-- establishment's procurement forecast). Its creation adds each share to the entry's REVERSE_EPCP or
-- REVERSE_NON_PREVU and to the reversed liquidation's market line (LIQUIDATION_SUR_MARCHE.REVERSE);
-- its deletion takes exactly that back; a rejected order raises REJET_REV_* instead.
CREATE TABLE REVERSEMENT_SUR_MARCHE (
  REVERSEMENT_ID         BIGINT        NOT NULL,
  NOMENCLATURE_MARCHE_ID BIGINT        NOT NULL,
  EPCP                   CHAR(1)       NOT NULL DEFAULT 'N',
  MONTANT                DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (REVERSEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP),
  KEY IX_REVERSEMENT_SUR_MARCHE_NOMENCLATURE (NOMENCLATURE_MARCHE_ID)
) ENGINE=InnoDB;
