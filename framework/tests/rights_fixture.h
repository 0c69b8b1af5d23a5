#pragma once
// A small agency for the tests of the login, the rights and the establishments, on the test
// binary's own database:
//   establishments  0750001A agency (ETAB_ID 1), 0750002B attached (2), 0750003C attached but not kept
//                   in general accounting (3), 0750004D budget annex SACD of 0750002B (4), 0990001Z a
//                   second agency whose code sorts last (5)
//   profiles        1 "Agent comptable" (special), 2 "Consultation", 3 "Ordonnateur" (budget lines
//                   only), 4 "Special minuscule" (SPECIAL "o")
//   users           1 DUPONT and 2 MARTIN (same password "Secret1"), 3 BUDGET ("Budget1", no line of
//                   module 2), 4 O'BRIEN (password "x' OR '1'='1"), 0 TORVANE (administrator, no access)
// The module-2 menu lines come with the database; the fixture adds 1001 (module 1) and 2901 (module 2,
// TOUJOURS_ACCES null).
#include <QString>
#include <memory>

#include <ostream>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/password.h"


namespace qor::testing {

// A main data module connected to the test database, published as the program's.
inline std::unique_ptr<TdmMain> ConnectMain() {
    auto dm = std::make_unique<TdmMain>();
    dm->OpenConnection(TestDatabase::Instance().AppParams());
    SetDmMain(dm.get());
    return dm;
}

struct RightsFixture {
    static constexpr int kDupont = 1, kMartin = 2, kBudget = 3, kObrien = 4;

    // Builds the data (once per test binary; the hashes are slow on purpose).
    static void Load() {
        auto c = TestDatabase::Instance().ConnectApp();
        c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        for (const char* table :
             {"DONNE_ACCES", "ACCEDE", "UTILISATEURS", "PROFILS", "AGENCES", "COMPTES_DEPOTS", "SACD_SANS_PJ",
              "ETABLISSEMENTS", "ACADEMIES", "MINISTERE"})
            c->Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        c->Execute(QStringLiteral("DELETE FROM LIGNES_MENUS WHERE LIGNE_MENU_ID IN (1001, 2901)"));
        c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));

        c->Execute(
            QStringLiteral("INSERT INTO MINISTERE (MINISTERE_ID, LIBELLE, LIBELLE_ABREGE) VALUES (1, "
                           "'Education nationale', 'MEN')"));
        c->Execute(QStringLiteral(
            "INSERT INTO ACADEMIES (ACADEMIE_ID, LIBELLE) VALUES ('01', 'Paris'), ('02', 'Versailles')"));
        c->Execute(QStringLiteral(
            "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, ACADEMIE_ID, MINISTERE_ID, "
            "PATRONYME, "
            "COMPTABLE, LIBELLE_COMPTABLE, COMPTA_GENE, TYPE_STRUCTURE) VALUES "
            "('0750001A', 1, '0750001A', '01', 1, 'LYCEE CONDORCET', 'M. AGENT', 'Agent comptable', 'O', 1), "
            "('0750002B', 2, '0750001A', '02', NULL, 'COLLEGE BALZAC', 'M. LOCAL', 'Gestionnaire', 'O', 1), "
            "('0750003C', 3, '0750001A', '01', NULL, 'COLLEGE HORS CG', NULL, NULL, 'N', 1), "
            "('0750004D', 4, '0750001A', '01', NULL, 'SRH BALZAC', NULL, NULL, 'O', 3), "
            "('0990001Z', 5, '0990001Z', '01', 1, 'LYCEE ZOLA', 'Mme ZOLA', 'Agent comptable', 'O', 1)"));
        c->Execute(QStringLiteral(
            "INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID, COMPTE_CG_ID, COMPTE_LIAISON_ID) "
            "VALUES ('0750004D', '0750002B', 185, 186)"));
        c->Execute(
            QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, LIBELLE, "
                           "EMETTEUR, TENEUR, ACCORD_TPG, "
                           "MONTANT_MAX) VALUES (10, '0750001A', '30041000010000123456789', 'CCP AGENCE', "
                           "'123456', 'LA POSTE', 'O', 1500.5)"));
        c->Execute(QStringLiteral(
            "INSERT INTO AGENCES (AGENCE_ID, CCP_ID) VALUES ('0750001A', 10), ('0990001Z', NULL)"));

        c->Execute(
            QStringLiteral("INSERT INTO PROFILS (PROFIL_ID, LIBELLE, SPECIAL) VALUES "
                           "(1, 'Agent comptable', 'O'), (2, 'Consultation', 'N'), (3, 'Ordonnateur', 'N'), "
                           "(4, 'Special minuscule', 'o')"));
        c->Execute(QStringLiteral(
            "INSERT INTO LIGNES_MENUS (LIGNE_MENU_ID, LIBELLE, MODULE_ID, NAME, TOUJOURS_ACCES) VALUES "
            "(1001, 'Budget', 1, 'ActionBudget', 'N'), "
            "(2901, 'Sans indication', 2, 'ActionSansIndication', NULL)"));
        // 2018 ActionBalance, 2005 ActionSaisieEcritures, 2017 ActionJournalGeneral, 2081
        // ActionParamApplication (always available), 2001 ActionPlanComptable.
        c->Execute(
            QStringLiteral("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) VALUES "
                           "(1, 2018, 1), (1, 2005, 0), (1, 2017, 2), (1, 2081, 1), "
                           "(2, 2005, 0), (3, 1001, 1), (4, 2018, 1)"));

        const QString secret = HashPassword(QStringLiteral("Secret1"));
        db::Query users(
            c.get(), QStringLiteral("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES "
                                    "(0, 'TORVANE', :admin), (1, 'DUPONT', :dupont), (2, 'MARTIN', :martin), "
                                    "(3, 'BUDGET', :budget), (4, 'O''BRIEN', :obrien)"));
        users.ParamByName(QStringLiteral("admin")).SetAsString(HashPassword(QStringLiteral("Admin1")));
        users.ParamByName(QStringLiteral("dupont")).SetAsString(secret);
        // MARTIN gets a hash of his own: the same password never gives the same text.
        users.ParamByName(QStringLiteral("martin")).SetAsString(HashPassword(QStringLiteral("Secret1")));
        users.ParamByName(QStringLiteral("budget")).SetAsString(HashPassword(QStringLiteral("Budget1")));
        users.ParamByName(QStringLiteral("obrien")).SetAsString(HashPassword(QStringLiteral("x' OR '1'='1")));
        users.ExecSQL();

        c->Execute(
            QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES "
                           "(1, '0750001A', 1), (1, '0750002B', 2), (1, '0750003C', 1), (1, '0990001Z', 4), "
                           "(1, '0750004D', 2), (2, '0750002B', 2), (3, '0750001A', 3), (4, '0750002B', 2)"));
    }

    // A plain connection to the test database as the program's main connection (for the code that needs
    // no main data module). The tests that need one create a TdmMain, which takes the place.
    static std::unique_ptr<db::Connection> UseMainConnection() {
        auto c = TestDatabase::Instance().ConnectApp();
        TdmModeleModule::SetMainConnection(c.get());
        return c;
    }
};

}  // namespace qor::testing
