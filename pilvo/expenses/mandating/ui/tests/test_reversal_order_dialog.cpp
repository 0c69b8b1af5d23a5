// The reversal-order dialog: a rejected order and a reversal without prior mandate as shown, the
// navigator and the keys along the list (stopping at its ends), the split of a forecast
// establishment's market reversal, and the view mode alone being offered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/expenses/mandating/ui/reversal_order_dialog.h"
#include "pilvo/market/ui/market_panel.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::mandating;

using namespace qor;
using namespace qor::pilvo;

namespace {

// Each test gets a fresh ProgramState and its own request store holding orders 1, 2 and 3, which
// the dialog then browses as a list. The dialogs are locals of the test bodies, so they are
// destroyed before TearDown drops the state they were built from.
class DialogueReversement : public ::testing::Test {
  protected:
    // Runs once, before any fixture object exists, because Qt widgets cannot be created without an
    // application object.
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_reversal_order_dialog");
        qor::testing::SeedEstablishments();
    }
    // Order 1 carries a rejection, the numbers of its original mandate and one market line. Orders
    // 2 and 3 have none of these, so the tests can compare filled and blank fields by moving along
    // one list.
    void SetUp() override {
        state = std::make_unique<qor::testing::ProgramState>();
        TDetailReversement rejete;
        rejete.numeroOrdre = QStringLiteral("12");
        rejete.numeroBord = QStringLiteral("4");
        rejete.dateMandatement = QDate(2024, 2, 10);
        rejete.libelleRejet = QStringLiteral("RIB erroné");
        rejete.dateEditionRejet = QDate(2024, 2, 20);
        rejete.codeService = QStringLiteral("AP - Activités pédagogiques");
        rejete.compte = QStringLiteral("6068 - Fournitures");
        rejete.liquidationImputationId = 55;
        rejete.numeroOrigBord = QStringLiteral("2");
        rejete.numeroOrigLiq = QStringLiteral("31");
        rejete.numeroOrigMandat = QStringLiteral("17");
        rejete.montant = *Currency::parse(QStringLiteral("125.50"));
        rejete.marche = QStringLiteral("O");
        rejete.noFacture = QStringLiteral("AV-9");
        TLigneMarcheReversement ligne;
        ligne.nomenclatureId = 7;
        ligne.rubriqueId = 3;
        ligne.procedureId = 2;
        ligne.epcp = QStringLiteral("O");
        ligne.montant = rejete.montant;
        // The single market line carries the whole amount of the order, 125.50, so the split adds
        // up to its total.
        requetes.Ajouter(1, rejete, {ligne});
        TDetailReversement libre;
        libre.numeroOrdre = QStringLiteral("13");
        libre.numeroBord = QStringLiteral("4");
        libre.montant = *Currency::parse(QStringLiteral("40.00"));
        requetes.Ajouter(2, libre);
        // The copy keeps the bordereau number and the amount of order 13, so only the order number
        // tells the last two entries apart. That is why the navigation tests compare edNumero.
        TDetailReversement troisieme = libre;
        troisieme.numeroOrdre = QStringLiteral("14");
        requetes.Ajouter(3, troisieme);
    }
    void TearDown() override { state.reset(); }

    // The index is a position in the list {1, 2, 3}, not an order id: index 0 opens number 12 and
    // index 1 opens number 13. The dialog works on the fixture's state and requests, so it must
    // not outlive the test.
    std::unique_ptr<TfrmDetailOrdreReversement> Dialogue(bool epcp, int index) {
        auto d = std::make_unique<TfrmDetailOrdreReversement>(*state->dm, state->Context(), requetes, epcp, false);
        d->Preparer({1, 2, 3}, index);
        return d;
    }

    std::unique_ptr<qor::testing::ProgramState> state;
    TRequetesReversementSemees requetes;
};

TEST_F(DialogueReversement, ARejectedOrderShowsItsReasonAndItsRejectDate) {
    auto d = Dialogue(false, 0);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Visualisation d'un ordre de Reversement "));
    EXPECT_EQ(d->edNumero->text(), QStringLiteral("12"));
    EXPECT_EQ(d->edRejet->text(), QStringLiteral("RIB erroné"));
    EXPECT_EQ(d->edDateRejet->text(), QStringLiteral("20/02/2024"));
    EXPECT_TRUE(d->lbRejet->isEnabled());
    EXPECT_TRUE(d->lbDateRejet->isEnabled());
    EXPECT_TRUE(d->rbAvecMandat->isChecked());
    EXPECT_EQ(d->edOrigMandat->text(), QStringLiteral("17"));
    EXPECT_EQ(d->edMontant->text(), QStringLiteral("125.50"));
    EXPECT_EQ(d->edAvoir->text(), QStringLiteral("AV-9"));
    // The dialog is never shown here, so isVisible() would be false for any child. isVisibleTo()
    // asks whether the panel would appear if the dialog did. Order 1 does have a market line, so
    // it is the false forecast flag that hides the panel.
    EXPECT_FALSE(d->PanelMarche->isVisibleTo(d.get()));  // no forecast: no market panel
}

TEST_F(DialogueReversement, AReversalWithoutPriorMandateShowsNoMandateNumbers) {
    auto d = Dialogue(false, 1);
    EXPECT_EQ(d->edNumero->text(), QStringLiteral("13"));
    EXPECT_TRUE(d->rbSansMandat->isChecked());
    EXPECT_FALSE(d->rbAvecMandat->isChecked());
    EXPECT_TRUE(d->edOrigBordereau->text().isEmpty());
    EXPECT_TRUE(d->edOrigLiquidation->text().isEmpty());
    EXPECT_TRUE(d->edOrigMandat->text().isEmpty());
    // A missing reject date leaves two blanks in the field rather than an empty text, so an
    // isEmpty() check would fail here.
    EXPECT_EQ(d->edDateRejet->text(), QStringLiteral("  "));
    EXPECT_FALSE(d->lbRejet->isEnabled());
    EXPECT_FALSE(d->lbDateRejet->isEnabled());
}

// Starting on 12, the steps give 13, 14, 14 (Down at the end stays), 12, 12 (Up at the start
// stays), 14 and 13. Each step starts from where the previous one stopped, so the order of the
// rows matters.
TEST_F(DialogueReversement, TheNavigatorAndTheKeysWalkTheListAndStopAtItsEnds) {
    auto d = Dialogue(false, 0);
    struct Pas {
        int touche;  // 0: the navigator's "next" button
        const char* ordre;
    } pas[] = {{Qt::Key_Down, "13"}, {0, "14"}, {Qt::Key_Down, "14"}, {Qt::Key_Home, "12"},
               {Qt::Key_Up, "12"},   {Qt::Key_End, "14"}, {Qt::Key_Up, "13"}};
    for (const Pas& p : pas) {
        SCOPED_TRACE(p.ordre);
        if (p.touche == 0) {
            d->btSuivant->click();
        } else {
            // The event goes straight to the dialog and is handled before sendEvent returns, so
            // neither a shown window nor the focus plays a part.
            QKeyEvent e(QEvent::KeyPress, p.touche, Qt::NoModifier);
            QApplication::sendEvent(d.get(), &e);
        }
        EXPECT_EQ(d->edNumero->text(), QString::fromLatin1(p.ordre));
    }
}

// Qt buttons use the arrow keys themselves to move the focus within a group. Keys are therefore
// sent to the focused widget, as real typing would be, to prove that they still reach the list.
TEST_F(DialogueReversement, TheKeysWalkTheListWhateverButtonHasTheFocus) {
    auto d = Dialogue(false, 0);
    d->show();
    d->activateWindow();
    // QApplication reports a focus widget only while one of its windows is active, so the focus
    // checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    ASSERT_NE(QApplication::focusWidget(), d.get());  // a button of the dialog has the focus, as the user finds it
    struct Pas {
        int touche;
        const char* ordre;
    } pas[] = {{Qt::Key_Down, "13"}, {Qt::Key_Down, "14"}, {Qt::Key_Down, "14"}, {Qt::Key_Up, "13"},
               {Qt::Key_Home, "12"}, {Qt::Key_Up, "12"},   {Qt::Key_End, "14"}};
    for (const Pas& p : pas) {
        SCOPED_TRACE(p.ordre);
        // Read again at each step, since a key press may have moved the focus.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(p.touche));
        EXPECT_EQ(d->edNumero->text(), QString::fromLatin1(p.ordre));
    }
}

TEST_F(DialogueReversement, TheSupplierPanelOpensWhole) {
    auto d = Dialogue(false, 0);
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    // The supplier's code, name, "Dématérialise" and "Détail" within its box, not under the next one.
    const suppliers::TPanelFournisseurDF* p = d->PanelFournisseur;
    // Sizes are meaningful only once the window has been laid out and exposed, hence the wait
    // above. A panel lower than its size hint would cut off its last rows.
    EXPECT_GE(p->height(), p->sizeHint().height());
    // The casts give the braced list a single element type, which the range loop needs. geometry()
    // is relative to a widget's parent, so it can be compared with the panel's own rect() for
    // direct children of the panel.
    for (const QWidget* w : {static_cast<const QWidget*>(p->Code), static_cast<const QWidget*>(p->RaisonSociale),
                             static_cast<const QWidget*>(p->Detail), static_cast<const QWidget*>(p->chkBDematerialisation)})
        EXPECT_TRUE(p->rect().contains(w->geometry())) << w->objectName().toStdString() << " " << w->y();
}

TEST_F(DialogueReversement, AForecastEstablishmentsMarketReversalTicksTheBox) {
    auto d = Dialogue(true, 0);
    EXPECT_TRUE(d->PanelMarche->isVisibleTo(d.get()));
    EXPECT_TRUE(d->PanelMarche->GetIsMarche());
    // Orders 2 and 3 were both seeded without a market line: the box must clear when leaving order
    // 1, while the panel stays because it depends on the establishment.
    d->Naviguer(2);
    EXPECT_TRUE(d->PanelMarche->isVisibleTo(d.get()));
    EXPECT_FALSE(d->PanelMarche->GetIsMarche());
}

// The call has to return mrCancel by itself: a modal dialog waiting for the user would block the
// test.
TEST_F(DialogueReversement, OnlyTheViewModeIsOffered) {
    EXPECT_EQ(TfrmDetailOrdreReversement::ShowCreateModal(*state->dm, state->Context(), requetes, false, false, 1,
                                                          {1}, 0),
              mrCancel);
}

}  // namespace
