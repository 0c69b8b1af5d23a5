-- The receivable origins the lists show, with their labels in the combos.
INSERT INTO PARAMETRES (PAR_TYPE, PAR_CODE, PAR_VALEUR) VALUES
  ('ORIGINE', '1', 'Elève'),
  ('ORIGINE', '2', 'Recette'),
  ('ORIGINE', '3', 'Reversement'),
  ('ORIGINE', '4', 'Recette externe'),
  ('ORIGINE', '5', 'Recette mémoire');
