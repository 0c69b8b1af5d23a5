-- The procedure an amount calls for, by category: the adapted procedure below the formal
-- thresholds, the call for tenders from them on (amounts excluding tax).
INSERT INTO PROCEDURES_CATEGORIES (PROCEDURE_CATEGORIE_ID, CATEGORIE, PROCEDURE_ACHAT, MONTANT_MIN, MONTANT_MAX) VALUES
  (1, 'F', 'MAPA', 0, 221000), (2, 'F', 'AO', 221000, NULL),
  (3, 'S', 'MAPA', 0, 221000), (4, 'S', 'AO', 221000, NULL),
  (5, 'T', 'MAPA', 0, 5548000), (6, 'T', 'AO', 5548000, NULL);
