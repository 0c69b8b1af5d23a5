-- The operation groups of the cash offices and the reference of each payment column a group accepts.
-- CPT_COMMUN is the side ("C" credit, "D" debit) of the group's common account, NUMERO_D and
-- NUMERO_C the accounts of each reference's debit and credit lines: the day's validation writes the
-- common account from them, so that its entries are the lines the entry posted. The receipts (10) and
-- expenses (20) groups and the companion groups 240 and 610 are never offered as other operations.
INSERT INTO GROUPES_OPERATIONS_REGIES_REF (GROUPE_OPERATION_VAVUV_REF_ID, LIBELLE, PARTIE_VERSANTE, ENC_DEC_INT,
                                           FIN_DE_PERIODE, TYPE_RR, TYPE_RA, TYPE_RRA, CPT_COMMUN) VALUES
  (10, 'Recettes', 'Redevables', 'E', 'N', 'N', 'N', 'N', ''),
  (11, 'Versement du fonds de caisse', 'Agent comptable', 'E', 'N', 'O', 'N', 'O', 'C'),
  (12, 'Versement de l''avance', 'Agent comptable', 'E', 'N', 'N', 'O', 'O', 'C'),
  (13, 'Remboursement des dépenses', 'Agent comptable', 'E', 'N', 'N', 'O', 'O', 'C'),
  (20, 'Dépenses', 'Régisseur', 'D', 'N', 'N', 'N', 'N', ''),
  (21, 'Reversement du fonds de caisse', 'Régisseur', 'D', 'N', 'O', 'N', 'O', 'D'),
  (22, 'Reversement de l''avance', 'Régisseur', 'D', 'N', 'N', 'O', 'O', 'D'),
  (24, 'Versement des recettes', 'Régisseur', 'D', 'N', 'O', 'N', 'O', 'D'),
  (240, 'Recettes versées', 'Régisseur', 'D', 'N', 'N', 'N', 'N', 'C'),
  (30, 'Retrait du compte de dépôt en caisse', 'Régisseur', 'I', 'N', 'O', 'O', 'O', 'C'),
  (32, 'Versement de la caisse au compte de dépôt', 'Régisseur', 'I', 'N', 'O', 'O', 'O', 'C'),
  (33, 'Affectation des recettes à classer', 'Régisseur', 'I', 'N', 'O', 'N', 'O', 'C'),
  (40, 'Justification des dépenses', 'Régisseur', 'I', 'N', 'N', 'O', 'O', 'C'),
  (41, 'Remboursement des dépenses à justifier', 'Régisseur', 'I', 'N', 'N', 'O', 'O', 'C'),
  (43, 'Reprise des dépenses à justifier', 'Régisseur', 'I', 'N', 'N', 'O', 'O', 'C'),
  (51, 'Virement des cartes bancaires au compte de dépôt', 'Banque', 'I', 'N', 'O', 'N', 'O', 'C'),
  (52, 'Débit des paiements par carte bancaire', 'Banque', 'I', 'N', 'N', 'O', 'O', 'C'),
  (53, 'Remise des chèques vacances au compte de dépôt', 'ANCV', 'I', 'N', 'O', 'N', 'O', 'C'),
  (61, 'Versement des recettes de fin de période', 'Régisseur', 'I', 'O', 'O', 'N', 'O', 'D'),
  (610, 'Recettes versées en fin de période', 'Régisseur', 'I', 'O', 'N', 'N', 'N', 'C'),
  (62, 'Remboursement des dépenses de fin de période', 'Agent comptable', 'I', 'O', 'N', 'O', 'O', 'C');

INSERT INTO OPERATIONS_REGIES_REFERENCES (OPERATION_VAVUV_REFERENCE_ID, GROUPE_OPERATION_VAVUV_REF_ID, LIBELLE,
                                          NUMERO_D, NUMERO_C) VALUES
  (100, 10, 'Recette', '', '700'),
  (110, 11, 'Fonds de caisse en numéraire', '531', '544'),
  (121, 12, 'Avance en numéraire', '531', '543'),
  (123, 12, 'Avance au compte de dépôt', '5151', '543'),
  (131, 13, 'Remboursement en numéraire', '531', '542'),
  (133, 13, 'Remboursement au compte de dépôt', '5151', '542'),
  (200, 20, 'Dépense', '600', ''),
  (210, 21, 'Fonds de caisse reversé', '544', '531'),
  (221, 22, 'Avance reversée en numéraire', '543', '531'),
  (223, 22, 'Avance reversée par le compte de dépôt', '543', '5151'),
  (241, 24, 'Recettes versées en numéraire', '545', '531'),
  (243, 24, 'Recettes versées par le compte de dépôt', '545', '5151'),
  (245, 24, 'Recettes versées en chèques bancaires', '545', '5112'),
  (247, 24, 'Recettes versées en chèques vacances', '545', '5113'),
  (249, 240, 'Recettes à reverser', '700', '545'),
  (302, 30, 'Retrait en caisse', '531', '5151'),
  (322, 32, 'Versement au compte de dépôt', '5151', '531'),
  (330, 33, 'Recettes à classer affectées', '471', '700'),
  (400, 40, 'Dépenses justifiées', '600', '470'),
  (410, 41, 'Dépenses à justifier remboursées', '470', '542'),
  (431, 43, 'Reprise en numéraire', '531', '470'),
  (433, 43, 'Reprise au compte de dépôt', '5151', '470'),
  (435, 43, 'Reprise par carte bancaire', '5115', '470'),
  (512, 51, 'Cartes bancaires virées', '5151', '5115'),
  (522, 52, 'Paiements par carte débités', '5159', '5151'),
  (531, 53, 'Chèques vacances remis', '5151', '5113'),
  (611, 61, 'Recettes de fin de période en numéraire', '545', '531'),
  (613, 61, 'Recettes de fin de période par le compte de dépôt', '545', '5151'),
  (615, 61, 'Recettes de fin de période en chèques bancaires', '545', '5112'),
  (617, 61, 'Recettes de fin de période en chèques vacances', '545', '5113'),
  (619, 610, 'Recettes de fin de période à reverser', '700', '545'),
  (620, 62, 'Dépenses de fin de période remboursées', '542', '600');

-- The denominations of the till: euros, and the Pacific franc of the overseas territories.
INSERT INTO NUMERAIRES (NUMERAIRE_ID, BILLET_PIECE, VALEUR_UNITAIRE, EXPRESSION) VALUES
  (1, 'B', 500, 'EUR'), (2, 'B', 200, 'EUR'), (3, 'B', 100, 'EUR'), (4, 'B', 50, 'EUR'), (5, 'B', 20, 'EUR'),
  (6, 'B', 10, 'EUR'), (7, 'B', 5, 'EUR'), (8, 'P', 2, 'EUR'), (9, 'P', 1, 'EUR'), (10, 'P', 0.50, 'EUR'),
  (11, 'P', 0.20, 'EUR'), (12, 'P', 0.10, 'EUR'), (13, 'P', 0.05, 'EUR'), (14, 'P', 0.02, 'EUR'),
  (15, 'P', 0.01, 'EUR'),
  (21, 'B', 10000, 'TOM'), (22, 'B', 5000, 'TOM'), (23, 'B', 1000, 'TOM'), (24, 'B', 500, 'TOM'),
  (25, 'P', 100, 'TOM'), (26, 'P', 50, 'TOM'), (27, 'P', 20, 'TOM'), (28, 'P', 10, 'TOM'), (29, 'P', 5, 'TOM'),
  (30, 'P', 2, 'TOM'), (31, 'P', 1, 'TOM');
