-- The fresh base of the change-of-year demo: its year waiting for the change, and the administrator
-- (TORVANE / admin) whose password the login compares on the previous base meanwhile.
INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, A_BASCULER, EXERCICE) VALUES (1, 2018, 'O', 'C');
INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES
  (0, 'TORVANE', '$argon2id$v=19$m=65536,t=2,p=1$bipNuOmbVf+k9aenaVylfA$0bs6xuLFGrFa24NmLCg8p+4eQyUfaACVjf7ylY5qfdE');
-- The national reference rows a year base receives at its initialisation.
INSERT INTO ACADEMIES (ACADEMIE_ID, LIBELLE) VALUES ('01', 'Paris');
INSERT INTO REGIONS (REGION_ID, LIBELLE) VALUES (11, 'Ile-de-France');
INSERT INTO DEPARTEMENTS (DEPARTEMENT_ID, LIBELLE, URLBARVEL) VALUES ('075', 'Paris', NULL);
