// The budget-line picker's database layer on the fixture budget: what each row offers under the
// user's restrictions, the budget, the reserve letters, the compatibility table and the refused
// pairs; the program's order of codes; typed codes; the selection record; the list of budget lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "budget_fixture.h"
#include "db/testing/printers.h"
#include "pilvo/budget/code_order.h"
#include "pilvo/budget/picker_model.h"

using namespace qor::pilvo::budget;

using namespace qor;
using namespace qor::pilvo;

namespace {

class Choix : public ::testing::Test {
  protected:
    std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    std::unique_ptr<TChoixImputations> m;

    void SetUp() override { budget_test::CreerBudget(*c); }
    TChoixImputations& charger(TSide side = sDepense, bool comptes = false, TTypeImputation type = tiMulti) {
        m = std::make_unique<TChoixImputations>(*c);
        m->utilisation = side;
        m->afficheCompte = comptes;
        m->typeImputation = type;
        m->avecCouples = true;
        m->etabId = budget_test::kEtab;
        return *m;
    }
    QStringList codes(NiveauImputation n, bool budgetExige = true) {
        QStringList r;
        for (const auto& l : m->Offerts(n, budgetExige)) r << m->Element(n, l.index).Code;
        return r;
    }
    LigneOfferte choisir(NiveauImputation n, const QString& code, bool budgetExige = true) {
        const auto lignes = m->Offerts(n, budgetExige);
        const int i = TChoixImputations::ResoudreCode(lignes, *m, n, code);
        EXPECT_GE(i, 0) << code.toStdString();
        if (i < 0) return {};
        m->Choisir(n, &lignes[i]);
        return lignes[i];
    }
};

TEST_F(Choix, RestrictedUserIsOfferedOnlyHisServicesDomainsAndActivities) {
    c->Execute("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 1)");  // AP's reference
    c->Execute("INSERT INTO PROFILS_POUR_DOMAINES (RESTRICTION_DOMAINE_ID, DOMAINE_ID) VALUES (8, 100)");
    c->Execute("INSERT INTO PROFILS_POUR_ACTIVITES (RESTRICTION_ACTIVITE_ID, ACTIVITE_ID) VALUES (9, 203)");
    auto& x = charger();
    x.restrictionServiceId = 7;
    x.restrictionDomaineId = 8;
    x.restrictionActiviteId = 9;
    x.Charger(true);
    EXPECT_EQ(codes(nvService, false), QStringList({"AP"}));
    choisir(nvService, "AP");
    EXPECT_EQ(codes(nvDomaine, false), QStringList({"PEDA"}));
    choisir(nvDomaine, "PEDA");
    EXPECT_EQ(codes(nvActivite, false), QStringList({"12SOR"}));
    // The list of budget lines holds only what the restrictions let through.
    const auto grille = x.Grille(false);
    ASSERT_EQ(grille.size(), 1u);
    EXPECT_EQ(grille[0].grille->CodeActivite, "12SOR");

    // Without restriction everything is offered.
    charger().Charger(true);
    EXPECT_EQ(codes(nvService, false), QStringList({"AP", "INV", "SRH"}));
}

TEST_F(Choix, BudgetRequiredOffersOnlyLevelsWithValidLines) {
    charger().Charger(true);
    EXPECT_EQ(codes(nvService), QStringList({"AP", "INV", "SRH"}));  // every service of the establishment
    choisir(nvService, "AP");
    EXPECT_EQ(codes(nvDomaine), QStringList({"PEDA"}));  // EPS's only line is not valid
    EXPECT_EQ(codes(nvDomaine, false), QStringList({"EPS", "ÉTUDE", "EXAM", "PEDA", "RESTO"}));
}

TEST_F(Choix, ActivityOverTwoAccountsIsOfferedOnceWithItsSummedCredit) {
    charger().Charger(true);
    choisir(nvService, "AP");
    choisir(nvDomaine, "PEDA");
    const auto lignes = m->Offerts(nvActivite, true);
    ASSERT_EQ(codes(nvActivite), QStringList({"12SOR", "13LAB"}));
    const auto& lab = lignes[1];
    EXPECT_EQ(lab.item.Dispo, Currency::fromUnits(1335));
    EXPECT_EQ(lab.item.ImputationId, 1);
    EXPECT_EQ(lab.texte, "13LAB - Laboratoires");
    const auto montant = m->Choisir(nvActivite, &lab);
    ASSERT_TRUE(montant.has_value());
    EXPECT_EQ(*montant, Currency::fromUnits(1335));
    EXPECT_EQ(m->Imputation().ImputationId, 1);
    EXPECT_EQ(m->Imputation().ServiceId, 10);
    EXPECT_EQ(m->Imputation().DomaineId, 100);
    EXPECT_EQ(m->Imputation().ActiviteId, 200);
    EXPECT_EQ(m->Imputation().Dispo, Currency::fromUnits(1335));
    m->Vider(nvService);
    EXPECT_EQ(m->Imputation().ServiceId, -1);
    EXPECT_EQ(m->Imputation().ImputationId, -1);
}

TEST_F(Choix, SingleLineWithAccountsGivesEachAccountItsLine) {
    charger(sDepense, true, tiMono).Charger(true);
    choisir(nvService, "AP");
    choisir(nvDomaine, "PEDA");
    choisir(nvActivite, "13LAB");
    EXPECT_EQ(m->Imputation().ImputationId, -1);  // the account decides
    const auto compte = choisir(nvCompte, "6011");
    EXPECT_EQ(m->Imputation().ImputationId, 2);
    EXPECT_EQ(m->Imputation().CompteId, 1001);
    EXPECT_EQ(compte.item.Dispo, Currency::fromUnits(500));
}

TEST_F(Choix, ReserveLettersAndCompatibilityDecideWhatIsOffered) {
    charger(sDepense, true, tiMono).Charger(true);
    choisir(nvService, "SRH");
    // RESTO is reserved "O": with the activity 0DENR chosen it needs RESTO|0DENR|_| in the table.
    choisir(nvDomaine, "RESTO", false);
    EXPECT_EQ(codes(nvActivite, false), QStringList({"0CINT", "0DENR"}));  // only the compatible ones
    choisir(nvActivite, "0DENR", false);
    EXPECT_EQ(codes(nvCompte, false), QStringList({"6011"}));
    // A domain reserved "N" is refused as soon as the chosen activity's reserve is not "N".
    EXPECT_FALSE(codes(nvDomaine, false).contains("PEDA"));
    EXPECT_TRUE(codes(nvDomaine, false).contains("RESTO"));

    // Account prefixes are tried from four characters down: "60" lets 6011 and 6068 through for PEDA/13LAB.
    EXPECT_TRUE(m->TestDac("PEDA", "13LAB", "6011", doComptes));
    EXPECT_FALSE(m->TestDac("PEDA", "13LAB", "6588", doComptes));
    EXPECT_TRUE(m->TestDac("_", "_", "6588", doComptes));
}

TEST_F(Choix, ServiceTypeNarrowsTheAccountsAndPairsRemoveDomains) {
    c->Execute("INSERT INTO SERVICES_DOMAINES (SERVICE_CODE, DOMAINE_CODE) VALUES ('AP', 'EXAM')");
    charger(sDepense, true, tiMono).Charger(true);
    choisir(nvService, "INV", false);
    EXPECT_EQ(codes(nvCompte, false), QStringList({"2184"}));  // capital operations only
    m->Vider(nvService);
    choisir(nvService, "AP", false);
    EXPECT_FALSE(codes(nvCompte, false).contains("2184"));
    EXPECT_FALSE(codes(nvDomaine, false).contains("EXAM"));
    c->Execute("UPDATE SERVICES_REFERENCES SET TYPE_SERVICE = 'X' WHERE SERVICE_REFERENCE_ID = 1");
    charger(sDepense, true, tiMono).Charger(true);
    choisir(nvService, "AP", false);
    EXPECT_TRUE(codes(nvCompte, false).isEmpty());
}

TEST_F(Choix, CodesAreOrderedAndTypedCodesResolvedByTheProgramsFolding) {
    // The server's collation would put the lower-case code elsewhere under a binary collation.
    c->Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE) VALUES "
               "(105, '0759001X', 'atelier', 'Ateliers', 'N'), (106, '0759001X', 'ÉCO', 'Économie', 'N')");
    charger().Charger(true);
    choisir(nvService, "AP");
    EXPECT_EQ(codes(nvDomaine, false), QStringList({"atelier", "ÉCO", "EPS", "ÉTUDE", "EXAM", "PEDA", "RESTO"}));
    const auto lignes = m->Offerts(nvDomaine, false);
    struct Cas {
        const char* saisi;
        const char* attendu;
    };
    const Cas cas[] = {{"etude", "ÉTUDE"}, {"ETU", "ÉTUDE"}, {"eco", "ÉCO"}, {"ATEL", "atelier"}, {"e", "ÉCO"}, {"PEDA", "PEDA"}};
    for (const Cas& k : cas) {
        const int i = TChoixImputations::ResoudreCode(lignes, *m, nvDomaine, k.saisi);
        ASSERT_GE(i, 0) << k.saisi;
        EXPECT_EQ(m->Element(nvDomaine, lignes[i].index).Code, k.attendu) << k.saisi;
    }
    EXPECT_EQ(TChoixImputations::ResoudreCode(lignes, *m, nvDomaine, "ZZ"), -1);
}

// The budget read as lines and summed in the program gives the entries of the four-kind query.
TEST_F(Choix, LinesSummedInTheProgramMatchTheFourKindQuery) {
    c->Execute("UPDATE IMPUTATIONS SET VALIDE = 'N' WHERE IMPUTATION_ID = 3");
    c->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) "
               "VALUES (8, 10, NULL, 203, 1000, 70)");
    struct Config {
        TSide side;
        bool comptes;
        TTypeImputation type;
    };
    for (const Config k : {Config{sDepense, false, tiMulti}, Config{sDepense, true, tiMono}, Config{sRecette, true, tiMono}}) {
        auto etat = [&](bool requeteDuDocument) {
            auto& x = charger(k.side, k.comptes, k.type);
            if (requeteDuDocument) x.budgetSQL = x.BudgetSQLDefaut();
            x.Charger(true);
            QStringList r;
            for (NiveauImputation n : {nvService, nvDomaine, nvActivite, nvCompte}) {
                for (const auto& l : x.Offerts(n, true))
                    r << l.texte + QStringLiteral(" %1 %2").arg(l.item.ImputationId).arg(l.item.Dispo.toString(2));
                const auto lignes = x.Offerts(n, true);
                if (!lignes.empty()) x.Choisir(n, &lignes.front());
            }
            for (const auto& g : x.Grille(false))
                r << g.cle + QStringLiteral(" %1 %2").arg(g.dispo.toString(2)).arg(g.grille->Budgetise.toString(2));
            return r;
        };
        const QStringList programme = etat(false);
        EXPECT_FALSE(programme.isEmpty());
        EXPECT_EQ(programme, etat(true)) << k.side << k.comptes;
    }
}

TEST(OrdreDesCodes, FoldingAndTypedCharacters) {
    EXPECT_EQ(PlierCode("àéîõüçñÿÆø"), "AEIOUCNYAO");
    EXPECT_LT(ComparerCodes("EPS", "ÉTUDE"), 0);
    EXPECT_LT(ComparerCodes("ÉTUDE", "EXAM"), 0);
    EXPECT_LT(ComparerCodes("ETUDE", "ÉTUDE"), 0);  // equal folded: raw order, so the order is total
    EXPECT_LT(ComparerCodes("S|", "S|D|"), 0);

    struct Cas {
        QChar tape;
        QString futur;
        bool prefixe;
        RegleSaisieCode regle;
        QChar attendu;
    };
    const RegleSaisieCode fermee{0, false, true}, activite{9, true, true}, libre{6, false, false};
    const Cas cas[] = {
        {u'x', "AX", true, fermee, u'x'},         // an item begins with it: unchanged
        {u'x', "AX", false, fermee, QChar()},     // leads away from every item with MaxLen 0
        {u'é', "1E", false, activite, u'E'},      // folded in a restricting picker
        {u'%', "1%", false, activite, QChar()},   // not a code character
        {u'a', "3A", false, activite, QChar()},   // a new activity begins with 0, 1 or 2
        {u'a', "2A", false, activite, u'A'},
        {u'é', "É", false, libre, QChar(0xC9)},   // other pickers only upper-case
        {u'a', "ABCDEFG", false, libre, QChar()},  // longer than MaxLen
    };
    for (const Cas& k : cas) EXPECT_EQ(FiltrerCaractere(k.tape, k.futur, k.prefixe, k.regle), k.attendu) << k.futur.toStdString();
}

TEST_F(Choix, RevenueSideKeysHaveAccountsAndMissingDomains) {
    charger(sRecette).Charger(true);
    const auto grille = m->Grille(false);
    QStringList cles;
    for (const auto& g : grille) cles << g.cle;
    EXPECT_EQ(cles, QStringList({"AP|PEDA|13LAB|7067|", "AP|_|_|7067|"}));
    ASSERT_EQ(grille.size(), 2u);
    const auto sansDomaine = std::find_if(grille.begin(), grille.end(),
                                          [](const LigneGrille& g) { return g.grille->CodeDomaine.isEmpty(); });
    ASSERT_NE(sansDomaine, grille.end());
    EXPECT_EQ(sansDomaine->dispo, Currency::fromUnits(50));
    EXPECT_EQ(sansDomaine->grille->NumeroCompte, "7067");
    // The revenue line to recover subtracts the revenue in course.
    choisir(nvService, "AP", false);
    choisir(nvDomaine, "PEDA", false);
    choisir(nvActivite, "13LAB", false);
    const auto compte = choisir(nvCompte, "7067", false);
    EXPECT_EQ(compte.item.Dispo, Currency::fromUnits(660));
    EXPECT_EQ(m->Imputation().ImputationId, 6);
    EXPECT_EQ(m->Imputation().Dispo, Currency::fromUnits(660));
}

}  // namespace
