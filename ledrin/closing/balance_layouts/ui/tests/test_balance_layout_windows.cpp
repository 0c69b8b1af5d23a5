// The layout windows on the test base: the dialog driven as the user would (class buttons, the tick
// box, the move buttons) storing what the user chose or refusing with its warning and staying open,
// and the list following the user's access level, its handlers checking it again.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/main_form.h"
#include "ledrin/closing/balance_layouts/tests/support_balance_layouts.h"
#include "ledrin/closing/balance_layouts/ui/balance_layout_windows.h"
#include "framework/ui/tests/support_application.h"

using namespace balance_layouts_test;
using namespace qor::ledrin::balance_layouts;

namespace {

// Fixture for the window tests: it puts the test base behind the program's globals and plays the
// user in the dialogs. Repondre() leaves what happened in ouverts, mode and resteOuvert, which the
// tests read after calling the window's handlers.
class Fenetres : public BaseLayouts {
  protected:
    // The application comes first because Qt widgets can't be built without one. The globals are
    // set after the base set-up, since they point to its data module and to this fixture's
    // establishment.
    void SetUp() override {
        qor::testing::EnsureApplication("test_balance_layout_windows");
        BaseLayouts::SetUp();
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QString::fromLatin1(kCollege));
        qor::EtablissementCourant = &etablissement;
    }
    // The globals are cleared before the base tear-down: they point to fixture members, and the
    // dialog executor holds a lambda that captured this fixture.
    void TearDown() override {
        qor::SetExecuteurDialogue({});
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
        BaseLayouts::TearDown();
    }
    // The dialog as the user fills it (`saisir`), then OK; what the dialog closed with.
    void Repondre(std::function<void(TfrmDetailBalancePerso&)> saisir, bool ok = true) {
        // The lambda runs later, when a window opens its dialog, so saisir and ok are captured by
        // value; references to the parameters would dangle once Repondre() has returned.
        qor::SetExecuteurDialogue([this, saisir, ok](QDialog& d) -> int {
            auto* b = qobject_cast<TfrmDetailBalancePerso*>(&d);
            if (!b) return QDialog::Rejected;
            // ouverts adds up over the whole test and isn't reset by a new Repondre(), so a test
            // that expects no dialog checks that it is still 0.
            ++ouverts;
            mode = b->Mode();
            saisir(*b);
            if (!ok) return QDialog::Rejected;
            b->btOk->click();
            // A refused save leaves the result different from Accepted, which is how the tests see
            // that the dialog stayed open. With ok false this line isn't reached and resteOuvert
            // keeps its earlier value.
            resteOuvert = b->result() != QDialog::Accepted;
            return b->result();
        });
    }
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog boite;
    // Declared after boite because it refers to it: members are destroyed in reverse order, so the
    // box is uninstalled before it goes away.
    qor::ScopedMessageDialog installee{boite};
    int ouverts = 0, mode = -1;
    bool resteOuvert = false;
};

// Highlights the available accounts with these numbers, then ">".
void Choisir(TfrmDetailBalancePerso& d, QStringList numeros) {
    // Each row is set or cleared, so an earlier highlight doesn't survive. The number is the text
    // before the first space: "4011 - Compte 4011" gives "4011".
    for (int i = 0; i < d.lsbDisponibles->count(); ++i)
        d.lsbDisponibles->item(i)->setSelected(numeros.contains(d.lsbDisponibles->item(i)->text().section(' ', 0, 0)));
    d.sbAjout->click();
}

QStringList Lignes(const QListWidget* l) {
    QStringList r;
    for (int i = 0; i < l->count(); ++i) r << l->item(i)->text();
    return r;
}

// Each case starts from fresh layouts, creates layout "A" through the list window and compares the
// stored line with the one expected.
TEST_F(Fenetres, TheDialogStoresWhatTheUserChose) {
    struct Cas {
        const char* nom;
        std::function<void(TfrmDetailBalancePerso&)> saisir;
        // The stored line reads code, modes of classes 1 to 8, then the number of selected
        // accounts over all classes: "A:2,3,3,4,3,3,3,3:2" is class 1 at class level, class 4 with
        // a selection of two accounts and the rest not printed.
        const char* stockee;
    };
    // Takes class numbers from 1, while the button arrays start at 0. Button 2 is "not printed"
    // and is stored as mode 3; button 1 is stored as 2, and button 0 as 1 or, with a selection, as
    // 4.
    const auto nonEditee = [](TfrmDetailBalancePerso& d, std::initializer_list<int> classes) {
        for (int c : classes) d.rbClasse[static_cast<std::size_t>(c - 1)][2]->click();
    };
    const std::vector<Cas> cas = {
        {"class 1 at class level, two accounts of class 4, the rest not printed",
         [&](TfrmDetailBalancePerso& d) {
             d.rbClasse[0][1]->click();
             nonEditee(d, {2, 3, 5, 6, 7, 8});
             // Clicked after the other classes because the tick box and the lists act on the
             // current class, and the helper has just left class 8 current.
             d.rbClasse[3][0]->click();
             EXPECT_EQ(d.ClasseCourante(), 3);
             d.cbTousComptes->click();
             EXPECT_TRUE(d.lsbDisponibles->isEnabled());
             Choisir(d, {"4011", "4671"});
             EXPECT_EQ(Lignes(d.lsbSelectionnes), (QStringList{"4011 - Compte 4011", "4671 - Compte 4671"}));
             EXPECT_EQ(d.lsbDisponibles->count(), 0);
         },
         "A:2,3,3,4,3,3,3,3:2"},
        {"unticking every account and moving none",
         [](TfrmDetailBalancePerso& d) {
             // Button 0 with the box unticked but no account moved is stored as mode 1, all
             // accounts, and not as an empty selection in mode 4.
             d.rbClasse[1][0]->click();
             d.cbTousComptes->click();
             EXPECT_FALSE(d.cbTousComptes->isChecked());
         },
         "A:1,1,1,1,1,1,1,1:0"},
        {"accounts of class 6 chosen, then the class not printed",
         [&](TfrmDetailBalancePerso& d) {
             d.rbClasse[5][0]->click();
             d.cbTousComptes->click();
             d.sbAjoutTous->click();
             EXPECT_EQ(d.lsbSelectionnes->count(), 2);
             // Leaving the class out wins over the accounts already moved: mode 3 is stored and
             // the two accounts are not, hence the final 0.
             d.rbClasse[5][2]->click();
             EXPECT_FALSE(d.lsbSelectionnes->isEnabled());
             EXPECT_FALSE(d.sbAjout->isEnabled());
         },
         "A:1,1,1,1,1,3,1,1:0"},
        {"a selection found again after the class went to class level and back",
         [&](TfrmDetailBalancePerso& d) {
             d.rbClasse[4][0]->click();
             d.cbTousComptes->click();
             Choisir(d, {"5311"});
             // Going to class level and through another class must not lose the selection held by
             // the dialog, which the checks after the return to class 5 confirm.
             d.rbClasse[4][1]->click();
             d.rbClasse[0][0]->click();  // another class, then back
             d.rbClasse[4][0]->click();
             EXPECT_FALSE(d.cbTousComptes->isChecked());
             EXPECT_EQ(Lignes(d.lsbSelectionnes), QStringList{"5311 - Compte 5311"});
             d.lsbSelectionnes->item(0)->setSelected(true);
             d.sbSupp->click();
             // Class 5 offers two accounts: after 5311 is taken back, both are added and the first
             // is removed, so one remains and the stored count is 1.
             d.sbAjoutTous->click();
             d.lsbSelectionnes->item(0)->setSelected(true);
             d.sbSupp->click();
         },
         "A:1,1,1,1,4,1,1,1:1"},
        {"no inactive-value account is offered",
         [&](TfrmDetailBalancePerso& d) {
             d.rbClasse[7][0]->click();
             d.cbTousComptes->click();
             EXPECT_EQ(d.lsbDisponibles->count(), 0);  // 861 and 863 are inactive values
         },
         "A:1,1,1,1,1,1,1,1:0"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Clears what the previous case stored, so that Stockees() can be compared with a single
        // line.
        PreparerLayouts();
        TfrmVisuBalancesPersos w;
        w.SetFormMode(qor::fmReadWrite);
        Repondre([&](TfrmDetailBalancePerso& d) {
            d.edCode->setText(QStringLiteral("A"));
            c.saisir(d);
        });
        w.Add();
        EXPECT_FALSE(resteOuvert);
        EXPECT_EQ(Stockees(), QStringList{QString::fromUtf8(c.stockee)});
        // Once the dialog is accepted the list is read again and the new layout is current. The
        // assertion stops the test before a null pointer is used.
        ASSERT_NE(w.BalanceCourante(), nullptr);
        EXPECT_EQ(w.BalanceCourante()->Code, "A");
    }
}

TEST_F(Fenetres, TheDialogRefusesWithItsWarningAndStaysOpen) {
    TdmBalancesPersos dm(*poste.dm, College());
    ASSERT_TRUE(dm.Enregistrer(-1, QStringLiteral("PRIS"), {1, 1, 1, 1, 1, 1, 1, 1}, {}).enregistre);
    struct Cas {
        const char* nom;
        const char* code;
        bool toutesNonEditees;
        const char* message;
    };
    // A code made of spaces counts as no code, and "pris" collides with the stored "PRIS", so
    // letter case doesn't make a code different.
    const std::vector<Cas> cas = {
        {"no code", "  ", false, "Vous devez renseigner le code de la balance."},
        {"eight classes not printed", "NEUF", true, "Au moins une classe doit être éditée."},
        {"a code in use", "pris", false,
         "Le code de balance personnalisée : PRIS est déjà utilisé. Utilisez un autre code ou annulez la saisie."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The box keeps its messages between passes; without this the check for exactly one
        // message would fail from the second case on.
        boite.Clear();
        TfrmVisuBalancesPersos w;
        w.SetFormMode(qor::fmReadWrite);
        // The answer has to be queued before Add(), since the warning comes up while OK is being
        // clicked inside that call.
        boite.QueueAnswer(qor::mrOk);
        Repondre([&](TfrmDetailBalancePerso& d) {
            d.edCode->setText(QString::fromLatin1(c.code));
            if (c.toutesNonEditees)
                for (auto& rb : d.rbClasse) rb[2]->click();
        });
        w.Add();
        EXPECT_TRUE(resteOuvert);
        ASSERT_EQ(boite.Messages().size(), 1u);
        EXPECT_EQ(boite.Messages()[0].text, QString::fromUtf8(c.message));
        // No refusal writes anything, so the layouts needn't be prepared again between cases.
        EXPECT_EQ(Stockees(), QStringList{"PRIS:1,1,1,1,1,1,1,1:0"});
    }
}

TEST_F(Fenetres, TheListFollowsTheAccessLevel) {
    TdmBalancesPersos dm(*poste.dm, College());
    ASSERT_TRUE(dm.Enregistrer(-1, QStringLiteral("B1"), {1, 1, 1, 4, 1, 4, 1, 1},
                               [] {
                                   auto l = Selection(4, {Compte(kCollege, 5)});
                                   // The lists are indexed from 0, so l[5] is class 6. B1 thus has
                                   // one selected account in class 4 and one in class 6, matching
                                   // its two modes 4.
                                   l[5].push_back({Compte6(1), QString(), 0});
                                   return l;
                               }())
                    .enregistre);
    ASSERT_TRUE(dm.Enregistrer(-1, QStringLiteral("B2"), {2, 2, 2, 2, 2, 2, 2, 2}, {}).enregistre);
    {
        TfrmVisuBalancesPersos w;
        w.SetFormMode(qor::fmReadOnly);
        ASSERT_EQ(w.Balances().size(), 2u);
        EXPECT_FALSE(w.ActionAjouter->isEnabled());
        EXPECT_FALSE(w.ActionModifier->isEnabled());
        EXPECT_FALSE(w.ActionSupprimer->isEnabled());
        EXPECT_TRUE(w.ActionVisualiser->isEnabled());
        EXPECT_FALSE(w.ActionImprimer->isVisible());
        // The handlers check the level again: nothing opens, nothing is deleted.
        Repondre([](TfrmDetailBalancePerso&) {});
        w.Add();
        w.Modify();
        w.Delete();
        EXPECT_EQ(ouverts, 0);
        EXPECT_EQ(Stockees().size(), 2);
        // Viewing shows the selected accounts of every class, nothing editable.
        Repondre(
            [](TfrmDetailBalancePerso& d) {
                // In view mode the accounts of both classes stand in one list, whereas in
                // modification the list shows the current class's accounts.
                EXPECT_EQ(Lignes(d.lsbSelectionnes), (QStringList{"4671 - Compte 4671", "6061 - Fournitures"}));
                EXPECT_FALSE(d.pnHaut->isEnabled());
                EXPECT_FALSE(d.lsbDisponibles->isEnabled());
                EXPECT_FALSE(d.sbAjout->isEnabled());
                // isHidden() tells whether the widget itself was hidden; isVisible() would also be
                // false merely because the dialog isn't on screen.
                EXPECT_TRUE(d.cbTousComptes->isHidden());
                EXPECT_TRUE(d.btOk->isHidden());
                EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Visualisation d'une balance personnalisée"));
            },
            false);
        // The script closes this dialog without OK, as the button is hidden in view mode. ouverts
        // then goes from 0 to 1, which also shows that the refused handlers opened nothing.
        w.View();
        EXPECT_EQ(ouverts, 1);
        EXPECT_EQ(mode, 2);
    }
    TfrmVisuBalancesPersos w;
    w.SetFormMode(qor::fmReadWrite);
    EXPECT_TRUE(w.ActionSupprimer->isEnabled());
    // Modify: the code fixed, class 4's selection loaded; class 1 goes to class level.
    w.Positionner(w.Balances()[0].BalanceId);
    Repondre([](TfrmDetailBalancePerso& d) {
        EXPECT_TRUE(d.edCode->isReadOnly());
        EXPECT_TRUE(d.rbClasse[3][0]->isChecked());
        // The button is already checked, but clicking it makes class 4 current, so its account
        // alone is listed and not the one of class 6.
        d.rbClasse[3][0]->click();
        EXPECT_EQ(Lignes(d.lsbSelectionnes), QStringList{"4671 - Compte 4671"});
        d.rbClasse[0][1]->click();
    });
    w.Modify();
    // Only class 1's mode moves, from 1 to 2. The selections of classes 4 and 6 come through the
    // save although class 6 was never visited.
    EXPECT_EQ(Stockees(), (QStringList{"B1:2,1,1,4,1,4,1,1:2", "B2:2,2,2,2,2,2,2,2:0"}));
    // Deleting the last layout of the list leaves the previous one current.
    w.Positionner(w.Balances()[1].BalanceId);
    // Deletion asks for confirmation, so the yes must be waiting before Delete() is called.
    boite.QueueAnswer(qor::mrYes);
    w.Delete();
    EXPECT_EQ(Stockees(), QStringList{"B1:2,1,1,4,1,4,1,1:2"});
    ASSERT_NE(w.BalanceCourante(), nullptr);
    EXPECT_EQ(w.BalanceCourante()->Code, "B1");
    // "Atteindre" by the beginning of a code, letter case ignored.
    w.ChercherCode(QStringLiteral("b"));
    EXPECT_EQ(w.BalanceCourante()->Code, "B1");
}

// The menu action opens the list at the level it is given: read only stays read only, none opens nothing.
TEST_F(Fenetres, TheMenuActionOpensTheListAtTheUsersLevel) {
    RegisterBalanceLayoutWindows();
    EXPECT_TRUE(qor::TMainForm::HasOpener(QStringLiteral("ActionBalancesPersos")));
    // The level is passed in directly, and fmNone gives a null pointer, so a caller must test the
    // result before using the window.
    EXPECT_EQ(qor::TfrmModeleVisu::ShowCreate<TfrmVisuBalancesPersos>(QStringLiteral("Balances personnalisées"),
                                                                        qor::fmNone, qor::voAtteindre),
              nullptr);
    auto* w = qor::TfrmModeleVisu::ShowCreate<TfrmVisuBalancesPersos>(QStringLiteral("Balances personnalisées"),
                                                                       qor::fmReadOnly, qor::voAtteindre);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->FormMode(), qor::fmReadOnly);
    EXPECT_FALSE(w->ActionAjouter->isEnabled());
    // isVisibleTo(w) asks whether the field would show if the window were shown, so the check
    // doesn't depend on the window being on screen.
    EXPECT_TRUE(w->edAtteindre->isVisibleTo(w));
    // Deleted by the test while the fixture's data module and establishment are still in place.
    delete w;
}

}  // namespace

// Two workstations open the same layout; A saves first. B's save, whatever A changed (a class's
// mode, a class's accounts), is refused with the change-by-another-user warning and the dialog stays
// open with B's choice, writing nothing; opened again, B's save goes through and keeps A's change.
TEST_F(Fenetres, ASaveOverAnotherWorkstationsChangeIsRefusedUntilReopened) {
    // A second workstation with its own data module, so that B's dialog works apart from A's.
    Poste posteB;
    TdmBalancesPersos dmA(*poste.dm, College()), dmB(*posteB.dm, College());
    const ResultatBalance cree = dmA.Enregistrer(-1, QStringLiteral("A"), {1, 1, 1, 1, 1, 1, 1, 1}, {});
    ASSERT_TRUE(cree.enregistre);
    using D = TfrmDetailBalancePerso;
    // The cases build on each other, as the same layout is used throughout: the second one's
    // expected lines start from "A:2,3,1,1,1,1,1,1:0", which the first one leaves.
    const struct {
        const char* quoi;
        std::function<void(D&)> a;
        const char* apresA;
        const char* apresB;
    } cas[] = {
        {"class 1's mode", [](D& d) { d.rbClasse[0][1]->click(); }, "A:2,1,1,1,1,1,1,1:0", "A:2,3,1,1,1,1,1,1:0"},
        {"class 6's accounts",
         [](D& d) {
             d.rbClasse[5][0]->click();
             d.cbTousComptes->click();
             d.sbAjoutTous->click();
         },
         "A:2,3,1,1,1,4,1,1:2", "A:2,3,3,1,1,4,1,1:2"},
    };
    int n = 1;
    for (const auto& k : cas) {
        SCOPED_TRACE(k.quoi);
        ++n;  // B leaves out class 2, then class 3
        {
            // Both dialogs are opened before A saves, so B holds the layout as it was before A's
            // change. Opening b after A's save would leave nothing to refuse.
            D a(dmA, 1, cree.id);
            D b(dmB, 1, cree.id);
            k.a(a);
            a.btOk->click();
            ASSERT_EQ(a.result(), QDialog::Accepted) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
            EXPECT_EQ(Stockees(), QStringList{QString::fromUtf8(k.apresA)});
            // Empties the box so that the last message read below is the one raised by B's save.
            boite.Clear();
            b.rbClasse[static_cast<std::size_t>(n - 1)][2]->click();
            b.btOk->click();
            EXPECT_NE(b.result(), QDialog::Accepted);
            ASSERT_FALSE(boite.Messages().empty());
            EXPECT_EQ(boite.Last().text, qor::EConcurrence::Texte());
            // The refusal keeps B's choice in the dialog: on the first pass n is 2, so index 1,
            // class 2, still holds mode 3, while the base shows A's save alone.
            EXPECT_EQ(b.ModeClasse(n - 1), 3);
            EXPECT_EQ(Stockees(), QStringList{QString::fromUtf8(k.apresA)});
            // A refused save must also close its transaction, or B's workstation would keep it
            // open while the dialog waits for the user.
            EXPECT_FALSE(posteB.dm->InTransaction());
        }
        // A new dialog reads the layout with A's change in it, so the same choice is now accepted
        // and the stored line carries both: class 1 at 2 from A and class 2 at 3 from B.
        D b(dmB, 1, cree.id);
        b.rbClasse[static_cast<std::size_t>(n - 1)][2]->click();
        b.btOk->click();
        EXPECT_EQ(b.result(), QDialog::Accepted) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
        EXPECT_EQ(Stockees(), QStringList{QString::fromUtf8(k.apresB)});
    }
}
