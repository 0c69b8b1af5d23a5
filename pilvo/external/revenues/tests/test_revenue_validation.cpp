// The validation of received external revenues: one reception per run, its credit notes with it; a
// reception holding an invoice to be modified waits; a stale excess over a reversal order blocks until
// the invoice is saved again; two users validating at once validate once.
#include <gtest/gtest.h>

#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/external/revenues/revenue_validation.h"
#include "platform/db/statement.h"
#include "support_external.h"

using namespace qor::pilvo::external;
using namespace external_test;

namespace {

// Receptions 1 and 2 of origin "RE", each with an admitted invoice on line 986501; reception 1 has a
// credit note on its invoice.
void DeuxReceptions() {
    Sql(QStringLiteral(
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, CONFIRME) VALUES "
        "(986601, '0750086R', 'RE', 1, 'N'), (986602, '0750086R', 'RE', 2, 'N')"));
    Sql(QStringLiteral(
        "INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, RECEPTION_ID, ETAT) "
        "VALUES "
        "(986701, '0750086R', 'F1', 100, 986601, 'A'), (986702, '0750086R', 'F2', 200, 986602, 'A')"));
    Sql(
        QStringLiteral("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, "
                       "FACTURE_EXT_ID, MONTANT) VALUES "
                       "(986801, 986501, 986701, 100), (986802, 986501, 986702, 200)"));
    Sql(
        QStringLiteral("INSERT INTO AVOIRS_EXT (AVOIR_EXT_ID, RECETTE_IMPUTATION_ID, RECEPTION_ID, NUMERO, "
                       "MONTANT, ETAT) VALUES "
                       "(986711, 986801, 986601, 1, 10, 'A')"));
}

QString Etats() {
    return Texte(
        QStringLiteral("SELECT CONCAT((SELECT GROUP_CONCAT(CONCAT(NUMERO, CONFIRME, "
                       "COALESCE(DATE_CONFIRMATION, '-')) ORDER BY NUMERO) FROM RECEPTIONS "
                       "WHERE ETABLISSEMENT_ID = '0750086R'), ' ', (SELECT GROUP_CONCAT(CONCAT(NUMERO, ETAT) "
                       "ORDER BY NUMERO) FROM FACTURES_EXT "
                       "WHERE ETABLISSEMENT_ID = '0750086R'), ' ', (SELECT GROUP_CONCAT(ETAT) FROM "
                       "AVOIRS_EXT WHERE AVOIR_EXT_ID = 986711))"));
}

class ValidationRecettesExternes : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        DeuxReceptions();
    }
    Poste poste;
};

}  // namespace

TEST_F(ValidationRecettesExternes, OneReceptionPerRun) {
    TdmAssistValidRecExternes dm(*poste.dm, Contexte());
    ASSERT_TRUE(dm.AucunDepassementARecalculer());
    ASSERT_TRUE(dm.ChercherReception());
    EXPECT_EQ(dm.Reception(), 986601);
    EXPECT_EQ(dm.Valider(), 1);
    EXPECT_EQ(Etats().toStdString(), "1O2018-03-15,2N- F1V,F2A V");
    ASSERT_TRUE(dm.ChercherReception());
    EXPECT_EQ(dm.Valider(), 1);
    EXPECT_EQ(Etats().toStdString(), "1O2018-03-15,2O2018-03-15 F1V,F2V V");
    EXPECT_FALSE(dm.ChercherReception());
    EXPECT_EQ(dm.Valider(), 0);
    qor::testing::ExpectBooksBalanced(Base());
}

// A reception still holding an invoice to be modified is not validated by halves.
TEST_F(ValidationRecettesExternes, AReceptionWithAnInvoiceToModifyWaits) {
    Sql(
        QStringLiteral("INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, "
                       "RECEPTION_ID, ETAT) VALUES "
                       "(986703, '0750086R', 'F3', 50, 986601, 'M')"));
    TdmAssistValidRecExternes dm(*poste.dm, Contexte());
    ASSERT_TRUE(dm.ChercherReception());
    EXPECT_EQ(dm.Reception(), 986602);
    EXPECT_EQ(dm.Valider(), 1);
    EXPECT_EQ(Etats().toStdString(), "1N-,2O2018-03-15 F1A,F2V,F3M A");
}

// An excess row on an order that has room again blocks, inside the validation too.
TEST_F(ValidationRecettesExternes, AStaleExcessBlocks) {
    Sql(
        QStringLiteral("INSERT INTO RECETTES_EXTOURNES (RECETTE_EXTOURNE_ID, ETABLISSEMENT_ID, NUMERO, "
                       "MONTANT, MONTANT_REALISE) "
                       "VALUES (986901, '0750086R', 1, 600, 600)"));
    Sql(
        QStringLiteral("UPDATE RECETTES_IMPUTATIONS SET RECETTE_EXTOURNE_ID = 986901, DEPASSEMENT = 'O' "
                       "WHERE RECETTE_IMPUTATION_ID = 986802"));
    TdmAssistValidRecExternes dm(*poste.dm, Contexte());
    EXPECT_TRUE(dm.AucunDepassementARecalculer());
    ASSERT_TRUE(dm.ChercherReception());
    // Another document gives 100 back to the order once the wizard has looked.
    Sql(QStringLiteral(
        "UPDATE RECETTES_EXTOURNES SET MONTANT_REALISE = 500 WHERE RECETTE_EXTOURNE_ID = 986901"));
    EXPECT_EQ(dm.FacturesARecalculer().join(QLatin1Char(',')).toStdString(), "F2");
    try {
        dm.Valider();
        ADD_FAILURE() << "validated";
    } catch (const qor::EDBMAJImpossible& e) {
        EXPECT_EQ(e.Message().toStdString(),
                  "Vous devez retourner en modification de la facture n° F2 pour recalcul du montant sur "
                  "extourne.");
    }
    EXPECT_EQ(Etats().toStdString(), "1N-,2N- F1A,F2A A");
}

// Two users validate the same reception at once: the second waits on it, then is told.
TEST_F(ValidationRecettesExternes, TwoValidationsAtOnce) {
    Poste autre;
    TdmAssistValidRecExternes premier(*poste.dm, Contexte()), second(*autre.dm, Contexte());
    ASSERT_TRUE(premier.ChercherReception());
    ASSERT_TRUE(second.ChercherReception());
    auto journal = qor::testing::TestDatabase::Instance().ConnectApp();
    qor::TdmModeleModule::SetMainConnection(journal.get());
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    const auto connexion = static_cast<unsigned long>(
        qor::db::ScalarInteger(autre.dm->MyConnection(), QStringLiteral("SELECT CONNECTION_ID()")));
    QString refus;
    std::thread t;
    premier.SetAvantVerrou([&] {
        // The first holds the reception before the second asks for it.
        qor::db::ScalarString(
            poste.dm->MyConnection(),
            QStringLiteral("SELECT CONFIRME FROM RECEPTIONS WHERE RECEPTION_ID = 986601 FOR UPDATE"));
        t = std::thread([&] {
            try {
                second.Valider();
            } catch (const std::exception& e) {
                refus = QString::fromUtf8(e.what());
            }
        });
        EXPECT_TRUE(
            qor::testing::AttendreVerrou(*administrateur, connexion, QStringLiteral("%FROM RECEPTIONS%")));
    });
    EXPECT_EQ(premier.Valider(), 1);
    t.join();
    EXPECT_EQ(refus.toStdString(), "Validation effectuée par un autre utilisateur");
    EXPECT_EQ(Etats().toStdString(), "1O2018-03-15,2N- F1V,F2A V");
    qor::TdmModeleModule::SetMainConnection(nullptr);
}
