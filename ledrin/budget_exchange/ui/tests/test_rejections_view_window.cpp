// "Rejets" as the accountant uses it: the tree of pending rejections, the list of a node with print
// and transfer enabled only when it has rows, the printed list with its title, total and legend, and
// after a transfer the root selected and the pending node empty.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/budget_exchange/rejections/rejections_set.h"
#include "ledrin/budget_exchange/tests/support_reception.h"
#include "ledrin/budget_exchange/ui/rejections_view_window.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace reception_test;
using namespace qor::ledrin::budget_exchange;

namespace {

// Walks a TfrmVisuRejet through one complete use: tree, grid, print, transfer, then the tree
// again. The fixture seeds two pending rejections, one mandate and one revenue, and directs
// reports to a temporary folder. The case changes the rows once the grid is loaded and then
// prints, so the printed text also shows that the print reads the database afresh. The transfer
// goes through the callback given to SetOuvrirEnvoi, which runs TdmTransfertRejet without its
// window.
void app() { qor::testing::EnsureApplication("test"); }

// Inserts a pending rejection with a fixed amount and date. The template wants the reference (%2)
// before the code (%3), the reverse of the parameters, hence the swapped order in the second arg
// call.
void rejet(long long id, const char* code, const char* ref) {
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, SERVCODE, NCMPTE, MONTANT, "
                       "REFECRIT, ECRCOD, ETAT_ECRITURE, REJET, DATE_VALIDATION) VALUES (%1, '0750002B', 'A1', '60611', "
                       "12.5, '%2', '%3', 'RC', 'I', '2018-06-15')")
            .arg(id)
            .arg(QString::fromLatin1(ref), QString::fromLatin1(code)));
}

QStringList enfants(QTreeWidgetItem* i) {
    QStringList t;
    for (int k = 0; k < i->childCount(); ++k) t << i->child(k)->text(0);
    return t;
}

class FenetreVueRejets : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        // Sets left by another test would add children to the root, where the case counts on the
        // waiting node alone and then on exactly one set.
        Sql("DELETE FROM TRANSFERTS_CG");
        qor::SetDmMain(poste.dm.get());
        rejet(9201, "MD", "BORDEREAU   12 MANDAT   345");
        rejet(9202, "RC", "RECETTE   12        0033");
        qor::report::setHeadless(qor::report::HeadlessSettings{impressions.path(), true});
    }
    // The report settings and the main data module outlive a test, so both are reset before the
    // folder and the workstation they refer to are destroyed.
    void TearDown() override {
        qor::report::setHeadless(std::nullopt);
        qor::SetDmMain(nullptr);
    }
    Poste poste;
    QTemporaryDir impressions;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(FenetreVueRejets, ListsPrintsAndTransfers) {
    TfrmVisuRejet w(*poste.dm, College(), 3);
    QTreeWidgetItem* racine = w.tvMaitre()->topLevelItem(0);
    ASSERT_NE(racine, nullptr);
    EXPECT_EQ(racine->text(0), QStringLiteral("Les Transferts de Rejets"));
    EXPECT_EQ(enfants(racine), QStringList{QStringLiteral("En attente")});
    EXPECT_EQ(enfants(racine->child(0)), (QStringList{QStringLiteral("Mandats"), QStringLiteral("Recettes")}));
    EXPECT_FALSE(w.ActionLister()->isEnabled());
    // The window's menu, merged into the main menu bar, holds the pop-up's three actions.
    ASSERT_EQ(w.OwnMenus().size(), 1);
    EXPECT_EQ(w.OwnMenus().front()->title(), QStringLiteral("&Rejets"));
    EXPECT_EQ(w.OwnMenus().front()->toolTip(), QStringLiteral("Edition des documents des rejets du comptable"));
    EXPECT_EQ(w.OwnMenus().front()->actions(),
              (QList<QAction*>{w.ActionLister(), w.ActionTransfert(), w.ActionActualiser()}));

    w.tvMaitre()->setCurrentItem(racine->child(0));
    EXPECT_EQ(w.pnTitreDetail()->text(), QStringLiteral("En attente"));
    EXPECT_EQ(w.DBGrilleDetail()->model()->rowCount(), 2);
    EXPECT_TRUE(w.ActionLister()->isEnabled());
    EXPECT_TRUE(w.ActionTransfert()->isEnabled());
    // The second child holds the revenues: of the two seeded rows only 9202 remains.
    w.tvMaitre()->setCurrentItem(racine->child(0)->child(1));
    EXPECT_EQ(w.DBGrilleDetail()->model()->rowCount(), 1);

    // Goes back to the parent node so that the print covers both kinds; on the revenues alone the
    // mandate's supplier would not appear.
    w.tvMaitre()->setCurrentItem(racine->child(0));
    // The agency's accountant signs for the college it keeps; a mandate names its supplier by name
    // and number, a revenue its debtor by name only; the invoice's number stands under the reference.
    Sql("UPDATE ETABLISSEMENTS SET COMPTABLE = CASE ETABLISSEMENT_ID WHEN '0750001A' THEN 'M. DURAND' ELSE "
        "'M. AUTRE' END");
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET FGRSOC = 'PAPETERIE', FGNUM = 417 WHERE OPERATION_BUDGETAIRE_ID = 9201");
    // The revenue gets a number of its own, 818, different from the mandate's 417: its absence
    // from the text then shows that the number is left out for a debtor, while the name is still
    // printed.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET FGRSOC = 'FAMILLE', FGNUM = 818, TRREF = 'REF-C', NO_FACTURE = 'FAC-77' "
        "WHERE OPERATION_BUDGETAIRE_ID = 9202");
    w.Imprimer();
    const QStringList pdfs = QDir(impressions.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // Stops the test here when nothing was printed, since front() on an empty list is not allowed.
    ASSERT_EQ(pdfs.size(), 1);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QDir(impressions.path()).filePath(pdfs.front()),
                                          QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QStringLiteral("LISTE DES REJETS EN ATTENTE LE"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Total du transfert :")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Mandat d'extourne")));
    EXPECT_TRUE(texte.contains(QStringLiteral("L'Agent comptable, M. DURAND"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("PAPETERIE 417")));
    EXPECT_TRUE(texte.contains(QStringLiteral("FAMILLE")));
    EXPECT_FALSE(texte.contains(QStringLiteral("818")));
    EXPECT_TRUE(texte.contains(QStringLiteral("FAC-77")));

    QTemporaryDir travail;
    // Takes the place of the sending window: the set is made in this process with its working
    // files in travail, and its number goes back to the window. The folder is captured by
    // reference and must outlive the call to Transferer.
    w.SetOuvrirEnvoi([&](std::int64_t id) {
        TdmTransfertRejet envoi(*poste.dm, College());
        envoi.FixeCheminDBF(travail.path());
        return envoi.Transferer(id).numero;
    });
    w.Transferer();
    // The tree has changed with the transfer, so the root is read again before any child is
    // reached through it.
    racine = w.tvMaitre()->topLevelItem(0);
    EXPECT_EQ(w.tvMaitre()->currentItem(), racine);
    ASSERT_EQ(racine->childCount(), 2);
    EXPECT_TRUE(enfants(racine->child(0)).isEmpty());
    EXPECT_EQ(enfants(racine->child(1)), (QStringList{QStringLiteral("Mandats"), QStringLiteral("Recettes")}));
    // The waiting node remains in the tree after the sending but has no rows, which is what
    // disables both actions despite the read-write access.
    w.tvMaitre()->setCurrentItem(racine->child(0));
    EXPECT_FALSE(w.ActionLister()->isEnabled());
    EXPECT_FALSE(w.ActionTransfert()->isEnabled());
}
