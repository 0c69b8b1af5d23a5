// The other-operation dialog as the régisseur uses it: a group opens only its columns, 599 asks and
// No keeps the dialog open, Yes saves; a deletion runs without the dialog; a group validated meanwhile
// gives 618 and no dialog.
#include <gtest/gtest.h>

#include <QMenu>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QContextMenuEvent>
#include <functional>
#include <tuple>

#include "framework/globals.h"
#include "framework/ui/tests/entry_abandon_check.h"
#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "framework/ui/entry_abandon.h"
#include "framework/ui/main_form.h"
#include "framework/user.h"
#include "framework/tools.h"
#include "platform/log/log_file.h"
#include "db/testing/test_database.h"
#include "framework/server_log.h"
#include "framework/ui/tests/amount_typing.h"
#include "vavuv/operations/ui/operation_dialog.h"
#include "vavuv/operations/ui/operations_lists.h"
#include "vavuv/posting/tests/support_regies.h"

using namespace regies_test;
using namespace qor::vavuv::operations;

namespace {

// Widgets need a QApplication, so one is created before the first test and destroyed after the
// last, ahead of the static objects.
class Application : public ::testing::Environment {
  public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

  private:
    // QApplication keeps referring to argc and argv, so they are members that live as long as it
    // does; argv_ ends with a null pointer as main's would.
    int argc_ = 1;
    char nom_[5] = "test";
    char* argv_[2] = {nom_, nullptr};
    std::unique_ptr<QApplication> app_;
};
// The variable exists for its initialiser, which registers the environment before the tests run.
// GoogleTest owns the object and deletes it.
const auto* const application = ::testing::AddGlobalTestEnvironment(new Application);

// Gives each test the same small set of books, with a scripted message box in place of the real
// one and a data module on its own workstation.
class Dialogue : public RegiesBase {
  protected:
    // dm works on poste's data module, so poste is declared first and outlives it; TearDown also
    // resets dm before anything else.
    Poste poste;
    std::unique_ptr<TdmOperationsRegies> dm;
    qor::ScriptedMessageDialog box;
    void SetUp() override {
        // Clears what a stopped run may have left for this cash office before the books are set up
        // again.
        Vider();
        RegiesBase::SetUp();
        setCurrentProgram(qor::vavuv::Program());
        // The advance is 100 and the books below credit 543 with the same 100; the 10 typed in
        // group 12 by the first test then draws the question about the maximum.
        Sql(QStringLiteral("INSERT INTO REGIES_AVANCES (VAVUV_ID, AVANCE) VALUES (%1, 100)").arg(kRegie));
        const char* moyens[] = {"NUMER", "DEPOTT"};
        const int comptes[] = {531, 5151};
        // Only these two means exist, which is why the cheque and holiday-voucher boxes stay
        // hidden later. Each arg fills every place of its marker: %2 gives both the cash office
        // and the advance identifier, %4 both the reference and the code.
        for (int i = 0; i < 2; ++i)
            Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_AVANCE_ID, "
                               "VAVUV_COMPTE_ID, MOYEN_REGLEMENT_REFERENCE_ID, CODE) VALUES (%1, %2, %2, %3, '%4', '%4')")
                    .arg(993400000 + i)
                    .arg(kRegie)
                    .arg(Compte(comptes[i]))
                    .arg(QLatin1String(moyens[i])));
        dm = std::make_unique<TdmOperationsRegies>(*poste.dm, Contexte(), Regie());
        qor::TransactionGuard t(*poste.dm);
        // The opening operation balances: 500 debited to 5151 against 100 credited to 543 and 400
        // to 700. ExpectBooksBalanced at the end of the tests relies on it.
        const auto op = dm->CreerOperation(10, 100, 0);
        dm->MouvementerCompte(Compte(5151), qor::vavuv::posting::kMoyenDebit, Currency::fromUnits(500), op);
        dm->MouvementerCompte(Compte(543), qor::vavuv::posting::kCompteCredit, Currency::fromUnits(100), op);
        dm->MouvementerCompte(Compte(700), qor::vavuv::posting::kCompteCredit, Currency::fromUnits(400), op);
        t.Commit();
    }
    void TearDown() override {
        dm.reset();
        Vider();
        RegiesBase::TearDown();
    }
    // The lines go first because they are found through AUTRES_OPERATIONS_REGIES; once those rows
    // were deleted, the join would no longer reach them.
    static void Vider() {
        Sql(QStringLiteral("DELETE L FROM LIGNES_AUTRES_OPERATIONS L JOIN AUTRES_OPERATIONS_REGIES A ON "
                           "A.AUTRE_OPERATION_VAVUV_ID = L.AUTRE_OPERATION_VAVUV_ID JOIN OPERATIONS_REGIES O ON "
                           "O.OPERATION_VAVUV_ID = A.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = %1").arg(kRegie));
        Sql(QStringLiteral("DELETE A FROM AUTRES_OPERATIONS_REGIES A JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                           "A.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = %1").arg(kRegie));
    }
    // Chooses by the group number stored with the item, so the label does not matter. The change
    // of index runs the dialog's own handler, as a user's choice would; a group not offered gives
    // -1 and leaves nothing chosen.
    static void choisir(TfrmDetailOperationVavuv& d, int groupe) {
        d.cbGrpOperations->setCurrentIndex(d.cbGrpOperations->findData(groupe));
    }
};

}  // namespace

TEST_F(Dialogue, AGroupOpensItsColumnsAndTheAdvanceQuestionDecides) {
    // While scope lives, messages go to box, which takes its answers from the queue and records
    // the text and buttons shown.
    qor::ScopedMessageDialog scope{box};
    TGroupeOperation o;
    TfrmDetailOperationVavuv d(*dm, 2, qor::fmAjout, o);
    choisir(d, 30);
    EXPECT_TRUE(d.montants[kDepot]->isEnabled());
    EXPECT_FALSE(d.montants[kCaisse]->isEnabled());
    EXPECT_FALSE(d.montants[kAutre]->isEnabled());
    // Nothing typed: 578.
    box.QueueAnswer(qor::mrOk);
    // Valider is called directly, without showing the dialog or clicking Ok, so the same dialog
    // can be tried again after a refusal.
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(578));
    d.montants[kDepot]->setText(QStringLiteral("25,00"));
    EXPECT_TRUE(d.Valider());
    // The dialog writes the chosen group into the caller's object, which is how the list knows
    // which row to select.
    EXPECT_EQ(o.Groupe, 30);
    EXPECT_EQ(dm->ChargerGroupe(30).MontantDepot, Currency::fromUnits(25));

    // Group 12 beyond the advance: No keeps the dialog, Yes saves.
    TGroupeOperation a;
    TfrmDetailOperationVavuv e(*dm, 0, qor::fmAjout, a);
    choisir(e, 12);
    e.montants[kCaisse]->setText(QStringLiteral("10"));
    box.QueueAnswer(qor::mrNo);
    EXPECT_FALSE(e.Valider());
    EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Dépassement du maximum autorisé"))) << box.Last().text.toStdString();
    EXPECT_EQ(box.Last().buttons, qor::mbYesNo);
    // A group of -1 means no pending operation was found: the refused question wrote nothing.
    EXPECT_EQ(dm->ChargerGroupe(12).Groupe, -1);
    // Same dialog and same amount as before; only the answer differs.
    box.QueueAnswer(qor::mrYes);
    EXPECT_TRUE(e.Valider());
    EXPECT_EQ(dm->ChargerGroupe(12).MontantCaisse, Currency::fromUnits(10));
    qor::testing::ExpectBooksBalanced(Base());
}

// Closing the dialog with an amount typed asks first, "Non" (the default) keeping it; closing it
// untouched asks nothing. The close box, Escape and "Annuler" alike.
TEST_F(Dialogue, ClosingTypedAmountsAsksFirst) {
    qor::ScopedMessageDialog scope{box};
    // Each way of closing gets a new dialog, so nothing typed for one is left for the next.
    for (const qor::testing::Fermeture f : qor::testing::kFermetures) {
        TGroupeOperation o;
        TfrmDetailOperationVavuv d(*dm, 2, qor::fmAjout, o);
        choisir(d, 30);  // set by the program: nothing typed yet
        // The shared check receives the dialog, the field to type in, the click on "Annuler", the
        // typing and the test that the amount is still there. "25,5" is held as 255000
        // ten-thousandths.
        qor::testing::ExpectClosingAsksFirst(
            {d, d.montants[kDepot],
             [&] { d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); },
             [&] { qor::testing::TaperMontant(d.montants[kDepot], QStringLiteral("25,5")); },
             [&] { EXPECT_EQ(d.montants[kDepot]->GetValue(), Currency::fromRaw(255000)); }},
            f, box);
    }
    // None of the ways of closing may save, even with an amount typed.
    EXPECT_EQ(dm->ChargerGroupe(30).Groupe, -1);
}

// A third decimal the field did not filter (set by the program) is refused by the save, naming the
// amount, and nothing is written; "99,995" typed in a two-decimal year keeps 99.99.
TEST_F(Dialogue, AnAmountKeepsTheYearsDecimals) {
    qor::ScopedMessageDialog scope{box};
    TGroupeOperation o;
    TfrmDetailOperationVavuv d(*dm, 2, qor::fmAjout, o);
    choisir(d, 30);
    // setText goes past the keyboard filter, so the check itself has to catch the third decimal.
    d.montants[kDepot]->setText(QStringLiteral("99,995"));
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(box.Last().text, qor::testing::RefusDecimales(QString::fromUtf8("Montant de l'opération")));
    EXPECT_EQ(dm->ChargerGroupe(30).Groupe, -1);
    // Typed keys do go through the filter: the last 5 is dropped, not rounded up to 100, which
    // leaves 999900 ten-thousandths. The dialog refused just before can then save.
    qor::testing::TaperMontant(d.montants[kDepot], QStringLiteral("99,995"));
    EXPECT_EQ(d.montants[kDepot]->GetValue(), Currency::fromRaw(999900));
    EXPECT_TRUE(d.Valider()) << box.Last().text.toStdString();
    EXPECT_EQ(dm->ChargerGroupe(30).MontantDepot, Currency::fromRaw(999900));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Dialogue, ADeletionShowsNoDialogAndAValidatedGroupGives618) {
    qor::ScopedMessageDialog scope{box};
    TGroupeOperation saisi;
    saisi.Groupe = 30;
    saisi.MontantDepot = Currency::fromUnits(20);
    dm->Ajouter(saisi);
    // Only the group is filled in: ShowCreateModal reads the amounts itself before it deletes.
    TGroupeOperation o;
    o.Groupe = 30;
    EXPECT_EQ(TfrmDetailOperationVavuv::ShowCreateModal(*dm, 2, qor::fmSuppression, o), 0);
    EXPECT_EQ(dm->ChargerGroupe(30).Groupe, -1);
    // Entered again so that there is an operation to validate in the next step.
    dm->Ajouter(saisi);
    // A day set on the operations stands for the validation: the group is no longer read as
    // pending, so the modification stops at 618 and returns 0 before any dialog is built.
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = 1 WHERE VAVUV_ID = %1").arg(kRegie));
    box.QueueAnswer(qor::mrOk);
    EXPECT_EQ(TfrmDetailOperationVavuv::ShowCreateModal(*dm, 2, qor::fmModification, o), 0);
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(618));
    // Both updates touch every operation of the cash office, those of SetUp included, so this one
    // clears the day from all of them.
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = NULL WHERE VAVUV_ID = %1").arg(kRegie));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Dialogue, TheInternalMovementsListShowsEachGroupInItsColumnAndSelectsTheRowBeforeADeletedOne) {
    qor::ScopedMessageDialog scope{box};
    // The list takes its data module and cash office from these globals, not from its constructor,
    // so both must be set first.
    qor::SetDmMain(poste.dm.get());
    RegieCourante() = Regie();
    // One group for each of three columns, so that an amount shown in the wrong column is noticed.
    for (auto [g, c, m] : {std::tuple{30, kDepot, 25}, std::tuple{32, kCaisse, 15}, std::tuple{40, kAutre, 7}}) {
        TGroupeOperation o;
        o.Groupe = g;
        o.Montant(c) = Currency::fromUnits(m);
        if (g == 40) {
            // 600 debit against 470 credit: 470 needs its debit first.
            qor::TransactionGuard t(*poste.dm);
            const auto op = dm->CreerOperation(10, 100, 0);
            // Gives 470 exactly the 7 that group 40 then takes from it; the credit to 471 keeps
            // this first operation balanced.
            dm->MouvementerCompte(Compte(470), qor::vavuv::posting::kCompteDebit, Currency::fromUnits(7), op);
            dm->MouvementerCompte(Compte(471), qor::vavuv::posting::kCompteCredit, Currency::fromUnits(7), op);
            t.Commit();
        }
        dm->Ajouter(o);
    }
    TfrmModeleVisuMVTInternes w;
    // The window is built directly here rather than by the main window's opener, so its mode has
    // to be set by hand.
    w.SetFormMode(qor::fmReadWrite);
    // Its own menu is named as the main window's item that opens it.
    QStringList menus;
    for (const QMenu* m : w.findChildren<QMenu*>()) menus << m->title();
    EXPECT_TRUE(menus.contains(QStringLiteral("Mouvements internes"))) << menus.join(QLatin1Char('|')).toStdString();
    // The rows come in the order 30, 32, 40. Table column 0 holds the label, which puts cash in
    // column 1 and the deposit in column 2.
    ASSERT_EQ(w.sgOperations->rowCount(), 3);
    EXPECT_EQ(w.sgOperations->item(0, 2)->text(), qor::MontantToStr(Currency::fromUnits(25)));  // deposit column
    // A zero amount is left blank, not written as a formatted zero.
    EXPECT_EQ(w.sgOperations->item(0, 1)->text(), QString());
    EXPECT_EQ(w.sgOperations->item(1, 1)->text(), qor::MontantToStr(Currency::fromUnits(15)));  // cash column
    // Row 1 is group 32. The queued Yes answers the confirmation; 30 and 40 remain, and the
    // selection goes to row 0, the one before the deleted row.
    w.Selectionner(1);
    box.QueueAnswer(qor::mrYes);
    w.Delete();
    ASSERT_EQ(w.sgOperations->rowCount(), 2);
    EXPECT_EQ(w.LigneCourante(), 0);
    EXPECT_EQ(w.Lignes()[0].Groupe, 30);
    // Read only: view and print, no change.
    TfrmModeleVisuMVTInternes lecture;
    lecture.SetFormMode(qor::fmReadOnly);
    EXPECT_FALSE(lecture.ActionAjouter->isVisible());
    EXPECT_FALSE(lecture.ActionSupprimer->isVisible());
    // Printing changes nothing, so it stays enabled in read-only mode as long as the current row
    // holds a group.
    EXPECT_TRUE(lecture.ActionImprimer->isEnabled());
    qor::testing::ExpectBooksBalanced(Base());
}

// The list's own grid offers the template's pop-up (Modifier its default item) and Enter opens the
// row; a list the base cannot read is logged under the window's class and keeps its rows.
TEST_F(Dialogue, TheListsGridHasThePopUpAndEnterAndAFailedRefreshIsLogged) {
    qor::ScopedMessageDialog scope{box};
    qor::SetDmMain(poste.dm.get());
    RegieCourante() = Regie();
    TGroupeOperation o;
    o.Groupe = 30;
    o.Montant(kDepot) = Currency::fromUnits(25);
    dm->Ajouter(o);
    TfrmModeleVisuMVTInternes w;
    w.SetFormMode(qor::fmReadWrite);
    // Shown for real, because the pop-up, the focus and the key press below need a window on
    // screen.
    w.show();
    ASSERT_EQ(w.sgOperations->rowCount(), 1);
    w.Selectionner(0);
    QWidget* viewport = w.sgOperations->viewport();
    // A point inside the first row. The event goes to the viewport, the widget that receives the
    // mouse in a table.
    const QPoint pos(20, 10);
    QContextMenuEvent clic(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QCoreApplication::sendEvent(viewport, &clic);
    // Lets the event loop run so that the menu is open before it is looked for.
    QTest::qWait(10);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->defaultAction(), w.ActionModifier);
    for (QAction* a : {w.ActionAjouter, w.ActionSupprimer, w.ActionVisualiser, w.ActionImprimer, w.ActionActualiser})
        EXPECT_TRUE(menu->actions().contains(a)) << a->text().toStdString();
    menu->close();
    QString titre;
    // Enter opens a modal dialog whose own event loop holds up keyClick. The timer is set
    // beforehand, fires inside that loop, notes the title and closes the dialog; without it the
    // test would stop there. Nothing was typed, so closing asks nothing.
    QTimer::singleShot(0, [&] {
        if (QWidget* d = QApplication::activeModalWidget()) {
            titre = d->windowTitle();
            d->close();
        }
    });
    w.sgOperations->setFocus();
    QTest::keyClick(w.sgOperations, Qt::Key_Return);
    // The title shows that Enter chose Modifier and not Visualiser.
    EXPECT_EQ(titre, QStringLiteral("Modification d'un mouvement interne en cours de période"));

    // The log goes to a temporary directory, so only lines written by this test are counted.
    QTemporaryDir journal;
    qor::TServerLog& log = poste.dm->ServerLogClient();
    log.SetFileName(journal.filePath(QStringLiteral("vavuv.log")));
    log.SetActive(true);
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    // Renaming a table needs a metadata lock that another connection's open transaction can hold.
    // The wait is limited to 10 seconds so the test cannot hang on it.
    admin->Execute("SET SESSION lock_wait_timeout = 10");
    admin->Execute("RENAME TABLE TYPE_OP_REG TO TYPE_OP_REG_CACHEE");
    // The refresh fails while the table is renamed. The name is put back straight after, before
    // anything is checked, so a failed check does not leave the base without it.
    w.ActionActualiser->trigger();
    admin->Execute("RENAME TABLE TYPE_OP_REG_CACHEE TO TYPE_OP_REG");
    EXPECT_EQ(w.sgOperations->rowCount(), 1);
    const QString texte = poste.dm->GetMessageTexte(411);
    int lignes = 0;
    // Counts the lines that carry both message 411 and the tag of this window's class; a single
    // failed refresh must give exactly one.
    for (const QString& ligne : qor::log::LogFile(log.LogFilePath()).ReadLines())
        lignes += ligne.contains(texte) && ligne.contains(QStringLiteral("TfrmModeleVisuMVTInternes.RefreshData")) ? 1 : 0;
    // Logging stops before journal removes its directory at the end of the test.
    log.SetActive(false);
    EXPECT_EQ(lignes, 1);
    // poste goes away with the fixture, so the global pointer must not be left on its data module.
    qor::SetDmMain(nullptr);
}

TEST_F(Dialogue, PayingBackShowsEachColumnsReceiptsToPayBackAndAsksAboveThem) {
    qor::ScopedMessageDialog scope{box};
    // 120 of cash receipts; 100 of them paid back by a pending group 24.
    {
        qor::TransactionGuard t(*poste.dm);
        const auto op = dm->CreerOperation(10, 100, 0);
        // 120 debited to cash and credited to 700: receipts collected and not yet paid back.
        dm->MouvementerCompte(Compte(531), qor::vavuv::posting::kMoyenDebit, Currency::fromUnits(120), op);
        dm->MouvementerCompte(Compte(700), qor::vavuv::posting::kCompteCredit, Currency::fromUnits(120), op);
        t.Commit();
    }
    // Creation: the boxes come with group 24 and go with group 12.
    {
        TGroupeOperation o;
        TfrmDetailOperationVavuv d(*dm, 1, qor::fmAjout, o);
        choisir(d, 24);
        // isHidden rather than isVisible: the dialog is never shown here, so isVisible would be
        // false for every box.
        EXPECT_FALSE(d.boites[kCaisse]->isHidden());
        // The field is at zero when the group is chosen, so the box shows the figure alone: 0 +
        // 120.
        EXPECT_EQ(d.recettes[kCaisse]->text(), qor::MontantToStr(Currency::fromUnits(120)));
        EXPECT_EQ(d.soldes[kCaisse]->text(), qor::MontantToStr(Currency::fromUnits(120)));
        // The 500 that SetUp debited to 5151.
        EXPECT_EQ(d.recettes[kDepot]->text(), qor::MontantToStr(Currency::fromUnits(500)));
        // DEPOTT without CARREC: the card box keeps its zeros; no cheque nor holiday vouchers.
        EXPECT_FALSE(d.boites[kCarte]->isHidden());
        EXPECT_EQ(d.recettes[kCarte]->text(), qor::MontantToStr(Currency()));
        EXPECT_TRUE(d.boites[kCheque]->isHidden());
        EXPECT_TRUE(d.boites[kChequeVacances]->isHidden());
        EXPECT_FALSE(d.lbLimite->isHidden());
        EXPECT_FALSE(d.lLimiteA->isHidden());
        EXPECT_EQ(d.lLimiteA->text(), QStringLiteral("Limitée à"));
        // Saved as the pending group 24 that the modification below starts from.
        d.montants[kCaisse]->setText(QStringLiteral("100"));
        EXPECT_TRUE(d.Valider());
        TGroupeOperation a;
        TfrmDetailOperationVavuv e(*dm, 0, qor::fmAjout, a);
        // Another direction and group: the limit and all five boxes must be gone.
        choisir(e, 12);
        for (int c = 0; c < kAutre; ++c) EXPECT_TRUE(e.boites[c]->isHidden()) << c;
        EXPECT_TRUE(e.lbLimite->isHidden());
        EXPECT_TRUE(e.lLimiteA->isHidden());
    }
    // Modification: the stored 100 plus the 20 still to pay back; 120 goes without a question.
    TGroupeOperation o;
    o.Groupe = 24;
    o = dm->ChargerGroupe(24);
    {
        TfrmDetailOperationVavuv d(*dm, 1, qor::fmModification, o);
        EXPECT_EQ(d.recettes[kCaisse]->text(), qor::MontantToStr(Currency::fromUnits(120)));
        EXPECT_EQ(d.soldes[kCaisse]->text(), qor::MontantToStr(Currency::fromUnits(120)));  // 20 left in the till
        // Typing does not move the figures.
        d.montants[kCaisse]->setText(QStringLiteral("120"));
        EXPECT_EQ(d.recettes[kCaisse]->text(), qor::MontantToStr(Currency::fromUnits(120)));
        // The number of messages is noted before the save; if it has not changed afterwards, no
        // question was asked.
        const std::size_t vus = box.Messages().size();
        EXPECT_TRUE(d.Valider());
        EXPECT_EQ(box.Messages().size(), vus);
    }
    EXPECT_EQ(dm->ChargerGroupe(24).MontantCaisse, Currency::fromUnits(120));
    // 121 of 120: asked; Yes keeps the dialog and writes nothing.
    o = dm->ChargerGroupe(24);
    TfrmDetailOperationVavuv d(*dm, 1, qor::fmModification, o);
    d.montants[kCaisse]->setText(QStringLiteral("121"));
    // Yes agrees to check the amounts, so it goes back to the dialog; only Ignore would save the
    // 121.
    box.QueueAnswer(qor::mrYes);
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(box.Last().text, QStringLiteral("Des reversements sont supérieurs aux recettes à reverser, vérifier les montants."));
    EXPECT_EQ(box.Last().buttons, (qor::TMsgDlgButtons{qor::mbYes, qor::mbIgnore}));
    EXPECT_EQ(dm->ChargerGroupe(24).MontantCaisse, Currency::fromUnits(120));
    // Viewed, the payment shows no limit and only offers to close.
    {
        TGroupeOperation vu = dm->ChargerGroupe(24);
        TfrmDetailOperationVavuv v(*dm, 1, qor::fmVisualisation, vu);
        EXPECT_TRUE(v.lbLimite->isHidden());
        EXPECT_TRUE(v.lLimiteA->isHidden());
        auto* boutons = v.findChild<QDialogButtonBox*>();
        // The view is never shown, so isVisibleTo tells whether the button would appear if it
        // were.
        EXPECT_FALSE(boutons->button(QDialogButtonBox::Ok)->isVisibleTo(&v));
        EXPECT_EQ(boutons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Fermer"));
        EXPECT_FALSE(v.montants[kCaisse]->isEnabled());
        const QStringList libelles = [&] {
            QStringList l;
            for (auto* lab : v.findChildren<QLabel*>()) l << lab->text();
            return l;
        }();
        // The form's row labels are QLabel children as well. The accent also checks that the
        // column names are read as UTF-8.
        EXPECT_TRUE(libelles.contains(QStringLiteral("Compte de dépôt"))) << libelles.join(u'|').toStdString();
    }
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Dialogue, TheEndOfPeriodRegularisationShowsItsOperationsLabelAndItsAmountsWhole) {
    // Group 61, as the end-of-period wizard opens it: its number with its label, and each amount box
    // (typed, receipts to pay back, account balance) wide enough for a large amount at its size.
    qor::ScopedMessageDialog scope{box};
    for (int groupe : {61, 62}) {
        SCOPED_TRACE(groupe);
        TGroupeOperation o;
        // Only the group is set, which sends the constructor to its locked single entry and makes
        // it look up the label.
        o.Groupe = groupe;
        TfrmDetailOperationVavuv d(*dm, 2, qor::fmAjout, o);
        // Read straight from the reference table, so the expected label does not depend on the
        // data module being tested.
        const QString libelle = Texte(QStringLiteral("SELECT LIBELLE FROM GROUPES_OPERATIONS_REGIES_REF WHERE "
                                                     "GROUPE_OPERATION_VAVUV_REF_ID = %1").arg(groupe)).trimmed();
        ASSERT_FALSE(libelle.isEmpty());
        EXPECT_EQ(d.cbGrpOperations->currentText(), QString::number(groupe) + QStringLiteral(" - ") + libelle);
        // Widths are settled only once the window is shown and its pending events are handled.
        d.show();
        QApplication::processEvents();
        const QString grand = qor::MontantToStr(Currency::fromUnits(1234567));
        for (int c = 0; c < kNombreColonnes; ++c) {
            std::vector<QLineEdit*> boites{d.montants[c]};
            // The last column has no figures beside it, so recettes and soldes must not be indexed
            // with it.
            if (c != kAutre) boites.insert(boites.end(), {d.recettes[c], d.soldes[c]});
            for (QLineEdit* e : boites) {
                // Skips the boxes that are hidden, as they are for group 62.
                if (!e->isVisibleTo(&d)) continue;
                EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(grand) + 8) << c;
            }
        }
        EXPECT_GE(d.cbGrpOperations->width(), d.cbGrpOperations->fontMetrics().horizontalAdvance(d.cbGrpOperations->currentText()));
    }
}

// Two workstations open group 30's pending operation; A saves first. B's save is refused (240)
// whatever A did, even deleting it and entering it again with the same amount, which the columns'
// sums do not show: A's rows stay, B's dialog keeps what B typed; reopened, B's save goes through.
TEST_F(Dialogue, AGroupChangedOnAnotherWorkstationIsNotOverwritten) {
    qor::ScopedMessageDialog scope{box};
    // Each case holds the name shown on failure, what A does on its own data module, and the
    // deposit expected to be stored afterwards.
    const struct {
        const char* what;
        std::function<void(TdmOperationsRegies&)> changeA;
        int depotA;
    } cases[] = {
        {"its amount changed",
         [](TdmOperationsRegies& dmA) {
             TGroupeOperation o = dmA.ChargerGroupe(30);
             TfrmDetailOperationVavuv a(dmA, 2, qor::fmModification, o);
             a.montants[kDepot]->setText(QStringLiteral("30"));
             EXPECT_TRUE(a.Valider());
         },
         30},
        {"deleted and entered again with the same amount",
         [](TdmOperationsRegies& dmA) {
             TGroupeOperation o;
             o.Groupe = 30;
             EXPECT_EQ(TfrmDetailOperationVavuv::ShowCreateModal(dmA, 2, qor::fmSuppression, o), 0);
             // The new entry has the same 20 but new rows, so only the rows' fingerprint tells B
             // that something changed.
             TGroupeOperation n;
             TfrmDetailOperationVavuv a(dmA, 2, qor::fmAjout, n);
             choisir(a, 30);
             a.montants[kDepot]->setText(QStringLiteral("20"));
             EXPECT_TRUE(a.Valider());
         },
         20},
    };
    // Lists each line as identifier=debit/credit in order of identifier, so rows written again
    // show up even when their amounts are the same. GROUP_CONCAT gives NULL when there are no
    // rows, hence the COALESCE.
    const auto lignes = [] {
        return Texte(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(CONCAT(L.LIGNE_AUTRE_OPERATION_ID, '=', L.MONTANT_DEBIT, '/', "
                                    "L.MONTANT_CREDIT) ORDER BY L.LIGNE_AUTRE_OPERATION_ID), '') FROM LIGNES_AUTRES_OPERATIONS L "
                                    "JOIN AUTRES_OPERATIONS_REGIES A ON A.AUTRE_OPERATION_VAVUV_ID = L.AUTRE_OPERATION_VAVUV_ID "
                                    "JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = A.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = %1")
                         .arg(kRegie));
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Both cases run in one test, so the fixture is taken down and set up by hand to give each
        // the same starting books.
        TearDown();
        SetUp();
        TGroupeOperation saisi;
        saisi.Groupe = 30;
        saisi.MontantDepot = Currency::fromUnits(20);
        dm->Ajouter(saisi);
        // A second workstation with its own data module, which plays B; the fixture's plays A.
        Poste autre;
        TdmOperationsRegies dmB(*autre.dm, Contexte(), Regie());
        TGroupeOperation ob = dmB.ChargerGroupe(30);
        // B's dialog is built before A acts, so the amounts and fingerprint it compares with are
        // those from before the change.
        TfrmDetailOperationVavuv b(dmB, 2, qor::fmModification, ob);
        k.changeA(*dm);
        EXPECT_EQ(dm->ChargerGroupe(30).MontantDepot, Currency::fromUnits(k.depotA));
        // Taken after A's save, as the reference that B's refused save must leave untouched.
        const QString apresA = lignes();

        // Drops the messages of A's part, so that the last one read below can only come from B's
        // save.
        box.Clear();
        box.QueueAnswer(qor::mrOk);
        b.montants[kDepot]->setText(QStringLiteral("40"));
        EXPECT_FALSE(b.Valider());
        ASSERT_FALSE(box.Messages().empty());
        EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(240));
        EXPECT_EQ(b.montants[kDepot]->text(), QStringLiteral("40"));
        EXPECT_EQ(lignes(), apresA);

        autre.dm->RafraichirInstantane();  // as the list reads itself again
        TGroupeOperation ob2 = dmB.ChargerGroupe(30);
        // The refused dialog still compares with its old reading, so B needs a new one, which
        // starts from the amount A stored.
        TfrmDetailOperationVavuv b2(dmB, 2, qor::fmModification, ob2);
        EXPECT_EQ(b2.montants[kDepot]->text(), qor::MontantToStr(Currency::fromUnits(k.depotA)));
        b2.montants[kDepot]->setText(QStringLiteral("40"));
        EXPECT_TRUE(b2.Valider());
        // Read back through A's data module, so B's 40 is known to be committed and visible to
        // others.
        EXPECT_EQ(dm->ChargerGroupe(30).MontantDepot, Currency::fromUnits(40));
        qor::testing::ExpectBooksBalanced(Base());
    }
}

// The main window's openers follow Vavuv's rule: an action the user's rights do not name opens its
// window read-only, never not at all.
TEST_F(Dialogue, AListTheRightsDoNotNameOpensReadOnlyFromTheMainWindow) {
    qor::ScopedMessageDialog scope{box};
    qor::SetDmMain(poste.dm.get());
    RegieCourante() = Regie();
    RegisterOperationWindows();
    // A user for whom no right is set up here, so the action's mode can only come from the default
    // rule.
    qor::InstallerUtilisateurCourant(std::make_unique<qor::TUser>(9943, QStringLiteral("ZZ SANS DROITS")));
    {
        // The main window and the list it opens are destroyed at the end of this block, before the
        // user and the data module they rely on are released.
        qor::TMainForm f(qor::vavuv::Program());
        // Made visible and enabled by hand, so that what is tested is the mode the window opens
        // in, not whether the action can be reached.
        f.Action(QStringLiteral("ActionMVTInternes"))->setVisible(true);
        f.Action(QStringLiteral("ActionMVTInternes"))->setEnabled(true);
        f.Executer(QStringLiteral("ActionMVTInternes"));
        auto* w = qor::FindChildWindow<TfrmModeleVisuMVTInternes>();
        // A missing right must still open the window; the checks after this one also need the
        // pointer.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->FormMode(), qor::fmReadOnly);
        EXPECT_FALSE(w->ActionAjouter->isVisible());
        EXPECT_TRUE(w->ActionVisualiser->isVisible());
    }
    qor::LibererUtilisateurCourant();
    qor::SetDmMain(nullptr);
}
