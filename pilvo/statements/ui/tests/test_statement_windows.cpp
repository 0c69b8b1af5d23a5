// The statement and history dialogs driven as a user would: the presentations offered by statement,
// the element list completed as one types, the refusals of the selections, printing every element
// followed by the recapitulation only when the statement was printed from the preview, a failed
// computation that shows its error and prints nothing, and the histories.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/statements/tests/statements_fixture.h"
#include "pilvo/statements/ui/history_window.h"
#include "pilvo/statements/ui/statement_window.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::statements;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_statement_windows"); }

// One connection, opened on first use and then shared by the tests of this program.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

class StatementWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        statements_test::CreerBudget(base());
        state = std::make_unique<ProgramState>();
        ASSERT_TRUE(dossier.isValid());
        // With true, the headless preview behaves as if the user had printed from it; the test of
        // a preview closed without printing passes false.
        report::setHeadless(report::HeadlessSettings{dossier.path(), true});
        precedent = SetApplicationErrorHandler([this](std::exception_ptr e) { erreurs << ExceptionText(e); });
    }
    void TearDown() override {
        // The handler installed by SetUp captures this fixture, so it must be replaced before the
        // fixture is destroyed.
        SetApplicationErrorHandler(precedent);
        report::setHeadless(std::nullopt);
        state.reset();
    }
    // The dumps the prints left, by name.
    QStringList imprimes() const {
        return QDir(dossier.path()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    }
    // Gives an empty string when the file cannot be opened. A check that some text is absent would
    // then pass, so it needs a check for present text on the same content beside it.
    QString contenu(const QString& nom) const {
        QFile f(QDir(dossier.path()).filePath(nom));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Sends real key presses because completer listens to textEdited, which setting the text from
    // code does not emit. Each key also replaces the part selected by the previous completion.
    // Only Latin-1 characters can be typed this way.
    static void taper(QComboBox* combo, const QString& texte) {
        for (QChar ch : texte) QTest::keyClick(combo->lineEdit(), ch.toLatin1());
    }

    std::unique_ptr<ProgramState> state;
    QTemporaryDir dossier;
    QStringList erreurs;
    ApplicationErrorHandler precedent;
    ScriptedMessageDialog box;
    // Built from box, so it must be declared after it; it is also destroyed first.
    ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(StatementWindows, PresentationsAndSelectionsFollowTheStatement) {
    TfrmEtatBudget f;
    EXPECT_EQ(f.rgPresentation->Nombre(), 3);
    // Position 1 of the shorter selection list, reported as 2 because the starting-with item is
    // missing.
    EXPECT_EQ(f.ChoixSelection(), 2);
    f.rgEtat->SetItemIndex(1);
    ASSERT_EQ(f.rgPresentation->Nombre(), 4);  // the account for revenue forecasts only
    f.rgPresentation->SetItemIndex(3);
    EXPECT_EQ(f.Niveau(), neCompte);
    // Going back to the credit openings removes the account item that was checked, so the
    // presentation must fall back to the service.
    f.rgEtat->SetItemIndex(0);
    EXPECT_EQ(f.rgPresentation->Nombre(), 3);
    EXPECT_EQ(f.Niveau(), neService);

    // The activity presentation offers the starting-with selection and its code entry.
    f.rgPresentation->SetItemIndex(2);
    EXPECT_EQ(f.rgSelect->Nombre(), 4);
    EXPECT_EQ(f.ChoixSelection(), 2);
    EXPECT_FALSE(f.txtCode->isEnabled());
    f.rgSelect->SetItemIndex(1);
    EXPECT_TRUE(f.txtCode->isEnabled());
    // The starting-with selection is active but its code is still empty.
    EXPECT_FALSE(f.btnOK->isEnabled());
    EXPECT_FALSE(f.cbLequel->isEnabled());
    EXPECT_TRUE(f.chbSautPage->isEnabled());
    f.rgSelect->SetItemIndex(3);
    EXPECT_EQ(f.ChoixSelection(), 3);
    EXPECT_FALSE(f.chbSautPage->isEnabled());
    EXPECT_TRUE(f.btnOK->isEnabled());
}

TEST_F(StatementWindows, TheElementListCompletesTheTypedCode) {
    TfrmEtatBudget f;
    f.show();
    f.rgSelect->SetItemIndex(0);
    EXPECT_FALSE(f.btnOK->isEnabled());
    ASSERT_EQ(f.cbLequel->count(), 4);  // AP, OPC, SRH, VE: the services of the lines in use
    f.cbLequel->setFocus();
    // "v" alone equals no code, so nothing is completed. At "ve" the code VE matches without
    // regard to case, and everything after position 2 becomes selected.
    taper(f.cbLequel, QStringLiteral("ve"));
    EXPECT_EQ(f.cbLequel->currentText(), QStringLiteral("VE - Vie de l'élève"));
    EXPECT_EQ(f.cbLequel->lineEdit()->selectedText(), QStringLiteral(" - Vie de l'élève"));
    EXPECT_EQ(f.cbLequel->ElementChoisi(), 2);
    EXPECT_TRUE(f.btnOK->isEnabled());
    // A code that is no line's: no element, OK refused.
    f.cbLequel->lineEdit()->clear();
    taper(f.cbLequel, QStringLiteral("v"));
    // The current index may still point at VE, but the field now reads "v", and that difference is
    // what makes the result -1.
    EXPECT_EQ(f.cbLequel->ElementChoisi(), -1);
    EXPECT_FALSE(f.btnOK->isEnabled());
}

TEST_F(StatementWindows, RefusedSelectionsSayWhy) {
    {
        TfrmEtatBudget f;
        f.rgPresentation->SetItemIndex(2);
        f.rgSelect->SetItemIndex(1);
        QTest::keyClicks(f.txtCode, QStringLiteral("0z"));  // typed in lower case, kept in capitals
        EXPECT_EQ(f.txtCode->text(), QStringLiteral("0Z"));
        // OK depends on the presence of a text; whether an activity starts with it is looked up
        // when OK is clicked.
        ASSERT_TRUE(f.btnOK->isEnabled());
        f.btnOK->click();
        EXPECT_EQ(box.Last().text, QStringLiteral("Pas d'activité concernée."));
    }
    {
        TfrmEtatBudget f;
        f.rgSelect->SetItemIndex(0);
        // click() does nothing on a disabled button, so it is enabled by hand to reach the check
        // inside ok().
        f.btnOK->setEnabled(true);  // as after a line chosen then its text changed by hand
        f.btnOK->click();
        EXPECT_EQ(box.Last().text, QStringLiteral("Vous n'avez pas choisi d'élément."));
    }
    EXPECT_TRUE(imprimes().isEmpty());
    // Refusals are messages to the user and must not pass through the error handler.
    EXPECT_TRUE(erreurs.isEmpty());
}

TEST_F(StatementWindows, EveryElementPrintedFromThePreviewIsFollowedByTheRecapitulation) {
    TfrmEtatBudget f;
    // A new dialog already stands on the service presentation and "L'ensemble", the selection that
    // asks for the recapitulation.
    f.btnOK->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const QStringList faits = imprimes();
    ASSERT_EQ(faits.size(), 2) << faits.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(faits[0].contains(QStringLiteral("Etat_des_ouvertures")));
    // Leaves out the start of the word, so the check does not depend on how its accented letter
    // appears in the file name.
    EXPECT_TRUE(faits[1].contains(QStringLiteral("capitulatif")));
    const QString detail = contenu(faits[0]);
    EXPECT_TRUE(detail.contains(QStringLiteral("ETATS DES OUVERTURES DE CREDITS DU BUDGET EXECUTOIRE PAR SERVICE")));
    // The general total belongs to the recapitulation, so its absence here and its presence below
    // tell the two documents apart.
    EXPECT_FALSE(detail.contains(QStringLiteral("TOTAL GENERAL")));
    const QString recap = contenu(faits[1]);
    EXPECT_TRUE(recap.contains(QStringLiteral("RECAPITULATIF DES OUVERTURES DE CREDITS DU BUDGET EXECUTOIRE PAR SERVICE")));
    EXPECT_TRUE(recap.contains(QStringLiteral("TOTAL GENERAL")));
    EXPECT_TRUE(erreurs.isEmpty());
}

TEST_F(StatementWindows, AStatementClosedWithoutPrintingHasNoRecapitulation) {
    // Replaces the settings made by SetUp, keeping the same folder; TearDown clears them as usual.
    report::setHeadless(report::HeadlessSettings{dossier.path(), false});
    TfrmEtatBudget f;
    f.btnOK->click();
    const QStringList faits = imprimes();
    // The previewed statement leaves its dump even when not printed, so one file is expected
    // rather than none.
    ASSERT_EQ(faits.size(), 1);
    EXPECT_TRUE(faits[0].contains(QStringLiteral("Etat_des_ouvertures")));
}

TEST_F(StatementWindows, AFailedComputationShowsTheErrorAndPrintsNothing) {
    // The revenue statement by account: its lines read, but the recapitulation's elements cannot be
    // (their label column is gone), so neither document prints.
    TfrmEtatBudget f;
    f.rgEtat->SetItemIndex(1);
    f.rgPresentation->SetItemIndex(3);
    ASSERT_EQ(f.ChoixSelection(), 2);
    // Renamed after the dialog has loaded its element list, so that the failure happens during the
    // click.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("ALTER TABLE COMPTES_REFERENCES RENAME COLUMN LIBELLE TO LIBELLE_ABSENT");
    f.btnOK->click();
    // Restored before any assertion, because a failing ASSERT leaves the test at once and would
    // keep the column renamed for the tests that follow.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("ALTER TABLE COMPTES_REFERENCES RENAME COLUMN LIBELLE_ABSENT TO LIBELLE");
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_TRUE(erreurs[0].contains(QStringLiteral("LIBELLE"))) << erreurs[0].toStdString();
    EXPECT_TRUE(imprimes().isEmpty());
    // The exception leaves ok() before accept() is reached.
    EXPECT_NE(f.result(), QDialog::Accepted);

    TfrmHistorique h;
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE CODES_OPERATIONS TO CODES_OPERATIONS_ABSENTE");
    h.btnOK->click();
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE CODES_OPERATIONS_ABSENTE TO CODES_OPERATIONS");
    // The count includes the error of the statement dialog above, so the history adds exactly one.
    EXPECT_EQ(erreurs.size(), 2);
    EXPECT_TRUE(imprimes().isEmpty());
}

TEST_F(StatementWindows, EmptyStatementsSayThereIsNothingToPrint) {
    // Leaves the budget without operations; SetUp creates it again for the next test.
    base().Execute("DELETE FROM LIGNES_OPERATIONS");
    TfrmEtatBudget f;
    f.rgSelect->SetItemIndex(2);  // the recapitulation
    f.btnOK->click();
    EXPECT_EQ(box.Last().text, QStringLiteral("Aucune donnée à imprimer."));
    EXPECT_NE(f.result(), QDialog::Accepted);  // stays open
    // Position 1 is "L'ensemble", whose message differs from the recapitulation's. It is tried
    // second because that selection closes the dialog even when there is nothing to print, while
    // an empty recapitulation keeps it open.
    f.rgSelect->SetItemIndex(1);
    f.btnOK->click();
    EXPECT_EQ(box.Last().text, QStringLiteral("Aucune donnée à imprimer pour les éléments sélectionnées."));
    EXPECT_TRUE(imprimes().isEmpty());
}

TEST_F(StatementWindows, HistoriesOfOneServiceAndOfTheRevenues) {
    {
        TfrmHistorique h;
        h.rgSelect->SetItemIndex(0);
        EXPECT_FALSE(h.btnOK->isEnabled());
        h.show();
        h.cbLequel->setFocus();
        // The list completes at the third letter, when the text equals the code OPC, and this is
        // what enables OK.
        taper(h.cbLequel, QStringLiteral("opc"));
        ASSERT_TRUE(h.btnOK->isEnabled());
        h.btnOK->click();
    }
    {
        TfrmHistorique h;
        // Changing the history returns the selection to "L'ensemble", so OK can be clicked without
        // choosing a service.
        h.rgHistorique->SetItemIndex(1);
        h.btnOK->click();
    }
    // Sorted by file name rather than by time of printing; the credit openings come before the
    // revenue forecasts in both orders.
    const QStringList faits = imprimes();
    ASSERT_EQ(faits.size(), 2);
    const QString opc = contenu(faits[0]);
    EXPECT_TRUE(opc.contains(QStringLiteral("HISTORIQUES DES OUVERTURES DE CREDITS DU BUDGET EXECUTOIRE POUR UN SERVICE")));
    EXPECT_TRUE(opc.contains(QStringLiteral("I.O.")));
    // Another service's heading must be missing, which shows that the chosen service reached the
    // computation.
    EXPECT_FALSE(opc.contains(QStringLiteral("AP - Activités")));
    const QString recettes = contenu(faits[1]);
    EXPECT_TRUE(recettes.contains(QStringLiteral("HISTORIQUES DES PREVISIONS DE RECETTES DU BUDGET EXECUTOIRE PAR SERVICE")));
    EXPECT_TRUE(recettes.contains(QStringLiteral("7067")));
}

// Each dialog's Aide button opens its own help page.
TEST_F(StatementWindows, EachDialogsAideOpensItsHelpPage) {
    QMdiArea zone;
    MdiChildWindowHost hote(&zone, nullptr, 5);
    QList<int> pages;
    // Records the page numbers instead of opening any help.
    hote.SetHelpFunction([&](int p) { pages << p; });
    ChildWindowHost* avant = SetChildWindowHost(&hote);
    {
        TfrmEtatBudget f;
        f.btnAide->click();
    }
    {
        TfrmHistorique h;
        h.btnAide->click();
    }
    // The earlier host is put back before `hote` goes out of scope, so that no pointer to a
    // destroyed object stays registered.
    SetChildWindowHost(avant);
    // Checks the order as well as the values: the statement dialog asks for 291 and then the
    // history dialog for 292.
    EXPECT_EQ(pages, (QList<int>{291, 292}));
    EXPECT_TRUE(erreurs.isEmpty());
    EXPECT_TRUE(imprimes().isEmpty());
}
