// The pending online receipts' list: an establishment's receipts through the paged query, by
// number or by payer, their state shown by its label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/dataset_model.h"
#include "ledrin/online_payments/ui/pending_receipts_window.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::online_payments;

namespace {

void app() { qor::testing::EnsureApplication("test_pending_receipts_window"); }

TEST(ListeEncaissementsTP, ShowsTheEstablishmentsPendingReceipts) {
    app();
    for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_TP"}) Sql(QString::fromLatin1(s));
    PreparerBase();
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, ETAT, MONTANT, TIREUR, DATE_SAISIE, "
        "DATE_VALIDATION) VALUES (1, 2, 7, 'R', 100, 'ZOLA', '2018-06-10', NULL), "
        "(2, 2, 8, 'M', 5, 'ARAGON', '2018-06-11', NULL), (3, 2, 9, 'A', 5, 'POSTE', '2018-06-11', '2018-06-12')");
    Poste poste;
    qor::SetDmMain(poste.dm.get());
    qor::TEtablissement etablissement;
    etablissement.Load(QString::fromLatin1(kCollege));
    qor::EtablissementCourant = &etablissement;
    qor::DateTravail = QDate(2018, 6, 15);
    {
        TfrmVisuEncaissementsTP w;
        w.ChoisirEtablissements({QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
        // The window's own menu stands in the main window's menu bar, titled as the window's.
        ASSERT_FALSE(w.OwnMenus().isEmpty());
        EXPECT_EQ(w.OwnMenus()[0]->title(), QStringLiteral("Encaissements TP"));
        EXPECT_TRUE(w.OwnMenus()[0]->isEnabled());
        auto* model = w.dsGrilleVisu;
        ASSERT_EQ(model->rowCount(), 2);
        const int etat = model->Dataset()->FieldByName("ETAT").Index();
        const int tireur = model->Dataset()->FieldByName("TIREUR").Index();
        EXPECT_EQ(model->data(model->index(0, tireur)).toString(), "ZOLA");
        EXPECT_EQ(model->data(model->index(0, etat)).toString(), "A modifier");
        w.cbTri->setCurrentIndex(1);
        EXPECT_EQ(model->data(model->index(0, tireur)).toString(), "ARAGON");
        EXPECT_EQ(model->data(model->index(0, etat)).toString(), QString::fromUtf8("Modifié"));
        int pages = 0;
        w.apercu = [&](qor::report::Report& r) {
            pages = r.render()->pageCount();
            return true;
        };
        w.Imprimer();
        EXPECT_EQ(pages, 1);
    }
    qor::EtablissementCourant = nullptr;
    qor::SetDmMain(nullptr);
}

}  // namespace
