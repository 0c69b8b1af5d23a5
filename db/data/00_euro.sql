-- Currency of the accounts: the euro, single currency (the dual-currency mode is off).
INSERT INTO EXPRESSIONS_EURO (EXPRESSION_EURO_ID, LIBELLE, LETTRE_COMPTABLE, LETTRE_EURO, DECIMALES_COMPTABLE,
                              DECIMALES_SECONDE, DECIMALES_NATIONALE, LIBELLE_COMPTABLE, MASQUE_MONTANT)
VALUES ('E', 'Euro', 'E', 'E', 2, 2, 2, 'Euros', '0,.00');
INSERT INTO PIECES_VURE (PIECES_VURE_ID, VERROU_APPLI) VALUES (1, 'N');

-- The currencies of the cash denominations: the euro, and the Pacific franc (whole francs).
INSERT INTO EXPRESSIONS_EURO (EXPRESSION_EURO_ID, LIBELLE, LETTRE_COMPTABLE, LETTRE_EURO, DECIMALES_COMPTABLE,
                              DECIMALES_SECONDE, DECIMALES_NATIONALE, LIBELLE_COMPTABLE, MASQUE_MONTANT)
VALUES ('EUR', 'euro', 'E', 'E', 2, 2, 2, 'Euros', '0,.00'),
       ('TOM', 'franc', 'F', 'E', 0, 0, 0, 'Francs', '0,');
