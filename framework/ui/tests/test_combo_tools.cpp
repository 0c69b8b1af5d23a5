// Combo boxes filled from a query, searched by the start of their items, checked, and the tool-bar
// layout over real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "framework/establishments.h"
#include "framework/message_dialog.h"
#include "framework/data_module.h"
#include "platform/db/statement.h"
#include "framework/tests/rights_fixture.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/tests/combo_typing.h"

using namespace qor;
using qor::testing::RightsFixture;

namespace {

class ComboTools : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_combo_tools";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
};

}  // namespace

TEST_F(ComboTools, FilledFromAQueryAndSearchedByTheStartOfItsItems) {
    auto connection = RightsFixture::UseMainConnection();
    auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT 5 AS ID, '512 ' AS CODE, 'Banque  ' AS LIBELLE "
                       "UNION ALL SELECT 7, '4111', 'Clients' UNION ALL SELECT 9, '4111', 'Doublon'"));
    QComboBox combo;
    combo.setEditable(true);
    ASSERT_TRUE(RemplirCombo(*q, &combo, mcCodeLibelle, 0, 1, 2, 7));
    EXPECT_EQ(combo.itemText(0), QStringLiteral("512 - Banque"));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(LigneCombo(&combo, 2)->Libelle(), QStringLiteral("Doublon"));
    EXPECT_EQ(q->RecNo(), 1);  // back on its first row

    EXPECT_EQ(ChercherDansCombo(&combo, QString()), -1);
    EXPECT_EQ(ChercherDansCombo(&combo, QStringLiteral("41")), 1);
    EXPECT_EQ(ChercherDansCombo(&combo, QStringLiteral("512 - BAN")), 0);
    EXPECT_EQ(ChercherDansCombo(&combo, QStringLiteral("6")), -1);

    SelectionnerCodeCombo(&combo, QStringLiteral("4111"));
    EXPECT_EQ(combo.currentIndex(), 2);  // the last line with that code
    EXPECT_TRUE(SelectionnerIdCombo(&combo, 5));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_FALSE(SelectionnerIdCombo(&combo, 6));

    combo.setEditText(QStringLiteral("  4111 - Clients "));
    EXPECT_TRUE(ControleCompteCombo(&combo));
    EXPECT_EQ(combo.currentText(), QStringLiteral("4111 - Clients"));
    EXPECT_TRUE(box.Messages().empty());
    combo.setEditText(QStringLiteral("999"));
    EXPECT_FALSE(ControleCompteCombo(&combo));
    EXPECT_EQ(box.Last().text, QStringLiteral("Le compte est incorrect ..."));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("999"));
    EXPECT_EQ(combo.lineEdit()->cursorPosition(), 3);

    ViderCombo(&combo);
    EXPECT_EQ(combo.count(), 0);
    TdmModeleModule::SetMainConnection(nullptr);
}

// Filled with no line to select, or with one no line has, a combo shows no line: the user chooses.
TEST_F(ComboTools, FilledWithoutAMatchingIdentifierNoLineIsSelected) {
    auto connection = RightsFixture::UseMainConnection();
    auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(),
                               QStringLiteral("SELECT 5 AS ID, '512' AS CODE, 'Banque' AS LIBELLE "
                                              "UNION ALL SELECT 7, '4111', 'Clients'"));
    for (const bool editable : {false, true}) {
        for (const int id : {-1, 6}) {
            QComboBox combo;
            combo.setEditable(editable);
            ASSERT_TRUE(RemplirCombo(*q, &combo, mcCodeLibelle, 0, 1, 2, id));
            EXPECT_EQ(combo.count(), 2);
            EXPECT_EQ(combo.currentIndex(), -1) << editable << " " << id;
            EXPECT_TRUE(combo.currentText().isEmpty()) << editable << " " << id;
        }
    }
    TdmModeleModule::SetMainConnection(nullptr);
}

// The length of a column limits what the user types in a numeric edit, never the grouped amount the
// program shows in it.
TEST_F(ComboTools, TheColumnsLengthLimitsTheTypingNotTheAmountShown) {
    auto connection = RightsFixture::UseMainConnection();
    auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(),
                               QStringLiteral("SELECT CAST('1' AS CHAR(6)) AS MONTANT, CAST('A' AS CHAR(4)) AS CODE"));
    TNombreCurrency montant;
    AjusterLongueurSaisie(&montant, *q, QStringLiteral("montant"));
    EXPECT_EQ(montant.MaxLength(), 6);
    const Currency grand = *Currency::parseDecimal(QStringLiteral("1234567.89"));
    montant.SetValue(grand);
    EXPECT_GT(montant.text().size(), 6);
    EXPECT_EQ(montant.Value(), grand);
    QLineEdit code;
    AjusterLongueurSaisie(&code, *q, QStringLiteral("CODE"));
    EXPECT_EQ(code.maxLength(), 4);
    TdmModeleModule::SetMainConnection(nullptr);
}

TEST_F(ComboTools, EstablishmentsComboShowsIdentifierAndNameAgenciesFirst) {
    RightsFixture::Load();
    auto connection = RightsFixture::UseMainConnection();
    TEtablissements list;
    list.Initialize(RightsFixture::kMartin + 0);  // MARTIN: 0750002B only
    TEtablissements dupont;
    dupont.Initialize(RightsFixture::kDupont);
    QComboBox combo;
    RemplirComboEtablissements(&combo, dupont);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("0750001A - LYCEE CONDORCET"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("0990001Z - LYCEE ZOLA"));
    EXPECT_EQ(IdEtablissementCombo(&combo, 2), QStringLiteral("0750002B"));
    RemplirComboEtablissements(&combo, list);
    EXPECT_EQ(combo.count(), 1);
    TdmModeleModule::SetMainConnection(nullptr);
}

TEST_F(ComboTools, ToolBarButtonsAreLaidOutByTag) {
    QWidget bar;
    const auto button = [&](int tag, int width, bool flat) {
        auto* b = new QPushButton(&bar);
        b->setProperty("Tag", tag);
        b->setFlat(flat);
        b->resize(width, 20);
        b->move(500, 0);
        return b;
    };
    QPushButton* separatorFirst = button(1, 8, true);
    QPushButton* second = button(3, 30, false);
    QPushButton* first = button(2, 25, false);
    QPushButton* hidden = button(4, 25, false);
    hidden->hide();
    QPushButton* last = button(5, 25, false);
    OrdonnerBoutons(&bar);
    EXPECT_EQ(separatorFirst->x(), 0);
    EXPECT_EQ(first->x(), 0);
    EXPECT_EQ(second->x(), 25);
    EXPECT_EQ(hidden->x(), 500);  // left where it was
    EXPECT_EQ(last->x(), 55);
}

// What each keystroke shows in a typed combo, keys sent to the combo (its keyboard focus) and straight
// to its edit: a match completed with its tail highlighted, a second character narrowing the search
// (never added after a completed text), Backspace erasing the last typed character.
TEST_F(ComboTools, ASearchComboShowsWhatWasTypedCompletedNarrowsAndErases) {
    struct Cas {
        const char* touches;
        const char* texte;
        const char* surligne;
        int index;
    };
    const Cas cas[] = {
        {"5", "5150 - TRESOR", "150 - TRESOR", 1},
        {"51", "5150 - TRESOR", "50 - TRESOR", 1},
        {"5151", "5151 - TRESOR BIS", " - TRESOR BIS", 2},
        {"606", "6061 - Fournitures", "1 - Fournitures", 3},
        {"6063", "6063 - Entretien", " - Entretien", 4},
        {"606\b", "6061 - Fournitures", "61 - Fournitures", 3},
        {"6063\b\b", "6061 - Fournitures", "61 - Fournitures", 3},
        {"606\b\b\b", "", "", -1},
        {"59", "59", "", -1},
        {"59\b", "5150 - TRESOR", "150 - TRESOR", 1},
        {"5151 - TRESOR BIS!", "5151 - TRESOR BIS!", "", -1},
        {"dup", "dupont", "ont", 5},
    };
    QComboBox combo;
    BrancherRechercheCombo(&combo);
    combo.addItems({QStringLiteral("4011 - Fournisseurs"), QStringLiteral("5150 - TRESOR"),
                    QStringLiteral("5151 - TRESOR BIS"), QStringLiteral("6061 - Fournitures"),
                    QStringLiteral("6063 - Entretien"), QStringLiteral("dupont")});
    for (const bool dansLaLigne : {false, true})
        for (const Cas& c : cas) {
            SCOPED_TRACE(std::string(c.touches) + (dansLaLigne ? " (edit)" : " (combo)"));
            const qor::testing::VueCombo vue = qor::testing::TaperDansCombo(&combo, QString::fromLatin1(c.touches), dansLaLigne);
            EXPECT_EQ(vue.texte, QString::fromLatin1(c.texte));
            EXPECT_EQ(vue.surligne, QString::fromLatin1(c.surligne));
            EXPECT_EQ(vue.index, c.index);
            // The caret stands after what was typed, the highlight after it.
            EXPECT_EQ(vue.curseur + vue.surligne.size(), vue.texte.size());
        }
}

TEST_F(ComboTools, ASearchComboInCapitalsKeepsTheItemWhoseWholeTextIsTyped) {
    QComboBox combo;
    BrancherRechercheCombo(&combo, CasseRecherche::Capitales);
    combo.addItems({QStringLiteral("DUPONT SA"), QStringLiteral("DUPONT"), QStringLiteral("MARTIN")});
    combo.setItemData(1, 42);
    // Typed in lower case, shown in capitals.
    auto vue = qor::testing::TaperDansCombo(&combo, QStringLiteral("mar"));
    EXPECT_EQ(vue.texte, QStringLiteral("MARTIN"));
    EXPECT_EQ(vue.surligne, QStringLiteral("TIN"));
    vue = qor::testing::TaperDansCombo(&combo, QStringLiteral("mz"));
    EXPECT_EQ(vue.texte, QStringLiteral("MZ"));
    EXPECT_EQ(vue.index, -1);
    // The selected item stays when its whole text is typed, though an earlier one starts with it.
    combo.setCurrentIndex(1);
    AppliquerRechercheCombo(&combo, QStringLiteral("dupont"));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(IdSelectionneCombo(&combo), 42);
    combo.setCurrentIndex(-1);
    AppliquerRechercheCombo(&combo, QStringLiteral("DUPONT"));
    EXPECT_EQ(combo.currentIndex(), 0);
    // A text that is no item's whole text carries no id.
    combo.setEditText(QStringLiteral("DUPON"));
    EXPECT_EQ(IdSelectionneCombo(&combo), -1);
}
