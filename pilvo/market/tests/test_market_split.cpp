// A document's split: loading it from the document's rows (with or without the bounds of a source),
// copying and searching it, and the forecast-threshold control of its lines for a special and an
// ordinary user: who is asked, who is refused, what is remembered.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"
#include "pilvo/market/tests/market_fixture.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::market;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

Currency montant(const char* texte) { return *Currency::parse(QString::fromLatin1(texte)); }

// Rows as a document's split reads them: nomenclature, heading, procedure, flag (padded), amount.
std::unique_ptr<db::Query> lignes(const char* sql) { return db::OpenStatement(base(), QString::fromLatin1(sql)); }

const char* kTroisLignes =
    "SELECT 11 AS Nomenclature_Marche_id, 1 AS Rubrique_marche_id, 1 AS Procedure_achat_id, 'O  ' AS EPCP, "
    "100.5 AS Montant UNION ALL SELECT 12, 2, 1, 'N', 20 UNION ALL SELECT 13, 2, 2, 'O', 7.25";

void ajouter(TAffectationMarche& a, std::int64_t rubrique, std::int64_t procedure, const char* epcp, const char* m) {
    TLigneAffectationMarche& l = a.Ajouter();
    l.SetRubriqueMarcheId(rubrique);
    l.SetProcedureAchatId(procedure);
    l.SetEPCP(QString::fromLatin1(epcp));
    l.SetMontant(montant(m));
}

}  // namespace

TEST(MarketSplit, LoadedFromTheCurrentRowWithoutBound) {
    auto q = lignes(kTroisLignes);
    q->Next();  // from the second row on
    TAffectationMarche a;
    ajouter(a, 9, 9, "O", "1");  // what was there goes
    a.ChargerDepuis(*q);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.GetLigne(0).NomenclatureMarcheId(), 12);
    EXPECT_EQ(a.GetLigne(1).EPCP(), QStringLiteral("O"));
    EXPECT_EQ(a.GetLigne(1).MontantReference(), montant("-1"));
    EXPECT_FALSE(a.GetLigne(1).DepassementAccepte());
    EXPECT_EQ(a.GetTotal(), montant("27.25"));
    q->First();
    a.ChargerDepuis(*q);
    EXPECT_EQ(a.GetLigne(0).EPCP(), QStringLiteral("O"));  // trailing blanks dropped
    EXPECT_EQ(a.ChercherLigne(2, 1, QStringLiteral("N")), 1);
    EXPECT_EQ(a.ChercherLigne(2, 1, QStringLiteral("O")), -1);
}

TEST(MarketSplit, BoundsComeFromTheReferenceAtTheSamePlace) {
    auto q = lignes(kTroisLignes);
    auto ref = lignes("SELECT 90 AS Montant UNION ALL SELECT 15");
    TAffectationMarche a;
    a.ChargerAvecReference(*q, *ref);
    ASSERT_EQ(a.Count(), 2);  // the shorter one ends it
    EXPECT_EQ(a.GetLigne(0).MontantReference(), montant("90"));
    EXPECT_EQ(a.GetLigne(1).MontantReference(), montant("15"));
    EXPECT_EQ(a.GetLigne(1).Montant(), montant("20"));
    EXPECT_EQ(a.GetTotalReference(), montant("105"));
    // One dataset for both: each line bounded by its own amount, every row read once.
    a.ChargerAvecReference(*q, *q);
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a.GetLigne(2).MontantReference(), montant("7.25"));

    TAffectationMarche copie;
    a.GetLigne(1).SetDepassementAccepte(true);
    copie.AjouterCopie(a);
    copie.AjouterCopie(a);
    ASSERT_EQ(copie.Count(), 6);
    for (int i : {1, 4}) {
        const TLigneAffectationMarche& l = copie.GetLigne(i);
        EXPECT_EQ(l.NomenclatureMarcheId(), 12);
        EXPECT_EQ(l.RubriqueMarcheId(), 2);
        EXPECT_EQ(l.ProcedureAchatId(), 1);
        EXPECT_EQ(l.EPCP(), QStringLiteral("N"));
        EXPECT_EQ(l.Montant(), montant("20"));
        EXPECT_EQ(l.MontantReference(), montant("20"));
        EXPECT_TRUE(l.DepassementAccepte());
    }
    TLigneAffectationMarche neuve;
    EXPECT_EQ(neuve.EPCP(), QString());
    EXPECT_EQ(neuve.MontantReference(), Currency());
}

namespace {

class Threshold : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        SemerMarche(base());
        SemerUtilisateursMarche(base());
        // 1 000 foreseen on FOUR1 x MAPA, 600 already committed: 400 left.
        base().Execute("UPDATE NOMENCLATURES_MARCHES SET ENGAGE_EPCP = 600 WHERE NOMENCLATURE_MARCHE_ID = 1");
        state = std::make_unique<ProgramState>();
    }
    void TearDown() override {
        dm.reset();
        user.reset();
        state.reset();
    }
    TdmAffectationMarche& module(int utilisateur) {
        user = UtilisateurMarche(utilisateur);
        SessionContext s = state->Context();
        s.user = user.get();
        dm = std::make_unique<TdmAffectationMarche>(*state->dm, s);
        return *dm;
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TUser> user;
    std::unique_ptr<TdmAffectationMarche> dm;
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
};

}  // namespace

// Per line: off the forecast, already accepted, within or at what is left, beyond it for either
// user and either answer.
TEST_F(Threshold, ControlOfOneLine) {
    const struct {
        int utilisateur;
        const char* epcp;
        const char* montant;
        bool accepte;
        int reponse;  // mrNone: no question expected
        bool passe;
        bool accepteApres;
        const char* message;
    } cas[] = {
        {4602, "N", "5000", false, mrNone, true, false, nullptr},
        {4602, "O", "5000", true, mrNone, true, true, nullptr},
        {4602, "O", "399.99", false, mrNone, true, false, nullptr},
        {4602, "O", "400", false, mrNone, true, false, nullptr},
        {4602, "O", "400.01", false, mrNone, false, false,
         "Vous n'êtes pas autorisé à dépasser le seuil prévu dans l'E.P.A. \r(rubrique : FOUR1 - Fournitures de "
         "bureau\r procédure : MAPA)"},
        {4601, "O", "400.01", false, mrOk, true, true,
         "ATTENTION :Dépassement du seuil prévu dans l'E.P.A. \rpour la rubrique : FOUR1 - Fournitures de bureau\ret "
         "la procédure : MAPA"},
        {4601, "O", "400.01", false, mrCancel, false, false, nullptr},
        {4601, "O", "400", false, mrNone, true, false, nullptr},
    };
    for (const auto& c : cas) {
        TdmAffectationMarche& m = module(c.utilisateur);
        box.Clear();
        if (c.reponse != mrNone) box.QueueAnswer(c.reponse);
        TLigneAffectationMarche l;
        l.SetRubriqueMarcheId(1);
        l.SetProcedureAchatId(1);
        l.SetEPCP(QString::fromLatin1(c.epcp));
        l.SetMontant(montant(c.montant));
        l.SetDepassementAccepte(c.accepte);
        EXPECT_EQ(l.ControleSeuil(m, QString(), -1), c.passe) << c.utilisateur << c.montant << c.reponse;
        EXPECT_EQ(l.DepassementAccepte(), c.accepteApres) << c.utilisateur << c.montant;
        const bool montre = c.message != nullptr || c.reponse != mrNone;
        EXPECT_EQ(box.Messages().size(), montre ? 1u : 0u) << c.utilisateur << c.montant;
        if (c.message != nullptr && !box.Messages().empty()) {
            EXPECT_EQ(box.Last().text, QString::fromUtf8(c.message));
        }
        if (c.reponse != mrNone && !box.Messages().empty()) {
            EXPECT_EQ(box.Last().buttons, (TMsgDlgButtons{mbOK, mbCancel}));
        }
    }
}

// A saved commitment that already holds 100 on the pair's forecast line: those 100 are given back
// before its new amount is compared.
TEST_F(Threshold, AModifiedDocumentGetsItsOwnAmountBack) {
    base().Execute("INSERT INTO ENGAGEMENT_SUR_MARCHE (ENGAGEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
                   "(55, 1, 'O', 100)");
    TdmAffectationMarche& m = module(4602);
    TLigneAffectationMarche l;
    l.SetRubriqueMarcheId(1);
    l.SetProcedureAchatId(1);
    l.SetEPCP(QStringLiteral("O"));
    l.SetMontant(montant("500"));
    EXPECT_TRUE(l.ControleSeuil(m, QStringLiteral("E"), 55));
    EXPECT_FALSE(l.ControleSeuil(m, QString(), -1));  // as a new document it is over
    // A pair outside the validated forecast has nothing: any positive amount is over.
    l.SetRubriqueMarcheId(2);
    l.SetMontant(montant("0.01"));
    EXPECT_FALSE(l.ControleSeuil(m, QStringLiteral("E"), 55));
}

// Two lines over: the special user confirms the first and cancels the second; the split is refused
// and the first line stays accepted (not asked again next time).
TEST_F(Threshold, SplitStopsAtTheFirstRefusal) {
    TdmAffectationMarche& m = module(4601);
    TAffectationMarche a;
    ajouter(a, 1, 1, "N", "9000");
    ajouter(a, 1, 1, "O", "450");
    base().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                   "PROCEDURE_ACHAT_ID) VALUES (2, '0750001A', 2, 1)");
    ajouter(a, 2, 1, "O", "1");
    ajouter(a, 2, 2, "O", "1");
    box.QueueAnswer(mrOk);
    box.QueueAnswer(mrCancel);
    EXPECT_FALSE(a.ControleSeuils(m, QString(), -1));
    EXPECT_EQ(box.Messages().size(), 2u);  // the fourth line is never reached
    EXPECT_TRUE(a.GetLigne(1).DepassementAccepte());
    EXPECT_FALSE(a.GetLigne(2).DepassementAccepte());
    box.Clear();
    box.QueueAnswer(mrOk);
    box.QueueAnswer(mrOk);
    EXPECT_TRUE(a.ControleSeuils(m, QString(), -1));
    EXPECT_EQ(box.Messages().size(), 2u);  // lines 3 and 4 only
    TAffectationMarche vide;
    EXPECT_TRUE(vide.ControleSeuils(m, QString(), -1));
}
