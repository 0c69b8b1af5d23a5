// The liaison-account dialog driven as a user types: the establishments offered (the agency and the
// SACD it supports), a prefix selecting its item with the rest highlighted, a text that begins no
// item kept and refused; the checks in order as a table; a pair already listed neither offered nor
// added twice; "Suivant" staying open while there are two establishments, closing with one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/parameters/ui/liaison_dialog.h"
#include "framework/ui/search_combo.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::parameters;
using Etat = TEtabCpte::Etat;

namespace {

// Called first by SetUp, since no widget can be built before the QApplication exists.
void app() { qor::testing::EnsureApplication("test_liaison_dialog"); }

// The agency 0750001A supports the SACD 0750003S. Authorised "TP": 41191 (the agency's 990011 and
// the SACD's 990021) and 41192 (the agency's 990012); the agency's 990011 is listed already.
class DetailLiaison : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        qor::SetDmMain(poste.dm.get());
        // TearDown leaves account 990012 in place, so it is deleted before being inserted;
        // otherwise the fixed id could collide with the row of an earlier test.
        Sql("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID = 990012");
        Sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, COMPTE_REFERENCE_ID) VALUES "
            "(990012, '0750001A', '41192', 'Compte 41192', 990002)");
        // IGNORE lets the pairs already present stand instead of failing on them.
        Sql("INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (990001, 'TP'), (990002, 'TP')");
        // Exactly one account from 990000 up is flagged, so the list loaded next starts with a
        // single entry. That is the 1 the tests compare Visibles().size() with after a refusal.
        Sql("UPDATE COMPTES_CG SET TELEPAIEMENT = IF(COMPTE_CG_ID = 990011, 'O', 'N') WHERE COMPTE_CG_ID >= 990000");
        liste = ChargerComptesTelepaiement(*poste.dm, agence);
    }
    void TearDown() override {
        Sql("DELETE FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID IN (990001, 990002) AND AUTORISATION_ID = 'TP'");
        qor::SetDmMain(nullptr);
    }
    // Types as a user would: one key event per character, so the combo reacts to each prefix in
    // turn. An empty text only clears the field. Part of the selection is queued, and without
    // processEvents() the tests would read the combo before it has settled.
    static void Taper(QComboBox* c, const QString& texte) {
        c->setFocus();
        c->lineEdit()->clear();
        QTest::keyClicks(c->lineEdit(), texte);
        QApplication::processEvents();  // the queued re-selection
    }
    Poste poste;
    const QString agence = QString::fromLatin1(kAgence);
    TListeComptesLiaison liste;
};

TEST_F(DetailLiaison, TypingSelectsByPrefixAndKeepsCaretAndHighlight) {
    qor::ScriptedMessageDialog b;
    qor::ScopedMessageDialog s{b};
    TfrmDetailCpteLiaison d(*poste.dm, agence, liste, true, nullptr);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Création du compte de liaison du télépaiement"));
    EXPECT_EQ(d.HelpContext(), 9260);
    ASSERT_EQ(d.cbEtablissement->count(), 2);
    EXPECT_EQ(d.cbEtablissement->itemText(0), QStringLiteral("0750001A - LYCEE AGENCE"));
    // With two establishments none is chosen in advance, which is why the account combo is still
    // empty.
    EXPECT_EQ(d.cbEtablissement->currentIndex(), -1);
    EXPECT_EQ(d.cbCpteLiaison->count(), 0);  // no establishment yet

    Taper(d.cbEtablissement, QStringLiteral("0750001"));
    EXPECT_EQ(d.cbEtablissement->currentIndex(), 0);
    EXPECT_EQ(d.cbEtablissement->currentText(), QStringLiteral("0750001A - LYCEE AGENCE"));
    // Seven characters were typed, so the caret stays after "0750001" and the completed remainder,
    // "A - LYCEE AGENCE", is highlighted. The next key typed then replaces the remainder instead
    // of landing at the end of the text.
    EXPECT_EQ(d.cbEtablissement->lineEdit()->cursorPosition(), 7);
    EXPECT_EQ(d.cbEtablissement->lineEdit()->selectedText(), QStringLiteral("A - LYCEE AGENCE"));
    // Called directly in place of a focus change; this step fills the accounts of the chosen
    // establishment.
    d.cbEtablissementExit();
    // The listed 41191 is not offered again.
    ASSERT_EQ(d.cbCpteLiaison->count(), 1);
    EXPECT_EQ(d.cbCpteLiaison->itemText(0), QStringLiteral("41192 - Compte 41192"));
    // The only account left is selected without any typing, which later tests rely on when they
    // press a button straight after choosing the establishment.
    EXPECT_EQ(d.cbCpteLiaison->currentIndex(), 0);

    // The only item begins with "411", so "419" stops matching at its third character. The earlier
    // selection must be dropped too, or OK would add 41192 while the field shows something else.
    Taper(d.cbCpteLiaison, QStringLiteral("419"));
    EXPECT_EQ(d.cbCpteLiaison->currentIndex(), -1);
    EXPECT_EQ(d.cbCpteLiaison->currentText(), QStringLiteral("419"));
    EXPECT_EQ(d.cbCpteLiaison->lineEdit()->cursorPosition(), 3);
    // -1 is what the helper gives when no item is selected; the typed text alone does not count as
    // a choice.
    EXPECT_EQ(qor::IdSelectionneCombo(d.cbCpteLiaison), -1);
    d.btOk->click();
    EXPECT_NE(d.result(), qor::mrOk);
    ASSERT_EQ(b.Messages().size(), 1u);
    EXPECT_EQ(b.Messages()[0].text, QStringLiteral("Le compte est incorrect ..."));
    EXPECT_EQ(d.cbCpteLiaison->currentText(), QStringLiteral("419"));
    EXPECT_EQ(liste.Visibles().size(), 1u);
}

TEST_F(DetailLiaison, TheChecksInTheirOrder) {
    struct Cas {
        const char* nom;
        const char *etablissement, *compte;
        const char* message;
        bool focusEtablissement;
    };
    // The first row fails on both fields and must report the establishment, which fixes the order.
    // The second types a valid account number behind a wrong establishment, and again only the
    // establishment is reported. "5" fails because the one account offered begins with "4".
    const Cas cas[] = {
        {"no establishment, no account: the first", "", "", "Vous devez sélectionner un établissement", true},
        {"an establishment beginning no item", "9999", "41192", "Le compte est incorrect ...", true},
        {"no account", "0750001A", "", "Vous devez sélectionner un compte", false},
        {"an account beginning no item", "0750001A", "5", "Le compte est incorrect ...", false},
    };
    for (const Cas& c : cas) {
        qor::ScriptedMessageDialog b;
        qor::ScopedMessageDialog s{b};
        TfrmDetailCpteLiaison d(*poste.dm, agence, liste, true, nullptr);
        d.show();
        Taper(d.cbEtablissement, QString::fromUtf8(c.etablissement));
        // Must come between the two entries: the accounts depend on the establishment, so an
        // account typed earlier would have no items to match.
        d.cbEtablissementExit();
        Taper(d.cbCpteLiaison, QString::fromUtf8(c.compte));
        d.btOk->click();
        EXPECT_NE(d.result(), qor::mrOk) << c.nom;
        ASSERT_EQ(b.Messages().size(), 1u) << c.nom;
        EXPECT_EQ(b.Messages()[0].text, QString::fromUtf8(c.message)) << c.nom;
        // Focus may rest on the combo or on its inner line edit, and either counts. Comparing with
        // the flag also checks the opposite: when the account is at fault, focus must not be on
        // the establishment.
        EXPECT_EQ(d.focusWidget() == d.cbEtablissement || d.focusWidget() == d.cbEtablissement->lineEdit(),
                  c.focusEtablissement)
            << c.nom;
        // All the cases share the fixture's list, which is possible only because each one is
        // refused and leaves its single entry alone.
        EXPECT_EQ(liste.Visibles().size(), 1u) << c.nom;
    }
}

TEST_F(DetailLiaison, APairListedIsRefusedAndOneRemovedComesBackOnce) {
    // Another dialog listed the SACD's account meanwhile: the pair the combo still offers is refused.
    qor::ScriptedMessageDialog b;
    qor::ScopedMessageDialog s{b};
    TfrmDetailCpteLiaison d(*poste.dm, agence, liste, true, nullptr);
    d.show();
    Taper(d.cbEtablissement, QStringLiteral("0750003"));
    // Here the accounts are filled by a real change of focus, not by calling the exit handler.
    d.cbCpteLiaison->setFocus();  // leaving the establishment offers its accounts
    ASSERT_EQ(d.cbCpteLiaison->count(), 1);
    // Added after the combo was filled, so the dialog still offers 990021 while the list already
    // holds it. The check made on OK therefore has to consult the list and cannot rely on what the
    // combo shows.
    ASSERT_TRUE(liste.Ajouter({QStringLiteral("0750003S"), 990021, QStringLiteral("41191"), QString(), Etat::Nouveau}));
    d.btOk->click();
    EXPECT_NE(d.result(), qor::mrOk);
    ASSERT_EQ(b.Messages().size(), 1u);
    EXPECT_EQ(b.Messages()[0].text,
              QStringLiteral("Ce couple établissement/compte existe déjà dans la liste des comptes de liaison."));
    EXPECT_EQ(liste.Visibles().size(), 2u);

    // The stored pair removed, then chosen again: one entry, stored as it was.
    liste.Retirer(agence, 990011);
    // Built after the removal, so 41191 is offered again beside 41192. With two accounts to choose
    // from, the test types the number.
    TfrmDetailCpteLiaison d2(*poste.dm, agence, liste, true, nullptr);
    d2.show();
    Taper(d2.cbEtablissement, QStringLiteral("0750001A"));
    d2.cbEtablissementExit();
    Taper(d2.cbCpteLiaison, QStringLiteral("41191"));
    d2.btOk->click();
    EXPECT_EQ(d2.result(), qor::mrOk);
    int fois = 0;
    for (const auto& e : liste.Visibles())
        if (e.compteCgId == 990011) {
            ++fois;
            // The pair is still stored in the database, so choosing it again must cancel the
            // removal and not create a Nouveau entry.
            EXPECT_EQ(e.etat, Etat::Inchange);
        }
    EXPECT_EQ(fois, 1);
}

TEST_F(DetailLiaison, NextStaysOpenWithTwoEstablishmentsAndClosesWithOne) {
    qor::ScriptedMessageDialog b;
    qor::ScopedMessageDialog s{b};
    int rafraichi = 0;
    {
        TfrmDetailCpteLiaison d(*poste.dm, agence, liste, true, nullptr);
        // Stands in for the caller's grid refresh. The counter is declared outside the block, so
        // it outlives the dialog whose callback refers to it.
        d.rafraichirGrille = [&] { ++rafraichi; };
        d.show();
        Taper(d.cbEtablissement, QStringLiteral("0750003"));
        d.cbEtablissementExit();
        d.BtSuivant->click();
        EXPECT_EQ(rafraichi, 1);
        // "Suivant" has added the SACD's only account, selected automatically, in the same way OK
        // would.
        EXPECT_TRUE(liste.Contient(QStringLiteral("0750003S"), 990021));
        // The SACD has no account left, but the agency remains: the dialog stays.
        EXPECT_EQ(d.cbCpteLiaison->count(), 0);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(b.Messages().empty());
    }
    // With the college alone (no SACD): its last account added closes the dialog.
    Sql("INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (990003, 'TP')");
    // A separate list for the college, whose accounts have nothing to do with the agency's list in
    // the fixture.
    TListeComptesLiaison l = ChargerComptesTelepaiement(*poste.dm, QString::fromLatin1(kCollege));
    TfrmDetailCpteLiaison d(*poste.dm, QString::fromLatin1(kCollege), l, false, nullptr);
    EXPECT_EQ(d.HelpContext(), 9360);
    d.show();
    ASSERT_EQ(d.cbEtablissement->count(), 1);
    Taper(d.cbEtablissement, QStringLiteral("0750002B"));
    d.cbEtablissementExit();
    // The number is read from the combo because it depends on the accounts present. At least two
    // are required, so that the loop sees the dialog stay open once before the last click closes
    // it.
    const int offerts = d.cbCpteLiaison->count();
    ASSERT_GE(offerts, 2);
    // Each click adds the selected account and moves on to another without typing. With three
    // accounts, the first two clicks leave the dialog open and the third, after the loop, closes
    // it with mrOk.
    for (int i = 0; i < offerts - 1; ++i) {
        d.BtSuivant->click();
        EXPECT_TRUE(d.isVisible()) << i;
    }
    d.BtSuivant->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), qor::mrOk);
    // The list started empty, so its final size equals the number offered only if each account was
    // added exactly once.
    EXPECT_EQ(static_cast<int>(l.Visibles().size()), offerts);
    // Removed here because TearDown deletes only the authorisations of references 990001 and
    // 990002.
    Sql("DELETE FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID = 990003 AND AUTORISATION_ID = 'TP'");
}

}  // namespace
