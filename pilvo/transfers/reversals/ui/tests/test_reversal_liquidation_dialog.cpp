// The entry dialog of a definitive liquidation on a reversal mandate of 100, driven as a user does:
// the amounts as a table of cases (within the mandate, exactly it, beyond it on "OP-N-1"/"0CEXP"),
// a zero refused with nothing stored, the credit question cancelled then answered, the invoice
// number a dematerialising supplier needs, a modification from 100 to 60, the view mode, a
// liquidation another user deleted or mandated meanwhile; the list's Add and its print choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTreeWidget>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/shell/save_loop.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "pilvo/transfers/reversals/reversal_reception.h"
#include "pilvo/transfers/reversals/tests/support_reversals.h"
#include "pilvo/transfers/reversals/ui/reversal_liquidation_dialog.h"
#include "pilvo/transfers/reversals/ui/reversal_liquidation_window.h"
#include "pilvo/transfers/reversals/ui/tests/support_reception.h"
#include "platform/report/report.h"

using namespace reversals_test;
using namespace qor::pilvo::reversals;
using qor::Currency;

namespace {

Currency M(const char* v) { return Currency::parseDecimal(QString::fromLatin1(v)).value(); }

void Nettoyer() {
    Sql("DELETE LI FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID WHERE "
        "L.ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE LA FROM LIQUIDATIONS_AFFECTATIONS LA JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LA.LIQUIDATION_ID WHERE "
        "L.ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'");
    Sql("UPDATE MANDATS_EXTOURNES SET MONTANT_REALISE = 0 WHERE ETABLISSEMENT_ID = '0750047X'");
}

long long Liquidations() { return Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'"); }
QString Realise() { return Texte("SELECT MONTANT_REALISE FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"); }
// The stored lines, "domain/activity amount" in order, main line first.
QString Lignes() {
    return Texte("SELECT GROUP_CONCAT(CONCAT(D.CODE, '/', A.CODE, ' ', LI.MONTANT) ORDER BY LI.DEPASSEMENT SEPARATOR "
                 "'; ') FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                 "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN DOMAINES D ON D.DOMAINE_ID = "
                 "I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID WHERE L.ETABLISSEMENT_ID = '0750047X'");
}

class SaisieLiqExtourne : public ExtourneRecue {
  protected:
    void Nettoyer() override { ::Nettoyer(); }
    void Completer() override {
        Sql("UPDATE ETABLISSEMENTS SET EPCP = 'N' WHERE ETABLISSEMENT_ID = '0750047X'");
        Sql("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (947403, '0750047X', '0CEXP', 'E')");
        Sql("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, IBAN) VALUES "
            "(947501, '94751', 'PAPETERIE 947', 2, 'FR76A')");
    }
    Jeu JeuRecu() override {
        Jeu j;
        j.prev = {Prev("MD", "60947",
                       {{"FGRSOC", QStringLiteral("PAPETERIE 947")}, {"MODPAI", 2}, {"FGIBAN", QStringLiteral("FR76A")}})};
        return j;
    }

    std::unique_ptr<TfrmDetailLiqExtourne> Dialogue(int mode) {
        return std::make_unique<TfrmDetailLiqExtourne>(*poste.dm, Etablissement(), restrictions, mode);
    }
    // A new liquidation typed in the dialog: supplier, first mandate, amount, invoice; then OK.
    std::unique_ptr<TfrmDetailLiqExtourne> Saisir(const char* montant, const QString& facture = QString()) {
        auto f = Dialogue(TfrmDetailLiqExtourne::mCreation);
        EXPECT_TRUE(f->Preparer(-1, {}));
        EXPECT_FALSE(f->btOK->isEnabled());
        f->pnFournisseur->SetFournisseurId(947501);
        f->pnFournisseur->RaisonSocialeExit();
        EXPECT_EQ(f->cbMandat->count(), 1);
        f->cbMandat->setCurrentIndex(0);
        f->cbMandatChange();
        EXPECT_TRUE(f->gbDefinitive->isEnabled());
        f->edMontant->SetValue(M(montant));
        f->edMontantExit();
        f->edNoFacture->setText(facture);
        f->btOkClick();
        return f;
    }
    // The liquidation shown by the list, as its row reads.
    qor::pilvo::LigneListe Ligne() {
        return {Texte("SELECT REFERENCE FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'"),
                static_cast<int>(Entier("SELECT NB_PIECES FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'")),
                Currency::parseDecimal(Texte("SELECT SUM(LI.MONTANT) FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L "
                                             "ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID WHERE L.ETABLISSEMENT_ID = "
                                             "'0750047X'"))
                    .value_or(Currency())};
    }
    long long Id() { return Entier("SELECT LIQUIDATION_ID FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'"); }
};

}  // namespace

TEST_F(SaisieLiqExtourne, AmountsBecomeLinesAsCases) {
    const struct {
        const char* montant;
        std::vector<int> reponses;  // the answers to the questions OK meets
        int lignesAffichees;
        const char* lignes;
        const char* realise;
    } cas[] = {
        {"60", {}, 1, "OP-N-1/0CAP- 60.0000", "60.0000"},
        {"100", {}, 1, "OP-N-1/0CAP- 100.0000", "100.0000"},
        // Beyond the mandate: told, then the credit of the current budget's line is passed.
        {"120", {qor::mrOk, qor::mrOk}, 2, "OP-N-1/0CAP- 100.0000; OP-N-1/0CEXP 20.0000", "100.0000"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.montant);
        Nettoyer();
        box.Clear();
        for (int r : c.reponses) box.QueueAnswer(r);
        auto f = Saisir(c.montant);
        EXPECT_EQ(f->result(), QDialog::Accepted);
        EXPECT_EQ(f->CadreImputation->Liste()->topLevelItemCount(), c.lignesAffichees);
        EXPECT_EQ(Lignes(), QString::fromLatin1(c.lignes));
        EXPECT_EQ(Realise(), QString::fromLatin1(c.realise));
        EXPECT_EQ(box.PendingAnswers(), 0u);
        EXPECT_EQ(Texte("SELECT ORIGINE FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'"), QStringLiteral("X"));
        // Held by this pending liquidation: a new one is not offered the mandate.
        auto g = Dialogue(TfrmDetailLiqExtourne::mCreation);
        ASSERT_TRUE(g->Preparer(-1, {}));
        g->pnFournisseur->SetFournisseurId(947501);
        g->pnFournisseur->RaisonSocialeExit();
        EXPECT_EQ(g->cbMandat->count(), 0);
    }
    if (!qEnvironmentVariableIsEmpty("QOR_SCREENSHOTS")) {
        Nettoyer();
        box.QueueAnswer(qor::mrOk);
        box.QueueAnswer(qor::mrCancel);
        auto f = Saisir("120");
        f->show();
        f->grab().save(QDir(qEnvironmentVariable("QOR_SCREENSHOTS")).filePath(QStringLiteral("liq_extourne.png")));
    }
}

TEST_F(SaisieLiqExtourne, RefusalsStoreNothingAndKeepTheEntry) {
    // Zero: message 181, the dialog stays open.
    box.QueueAnswer(qor::mrOk);
    auto f = Saisir("0");
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(box.Last().text, TexteMontantNonPositif());
    EXPECT_EQ(Liquidations(), 0);

    // The credit question cancelled: nothing stored; OK again builds the lines again and asks again.
    box.Clear();
    box.QueueAnswer(qor::mrOk);
    box.QueueAnswer(qor::mrCancel);
    auto g = Saisir("120");
    EXPECT_NE(g->result(), QDialog::Accepted);
    EXPECT_EQ(box.Last().text, TexteCreditDepasse());
    EXPECT_EQ(Liquidations(), 0);
    EXPECT_EQ(Realise(), QStringLiteral("0.0000"));
    box.QueueAnswer(qor::mrOk);
    box.QueueAnswer(qor::mrOk);
    g->btOkClick();
    EXPECT_EQ(g->result(), QDialog::Accepted);
    EXPECT_EQ(Lignes(), QStringLiteral("OP-N-1/0CAP- 100.0000; OP-N-1/0CEXP 20.0000"));
    EXPECT_EQ(Realise(), QStringLiteral("100.0000"));
}

TEST_F(SaisieLiqExtourne, DematerialisingSupplierNeedsAnInvoiceNumber) {
    Sql("UPDATE FOURNISSEURS SET DEMATERIALISE = 'O' WHERE FOURNISSEUR_ID = 947501");
    box.QueueAnswer(qor::mrOk);
    auto f = Saisir("50", QStringLiteral("   "));
    EXPECT_TRUE(f->pnFournisseur->GetDematerialise());
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(box.Last().text, TexteNoFactureDemat());
    EXPECT_EQ(Liquidations(), 0);
    f->edNoFacture->setText(QStringLiteral("F-947"));
    f->btOkClick();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(Texte("SELECT CONCAT(NO_FACTURE, ' ', DEMATERIALISE) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = "
                    "'0750047X'"),
              QStringLiteral("F-947 O"));
}

// "Détail" shows the chosen supplier's card (in view for a user without the suppliers' right); once
// it closes the panel still offers only the suppliers of the reversal mandates and keeps its choice.
TEST_F(SaisieLiqExtourne, DetailShowsTheSupplierAndThePanelKeepsToTheReversalSuppliers) {
    Sql("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID) VALUES "
        "(947502, '94752', 'LIBRAIRIE SANS MANDAT 947', 2)");
    auto f = Dialogue(TfrmDetailLiqExtourne::mCreation);
    ASSERT_TRUE(f->Preparer(-1, {}));
    f->pnFournisseur->SetFournisseurId(947501);
    f->pnFournisseur->RaisonSocialeExit();
    const int offerts = f->pnFournisseur->RaisonSociale->count();
    QString fiche;
    int dialogues = 0;
    const auto precedent = qor::SetExecuteurDialogue([&](QDialog& d) {
        ++dialogues;
        if (auto* s = qobject_cast<qor::pilvo::suppliers::TfrmDetailFournisseur*>(&d)) fiche = s->edNoFournisseur->text();
        return static_cast<int>(QDialog::Accepted);
    });
    f->pnFournisseur->Detail->click();
    qor::SetExecuteurDialogue(precedent);
    EXPECT_EQ(dialogues, 1);
    EXPECT_TRUE(fiche.startsWith(QStringLiteral("94751"))) << fiche.toStdString();
    EXPECT_EQ(f->pnFournisseur->RaisonSociale->count(), offerts);
    EXPECT_EQ(f->pnFournisseur->RaisonSociale->findText(QStringLiteral("LIBRAIRIE SANS MANDAT 947"), Qt::MatchStartsWith), -1);
    EXPECT_EQ(f->pnFournisseur->GetFournisseurId(), 947501);
    EXPECT_EQ(f->cbMandat->count(), 1);
}

TEST_F(SaisieLiqExtourne, ModificationViewAndChangesMeanwhile) {
    ASSERT_EQ(Saisir("100")->result(), QDialog::Accepted);
    const long long id = Id();

    // Modified from 100 to 60: the mandate is realised by 60.
    auto f = Dialogue(TfrmDetailLiqExtourne::mModification);
    ASSERT_TRUE(f->Preparer(id, Ligne()));
    EXPECT_FALSE(f->gbMandat->isEnabled());
    EXPECT_EQ(f->edMontant->GetValue(), M("100"));
    EXPECT_EQ(f->LResteExtourner->text(), QStringLiteral("100.00"));
    EXPECT_EQ(f->CadreImputation->Liste()->topLevelItemCount(), 1);
    f->edMontant->SetValue(M("60"));
    f->edMontantExit();
    f->btOkClick();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(Lignes(), QStringLiteral("OP-N-1/0CAP- 60.0000"));
    EXPECT_EQ(Realise(), QStringLiteral("60.0000"));

    // View: nothing to change, OK hidden, "&Fermer".
    auto v = Dialogue(TfrmDetailLiqExtourne::mVisualisation);
    ASSERT_TRUE(v->Preparer(id, Ligne()));
    EXPECT_FALSE(v->btOK->isVisibleTo(v.get()));
    EXPECT_EQ(v->btAnnuler->text(), QStringLiteral("&Fermer"));
    EXPECT_FALSE(v->edMontant->isEnabled());
    EXPECT_EQ(v->edMontant->GetValue(), M("60"));

    // The list row is older than the base: the user may see the new values or not.
    qor::pilvo::LigneListe ancienne = Ligne();
    ancienne.montant = M("100");
    box.QueueAnswer(qor::mrNo);
    EXPECT_FALSE(Dialogue(TfrmDetailLiqExtourne::mModification)->Preparer(id, ancienne));
    // As the user reads it: a non-breaking space before the question mark.
    EXPECT_EQ(box.Last().text.toStdString(),
              "La liquidation a été modifiée ! Voulez-vous éditer ses nouvelles valeurs\u00A0?");

    // Mandated, then deleted, by another user after the list was read.
    const struct {
        const char* sql;
        const char* message;
    } cas[] = {{"UPDATE LIQUIDATIONS SET MANDAT_ID = 947999 WHERE ETABLISSEMENT_ID = '0750047X'",
                "La liquidation a été mandatée ! Pensez à rafraîchir votre affichage"},
               {"DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID IN (SELECT LIQUIDATION_ID FROM LIQUIDATIONS "
                "WHERE ETABLISSEMENT_ID = '0750047X')",
                "La liquidation a été supprimée ! Pensez à rafraîchir votre affichage"}};
    const qor::pilvo::LigneListe ligne = Ligne();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.message);
        Sql(QString::fromUtf8(c.sql));
        box.QueueAnswer(qor::mrOk);
        EXPECT_FALSE(Dialogue(TfrmDetailLiqExtourne::mModification)->Preparer(id, ligne));
        EXPECT_EQ(box.Last().text, QString::fromUtf8(c.message));
    }
}

TEST_F(SaisieLiqExtourne, ListAddsShowsTheNewOneAndAsksThePrintChoice) {
    Sql("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750047X'");
    TfrmVisuLiqExtourne w(*poste.dm, Etablissement(), restrictions);
    w.SetFormMode(qor::fmReadWrite);
    w.RefreshData();
    EXPECT_TRUE(w.ActionAjouter->isVisible() && w.ActionAjouter->isEnabled());
    EXPECT_FALSE(w.ActionModifier->isEnabled());
    int modes = -1;
    w.SetDetail([&](int mode, std::int64_t, std::int64_t& nouvelId, const qor::pilvo::LigneListe&) {
        modes = mode;
        auto f = Saisir("100");
        nouvelId = f->Liquidation().ID().toLongLong();
        return f->result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(modes, TfrmDetailLiqExtourne::mCreation);
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    EXPECT_EQ(w.GetIdCourant(), Id());
    EXPECT_TRUE(w.ActionModifier->isEnabled() && w.ActionVisualiser->isEnabled());

    // On the procurement nomenclature the choice comes first; cancelled, nothing is printed.
    int choix = 0, imprimes = 0;
    w.SetApercu([&](qor::report::Report&) { ++imprimes; });
    w.SetChoixImpression([&] { return ++choix == 1 ? -1 : 0; });
    w.ActionImprimer->trigger();
    EXPECT_EQ(imprimes, 0);
    w.ActionImprimer->trigger();
    EXPECT_EQ(choix, 2);
    EXPECT_EQ(imprimes, 1);
}

// Two users realise the mandate at once: the one who saves second meets the conflict on each of the
// three attempts, is told, keeps the dialog open with what was typed, and nothing of his is stored.
TEST_F(SaisieLiqExtourne, TwoUsersAtOnce) {
    Poste autre;
    auto b = std::make_unique<TfrmDetailLiqExtourne>(*autre.dm, Etablissement(), restrictions,
                                                     TfrmDetailLiqExtourne::mCreation);
    ASSERT_TRUE(b->Preparer(-1, {}));
    b->pnFournisseur->SetFournisseurId(947501);
    b->pnFournisseur->RaisonSocialeExit();
    ASSERT_EQ(b->cbMandat->count(), 1);
    b->cbMandat->setCurrentIndex(0);
    b->cbMandatChange();
    b->edMontant->SetValue(M("40"));
    b->edMontantExit();

    ASSERT_EQ(Saisir("60")->result(), QDialog::Accepted);
    box.Clear();
    box.QueueAnswer(qor::mrOk);
    b->btOkClick();
    EXPECT_NE(b->result(), QDialog::Accepted);
    EXPECT_EQ(box.Last().text.toStdString(), qor::pilvo::TexteSauvegardeImpossible().toStdString());
    EXPECT_EQ(b->edMontant->GetValue(), M("40"));
    EXPECT_EQ(b->Liquidation().ID(), QStringLiteral("-1"));
    EXPECT_EQ(Liquidations(), 1);
    EXPECT_EQ(Lignes(), QStringLiteral("OP-N-1/0CAP- 60.0000"));
    EXPECT_EQ(Realise(), QStringLiteral("60.0000"));
}
