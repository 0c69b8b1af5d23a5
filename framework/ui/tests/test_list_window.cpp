// The plain list template inside a main window: one window per class, access rules, re-reading
// with the current row kept, selection filters, tool-bar merging and the error path of its handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <QMenu>
#include <QMenuBar>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include "db/testing/test_database.h"
#include "framework/commit_hook.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/ui/grid_rows.h"
#include "framework/ui/list_refresh.h"
#include "framework/ui/list_window.h"
#include "framework/server_refusals.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/tests/support_application.h"
#include "framework/ui/whole_titles.h"
#include "platform/db/paged_query.h"

using namespace qor;

namespace {

void ensureApplication() {
    qor::testing::EnsureApplication("test_list_window");
}

void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The documents' data module: the list query filters on a bound pattern.
class TdmDocs : public TCDataModule {
  public:
    db::Query& qrListe = NewQuery(
        "SELECT ID, LIBELLE, MONTANT FROM T_DOCS WHERE (:filtre = '' OR LIBELLE LIKE :motif) ORDER BY "
        "LIBELLE");
    void Ouvrir(const QString& filtre) {
        qrListe.Close();
        qrListe.ParamByName("filtre").SetAsString(filtre);
        qrListe.ParamByName("motif").SetAsString("%" + filtre + "%");
        qrListe.Open();
    }
};

class TfrmVisuDocs : public TfrmModeleVisu {
  public:
    static inline int alive = 0;
    int adds = 0, modifies = 0, views = 0, deletes = 0, refreshes = 0;
    std::function<void()> onAdd, onDelete;
    bool failRefresh = false;
    TdmDocs dm;

    explicit TfrmVisuDocs(QWidget* parent = nullptr) : TfrmModeleVisu(parent) {
        ++alive;
        cbSelection->clear();
        cbSelection->addItems({"Tout", "Un libellé"});
        dsGrilleVisu->SetDataset(&dm.qrListe);
        SetColumnToResize(1);
        RefreshData();
    }
    ~TfrmVisuDocs() override { --alive; }
    using TfrmModeleVisu::RefreshData;

  protected:
    void Add() override {
        ++adds;
        if (onAdd) onAdd();
    }
    void Modify() override { ++modifies; }
    void View() override { ++views; }
    void Delete() override {
        ++deletes;
        if (onDelete) onDelete();
    }
    void RefreshData() override {
        ++refreshes;
        if (failRefresh) throw EQorError("Lecture impossible");
        const QString filtre = cbSelection->currentIndex() > 0 ? cbSearch->currentText() : QString();
        RelireListe([&] { dm.Ouvrir(filtre); });
    }
    void dsGrilleVisuDataChange() override {
        const bool row = GetIdCourant() != -1;
        if (FormMode() != fmReadOnly) {
            ActionModifier->setEnabled(row);
            ActionSupprimer->setEnabled(row);
        }
        ActionVisualiser->setEnabled(row);
    }
};

class TfrmVisuDocsDerive : public TfrmVisuDocs {
  public:
    using TfrmVisuDocs::TfrmVisuDocs;
};

// A list with controls of its own on the selection panel: a labelled combo and a value box that
// stands for the search box on its selection.
class TfrmVisuDocsControles : public TfrmVisuDocs {
  public:
    static inline bool enTete = false;
    QComboBox* cbOrigine;
    QLineEdit* edMontant;
    QLabel* lbOrigine;
    explicit TfrmVisuDocsControles(QWidget* parent = nullptr) : TfrmVisuDocs(parent) {
        cbSelection->addItem("Un montant");
        cbOrigine = new QComboBox(pnSelection);
        cbOrigine->addItems({"Indifférente", "DAO comptable"});
        lbOrigine = AjouterControle("Origine de la pièce saisie", cbOrigine);
        edMontant = new QLineEdit(pnSelection);
        edMontant->hide();
        AjouterValeurSelection(edMontant);
        ControlesPropresEnTete(enTete);
        connect(cbSelection, &QComboBox::currentIndexChanged, this, [this](int i) { edMontant->setVisible(i == 2); });
    }
};

// A list of documents nobody adds or deletes here: the window takes Ajouter and Supprimer away as it
// is made.
class TfrmVisuSansAjout : public TfrmVisuDocs {
  public:
    explicit TfrmVisuSansAjout(QWidget* parent = nullptr) : TfrmVisuDocs(parent) {
        RetirerActions({ActionAjouter, ActionSupprimer});
    }
};

// A list that is only consulted and printed elsewhere: the window takes away the edit commands, Visualiser
// and the print with their separators as it is made.
class TfrmVisuConsultation : public TfrmVisuDocs {
  public:
    explicit TfrmVisuConsultation(QWidget* parent = nullptr) : TfrmVisuDocs(parent) {
        RetirerActions({ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionSeparateur2,
                        ActionImprimer, ActionSeparateur3});
    }
};

// A list with one order only: the window hides and disables the sort box, its label too; its "Atteindre"
// box is only hidden, a later row of the options showing it again.
class TfrmVisuSansTri : public TfrmVisuDocs {
  public:
    explicit TfrmVisuSansTri(QWidget* parent = nullptr) : TfrmVisuDocs(parent) {
        for (QWidget* c : std::initializer_list<QWidget*>{lbTri, cbTri}) {
            c->setEnabled(false);
            c->hide();
        }
        edAtteindre->hide();
    }
};

// A list shown in a grid of the window's own, standing in for the template's.
class TfrmVisuGrillePropre : public TfrmVisuDocs {
  public:
    explicit TfrmVisuGrillePropre(QWidget* parent = nullptr) : TfrmVisuDocs(parent) {
        grille = new QTableWidget(2, 1, listArea());
        listArea()->layout()->addWidget(grille);
        InstallerMenuGrille(grille);
    }
    QTableWidget* grille;
};

class TfrmVisuAutre : public TfrmModeleVisu {
  public:
    using TfrmModeleVisu::TfrmModeleVisu;
};

// A list with a help page of its own, set as it is made.
class TfrmVisuAvecAide : public TfrmModeleVisu {
  public:
    explicit TfrmVisuAvecAide(QWidget* parent = nullptr) : TfrmModeleVisu(parent) { SetHelpContext(310); }
};

class TfrmVisuEchec : public TfrmModeleVisu {
  public:
    using TfrmModeleVisu::TfrmModeleVisu;

  protected:
    void dsGrilleVisuDataChange() override { throw std::runtime_error("liste non ouverte"); }
};

// A list over a paged query that its data module closes and runs again on each refresh, as the
// programs' data modules do; a modification whose dialog the user cancels re-reads the list, and
// "reload" gives the grid its query afresh (the model empty between the two).
class TfrmVisuPages : public TfrmModeleVisu {
  public:
    db::PagedQuery liste;

    explicit TfrmVisuPages(QWidget* parent = nullptr) : TfrmModeleVisu(parent), liste(&dmMain()->MyConnection()) {
        liste.SetSQL("SELECT ID, LIBELLE, MONTANT FROM T_DOCS", {{"LIBELLE"}});
        dsGrilleVisu->SetDataset(&liste);
        SetColumnToResize(-1);
        RefreshData();
        // The window's own layout, once.
        DBGrid_VisuListe->setColumnHidden(0, true);
        DBGrid_VisuListe->setColumnWidth(1, 150);
    }
    ~TfrmVisuPages() override { dsGrilleVisu->SetDataset(nullptr); }
    void Recharger() {
        RelireListe([&] {
            dsGrilleVisu->SetDataset(nullptr);
            liste.Close();
            liste.Open();
            dsGrilleVisu->SetDataset(&liste);
        });
    }

  protected:
    void RefreshData() override {
        RelireListe([&] {
            liste.Close();
            liste.Open();
        });
    }
    void Modify() override {
        QDialog fiche(this);
        QTimer::singleShot(0, &fiche, &QDialog::reject);
        fiche.exec();
        RefreshData();
    }
    void dsGrilleVisuDataChange() override { ActionModifier->setEnabled(GetIdCourant() != -1); }
};

class ListWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override {
        dm = std::make_unique<TdmMain>();
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        dm->SetLog([this](char level, const QString& text, const QString&) { log.push_back({level, text}); });
        SetDmMain(dm.get());
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute(
            "CREATE TABLE IF NOT EXISTS T_DOCS (ID INT PRIMARY KEY, LIBELLE VARCHAR(40), MONTANT "
            "DECIMAL(15,2))");
        exec("DELETE FROM T_DOCS");
        exec(
            "INSERT INTO T_DOCS VALUES (1, 'Alpha', 10.10), (2, 'Bravo', 20.20), (3, 'Delta', 0.05), "
            "(4, 'L''écho', 100.00)");

        main.resize(1000, 700);
        area = new QMdiArea(&main);
        main.setCentralWidget(area);
        toolBar = main.addToolBar("principale");
        ownActions = {toolBar->addAction("Etablissement"), toolBar->addAction("Euro")};
        host = std::make_unique<MdiChildWindowHost>(area, toolBar, 5);
        SetChildWindowHost(host.get());
        main.show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        Majuscules = true;
    }

    void TearDown() override {
        area->closeAllSubWindows();
        flushDeletes();
        SetChildWindowHost(nullptr);
        SetDmMain(nullptr);
    }

    void exec(const QString& sql) { dm->MyConnection().Execute(sql); }
    int otherCount(const QString& sql) {
        auto other = qor::testing::TestDatabase::Instance().ConnectApp();
        db::Query q(other.get(), sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    QList<QAction*> toolBarTail() const { return toolBar->actions().mid(ownActions.size()); }

    struct LogLine {
        char level;
        QString text;
    };
    std::vector<LogLine> log;
    std::unique_ptr<TdmMain> dm;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scopedMessages{messages};
    QMainWindow main;
    QMdiArea* area = nullptr;
    QToolBar* toolBar = nullptr;
    QList<QAction*> ownActions;
    std::unique_ptr<MdiChildWindowHost> host;
};

}  // namespace

TEST_F(ListWindow, OneWindowPerClassBroughtForwardUnchanged) {
    auto* first = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, voSelectionner);
    ASSERT_NE(first, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(first->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->showMinimized();
    auto* again = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Autre titre", fmReadOnly, voAtteindre);
    EXPECT_EQ(again, first);
    EXPECT_EQ(host->ChildWindows().size(), 1);
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_EQ(first->windowTitle(), "Documents");
    EXPECT_EQ(first->FormMode(), fmReadWrite);
    EXPECT_EQ(first->VisuOptions(), voSelectionner);
    EXPECT_EQ(first->HelpContext(), 5);
}

TEST_F(ListWindow, AWindowsOwnHelpPageIsKeptTheMenusServesTheOthers) {
    EXPECT_EQ(TfrmModeleVisu::ShowCreate<TfrmVisuAvecAide>("Fournisseurs", fmReadWrite, 0)->HelpContext(), 310);
    EXPECT_EQ(TfrmModeleVisu::ShowCreate<TfrmVisuAutre>("Autre", fmReadWrite, 0)->HelpContext(), 5);
}

TEST_F(ListWindow, OpeningABaseClassBringsTheDerivedWindowForward) {
    auto* derived = TfrmModeleVisu::ShowCreate<TfrmVisuDocsDerive>("Dérivée", fmReadWrite, 0);
    auto* other = TfrmModeleVisu::ShowCreate<TfrmVisuAutre>("Autre", fmReadWrite, 0);
    EXPECT_EQ(area->activeSubWindow()->widget(), other);
    EXPECT_EQ(TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Base", fmReadWrite, 0), derived);
    EXPECT_EQ(area->activeSubWindow()->widget(), derived);
    EXPECT_EQ(host->ChildWindows().size(), 2);
}

TEST_F(ListWindow, NoAccessClosesTheWindowAtOnce) {
    const int before = TfrmVisuDocs::alive;
    EXPECT_EQ(TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmNone, voSelectionner), nullptr);
    flushDeletes();
    EXPECT_TRUE(host->ChildWindows().isEmpty());
    EXPECT_EQ(TfrmVisuDocs::alive, before);
    EXPECT_EQ(toolBar->actions(), ownActions);
}

TEST_F(ListWindow, AccessModesShowOnlyTheCommandsTheUserMayRun) {
    struct Expected {
        TFormMode mode;
        bool ajouter, modifier, supprimer, separateur1;
    };
    for (const Expected& e :
         {Expected{fmReadWrite, true, true, true, true}, Expected{fmModifyOnly, false, true, false, true},
          Expected{fmReadOnly, false, false, false, false}}) {
        auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", e.mode, 0);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ActionAjouter->isVisible(), e.ajouter) << e.mode;
        EXPECT_EQ(w->ActionModifier->isVisible(), e.modifier) << e.mode;
        EXPECT_EQ(w->ActionSupprimer->isVisible(), e.supprimer) << e.mode;
        EXPECT_EQ(w->ActionSeparateur1->isVisible(), e.separateur1) << e.mode;
        for (QAction* a : {w->ActionVisualiser, w->ActionImprimer, w->ActionActualiser, w->ActionSeparateur2,
                           w->ActionSeparateur3})
            EXPECT_TRUE(a->isVisible()) << e.mode;
        if (e.mode == fmReadOnly) {
            EXPECT_FALSE(w->ActionAjouter->isEnabled());
            EXPECT_FALSE(w->ActionModifier->isEnabled());
            EXPECT_FALSE(w->ActionSupprimer->isEnabled());
            // Enter in the grid views the row instead.
            QTest::keyClick(w->DBGrid_VisuListe, Qt::Key_Return);
            EXPECT_EQ(w->views, 1);
            EXPECT_EQ(w->modifies, 0);
        } else {
            EXPECT_TRUE(w->ActionModifier->isEnabled());  // the heir's data-change handler ran for the mode
            QTest::keyClick(w->DBGrid_VisuListe, Qt::Key_Return);
            EXPECT_EQ(w->modifies, 1);
        }
        // A hidden command never runs, even by its shortcut.
        w->ActionAjouter->trigger();
        EXPECT_EQ(w->adds, e.ajouter ? 1 : 0) << e.mode;
        w->CloseWindow();
        flushDeletes();
    }
}

TEST_F(ListWindow, RereadingEndsTheOpenTransactionAndKeepsTheCurrentRow) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    w->Positionner(3);  // Delta, third row
    EXPECT_EQ(w->DBGrid_VisuListe->currentIndex().row(), 2);
    // A transaction left open by someone: its snapshot would hide what others commit.
    dm->StartTrans(true);
    {
        db::Query snapshot(&dm->MyConnection(), "SELECT COUNT(*) FROM T_DOCS");
        snapshot.Open();
        EXPECT_EQ(snapshot.Fields(0).AsInteger(), 4);
    }
    {
        auto other = qor::testing::TestDatabase::Instance().ConnectApp();
        other->Execute("INSERT INTO T_DOCS VALUES (5, 'Aaron', 1.00)");
    }
    w->ActionActualiser->trigger();
    EXPECT_FALSE(dm->InTransaction());
    EXPECT_EQ(w->dm.qrListe.RecordCount(), 5);
    EXPECT_EQ(w->GetIdCourant(), 3);
    EXPECT_EQ(w->DBGrid_VisuListe->currentIndex().row(), 3);  // Delta moved one row down
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The current row gone: back to the first row.
    exec("DELETE FROM T_DOCS WHERE ID = 3");
    w->Actualiser();
    EXPECT_EQ(w->GetIdCourant(), 5);
    EXPECT_EQ(w->DBGrid_VisuListe->currentIndex().row(), 0);
}

// A deletion through the action Supprimer re-reads the list onto the row that followed the deleted one,
// or the one before when it was the last; a later re-read that misses its row goes back to the first.
TEST_F(ListWindow, AfterADeletionTheListStandsOnTheRowThatFollowed) {
    struct Cas {
        std::int64_t supprimee, attendue;  // Alpha 1, Bravo 2, Delta 3, L'écho 4, in that order
    };
    for (const Cas c : {Cas{2, 3}, Cas{1, 2}, Cas{4, 3}}) {
        SCOPED_TRACE(c.supprimee);
        exec("DELETE FROM T_DOCS");
        exec("INSERT INTO T_DOCS VALUES (1, 'Alpha', 10.10), (2, 'Bravo', 20.20), (3, 'Delta', 0.05), "
             "(4, 'L''écho', 100.00)");
        auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
        w->Actualiser();
        w->onDelete = [&] {
            exec(QStringLiteral("DELETE FROM T_DOCS WHERE ID = %1").arg(w->GetIdCourant()));
            w->Actualiser();
        };
        w->Positionner(c.supprimee);
        w->ActionSupprimer->trigger();
        EXPECT_EQ(w->deletes, 1);
        EXPECT_EQ(w->GetIdCourant(), c.attendue);
        EXPECT_EQ(w->DBGrid_VisuListe->currentIndex().row(), std::min<int>(c.supprimee, 3) - 1);
        // Once the deletion is over, a row another user removed sends the list back to its first row.
        exec(QStringLiteral("DELETE FROM T_DOCS WHERE ID = %1").arg(c.attendue));
        w->Actualiser();
        EXPECT_EQ(w->DBGrid_VisuListe->currentIndex().row(), 0);
        w->close();
        flushDeletes();
    }
    // The only row deleted: an empty list.
    exec("DELETE FROM T_DOCS WHERE ID <> 1");
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    w->Actualiser();
    w->onDelete = [&] {
        exec("DELETE FROM T_DOCS");
        w->Actualiser();
    };
    w->ActionSupprimer->trigger();
    EXPECT_EQ(w->GetIdCourant(), -1);
}

TEST_F(ListWindow, RowHelpers) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    w->Positionner(2);
    EXPECT_EQ(w->GetIdSuivant(), 3);
    w->Positionner(4);  // the last row: the one before it
    EXPECT_EQ(w->GetIdSuivant(), 3);
    EXPECT_EQ(w->GetIdCourant(), 4);
    w->Positionner(999);
    EXPECT_EQ(w->GetIdCourant(), 1);
    w->Positionner(2);
    EXPECT_EQ(w->TotalColonne(2), *Currency::parse("130.35"));
    EXPECT_EQ(w->GetIdCourant(), 2);
    EXPECT_EQ(w->DBGrid_VisuListe->currentIndex().row(), 1);

    exec("DELETE FROM T_DOCS WHERE ID <> 3");
    w->Actualiser();
    EXPECT_EQ(w->GetIdSuivant(), 3);  // one row: its own identifier

    w->dm.qrListe.Close();
    EXPECT_EQ(w->GetIdCourant(), -1);
    EXPECT_EQ(w->GetIdSuivant(), -1);
    EXPECT_ANY_THROW(w->TotalColonne(2));
}

TEST_F(ListWindow, SelectionFiltersAndSearchBox) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite,
                                                       voSelectionner | voTrier | voAtteindre);
    EXPECT_TRUE(w->cbSelection->isVisible());
    EXPECT_FALSE(w->cbSearch->isVisible());
    w->cbSelection->setCurrentIndex(1);
    EXPECT_TRUE(w->cbSearch->isVisible());
    QTest::keyClicks(w->cbSearch->lineEdit(), "l'");
    QKeyEvent accent(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(w->cbSearch->lineEdit(), &accent);
    EXPECT_EQ(w->cbSearch->currentText(), "L'é");  // a to z typed as capitals; other letters as typed
    w->Actualiser();
    ASSERT_EQ(w->dm.qrListe.RecordCount(), 1);
    EXPECT_EQ(w->GetIdCourant(), 4);
    w->cbSelection->setCurrentIndex(0);
    EXPECT_FALSE(w->cbSearch->isVisible());
    w->Actualiser();
    EXPECT_EQ(w->dm.qrListe.RecordCount(), 4);
    EXPECT_EQ(w->GetIdCourant(), 4);
}

TEST_F(ListWindow, OptionRowsAreStackedFromTheTop) {
    struct Case {
        TVisuOptions options;
        int selection, tri, atteindre;  // label tops, 0: hidden
    };
    for (const Case& c : {Case{voAtteindre, 0, 0, 22}, Case{voTrier | voAtteindre, 0, 22, 46},
                          Case{voSelectionner | voAtteindre, 22, 0, 46},
                          Case{voSelectionner | voTrier | voAtteindre, 22, 46, 70}}) {
        auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, c.options);
        const struct {
            QLabel* label;
            QWidget* control;
            int top;
        } rows[] = {{w->lbSelection, w->cbSelection, c.selection},
                    {w->lbTri, w->cbTri, c.tri},
                    {w->lbAtteindre, w->edAtteindre, c.atteindre}};
        for (const auto& r : rows) {
            EXPECT_EQ(r.label->isVisible(), r.top != 0) << c.options;
            EXPECT_EQ(r.control->isVisible(), r.top != 0) << c.options;
            if (r.top) {
                EXPECT_EQ(r.label->y(), r.top) << c.options;
                EXPECT_EQ(r.control->y(), r.top - 4) << c.options;
            }
        }
        w->CloseWindow();
        flushDeletes();
    }
}

// The options the opener gives after the window is made leave a control the window hid and disabled
// hidden, its label too, and its row keeps its place; a control only hidden is shown by its row.
TEST_F(ListWindow, OptionsGivenLaterLeaveAControlTheWindowDisabledHidden) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuSansTri>("Documents", fmReadWrite,
                                                          voSelectionner | voTrier | voAtteindre);
    ASSERT_NE(w, nullptr);
    QTest::qWait(10);
    for (TVisuOptions later : {voSelectionner | voAtteindre, voSelectionner | voTrier | voAtteindre}) {
        w->SetVisuOptions(later);
        EXPECT_TRUE(w->lbTri->isHidden()) << later;
        EXPECT_TRUE(w->cbTri->isHidden()) << later;
        EXPECT_TRUE(w->cbSelection->isVisible()) << later;
        EXPECT_TRUE(w->lbAtteindre->isVisible()) << later;
        EXPECT_TRUE(w->edAtteindre->isVisible()) << later;
        EXPECT_EQ(w->lbAtteindre->y(), (later & voTrier) ? 70 : 46) << later;
    }
    w->CloseWindow();
    flushDeletes();
}

TEST_F(ListWindow, TheResizedColumnTakesTheFreeWidth) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    QHeaderView* header = w->DBGrid_VisuListe->horizontalHeader();
    header->resizeSection(0, 50);
    header->resizeSection(2, 80);
    w->RedimensionnerColonne();
    EXPECT_EQ(header->sectionSize(1), std::max(64, w->DBGrid_VisuListe->width() - 130 - 3 - 29));
    EXPECT_GT(header->sectionSize(1), 64);

    w->DBGrid_VisuListe->setFixedWidth(150);  // narrower than the other columns
    w->RedimensionnerColonne();
    EXPECT_EQ(header->sectionSize(1), 64);

    w->SetColumnToResize(3);  // beyond the last column: nothing moves
    header->resizeSection(1, 77);
    w->RedimensionnerColonne();
    EXPECT_EQ(header->sectionSize(1), 77);
}

TEST_F(ListWindow, GridRowsAreOneLineHigh) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    QTableView* grille = w->DBGrid_VisuListe;
    ASSERT_GT(w->dsGrilleVisu->rowCount(), 0);
    const int ligne = grille->fontMetrics().height();
    EXPECT_GE(grille->rowHeight(0), ligne);
    EXPECT_LE(grille->rowHeight(0), ligne + kGridRowMargin);
}

TEST_F(ListWindow, SupprInTheGoToBoxEditsTextNotTheList) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, voAtteindre);
    w->edAtteindre->setFocus();
    QTest::keyClicks(w->edAtteindre, "ab");
    EXPECT_EQ(w->edAtteindre->text(), "AB");
    QTest::keyClick(w->edAtteindre, Qt::Key_Home);
    QTest::keyClick(w->edAtteindre, Qt::Key_Delete);
    EXPECT_EQ(w->edAtteindre->text(), "B");
    EXPECT_EQ(w->deletes, 0);
    w->DBGrid_VisuListe->setFocus();
    QTest::keyClick(w->DBGrid_VisuListe, Qt::Key_Delete);
    EXPECT_EQ(w->deletes, 1);
}

TEST_F(ListWindow, TheActiveWindowLendsItsButtonsToTheMainToolBar) {
    auto* a = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    EXPECT_EQ(toolBar->actions().mid(0, 2), ownActions);
    EXPECT_EQ(toolBarTail(), a->ToolBarActions());
    auto* extra = new QAction("Mon bouton", a);
    a->AddUserToolAction(extra);

    auto* b = TfrmModeleVisu::ShowCreate<TfrmVisuAutre>("Autre", fmReadOnly, 0);
    EXPECT_EQ(toolBarTail(), b->ToolBarActions());
    TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    EXPECT_EQ(toolBarTail(), a->ToolBarActions());
    EXPECT_EQ(toolBarTail().last(), extra);  // the heir's own buttons after the template's
    a->CloseWindow();
    flushDeletes();
    for (QAction* action : toolBar->actions()) EXPECT_NE(action, extra);
}

// The template's "Selection" menu stands in the main window's bar while its window is active; the
// window itself shows no menu bar.
TEST_F(ListWindow, TheActiveWindowsMenuStandsInTheMainMenuBar) {
    host->SetMenuBar(main.menuBar(), nullptr);
    const auto titles = [this] {
        QStringList t;
        for (QAction* x : main.menuBar()->actions()) t << x->text();
        return t;
    };
    auto* a = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    EXPECT_EQ(titles(), QStringList{"Selection"});
    ASSERT_EQ(a->OwnMenus().size(), 1);
    EXPECT_TRUE(a->OwnMenus()[0]->actions().contains(a->ActionAjouter));
    for (QMenuBar* own : a->findChildren<QMenuBar*>()) EXPECT_FALSE(own->isVisible());
    auto* b = TfrmModeleVisu::ShowCreate<TfrmVisuAutre>("Autre", fmReadOnly, 0);
    EXPECT_EQ(titles(), QStringList{"Selection"});
    EXPECT_EQ(main.menuBar()->actions()[0], b->OwnMenus()[0]->menuAction());
    b->CloseWindow();
    a->CloseWindow();
    flushDeletes();
    EXPECT_TRUE(titles().isEmpty());
}

TEST_F(ListWindow, TheRefreshMessageReReadsThroughTheEventQueue) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    const int before = w->refreshes;
    PostRefresh(w);
    EXPECT_EQ(w->refreshes, before);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->refreshes, before + 1);
}

TEST_F(ListWindow, AFailureWhilePreparingIsLoggedAndTheWindowStays) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuEchec>("Echec", fmReadWrite, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(host->ChildWindows().contains(w));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().level, 'E');
    EXPECT_EQ(log.back().text, "PILVO : Impossible d'ouvrir la fenêtre de visualisation");
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ListWindow, AnExceptionInAHandlerRollsBackAndShowsTheRightMessage) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    struct Case {
        std::function<void()> raise;
        TMsgDlgType kind;
        QString text;
    };
    const Case cases[] = {
        {[] { throw EQorError("Ce libellé existe déjà."); }, mtError, "Ce libellé existe déjà."},
        {[] { throw EConcurrence(); }, mtWarning, EConcurrence::Texte()},
        {[] { throw db::DbLockTimeout(1205, "HY000", "Lock wait timeout exceeded; try restarting transaction"); },
         mtWarning, EConcurrence::Texte()},
    };
    for (const Case& c : cases) {
        messages.Clear();
        w->onAdd = [&] {
            dm->StartTrans(true);
            exec("INSERT INTO T_DOCS VALUES (10, 'Nouveau', 1.00)");
            c.raise();
        };
        EXPECT_NO_THROW(w->ActionAjouter->trigger());
        EXPECT_FALSE(dm->InTransaction());
        EXPECT_EQ(otherCount("SELECT COUNT(*) FROM T_DOCS WHERE ID = 10"), 0);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Last().kind, c.kind);
        EXPECT_EQ(messages.Last().text, PrepareMessageText(c.text));
    }
    // A refresh that fails puts the cursor back before the failure is reported.
    w->failRefresh = true;
    w->ActionActualiser->trigger();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(messages.Last().text, "Lecture impossible");
}

// A save that meets a row another workstation holds waits, times out, and the user reads the
// program's words whatever way the error came up (let through, wrapped in a message of the system's
// own, or shown by the window from e.what()); the server's sentence goes to the log only. A long
// operation the other workstation runs (its flag) is named. The wrapped and the shown ways used to
// put "Lock wait timeout exceeded; try restarting transaction" before the user.
TEST_F(ListWindow, ASaveThatMeetsAHeldRowLockIsToldInTheProgramsWords) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    auto other = qor::testing::TestDatabase::Instance().ConnectApp();
    other->Execute("DELETE FROM W_FLAGS");
    other->Execute("START TRANSACTION");
    other->Execute("UPDATE T_DOCS SET LIBELLE = 'Ailleurs' WHERE ID = 1");
    exec("SET SESSION innodb_lock_wait_timeout = 1");
    const auto save = [this] {
        dm->StartTrans(true);
        exec("UPDATE T_DOCS SET LIBELLE = 'Ici' WHERE ID = 1");
        dm->CommitTrans();
    };
    const QString attente = QStringLiteral("les informations à enregistrer sont en cours de modification sur un autre "
                                           "poste ; rien n'a été enregistré. Veuillez re-essayer dans un instant.");
    const struct {
        const char* way;
        bool flagHeld;
        std::function<void()> handler;
        TMsgDlgType kind;
        QString text;
    } cases[] = {
        {"let through", false, save, mtWarning, EConcurrence::Texte()},
        {"wrapped", false,
         [&] {
             try {
                 save();
             } catch (const std::exception& e) {
                 throw EQorError(QStringLiteral("Enregistrement impossible : ") + QString::fromUtf8(e.what()));
             }
         },
         mtWarning, EConcurrence::Texte()},
        {"shown by the window", false,
         [&] {
             try {
                 save();
             } catch (const std::exception& e) {
                 dm->Rollback();
                 MessageDlgQOR(QStringLiteral("Enregistrement impossible : ") + QString::fromUtf8(e.what()), mtError, mbOKOnly, 0);
             }
         },
         mtError, QStringLiteral("Enregistrement impossible : ") + attente},
        {"while the other runs a long operation", true, save, mtWarning,
         EConcurrence::Texte() + QStringLiteral("\rUne génération d'écritures ou une validation de session est en cours "
                                                "pour l'établissement 0750001A sur le poste 127.0.0.1.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        if (c.flagHeld) {
            auto holder = std::make_unique<TdmMain>();
            holder->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
            ASSERT_TRUE(holder->PoserFlag("0750001A", "E"));
            w->onAdd = c.handler;
            messages.Clear();
            log.clear();
            EXPECT_NO_THROW(w->ActionAjouter->trigger());
            holder.reset();
        } else {
            w->onAdd = c.handler;
            messages.Clear();
            log.clear();
            EXPECT_NO_THROW(w->ActionAjouter->trigger());
        }
        EXPECT_FALSE(dm->InTransaction());
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Last().kind, c.kind);
        EXPECT_EQ(messages.Last().text, PrepareMessageText(c.text));
        EXPECT_FALSE(messages.Last().text.contains(QLatin1String("Lock wait")));
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const auto& l) {
            return l.text.contains(QLatin1String("Lock wait timeout exceeded"));
        }));
    }
    other->Execute("ROLLBACK");
    EXPECT_EQ(otherCount("SELECT COUNT(*) FROM T_DOCS WHERE LIBELLE = 'Ici'"), 0);
}

// The server's sentence of a deadlock or a lock wait, wherever it stands in a text, becomes the
// program's; any other text is left as it is.
TEST(ParolesDeVerrou, TheServersSentencesAreTranslatedInPlace) {
    const struct {
        QString in, out;
    } cases[] = {
        {"Deadlock found when trying to get lock; try restarting transaction",
         "L'enregistrement s'est croisé avec celui d'un autre poste ; rien n'a été enregistré. Veuillez re-essayer."},
        {"Suppression impossible : Lock wait timeout exceeded; try restarting transaction",
         "Suppression impossible : les informations à enregistrer sont en cours de modification sur un autre poste ; rien "
         "n'a été enregistré. Veuillez re-essayer dans un instant."},
        {"Le compte est soldé", "Le compte est soldé"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParolesDeVerrouTraduites(c.in), c.out);
    EXPECT_TRUE(IsConcurrencyError(std::make_exception_ptr(EQorError("Erreur : Deadlock found when trying to get lock"))));
    EXPECT_FALSE(IsConcurrencyError(std::make_exception_ptr(EQorError("Le compte est soldé"))));
}

// A column meant for a date shows the whole date, and a column is never narrower than its title.
TEST(LargeurColonne, HoldsItsCharactersAndItsTitle) {
    const QFontMetrics fm(QApplication::font());
    EXPECT_GE(LargeurColonne(fm, 10), fm.horizontalAdvance(QStringLiteral("31/12/2018")));
    EXPECT_GE(LargeurColonne(fm, 8), fm.horizontalAdvance(QStringLiteral("1 234,56")));
    const QString titre = QStringLiteral("Date de mandatement");
    EXPECT_GE(LargeurColonne(fm, 2, titre), fm.horizontalAdvance(titre));
    EXPECT_EQ(LargeurColonne(fm, 0), LargeurColonne(fm, -3));
}

// Once turned on, a save committed anywhere in the program has every open list re-read when the
// program is back at rest: not while a modal dialog is open, nor while a transaction is under way;
// several saves meanwhile make one refresh. A list of another program's start is left alone.
TEST_F(ListWindow, OpenListsReReadAfterASaveOnceTheProgramIsAtRest) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    ASSERT_NE(w, nullptr);
    const auto commit = [&](const char* sql) {
        dm->StartTrans();
        exec(sql);
        dm->CommitTrans();
    };
    const auto attendre = [] {
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(20);
            QCoreApplication::processEvents();
        }
    };
    // Not turned on: a save leaves the list as it was read.
    int avant = w->refreshes;
    commit("UPDATE T_DOCS SET MONTANT = 11 WHERE ID = 1");
    attendre();
    EXPECT_EQ(w->refreshes, avant);

    RafraichirListesApresValidation(*dm);
    avant = w->refreshes;
    commit("UPDATE T_DOCS SET MONTANT = 12 WHERE ID = 1");
    commit("UPDATE T_DOCS SET MONTANT = 13 WHERE ID = 1");
    attendre();
    EXPECT_EQ(w->refreshes, avant + 1);
    EXPECT_EQ(w->dm.qrListe.FieldByName("MONTANT").AsString(), QStringLiteral("13.00"));

    // A transaction under way: the refresh waits for its end.
    avant = w->refreshes;
    commit("UPDATE T_DOCS SET MONTANT = 14 WHERE ID = 1");
    dm->StartTrans();
    attendre();
    EXPECT_EQ(w->refreshes, avant);
    dm->Rollback();
    QTest::qWait(400);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->refreshes, avant + 1);

    // A modal dialog open: the refresh waits until it closes.
    avant = w->refreshes;
    int pendantDialogue = -1;
    QDialog d(&main);
    QTimer::singleShot(0, &d, [&] {
        commit("UPDATE T_DOCS SET MONTANT = 15 WHERE ID = 1");
        QTimer::singleShot(300, &d, [&] {
            pendantDialogue = w->refreshes;
            d.reject();
        });
    });
    d.exec();
    EXPECT_EQ(pendantDialogue, avant);
    QTest::qWait(400);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->refreshes, avant + 1);
    DefinirApresValidation(*dm, {});
}

// The selection panel's labels never run under their controls: at the window's opening size and once
// narrowed, with a large desktop font and a label a window renamed longer.
TEST_F(ListWindow, TheSelectionLabelsStandClearOfTheirControls) {
    const QFont avant = QApplication::font();
    QFont grand = avant;
    grand.setPointSize(16);
    QApplication::setFont(grand);
    QTest::qWait(10);
    struct Cas {
        const char* libelleSelection;  // null: the template's own
        TVisuOptions options;
    };
    for (const Cas& c : {Cas{nullptr, voSelectionner | voTrier | voAtteindre}, Cas{"Etablissement d'origine", voSelectionner | voTrier}}) {
        auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, c.options);
        ASSERT_NE(w, nullptr);
        if (c.libelleSelection) w->lbSelection->setText(QString::fromUtf8(c.libelleSelection));
        w->cbSelection->setCurrentIndex(1);  // the search box shows beside the type box
        for (int largeur : {900, 420}) {
            w->parentWidget()->resize(largeur, 400);
            QTest::qWait(10);
            const struct {
                QLabel* label;
                QWidget* control;
            } lignes[] = {{w->lbSelection, w->cbSelection}, {w->lbTri, w->cbTri}, {w->lbAtteindre, w->edAtteindre}};
            for (const auto& l : lignes) {
                if (!l.label->isVisible()) continue;
                const QString texte = l.label->text().remove(QLatin1Char('&'));
                const int fin = l.label->x() + l.label->fontMetrics().horizontalAdvance(texte);
                EXPECT_LT(fin, l.control->x()) << texte.toStdString() << " at " << largeur;
                EXPECT_LE(l.label->geometry().right(), l.control->x()) << texte.toStdString() << " at " << largeur;
            }
            EXPECT_GT(w->cbSearch->x(), w->cbSelection->geometry().right()) << largeur;
        }
        w->CloseWindow();
        flushDeletes();
    }
    QApplication::setFont(avant);
    QTest::qWait(10);
}

// Columns keep their widths, the hidden ones stay hidden and the width the user dragged stays his,
// across a refresh (F5), a cancelled edit and a reload of the grid's query, though the model goes
// through no column at all on the way.
TEST_F(ListWindow, ColumnsKeepTheirWidthsAcrossARefreshACancelledEditAndAReload) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuPages>("Documents", fmReadWrite, 0);
    ASSERT_NE(w, nullptr);
    QTest::qWait(20);
    QHeaderView* header = w->DBGrid_VisuListe->horizontalHeader();
    // The user drags the right edge of "MONTANT" 60 pixels further.
    const int avant = header->sectionSize(2);
    const int bord = header->sectionViewportPosition(2) + avant - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(bord, y));
    QTest::mouseMove(header->viewport(), QPoint(bord + 30, y));
    QTest::mouseMove(header->viewport(), QPoint(bord + 60, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(bord + 60, y));
    const int utilisateur = header->sectionSize(2);
    ASSERT_GT(utilisateur, avant + 30);

    struct Cas {
        const char* quoi;
        std::function<void()> faire;
    };
    const Cas cas[] = {{"F5", [&] { QTest::keyClick(w->DBGrid_VisuListe, Qt::Key_F5); }},
                       {"modification annulée", [&] { w->ActionModifier->trigger(); }},
                       {"requête rechargée", [&] { w->Recharger(); }}};
    for (const Cas& c : cas) {
        const int lectures = w->dsGrilleVisu->rowCount();
        c.faire();
        QTest::qWait(20);
        ASSERT_EQ(w->dsGrilleVisu->rowCount(), lectures) << c.quoi;
        EXPECT_TRUE(header->isSectionHidden(0)) << c.quoi;
        EXPECT_EQ(header->sectionSize(1), 150) << c.quoi;
        EXPECT_EQ(header->sectionSize(2), utilisateur) << c.quoi;
    }
}

namespace {

// Every two visible children of `parent`, and of their visible children in turn, stand apart.
void sansChevauchement(QWidget* parent, const std::string& ou) {
    QList<QWidget*> enfants;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisible() && w->width() > 0 && w->height() > 0)
            enfants.append(w);
    for (qsizetype i = 0; i < enfants.size(); ++i) {
        for (qsizetype j = i + 1; j < enfants.size(); ++j)
            EXPECT_FALSE(enfants[i]->geometry().intersects(enfants[j]->geometry()))
                << ou << ": " << enfants[i]->metaObject()->className() << " " << enfants[j]->metaObject()->className();
        if (enfants[i]->parentWidget() && !qobject_cast<QComboBox*>(enfants[i]) && !qobject_cast<QAbstractScrollArea*>(enfants[i]))
            sansChevauchement(enfants[i], ou);
    }
}

}  // namespace

// A window's own controls stand where the template puts them, clear of its rows and of each other:
// a labelled one on a row of its own (under the template's rows, or above them), its control in the
// controls' column after the widest label, its row gone while it is hidden; a value box in the
// search box's place, the search box hidden meanwhile.
TEST_F(ListWindow, AWindowsOwnControlsStandInTheirPlacesClearOfTheTemplates) {
    for (const bool enTete : {false, true}) {
        TfrmVisuDocsControles::enTete = enTete;
        auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocsControles>("Documents", fmReadWrite, voSelectionner | voTrier);
        ASSERT_NE(w, nullptr);
        QTest::qWait(10);
        const std::string cas = enTete ? "en tête" : "en bas";
        const auto dans = [w](QWidget* c) { return QRect(c->mapTo(w->pnSelection, QPoint(0, 0)), c->size()); };
        ASSERT_TRUE(w->cbOrigine->isVisible()) << cas;
        EXPECT_TRUE(w->lbOrigine->isVisible()) << cas;
        // Its row, its label in the labels' column and its control in the controls' column.
        const QRect origine = dans(w->cbOrigine);
        const QRect libelle = dans(w->lbOrigine);
        EXPECT_EQ(origine.x(), w->cbSelection->x()) << cas;
        EXPECT_EQ(libelle.x(), w->lbSelection->x()) << cas;
        EXPECT_LT(libelle.right(), origine.x()) << cas;
        if (enTete)
            EXPECT_LT(origine.bottom(), w->cbSelection->y()) << cas;
        else
            EXPECT_GT(origine.y(), w->cbTri->geometry().bottom()) << cas;
        EXPECT_LE(origine.bottom(), w->pnSelection->height()) << cas;
        sansChevauchement(w, cas);

        // The value box in the search box's place.
        w->cbSelection->setCurrentIndex(2);
        QTest::qWait(10);
        EXPECT_TRUE(w->edMontant->isVisible()) << cas;
        EXPECT_FALSE(w->cbSearch->isVisible()) << cas;
        EXPECT_EQ(w->edMontant->geometry().topLeft(), QPoint(w->cbSearch->x(), w->cbSelection->y())) << cas;
        sansChevauchement(w, cas);
        w->cbSelection->setCurrentIndex(1);
        QTest::qWait(10);
        EXPECT_FALSE(w->edMontant->isVisible()) << cas;
        EXPECT_TRUE(w->cbSearch->isVisible()) << cas;

        // Hidden, its row takes no room.
        const int haut = w->pnSelection->height();
        w->cbOrigine->hide();
        QTest::qWait(10);
        EXPECT_FALSE(w->lbOrigine->isVisible()) << cas;
        EXPECT_LT(w->pnSelection->height(), haut) << cas;
        EXPECT_EQ(w->lbSelection->y(), 22) << cas;
        sansChevauchement(w, cas);
        w->CloseWindow();
        flushDeletes();
    }
    TfrmVisuDocsControles::enTete = false;
}

// The commands a window took away stay away whatever the access mode, on the main tool bar too; the
// ones it kept follow the mode, back and forth; one it hides once a mode showed it stays hidden at
// the next mode.
TEST_F(ListWindow, ACommandTheWindowTookAwayNeverComesBack) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuSansAjout>("Documents", fmReadWrite, 0);
    ASSERT_NE(w, nullptr);
    QTest::qWait(10);
    EXPECT_FALSE(w->ActionAjouter->isVisible());
    EXPECT_FALSE(w->ActionSupprimer->isVisible());
    EXPECT_TRUE(w->ActionModifier->isVisible());
    EXPECT_TRUE(w->ActionSeparateur1->isVisible());
    for (QAction* a : toolBar->actions()) {
        if (a == w->ActionAjouter || a == w->ActionSupprimer) {
            EXPECT_FALSE(a->isVisible());
        }
    }
    w->ActionAjouter->trigger();
    EXPECT_EQ(w->adds, 0);
    for (TFormMode mode : {fmReadOnly, fmModifyOnly, fmReadWrite}) {
        w->SetFormMode(mode);
        EXPECT_FALSE(w->ActionAjouter->isVisible()) << mode;
        EXPECT_FALSE(w->ActionSupprimer->isVisible()) << mode;
        EXPECT_EQ(w->ActionModifier->isVisible(), mode != fmReadOnly) << mode;
    }
    w->ActionModifier->setVisible(false);
    w->SetFormMode(fmReadWrite);
    EXPECT_FALSE(w->ActionModifier->isVisible());
    w->CloseWindow();
    flushDeletes();

    // A window that keeps them: the template's own hiding is undone by a wider mode.
    auto* docs = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadOnly, 0);
    ASSERT_NE(docs, nullptr);
    EXPECT_FALSE(docs->ActionAjouter->isVisible());
    docs->SetFormMode(fmReadWrite);
    for (QAction* a : {docs->ActionAjouter, docs->ActionModifier, docs->ActionSupprimer, docs->ActionSeparateur1})
        EXPECT_TRUE(a->isVisible());
    docs->SetFormMode(fmModifyOnly);
    EXPECT_FALSE(docs->ActionAjouter->isVisible());
    docs->SetFormMode(fmReadWrite);
    EXPECT_TRUE(docs->ActionAjouter->isVisible());
}

// Visualiser, the print and their separators taken away by the window stay away at every mode, as the
// edit commands do; the first separator goes with the edit commands; Actualiser, kept, is shown.
TEST_F(ListWindow, TheViewAndPrintCommandsTheWindowTookAwayStayAwayAtEveryMode) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuConsultation>("Documents", fmReadWrite, 0);
    ASSERT_NE(w, nullptr);
    QTest::qWait(10);
    for (TFormMode mode : {fmReadWrite, fmReadOnly, fmModifyOnly, fmReadWrite}) {
        w->SetFormMode(mode);
        for (QAction* a : {w->ActionAjouter, w->ActionModifier, w->ActionSupprimer, w->ActionSeparateur1,
                           w->ActionVisualiser, w->ActionSeparateur2, w->ActionImprimer, w->ActionSeparateur3})
            EXPECT_FALSE(a->isVisible()) << mode << " " << a->text().toStdString();
        EXPECT_TRUE(w->ActionActualiser->isVisible()) << mode;
    }
    w->CloseWindow();
    flushDeletes();
}

// The selection criteria fold to the panel's strip by its arrow and unfold to their rows; the grid
// takes the room; the panel's cross does not close it.
TEST_F(ListWindow, TheSelectionPanelFoldsByItsArrowAndCannotBeClosed) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, voSelectionner | voTrier);
    ASSERT_NE(w, nullptr);
    QTest::qWait(10);
    const int deplie = w->pnSelection->height();
    const int grille = w->DBGrid_VisuListe->height();
    ASSERT_GT(deplie, TCustomExpandPanel::kFoldedHeight);
    EXPECT_LE(w->cbTri->geometry().bottom(), deplie);

    QTest::mouseClick(w->pnSelection->ArrowButton(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::qWait(10);
    EXPECT_EQ(w->pnSelection->State(), esCollapse);
    EXPECT_EQ(w->pnSelection->height(), TCustomExpandPanel::kFoldedHeight);
    EXPECT_EQ(w->DBGrid_VisuListe->height(), grille + deplie - TCustomExpandPanel::kFoldedHeight);
    // A row shown while folded waits for the unfolding.
    w->SetVisuOptions(voSelectionner | voTrier | voAtteindre);
    QTest::qWait(10);
    EXPECT_EQ(w->pnSelection->height(), TCustomExpandPanel::kFoldedHeight);

    QTest::mouseClick(w->pnSelection->ArrowButton(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::qWait(10);
    EXPECT_EQ(w->pnSelection->State(), esExpand);
    EXPECT_GT(w->pnSelection->height(), deplie);
    EXPECT_LE(w->edAtteindre->geometry().bottom(), w->pnSelection->height());

    EXPECT_FALSE(w->pnSelection->CanClose());
    QTest::mouseClick(w->pnSelection->CloseButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(10);
    EXPECT_TRUE(w->pnSelection->isVisible());
}

// A grid of the window's own gets the template grid's pop-up by a right click, and Enter in it runs
// Modifier.
TEST_F(ListWindow, AGridOfTheWindowsOwnHasTheTemplatesPopUpAndEnter) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuGrillePropre>("Documents", fmReadWrite, 0);
    ASSERT_NE(w, nullptr);
    QTest::qWait(10);
    QWidget* viewport = w->grille->viewport();
    const QPoint pos(20, 10);
    QContextMenuEvent clic(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QCoreApplication::sendEvent(viewport, &clic);
    QTest::qWait(10);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "pmGrille");
    EXPECT_EQ(menu->defaultAction(), w->ActionModifier);
    EXPECT_EQ(menu->actions(), w->DBGrid_VisuListe->actions());
    menu->close();
    EXPECT_EQ(w->modifies, 0);
    w->grille->setFocus();
    QTest::keyClick(w->grille, Qt::Key_Return);
    EXPECT_EQ(w->modifies, 1);
    QTest::keyClick(w->grille, Qt::Key_Enter);
    EXPECT_EQ(w->modifies, 2);
    w->CloseWindow();
    flushDeletes();
}

// The grid's pop-up lists the commands with Modifier as its default item.
TEST_F(ListWindow, TheGridsPopUpHasModifierAsItsDefaultItem) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuDocs>("Documents", fmReadWrite, 0);
    ASSERT_NE(w, nullptr);
    QTest::qWait(10);
    QWidget* viewport = w->DBGrid_VisuListe->viewport();
    const QPoint pos(20, 10);
    QContextMenuEvent clic(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QCoreApplication::sendEvent(viewport, &clic);
    QTest::qWait(10);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->defaultAction(), w->ActionModifier);
    EXPECT_TRUE(menu->actions().contains(w->ActionAjouter));
    EXPECT_TRUE(menu->actions().contains(w->ActionActualiser));
    // Its default item runs Modifier.
    menu->defaultAction()->trigger();
    menu->close();
    EXPECT_EQ(w->modifies, 1);
}
