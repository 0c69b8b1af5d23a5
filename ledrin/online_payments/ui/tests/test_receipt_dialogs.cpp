// The pending online receipt's dialogs, opened from the list window: a receipt whose lines fall short
// is refused (313) and kept until a line of the missing amount is added; the line dialog's checks
// in their order and the oldest receivable of a series proposed; an older line stays while a later
// one of its series is used; a view changes nothing; a line changed by another user is not opened.
#include <gtest/gtest.h>

#include <QApplication>

#include "db/testing/books_balanced.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_catalogue.h"
#include "framework/message_dialog.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/online_payments/tests/support_receipt_editing.h"
#include "ledrin/online_payments/ui/pending_receipts_window.h"
#include "ledrin/online_payments/ui/receipt_dialogs.h"
#include "ledrin/testing/window_test.h"
#include "platform/db/db_error.h"

using namespace online_test;
using namespace qor::ledrin::online_payments;
using qor::Currency;

namespace {

class Dialogues : public ledrin_test::FenetreSurPoste {
  protected:
    Dialogues() : FenetreSurPoste("test_receipt_dialogs") {}
    void Preparer() override { PreparerEncaissements(); }
    QString Texte(int numero) { return poste.dm->GetMessageTexte(numero); }
};

void Choisir(TfrmDetailLigneEncaissementTP& l, const char* numero) {
    l.rbAvecCreance->setChecked(true);
    l.ChoisirCreance(l.IndexCreance(QString::fromLatin1(numero)));
}

TEST_F(Dialogues, AReceiptShortOfItsAmountIsKeptUntilTheMissingLineIsAdded) {
    TfrmVisuEncaissementsTP w;
    w.SetFormMode(qor::fmReadWrite);
    ASSERT_EQ(w.cbEtablissement->count(), 1);
    EXPECT_EQ(w.cbEtablissement->currentText(), "0750002B - COLLEGE VOLTAIRE");
    w.dsGrilleVisu->Dataset()->First();  // receipt 1
    bool vu = false;
    w.executerDetail = [&](TfrmDetailEncaissementTP& d) {
        vu = true;
        EXPECT_EQ(d.lbNomEleve->text(), "DUPONT");
        ASSERT_EQ(d.Edition().lignes.size(), 2u);
        boite.QueueAnswer(qor::mrYes);
        ASSERT_TRUE(d.SupprimerLigne(1));  // the 40 without receivable
        EXPECT_EQ(d.nbcTotal->Value(), Currency::fromUnits(60));
        EXPECT_FALSE(d.Enregistrer());
        EXPECT_EQ(boite.Last().text, Texte(313));
        d.executerLigne = [&](TfrmDetailLigneEncaissementTP& l) {
            EXPECT_EQ(l.nbcMontant->Value(), Currency::fromUnits(40));  // what the receipt leaves
            Choisir(l, "E004");
            EXPECT_EQ(l.nbcResteARealiser->Value(), Currency::fromUnits(30));
            EXPECT_FALSE(l.lbPrelevement->isVisibleTo(&l));  // not a pupil's receivable
            l.nbcMontant->SetValue(Currency::fromUnits(31));
            EXPECT_FALSE(l.Valider());
            EXPECT_EQ(boite.Last().text, Texte(377));
            l.nbcMontant->SetValue(Currency::fromUnits(30));
            ASSERT_TRUE(l.Appliquer());
            EXPECT_EQ(l.cbCreance->currentText(), "E004");  // the prefix kept for the next line
            EXPECT_EQ(l.IndexCreance("E004"), -1);           // no longer offered
            Choisir(l, "E005");
            EXPECT_TRUE(l.lbPrelevement->isVisibleTo(&l));
            EXPECT_EQ(l.nbcMontant->Value(), Currency::fromUnits(10));
            ASSERT_TRUE(l.Valider());
        };
        d.AjouterLigne();
        ASSERT_EQ(d.Edition().lignes.size(), 3u);
        EXPECT_EQ(d.nbcTotal->Value(), Currency::fromUnits(100));
        EXPECT_EQ(LignesDe(1), "L1:1:A:60,L2:-:R:40");  // nothing written yet
        EXPECT_TRUE(d.Enregistrer());
    };
    w.ActionModifier->setEnabled(true);
    w.ActionModifier->trigger();
    EXPECT_TRUE(vu);
    EXPECT_EQ(LignesDe(1), "L1:1:A:60,N:4:M:30,N:5:M:10");
    EXPECT_EQ(Realises(), "1:60,2:0,4:30,7:40");
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(Dialogues, TheLineChecksInTheirOrderAndTheOldestReceivableProposed) {
    TdmEncaissementTP dm(*poste.dm, College());
    TfrmDetailEncaissementTP d(dm, QString::fromLatin1(kCollege), 1, false);
    ASSERT_TRUE(d.Pret());
    d.SupprimerLigne(1, false);
    // Line 1 pays 60 of the 100 of 01AB1_0001: its series' next one is refused, 01AB1_0001 proposed.
    TfrmDetailLigneEncaissementTP l(dm, QString::fromLatin1(kCollege), 1, d.Edition(), -1, false, Currency::fromUnits(100),
                                    QStringLiteral("41193"), QStringLiteral("DUPONT"));
    ASSERT_TRUE(l.Pret());
    EXPECT_TRUE(l.rbSansCreance->isChecked());
    EXPECT_EQ(l.cbCompte->count(), 1);  // 41194: the payment account left out
    l.nbcMontant->SetValue(Currency());
    EXPECT_FALSE(l.Valider());
    EXPECT_EQ(boite.Last().text, Texte(375));
    l.cbCompte->setCurrentIndex(0);
    EXPECT_FALSE(l.Valider());
    EXPECT_EQ(boite.Last().text, Texte(374));
    l.edReference->setText(QStringLiteral("VIREMENT"));
    EXPECT_FALSE(l.Valider());
    EXPECT_EQ(boite.Last().text, Texte(376));
    l.rbAvecCreance->setChecked(true);
    EXPECT_FALSE(l.Valider());
    EXPECT_EQ(boite.Last().text, Texte(387));
    Choisir(l, "02AB1_0001");
    EXPECT_FALSE(l.Valider());
    EXPECT_EQ(boite.Last().text, QStringLiteral("La ligne d'encaissement doit porter sur la plus ancienne créance non soldée. "
                                                "Celle-ci est proposée dans la liste."));
    EXPECT_EQ(d.Edition().lignes.size(), 1u);
    // Line 1 raised to the whole of 01AB1_0001: the next one of the series may be paid.
    d.Edition().lignes[0].montant = Currency::fromUnits(100);
    d.Edition().lignes[0].maj = LigneEncaissementTP::Maj::Modifiee;
    Choisir(l, "02AB1_0001");
    l.nbcMontant->SetValue(Currency::fromUnits(5));
    EXPECT_TRUE(l.Valider());
}

TEST_F(Dialogues, AnOlderLineStaysWhileALaterOneIsUsedAndAViewChangesNothing) {
    Sql("UPDATE LIGNES_ENCAISSEMENTS SET CREANCE_ID = 2, COMPTE_CG_ID = 990001, ETAT = 'A' WHERE LIGNE_ENCAISSEMENT_ID = 2");
    Sql("UPDATE CREANCES SET MONTANT_REALISE = 40 WHERE CREANCE_ID = 2");
    TdmEncaissementTP dm(*poste.dm, College());
    {
        TfrmDetailEncaissementTP d(dm, QString::fromLatin1(kCollege), 1, false);
        bool ouverte = false;
        d.executerLigne = [&](TfrmDetailLigneEncaissementTP&) { ouverte = true; };
        d.OuvrirLigne(0, false);
        EXPECT_FALSE(ouverte);
        EXPECT_EQ(boite.Last().text, QStringLiteral("Une créance plus récente est utilisée. Vous ne pouvez pas modifier le "
                                                    "montant de la ligne d'encaissement."));
        EXPECT_FALSE(d.SupprimerLigne(0, false));
        d.OuvrirLigne(1, false);  // the later one may change
        EXPECT_TRUE(ouverte);
    }
    {
        TfrmDetailEncaissementTP v(dm, QString::fromLatin1(kCollege), 1, true);
        EXPECT_FALSE(v.btOK->isVisibleTo(&v));
        EXPECT_EQ(v.btAnnuler->text(), "Fermer");
        EXPECT_FALSE(v.SupprimerLigne(1, false));
        v.AjouterLigne();
        EXPECT_EQ(v.Edition().lignes.size(), 2u);
        TfrmDetailLigneEncaissementTP l(dm, QString::fromLatin1(kCollege), 1, v.Edition(), 1, true, Currency::fromUnits(100),
                                        QStringLiteral("41193"), QString());
        EXPECT_FALSE(l.btOK->isVisibleTo(&l));
        EXPECT_FALSE(l.Valider());
    }
    // Another user changed line 2 meanwhile: the line is not opened.
    TfrmDetailEncaissementTP d(dm, QString::fromLatin1(kCollege), 1, false);
    Sql("UPDATE LIGNES_ENCAISSEMENTS SET MONTANT = 39 WHERE LIGNE_ENCAISSEMENT_ID = 2");
    TfrmDetailLigneEncaissementTP l(dm, QString::fromLatin1(kCollege), 1, d.Edition(), 1, false, Currency::fromUnits(100),
                                    QStringLiteral("41193"), QString());
    EXPECT_FALSE(l.Pret());
    EXPECT_EQ(boite.Last().text, Texte(240));
}

// A lock wait during the save is told in the catalogue's words; nothing is written and the dialog keeps
// its corrections for another try.
TEST_F(Dialogues, ASaveHeldByAnotherWorkstationKeepsTheCorrections) {
    TdmEncaissementTP dm(*poste.dm, College());
    TfrmDetailEncaissementTP d(dm, QString::fromLatin1(kCollege), 1, false);
    ASSERT_TRUE(d.Pret());
    const std::string avant = LignesDe(1);
    boite.QueueAnswer(qor::mrYes);
    ASSERT_TRUE(d.SupprimerLigne(1));
    d.Edition().lignes[0].montant = Currency::fromUnits(100);
    d.Edition().lignes[0].maj = LigneEncaissementTP::Maj::Modifiee;
    dm.sonde = [] { qor::db::RaiseDbError(1205, "HY000", "Lock wait timeout exceeded; try restarting transaction"); };
    EXPECT_FALSE(d.Enregistrer());
    EXPECT_EQ(boite.Last().text, Texte(qor::kMsgVerrouille));
    EXPECT_FALSE(boite.Last().text.contains(QStringLiteral("Lock wait")));
    EXPECT_EQ(LignesDe(1), avant);
    EXPECT_EQ(d.Edition().lignes.size(), 1u);
    dm.sonde = nullptr;
    EXPECT_TRUE(d.Enregistrer());
}

}  // namespace
