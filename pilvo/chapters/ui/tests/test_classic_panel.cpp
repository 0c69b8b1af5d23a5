// The classic imputation panel on the fixture's chapter budget, driven as a user and an owner window
// would: typed text completing from the items, the cascade chapter -> account -> management code
// with the credit of each level, the restricted user's chapters, the enabled rules, what the panel
// reports to its owner, and the revenue side's amounts to collect.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "db/testing/printers.h"
#include "framework/globals.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "pilvo/chapters/tests/chapters_fixture.h"
#include "pilvo/chapters/ui/classic_panel.h"
#include "platform/text/formats.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::chapters;

using namespace qor;
using namespace qor::pilvo;

namespace {

QApplication& app() {
    qor::testing::EnsureApplication("test");
    return *qApp;
}

QStringList textes(const QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}

// Formats through MontantToStr as the panel does, so the expected texts hold whatever separators
// and decimals are set.
QString montant(std::int64_t euros) {
    return MontantToStr(Currency::fromUnits(euros));
}

// Sends one press per character straight to the combo, so no shown window or focus is needed and
// the panel has reacted before the next key. The key code is the capital, as Qt's letter keys
// expect, while the text keeps its case.
void taper(QWidget* champ, const QString& texte) {
    for (QChar ch : texte) {
        const int cle = ch.toUpper().unicode();
        QKeyEvent presse(QEvent::KeyPress, cle, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(champ, &presse);
    }
}

// The Tab reason matters: focusOutEvent returns early for a popup or a window switch and would
// raise no Sortie.
void quitter(QWidget* champ) {
    QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(champ, &sortie);
}

// Holds the connection, the current panel and counters of the two signals. p is declared after c,
// so the panel is destroyed before the connection its queries use.
class Panel : public ::testing::Test {
  protected:
    QApplication& a_ = app();  // before any widget
    std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    std::unique_ptr<TPanelImputation> p;
    int changements = 0, inconnus = 0;

    void SetUp() override { chapters_test::CreerChapitres(*c); }
    // Builds a new panel in the order an owner window must follow, replacing the previous one. The
    // counters are not reset, so they keep adding up when a test asks for a second panel.
    TPanelImputation& panel(TDepenseRecette cote = Depense, int utilisateur = -1, bool codes = true) {
        p = std::make_unique<TPanelImputation>();
        if (utilisateur != -1) p->SetUtilisateurRestreint(utilisateur);
        p->SetCodeGestion(codes);
        p->SetEtablissementId(budget_test::kEtab);
        p->SetTypeEtablissement(QLatin1Char('g'));
        p->SetDepenseRecette(cote);
        p->Connecter(*c);
        p->Recharger();
        p->SetEnabled(true);
        QObject::connect(p.get(), &TPanelImputation::ImputationChange, [this] { ++changements; });
        QObject::connect(p.get(), &TPanelImputation::UnknownCodeGestion, [this] { ++inconnus; });
        return *p;
    }
};

TEST_F(Panel, TypedTextSelectsTheFirstItemItStartsAndEmptiesTheLowerLevels) {
    auto& x = panel();
    taper(x.ComboChapitre(), "a");
    EXPECT_EQ(x.GetChapitreId(), 101);
    EXPECT_EQ(x.ComboChapitre()->currentText(), "A1 - Activités pédagogiques");
    EXPECT_EQ(x.GetDisponibleTexte(1), montant(3800));
    EXPECT_EQ(textes(x.ComboCompte()), QStringList({"6011 - Denrées", "6061 - Fournitures non stockables"}));
    EXPECT_EQ(changements, 1);

    // Both accounts start with 6 and the first in the list wins. 13 of the 14 characters end up
    // selected, so the 9 typed later replaces them and gives 69.
    taper(x.ComboCompte(), "6");
    EXPECT_EQ(x.GetCompteId(), 1001);
    QLineEdit* e = x.ComboCompte()->lineEdit();
    EXPECT_EQ(e->text(), "6011 - Denrées");
    EXPECT_EQ(e->selectedText(), "011 - Denrées");  // all but the typed digit
    EXPECT_EQ(x.GetDisponibleTexte(2), montant(1435));
    EXPECT_EQ(textes(x.ComboCodeGestion()), QStringList({"EPS - Sport", "LABO - Laboratoires"}));
    EXPECT_TRUE(x.GetCodeGestionEnabled());

    // "69" starts no item: the text stays as typed, nothing is selected, the codes go.
    taper(x.ComboCompte(), "9");
    EXPECT_EQ(e->text(), "69");
    EXPECT_EQ(e->cursorPosition(), 2);
    EXPECT_EQ(x.GetCompteId(), -1);
    EXPECT_EQ(x.GetDisponibleTexte(2), "");
    EXPECT_EQ(x.ComboCodeGestion()->count(), 0);
    EXPECT_FALSE(x.GetCodeGestionEnabled());
    EXPECT_EQ(x.GetImputationId(), -1);

    // A new chapter empties account and code.
    x.ComboChapitre()->lineEdit()->clear();
    // The cleared edit matters: the completed end of the chapter was still selected, so a b typed
    // over it would give ab.
    taper(x.ComboChapitre(), "b");
    EXPECT_EQ(x.GetChapitreId(), 102);
    EXPECT_EQ(x.ComboCompte()->currentText(), "");
    EXPECT_EQ(textes(x.ComboCompte()), QStringList({"2184 - Mobilier", "6068 - Autres fournitures"}));
}

// The line found depends on whether a code is chosen, and compteChange chooses one by itself only
// when it is the account's single code and its row is visible.
TEST_F(Panel, TheChosenLineFollowsTheCodeAndItsVisibility) {
    struct Cas {
        const char* nom;
        bool codes;
        int compte;
        int code;  // picked by the owner after the account; -2: left as the panel put it
        QString texteCode;
        int ligne;
    };
    const Cas cas[] = {
        {"one coded line, codes shown: chosen by itself", true, 1005, -2, "VOY - Voyages", 104},
        {"one coded line, codes hidden: the uncoded line, none", false, 1005, -2, "", -1},
        {"two codes, none chosen: the uncoded line", true, 1001, -2, "", 103},
        {"two codes, LABO chosen", true, 1001, 21, "LABO - Laboratoires", 101},
        {"codes hidden: the uncoded line", false, 1001, -2, "", 103},
    };
    for (const Cas& x : cas) {
        auto& q = panel(Depense, -1, x.codes);
        q.SelectChapitre(101);
        q.SelectCompte(x.compte);
        // -2 is the marker because -1 is a real argument of SelectCodeGestion, meaning no code.
        if (x.code != -2) q.SelectCodeGestion(x.code);
        EXPECT_EQ(q.GetCodeGestionTexte(), x.texteCode) << x.nom;
        EXPECT_EQ(q.GetImputationId(), x.ligne) << x.nom;
        EXPECT_EQ(q.LigneChoisie().imputationId, x.ligne) << x.nom;
    }
    // The single code shows its line's credit.
    auto& q = panel();
    q.SelectChapitre(101);
    q.SelectCompte(1005);
    // Nothing here selected code 23: it is the account's only one, picked during SelectCompte.
    EXPECT_EQ(q.GetCodeGestionId(), 23);
    EXPECT_EQ(q.GetDisponibleTexte(3), montant(200));
}

TEST_F(Panel, SelectImputationShowsTheLineOrLeavesEverythingCleared) {
    auto& x = panel();
    ASSERT_TRUE(x.SelectImputation(101));
    EXPECT_EQ(x.ComboChapitre()->currentText(), "A1 - Activités pédagogiques");
    EXPECT_EQ(x.ComboCompte()->currentText(), "6011 - Denrées");
    EXPECT_EQ(x.GetCodeGestionTexte(), "LABO - Laboratoires");
    EXPECT_EQ(x.GetDisponibleTexte(1), montant(3800));
    EXPECT_EQ(x.GetDisponibleTexte(2), montant(1435));
    EXPECT_EQ(x.GetDisponibleTexte(3), montant(835));
    const TLigneChapitre l = x.LigneChoisie();
    EXPECT_EQ(l.imputationId, 101);
    EXPECT_EQ(l.chapitreId, 101);
    EXPECT_EQ(l.compteId, 1001);
    EXPECT_EQ(l.codeGestionId, 21);
    EXPECT_GE(changements, 3);  // one per level at least

    ASSERT_TRUE(x.SelectImputation(103));  // a line without code
    // The previous selection had LABO, so an empty text shows that the code was removed.
    EXPECT_EQ(x.GetCodeGestionTexte(), "");
    EXPECT_EQ(x.GetImputationId(), 103);

    EXPECT_FALSE(x.SelectImputation(12345));
    for (QComboBox* combo :
         {static_cast<QComboBox*>(x.ComboChapitre()), static_cast<QComboBox*>(x.ComboCompte()),
          static_cast<QComboBox*>(x.ComboCodeGestion())})
        EXPECT_EQ(combo->currentText(), "");
    EXPECT_FALSE(x.ComboCompte()->isEnabled());
    EXPECT_FALSE(x.GetCodeGestionEnabled());
    EXPECT_EQ(x.GetImputationId(), -1);
    EXPECT_EQ(x.GetDisponibleTexte(1), "");
}

TEST_F(Panel, ARestrictedUserIsOfferedOnlyHisChapters) {
    auto& x = panel(Depense, 301);
    EXPECT_EQ(textes(x.ComboChapitre()), QStringList({"A1 - Activités pédagogiques", "A2 - Vie de l'élève"}));
    // A line of a chapter he may not use is not shown.
    x.SelectImputation(106);
    EXPECT_EQ(x.GetChapitreId(), -1);
    EXPECT_EQ(x.GetImputationId(), -1);
    // Restrictions set afterwards reload the list and add up with his.
    x.SelectChapitre(101);
    x.SetSerieID(42);
    EXPECT_TRUE(x.RestrictionSerie());
    // The reload dropped the selection, although chapter 101 is still offered.
    EXPECT_EQ(x.GetChapitreId(), -1);
    EXPECT_EQ(textes(x.ComboChapitre()), QStringList({"A1 - Activités pédagogiques"}));
}

// SetEnabled comes before the selections in each row, so the table checks that the cascade
// respects the flag when it activates lower combos.
TEST_F(Panel, EnabledRulesFollowThePanelAndTheSelections) {
    struct Cas {
        bool enabled;
        int chapitre, compte;
        bool chapitreActif, compteActif, codeActif;
    };
    const Cas cas[] = {
        {true, -1, -1, true, false, false},   {true, 101, -1, true, true, false},
        {true, 101, 1001, true, true, true},  {false, 101, 1001, false, false, false},
        {true, 102, 1003, true, true, false},  // an account without coded line
    };
    for (const Cas& x : cas) {
        auto& q = panel();
        q.SetEnabled(x.enabled);
        q.SelectChapitre(x.chapitre);
        q.SelectCompte(x.compte);
        EXPECT_EQ(q.ComboChapitre()->isEnabled(), x.chapitreActif) << x.chapitre << "/" << x.compte;
        EXPECT_EQ(q.ComboCompte()->isEnabled(), x.compteActif) << x.chapitre << "/" << x.compte;
        EXPECT_EQ(q.GetCodeGestionEnabled(), x.codeActif) << x.chapitre << "/" << x.compte;
        EXPECT_EQ(q.Enabled(), x.enabled);
    }
    // A disabled panel keeps its state for the lists it fills later.
    auto& q = panel();
    q.SetEnabled(false);
    q.SelectChapitre(101);
    EXPECT_FALSE(q.ComboCompte()->isEnabled());
    // Enabling works out the states again from the selections, so the account combo opens for the
    // chapter chosen while the panel was disabled.
    q.SetEnabled(true);
    EXPECT_TRUE(q.ComboCompte()->isEnabled());
}

TEST_F(Panel, LeavingTheCodeComboOnACodeNotListedTellsTheOwner) {
    auto& x = panel();
    x.SelectChapitre(101);
    x.SelectCompte(1001);
    QComboBox* code = x.ComboCodeGestion();
    taper(code, "abcdefg");  // capitals, five at most
    // No code of this account starts with A, so nothing is completed; with five characters in
    // place, f would make 5 + 1 = 6 and is dropped, and g likewise.
    EXPECT_EQ(x.GetCodeGestionTexte(), "ABCDE");
    EXPECT_EQ(x.GetCodeGestionId(), -1);
    quitter(code);
    EXPECT_EQ(inconnus, 1);
    EXPECT_EQ(x.GetImputationId(), 103);  // treated as no code

    code->lineEdit()->clear();
    // The l completes to the whole item with its end selected, and the a replaces that end, so the
    // limit of five counts 19 - 18 + 1 = 2 characters, not the full text.
    taper(code, "la");
    EXPECT_EQ(x.GetCodeGestionTexte(), "LABO - Laboratoires");
    EXPECT_EQ(x.GetDisponibleTexte(3), montant(835));
    quitter(code);
    EXPECT_EQ(inconnus, 1);
    EXPECT_EQ(x.GetImputationId(), 101);

    // An emptied code is the line without one, not an unknown code.
    code->lineEdit()->clear();
    // Clearing from code raises no textEdited, so LABO is still the selected item until leaving
    // makes sortie compare the text with the selection.
    quitter(code);
    EXPECT_EQ(inconnus, 1);
    EXPECT_EQ(x.GetImputationId(), 103);
}

TEST_F(Panel, RevenueSideShowsWhatRemainsToCollect) {
    auto& x = panel(Recette);
    EXPECT_EQ(x.Titre()->text(), "A recouvrer");
    EXPECT_EQ(textes(x.ComboChapitre()),
              QStringList({"70 - Ventes du lycée", "74 - Subventions", "R9 - Recettes diverses"}));
    EXPECT_EQ(x.ComboCodeGestion()->count(), 3);  // every code of the establishment
    EXPECT_FALSE(x.GetCodeGestionEnabled());

    // A reference chapter the establishment lacks: listed, accounts offered, no amounts.
    x.SelectChapitreRef(QStringLiteral("R9"));
    // Chapter R9 has a code but no id of the establishment. Account 7067 still resolves to 1004,
    // yet without a chapter id no amount or line can be looked up.
    EXPECT_EQ(x.GetChapitreRefCode(), "R9");
    EXPECT_EQ(x.GetChapitreId(), -1);
    EXPECT_EQ(x.ComboCompte()->count(), 3);
    x.SelectCompteRef(7067);
    EXPECT_EQ(x.GetCompteId(), 1004);
    EXPECT_EQ(x.GetDisponibleTexte(1), "");
    EXPECT_EQ(x.GetDisponibleTexte(2), "");
    EXPECT_EQ(x.GetImputationId(), -1);

    // 111 is the establishment's id; SelectChapitre converts it to the reference id that the list
    // holds, whose code is 70.
    x.SelectChapitre(111);
    EXPECT_EQ(x.GetChapitreRefCode(), "70");
    EXPECT_EQ(x.GetDisponibleTexte(1), montant(800));
    x.SelectCompteRef(7000);  // the class heading
    EXPECT_TRUE(x.IsCompteGlobal());
    // The heading is listed and can be selected, but has no account of the establishment behind
    // it, hence -1.
    EXPECT_EQ(x.GetCompteId(), -1);
    QStringList liste;
    for (const auto& e : x.GetListeComptes()) liste << e.texte;
    EXPECT_EQ(liste, QStringList({"7067 - Participations"}));

    x.SelectCompteRef(7067);
    EXPECT_FALSE(x.IsCompteGlobal());
    EXPECT_EQ(x.GetCompteRefId(), 7067);
    EXPECT_EQ(x.GetDisponibleTexte(2), montant(890));
    EXPECT_TRUE(x.GetCodeGestionEnabled());
    EXPECT_EQ(x.GetImputationId(), 111);
    x.SelectCodeGestion(21);
    EXPECT_EQ(x.GetDisponibleTexte(3), montant(180));
    EXPECT_EQ(x.GetImputationId(), 112);
    x.SelectCodeGestion(22);  // a code of the establishment without line here
    EXPECT_EQ(x.GetDisponibleTexte(3), "");
    EXPECT_EQ(x.GetImputationId(), -1);
}

// Without a chapter there is nothing to query for, so the first list is empty rather than an
// error.
TEST_F(Panel, ExpenseAccountListOffersTheChaptersReferenceAccounts) {
    auto& x = panel();
    EXPECT_TRUE(x.GetListeComptes().empty());
    x.SelectChapitre(103);
    QStringList liste;
    for (const auto& e : x.GetListeComptes()) liste << e.texte;
    EXPECT_EQ(liste, QStringList({"2184 - Mobilier"}));
}

// Changes program-wide formatting, so the old values are saved and put back at the end. EXPECT is
// used because a failed ASSERT would return before the restoring lines.
TEST_F(Panel, AmountsShowGroupedWithTheYearsDecimals) {
    const NumberFormat format = programNumberFormat();
    const int decimales = DecimalesMonetaires;
    programNumberFormat().decimalSeparator = QLatin1Char('.');
    programNumberFormat().thousandsSeparator = QLatin1Char(' ');
    DecimalesMonetaires = 2;
    // 1334.5 - 100 = 1234.5, shown as 1 234.50. The update has to precede panel(), because the
    // chapter's amount is read with the list at Recharger.
    c->Execute("UPDATE CHAPITRES SET CREDITS = 1334.5, MOUVEMENTS = 100 WHERE CHAPITRE_ID = 102");
    auto& x = panel();
    x.SelectChapitre(102);
    EXPECT_EQ(x.GetDisponibleTexte(1), "1 234.50");
    programNumberFormat() = format;
    DecimalesMonetaires = decimales;
}

// A failing query never reaches Qt: typed text hands it to the application-wide handler; an
// owner's call raises it to the owner.
TEST_F(Panel, AFailingQueryGoesToTheHandlerOrTheOwner) {
    std::vector<std::exception_ptr> erreurs;
    ScopedApplicationErrorHandler capte([&](std::exception_ptr e) { erreurs.push_back(e); });
    auto& x = panel();
    x.SelectChapitre(101);
    // The accounts are already loaded, so the failure strikes when an account is chosen and its
    // codes are read.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE CODES_GESTIONS TO CODES_GESTIONS_ABSENTS");
    taper(x.ComboCompte(), "6");
    EXPECT_EQ(erreurs.size(), 1u);
    EXPECT_THROW(x.SelectCompte(1001), std::exception);
    // Must be reached whatever the checks above give, as the rest of the test needs the table; the
    // EXPECT macros do not leave the test.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE CODES_GESTIONS_ABSENTS TO CODES_GESTIONS");
    // The next list step reads again.
    x.SelectCompte(1001);
    EXPECT_EQ(x.ComboCodeGestion()->count(), 2);
}

// The heights follow from the last visible row: 74 + 21 + 12 = 107 and 48 + 21 + 12 = 81.
TEST_F(Panel, HidingTheCodeRowShrinksThePanel) {
    auto& x = panel();
    EXPECT_EQ(x.height(), 107);
    EXPECT_EQ(x.width(), 550);
    x.SetCodeGestion(false);
    EXPECT_EQ(x.height(), 81);
    // isHidden is used because the panel is never shown, so isVisible would be false for both
    // states.
    EXPECT_TRUE(x.ComboCodeGestion()->isHidden());
    x.SetCodeGestion(true);
    EXPECT_EQ(x.height(), 107);
    EXPECT_EQ(x.Titre()->text(), "Disponible");
}

}  // namespace
