// The histories' and certificates' windows driven as a user does: a mandate's supporting documents
// changed through its dialog, a read-only user who cannot, the view that writes nothing; the history
// of re-imputations and its view-only detail; "Editer" from the certificates' window, kept only
// when printed, and refused to a read-only user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/whole_titles.h"
#include "pilvo/corrections/histories/tests/histories_fixture.h"
#include "pilvo/corrections/reimputations/tests/reimputation_fixture.h"
#include "pilvo/corrections/ui/history_windows.h"
#include "pilvo/shell/main_services.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::corrections;
using namespace qor::pilvo::histories_test;

namespace {

// Qt widgets cannot be built without an application object, so the suite calls this once, before
// its first test.
void app() { qor::testing::EnsureApplication("test_history_windows"); }

// Each test gets its own history data and program state, while the application is shared by the
// suite. No dialog waits for a person: a test installs a function with SetExecuteurDialogue, and
// that function receives the dialog, fills and checks it, then returns the result a user's click
// would have given.
class HistoryWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        CreerHistoriques();
        // Created after the histories, and held by pointer so that TearDown can end it before the
        // fixture's other members are destroyed.
        state = std::make_unique<qor::testing::ProgramState>();
    }
    void TearDown() override {
        // The installed functions capture the test's locals by reference; one left in place could
        // be called by a later test, when those locals are gone.
        SetExecuteurDialogue({});
        state.reset();
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    ScriptedMessageDialog messages;
    // Takes messages by reference, so it must stay declared after it: members are built in this
    // order and destroyed in reverse.
    ScopedMessageDialog scope{messages};
};

// The same dialog class serves both halves. The first run changes the count from 3 to 5 and looks
// for it in the database, the second tries 9 through the view and expects the 5 to remain.
TEST_F(HistoryWindows, AMandatesPiecesChangeThroughItsDialogAndAViewWritesNothing) {
    TfrmVisuHistoMandats w;
    w.SetFormMode(fmReadWrite);
    ASSERT_EQ(w.GetIdCourant(), 700);
    ASSERT_TRUE(w.ActionModifier->isEnabled());
    // Installed before the action is triggered, since the dialog is played from inside trigger().
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailHistorique&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Modification d'un historique de mandat"));
        EXPECT_EQ(f.seNbPieces->value(), 3);
        EXPECT_EQ(f.edMontant->text(), QStringLiteral("150.00"));
        f.seNbPieces->setValue(5);
        // Called directly, as no button is clicked here; its result tells whether the entry was
        // accepted, while the returned code only closes the dialog.
        EXPECT_TRUE(f.btOKClick());
        return QDialog::Accepted;
    });
    w.ActionModifier->trigger();
    EXPECT_EQ(Pieces("MANDATS", "MANDAT_ID", 600), 5);
    // The prior count recorded under 502 must follow the mandate's own, so one entry in the dialog
    // is checked in two places.
    EXPECT_EQ(Anterieurs(502), 5);
    // The list still stands on the same row after the change, so the view below opens the history
    // just modified.
    EXPECT_EQ(w.GetIdCourant(), 700);
    // A view shows "Fermer" and writes nothing.
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailHistorique&>(d);
        EXPECT_FALSE(f.btOK->isVisible() && f.btOK->isVisibleTo(&f));
        EXPECT_EQ(f.btCancel->text(), QStringLiteral("Fermer"));
        // A value different from the stored 5, so that a write by the view would show in the count
        // read afterwards.
        f.seNbPieces->setValue(9);
        EXPECT_FALSE(f.btOKClick());
        return QDialog::Rejected;
    });
    w.ActionVisualiser->trigger();
    EXPECT_EQ(Pieces("MANDATS", "MANDAT_ID", 600), 5);
    qor::testing::ExpectBooksBalanced(Base());
}

// A history: no access mode, read-write included, offers to add or delete.
TEST_F(HistoryWindows, NoModeOffersToAddOrDelete) {
    TfrmVisuHistoReversements w;
    // Read-write comes back after read-only because switching modes updates the actions again, and
    // that return must not bring Add or Delete into sight.
    for (TFormMode mode : {fmReadWrite, fmReadOnly, fmReadWrite}) {
        w.SetFormMode(mode);
        EXPECT_FALSE(w.ActionAjouter->isVisible()) << mode;
        EXPECT_FALSE(w.ActionSupprimer->isVisible()) << mode;
    }
}

TEST_F(HistoryWindows, AReadOnlyUserCannotModify) {
    TfrmVisuHistoReversements w;
    w.SetFormMode(fmReadOnly);
    EXPECT_FALSE(w.ActionModifier->isEnabled());
    // Checks placed in a dialog function pass unnoticed if no dialog opens; this flag proves that
    // one did.
    bool ouvert = false;
    // The function accepts any dialog and leaves at once, as only the opening matters here.
    SetExecuteurDialogue([&](QDialog&) {
        ouvert = true;
        return QDialog::Rejected;
    });
    w.ActionModifierExecute();  // Enter in the grid: the view, never the modification
    EXPECT_TRUE(ouvert);
    EXPECT_EQ(Pieces("ORDRES_REVERSEMENT", "ORDRE_REVERSEMENT_ID", 620), 3);
}

// One pending re-imputation goes through three attempts at printing: by a read-only user, with the
// preview closed unprinted, then printed. Only the last may leave a row in
// CERTIFICATS_REIMPUTATION, so the order matters: once printed, nothing is left pending to try
// again.
TEST_F(HistoryWindows, TheCertificatesWindowEditsOnlyWhenPrintedAndOnlyForReadWrite) {
    Reimputer(*state->dm, state->Context(), 7021, 4, "15.25");
    {
        TfrmVisuCertificats lecture;
        lecture.SetFormMode(fmReadOnly);
        EXPECT_FALSE(lecture.ActionEditionCertificats->isVisible());
        // Calling the method directly bypasses the hidden action, so the refusal has to come from
        // the method itself.
        lecture.ActionEditionCertificatsExecute();
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM CERTIFICATS_REIMPUTATION"), 0);
    }
    TfrmVisuCertificats w;
    w.SetFormMode(fmReadWrite);
    // A positive identifier means that a pending re-imputation is current; -1, checked further on,
    // means that none is.
    EXPECT_EQ(w.GetIdCourant() > 0, true);
    EXPECT_EQ(w.lbTitre->text(), QStringLiteral("Réimputations en attente d'édition"));
    // Headless, the preview closed unprinted keeps nothing; printed from it, the certificate is kept.
    QTemporaryDir dossier;
    // The headless settings are global to the report output and outlive this window. The checks up
    // to the reset are EXPECTs, which do not leave the test on failure, so the reset to nullopt is
    // reached even when one fails.
    report::setHeadless(report::HeadlessSettings{dossier.path(), false});
    w.ActionEditionCertificatsExecute();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CERTIFICATS_REIMPUTATION"), 0);
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    // The same re-imputation as in the first attempt: it can be printed here only because the
    // unprinted preview left it pending.
    w.ActionEditionCertificatsExecute();
    report::setHeadless(std::nullopt);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CERTIFICATS_REIMPUTATION WHERE NUMERO = 1"), 1);
    EXPECT_EQ(w.GetIdCourant(), -1);  // nothing waits any more
    // Top-level item 1 is the second branch of the tree, the certificates already printed;
    // choosing it changes both the title and the list the current identifier comes from.
    w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(1));
    EXPECT_GT(w.GetIdCourant(), 0);
    EXPECT_EQ(w.lbTitre->text(), QStringLiteral("Certificats de réimputations déjà édités"));
    EXPECT_TRUE(w.ActionReEdition->isEnabled());
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(HistoryWindows, TheCertificatesWindowOpensWithItsPanelTitleAndHints) {
    // QPointer turns null by itself if the window is destroyed, where a plain pointer would dangle
    // after CloseWindow.
    QPointer<TfrmVisuCertificats> w = TfrmVisuCertificats::ShowCreate(QStringLiteral("Documents de réimputations - 0750001A"), fmReadWrite);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Documents de réimputations - 0750001A"));
    EXPECT_EQ(w->lbMaitre->text(), QStringLiteral("Certificats de réimputation"));
    ASSERT_EQ(w->OwnMenus().size(), 1);
    EXPECT_EQ(w->OwnMenus()[0]->title(), QStringLiteral("&Documents de réimputations"));
    EXPECT_EQ(w->OwnMenus()[0]->menuAction()->statusTip(), QStringLiteral("Edition des certificats de reimputation"));
    // Ties an action to its two hints: bulle is the tooltip shown over the button, barre the text
    // of the status bar.
    struct Conseil {
        QAction* action;
        const char* bulle;
        const char* barre;
    };
    for (const Conseil& c : {Conseil{w->ActionEditionCertificats, "Editer", "Editer les certificats en attente"},
                             Conseil{w->ActionReEdition, "Rééditer", "Rééditer les certificats sélectionnés"},
                             Conseil{w->ActionActualiser, "Actualiser",
                                     "Actualiser les informations concernant les certificats de réimputation"}}) {
        // Names the action in any failure of the loop, since the checks share the same lines.
        SCOPED_TRACE(c.bulle);
        EXPECT_EQ(c.action->toolTip(), QString::fromUtf8(c.bulle));
        EXPECT_EQ(c.action->statusTip(), QString::fromUtf8(c.barre));
    }
    EXPECT_EQ(w->ActionActualiser->text(), QStringLiteral("&Actualiser"));
    EXPECT_EQ(w->ActionActualiser->shortcut(), QKeySequence(Qt::Key_F5));
    w->CloseWindow();
    // No event loop runs in the test, so deletions put off with deleteLater are carried out here,
    // before TearDown drops the program state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(HistoryWindows, TheHistoryOfReimputationsOpensItsDetailViewOnly) {
    Reimputer(*state->dm, state->Context(), 7001, 2, "60");
    // Validation is what gives the re-imputation its number and its place in the history; the
    // window is opened only afterwards so that it finds the row.
    MainServices(*state->dm, state->Context()).ValiderReimputations();
    TfrmHistoriqueReimputations w;
    w.SetFormMode(fmReadWrite);
    // Either hidden or disabled is enough: what counts is that the user cannot use it, even in
    // read-write mode.
    EXPECT_FALSE(w.ActionModifier->isVisible() && w.ActionModifier->isEnabled());
    ASSERT_FALSE(w.OwnMenus().isEmpty());
    EXPECT_EQ(w.OwnMenus()[0]->title(), QString::fromUtf8("Historique des réimputations"));
    EXPECT_TRUE(w.OwnMenus()[0]->isEnabled());
    ASSERT_TRUE(w.ActionVisualiser->isEnabled());
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailReimputationHistorique&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Visualisation d'une réimputation historisée"));
        EXPECT_EQ(f.edNature->text(), QStringLiteral("Budgétaire"));
        EXPECT_EQ(f.edNumero->text(), QStringLiteral("1"));
        // One re-imputation was entered on one target, hence a single row.
        EXPECT_EQ(f.twLignes->rowCount(), 1);
        // The origin as the entry showed it: its mandate line, its supplier, its budget line.
        EXPECT_EQ(f.edOrigine->text(), QStringLiteral("Mandat"));
        EXPECT_FALSE(f.edBordereau->text().isEmpty());
        EXPECT_FALSE(f.edLigne->text().isEmpty());
        EXPECT_FALSE(f.edMontant->text().isEmpty());
        EXPECT_EQ(f.edTiers->text(), QStringLiteral("00001A - DUPONT"));
        EXPECT_EQ(f.edService->text(), QStringLiteral("AP"));
        EXPECT_EQ(f.edCompte->text(), QStringLiteral("6068"));
        return QDialog::Rejected;
    });
    w.ActionVisualiser->trigger();
}

TEST_F(HistoryWindows, TheHistoryListShowsABudgetaryOnesNumberUnderCertificat) {
    Reimputer(*state->dm, state->Context(), 7001, 2, "60");
    MainServices(*state->dm, state->Context()).ValiderReimputations();
    TfrmHistoriqueReimputations w;
    w.SetFormMode(fmReadWrite);
    QAbstractItemModel* m = w.DBGrid_VisuListe->model();
    // An ASSERT, because the cell read below exists only if the row does.
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Certificat/Réimput."));
    EXPECT_FALSE(w.DBGrid_VisuListe->isColumnHidden(1));
    // Validated, never certified: the validation's number stands in the column.
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("1"));
    qor::testing::ExpectBooksBalanced(Base());
}

// Every column title of the history reads whole, in a narrowed window too, and the columns keep
// their widths across a refresh.
TEST_F(HistoryWindows, TheHistoryListsTitlesReadWholeNarrowedAndAfterARefresh) {
    Reimputer(*state->dm, state->Context(), 7001, 2, "60");
    MainServices(*state->dm, state->Context()).ValiderReimputations();
    TfrmHistoriqueReimputations w;
    w.SetFormMode(fmReadWrite);
    w.resize(1000, 500);
    // Column widths are measured on a shown window, as Qt lays out the header for its real size
    // only then.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Gives pending layout and resize events time to run before anything is measured.
    QTest::qWait(20);
    QHeaderView* h = w.DBGrid_VisuListe->horizontalHeader();
    QAbstractItemModel* m = w.DBGrid_VisuListe->model();
    // Compares each visible column with the width its title needs; hidden columns are skipped
    // because their size is 0. The text passed in tells which moment of the test failed.
    const auto titresEntiers = [&](const char* quand) {
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c)) continue;
            const QString titre = m->headerData(c, Qt::Horizontal).toString().trimmed();
            EXPECT_GE(h->sectionSize(c), LargeurTitre(*h, titre)) << titre.toStdString() << " " << quand;
        }
    };
    titresEntiers("à l'ouverture");
    // Hidden columns are recorded as well, so that positions in the list match column numbers in
    // the comparison after the refresh.
    QList<int> largeurs;
    for (int c = 0; c < h->count(); ++c) largeurs << h->sectionSize(c);
    w.ActionActualiser->trigger();
    QTest::qWait(20);
    for (int c = 0; c < h->count(); ++c) EXPECT_EQ(h->sectionSize(c), largeurs[c]) << c;
    // Less than half the earlier width of 1000: columns may shrink, but not below their titles.
    w.resize(450, 500);
    QTest::qWait(20);
    titresEntiers("fenêtre rétrécie");
}

TEST_F(HistoryWindows, EachHistoryHintsItsMenuAndAReversementShowsCentsWhateverTheYear) {
    struct Cas {
        // A function rather than a window, so that each window is built in its own turn of the
        // loop and destroyed at its end.
        std::function<std::unique_ptr<TfrmVisuHistorique>()> ouvrir;
        const char* menu;
        const char* aide;
    };
    const Cas cas[] = {
        {[] { return std::make_unique<TfrmVisuHistoMandats>(); }, "&Historique des mandats", "Edition de l'historique des mandats"},
        {[] { return std::make_unique<TfrmVisuHistoRecettes>(); }, "&Historique des recettes", "Edition de l'historique des recettes"},
        {[] { return std::make_unique<TfrmVisuHistoReversements>(); }, "Historique des &reversements",
         "Edition de l'historique des reversements"},
        {[] { return std::make_unique<TfrmVisuHistoReductions>(); }, "H&istorique des réductions de recettes",
         "Edition de l'historique des réductions de recettes"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.menu);
        auto w = c.ouvrir();
        ASSERT_FALSE(w->OwnMenus().isEmpty());
        EXPECT_EQ(w->OwnMenus()[0]->title(), QString::fromUtf8(c.menu));
        EXPECT_EQ(w->OwnMenus()[0]->menuAction()->statusTip(), QString::fromUtf8(c.aide));
    }
    // A year of three decimals: the mandate's amount takes them, the reversement's stays in cents.
    const int decimales = DecimalesMonetaires;
    // Global setting, saved above and put back before the final comparison, so that later tests do
    // not inherit three decimals.
    DecimalesMonetaires = 3;
    QStringList montants;
    SetExecuteurDialogue([&](QDialog& d) {
        // The two dialogs are opened one after the other, so the texts arrive in that order: the
        // mandate's, then the reversement's.
        montants << dynamic_cast<TfrmDetailHistorique&>(d).edMontant->text();
        return QDialog::Rejected;
    });
    TfrmVisuHistoMandats mandats;
    mandats.SetFormMode(fmReadWrite);
    mandats.ActionVisualiser->trigger();
    TfrmVisuHistoReversements reversements;
    reversements.SetFormMode(fmReadWrite);
    reversements.ActionVisualiser->trigger();
    DecimalesMonetaires = decimales;
    EXPECT_EQ(montants, (QStringList{QStringLiteral("150.000"), QStringLiteral("10.00")}));
}

}  // namespace
