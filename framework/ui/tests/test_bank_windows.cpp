// The branch and town windows: the dialog's refusals keep it open and write nothing, a branch on a
// slip does not open for modification, a used branch is not deleted, and read-only users see no
// writing action.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tests/bank_lists_fixture.h"
#include "framework/ui/bank_windows.h"

using namespace bank_lists_test;
using namespace qor;

namespace {

void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_bank_windows";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class FenetresBanques : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        qor::SetDmMain(poste.dm.get());
    }
    void TearDown() override { qor::SetDmMain(nullptr); }
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace

TEST_F(FenetresBanques, BranchDialogChecksThenWrites) {
    TdmAgencesBancaires dm(*poste.dm, Contexte());
    TfrmDetailAgencesBancaires d(dm, 0, QStringLiteral("credit agricole"), 0);
    EXPECT_EQ(d.edLibelle->text(), "CREDIT AGRICOLE");
    EXPECT_TRUE(d.rgLieu[0]->isChecked());
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(boite.Last().text, QStringLiteral("Saisie du code obligatoire !"));
    d.edCode->setText(QStringLiteral("CA"));
    d.rgLieu[2]->setChecked(true);
    ASSERT_TRUE(d.Valider());
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI) FROM AGENCES_BANCAIRES")),
              "CACREDIT AGRICOLET2");
    TfrmDetailAgencesBancaires doublon(dm, 0, QString(), 0);
    doublon.edCode->setText(QStringLiteral("ca"));
    doublon.edLibelle->setText(QStringLiteral("AUTRE"));
    EXPECT_FALSE(doublon.Valider());
    EXPECT_EQ(boite.Last().text.trimmed(), QString::fromUtf8("Code déjà attribué à une banque !"));
    // On a remittance slip: not opened for modification, shown in view.
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                       "AGENCE_BANCAIRE_ID, NUMERO_BORDEREAU) VALUES (1, 1, 9941, 994101, %1, 4)").arg(d.Id()));
    TfrmDetailAgencesBancaires m(dm, 1, QString(), d.Id());
    EXPECT_FALSE(m.Pret());
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Agence bancaire utilisée. Modification interdite."));
    TfrmDetailAgencesBancaires v(dm, 2, QString(), d.Id());
    EXPECT_TRUE(v.Pret());
    EXPECT_FALSE(v.btOK->isVisibleTo(&v));
    EXPECT_EQ(v.btAnnuler->text(), "Fermer");
    EXPECT_TRUE(v.rgLieu[2]->isChecked());
}

TEST_F(FenetresBanques, ListsByAccessAndUse) {
    Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI) VALUES "
                       "(1, 'BNP', 'BNP PARIBAS', 'M', 1), (2, 'BRED', 'BRED NOUMEA', 'T', 2)"));
    Sql(QStringLiteral("INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, AGENCE_BANCAIRE_ID) VALUES (1, 1)"));
    TfrmVisuAgencesBancaires w(*poste.dm, Contexte(), qor::fmReadWrite);
    ASSERT_EQ(w.grille->rowCount(), 2);
    EXPECT_EQ(w.grille->item(1, 2)->text(), "TOM");
    w.cbSelection->setCurrentIndex(2);  // DOM: none, only Ajouter
    EXPECT_EQ(w.grille->rowCount(), 0);
    EXPECT_TRUE(w.btAjouter->isEnabled());
    EXPECT_FALSE(w.btModifier->isEnabled());
    EXPECT_FALSE(w.btImprimer->isEnabled());
    w.cbSelection->setCurrentIndex(0);
    w.grille->selectRow(0);
    ASSERT_EQ(w.Courant(), 1);
    w.Supprimer();
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Agence bancaire utilisée. Suppression interdite."));
    w.grille->selectRow(1);
    boite.QueueAnswer(qor::mrYes);
    w.Supprimer();
    EXPECT_EQ(w.grille->rowCount(), 1);
    TfrmVisuVillesBancaires lecture(*poste.dm, Contexte(), qor::fmReadOnly);
    EXPECT_FALSE(lecture.btAjouter->isVisibleTo(&lecture));
    EXPECT_FALSE(lecture.btSupprimer->isVisibleTo(&lecture));
    EXPECT_FALSE(lecture.cbSelection->isVisibleTo(&lecture));
}
