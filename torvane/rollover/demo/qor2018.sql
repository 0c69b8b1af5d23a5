-- The fresh base of the change-of-year demo: its year waiting for the change, and the administrator
-- (TORVANE / admin) whose password the login compares on the previous base meanwhile.
INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, A_BASCULER, EXERCICE) VALUES (1, 2018, 'O', 'C');
INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES
  (0, 'TORVANE', '$argon2id$v=19$m=65536,t=2,p=1$bipNuOmbVf+k9aenaVylfA$0bs6xuLFGrFa24NmLCg8p+4eQyUfaACVjf7ylY5qfdE');
-- The national reference rows a year base receives at its initialisation.
INSERT INTO ACADEMIES (ACADEMIE_ID, LIBELLE) VALUES ('01', 'Paris');
INSERT INTO REGIONS (REGION_ID, LIBELLE) VALUES (11, 'Ile-de-France');
INSERT INTO DEPARTEMENTS (DEPARTEMENT_ID, LIBELLE, URLBARVEL) VALUES ('075', 'Paris', NULL);
-- The predefined profiles a year base receives at its initialisation, with their menu rights: the
-- change of year carries the users' accesses on them.
INSERT INTO PROFILS (PROFIL_ID, LIBELLE, PREDEFINI, SPECIAL) VALUES (1, 'Agent comptable', 'O', 'O'), (2, 'Gestionnaire', 'O', 'N');
INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) SELECT 1, LIGNE_MENU_ID, 1 FROM LIGNES_MENUS;
INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES)
SELECT 2, LIGNE_MENU_ID,
       CASE WHEN NAME IN ('ActionSaisieEcritures', 'ActionBrouillardEcritures', 'ActionCreancesSaisie',
                          'ActionEncaissementsSaisie') THEN 1 ELSE 0 END
  FROM LIGNES_MENUS
 WHERE MODULE_ID = 2
   AND NAME IN ('ActionPlanComptable', 'ActionModesPaiement', 'ActionVisuBudgetLedrin', 'ActionSaisieEcritures',
                'ActionBrouillardEcritures', 'ActionJournalGeneral', 'ActionBalance', 'ActionFicheCompte',
                'ActionCreancesSaisie', 'ActionEncaissementsSaisie', 'ActionHistoEncaissements');
-- The chart's cash-office functions, as in the closing year: the cheques being cashed still remit by
-- slips, so the means that made slips keep making them in the new year.
INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID)
SELECT p.COMPTE_REFERENCE_ID, f.FONCTION_ID
  FROM COMPTES_REFERENCES_PLAN p
  JOIN (SELECT '5421' AS RACINE, 'RGREC' AS FONCTION_ID UNION ALL SELECT '4711', 'RECRG'
        UNION ALL SELECT '5411', 'RGAVA' UNION ALL SELECT '4721', 'DEPRG' UNION ALL SELECT '5112', 'BORD') f
    ON LEFT(p.NUMERO, CHAR_LENGTH(f.RACINE)) = f.RACINE;
