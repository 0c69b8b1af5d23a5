-- The origins of payments, as the payment lists show them.
INSERT INTO ORIGINES_PAIEMENTS (ORIGINE_ID, LIBELLE) VALUES
  ('I', 'Interne'),
  ('E', 'Externe'),
  ('M', 'Manuel');
