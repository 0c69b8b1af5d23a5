// The reduction dialog driven as a user would: the slip, order and line chain fills the amount to
// reduce and the debtor; an amount beyond it keeps the dialog open with its message and writes
// nothing; the amount itself is saved and the list shows it; a line not open asked once.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/revenues/reductions/ui/reduction_windows.h"
#include "pilvo/revenues/tests/revenues_fixture.h"

using namespace qor;
using namespace qor::pilvo::reductions;
using namespace qor::pilvo::revenues::testing;

namespace {

void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_reduction_windows";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

QStringList textes(const ScriptedMessageDialog& m) {
    QStringList l;
    for (const auto& s : m.Messages()) {
        QString t = s.text;
        for (const QChar c : {QChar(0x00A0), QChar(0x202F)}) t.replace(c, QLatin1Char(' '));
        l << t;
    }
    return l;
}

class ReductionWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        CreerBudgetRecettes();
        Sql("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"ANNULS_RECETTES_SAISIES", "BORDEREAUX", "ORDRES_ANNUL_RECETTES", "REIMPUTATIONS"})
            Base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        Sql("SET FOREIGN_KEY_CHECKS = 1");
        for (const char* s : {
                 "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES "
                 "(500, '0750001A', 3, 'RC', '2024-03-01')",
                 "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT) VALUES "
                 "(600, '0750001A', 12, 500, 120)",
                 "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, NUMERO, ORDRE_RECETTES_ID, DEBITEUR, MONTANT) "
                 "VALUES (700, '0750001A', 1, 600, 'MARTIN', 120)",
                 "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) VALUES "
                 "(801, 700, 1, 120)",
             })
            Sql(s);
        state = std::make_unique<qor::testing::ProgramState>();
    }
    void TearDown() override {
        SetExecuteurDialogue({});
        state.reset();
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(ReductionWindows, TheChainLeadsToTheLineAndTheAmountIsChecked) {
    TfrmVisuReductions w;
    w.SetFormMode(fmReadWrite);
    int ouvertures = 0;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailReduction&>(d);
        ++ouvertures;
        EXPECT_EQ(r.windowTitle(), QString::fromUtf8("Création d'une annulation-réduction de recette"));
        EXPECT_EQ(r.cbBordereau->count(), 1);
        r.cbBordereau->setCurrentIndex(0);
        r.cbBordereau->activated(0);
        EXPECT_EQ(r.cbOrdre->itemText(0), QString::fromUtf8("n° 12 : AP - 7067"));
        r.cbOrdre->setCurrentIndex(0);
        r.cbOrdre->activated(0);
        r.cbRecette->setCurrentIndex(0);
        r.cbRecette->activated(0);
        EXPECT_EQ(r.lbMontantAReduire->text(), "120.00");
        EXPECT_EQ(r.edDebiteur->text(), "MARTIN");
        r.edMontant->setText("120.01");
        r.btOK->click();
        EXPECT_EQ(r.result(), 0);  // still open
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES"), 0);
        r.edMontant->setText("120.00");
        r.btOK->click();
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(ouvertures, 1);
    EXPECT_EQ(textes(messages), QStringList{QString::fromUtf8("Dépassement du montant à réduire.")});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES WHERE MONTANT = 120 AND RECETTE_IMPUTATION_ID = 801"), 1);
    ASSERT_EQ(w.Module().Liste().size(), 1u);
    EXPECT_EQ(w.Module().Liste()[0].debiteur, "MARTIN");
}

TEST_F(ReductionWindows, WithoutPriorRevenueAnUnopenedLineIsAskedOnceAndNoKeepsTheDialog) {
    Sql("UPDATE SERVICES_REFERENCES SET STOCK = 'O' WHERE SERVICE_REFERENCE_ID = 1");
    Sql("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, ATTENUATION) VALUES "
        "(7097, '7097', 'Rabais', 'R', 'O')");
    TfrmVisuReductions w;
    w.SetFormMode(fmReadWrite);
    messages.QueueAnswer(mrNo);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailReduction&>(d);
        r.rbSans->setChecked(true);
        r.rbRabais->setChecked(true);
        EXPECT_EQ(r.cbService->itemText(0), QString::fromUtf8("AP - Activités pédagogiques"));
        r.cbService->setCurrentIndex(0);
        r.cbCompte->setCurrentIndex(r.cbCompte->findText("7097 - Rabais"));
        r.edDebiteur->setText("durand");
        r.edMontant->setText("5");
        r.btOK->click();
        EXPECT_EQ(r.result(), 0);
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(textes(messages), QStringList{QString::fromUtf8("Ligne non ouverte au budget. Validez-vous ?")});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES"), 0);
}

}  // namespace
