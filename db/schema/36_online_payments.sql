-- The payments families made online, as the exchange service sent them: one row per payment number
-- ENC_ID of an establishment (ETAB_ID 0 when the service named an establishment this base does not
-- know), with the reception that recorded it. NUMERO_CREANCE is the receivable number as sent,
-- matched on the number alone; DATE_SAISIE the payment's own date and time.
CREATE TABLE TELEPAIEMENTS (
  TELEPAIEMENT_ID BIGINT        NOT NULL,
  RECEPTION_ID    BIGINT        NOT NULL,
  ENC_ID          INT           NOT NULL,
  ETAB_ID         INT           NOT NULL DEFAULT 0,
  NUMERO_CREANCE  VARCHAR(13)   NOT NULL DEFAULT '',
  ELEVE           VARCHAR(30)   NOT NULL DEFAULT '',
  OBJET           VARCHAR(30)   NOT NULL DEFAULT '',
  MONTANT         DECIMAL(15,4) NOT NULL,
  TIREUR          VARCHAR(30)   NOT NULL DEFAULT '',
  DATE_SAISIE     DATETIME      NULL,
  PRIMARY KEY (TELEPAIEMENT_ID),
  UNIQUE KEY UK_TELEPAIEMENTS_PAIEMENT (ETAB_ID, ENC_ID),
  KEY IX_TELEPAIEMENTS_CREANCE (NUMERO_CREANCE, ETAB_ID),
  KEY IX_TELEPAIEMENTS_RECEPTION (RECEPTION_ID),
  CONSTRAINT CK_TELEPAIEMENTS_MONTANT CHECK (MONTANT > 0)
) ENGINE=InnoDB;

-- The establishments (by UAI) taking part in the online payments' trial before every school may.
CREATE TABLE ETABS_EXPERIMENTATEURS (
  UAI VARCHAR(8) NOT NULL,
  PRIMARY KEY (UAI)
) ENGINE=InnoDB;
