// The balance-development windows on the test base: the list's states, a development typed through
// the line dialog (a nil line refused, then saved), a total that is not the balance keeping the dialog
// open with its lines, and a read-only user only viewing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/closing/developments/ui/balance_development_windows.h"
#include "ledrin/closing/developments/ui/tests/support_developments_ui.h"

using namespace developments_ui_test;
using namespace qor::ledrin::developments;

namespace {

class Fenetres : public developments_ui_test::FenetreDev {
  protected:
    void SetUp() override {
        FenetreDev::SetUp();
        Ecriture(kCollege, 5, 2, "100");
    }
    // The dialogs as the user answers them: the line dialog filled with `ligne`, the development
    // dialog given its lines then OK.
    void Repondre(std::vector<std::array<const char*, 4>> lignes) {
        qor::SetExecuteurDialogue([this, lignes](QDialog& d) mutable -> int {
            ouverts << d.objectName();
            if (auto* l = qobject_cast<TfrmDetailLigneDevSoldeCompte*>(&d)) {
                const auto v = lignes.front();
                l->edExercice->setText(QString::fromLatin1(v[0]));
                l->edDetail->setText(QString::fromUtf8(v[1]));
                l->edDebit->SetValue(*qor::Currency::parse(QString::fromLatin1(v[2])));
                l->edCredit->SetValue(*qor::Currency::parse(QString::fromLatin1(v[3])));
                const bool ok = l->ControlerEcran();
                if (ok) lignes.erase(lignes.begin());
                return ok ? QDialog::Accepted : QDialog::Rejected;
            }
            if (auto* dev = qobject_cast<TfrmDetailDevSoldeCompte*>(&d)) {
                modeDev = dev->FormAcces();
                while (!lignes.empty() && dev->FormAcces() == qor::fmModification) {
                    const std::size_t avant = lignes.size();
                    dev->AjouterLigne();
                    if (lignes.size() == avant) lignes.erase(lignes.begin());  // refused: the next answer
                }
                lignesDev = static_cast<int>(dev->Lignes().size());
                if (dev->FormAcces() != qor::fmModification) return QDialog::Rejected;
                dev->btOk->click();
                return dev->result();
            }
            return QDialog::Rejected;
        });
    }
    QStringList ouverts;
    int modeDev = -1, lignesDev = -1;
};

TEST_F(Fenetres, ADevelopmentTypedAndSaved) {
    TfrmVisuEtatDevSoldeCompte w;
    w.SetFormMode(qor::fmReadWrite);
    w.SetOrigine(1);
    w.Positionner(Compte(kCollege, 5));
    ASSERT_NE(w.CompteCourant(), nullptr);
    EXPECT_EQ(w.CompteCourant()->etat, "Oui");
    EXPECT_TRUE(w.ActionModifier->isEnabled());
    // Before the year's first development the set of last year may be received; never sent from here.
    EXPECT_TRUE(w.ActionReceptionner->isVisible());
    EXPECT_FALSE(w.ActionTransferer->isVisible());
    boite.QueueAnswer(qor::mrYes);  // the first development of the year warns about the carry-over
    boite.QueueAnswer(qor::mrOk);   // 890
    Repondre({{"2017", "Facture", "0", "0"}, {"2017", "Facture 12", "100", "0"}});
    w.Modify();
    ASSERT_GE(boite.Messages().size(), 2u);
    EXPECT_TRUE(boite.Messages()[0].text.contains(QStringLiteral("nouvelle fonctionnalité")));
    EXPECT_EQ(boite.Messages()[1].text, "Vous devez saisir un montant non nul soit en débit, soit en crédit.");
    EXPECT_EQ(Texte("SELECT CONCAT_WS(',', ANNEE_EXERCICE, LIBELLE, DEBIT) FROM LIGNES_DEVELOPPEMENTS"), "2017,Facture 12,100.0000");
    w.Positionner(Compte(kCollege, 5));
    EXPECT_EQ(w.CompteCourant()->etat, "");
    EXPECT_FALSE(w.ActionReceptionner->isVisible());
}

TEST_F(Fenetres, TheSetIsSentFromLastYearsBaseOnly) {
    qor::ExerciceCourant = false;
    TfrmVisuEtatDevSoldeCompte w;
    w.SetFormMode(qor::fmReadWrite);
    w.SetOrigine(1);
    EXPECT_FALSE(w.ActionTransferer->isVisible());  // nothing to send yet
    Sql(QStringLiteral("INSERT INTO DEVELOPPEMENTS (DEVELOPPEMENT_ID, COMPTE_CG_ID, EDITE) VALUES (1, %1, 'N')").arg(Compte(kCollege, 5)));
    Sql("INSERT INTO LIGNES_DEVELOPPEMENTS (LIGNE_DEVELOPPEMENT_ID, DEVELOPPEMENT_ID, ANNEE_EXERCICE, LIBELLE, DEBIT, CREDIT) "
        "VALUES (2, 1, 2017, 'Facture', 100, 0)");
    w.RafraichirSur(-1);
    EXPECT_TRUE(w.ActionTransferer->isVisible());
    EXPECT_FALSE(w.ActionReceptionner->isVisible());
    w.SetOrigine(0);  // from the handover menu: neither
    EXPECT_FALSE(w.ActionTransferer->isVisible());
    qor::ExerciceCourant = true;
}

TEST_F(Fenetres, ATotalThatIsNotTheBalanceKeepsTheDialogOpen) {
    TfrmVisuEtatDevSoldeCompte w;
    w.SetFormMode(qor::fmReadWrite);
    w.SetOrigine(1);
    w.Positionner(Compte(kCollege, 5));
    boite.QueueAnswer(qor::mrYes);
    boite.QueueAnswer(qor::mrOk);  // 510
    Repondre({{"2017", "Facture", "90", "0"}});
    w.Modify();
    EXPECT_EQ(boite.Last().text, "Le solde des opérations saisies ne correspond pas au solde à justifier");
    EXPECT_EQ(lignesDev, 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS"), 0);
}

// A balance is developed, never added or deleted, whatever the access mode.
TEST_F(Fenetres, NoModeOffersToAddOrDelete) {
    TfrmVisuEtatDevSoldeCompte w;
    for (qor::TFormMode mode : {qor::fmReadWrite, qor::fmReadOnly, qor::fmReadWrite}) {
        w.SetFormMode(mode);
        EXPECT_FALSE(w.ActionAjouter->isVisible()) << mode;
        EXPECT_FALSE(w.ActionSupprimer->isVisible()) << mode;
    }
}

TEST_F(Fenetres, AReadOnlyUserOnlyViews) {
    TfrmVisuEtatDevSoldeCompte w;
    w.SetFormMode(qor::fmReadOnly);
    w.SetOrigine(1);
    w.Positionner(Compte(kCollege, 5));
    EXPECT_FALSE(w.ActionModifier->isVisible());
    Repondre({{"2017", "Facture", "100", "0"}});
    w.Modify();  // the handler checks the access itself
    EXPECT_EQ(modeDev, qor::fmVisualisation);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS"), 0);
}

// In creation "Appliquer" is the default: it keeps each valid line and clears the dialog for the
// next one; OK keeps the last. The development saved holds both.
TEST_F(Fenetres, AppliquerKeepsEachLineAndClearsTheDialog) {
    TfrmVisuEtatDevSoldeCompte w;
    w.SetFormMode(qor::fmReadWrite);
    w.SetOrigine(1);
    w.Positionner(Compte(kCollege, 5));
    boite.QueueAnswer(qor::mrYes);  // the first development of the year warns about the carry-over
    bool vide = false, defaut = false;
    qor::SetExecuteurDialogue([&](QDialog& d) -> int {
        if (auto* l = qobject_cast<TfrmDetailLigneDevSoldeCompte*>(&d)) {
            defaut = !l->BtAppliquer->isHidden() && l->BtAppliquer->isDefault();
            l->edExercice->setText(QStringLiteral("2017"));
            l->edDetail->setText(QStringLiteral("Facture 1"));
            l->edDebit->SetValue(*qor::Currency::parse(QStringLiteral("60")));
            l->BtAppliquer->click();
            vide = l->edDetail->text().isEmpty() && l->edExercice->text().isEmpty();
            l->edExercice->setText(QStringLiteral("2017"));
            l->edDetail->setText(QStringLiteral("Facture 2"));
            l->edDebit->SetValue(*qor::Currency::parse(QStringLiteral("40")));
            l->btOk->click();
            return l->result();
        }
        if (auto* dev = qobject_cast<TfrmDetailDevSoldeCompte*>(&d)) {
            dev->AjouterLigne();
            EXPECT_EQ(dev->Lignes().size(), 2u);
            dev->btOk->click();
            return dev->result();
        }
        return QDialog::Rejected;
    });
    w.Modify();
    EXPECT_TRUE(defaut);
    EXPECT_TRUE(vide);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT_WS(',', LIBELLE, DEBIT) ORDER BY LIBELLE SEPARATOR ';') FROM LIGNES_DEVELOPPEMENTS"),
              "Facture 1,60.0000;Facture 2,40.0000");
}

// The development dialog views a line with "Visualiser" when the development is only looked at, and
// adds a line with Ins when it is being modified.
TEST_F(Fenetres, VisualiserAndTheInsKey) {
    TfrmVisuEtatDevSoldeCompte w;
    w.SetFormMode(qor::fmReadWrite);
    w.SetOrigine(1);
    w.Positionner(Compte(kCollege, 5));
    boite.QueueAnswer(qor::mrYes);
    Repondre({{"2017", "Facture 12", "100", "0"}});
    w.Modify();
    ASSERT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_DEVELOPPEMENTS"), 1);
    w.Positionner(Compte(kCollege, 5));
    bool visualiserActif = false, insere = false;
    int modeLigne = -1;
    QString detail;
    qor::SetExecuteurDialogue([&](QDialog& d) -> int {
        if (auto* l = qobject_cast<TfrmDetailLigneDevSoldeCompte*>(&d)) {
            modeLigne = l->FormAcces();
            detail = l->edDetail->text();
            return QDialog::Rejected;
        }
        if (auto* dev = qobject_cast<TfrmDetailDevSoldeCompte*>(&d)) {
            visualiserActif = dev->btVisualiser->isEnabled();
            if (dev->FormAcces() == qor::fmVisualisation) {
                dev->grille->selectRow(0);
                dev->btVisualiser->click();
            } else {
                for (QAction* a : dev->actions())
                    if (a->shortcut() == QKeySequence(Qt::Key_Insert)) {
                        a->trigger();
                        insere = true;
                    }
            }
        }
        return QDialog::Rejected;
    });
    w.View();
    EXPECT_TRUE(visualiserActif);
    EXPECT_EQ(modeLigne, qor::fmVisualisation);
    EXPECT_EQ(detail, "Facture 12");
    modeLigne = -1;
    w.Modify();
    EXPECT_FALSE(visualiserActif);
    EXPECT_TRUE(insere);
    EXPECT_EQ(modeLigne, qor::fmAjout);
}

// The window's own menu is spelt as each tab has it.
TEST_F(Fenetres, TheMenuIsNamedAsItsTab) {
    TfrmVisuEtatDevSoldeCompte w;
    w.SetFormMode(qor::fmReadWrite);
    w.SetOrigine(1);
    const auto titre = [&w] {
        for (QMenu* m : w.findChildren<QMenu*>())
            if (m->title().contains(QStringLiteral("compte"))) return m->title();
        return QString();
    };
    EXPECT_EQ(titre(), QStringLiteral("Developpement compte"));
    w.pcVisuOnglet->setCurrentIndex(1);
    EXPECT_EQ(titre(), QStringLiteral("Développement compte"));
    w.pcVisuOnglet->setCurrentIndex(0);
    EXPECT_EQ(titre(), QStringLiteral("Developpement compte"));
}

// The print dialog names the account it prints.
TEST_F(Fenetres, ThePrintDialogShowsTheAccount) {
    TfrmVisuEtatDevSoldeCompte w;
    w.SetFormMode(qor::fmReadWrite);
    w.SetOrigine(1);
    w.Positionner(Compte(kCollege, 5));
    boite.QueueAnswer(qor::mrYes);
    Repondre({{"2017", "Facture 12", "100", "0"}});
    w.Modify();
    w.pcVisuOnglet->setCurrentIndex(1);
    w.Positionner(Compte(kCollege, 5));
    ASSERT_NE(w.CompteCourant(), nullptr);
    QString numero, libelle;
    qor::SetExecuteurDialogue([&](QDialog& d) -> int {
        if (auto* e = qobject_cast<TfrmEditionEtatDevSoldeCompte*>(&d)) {
            numero = e->edNumero->text();
            libelle = e->edLibelle->text();
        }
        return QDialog::Rejected;
    });
    w.Print();
    EXPECT_EQ(numero, w.CompteCourant()->numero);
    EXPECT_EQ(libelle, w.CompteCourant()->libelle);
    EXPECT_FALSE(numero.isEmpty());
}

// The side carries the sign and the operation number is a number: what the user types in the line
// dialog cannot make a negative debit or credit, nor a number silently dropped at saving.
TEST_F(Fenetres, TheLineDialogTakesNoSignAndOnlyDigitsForTheNumber) {
    TfrmDetailLigneDevSoldeCompte l(2018);
    l.SetFormAcces(qor::fmAjout);
    l.AppliquerFormAcces();
    l.edDebit->clear();
    QTest::keyClicks(l.edDebit, QStringLiteral("-25"));
    EXPECT_EQ(l.edDebit->GetValue(), *qor::Currency::parse(QStringLiteral("25"))) << l.edDebit->text().toStdString();
    l.edCredit->clear();
    QTest::keyClicks(l.edCredit, QStringLiteral("-7"));
    EXPECT_EQ(l.edCredit->GetValue(), *qor::Currency::parse(QStringLiteral("7")));
    QTest::keyClicks(l.edNumero, QStringLiteral("1a2"));
    EXPECT_EQ(l.edNumero->text(), "12");
}

}  // namespace

namespace {

TEST_F(Fenetres, SuivantSavesAndGoesOnThenClosesAfterTheLast) {
    Ecriture(kCollege, 4, 2, "30");  // 4011 (SJUST) 30,00 before 4671 (ZJUST) 100,00
    TfrmVisuEtatDevSoldeCompte w;
    w.SetFormMode(qor::fmReadWrite);
    w.SetOrigine(1);
    w.Positionner(Compte(kCollege, 4));
    boite.QueueAnswer(qor::mrYes);
    std::vector<const char*> montants{"30", "100"};
    bool ferme = false;
    qor::SetExecuteurDialogue([&](QDialog& d) -> int {
        if (auto* l = qobject_cast<TfrmDetailLigneDevSoldeCompte*>(&d)) {
            l->edDetail->setText(QStringLiteral("Reste dû"));
            l->edDebit->SetValue(*qor::Currency::parse(QString::fromLatin1(montants.front())));
            montants.erase(montants.begin());
            return l->ControlerEcran() ? QDialog::Accepted : QDialog::Rejected;
        }
        auto* dev = qobject_cast<TfrmDetailDevSoldeCompte*>(&d);
        if (!dev) return QDialog::Rejected;
        dev->AjouterLigne();
        dev->Suivant();  // saved, now on 4671
        EXPECT_TRUE(dev->lbCompte->text().startsWith(QStringLiteral("4671"))) << dev->lbCompte->text().toStdString();
        EXPECT_NE(dev->result(), QDialog::Accepted);
        dev->AjouterLigne();
        dev->Suivant();  // saved, the last: closes
        ferme = dev->result() == QDialog::Accepted;
        return dev->result();
    });
    w.Modify();
    EXPECT_TRUE(ferme);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(L.DEBIT ORDER BY D.COMPTE_CG_ID) FROM DEVELOPPEMENTS D JOIN LIGNES_DEVELOPPEMENTS L "
                    "ON L.DEVELOPPEMENT_ID = D.DEVELOPPEMENT_ID"),
              "30.0000,100.0000");
}

}  // namespace
