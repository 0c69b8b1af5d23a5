// The session validation wizard on a real base: its pages, the validation itself with the numbers
// and dates it gives, its refusals, and the draft journal printed from it.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/session_validation.h"
#include "ledrin/ledger/ui/entry_list_window.h"
#include "ledrin/ledger/ui/register_ledger_windows.h"
#include "ledrin/ledger/ui/session_validation_wizard.h"
#include "framework/ui/main_form.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/report/report_output.h"
#include "support_ledger_ui.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_ui_test;
using ledger_test::Compte;
using ledger_test::Entier;

namespace {

// The text is parsed and the result dereferenced unchecked, so a caller must pass a well-formed
// amount with a point, such as "120.50". Starting from text keeps the cents out of floating point.
Currency euros(const char* texte) {
    return *Currency::parse(texte);
}

// Fixture giving each test its own Programme and a way to post balanced drafts. The exact counts
// in the tests (three numbers, one draft left, two lines in the list) hold only if the ledger
// starts without other entries.
class AssistantValidation : public ::testing::Test {
  protected:
    Programme programme;

    // A committed draft of general values: one debit and one credit line.
    void brouillard(const char* debit, const char* credit, const char* montant) {
        TdmEcritures e(programme.dm(), ledger_test::Agence());
        e.DebuterCreation();
        e.CreerEcritureBrouillard(QLatin1Char('G'), QStringLiteral("OC"));
        const auto agence = ledger_test::Agence();
        // The first argument chooses the side: false for this debit line, true for the credit line
        // below. Both take the same amount, so the entry balances.
        e.AjouterLigneSaisie(false, Compte(agence, debit), euros(montant), "Facture", 1, false,
                             QLatin1Char('G'));
        e.AjouterLigneSaisie(true, Compte(agence, credit), euros(montant), "Facture", 2, false,
                             QLatin1Char('G'));
        // Despite its name this ends the data entry and does not validate the session: the entry
        // stays a draft without a definitive number, which is what the wizard then looks for.
        e.ValiderSaisie(TdmEcritures::Creation, QStringLiteral("OC"), QStringLiteral("OC"));
    }
};

}  // namespace

TEST_F(AssistantValidation, RunsEndToEndNumberingAndDatingTheDrafts) {
    brouillard("6064", "4011", "120.50");
    brouillard("6068", "4011", "79.50");
    TfrmAssistValidSession w;

    // Page 1: general values only, the choice is fixed.
    EXPECT_TRUE(w.rbGenerales->isChecked());
    EXPECT_FALSE(w.rbInactives->isEnabled());
    // The wizard is never shown in this test, so isVisible() would be false for every widget.
    // isVisibleTo(&w) tells whether the panel would appear if the wizard were shown.
    EXPECT_FALSE(w.pnPassation->isVisibleTo(&w));

    // Page 2: no validation yet, from 1 January up to the working date.
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    EXPECT_EQ(w.lbValeursDate->text(), QStringLiteral("Validation des valeurs générales"));
    EXPECT_EQ(w.lbDerniereDate->text(), QString());
    EXPECT_TRUE(w.dtpValidation->isEnabled());
    EXPECT_EQ(w.dtpValidation->minimumDate(), QDate(2018, 1, 1));
    EXPECT_EQ(w.dtpValidation->maximumDate(), QDate(2018, 6, 15));
    // A date strictly inside the allowed range, and different from the working date of 15 June, so
    // the later checks can tell the chosen date from the default one.
    w.dtpValidation->setDate(QDate(2018, 6, 12));

    // Page 3: the draft journal of what will be validated, then "Terminer".
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(w.lbValeursConfirmation->text(),
              QStringLiteral("Validation des valeurs générales au 12/06/2018"));
    QTemporaryDir dossier;
    // Headless output writes the report into the temporary folder. The setting is global, so it is
    // reset right after the click, before the ASSERT that could leave the test early and pass it
    // on to the next one.
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    w.btBrouillardClick();
    report::setHeadless(std::nullopt);
    // The test does not rely on the report's file name: it lists the folder and requires exactly
    // one PDF.
    const QStringList pdf = QDir(dossier.path()).entryList({"*.pdf"});
    ASSERT_EQ(pdf.size(), 1);
    const QString texte = TextePdf(dossier.filePath(pdf.first()));
    for (const char* attendu : {"Académie : Paris", "Exercice : 2018", "Page n°1", "Le 15/06/2018",
                                "BROUILLARD DES ECRITURES DES VALEURS GENERALES", "INTITULE"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu;
    // The totals are the sums of the printed lines: 120.50 + 79.50 on each side.
    EXPECT_TRUE(texte.contains(QRegularExpression("TOTAL DEBIT\\s+200\\.00"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QRegularExpression("TOTAL CREDIT\\s+200\\.00"))) << texte.toStdString();

    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    EXPECT_TRUE(w.Succes());
    EXPECT_EQ(w.lbResultat->text(),
              QStringLiteral("La session de valeurs générales est validée au 12/06/2018"));
    EXPECT_FALSE(w.mmDAO->isVisibleTo(&w));
    // Entier reads one integer, so the comparison is made in SQL and gives 1 when it holds. Each
    // entry reads number@date#draft number: "1@2018-06-12#0" is definitive number 1, dated 12
    // June, its draft number back to 0. Ordering by ECRITURE_ID shows that numbers follow the
    // order of creation.
    EXPECT_EQ(
        Entier("SELECT GROUP_CONCAT(CONCAT(NUMERO_ECRITURE, '@', DATE_VALIDATION, '#', NUMERO_BROUILLARD) "
               "ORDER BY ECRITURE_ID SEPARATOR ' ') = '1@2018-06-12#0 2@2018-06-12#0' FROM ECRITURES"),
        1);
    // The validation must leave no flag behind, since a held one blocks the next session, as
    // HeldFlagLeavesEverythingAsItWas shows.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    EXPECT_TRUE(programme.box.Messages().empty());

    // The next session starts from that date and goes on with the numbers.
    brouillard("6064", "4011", "10");
    TfrmAssistValidSession suivant;
    suivant.btNextClick();
    // The lower bound is the last validation date itself, not the day after, so two sessions may
    // share a date.
    EXPECT_EQ(suivant.dtpValidation->minimumDate(), QDate(2018, 6, 12));
    EXPECT_EQ(suivant.lbDerniereDate->text(), QStringLiteral("mardi 12 juin 2018"));
    suivant.btNextClick();
    suivant.btEndClick();
    // The date was left alone, so the session takes the working date, 15 June, and the number goes
    // on from 1 and 2 to 3.
    EXPECT_EQ(Entier("SELECT MAX(NUMERO_ECRITURE) FROM ECRITURES WHERE DATE_VALIDATION = '2018-06-15'"), 3);
}

TEST_F(AssistantValidation, WorkingDateBeforeTheLastValidationKeepsPageTwo) {
    brouillard("6064", "4011", "10");
    // Inserted directly to stand for an entry already validated: it has number 40, draft number 0
    // and a date of 20 June. With the working date at 15 June, the permitted range would start
    // after its end.
    ledger_test::Sql(
        "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
        "VALEURS, DATE_VALIDATION, ORIGINE) VALUES (900001, '0750001A', 0, 40, 'G', '2018-06-20', 'OC')");
    TfrmAssistValidSession w;
    w.btNextClick();
    EXPECT_FALSE(w.dtpValidation->isEnabled());
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 1);
    EXPECT_EQ(programme.box.Last().text, msg::DateValidation);
}

TEST_F(AssistantValidation, HeldFlagLeavesEverythingAsItWas) {
    brouillard("6064", "4011", "10");
    // The flag is committed in its own transaction before the wizard starts, so the validation
    // finds it already held.
    programme.dm().StartTrans(true);
    programme.dm().PoserFlag("0750001A", "E");
    programme.dm().CommitTrans();
    TfrmAssistValidSession w;
    w.btNextClick();
    w.btNextClick();
    w.btEndClick();
    EXPECT_EQ(programme.box.Last().text, msg::FlagE);
    // The refusal still moves on to the result page, which then carries the failure text; the page
    // index alone does not mean success.
    EXPECT_EQ(w.pcReception->currentIndex(), 3);
    EXPECT_EQ(w.lbResultat->text(), msg::SessionNonValidee);
    // COALESCE counts a NULL number and a 0 alike as not validated; the single row is the draft
    // posted above.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE COALESCE(NUMERO_ECRITURE, 0) = 0"), 1);
    ledger_test::Sql("DELETE FROM W_FLAGS");
}

TEST_F(AssistantValidation, MainWindowActionAsksFirst) {
    RegisterLedgerWindows();
    ASSERT_TRUE(TMainForm::HasOpener("ActionValidationSession"));
    ASSERT_TRUE(TMainForm::HasOpener("ActionSaisieEcritures"));
    ASSERT_TRUE(TMainForm::HasOpener("ActionPlanComptable"));
    TMainForm f(ledrin::Program());
    // The provider supplies the establishment and the access mode that the menu rules use, so it
    // is set before RafraichirMenus; otherwise the action's state would not reflect them.
    f.SetMenuContextProvider([] {
        MenuContext in;
        in.session.etablissementId = in.session.agence = QStringLiteral("0750001A");
        in.accessMode = [](const QString&) { return fmReadWrite; };
        return in;
    });
    f.RafraichirMenus();
    QAction* action = f.Action("ActionValidationSession");
    ASSERT_TRUE(action && action->isEnabled());
    action->trigger();  // no draft: nothing opens
    EXPECT_EQ(programme.box.Last().text, QStringLiteral("Il n'y a pas d'écriture à valider"));
    EXPECT_EQ(programme.box.Last().kind, mtInformation);

    // Budget operations waiting: the question; No leaves the wizard closed.
    brouillard("6064", "4011", "10");
    ledger_test::Sql(
        "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM) VALUES (1, '0750001A')");
    // The answer is queued before the trigger because the question is asked, and answered, inside
    // that call.
    programme.box.QueueAnswer(mrNo);
    action->trigger();
    EXPECT_EQ(
        programme.box.Last().text,
        QStringLiteral("Il reste des écritures automatiques non validées.\rVoulez-vous continuer\u00a0?"));
    ledger_test::Sql("DELETE FROM OPERATIONS_BUDGETAIRES");
}

// After a session validation from the main window, the open entry list re-reads itself: the drafts
// just validated leave it without the user asking for a refresh.
TEST_F(AssistantValidation, OpenEntryListFollowsTheValidation) {
    RegisterLedgerWindows();
    brouillard("6064", "4011", "10");
    TfrmVisuEcritures liste;
    liste.SetFormMode(fmReadWrite);
    liste.SetVisuOptions(voSelectionner);
    // The list counts lines, not entries: one draft gives a debit row and a credit row.
    ASSERT_EQ(liste.dsGrilleVisu->rowCount(), 2);  // the draft's two lines
    TMainForm f(ledrin::Program());
    f.SetMenuContextProvider([] {
        MenuContext in;
        in.session.etablissementId = in.session.agence = QStringLiteral("0750001A");
        in.accessMode = [](const QString&) { return fmReadWrite; };
        return in;
    });
    f.RafraichirMenus();
    QAction* action = f.Action("ActionValidationSession");
    ASSERT_TRUE(action && action->isEnabled());
    bool valide = false;
    // trigger() blocks while the wizard is modal, so the steps are registered first and run from
    // inside it. The outcome is copied to a local variable for use after the wizard closes, and
    // the click on btCancel lets trigger() return.
    QuandModal<TfrmAssistValidSession>([&](TfrmAssistValidSession& w) {
        w.btNextClick();
        w.btNextClick();
        w.btEndClick();
        valide = w.Succes();
        w.btCancel->click();
    });
    action->trigger();
    ASSERT_TRUE(valide);
    // Lets pending events run, so a refresh posted to the list is done before its rows are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(liste.dsGrilleVisu->rowCount(), 0);
}

// The validation date may be typed, not only picked in the calendar: "12062018" makes the session's
// date, shown again in the field's long format once left.
TEST_F(AssistantValidation, ATypedDateIsTheSessionsDate) {
    brouillard("6064", "4011", "10");
    TfrmAssistValidSession w;
    w.show();
    w.activateWindow();
    // Keyboard focus needs an active window, so unlike the other tests this one shows the wizard
    // and waits.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    w.dtpValidation->setFocus();
    QApplication::processEvents();
    // Digits alone, without separators: 12, 06 and 2018 are read as day, month and year.
    QTest::keyClicks(w.dtpValidation, QStringLiteral("12062018"));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(w.lbValeursConfirmation->text(), QStringLiteral("Validation des valeurs générales au 12/06/2018"));
    EXPECT_EQ(w.dtpValidation->text(), QStringLiteral("mardi 12 juin 2018"));
}
