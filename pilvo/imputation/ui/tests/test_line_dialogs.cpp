// The line dialogs on their widgets: the combos filled as the user enters them, the amounts beside
// them, a refused post shown in a warning box with the dialog kept open, Apply then Cancel, Escape,
// and the modal opening the imputation frame calls (another mode shows nothing).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "pilvo/imputation/tests/imputation_fixture.h"
#include "pilvo/imputation/ui/line_dialogs.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::imputation;

using namespace qor;
using namespace qor::pilvo;

namespace {

QApplication& app() {
    // Must come before qApp is dereferenced, as qApp is null until an application exists.
    qor::testing::EnsureApplication("test");
    return *qApp;
}

Currency E(long long unites) { return Currency::fromUnits(unites); }

class Dialogue : public ::testing::Test {
  protected:
    // Members are initialised in order of declaration, so the application exists before a test
    // builds its first widget.
    QApplication& a_ = app();
    std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    ScriptedMessageDialog boite;
    // Sends the warnings to the scripted box, where they can be read back, instead of a modal box
    // that would block the test. Declared after boite because it refers to it.
    ScopedMessageDialog installe{boite};
    ContexteSaisieLigne ctx;
    void SetUp() override {
        imputation_test::CreerBudget(*c);
        ctx.etablissementId = budget_test::kEtab;
    }
    std::unique_ptr<TImputationList> liste(unsigned char genre) {
        auto l = std::make_unique<TImputationList>(*c);
        // The kind has to be set before a dialog is built on the list, since the constructor picks
        // the line entry from it.
        l->SetTypeDocument(genre);
        return l;
    }
    // What the user does in a combo: enters it (its list is filled), then picks a code.
    static void choisir(TFrmDetailImputation& d, int ligne, const QString& code) {
        TGroupComboBox* combo = d.pnlImputation->Combo(ligne);
        // The focus event is sent directly because the window is usually not shown and could not
        // receive real focus. It fills the list, so the search below must come after it.
        QFocusEvent entree(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(combo, &entree);
        for (int i = 0; i < combo->count(); ++i)
            if (combo->Record(i)->Code == code) {
                combo->setCurrentIndex(i);
                // QComboBox emits activated only for a user's action, not for setCurrentIndex, so
                // the signal is emitted by hand.
                emit combo->activated(i);
                return;
            }
        // A non-fatal failure: the test goes on, and the message names the missing code and its
        // row.
        ADD_FAILURE() << code.toStdString() << " not offered in row " << ligne;
    }
};

TEST_F(Dialogue, CommitmentLineIsChosenInTheCombosAndPosted) {
    auto l = liste(4);
    TFrmDetailImputation d(*c, ctx, *l);
    ASSERT_TRUE(d.Preparer(0, 0));
    EXPECT_EQ(d.windowTitle(), "Création d'une ligne d'imputation budgétaire");
    // isHidden reads the button's own flag. On a window that was never shown, isVisible would be
    // false for every button.
    EXPECT_FALSE(d.btAppliquer->isHidden());
    EXPECT_TRUE(d.btSuivant->isHidden());
    EXPECT_EQ(d.pnlImputation->NombreCombos(), 3);
    choisir(d, 0, "AP");
    choisir(d, 1, "PEDA");
    choisir(d, 2, "13LAB");
    // The credit left at each level beside its combo.
    EXPECT_EQ(d.pnlImputation->MontantLigne(0), E(9000));
    EXPECT_EQ(d.pnlImputation->MontantLigne(1), E(635));
    // The amounts need not shrink from row to row: 1335 here is more than the 635 of the row
    // above.
    EXPECT_EQ(d.pnlImputation->MontantLigne(2), E(1335));
    d.edMontant->SetValue(E(120));
    // The dialog is not running in exec, but done still stores the result, so result() can be
    // checked after the click.
    d.btOK->click();
    EXPECT_EQ(d.result(), mrOk);
    ASSERT_EQ(l->Count(), 1);
    EXPECT_EQ(l->GetLigne(0).ImputationId(), 1);
    EXPECT_EQ(l->GetLigne(0).Montant(), E(120));
    EXPECT_EQ(l->GetLigne(0).Etat(), isModified);
    EXPECT_TRUE(boite.Messages().empty());
}

TEST_F(Dialogue, RefusedPostIsShownAndTheDialogStays) {
    auto l = liste(7);
    TFrmDetailImputation d(*c, ctx, *l);
    ASSERT_TRUE(d.Preparer(0, 0));
    EXPECT_EQ(d.pnlImputation->NombreCombos(), 4);
    choisir(d, 0, "AP");
    choisir(d, 1, "PEDA");
    choisir(d, 2, "13LAB");
    d.edMontant->SetValue(E(10));
    // First attempt: the amount is valid but the account row was left unchosen, so the post is
    // refused on the account.
    d.btOK->click();
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().text, "Le compte est vide");
    EXPECT_EQ(boite.Last().kind, mtWarning);
    EXPECT_NE(d.result(), mrOk);
    choisir(d, 3, "6068");
    // Second attempt: with the account chosen, the zero amount is now what stops the post.
    d.edMontant->SetValue(E(0));
    d.btOK->click();
    EXPECT_EQ(boite.Last().text, "Le montant doit être supérieur à 0.");
    // The line exists in the list from the opening, marked isDeleted until a post succeeds.
    EXPECT_EQ(l->GetLigne(0).Etat(), isDeleted);
    // Third attempt in the same dialog: a refusal loses none of the combo choices, so correcting
    // the amount is enough.
    d.edMontant->SetValue(E(10));
    d.btOK->click();
    EXPECT_EQ(d.result(), mrOk);
    EXPECT_EQ(l->GetLigne(0).compteId, 6068);
    EXPECT_EQ(l->GetLigne(0).codeCompte, "6068");
    EXPECT_EQ(l->comptePreselectionneId, 6068);  // the document's account for its next lines
}

TEST_F(Dialogue, CancelAfterApplyAndEscapeRemoveOnlyTheUnpostedLine) {
    auto l = liste(4);
    {
        TFrmDetailImputation d(*c, ctx, *l);
        d.Preparer(0, 0);
        choisir(d, 0, "AP");
        choisir(d, 1, "PEDA");
        choisir(d, 2, "13LAB");
        d.edMontant->SetValue(E(100));
        d.btAppliquer->click();
        // Apply posts the line of 100 and starts a new one: one posted line and one pending.
        // Cancel then takes away only the pending line.
        ASSERT_EQ(l->Count(), 2);
        d.btCancel->click();
        EXPECT_EQ(d.result(), mrCancel);
        ASSERT_EQ(l->Count(), 1);
        EXPECT_EQ(l->GetLigne(0).Montant(), E(100));
    }
    {
        TFrmDetailImputation d(*c, ctx, *l);
        d.Preparer(0, 1);
        // Opening in create mode adds the pending line at once, next to the one posted by the
        // first dialog.
        ASSERT_EQ(l->Count(), 2);
        QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The key passes through keyPressEvent to the base class, which calls reject, and so
        // reaches the same cancel as the button.
        QApplication::sendEvent(&d, &echap);
        EXPECT_EQ(l->Count(), 1);
    }
}

TEST_F(Dialogue, ModalOpeningGivesBackTheIndexAndOtherModesShowNothing) {
    auto l = liste(3);
    l->serieId = 1;
    int index = 0;
    // 3 is the first value above the valid modes. It returns at once, without an event loop, so no
    // timer is needed to close anything.
    EXPECT_EQ(OuvrirDialogueLigneImputation(3, index, *l, *c, ctx), mrCancel);
    EXPECT_EQ(l->Count(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Queued before the blocking call below: the timer fires inside the dialog's own event loop,
    // where the modal window can be found and filled. Clicking OK is what lets that call return.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TFrmDetailImputation*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        EXPECT_EQ(d->windowTitle(), "Création d'une ligne d'imputation budgétaire");
        choisir(*d, 0, "SOR");
        choisir(*d, 1, "PEDA");
        choisir(*d, 2, "13LAB");
        d->edMontant->SetValue(E(40));
        d->btOK->click();
    });
    EXPECT_EQ(TFrmDetailImputationAppro::ShowCreateModal(0, index, *l, *c, ctx), mrOk);
    // The index given back is that of the created line, the first in a list that was empty.
    EXPECT_EQ(index, 0);
    ASSERT_EQ(l->Count(), 1);
    EXPECT_EQ(l->GetLigne(0).ImputationId(), 33);
    EXPECT_EQ(l->GetLigne(0).Disponible(), E(5000));
    // The list is of kind 3 and this class accepts only 4, so the exception comes before any
    // window opens.
    EXPECT_THROW(TFrmDetailImputationEngagement::ShowCreateModal(0, index, *l, *c, ctx), std::invalid_argument);
}

// Under a display, QOR_CAPTURE_DIR=<folder> keeps a picture of each dialog for a look.
TEST_F(Dialogue, EachKindOpensWithItsRows) {
    const QString dossier = qEnvironmentVariable("QOR_CAPTURE_DIR");
    // One kind per window class; 6 stands for the liquidations, which share their dialog with 8
    // and 14.
    for (unsigned char genre : {4, 7, 6, 3}) {
        auto l = liste(genre);
        l->serieId = 1;
        TFrmDetailImputation d(*c, ctx, *l);
        d.Preparer(0, 0);
        const bool compte = genre == 7 || genre == 6;
        EXPECT_EQ(d.pnlImputation->NombreCombos(), compte ? 4 : 3) << int(genre);
        // The service list is already filled on opening, before any focus event is sent.
        EXPECT_GT(d.pnlImputation->Combo(0)->count(), 0) << int(genre);
        if (!dossier.isEmpty()) {
            choisir(d, 0, "AP");
            choisir(d, 1, "PEDA");
            choisir(d, 2, "13LAB");
            if (compte) choisir(d, 3, "6068");
            d.edMontant->SetValue(E(250));
            d.show();
            // Lets the pending show and paint events run before the picture is taken.
            QApplication::processEvents();
            d.grab().save(dossier + QStringLiteral("/ligne_%1.png").arg(genre));
        }
        // The grid opened over the combos lists the document's budget lines (a supply order's series
        // services only).
        d.spGrilleImputation->SetState(esExpand);
        // Expanding the grid triggers grilleOuverte, which ends by activating it. Fatal on
        // failure, because the rows are read just below.
        ASSERT_TRUE(d.spGrilleImputation->GetActive()) << int(genre);
        db::Dataset* lignes = d.spGrilleImputation->Donnees();
        ASSERT_GT(lignes->RecordCount(), 0) << int(genre);
        if (genre == 3) {
            for (lignes->First(); !lignes->Eof(); lignes->Next()) {
                const QString service = lignes->FieldByName("CODESERVICE").AsString();
                EXPECT_TRUE(service == "AP" || service == "SOR") << service.toStdString();
            }
        }
        if (!dossier.isEmpty()) {
            QApplication::processEvents();
            d.grab().save(dossier + QStringLiteral("/grille_%1.png").arg(genre));
        }
    }
}

}  // namespace

namespace {

// A key typed in a row clears the rows below it in the DAO dialog; in the liquidation dialog a
// service typed away from its line restarts the choice from the service.
TEST_F(Dialogue, TypingInARowRestartsTheRowsBelow) {
    auto l = liste(7);
    TFrmDetailImputation d(*c, ctx, *l);
    d.Preparer(0, 0);
    choisir(d, 0, "AP");
    choisir(d, 1, "PEDA");
    choisir(d, 2, "13LAB");
    choisir(d, 3, "6068");
    QKeyEvent touche(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    // The key goes to row 1, the domain, so rows 2 and 3 must both lose their choice.
    QApplication::sendEvent(d.pnlImputation->Combo(1), &touche);
    EXPECT_EQ(d.pnlImputation->GetId(2), -1);
    EXPECT_TRUE(d.pnlImputation->Combo(2)->currentText().isEmpty());
    EXPECT_EQ(d.pnlImputation->GetId(3), -1);

    auto liq = liste(6);
    TFrmDetailImputation q(*c, ctx, *liq);
    q.Preparer(0, 0);
    choisir(q, 0, "AP");
    choisir(q, 1, "PEDA");
    // Checked beforehand, so that the disabled state below is known to come from the typed text.
    EXPECT_TRUE(q.pnlImputation->Combo(1)->isEnabled());
    // Changing the text without a key press exercises the text handler rather than the key
    // handler. "A" no longer matches the chosen AP line, so the rows below are unselected and
    // disabled.
    q.pnlImputation->Combo(0)->lineEdit()->setText(QStringLiteral("A"));
    EXPECT_EQ(q.pnlImputation->GetId(1), -1);
    EXPECT_FALSE(q.pnlImputation->Combo(1)->isEnabled());
    EXPECT_FALSE(q.pnlImputation->Combo(2)->isEnabled());
}

TEST_F(Dialogue, ViewModeShowsTheLineReadOnly) {
    auto l = liste(4);
    auto& x = l->AddLigne();
    // The line is built from ids alone; the dialog has to find the matching combo texts itself, as
    // checked below with "13LAB - Laboratoires".
    x.SetServiceId(10);
    x.SetDomaineId(100);
    x.SetActiviteId(200);
    x.SetMontant(E(80));
    TFrmDetailImputation d(*c, ctx, *l);
    d.Preparer(2, 0);
    EXPECT_EQ(d.windowTitle(), "Visualisation de la ligne d'imputation budgétaire");
    EXPECT_EQ(d.btCancel->text(), "Fermer");
    EXPECT_TRUE(d.btOK->isHidden());
    EXPECT_FALSE(d.Panel1->isEnabled());
    EXPECT_FALSE(d.pnlImputation->isEnabled());
    EXPECT_EQ(d.pnlImputation->Combo(2)->currentText(), "13LAB - Laboratoires");
    EXPECT_EQ(d.edMontant->GetValue(), E(80));
    // Closing a viewed line goes through the same cancel as a creation, yet the line must stay
    // because it was not created by this dialog.
    d.btCancel->click();
    EXPECT_EQ(l->Count(), 1);
}

// A document frame without budget-line picker enters its lines through the dialog of its kind.
TEST_F(Dialogue, FrameWithoutPickerUsesTheDialogOfItsKind) {
    TCadreImputation cadre(*c, budget_test::kEtab);
    cadre.Initialiser(0, 4, nullptr);
    // Must precede Ajouter, which opens the dialog through the handler installed here.
    BrancherDialoguesLigne(cadre, *c, ctx);
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TFrmDetailImputation*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        choisir(*d, 0, "AP");
        choisir(*d, 1, "PEDA");
        choisir(*d, 2, "12SOR");
        d->edMontant->SetValue(E(75));
        d->btOK->click();
    });
    // Blocks in the modal dialog until the timer above has filled it and clicked OK.
    cadre.Ajouter();
    ASSERT_EQ(cadre.Lignes().Count(), 1);
    ASSERT_EQ(cadre.Liste()->topLevelItemCount(), 1);
    EXPECT_EQ(cadre.Liste()->topLevelItem(0)->text(2), "12SOR");
    EXPECT_EQ(cadre.Lignes().GetLigne(0).ImputationId(), 3);
}

}  // namespace
