// The print dialog of the supplier list: its presets from the list's selection (no chosen row forces
// every displayed supplier; the establishment's suppliers tick their amounts), the options kept to the
// printouts they apply to, and OK previewing the chosen printout with the choices made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "framework/message_dialog.h"
#include "framework/ui/standard_buttons.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/suppliers/supplier_list/ui/supplier_print_dialog.h"
#include "platform/report/report.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::supplier_list;
using namespace qor::pilvo::suppliers;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_supplier_print_dialog"); }

// Holds what a TImpApFournisseurs needs: a program state, the supplier data module built on it,
// and a scripted box standing in for message dialogs while a test runs.
class PrintDialog : public ::testing::Test {
  protected:
    // Runs once for the whole suite: a QApplication must exist before the first widget is built,
    // and the seeded establishments serve every test.
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        // The state comes first because the data module is built on its dm and its context.
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmFournisseurs>(*state->dm, state->Context());
        scope = std::make_unique<ScopedMessageDialog>(box);
    }
    void TearDown() override {
        // Torn down in the reverse order of SetUp, so the data module is gone before the state it
        // was built on.
        scope.reset();
        dm.reset();
        state.reset();
    }
    // Declared before the scope that refers to it, so it is still alive when the scope is
    // destroyed.
    ScriptedMessageDialog box;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmFournisseurs> dm;
};

TEST_F(PrintDialog, PresetsFromTheListsSelection) {
    struct Cas {
        const char* nom;
        int selection;
        std::vector<std::int64_t> ids;
        bool selectionnes, selectionModifiable, operations;
    };
    // The id list alone decides the row choice: {5, 6} ticks "chosen" and leaves both buttons
    // free, while {} ticks "displayed" and locks both. Only the establishment kind ticks the
    // amounts.
    const Cas cas[] = {
        {"establishment's suppliers, two chosen", sfEtablissement, {5, 6}, true, true, true},
        {"establishment's suppliers, none chosen", sfEtablissement, {}, false, false, true},
        {"all suppliers, one chosen", sfTout, {5}, true, true, false},
        {"a word, none chosen", sfMot, {}, false, false, false},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        TImpApFournisseurs d(*dm, NouvelleSelectionFournisseurs(k.selection, 2, k.ids), QString(), {});
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Impression des fournisseurs"));
        EXPECT_EQ(d.rbSelectionnes->isChecked(), k.selectionnes);
        EXPECT_EQ(d.rbAffiches->isChecked(), !k.selectionnes);
        EXPECT_EQ(d.rbSelectionnes->isEnabled(), k.selectionModifiable);
        EXPECT_EQ(d.rbAffiches->isEnabled(), k.selectionModifiable);
        EXPECT_EQ(d.rgListes->checkedId(), liFiches);
        EXPECT_EQ(d.cbOperations->isChecked(), k.operations);
        EXPECT_TRUE(d.cbOperations->isEnabled());
        EXPECT_TRUE(d.cbTiers->isEnabled());
        EXPECT_FALSE(d.cbTiers->isChecked());
    }
}

TEST_F(PrintDialog, OptionsApplyOnlyToTheirPrintouts) {
    struct Cas {
        int liste;
        bool tiers, operations;  // enabled
    };
    // The supplier sheets come last, so the final case also proves that options disabled by the
    // earlier printouts are enabled again.
    const Cas cas[] = {{liLignes, true, false}, {liOperationsGlobales, false, false}, {liHistorique, false, false},
                       {liFiches, true, true}};
    TImpApFournisseurs d(*dm, NouvelleSelectionFournisseurs(sfEtablissement, 0, {5}), QString(), {});
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.liste);
        // Both boxes are ticked before each click, even those the previous case disabled, since
        // setChecked also works on a disabled box. An option found clear afterwards was therefore
        // cleared by the click itself.
        d.cbTiers->setChecked(true);
        d.cbOperations->setChecked(true);
        d.rgListes->button(k.liste)->click();
        EXPECT_EQ(d.cbTiers->isEnabled(), k.tiers);
        EXPECT_EQ(d.cbOperations->isEnabled(), k.operations);
        // A disabled option is cleared, an enabled one keeps the tick.
        EXPECT_EQ(d.cbTiers->isChecked(), k.tiers);
        EXPECT_EQ(d.cbOperations->isChecked(), k.operations);
        EXPECT_EQ(d.Options().tiers, k.tiers);
        EXPECT_EQ(d.Options().operationsEtablissement, k.operations);
    }
}

TEST_F(PrintDialog, OkPreviewsTheChosenPrintoutAndCloses) {
    TImpApFournisseurs d(*dm, NouvelleSelectionFournisseurs(sfEtablissement, 0, {987654321}), QString(), {});
    QString titre;
    // The preview callback only records the report's title, so no window opens and the title shows
    // which printout was built.
    d.SetApercu([&](report::Report& r) { titre = r.title(); });
    d.rgListes->button(liOperationsGlobales)->click();
    // The dialog's own OK button: the printout is built and previewed, then the dialog closes.
    d.findChild<TBoutonOK*>()->click();
    EXPECT_EQ(titre, QStringLiteral("Aperçu avant impression des fournisseurs (opérations globales)"));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const OptionsImpressionFournisseurs o = d.Options();
    EXPECT_EQ(o.liste, liOperationsGlobales);
    // One id was given, so "chosen only" was preset and OK must carry it through unchanged.
    EXPECT_TRUE(o.seulementSelectionnes);
}

}  // namespace
