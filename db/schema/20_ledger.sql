-- General ledger: the reference chart and its roots, the establishments' accounts, the entries and
-- their lines, the handovers. The main data module's start-up reads some of these columns to judge an
-- establishment's state; the journals' and the cards' links of entries and lines are here too.

-- ---- reference chart ----
-- TYPE_ETABLISSEMENT "A": an account added by hand while the nomenclature was free.
-- COMPTE_VAVUV_ID: the cash-office account the reference account feeds (set when the chart is validated).
CREATE TABLE COMPTES_REFERENCES_PLAN (
  COMPTE_REFERENCE_ID INT          NOT NULL,
  NUMERO              VARCHAR(15)  NOT NULL,
  LIBELLE             VARCHAR(100) NOT NULL DEFAULT '',
  TYPE_ETABLISSEMENT  CHAR(1)      NULL,
  COMPTE_VAVUV_ID     INT          NULL,
  -- On a number of the previous year's chart that was renumbered: the reference replacing it this year
  -- (the opening balances' recovery finds the previous year's accounts under their new number).
  COMPTE_EX_ANT       INT          NULL,
  PRIMARY KEY (COMPTE_REFERENCE_ID),
  UNIQUE KEY UK_COMPTES_REFERENCES_PLAN_NUMERO (NUMERO),
  KEY IX_COMPTES_REFERENCES_PLAN_NUMERO (NUMERO)
) ENGINE=InnoDB;

-- A root is a number prefix: every reference account whose number begins with it receives the root's
-- functions, and its authorisations except for the two exception numbers.
CREATE TABLE RACINES (
  RACINE_ID          INT         NOT NULL,
  RACINE             VARCHAR(10) NOT NULL,
  RACINE_EXCEPTION_1 VARCHAR(10) NULL,
  RACINE_EXCEPTION_2 VARCHAR(10) NULL,
  COMPTE_VAVUV_ID    INT         NULL,
  PRIMARY KEY (RACINE_ID),
  KEY IX_RACINES_RACINE (RACINE)
) ENGINE=InnoDB;

CREATE TABLE FONCTION_RACINE (
  RACINE_ID   INT         NOT NULL,
  FONCTION_ID VARCHAR(10) NOT NULL,
  PRIMARY KEY (RACINE_ID, FONCTION_ID),
  KEY IX_FONCTION_RACINE_FONCTION (FONCTION_ID),
  CONSTRAINT FK_FONCTION_RACINE_RACINE FOREIGN KEY (RACINE_ID) REFERENCES RACINES (RACINE_ID)
) ENGINE=InnoDB;

CREATE TABLE AUTORISE_RACINE (
  RACINE_ID       INT         NOT NULL,
  AUTORISATION_ID VARCHAR(10) NOT NULL,
  PRIMARY KEY (RACINE_ID, AUTORISATION_ID),
  KEY IX_AUTORISE_RACINE_AUTORISATION (AUTORISATION_ID),
  CONSTRAINT FK_AUTORISE_RACINE_RACINE FOREIGN KEY (RACINE_ID) REFERENCES RACINES (RACINE_ID)
) ENGINE=InnoDB;

-- ---- establishment accounts ----
-- SUBDIVISION "N": the reference account itself; "O": one of its subdivisions.
-- COMPTE_LIAISON: the liaison account assigned to the account (compte d'affectation).
-- The foreign keys are what tells a used account: a row that still refers to an account makes its
-- deletion fail (error 1451), which the chart reads as "already used". The few columns naming an
-- account that cannot hold a key (integers narrower than its id, 0 for none) the chart looks at
-- itself before deleting.
-- An establishment's general-accounting accounts.
CREATE TABLE COMPTES_CG (
  COMPTE_CG_ID        BIGINT       NOT NULL,
  ETABLISSEMENT_ID    VARCHAR(8)   NOT NULL,
  COMPTE_REFERENCE_ID INT          NULL,
  NUMERO              VARCHAR(15)  NOT NULL,
  LIBELLE             VARCHAR(100) NOT NULL DEFAULT '',
  CLASSE              CHAR(1)      NULL,
  SUBDIVISION         CHAR(1)      NOT NULL DEFAULT 'N',
  TELEPAIEMENT        CHAR(1)      NOT NULL DEFAULT 'N',
  COMPTE_LIAISON      BIGINT       NULL,
  PRIMARY KEY (COMPTE_CG_ID),
  UNIQUE KEY UK_COMPTES_CG_NUMERO (ETABLISSEMENT_ID, NUMERO),
  KEY IX_COMPTES_CG_ETABLISSEMENT (ETABLISSEMENT_ID, NUMERO),
  KEY IX_COMPTES_CG_REFERENCE (COMPTE_REFERENCE_ID),
  KEY IX_COMPTES_CG_LIAISON (COMPTE_LIAISON),
  CONSTRAINT FK_COMPTES_CG_ETABLISSEMENT FOREIGN KEY (ETABLISSEMENT_ID)
      REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID),
  CONSTRAINT FK_COMPTES_CG_LIAISON FOREIGN KEY (COMPTE_LIAISON) REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT FK_COMPTES_CG_REFERENCE FOREIGN KEY (COMPTE_REFERENCE_ID)
      REFERENCES COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID)
) ENGINE=InnoDB;

-- ---- entries ----
-- NUMERO_BROUILLARD: draft number, 0 once validated. NUMERO_ECRITURE: 0 or null while a draft.
-- ORIGINE: OC current operation, BE opening balance, OR/PT/EN automatic entries.
-- IX_ECRITURES_BROUILLARD: the drafts of an establishment's values (entry number 0 or null) in draft order.
-- VALEURS "G" general values, "I" inactive values; a draft has no NUMERO_ECRITURE (null or 0).
-- The journal of an entry (null while it waits for one) and the card of a line (null while it waits).
CREATE TABLE ECRITURES (
  ECRITURE_ID        BIGINT     NOT NULL,
  ETABLISSEMENT_ID   VARCHAR(8) NOT NULL,
  NUMERO_BROUILLARD  INT        NULL,
  NUMERO_ECRITURE    INT        NULL,
  VALEURS            CHAR(1)    NOT NULL DEFAULT 'G',
  DATE_VALIDATION    DATE       NULL,
  ORIGINE            VARCHAR(3) NULL,
  DATE_SAISIE        DATE       NULL,
  BILAN_ENTREE       CHAR(1)    NOT NULL DEFAULT 'N',
  JOURNAL_GENERAL_ID BIGINT     NULL, -- for the journals
  PRIMARY KEY (ECRITURE_ID),
  KEY IX_ECRITURES_ETABLISSEMENT (ETABLISSEMENT_ID, VALEURS),
  KEY IX_ECRITURES_NUMERO (ETABLISSEMENT_ID, VALEURS, NUMERO_ECRITURE),
  KEY IX_ECRITURES_BROUILLARD (ETABLISSEMENT_ID, VALEURS, NUMERO_ECRITURE, NUMERO_BROUILLARD),
  KEY IX_ECRITURES_JOURNAL (JOURNAL_GENERAL_ID),
  CONSTRAINT FK_ECRITURES_ETABLISSEMENT FOREIGN KEY (ETABLISSEMENT_ID)
      REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID),
  CONSTRAINT FK_ECRITURES_JOURNAL FOREIGN KEY (JOURNAL_GENERAL_ID)
      REFERENCES JOURNAUX_GENERAUX (JOURNAL_GENERAL_ID)
) ENGINE=InnoDB;

-- The draft numbers in use, one row per draft (kept by the triggers of ECRITURES): the server itself
-- keeps a draft number unique per establishment and kind of values, whoever writes the entry.
-- A primary key rather than a unique index on ECRITURES: numbers come back to 1 after each session
-- validation, and a unique secondary index that still holds the validated numbers (until the server
-- purges them) makes concurrent inserts of nearby numbers wait on each other, where the primary key
-- only locks the number itself.
CREATE TABLE NUMEROS_BROUILLARD (
  ETABLISSEMENT_ID  VARCHAR(8) NOT NULL,
  VALEURS           CHAR(1)    NOT NULL,
  NUMERO_BROUILLARD INT        NOT NULL,
  ECRITURE_ID       BIGINT     NOT NULL,
  PRIMARY KEY (ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD),
  KEY IX_NUMEROS_BROUILLARD_ECRITURE (ECRITURE_ID)
) ENGINE=InnoDB;

-- A line carries a debit or a credit, the other amount being null. Two lines of one entry never share
-- a number (the line window's "same account entered by another user" is this key's refusal).
-- ORIGINE: the entry's origin, copied and kept by the server (the triggers of 20_ledger routines),
-- never written by the programs: with it IX_LIGNES_ECRITURES_BALANCE holds all that the balance sums
-- read, so the balance reads that index alone, in account order.
-- ECRITURE_ETABLISSEMENT_ID, ECRITURE_VALEURS, ECRITURE_BROUILLARD (the entry's draft number) and
-- EST_BROUILLARD (1 while the entry has no entry number) are the entry's too, kept the same way: the
-- entry list filters and orders on them alone, so IX_LIGNES_ECRITURES_BROUILLARD hands it its first
-- page without reading and sorting every draft line. Their names differ from the entry's columns so
-- that no statement joining both tables becomes ambiguous.
CREATE TABLE LIGNES_ECRITURES (
  LIGNE_ECRITURE_ID         BIGINT        NOT NULL,
  ECRITURE_ID               BIGINT        NOT NULL,
  COMPTE_CG_ID              BIGINT        NULL,
  NUMERO_LIGNE              INT           NULL,
  REFERENCE                 VARCHAR(30)   NULL,
  DEBIT                     DECIMAL(15,4) NULL,
  CREDIT                    DECIMAL(15,4) NULL,
  ORIGINE                   VARCHAR(3)    NULL,
  ECRITURE_ETABLISSEMENT_ID VARCHAR(8)    NULL,
  ECRITURE_VALEURS          CHAR(1)       NULL,
  ECRITURE_BROUILLARD       INT           NULL,
  EST_BROUILLARD            TINYINT       NOT NULL DEFAULT 0,
  FICHE_DE_COMPTE_ID        BIGINT        NULL, -- for the journals
  PRIMARY KEY (LIGNE_ECRITURE_ID),
  UNIQUE KEY UK_LIGNES_ECRITURES_NUMERO (ECRITURE_ID, NUMERO_LIGNE),
  KEY IX_LIGNES_ECRITURES_ECRITURE (ECRITURE_ID),
  KEY IX_LIGNES_ECRITURES_BROUILLARD (ECRITURE_ETABLISSEMENT_ID, ECRITURE_VALEURS, EST_BROUILLARD,
      ECRITURE_BROUILLARD, NUMERO_LIGNE, LIGNE_ECRITURE_ID),
  KEY IX_LIGNES_ECRITURES_COMPTE_DEBIT (COMPTE_CG_ID, DEBIT),
  KEY IX_LIGNES_ECRITURES_COMPTE_CREDIT (COMPTE_CG_ID, CREDIT),
  KEY IX_LIGNES_ECRITURES_BALANCE (COMPTE_CG_ID, ORIGINE, DEBIT, CREDIT),
  KEY IX_LIGNES_ECRITURES_FICHE (FICHE_DE_COMPTE_ID),
  CONSTRAINT FK_LIGNES_ECRITURES_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT FK_LIGNES_ECRITURES_ECRITURE FOREIGN KEY (ECRITURE_ID) REFERENCES ECRITURES (ECRITURE_ID),
  CONSTRAINT FK_LIGNES_ECRITURES_FICHE FOREIGN KEY (FICHE_DE_COMPTE_ID)
      REFERENCES FICHES_DE_COMPTE (FICHE_DE_COMPTE_ID)
) ENGINE=InnoDB;

-- ---- what the session validation writes for its neighbours ----
-- Expenses paid before authorisation found in validated general-values entries: MENUE_DIVERSE "M"
-- petty expenses, "D" miscellaneous expenses; NATURE the reference of the treasury credit line.
-- TRANSFERT_CG_ID stays null until the row is sent to the budget program. The accountant completes
-- the waiting rows with the service charged (SERVICES.SERVICE_ID), the expense account by nature
-- (COMPTES_CG; null or 0 while not given) and a comment.
CREATE TABLE ECRITURES_DAO (
  ECRITURE_ID     BIGINT      NOT NULL,
  MENUE_DIVERSE   CHAR(1)     NOT NULL,
  NATURE          VARCHAR(60) NULL,
  SERVICE         INT         NULL,
  COMPTE_CG_ID    BIGINT      NULL,
  COMMENTAIRE     VARCHAR(40) NULL,
  TRANSFERT_CG_ID BIGINT      NULL,
  PRIMARY KEY (ECRITURE_ID),
  KEY IX_ECRITURES_DAO_TRANSFERT (TRANSFERT_CG_ID),
  CONSTRAINT FK_ECRITURES_DAO_ECRITURE FOREIGN KEY (ECRITURE_ID) REFERENCES ECRITURES (ECRITURE_ID)
) ENGINE=InnoDB;

-- The handovers of the accounting post, one row per handover of an establishment: its parameters, the
-- printed flag of each statutory document (a session validation sends some back to "N") and its state
-- (under way: VALIDEE and PASS_GRP_TERM "N"; validated; closed with its group).
CREATE TABLE PASSATIONS (
  PASSATION_ID              INT          NOT NULL,
  ETABLISSEMENT_ID          VARCHAR(8)   NOT NULL,
  MOTIF                     CHAR(1)      NULL,     -- 'C' change of accountant, 'A' change of map, 'O' opening
  DATE_REMISE_SERVICE       DATETIME     NULL,
  DATE_JUSTIF_INVENTAIRE    DATE         NULL,
  DATE_DEV_CPT_TITRES       DATE         NULL,
  COMPTABLE_ENTRANT         VARCHAR(30)  NULL,
  GRADE_ENTRANT             VARCHAR(20)  NULL,
  GRADE_SORTANT             VARCHAR(20)  NULL,
  AVANCEMENT                VARCHAR(150) NULL,
  DERNIER_MANDAT            INT          NULL,
  DERNIER_BORD_MANDAT       INT          NULL,
  DERNIER_ORDRE_REVERSEMENT INT          NULL,
  DERNIER_BORD_REVERSEMENT  INT          NULL,
  DERNIER_ORDRE_RECETTE     INT          NULL,
  DERNIER_BORD_RECETTE      INT          NULL,
  DERNIER_ORDRE_ANNULL_REC  INT          NULL,
  DERNIER_BORD_ANNULL_REC   INT          NULL,
  ANNEE_ACADEMIE            INT          NULL,
  ANNEE_COLLECTIVITE        INT          NULL,
  ANNEE_JUGE                INT          NULL,
  ANNEE_ETAT                INT          NULL,
  -- Printed flag of each statutory document: 'O' printed, 'N' to print; NULL: not asked (an opening).
  BALANCE_GENERALE          CHAR(1)      NULL DEFAULT 'N',
  BALANCE_INACTIVE          CHAR(1)      NULL DEFAULT 'N',
  INVENTAIRE                CHAR(1)      NULL DEFAULT 'N',
  PV_CAISSE                 CHAR(1)      NULL DEFAULT 'N',
  CONCORDANCE               CHAR(1)      NULL DEFAULT 'N',
  PV_REMISE                 CHAR(1)      NOT NULL DEFAULT 'N',
  VALIDEE                   CHAR(1)      NOT NULL DEFAULT 'N',
  PASS_GRP_TERM             CHAR(1)      NOT NULL DEFAULT 'N',
  -- The establishment while its handover is under way: one handover under way per establishment.
  EN_COURS                  VARCHAR(8)   AS (IF(VALIDEE = 'N' AND PASS_GRP_TERM = 'N', ETABLISSEMENT_ID, NULL)) PERSISTENT,
  PRIMARY KEY (PASSATION_ID),
  UNIQUE KEY UK_PASSATIONS_EN_COURS (EN_COURS),
  KEY IX_PASSATIONS_ETABLISSEMENT (ETABLISSEMENT_ID, VALIDEE, PASS_GRP_TERM)
) ENGINE=InnoDB;
