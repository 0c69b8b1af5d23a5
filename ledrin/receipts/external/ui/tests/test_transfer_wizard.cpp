// The external receipts' wizard: a report closed unprinted leaves Suivant off and nothing written; a
// second workstation's "Imprimer" while the first is open gets 355 and keeps nothing; the first one's
// "Terminer" writes the set and commits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/receipts/external/ui/transfer_window.h"
#include "ledrin/receipts/external/ui/transfer_wizard.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace receipts_test;
using namespace qor::ledrin::external;

namespace {

// Drives the wizard and the window by calling their handlers directly, with previews run headless
// and message boxes answered by a script. Both forms reach the database through the global set by
// SetDmMain, so the test chooses which workstation a form belongs to by changing that global
// before creating it. The wizard's transaction opens when the report is edited and stays open
// until Terminer commits it. The fixture provides one posted external line of 25, enough for a
// single transfer.
void app() { qor::testing::EnsureApplication("test_transfer_wizard"); }

class AssistantTransfert : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        Sql(QStringLiteral("DELETE FROM TRANSFERTS_CG WHERE ORIGINE = 'ES'"));
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                           "TIREUR, DATE_SAISIE, DATE_VALIDATION) VALUES (997001, 1, 2, %1, 'DUPONT', '2018-06-08', '2018-06-10')")
                .arg(kBanque));
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, COMPTE_CG_ID, "
                           "MONTANT, RECETTE_EXTERNE, FICHE_ETAB_ID) VALUES (997001, 997001, %1, 25, 'O', '1')")
                .arg(kLiaison));
        qor::AnneeExercice = 2018;
        // The new transfer is dated with the working date, which the tree shows later as
        // "15/06/2018".
        qor::DateTravail = QDate(2018, 6, 15);
        qor::SetDmMain(poste.dm.get());
        // The second value tells how the preview ends: true lets it run to its end, false closes
        // it early.
        qor::report::setHeadless(qor::report::HeadlessSettings{apercus.path(), true});
    }
    void TearDown() override {
        qor::report::setHeadless(std::nullopt);
        // The global is cleared before the fixture's Poste is destroyed, so it does not keep
        // pointing to a module that is gone.
        qor::SetDmMain(nullptr);
        Sql(QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS"));
        Sql(QStringLiteral("DELETE FROM TRANSFERTS_CG WHERE ORIGINE = 'ES'"));
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_COMPTABLES"));
    }
    static long long Transferts() { return Entier(QStringLiteral("SELECT COUNT(*) FROM TRANSFERTS_CG WHERE ORIGINE = 'ES'")); }
    QTemporaryDir apercus, dossier;
    Poste poste;
    qor::ScriptedMessageDialog boite;
    // Declared after the dialog it installs: members are destroyed in reverse order, so the dialog
    // is uninstalled while it still exists.
    qor::ScopedMessageDialog installee{boite};
};

TEST_F(AssistantTransfert, UnprintedReportThenAConcurrentOneThenTerminer) {
    TfrmAssistTransfertEncaissements w(QStringLiteral("0750002B"), QStringLiteral("COLLEGE VOLTAIRE"), true, -1, 0);
    // The folder box and its button stand in their group.
    EXPECT_EQ(w.grpDossier->title(), QStringLiteral("Dossier de transfert"));
    EXPECT_TRUE(w.grpDossier->isAncestorOf(w.edDossier) && w.grpDossier->isAncestorOf(w.btParcourir));
    w.edDossier->setText(dossier.path());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    // The folder was entered as the temporary directory gives it; going on to the next page has
    // added the closing separator.
    EXPECT_TRUE(w.edDossier->text().endsWith(QLatin1Char('/')) || w.edDossier->text().endsWith(QLatin1Char('\\')));
    EXPECT_FALSE(w.btNext->isEnabled());

    // The preview closed before the end: nothing written, Suivant off.
    qor::report::setHeadless(qor::report::HeadlessSettings{apercus.path(), false});
    w.btEditerClick();
    EXPECT_FALSE(w.btNext->isEnabled());
    // The early close has to end the transaction that editing opened, or the next attempt would
    // start inside it.
    EXPECT_FALSE(w.TransactionOuverte());
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Transferts(), 0);

    qor::report::setHeadless(qor::report::HeadlessSettings{apercus.path(), true});
    w.btEditerClick();
    // This wizard now holds an open transaction with number 1 taken but not committed, the state
    // the second workstation runs into.
    ASSERT_TRUE(w.btNext->isEnabled());
    {
        // Another workstation numbering the same establishment meanwhile.
        Poste autre;
        // The first transaction stays open throughout this block, so the wait for its row locks is
        // cut to one second.
        autre.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
        // The second wizard must be created while the global points to the other workstation, and
        // the global is put back before the first wizard goes on.
        qor::SetDmMain(autre.dm.get());
        TfrmAssistTransfertEncaissements w2(QStringLiteral("0750002B"), QStringLiteral("COLLEGE VOLTAIRE"), true, -1, 0);
        // The answer is queued before the click because the message box opens during the click and
        // takes its answer from the queue.
        boite.QueueAnswer(qor::mrOk);
        w2.btEditerClick();
        EXPECT_EQ(boite.Last().text, autre.dm->GetMessageTexte(355));
        EXPECT_FALSE(w2.btNext->isEnabled());
        EXPECT_FALSE(autre.dm->InTransaction());
        qor::SetDmMain(poste.dm.get());
    }
    w.btNextClick();
    // Terminer works on the transaction opened by the first wizard's report, untouched by the
    // refusal of the other one.
    w.btEndClick();
    EXPECT_TRUE(w.lbReussi->isVisibleTo(&w));
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Transferts(), 1);
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files), (QStringList{QStringLiteral("FHCREXT.DBF"), QStringLiteral("QORRCEXT.DBF")}));
    EXPECT_NE(Texte(QStringLiteral("SELECT TRANSFERT_CG_ID FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = 997001")),
              QString());
}

TEST_F(AssistantTransfert, WindowShowsThePendingNodeThenTheTransfer) {
    TfrmVisuEncaissementsTransfert w;
    w.SetFormMode(qor::fmReadWrite);
    // Level 2 with transfer id -1 designates the pending node, as in TNoeudTransfert; a real id
    // designates a past transfer.
    w.RefreshData(2, -1, QStringLiteral("0750002B"));
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("En attente"));
    EXPECT_EQ(w.LignesDetail(), 1);
    EXPECT_TRUE(w.ActionTransferer->isEnabled());
    // Transferred meanwhile: the pending node stays, empty, beside the new transfer's node.
    TdmEncaissementsTransfert dm(*poste.dm, College());
    TransfertEncaissements t(dm, true, QStringLiteral("0750002B"));
    ASSERT_TRUE(t.Preparer());
    // The transfer is made outside the window, which shows it after the next RefreshData.
    t.Terminer(dossier.path());
    w.RefreshData(2, -1, QStringLiteral("0750002B"));
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("En attente"));
    EXPECT_EQ(w.LignesDetail(), 0);
    EXPECT_FALSE(w.ActionTransferer->isEnabled());
    w.RefreshData(2, t.TransfertId(), QStringLiteral("0750002B"));
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QString::fromUtf8("N° 1 du 15/06/2018"));
    EXPECT_EQ(w.LignesDetail(), 1);
    // Actualiser comes back to the transfer shown, not to the root.
    w.ActionActualiser->trigger();
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QString::fromUtf8("N° 1 du 15/06/2018"));
    EXPECT_EQ(w.LignesDetail(), 1);
    // The window's menu and the tree's pop-up: Transférer, Imprimer, Actualiser.
    const QList<QAction*> attendues{w.ActionTransferer, w.ActionImprimer, w.ActionActualiser};
    EXPECT_EQ(w.tvMaitre->actions(), attendues);
    QList<QMenu*> menus;
    for (QMenuBar* b : w.findChildren<QMenuBar*>())
        for (QAction* a : b->actions())
            if (a->menu()) menus << a->menu();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->title(), QStringLiteral("Transferer"));
    EXPECT_EQ(menus[0]->actions(), attendues);
}

}  // namespace
