-- The labels of the liquidation origins the mandate lists show.
INSERT IGNORE INTO ORIGINES_LIQUIDATIONS (ORIGINE_LIQUIDATION_ID, LIBELLE) VALUES
  ('I', 'Interne'),
  ('M', 'Menues dépenses'),
  ('D', 'Diverses dépenses'),
  ('R', 'Dépenses régisseur'),
  ('P', 'Prestations'),
  ('X', 'Sur extourne'),
  ('E', 'Externe');
