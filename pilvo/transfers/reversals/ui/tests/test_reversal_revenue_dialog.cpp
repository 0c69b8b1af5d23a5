// The entry dialog of a definitive revenue on a reversal revenue order of 80, driven as a user does:
// the debtor's name completed from its beginning, the amounts as a table of cases (within the order,
// beyond it with both warnings, a remainder with more decimals than the exercise's), a zero refused,
// OK waiting for an order when the debtor is cleared; the list adding, deleting through the dialog
// (the realised amount restored) and an entry put on a revenue order meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTreeWidget>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/transfers/reversals/reversal_reception.h"
#include "pilvo/transfers/reversals/tests/support_reversals.h"
#include "pilvo/transfers/reversals/ui/reversal_revenue_dialog.h"
#include "pilvo/transfers/reversals/ui/reversal_revenue_window.h"
#include "pilvo/transfers/reversals/ui/tests/support_reception.h"
#include "platform/report/report.h"

using namespace reversals_test;
using namespace qor::pilvo::reversals;
using qor::Currency;

namespace {

// Enters definitive revenues against one received reversal revenue order and checks the lines
// stored, the realised amount on the order and the warnings shown. The fixture supplies an order
// of 80 for one debtor and a second activity, 0PEXP, which takes what goes beyond the order.
// Saisir plays a whole entry from the debtor's first letters to OK, and the list test reuses it as
// the list's detail callback. Results come back from SQL as text with four decimals, such as
// "50.0000", so amounts are compared exactly.
Currency M(const char* v) { return Currency::parseDecimal(QString::fromLatin1(v)).value(); }

// The lines go first: they are tied to the establishment only through their entry, so once the
// entries were deleted the join would find none of them. The order's realised amount is not
// touched here; a test that enters several revenues resets it itself.
void Nettoyer() {
    Sql("DELETE RI FROM RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
        "WHERE RS.ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = '0750047X'");
}

// Reads a single value, which holds because the received set has one revenue order for the
// establishment.
QString Realise() { return Texte("SELECT MONTANT_REALISE FROM RECETTES_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"); }
long long Recettes() { return Entier("SELECT COUNT(*) FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = '0750047X'"); }
// One text for all the lines of the establishment, sorted by DEPASSEMENT so that the part within
// the order precedes the part beyond it: 90 on an order of 80 gives "0PAR- 80.0000; 0PEXP
// 10.0000".
QString Lignes() {
    return Texte("SELECT GROUP_CONCAT(CONCAT(A.CODE, ' ', RI.MONTANT) ORDER BY RI.DEPASSEMENT SEPARATOR '; ') FROM "
                 "RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID JOIN "
                 "IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                 "WHERE RS.ETABLISSEMENT_ID = '0750047X'");
}

class SaisieRecExtourne : public ExtourneRecue {
  protected:
    // The leading :: is needed: without it the name would find this member again and recurse
    // without end.
    void Nettoyer() override { ::Nettoyer(); }
    void Completer() override {
        // The activity on which the amount beyond the order is expected, as in "0PEXP 10.0000".
        Sql("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (947404, '0750047X', '0PEXP', 'P')");
    }
    // One revenue order of 80. Its debtor begins with the letters that Saisir types, and "Cantine"
    // must turn up as the entry's reference once the order is chosen.
    Jeu JeuRecu() override {
        Jeu j;
        j.prev = {Prev("RC", "70947", {{"FGRSOC", QStringLiteral("FAMILLE 947")}, {"BORD", QStringLiteral("3")},
                                       {"NORD", QStringLiteral("7")}, {"TRREF", QStringLiteral("Cantine")},
                                       {"MONTANT", QStringLiteral("80")}})};
        return j;
    }
    std::unique_ptr<TfrmDetailRecettesExtourne> Dialogue(int mode) {
        return std::make_unique<TfrmDetailRecettesExtourne>(*poste.dm, Etablissement(), restrictions, mode);
    }
    // A new entry typed: the debtor's first letters, the first order, the amount; then OK.
    std::unique_ptr<TfrmDetailRecettesExtourne> Saisir(const char* montant) {
        auto f = Dialogue(TfrmDetailRecettesExtourne::mCreation);
        // -1 and an empty list line: a creation has no entry to load. OK stays disabled until an
        // order is chosen.
        EXPECT_TRUE(f->Preparer(-1, {}));
        EXPECT_FALSE(f->btOK->isEnabled());
        // Typed in lower case, and completed all the same to the debtor's full name in capitals.
        f->cbDebiteurs->setEditText(QStringLiteral("fam"));
        f->cbDebiteursChange(QStringLiteral("fam"));
        EXPECT_EQ(f->cbDebiteurs->currentText(), QStringLiteral("FAMILLE 947"));
        EXPECT_EQ(f->cbRecExtourne->count(), 1);
        f->cbRecExtourne->setCurrentIndex(0);
        f->cbRecExtourneChange();
        EXPECT_TRUE(f->btOK->isEnabled());
        EXPECT_EQ(f->edReferences->text(), QStringLiteral("Cantine"));
        f->edMontant->SetValue(M(montant));
        f->edMontantExit();
        f->btOkClick();
        // Handed back after OK, so that callers can still read its result, its lines and the entry
        // it saved.
        return f;
    }
    // The entry's reference, number of documents and amount as the base holds them now, in the
    // place of the row a list would pass to Preparer. An amount that does not parse becomes zero.
    qor::pilvo::LigneListe Ligne() {
        return {Texte("SELECT REFERENCE FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = '0750047X'"),
                static_cast<int>(Entier("SELECT NB_PIECES FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = '0750047X'")),
                Currency::parseDecimal(Texte("SELECT MONTANT FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = '0750047X'"))
                    .value_or(Currency())};
    }
};

}  // namespace

TEST_F(SaisieRecExtourne, AmountsBecomeLinesAsCases) {
    // Each case gives the order's amount, the amount typed, then what must follow. In the second,
    // 90 on an order of 80 splits into 80 and 10, the realised amount stops at 80, and both
    // warnings are shown.
    const struct {
        const char* montantOrdre;
        const char* montant;
        std::vector<QString> messages;  // the warnings OK shows
        int lignesAffichees;
        const char* lignes;
        const char* realise;
    } cas[] = {
        {"80", "50", {}, 1, "0PAR- 50.0000", "50.0000"},
        {"80", "90", {TexteDepassementRecette(), TextePrevisionsDepassees()}, 2, "0PAR- 80.0000; 0PEXP 10.0000", "80.0000"},
        // The remainder 10.0051 typed as 10.01: realised whole, never beyond, nothing to tell.
        {"10.0051", "10.01", {}, 2, "0PAR- 10.0051; 0PEXP 0.0049", "10.0051"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.montant);
        // Lignes() and Recettes() read the whole establishment, so the previous case's entry must
        // go; the update after it makes the order's full amount available again.
        Nettoyer();
        Sql(QStringLiteral("UPDATE RECETTES_EXTOURNES SET MONTANT_REALISE = 0, MONTANT = %1 WHERE ETABLISSEMENT_ID = "
                           "'0750047X'")
                .arg(QString::fromLatin1(c.montantOrdre)));
        box.Clear();
        for (std::size_t i = 0; i < c.messages.size(); ++i) box.QueueAnswer(qor::mrOk);
        auto f = Saisir(c.montant);
        EXPECT_EQ(f->result(), QDialog::Accepted);
        EXPECT_EQ(f->CadreImputation->Liste()->topLevelItemCount(), c.lignesAffichees);
        // Fatal on a mismatch, since the loop below indexes both lists by the same position.
        ASSERT_EQ(box.Messages().size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(box.Messages()[i].text, c.messages[i]);
        EXPECT_EQ(Lignes(), QString::fromLatin1(c.lignes));
        EXPECT_EQ(Realise(), QString::fromLatin1(c.realise));
    }
    // A picture is saved only when the variable names a folder; it replays the case of 90 on 80,
    // hence the reset and the two answers.
    if (!qEnvironmentVariableIsEmpty("QOR_SCREENSHOTS")) {
        Nettoyer();
        Sql("UPDATE RECETTES_EXTOURNES SET MONTANT_REALISE = 0, MONTANT = 80 WHERE ETABLISSEMENT_ID = '0750047X'");
        box.QueueAnswer(qor::mrOk);
        box.QueueAnswer(qor::mrOk);
        auto f = Saisir("90");
        f->show();
        f->grab().save(QDir(qEnvironmentVariable("QOR_SCREENSHOTS")).filePath(QStringLiteral("rec_extourne.png")));
    }
}

TEST_F(SaisieRecExtourne, RefusalsAndTheDebtorCleared) {
    box.QueueAnswer(qor::mrOk);
    auto f = Saisir("0");
    // The refusal does not accept the dialog, and the rest of the test goes on with this same one.
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(box.Last().text, TexteMontantRecetteNonPositif());
    EXPECT_EQ(Recettes(), 0);

    // A name matching no debtor: no order, OK disabled until one is chosen again.
    f->cbDebiteurs->setEditText(QStringLiteral("xyz"));
    f->cbDebiteursChange(QStringLiteral("xyz"));
    EXPECT_EQ(f->cbRecExtourne->count(), 0);
    EXPECT_FALSE(f->cbRecExtourne->isEnabled());
    EXPECT_FALSE(f->btOK->isEnabled());
    EXPECT_FALSE(f->gbDefinitive->isEnabled());
    // The debtor's name alone is not enough: the orders are listed again, but OK waits until one
    // of them is chosen.
    f->cbDebiteursChange(QStringLiteral("FAM"));
    EXPECT_FALSE(f->btOK->isEnabled());
    f->cbRecExtourne->setCurrentIndex(0);
    f->cbRecExtourneChange();
    EXPECT_TRUE(f->btOK->isEnabled());
}

// One entry goes through the whole test: created at 50, modified to 70, put on a revenue order and
// taken off it, then deleted. The order's realised amount follows: 50, 70, 0.
TEST_F(SaisieRecExtourne, ListAddsModifiesDeletesAndMeetsChangesMeanwhile) {
    TfrmVisuRecettesExtourne w(*poste.dm, Etablissement(), restrictions);
    w.SetFormMode(qor::fmReadWrite);
    w.RefreshData();
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);
    // Stands in for the modal dialog. The list gets the new entry's id through `nouvelId` and uses
    // it to make that row the current one, which GetIdCourant shows below.
    w.SetDetail([&](int mode, std::int64_t, std::int64_t& nouvelId, const qor::pilvo::LigneListe&) {
        EXPECT_EQ(mode, TfrmDetailRecettesExtourne::mCreation);
        auto f = Saisir("50");
        nouvelId = f->Recette().ID().toLongLong();
        return f->result();
    });
    w.ActionAjouter->trigger();
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    const long long id = Entier("SELECT RECETTE_SAISIE_ID FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = '0750047X'");
    EXPECT_EQ(w.GetIdCourant(), id);
    EXPECT_EQ(Realise(), QStringLiteral("50.0000"));
    int imprimes = 0;
    // Counts the reports instead of opening a preview.
    w.SetApercu([&](qor::report::Report&) { ++imprimes; });
    w.ActionImprimer->trigger();
    EXPECT_EQ(imprimes, 1);

    // Modified from 50 to 70 in the dialog.
    auto m = Dialogue(TfrmDetailRecettesExtourne::mModification);
    ASSERT_TRUE(m->Preparer(id, Ligne()));
    EXPECT_FALSE(m->cbDebiteurs->isEnabled());
    EXPECT_FALSE(m->cbRecExtourne->isEnabled());
    // The entry's own 50 counts as available while it is modified: 80 - 50 + 50 = 80.
    EXPECT_EQ(m->LResteExtourner->text(), QStringLiteral("80.00"));
    m->edMontant->SetValue(M("70"));
    m->edMontantExit();
    m->btOkClick();
    EXPECT_EQ(m->result(), QDialog::Accepted);
    // The new amount replaces the old one; adding it would have given 120.
    EXPECT_EQ(Realise(), QStringLiteral("70.0000"));

    // Put on a revenue order by another user: message 209, nothing opened.
    Sql(QStringLiteral("UPDATE RECETTES_SAISIES SET ORDRE_RECETTES_ID = 947999 WHERE RECETTE_SAISIE_ID = %1").arg(id));
    box.QueueAnswer(qor::mrOk);
    EXPECT_FALSE(Dialogue(TfrmDetailRecettesExtourne::mModification)->Preparer(id, Ligne()));
    EXPECT_EQ(box.Last().text, QStringLiteral("La recette a été éditée ! Pensez à rafraîchir votre affichage"));
    // Taken off the order again, so that the deletion below does not meet the same refusal.
    Sql(QStringLiteral("UPDATE RECETTES_SAISIES SET ORDRE_RECETTES_ID = NULL WHERE RECETTE_SAISIE_ID = %1").arg(id));

    // Deleted from the list through the dialog's deletion: the realised amount restored.
    w.SetDetail([&](int mode, std::int64_t i, std::int64_t& nouvelId, const qor::pilvo::LigneListe& ligne) {
        return TfrmDetailRecettesExtourne::ShowCreateModal(*poste.dm, Etablissement(), restrictions, mode, i, nouvelId,
                                                           ligne);
    });
    w.RefreshData();
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    // Answers the confirmation that the deletion asks for.
    box.QueueAnswer(qor::mrYes);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(Recettes(), 0);
    EXPECT_EQ(Realise(), QStringLiteral("0.0000"));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);
}

// Enter in the amount moves on with the lines built; Enter elsewhere validates as OK.
TEST_F(SaisieRecExtourne, EnterMovesOnThenValidates) {
    auto f = Dialogue(TfrmDetailRecettesExtourne::mCreation);
    ASSERT_TRUE(f->Preparer(-1, {}));
    f->show();
    f->cbDebiteursChange(QStringLiteral("FAMILLE"));
    f->cbRecExtourne->setCurrentIndex(0);
    f->cbRecExtourneChange();
    f->edMontant->setFocus();
    f->edMontant->SetValue(M("30"));
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent to the dialog and not to the field, so it is the dialog's handling of the key that is
    // tested, according to which field has the focus.
    QApplication::sendEvent(f.get(), &entree);
    EXPECT_EQ(f->CadreImputation->Liste()->topLevelItemCount(), 1);
    EXPECT_EQ(Recettes(), 0);
    // focusWidget() gives the child that last received the focus within the window, so the check
    // does not depend on the window being active.
    EXPECT_NE(f->focusWidget(), f->edMontant);
    f->edReferences->setFocus();
    // A fresh event, as the first one keeps the accepted state its handling left on it.
    QKeyEvent encore(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.get(), &encore);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(Realise(), QStringLiteral("30.0000"));
}
