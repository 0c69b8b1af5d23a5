-- The accountant's reasons for rejecting a document.
INSERT IGNORE INTO MOTIFS_REJETS (MOTIF_REJET_ID, LIBELLE) VALUES
  ('D', 'Dépassement de crédits'),
  ('I', 'Imputation Incorrecte'),
  ('R', 'Pièce d''origine Rejetée'),
  ('N', 'Compte anormalement négatif'),
  ('A', 'Autre'),
  ('T', 'Pièce déjà traitée'),
  ('P', 'Pièce d''origine manquante'),
  ('M', 'Avoir précédent non traité');
