// The postal and Treasury statement dialog on the test base: no debit balance only shows (474), a
// debit balance lets an operation be typed (a nature left empty refused), saved, and a change turns
// "Editer" off until the save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <array>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/date_edit.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/closing/developments/ui/postal_treasury_windows.h"
#include "ledrin/closing/developments/ui/tests/support_developments_ui.h"

using namespace developments_ui_test;
using namespace qor::ledrin::developments;

namespace {

class Releve : public developments_ui_test::FenetreDev {};

TEST_F(Releve, NoDebitBalanceOnlyShows) {
    boite.QueueAnswer(qor::mrOk);
    TfrmEtatDevCCPetTresor d(QString::fromUtf8("Trésor"), qor::fmReadWrite);
    d.initialiser();
    EXPECT_EQ(boite.Last().text, "Le solde du compte n'est pas débiteur vous pouvez éditer un document vide.");
    EXPECT_TRUE(d.Lecture());
    EXPECT_FALSE(d.btAjouter->isEnabled());
    EXPECT_TRUE(d.btEditer->isEnabled());
}

TEST_F(Releve, AnOperationTypedAndSaved) {
    Ecriture(kCollege, 2, 5, "1000");  // 5151 (DEPTR) 1 000,00 debit
    TfrmEtatDevCCPetTresor d(QString::fromUtf8("Trésor"), qor::fmReadWrite);
    d.initialiser();
    ASSERT_FALSE(d.Lecture());
    int essai = 0;
    boite.QueueAnswer(qor::mrOk);  // 469
    qor::SetExecuteurDialogue([&](QDialog& dlg) -> int {
        auto* op = qobject_cast<TfrmDetailOpDevCCPetTresor*>(&dlg);
        if (!op) return QDialog::Rejected;
        op->edNature->setText(essai++ == 0 ? QString() : QStringLiteral("Virement reçu"));
        op->edMontant->SetValue(qor::Currency::fromUnits(200));
        op->edDate->setDate(QDate(2018, 6, 1));
        return op->ControlerEcran() ? QDialog::Accepted : QDialog::Rejected;
    });
    d.Activer(QStringLiteral("EA"));
    d.AjouterOperation();  // refused: no nature
    EXPECT_EQ(boite.Last().text, "Vous devez renseigner la nature.");
    EXPECT_TRUE(d.Operations().empty());
    d.AjouterOperation();
    ASSERT_EQ(d.Operations().size(), 1u);
    EXPECT_FALSE(d.btEditer->isEnabled());
    EXPECT_EQ(d.grilles[0]->rowCount(), 1);
    d.Enregistrer();
    EXPECT_TRUE(d.btEditer->isEnabled());
    EXPECT_EQ(Texte("SELECT CONCAT_WS(',', TYPE_OPERATION, CCP_TRESOR, NATURE, MONTANT, DATE_OPERATION) FROM "
                    "DEVELOPPEMENTS_CCP_TRESOR"),
              "EA,T,Virement reçu,200.0000,2018-06-01");
    EXPECT_EQ(d.Operations().size(), 1u);
    EXPECT_GT(d.Operations()[0].DeveloppementCcpTresorId, 0);
}

// An empty grid is chosen by a click anywhere in it: the first operation of each kind is added there.
TEST_F(Releve, AClickOnAnEmptyGridAddsTheFirstOperationToIt) {
    Ecriture(kCollege, 2, 5, "1000");  // 5151 (DEPTR) 1 000,00 debit
    TfrmEtatDevCCPetTresor d(QString::fromUtf8("Trésor"), qor::fmReadWrite);
    d.initialiser();
    ASSERT_FALSE(d.Lecture());
    d.show();
    qor::SetExecuteurDialogue([&](QDialog& dlg) -> int {
        auto* op = qobject_cast<TfrmDetailOpDevCCPetTresor*>(&dlg);
        if (!op) return QDialog::Rejected;
        op->edNature->setText(QStringLiteral("Opération"));
        op->edMontant->SetValue(qor::Currency::fromUnits(10));
        op->edDate->setDate(QDate(2018, 6, 1));
        return op->ControlerEcran() ? QDialog::Accepted : QDialog::Rejected;
    });
    // Grids in their order: EA, DD, ED, DA; the last ones first, while every grid is still empty.
    for (int n : {3, 2, 1, 0}) {
        SCOPED_TRACE(n);
        QTableWidget* t = d.grilles[static_cast<std::size_t>(n)];
        ASSERT_EQ(t->rowCount(), 0);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        d.btAjouter->click();
        ASSERT_EQ(t->rowCount(), 1);
        EXPECT_EQ(d.Operations().back().TypeOperation, QString::fromLatin1(std::array{"EA", "DD", "ED", "DA"}[static_cast<std::size_t>(n)]));
    }
    EXPECT_EQ(d.Operations().size(), 4u);
    qor::SetExecuteurDialogue({});
}

}  // namespace
