// "Validation des recettes externes" as a user drives it: a stale excess over a reversal order keeps
// it on its first page naming the invoice; nothing ready is told; one reception validated per run,
// its credit note with it; another user's validation meanwhile is told and nothing is done twice.
#include <gtest/gtest.h>

#include <QApplication>

#include "db/testing/books_balanced.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "pilvo/external/revenues/tests/support_external.h"
#include "pilvo/external/ui/revenue_validation_wizard.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::external;
using namespace external_test;

namespace {

void app() { qor::testing::EnsureApplication("test_revenue_validation_wizard"); }

// Receptions 1 and 2, each with an admitted invoice; reception 1 has a credit note on its invoice.
void DeuxReceptions() {
    // These rows carry the setup's fixed ids, so later statements and checks can name them
    // directly; CONFIRME starts at 'N' on both receptions.
    Sql(QStringLiteral(
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, CONFIRME) VALUES "
        "(986601, '0750086R', 'RE', 1, 'N'), (986602, '0750086R', 'RE', 2, 'N')"));
    Sql(QStringLiteral("INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, RECEPTION_ID, "
                       "ETAT) VALUES (986701, '0750086R', 'F1', 100, 986601, 'A'), "
                       "(986702, '0750086R', 'F2', 200, 986602, 'A')"));
    Sql(QStringLiteral("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, FACTURE_EXT_ID, "
                       "MONTANT) VALUES (986801, 986501, 986701, 100), (986802, 986501, 986702, 200)"));
    // The credit note hangs on 986801, the line of invoice F1, and bears reception 986601 itself,
    // so it belongs to the first run and not to the second.
    Sql(QStringLiteral("INSERT INTO AVOIRS_EXT (AVOIR_EXT_ID, RECETTE_IMPUTATION_ID, RECEPTION_ID, NUMERO, MONTANT, "
                       "ETAT) VALUES (986711, 986801, 986601, 1, 10, 'A')"));
}

// Packs the three kinds of state into one string, so a single comparison also catches a change
// where none was expected. Right after the setup it gives "1N,2N F1A,F2A A": receptions, then
// invoices, then the credit note. CONCAT yields null as soon as one part is null, so a group
// without rows loses the whole text.
QString Etats() {
    return Texte(QStringLiteral(
        "SELECT CONCAT((SELECT GROUP_CONCAT(CONCAT(NUMERO, CONFIRME) ORDER BY NUMERO) FROM RECEPTIONS WHERE "
        "ETABLISSEMENT_ID = '0750086R'), ' ', (SELECT GROUP_CONCAT(CONCAT(NUMERO, ETAT) ORDER BY NUMERO) FROM "
        "FACTURES_EXT WHERE ETABLISSEMENT_ID = '0750086R'), ' ', (SELECT GROUP_CONCAT(ETAT) FROM AVOIRS_EXT "
        "WHERE AVOIR_EXT_ID = 986711))"));
}

// Gives each test its own workstation, establishment and scripted message box, and points the
// program's globals at them for the length of the test.
class AssistantValidationRecettesExternes : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        DeuxReceptions();
        etablissement.ETABLISSEMENT_ID = QString::fromLatin1(kEtab);
        etablissement.AGENCE_ID = QString::fromLatin1(kEtab);
        // The globals hold plain pointers to fixture members, so TearDown must reset them before
        // the members are destroyed.
        EtablissementCourant = &etablissement;
        SetDmMain(poste.dm.get());
        AnneeExercice = 2018;
        DateTravail = QDate(2018, 3, 15);
    }
    void TearDown() override {
        EtablissementCourant = nullptr;
        SetDmMain(nullptr);
    }
    Poste poste;
    TEtablissement etablissement;
    qor::ScriptedMessageDialog box;
    // Built from box, so it must stay declared after it; members are destroyed in reverse order,
    // which ends the scope while box still exists.
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(AssistantValidationRecettesExternes, OneReceptionPerRunWithItsCreditNote) {
    // Each pass opens a new wizard on what the previous one left. The first moves reception 1, F1
    // and the credit note; the second moves only reception 2 and F2.
    for (const char* attendu : {"1O,2N F1V,F2A V", "1O,2O F1V,F2V V"}) {
        TfrmAssistValidRecExternes w;
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 1);
        w.btEndClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 2);
        // The wizard is never shown, so isVisible would be false for both labels; isVisibleTo
        // tells what would appear if it were.
        EXPECT_TRUE(w.lbReussie->isVisibleTo(&w));
        EXPECT_FALSE(w.lbEchec->isVisibleTo(&w));
        EXPECT_EQ(w.lbLigne->text().toStdString(), "Pensez à éditer les ordres de recettes correspondants.");
        EXPECT_EQ(Etats().toStdString(), attendu);
    }
    // Nothing left: the first page says so and stays.
    TfrmAssistValidRecExternes w;
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    EXPECT_EQ(box.Last().text.toStdString(), "Aucune recette externe à valider.");
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(AssistantValidationRecettesExternes, AStaleExcessKeepsTheFirstPage) {
    Sql(QStringLiteral("INSERT INTO RECETTES_EXTOURNES (RECETTE_EXTOURNE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, "
                       "MONTANT_REALISE) VALUES (986901, '0750086R', 1, 600, 500)"));
    // The excess touches only F2, of reception 2, yet reception 1 is held back too: the final
    // check expects every state as the setup left it.
    Sql(QStringLiteral("UPDATE RECETTES_IMPUTATIONS SET RECETTE_EXTOURNE_ID = 986901, DEPASSEMENT = 'O' WHERE "
                       "RECETTE_IMPUTATION_ID = 986802"));
    TfrmAssistValidRecExternes w;
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    EXPECT_EQ(box.Last().text.toStdString(),
              "Vous devez retourner en modification de la facture n° F2 pour recalcul du montant sur extourne.");
    EXPECT_EQ(Etats().toStdString(), "1N,2N F1A,F2A A");
}

TEST_F(AssistantValidationRecettesExternes, AnotherUsersValidationMeanwhileIsTold) {
    TfrmAssistValidRecExternes w;
    w.btNextClick();
    // The wizard must already be past its first page here, otherwise it would simply find
    // reception 2 and no conflict would arise.
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    // The other workstation validates reception 1 between the page and "Terminer".
    Poste autre;
    TdmAssistValidRecExternes dm(*autre.dm, Contexte());
    ASSERT_TRUE(dm.ChercherReception());
    ASSERT_EQ(dm.Valider(), 1);
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 1);
    EXPECT_TRUE(box.Last().text.contains(QStringLiteral("Validation effectuée par un autre utilisateur")))
        << box.Last().text.toStdString();
    // The states are those of a single validation: the refused click neither repeats reception 1
    // nor moves on to reception 2.
    EXPECT_EQ(Etats().toStdString(), "1O,2N F1V,F2A V");
    qor::testing::ExpectBooksBalanced(Base());
}
