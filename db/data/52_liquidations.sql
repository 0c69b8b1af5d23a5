-- The origins of a liquidation and their labels: "I" entered in the program, "M" petty expenses and
-- "D" other expenses paid before authorisation by the accounting officer, "R" expenses of a cash
-- office, "P" liquidations carried over by the year-end reversal, "X" received from outside (never
-- listed). Another file may hold the same rows: the first one written stays.
INSERT IGNORE INTO ORIGINES_LIQUIDATIONS (ORIGINE_LIQUIDATION_ID, LIBELLE, TRI) VALUES
  ('I', 'Interne', 1),
  ('M', 'Menues dépenses', 2),
  ('D', 'DAO comptable', 3),
  ('R', 'DAO régisseur', 4),
  ('P', 'Sur extourne', 5),
  ('X', 'Externe', 6);
