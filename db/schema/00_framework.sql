-- Tables of the shared framework: settings of the financial year, identifiers, per-establishment
-- flags. Work tables (W_*) are non-transactional on purpose: what they hold must be seen by every
-- connection at once, whatever transaction is open.

CREATE TABLE EXPRESSIONS_EURO (
  EXPRESSION_EURO_ID   VARCHAR(3)    NOT NULL,
  LIBELLE              VARCHAR(60)   NOT NULL DEFAULT '',
  LETTRE_COMPTABLE     VARCHAR(3)    NOT NULL DEFAULT '',
  LETTRE_SECONDE       VARCHAR(3)    NOT NULL DEFAULT '',
  LETTRE_SOLDE         VARCHAR(3)    NOT NULL DEFAULT '',
  LETTRE_EURO          VARCHAR(3)    NOT NULL DEFAULT '',
  DECIMALES_COMPTABLE  INT           NOT NULL DEFAULT 2,
  DECIMALES_SECONDE    INT           NOT NULL DEFAULT 2,
  DECIMALES_NATIONALE  INT           NOT NULL DEFAULT 2,
  TAUX                 DECIMAL(19,6) NOT NULL DEFAULT 0,
  ECART_LIBERATOIRE    DECIMAL(15,4) NOT NULL DEFAULT 0,
  LIBELLE_COMPTABLE    VARCHAR(30)   NOT NULL DEFAULT '',
  LIBELLE_SECONDE      VARCHAR(30)   NOT NULL DEFAULT '',
  MASQUE_MONTANT       VARCHAR(30)   NOT NULL DEFAULT '',
  DATE_DEBUT           DATE          NULL,
  DATE_FIN             DATE          NULL,
  CONTROLE             VARCHAR(64)   NULL,
  PRIMARY KEY (EXPRESSION_EURO_ID)
) ENGINE=InnoDB;

-- The application parameters: the dates of the euro's introduction and the control value of the
-- euro rates, written when the parameters are created.
CREATE TABLE CONSTANTES (
  CONSTANTES_ID            INT           NOT NULL DEFAULT 1,
  EXPRESSION_EURO_ID       VARCHAR(3)    NULL,
  NOMENCLATURE_REFERENCE   VARCHAR(3)    NOT NULL DEFAULT 'N',
  NOMENCLATURE_VERROUILLEE VARCHAR(3)    NOT NULL DEFAULT 'N',
  CODE_METROPOLE           VARCHAR(3)    NOT NULL DEFAULT '',
  ANNEE_EXERCICE           INT           NOT NULL,
  NB_DECIMALES             INT           NOT NULL DEFAULT 2,
  EXERCICE                 VARCHAR(3)    NOT NULL DEFAULT '',
  seuil_marches            DECIMAL(15,2) NOT NULL DEFAULT 0,
  MAX_NATURE_DEPENSE       DECIMAL(15,2) NOT NULL DEFAULT 0,
  A_BASCULER               VARCHAR(3)    NOT NULL DEFAULT 'N',
  SEPA                     VARCHAR(3)    NOT NULL DEFAULT 'O',
  IDENTIFIANT_EMETTEUR     VARCHAR(8)    NOT NULL DEFAULT 'FR25ZZZ0', -- opens the SEPA files' message identifiers
  FORMAT_DATE              VARCHAR(20)   NOT NULL DEFAULT 'dd/mm/yyyy',
  EURO_DATE_1              DATE          NULL, -- for the administration's rights and parameters
  EURO_DATE_2              DATE          NULL, -- for the administration's rights and parameters
  EURO_DATE_3              DATE          NULL, -- for the administration's rights and parameters
  EURO_CLE                 DECIMAL(15,4) NULL, -- for the administration's rights and parameters
  PRIMARY KEY (CONSTANTES_ID),
  CONSTRAINT FK_CONSTANTES_EURO FOREIGN KEY (EXPRESSION_EURO_ID)
      REFERENCES EXPRESSIONS_EURO (EXPRESSION_EURO_ID)
) ENGINE=InnoDB;

-- State of the year's closing tools: "O" in VERROU_APPLI keeps the programs out.
CREATE TABLE PIECES_VURE (
  PIECES_VURE_ID INT        NOT NULL DEFAULT 1,
  VERROU_APPLI   VARCHAR(3) NOT NULL DEFAULT 'N',
  NB_PJ_DEFAUT   INT        NOT NULL DEFAULT 0, -- for the administration
  EDITION_GLOBALE INT       NOT NULL DEFAULT 0, -- a piece the financial statements edit together
  PRIMARY KEY (PIECES_VURE_ID)
) ENGINE=InnoDB;

-- Identifier tables: GEN_ID() and the debtor and cash-office numbers grow from their AUTO_INCREMENT.
-- The programs purge all rows but the greatest at their end, so the counter never goes back.
CREATE TABLE gen_identifiant (
  ID BIGINT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (ID)
) ENGINE=InnoDB;

CREATE TABLE gen_numero_debiteur (
  ID BIGINT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (ID)
) ENGINE=InnoDB;

CREATE TABLE gen_numero_vavuv (
  ID BIGINT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (ID)
) ENGINE=InnoDB;

-- Per-establishment exclusion of long runs (flag "E": entry generation or session validation).
-- The holder is a session, not a connection number: the server numbers its connections from 1 again
-- after a restart, so a flag left by a workstation cut off before it would pass for the flag of
-- whichever new connection got its number. CONNEXION names the holder's workstation while it lives
-- (the process list); JETON is the token its session drew for its life (UUID_SHORT(), unique across
-- the server's runs) and holds as a named lock (routines/02_flags.sql). A flag whose token's lock is
-- not held by that connection is left by a session that is gone; one without a holder recorded
-- stays until the network release.
CREATE TABLE W_FLAGS (
  ETABLISSEMENT_ID VARCHAR(20) NOT NULL,
  FLAG             VARCHAR(10) NOT NULL,
  POSE_LE          TIMESTAMP   NOT NULL DEFAULT CURRENT_TIMESTAMP,
  CONNEXION        BIGINT UNSIGNED NULL,
  JETON            BIGINT UNSIGNED NULL,
  UNIQUE KEY UK_W_FLAGS (ETABLISSEMENT_ID, FLAG)
) ENGINE=Aria TRANSACTIONAL=0;
