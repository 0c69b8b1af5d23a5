-- Receipts of the accounting post: the cheques and other sums received, their lines, the bank
-- branches and towns of the cheques, and what the cash-office program writes of its own receipts
-- that the branch and town lists must respect.

-- The accounts that have cheque remittance slips, and the slip kind of each ("CCP", "BANC",
-- "CARTE", "FARPI"): the receipts of COMPTE_CG_ID go on slips of that kind to the deposit account
-- COMPTE_DEPOT_ID, at most NB_CHEQUES_MAX receipts a slip.
CREATE TABLE BORDEREAUX_CHEQUES (
  BORDEREAU_CHEQUE_ID INT         NOT NULL,
  COMPTE_CG_ID        BIGINT      NULL,
  TYPE_BORDEREAU      VARCHAR(10) NULL,
  NB_CHEQUES_MAX      INT         NULL,
  COMPTE_DEPOT_ID     INT         NULL,
  PRIMARY KEY (BORDEREAU_CHEQUE_ID),
  KEY IX_BORDEREAUX_CHEQUES_COMPTE (COMPTE_CG_ID),
  KEY IX_BORDEREAUX_CHEQUES_DEPOT (COMPTE_DEPOT_ID),
  CONSTRAINT FK_BORDEREAUX_CHEQUES_DEPOT FOREIGN KEY (COMPTE_DEPOT_ID) REFERENCES COMPTES_DEPOTS (COMPTE_DEPOT_ID),
  CONSTRAINT FK_BORDEREAUX_CHEQUES_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

-- One list of bank branches for the whole base. CODE and LIBELLE are stored trimmed and upper-cased;
-- CODE_METROPOLE 'M' Métropole, 'D' DOM, 'T' TOM, 'E' Etranger; ORDRE_TRI 1 for 'M' and 'D', 2 for
-- 'T', 3 otherwise.
CREATE TABLE AGENCES_BANCAIRES (
  AGENCE_BANCAIRE_ID BIGINT      NOT NULL,
  CODE               VARCHAR(5)  NOT NULL,
  LIBELLE            VARCHAR(30) NOT NULL DEFAULT '',
  CODE_METROPOLE     CHAR(1)     NULL,
  ORDRE_TRI          INT         NOT NULL DEFAULT 1,
  PRIMARY KEY (AGENCE_BANCAIRE_ID),
  UNIQUE KEY UK_AGENCES_BANCAIRES_CODE (CODE),
  KEY IX_AGENCES_BANCAIRES_LIBELLE (LIBELLE)
) ENGINE=InnoDB;

-- One list of bank towns for the whole base.
CREATE TABLE VILLES_BANCAIRES (
  VILLE_BANCAIRE_ID BIGINT      NOT NULL,
  CODE              VARCHAR(5)  NOT NULL,
  LIBELLE           VARCHAR(30) NOT NULL DEFAULT '',
  PRIMARY KEY (VILLE_BANCAIRE_ID),
  UNIQUE KEY UK_VILLES_BANCAIRES_CODE (CODE),
  KEY IX_VILLES_BANCAIRES_LIBELLE (LIBELLE)
) ENGINE=InnoDB;

-- The row a new receipt's number is drawn under (CLE 1, made by the first receipt): the workstations
-- saving receipts at once queue for it instead of meeting one another's number.
CREATE TABLE NUMEROTATION_ENCAISSEMENTS (
  CLE TINYINT NOT NULL,
  PRIMARY KEY (CLE)
) ENGINE=InnoDB;

-- A receipt: editable while TYPE_BORDEREAU and DATE_VALIDATION are null, view-only once printed on a
-- cheque slip, gone from the receipt screens once validated. NUMERO is unique in the base (one
-- financial year): two receipts saved at once cannot share it. NUMERO_BORDEREAU, DATE_EDITION and
-- COMPTE_DEPOT_ID belong to the cheque slips, ECHEANCE_PRELEVEMENT_ID to the direct-debit collection.
CREATE TABLE ENCAISSEMENTS_COMPTABLES (
  ENCAISSEMENT_COMPTABLE_ID BIGINT        NOT NULL,
  NUMERO                    INT           NOT NULL,
  ETAB_ID                   INT           NOT NULL,
  COMPTE_CG_ID              BIGINT        NOT NULL,
  MONTANT                   DECIMAL(15,4) NOT NULL DEFAULT 0,
  TIREUR                    VARCHAR(30)   NOT NULL DEFAULT '',
  BORDEREAU                 CHAR(1)       NOT NULL DEFAULT 'N',
  AGENCE_BANCAIRE_ID        BIGINT        NULL,
  VILLE_BANCAIRE_ID         BIGINT        NULL,
  NUMERO_CHEQUE             VARCHAR(15)   NOT NULL DEFAULT '',
  DATE_SAISIE               DATE          NULL,
  DATE_VALIDATION           DATE          NULL,
  TYPE_BORDEREAU            VARCHAR(10)   NULL,
  NUMERO_BORDEREAU          INT           NULL,
  DATE_EDITION              DATETIME      NULL, -- the slip run's date and time, to the second
  COMPTE_DEPOT_ID           INT           NULL,
  ECHEANCE_PRELEVEMENT_ID   BIGINT        NULL,
  PRIMARY KEY (ENCAISSEMENT_COMPTABLE_ID),
  UNIQUE KEY UK_ENCAISSEMENTS_COMPTABLES_NUMERO (NUMERO),
  KEY IX_ENCAISSEMENTS_COMPTABLES_ATTENTE (DATE_VALIDATION, NUMERO),
  KEY IX_ENCAISSEMENTS_COMPTABLES_TIREUR (TIREUR),
  KEY IX_ENCAISSEMENTS_COMPTABLES_AGENCE (AGENCE_BANCAIRE_ID),
  KEY IX_ENCAISSEMENTS_COMPTABLES_VILLE (VILLE_BANCAIRE_ID),
  KEY IX_ENCAISSEMENTS_COMPTABLES_EDITION (TYPE_BORDEREAU, DATE_EDITION),
  CONSTRAINT FK_ENCAISSEMENTS_COMPTABLES_ETAB FOREIGN KEY (ETAB_ID) REFERENCES ETABLISSEMENTS (ETAB_ID),
  CONSTRAINT FK_ENCAISSEMENTS_COMPTABLES_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT FK_ENCAISSEMENTS_COMPTABLES_AGENCE FOREIGN KEY (AGENCE_BANCAIRE_ID)
    REFERENCES AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID),
  CONSTRAINT FK_ENCAISSEMENTS_COMPTABLES_VILLE FOREIGN KEY (VILLE_BANCAIRE_ID)
    REFERENCES VILLES_BANCAIRES (VILLE_BANCAIRE_ID)
) ENGINE=InnoDB;

-- A line of a receipt: it settles a receivable, is booked on an account, or feeds an overpayment
-- ("pour ordre" receipt, TROP_PERCU_ID). A line belongs to one receipt of one kind: an accounting
-- receipt, a régisseur receipt (ENCAISSEMENT_VAVUV_ID, ETAT 'A', 'R' or 'M'), an online-payment
-- receipt (ENCAISSEMENT_TP_ID) or an overpayment. OLDETAB: the establishment the line belonged to
-- before a transfer. VERSION_CREANCE_ID, FICHE_ETAB_ID, FICHE_AGENCE_ID: set by the posting sheets;
-- TRANSFERT_CG_ID by the transfer of external receipts; EDITION_ETAT_ANNEXE, LIBELLE_ETAT_ANNEXE by
-- the annex statements.
-- TRI_*: copies of the collection history's sort keys, so that each of its sorts reads one index of
-- this table in order and a page costs what its lines do: the receipt's establishment, cash-office
-- account ("" for an accounting receipt, "T.P." online, "P.O." pour ordre), number, drawer and payment
-- account's number, the reference (the receivable version's, else the line's), the receivable's
-- origin ("" without) and the liaison account's number (the version's account, else the line's).
-- The routines keep them equal to their sources ("" or 0 when the source is missing); the books
-- check compares them.
CREATE TABLE LIGNES_ENCAISSEMENTS (
  LIGNE_ENCAISSEMENT_ID     BIGINT        NOT NULL,
  CREANCE_ID                BIGINT        NULL,
  VERSION_CREANCE_ID        BIGINT        NULL, -- for the receivables: the version the line was posted on
  RECETTE_EXTERNE           CHAR(1)       NOT NULL DEFAULT 'N',
  FICHE_ETAB_ID             BIGINT        NULL,
  FICHE_AGENCE_ID           BIGINT        NULL,
  ENCAISSEMENT_COMPTABLE_ID BIGINT        NULL,
  ENCAISSEMENT_VAVUV_ID     BIGINT        NULL,
  ENCAISSEMENT_TP_ID        BIGINT        NULL,
  ETAT                      CHAR(1)       NULL,
  COMPTE_CG_ID              BIGINT        NULL,
  MONTANT                   DECIMAL(15,4) NOT NULL DEFAULT 0,
  REFERENCE                 VARCHAR(60)   NULL,
  TROP_PERCU_ID             BIGINT        NULL,
  TRANSFERT_CG_ID           BIGINT        NULL,
  EDITION_ETAT_ANNEXE       CHAR(1)       NULL,
  LIBELLE_ETAT_ANNEXE       VARCHAR(60)   NULL,
  OLDETAB                   VARCHAR(8)    NULL,
  DEBITEUR_ID               BIGINT        NULL, -- for the direct debits: the debtor a run's line collects from
  TRI_ETABLISSEMENT_ID      VARCHAR(8)    NOT NULL DEFAULT '',
  TRI_NUMERO_VAVUV          VARCHAR(15)   NOT NULL DEFAULT '',
  TRI_NUMERO                INT           NOT NULL DEFAULT 0,
  TRI_TIREUR                VARCHAR(60)   NOT NULL DEFAULT '',
  TRI_COMPTE_PAIEMENT       VARCHAR(15)   NOT NULL DEFAULT '',
  TRI_REFERENCE             VARCHAR(60)   NOT NULL DEFAULT '',
  TRI_ORIGINE               CHAR(1)       NOT NULL DEFAULT '',
  TRI_COMPTE_LIAISON        VARCHAR(15)   NOT NULL DEFAULT '',
  PRIMARY KEY (LIGNE_ENCAISSEMENT_ID),
  KEY IX_LIGNES_ENCAISSEMENTS_CREANCE (CREANCE_ID),
  KEY IX_LIGNES_ENCAISSEMENTS_ENCAISSEMENT (ENCAISSEMENT_COMPTABLE_ID),
  KEY IX_LIGNES_ENCAISSEMENTS_TROP_PERCU (TROP_PERCU_ID),
  KEY IX_LIGNES_ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID),
  KEY IX_LIGNES_ENCAISSEMENTS_DEBITEUR (DEBITEUR_ID),
  KEY IX_LIGNES_ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID),
  KEY IX_LIGNES_ENCAISSEMENTS_VERSION (VERSION_CREANCE_ID),
  KEY IX_LIGNES_ENCAISSEMENTS_TRI_ETABLISSEMENT (TRI_ETABLISSEMENT_ID, TRI_NUMERO_VAVUV, TRI_NUMERO),
  KEY IX_LIGNES_ENCAISSEMENTS_TRI_NUMERO (TRI_NUMERO, TRI_ETABLISSEMENT_ID, TRI_NUMERO_VAVUV),
  KEY IX_LIGNES_ENCAISSEMENTS_TRI_REFERENCE (TRI_REFERENCE, TRI_ETABLISSEMENT_ID, TRI_NUMERO_VAVUV, TRI_NUMERO),
  KEY IX_LIGNES_ENCAISSEMENTS_TRI_TIREUR (TRI_TIREUR, TRI_ETABLISSEMENT_ID, TRI_NUMERO_VAVUV, TRI_NUMERO),
  KEY IX_LIGNES_ENCAISSEMENTS_TRI_PAIEMENT (TRI_COMPTE_PAIEMENT, TRI_ETABLISSEMENT_ID, TRI_NUMERO_VAVUV, TRI_NUMERO),
  KEY IX_LIGNES_ENCAISSEMENTS_TRI_ORIGINE (TRI_ORIGINE, TRI_ETABLISSEMENT_ID, TRI_NUMERO_VAVUV, TRI_NUMERO),
  KEY IX_LIGNES_ENCAISSEMENTS_TRI_LIAISON (TRI_COMPTE_LIAISON, TRI_ETABLISSEMENT_ID, TRI_NUMERO_VAVUV, TRI_NUMERO),
  KEY IX_LIGNES_ENCAISSEMENTS_TRI_MONTANT (MONTANT, TRI_ETABLISSEMENT_ID, TRI_NUMERO_VAVUV, TRI_NUMERO),
  CONSTRAINT FK_LIGNES_ENCAISSEMENTS_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

-- What the cash-office program writes of its receipts, as far as the branch and town lists read
-- them: a receipt on a cheque slip (BORDEREAUX_CHEQUES_REGIES, 38_cash_office_closing) carries its
-- BORDEREAU_CHEQUE_VAVUV_ID.
CREATE TABLE RECETTES_REGIES (
  RECETTE_REGIE_ID          BIGINT NOT NULL,
  AGENCE_BANCAIRE_ID        BIGINT NULL,
  VILLE_BANCAIRE_ID         BIGINT NULL,
  BORDEREAU_CHEQUE_VAVUV_ID BIGINT NULL,
  -- the cash-office program's receipt: its operation (pending while its JOURNEE_ID is null), its
  -- number unique per cash office, amount (the sum of its lines), drawer and means
  OPERATION_VAVUV_ID        BIGINT        NULL,
  VAVUV_ID                  INT           NULL,
  NUMERO                    INT           NULL,
  MONTANT                   DECIMAL(15,4) NOT NULL DEFAULT 0,
  TIREUR                    VARCHAR(30)   NOT NULL DEFAULT '',
  DATE_RECETTE              DATE          NULL,
  MOYEN_REGLEMENT_VAVUV_ID  BIGINT        NULL,
  BORDEREAU                 CHAR(1)       NOT NULL DEFAULT 'N',
  NUMERO_CHEQUE             VARCHAR(15)   NOT NULL DEFAULT '',
  DATE_EDITION              DATE          NULL,
  PRIMARY KEY (RECETTE_REGIE_ID),
  UNIQUE KEY UK_RECETTES_REGIES_NUMERO (VAVUV_ID, NUMERO),
  -- for the cash office's collection history: its keys read from the index alone (a cash office's
  -- receipts by number, with what joins them to their operation and means)
  KEY IX_RECETTES_REGIES_HISTORIQUE (VAVUV_ID, NUMERO, OPERATION_VAVUV_ID, MOYEN_REGLEMENT_VAVUV_ID),
  KEY IX_RECETTES_REGIES_OPERATION (OPERATION_VAVUV_ID),
  KEY IX_RECETTES_REGIES_AGENCE (AGENCE_BANCAIRE_ID),
  KEY IX_RECETTES_REGIES_VILLE (VILLE_BANCAIRE_ID)
) ENGINE=InnoDB;

-- The cash offices (régies), named after their holder, unique within the establishment.
-- DATE_HABILITATION, written by the general-accounting program, set once the cash office worked.
-- NUMERO: the cash office's number, the one its transfer folders carry (VAVUV<n>); 0 until given.
CREATE TABLE REGIES (
  VAVUV_ID          INT         NOT NULL,
  ETABLISSEMENT_ID  VARCHAR(8)  NOT NULL,
  REGISSEUR         VARCHAR(30) NOT NULL,
  NUMERO            INT         NOT NULL DEFAULT 0,
  CLOTUREE          CHAR(1)     NOT NULL DEFAULT 'N',
  DATE_HABILITATION DATE        NULL,
  -- for the cash-office program: a temporary authorisation's first and last days, as received
  DATE_DEB_HABILITATION DATE    NULL,
  DATE_FIN_HABILITATION DATE    NULL,
  DUREE             INT         NULL, -- the authorisation's terms, carried into the new year
  OBJET             VARCHAR(100) NULL,
  SUPPLEANT         VARCHAR(30) NULL,
  CAUTION           DECIMAL(15,4) NULL,
  INDEMNITE         DECIMAL(15,4) NULL,
  PRIMARY KEY (VAVUV_ID),
  UNIQUE KEY UK_REGIES_REGISSEUR (ETABLISSEMENT_ID, REGISSEUR),
  KEY IX_REGIES_NUMERO (ETABLISSEMENT_ID, NUMERO),
  CONSTRAINT FK_REGIES_ETABLISSEMENT FOREIGN KEY (ETABLISSEMENT_ID) REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- The receipts part of an authorisation; PERIODICITE_JUSTIF in days.
CREATE TABLE HABILITATIONS_REGIES_RECETTES (
  HABILITATION_VAVUV_ID  BIGINT        NOT NULL,
  COMPTE_HABILITATION_ID BIGINT        NULL,
  COMPTE_SUIVI_ID        BIGINT        NULL,
  PERIODICITE_JUSTIF     INT           NOT NULL DEFAULT 0,
  ENCAISSE_MAX           DECIMAL(15,4) NOT NULL DEFAULT 0,
  FONDS_CAISSE_MAX       DECIMAL(15,4) NOT NULL DEFAULT 0,
  RECETTES_MENSUELLES    DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (HABILITATION_VAVUV_ID),
  CONSTRAINT FK_HABILITATIONS_REGIES_RECETTES_HABILITATION FOREIGN KEY (HABILITATION_VAVUV_ID)
    REFERENCES HABILITATIONS_REGIES (HABILITATION_VAVUV_ID),
  CONSTRAINT FK_HABILITATIONS_REGIES_RECETTES_COMPTE FOREIGN KEY (COMPTE_HABILITATION_ID)
    REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT FK_HABILITATIONS_REGIES_RECETTES_SUIVI FOREIGN KEY (COMPTE_SUIVI_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

-- A journal of a cash office's receipts received by the accounting post: one per authorisation and
-- journal number, so one set cannot be received twice. TOTAL_JOURNAL follows the sum of its
-- receipts' amounts through every correction.
CREATE TABLE RECEPTIONS_VAVUV (
  RECEPTION_VAVUV_ID    BIGINT        NOT NULL,
  HABILITATION_VAVUV_ID BIGINT        NOT NULL,
  NUMERO_JOURNAL        INT           NOT NULL,
  TOTAL_JOURNAL         DECIMAL(15,4) NOT NULL DEFAULT 0,
  DATE_RECEPTION        DATE          NULL,
  PRIMARY KEY (RECEPTION_VAVUV_ID),
  UNIQUE KEY UK_RECEPTIONS_VAVUV_JOURNAL (HABILITATION_VAVUV_ID, NUMERO_JOURNAL),
  CONSTRAINT FK_RECEPTIONS_VAVUV_HABILITATION FOREIGN KEY (HABILITATION_VAVUV_ID)
    REFERENCES HABILITATIONS_REGIES (HABILITATION_VAVUV_ID)
) ENGINE=InnoDB;

-- Posting sheets of receipts: an entry sheet ('FE') posts the receipts of one reception of a cash
-- office; a daily sheet ('FQE', or 'FQEPO' for the pour ordre receipts) those of one establishment at
-- one edition; an online-payment sheet ('FETP') the online receipts of one establishment at one run. NUMERO counts per establishment and type, FQEPO sheets all carry 0: NUMERO_UNIQUE keeps
-- two workstations from giving one number twice. EDITION_ID is shared by every sheet of one edition.
-- The session validation may not date a session before the last sheet printed (DATE_EDITION).
CREATE TABLE FICHES_ENCAISSEMENTS (
  FICHE_ENCAISSEMENT_ID BIGINT     NOT NULL,
  ETABLISSEMENT_ID      VARCHAR(8) NOT NULL,
  DATE_EDITION          DATETIME   NULL,
  NUMERO                INT        NULL,
  TYPE                  VARCHAR(5) NULL,
  VALIDE                CHAR(1)    NOT NULL DEFAULT 'O',
  RECEPTION_VAVUV_ID    BIGINT     NULL,
  EDITION_ID            BIGINT     NULL,
  NUMERO_UNIQUE         INT        AS (IF(TYPE IN ('FE', 'FQE', 'FETP'), NUMERO, NULL)) PERSISTENT,
  PRIMARY KEY (FICHE_ENCAISSEMENT_ID),
  UNIQUE KEY UK_FICHES_ENCAISSEMENTS_NUMERO (ETABLISSEMENT_ID, TYPE, NUMERO_UNIQUE),
  KEY IX_FICHES_ENCAISSEMENTS_ETABLISSEMENT (ETABLISSEMENT_ID, DATE_EDITION),
  KEY IX_FICHES_ENCAISSEMENTS_EDITION (EDITION_ID),
  KEY IX_FICHES_ENCAISSEMENTS_RECEPTION (RECEPTION_VAVUV_ID),
  CONSTRAINT FK_FICHES_ENCAISSEMENTS_RECEPTION FOREIGN KEY (RECEPTION_VAVUV_ID)
    REFERENCES RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID)
) ENGINE=InnoDB;

-- A régisseur receipt awaiting posting while DATE_VALIDATION is null. ETAT 'A' admitted (every line
-- counted in its receivable), 'R' to correct (a line the reception could not count), 'M' changed by
-- the accounting officer.
CREATE TABLE ENCAISSEMENTS_VAVUV (
  ENCAISSEMENT_VAVUV_ID BIGINT        NOT NULL,
  RECEPTION_VAVUV_ID    BIGINT        NOT NULL,
  ETAB_ID               INT           NOT NULL,
  COMPTE_CG_ID          BIGINT        NULL,
  NUMERO                INT           NOT NULL,
  MONTANT               DECIMAL(15,4) NOT NULL DEFAULT 0,
  TIREUR                VARCHAR(60)   NOT NULL DEFAULT '',
  DATE_SAISIE           DATE          NULL,
  ETAT                  CHAR(1)       NOT NULL DEFAULT 'A',
  NUMERO_CHEQUE         VARCHAR(15)   NOT NULL DEFAULT '',
  DATE_VALIDATION       DATE          NULL,
  PRIMARY KEY (ENCAISSEMENT_VAVUV_ID),
  KEY IX_ENCAISSEMENTS_VAVUV_RECEPTION (RECEPTION_VAVUV_ID),
  KEY IX_ENCAISSEMENTS_VAVUV_ATTENTE (ETAB_ID, DATE_VALIDATION),
  CONSTRAINT FK_ENCAISSEMENTS_VAVUV_RECEPTION FOREIGN KEY (RECEPTION_VAVUV_ID)
    REFERENCES RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID),
  CONSTRAINT FK_ENCAISSEMENTS_VAVUV_ETAB FOREIGN KEY (ETAB_ID) REFERENCES ETABLISSEMENTS (ETAB_ID),
  CONSTRAINT FK_ENCAISSEMENTS_VAVUV_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT CK_ENCAISSEMENTS_VAVUV_ETAT CHECK (ETAT IN ('A', 'R', 'M'))
) ENGINE=InnoDB;

-- An online-payment receipt, as far as the posting sheets and the annex statements read it: its
-- establishment, number, dates, payment account and payer; its lines carry ENCAISSEMENT_TP_ID.
CREATE TABLE ENCAISSEMENTS_TP (
  ENCAISSEMENT_TP_ID BIGINT        NOT NULL,
  TELEPAIEMENT_ID    BIGINT        NULL,
  ETAT               CHAR(1)       NOT NULL DEFAULT 'A',
  ETAB_ID            INT           NOT NULL,
  NUMERO             INT           NOT NULL,
  COMPTE_CG_ID       BIGINT        NULL,
  MONTANT            DECIMAL(15,4) NOT NULL DEFAULT 0,
  TIREUR             VARCHAR(60)   NOT NULL DEFAULT '',
  DATE_SAISIE        DATE          NULL,
  DATE_VALIDATION    DATE          NULL,
  PRIMARY KEY (ENCAISSEMENT_TP_ID),
  KEY IX_ENCAISSEMENTS_TP_ATTENTE (ETAB_ID, DATE_VALIDATION),
  UNIQUE KEY UK_ENCAISSEMENTS_TP_PAIEMENT (TELEPAIEMENT_ID),
  CONSTRAINT FK_ENCAISSEMENTS_TP_ETAB FOREIGN KEY (ETAB_ID) REFERENCES ETABLISSEMENTS (ETAB_ID),
  CONSTRAINT FK_ENCAISSEMENTS_TP_COMPTE FOREIGN KEY (COMPTE_CG_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT CK_ENCAISSEMENTS_TP_ETAT CHECK (ETAT IN ('A', 'R', 'M'))
) ENGINE=InnoDB;
