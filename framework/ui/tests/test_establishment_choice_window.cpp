// The establishment choice dialog: its list (agencies first), the completion of what is typed, OK
// enabled once an item is selected, and OK making the establishment the current one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tests/rights_fixture.h"
#include "framework/ui/establishment_choice_window.h"
#include "framework/user.h"

using namespace qor;
using qor::testing::RightsFixture;

namespace {

class ChoiceWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_establishment_choice_window";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
        RightsFixture::Load();
    }
    void SetUp() override {
        connection = RightsFixture::UseMainConnection();
        EtablissementCourant = &courant;
        ExerciceCourant = true;
    }
    void TearDown() override {
        EtablissementCourant = nullptr;
        LibererUtilisateurCourant();
        TdmModeleModule::SetMainConnection(nullptr);
    }
    void login(int user) { InstallerUtilisateurCourant(std::make_unique<TUser>(user, QStringLiteral("x"))); }

    // Replaces the whole text of the combo by typing `text`.
    static void type(TfrmSelectEtab& d, const QString& text) {
        d.cbListEtab->lineEdit()->selectAll();
        QTest::keyClicks(d.cbListEtab->lineEdit(), text);
    }

    std::unique_ptr<db::Connection> connection;
    TEtablissement courant;
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
};

QStringList items(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

}  // namespace

TEST_F(ChoiceWindow, TypingCompletesToTheFirstMatchingItem) {
    login(RightsFixture::kDupont);
    TfrmSelectEtab d;
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Sélection d'un établissement"));
    EXPECT_EQ(
        items(d.cbListEtab),
        (QStringList{QStringLiteral("0750001A-LYCEE CONDORCET"), QStringLiteral("0990001Z-LYCEE ZOLA"),
                     QStringLiteral("0750002B-COLLEGE BALZAC"), QStringLiteral("0750004D-SRH BALZAC")}));

    type(d, QStringLiteral("0"));
    EXPECT_EQ(d.cbListEtab->currentIndex(), 0);
    EXPECT_EQ(d.cbListEtab->currentText(), QStringLiteral("0750001A-LYCEE CONDORCET"));
    EXPECT_EQ(d.cbListEtab->lineEdit()->selectionStart(), 1);
    EXPECT_EQ(d.cbListEtab->lineEdit()->selectedText(), QStringLiteral("750001A-LYCEE CONDORCET"));
    EXPECT_TRUE(d.btOK->isEnabled());

    // Further typing replaces the completed part.
    QTest::keyClicks(d.cbListEtab->lineEdit(), QStringLiteral("7500 02"));
    EXPECT_EQ(d.cbListEtab->currentIndex(), 0);  // "07500 " starts no item: the first one is taken
    type(d, QStringLiteral("0750002"));
    EXPECT_EQ(d.cbListEtab->currentIndex(), 2);
    EXPECT_EQ(d.cbListEtab->lineEdit()->selectedText(), QStringLiteral("B-COLLEGE BALZAC"));

    // Backspace erases the last typed character: "075000" finds the first code again.
    type(d, QStringLiteral("0750002"));
    QTest::keyClick(d.cbListEtab->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(d.cbListEtab->currentIndex(), 0);
    EXPECT_EQ(d.cbListEtab->lineEdit()->selectionStart(), 6);
    EXPECT_EQ(d.cbListEtab->lineEdit()->selectedText(), QStringLiteral("1A-LYCEE CONDORCET"));

    type(d, QStringLiteral("lyc"));
    EXPECT_EQ(d.cbListEtab->currentIndex(), 0);  // starts no item (codes come first): the first item
    EXPECT_TRUE(d.btOK->isEnabled());
}

TEST_F(ChoiceWindow, OkMakesTheChosenEstablishmentCurrent) {
    login(RightsFixture::kDupont);
    courant.Load(QStringLiteral("0990001Z"));
    TfrmSelectEtab d;
    d.show();
    EXPECT_EQ(d.cbListEtab->currentText(),
              QStringLiteral("0990001Z-LYCEE ZOLA"));  // the current one is shown
    type(d, QStringLiteral("0750004"));
    QTest::mouseClick(d.btOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(courant.ETABLISSEMENT_ID, QStringLiteral("0750004D"));
    EXPECT_EQ(courant.EtablissementPrincipal, QStringLiteral("0750002B"));
}

TEST_F(ChoiceWindow, AUserWithOneAttachedEstablishmentSeesOnlyIt) {
    login(RightsFixture::kMartin);
    TfrmSelectEtab d;
    EXPECT_EQ(items(d.cbListEtab), QStringList{QStringLiteral("0750002B-COLLEGE BALZAC")});
    EXPECT_TRUE(d.btOK->isEnabled());

    LibererUtilisateurCourant();
    login(RightsFixture::kBudget);  // no line of module 2: nothing to choose
    TfrmSelectEtab none;
    EXPECT_EQ(none.cbListEtab->count(), 0);
    EXPECT_FALSE(none.btOK->isEnabled());
}
