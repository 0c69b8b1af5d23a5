// The supply-order documents window: an edition whose print does not go out numbers, groups and marks
// nothing; a printed one leaves the orders edited under the "Edités" node, where the validation turns
// them into commitments; a reprint writes nothing; a read-only user cannot edit even through the handler.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/message_dialog.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"
#include "pilvo/supply_orders/ui/documents_window.h"
#include "platform/report/report.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_documents_window";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

QString etats() {
    return texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', APPROVISIONNEMENT_ID, COALESCE(NUMERO, '-'), "
                                "COALESCE(CONFIRME, '-'), IF(REGROUP_ID IS NULL, '-', 'G')) ORDER BY APPROVISIONNEMENT_ID) "
                                "FROM APPROVISIONNEMENTS"));
}

class DocumentsWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        SemerApprovisionnements(base());
        base().Execute("DELETE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID IN (SELECT ENGAGEMENT_ID FROM ENGAGEMENTS "
                       "WHERE ETABLISSEMENT_ID = '0750001A')");
        base().Execute("DELETE FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = '0750001A'");
        Appro(base(), 68801, 68001, "N", "t1", nullptr, "12.50");
        Appro(base(), 68802, 68001, "N", "t2", nullptr, "7.50");
        ImputationAppro(base(), 68801, 68801, 68001, "12.50");
        ImputationAppro(base(), 68802, 68802, 68001, "7.50");
        base().Execute("UPDATE APPROVISIONNEMENTS SET NUMERO = NULL");
        state = std::make_unique<ProgramState>();
    }
    std::unique_ptr<TfrmVisuDocAppros> fenetre(TFormMode niveau, bool sortie) {
        auto w = std::make_unique<TfrmVisuDocAppros>(*state->dm, state->Context(), niveau);
        w->SetOptions([](bool& papier) {
            papier = false;
            return true;
        });
        w->SetApercu([this, sortie](report::Report& r) {
            ++apercus;
            documents << r.documentName();
            return sortie;
        });
        return w;
    }
    ScriptedMessageDialog messages;
    std::unique_ptr<ProgramState> state;
    int apercus = 0;
    QStringList documents;
};

}  // namespace

TEST_F(DocumentsWindow, AnEditionClosedUnprintedLeavesTheOrdersEntered) {
    auto w = fenetre(fmReadWrite, false);
    w->SelectionnerNoeud(1);
    ASSERT_EQ(w->grille->rowCount(), 2);
    ASSERT_TRUE(w->btEditer->isEnabled());
    EXPECT_FALSE(w->Editer());
    EXPECT_EQ(apercus, 1);
    EXPECT_EQ(etats(), QStringLiteral("68801:-:-:-,68802:-:-:-"));
    EXPECT_EQ(w->grille->rowCount(), 2);
}

TEST_F(DocumentsWindow, APrintedEditionIsValidatedIntoCommitmentsAndReprintsWriteNothing) {
    auto w = fenetre(fmReadWrite, true);
    w->SelectionnerNoeud(1);
    ASSERT_TRUE(w->Editer());
    EXPECT_EQ(documents, QStringList{QStringLiteral("Bon de commande")});
    EXPECT_EQ(etats(), QStringLiteral("68801:1:N:G,68802:2:N:G"));
    w->SelectionnerNoeud(2);
    ASSERT_EQ(w->grille->rowCount(), 2);
    EXPECT_EQ(w->grille->item(0, 0)->text(), QStringLiteral("BC - 1"));
    // A reprint of the selected form reads only.
    w->grille->selectAll();
    ASSERT_TRUE(w->Reediter(false));
    EXPECT_EQ(etats(), QStringLiteral("68801:1:N:G,68802:2:N:G"));
    const TResultatValidation r = w->Valider();
    ASSERT_EQ(r.issue, TResultatValidation::Issue::Validee) << r.message.toStdString();
    EXPECT_EQ(r.engagements, 2);
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM ENGAGEMENTS WHERE "
                                   "APPROVISIONNEMENT_ID IN (68801, 68802)")),
              QStringLiteral("BC-1,BC-2"));
    // The window's amounts are the base's and the commitments'.
    EXPECT_EQ(texte(QStringLiteral("SELECT SUM(I.MONTANT) FROM ENGAGEMENT_IMPUTE I JOIN ENGAGEMENTS E ON "
                                   "E.ENGAGEMENT_ID = I.ENGAGEMENT_ID WHERE E.APPROVISIONNEMENT_ID IN (68801, 68802)")),
              QStringLiteral("20.0000"));
    w->SelectionnerNoeud(3);
    ASSERT_EQ(w->grille->rowCount(), 2);
    EXPECT_EQ(w->grille->item(0, 2)->text(), QStringLiteral("12.50"));
    EXPECT_EQ(w->grille->item(1, 2)->text(), QStringLiteral("7.50"));
}

TEST_F(DocumentsWindow, AReadOnlyUserEditsNothingEvenThroughTheHandler) {
    auto w = fenetre(fmReadOnly, true);
    w->SelectionnerNoeud(1);
    EXPECT_FALSE(w->btEditer->isVisibleTo(w.get()));
    EXPECT_FALSE(w->Editer());
    EXPECT_EQ(apercus, 0);
    EXPECT_EQ(etats(), QStringLiteral("68801:-:-:-,68802:-:-:-"));
}
