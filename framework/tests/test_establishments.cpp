// The current establishment (agency labels, budget annexes, unknown identifiers), the list of the
// establishments a user may reach (agencies first) and the deposit accounts.
#include <gtest/gtest.h>

#include "framework/deposit_accounts.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/data_module.h"
#include "platform/db/statement.h"
#include "framework/tests/rights_fixture.h"

using namespace qor;
using qor::testing::RightsFixture;

namespace {

// TEtablissement and TEtablissements are filled from a base loaded once per suite, through a main
// connection opened anew for each test. The tests reuse one TEtablissement for several Load calls,
// because what a second load resets or keeps is the behaviour at stake. Its callback records the
// identifier passed on by each load, and the scripted dialog holds the messages. TearDown
// withdraws the main connection before the fixture's own pointer closes it, so TdmModeleModule is
// not left pointing at a destroyed object.
class Establishments : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { RightsFixture::Load(); }
    void SetUp() override { connection = RightsFixture::UseMainConnection(); }
    void TearDown() override { TdmModeleModule::SetMainConnection(nullptr); }
    std::unique_ptr<db::Connection> connection;
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
};

// Reduces the list to its identifiers so that membership and order are compared at once.
QStringList ids(const TEtablissements& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list.Items(i).ETABLISSEMENT_ID;
    return out;
}

}  // namespace

TEST_F(Establishments, ListHoldsAgenciesFirstThenTheOthersKeptInGeneralAccounting) {
    TEtablissements list;
    list.Initialize(RightsFixture::kDupont);
    // 0750003C is not kept in general accounting; the second agency sorts before the attached ones.
    EXPECT_EQ(ids(list), (QStringList{QStringLiteral("0750001A"), QStringLiteral("0990001Z"),
                                      QStringLiteral("0750002B"), QStringLiteral("0750004D")}));
    // Dupont's list holds two agencies; the first of them is returned.
    EXPECT_EQ(list.GetAgence().ETABLISSEMENT_ID, QStringLiteral("0750001A"));
    ASSERT_NE(list.GetEtablissement(QStringLiteral("0750002B")), nullptr);
    EXPECT_EQ(list.GetEtablissement(QStringLiteral("0750002B"))->PATRONYME, QStringLiteral("COLLEGE BALZAC"));
    // An establishment left out by the accounting filter is reported as a null pointer, so callers
    // have to test the result.
    EXPECT_EQ(list.GetEtablissement(QStringLiteral("0750003C")), nullptr);
    // Positions count from 0: 2 is the third line, the first after the two agencies.
    EXPECT_EQ(list.LignesCombo().value(2), QStringLiteral("0750002B - COLLEGE BALZAC"));
    EXPECT_EQ(list.GetObjComboID(1)->ID(), QStringLiteral("0990001Z"));

    TEtablissements none;
    // An identifier well beyond the fixture's users, for whom nothing is found.
    none.Initialize(RightsFixture::kBudget + 100);
    EXPECT_EQ(none.Count(), 0);
    // With an empty list there is no agency to return a reference to, so the call throws.
    EXPECT_THROW(none.GetAgence(), EListError);
}

TEST_F(Establishments, AttachedEstablishmentShowsItsAgencysAccountantAndAcademy) {
    QStringList panel;
    TEtablissement e([&](const QString& t) { panel << t; });
    e.Load(QStringLiteral("0750001A"));
    EXPECT_EQ(e.COMPTABLE, QStringLiteral("M. AGENT"));
    EXPECT_EQ(e.LIB_ACADEMIE, QStringLiteral("Paris"));
    EXPECT_TRUE(e.EstAgence());
    // The same object passes from the agency to an establishment attached to it, so the values
    // below come from this second load.
    e.Load(QStringLiteral("0750002B"));
    EXPECT_EQ(e.COMPTABLE, QStringLiteral("M. AGENT"));  // not its own "M. LOCAL"
    EXPECT_EQ(e.LIBELLE_COMPTABLE, QStringLiteral("Agent comptable"));
    EXPECT_EQ(e.LIB_ACADEMIE, QStringLiteral("Paris"));  // not its own "Versailles"
    EXPECT_EQ(e.LIB_MINISTERE, QStringLiteral("Education nationale"));
    EXPECT_EQ(e.MINISTERE_ID, -1);
    EXPECT_EQ(e.COMPTA_GENE, QLatin1Char('O'));
    // One notification per load, in the order of the calls.
    EXPECT_EQ(panel, (QStringList{QStringLiteral("0750001A"), QStringLiteral("0750002B")}));
}

TEST_F(Establishments, BudgetAnnexFieldsAreResetByTheNextLoad) {
    TEtablissement e;
    e.Load(QStringLiteral("0750004D"));
    EXPECT_FALSE(e.NonSACD);
    EXPECT_EQ(e.EtablissementPrincipal, QStringLiteral("0750002B"));
    EXPECT_EQ(e.CompteSACD, 185);
    EXPECT_EQ(e.CompteLiaisonSACD, 186);
    // Moves from the annex to its support. Fields assigned just for annexes would still hold
    // 0750002B, 185 and 186 here if the load did not clear them first.
    e.Load(QStringLiteral("0750002B"));
    EXPECT_TRUE(e.NonSACD);
    EXPECT_TRUE(e.EtablissementPrincipal.isEmpty());
    EXPECT_EQ(e.CompteSACD, 0);
    EXPECT_EQ(e.CompteLiaisonSACD, 0);
}

TEST_F(Establishments, BlankOrUnknownIdentifier) {
    QStringList panel;
    TEtablissement e([&](const QString& t) { panel << t; });
    e.Load(QStringLiteral("0750002B"));
    // A blank identifier empties ETABLISSEMENT_ID and notifies an empty text, but the other fields
    // keep the last establishment's values and no message appears.
    e.Load(QStringLiteral("   "));
    EXPECT_TRUE(e.ETABLISSEMENT_ID.isEmpty());
    EXPECT_EQ(e.PATRONYME, QStringLiteral("COLLEGE BALZAC"));
    EXPECT_EQ(panel.last(), QString());
    EXPECT_TRUE(box.Messages().empty());

    // The blank load has emptied the identifier, so a known state is needed before trying an
    // unknown one.
    e.Load(QStringLiteral("0750002B"));
    e.Load(QStringLiteral("9999999X"));
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().kind, mtCustom);
    EXPECT_EQ(box.Last().text, QStringLiteral("L'établissement \"9999999X\" est introuvable !"));
    // Unlike the blank case, a failed search leaves the identifier as well as the name untouched.
    EXPECT_EQ(e.ETABLISSEMENT_ID, QStringLiteral("0750002B"));
    EXPECT_EQ(e.PATRONYME, QStringLiteral("COLLEGE BALZAC"));
}

TEST_F(Establishments, DepositAccounts) {
    // A query on constants stands in for the account table. The padded texts check the trimming,
    // and the second row has a label made of spaces.
    auto q =
        db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 AS COMPTE_DEPOT_ID, ' 3000 ' AS RIB, 'BANQUE ' AS LIBELLE, 'T' AS "
                                 "TENEUR, 'FR76 ' AS IBAN, 'B' AS BIC, "
                                 "'C' AS CCP_TRESOR, 'O' AS ACCORD_TPG, 12.5 AS MONTANT_MAX, 7 AS TENEUR_id "
                                 "UNION ALL SELECT 2, 'x', '   ', 'T', NULL, NULL, NULL, NULL, NULL, NULL"));
    TCompteDepots comptes;
    comptes.Load(*q);
    ASSERT_EQ(comptes.Count(), 1);  // the blank label is skipped
    const TCompteDepot& c = comptes.Item(0);
    EXPECT_EQ(c.ID(), QStringLiteral("1"));
    EXPECT_EQ(c.RIB(), QStringLiteral("3000"));
    EXPECT_EQ(c.LIBELLE(), QStringLiteral("BANQUE"));
    EXPECT_EQ(c.IBAN(), QStringLiteral("FR76"));
    EXPECT_EQ(c.MONTANT_MAX(), *Currency::parse("12.5"));
    EXPECT_EQ(c.TENEUR_ID(), 7);
    // Reading an account from the base must not mark it as changed.
    EXPECT_EQ(c.Etat(), isUnchanged);

    TEtablissement agence;
    agence.Load(QStringLiteral("0750001A"));
    // The global has to be set while TCompteDepotAGENCE is constructed. It is put back to null at
    // once because agence is a local object, and the checks below read the account with the
    // pointer already null.
    EtablissementCourant = &agence;
    TCompteDepotAGENCE ccp;
    EtablissementCourant = nullptr;
    EXPECT_EQ(ccp.GetCompteCCP().LIBELLE(), QStringLiteral("CCP AGENCE"));
    EXPECT_EQ(ccp.GetCompteCCP().EMETTEUR(), QStringLiteral("123456"));
    EXPECT_EQ(ccp.GetCompteCCP().MONTANT_MAX(), *Currency::parse("1500.5"));

    TCompteDepot& compte = ccp.GetCompteCCP();
    // Starts from a neutral state, so that the isModified seen at the end is the work of Clear().
    compte.SetEtat(isUnchanged);
    compte.Clear();
    EXPECT_TRUE(compte.LIBELLE().isEmpty());
    EXPECT_EQ(compte.RIB(), QStringLiteral("30041000010000123456789"));  // kept
    EXPECT_EQ(compte.Etat(), isModified);  // ACCORD_TPG changed through its setter
}
