// The periodic verification wizard on the test base: the offered controls listed, a toggle on a row
// that may not be chosen doing nothing, "Suivant" following the choices, page 3 running the controls
// again on every entry, a control that fails shown with the rows before it kept, and the previews.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/closing/verification/tests/support_verification.h"
#include "ledrin/closing/verification/ui/verification_wizard.h"
#include "platform/report/report.h"
#include "framework/ui/tests/support_application.h"

using namespace verif_test;
using namespace qor::ledrin::verification;

namespace {

void app() { qor::testing::EnsureApplication("test_verification_wizard"); }

class Assistant : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        Preparer();
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QString::fromLatin1(kCollege));
        qor::EtablissementCourant = &etablissement;
        qor::NomenclatureReference = true;
        qor::DateTravail = QDate(2018, 6, 15);
        qor::AnneeExercice = 2018;
    }
    void TearDown() override {
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }
    static int Ligne(TfrmAssistVerifPerio&, qor::TVeskStringGrid* g, int numero) {
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->Cells(0, r) == QString::number(numero)) return r;
        return -1;
    }
    Poste poste;
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

TEST_F(Assistant, ChoosingRunningAndRunningAgain) {
    // An unvalidated budget operation: the budget controls are offered but may not be chosen.
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT) VALUES (1, "
                       "'0750002B', 10)"));
    const long long a = Compte(QStringLiteral("4111"), 0), b = Compte(QStringLiteral("7011"), 0);
    Ecriture(kCollege, "OC", {{a, "100", ""}, {b, "", "100"}});
    TfrmAssistVerifPerio w;
    EXPECT_EQ(w.HelpContext(), 8201);
    w.btNextClick();
    EXPECT_EQ(w.HelpContext(), 8202);
    qor::TVeskStringGrid* s = w.sgControleSelection;
    EXPECT_EQ(s->RowCount() - 1, 18);  // control 10 not offered to a college without annexes
    EXPECT_EQ(Ligne(w, s, 10), -1);
    const int r5 = Ligne(w, s, 5);
    ASSERT_GT(r5, 0);
    EXPECT_EQ(s->Cells(2, r5), "Non");
    EXPECT_EQ(s->Cells(3, r5), "NON");
    EXPECT_EQ(s->Cells(1, r5), "Contrôle du résultat et de la CAF");
    EXPECT_TRUE(w.btNext->isEnabled());
    // A toggle on a row that may not be chosen does nothing.
    s->SetRow(r5);
    w.ActionSelectionner->trigger();
    EXPECT_EQ(s->Cells(2, r5), "Non");
    w.ActionSelectionnerTout->trigger();
    EXPECT_EQ(s->Cells(2, r5), "Non");
    // Deselecting everything disables "Suivant"; one choice enables it again.
    w.ActionDeselectionnerTout->trigger();
    EXPECT_FALSE(w.btNext->isEnabled());
    const int r1 = Ligne(w, s, 1), r3 = Ligne(w, s, 3);
    s->SetRow(r1);
    w.ActionSelectionner->trigger();
    EXPECT_TRUE(w.btNext->isEnabled());
    s->SetRow(r3);
    w.ActionSelectionner->trigger();
    EXPECT_EQ(w.Lignes()[0].selection, "Oui");
    EXPECT_EQ(w.Lignes()[1].selection, "Non");
    // Page 3 runs the two controls chosen.
    w.btNextClick();
    EXPECT_EQ(w.HelpContext(), 8203);
    qor::TVeskStringGrid* res = w.sgControleResultat;
    ASSERT_EQ(res->RowCount() - 1, 2);
    EXPECT_EQ(res->Cells(1, 1), "Balance et journal général des valeurs générales");
    EXPECT_EQ(res->Cells(2, 1), "OK");
    EXPECT_EQ(res->Cells(3, 2), "3");
    // The ledger changes; back to page 2 (the choices kept) and forward again: the verdict follows.
    Ecriture(kCollege, "OC", {{a, "5", ""}});
    w.btPreviousClick();
    EXPECT_EQ(s->Cells(2, r1), "Oui");
    EXPECT_EQ(s->Cells(2, Ligne(w, s, 2)), "Non");
    w.btNextClick();
    EXPECT_EQ(res->Cells(2, 1), "Anomalie");
    // Previews of one control and of all.
    int apercus = 0;
    w.apercu = [&](qor::report::Report& r) {
        ++apercus;
        EXPECT_EQ(r.documentName(), "Verification periodique");
    };
    res->SetRow(1);
    w.ActionVisualiser->trigger();
    w.ActionImprimer->trigger();
    EXPECT_EQ(apercus, 2);
    // "Terminer" only moves to the last page.
    w.btEndClick();
    EXPECT_EQ(w.HelpContext(), 8204);
    EXPECT_FALSE(poste.dm->InTransaction());
}

TEST_F(Assistant, AFailingControlIsShownAndTheRowsBeforeItKept) {
    TfrmAssistVerifPerio w;
    w.btNextClick();
    // The stocks' table missing: control 18 fails, after controls 1 to 17.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute(QStringLiteral("RENAME TABLE STOCKS_ENCOURS TO STOCKS_ENCOURS_CACHEE"));
    w.btNextClick();
    admin->Execute(QStringLiteral("RENAME TABLE STOCKS_ENCOURS_CACHEE TO STOCKS_ENCOURS"));
    qor::TVeskStringGrid* res = w.sgControleResultat;
    EXPECT_EQ(res->Cells(0, res->RowCount() - 1), "17");
    EXPECT_EQ(boite.Messages().size(), 1u);
    EXPECT_TRUE(res->isEnabled());
    EXPECT_FALSE(poste.dm->InTransaction());
    // Running again once the table is back lists every control.
    w.btPreviousClick();
    w.btNextClick();
    EXPECT_EQ(res->Cells(0, res->RowCount() - 1), "19");
}

}  // namespace
