-- Demonstration online payments of COLLEGE BALZAC (0750002B) with its two budget annexes, the
-- adult-training centre GRETA COLLEGE BALZAC (0750012G) and the apprentices' centre CFA COLLEGE
-- BALZAC (0750013F), linked to it by the college's liaison accounts 18501 and 18502 (neither is a
-- catering annex: the college keeps its direct debits); each annex has its own chart, a receivable
-- sent online, and its receivables' account listed among the college's online liaison accounts. A
-- third send on 22 May joins the two of 67_online_payments.sql. A posting run of 13 June, already
-- made: a reception of that day whose two payments (45.00 on a college receivable, 70.00 on the
-- GRETA's) are on the college's sheet n° 1 and, for the annex's, on the annex's sheet n° 1, with
-- their draft entries; and a reception of 14 June whose two payments (70.00 for the GRETA, 100.00
-- for the CFA) wait to be posted.

-- ---- the annexes and their link with the college ----
INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, ACADEMIE_ID, MINISTERE_ID, COLLECTIVITE_ID,
                            PATRONYME, PATRONYME_ABREGE, GESTIONNAIRE, CHEF_ETABLISSEMENT, ADRESSE1, CODE_POSTAL,
                            VILLE, TELEPHONE, COMPTA_GENE, COMPTA_BUD, TYPE_STRUCTURE, TYPE_SRH,
                            LETTRE_ENCAISSEMENTS, PAIEMENT_EX_ANT)
VALUES
  ('0750012G', 12, '0750001A', '01', 1, 2, 'GRETA COLLEGE BALZAC', 'GRETA BALZAC', 'M. PETIT', 'Mme LEROY',
   '118 boulevard Bessières', '75017', 'PARIS', '0140000002', 'O', 'N', 3, 'N', 'G', 'N'),
  ('0750013F', 13, '0750001A', '01', 1, 2, 'CFA COLLEGE BALZAC', 'CFA BALZAC', 'M. PETIT', 'Mme LEROY',
   '118 boulevard Bessières', '75017', 'PARIS', '0140000002', 'O', 'N', 3, 'N', 'F', 'N');
-- Each annex's treasury account, kept by the agency's body like the colleges', so that it settles its
-- payments by either bank file as every establishment of the demonstration does.
INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, LIBELLE, EMETTEUR, DOMICILIATION, TENEUR,
                            TENEUR_ID, ACCORD_TPG, CCP_TRESOR, MONTANT_MAX, IBAN, BIC, GUICHET_BDF, REMETTANT_BDF,
                            COMPENSATION_BDF)
VALUES (5, '0750012G', '10071750000000050000557', 'TRESOR GRETA BALZAC', '000005', 'DRFIP PARIS', 'DRFIP PARIS', 1,
        'N', 'T', 0, 'FR7610071750000000050000557', 'TRPUFRP1', '75000', '750005', 'PARIS COMPENSATION'),
       (6, '0750013F', '10071750000000060000675', 'TRESOR CFA BALZAC', '000006', 'DRFIP PARIS', 'DRFIP PARIS', 1,
        'N', 'T', 0, 'FR7610071750000000060000675', 'TRPUFRP1', '75000', '750006', 'PARIS COMPENSATION');
UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 5 WHERE ETABLISSEMENT_ID = '0750012G';
UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 6 WHERE ETABLISSEMENT_ID = '0750013F';
CALL creer_comptes_cg('0750012G', 0);
CALL creer_comptes_cg('0750013F', 0);

-- The college's liaison account with each annex: a subdivision of its 1850.
INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION)
SELECT GEN_ID(), '0750002B', COMPTE_REFERENCE_ID, '18501', 'Liaison GRETA COLLEGE BALZAC', '1', 'O'
  FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '1850';
INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION)
SELECT GEN_ID(), '0750002B', COMPTE_REFERENCE_ID, '18502', 'Liaison CFA COLLEGE BALZAC', '1', 'O'
  FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '1850';
SET @liaison_greta = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '18501');
SET @liaison_cfa = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '18502');
UPDATE ETABLISSEMENTS SET COMPTE_SACD = @liaison_greta, COMPTE_ETJUM_ID = @liaison_greta, COMPTE_LIAISON_ETJUM_ID = @liaison_greta
 WHERE ETABLISSEMENT_ID = '0750012G';
UPDATE ETABLISSEMENTS SET COMPTE_SACD = @liaison_cfa, COMPTE_ETJUM_ID = @liaison_cfa, COMPTE_LIAISON_ETJUM_ID = @liaison_cfa
 WHERE ETABLISSEMENT_ID = '0750013F';
INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID, COMPTE_CG_ID, COMPTE_LIAISON_ID) VALUES
  ('0750012G', '0750002B', @liaison_greta, @liaison_greta),
  ('0750013F', '0750002B', @liaison_cfa, @liaison_cfa);
INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID) VALUES ('0750012G', '0750002B'), ('0750013F', '0750002B');

-- The accounting officer reaches both annexes.
INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (1, '0750012G', 1), (1, '0750013F', 1);

-- The accounts each annex moves, as 20_ledger_demo.sql lists them for the other establishments.
INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID)
SELECT DISTINCT E.ETAB_ID, C.COMPTE_CG_ID
  FROM ETABLISSEMENTS E
  JOIN COMPTES_CG C ON (C.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID
                        AND (COALESCE(C.CLASSE, '') <> '5'
                             OR EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID
                                        AND A.AUTORISATION_ID IN ('MVTET', 'MVTPJ'))))
                    OR (C.ETABLISSEMENT_ID = E.AGENCE_ID
                        AND EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID
                                    AND A.AUTORISATION_ID = 'MVTAG'))
 WHERE E.ETABLISSEMENT_ID IN ('0750012G', '0750013F');

-- Each annex's receivables account is one of the college's online liaison accounts.
UPDATE COMPTES_CG SET TELEPAIEMENT = 'O' WHERE ETABLISSEMENT_ID IN ('0750012G', '0750013F') AND NUMERO = '4111';

-- ---- receivables ----
SET @tp = (SELECT COMPTE_TP_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B');
SET @c4111_b = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '4111');
SET @c4111_g = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750012G' AND NUMERO = '4111');
SET @c4111_f = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750013F' AND NUMERO = '4111');
SET @creance_b = GEN_ID();
SET @creance_g = GEN_ID();
SET @creance_f = GEN_ID();
SET @version_b = GEN_ID();
SET @version_g = GEN_ID();
SET @version_f = GEN_ID();
-- Realised: what their receipt lines carry, posted or not.
INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, TRIMESTRE_ID, ORIGINE, NUMERO_ELEVE, ETAB_ELEVE, ETABLISSEMENT_ID,
                      EN_ATTENTE, EXERCICE, MONTANT_REALISE, ANNEE_SCOLAIRE) VALUES
  (@creance_b, '18CB110000142', '2018-04-09', 2, '1', '00014', '0750002B', '0750002B', 'N', 2018, 45.00, '2017'),
  (@creance_g, '18CG120000011', '2018-04-09', 2, '1', '00031', '0750002B', '0750012G', 'N', 2018, 140.00, '2017'),
  (@creance_f, '18CF130000021', '2018-04-10', 2, '1', '00021', '0750002B', '0750013F', 'N', 2018, 100.00, '2017');
INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ANNULEE, ARCHIVE, DATE_VERSION, MONTANT_TOTAL,
                               REFERENCE, DEBITEUR, NO_VERSION) VALUES
  (@version_b, @creance_b, @c4111_b, 'N', 'N', '2018-04-09', 120.00, 'LEFEVRE Emma', 'M. LEFEVRE', 1),
  (@version_g, @creance_g, @c4111_g, 'N', 'N', '2018-04-09', 210.00, 'MOREAU Julie', 'Mme MOREAU', 1),
  (@version_f, @creance_f, @c4111_f, 'N', 'N', '2018-04-10', 300.00, 'BLANC Lucas', 'Mme BLANC', 1);

-- The third send, of 22 May: the three receivables.
SET @t3 = GEN_ID();
INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, DATE_TRANSFERT)
SELECT @t3, '0750002B', 'TP', COALESCE(MAX(NUMERO), 0) + 1, '2018-05-22' FROM TRANSFERTS_CG
 WHERE ETABLISSEMENT_ID = '0750002B' AND ORIGINE = 'TP';
INSERT INTO TRANSFERTS_TP (TRANSFERT_CG_ID, VERSION_CREANCE_ID, REALISE_TOTAL, REALISE_TP, PRELEVEMENT) VALUES
  (@t3, @version_b, 0, 0, 'N'), (@t3, @version_g, 0, 0, 'N'), (@t3, @version_f, 0, 0, 'N');

-- ---- the receptions of 13 and 14 June ----
SET @etab_b = (SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B');
SET @reception13 = (SELECT COALESCE(MAX(RECEPTION_ID), 0) + 1 FROM RECEPTIONS);
INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME, ORIGINE, DATE_RECEPTION, NUMERO)
SELECT @reception13, '0750002B', 'N', 'TP', '2018-06-13', COALESCE(MAX(NUMERO), 0) + 1 FROM RECEPTIONS
 WHERE ETABLISSEMENT_ID = '0750002B' AND ORIGINE = 'TP';
SET @reception14 = @reception13 + 1;
INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME, ORIGINE, DATE_RECEPTION, NUMERO)
SELECT @reception14, '0750002B', 'N', 'TP', '2018-06-14', COALESCE(MAX(NUMERO), 0) + 1 FROM RECEPTIONS
 WHERE ETABLISSEMENT_ID = '0750002B' AND ORIGINE = 'TP';
SET @p4 = GEN_ID();
SET @p5 = GEN_ID();
SET @p6 = GEN_ID();
SET @p7 = GEN_ID();
INSERT INTO TELEPAIEMENTS (TELEPAIEMENT_ID, RECEPTION_ID, ENC_ID, ETAB_ID, NUMERO_CREANCE, ELEVE, OBJET, MONTANT, TIREUR,
                           DATE_SAISIE) VALUES
  (@p4, @reception13, 601, @etab_b, '18CB110000142', 'LEFEVRE Emma', 'Frais Scolaires', 45.00, 'M. LEFEVRE',
   '2018-06-12 08:30:00'),
  (@p5, @reception13, 602, 12, '18CG120000011', 'MOREAU Julie', 'Formation continue', 70.00, 'Mme MOREAU', '2018-06-12 21:05:00'),
  (@p6, @reception14, 603, 12, '18CG120000011', 'MOREAU Julie', 'Formation continue', 70.00, 'Mme MOREAU', '2018-06-13 19:12:00'),
  (@p7, @reception14, 604, 13, '18CF130000021', 'BLANC Lucas', 'Frais de formation', 100.00, 'Mme BLANC',
   '2018-06-13 22:47:00');
-- All paid on the college's online-payment account; the 13 June ones posted on the run of that day.
SET @r4 = GEN_ID();
SET @r5 = GEN_ID();
SET @r6 = GEN_ID();
SET @r7 = GEN_ID();
INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, TELEPAIEMENT_ID, ETAT, ETAB_ID, NUMERO, COMPTE_CG_ID, MONTANT, TIREUR,
                              DATE_SAISIE, DATE_VALIDATION) VALUES
  (@r4, @p4, 'A', @etab_b, 601, @tp, 45.00, 'M. LEFEVRE', '2018-06-13', '2018-06-13'),
  (@r5, @p5, 'A', 12, 602, @tp, 70.00, 'Mme MOREAU', '2018-06-13', '2018-06-13'),
  (@r6, @p6, 'A', 12, 603, @tp, 70.00, 'Mme MOREAU', '2018-06-14', NULL),
  (@r7, @p7, 'A', 13, 604, @tp, 100.00, 'Mme BLANC', '2018-06-14', NULL);

-- ---- the run of 13 June: one sheet for the college, one for the GRETA ----
SET @edition = GEN_ID();
SET @fiche_b = GEN_ID();
SET @fiche_g = GEN_ID();
INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION, NUMERO, TYPE, VALIDE, EDITION_ID)
VALUES (@fiche_b, '0750002B', '2018-06-13 16:20:00', 1, 'FETP', 'O', @edition),
       (@fiche_g, '0750012G', '2018-06-13 16:20:00', 1, 'FETP', 'O', @edition);
-- The annex's line is on its own sheet and on the college's.
INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, CREANCE_ID, VERSION_CREANCE_ID, COMPTE_CG_ID,
                                  MONTANT, RECETTE_EXTERNE, ETAT, REFERENCE, FICHE_ETAB_ID, FICHE_AGENCE_ID) VALUES
  (GEN_ID(), @r4, @creance_b, @version_b, @c4111_b, 45.00, 'N', 'A', 'LEFEVRE Emma', @fiche_b, NULL),
  (GEN_ID(), @r5, @creance_g, @version_g, @c4111_g, 70.00, 'N', 'A', 'MOREAU Julie', @fiche_g, @fiche_b),
  (GEN_ID(), @r6, @creance_g, NULL, @c4111_g, 70.00, 'N', 'A', 'MOREAU Julie', NULL, NULL),
  (GEN_ID(), @r7, @creance_f, NULL, @c4111_f, 100.00, 'N', 'A', 'BLANC Lucas', NULL, NULL);

-- Its draft entries (origin "EN"): in the college, its own payment and the annex's on the liaison
-- account; in the annex, the payment on its treasury-operation account.
SET @brouillard_b = (SELECT COALESCE(MAX(NUMERO_BROUILLARD), 0) FROM ECRITURES
                      WHERE ETABLISSEMENT_ID = '0750002B' AND VALEURS = 'G' AND DATE_VALIDATION IS NULL);
SET @e1 = GEN_ID();
SET @e2 = GEN_ID();
SET @e3 = GEN_ID();
INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, DATE_SAISIE, NUMERO_ECRITURE, ORIGINE,
                       BILAN_ENTREE, DATE_VALIDATION) VALUES
  (@e1, '0750002B', 'G', @brouillard_b + 1, '2018-06-13', 0, 'EN', 'N', NULL),
  (@e2, '0750002B', 'G', @brouillard_b + 2, '2018-06-13', 0, 'EN', 'N', NULL),
  (@e3, '0750012G', 'G', 1, '2018-06-13', 0, 'EN', 'N', NULL);
SET @c185_g = (SELECT C.COMPTE_CG_ID FROM COMPTES_CG C JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID
                WHERE C.ETABLISSEMENT_ID = '0750012G' AND F.FONCTION_ID = 'TRSRV' ORDER BY C.NUMERO LIMIT 1);
INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT) VALUES
  (GEN_ID(), @e1, @tp, 1, 'FE.TP N° 1 DU 13/06/2018', 45.00, NULL),
  (GEN_ID(), @e1, @c4111_b, 2, 'FE.TP N° 1 DU 13/06/2018', NULL, 45.00),
  (GEN_ID(), @e2, @tp, 1, 'FE.TP N° 1 DU 13/06/2018', 70.00, NULL),
  (GEN_ID(), @e2, @liaison_greta, 2, 'FE.TP N° 1 DU 13/06/2018', NULL, 70.00),
  (GEN_ID(), @e3, @c185_g, 1, 'FE.TP N° 1 DU 13/06/2018', 70.00, NULL),
  (GEN_ID(), @e3, @c4111_g, 2, 'FE.TP N° 1 DU 13/06/2018', NULL, 70.00);
