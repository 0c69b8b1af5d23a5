-- The budget program's chart of reference accounts, shared by every establishment: the accounts the
-- budget lines of the demonstration and of the tests use, expenses (6), revenue (7) and capital
-- operations (2).
INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, OPERATION_EN_CAPITAL,
                                ATTENUATION, RESERVE) VALUES
  (2183, '2183', 'Matériel de bureau', 'D', 'O', 'N', 'N'),
  (2184, '2184', 'Mobilier', 'D', 'O', 'N', 'N'),
  (6061, '6061', 'Fournitures non stockables', 'D', 'N', 'N', 'N'),
  (6063, '6063', 'Fournitures d''entretien', 'D', 'N', 'N', 'N'),
  (6064, '6064', 'Fournitures administratives', 'D', 'N', 'N', 'N'),
  (6067, '6067', 'Fournitures scolaires', 'D', 'N', 'N', 'N'),
  (6068, '6068', 'Autres matières et fournitures', 'D', 'N', 'N', 'N'),
  (6091, '6091', 'Rabais sur achats de matières', 'D', 'N', 'O', 'N'),
  (6152, '6152', 'Entretien des bâtiments', 'D', 'N', 'N', 'N'),
  (6156, '6156', 'Maintenance', 'D', 'N', 'N', 'N'),
  (6251, '6251', 'Voyages et déplacements', 'D', 'N', 'N', 'N'),
  (6261, '6261', 'Frais d''affranchissement', 'D', 'N', 'N', 'N'),
  (6262, '6262', 'Frais de télécommunications', 'D', 'N', 'N', 'N'),
  (7067, '7067', 'Redevances et droits scolaires', 'R', 'N', 'N', 'N'),
  (7411, '7411', 'Subventions de l''Etat', 'R', 'N', 'N', 'N'),
  (7442, '7442', 'Subventions de la région', 'R', 'N', 'N', 'N'),
  (7443, '7443', 'Subventions du département', 'R', 'N', 'N', 'N'),
  (7588, '7588', 'Autres produits divers', NULL, 'N', 'N', 'N');
