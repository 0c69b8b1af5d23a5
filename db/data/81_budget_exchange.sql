-- The origin codes of the automatic entries, in the order the lists of rejections give them.
INSERT IGNORE INTO OPERATIONS_CODES (OPERATION_CODE_ID, CODE, ORIGINE, SOUS_NIVEAU) VALUES
  (1, 'MD', 'Mandatement', 'Mandats'),
  (2, 'AO', 'Dépense avant Ordonnancement', 'Mandats'),
  (3, 'RG', 'Dépense Régisseur', 'Mandats'),
  (4, 'RV', 'Ordre de Reversement', 'Reversements'),
  (5, 'RC', 'Ordre de Recette', 'Recettes'),
  (6, 'RM', 'Recettes mémoires', 'Recettes'),
  (7, 'RE', 'Recettes externes', 'Recettes'),
  (8, 'AR', 'Annulation de Recette', 'Annulation Recettes'),
  (9, 'AM', 'Annulation  de recettes mémoires', 'Annulation Recettes'),
  (10, 'AE', 'Annulation  de recettes externes', 'Annulation Recettes'),
  (11, 'MR', 'Mandat Réimputé', 'Réimputations'),
  (12, 'RR', 'Recette Réimputée', 'Réimputations'),
  (13, 'MX', 'Mandat d''extourne', 'Extournes'),
  (14, 'RX', 'Recette d''extourne', 'Extournes');
