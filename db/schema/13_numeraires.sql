-- The denominations of each currency: one row per bank note or coin and currency (EXPRESSION "EUR" the
-- euro, "TOM" the Pacific franc, whole francs). Reference data; a cash count names its rows.
CREATE TABLE NUMERAIRES (
  NUMERAIRE_ID    INT           NOT NULL,
  BILLET_PIECE    CHAR(1)       NOT NULL,  -- 'B' bank note, 'P' coin
  VALEUR_UNITAIRE DECIMAL(19,4) NOT NULL,
  EXPRESSION      VARCHAR(3)    NOT NULL,
  PRIMARY KEY (NUMERAIRE_ID),
  UNIQUE KEY UK_NUMERAIRES_VALEUR (EXPRESSION, VALEUR_UNITAIRE),
  CONSTRAINT FK_NUMERAIRES_EXPRESSION FOREIGN KEY (EXPRESSION) REFERENCES EXPRESSIONS_EURO (EXPRESSION_EURO_ID)
) ENGINE=InnoDB;
