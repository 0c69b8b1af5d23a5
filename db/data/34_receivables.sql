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

-- The titles under which the handover minutes name the documents still to print.
INSERT INTO PARAMETRES (PAR_TYPE, PAR_CODE, PAR_VALEUR) VALUES
  ('PASSATION_ETAT', 'BALGE', 'Balance des comptes de valeurs générales'),
  ('PASSATION_ETAT', 'BALIN', 'Balance des comptes de valeurs inactives'),
  ('PASSATION_ETAT', 'INVAP', 'Inventaire des approvisionnements'),
  ('PASSATION_ETAT', 'PVCAI', 'PV de caisse et de portefeuille'),
  ('PASSATION_ETAT', 'CONCO', 'Etat de concordance'),
  ('PASSATION_ETAT', 'DEVCP', 'Développements de soldes de comptes'),
  ('PASSATION_ETAT', 'DEVCT', 'Développements des comptes de valeurs inactives'),
  ('PASSATION_ETAT', 'JRNVG', 'Journal général des valeurs générales'),
  ('PASSATION_ETAT', 'JRNVI', 'Journal général des valeurs inactives'),
  ('PASSATION_ETAT', 'FCPVG', 'Fiches de comptes des valeurs générales'),
  ('PASSATION_ETAT', 'FCPVI', 'Fiches de comptes des valeurs inactives');
