-- The statutory documents of the handover of the accounting post kept between uses: the supplies
-- inventory's justification lines, the cash count and the active values of the cash minutes, and the
-- developments of account balances and of title accounts the minutes compare with the ledger.

-- One justification line of a class-3 account, on its reference account. 'G' justified here
-- (VALEUR_GLOBALE = NOMBRE x VALEUR_UNITAIRE), 'H' justified outside (VALEUR_GLOBALE typed).
CREATE TABLE INVENTAIRES (
  INVENTAIRE_ID          INT           NOT NULL,
  ETABLISSEMENT_ID       VARCHAR(8)    NOT NULL,
  COMPTE_REFERENCE_CG_ID INT           NOT NULL,
  DESIGNATION            VARCHAR(30)   NOT NULL,
  UNITE                  VARCHAR(30)   NULL,
  NOMBRE                 DECIMAL(19,4) NOT NULL DEFAULT 0,
  VALEUR_UNITAIRE        DECIMAL(19,4) NOT NULL DEFAULT 0,
  VALEUR_GLOBALE         DECIMAL(19,4) NOT NULL DEFAULT 0,
  OBSERVATIONS           VARCHAR(30)   NULL,
  TYPE_JUSTIF            CHAR(1)       NOT NULL DEFAULT 'H',
  PRIMARY KEY (INVENTAIRE_ID),
  KEY IX_INVENTAIRES_COMPTE (ETABLISSEMENT_ID, COMPTE_REFERENCE_CG_ID, INVENTAIRE_ID)
) ENGINE=InnoDB;

-- The count of one denomination for one establishment.
CREATE TABLE PVCAISSE (
  ETABLISSEMENT_ID VARCHAR(8) NOT NULL,
  NUMERAIRE_ID     INT        NOT NULL,
  AGENCE_ID        VARCHAR(8) NOT NULL,
  NOMBRE           INT        NOT NULL DEFAULT 0,
  PRIMARY KEY (ETABLISSEMENT_ID, NUMERAIRE_ID),
  CONSTRAINT FK_PVCAISSE_NUMERAIRE FOREIGN KEY (NUMERAIRE_ID) REFERENCES NUMERAIRES (NUMERAIRE_ID)
) ENGINE=InnoDB;

-- The active values the accountant holds, typed on the cash minutes.
CREATE TABLE VALEURS_ACTIVES (
  VALEUR_ACTIVE_ID INT           NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)    NOT NULL,
  AGENCE_ID        VARCHAR(8)    NOT NULL,
  LIBELLE          VARCHAR(30)   NOT NULL,
  MONTANT          DECIMAL(19,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (VALEUR_ACTIVE_ID),
  KEY IX_VALEURS_ACTIVES_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- The development of an account's balance (one per account, by its key) and its lines: the open
-- operations that make the balance up, each with the exercise it comes from. A development without
-- lines is the justification of a nil balance.
CREATE TABLE DEVELOPPEMENTS (
  DEVELOPPEMENT_ID    INT        NOT NULL,
  COMPTE_CG_ID        BIGINT     NOT NULL,
  EDITE               CHAR(1)    NOT NULL DEFAULT 'N',
  COMPTE_REFERENCE_ID BIGINT     NULL,
  ETABLISSEMENT_ID    VARCHAR(8) NULL,
  PRIMARY KEY (DEVELOPPEMENT_ID),
  UNIQUE KEY UK_DEVELOPPEMENTS_COMPTE (COMPTE_CG_ID),
  KEY IX_DEVELOPPEMENTS_ETABLISSEMENT (ETABLISSEMENT_ID),
  CONSTRAINT FK_DEVELOPPEMENTS_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

CREATE TABLE LIGNES_DEVELOPPEMENTS (
  LIGNE_DEVELOPPEMENT_ID INT           NOT NULL,
  DEVELOPPEMENT_ID       INT           NOT NULL,
  ANNEE_EXERCICE         INT           NULL,
  NUMERO                 INT           NULL,
  LIBELLE                VARCHAR(80)   NULL,
  DEBIT                  DECIMAL(19,4) NOT NULL DEFAULT 0,
  CREDIT                 DECIMAL(19,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (LIGNE_DEVELOPPEMENT_ID),
  KEY IX_LIGNES_DEVELOPPEMENTS (DEVELOPPEMENT_ID),
  CONSTRAINT FK_LIGNES_DEVELOPPEMENTS FOREIGN KEY (DEVELOPPEMENT_ID) REFERENCES DEVELOPPEMENTS (DEVELOPPEMENT_ID)
) ENGINE=InnoDB;

-- The development of a title account (inactive values): the tickets on hand, a nature and its series
-- with their number and unit value (a line is worth NOMBRE x VALEUR_UNITAIRE, never stored).
CREATE TABLE DEVELOPPEMENTS_TITRES (
  DEVELOPPEMENT_TITRE_ID INT     NOT NULL,
  COMPTE_CG_ID           BIGINT  NOT NULL,
  EDITE                  CHAR(1) NOT NULL DEFAULT 'N',
  PRIMARY KEY (DEVELOPPEMENT_TITRE_ID),
  UNIQUE KEY UK_DEVELOPPEMENTS_TITRES_COMPTE (COMPTE_CG_ID),
  CONSTRAINT FK_DEVELOPPEMENTS_TITRES_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

CREATE TABLE LIGNES_DEVELOPPEMENTS_TITRES (
  LIGNE_DEVELOPPEMENT_TITRE_ID INT           NOT NULL,
  DEVELOPPEMENT_TITRE_ID       INT           NOT NULL,
  NATURE                       VARCHAR(30)   NULL,
  NOMBRE                       INT           NOT NULL DEFAULT 0,
  VALEUR_UNITAIRE              DECIMAL(19,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (LIGNE_DEVELOPPEMENT_TITRE_ID),
  KEY IX_LIGNES_DEVELOPPEMENTS_TITRES (DEVELOPPEMENT_TITRE_ID),
  CONSTRAINT FK_LIGNES_DEVELOPPEMENTS_TITRES FOREIGN KEY (DEVELOPPEMENT_TITRE_ID)
    REFERENCES DEVELOPPEMENTS_TITRES (DEVELOPPEMENT_TITRE_ID)
) ENGINE=InnoDB;

-- The operations that reconcile the postal account ('C', of the agency) or the Treasury deposit
-- account ('T', of the establishment's deposit account) with the holder's statement. TYPE_OPERATION:
-- EA and DD (booked by the holder only), ED and DA (booked by the accountant only).
CREATE TABLE DEVELOPPEMENTS_CCP_TRESOR (
  DEVELOPPEMENT_CCP_TRESOR_ID INT           NOT NULL,
  AGENCE_ID                   VARCHAR(8)    NOT NULL,
  CCP_TRESOR                  CHAR(1)       NOT NULL,
  NATURE                      VARCHAR(30)   NOT NULL,
  MONTANT                     DECIMAL(19,4) NOT NULL DEFAULT 0,
  DATE_OPERATION              DATE          NULL,
  TYPE_OPERATION              CHAR(2)       NOT NULL,
  COMPTE_DEPOT_ID             INT           NULL,
  PRIMARY KEY (DEVELOPPEMENT_CCP_TRESOR_ID),
  KEY IX_DEVELOPPEMENTS_CCP_TRESOR (AGENCE_ID, CCP_TRESOR, TYPE_OPERATION)
) ENGINE=InnoDB;
