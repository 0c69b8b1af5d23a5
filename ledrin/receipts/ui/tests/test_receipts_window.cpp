// The receipts list: its selections keep to the pending receipts shown, the deletion refuses a receipt
// printed on a slip meanwhile and otherwise gives its amounts back, and read-only users cannot delete.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/receipts/ui/pour_ordre_windows.h"
#include "ledrin/receipts/ui/receipt_detail_window.h"
#include "ledrin/receipts/ui/receipts_window.h"

using namespace receipts_test;
using namespace qor::ledrin::receipts;

namespace {

void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_receipts_window";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class FenetreEncaissements : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        Creance(991101, "18CB200000010", 100, 40);
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                           "MONTANT, TIREUR) VALUES (991501, 1, 2, 991001, 40, 'DUPONT'), (991502, 2, 2, 991002, 15, 'MARTIN')"));
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, CREANCE_ID, "
                           "COMPTE_CG_ID, MONTANT) VALUES (991601, 991501, 991101, 991004, 40), (991602, 991502, NULL, 991003, 15)"));
        qor::SetDmMain(poste.dm.get());
    }
    void TearDown() override { qor::SetDmMain(nullptr); }
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

int lignes(TfrmVisuEncaissementsSaisie& w) {
    w.Module().qrGrilleVisu.FetchAll();
    return w.Module().qrGrilleVisu.RecordCount();
}

}  // namespace

TEST_F(FenetreEncaissements, SelectionsDeletionAndAccess) {
    auto* w = TfrmVisuEncaissementsSaisie::ShowCreate(QStringLiteral("Saisie des Encaissements"), qor::fmReadWrite);
    ASSERT_TRUE(w);
    EXPECT_EQ(lignes(*w), 2);
    w->cbSelection->setCurrentIndex(2);  // one drawer: the first, DUPONT
    EXPECT_EQ(lignes(*w), 1);
    w->cbSelection->setCurrentIndex(0);
    // Printed on a slip by another user: refused, nothing changes.
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET TYPE_BORDEREAU = 'BANC' WHERE NUMERO = 1"));
    w->Module().qrGrilleVisu.First();
    w->ActionSupprimer->trigger();
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Accès impossible : bordereau chèque édité. Pensez à rafraîchir votre affichage."));
    EXPECT_EQ(Realise(991101), 40);
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET TYPE_BORDEREAU = NULL"));
    w->Module().qrGrilleVisu.First();
    boite.QueueAnswer(qor::mrYes);
    w->ActionSupprimer->trigger();
    EXPECT_EQ(Realise(991101), 0);
    EXPECT_EQ(lignes(*w), 1);
    w->close();
    delete w;
}

// The pour ordre list keeps to the user's establishments and its deletion gives the amounts back.
TEST_F(FenetreEncaissements, PourOrdreListAndDeletion) {
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR) VALUES "
                       "(991701, '0750002B', 1, 30, 'DURAND'), (991702, '0750001A', 1, 20, 'AGENCE')"));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, TROP_PERCU_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT) "
                       "VALUES (991603, 991701, 991101, 991004, 30)"));
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 70 WHERE CREANCE_ID = 991101"));
    TfrmVisuEncaissementsPourOrdre w(*poste.dm, College(), {QStringLiteral("0750002B - COLLEGE VOLTAIRE")}, qor::fmReadWrite);
    ASSERT_EQ(w.grille->rowCount(), 1);
    EXPECT_EQ(w.grille->item(0, 2)->text(), "DURAND");
    EXPECT_EQ(w.grille->item(0, 5)->text(), "Oui");
    boite.QueueAnswer(qor::mrNo);
    w.Supprimer();
    EXPECT_EQ(w.grille->rowCount(), 1);
    boite.QueueAnswer(qor::mrYes);
    w.Supprimer();
    EXPECT_EQ(w.grille->rowCount(), 0);
    EXPECT_EQ(Realise(991101), 40);
    TfrmVisuEncaissementsPourOrdre lecture(*poste.dm, College(), {}, qor::fmReadOnly);
    EXPECT_EQ(lecture.grille->rowCount(), 1);  // no restriction given: every establishment
    EXPECT_FALSE(lecture.btSupprimer->isVisibleTo(&lecture));
}

// The line window proposes what is left and refuses more than the receivable's rest (377); the receipt
// window saves the receipt with the line it handed back.
TEST_F(FenetreEncaissements, ReceiptEntryWithALine) {
    Creance(991102, "18CB200000020", 100, 70);  // 30 left to realise
    TdmEncaissements dm(*poste.dm, College());
    TfrmDetailEncaissement w(dm, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    ASSERT_TRUE(w.Pret());
    w.nbcMontant->SetValue(qor::Currency::fromUnits(30));
    w.cbTireur->setEditText(QStringLiteral("durand"));
    w.cbEtablissement->setCurrentIndex(0);
    ASSERT_EQ(w.cbComptePaiement->count(), 2);
    w.cbComptePaiement->setCurrentIndex(0);  // 5151, with cheque slips
    EXPECT_TRUE(w.chkAEditer->isChecked());
    TfrmDetailLigneEncaissement l(*poste.dm, College(), w.Lignes(), nullptr, QString::fromLatin1(kCollege), kBanque,
                                  qor::Currency::fromUnits(40), false);
    const int i = l.cbCreance->findText(QStringLiteral("18CB200000020"), Qt::MatchStartsWith);
    ASSERT_GE(i, 0);
    l.cbCreance->setCurrentIndex(i);
    EXPECT_EQ(l.nbcMontant->Value(), qor::Currency::fromUnits(30));
    l.nbcMontant->SetValue(qor::Currency::fromUnits(35));
    EXPECT_FALSE(l.Valider());
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Le montant est supérieur au reste à réaliser de la créance"));
    l.nbcMontant->SetValue(qor::Currency::fromUnits(30));
    ASSERT_TRUE(l.Valider());
    w.Lignes().Ajouter(l.Ligne());
    ASSERT_TRUE(w.Enregistrer()) << boite.Last().text.toStdString();
    EXPECT_EQ(Realise(991102), 100);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NUMERO, TIREUR, BORDEREAU) FROM ENCAISSEMENTS_COMPTABLES WHERE MONTANT = 30")),
              "3DURANDO");
}

// A branch typed that does not exist is created on the fly when the user agrees; refused, nothing is saved.
TEST_F(FenetreEncaissements, BranchCreatedOnTheFly) {
    TdmEncaissements dm(*poste.dm, College());
    TfrmDetailEncaissement w(dm, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    w.nbcMontant->SetValue(qor::Currency::fromUnits(12));
    w.cbTireur->setEditText(QStringLiteral("PETIT"));
    w.cbEtablissement->setCurrentIndex(0);
    w.cbComptePaiement->setCurrentIndex(0);
    qor::ledrin::receipts::LigneEncaissement l;
    l.SetCompteCGID(kLiaison);
    l.SetReference(QStringLiteral("DON"));
    l.SetMontant(qor::Currency::fromUnits(12));
    w.Lignes().Ajouter(l);
    w.cbAgence->setEditText(QStringLiteral("banque populaire"));
    boite.QueueAnswer(qor::mrNo);
    EXPECT_FALSE(w.Enregistrer());
    EXPECT_TRUE(boite.Last().text.startsWith(QStringLiteral("L'agence bancaire n'existe pas."))) << boite.Last().text.toStdString();
    EXPECT_EQ(w.cbAgence->currentText(), QString());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE TIREUR = 'PETIT'")), 0);
    // An existing one typed in lower case is taken as it is.
    Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE) VALUES (9, 'BP', "
                       "'BANQUE POPULAIRE', 'M')"));
    TfrmDetailEncaissement w2(dm, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    w2.nbcMontant->SetValue(qor::Currency::fromUnits(12));
    w2.cbTireur->setEditText(QStringLiteral("PETIT"));
    w2.cbEtablissement->setCurrentIndex(0);
    w2.cbComptePaiement->setCurrentIndex(0);
    w2.Lignes().Ajouter(l);
    w2.cbAgence->setEditText(QStringLiteral("banque populaire"));
    ASSERT_TRUE(w2.Enregistrer()) << boite.Last().text.toStdString();
    EXPECT_EQ(Entier(QStringLiteral("SELECT AGENCE_BANCAIRE_ID FROM ENCAISSEMENTS_COMPTABLES WHERE TIREUR = 'PETIT'")), 9);
}

// The pour ordre window: lines below the amount are saved once the user says yes (259), the origin
// account is written, and the realised amount follows.
TEST_F(FenetreEncaissements, PourOrdreDetailSavesAfterTheQuestion) {
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR, COMPTE_CG_ID) VALUES "
                       "(991701, '0750002B', 1, 50, 'DURAND', %1)").arg(kCaisse));
    // The origin accounts offered are those whose reference holds "TPET".
    Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (991009, '99TP')"));
    Sql(QStringLiteral("INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (991009, 'TPET')"));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_REFERENCE_ID = 991009 WHERE COMPTE_CG_ID = %1").arg(kCaisse));
    TdmEncaissementsPourOrdre dm(*poste.dm, College());
    TfrmDetailEncaissementPourOrdre w(dm, 991701, false);
    EXPECT_EQ(w.cbCompte->currentText(), "5311 - Caisse");
    ASSERT_TRUE(w.Pret());
    qor::ledrin::receipts::LigneEncaissement l;
    l.SetCreanceID(991101);
    l.SetNumeroCreance(QStringLiteral("18CB200000010"));
    l.SetCompteCGID(991004);
    l.SetMontant(qor::Currency::fromUnits(20));
    w.Lignes().Ajouter(l);
    boite.QueueAnswer(qor::mrNo);
    EXPECT_FALSE(w.Enregistrer());
    EXPECT_EQ(Realise(991101), 40);
    boite.QueueAnswer(qor::mrYes);
    ASSERT_TRUE(w.Enregistrer()) << boite.Last().text.toStdString();
    EXPECT_EQ(Realise(991101), 60);
    EXPECT_EQ(Compte(991101), 60);
    TfrmDetailEncaissementPourOrdre disparu(dm, 424242, true);
    EXPECT_FALSE(disparu.Pret());
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_REFERENCE_ID = NULL WHERE COMPTE_CG_ID = %1").arg(kCaisse));
    Sql(QStringLiteral("DELETE FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID = 991009"));
    Sql(QStringLiteral("DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = 991009"));
}
