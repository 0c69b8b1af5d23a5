#pragma once
// Shared by the purchase forecast's tests: LYCEE CONDORCET (0750001A) with three market headings (one
// per category), two purchase procedures (MAPA, AO), the reference bands, no forecast version yet, and
// the entry FOUR1 x MAPA already in the nomenclature (a document used it: its counters are not zero).
// COLLEGE BALZAC (0750002B) has a heading of the same code, so that nothing leaks between them.
#include <QString>

#include "ledrin/ledger/tests/references_fixture.h"
#include "platform/db/statement.h"

namespace qor::testing {

inline void ViderPrevision(db::Connection& c) {
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"NOMENCLATURES_VERSIONS", "NOMENCLATURES_MARCHES", "VERSIONS_EPCP", "PROCEDURES_ACHATS",
                          "RUBRIQUES_MARCHES", "PROCEDURES_CATEGORIES", "LIQUIDATIONS", "LIQUIDATIONS_IMPUTATIONS",
                          "LIQUIDATIONS_AFFECTATIONS", "MANDATS", "DAO", "DAO_IMPUTATIONS", "RECEPTIONS", "REVERSEMENTS",
                          "ORDRES_REVERSEMENT", "IMPUTATIONS", "COMPTES", "COMPTES_REFERENCES"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
}

inline void SemerPrevision(db::Connection& c) {
    ViderPrevision(c);
    c.Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
              "(1, '0750001A', 'FOUR1', 'Fournitures de bureau', 'F'), (2, '0750001A', 'ENTR1', 'Entretien', 'S'), "
              "(3, '0750001A', 'TRAV1', 'Peinture', 'T'), (4, '0750002B', 'FOUR1', 'Autre établissement', 'F')");
    c.Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, PREDEFINI) "
              "VALUES (1, '0750001A', 'MAPA', 'Marché à procédure adaptée', 'O'), "
              "(2, '0750001A', 'AO', 'Appel d''offres', 'O'), (3, '0750002B', 'MAPA', 'Marché adapté', 'O')");
    c.Execute("INSERT INTO PROCEDURES_CATEGORIES (PROCEDURE_CATEGORIE_ID, CATEGORIE, PROCEDURE_ACHAT, MONTANT_MIN, "
              "MONTANT_MAX) VALUES (1, 'F', 'MAPA', 0, 90000), (2, 'F', 'AO', 90000, NULL), (3, 'S', 'MAPA', 0, NULL)");
    c.Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
              "PROCEDURE_ACHAT_ID, ENGAGE_EPCP, MANDATE_NON_PREVU) VALUES (50, '0750001A', 1, 1, 300, 40)");
}

}  // namespace qor::testing
