// The order dialog's and the line dialog's checks against the base: each refusal in its order with its
// message and field, the cases that must pass (an order taken away needs no delivery point, a nil order
// in a series without commitment), the totals to the cent and the date rules of anticipated orders.
#include <gtest/gtest.h>

#include <functional>

#include "pilvo/supply_orders/order_checks.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

// Checks an order entry, its article lines, its totals and its dates against literal expected
// messages, fields and amounts. The fixture seeds the base and builds one entry that passes, and a
// table of cases then spoils or adjusts that entry one point at a time. The entry reaches its
// articles, budget lines and split through pointers to the fixture's members, so a change to those
// members is what the check sees. The line, total and date tests at the end use neither the
// fixture nor the base.
class OrderChecks : public ::testing::Test {
  public:
    // The table test also calls this for each case, on the same fixture object, so whatever a case
    // may have changed has to be set again here: the split is emptied and the entry replaced whole
    // before it is filled. The base is seeded before the program state is created, and the module
    // comes after the state it is built on.
    void SetUp() override {
        SemerApprovisionnements(base());
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<Tdmapprovisionnement>(*state->dm, state->Context());
        split.Clear();
        s = SaisieAppro{};
        imputations = std::make_unique<budget::TImputationList>(state->dm->MyConnection());
        imputations->serieId = 68001;
        // The budget line of 32.40 equals the one article, 2 × 16.20 with no discount and no tax,
        // so the totals agree to the cent until a case moves one of them.
        ligne("AP", "0LAB", "32.40");
        articles = {Article("Cahier", "2", "16.20", "0", "0")};
        s.serieId = 68001;
        s.fournisseurId = 68001;
        s.destinataire = true;
        s.pointLivraison = true;
        // The entry holds addresses, not copies. A case may assign new contents to the articles
        // and the check will read them, but the budget list is a new object after each SetUp and
        // its pointer must be taken again.
        s.articles = &articles;
        s.imputations = imputations.get();
    }
    // Released in reverse order of creation, since the list and the module were built on the
    // state's connection. Resetting an empty pointer does nothing, so a second call after the
    // table's last case is harmless.
    void TearDown() override {
        imputations.reset();
        dm.reset();
        state.reset();
    }
    void ligne(const char* service, const char* activite, const char* m) {
        auto& l = imputations->AddLigne();
        l.SetImputationId(68001);
        l.SetMontant(montant(m));
        l.codeService = QString::fromLatin1(service);
        l.codeDomaine = QStringLiteral("PEDA");
        l.codeActivite = QString::fromLatin1(activite);
    }
    // These members are public because the table's lambdas reach them through an OrderChecks
    // reference, which protected access would refuse from the derived test class.
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<Tdmapprovisionnement> dm;
    std::unique_ptr<budget::TImputationList> imputations;
    std::vector<TLigneArticle> articles;
    market::TAffectationMarche split;
    SaisieAppro s;
};

}  // namespace

TEST_F(OrderChecks, EachRefusalInTheDialogsOrderWithItsMessageAndField) {
    struct Cas {
        const char* nom;
        // Receives the fixture when the case runs, after SetUp, so it works on the objects just
        // built and not on those present when the table was written.
        std::function<void(OrderChecks&)> changer;
        const char* message;  // nullptr: accepted
        ChampAppro focus;
    };
    const std::vector<Cas> cas{
        {"accepted as entered", [](OrderChecks&) {}, nullptr, ChampAppro::Aucun},
        {"model asked, none chosen", [](OrderChecks& t) { t.s.depuisModele = true; },
         "Vous devez sélectionner un modèle.", ChampAppro::Modele},
        {"no series", [](OrderChecks& t) { t.s.serieId = -1; }, "Vous devez sélectionner une série.", ChampAppro::Serie},
        {"no supplier, no recipient: the supplier first",
         [](OrderChecks& t) {
             t.s.fournisseurId = -1;
             t.s.destinataire = false;
         },
         "Vous devez choisir un fournisseur.", ChampAppro::Fournisseur},
        {"no recipient", [](OrderChecks& t) { t.s.destinataire = false; }, "Vous devez sélectionner un destinataire.",
         ChampAppro::Destinataire},
        {"order form without delivery point", [](OrderChecks& t) { t.s.pointLivraison = false; },
         "Vous devez sélectionner un point de livraison.", ChampAppro::PointLivraison},
        {"taken away: no delivery point needed",
         [](OrderChecks& t) {
             // The same missing delivery point is refused in the case above; the flag alone lifts
             // the requirement.
             t.s.pointLivraison = false;
             t.s.emporte = true;
         },
         nullptr, ChampAppro::Aucun},
        {"no order form: no delivery point needed",
         [](OrderChecks& t) {
             t.s.pointLivraison = false;
             t.s.avecBon = false;
         },
         nullptr, ChampAppro::Aucun},
        {"without imputation and no special operation", [](OrderChecks& t) { t.s.sansImputation = true; },
         "Vous devez sélectionner une opération particulière.", ChampAppro::Operation},
        {"without imputation with its operation: no line needed",
         [](OrderChecks& t) {
             t.s.sansImputation = true;
             t.s.operation = true;
             // The emptied list would otherwise be refused for want of a budget line, so
             // acceptance shows that the lines are not asked for here.
             t.imputations->Clear();
         },
         nullptr, ChampAppro::Aucun},
        {"no article", [](OrderChecks& t) { t.articles.clear(); }, "Vous devez préciser au moins un article.",
         ChampAppro::Articles},
        {"anticipated with an article the catalogue does not hold", [](OrderChecks& t) { t.s.anticipe = true; },
         "Pour un approvisionnement anticipé, les articles saisis doivent être conservés.", ChampAppro::Articles},
        {"nil order in a series with commitment",
         [](OrderChecks& t) {
             // 0 × 16.20 gives a nil order. The budget lines are cleared as well, and the message
             // expected is still the one on the amount, so that check comes before the one for a
             // missing line.
             t.articles = {Article("Cahier", "0", "16.20", "0", "0")};
             t.imputations->Clear();
         },
         "Pour une série avec engagement, le montant d'un approvisionnement ne peut être nul.", ChampAppro::Articles},
        {"nil order in a series without commitment",
         [](OrderChecks& t) {
             t.s.serieId = 68002;
             // A discount of 100 % brings 2 × 16.20 down to 0.00. The budget line of 32.40 is
             // still in the list, yet it is not compared because the order is without imputation.
             t.articles = {Article("Cahier", "2", "16.20", "100", "0")};
             t.s.sansImputation = true;
             t.s.operation = true;
         },
         nullptr, ChampAppro::Aucun},
        {"split short of the order by a cent",
         [](OrderChecks& t) {
             t.s.marche = true;
             // The budget line still totals 32.40, so only the split, at 32.39, disagrees with the
             // order.
             t.split.Ajouter().SetMontant(montant("32.39"));
             t.s.split = &t.split;
         },
         "Le total des affectations de marché est différent du montant de l'approvisionnement", ChampAppro::Articles},
        {"split equal to the order",
         [](OrderChecks& t) {
             t.s.marche = true;
             t.split.Ajouter().SetMontant(montant("32.40"));
             t.s.split = &t.split;
         },
         nullptr, ChampAppro::Aucun},
        {"awaiting mode: the split is not compared",
         [](OrderChecks& t) {
             t.s.marche = true;
             t.s.attente = true;
             // The split is empty after SetUp, a total of 0 against 32.40, which would be refused
             // outside the awaiting mode.
             t.s.split = &t.split;
         },
         nullptr, ChampAppro::Aucun},
        {"no imputation line", [](OrderChecks& t) { t.imputations->Clear(); },
         "Vous devez saisir au moins une ligne d'imputation budgétaire.", ChampAppro::Imputations},
        {"awaiting mode, a service the series does not allow",
         [](OrderChecks& t) {
             // The awaiting mode leaves out the split comparison but not the control of the
             // services.
             t.s.attente = true;
             t.imputations->GetLigne(0).codeService = QStringLiteral("VS");
         },
         "Il existe un service non autorisé dans les imputations.", ChampAppro::Imputations},
        {"imputations short of the order by a cent",
         [](OrderChecks& t) { t.imputations->GetLigne(0).SetMontant(montant("32.39")); },
         "Le total des imputations est différent du montant de l'approvisionnement", ChampAppro::Imputations},
        {"0CINT on one line of two",
         [](OrderChecks& t) {
             // 30.00 + 2.40 keeps the total at 32.40, so only the mix of 0LAB and 0CINT can cause
             // the refusal.
             t.imputations->GetLigne(0).SetMontant(montant("30.00"));
             t.ligne("AP", "0CINT", "2.40");
         },
         "Pour un même approvisionnement, dès lors que l'activité 0CINT est utilisée pour une ligne, elle doit "
         "l'être pour toutes les lignes de l'approvisionnement.",
         ChampAppro::Imputations},
        {"0CINT on both lines",
         [](OrderChecks& t) {
             t.imputations->GetLigne(0).SetMontant(montant("30.00"));
             // The two codes differ in their ending and share the beginning 0CINT; such a pair is
             // accepted on one order.
             t.imputations->GetLigne(0).codeActivite = QStringLiteral("0CINT1");
             t.ligne("AP", "0CINT2", "2.40");
         },
         nullptr, ChampAppro::Aucun},
    };
    for (const Cas& c : cas) {
        SetUp();
        c.changer(*this);
        const ControleAppro r = ControlerSaisieAppro(*dm, state->dm->MyConnection(), s);
        // A null expected message stands for an empty one, which is how acceptance is reported.
        // EXPECT lets the remaining cases run after a failure, hence the case name in the output.
        EXPECT_EQ(r.message, c.message ? QString::fromUtf8(c.message) : QString()) << c.nom;
        EXPECT_EQ(r.focus, c.focus) << c.nom;
        TearDown();
    }
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS")), 0) << "a check stores nothing";
}

// An anticipated order's article must match one catalogue row by its label exactly.
TEST_F(OrderChecks, AnAnticipatedOrdersArticleFoundInTheCatalogueIsAccepted) {
    // The entry is the one refused as anticipated in the table; this row, with the same label, is
    // the only difference.
    base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, LIBELLE, REFERENCE, PRIX_UNITAIRE) VALUES (68001, 'Cahier', "
                   "'C1', 16.20)");
    s.anticipe = true;
    EXPECT_TRUE(ControlerSaisieAppro(*dm, state->dm->MyConnection(), s).Accepte());
}

TEST(OrderLineChecks, EachRefusalInOrder) {
    struct Cas {
        const char* nom;
        SaisieLigneArticle s;
        const char* message;
    };
    // Arguments run label, unit price, quantity, discount, keep flag, reference.
    auto c = [](const char* article, const char* prix, const char* q, const char* remise, bool garder,
                const char* ref) {
        return SaisieLigneArticle{QString::fromUtf8(article), montant(prix), montant(q), montant(remise), garder,
                                  QString::fromLatin1(ref)};
    };
    // Rows with several faults fix the order of the checks: the blank article also has a negative
    // price, a negative quantity, a discount of 200 and no reference, and only the article is
    // reported. Spaces alone count as blank, for the label as for the reference. The discount's
    // bounds are tried on both sides: 100 passes, 100.01 and -0.01 do not.
    const std::vector<Cas> cas{
        {"free article not kept", c("Ramette", "4.5", "10", "0", false, ""), nullptr},
        {"blank article", c("   ", "-1", "-1", "200", true, ""), "Vous devez préciser un article."},
        {"negative price", c("Ramette", "-0.01", "-1", "0", false, ""), "Le prix unitaire ne peut pas être négatif."},
        {"negative quantity", c("Ramette", "0", "-1", "0", false, ""), "La quantité ne peut pas être négative."},
        {"kept without reference", c("Ramette", "1", "1", "0", true, "  "),
         "La référence est obligatoire pour les articles à conserver."},
        {"kept with reference", c("Ramette", "1", "1", "0", true, "R80"), nullptr},
        {"discount 100", c("Ramette", "1", "1", "100", false, ""), nullptr},
        {"discount 100.01", c("Ramette", "1", "1", "100.01", false, ""), "La remise doit être comprise entre 0 et 100."},
        {"discount below 0", c("Ramette", "1", "1", "-0.01", false, ""), "La remise doit être comprise entre 0 et 100."},
    };
    for (const Cas& k : cas)
        EXPECT_EQ(ControlerLigneArticle(k.s).message, k.message ? QString::fromUtf8(k.message) : QString()) << k.nom;
    // The limit itself passes: exactly 100 gives an empty string, and the message starts at
    // 100.01.
    EXPECT_EQ(ControlerTauxLigne(montant("100")), QString());
    EXPECT_EQ(ControlerTauxLigne(montant("100.01")), QStringLiteral("Le taux doit être inférieur à 100."));
}

TEST(OrderTotals, LinesRoundedOneByOneThenSummed) {
    // 3 × 0.335 = 1.005 → 1.01 HT (half away from zero); at 20 % 1.206 → 1.21 TTC. Twice: 2.02 / 2.42 / 0.40.
    const std::vector<TLigneArticle> l{Article("A", "3", "0.335", "0", "20"), Article("B", "3", "0.335", "0", "20")};
    // Summing before rounding would give 2.01 and 2.41, so these figures tell the two methods
    // apart.
    const TTotauxAppro t = CalculerTotauxAppro(l, 2);
    EXPECT_EQ(t.ht, montant("2.02"));
    EXPECT_EQ(t.ttc, montant("2.42"));
    EXPECT_EQ(t.tva, montant("0.40"));
    // A full discount leaves nothing to tax, whatever the rate.
    EXPECT_EQ(TotalTTCLigne(montant("7"), montant("12.5"), montant("100"), montant("20"), 2), Currency());
    // 2 × 16.20 = 32.40, less 10 % is 29.16, plus 5.5 % is 30.7638, rounded to 30.76.
    EXPECT_EQ(TotalTTCLigne(montant("2"), montant("16.20"), montant("10"), montant("5.5"), 2), montant("30.76"));
    EXPECT_EQ(TotalTTCLigne(montant("1"), montant("10"), montant("0"), montant("0"), 0), montant("10"));
}

TEST(OrderDates, TheLastDayMakesEveryNewOrderAnticipatedAndDecemberOffersIt) {
    struct Cas {
        QDate jour;
        // The first two are inputs, the last two the expected answers.
        bool avecBon, transferes, dernier, offert;
    };
    // The days sit on either side of each limit: 30 and 31 December for the last day, 30 November
    // and 1 December for the offer. The two rows of 15 December show that a day within the period
    // is not enough: without an order form, or once the transfer flag is set, nothing is offered.
    const std::vector<Cas> cas{
        {QDate(2024, 12, 31), true, false, true, true},   {QDate(2024, 12, 30), true, false, false, true},
        {QDate(2024, 12, 1), true, false, false, true},   {QDate(2024, 11, 30), true, false, false, false},
        {QDate(2024, 12, 15), false, false, false, false}, {QDate(2024, 12, 15), true, true, false, false},
    };
    for (const Cas& c : cas) {
        // The last day depends on the date and the year alone, so the flags of the row play no
        // part here.
        EXPECT_EQ(EstDernierJourExercice(c.jour, 2024), c.dernier) << c.jour.toString().toStdString();
        EXPECT_EQ(AnticipeAutorise(c.avecBon, c.jour, 2024, c.transferes), c.offert) << c.jour.toString().toStdString();
    }
}
