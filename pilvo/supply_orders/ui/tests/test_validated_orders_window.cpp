// The list of validated orders driven as a user would: what it lists and totals, an advanced selection
// whose criteria do not go together sent back to "Tout" with its warning and its conditions kept, an
// empty list with nothing to view or extract, and an extraction through the dialog's choices.
#include <gtest/gtest.h>

#include "framework/globals.h"
#include "framework/tools.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"
#include "pilvo/supply_orders/ui/supply_order_dialog.h"
#include "pilvo/supply_orders/ui/validated_orders_window.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_validated_orders_window"); }

QStringList textes(const ScriptedMessageDialog& m) {
    QStringList l;
    for (const auto& s : m.Messages()) l << s.text;
    return l;
}

// One advanced condition with one value.
objConditionSelection Condition(int critere, int operateur, const QString& valeur) {
    objConditionSelection c;
    c.critere = critere;
    c.operateur = operateur;
    c.valeur1 = valeur;
    return c;
}

class ValidatedOrdersWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        SemerApprovisionnements(base());
        SemerApprosValides(base());
        state = std::make_unique<ProgramState>();
    }
    void TearDown() override {
        SetExecuteurDialogue({});
        state.reset();
    }
    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(ValidatedOrdersWindow, ListsTotalsAndRefusesCriteriaThatDoNotGoTogether) {
    TfrmVisuApprosListe w;
    w.SetFormMode(fmReadOnly);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 2);
    EXPECT_EQ(w.nbcTotal->Value(), montant("18528.52")) << "the listed orders' articles";
    // "Montant" shows the program's amount picture, not the base's four decimals.
    db::Query& lignes = w.Module().tqGrilleVisuAppros;
    lignes.First();
    for (int r = 0; r < 2; ++r, lignes.Next())
        EXPECT_EQ(w.dsGrilleVisu->index(r, 7).data().toString(),
                  MontantToStr(ArrondirMontant(NbDecimales, lignes.FieldByName(QStringLiteral("MONTANT_IMPSEL")).AsCurrency())));
    EXPECT_FALSE(w.ActionAjouter->isVisible());
    EXPECT_TRUE(w.ActionExtraire->isEnabled());
    EXPECT_TRUE(w.DBGrid_VisuListe->actions().contains(w.ActionExtraire)) << "the grid's menu extracts";

    // Article with a market heading: the warning, back to "Tout", the conditions offered again.
    ConditionList offertes;
    w.SetEditeurConditions([&](ConditionList& c) {
        offertes = c;
        c = {Condition(caArticle, opEgal, QStringLiteral("Ramette - R80")), Condition(caRubrique, opEgal, QStringLiteral("FOUR1"))};
        return int(mrOk);
    });
    w.cbSelection->setCurrentIndex(kSelectionAvancee);
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Une même sélection ne peut porter à la fois sur un article "
                                                           "et un marché (rubrique et/ou procédure)")});
    EXPECT_EQ(w.cbSelection->currentIndex(), 0);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 2);
    w.SetEditeurConditions([&](ConditionList& c) {
        offertes = c;
        c = {Condition(caArticle, opEgal, QStringLiteral("Ramette - R80"))};
        return int(mrOk);
    });
    w.cbSelection->setCurrentIndex(kSelectionAvancee);
    EXPECT_EQ(offertes.size(), 2u) << "the refused conditions are offered again";
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);
    EXPECT_TRUE(w.mSelAvancee->toPlainText().startsWith(QStringLiteral("Article :")));

    // Nothing listed: nothing to view, print or extract.
    w.SetEditeurConditions([](ConditionList& c) {
        c = {Condition(caFournisseur, opEgal, QStringLiteral("PERSONNE"))};
        return int(mrOk);
    });
    w.cbSelection->setCurrentIndex(0);
    w.cbSelection->setCurrentIndex(kSelectionAvancee);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);
    for (QAction* a : {w.ActionVisualiser, w.ActionImprimer, w.ActionExtraire}) EXPECT_FALSE(a->isEnabled());
}

TEST_F(ValidatedOrdersWindow, ExtractsTheChosenKindOrSaysThereIsNothing) {
    TfrmVisuApprosListe w;
    w.SetFormMode(fmReadOnly);
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("appros.xml"));
    int offert = 0;
    w.SetChoixExtraction([&](int offered, TExtractionInfos& infos) {
        offert = offered;
        infos.fileName = f;
        infos.xmlFormat = true;
        infos.information = iaMarches;
        return int(mrOk);
    });
    w.ActionExtraire->trigger();
    EXPECT_EQ(offert, 7);
    EXPECT_TRUE(QFile::exists(f));
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Les approvisionnements ont été extraits avec succès.")});

    // The series of order 1 alone: no market split to extract.
    messages.Clear();
    QFile::remove(f);
    w.cbSelection->setCurrentIndex(8);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 2);  // both orders are in series BC
    base().Execute("DELETE FROM APPROV_SUR_MARCHE");
    w.ActionExtraire->trigger();
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Aucun approvisionnement à extraire...")});
    EXPECT_FALSE(QFile::exists(f));
}

// Seen from the list an order shows its number and edition date; "Anticipé" is checked for an order
// still waiting for the next year ('O'), not for one sent there ('T').
TEST_F(ValidatedOrdersWindow, TheViewShowsTheNumberTheEditionDateAndAnOrderStillAnticipated) {
    base().Execute("UPDATE APPROVISIONNEMENTS SET DATE_EDITION = '2024-03-10', ANTICIPE = 'T' WHERE APPROVISIONNEMENT_ID = 1");
    base().Execute("UPDATE APPROVISIONNEMENTS SET DATE_EDITION = NULL, ANTICIPE = 'O' WHERE APPROVISIONNEMENT_ID = 2");
    TfrmVisuApprosListe w;
    w.SetFormMode(fmReadOnly);
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 2);
    QStringList vues;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailAppro&>(d);
        EXPECT_TRUE(f.pnNumero->isVisibleTo(&f));
        EXPECT_TRUE(f.edNumero->isReadOnly() && f.edDateEdition->isReadOnly());
        for (int k = 0; k < 2; ++k) {
            vues << f.edNumero->text() + QLatin1Char('|') + f.edDateEdition->text() + QLatin1Char('|') +
                        (f.chkAnticipe->isChecked() ? QStringLiteral("anticipé") : QStringLiteral("-"));
            f.btNavigation[2]->click();
        }
        return int(QDialog::Rejected);
    });
    w.ActionVisualiser->trigger();
    EXPECT_EQ(vues, (QStringList{QStringLiteral("BC - 1|10/03/2024|-"), QStringLiteral("BC - 2||anticipé")}));
}

// The view opens on the current order and its navigator moves along the list, each order shown as
// it is reached; the list is left on the last order shown.
TEST_F(ValidatedOrdersWindow, TheViewMovesAlongTheList) {
    base().Execute("UPDATE APPROVISIONNEMENTS SET REFERENCE = CONCAT('Commande ', APPROVISIONNEMENT_ID)");
    TfrmVisuApprosListe w;
    w.SetFormMode(fmReadOnly);
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 2);
    QStringList vues;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailAppro&>(d);
        EXPECT_TRUE(f.DBNavigator->isVisibleTo(&f));
        vues << f.edReference->text();
        EXPECT_FALSE(f.btNavigation[1]->isEnabled()) << "on the first order";
        f.btNavigation[2]->click();
        vues << f.edReference->text();
        EXPECT_FALSE(f.btNavigation[3]->isEnabled()) << "on the last order";
        f.btNavigation[0]->click();
        vues << f.edReference->text();
        f.btNavigation[3]->click();
        return int(QDialog::Rejected);
    });
    w.ActionVisualiser->trigger();
    EXPECT_EQ(vues, (QStringList{QStringLiteral("Commande 1"), QStringLiteral("Commande 2"), QStringLiteral("Commande 1")}));
    EXPECT_EQ(w.Module().GetIdCourant(), 2);
}

}  // namespace
