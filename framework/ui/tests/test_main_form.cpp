// The main window of any program, built from its description: a small program that is not the
// general-accounting one gets its own caption, menus, tool bar, menu rules, state queries, log
// prefix and user counter from the same code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "framework/establishment_choice.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/program_log.h"
#include "platform/db/statement.h"
#include "framework/state_queries.h"
#include "framework/tests/program_fixture.h"
#include "framework/tests/rights_fixture.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/icons.h"
#include "framework/ui/main_form.h"
#include "framework/ui/establishment_choice_window.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "db/testing/test_database.h"
#include "framework/ui/tests/support_application.h"

#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

using namespace qor;

namespace {

ActionDef action(const char* name, const char* menu, const char* caption, int button = 0,
                 FrameCommand command = FrameCommand::None) {
    ActionDef d;
    d.name = QString::fromUtf8(name);
    d.menu = QString::fromUtf8(menu);
    d.caption = QString::fromUtf8(caption);
    d.button = button;
    d.command = command;
    return d;
}

// Its rules: the pending list only when the state query says something waits (with a warning), the
// opening of documents only on an agency.
MenuState rules(const MenuContext& c) {
    MenuState s;
    const std::vector<ActionDef>& actions = currentProgram().actions;
    for (const ActionDef& d : actions) s.actions[d.name] = ActionState{};
    const bool waiting = c.StateBool(QStringLiteral("ExisteAttente"), false);
    s.actions[QStringLiteral("ActionEnAttente")].enabled = waiting && c.available(QStringLiteral("ActionEnAttente"));
    s.actions[QStringLiteral("ActionOuvrir")].visible = c.session.EstAgence();
    if (waiting) s.warnings << QStringLiteral("Des pièces attendent.");
    ComputeMenuPaths(actions, s);
    return s;
}

ProgramDescription testProgram() {
    ProgramDescription p;
    p.name = QStringLiteral("TESTPROG");
    p.moduleNumber = 9;
    p.logPrefix = QStringLiteral("TEST : ");
    p.longLogPrefix = QStringLiteral("TESTPROG : ");
    p.title = QStringLiteral("Programme d'essai");
    p.version = QStringLiteral("1.0");
    p.supportCentre = QStringLiteral("service d'essai");
    p.userCounterColumn = QStringLiteral("NB_UTIL_VURE");
    p.mainCaption = QStringLiteral("Essai - Version %1");
    p.establishmentCaption = QStringLiteral("Essai %1 - ");
    p.quitQuestion = QStringLiteral("Quitter le programme d'essai ?");
    p.topMenus = {QStringLiteral("&Fichier"), QStringLiteral("&Fenêtre")};
    p.frameMenus = {QStringLiteral("&Fenêtre")};
    p.toolBarSlots = 3;
    p.toolBarSeparators = {2};
    p.actions = {action("ActionOuvrir", "&Fichier", "Ouvrir...", 1),
                 action("ActionEnAttente", "&Fichier > Suivi", "En attente...", 3),
                 action("ActionQuitter", "&Fichier", "Quitter", 0, FrameCommand::Quit),
                 action("ActionCascade", "&Fenêtre", "Cascade", 0, FrameCommand::Cascade)};
    p.menuRules = &rules;
    return p;
}

class SecondProgram : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { qor::testing::RightsFixture::Load(); }
    void SetUp() override {
        qor::testing::EnsureApplication();
        setCurrentProgram(testProgram());
        dm = qor::testing::ConnectMain();
        dm->SetLog([this](char level, const QString& text, const QString&) { log << QString(QLatin1Char(level)) + text; });
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE IF NOT EXISTS T_ATTENTE (ID INT PRIMARY KEY)");
        dm->MyConnection().Execute("DELETE FROM T_ATTENTE");
        RegisterStateQuery(QStringLiteral("ExisteAttente"), [](TdmMain& main, const SessionContext&) {
            return QVariant(db::Exists(main.MyConnection(), QStringLiteral("SELECT 1 FROM T_ATTENTE")));
        });
    }
    void TearDown() override {
        SetDmMain(nullptr);
        setCurrentProgram(qor::testing::FrameworkTestProgram());
    }
    static MenuContext agency() {
        MenuContext c;
        c.session.etablissementId = c.session.agence = QStringLiteral("0750001A");
        c.accessMode = [](const QString&) { return fmReadWrite; };
        return c;
    }
    std::unique_ptr<TdmMain> dm;
    QStringList log;
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
};

}  // namespace

TEST_F(SecondProgram, GetsItsOwnCaptionMenusAndToolBar) {
    TMainForm f(testProgram());
    EXPECT_EQ(TMainForm::Instance(), &f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Essai - Version 1.0"));
    QStringList bar;
    for (QAction* a : f.menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, QStringList({"&Fichier", "&Fenêtre"}));  // nothing of another program
    EXPECT_TRUE(f.Menu("&Fichier > Suivi")->actions().contains(f.Action("ActionEnAttente")));
    QStringList order;
    for (QAction* a : f.MainToolBar()->actions()) order << (a->isSeparator() ? "|" : a->objectName());
    EXPECT_EQ(order, QStringList({"ActionOuvrir", "|", "ActionEnAttente"}));
    EXPECT_EQ(f.Action("ActionPlanComptable"), nullptr);
}

TEST_F(SecondProgram, ItsRulesReadItsStateQueriesAndItsOpenersOpen) {
    TMainForm f(testProgram());
    QStringList opened;
    TMainForm::RegisterOpener("ActionEnAttente", [&](const ActionDef& d, TFormMode m) {
        opened << d.caption + QString::number(m);
    });
    f.SetMenuContextProvider(&SecondProgram::agency);
    f.RafraichirMenus();
    EXPECT_TRUE(f.Action("ActionOuvrir")->isVisible());
    EXPECT_FALSE(f.Action("ActionEnAttente")->isEnabled());
    EXPECT_FALSE(f.Menu("&Fichier > Suivi")->isEnabled());  // a menu follows its items

    dm->MyConnection().Execute("INSERT INTO T_ATTENTE VALUES (1)");
    f.RafraichirMenus();
    ASSERT_TRUE(f.Action("ActionEnAttente")->isEnabled());
    QApplication::processEvents();  // the warning is posted after the menus are in place
    EXPECT_EQ(box.Last().text, QStringLiteral("Des pièces attendent."));
    f.Action("ActionEnAttente")->trigger();
    EXPECT_EQ(opened, QStringList{"En attente...3"});

    f.SetMenuContextProvider([] {
        MenuContext c = agency();
        c.session.agence = QStringLiteral("0750002B");  // not its own agency
        return c;
    });
    f.RafraichirMenus();
    EXPECT_FALSE(f.Action("ActionOuvrir")->isVisible());
    EXPECT_TRUE(f.Action("ActionQuitter")->isEnabled());
}

TEST_F(SecondProgram, ErrorsAreLoggedWithItsPrefixAndItsQuitQuestionAsked) {
    EXPECT_EQ(LogPrefix(), QStringLiteral("TEST : "));
    TMainForm f(testProgram());
    RunGuarded([] { throw std::runtime_error("boom"); });
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), QStringLiteral("ETESTPROG : Erreur imprévue : boom"));
    EXPECT_TRUE(box.Last().text.endsWith(PrepareMessageText(QStringLiteral("service d'essai."))))
        << box.Last().text.toStdString();
    f.show();
    box.QueueAnswer(mrCancel);
    f.close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(box.Last().text, PrepareMessageText(QStringLiteral("Quitter le programme d'essai ?")));
    box.QueueAnswer(mrOk);
    f.Executer("ActionQuitter");
    EXPECT_FALSE(f.isVisible());
}

TEST_F(SecondProgram, CountsItsUsersInItsOwnColumn) {
    auto first = db::OpenStatement(dm->MyConnection(), QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS ORDER BY 1 LIMIT 1"));
    ASSERT_FALSE(first->IsEmpty());
    const QString id = first->Fields(0).AsString().trimmed();
    db::Run(dm->MyConnection(), QStringLiteral("UPDATE ETABLISSEMENTS SET NB_UTIL_LEDRIN = 0, NB_UTIL_VURE = 0"));
    const auto counts = [&] {
        auto q = db::OpenStatement(dm->MyConnection(), QStringLiteral("SELECT NB_UTIL_LEDRIN, NB_UTIL_VURE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                           {{QStringLiteral("e"), id}});
        return std::make_pair(q->Fields(0).AsInteger(), q->Fields(1).AsInteger());
    };
    EXPECT_TRUE(MajCompteurUtilisateurs(*dm, id, +1));
    EXPECT_EQ(counts(), std::make_pair(0, 1));
    EXPECT_TRUE(MajCompteurUtilisateurs(*dm, id, -1));
    EXPECT_FALSE(MajCompteurUtilisateurs(*dm, id, -1));  // never below 0
    EXPECT_EQ(counts(), std::make_pair(0, 0));

    // A program without a count, or with a column that is not a plain name, changes nothing.
    for (const char* column : {"", "NB_UTIL_VURE = 99, NB_UTIL_LEDRIN"}) {
        ProgramDescription p = testProgram();
        p.userCounterColumn = QString::fromLatin1(column);
        setCurrentProgram(p);
        EXPECT_FALSE(MajCompteurUtilisateurs(*dm, id, +1)) << column;
        EXPECT_EQ(counts(), std::make_pair(0, 0)) << column;
    }
}

namespace {

// A child window with menus of its own, which may refuse to close.
class ChildWithMenus : public MergingChildWindow {
  public:
    explicit ChildWithMenus(const QString& menu) {
        bar = new QMenuBar(this);
        bar->addMenu(menu)->addAction(QStringLiteral("Filtrer"));
    }
    QList<QAction*> ToolBarActions() const override { return tools; }
    bool refuse = false;
    QMenuBar* bar;
    QList<QAction*> tools;

  protected:
    void closeEvent(QCloseEvent* e) override {
        if (refuse) e->ignore();
        else e->accept();
    }
};

QStringList barTitles(QMenuBar* bar) {
    QStringList titles;
    for (QAction* a : bar->actions())
        if (a->isVisible()) titles << a->text();
    return titles;
}

}  // namespace

// The active child's own menus stand in the main window's bar, before the frame's menus, and never
// inside the child.
TEST_F(SecondProgram, TheActiveChildsMenusMergeIntoTheMainMenuBar) {
    TMainForm f(testProgram());
    f.show();
    auto* first = new ChildWithMenus(QStringLiteral("&Sélection"));
    CurrentChildWindowHost()->AddChild(first);
    EXPECT_EQ(barTitles(f.menuBar()), QStringList({"&Fichier", "&Sélection", "&Fenêtre"}));
    EXPECT_TRUE(first->bar->isHidden());
    auto* second = new ChildWithMenus(QStringLiteral("Journal général"));
    CurrentChildWindowHost()->AddChild(second);
    EXPECT_EQ(barTitles(f.menuBar()), QStringList({"&Fichier", "Journal général", "&Fenêtre"}));
    CurrentChildWindowHost()->ShowChild(first);
    EXPECT_EQ(barTitles(f.menuBar()), QStringList({"&Fichier", "&Sélection", "&Fenêtre"}));
    EXPECT_TRUE(f.FermerFenetres());
    QApplication::processEvents();
    EXPECT_EQ(barTitles(f.menuBar()), QStringList({"&Fichier", "&Fenêtre"}));
}

// A child opens wholly inside the main window's area, also when what it lends takes room from that
// area (here a tool item taller than the bar's buttons): no part hidden, no scroll bar.
TEST_F(SecondProgram, AChildOpensInsideTheAreaAfterLendingItsButtons) {
    TMainForm f(testProgram());
    f.show();
    f.showNormal();
    f.resize(480, 360);
    QApplication::processEvents();
    auto* child = new ChildWithMenus(QStringLiteral("Liste des journaux généraux"));
    for (int i = 0; i < 3; ++i) child->tools << new QAction(QStringLiteral("Outil %1").arg(i), child);
    auto* tall = new QWidgetAction(child);
    auto* selection = new QWidget;
    selection->setMinimumSize(120, 70);
    tall->setDefaultWidget(selection);
    child->tools << tall;
    const int before = f.MdiArea()->viewport()->height();
    CurrentChildWindowHost()->AddChild(child);
    QApplication::processEvents();
    QWidget* viewport = f.MdiArea()->viewport();
    ASSERT_LT(viewport->height(), before);  // the grown tool bar took room from the area
    QWidget* frame = child->parentWidget();
    EXPECT_TRUE(viewport->rect().contains(frame->geometry()))
        << frame->geometry().height() << " > " << viewport->height();
    EXPECT_FALSE(f.MdiArea()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(f.MdiArea()->horizontalScrollBar()->isVisible());
}

// The buttons and menus of the active child leave the main window as soon as it is closed, before it
// is freed (a dialog opened right after it shows the main window without them).
TEST_F(SecondProgram, AClosedChildTakesItsButtonsAndMenusBackAtOnce) {
    TMainForm f(testProgram());
    f.show();
    auto* child = new ChildWithMenus(QStringLiteral("Journal général"));
    child->tools << new QAction(QStringLiteral("Editer"), child);
    CurrentChildWindowHost()->AddChild(child);
    ASSERT_TRUE(f.MainToolBar()->actions().contains(child->tools[0]));
    ASSERT_TRUE(barTitles(f.menuBar()).contains(QStringLiteral("Journal général")));
    ASSERT_TRUE(child->parentWidget()->close());
    // No event processed yet: the child still exists.
    EXPECT_FALSE(f.MainToolBar()->actions().contains(child->tools[0]));
    EXPECT_EQ(barTitles(f.menuBar()), QStringList({"&Fichier", "&Fenêtre"}));
}

// A child that refuses to close keeps the program running, and the quit's own work (the user counter)
// runs only when the program really ends.
TEST_F(SecondProgram, QuitStopsWhenAChildRefusesToClose) {
    TMainForm f(testProgram());
    int quits = 0;
    f.SetOnQuit([&quits] { ++quits; });
    f.show();
    auto* child = new ChildWithMenus(QStringLiteral("Saisie des écritures"));
    child->refuse = true;
    CurrentChildWindowHost()->AddChild(child);
    box.QueueAnswer(mrOk);
    f.close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(quits, 0);
    child->refuse = false;
    box.QueueAnswer(mrOk);
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(quits, 1);
}

// Hints "short|long", images on the tool bar (no two alike, no caption), the tool bar laid out by the
// visible buttons, and a menu that runs its program's hook as it opens.
TEST_F(SecondProgram, HintsImagesAndMenuHooks) {
    ProgramDescription p = testProgram();
    p.actions[0].hint = QStringLiteral("Ouvrir|Ouvre le document choisi");
    p.actions[1].hint = QStringLiteral("Pièces en attente");
    int opened = 0;
    p.menuOpenHooks[QStringLiteral("&Fichier")] = [&opened](const MenuContext&) {
        ++opened;
        MenuState s;
        s.actions[QStringLiteral("ActionEnAttente")] = ActionState{true, false};
        s.warnings << QStringLiteral("Rien n'attend.");
        return s;
    };
    TMainForm f(p);
    EXPECT_EQ(f.Action("ActionOuvrir")->toolTip(), QStringLiteral("Ouvrir"));
    EXPECT_EQ(f.Action("ActionOuvrir")->statusTip(), QStringLiteral("Ouvre le document choisi"));
    EXPECT_EQ(f.Action("ActionEnAttente")->toolTip(), QStringLiteral("Pièces en attente"));
    EXPECT_EQ(f.Action("ActionEnAttente")->statusTip(), QStringLiteral("Pièces en attente"));
    // A child window's own buttons split their hints the same way: never "Transférer|Effectuer..." in the
    // status bar.
    QWidget child;
    QList<QAction*> own;
    QAction* transferer = NewWindowAction(&child, own, QStringLiteral("ActionTransferer"), QStringLiteral("Transférer"),
                                          QStringLiteral("Transférer|Effectuer le transfert sélectionné"));
    EXPECT_EQ(transferer->toolTip(), QStringLiteral("Transférer"));
    EXPECT_EQ(transferer->statusTip(), QStringLiteral("Effectuer le transfert sélectionné"));
    EXPECT_EQ(f.MainToolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    const QImage a = f.Action("ActionOuvrir")->icon().pixmap(16).toImage();
    const QImage b = f.Action("ActionEnAttente")->icon().pixmap(16).toImage();
    EXPECT_FALSE(a.isNull());
    EXPECT_FALSE(b.isNull());
    EXPECT_NE(a, b);

    // Without the first button the separator has nothing before it.
    QAction* separator = nullptr;
    for (QAction* x : f.MainToolBar()->actions())
        if (x->isSeparator()) separator = x;
    ASSERT_NE(separator, nullptr);
    f.Action("ActionOuvrir")->setVisible(false);
    f.OrdonnerBoutons();
    EXPECT_FALSE(separator->isVisible());
    f.Action("ActionOuvrir")->setVisible(true);
    f.OrdonnerBoutons();
    EXPECT_TRUE(separator->isVisible());

    f.SetMenuContextProvider(&SecondProgram::agency);
    f.Action("ActionEnAttente")->setEnabled(true);
    emit f.Menu("&Fichier")->aboutToShow();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(f.Action("ActionEnAttente")->isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(box.Last().text, PrepareMessageText(QStringLiteral("Rien n'attend.")));
}

// A caption without hint shows in the status bar without its mnemonic ampersand; tool-bar tiles
// never repeat: captions that share their initials are told apart by the word that differs, one
// caption in two menus by the menus' initials.
TEST_F(SecondProgram, StatusTextsLoseTheirAmpersandsAndTilesNeverRepeat) {
    ProgramDescription p = testProgram();
    p.toolBarSlots = 7;
    p.toolBarSeparators = {};
    p.actions = {action("ActionServices", "&Fichier", "&Services...", 1),
                 action("ActionEt", "&Fichier", "Recettes && dépenses", 0),
                 action("ActionListeReversements", "", "Liste des ordres de reversements", 2),
                 action("ActionListeRecettes", "", "Liste des ordres de recettes", 3),
                 action("ActionListeReductions", "", "Liste des ordres de réductions de recettes", 4),
                 action("ActionSaisieEcritures", "&Fichier > &Ecritures", "&Saisie...", 5),
                 action("ActionSaisieCreances", "&Fenêtre > &Créances", "&Saisie...", 6),
                 action("ActionQuitter", "&Fichier", "Quitter", 0, FrameCommand::Quit)};
    TMainForm f(p);
    EXPECT_EQ(f.Action("ActionServices")->statusTip(), QStringLiteral("Services..."));
    EXPECT_EQ(f.Action("ActionEt")->statusTip(), QStringLiteral("Recettes & dépenses"));
    f.Action("ActionServices")->showStatusText();
    EXPECT_EQ(f.statusBar()->currentMessage(), QStringLiteral("Services..."));

    const auto tuile = [&f](const char* nom, const char* initiales) {
        QAction* a = f.Action(nom);
        return a->icon().pixmap(16).toImage() ==
               IconeAction(a->objectName(), a->text(), QString(), QString::fromUtf8(initiales)).pixmap(16).toImage();
    };
    EXPECT_TRUE(tuile("ActionServices", "S"));
    EXPECT_TRUE(tuile("ActionListeReversements", "Rev"));
    EXPECT_TRUE(tuile("ActionListeRecettes", "Rec"));
    EXPECT_TRUE(tuile("ActionListeReductions", "Réd"));
    EXPECT_TRUE(tuile("ActionSaisieEcritures", "FES"));
    EXPECT_TRUE(tuile("ActionSaisieCreances", "FCS"));

    // The rules alone: what still repeats is numbered.
    const QHash<QString, QString> t = InitialesDistinctes(
        {{"A", "Editer", ""}, {"B", "E&xtraire", ""}, {"C", "Voir", "X"}, {"D", "Voir", "X"}, {"E", "Balance", ""}});
    EXPECT_EQ(t.value("A"), QStringLiteral("Ed"));
    EXPECT_EQ(t.value("B"), QStringLiteral("Ex"));
    EXPECT_EQ(t.value("C"), QStringLiteral("XV1"));
    EXPECT_EQ(t.value("D"), QStringLiteral("XV2"));
    EXPECT_EQ(t.value("E"), QStringLiteral("B"));
    // Told apart from the bar's other tiles too: "Se" would read as "SÉ".
    const QHash<QString, QString> u = InitialesDistinctes(
        {{"A", "&Sélectionner un établissement...", ""}, {"B", "&Services...", ""}, {"C", "&Saisie...", "X"}});
    EXPECT_EQ(u.value("A"), QStringLiteral("SÉ"));
    EXPECT_EQ(u.value("B"), QStringLiteral("Ser"));
    EXPECT_EQ(u.value("C"), QStringLiteral("Sai"));
    // A child window's lent buttons stay apart from the main bar's tiles beside them.
    const QHash<QString, QString> v = InitialesDistinctes(
        {{"A", "&Editer", ""}, {"B", "E&xtraire", ""}, {"C", "Etat développement", ""}}, {"ED"});
    EXPECT_EQ(v.value("A"), QStringLiteral("Edi"));
    EXPECT_EQ(v.value("B"), QStringLiteral("Ext"));
    EXPECT_EQ(v.value("C"), QStringLiteral("Et"));
}

// The session's menus read the profile's refusals through ConstruireMenuProfil: a failure is logged
// as that routine logs it, and goes on to the caller.
TEST_F(SecondProgram, TheSessionsMenusGoThroughConstruireMenuProfil) {
    TMainForm f(testProgram());
    new Session(f, *dm);  // owned by the window
    auto user = std::make_unique<TUser>(qor::testing::RightsFixture::kDupont, QStringLiteral("dupont"));
    user->ChargerDroits(QStringLiteral("0750002B"));
    InstallerUtilisateurCourant(std::move(user));
    f.RafraichirMenus();
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute("USE `" + qor::testing::TestDatabase::Instance().Name() + "`");
    admin->Execute("RENAME TABLE LIGNES_MENUS TO LIGNES_MENUS_ABSENTES");
    box.QueueAnswer(mrOk);
    const bool ok = RunGuarded([&] { f.RafraichirMenus(); });
    admin->Execute("RENAME TABLE LIGNES_MENUS_ABSENTES TO LIGNES_MENUS");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.filter(QStringLiteral("WTEST : Erreur à la construction du menu en fonction du profil : ")).size() == 1)
        << log.join('\n').toStdString();
}

// Once an establishment is chosen and the menus recomputed, a handover in progress (the handover menu
// enabled) is told with its warning and the single button Yes; never when that menu stays disabled.
TEST_F(SecondProgram, TheEstablishmentChoiceWarnsOfAHandoverInProgress) {
    ProgramDescription p = testProgram();
    p.moduleNumber = 2;  // the fixture's rights are on the general-accounting module
    p.handoverMenu = QStringLiteral("&Fichier > Suivi");
    setCurrentProgram(p);
    struct Restore {
        bool exercice = ExerciceCourant;
        ~Restore() { ExerciceCourant = exercice; }
    } restore;
    ExerciceCourant = true;  // the current year's base: no user counter, no financial-statement check
    TMainForm f(p);
    auto* session = new Session(f, *dm);  // owned by the window
    InstallerUtilisateurCourant(
        std::make_unique<TUser>(qor::testing::RightsFixture::kDupont, QStringLiteral("dupont")));
    TMainForm::RegisterOpener(QStringLiteral("ActionEnAttente"), [](const ActionDef&, TFormMode) {});
    const QString warning = PrepareMessageText(QStringLiteral("Une passation de service est en cours !"));
    for (const bool handover : {false, true, false}) {
        SCOPED_TRACE(handover);
        dm->MyConnection().Execute(handover ? "INSERT INTO T_ATTENTE VALUES (1)" : "DELETE FROM T_ATTENTE");
        box.Clear();
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&chooser] {
            if (auto* d = qobject_cast<TfrmSelectEtab*>(QApplication::activeModalWidget())) {
                chooser.stop();
                d->cbListEtab->setEditText(QStringLiteral("0750002B"));
                d->btOK->click();
            }
        });
        chooser.start(5);
        ASSERT_TRUE(session->ChoisirEtablissement());
        EXPECT_EQ(EtablissementCourant->ETABLISSEMENT_ID, QStringLiteral("0750002B"));
        EXPECT_EQ(f.Menu(p.handoverMenu)->isEnabled(), handover);
        int shown = 0;
        for (const ScriptedMessageDialog::Shown& m : box.Messages()) {
            if (m.text != warning) continue;
            ++shown;
            EXPECT_EQ(m.kind, mtWarning);
            EXPECT_EQ(m.buttons.InOrder(), std::vector<TMsgDlgBtn>{mbYes});
        }
        EXPECT_EQ(shown, handover ? 1 : 0);
    }
}

// A program whose handler writes with a prefix of its own (Torvane's "ADMIN : ").
TEST_F(SecondProgram, TheHandlersPrefixMayDifferFromTheLongPrefix) {
    ProgramDescription p = testProgram();
    p.handlerLogPrefix = QStringLiteral("GESTION : ");
    setCurrentProgram(p);
    RunGuarded([] { throw std::runtime_error("boom"); });
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), QStringLiteral("EGESTION : Erreur imprévue : boom"));
}

// A key of the program's own actions works from inside a child window too: the child's frame, whose
// menu gives Close the desktop's Ctrl+W, leaves it to the program instead of both being refused as
// ambiguous; the frame's other keys stay.
TEST_F(SecondProgram, TheProgramsOwnKeysWorkFromInsideAChild) {
    ProgramDescription p = testProgram();
    for (ActionDef& d : p.actions)
        if (d.name == QLatin1String("ActionOuvrir")) d.shortcut = QStringLiteral("Ctrl+W");
    TMainForm f(p);
    f.show();
    QAction* ouvrir = f.findChild<QAction*>(QStringLiteral("ActionOuvrir"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(ouvrir, nullptr);
    ouvrir->setVisible(true);
    ouvrir->setEnabled(true);
    int declenchee = 0;
    QObject::connect(ouvrir, &QAction::triggered, [&] { ++declenchee; });
    auto* child = new ChildWithMenus(QStringLiteral("Liste"));
    auto* edit = new QLineEdit(child);
    CurrentChildWindowHost()->AddChild(child);
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(declenchee, 1);
    EXPECT_TRUE(child->isVisible());  // the frame did not close
    auto* frame = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    ASSERT_NE(frame, nullptr);
    bool fermer = false;
    for (QAction* a : frame->systemMenu()->actions())
        if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4))) fermer = true;
    EXPECT_TRUE(fermer);
    EXPECT_TRUE(f.FermerFenetres());
}

// A greyed action whose rules say why shows the reason as its hint, over its menu item too; once
// enabled again it shows its own hint.
TEST_F(SecondProgram, AGreyedActionsHintSaysWhy) {
    ProgramDescription p = testProgram();
    p.actions[1].hint = QStringLiteral("Pièces en attente");
    bool libre = false;
    p.menuOpenHooks[QStringLiteral("&Fichier")] = [&libre](const MenuContext&) {
        MenuState s;
        s.actions[QStringLiteral("ActionEnAttente")] =
            ActionState{true, libre, libre ? QString() : QStringLiteral("Rien n'attend|Aucune pièce n'attend encore.")};
        return s;
    };
    TMainForm f(p);
    f.SetMenuContextProvider(&SecondProgram::agency);
    EXPECT_TRUE(f.Menu("&Fichier > Suivi")->toolTipsVisible());
    emit f.Menu("&Fichier")->aboutToShow();
    QAction* a = f.Action("ActionEnAttente");
    EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(a->toolTip(), QStringLiteral("Rien n'attend"));
    EXPECT_EQ(a->statusTip(), QStringLiteral("Aucune pièce n'attend encore."));
    libre = true;
    emit f.Menu("&Fichier")->aboutToShow();
    EXPECT_TRUE(a->isEnabled());
    EXPECT_EQ(a->toolTip(), QStringLiteral("Pièces en attente"));
    EXPECT_EQ(a->statusTip(), QStringLiteral("Pièces en attente"));
}

// The status panels of the establishment, the date, the user and the exercise show their picture
// beside their text, greyed while they are empty; the free panel has none.
TEST_F(SecondProgram, StatusPanelsShowTheirPictureGreyedWhileEmpty) {
    TMainForm f(testProgram());
    f.resize(900, 600);
    f.show();
    const auto zoneImage = [&f](int panel) {
        QLabel* l = f.findChild<QLabel*>(QStringLiteral("sbPanel%1").arg(panel));
        return l->grab().toImage().copy(0, 0, 19, l->height());
    };
    for (int panel : {0, 1, 3, 4}) {
        f.SetPanelText(panel, QString());
        const QImage vide = zoneImage(panel);
        f.SetPanelText(panel, QStringLiteral("0750001A"));
        const QImage rempli = zoneImage(panel);
        EXPECT_NE(vide, rempli) << "panel " << panel;
        QImage fond(vide.size(), vide.format());
        fond.fill(vide.pixel(vide.width() - 1, 0));
        EXPECT_NE(vide, fond) << "panel " << panel << " shows no picture while empty";
    }
    f.SetPanelText(2, QString());
    const QImage libreVide = zoneImage(2);
    f.SetPanelText(2, QStringLiteral("texte"));
    EXPECT_EQ(libreVide, zoneImage(2));
}
