#pragma once
// Shared by the tests of the DAO module and of its windows: LYCEE CONDORCET (0750001A) with a small
// expense budget, three suppliers, and waiting expenses paid before authorisation as the transfer
// receptions leave them (every one "I", to complete):
//
//   reception  origin  DAO    type  amount  received codes   supplier
//   53001      AO      53001  M     40      AP / 6068        00000A (miscellaneous creditors)
//   53001      AO      53002  M     60      AP / 6068        00000A
//   53001      AO      53003  D     250     AP / 6064        none
//   53002      RG      53004  R     120     SRH / 6011       the cash officer
//   53002      RG      53005  R     80      SRH / 6011       the cash officer
//   53003      AO      53006  D     999     AP / 6068        none, of COLLEGE BALZAC (0750002B)
//
// Budget lines: 1 AP/PEDA/0LAB/6068 (1000), 2 AP/PEDA/0SOR/6068 (500), 3 SRH/RESTO/0DEN/6011 (4000).
// Account 6064 has no COMPTES row yet in 0750001A. Users 5301 (no restriction) and 5302 (activities
// restricted to 0LAB).
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/expenses/dao/dao.h"
#include "pilvo/shell/restrictions.h"
#include "platform/db/statement.h"

namespace dao_test {

inline qor::db::Connection& Base() {
    static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

inline void Vider() {
    auto& c = Base();
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t :
         {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES", "COMPTES_REFERENCES",
          "DAO", "DAO_IMPUTATIONS", "DAO_SUR_MARCHE", "RECEPTIONS", "LIQUIDATIONS_IMPUTATIONS", "LIQUIDATIONS",
          "LIQUIDATIONS_AFFECTATIONS", "LIQUIDATION_SUR_MARCHE", "NOMENCLATURES_VERSIONS", "NOMENCLATURES_MARCHES",
          "VERSIONS_EPCP", "PROCEDURES_ACHATS", "RUBRIQUES_MARCHES", "BORDEREAUX", "PROFILS_POUR_ACTIVITES"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID BETWEEN 53001 AND 53099");
    c.Execute("DELETE FROM ACCEDE WHERE UTILISATEUR_ID IN (5301, 5302)");
    c.Execute("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID IN (5301, 5302)");
    c.Execute("DELETE FROM PROFILS WHERE PROFIL_ID = 5301");
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
}

inline void Semer() {
    qor::testing::SeedEstablishments();
    Vider();
    auto& c = Base();
    const QStringList sql{
        "UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), "
        "(3, '0750001A', 'SRH', 'Restauration et hébergement', 'S', 3), (5, '0750002B', 'AP', 'AP B', 'G', 1)",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D'), (13, 3, 'D'), "
        "(31, 5, 'D')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (100, '0750001A', 'PEDA', "
        "'Pédagogie'), (102, '0750001A', 'RESTO', 'Restauration')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES "
        "(200, '0750001A', '0LAB', 'Laboratoires', 'D'), (201, '0750001A', '0SOR', 'Sorties', 'D'), "
        "(202, '0750001A', '0DEN', 'Denrées', 'D')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
        "(6068, '6068', 'Autres fournitures', 'D'), (6064, '6064', 'Fournitures administratives', 'D'), "
        "(6011, '6011', 'Denrées', 'D')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 6068, '0750001A'), "
        "(3, 6011, '0750001A')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) VALUES "
        "(1, 11, 100, 200, 1, 1000), (2, 11, 100, 201, 1, 500), (3, 13, 102, 202, 3, 4000)",
        "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (53001, '53001A', 'CREDITEURS "
        "DIVERS'), (53002, '53002B', 'PAPETERIE DUPONT'), (53003, '53003C', 'REGISSEUR CANTINE')",
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, CONFIRME, DATE_RECEPTION) VALUES "
        "(53001, '0750001A', 'AO', 'N', '2024-03-01'), (53002, '0750001A', 'RG', 'N', '2024-03-02'), "
        "(53003, '0750002B', 'AO', 'N', '2024-03-02')",
        "INSERT INTO DAO (DAO_ID, RECEPTION_ID, TYPE, MONTANT, MONTANT_LIQUIDATION, NATURE, REFERENCE, DATE_SAISIE, "
        "SERVCODE, COMPTE, FOURNISSEUR_ID, VALIDITE) VALUES "
        "(53001, 53001, 'M', 40, 40, 'Timbres', 'TP1', '2024-02-20', 'AP', '6068', 53001, 'I'), "
        "(53002, 53001, 'M', 60, 60, 'Piles', 'TP2', '2024-02-21', 'AP', '6068', 53001, 'I'), "
        "(53003, 53001, 'D', 250, 250, 'Papier', NULL, '2024-02-22', 'AP', '6064', NULL, 'I'), "
        "(53004, 53002, 'R', 120, 120, 'Pain', 'REG-7', '2024-02-23', 'SRH', '6011', 53003, 'I'), "
        "(53005, 53002, 'R', 80, 80, 'Lait', 'REG-8', '2024-02-24', 'SRH', '6011', 53003, 'I'), "
        "(53006, 53003, 'D', 999, 999, 'Autre', NULL, '2024-02-24', 'AP', '6068', NULL, 'I')",
        "INSERT INTO PROFILS (PROFIL_ID, LIBELLE, SPECIAL) VALUES (5301, 'Ordonnateur', 'N')",
        "INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (5301, 'ORDO'), (5302, 'ADJOINT')",
        "INSERT INTO PROFILS_POUR_ACTIVITES (RESTRICTION_ACTIVITE_ID, ACTIVITE_ID) VALUES (7, 200)",
        "INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_ACTIVITE_ID) VALUES "
        "(5301, '0750001A', 5301, NULL), (5302, '0750001A', 5301, 7)",
    };
    for (const QString& s : sql) c.Execute(s);
}

// A market heading and a procedure of 0750001A with a validated forecast version.
inline void SemerMarche() {
    auto& c = Base();
    c.Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
              "(53001, '0750001A', 'FOUR1', 'Fournitures de bureau', 'F')");
    c.Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, PREDEFINI) "
              "VALUES (53001, '0750001A', 'MAPA', 'Marché à procédure adaptée', 'O')");
    c.Execute("INSERT INTO VERSIONS_EPCP (VERSION_EPCP_ID, ETABLISSEMENT_ID, ETAT) VALUES (53001, '0750001A', 'V')");
}

// A figure of the base.
inline QString Lire(const QString& sql) { return qor::db::ScalarString(Base(), sql); }
inline qint64 Entier(const QString& sql) { return qor::db::ScalarInteger(Base(), sql); }

inline qor::Currency E(const char* texte) { return *qor::Currency::parse(QString::fromLatin1(texte)); }

// A workstation: its own main data module and connection, and the DAO module of a user.
struct Poste {
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<qor::pilvo::dao::TdmDAO> dao;
    explicit Poste(int utilisateur = 5301) {
        state = std::make_unique<qor::testing::ProgramState>();
        dao = std::make_unique<qor::pilvo::dao::TdmDAO>(
            *state->dm, state->Context(),
            qor::pilvo::TRestrictions::Charger(state->dm->MyConnection(), utilisateur, QStringLiteral("0750001A")));
    }
};

// A test of the DAO module: the fixture seeded before each test, one workstation of user 5301 over it.
class TestDAO : public ::testing::Test {
  protected:
    void SetUp() override {
        Semer();
        poste = std::make_unique<Poste>();
    }
    void TearDown() override { poste.reset(); }
    qor::pilvo::dao::TdmDAO& dm() { return *poste->dao; }

    std::unique_ptr<Poste> poste;
};

}  // namespace dao_test
