-- The codes of budget operations and the rules of their lines. Code 11 is the decision of the
-- authorising officer (new earmarked resources: an emitting revenue line raised, a receiving expense
-- line of the same service); the other codes are the budget modification decisions, for the board's
-- information ("I") or for its vote ("V"). RECETTE_DEPENSE "O": the operation chooses its side.
-- TYPE_OPERATION: the column of the budget statement the code's amounts go to.
INSERT INTO CODES_OPERATIONS (CODE_OPERATION_ID, TYPE_OPERATION, EMETTEUR_PLUS_MOINS, LIBELLE, INFO_VOTE, RECEPTRICE,
                              EMETTRICE, SAISIE_NEGATIVE, SERVICE_EMETTEUR, DOMAINE_EMETTEUR, ACTIVITE_EMETTEUR,
                              SERVICE_RECEPTEUR, DOMAINE_RECEPTEUR, ACTIVITE_RECEPTEUR, RECETTE_DEPENSE, RACINE_EMET,
                              EMETTRICE_EXISTE) VALUES
  (11, 1, 'P', 'Ressources nouvelles spécifiques affectées', 'D', 'O', 'O', 'N', 'T', NULL, NULL, 'M', NULL, NULL, 'N', 0, 'N'),
  (21, 2, 'P', 'Ressources nouvelles affectées', 'I', 'O', 'O', 'N', 'T', NULL, NULL, 'M', NULL, NULL, 'N', 0, 'N'),
  (22, 2, 'P', 'Ressources nouvelles non affectées', 'V', 'O', 'O', 'N', 'T', NULL, NULL, 'T', NULL, NULL, 'N', 0, 'N'),
  (31, 4, 'P', 'Ajustement des prévisions de recettes et des crédits', 'V', 'O', 'N', 'O', NULL, NULL, NULL, 'T', NULL,
   NULL, 'O', 0, 'N'),
  (32, 5, 'M', 'Virement de crédits entre services', 'V', 'O', 'O', 'N', 'T', NULL, NULL, 'D', NULL, NULL, 'O', 0, 'O'),
  (33, 6, 'M', 'Virement de crédits au sein d''un service', 'I', 'O', 'O', 'N', 'T', NULL, NULL, 'M', NULL, NULL, 'O', 0,
   'O'),
  (293, 3, 'P', 'Prélèvement sur fonds de roulement', 'V', 'O', 'O', 'N', 'T', NULL, NULL, 'T', NULL, NULL, 'N', 1, 'N');

-- The account a levy on the working capital draws on, for every kind of service.
INSERT INTO COMPTES_EMETTEURS (CODE_OPERATION_ID, TYPE_SERVICE, RACINE_EMET) VALUES
  (293, 'GSZ', '1068');
