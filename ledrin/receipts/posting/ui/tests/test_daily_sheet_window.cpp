// The daily sheets' window and wizard: a preview closed unprinted or "Précédent" after printing
// leaves no sheet, no entry and no validation date; printed then "Terminer" posts, and the posted
// receipts leave the pending list; a read-only user cannot edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/receipts/posting/ui/daily_sheet_window.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace receipts_test;
using namespace qor::ledrin::posting;

namespace {

// Qt widgets need a QApplication before the first one is built, so SetUp calls this ahead of
// everything else.
void app() { qor::testing::EnsureApplication("test_daily_sheet_window"); }

class FenetreFichesQuotidiennes : public ::testing::Test {
  protected:
    // Deletes children before parents: the entry lines are found through a subquery on ECRITURES,
    // which would match nothing once the entries were gone. The ledger tables are cleared for
    // establishment 0750002B only, the receipt tables entirely.
    static void Nettoyer() {
        for (const char* s : {"DELETE FROM W_FLAGS WHERE ETABLISSEMENT_ID LIKE '07500%'",
                              "DELETE FROM LIGNES_ECRITURES WHERE ECRITURE_ID IN (SELECT ECRITURE_ID FROM ECRITURES WHERE "
                              "ETABLISSEMENT_ID = '0750002B')",
                              "DELETE FROM ECRITURES WHERE ETABLISSEMENT_ID = '0750002B'",
                              "DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_COMPTABLES",
                              "DELETE FROM TROP_PERCUS", "DELETE FROM FICHES_ENCAISSEMENTS"})
            Sql(QString::fromLatin1(s));
    }
    // Clears leftovers before PreparerBase, then adds two receipts of 10, each with one line and
    // no sheet, so both count as pending.
    void SetUp() override {
        app();
        Nettoyer();
        PreparerBase();
        for (int i = 1; i <= 2; ++i) {
            Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                               "MONTANT, TIREUR, DATE_SAISIE) VALUES (%1, %2, 2, %3, 10, 'TIREUR', '2018-06-14')")
                    .arg(991900 + i)
                    .arg(i)
                    .arg(kBanque));
            // arg() replaces both %1 markers at once, so a line takes its receipt's number as its
            // own: for i = 1, both are 991901.
            Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, MONTANT, "
                               "COMPTE_CG_ID, REFERENCE) VALUES (%1, %1, 10, %2, 'CANTINE')")
                    .arg(991900 + i)
                    .arg(kCreances2));
        }
        // The work date is a global, kept here and put back by TearDown so that other tests don't
        // inherit it.
        dateTravail_ = qor::DateTravail;
        qor::DateTravail = QDate(2018, 6, 15);
        qor::SetDmMain(poste.dm.get());
        qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), true});
    }
    // Runs before the fixture's members are destroyed, so the global data module pointer is
    // cleared while `poste` still exists.
    void TearDown() override {
        qor::report::setHeadless(std::nullopt);
        qor::SetDmMain(nullptr);
        qor::DateTravail = dateTravail_;
        Nettoyer();
    }
    // Counts the lines not yet attached to a sheet: 2 after SetUp, and still 2 while the wizard's
    // transaction is open, because this query runs on another connection.
    static long long Attente() {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE FICHE_ETAB_ID IS NULL"));
    }
    // Adds four counts: sheets, 'EN' entries, validated receipts and flags. None can be negative,
    // so 0 means that all four are empty.
    static long long RienDeKeep() {
        return Entier(QStringLiteral("SELECT (SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS) + (SELECT COUNT(*) FROM ECRITURES "
                                     "WHERE ORIGINE = 'EN') + (SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE "
                                     "DATE_VALIDATION IS NOT NULL) + (SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID "
                                     "LIKE '07500%')"));
    }
    QDate dateTravail_;
    QTemporaryDir dossier;
    Poste poste;
    // Must be declared before `installee`, which refers to it: members are built in this order and
    // destroyed in reverse.
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

TEST_F(FenetreFichesQuotidiennes, WizardPostsOnlyWhatWasPrinted) {
    TfrmVisuFichesQuotidiennes w;
    w.SetFormMode(qor::fmReadWrite);
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("En attente")));
    EXPECT_EQ(w.LignesDetail(), 2);
    EXPECT_TRUE(w.ActionEditer->isEnabled());

    TfrmAssistValidFicheQuotidienne a(w);
    a.GoToPage(2);
    EXPECT_FALSE(a.btNext->isEnabled());
    // The preview closed unprinted: nothing stays.
    qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), false});
    a.btEditerFQE->click();
    EXPECT_FALSE(a.btNext->isEnabled());
    // Checks both the window's state and the connection, since rows left uncommitted would not
    // show in the counts of RienDeKeep.
    EXPECT_FALSE(w.EditionEnCours());
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(RienDeKeep(), 0);
    // Printed, then "Précédent" back to this page: rolled back.
    qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), true});
    a.btEditerFQE->click();
    // On failure, prints the last dialog's text; Last() is asked for only when a message exists.
    ASSERT_TRUE(a.btNext->isEnabled()) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
    EXPECT_TRUE(w.EditionEnCours());
    EXPECT_EQ(Attente(), 2);  // another connection sees nothing yet
    // "Suivant" was enabled but not clicked, so the wizard is still on page 2; asking for the same
    // page again must roll back as a return to it does.
    a.GoToPage(2);
    EXPECT_FALSE(w.EditionEnCours());
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(RienDeKeep(), 0);
    // Printed, then "Terminer".
    a.btEditerFQE->click();
    a.btNext->click();
    a.btEnd->click();
    EXPECT_EQ(Attente(), 0);
    // Two receipts give a single entry, since they are posted together on one sheet.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'EN'")), 1);
    // The validation date is the work date set in SetUp, not the receipts' entry date of
    // 2018-06-14.
    EXPECT_EQ(Texte(QStringLiteral("SELECT MAX(DATE_VALIDATION) FROM ENCAISSEMENTS_COMPTABLES")), "2018-06-15");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID LIKE '07500%'")), 0);
    // The tree was filled before the posting, so it needs a refresh before the new sheet's node
    // can be selected.
    w.ActionActualiserExecute();
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("En attente")));
    EXPECT_EQ(w.LignesDetail(), 0);
    EXPECT_FALSE(w.ActionEditer->isEnabled());
    ASSERT_TRUE(w.ChoisirNoeud(QString::fromUtf8("FQE n° 1")));
    EXPECT_EQ(w.LignesDetail(), 2);
    // Reprinting is also offered on the establishment's node, not just on a sheet.
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("Etablissement 0750002B")));
    EXPECT_TRUE(w.ActionReediter->isEnabled());
}

// The window's own menu in the main menu bar: the run and the reprint before the refresh.
TEST_F(FenetreFichesQuotidiennes, OwnMenuHoldsTheRunAndTheReprintBeforeTheRefresh) {
    TfrmVisuFichesQuotidiennes w;
    ASSERT_FALSE(w.OwnMenus().isEmpty());
    EXPECT_EQ(w.OwnMenus()[0]->title(), QStringLiteral("Fiches quotidiennes"));
    // Compares pointers, so the menu must hold the window's own actions and not copies; mid(0, 3)
    // leaves any later items out of the check.
    EXPECT_EQ(w.OwnMenus()[0]->actions().mid(0, 3), (QList<QAction*>{w.ActionEditer, w.ActionReediter, w.ActionActualiser}));
}

TEST_F(FenetreFichesQuotidiennes, ReadOnlyUserCannotEdit) {
    TfrmVisuFichesQuotidiennes w;
    w.SetFormMode(qor::fmReadOnly);
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("En attente")));
    // Calls the method directly, so the refusal has to come from the method itself and not from a
    // disabled action. Two receipts are pending, so an empty node cannot be the reason.
    w.ActionEditerExecute();
    EXPECT_EQ(boite.Last().text,
              QString::fromUtf8("Votre profil ne vous permet pas d'éditer les Fiches Quotidiennes d'Encaissements."));
    // The count includes W_FLAGS, so a refused run must not leave a flag behind either.
    EXPECT_EQ(RienDeKeep(), 0);
}

}  // namespace
