// The order detail dialogs on one generated revenue slip and one reduction slip: an order over two
// budget lines, a certified and a budgetary reimputation, a rejected order and an external one as
// the keys step the grid; entries with and without a prior revenue and an order of corrections;
// the view mode alone being shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/orders/ui/order_detail_dialogs.h"
#include "platform/db/statement.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::orders;

namespace {

// Opened on the first call and reused for the whole run, so the foreign key setting that SetUp
// switches stays in force from one call to the next.
db::Connection& Base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

void Sql(const char* sql) { Base().Execute(QString::fromUtf8(sql)); }

// Used to read back a number that generation gave, instead of writing it into the test.
std::int64_t Entier(const char* sql) { return db::ScalarInteger(Base(), QString::fromUtf8(sql)); }

// Data comes in two batches around the generation of the slip: first the entries and the invoice
// that become orders 1 to 3, then the reimputations and the rejection laid over those orders. The
// tests step through the result.
class DialoguesOrdres : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_order_detail_dialogs");
        qor::testing::SeedEstablishments();
    }
    void SetUp() override {
        // Lets the tables be emptied in the order listed, whatever refers to what.
        Sql("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "COMPTES", "COMPTES_REFERENCES",
                              "RECETTES_SAISIES", "RECETTES_IMPUTATIONS", "MEMOIRES", "RECTIFS_MEMOIRE", "CLIENTS_MEMOIRE",
                              "FACTURES_EXT", "AVOIRS_EXT", "RECEPTIONS", "ORDRES_RECETTES", "ORDRES_ANNUL_RECETTES",
                              "ANNULS_RECETTES_SAISIES", "BORDEREAUX", "REJETS", "MOTIFS_REJETS", "REIMPUTATIONS",
                              "CERTIFICATS_REIMPUTATION"})
            Base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        Sql("SET FOREIGN_KEY_CHECKS = 1");
        // Budget lines are 1 = AP 7067, 2 = AP 7068, 3 = SRH 7067 and 4 = VS 7067. The amounts of
        // the lines add up to their entry: 120 + 30 makes the 150 of order 1.
        for (const char* s : {
                 "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                 "ORDRE) VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), "
                 "(2, '0750001A', 'VS', 'Vie scolaire', 'G', 2), (3, '0750001A', 'SRH', 'Restauration', 'S', 1)",
                 "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'R'), (12, 2, 'R'), "
                 "(13, 3, 'R')",
                 "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
                 "(7067, '7067', 'Participations', 'R'), (7068, '7068', 'Autres', 'R')",
                 "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 7067, '0750001A'), "
                 "(2, 7068, '0750001A')",
                 "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, RECETTES_EN_COURS) VALUES "
                 "(1, 11, 1, 1000), (2, 11, 2, 1000), (3, 13, 1, 1000), (4, 12, 1, 1000)",
                 "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) VALUES (1, 'DUPONT')",
                 "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME, ORIGINE, NUMERO) VALUES "
                 "(1, '0750001A', 'O', 'FE', 1)",
                 // Order 1: 150.00 on AP 7067 and SRH 7067; order 2: 120.01 on AP 7068; order 3: an invoice.
                 "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, REFERENCE, DEBITEUR, NB_PIECES, "
                 "MONTANT, DATE_SAISIE) VALUES (1, '0750001A', 'REF1', 'ELEVE', 2, 150, '2024-03-10'), "
                 "(2, '0750001A', 'REF2', 'MAIRIE', 1, 120.01, '2024-03-11')",
                 "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) "
                 "VALUES (1, 1, 1, 120), (2, 1, 3, 30), (3, 2, 2, 120.01)",
                 "INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DEBITEUR, COMPTE_CL4, "
                 "RECEPTION_ID, NB_PIECES) VALUES (1, '0750001A', 'F1', 80, 'CLIENT1', '4111', 1, 1)",
                 "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT) "
                 "VALUES (4, 1, 3, 80)",
             })
            Sql(s);
        state = std::make_unique<qor::testing::ProgramState>();
        // Keeps working on state->dm, which is why state is created first and released last.
        recettes = std::make_unique<TdmBordereauxRecette>(*state->dm, state->Context());
        recettes->ConstruireArbreBordereaux();
        // Has to run between the two batches: the second one updates ORDRES_RECETTES by number,
        // and before generation that update would find no row.
        ASSERT_EQ(recettes->EditionBordereau([](std::int64_t) { return true; }).issue, TIssueGeneration::Cree);
        // Reimputation 1 moves 10 of SRH's 30 to row 101 on VS, under certificate 6. Reimputation
        // 2, a budgetary one, moves 5 of the invoice's 80 to row 102 on AP, under its own number
        // 9. The four original lines plus these two give the six grid rows. Order 2 is rejected
        // with reason 3, dated by slip 950.
        for (const char* s : {
                 "UPDATE RECETTES_IMPUTATIONS SET MONTANT_REIMPUTE = 10 WHERE RECETTE_IMPUTATION_ID = 2",
                 "INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO, DATE_EDITION) "
                 "VALUES (1, '0750001A', 6, '2024-04-02')",
                 "INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, CERTIFICAT_REIMPUTATION_ID) "
                 "VALUES (1, 1, 'N', 1), (2, 1, 'O', NULL)",
                 "UPDATE REIMPUTATIONS SET NUMERO = 9, DATE_VALIDATION = '2024-04-10' WHERE REIMPUTATION_ID = 2",
                 "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, FACTURE_EXT_ID, "
                 "IMPUTATION_ID, MONTANT, REIMPUTATION_ID) VALUES (101, 1, NULL, 4, 10, 1), (102, NULL, 1, 1, 5, 2)",
                 "UPDATE RECETTES_IMPUTATIONS SET MONTANT_REIMPUTE = 5 WHERE RECETTE_IMPUTATION_ID = 4",
                 "INSERT INTO MOTIFS_REJETS (MOTIF_REJET_ID, LIBELLE) VALUES (3, 'Pièce manquante')",
                 "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES "
                 "(950, '0750001A', 1, 'JC', '2024-04-20')",
                 "INSERT INTO REJETS (REJET_ID, MOTIF_REJET_ID, BORDEREAU_ID) VALUES (1, 3, 950)",
                 "UPDATE ORDRES_RECETTES SET REJET_ID = 1 WHERE NUMERO = 2",
             })
            Sql(s);
    }
    void TearDown() override {
        // Released before state, on whose dm it was built.
        recettes.reset();
        state.reset();
    }
    // sendEvent delivers at once, so the fields can be checked on the next line. The key goes to
    // the widget given, with or without focus; if that widget ignores it, Qt passes it up to its
    // parents.
    static void Touche(QWidget* w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Declared before recettes, so that it is also destroyed after it when TearDown has not run.
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmBordereauxRecette> recettes;
};

}  // namespace

TEST_F(DialoguesOrdres, TheRevenueDialogFollowsTheGrid) {
    // Comes straight back with mrCancel, so there is no modal loop the test would have to close.
    EXPECT_EQ(TfrmDetailOrdreRecette::ShowCreateModal(*recettes, 1), mrCancel);
    // A default selection sets no filter, so the grid holds the rows of all three orders. The
    // query must be defined before AfficherCourant, which fills the dialog from the current row.
    recettes->DefinirRequeteGrilleVisu(TSelectionOrdres());
    TfrmDetailOrdreRecette d(*recettes);
    // Grid: 1 AP, 1 SRH, 1 VS (certified reimputation), 2 AP (rejected), 3 AP (budgetary), 3 SRH.
    d.AfficherCourant();
    EXPECT_EQ(d.EdNumRecette->text(), QStringLiteral("1"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Visualisation d'un ordre de recette"));
    // Row 1 is neither a reimputation nor rejected, so both blocks are greyed.
    EXPECT_FALSE(d.Lbcertif->isEnabled());
    EXPECT_FALSE(d.lbRejet->isEnabled());
    EXPECT_EQ(d.EdService->text(), QStringLiteral("AP - Activités pédagogiques"));
    EXPECT_EQ(d.edDateSaisie->text(), QStringLiteral("10/03/2024"));
    // Order 1 takes three rows of the grid, but its list has two, as many as it had lines before
    // the reimputation.
    EXPECT_EQ(d.DBGrid_VisuListe->topLevelItemCount(), 2);
    // 120 + 30: the 10 moved to VS does not change the initial amount.
    EXPECT_EQ(d.edMontantInitial->text(), QStringLiteral("150.00"));
    EXPECT_TRUE(d.Lbmontreimp->isEnabled());
    EXPECT_FALSE(d.Lbmontatt->isEnabled());

    // Two steps from row 1 pass the SRH line and land on row 3, the VS line, still within order 1.
    // Only the title and the certificate fields tell the rows apart.
    Touche(&d, Qt::Key_Down);
    Touche(&d, Qt::Key_Down);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Visualisation d'une réimputation de recette"));
    EXPECT_EQ(d.Lbcertif->text(), QStringLiteral("Certif. Réimputation"));
    EXPECT_EQ(d.edNumCertif->text(), QStringLiteral("6"));
    EXPECT_EQ(d.edDateCertif->text(), QStringLiteral("02/04/2024"));
    EXPECT_TRUE(d.Lbcertif->isEnabled());
    // Row 1 of this same order showed 10/03/2024; on a reimputation the field has to be emptied,
    // not left as it was.
    EXPECT_EQ(d.edDateSaisie->text(), QString());

    Touche(&d, Qt::Key_Down);
    EXPECT_EQ(d.EdNumRecette->text(), QStringLiteral("2"));
    // The reason is reached from the order through REJETS to MOTIFS_REJETS, and the date below is
    // that of slip 950.
    EXPECT_EQ(d.EdMotifrejet->text(), QStringLiteral("Pièce manquante"));
    EXPECT_EQ(d.edDateRejRecette->text(), QStringLiteral("20/04/2024"));
    EXPECT_TRUE(d.lbRejet->isEnabled());
    // The row before was certified, so its block must be greyed again on leaving it.
    EXPECT_FALSE(d.Lbcertif->isEnabled());

    Touche(&d, Qt::Key_End);
    EXPECT_EQ(d.EdNumRecette->text(), QStringLiteral("3"));
    EXPECT_EQ(d.stOrigine->text(), QStringLiteral("Externes"));
    // Disabled for the invoice and enabled again at the end of the test, once Home returns to a
    // typed entry.
    EXPECT_FALSE(d.Label6->isEnabled());
    EXPECT_FALSE(d.lbRejet->isEnabled());
    // The grid stays on the last order viewed.
    EXPECT_EQ(recettes->tqGrilleVisu.FieldByName(QStringLiteral("NUM")).AsInteger(), 4);

    Touche(&d, Qt::Key_Up);
    // The widgets that showed certificate 6 on row 3 serve here under other captions, with the
    // number and validation date taken from the reimputation itself.
    EXPECT_EQ(d.Lbcertif->text(), QStringLiteral("Réimput. Budg."));
    EXPECT_EQ(d.Lbdatecertif->text(), QStringLiteral("Date de validation"));
    EXPECT_EQ(d.edNumCertif->text(), QStringLiteral("9"));
    EXPECT_EQ(d.edDateCertif->text(), QStringLiteral("10/04/2024"));

    Touche(&d, Qt::Key_Home);
    EXPECT_EQ(d.EdNumRecette->text(), QStringLiteral("1"));
    // Back on row 1 after rows without a date: the field is filled again.
    EXPECT_EQ(d.edDateSaisie->text(), QStringLiteral("10/03/2024"));
    EXPECT_TRUE(d.Label6->isEnabled());
}

// The three reductions cover the three states of the pair of buttons: with a prior revenue,
// without one, and neither for a correction.
TEST_F(DialoguesOrdres, TheReductionDialogTellsWhatWasReduced) {
    Sql("INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, ETABLISSEMENT_ID, IMPUTATION_ID, MONTANT, "
        "DEBITEUR, REFERENCE, NB_PIECES, DATE_SAISIE, RECETTE_IMPUTATION_ID) VALUES "
        "(1, '0750001A', 1, 5, 'ELEVE', 'TROP PERCU', 1, '2024-03-20', 1), "
        "(2, '0750001A', 2, 7, 'MAIRIE', 'SANS', 1, '2024-03-21', NULL)");
    // Needed as the parent of the correction below, and it carries the client whose name the
    // dialog shows as debtor.
    Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, COMMANDE, MONTANT, CLIENT_MEMOIRE_ID, IMPUTATION_ID, "
        "EDITION, RECETTE_PREALABLE) VALUES (1, '0750001A', 1, 'C1', 50, 1, 4, 'O', 'N')");
    // Stored as -2, whereas the dialog is expected to show 2.00.
    Sql("INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, ETABLISSEMENT_ID, EDITION, "
        "RECETTE_PREALABLE, DATE_SAISIE) VALUES (1, 1, 1, -2, '0750001A', 'O', 'N', '2024-03-22')");
    TdmBordereauxReduction reductions(*state->dm, state->Context());
    EXPECT_EQ(TfrmDetailOrdreReduction::ShowCreateModal(reductions, 3), mrCancel);
    // Comes after the inserts, as only entries already present can become orders.
    ASSERT_EQ(reductions.EditionBordereau([](std::int64_t) { return true; }).issue, TIssueGeneration::Cree);
    reductions.DefinirRequeteGrilleVisu(TSelectionOrdres());
    TfrmDetailOrdreReduction d(reductions);
    // Orders: 1 the entry on AP 7067, 2 the entry without prior revenue on AP 7068, 3 the correction.
    d.AfficherCourant();
    EXPECT_EQ(d.EdNumReduction->text(), QStringLiteral("1"));
    EXPECT_TRUE(d.rbAvecRecette->isChecked());
    EXPECT_EQ(d.edNumRecetteOrigine->text(), QString::number(Entier("SELECT O.NUMERO FROM ORDRES_RECETTES O JOIN "
                                                                     "RECETTES_SAISIES RS ON RS.ORDRE_RECETTES_ID = "
                                                                     "O.ORDRE_RECETTES_ID WHERE RS.RECETTE_SAISIE_ID = 1")));
    EXPECT_EQ(d.EdNumBordOrigine->text(), QStringLiteral("1"));
    EXPECT_EQ(d.edDateSaisie->text(), QStringLiteral("20/03/2024"));
    Touche(&d, Qt::Key_Down);
    EXPECT_EQ(d.EdNumReduction->text(), QStringLiteral("2"));
    EXPECT_TRUE(d.rbSansRecette->isChecked());
    EXPECT_FALSE(d.rbAvecRecette->isChecked());
    // The origin shown for order 1 must be cleared here.
    EXPECT_EQ(d.EdNumBordOrigine->text(), QString());
    EXPECT_EQ(d.edDateSaisie->text(), QStringLiteral("21/03/2024"));
    Touche(&d, Qt::Key_End);
    EXPECT_EQ(d.EdNumReduction->text(), QStringLiteral("3"));
    // Order 2 left rbSansRecette checked, so reaching the correction has to uncheck it without
    // checking the other.
    EXPECT_FALSE(d.rbSansRecette->isChecked());
    EXPECT_FALSE(d.rbAvecRecette->isChecked());
    EXPECT_EQ(d.edDateSaisie->text(), QString());
    // A correction has no debtor of its own in the data; the name comes through its MEMOIRES row
    // to CLIENTS_MEMOIRE.
    EXPECT_EQ(d.EdDebiteur->text(), QStringLiteral("DUPONT"));
    EXPECT_EQ(d.edMontant->text(), QStringLiteral("2.00"));
}

namespace {

// The widget a user's key reaches once the dialog is shown: the one with the focus.
QWidget* Focalise(QDialog& d) {
    // show, not exec, returns at once and leaves the test in control of the events.
    d.show();
    d.activateWindow();
    // Focus arrives through events, so they are processed until it falls inside the dialog. Twenty
    // rounds at most keep the test from hanging where focus never comes; the result may then be
    // null or outside, which callers that use it check first.
    for (int i = 0; i < 20 && (!QApplication::focusWidget() || !d.isAncestorOf(QApplication::focusWidget())); ++i)
        QApplication::processEvents();
    return QApplication::focusWidget();
}

// Whether the edit has the room to show its whole text.
bool MontreTout(const QLineEdit* e) {
    // Qt's size hint for a line edit is the width of 17 'x' plus the frame and margins, so
    // subtracting the 17 leaves what surrounds the text. With an 'x' of 7 pixels and a hint of
    // 129, autour is 10, and an edit 90 wide has room for 80 pixels of text.
    const int autour = e->sizeHint().width() - e->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 17;
    return e->width() - autour >= e->fontMetrics().horizontalAdvance(e->text());
}

}  // namespace

// Home, End, Up and Down step the orders even when the focused child would keep them for itself:
// the entry's date edit that takes the focus at opening, or the grid of the order's lines.
TEST_F(DialoguesOrdres, TheKeysStepTheOrdersWhateverHasTheFocus) {
    recettes->DefinirRequeteGrilleVisu(TSelectionOrdres());
    TfrmDetailOrdreRecette d(*recettes);
    d.AfficherCourant();
    QWidget* f = Focalise(d);
    // The keys are sent straight to f, so it must exist and belong to this dialog.
    ASSERT_TRUE(f && d.isAncestorOf(f));
    db::PagedQuery& g = recettes->tqGrilleVisu;
    // Sent to the focused child and not to the dialog, unlike the tests above: a line edit would
    // normally use End to move its cursor.
    Touche(f, Qt::Key_End);
    EXPECT_EQ(d.EdNumRecette->text(), QStringLiteral("3"));
    EXPECT_EQ(g.RecNo(), 6);
    // Return and Enter leave the dialog open on its order.
    for (const int k : {Qt::Key_Return, Qt::Key_Enter}) {
        Touche(QApplication::focusWidget(), k);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(g.RecNo(), 6);
    }

    // An item view uses these four keys to move its own current item, which makes it the second
    // hard case. The assertion makes sure the focus really moved before the keys are sent.
    d.DBGrid_VisuListe->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), d.DBGrid_VisuListe);
    // rang is the grid row expected after the key and ordre the number shown. Rows 1 to 3 all
    // belong to order 1, so the number alone would not reveal a key that did nothing; the third
    // Down, from 3 to 4, is where it changes to 2.
    const struct {
        int touche;
        int rang;
        const char* ordre;
    } pas[] = {{Qt::Key_Home, 1, "1"}, {Qt::Key_Down, 2, "1"}, {Qt::Key_Down, 3, "1"}, {Qt::Key_Down, 4, "2"},
               {Qt::Key_End, 6, "3"},  {Qt::Key_Up, 5, "3"}};
    for (const auto& p : pas) {
        SCOPED_TRACE(p.rang);
        // The focus is read anew for each key, since showing another order may move it.
        Touche(QApplication::focusWidget(), p.touche);
        EXPECT_EQ(g.RecNo(), p.rang);
        EXPECT_EQ(d.EdNumRecette->text(), QString::fromLatin1(p.ordre));
    }
    // Frees the focus before the second dialog asks for it.
    d.hide();

    // The same two entries as in the reduction test but no correction, so End stops at order 2.
    Sql("INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, ETABLISSEMENT_ID, IMPUTATION_ID, MONTANT, "
        "DEBITEUR, REFERENCE, NB_PIECES, DATE_SAISIE, RECETTE_IMPUTATION_ID) VALUES "
        "(1, '0750001A', 1, 5, 'ELEVE', 'TROP PERCU', 1, '2024-03-20', 1), "
        "(2, '0750001A', 2, 7, 'MAIRIE', 'SANS', 1, '2024-03-21', NULL)");
    TdmBordereauxReduction reductions(*state->dm, state->Context());
    ASSERT_EQ(reductions.EditionBordereau([](std::int64_t) { return true; }).issue, TIssueGeneration::Cree);
    reductions.DefinirRequeteGrilleVisu(TSelectionOrdres());
    TfrmDetailOrdreReduction r(reductions);
    r.AfficherCourant();
    f = Focalise(r);
    ASSERT_TRUE(f && r.isAncestorOf(f));
    Touche(f, Qt::Key_End);
    EXPECT_EQ(r.EdNumReduction->text(), QStringLiteral("2"));
    // From the last order, Home then Down must visit 1 and 2, which shows that the keys still work
    // after the first step.
    Touche(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(r.EdNumReduction->text(), QStringLiteral("1"));
    Touche(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(r.EdNumReduction->text(), QStringLiteral("2"));
}

// At the size the dialogs open with, the order's date is shown whole.
TEST_F(DialoguesOrdres, TheOrdersDateIsShownWholeAtOpening) {
    recettes->DefinirRequeteGrilleVisu(TSelectionOrdres());
    TfrmDetailOrdreRecette d(*recettes);
    d.AfficherCourant();
    // Only the showing matters here: the dialog gets its opening size and layout, without which
    // the widths would mean nothing.
    Focalise(d);
    // Ten characters, as in 10/03/2024. Without this check an empty date would pass the next line,
    // since it fits any width.
    ASSERT_EQ(d.edDateRecette->text().size(), 10);
    EXPECT_TRUE(MontreTout(d.edDateRecette)) << d.edDateRecette->width();
}
