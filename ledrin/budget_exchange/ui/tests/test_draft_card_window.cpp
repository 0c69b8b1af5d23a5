// The card draft's window: the first account of the general values chosen, its table and totals,
// printing enabled only with a movement; the inactive values' page with no account.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest/QTest>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "ledrin/budget_exchange/tests/support_reception.h"
#include "ledrin/budget_exchange/ui/draft_card_window.h"
#include "framework/ui/tests/support_application.h"
#include "framework/ui/tests/combo_typing.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TfrmVisuBrouillard;

namespace {

// Needed before the window is built: Qt allows no widget without a QApplication.
void app() { qor::testing::EnsureApplication("test"); }

}  // namespace

TEST(FenetreBrouillard, ShowsTheTableOfTheChosenAccount) {
    app();
    // Lines before the entries they belong to. Movements left by other tests would add accounts to
    // the box and rows to the tables counted below.
    Sql("DELETE FROM LIGNES_ECRITURES");
    Sql("DELETE FROM ECRITURES");
    PreparerBase();
    // Created before the lines are inserted, since Compte() looks up their ids.
    CreerCompte("4111");
    CreerCompte("7061");
    // Draft number 3 and entry number 0: the table shows the 3 in its second column and
    // "Brouillard" as the row's state.
    Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, DATE_SAISIE, "
        "ORIGINE) VALUES (640001, '0750002B', 'G', 3, 0, '2018-04-01', 'OC')");
    // One balanced entry, 42 in debit of 4111 and in credit of 7061, so the table of either
    // account holds one movement whose counterpart is the other.
    Sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, "
                       "DEBIT, CREDIT) VALUES (640002, 640001, %1, 1, 'Facture', 42, NULL), (640003, 640001, %2, 2, "
                       "'Facture', NULL, 42)")
            .arg(Compte("4111"))
            .arg(Compte("7061")));
    Poste poste;
    qor::TEtablissement etablissement;
    qor::SetDmMain(poste.dm.get());
    etablissement.Load(QStringLiteral("0750002B"));
    qor::EtablissementCourant = &etablissement;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
    {
        TfrmVisuBrouillard w;
        EXPECT_EQ(w.Comptes()->currentText(), QStringLiteral("4111 Compte 4111"));
        const QAbstractItemModel* m = w.Grille()->model();
        // The opening REPORT, the one movement and the closing SOLDE make three rows; an account
        // with n movements has n + 2.
        ASSERT_EQ(m->rowCount(), 3);
        EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("REPORT"));
        EXPECT_EQ(m->index(1, 1).data().toString(), QStringLiteral("3"));
        EXPECT_EQ(m->index(1, 4).data().toString(), QStringLiteral("7061"));
        EXPECT_EQ(m->index(1, 9).data().toString(), QStringLiteral("Brouillard"));
        EXPECT_EQ(m->index(2, 3).data().toString(), QStringLiteral("SOLDE"));
        EXPECT_EQ(w.Total(0)->text(), qor::MontantToStr(qor::Currency::fromUnits(42)));
        EXPECT_EQ(w.Total(2)->text(), qor::MontantToStr(qor::Currency::fromUnits(42)));
        EXPECT_TRUE(w.ActionImprimer->isEnabled());
        // Typing an account shows its draft; a text no account starts with shows none.
        struct Cas {
            const char* touches;
            const char* compte;
            int lignes;
        };
        // "70" is completed to the account it starts; "9" starts none and is left as typed, with
        // no row. In the last case the backspace erases the 9, so the 4 typed next finds 4111.
        for (const Cas& c : {Cas{"70", "7061 Compte 7061", 3}, Cas{"9", "9", 0}, Cas{"9\b4", "4111 Compte 4111", 3}}) {
            const auto vue = qor::testing::TaperDansCombo(w.Comptes(), QString::fromLatin1(c.touches));
            EXPECT_EQ(vue.texte, QString::fromLatin1(c.compte)) << c.touches;
            EXPECT_EQ(m->rowCount(), c.lignes) << c.touches;
            // Three rows is the smallest table with a movement, hence the limit for printing.
            EXPECT_EQ(w.ActionImprimer->isEnabled(), c.lignes >= 3) << c.touches;
        }
        // The last case left 4111 chosen, so its movement shows 7061 as counterpart again.
        EXPECT_EQ(m->index(1, 4).data().toString(), QStringLiteral("7061"));
        // The date of a row is read whole.
        const QString date = m->index(1, 0).data().toString();
        EXPECT_EQ(date, QStringLiteral("01/04/2018"));
        // The column must exceed the text's own width by more than 6 pixels, or the date could be
        // cut short by the cell's margins.
        EXPECT_GT(w.Grille()->columnWidth(0), w.Grille()->fontMetrics().horizontalAdvance(date) + 6);
        // A&ctualiser keeps a typed text that is no account's: still no table and nothing to print.
        qor::testing::TaperDansCombo(w.Comptes(), QStringLiteral("9"));
        w.ActionActualiser->trigger();
        EXPECT_EQ(w.Comptes()->currentText(), QStringLiteral("9"));
        EXPECT_EQ(m->rowCount(), 0);
        EXPECT_FALSE(w.ActionImprimer->isEnabled());
        // It keeps an account found too, and shows its table.
        qor::testing::TaperDansCombo(w.Comptes(), QStringLiteral("70"));
        w.ActionActualiser->trigger();
        EXPECT_EQ(w.Comptes()->currentText(), QStringLiteral("7061 Compte 7061"));
        EXPECT_EQ(m->rowCount(), 3);
        // Coming back to the box shows what was written since for the account chosen.
        CreerCompte("5121");
        // A second movement on 7061, the account displayed. The table does not follow the database
        // by itself: it still has 3 rows until the click in the box, then REPORT, two movements
        // and SOLDE, so 4.
        Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
            "DATE_SAISIE, ORIGINE) VALUES (640004, '0750002B', 'G', 4, 0, '2018-04-02', 'OC')");
        Sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, "
                           "REFERENCE, DEBIT, CREDIT) VALUES (640005, 640004, %1, 1, 'Avoir', 5, NULL), (640006, "
                           "640004, %2, 2, 'Avoir', NULL, 5)")
                .arg(Compte("7061"))
                .arg(Compte("5121")));
        EXPECT_EQ(m->rowCount(), 3);
        QTest::mouseClick(w.Comptes()->lineEdit(), Qt::LeftButton);
        EXPECT_EQ(m->rowCount(), 4);
        qor::testing::TaperDansCombo(w.Comptes(), QStringLiteral("41"));
        // Enter goes on to the table of the account found.
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Focus can only be observed in an active window, hence the wait above. Enter must confirm
        // the completed account and move the focus to the table.
        w.Comptes()->setFocus();
        qor::testing::TaperDansCombo(w.Comptes(), QStringLiteral("41"));
        QTest::keyClick(w.Comptes(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w.Grille());
        EXPECT_EQ(w.Comptes()->currentText(), QStringLiteral("4111 Compte 4111"));
        // The entry added for 7061 has 5121 as counterpart, so 4111 still has its single movement.
        EXPECT_EQ(m->rowCount(), 3);
        // The page of the inactive values: both entries were made with VALEURS 'G', so it has no
        // account to offer, no table and nothing to print.
        w.ChoisirOnglet(1);
        EXPECT_EQ(w.Comptes()->count(), 0);
        EXPECT_EQ(m->rowCount(), 0);
        EXPECT_FALSE(w.ActionImprimer->isEnabled());
    }
    // The window was destroyed with the block above, so nothing uses these globals when they are
    // cleared, before the locals they point at go.
    qor::EtablissementCourant = nullptr;
    qor::SetDmMain(nullptr);
}
