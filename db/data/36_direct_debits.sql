-- The Banque de France calendar of the years around the exercise: open ("O") every weekday, closed
-- ("F") on weekends and on the TARGET closing days (1 January, Good Friday, Easter Monday, 1 May,
-- 25 and 26 December). The accounting officer corrects it in "Calendrier Banque de France". One
-- statement per year (the server bounds a recursion to 1 000 steps).

INSERT INTO CALENDRIER_BDF (DATE_BDF, STATUT)
WITH RECURSIVE jours (d) AS (SELECT DATE('2017-01-01') UNION ALL SELECT d + INTERVAL 1 DAY FROM jours
                             WHERE d < '2017-12-31')
SELECT d, IF(DAYOFWEEK(d) IN (1, 7) OR DATE_FORMAT(d, '%m-%d') IN ('01-01', '05-01', '12-25', '12-26')
             OR d IN ('2017-04-14', '2017-04-17'), 'F', 'O')
  FROM jours;

INSERT INTO CALENDRIER_BDF (DATE_BDF, STATUT)
WITH RECURSIVE jours (d) AS (SELECT DATE('2018-01-01') UNION ALL SELECT d + INTERVAL 1 DAY FROM jours
                             WHERE d < '2018-12-31')
SELECT d, IF(DAYOFWEEK(d) IN (1, 7) OR DATE_FORMAT(d, '%m-%d') IN ('01-01', '05-01', '12-25', '12-26')
             OR d IN ('2018-03-30', '2018-04-02'), 'F', 'O')
  FROM jours;

INSERT INTO CALENDRIER_BDF (DATE_BDF, STATUT)
WITH RECURSIVE jours (d) AS (SELECT DATE('2019-01-01') UNION ALL SELECT d + INTERVAL 1 DAY FROM jours
                             WHERE d < '2019-12-31')
SELECT d, IF(DAYOFWEEK(d) IN (1, 7) OR DATE_FORMAT(d, '%m-%d') IN ('01-01', '05-01', '12-25', '12-26')
             OR d IN ('2019-04-19', '2019-04-22'), 'F', 'O')
  FROM jours;

INSERT INTO CALENDRIER_BDF (DATE_BDF, STATUT)
WITH RECURSIVE jours (d) AS (SELECT DATE('2020-01-01') UNION ALL SELECT d + INTERVAL 1 DAY FROM jours
                             WHERE d < '2020-12-31')
SELECT d, IF(DAYOFWEEK(d) IN (1, 7) OR DATE_FORMAT(d, '%m-%d') IN ('01-01', '05-01', '12-25', '12-26')
             OR d IN ('2020-04-10', '2020-04-13'), 'F', 'O')
  FROM jours;
