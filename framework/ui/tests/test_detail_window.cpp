// The detail templates: the four modes, the OK flow (checks, write of the mode, the dialog kept open
// on a refused check or a failed write), "Appliquer" and "Editer".
#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/ui/detail_window.h"

using namespace qor;

namespace {

void ensureApplication() {
    qor::testing::EnsureApplication();
}

// A heir with one edit, one read-only edit and one combo on its detail panel.
template <class Base>
class Debiteur : public Base {
  public:
    // Each instantiation of the template has its own counter, so the three dialog types are
    // counted apart.
    static inline int alive = 0;
    // Answers the two checks will give; a test sets one to false to have OK or "Appliquer"
    // refused.
    bool ecranOk = true, suppressionOk = true;
    int ajouts = 0, modifications = 0, suppressions = 0;
    // Optional write run by Ajouter alone, after the call is counted, so a write that throws still
    // counts as one call.
    std::function<void()> ecrire;
    QLineEdit* edNom;
    QLineEdit* edCode;
    QComboBox* cbVille;

    // The fields are built on the base's detail panel, not on the dialog, so they follow the panel
    // when a mode disables it. The panel owns them.
    explicit Debiteur(QWidget* owner = nullptr) : Base(owner) {
        ++alive;
        auto* layout = new QVBoxLayout(this->PanelDetail);
        edNom = new QLineEdit(this->PanelDetail);
        edCode = new QLineEdit("D-001", this->PanelDetail);
        edCode->setReadOnly(true);
        cbVille = new QComboBox(this->PanelDetail);
        cbVille->setEditable(true);
        for (QWidget* w : std::initializer_list<QWidget*>{edNom, edCode, cbVille}) layout->addWidget(w);
    }
    ~Debiteur() override { --alive; }
    bool ControlerEcran() override { return ecranOk; }
    bool ControlerSuppression() override { return suppressionOk; }
    void Ajouter() override {
        ++ajouts;
        if (ecrire) ecrire();
    }
    void Modifier() override { ++modifications; }
    void Supprimer() override { ++suppressions; }
};

using DebiteurDetail = Debiteur<TfrmCModeleDetail>;
using DebiteurAppliquer = Debiteur<TfrmCModeleDetailAppliquer>;
using DebiteurEditer = Debiteur<TfrmCModeleDetailEditer>;

// Messages go to the scripted dialog, so an error box never blocks a test and its text can be read
// back.
class DetailWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensureApplication(); }
    ScriptedMessageDialog messages;
    ScopedMessageDialog scoped{messages};
};

}  // namespace

// The mode puts its own words before the name given by the caller; fmStandard adds none. Only
// fmVisualisation disables the panel and swaps OK and "Annuler" for "Fermer". The edit is checked
// as well, since a Qt child is disabled along with its parent.
TEST_F(DetailWindow, TheModeSetsCaptionPanelAndButtons) {
    struct Case {
        TFormAcces mode;
        QString caption;
        bool editable, okCancel, close;
    };
    for (const Case& c : {Case{fmAjout, "Création d'un débiteur", true, true, false},
                          Case{fmModification, "Modification d'un débiteur", true, true, false},
                          Case{fmVisualisation, "Visualisation d'un débiteur", false, false, true},
                          Case{fmSuppression, "Suppression d'un débiteur", true, true, false},
                          Case{fmStandard, "d'un débiteur", true, true, false}}) {
        auto d = TfrmCModeleDetail::CreateAcces<DebiteurDetail>(nullptr, c.mode, "d'un débiteur");
        // isVisible is false for any child of a window not yet shown, so the buttons can only be
        // checked after this.
        d->show();
        EXPECT_EQ(d->windowTitle(), c.caption);
        EXPECT_EQ(d->PanelDetail->isEnabled(), c.editable) << c.mode;
        EXPECT_EQ(d->edNom->isEnabled(), c.editable) << c.mode;
        EXPECT_EQ(d->btOk->isVisible(), c.okCancel) << c.mode;
        EXPECT_EQ(d->btAnnuler->isVisible(), c.okCancel) << c.mode;
        EXPECT_EQ(d->btFermer->isVisible(), c.close) << c.mode;
        EXPECT_TRUE(d->btAide->isVisible());
    }
}

// A refused check stops the flow before the write and leaves the dialog open, so the same dialog
// can be accepted on a second click. The mode then picks the one write method to call.
TEST_F(DetailWindow, OkRunsTheChecksThenTheWriteOfTheMode) {
    auto d = TfrmCModeleDetail::CreateAcces<DebiteurDetail>(nullptr, fmAjout, "d'un débiteur");
    d->show();
    d->ecranOk = false;
    QTest::mouseClick(d->btOk, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->ajouts, 0);
    d->ecranOk = true;
    QTest::mouseClick(d->btOk, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), mrOk);
    EXPECT_EQ(d->ajouts, 1);

    auto m = TfrmCModeleDetail::CreateAcces<DebiteurDetail>(nullptr, fmModification, "");
    m->show();
    QTest::mouseClick(m->btOk, Qt::LeftButton);
    EXPECT_EQ(m->modifications, 1);
    EXPECT_EQ(m->ajouts, 0);

    auto s = TfrmCModeleDetail::CreateAcces<DebiteurDetail>(nullptr, fmSuppression, "");
    s->show();
    // The screen check still answers true here, so the refusal comes from the deletion's own
    // check.
    s->suppressionOk = false;
    QTest::mouseClick(s->btOk, Qt::LeftButton);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->suppressions, 0);
    s->suppressionOk = true;
    QTest::mouseClick(s->btOk, Qt::LeftButton);
    EXPECT_EQ(s->suppressions, 1);
    EXPECT_FALSE(s->isVisible());

    auto v = TfrmCModeleDetail::CreateAcces<DebiteurDetail>(nullptr, fmVisualisation, "");
    v->show();
    QTest::mouseClick(v->btFermer, Qt::LeftButton);
    EXPECT_FALSE(v->isVisible());
    // Closing a consultation gives the same result as cancelling, so a caller does not take it for
    // a validated entry.
    EXPECT_EQ(v->result(), mrCancel);
}

// A duplicate primary key makes the first write fail inside a real transaction. The dialog must
// stay open with its text, the transaction must be over, and a second try with a free name must go
// through.
TEST_F(DetailWindow, AFailedWriteKeepsTheDialogAndWhatWasTyped) {
    TdmMain dm;
    dm.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    // The global now points to a local object, so it is reset at the end of the test, before that
    // object is destroyed.
    SetDmMain(&dm);
    // The table may remain from an earlier run, hence IF NOT EXISTS, then the delete and the
    // single known row.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE IF NOT EXISTS T_DEBITEURS (NOM VARCHAR(40) PRIMARY KEY)");
    dm.MyConnection().Execute("DELETE FROM T_DEBITEURS");
    dm.MyConnection().Execute("INSERT INTO T_DEBITEURS VALUES ('DUPONT')");

    auto d = TfrmCModeleDetail::CreateAcces<DebiteurDetail>(nullptr, fmAjout, "d'un débiteur");
    // The lambda refers to the module and the dialog, both of which outlive the clicks that run
    // it.
    d->ecrire = [&] {
        // When the insert throws, Commit is not reached and the guard ends the transaction as it
        // goes out of scope.
        TransactionGuard transaction(dm);
        db::Query insert(&dm.MyConnection(), "INSERT INTO T_DEBITEURS VALUES (:nom)");
        insert.ParamByName("nom").SetAsString(d->edNom->text());
        insert.ExecSQL();
        transaction.Commit();
    };
    d->show();
    d->edNom->setText("DUPONT");
    QTest::mouseClick(d->btOk, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->edNom->text(), "DUPONT");
    // The failed attempt has left no transaction open, which the second attempt needs in order to
    // start its own.
    EXPECT_FALSE(dm.InTransaction());
    ASSERT_EQ(messages.Messages().size(), 1u);
    // The base's refusal told in the user's words, naming the value already there.
    EXPECT_TRUE(messages.Last().text.contains(QStringLiteral("La valeur « DUPONT » est déjà enregistrée (clé PRIMARY).")))
        << messages.Last().text.toStdString();

    d->edNom->setText("DURAND");
    QTest::mouseClick(d->btOk, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), mrOk);
    SetDmMain(nullptr);
}

TEST_F(DetailWindow, AppliquerShowsInCreationOnlyAndKeepsTheDialogOpen) {
    for (TFormAcces mode : {fmAjout, fmModification, fmStandard}) {
        auto d = TfrmCModeleDetail::CreateAcces<DebiteurAppliquer>(nullptr, mode, "");
        d->show();
        EXPECT_EQ(d->BtAppliquer->isVisible(), mode == fmAjout) << mode;
    }
    auto d = TfrmCModeleDetail::CreateAcces<DebiteurAppliquer>(nullptr, fmAjout, "");
    d->show();
    QTest::mouseClick(d->BtAppliquer, Qt::LeftButton);
    QTest::mouseClick(d->BtAppliquer, Qt::LeftButton);
    // Each click is a full write, with nothing to prevent a second one on unchanged fields.
    EXPECT_EQ(d->ajouts, 2);
    EXPECT_TRUE(d->isVisible());
}

// Here "Appliquer" shows in fmStandard and not in fmAjout, the reverse of the dialog above.
// "Editer" is enabled only while the fields match what was last applied: any change disables it,
// an accepted "Appliquer" enables it again, and a refused one changes nothing.
TEST_F(DetailWindow, EditerPrintsOnlyWhatWasApplied) {
    for (TFormAcces mode : {fmAjout, fmStandard}) {
        auto d = TfrmCModeleDetail::CreateAcces<DebiteurEditer>(nullptr, mode, "");
        d->show();
        EXPECT_TRUE(d->btEditer->isVisible());
        EXPECT_EQ(d->BtAppliquer->isVisible(), mode == fmStandard) << mode;
    }
    auto d = TfrmCModeleDetail::CreateAcces<DebiteurEditer>(nullptr, fmStandard, "");
    d->show();
    d->edNom->setText("MARTIN");
    EXPECT_FALSE(d->btEditer->isEnabled());  // a change since the last "Appliquer"
    d->ecranOk = false;
    QTest::mouseClick(d->BtAppliquer, Qt::LeftButton);
    EXPECT_FALSE(d->btEditer->isEnabled());  // refused: nothing applied, nothing to print
    d->ecranOk = true;
    QTest::mouseClick(d->BtAppliquer, Qt::LeftButton);
    EXPECT_TRUE(d->btEditer->isEnabled());
    // Text typed in an editable combo counts as a change just as an edit's does.
    d->cbVille->setEditText("Lyon");
    EXPECT_FALSE(d->btEditer->isEnabled());
    // Needed before the next click, since a disabled button ignores the mouse.
    QTest::mouseClick(d->BtAppliquer, Qt::LeftButton);
    QTest::mouseClick(d->btEditer, Qt::LeftButton);
    // Printing also closes the dialog with mrOk, as a validation would.
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), mrOk);
}

// Both the edit and the combo's typed text are emptied, while a read-only field such as the code
// keeps its value because the user could not type it again.
TEST_F(DetailWindow, ViderSaisiesLeavesReadOnlyEdits) {
    auto d = TfrmCModeleDetail::CreateAcces<DebiteurDetail>(nullptr, fmAjout, "");
    d->edNom->setText("MARTIN");
    d->cbVille->setEditText("Lyon");
    d->ViderSaisies();
    EXPECT_EQ(d->edNom->text(), "");
    EXPECT_EQ(d->cbVille->currentText(), "");
    EXPECT_EQ(d->edCode->text(), "D-001");
}

TEST_F(DetailWindow, ShowCreateModalFreesTheDialog) {
    // ShowCreateModal does not return until the dialog closes, so the click is queued beforehand
    // and runs from the dialog's own event loop.
    QTimer::singleShot(0, [] {
        // The dialog is not handed to the test, so it is found as the active modal widget.
        // Cancelling it is what lets the call below return.
        if (auto* d = qobject_cast<TfrmCModeleDetail*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(d->windowTitle(), "Création d'une agence bancaire");
            d->btAnnuler->click();
        }
    });
    TfrmCModeleDetail::ShowCreateModal<DebiteurDetail>("d'une agence bancaire", fmAjout);
    // The counter is shared by all the tests that use this dialog type, so zero means that their
    // dialogs are gone as well as this one.
    EXPECT_EQ(DebiteurDetail::alive, 0);
}
