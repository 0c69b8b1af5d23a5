-- Establishments, their accounting agency, the bodies they belong to, and the deposit accounts on
-- which establishments and cash offices hold funds.

CREATE TABLE MINISTERE (
  MINISTERE_ID   INT          NOT NULL,
  LIBELLE        VARCHAR(100) NOT NULL DEFAULT '',
  LIBELLE_ABREGE VARCHAR(30)  NOT NULL DEFAULT '',
  PRIMARY KEY (MINISTERE_ID)
) ENGINE=InnoDB;

CREATE TABLE ACADEMIES (
  ACADEMIE_ID VARCHAR(3)   NOT NULL,
  LIBELLE     VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (ACADEMIE_ID)
) ENGINE=InnoDB;

CREATE TABLE REGIONS (
  REGION_ID INT          NOT NULL,
  LIBELLE   VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (REGION_ID)
) ENGINE=InnoDB;

-- Merged regions: a collectivity of the old region takes the new one at the change of year.
CREATE TABLE REGROUPEMENT_REGIONS (
  ANCIEN_ID INT NOT NULL,
  NOUVEL_ID INT NOT NULL,
  PRIMARY KEY (ANCIEN_ID),
  KEY IX_REGROUPEMENT_REGIONS_NOUVEL (NOUVEL_ID),
  CONSTRAINT FK_REGROUPEMENT_REGIONS_NOUVEL FOREIGN KEY (NOUVEL_ID) REFERENCES REGIONS (REGION_ID)
) ENGINE=InnoDB;

-- URLBARVEL: the department's address of the online school-fees service.
CREATE TABLE DEPARTEMENTS (
  DEPARTEMENT_ID VARCHAR(3)   NOT NULL,
  LIBELLE        VARCHAR(100) NOT NULL DEFAULT '',
  URLBARVEL      VARCHAR(255) NULL,
  PRIMARY KEY (DEPARTEMENT_ID)
) ENGINE=InnoDB;

-- Local authorities.
CREATE TABLE COLLECTIVITES (
  COLLECTIVITE_ID INT          NOT NULL,
  COLLECTIVITE    VARCHAR(60)  NOT NULL DEFAULT '',
  LIBELLE         VARCHAR(100) NOT NULL DEFAULT '',
  REGION_ID       INT          NULL,
  DEPARTEMENT_ID  VARCHAR(3)   NULL,
  PRIMARY KEY (COLLECTIVITE_ID),
  CONSTRAINT FK_COLLECTIVITES_REGION FOREIGN KEY (REGION_ID) REFERENCES REGIONS (REGION_ID),
  CONSTRAINT FK_COLLECTIVITES_DEPARTEMENT FOREIGN KEY (DEPARTEMENT_ID) REFERENCES DEPARTEMENTS (DEPARTEMENT_ID)
) ENGINE=InnoDB;

-- An establishment, or an accounting agency (AGENCE_ID = ETABLISSEMENT_ID). Flags are "O" or "N".
-- TYPE_STRUCTURE 3: budget annex with separate accounts (SACD). NB_UTIL_LEDRIN and NB_UTIL_VURE count
-- the users of the general-accounting program (on a previous year's base) and of the annual financial
-- statement program working on the establishment.
-- NB_UTIL_PILVO counts the budget-program sessions working on the establishment on a previous year's
-- base; EPCP "O": the establishment follows a procurement forecast.
-- EPCP_CG "O" once general accounting received a procurement forecast; NUM_VERSION_EPCP_CG (0 before
-- the first) and DATE_VERSION_EPCP_CG: the version received last and the date of the board's vote.
-- An establishment without general accounts, or before the agency is named, has no agency.
CREATE TABLE ETABLISSEMENTS (
  ETABLISSEMENT_ID        VARCHAR(8)   NOT NULL,
  ETAB_ID                 INT          NULL,
  AGENCE_ID               VARCHAR(8)   NULL,
  ACADEMIE_ID             VARCHAR(3)   NULL,
  MINISTERE_ID            INT          NULL,
  COLLECTIVITE_ID         INT          NULL,
  PATRONYME               VARCHAR(100) NOT NULL DEFAULT '',
  PATRONYME_ABREGE        VARCHAR(40)  NULL,
  GESTIONNAIRE            VARCHAR(60)  NULL,
  CHEF_ETABLISSEMENT      VARCHAR(60)  NULL,
  COMPTABLE               VARCHAR(60)  NULL,
  LIBELLE_COMPTABLE       VARCHAR(60)  NULL,
  DOMICILIATION           VARCHAR(60)  NULL,
  RIB                     VARCHAR(30)  NULL,
  ADRESSE1                VARCHAR(60)  NULL,
  ADRESSE2                VARCHAR(60)  NULL,
  CODE_POSTAL             VARCHAR(10)  NULL,
  VILLE                   VARCHAR(60)  NULL,
  TELEPHONE               VARCHAR(20)  NULL,
  TELECOPIE               VARCHAR(20)  NULL,
  EMAIL                   VARCHAR(100) NULL,
  NB_FACTURES             INT          NULL,
  COMPTA_GENE             CHAR(1)      NOT NULL DEFAULT 'N',
  COMPTA_BUD              CHAR(1)      NOT NULL DEFAULT 'N',
  ENCAISSEMENTS           CHAR(1)      NULL,
  PAIEMENT_EX_ANT         CHAR(1)      NULL,
  COMPTE_DIVERSES_DEP     INT          NULL,
  COMPTE_MENUES_DEP       INT          NULL,
  COMPTE_SACD             INT          NULL,
  LETTRE_ENCAISSEMENTS    VARCHAR(2)   NULL,
  COMPTE_DEPOT_ID         INT          NULL,
  TYPE_STRUCTURE          SMALLINT     NULL,
  ALERTE_PRELEV           CHAR(1)      NOT NULL DEFAULT 'N',
  CATEGORIE_REVENU        CHAR(1)      NOT NULL DEFAULT 'N',
  NB_UTIL_LEDRIN          INT          NOT NULL DEFAULT 0,
  NB_UTIL_VURE            INT          NOT NULL DEFAULT 0,
  PRELEVEMENT             CHAR(1)      NOT NULL DEFAULT 'N',
  TELEPAIEMENT            CHAR(1)      NOT NULL DEFAULT 'N',
  COMPTE_ETJUM_ID         INT          NULL,
  COMPTE_LIAISON_ETJUM_ID INT          NULL,
  COMPTE_PRLVT            INT          NULL,
  COMPTE_REJET_PRLVT      INT          NULL,
  COMPTE_PAIEMENT         INT          NULL,
  COMPTE_TP_ID            BIGINT       NULL, -- the account online-payment receipts are recorded on
  NUM_MAX_TP              INT          NOT NULL DEFAULT 0, -- last online payment received before this base
  COMPTE_AVANCE           INT          NULL, -- for the direct debits: the debtors' advances,
  COMPTE_REMBOURSEMENT    INT          NULL, -- their refunds,
  PRELEVEMENT_MIN         DECIMAL(15,4) NULL, -- the smallest amount a run collects
  DATE_RECEPT_DEB         DATE         NULL, -- and the last reception of the pupils
  TYPE_SRH                CHAR(1)      NOT NULL DEFAULT 'N',
  NB_UTIL_PILVO           INT          NOT NULL DEFAULT 0, -- for the budget program's start
  EPCP                    CHAR(1)      NOT NULL DEFAULT 'N', -- for the budget program's start
  STAT_JURIDIQUE          SMALLINT     NULL, -- for the budget program's start
  SIRET                   VARCHAR(14)  NULL, -- for the budget program's start
  IBAN                    VARCHAR(34)  NULL, -- for the budget program's start
  BIC                     VARCHAR(11)  NULL, -- for the budget program's start
  EPCP_CG                 CHAR(1)      NOT NULL DEFAULT 'N',
  NUM_VERSION_EPCP_CG     INT          NOT NULL DEFAULT 0,
  DATE_VERSION_EPCP_CG    DATE         NULL,
  VUREN                   CHAR(1)      NOT NULL DEFAULT 'N', -- "O": kept for the annual financial statement only
  GESTION_GLOBALISEE      VARCHAR(3)   NULL,
  PRIMARY KEY (ETABLISSEMENT_ID),
  UNIQUE KEY UK_ETABLISSEMENTS_ETAB_ID (ETAB_ID),
  KEY IX_ETABLISSEMENTS_AGENCE (AGENCE_ID),
  CONSTRAINT FK_ETABLISSEMENTS_ACADEMIE FOREIGN KEY (ACADEMIE_ID) REFERENCES ACADEMIES (ACADEMIE_ID),
  CONSTRAINT FK_ETABLISSEMENTS_COLLECTIVITE FOREIGN KEY (COLLECTIVITE_ID)
      REFERENCES COLLECTIVITES (COLLECTIVITE_ID),
  CONSTRAINT FK_ETABLISSEMENTS_MINISTERE FOREIGN KEY (MINISTERE_ID) REFERENCES MINISTERE (MINISTERE_ID),
  CONSTRAINT FK_ETABLISSEMENTS_COMPTE_TP FOREIGN KEY (COMPTE_TP_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

-- Bank, postal or treasury accounts. MONTANT_MAX is an amount; ICS the SEPA creditor identifier.
CREATE TABLE COMPTES_DEPOTS (
  COMPTE_DEPOT_ID  INT           NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)    NULL,
  RIB              VARCHAR(30)   NULL,
  LIBELLE          VARCHAR(60)   NULL,
  EMETTEUR         VARCHAR(10)   NULL,
  DOMICILIATION    VARCHAR(60)   NULL,
  TENEUR           VARCHAR(60)   NULL,
  TENEUR_ID        INT           NULL,
  ACCORD_TPG       CHAR(1)       NULL,
  CCP_TRESOR       CHAR(1)       NULL,
  MONTANT_MAX      DECIMAL(15,4) NULL,
  IBAN             VARCHAR(34)   NULL,
  BIC              VARCHAR(11)   NULL,
  ICS              VARCHAR(35)   NULL,
  GUICHET_BDF      VARCHAR(5)    NULL, -- for the settlements: the Banque de France branch,
  REMETTANT_BDF    VARCHAR(6)    NULL, -- remitter code
  COMPENSATION_BDF VARCHAR(60)   NULL, -- and clearing label of the bank file
  ICS_UTILISE      CHAR(1)       NULL, -- for the direct debits: "O" once a run used the ICS,
  TITULAIRE        VARCHAR(70)   NULL, -- and the creditor's name their files carry
  PRIMARY KEY (COMPTE_DEPOT_ID),
  KEY IX_COMPTES_DEPOTS_ETABLISSEMENT (ETABLISSEMENT_ID),
  KEY IX_COMPTES_DEPOTS_ICS (ICS)
) ENGINE=InnoDB;

-- The accounting agencies (one row per agency); CCP_ID is the agency's postal deposit account.
CREATE TABLE AGENCES (
  AGENCE_ID VARCHAR(8) NOT NULL,
  CCP_ID    INT        NULL,
  DISQUETTE_BDF CHAR(1) NOT NULL DEFAULT 'N', -- for the reception of automatic entries: pay by treasury disk
  FARPI_ID  INT        NULL,                   -- for the cheque slips: the agency's Farpi treasury account,
  FARPI     CHAR(1)    NOT NULL DEFAULT 'N',    -- 'O' when the agency uses Farpi slips
  -- for the handover of the accounting post: the public-finance representative, the A.F.C.M.
  -- registration that stands in for the accountant's bond, and the bond itself
  REPRESENTANT_TPG VARCHAR(30)   NULL,
  INSCRIT_AFCM     CHAR(1)       NOT NULL DEFAULT 'N',
  NO_AFCM          VARCHAR(10)   NULL,
  DATE_AFCM        DATE          NULL,
  GARANTIE_AFCM    DECIMAL(19,4) NULL,
  CAUTION          DECIMAL(19,4) NULL,
  PRIMARY KEY (AGENCE_ID),
  CONSTRAINT FK_AGENCES_CCP FOREIGN KEY (CCP_ID) REFERENCES COMPTES_DEPOTS (COMPTE_DEPOT_ID)
) ENGINE=InnoDB;

-- A budget annex without documents of its own (SACD_ID) and its support establishment, with the
-- annex's account and link account.
CREATE TABLE SACD_SANS_PJ (
  SACD_ID           VARCHAR(8) NOT NULL,
  ETABLISSEMENT_ID  VARCHAR(8) NOT NULL,
  COMPTE_CG_ID      INT        NULL,
  COMPTE_LIAISON_ID INT        NULL,
  PRIMARY KEY (SACD_ID),
  KEY IX_SACD_SANS_PJ_ETABLISSEMENT (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- Support establishment of a budget annex's service.
CREATE TABLE SACD_SUPPORTS (
  SACD_ID        VARCHAR(8) NOT NULL,
  SUPPORT_ID     VARCHAR(8) NOT NULL,
  COMPTE_SACD_ID BIGINT     NULL, -- the liaison account the paired-establishment parameters gave
  PRIMARY KEY (SACD_ID),
  KEY IX_SACD_SUPPORTS_SUPPORT (SUPPORT_ID),
  CONSTRAINT FK_SACD_SUPPORTS_COMPTE FOREIGN KEY (COMPTE_SACD_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

-- Principal budget of each budget annex.
-- The principal budget's name and the annex's activity code in it.
CREATE TABLE BUDGETS_ANNEXES (
  BUDGET_ANNEXE       VARCHAR(8)   NOT NULL,
  BUDGET_PRINCIPAL    VARCHAR(8)   NOT NULL,
  PATRONYME_PRINCIPAL VARCHAR(100) NULL, -- for the budget program's start
  ACTIVITE_CODE       VARCHAR(10)  NULL, -- for the budget program's start
  ACTIVITE_LIBELLE    VARCHAR(100) NULL,
  PRIMARY KEY (BUDGET_ANNEXE),
  KEY IX_BUDGETS_ANNEXES_PRINCIPAL (BUDGET_PRINCIPAL)
) ENGINE=InnoDB;
