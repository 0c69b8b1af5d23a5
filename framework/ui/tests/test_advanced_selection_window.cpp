// The advanced-selection dialog: editing conditions with the criterion's own controls, the limits,
// saving, reopening and the cancel that gives the window back what it had.
#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <deque>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/numeric_edit.h"

using namespace qor;

namespace {

// Called once for the suite by SetUpTestSuite, and directly by the SaveNameDialog test, which has
// no fixture.
void ensureApplication() {
    qor::testing::EnsureApplication();
}

// Positions in criteres, so they must follow the order of the AjouterCritere calls in SetUp. The
// tests use them as an index (criteres[cCode]) and as the button id in rgCriteres; a criterion
// inserted in the middle shifts those after it.
enum { cCode, cDate, cMontant, cRejet };

// Names typed in the naming dialog, in order; none left: the user cancels.
class AdageScripte : public TfrmAdage {
  public:
    using TfrmAdage::TfrmAdage;
    // Static because SelectionAvancee<AdageScripte> builds the dialog itself, leaving a test no
    // instance to fill beforehand. The queue therefore outlives a test, and SetUp clears it.
    static inline std::deque<QString> noms;

  protected:
    // One call uses up one name, so a save that returns to the name after a "Non" takes the next
    // one in the queue.
    bool DemanderNom(QString& nom) override {
        if (noms.empty()) return false;
        nom = noms.front();
        noms.pop_front();
        return true;
    }
};

// Holds what the dialog works on: operators, criteria, conditions and the module of saved
// selections. Tests change conditions before opening the dialog and read them back after a click.
class AdvancedSelectionWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        dm = std::make_unique<TdmMain>();
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        SetDmMain(dm.get());
        auto& c = dm->MyConnection();
        // The table stays from one test to the next, so its rows are deleted before the insert;
        // otherwise the second test would fail on the primary key.
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute(
            "CREATE TABLE IF NOT EXISTS T_SERVICES (CODE VARCHAR(10) PRIMARY KEY, LIBELLE VARCHAR(40))");
        c.Execute("DELETE FROM T_SERVICES");
        c.Execute(
            "INSERT INTO T_SERVICES VALUES ('ALO', 'Activités'), ('ENS', 'Enseignement'), ('VE', 'Vie de "
            "l''élève')");
        c.Execute("DELETE FROM CONDITIONS");
        c.Execute("DELETE FROM SELECTIONS");
        // Sorted by CODE, the list gives ALO position 0, ENS 1 and VE 2, the positions expected in
        // the conditions. The pattern "#0 - #1" shows a row as "VE - Vie de l'élève".
        AjouterCritere(criteres, "Service", "SR.CODE", tdTexte, "1,2,3,4,7,10", tsListe,
                       "SELECT CODE, LIBELLE FROM T_SERVICES ORDER BY CODE", "#0 - #1");
        AjouterCritere(criteres, "Date de saisie", "B.DATE_SAISIE", tdDate, "1,5,6,7", tsDate);
        AjouterCritere(criteres, "Montant", "B.MONTANT", tdMontant, "1,5,6,7", tsMontant);
        AjouterCritere(criteres, "Rejeté", "", tdOuiNon, "8,9", tsAucune, "", "", "B.REJET_ID is not null");
        AdageScripte::noms.clear();
    }
    // Withdraws the global pointer while dm is still alive; the fixture destroys the data module
    // just after.
    void TearDown() override { SetDmMain(nullptr); }

    // The window edits the fixture's own conditions, not a copy. It is shown here because the
    // isVisible() checks on its controls need a visible parent.
    std::unique_ptr<AdageScripte> dialog(const QString& nom = QString()) {
        auto d = std::make_unique<AdageScripte>(nullptr, "Mandats", operateurs, criteres, conditions, module,
                                                "MANDATS", nom);
        d->show();
        return d;
    }
    // Adds "Service" = the line `line` of the value list through the controls.
    static void ajouterService(TfrmAdage& d, int line, bool appliquer) {
        // The order matters: the criterion decides which operators are enabled and fills the value
        // list, so the operator and the line can be chosen only after it.
        d.rgCriteres->button(cCode)->click();
        d.rgOperateurs->button(opEgal)->click();
        d.cbValeur1->setCurrentIndex(line);
        // "Appliquer" adds the condition and leaves the area open for another one, up to the
        // limit; the OK button adds it and closes the area.
        QTest::mouseClick(appliquer ? d.btAppliquer : d.btOkEdition, Qt::LeftButton);
    }

    std::unique_ptr<TdmMain> dm;
    ScriptedMessageDialog messages;
    // Declared after messages, which it refers to, so that it is destroyed first.
    ScopedMessageDialog scoped{messages};
    OperateurList operateurs = CreerOperateurs();
    CritereList criteres;
    ConditionList conditions;
    TdmSelectionsAvancees module;
};

}  // namespace

TEST_F(AdvancedSelectionWindow, AConditionIsBuiltFromTheCriterionControls) {
    auto d = dialog();
    EXPECT_TRUE(d->Editing());  // no condition yet: the editing area opens at once
    EXPECT_EQ(d->gbEdition->title(), "Ajout d'une condition");
    EXPECT_FALSE(d->btOk->isEnabled());
    d->rgCriteres->button(cCode)->click();
    // Disabled buttons are compared as well as enabled ones, so an operator wrongly offered fails
    // just like one wrongly withheld.
    for (QAbstractButton* b : d->rgOperateurs->buttons())
        EXPECT_EQ(b->isEnabled(), criteres[cCode].Autorise(d->rgOperateurs->id(b)))
            << b->text().toStdString();
    EXPECT_FALSE(d->btOkEdition->isEnabled());  // no operator yet
    ASSERT_EQ(d->cbValeur1->count(), 3);
    EXPECT_EQ(d->cbValeur1->itemText(2), "VE - Vie de l'élève");
    d->rgOperateurs->button(opComprisEntre)->click();
    EXPECT_TRUE(d->cbValeur1->isVisible());
    EXPECT_TRUE(d->cbValeur2->isVisible());
    EXPECT_EQ(d->lbValeur1->pos(), QPoint(288, 8));
    // QRect::bottom() is the label's last pixel row, so + 4 leaves three free rows between the
    // label and the list.
    EXPECT_EQ(d->cbValeur1->y(), d->lbValeur1->geometry().bottom() + 4);
    d->cbValeur1->setCurrentIndex(0);
    d->cbValeur2->setCurrentIndex(-1);
    d->cbValeur2->setEditText("v");  // typed: kept as typed, no list position
    QTest::mouseClick(d->btOkEdition, Qt::LeftButton);
    ASSERT_EQ(conditions.size(), 1u);
    // The value picked from the list is stored as its code, "ALO", with position 0, and not as the
    // displayed "ALO - Activités". The typed "v" has position -1.
    EXPECT_EQ(conditions[0], (objConditionSelection{cCode, opComprisEntre, "ALO", "v", 0, -1}));
    EXPECT_EQ(d->grille->item(0, 0)->text(), "Service");
    EXPECT_EQ(d->grille->item(0, 1)->text(), "Compris entre");
    EXPECT_FALSE(d->Editing());

    // "Oui" keeps no value: its condition is rebuilt from the criterion.
    d->actAjouter->trigger();
    d->rgCriteres->button(cRejet)->click();
    d->rgOperateurs->button(opOui)->click();
    QTest::mouseClick(d->btOkEdition, Qt::LeftButton);
    ASSERT_EQ(conditions.size(), 2u);
    EXPECT_EQ(conditions[1], (objConditionSelection{cRejet, opOui, "", "", -1, -1}));
    EXPECT_EQ(d->grille->item(1, 2)->text(), "Oui");
    QTest::mouseClick(d->btOk, Qt::LeftButton);
    EXPECT_EQ(d->result(), mrOk);
}

// A refusal leaves the area open with its criterion and operator, so correcting the two dates and
// clicking OK again is enough.
TEST_F(AdvancedSelectionWindow, ABetweenInTheWrongOrderIsRefused) {
    auto d = dialog();
    d->rgCriteres->button(cDate)->click();
    d->rgOperateurs->button(opComprisEntre)->click();
    d->dtValeur1->setDate(QDate(2018, 9, 30));
    d->dtValeur2->setDate(QDate(2018, 9, 1));
    QTest::mouseClick(d->btOkEdition, Qt::LeftButton);
    EXPECT_TRUE(conditions.empty());
    EXPECT_TRUE(d->Editing());
    EXPECT_EQ(messages.Last().text, "La première valeur doit être inférieure ou égale à la seconde !");
    d->dtValeur1->setDate(QDate(2018, 9, 1));
    d->dtValeur2->setDate(QDate(2018, 9, 30));
    QTest::mouseClick(d->btOkEdition, Qt::LeftButton);
    ASSERT_EQ(conditions.size(), 1u);
    // The condition keeps the date in ISO form, "2018-09-01", while the grid shows the same value
    // as 01/09/2018.
    EXPECT_EQ(conditions[0].valeur1, "2018-09-01");
    EXPECT_EQ(d->grille->item(0, 2)->text(), "01/09/2018");

    // Amounts: a sign is refused when the edit is left.
    d->actAjouter->trigger();
    d->rgCriteres->button(cMontant)->click();
    d->rgOperateurs->button(opDepuis)->click();
    d->edMontant1->setText("-5");
    // The signal is emitted by hand, so the check does not depend on the edit really having had
    // the keyboard focus.
    emit d->edMontant1->OnExit();
    EXPECT_EQ(messages.Last().text, "La valeur doit être supérieure ou égale à zéro !");
}

TEST_F(AdvancedSelectionWindow, TheFifthConditionClosesTheEditingArea) {
    // Three conditions, set before the dialog is built: one more makes four and leaves room, the
    // next makes five, the limit.
    conditions = {
        {cRejet, opOui, "", "", -1, -1}, {cRejet, opNon, "", "", -1, -1}, {cCode, opEgal, "ALO", "", 0, -1}};
    auto d = dialog();
    EXPECT_FALSE(d->Editing());
    d->actAjouter->trigger();
    ajouterService(*d, 1, true);
    EXPECT_TRUE(d->Editing());  // four: the area stays open for the next one
    EXPECT_EQ(conditions.size(), 4u);
    ajouterService(*d, 2, true);
    EXPECT_FALSE(d->Editing());
    EXPECT_EQ(conditions.size(), 5u);
    EXPECT_FALSE(d->actAjouter->isEnabled());
    EXPECT_TRUE(d->actSupprimerTout->isEnabled());
}

TEST_F(AdvancedSelectionWindow, CancelGivesBackWhatTheWindowHadWhileTheSavedSelectionStays) {
    const ConditionList avant{{cCode, opEgal, "ENS", "", 1, -1}};
    conditions = avant;
    QString nom;
    // Queued before the call below, which blocks until the dialog closes; the lambda runs inside
    // the dialog's own event loop and must end by closing it.
    QTimer::singleShot(0, [this] {
        auto* d = qobject_cast<TfrmAdage*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->actAjouter->trigger();
        ajouterService(*d, 2, false);
        AdageScripte::noms = {"Vie scolaire"};
        d->actEnregistrer->trigger();
        EXPECT_EQ(d->NomCourant(), "Vie scolaire");
        EXPECT_EQ(d->windowTitle(), "Mandats [Vie scolaire]");
        QTest::mouseClick(d->btAnnuler, Qt::LeftButton);
    });
    EXPECT_EQ(
        SelectionAvancee<AdageScripte>("Mandats", operateurs, criteres, conditions, module, "MANDATS", nom),
        mrCancel);
    EXPECT_EQ(conditions, avant);
    EXPECT_EQ(nom, "");
    // The stored selection has both conditions, ENS and the added VE, while the window is back to
    // ENS alone and nom is still empty.
    const auto saved = module.Ouvrir("MANDATS", "Vie scolaire", criteres, operateurs);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 2u);
}

TEST_F(AdvancedSelectionWindow, SavingUnderAnExistingNameAsksAndKeepsTheStoredName) {
    module.Enregistrer("MANDATS", "Mes Mandats", std::nullopt, {{cRejet, opOui, "", "", -1, -1}}, criteres,
                       operateurs);
    conditions = {{cCode, opEgal, "VE", "", 2, -1}};
    auto d = dialog();
    // Both names match the stored "Mes Mandats" apart from case. The first is used up by the
    // "Non", the second by the "Oui".
    AdageScripte::noms = {"MES MANDATS", "mes mandats"};
    messages.QueueAnswer(mrNo);   // back to the name
    messages.QueueAnswer(mrYes);  // overwrite
    d->actEnregistrer->trigger();
    EXPECT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Last().text,
              PrepareMessageText("Cette sélection existe déjà. Voulez-vous l'écraser ?"));
    // The spelling already stored wins over the "mes mandats" just typed, and the menu still has
    // one entry: the selection was replaced, not added.
    EXPECT_EQ(d->NomCourant(), "Mes Mandats");
    EXPECT_EQ(d->windowTitle(), "Mandats [Mes Mandats]");
    ASSERT_EQ(d->mnOuvrir->actions().size(), 1);
    EXPECT_EQ(d->mnOuvrir->actions()[0]->text(), "Mes Mandats");
    // Reading it back gives the condition on VE, so the earlier one on cRejet is gone.
    EXPECT_EQ(*module.Ouvrir("MANDATS", "Mes Mandats", criteres, operateurs), conditions);
}

TEST_F(AdvancedSelectionWindow, ASavedSelectionReopensAndDeletes) {
    const ConditionList saved{{cCode, opEgal, "VE", "", 2, -1}, {cRejet, opNon, "", "", -1, -1}};
    module.Enregistrer("MANDATS", "Vie scolaire", std::nullopt, saved, criteres, operateurs);
    // Same conditions under another window's key: this entry must not appear in the menus of
    // "MANDATS".
    module.Enregistrer("AUTRE", "Ailleurs", std::nullopt, saved, criteres, operateurs);
    auto d = dialog("Vie scolaire");  // a name given: its conditions replace the window's
    EXPECT_EQ(conditions, saved);
    EXPECT_EQ(d->windowTitle(), "Mandats [Vie scolaire]");
    EXPECT_EQ(d->grille->item(0, 2)->text(), "VE");
    EXPECT_EQ(d->mnSupprimer->actions().size(), 1);  // only this window's selections

    // Removing a condition: the conditions no longer match the saved selection.
    d->grille->setCurrentCell(1, 0);
    messages.QueueAnswer(mrYes);
    d->actSupprimer->trigger();
    EXPECT_EQ(conditions.size(), 1u);
    EXPECT_EQ(d->NomCourant(), "");
    d->mnOuvrir->actions()[0]->trigger();
    EXPECT_EQ(conditions, saved);
    EXPECT_EQ(d->NomCourant(), "Vie scolaire");

    messages.QueueAnswer(mrYes);
    d->mnSupprimer->actions()[0]->trigger();
    EXPECT_EQ(messages.Last().text, PrepareMessageText("Suppression de la sélection : \"Vie scolaire\" ?"));
    // Deleting the selection that is open also empties the window's conditions, not just the name
    // in its title.
    EXPECT_TRUE(conditions.empty());
    EXPECT_EQ(d->NomCourant(), "");
    // The entry under "AUTRE" still exists, but it does not count for this window's menu.
    EXPECT_FALSE(d->mnOuvrir->isEnabled());
    EXPECT_FALSE(module.Ouvrir("MANDATS", "Vie scolaire", criteres, operateurs));
}

TEST(SaveNameDialog, OkOnlyForAUsableName) {
    ensureApplication();
    TfrmSauvAdage d;
    for (const char* text : {"", "   ", "-"}) {
        d.SetNom(QString::fromUtf8(text));
        EXPECT_FALSE(d.btOk->isEnabled()) << text;
    }
    d.SetNom("Mes mandats");
    EXPECT_TRUE(d.btOk->isEnabled());
    d.edNom->clear();
    // Typed key by key, as a user would: the "&" is dropped on the way in. In a menu entry Qt
    // would read it as a shortcut mark.
    QTest::keyClicks(d.edNom, "A&B");
    EXPECT_EQ(d.Nom(), "AB");
    EXPECT_EQ(d.edNom->maxLength(), 30);
}
