// The committed-expense situation's data module on the fixture budget: the opening checks, the
// element lists, and the four queries' rows and totals against figures computed by hand.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "pilvo/expense_situation/expense_situation.h"
#include "situation_fixture.h"

using namespace qor::pilvo::expense_situation;

using namespace qor;
using namespace qor::pilvo;
using namespace situation_test;

namespace {

// Turns a decimal literal such as "390.125" into an amount. The parsed value is dereferenced at
// once, so the text must be a valid number with a point as separator.
Currency E(const char* texte) { return *Currency::parse(QString::fromLatin1(texte)); }

// Budget, gross charges, reversements, net charges, commitments, liquidations, available credit.
Montants M(const char* b, const char* cb, const char* rv, const char* cn, const char* en, const char* lq, const char* d) {
    // Arguments are positional and nothing is derived here: net charges and available credit are
    // typed in, so the module's own arithmetic is what gets compared. The figures obey net = gross
    // - reversements and available = budget - net - commitments - liquidations; for AP, 390.125 -
    // 20 = 370.125, then 1300 - 370.125 - 30 - 10 = 889.875.
    return {E(b), E(cb), E(rv), E(cn), E(en), E(lq), E(d)};
}

// Reloads the budget and builds a new data module for each test, so rows that one test inserts are
// gone before the next one starts.
class SituationDepenses : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerBudget();
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmSituationDepenses>(*state->dm, state->Context());
    }
    void TearDown() override {
        // The module was built on the state's data module and context, so it goes first.
        dm.reset();
        state.reset();
    }
    // Declared before `dm` so that the default destruction order, the reverse of declaration, also
    // destroys the module before the state it was built on.
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmSituationDepenses> dm;
};

// Each row's key (part, then the grouped codes) and its amounts.
struct Attendu {
    // "N" for the year's part, "O" for the reversal; compared with the row's `sextourne`.
    const char* partie;
    const char* cle;
    Montants montants;
};

// Compares by position, so the order of the rows is checked along with their content. `cle` builds
// the key from the columns that matter to the calling test. Keys are read as UTF-8 because some
// hold accented labels.
void verifier(const Situation& s, const std::vector<Attendu>& attendus, const std::function<QString(const LigneSituation&)>& cle) {
    // Stops before the loop can index past the shorter list. An ASSERT returns only from this
    // helper: the calling test carries on with its next statement.
    ASSERT_EQ(s.lignes.size(), attendus.size());
    for (size_t i = 0; i < attendus.size(); ++i) {
        SCOPED_TRACE(attendus[i].cle);
        EXPECT_EQ(s.lignes[i].sextourne, QString::fromLatin1(attendus[i].partie));
        EXPECT_EQ(cle(s.lignes[i]), QString::fromUtf8(attendus[i].cle));
        EXPECT_EQ(s.lignes[i].montants, attendus[i].montants);
    }
}

TEST_F(SituationDepenses, RecapitulationByServiceMatchesTheFiguresComputedByHand) {
    OptionsSituation o;
    o.selection = Selection::Recapitulatif;
    // The revenue line, the line that never moved and the other establishment's line count nowhere;
    // line 8 moved only in the reversal, so SRH's reversal part sums lines 7 and 8.
    verifier(dm->ConstruireRecapService(o),
             {{"N", "AP- Activités pédagogiques", M("1300", "390.125", "20", "370.125", "30", "10", "889.875")},
              {"N", "VS- Vie scolaire", M("500", "0", "0", "0", "120", "30", "350")},
              {"N", "SRH- Restauration et hébergement", M("4000", "1500", "100", "1400", "200", "50", "2350")},
              {"N", "INV- Investissements", M("2000", "800", "0", "800", "0", "0", "1200")},
              {"O", "SRH- Restauration et hébergement", M("300", "180", "0", "180", "0", "30", "90")}},
             [](const LigneSituation& l) { return l.slib; });
}

TEST_F(SituationDepenses, ServiceSituationGroupsByLineAndAccount) {
    OptionsSituation o;
    o.avecComptes = true;
    const auto cle = [](const LigneSituation& l) {
        return QStringList{l.scode, l.dcode, l.acode, l.compte}.join(QLatin1Char('/'));
    };
    // A line's accounts come before its part without account ("NULL").
    verifier(dm->ConstruireSituationService(o),
             {{"N", "AP/PEDA/0LAB/6064", M("0", "50.125", "0", "50.125", "0", "10", "-60.125")},
              {"N", "AP/PEDA/0LAB/6068", M("0", "200", "0", "200", "30", "0", "-230")},
              {"N", "AP/PEDA/0LAB/NULL", M("1000", "0", "0", "0", "0", "0", "1000")},
              {"N", "AP/PEDA/0SOR/NULL", M("300", "100", "20", "80", "0", "0", "220")},
              {"N", "AP/SCIE/0LAB/6068", M("0", "40", "0", "40", "0", "0", "-40")},
              {"N", "VS/PEDA/0SOR/NULL", M("500", "0", "0", "0", "120", "30", "350")},
              {"N", "SRH/RESTO/0DEN/NULL", M("4000", "1500", "100", "1400", "200", "50", "2350")},
              {"N", "INV/MOB/0EQP/2184", M("2000", "800", "0", "800", "0", "0", "1200")},
              {"O", "SRH/RESTO/0DEN/6011", M("0", "60", "0", "60", "0", "0", "-60")},
              {"O", "SRH/RESTO/0DEN/NULL", M("300", "120", "0", "120", "0", "30", "150")}},
             cle);
    // Row 0 is account 6064 and row 2 the part without account, whose label must be empty rather
    // than "NULL". Account and domain labels start with their code, the activity label does not.
    const Situation s = dm->ConstruireSituationService(o);
    EXPECT_EQ(s.lignes[0].clib, QStringLiteral("6064 Fournitures administratives"));
    EXPECT_EQ(s.lignes[2].clib, QString());
    EXPECT_EQ(s.lignes[0].dlib, QStringLiteral("PEDA Pédagogie"));
    EXPECT_EQ(s.lignes[0].alib, QStringLiteral("Laboratoires"));

    // Without accounts the lines are summed whole; with accounts only, each service lists its accounts.
    o.avecComptes = false;
    const Situation sans = dm->ConstruireSituationService(o);
    ASSERT_EQ(sans.lignes.size(), 7u);
    EXPECT_EQ(sans.lignes[0].montants, M("1000", "250.125", "0", "250.125", "30", "10", "709.875"));
    // When accounts are not asked for, the column holds a single space, distinct from the "NULL"
    // of a part without account.
    EXPECT_EQ(sans.lignes[0].compte, QStringLiteral(" "));
    o.comptesUniquement = true;
    verifier(dm->ConstruireSituationService(o),
             {{"N", "AP///6064", M("0", "50.125", "0", "50.125", "0", "10", "-60.125")},
              {"N", "AP///6068", M("0", "240", "0", "240", "30", "0", "-270")},
              {"N", "AP///NULL", M("1300", "100", "20", "80", "0", "0", "1220")},
              {"N", "VS///NULL", M("500", "0", "0", "0", "120", "30", "350")},
              {"N", "SRH///NULL", M("4000", "1500", "100", "1400", "200", "50", "2350")},
              {"N", "INV///2184", M("2000", "800", "0", "800", "0", "0", "1200")},
              {"O", "SRH///6011", M("0", "60", "0", "60", "0", "0", "-60")},
              {"O", "SRH///NULL", M("300", "120", "0", "120", "0", "30", "150")}},
             cle);
}

TEST_F(SituationDepenses, DomainAndActivitySituationsAndTheirRecapitulations) {
    OptionsSituation o;
    o.presentation = Presentation::Domaine;
    const auto cle = [](const LigneSituation& l) {
        return QStringList{l.dcode, l.scode, l.acode}.join(QLatin1Char('/'));
    };
    verifier(dm->ConstruireSituationDomaineActivite(o),
             {{"N", "MOB/INV/", M("2000", "800", "0", "800", "0", "0", "1200")},
              {"N", "PEDA/AP/", M("1300", "350.125", "20", "330.125", "30", "10", "929.875")},
              {"N", "PEDA/VS/", M("500", "0", "0", "0", "120", "30", "350")},
              {"N", "RESTO/SRH/", M("4000", "1500", "100", "1400", "200", "50", "2350")},
              {"N", "SCIE/AP/", M("0", "40", "0", "40", "0", "0", "-40")},
              {"O", "RESTO/SRH/", M("300", "180", "0", "180", "0", "30", "90")}},
             cle);
    // Adding the activity splits PEDA/AP into 0LAB and 0SOR and leaves the other groups whole, so
    // the six rows become seven.
    o.avecActivite = true;
    const Situation avec = dm->ConstruireSituationDomaineActivite(o);
    ASSERT_EQ(avec.lignes.size(), 7u);
    EXPECT_EQ(cle(avec.lignes[1]), QStringLiteral("PEDA/AP/0LAB"));
    EXPECT_EQ(cle(avec.lignes[2]), QStringLiteral("PEDA/AP/0SOR"));
    EXPECT_EQ(avec.lignes[1].montants, M("1000", "250.125", "0", "250.125", "30", "10", "709.875"));

    // The activity is the grouping key itself here, so it is filled in even with `avecActivite`
    // false.
    o.presentation = Presentation::Activite;
    o.avecActivite = false;
    // The recapitulation merges services and domains, hence the empty first two parts of the key.
    // 0LAB joins AP's PEDA and SCIE lines, 250.125 + 40 = 290.125; 0SOR joins AP and VS, with a
    // budget of 300 + 500 = 800.
    verifier(dm->ConstruireRecapDomaineActivite(o),
             {{"N", "//0DEN", M("4000", "1500", "100", "1400", "200", "50", "2350")},
              {"N", "//0EQP", M("2000", "800", "0", "800", "0", "0", "1200")},
              {"N", "//0LAB", M("1000", "290.125", "0", "290.125", "30", "10", "669.875")},
              {"N", "//0SOR", M("800", "100", "20", "80", "120", "30", "570")},
              {"O", "//0DEN", M("300", "180", "0", "180", "0", "30", "90")}},
             cle);
    // A recapitulation by activity mixes services, and its service type is a single space, not an
    // empty string.
    EXPECT_EQ(dm->ConstruireRecapDomaineActivite(o).lignes[0].typeService, QStringLiteral(" "));
}

TEST_F(SituationDepenses, ElementFiltersKeepOnlyTheirLines) {
    struct Cas {
        const char* nom;
        Presentation presentation;
        Selection selection;
        // Service, domain and activity ids, in that order, with -1 for a level the presentation
        // does not use. The service id is SERVICES.SERVICE_ID (11), not the reference's id (1).
        TListObject element;
        const char* code;
        QStringList cles;  // service/domain/activity of the rows
    };
    // Text filters look at the code, not the label: "e" leaves out MOB although its label is
    // "Mobilier". Spaces around the text and its case are ignored, so " re " finds RESTO. Taken as
    // an SQL wildcard, "_" would match every domain instead of none. RESTO and the SRH line appear
    // twice because the key does not show the part: one row for the year, one for the reversal.
    const std::vector<Cas> cas = {
        {"one service", Presentation::Service, Selection::UnElement, {11, -1, -1}, "",
         {"AP/PEDA/0LAB", "AP/PEDA/0SOR", "AP/SCIE/0LAB"}},
        {"one budget line", Presentation::LigneBudgetaire, Selection::UnElement, {11, 100, 201}, "", {"AP/PEDA/0SOR"}},
        {"a line that moved only in the reversal", Presentation::LigneBudgetaire, Selection::UnElement, {13, 102, 202},
         "", {"SRH/RESTO/0DEN", "SRH/RESTO/0DEN"}},
        {"one domain", Presentation::Domaine, Selection::UnElement, {-1, 101, -1}, "", {"AP/SCIE/"}},
        {"domains starting with", Presentation::Domaine, Selection::CommencantPar, {}, " re ",
         {"SRH/RESTO/", "SRH/RESTO/"}},
        {"domains containing, in upper case", Presentation::Domaine, Selection::Contenant, {}, "e",
         {"AP/PEDA/", "VS/PEDA/", "SRH/RESTO/", "AP/SCIE/", "SRH/RESTO/"}},
        {"an underscore is no wildcard", Presentation::Domaine, Selection::Contenant, {}, "_", {}},
        {"activities containing", Presentation::Activite, Selection::Contenant, {}, "OS", {}},
        {"activities starting with", Presentation::Activite, Selection::CommencantPar, {}, "0s",
         {"AP//0SOR", "VS//0SOR"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        OptionsSituation o;
        o.presentation = c.presentation;
        o.selection = c.selection;
        o.element = c.element;
        o.code = QString::fromLatin1(c.code);
        // Goes through the general entry point, so the choice of situation from the presentation
        // is exercised along with the filter.
        const Situation s = dm->Construire(o);
        QStringList cles;
        for (const LigneSituation& l : s.lignes) cles << QStringList{l.scode, l.dcode, l.acode}.join(QLatin1Char('/'));
        EXPECT_EQ(cles, c.cles);
    }
}

// Only the establishment's expense elements are listed, each once: AP's revenue service adds no
// second entry, and the four lines sharing AP - PEDA - 0LAB give one.
TEST_F(SituationDepenses, ElementListsByPresentation) {
    const auto textes = [&](Presentation p) {
        QStringList t;
        for (const ElementSituation& e : dm->Elements(p)) t << e.texte;
        return t;
    };
    EXPECT_EQ(textes(Presentation::Service),
              (QStringList{"AP - Activités pédagogiques", "VS - Vie scolaire", "SRH - Restauration et hébergement",
                           "INV - Investissements"}));
    // Sorted by code, so INV comes before SRH and VS, unlike the service list, which follows
    // ORDRE.
    EXPECT_EQ(textes(Presentation::LigneBudgetaire),
              (QStringList{"AP - PEDA - 0LAB", "AP - PEDA - 0SOR", "AP - SCIE - 0LAB", "INV - MOB - 0EQP",
                           "SRH - RESTO - 0DEN", "VS - PEDA - 0SOR"}));
    EXPECT_EQ(textes(Presentation::Domaine),
              (QStringList{"MOB - Mobilier", "PEDA - Pédagogie", "RESTO - Restauration", "SCIE - Sciences"}));
    EXPECT_EQ(textes(Presentation::Activite),
              (QStringList{"0DEN - Denrées", "0EQP - Equipement", "0LAB - Laboratoires", "0SOR - Sorties"}));
    const auto lignes = dm->Elements(Presentation::LigneBudgetaire);
    // The ids have the shape the element filter takes, with -1 for the levels that do not apply.
    EXPECT_EQ(lignes[1].ids, (TListObject{11, 100, 201}));
    EXPECT_EQ(dm->Elements(Presentation::Domaine)[0].ids, (TListObject{-1, 103, -1}));
}

TEST_F(SituationDepenses, PendingDocumentChecks) {
    struct Cas {
        bool dao, appros, reimputations;
    };
    // Each kind of document is tried alone so that a check answering for another kind's documents
    // would show, then all three together.
    for (const Cas& c : {Cas{false, false, false}, Cas{true, false, false}, Cas{false, true, false},
                         Cas{false, false, true}, Cas{true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.dao << c.appros << c.reimputations);
        // Also empties the document tables: `EnAttente` inserts the same fixed ids on each pass.
        // The module is kept from one pass to the next, so its checks have to read the base again
        // on each call.
        CreerBudget();
        EnAttente(c.dao, c.appros, c.reimputations);
        EXPECT_EQ(dm->IsDAOenAttente(), c.dao);
        EXPECT_EQ(dm->ApproEnAttente(), c.appros);
        EXPECT_EQ(dm->ReImputNonEdit(), c.reimputations);
    }
    // What no longer waits: a confirmed reception, a validated or anticipated order, a series that
    // creates no commitments, a re-imputation with a number or a certificate, another establishment's.
    CreerBudget();
    auto& c = Base();
    c.Execute("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME) VALUES (1, '0750001A', 'O'), "
              "(2, '0750002B', 'N')");
    c.Execute("INSERT INTO DAO (DAO_ID, RECEPTION_ID) VALUES (1, 1), (2, 2)");
    c.Execute("INSERT INTO SERIES (SERIE_ID, ETABLISSEMENT_ID, ENGAGEMENT) VALUES (1, '0750001A', 'O'), "
              "(2, '0750001A', 'N'), (3, '0750002B', 'O')");
    // Each order misses a single condition: the first is confirmed, the second has ANTICIPE other
    // than 'N', the third belongs to a series without commitments, the fourth to the other
    // establishment.
    c.Execute("INSERT INTO APPROVISIONNEMENTS (APPROVISIONNEMENT_ID, SERIE_ID, ANTICIPE, CONFIRME) VALUES "
              "(1, 1, 'N', 'O'), (2, 1, 'R', 'N'), (3, 2, 'N', 'N'), (4, 3, 'N', 'N')");
    c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID) VALUES (1, '0750001A'), (2, '0750002B')");
    c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID) VALUES (1, 1), (2, 2)");
    // The fourth row has neither number nor certificate and its ETAB_ID is 1, but it points to no
    // liquidation; it must not count either.
    c.Execute("INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, LIQUIDATION_IMPUTATION_ID, NUMERO, "
              "CERTIFICAT_REIMPUTATION_ID) VALUES (1, 1, 1, 7, NULL), (2, 1, 1, NULL, 3), (3, 2, 2, NULL, NULL), "
              "(4, 1, NULL, NULL, NULL)");
    EXPECT_FALSE(dm->IsDAOenAttente());
    EXPECT_FALSE(dm->ApproEnAttente());
    EXPECT_FALSE(dm->ReImputNonEdit());
}

TEST_F(SituationDepenses, AFailedReadIsLoggedAndRaised) {
    std::vector<QString> journal;
    // Records each entry as level|text|detail, the form the assertions below rely on.
    state->dm->SetLog([&](char niveau, const QString& texte, const QString& detail) {
        journal.push_back(QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail);
    });
    // Renaming a table the check reads makes its query fail. It takes the administrator's
    // connection, apart from the one the module uses.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE SERIES TO SERIES_ABSENTE");
    EXPECT_ANY_THROW(dm->ApproEnAttente());
    // Must run before any assertion that can leave the test: the next SetUp deletes from SERIES
    // and would fail without it. EXPECT_ANY_THROW catches the exception, so this line is reached
    // whether or not the call throws.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE SERIES_ABSENTE TO SERIES");
    // One failure, one entry: the error must not be logged again on its way up. It also guards the
    // indexing below.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_TRUE(journal[0].startsWith(QStringLiteral("E|PILVO : Erreur à la lecture des Approvisionnements|")));
    // The detail ends with the name of the failing operation; whatever stands between the prefix
    // and this ending is not compared.
    EXPECT_TRUE(journal[0].endsWith(QStringLiteral(" TfrmSituationDepensesEngagees.ApproEnAttente")));
}

}  // namespace
