// The order history window: "Tous" by establishment, the selection of one establishment or account,
// the pre-selection from the balance (read-only and locked, or the warning and nothing open), and
// who is offered the balance's link.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QTableView>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/payments/payment_orders.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/payments/ui/tests/support_payments_ui.h"
#include "ledrin/payments/ui/payment_order_history_window.h"

using namespace payments_test;
using namespace qor;
using namespace qor::ledrin::payments;

namespace {

class Historique : public FenetrePaiements {
  protected:
    void SetUp() override {
        ViderBase();
        AjouterPaiements(false);
        TdmOrdresDePaiement dm(*poste.dm, College(), kTous);
        ASSERT_EQ(dm.Editer(-1, [] { return true; }), TdmOrdresDePaiement::TResultatEdition::Imprime);
        OuvrirSession();
    }
    // The window as ShowCreate prepares it, on the test's establishments.
    static std::unique_ptr<TfrmVisuHistoOrdresPaiement> ouvrir(TFormMode mode, bool verrou, const QString& compte,
                                                               const QString& etab, int appel) {
        auto w = std::make_unique<TfrmVisuHistoOrdresPaiement>(nullptr, kTous);
        w->SetFormMode(mode);
        w->SetVisuOptions(voSelectionner | voTrier);
        if (!w->Preparer(verrou, compte, etab, appel)) return nullptr;
        return w;
    }
    static QStringList lignes(TfrmVisuHistoOrdresPaiement& w) {
        QStringList r;
        QAbstractItemModel* m = w.DBGrid_VisuListe->model();
        for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, 0).data().toString() + QLatin1Char('/') + m->index(i, 1).data().toString();
        return r;
    }
};

}  // namespace

TEST_F(Historique, TheMenuShowsEveryEditedPaymentThenOneEstablishmentOrAccount) {
    auto w = ouvrir(fmReadWrite, false, {}, {}, 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(lignes(*w).join(QLatin1Char(' ')).toStdString(), "3/0750001A 1/0750002B 2/0750002B");
    EXPECT_EQ(w->nbcTotal->GetValue(), Currency::fromUnits(6));
    EXPECT_TRUE(w->ActionModifier->isVisible());
    w->cbSelection->setCurrentIndex(1);
    ASSERT_EQ(w->cbSearch->count(), 2);
    EXPECT_EQ(w->cbSearch->itemText(0).toStdString(), "0750001A - LYCEE AGENCE");
    w->cbSearch->setCurrentIndex(1);
    EXPECT_EQ(lignes(*w).join(QLatin1Char(' ')).toStdString(), "1/0750002B 2/0750002B");
    w->cbSelection->setCurrentIndex(2);
    EXPECT_FALSE(w->cbCompte->isHidden());
    EXPECT_EQ(w->cbCompte->currentText().toStdString(), "4011 - Compte 4011");
    EXPECT_EQ(lignes(*w).size(), 1);  // the agency's account: the first establishment is selected again
}

// The reference column takes the grid's spare width.
// The history of edited payment orders: no access mode, read-write included, offers to add or delete.
TEST_F(Historique, NoModeOffersToAddOrDelete) {
    auto w = ouvrir(fmReadOnly, false, {}, {}, 0);
    ASSERT_TRUE(w);
    for (TFormMode mode : {fmReadWrite, fmReadOnly, fmReadWrite}) {
        w->SetFormMode(mode);
        EXPECT_FALSE(w->ActionAjouter->isVisible()) << mode;
        EXPECT_FALSE(w->ActionSupprimer->isVisible()) << mode;
    }
}

TEST_F(Historique, TheReferenceTakesTheSpareWidth) {
    auto w = ouvrir(fmReadWrite, false, {}, {}, 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->dsGrilleVisu->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Référence"));
    w->resize(1600, 500);
    w->show();
    QApplication::processEvents();
    w->cbSelection->setCurrentIndex(1);
    w->cbSelection->setCurrentIndex(0);
    QApplication::processEvents();
    QHeaderView* h = w->DBGrid_VisuListe->horizontalHeader();
    EXPECT_GT(h->sectionSize(7), 2 * h->sectionSizeHint(7)) << h->sectionSize(7);
}

// From a member establishment's balance: read-only, locked, on its account; an account without an
// edited order says so and opens nothing.
TEST_F(Historique, TheBalanceOpensOneAccountOrSaysThereIsNone) {
    auto w = ouvrir(fmReadOnly, true, QStringLiteral("4011 - Compte 4011"), QStringLiteral("0750002B - COLLEGE VOLTAIRE"), 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(lignes(*w).join(QLatin1Char(' ')).toStdString(), "1/0750002B 2/0750002B");
    EXPECT_FALSE(w->cbSelection->isEnabled());
    EXPECT_FALSE(w->cbSearch->isEnabled());
    EXPECT_FALSE(w->ActionModifier->isVisible());
    EXPECT_TRUE(box.Messages().empty());
    w.reset();

    box.QueueAnswer(mrOk);
    EXPECT_EQ(ouvrir(fmReadWrite, false, QStringLiteral("5150 - Compte 5150"), QStringLiteral("0750002B - COLLEGE VOLTAIRE"), 1),
              nullptr);
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(box.Last().text.toStdString(), "Pas d'ordre de paiement à afficher pour 5150 - Compte 5150");
}

TEST(HistoriqueLien, TheBalanceOffersTheLinkByTheAgencyRule) {
    struct Cas {
        bool agence, visible, active;
        TFormMode niveau;
        bool attendu;
    } cas[] = {{true, true, true, fmNone, true},       {true, true, false, fmReadWrite, false},
               {true, false, true, fmReadWrite, false}, {false, false, false, fmReadOnly, true},
               {false, true, true, fmNone, false}};
    for (const Cas& c : cas)
        EXPECT_EQ(OrdresPaiementVisibles(c.agence, c.visible, c.active, c.niveau), c.attendu)
            << c.agence << c.visible << c.active << c.niveau;
}
