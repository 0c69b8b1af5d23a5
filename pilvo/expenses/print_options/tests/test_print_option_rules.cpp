// The print-option dialog's rules for each of its four callers, as tables: items offered, item
// preselected, group locked or open, dialog shown or not, code handed back per item.
#include <gtest/gtest.h>

#include "pilvo/expenses/print_options/print_option_rules.h"

using namespace qor::pilvo::print_options;

using namespace qor::pilvo;

namespace {

// Spelled out here instead of calling the Texte functions, so that a changed caption makes the
// tests fail.
const QString G = QStringLiteral("Informations générales");
const QString A = QStringLiteral("Informations sur les articles");
const QString M = QStringLiteral("Informations sur les marchés");

struct Attendu {
    bool montrer;
    QStringList items;
    QList<int> codes;
    int itemIndex;
    bool actif;
};

// Compares one presentation with its expected row, using the case name to identify a failure.
void Verifier(const PresentationChoix& p, const Attendu& a, const char* cas) {
    EXPECT_EQ(p.montrer, a.montrer) << cas;
    // A presentation that is not shown has no further meaning, so the item, code and lock values
    // of such rows are never compared.
    if (!a.montrer) return;
    EXPECT_EQ(p.items, a.items) << cas;
    EXPECT_EQ(p.codes, a.codes) << cas;
    EXPECT_EQ(p.itemIndex, a.itemIndex) << cas;
    EXPECT_EQ(p.groupeActif, a.actif) << cas;
}

}  // namespace

// The codes are 0 and 1 in every row, equal to the item positions, unlike the other callers where
// markets is 2. The "neither" row pins the fallback to item 1 in a locked group.
TEST(PrintOptionRules, ChoixImpressionLocksTheGroupUnlessBothArePossible) {
    struct Cas {
        const char* nom;
        bool general, marches;
        int item;
        bool actif;
    } cas[] = {
        {"both", true, true, 0, true},
        {"general only", true, false, 0, false},
        {"markets only", false, true, 1, false},
        {"neither", false, false, 1, false},
    };
    for (const Cas& c : cas)
        Verifier(PresentationChoixImpression(c.general, c.marches), {true, {G, M}, {0, 1}, c.item, c.actif}, c.nom);
}

// Only the value 2 selects markets. The rows with 1, the articles code that this caller does not
// offer, and -1 both fall back to the general item instead of leaving nothing selected.
TEST(PrintOptionRules, ChoixImpressionDAOShowsForItsKindsAndPresetsFromTheChoice) {
    struct Cas {
        const char* nom;
        int type, choix;
        bool montrer;
        int item;
    } cas[] = {
        {"kind 4 general", 4, 0, true, 0},  {"kind 5 markets", 5, 2, true, 1}, {"kind 7 markets", 7, 2, true, 1},
        {"kind 7 odd choice", 7, 1, true, 0}, {"kind 7 negative", 7, -1, true, 0}, {"kind 3", 3, 2, false, 0},
        {"kind 6", 6, 0, false, 0},         {"kind 0", 0, 0, false, 0},
    };
    for (const Cas& c : cas)
        Verifier(PresentationChoixDAO(c.type, c.choix), {c.montrer, {G, M}, {0, 2}, c.item, true}, c.nom);
}

// Kinds 4 and 5 give 0 for both OK and Cancel, so only kind 7 lets the caller tell them apart.
// Kinds 3 and 8 stand for the kinds outside the list.
TEST(PrintOptionRules, ChoixImpressionDAOResultDependsOnTheKind) {
    struct Cas {
        int type, modal, attendu;
    } cas[] = {{4, 1, 0}, {4, 2, 0}, {5, 2, 0}, {7, 1, 1}, {7, 2, 2}, {3, 1, 0}, {8, 2, 0}};
    for (const Cas& c : cas) EXPECT_EQ(ResultatChoixDAO(c.type, c.modal), c.attendu) << c.type << "/" << c.modal;
}

// Flags add up, so 6 is articles (2) plus markets (4). That row gives codes {1, 2}: markets sits
// at position 1 but still hands back 2, which shows why codes are kept apart from positions.
TEST(PrintOptionRules, ChoixImpressionApproBuildsItsItemsFromTheFlagsInOrder) {
    struct Cas {
        const char* nom;
        int flags;
        Attendu a;
    } cas[] = {
        {"all", 7, {true, {G, A, M}, {0, 1, 2}, 0, true}},
        {"articles and markets", 6, {true, {A, M}, {1, 2}, 0, true}},
        {"general and markets", 5, {true, {G, M}, {0, 2}, 0, true}},
        {"markets alone", 4, {true, {M}, {2}, 0, true}},
        {"articles alone", 2, {true, {A}, {1}, 0, true}},
        {"none", 0, {false, {}, {}, 0, true}},
    };
    for (const Cas& c : cas) Verifier(PresentationChoixAppro(c.flags), c.a, c.nom);
}

// Flags 5 is general (1) plus markets (4). Flags 2 holds articles alone, which this caller
// ignores, so it must behave like the "neither" row: open, with general selected.
TEST(PrintOptionRules, ChoixImpressionListeLocksOnTheOnlyPossibleInformation) {
    struct Cas {
        const char* nom;
        int type, flags;
        bool montrer;
        int item;
        bool actif;
    } cas[] = {
        {"both", 4, 5, true, 0, true},        {"general alone", 4, 1, true, 0, false},
        {"markets alone", 4, 4, true, 1, false}, {"neither", 4, 0, true, 0, true},
        {"articles ignored", 4, 2, true, 0, true}, {"other kind", 5, 5, false, 0, true},
        {"kind 7", 7, 4, false, 0, true},
    };
    for (const Cas& c : cas)
        Verifier(PresentationChoixListe(c.type, c.flags), {c.montrer, {G, M}, {0, 2}, c.item, c.actif}, c.nom);
}
