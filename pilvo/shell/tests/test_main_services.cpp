// The budget program's main services against the base: the display texts several lists share, the
// budget state of an establishment (a budget line without account counts), its accounts opened from
// the reference chart with two workstations, the decisions still being entered, the clean-up of the
// unused revenue lines and the balance of the catering follow-up.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/state_queries.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/shell/main_services.h"
#include "pilvo/shell/pilvo_program.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

int compte(const QString& sql) { return static_cast<int>(db::ScalarInteger(base(), sql)); }

// LYCEE CONDORCET (0750001A) with its expense and revenue services AP; COLLEGE BALZAC (0750002B) with
// one expense service of its own.
class Services : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        auto& c = base();
        c.Execute("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"IMPUTATIONS", "COMPTES", "SERVICES", "SERVICES_REFERENCES", "OPERATIONS", "OPERATIONS_BI",
                              "OPERATIONS_DBM", "ACTIVITES", "SRH", "SRH_RECETTES", "SRH_CHGFCT", "SRH_DEPENSES",
                              "SRH_IMPUTATIONS"})
            c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        c.Execute("SET FOREIGN_KEY_CHECKS = 1");
        c.Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE) "
                  "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G'), (2, '0750002B', 'AP', 'Activités', 'G')");
        c.Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D'), (12, 1, 'R'), "
                  "(21, 2, 'R')");
        state = std::make_unique<ProgramState>();
    }
    void TearDown() override { state.reset(); }

    MainServices services(const QString& etablissement = QStringLiteral("0750001A")) {
        SessionContext s = state->Context();
        s.etablissementId = etablissement;
        return MainServices(*state->dm, s);
    }

    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
};

}  // namespace

TEST(MainServicesTexts, EachValueInWords) {
    struct Cas {
        QString valeur, utilisation, type, crFinancier;
    } cas[] = {{"D", "Dépenses", "D", ""},
               {"r  ", "Recettes", "r  ", ""},
               {"", "Recettes et dépenses", "", ""},
               {"G", "G", "Général", ""},
               {"S", "S", "Spécial", ""},
               {"Z", "Z", "Opérations en capital", ""},
               {"0", "0", "0", "Etablissement"},
               {"1", "1", "1", "Etat"},
               {"2", "2", "2", "Collectivités territoriales"},
               {"3", "3", "3", ""}};
    for (const Cas& k : cas) {
        EXPECT_EQ(MainServices::UtilisationTexte(k.valeur), k.utilisation) << k.valeur.toStdString();
        EXPECT_EQ(MainServices::TypeServiceTexte(k.valeur), k.type) << k.valeur.toStdString();
        EXPECT_EQ(MainServices::CRFinancierTexte(k.valeur), k.crFinancier) << k.valeur.toStdString();
    }
}

TEST_F(Services, FieldHandlersReadNullsAsTheirListsShowThem) {
    auto q = db::OpenStatement(base(), QStringLiteral("SELECT NULL AS U, 'x' AS R, NULL AS N, 'd ' AS D"));
    EXPECT_EQ(MainServices::UtilisationGetText(q->FieldByName("U")), QStringLiteral("Recettes et dépenses"));
    EXPECT_EQ(MainServices::UtilisationGetText(q->FieldByName("D")), QStringLiteral("Dépenses"));
    EXPECT_EQ(MainServices::RejetGetText(q->FieldByName("R")), QStringLiteral("O"));
    EXPECT_EQ(MainServices::RejetGetText(q->FieldByName("N")), QString());
    EXPECT_EQ(MainServices::TypeServiceGetText(q->FieldByName("N")), QString());
    EXPECT_EQ(MainServices::CRFinancierGetText(q->FieldByName("N")), QString());
}

// An establishment whose only budget line has no account still has a budget: the menus' state query
// says so (through its services), and no other establishment's line counts.
TEST_F(Services, BudgetLinesWithoutAccountCount) {
    RegisterStateQueries();
    const auto existe = [&](const char* etablissement) {
        SessionContext s = state->Context();
        s.etablissementId = QString::fromLatin1(etablissement);
        return AskStateQuery(QStringLiteral("ExisteImputations"), *state->dm, s).toBool();
    };
    EXPECT_FALSE(existe("0750001A"));
    base().Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID) VALUES (1, 11, NULL)");
    EXPECT_TRUE(existe("0750001A"));
    EXPECT_FALSE(existe("0750002B"));
    EXPECT_TRUE(services().ExisteImputations());
}

TEST_F(Services, InitialBudgetOperation) {
    EXPECT_EQ(services().GetOperationBudgetInitial(), -1);
    EXPECT_FALSE(services().ExisteBudgetInitial());
    base().Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (7, '0750001A', 'I'), "
                   "(8, '0750002B', 'I')");
    base().Execute("INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (7, 'P'), (8, 'E')");
    EXPECT_EQ(services().GetOperationBudgetInitial(), 7);
    EXPECT_EQ(services(QStringLiteral("0750002B")).GetOperationBudgetInitial(), 8);
}

TEST_F(Services, AccountsOpenedOnceFromTheReferenceChart) {
    MainServices s = services();
    EXPECT_EQ(s.GetCompteID(6068), -1);
    const int id = s.CreeCompte(6068);
    ASSERT_GT(id, 0);
    EXPECT_EQ(s.GetCompteID(6068), id);
    EXPECT_EQ(s.CreeCompte(6068), -1);  // the establishment has it already: nothing inserted
    EXPECT_EQ(compte("SELECT COUNT(*) FROM COMPTES WHERE COMPTE_REFERENCE_ID = 6068"), 1);
    EXPECT_EQ(services(QStringLiteral("0750002B")).GetCompteID(6068), -1);  // another establishment's
    EXPECT_EQ(s.CompteEtablissement(6068), id);
    const int nouveau = s.CompteEtablissement(6063);
    EXPECT_EQ(s.GetCompteID(6063), nouveau);
}

// Another workstation opens the account after this one's transaction began: this one finds it rather
// than failing or opening a second one.
TEST_F(Services, AnAccountOpenedMeanwhileByAnotherUserIsFound) {
    MainServices s = services();
    state->dm->StartTrans(true);
    EXPECT_EQ(s.GetCompteID(6251), -1);  // the snapshot is taken
    base().Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (900, 6251, '0750001A')");
    EXPECT_EQ(s.CompteEtablissement(6251), 900);
    state->dm->Rollback();
    EXPECT_EQ(compte("SELECT COUNT(*) FROM COMPTES WHERE COMPTE_REFERENCE_ID = 6251"), 1);
}

TEST_F(Services, DecisionsOfTheAuthorisingOfficerStillBeingEntered) {
    auto& c = base();
    c.Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (1, '0750001A', 'D'), "
              "(2, '0750001A', 'M'), (3, '0750002B', 'D')");
    // Attached to a modification, of another code, of another establishment: none is being entered.
    c.Execute("INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, CODE_OPERATION_ID) VALUES (1, 5, 11), (2, NULL, 12), "
              "(3, NULL, 11)");
    EXPECT_FALSE(services().ExistDO());
    EXPECT_TRUE(services(QStringLiteral("0750002B")).ExistDO());
    c.Execute("UPDATE OPERATIONS_DBM SET DBM_ID = NULL WHERE OPERATION_ID = 1");
    EXPECT_TRUE(services().ExistDO());
}

// Only the establishment's revenue lines whose every counter is zero go; one still referred to stays
// without a word, and what was deleted is committed.
TEST_F(Services, UnusedRevenueLinesAreRemoved) {
    auto& c = base();
    // A row of a table of the test's own that still refers to line 6.
    const auto admin = TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("CREATE TABLE IF NOT EXISTS T_LIEN_IMPUTATION (ID INT PRIMARY KEY, IMPUTATION_ID INT NOT NULL, "
                   "FOREIGN KEY (IMPUTATION_ID) REFERENCES IMPUTATIONS (IMPUTATION_ID)) ENGINE=InnoDB");
    admin->Execute("DELETE FROM T_LIEN_IMPUTATION");
    c.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, BUDGETISE, BUDGETISE_EXTOURNE, RECETTES_EN_COURS) VALUES "
              "(1, 12, 0, 0, 0), (2, 12, 0, 5, 0), (3, 12, 0, 0, 2), (4, 11, 0, 0, 0), (5, 21, 0, 0, 0), (6, 12, 0, 0, 0), "
              "(7, 12, 0, 0, 0)");
    admin->Execute("INSERT INTO T_LIEN_IMPUTATION (ID, IMPUTATION_ID) VALUES (1, 6)");
    services().NettoyerImputationsRecettes();
    EXPECT_FALSE(state->dm->InTransaction());
    QStringList restantes;
    auto q = db::OpenStatement(c, QStringLiteral("SELECT IMPUTATION_ID FROM IMPUTATIONS ORDER BY 1"));
    for (q->First(); !q->Eof(); q->Next()) restantes << q->Fields(0).AsString();
    EXPECT_EQ(restantes, (QStringList{"2", "3", "4", "5", "6"}));
    admin->Execute("DROP TABLE T_LIEN_IMPUTATION");
}

// Revenues 100 against charges' and other expenses' imputations of 50 each: both sums count, and the
// balance holds only when the food-credit charge (index 99) is 0. The budget-preparation copies
// (DRAVO "O") are not the working figures.
TEST_F(Services, CateringBalance) {
    auto& c = base();
    c.Execute("INSERT INTO SRH (SRH_ID, ETABLISSEMENT_ID) VALUES (3, '0750001A')");
    c.Execute("INSERT INTO SRH_RECETTES (SRH_RECETTE_ID, SRH_ID, MONTANT, DRAVO) VALUES (1, 3, 100, 'N'), (2, 3, 999, 'O')");
    c.Execute("INSERT INTO SRH_CHGFCT (SRH_CHGFCT_ID, SRH_ID, MONTANT, INDEX_CHG, DRAVO) VALUES (1, 3, 50, 1, 'N'), "
              "(2, 3, 0, 99, 'N'), (3, 3, 50, 1, 'O')");
    c.Execute("INSERT INTO SRH_DEPENSES (SRH_DEPENSE_ID, SRH_ID, MONTANT, DRAVO) VALUES (1, 3, 50, 'N')");
    c.Execute("INSERT INTO SRH_IMPUTATIONS (SRH_IMPUTATION_ID, SRH_CHGFCT_ID, SRH_DEPENSE_ID, MONTANT, DRAVO) VALUES "
              "(1, 1, NULL, 50, 'N'), (2, NULL, 1, 50, 'N'), (3, 3, NULL, 50, 'O'), (4, 1, NULL, 70, 'O')");
    EXPECT_TRUE(services().ControleRecetteDepenseSRH());
    EXPECT_TRUE(box.Messages().empty());
    c.Execute("UPDATE SRH_CHGFCT SET MONTANT = 10 WHERE INDEX_CHG = 99");
    EXPECT_FALSE(services().ControleRecetteDepenseSRH());
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().kind, mtInformation);
    EXPECT_EQ(box.Last().text, QStringLiteral("La saisie SRH n'est pas équilibrée (montant des recettes différent  du "
                                              "montant des dépenses).\r\nL'édition est impossible."));
    c.Execute("UPDATE SRH_RECETTES SET MONTANT = 110 WHERE DRAVO = 'N'");
    EXPECT_TRUE(services().ControleRecetteDepenseSRH());
    // Another establishment has no catering lines at all: 0 = 0 + 0.
    EXPECT_TRUE(services(QStringLiteral("0750002B")).ControleRecetteDepenseSRH());
}

TEST_F(Services, IdentifiersOfTheInternalChargesActivityAndAccount7588) {
    auto& c = base();
    c.Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (41, '0750001A', '0CINT', 'Charges "
              "internes'), (42, '0750002B', '0CINTA', 'Autre')");
    c.Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (51, 7588, '0750002B')");
    services().LireIdentifiantsEtablissement();
    EXPECT_EQ(IdActivite0CINT, 41);
    EXPECT_EQ(IdCompte7588, -1);
    services(QStringLiteral("0750002B")).LireIdentifiantsEtablissement();
    EXPECT_EQ(IdActivite0CINT, -1);  // only the code itself, not one beginning with it
    EXPECT_EQ(IdCompte7588, 51);
}
