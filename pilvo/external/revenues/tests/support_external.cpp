/*
 * Shared ground for the external revenue tests: one connection for direct SQL, workstations that
 * each open their own connection through a data module, a fixed session context, and a routine
 * that resets the establishment's data. A test prepares the base first, then runs the code under
 * test through a workstation and looks at the stored result through the shared connection.
 */
#include "support_external.h"

#include "db/testing/test_database.h"
#include "platform/db/statement.h"

namespace external_test {

// Opened at the first call and kept until the program ends; every helper here uses this same
// session.
qor::db::Connection& Base() {
    static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}
void Sql(const QString& s) {
    qor::db::Run(Base(), s);
}
// Reads a single value, for checking what the code under test has stored.
QString Texte(const QString& s) {
    return qor::db::ScalarString(Base(), s);
}

// The log is replaced before the connection opens, so messages sent through it while connecting
// are dropped too. Two instances can stand for two users, since each opens a connection of its
// own.
Poste::Poste() {
    dm->SetLog([](char, const QString&, const QString&) {});
    dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
}

// The exercise and the working date are fixed, so results do not depend on the day the tests run.
// The working date is the one a validation writes as DATE_CONFIRMATION.
qor::SessionContext Contexte() {
    qor::SessionContext s =
        qor::SessionContext::ForEstablishment(QString::fromLatin1(kEtab), QString::fromLatin1(kEtab), 3);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 3, 15);
    s.nbDecimales = 2;
    return s;
}

// Service FC of revenue use with two budget lines (98661 on domain "STAGE", 98662 without domain),
// account 98663 known but without budget line; the reversal line (FC, "OP-N-1", "0PAR-", 98661) and
// the activity "0PEXP" without line.
void PreparerBase() {
    // The order matters. Credit notes are found through RECEPTIONS and revenue rows through
    // FACTURES_EXT, so both go before the tables their subqueries read; the inserts then run from
    // the referenced rows to the rows that use them. COMPTES_REFERENCES is not emptied, hence its
    // ON DUPLICATE KEY UPDATE, which lets the routine run again. The ids are fixed so that tests
    // can name them: 986501 is the budget line on 98661 with domain STAGE, 986502 the one on 98662
    // without domain. Account 986303 gets no IMPUTATIONS row, which gives tests a known account
    // whose budget line cannot be found.
    for (const char* s : {
             "DELETE FROM AVOIRS_EXT WHERE RECEPTION_ID IN (SELECT RECEPTION_ID FROM RECEPTIONS WHERE "
             "ETABLISSEMENT_ID = '0750086R')",
             "DELETE FROM RECETTES_IMPUTATIONS WHERE FACTURE_EXT_ID IN (SELECT FACTURE_EXT_ID FROM "
             "FACTURES_EXT WHERE "
             "ETABLISSEMENT_ID = '0750086R')",
             "DELETE FROM FACTURES_EXT WHERE ETABLISSEMENT_ID = '0750086R'",
             "DELETE FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750086R'",
             "DELETE FROM RECETTES_EXTOURNES WHERE RECETTE_EXTOURNE_ID BETWEEN 986900 AND 986999",
             "DELETE FROM IMPUTATIONS WHERE SERVICE_ID IN (986101, 986102)",
             "DELETE FROM SERVICES WHERE SERVICE_ID IN (986101, 986102)",
             "DELETE FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = '0750086R'",
             "DELETE FROM COMPTES WHERE ETABLISSEMENT_ID = '0750086R'",
             "DELETE FROM DOMAINES WHERE ETABLISSEMENT_ID = '0750086R'",
             "DELETE FROM ACTIVITES WHERE ETABLISSEMENT_ID = '0750086R'",
             "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, "
             "TYPE_SERVICE) VALUES "
             "(986001, '0750086R', 'FC', 'Formation continue', 'A'), (986002, '0750086R', 'DX', 'Dépenses', "
             "'A')",
             "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (986101, 986001, "
             "'R'), (986102, 986002, 'D')",
             "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
             "(986201, '98661', 'Stages', 'R'), (986202, '98662', 'Prestations', 'R'), (986203, '98663', "
             "'Autres', 'R') "
             "ON DUPLICATE KEY UPDATE UTILISATION = VALUES(UTILISATION)",
             "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (986301, 986201, "
             "'0750086R'), "
             "(986302, 986202, '0750086R'), (986303, 986203, '0750086R')",
             "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (986401, '0750086R', "
             "'STAGE', 'Stages'), "
             "(986402, '0750086R', 'OP-N-1', 'Opérations N-1')",
             "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (986451, "
             "'0750086R', '0PAR-', "
             "'Produits à recevoir'), (986452, '0750086R', '0PEXP', 'Produits exceptionnels')",
             "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, COMPTE_ID, BUDGETISE) VALUES "
             "(986501, 986101, 986401, 986301, 5000), (986502, 986101, NULL, 986302, 3000)",
             "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, "
             "BUDGETISE_EXTOURNE) VALUES "
             "(986503, 986101, 986402, 986451, 986301, 1000)",
         })
        Sql(QString::fromUtf8(s));
}

}  // namespace external_test
