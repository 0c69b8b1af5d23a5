// The budget view window and its print dialog on the fixture budget, driven as a user would: the tree
// and its list, going down from the list, the hints, the "Tableau" tab's selections, levels, service
// choice and jump box, the dialog's choices, and a print whose computation fails (the error is shown,
// nothing reaches the preview).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "db/testing/printers.h"
#include "framework/globals.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/budget_view/tests/budget_view_fixture.h"
#include "pilvo/budget_view/ui/budget_print_dialog.h"
#include "pilvo/budget_view/ui/budget_view_window.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::budget_view;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

QApplication& app() {
    qor::testing::EnsureApplication("test");
    return *qApp;
}

db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

QString lisible(QString t) {
    return t.replace(QChar(0x202F), QLatin1Char(' '));
}

QStringList ligne(QTableWidget* t, int r) {
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << (t->item(r, c) ? lisible(t->item(r, c)->text()) : QString());
    return out;
}
QStringList colonne(QTableWidget* t, int c) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r) out << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
}
QStringList titres(QTableWidget* t) {
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c) out << t->horizontalHeaderItem(c)->text();
    return out;
}

class Vue : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        budget_view_test::CreerBudget(base());
        state = std::make_unique<ProgramState>();
        MasqueMontant = QStringLiteral("0,.00");
    }
    void TearDown() override {
        fenetre.reset();
        state.reset();
    }
    TfrmVisuBudget& ouvrir(TFormMode mode = fmReadOnly) {
        fenetre = std::make_unique<TfrmVisuBudget>(nullptr, mode,
                                                   std::make_unique<TdmBudget>(*state->dm, state->Context()));
        return *fenetre;
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TfrmVisuBudget> fenetre;
};

}  // namespace

TEST_F(Vue, OpensOnTheRootWithTheBudgetsTotals) {
    TfrmVisuBudget& v = ouvrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Visualisation du budget - 0750001A"));
    EXPECT_EQ(v.arbre->currentItem(), v.Noeud(QStringLiteral("Budget")));
    EXPECT_EQ(v.titreListe->text(), QStringLiteral(" Budget"));
    // AP is a service of both sides: each of its two lines says which.
    EXPECT_EQ(titres(v.liste),
              (QStringList{"Service", "Utilisation", "Ouvertures de crédits", "Prévisions de recettes", "Disponible"}));
    ASSERT_EQ(v.liste->rowCount(), 6);
    EXPECT_EQ(ligne(v.liste, 0), (QStringList{"AP", "Dépenses", "2 050.00", "", "1 885.00"}));
    EXPECT_EQ(ligne(v.liste, 3), (QStringList{"AP", "Recettes", "", "1 297.00", "1 157.00"}));
    EXPECT_EQ(ligne(v.totauxArbre, 1), (QStringList{"Dépenses :", "6 910.00", "5 745.00"}));
    EXPECT_EQ(ligne(v.totauxArbre, 2), (QStringList{"Recettes :", "7 542.00", "7 402.00"}));
    EXPECT_EQ(ligne(v.totauxTableau, 1), (QStringList{"Dépenses :", "6 910.00", "5 745.00"}));
    EXPECT_EQ(
        lisible(v.IndiceNoeud(v.Noeud(QStringLiteral("Budget")))),
        QStringLiteral("Dépenses : 6 910.00 dont disponible : 5 745.00 - Recettes : 7 542.00 dont disponible "
                       "7 402.00"));
    EXPECT_EQ(lisible(v.IndiceNoeud(v.Noeud(QStringLiteral("Budget/Dépenses/AP/PEDA")))),
              QStringLiteral("Domaine PEDA - Pédagogie : Budget : 1 800.00 - Disponible : 1 635.00"));
}

TEST_F(Vue, TransferEnabledAndShowsOnlyAtFullRights) {
    EXPECT_FALSE(ouvrir(fmReadOnly).Action(QStringLiteral("ActionTransfertBudget"))->isVisible());
    QAction* t = ouvrir(fmReadWrite).Action(QStringLiteral("ActionTransfertBudget"));
    EXPECT_TRUE(t->isVisible());
    EXPECT_TRUE(t->isEnabled());
    EXPECT_EQ(fenetre->Action(QStringLiteral("ActionImpression"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(fenetre->MenuBudget->title(), QStringLiteral("&Budget"));
}

TEST_F(Vue, ListOfEachLevelAndGoingDownFromIt) {
    TfrmVisuBudget& v = ouvrir();
    v.arbre->setCurrentItem(v.Noeud(QStringLiteral("Budget/Recettes")));
    EXPECT_EQ(v.titreListe->text(), QStringLiteral(" Services de Recettes"));
    EXPECT_EQ(ligne(v.totauxArbre, 1), (QStringList{"Recettes :", "7 542.00", "7 402.00"}));
    EXPECT_EQ(v.totauxArbre->rowCount(), 2);
    // Going down from a revenue service's line reaches the service under "Recettes".
    v.Descendre(2);
    EXPECT_EQ(v.arbre->currentItem(), v.Noeud(QStringLiteral("Budget/Recettes/SRH")));
    EXPECT_EQ(v.titreListe->text(), QStringLiteral(" Service SRH - Restauration"));
    EXPECT_EQ(titres(v.liste), (QStringList{"Domaine", "Activité", "Compte", "Budget", "Disponible"}));
    EXPECT_EQ(ligne(v.liste, 0), (QStringList{"OP-SPE", "0AMOR", "7761", "30.00", "30.00"}));
    v.Descendre(1);
    EXPECT_EQ(v.arbre->currentItem(), v.Noeud(QStringLiteral("Budget/Recettes/SRH/RESTO")));
    // A domain's list has no domain column, and its lines lead nowhere.
    EXPECT_EQ(titres(v.liste), (QStringList{"Activité", "Compte", "Budget", "Disponible"}));
    EXPECT_EQ(v.titreListe->text(), QStringLiteral(" Service SRH - Domaine RESTO - Restauration"));
    v.Descendre(0);
    EXPECT_EQ(v.arbre->currentItem(), v.Noeud(QStringLiteral("Budget/Recettes/SRH/RESTO")));
    // An expense service's lines have no account column; a domain out of use lists nothing.
    v.arbre->setCurrentItem(v.Noeud(QStringLiteral("Budget/Dépenses/AP/VIDE")));
    EXPECT_EQ(titres(v.liste), (QStringList{"Activité", "Budget", "Disponible"}));
    EXPECT_EQ(v.liste->rowCount(), 0);
}

TEST_F(Vue, TableFollowsTheSelectionTheLevelAndTheServiceChosen) {
    TfrmVisuBudget& v = ouvrir();
    v.onglets->setCurrentIndex(1);
    EXPECT_EQ(colonne(v.tableau, 0), (QStringList{"AP", "OPC", "SRH", "AP", "OPC", "SRH"}));
    EXPECT_FALSE(v.cbService->isVisibleTo(&v));
    // "Les dépenses" at the detailed level: no account column.
    v.ChoisirSelection(1);
    v.ChoisirNiveau(1);
    EXPECT_EQ(titres(v.tableau), (QStringList{"Service", "Domaines", "Activités", "Ouvertures de crédits",
                                              "Prévisions de recettes", "Disponible"}));
    EXPECT_EQ(v.tableau->rowCount(), 4 + 2 + 2);
    // Then "Un service": the list is the expense one, and choosing SRH by its code shows that very
    // service, both sides, with the account column empty on its expense lines.
    v.ChoisirSelection(3);
    EXPECT_TRUE(v.cbService->isVisibleTo(&v));
    EXPECT_FALSE(v.cbAtteindre->isEnabled());
    v.ChoisirService(QStringLiteral("srh"));
    EXPECT_EQ(v.cbService->currentText(), QStringLiteral("SRH - Restauration"));
    EXPECT_EQ(colonne(v.tableau, 0), (QStringList{"SRH", "SRH", "SRH", "SRH"}));
    EXPECT_EQ(ligne(v.tableau, 0),
              (QStringList{"SRH", "Dépenses", "OP-SPE", "0AMOR", "", "100.00", "", "100.00"}));
    EXPECT_EQ(ligne(v.tableau, 3),
              (QStringList{"SRH", "Recettes", "RESTO", "0DENR", "7067", "", "5 000.00", "5 000.00"}));
    // The totals stay the budget's.
    EXPECT_EQ(ligne(v.totauxTableau, 1), (QStringList{"Dépenses :", "6 910.00", "5 745.00"}));
    // Printing starts from the table's line.
    EXPECT_EQ(v.NoeudCourant()->Code, QStringLiteral("SRH"));
}

TEST_F(Vue, JumpBoxNeedsTheWholeCode) {
    TfrmVisuBudget& v = ouvrir();
    v.ChoisirSelection(0);
    v.tableau->selectRow(0);
    v.Atteindre(QStringLiteral("S"));
    EXPECT_EQ(v.tableau->currentRow(), 0);
    v.Atteindre(QStringLiteral("srh"));
    EXPECT_EQ(v.tableau->currentRow(), 2);
    EXPECT_EQ(v.cbAtteindre->currentText(), QStringLiteral("SRH - Restauration"));
    EXPECT_EQ(v.cbAtteindre->lineEdit()->selectedText(), QStringLiteral(" - Restauration"));
    // Again: the next line of that service, after the current one.
    v.Atteindre(QStringLiteral("SRH"));
    EXPECT_EQ(v.tableau->currentRow(), 5);
    v.Atteindre(QStringLiteral("SRH"));
    EXPECT_EQ(v.tableau->currentRow(), 2);
}

TEST_F(Vue, EmptyBudgetLeavesTheTableEmptyAndPrintsWithoutNode) {
    base().Execute("DELETE FROM IMPUTATIONS");
    TfrmVisuBudget& v = ouvrir();
    v.onglets->setCurrentIndex(1);
    v.ChoisirSelection(3);
    EXPECT_EQ(v.tableau->rowCount(), 0);
    EXPECT_EQ(v.NoeudCourant(), nullptr);
    EXPECT_EQ(ligne(v.totauxTableau, 1), (QStringList{"Dépenses :", "0.00", "0.00"}));
    TfrmImpApBudget d(v.Module(), v.NoeudCourant(), false);
    EXPECT_TRUE(d.rbTous->isChecked());
    EXPECT_FALSE(d.rbSelection->isEnabled());
}

TEST_F(Vue, PrintDialogChoices) {
    TfrmVisuBudget& v = ouvrir();
    // From a service node: "Sélection" with its code and label.
    v.arbre->setCurrentItem(v.Noeud(QStringLiteral("Budget/Dépenses/AP")));
    const TInfoNode* ap = v.NoeudCourant();
    TfrmImpApBudget d(v.Module(), ap, false);
    EXPECT_TRUE(d.rbSelection->isChecked());
    EXPECT_EQ(d.lbCode->text(), QStringLiteral("AP"));
    EXPECT_EQ(d.lbLibelle->text(), QStringLiteral("Activités pédagogiques"));
    EXPECT_TRUE(d.rbEquilibre->isEnabled());
    // "Globalisée" cannot go with "Sélection".
    d.rbGlobalisee->setChecked(true);
    EXPECT_FALSE(d.rbSelection->isEnabled());
    EXPECT_TRUE(d.rbTous->isChecked());
    d.rbDetaillee->setChecked(true);
    EXPECT_TRUE(d.rbSelection->isEnabled());
    // The balance leaves no choice of presentation or services.
    d.rbEquilibre->setChecked(true);
    EXPECT_FALSE(d.gbPresentation->isEnabled());
    EXPECT_FALSE(d.rbTous->isEnabled());
    EXPECT_FALSE(d.rbSelection->isEnabled());
    d.rbBudget->setChecked(true);
    EXPECT_TRUE(d.rbSelection->isEnabled());
    // From a side: that side; a provisional budget has no balance.
    TfrmImpApBudget r(v.Module(), v.Module().ConstruireArbre()->Groupe(cbRecettes)->info.get(), true);
    EXPECT_TRUE(r.rbRecettes->isChecked());
    EXPECT_FALSE(r.rbSelection->isEnabled());
    EXPECT_FALSE(r.rbEquilibre->isEnabled());
}

// OK previews the print chosen; a computation that fails shows its error and nothing is printed.
TEST_F(Vue, PrintGoesToThePreviewOrShowsItsErrorAndPrintsNothing) {
    TfrmVisuBudget& v = ouvrir();
    QTemporaryDir dossier;
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    struct Fin {
        ~Fin() { report::setHeadless(std::nullopt); }
    } fin;
    std::vector<QString> erreurs;
    const ApplicationErrorHandler avant =
        SetApplicationErrorHandler([&](std::exception_ptr e) { erreurs.push_back(ExceptionText(e)); });
    {
        TfrmImpApBudget d(v.Module(), nullptr, false);
        d.rbEquilibre->setChecked(true);
        d.btOK->click();
    }
    EXPECT_TRUE(erreurs.empty());
    const QStringList pdf = QDir(dossier.path()).entryList({QStringLiteral("*Equilibre*.pdf")});
    ASSERT_EQ(pdf.size(), 1);
    // The PDF read back by another tool: the balance of the fixture, worked out by hand.
    const QStringList pages = PdfPages(QDir(dossier.path()).filePath(pdf.first()));
    ASSERT_EQ(pages.size(), 1);
    const QString page = lisible(pages.first());
    for (const char* t : {"Equilibre budgétaire", "Section de fonctionnement", "6 150.00", "6 327.00", "477.00",
                          "Prélèvements sur fonds de roulement", "68.00", "760.00"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(t))) << t;

    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE COMPTES_REFERENCES TO COMPTES_REFERENCES_CACHES");
    {
        TfrmImpApBudget d(v.Module(), nullptr, false);
        d.rbEquilibre->setChecked(true);
        d.btOK->click();
    }
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE COMPTES_REFERENCES_CACHES TO COMPTES_REFERENCES");
    SetApplicationErrorHandler(avant);
    ASSERT_EQ(erreurs.size(), 1u);
    EXPECT_TRUE(erreurs[0].contains(QStringLiteral("comptes_references"), Qt::CaseInsensitive))
        << erreurs[0].toStdString();
    // Only the first print's files: nothing of the failed one, not even a page dump.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 2);
}
