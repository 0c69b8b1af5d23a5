-- Settlement classifications and the suite's own payment modes (STANDARD "O": fixed).
INSERT INTO CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID, LIBELLE) VALUES
  (1, 'Virement bancaire'),
  (2, 'Virement postal'),
  (3, 'Virement au Trésor'),
  (4, 'Chèque'),
  (5, 'Numéraire'),
  (6, 'Prélèvement'),
  (7, 'Carte bancaire');

INSERT INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE, STANDARD) VALUES
  (1, 'VIREMENT BANCAIRE', 1, 1, 'O'),
  (2, 'VIREMENT POSTAL', 2, 2, 'O'),
  (3, 'VIREMENT AU TRESOR', 3, 3, 'O'),
  (4, 'CHEQUE', 4, 4, 'O'),
  (5, 'NUMERAIRE', 5, 5, 'O');
