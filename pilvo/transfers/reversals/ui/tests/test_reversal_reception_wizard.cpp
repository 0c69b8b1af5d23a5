// "Réception des mandats et ordres de recettes prévisionnels" as a user drives it: the zip chosen,
// the list with a line "A modifier" holding "Suivant" back until it is kept for another budget (both
// questions answered Yes), the documents printed, "Terminer" committing and flagging the zip, the
// reminder of the lines kept; closing before the end leaves neither reception nor zip change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "pilvo/transfers/reversals/tests/support_reversals.h"
#include "pilvo/transfers/reversals/ui/reversal_reception_wizard.h"
#include "platform/report/report_output.h"

using namespace reversals_test;
using namespace qor::pilvo::reversals;

namespace {

// Drives the reception wizard through its own click handlers and reads the outcome from outside
// it, in the database tables and in the zip. Each test deposits a zip, gives the wizard's data
// module the deposit's working folder, chooses the file, then goes from page to page while
// checking which buttons are enabled. The fixture installs the global data module, a headless
// report output and a scripted message box, so answers have to be queued before the click that
// asks the questions. The tests address the set's lines by index, so the order in Simple() matters
// to them.
QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

// Hashes the whole file, so two equal results mean that not one byte of the zip was rewritten,
// flags included.
QByteArray Empreinte(const QString& chemin) {
    QFile f(chemin);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Three planned lines, known to the tests by position: 0 is a mandate with a payment mode and an
// IBAN, 1 the mandate that shows "A modifier", 2 a revenue order.
Jeu Simple() {
    Jeu j;
    j.prev = {Prev("MD", "60947", {{"FGRSOC", QStringLiteral("PAPETERIE 947")}, {"MODPAI", 2}, {"FGIBAN", QStringLiteral("FR76A")}}),
              Prev("MD", "47948", {{"SERVCODE", QStringLiteral("OPC")}, {"FGRSOC", QStringLiteral("AUTRE 947")}}),
              Prev("RC", "70947", {{"FGRSOC", QStringLiteral("FAMILLE 947")}})};
    return j;
}

class AssistantExtourne : public ::testing::Test {
  protected:
    void SetUp() override {
        // Qt needs its application object before any widget is built, and the wizard is one.
        app();
        PreparerBase();
        qor::SetDmMain(poste.dm.get());
        qor::report::setHeadless(qor::report::HeadlessSettings{impressions.path(), true});
    }
    void TearDown() override {
        // The globals are reset while `poste` is still alive: TearDown runs before the members are
        // destroyed, so no pointer to a dead data module stays behind.
        qor::report::setHeadless(std::nullopt);
        qor::SetDmMain(nullptr);
    }
    Poste poste;
    QTemporaryDir impressions;
    // Declared before `scope`, which is built on it, so the scripted box outlives its
    // installation.
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(AssistantExtourne, FromTheZipToTerminer) {
    auto depot = Deposer(poste, Simple());
    TfrmAssistRecepExtourne w(*poste.dm, Etablissement());
    w.DataModule().FixeCheminDBF(depot->travail.path());
    EXPECT_FALSE(w.btNext->isEnabled());
    w.ChoisirFichier(depot->zip);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    ASSERT_EQ(w.grille->rowCount(), 3);
    EXPECT_FALSE(w.grille->isHidden());
    EXPECT_TRUE(w.pnAttente->isHidden());
    EXPECT_EQ(w.grille->item(1, 6)->text(), QStringLiteral("A modifier"));
    EXPECT_FALSE(w.btNext->isEnabled());
    // Row 1 is the only one holding the page back: once it reads "Non admis", "Suivant" opens.
    w.BasculerLigne(1);
    EXPECT_EQ(w.grille->item(1, 6)->text(), QStringLiteral("Non admis"));
    EXPECT_TRUE(w.btNext->isEnabled());
    // One answer for each of the two questions that btNextClick asks before it leaves the page.
    box.QueueAnswer(qor::mrYes);
    box.QueueAnswer(qor::mrYes);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_FALSE(w.btNext->isEnabled());
    w.btEditerClick();
    EXPECT_TRUE(w.btNext->isEnabled());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 4);
    EXPECT_EQ(w.lbFin->text(),
              QStringLiteral("La prise en charge des mandats et ordres de recettes d'extourne a été correctement effectuée."));
    // The reminder is shown because row 1 was kept for another budget.
    EXPECT_FALSE(w.lbRappel->isHidden());
    // Agrees with the rows: 0 and 2 are taken and 1 is not, hence one mandate and one revenue
    // order in the two counts below.
    EXPECT_EQ(Flags(depot->zip), "101");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"), 1);
}

// A planned supplier whose payment mode the new exercise lacks is not created: "Terminer" tells why
// and what to check, then that the reception is not taken; nothing of it stays.
TEST_F(AssistantExtourne, ASupplierWhosePaymentModeTheYearLacksStopsTheReception) {
    Jeu j = Simple();
    j.prev[0] = Prev("MD", "60947", {{"FGRSOC", QStringLiteral("PAPETERIE 947")}, {"MODPAI", 77}, {"FGIBAN", QStringLiteral("FR76A")}});
    // Guards the premise: if mode 77 existed, the supplier would not be refused for it.
    ASSERT_EQ(Entier("SELECT COUNT(*) FROM MODES_PAIEMENTS WHERE MODE_PAIEMENT_ID = 77"), 0);
    // Counted beforehand, as the base holds suppliers of its own; the test compares with this
    // number and not with zero.
    const std::int64_t fournisseurs = Entier("SELECT COUNT(*) FROM FOURNISSEURS");
    auto depot = Deposer(poste, j);
    {
        TfrmAssistRecepExtourne w(*poste.dm, Etablissement());
        w.DataModule().FixeCheminDBF(depot->travail.path());
        w.ChoisirFichier(depot->zip);
        w.btNextClick();
        ASSERT_EQ(w.grille->rowCount(), 3);
        w.BasculerLigne(1);
        box.QueueAnswer(qor::mrYes);
        box.QueueAnswer(qor::mrYes);
        w.btNextClick();
        w.btEditerClick();
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 3);
        // Drops what the earlier pages said, so that the two messages of "Terminer" can be counted
        // and read by position.
        box.Clear();
        w.btEndClick();
        // A failed reception reaches the last page as well; the text of lbFin is what tells it
        // from a success.
        ASSERT_EQ(w.pcReception->currentIndex(), 4);
        EXPECT_EQ(w.lbFin->text(),
                  QStringLiteral("La prise en charge des mandats et ordres de recettes d'extourne n'a pas été effectuée."));
        ASSERT_EQ(box.Messages().size(), 2u);
        EXPECT_EQ(box.Messages()[0].text,
                  qor::PrepareMessageText(QStringLiteral("Le mode de paiement 77 du fournisseur PAPETERIE 947 n'existe pas dans cet "
                                                         "exercice.\rVérifiez que les modes de paiement utilisés en N-1 existent "
                                                         "en N.")));
        EXPECT_EQ(box.Messages()[1].text,
                  QStringLiteral("Erreur lors de la mise à jours des fichiers de réception, celle-ci ne peut donc pas être prise "
                                 "en compte !"));
    }  // the wizard closed: its transaction goes with it
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FOURNISSEURS"), fournisseurs);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"), 0);
}

// A list that cannot be loaded: its reason told, no grid, no way on.
TEST_F(AssistantExtourne, AListThatCannotLoadShowsNoGrid) {
    auto jeu = Simple();
    // "RV" is neither MD nor RC, and is reported with the same message as a type left out.
    jeu.prev[2]["ECRCOD"] = QStringLiteral("RV");
    auto depot = Deposer(poste, jeu);
    TfrmAssistRecepExtourne w(*poste.dm, Etablissement());
    w.DataModule().FixeCheminDBF(depot->travail.path());
    w.ChoisirFichier(depot->zip);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    ASSERT_FALSE(box.Messages().empty());
    // The last message is read, whatever was said before it.
    EXPECT_EQ(box.Messages().back().text,
              QStringLiteral("Le fichier contient des lignes ou le type d'extourne n'est pas renseigné : MD ou RC !"));
    EXPECT_TRUE(w.grille->isHidden());
    EXPECT_TRUE(w.pnAttente->isHidden());
    EXPECT_FALSE(w.btNext->isEnabled());
}

TEST_F(AssistantExtourne, ClosingBeforeTheEndLeavesNothing) {
    auto depot = Deposer(poste, Simple());
    const QByteArray avant = Empreinte(depot->zip);
    {
        TfrmAssistRecepExtourne w(*poste.dm, Etablissement());
        w.DataModule().FixeCheminDBF(depot->travail.path());
        w.ChoisirFichier(depot->zip);
        w.btNextClick();
        w.BasculerLigne(1);
        box.QueueAnswer(qor::mrYes);
        box.QueueAnswer(qor::mrYes);
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 2);
        w.btEditerClick();
        w.btNextClick();
        // Everything but btEndClick has been done here, printing included, so the checks below
        // show that nothing is kept before "Terminer".
        ASSERT_EQ(w.pcReception->currentIndex(), 3);
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750047X'"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"), 0);
    EXPECT_EQ(Empreinte(depot->zip), avant);
}
