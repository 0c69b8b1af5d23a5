// The balance window over the test base: tree, grid, presentations, tabs and refresh.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QApplication>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QTableWidget>
#include <QTreeWidget>

#include "ledrin/ledger/tests/balance_fixture.h"
#include "framework/establishments.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/expand_panel.h"
#include "framework/ui/icons.h"
#include "ledrin/ledger/ui/balance_window.h"
#include "db/testing/test_database.h"
#include "platform/db/statement.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::ledrin::ledger;

using namespace qor;

namespace {

QApplication& app() {
    qor::testing::EnsureApplication("test");
    return *qApp;
}

class FenetreBalance : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        balance_test::PreparerBalance();
        for (const auto& l : balance_test::JeuComplet()) balance_test::Ecrire(l);
        dm.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        fenetre = std::make_unique<TfrmBalances>(
            nullptr, std::make_unique<TdmBalances>(dm, SessionContext::ForEstablishment(QStringLiteral("0750002B"), QStringLiteral("0750001A"), 1)));
    }
    QTreeWidgetItem* racine() { return fenetre->Arbre()->topLevelItem(0); }
    TdmMain dm;
    std::unique_ptr<TfrmBalances> fenetre;
};

TEST_F(FenetreBalance, OpensOnTheRootWithOneRowPerClassAndTheTotal) {
    ASSERT_EQ(fenetre->Arbre()->currentItem(), racine());
    EXPECT_EQ(racine()->text(0), QStringLiteral("Globale"));
    EXPECT_EQ(racine()->childCount(), 3);
    QTableWidget* g = fenetre->Grille();
    EXPECT_EQ(g->item(1, 0)->text(), QStringLiteral("4"));
    EXPECT_EQ(g->item(5, 0)->text(), QStringLiteral("TOTAL:"));
    EXPECT_EQ(g->item(5, 1)->text(), MontantToStr(Currency::fromUnits(122)));
    EXPECT_TRUE(fenetre->Action(QStringLiteral("ActionEditer"))->isEnabled());
    EXPECT_TRUE(fenetre->Action(QStringLiteral("ActionExtraire"))->isEnabled());
}

// The first column takes what the others leave, on show, on resize and after a new node's figures;
// every other column, titles included, is right-aligned; the presentation folds and cannot be closed.
TEST_F(FenetreBalance, FirstColumnTakesTheFreeWidthAndThePresentationFolds) {
    QTableWidget* g = fenetre->Grille();
    const auto attendu = [g] {
        int autres = 0;
        for (int c = 1; c < g->columnCount(); ++c) autres += g->columnWidth(c);
        return std::max(64, g->width() - autres - g->columnCount() - 29);
    };
    fenetre->resize(1200, 600);
    fenetre->show();
    QApplication::processEvents();
    const int large = g->columnWidth(0);
    EXPECT_EQ(large, attendu());
    EXPECT_GT(large, 130);
    fenetre->resize(1500, 600);
    QApplication::processEvents();
    EXPECT_EQ(g->columnWidth(0), attendu());
    EXPECT_GT(g->columnWidth(0), large);
    fenetre->Selectionner(racine()->child(0));  // class 4: its accounts
    EXPECT_EQ(g->columnWidth(0), attendu());
    fenetre->resize(300, 600);
    QApplication::processEvents();
    EXPECT_EQ(g->columnWidth(0), 64);
    for (int c = 1; c < g->columnCount(); ++c)
        EXPECT_TRUE(g->item(0, c)->textAlignment() & Qt::AlignRight) << c;
    EXPECT_FALSE(g->item(0, 0)->textAlignment() & Qt::AlignRight);

    TExpandPanel* panneau = fenetre->PanneauNiveau();
    ASSERT_NE(panneau, nullptr);
    EXPECT_FALSE(panneau->CanClose());
    EXPECT_EQ(panneau->findChildren<QRadioButton*>().size(), 2);
    const int deplie = panneau->height();
    panneau->SetState(esCollapse);
    QApplication::processEvents();
    EXPECT_EQ(panneau->height(), TCustomExpandPanel::kFoldedHeight);
    panneau->SetState(esExpand);
    QApplication::processEvents();
    EXPECT_EQ(panneau->height(), deplie);
}

// The window's extraction writes the file and tells its outcome once the hourglass is gone.
TEST_F(FenetreBalance, ExtractionTellsItsOutcomeWithoutTheHourglass) {
    class Boite : public ScriptedMessageDialog {
      public:
        std::vector<bool> sablier;

      protected:
        int Execute(const MessageRequest& request) override {
            sablier.push_back(QApplication::overrideCursor() != nullptr);
            return ScriptedMessageDialog::Execute(request);
        }
    } boite;
    ScopedMessageDialog portee{boite};
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("balance.xml"));
    fenetre->Extraire(chemin, 1);
    EXPECT_TRUE(QFileInfo::exists(chemin));
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().text, QStringLiteral("La balance a été extraite avec succès."));
    EXPECT_EQ(boite.sablier, std::vector<bool>{false});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FenetreBalance, DetailKeepsTheNodeAndTabsReturnToTheRoot) {
    QTreeWidgetItem* compte = racine()->child(0)->child(1);  // 4112
    fenetre->Selectionner(compte);
    EXPECT_EQ(fenetre->Grille()->item(1, 0)->text(), QStringLiteral("4112"));
    fenetre->ChoisirPresentation(QLatin1Char('D'));
    EXPECT_EQ(fenetre->Arbre()->currentItem()->text(0), QStringLiteral("4112"));
    EXPECT_EQ(fenetre->Figures().ColCount(), 9);
    EXPECT_EQ(fenetre->Grille()->item(2, 0)->text(), QStringLiteral("4112"));
    for (const char* a : {"ActionVoirCreances", "ActionVoirMandats", "ActionVoirOrdresPts"})
        EXPECT_FALSE(fenetre->Action(QString::fromLatin1(a))->isEnabled()) << a;

    fenetre->ChoisirValeurs(QLatin1Char('I'));
    EXPECT_EQ(fenetre->Arbre()->currentItem(), racine());
    ASSERT_EQ(racine()->childCount(), 1);
    EXPECT_EQ(racine()->child(0)->child(0)->text(0), QStringLiteral("861"));
    EXPECT_EQ(fenetre->Grille()->item(2, 0)->text(), QStringLiteral("8"));
}

TEST_F(FenetreBalance, RefreshFindsTheAccountAgainOrLeavesNothingSelected) {
    fenetre->Selectionner(racine()->child(0)->child(0));  // 4111
    fenetre->RefreshData();
    ASSERT_NE(fenetre->Arbre()->currentItem(), nullptr);
    EXPECT_EQ(fenetre->Arbre()->currentItem()->text(0), QStringLiteral("4111"));
    balance_test::SupprimerLignes(QStringLiteral("4111"));
    fenetre->RefreshData();
    EXPECT_EQ(fenetre->Arbre()->currentItem(), nullptr);
    EXPECT_EQ(fenetre->Figures().Cell(0, 1), QString());
}

}  // namespace

// The four budget drill-downs (mandates, reversal, revenue and reduction orders) show only for an
// establishment that keeps its budget accounts in the suite.
TEST_F(FenetreBalance, BudgetDrillDownsShowOnlyWhereTheBudgetAccountsAreKept) {
    TEtablissement etablissement;
    EtablissementCourant = &etablissement;
    for (const QChar budget : {QLatin1Char('O'), QLatin1Char('N')}) {
        etablissement.COMPTA_BUD = budget;
        fenetre->Selectionner(racine()->child(0)->child(0));  // 4111
        for (const char* a : {"ActionVoirMandats", "ActionVoirReversements", "ActionVoirRecettes",
                              "ActionVoirReducRecettes"})
            EXPECT_EQ(fenetre->Action(QString::fromLatin1(a))->isVisible(), budget == QLatin1Char('O'))
                << a << " " << QString(budget).toStdString();
    }
    EtablissementCourant = nullptr;
}

// The window's own menu "Balance" (the one merged into the main window's bar) and the tree's pop-up
// list the same items in the same order, separators included; on the main tool bar, the window's
// buttons show tiles that never repeat (the three "Voir Re..." and "Editer"/"Extraire" read apart).
TEST_F(FenetreBalance, ItsMenuAndPopupListTheirItemsAndItsTilesReadApart) {
    const QStringList attendus{"&Editer", "-", "Voir &Mandats", "Voir Re&versements", "Voir Rece&ttes",
                               "Voir &Réductions Recettes", "Voir &Créances", "Voir E&ncaissements",
                               "Voir &Ordres de Paiements", "-", "E&xtraire", "-", "&Actualiser"};
    const auto textes = [](const QList<QAction*>& actions) {
        QStringList out;
        for (QAction* a : actions) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    ASSERT_EQ(fenetre->OwnMenus().size(), 1);
    QMenu* menu = fenetre->OwnMenus().first();
    EXPECT_EQ(menu, fenetre->MenuBalance);
    EXPECT_EQ(menu->title(), QStringLiteral("Balance"));
    EXPECT_EQ(textes(menu->actions()), attendus);
    QMenu* popup = nullptr;
    for (QMenu* m : fenetre->findChildren<QMenu*>())
        if (m != menu && m->defaultAction()) popup = m;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(textes(popup->actions()), attendus);
    EXPECT_EQ(popup->defaultAction(), fenetre->Action(QStringLiteral("ActionActualiser")));

    // The tiles: "Editer" and "Extraire" read "Ed" and "Ex", the three "Voir Re..." "Rev", "Rec", "Réd".
    QToolBar barre;
    fenetre->MergeToolBar(&barre);
    const auto tuile = [this](const char* nom, const char* initiales) {
        QAction* a = fenetre->Action(QString::fromLatin1(nom));
        return a->icon().pixmap(24).toImage() ==
               IconeAction(a->objectName(), a->text(), QString(), QString::fromUtf8(initiales)).pixmap(24).toImage();
    };
    EXPECT_TRUE(tuile("ActionEditer", "Ed"));
    EXPECT_TRUE(tuile("ActionExtraire", "Ex"));
    EXPECT_TRUE(tuile("ActionVoirReversements", "Rev"));
    EXPECT_TRUE(tuile("ActionVoirRecettes", "Rec"));
    EXPECT_TRUE(tuile("ActionVoirReducRecettes", "Réd"));
    EXPECT_TRUE(tuile("ActionVoirMandats", "VM"));
    fenetre->UnmergeToolBar();
}

// Merged into the main tool bar, the window's buttons come after a disabled separator that parts
// them from the main window's own, in three groups: Editer, the seven links, then Extraire and
// Actualiser; the two separators between the groups are disabled too. Unmerged, nothing stays.
TEST_F(FenetreBalance, ItsToolBarButtonsComeInThreeGroupsParted) {
    QToolBar barre;
    QAction* propre = barre.addAction(QStringLiteral("Quitter"));
    fenetre->MergeToolBar(&barre);
    QStringList textes;
    for (QAction* a : barre.actions()) {
        textes << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->isSeparator()) {
            EXPECT_FALSE(a->isEnabled());
        }
    }
    EXPECT_EQ(textes, (QStringList{"Quitter", "-", "&Editer", "-", "Voir &Mandats", "Voir Re&versements",
                                   "Voir Rece&ttes", "Voir &Réductions Recettes", "Voir &Créances",
                                   "Voir E&ncaissements", "Voir &Ordres de Paiements", "-", "E&xtraire",
                                   "&Actualiser"}));
    fenetre->UnmergeToolBar();
    EXPECT_EQ(barre.actions(), QList<QAction*>{propre});
}

// "Voir Ordres de Paiements": enabled on a class 2, 4 or 5 account of the general values whose link
// finds edited orders; a class node, another class, an account without orders or the inactive values
// leave it disabled; triggered, it opens the history on "number - label".
TEST(FenetreBalanceOrdresPaiement, TheLinkFollowsTheClassAndTheOrdersFound) {
    app();
    balance_test::PreparerBalance();
    for (const auto& l : balance_test::JeuComplet()) balance_test::Ecrire(l);
    TdmMain dm;
    dm.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    QString ouvert;
    TfrmBalances::SetLienOrdresPaiement(
        {[&dm](const QString& id) {
             // Every account carries orders but 4112.
             return qor::db::ScalarString(dm.MyConnection(),
                                          QStringLiteral("SELECT NUMERO FROM COMPTES_CG WHERE COMPTE_CG_ID = :i"),
                                          {{QStringLiteral("i"), id.toLongLong()}}) != QLatin1String("4112");
         },
         [&ouvert](const QString& ligne) { ouvert = ligne; }, nullptr});
    TfrmBalances fenetre(nullptr, std::make_unique<TdmBalances>(
                                      dm, SessionContext::ForEstablishment(QStringLiteral("0750002B"),
                                                                           QStringLiteral("0750001A"), 1)));
    QAction* voir = fenetre.Action(QStringLiteral("ActionVoirOrdresPts"));
    QTreeWidgetItem* racine = fenetre.Arbre()->topLevelItem(0);
    struct Cas {
        const char* noeud;
        bool active;
    } cas[] = {{"4111", true}, {"4112", false}, {"80", false}};
    for (const Cas& c : cas) {
        QTreeWidgetItem* trouve = nullptr;
        for (int i = 0; i < racine->childCount(); ++i) {
            for (int j = 0; j < racine->child(i)->childCount(); ++j)
                if (racine->child(i)->child(j)->text(0) == QLatin1String(c.noeud)) trouve = racine->child(i)->child(j);
        }
        ASSERT_NE(trouve, nullptr) << c.noeud;
        fenetre.Selectionner(trouve);
        EXPECT_EQ(voir->isEnabled(), c.active) << c.noeud;
        if (c.active) {
            voir->trigger();
            EXPECT_TRUE(ouvert.startsWith(QStringLiteral("4111 - "))) << ouvert.toStdString();
        }
    }
    fenetre.Selectionner(racine->child(0));  // the class of 4111
    EXPECT_FALSE(voir->isEnabled());
    fenetre.ChoisirValeurs(QLatin1Char('I'));
    fenetre.Selectionner(fenetre.Arbre()->topLevelItem(0)->child(0)->child(0));  // 861
    EXPECT_FALSE(voir->isEnabled());
    TfrmBalances::SetLienOrdresPaiement({});
}
