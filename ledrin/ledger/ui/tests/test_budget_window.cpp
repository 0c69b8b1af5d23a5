// The budget window: opened read only by the main window, its selections and search, the service
// window, the printed budget; and the payment-mode list opened with the user's rights.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/db/statement.h"
#include "framework/data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/ledger/budget_view.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "ledrin/ledger/ui/budget_window.h"
#include "ledrin/ledger/ui/payment_modes_window.h"
#include "ledrin/ledger/ui/register_ledger_windows.h"
#include "ledrin/ledger/ui/register_reference_windows.h"
#include <QMenu>
#include <QMenuBar>
#include "framework/ui/main_form.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace qor::testing;

namespace {

// The application lives for the whole test program (never destroyed: Qt's own statics go first).
void app() { qor::testing::EnsureApplication("test_budget_window"); }

// Print is the template's slot; the test reaches it as the action would with a list that emptied.
class Budget : public TfrmVisuBudget {
  public:
    using TfrmVisuBudget::Print;
};

// Writes one service as two rows sharing the same id, which also serves as ORDRE. That id is what
// GetServiceCourant later returns, so the tests can name a service by its number. Both amounts
// must be text that Currency::parse accepts, since its result is dereferenced at once.
void service(int id, const char* code, const char* utilisation, const char* credits, const char* mouvements,
             const char* visible = "O") {
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
                  "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, "
                  "TYPE_SERVICE, ORDRE) VALUES (:id, '0750001A', :code, :lib, 'A', :id)"),
              {{QStringLiteral("id"), id},
               {QStringLiteral("code"), QString::fromLatin1(code)},
               {QStringLiteral("lib"), QStringLiteral("Service ") + QString::fromLatin1(code)}});
    // Points at the reference row just written, through the same :id, so the reference has to go
    // in first.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
                  "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, VISIBLE_COMPTABLE, "
                  "CREDITS_COMPTABLE, MOUVEMENTS_COMPTABLE) VALUES (:id, :id, :u, :v, :c, :m)"),
              {{QStringLiteral("id"), id},
               {QStringLiteral("u"), QString::fromLatin1(utilisation)},
               {QStringLiteral("v"), QString::fromLatin1(visible)},
               {QStringLiteral("c"), *Currency::parse(QString::fromLatin1(credits))},
               {QStringLiteral("m"), *Currency::parse(QString::fromLatin1(mouvements))}});
}

// Each test gets a new fixture object, hence its own program state, log and message box, while the
// establishments are seeded once for the suite.
class BudgetWindow : public ::testing::Test {
  protected:
    // The application has to exist before a test builds its first widget.
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        // Keeps each log entry as one string, "level text | tag", the form ServiceWindow compares
        // with. The handler writes into this fixture's log, so the state must not outlive it.
        state->dm->SetLog([this](char level, const QString& text, const QString& tag) {
            log.push_back(QString(QLatin1Char(level)) + QStringLiteral(" ") + text + QStringLiteral(" | ") +
                          tag);
        });
        // The rows that point to a reference go before the references themselves. Emptying both
        // tables gives every test exactly the five services below, whatever an earlier test added.
        db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM SERVICES"));
        db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM SERVICES_REFERENCES"));
        service(1, "ALO", "D", "1000", "250.50");
        // Overspent on purpose: 300 less 412.25 leaves -112.25, the negative available amount that
        // the grid and the service window are checked against.
        service(2, "VE", "D", "300", "412.25");
        service(3, "SRH", "R", "2000", "1500");
        // Left out of the lists because it has neither credits nor movements; the next one has
        // credits of 10 but is left out by its VISIBLE_COMPTABLE of "N". Three of the five
        // services therefore show.
        service(4, "ZERO", "R", "0", "0");
        service(5, "CACHE", "D", "10", "0", "N");
    }
    void TearDown() override {
        // The headless setting outlasts the test body, and the temporary folder PrintedBudget
        // gives it is already deleted by now, so it is cleared for the tests that follow.
        report::setHeadless(std::nullopt);
        // Releases the state while the log is still alive. Left to the destructor, it would go
        // after the log, being declared before it.
        state.reset();
    }
    // Builds the window without the main window, with the read-only mode and both the selection
    // list and the go-to box switched on.
    static std::unique_ptr<Budget> open() {
        auto w = std::make_unique<Budget>();
        w->SetFormMode(fmReadOnly);
        w->SetVisuOptions(voSelectionner | voAtteindre);
        return w;
    }
    // Reads the text shown in column 1 for each row, in grid order. It is the code followed by the
    // kind of service, such as "VE - Dépenses", not the bare code.
    static QStringList codes(TfrmVisuBudget& w) {
        QStringList out;
        for (int r = 0; r < w.dsGrilleVisu->rowCount(); ++r)
            out << w.dsGrilleVisu->index(r, 1).data().toString();
        return out;
    }

    std::unique_ptr<ProgramState> state;
    std::vector<QString> log;
    ScriptedMessageDialog box;
    // Declared after the box it refers to, so it is destroyed first.
    ScopedMessageDialog installed{box};
};

}  // namespace

// The main window opens the budget read only even for a user with every right, and the payment modes
// with the user's rights.
TEST_F(BudgetWindow, OpenedByTheMainWindow) {
    TMainForm f(ledrin::Program());
    RegisterReferenceWindows();
    f.SetMenuContextProvider([] {
        // Grants every right and read-write access to every window, so the read-only mode found
        // below cannot come from the user's rights.
        MenuContext in;
        in.session.etablissementId = in.session.agence = QStringLiteral("0750001A");
        in.accessMode = [](const QString&) { return fmReadWrite; };
        in.granted = [](const QString&) { return true; };
        return in;
    });
    f.RafraichirMenus();
    ASSERT_TRUE(f.Action(QStringLiteral("ActionVisuBudgetLedrin"))->isEnabled());
    f.Action(QStringLiteral("ActionVisuBudgetLedrin"))->trigger();
    auto* budget = FindChildWindow<TfrmVisuBudget>();
    ASSERT_NE(budget, nullptr);
    EXPECT_EQ(budget->FormMode(), fmReadOnly);
    EXPECT_EQ(budget->windowTitle(), QStringLiteral("Budget"));
    EXPECT_FALSE(budget->ActionAjouter->isVisible());
    EXPECT_FALSE(budget->ActionModifier->isVisible());
    EXPECT_FALSE(budget->ActionSupprimer->isVisible());
    // isHidden looks at the widget's own state; isVisible would also be false merely because a
    // parent window is not shown.
    EXPECT_FALSE(budget->cbSelection->isHidden());
    EXPECT_FALSE(budget->edAtteindre->isHidden());
    f.Action(QStringLiteral("ActionVisuBudgetLedrin"))->trigger();
    EXPECT_EQ(f.MdiArea()->subWindowList().size(), 1);  // one window at a time

    f.Action(QStringLiteral("ActionModesPaiement"))->trigger();
    auto* modes = FindChildWindow<TfrmVisuModesPaiement>();
    ASSERT_NE(modes, nullptr);
    // The same access function answers for both windows, but here its fmReadWrite is kept.
    EXPECT_EQ(modes->FormMode(), fmReadWrite);
    EXPECT_EQ(modes->windowTitle(), QStringLiteral("Modes de paiement"));
    EXPECT_TRUE(modes->cbSelection->isHidden());
    EXPECT_FALSE(modes->edAtteindre->isHidden());
}

// Each list brings one menu of its own, the template's retitled, to the main window's bar: never the
// template's disabled "Selection" beside it.
TEST_F(BudgetWindow, EachListLendsOneMenuOfItsOwn) {
    TMainForm f(ledrin::Program());
    RegisterReferenceWindows();
    RegisterLedgerWindows();
    f.SetMenuContextProvider([] {
        MenuContext in;
        in.session.etablissementId = in.session.agence = QStringLiteral("0750001A");
        in.accessMode = [](const QString&) { return fmReadWrite; };
        in.granted = [](const QString&) { return true; };
        return in;
    });
    f.RafraichirMenus();
    struct Cas {
        const char* action;
        const char* menu;
        const char* element;  // one of the menu's items
    };
    // Titles are compared as raw text, so the ampersand of the shortcut letter is part of the
    // expected value.
    for (const Cas& c : {Cas{"ActionVisuBudgetLedrin", "Budget", "Visualiser..."},
                         Cas{"ActionModesPaiement", "&Modes de paiement", "&Ajouter..."},
                         Cas{"ActionPlanComptable", "&Plan comptable", "Im&primer..."}}) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(f.Action(QString::fromLatin1(c.action))->isEnabled());
        f.Action(QString::fromLatin1(c.action))->trigger();
        // The windows opened by the earlier cases are not closed, so the one just triggered is
        // reached as the active one.
        auto* w = dynamic_cast<MergingChildWindow*>(f.MdiArea()->activeSubWindow()->widget());
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->OwnMenus().size(), 1);
        QMenu* menu = w->OwnMenus().first();
        EXPECT_EQ(menu->title(), QString::fromUtf8(c.menu));
        EXPECT_TRUE(menu->isEnabled());
        QStringList elements;
        for (QAction* a : menu->actions()) elements << a->text();
        EXPECT_TRUE(elements.contains(QString::fromUtf8(c.element))) << elements.join('|').toStdString();
        // A menu's entry in the bar carries the menu's title as its text, so the bar can be
        // searched for the same string.
        QStringList barre;
        for (QAction* a : f.menuBar()->actions()) barre << a->text();
        EXPECT_TRUE(barre.contains(QString::fromUtf8(c.menu))) << barre.join('|').toStdString();
        EXPECT_FALSE(barre.contains(QStringLiteral("Selection"))) << barre.join('|').toStdString();
    }
}

// One window goes through all the steps, and each step starts from the selection and current
// service left by the one before.
TEST_F(BudgetWindow, SelectionsSearchAndGoTo) {
    auto w = open();
    EXPECT_EQ(w->cbSelection->currentText(), QStringLiteral("Tout"));
    EXPECT_TRUE(w->cbSearch->isHidden());
    EXPECT_EQ(codes(*w), (QStringList{QStringLiteral("ALO - Dépenses"), QStringLiteral("VE - Dépenses"),
                                      QStringLiteral("SRH - Recettes")}));
    EXPECT_EQ(w->dsGrilleVisu->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("           SERVICES           "));
    EXPECT_EQ(w->dsGrilleVisu->headerData(6, Qt::Horizontal).toString(),
              QStringLiteral("      DISPONIBLE      "));
    // "MOUVEMENTS" is centred over its column, "DISPONIBLE" set to the right as its amounts.
    const auto alignementTitre = [&](int c) {
        // Drops the vertical part of the alignment so that only the horizontal flag is compared.
        return w->dsGrilleVisu->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(w->dsGrilleVisu->headerData(5, Qt::Horizontal).toString(), QStringLiteral("      MOUVEMENTS      "));
    EXPECT_EQ(alignementTitre(5), Qt::AlignHCenter);
    EXPECT_EQ(alignementTitre(6), Qt::AlignRight);
    EXPECT_FALSE(
        w->dsGrilleVisu->index(1, 6).data().toString().isEmpty());  // -112.25, through the amount handler
    EXPECT_TRUE(w->dsGrilleVisu->index(1, 6).data().toString().startsWith(QLatin1Char('-')));

    // The sb constants are used directly as positions in the list, so its entries must stay in the
    // order of those constants.
    w->cbSelection->setCurrentIndex(sbRecettes);
    EXPECT_EQ(codes(*w), QStringList{QStringLiteral("SRH - Recettes")});

    w->cbSelection->setCurrentIndex(sbUnService);
    EXPECT_FALSE(w->cbSearch->isHidden());
    ASSERT_EQ(w->cbSearch->count(), 3);
    EXPECT_EQ(w->cbSearch->itemText(0), QStringLiteral("ALO D - Service ALO"));
    EXPECT_TRUE(codes(*w).isEmpty());  // no service chosen yet
    EXPECT_FALSE(w->ActionVisualiser->isEnabled());
    EXPECT_FALSE(w->ActionImprimer->isEnabled());
    // Position 1 is VE, the second of the three visible services, whose id is 2.
    w->cbSearch->setCurrentIndex(1);
    EXPECT_EQ(codes(*w), QStringList{QStringLiteral("VE - Dépenses")});
    EXPECT_TRUE(w->ActionVisualiser->isEnabled());
    EXPECT_TRUE(w->ActionImprimer->isEnabled());

    w->cbSelection->setCurrentIndex(sbTout);
    EXPECT_TRUE(w->cbSearch->isHidden());
    EXPECT_EQ(w->Module()->GetServiceCourant(), 2);  // the service that was current is shown again
    // A lower-case "s" is enough to reach SRH, service 3, which stands third in the full list,
    // hence row 2 of the view.
    QTest::keyClicks(w->edAtteindre, QStringLiteral("s"));
    EXPECT_EQ(w->Module()->GetServiceCourant(), 3);
    EXPECT_EQ(w->DBGrid_VisuListe->currentIndex().row(), 2);

    // Opening the window's menu re-reads the list.
    service(6, "AP", "D", "50", "0");
    // Emitted by hand, as no menu is really opened. The new service brings the rows from three to
    // four, and the current service survives the new reading.
    emit w->MenuBudget->aboutToShow();
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 4);
    EXPECT_EQ(w->Module()->GetServiceCourant(), 3);
}

TEST_F(BudgetWindow, ServiceWindow) {
    auto w = open();
    w->Module()->PositionnerService(2);
    bool shown = false;
    // Queued before the trigger because the modal window blocks there: the timer fires inside its
    // event loop, and the click on btFermer is what lets the trigger return. The flag proves that
    // these checks really ran.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmDetailBudget*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shown = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Visualisation d'un service"));
        EXPECT_EQ(d->edCode->text(), QStringLiteral("VE"));
        // The label was stored as "Service VE"; the window shows it in capitals.
        EXPECT_EQ(d->edLibelle->text(), QStringLiteral("SERVICE VE"));
        EXPECT_FALSE(d->gbIdentite->isEnabled());
        EXPECT_TRUE(d->rbDepenses->isChecked());
        EXPECT_FALSE(d->rbRecettes->isChecked());
        EXPECT_EQ(d->nbDisponible->Value(), *Currency::parse(QStringLiteral("-112.25")));
        EXPECT_EQ(d->nbBudget->DecimalCount(), 2);
        d->btFermer->click();
    });
    w->ActionVisualiser->trigger();
    EXPECT_TRUE(shown);

    // No current service: the failure is logged and the window is not shown.
    w->Module()->qrGrilleVisu.Close();
    // Built directly on the module whose query has just been closed, so loading finds no service
    // and returns 0.
    TfrmDetailBudget d(*w->Module());
    EXPECT_EQ(d.ChargerInfosBudget(), 0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(
        log.back(),
        QStringLiteral(
            "I LEDR : Erreur à la lecture des infos d'un Service | TfrmDetailBudget.ChargerInfosBudget"));
}

TEST_F(BudgetWindow, PrintedBudget) {
    QTemporaryDir dir;
    report::setHeadless(report::HeadlessSettings{dir.path(), true});
    auto w = open();
    // Keeps the expense services only, so VE must be in the printed page and SRH must not.
    w->cbSelection->setCurrentIndex(sbDepenses);
    w->ActionImprimer->trigger();
    const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1);
    const QStringList pages = PdfPages(dir.filePath(pdfs[0]));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("BUDGET")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Service VE")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Service SRH")));
    EXPECT_FALSE(w->Module()->qrEditionBudget.Active());

    // Nothing left to print once the list is read again.
    w->cbSelection->setCurrentIndex(sbUnService);
    // Called directly because the selection without a chosen service disables ActionImprimer, and
    // triggering a disabled action does nothing. The warning replaces the printing, so the folder
    // still holds the single PDF from before.
    w->Print();
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text, QStringLiteral("Aucun budget à éditer"));
    EXPECT_EQ(box.Last().kind, mtWarning);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}).size(), 1);
}
