-- Revenues received from outside applications by the budget program (read by the start checks).
CREATE TABLE RECETTES_EXT_RECEPTIONNEES (
  RECETTE_EXT_RECEPTIONNEE_ID BIGINT      NOT NULL,
  facture                     VARCHAR(30) NOT NULL,
  operation_budgetaire_id     BIGINT      NULL,
  etablissement_id            VARCHAR(20) NOT NULL,
  exercice                    INT         NOT NULL,
  avoir                       TINYINT     NOT NULL DEFAULT 0,
  PRIMARY KEY (RECETTE_EXT_RECEPTIONNEE_ID)
) ENGINE=InnoDB;
