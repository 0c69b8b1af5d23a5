// The slips window: only the kinds with parameters show; a run printed and committed through the
// wizard's steps leaves "En attente", a run whose preview closed unprinted, or one abandoned after
// printing, leaves every receipt waiting; read-only users cannot run slips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "ledrin/receipts/slips/ui/slips_window.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace receipts_test;
using namespace qor::ledrin::slips;

namespace {

// SetUp calls this before anything else, because the windows the tests build are Qt widgets and
// need the application object to exist first.
void app() { qor::testing::EnsureApplication("test_slips_window"); }

// Each test starts with two waiting receipts of 10 on kBanque, for an establishment that has a
// deposit account and a limit of 3 cheques. Both receipts therefore fit on one slip, and a
// complete run totals 20.
class FenetreBordereaux : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        // Has to come before the statements below: it empties BORDEREAUX_CHEQUES and puts back a
        // single "BANC" row that names neither a limit nor a deposit account.
        PreparerBase();
        Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, BIC, IBAN) VALUES "
                           "(991, '0750002B', '30004 00001 0000000001 12', 'BNPAFRPP', 'FR7630004000010000000001123')"));
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 991 WHERE ETABLISSEMENT_ID = '0750002B'"));
        // No WHERE is needed, as PreparerBase has just left one row in the table. The limit must
        // be above zero for the "BANC" tab to show.
        Sql(QStringLiteral("UPDATE BORDEREAUX_CHEQUES SET NB_CHEQUES_MAX = 3, COMPTE_DEPOT_ID = 991"));
        Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI) VALUES "
                           "(1, 'BNP', 'BNP PARIBAS', 'M', 1)"));
        Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (1, 'PAR', 'PARIS')"));
        // TearDown leaves this row in place, so IGNORE lets the next test run the same insert.
        Sql(QStringLiteral("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2018)"));
        // Gives ids 991901 and 991902, numbered 1 and 2. DATE_EDITION is not given, which is what
        // makes Attente count them; ETAB_ID 2 is the college.
        for (int i = 1; i <= 2; ++i)
            Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                               "MONTANT, TIREUR, BORDEREAU, AGENCE_BANCAIRE_ID, VILLE_BANCAIRE_ID) VALUES (%1, %2, 2, %3, 10, "
                               "'TIREUR', 'O', 1, 1)")
                    .arg(991900 + i)
                    .arg(i)
                    .arg(kBanque));
        // The window's constructor takes no data module, so the workstation's own is made the
        // global one before any test builds a window.
        qor::SetDmMain(poste.dm.get());
        // The second value decides how a preview ends without a user: true counts as printed,
        // false as closed unprinted. Tests switch it between runs.
        qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), true});
    }
    // The fixture's members are destroyed after TearDown, so the global pointer and the print
    // settings are reset while the data module and the folder they refer to still exist.
    void TearDown() override {
        qor::report::setHeadless(std::nullopt);
        qor::SetDmMain(nullptr);
        // PreparerBase inserts the establishments once per process and never resets them. The link
        // to account 991 is therefore cleared here, before the account itself is deleted.
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL WHERE ETABLISSEMENT_ID = '0750002B'"));
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_COMPTABLES"));
        Sql(QStringLiteral("DELETE FROM BORDEREAUX_CHEQUES"));
        Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 991"));
    }
    // Counts through the shared connection of Sql and not through the window's, so a run that is
    // numbered but not yet committed still counts as waiting.
    static long long Attente() {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE DATE_EDITION IS NULL"));
    }
    QTemporaryDir dossier;
    Poste poste;
    qor::ScriptedMessageDialog boite;
    // Built from boite, so it must be declared after it; it is then also destroyed first.
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace

TEST_F(FenetreBordereaux, RunPrintedThenCommitted) {
    TfrmVisuBordereaux w;
    w.SetFormMode(qor::fmReadWrite);
    EXPECT_EQ(w.TypesVisibles(), QStringList{QStringLiteral("BANC")});
    EXPECT_EQ(w.TypeCourant(), "BANC");
    ASSERT_TRUE(w.ChoisirNoeud(QString::fromLatin1(kCollege), std::nullopt));
    EXPECT_EQ(w.LignesDetail(), 2);
    EXPECT_TRUE(w.ActionEditer->isEnabled());

    // Closed unprinted: nothing kept.
    qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), false});
    // False means that the run has already been rolled back: nothing is held, no transaction stays
    // open and both receipts wait again. The caller has nothing to abandon.
    EXPECT_FALSE(w.EditerBordereaux());
    EXPECT_FALSE(w.EditionEnCours());
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Attente(), 2);
    // Printed, then abandoned (the wizard's "Précédent" or its closing).
    qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), true});
    // True leaves the transaction open with the run's numbers in it. Each successful call has to
    // be followed by TerminerEdition or AbandonnerEdition.
    ASSERT_TRUE(w.EditerBordereaux());
    EXPECT_TRUE(w.EditionEnCours());
    EXPECT_EQ(Attente(), 2);  // another connection still sees them waiting
    w.AbandonnerEdition();
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Attente(), 2);
    // Printed, then "Terminer".
    ASSERT_TRUE(w.EditerBordereaux());
    w.TerminerEdition();
    EXPECT_EQ(Attente(), 0);
    // The two discarded runs used up no number, so the first committed slip is number 1. Both
    // receipts carry it, as two cheques stay under the limit of 3.
    EXPECT_EQ(Entier(QStringLiteral("SELECT MAX(NUMERO_BORDEREAU) FROM ENCAISSEMENTS_COMPTABLES")), 1);
    w.ActionActualiserExecute();
    // The waiting node can still be chosen once it is empty; it then shows no line and "Editer" is
    // disabled.
    EXPECT_TRUE(w.ChoisirNoeud(QString::fromLatin1(kCollege), std::nullopt));
    EXPECT_EQ(w.LignesDetail(), 0);
    EXPECT_FALSE(w.ActionEditer->isEnabled());

    // The root lists the run with its total; the establishment, every printed receipt with its date.
    const auto titres = [&] {
        QStringList t;
        const auto* m = w.DBGrilleDetail->model();
        for (int c = 0; c < m->columnCount(); ++c) t << m->headerData(c, Qt::Horizontal).toString();
        return t;
    };
    const auto cellule = [&](int r, int c) {
        return w.DBGrilleDetail->model()->index(r, c).data().toString();
    };
    QTreeWidgetItem* racine = w.tvMaitre->topLevelItem(0);
    // Passing through the child makes the choice of the root a real change of current item; Qt
    // signals nothing when the item set is already the current one.
    w.tvMaitre->setCurrentItem(racine->child(0));
    w.tvMaitre->setCurrentItem(racine);
    EXPECT_EQ(w.lbTitreDetail->text(), QString::fromUtf8("Bordereaux édités"));
    EXPECT_EQ(titres(), (QStringList{QStringLiteral("Etablissement"), QString::fromUtf8("Date d'édition"),
                                     QStringLiteral("Montant")}));
    // The root has one row per run and not per receipt: two receipts of 10 in one run give one row
    // of 20.
    ASSERT_EQ(w.LignesDetail(), 1);
    EXPECT_EQ(cellule(0, 0), QString::fromLatin1(kCollege));
    // The expected date is read from the stored rows, so the comparison does not depend on the day
    // the test runs.
    EXPECT_EQ(cellule(0, 1), Texte(QStringLiteral("SELECT DATE_FORMAT(MAX(DATE_EDITION), '%d/%m/%Y') FROM ENCAISSEMENTS_COMPTABLES")));
    EXPECT_EQ(cellule(0, 2), qor::MontantToStr(qor::Currency::fromUnits(20)));
    EXPECT_EQ(w.lbValeurTotal->text(), qor::MontantToStr(qor::Currency::fromUnits(20)));
    w.tvMaitre->setCurrentItem(racine->child(0));
    EXPECT_EQ(w.lbTitreDetail->text(), QString::fromUtf8("Bordereaux édités par l'établissement ") + QString::fromLatin1(kCollege));
    EXPECT_EQ(titres(), (QStringList{QString::fromUtf8("Date d'édition"), QStringLiteral("Banque"),
                                     QStringLiteral("Ville bancaire"), QStringLiteral("Montant"), QStringLiteral("Tireur")}));
    // Here each receipt has its own row, while the total stays 20.
    ASSERT_EQ(w.LignesDetail(), 2);
    EXPECT_EQ(cellule(1, 1), QStringLiteral("BNP PARIBAS"));
    EXPECT_EQ(w.lbValeurTotal->text(), qor::MontantToStr(qor::Currency::fromUnits(20)));
    // The establishment's node is neither "En attente" nor a run, so there is nothing to print
    // from it, or to print again.
    EXPECT_FALSE(w.ActionEditer->isEnabled());
    EXPECT_FALSE(w.ActionReEditer->isEnabled());
}

TEST_F(FenetreBordereaux, ReadOnlyAndMissingParameters) {
    {
        // The block destroys this window before the parameters change and the second one is built.
        TfrmVisuBordereaux w;
        w.SetFormMode(qor::fmReadOnly);
        ASSERT_TRUE(w.ChoisirNoeud(QString::fromLatin1(kCollege), std::nullopt));
        // Called directly, so what is tested is the method's own refusal, whatever the state of
        // the button. It comes before any transaction is opened.
        w.ActionEditerExecute();
        EXPECT_EQ(boite.Last().text, QString::fromUtf8("Votre profil ne vous permet pas d'éditer les bordereaux."));
        EXPECT_FALSE(poste.dm->InTransaction());
        EXPECT_EQ(Attente(), 2);
    }
    // No kind with a limit: the window says so and closes.
    Sql(QStringLiteral("UPDATE BORDEREAUX_CHEQUES SET NB_CHEQUES_MAX = 0"));
    // A limit of 0 counts as no parameters. The check belongs to the constructor: the window is
    // already marked as closed before any other call.
    TfrmVisuBordereaux vide;
    EXPECT_TRUE(vide.TypesVisibles().isEmpty());
    EXPECT_TRUE(vide.ClosedAtOnce());
    EXPECT_TRUE(boite.Last().text.startsWith(QString::fromUtf8("Les paramètres concernant les bordereaux chèques")));
}

// The wizard: "Editer" lets the user go on only once the slips were printed; "Précédent" discards
// the printed run; "Terminer" commits it.
TEST_F(FenetreBordereaux, WizardSteps) {
    TfrmVisuBordereaux w;
    w.SetFormMode(qor::fmReadWrite);
    ASSERT_TRUE(w.ChoisirNoeud(QString::fromLatin1(kCollege), std::nullopt));
    TfrmAssistEditBordereaux a(w);
    a.GoToPage(1);
    // Entering the page prints nothing, so the way forward stays shut until a click on "Editer"
    // succeeds.
    EXPECT_FALSE(a.btNext->isEnabled());
    qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), false});
    a.btEditer->click();
    EXPECT_FALSE(a.btNext->isEnabled());
    qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), true});
    a.btEditer->click();
    EXPECT_TRUE(a.btNext->isEnabled());
    EXPECT_TRUE(w.EditionEnCours());
    // Entering this page discards a run still held, even one already printed. The click below
    // therefore has to number and print the receipts again.
    a.GoToPage(1);  // back on the "Editer" page
    EXPECT_FALSE(w.EditionEnCours());
    EXPECT_EQ(Attente(), 2);
    a.btEditer->click();
    a.btNext->click();
    // The commit happens on this last click, after which the other connection sees no receipt
    // waiting.
    a.btEnd->click();
    EXPECT_EQ(Attente(), 0);
}

namespace {

// The Farpi tab shows only when the agency uses Farpi slips and its Farpi account holds the row.
TEST_F(FenetreBordereaux, FarpiTabFollowsTheAgency) {
    Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB) VALUES "
                       "(992, '0750001A', '10071 75000 0000000002 34')"));
    // The limit of 5 and the deposit account 992, the same as the agency's FARPI_ID below, are
    // alike in both cases, so the flag alone decides whether the tab shows.
    Sql(QStringLiteral("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_CG_ID, TYPE_BORDEREAU, NB_CHEQUES_MAX, "
                       "COMPTE_DEPOT_ID) VALUES (992, %1, 'FARPI', 5, 992)").arg(kCaisse));
    struct Cas {
        const char* farpi;
        QStringList attendus;
    };
    const Cas cas[] = {{"O", {QStringLiteral("BANC"), QStringLiteral("FARPI")}}, {"N", {QStringLiteral("BANC")}}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.farpi);
        Sql(QStringLiteral("UPDATE AGENCES SET FARPI = '%1', FARPI_ID = 992 WHERE AGENCE_ID = '0750001A'")
                .arg(QString::fromLatin1(c.farpi)));
        // Built after the update, and anew for each case, because the visible kinds are settled
        // when the window is constructed.
        TfrmVisuBordereaux w;
        EXPECT_EQ(w.TypesVisibles(), c.attendus);
    }
    // TearDown deletes account 991 but not 992, and the agency's row outlives the test, so both
    // are put back here. The check above is an EXPECT, so a failed comparison does not skip this.
    Sql(QStringLiteral("UPDATE AGENCES SET FARPI = 'N', FARPI_ID = NULL WHERE AGENCE_ID = '0750001A'"));
    Sql(QStringLiteral("DELETE FROM BORDEREAUX_CHEQUES WHERE BORDEREAU_CHEQUE_ID = 992"));
    Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 992"));
}

}  // namespace
