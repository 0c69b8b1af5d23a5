-- The direct debits of school fees: what a run records of each debtor, the SEPA files of a day, and
-- the work tables of the pupils import. The debtors, tariffs, qualities and categories are in
-- 30_business_objects.sql, the mandates and due dates in 12_establishment_state.sql, the pupils in
-- 34_receivables.sql and the calendar in 33_payments.sql.

-- One row per debtor and run: M_CALCULE what the run computed, M_PRELEVE what it collected,
-- M_REMBOURSE what it refunded (a refund collects nothing). TYPE_SEQUENCE "F" first, "R" recurrent,
-- "M" first under a migrated mandate, empty when none; MANDAT_SEPA_ID the mandate the collection used
-- (null outside SEPA); TITULAIRE, RIB, DOMICILIATION the bank details of a run outside SEPA; REJET
-- "O" while the collection stands rejected (its REJETS_PRELEVEMENTS row), null otherwise.
CREATE TABLE PRELEVEMENTS (
  PRELEVEMENT_ID          BIGINT        NOT NULL,
  DEBITEUR_ID             BIGINT        NOT NULL,
  ECHEANCE_PRELEVEMENT_ID BIGINT        NOT NULL,
  MANDAT_SEPA_ID          BIGINT        NULL,
  M_CALCULE               DECIMAL(15,4) NOT NULL DEFAULT 0,
  M_PRELEVE               DECIMAL(15,4) NOT NULL DEFAULT 0,
  M_REMBOURSE             DECIMAL(15,4) NOT NULL DEFAULT 0,
  TYPE_SEQUENCE           CHAR(1)       NULL,
  TITULAIRE               VARCHAR(70)   NULL,
  RIB                     VARCHAR(30)   NULL,
  DOMICILIATION           VARCHAR(60)   NULL,
  REJET                   CHAR(1)       NULL,
  PRIMARY KEY (PRELEVEMENT_ID),
  UNIQUE KEY UK_PRELEVEMENTS_DEBITEUR_ECHEANCE (ECHEANCE_PRELEVEMENT_ID, DEBITEUR_ID),
  KEY IX_PRELEVEMENTS_DEBITEUR (DEBITEUR_ID),
  KEY IX_PRELEVEMENTS_MANDAT (MANDAT_SEPA_ID),
  CONSTRAINT FK_PRELEVEMENTS_ECHEANCE FOREIGN KEY (ECHEANCE_PRELEVEMENT_ID)
      REFERENCES ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID),
  CONSTRAINT FK_PRELEVEMENTS_DEBITEUR FOREIGN KEY (DEBITEUR_ID) REFERENCES DEBITEURS (DEBITEUR_ID),
  CONSTRAINT CK_PRELEVEMENTS_MONTANTS CHECK (M_PRELEVE >= 0 AND M_REMBOURSE >= 0)
) ENGINE=InnoDB;

-- A collection's reject, entered by hand: one per collection (the unique key keeps a second user's
-- out). AVANT_APRES_DDR "A" rejected before the settlement date, "P" after; CREANCE_ID the receivable
-- an adjustment reject created; ANNULE_AVANCE_OK "O" when an advance reject took the advance back, "N"
-- when it could not; ECRITURE_ID and ECRITURE_DEPOT_ID the draft entries that took it back (the second
-- in the establishment holding the deposit account, when another holds it), so that a cancellation
-- restores the advance only while they still stand.
CREATE TABLE REJETS_PRELEVEMENTS (
  REJET_PRELEVEMENT_ID BIGINT  NOT NULL,
  PRELEVEMENT_ID       BIGINT  NOT NULL,
  AVANT_APRES_DDR      CHAR(1) NOT NULL,
  CREANCE_ID           BIGINT  NULL,
  ANNULE_AVANCE_OK     CHAR(1) NULL,
  ECRITURE_ID          BIGINT  NULL,
  ECRITURE_DEPOT_ID    BIGINT  NULL,
  PRIMARY KEY (REJET_PRELEVEMENT_ID),
  UNIQUE KEY UK_REJETS_PRELEVEMENTS_PRELEVEMENT (PRELEVEMENT_ID),
  CONSTRAINT FK_REJETS_PRELEVEMENTS_PRELEVEMENT FOREIGN KEY (PRELEVEMENT_ID) REFERENCES PRELEVEMENTS (PRELEVEMENT_ID),
  CONSTRAINT CK_REJETS_PRELEVEMENTS_ETAT CHECK (AVANT_APRES_DDR IN ('A', 'P'))
) ENGINE=InnoDB;

-- The pain.008 files of a day, whoever wrote them: INC_JOUR their rank in the day (the message
-- identifier's counter), unique with the day, so that two runs never give one identifier nor one file
-- name. NOM_FICHIER the name the file took.
CREATE TABLE FICHIERS_PRELEVEMENTS (
  FICHIER_PRELEVEMENT_ID  BIGINT       NOT NULL,
  DATE_FICHIER            DATE         NOT NULL,
  INC_JOUR                INT          NOT NULL,
  ECHEANCE_PRELEVEMENT_ID BIGINT       NOT NULL,
  TYPE_SEQUENCE           CHAR(4)      NOT NULL,
  NOM_FICHIER             VARCHAR(255) NOT NULL,
  PRIMARY KEY (FICHIER_PRELEVEMENT_ID),
  UNIQUE KEY UK_FICHIERS_PRELEVEMENTS_INC_JOUR (DATE_FICHIER, INC_JOUR),
  CONSTRAINT CK_FICHIERS_PRELEVEMENTS_INC_JOUR CHECK (INC_JOUR BETWEEN 1 AND 999)
) ENGINE=InnoDB;

-- The pupils import's reading, one per connection (CONNEXION: the reader's CONNECTION_ID()), emptied
-- before each reading and after its execution: two users importing at once never see each other's rows.
CREATE TABLE W_RESPONSABLES (
  CONNEXION        BIGINT UNSIGNED NOT NULL,
  DEBITEUR_ID      BIGINT       NOT NULL,
  NOM              VARCHAR(60)  NULL,
  PRENOM           VARCHAR(60)  NULL,
  ADRESSE_1        VARCHAR(60)  NULL,
  ADRESSE_2        VARCHAR(60)  NULL,
  CODE_POSTAL      VARCHAR(10)  NULL,
  VILLE            VARCHAR(60)  NULL,
  TITULAIRE_COMPTE VARCHAR(70)  NULL,
  IBAN             VARCHAR(34)  NULL,
  BIC              VARCHAR(11)  NULL,
  MANDAT_SEPA_ID   BIGINT       NULL,
  DOMICILIATION    VARCHAR(60)  NULL,
  COMMENTAIRE      VARCHAR(255) NULL,
  MAJ_IBAN_BIC     CHAR(1)      NULL,
  ANC_IBAN         VARCHAR(34)  NULL,
  ANC_BIC          VARCHAR(11)  NULL,
  KEY IX_W_RESPONSABLES (CONNEXION, DEBITEUR_ID),
  KEY IX_W_RESPONSABLES_IBAN (CONNEXION, IBAN)
) ENGINE=InnoDB;

CREATE TABLE W_ELEVES (
  CONNEXION          BIGINT UNSIGNED NOT NULL,
  ELEVE_ID           BIGINT       NOT NULL,
  QUALITE_ELEVE_ID   VARCHAR(3)   NULL,
  DEBITEUR_ID        BIGINT       NOT NULL DEFAULT 0,
  NUMERO             VARCHAR(20)  NULL,
  NOM                VARCHAR(60)  NULL,
  PRENOM             VARCHAR(60)  NULL,
  MAJ_CODE_CATEGORIE CHAR(1)      NULL,
  ANC_CODE_CATEGORIE VARCHAR(10)  NULL,
  NV_CODE_CATEGORIE  VARCHAR(10)  NULL,
  LIB_CATEGORIE      VARCHAR(60)  NULL,
  PRIMARY KEY (ELEVE_ID),
  KEY IX_W_ELEVES (CONNEXION, DEBITEUR_ID)
) ENGINE=InnoDB;
