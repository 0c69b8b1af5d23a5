// The dialog "Liquidation" on a real base, headless: a creation without commitment and one that
// liquidates a commitment, "Appliquer" saving one liquidation after another with the same budget
// lines, an entry fault that shows its message and stores nothing, a French amount typed with a comma,
// and a modification of a liquidation made from an expense paid before authorisation that changes
// only its header.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "db/testing/printers.h"
#include "framework/ui/tests/amount_typing.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/message_dialog_window.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/expenses/liquidations/tests/liquidations_fixture.h"
#include "pilvo/expenses/liquidations/ui/liquidation_dialog.h"
#include "pilvo/expenses/liquidations/ui/liquidation_list_window.h"
#include "pilvo/market/ui/market_panel.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::liquidations;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// Qt needs an application object before any widget is built, so both the fixture and the
// stand-alone trial at the end call this first.
void app() { qor::testing::EnsureApplication("test_liquidation_dialog"); }

// Each test gets a freshly seeded base, its own program state and a data module on it. Messages go
// to a scripted dialog that records them, so a refused save can be read back instead of waiting
// for a click.
class Dialogue : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        // Seeding comes before the state and the module are built. The tests rely on a base that
        // holds no liquidation yet: they expect the number 1 for the first one saved and a count
        // of 0 after a refusal.
        SemerLiquidations();
        state = std::make_unique<ProgramState>();
        // These are globals shared by the whole program, so they are set again for every test
        // rather than inherited from the one before.
        NbDecimales = 2;
        DecimalesMonetaires = 2;
        dm = std::make_unique<TdmLiquidations>(*state->dm, state->Context());
    }
    void TearDown() override {
        // The module was built on the state's own data module, so it has to go first.
        dm.reset();
        state.reset();
    }
    // Opens a dialog on the fixture's module. The check is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value: a refused Preparer fails the test, yet the dialog
    // is still returned.
    std::unique_ptr<TfrmDetailLiquidation> ouvrir(int mode) {
        auto f = std::make_unique<TfrmDetailLiquidation>(*dm);
        EXPECT_TRUE(f->Preparer(mode, slTout));
        return f;
    }
    // What the user enters for a liquidation without commitment of ALPHA on line A.
    void saisirSansEngagement(TfrmDetailLiquidation& f, const char* montant, const char* reference) {
        f.rbSans->setChecked(true);
        // In Qt, setChecked does not emit clicked, so the click handler is called by hand to run
        // what a user's click would run.
        f.rbSansClick();
        f.pnFournisseur->SetFournisseurId(kAlpha);
        // The same goes for the supplier: the id is set by program, then the change handler is run
        // explicitly so the dialog follows the new supplier.
        f.pnFournisseurFournisseurChange();
        f.edMontant->SetValue(Montant(montant));
        f.edReferences->setText(QString::fromLatin1(reference));
        TImputationList& lignes = f.CadreImputation->Lignes();
        // A line left by an earlier entry on the same dialog is reused. With 100 applied and then
        // 40 entered, the single kept line goes to 40; adding a second line would break the tests
        // that expect one.
        if (lignes.Count() == 0) {
            AjouterLigne(lignes, kLigneA, Montant(montant));
            lignes.GetLigne(0).codeService = QStringLiteral("AP");
            lignes.GetLigne(0).codeDomaine = QStringLiteral("DOM1");
            lignes.GetLigne(0).codeActivite = QStringLiteral("ACT1");
            lignes.GetLigne(0).codeCompte = QStringLiteral("605201");
        } else {
            lignes.GetLigne(0).SetMontant(Montant(montant));
        }
        // The lines were changed directly in the list, behind the frame's back, so the frame is
        // told to display them again.
        f.CadreImputation->AfficherLignes();
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmLiquidations> dm;
    ScriptedMessageDialog messages;
    // Declared after the recorder it refers to: members are destroyed in reverse order, so the
    // installation ends while the recorder still exists.
    ScopedMessageDialog scope{messages};
};

}  // namespace

// Follows the simplest path from entry to stored rows: header, one budget line, then OK, with the
// base read back through SQL rather than through the dialog.
TEST_F(Dialogue, ACreationWithoutCommitmentIsSavedByOk) {
    auto f = ouvrir(TfrmDetailLiquidation::mCreation);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Création d'une liquidation"));
    EXPECT_EQ(f->stOrigine->text(), QStringLiteral("Interne"));
    EXPECT_FALSE(f->btAppliquer->isHidden());
    EXPECT_TRUE(f->btFermer->isHidden());
    saisirSansEngagement(*f, "150.25", "Ballons");
    // "Sans engagement" is always total.
    EXPECT_TRUE(f->rbTotale->isChecked());
    EXPECT_FALSE(f->rgTotale->isEnabled());
    // The handler is called directly, so the dialog need not be shown; result() tells whether the
    // save closed it as accepted.
    f->btOKClick();
    EXPECT_EQ(f->result(), QDialog::Accepted) << (messages.Messages().size() ? messages.Last().text.toStdString() : "");
    ASSERT_GT(f->CreeId(), 0);
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT CONCAT(NUMERO, '|', REFERENCE, '|', PARTIELLE, '|', ORIGINE, '|', "
                                           "FOURNISSEUR_ID) FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1")
                                .arg(f->CreeId())),
              QStringLiteral("1|Ballons|T|I|5201"));
    EXPECT_EQ(ScalaireMontant(QStringLiteral("SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS")), Montant("150.25"));
}

TEST_F(Dialogue, AnEntryFaultShowsItsMessageAndStoresNothing) {
    // Each case spoils a new dialog in one way and names the warning expected. The first one does
    // nothing, because a creation opens with neither a commitment nor "Sans engagement" chosen.
    const struct {
        const char* cas;
        std::function<void(TfrmDetailLiquidation&)> faute;
        const char* message;
    } cas[] = {
        {"no commitment chosen", [](TfrmDetailLiquidation&) {}, "Sélectionnez un engagement ou cochez Sans engagement"},
        {"no reference", [this](TfrmDetailLiquidation& f) { saisirSansEngagement(f, "10", ""); },
         "Vous devez préciser une référence"},
        {"lines of another total",
         [this](TfrmDetailLiquidation& f) {
             saisirSansEngagement(f, "10", "R");
             // Only the header moves to 12 while the budget line stays at 10, so the two totals
             // disagree.
             f.edMontant->SetValue(Montant("12"));
         },
         "Le total des imputations est différent du montant de la liquidation"},
        {"no supplier",
         [this](TfrmDetailLiquidation& f) {
             saisirSansEngagement(f, "10", "R");
             // The id -1 means no supplier; the rest of the entry stays valid, so this fault is
             // the one reported.
             f.pnFournisseur->SetFournisseurId(-1);
         },
         "Vous devez choisir un fournisseur"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        messages.Clear();
        auto f = ouvrir(TfrmDetailLiquidation::mCreation);
        // The dialog has to be shown first, since isVisible() would be false for a dialog never
        // shown and the check after the click would prove nothing.
        f->show();
        c.faute(*f);
        // Pressed as the user would: the refused entry keeps the dialog open.
        QTest::mouseClick(f->btOK, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        ASSERT_GE(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(messages.Last().kind, mtWarning);
        // CreeId stays at -1 until a save succeeds; together with the two empty tables it shows
        // that neither header nor lines were written.
        EXPECT_EQ(f->CreeId(), -1);
        EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS")), 0);
        EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS")), 0);
    }
}

TEST_F(Dialogue, AppliquerSavesOneAfterAnotherOnTheSameBudgetLines) {
    auto f = ouvrir(TfrmDetailLiquidation::mCreation);
    int rafraichissements = 0;
    std::int64_t cree = -1;
    saisirSansEngagement(*f, "100", "Premier");
    f->btAppliquerClick();
    // The text after << is evaluated only when the assertion fails, that is when there is at least
    // one message, so Last() is not reached on an empty record.
    ASSERT_EQ(messages.Messages().size(), 0u) << messages.Last().text.toStdString();
    const std::int64_t premier = f->CreeId();
    ASSERT_GT(premier, 0);
    // Cleared for the next one; the line stays with amount 0 and its credit lowered by the 100 used.
    EXPECT_EQ(f->edReferences->text(), QString());
    EXPECT_EQ(f->pnFournisseur->GetFournisseurId(), -1);
    ASSERT_EQ(f->CadreImputation->Lignes().Count(), 1);
    EXPECT_EQ(f->CadreImputation->Lignes().GetLigne(0).Montant(), Currency());
    // The helper finds the kept line and only sets its amount to 40, so the second save goes
    // through the same budget line as the first.
    saisirSansEngagement(*f, "40", "Second");
    f->btAppliquerClick();
    ASSERT_EQ(messages.Messages().size(), 0u) << messages.Last().text.toStdString();
    cree = f->CreeId();
    EXPECT_NE(cree, premier);
    // Ordering by number inside the concatenation makes the result independent of row order, and
    // shows that the second save took the next number instead of overwriting the first.
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NUMERO, ':', REFERENCE) ORDER BY NUMERO) FROM "
                                           "LIQUIDATIONS")),
              QStringLiteral("1:Premier,2:Second"));
    (void)rafraichissements;
}

// Goes from picking a commitment to using it up: its supplier, amount and lines fill the dialog,
// the whole amount is liquidated as a partial, and a new dialog then shows what remains on offer.
TEST_F(Dialogue, ACommitmentFillsTheLinesAndAPartialOfItsWholeAmountEmptiesIt) {
    auto f = ouvrir(TfrmDetailLiquidation::mCreation);
    ASSERT_EQ(f->cbEngagement->count(), 1);
    EXPECT_EQ(f->cbEngagement->itemText(0), QStringLiteral("17 - ALPHA - Matériel"));
    f->ChoisirEngagement(0);
    EXPECT_EQ(f->pnFournisseur->GetFournisseurId(), kAlpha);
    EXPECT_EQ(f->edMontantEngagement->GetValue(), Montant("1200"));
    ASSERT_EQ(f->CadreImputation->Lignes().Count(), 2);
    // The two lines split the commitment's amount: 1000 + 200 = 1200, which is also the amount
    // entered below, so header and lines agree at the save.
    EXPECT_EQ(f->CadreImputation->Lignes().GetLigne(0).Montant(), Montant("1000"));
    EXPECT_EQ(f->CadreImputation->Lignes().GetLigne(1).Montant(), Montant("200"));
    EXPECT_TRUE(f->CadreImputation->ActionAjouterImputation()->isEnabled());
    f->edMontant->SetValue(Montant("1200"));
    f->edReferences->setText(QStringLiteral("Solde"));
    f->rbPartielle->setChecked(true);
    f->btOKClick();
    ASSERT_EQ(f->result(), QDialog::Accepted) << (messages.Messages().size() ? messages.Last().text.toStdString() : "");
    // Available and liquidated amounts are summed over both lines of the commitment; a zero total
    // means the 1200 was fully consumed.
    EXPECT_EQ(ScalaireMontant(QStringLiteral("SELECT SUM(MONTANT_DISPONIBLE) + SUM(MONTANT) FROM ENGAGEMENT_IMPUTE "
                                             "WHERE ENGAGEMENT_ID = 5201")),
              Currency());
    // The partial choice leaves this flag at N even though nothing remains. The commitment still
    // disappears from the next dialog's box, so its absence there cannot be put down to the flag.
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT LIQUIDATION_TOTALE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = 5201")),
              QStringLiteral("N"));
    // An emptied commitment is no longer offered.
    auto g = ouvrir(TfrmDetailLiquidation::mCreation);
    EXPECT_EQ(g->cbEngagement->count(), 0);
}

TEST_F(Dialogue, AFrenchAmountIsTypedWithAComma) {
    auto f = ouvrir(TfrmDetailLiquidation::mCreation);
    f->edMontant->setFocus();
    f->edMontant->clear();
    // Real key events go through the field's own typing rules, which a value set by program would
    // bypass. The field is cleared first so that the keys make up the whole text.
    QTest::keyClicks(f->edMontant, QStringLiteral("1234,5"));
    EXPECT_EQ(f->edMontant->GetValue(), Montant("1234.50"));
}

// "99,995" typed in a two-decimal year keeps 99.99; an amount with a third decimal the field did not
// filter (set by the program) is refused by the save, naming it, and nothing is stored.
TEST_F(Dialogue, AmountsKeepTheYearsDecimals) {
    auto f = ouvrir(TfrmDetailLiquidation::mCreation);
    saisirSansEngagement(*f, "99.995", "Ballons");
    // setText skips the filter on typed keys, so the third decimal reaches the save, which must
    // refuse it by itself.
    f->edMontant->setText(QStringLiteral("99,995"));
    f->btOKClick();
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(messages.Last().text, qor::testing::RefusDecimales(QStringLiteral("Montant")));
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS")), QStringLiteral("0"));
    // Typed this time, the same text loses its last digit: 99,995 becomes 99.99 and is not rounded
    // up to 100.00.
    qor::testing::TaperMontant(f->edMontant, QStringLiteral("99,995"));
    EXPECT_EQ(f->edMontant->GetValue(), Montant("99.99"));
    // The line still holds 99.995 from the first entry; it must follow the header to 99.99, or the
    // totals would differ and the save would be refused.
    f->CadreImputation->Lignes().GetLigne(0).SetMontant(Montant("99.99"));
    f->btOKClick();
    EXPECT_EQ(f->result(), QDialog::Accepted) << messages.Last().text.toStdString();
    EXPECT_EQ(ScalaireMontant(QStringLiteral("SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS")), Montant("99.99"));
}

// Covers the middle ground between free editing and refusal: with origin D the amount and the
// lines are locked, while header fields such as the invoice number can still be saved.
TEST_F(Dialogue, ALiquidationFromAnExpensePaidBeforeAuthorisationOpensWithItsLinesLocked) {
    TImputationList lignes(state->dm->MyConnection());
    AjouterLigne(lignes, kLigneA, Montant("75"));
    TObjLiquidation o(*dm);
    // Here -1 stands for no commitment, which the dialog shows later as "Sans engagement" checked;
    // T is total and D the origin displayed as "DAO comptable".
    Renseigner(o, lignes, -1, QStringLiteral("T"), Montant("75"), kAlpha, QStringLiteral("D"));
    std::int64_t cree = -1;
    ASSERT_EQ(dm->Enregistrer(o, true, cree).issue, IssueSauvegarde::Sauvee);
    // A modification works on the record the list's dataset stands on, so the query must be
    // defined and opened before the dialog is prepared.
    dm->DefinirRequeteGrilleVisu(slTout, QString(), false, {}, {}, {}, olToutes, tlNumero);
    dm->qrGrilleVisu.Open();
    auto f = ouvrir(TfrmDetailLiquidation::mModification);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Modification d'une liquidation"));
    EXPECT_EQ(f->edNumero->text(), QStringLiteral("1"));
    EXPECT_EQ(f->stOrigine->text(), QStringLiteral("DAO comptable"));
    EXPECT_TRUE(f->rbSans->isChecked());
    EXPECT_FALSE(f->edMontant->isEnabled());
    EXPECT_FALSE(f->CadreImputation->isEnabled());
    EXPECT_TRUE(f->EdDemat->isEnabled());
    f->EdDemat->setText(QStringLiteral("FA-9"));
    f->btOKClick();
    ASSERT_EQ(f->result(), QDialog::Accepted) << (messages.Messages().size() ? messages.Last().text.toStdString() : "");
    // The invoice number is stored and the origin is still D: saving from the dialog does not turn
    // the liquidation into an internal one.
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT CONCAT(NO_FACTURE, '|', ORIGINE) FROM LIQUIDATIONS")),
              QStringLiteral("FA-9|D"));
    EXPECT_EQ(ScalaireMontant(QStringLiteral("SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS")), Montant("75"));

    // Mandated meanwhile: the dialog is not shown.
    state->dm->MyConnection().Execute("UPDATE LIQUIDATIONS SET MANDAT_ID = 3");
    messages.Clear();
    // Built directly instead of through ouvrir, which expects Preparer to succeed. The list was
    // opened before the mandate was set, so the refusal rests on the base's present state and not
    // on what the list showed.
    TfrmDetailLiquidation g(*dm);
    EXPECT_FALSE(g.Preparer(TfrmDetailLiquidation::mModification, slTout));
    EXPECT_EQ(messages.Last().text,
              QStringLiteral("La liquidation a été mandatée par un autre utilisateur !\rPensez à rafraîchir votre "
                             "affichage"));
}

// A liquidation's origin decides what may be done with it: the list offers modify and delete by the
// origin's code, and the saves refuse the same inside their transaction (a list shown before).
TEST_F(Dialogue, TheOriginOfALiquidationDecidesWhetherItIsModifiedOrDeleted) {
    const struct {
        const char* origine;
        bool modifiable, supprimable;
    } cas[] = {{"I", true, true}, {"D", true, false}, {"M", false, false}, {"R", false, false}};
    for (const auto& c : cas) {
        TImputationList lignes(state->dm->MyConnection());
        AjouterLigne(lignes, kLigneA, Montant("10"));
        TObjLiquidation o(*dm);
        Renseigner(o, lignes, -1, QStringLiteral("T"), Montant("10"), kAlpha, QString::fromLatin1(c.origine));
        std::int64_t cree = -1;
        ASSERT_EQ(dm->Enregistrer(o, true, cree).issue, IssueSauvegarde::Sauvee);
    }
    const auto nombre = [](const char* origine) {
        return ScalaireTexte(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ORIGINE = '%1'").arg(QLatin1String(origine)));
    };
    TfrmVisuLiquidations w;
    // The window works with its own module, not the fixture's. It is put in read-write mode before
    // the refresh, so that a disabled action comes from the origin and not from a read-only list.
    w.SetFormMode(fmReadWrite);
    w.RefreshData();
    db::Dataset& liste = w.Module().qrGrilleVisu;
    ASSERT_EQ(liste.RecordCount(), 4);
    for (int r = 0; r < 4; ++r) {
        // Selecting the grid row also moves the dataset to that record, which is why the fields
        // read next belong to row r.
        w.DBGrid_VisuListe->setCurrentIndex(w.DBGrid_VisuListe->model()->index(r, 0));
        const QString origine = liste.FieldByName(QStringLiteral("CodeOrigine")).AsString().trimmed();
        // The row is matched to its case by origin code, so the test does not depend on the order
        // in which the list sorts the four.
        for (const auto& c : cas) {
            if (origine != QLatin1String(c.origine)) continue;
            SCOPED_TRACE(c.origine);
            EXPECT_EQ(w.ActionModifier->isEnabled(), c.modifiable);
            EXPECT_EQ(w.ActionSupprimer->isEnabled(), c.supprimable);
            // A deletable liquidation is skipped here: the call below would really remove it.
            if (c.supprimable) continue;
            // Calls the module directly, as the disabled action no longer can, to show that the
            // deletion itself refuses these origins and keeps the row.
            const ResultatSauvegarde s = w.Module().SupprimerAvecReprises(liste.FieldByName(QStringLiteral("Liquidation_id")).AsLargeInt());
            EXPECT_NE(s.issue, IssueSauvegarde::Sauvee);
            EXPECT_TRUE(s.message.contains(TexteOrigineNonSupprimable())) << s.message.toStdString();
            EXPECT_EQ(nombre(c.origine), QStringLiteral("1"));
        }
    }
    // A refused deletion must not leave a transaction open behind it, since the saves below use
    // this connection.
    EXPECT_FALSE(state->dm->InTransaction());

    // The dialog's save of a petty-expense or cash-office liquidation is refused and changes nothing.
    for (const char* origine : {"M", "R"}) {
        SCOPED_TRACE(origine);
        dm->DefinirRequeteGrilleVisu(slTout, QString(), false, {}, {}, {}, olToutes, tlNumero);
        dm->qrGrilleVisu.Open();
        // Moves the dataset to the liquidation of the wanted origin and stops there, because the
        // dialog opens on the current record. Reaching the end would mean it was not found, hence
        // the assertion that follows.
        for (dm->qrGrilleVisu.First(); !dm->qrGrilleVisu.Eof(); dm->qrGrilleVisu.Next())
            if (dm->qrGrilleVisu.FieldByName(QStringLiteral("CodeOrigine")).AsString().trimmed() == QLatin1String(origine)) break;
        ASSERT_FALSE(dm->qrGrilleVisu.Eof());
        messages.Clear();
        // Preparing succeeds even for these origins; the refusal comes at the save, and the new
        // reference must not appear in the base.
        auto f = ouvrir(TfrmDetailLiquidation::mModification);
        f->edReferences->setText(QStringLiteral("CHANGEE"));
        f->btOKClick();
        EXPECT_NE(f->result(), QDialog::Accepted);
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_TRUE(messages.Last().text.contains(TexteOrigineNonModifiable())) << messages.Last().text.toStdString();
        EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE REFERENCE = 'CHANGEE'")),
                  QStringLiteral("0"));
    }
}

// The picker's validation runs the liquidation's own line checks (the table of cases is the checks').
TEST_F(Dialogue, APickedLineMeetsTheLiquidationsLineChecks) {
    auto f = ouvrir(TfrmDetailLiquidation::mCreation);
    f->ChoisirEngagement(0);
    ASSERT_EQ(f->CadreImputation->Lignes().Count(), 2);
    TRCBCImputationsDBE2& p = *f->PanelImp;
    // Starts as true, so that false afterwards can come only from the validation handler. The
    // picked line has no service, it is refused for that, and the commitment's two lines stay as
    // they were.
    bool accepte = true;
    p.OnValidate(accepte, voOK, Montant("10"));
    EXPECT_FALSE(accepte);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Last().text, QStringLiteral("Vous devez sélectionner un service"));
    EXPECT_EQ(f->CadreImputation->Lignes().Count(), 2);
}

TEST_F(Dialogue, TheViewWalksTheListsLiquidationsFromFirstToLast) {
    // The three amounts are saved in order, so they take the numbers 1, 2 and 3, and each pair
    // such as 2:20.00 identifies one liquidation.
    for (const char* montant : {"10", "20", "30"}) {
        TImputationList lignes(state->dm->MyConnection());
        AjouterLigne(lignes, kLigneA, Montant(montant));
        TObjLiquidation o(*dm);
        Renseigner(o, lignes, -1, QStringLiteral("T"), Montant(montant), kAlpha, QStringLiteral("I"));
        std::int64_t cree = -1;
        ASSERT_EQ(dm->Enregistrer(o, true, cree).issue, IssueSauvegarde::Sauvee);
    }
    dm->DefinirRequeteGrilleVisu(slTout, QString(), false, {}, {}, {}, olToutes, tlNumero);
    dm->qrGrilleVisu.Open();
    auto f = ouvrir(TfrmDetailLiquidation::mVisualisation);
    ASSERT_FALSE(f->DBNavigator->isHidden());
    // Reads number and amount together from the fields, so a move that refreshed only one of them
    // would be noticed.
    const auto vu = [&f] { return f->edNumero->text() + QLatin1Char(':') + f->edMontant->GetValue().toString(2); };
    EXPECT_EQ(vu(), QStringLiteral("1:10.00"));
    // The buttons are first, previous, next and last, at indexes 0 to 3. On the first record
    // previous is disabled; on the last one, next and last are.
    EXPECT_FALSE(f->btNavigation[1]->isEnabled());
    EXPECT_TRUE(f->btNavigation[2]->isEnabled());
    f->btNavigation[2]->click();
    EXPECT_EQ(vu(), QStringLiteral("2:20.00"));
    // The budget lines must follow the header when the view moves: 20 is the second liquidation's
    // total.
    EXPECT_EQ(f->CadreImputation->Lignes().GetTotal(), Montant("20"));
    f->btNavigation[3]->click();
    EXPECT_EQ(vu(), QStringLiteral("3:30.00"));
    EXPECT_FALSE(f->btNavigation[2]->isEnabled());
    EXPECT_FALSE(f->btNavigation[3]->isEnabled());
    f->btNavigation[1]->click();
    EXPECT_EQ(vu(), QStringLiteral("2:20.00"));
    f->btNavigation[0]->click();
    EXPECT_EQ(vu(), QStringLiteral("1:10.00"));
    // The keys do the same: End, Up, Down, Home.
    QTest::keyClick(f.get(), Qt::Key_End);
    EXPECT_EQ(vu(), QStringLiteral("3:30.00"));
    QTest::keyClick(f.get(), Qt::Key_Up);
    EXPECT_EQ(vu(), QStringLiteral("2:20.00"));
    QTest::keyClick(f.get(), Qt::Key_Down);
    EXPECT_EQ(vu(), QStringLiteral("3:30.00"));
    QTest::keyClick(f.get(), Qt::Key_Home);
    EXPECT_EQ(vu(), QStringLiteral("1:10.00"));
    EXPECT_TRUE(messages.Messages().empty());
    // Outside the view the navigator stays hidden.
    EXPECT_TRUE(ouvrir(TfrmDetailLiquidation::mModification)->DBNavigator->isHidden());
}

// On screen, at the dialog's own size, in an establishment that follows its procurement: every box
// of the commitment row, the supplier panel and the market panel shows whole inside its frame and
// over no neighbour, and a chosen commitment's text shows from its number on.
TEST_F(Dialogue, TheCommitmentSupplierAndMarketBoxesShowWholeAndUncovered) {
    BaseLiquidations().Execute("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    // The module is built again after the establishment's flag was changed, so that it starts from
    // the new value and the market panel appears.
    dm = std::make_unique<TdmLiquidations>(*state->dm, state->Context());
    auto f = ouvrir(TfrmDetailLiquidation::mCreation);
    f->show();
    f->ChoisirEngagement(0);
    // Lets the pending layout and show events run, so the geometries read below are the final
    // ones.
    QApplication::processEvents();
    ASSERT_TRUE(f->pnMarche->isVisible());
    // With the cursor at the start, a text longer than the box shows its beginning, where the
    // commitment's number is; the tooltip holds the full text.
    EXPECT_EQ(f->cbEngagement->lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(f->cbEngagement->toolTip(), f->cbEngagement->currentText());
    // Inside its frame: a child's whole rectangle within its parent's.
    const struct {
        const char* nom;
        QWidget* w;
    } dedans[] = {
        {"Marché", f->pnMarche->cbMarche},
        {"Détail ... of the market", f->pnMarche->Detail},
        {"Dématérialise", f->pnFournisseur->chkBDematerialisation},
        {"Détail of the supplier", f->pnFournisseur->Detail},
        {"supplier name", f->pnFournisseur->RaisonSociale},
    };
    for (const auto& d : dedans) {
        SCOPED_TRACE(d.nom);
        // rect() starts at 0,0 in the parent's own coordinates, and a child's geometry() uses the
        // same ones, so the two can be compared directly.
        const QRect cadre = d.w->parentWidget()->rect();
        EXPECT_TRUE(cadre.contains(d.w->geometry())) << d.w->geometry().bottom() << " > " << cadre.bottom();
        // Its text whole: a box's indicator and text, a button's text and margins.
        int besoin = 0;
        // The width needed depends on the widget: a check box gives its size hint, a button its
        // text plus a margin on both sides. For the others it stays 0 and only the frame check
        // counts.
        if (qobject_cast<QCheckBox*>(d.w)) besoin = d.w->sizeHint().width();
        if (auto* b = qobject_cast<QPushButton*>(d.w))
            besoin = b->fontMetrics().horizontalAdvance(b->text()) +
                     2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        EXPECT_GE(d.w->width(), besoin);
    }
    // Side by side in one row: neither covers the other.
    const struct {
        const char* nom;
        QWidget *a, *b;
    } voisins[] = {
        {"commitment box and its amount's caption", f->cbEngagement, f->stEngagement},
        {"amount caption and amount", f->stEngagement, f->edMontantEngagement},
        {"supplier name and Détail", f->pnFournisseur->RaisonSociale, f->pnFournisseur->Detail},
        {"Marché and its Détail ...", f->pnMarche->cbMarche, f->pnMarche->Detail},
    };
    for (const auto& v : voisins) {
        SCOPED_TRACE(v.nom);
        // Geometries are relative to the parent, so this comparison has a meaning only for two
        // widgets with the same parent; a new pair must respect that.
        EXPECT_FALSE(v.a->geometry().intersects(v.b->geometry()));
    }
    EXPECT_GE(f->stEngagement->width(), f->stEngagement->sizeHint().width());
}

// Shows the dialog for a person to try on a display: QOR_ESSAI_MODE 0 creation (default), 2 view.
TEST(DialogueEssai, DISABLED_ShowForATry) {
    app();
    SemerLiquidations();
    ProgramState state;
    NbDecimales = 2;
    DecimalesMonetaires = 2;
    TdmLiquidations dm(*state.dm, state.Context());
    // A real message window replaces the scripted recorder here, so that the person trying the
    // dialog sees the messages.
    MessageDialogWindow boite;
    ScopedMessageDialog installee(boite);
    std::int64_t cree = -1;
    // An unset variable reads as 0, which is why creation is the default.
    TfrmDetailLiquidation::ShowCreateModal(dm, qEnvironmentVariableIntValue("QOR_ESSAI_MODE"), slTout, cree);
}

// The "!" beside the payee tells of the chosen payee's incomplete bank data only: not for a supplier
// with complete bank data and no payee chosen, nor once the payee's data is complete.
TEST_F(Dialogue, ThePayeesWarningShowsOnlyForAPayeeWithIncompleteBankData) {
    auto f = ouvrir(TfrmDetailLiquidation::mCreation);
    f->show();
    saisirSansEngagement(*f, "10", "Ballons");
    ASSERT_EQ(f->cbTiers->count(), 2);  // GAMMA (incomplete) and no payee
    EXPECT_EQ(f->cbTiers->currentText(), QString());
    EXPECT_FALSE(f->ImTiers->isVisible());
    f->cbTiers->setCurrentIndex(0);
    EXPECT_TRUE(f->cbTiers->currentText().endsWith(QStringLiteral("***Incomplet***")));
    EXPECT_TRUE(f->ImTiers->isVisible());
    f->cbTiers->setCurrentIndex(1);
    EXPECT_FALSE(f->ImTiers->isVisible());

    // The payee's bank data becomes complete in the base only. The supplier handler is run next to
    // reload the payees; without it the box would keep the entry marked incomplete.
    state->dm->MyConnection().Execute("UPDATE RECOUVRE SET RIB_OK = 'O' WHERE TIERS_ID = 5201");
    f->pnFournisseurFournisseurChange();
    f->cbTiers->setCurrentIndex(0);
    EXPECT_EQ(f->cbTiers->currentText(), QStringLiteral("GAMMA - LYON"));
    EXPECT_FALSE(f->ImTiers->isVisible());
}

// Two workstations open one liquidation; A saves first. B's save, whatever A changed, is refused
// with nothing written and the dialog open on what B typed; opened again, B's dialog saves.
TEST_F(Dialogue, ASaveOverAnotherWorkstationsSaveIsRefusedUntilTheDialogIsOpenedAgain) {
    // Two kinds of change by A, one in the header alone and one in the amount with its line, show
    // that B is refused whichever part was touched.
    const struct {
        const char* cas;
        std::function<void(TfrmDetailLiquidation&)> changer;
        const char* attendu;  // reference|amount of the lines A leaves
    } cas[] = {
        {"the reference", [](TfrmDetailLiquidation& f) { f.edReferences->setText(QStringLiteral("Par A")); },
         "Par A|80.0000"},
        {"the amount and its line",
         [](TfrmDetailLiquidation& f) {
             f.edMontant->SetValue(Montant("95"));
             f.CadreImputation->Lignes().GetLigne(0).SetMontant(Montant("95"));
             f.CadreImputation->AfficherLignes();
         },
         "Depart|95.0000"},
    };
    // Gives the reference and the sum of the lines in one string. Each case leaves a single
    // liquidation in the base, so there is a single group to read.
    const auto etat = [] {
        return ScalaireTexte(QStringLiteral("SELECT CONCAT(L.REFERENCE, '|', SUM(LI.MONTANT)) FROM LIQUIDATIONS L JOIN "
                                            "LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
                                            "GROUP BY L.LIQUIDATION_ID"));
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        // Runs the fixture's own cycle again so each case starts from a reseeded base; the
        // recorder of messages is not rebuilt, hence the explicit clearing further down.
        TearDown();
        SetUp();
        {
            TImputationList lignes(state->dm->MyConnection());
            AjouterLigne(lignes, kLigneA, Montant("80"));
            TObjLiquidation o(*dm);
            Renseigner(o, lignes, -1, QStringLiteral("T"), Montant("80"), kAlpha, QStringLiteral("I"));
            std::int64_t cree = -1;
            ASSERT_EQ(dm->Enregistrer(o, true, cree).issue, IssueSauvegarde::Sauvee);
            state->dm->MyConnection().Execute("UPDATE LIQUIDATIONS SET REFERENCE = 'Depart'");
        }
        // B has its own program state and module, standing for the second workstation.
        ProgramState etatB;
        TdmLiquidations dmB(*etatB.dm, etatB.Context());
        for (TdmLiquidations* d : {dm.get(), &dmB}) {
            d->DefinirRequeteGrilleVisu(slTout, QString(), false, {}, {}, {}, olToutes, tlNumero);
            d->qrGrilleVisu.Open();
        }
        auto fa = ouvrir(TfrmDetailLiquidation::mModification);
        TfrmDetailLiquidation fb(dmB);
        // Both dialogs are prepared before A saves; this order is what makes B's copy out of date.
        ASSERT_TRUE(fb.Preparer(TfrmDetailLiquidation::mModification, slTout));
        k.changer(*fa);
        fa->btOKClick();
        ASSERT_EQ(fa->result(), QDialog::Accepted)
            << (messages.Messages().size() ? messages.Last().text.toStdString() : "");

        messages.Clear();
        // B edits only the comment, a field A never touches, and is refused all the same: the save
        // checks the liquidation as a whole, not field by field.
        fb.edCommentaires->setText(QStringLiteral("Par B"));
        fb.btOKClick();
        EXPECT_NE(fb.result(), QDialog::Accepted);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Last().text, TexteSauvegardeImpossible());
        EXPECT_EQ(fb.edCommentaires->text(), QStringLiteral("Par B"));
        EXPECT_FALSE(etatB.dm->InTransaction());
        EXPECT_EQ(etat(), QString::fromUtf8(k.attendu));
        EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE COMMENTAIRE = 'Par B'")), 0);

        // Opened again from the refreshed list: B's change goes over A's.
        dmB.qrGrilleVisu.Close();
        // Closing and opening the query reads A's version again. A new dialog is then needed, as
        // the refused one still holds what it loaded before A's save.
        dmB.qrGrilleVisu.Open();
        messages.Clear();
        TfrmDetailLiquidation fb2(dmB);
        ASSERT_TRUE(fb2.Preparer(TfrmDetailLiquidation::mModification, slTout));
        fb2.edCommentaires->setText(QStringLiteral("Par B"));
        fb2.btOKClick();
        ASSERT_EQ(fb2.result(), QDialog::Accepted)
            << (messages.Messages().size() ? messages.Last().text.toStdString() : "");
        // A's reference and amounts are unchanged after B's successful save, so B's dialog started
        // from A's values and added only its comment.
        EXPECT_EQ(etat(), QString::fromUtf8(k.attendu));
        EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE COMMENTAIRE = 'Par B'")), 1);
    }
}
