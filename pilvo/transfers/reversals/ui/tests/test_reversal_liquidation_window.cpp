// "Liquidations sur mandat d'extourne" as a user drives it: the pending definitive liquidation
// listed with its total, found by part of its invoice number whatever the case, printed; deleted
// after confirmation (realised amount back to 0); a liquidation mandated by another user meanwhile is
// told and left as it is.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/data_module.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/transfers/reversals/reversal_reception.h"
#include "pilvo/transfers/reversals/tests/support_reversals.h"
#include "pilvo/transfers/reversals/ui/tests/support_reception.h"
#include "pilvo/transfers/reversals/ui/reversal_liquidation_window.h"
#include "platform/report/report.h"

using namespace reversals_test;
using namespace qor::pilvo::reversals;

namespace {

// Clears the establishment's liquidations. The line and allocation tables are emptied first
// because their rows are matched to the establishment only by the join on LIQUIDATIONS; with the
// parent rows gone, neither join would find anything to delete.
void Nettoyer() {
    Sql("DELETE LI FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID WHERE "
        "L.ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE LA FROM LIQUIDATIONS_AFFECTATIONS LA JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LA.LIQUIDATION_ID WHERE "
        "L.ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'");
}

class ListeLiqExtourne : public ExtourneRecue {
  protected:
    // The leading :: is needed: inside the class the plain name finds this override first, which
    // would call itself without end.
    void Nettoyer() override { ::Nettoyer(); }
    void Completer() override {
        // The part of an amount beyond its mandate is booked on activity 0CEXP, so the row must
        // exist before SetUp splits 120 into 100 and 20.
        Sql("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (947403, '0750047X', '0CEXP', 'E')");
        Sql("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, IBAN) VALUES "
            "(947501, '94751', 'PAPETERIE 947', 2, 'FR76A')");
    }
    // The set holds a single mandate, with the same supplier name, payment mode and IBAN as
    // supplier 947501 above. SetUp counts on this when it takes the first mandate offered for that
    // supplier.
    Jeu JeuRecu() override {
        Jeu j;
        j.prev = {Prev("MD", "60947", {{"FGRSOC", QStringLiteral("PAPETERIE 947")}, {"MODPAI", 2}, {"FGIBAN", QStringLiteral("FR76A")}})};
        return j;
    }
    void SetUp() override {
        ExtourneRecue::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function. Without this check the code
        // below would go on and call front() on a mandate list that may be empty.
        if (HasFatalFailure()) return;
        // A liquidation of 120 on the mandate: 100 on it, 20 beyond.
        TdmDetailLiqExtourne d(*poste.dm, Etablissement(), restrictions);
        qor::pilvo::TLiquidation liq;
        liq.fournisseurId = 947501;
        liq.nbPieces = 1;
        liq.SetReference(QStringLiteral("Facture 12"));
        liq.noFacture = QStringLiteral("Fac-2019-07");
        TdmDetailLiqExtourne::Repartir(liq, d.RemplitComboMandat(947501, -1).front(), qor::Currency::parseDecimal(QStringLiteral("120")).value(),
                                       d.GetDomAct());
        // A deadlock conflict is retried, up to three attempts; any other outcome than Sauvee
        // stops the test here, before it runs without its liquidation.
        ASSERT_EQ(qor::pilvo::SauverAvecReprises<qor::EDBMAJDeadLock>(*poste.dm, 3, [&] { d.InsererLiquidation(liq); }).issue,
                  qor::pilvo::IssueSauvegarde::Sauvee);
        // Read only after the save, as an unsaved liquidation has no real id yet.
        id = liq.ID().toLongLong();
    }
    long long id = 0;
};

}  // namespace

TEST_F(ListeLiqExtourne, ListFilterPrintAndDelete) {
    qor::SessionContext s = Etablissement();
    TfrmVisuLiqExtourne w(*poste.dm, s, restrictions);
    w.SetFormMode(qor::fmReadWrite);
    w.RefreshData();
    int imprimes = 0;
    // Stands in for the preview, so that a print is counted.
    w.SetApercu([&](qor::report::Report&) { ++imprimes; });
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    // The year's amount text, as the other lists show amounts.
    EXPECT_EQ(w.dsGrilleVisu->data(w.dsGrilleVisu->index(0, 3)).toString(),
              qor::TdmModeleModule::FormatMontant(qor::Currency::parseDecimal(QStringLiteral("120")).value()));
    EXPECT_EQ(w.cbSelection->count(), 4);
    w.cbSelection->setCurrentIndex(3);
    EXPECT_TRUE(w.edRecherche->isVisible() || !w.isVisible());
    // Entry 3 searches the invoice number: "fac-2019" matches "Fac-2019-07" despite the capital,
    // while "2019-08" below matches nothing and empties the list.
    w.edRecherche->setText(QStringLiteral("fac-2019"));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);
    w.edRecherche->setText(QStringLiteral("2019-08"));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);
    EXPECT_FALSE(w.ActionImprimer->isEnabled());
    // Back on entry 0 the row returns although the search box still holds "2019-08".
    w.cbSelection->setCurrentIndex(0);
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    w.ActionImprimer->trigger();
    EXPECT_EQ(imprimes, 1);

    // Mandated by another user meanwhile: told, nothing deleted.
    Sql(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = 947999 WHERE LIQUIDATION_ID = %1").arg(id));
    // Answers are queued before the trigger, in the order the boxes appear: Yes to the
    // confirmation, then OK to the refusal message.
    box.QueueAnswer(qor::mrYes);
    box.QueueAnswer(qor::mrOk);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(box.Last().text, QStringLiteral("La liquidation a été mandatée ! Pensez à rafraîchir votre affichage"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'"), 1);
    // The row has left the list, which shows pending liquidations, though it is still in the
    // table.
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);

    // Pending again, but the list has to be reread to show it.
    Sql(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = NULL WHERE LIQUIDATION_ID = %1").arg(id));
    w.RefreshData();
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    box.QueueAnswer(qor::mrNo);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'"), 1);
    box.QueueAnswer(qor::mrYes);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'"), 0);
    // The mandate had been realised by 100, its share of the 120; the deletion gives that back.
    EXPECT_EQ(Texte("SELECT MONTANT_REALISE FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"),
              QStringLiteral("0.0000"));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);
}
