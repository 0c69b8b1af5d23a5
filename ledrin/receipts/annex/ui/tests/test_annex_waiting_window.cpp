// The list of lines awaiting an annex statement: the grid of one establishment and account with its
// total, the account typed in, the "Zone libre" stored from the detail, a printed line leaving the
// list, and a read-only user who only views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/record_fingerprint.h"
#include "framework/tools.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/receipts/annex/ui/annex_dialogs.h"
#include "ledrin/receipts/annex/ui/annex_waiting_window.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"
#include "framework/ui/tests/support_application.h"

using namespace regrec_test;
using namespace qor::ledrin::annex;

namespace {

// Called first in SetUp, since no widget can be created without the application object.
void app() { qor::testing::EnsureApplication("test_annex_waiting_window"); }

// Runs `f` on the detail dialog once it is shown modally.
template <class F>
void surDetail(F f) {
    // Must be called before the action is triggered: the action blocks in the dialog's own event
    // loop, and the timer fires there, once the dialog is the active modal widget. `f` has to
    // close the dialog, or the triggering call does not return.
    QTimer::singleShot(0, [f] {
        if (auto* d = qobject_cast<TfrmDetailEtatsAnnexesAttente*>(QApplication::activeModalWidget())) f(*d);
    });
}

// Sets up lines that differ in the one respect each is meant to test (account, posting,
// establishment, kind of receipt), so that a wrong filter shows in the count and in the total.
class ListeAttente : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerRegie();
        // Posted receipts of the college (two), one not yet posted, one of the agency, and a posted
        // régisseur receipt of the college's cash office with its journal 7.
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                           "TIREUR, DATE_SAISIE, DATE_VALIDATION) VALUES "
                           "(995001, 1, 2, %1, 'DUPONT', '2018-02-15', '2018-02-16'), "
                           "(995002, 2, 2, %1, 'MARTIN', '2018-03-01', '2018-03-02'), "
                           "(995003, 3, 2, %1, 'DURAND', '2018-03-05', NULL), "
                           "(995004, 4, 1, %1, 'BERNARD', '2018-03-05', '2018-03-06')")
                .arg(kBanque));
        // The amounts tell the lines apart in a total. For the college and the liaison account, 12
        // and 30.5 count; 7 is on another account, 100 is on a receipt without a validation date
        // and 99 belongs to the agency.
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, COMPTE_CG_ID, "
                           "MONTANT, REFERENCE, FICHE_ETAB_ID) VALUES "
                           "(995001, 995001, %1, 12, 'VOYAGE', '1'), (995002, 995002, %1, 30.5, 'CANTINE', '1'), "
                           "(995003, 995002, %2, 7, 'FRAIS', '1'), (995004, 995003, %1, 100, 'PAS VALIDE', '1'), "
                           "(995005, 995004, %1, 99, 'AGENCE', '1')")
                .arg(kLiaison)
                .arg(kCreances));
        // The journal number 7 is expected in the "Régie" column of the receipt inserted next.
        Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL) "
                           "VALUES (991001, 991001, 7)"));
        // Its number, 12, differs from the 5 of its line, so a grid that mixed up number and
        // amount would be noticed.
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, COMPTE_CG_ID, "
                           "NUMERO, TIREUR, DATE_SAISIE, DATE_VALIDATION) VALUES (995005, 991001, 2, %1, 12, 'REGIE', "
                           "'2018-02-20', '2018-02-21')")
                .arg(kCaisse));
        // Linked through ENCAISSEMENT_VAVUV_ID instead of ENCAISSEMENT_COMPTABLE_ID; the list has
        // to gather both kinds of receipt.
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, COMPTE_CG_ID, "
                           "MONTANT, REFERENCE, FICHE_ETAB_ID) VALUES (995006, 995005, %1, 5, 'REGIE', '1')")
                .arg(kLiaison));
        qor::SetDmMain(poste.dm.get());
    }
    // dmMain() is reset before the fixture destroys poste, to which it points.
    void TearDown() override {
        qor::SetDmMain(nullptr);
        NettoyerRegie();
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_COMPTABLES"));
    }
    // A failed ASSERT returns from this helper only; the test that called it goes on.
    static void choisirCollege(TfrmVisuEtatsAnnexesAttente& w) {
        const int i = w.cbEtablissement->findText(QStringLiteral("0750002B - COLLEGE VOLTAIRE"));
        ASSERT_GE(i, 0);
        w.cbEtablissement->setCurrentIndex(i);
        ASSERT_EQ(w.EtablissementChoisi(), QStringLiteral("0750002B"));
    }
    // If the entry is missing, findText gives -1, no account is chosen and the assertion below
    // reports it.
    static void choisirLiaison(TfrmVisuEtatsAnnexesAttente& w) {
        w.cbCompteLiaison->setCurrentIndex(w.cbCompteLiaison->findText(QStringLiteral("4632 - Liaison")));
        ASSERT_EQ(w.CompteChoisi(), kLiaison);
    }
    // Reads through the grid's model, so the tests compare the formatted text the user sees, not
    // the database value.
    static QString cellule(TfrmVisuEtatsAnnexesAttente& w, int ligne, int colonne) {
        return w.dsGrilleVisu->data(w.dsGrilleVisu->index(ligne, colonne)).toString();
    }
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

// Follows the grid through three states: an establishment without an account, both chosen, then
// another establishment, which has to drop the account.
TEST_F(ListeAttente, GridOfTheEstablishmentAndAccountWithItsTotal) {
    TfrmVisuEtatsAnnexesAttente w;
    w.SetFormMode(qor::fmReadWrite);
    choisirCollege(w);
    // No account chosen yet: an empty grid, Actualiser only.
    EXPECT_EQ(w.cbCompteLiaison->count(), 2);
    EXPECT_FALSE(w.CompteChoisi());
    EXPECT_EQ(w.Module().qrGrilleVisu.RecordCount(), 0);
    EXPECT_FALSE(w.ActionModifier->isEnabled());
    EXPECT_TRUE(w.ActionActualiser->isEnabled());

    choisirLiaison(w);
    auto& q = w.Module().qrGrilleVisu;
    ASSERT_EQ(q.RecordCount(), 3);  // the unposted receipt's line and the other account's are left out
    // 12 + 30.5 from the accounting receipts and 5 from the régisseur's.
    EXPECT_EQ(w.nbcTotal->GetValue(), qor::Currency::fromDouble(47.5));
    EXPECT_TRUE(w.ActionModifier->isEnabled());
    EXPECT_TRUE(w.ActionVisualiser->isEnabled());
    // The line is looked up by its id, so the test does not depend on the order of the list. RecNo
    // counts from 1 and the model's rows from 0, hence the subtraction.
    ASSERT_TRUE(q.Locate(QStringLiteral("LIGNE_ENCAISSEMENT_ID"), qor::db::Value(995001LL)));
    const int r = q.RecNo() - 1;
    EXPECT_EQ(cellule(w, r, 1), QStringLiteral("0750002B"));
    EXPECT_EQ(cellule(w, r, 4), QStringLiteral("15/02/18"));
    EXPECT_EQ(cellule(w, r, 5), qor::MontantToStr(qor::Currency::fromDouble(12)));
    EXPECT_EQ(cellule(w, r, 6), QStringLiteral("VOYAGE"));
    EXPECT_EQ(cellule(w, r, 8), QString());  // an accounting receipt has no "Régie"
    ASSERT_TRUE(q.Locate(QStringLiteral("LIGNE_ENCAISSEMENT_ID"), qor::db::Value(995006LL)));
    EXPECT_EQ(cellule(w, q.RecNo() - 1, 8), QString::fromUtf8("4632 - JD N° 7"));
    // The number of the receipt; the amount of this line is 5.
    EXPECT_EQ(cellule(w, q.RecNo() - 1, 3), QStringLiteral("12"));

    // Another establishment: its accounts, none chosen, an empty grid.
    w.cbEtablissement->setCurrentIndex(w.cbEtablissement->findText(QStringLiteral("0750001A - LYCEE AGENCE")));
    // The agency's only line is the one of 99, so a single account is offered, and even then it is
    // not chosen by itself.
    EXPECT_EQ(w.cbCompteLiaison->count(), 1);
    EXPECT_FALSE(w.CompteChoisi());
    EXPECT_EQ(q.RecordCount(), 0);
}

// Types real keys into the line edit, so they pass through eventFilter and taperCompte as a user's
// would.
TEST_F(ListeAttente, AccountTypedInChoosesTheFirstEntryItBegins) {
    TfrmVisuEtatsAnnexesAttente w;
    w.SetFormMode(qor::fmReadWrite);
    choisirCollege(w);
    QLineEdit* e = w.cbCompteLiaison->lineEdit();
    // Both accounts begin with "4"; the first in the list is taken, with its single line of 7. The
    // rest of the entry, "1191 - Frais", is left selected.
    QTest::keyClicks(e, QStringLiteral("4"));
    EXPECT_EQ(w.cbCompteLiaison->currentText(), QStringLiteral("41191 - Frais"));
    EXPECT_EQ(w.Module().qrGrilleVisu.RecordCount(), 1);
    // Replaces the selected end, so the search is for "46" and moves on to the other account, with
    // its three lines.
    QTest::keyClicks(e, QStringLiteral("6"));
    EXPECT_EQ(w.cbCompteLiaison->currentText(), QStringLiteral("4632 - Liaison"));
    EXPECT_EQ(e->selectedText(), QStringLiteral("32 - Liaison"));
    EXPECT_EQ(w.Module().qrGrilleVisu.RecordCount(), 3);
    // One Backspace clears the whole account, not just the last character, and the grid empties
    // with it.
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(w.cbCompteLiaison->currentText(), QString());
    EXPECT_EQ(w.Module().qrGrilleVisu.RecordCount(), 0);
}

// Stores a text, reads it back through "Visualiser", then has the line printed elsewhere and tries
// to modify it again.
TEST_F(ListeAttente, ZoneLibreStoredFromTheDetailThenAPrintedLineLeaves) {
    TfrmVisuEtatsAnnexesAttente w;
    w.SetFormMode(qor::fmReadWrite);
    choisirCollege(w);
    choisirLiaison(w);
    // "Modifier" works on the current line, so 995002 is made current first.
    w.Positionner(995002);
    QString titre;
    surDetail([&titre](TfrmDetailEtatsAnnexesAttente& d) {
        titre = d.windowTitle();
        d.edZoneLibre->setText(QStringLiteral("Repas de mars"));
        d.boutons->button(QDialogButtonBox::Ok)->click();
    });
    w.ActionModifier->trigger();
    EXPECT_EQ(titre, QString::fromUtf8("Modification de l'état annexe en attente"));
    // The "N" shows that storing the text does not mark the line as printed: it goes on waiting.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(LIBELLE_ETAT_ANNEXE, '/', EDITION_ETAT_ANNEXE) FROM LIGNES_ENCAISSEMENTS "
                                   "WHERE LIGNE_ENCAISSEMENT_ID = 995002")),
              QStringLiteral("Repas de mars/N"));
    EXPECT_FALSE(poste.dm->InTransaction());
    // The line still waits, stays current, and its detail shows the text.
    ASSERT_EQ(w.Module().qrGrilleVisu.RecordCount(), 3);
    // The list was read again when the dialog closed, and the same line must still be current
    // afterwards.
    EXPECT_EQ(w.GetIdCourant(), 995002);
    QString lu;
    // "Visualiser" is left through reject(), since the callback has to end the modal dialog.
    surDetail([&lu](TfrmDetailEtatsAnnexesAttente& d) {
        lu = d.edZoneLibre->text();
        d.reject();
    });
    w.ActionVisualiser->trigger();
    EXPECT_EQ(lu, QStringLiteral("Repas de mars"));

    // Printed by another workstation meanwhile: 219, and the list loses it.
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET EDITION_ETAT_ANNEXE = 'O' WHERE LIGNE_ENCAISSEMENT_ID = 995002"));
    // No surDetail this time: the detail is not shown, and the message box is the only thing to
    // answer.
    boite.QueueAnswer(qor::mrOk);
    w.ActionModifier->trigger();
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(219));
    ASSERT_EQ(w.Module().qrGrilleVisu.RecordCount(), 2);
    EXPECT_FALSE(w.Module().qrGrilleVisu.Locate(QStringLiteral("LIGNE_ENCAISSEMENT_ID"), qor::db::Value(995002LL)));
    // Another line becomes current in place of the one that left.
    EXPECT_GT(w.GetIdCourant(), 0);
    // 47.5 less the 30.5 of the printed line.
    EXPECT_EQ(w.nbcTotal->GetValue(), qor::Currency::fromDouble(17));
}

// Another workstation stores its own text on the line while this one's detail is open: this OK is
// refused with the concurrency message, writes nothing and leaves the dialog open for Cancel.
TEST_F(ListeAttente, ZoneLibreOverAnotherWorkstationsTextIsRefused) {
    TfrmVisuEtatsAnnexesAttente w;
    w.SetFormMode(qor::fmReadWrite);
    choisirCollege(w);
    choisirLiaison(w);
    w.Positionner(995002);
    // A second data module plays the other workstation.
    Poste autre;
    bool resteOuvert = false;
    // Capturing by reference is sound because trigger() returns only after the dialog has closed,
    // while these variables still exist.
    surDetail([&](TfrmDetailEtatsAnnexesAttente& d) {
        d.edZoneLibre->setText(QStringLiteral("Repas de mars"));
        TdmEtatsAnnexesAttente b(*autre.dm, College());
        qor::EmpreinteEnregistrement e;
        // The other side takes its own fingerprint and stores its text with it. The fingerprint
        // held by the open dialog predates that write, so its OK no longer matches the record.
        ASSERT_TRUE(b.RechercherDonneesDetail(995002, &e));
        ASSERT_TRUE(b.MettreAJourZoneLibre(995002, QStringLiteral("Texte de l'autre"), e));
        boite.QueueAnswer(qor::mrOk);
        d.boutons->button(QDialogButtonBox::Ok)->click();
        // Noted inside the callback, because after reject() the dialog is hidden in any case.
        resteOuvert = d.isVisible();
        d.reject();
    });
    w.ActionModifier->trigger();
    EXPECT_TRUE(resteOuvert);
    EXPECT_EQ(boite.Last().text, qor::EEnregistrementModifie::Texte());
    // The first text stored is kept whole, and the line is still waiting.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(LIBELLE_ETAT_ANNEXE, '/', EDITION_ETAT_ANNEXE) FROM LIGNES_ENCAISSEMENTS "
                                   "WHERE LIGNE_ENCAISSEMENT_ID = 995002")),
              QStringLiteral("Texte de l'autre/N"));
    EXPECT_FALSE(poste.dm->InTransaction());
}

// Checks the read-only rule in two places: what the window offers, and what the detail does when
// its OK is pressed all the same.
TEST_F(ListeAttente, ReadOnlyUserViewsAndCannotStore) {
    TfrmVisuEtatsAnnexesAttente w;
    w.SetFormMode(qor::fmReadOnly);
    choisirCollege(w);
    choisirLiaison(w);
    w.Positionner(995001);
    EXPECT_FALSE(w.ActionModifier->isVisible());
    EXPECT_TRUE(w.ActionVisualiser->isVisible());
    EXPECT_TRUE(w.ActionVisualiser->isEnabled());
    // Both start at the opposite of the expected value, so the test fails if the callback never
    // runs.
    bool okVisible = true, lectureSeule = false;
    QString titre;
    surDetail([&](TfrmDetailEtatsAnnexesAttente& d) {
        titre = d.windowTitle();
        okVisible = d.boutons->button(QDialogButtonBox::Ok)->isVisible();
        lectureSeule = d.edZoneLibre->isReadOnly();
        // A read-only line edit still accepts text set by the code, so the click below tests the
        // refusal to store and not merely the locked field.
        d.edZoneLibre->setText(QStringLiteral("Interdit"));
        d.boutons->button(QDialogButtonBox::Ok)->click();  // even forced, a view stores nothing
        d.reject();
    });
    // Called directly, because the "Modifier" action is hidden and disabled for this user.
    w.ActionModifierExecute();  // the double click falls back to Visualiser
    EXPECT_EQ(titre, QString::fromUtf8("Visualisation de l'état annexe en attente"));
    EXPECT_FALSE(okVisible);
    EXPECT_TRUE(lectureSeule);
    // Neither "Interdit" nor any other text has reached the line.
    EXPECT_EQ(Texte(QStringLiteral("SELECT LIBELLE_ETAT_ANNEXE FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = 995001")),
              QString());
}

}  // namespace
