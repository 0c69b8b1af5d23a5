-- The kinds of cash-office authorisation.
INSERT INTO TYPES_HABILITATIONS (TYPE_HABILITATION_ID, LIBELLE) VALUES
  ('RR', 'Régie de recettes'),
  ('RA', 'Régie d''avances'),
  ('RRA', 'Régie de recettes et d''avances');
