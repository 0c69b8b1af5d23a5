// What the classic imputation panel lists and computes on the fixture's chapter budget: the expense
// and revenue lists under each restriction, the credit of every level by the budget's formulas, and
// the look-ups from a choice to its budget line.
#include <gtest/gtest.h>

#include "chapters_fixture.h"
#include "db/testing/printers.h"
#include "pilvo/budget/available_credit.h"
#include "pilvo/chapters/classic_panel_queries.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::chapters;

using namespace qor;
using namespace qor::pilvo;

namespace {

// Takes whole currency units, so the expected amounts below read like the fixture's table: chapter
// A1's 5000 - 1200 is euros(3800).
Currency euros(std::int64_t n) {
    return Currency::fromUnits(n);
}

QStringList textes(const TListePanel& l) {
    QStringList r;
    for (const auto& e : l) r << e.texte;
    return r;
}

// Keeps what stands before the first " - ", so "7. - Produits" gives "7." and a label holding the
// same separator would not disturb the result. Tests that compare codes this way don't depend on
// labels.
QStringList codes(const TListePanel& l) {
    QStringList r;
    for (const auto& e : l) r << e.texte.section(QStringLiteral(" - "), 0, 0);
    return r;
}

// The queries object holds a reference to the connection, so `c` is declared before `r` and
// outlives it on destruction. GoogleTest builds a new fixture object for each test, so a filter
// set in one test doesn't reach the next.
class Requetes : public ::testing::Test {
  protected:
    std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    std::unique_ptr<TRequetesPanelImputation> r;
    TFiltresPanel f;
    void SetUp() override {
        chapters_test::CreerChapitres(*c);
        r = std::make_unique<TRequetesPanelImputation>(*c);
        f.etablissementId = budget_test::kEtab;
    }
};

TEST_F(Requetes, ExpenseChaptersAreTheOpenOnesOfTheEstablishmentWithTheirCredits) {
    const TListePanel l = r->ChapitresDepense(f);
    // C1's lines are all closed; chapter 198 is another establishment's.
    EXPECT_EQ(textes(l), QStringList({"A1 - Activités pédagogiques", "A2 - Vie de l'élève",
                                      "B1 - Administration", "J1 - Capital"}));
    // Stops the test here on a wrong size, since the lines below index the list.
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].id, 101);
    EXPECT_EQ(l[0].montant, euros(3800));
    // A2's counters: 700 - 100.
    EXPECT_EQ(l[1].montant, euros(600));
}

// Restrictions combine by intersection. User 301 is allowed references 1 and 4 and series 41
// references 2 and 3, so together they leave nothing; series 42 allows reference 1, which leaves
// A1. A user with no restriction row gets an empty list, not the full one.
TEST_F(Requetes, EachRestrictionNarrowsTheExpenseChapters) {
    struct Cas {
        const char* nom;
        int utilisateur, serie;
        bool attenuation, capital;
        QStringList attendus;
    };
    const Cas cas[] = {
        {"user 301", 301, -1, false, false, {"A1", "A2"}},
        {"user without restriction row", 999, -1, false, false, {}},
        {"series 41", -1, 41, false, false, {"B1", "J1"}},
        {"user and series", 301, 41, false, false, {}},
        {"user and series 42", 301, 42, false, false, {"A1"}},
        {"attenuation", -1, -1, true, false, {"A2"}},
        {"no capital operations", -1, -1, false, true, {"A1", "A2", "B1"}},
    };
    for (const Cas& x : cas) {
        f.utilisateurRestreint = x.utilisateur;
        f.serieId = x.serie;
        f.attenuation = x.attenuation;
        f.opCapital = x.capital;
        EXPECT_EQ(codes(r->ChapitresDepense(f)), x.attendus) << x.nom;
    }
    // The user's restriction is the one of this establishment, not of another.
    f = {};
    // Chapter 198 (A1) has an open line here, but user 301's restriction for this establishment
    // allows reference 2 alone. Were the other establishment's restriction applied, A1 would be
    // listed.
    f.etablissementId = QStringLiteral("0750001A");
    f.utilisateurRestreint = 301;
    EXPECT_EQ(codes(r->ChapitresDepense(f)), QStringList());
}

TEST_F(Requetes, ExpenseAccountsAndCodesCarryTheCreditOfTheirOpenLines) {
    const TListePanel comptes = r->ComptesDepense(101, f);
    // 6068 has only a closed line in A1.
    ASSERT_EQ(textes(comptes), QStringList({"6011 - Denrées", "6061 - Fournitures non stockables"}));
    EXPECT_EQ(comptes[0].id, 1001);
    // The account's credit is the expense formula over its lines' counters (lines 101, 102, 103).
    CompteursLigne somme;
    somme.budgetise = euros(1650);
    somme.chargesBrutes = euros(150);
    somme.engagementsEnCours = euros(50);
    somme.liquidationsEnCours = euros(20);
    somme.reversements = euros(5);
    EXPECT_EQ(comptes[0].montant, Disponible(FormuleDisponible::Depense, somme));
    EXPECT_EQ(comptes[0].montant, euros(1435));

    // This local hides the codes() helper for the rest of the test, so the list is compared
    // through textes().
    const TListePanel codes = r->CodesGestionDepense(101, 1001);
    // The line without a code is not listed; ordered by code.
    ASSERT_EQ(textes(codes), QStringList({"EPS - Sport", "LABO - Laboratoires"}));
    EXPECT_EQ(codes[0].id, 22);
    EXPECT_EQ(codes[0].montant, euros(400));
    EXPECT_EQ(codes[1].montant, euros(835));
    EXPECT_TRUE(r->CodesGestionDepense(102, 1003).empty());
}

TEST_F(Requetes, AccountRestrictionsNarrowTheExpenseAccounts) {
    EXPECT_EQ(codes(r->ComptesDepense(102, f)), QStringList({"2184", "6068"}));
    f.opCapital = true;
    EXPECT_EQ(codes(r->ComptesDepense(102, f)), QStringList({"6068"}));
    // Cleared so that the next result is due to the attenuation filter alone: neither 2184 nor
    // 6068 is an attenuation account.
    f.opCapital = false;
    f.attenuation = true;
    EXPECT_EQ(codes(r->ComptesDepense(102, f)), QStringList());
    EXPECT_EQ(codes(r->ComptesDepense(104, f)), QStringList({"6091"}));
}

TEST_F(Requetes, PossibleExpenseAccountsFollowTheChapterSection) {
    // The list comes from the reference accounts, not from the lines: 6068 is offered although its
    // line in A1 is closed. The capital account 2184 is left out for this section.
    EXPECT_EQ(codes(r->ComptesPossiblesDepense(101, QLatin1Char('A'), f)),
              QStringList({"6011", "6061", "6068", "6091", "6588"}));
    // J1's service is "z": capital operations only.
    EXPECT_EQ(codes(r->ComptesPossiblesDepense(103, QLatin1Char('A'), f)), QStringList({"2184"}));
    EXPECT_EQ(codes(r->ComptesPossiblesDepense(101, QLatin1Char('C'), f)), QStringList());
    f.attenuation = true;
    EXPECT_EQ(codes(r->ComptesPossiblesDepense(101, QLatin1Char('A'), f)), QStringList({"6091"}));
    // An unknown chapter gives an empty list.
    EXPECT_TRUE(r->ComptesPossiblesDepense(999, QLatin1Char('A'), f).empty());
}

TEST_F(Requetes, RevenueChaptersAreTheNationalOnesUnderTheEstablishmentsLabel) {
    const TListePanel l = r->ChapitresRecette(f);
    ASSERT_EQ(textes(l), QStringList({"70 - Ventes du lycée", "74 - Subventions", "R9 - Recettes diverses"}));
    // The item carries the reference identifier 11, not the establishment's chapter 111. R9 has no
    // establishment chapter and falls back on the reference label.
    EXPECT_EQ(l[0].id, 11);
    EXPECT_EQ(l[0].code, "70");
    EXPECT_EQ(l[0].codeService, "A");
    // Series 42 allows reference 1, an expense chapter, so no revenue chapter passes.
    f.serieId = 42;
    EXPECT_EQ(textes(r->ChapitresRecette(f)), QStringList());
}

TEST_F(Requetes, RevenueAccountsFollowTheChapterClassSectionAndEstablishmentType) {
    const TListePanel chapitres = r->ChapitresRecette(f);
    const TElementPanel& ventes = chapitres[0];
    const TElementPanel& divers = chapitres[2];
    // "70" acts as a prefix: 7067 matches and 7441 doesn't. The heading "7." is kept although it
    // doesn't start with "70". With letter 'C' it goes, being a type 'A' account like 7067, and
    // 7068 remains.
    EXPECT_EQ(codes(r->ComptesRecette(ventes, QLatin1Char('A'), f)), QStringList({"7.", "7067"}));
    EXPECT_EQ(codes(r->ComptesRecette(ventes, QLatin1Char('C'), f)), QStringList({"7068"}));
    // A chapter code that is not a number lists the whole side.
    EXPECT_EQ(codes(r->ComptesRecette(divers, QLatin1Char('A'), f)), QStringList({"7.", "7067", "7441"}));
    // A copy of R9 with service "Z" turns the list to capital operations, so 1311 replaces the
    // ordinary accounts and the heading.
    TElementPanel capital = divers;
    capital.codeService = QStringLiteral("Z");
    EXPECT_EQ(codes(r->ComptesRecette(capital, QLatin1Char('A'), f)), QStringList({"1311"}));
    f.attenuation = true;
    // No revenue account here is an attenuation account; the class heading passes the filter all
    // the same.
    EXPECT_EQ(codes(r->ComptesRecette(divers, QLatin1Char('A'), f)), QStringList({"7."}));
}

TEST_F(Requetes, AmountsToCollectAndEmptyLevels) {
    // Computed from the chapter's own counters, 900 - 100, not from its lines.
    EXPECT_EQ(r->ARecouvrerChapitre(budget_test::kEtab, 11), euros(800));
    EXPECT_EQ(r->ARecouvrerChapitre(budget_test::kEtab, 12), std::nullopt);  // a chapter without line
    EXPECT_EQ(r->ARecouvrerChapitre(budget_test::kEtab, 13), std::nullopt);  // no establishment chapter
    // The revenue check's formula: what is in course is not subtracted.
    EXPECT_EQ(r->ARecouvrerCompte(111, 1004), euros(890));
    // Account 1007 exists but has no line in this chapter: the answer is no value, which differs
    // from an amount of zero.
    EXPECT_EQ(r->ARecouvrerCompte(111, 1007), std::nullopt);
    EXPECT_EQ(r->ARecouvrerLigne(111, 1004, -1), euros(710));
    EXPECT_EQ(r->ARecouvrerLigne(111, 1004, 21), euros(180));
    EXPECT_EQ(r->ARecouvrerLigne(111, 1004, 22), std::nullopt);
    EXPECT_TRUE(r->CompteAvecCodesGestion(111, 1004));
    EXPECT_FALSE(r->CompteAvecCodesGestion(102, 1003));
    EXPECT_EQ(r->ChapitreRecetteId(budget_test::kEtab, 11), 111);
    EXPECT_EQ(r->ChapitreRecetteId(budget_test::kEtab, 13), -1);
    EXPECT_EQ(r->CompteId(budget_test::kEtab, 7067), 1004);
    // 7068 is a reference account that the establishment has not opened.
    EXPECT_EQ(r->CompteId(budget_test::kEtab, 7068), -1);
    EXPECT_EQ(textes(r->CodesGestionEtablissement(budget_test::kEtab)),
              QStringList({"EPS - Sport", "LABO - Laboratoires", "VOY - Voyages"}));
}

TEST_F(Requetes, AChoiceFindsItsBudgetLine) {
    struct Cas {
        int chapitre, compte, code, ligne;
    };
    // Code 23 exists in chapter 101, but on account 1005, so asking for it with account 1001 finds
    // nothing.
    const Cas cas[] = {
        {101, 1001, 21, 101},  // coded
        {101, 1001, -1, 103},  // without code: the line whose code is null
        {101, 1005, -1, -1},   // only coded lines
        {101, 1000, -1, 105},  // a closed line is still found
        {101, 1001, 23, -1},
    };
    // Runs before the insert below, which would change the answer of the second case from 103 to
    // 99.
    for (const Cas& x : cas)
        EXPECT_EQ(r->ImputationId(x.chapitre, x.compte, x.code), x.ligne)
            << x.chapitre << "/" << x.compte << "/" << x.code;
    // Two lines with the same choice: the smallest identifier, every time.
    c->Execute(
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, CHAPITRE_ID, VALIDE) "
        "VALUES (99, 10, 1001, 101, 'O')");
    EXPECT_EQ(r->ImputationId(101, 1001, -1), 99);

    const auto ligne = r->LireImputation(104);
    ASSERT_TRUE(ligne.has_value());
    EXPECT_EQ(ligne->chapitreId, 101);
    EXPECT_EQ(ligne->compteId, 1005);
    EXPECT_EQ(ligne->codeGestionId, 23);
    // A null code is read back as -1, the same value ImputationId takes for "without code".
    EXPECT_EQ(r->LireImputation(103)->codeGestionId, -1);
    EXPECT_FALSE(r->LireImputation(12345).has_value());
    EXPECT_EQ(r->ChapitreReferenceId(111), 11);
    EXPECT_EQ(r->CompteReferenceId(1004), 7067);
    EXPECT_EQ(r->CompteReferenceId(4242), -1);
}

TEST(ReglesPanel, TypeLettersWholeNumbersAndClassHeadings) {
    const std::pair<char, char> types[] = {{'G', 'A'}, {'g', 'A'}, {'A', 'A'}, {'a', 'A'},
                                           {'C', 'C'}, {'L', 'C'}, {' ', 'C'}};
    for (auto [type, lettre] : types)
        EXPECT_EQ(LettreTypeEtablissement(QLatin1Char(type)), QLatin1Char(lettre)) << type;
    // The empty text must be tested explicitly: it has no character that isn't a digit, yet it is
    // not a number.
    const std::pair<const char*, bool> nombres[] = {{"70", true}, {"7", true},   {"A1", false},
                                                    {"", false},  {"7.", false}, {" 70", false}};
    for (auto [code, oui] : nombres) EXPECT_EQ(EstNombreEntier(QString::fromUtf8(code)), oui) << code;
    // The position of the first dot decides: second in "7. - Produits", third in "70.1 - x", first
    // in ".7".
    const std::pair<const char*, bool> classes[] = {{"7. - Produits", true},
                                                    {"7067 - Participations", false},
                                                    {"70.1 - x", false},
                                                    {".7", false},
                                                    {"", false}};
    for (auto [texte, oui] : classes) EXPECT_EQ(EstClasseGlobale(QString::fromUtf8(texte)), oui) << texte;
}

}  // namespace
