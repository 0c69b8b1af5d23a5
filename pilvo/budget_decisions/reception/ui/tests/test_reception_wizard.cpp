// The budget reception wizard on the base, prints in the headless mode: the provisional budget skips
// the letter page both ways; the executory budget keeps "Suivant" disabled on the letter page until
// the letter printed; "Terminer" takes the budget in; the budget-lines print and the letter read back
// with pdftotext; cancelling asks and removes the extracted files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/budget_decisions/reception/tests/reception_fixture.h"
#include "pilvo/budget_decisions/reception/ui/reception_wizard.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::budget_reception;
using namespace qor::testing;
using namespace reception_test;

namespace {

void app() { qor::testing::EnsureApplication("test_reception_wizard"); }

// Runs pdftotext with its output on stdout and collapses each run of white space to one space, so
// the expected texts can be written without regard to the column widths. A run past 60 seconds or
// a non-zero exit code gives an empty string, which the caller then sees as a missing text.
QString texte(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Each test gets its own program state, scripted message box and temporary folder. Below that
// folder, "tables" and "arrivee" serve to build the archive, "travail" is the wizard's work folder
// and "pdf" receives the prints.
class Assistant : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        auto& b = state->dm->MyConnection();
        // With the foreign keys unchecked, the tables can be emptied in whatever order the list
        // gives. The setting belongs to this connection, which the tests go on using, so it is put
        // back right after the loop.
        b.Execute("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"LIGNES_OPERATIONS", "OPERATIONS_DBM", "OPERATIONS", "OPERATIONS_BI", "DBM", "IMPUTATIONS",
                              "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES", "COMPTES_REFERENCES"})
            b.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        b.Execute("SET FOREIGN_KEY_CHECKS = 1");
        // IGNORE leaves a row 1 that is already there as it is; 2024 is written only where that
        // row was missing.
        b.Execute("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2024)");
        b.Execute("UPDATE CONSTANTES SET NOMENCLATURE_REFERENCE = 'N'");
        // The second setting tells whether the preview ends in a print: true prints into the
        // folder, false stands for a preview closed without printing.
        report::setHeadless(report::HeadlessSettings{racine.filePath(QStringLiteral("pdf")), true});
        QDir().mkpath(racine.filePath(QStringLiteral("pdf")));
    }
    void TearDown() override {
        // The headless mode is set outside the fixture's own state, so it has to be reset here or
        // it would carry over to the next test.
        report::setHeadless(std::nullopt);
        // A transaction that a test left open is undone while the connection still exists, before
        // the state is released.
        if (state->dm->InTransaction()) state->dm->Rollback();
        state.reset();
    }
    // Builds the archive in the arrival folder and returns that folder, which is what
    // ChoisirDossier takes. The file name carries 0750001A and 2024 whatever the archive holds, so
    // a test can make the content disagree with the name.
    QString dossier(bool executoire, const Archive& a = Archive{}) {
        const QString d = racine.filePath(QStringLiteral("arrivee"));
        QDir().mkpath(d);
        Construire(a, racine.filePath(QStringLiteral("tables")),
                   QDir(d).filePath(NomArchive(QStringLiteral("0750001A"), 2024, executoire)));
        return d;
    }
    QString dernierPdf() {
        QDir d(racine.filePath(QStringLiteral("pdf")));
        // QDir::Time sorts the newest file first, so first() is the latest print.
        QStringList l = d.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        return l.isEmpty() ? QString() : texte(d.filePath(l.first()));
    }
    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog messages;
    // The scope holds on to the message box declared above it. Members are built in order and
    // destroyed in reverse, so it has to stay after messages.
    ScopedMessageDialog scope{messages};
    QTemporaryDir racine;
};

TEST_F(Assistant, TheProvisionalBudgetSkipsTheLetterPage) {
    // The wizard is a local built on state->dm, so it is gone before TearDown releases the state.
    TfrmAssistRecepPrepaBud w(*state->dm, state->Context(), racine.filePath(QStringLiteral("travail")));
    EXPECT_FALSE(w.btSuivant->isEnabled());
    w.ChoisirDossier(dossier(false));
    ASSERT_TRUE(w.btSuivant->isEnabled());
    w.Suivant();
    // The pages count from 0: folder, letter, print, launch, end. A provisional budget goes from 0
    // straight to 2, and back the same way.
    EXPECT_EQ(w.Page(), 2);
    w.Precedent();
    EXPECT_EQ(w.Page(), 0);
    w.Suivant();
    w.Imprimer();
    const QString t = dernierPdf();
    EXPECT_TRUE(t.contains(QStringLiteral("BUDGET EN COURS DE RECEPTION"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL GENERAL 5 000.50")));
    EXPECT_TRUE(t.contains(QStringLiteral("Prévisions de recettes")));
    w.Suivant();
    EXPECT_EQ(w.Page(), 3);
    // This wizard is not shown, so isVisible() would be false for every button; isHidden() tells
    // that this one was hidden explicitly.
    EXPECT_TRUE(w.btSuivant->isHidden());
    w.Terminer();
    EXPECT_EQ(w.Page(), 4);
    EXPECT_EQ(w.lbFin->text(), "La réception du budget provisoire est terminée.");
    EXPECT_EQ(db::ScalarInteger(state->dm->MyConnection(), "SELECT COUNT(*) FROM IMPUTATIONS"), 3);
}

TEST_F(Assistant, TheExecutoryBudgetNeedsItsLetterFirst) {
    const QString travail = racine.filePath(QStringLiteral("travail"));
    {
        TfrmAssistRecepPrepaBud w(*state->dm, state->Context(), travail);
        w.ChoisirDossier(dossier(true));
        w.Suivant();
        ASSERT_EQ(w.Page(), 1);
        EXPECT_FALSE(w.btSuivant->isEnabled());
        // Opening the preview is not enough: only a letter really printed may enable "Suivant", so
        // the same call is tried first without a print and then with one.
        report::setHeadless(report::HeadlessSettings{racine.filePath(QStringLiteral("pdf")), false});
        w.EditerLettre();  // the preview closed without printing
        EXPECT_FALSE(w.btSuivant->isEnabled());
        report::setHeadless(report::HeadlessSettings{racine.filePath(QStringLiteral("pdf")), true});
        w.EditerLettre();
        EXPECT_TRUE(w.btSuivant->isEnabled());
        EXPECT_TRUE(w.lbLettre->text().startsWith(QStringLiteral("Vous avez édité la lettre")));
        const QString t = dernierPdf();
        EXPECT_TRUE(t.contains(QStringLiteral("OBJET : Budget de l'établissement"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("le budget exécutoire de l'établissement pour l'exercice 2024 à la date du "
                                              "15/03/2024.")));
        // Cancelling asks, then the extracted files go.
        EXPECT_FALSE(QDir(travail).entryList(QDir::Files).isEmpty());
        // The answer has to be queued before reject(), which asks its question during the call.
        messages.QueueAnswer(mrYes);
        w.reject();
        // Checked while the wizard still exists, so it is the cancelling, not the destructor, that
        // must have removed the files.
        EXPECT_TRUE(QDir(travail).entryList(QDir::Files).isEmpty());
    }
    EXPECT_EQ(db::ScalarInteger(state->dm->MyConnection(), "SELECT COUNT(*) FROM IMPUTATIONS"), 0);
}

// The print of the lines being received: each page under the header with the establishment's name,
// the local authority and the page number; the expenses without the account column; a code left out
// where the line before has it with the codes before it, all of them again at the top of a page.
TEST_F(Assistant, TheBudgetLinesPrintLaysOutItsPagesAndColumns) {
    Archive a;
    // The values are service, domain, activity, account and amount. AP adds up to 1000.50 + 100 +
    // 50 = 1150.50, and SRH brings the general total to 5150.50. The revenue lines stay those of
    // the default archive.
    a.depenses = {{"AP", "PEDA", "13LAB", "", "1000.50"}, {"AP", "PEDA", "13LAB", "6061", "100"},
                  {"AP", "VS", "13LAB", "", "50"}, {"SRH", "", "", "", "4000"}};
    TfrmAssistRecepPrepaBud w(*state->dm, state->Context(), racine.filePath(QStringLiteral("travail")));
    w.ChoisirDossier(dossier(false, a));
    ASSERT_TRUE(w.btSuivant->isEnabled()) << messages.Last().text.toStdString();
    w.Suivant();
    w.Imprimer();
    QDir d(racine.filePath(QStringLiteral("pdf")));
    const QStringList fichiers = d.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(fichiers.isEmpty());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), d.filePath(fichiers.first()), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // The pages are split on the form feed before the spaces are collapsed, since simplified()
    // would turn the form feed into a space; that is why texte() is not used here.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (QString& page : pages) page = page.simplified();
    pages.removeAll(QString());
    ASSERT_EQ(pages.size(), 2) << pages.join(QStringLiteral("\n---\n")).toStdString();
    const QString nom = db::ScalarString(state->dm->MyConnection(),
                                         "SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'").trimmed();
    for (int i = 0; i < 2; ++i) {
        const QString& page = pages[i];
        for (const QString& attendu : {QStringLiteral("BUDGET EN COURS DE RECEPTION"), QStringLiteral("Etablissement : 0750001A ") + nom,
                                       QStringLiteral("REGION : ILE DE FRANCE"), QStringLiteral("Page : %1").arg(i + 1),
                                       QStringLiteral("Exercice : 2024")})
            EXPECT_TRUE(page.contains(attendu)) << i << " " << attendu.toStdString() << "\n" << page.toStdString();
    }
    const QString& depenses = pages[0];
    EXPECT_TRUE(depenses.contains(QStringLiteral("Ouvertures de crédits Service Domaine Activité Montant du Budget")))
        << depenses.toStdString();
    // The second line repeats AP, PEDA and 13LAB, so only its 100.00 shows. On the third the
    // domain changes to VS, so 13LAB is printed again although the line above has it too.
    EXPECT_TRUE(depenses.contains(QStringLiteral("AP PEDA 13LAB 1 000.50 100.00 VS 13LAB 50.00 Total AP 1 150.50 SRH 4 000.00")))
        << depenses.toStdString();
    EXPECT_TRUE(depenses.contains(QStringLiteral("TOTAL GENERAL 5 150.50")));
    // Account 6061 is in the archive, but the expenses have no column for it.
    EXPECT_FALSE(depenses.contains(QStringLiteral("6061")));
    const QString& recettes = pages[1];
    EXPECT_TRUE(recettes.contains(QStringLiteral("Prévisions de recettes Service Domaine Activité Compte Montant du Budget")))
        << recettes.toStdString();
    EXPECT_TRUE(recettes.contains(QStringLiteral("AP PEDA 13LAB 7067 800.00"))) << recettes.toStdString();
}

// A run that fails on an error is rolled back, told and logged, and the wizard stays on its last
// page for another try; declining an archive prepared without the reference nomenclature is logged
// and keeps the first page.
TEST_F(Assistant, AFailedRunStaysOnTheLastPageAndIsLogged) {
    std::vector<std::pair<QString, QString>> journal;
    state->dm->SetLog([&](char, const QString& t, const QString& tag) { journal.emplace_back(t, tag); });
    Archive a;
    a.type = QStringLiteral("N2");
    a.recettes = {{"AP", "PEDA", "13LAB", "7999", "10"}};  // an account the references do not hold
    TfrmAssistRecepPrepaBud w(*state->dm, state->Context(), racine.filePath(QStringLiteral("travail")));
    w.ChoisirDossier(dossier(false, a));
    ASSERT_TRUE(w.btSuivant->isEnabled()) << messages.Last().text.toStdString();
    const bool avant = NomenclatureReference;
    // The flag is global: it is changed for this one call and restored before the assertions, so a
    // failing ASSERT cannot leave it set for other tests.
    NomenclatureReference = true;
    messages.QueueAnswer(mrNo);
    w.Suivant();
    NomenclatureReference = avant;
    EXPECT_EQ(w.Page(), 0);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().first,
              QStringLiteral("PILVO : Le type d'installation de préparation est incompatible avec celui de comptabilité budgétaire"));
    EXPECT_EQ(journal.back().second, QStringLiteral("TfrmAssistRecepPrepaBud.btNextClick"));
    // With the flag back, the same archive passes: the first call goes from page 0 to 2, the
    // second to 3.
    w.Suivant();
    w.Suivant();
    ASSERT_EQ(w.Page(), 3);
    // A button counts as visible only once its window is shown, so the visibility checks below
    // need this.
    w.show();
    w.Terminer();
    EXPECT_TRUE(messages.Last().text.startsWith(QStringLiteral("Erreur de réception du budget."))) << messages.Last().text.toStdString();
    EXPECT_EQ(w.Page(), 3);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.btTerminer->isVisible());
    EXPECT_TRUE(journal.back().first.startsWith(QStringLiteral("PILVO : Erreur de réception du budget"))) << journal.back().first.toStdString();
    EXPECT_EQ(journal.back().second, QStringLiteral("TfrmAssistRecepPrepaBud.btEndClick"));
    // Checked before TearDown, whose own rollback would otherwise hide a transaction left open by
    // the failed run.
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(db::ScalarInteger(state->dm->MyConnection(), "SELECT COUNT(*) FROM IMPUTATIONS"), 0);
    w.hide();
    // The callback refers to the local journal, while dm lives on until TearDown, so it is
    // detached before the journal goes.
    state->dm->SetLog({});
}

// Each refusal of the checks goes to the log with the routine's tag.
TEST_F(Assistant, ARefusedArchiveIsLogged) {
    std::vector<std::pair<QString, QString>> journal;
    state->dm->SetLog([&](char, const QString& t, const QString& tag) { journal.emplace_back(t, tag); });
    Archive a;
    // Only the content says 2023; the file name still says 2024, so the refusal comes from what
    // the archive holds.
    a.exercice = QDate(2023, 1, 1);
    TfrmAssistRecepPrepaBud w(*state->dm, state->Context(), racine.filePath(QStringLiteral("travail")));
    w.ChoisirDossier(dossier(false, a));
    EXPECT_FALSE(w.btSuivant->isEnabled());
    // The user and the log get different wordings of the same refusal, so both are checked.
    EXPECT_EQ(messages.Last().text, QStringLiteral("La réception ne concerne pas cet exercice."));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().first, QStringLiteral("PILVO : Réception Préparation Budgétaire ne concerne pas l'exercice"));
    EXPECT_EQ(journal.back().second, QStringLiteral("TfrmAssistRecepPrepaBud.CtrlReceptAutorise"));
    state->dm->SetLog({});
}

}  // namespace
