-- A custom balance layout of the agency LYCEE CONDORCET (0750001A) for its closing: class 1 as a
-- class total, class 4 reduced to the pupils' and families' receivables (the 411 accounts), class 8
-- left out, the other classes account by account.
INSERT INTO BALANCES (BALANCE_ID, ETABLISSEMENT_ID, CODE, CLASSE_1, CLASSE_2, CLASSE_3, CLASSE_4, CLASSE_5, CLASSE_6,
                      CLASSE_7, CLASSE_8)
SELECT GEN_ID(), '0750001A', 'CLOTURE', 2, 1, 1,
       IF(EXISTS (SELECT 1 FROM COMPTES_CG C WHERE C.ETABLISSEMENT_ID = '0750001A' AND C.CLASSE = '4'
                                               AND C.NUMERO LIKE '411%'), 4, 1),
       1, 1, 1, 3;

INSERT INTO BALANCES_COMPTES (BALANCE_ID, COMPTE_CG_ID)
SELECT B.BALANCE_ID, C.COMPTE_CG_ID
  FROM BALANCES B JOIN COMPTES_CG C ON C.ETABLISSEMENT_ID = B.ETABLISSEMENT_ID
 WHERE B.ETABLISSEMENT_ID = '0750001A' AND B.CODE = 'CLOTURE' AND B.CLASSE_4 = 4
   AND C.CLASSE = '4' AND C.NUMERO LIKE '411%';
