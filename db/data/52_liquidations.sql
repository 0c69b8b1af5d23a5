-- The origins of a liquidation and their labels: "I" entered in the program, "M" petty expenses and
-- "D" other expenses paid before authorisation by the accounting officer, "R" expenses of a cash
-- office, "X" definitive liquidations on a reversal credit, "P" liquidations made from the external
-- pay liquidations, "E" received from outside. TRI is the order the lists offer them in.
-- These rows are written here only, and written whole: run again on an older base, the file sets
-- every label and order right.
INSERT INTO ORIGINES_LIQUIDATIONS (ORIGINE_LIQUIDATION_ID, LIBELLE, TRI) VALUES
  ('I', 'Interne', 1),
  ('M', 'Menues dépenses', 2),
  ('D', 'DAO comptable', 3),
  ('R', 'DAO régisseur', 4),
  ('X', 'Sur extourne', 5),
  ('P', 'Liquidations externes', 6),
  ('E', 'Externe', 7)
ON DUPLICATE KEY UPDATE LIBELLE = VALUES(LIBELLE), TRI = VALUES(TRI);
