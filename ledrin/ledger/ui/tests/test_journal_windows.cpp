// The general-journal and account-card windows over the test base: the tree, the edition from the
// waiting node (printed, or the preview closed), the profile rule, and their openers.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "framework/server_log.h"
#include "framework/tools.h"
#include "framework/ui/expand_panel.h"
#include "db/testing/test_database.h"
#include "framework/ui/session.h"
#include "platform/db/statement.h"
#include "platform/log/log_file.h"
#include "framework/ui/grid_rows.h"
#include <QHeaderView>
#include "framework/ui/numeric_edit.h"
#include "ledrin/ledger/tests/journal_fixtures.h"
#include "ledrin/ledger/ui/account_cards_window.h"
#include "ledrin/ledger/ui/general_journal_window.h"
#include "ledrin/ledger/ui/journal_list_window.h"
#include "ledrin/ledger/ui/register_journal_windows.h"
#include "ledrin/ledger/ui/register_ledger_windows.h"
#include "ledrin/ledger/ui/entry_list_window.h"
#include <QMdiArea>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include "framework/ui/main_form.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/report/report_output.h"
#include "support_ledger_ui.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace journal_test;

namespace {

// Cards and journals go first: the establishment's accounts are emptied afterwards.
struct Nettoyage {
    Nettoyage() {
        ledger_ui_test::App();
        ViderJournaux();
    }
};

class Fenetres : public ::testing::Test {
  protected:
    void SetUp() override {
        Ecriture(1, {{"6064", 3000}, {"4011", -3000}});
        Ecriture(2, {{"5151", 1250}, {"4112", -1250}});
    }
    void TearDown() override { report::setHeadless(std::nullopt); }
    void headless(bool imprimer) { report::setHeadless(report::HeadlessSettings{dossier.path(), imprimer}); }
    static QTreeWidgetItem* enfant(QTreeWidget* arbre, int i) { return arbre->topLevelItem(0)->child(i); }
    // The visible titles of a menu bar, and the visible items of a menu.
    static QStringList titres(const QMenuBar* barre) {
        QStringList out;
        for (QAction* a : barre->actions())
            if (a->isVisible()) out << a->text();
        return out;
    }
    static QStringList elements(const QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) out << a->text();
        return out;
    }
    static QAction* element(const QMenu* menu, const QString& texte) {
        for (QAction* a : menu->actions())
            if (a->text() == texte) return a;
        return nullptr;
    }

    Nettoyage nettoyage;
    ledger_ui_test::Programme programme;
    QTemporaryDir dossier;
};

}  // namespace

TEST_F(Fenetres, JournalWindowEditsTheWaitingEntriesOnlyWhenPrinted) {
    TfrmVisuJournal fenetre(nullptr, nullptr, fmReadWrite);
    QTreeWidget* arbre = fenetre.Arbre();
    EXPECT_EQ(arbre->currentItem(), arbre->topLevelItem(0));
    EXPECT_EQ(fenetre.Titre()->text(), QStringLiteral("Journaux des valeurs générales"));
    EXPECT_FALSE(fenetre.ActionEditerJournal->isEnabled());

    arbre->setCurrentItem(enfant(arbre, 0));
    EXPECT_EQ(fenetre.Titre()->text(), QStringLiteral("Journal en attente d'édition"));
    EXPECT_EQ(fenetre.Grille()->model()->rowCount(), 4);
    EXPECT_EQ(fenetre.Total()->text(), MontantToStr(Currency::fromRaw(425000)));
    ASSERT_TRUE(fenetre.ActionEditerJournal->isEnabled());

    headless(false);
    fenetre.ActionEditerJournal->trigger();
    EXPECT_EQ(ledger_test::Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX"), 0);
    EXPECT_EQ(arbre->currentItem()->text(0), QStringLiteral("En attente d'édition"));

    headless(true);
    fenetre.ActionEditerJournal->trigger();
    EXPECT_EQ(ledger_test::Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX"), 1);
    EXPECT_EQ(arbre->currentItem()->text(0), QStringLiteral("1 du 15/06/2018"));
    EXPECT_EQ(fenetre.Titre()->text(), QStringLiteral("Ecritures du journal 1 du 15/06/2018"));
    EXPECT_TRUE(fenetre.ActionReEditer->isEnabled());
    EXPECT_FALSE(fenetre.ActionEditerJournal->isEnabled());
    EXPECT_EQ(fenetre.Grille()->model()->rowCount(), 4);
    EXPECT_TRUE(programme.box.Messages().empty());

    // The list tab shows the journal's lines.
    fenetre.ChoisirOnglet(2);
    EXPECT_EQ(fenetre.Liste()->grille->model()->rowCount(), 4);
    EXPECT_TRUE(fenetre.Liste()->ActionImprimer->isEnabled());
    EXPECT_FALSE(fenetre.ActionEditerJournal->isEnabled());
}

// "Un montant" is the amount edit of every window: a comma is the decimal separator, so "12,50"
// selects the two lines of 12.50.
TEST_F(Fenetres, ListAmountSelectionReadsACommaAsTheDecimalSeparator) {
    TfrmVisuJournal fenetre(nullptr, nullptr, fmReadWrite);
    fenetre.Arbre()->setCurrentItem(enfant(fenetre.Arbre(), 0));
    headless(true);
    fenetre.ActionEditerJournal->trigger();
    fenetre.ChoisirOnglet(2);
    TfrmVisuListeJournaux* liste = fenetre.Liste();
    liste->cbSelection->setCurrentIndex(slMontant);
    ASSERT_TRUE(liste->edMontant->isVisibleTo(liste));
    EXPECT_EQ(liste->grille->model()->rowCount(), 0);
    liste->edMontant->setText(QStringLiteral("12,50"));
    emit liste->edMontant->editingFinished();
    EXPECT_EQ(liste->grille->model()->rowCount(), 2);
    EXPECT_EQ(liste->edMontant->Value(), Currency::fromRaw(125000));
    // The journal, entry and line numbers and the date are centred; the amounts stay to the right.
    const QAbstractItemModel* m = liste->grille->model();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(m->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter)
            << c;
    EXPECT_EQ(m->index(0, 6).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    // The amounts' titles show whole.
    for (int c = 6; c < 8; ++c)
        EXPECT_GE(liste->grille->columnWidth(c), liste->grille->horizontalHeader()->sectionSizeHint(c)) << c;
}

// The list's grid offers its commands in its pop-up menu, enabled once it holds lines.
TEST_F(Fenetres, ListGridPopUpOffersPrintExtractAndRefresh) {
    TfrmVisuJournal fenetre(nullptr, nullptr, fmReadWrite);
    TfrmVisuListeJournaux* liste = fenetre.Liste();
    EXPECT_EQ(liste->grille->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(liste->grille->actions(),
              (QList<QAction*>{liste->ActionImprimer, liste->ActionExtraire, liste->ActionActualiser}));
    EXPECT_FALSE(liste->ActionExtraire->isEnabled());  // no journal yet
    fenetre.Arbre()->setCurrentItem(enfant(fenetre.Arbre(), 0));
    headless(true);
    fenetre.ActionEditerJournal->trigger();
    fenetre.ChoisirOnglet(2);
    liste->RefreshData();
    EXPECT_TRUE(liste->ActionExtraire->isEnabled());
    EXPECT_TRUE(liste->ActionImprimer->isEnabled());
}

TEST_F(Fenetres, ReadOnlyJournalWindowRefusesTheEdition) {
    headless(true);
    TfrmVisuJournal fenetre(nullptr, nullptr, fmReadOnly);
    fenetre.Arbre()->setCurrentItem(enfant(fenetre.Arbre(), 0));
    fenetre.ActionEditerJournal->trigger();
    EXPECT_EQ(programme.box.Last().text,
              QStringLiteral("Votre profil ne vous permet pas d'éditer le journal."));
    EXPECT_EQ(ledger_test::Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX"), 0);
}

TEST_F(Fenetres, AccountCardWindowShowsTheWaitingCardAndStoresItWhenPrinted) {
    ledger_test::Sql("INSERT INTO JOURNAUX_GENERAUX VALUES (1, '0750001A', 'G', 1, '2018-06-01', 42.50)");
    ledger_test::Sql("UPDATE ECRITURES SET JOURNAL_GENERAL_ID = 1");
    TfrmVisuFicheCompte fenetre(nullptr, nullptr, fmReadWrite);
    QTreeWidget* arbre = fenetre.Arbre();
    QTreeWidgetItem* compte = nullptr;
    for (int i = 0; i < arbre->topLevelItem(0)->childCount(); ++i)
        if (enfant(arbre, i)->text(0) == "5151") compte = enfant(arbre, i);
    ASSERT_NE(compte, nullptr);
    // The account node itself shows what waits for its next card; editing stays with the card nodes.
    arbre->setCurrentItem(compte);
    ASSERT_EQ(fenetre.Grille()->rowCount(), 2);
    EXPECT_EQ(fenetre.Grille()->item(0, 2)->text(), QStringLiteral("REPORT"));
    EXPECT_EQ(fenetre.Grille()->item(1, 3)->text(), QStringLiteral("4112"));
    EXPECT_FALSE(fenetre.ActionEditer->isEnabled());
    EXPECT_FALSE(fenetre.ActionReEditer->isEnabled());
    arbre->setCurrentItem(compte->child(0));
    ASSERT_EQ(fenetre.Grille()->rowCount(), 2);
    EXPECT_EQ(fenetre.Grille()->item(0, 2)->text(), QStringLiteral("REPORT"));
    EXPECT_EQ(fenetre.Grille()->item(1, 3)->text(), QStringLiteral("4112"));
    EXPECT_EQ(fenetre.Grille()->item(1, 6)->text(), MontantToStr(Currency::fromRaw(125000)));
    ASSERT_TRUE(fenetre.ActionEditer->isEnabled());

    headless(true);
    fenetre.ActionEditer->trigger();
    EXPECT_EQ(ledger_test::Entier("SELECT COUNT(*) FROM FICHES_DE_COMPTE WHERE NUMERO_FICHE = 1"), 1);
    // Back on the waiting node of the same account: nothing waits any more, the last card shows.
    EXPECT_EQ(fenetre.Arbre()->currentItem()->text(0), QStringLiteral("En attente d'édition"));
    EXPECT_EQ(fenetre.Grille()->rowCount(), 1);
    EXPECT_TRUE(fenetre.DerniereFiche()->text().startsWith(QStringLiteral("Dernière fiche : 1")));
    EXPECT_FALSE(fenetre.ActionEditer->isEnabled());

    TfrmVisuFicheCompte lecture(nullptr, nullptr, fmReadOnly);
    EXPECT_FALSE(lecture.ActionEditer->isVisible());
    EXPECT_TRUE(lecture.ActionReEditer->isVisible());
}

// Typing in the class list completes to the first class that begins with the text and rebuilds
// nothing; a text that names no class selects none; a class picked from the list rebuilds the tree.
// The last card's panel folds and cannot be closed; the first grid column takes the free width.
TEST_F(Fenetres, AccountCardWindowFoldsItsLastCardAndWidensItsFirstColumn) {
    TfrmVisuFicheCompte fenetre(nullptr, nullptr, fmReadWrite);
    QTableWidget* g = fenetre.Grille();
    const auto attendu = [g] {
        int autres = 0;
        for (int c = 1; c < g->columnCount(); ++c) autres += g->columnWidth(c);
        return std::max(64, g->width() - autres - g->columnCount() - 29);
    };
    fenetre.resize(1400, 600);
    fenetre.show();
    QApplication::processEvents();
    const int large = g->columnWidth(0);
    EXPECT_EQ(large, attendu());
    EXPECT_GT(large, 100);
    fenetre.resize(1700, 600);
    QApplication::processEvents();
    EXPECT_EQ(g->columnWidth(0), attendu());
    EXPECT_GT(g->columnWidth(0), large);
    fenetre.resize(400, 600);
    QApplication::processEvents();
    EXPECT_EQ(g->columnWidth(0), 64);

    TExpandPanel* panneau = fenetre.PanneauDerniereFiche();
    ASSERT_NE(panneau, nullptr);
    EXPECT_FALSE(panneau->CanClose());
    EXPECT_TRUE(panneau->isAncestorOf(fenetre.DerniereFiche()));
    const int deplie = panneau->height();
    EXPECT_GT(deplie, TCustomExpandPanel::kFoldedHeight);
    panneau->SetState(esCollapse);
    QApplication::processEvents();
    EXPECT_EQ(panneau->height(), TCustomExpandPanel::kFoldedHeight);
    panneau->SetState(esExpand);
    QApplication::processEvents();
    EXPECT_EQ(panneau->height(), deplie);
}

// A window whose tree cannot be read is logged as the failed creation of its module, and not opened.
TEST_F(Fenetres, AccountCardWindowThatCannotReadItsTreeIsLogged) {
    TdmMain autre;
    autre.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    auto module = std::make_unique<TdmVisuFicheCompte>(autre, ContexteSession());
    const QString session = QString::number(db::ScalarInteger(autre.MyConnection(), QStringLiteral("SELECT CONNECTION_ID()")));
    programme.dm().MyConnection().Execute(QStringLiteral("KILL CONNECTION ") + session);
    TServerLog& log = programme.dm().ServerLogClient();
    log.SetFileName(dossier.filePath(QStringLiteral("ledrin.log")));
    log.SetActive(true);
    EXPECT_ANY_THROW(TfrmVisuFicheCompte(nullptr, std::move(module), fmReadWrite));
    log.SetActive(false);
    const QString lignes = log::LogFile(log.LogFilePath()).ReadLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(lignes.contains(QStringLiteral("LEDR : Erreur à la création du DataModule associé a Fiches de Comptes")))
        << lignes.toStdString();
}

TEST_F(Fenetres, TypedClassCompletesWithoutRebuildingTheTree) {
    ledger_test::Sql("INSERT INTO JOURNAUX_GENERAUX VALUES (1, '0750001A', 'G', 1, '2018-06-01', 42.50)");
    ledger_test::Sql("UPDATE ECRITURES SET JOURNAL_GENERAL_ID = 1");
    TfrmVisuFicheCompte fenetre(nullptr, nullptr, fmReadWrite);
    QComboBox* classes = fenetre.Classes();
    QTreeWidgetItem* compte = enfant(fenetre.Arbre(), 0);
    fenetre.Arbre()->setCurrentItem(compte);
    QLineEdit* saisie = classes->lineEdit();
    ASSERT_NE(saisie, nullptr);
    struct Cas {
        const char* tape;
        int index;
        const char* texte;
    } cas[] = {{"cl", 1, "Classe 1"}, {"Classe 5", 5, "Classe 5"}, {"x", -1, "x"},
               // Backspace erases what was typed: the last character, then the completion with it.
               {"Classe 5\b", 1, "Classe 1"}, {"cla\b\b\b", -1, ""}};
    for (const Cas& c : cas) {
        saisie->clear();
        for (const QChar t : QString::fromLatin1(c.tape)) {
            if (t == QLatin1Char('\b')) QTest::keyClick(saisie, Qt::Key_Backspace);
            else QTest::keyClicks(saisie, QString(t));
            QApplication::processEvents();
        }
        EXPECT_EQ(classes->currentIndex(), c.index) << c.tape;
        EXPECT_EQ(classes->currentText(), QString::fromLatin1(c.texte)) << c.tape;
        EXPECT_EQ(fenetre.Arbre()->currentItem(), compte) << c.tape;  // the tree stays as it was
    }
    // Class 5 picked from the list: the tree holds only that class's accounts.
    classes->setCurrentIndex(5);
    emit classes->activated(5);
    const QTreeWidgetItem* racine = fenetre.Arbre()->topLevelItem(0);
    ASSERT_EQ(racine->childCount(), 1);
    EXPECT_EQ(racine->child(0)->text(0), QStringLiteral("5151"));
}

TEST_F(Fenetres, OpenersAreRegisteredForBothActions) {
    RegisterJournalWindows();
    EXPECT_TRUE(TMainForm::HasOpener(QStringLiteral("ActionJournalGeneral")));
    EXPECT_TRUE(TMainForm::HasOpener(QStringLiteral("ActionFicheCompte")));
}

// The entry list's menu "Saisie des écritures" and the journal's menu stand in the main window's bar,
// before the frame's menus, exactly while their window is the active child; the journal's menu
// follows its tab, and its items run and follow the window's commands.
TEST_F(Fenetres, OwnMenusStandInTheMainMenuBarWhileTheirWindowIsActive) {
    TMainForm f(ledrin::Program());
    RegisterJournalWindows();
    RegisterLedgerWindows();
    f.SetMenuContextProvider([] {
        MenuContext in;
        in.session.etablissementId = in.session.agence = QStringLiteral("0750001A");
        in.accessMode = [](const QString&) { return fmReadWrite; };
        in.granted = [](const QString&) { return true; };
        return in;
    });
    f.RafraichirMenus();
    f.show();
    const QStringList sansFenetre = titres(f.menuBar());
    ASSERT_TRUE(sansFenetre.contains(QStringLiteral("Affichage")));
    // The bar with `menu` just before the frame's first menu.
    const auto avec = [&](const QString& menu) {
        QStringList attendu = sansFenetre;
        attendu.insert(attendu.indexOf(QStringLiteral("Affichage")), menu);
        return attendu;
    };

    f.Executer(QStringLiteral("ActionSaisieEcritures"));
    auto* ecritures = FindChildWindow<TfrmVisuEcritures>();
    ASSERT_NE(ecritures, nullptr);
    EXPECT_EQ(titres(f.menuBar()), avec(QStringLiteral("Saisie des écritures")));
    QMenu* saisie = ecritures->OwnMenus().value(0);
    ASSERT_NE(saisie, nullptr);
    EXPECT_TRUE(saisie->isEnabled());
    EXPECT_TRUE(elements(saisie).contains(ecritures->ActionAjouter->text()));
    for (QMenuBar* propre : ecritures->findChildren<QMenuBar*>()) EXPECT_FALSE(propre->isVisible());

    f.Executer(QStringLiteral("ActionJournalGeneral"));
    auto* journal = FindChildWindow<TfrmVisuJournal>();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(titres(f.menuBar()), avec(QStringLiteral("Journal général")));
    EXPECT_EQ(elements(journal->MenuJournal),
              (QStringList{QStringLiteral("&Editer..."), QStringLiteral("&Rééditer..."), QStringLiteral("&Actualiser...")}));
    QAction* editer = element(journal->MenuJournal, QStringLiteral("&Editer..."));
    ASSERT_NE(editer, nullptr);
    EXPECT_FALSE(editer->isEnabled());  // the root is selected
    journal->Arbre()->setCurrentItem(enfant(journal->Arbre(), 0));
    EXPECT_TRUE(editer->isEnabled());  // entries wait for a journal
    headless(true);
    editer->trigger();
    EXPECT_EQ(ledger_test::Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX"), 1);
    EXPECT_FALSE(editer->isEnabled());

    journal->ChoisirOnglet(2);
    EXPECT_EQ(titres(f.menuBar()), avec(QStringLiteral("Liste des journaux généraux")));
    EXPECT_EQ(elements(journal->MenuJournal),
              (QStringList{QStringLiteral("Imprimer"), QStringLiteral("Extraire"), QStringLiteral("Actualiser")}));
    journal->ChoisirOnglet(0);
    EXPECT_EQ(titres(f.menuBar()), avec(QStringLiteral("Journal général")));

    CurrentChildWindowHost()->ShowChild(ecritures);
    EXPECT_EQ(titres(f.menuBar()), avec(QStringLiteral("Saisie des écritures")));
    CurrentChildWindowHost()->ShowChild(journal);
    EXPECT_EQ(titres(f.menuBar()), avec(QStringLiteral("Journal général")));

    EXPECT_TRUE(f.FermerFenetres());
    QApplication::processEvents();
    EXPECT_EQ(titres(f.menuBar()), sansFenetre);
}

// The account-card window's menu "Fiches de compte" holds its three commands and stands in the main
// window's bar while the window is active; Enter in its class list goes on to the grid.
TEST_F(Fenetres, AccountCardMenuStandsInTheMainBarAndEnterLeavesTheClassList) {
    TMainForm f(ledrin::Program());
    RegisterJournalWindows();
    f.SetMenuContextProvider([] {
        MenuContext in;
        in.session.etablissementId = in.session.agence = QStringLiteral("0750001A");
        in.accessMode = [](const QString&) { return fmReadWrite; };
        in.granted = [](const QString&) { return true; };
        return in;
    });
    f.RafraichirMenus();
    f.show();
    f.Executer(QStringLiteral("ActionFicheCompte"));
    auto* fiches = FindChildWindow<TfrmVisuFicheCompte>();
    ASSERT_NE(fiches, nullptr);
    EXPECT_TRUE(titres(f.menuBar()).contains(QStringLiteral("Fiches de compte")));
    EXPECT_EQ(elements(fiches->MenuFiches),
              (QStringList{QStringLiteral("&Editer"), QStringLiteral("&Rééditer"), QStringLiteral("&Actualiser")}));
    for (QMenuBar* propre : fiches->findChildren<QMenuBar*>()) EXPECT_FALSE(propre->isVisible());

    QApplication::setActiveWindow(&f);
    fiches->Classes()->setFocus();
    QTest::keyClick(fiches->Classes(), Qt::Key_Return);
    EXPECT_TRUE(fiches->Grille()->hasFocus());

    EXPECT_TRUE(f.FermerFenetres());
    QApplication::processEvents();
    EXPECT_FALSE(titres(f.menuBar()).contains(QStringLiteral("Fiches de compte")));
}

// The six buttons the journal window lends to the main tool bar carry images, and no two look alike;
// a hint "short|long" gives the tool tip and the status bar's text.
TEST_F(Fenetres, JournalToolButtonsNeverLookAlike) {
    TfrmVisuJournal fenetre(nullptr, nullptr, fmReadWrite);
    EXPECT_EQ(fenetre.ActionEditerJournal->toolTip(), QStringLiteral("Editer"));
    EXPECT_EQ(fenetre.ActionEditerJournal->statusTip(), QStringLiteral("Editer le journal général en attente"));
    EXPECT_EQ(fenetre.ActionReEditer->toolTip(), QStringLiteral("Rééditer"));
    EXPECT_EQ(fenetre.ActionReEditer->statusTip(), QStringLiteral("Rééditer le journal"));
    const QList<QAction*> boutons = fenetre.ToolBarActions();
    QList<QImage> images;
    for (QAction* a : boutons) {
        const QImage image = a->icon().pixmap(24).toImage();
        EXPECT_FALSE(image.isNull()) << a->text().toStdString();
        for (int i = 0; i < images.size(); ++i)
            EXPECT_NE(image, images[i]) << a->text().toStdString() << " / " << boutons[i]->text().toStdString();
        images << image;
    }
}

// The journal's grid shows its titles and values whole, on rows of the normal height and without row
// numbers, on the root and on a journal's node.
TEST_F(Fenetres, JournalGridShowsItsColumnsWholeOnNormalRows) {
    TfrmVisuJournal fenetre(nullptr, nullptr, fmReadWrite);
    fenetre.resize(1200, 600);
    fenetre.show();
    QTableView* grille = fenetre.Grille();
    fenetre.Arbre()->setCurrentItem(enfant(fenetre.Arbre(), 0));
    headless(true);
    fenetre.ActionEditerJournal->trigger();  // one journal, for the root's list
    for (int noeud : {-1, 1}) {  // the root, then the journal's lines
        fenetre.Arbre()->setCurrentItem(noeud < 0 ? fenetre.Arbre()->topLevelItem(0) : enfant(fenetre.Arbre(), noeud));
        SCOPED_TRACE(fenetre.Arbre()->currentItem()->text(0).toStdString());
        ASSERT_GT(grille->model()->rowCount(), 0);
        EXPECT_FALSE(grille->verticalHeader()->isVisible());
        QHeaderView* tete = grille->horizontalHeader();
        for (int c = 0; c < tete->count(); ++c) {
            if (grille->isColumnHidden(c)) continue;
            EXPECT_GE(grille->columnWidth(c), tete->sectionSizeHint(c));
            for (int r = 0; r < grille->model()->rowCount(); ++r) {
                const QString texte = grille->model()->index(r, c).data().toString();
                EXPECT_GT(grille->columnWidth(c), grille->fontMetrics().horizontalAdvance(texte)) << texte.toStdString();
            }
        }
        EXPECT_EQ(grille->rowHeight(0), grille->fontMetrics().height() + kGridRowMargin);
    }
}

// The journals' list centres "Journal" and sets "Total" to the right; a journal's lines keep the
// header's own alignment for their titles.
TEST_F(Fenetres, JournalListTitlesAreAlignedAsTheirColumns) {
    TfrmVisuJournal fenetre(nullptr, nullptr, fmReadWrite);
    fenetre.show();
    QAbstractItemModel* modele = fenetre.Grille()->model();
    const auto alignementTitre = [modele](int c) {
        const QVariant v = modele->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        return v.isValid() ? v.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask : Qt::Alignment();
    };
    fenetre.Arbre()->setCurrentItem(fenetre.Arbre()->topLevelItem(0));
    ASSERT_EQ(modele->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Journal"));
    ASSERT_EQ(modele->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Total"));
    EXPECT_EQ(alignementTitre(0), Qt::AlignHCenter);
    EXPECT_EQ(alignementTitre(1), Qt::Alignment());
    EXPECT_EQ(alignementTitre(2), Qt::AlignRight);
    fenetre.Arbre()->setCurrentItem(enfant(fenetre.Arbre(), 0));
    ASSERT_EQ(modele->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ecriture"));
    EXPECT_EQ(alignementTitre(0), Qt::Alignment());
    EXPECT_EQ(alignementTitre(2), Qt::Alignment());
}
