-- The receivable origins the lists show, with their labels in the combos.
INSERT INTO PARAMETRES (PAR_TYPE, PAR_CODE, PAR_VALEUR) VALUES
  ('ORIGINE', '1', 'Elève'),
  ('ORIGINE', '2', 'Recette'),
  ('ORIGINE', '3', 'Reversement'),
  ('ORIGINE', '4', 'Recette externe'),
  ('ORIGINE', '5', 'Recette mémoire');

-- The kinds of posting sheet whose lines the collection history lists.
INSERT INTO PARAMETRES (PAR_TYPE, PAR_CODE, PAR_VALEUR) VALUES
  ('TYPE_ENCAIS', 'FQE', 'Encaissements comptables'),
  ('TYPE_ENCAIS', 'FQEPO', 'Encaissements pour ordre'),
  ('TYPE_ENCAIS', 'FE', 'Encaissements des régies'),
  ('TYPE_ENCAIS', 'FETP', 'Télépaiements');

-- The suite's own friendly-reminder template, viewed and printed but never changed or removed.
INSERT INTO LETTRES_RELANCES (LETTRE_RELANCE_ID, LIBELLE, TEXTE) VALUES
  (GEN_ID(), 'STANDARD', 'Sauf erreur de notre part, la somme indiquée ci-dessous reste due à ce jour.\nNous vous remercions de bien vouloir en effectuer le règlement dans les meilleurs délais.');
