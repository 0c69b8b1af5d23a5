// "Transfert des mémoires": the tree of the waiting documents and of the sets with their invoices and
// corrections, "&Transférer..." offered only with read-write access and only where there is something
// to send; the sending window writes the set, the tree then shows it; the print of a set.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/transfers/ui/memoires_list_window.h"
#include "pilvo/transfers/ui/memoires_set_window.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

using namespace qor;
using namespace qor::pilvo::transfers;

namespace {

QApplication& app() {
    // QApplication keeps referring to argc and argv for as long as it lives, so all three are
    // static like the object itself. The first call builds it; later calls return the same one,
    // since a process may hold only one.
    static int argc = 1;
    static char nom[] = "test_memoires_windows";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

db::Connection& Base() {
    // One connection serves all the tests of the process, so rows left by a test are still there
    // for the next one and SetUp has to empty the tables.
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

class FenetreMemoires : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        qor::testing::SeedEstablishments();
        // Emptied from the referring tables to the referred ones: corrections point to invoices,
        // invoices point to clients and sets. This order also holds where the database enforces
        // those links.
        for (const char* t : {"RECTIFS_MEMOIRE", "MEMOIRES", "CLIENTS_MEMOIRE", "TRANSFERTS_MEMOIRES_ENCTS"})
            Base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        Base().Execute("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, ETABLISSEMENT_ID, REFERENCE, NOM) VALUES "
                       "(1, '0750001A', 'R1', 'Mairie')");
        // Set 3 holds only a correction; 42 waits.
        Base().Execute("INSERT INTO TRANSFERTS_MEMOIRES_ENCTS (TRANSFERT_MEMOIRES_ENCTS_ID, ETABLISSEMENT_ID, NUMERO, "
                       "DATE_TRANSFERT) VALUES (903, '0750001A', 3, '2024-02-01')");
        // Invoice 40 carries a set id, so it is not waiting, but no set with id 1 is inserted: it
        // shows up only through its correction. Invoice 42 has a NULL set id, which is what makes
        // it wait.
        Base().Execute("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, CLIENT_MEMOIRE_ID, "
                       "ORDRE_RECETTES_ID, TRANSFERT_MEMOIRES_ENCTS_ID) VALUES (7040, '0750001A', 40, 12, 1, 500, 1), "
                       "(7042, '0750001A', 42, 30, 1, 501, NULL)");
        // The correction belongs to set 903 although its invoice 7040 does not, so set 3 must show
        // a corrections node and no invoices node.
        Base().Execute("INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, ETABLISSEMENT_ID, "
                       "ORDRE_RECETTES_ID, TRANSFERT_MEMOIRES_ENCTS_ID) VALUES (7140, 7040, 1, 2, '0750001A', 502, 903)");
        state = std::make_unique<qor::testing::ProgramState>();
    }
    void TearDown() override { state.reset(); }

    // Finds the first node at any depth whose first column is exactly `texte`, or null when there
    // is none. Callers look a node up again after a refresh instead of keeping a pointer to an
    // item that may have been replaced.
    QTreeWidgetItem* noeud(TfrmVisuTransfertMemoires& w, const QString& texte) {
        const auto l = w.tvMaitre()->findItems(texte, Qt::MatchExactly | Qt::MatchRecursive);
        return l.isEmpty() ? nullptr : l.front();
    }

    std::unique_ptr<qor::testing::ProgramState> state;
    ScriptedMessageDialog box;
    // Declared after `box`, so it is destroyed first and never outlives the dialog it refers to.
    ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(FenetreMemoires, TreeAndSendingAccess) {
    // The last argument is the access level: with 1 the sending action is hidden, with 3 it is
    // shown.
    TfrmVisuTransfertMemoires lecture(*state->dm, state->Context(), 1);
    EXPECT_FALSE(lecture.ActionTransferer()->isVisible());

    TfrmVisuTransfertMemoires w(*state->dm, state->Context(), 3);
    EXPECT_TRUE(w.ActionTransferer()->isVisible());
    // The window's menu, for the main menu bar while the window is active.
    ASSERT_EQ(w.OwnMenus().size(), 1);
    EXPECT_EQ(w.OwnMenus().first()->title(), "&Transfert");
    EXPECT_TRUE(w.OwnMenus().first()->actions().contains(w.ActionTransferer()));
    QTreeWidgetItem* attente = noeud(w, "En attente");
    ASSERT_NE(attente, nullptr);
    ASSERT_EQ(attente->childCount(), 1);
    EXPECT_EQ(attente->child(0)->text(0), "Memoires");
    QTreeWidgetItem* trois = noeud(w, "3 du 01/02/2024");
    ASSERT_NE(trois, nullptr);
    ASSERT_EQ(trois->childCount(), 1);
    EXPECT_EQ(trois->child(0)->text(0), "Rectificatifs");

    w.tvMaitre()->setCurrentItem(attente);
    EXPECT_EQ(w.Titre()->text(), "Mémoires et Rectificatifs en attente de transfert");
    EXPECT_TRUE(w.ActionTransferer()->isEnabled());
    // Of the two invoices only 42 is listed, as 40 already carries a set id.
    EXPECT_EQ(w.Grille()->model()->rowCount(), 1);
    EXPECT_EQ(w.Grille()->model()->index(0, 0).data().toString(), "42");

    // Refreshing on the set's corrections comes back to them.
    w.tvMaitre()->setCurrentItem(trois->child(0));
    // What already belongs to a set can be printed but not sent again.
    EXPECT_FALSE(w.ActionTransferer()->isEnabled());
    EXPECT_TRUE(w.ActionImprimer()->isEnabled());
    // A correction is shown by its invoice's number, then its own: invoice 40, correction 1.
    EXPECT_EQ(w.Grille()->model()->index(0, 0).data().toString(), "40 - 1");
    w.Actualiser();
    EXPECT_EQ(w.tvMaitre()->currentItem()->text(0), "Rectificatifs");
    auto etat = w.CreerEtat();
    ASSERT_NE(etat, nullptr);
    EXPECT_EQ(etat->pageSetup().margins, QMarginsF(6.35, 6.35, 6.35, 6.35));

    // Sending the waiting documents: the tree shows set 4 and "En attente" has nothing left.
    w.tvMaitre()->setCurrentItem(noeud(w, "En attente"));
    std::int64_t ouvert = 0;
    // Stands in for the sending window: it notes the id it is given, runs the real transfer and
    // answers 1 only when that was carried out. The temporary folder goes away when the function
    // returns, so what remains for the tree to show is the change in the database.
    w.SetOuvrirEnvoi([&](std::int64_t id) {
        ouvert = id;
        TdmTransfertMemoires dm(*state->dm, state->Context());
        QTemporaryDir d;
        dm.FixeCheminDBF(d.path());
        return dm.Transferer(id).issue == TIssueTransfertMemoires::Effectue ? 1 : 0;
    });
    w.Transferer();
    // -1 is the id that stands for the waiting documents, as opposed to the id of an existing set.
    EXPECT_EQ(ouvert, -1);
    // The fixture's highest set number is 3, so the new set takes 4.
    EXPECT_NE(noeud(w, "4 du 15/03/2024"), nullptr);
    attente = noeud(w, "En attente");
    ASSERT_NE(attente, nullptr);
    // The node itself stays when nothing waits any more; only its children go, and with them the
    // right to send.
    EXPECT_EQ(attente->childCount(), 0);
    w.tvMaitre()->setCurrentItem(attente);
    EXPECT_FALSE(w.ActionTransferer()->isEnabled());
}

// The previous set still in the folder, not received: Annuler stops the sending and leaves it;
// Ignorer goes on without a second question, the new set taking its place.
TEST_F(FenetreMemoires, APreviousSetNotReceivedIsIgnoredWithoutASecondQuestion) {
    QTemporaryDir dossier;
    // Each call opens a new window on the waiting documents. The folder is filled in after
    // Initialiser so that it is the last value set before OK is pressed.
    const auto envoyer = [&] {
        TfrmTransfertMemoires w(*state->dm, state->Context(), -1);
        w.Initialiser();
        w.edRepertoire()->setText(dossier.path());
        w.btOKClick();
    };
    // Lists every file of the folder whatever its extension, so a stray file left beside the set
    // would also make the size checks fail.
    const auto zips = [&] { return QDir(dossier.path()).entryList(QDir::Files); };
    // The first sending takes invoice 42, so a second one needs a new invoice. The set id is left
    // out of the INSERT, which makes 43 a waiting one.
    const auto attente = [] {
        Base().Execute("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, CLIENT_MEMOIRE_ID, "
                       "ORDRE_RECETTES_ID) VALUES (7043, '0750001A', 43, 5, 1, 503)");
    };
    envoyer();
    const QStringList premier = zips();
    ASSERT_EQ(premier.size(), 1);
    attente();

    // Drops the messages of the first sending, so that front() is the question asked by the
    // second.
    box.Clear();
    box.QueueAnswer(mrCancel);
    envoyer();
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_TRUE(box.Messages().front().text.startsWith(QStringLiteral("Le précédent transfert (transfert n° 4, "))) 
        << box.Messages().front().text.toStdString();
    // Cancelling leaves both sides alone: the folder holds the same file and invoice 43 still
    // waits.
    EXPECT_EQ(zips(), premier);
    EXPECT_EQ(db::ScalarInteger(Base(), QStringLiteral("SELECT COUNT(*) FROM MEMOIRES WHERE TRANSFERT_MEMOIRES_ENCTS_ID IS NULL")), 1);

    box.Clear();
    box.QueueAnswer(mrIgnore);
    envoyer();
    // The question and the success message. A second question would make three.
    ASSERT_EQ(box.Messages().size(), 2u);
    EXPECT_EQ(box.Messages().back().text, QStringLiteral("Transfert effectué avec succès."));
    // Still one file but under another name: the new set replaced the old one and was not added
    // beside it.
    ASSERT_EQ(zips().size(), 1);
    EXPECT_NE(zips(), premier);
    EXPECT_EQ(db::ScalarInteger(Base(), QStringLiteral("SELECT COUNT(*) FROM MEMOIRES WHERE TRANSFERT_MEMOIRES_ENCTS_ID IS NULL")), 0);
}
