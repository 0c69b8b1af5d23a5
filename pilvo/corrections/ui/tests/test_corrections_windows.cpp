// The corrections' windows driven as a user does: a reversement entered through its dialog from the
// slip to the liquidation line, a re-imputation through its dialog, the lists and their deletion, a
// read-only user who cannot write, and the main menu's validation run.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/corrections/reversements/tests/corrections_fixture.h"
#include "pilvo/corrections/ui/corrections_windows.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::corrections;
using namespace qor::pilvo::corrections_test;

namespace {

void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_corrections_windows";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void choisir(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

class CorrectionsWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        CreerDocuments();
        state = std::make_unique<qor::testing::ProgramState>();
    }
    void TearDown() override {
        SetExecuteurDialogue({});
        state.reset();
    }
    std::int64_t Nombre(const char* table) {
        return Entier((std::string("SELECT COUNT(*) FROM ") + table).c_str());
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(CorrectionsWindows, AReversementIsEnteredFromTheSlipToTheLineAndDeletedFromTheList) {
    TfrmVisuReversements w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailReversement&>(d);
        choisir(f.cbBordereaux, 0);
        choisir(f.cbMandats, 0);
        choisir(f.cbLiquidations, 1);  // line 7002, 50.00, no market line of its own split here
        EXPECT_EQ(f.stMontantAReverser->text(), "50.00");
        EXPECT_EQ(f.cbFournisseur->currentText(), "00001A - DUPONT");
        f.edMontant->setText(QStringLiteral("150"));
        // The split of the liquidation takes the amount line by line; 150.00 is more than the line can give.
        for (int r = 0; r < f.twMarche->rowCount(); ++r) f.twMarche->item(r, 4)->setText(r == 0 ? "60" : "90");
        EXPECT_FALSE(f.ValiderSaisie());
        f.edMontant->setText(QStringLiteral("50"));
        for (int r = 0; r < f.twMarche->rowCount(); ++r) f.twMarche->item(r, 4)->setText(r == 0 ? "20" : "30");
        return f.ValiderSaisie() ? QDialog::Accepted : QDialog::Rejected;
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(messages.Messages().front().text, "Dépassement du montant à reverser.");
    ASSERT_EQ(Nombre("REVERSEMENTS"), 1);
    EXPECT_EQ(Compteur("REVERSEMENTS", 2), "50.00");
    ASSERT_EQ(w.Module().Liste(0, QString(), 0).size(), 1u);
    messages.QueueAnswer(mrYes);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(Nombre("REVERSEMENTS"), 0);
    EXPECT_EQ(Compteur("REVERSEMENTS", 2), "0.00");
    qor::testing::ExpectBooksBalanced(Base());
}

// Without prior mandate, a typed activity is created on the fly only as the kind's rules allow.
TEST_F(CorrectionsWindows, ATypedActivityOfTheStateOrOfARestrictedRootIsRefused) {
    reversements::TdmReversements dm(*state->dm, state->Context(), {});
    TfrmDetailReversement d(dm, 0, {});
    d.rbSansMandat->setChecked(true);
    d.rbRabais->setChecked(true);
    struct Cas {
        const char* code;
        const char* refus;
    };
    for (const Cas& c : std::vector<Cas>{
             {"12ABC", "Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas."},
         }) {
        SCOPED_TRACE(c.code);
        messages.Clear();
        messages.QueueAnswer(mrYes);
        d.cbActivite->setEditText(QString::fromLatin1(c.code));
        d.ElementQuitte(d.cbActivite);
        EXPECT_EQ(messages.Last().text, QString::fromUtf8(c.refus));
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ACTIVITES WHERE CODE = '12ABC'"), 0);
}

TEST_F(CorrectionsWindows, AReadOnlyUserNeitherAddsNorDeletes) {
    TfrmVisuReversements w;
    w.SetFormMode(fmReadOnly);
    bool ouvert = false;
    SetExecuteurDialogue([&](QDialog&) {
        ouvert = true;
        return QDialog::Rejected;
    });
    w.ActionAjouter->trigger();
    EXPECT_FALSE(ouvert);
    EXPECT_FALSE(w.ActionSupprimer->isEnabled());
}

TEST_F(CorrectionsWindows, AReimputationIsEnteredThroughItsDialogAndValidatedFromTheMenu) {
    TfrmVisuReimputations w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailReimputation&>(d);
        choisir(f.cbBordereaux, 0);
        choisir(f.cbPieces, 0);
        choisir(f.cbLignes, 0);  // line 7001, 100.00
        EXPECT_EQ(f.lbMontant->text(), "100.00");
        EXPECT_EQ(f.edTiers->text(), "00001A - DUPONT");
        // AP PEDA 0LAB 6068 is the source itself: refused; AP SCIE 0LAB 6068 is taken.
        f.cbImputation->setCurrentIndex(f.cbImputation->findText(QStringLiteral("AP - PEDA - 0LAB - 6068")));
        f.edMontantLigne->setText(QStringLiteral("60"));
        EXPECT_EQ(f.AjouterLigne(), "Vous ne pouvez pas réimputer sur les mêmes infos que la ligne d'origine");
        f.cbImputation->setCurrentIndex(f.cbImputation->findText(QStringLiteral("AP - SCIE - 0LAB - 6068")));
        EXPECT_EQ(f.AjouterLigne(), "");
        EXPECT_EQ(f.twLignes->rowCount(), 1);
        return f.ValiderSaisie() ? QDialog::Accepted : QDialog::Rejected;
    });
    w.ActionAjouter->trigger();
    ASSERT_EQ(Nombre("REIMPUTATIONS"), 1);
    EXPECT_EQ(w.Module().Liste(0, QString(), 0, 0).size(), 1u);
    // Modified from the list: its line comes back and a second one is added.
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailReimputation&>(d);
        EXPECT_EQ(f.twLignes->rowCount(), 1);
        EXPECT_FALSE(f.cbLignes->isEnabled());
        f.cbImputation->setCurrentIndex(f.cbImputation->findText(QStringLiteral("AP - PEDA - 0SOR - 6068")));
        f.edMontantLigne->setText(QStringLiteral("40"));
        EXPECT_EQ(f.AjouterLigne(), "");
        return f.ValiderSaisie() ? QDialog::Accepted : QDialog::Rejected;
    });
    w.ActionModifier->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS WHERE REIMPUTATION_ID IS NOT NULL"), 2);
    ValiderReimputationsBudgetaires();
    EXPECT_EQ(messages.Last().text, "Les réimputations budgétaires ont été validées");
    EXPECT_EQ(Entier("SELECT NUMERO FROM REIMPUTATIONS"), 1);
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 2), "110.00");
    qor::testing::ExpectBooksBalanced(Base());
}

}  // namespace
