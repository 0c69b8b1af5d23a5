-- External invoices (revenues billed by the establishment outside the invoices for services) and
-- the credit notes on them. An invoice's budget lines are RECETTES_IMPUTATIONS rows (FACTURE_EXT_ID);
-- a credit note cancels one of those lines through a reduction order. TRANSFERT_ECRITURE_ID is the
-- entries set that sent the document to general accounting, null until then.

-- NUMERO: the invoice number as printed; COMPTE_CL4: the class-4 account the accountant records it on.
-- SERVICE, DOMAINE, ACTIVITE, COMPTE_CL7: the codes as the sending application wrote them (the budget
-- line found for them is the invoice's RECETTES_IMPUTATIONS row). ETAT: 'A' admitted, 'M' to be
-- modified (no budget line was found at reception: no row yet), 'V' validated.
CREATE TABLE FACTURES_EXT (
  FACTURE_EXT_ID        BIGINT        NOT NULL,
  ETABLISSEMENT_ID      VARCHAR(8)    NOT NULL,
  NUMERO                VARCHAR(13)   NOT NULL DEFAULT '',
  ORDRE_RECETTES_ID     BIGINT        NULL,
  MONTANT               DECIMAL(15,4) NOT NULL DEFAULT 0,
  DEBITEUR              VARCHAR(100)  NULL,
  ADRESSE               VARCHAR(60)   NULL,
  CODE_POSTAL           VARCHAR(5)    NULL,
  VILLE                 VARCHAR(40)   NULL,
  DATE_FACTURE          DATE          NULL,
  COMPTE_CL4            VARCHAR(10)   NULL,
  SERVICE               VARCHAR(10)   NULL,
  DOMAINE               VARCHAR(10)   NULL,
  ACTIVITE              VARCHAR(10)   NULL,
  COMPTE_CL7            VARCHAR(10)   NULL,
  ETAT                  CHAR(1)       NOT NULL DEFAULT 'A',
  RECEPTION_ID          INT           NULL,
  NB_PIECES             INT           NOT NULL DEFAULT 0,
  COMMENTAIRE           VARCHAR(100)  NULL,
  TRANSFERT_ECRITURE_ID BIGINT        NULL,
  PRIMARY KEY (FACTURE_EXT_ID),
  KEY IX_FACTURES_EXT_ORDRE (ORDRE_RECETTES_ID),
  KEY IX_FACTURES_EXT_TRANSFERT (ETABLISSEMENT_ID, TRANSFERT_ECRITURE_ID),
  KEY IX_FACTURES_EXT_NUMERO (ETABLISSEMENT_ID, NUMERO),
  KEY IX_FACTURES_EXT_RECEPTION (RECEPTION_ID)
) ENGINE=InnoDB;

CREATE TABLE AVOIRS_EXT (
  AVOIR_EXT_ID           BIGINT        NOT NULL,
  NUMERO                 INT           NOT NULL DEFAULT 0,
  ORDRE_ANNUL_RECETTE_ID BIGINT        NULL,
  RECETTE_IMPUTATION_ID  BIGINT        NULL,
  MONTANT                DECIMAL(15,4) NOT NULL DEFAULT 0,
  DATE_AVOIR             DATE          NULL,
  TRANSFERT_ECRITURE_ID  BIGINT        NULL,
  RECEPTION_ID           INT           NULL, -- the reception that brought it
  NB_PIECES              INT           NOT NULL DEFAULT 0,
  ETAT                   CHAR(1)       NOT NULL DEFAULT 'A', -- 'A' admitted, 'V' validated
  COMMENTAIRE            VARCHAR(100)  NULL,
  PRIMARY KEY (AVOIR_EXT_ID),
  KEY IX_AVOIRS_EXT_ORDRE (ORDRE_ANNUL_RECETTE_ID),
  KEY IX_AVOIRS_EXT_LIGNE (RECETTE_IMPUTATION_ID),
  KEY IX_AVOIRS_EXT_RECEPTION (RECEPTION_ID)
) ENGINE=InnoDB;

-- Training agreements of continuing education, their amendments and their instalments, fed from
-- outside the suite; Pilvo sends the ones carried by an order as a RECEXT set and marks them with its
-- TRANSFERTS_REC_EXT row (GENRE 'R'). EN_ATTENTE 'N': ready to be sent.
CREATE TABLE CONVENTIONS (
  CONVENTION_ID        BIGINT        NOT NULL,
  ETABLISSEMENT_ID     VARCHAR(8)    NOT NULL,
  NUMERO               VARCHAR(13)   NOT NULL DEFAULT '',
  MONTANT              DECIMAL(15,4) NOT NULL DEFAULT 0,
  IMPUTATION_ID        INT           NULL,
  COMPTE_CL4           VARCHAR(10)   NULL,
  DEBITEUR             VARCHAR(100)  NULL,
  ADRESSE              VARCHAR(60)   NULL,
  CODE_POSTAL          VARCHAR(5)    NULL,
  VILLE                VARCHAR(40)   NULL,
  REFERENCE            VARCHAR(60)   NULL,
  EN_ATTENTE           CHAR(1)       NOT NULL DEFAULT 'O',
  ORDRE_RECETTES_ID    BIGINT        NULL,
  RECEPTION_ID         INT           NULL,
  TRANSFERT_REC_EXT_ID BIGINT        NULL,
  PRIMARY KEY (CONVENTION_ID),
  KEY IX_CONVENTIONS_TRANSFERT (ETABLISSEMENT_ID, TRANSFERT_REC_EXT_ID),
  KEY IX_CONVENTIONS_RECEPTION (RECEPTION_ID)
) ENGINE=InnoDB;

-- FIN_CONVENTION 'O': the amendment ends its convention.
CREATE TABLE AVENANTS (
  AVENANT_ID             BIGINT        NOT NULL,
  CONVENTION_ID          BIGINT        NOT NULL,
  NUMERO                 INT           NOT NULL DEFAULT 0,
  MONTANT                DECIMAL(15,4) NOT NULL DEFAULT 0,
  REFERENCE              VARCHAR(60)   NULL,
  FIN_CONVENTION         CHAR(1)       NOT NULL DEFAULT 'N',
  EN_ATTENTE             CHAR(1)       NOT NULL DEFAULT 'O',
  ORDRE_RECETTES_ID      BIGINT        NULL,
  ORDRE_ANNUL_RECETTE_ID BIGINT        NULL,
  RECEPTION_ID           INT           NULL,
  TRANSFERT_REC_EXT_ID   BIGINT        NULL,
  PRIMARY KEY (AVENANT_ID),
  KEY IX_AVENANTS_CONVENTION (CONVENTION_ID),
  KEY IX_AVENANTS_TRANSFERT (TRANSFERT_REC_EXT_ID),
  KEY IX_AVENANTS_RECEPTION (RECEPTION_ID)
) ENGINE=InnoDB;

-- One instalment of a convention or of an amendment (one of the two ids).
CREATE TABLE ECHEANCES (
  ECHEANCE_ID   BIGINT        NOT NULL,
  CONVENTION_ID BIGINT        NULL,
  AVENANT_ID    BIGINT        NULL,
  DATE_ECHEANCE DATE          NULL,
  MONTANT       DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (ECHEANCE_ID),
  KEY IX_ECHEANCES_CONVENTION (CONVENTION_ID),
  KEY IX_ECHEANCES_AVENANT (AVENANT_ID)
) ENGINE=InnoDB;
