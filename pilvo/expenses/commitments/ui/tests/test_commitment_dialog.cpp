// The dialog "Engagement" driven as the list drives it: what it refuses to open, what it loads, the
// number typed with a dash, a modification saved, and the one that meets a commitment another user
// fully liquidated meanwhile (told, nothing written, OK no longer offered).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/ui/entry_limit.h"
#include "pilvo/expenses/commitments/tests/commitments_fixture.h"
#include "pilvo/expenses/commitments/ui/commitment_dialog.h"
#include "framework/ui/tests/amount_typing.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::commitments;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// These tests drive the dialog through its widgets and its load and save methods, mostly without
// showing it, against a real test database. Before a test, the fixture writes commitment 50 and
// opens a list on it, because the dialog takes its commitment from the current row of the data
// module it is given. A test then loads the dialog, edits it, saves it, and reads the tables back
// by SQL. Changes made by SQL after the list is opened or the dialog is loaded play another user's
// part. Messages go to a scripted double, so a question needs its answer queued before the call
// that asks it.
void app() { qor::testing::EnsureApplication("test_commitment_dialog"); }

// Opened by the first call and kept until the process ends, so seeding, simulated changes by
// others and checks all share one connection.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// Values come back as the server formats them, which is why the expected amounts carry four
// decimals: 380 reads "380.0000".
QString texte(const QString& sql) { return db::ScalarString(base(), sql); }

// The order of the last two members matters: scope is built on messages, so messages has to be
// declared before it and is destroyed after it.
class Dialogue : public ::testing::Test {
  protected:
    // The application must exist before a test builds its first widget. Establishments are seeded
    // once for the suite, while commitments are seeded again for each test.
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    // Must stay repeatable: the two-workstation test calls it again for each of its cases. It
    // counts on SemerEngagements to clear the previous commitment 50, whose fixed key is inserted
    // again below.
    void SetUp() override {
        SemerEngagements(base());
        base().Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, REFERENCE, FOURNISSEUR_ID, "
                       "MARCHE, DATE_SAISIE) VALUES (50, '0750001A', 'E050', 'Microscopes', 1, 'O', '2024-03-01')");
        // The two lines make 300 + 120.5 = 420.5. The market split and the heading's committed
        // total below carry the same 420.5, so the commitment starts out consistent in every table
        // a save touches.
        base().Execute("INSERT INTO ENGAGEMENT_IMPUTE VALUES (50, 1, 300, 300), (50, 2, 120.5, 120.5)");
        base().Execute("INSERT INTO ENGAGEMENT_SUR_MARCHE (ENGAGEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
                       "VALUES (50, 1, 'O', 420.5)");
        // Set by hand because the split was inserted directly. Dropping the split in a save is
        // expected to bring this total back to exactly 0.
        base().Execute("UPDATE NOMENCLATURES_MARCHES SET ENGAGE_EPCP = 420.5 WHERE NOMENCLATURE_MARCHE_ID = 1");
        poste = std::make_unique<Poste>();
        // A default selection is enough to list commitment 50. The query has to be defined before
        // it is opened, and opened before the module can be placed on a row.
        TSelectionEngagements sel;
        poste->dm->DefinirRequeteGrilleVisu(sel);
        poste->dm->tqGrilleVisu.Open();
        poste->dm->Positionner(50);
    }
    // Releases the workstation while the scripted message dialog is still installed; the fixture's
    // members go only after this.
    void TearDown() override { poste.reset(); }
    std::unique_ptr<Poste> poste;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

}  // namespace

// The list was opened by SetUp and is not refreshed, so its current row still shows a commitment
// that the database no longer offers for opening.
TEST_F(Dialogue, ACommitmentDeletedOrFullyLiquidatedMeanwhileIsNotOpened) {
    // The order of the cases counts: the deletion comes last, as the first case needs the row to
    // update it.
    const struct {
        const char* cas;
        const char* sql;
        const char* message;
    } cas[] = {
        {"fully liquidated", "UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'O' WHERE ENGAGEMENT_ID = 50",
         "L'engagement a été liquidé en totalité et ne peut donc plus être modifié !\rPensez à rafraîchir votre "
         "affichage."},
        {"deleted", "DELETE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = 50",
         "L'engagement a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage."},
    };
    for (const auto& c : cas) {
        base().Execute(QString::fromUtf8(c.sql));
        // Viewing is refused like modifying, and with the same text, even though that text speaks
        // of modification.
        for (const int mode : {TfrmDetailEngagement::mdModification, TfrmDetailEngagement::mdVisualisation}) {
            // Emptied for each attempt, so that the count of one below proves this call gave its
            // own message and gave it once.
            messages.Clear();
            EXPECT_EQ(TfrmDetailEngagement::ShowCreateModal(poste->dm.get(), mode), mrCancel) << c.cas;
            ASSERT_EQ(messages.Messages().size(), 1u) << c.cas;
            EXPECT_EQ(messages.Last().text, QString::fromUtf8(c.message))
                << c.cas;
        }
    }
    // Without a data module the call gives up with mrCancel, even in creation, where there is no
    // commitment to load.
    EXPECT_EQ(TfrmDetailEngagement::ShowCreateModal(nullptr, TfrmDetailEngagement::mdCreation), mrCancel);
}

// Only the supplier's name changes here and the commitment's own row is untouched. The check for
// changes therefore reaches what the list shows of the supplier.
TEST_F(Dialogue, AChangedCommitmentIsOpenedOnlyWhenTheUserWantsItsNewValues) {
    base().Execute("UPDATE FOURNISSEURS SET RAISON_SOCIALE = 'PAPETERIE DURAND' WHERE FOURNISSEUR_ID = 1");
    // Queued first because the question is asked inside the call. The answer No ends it with
    // mrCancel.
    messages.QueueAnswer(mrNo);
    EXPECT_EQ(TfrmDetailEngagement::ShowCreateModal(poste->dm.get(), TfrmDetailEngagement::mdModification), mrCancel);
    EXPECT_TRUE(messages.Last().text.startsWith(QStringLiteral("L'engagement a été modifié !")));
    messages.QueueAnswer(mrYes);
    // The answer Yes is tried by loading directly, which returns to the test without running the
    // dialog modally.
    TfrmDetailEngagement f(*poste->dm, TfrmDetailEngagement::mdModification);
    EXPECT_TRUE(f.ChargerEngagement());
}

TEST_F(Dialogue, ModificationLoadsTheCommitmentAndSavesItsChanges) {
    TfrmDetailEngagement f(*poste->dm, TfrmDetailEngagement::mdModification);
    ASSERT_TRUE(f.ChargerEngagement());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Modification d'un engagement"));
    EXPECT_EQ(f.edNumero->text(), QStringLiteral("E050"));
    EXPECT_FALSE(f.edNumero->isEnabled());
    EXPECT_EQ(f.edReference->text(), QStringLiteral("Microscopes"));
    // The amount shown is the sum of the two seeded lines, 300 + 120.5.
    EXPECT_EQ(f.edMontant->GetValue(), Euros("420.5"));
    EXPECT_EQ(f.pnFournisseur->GetFournisseurId(), 1);
    EXPECT_TRUE(f.pnMarche->GetIsMarche());
    ASSERT_EQ(f.Split()->Count(), 1);
    EXPECT_EQ(f.Split()->GetLigne(0).Montant(), Euros("420.5"));
    ASSERT_EQ(f.Lignes().Count(), 2);
    EXPECT_EQ(f.Lignes().montantDocument, Euros("420.5"));

    // The amount typed the French way, line 1 raised to match, the split cleared.
    f.edMontant->selectAll();
    // The selection made just before lets the typed text replace 420.5 instead of being added to
    // it.
    QTest::keyClicks(f.edMontant, QStringLiteral("500,5"));
    EXPECT_EQ(f.edMontant->GetValue(), Euros("500.5"));
    // Indexes start at 0, so this is the second line, the one of 300. It goes to 380 because 380 +
    // 120.5 = 500.5, the amount just typed.
    f.Lignes().GetLigne(1).SetMontant(Euros("380"));  // lines ordered by codes: 12SOR first
    f.pnMarche->SetIsMarche(false);
    f.edReference->setText(QStringLiteral("Microscopes et lames"));
    EXPECT_TRUE(f.Valider());
    EXPECT_EQ(texte("SELECT CONCAT(REFERENCE, '|', MARCHE) FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = 50"),
              QStringLiteral("Microscopes et lames|N"));
    // The available amount is read, not the line's amount: nothing has been liquidated, so it must
    // follow the line from 300 up to 380.
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(CONCAT(IMPUTATION_ID, '=', MONTANT_DISPONIBLE) ORDER BY IMPUTATION_ID) FROM "
                    "ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = 50"),
              QStringLiteral("1=380.0000,2=120.5000"));
    // Clearing the market must undo all three traces of it: the commitment's flag, the split row,
    // and the 420.5 counted on the heading.
    EXPECT_EQ(texte("SELECT COUNT(*) FROM ENGAGEMENT_SUR_MARCHE"), QStringLiteral("0"));
    EXPECT_EQ(texte("SELECT ENGAGE_EPCP FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = 1"),
              QStringLiteral("0.0000"));
}

// "500,505" typed in a two-decimal year keeps 500.50; a line whose amount has a third decimal (set by the
// program, not filtered by a field) is refused by the save, naming the amount, and nothing is written.
TEST_F(Dialogue, AmountsKeepTheYearsDecimals) {
    TfrmDetailEngagement f(*poste->dm, TfrmDetailEngagement::mdModification);
    ASSERT_TRUE(f.ChargerEngagement());
    // Takes the market split out of the way, so that only the lines and the amount are in play.
    f.pnMarche->SetIsMarche(false);
    // 379.995 + 120.5 = 500.495: the amount agrees with the lines set below, which leaves the
    // third decimal as the reason for the refusal.
    f.edMontant->setText(QStringLiteral("500,495"));
    f.Lignes().GetLigne(1).SetMontant(Euros("379.995"));
    EXPECT_FALSE(f.Valider());
    EXPECT_EQ(messages.Last().text, RefusDecimales(QStringLiteral("Montant de la ligne"), "379.995"));
    const QString avant = QStringLiteral("1=300.0000,2=120.5000");
    // Kept as a string because the same query is run after the refused save and again after the
    // accepted one.
    const QString lignes = QStringLiteral("SELECT GROUP_CONCAT(CONCAT(IMPUTATION_ID, '=', MONTANT) ORDER BY IMPUTATION_ID) "
                                          "FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = 50");
    EXPECT_EQ(texte(lignes), avant);

    // Typed through the keyboard path, the third decimal is dropped and not rounded: 500,505 gives
    // 500.50, not 500.51.
    TaperMontant(f.edMontant, QStringLiteral("500,505"));
    EXPECT_EQ(f.edMontant->GetValue(), Euros("500.5"));
    // Back to a line with two decimals that fits the amount, 380 + 120.5 = 500.5. The same dialog
    // can then save: a refusal over decimals does not block it.
    f.Lignes().GetLigne(1).SetMontant(Euros("380"));
    EXPECT_TRUE(f.Valider()) << messages.Last().text.toStdString();
    EXPECT_EQ(texte(lignes), QStringLiteral("1=380.0000,2=120.5000"));
}

// The liquidation comes after the dialog has loaded, so only the check made while saving can
// notice it.
TEST_F(Dialogue, ASaveThatMeetsAFullLiquidationWritesNothingAndLeavesOnlyCancel) {
    TfrmDetailEngagement f(*poste->dm, TfrmDetailEngagement::mdModification);
    ASSERT_TRUE(f.ChargerEngagement());
    f.edReference->setText(QStringLiteral("changée"));
    // Another user's liquidation takes it all (seeded).
    base().Execute("UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'O' WHERE ENGAGEMENT_ID = 50");
    // Completes the other user's work: the lines have nothing left, in agreement with the flag set
    // just before.
    base().Execute("UPDATE ENGAGEMENT_IMPUTE SET MONTANT = 0, MONTANT_DISPONIBLE = 0 WHERE ENGAGEMENT_ID = 50");
    EXPECT_FALSE(f.Valider());
    EXPECT_EQ(messages.Last().text, TdmEngagements::TexteLiquideModification());
    EXPECT_FALSE(f.btOK->isEnabled());
    // Neither the typed reference nor any change to the market split may have reached the tables.
    EXPECT_EQ(texte("SELECT REFERENCE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = 50"), QStringLiteral("Microscopes"));
    EXPECT_EQ(texte("SELECT COUNT(*) FROM ENGAGEMENT_SUR_MARCHE"), QStringLiteral("1"));
}

TEST_F(Dialogue, CreationRefusesADashAsItIsTypedAndViewOffersOnlyClose) {
    {
        // The inner block destroys the creation dialog before the view dialog is built on the same
        // data module.
        TfrmDetailEngagement f(*poste->dm, TfrmDetailEngagement::mdCreation);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Création d'un engagement"));
        EXPECT_TRUE(f.pnMarche->GetIsMarche());  // the establishment works under public procurement
        // Sent key by key because the refusal belongs to typing: the message is expected by the
        // time the dash has been entered, well before any save.
        QTest::keyClicks(f.edNumero, QStringLiteral("E7-"));
        EXPECT_EQ(messages.Last().text, QStringLiteral("Le numéro de l'engagement ne peut contenir un tiret."));
        EXPECT_FALSE(f.Valider());
        EXPECT_EQ(messages.Last().text, QStringLiteral("Le numéro de l'engagement ne peut contenir un tiret."));
        // The one commitment counted is the seeded 50, so the refused creation added none.
        EXPECT_EQ(texte("SELECT COUNT(*) FROM ENGAGEMENTS"), QStringLiteral("1"));
    }
    TfrmDetailEngagement v(*poste->dm, TfrmDetailEngagement::mdVisualisation);
    ASSERT_TRUE(v.ChargerEngagement());
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Visualisation d'un engagement"));
    // The dialog is not shown, so isVisible would be false in any mode. isHidden tells that the
    // button itself was hidden.
    EXPECT_TRUE(v.btOK->isHidden());
    EXPECT_EQ(v.btCancel->text(), QStringLiteral("Fermer"));
    EXPECT_FALSE(v.edMontant->isEnabled());
    EXPECT_FALSE(v.pnMarche->cbMarche->isEnabled());
    // Disabling the market box must not change what it shows: the commitment is still displayed as
    // a market one.
    EXPECT_TRUE(v.pnMarche->GetIsMarche());
}

// The reference typed beyond what its column holds (60) stops there and says so, and what is
// saved is what the edit shows; the number likewise stops at its 7 characters.
TEST_F(Dialogue, ATextTypedBeyondItsColumnStopsThereVisiblyAndIsSavedWhole) {
    TfrmDetailEngagement f(*poste->dm, TfrmDetailEngagement::mdModification);
    ASSERT_TRUE(f.ChargerEngagement());
    const QString longue = QStringLiteral("Microscopes binoculaires et lames colorees pour les travaux pratiques de SVT");
    // Guards the test's own text: with 60 characters or fewer nothing would be cut and the checks
    // below would prove nothing.
    ASSERT_GT(longue.size(), 60);
    f.edReference->clear();
    // Typed as keys so that the limit meets the text as it does under a user's hands.
    QTest::keyClicks(f.edReference, longue);
    EXPECT_EQ(f.edReference->text(), longue.left(60));
    // An ASSERT, since the next lines dereference this pointer.
    ASSERT_NE(TLimiteSaisie::De(f.edReference), nullptr);
    EXPECT_EQ(TLimiteSaisie::De(f.edReference)->Avis(), QStringLiteral("La référence est limitée à 60 caractères."));
    EXPECT_EQ(f.edReference->toolTip(), QStringLiteral("60 caractères au plus"));
    // Shorter again: the notice goes.
    QTest::keyClick(f.edReference, Qt::Key_Backspace);
    EXPECT_TRUE(TLimiteSaisie::De(f.edReference)->Avis().isEmpty());
    // The backspace left 59 characters, so this one makes exactly 60, which must be accepted. The
    // saved text is then the first 59 plus "T", with nothing cut by the database.
    QTest::keyClicks(f.edReference, QStringLiteral("T"));
    EXPECT_TRUE(f.Valider());
    EXPECT_EQ(texte("SELECT REFERENCE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = 50"), longue.left(59) + QStringLiteral("T"));

    TfrmDetailEngagement n(*poste->dm, TfrmDetailEngagement::mdCreation);
    // Eight characters are typed and the last one is dropped.
    QTest::keyClicks(n.edNumero, QStringLiteral("RB100001"));
    EXPECT_EQ(n.edNumero->text(), QStringLiteral("RB10000"));
    EXPECT_EQ(TLimiteSaisie::De(n.edNumero)->Avis(), QStringLiteral("Le numéro est limité à 7 caractères."));
}

// Two workstations open commitment 50; A saves first. B's save, whatever A changed, is refused
// with nothing written and its dialog keeping what B typed; reopened, B's dialog saves.
TEST_F(Dialogue, ASaveOverAnotherWorkstationsSaveIsRefusedUntilTheDialogIsReopened) {
    // Does for a second workstation what SetUp does for the first. Called again on the same
    // workstation, it reads the list afresh, as the reopening below needs.
    const auto ouvrir = [](Poste& p) {
        TSelectionEngagements sel;
        p.dm->DefinirRequeteGrilleVisu(sel);
        p.dm->tqGrilleVisu.Open();
        p.dm->Positionner(50);
    };
    // Each case gives A's change and the state A leaves, which must hold after B's refusal. The
    // second case leaves the reference alone, so it shows that a change confined to the lines and
    // the split is enough to refuse B.
    const struct {
        const char* cas;
        std::function<void(TfrmDetailEngagement&)> changer;
        const char* reference;  // what A leaves
        const char* lignes;
    } cas[] = {
        {"the reference", [](TfrmDetailEngagement& f) { f.edReference->setText(QStringLiteral("Loupes")); }, "Loupes",
         "1=300.0000,2=120.5000"},
        {"a line's amount and the split",
         [](TfrmDetailEngagement& f) {
             f.edMontant->selectAll();
             QTest::keyClicks(f.edMontant, QStringLiteral("400,5"));
             // 280 + 120.5 = 400.5, the amount typed just above, so that A's own save is accepted.
             f.Lignes().GetLigne(1).SetMontant(Euros("280"));
             f.pnMarche->SetIsMarche(false);
         },
         "Microscopes", "1=280.0000,2=120.5000"},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        // Seeds commitment 50 again, as the previous case ended with saved changes, and replaces
        // the first workstation.
        SetUp();
        // Bound after SetUp, because that call destroys the workstation a previous reference would
        // name.
        Poste& a = *poste;
        Poste b;
        ouvrir(b);
        TfrmDetailEngagement fa(*a.dm, TfrmDetailEngagement::mdModification);
        TfrmDetailEngagement fb(*b.dm, TfrmDetailEngagement::mdModification);
        ASSERT_TRUE(fa.ChargerEngagement());
        // Both dialogs must be loaded before A saves. Loaded afterwards, B would start from A's
        // values and have nothing to be refused for.
        ASSERT_TRUE(fb.ChargerEngagement());
        k.changer(fa);
        ASSERT_TRUE(fa.Valider());

        // B touches only the reference, so in the second case the two users changed different
        // things and the refusal must still come.
        fb.edReference->setText(QStringLiteral("Écrasée"));
        messages.Clear();
        EXPECT_FALSE(fb.Valider());
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Last().text, TexteSauvegardeImpossible());
        EXPECT_FALSE(fb.btOK->isEnabled());
        EXPECT_EQ(fb.edReference->text(), QStringLiteral("Écrasée"));
        // A refused save must not leave its transaction open, or B's connection would carry it
        // into its next operation.
        EXPECT_FALSE(b.dm->Main().InTransaction());
        EXPECT_EQ(texte("SELECT REFERENCE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = 50"), QString::fromUtf8(k.reference));
        EXPECT_EQ(texte("SELECT GROUP_CONCAT(CONCAT(IMPUTATION_ID, '=', MONTANT_DISPONIBLE) ORDER BY IMPUTATION_ID) "
                        "FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = 50"),
                  QString::fromUtf8(k.lignes));

        // Cancel, the list refreshed, the dialog opened again on what A saved.
        ouvrir(b);
        // A new dialog is needed, since the refused one has lost its OK button.
        TfrmDetailEngagement fb2(*b.dm, TfrmDetailEngagement::mdModification);
        ASSERT_TRUE(fb2.ChargerEngagement());
        fb2.edReference->setText(QStringLiteral("Après A"));
        EXPECT_TRUE(fb2.Valider());
        EXPECT_EQ(texte("SELECT REFERENCE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = 50"), QStringLiteral("Après A"));
        // The lines are still those A left: B's accepted save changes the reference without
        // bringing back the amounts B had loaded first.
        EXPECT_EQ(texte("SELECT GROUP_CONCAT(CONCAT(IMPUTATION_ID, '=', MONTANT_DISPONIBLE) ORDER BY IMPUTATION_ID) "
                        "FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = 50"),
                  QString::fromUtf8(k.lignes));
    }
}
