// The reception wizard as a user drives it: the folder page's refusals and question, the warning of
// what still waits, the check page's print and disk choice, the reception and its last page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/tests/support_reception.h"
#include "ledrin/budget_exchange/ui/entries_reception_wizard.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TfrmAssistRecepEcritures;

namespace {

// Drives the reception wizard by calling its button handlers directly on a test database, then
// checks the current page, the last message shown and the rows stored. Pages are checked by index:
// 0 for the folder, 1 for the check, 2 before the end button and 3 once the reception is made. The
// wizard is built without arguments, so the fixture first publishes the connection and the
// establishment through the program's globals. Answers to questions are queued in a scripted
// message box before the click that asks them.
void app() { qor::testing::EnsureApplication("test"); }

// Both lines use accounts that SetUp creates. The default number 1 follows a base with no
// reception, so the wizard asks nothing; passing 2 makes a gap and brings up its question.
Jeu deuxLignes(int numero = 1) {
    Jeu j;
    j.numero = numero;
    j.trecri = {Ecriture("MD", "60611", {{"refecrit", "BORDEREAU   12 MANDAT   345"}, {"fanum", 4203}, {"montant", "120.5"}}),
                Ecriture("RC", "7061", {{"refecrit", "BORDEREAU   3 ORDRE    7"}, {"nord", "7"}, {"montant", "30"}})};
    return j;
}

class Assistant : public ::testing::Test {
  protected:
    void SetUp() override {
        // Qt needs an application object before any widget is built, so this comes ahead of
        // everything else.
        app();
        PreparerBase();
        CreerCompte(QStringLiteral("60611"));
        CreerCompte(QStringLiteral("7061"));
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QStringLiteral("0750002B"));
        // The global keeps the address of a fixture member, not a copy.
        qor::EtablissementCourant = &etablissement;
        qor::ExerciceCourant = true;
        // With two decimals the set's amount "120.5" is printed as "120.50", which the check
        // report is searched for.
        qor::NbDecimales = 2;  // the year's decimals, as the program reads them at start-up
    }
    // Runs before the fixture's members are destroyed, so neither global is left pointing at a
    // dead object.
    void TearDown() override {
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }
    // Leaves the folder page with the folder typed.
    void suivant(TfrmAssistRecepEcritures& w, const QString& dossier) {
        w.edDossier->setText(dossier);
        w.btNextClick();
    }
    Poste poste;
    qor::TEtablissement etablissement;
    // Declared before the scope that refers to it: members are destroyed in reverse order, so the
    // scope ends while the box still exists.
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(Assistant, ReceivesASetFromTheFolderToTheLastPage) {
    auto depot = Deposer(poste, deuxLignes());
    TfrmAssistRecepEcritures w;
    EXPECT_FALSE(w.gbAvertissement->isVisibleTo(&w));
    suivant(w, depot->transfert.path());
    // When the page is not reached, the text of the last message tells why; the test on Messages()
    // avoids reading a last message when none was shown.
    ASSERT_EQ(w.pcReception->currentIndex(), 1) << (box.Messages().empty() ? "" : qPrintable(box.Last().text));
    EXPECT_TRUE(w.btImprimer->isEnabled());
    EXPECT_TRUE(w.cbDisquette->isVisibleTo(&w));
    EXPECT_FALSE(w.cbDisquette->isChecked());

    // The check report: the lines in file order, each with the label of its code, and the group totals.
    QTemporaryDir sortie;
    // Headless, the report is written as files to this folder and needs nobody at the screen. The
    // setting is global, hence the reset right after the click.
    qor::report::setHeadless(qor::report::HeadlessSettings{sortie.path(), true});
    w.btImprimerClick();
    qor::report::setHeadless(std::nullopt);
    const QStringList textes = QDir(sortie.path()).entryList({"*.txt"});
    ASSERT_EQ(textes.size(), 1) << qPrintable(QDir(sortie.path()).entryList().join(' '));
    QFile f(QDir(sortie.path()).filePath(textes.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString etat = QString::fromUtf8(f.readAll());
    for (const char* attendu :
         {"Ecritures automatiques à réceptionner", "Transfert n° 1 du 10/06/2018", "Exercice 2018", "Mandatement",
          "Ordre de recette", "Total Mandats", "Total Recettes", "120.50", "BORDEREAU   12 MANDAT   345", "60611"})
        EXPECT_TRUE(etat.contains(QString::fromUtf8(attendu))) << attendu << "\n" << qPrintable(etat);

    // The box started unticked, so ticking it makes a choice that both the agency's row and the
    // mandate's row must show as "O".
    w.cbDisquette->setChecked(true);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 3) << (box.Messages().empty() ? "" : qPrintable(box.Last().text));
    EXPECT_TRUE(w.lbTraiter->isEnabled());
    // Both lines are stored with an empty state, meaning they still wait to be treated; this goes
    // with the enabled label above.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ETAT_ECRITURE = ''"), 2);
    // The choice differs from the agency's: it is kept there; the mandate is paid by disk.
    EXPECT_EQ(Texte("SELECT DISQUETTE_BDF FROM AGENCES WHERE AGENCE_ID = '0750001A'"), "O");
    EXPECT_EQ(Texte("SELECT DISQUETTE_BDF FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD'"), "O");
    // The mark is looked for in the wizard's own DBF folder; no answer counts as not received and
    // fails the test.
    EXPECT_TRUE(qor::TdmTransferts::EstRecu(w.DataModule().CheminDBF(), "TRECRI.DBF", "DEJA").value_or(false));
}

// One wizard serves all the attempts: a refusal or a "Non" leaves it on page 0, ready for another
// folder.
TEST_F(Assistant, TheFolderPageRefusesAndAsks) {
    TfrmAssistRecepEcritures w;
    // A blank folder is refused.
    suivant(w, QStringLiteral("   "));
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    EXPECT_EQ(box.Last().text, QStringLiteral("Veuillez renseigner le dossier de transfert."));
    // A set of another year.
    Jeu autreAnnee = deuxLignes();
    // The base works in 2018, as the check report shows, so 2017 alone is enough for a refusal.
    autreAnnee.exercice = 2017;
    auto depot = Deposer(poste, autreAnnee);
    suivant(w, depot->transfert.path());
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    EXPECT_EQ(box.Last().text, QStringLiteral("Le transfert ne concerne pas l'exercice en cours."));
    // A first set numbered 2: asked, "Non" stays, "Oui" goes on.
    auto deux = Deposer(poste, deuxLignes(2));
    // Queued before the click, since the question is asked and answered inside btNextClick. The
    // second attempt needs an answer of its own.
    box.QueueAnswer(qor::mrNo);
    suivant(w, deux->transfert.path());
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    // With nothing received yet the previous number counts as 0, and 2 is not 0 + 1.
    EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Ce transfert est le n°2 alors que le précédent transfert réceptionné était le n°0.")));
    box.QueueAnswer(qor::mrYes);
    suivant(w, deux->transfert.path());
    EXPECT_EQ(w.pcReception->currentIndex(), 1);
    // Reaching the check page, even after a "Oui", records no reception; that is left to the end
    // button.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECEPTIONS"), 0);
}

TEST_F(Assistant, WarnsOfWaitingEntriesAndGreysWhatAnEmptySetLacks) {
    Recevoir(poste, College(), deuxLignes());
    // Set 1 left two waiting lines. Changing the state of one makes it a rejection still to be
    // transferred while the mandate goes on waiting, so both halves of the warning apply.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RC' WHERE ECRCOD = 'RC'");
    Jeu vide;
    // Number 2 follows the set just received, so no question comes up and no answer is queued.
    vide.numero = 2;
    auto depot = Deposer(poste, vide);
    // Built after the update: the warning is already there before the first click.
    TfrmAssistRecepEcritures w;
    EXPECT_TRUE(w.gbAvertissement->isVisibleTo(&w));
    EXPECT_EQ(w.lbAvertissement->text(), QStringLiteral("Il reste des écritures en attente non traitées et des rejets non transférés."));
    suivant(w, depot->transfert.path());
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    EXPECT_FALSE(w.btImprimer->isEnabled());
    EXPECT_FALSE(w.lbImprimer->isEnabled());
    w.btNextClick();
    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    EXPECT_FALSE(w.lbTraiter->isEnabled());
    // A set without lines is still recorded and uses up its number.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECEPTIONS WHERE NUMERO = 2"), 1);
}

// A reception another user made meanwhile: the message and "Transaction non effectuée", nothing stored,
// the wizard stays on its page.
TEST_F(Assistant, AReceptionMadeMeanwhileIsTold) {
    auto depot = Deposer(poste, deuxLignes());
    TfrmAssistRecepEcritures w;
    suivant(w, depot->transfert.path());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    {
        // A second Poste stands for the other user, with a data module of its own. It receives the
        // set after the wizard has passed its checks, so only the end button can discover it.
        Poste autre;
        qor::TdmReceptions receptions(*autre.dm, College());
        qor::ledrin::budget_exchange::TdmRecepEcritures dm(*autre.dm, College());
        QTemporaryDir travail;
        ASSERT_TRUE(dm.OuvrirTransfert(receptions, depot->transfert.path(), travail.path()).refus.isEmpty());
        dm.Receptionner(receptions, {});
    }
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(box.Last().text,
              QStringLiteral("Un autre utilisateur est en train d'effectuer la réception.\nTransaction non effectuée"));
    // These two lines are the other user's; a second storing by the wizard would have made four.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES"), 2);
}
