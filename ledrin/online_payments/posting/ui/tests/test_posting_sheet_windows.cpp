// The online-payment posting sheets' window and wizard: "Editer" on the support's pending node prints
// the run and "Terminer" posts it (the pending node then empty, the sheets under their
// establishments); a print not completed leaves "Suivant" off and nothing written; "Editer" twice
// prints the same numbers; going back and cancelling leaves nothing and frees the flags; a read-only
// user cannot run but reprints, writing nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/online_payments/posting/tests/support_posting.h"
#include "ledrin/online_payments/posting/ui/posting_sheet_windows.h"
#include "platform/report/report.h"
#include "ledrin/testing/window_test.h"

using namespace posting_test;
using namespace qor::ledrin::online_posting;

namespace {

class FenetreFiches : public ledrin_test::FenetreSurPoste {
  protected:
    FenetreFiches() : FenetreSurPoste("test_posting_sheet_windows") {}
    void Preparer() override { PreparerFiches(); }
    long long Fiches() { return Entier("SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS WHERE TYPE = 'FETP'"); }
};

TEST_F(FenetreFiches, ARunPrintedThenPosted) {
    TfrmVisuFichesEcrituresTP w;
    w.SetFormMode(qor::fmReadWrite);
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("En attente"), QString::fromLatin1(kAgence)));
    EXPECT_EQ(w.LignesDetail(), 7);
    EXPECT_TRUE(w.ActionEditer->isEnabled());
    // The window's menu, merged into the main window's bar: the run, the reprint, the refresh.
    ASSERT_FALSE(w.OwnMenus().isEmpty());
    EXPECT_EQ(w.OwnMenus()[0]->title(), "Fiches quotidiennes");
    ASSERT_GE(w.OwnMenus()[0]->actions().size(), 3);
    EXPECT_EQ(w.OwnMenus()[0]->actions()[0], w.ActionEditer);
    EXPECT_EQ(w.OwnMenus()[0]->actions()[1], w.ActionReediter);
    std::vector<int> numeros;
    w.apercu = [&](qor::report::Report&) { return true; };
    w.executerAssistant = [&](TfrmAssistValidFichesEcrituresTP& a) {
        // A print not completed: nothing kept, "Suivant" off.
        w.apercu = [](qor::report::Report&) { return false; };
        a.btEditerFETPClick();
        EXPECT_FALSE(a.btNext->isEnabled());
        EXPECT_FALSE(w.EditionEnCours());
        // Twice: the second print keeps the numbers of the first.
        w.apercu = [](qor::report::Report&) { return true; };
        a.btEditerFETPClick();
        a.btEditerFETPClick();
        EXPECT_TRUE(a.btNext->isEnabled());
        EXPECT_TRUE(w.EditionEnCours());
        a.Terminer();
    };
    w.ActionEditer->trigger();
    EXPECT_EQ(Fiches(), 3);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(NUMERO) FROM FICHES_ENCAISSEMENTS"), "1,1,1");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("En attente"), QString::fromLatin1(kAgence)));
    EXPECT_EQ(w.LignesDetail(), 0);
    EXPECT_TRUE(w.ChoisirNoeud(QStringLiteral("0750002B (BA)")));
    EXPECT_TRUE(w.ChoisirNoeud(QStringLiteral("FE n° 1 éditée le 15/06/2018"), QStringLiteral("0750002B")));
    EXPECT_EQ(w.LignesDetail(), 1);
}

TEST_F(FenetreFiches, GoingBackAndCancellingLeavesNothing) {
    TfrmVisuFichesEcrituresTP w;
    w.SetFormMode(qor::fmReadWrite);
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("En attente"), QString::fromLatin1(kAgence)));
    w.apercu = [](qor::report::Report&) { return true; };
    w.executerAssistant = [&](TfrmAssistValidFichesEcrituresTP& a) {
        a.GoToPage(1);
        a.btEditerFETPClick();
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 3);  // the support and its two annexes
        a.GoToPage(2);
        a.GoToPage(1);  // back: the printed sheets are given up
        EXPECT_FALSE(w.EditionEnCours());
    };
    w.ActionEditer->trigger();
    EXPECT_EQ(Fiches(), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE FICHE_ETAB_ID IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
}

TEST_F(FenetreFiches, AReadOnlyUserReprintsOnly) {
    {
        TfrmVisuFichesEcrituresTP w;
        w.SetFormMode(qor::fmReadWrite);
        ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("En attente"), QString::fromLatin1(kAgence)));
        w.apercu = [](qor::report::Report&) { return true; };
        w.executerAssistant = [&](TfrmAssistValidFichesEcrituresTP& a) {
            a.btEditerFETPClick();
            a.Terminer();
        };
        w.ActionEditer->trigger();
    }
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, COMPTE_CG_ID, NUMERO, ETAT, MONTANT, TIREUR, DATE_SAISIE) "
        "VALUES (6, 1, 990803, 6, 'A', 5, 'SAND', '2018-06-15')");
    Sql("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, COMPTE_CG_ID, MONTANT, ETAT, REFERENCE) "
        "VALUES (61, 6, 990011, 5, 'A', 'H')");
    TfrmVisuFichesEcrituresTP w;
    w.SetFormMode(qor::fmReadOnly);
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("En attente"), QString::fromLatin1(kAgence)));
    bool assistant = false;
    w.executerAssistant = [&](TfrmAssistValidFichesEcrituresTP&) { assistant = true; };
    w.ActionEditerExecute();
    EXPECT_FALSE(assistant);
    EXPECT_EQ(boite.Last().text, QStringLiteral("Votre profil ne vous permet pas d'éditer les fiches d'écritures "
                                                "d'encaissements des télépaiements."));
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("FE n° 1 éditée le 15/06/2018"), QString::fromLatin1(kAgence)));
    EXPECT_TRUE(w.ActionReediter->isEnabled());
    int pages = 0;
    w.apercu = [&](qor::report::Report& r) {
        pages = 1;
        (void)r;
        return true;
    };
    w.ActionReediterExecute();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(Fiches(), 3);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE FICHE_ETAB_ID IS NULL"), 1);
}

}  // namespace
