-- Payments: what the accounting officer pays for an establishment, from their reception (internal
-- ones from the budget program's mandates and advance replenishments, external ones from outside
-- files, manual ones typed in), through validation into draft entries, to their settlement per deposit
-- account. A payment is awaiting validation while the DATE_VALIDATION of its rows is null. A validated
-- row keeps the day and, in DATE_HEURE_VALIDATION, the moment of the run that validated it, which names
-- that run (the lines of one internal payment may be validated by different runs). Validated, a payment
-- waits for its settlement (REGLEMENT_ID) unless deferred (DIFFERER "O") or pour ordre
-- (TYPE_DESTINATAIRE_ID "O", or REGLEMENT "N" on an internal line). Yes/no columns hold "O" or "N".
-- Amounts are DECIMAL(15,4), the precision of the programs' Currency.

-- The origins of payments (reference data): "I" internal, "E" external, "M" manual.
CREATE TABLE ORIGINES_PAIEMENTS (
  ORIGINE_ID CHAR(1)     NOT NULL,
  LIBELLE    VARCHAR(30) NOT NULL,
  PRIMARY KEY (ORIGINE_ID)
) ENGINE=InnoDB;

-- One row per payment of any origin. ETAB_ID is the integer key of the same establishment.
-- DATE_VALIDATION is the moment of the last validation run that validated rows of the payment.
CREATE TABLE PAIEMENTS (
  PAIEMENT_ID      BIGINT     NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8) NOT NULL,
  ORIGINE_ID       CHAR(1)    NOT NULL,
  ETAB_ID          INT        NULL,
  DATE_VALIDATION  DATETIME   NULL,
  PRIMARY KEY (PAIEMENT_ID),
  KEY IX_PAIEMENTS_ETABLISSEMENT (ETABLISSEMENT_ID, ORIGINE_ID),
  KEY IX_PAIEMENTS_VALIDATION (DATE_VALIDATION),
  KEY IX_PAIEMENTS_ORIGINE (ORIGINE_ID),
  CONSTRAINT FK_PAIEMENTS_ETABLISSEMENT FOREIGN KEY (ETABLISSEMENT_ID)
      REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID),
  CONSTRAINT FK_PAIEMENTS_ORIGINE FOREIGN KEY (ORIGINE_ID) REFERENCES ORIGINES_PAIEMENTS (ORIGINE_ID)
) ENGINE=InnoDB;

-- A payment's beneficiary; NUMERO is the beneficiary number: for ORIGINE "C" (created in the general
-- accounts) digits and a check letter, for "O" the budget program's supplier number; "00000A" the
-- miscellaneous creditors. SEPA "O" when the bank details are SEPA ones (RIB then empty). CA_ORDO the
-- turnover with the authorising officer the received mandates carry.
CREATE TABLE BENEFICIAIRES_PAIEMENTS (
  BENEFICIAIRE_PAIEMENT_ID BIGINT        NOT NULL,
  ETABLISSEMENT_ID         VARCHAR(8)    NULL,
  NUMERO                   VARCHAR(10)   NULL,
  CA_ORDO                  DECIMAL(15,4) NOT NULL DEFAULT 0,
  MODE_PAIEMENT_ID         INT           NULL,
  LIBELLE                  VARCHAR(60)   NULL,
  RAISON_SOCIALE           VARCHAR(100)  NOT NULL DEFAULT '',
  ADRESSE1                 VARCHAR(60)   NULL,
  ADRESSE2                 VARCHAR(60)   NULL,
  CODE_POSTAL              VARCHAR(10)   NULL,
  VILLE                    VARCHAR(60)   NULL,
  DOMICILIATION            VARCHAR(60)   NULL,
  ORIGINE                  VARCHAR(10)   NULL,
  RIB                      VARCHAR(30)   NULL,
  IBAN                     VARCHAR(34)   NULL,
  BIC                      VARCHAR(11)   NULL,
  SEPA                     CHAR(1)       NULL,
  PRIMARY KEY (BENEFICIAIRE_PAIEMENT_ID),
  KEY IX_BENEFICIAIRES_PAIEMENTS_NUMERO (NUMERO),
  KEY IX_BENEFICIAIRES_PAIEMENTS_ETABLISSEMENT (ETABLISSEMENT_ID, NUMERO),
  CONSTRAINT FK_BENEFICIAIRES_PAIEMENTS_MODE FOREIGN KEY (MODE_PAIEMENT_ID)
      REFERENCES MODES_PAIEMENTS (MODE_PAIEMENT_ID)
) ENGINE=InnoDB;

-- The payees to which a beneficiary's payments may be sent, each with its own bank details.
CREATE TABLE DESTINATAIRES_PAIEMENTS (
  DESTINATAIRE_PAIEMENT_ID BIGINT       NOT NULL,
  BENEFICIAIRE_PAIEMENT_ID BIGINT       NOT NULL,
  MODE_PAIEMENT_ID         INT          NULL,
  LIBELLE                  VARCHAR(60)  NULL,
  RAISON_SOCIALE           VARCHAR(100) NOT NULL DEFAULT '',
  DOMICILIATION            VARCHAR(60)  NULL,
  VILLE                    VARCHAR(60)  NULL,
  RIB                      VARCHAR(30)  NULL,
  IBAN                     VARCHAR(34)  NULL,
  BIC                      VARCHAR(11)  NULL,
  SEPA                     CHAR(1)      NULL,
  PRIMARY KEY (DESTINATAIRE_PAIEMENT_ID),
  KEY IX_DESTINATAIRES_PAIEMENTS_BENEFICIAIRE (BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE),
  CONSTRAINT FK_DESTINATAIRES_PAIEMENTS_BENEFICIAIRE FOREIGN KEY (BENEFICIAIRE_PAIEMENT_ID)
      REFERENCES BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID),
  CONSTRAINT FK_DESTINATAIRES_PAIEMENTS_MODE FOREIGN KEY (MODE_PAIEMENT_ID)
      REFERENCES MODES_PAIEMENTS (MODE_PAIEMENT_ID)
) ENGINE=InnoDB;

-- One row per internal payment: its beneficiary, the supplier of the mandate (a missing one is refused
-- by the key, which rolls the reception back).
CREATE TABLE PAIEMENTS_ORDO (
  PAIEMENT_ID              BIGINT NOT NULL,
  BENEFICIAIRE_PAIEMENT_ID BIGINT NOT NULL,
  PRIMARY KEY (PAIEMENT_ID),
  KEY IX_PAIEMENTS_ORDO_BENEFICIAIRE (BENEFICIAIRE_PAIEMENT_ID),
  CONSTRAINT FK_PAIEMENTS_ORDO_PAIEMENT FOREIGN KEY (PAIEMENT_ID) REFERENCES PAIEMENTS (PAIEMENT_ID),
  CONSTRAINT FK_PAIEMENTS_ORDO_BENEFICIAIRE FOREIGN KEY (BENEFICIAIRE_PAIEMENT_ID)
      REFERENCES BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID)
) ENGINE=InnoDB;

-- The lines of an internal payment. TYPE_DESTINATAIRE_ID "O" pour ordre, "B" the beneficiary, "D" the
-- payee DESTINATAIRE_PAIEMENT_ID; DIFFERER "O" deferred; MOTIF "CO", "OP", "CA", "AU" or empty;
-- REGLEMENT "O" paid by the settlement's transfer. RIB and DOMICILIATION come from the reception and
-- are replaced, with IBAN, BIC, SEPA and MODE_PAIEMENT_ID, by the payee's data at validation.
-- NUMERO_CERTIFICAT counts per establishment over internal lines and external payments; REGLEMENT_ID
-- the settlement that paid the line, NUMERO_VIREMENT its transfer's rank in that settlement's file.
-- The rows that carry a mode's code keep it from being deleted (error 1451), which the payment-mode
-- list reports as a mode in use.
CREATE TABLE LIGNES_PAIEMENTS (
  LIGNE_PAIEMENT_ID        BIGINT        NOT NULL,
  DATE_VALIDATION          DATE          NULL,
  DATE_HEURE_VALIDATION    DATETIME      NULL,
  PAIEMENT_ID              BIGINT        NULL,
  BENEFICIAIRE_PAIEMENT_ID BIGINT        NULL,
  DESTINATAIRE_PAIEMENT_ID BIGINT        NULL,
  TYPE_DESTINATAIRE_ID     CHAR(1)       NULL,
  RAISON_SOCIALE           VARCHAR(100)  NULL,
  MONTANT                  DECIMAL(15,4) NOT NULL DEFAULT 0,
  COMPTE_CG_ID             BIGINT        NULL,
  REFERENCE                VARCHAR(60)   NULL,
  RIB                      VARCHAR(30)   NULL,
  DOMICILIATION            VARCHAR(60)   NULL,
  IBAN                     VARCHAR(34)   NULL,
  BIC                      VARCHAR(11)   NULL,
  SEPA                     CHAR(1)       NULL,
  MODE_PAIEMENT_ID         INT           NULL,
  DIFFERER                 CHAR(1)       NOT NULL DEFAULT 'N',
  MOTIF                    VARCHAR(2)    NULL,
  REGLEMENT                CHAR(1)       NOT NULL DEFAULT 'N',
  REGLEMENT_ID             BIGINT        NULL,
  NUMERO_CERTIFICAT        INT           NULL,
  NUMERO_VIREMENT          INT           NULL,
  PRIMARY KEY (LIGNE_PAIEMENT_ID),
  KEY IX_LIGNES_PAIEMENTS_PAIEMENT (PAIEMENT_ID, DATE_VALIDATION),
  KEY IX_LIGNES_PAIEMENTS_MODE (MODE_PAIEMENT_ID),
  KEY IX_LIGNES_PAIEMENTS_DESTINATAIRE (DESTINATAIRE_PAIEMENT_ID),
  KEY IX_LIGNES_PAIEMENTS_REGLEMENT (REGLEMENT_ID),
  KEY IX_LIGNES_PAIEMENTS_VALIDATION (DATE_VALIDATION, DIFFERER),
  KEY IX_LIGNES_PAIEMENTS_RUN (DATE_HEURE_VALIDATION),
  CONSTRAINT FK_LIGNES_PAIEMENTS_PAIEMENT FOREIGN KEY (PAIEMENT_ID) REFERENCES PAIEMENTS (PAIEMENT_ID),
  CONSTRAINT FK_LIGNES_PAIEMENTS_BENEFICIAIRE FOREIGN KEY (BENEFICIAIRE_PAIEMENT_ID)
      REFERENCES BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID),
  CONSTRAINT FK_LIGNES_PAIEMENTS_DESTINATAIRE FOREIGN KEY (DESTINATAIRE_PAIEMENT_ID)
      REFERENCES DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID),
  CONSTRAINT FK_LIGNES_PAIEMENTS_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT FK_LIGNES_PAIEMENTS_MODE FOREIGN KEY (MODE_PAIEMENT_ID)
      REFERENCES MODES_PAIEMENTS (MODE_PAIEMENT_ID)
) ENGINE=InnoDB;

-- A payment typed by hand. PAIEMENT_ID is the payment (its PAIEMENTS row); PAIEMENT_MANUEL_ID, the
-- row's own key, holds the same number for the rows the programs write. COMPTE_LIAISON_ID is the
-- account debited, COMPTE_PAIEMENT_ID the one credited; ORDRE_PAIEMENT_ID the payment order that
-- carries it; the bank columns are the payee's snapshot taken at validation.
CREATE TABLE PAIEMENTS_MANUELS (
  PAIEMENT_MANUEL_ID       BIGINT        NOT NULL,
  PAIEMENT_ID              BIGINT        NULL,
  DATE_VALIDATION          DATE          NULL,
  DATE_HEURE_VALIDATION    DATETIME      NULL,
  MODE_PAIEMENT_ID         INT           NULL,
  MONTANT                  DECIMAL(15,4) NOT NULL DEFAULT 0,
  REFERENCE                VARCHAR(60)   NULL,
  BENEFICIAIRE_PAIEMENT_ID BIGINT        NULL,
  DESTINATAIRE_PAIEMENT_ID BIGINT        NULL,
  TYPE_DESTINATAIRE_ID     CHAR(1)       NULL,
  COMPTE_PAIEMENT_ID       BIGINT        NULL,
  COMPTE_LIAISON_ID        BIGINT        NULL,
  NB_PIECES                INT           NULL,
  ORDRE_PAIEMENT_ID        BIGINT        NULL,
  RIB                      VARCHAR(30)   NULL,
  DOMICILIATION            VARCHAR(60)   NULL,
  IBAN                     VARCHAR(34)   NULL,
  BIC                      VARCHAR(11)   NULL,
  SEPA                     CHAR(1)       NULL,
  DIFFERER                 CHAR(1)       NOT NULL DEFAULT 'N',
  REGLEMENT_ID             BIGINT        NULL,
  NUMERO_VIREMENT          INT           NULL,
  PRIMARY KEY (PAIEMENT_MANUEL_ID),
  UNIQUE KEY UK_PAIEMENTS_MANUELS_PAIEMENT (PAIEMENT_ID),
  KEY IX_PAIEMENTS_MANUELS_MODE (MODE_PAIEMENT_ID),
  KEY IX_PAIEMENTS_MANUELS_BENEFICIAIRE (BENEFICIAIRE_PAIEMENT_ID),
  KEY IX_PAIEMENTS_MANUELS_DESTINATAIRE (DESTINATAIRE_PAIEMENT_ID),
  KEY IX_PAIEMENTS_MANUELS_VALIDATION (DATE_VALIDATION, DIFFERER),
  KEY IX_PAIEMENTS_MANUELS_RUN (DATE_HEURE_VALIDATION),
  KEY IX_PAIEMENTS_MANUELS_REGLEMENT (REGLEMENT_ID),
  KEY IX_PAIEMENTS_MANUELS_ORDRE (ORDRE_PAIEMENT_ID),
  CONSTRAINT FK_PAIEMENTS_MANUELS_PAIEMENT FOREIGN KEY (PAIEMENT_ID) REFERENCES PAIEMENTS (PAIEMENT_ID),
  CONSTRAINT FK_PAIEMENTS_MANUELS_MODE FOREIGN KEY (MODE_PAIEMENT_ID)
      REFERENCES MODES_PAIEMENTS (MODE_PAIEMENT_ID),
  CONSTRAINT FK_PAIEMENTS_MANUELS_BENEFICIAIRE FOREIGN KEY (BENEFICIAIRE_PAIEMENT_ID)
      REFERENCES BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID),
  CONSTRAINT FK_PAIEMENTS_MANUELS_DESTINATAIRE FOREIGN KEY (DESTINATAIRE_PAIEMENT_ID)
      REFERENCES DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID),
  CONSTRAINT FK_PAIEMENTS_MANUELS_COMPTE_PAIEMENT FOREIGN KEY (COMPTE_PAIEMENT_ID)
      REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT FK_PAIEMENTS_MANUELS_COMPTE_LIAISON FOREIGN KEY (COMPTE_LIAISON_ID)
      REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

-- One transfer order read from an outside application's file. The *_INITIAL(E) columns keep what was
-- received and never change; the plain ones carry the corrections made while it awaits validation.
-- SEPA "O" from a SEPA file, "N" from a 240-character one. ANNULE "O" keeps it out of validation and
-- settlement (the validation run deletes it). PAIEMENT_EXTERNE_ID, the row's own key, holds the
-- PAIEMENT_ID for the rows the programs write.
CREATE TABLE PAIEMENTS_EXTERNES (
  PAIEMENT_EXTERNE_ID    BIGINT        NOT NULL,
  PAIEMENT_ID            BIGINT        NULL,
  DATE_VALIDATION        DATE          NULL,
  DATE_HEURE_VALIDATION  DATETIME      NULL,
  MONTANT                DECIMAL(15,4) NOT NULL DEFAULT 0,
  MONTANT_INITIAL        DECIMAL(15,4) NOT NULL DEFAULT 0,
  REFERENCE_1            VARCHAR(30)   NULL,
  REFERENCE_2            VARCHAR(30)   NULL,
  DESTINATAIRE           VARCHAR(100)  NULL,
  DESTINATAIRE_INITIAL   VARCHAR(100)  NULL,
  RIB                    VARCHAR(30)   NULL,
  RIB_INITIAL            VARCHAR(30)   NULL,
  DOMICILIATION          VARCHAR(60)   NULL,
  DOMICILIATION_INITIALE VARCHAR(60)   NULL,
  IBAN                   VARCHAR(34)   NULL,
  IBAN_INITIAL           VARCHAR(34)   NULL,
  BIC                    VARCHAR(11)   NULL,
  BIC_INITIAL            VARCHAR(11)   NULL,
  SEPA                   CHAR(1)       NOT NULL DEFAULT 'N',
  SEPA_INITIAL           CHAR(1)       NOT NULL DEFAULT 'N',
  TYPE_DESTINATAIRE_ID   CHAR(1)       NOT NULL DEFAULT 'B',
  COMPTE_PAIEMENT_ID     BIGINT        NULL,
  DIFFERER               CHAR(1)       NOT NULL DEFAULT 'N',
  ANNULE                 CHAR(1)       NOT NULL DEFAULT 'N',
  NUMERO_CERTIFICAT      INT           NULL,
  REGLEMENT_ID           BIGINT        NULL,
  NUMERO_VIREMENT        INT           NULL,
  PRIMARY KEY (PAIEMENT_EXTERNE_ID),
  UNIQUE KEY UK_PAIEMENTS_EXTERNES_PAIEMENT (PAIEMENT_ID),
  KEY IX_PAIEMENTS_EXTERNES_VALIDATION (DATE_VALIDATION, DIFFERER, ANNULE),
  KEY IX_PAIEMENTS_EXTERNES_RUN (DATE_HEURE_VALIDATION),
  KEY IX_PAIEMENTS_EXTERNES_REGLEMENT (REGLEMENT_ID),
  CONSTRAINT FK_PAIEMENTS_EXTERNES_PAIEMENT FOREIGN KEY (PAIEMENT_ID) REFERENCES PAIEMENTS (PAIEMENT_ID),
  CONSTRAINT FK_PAIEMENTS_EXTERNES_COMPTE FOREIGN KEY (COMPTE_PAIEMENT_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

-- The bodies that keep the deposit accounts (COMPTES_DEPOTS.TENEUR_ID): label, 7-character code, IBAN;
-- PREDEFINI "O" for a keeper the suite delivers (the change of year merges keepers onto it).
CREATE TABLE TENEURS_COMPTES (
  TENEUR_ID INT         NOT NULL,
  LIBELLE   VARCHAR(60) NOT NULL DEFAULT '',
  CODIQUE   VARCHAR(7)  NULL,
  IBAN      VARCHAR(34) NULL,
  PREDEFINI CHAR(1)     NOT NULL DEFAULT 'N',
  PRIMARY KEY (TENEUR_ID)
) ENGINE=InnoDB;

-- One settlement of a deposit account. NUMERO runs 1, 2, 3... per establishment owning the deposit
-- account (ETABLISSEMENT_ID, copied from COMPTES_DEPOTS when the settlement is made): the unique key
-- refuses two users giving one number. DATE_REGLEMENT the working date at its creation; INC_JOUR and
-- DATE_XML the rank of its SEPA file within its day and that day.
CREATE TABLE REGLEMENTS (
  REGLEMENT_ID     BIGINT     NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8) NOT NULL,
  NUMERO           INT        NOT NULL,
  DATE_REGLEMENT   DATETIME   NOT NULL,
  COMPTE_DEPOT_ID  INT        NOT NULL,
  INC_JOUR         INT        NULL,
  DATE_XML         DATE       NULL,
  PRIMARY KEY (REGLEMENT_ID),
  UNIQUE KEY UK_REGLEMENTS_NUMERO (ETABLISSEMENT_ID, NUMERO),
  UNIQUE KEY UK_REGLEMENTS_INC_JOUR (DATE_XML, INC_JOUR),
  KEY IX_REGLEMENTS_COMPTE_DEPOT (COMPTE_DEPOT_ID),
  CONSTRAINT FK_REGLEMENTS_ETABLISSEMENT FOREIGN KEY (ETABLISSEMENT_ID)
      REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID),
  CONSTRAINT FK_REGLEMENTS_COMPTE_DEPOT FOREIGN KEY (COMPTE_DEPOT_ID) REFERENCES COMPTES_DEPOTS (COMPTE_DEPOT_ID)
) ENGINE=InnoDB;

-- The Banque de France's days: STATUT "O" open, "F" closed, "I" not known; a day without a row counts
-- as closed for a settlement and as not known for a direct-debit run. Its rows are reference data
-- (data/36_direct_debits.sql); a day carrying a direct-debit due date is never closed.
CREATE TABLE CALENDRIER_BDF (
  DATE_BDF DATE    NOT NULL,
  STATUT   CHAR(1) NOT NULL DEFAULT 'I',
  PRIMARY KEY (DATE_BDF)
) ENGINE=InnoDB;

-- A payment order: the validated manual payments of one liaison account of an establishment, issued
-- together on a slip (BORDEREAUX of ORIGINE 'OP', numbered per establishment). Order numbers go on
-- per establishment across its slips; a number is never given twice on one slip. An order and its
-- slip are created by one issuing run and never change afterwards.
CREATE TABLE ORDRES_PAIEMENTS (
  ORDRE_PAIEMENT_ID BIGINT NOT NULL,
  BORDEREAU_ID      BIGINT NOT NULL,
  NUMERO            INT    NOT NULL,
  PRIMARY KEY (ORDRE_PAIEMENT_ID),
  UNIQUE KEY UK_ORDRES_PAIEMENTS_NUMERO (BORDEREAU_ID, NUMERO),
  CONSTRAINT FK_ORDRES_PAIEMENTS_BORDEREAU FOREIGN KEY (BORDEREAU_ID) REFERENCES BORDEREAUX (BORDEREAU_ID)
) ENGINE=InnoDB;
