-- Budget operations and the decisions that gather them: the initial budget, the decisions of the
-- authorising officer ("DO") and the budget modification decisions ("DBM"), their operation codes
-- with the rules of their lines, the groupings printed together for the board, the snapshots of the
-- services' credits, and the roots of the accounts an emitting line may use.

-- ORIGINE "I": initial budget; "M" a DBM operation, "D" a decision of the authorising officer, "O" an
-- inscription d'office.
CREATE TABLE OPERATIONS (
  OPERATION_ID     INT         NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)  NOT NULL,
  ORIGINE          CHAR(1)     NOT NULL,
  DATE_SAISIE      DATE        NULL,
  REFERENCE        VARCHAR(50) NULL,
  PRIMARY KEY (OPERATION_ID),
  KEY IX_OPERATIONS_ETABLISSEMENT (ETABLISSEMENT_ID),
  KEY IX_OPERATIONS_ETABLISSEMENT_ORIGINE (ETABLISSEMENT_ID, ORIGINE)
) ENGINE=InnoDB;

-- The decision part of an operation; CODE_OPERATION_ID 11: a decision of the authorising officer.
-- NUMERO: one sequence per establishment over every operation; IO "O" an inscription d'office;
-- RECETTE_DEPENSE "D" expenses, "R" revenues or null; DBM_ID null while the operation is pending.
CREATE TABLE OPERATIONS_DBM (
  OPERATION_ID      INT     NOT NULL,
  DBM_ID            INT     NULL,
  CODE_OPERATION_ID INT     NULL,
  IO                CHAR(1) NULL,
  NUMERO            INT     NULL,
  RECETTE_DEPENSE   CHAR(1) NULL,
  PRIMARY KEY (OPERATION_ID),
  KEY IX_OPERATIONS_DBM_DBM (DBM_ID),
  KEY IX_OPERATIONS_DBM_CODE (CODE_OPERATION_ID, DBM_ID)
) ENGINE=InnoDB;

-- One row per establishment: the row an operation's number is drawn under, so that two workstations
-- entering operations at once never take the same number.
CREATE TABLE NUMEROTATION_OPERATIONS (
  ETABLISSEMENT_ID VARCHAR(8) NOT NULL,
  PRIMARY KEY (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- An operation code and the rules of its lines. EMETTEUR_PLUS_MOINS "M": the operation lowers its
-- emitting lines, "P" raises them (receiving lines always raise theirs). INFO_VOTE "I" for the
-- board's information, "V" for its vote, "D" a decision of the authorising officer. Service rules
-- (SERVICE_EMETTEUR, SERVICE_RECEPTEUR): T every service, S services holding stock, R the catering
-- service, F operating services, Z capital services, M the counterpart's service, D the services the
-- other side does not use. DOMAINE_* an imposed domain code, ACTIVITE_* an imposed beginning of the
-- activity code. RACINE_EMET: how many account roots the code gives its emitting lines
-- (COMPTES_EMETTEURS). EMETTRICE_EXISTE "O": an emitting line must be an existing budget line.
CREATE TABLE CODES_OPERATIONS (
  CODE_OPERATION_ID   INT          NOT NULL,
  TYPE_OPERATION      SMALLINT     NOT NULL DEFAULT 1,
  EMETTEUR_PLUS_MOINS CHAR(1)      NULL,
  LIBELLE             VARCHAR(100) NOT NULL DEFAULT '',
  INFO_VOTE           CHAR(1)      NULL,
  RECEPTRICE          CHAR(1)      NOT NULL DEFAULT 'O',
  EMETTRICE           CHAR(1)      NOT NULL DEFAULT 'O',
  SAISIE_NEGATIVE     CHAR(1)      NOT NULL DEFAULT 'N',
  SERVICE_EMETTEUR    CHAR(1)      NULL,
  DOMAINE_EMETTEUR    VARCHAR(10)  NULL,
  ACTIVITE_EMETTEUR   VARCHAR(10)  NULL,
  SERVICE_RECEPTEUR   CHAR(1)      NULL,
  DOMAINE_RECEPTEUR   VARCHAR(10)  NULL,
  ACTIVITE_RECEPTEUR  VARCHAR(10)  NULL,
  RECETTE_DEPENSE     CHAR(1)      NULL,
  RACINE_EMET         INT          NOT NULL DEFAULT 0,
  EMETTRICE_EXISTE    CHAR(1)      NOT NULL DEFAULT 'N',
  PRIMARY KEY (CODE_OPERATION_ID)
) ENGINE=InnoDB;

-- The account roots an emitting line of a code may use, per type of service (TYPE_SERVICE lists the
-- service-type letters the root applies to).
CREATE TABLE COMPTES_EMETTEURS (
  CODE_OPERATION_ID INT         NOT NULL,
  TYPE_SERVICE      VARCHAR(10) NOT NULL,
  RACINE_EMET       VARCHAR(10) NOT NULL,
  PRIMARY KEY (CODE_OPERATION_ID, TYPE_SERVICE, RACINE_EMET)
) ENGINE=InnoDB;

-- A decision; TYPE "I" for the board's information, "V" for its vote, "O" inscription d'office, "D"
-- a decision of the authorising officer. NUMERO -1 for an inscription d'office and for a vote DBM
-- until it is numbered. EDITION_CA, EDITION_AC "N" not printed, "O" printed, "A" result entered.
-- RESULTAT_CA_GLOBAL blank, "A", "M" or "R" (refused); RESULTAT_AC_GLOBAL blank, "A", "P" or "R".
-- The three amounts are kept as the texts the board's print reads back.
CREATE TABLE DBM (
  DBM_ID                   INT         NOT NULL,
  ETABLISSEMENT_ID         VARCHAR(8)  NOT NULL,
  NUMERO                   INT         NULL,
  TYPE                     CHAR(1)     NULL,
  DATE_VALIDATION          DATE        NULL,
  RESULTAT_CA_GLOBAL       CHAR(1)     NULL,
  RESULTAT_CA_ACCEPTE      CHAR(1)     NULL,
  RESULTAT_AC_GLOBAL       CHAR(1)     NULL,
  EDITION_CA               CHAR(1)     NULL,
  EDITION_AC               CHAR(1)     NULL,
  REGROUPEMENT_DBM_INFO_ID INT         NULL,
  DATE_RESULTAT_CA         DATE        NULL,
  CAF_IAF_RAPPEL           DECIMAL(18,4) NULL,
  OP_INV_RESSOURCES        DECIMAL(18,4) NULL,
  ALIEN_RESSOURCES         DECIMAL(18,4) NULL,
  PRIMARY KEY (DBM_ID),
  KEY IX_DBM_ETABLISSEMENT (ETABLISSEMENT_ID, TYPE),
  KEY IX_DBM_REGROUPEMENT (REGROUPEMENT_DBM_INFO_ID)
) ENGINE=InnoDB;

-- A grouping of information DBMs (or of decisions of the authorising officer) printed together.
CREATE TABLE REGROUPEMENTS_DBM_INFO (
  REGROUPEMENT_DBM_INFO_ID INT     NOT NULL,
  EDITION_CA               CHAR(1) NOT NULL DEFAULT 'N',
  PRIMARY KEY (REGROUPEMENT_DBM_INFO_ID)
) ENGINE=InnoDB;

-- The services' credits when a grouping, or a vote decision, was taken.
CREATE TABLE HISTORISE_SERVICES_INFO (
  SERVICE_ID               INT           NOT NULL,
  REGROUPEMENT_DBM_INFO_ID INT           NOT NULL,
  CREDITS                  DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (REGROUPEMENT_DBM_INFO_ID, SERVICE_ID)
) ENGINE=InnoDB;

CREATE TABLE HISTORISE_SERVICES_VOTE (
  SERVICE_ID INT           NOT NULL,
  DBM_ID     INT           NOT NULL,
  CREDITS    DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (DBM_ID, SERVICE_ID)
) ENGINE=InnoDB;

-- One line of an operation: SENS "E" the emitting side, "R" the receiving side; NUMERO from 1 within
-- the operation, emitting lines first; RAPPEL the budget line's voted credit just before the
-- decision was applied. A budget line appears once in an operation, whatever the side, and a budget
-- line that a line uses cannot be deleted.
CREATE TABLE LIGNES_OPERATIONS (
  LIGNE_OPERATION_ID INT           NOT NULL,
  OPERATION_ID       INT           NOT NULL,
  IMPUTATION_ID      INT           NOT NULL,
  SENS               CHAR(1)       NOT NULL,
  MONTANT            DECIMAL(15,4) NOT NULL DEFAULT 0,
  NUMERO             INT           NULL,
  RAPPEL             DECIMAL(15,4) NULL,
  PRIMARY KEY (LIGNE_OPERATION_ID),
  UNIQUE KEY UK_LIGNES_OPERATIONS_NUMERO (OPERATION_ID, NUMERO),
  UNIQUE KEY UK_LIGNES_OPERATIONS_IMPUTATION (OPERATION_ID, IMPUTATION_ID),
  KEY IX_LIGNES_OPERATIONS_IMPUTATION (IMPUTATION_ID),
  CONSTRAINT FK_LIGNES_OPERATIONS_IMPUTATION FOREIGN KEY (IMPUTATION_ID) REFERENCES IMPUTATIONS (IMPUTATION_ID)
) ENGINE=InnoDB;

-- The establishment's working capital at its last financial account and the withdrawals already
-- authorised: one row per establishment, which the unique key keeps when two users save at once.
CREATE TABLE FONDS_ROULEMENT (
  FOND_ID          INT           NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)    NOT NULL,
  PRELEV_AUTORISE  DECIMAL(18,4) NOT NULL DEFAULT 0,
  COMPTE_FINANCIER DECIMAL(18,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (FOND_ID),
  UNIQUE KEY UQ_FONDS_ROULEMENT_ETABLISSEMENT (ETABLISSEMENT_ID),
  CONSTRAINT FK_FONDS_ROULEMENT_ETABLISSEMENT FOREIGN KEY (ETABLISSEMENT_ID) REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- The initial budget's operation received from the budget preparation: PROVISOIRE_EXECUTOIRE "E"
-- executory, "P" provisional; RESULTAT_AC "A" when the control authorities gave their result.
CREATE TABLE OPERATIONS_BI (
  OPERATION_ID          INT     NOT NULL,
  PROVISOIRE_EXECUTOIRE CHAR(1) NULL,
  RESULTAT_AC           CHAR(1) NULL,
  PRIMARY KEY (OPERATION_ID)
) ENGINE=InnoDB;
