-- What general accounting receives from the budget program in an entries set: the automatic entries
-- awaiting the accountant, the suppliers and third parties they pay, the invoices for services and
-- the external revenues their revenue orders carry.

-- One automatic entry per line of the set. ETAT_ECRITURE '' waiting, "OK" confirmed, "RC" rejected by
-- the accountant, "RA" rejected on reception with its one-letter reason in REJET. FANUM and FANTNUM
-- number the document and its origin document, so that a correction finds what it corrects. The
-- account columns hold COMPTES_CG ids: proposals the accountant may change before validation.
CREATE TABLE OPERATIONS_BUDGETAIRES (
  OPERATION_BUDGETAIRE_ID   BIGINT        NOT NULL,
  RECEPTION_ID              INT           NULL,
  ETSNUM                    VARCHAR(8)    NOT NULL,
  SERVCODE                  VARCHAR(6)    NULL,
  NCMPTE                    VARCHAR(10)   NULL,
  MONTANT                   DECIMAL(20,4) NOT NULL DEFAULT 0,
  REFECRIT                  VARCHAR(30)   NULL,
  FGNUM                     VARCHAR(6)    NULL,
  FGDOMI                    VARCHAR(30)   NULL,
  FGVIL                     VARCHAR(30)   NULL,
  FGRIB                     VARCHAR(30)   NULL,
  FGSEPA                    CHAR(1)       NULL,
  FGBIC                     VARCHAR(11)   NULL,
  FGIBAN                    VARCHAR(34)   NULL,
  FGRSOC                    VARCHAR(30)   NULL,
  MODPAI                    INT           NULL,
  ECRCOD                    VARCHAR(2)    NULL,
  TYPDAO                    CHAR(1)       NULL,
  TRREF                     VARCHAR(40)   NULL,
  FANUM                     BIGINT        NULL,
  FGHFAC                    DECIMAL(20,4) NULL,
  FTRSOC                    VARCHAR(30)   NULL,
  FTRIB                     VARCHAR(30)   NULL,
  FTSEPA                    CHAR(1)       NULL,
  FTBIC                     VARCHAR(11)   NULL,
  FTIBAN                    VARCHAR(34)   NULL,
  FTDOMI                    VARCHAR(30)   NULL,
  BORD                      VARCHAR(4)    NULL,
  NORD                      VARCHAR(5)    NULL,
  FANTNUM                   BIGINT        NULL,
  FRNCERT                   VARCHAR(5)    NULL,
  C543                      VARCHAR(10)   NULL,
  MONTANT_SUR_EXTOURNE      DECIMAL(20,4) NOT NULL DEFAULT 0,
  DATE_VALIDATION           DATE          NULL,
  ETAT_ECRITURE             VARCHAR(10)   NULL,
  REJET                     VARCHAR(1)    NOT NULL DEFAULT '',
  COMMENTAIRE_REJET         VARCHAR(255)  NULL, -- the accountant's comment on his decision
  DEMATERIALISE             CHAR(1)       NULL,
  NO_FACTURE                VARCHAR(40)   NULL,
  COMPTE_PRISE_EN_CHARGE_ID BIGINT        NULL,
  COMPTE_LIAISON_ID         BIGINT        NULL,
  COMPTE_PAIEMENT_ID        BIGINT        NULL,
  DISQUETTE_BDF             CHAR(1)       NULL,
  PAIEMENT_A_DIFFERER       CHAR(1)       NULL,
  DESTINATAIRE_A_MODIFIER   CHAR(1)       NULL,
  RECONSTITUTION_AVANCE     CHAR(1)       NULL,
  TRANSFERT_CG_ID           INT           NULL, -- for the rejections sent back to the budget program
  TRANSFERT_EXTOURNE        CHAR(1)       NULL, -- "A": to be sent back as a reversal
  PAIEMENT_ID               BIGINT        NULL, -- for the payments: the payment that carries the document
  COMPTE_LIAISON_PAIEMENT_ID BIGINT       NULL, -- for the payments: the liaison account the payment debits
  PRIMARY KEY (OPERATION_BUDGETAIRE_ID),
  KEY IX_OPERATIONS_BUDGETAIRES_ETSNUM (ETSNUM, ETAT_ECRITURE),
  KEY IX_OPERATIONS_BUDGETAIRES_RECEPTION (RECEPTION_ID, ECRCOD),
  KEY IX_OPERATIONS_BUDGETAIRES_DOCUMENT (ETSNUM, ECRCOD, FANUM),
  KEY IX_OPERATIONS_BUDGETAIRES_BORDEREAU (ETSNUM, ECRCOD, BORD), -- the validation run reads a slip at a time
  KEY IX_OPERATIONS_BUDGETAIRES_REFERENCE (ETSNUM, REFECRIT),
  KEY IX_OPERATIONS_BUDGETAIRES_PAIEMENT (PAIEMENT_ID), -- for the payments
  CONSTRAINT FK_OPERATIONS_BUDGETAIRES_RECEPTION FOREIGN KEY (RECEPTION_ID) REFERENCES RECEPTIONS (RECEPTION_ID),
  CONSTRAINT FK_OPERATIONS_BUDGETAIRES_PRISE_EN_CHARGE FOREIGN KEY (COMPTE_PRISE_EN_CHARGE_ID)
    REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT FK_OPERATIONS_BUDGETAIRES_LIAISON FOREIGN KEY (COMPTE_LIAISON_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT FK_OPERATIONS_BUDGETAIRES_PAIEMENT FOREIGN KEY (COMPTE_PAIEMENT_ID) REFERENCES COMPTES_CG (COMPTE_CG_ID),
  CONSTRAINT FK_OPERATIONS_BUDGETAIRES_LIAISON_PAIEMENT FOREIGN KEY (COMPTE_LIAISON_PAIEMENT_ID)
    REFERENCES COMPTES_CG (COMPTE_CG_ID)
) ENGINE=InnoDB;

-- The suppliers the received mandates pay, one row per sending establishment and supplier number,
-- kept as the newest set gave them. A SEPA supplier has its IBAN and no RIB; another its RIB (letters
-- and digits only) and no IBAN.
CREATE TABLE FOURNISSEURS_RECEPTIONNES (
  FOURNISSEUR_RECEPTIONNE_ID BIGINT      NOT NULL,
  ETSNUM                     VARCHAR(8)  NOT NULL,
  FGNUM                      VARCHAR(6)  NOT NULL,
  RECEPTION_ID               INT         NULL,
  FGRSOC                     VARCHAR(30) NULL,
  FGADR1                     VARCHAR(30) NULL,
  FGADR2                     VARCHAR(30) NULL,
  FGCDP                      VARCHAR(5)  NULL,
  FGVIL                      VARCHAR(30) NULL,
  FGCONT                     VARCHAR(30) NULL,
  FGTEL                      VARCHAR(20) NULL,
  FGDATE                     DATE        NULL,
  MODPAI                     INT         NULL,
  FGDOMI                     VARCHAR(30) NULL,
  FGRIB                      VARCHAR(30) NULL,
  FGLIB                      VARCHAR(60) NULL,
  FGCLE                      CHAR(1)     NULL,
  FGFAX                      VARCHAR(20) NULL,
  SEPA                       CHAR(1)     NULL,
  BIC                        VARCHAR(11) NULL,
  IBAN                       VARCHAR(34) NULL,
  PRIMARY KEY (FOURNISSEUR_RECEPTIONNE_ID),
  UNIQUE KEY UK_FOURNISSEURS_RECEPTIONNES (ETSNUM, FGNUM),
  KEY IX_FOURNISSEURS_RECEPTIONNES_RECEPTION (RECEPTION_ID)
) ENGINE=InnoDB;

-- The third parties paid in a supplier's place, one row per establishment, supplier and name.
CREATE TABLE TIERS_RECEPTIONNES (
  TIERS_RECEPTIONNE_ID BIGINT      NOT NULL,
  ETSNUM               VARCHAR(8)  NOT NULL,
  FGNUM                VARCHAR(6)  NOT NULL,
  RECEPTION_ID         INT         NULL,
  FTRSOC               VARCHAR(30) NOT NULL,
  FTRIB                VARCHAR(30) NULL,
  FTDOMI               VARCHAR(30) NULL,
  FTVIL                VARCHAR(30) NULL,
  MODPAI               INT         NULL,
  SEPA                 CHAR(1)     NULL,
  BIC                  VARCHAR(11) NULL,
  IBAN                 VARCHAR(34) NULL,
  PRIMARY KEY (TIERS_RECEPTIONNE_ID),
  UNIQUE KEY UK_TIERS_RECEPTIONNES (ETSNUM, FGNUM, FTRSOC),
  KEY IX_TIERS_RECEPTIONNES_RECEPTION (RECEPTION_ID)
) ENGINE=InnoDB;

-- The invoices for services (NATURE "M") and their rectifying invoices ("R") a revenue entry carries.
CREATE TABLE MEMOIRES_RECEPTIONNES (
  MEMOIRE_RECEPT_ID       BIGINT        NOT NULL,
  OPERATION_BUDGETAIRE_ID BIGINT        NOT NULL,
  ETABLISSEMENT_ID        VARCHAR(8)    NOT NULL,
  NUMERO                  VARCHAR(7)    NULL,
  NATURE                  CHAR(1)       NULL,
  `DATE`                  DATE          NULL,
  MONTANT                 DECIMAL(20,4) NOT NULL DEFAULT 0,
  CLIENT                  VARCHAR(30)   NULL,
  ADRESSE                 VARCHAR(30)   NULL,
  CODE_POSTAL             VARCHAR(5)    NULL,
  VILLE                   VARCHAR(30)   NULL,
  REFERENCE               VARCHAR(30)   NULL,
  PRIMARY KEY (MEMOIRE_RECEPT_ID),
  KEY IX_MEMOIRES_RECEPTIONNES_OPERATION (OPERATION_BUDGETAIRE_ID),
  CONSTRAINT FK_MEMOIRES_RECEPTIONNES_OPERATION FOREIGN KEY (OPERATION_BUDGETAIRE_ID)
      REFERENCES OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID)
) ENGINE=InnoDB;

-- The external invoices (AVOIR 0) and their credit notes (AVOIR n) a revenue entry carries, by year.
-- The start of general accounting warns when an invoice was received twice.
CREATE TABLE RECETTES_EXT_RECEPTIONNEES (
  RECETTE_EXT_RECEPT_ID   BIGINT        NOT NULL,
  FACTURE                 VARCHAR(13)   NOT NULL,
  OPERATION_BUDGETAIRE_ID BIGINT        NULL,
  ETABLISSEMENT_ID        VARCHAR(8)    NOT NULL,
  EXERCICE                INT           NOT NULL,
  AVOIR                   BIGINT        NOT NULL DEFAULT 0,
  SERVICE                 VARCHAR(6)    NULL,
  DOMAINE                 VARCHAR(6)    NULL,
  ACTIVITE                VARCHAR(9)    NULL,
  COMPTE_CL7              VARCHAR(10)   NULL,
  COMPTE_CL4              VARCHAR(10)   NULL,
  MONTANT                 DECIMAL(20,4) NOT NULL DEFAULT 0,
  DEBITEUR                VARCHAR(40)   NULL,
  ADRESSE                 VARCHAR(30)   NULL,
  CODE_POSTAL             VARCHAR(5)    NULL,
  VILLE                   VARCHAR(32)   NULL,
  EXTOURNE                CHAR(1)       NULL,
  TRANSFERT_REC_EXT_ID    BIGINT        NULL, -- the transfer to the adult-education application that sent it
  PRIMARY KEY (RECETTE_EXT_RECEPT_ID),
  KEY IX_RECETTES_EXT_RECEPTIONNEES_FACTURE (ETABLISSEMENT_ID, EXERCICE, FACTURE, AVOIR),
  KEY IX_RECETTES_EXT_RECEPTIONNEES_OPERATION (OPERATION_BUDGETAIRE_ID),
  KEY IX_RECETTES_EXT_RECEPTIONNEES_TRANSFERT (TRANSFERT_REC_EXT_ID),
  CONSTRAINT FK_RECETTES_EXT_RECEPTIONNEES_TRANSFERT FOREIGN KEY (TRANSFERT_REC_EXT_ID)
      REFERENCES TRANSFERTS_REC_EXT (TRANSFERT_REC_EXT_ID)
) ENGINE=InnoDB;

-- The public-procurement forecast as general accounting received it: one row per establishment and
-- heading (CATEGORIE "F" supplies, "S" services, "T" works). A later version sets PREVU and LIBELLE of
-- the headings it lists and PREVU 0 on those it drops; MANDATE is kept as stored.
CREATE TABLE EPCP_CG (
  EPCP_CG_ID       BIGINT        NOT NULL,
  ETABLISSEMENT_ID VARCHAR(8)    NOT NULL,
  CATEGORIE        CHAR(1)       NULL,
  RUBRIQUE         VARCHAR(20)   NOT NULL,
  LIBELLE          VARCHAR(100)  NULL,
  PREVU            DECIMAL(15,4) NOT NULL DEFAULT 0,
  MANDATE          DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (EPCP_CG_ID),
  UNIQUE KEY UK_EPCP_CG_RUBRIQUE (ETABLISSEMENT_ID, RUBRIQUE),
  CONSTRAINT FK_EPCP_CG_ETABLISSEMENT FOREIGN KEY (ETABLISSEMENT_ID) REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID)
) ENGINE=InnoDB;

-- The origin codes of the automatic entries (ECRCOD): their label, their order in the lists and the
-- heading they are grouped under in the printed list of rejections (rows in data/).
CREATE TABLE OPERATIONS_CODES (
  OPERATION_CODE_ID INT         NOT NULL,
  CODE              VARCHAR(2)  NOT NULL,
  ORIGINE           VARCHAR(60) NOT NULL DEFAULT '',
  SOUS_NIVEAU       VARCHAR(60) NOT NULL DEFAULT '',
  PRIMARY KEY (OPERATION_CODE_ID),
  UNIQUE KEY UK_OPERATIONS_CODES_CODE (CODE)
) ENGINE=InnoDB;
