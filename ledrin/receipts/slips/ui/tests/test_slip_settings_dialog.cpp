// The cheque slips' parameters dialog: a kind shows ticked with its stored row, ticking offers the
// accounts, a refusal keeps the dialog and its input without writing, a valid input is saved, and a
// read-only user only sees; a refusal puts the focus on the field concerned.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "framework/message_dialog.h"
#include "ledrin/receipts/slips/ui/slip_settings_dialog.h"
#include "ledrin/receipts/slips/tests/slip_settings_base.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "framework/ui/tests/support_application.h"

using namespace receipts_test;
using namespace qor::ledrin::slips;

namespace {

void app() { qor::testing::EnsureApplication("test_slip_settings_dialog"); }

class DialogueParametres : public BaseParametresBordereaux {
  protected:
    void SetUp() override {
        app();
        BaseParametresBordereaux::SetUp();
    }
    static void Choisir(QComboBox* c, long long id) { c->setCurrentIndex(c->findData(QVariant::fromValue<qlonglong>(id))); }
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

TEST_F(DialogueParametres, RefusalKeepsTheInputThenSaves) {
    TfrmParamBordereaux d(*poste.dm, College(), false);
    EXPECT_TRUE(d.tresor.coche->isChecked());
    EXPECT_EQ(d.tresor.compte->currentData().toLongLong(), kBanque);
    EXPECT_EQ(d.tresor.nombre->value(), 10);
    EXPECT_FALSE(d.carte.coche->isChecked());
    EXPECT_FALSE(d.carte.compte->isEnabled());
    EXPECT_FALSE(d.farpi.coche->isEnabled());  // no Farpi support yet

    // Card ticked without an account: refused, nothing written, the input stays.
    d.carte.coche->setChecked(true);
    EXPECT_TRUE(d.carte.compte->isEnabled());
    EXPECT_GT(d.carte.compte->count(), 0);
    EXPECT_EQ(d.carte.compte->currentIndex(), -1);
    d.carte.nombre->setValue(4);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(boite.Last().text, QStringLiteral("Vous devez renseigner le compte Carte correspondant. "));
    EXPECT_EQ(QApplication::focusWidget(), d.carte.compte);
    EXPECT_TRUE(d.carte.coche->isChecked());
    EXPECT_EQ(d.carte.nombre->value(), 4);
    EXPECT_EQ(Lignes(), QStringLiteral("BANC:%1:10:991").arg(kBanque));

    // The treasury's account on the card: refused as well.
    Choisir(d.carte.compte, kBanque);
    d.tresor.nombre->setFocus();
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(boite.Last().text, QStringLiteral("Vous devez saisir des comptes de bordereaux chèques différents"));
    EXPECT_EQ(QApplication::focusWidget(), d.carte.compte);

    // Farpi on without its slips' account.
    d.chbFarpi->setChecked(true);
    EXPECT_TRUE(d.farpi.coche->isEnabled());
    Choisir(d.carte.compte, kCaisse);
    Choisir(d.cbDepotFarpi, 992);
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(boite.Last().text, QStringLiteral("Vous devez renseigner les informations du compte Farpi."));
    EXPECT_EQ(QApplication::focusWidget(), d.farpi.coche);  // its slips not ticked
    EXPECT_FALSE(poste.dm->InTransaction());

    d.chbFarpi->setChecked(false);
    EXPECT_FALSE(d.farpi.coche->isEnabled());
    ASSERT_TRUE(d.Valider());
    EXPECT_EQ(Lignes(), QStringLiteral("BANC:%1:10:991,CARTE:%2:4:991").arg(kBanque).arg(kCaisse));

    // Unticking clears the row's input; saved, the row goes.
    d.tresor.coche->setChecked(false);
    EXPECT_EQ(d.tresor.compte->count(), 0);
    EXPECT_EQ(d.tresor.nombre->value(), 0);
    ASSERT_TRUE(d.Valider());
    EXPECT_EQ(Lignes(), QStringLiteral("CARTE:%1:4:991").arg(kCaisse));
}

TEST_F(DialogueParametres, FarpiShownAsStoredAndReadOnly) {
    Sql(QStringLiteral("UPDATE AGENCES SET FARPI = 'O', FARPI_ID = 992 WHERE AGENCE_ID = '0750001A'"));
    Sql(QStringLiteral("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_CG_ID, TYPE_BORDEREAU, NB_CHEQUES_MAX, "
                       "COMPTE_DEPOT_ID) VALUES (2, %1, 'FARPI', 30, 992)").arg(kCaisse));
    TfrmParamBordereaux d(*poste.dm, College(), true);
    EXPECT_TRUE(d.chbFarpi->isChecked());
    EXPECT_EQ(d.cbDepotFarpi->currentData().toLongLong(), 992);
    EXPECT_TRUE(d.farpi.coche->isChecked());
    EXPECT_EQ(d.farpi.compte->currentData().toLongLong(), kCaisse);
    EXPECT_EQ(d.farpi.nombre->value(), 30);
    EXPECT_FALSE(d.tresor.coche->isEnabled());
    EXPECT_FALSE(d.chbFarpi->isEnabled());
    bool ok = false;
    for (auto* b : d.findChildren<QPushButton*>()) ok = ok || b->text() == QLatin1String("OK");
    EXPECT_FALSE(ok);
}

}  // namespace
