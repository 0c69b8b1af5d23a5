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
