// The general-journal and account-card windows over the test base: the tree, the edition from the
// waiting node (printed, or the preview closed), the profile rule, and their openers.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "framework/tools.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/ledger/tests/journal_fixtures.h"
#include "ledrin/ledger/ui/account_cards_window.h"
#include "ledrin/ledger/ui/general_journal_window.h"
#include "ledrin/ledger/ui/journal_list_window.h"
#include "ledrin/ledger/ui/register_journal_windows.h"
#include "framework/ui/main_form.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/report/report_output.h"
#include "support_ledger_ui.h"

using namespace qor;
using namespace journal_test;

namespace {

// Cards and journals go first: the establishment's accounts are emptied afterwards.
struct Nettoyage {
    Nettoyage() {
        ledger_ui_test::App();
        ViderJournaux();
    }
};

class Fenetres : public ::testing::Test {
  protected:
    void SetUp() override {
        Ecriture(1, {{"6064", 3000}, {"4011", -3000}});
        Ecriture(2, {{"5151", 1250}, {"4112", -1250}});
    }
    void TearDown() override { report::setHeadless(std::nullopt); }
    void headless(bool imprimer) { report::setHeadless(report::HeadlessSettings{dossier.path(), imprimer}); }
    static QTreeWidgetItem* enfant(QTreeWidget* arbre, int i) { return arbre->topLevelItem(0)->child(i); }

    Nettoyage nettoyage;
    ledger_ui_test::Programme programme;
    QTemporaryDir dossier;
};

}  // namespace

TEST_F(Fenetres, JournalWindowEditsTheWaitingEntriesOnlyWhenPrinted) {
    TfrmVisuJournal fenetre(nullptr, nullptr, fmReadWrite);
    QTreeWidget* arbre = fenetre.Arbre();
    EXPECT_EQ(arbre->currentItem(), arbre->topLevelItem(0));
    EXPECT_EQ(fenetre.Titre()->text(), QStringLiteral("Journaux des valeurs générales"));
    EXPECT_FALSE(fenetre.ActionEditerJournal->isEnabled());

    arbre->setCurrentItem(enfant(arbre, 0));
    EXPECT_EQ(fenetre.Titre()->text(), QStringLiteral("Journal en attente d'édition"));
    EXPECT_EQ(fenetre.Grille()->model()->rowCount(), 4);
    EXPECT_EQ(fenetre.Total()->text(), MontantToStr(Currency::fromRaw(425000)));
    ASSERT_TRUE(fenetre.ActionEditerJournal->isEnabled());

    headless(false);
    fenetre.ActionEditerJournal->trigger();
    EXPECT_EQ(ledger_test::Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX"), 0);
    EXPECT_EQ(arbre->currentItem()->text(0), QStringLiteral("En attente d'édition"));

    headless(true);
    fenetre.ActionEditerJournal->trigger();
    EXPECT_EQ(ledger_test::Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX"), 1);
    EXPECT_EQ(arbre->currentItem()->text(0), QStringLiteral("1 du 15/06/2018"));
    EXPECT_EQ(fenetre.Titre()->text(), QStringLiteral("Ecritures du journal 1 du 15/06/2018"));
    EXPECT_TRUE(fenetre.ActionReEditer->isEnabled());
    EXPECT_FALSE(fenetre.ActionEditerJournal->isEnabled());
    EXPECT_EQ(fenetre.Grille()->model()->rowCount(), 4);
    EXPECT_TRUE(programme.box.Messages().empty());

    // The list tab shows the journal's lines.
    fenetre.ChoisirOnglet(2);
    EXPECT_EQ(fenetre.Liste()->grille->model()->rowCount(), 4);
    EXPECT_TRUE(fenetre.Liste()->ActionImprimer->isEnabled());
    EXPECT_FALSE(fenetre.ActionEditerJournal->isEnabled());
}

// "Un montant" is the amount edit of every window: a comma is the decimal separator, so "12,50"
// selects the two lines of 12.50.
TEST_F(Fenetres, ListAmountSelectionReadsACommaAsTheDecimalSeparator) {
    TfrmVisuJournal fenetre(nullptr, nullptr, fmReadWrite);
    fenetre.Arbre()->setCurrentItem(enfant(fenetre.Arbre(), 0));
    headless(true);
    fenetre.ActionEditerJournal->trigger();
    fenetre.ChoisirOnglet(2);
    TfrmVisuListeJournaux* liste = fenetre.Liste();
    liste->cbSelection->setCurrentIndex(slMontant);
    ASSERT_TRUE(liste->edMontant->isVisibleTo(liste));
    EXPECT_EQ(liste->grille->model()->rowCount(), 0);
    liste->edMontant->setText(QStringLiteral("12,50"));
    emit liste->edMontant->editingFinished();
    EXPECT_EQ(liste->grille->model()->rowCount(), 2);
    EXPECT_EQ(liste->edMontant->Value(), Currency::fromRaw(125000));
}

TEST_F(Fenetres, ReadOnlyJournalWindowRefusesTheEdition) {
    headless(true);
    TfrmVisuJournal fenetre(nullptr, nullptr, fmReadOnly);
    fenetre.Arbre()->setCurrentItem(enfant(fenetre.Arbre(), 0));
    fenetre.ActionEditerJournal->trigger();
    EXPECT_EQ(programme.box.Last().text,
              QStringLiteral("Votre profil ne vous permet pas d'éditer le journal."));
    EXPECT_EQ(ledger_test::Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX"), 0);
}

TEST_F(Fenetres, AccountCardWindowShowsTheWaitingCardAndStoresItWhenPrinted) {
    ledger_test::Sql("INSERT INTO JOURNAUX_GENERAUX VALUES (1, '0750001A', 'G', 1, '2018-06-01', 42.50)");
    ledger_test::Sql("UPDATE ECRITURES SET JOURNAL_GENERAL_ID = 1");
    TfrmVisuFicheCompte fenetre(nullptr, nullptr, fmReadWrite);
    QTreeWidget* arbre = fenetre.Arbre();
    QTreeWidgetItem* compte = nullptr;
    for (int i = 0; i < arbre->topLevelItem(0)->childCount(); ++i)
        if (enfant(arbre, i)->text(0) == "5151") compte = enfant(arbre, i);
    ASSERT_NE(compte, nullptr);
    arbre->setCurrentItem(compte->child(0));
    ASSERT_EQ(fenetre.Grille()->rowCount(), 2);
    EXPECT_EQ(fenetre.Grille()->item(0, 2)->text(), QStringLiteral("REPORT"));
    EXPECT_EQ(fenetre.Grille()->item(1, 3)->text(), QStringLiteral("4112"));
    EXPECT_EQ(fenetre.Grille()->item(1, 6)->text(), MontantToStr(Currency::fromRaw(125000)));
    ASSERT_TRUE(fenetre.ActionEditer->isEnabled());

    headless(true);
    fenetre.ActionEditer->trigger();
    EXPECT_EQ(ledger_test::Entier("SELECT COUNT(*) FROM FICHES_DE_COMPTE WHERE NUMERO_FICHE = 1"), 1);
    // Back on the waiting node of the same account: nothing waits any more, the last card shows.
    EXPECT_EQ(fenetre.Arbre()->currentItem()->text(0), QStringLiteral("En attente d'édition"));
    EXPECT_EQ(fenetre.Grille()->rowCount(), 1);
    EXPECT_TRUE(fenetre.DerniereFiche()->text().startsWith(QStringLiteral("Dernière fiche : 1")));
    EXPECT_FALSE(fenetre.ActionEditer->isEnabled());

    TfrmVisuFicheCompte lecture(nullptr, nullptr, fmReadOnly);
    EXPECT_FALSE(lecture.ActionEditer->isVisible());
    EXPECT_TRUE(lecture.ActionReEditer->isVisible());
}

TEST_F(Fenetres, OpenersAreRegisteredForBothActions) {
    RegisterJournalWindows();
    EXPECT_TRUE(TMainForm::HasOpener(QStringLiteral("ActionJournalGeneral")));
    EXPECT_TRUE(TMainForm::HasOpener(QStringLiteral("ActionFicheCompte")));
}
