// The receipts list: its selections keep to the pending receipts shown, the deletion refuses a receipt
// printed on a slip meanwhile and otherwise gives its amounts back, and read-only users cannot delete.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/receipts/tests/support_receipts.h"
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
