// The inactive-value development windows on the test base: only a debit balance listed, tickets typed
// through the ticket dialog (a number of 0 refused) and saved when they make the balance.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QMenu>

#include <QApplication>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/tools.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/closing/developments/ui/title_development_windows.h"
#include "ledrin/closing/developments/ui/tests/support_developments_ui.h"

using namespace developments_ui_test;
using namespace qor::ledrin::developments;

namespace {

class FenetresTitres : public developments_ui_test::FenetreDev {};

// A securities account's balance is developed, never added or deleted, whatever the access mode.
TEST_F(FenetresTitres, NoModeOffersToAddOrDelete) {
    // Only the mode is set: no origin is given and no accounts are loaded, so the two actions have
    // to stay hidden through the mode alone.
    TfrmVisuEtatDevSoldeCteTitres w;
    // The second fmReadWrite counts: passing through fmReadOnly and back must not bring the two
    // actions back.
    for (qor::TFormMode mode : {qor::fmReadWrite, qor::fmReadOnly, qor::fmReadWrite}) {
        w.SetFormMode(mode);
        EXPECT_FALSE(w.ActionAjouter->isVisible()) << mode;
        EXPECT_FALSE(w.ActionSupprimer->isVisible()) << mode;
    }
}

// Runs the whole path: one debit balance, a refused ticket, an accepted one that makes the
// balance, the save, then the reloaded list.
TEST_F(FenetresTitres, TicketsTypedAndSaved) {
    Ecriture(kCollege, 3, 8, "42", "CF", QLatin1Char('I'));  // 861: 42,00 debit
    TfrmVisuEtatDevSoldeCteTitres w;
    w.SetFormMode(qor::fmReadWrite);
    w.SetOrigine(1);
    w.Positionner(Compte(kCollege, 3));
    ASSERT_NE(w.CompteCourant(), nullptr);
    EXPECT_EQ(w.CompteCourant()->etat, "Oui");
    int essai = 0;
    boite.QueueAnswer(qor::mrOk);  // 518
    // One executor serves both dialogs and is entered again while it runs: Modify opens the
    // development dialog, whose AjouterTicket opens the ticket dialog through the same hook.
    // essai, captured by reference, counts the tickets over those nested calls.
    qor::SetExecuteurDialogue([&](QDialog& d) -> int {
        if (auto* t = qobject_cast<TfrmDetailTicketsDevSoldeCteTitres*>(&d)) {
            EXPECT_NE(t->findChild<QGroupBox*>(), nullptr);
            if (auto* g = t->findChild<QGroupBox*>()) {
                EXPECT_EQ(g->title(), QStringLiteral("Tickets en stock"));
            }
            t->edNature->setText(QStringLiteral("Repas A1-A12"));
            // The first pass types 0 and is refused; the second types 12, and 12 x 3.50 = 42.00 is
            // exactly the balance to justify.
            t->edNombre->setText(essai++ == 0 ? QStringLiteral("0") : QStringLiteral("12"));
            t->edValeur->SetValue(*qor::Currency::parse(QStringLiteral("3.50")));
            return t->ControlerEcran() ? QDialog::Accepted : QDialog::Rejected;
        }
        if (auto* dev = qobject_cast<TfrmDetailDevSoldeCteTitres*>(&d)) {
            dev->AjouterTicket();
            // A refused ticket makes Saisir return false, so AjouterTicket must have added no
            // line.
            EXPECT_TRUE(dev->Lignes().empty());
            dev->AjouterTicket();
            EXPECT_EQ(dev->lbTotal->text(), QStringLiteral("Total saisi : ") + qor::MontantToStr(qor::Currency::fromUnits(42)));
            dev->btOk->click();
            return dev->result();
        }
        return QDialog::Rejected;
    });
    w.Modify();
    // The first message shown has to be the refusal of the number 0, raised before anything was
    // saved.
    EXPECT_EQ(boite.Messages().front().text, "Le nombre de tickets doit être strictement positif.");
    EXPECT_EQ(Texte("SELECT CONCAT_WS(',', NATURE, NOMBRE, VALEUR_UNITAIRE) FROM LIGNES_DEVELOPPEMENTS_TITRES"),
              "Repas A1-A12,12,3.5000");
    w.Positionner(Compte(kCollege, 3));
    // Once developed, the account is still listed under "Saisie" but its last column no longer
    // says "Oui".
    EXPECT_EQ(w.CompteCourant()->etat, "");
}

// The window's own menu is spelt as each tab has it.
TEST_F(FenetresTitres, TheMenuIsNamedAsItsTab) {
    TfrmVisuEtatDevSoldeCteTitres w;
    w.SetFormMode(qor::fmReadWrite);
    w.SetOrigine(1);
    // Both spellings hold "C.Titres", so the search finds the menu on either tab. An empty string
    // means no such menu and fails the comparisons.
    const auto titre = [&w] {
        for (QMenu* m : w.findChildren<QMenu*>())
            if (m->title().contains(QStringLiteral("C.Titres"))) return m->title();
        return QString();
    };
    EXPECT_EQ(titre(), QStringLiteral("Developpement C.Titres"));
    w.pcVisuOnglet->setCurrentIndex(1);
    EXPECT_EQ(titre(), QStringLiteral("Développement C.Titres"));
    w.pcVisuOnglet->setCurrentIndex(0);
    EXPECT_EQ(titre(), QStringLiteral("Developpement C.Titres"));
}

}  // namespace
