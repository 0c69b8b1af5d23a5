// The rectificatif dialog driven as a user would: OK waits for a change, an inherited service
// cannot be removed (only set to 0), an added one can, and the save writes the corrected lines.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/revenues/rectificatifs/ui/rectificatif_windows.h"
#include "pilvo/revenues/tests/revenues_fixture.h"

using namespace qor;
using namespace qor::pilvo::rectificatifs;
using namespace qor::pilvo::revenues::testing;

namespace {

void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_rectificatif_windows";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class RectificatifWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        CreerBudgetRecettes();
        for (const char* s : {
                 "INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'Location salle', 40), (2, 'Photocopies', 5)",
                 "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) VALUES (1, 'DURAND')",
                 "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES (600, '0750001A', 1, 80)",
                 "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, CLIENT_MEMOIRE_ID, IMPUTATION_ID, "
                 "ORDRE_RECETTES_ID, EDITION) VALUES (900, '0750001A', 42, 80, 1, 1, 600, 'O')",
                 "INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (900, 1, 2)",
             })
            Sql(s);
        state = std::make_unique<qor::testing::ProgramState>();
    }
    void TearDown() override {
        SetExecuteurDialogue({});
        state.reset();
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(RectificatifWindows, OkWaitsForAChangeAndAnInheritedServiceStays) {
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    messages.QueueAnswer(mrYes);  // removing the added service
    SetExecuteurDialogue([&](QDialog& d) -> int {
        auto& r = dynamic_cast<TfrmDetailRectificatif&>(d);
        EXPECT_EQ(r.windowTitle(), QString::fromUtf8("Création d'un rectificatif"));
        EXPECT_EQ(r.cbMemoire->count(), 1);
        if (r.cbMemoire->count() != 1) return 2;
        r.cbMemoire->setCurrentIndex(0);
        r.cbMemoire->activated(0);
        EXPECT_EQ(r.lvPrestations->rowCount(), 1);
        EXPECT_FALSE(r.btOK->isEnabled());
        // The inherited line is not removed.
        r.lvPrestations->setCurrentCell(0, 0);
        r.btSupprimer->click();
        EXPECT_EQ(r.lvPrestations->rowCount(), 1);
        // An added one is, after the question.
        r.cbAjout->setCurrentIndex(r.cbAjout->findText("Photocopies"));
        r.btAjouter->click();
        EXPECT_EQ(r.lvPrestations->rowCount(), 2);
        r.lvPrestations->setCurrentCell(1, 0);
        r.btSupprimer->click();
        EXPECT_EQ(r.lvPrestations->rowCount(), 1);
        // The inherited service set to 0.
        r.lvPrestations->item(0, 2)->setText("0");
        EXPECT_EQ(r.lbTotal->text(), "0.00");
        EXPECT_TRUE(r.btOK->isEnabled());
        r.btOK->click();
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_MEMOIRE WHERE MONTANT = -80 AND NOUVEAU_MONTANT = 0"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_PRESTATIONS WHERE PRESTATION_ID = 1 AND NOMBRE = 0"), 1);
    EXPECT_EQ(messages.Messages().size(), 1u);
}

}  // namespace
