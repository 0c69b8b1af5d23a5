-- The budget of LYCEE CONDORCET as the general accounts know it: the budget received per service and
-- the movements of the automatic entries validated against it.
INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) VALUES
  (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1),
  (2, '0750001A', 'VE', 'Vie de l''élève', 'G', 2),
  (3, '0750001A', 'ALO', 'Administration et logistique', 'G', 3),
  (4, '0750001A', 'SRH', 'Service de restauration et d''hébergement', 'S', 1);

INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, VISIBLE_COMPTABLE, CREDITS_COMPTABLE,
                      MOUVEMENTS_COMPTABLE) VALUES
  (1, 1, 'D', 'O', 42000, 12850.40),
  (2, 2, 'D', 'O', 15500, 4210),
  (3, 3, 'D', 'O', 186000, 61327.85),
  (4, 4, 'D', 'O', 240000, 81240.10),
  (5, 1, 'R', 'O', 42000, 21000),
  (6, 4, 'R', 'O', 240000, 96310);
