// The catering window and its dialogs as the user drives them: the save's three checks in their
// order, the charge of 0 whose imputations the expenses tab zeroes, the checks of the revenue,
// expense and imputation dialogs, the read-only menus, the creation of a code on the fly, the red
// cells, and a second user's save refused with the window left open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "db/testing/books_balanced.h"
#include "db/testing/printers.h"
#include "framework/exceptions.h"
#include "framework/message_dialog.h"
#include "framework/ui/tests/amount_typing.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/catering/tests/catering_fixture.h"
#include "pilvo/catering/ui/catering_dialogs.h"
#include "pilvo/catering/ui/catering_models.h"
#include "pilvo/catering/ui/catering_window.h"
#include "pilvo/references/ui/reference_dialog.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::catering;
using namespace qor::testing;
using namespace catering_test;

namespace {

// The expected wording goes through PrepareMessageText before it is compared with what the
// scripted dialog recorded, so the raw literals are never compared directly.
QString texte(const char* t) { return PrepareMessageText(QString::fromUtf8(t)); }

// Each test gets its own ProgramState and an emptied service, while the establishments are seeded
// once for the suite. The message boxes are answered from a queue and recorded in messages; scope
// refers to messages, so it must stay declared after it to be built later and destroyed first.
class Fenetre : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_catering_window");
        SeedEstablishments();
    }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        ViderService(c());
    }
    void TearDown() override {
        // Tests install executors that capture their local variables by reference. Those variables
        // are gone when TearDown runs, so the executor is dropped before anything else can call
        // it.
        SetExecuteurDialogue({});
        // A test that stops early on an ASSERT may leave a transaction open; it is rolled back
        // while the connection still exists.
        if (state->dm->InTransaction()) state->dm->Rollback();
        state.reset();
    }
    db::Connection& c() { return state->dm->MyConnection(); }
    // The window is built on the fixture's data module and receives its access level afterwards.
    // The tests hold it in a local pointer, so it is destroyed before TearDown resets the state it
    // was built on.
    std::unique_ptr<TfrmSaisieSRH> fenetre(TFormMode niveau = fmReadWrite) {
        auto f = std::make_unique<TfrmSaisieSRH>(*state->dm, state->Context());
        f->SetLectureSeule(niveau);
        return f;
    }
    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(Fenetre, TheSavesChecksComeInOrderAndTheFirstRefusesWhateverTheOthersSay) {
    Service s(c());
    Service::Recette r;
    r.type = "A";
    r.libelle = "Location";
    r.montant = "999.99";
    r.crednou = "N";
    s.Ajouter(r, 1);
    // The other expenses come to 1000 against 999.99 of revenue not tied to the food credit. One
    // cent is enough for the first check to refuse, and the expense itself is fully distributed so
    // that it adds no second cause.
    const int d = s.Depense("Entretien", "1000", 1);
    s.Imputation(0, d, "PEDA", "13LAB", "1000", 1);
    const int g = s.Charge("Gaz", 2, "50", 2);  // not distributed, and the food credit is negative
    Q_UNUSED(g);
    s.Charge("Crédit nourriture", 0, "0", 99);
    auto f = fenetre();
    f->btOKClick();
    // A single message proves that the first check ends the save: the negative food credit and the
    // missing distribution are also present but are not mentioned.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Last().text, texte("Le montant total des dépenses autres doit être égal au montant total des recettes non "
                                          "liées au Crédit Nourriture. \r\nVous devez corriger votre saisie. "));
    // Balanced other expenses: the negative food credit, then the distribution, each asked.
    db::Run(c(), "UPDATE SRH_RECETTES SET MONTANT = 1000");
    // A new window is opened after the UPDATE so that it works on 1000 of revenue against 1000 of
    // expenses and gets past the first check.
    auto g2 = fenetre();
    messages.Clear();
    messages.QueueAnswer(mrNo);   // negative food credit: go on
    messages.QueueAnswer(mrYes);  // incomplete distribution: correct it
    g2->btOKClick();
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, texte("Le crédit nourriture est négatif. \r\nVoulez-vous corriger votre saisie ?"));
    EXPECT_TRUE(messages.Messages()[1].text.startsWith(texte("La saisie  des domaines et activités")));
    // Choosing to correct the distribution brings the user to the expenses tab, index 2.
    EXPECT_EQ(g2->tabsSRH->currentIndex(), 2);
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT VERSION_SAISIE FROM SRH"), 0);  // nothing saved
    // Answered No twice: saved.
    messages.QueueAnswer(mrNo);
    messages.QueueAnswer(mrNo);
    g2->btOKClick();
    EXPECT_EQ(g2->result(), QDialog::Accepted);
    // The version counter moves from 0 to 1 with the accepted save; it was still 0 after the
    // attempt the user chose to correct.
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT VERSION_SAISIE FROM SRH"), 1);
    // The food credit row was inserted at 0. The save writes the recalculated figure: no revenue
    // feeds the credit and the gas charge takes 50, which gives -50.
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT MONTANT FROM SRH_CHGFCT WHERE TYPE_CHGFCT = 0 AND DRAVO = 'N'"), m("-50"));
    ExpectBooksBalanced(c());
}

TEST_F(Fenetre, OpeningTheExpensesTabZeroesTheImputationsOfAChargeOfZero) {
    Service s(c());
    const int g = s.Charge("Gaz", 2, "0", 1);
    s.Imputation(g, 0, "RESTO", "0DENR", "40", 1);
    const int eau = s.Charge("Eau", 2, "50", 2);
    s.Imputation(eau, 0, "RESTO", "0DENR", "50", 2);
    auto f = fenetre();
    // Gaz alone makes the distribution incomplete, with 40 distributed for an amount of 0. Eau has
    // 50 distributed for 50.
    EXPECT_TRUE(f->Module().ImputationsIncompletes());
    f->tabsSRH->setCurrentIndex(2);
    EXPECT_FALSE(f->Module().ImputationsIncompletes());
    // The module keys a charge's imputations by the negated charge identifier, hence -g here and
    // -eau below.
    EXPECT_EQ(f->Module().TotalImputations(-g), Currency());
    // Leaving the tab with a distribution incomplete is told.
    f->tabsSRH->setCurrentIndex(0);
    EXPECT_TRUE(messages.Messages().empty());
    // Index -1 adds a line. Eau now has 50 + 5 = 55 distributed for a charge of 50, so its
    // distribution no longer matches.
    f->Module().EcrireImputation(-1, -eau, {QStringLiteral("PEDA"), QStringLiteral("13LAB"), m("5")});
    // Opening the tab does not repair Eau, because its amount is not 0. The one message expected
    // below comes from going on to tab 1.
    f->tabsSRH->setCurrentIndex(2);
    f->tabsSRH->setCurrentIndex(1);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Last().text.startsWith(texte("La saisie  des domaines")));
}

TEST_F(Fenetre, TheRationnaireRevenueDialogWeighsRatesAndAmountsPerUnit) {
    Service s(c());
    // The two shared charges are what gives the dialog its two panels: Eau is panel 0 and Gaz is
    // panel 1.
    s.Charge("Eau", 1, "0", 1);
    s.Charge("Gaz", 1, "0", 2);
    auto f = fenetre();
    // taux[i] and montants[i] are written into panel i; a rate is a percentage of the revenue and
    // an amount is per unit.
    struct Cas {
        const char* nom;
        int nombre;
        const char* prix;
        const char* taux[2];
        const char* montants[2];
        const char* refus;  // empty: accepted
    };
    // The total is number x unit price. 60 + 40.01 passes 100 by a hundredth, while 110 - 10 makes
    // exactly 100, so only the range check can refuse it. An amount equal to the total is accepted
    // (10 on 10). 2 x 100 = 200 exceeds 150 for one charge alone. 150 and 100 each fit in 200 but
    // make 250 together. 50 % of 200 is 100, and 1.01 x 100 = 101 brings it to 201.
    const Cas cas[] = {
        {"60 % + 40.01 %", 1, "100", {"60", "40.01"}, {"0", "0"},
         "La somme des Taux des charges de fonctionnement ne peut être supérieur à 100%."},
        {"100 %", 1, "100", {"60", "40"}, {"0", "0"}, ""},
        {"110 % and -10 %", 1, "100", {"110", "-10"}, {"0", "0"},
         "Le taux d'une charge de fonctionnement doit être compris entre 0 et 100 %."},
        {"10 per unit on 10", 1, "10", {"0", "0"}, {"10", "0"}, ""},
        {"10.01 per unit on 10", 1, "10", {"0", "0"}, {"10.01", "0"},
         "Le montant de la charge de fonctionnement \"Eau\" doit être inférieur au montant total de la recette rationnaire."},
        {"2 per unit on 100 x 1.50", 100, "1.50", {"0", "0"}, {"2", "0"},
         "Le montant de la charge de fonctionnement \"Eau\" doit être inférieur au montant total de la recette rationnaire."},
        {"1.5 and 1 per unit on 100 x 2", 100, "2", {"0", "0"}, {"1.5", "1"},
         "Le montant total des charges de fonctionnement doit être inférieur au montant total de la recette rationnaire."},
        {"50 % and 1.01 per unit on 100 x 2", 100, "2", {"50", "0"}, {"0", "1.01"},
         "Le montant total des charges de fonctionnement (Taux et montant) doit être inférieur au montant total de la recette "
         "rationnaire."},
    };
    for (const Cas& k : cas) {
        // Mode 0 with index -1 opens the dialog on a new line. Each case has its own dialog, so no
        // value is left over from the case before.
        TfrmDetailRecRat d(f->Module(), 0, -1, f.get());
        d.edLibelle->setText(QString::fromLatin1(k.nom));
        d.edNombre->setText(QString::number(k.nombre));
        d.edPrixUnit->SetValue(m(k.prix));
        d.cbCompte->setEditText(QStringLiteral("7062"));
        ASSERT_EQ(d.panneaux.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            // The rates are set, not typed: the key filter tested further down would stop 110 and
            // -10 before Controler could judge them.
            d.panneaux[static_cast<std::size_t>(i)]->edTaux->setText(QString::fromLatin1(k.taux[i]));
            d.panneaux[static_cast<std::size_t>(i)]->edMontant->SetValue(m(k.montants[i]));
        }
        messages.Clear();
        const bool ok = d.Controler();
        // An empty refus begins with the terminating null character, so !*k.refus is true exactly
        // for the cases expected to pass.
        EXPECT_EQ(ok, !*k.refus) << k.nom;
        if (*k.refus) {
            ASSERT_FALSE(messages.Messages().empty()) << k.nom;
            EXPECT_EQ(messages.Last().text, texte(k.refus)) << k.nom;
        }
    }
    // Typing a rate clears the amount, and the reverse.
    TfrmDetailRecRat d(f->Module(), 0, -1, f.get());
    d.panneaux[0]->edMontant->SetValue(m("3"));
    qor::testing::TaperMontant(d.panneaux[0]->edTaux, QStringLiteral("5"));  // entered as the user tabs in
    EXPECT_EQ(d.panneaux[0]->Valeur(), TPart::Taux(m("5")));
    EXPECT_EQ(d.panneaux[0]->edMontant->GetValue(), Currency());
    // The rate is typed as a number from 0 to 100: no sign, and no key that takes it past 100.
    qor::testing::TaperMontant(d.panneaux[1]->edTaux, QStringLiteral("-110"));
    // The minus sign is dropped, the two 1s give 11, and the final 0 is refused because it would
    // make 110.
    EXPECT_EQ(d.panneaux[1]->Valeur(), TPart::Taux(m("11")));
    qor::testing::TaperMontant(d.panneaux[1]->edTaux, QStringLiteral("100"));
    EXPECT_EQ(d.panneaux[1]->Valeur(), TPart::Taux(m("100")));
    // A day count of 366 and 4 meals a day are refused key by key.
    d.edNbJours->setText(QStringLiteral("36"));
    d.edNbJours->setCursorPosition(2);
    QTest::keyClicks(d.edNbJours, QStringLiteral("6"));
    EXPECT_EQ(d.edNbJours->text(), QStringLiteral("36"));
    d.edNbRepasJour->clear();
    QTest::keyClicks(d.edNbRepasJour, QStringLiteral("4"));
    EXPECT_EQ(d.edNbRepasJour->text(), QString());
    // An amount above 99 999 999.99 cannot be typed.
    d.edPrixUnit->setFocus();
    d.edPrixUnit->clear();
    QTest::keyClicks(d.edPrixUnit, QStringLiteral("999999999"));
    // Nine 9s are typed. The first eight give 99 999 999, and the ninth is refused because it
    // would pass the limit.
    EXPECT_EQ(d.edPrixUnit->GetValue(), m("99999999"));
}

TEST_F(Fenetre, AnExpenseMustBeWhollyDistributedAndAnImputationNotTwice) {
    Service s(c());
    auto f = fenetre();
    // This is the window's own expense dialog, obtained from the window and not built here;
    // Initialiser sets it up for a given table, mode and line.
    TfrmDetailDep& d = *f->DetailDep();
    // The imputations are edited between DebuterImputations and AnnulerImputations, so the test
    // has to close with the latter.
    f->Module().DebuterImputations();
    d.Initialiser(TTable::DepAut, 0, -1);
    d.edLibelle->setText(QStringLiteral("Entretien"));
    d.edMontant->SetValue(m("1000"));
    // Adding proposes what is left to distribute.
    std::vector<QString> proposes;
    int tour = 0;
    // The executor stands in for the modal loop: it receives the dialog, plays the user and
    // returns the dialog's result. It ignores dialogs other than the imputation one by rejecting
    // them.
    SetExecuteurDialogue([&](QDialog& dlg) {
        auto* imp = dynamic_cast<TfrmDetailImp*>(&dlg);
        if (!imp) return int(QDialog::Rejected);
        proposes.push_back(imp->edMontant->text());
        imp->cbDomaine->setEditText(QStringLiteral("PEDA"));
        imp->cbActivite->setEditText(tour == 0 ? QStringLiteral("13LAB") : QStringLiteral("10"));
        imp->edMontant->SetValue(tour == 0 ? m("600") : m("300"));
        ++tour;
        // Apply on the first round makes the same add command present the dialog again for the
        // next imputation, and OK on the second ends it. One click on add therefore leads to two
        // proposals.
        if (tour == 1) imp->btAppliClick();
        else imp->btOKClick();
        return imp->result();
    });
    d.mAjouterClick();
    ASSERT_EQ(proposes.size(), 2u);
    // The field may group its digits with narrow, no-break or ordinary spaces, which are removed
    // before the conversion. After 600 of 1000 is entered, the second proposal is 400.
    EXPECT_EQ(m(proposes[1].remove(QChar(0x202F)).remove(QChar(0xA0)).remove(QLatin1Char(' ')).toLatin1().constData()),
              m("400"));
    messages.Clear();
    // 600 + 300 = 900 for an expense of 1000, so 100 is still undistributed and the check refuses.
    EXPECT_FALSE(d.Controler());
    EXPECT_EQ(messages.Last().text, texte("Le total des imputations est différent du montant de la dépense."));
    int second = -1;
    // The line of 300 is found by its amount, so the test does not depend on the order in which
    // the module keeps its imputations.
    for (std::size_t k = 0; k < f->Module().Imputations().size(); ++k)
        if (f->Module().Imputations()[k].v.montant == m("300")) second = static_cast<int>(k);
    ASSERT_GE(second, 0);
    // Raising that line to 400 brings the total to 600 + 400 = 1000, which the check accepts.
    f->Module().EcrireImputation(second, f->Module().Imputations()[static_cast<std::size_t>(second)].idDep,
                                 {QStringLiteral("PEDA"), QStringLiteral("10"), m("400")});
    EXPECT_TRUE(d.Controler());
    // The same domain and activity twice for one expense.
    const std::int64_t proprio = f->Module().Imputations().front().idDep;
    // The new line repeats PEDA and 10, already held by the line of 400. The check looks at the
    // domain and activity, so a different amount does not make it another imputation.
    TfrmDetailImp imp(f->Module(), 0, proprio, -1, m("1"), f.get());
    imp.cbDomaine->setEditText(QStringLiteral("PEDA"));
    imp.cbActivite->setEditText(QStringLiteral("10"));
    messages.Clear();
    EXPECT_FALSE(imp.Controler());
    EXPECT_EQ(messages.Last().text, texte("Une imputation identique a déjà été saisie."));
    // Reopened and saved unchanged: accepted.
    const int ligne = f->Module().ImputationsDe(proprio).back();
    // Mode 1 with the line's own index edits that line. The search for duplicates must leave it
    // out, or no imputation could be confirmed unchanged.
    TfrmDetailImp meme(f->Module(), 1, proprio, ligne, Currency(), f.get());
    EXPECT_TRUE(meme.Controler());
    f->Module().AnnulerImputations();
}

TEST_F(Fenetre, EnterOnAGridModifiesItsLineAndNeverSaves) {
    Service s(c());
    Service::Recette r;
    r.libelle = "Pensions";
    r.montant = "10";
    s.Ajouter(r, 1);
    auto f = fenetre();
    int ouverts = 0;
    // Every dialog is refused at once; only the revenue dialog is counted, which shows that Enter
    // opened the right one.
    SetExecuteurDialogue([&](QDialog& d) {
        if (dynamic_cast<TfrmDetailRecRat*>(&d)) ++ouverts;
        return int(QDialog::Rejected);
    });
    f->show();
    f->gridRecRat->setFocus();
    f->gridRecRat->setCurrentIndex(f->gridRecRat->model()->index(0, 1));
    // A QDialog clicks its default button when an Enter key reaches it unhandled, so the grid has
    // to consume the key. The result and the version checked below show that OK did not run.
    QTest::keyClick(f->gridRecRat, Qt::Key_Return);
    EXPECT_EQ(ouverts, 1);
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT VERSION_SAISIE FROM SRH"), 0);
    f->hide();
}

TEST_F(Fenetre, AChargeFromTheBudgetPreparationKeepsItsDistributionAndAZeroSharedChargeOnlyCloses) {
    Service s(c());
    s.Charge("Eau", 1, "0", 1);                   // shared, borne by no revenue: 0
    const int gaz = s.Charge("Gaz", 2, "40", 2);  // global, with its budget copy
    s.Imputation(gaz, 0, "RESTO", "0DENR", "40", 2);
    auto f = fenetre();
    TfrmDetailDep& d = *f->DetailDep();
    ASSERT_EQ(f->Module().Charges().size(), 2u);
    // The dialog is opened by position further down, so the order is settled first: Eau at 0, Gaz
    // at 1.
    ASSERT_EQ(f->Module().Charges()[0].v.libelle, QStringLiteral("Eau"));
    f->Module().DebuterImputations();
    d.Initialiser(TTable::DepChg, 1, 0);
    // isHidden tells whether the button itself was hidden. isVisible would be false for any child
    // here, because the dialog is never shown.
    EXPECT_TRUE(d.btOK->isHidden());
    EXPECT_EQ(d.btAnnuler->text(), QStringLiteral("Fermer"));
    EXPECT_TRUE(d.edMontant->isHidden());
    EXPECT_FALSE(d.mSupp->isVisible() && d.mSupp->isEnabled());
    EXPECT_FALSE(d.mAjouter->isEnabled());
    // The same dialog object goes from Eau to Gaz, so Initialiser must bring back the OK button it
    // hid for the charge of 0.
    d.Initialiser(TTable::DepChg, 1, 1);
    EXPECT_FALSE(d.btOK->isHidden());
    EXPECT_FALSE(d.edLibelle->isEnabled());  // a charge's label is the budget preparation's
    EXPECT_FALSE(d.mAjouter->isEnabled());   // its distribution is locked
    EXPECT_FALSE(d.mSupp->isEnabled());
    // Only adding and deleting are withheld; an existing imputation can still be opened for
    // modification.
    EXPECT_TRUE(d.mModifier->isEnabled());
    f->Module().AnnulerImputations();
}

TEST_F(Fenetre, ReadOnlyOffersOnlyViewingAndClosesWithoutAsking) {
    Service s(c());
    Service::Recette r;
    r.libelle = "Pensions";
    r.montant = "10";
    s.Ajouter(r, 1);
    auto f = fenetre(fmReadOnly);
    f->MettreAJourMenus();
    EXPECT_FALSE(f->mAdd->isEnabled());
    EXPECT_FALSE(f->mModify->isEnabled());
    EXPECT_FALSE(f->mSupp->isEnabled());
    EXPECT_TRUE(f->mView->isEnabled());
    // The window is never shown, so isVisibleTo asks whether the button would appear if it were.
    EXPECT_FALSE(f->btOK->isVisibleTo(f.get()));
    EXPECT_EQ(f->btCancel->text(), QStringLiteral("Fermer"));
    // The handlers check the level again.
    f->mAddClick();
    f->btOKClick();
    // The add handler was called directly, past its disabled menu item, and the seeded line is
    // still the only one.
    EXPECT_EQ(f->Module().RecettesRationnaires().size(), 1u);
    messages.Clear();
    f->reject();
    EXPECT_TRUE(messages.Messages().empty());
    // Without access nothing opens.
    int montres = 0;
    SetExecuteurDialogue([&](QDialog&) {
        ++montres;
        return int(QDialog::Rejected);
    });
    // Executer runs its window through the replaceable executor, so the counter shows whether a
    // window was about to open: not for fmNone, once for fmReadOnly.
    TfrmSaisieSRH::Executer(fmNone);
    EXPECT_EQ(montres, 0);
    TfrmSaisieSRH::Executer(fmReadOnly);
    EXPECT_EQ(montres, 1);
    SetExecuteurDialogue({});
    // Modify-only is read-only too; read-write asks before abandoning.
    EXPECT_TRUE(fenetre(fmModifyOnly)->LectureSeule());
    auto e = fenetre(fmReadWrite);
    // The queued No answers the question about abandoning the entry; the single recorded message
    // shows that it was asked once.
    messages.QueueAnswer(mrNo);
    e->reject();
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(e->result(), QDialog::Rejected + 100);
}

TEST_F(Fenetre, ALineWithABudgetAmountCannotBeDeletedAndANewLineShowsRed) {
    Service s(c());
    Service::Recette r;
    r.type = "A";
    r.libelle = "Subvention";
    r.montant = "0";
    r.crednou = "N";
    s.Ajouter(r, 1);
    auto f = fenetre();
    f->tabsSRH->setCurrentIndex(1);
    f->MettreAJourMenus();
    EXPECT_FALSE(f->mSupp->isEnabled());
    // A separate model is built over the same module, so the colours can be read without going
    // through the grid.
    TModeleLignes modele(f->Module(), TTable::RecAut);
    EXPECT_FALSE(modele.Different(0, 0));
    TValeursRecAut v;
    v.libelle = QStringLiteral("Ajout");
    v.montant = m("5");
    f->Module().EcrireLigne(-1, v);
    // The line was written straight into the module, so the model has to be refreshed before its
    // row numbers match again: Ajout at 0, Subvention at 1.
    modele.Rafraichir();
    EXPECT_TRUE(modele.Different(0, 0));  // "Ajout" sorts first and has no budget copy
    EXPECT_EQ(modele.data(modele.index(0, 0), Qt::ForegroundRole).value<QColor>(), CouleurDifference());
    // An unchanged cell returns an invalid variant, which leaves the view its default text colour.
    EXPECT_FALSE(modele.data(modele.index(1, 0), Qt::ForegroundRole).isValid());
}

TEST_F(Fenetre, ACodeTypedThatDoesNotExistIsCreatedOnTheFly) {
    Service s(c());
    auto f = fenetre();
    // The reference dialog, when it shows: the label typed, confirmed.
    auto repondre = [](bool refusAttendu = false) {
        auto tick = std::make_shared<std::function<void()>>();
        *tick = [tick, refusAttendu] {
            auto* ref = dynamic_cast<pilvo::references::TfrmDetailReference*>(QApplication::activeModalWidget());
            // Another modal window, or none, may be active at this point; the function then tries
            // again 10 ms later.
            if (!ref) return QTimer::singleShot(10, *tick);
            ref->edLib->setText(QStringLiteral("Créé à la volée"));
            QTest::mouseClick(ref->btOk, Qt::LeftButton);
            // A dialog a check kept open is closed, so that the test fails instead of waiting.
            QPointer<QDialog> ouvert(ref);
            QTimer::singleShot(200, [refusAttendu, ouvert] {
                if (QDialog* reste = ouvert.data(); reste && QApplication::activeModalWidget() == reste) {
                    if (!refusAttendu) ADD_FAILURE() << "the reference dialog stayed open";
                    reste->reject();
                }
            });
        };
        QTimer::singleShot(0, *tick);
    };
    TComboCode activite(TGenreCode::Activite);
    activite.Remplir(f->Module().RequeteActivites(false));
    activite.setEditText(QStringLiteral("5AB"));
    messages.QueueAnswer(mrYes);
    repondre();
    EXPECT_TRUE(CreerALaVolee(f->Module(), activite, false, QStringLiteral("D")));
    // The typed 5AB becomes 05AB both in the combo and in the table, so the two forms name the
    // same activity.
    EXPECT_EQ(activite.CodeChoisi(), QStringLiteral("05AB"));
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM ACTIVITES WHERE CODE = '05AB'"), 1);
    TComboCode domaine(TGenreCode::Domaine);
    domaine.Remplir(f->Module().RequeteDomaines(false));
    domaine.setEditText(QStringLiteral("cuis"));
    messages.QueueAnswer(mrYes);
    repondre();
    EXPECT_TRUE(CreerALaVolee(f->Module(), domaine, true, QStringLiteral("D")));
    // The code typed as cuis is stored in capitals, and the label is the one entered in the
    // reference dialog.
    EXPECT_EQ(db::ScalarString(c(), "SELECT CODE FROM DOMAINES WHERE LIBELLE = 'Créé à la volée'"), "CUIS");
    EXPECT_EQ(db::ScalarString(c(), "SELECT COALESCE(UTILISATION, '') FROM DOMAINES WHERE CODE = 'CUIS'"), "");
    // The same code again is told in the service's own words, and nothing is doubled; the same for
    // an activity.
    TComboCode encore(TGenreCode::Domaine);
    encore.setEditText(QStringLiteral("CUIS"));
    messages.Clear();
    messages.QueueAnswer(mrYes);
    // repondre is not called this time: nothing would close a reference dialog, so the duplicate
    // has to be refused before one opens.
    EXPECT_FALSE(CreerALaVolee(f->Module(), encore, true, QStringLiteral("D")));
    EXPECT_EQ(messages.Last().text, texte("Ce domaine existe déjà."));
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM DOMAINES WHERE CODE = 'CUIS'"), 1);
    TComboCode encoreActivite(TGenreCode::Activite);
    // 5AB is matched with the stored 05AB, and passing R where the first creation passed D does
    // not make it a different activity.
    encoreActivite.setEditText(QStringLiteral("5AB"));
    messages.Clear();
    messages.QueueAnswer(mrYes);
    EXPECT_FALSE(CreerALaVolee(f->Module(), encoreActivite, false, QStringLiteral("R")));
    EXPECT_EQ(messages.Last().text, texte("Cette activite existe déjà."));
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM ACTIVITES WHERE CODE = '05AB'"), 1);
    // A key the activity rule refuses in an empty combo.
    TComboCode vide(TGenreCode::Activite);
    QTest::keyClicks(vide.lineEdit(), QStringLiteral("a"));
    // A letter is refused as the first character. After the 1 a letter is accepted and turned into
    // a capital.
    EXPECT_EQ(vide.currentText(), QString());
    QTest::keyClicks(vide.lineEdit(), QStringLiteral("1b"));
    EXPECT_EQ(vide.currentText(), QStringLiteral("1B"));
    // An account number takes digits only.
    TComboCode compte(TGenreCode::Compte);
    QTest::keyClicks(compte.lineEdit(), QStringLiteral("70a6-2"));
    // The a and the hyphen are dropped one by one while the digits around them are kept, which
    // leaves 7062.
    EXPECT_EQ(compte.currentText(), QStringLiteral("7062"));
}

TEST_F(Fenetre, TheSecondUserToSaveIsToldItsWindowStaysOpenAndOkIsDisabled) {
    Service s(c());
    Service::Recette r;
    r.type = "A";
    r.libelle = "Vente";
    r.montant = "100";
    r.crednou = "O";
    s.Ajouter(r, 1);
    auto premiere = fenetre();
    // A second ProgramState plays another workstation with its own data module. SetDmMain then
    // points the global module back at the first user's.
    ProgramState poste;
    SetDmMain(state->dm.get());
    // The second window must be opened before the first one saves, so that the service it holds is
    // out of date when its own save comes.
    TfrmSaisieSRH seconde(*poste.dm, poste.Context());
    seconde.SetLectureSeule(fmReadWrite);
    TValeursRecAut v = premiere->Module().AutresRecettes()[0].v;
    v.montant = m("120");
    premiere->Module().EcrireLigne(0, v);
    premiere->btOKClick();
    EXPECT_EQ(premiere->result(), QDialog::Accepted);
    v.montant = m("130");
    seconde.Module().EcrireLigne(0, v);
    messages.Clear();
    seconde.btOKClick();
    EXPECT_NE(seconde.result(), QDialog::Accepted);
    EXPECT_EQ(messages.Last().text, PrepareMessageText(EConcurrence::Texte()));
    EXPECT_FALSE(seconde.btOK->isEnabled());
    // The refused user keeps the 130 typed in the window, while the database holds the 120 saved
    // by the first.
    EXPECT_EQ(seconde.Module().AutresRecettes()[0].v.montant, m("130"));
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT MONTANT FROM SRH_RECETTES WHERE DRAVO = 'N'"), m("120"));
    ExpectBooksBalanced(c());
}

}  // namespace
