-- The cash-office authorisations of the demonstration: the regulatory scale of sureties and
-- indemnities, the college's receipts authorisation above (sent, its documents printed), a
-- temporary advances authorisation of the agency for a school trip, and a mixed authorisation of the
-- agency closed this year. Numbers come from the counter, moved past the numbers already given.
INSERT INTO CAUTION_INDEMNITE (CAUTION_INDEMNITE_ID, MMAX_RA_DEB, MMAX_RA_FIN, MMOY_RC_DEB, MMOY_RC_FIN, MTOT_RA_DEB,
                               MTOT_RA_FIN, MONTANT_CAU, MONTANT_IND) VALUES
  (1, 0, 1220, 0, 1220, 0, 1220, 0, 110),
  (2, 1220.01, 3000, 1220.01, 3000, 1220.01, 3000, 300, 110),
  (3, 3000.01, 4600, 3000.01, 4600, 3000.01, 4600, 460, 120),
  (4, 4600.01, 7600, 4600.01, 7600, 4600.01, 7600, 760, 140),
  (5, 7600.01, 0, 7600.01, 0, 7600.01, 0, 1220, 160);
INSERT INTO gen_numero_vavuv (ID) SELECT MAX(NUMERO) FROM HABILITATIONS_REGIES HAVING MAX(NUMERO) > 0;

INSERT INTO EDITION_DOC_VAVUV (EDITION_DOC_VAVUV_ID, HABILITATION_VAVUV_ID, DOCUMENT_VAVUV_ID, ETAT_ID)
SELECT GEN_ID(), HABILITATION_VAVUV_ID, 10, 'E' FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = 1;
INSERT INTO EDITION_DOC_VAVUV (EDITION_DOC_VAVUV_ID, HABILITATION_VAVUV_ID, DOCUMENT_VAVUV_ID, ETAT_ID)
SELECT GEN_ID(), HABILITATION_VAVUV_ID, 30, 'E' FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = 1;

-- The trip: 20 days from 1 July, an advance of 800 on monthly expenses of 400; not sent yet.
SET @demo_regisseur_voyage = GEN_ID();
SET @demo_habilitation_voyage = GEN_ID();
INSERT INTO REGISSEURS (REGISSEUR_ID, NOM, GRADE) VALUES (@demo_regisseur_voyage, 'MME LEROY', 'Professeur certifié');
INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, REGISSEUR_ID, NUMERO, DUREE,
                                  DATE_DEB_HABILITATION, DATE_FIN_HABILITATION, OBJET, DATE_HABILITATION, TRANSFERE)
VALUES (@demo_habilitation_voyage, '0750001A', 'RA', @demo_regisseur_voyage, GEN_ID_vavuv(), 20, '2018-07-01', '2018-07-21',
        'VOYAGE SCOLAIRE EN ITALIE', '2018-07-01', 'N');
INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID, PERIODICITE_JUSTIFS, DEPENSES_MENSUELLES, AVANCE)
VALUES (@demo_habilitation_voyage, 10, 400.00, 800.00);
INSERT INTO EDITION_DOC_VAVUV (EDITION_DOC_VAVUV_ID, HABILITATION_VAVUV_ID, DOCUMENT_VAVUV_ID, ETAT_ID) VALUES
  (GEN_ID(), @demo_habilitation_voyage, 11, 'A'), (GEN_ID(), @demo_habilitation_voyage, 30, 'A');

-- The agency's former mixed cash office, permanent, sent, closed on 30 June with a surety of 300.
SET @demo_regisseur_ancien = GEN_ID();
SET @demo_habilitation_close = GEN_ID();
INSERT INTO REGISSEURS (REGISSEUR_ID, NOM, GRADE) VALUES (@demo_regisseur_ancien, 'M. GARNIER', 'Secrétaire administratif');
INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, REGISSEUR_ID, NUMERO, DUREE,
                                  DATE_DEB_HABILITATION, DATE_FIN_HABILITATION, OBJET, DATE_HABILITATION, TRANSFERE,
                                  DATE_CLOTURE, INDEMNITE, CAUTION)
VALUES (@demo_habilitation_close, '0750001A', 'RRA', @demo_regisseur_ancien, GEN_ID_vavuv(), 365, '1899-12-30', '1899-12-30',
        'FOYER SOCIO-EDUCATIF', '2015-09-01', 'O', '2018-06-30', 110.00, 300.00);
INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, PERIODICITE_JUSTIF, ENCAISSE_MAX, RECETTES_MENSUELLES)
VALUES (@demo_habilitation_close, 15, 800.00, 1500.00);
INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID, PERIODICITE_JUSTIFS, DEPENSES_MENSUELLES, AVANCE)
VALUES (@demo_habilitation_close, 15, 300.00, 500.00);
INSERT INTO EDITION_DOC_VAVUV (EDITION_DOC_VAVUV_ID, HABILITATION_VAVUV_ID, DOCUMENT_VAVUV_ID, ETAT_ID) VALUES
  (GEN_ID(), @demo_habilitation_close, 12, 'E'), (GEN_ID(), @demo_habilitation_close, 30, 'E'),
  (GEN_ID(), @demo_habilitation_close, 50, 'E'), (GEN_ID(), @demo_habilitation_close, 71, 'A'),
  (GEN_ID(), @demo_habilitation_close, 80, 'A');

-- The accounts a cash-office authorisation works on, by their functions, so that a new authorisation
-- finds them in its detail window: the receipts cash-office account (RGREC) followed on the receipts
-- to classify (RECRG), the advances cash-office account (RGAVA) followed on the expenses paid before
-- their order (DEPRG), and the cheques being cashed that a receipts means remits by slips (BORD).
INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID)
SELECT p.COMPTE_REFERENCE_ID, f.FONCTION_ID
  FROM COMPTES_REFERENCES_PLAN p
  JOIN (SELECT '5421' AS RACINE, 'RGREC' AS FONCTION_ID UNION ALL SELECT '4711', 'RECRG'
        UNION ALL SELECT '5411', 'RGAVA' UNION ALL SELECT '4721', 'DEPRG' UNION ALL SELECT '5112', 'BORD') f
    ON LEFT(p.NUMERO, CHAR_LENGTH(f.RACINE)) = f.RACINE;

-- The body that keeps the agency's deposit account is one the suite delivers: its title cannot be
-- retyped in the windows that choose it.
UPDATE TENEURS_COMPTES SET PREDEFINI = 'O' WHERE TENEUR_ID = 1;

-- A spare advances cash-office account of the agency, so that a new advances authorisation finds one
-- free (the agency's other one is held by its open and its closed authorisations); it is followed on
-- the sundry expenses paid before their order, which no authorisation holds.
INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION)
SELECT GEN_ID(), '0750001A', COMPTE_REFERENCE_ID, '54120', 'Régie d''avances voyages', '5', 'O'
  FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5411';
