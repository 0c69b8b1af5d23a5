// Vavuv's menu rule as a table of cash-office states: the authorisation types 0 to 3, a closed cash
// office, a read-only right on the daily validation, an establishment abroad, no PDF reader.
#include <gtest/gtest.h>

#include <map>

#include "vavuv/shell/main_actions.h"
#include "vavuv/shell/vavuv_program.h"

using namespace qor;
using namespace qor::vavuv;

namespace {

// The starting state puts nothing in the way: every right is read-write, a PDF reader is present
// and every document is found. Each test then alters only the fields it is about, so a failing
// expectation points at those fields and not at the set-up.
EtatMenus etat(int type, bool recue = true) {
    EtatMenus e;
    e.typeHabilitation = type;
    e.habilitationRecue = recue;
    e.acces = [](const QString&) { return fmReadWrite; };
    e.lecteurPdf = true;
    e.documentExists = [](const QString&) { return true; };
    return e;
}

// Needs both flags, so a false result does not tell a hidden action from a greyed one; the tests
// that care about the difference also call visible(). The lookup uses at(), so a misspelt action
// name throws instead of passing as an unusable action.
bool usable(const MenuState& s, const char* name) {
    const ActionState& a = s.actions.at(QString::fromLatin1(name));
    return a.visible && a.enabled;
}
bool visible(const MenuState& s, const char* name) { return s.actions.at(QString::fromLatin1(name)).visible; }

}  // namespace

TEST(MenusVavuv, TheAuthorisationTypeChoosesTheReceiptAndExpenseActions) {
    struct Cas {
        int type;
        bool recue;
        bool recettes, depenses, journee, reception;
    };
    const Cas cas[] = {
        {0, true, true, false, true, true},    // receipts only
        {1, true, false, true, true, true},    // advances only
        {2, true, true, true, true, true},     // both
        {3, false, false, false, false, true}, // nothing received: only the reception
    };
    // The trace names the type, since the expectations are the same lines for each row. Row 1, for
    // example, expects the four receipt actions unusable while the expenses and the daily
    // validation stay usable.
    for (const Cas& c : cas) {
        const MenuState s = MettreAJourMenus(etat(c.type, c.recue));
        SCOPED_TRACE(c.type);
        EXPECT_EQ(usable(s, "ActionRecetteVavuv"), c.recettes);
        EXPECT_EQ(usable(s, "ActionReceptionCreance"), c.recettes);
        EXPECT_EQ(usable(s, "ActionAgencesBancaires"), c.recettes);
        EXPECT_EQ(usable(s, "ActionVisuHistoBordereaux"), c.recettes);
        // Without receipts the action is hidden when an authorisation was received (type 1), but
        // stays visible and greyed when nothing was received (type 3).
        EXPECT_EQ(visible(s, "ActionRecetteVavuv"), c.recettes || !c.recue);
        EXPECT_EQ(usable(s, "ActionDepensesRegisseurs"), c.depenses);
        EXPECT_EQ(usable(s, "ActionValidJournee"), c.journee);
        // Depends on the reception alone: usable for types 0, 1 and 2, whichever side they cover.
        EXPECT_EQ(usable(s, "ActionParamVavuv"), c.recue);
        EXPECT_EQ(usable(s, "ActionReceptionHabilitation"), c.reception);
        // These five must hold in every row, even with nothing received, so that the user can
        // still change cash office, refresh or leave.
        for (const char* n : {"ActionSelectionnerVavuv", "ActionActualiserMenus", "ActionQuitter",
                              "ActionParametreAppliVavuv", "ActionAPropos"})
            EXPECT_TRUE(usable(s, n)) << n;
    }
}

TEST(MenusVavuv, AClosedCashOfficeLeavesOnlyTheChoiceTheRefreshAndTheQuit) {
    EtatMenus e = etat(2);
    e.cloturee = true;
    const MenuState s = MettreAJourMenus(e);
    for (const ActionDef& a : MainActions()) {
        // The closure rule is checked on these two categories only; actions of other categories
        // are skipped here and a few are tested by name below.
        if (a.category != kCategorieReg1 && a.category != kCategorieReg2) continue;
        const bool libre = a.name == QLatin1String("ActionSelectionnerVavuv") ||
                           a.name == QLatin1String("ActionActualiserMenus") || a.name == QLatin1String("ActionQuitter");
        // Compares with libre instead of expecting false, so the loop also proves that the three
        // exceptions remain usable.
        EXPECT_EQ(usable(s, a.name.toLatin1().constData()), libre) << a.name.toStdString();
    }
    EXPECT_FALSE(usable(s, "ActionReceptionHabilitation"));
    EXPECT_FALSE(usable(s, "ActionParamVavuv"));
    EXPECT_FALSE(usable(s, "ActionDocumentSaisie"));
    // The application's own parameters do not depend on the cash office, so its closure leaves
    // them usable.
    EXPECT_TRUE(usable(s, "ActionParametreAppliVavuv"));
}

TEST(MenusVavuv, ReadOnlyRightsDisableTheValidationTheEndOfPeriodAndTheReceptions) {
    EtatMenus e = etat(2);
    // Three actions get the read-only level and any other name keeps read-write, so the greyed
    // state seen below can only come from these rights.
    e.acces = [](const QString& a) {
        return a == QLatin1String("ActionValidJournee") || a == QLatin1String("ActionReceptionCreance") ||
                       a == QLatin1String("ActionReceptionHabilitation")
                   ? fmReadOnly
                   : fmReadWrite;
    };
    const MenuState s = MettreAJourMenus(e);
    // A read-only right greys the action without hiding it, unlike an action the profile does not
    // grant.
    EXPECT_TRUE(visible(s, "ActionValidJournee"));
    EXPECT_FALSE(usable(s, "ActionValidJournee"));
    EXPECT_TRUE(usable(s, "ActionFinPeriode"));
    EXPECT_TRUE(visible(s, "ActionReceptionCreance"));
    EXPECT_FALSE(usable(s, "ActionReceptionCreance"));
    EXPECT_FALSE(usable(s, "ActionReceptionHabilitation"));
}

TEST(MenusVavuv, TheProfileHidesWhatItDoesNotGrant) {
    EtatMenus e = etat(2);
    // The first name is written in lower case on purpose: ActionJournal must still be hidden, so
    // the comparison ignores case.
    e.nonAccordees = {QStringLiteral("actionjournal"), QStringLiteral("ActionRecetteVavuv")};
    const MenuState s = MettreAJourMenus(e);
    EXPECT_FALSE(visible(s, "ActionJournal"));
    EXPECT_FALSE(visible(s, "ActionRecetteVavuv"));
    EXPECT_TRUE(usable(s, "ActionDepensesRegisseurs"));
}

TEST(MenusVavuv, NoTillCountAbroadNoConverterOutsideTheDualModeNoDocumentsWithoutAReader) {
    EtatMenus e = etat(2);
    e.codeGeographique = QLatin1Char('E');
    // documentExists still answers true here, so the missing reader alone is enough to disable the
    // documentation menu and both of its documents.
    e.lecteurPdf = false;
    const MenuState s = MettreAJourMenus(e);
    EXPECT_FALSE(visible(s, "ActionSituationCaisse"));
    EXPECT_FALSE(visible(s, "ActionConvertisseur"));
    EXPECT_FALSE(s.menus.at(kMenuDocumentationPdf).enabled);
    EXPECT_FALSE(usable(s, "ActionAidePDF"));
    EXPECT_FALSE(usable(s, "ActionManuelPDF"));
    EXPECT_FALSE(visible(s, "ActionToutReorganiser"));

    EtatMenus m = etat(2);
    m.codeGeographique = QLatin1Char('T');
    m.euroDouble = true;
    // Only the online help exists in this state. With a reader present each document is judged by
    // itself, so the help is usable and the manual is not.
    m.documentExists = [](const QString& f) { return f == kAideEnLigne; };
    const MenuState t = MettreAJourMenus(m);
    EXPECT_TRUE(usable(t, "ActionSituationCaisse"));
    EXPECT_TRUE(usable(t, "ActionConvertisseur"));
    EXPECT_TRUE(usable(t, "ActionAidePDF"));
    EXPECT_FALSE(usable(t, "ActionManuelPDF"));
}

TEST(MenusVavuv, ASubmenuFollowsItsItems) {
    const MenuState s = MettreAJourMenus(etat(1));
    // Advances only: the receivables submenu has nothing visible left.
    EXPECT_FALSE(s.menus.at(kMenuRegies + QStringLiteral(" > &Encaissements > &Créances")).visible);
    // The counterpart of the hidden submenu: type 1 covers the expenses, so their submenu keeps
    // usable items and stays enabled.
    EXPECT_TRUE(s.menus.at(kMenuRegies + QStringLiteral(" > &Décaissements")).enabled);
}

TEST(MenusVavuv, TheToolBarHoldsTheChoiceTheParametersTheDailyEntriesAndTheGeneralTable) {
    // Keyed by button position, so the comparison does not depend on the order of MainActions().
    // Actions whose button is not above 0 have no place on the bar.
    std::map<int, QString> places;
    for (const ActionDef& a : MainActions())
        if (a.button > 0) places[a.button] = a.name;
    const std::map<int, QString> attendu{{1, QStringLiteral("ActionSelectionnerVavuv")},
                                         {2, QStringLiteral("ActionParamVavuv")},
                                         {4, QStringLiteral("ActionDepensesRegisseurs")},
                                         {5, QStringLiteral("ActionRecetteVavuv")},
                                         {7, QStringLiteral("ActionTableauGeneral")}};
    EXPECT_EQ(places, attendu);
    // The five buttons and the two separators fill the seven slots: 1, 2, 4, 5 and 7 for buttons,
    // 3 and 6 for separators. Moving a button means changing both tables.
    EXPECT_EQ(Program().toolBarSlots, 7);
    EXPECT_EQ(Program().toolBarSeparators, (QList<int>{3, 6}));
}
