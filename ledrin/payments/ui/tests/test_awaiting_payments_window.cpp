// The awaiting-payments window: its scope, its actions by kind and origin, the deletion of a manual
// payment validated meanwhile, cancel and recall, and the five documents read back by pdftotext.
#include <gtest/gtest.h>

#include <algorithm>

#include <QLineEdit>
#include <QTest>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/payments/ui/tests/support_payments_ui.h"
#include "ledrin/payments/ui/awaiting_payments_window.h"
#include "ledrin/payments/ui/internal_payment_windows.h"
#include "ledrin/payments/ui/external_payment_window.h"
#include "ledrin/payments/ui/manual_payment_window.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/payments/payment_reception.h"
#include "ledrin/payments/external_reception.h"
#include "ledrin/payments/payment_files.h"
#include <QFile>
#include "framework/tools.h"
#include "framework/user.h"
#include <QCheckBox>
#include <QTableView>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QToolBar>
#include "framework/ui/child_window_host.h"
#include <QTimer>
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "framework/ui/tests/support_application.h"

using namespace payments_test;
using namespace qor;
using namespace qor::ledrin::payments;

namespace {

// Lines in the "code - name" form the window's box shows. Tests pick them by position: 0 is the
// college, 1 the annex.
const QStringList kLignes{QStringLiteral("0750002B - COLLEGE VOLTAIRE"), QStringLiteral("0750003C - ANNEXE VOLTAIRE")};

// Inserts the parent row shared by the three kinds, with origin I, E or M. ETAB_ID is copied from
// the establishment, so an unknown code selects no row and inserts nothing, without an SQL error.
void paiement(int id, const char* etab, const char* origine) {
    Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) SELECT %1, '%2', '%3', "
                       "ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '%2'")
            .arg(id)
            .arg(QString::fromLatin1(etab), QString::fromLatin1(origine)));
}

// Runs on across the tests of the process, so line ids don't repeat: the first three lines built
// get 1001, 1002 and 1003.
int ligneId = 0;
// Builds an internal payment with its budget operation, which shares the payment's id and reads
// 'MDT 10' for payment 10. The operation's own amount is 0; the money is in the lines given as
// amount and payee type. The beneficiary must exist already, because the operation is selected
// from its row.
void interne(int id, const char* etab, int benef, const std::vector<std::pair<const char*, const char*>>& lignes) {
    paiement(id, etab, "I");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (%1, %2)").arg(id).arg(benef));
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, ECRCOD, "
                       "RECONSTITUTION_AVANCE, FGRSOC, PAIEMENT_ID, ETAT_ECRITURE, DATE_VALIDATION, "
                       "COMPTE_LIAISON_PAIEMENT_ID) SELECT %1, '%2', 0, 'MDT %1', 'MD', 'N', RAISON_SOCIALE, %1, 'OK', "
                       "'2018-06-01', %3 FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = %4")
            .arg(id)
            .arg(QString::fromLatin1(etab))
            .arg(Compte(QString::fromLatin1(etab), QStringLiteral("4011")))
            .arg(benef));
    // One row per pair, all with the same reference 'FACT' and paid from account 5151 of the
    // establishment.
    for (const auto& [montant, type] : lignes)
        Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, REFERENCE, DIFFERER, "
                           "TYPE_DESTINATAIRE_ID, REGLEMENT, COMPTE_CG_ID) VALUES (%1, %2, %3, 'FACT', 'N', '%4', 'O', %5)")
                .arg(++ligneId + 1000)
                .arg(id)
                .arg(QString::fromLatin1(montant), QString::fromLatin1(type))
                .arg(Compte(QString::fromLatin1(etab), QStringLiteral("5151"))));
}

// An outside payment of the college, its current and its received amount equal at first. Mind the
// argument order: deferred comes before cancelled, so ("N", "O") is a payment cancelled and not
// deferred. The first arg call fills each %1, the four-string call fills %2 to %5, and the account
// takes %6.
void externe(int id, const char* montant, const char* differer, const char* annule, const char* type) {
    paiement(id, "0750002B", "E");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, MONTANT_INITIAL, "
                       "REFERENCE_1, DESTINATAIRE, DESTINATAIRE_INITIAL, TYPE_DESTINATAIRE_ID, DIFFERER, ANNULE, "
                       "COMPTE_PAIEMENT_ID) VALUES (%1, %1, %2, %2, 'EXT %1', 'SOCIETE', 'SOCIETE', '%5', '%3', '%4', %6)")
            .arg(id)
            .arg(QString::fromLatin1(montant), QString::fromLatin1(differer), QString::fromLatin1(annule),
                 QString::fromLatin1(type))
            .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("5150"))));
}

// No validation date is written, so the payment starts as awaiting; a test that needs it validated
// sets the date afterwards.
void manuel(int id, const char* etab, int benef, const char* montant) {
    paiement(id, etab, "M");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                       "BENEFICIAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_PAIEMENT_ID, COMPTE_LIAISON_ID, DIFFERER) "
                       "VALUES (%1, %1, %2, 'MAN %1', %3, 'B', %4, %5, 'N')")
            .arg(id)
            .arg(QString::fromLatin1(montant))
            .arg(benef)
            .arg(Compte(QString::fromLatin1(etab), QStringLiteral("5150")))
            .arg(Compte(QString::fromLatin1(etab), QStringLiteral("4011"))));
}

// Opens the list on five payments covering the three origins: internal 10, external 20 and 21 and
// manual 30 in the college, internal 40 in the annex. The tests refer to them by these ids.
class ListeEnAttente : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_awaiting_payments_window");
    }
    void SetUp() override {
        PreparerBase();
        Sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O'");
        // The beneficiaries come before the payments, since the internal ones copy the name from
        // these rows. Number 1 belongs to the college, number 3 to the annex.
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
            "ORIGINE, MODE_PAIEMENT_ID, RIB) VALUES (1, '0750002B', 'F1', 'PAPETERIE', 'O', 1, "
            "'30004008230001066901282'), (3, '0750003C', 'F3', 'TRAITEUR', 'O', 1, '30004008230001066901282')");
        // Three lines make 100 + 50 + 25 = 175; the middle one has payee type 'O'. Several lines
        // on one payment let the prints show whether its reference is repeated.
        interne(10, "0750002B", 1, {{"100.00", "B"}, {"50.00", "O"}, {"25.00", "B"}});
        // Payment 20 is cancelled and not deferred, 21 is deferred and not cancelled, so both
        // directions of the cancel and recall action have a starting point.
        externe(20, "40.00", "N", "O", "B");
        externe(21, "60.00", "O", "N", "O");
        manuel(30, "0750002B", 1, "25.00");
        interne(40, "0750003C", 3, {{"70.00", "B"}});
        // The session globals are in place before the window is constructed; mode, establishments
        // and the first load follow in that order.
        SetDmMain(poste.dm.get());
        AnneeExercice = 2018;
        DateTravail = QDate(2018, 6, 15);
        w = std::make_unique<TfrmVisuPaiementsEnAttente>();
        w->SetFormMode(fmReadWrite);
        w->SetEtablissements(kLignes);
        w->RefreshData();
    }
    void TearDown() override {
        // The window goes first, while the module pointer it may use is still set; only then is
        // the pointer cleared.
        w.reset();
        SetDmMain(nullptr);
    }
    // The listed payments as "id/origin".
    QStringList lignes() {
        // Runs the module's query for the scope chosen in the window instead of reading the grid,
        // so it checks which payments the scope selects. Field 0 is the payment's id and field 5
        // the origin in words, trimmed before it is joined.
        QStringList r;
        auto q = w->Module().QueryPaiementsEnAttente(w->EtablissementChoisi());
        q->FetchAll();
        for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString() + QLatin1Char('/') + q->Fields(5).AsString().trimmed();
        return r;
    }
    Poste poste;
    ScriptedMessageDialog box;
    ScopedMessageDialog scope{box};
    std::unique_ptr<TfrmVisuPaiementsEnAttente> w;
};

TEST_F(ListeEnAttente, ScopeAllOrOneEstablishment) {
    // The list opens on all establishments: the establishment box is hidden, no code is chosen,
    // and the annex's payment 40 is listed.
    EXPECT_TRUE(w->cbSearch->isHidden());
    EXPECT_EQ(w->EtablissementChoisi(), QString());
    EXPECT_TRUE(lignes().contains(QStringLiteral("40/Interne")));
    // Narrowing the scope reveals the box, placed on its first line, the college. Payment 40 drops
    // out and 30 stays.
    w->cbSelection->setCurrentIndex(1);
    EXPECT_FALSE(w->cbSearch->isHidden());
    EXPECT_EQ(w->EtablissementChoisi(), QStringLiteral("0750002B"));
    EXPECT_FALSE(lignes().contains(QStringLiteral("40/Interne")));
    EXPECT_TRUE(lignes().contains(QStringLiteral("30/Manuel")));
    // Typing into the establishment box picks a line or nothing; it never becomes a code of its own.
    QWidget* boite = w->cbSearch->lineEdit() ? static_cast<QWidget*>(w->cbSearch->lineEdit()) : w->cbSearch;
    // Selecting the text first makes the typed digits replace it instead of being added to it.
    // When the box has no line edit, the keys go to the box itself.
    if (QLineEdit* e = w->cbSearch->lineEdit()) e->selectAll();
    QTest::keyClicks(boite, QStringLiteral("9999"));
    QTest::keyClick(boite, Qt::Key_Return);
    EXPECT_EQ(w->EtablissementChoisi(), QStringLiteral("0750002B"));
    EXPECT_TRUE(lignes().contains(QStringLiteral("30/Manuel")));
}

// The actions by kind shown and origin of the current row (a user without the SPECIAL flag).
TEST_F(ListeEnAttente, ActionsFollowTheKindAndTheRow) {
    struct Cas {
        int tri;
        std::int64_t paiement;
        bool ajouter, modifier, supprimer, annuler;
    };
    // Each case is the kind shown, the payment, then the expected add, modify, delete and cancel
    // states. Manual 30 can be changed and deleted but not cancelled; external 20 can be changed
    // or recalled but not deleted; internal 10 allows neither. Kind 2 shows external payments,
    // where adding is off, and kind 3 manual ones.
    for (const Cas c : {Cas{0, 30, true, true, true, false}, Cas{0, 20, true, true, false, true},
                        Cas{0, 10, true, false, false, false}, Cas{2, 21, false, true, false, true},
                        Cas{3, 30, true, true, true, false}}) {
        SCOPED_TRACE(c.paiement);
        w->cbTri->setCurrentIndex(c.tri);
        // The row is chosen after the kind, because changing the kind changes the list. The
        // assertion below makes sure the payment was really found before its actions are judged.
        w->Positionner(c.paiement);
        ASSERT_EQ(w->GetIdCourant(), c.paiement);
        EXPECT_EQ(w->ActionAjouter->isEnabled(), c.ajouter);
        EXPECT_EQ(w->ActionModifier->isEnabled(), c.modifier);
        EXPECT_EQ(w->ActionSupprimer->isEnabled(), c.supprimer);
        EXPECT_EQ(w->ActionAnnulerRappeler->isEnabled(), c.annuler);
    }
    // With the external rows gone, kind 2 has nothing to show, so viewing is disabled as well as
    // adding. The last case left the box on kind 3, so choosing 2 is a real change and the list is
    // read again.
    Sql("DELETE FROM PAIEMENTS_EXTERNES");
    w->cbTri->setCurrentIndex(2);
    EXPECT_FALSE(w->ActionAjouter->isEnabled());
    EXPECT_FALSE(w->ActionVisualiser->isEnabled());
}

// A manual payment another user validated meanwhile: 131, nothing deleted; an awaiting one goes.
TEST_F(ListeEnAttente, DeletingAManualPayment) {
    // Payment 31 is added after the fixture loaded the list, so the list has to be refreshed
    // before it can be selected.
    manuel(31, "0750002B", 1, "5.00");
    w->RefreshData();
    w->Positionner(30);
    // Written straight to the base without a refresh: the window still shows payment 30 as
    // awaiting, as it would after another user's validation. The deletion must therefore check the
    // base again.
    Sql("UPDATE PAIEMENTS_MANUELS SET DATE_VALIDATION = '2018-06-20' WHERE PAIEMENT_ID = 30");
    // The answer is queued before the action, since the confirmation box takes it as soon as it
    // opens. The refusal comes after the confirmation, which is why it is the last message.
    box.QueueAnswer(mrYes);
    w->ActionSupprimer->trigger();
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(131));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE PAIEMENT_ID = 30"), 1);
    w->RefreshData();
    w->Positionner(31);
    box.QueueAnswer(mrYes);
    w->ActionSupprimer->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE PAIEMENT_ID = 31"), 0);
    // Neither the refused deletion nor the completed one may leave a transaction open on the
    // shared connection.
    EXPECT_FALSE(poste.dm->InTransaction());
}

// Payment 21 starts with ANNULE at 'N'. The same call run twice takes it to 'O' and back to 'N',
// asking a different question each time: message 125 to cancel, 124 to recall.
TEST_F(ListeEnAttente, CancelThenRecall) {
    const auto etat = [&] {
        return Texte("SELECT ANNULE FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = 21");
    };
    w->Positionner(21);
    box.QueueAnswer(mrYes);
    w->AnnulerRappeler();
    // The stored message is put through PrepareMessageText before the comparison, because the box
    // holds the prepared text, not the raw one.
    EXPECT_EQ(box.Last().text, PrepareMessageText(poste.dm->GetMessageTexte(125)));
    EXPECT_EQ(etat(), QStringLiteral("O"));
    // The row is selected again explicitly, so the second call doesn't depend on where the list
    // stands after the first.
    w->Positionner(21);
    box.QueueAnswer(mrYes);
    w->AnnulerRappeler();
    EXPECT_EQ(box.Last().text, PrepareMessageText(poste.dm->GetMessageTexte(124)));
    EXPECT_EQ(etat(), QStringLiteral("N"));
}

// What the grid shows of a row, by payment: amount, state.
QString grille(TfrmVisuPaiementsEnAttente& w, std::int64_t paiement, int colonne) {
    // Finds the row by the id in column 0 and returns the text of the asked column. A missing row
    // gives "?", which keeps it apart from a cell that is present but blank. The tests read column
    // 4 for the amount, 6 for the payee and 9 for the state.
    QAbstractItemModel* m = w.DBGrid_VisuListe->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toLongLong() == paiement) return m->index(r, colonne).data().toString();
    return QStringLiteral("?");
}

// A manual payment saved by "Appliquer" shows in the list behind the dialog at once; the
// establishment, account and reference of a creation confirmed with OK are offered again by the next
// list opened.
TEST_F(ListeEnAttente, ApplyShowsThePaymentBehindAndTheNextListRemembersTheEntry) {
    // Gives account 5150 the role 'PMTD' and account 4011 the role 'PMLON', so that the dialog's
    // two account boxes have these lines to choose. The small joined table pairs each number with
    // its role.
    Sql("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, F FROM "
        "COMPTES_REFERENCES_PLAN JOIN (SELECT '5150' AS N, 'PMTD' AS F UNION ALL SELECT '4011', 'PMLON') t ON t.N = NUMERO");
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET DOMICILIATION = 'BNP PARIS' WHERE BENEFICIAIRE_PAIEMENT_ID = 1");
    const int avant = w->DBGrid_VisuListe->model()->rowCount();
    std::int64_t cree = 0;
    int lignesDerriere = 0;
    // The action below opens a modal dialog and returns only when it closes, so the steps are
    // scheduled beforehand and run inside the dialog's event loop. A failed ASSERT here leaves the
    // lambda, not the test; the check on the created id afterwards catches that.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmDetailPaiementManuel*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        Choisir(d->cbEtablissement, QStringLiteral("0750002B"));
        Choisir(d->cbBeneficiaire, QStringLiteral("PAPETERIE"));
        Choisir(d->cbComptePaiement, QStringLiteral("5150"));
        Choisir(d->cbCompteLiaison, QStringLiteral("4011"));
        d->edMontant->SetCurrencyValue(Currency::fromUnits(12));
        d->edReference->setText(QStringLiteral("FACT 77"));
        d->btAppliquer->click();
        // Both values are taken while the dialog is still open: the id that "Appliquer" saved, and
        // the number of rows in the list behind it.
        cree = d->DernierPaiement();
        lignesDerriere = w->DBGrid_VisuListe->model()->rowCount();
        // A second one confirmed with OK: its entry is the one kept.
        Choisir(d->cbBeneficiaire, QStringLiteral("PAPETERIE"));
        // For the second payment just the beneficiary, the liaison account and the amount are
        // entered again. Establishment, payment account and reference are left as they stand after
        // "Appliquer", and these are what the next list should offer.
        Choisir(d->cbCompteLiaison, QStringLiteral("4011"));
        d->edMontant->SetCurrencyValue(Currency::fromUnits(13));
        d->btOK->click();
        // If OK is refused the dialog stays open and the action would not return; rejecting it
        // ends the modal loop so the test can fail normally.
        if (d->isVisible()) d->reject();
    });
    w->ActionAjouter->trigger();
    ASSERT_NE(cree, 0) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
    // Just one row more than before: the 12 saved by "Appliquer" is listed, and the payment of 13
    // has not been entered yet when the count is taken.
    EXPECT_EQ(lignesDerriere, avant + 1) << "listed while the dialog is still open";
    EXPECT_EQ(grille(*w, cree, 4), MontantToStr(Currency::fromUnits(12)));

    // The old window is destroyed before the new one is built. Assigning directly would construct
    // the new list first, while the old one was still alive.
    w.reset();
    w = std::make_unique<TfrmVisuPaiementsEnAttente>();
    w->SetFormMode(fmReadWrite);
    w->SetEtablissements(kLignes);
    w->RefreshData();
    QString etab, compte, reference;
    // This time the dialog is only read: its three remembered values are copied out and it is
    // rejected, so no further payment is created.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmDetailPaiementManuel*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        etab = d->cbEtablissement->currentText();
        compte = d->cbComptePaiement->currentText();
        reference = d->edReference->text();
        d->reject();
    });
    w->ActionAjouter->trigger();
    EXPECT_TRUE(etab.startsWith(QStringLiteral("0750002B"))) << etab.toStdString();
    EXPECT_TRUE(compte.startsWith(QStringLiteral("5150"))) << compte.toStdString();
    EXPECT_EQ(reference, QStringLiteral("FACT 77"));
    // Takes back the roles given at the start, which belong to the reference accounts and not to
    // the payments of this test.
    Sql("DELETE f FROM FONCTION_COMPTE f JOIN COMPTES_REFERENCES_PLAN r ON r.COMPTE_REFERENCE_ID = "
        "f.COMPTE_REFERENCE_ID WHERE (r.NUMERO = '5150' AND f.FONCTION_ID = 'PMTD') OR f.FONCTION_ID = 'PMLON'");
}

// The grid's state column in words: cancelling an external payment by the window's action shows
// "Annulé", recalling it "Différé" again; its amount as the year's amounts are shown.
TEST_F(ListeEnAttente, TheGridShowsTheStateInWords) {
    // Payment 21 is deferred and 30 is not, so the second cell is blank. While 21 is cancelled the
    // state names the cancellation although the payment is still marked deferred; recalling it
    // brings the deferral back into view.
    EXPECT_EQ(grille(*w, 21, 9), QString::fromUtf8("Différé"));
    EXPECT_EQ(grille(*w, 30, 9), QString());
    EXPECT_EQ(grille(*w, 21, 4), MontantToStr(Currency::fromUnits(60)));
    w->Positionner(21);
    box.QueueAnswer(mrYes);
    w->ActionAnnulerRappeler->trigger();
    EXPECT_EQ(grille(*w, 21, 9), QString::fromUtf8("Annulé"));
    w->Positionner(21);
    box.QueueAnswer(mrYes);
    w->ActionAnnulerRappeler->trigger();
    EXPECT_EQ(grille(*w, 21, 9), QString::fromUtf8("Différé"));
}

// Opened from the menu, the list has no "Atteindre"; the payee's and the state's words show whole in
// their columns.
TEST_F(ListeEnAttente, OpenedFromTheMenuWithoutGoToAndWithItsWordsWhole) {
    // Builds a small main window with an MDI area and registers it as the global host, so that
    // ShowCreate has somewhere to place the list, as when it is opened from the menu.
    QMainWindow principale;
    auto* zone = new QMdiArea(&principale);
    principale.setCentralWidget(zone);
    MdiChildWindowHost hote(zone, principale.addToolBar(QStringLiteral("principale")), 5);
    SetChildWindowHost(&hote);
    auto* f = TfrmVisuPaiementsEnAttente::ShowCreate(QStringLiteral("Paiements en attente"), fmReadWrite);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->lbAtteindre->isHidden());
    EXPECT_TRUE(f->edAtteindre->isHidden());
    EXPECT_FALSE(f->edAtteindre->isEnabled());
    // The focus chain is compared widget by widget, so inserting a focusable or hidden widget
    // between these boxes breaks the check even if the tab order looks the same.
    EXPECT_EQ(f->cbTri->nextInFocusChain(), f->cbSelection) << "the kind of payment, then the scope";
    EXPECT_EQ(f->cbSelection->nextInFocusChain(), f->cbSearch);
    zone->closeAllSubWindows();
    // No event loop runs here, so deletions postponed by the close would stay pending. They are
    // carried out now, before the host is unregistered and the local main window is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetChildWindowHost(nullptr);

    // Measures the fixture's own list, not the one opened in the host, which is gone by now. Each
    // word needs its text width plus more than 6 pixels in its column; the first element is
    // spelled as a pair so that the others take its type.
    const QHeaderView* h = w->DBGrid_VisuListe->horizontalHeader();
    const QFontMetrics fm(w->DBGrid_VisuListe->font());
    for (const auto& [c, mot] : {std::pair{6, "Destinataire à modifier"}, {6, "Destinataire modifié"}, {9, "Différé"},
                                 {9, "Annulé"}})
        EXPECT_GT(h->sectionSize(c), fm.horizontalAdvance(QString::fromUtf8(mot)) + 6) << mot;
}

// Mandates received by the reception: the one whose payee the budget program asked to change shows
// "Destinataire à modifier"; modified by a SPECIAL user, its window offers the box ticked, and
// unticking it saves the request as done: the grid no longer asks for it.
class EnAttenteRecus : public ::testing::Test {
  protected:
    // One number serves as the user's id and the profile's id, which lets the same SQL argument
    // fill both.
    static constexpr int kSpecial = 99951;
    static void SetUpTestSuite() { qor::testing::EnsureApplication("test_awaiting_payments_window"); }
    // The payments come from the real receptions instead of direct inserts. The order matters: the
    // mandates are flagged before they are received, the outside file follows, then the user and
    // the rights, and last the window that reads them all.
    void SetUp() override {
        PreparerBase();
        Sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O'");
        AjouterFournisseur("0750002B", "F00001", "PAPETERIE DU CENTRE", "30004000010000000000112");
        AjouterMandat({1, "0750002B", "F00001", "PAPETERIE DU CENTRE", "100.00"});
        AjouterMandat({2, "0750002B", "F00001", "PAPETERIE DU CENTRE", "250.50"});
        // The accountant's decisions on the mandates before they were validated.
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET DESTINATAIRE_A_MODIFIER = 'O' WHERE OPERATION_BUDGETAIRE_ID = 1");
        // Mandate 1, of 100.00, will ask for another payee and mandate 2, of 250.50, will be
        // deferred; the reception has to carry each flag to the payment it creates.
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET PAIEMENT_A_DIFFERER = 'O' WHERE OPERATION_BUDGETAIRE_ID = 2");
        TdmAssistRecepPaiements reception(*poste.dm, College(), kTous);
        std::vector<TLigneRegroupement> grille;
        // The grouping is loaded for all three establishments, but the call below receives the
        // college alone.
        reception.ChargerFournisRegroup(grille, kTous);
        reception.Executer({QStringLiteral("0750002B")}, grille);
        // And an outside application's file of one transfer, received by the external reception.
        Sql("DELETE FROM FICHIERS_PAIEMENTS_RECUS");
        // The file written below is made of 240-character records, so the SEPA setting is turned
        // off for the reception; TearDown sets it to 'O' again.
        Sql("UPDATE CONSTANTES SET SEPA = 'N'");
        ASSERT_TRUE(dossier.isValid());
        QFile f(dossier.filePath(QStringLiteral("0750002B.BDF")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Starts from 240 blanks and overwrites fixed positions with text of the same length, so
        // the record keeps its size. An amount has 12 characters from position 228 and ends
        // exactly at 240; an empty one replaces nothing and leaves blanks.
        const auto enregistrement = [](const char* code, const char* numero, const char* nom, const char* montant) {
            QByteArray r(240, ' ');
            r.replace(0, 2, code);
            r.replace(2, 6, numero);
            r.replace(8, 2, "20");
            // Bank details, payee and bank name go on the transfer record, code 04, and are left
            // blank on the first and last records.
            if (qstrcmp(code, "04") == 0) {
                r.replace(77, 21, "300010079412345678901");
                r.replace(98, static_cast<qsizetype>(qstrlen(nom)), nom);
                r.replace(128, 9, "BNP PARIS");
            }
            r.replace(228, static_cast<qsizetype>(qstrlen(montant)), montant);
            return r;
        };
        // A heading, one transfer and a total, numbered 1 to 3. The amount is in cents:
        // 000000004000 is 40.00, and the total repeats it because there is a single transfer.
        f.write(enregistrement("01", "000001", "", "") + enregistrement("04", "000002", "DUPONT", "000000004000") +
                enregistrement("09", "000003", "", "000000004000"));
        f.close();
        TdmReceptionExterne externe(*poste.dm, College(), {QStringLiteral("0750002B")});
        // Exactly one payment must be received. A fatal failure in SetUp skips the test's body,
        // while TearDown still runs and restores the settings.
        ASSERT_EQ(externe.Executer(LireDossierPaiements(dossier.path(), QLatin1Char('M')),
                                   Compte(QStringLiteral("0750002B"), QStringLiteral("5150")), false)
                      .recus,
                  1);
        // Any rows left by an earlier run are deleted before the inserts, the access row ahead of
        // the profile and user it refers to. The profile carries SPECIAL 'O' and is given on the
        // college.
        for (const char* sql : {"DELETE FROM ACCEDE WHERE UTILISATEUR_ID = %1", "DELETE FROM PROFILS WHERE PROFIL_ID = %1",
                                "DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID = %1",
                                "INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (%1, 'SPECIAL')",
                                "INSERT INTO PROFILS (PROFIL_ID, LIBELLE, SPECIAL) VALUES (%1, 'AGENT COMPTABLE', 'O')",
                                "INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (%1, '0750002B', %1)"})
            Sql(QString::fromLatin1(sql).arg(kSpecial));
        SetDmMain(poste.dm.get());
        AnneeExercice = 2018;
        DateTravail = QDate(2018, 6, 15);
        // The user is installed and the rights are loaded before the window is created, so the
        // window finds a user with the SPECIAL right from the start.
        InstallerUtilisateurCourant(std::make_unique<TUser>(kSpecial, QStringLiteral("special")));
        UtilisateurCourant->ChargerDroits(QStringLiteral("0750002B"));
        w = std::make_unique<TfrmVisuPaiementsEnAttente>();
        w->SetFormMode(fmReadWrite);
        w->SetEtablissements(kLignes);
        w->RefreshData();
    }
    void TearDown() override {
        // The window is destroyed before the current user and the module it works with are
        // released.
        w.reset();
        LibererUtilisateurCourant();
        SetDmMain(nullptr);
        Sql("UPDATE CONSTANTES SET SEPA = 'O'");
    }
    // The reception chooses the payment's id, so tests look it up from the mandate's number.
    // Inside the fixture this name hides the free function that inserts a payment.
    std::int64_t paiement(int operation) {
        return Entier(QStringLiteral("SELECT PAIEMENT_ID FROM OPERATIONS_BUDGETAIRES WHERE OPERATION_BUDGETAIRE_ID = %1")
                          .arg(operation));
    }
    Poste poste;
    QTemporaryDir dossier;
    ScriptedMessageDialog box;
    ScopedMessageDialog scope{box};
    std::unique_ptr<TfrmVisuPaiementsEnAttente> w;
};

// The received outside payment: cancelled by the window's action it shows "Annulé", recalled it shows
// nothing again (it is not deferred); its payee, as received, is not shown as changed.
TEST_F(EnAttenteRecus, ACancelledOutsidePaymentShowsItAndARecalledOneNoLonger) {
    // The fixture's file brought in a single outside payment, so the query needs no condition.
    const std::int64_t externe = Entier(QStringLiteral("SELECT PAIEMENT_ID FROM PAIEMENTS_EXTERNES"));
    EXPECT_EQ(grille(*w, externe, 9), QString());
    EXPECT_EQ(grille(*w, externe, 6), QString());
    EXPECT_EQ(grille(*w, externe, 4), MontantToStr(Currency::fromUnits(40)));
    // Two turns of the same action: the first cancels and the second recalls. Finding the action
    // enabled on the second turn also shows that a cancelled payment can still be selected and
    // recalled.
    for (const char* attendu : {"Annulé", ""}) {
        w->Positionner(externe);
        ASSERT_TRUE(w->ActionAnnulerRappeler->isEnabled());
        box.QueueAnswer(mrYes);
        w->ActionAnnulerRappeler->trigger();
        EXPECT_EQ(grille(*w, externe, 9), QString::fromUtf8(attendu));
    }
}

TEST_F(EnAttenteRecus, ThePayeeToChangeIsShownOfferedAndCleared) {
    // Checked first, as the rest depends on it: the payee box is expected to be enabled for a
    // SPECIAL user.
    ASSERT_TRUE(UtilisateurCourant->Special());
    const std::int64_t aModifier = paiement(1), differe = paiement(2);
    EXPECT_EQ(grille(*w, aModifier, 6), QString::fromUtf8("Destinataire à modifier"));
    EXPECT_EQ(grille(*w, aModifier, 9), QString());
    EXPECT_EQ(grille(*w, differe, 6), QString());
    EXPECT_EQ(grille(*w, differe, 9), QString::fromUtf8("Différé"));
    // The raw value counts ten-thousandths: 250.50 × 10000 = 2505000. It is used because the
    // amount isn't a whole number of units.
    EXPECT_EQ(grille(*w, differe, 4), MontantToStr(Currency::fromRaw(2505000)));

    w->Positionner(aModifier);
    ASSERT_TRUE(w->ActionModifier->isEnabled());
    // Set inside the lambda, and checked afterwards to prove that the dialog really opened and the
    // steps ran; without it a lambda that never found the dialog could pass unnoticed.
    bool ouverte = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmDetailPaiementInterne*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ouverte = true;
        EXPECT_TRUE(d->cbDestAModifier->isChecked());
        EXPECT_TRUE(d->cbDestAModifier->isEnabled());
        // The box is ticked when the window opens, so one click unticks it; OK then writes 'N' to
        // the mandate itself.
        d->cbDestAModifier->click();
        d->btOK->click();
        if (d->isVisible()) d->reject();
    });
    w->ActionModifier->trigger();
    EXPECT_TRUE(ouverte);
    EXPECT_EQ(Texte("SELECT DESTINATAIRE_A_MODIFIER FROM OPERATIONS_BUDGETAIRES WHERE OPERATION_BUDGETAIRE_ID = 1"),
              QStringLiteral("N"))
        << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
    EXPECT_EQ(grille(*w, aModifier, 6), QString());
}

// The documents: a payment of three lines prints its reference once, a cancelled external payment
// at 0 with its received amount, the ventilation per establishment with its headings and totals.
TEST_F(ListeEnAttente, Documents) {
    QString texte;
    QStringList coupes;  // every column title whole, in each of the five documents
    // Replaces the preview, so that each print is turned into text instead of being shown. The
    // text is overwritten at each document, while the cut texts add up over all five and are
    // checked once after the last.
    w->apercu = [&](report::Report& r) {
        texte = PdfEnTexte(r);
        coupes += r.render()->cutTexts();
    };
    ASSERT_TRUE(w->Imprimer(TDocumentAttente::Internes));
    EXPECT_TRUE(texte.contains(QStringLiteral("PAIEMENTS INTERNES EN ATTENTE DE VALIDATION")));
    // The payment's three lines print, yet the reference must appear a single time in the whole
    // text.
    EXPECT_EQ(texte.count(QStringLiteral("MDT 10")), 1) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("Total\\s+0750002B")))) << texte.toStdString();
    ASSERT_TRUE(w->Imprimer(TDocumentAttente::Externes));
    // The cancelled payment prints at 0 beside its received amount.
    const QStringList ext20 = texte.split(QLatin1Char('\n')).filter(QStringLiteral("EXT 20"));
    // The reference must sit on exactly one text line, so the pattern after it can compare the two
    // amounts printed side by side: 0.00 now, 40.00 as received.
    ASSERT_EQ(ext20.size(), 1) << texte.toStdString();
    EXPECT_TRUE(ext20.first().contains(QRegularExpression(QStringLiteral("EXT 20\\s+0\\.00\\s+40\\.00"))))
        << ext20.first().toStdString();
    ASSERT_TRUE(w->Imprimer(TDocumentAttente::Globale));
    EXPECT_TRUE(texte.contains(QStringLiteral("PAIEMENTS EN ATTENTE DE VALIDATION")));
    EXPECT_TRUE(texte.contains(QStringLiteral("MAN 30")));
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Total général")));
    ASSERT_TRUE(w->Imprimer(TDocumentAttente::Manuels));
    EXPECT_TRUE(texte.contains(QStringLiteral("25.00")));
    ASSERT_TRUE(w->Imprimer(TDocumentAttente::Ventilation));
    EXPECT_TRUE(texte.contains(QStringLiteral("VENTILATION DES PAIEMENTS EN ATTENTE DE VALIDATION")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Manuel")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Totaux")));
    // The transfers' and the set-apart payments' headings over their columns.
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("Virements\\s+Paiements")))) << texte.toStdString();
    // Joined and compared with an empty text, so that a failure prints the cut titles themselves.
    EXPECT_EQ(coupes.join(QLatin1Char('\n')).toStdString(), "");
    // The annex only: no external payment there.
    w->cbSelection->setCurrentIndex(1);
    w->cbSearch->setCurrentIndex(1);
    box.Clear();
    EXPECT_FALSE(w->Imprimer(TDocumentAttente::Externes));
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(194));
}

// The global list leaves a payment's reference blank on its later lines, but names it again at the
// top of the page its lines are carried over to.
TEST_F(ListeEnAttente, AGlobalListPaymentCarriedOverNamesItselfAgain) {
    // 45 lines of 1.00 on one payment are enough to run past the end of the first page. They are
    // added after the first load, hence the refresh.
    interne(50, "0750002B", 1, std::vector<std::pair<const char*, const char*>>(45, {"1.00", "B"}));
    w->RefreshData();
    QString texte;
    w->apercu = [&](report::Report& r) { texte = PdfEnTexte(r); };
    ASSERT_TRUE(w->Imprimer(TDocumentAttente::Globale));
    // pdftotext ends each page with a form feed, so splitting on it gives the pages one by one.
    const QStringList pages = texte.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << texte.toStdString();
    int avec = 0;
    // Counts the pages that name the payment. Together with the total count of 2 below, this
    // proves one mention on each of two pages, not two on the same page.
    for (const QString& p : pages) avec += p.contains(QStringLiteral("MDT 50")) ? 1 : 0;
    EXPECT_EQ(texte.count(QStringLiteral("MDT 50")), 2) << texte.toStdString();
    EXPECT_EQ(avec, 2) << "once on each page its lines print on";
}

// A list rules the 21st detail row of a page and no other, and prints its flags in check boxes, the
// ticked ones with their mark.
TEST_F(ListeEnAttente, AListRulesThe21stRowOfAPageAndBoxesItsFlags) {
    interne(50, "0750002B", 1, std::vector<std::pair<const char*, const char*>>(45, {"1.00", "B"}));
    w->RefreshData();
    // Keeps the rendered document after the preview callback has returned, so its elements can be
    // examined by position.
    std::shared_ptr<const report::Document> doc;
    w->apercu = [&](report::Report& r) { doc = r.render(); };
    ASSERT_TRUE(w->Imprimer(TDocumentAttente::Globale));
    ASSERT_TRUE(doc);
    const auto& page = doc->page(0);
    // The detail rows: the tops of the amounts printed in the amount column, top to bottom (the first
    // establishment's rows fill the page: no group footer there).
    double gauche = -1, droite = -1;
    // Any "1.00" will do to locate the amount column, because the amounts are aligned on the same
    // right edge.
    for (const auto& e : page.elements)
        if (e.kind == report::Element::Kind::Text && e.text == QStringLiteral("1.00")) {
            gauche = e.rect.left();
            droite = e.rect.right();
        }
    // Collects the tops of the texts that end on that right edge and contain a decimal point. This
    // takes in the amounts of the other payments, such as 100.00, and leaves out the column's
    // title.
    std::vector<double> rangs;
    for (const auto& e : page.elements)
        if (e.kind == report::Element::Kind::Text && qAbs(e.rect.right() - droite) < 0.01 &&
            e.text.contains(QLatin1Char('.')))
            rangs.push_back(e.rect.top());
    std::sort(rangs.begin(), rangs.end());
    // At least 22 rows are needed, because the checks below read index 21.
    ASSERT_GE(rangs.size(), 22u);
    std::vector<double> regles;
    // Keeps horizontal lines that cross the left edge of the amounts and lie strictly between the
    // first and the last row, so borders and rules above or below the rows don't count.
    for (const auto& e : page.elements)
        if (e.kind == report::Element::Kind::Line && qAbs(e.rect.top() - e.rect.bottom()) < 0.01 &&
            e.rect.left() < gauche && e.rect.right() > gauche && e.rect.top() > rangs.front() &&
            e.rect.top() < rangs.back())
            regles.push_back(e.rect.top());
    ASSERT_EQ(regles.size(), 1u) << "one rule among the rows";
    // Rows are counted from 0: the rule must lie below the top of the 21st row, index 20, and
    // above the top of the 22nd, index 21.
    EXPECT_GT(regles[0], rangs[20]);
    EXPECT_LT(regles[0], rangs[21]);
    int boites = 0;
    // Boxes are counted over every page. The 45 lines alone account for 5 × 45 = 225, and the
    // other payments add theirs, so the count is a minimum.
    for (int p = 0; p < doc->pageCount(); ++p)
        for (const auto& e : doc->page(p).elements)
            if (e.kind == report::Element::Kind::Box && qAbs(e.rect.width() - 3) < 0.01) ++boites;
    EXPECT_GE(boites, 5 * 45) << "five flags a row";
    const QString texte = doc->textDump();
    EXPECT_TRUE(texte.contains(QStringLiteral("X"))) << "the cancelled payment's flag ticked";
}

// The print dialog: its choices in the group "Sélection", "Ventilation" emptying and disabling the
// lists, "Liste" giving them back on "Globale"; OK, Annuler and Aide at its foot.
TEST(ImpressionEnAttente, VentilationSetsTheListsAside) {
    // These tests use no fixture, and a widget can't be built without an application, so each
    // makes sure there is one.
    qor::testing::EnsureApplication("test_awaiting_payments_window");
    TfrmEditionPaiementEnAttente d;
    auto* groupe = d.findChild<QGroupBox*>();
    ASSERT_NE(groupe, nullptr);
    EXPECT_EQ(groupe->title(), QString::fromUtf8("Sélection"));
    QStringList boutons;
    // The list is compared in the order the buttons were created, so adding a button or changing
    // that order breaks the check.
    for (const QPushButton* b : d.findChildren<QPushButton*>()) boutons << b->text();
    EXPECT_EQ(boutons, QStringList({QStringLiteral("OK"), QStringLiteral("Annuler"), QStringLiteral("&Aide")}));
    // The choice starts at 0 for "Globale"; external payments give 2 and "Ventilation" gives 4.
    EXPECT_EQ(d.Choix(), 0);
    d.rbExternes->setChecked(true);
    EXPECT_EQ(d.Choix(), 2);
    d.rbVentilation->setChecked(true);
    EXPECT_EQ(d.Choix(), 4);
    // "Externes" was selected a moment ago, so this also checks that the earlier choice is cleared
    // and not merely greyed out.
    for (QRadioButton* b : {d.rbGlobale, d.rbInternes, d.rbExternes, d.rbManuels}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(b->isChecked());
    }
    // Returning to the lists doesn't restore "Externes": the choice is back on "Globale", value 0.
    d.rbListe->setChecked(true);
    EXPECT_TRUE(d.rbGlobale->isChecked());
    EXPECT_TRUE(d.rbManuels->isEnabled());
    EXPECT_EQ(d.Choix(), 0);
}

}  // namespace

// The print dialog's Aide opens its help and closes nothing; the payment windows give their help
// contexts to F1.
TEST(ImpressionEnAttente, HelpOfThePrintDialogAndThePaymentWindows) {
    qor::testing::EnsureApplication("test_awaiting_payments_window");
    TfrmEditionPaiementEnAttente d;
    QPushButton* aide = nullptr;
    // The button has no member of its own in use here, so it is found by its text, ampersand
    // included.
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Aide")) aide = b;
    ASSERT_NE(aide, nullptr);
    // The dialog must be shown before the click; otherwise it would count as not visible whatever
    // the button did.
    d.show();
    aide->click();
    EXPECT_TRUE(d.isVisible()) << "Aide closes nothing";
    EXPECT_EQ(TfrmEditionPaiementEnAttente::kAide, 534);
    EXPECT_EQ(TfrmDetailPaiementExterne::kAide, 532);
    EXPECT_EQ(TfrmDetailPaiementManuel::kAide, 533);
}
