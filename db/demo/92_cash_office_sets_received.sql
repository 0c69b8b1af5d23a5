-- What the receiving programs recorded of M. LAMBERT's cash office (number 11 at LYCEE CONDORCET)
-- before its first period closed (loaded after the cash office's other demonstration files and the
-- rollover rows, which give the agency's other authorisations their accounts). General accounting
-- holds the mixed authorisation it sent him in January: his receipts on account 5412 (a
-- subdivision the agency opened for that cash office, followed on 4711), his advances on the
-- agency's 54110 (followed on 47210), the means of payment (the bank cheques on a subdivision of
-- 5112), the receipt nature and the expense nature the cash office works under, all sent. Then
-- the receptions of the period-1 sets the demonstration leaves in demo/files/regies, as the
-- receivers record them on 5 June: general accounting's journal 1 of the cash office's receipts
-- (the set holds no receipt: its total is nil and no receipt waits for posting), and the budget
-- program's reception "RG" 11001 of its expenses (no expense, so no DAO). The cash office's next
-- closing of either side finds its previous set received.
SET @r11_regisseur = GEN_ID(), @r11_habilitation = GEN_ID(), @r11_compte = GEN_ID();
INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION)
SELECT @r11_compte, '0750001A', COMPTE_REFERENCE_ID, '5412', 'Régie de recettes restauration et sorties', '5', 'O'
  FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5421';
-- The bank cheques the cash office collects are followed apart from the postal ones, on a
-- subdivision of the cheques being cashed.
INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION)
SELECT GEN_ID(), '0750001A', COMPTE_REFERENCE_ID, '51121', 'Chèques bancaires à l''encaissement', '5', 'O'
  FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5112';
INSERT INTO REGISSEURS (REGISSEUR_ID, NOM, GRADE) VALUES (@r11_regisseur, 'M. LAMBERT', 'Adjoint gestionnaire');
INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, REGISSEUR_ID, NUMERO, DUREE,
                                  OBJET, DATE_HABILITATION, TRANSFERE, INDEMNITE, CAUTION)
VALUES (@r11_habilitation, '0750001A', 'RRA', @r11_regisseur, 11, 365, 'RESTAURATION ET SORTIES', '2018-01-10', 'O', 110.00,
        300.00);
-- Sent once its documents were printed (the creation, the nomination and the surety), as a sending
-- requires: the next year's change carries them, and the authorisation can be sent again there.
INSERT INTO EDITION_DOC_VAVUV (EDITION_DOC_VAVUV_ID, HABILITATION_VAVUV_ID, DOCUMENT_VAVUV_ID, ETAT_ID) VALUES
  (GEN_ID(), @r11_habilitation, 12, 'E'), (GEN_ID(), @r11_habilitation, 30, 'E'), (GEN_ID(), @r11_habilitation, 50, 'E');
INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID, PERIODICITE_JUSTIF,
                                           ENCAISSE_MAX, FONDS_CAISSE_MAX, RECETTES_MENSUELLES)
SELECT @r11_habilitation, @r11_compte, COMPTE_CG_ID, 15, 800.00, 100.00, 1500.00
  FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '4711';
INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID, PERIODICITE_JUSTIFS,
                                   DEPENSES_MENSUELLES, AVANCE)
SELECT @r11_habilitation, A.COMPTE_CG_ID, S.COMPTE_CG_ID, 15, 300.00, 500.00
  FROM COMPTES_CG A JOIN COMPTES_CG S ON S.ETABLISSEMENT_ID = A.ETABLISSEMENT_ID AND S.NUMERO = '47210'
 WHERE A.ETABLISSEMENT_ID = '0750001A' AND A.NUMERO = '54110';
INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, LIBELLE, TRANSFERE, BORDEREAU,
                              AVANCE_RECETTE, NB_CHEQUES_BORDEREAU)
SELECT GEN_ID(), @r11_habilitation, C.COMPTE_CG_ID, M.CODE, M.LIBELLE, 'O', M.BORDEREAU, M.COTE, M.NB
  FROM (SELECT '5311' AS COMPTE, 'NUM' AS CODE, 'Numéraire' AS LIBELLE, 'N' AS BORDEREAU, 'RRA' AS COTE, 0 AS NB
        UNION ALL SELECT '5112', 'CHQ', 'Chèques', 'O', 'RR', 15
        UNION ALL SELECT '51121', 'CHB', 'Chèques bancaires', 'O', 'RR', 15) M
  JOIN COMPTES_CG C ON C.ETABLISSEMENT_ID = '0750001A' AND C.NUMERO = M.COMPTE;
INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, LIBELLE, TRANSFERE)
SELECT GEN_ID(), @r11_habilitation, COMPTE_CG_ID, 'CANTINE', 'Cantine', 'O' FROM COMPTES_CG
 WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '7067';

INSERT INTO NATURES_DEPENSES (NATURE_DEPENSE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, LIBELLE, TRANSFERE, MONTANT_MAX)
SELECT GEN_ID(), @r11_habilitation, COMPTE_CG_ID, 'FOURN', 'Petites fournitures', 'O', 80.00 FROM COMPTES_CG
 WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '6068';

INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL, TOTAL_JOURNAL, DATE_RECEPTION)
VALUES (GEN_ID(), @r11_habilitation, 1, 0.00, '2018-06-05');
INSERT INTO RECEPTIONS (RECEPTION_ID, NUMERO, DATE_RECEPTION, CONFIRME, ETABLISSEMENT_ID, ORIGINE, ETAB_ORIGINE)
VALUES (GEN_ID(), 11001, '2018-06-05', 'N', '0750001A', 'RG', '');

-- The authorisation numbers' seed past the number just given: the next authorisation general
-- accounting makes must not take 11 again.
INSERT INTO gen_numero_vavuv (ID)
SELECT MAX(NUMERO) FROM HABILITATIONS_REGIES
HAVING MAX(NUMERO) > (SELECT COALESCE(MAX(ID), 0) FROM gen_numero_vavuv);
