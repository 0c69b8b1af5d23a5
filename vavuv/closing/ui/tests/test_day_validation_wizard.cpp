// "Validation de journée" as the régisseur drives it: with nothing to print, "Suivant" leads straight
// to the confirmation and "Terminer" commits the day; with slips and a sub-journal, "Suivant" waits
// for each print to complete (a preview closed unprinted keeps it disabled), and quitting on the
// sub-journal's page leaves every operation pending.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "framework/transaction_guard.h"
#include "platform/report/report_output.h"
#include "vavuv/closing/ui/day_validation_wizard.h"
#include "vavuv/posting/tests/support_regies.h"

using namespace regies_test;
using qor::vavuv::closing::TDocumentsJournee;
using qor::vavuv::closing::TfrmAssistantValiJournee;

namespace {

// Static, like its arguments, because Qt allows one application per process and refers to argc for
// as long as it lives.
QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

// Runs before the fixture's rows are built and again after the test, so what an interrupted run
// left behind does not disturb the counts.
void Vider() {
    EffacerValidations();
    ViderRegies();
}

// Prepares a cash office with exactly one pending operation, so a committed day shows as one day
// and none pending, and an abandoned one as no day and one pending.
class Assistant : public RegiesBase {
  protected:
    Poste poste;
    // Answers the message boxes from a queue and records their texts, so no test waits for a user.
    // It is declared before portee, which refers to it and must be destroyed first.
    qor::ScriptedMessageDialog boite;
    std::unique_ptr<qor::ScopedMessageDialog> portee;
    // The old rows are cleared before the base's set-up, and the globals are set before the
    // operation is posted and any wizard is built.
    void SetUp() override {
        app();
        Vider();
        RegiesBase::SetUp();
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
        RegieCourante() = Regie();
        portee = std::make_unique<qor::ScopedMessageDialog>(boite);
        // One pending operation: the cash float received (group 11: cash debit, 544 credit) with its two lines.
        Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, VAVUV_COMPTE_ID, "
                           "MOYEN_REGLEMENT_REFERENCE_ID, CODE, LIBELLE) VALUES (993800010, %1, %1, %2, 'NUMER', 'NUM', 'Numéraire')")
                .arg(kRegie).arg(Compte(531)));
        qor::vavuv::posting::TdmRegiesMod m(*poste.dm, Contexte(), Regie());
        // The operation, its two movements and its detail lines are committed together. The commit
        // must precede the wizard, whose rollback would otherwise take the operation with it.
        qor::TransactionGuard t(*poste.dm);
        const auto op = m.CreerOperation(11, 110, 0);
        // Debit and credit are both 12, which keeps the books balanced for the check that ends the
        // tests.
        m.MouvementerCompte(Compte(531), qor::vavuv::posting::kMoyenDebit, Currency::fromUnits(12), op);
        m.MouvementerCompte(Compte(544), qor::vavuv::posting::kCompteCredit, Currency::fromUnits(12), op);
        db::Run(poste.dm->MyConnection(),
                QStringLiteral("INSERT INTO AUTRES_OPERATIONS_REGIES (AUTRE_OPERATION_VAVUV_ID, OPERATION_VAVUV_ID) VALUES (993800001, :op)"),
                {{QStringLiteral("op"), static_cast<long long>(op)}});
        // The two detail lines mirror the movements: the debit of 12 names the means, the credit
        // of 12 names the account.
        db::Run(poste.dm->MyConnection(),
                QStringLiteral("INSERT INTO LIGNES_AUTRES_OPERATIONS (LIGNE_AUTRE_OPERATION_ID, AUTRE_OPERATION_VAVUV_ID, "
                               "MOYEN_REGLEMENT_VAVUV_ID, VAVUV_COMPTE_ID, MONTANT_DEBIT, MONTANT_CREDIT) VALUES (993800002, 993800001, "
                               "993800010, NULL, 12, 0), (993800003, 993800001, NULL, :c, 0, 12)"),
                {{QStringLiteral("c"), static_cast<long long>(Compte(544))}});
        t.Commit();
    }
    // The scripted dialogs are withdrawn first. The detail lines go before the operation they
    // refer to, and the general clearing comes after both.
    void TearDown() override {
        portee.reset();
        Sql(QStringLiteral("DELETE L FROM LIGNES_AUTRES_OPERATIONS L WHERE AUTRE_OPERATION_VAVUV_ID = 993800001"));
        Sql(QStringLiteral("DELETE FROM AUTRES_OPERATIONS_REGIES WHERE AUTRE_OPERATION_VAVUV_ID = 993800001"));
        Vider();
        qor::SetDmMain(nullptr);
    }
    static long long jours() { return Entier(QStringLiteral("SELECT COUNT(*) FROM JOURNEES WHERE VAVUV_ID = %1").arg(kRegie)); }
    // Pending means a null JOURNEE_ID; an operation carrying 0 is not counted.
    static long long enAttente() {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_REGIES WHERE VAVUV_ID = %1 AND JOURNEE_ID IS NULL").arg(kRegie));
    }
};

}  // namespace

TEST_F(Assistant, NothingToPrintLeadsToTheConfirmationAndTerminerCommitsTheDay) {
    QTemporaryDir journal;
    // The log goes to a temporary folder so that the lines counted at the end come from this test
    // alone.
    qor::TServerLog& log = qor::dmMain()->ServerLogClient();
    log.SetFileName(journal.filePath(QStringLiteral("vavuv.log")));
    log.SetActive(true);
    TfrmAssistantValiJournee w;
    w.setWindowTitle(QStringLiteral("Validation de journée"));
    // Neither slips nor a sub-journal to print.
    w.SetDocuments(TDocumentsJournee{[] { return false; }, {}, [] { return false; }, {}});
    ASSERT_TRUE(w.DataModule().ControlerPrealables());
    ASSERT_TRUE(w.Preparer());
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    w.btNextClick();
    // Pages 1 (slips) and 2 (sub-journal) are skipped because both documents report nothing to
    // print.
    EXPECT_EQ(w.pcReception->currentIndex(), 3);
    // The wizard is never shown, so isVisible() would be false for any button; isVisibleTo asks
    // whether it would appear with its window.
    EXPECT_TRUE(w.btEnd->isVisibleTo(&w));
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 4);
    // On failure the text of the last message box is added, which usually tells why the day was
    // refused.
    EXPECT_EQ(w.lbResultat->text(), QStringLiteral("La validation de journée est correctement effectuée."))
        << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
    EXPECT_EQ(jours(), 1);
    EXPECT_EQ(enAttente(), 0);
    // The day is marked as having no sub-journal.
    EXPECT_EQ(Texte(QStringLiteral("SELECT JD_EDITE FROM JOURNEES WHERE VAVUV_ID = %1").arg(kRegie)), QStringLiteral("N"));
    // The validation is logged once.
    const QString fait = qor::dmMain()->GetMessageTexte(610);
    int lignes = 0;
    // Searches for the text of the message itself, so rewording it does not break the count.
    for (const QString& ligne : qor::log::LogFile(log.LogFilePath()).ReadLines()) lignes += ligne.contains(fait) ? 1 : 0;
    // Logging stops before the temporary folder is removed at the end of the test.
    log.SetActive(false);
    EXPECT_EQ(lignes, 1);
    qor::testing::ExpectBooksBalanced(Base());
}

// The day's own sub-journal (its cash movement makes a table by means): its page shows, "Suivant"
// waits for the print, which reads the day inside the validation's transaction; a preview closed
// unprinted keeps it disabled; "Terminer" commits a day whose sub-journal is kept.
TEST_F(Assistant, TheDaysSubJournalMustBePrintedBeforeSuivant) {
    QTemporaryDir dossier;
    // The false makes a preview end without printing; the true set further down makes it print
    // into the folder.
    qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), false});
    TfrmAssistantValiJournee w;
    w.setWindowTitle(QStringLiteral("Validation de journée"));
    // SetDocuments is not called here, so the wizard works with its own slips and sub-journal.
    ASSERT_TRUE(w.Preparer());
    w.btNextClick();
    // The cash float brings no slip, so page 1 is skipped and the sub-journal's page comes first.
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_FALSE(w.btNext->isEnabled());
    w.btEditeJourDivClick();  // closed unprinted
    EXPECT_FALSE(w.btNext->isEnabled());
    qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), true});
    w.btEditeJourDivClick();
    // The setting is global, so it is removed as soon as the print is done and does not reach the
    // other tests.
    qor::report::setHeadless(std::nullopt);
    EXPECT_TRUE(w.btNext->isEnabled());
    QString texte;
    // All text files of the folder are joined, so the test does not depend on the name given to
    // the print.
    for (const QString& f : QDir(dossier.path()).entryList({QStringLiteral("*.txt")})) {
        QFile fichier(QDir(dossier.path()).filePath(f));
        if (fichier.open(QIODevice::ReadOnly)) texte += QString::fromUtf8(fichier.readAll());
    }
    EXPECT_TRUE(texte.contains(QStringLiteral("JOURNAL DIVISIONNAIRE N°1 au 15/06/2018")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Par moyens de règlements :")));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    w.btEndClick();
    EXPECT_EQ(w.lbResultat->text(), QStringLiteral("La validation de journée est correctement effectuée."));
    // "O" records a kept sub-journal, where the test without documents expects "N".
    EXPECT_EQ(Texte(QStringLiteral("SELECT JD_EDITE FROM JOURNEES WHERE VAVUV_ID = %1").arg(kRegie)), QStringLiteral("O"));
    qor::testing::ExpectBooksBalanced(Base());
}

// Both documents are stand-alone lambdas that count their calls and return imprime, captured by
// reference, so the test decides at each click whether the print completed.
TEST_F(Assistant, EachPrintMustCompleteBeforeSuivantAndQuittingRollsTheDayBack) {
    int bordereaux = 0, journaux = 0;
    bool imprime = false;
    {
        // The inner block destroys the wizard before the final checks, which must see the base as
        // quitting left it.
        TfrmAssistantValiJournee w;
        w.setWindowTitle(QStringLiteral("Validation de journée"));
        w.SetDocuments(TDocumentsJournee{[] { return true; }, [&] { ++bordereaux; return imprime; }, [] { return true; },
                                         [&] { ++journaux; return imprime; }});
        ASSERT_TRUE(w.Preparer());
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 1);
        EXPECT_FALSE(w.btNext->isEnabled());
        w.btVisualiserClick();  // the preview closed unprinted
        EXPECT_FALSE(w.btNext->isEnabled());
        // The second click on the same page completes the print and releases "Suivant"; the page's
        // state is not fixed by the first failure.
        imprime = true;
        w.btVisualiserClick();
        EXPECT_TRUE(w.btNext->isEnabled());
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 2);
        EXPECT_FALSE(w.btNext->isEnabled());
        // The day's documents read the day being built.
        EXPECT_EQ(db::ScalarInteger(poste.dm->MyConnection(), QStringLiteral("SELECT COUNT(*) FROM JOURNEES WHERE VAVUV_ID = :r"),
                                    {{QStringLiteral("r"), kRegie}}),
                  1);
        imprime = false;
        w.btEditeJourDivClick();
        EXPECT_FALSE(w.btNext->isEnabled());
        // Quitting asks for confirmation; the answer must be queued before reject() is called.
        boite.QueueAnswer(qor::mrYes);
        w.reject();
        EXPECT_EQ(w.result(), qor::mrCancel);
    }
    EXPECT_EQ(bordereaux, 2);
    EXPECT_EQ(journaux, 1);
    // The day counted as 1 inside the transaction is gone, and the operation is pending again: 0
    // days, 1 pending.
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(jours(), 0);
    EXPECT_EQ(enAttente(), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Assistant, NothingPendingTellsAndOpensNothing) {
    // A JOURNEE_ID of 0 is enough for the operation to stop being pending, without deleting it.
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = 0 WHERE VAVUV_ID = %1").arg(kRegie));
    EXPECT_EQ(TfrmAssistantValiJournee::ShowCreateModal(QStringLiteral("Validation de journée")), 0);
    ASSERT_EQ(boite.Messages().size(), 1u);
    // Only the first 30 characters are compared, so a text completed further on still matches.
    EXPECT_EQ(boite.Last().text.left(30), poste.dm->GetMessageTexte(607).left(30));
    // Puts the operation back as the set-up left it.
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = NULL WHERE VAVUV_ID = %1").arg(kRegie));
}
