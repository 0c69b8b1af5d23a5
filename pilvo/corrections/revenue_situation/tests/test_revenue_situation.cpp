// The revenue situation's data module on the fixture budget: lines under and over their forecast kept
// apart, the recapitulation summing their shortfalls and surpluses, the reversal part without
// cancellations, the element lists and selections (a missing domain chosen as null, typed text
// upper-cased and bound), and the user's service restriction.
#include <gtest/gtest.h>

#include "pilvo/corrections/revenue_situation/revenue_situation.h"
#include "revenue_situation_fixture.h"

using namespace qor;
using namespace qor::pilvo::revenue_situation;
using namespace revenue_situation_test;

namespace {

// "part key: forecast gross cancelled net pending shortfall surplus" of a row.
QString Ligne(const LigneSituation& l, const QString& cle) {
    // The amounts come in the order given above, without decimals, so the residual can be checked
    // in the text: the reversal row of SRH has 200 forecast, 50 net and 10 pending, hence a
    // shortfall of 200 - 50 - 10 = 140.
    QStringList m;
    for (const Currency& c : l.montants) m << c.toString(0);
    return l.sextourne + QLatin1Char(' ') + cle + QStringLiteral(": ") + m.join(QLatin1Char(' '));
}

// The rows keep the situation's order, so comparing with an expected list checks the sort as well
// as the amounts.
QStringList Lignes(const Situation& s, const std::function<QString(const LigneSituation&)>& cle) {
    QStringList out;
    for (const auto& l : s.lignes) out << Ligne(l, cle(l));
    return out;
}

// A missing code leaves its place empty: SRH without domain or activity reads "SRH///7062".
QString Codes(const LigneSituation& l) { return QStringList{l.scode, l.dcode, l.acode, l.compte}.join(QLatin1Char('/')); }

class SituationRecettes : public ::testing::Test {
  protected:
    void SetUp() override {
        // The budget is emptied and refilled before each test, so rows that one test adds or
        // updates do not reach the next.
        CreerBudget();
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmSituationRecettes>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    // Built from the data module of state and declared after it, hence destroyed first.
    std::unique_ptr<TdmSituationRecettes> dm;
};

TEST_F(SituationRecettes, LinesUnderAndOverTheirForecastStayApartAndTheRecapitulationKeepsBoth) {
    OptionsSituation o;
    EXPECT_EQ(Lignes(dm->PreparerSituationService(o), Codes),
              (QStringList{QStringLiteral("N AP/LABO/0SOR/7067: 100 150 20 130 0 0 30"),
                           QStringLiteral("N AP/PEDA/0LAB/7067: 500 400 0 400 0 100 0"),
                           QStringLiteral("N SRH///7062: 1000 1010 10 1000 0 0 0"),
                           QStringLiteral("N SRH/PEDA//7062: 50 0 0 0 0 50 0"),
                           QStringLiteral("N INV/CAP/0EQP/1311: 300 100 0 100 0 200 0"),
                           // The reversal part never has cancellations: net = gross.
                           QStringLiteral("O SRH///7062: 200 50 0 50 10 140 0")}));
    // Accounts only: the two AP lines share 7067, so their residuals are summed (70 under).
    o.comptesUniquement = true;
    // The residual is taken after the merge: forecast 500 + 100 = 600, net 400 + 130 = 530, so 70
    // under and no surplus.
    EXPECT_EQ(Lignes(dm->PreparerSituationService(o), Codes).first(), QStringLiteral("N AP///7067: 600 550 20 530 0 70 0"));
    // The recapitulation by service sums each line's own shortfall and surplus: 100 and 30, not 70.
    o.comptesUniquement = false;
    o.selection = Selection::Recapitulatif;
    // Preparer picks the report from the options: the default presentation with Recapitulatif
    // gives the recapitulation by service.
    const Situation r = dm->Preparer(o);
    EXPECT_EQ(r.type, TypeSituation::RecapService);
    EXPECT_EQ(Lignes(r, [](const LigneSituation& l) { return l.slib; }),
              (QStringList{QStringLiteral("N AP- Activités pédagogiques: 600 550 20 530 0 100 30"),
                           QStringLiteral("N SRH- Restauration et hébergement: 1050 1010 10 1000 0 50 0"),
                           QStringLiteral("N INV- Investissements: 300 100 0 100 0 200 0"),
                           QStringLiteral("O SRH- Restauration et hébergement: 200 50 0 50 10 140 0")}));
}

TEST_F(SituationRecettes, ABudgetLineWithoutDomainIsChosenByNull) {
    // This list is sorted by code, so INV comes before SRH, unlike the situation, which follows
    // ORDRE.
    const auto elements = dm->Elements(Presentation::LigneBudgetaire);
    QStringList textes;
    for (const auto& e : elements) textes << e.texte;
    EXPECT_EQ(textes, (QStringList{QStringLiteral("AP - LABO - 0SOR - 7067"), QStringLiteral("AP - PEDA - 0LAB - 7067"),
                                   QStringLiteral("INV - CAP - 0EQP - 1311"), QStringLiteral("SRH -  -  - 7062"),
                                   QStringLiteral("SRH - PEDA -  - 7062")}));
    OptionsSituation o;
    o.presentation = Presentation::LigneBudgetaire;
    o.selection = Selection::UnElement;
    o.element = elements[3].ids;
    // Service 23 and account 2, with 0 standing for the missing domain and activity.
    EXPECT_EQ(o.element, (TListObject{23, 0, 0, 2}));
    // SRH/PEDA//7062 has the same service and account but stays out, so a 0 does filter on null.
    // One element brings both its year's row and its reversal row.
    EXPECT_EQ(Lignes(dm->PreparerSituationService(o), Codes),
              (QStringList{QStringLiteral("N SRH///7062: 1000 1010 10 1000 0 0 0"),
                           QStringLiteral("O SRH///7062: 200 50 0 50 10 140 0")}));
}

TEST_F(SituationRecettes, TypedTextIsUpperCasedAndBoundAndAnExpenseOnlyDomainIsFoundEmpty) {
    OptionsSituation o;
    o.presentation = Presentation::Domaine;
    o.selection = Selection::Contenant;
    o.code = QStringLiteral(" ab ");
    // The blanks around the typed text are dropped, then AB is found inside LABO. Without
    // avecActivite the key stops at the domain, so activity and account are empty.
    EXPECT_EQ(Lignes(dm->PreparerSituationDomaineActivite(o), Codes),
              QStringList{QStringLiteral("N AP/LABO//: 100 150 20 130 0 0 30")});
    // A quote or a wildcard is text like any other.
    o.code = QStringLiteral("%");
    // Taken as a wildcard, % would match the domains of the budget and return rows.
    EXPECT_TRUE(dm->PreparerSituationDomaineActivite(o).IsEmpty());
    o.selection = Selection::CommencantPar;
    o.code = QStringLiteral("pe");
    // PEDA gives one row for AP and one for SRH; PEDB belongs to the other establishment.
    EXPECT_EQ(dm->PreparerSituationDomaineActivite(o).lignes.size(), 2u);
    // The expense domain is offered, and chosen it gives nothing.
    const auto domaines = dm->Elements(Presentation::Domaine);
    QStringList textes;
    for (const auto& e : domaines) textes << e.texte;
    EXPECT_EQ(textes, (QStringList{QStringLiteral("CAP - Capital"), QStringLiteral("DEP - Dépenses"),
                                   QStringLiteral("LABO - Laboratoires"), QStringLiteral("PEDA - Pédagogie")}));
    o.selection = Selection::UnElement;
    // Index 1 is DEP, whose single budget line hangs on service 11, of use D.
    o.element = domaines[1].ids;
    EXPECT_TRUE(dm->PreparerSituationDomaineActivite(o).IsEmpty());
    // A name before :: is looked up without regard to variables, so the local list textes does not
    // hide the scope of the same name.
    EXPECT_EQ(textes::AucunElement(Presentation::Domaine), QStringLiteral("Pas de domaine correspondant à votre recherche"));
}

TEST_F(SituationRecettes, ByDomainEachServiceCarriesItsTotalsAndItsLinesShortfallsWithinTheKey) {
    OptionsSituation o;
    o.presentation = Presentation::Domaine;
    o.avecActivite = true;
    const Situation s = dm->PreparerSituationDomaineActivite(o);
    // Ordered by domain (none first), then service.
    EXPECT_EQ(Lignes(s, Codes), (QStringList{QStringLiteral("N SRH///7062: 1000 1010 10 1000 0 0 0"),
                                             QStringLiteral("N INV/CAP/0EQP/1311: 300 100 0 100 0 200 0"),
                                             QStringLiteral("N AP/LABO/0SOR/7067: 100 150 20 130 0 0 30"),
                                             QStringLiteral("N AP/PEDA/0LAB/7067: 500 400 0 400 0 100 0"),
                                             QStringLiteral("N SRH/PEDA//7062: 50 0 0 0 0 50 0"),
                                             QStringLiteral("O SRH///7062: 200 50 0 50 10 140 0")}));
    // The total is 500 and not 550: the 50 that SRH has under PEDA without activity falls outside
    // this key. The shortfall is 100 and not 150 for the same reason.
    EXPECT_EQ(s.lignes[3].totauxDA[mBudgetise].toString(0), QStringLiteral("500"));
    EXPECT_EQ(s.lignes[3].totauxDA[mMoins].toString(0), QStringLiteral("100"));
    // The recapitulation by domain, the lines without domain first.
    o.selection = Selection::Recapitulatif;
    // avecActivite is still set, yet PEDA stays one row: 500 + 50 = 550 forecast, 100 + 50 = 150
    // under.
    EXPECT_EQ(Lignes(dm->PreparerRecapDomaineActivite(o), [](const LigneSituation& l) { return l.dcode; }),
              (QStringList{QStringLiteral("N : 1000 1010 10 1000 0 0 0"), QStringLiteral("N CAP: 300 100 0 100 0 200 0"),
                           QStringLiteral("N LABO: 100 150 20 130 0 0 30"), QStringLiteral("N PEDA: 550 400 0 400 0 150 0"),
                           QStringLiteral("O : 200 50 0 50 10 140 0")}));
}

TEST_F(SituationRecettes, TheUserServiceRestrictionKeepsItsServicesOnly) {
    // The profile row of restriction 9 holds 1, which is the service reference of AP and not its
    // service id 21.
    TdmSituationRecettes restreint(*state->dm, state->Context(), TRestrictionsUtilisateur{9, 0, 0});
    OptionsSituation o;
    QStringList services;
    // Both AP lines remain; SRH loses its reversal row along with its year's rows.
    for (const auto& l : restreint.PreparerSituationService(o).lignes) services << l.scode;
    EXPECT_EQ(services, (QStringList{QStringLiteral("AP"), QStringLiteral("AP")}));
    // The list offered to the user is restricted like the situation itself.
    EXPECT_EQ(restreint.Elements(Presentation::Service).size(), 1u);
    o.selection = Selection::Recapitulatif;
    EXPECT_EQ(restreint.PreparerRecapService(o).lignes.size(), 1u);
}

}  // namespace
