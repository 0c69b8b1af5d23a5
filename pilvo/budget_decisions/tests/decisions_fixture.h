#pragma once
// Shared by the decision tests: LYCEE CONDORCET (0750001A) with a small budget, the operation codes
// of the base's reference data, and helpers that write operations, lines and decisions directly.
//
//   service ref        services          type  stock
//   1 AP               10 (D), 20 (R)    G     N
//   2 SRH              11 (D), 21 (R)    S     O
//   3 OPC              12 (D)            Z     N
//   4 VE               none              G     N
//   5 MAG              13 (D)            G     O
//
//   line  service  domain   activity  account  budget  counters            expense / revenue credit
//   1     10 AP    PEDA     13LAB     -         1000    charges 100          900
//   2     10 AP    PEDA     12SOR     -          500                         500
//   3     11 SRH   RESTO    0DENR     -         4000                        4000
//   4     20 AP R  PEDA     13LAB     7067       800    receipts 100         700
//   5     20 AP R  -        -         7588       250                         250
//   6     10 AP    PEDA     0CINT     -            0
//   7     13 MAG   VSTOCK   0STOC     -          300                         300
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace decisions_test {

inline const QString kEtab = QStringLiteral("0750001A");

// An amount written as the tests read it ("12.50").
inline qor::Currency m(const char* t) { return *qor::Currency::parseDecimal(QString::fromLatin1(t)); }

inline void CreerBudget(qor::db::Connection& c) {
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t :
         {"LIGNES_OPERATIONS", "OPERATIONS_DBM", "OPERATIONS", "DBM", "REGROUPEMENTS_DBM_INFO", "HISTORISE_SERVICES_INFO",
          "HISTORISE_SERVICES_VOTE", "NUMEROTATION_OPERATIONS", "IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES",
          "ACTIVITES", "COMPTES", "COMPTES_REFERENCES", "DOMAINES_ACTIVITES_COMPTES", "SERVICES_DOMAINES",
          "SERVICES_ACTIVITES", "PROFILS_POUR_SERVICES", "PROFILS_POUR_DOMAINES", "PROFILS_POUR_ACTIVITES", "W_FLAGS"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    const QStringList sql{
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE, STOCK) "
        "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1, 'N'), "
        "(2, '0750001A', 'SRH', 'Restauration et hébergement', 'S', 2, 'O'), "
        "(3, '0750001A', 'OPC', 'Opérations en capital', 'Z', 3, 'N'), "
        "(4, '0750001A', 'VE', 'Vie de l''élève', 'G', 4, 'N'), (5, '0750001A', 'MAG', 'Magasin', 'G', 5, 'O')",
        // Their credits and movements follow the budget lines below.
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES "
        "(10, 1, 'D'), (11, 2, 'D'), (12, 3, 'D'), (13, 5, 'D'), (20, 1, 'R'), (21, 2, 'R')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE, UTILISATION) VALUES "
        "(100, '0750001A', 'PEDA', 'Pédagogie', 'N', ''), (101, '0750001A', 'RESTO', 'Restauration', 'O', ''), "
        "(102, '0750001A', 'OP-SPE', 'Opérations spéciales', 'N', ''), (103, '0750001A', 'VSTOCK', 'Variation de stock', 'N', '')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE, PREDEFINI) VALUES "
        "(200, '0750001A', '13LAB', 'Laboratoires', '', 'N', 'O'), (201, '0750001A', '0DENR', 'Denrées', 'D', 'N', 'O'), "
        "(202, '0750001A', '0CINT', 'Charges internes', '', 'N', 'O'), (203, '0750001A', '12SOR', 'Sorties', 'D', 'N', 'N'), "
        "(204, '0750001A', '0STOC', 'Stocks', '', 'N', 'N'), (205, '0750001A', '0CAP-', 'Capital', '', 'N', 'O')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, RESERVE) VALUES "
        "(6068, '6068', 'Autres fournitures', 'D', 'N'), (7067, '7067', 'Participations', 'R', 'N'), "
        "(7588, '7588', 'Produits internes', 'R', 'N'), (7441, '7441', 'Subventions', 'R', 'N'), "
        "(1068, '1068', 'Réserves', 'R', 'N'), (1311, '1311', 'Subventions d''investissement', 'R', 'N')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1000, 6068, '0750001A'), "
        "(1001, 7067, '0750001A'), (1002, 7588, '0750001A')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE, CHARGES_BRUTES, "
        "RECETTES_BRUTES) VALUES (1, 10, 100, 200, NULL, 1000, 100, 0), (2, 10, 100, 203, NULL, 500, 0, 0), "
        "(3, 11, 101, 201, NULL, 4000, 0, 0), (4, 20, 100, 200, 1001, 800, 0, 100), (5, 20, NULL, NULL, 1002, 250, 0, 0), "
        "(6, 10, 100, 202, NULL, 0, 0, 0), (7, 13, 103, 204, NULL, 300, 0, 0)",
        "INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION, SECTION) VALUES "
        "('RESTO', '0DENR', '60', 'D', 'F'), ('VSTOCK', '0STOC', '603', 'D', 'F'), ('OP-SPE', '13LAB', '6', 'D', 'F')",
    };
    for (const QString& s : sql) c.Execute(s);
}

// A pending or attached operation written directly: its number, code and lines (budget line, side,
// amount), numbered in the order given.
struct LigneEcrite {
    int imputation;
    const char* sens;
    const char* montant;
};

inline void EcrireOperation(qor::db::Connection& c, int id, int numero, int code, std::initializer_list<LigneEcrite> lignes,
                            int dbm = -1, const char* io = "N") {
    using qor::db::Value;
    qor::db::Run(c, "INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE, REFERENCE) VALUES (:ID, :E, 'M', 'op')",
                 {{"ID", id}, {"E", kEtab}});
    qor::db::Run(c,
                 "INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, CODE_OPERATION_ID, IO, NUMERO) VALUES (:ID, :DBM, :C, "
                 ":IO, :N)",
                 {{"ID", id}, {"DBM", dbm < 0 ? Value() : Value(dbm)}, {"C", code}, {"IO", io}, {"N", numero}});
    int n = 0;
    for (const auto& l : lignes) {
        ++n;
        qor::db::Run(c,
                     "INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT, NUMERO) "
                     "VALUES (:LID, :ID, :IMP, :S, :M, :N)",
                     {{"LID", id * 100 + n},
                      {"ID", id},
                      {"IMP", l.imputation},
                      {"S", l.sens},
                      {"M", *qor::Currency::parseDecimal(QString::fromLatin1(l.montant))},
                      {"N", n}});
    }
}

inline void EcrireDBM(qor::db::Connection& c, int id, const char* type, const QVariant& validation, const char* resultatCA,
                      const char* resultatAC, const char* editionAC = "N") {
    using qor::db::Value;
    auto lettre = [](const char* v) { return v ? Value(QString::fromLatin1(v)) : Value(); };
    qor::db::Run(c,
                 "INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC, "
                 "RESULTAT_CA_GLOBAL, RESULTAT_AC_GLOBAL) VALUES (:ID, :E, 1, :T, :D, 'N', :EAC, :RCA, :RAC)",
                 {{"ID", id},
                  {"E", kEtab},
                  {"T", QString::fromLatin1(type)},
                  {"D", validation.isNull() ? Value() : Value(validation.toDate())},
                  {"EAC", QString::fromLatin1(editionAC)},
                  {"RCA", lettre(resultatCA)},
                  {"RAC", lettre(resultatAC)}});
}

// A test of the decisions' prints: the Gui application the reports lay their texts out with and the establishments seeded once for the binary;
// before each test the program's state over a fresh small budget, after it the state released.
class TestImpressionDecisions : public ::testing::Test {
  protected:
    static void Demarrer(const char* nom) {
        qor::pilvo::pilvo_test::DemarrerApplicationGui(nom);
        qor::testing::SeedEstablishments();
    }
    void SetUp() override {
        state = std::make_unique<qor::testing::ProgramState>();
        CreerBudget(c());
    }
    void TearDown() override { state.reset(); }
    qor::db::Connection& c() { return state->dm->MyConnection(); }

    std::unique_ptr<qor::testing::ProgramState> state;
};

}  // namespace decisions_test
