-- The bank notes and coins of the cash count: the euro's fifteen, the Pacific franc's eleven.
INSERT INTO NUMERAIRES (NUMERAIRE_ID, BILLET_PIECE, VALEUR_UNITAIRE, EXPRESSION) VALUES
  (1, 'B', 500, 'EUR'), (2, 'B', 200, 'EUR'), (3, 'B', 100, 'EUR'), (4, 'B', 50, 'EUR'), (5, 'B', 20, 'EUR'),
  (6, 'B', 10, 'EUR'), (7, 'B', 5, 'EUR'), (8, 'P', 2, 'EUR'), (9, 'P', 1, 'EUR'), (10, 'P', 0.50, 'EUR'),
  (11, 'P', 0.20, 'EUR'), (12, 'P', 0.10, 'EUR'), (13, 'P', 0.05, 'EUR'), (14, 'P', 0.02, 'EUR'),
  (15, 'P', 0.01, 'EUR'),
  (21, 'B', 10000, 'TOM'), (22, 'B', 5000, 'TOM'), (23, 'B', 1000, 'TOM'), (24, 'B', 500, 'TOM'),
  (25, 'P', 100, 'TOM'), (26, 'P', 50, 'TOM'), (27, 'P', 20, 'TOM'), (28, 'P', 10, 'TOM'), (29, 'P', 5, 'TOM'),
  (30, 'P', 2, 'TOM'), (31, 'P', 1, 'TOM');
