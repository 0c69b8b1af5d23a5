-- The kinds of cash-office authorisation.
INSERT INTO TYPE_HABILITATIONS (TYPE_HABILITATION_ID, LIBELLE) VALUES
  ('RR', 'Régie de recettes'),
  ('RA', 'Régie d''avances'),
  ('RRA', 'Régie de recettes et d''avances');

-- The states of a cash office's official document due.
INSERT INTO ETAT_DOCUMENT (ETAT_ID, LIBELLE) VALUES
  ('A', 'A éditer'),
  ('E', 'Edité'),
  ('R', 'En attente des coordonnées bancaires');
