-- The supplier file shared by every establishment: suppliers, the payees an expense of a supplier
-- may be paid to (TIERS, linked with their bank details by RECOUVRE), and what each establishment
-- records of a supplier (FOURNISSEUR_TRAVAILLE_AVEC).

CREATE TABLE FOURNISSEURS (
  FOURNISSEUR_ID                BIGINT      NOT NULL,
  NUMERO                        VARCHAR(6)  NOT NULL DEFAULT '',
  RAISON_SOCIALE                VARCHAR(30) NOT NULL DEFAULT '',
  MODE_PAIEMENT_ID              INT         NULL,
  DOMICILIATION                 VARCHAR(30) NULL,
  RIB                           VARCHAR(30) NULL,
  RIB_OK                        CHAR(1)     NULL,
  SEPA                          CHAR(1)     NULL,
  IBAN                          VARCHAR(34) NULL,
  BIC                           VARCHAR(11) NULL,
  ADRESSE1                      VARCHAR(40) NULL,
  ADRESSE2                      VARCHAR(40) NULL,
  CODE_POSTAL                   VARCHAR(5)  NULL,
  VILLE                         VARCHAR(30) NULL,
  TELEPHONE                     VARCHAR(20) NULL,
  TELECOPIE                     VARCHAR(20) NULL,
  EMAIL                         VARCHAR(60) NULL,
  CONTACT                       VARCHAR(30) NULL,
  COMMENTAIRE                   VARCHAR(60) NULL,
  ALIMENTAIRE                   CHAR(1)     NOT NULL DEFAULT 'N',
  DEMATERIALISE                 CHAR(1)     NOT NULL DEFAULT 'N',
  IDENTIFIANT                   VARCHAR(20) NULL,
  VAVUV_AVANCE                  VARCHAR(10) NULL,
  TRANSFERT_APPLICATION_EXTERNE CHAR(1)     NOT NULL DEFAULT 'N',
  DATE_MAJ                      DATE        NULL,
  DATE_MANDAT                   DATE        NULL,
  PRIMARY KEY (FOURNISSEUR_ID),
  UNIQUE KEY UX_FOURNISSEURS_NUMERO (NUMERO),
  KEY IX_FOURNISSEURS_RAISON_SOCIALE (RAISON_SOCIALE),
  KEY IX_FOURNISSEURS_RIB (RIB),
  KEY IX_FOURNISSEURS_IBAN (IBAN)
) ENGINE=InnoDB;

-- The suppliers' numbers: GEN_ID_FOURNISSEUR() grows from the AUTO_INCREMENT (0 is "00000A", the
-- various creditors, written by the data file); the programs purge all rows but the greatest.
CREATE TABLE gen_numero_fournisseur (
  ID BIGINT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (ID)
) ENGINE=InnoDB;

-- The establishment's own record of a supplier: its threshold setting, its customer reference and
-- the running amounts the expense documents keep. NUMERO (the supplier's code) stays in the key the
-- establishment clean-up uses; FOURNISSEUR_ID is the link the supplier file reads.
-- The suppliers an establishment works with, by supplier number ("00000A": the various creditors).
CREATE TABLE FOURNISSEUR_TRAVAILLE_AVEC (
  ETABLISSEMENT_ID VARCHAR(8)    NOT NULL,
  NUMERO           VARCHAR(10)   NOT NULL,
  FOURNISSEUR_ID   BIGINT        NULL,
  SEUIL            DECIMAL(15,4) NULL,
  REFERENCE_CLIENT VARCHAR(30)   NULL,
  ENGAGE_EN_COURS  DECIMAL(15,4) NOT NULL DEFAULT 0,
  ENGAGE_EXERCICE  DECIMAL(15,4) NOT NULL DEFAULT 0,
  LIQUIDE_EN_COURS DECIMAL(15,4) NOT NULL DEFAULT 0,
  LIQUIDE_EXERCICE DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (ETABLISSEMENT_ID, NUMERO),
  UNIQUE KEY UX_FOURNISSEUR_TRAVAILLE_AVEC (FOURNISSEUR_ID, ETABLISSEMENT_ID)
) ENGINE=InnoDB;

CREATE TABLE TIERS (
  TIERS_ID       BIGINT      NOT NULL,
  RAISON_SOCIALE VARCHAR(30) NOT NULL DEFAULT '',
  VILLE          VARCHAR(30) NULL,
  PRIMARY KEY (TIERS_ID),
  KEY IX_TIERS_RAISON_SOCIALE (RAISON_SOCIALE, VILLE)
) ENGINE=InnoDB;

CREATE TABLE RECOUVRE (
  FOURNISSEUR_ID   BIGINT      NOT NULL,
  TIERS_ID         BIGINT      NOT NULL,
  MODE_PAIEMENT_ID INT         NULL,
  DOMICILIATION    VARCHAR(30) NULL,
  RIB              VARCHAR(30) NULL,
  RIB_OK           CHAR(1)     NULL,
  SEPA             CHAR(1)     NULL,
  IBAN             VARCHAR(34) NULL,
  BIC              VARCHAR(11) NULL,
  PRIMARY KEY (FOURNISSEUR_ID, TIERS_ID),
  KEY IX_RECOUVRE_TIERS (TIERS_ID),
  KEY IX_RECOUVRE_RIB (RIB),
  KEY IX_RECOUVRE_IBAN (IBAN)
) ENGINE=InnoDB;

