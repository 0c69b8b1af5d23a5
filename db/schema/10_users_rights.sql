-- Users, profiles and menu rights. The administration program keeps them; the login of every
-- program reads them. MODULES and LIGNES_MENUS come with the database (db/data/).

CREATE TABLE MODULES (
  MODULE_ID INT         NOT NULL,
  LIBELLE   VARCHAR(60) NOT NULL DEFAULT '',
  PRIMARY KEY (MODULE_ID)
) ENGINE=InnoDB;

-- One menu action of a program's main window; NAME is the action's name in that window.
-- TOUJOURS_ACCES "O": granted read-only to every profile.
CREATE TABLE LIGNES_MENUS (
  LIGNE_MENU_ID  INT          NOT NULL,
  LIBELLE        VARCHAR(100) NOT NULL DEFAULT '',
  MODULE_ID      INT          NOT NULL,
  NAME           VARCHAR(60)  NOT NULL,
  TOUJOURS_ACCES CHAR(1)      NULL,
  PRIMARY KEY (LIGNE_MENU_ID),
  KEY IX_LIGNES_MENUS_MODULE (MODULE_ID),
  CONSTRAINT FK_LIGNES_MENUS_MODULE FOREIGN KEY (MODULE_ID) REFERENCES MODULES (MODULE_ID)
) ENGINE=InnoDB;

-- MOT_DE_PASSE holds the argon2id text of the password (algorithm, costs, salt and hash together),
-- never the password. Row 0 is the administration program's administrator.
CREATE TABLE UTILISATEURS (
  UTILISATEUR_ID INT          NOT NULL,
  NOM            VARCHAR(30)  NOT NULL,
  MOT_DE_PASSE   VARCHAR(255) NULL,
  PRIMARY KEY (UTILISATEUR_ID),
  UNIQUE KEY UK_UTILISATEURS_NOM (NOM)
) ENGINE=InnoDB;

-- A profile's name is unique; a profile being created holds an empty name until its dialog is
-- confirmed, so the key is on the non-empty name only (NULL never collides): two administrators
-- creating profiles at once both reach their dialog.
CREATE TABLE PROFILS (
  PROFIL_ID      INT         NOT NULL,
  LIBELLE        VARCHAR(30) NOT NULL DEFAULT '',
  PREDEFINI      CHAR(1)     NOT NULL DEFAULT 'N',
  SPECIAL        CHAR(1)     NOT NULL DEFAULT 'N',
  -- for the administration's rights and parameters
  LIBELLE_UNIQUE VARCHAR(30) GENERATED ALWAYS AS (nullif(trim(LIBELLE),'')) STORED,
  PRIMARY KEY (PROFIL_ID),
  UNIQUE KEY UK_PROFILS_LIBELLE (LIBELLE_UNIQUE)
) ENGINE=InnoDB;

-- A menu line granted to a profile: NIVEAU_ACCES 0 read only, 1 read and write.
CREATE TABLE DONNE_ACCES (
  PROFIL_ID     INT NOT NULL,
  LIGNE_MENU_ID INT NOT NULL,
  NIVEAU_ACCES  INT NOT NULL DEFAULT 0,
  PRIMARY KEY (PROFIL_ID, LIGNE_MENU_ID),
  KEY IX_DONNE_ACCES_LIGNE (LIGNE_MENU_ID),
  CONSTRAINT FK_DONNE_ACCES_PROFIL FOREIGN KEY (PROFIL_ID) REFERENCES PROFILS (PROFIL_ID),
  CONSTRAINT FK_DONNE_ACCES_LIGNE FOREIGN KEY (LIGNE_MENU_ID) REFERENCES LIGNES_MENUS (LIGNE_MENU_ID)
) ENGINE=InnoDB;

-- The profile a user has in one establishment (at most one per user and establishment). The link to
-- ETABLISSEMENTS is added with that table.
-- A user's restrictions in one establishment: null or 0 means none; otherwise the restriction's rows
-- in PROFILS_POUR_* name what he may see.
-- The cash-office authorisation of an access: null, every cash office of the establishment; else
-- only the members of the set (an empty set reaches none).
CREATE TABLE ACCEDE (
  UTILISATEUR_ID          INT        NOT NULL,
  ETABLISSEMENT_ID        VARCHAR(8) NOT NULL,
  PROFIL_ID               INT        NOT NULL,
  RESTRICTION_SERVICE_ID  INT        NULL, -- for the budget program's start
  RESTRICTION_DOMAINE_ID  INT        NULL, -- for the budget program's start
  RESTRICTION_ACTIVITE_ID INT        NULL, -- for the budget program's start
  RESTRICTION_CHAPITRE_ID INT        NULL, -- for the budget program's start
  RESTRICTION_VAVUV_ID    INT        NULL, -- for the administration's rights and parameters
  PRIMARY KEY (UTILISATEUR_ID, ETABLISSEMENT_ID),
  KEY IX_ACCEDE_ETABLISSEMENT (ETABLISSEMENT_ID),
  KEY IX_ACCEDE_PROFIL (PROFIL_ID),
  CONSTRAINT FK_ACCEDE_ETABLISSEMENT FOREIGN KEY (ETABLISSEMENT_ID)
      REFERENCES ETABLISSEMENTS (ETABLISSEMENT_ID),
  CONSTRAINT FK_ACCEDE_PROFIL FOREIGN KEY (PROFIL_ID) REFERENCES PROFILS (PROFIL_ID),
  CONSTRAINT FK_ACCEDE_UTILISATEUR FOREIGN KEY (UTILISATEUR_ID) REFERENCES UTILISATEURS (UTILISATEUR_ID)
) ENGINE=InnoDB;
