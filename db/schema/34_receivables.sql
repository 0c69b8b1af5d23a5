-- ---- receivables and recovery ----
-- A receivable: what never changes after its creation (number, date, origin, establishment, quarter,
-- exercise) and the amount collected so far; what may change lives in its versions. ORIGINE: "1" pupil,
-- "2" revenue, "3" reversal, "4" external revenue, "5" invoice for services. EN_ATTENTE "O" while a
-- received receivable waits for an account in the pending list. NUMERO_SAISIE: entry number of a
-- receivable typed by hand (one series for the whole base), null for a received one. Empty values are
-- stored as null; NUMERO is not unique (travel receivables of one pupil share a prefix, a credit note
-- takes its invoice's number).
CREATE TABLE CREANCES (
  CREANCE_ID              BIGINT        NOT NULL,
  NUMERO                  VARCHAR(20)   NULL,
  DATE_CREANCE            DATE          NULL,
  TRIMESTRE_ID            INT           NULL,
  ORIGINE                 CHAR(1)       NULL,
  NUMERO_ELEVE            VARCHAR(20)   NULL,
  ETABLISSEMENT_ID        VARCHAR(8)    NOT NULL,
  EN_ATTENTE              CHAR(1)       NOT NULL DEFAULT 'N',
  EXERCICE                INT           NULL,
  NUMERO_SAISIE           INT           NULL,
  MONTANT_REALISE         DECIMAL(15,4) NOT NULL DEFAULT 0,
  ORDRE_RECOUVREMENT_ID   BIGINT        NULL,
  NATURE                  VARCHAR(60)   NULL,
  OPERATION_BUDGETAIRE_ID BIGINT        NULL,
  COMPTE_RECEPTIONNE      VARCHAR(10)   NULL,
  BORDEREAU               BIGINT        NULL,
  ORDRE                   INT           NULL,
  FACTURE                 VARCHAR(13)   NULL,
  ETAB_ELEVE              VARCHAR(8)    NULL,
  ANNEE_SCOLAIRE          VARCHAR(9)    NULL,
  CONVENTION              VARCHAR(13)   NULL, -- external revenue: the convention's number
  PRIMARY KEY (CREANCE_ID),
  UNIQUE KEY UK_CREANCES_NUMERO_SAISIE (NUMERO_SAISIE),
  KEY IX_CREANCES_ETABLISSEMENT (ETABLISSEMENT_ID, ORIGINE),
  KEY IX_CREANCES_NUMERO (NUMERO),
  KEY IX_CREANCES_ELEVE (ETABLISSEMENT_ID, NUMERO_ELEVE),
  KEY IX_CREANCES_OPERATION (OPERATION_BUDGETAIRE_ID),
  KEY IX_CREANCES_ATTENTE (EN_ATTENTE, ETABLISSEMENT_ID),
  CONSTRAINT CK_CREANCES_ORIGINE CHECK (ORIGINE IS NULL OR ORIGINE IN ('1', '2', '3', '4', '5')),
  CONSTRAINT CK_CREANCES_EN_ATTENTE CHECK (EN_ATTENTE IN ('O', 'N')),
  CONSTRAINT CK_CREANCES_NUMERO_SAISIE CHECK (NUMERO_SAISIE IS NULL OR NUMERO_SAISIE > 0)
) ENGINE=InnoDB;

-- Versions of a receivable, each on an account (null while the receivable waits for one). Exactly one
-- version of a receivable has ARCHIVE "N" (the current one); a change archives it and inserts the next
-- NO_VERSION (the unique key refuses two users numbering the same version). A reference of 0, an empty
-- text and an empty date are stored as null: RECEPTION_ID is null for a version made by hand,
-- RECETTE_EXT_RECEPT_ID and MEMOIRE_RECEPT_ID when the version comes from no received document,
-- CONSTATATION when the reception gave none. DELAI keeps its time. INFO_NUMERIQUE and INFO_TEXTE are
-- set by the receivable receptions of the online-payment exchange.
CREATE TABLE VERSIONS_CREANCES (
  VERSION_CREANCE_ID    BIGINT        NOT NULL,
  CREANCE_ID            BIGINT        NOT NULL,
  COMPTE_CG_ID          BIGINT        NULL,
  ANNULEE               CHAR(1)       NOT NULL DEFAULT 'N',
  RECEPTION_ID          BIGINT        NULL,
  RECETTE_EXT_RECEPT_ID BIGINT        NULL,
  MEMOIRE_RECEPT_ID     BIGINT        NULL,
  ARCHIVE               CHAR(1)       NOT NULL DEFAULT 'N',
  DATE_VERSION          DATE          NULL,
  MONTANT_TOTAL         DECIMAL(15,4) NOT NULL DEFAULT 0,
  REFERENCE             VARCHAR(60)   NULL,
  DIVISION_ELEVE        VARCHAR(20)   NULL,
  COMMENTAIRE           VARCHAR(255)  NULL,
  DELAI                 DATETIME      NULL,
  DATE_PAIEMENT         DATE          NULL,
  DEBITEUR              VARCHAR(100)  NULL,
  ADRESSE_1             VARCHAR(60)   NULL,
  ADRESSE_2             VARCHAR(60)   NULL,
  CODE_POSTAL           VARCHAR(10)   NULL,
  VILLE                 VARCHAR(60)   NULL,
  NO_VERSION            INT           NOT NULL DEFAULT 1,
  CONSTATATION          INT           NULL,
  INFO_NUMERIQUE        INT           NULL,
  INFO_TEXTE            VARCHAR(10)   NULL,
  AVENANT               INT           NULL, -- external revenue: the amendment's number, and "O" when it
  FIN_CONVENTION        CHAR(1)       NULL, -- ends the convention
  PRIMARY KEY (VERSION_CREANCE_ID),
  KEY IX_VERSIONS_CREANCES_CREANCE (CREANCE_ID, ARCHIVE),
  KEY IX_VERSIONS_CREANCES_COMPTE (COMPTE_CG_ID, ARCHIVE),
  UNIQUE KEY UK_VERSIONS_CREANCES_NO_VERSION (CREANCE_ID, NO_VERSION),
  CONSTRAINT FK_VERSIONS_CREANCES_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT CK_VERSIONS_CREANCES_ANNULEE CHECK (ANNULEE IN ('O', 'N')),
  CONSTRAINT CK_VERSIONS_CREANCES_ARCHIVE CHECK (ARCHIVE IN ('O', 'N')),
  CONSTRAINT CK_VERSIONS_CREANCES_NO_VERSION CHECK (NO_VERSION >= 1)
) ENGINE=InnoDB;

-- Overpayments (trop-perçus): what a reception or a receipt collected beyond what a receivable asks.
-- NUMERO counts per establishment from 1. AVOIR and FACTURE: the external revenue's credit note and
-- invoice that caused it.
CREATE TABLE TROP_PERCUS (
  TROP_PERCU_ID    BIGINT        NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)    NOT NULL,
  NUMERO           INT           NOT NULL,
  MONTANT          DECIMAL(15,4) NOT NULL DEFAULT 0,
  TIREUR           VARCHAR(60)   NULL,
  FACTURE          VARCHAR(13)   NULL,
  AVOIR            BIGINT        NULL,
  COMPTE_CG_ID     BIGINT        NULL,
  DATE_SAISIE      DATE          NULL,
  DATE_VALIDATION  DATE          NULL,
  ECHEANCE_PRELEVEMENT_ID BIGINT NULL, -- for the direct debits: the due date whose run made it
  PRIMARY KEY (TROP_PERCU_ID),
  UNIQUE KEY UK_TROP_PERCUS_NUMERO (ETABLISSEMENT_ID, NUMERO),
  CONSTRAINT FK_TROP_PERCUS_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

-- The steps of the reminder and litigation procedure, and the letters edited for a receivable.
CREATE TABLE ETAPES_CONTENTIEUX (
  ETAPE_CONTENTIEUX_ID INT         NOT NULL,
  LIBELLE              VARCHAR(60) NOT NULL DEFAULT '',
  PRIMARY KEY (ETAPE_CONTENTIEUX_ID)
) ENGINE=InnoDB;

-- The friendly reminders' letter templates: LIBELLE, the template's code in upper case, unique;
-- TEXTE, the letter's body (at most 20 lines), printed as typed. "STANDARD" is the suite's own.
CREATE TABLE LETTRES_RELANCES (
  LETTRE_RELANCE_ID BIGINT      NOT NULL,
  LIBELLE           VARCHAR(30) NOT NULL,
  TEXTE             TEXT        NULL,
  PRIMARY KEY (LETTRE_RELANCE_ID),
  UNIQUE KEY UK_LETTRES_RELANCES_LIBELLE (LIBELLE)
) ENGINE=InnoDB;

-- LETTRE_RELANCE_ID: the template a friendly reminder was printed with; a used template stays.
-- A step is recorded once per receivable.
CREATE TABLE EDITIONS_CONTENTIEUX (
  EDITION_CONTENTIEUX_ID BIGINT NOT NULL,
  CREANCE_ID             BIGINT NOT NULL,
  ETAPE_CONTENTIEUX_ID   INT    NOT NULL,
  DATE_EDITION           DATE   NULL,
  LETTRE_RELANCE_ID      BIGINT NULL,
  PRIMARY KEY (EDITION_CONTENTIEUX_ID),
  UNIQUE KEY UK_EDITIONS_CONTENTIEUX_ETAPE (CREANCE_ID, ETAPE_CONTENTIEUX_ID),
  KEY IX_EDITIONS_CONTENTIEUX_CREANCE (CREANCE_ID),
  KEY IX_EDITIONS_CONTENTIEUX_LETTRE (LETTRE_RELANCE_ID),
  CONSTRAINT FK_EDITIONS_CONTENTIEUX_LETTRE FOREIGN KEY (LETTRE_RELANCE_ID)
      REFERENCES LETTRES_RELANCES (LETTRE_RELANCE_ID),
  CONSTRAINT FK_EDITIONS_CONTENTIEUX_CREANCE FOREIGN KEY (CREANCE_ID) REFERENCES CREANCES (CREANCE_ID),
  CONSTRAINT FK_EDITIONS_CONTENTIEUX_ETAPE FOREIGN KEY (ETAPE_CONTENTIEUX_ID)
      REFERENCES ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID)
) ENGINE=InnoDB;

-- Coded parameters listed by type; PAR_TYPE 'ORIGINE' gives the receivable origins the lists show.
CREATE TABLE PARAMETRES (
  PAR_TYPE   VARCHAR(20) NOT NULL,
  PAR_CODE   VARCHAR(10) NOT NULL,
  PAR_VALEUR VARCHAR(60) NOT NULL DEFAULT '',
  PRIMARY KEY (PAR_TYPE, PAR_CODE)
) ENGINE=InnoDB;

-- The pupils of an establishment, by their internal number; DEBITEUR_ID: the responsible person.
CREATE TABLE ELEVES (
  ELEVE_ID         BIGINT      NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)  NOT NULL,
  NUMERO           VARCHAR(20) NOT NULL, -- five digits, or more when the student records give more
  NOM              VARCHAR(60) NOT NULL DEFAULT '',
  PRENOM           VARCHAR(60) NULL,
  DEBITEUR_ID      BIGINT      NULL,
  QUALITE_ELEVE_ID    VARCHAR(3) NULL, -- for the direct debits: the quality and income category
  CATEGORIE_REVENU_ID INT        NULL, -- that price the pupil (-1: no category chosen)
  PRIMARY KEY (ELEVE_ID),
  UNIQUE KEY UK_ELEVES_NUMERO (ETABLISSEMENT_ID, NUMERO),
  KEY IX_ELEVES_DEBITEUR (DEBITEUR_ID)
) ENGINE=InnoDB;

-- The receivable versions sent to the online-payment service, by the transfer that carried them:
-- REALISE_TOTAL the receivable's realised amount when sent, REALISE_TP the online payments recorded
-- under its number by then, PRELEVEMENT "O" when it is collected by direct debit.
CREATE TABLE TRANSFERTS_TP (
  TRANSFERT_CG_ID    BIGINT        NOT NULL,
  VERSION_CREANCE_ID BIGINT        NOT NULL,
  REALISE_TOTAL      DECIMAL(15,4) NOT NULL DEFAULT 0,
  REALISE_TP         DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRELEVEMENT        CHAR(1)       NOT NULL DEFAULT 'N',
  PRIMARY KEY (TRANSFERT_CG_ID, VERSION_CREANCE_ID),
  KEY IX_TRANSFERTS_TP_VERSION (VERSION_CREANCE_ID),
  CONSTRAINT CK_TRANSFERTS_TP_PRELEVEMENT CHECK (PRELEVEMENT IN ('O', 'N'))
) ENGINE=InnoDB;
