// The nature dialog: only the establishment's accounts authorised for the kind are offered; a
// refused entry adds nothing; an accepted one is added to the authorisation and written by its save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "framework/globals.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"
#include "ledrin/cash_office_rights/ui/nature_dialog.h"

using namespace habilitations_test;

namespace {

// Returns at once when a QApplication exists, so each test can call it first. QApplication keeps a
// reference to argc and uses argv for its whole life, hence the statics; the platform name is read
// during construction, so it has to be set before that.
void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_nature_dialog";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

using DialogueNature = HabilitationsBase;

TEST_F(DialogueNature, RefusedAddsNothingAcceptedIsSavedWithTheAuthorisation) {
    app();
    // MaxNatureDepense is a global read by the dialog's check; its value is kept here and put back
    // at the end so that the tests that follow find it unchanged. 1000 is chosen to sit between
    // the two maxima entered further down.
    const Currency ancien = MaxNatureDepense;
    MaxNatureDepense = Currency::fromUnits(1000);
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ NATURE DIALOGUE"));
    // Nouvelle supplies a nature of its own on 7067; clearing it frees that account, which may
    // serve one nature only within an authorisation, and makes the counts below start from zero.
    h->NaturesRecettes().Clear();
    std::vector<int> messages;
    QStringList textes;
    TfrmDetailNature r(*a.dm, *h, GenreNature::Recette);
    // The callback takes the place of the message box: each refusal is recorded with its number
    // and its text, and nothing waits for an answer.
    r.SetAvertissement([&](int m, const QString& t) {
        messages.push_back(m);
        textes << t;
    });
    ASSERT_EQ(r.cbCompte->count(), 1);  // only the receipt-nature account
    EXPECT_EQ(r.cbCompte->itemText(0), "7067 - Prestations");
    r.cbCompte->setCurrentIndex(0);
    // Seven characters, so the width is not what refuses this code. The check is that a text
    // reached the callback, whatever its number.
    r.edCode->setText(QStringLiteral("Indeter"));
    r.edLibelle->setText(QStringLiteral("Repas"));
    EXPECT_FALSE(r.btOKClick());
    EXPECT_FALSE(textes.value(0).isEmpty());
    // An account typed by hand instead of picked. 6068 serves the expense natures, so it is absent
    // from this list and refused with 76; the code is changed beforehand so that the account is
    // what is left to refuse.
    r.cbCompte->setEditText(QStringLiteral("6068"));
    r.edCode->setText(QStringLiteral("repas"));
    EXPECT_FALSE(r.btOKClick());
    EXPECT_EQ(messages.back(), 76);
    EXPECT_EQ(h->NaturesRecettes().Count(), 0);
    // Choosing the item again puts its text back in the edit line in place of the typed 6068. The
    // code and label stay as entered, so the same dialog goes from refused to accepted.
    r.cbCompte->setCurrentIndex(0);
    EXPECT_TRUE(r.btOKClick());
    ASSERT_EQ(h->NaturesRecettes().Count(), 1);
    // The code was typed as "repas": the dialog stores it in capitals.
    EXPECT_EQ(h->NaturesRecettes().Nature(0).CODE(), "REPAS");

    h->NaturesDepenses().Clear();
    TfrmDetailNature d(*a.dm, *h, GenreNature::Depense);
    d.SetAvertissement([&](int m, const QString&) { messages.push_back(m); });
    ASSERT_EQ(d.cbCompte->count(), 1);
    d.cbCompte->setCurrentIndex(0);
    d.edCode->setText(QStringLiteral("FOURN"));
    d.edLibelle->setText(QStringLiteral("Fournitures"));
    // One cent above the ceiling of 1000 is refused with 151, while 1000,00 below is accepted: the
    // limit itself is allowed. The amount is typed with a decimal comma.
    d.edMontantMax->setText(QStringLiteral("1000,01"));
    EXPECT_FALSE(d.btOKClick());
    EXPECT_EQ(messages.back(), 151);
    d.edMontantMax->setText(QStringLiteral("1000,00"));
    EXPECT_TRUE(d.btOKClick());

    // Up to here the dialogs have changed the object h alone. A single creation writes the
    // authorisation with both natures, which the queries then read back from the base.
    TdmVisuHabilitation dm(*a.dm, Contexte());
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    // The test sets no UTILISABLE: a nature added by the dialog is usable ('O') from the start.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(CODE, ' ', UTILISABLE) FROM NATURES_RECETTES WHERE HABILITATION_VAVUV_ID = %1")
                        .arg(h->ID())),
              "REPAS O");
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(CODE, ' ', MONTANT_MAX) FROM NATURES_DEPENSES WHERE HABILITATION_VAVUV_ID = %1")
                        .arg(h->ID())),
              "FOURN 1000.0000");
    MaxNatureDepense = ancien;
}

// A second cash office of the establishment posts its nature to the account the first one's nature
// uses; within one authorisation an account serves one nature. The code and the label take 7 and 30
// characters, the widths the cash office receives them in; a longer one that reached the
// authorisation otherwise is refused by the save, nothing written.
TEST_F(DialogueNature, ASecondCashOfficeSharesAnAccountAndTheCodeAndLabelKeepTheirWidths) {
    app();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto premiere = Nouvelle(kEtab, QStringLiteral("ZZ PREMIERE REGIE"));  // its nature REPAS on 7067
    ASSERT_TRUE(dm.Enregistrer(*premiere, mdCreation).Ok());
    auto seconde = Nouvelle(kEtab, QStringLiteral("ZZ SECONDE REGIE"));
    // Without this the second authorisation would already use 7067 for its own nature, and the
    // refusal would come from there instead of showing that two authorisations may share the
    // account.
    seconde->NaturesRecettes().Clear();
    std::vector<int> messages;
    QStringList textes;
    // Shared by both dialogs of this test, so messages.back() is the latest refusal of either one.
    const auto avertir = [&](int m, const QString& t) {
        messages.push_back(m);
        textes << t;
    };
    {
        TfrmDetailNature r(*a.dm, *seconde, GenreNature::Recette);
        r.SetAvertissement(avertir);
        r.cbCompte->setCurrentIndex(0);
        ASSERT_EQ(r.cbCompte->currentText(), "7067 - Prestations");
        // Typed key by key as a user would, so the field's own limit cuts the entry: the nine
        // characters of CANTINE12 stop at CANTINE. The label stops at its thirtieth character,
        // which is the space after "midi", hence the trailing space expected below.
        QTest::keyClicks(r.edCode, QStringLiteral("CANTINE12"));
        QTest::keyClicks(r.edLibelle, QStringLiteral("Restauration scolaire du midi et du soir"));
        EXPECT_EQ(r.edCode->text(), "CANTINE");
        EXPECT_EQ(r.edLibelle->text(), "Restauration scolaire du midi ");
        // On failure the output shows the last refusal's number, or 0 when there was none, with
        // the texts received.
        EXPECT_TRUE(r.btOKClick()) << (messages.empty() ? 0 : messages.back()) << textes.join(' ').toStdString();
    }
    ASSERT_TRUE(dm.Enregistrer(*seconde, mdCreation).Ok());
    // The join goes back to the account number, which shows that the nature saved is attached to
    // the same 7067 as the first authorisation's.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(N.CODE, ' ', C.NUMERO) FROM NATURES_RECETTES N JOIN COMPTES_CG C ON "
                                   "C.COMPTE_CG_ID = N.COMPTE_CG_ID WHERE N.HABILITATION_VAVUV_ID = %1").arg(seconde->ID())),
              "CANTINE 7067");

    // The first one's account already serves its nature REPAS.
    auto lue = Lue(dm, premiere->ID());
    {
        TfrmDetailNature r(*a.dm, *lue, GenreNature::Recette);
        r.SetAvertissement(avertir);
        // The bare number is typed without its label. The refusal is 78, account already in use,
        // and not 76, account not authorised, so the number alone was recognised as the account.
        r.cbCompte->setEditText(QStringLiteral("7067"));
        r.edCode->setText(QStringLiteral("DIVERS"));
        r.edLibelle->setText(QStringLiteral("Divers"));
        EXPECT_FALSE(r.btOKClick());
        EXPECT_EQ(messages.back(), 78);
    }

    // A code wider than the set's field never reaches the base.
    for (int i = 0; i < lue->NaturesRecettes().Count(); ++i)
        if (lue->NaturesRecettes().Nature(i).CODE() == QLatin1String("REPAS")) lue->NaturesRecettes().Nature(i).SetCODE("REPASMIDI");
    // SetCODE changed the nature without passing through the dialog, so the save is the check that
    // has to stop these nine characters.
    const Enregistrement e = dm.Enregistrer(*lue, mdModification);
    EXPECT_FALSE(e.Ok());
    EXPECT_EQ(e.texte, QString::fromUtf8("Le code de la nature « REPASMIDI » dépasse 7 caractères."));
    // GROUP_CONCAT brings back every code of the authorisation in one string: "REPAS" alone shows
    // both that the rename was not written and that no row was added.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CODE) FROM NATURES_RECETTES WHERE HABILITATION_VAVUV_ID = %1").arg(premiere->ID())),
              "REPAS");
}

}  // namespace

#include "framework/ui/dialog_runner.h"
#include "ledrin/cash_office_rights/ui/authorisation_windows.h"

namespace {

// A refusal is shown as the catalogue gives it ("Compte non autorisé !" is an information); each kind
// of nature has its own help page.
TEST_F(DialogueNature, RefusalShownAsItsCatalogueKindAndHelpByKind) {
    app();
    ScriptedMessageDialog boite;
    ScopedMessageDialog portee(boite);
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ NATURE AIDE"));
    h->NaturesRecettes().Clear();
    // No SetAvertissement on this dialog, so the refusal takes its ordinary path to the message
    // dialog, where boite records its text and kind.
    TfrmDetailNature r(*a.dm, *h, GenreNature::Recette);
    r.cbCompte->setEditText(QStringLiteral("6068"));
    r.edCode->setText(QStringLiteral("repas"));
    r.edLibelle->setText(QStringLiteral("Repas"));
    EXPECT_FALSE(r.btOKClick());
    // Compared with the catalogue's entry and not with a literal, so a change of wording there
    // does not break the test.
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(76));
    EXPECT_EQ(boite.Last().kind, mtInformation);
    EXPECT_EQ(r.btAide->text(), "Aide");
    EXPECT_EQ(r.AideContexte(), 713);
    TfrmDetailNature d(*a.dm, *h, GenreNature::Depense);
    EXPECT_EQ(d.AideContexte(), 714);
}

TEST_F(DialogueNature, DetailWindowAddsANatureThroughTheDialog) {
    app();
    // The global receives a raw pointer to the fixture's data module; it is cleared at the end of
    // the test so that it does not outlast that module.
    SetDmMain(a.dm.get());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ NATURE FENETRE"));
    h->NaturesRecettes().Clear();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    TfrmDetailHabilitation w(dm, *h, mdModification, Contexte());
    EXPECT_EQ(w.lvNatRec->count(), 0);
    // The receipts were cleared above; the one expense nature is the one Nouvelle supplies, left
    // alone to show that the two lists are filled separately.
    EXPECT_EQ(w.lvNatDep->count(), 1);
    // Stands in for the modal run of any dialog the window opens: it receives the dialog, fills it
    // and presses OK as a user would. The cast to a reference throws if the window opened some
    // other dialog, and the value returned tells the window whether to take the entry.
    const auto ancien = SetExecuteurDialogue([](QDialog& d) {
        auto& n = dynamic_cast<TfrmDetailNature&>(d);
        n.SetAvertissement([](int, const QString&) {});
        n.cbCompte->setCurrentIndex(0);
        n.edCode->setText(QStringLiteral("CANTINE"));
        n.edLibelle->setText(QStringLiteral("Cantine"));
        return n.btOKClick() ? QDialog::Accepted : QDialog::Rejected;
    });
    w.btAjoutNatRec->click();
    // The previous executor comes back before the assertions, since a failed ASSERT leaves the
    // test at once.
    SetExecuteurDialogue(ancien);
    ASSERT_EQ(w.lvNatRec->count(), 1);
    EXPECT_EQ(w.lvNatRec->item(0)->text(0) + " - " + w.lvNatRec->item(0)->text(1), "CANTINE - Cantine");
    // The nature is counted in the authorisation itself as well as in the list, so the window did
    // not merely display it.
    EXPECT_EQ(h->NaturesRecettes().CountUtilisables(), 1);
    SetDmMain(nullptr);
}

}  // namespace

#include "framework/message_dialog.h"
#include "framework/tools.h"

namespace {

// Modify, view and delete: the modification is stored in the nature; a transferred nature keeps its
// code; the view changes nothing; a deletion runs no entry check (a maximum above today's constant
// does not keep it), answered No it leaves the nature, Yes withdraws a transferred one.
TEST_F(DialogueNature, ModifyViewAndDeleteModes) {
    app();
    ScriptedMessageDialog boite;
    ScopedMessageDialog portee(boite);
    const Currency ancien = MaxNatureDepense;
    MaxNatureDepense = Currency::fromUnits(1000);
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ NATURE MODES"));
    TdmVisuHabilitation dm(*a.dm, Contexte());
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    // The transferred state is set by SQL between the save and the reading, so lue carries it. The
    // expense nature alone is concerned; the receipt nature stays modifiable in full.
    Sql(QStringLiteral("UPDATE NATURES_DEPENSES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(h->ID()));
    auto lue = Lue(dm, h->ID());
    // References into the sets held by lue. The dialogs below receive their addresses, so lue has
    // to outlive them, and what a dialog changes can be read directly through r and d.
    TNatureRecette& r = lue->NaturesRecettes().Nature(0);
    TNatureDepense& d = lue->NaturesDepenses().Nature(0);

    TfrmDetailNature modif(*a.dm, *lue, GenreNature::Recette, mdModification, &r);
    // A modification may change the code and the label but not the account, which stays displayed.
    EXPECT_FALSE(modif.cbCompte->isEnabled());
    EXPECT_EQ(modif.cbCompte->currentText(), "7067 - Prestations");
    modif.edCode->setText(QStringLiteral("cantine"));
    modif.edLibelle->setText(QStringLiteral("Cantine"));
    EXPECT_TRUE(modif.btOKClick());
    EXPECT_EQ(r.CODE(), "CANTINE");
    // The dialog stores the entry and marks the nature as modified; the base is not touched before
    // the save at the end of the test.
    EXPECT_EQ(r.Etat(), isModified);

    TfrmDetailNature transferee(*a.dm, *lue, GenreNature::Depense, mdModification, &d);
    EXPECT_FALSE(transferee.edCode->isEnabled());
    EXPECT_EQ(transferee.edMontantMax->text(), MontantToStr(Currency::fromUnits(50)));

    TfrmDetailNature vue(*a.dm, *lue, GenreNature::Depense, mdVisualisation, &d);
    // isVisibleTo and not isVisible: the dialog is never shown, and every child of a hidden window
    // answers false to isVisible, which would prove nothing.
    EXPECT_FALSE(vue.btOK->isVisibleTo(&vue));
    EXPECT_FALSE(vue.edLibelle->isEnabled());
    // Called directly although the button is hidden: the handler itself refuses to act in view
    // mode.
    EXPECT_FALSE(vue.btOKClick());

    MaxNatureDepense = Currency::fromUnits(10);  // below the nature's 50
    TfrmDetailNature suppr(*a.dm, *lue, GenreNature::Depense, mdSuppression, &d);
    // The answer has to be queued before the click, because the question is put during btOKClick.
    // The call returns true for No as well as for Yes, so the nature's state, not the result,
    // tells whether the deletion took place.
    boite.QueueAnswer(mrNo);
    EXPECT_TRUE(suppr.btOKClick());
    EXPECT_NE(d.Etat(), isDeleted);
    boite.QueueAnswer(mrYes);
    EXPECT_TRUE(suppr.btOKClick());
    EXPECT_TRUE(boite.Last().text.contains(QString::fromUtf8("nature de dépenses")));
    EXPECT_EQ(d.Etat(), isDeleted);
    // Being transferred, the nature is also set to not usable. The save then keeps its row with
    // 'N', as the query on NATURES_DEPENSES below shows.
    EXPECT_EQ(d.UTILISABLE(), QLatin1Char('N'));
    MaxNatureDepense = ancien;

    ASSERT_TRUE(dm.Enregistrer(*lue, mdModification).Ok());
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(CODE, ' ', UTILISABLE) FROM NATURES_DEPENSES WHERE HABILITATION_VAVUV_ID = %1")
                        .arg(h->ID())),
              "FOURN N");
    EXPECT_EQ(Texte(QStringLiteral("SELECT CODE FROM NATURES_RECETTES WHERE HABILITATION_VAVUV_ID = %1").arg(h->ID())),
              "CANTINE");
}

}  // namespace

// Each refusal sends the user back to the field to correct, its text selected.
TEST_F(DialogueNature, ARefusalFocusesAndSelectsTheFieldToCorrect) {
    app();
    const Currency ancien = MaxNatureDepense;
    MaxNatureDepense = Currency::fromUnits(1000);
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ NATURE FOCUS"));
    // Starting from an empty set lets the final count of zero prove that none of the refused
    // entries was added.
    h->NaturesDepenses().Clear();
    TfrmDetailNature d(*a.dm, *h, GenreNature::Depense);
    std::vector<int> messages;
    d.SetAvertissement([&](int m, const QString&) { messages.push_back(m); });
    // Keyboard focus exists only in an active window, so the dialog is really shown and the test
    // waits for its activation; otherwise focusWidget() could be null.
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // One entry of the four fields, with the message number expected, the field that must receive
    // the focus and the text that must be selected in it.
    struct Cas {
        const char *compte, *code, *libelle, *maximum;
        int message;
        QWidget* champ;
        const char* selection;  // null: the whole text, as the field shows it
    };
    // Each row has a single wrong field, so its message can come from that field alone: a receipt
    // account for an expense, an empty code, an empty label, then a maximum one cent above 1000.
    // An empty field has nothing to select, hence "".
    const Cas cas[] = {
        {"7067", "FOURN", "Fournitures", "10,00", 76, d.cbCompte, "7067"},
        {"6068 - Fournitures", "", "Fournitures", "10,00", 81, d.edCode, ""},
        {"6068 - Fournitures", "FOURN", "", "10,00", 134, d.edLibelle, ""},
        {"6068 - Fournitures", "FOURN", "Fournitures", "1000,01", 151, d.edMontantMax, nullptr},
    };
    // The same dialog serves every row. All four fields are rewritten on each pass, so nothing
    // from the row before remains.
    for (const Cas& c : cas) {
        d.cbCompte->setEditText(QString::fromUtf8(c.compte));
        d.edCode->setText(QString::fromUtf8(c.code));
        d.edLibelle->setText(QString::fromUtf8(c.libelle));
        d.edMontantMax->setText(QString::fromUtf8(c.maximum));
        // The focus is first put on the button, so finding it on the field afterwards proves that
        // the refusal moved it there.
        d.btOK->setFocus();
        d.btOK->click();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), c.message);
        // An editable combo box may leave the focus to its inner line edit, so a descendant of the
        // expected field is accepted too.
        EXPECT_TRUE(QApplication::focusWidget() == c.champ || c.champ->isAncestorOf(QApplication::focusWidget()))
            << c.message;
        // The combo box holds its selection in its line edit; the other fields must be line edits
        // themselves, which the assertion checks before the pointer is used.
        QLineEdit* e = c.champ == d.cbCompte ? d.cbCompte->lineEdit() : qobject_cast<QLineEdit*>(c.champ);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->selectedText(), c.selection ? QString::fromUtf8(c.selection) : e->text()) << c.message;
        // With a null selection the expected value is the field's own text, and an empty field
        // would match an empty selection; this line rules that case out.
        EXPECT_FALSE(e->selectedText().isEmpty() && c.selection == nullptr) << c.message;
    }
    EXPECT_EQ(h->NaturesDepenses().Count(), 0);
    MaxNatureDepense = ancien;
}
