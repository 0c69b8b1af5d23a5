// "Documents des Rejets" over a reception made through the reception wizard: the tree of receptions
// and kinds, the grid of each node with its titles and the actions each level allows, the list's
// print, the reprint of the slips that gives the same numbers and changes nothing in the base, and
// an establishment without reception showing its root alone until a reception's refresh message.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "framework/data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/list_window.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/expenses/mandating/tests/mandating_fixture.h"
#include "pilvo/transfers/ui/rejection_documents_window.h"
#include "pilvo/transfers/ui/rejections_reception_wizard.h"
#include "pilvo/transfers/ui/tests/rejections_set.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::transfers;
using namespace mandating_test;
using rejections_test::Deposer;

namespace {

QApplication& app() {
    // Static because QApplication goes on using argc and argv after its constructor has returned.
    static int argc = 1;
    static char nom[] = "test_rejection_documents_window";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

// Runs the external pdftotext tool, with "-" sending the text to standard output and -layout
// keeping the columns in place. If the tool cannot be started or takes more than 30 seconds, the
// expectation fails and whatever was read, possibly nothing, is returned, so the callers' text
// checks fail as well.
QString PdfTexte(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

class FenetreDocumentsRejets : public ::testing::Test {
  protected:
    // Builds what a rejection needs before it can be received: a budget, liquidation 5401 of 100,
    // then a real mandating run that turns it into a mandate on a slip. If the run does not create
    // anything, the ASSERT ends SetUp, the test body is skipped and TearDown still runs.
    void SetUp() override {
        app();
        CreerBudget();
        Ajouter({.id = 5401, .numero = 1, .lignes = {{1, "100"}}});
        state = std::make_unique<qor::testing::ProgramState>();
        mandating::TdmMandatement m(*state->dm, state->Context());
        ASSERT_EQ(m.Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15)).issue, mandating::TIssueMandatement::Cree);
        // Answers Accepted at once in place of running a modal dialog, which would wait for a user
        // for ever.
        SetExecuteurDialogue([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
        // Printing goes to files in `impressions`, and the flag true means that the preview counts
        // as printed, which the reception needs in order to be committed.
        report::setHeadless(report::HeadlessSettings{impressions.path(), true});
    }
    void TearDown() override {
        // The dialogue executor and the headless settings are not part of the fixture object. Left
        // in place they would reach the next test, with a path to a folder that is deleted along
        // with this fixture.
        SetExecuteurDialogue({});
        report::setHeadless(std::nullopt);
        state.reset();
    }
    // The set of one rejected mandate received and its slips printed through the wizard.
    void Recevoir() {
        // The set is deposited for the same establishment as the one in use; the wizard's first
        // page refuses another one.
        Deposer(*state, dossier.path(), QStringLiteral("0750001A"));
        TfrmAssistRecepRejets w;
        w.edDossier->setText(dossier.path());
        // The first Next reads the folder and leads to the view of the rejections, the second
        // leads to the Edition page.
        w.btNextClick();
        w.btNextClick();
        w.btEditionClick();
        // A failed ASSERT leaves only this helper, not the test that called it; the test then goes
        // on with its own checks.
        ASSERT_EQ(w.Resultat().issue, TIssueReceptionRejets::Receptionnee) << w.Resultat().message.toStdString();
    }
    // This member hides the connection function of the same name inside the class, hence the
    // qualified mandating_test::Base() in its body.
    QString Base(const char* sql) { return db::ScalarString(mandating_test::Base(), QString::fromLatin1(sql)); }
    // QDir::Time sorts the newest first and Reversed turns that round, so last() is the document
    // printed most recently.
    QStringList Pdfs() const {
        return QDir(impressions.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
    }
    // Titles of the visible columns only. Hidden columns still count in the model's column
    // numbers, which the cell checks use.
    QStringList Colonnes(const QTableView* g) const {
        QStringList t;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (!g->isColumnHidden(c)) t << g->model()->headerData(c, Qt::Horizontal).toString().trimmed();
        return t;
    }

    std::unique_ptr<qor::testing::ProgramState> state;
    QTemporaryDir dossier, impressions;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(FenetreDocumentsRejets, TreeGridAndActionsByLevel) {
    Recevoir();
    TfrmVisuBordereauxRejets w(*state->dm, state->Context());
    QTreeWidgetItem* racine = w.tvMaitre()->topLevelItem(0);
    ASSERT_TRUE(racine);
    EXPECT_EQ(racine->text(0), QStringLiteral("Les Réceptions de Rejets"));
    ASSERT_EQ(racine->childCount(), 1);
    EXPECT_EQ(w.tvMaitre()->currentItem(), racine);
    EXPECT_EQ(w.Titre()->text(), QStringLiteral("Les réceptions de rejets"));
    // Listing and reprinting apply to one reception: both are disabled on the root, enabled on a
    // reception and disabled again on a kind below it.
    EXPECT_FALSE(w.ActionLister()->isEnabled());
    EXPECT_FALSE(w.ActionReEditer()->isEnabled());
    ASSERT_EQ(w.OwnMenus().size(), 1);
    EXPECT_EQ(w.OwnMenus().first()->title(), QStringLiteral("&Documents Rejets"));
    EXPECT_EQ(w.OwnMenus().first()->actions().size(), 3);
    ASSERT_EQ(w.Grille()->model()->rowCount(), 1);
    EXPECT_EQ(w.Grille()->model()->index(0, 3).data().toString(), QStringLiteral("Edité"));

    QTreeWidgetItem* reception = racine->child(0);
    // The trailing space belongs to the node's text and is compared as such.
    EXPECT_EQ(reception->text(0), QStringLiteral("du 15/03/2024 (Edité) "));
    ASSERT_EQ(reception->childCount(), 1);
    // The slip JL made is number 1.
    EXPECT_EQ(reception->child(0)->text(0), QStringLiteral("Mandats n°1"));

    w.tvMaitre()->setCurrentItem(reception);
    EXPECT_EQ(w.Titre()->text(), QStringLiteral("Les rejets de la réception du 15/03/2024"));
    EXPECT_TRUE(w.ActionLister()->isEnabled());
    EXPECT_TRUE(w.ActionReEditer()->isEnabled());
    EXPECT_EQ(Colonnes(w.Grille()),
              (QStringList{"Service", "Compte", "Montant", "Origine", "Bordereau", "Ordre/Certif.", "Motif",
                           "Reference", "Fournisseur / Débiteur"}));
    ASSERT_EQ(w.Grille()->model()->rowCount(), 1);
    const auto cellule = [&](int c) { return w.Grille()->model()->index(0, c).data().toString().trimmed(); };
    EXPECT_EQ(cellule(3), QStringLiteral("Liquidation interne"));
    // The mandate's own slip and number, as the mandating run made them.
    EXPECT_EQ(cellule(4), Base("SELECT B.NUMERO FROM LIQUIDATIONS L JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID JOIN "
                               "BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID WHERE L.LIQUIDATION_ID = 5401"));
    EXPECT_EQ(cellule(5), Base("SELECT M.NUMERO FROM LIQUIDATIONS L JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID WHERE "
                               "L.LIQUIDATION_ID = 5401"));
    // Ordinary, narrow no-break (U+202F) and no-break (U+00A0) spaces are removed from both sides,
    // so the check bears on the digits and signs and not on the kind of space used for grouping or
    // padding.
    EXPECT_EQ(cellule(2).remove(QLatin1Char(' ')).remove(QChar(0x202F)).remove(QChar(0x00A0)), TdmModeleModule::FormatMontant(M("100")).remove(QLatin1Char(' ')).remove(QChar(0x202F)).remove(QChar(0x00A0)));

    w.tvMaitre()->setCurrentItem(reception->child(0));
    EXPECT_EQ(w.Titre()->text(), QStringLiteral(" Rejets Mandats n°1 - réception du 15/03/2024"));
    EXPECT_FALSE(w.ActionLister()->isEnabled());
    EXPECT_FALSE(w.ActionReEditer()->isEnabled());
    EXPECT_EQ(w.Grille()->model()->rowCount(), 1);

    // Refresh keeps the kind selected.
    w.Actualiser();
    // The current item is asked of the tree again, since the items held from before the refresh
    // may no longer exist.
    ASSERT_TRUE(w.tvMaitre()->currentItem());
    EXPECT_EQ(w.tvMaitre()->currentItem()->text(0), QStringLiteral("Mandats n°1"));
}

TEST_F(FenetreDocumentsRejets, ReprintGivesTheSameSlipsAndChangesNothing) {
    Recevoir();
    // Puts into one string all that a reprint could disturb: each slip with its origin, number and
    // previous total, the slip of each rejection, and the number of receptions. COALESCE keeps a
    // rejection without slip visible, as a NULL would make its CONCAT NULL and GROUP_CONCAT would
    // skip it.
    const QString avant = Base("SELECT CONCAT((SELECT GROUP_CONCAT(CONCAT(BORDEREAU_ID, ORIGINE, NUMERO, ':', "
                               "TOTAL_ANTERIEURS) ORDER BY BORDEREAU_ID) FROM BORDEREAUX), '/', (SELECT "
                               "GROUP_CONCAT(CONCAT(REJET_ID, ':', COALESCE(BORDEREAU_ID, '-'))) FROM REJETS), '/', "
                               "(SELECT COUNT(*) FROM RECEPTIONS))");
    // The wizard has already printed into the same folder, so the later counts are taken relative
    // to this one.
    const int imprimes = static_cast<int>(Pdfs().size());
    TfrmVisuBordereauxRejets w(*state->dm, state->Context());
    w.tvMaitre()->setCurrentItem(w.tvMaitre()->topLevelItem(0)->child(0));
    // Goes through the action and not the method, so its connection and its enabled state are
    // tested too: a disabled action would print nothing.
    w.ActionReEditer()->trigger();
    ASSERT_EQ(Pdfs().size(), imprimes + 1);
    const QString texte = PdfTexte(QDir(impressions.path()).filePath(Pdfs().last()));
    EXPECT_TRUE(texte.contains(QStringLiteral("BORDEREAU JOURNAL DES MANDATS REJETES"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("BORDEREAU N° : 1"))) << texte.toStdString();
    // The same query as before the reprint; an added slip, a new number or a changed total would
    // make the strings differ.
    EXPECT_EQ(Base("SELECT CONCAT((SELECT GROUP_CONCAT(CONCAT(BORDEREAU_ID, ORIGINE, NUMERO, ':', TOTAL_ANTERIEURS) "
                   "ORDER BY BORDEREAU_ID) FROM BORDEREAUX), '/', (SELECT GROUP_CONCAT(CONCAT(REJET_ID, ':', "
                   "COALESCE(BORDEREAU_ID, '-'))) FROM REJETS), '/', (SELECT COUNT(*) FROM RECEPTIONS))"),
              avant);

    // The list of the reception's rejections.
    w.ActionLister()->trigger();
    ASSERT_EQ(Pdfs().size(), imprimes + 2);
    const QString liste = PdfTexte(QDir(impressions.path()).filePath(Pdfs().last()));
    EXPECT_TRUE(liste.contains(QStringLiteral("LISTE DES REJETS RECEPTIONNES LE 15/03/2024"))) << liste.toStdString();
    EXPECT_TRUE(liste.contains(QStringLiteral("Motif pour les recettes externes"))) << liste.toStdString();
    EXPECT_TRUE(liste.contains(QStringLiteral("Liq."))) << liste.toStdString();
    EXPECT_TRUE(liste.contains(QStringLiteral("6068"))) << liste.toStdString();

    // Nothing selected: the warning and nothing printed.
    w.tvMaitre()->setCurrentItem(nullptr);
    // Called directly so that the method's own check is reached whatever the state of the action.
    w.ReEditer();
    EXPECT_EQ(box.Last().text, QStringLiteral("Il n'y a pas de réception sélectionnée."));
    EXPECT_EQ(Pdfs().size(), imprimes + 2);
}

TEST_F(FenetreDocumentsRejets, WithoutReceptionTheRootAlone) {
    TfrmVisuBordereauxRejets w(*state->dm, state->Context());
    ASSERT_EQ(w.tvMaitre()->topLevelItemCount(), 1);
    EXPECT_EQ(w.tvMaitre()->topLevelItem(0)->childCount(), 0);
    // An empty base still gives a usable grid model, with no rows.
    EXPECT_EQ(w.Grille()->model()->rowCount(), 0);
    // No access: no window.
    EXPECT_EQ(TfrmVisuBordereauxRejets::ShowCreate(0), nullptr);

    // A reception committed meanwhile: its refresh message reads the tree again.
    Recevoir();
    QEvent rafraichir(kRefreshListEvent);
    // sendEvent delivers before it returns, so the tree can be checked on the next line, and it
    // does not take ownership, so the event may live on the stack.
    QCoreApplication::sendEvent(&w, &rafraichir);
    EXPECT_EQ(w.tvMaitre()->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(w.Grille()->model()->rowCount(), 1);
}
