-- The demonstration cash office's first closed period of each side: the receipts' and the
-- advances' period 1, closed on 5 June 2018 after general journal 1, each holding day 1; days 2
-- and 3 belong to the open period.
SET @pr1 = GEN_ID(), @pa1 = GEN_ID();
INSERT INTO PERIODES_RECETTES (PERIODE_RECETTE_ID, VAVUV_ID, NUMERO_PERIODE, DATE_PERIODE)
VALUES (@pr1, 101, 1, '2018-06-05 10:00:00');
INSERT INTO PERIODES_AVANCES (PERIODE_AVANCE_ID, VAVUV_ID, NUMERO_PERIODE, DATE_PERIODE)
VALUES (@pa1, 101, 1, '2018-06-05 10:00:00');
UPDATE JOURNEES SET PERIODE_RECETTE_ID = @pr1, PERIODE_AVANCE_ID = @pa1 WHERE VAVUV_ID = 101 AND NUMERO_JOURNEE = 1;
