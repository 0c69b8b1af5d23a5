// "Journal général" and "Opérations détaillées des comptes" as the régisseur uses them: the tree
// shows the waiting lines, "Editer" prints and stores journal 1 (a preview closed unprinted stores
// nothing), "Rééditer" prints it again, the list by selection; the account's rows and their print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>

#include "framework/globals.h"
#include "platform/report/report.h"
#include "vavuv/closing/tests/support_journees.h"
#include "vavuv/closing/ui/closing_windows.h"

using namespace journees_test;

namespace {

// Qt allows one QApplication per process and keeps a reference to argc, so the object and its
// arguments are static and live until the process ends.
QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

// Gives the windows the program-wide state they read when they are built: data module, year,
// working day and cash office.
class Fenetres : public Validation {
  protected:
    // The application comes first because no widget can be made without it. The globals follow the
    // base's set-up and must be in place before a test builds its window; the fixed working day is
    // why the titles below read "15/06/2018".
    void SetUp() override {
        app();
        Validation::SetUp();
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
        RegieCourante() = regie();
    }
    // The base cleans up while the global data module is still set; the pointer is cleared last so
    // that it does not outlive the fixture's workstation.
    void TearDown() override {
        Validation::TearDown();
        qor::SetDmMain(nullptr);
    }
};

}  // namespace

TEST_F(Fenetres, TheJournalIsEditedOnceItsPrintCompletesAndListedBySelection) {
    // Each receipt line gives a debit and a credit, so 60 and 40 show as four rows, while the
    // total counts one side only: 100.
    recette({{kRepas, "60"}, {kDivers, "40"}});
    valider();
    TfrmVisuJournal w(qor::fmReadWrite);
    // Asserted rather than expected, because the next line dereferences the item.
    ASSERT_NE(w.tvMaitre->currentItem(), nullptr);
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("En attente"));
    EXPECT_EQ(w.grDetail->rowCount(), 4);
    EXPECT_EQ(w.lbTotal->text(), QStringLiteral("100.00"));
    EXPECT_TRUE(w.btEditer->isEnabled());
    int apercus = 0;
    // The callback counts the preview but never prints the report, which is how a preview closed
    // by the user looks to the window.
    w.SetApercu([&](qor::report::Report&) { ++apercus; });  // closed without printing
    w.Editer();
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("En attente"));
    EXPECT_EQ(w.grDetail->rowCount(), 4);
    QTemporaryDir dossier;
    // Writing the PDF marks the report as printed, and that lets the same call to Editer store
    // journal 1 this time.
    w.SetApercu([&](qor::report::Report& r) {
        ++apercus;
        r.printToPdf(dossier.filePath(QStringLiteral("journal.pdf")));
    });
    w.Editer();
    // One preview closed and one printed: a refused print does not prevent a second attempt.
    EXPECT_EQ(apercus, 2);
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("1 du 15/06/2018"));
    EXPECT_EQ(w.lbTitre->text(), QStringLiteral("Journal général 1 du 15/06/2018"));
    EXPECT_TRUE(w.btReediter->isEnabled());
    EXPECT_FALSE(w.btEditer->isEnabled());
    // "Global": the edited journals under their own titles, their total.
    const auto titres = [&] {
        QStringList t;
        for (int c = 0; c < w.grDetail->columnCount(); ++c) t << w.grDetail->horizontalHeaderItem(c)->text();
        return t;
    };
    // The top item is "Global"; under it the waiting lines come first, then journal 1.
    w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(0));
    EXPECT_EQ(w.lbTitre->text(), QStringLiteral("Les journaux généraux"));
    EXPECT_EQ(titres(), (QStringList{QStringLiteral("Numéro de journal"), QStringLiteral("Date d'édition"), QStringLiteral("Montant total")}));
    ASSERT_EQ(w.grDetail->rowCount(), 1);
    EXPECT_EQ(w.grDetail->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(w.grDetail->item(0, 1)->text(), QStringLiteral("15/06/2018"));
    EXPECT_EQ(w.grDetail->item(0, 2)->text(), QStringLiteral("100.00"));
    EXPECT_EQ(w.lbTotal->text(), QStringLiteral("100.00"));
    // The waiting node remains after its lines went into the journal, and choosing it brings the
    // seven columns of the lines back in place of the three of "Global".
    w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(0)->child(0));
    EXPECT_EQ(w.lbTitre->text(), QStringLiteral("En attente"));
    EXPECT_EQ(titres().size(), 7);
    w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(0)->child(1));
    w.Reediter();
    EXPECT_EQ(apercus, 3);
    // Printing again raised the preview count to 3 but must not add a second journal to the base.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM JOURNAUX_GENERAUX_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 1);
    EXPECT_EQ(w.grListe->rowCount(), 4);
    // Typing the amount does not refresh the list here, hence the explicit call. 60 is found
    // twice, as the debit and the credit of the first receipt line.
    w.cbSelection->setCurrentIndex(6);  // an amount
    w.edMontant->setText(QStringLiteral("60"));
    w.RafraichirListe();
    EXPECT_EQ(w.grListe->rowCount(), 2);
    // Changing the selection refreshes the list by itself. The first entry holds one debit and one
    // credit, hence two rows.
    w.cbSelection->setCurrentIndex(2);  // an entry: the first
    EXPECT_EQ(w.grListe->rowCount(), 2);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Fenetres, AReadOnlyUserReEditsButCannotEdit) {
    recette({{kRepas, "10"}});
    valider();
    {
        TdmJournal j(*poste.dm, Contexte(), regie());
        QTemporaryDir dossier;
        // Journal 1 is made through the data module because the read-only window under test cannot
        // make it. Without a completed print there would be nothing to print again, so the result
        // is asserted.
        ASSERT_EQ(j.Editer(true, [&](qor::report::Report& r) { r.printToPdf(dossier.filePath(QStringLiteral("j.pdf"))); }).issue,
                  TIssueEdition::Imprime);
    }
    // This second receipt leaves two lines waiting, so "Editer" is disabled by the read-only mode
    // and not by an empty list.
    recette({{kRepas, "5"}});
    valider();
    TfrmVisuJournal w(qor::fmReadOnly);
    EXPECT_EQ(w.grDetail->rowCount(), 2);
    EXPECT_FALSE(w.btEditer->isEnabled());
    // Selects journal 1 by its number; the window opened on the waiting lines.
    w.RefreshData(1);
    EXPECT_TRUE(w.btReediter->isEnabled());
    int apercus = 0;
    w.SetApercu([&](qor::report::Report&) { ++apercus; });
    w.Reediter();
    EXPECT_EQ(apercus, 1);
}

// The accounts offered by side are those of the journals' lines on that side, not every account
// that moved; printing and extracting need a list that is not empty.
TEST_F(Fenetres, TheListOffersTheAccountsOfTheJournalsLinesOnTheChosenSide) {
    recette({{kRepas, "10"}});
    valider();
    {
        TdmJournal j(*poste.dm, Contexte(), regie());
        QTemporaryDir dossier;
        ASSERT_EQ(j.Editer(true, [&](qor::report::Report& r) { r.printToPdf(dossier.filePath(QStringLiteral("j.pdf"))); }).issue,
                  TIssueEdition::Imprime);
    }
    recette({{kDivers, "5"}});  // validated, in no journal yet
    valider();
    TfrmVisuJournal w(qor::fmReadWrite);
    // Chooses a kind of selection and returns the accounts then offered, keeping what stands
    // before the first space: "600 Dépenses" would give "600".
    const auto offerts = [&](int selection) {
        w.cbSelection->setCurrentIndex(selection);
        QStringList t;
        for (int i = 0; i < w.cbValeur->count(); ++i) t << w.cbValeur->itemText(i).section(QLatin1Char(' '), 0, 0);
        return t;
    };
    // Entries 3, 4 and 5 select by debit account, credit account and either side.
    const QStringList debit = offerts(3), credit = offerts(4), lesDeux = offerts(5);
    // The receipt's means takes it (5112), 700 its nature; the second receipt's nature account moved too.
    ASSERT_GT(Entier(QStringLiteral("SELECT COUNT(*) FROM REGIES_COMPTES WHERE VAVUV_ID = %1 AND (DEBIT <> 0 OR CREDIT <> 0)").arg(kRegie)), 2);
    // Only the first receipt is in a journal, so its two accounts are the whole offer even though
    // more than two accounts have moved.
    EXPECT_EQ(debit, QStringList{QStringLiteral("5112")});
    EXPECT_EQ(credit, QStringList{QStringLiteral("700")});
    // The order is checked too: 700 comes before 5112, which a sort as text would reverse.
    EXPECT_EQ(lesDeux, (QStringList{QStringLiteral("700"), QStringLiteral("5112")}));
    EXPECT_TRUE(w.btImprimer->isEnabled());
    EXPECT_TRUE(w.btExtraire->isEnabled());
    w.cbSelection->setCurrentIndex(6);
    // No line has this amount, so the list is empty and both commands must be disabled.
    w.edMontant->setText(QStringLiteral("999"));
    w.RafraichirListe();
    EXPECT_EQ(w.grListe->rowCount(), 0);
    EXPECT_FALSE(w.btImprimer->isEnabled());
    EXPECT_FALSE(w.btExtraire->isEnabled());
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("vide.xml"));
    w.Extraire(fichier, false);  // nothing to extract: no file, no success told
    EXPECT_FALSE(QFile::exists(fichier));
    // Going back to the first selection fills the list again, which proves that the commands are
    // not left disabled.
    w.cbSelection->setCurrentIndex(0);
    EXPECT_TRUE(w.btImprimer->isEnabled());
}

TEST_F(Fenetres, TheOperationsOfTheChosenAccountArePrintable) {
    RecevoirAvance(*poste.dm, 10);
    depense({{kFourn, "0.50"}});
    TfrmVisuOperationsCompte w;
    // findText returns -1 when the account is not offered; the assertion after it stops the test
    // before a wrong index is set.
    const int i = w.cbCompte->findText(QStringLiteral("600 Dépenses"));
    ASSERT_GE(i, 0);
    w.cbCompte->setCurrentIndex(i);
    // Row 1 is the expense of 0.50 with its supplier and row 2 closes the list with the balance.
    ASSERT_EQ(w.grOperations->rowCount(), 3);
    EXPECT_EQ(w.grOperations->item(1, 3)->text(), QStringLiteral("PAPETERIE MARTIN"));
    EXPECT_EQ(w.grOperations->item(1, 5)->text(), QStringLiteral("0.50"));
    EXPECT_EQ(w.grOperations->item(2, 3)->text(), QStringLiteral("SOLDE"));
    EXPECT_TRUE(w.btImprimer->isEnabled());
    int apercus = 0;
    w.SetApercu([&](qor::report::Report&) { ++apercus; });
    w.Imprimer();
    EXPECT_EQ(apercus, 1);
}

TEST_F(Fenetres, TheSlipsHistoryShowsThePrintedSlipsAndPrintsOneAgain) {
    // Makes the cheque means one that goes on slips, up to five cheques each; the single receipt
    // of 12 below therefore fills one slip.
    Sql(QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET MOYEN_REGLEMENT_REFERENCE_ID = 'CCPENC', EDITER_BORDEREAUX = 'O', "
                       "NB_CHEQUES_BORDEREAU = 5 WHERE MOYEN_REGLEMENT_VAVUV_ID = %1").arg(kChq));
    recette({{kRepas, "12"}});
    // Flags the receipt for a slip after its creation and before the day is prepared.
    Sql(QStringLiteral("UPDATE RECETTES_REGIES SET BORDEREAU = 'O' WHERE VAVUV_ID = %1").arg(kRegie));
    {
        // The slips are created between Preparer and Terminer, as part of the day's validation;
        // Terminer then closes the day that holds them.
        TdmAssistantValiJournee v(*poste.dm, Contexte(), regie());
        v.Preparer();
        TdmHistoBordereaux b(*poste.dm, Contexte(), regie());
        b.CreerBordereaux();
        ASSERT_TRUE(b.ExisteBordereaux());
        v.Terminer();
    }
    TfrmVisuHistoBordereaux w;
    // Only one means has slips, so there is a single tab, already on the printed slip.
    ASSERT_EQ(w.tbOnglets->count(), 1);
    EXPECT_EQ(w.tbOnglets->tabText(0), QStringLiteral("Chèques postaux"));
    ASSERT_NE(w.tvMaitre->currentItem(), nullptr);
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("Edité le 15/06/2018"));
    EXPECT_EQ(w.lbTitre->text(), QStringLiteral("Bordereau n° 1 du 15/06/2018"));
    EXPECT_EQ(w.grDetail->rowCount(), 1);
    EXPECT_EQ(w.lbTotal->text(), QStringLiteral("12.00"));
    int apercus = 0;
    w.SetApercu([&](qor::report::Report&) { ++apercus; });
    w.Reediter();
    EXPECT_EQ(apercus, 1);
    qor::testing::ExpectBooksBalanced(Base());
}
