// The rule that enables and shows Torvane's actions, as a table of base states.
#include <gtest/gtest.h>

#include "torvane/shell/main_actions.h"

using namespace qor;
using namespace qor::torvane;

namespace {

// A row lists the state given to RafraichirActions and what must come out of it. An action missing
// from expected is simply not checked for that row.
struct Case {
    const char* what;
    EtatBase etat;
    std::map<QString, ActionState> expected;  // only the actions the case is about
    // Compared for each row, so leaving it at false still asserts that the PDF documentation menu
    // is disabled.
    bool pdfMenuEnabled = false;
};

// Six adjacent bools: swapping two of them still compiles and silently describes another base, so
// keep the order of the parameters when adding a row.
EtatBase etat(bool bascule, bool classe4, bool etabG, bool sacd, bool greta, bool pdf, QStringList docs = {}) {
    EtatBase e;
    e.estBascule = bascule;
    e.classe4AReparer = classe4;
    e.etabCompteGenerale = etabG;
    e.sacdCompta = sacd;
    e.gretaCompta = greta;
    e.lecteurPdf = pdf;
    // The list is captured by value because the lambda leaves this function inside the returned
    // state; a reference to docs would dangle.
    e.documentExists = [docs](const QString& f) { return docs.contains(f); };
    return e;
}

// Both keep the first flag, visibility, and differ in the second. An action that must be hidden is
// written out in the table, as {false, true} for ActionImportCreance.
const ActionState on{true, true}, off{true, false};

}  // namespace

TEST(RafraichirActions, FollowsTheStateOfTheBase) {
    const QStringList both{"torvane.pdf", "manuelad.pdf"};
    // The rows work by contrast. ActionTransfertSrhBa is on in the first, where estBascule and
    // etabCompteGenerale are both true, and off in the second and third, where one of them is
    // false. With a reader, "torvane.pdf" alone gives ActionAidePDF on and ActionManuelPDF off;
    // with both documents and no reader, both are off.
    const std::vector<Case> cases{
        {"ordinary base",
         etat(true, false, true, false, false, true, both),
         {{"ActionParamApplication", on}, {"ActionGestionEtablissement", on}, {"ActionGestionProfils", on},
          {"ActionLiberationReseau", on}, {"ActionChangeMDP", on}, {"ActionBasculement", off},
          {"ActionClasse4", off}, {"ActionTransfertSrhBa", on}, {"ActionReIntegBA", off},
          {"ActionImportCreance", {false, true}}, {"ActionExportCreance", {false, true}},
          {"ActionAidePDF", on}, {"ActionManuelPDF", on}},
         true},
        {"change of year pending",
         etat(false, false, true, false, false, false),
         {{"ActionParamApplication", off}, {"ActionGestionEtablissement", off}, {"ActionGestionProfils", off},
          {"ActionLiberationReseau", off}, {"ActionChangeMDP", off}, {"ActionBasculement", on},
          {"ActionTransfertSrhBa", off}, {"ActionQuitter", on}},
         false},
        {"class-4 accounts to repair, budget annex with separate accounts, adult-education structure",
         etat(true, true, false, true, true, false),
         {{"ActionClasse4", on}, {"ActionReIntegBA", on}, {"ActionTransfertSrhBa", off},
          {"ActionImportCreance", on}, {"ActionExportCreance", on}},
         false},
        {"annex reintegration does not depend on the change of year",
         etat(false, true, true, true, false, false), {{"ActionReIntegBA", on}, {"ActionClasse4", on}}, false},
        {"PDF reader without the manual",
         etat(true, false, false, false, false, true, {"torvane.pdf"}),
         {{"ActionAidePDF", on}, {"ActionManuelPDF", off}}, true},
        {"documents present but no PDF reader",
         etat(true, false, false, false, false, false, both), {{"ActionAidePDF", off}, {"ActionManuelPDF", off}},
         false},
    };
    for (const Case& c : cases) {
        // The two traces put the row and the action into a failure message, since the same checks
        // run for them all.
        SCOPED_TRACE(c.what);
        const MenuState r = RafraichirActions(c.etat);
        for (const auto& [name, state] : c.expected) {
            SCOPED_TRACE(name.toStdString());
            // Fatal on purpose: at() below would throw for an absent name. It leaves the whole
            // test, so later rows are not run.
            ASSERT_TRUE(r.actions.count(name));
            EXPECT_EQ(r.actions.at(name).visible, state.visible);
            EXPECT_EQ(r.actions.at(name).enabled, state.enabled);
        }
        // One document is enough for the menu when there is a reader: the fifth row expects true
        // with "torvane.pdf" alone, the last expects false with both documents and no reader.
        EXPECT_EQ(r.menus.at(kMenuDocumentationPdf).enabled, c.pdfMenuEnabled);
        // Hidden by every refresh, whatever the state; hidden at creation and left so.
        for (const char* name : {"ActionToutReorganiser", "ActionMajBase", "mnuLiaisonVure", "mnuSuppressionVure",
                                 "ActionExportEnquete"})
            EXPECT_FALSE(r.actions.at(name).visible) << name;
    }
}

TEST(RafraichirActions, AnActionWithoutItsWindowKeepsItsVisibilityButStaysDisabled) {
    // The fifth argument, gretaCompta, is what this test needs: the table expects
    // ActionImportCreance to be hidden on an ordinary base without it.
    EtatBase e = etat(true, false, false, false, true, false);
    // Answers false for two names only, so any other action counts as having its window.
    e.available = [](const QString& name) { return name != "ActionImportCreance" && name != "ActionGestionProfils"; };
    const MenuState r = RafraichirActions(e);
    EXPECT_TRUE(r.actions.at("ActionImportCreance").visible);
    EXPECT_FALSE(r.actions.at("ActionImportCreance").enabled);
    EXPECT_FALSE(r.actions.at("ActionGestionProfils").enabled);
    // The control: same state, but its window is available, so the disabled results above come
    // from the predicate and not from the base.
    EXPECT_TRUE(r.actions.at("ActionGestionEtablissement").enabled);
}

TEST(MainActions, ToolBarHoldsTheThreeAdministrationButtonsInTagOrder) {
    std::map<int, QString> buttons;
    // A button number of 0 means the action has no tool bar button. The map sorts by number, so
    // the comparison covers both which actions have buttons and their order.
    for (const ActionDef& a : MainActions())
        if (a.button) buttons[a.button] = a.name;
    const std::map<int, QString> expected{
        {1, "ActionParamApplication"}, {2, "ActionGestionEtablissement"}, {3, "ActionGestionProfils"}};
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(qor::FindActionIn(MainActions(), "ActionParamApplication")->shortcut, "Ctrl+M");
    EXPECT_EQ(qor::FindActionIn(MainActions(), "ActionQuitter")->command, qor::FrameCommand::Quit);
    // The hint holds a short text, a bar, then the longer text.
    EXPECT_EQ(Hint("ActionQuitter"), "Quitter|Quitter le module \"Administration de QOR\"");
}
