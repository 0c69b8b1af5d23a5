-- The split of expense documents over the procurement nomenclature: the split lines of a supply
-- order. The fourteen running totals of a nomenclature entry are in 41_references.sql, the thresholds
-- of the forecast versions in 56_procurement_forecast.sql, and each document's split lines with its
-- document (50_commitments, 52_liquidations, 53_dao).

-- The split lines of the documents: a supply order, a commitment, an expense paid before
-- authorisation, a liquidation's assignment; "O" in EPCP for a line on the forecast.
CREATE TABLE APPROV_SUR_MARCHE (
  APPROVISIONNEMENT_ID   INT           NOT NULL,
  NOMENCLATURE_MARCHE_ID INT           NOT NULL,
  EPCP                   CHAR(1)       NOT NULL DEFAULT 'N',
  MONTANT                DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (APPROVISIONNEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP),
  KEY IX_APPROV_SUR_MARCHE_NOMENCLATURE (NOMENCLATURE_MARCHE_ID)
) ENGINE=InnoDB;

