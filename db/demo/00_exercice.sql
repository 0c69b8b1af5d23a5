-- Demonstration year: the settings of the financial year 2018.
INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, NOMENCLATURE_VERROUILLEE,
                        CODE_METROPOLE, ANNEE_EXERCICE, NB_DECIMALES, EXERCICE, seuil_marches, MAX_NATURE_DEPENSE,
                        A_BASCULER, SEPA, FORMAT_DATE)
VALUES (1, 'E', 'O', 'O', 'M', 2018, 2, 'C', 25000.00, 1500.00, 'N', 'O', 'dd/mm/yyyy');
