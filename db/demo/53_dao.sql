-- Demonstration expenses paid before authorisation at LYCEE CONDORCET, as the transfer receptions
-- leave them: one set from the accounting officer (two petty expenses, one completed, and an other
-- expense still to complete) and one from the catering cash office (an expense completed on the
-- catering line, and a rejected one). Nothing is validated yet, so the list "DAO en attente" opens on
-- them and the validation stays refused until the incomplete ones are completed.
INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, CONFIRME, DATE_RECEPTION) VALUES
  (53001, '0750001A', 'AO', 'N', '2018-04-03'),
  (53002, '0750001A', 'RG', 'N', '2018-04-05');

INSERT INTO DAO (DAO_ID, RECEPTION_ID, TYPE, MONTANT, MONTANT_LIQUIDATION, NATURE, REFERENCE, COMMENTAIRE, NB_PIECES,
                 DATE_SAISIE, SERVCODE, COMPTE, W_SERVICE_ID, W_COMPTE_ID, FOURNISSEUR_ID, MARCHE, VALIDITE)
SELECT 53000 + n.i, IF(n.i <= 3, 53001, 53002), ELT(n.i, 'M', 'M', 'D', 'R', 'R'),
       ELT(n.i, 35, 18.40, 420, 96, 60), ELT(n.i, 35, 18.40, 420, 96, 60),
       ELT(n.i, 'Timbres-poste', 'Piles', 'Réparation photocopieur', 'Pain', 'Lait'),
       ELT(n.i, 'MD-14', 'MD-15', NULL, 'RG-2018-07', 'RG-2018-08'), NULL, IF(n.i >= 4, 2, 1),
       DATE_ADD('2018-03-20', INTERVAL n.i DAY),
       (SELECT SR.CODE FROM SERVICES S JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID
         WHERE S.SERVICE_ID = IF(n.i >= 4, 2, 1)),
       (SELECT CR.NUMERO FROM COMPTES C JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID
         WHERE C.COMPTE_ID = 1),
       IF(n.i IN (1, 4), IF(n.i = 4, 2, 1), -1), IF(n.i IN (1, 4), 1, -1),
       IF(n.i <= 2, (SELECT MIN(FOURNISSEUR_ID) FROM FOURNISSEURS WHERE NUMERO = '00000A'),
          IF(n.i >= 4, 45004, NULL)),
       'N', ELT(n.i, ' ', 'I', 'I', ' ', 'R')
  FROM (SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5) n;

INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) VALUES
  (53001, 53001, 4202, 35),
  (53002, 53004, 4204, 96);
