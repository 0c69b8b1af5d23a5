-- The labels of the revenue orders' origins, in their order of presentation.
INSERT IGNORE INTO ORIGINES_RECETTES (ORIGINE_RECETTE_ID, LIBELLE, TRI) VALUES
  ('I', 'Saisie (hors Extourne)', 1),
  ('X', 'Saisie (sur Extourne)', 2),
  ('M', 'Mémoires', 3),
  ('E', 'Externes', 4),
  ('T', 'Externe (sur Extourne)', 5);
