// The procurement headings against the base: the list's filter and orders, a code created twice in
// one establishment, another failure of a creation, the label alone changing, a heading used by a nomenclature entry, and the shared
// module living while one holder keeps it.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/references/procurement_headings.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::references;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// Opened once and reused by the tests of this file. It is not the module's connection, so the
// counts read through it show committed rows.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// Gives establishment 0750001A three headings, one of them used by a nomenclature entry, and
// rebuilds them with a new module before each test, so fixed ids can be used.
class Headings : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        auto& c = base();
        // The foreign keys stay active here, so the nomenclature entries go first: they refer to
        // both a procedure and a heading.
        c.Execute("DELETE FROM NOMENCLATURES_MARCHES");
        c.Execute("DELETE FROM PROCEDURES_ACHATS");
        c.Execute("DELETE FROM RUBRIQUES_MARCHES");
        // Heading 4 belongs to the other establishment and repeats the code BUR1. It must not
        // appear in the lists, nor change when heading 3 is edited by that code.
        c.Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
                  "(1, '0750001A', 'TRAV1', 'Peinture', 'T'), (2, '0750001A', 'ENTR1', 'Entretien', 'S'), "
                  "(3, '0750001A', 'BUR1', 'Bureau', 'F'), (4, '0750002B', 'BUR1', 'Autre établissement', 'F')");
        c.Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE) VALUES "
                  "(1, '0750001A', 'MAPA')");
        // This entry is what makes heading 2 a used one. The procedure above is there just to give
        // it something valid to refer to.
        c.Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                  "PROCEDURE_ACHAT_ID) VALUES (1, '0750001A', 2, 1)");
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmRubriqueMarche>(*state->dm, state->Context());
    }
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // Walks whatever OuvrirGrille last opened and leaves the cursor past the last row; a test that
    // then needs a field's value has to open the list again.
    std::vector<QString> codes() {
        std::vector<QString> out;
        for (dm->tqGrilleVisu.First(); !dm->tqGrilleVisu.Eof(); dm->tqGrilleVisu.Next())
            out.push_back(dm->tqGrilleVisu.FieldByName("CODE").AsString());
        return out;
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmRubriqueMarche> dm;
};

}  // namespace

TEST_F(Headings, ListFilterAndOrders) {
    // The codes and the labels of the three rows sort alike (Bureau, Entretien, Peinture), hence
    // the same list for orders 0 and 1. BUR1 appears once although two establishments have it.
    const struct {
        int filtre, ordre;
        const char* categorie;
        std::vector<QString> codes;
    } cas[] = {{0, 0, "", {"BUR1", "ENTR1", "TRAV1"}}, {0, 1, "", {"BUR1", "ENTR1", "TRAV1"}}, {1, 1, "S", {"ENTR1"}}};
    for (const auto& c : cas) {
        dm->OuvrirGrille(c.filtre, c.ordre, QString::fromLatin1(c.categorie));
        EXPECT_EQ(codes(), c.codes) << c.filtre << c.ordre;
    }
    dm->OuvrirGrille(0, 0, QString());
    // The row stores 'F'; the text shown is the wording for it. The cursor is on BUR1, first in
    // this order.
    EXPECT_EQ(dm->tqGrilleVisu.FieldByName("CATEGORIE").DisplayText(), QStringLiteral("Fournitures"));
    // Order 2: as the server gives them; all three are there.
    dm->OuvrirGrille(0, 2, QString());
    EXPECT_EQ(dm->tqGrilleVisu.RecordCount(), 3);
}

TEST_F(Headings, ACodeCreatedTwiceIsRefusedTheSecondTime) {
    // Both start from the value opposite to the one expected, so a body that did not run would
    // fail the test instead of passing it.
    std::int64_t premier = -1, second = 0;
    dm->EnTransaction([&] {
        premier = dm->AjouterRubriqueMarche(QStringLiteral("FOUR1"), QStringLiteral("Fournitures"), "F");
        return true;
    });
    dm->EnTransaction([&] {
        second = dm->AjouterRubriqueMarche(QStringLiteral("FOUR1"), QStringLiteral("Encore"), "S");
        // A duplicate comes back as -1 and not as an exception, so the body has to turn it into
        // its own false answer.
        return second != -1;
    });
    EXPECT_GT(premier, 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(dm->GetRubriqueId(QStringLiteral("FOUR1")), premier);
    EXPECT_EQ(db::ScalarInteger(base(), "SELECT COUNT(*) FROM RUBRIQUES_MARCHES WHERE CODE = 'FOUR1'"), 1);
    EXPECT_EQ(dm->GetRubriqueId(QStringLiteral("ABSENT")), -1);
}

// A refusal that is no duplicate (here a label too long for its column) is no "existe déjà": it says
// what failed, and nothing is written.
TEST_F(Headings, AnotherFailureThanADuplicateSaysWhatFailed) {
    QString message;
    try {
        dm->EnTransaction([&] {
            dm->AjouterRubriqueMarche(QStringLiteral("NEUF1"), QString(31, QLatin1Char('x')), "F");
            return true;
        });
        // Reached when nothing was thrown. An exception of another type would pass the handler
        // below and fail the test too.
        ADD_FAILURE() << "the creation did not fail";
    } catch (const EDBMAJImpossible& e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral("Erreur à la création de la rubrique : "))) << message.toStdString();
    // The prefix alone would tell the user nothing, so the message must be longer: the cause has
    // to follow it.
    EXPECT_GT(message.size(), QStringLiteral("Erreur à la création de la rubrique : ").size());
    EXPECT_EQ(dm->GetRubriqueId(QStringLiteral("NEUF1")), -1);
    // The exception must not leave the module's transaction open, or later work would join a
    // transaction that nobody ends.
    EXPECT_FALSE(state->dm->InTransaction());
}

TEST_F(Headings, OnlyTheLabelChangesAndAUsedHeadingStays) {
    // ChargerRubrique fills this and ModifierRubriqueMarche receives it, so the heading has to be
    // loaded before it is modified.
    EmpreinteEnregistrement chargee;
    dm->ChargerRubrique(QStringLiteral("BUR1"), chargee);
    dm->EnTransaction([&] {
        dm->ModifierRubriqueMarche(QStringLiteral("BUR1"), QStringLiteral("Fournitures de bureau"), &chargee);
        return true;
    });
    EXPECT_EQ(db::ScalarString(base(), "SELECT CONCAT(LIBELLE, '/', CATEGORIE) FROM RUBRIQUES_MARCHES WHERE RUBRIQUE_MARCHE_ID = 3"),
              QStringLiteral("Fournitures de bureau/F"));
    EXPECT_EQ(db::ScalarString(base(), "SELECT LIBELLE FROM RUBRIQUES_MARCHES WHERE RUBRIQUE_MARCHE_ID = 4"),
              QStringLiteral("Autre établissement"));
    // Takes the heading's id, not its code: 2 is in the fixture's nomenclature entry, 1 is in
    // none.
    EXPECT_TRUE(dm->rechercheNomenclature(2));
    EXPECT_FALSE(dm->rechercheNomenclature(1));
    EXPECT_THROW(dm->EnTransaction([&] {
        dm->SupprimerRubriqueMarche(2);
        return true;
    }),
                 EDBMAJImpossible);
    dm->EnTransaction([&] {
        dm->SupprimerRubriqueMarche(1);
        return true;
    });
    EXPECT_EQ(db::ScalarInteger(base(), "SELECT COUNT(*) FROM RUBRIQUES_MARCHES WHERE RUBRIQUE_MARCHE_ID IN (1, 2)"), 1);
}

TEST_F(Headings, TheSharedModuleLivesWhileHeld) {
    // The fixture's own module exists at this point but was built directly. Modules obtained
    // through Acquerir are the ones that are shared.
    EXPECT_EQ(TdmRubriqueMarche::Partage(), nullptr);
    auto a = TdmRubriqueMarche::Acquerir(*state->dm, state->Context());
    EXPECT_EQ(TdmRubriqueMarche::Partage(), a);
    // Dropping the sole holder is enough to end the module: Partage hands it out without keeping
    // it alive.
    a.reset();
    EXPECT_EQ(TdmRubriqueMarche::Partage(), nullptr);
}
