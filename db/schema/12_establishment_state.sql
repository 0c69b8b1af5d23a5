-- What the main data module reads, beyond the ledger's and the budget's own tables, to judge an
-- establishment's state (payments and receivables waiting, direct debits, online payment, statements
-- under way) and to build its chart of accounts. The ledger's tables (reference chart, accounts,
-- entries, handovers) are in 20_ledger.sql; the payments' in 33_payments.sql; the tables that shared
-- business objects load and save (receivable versions, receipt lines, debtors, tariffs, income
-- categories) in 30_business_objects.sql; the budget services in 32_budget.sql; the budget operations in
-- 42_budget_lines.sql.

-- ---- chart of accounts ----

-- Authorisations of a reference account: "SUB" may be subdivided, "MVTET", "MVTPJ", "MVTAG" moved by
-- the establishment, by the annexes it supports, by the agency.
CREATE TABLE AUTORISE_COMPTE (
  COMPTE_REFERENCE_ID INT         NOT NULL,
  AUTORISATION_ID     VARCHAR(10) NOT NULL,
  PRIMARY KEY (COMPTE_REFERENCE_ID, AUTORISATION_ID),
  KEY IX_AUTORISE_COMPTE_AUTORISATION (AUTORISATION_ID)
) ENGINE=InnoDB;

-- Functions of a reference account ("INTET", "BACP5", "FRSCO", "CRCON"...).
CREATE TABLE FONCTION_COMPTE (
  COMPTE_REFERENCE_ID INT         NOT NULL,
  FONCTION_ID         VARCHAR(10) NOT NULL,
  PRIMARY KEY (COMPTE_REFERENCE_ID, FONCTION_ID),
  KEY IX_FONCTION_COMPTE_FONCTION (FONCTION_ID)
) ENGINE=InnoDB;

-- ---- reference tables of the periodic verification (delivered with the base, read only) ----

-- Cross-class equalities: each rule compares the debits of the exercise on its debit-side references
-- with the credits of the exercise on its credit-side ones. REGLE "EC" is the rule set the periodic
-- verification reads; CONDITIONS "C" skips a rule whose credit side has no line, "A" ("B") sums the
-- credit (debit) side over a group head and its annexes; SUBDIVISION "O" compares subdivision by
-- subdivision.
CREATE TABLE EGALITES (
  EGALITE_ID  INT          NOT NULL,
  LIBELLE     VARCHAR(100) NOT NULL DEFAULT '',
  CONDITIONS  CHAR(1)      NULL,
  REGLE       VARCHAR(2)   NOT NULL DEFAULT 'EC',
  SUBDIVISION CHAR(1)      NULL,
  PRIMARY KEY (EGALITE_ID),
  KEY IX_EGALITES_REGLE (REGLE, LIBELLE)
) ENGINE=InnoDB;

-- The reference accounts of each side of a rule (the chart's rebuild empties and refills them with
-- the reference chart, so they carry no foreign key to EGALITES).
CREATE TABLE EGALITES_DEBITS (
  EGALITE_ID          INT NOT NULL,
  COMPTE_REFERENCE_ID INT NOT NULL,
  PRIMARY KEY (EGALITE_ID, COMPTE_REFERENCE_ID)
) ENGINE=InnoDB;

CREATE TABLE EGALITES_CREDITS (
  EGALITE_ID          INT NOT NULL,
  COMPTE_REFERENCE_ID INT NOT NULL,
  PRIMARY KEY (EGALITE_ID, COMPTE_REFERENCE_ID)
) ENGINE=InnoDB;

-- Fixed assets and their depreciation accounts, by the beginning of their numbers, in RANG order.
CREATE TABLE DEPRECIATIONS (
  RANG            INT         NOT NULL,
  VALEUR_INITIALE VARCHAR(15) NOT NULL,
  DEPRECIATION    VARCHAR(15) NOT NULL,
  PRIMARY KEY (RANG)
) ENGINE=InnoDB;

-- Stock-variation accounts (class 6 or 7) and the stock reference accounts they move with; a pair
-- delivered twice counts once.
CREATE TABLE STOCKS_ENCOURS (
  NUMERO_CPT_REF      VARCHAR(15) NOT NULL,
  NUMERO_CPT_REF_PLAN VARCHAR(15) NOT NULL,
  KEY IX_STOCKS_ENCOURS_PAIRE (NUMERO_CPT_REF, NUMERO_CPT_REF_PLAN)
) ENGINE=InnoDB;

-- The accounts each establishment (by ETAB_ID) may move.
CREATE TABLE COMPTES_MOUVEMENTES (
  ETAB_ID      INT    NOT NULL,
  COMPTE_CG_ID BIGINT NOT NULL,
  PRIMARY KEY (ETAB_ID, COMPTE_CG_ID),
  KEY IX_COMPTES_MOUVEMENTES_COMPTE (COMPTE_CG_ID)
) ENGINE=InnoDB;

-- ---- entries ----

-- The automatic entries received from the budget program: 81_budget_exchange.sql.

-- ---- budget ----

-- The initial budget's state OPERATIONS_BI: 65_budget_decisions.sql.

-- ---- handovers and closing ----

-- Annual financial statements under way.
CREATE TABLE COMPTES_FINANCIERS (
  COMPTE_FINANCIER_ID INT        NOT NULL,
  ETABLISSEMENT_ID    VARCHAR(8) NOT NULL,
  PRIMARY KEY (COMPTE_FINANCIER_ID),
  KEY IX_COMPTES_FINANCIERS_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- The financial elements an establishment's statements keep from year to year (a ratio, a stock
-- value...), one value per year and code; the change of year carries those of the last years.
CREATE TABLE ELEMENTS_FINANCIERS (
  ANNEE            INT           NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)    NOT NULL,
  CODE             VARCHAR(20)   NOT NULL,
  VALEUR           DECIMAL(19,4) NULL,
  PRIMARY KEY (ANNEE, ETABLISSEMENT_ID, CODE),
  KEY IX_ELEMENTS_FINANCIERS_ETABLISSEMENT (ETABLISSEMENT_ID),
  CONSTRAINT FK_ELEMENTS_FINANCIERS_ETABLISSEMENT FOREIGN KEY (ETABLISSEMENT_ID)
    REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- What a financial statement holds beyond its head, all deleted with it when it must be made again:
-- the staff housing, the special services' closing, the pieces it edits (EDITEE "N": still to edit;
-- PIECE_VURE_ID a row of PIECES_VURE), the balance entries and their lines.
CREATE TABLE LOGEMENTS (
  LOGEMENT_ID         INT NOT NULL,
  COMPTE_FINANCIER_ID INT NOT NULL,
  PRIMARY KEY (LOGEMENT_ID),
  KEY IX_LOGEMENTS_COMPTE_FINANCIER (COMPTE_FINANCIER_ID)
) ENGINE=InnoDB;

CREATE TABLE CLOTURE_EXERCICE_SERV_SPE (
  CLOTURE_EXERCICE_SERV_SPE_ID INT NOT NULL,
  COMPTE_FINANCIER_ID          INT NOT NULL,
  PRIMARY KEY (CLOTURE_EXERCICE_SERV_SPE_ID),
  KEY IX_CLOTURE_EXERCICE_SERV_SPE_COMPTE (COMPTE_FINANCIER_ID)
) ENGINE=InnoDB;

CREATE TABLE EDITES_PIECES (
  COMPTE_FINANCIER_ID INT     NOT NULL,
  PIECE_VURE_ID       INT     NOT NULL,
  EDITEE              CHAR(1) NOT NULL DEFAULT 'N',
  PRIMARY KEY (COMPTE_FINANCIER_ID, PIECE_VURE_ID)
) ENGINE=InnoDB;

CREATE TABLE ECRITURES_SOLDES (
  ECRITURE_SOLDE_ID   INT NOT NULL,
  COMPTE_FINANCIER_ID INT NOT NULL,
  PRIMARY KEY (ECRITURE_SOLDE_ID),
  KEY IX_ECRITURES_SOLDES_COMPTE (COMPTE_FINANCIER_ID)
) ENGINE=InnoDB;

CREATE TABLE LIGNES_ECRITURES_SOLDES (
  LIGNE_ECRITURE_SOLDE_ID INT NOT NULL,
  ECRITURE_SOLDE_ID       INT NOT NULL,
  PRIMARY KEY (LIGNE_ECRITURE_SOLDE_ID),
  KEY IX_LIGNES_ECRITURES_SOLDES_ECRITURE (ECRITURE_SOLDE_ID),
  CONSTRAINT FK_LIGNES_ECRITURES_SOLDES_ECRITURE FOREIGN KEY (ECRITURE_SOLDE_ID)
      REFERENCES ECRITURES_SOLDES (ECRITURE_SOLDE_ID)
) ENGINE=InnoDB;

-- ---- receipts and receivables ----
-- The agency's three terms.
CREATE TABLE TRIMESTRES (
  TRIMESTRE_ID INT  NOT NULL,
  DEBUT        DATE NOT NULL,
  RANG         INT  NULL, -- for the direct debits: the term's order in the exercise
  PRIMARY KEY (TRIMESTRE_ID)
) ENGINE=InnoDB;

-- ---- direct debits ----
-- Establishments taking part in the direct-debit experiment.
CREATE TABLE EXPERIMENTATEURS (
  ETABLISSEMENT_ID VARCHAR(8) NOT NULL,
  PRIMARY KEY (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- Every version of every SEPA mandate of a debtor. ETAT "A" in force, "N" no mandate (bank details
-- only), "M" superseded by a change, "R" revoked, "C" lapsed (14 months and a day unused). ORIGINE "S"
-- signed, "M" migrated from an earlier authorisation, null for an "N" row. RUM: the mandate reference,
-- null when none; one mandate in force per reference (RUM_ACTIF, unique). DATE_UTILISATION: the last
-- direct debit that used it.
CREATE TABLE MANDATS_SEPA (
  MANDAT_SEPA_ID   BIGINT      NOT NULL,
  DEBITEUR_ID      BIGINT      NOT NULL,
  DATE_MANDAT_SEPA DATE        NULL,
  ETAT             CHAR(1)     NOT NULL DEFAULT 'N',
  ORIGINE          CHAR(1)     NULL,
  SIGNATURE        DATE        NULL,
  RUM              VARCHAR(35) NULL,
  TITULAIRE_COMPTE VARCHAR(70) NULL,
  IBAN             VARCHAR(34) NULL,
  BIC              VARCHAR(11) NULL,
  DATE_UTILISATION DATE        NULL,
  DATE_MAJ         DATE        NULL,
  RUM_ACTIF        VARCHAR(35) AS (IF(ETAT = 'A', NULLIF(RUM, ''), NULL)) PERSISTENT,
  PRIMARY KEY (MANDAT_SEPA_ID),
  UNIQUE KEY UK_MANDATS_SEPA_RUM_ACTIF (RUM_ACTIF),
  KEY IX_MANDATS_SEPA_DEBITEUR (DEBITEUR_ID, ETAT),
  CONSTRAINT CK_MANDATS_SEPA_ETAT CHECK (ETAT IN ('A', 'N', 'M', 'R', 'C')),
  CONSTRAINT CK_MANDATS_SEPA_ORIGINE CHECK (ORIGINE IS NULL OR ORIGINE IN ('', 'S', 'M'))
) ENGINE=InnoDB;

-- Due dates of the direct debits; STOP_ALERTE "O" silences the due-date alert for one of them.
-- AVANCE_AJUST "AV" advance, "AJ" adjustment (a quarter TRIMESTRE of the exercise EXERCICE);
-- DATE_LANCEMENT null until a run draws it, with SEPA ("O" a SEPA run) and CREANCIER (the creditor's
-- name the run's files carried).
CREATE TABLE ECHEANCES_PRELEVEMENTS (
  ECHEANCE_PRELEVEMENT_ID BIGINT      NOT NULL,
  ETABLISSEMENT_ID        VARCHAR(8)  NOT NULL,
  DATE_REGLEMENT          DATE        NOT NULL,
  DATE_LANCEMENT          DATE        NULL,
  STOP_ALERTE             CHAR(1)     NULL,
  AVANCE_AJUST            CHAR(2)     NULL,
  TRIMESTRE               INT         NULL,
  EXERCICE                INT         NULL,
  SEPA                    CHAR(1)     NULL,
  CREANCIER               VARCHAR(70) NULL,
  PRIMARY KEY (ECHEANCE_PRELEVEMENT_ID),
  UNIQUE KEY UK_ECHEANCES_PRELEVEMENTS_DATE (ETABLISSEMENT_ID, DATE_REGLEMENT),
  KEY IX_ECHEANCES_PRELEVEMENTS_REGLEMENT (DATE_REGLEMENT)
) ENGINE=InnoDB;

