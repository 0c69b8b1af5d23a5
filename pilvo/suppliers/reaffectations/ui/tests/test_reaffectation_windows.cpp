// The reaffectation windows on the base: the entry window refuses what its checks refuse and stays
// open on a save that failed, the list refuses a reaffectation validated meanwhile, and the documents
// window validates by printing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "pilvo/suppliers/reaffectations/tests/reaffectation_fixture.h"
#include "pilvo/suppliers/reaffectations/ui/reaffectation_documents_window.h"
#include "pilvo/suppliers/reaffectations/ui/reaffectation_entry_window.h"
#include "pilvo/suppliers/reaffectations/ui/reaffectation_list_window.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::market;
using namespace qor::pilvo::reaffectations;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_reaffectation_windows"); }

// Opened on first use and kept for the whole run. The tests use it to play another user's changes
// in plain SQL and to check what was stored.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

std::int64_t entier(const char* sql) { return db::ScalarInteger(base(), QString::fromLatin1(sql)); }
// The parse result is dereferenced unchecked, so pass only well-formed amounts.
Currency montant(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Each test starts from freshly seeded reaffectations and its own data module. The scripted dialog
// is declared before the scope that refers to it, so it outlives that scope on destruction.
class ReaffectationWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        SemerReaffectations(base());
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmReaffectMarche>(*state->dm, state->Context());
    }
    // The headless setting is global to the reports and is cleared so that it cannot leak into the
    // next test. The data module goes before the state it was built on.
    void TearDown() override {
        report::setHeadless(std::nullopt);
        dm.reset();
        state.reset();
    }
    // The entry window of a creation on liquidation 11 (FOUR1 x MAPA, 600 EPA), its lines replaced.
    std::unique_ptr<TfrmReaffectMarche> creation(long long liquidation = kLiq11) {
        auto w = std::make_unique<TfrmReaffectMarche>(*dm, TfrmReaffectMarche::Creation, -1);
        EXPECT_TRUE(w->Preparer());
        // Setting a combo to the index it already has emits no signal, so each change handler is
        // called by hand. The order follows the cascade: the slip fills the mandates, and the
        // mandate fills the liquidations.
        w->cbBordereaux->setCurrentIndex(0);
        w->cbBordereauxChange();
        w->cbMandats->setCurrentIndex(liquidation == kLiq13 ? 1 : 0);
        w->cbMandatsChange();
        for (int i = 0; i < w->cbLiquidations->count(); ++i)
            if (w->cbLiquidations->itemData(i).toLongLong() == liquidation) w->cbLiquidations->setCurrentIndex(i);
        w->cbLiquidationsChange();
        return w;
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmReaffectMarche> dm;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

}  // namespace

// Each case passes the checks before its own and fails the next one. 500 is not 600; 300 + 300 is
// 600 but repeats a pair; a single line of 600 on the origin's pair changes nothing; 100 + 500 is
// 600, distinct and new, so only the accepted overrun is left to refuse it.
TEST_F(ReaffectationWindows, TheChecksRefuseInOrderAndStoreNothing) {
    struct Cas {
        const char* nom;
        std::vector<std::tuple<long long, long long, const char*, const char*, bool>> lignes;
        const char* message;
    } cas[] = {
        {"a total other than the liquidation's", {{2, 1, "N", "500", false}},
         "Le total affecté doit être égal au montant de la liquidation."},
        {"the same pair twice", {{2, 1, "N", "300", false}, {2, 1, "N", "300", false}},
         "Vous ne devez pas saisir deux fois la même affectation (même rubrique, même procédure, même appartenance EPA)"},
        {"a split identical to the origin", {{1, 1, "O", "600", false}},
         "La nouvelle affectation est identique à l'affectation d'origine"},
        {"an overrun the user accepted", {{2, 1, "N", "100", false}, {1, 2, "O", "500", true}},
         "Dépassement du seuil prévu dans l'E.P.A. \rpour la rubrique : FOUR1 - Fournitures de bureau\ret la "
         "procédure : AO"},
    };
    // Snapshot taken before any attempt; comparing it after each refusal shows that nothing was
    // written.
    const QString avant = EtatCompteurs(base());
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        messages.Clear();
        auto w = creation();
        ASSERT_EQ(w->Origine().Count(), 1);
        EXPECT_TRUE(w->cbMarcheOld->isChecked());
        EXPECT_EQ(w->ncAAffecter->GetValue(), montant("600"));
        for (const auto& [r, p, e, m, depasse] : c.lignes) {
            // The lines go straight into the new assignment, bypassing the line dialog, so the OK
            // button's checks are tested alone. The overrun flag is set on the line just added,
            // the last one.
            Ligne(w->Nouvelle(), r, p, e, m);
            w->Nouvelle().GetLigne(w->Nouvelle().Count() - 1).SetDepassementAccepte(depasse);
        }
        w->BoutonOKClick();
        // A dialog's result is 0 until it is accepted, so 0 here means that OK did not go through.
        EXPECT_EQ(w->result(), 0);
        // Exactly one message: the checks stop at the first refusal.
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(EtatCompteurs(base()), avant);
    }
    // The same lines in another order than the origin's are still the origin.
    base().Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
                   "VALUES (57011, 1, 'N', 0)");
    // Both updates filter on EPCP alone and so touch every matching row of the table. For
    // liquidation 11 the origin becomes 100 + 500, still its total of 600.
    base().Execute("UPDATE LIQUIDATION_SUR_MARCHE SET MONTANT = 100 WHERE EPCP = 'N'");
    base().Execute("UPDATE LIQUIDATION_SUR_MARCHE SET MONTANT = 500 WHERE EPCP = 'O'");
    messages.Clear();
    auto w = creation();
    Ligne(w->Nouvelle(), 1, 1, "N", "100");
    Ligne(w->Nouvelle(), 1, 1, "O", "500");
    w->BoutonOKClick();
    EXPECT_EQ(messages.Last().text, QStringLiteral("La nouvelle affectation est identique à l'affectation d'origine"));
    // One amount moved between the two lines is a new split.
    w->Nouvelle().GetLigne(0).SetMontant(montant("150"));
    w->Nouvelle().GetLigne(1).SetMontant(montant("450"));
    // 150 + 450 is still 600, so the total check passes and the changed amounts alone make the
    // split new. The window that was just refused is reused, which shows that a corrected entry
    // can be saved.
    w->BoutonOKClick();
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(ReaffectationWindows, ASaveThatFailsLeavesTheWindowOpenOnTheEntry) {
    // This window must load its origin before the other one saves, so that its own save meets a
    // liquidation reassigned in the meantime.
    auto w = creation();
    Ligne(w->Nouvelle(), 2, 1, "N", "600");
    // Another user's reaffectation of the same liquidation, committed while this window was open.
    auto autre = creation();
    Ligne(autre->Nouvelle(), 2, 2, "O", "600");
    autre->BoutonOKClick();
    ASSERT_EQ(autre->result(), QDialog::Accepted);
    EXPECT_EQ(autre->LiquidationId(), kLiq11);
    // Taken after the other user's save, so any difference found later could come only from the
    // save that fails.
    const QString avant = EtatCompteurs(base());

    w->BoutonOKClick();
    EXPECT_EQ(w->result(), 0);
    EXPECT_EQ(messages.Last().text, QStringLiteral("Erreur à la creation d'une réaffectation : consultez le Log pour "
                                                   "avoir plus de détails sur le problème rencontré."));
    // The line typed is still there, so the user does not lose the entry.
    EXPECT_EQ(w->Nouvelle().Count(), 1);
    EXPECT_EQ(EtatCompteurs(base()), avant);

    // A modification of that reaffectation once it was validated: refused, the window stays open.
    auto modif = std::make_unique<TfrmReaffectMarche>(*dm, TfrmReaffectMarche::Modification, kLiq11);
    ASSERT_TRUE(modif->Preparer());
    ASSERT_EQ(modif->Nouvelle().Count(), 1);
    EXPECT_TRUE(modif->cbMarcheNew->isChecked());
    modif->Nouvelle().GetLigne(0).SetEPCP(QStringLiteral("N"));
    // Validated only after Preparer has loaded the reaffectation as pending, so it is the save,
    // not the opening, that runs into the change.
    base().Execute("UPDATE REAFFECTATIONS SET NUMERO = 1, DATE_VALIDATION = NOW()");
    modif->BoutonOKClick();
    EXPECT_EQ(modif->result(), 0);
    EXPECT_EQ(messages.Last().text, QStringLiteral("Erreur lors de la modification d'une réaffectation : consultez le "
                                                   "Log pour avoir plus de détails sur le problème rencontré."));
    EXPECT_EQ(EtatCompteurs(base()), avant);
}

TEST_F(ReaffectationWindows, AnOriginOffTheNomenclatureCanOnlyBePutOnIt) {
    auto w = creation(kLiq12);
    EXPECT_FALSE(w->cbMarcheOld->isChecked());
    EXPECT_TRUE(w->cbMarcheNew->isChecked());
    EXPECT_FALSE(w->cbMarcheNew->isEnabled());
    // A line dialog answered "Appliquer" then OK: the proposal is what remains, then 0.
    std::vector<Currency> proposes;
    int appels = 0;
    // Stands in for the user in the line dialog. The first answer, mrYes, is "Appliquer" and makes
    // the action ask for another line; mrOk ends the loop. With 400 to assign, a first line of 150
    // leaves 250 as the second proposal. The two lines take different headings, since the same
    // pair twice would be refused.
    w->SetDialogueLigne([&](int, TLigneAffectationMarche& l, Currency propose) {
        proposes.push_back(propose);
        l.SetRubriqueMarcheId(appels == 0 ? 1 : 2);
        l.SetProcedureAchatId(1);
        l.SetEPCP(QStringLiteral("N"));
        l.SetMontant(appels == 0 ? montant("150") : montant("250"));
        return ++appels == 1 ? mrYes : mrOk;
    });
    w->ActionAjouterExecute();
    EXPECT_EQ(proposes, (std::vector<Currency>{montant("400"), montant("250")}));
    EXPECT_EQ(w->ncTotal->GetValue(), montant("400"));
    w->BoutonOKClick();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Market lines hang on the liquidation's assignment, not on the liquidation itself, hence the
    // join. Two rows are expected, one for each answer of the line dialog.
    EXPECT_EQ(entier("SELECT COUNT(*) FROM LIQUIDATION_SUR_MARCHE L JOIN LIQUIDATIONS_AFFECTATIONS A ON "
                     "A.LIQUIDATION_AFFECTATION_ID = L.LIQUIDATION_AFFECTATION_ID WHERE A.LIQUIDATION_ID = 57012"),
              2);
    // Viewing it: line actions off, OK hidden, the cancel button closes.
    auto vue = std::make_unique<TfrmReaffectMarche>(*dm, TfrmReaffectMarche::Visualisation, kLiq12);
    ASSERT_TRUE(vue->Preparer());
    EXPECT_FALSE(vue->ActionAjouter->isEnabled());
    EXPECT_FALSE(vue->ActionModifier->isEnabled());
    // isHidden is tested because the window is never shown: isVisible would be false for any of
    // its buttons and would prove nothing.
    EXPECT_TRUE(vue->BoutonOK->isHidden());
    EXPECT_EQ(vue->BoutonAnnuler->text(), QStringLiteral("Fermer"));
}

TEST_F(ReaffectationWindows, TheListRefusesAReaffectationValidatedMeanwhile) {
    // The list builds its own data module, so the stub below works through the module it is handed
    // and not through the fixture's.
    TfrmVisuReaffectMarche liste;
    liste.SetFormMode(fmReadWrite);
    std::vector<int> modes;
    // Records each mode so that the test can tell whether the entry window was reached. A creation
    // is written directly through the module and its id handed back, as the real window does. The
    // other modes prepare a real entry window without showing it, which for a deletion is enough
    // to delete.
    liste.SetSaisie([&](TdmReaffectMarche& m, int mode, std::int64_t& id) {
        modes.push_back(mode);
        if (mode == TfrmReaffectMarche::Creation) {
            TAffectationMarche origine, nouvelle;
            const TInfosMarche o = m.LireInfosMarche(kLiq13, origine, true);
            Ligne(nouvelle, 1, 1, "O", "300");
            EXPECT_TRUE(m.AjoutReaffect(kLiq13, o.affectationId, origine, nouvelle, o.surMarche, true));
            id = kLiq13;
            return int(mrOk);
        }
        auto w = std::make_unique<TfrmReaffectMarche>(m, mode, id);
        w->Preparer();
        return int(mrOk);
    });
    liste.RefreshData();
    // The list is empty, so even in write mode there is nothing to modify.
    EXPECT_FALSE(liste.ActionModifier->isEnabled());
    const QString avant = EtatCompteurs(base());
    liste.Add();
    // The id handed back by the stub has become the current row after the reload.
    EXPECT_EQ(liste.Module().GetIdCourant(), kLiq13);
    EXPECT_TRUE(liste.ActionSupprimer->isEnabled());

    // Validated by another user since the list was read.
    base().Execute("UPDATE REAFFECTATIONS SET NUMERO = 1, DATE_VALIDATION = NOW()");
    // Answers the confirmation, which Delete asks before it checks that the row is still pending.
    // The warning is therefore the last message.
    messages.QueueAnswer(mrYes);
    liste.Delete();
    EXPECT_EQ(messages.Last().text, QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre "
                                                   "utilisateur.\rVeuillez rafraîchir votre affichage (F5)"));
    liste.Modify();
    // Only the creation was recorded: neither the refused deletion nor the refused modification
    // reached the entry window.
    EXPECT_EQ(modes, std::vector<int>{TfrmReaffectMarche::Creation});
    EXPECT_EQ(entier("SELECT COUNT(*) FROM REAFFECTATIONS"), 1);

    // Pending again: deleted, the totals back where they were before its creation.
    base().Execute("UPDATE REAFFECTATIONS SET NUMERO = 0, DATE_VALIDATION = NULL");
    messages.QueueAnswer(mrYes);
    liste.Delete();
    EXPECT_EQ(modes.back(), int(TfrmReaffectMarche::Suppression));
    EXPECT_EQ(entier("SELECT COUNT(*) FROM REAFFECTATIONS"), 0);
    EXPECT_TRUE(liste.Module().tqGrilleVisu.IsEmpty());
    // The snapshot dates from before the creation, so creating and then deleting must cancel out
    // exactly.
    EXPECT_EQ(EtatCompteurs(base()), avant);
}

TEST_F(ReaffectationWindows, TheDocumentsWindowValidatesByPrinting) {
    TAffectationMarche origine, nouvelle;
    const TInfosMarche o = dm->LireInfosMarche(kLiq11, origine, true);
    Ligne(nouvelle, 2, 1, "N", "600");
    // The pending reaffectation is stored through the data module, because this test needs only
    // its result and not the entry window.
    ASSERT_TRUE(dm->AjoutReaffect(kLiq11, o.affectationId, origine, nouvelle, o.surMarche, true));
    QTemporaryDir dossier;
    TfrmVisuDocreaffMarche docs;
    docs.SetFormMode(fmReadWrite);
    docs.AppliquerMode();
    bool imprimer = false;
    // Replaces the preview with a headless run into the temporary folder. imprimer is captured by
    // reference, so changing it below turns the same callback from a closed preview into a printed
    // one.
    docs.SetApercu([&](report::Report& r) {
        auto doc = r.render();
        report::runHeadless(r, *doc, report::HeadlessSettings{dossier.path(), imprimer});
    });
    EXPECT_EQ(docs.tvMaitre->topLevelItem(0)->childCount(), 1);
    docs.ReconstruireArbre(TfrmVisuDocreaffMarche::Cible::EnAttente);
    EXPECT_EQ(docs.tvMaitre->currentItem()->text(0), QStringLiteral("en attente"));
    EXPECT_TRUE(docs.ActionEdition->isEnabled());
    EXPECT_FALSE(docs.ActionReedition->isEnabled());

    docs.ActionEditionExecute(false);  // preview closed
    // Rendering the document is not enough to validate: without a print the reaffectation keeps
    // number 0.
    EXPECT_EQ(entier("SELECT COUNT(*) FROM REAFFECTATIONS WHERE NUMERO = 0"), 1);
    imprimer = true;
    docs.ActionEditionExecute(false);
    // The print gave the reaffectation number 1. Nothing is pending any more, so the edition
    // action is disabled although "en attente" is still selected.
    EXPECT_EQ(entier("SELECT MAX(NUMERO) FROM REAFFECTATIONS"), 1);
    EXPECT_EQ(docs.tvMaitre->currentItem()->text(0), QStringLiteral("en attente"));
    EXPECT_FALSE(docs.ActionEdition->isEnabled());
    // The tree keeps its "en attente" entry even when nothing is pending, and the validated batch
    // is added after it: one child before, two now.
    ASSERT_EQ(docs.tvMaitre->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(docs.tvMaitre->topLevelItem(0)->child(1)->text(0), QStringLiteral("validées le 15/03/2024"));

    // A read-only user may print again but not validate.
    TfrmVisuDocreaffMarche lecture;
    lecture.SetFormMode(fmReadOnly);
    lecture.AppliquerMode();
    // An action carries its own visible flag, so unlike a widget it can be tested without showing
    // the window.
    EXPECT_FALSE(lecture.ActionEdition->isVisible());
}
