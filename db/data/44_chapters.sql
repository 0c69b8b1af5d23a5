-- The national chapter list of the chapter-based budget structure: expense chapters by service (the
-- capital operations under service "Z"), revenue chapters by class of accounts.
INSERT INTO CHAPITRES_REFERENCES (CHAPITRE_REFERENCE_ID, CODE, LIBELLE, CODE_SERVICE, UTILISATION) VALUES
  (44001, 'A1', 'Activités pédagogiques', 'A', 'D'),
  (44002, 'A2', 'Vie de l''élève', 'A', 'D'),
  (44003, 'B1', 'Administration et logistique', 'B', 'D'),
  (44004, 'C1', 'Restauration et hébergement', 'C', 'D'),
  (44005, 'J1', 'Opérations en capital', 'Z', 'D'),
  (44011, '70', 'Ventes, produits et prestations', 'A', 'R'),
  (44012, '74', 'Subventions d''exploitation', 'A', 'R'),
  (44013, '13', 'Subventions d''investissement', 'Z', 'R');
