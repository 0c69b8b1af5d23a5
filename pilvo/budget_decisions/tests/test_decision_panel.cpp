// The imputation panel of decision lines as tables: the service list each rule letter, counterpart
// mode and existing-line rule gives; the exclusions of the nomenclature; the counterpart's domain
// and activity taken over by codes 21 and 33; the amount available at each level of the choice.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "pilvo/budget_decisions/decision_panel.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

TCodeOperation code(int id, char e, char r, bool existe, bool plus = false) {
    TCodeOperation c;
    c.CodeOperationID = id;
    c.ServiceEmetteur = QLatin1Char(e);
    c.ServiceRecepteur = QLatin1Char(r);
    c.EmettriceExiste = existe;
    c.EmetteurPlus = plus;
    c.Emettrice = c.Receptrice = true;
    return c;
}

// "CODE:ID" of each entry.
QString entrees(const TPanelComboBox& combo) {
    QStringList l;
    for (int i = 0; i < combo.Count(); ++i) l << combo.Codes.at(i) + QLatin1Char(':') + combo.IDs.at(i);
    return l.join(QLatin1Char(' '));
}

QString codes(const TPanelComboBox& combo) { return combo.Codes.join(QLatin1Char(' ')); }

class Panneau : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        CreerBudget(c());
        panel.SetConnection(&c());
    }
    void TearDown() override { state.reset(); }
    db::Connection& c() { return state->dm->MyConnection(); }
    void preparer(const TCodeOperation& k, TPanelLineSide ligne, TPanelSide side, int mode, std::int64_t contrepartie,
                  const TListeServices& emetteurs = {}, const TListeServices& recepteurs = {},
                  std::int64_t domaine = -1, std::int64_t activite = -1) {
        code_ = k;
        panel.Initialiser(kEtab, &code_, ligne, side, -1, 1, mode, contrepartie, domaine, activite, emetteurs, recepteurs);
    }
    std::unique_ptr<ProgramState> state;
    TDBPanelImputationDBM panel;
    TCodeOperation code_;
};

constexpr auto E = TPanelLineSide::tdsEmission;
constexpr auto R = TPanelLineSide::tdsReception;
constexpr auto D = TPanelSide::tdsDepenses;
constexpr auto N = TPanelSide::tdsNone;

TEST_F(Panneau, EachRuleLetterCounterpartModeAndExistingLineRuleOffersItsServices) {
    struct Cas {
        const char* nom;
        TPanelLineSide ligne;
        TPanelSide side;
        int mode;
        char e, r;
        bool existe;
        std::int64_t contrepartie;
        TListeServices emetteurs, recepteurs;
        const char* attendu;
        bool actif;
    };
    const Cas cas[] = {
        // Emitting lines without counterpart: the emitting letter.
        {"E T", E, D, 0, 'T', 'T', false, -1, {}, {}, "AP:10 MAG:13 VE:-1 SRH:11 OPC:12", true},
        {"E S", E, D, 0, 'S', 'T', false, -1, {}, {}, "MAG:13 SRH:11", true},
        {"E R", E, D, 0, 'R', 'T', false, -1, {}, {}, "SRH:11", false},
        {"E F (no emitting list)", E, D, 0, 'F', 'T', false, -1, {}, {}, "", true},
        {"E existing", E, D, 0, 'F', 'T', true, -1, {}, {}, "AP:10 MAG:13 SRH:11", true},
        // Emitting lines after a receiving line (mode 1) on SRH.
        {"E after R, M", E, D, 1, 'T', 'M', false, 11, {}, {11}, "SRH:11", false},
        {"E after R, M, existing", E, D, 1, 'T', 'M', true, 11, {}, {11}, "SRH:11", false},
        {"E after R, D", E, D, 1, 'T', 'D', false, 11, {}, {11}, "AP:10 AP:20 MAG:13 SRH:21 OPC:12", true},
        {"E after R, D, stock", E, D, 1, 'S', 'D', false, 11, {}, {11}, "MAG:13 SRH:21", true},
        {"E after R, D, existing", E, D, 1, 'T', 'D', true, 11, {}, {11}, "AP:10 MAG:13", true},
        {"E after R, other letter", E, D, 1, 'S', 'T', false, 11, {}, {11}, "MAG:13 SRH:11", true},
        // Emitting lines after an emitting line (mode 2) on AP.
        {"E after E, M", E, D, 2, 'T', 'M', false, 10, {10}, {}, "AP:10", false},
        {"E after E, M, existing", E, D, 2, 'T', 'M', true, 10, {10}, {}, "AP:10", false},
        // Receiving lines without counterpart: the receiving letter.
        {"R T", R, D, 0, 'F', 'T', false, -1, {}, {}, "AP:10 MAG:13 VE:-1 SRH:11 OPC:12", true},
        {"R S", R, D, 0, 'F', 'S', false, -1, {}, {}, "MAG:13 SRH:11", true},
        {"R R", R, D, 0, 'F', 'R', false, -1, {}, {}, "SRH:11", false},
        {"R F", R, D, 0, 'T', 'F', false, -1, {}, {}, "AP:10 MAG:13 VE:-1 SRH:11", true},
        {"R Z", R, D, 0, 'T', 'Z', false, -1, {}, {}, "OPC:12", true},
        {"R M after T", R, D, 0, 'T', 'M', false, -1, {}, {}, "AP:10 MAG:13 VE:-1 SRH:11 OPC:12", true},
        {"R M after S", R, D, 0, 'S', 'M', false, -1, {}, {}, "MAG:13 SRH:11", true},
        {"R D after T", R, D, 0, 'T', 'D', false, -1, {}, {}, "AP:10 MAG:13 VE:-1 SRH:11 OPC:12", true},
        {"R D after F (none)", R, D, 0, 'F', 'D', false, -1, {}, {}, "", true},
        {"R M existing", R, D, 0, 'T', 'M', true, -1, {}, {}, "AP:10 MAG:13 SRH:11", true},
        // Receiving lines after a receiving line (mode 1) on SRH.
        {"R after R, M", R, D, 1, 'T', 'M', false, 11, {}, {11}, "SRH:11", false},
        // Receiving lines after an emitting line (mode 2) on AP.
        {"R after E, M", R, D, 2, 'T', 'M', false, 10, {10}, {}, "AP:10", false},
        {"R after E, D", R, D, 2, 'T', 'D', false, 10, {10}, {}, "MAG:13 VE:-1 SRH:11 OPC:12", true},
        // Without a side, after an emitting line on AP's revenue service: AP's expense service.
        {"R after revenue E, M", R, N, 2, 'T', 'M', false, 20, {20}, {}, "AP:10", false},
    };
    for (const Cas& k : cas) {
        preparer(code(22, k.e, k.r, k.existe), k.ligne, k.side, k.mode, k.contrepartie, k.emetteurs, k.recepteurs);
        EXPECT_EQ(entrees(panel.Service), k.attendu) << k.nom;
        EXPECT_EQ(panel.Service.Enabled, k.actif) << k.nom;
        // A single entry is chosen at once and the domains follow.
        if (panel.Service.Count() == 1) {
            EXPECT_EQ(panel.Service.ItemIndex, 0) << k.nom;
            EXPECT_TRUE(panel.Domaine.Enabled) << k.nom;
        }
    }
}

TEST_F(Panneau, AReferenceServiceWithoutExpenseServiceIsOfferedToBeCreated) {
    db::Run(c(), "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (22, 4, 'R')");
    preparer(code(21, 'T', 'M', false), R, N, 2, 22, {22});
    EXPECT_EQ(entrees(panel.Service), "VE:-1");
    EXPECT_EQ(panel.Service.REF_ID(), "4");
    EXPECT_FALSE(panel.Service.Enabled);
    EXPECT_EQ(panel.GetUtilisation(QStringLiteral("D")), "D");
    // Nothing available on a service the establishment does not have yet.
    EXPECT_EQ(panel.CalculerDisponible(), Currency());
}

TEST_F(Panneau, Code32OffersNoSpecialOperationNorStockDomainOnReceivingLines) {
    preparer(code(22, 'T', 'T', false), R, D, 0, -1);
    ASSERT_TRUE(panel.ChoisirCode(panel.Service, QStringLiteral("AP")));
    EXPECT_EQ(codes(panel.Domaine), "OP-SPE PEDA RESTO VSTOCK");
    // The activities a special domain may not carry are left out once that domain is chosen.
    ASSERT_TRUE(panel.ChoisirCode(panel.Domaine, QStringLiteral("OP-SPE")));
    panel.DoActiviteEnter();
    EXPECT_EQ(codes(panel.Activite), "0CAP- 0CINT 0DENR 0STOC 12SOR");

    preparer(code(32, 'T', 'T', false), R, D, 0, -1);
    ASSERT_TRUE(panel.ChoisirCode(panel.Service, QStringLiteral("AP")));
    EXPECT_EQ(codes(panel.Domaine), "PEDA RESTO");
    // The shown label has no-break spaces around its hyphen; the code stays plain.
    EXPECT_EQ(panel.Domaine.Items.at(0), QStringLiteral("PEDA") + QChar(0xA0) + QStringLiteral("-") + QChar(0xA0) +
                                             QStringLiteral("Pédagogie"));
}

TEST_F(Panneau, Codes21And33StartWithTheEmittingLinesDomainAndActivity) {
    for (int id : {21, 33, 22}) {
        preparer(code(id, 'T', 'M', false), R, N, 2, 20, {20}, {}, 100, 200);
        EXPECT_EQ(panel.GetServiceCode(), "AP") << id;
        if (id == 22) {
            EXPECT_EQ(panel.Domaine.ItemIndex, -1) << id;
            continue;
        }
        EXPECT_EQ(panel.GetDomaineCode(), "PEDA") << id;
        EXPECT_EQ(panel.Activite.Code(), "13LAB") << id;
        EXPECT_EQ(panel.Montant(), m("900")) << id;
    }
}

TEST_F(Panneau, TheAvailableAmountCoversTheChosenLevelAndTheOperationsUnderWay) {
    preparer(code(22, 'T', 'T', false), R, D, 0, -1);
    ASSERT_TRUE(panel.ChoisirCode(panel.Service, QStringLiteral("AP")));
    // The whole service: lines 1, 2 and 6.
    EXPECT_EQ(panel.Montant(), m("1400"));
    ASSERT_TRUE(panel.ChoisirCode(panel.Domaine, QStringLiteral("PEDA")));
    EXPECT_EQ(panel.Montant(), m("1400"));
    ASSERT_TRUE(panel.ChoisirCode(panel.Activite, QStringLiteral("13LAB")));
    EXPECT_EQ(panel.Montant(), m("900"));

    // Two pending lines of one operation with the same amount, on two lines of the service, count
    // twice; a "P" emitting line raises its line; a decision refused by the authorities no longer
    // counts, one without a decision does.
    EcrireOperation(c(), 1, 1, 33, {{1, "E", "30"}, {2, "E", "30"}, {3, "R", "60"}});
    EcrireOperation(c(), 2, 2, 22, {{6, "E", "5"}});
    EcrireDBM(c(), 7, "V", QVariant(), "A", "R", "A");
    EcrireOperation(c(), 3, 3, 33, {{1, "E", "400"}}, 7);
    panel.MajDisponible();
    EXPECT_EQ(panel.Montant(), m("870"));
    panel.Taper(panel.Activite, QStringLiteral("zz"));
    EXPECT_EQ(panel.Montant(), m("1400") - m("60") + m("5"));
    // A service typed that matches nothing empties and disables the levels below; nothing available.
    panel.Taper(panel.Service, QStringLiteral("XYZ"));
    EXPECT_FALSE(panel.Domaine.Enabled);
    EXPECT_EQ(panel.Domaine.Count(), 0);
    EXPECT_EQ(panel.Montant(), Currency());
}

TEST_F(Panneau, ARevenueLineOnAnAccountTheEstablishmentLacksHasNothingAvailable) {
    TCodeOperation k = code(22, 'T', 'T', false);
    preparer(k, E, TPanelSide::tdsRecettes, 0, -1);
    ASSERT_TRUE(panel.ChoisirCode(panel.Service, QStringLiteral("AP")));
    ASSERT_TRUE(panel.Compte.Visible);
    panel.DoCompteEnter();
    // Operating revenue accounts: class 7 only.
    EXPECT_EQ(codes(panel.Compte), "7067 7441 7588");
    // The account alone: the service's line without domain nor activity on that account.
    ASSERT_TRUE(panel.ChoisirCode(panel.Compte, QStringLiteral("7588")));
    EXPECT_EQ(panel.Montant(), m("250"));
    ASSERT_TRUE(panel.ChoisirCode(panel.Compte, QStringLiteral("7441")));
    EXPECT_EQ(panel.Compte.ID(), "");
    EXPECT_EQ(panel.Compte.REF_ID(), "7441");
    EXPECT_EQ(panel.Montant(), Currency());
}

TEST(FiltreSaisie, DomainAndActivityKeys) {
    struct Cas {
        bool activite;
        char c;
        const char* avant;
        QChar attendu;
    };
    const Cas cas[] = {{false, 'x', "", QLatin1Char('X')}, {false, '*', "", QChar()},       {true, '9', "", QChar()},
                       {true, '1', "", QLatin1Char('1')},  {true, 'a', "0C", QLatin1Char('A')}, {true, '*', "0C", QChar()},
                       {false, '-', "OP", QLatin1Char('-')}};
    TDBPanelImputationDBM p;
    for (const Cas& k : cas)
        EXPECT_EQ(p.FiltrerCaractere(k.activite, QLatin1Char(k.c), QString::fromLatin1(k.avant), QString()), k.attendu)
            << k.c << " " << k.avant;
}

}  // namespace
