// The receipts list: its selections keep to the pending receipts shown, the deletion refuses a receipt
// printed on a slip meanwhile and otherwise gives its amounts back, and read-only users cannot delete.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <memory>

#include "framework/globals.h"
#include "framework/ui/tests/entry_abandon_check.h"
#include "framework/message_dialog.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/entry_abandon.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/expand_panel.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/receipts/ui/pour_ordre_windows.h"
#include "ledrin/receipts/ui/receipt_detail_window.h"
#include "ledrin/receipts/ui/receipts_window.h"
#include "framework/ui/tests/support_application.h"

using namespace receipts_test;
using namespace qor::ledrin::receipts;

namespace {

void app() { qor::testing::EnsureApplication("test_receipts_window"); }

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

// A cheque on a bank slip names its branch and town: one of each, stored, then chosen in a window.
void AgenceEtVille() {
    Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE) VALUES (8, 'CA', "
                       "'CREDIT AGRICOLE', 'M')"));
    Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (8, 'LYO', 'LYON')"));
}
void ChoisirAgenceEtVille(TfrmDetailEncaissement& w) {
    w.cbAgence->setEditText(QStringLiteral("CREDIT AGRICOLE"));
    w.cbVille->setEditText(QStringLiteral("LYON"));
}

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
    // The refusal left Supprimer disabled on that receipt; once refreshed it is free again.
    EXPECT_FALSE(w->ActionSupprimer->isEnabled());
    w->ActionActualiser->trigger();
    w->Module().qrGrilleVisu.First();
    boite.QueueAnswer(qor::mrYes);
    w->ActionSupprimer->trigger();
    EXPECT_EQ(Realise(991101), 0);
    EXPECT_EQ(lignes(*w), 1);
    w->close();
    delete w;
}

// "Visualiser" on a receipt another workstation validated since the list was read is refused (276)
// and opens nothing; a receipt put on a printed slip meanwhile is still viewed.
TEST_F(FenetreEncaissements, ViewOfAReceiptValidatedMeanwhileIsRefused) {
    auto* w = TfrmVisuEncaissementsSaisie::ShowCreate(QStringLiteral("Saisie des Encaissements"), qor::fmReadWrite);
    ASSERT_TRUE(w);
    QStringList titres;
    const auto ancien = qor::SetExecuteurDialogue([&](QDialog& d) {
        titres << d.windowTitle();
        return int(QDialog::Rejected);
    });
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET TYPE_BORDEREAU = 'BANC' WHERE ENCAISSEMENT_COMPTABLE_ID = 991501"));
    w->Positionner(991501);
    w->ActionVisualiser->trigger();
    EXPECT_EQ(titres, QStringList{QStringLiteral("Visualisation d'un encaissement")});
    titres.clear();
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET TYPE_BORDEREAU = NULL, DATE_VALIDATION = '2018-06-15' "
                       "WHERE ENCAISSEMENT_COMPTABLE_ID = 991501"));
    w->Positionner(991501);
    boite.Clear();
    w->ActionVisualiser->trigger();
    EXPECT_TRUE(titres.isEmpty());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(276));
    qor::SetExecuteurDialogue(ancien);
    w->close();
    delete w;
}

// A receipt already on a printed slip when the list shows it can be viewed, not modified or deleted.
TEST_F(FenetreEncaissements, AReceiptOnAPrintedSlipIsOnlyViewed) {
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET TYPE_BORDEREAU = 'BANC', NUMERO_BORDEREAU = 3 WHERE NUMERO = 1"));
    auto* w = TfrmVisuEncaissementsSaisie::ShowCreate(QStringLiteral("Saisie des Encaissements"), qor::fmReadWrite);
    ASSERT_TRUE(w);
    ASSERT_EQ(lignes(*w), 2);
    for (int r = 0; r < 2; ++r) {
        w->DBGrid_VisuListe->selectRow(r);
        const bool surBordereau =
            Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = %1 "
                                  "AND TYPE_BORDEREAU IS NOT NULL").arg(w->GetIdCourant())) == 1;
        SCOPED_TRACE(surBordereau);
        EXPECT_EQ(w->ActionModifier->isEnabled(), !surBordereau);
        EXPECT_EQ(w->ActionSupprimer->isEnabled(), !surBordereau);
        EXPECT_TRUE(w->ActionVisualiser->isEnabled());
    }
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
    AgenceEtVille();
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
    // On a bank slip: the branch first, then the town are asked for.
    EXPECT_FALSE(w.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(344));
    w.cbAgence->setEditText(QStringLiteral("CREDIT AGRICOLE"));
    EXPECT_FALSE(w.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(289));
    EXPECT_EQ(Realise(991102), 70);
    ChoisirAgenceEtVille(w);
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
    Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (8, 'LYO', 'LYON')"));
    TfrmDetailEncaissement w2(dm, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    w2.nbcMontant->SetValue(qor::Currency::fromUnits(12));
    w2.cbTireur->setEditText(QStringLiteral("PETIT"));
    w2.cbEtablissement->setCurrentIndex(0);
    w2.cbComptePaiement->setCurrentIndex(0);
    w2.Lignes().Ajouter(l);
    w2.cbAgence->setEditText(QStringLiteral("banque populaire"));
    w2.cbVille->setEditText(QStringLiteral("LYON"));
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

namespace {

int ligneGrille(const TfrmDetailLigneEncaissement& l, const QString& numero) {
    for (int r = 0; r < l.grdCreances->rowCount(); ++r)
        if (l.grdCreances->item(r, 0)->text() == numero) return r;
    return -1;
}

}  // namespace

// Lines typed one after another with "Appliquer": each reaches the receipt at once, what is left to
// distribute is proposed, a settled receivable leaves the offer, and the amount check follows what is
// left (151) and the receivable's rest (377). A receivable chosen in the grid or by its reference is
// chosen everywhere; the values the line window remembers come back in the next one.
TEST_F(FenetreEncaissements, LinesAppliedOneAfterAnother) {
    Creance(991102, "18CB200000020", 100, 70);  // 30 left
    Creance(991103, "18CB200000030", 200);      // 200 left
    AgenceEtVille();
    TdmEncaissements dm(*poste.dm, College());
    TfrmDetailEncaissement w(dm, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    w.nbcMontant->SetValue(qor::Currency::fromUnits(100));
    w.cbTireur->setEditText(QStringLiteral("DURAND"));
    w.cbEtablissement->setCurrentIndex(0);
    w.cbComptePaiement->setCurrentIndex(0);
    auto ouvrir = [&] {
        auto l = std::make_unique<TfrmDetailLigneEncaissement>(*poste.dm, College(), w.Lignes(), nullptr,
                                                               QString::fromLatin1(kCollege), kBanque,
                                                               w.nbcMontant->Value() - w.Lignes().Total(), false, nullptr,
                                                               false, &dm.memoire.ligne);
        l->SurAjout([&](const LigneEncaissement& x) { w.Lignes().Ajouter(x); });
        return l;
    };
    auto l = ouvrir();
    EXPECT_TRUE(l->rbAvecCreance->isChecked());
    EXPECT_TRUE(l->btAppliquer->isDefault());
    EXPECT_EQ(l->nbcMontant->Value(), qor::Currency::fromUnits(100));
    // Chosen in the grid: the combos, the rest and the quarter follow, the panel folds up.
    const int r = ligneGrille(*l, QStringLiteral("18CB200000010"));
    ASSERT_GE(r, 0);
    l->pnlCreances->SetState(qor::esExpand);
    emit l->grdCreances->cellClicked(r, 0);
    EXPECT_EQ(l->cbCreance->currentText(), "18CB200000010");
    EXPECT_EQ(l->cbReferenceCreance->currentText(), "REF 991101");
    EXPECT_EQ(l->nbcResteARealiser->Value(), qor::Currency::fromUnits(60));
    EXPECT_EQ(l->edReference->text(), "REF 991101");
    EXPECT_EQ(l->pnlCreances->State(), qor::esCollapse);
    EXPECT_EQ(l->nbcMontant->Value(), qor::Currency::fromUnits(60));
    ASSERT_TRUE(l->Appliquer());
    ASSERT_EQ(w.Lignes().lignes.size(), 1u);
    EXPECT_EQ(l->ResteADistribuer(), qor::Currency::fromUnits(40));
    EXPECT_EQ(l->nbcMontant->Value(), qor::Currency::fromUnits(40));
    EXPECT_EQ(l->cbCreance->findText(QStringLiteral("18CB200000010")), -1);  // settled by the line just added
    EXPECT_EQ(l->CreanceChoisie(), -1);
    EXPECT_EQ(l->cbCreance->currentText(), "18CB20");  // the remembered prefix
    EXPECT_EQ(dm.memoire.ligne.prefixeCreance, "18CB20");

    struct Cas {
        const char* reference;
        int propose, tape, message;  // message 0: accepted
    };
    const Cas cas[] = {{"REF 991103", 40, 50, 151}, {"REF 991102", 30, 35, 377}, {"REF 991102", 30, 30, 0}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.reference);
        l->cbReferenceCreance->setCurrentIndex(l->cbReferenceCreance->findText(QString::fromLatin1(c.reference)));
        EXPECT_EQ(l->cbCreance->currentText(), QString::fromLatin1(c.reference).right(6) == "991103" ? "18CB200000030"
                                                                                                     : "18CB200000020");
        EXPECT_EQ(l->nbcMontant->Value(), qor::Currency::fromUnits(c.propose));
        l->nbcMontant->SetValue(qor::Currency::fromUnits(c.tape));
        const std::size_t avant = w.Lignes().lignes.size();
        EXPECT_EQ(l->Appliquer(), c.message == 0);
        if (c.message) {
            EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(c.message));
            EXPECT_EQ(w.Lignes().lignes.size(), avant);
        } else {
            EXPECT_EQ(w.Lignes().lignes.size(), avant + 1);
        }
    }
    EXPECT_EQ(w.Lignes().Total(), qor::Currency::fromUnits(90));
    w.nbcMontant->SetValue(qor::Currency::fromUnits(90));
    ChoisirAgenceEtVille(w);
    ASSERT_TRUE(w.Enregistrer()) << boite.Last().text.toStdString();
    EXPECT_EQ(Realise(991101), 100);
    EXPECT_EQ(Realise(991102), 100);

    // A line without receivable is remembered with its reference, proposed in the next window.
    dm.memoire.ligne.avecCreance = false;
    dm.memoire.ligne.reference = QStringLiteral("DON");
    auto suivante = ouvrir();
    EXPECT_TRUE(suivante->rbSansCreance->isChecked());
    EXPECT_FALSE(suivante->grpCreance->isEnabled());
    EXPECT_EQ(suivante->edReference->text(), "DON");
}

// The drawer's latest receipt "A éditer" gives its branch and town to a new one; an unknown drawer
// clears them. Leaving the branch box with an unknown label asks to create it (255); refused, the
// text goes.
TEST_F(FenetreEncaissements, DrawerBranchAndTown) {
    Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE) VALUES "
                       "(9, 'BP', 'BANQUE POPULAIRE', 'M')"));
    Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (8, 'PAR', 'PARIS')"));
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET BORDEREAU = 'O', AGENCE_BANCAIRE_ID = 9, VILLE_BANCAIRE_ID = 8 "
                       "WHERE ENCAISSEMENT_COMPTABLE_ID = 991501"));
    TdmEncaissements dm(*poste.dm, College());
    TfrmDetailEncaissement w(dm, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    w.cbEtablissement->setCurrentIndex(0);
    w.cbComptePaiement->setCurrentIndex(0);  // with cheque slips: "A éditer"
    ASSERT_TRUE(w.chkAEditer->isChecked());
    w.cbTireur->setEditText(QStringLiteral("dupont"));
    emit w.cbTireur->lineEdit()->editingFinished();
    EXPECT_EQ(w.cbAgence->currentText(), "BANQUE POPULAIRE");
    EXPECT_EQ(w.cbVille->currentText(), "PARIS");
    w.cbTireur->setEditText(QStringLiteral("INCONNU"));
    emit w.cbTireur->lineEdit()->editingFinished();
    EXPECT_EQ(w.cbAgence->currentText(), QString());
    EXPECT_EQ(w.cbVille->currentText(), QString());
    // Typing the drawer proposes at each change, before the box is left.
    w.cbTireur->lineEdit()->clear();
    QTest::keyClicks(w.cbTireur->lineEdit(), QStringLiteral("dupont"));
    EXPECT_EQ(w.cbAgence->currentText(), "BANQUE POPULAIRE");
    EXPECT_EQ(w.cbVille->currentText(), "PARIS");
    QTest::keyClick(w.cbTireur->lineEdit(), Qt::Key_X);
    EXPECT_EQ(w.cbAgence->currentText(), QString());

    // Typed in small letters, the drawer and the branch show in capitals.
    w.cbTireur->lineEdit()->clear();
    QTest::keyClicks(w.cbTireur->lineEdit(), QStringLiteral("durand"));
    EXPECT_EQ(w.cbTireur->lineEdit()->text(), QStringLiteral("DURAND"));
    w.cbAgence->lineEdit()->clear();
    QTest::keyClicks(w.cbAgence->lineEdit(), QStringLiteral("zz"));
    EXPECT_EQ(w.cbAgence->lineEdit()->text(), QStringLiteral("ZZ"));
    w.cbAgence->setEditText(QStringLiteral("credit mutuel"));
    boite.QueueAnswer(qor::mrNo);
    emit w.cbAgence->lineEdit()->editingFinished();
    EXPECT_TRUE(boite.Last().text.startsWith(QStringLiteral("L'agence bancaire n'existe pas."))) << boite.Last().text.toStdString();
    EXPECT_EQ(w.cbAgence->currentText(), QString());
    // A known label typed in another case asks nothing.
    const std::size_t vus = boite.Messages().size();
    w.cbVille->setEditText(QStringLiteral("paris"));
    EXPECT_TRUE(w.VilleQuittee());
    EXPECT_EQ(boite.Messages().size(), vus);
}

// The pour ordre window: a line on a receivable cancelled since cannot be changed (302) nor removed
// (258), and nothing moves; standing again, it is removed and queued for deletion. A receipt posted
// by a validated daily sheet does not open (276).
TEST_F(FenetreEncaissements, PourOrdreLinesOnACancelledReceivable) {
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR, COMPTE_CG_ID) VALUES "
                       "(991711, '0750002B', 1, 20, 'DURAND', %1), (991712, '0750002B', 2, 10, 'MARTIN', NULL)").arg(kCaisse));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, TROP_PERCU_ID, CREANCE_ID, COMPTE_CG_ID, "
                       "MONTANT) VALUES (991611, 991711, 991101, 991004, 20)"));
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE CREANCE_ID = 991101"));
    TdmEncaissementsPourOrdre dm(*poste.dm, College());
    TfrmDetailEncaissementPourOrdre w(dm, 991711, false);
    ASSERT_TRUE(w.Pret());
    ASSERT_EQ(w.Lignes().lignes.size(), 1u);
    EXPECT_FALSE(w.ModifierLigne(0));
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(302));
    boite.QueueAnswer(qor::mrYes);
    EXPECT_FALSE(w.SupprimerLigne(0));
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(258));
    EXPECT_EQ(w.Lignes().lignes.size(), 1u);
    EXPECT_TRUE(w.Lignes().aSupprimer.empty());
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'N' WHERE CREANCE_ID = 991101"));
    boite.QueueAnswer(qor::mrYes);
    EXPECT_TRUE(w.SupprimerLigne(0));
    EXPECT_TRUE(w.Lignes().lignes.empty());
    EXPECT_EQ(w.Lignes().aSupprimer.size(), 1u);

    Sql(QStringLiteral("UPDATE TROP_PERCUS SET DATE_VALIDATION = '2018-06-16' WHERE TROP_PERCU_ID = 991712"));
    TfrmDetailEncaissementPourOrdre valide(dm, 991712, false);
    EXPECT_FALSE(valide.Pret());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(276));
}

// The receipt window: a line on a receivable cancelled since cannot be changed (302) nor removed (258),
// through the buttons or the lines' keys, and nothing moves; standing again, Del removes it after the
// question and the lines' "Total" follows. "&Ajouter..." waits for an establishment.
TEST_F(FenetreEncaissements, ReceiptLinesOnACancelledReceivable) {
    TdmEncaissements dm(*poste.dm, College());
    TfrmDetailEncaissement neuf(dm, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    EXPECT_FALSE(neuf.btAjouter->isEnabled());
    neuf.cbEtablissement->setCurrentIndex(0);
    EXPECT_TRUE(neuf.btAjouter->isEnabled());

    TfrmDetailEncaissement w(dm, 991501, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    ASSERT_TRUE(w.Pret());
    ASSERT_EQ(w.Lignes().lignes.size(), 1u);
    EXPECT_EQ(w.grpLignes->title(), QStringLiteral("Lignes d'encaissement"));
    EXPECT_EQ(w.edTotal->text(), QStringLiteral("40.00"));
    EXPECT_TRUE(w.edTotal->isReadOnly());
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE CREANCE_ID = 991101"));
    int ouvertes = 0;
    const auto ancien = qor::SetExecuteurDialogue([&](QDialog&) {
        ++ouvertes;
        return int(QDialog::Rejected);
    });
    w.lvLignes->selectRow(0);
    w.btModifier->click();
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(302));
    boite.QueueAnswer(qor::mrYes);
    w.btSupprimer->click();
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(258));
    EXPECT_EQ(ouvertes, 0);
    EXPECT_EQ(w.Lignes().lignes.size(), 1u);
    EXPECT_TRUE(w.Lignes().aSupprimer.empty());
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'N' WHERE CREANCE_ID = 991101"));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.lvLignes->setFocus();
    w.lvLignes->selectRow(0);
    boite.QueueAnswer(qor::mrYes);
    QTest::keyClick(w.lvLignes, Qt::Key_Delete);
    EXPECT_TRUE(boite.Last().text.contains(QStringLiteral("supprimer la ligne d'encaissement"))) << boite.Last().text.toStdString();
    EXPECT_TRUE(w.Lignes().lignes.empty());
    EXPECT_EQ(w.Lignes().aSupprimer.size(), 1u);
    EXPECT_EQ(w.edTotal->text(), QStringLiteral("0.00"));
    w.Abandon()->Oublier();
    qor::SetExecuteurDialogue(ancien);
}

// A receipt printed on a cheque slip is still viewed from the list, and so is each of its lines: the
// line window shows the line's values with every control disabled and only "Fermer"; a line on a
// receivable cancelled since is refused (347) without opening anything.
TEST_F(FenetreEncaissements, LineViewedFromAReceiptOnAPrintedSlip) {
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET TYPE_BORDEREAU = 'BANC' WHERE NUMERO = 1"));
    auto* w = TfrmVisuEncaissementsSaisie::ShowCreate(QStringLiteral("Saisie des Encaissements"), qor::fmReadWrite);
    ASSERT_TRUE(w);
    QStringList titres;
    bool toutGrise = false, fermer = false;
    qor::Currency montantVu;
    QString creanceVue;
    const auto ancien = qor::SetExecuteurDialogue([&](QDialog& d) {
        titres << d.windowTitle();
        if (auto* r = qobject_cast<TfrmDetailEncaissement*>(&d)) {
            EXPECT_FALSE(r->btModifier->isEnabled());
            EXPECT_FALSE(r->btAjouter->isEnabled());
            EXPECT_TRUE(r->btVisualiser->isEnabled());
            EXPECT_TRUE(r->VisualiserLigne(0));
            Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE CREANCE_ID = 991101"));
            EXPECT_FALSE(r->VisualiserLigne(0));
            EXPECT_EQ(boite.Last().text,
                      QString::fromUtf8("Visualisation impossible : la ligne d'encaissement porte sur une créance annulée."));
        } else if (auto* l = qobject_cast<TfrmDetailLigneEncaissement*>(&d)) {
            toutGrise = true;
            for (QWidget* c : std::initializer_list<QWidget*>{l->rbAvecCreance, l->rbSansCreance, l->cbCreance,
                                                              l->cbReferenceCreance, l->grdCreances, l->cbCompte,
                                                              l->edReference, l->nbcMontant, l->chkRecetteExterne})
                toutGrise = toutGrise && !c->isEnabled();
            fermer = l->btAnnuler->text() == QStringLiteral("Fermer") && !l->btOK->isVisibleTo(l) &&
                     !l->btAppliquer->isVisibleTo(l);
            montantVu = l->nbcMontant->Value();
            creanceVue = l->cbCreance->currentText();
        }
        return int(QDialog::Rejected);
    });
    w->Module().qrGrilleVisu.First();
    w->Positionner(991501);
    w->ActionVisualiser->trigger();
    qor::SetExecuteurDialogue(ancien);
    EXPECT_EQ(titres, (QStringList{QStringLiteral("Visualisation d'un encaissement"),
                                   QStringLiteral("Visualisation d'une ligne d'encaissement")}));
    EXPECT_TRUE(toutGrise);
    EXPECT_TRUE(fermer);
    EXPECT_EQ(montantVu, qor::Currency::fromUnits(40));
    EXPECT_TRUE(creanceVue.startsWith(QStringLiteral("18CB200000010")));
    // Nothing was written: the receivable keeps what the receipt realised.
    EXPECT_EQ(Realise(991101), 40);
    w->close();
    delete w;
}

// The pour ordre list opens as a child window of the main window, once; printing an empty list warns
// instead of showing an empty preview, for each of the two lists, and the choice proposes the receipts
// not allocated first.
TEST_F(FenetreEncaissements, PourOrdreListIsAChildWindowAndWarnsOfAnEmptyPrint) {
    QMainWindow principale;
    auto* zone = new QMdiArea(&principale);
    principale.setCentralWidget(zone);
    qor::MdiChildWindowHost hote(zone, principale.addToolBar(QStringLiteral("principale")), 5);
    qor::SetChildWindowHost(&hote);
    auto* w = TfrmVisuEncaissementsPourOrdre::ShowCreate(QStringLiteral("Gestion des Encaissements Pour Ordre"), qor::fmReadWrite);
    ASSERT_TRUE(w);
    EXPECT_EQ(TfrmVisuEncaissementsPourOrdre::ShowCreate(QStringLiteral("Gestion des Encaissements Pour Ordre"), qor::fmReadWrite), w);
    EXPECT_EQ(zone->subWindowList().size(), 1);
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Gestion des Encaissements Pour Ordre"));
    QString titreChoix;
    bool nonAffectesParDefaut = false;
    int choix = 0;
    const auto ancien = qor::SetExecuteurDialogue([&](QDialog& d) {
        auto* c = qobject_cast<TfrmEditionEncaissementsPourOrdre*>(&d);
        if (!c) return int(QDialog::Rejected);
        titreChoix = d.windowTitle();
        nonAffectesParDefaut = c->rbNonAffectes->isChecked();
        (choix++ == 0 ? c->rbNonAffectes : c->rbAffectes)->setChecked(true);
        return int(QDialog::Accepted);
    });
    struct Cas {
        const char* attendu;
    };
    for (const Cas& c : {Cas{"Il n'y a pas d'encaissement pour ordre non affecté à imprimer"},
                         Cas{"Il n'y a pas d'encaissement pour ordre affecté à imprimer"}}) {
        const std::size_t avant = boite.Messages().size();
        w->ChoisirImpression();
        ASSERT_EQ(boite.Messages().size(), avant + 1);
        EXPECT_EQ(boite.Last().text, QString::fromUtf8(c.attendu));
    }
    qor::SetExecuteurDialogue(ancien);
    EXPECT_EQ(titreChoix, QStringLiteral("Aperçu/impression des encaissements pour ordre"));
    EXPECT_TRUE(nonAffectesParDefaut);
    zone->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(qor::FindChildWindow<TfrmVisuEncaissementsPourOrdre>());
    qor::SetChildWindowHost(nullptr);
}

// A pour ordre receipt viewed shows each line through the line window, every control disabled; a line
// on a receivable cancelled since is refused (347).
TEST_F(FenetreEncaissements, PourOrdreLineViewed) {
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR) VALUES "
                       "(991701, '0750002B', 1, 30, 'DURAND')"));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, TROP_PERCU_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT) "
                       "VALUES (991603, 991701, 991101, 991004, 30)"));
    TdmEncaissementsPourOrdre dm(*poste.dm, College());
    TfrmDetailEncaissementPourOrdre w(dm, 991701, true);
    ASSERT_TRUE(w.Pret());
    EXPECT_FALSE(w.btModifier->isEnabled());
    EXPECT_FALSE(w.btOK->isVisibleTo(&w));
    int ouvertes = 0;
    bool grise = false;
    const auto ancien = qor::SetExecuteurDialogue([&](QDialog& d) {
        if (auto* l = qobject_cast<TfrmDetailLigneEncaissement*>(&d)) {
            ++ouvertes;
            grise = d.windowTitle() == QStringLiteral("Visualisation d'une ligne d'encaissement") && !l->nbcMontant->isEnabled() &&
                    !l->cbCreance->isEnabled() && l->btAnnuler->text() == QStringLiteral("Fermer") &&
                    l->nbcMontant->Value() == qor::Currency::fromUnits(30);
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(w.VisualiserLigne(0));
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE CREANCE_ID = 991101"));
    EXPECT_FALSE(w.VisualiserLigne(0));
    qor::SetExecuteurDialogue(ancien);
    EXPECT_EQ(ouvertes, 1);
    EXPECT_TRUE(grise);
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Visualisation impossible : la ligne d'encaissement porte sur une créance annulée."));
}

// Two workstations open the same pending receipt; A saves first. B's save, whatever A changed (the
// drawer, the cheque, the slip box, a line's reference, none of them an amount or an account), is
// refused with message 229 and writes nothing, B's window keeping what was typed; opened again, B's
// save goes through and keeps A's change.
TEST_F(FenetreEncaissements, ASaveOverAnotherWorkstationsChangeIsRefusedUntilReopened) {
    Poste posteB;
    TdmEncaissements dmA(*poste.dm, College()), dmB(*posteB.dm, College());
    const QStringList etabs{QStringLiteral("0750002B - COLLEGE VOLTAIRE")};
    using W = TfrmDetailEncaissement;
    const struct {
        const char* quoi;
        std::int64_t id;
        std::function<void(W&)> changer;
        const char* lecture;
        const char* attendu;
    } cas[] = {
        {"the drawer", 991501, [](W& w) { w.cbTireur->setEditText(QStringLiteral("DURAND")); },
         "SELECT TIREUR FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = 991501", "DURAND"},
        {"the cheque number", 991501, [](W& w) { w.edCheque->setText(QStringLiteral("1234567")); },
         "SELECT NUMERO_CHEQUE FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = 991501", "1234567"},
        {"the slip box", 991502, [](W& w) { w.chkAEditer->setChecked(!w.chkAEditer->isChecked()); },
         "SELECT BORDEREAU FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = 991502", nullptr},
        {"a line's reference", 991502,
         [](W& w) {
             LigneEncaissement l = w.Lignes().lignes.at(0);
             l.SetReference(QStringLiteral("REF DE A"));
             w.Lignes().Modifier(0, l);
         },
         "SELECT REFERENCE FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_COMPTABLE_ID = 991502", "REF DE A"},
    };
    int n = 0;
    for (const auto& k : cas) {
        SCOPED_TRACE(k.quoi);
        const QString avant = Texte(QString::fromLatin1(k.lecture));
        const QString chequeB = QStringLiteral("99%1").arg(++n);
        W a(dmA, k.id, false, etabs);
        W b(dmB, k.id, false, etabs);
        ASSERT_TRUE(a.Pret());
        ASSERT_TRUE(b.Pret());
        k.changer(a);
        ASSERT_TRUE(a.Enregistrer()) << boite.Last().text.toStdString();
        const QString apresA = Texte(QString::fromLatin1(k.lecture));
        if (k.attendu) {
            EXPECT_EQ(apresA, QString::fromLatin1(k.attendu));
        } else {
            EXPECT_NE(apresA, avant);
        }
        b.edCheque->setText(chequeB);
        boite.Clear();
        EXPECT_FALSE(b.Enregistrer());
        ASSERT_FALSE(boite.Messages().empty());
        EXPECT_TRUE(boite.Last().text.contains(QStringLiteral("modifiées par un autre utilisateur"))) << boite.Last().text.toStdString();
        EXPECT_EQ(b.edCheque->text(), chequeB);
        EXPECT_EQ(Texte(QString::fromLatin1(k.lecture)), apresA);
        EXPECT_NE(Texte(QStringLiteral("SELECT NUMERO_CHEQUE FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = %1")
                            .arg(k.id)),
                  chequeB);
        EXPECT_FALSE(posteB.dm->InTransaction());

        // Opened again, B's window shows A's change and its save goes through.
        W b2(dmB, k.id, false, etabs);
        ASSERT_TRUE(b2.Pret());
        b2.edCheque->setText(chequeB);
        ASSERT_TRUE(b2.Enregistrer()) << boite.Last().text.toStdString();
        EXPECT_EQ(Texte(QStringLiteral("SELECT NUMERO_CHEQUE FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = %1")
                            .arg(k.id)),
                  chequeB);
        if (std::string(k.quoi) != "the cheque number") {
            EXPECT_EQ(Texte(QString::fromLatin1(k.lecture)), apresA);
        }
    }
}

// The same for a "pour ordre" receipt: A adds a line, B's line is refused (229) and B's lines stay in
// its window; opened again, B's line is saved beside A's.
TEST_F(FenetreEncaissements, APourOrdreSaveOverAnotherWorkstationsLineIsRefusedUntilReopened) {
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR, COMPTE_CG_ID) VALUES "
                       "(991701, '0750002B', 1, 50, 'DURAND', %1)").arg(kCaisse));
    Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (991009, '99TP')"));
    Sql(QStringLiteral("INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (991009, 'TPET')"));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_REFERENCE_ID = 991009 WHERE COMPTE_CG_ID = %1").arg(kCaisse));
    Poste posteB;
    TdmEncaissementsPourOrdre dmA(*poste.dm, College()), dmB(*posteB.dm, College());
    Creance(991102, "18CB200000020", 100, 70);
    // A's line on 991101, B's on 991102 (one line a receivable).
    const auto ligne = [](int montant) {
        const bool deA = montant == 20;
        LigneEncaissement l;
        l.SetCreanceID(deA ? 991101 : 991102);
        l.SetNumeroCreance(deA ? QStringLiteral("18CB200000010") : QStringLiteral("18CB200000020"));
        l.SetCompteCGID(991004);
        l.SetMontant(qor::Currency::fromUnits(montant));
        return l;
    };
    const auto lignes = [] {
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(CAST(MONTANT AS DECIMAL(15,2)) ORDER BY MONTANT) FROM LIGNES_ENCAISSEMENTS "
                                    "WHERE TROP_PERCU_ID = 991701"));
    };
    {
        TfrmDetailEncaissementPourOrdre a(dmA, 991701, false);
        TfrmDetailEncaissementPourOrdre b(dmB, 991701, false);
        ASSERT_TRUE(a.Pret());
        ASSERT_TRUE(b.Pret());
        a.Lignes().Ajouter(ligne(20));
        boite.QueueAnswer(qor::mrYes);  // lines below the amount
        ASSERT_TRUE(a.Enregistrer()) << boite.Last().text.toStdString();
        b.Lignes().Ajouter(ligne(10));
        boite.Clear();
        boite.QueueAnswer(qor::mrYes);
        EXPECT_FALSE(b.Enregistrer());
        EXPECT_TRUE(boite.Last().text.contains(QStringLiteral("modifiées par un autre utilisateur"))) << boite.Last().text.toStdString();
        EXPECT_EQ(b.Lignes().lignes.size(), 1u);
        EXPECT_EQ(lignes(), QStringLiteral("20.00"));
        EXPECT_EQ(Realise(991101), 60);
        EXPECT_EQ(Realise(991102), 70);
    }
    TfrmDetailEncaissementPourOrdre b(dmB, 991701, false);
    ASSERT_TRUE(b.Pret());
    b.Lignes().Ajouter(ligne(10));
    boite.QueueAnswer(qor::mrYes);
    ASSERT_TRUE(b.Enregistrer()) << boite.Last().text.toStdString();
    EXPECT_EQ(lignes(), QStringLiteral("10.00,20.00"));
    EXPECT_EQ(Realise(991101), 60);
    EXPECT_EQ(Realise(991102), 80);
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_REFERENCE_ID = NULL WHERE COMPTE_CG_ID = %1").arg(kCaisse));
    Sql(QStringLiteral("DELETE FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID = 991009"));
    Sql(QStringLiteral("DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = 991009"));
}

// The pour ordre dialog's lines: their group and read-only total, Enter and a double click open the
// selected line for modification or, none selected, add one; Insert adds, Delete removes; in view
// only a selected line is shown. Enter stays with the lines and never presses OK.
TEST_F(FenetreEncaissements, PourOrdreLinesByKeysAndDoubleClick) {
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR, COMPTE_CG_ID) VALUES "
                       "(991701, '0750002B', 1, 50, 'DURAND', %1)").arg(kCaisse));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, TROP_PERCU_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT) "
                       "VALUES (991603, 991701, 991101, 991004, 30)"));
    TdmEncaissementsPourOrdre dm(*poste.dm, College());
    QStringList titres;
    const auto ancien = qor::SetExecuteurDialogue([&](QDialog& d) {
        titres << d.windowTitle();
        return int(QDialog::Rejected);
    });
    for (const bool lecture : {false, true}) {
        titres.clear();
        TfrmDetailEncaissementPourOrdre w(dm, 991701, lecture);
        ASSERT_TRUE(w.Pret());
        EXPECT_EQ(w.grpLignes->title(), QStringLiteral("Lignes d'encaissement"));
        EXPECT_EQ(w.edTotal->text(), QStringLiteral("30.00"));
        EXPECT_TRUE(w.edTotal->isReadOnly());
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Entering the list picks its first line.
        w.lvLignes->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w.lvLignes);
        EXPECT_EQ(w.LigneChoisie(), 0);
        w.lvLignes->clearSelection();
        const QPoint cellule = w.lvLignes->visualItemRect(w.lvLignes->item(0, 0)).center();
        // No line selected: added in modification, nothing in view.
        QTest::mouseDClick(w.lvLignes->viewport(), Qt::LeftButton, {}, QPoint(2, w.lvLignes->viewport()->height() - 2));
        w.lvLignes->selectRow(0);
        QTest::keyClick(w.lvLignes, Qt::Key_Return);
        QTest::mouseDClick(w.lvLignes->viewport(), Qt::LeftButton, {}, cellule);
        QTest::keyClick(w.lvLignes, Qt::Key_Insert);
        EXPECT_TRUE(w.isVisible()) << lecture;  // Enter did not press OK
        if (!lecture) {
            EXPECT_EQ(titres.join(QLatin1Char('|')).toStdString(), QStringList({QStringLiteral("Ajout d'une ligne d'encaissement"),
                                           QStringLiteral("Modification d'une ligne d'encaissement"),
                                           QStringLiteral("Modification d'une ligne d'encaissement"),
                                           QStringLiteral("Ajout d'une ligne d'encaissement")}).join(QLatin1Char('|')).toStdString());
            w.lvLignes->selectRow(0);
            boite.QueueAnswer(qor::mrYes);
            QTest::keyClick(w.lvLignes, Qt::Key_Delete);
            EXPECT_TRUE(boite.Last().text.contains(QStringLiteral("supprimer la ligne d'encaissement"))) << boite.Last().text.toStdString();
            EXPECT_TRUE(w.Lignes().lignes.empty());
            EXPECT_EQ(w.edTotal->text(), QStringLiteral("0.00"));
            // An empty list: a double click does nothing.
            titres.clear();
            QTest::mouseDClick(w.lvLignes->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_TRUE(titres.isEmpty());
        } else {
            EXPECT_EQ(titres, QStringList({QStringLiteral("Visualisation d'une ligne d'encaissement"),
                                           QStringLiteral("Visualisation d'une ligne d'encaissement")}));
            EXPECT_EQ(w.Lignes().lignes.size(), 1u);
        }
        w.hide();
    }
    qor::SetExecuteurDialogue(ancien);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE TROP_PERCU_ID = 991701")), 1);
}

// OK in a dialog whose receipt another workstation meanwhile had validated closes it without saving
// (276); one deleted meanwhile is told (281) and the dialog stays open. Nothing is written either way.
TEST_F(FenetreEncaissements, PourOrdreOkOnAReceiptValidatedOrDeletedMeanwhile) {
    struct Cas {
        const char* quoi;
        const char* changement;
        int message;
        bool ouvert;
    };
    const Cas cas[] = {
        {"validated", "UPDATE TROP_PERCUS SET DATE_VALIDATION = '2018-06-16' WHERE TROP_PERCU_ID = 991701", 276, false},
        {"deleted", "DELETE FROM TROP_PERCUS WHERE TROP_PERCU_ID = 991701", 281, true},
    };
    for (const Cas& c : cas) {
        Sql(QStringLiteral("DELETE FROM TROP_PERCUS WHERE TROP_PERCU_ID = 991701"));
        Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR, COMPTE_CG_ID) VALUES "
                           "(991701, '0750002B', 1, 20, 'DURAND', %1)").arg(kCaisse));
        TdmEncaissementsPourOrdre dm(*poste.dm, College());
        TfrmDetailEncaissementPourOrdre w(dm, 991701, false);
        ASSERT_TRUE(w.Pret()) << c.quoi;
        LigneEncaissement l;
        l.SetCreanceID(991101);
        l.SetNumeroCreance(QStringLiteral("18CB200000010"));
        l.SetCompteCGID(991004);
        l.SetMontant(qor::Currency::fromUnits(20));
        w.Lignes().Ajouter(l);
        w.show();
        Sql(QString::fromLatin1(c.changement));
        boite.Clear();
        w.btOK->click();
        EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(c.message)) << c.quoi;
        EXPECT_EQ(w.isVisible(), c.ouvert) << c.quoi;
        EXPECT_EQ(w.result(), int(QDialog::Rejected)) << c.quoi;
        EXPECT_EQ(Realise(991101), 40) << c.quoi;
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE TROP_PERCU_ID = 991701")), 0) << c.quoi;
    }
}

namespace {

// The receipt window's entry: "A éditer" opens branch, town and cheque only on a bank-slip account,
// a change of establishment empties the lines, a receipt without line is refused (332), and
// "Appliquer" saves then clears the entry for the next receipt, keeping the account.
TEST_F(FenetreEncaissements, EntryOfAReceiptThenTheNextWithAppliquer) {
    AgenceEtVille();
    TdmEncaissements dm(*poste.dm, College());
    TfrmDetailEncaissement w(dm, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    ASSERT_TRUE(w.Pret());
    EXPECT_TRUE(w.btAppliquer->isVisibleTo(&w));
    EXPECT_TRUE(w.btAppliquer->isDefault());
    // In the branch box Enter saves nothing; leaving it gives "Appliquer" back its default.
    QFocusEvent entree(QEvent::FocusIn), sortie(QEvent::FocusOut);
    QApplication::sendEvent(w.cbAgence->lineEdit(), &entree);
    EXPECT_FALSE(w.btAppliquer->isDefault() || w.btOK->isDefault());
    QApplication::sendEvent(w.cbAgence->lineEdit(), &sortie);
    EXPECT_TRUE(w.btAppliquer->isDefault());
    EXPECT_FALSE(w.chkAEditer->isEnabled());
    w.cbEtablissement->setCurrentIndex(0);
    ASSERT_EQ(w.cbComptePaiement->count(), 2);
    const struct {
        int compte;
        bool aEditer;  // clicked off afterwards when true
    } cas[] = {{1, false}, {0, true}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.compte);
        w.cbComptePaiement->setCurrentIndex(c.compte);
        EXPECT_EQ(w.chkAEditer->isChecked(), c.aEditer);
        EXPECT_EQ(w.chkAEditer->isEnabled(), c.aEditer);
        for (QWidget* x : std::initializer_list<QWidget*>{w.cbAgence, w.cbVille, w.edCheque}) EXPECT_EQ(x->isEnabled(), c.aEditer);
    }
    ChoisirAgenceEtVille(w);
    w.edCheque->setText(QStringLiteral("123"));
    w.chkAEditer->click();  // off: the cheque's bank is cleared and closed
    EXPECT_EQ(w.cbAgence->currentText(), QString());
    EXPECT_EQ(w.edCheque->text(), QString());
    EXPECT_FALSE(w.cbVille->isEnabled());
    w.chkAEditer->click();

    w.nbcMontant->SetValue(qor::Currency::fromUnits(12));
    w.cbTireur->setEditText(QStringLiteral("PETIT"));
    EXPECT_FALSE(w.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(332));
    qor::ledrin::receipts::LigneEncaissement l;
    l.SetCompteCGID(kLiaison);
    l.SetReference(QStringLiteral("DON"));
    l.SetMontant(qor::Currency::fromUnits(12));
    w.Lignes().Ajouter(l);
    w.AfficherLignes();
    w.cbEtablissement->setCurrentIndex(-1);
    w.cbEtablissement->setCurrentIndex(0);
    EXPECT_TRUE(w.Lignes().lignes.empty());
    w.Lignes().Ajouter(l);
    w.AfficherLignes();
    w.cbComptePaiement->setCurrentIndex(0);
    ChoisirAgenceEtVille(w);
    w.btAppliquer->click();
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE TIREUR = 'PETIT' AND MONTANT = 12 "
                                    "AND AGENCE_BANCAIRE_ID = 8 AND VILLE_BANCAIRE_ID = 8")),
              1);
    EXPECT_EQ(w.DernierEnregistre(),
              Entier(QStringLiteral("SELECT ENCAISSEMENT_COMPTABLE_ID FROM ENCAISSEMENTS_COMPTABLES WHERE TIREUR = 'PETIT'")));
    EXPECT_EQ(w.nbcMontant->Value(), qor::Currency());
    EXPECT_EQ(w.cbTireur->currentText(), QString());
    EXPECT_TRUE(w.Lignes().lignes.empty());
    EXPECT_EQ(w.cbComptePaiement->currentIndex(), 0);
    EXPECT_EQ(w.cbAgence->currentText(), QStringLiteral("CREDIT AGRICOLE"));
    EXPECT_GE(w.cbTireur->findText(QStringLiteral("PETIT")), 0);
}

}  // namespace

// Every text of the receipt stops at its column's width and says so: nothing is cut at the save.
TEST_F(FenetreEncaissements, ReceiptTextsLongerThanTheirColumnsAreStoppedWithAWord) {
    TdmEncaissements dm(*poste.dm, College());
    TfrmDetailEncaissement w(dm, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    ASSERT_TRUE(w.Pret());
    w.cbEtablissement->setCurrentIndex(0);
    w.cbComptePaiement->setCurrentIndex(0);  // a cheque slip: branch, town and cheque open
    const QString longue = QStringLiteral("ASSOCIATION DES PARENTS D ELEVES DU COLLEGE VOLTAIRE");  // 52
    const struct {
        QLineEdit* edit;
        int longueur;
        const char* avis;
    } cas[] = {
        {w.cbTireur->lineEdit(), 30, "Le tireur est limité à 30 caractères."},
        {w.cbAgence->lineEdit(), 30, "Le nom de l'agence est limité à 30 caractères."},
        {w.cbVille->lineEdit(), 30, "Le nom de la ville est limité à 30 caractères."},
        {w.edCheque, 15, "Le numéro de chèque est limité à 15 caractères."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.avis);
        ASSERT_TRUE(c.edit->isEnabled());
        QTest::keyClicks(c.edit, longue);
        EXPECT_EQ(c.edit->text(), longue.left(c.longueur));
        const qor::TLimiteSaisie* l = qor::TLimiteSaisie::De(c.edit);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Avis(), QString::fromUtf8(c.avis));
    }
}

// Closing the receipt entry with something typed asks first, "Non" (the default) keeping it; closing
// it untouched, or once saved by "Appliquer", asks nothing. The close box, Escape and "Annuler" alike.
TEST_F(FenetreEncaissements, ClosingATypedReceiptAsksFirst) {
    AgenceEtVille();
    TdmEncaissements dm(*poste.dm, College());
    for (const qor::testing::Fermeture f : qor::testing::kFermetures) {
        TfrmDetailEncaissement w(dm, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
        ASSERT_TRUE(w.Pret());
        qor::testing::ExpectClosingAsksFirst({w, w.cbTireur->lineEdit(),
                                              [&] {
                                                  for (QPushButton* b : w.findChildren<QPushButton*>())
                                                      if (b->text() == QLatin1String("Annuler")) b->click();
                                              },
                                              [&] { QTest::keyClicks(w.cbTireur->lineEdit(), QStringLiteral("durand")); },
                                              [&] { EXPECT_EQ(w.cbTireur->currentText(), QStringLiteral("DURAND")); }},
                                             f, boite);
    }
    // Saved by "Appliquer": the next receipt, untouched, closes without a question.
    TfrmDetailEncaissement w(dm, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    w.show();
    QTest::keyClicks(w.cbTireur->lineEdit(), QStringLiteral("petit"));
    w.nbcMontant->SetValue(qor::Currency::fromUnits(12));
    w.cbEtablissement->setCurrentIndex(0);
    w.cbComptePaiement->setCurrentIndex(1);
    qor::ledrin::receipts::LigneEncaissement l;
    l.SetCompteCGID(kLiaison);
    l.SetReference(QStringLiteral("DON"));
    l.SetMontant(qor::Currency::fromUnits(12));
    w.Lignes().Ajouter(l);
    w.AfficherLignes();
    w.btAppliquer->click();
    ASSERT_NE(w.DernierEnregistre(), 0) << boite.Last().text.toStdString();
    boite.Clear();
    w.reject();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(boite.Messages().empty());
}

// A stored line opened for modification whose receivable the user clears is refused with 342, however
// small its amount: the amount check alone lets a lowered amount through.
TEST_F(FenetreEncaissements, AModifiedLineWithItsReceivableClearedIsRefused) {
    TdmEncaissements dm(*poste.dm, College());
    TfrmDetailEncaissement w(dm, 991501, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    ASSERT_TRUE(w.Pret());
    ASSERT_EQ(w.Lignes().lignes.size(), 1u);
    const LigneEncaissement stockee = w.Lignes().lignes[0];
    TfrmDetailLigneEncaissement l(*poste.dm, College(), w.Lignes(), &stockee, QString::fromLatin1(kCollege), 991001,
                                  qor::Currency(), true);
    ASSERT_TRUE(l.cbCreance->currentText().startsWith(QStringLiteral("18CB200000010")));
    l.cbCreance->setCurrentIndex(-1);
    EXPECT_EQ(l.CreanceChoisie(), -1);
    l.nbcMontant->SetValue(qor::Currency::fromUnits(30));
    EXPECT_FALSE(l.Valider());
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Veuillez sélectionner une créance."));
    // Chosen again, the lowered amount is taken.
    l.cbCreance->setCurrentIndex(l.cbCreance->findText(QStringLiteral("18CB200000010"), Qt::MatchStartsWith));
    l.nbcMontant->SetValue(qor::Currency::fromUnits(30));
    ASSERT_TRUE(l.Valider());
    EXPECT_EQ(l.Ligne().CREANCE_ID(), 991101);
    EXPECT_EQ(l.Ligne().MONTANT(), qor::Currency::fromUnits(30));
}
