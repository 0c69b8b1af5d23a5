// The supplier dialog saving through its checks, the payee dialog's rules, and the supplier panel's
// typing, on the test base. QOR_CAPTURE=<folder> also writes pictures of the dialogs there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QToolBar>
#include <QTest>

#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/entry_limit.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "platform/db/statement.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::suppliers;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// A RIB whose key holds: 89 x 30004 + 15 x 823 + 3 x 10669012 = 34689737, which leaves 15 modulo
// 97, and 97 - 15 gives the final 82. The saves below expect RIB_OK to be stored as "O" for it, so
// any replacement needs a matching key. The IBANs typed as literals repeat these 23 digits after
// FR76 and must change with it.
const QString kRib = QStringLiteral("30004008230001066901282");

// The connection is opened by the first call and kept until the process ends, so every test seeds
// and reads the base through the same one. A failed test therefore leaves its rows behind; the
// next SetUp is what clears them.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// Without QOR_CAPTURE it returns before showing anything, so a normal run is unaffected. The
// events are processed between show and grab so that the window is laid out and painted in the
// picture. The result of save is not looked at: a folder that does not exist gives no picture and
// no failure.
void capturer(QWidget& w, const char* nom) {
    const QString dossier = qEnvironmentVariable("QOR_CAPTURE");
    if (dossier.isEmpty()) return;
    w.show();
    QApplication::processEvents();
    w.grab().save(dossier + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png"));
    w.hide();
}

// Each test gets its own program state and supplier data module over a base brought back to a
// known content. Message boxes go to a scripted dialog: a test queues an answer before the call
// that asks, then reads the texts back, so nothing waits for a user.
class Fenetres : public ::testing::Test {
  protected:
    // The application must exist before the first widget is built, hence its creation here rather
    // than in a test. The establishments are seeded once for the suite and SetUp does not touch
    // them.
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_supplier_windows");
        SeedEstablishments();
    }
    // The link tables are emptied before the suppliers they refer to. Supplier 00000A, the various
    // creditors, is kept on purpose: tests count him in the panel's list, reach him as the first
    // row of the navigator and leave him out of their own counts.
    void SetUp() override {
        auto& c = base();
        for (const char* t : {"RECOUVRE", "TIERS", "FOURNISSEUR_TRAVAILLE_AVEC"})
            c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        c.Execute("DELETE FROM FOURNISSEURS WHERE NUMERO <> '00000A'");
        // IGNORE leaves a mode 8 that is already there as it stands. The various creditors test
        // needs this line to exist, since typing their name selects mode 8; other tests use it as
        // a mode that asks for no bank details.
        c.Execute("INSERT IGNORE INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, STANDARD) "
                  "VALUES (8, 'POUR ORDRE', NULL, 'O')");
        // The data module is built on the state's main data module, so the state comes first. SEPA
        // is switched off for each test; one that needs it would have to turn it on itself and lay
        // the bank group out again.
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmFournisseurs>(*state->dm, state->Context());
        dm->SetSepaActif(false);
        scope = std::make_unique<ScopedMessageDialog>(box);
    }
    void TearDown() override {
        // The reverse of SetUp: the supplier data module holds a reference into the state and must
        // go before it. Two tests also call this pair by hand between their cases, so both methods
        // have to work several times in one test.
        scope.reset();
        dm.reset();
        state.reset();
    }
    // Declared first and therefore destroyed last, so the scope that refers to it never outlives
    // it, even when TearDown did not run to its end.
    ScriptedMessageDialog box;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmFournisseurs> dm;
};

// Follows one supplier through three dialogs on the same data module: created with a payee,
// refused when the same name is created again, then modified. The code given by the first save is
// what the third dialog opens on.
TEST_F(Fenetres, CreationSavesTheSupplierWithHisPayeeAndReturnsTheNewCode) {
    TfrmDetailFournisseur w(*dm);
    ASSERT_TRUE(w.Preparer(0, QString(), QStringLiteral("NOUVEAU")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Création d'un fournisseur : NOUVEAU"));
    EXPECT_EQ(w.edRaison->text(), QStringLiteral("NOUVEAU"));
    w.edAdresse1->setText(QStringLiteral("3 PLACE DU MARCHE"));
    // Typing "1" only fills the edit part. AppliquerSaisieMode turns it into a selected line by
    // comparing it with the code before the "-", and Disposer then lays the group out for that
    // line. Called the other way round, the layout would still follow the mode selected before.
    w.banque.cbModePaiement->setEditText(QStringLiteral("1"));
    w.banque.AppliquerSaisieMode();
    w.banque.Disposer(*dm);
    EXPECT_EQ(w.banque.ModeId(), 1);
    EXPECT_TRUE(w.banque.edRib->isEnabled());
    EXPECT_FALSE(w.banque.edIban->isEnabled());
    w.banque.SetRib(kRib, QLatin1Char(' '), true);
    EXPECT_EQ(w.banque.Rib(), kRib);
    w.edReferenceClt->setText(QStringLiteral("REF-9"));
    // The payee goes straight into the data module's cache, without the payee dialog. RemplirTiers
    // has to be called afterwards because the grid is filled from the cache and does not follow it
    // by itself. Etat "A" with Lie "O" is an added and linked payee: the save is expected to write
    // one RECOUVRE row for him.
    TTypeTiers t;
    t.TiersId = dm->NouvelId();
    t.RaisonSociale = QStringLiteral("CESSIONNAIRE");
    t.Etat = QLatin1Char('A');
    t.Lie = QLatin1Char('O');
    t.Sepa = QStringLiteral("N");
    dm->Tiers.push_back(t);
    w.RemplirTiers();
    EXPECT_EQ(w.sgTiers->item(0, 0)->text(), QStringLiteral("CESSIONNAIRE"));
    capturer(w, "fournisseur_creation");
    ASSERT_TRUE(w.Enregistrer()) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
    const QString code = w.CodeCourant();
    // Preparer was given an empty code, so this one comes from the save itself. CodeCourant is
    // read after Enregistrer for that reason.
    EXPECT_EQ(code.size(), 6);
    EXPECT_FALSE(state->dm->InTransaction());
    auto q = db::OpenStatement(base(), QStringLiteral("SELECT RIB, RIB_OK, SEPA, ADRESSE1 FROM FOURNISSEURS WHERE NUMERO = :N"),
                               {{QStringLiteral("N"), code}});
    EXPECT_EQ(q->FieldByName(QStringLiteral("RIB")).AsString(), kRib);
    EXPECT_EQ(q->FieldByName(QStringLiteral("RIB_OK")).AsString(), QStringLiteral("O"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("SEPA")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(db::ScalarInteger(base(), QStringLiteral("SELECT COUNT(*) FROM RECOUVRE")), 1);
    EXPECT_EQ(db::ScalarString(base(), QStringLiteral("SELECT REFERENCE_CLIENT FROM FOURNISSEUR_TRAVAILLE_AVEC")),
              QStringLiteral("REF-9"));

    // The same name again is refused, nothing is written and the dialog stays usable.
    TfrmDetailFournisseur w2(*dm);
    // The refusal comes at the save, not at the opening: Preparer accepts a name that already
    // exists. Annuler is still called after the refusal, and no transaction may be left open after
    // it.
    ASSERT_TRUE(w2.Preparer(0, QString(), QStringLiteral("NOUVEAU")));
    EXPECT_FALSE(w2.Enregistrer());
    EXPECT_EQ(box.Last().text, QStringLiteral("Un fournisseur ayant la même raison sociale\nexiste déjà ..."));
    w2.Annuler();
    EXPECT_FALSE(state->dm->InTransaction());

    // Modification opens on the stored values.
    TfrmDetailFournisseur w3(*dm);
    ASSERT_TRUE(w3.Preparer(1, code, QStringLiteral("NOUVEAU")));
    EXPECT_EQ(w3.edAdresse1->text(), QStringLiteral("3 PLACE DU MARCHE"));
    EXPECT_EQ(w3.banque.ModeId(), 1);
    EXPECT_EQ(w3.banque.Rib(), kRib);
    w3.edVille->setText(QStringLiteral("DIJON"));
    ASSERT_TRUE(w3.Enregistrer());
    EXPECT_EQ(db::ScalarString(base(), QStringLiteral("SELECT VILLE FROM FOURNISSEURS WHERE NUMERO = :N"),
                               {{QStringLiteral("N"), code}}),
              QStringLiteral("DIJON"));
}

// In a base without SEPA, a supplier stored "O" under a transfer mode opens on his RIB: a save that
// changes only the town keeps the RIB and stores the box as the mode sets it.
TEST_F(Fenetres, WithoutSepaASupplierStoredSepaUnderATransferModeKeepsHisRib) {
    // The row carries both sets of details, a RIB and an IBAN with its BIC, with SEPA at "O" under
    // mode 1, which is paid by RIB. Only the data module's SEPA setting then decides which set the
    // dialog shows.
    base().Execute(QStringLiteral("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, VILLE, MODE_PAIEMENT_ID, "
                                  "RIB, RIB_OK, SEPA, IBAN, BIC) VALUES (1, '00001B', 'UN', 'PARIS', 1, '%1', 'O', 'O', "
                                  "'FR7630004008230001066901282', 'BNPAFRPPXXX')")
                       .arg(kRib));
    TfrmDetailFournisseur w(*dm);
    ASSERT_TRUE(w.Preparer(1, QStringLiteral("00001B"), QStringLiteral("UN")));
    EXPECT_FALSE(w.banque.cbSEPA->isChecked());
    EXPECT_TRUE(w.banque.edRib->isEnabled());
    EXPECT_EQ(w.banque.Rib(), kRib);
    w.edVille->setText(QStringLiteral("DIJON"));
    ASSERT_TRUE(w.Enregistrer()) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
    // CONCAT_WS skips NULL values, so COALESCE keeps the RIB's place visible: a RIB lost by the
    // save would read "DIJON|-|N" instead of a shorter text. The last part goes from the stored
    // "O" to "N", the state of the unchecked box.
    EXPECT_EQ(db::ScalarString(base(), QStringLiteral("SELECT CONCAT_WS('|', VILLE, COALESCE(RIB, '-'), SEPA) FROM FOURNISSEURS "
                                                      "WHERE NUMERO = '00001B'")),
              QStringLiteral("DIJON|") + kRib + QStringLiteral("|N"));
}

// The same for a payee: without SEPA, one stored with an IBAN under a mode paid by RIB opens with his
// RIB, the IBAN and BIC the mode does not use emptied rather than kept greyed and written back.
TEST_F(Fenetres, WithoutSepaAPayeeOpensWithTheDetailsHisModeUses) {
    // The supplier has mode 8 and the payee mode 1, so the details expected below can only come
    // from the payee's own link. Bank details are stored on the RECOUVRE row, per supplier and
    // payee, while TIERS holds just the name and town.
    base().Execute(QStringLiteral("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, VILLE, MODE_PAIEMENT_ID) "
                                  "VALUES (1, '00001B', 'UN', 'PARIS', 8)"));
    base().Execute(QStringLiteral("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) VALUES (7, 'PAYEUR', 'LYON')"));
    base().Execute(QStringLiteral("INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, RIB, RIB_OK, SEPA, IBAN, BIC) "
                                  "VALUES (1, 7, 1, '%1', 'O', 'O', 'FR7630004008230001066901282', 'BNPAFRPPXXX')")
                       .arg(kRib));
    TfrmDetailFournisseur w(*dm);
    ASSERT_TRUE(w.Preparer(1, QStringLiteral("00001B"), QStringLiteral("UN")));
    // The supplier's dialog is prepared first: the payee dialog then opens payee 7 from the cache
    // of the data module they share, not from a search of its own by name.
    TfrmDetailTiers d(*dm);
    d.Preparer(1, 7, QStringLiteral("UN"), QString(), false);
    EXPECT_FALSE(d.banque.cbSEPA->isChecked());
    EXPECT_EQ(d.banque.Rib(), kRib);
    EXPECT_TRUE(d.banque.edIban->text().trimmed().isEmpty()) << d.banque.edIban->text().toStdString();
    EXPECT_TRUE(d.banque.edBic->text().trimmed().isEmpty()) << d.banque.edBic->text().toStdString();
}

// A payee typed as new, removed and added again in one opening is written whole with his link; a
// link to a payee the base does not hold is refused by the save, which writes nothing.
TEST_F(Fenetres, APayeeAddedRemovedAndAddedAgainIsSavedWithHisLink) {
    base().Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, VILLE, MODE_PAIEMENT_ID) "
                   "VALUES (1, '00001B', 'UN', 'PARIS', 8)");
    TfrmDetailFournisseur w(*dm);
    ASSERT_TRUE(w.Preparer(1, QStringLiteral("00001B"), QStringLiteral("UN")));
    // Each call builds a new payee dialog, as a user opening it again would. The name is sent as
    // key presses in lower case, because the capitals checked below are put by the typing.
    // AjouterTiers changes the cache and nothing in the base, which is why the payee can be
    // removed and added again before the supplier is saved.
    const auto ajouter = [&] {
        TfrmDetailTiers d(*dm);
        d.Preparer(0, 0, QStringLiteral("UN"), QString(), false);
        d.cbRaison->setFocus();
        QTest::keyClicks(d.cbRaison, QStringLiteral("nouveau tiers"));
        d.banque.SelectionnerMode(8);
        d.banque.Disposer(*dm);
        return d.AjouterTiers();
    };
    ASSERT_TRUE(ajouter());
    w.RemplirTiers();
    ASSERT_EQ(w.sgTiers->item(0, 0)->text(), QStringLiteral("NOUVEAU TIERS"));
    // The removal asks for a confirmation, so the answer must be queued before the call. Once it
    // is accepted the name is free again; with the first entry still counted, the second addition
    // would be refused as a duplicate.
    box.QueueAnswer(mrYes);
    w.SupprimerTiersCourant();
    ASSERT_TRUE(ajouter()) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
    w.RemplirTiers();
    ASSERT_TRUE(w.Enregistrer()) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
    // The grouped names also count the links: a payee linked twice would give "NOUVEAU
    // TIERS,NOUVEAU TIERS", and none at all would give NULL.
    EXPECT_EQ(db::ScalarString(base(), QStringLiteral("SELECT GROUP_CONCAT(T.RAISON_SOCIALE) FROM RECOUVRE R "
                                                      "JOIN TIERS T ON T.TIERS_ID = R.TIERS_ID WHERE R.FOURNISSEUR_ID = 1")),
              QStringLiteral("NOUVEAU TIERS"));
    // The inner join above drops a link whose payee row is absent, so such links are looked for
    // separately: the left join keeps them with a NULL payee.
    EXPECT_EQ(db::ScalarInteger(base(), QStringLiteral("SELECT COUNT(*) FROM RECOUVRE R LEFT JOIN TIERS T "
                                                       "ON T.TIERS_ID = R.TIERS_ID WHERE T.TIERS_ID IS NULL")),
              0);

    // A link to a payee another workstation deleted meanwhile: the save fails and writes nothing.
    TfrmDetailFournisseur w2(*dm);
    ASSERT_TRUE(w2.Preparer(1, QStringLiteral("00001B"), QStringLiteral("UN")));
    // A new id that no TIERS row has, with Etat "K" where an added payee has "A". The save is
    // expected to try the link alone and to fail on it, naming the payee in the message.
    TTypeTiers fantome;
    fantome.TiersId = dm->NouvelId();
    fantome.RaisonSociale = QStringLiteral("DISPARU");
    fantome.Etat = QLatin1Char('K');
    fantome.Lie = QLatin1Char('O');
    fantome.Sepa = QStringLiteral("N");
    dm->Tiers.push_back(fantome);
    w2.RemplirTiers();
    box.Clear();
    EXPECT_FALSE(w2.Enregistrer());
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_TRUE(box.Last().text.contains(QStringLiteral("Echec au référencement dans la table recouvre pour le tiers DISPARU")))
        << box.Last().text.toStdString();
    // The one link left is the payee saved before, so the failed save neither added its own nor
    // removed the earlier one. The transaction must be closed by Enregistrer itself: it is checked
    // before Annuler is called.
    EXPECT_EQ(db::ScalarInteger(base(), QStringLiteral("SELECT COUNT(*) FROM RECOUVRE WHERE FOURNISSEUR_ID = 1")), 1);
    EXPECT_FALSE(state->dm->InTransaction());
    w2.Annuler();
}

// The last digit is 3 instead of 2: the key worked out from the other digits is 82, so 83 is
// wrong. Answering Yes to the question means going back to correct, hence a false result and no
// supplier written.
TEST_F(Fenetres, AWrongRibThatTheUserWantsToCorrectKeepsTheDialogOpen) {
    TfrmDetailFournisseur w(*dm);
    ASSERT_TRUE(w.Preparer(0, QString(), QStringLiteral("RIB FAUX")));
    w.banque.SelectionnerMode(1);
    w.banque.Disposer(*dm);
    // Both fields are filled after Disposer, since laying out the group can empty the details that
    // the mode does not use.
    w.banque.SetRib(QStringLiteral("30004008230001066901283"), QLatin1Char(' '), true);
    w.banque.SetIban(QStringLiteral("FR7630004008230001066901283"));
    // French IBAN typed before the layout emptied it: the RIB is asked about.
    box.QueueAnswer(mrYes);
    EXPECT_FALSE(w.Enregistrer());
    // The message is written with \r as its line break, so the expected text goes through the same
    // preparation before it is compared with the one shown.
    EXPECT_EQ(box.Last().text, PrepareMessageText(QStringLiteral("R.I.B. incorrect !\rVoulez-vous corriger ?")));
    EXPECT_EQ(db::ScalarInteger(base(), QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS WHERE NUMERO <> '00000A'")), 0);
    w.Annuler();
}

TEST_F(Fenetres, ViewModeWalksTheSupplierListAndReturnsTheLastShown) {
    base().Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, VILLE) VALUES "
                   "(1, '00001B', 'UN', 'PARIS'), (2, '00002C', 'DEUX', 'LYON'), (3, '00003D', 'TROIS', 'NANTES')");
    // The navigator moves along qryListeFrs, which must be open before the dialog walks it. Sorted
    // by number it holds 00000A, 00001B, 00002C and 00003D, so from 00001B the moves below give
    // 00002C, 00003D, 00003D again at the end, then 00000A.
    TSelectionFournisseurs s;
    s.tri = 1;
    ASSERT_TRUE(dm->SelectionFournisseurs(s, dm->qryListeFrs));
    TfrmDetailFournisseur w(*dm);
    ASSERT_TRUE(w.Preparer(2, QStringLiteral("00001B"), QStringLiteral("UN")));
    EXPECT_FALSE(w.btOK->isVisible() && !w.btOK->isHidden());
    EXPECT_FALSE(state->dm->InTransaction());  // a view holds nothing open
    EXPECT_EQ(w.edVille->text(), QStringLiteral("PARIS"));
    w.Naviguer(2);
    EXPECT_EQ(w.CodeCourant(), QStringLiteral("00002C"));
    EXPECT_EQ(w.edVille->text(), QStringLiteral("LYON"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Visualisation d'un fournisseur : DEUX"));
    w.Naviguer(3);
    EXPECT_EQ(w.edRaison->text(), QStringLiteral("TROIS"));
    w.Naviguer(2);  // past the end stays on the last
    EXPECT_EQ(w.CodeCourant(), QStringLiteral("00003D"));
    w.Naviguer(0);  // the various creditors come first by number
    EXPECT_EQ(w.CodeCourant(), QStringLiteral("00000A"));
    EXPECT_TRUE(w.edDateMaj->text().isEmpty());

    // With the navigator locked the same move does nothing, although 00003D follows in the list.
    // The name is left empty here: in view mode the code is enough to find the supplier.
    TfrmDetailFournisseur bloque(*dm);
    ASSERT_TRUE(bloque.Preparer(2, QStringLiteral("00002C"), QString(), true));
    bloque.Naviguer(2);
    EXPECT_EQ(bloque.CodeCourant(), QStringLiteral("00002C"));
}

// The search fails before the dialog is shown, so the call returns 0 at once instead of waiting in
// a modal loop. The transaction check makes sure that this early way out leaves nothing open.
TEST_F(Fenetres, MissingSupplierGivesTheWarningAndNoDialog) {
    QString code = QStringLiteral("12345U");
    EXPECT_EQ(TfrmDetailFournisseur::ShowCreateModal(*dm, 1, code, QString()), 0);
    EXPECT_EQ(box.Last().text, QStringLiteral("La recherche du fournisseur à 12345U\nn'a pas abouti."));
    EXPECT_FALSE(state->dm->InTransaction());
}

// The help buttons open the context of what is shown: the supplier's page (or his view), the payee,
// the same-account list.
TEST_F(Fenetres, HelpFollowsThePageShown) {
    QMdiArea zone;
    QToolBar outils;
    MdiChildWindowHost host(&zone, &outils, 4);
    std::vector<int> ouverts;
    // The contexts are recorded instead of opening any help, in the order of the clicks, so a
    // single comparison at the end covers both the values and their number.
    host.SetHelpFunction([&](int contexte) { ouverts.push_back(contexte); });
    SetChildWindowHost(&host);
    // ASSERT_NE returns from the lambda alone, not from the test. A window without a help button
    // therefore adds no context, and the final comparison fails as well.
    const auto aide = [](QWidget& w) {
        auto* b = w.findChild<TBoutonAide*>();
        ASSERT_NE(b, nullptr);
        b->click();
    };
    base().Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (1, '00001B', 'UN')");
    {
        TfrmDetailFournisseur w(*dm);
        ASSERT_TRUE(w.Preparer(1, QStringLiteral("00001B"), QStringLiteral("UN")));
        for (int page = 0; page < 3; ++page) {
            w.pcDetailFrs->setCurrentIndex(page);
            aide(w);
        }
        w.Annuler();
    }
    {
        TfrmDetailFournisseur w(*dm);
        ASSERT_TRUE(w.Preparer(2, QStringLiteral("00001B"), QStringLiteral("UN")));
        w.pcDetailFrs->setCurrentIndex(1);
        aide(w);
    }
    {
        TfrmDetailTiers d(*dm);
        d.Preparer(0, 0, QStringLiteral("UN"), kRib, false);
        aide(d);
    }
    // The three pages in modification give 311, 312 and 314. The view gives 318 although its
    // second page is selected, so the mode wins over the page; the payee dialog gives 313.
    EXPECT_EQ(ouverts, (std::vector<int>{311, 312, 314, 318, 313}));
    // The host is a local of this test while the pointer to it is global, so it is withdrawn
    // before the host is destroyed.
    SetChildWindowHost(nullptr);
}

TEST_F(Fenetres, PayeeTypedAsVariousCreditorsTakesTheirSettings) {
    // No supplier dialog is opened in this test, so the modes and the payees that the payee dialog
    // works on are loaded by hand.
    dm->ListeModePaiement();
    dm->ListeDeTousLesTiers(-1);
    TfrmDetailTiers d(*dm);
    d.Preparer(0, 0, QStringLiteral("FOURNISSEUR"), kRib, false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ajout d'un tiers"));
    d.cbRaison->setFocus();
    // The settings must follow from the typing alone, with no exit from the field and no OK. They
    // take hold on the capitals the typing produces, and they grey the labels along with the
    // fields.
    QTest::keyClicks(d.cbRaison, QStringLiteral("divers creanciers"));
    EXPECT_EQ(d.cbRaison->currentText(), QStringLiteral("DIVERS CREANCIERS"));
    EXPECT_EQ(d.banque.ModeId(), 8);
    EXPECT_EQ(d.banque.edDomiciliation->text(), QStringLiteral("Pour Ordre"));
    EXPECT_FALSE(d.edVille->isEnabled());
    EXPECT_FALSE(d.banque.edRib->isEnabled());
    EXPECT_FALSE(d.banque.lbMode->isEnabled());
    EXPECT_FALSE(d.banque.lbDomiciliation->isEnabled());
    capturer(d, "tiers_divers");
    ASSERT_TRUE(d.AjouterTiers());
    // The cache was empty, so this is the payee just added. He was prepared with id 0: an id above
    // 0 shows that AjouterTiers gave him a new one.
    ASSERT_EQ(dm->Tiers.size(), 1u);
    EXPECT_EQ(dm->Tiers[0].Etat, QLatin1Char('A'));
    EXPECT_GT(dm->Tiers[0].TiersId, 0);

    // A second payee of the same name is refused.
    TfrmDetailTiers d2(*dm);
    // The second dialog shares the cache with the first. TIERS was emptied by SetUp and nothing
    // has been saved since, so the duplicate can only be found in the cache.
    d2.Preparer(0, 0, QStringLiteral("FOURNISSEUR"), kRib, false);
    d2.cbRaison->setEditText(QStringLiteral("DIVERS CREANCIERS"));
    EXPECT_FALSE(d2.AjouterTiers());
    EXPECT_EQ(box.Last().text, QStringLiteral("Un tiers ayant pour raison sociale\nDIVERS CREANCIERS existe déjà."));
    // The supplier's own name is refused too.
    d2.cbRaison->setEditText(QStringLiteral("FOURNISSEUR"));
    // The comparison is with the supplier's name handed to Preparer. That supplier has no row in
    // the base here, so the rule also holds for one being created.
    d2.banque.SelectionnerMode(2);
    EXPECT_FALSE(d2.AjouterTiers());
    EXPECT_EQ(box.Last().text, QStringLiteral("La raison sociale du tiers ne peut être\nidentique à celle du fournisseur."));
}

// The codes are chosen so that completing and padding give different suppliers: "12" is the start
// of 120000 but pads to 000012, while "13" starts no code and can only be found by padding. The
// three RIB_OK values cover the lower-case, empty and complete flags.
TEST_F(Fenetres, PanelCompletesCodesAndWarnsOnIncompleteBankDetails) {
    base().Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, RIB_OK) VALUES "
                   "(1, '000012', 'DOUZE', 'n'), (2, '120000', 'CENT VINGT MILLE', ''), (3, '000013', 'TREIZE', 'O')");
    TPanelFournisseur p;
    int changes = 0, inconnus = 0;
    QObject::connect(&p, &TPanelFournisseur::fournisseurChange, [&] { ++changes; });
    QObject::connect(&p, &TPanelFournisseur::unknownRaisonSociale, [&] { ++inconnus; });
    p.ChargerFournisseurs();
    EXPECT_EQ(p.Code->count(), 4);  // with the various creditors
    EXPECT_EQ(p.GetFournisseurId(), -1);
    p.show();
    p.Code->setFocus();
    QTest::keyClicks(p.Code, QStringLiteral("12"));
    EXPECT_EQ(p.GetFournisseurId(), 2);  // 120000 starts with 12
    EXPECT_EQ(p.GetRaisonSociale(), QStringLiteral("CENT VINGT MILLE"));
    EXPECT_TRUE(p.RIBOK->isHidden());  // an empty flag counts as complete
    p.SetFournisseurId(1);
    EXPECT_EQ(p.GetCode(), QStringLiteral("000012"));
    EXPECT_FALSE(p.RIBOK->isHidden());  // a lower-case n warns

    // Typed 13 matches no code's start: leaving pads it to 000013.
    p.Code->setCurrentIndex(-1);
    // Setting the text completes nothing, unlike key presses, so the supplier stays unfound until
    // CodeExit. That call stands for leaving the field: "13" is padded with zeros to six
    // characters and gives 000013, supplier 3.
    p.Code->setEditText(QStringLiteral("13"));
    p.CodeExit();
    EXPECT_EQ(p.GetFournisseurId(), 3);
    EXPECT_GE(changes, 1);

    // A name that matches no item drops the supplier found before, back to -1. The signal must
    // come exactly once, as a window may answer it by offering a creation.
    p.RaisonSociale->setEditText(QStringLiteral("PERSONNE"));
    p.RaisonSocialeChange();
    EXPECT_EQ(p.GetFournisseurId(), -1);
    EXPECT_EQ(inconnus, 1);

    // For the various creditors the button gives the message in place of the card. The click is
    // made before the access is changed, because the refusal concerns modification.
    p.SetCode(QStringLiteral("00000A"));
    p.Detail->click();
    EXPECT_EQ(box.Last().text, QStringLiteral("Le fournisseur DIVERS CREANCIERS ne peut pas faire\nl'objet d'une "
                                              "modification ou d'une suppression..."));
    // View access locks the choice of the supplier but keeps the "Détail" button, through which
    // his card can still be read.
    p.SetAcces(TAcces::AccesVisu);
    EXPECT_FALSE(p.Code->isEnabled());
    EXPECT_TRUE(p.Detail->isEnabled());
    capturer(p, "panneau");
}

// A name is typed up to 30 characters; an item's longer text (here with the bank details after the
// name) still shows whole when chosen or completed.
TEST_F(Fenetres, PanelNameIsTypedUpToThirtyCharacters) {
    base().Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, RIB, RIB_OK, MODE_PAIEMENT_ID) "
                   "VALUES (1, '000012', 'PAPETERIE GENERALE DE LOIRE', '30004008230001066901282', 'O', 1)");
    TPanelFournisseur p;
    p.SetRIBVisible(true);
    p.ChargerFournisseurs();
    p.show();
    p.RaisonSociale->setFocus();
    p.RaisonSociale->setEditText(QString());
    // 36 characters are typed and 30 stay: the 26 letters and the digits 0 to 3.
    QTest::keyClicks(p.RaisonSociale, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    EXPECT_EQ(p.RaisonSociale->currentText(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"));
    // The name has 27 characters and " : " brings it to 30, so a limit applied to the whole edit
    // text would cut the item exactly where the RIB begins. The text expected here is already 35
    // characters long.
    p.SetFournisseurId(1);
    EXPECT_TRUE(p.GetRaisonSociale().startsWith(QStringLiteral("PAPETERIE GENERALE DE LOIRE : 30004")))
        << p.GetRaisonSociale().toStdString();
    // Typed again from the start, the name completes to the item, whole.
    p.RaisonSociale->setEditText(QString());
    // Five keys are enough to complete to the item. The completed text passes the 30 characters,
    // so the limit must bear on what is typed and not on what completion adds.
    QTest::keyClicks(p.RaisonSociale, QStringLiteral("PAPET"));
    EXPECT_EQ(p.GetFournisseurId(), 1);
    EXPECT_GT(p.GetRaisonSociale().size(), 30);
}

// The reversal fill: the suppliers of the establishment's reversal mandates this liquidation may take
// (already its own, or not fully realised), never one another waiting liquidation takes.
TEST_F(Fenetres, PanelOffersTheSuppliersOfTheReversalMandatesALiquidationMayTake) {
    auto& c = base();
    c.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (1, '000012', 'DOUZE'), "
              "(2, '120000', 'CENT VINGT MILLE'), (3, '000013', 'TREIZE'), (4, '000014', 'QUATORZE')");
    // SetUp does not clear these tables, so rows left by an interrupted run are removed before the
    // inserts. The lines go before the liquidations they belong to, here and at the end.
    c.Execute("DELETE FROM MANDATS_EXTOURNES WHERE MANDAT_EXTOURNE_ID BETWEEN 901 AND 905");
    c.Execute("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID IN (801, 802)");
    c.Execute("DELETE FROM LIQUIDATIONS WHERE LIQUIDATION_ID IN (801, 802)");
    // One mandate for each case: 901 fully realised but taken by 801, 902 partly realised and
    // free, 903 partly realised but taken by 802, 904 of another establishment, 905 fully realised
    // and taken by none.
    c.Execute("INSERT INTO MANDATS_EXTOURNES (MANDAT_EXTOURNE_ID, FOURNISSEUR_ID, ETABLISSEMENT_ID, MONTANT, "
              "MONTANT_REALISE) VALUES (901, 1, '0750001A', 100, 100), (902, 2, '0750001A', 100, 40), "
              "(903, 3, '0750001A', 100, 40), (904, 4, '0750002B', 100, 0), (905, 4, '0750001A', 100, 100)");
    c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES (801, '0750001A', 801), "
              "(802, '0750001A', 802)");
    c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, "
              "MANDAT_EXTOURNE_ID) VALUES (8011, 801, -1, 100, 901), (8021, 802, -1, 60, 903)");
    TPanelFournisseur p;
    p.SetEtablissementID(QStringLiteral("0750001A"));
    p.ChargerFournisseursExtourne(801);
    QStringList codes;
    for (int i = 0; i < p.Code->count(); ++i) codes << p.Code->itemText(i);
    // For 801, mandate 901 is its own and 902 still has 60 to realise, which gives suppliers 1 and
    // 2. 903 belongs to 802, 904 to the other establishment, and 905 has nothing left, so
    // suppliers 3 and 4 are not offered.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("000012"), QStringLiteral("120000")}));
    // Another liquidation sees the mandate 801 takes as taken.
    p.ChargerFournisseursExtourne(802);
    codes.clear();
    for (int i = 0; i < p.Code->count(); ++i) codes << p.Code->itemText(i);
    // For 802 the roles change: 903 is now its own and 901 is out, while 902 stays free for both.
    // The codes of the first fill must not remain in the list.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("000013"), QStringLiteral("120000")}));
    c.Execute("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID IN (801, 802)");
    c.Execute("DELETE FROM LIQUIDATIONS WHERE LIQUIDATION_ID IN (801, 802)");
    c.Execute("DELETE FROM MANDATS_EXTOURNES WHERE MANDAT_EXTOURNE_ID BETWEEN 901 AND 905");
}

}  // namespace


// A supplier's texts stop at their widths and say so: the name at 30 characters, the e-mail at 60.
TEST_F(Fenetres, TheSuppliersTextsStopAtTheirWidthsVisibly) {
    TfrmDetailFournisseur w(*dm);
    ASSERT_TRUE(w.Preparer(0, QString(), QStringLiteral("NOUVEAU")));
    const struct {
        QLineEdit* edit;
        int longueur;
        const char* avis;
    } cas[] = {{w.edRaison, 30, "La raison sociale est limitée à 30 caractères."},
               {w.edEMail, 60, "Le courriel est limité à 60 caractères."}};
    for (const auto& c : cas) {
        c.edit->clear();
        // Five keys more than the width are sent, 35 for the name and 65 for the e-mail, so the
        // field has to stop the typing by itself. The notice is then read from the limit attached
        // to the field.
        QTest::keyClicks(c.edit, QString(c.longueur + 5, QLatin1Char('A')));
        EXPECT_EQ(c.edit->text().size(), c.longueur);
        ASSERT_NE(TLimiteSaisie::De(c.edit), nullptr);
        EXPECT_EQ(TLimiteSaisie::De(c.edit)->Avis(), QString::fromUtf8(c.avis));
    }
}

// Two workstations modify one supplier: A saves first; B's save, whatever A changed, is refused,
// writes nothing and leaves A's values and payees; B's dialog opened again saves.
TEST_F(Fenetres, ASaveOverAnotherWorkstationsSaveIsRefusedUntilTheDialogIsOpenedAgain) {
    // Each case changes something different in A's dialog, on the supplier's row or only among his
    // payees, and gives the state that A's save must leave. B's refusal has to come in both,
    // although B himself touches neither.
    const struct {
        const char* cas;
        std::function<void(TfrmDetailFournisseur&, TdmFournisseurs&)> changer;
        const char* attendu;  // city | address | payees A leaves
    } cas[] = {
        {"the city", [](TfrmDetailFournisseur& w, TdmFournisseurs&) { w.edVille->setText(QStringLiteral("DIJON")); },
         "DIJON|1 RUE HAUTE|"},
        {"a payee added",
         [](TfrmDetailFournisseur& w, TdmFournisseurs& d) {
             TTypeTiers t;
             t.TiersId = d.NouvelId();
             t.RaisonSociale = QStringLiteral("CESSIONNAIRE");
             t.Etat = QLatin1Char('A');
             t.Lie = QLatin1Char('O');
             t.Sepa = QStringLiteral("N");
             d.Tiers.push_back(t);
             w.RemplirTiers();
         },
         "PARIS|1 RUE HAUTE|CESSIONNAIRE"},
    };
    // A supplier without payees gives NULL from GROUP_CONCAT, which CONCAT_WS would skip. IFNULL
    // keeps the last separator, so the first case reads "DIJON|1 RUE HAUTE|" with an empty third
    // part.
    const auto etat = [] {
        return db::ScalarString(
            base(), QStringLiteral("SELECT CONCAT_WS('|', F.VILLE, F.ADRESSE1, IFNULL((SELECT GROUP_CONCAT(T.RAISON_SOCIALE) "
                                   "FROM RECOUVRE R JOIN TIERS T ON T.TIERS_ID = R.TIERS_ID WHERE R.FOURNISSEUR_ID = "
                                   "F.FOURNISSEUR_ID), '')) FROM FOURNISSEURS F WHERE F.NUMERO = '00001B'"));
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        // The cases share one test, so the fixture is rebuilt by hand to start each from an
        // emptied base and a new data module. The pointers dm and state change here: nothing built
        // on the old ones may be kept across.
        TearDown();
        SetUp();
        base().Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, ADRESSE1, VILLE, MODE_PAIEMENT_ID) "
                       "VALUES (1, '00001B', 'UN', '1 RUE HAUTE', 'PARIS', 8)");
        ProgramState etatB;
        TdmFournisseurs dmB(*etatB.dm, etatB.Context());
        dmB.SetSepaActif(false);
        // The main data module is a global, and two program states now exist. It is set to A's so
        // that what goes through it does not depend on which state was built last.
        SetDmMain(state->dm.get());
        auto a = std::make_unique<TfrmDetailFournisseur>(*dm);
        auto b = std::make_unique<TfrmDetailFournisseur>(dmB);
        // Both dialogs load the supplier before either saves. This order is the heart of the test:
        // prepared after A's save, B would hold the new values and his save would rightly pass.
        ASSERT_TRUE(a->Preparer(1, QStringLiteral("00001B"), QStringLiteral("UN")));
        ASSERT_TRUE(b->Preparer(1, QStringLiteral("00001B"), QStringLiteral("UN")));
        k.changer(*a, *dm);
        ASSERT_TRUE(a->Enregistrer()) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
        EXPECT_EQ(etat(), QString::fromUtf8(k.attendu));

        box.Clear();
        b->edAdresse1->setText(QStringLiteral("2 RUE BASSE"));
        EXPECT_FALSE(b->Enregistrer());
        ASSERT_EQ(box.Messages().size(), 1u);
        EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Mise à jour impossible : Les informations que vous "
                                                              "manipulez ont été modifiées par un autre utilisateur")))
            << box.Last().text.toStdString();
        // The refusal keeps what was typed on screen but closes B's transaction, so that an open
        // dialog does not hold rows against the other workstation.
        EXPECT_EQ(b->edAdresse1->text(), QStringLiteral("2 RUE BASSE"));
        EXPECT_FALSE(etatB.dm->InTransaction());
        EXPECT_EQ(etat(), QString::fromUtf8(k.attendu));
        b->Annuler();

        box.Clear();
        // A new dialog reads the supplier again and so starts from A's values. Its save changes
        // the address alone: the first case ends at "DIJON|2 RUE BASSE|", with A's town kept.
        auto b2 = std::make_unique<TfrmDetailFournisseur>(dmB);
        ASSERT_TRUE(b2->Preparer(1, QStringLiteral("00001B"), QStringLiteral("UN")));
        b2->edAdresse1->setText(QStringLiteral("2 RUE BASSE"));
        ASSERT_TRUE(b2->Enregistrer()) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
        QString apres = QString::fromUtf8(k.attendu);
        apres.replace(QStringLiteral("1 RUE HAUTE"), QStringLiteral("2 RUE BASSE"));
        EXPECT_EQ(etat(), apres);
        // The dialogs hold a reference to their data module, so they go before dmB and before the
        // TearDown that opens the next case.
        a.reset();
        b.reset();
        b2.reset();
    }
}

// The dialog loads a supplier; meanwhile another workstation saves him through the data module (his
// town, or a payee's link). The dialog's OK is refused with the text, the other's change stays, the
// dialog stays open on what was typed; opened again, the same save goes through.
TEST_F(Fenetres, AnotherWorkstationsChangeMadeWhileTheDialogIsOpenIsNeverOverwritten) {
    const struct {
        const char* cas;
        std::function<void(TdmFournisseurs&, TFournisseur&)> changer;
        const char* attendu;  // town | address | payee's domiciliation the other leaves
    } cas[] = {
        {"the town", [](TdmFournisseurs&, TFournisseur& f) { f.Ville = QStringLiteral("DIJON"); },
         "DIJON|1 RUE HAUTE|BANQUE A"},
        {"a payee's link",
         [](TdmFournisseurs& d, TFournisseur&) {
             // Only the linked payee is changed, since the cache may also hold payees that are not
             // linked to this supplier. The comma keeps both assignments under the if, so Etat
             // becomes "M" for that payee alone.
             for (TTypeTiers& t : d.Tiers)
                 if (t.Lie == QLatin1Char('O')) t.Domiciliation = QStringLiteral("BANQUE B"), t.Etat = QLatin1Char('M');
         },
         "PARIS|1 RUE HAUTE|BANQUE B"},
    };
    // The subquery must give a single row, which holds because the supplier has exactly one payee
    // here; a second link would make the statement fail.
    const auto etat = [] {
        return db::ScalarString(
            base(), QStringLiteral("SELECT CONCAT_WS('|', F.VILLE, F.ADRESSE1, (SELECT R.DOMICILIATION FROM RECOUVRE R "
                                   "WHERE R.FOURNISSEUR_ID = F.FOURNISSEUR_ID)) FROM FOURNISSEURS F WHERE F.NUMERO = '00001B'"));
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        TearDown();
        SetUp();
        base().Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, ADRESSE1, VILLE, MODE_PAIEMENT_ID) "
                       "VALUES (1, '00001B', 'UN', '1 RUE HAUTE', 'PARIS', 8)");
        // The payee and his link as the program writes them: a save of the supplier adding him.
        {
            TfrmDetailFournisseur w(*dm);
            ASSERT_TRUE(w.Preparer(1, QStringLiteral("00001B"), QStringLiteral("UN")));
            TTypeTiers t;
            t.TiersId = dm->NouvelId();
            t.RaisonSociale = QStringLiteral("CESSIONNAIRE");
            t.Domiciliation = QStringLiteral("BANQUE A");
            t.ModePaiementId = 8;
            t.Etat = QLatin1Char('A');
            t.Lie = QLatin1Char('O');
            t.Sepa = QStringLiteral("N");
            dm->Tiers.push_back(t);
            w.RemplirTiers();
            ASSERT_TRUE(w.Enregistrer()) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
        }
        ASSERT_EQ(etat(), QStringLiteral("PARIS|1 RUE HAUTE|BANQUE A"));

        auto a = std::make_unique<TfrmDetailFournisseur>(*dm);
        ASSERT_TRUE(a->Preparer(1, QStringLiteral("00001B"), QStringLiteral("UN")));
        {
            // The other workstation lives in this block alone and works without a dialog. The
            // edition is begun and the supplier found before the change is made, because both the
            // copy and the payees come from that lookup. The result of Modifier is not tested
            // here: the state read after the block shows whether it was written.
            ProgramState etatB;
            TdmFournisseurs dmB(*etatB.dm, etatB.Context());
            dmB.SetSepaActif(false);
            dmB.CommencerEdition();
            ASSERT_TRUE(dmB.RechercheFournisseur(QStringLiteral("00001B")));
            TFournisseur lui = dmB.FournisseurCourant();
            k.changer(dmB, lui);
            dmB.Modifier(lui);
        }
        // B's state has just been destroyed, so both globals are pointed at A's objects before A's
        // dialog is used again.
        SetDmMain(state->dm.get());
        EtablissementCourant = &state->etablissement;
        ASSERT_EQ(etat(), QString::fromUtf8(k.attendu));

        box.Clear();
        a->edAdresse1->setText(QStringLiteral("2 RUE BASSE"));
        EXPECT_FALSE(a->Enregistrer());
        ASSERT_EQ(box.Messages().size(), 1u);
        EXPECT_EQ(box.Last().text, QStringLiteral("Mise à jour impossible : Les informations que vous manipulez ont été "
                                                  "modifiées par un autre utilisateur et ne peuvent pas être sauvegardées."));
        EXPECT_EQ(a->edAdresse1->text(), QStringLiteral("2 RUE BASSE"));
        EXPECT_FALSE(state->dm->InTransaction());
        // The dialog changed only the address, yet none of it may be written, even where the other
        // workstation touched just the payee's link: the save is refused as a whole, not field by
        // field.
        EXPECT_EQ(etat(), QString::fromUtf8(k.attendu));
        // A second OK is refused the same way: the dialog still holds what it loaded.
        EXPECT_FALSE(a->Enregistrer());
        EXPECT_EQ(etat(), QString::fromUtf8(k.attendu));
        a->Annuler();

        box.Clear();
        auto a2 = std::make_unique<TfrmDetailFournisseur>(*dm);
        ASSERT_TRUE(a2->Preparer(1, QStringLiteral("00001B"), QStringLiteral("UN")));
        a2->edAdresse1->setText(QStringLiteral("2 RUE BASSE"));
        ASSERT_TRUE(a2->Enregistrer()) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
        // Both changes must be there at the end: the first case gives "DIJON|2 RUE BASSE|BANQUE A"
        // and the second "PARIS|2 RUE BASSE|BANQUE B".
        QString apres = QString::fromUtf8(k.attendu);
        apres.replace(QStringLiteral("1 RUE HAUTE"), QStringLiteral("2 RUE BASSE"));
        EXPECT_EQ(etat(), apres);
        a.reset();
        a2.reset();
    }
}
