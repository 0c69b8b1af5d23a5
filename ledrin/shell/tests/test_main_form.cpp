// The main window: its menus and tool bar, the application-wide error handler, the quit confirmation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/about_box.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "framework/state_queries.h"
#include "framework/ui/main_form.h"
#include "ledrin/shell/ledrin_program.h"
#include "ledrin/shell/main_actions.h"

using namespace qor;
using namespace qor::ledrin;

namespace {

int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};
QApplication& app() {
    // Never destroyed: Qt tears its own globals down at exit, before static objects would go.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        dm = std::make_unique<TdmMain>();
        SetDmMain(dm.get());
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE IF NOT EXISTS T_ESSAI (ID INT PRIMARY KEY)");
        dm->MyConnection().Execute("DELETE FROM T_ESSAI");
    }
    void TearDown() override { SetDmMain(nullptr); }
    std::unique_ptr<TdmMain> dm;
    ScriptedMessageDialog box;
    ScopedMessageDialog scope{box};
};

int rows(TdmMain& dm) {
    db::Query q(&dm.MyConnection(), "SELECT COUNT(*) FROM T_ESSAI");
    q.Open();
    return q.Fields(0).AsInteger();
}

}  // namespace

TEST_F(MainFormTest, ActionsSitInTheirMenusWithShortcutsAndToolBarOrder) {
    TMainForm f(Program());
    QAction* plan = f.Action("ActionPlanComptable");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(f.Menu("&Comptabilité Générale > Références")->actions().contains(plan));
    QStringList order;
    for (QAction* a : f.MainToolBar()->actions()) order << (a->isSeparator() ? "|" : a->objectName());
    EXPECT_EQ(order, QStringList({"ActionSelectionnerEtablissement", "ActionParamAgenceComptable", "ActionParamEtabJumele",
                                  "ActionConvertisseur", "|", "ActionPlanComptable", "ActionSaisieEcritures",
                                  "ActionBalance", "ActionBrouillardEcritures", "|", "ActionPaiementsEnAttente", "|",
                                  "ActionCreancesSaisie", "ActionEncaissementsSaisie", "ActionADDeveloppementSolde"}));
    EXPECT_FALSE(f.Action("ActionConvertisseur")->isVisible());
    // An item with a hint tells what it opens in its tip and in the status bar.
    for (const auto& [nom, conseil] : {std::pair{"ActionBeneficiaires", "Bénéficiaires des paiements"},
                                       std::pair{"ActionEncBordereaux", "Bordereaux des encaissements"},
                                       std::pair{"ActionEcrAutoValidation", "Validation des écritures automatiques"},
                                       std::pair{"ActionEcrAutoRejets", "Rejets d'écritures automatiques"}}) {
        QAction* a = f.Action(QString::fromLatin1(nom));
        ASSERT_NE(a, nullptr) << nom;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(conseil));
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(conseil));
    }
}

TEST_F(MainFormTest, ActionsWithoutTheirWindowStayDisabled) {
    TMainForm f(Program());
    TMainForm::RegisterOpener("ActionBalance", [](const ActionDef&, TFormMode) {});
    f.SetMenuContextProvider([] {
        MenuContext in;
        in.session.etablissementId = in.session.agence = QStringLiteral("0750001A");
        in.accessMode = [](const QString&) { return fmReadWrite; };
        return in;
    });
    f.RafraichirMenus();
    EXPECT_TRUE(f.Action("ActionBalance")->isEnabled());
    EXPECT_TRUE(f.Action("ActionSaisieEcritures")->isVisible());
    EXPECT_FALSE(f.Action("ActionSaisieEcritures")->isEnabled());
    EXPECT_TRUE(f.Action("ActionQuitter")->isEnabled());
}

TEST_F(MainFormTest, AnExceptionInAHandlerRollsBackAndShowsTheRightMessage) {
    TMainForm f(Program());
    struct Case {
        std::function<void()> raise;
        QString shown;
        TMsgDlgType kind;
    } cases[] = {
        {[] { throw EConcurrence(); }, EConcurrence::Texte(), mtWarning},
        {[] { throw db::DbLockTimeout(1205, "HY000", "Lock wait timeout exceeded; try restarting transaction"); }, EConcurrence::Texte(),
         mtWarning},
        {[] { throw std::runtime_error("division par zéro"); }, "Une erreur imprévue est survenue.", mtError},
    };
    for (const auto& c : cases) {
        box.Clear();
        dm->StartTrans(true);
        dm->MyConnection().Execute("INSERT INTO T_ESSAI VALUES (1)");
        RunGuarded(c.raise);  // what every window handler goes through
        EXPECT_FALSE(dm->InTransaction());
        EXPECT_EQ(rows(*dm), 0);
        ASSERT_EQ(box.Messages().size(), 1u);
        EXPECT_TRUE(box.Last().text.startsWith(c.shown)) << box.Last().text.toStdString();
        EXPECT_EQ(box.Last().kind, c.kind);
    }
}

TEST_F(MainFormTest, QuitAsksForConfirmation) {
    TMainForm f(Program());
    f.show();
    int quits = 0;
    f.SetOnQuit([&] { ++quits; });
    box.QueueAnswer(mrCancel);
    f.close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(box.Last().text, QStringLiteral("Quitter la Comptabilité Générale\u00a0?"));
    box.QueueAnswer(mrOk);
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(quits, 1);
}

// An agency whose annex lacks its liaison account, as the new year starts: the window greys the
// general accounts and the receipts, each greyed item says why in its tips, and one message names the
// annex, what it lacks and where it is given.
TEST_F(MainFormTest, AnAgencyWaitingForAnAnnexsAccountSaysWhatAndWhere) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750077X'");
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE, "
                   "COMPTE_ETJUM_ID, COMPTE_SACD) VALUES ('0750077X', 977, 'GRETA ESSAI', 'O', 3, 1, 1)");
    RegisterStateQueries();
    TMainForm f(Program());
    f.SetMenuContextProvider([] {
        MenuContext c;
        c.session.etablissementId = c.session.agence = QStringLiteral("0750001A");
        c.accessMode = [](const QString&) { return fmReadWrite; };
        c.granted = [](const QString&) { return true; };
        c.available = [](const QString&) { return true; };
        c.state = [session = c.session](const QString& query) {
            // Only the annexes' facts, read in the base: the others keep their defaults.
            if (query != "ComptesAnnexesRenseignes" && query != "AnnexesSansComptes") return QVariant();
            return AskStateQuery(query, *dmMain(), session);
        };
        return c;
    });
    box.Clear();
    f.RafraichirMenus();
    QCoreApplication::processEvents();
    admin->Execute("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750077X'");
    QAction* saisie = f.Action("ActionSaisieEcritures");
    ASSERT_NE(saisie, nullptr);
    EXPECT_FALSE(saisie->isEnabled());
    EXPECT_EQ(saisie->statusTip(), kAttenteParametresAgence.section(QLatin1Char('|'), 1));
    EXPECT_EQ(saisie->toolTip(), kAttenteParametresAgence.section(QLatin1Char('|'), 0, 0));
    EXPECT_TRUE(f.Action("ActionSelectionnerEtablissement")->isEnabled());
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_TRUE(box.Last().text.contains(QStringLiteral("- GRETA ESSAI (0750077X) : compte de liaison ;")))
        << box.Last().text.toStdString();
    EXPECT_TRUE(box.Last().text.contains(QStringLiteral("Paramètres > \"Etablissement jumelé...\"")));
}

// Aide > A propos... shows the About box: its caption, the program's name, the publisher, the version
// and its date, and OK closes it.
TEST_F(MainFormTest, TheAboutBoxNamesTheProgramItsPublisherAndItsVersion) {
    TMainForm f(Program());
    QString titre, produit;
    QStringList lignes;
    const ExecuteurDialogue avant = SetExecuteurDialogue([&](QDialog& d) {
        titre = d.windowTitle();
        auto* apropos = qobject_cast<TfrmAboutBox*>(&d);
        if (!apropos) return int(QDialog::Rejected);
        produit = apropos->ProductName->text();
        for (QLabel* l : apropos->Lines) lignes << l->text();
        EXPECT_FALSE(d.findChild<QLabel*>(QStringLiteral("ProgramIcon"))->pixmap().isNull());
        apropos->BoutonOK->click();
        return d.result();
    });
    f.Executer(QStringLiteral("ActionAPropos"));
    SetExecuteurDialogue(avant);
    EXPECT_EQ(titre, QStringLiteral("A propos"));
    EXPECT_EQ(produit, QString::fromUtf8("Comptabilité Générale"));
    EXPECT_EQ(lignes, QStringList({QStringLiteral("Orvia"), QStringLiteral("Version 16.0.2 du 29 septembre 2017")}));
    EXPECT_TRUE(box.Messages().empty());  // a box of its own, not a message
}

// Fenêtre > Mosaïque horizontale puts the open windows one below the other across the whole area;
// Mosaïque verticale puts them side by side down its whole height.
TEST_F(MainFormTest, TheTwoTilingsLayTheWindowsOutEachItsOwnWay) {
    TMainForm f(Program());
    f.resize(900, 700);
    f.show();
    auto* un = new QWidget;
    un->setWindowTitle(QStringLiteral("Un"));
    auto* deux = new QWidget;
    deux->setWindowTitle(QStringLiteral("Deux"));
    CurrentChildWindowHost()->AddChild(un);
    CurrentChildWindowHost()->AddChild(deux);
    const QList<QMdiSubWindow*> fenetres = f.MdiArea()->subWindowList();
    ASSERT_EQ(fenetres.size(), 2);
    const QRect zone = f.MdiArea()->viewport()->rect();

    f.Executer(QStringLiteral("ActionMosaiqueHorizontale"));
    QRect a = fenetres[0]->geometry(), b = fenetres[1]->geometry();
    EXPECT_EQ(a.width(), zone.width());
    EXPECT_EQ(b.width(), zone.width());
    EXPECT_EQ(a.height() + b.height(), zone.height());
    EXPECT_FALSE(a.intersects(b));
    EXPECT_EQ(a.left(), b.left());

    f.Executer(QStringLiteral("ActionMosaiqueVerticale"));
    a = fenetres[0]->geometry();
    b = fenetres[1]->geometry();
    EXPECT_EQ(a.height(), zone.height());
    EXPECT_EQ(b.height(), zone.height());
    EXPECT_EQ(a.width() + b.width(), zone.width());
    EXPECT_FALSE(a.intersects(b));
    EXPECT_EQ(a.top(), b.top());
}
