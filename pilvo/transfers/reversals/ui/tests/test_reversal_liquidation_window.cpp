// "Liquidations sur mandat d'extourne" as a user drives it: the pending definitive liquidation
// listed with its total, found by part of its invoice number whatever the case, printed; deleted
// after confirmation (realised amount back to 0); a liquidation mandated by another user meanwhile is
// told and left as it is.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/transfers/reversals/reversal_reception.h"
#include "pilvo/transfers/reversals/tests/support_reversals.h"
#include "pilvo/transfers/reversals/ui/reversal_liquidation_window.h"
#include "platform/report/report.h"

using namespace reversals_test;
using namespace qor::pilvo::reversals;

namespace {

QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the list template's statics outlive it.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

void Nettoyer() {
    Sql("DELETE LI FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID WHERE "
        "L.ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE LA FROM LIQUIDATIONS_AFFECTATIONS LA JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LA.LIQUIDATION_ID WHERE "
        "L.ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'");
}

class ListeLiqExtourne : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        Nettoyer();
        PreparerBase();
        Sql("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID) VALUES ('0750047X')");
        Sql("INSERT IGNORE INTO PROFILS (PROFIL_ID) VALUES (947)");
        Sql("INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (947, 'LIQUIDATEUR 947')");
        Sql("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (947, '0750047X', 947) ON DUPLICATE "
            "KEY UPDATE RESTRICTION_SERVICE_ID = NULL, RESTRICTION_DOMAINE_ID = NULL, RESTRICTION_ACTIVITE_ID = NULL");
        Sql("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (947403, '0750047X', '0CEXP', 'E')");
        Sql("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, IBAN) VALUES "
            "(947501, '94751', 'PAPETERIE 947', 2, 'FR76A')");
        Jeu j;
        j.prev = {Prev("MD", "60947", {{"FGRSOC", QStringLiteral("PAPETERIE 947")}, {"MODPAI", 2}, {"FGIBAN", QStringLiteral("FR76A")}})};
        auto depot = Deposer(poste, j);
        TdmAssistRecepExtourne r(*poste.dm, Etablissement());
        r.FixeCheminDBF(depot->travail.path());
        ASSERT_EQ(r.Controler(depot->zip, {}), QString());
        ASSERT_TRUE(r.ChargerExtourne());
        r.Enregistrer();
        r.Terminer();
        restrictions = qor::pilvo::TRestrictions::Charger(poste.dm->MyConnection(), 947, QStringLiteral("0750047X"));
        // A liquidation of 120 on the mandate: 100 on it, 20 beyond.
        TdmDetailLiqExtourne d(*poste.dm, Etablissement(), restrictions);
        qor::pilvo::TLiquidation liq;
        liq.fournisseurId = 947501;
        liq.nbPieces = 1;
        liq.SetReference(QStringLiteral("Facture 12"));
        liq.noFacture = QStringLiteral("Fac-2019-07");
        TdmDetailLiqExtourne::Repartir(liq, d.RemplitComboMandat(947501, -1).front(), qor::Currency::parseDecimal(QStringLiteral("120")).value(),
                                       d.GetDomAct());
        ASSERT_EQ(qor::pilvo::SauverAvecReprises<qor::EDBMAJDeadLock>(*poste.dm, 3, [&] { d.InsererLiquidation(liq); }).issue,
                  qor::pilvo::IssueSauvegarde::Sauvee);
        id = liq.ID().toLongLong();
        qor::SetDmMain(poste.dm.get());
    }
    void TearDown() override {
        qor::SetDmMain(nullptr);
        Nettoyer();
    }
    Poste poste;
    qor::pilvo::TRestrictions restrictions;
    long long id = 0;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(ListeLiqExtourne, ListFilterPrintAndDelete) {
    qor::SessionContext s = Etablissement();
    TfrmVisuLiqExtourne w(*poste.dm, s, restrictions);
    w.SetFormMode(qor::fmReadWrite);
    w.RefreshData();
    int imprimes = 0;
    w.SetApercu([&](qor::report::Report&) { ++imprimes; });
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    EXPECT_EQ(w.dsGrilleVisu->data(w.dsGrilleVisu->index(0, 3)).toString(), QStringLiteral("120.00"));
    EXPECT_EQ(w.cbSelection->count(), 4);
    w.cbSelection->setCurrentIndex(3);
    EXPECT_TRUE(w.edRecherche->isVisible() || !w.isVisible());
    w.edRecherche->setText(QStringLiteral("fac-2019"));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);
    w.edRecherche->setText(QStringLiteral("2019-08"));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);
    EXPECT_FALSE(w.ActionImprimer->isEnabled());
    w.cbSelection->setCurrentIndex(0);
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    w.ActionImprimer->trigger();
    EXPECT_EQ(imprimes, 1);

    // Mandated by another user meanwhile: told, nothing deleted.
    Sql(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = 947999 WHERE LIQUIDATION_ID = %1").arg(id));
    box.QueueAnswer(qor::mrYes);
    box.QueueAnswer(qor::mrOk);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(box.Last().text, QStringLiteral("La liquidation a été mandatée ! Pensez à rafraîchir votre affichage"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'"), 1);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);

    Sql(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = NULL WHERE LIQUIDATION_ID = %1").arg(id));
    w.RefreshData();
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    box.QueueAnswer(qor::mrNo);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'"), 1);
    box.QueueAnswer(qor::mrYes);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'"), 0);
    EXPECT_EQ(Texte("SELECT MONTANT_REALISE FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"),
              QStringLiteral("0.0000"));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);
}
