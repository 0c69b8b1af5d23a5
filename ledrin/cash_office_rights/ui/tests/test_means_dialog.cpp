// The payment-means dialog as the user drives it from the detail window: a new mixed authorisation
// gets its cash on the receipt tab, shares it on the advance tab (message 80, one "RRA" means in
// both lists), gets its natures and is saved whole; a second cash is refused; a deposit means with
// a RIB another kind of account holds is refused (271), with a new RIB it opens the account at the
// save; deleting a transferred means withdraws it, deleting a shared one on one side leaves it on
// the other.
#include <gtest/gtest.h>

#include <QApplication>

#include "db/testing/books_balanced.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "ledrin/cash_office_rights/documents/document_requests.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"
#include "ledrin/cash_office_rights/ui/authorisation_windows.h"
#include "ledrin/cash_office_rights/ui/means_dialog.h"
#include "ledrin/cash_office_rights/ui/nature_dialog.h"

using namespace habilitations_test;

namespace {

void app() {
    // QApplication must be unique in the process, so later tests reuse the one already made. It is
    // never deleted and lasts until the process ends.
    if (qApp) return;
    // QApplication keeps references to argc and argv for its whole life, so all three are static
    // rather than locals of this function.
    static int argc = 1;
    static char name[] = "test_means_dialog";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while QApplication is being constructed, so the variable has to
    // be set before that; "offscreen" lets the widgets live without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// Fixture for dialogs opened by a click: an executor installed by Script stands in for the user,
// `messages` collects the numbers the means dialog reports, and `boite` answers the confirmations.
// SetUp changes process-wide state (main data module, MaxNatureDepense, executor), which TearDown
// puts back.
class DialogueMoyens : public HabilitationsBase {
  protected:
    void SetUp() override {
        app();
        HabilitationsBase::SetUp();
        portee = std::make_unique<ScopedMessageDialog>(boite);
        SetDmMain(a.dm.get());
        // MaxNatureDepense is a global: its value is kept for TearDown, then set to 1000, well
        // above the 50 that Script types as a nature's maximum.
        ancienMax = MaxNatureDepense;
        MaxNatureDepense = Currency::fromUnits(1000);
        // The tests insert accounts under fixed ids (99101, 99102, 99103). Rows left by an
        // interrupted run would make those inserts collide, so the range 99100 to 99199 is emptied
        // first.
        Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID >= 99100 AND COMPTE_DEPOT_ID < 99200"));
    }
    void TearDown() override {
        // The executor set by Script captures this fixture, so it is removed before the fixture
        // goes away.
        SetExecuteurDialogue({});
        MaxNatureDepense = ancienMax;
        // The global was given a raw pointer to a.dm; it is cleared before the base class takes
        // its own state down.
        SetDmMain(nullptr);
        portee.reset();
        HabilitationsBase::TearDown();
        // An account opened by a save does not get an id chosen by the test, so the id range
        // misses it; the RIB condition catches it.
        Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID >= 99100 AND COMPTE_DEPOT_ID < 99200 OR "
                           "RIB = '30001000640000001234559'"));
    }
    Currency ancienMax;
    // The messages the dialog gave.
    std::vector<int> messages;
    // Declared before `portee`: members are destroyed in reverse order, so the scope object goes
    // before the dialog it was built on.
    ScriptedMessageDialog boite;
    std::unique_ptr<ScopedMessageDialog> portee;

    // The dialog's script: `remplir` types, then OK is pressed.
    void Script(std::function<void(TfrmDetailMoyensReglement&)> remplir) {
        // `remplir` is copied into the executor because it runs later, when a click opens a
        // dialog, after Script has returned. The executor stays in place for every following
        // dialog until another one replaces it, and it tells the two kinds of dialog apart by
        // their dynamic type.
        SetExecuteurDialogue([this, remplir](QDialog& d) {
            if (auto* m = dynamic_cast<TfrmDetailMoyensReglement*>(&d)) {
                m->SetAvertissement([this](int n, const QString&) { messages.push_back(n); });
                remplir(*m);
                // A refused OK comes back as Rejected, as if the user had cancelled, so a test
                // sees the refusal in `messages` and in a list that has not grown.
                return m->btOKClick() ? QDialog::Accepted : QDialog::Rejected;
            }
            // The cast to a reference throws std::bad_cast if the dialog is of neither expected
            // kind, so an unexpected dialog fails the test instead of passing unnoticed.
            auto& n = dynamic_cast<TfrmDetailNature&>(d);
            // Warnings of the nature dialog are dropped; a refusal there would still show as
            // Rejected.
            n.SetAvertissement([](int, const QString&) {});
            n.cbCompte->setCurrentIndex(0);
            n.edCode->setText(QStringLiteral("NAT"));
            n.edLibelle->setText(QStringLiteral("Nature"));
            n.edMontantMax->setText(QStringLiteral("50"));
            return n.btOKClick() ? QDialog::Accepted : QDialog::Rejected;
        });
    }
    // Chooses an account as a user would: the number is typed, then the first entry starting with
    // it is selected, "5311" finding "5311 - Caisse". If the list has no such entry the typed text
    // stays, which is how a test enters an account that is not offered. The exit handler is called
    // by hand because no focus change happens here.
    static void Compte(TfrmDetailMoyensReglement& m, const char* numero) {
        m.cbCpte->setEditText(QString::fromUtf8(numero));
        const int i = m.cbCpte->findText(QString::fromUtf8(numero), Qt::MatchStartsWith);
        if (i >= 0) m.cbCpte->setCurrentIndex(i);
        m.cbCpteExit();
    }
};

TEST_F(DialogueMoyens, NewMixedAuthorisationSharesItsCashAndIsSavedWhole) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    THabilVavuv h;
    h.SetBareme(&bareme);
    // The window works on `dm` and `h` themselves, and the test reads `h` after the clicks to see
    // what the dialogs did. Both are declared first so that they outlive it.
    TfrmDetailHabilitation w(dm, h, mdCreation, Contexte());
    w.cbEtab->setCurrentIndex(w.cbEtab->findData(kEtab));
    w.rbMixte->setChecked(true);
    w.cbRegisseur->setCurrentText(QStringLiteral("ZZ MOYENS"));
    w.edGrade->setText(QStringLiteral("Adjoint"));
    w.edObjet->setText(QStringLiteral("CANTINE"));
    w.edMontMoyMensRec->setText(QStringLiteral("1000"));
    w.edEncaisseMax->setText(QStringLiteral("500"));
    w.edMontMoyMensDep->setText(QStringLiteral("300"));
    w.edMontAvance->setText(QStringLiteral("600"));
    // The entries are found by the start of their text. The two advance accounts, 4721 and 4722,
    // are the ones read back after the save as accounts 6 and 7 of the establishment.
    for (auto [combo, n] : {std::pair{w.cbCptRecHabil, "4711"}, std::pair{w.cbCptRecSuivi, "4712"},
                            std::pair{w.cbCptAvHabil, "4721"}, std::pair{w.cbCptAvSuivi, "4722"}})
        combo->setCurrentIndex(combo->findText(QString::fromUtf8(n), Qt::MatchStartsWith));

    // The script has to be in place before the click, since the click runs the dialog to its end
    // before it returns.
    Script([](TfrmDetailMoyensReglement& m) {
        // Only the side's accounts are offered: the cash and the Treasury account.
        EXPECT_EQ(m.cbCpte->count(), 2);
        Compte(m, "5311");
        m.edCode->setText(QStringLiteral("CAI"));
        m.edLibelle->setText(QStringLiteral("Caisse"));
    });
    w.actMoyRec.ajouter->click();
    ASSERT_EQ(w.lvMoyRegRec->count(), 1);
    EXPECT_EQ(w.lvMoyRegAv->count(), 0);

    // A second cash on the receipt side is not offered, and typed it is refused.
    Script([](TfrmDetailMoyensReglement& m) {
        // The receipt side already has its cash, so the entry is gone from the list; Compte then
        // leaves "5311" as typed text, and it is the check at OK that must refuse it.
        EXPECT_EQ(m.cbCpte->findText(QStringLiteral("5311 - Caisse")), -1);
        Compte(m, "5311");
        m.edCode->setText(QStringLiteral("CA2"));
        m.edLibelle->setText(QStringLiteral("Caisse 2"));
    });
    w.actMoyRec.ajouter->click();
    EXPECT_EQ(messages.back(), 78);
    EXPECT_EQ(w.lvMoyRegRec->count(), 1);

    // The advance side shares the receipt side's cash: one means for both.
    Script([](TfrmDetailMoyensReglement& m) { Compte(m, "5311"); });
    // Neither code nor label is typed this time: the "CAI" and "Caisse" expected in the advance
    // list can come only from the means entered on the receipt side.
    w.actMoyAv.ajouter->click();
    // Unlike 78, message 80 does not stop the entry: the dialog is accepted and the advance list
    // gets its row.
    ASSERT_EQ(messages.back(), 80);
    ASSERT_EQ(w.lvMoyRegAv->count(), 1);
    EXPECT_EQ(QStringList({w.lvMoyRegAv->item(0)->text(0), w.lvMoyRegAv->item(0)->text(1), w.lvMoyRegAv->item(0)->text(2)}),
              QStringList({"CAI", "Caisse", "5311"}));
    // Two lists show the cash, but the authorisation holds a single means; "RRA" is what makes it
    // belong to both sides.
    EXPECT_EQ(h.MoyenReglements().Count(), 1);
    EXPECT_EQ(h.MoyenReglements().Moyen(0).AVANCE_RECETTE(), "RRA");

    // No new script is needed: the last executor is still installed, and its second branch fills
    // in each nature dialog.
    w.btAjoutNatRec->click();
    w.btAjoutNatDep->click();
    ASSERT_TRUE(w.btOKClick()) << boite.Last().text.toStdString();
    const QString id = h.ID();
    // GROUP_CONCAT joins all the rows, so a second means saved by mistake would add ",CAI ..." and
    // break the equality. The expected value names habilitations_test::Compte in full because the
    // fixture's own Compte hides it.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(CODE, ' ', AVANCE_RECETTE, ' ', COMPTE_CG_ID)) FROM "
                                   "MOYENS_REGLEMENT WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              QStringLiteral("CAI RRA %1").arg(habilitations_test::Compte(kEtab, 1)));
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(COMPTE_HABILITATION_ID, ' ', COMPTE_SUIVI_ID) FROM "
                                   "HABILITATIONS_REGIES_AVANCES WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              QStringLiteral("%1 %2").arg(habilitations_test::Compte(kEtab, 6)).arg(habilitations_test::Compte(kEtab, 7)));

    // Deleted on the advance tab, the shared cash stays on the receipt tab.
    THabilVavuv lue;
    // Read back from the base into a fresh object, so the deletion starts from what was saved and
    // not from what `h` still holds in memory.
    lue.SetBareme(&bareme);
    ASSERT_TRUE(dm.Charger(id.toLongLong(), lue));
    TfrmDetailHabilitation m(dm, lue, mdModification, Contexte());
    ASSERT_EQ(m.lvMoyRegAv->count(), 1);
    m.lvMoyRegAv->setCurrentRow(0);
    // The confirmation is asked during the click, so its answer has to be queued beforehand.
    boite.QueueAnswer(mrYes);
    // Replaces the script: a deletion has nothing to fill in, and OK is pressed at once.
    SetExecuteurDialogue([](QDialog& d) {
        return dynamic_cast<TfrmDetailMoyensReglement&>(d).btOKClick() ? QDialog::Accepted : QDialog::Rejected;
    });
    m.actMoyAv.supprimer->click();
    EXPECT_EQ(m.lvMoyRegAv->count(), 0);
    EXPECT_EQ(m.lvMoyRegRec->count(), 1);
    // Deleting on one side of a shared means takes that side away, "RRA" becoming "RR", and does
    // not mark the means as deleted.
    EXPECT_EQ(lue.MoyenReglements().Moyen(0).AVANCE_RECETTE(), "RR");
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(DialogueMoyens, DepositMeansRefusesAnotherKindsRibAndOpensANewAccount) {
    // The account is stored as kind 'C' and its RIB without spaces; the test later types the same
    // RIB with spaces, for a means whose account is of kind 'T'.
    Sql(QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, RIB, LIBELLE, CCP_TRESOR, MONTANT_MAX) VALUES "
                       "(99101, '30002005500000157845Z02', 'Compte postal', 'C', 100)"));
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ DEPOT"));
    // Turned into a receipts-only authorisation: with type "RR" the expense natures are cleared
    // before the save.
    h->Type().SetID(QStringLiteral("RR"));
    h->NaturesDepenses().Clear();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    auto lue = Lue(dm, h->ID());

    // Each attempt builds a new dialog, so nothing typed in a refused one carries over to the
    // next; `lue` is shared, and receives the means when an attempt succeeds. `ouverture` selects
    // an account still to be opened, otherwise one given by its RIB.
    const auto depot = [&](const QString& rib, bool ouverture, const QString& maximum) {
        TfrmDetailMoyensReglement d(*a.dm, *lue, nullptr, mdCreation, QStringLiteral("MRRRC"), false, QString());
        d.SetAvertissement([this](int n, const QString&) { messages.push_back(n); });
        Compte(d, "5151");
        d.edCode->setText(QStringLiteral("DEP"));
        d.edLibelle->setText(QStringLiteral("Tresor"));
        (ouverture ? d.rbOuverture : d.rbCompteDepot)->setChecked(true);
        d.cbRIB->setEditText(rib);
        d.edLibelleCptDep->setText(QStringLiteral("Regie cantine"));
        d.cbTeneurCpt->setEditText(QStringLiteral("DRFIP PARIS"));
        d.edMaxAuto->setText(maximum);
        return d.btOKClick();
    };
    // A maximum of 0 is refused even for an account to be opened; the accreditation test has such
    // an opening accepted with 800 and no RIB either.
    EXPECT_FALSE(depot(QString(), true, QStringLiteral("0")));
    EXPECT_EQ(messages.back(), 150);
    EXPECT_FALSE(depot(QStringLiteral("30002 00550 0000157845Z 02"), false, QStringLiteral("800")));
    EXPECT_EQ(messages.back(), 271);  // a postal account's RIB for a Treasury means
    // The right key is 59: 89 x 30001 + 15 x 64 + 3 x 12345 = 2708084, which leaves 38 modulo 97,
    // and 97 - 38 = 59. With 58 the RIB is refused on its key alone.
    EXPECT_FALSE(depot(QStringLiteral("30001000640000001234558"), false, QStringLiteral("800")));
    EXPECT_EQ(messages.back(), 115);  // a wrong key
    // The count is kept to show that the accepted attempt adds no message, not even a notice.
    const std::size_t avant = messages.size();
    ASSERT_TRUE(depot(QStringLiteral("30001 00064 00000012345 59"), false, QStringLiteral("800")));
    EXPECT_EQ(messages.size(), avant);
    EXPECT_TRUE(lue->MoyenReglements().ExisteDepot());

    ASSERT_TRUE(dm.Enregistrer(*lue, mdModification).Ok());
    // The inner joins give no row unless the save created both the account and its holder and
    // linked them. The RIB comes back without the typed spaces, and the kind is 'T'.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(D.RIB, ' ', D.CCP_TRESOR, ' ', D.MONTANT_MAX, ' ', T.LIBELLE) FROM "
                                   "HABILITATIONS_REGIES H JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = H.COMPTE_DEPOT_ID "
                                   "JOIN TENEURS_COMPTES T ON T.TENEUR_ID = D.TENEUR_ID WHERE H.HABILITATION_VAVUV_ID = %1")
                        .arg(h->ID())),
              "30001000640000001234559 T 800.0000 DRFIP PARIS");
    // The fixture's cleanup covers accounts but not holders, so the holder created from the typed
    // name is removed here.
    Sql(QStringLiteral("DELETE FROM TENEURS_COMPTES WHERE LIBELLE = 'DRFIP PARIS'"));
}

// The accreditation (document 40) a save requests, the deposit means given through the dialog: "R"
// while the account is to be opened and has no bank details, "A" once it has them; again on a new
// deputy; none without a deposit means.
TEST_F(DialogueMoyens, TheAccreditationRequestFollowsTheDepositAccount) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    // For an account to be opened the RIB, label and holder are left untyped, which is the state
    // without bank details that the "R" cases rely on; the maximum is given in both situations.
    const auto depot = [&](THabilVavuv& h, bool ouverture) {
        TfrmDetailMoyensReglement d(*a.dm, h, nullptr, mdCreation, QStringLiteral("MRRRC"), false, QString());
        d.SetAvertissement([this](int n, const QString&) { messages.push_back(n); });
        Compte(d, "5151");
        d.edCode->setText(QStringLiteral("DEP"));
        d.edLibelle->setText(QStringLiteral("Tresor"));
        (ouverture ? d.rbOuverture : d.rbCompteDepot)->setChecked(true);
        if (!ouverture) {
            d.cbRIB->setEditText(QStringLiteral("30001 00064 00000012345 59"));
            d.edLibelleCptDep->setText(QStringLiteral("Regie cantine"));
            d.cbTeneurCpt->setEditText(QStringLiteral("DRFIP PARIS"));
        }
        d.edMaxAuto->setText(QStringLiteral("800"));
        return d.btOKClick();
    };
    const struct {
        const char* cas;
        int depot;  // 0: none, 1: an account to be opened, 2: a new account with its bank details
        const char* creation;     // document 40 after the creation
        const char* suppleant;    // after a modification that only renames the deputy, 40 printed before
    } cas[] = {
        {"compte de dépôt à ouvrir", 1, "40 R", "40 R"},
        {"compte de dépôt saisi", 2, "40 A", "40 A"},
        {"sans moyen de dépôt", 0, "", ""},
    };
    // MAX without GROUP BY returns one row even when nothing matches, and COALESCE turns its NULL
    // into an empty string, which is what the case without a deposit means expects.
    const auto accreditation = [](const QString& id) {
        return Texte(QStringLiteral("SELECT COALESCE(MAX(CONCAT(DOCUMENT_VAVUV_ID, ' ', ETAT_ID)), '') FROM EDITION_DOC_VAVUV "
                                    "WHERE HABILITATION_VAVUV_ID = %1 AND DOCUMENT_VAVUV_ID = 40").arg(id));
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        auto h = Nouvelle(kEtab, QStringLiteral("ZZ ACCREDITATION"));
        h->Type().SetID(QStringLiteral("RR"));
        h->NaturesDepenses().Clear();
        if (c.depot != 0) {
            ASSERT_TRUE(depot(*h, c.depot == 1)) << (messages.empty() ? 0 : messages.back());
        }
        ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
        EXPECT_EQ(accreditation(h->ID()), QString::fromUtf8(c.creation));
        if (c.depot == 1) {
            EXPECT_TRUE(Documents(h->ID()).contains("21 A"));  // the Treasury account to open
        }

        // Without this, the "40 A" left by the creation would still be there after the
        // modification and would prove nothing about the second save.
        TdmDocumentsVavuv(*a.dm, Contexte()).MarquerImprimes(h->ID().toLongLong(), {40});
        auto lue = Lue(dm, h->ID());
        lue->Suppleant().SetNOM(QStringLiteral("ZZ AUTRE SUPPLEANT"));
        ASSERT_TRUE(dm.Enregistrer(*lue, mdModification).Ok());
        EXPECT_EQ(accreditation(h->ID()), QString::fromUtf8(c.suppleant));

        // Taken before the teardown, while the authorisation can still be read. Without a deposit
        // account COALESCE gives 0, so the DELETE still has a number to compare with.
        const QString depotId = Texte(QStringLiteral("SELECT COALESCE(COMPTE_DEPOT_ID, 0) FROM HABILITATIONS_REGIES WHERE "
                                                     "HABILITATION_VAVUV_ID = %1").arg(h->ID()));
        // Called by hand so that each case starts from the state a separate test would have. The
        // loop ends on SetUp, which leaves the TearDown that gtest runs itself with something to
        // undo.
        TearDown();
        Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = %1").arg(depotId));
        SetUp();
    }
    Sql(QStringLiteral("DELETE FROM TENEURS_COMPTES WHERE LIBELLE = 'DRFIP PARIS'"));
}

// A holder the suite delivers keeps its title: while it is chosen its box takes no typing; any other
// holder, and "Nouvel intitulé", can be retyped.
TEST_F(DialogueMoyens, APredefinedHolderCannotBeRetyped) {
    Sql(QStringLiteral("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, PREDEFINI) VALUES (99201, 'ZZ DELIVRE', 'O'), "
                       "(99202, 'ZZ SAISI', 'N')"));
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ TENEUR"));
    TdmVisuHabilitation dm(*a.dm, Contexte());
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    auto lue = Lue(dm, h->ID());
    TfrmDetailMoyensReglement d(*a.dm, *lue, nullptr, mdCreation, QStringLiteral("MRRRC"), false, QString());
    // -1 is the data of the "Nouvel intitulé" entry. The predefined holder comes first, so the two
    // that follow also show that the box becomes editable again.
    for (const auto& [teneur, lectureSeule] : {std::pair{99201, true}, std::pair{99202, false}, std::pair{-1, false}}) {
        const int i = d.cbTeneurCpt->findData(teneur);
        ASSERT_GE(i, 0) << teneur;
        d.cbTeneurCpt->setCurrentIndex(i);
        EXPECT_EQ(d.cbTeneurCpt->lineEdit()->isReadOnly(), lectureSeule) << teneur;
    }
    Sql(QStringLiteral("DELETE FROM TENEURS_COMPTES WHERE TENEUR_ID IN (99201, 99202)"));
}

TEST_F(DialogueMoyens, DeletingATransferredMeansWithdrawsIt) {
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ RETRAIT"));
    TdmVisuHabilitation dm(*a.dm, Contexte());
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    // The flag is set directly in the base, then the authorisation is reloaded so that the object
    // in memory knows its means as transferred.
    Sql(QStringLiteral("UPDATE MOYENS_REGLEMENT SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(h->ID()));
    auto lue = Lue(dm, h->ID());
    TMoyenReglement& m = lue->MoyenReglements().Moyen(0);
    // Limited to the receipt side: a means shared by both sides would merely lose one of them, as
    // the mixed authorisation's cash does.
    m.SetAVANCE_RECETTE(QStringLiteral("RR"));
    TfrmDetailMoyensReglement d(*a.dm, *lue, &m, mdSuppression, QStringLiteral("MRRRC"), false, QString());
    // Answering no must leave the means untouched; the same dialog is then confirmed with yes.
    boite.QueueAnswer(mrNo);
    EXPECT_FALSE(d.btOKClick());
    EXPECT_NE(m.Etat(), isDeleted);
    boite.QueueAnswer(mrYes);
    EXPECT_TRUE(d.btOKClick());
    EXPECT_EQ(m.Etat(), isDeleted);
    EXPECT_EQ(m.UTILISABLE(), "N");
    // The save keeps the row and stores it as no longer usable: "CAI N" is read back, where a
    // physical delete would have left nothing to read.
    ASSERT_TRUE(dm.Enregistrer(*lue, mdModification).Ok());
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(CODE, ' ', UTILISABLE)) FROM MOYENS_REGLEMENT WHERE "
                                   "HABILITATION_VAVUV_ID = %1").arg(h->ID())),
              "CAI N");
}

}  // namespace

namespace {

// A free Treasury account of the base chosen in the RIB list becomes the authorisation's deposit
// account at the save (no new account made); the list offers no account another authorisation holds.
TEST_F(DialogueMoyens, FreeDepositAccountChosenFromTheList) {
    // Both accounts are of kind 'T', so the absence of 99103 from the list cannot be put down to
    // its kind, only to the authorisation that holds it.
    Sql(QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, RIB, LIBELLE, CCP_TRESOR, MONTANT_MAX) VALUES "
                       "(99102, '30001000640000001234559', 'Tresor libre', 'T', 900), "
                       "(99103, '30002005500000157845Z02', 'Tresor pris', 'T', 100)"));
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto autre = Nouvelle(kEtab2, QStringLiteral("ZZ DETENTEUR"));
    ASSERT_TRUE(dm.Enregistrer(*autre, mdCreation).Ok());
    // The account is attached straight in the base, without going through a dialog, before the
    // list under test is built.
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET COMPTE_DEPOT_ID = 99103 WHERE HABILITATION_VAVUV_ID = %1").arg(autre->ID()));
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ LIBRE"));
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    auto lue = Lue(dm, h->ID());
    // Counted after both inserts, so any account the save creates would show as a difference.
    const long long comptes = Entier(QStringLiteral("SELECT COUNT(*) FROM COMPTES_DEPOTS"));
    {
        // The block ends the dialog's life before the authorisation is examined and saved, so what
        // is checked is what OK left in `lue`.
        TfrmDetailMoyensReglement d(*a.dm, *lue, nullptr, mdCreation, QStringLiteral("MRRRC"), false, QString());
        d.SetAvertissement([this](int n, const QString&) { messages.push_back(n); });
        // The other authorisation's account is not offered.
        const int libre = d.cbRIB->findText(QStringLiteral("30001 00064 00000012345 59"));
        // The list shows the RIB in spaced groups although the base stores it without them, so the
        // search uses the spaced form.
        ASSERT_GE(libre, 0);
        EXPECT_EQ(d.cbRIB->findText(QStringLiteral("30002 00550 0000157845Z 02")), -1);
        Compte(d, "5151");
        d.edCode->setText(QStringLiteral("DEP"));
        d.edLibelle->setText(QStringLiteral("Tresor"));
        d.rbCompteDepot->setChecked(true);
        d.cbRIB->setCurrentIndex(libre);
        d.edLibelleCptDep->setText(QStringLiteral("Tresor libre"));
        d.cbTeneurCpt->setEditText(QStringLiteral("DRFIP PARIS"));
        d.edMaxAuto->setText(QStringLiteral("900"));
        ASSERT_TRUE(d.btOKClick()) << (messages.empty() ? 0 : messages.back());
    }
    // OK already ties the existing account to the authorisation in memory; the save then writes
    // that link instead of inserting an account.
    EXPECT_EQ(lue->CompteDepot().ID(), "99102");
    ASSERT_TRUE(dm.Enregistrer(*lue, mdModification).Ok());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COMPTE_DEPOT_ID FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(h->ID())),
              99102);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM COMPTES_DEPOTS")), comptes);
    // The authorisations are detached first, so that none still points at accounts 99102 and 99103
    // when they are deleted.
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET COMPTE_DEPOT_ID = NULL WHERE ETABLISSEMENT_ID IN ('0759901R', '0759902R')"));
    Sql(QStringLiteral("DELETE FROM TENEURS_COMPTES WHERE LIBELLE = 'DRFIP PARIS'"));
    Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID IN (99102, 99103)"));
}

}  // namespace
