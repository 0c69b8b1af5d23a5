#pragma once
// Shared by the tests of the market split and of its windows: LYCEE CONDORCET (0750001A) with two
// headings and two procedures, a validated forecast version and one in preparation, the entry
// FOUR1 x MAPA in both (threshold 1 000 in the validated one), and COLLEGE BALZAC (0750002B) with a
// heading, a procedure and a validated version of its own. Two users: 4601 of a special profile who
// keeps the procurement headings, 4602 of an ordinary profile who may only read them.
#include <QString>
#include <memory>

#include "framework/user.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/shell/pilvo_program.h"
#include "platform/db/statement.h"

namespace qor::testing {

inline void SemerMarche(db::Connection& c) {
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"NOMENCLATURES_VERSIONS", "NOMENCLATURES_MARCHES", "VERSIONS_EPCP", "PROCEDURES_ACHATS",
                          "RUBRIQUES_MARCHES", "ENGAGEMENT_SUR_MARCHE", "APPROV_SUR_MARCHE", "DAO_SUR_MARCHE",
                          "LIQUIDATION_SUR_MARCHE", "LIQUIDATIONS_AFFECTATIONS"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    c.Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
              "(1, '0750001A', 'FOUR1', 'Fournitures de bureau', 'F'), (2, '0750001A', 'ENTR1', 'Entretien', 'S'), "
              "(3, '0750002B', 'AUTRE', 'Autre établissement', 'F')");
    c.Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, PREDEFINI) "
              "VALUES (1, '0750001A', 'MAPA', 'Marché à procédure adaptée', 'O'), "
              "(2, '0750001A', 'AO', 'Appel d''offres', 'O'), (3, '0750002B', 'MAPA', 'Marché adapté', 'O')");
    c.Execute("INSERT INTO VERSIONS_EPCP (VERSION_EPCP_ID, ETABLISSEMENT_ID, ETAT) VALUES "
              "(9, '0750001A', 'A'), (10, '0750001A', 'V'), (11, '0750001A', 'P'), (12, '0750002B', 'V')");
    c.Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
              "PROCEDURE_ACHAT_ID) VALUES (1, '0750001A', 1, 1)");
    c.Execute("INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP) VALUES "
              "(9, 1, 5000), (10, 1, 1000), (11, 1, 1500)");
}

inline void SemerUtilisateursMarche(db::Connection& c) {
    c.Execute("DELETE FROM DONNE_ACCES WHERE PROFIL_ID IN (4601, 4602)");
    c.Execute("DELETE FROM ACCEDE WHERE UTILISATEUR_ID IN (4601, 4602)");
    c.Execute("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID IN (4601, 4602)");
    c.Execute("DELETE FROM PROFILS WHERE PROFIL_ID IN (4601, 4602)");
    c.Execute("INSERT INTO PROFILS (PROFIL_ID, LIBELLE, SPECIAL) VALUES (4601, 'Agent comptable', 'O'), "
              "(4602, 'Gestionnaire', 'N')");
    c.Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (4601, 'COMPTABLE'), (4602, 'GESTION')");
    c.Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES "
              "(4601, '0750001A', 4601), (4602, '0750001A', 4602)");
    c.Execute("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) SELECT P.PROFIL_ID, L.LIGNE_MENU_ID, "
              "CASE WHEN P.PROFIL_ID = 4601 THEN 1 ELSE 0 END FROM PROFILS P JOIN LIGNES_MENUS L "
              "ON L.NAME = 'ActionRubriqueMarche' AND L.MODULE_ID = 1 WHERE P.PROFIL_ID IN (4601, 4602)");
}

// A user of the budget program with his profile and rights in 0750001A.
inline std::unique_ptr<TUser> UtilisateurMarche(int id) {
    setCurrentProgram(pilvo::Program());
    auto u = std::make_unique<TUser>(id, id == 4601 ? QStringLiteral("comptable") : QStringLiteral("gestion"));
    u->ChargerDroits(QStringLiteral("0750001A"));
    return u;
}

}  // namespace qor::testing
