-- The change of year's outcome, kept in the new base: written in the new base's transaction, so that
-- a previous base left unmarked (its commit failed after the new base's, or the program died between
-- the two) is marked by the administration program's next start. MARQUEE "O" once the previous base
-- is a past year.
CREATE TABLE BASCULEMENTS (
  BASE_ANTERIEURE  VARCHAR(64) NOT NULL,
  SERVEUR          VARCHAR(255) NOT NULL DEFAULT '',
  PORT             INT         NOT NULL DEFAULT 3306,
  DATE_BASCULEMENT DATETIME    NOT NULL DEFAULT CURRENT_TIMESTAMP,
  MARQUEE          CHAR(1)     NOT NULL DEFAULT 'N',
  PRIMARY KEY (BASE_ANTERIEURE)
) ENGINE=InnoDB;
