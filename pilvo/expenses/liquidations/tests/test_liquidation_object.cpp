// Saving a liquidation against the base: what a creation consumes of its commitment (a table of
// cases), the numbering per establishment, what a modification may change, the refusals of a mandated,
// deleted or closed document, a deletion that gives nothing back, the server's counters following the
// lines, and two users numbering at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/printers.h"
#include "db/year_database.h"
#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "pilvo/expenses/liquidations/tests/liquidations_fixture.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::liquidations;
using namespace qor::pilvo::market;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// Each test starts from a freshly seeded base and one open workstation. In it, commitment 5201
// holds 1000 available on line A and 200 on line B, and holds no line C. The tests go through the
// program's own objects to save, and through plain SQL to look at the result or to play another
// user. Some tests call SetUp and TearDown themselves between cases, so both must work several
// times in one test body.
class Liquidation : public ::testing::Test {
  protected:
    // The base is seeded before ProgramState is built on it. The liquidation module and the list
    // of lines both take the main module that belongs to state, so state has to exist first.
    void SetUp() override {
        SemerLiquidations();
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmLiquidations>(*state->dm, state->Context());
        lignes = std::make_unique<TImputationList>(state->dm->MyConnection());
    }
    // Releases in the reverse order of SetUp: the list uses the connection of state->dm and the
    // module refers to state->dm itself. A second SetUp without this would assign a new state
    // first, and so destroy the old one while both still refer to it.
    void TearDown() override {
        lignes.reset();
        dm.reset();
        state.reset();
    }
    // Creates the liquidation in its own transaction; the new id.
    std::int64_t creer(TObjLiquidation& o) {
        // The commit is reached only when Inserer returns an id. If it throws, the exception
        // passes to the test and the guard is left without a commit.
        TransactionGuard t(*state->dm, true);
        const std::int64_t id = o.Inserer();
        t.Commit();
        return id;
    }
    // What can still be liquidated on one line of commitment 5201. Read afresh from the base at
    // each call, so the value is that of the moment and not one held by a program object.
    Currency disponible(int ligne) {
        return ScalaireMontant(QStringLiteral("SELECT MONTANT_DISPONIBLE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = "
                                              "5201 AND IMPUTATION_ID = %1")
                                   .arg(ligne));
    }
    // The committed amount of the same line. The tests read it beside disponible because a
    // liquidation lowers both columns together: 300 consumed out of 1000 must leave 700 in each,
    // not only in the available one.
    Currency engage(int ligne) {
        return ScalaireMontant(
            QStringLiteral("SELECT MONTANT FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = 5201 AND IMPUTATION_ID = %1")
                .arg(ligne));
    }
    // 'O' once commitment 5201 is closed by a total liquidation, 'N' while it is open. Amounts
    // alone do not tell: a partial liquidation can bring every line to zero and leave 'N'.
    QString totale() {
        return ScalaireTexte(QStringLiteral("SELECT LIQUIDATION_TOTALE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = 5201"));
    }
    // The declaration order matters as well as TearDown: members are destroyed from the last to
    // the first, so the list and the module go before the state they depend on.
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmLiquidations> dm;
    std::unique_ptr<TImputationList> lignes;

    // A workstation on the server's own machine: its program reaches the server by the socket
    // ("localhost"), and its commits are not checked against concurrent changes.
    void surLaMachineDuServeur(ProgramState& poste) {
        TestDatabase& base = TestDatabase::Instance();
        db::ConnectionParams p = base.AppParams();
        // MySQL matches an account on the user and on the host it comes from. A connection by the
        // socket comes from 'localhost', so the application user needs its rights under that host
        // too, or the opening below would be refused.
        schema::GrantApplicationAccount(*base.ConnectAdmin(), base.Name(), p.user, QStringLiteral("localhost"),
                                        p.password);
        p.host = QStringLiteral("localhost");
        p.unixSocket = qEnvironmentVariable("QOR_TEST_DB_SOCKET");
        // Replaces the main module that ProgramState had made, and its connection with it. Call
        // this before building any TdmLiquidations or TImputationList on poste, since they would
        // keep referring to the module destroyed here.
        poste.dm = std::make_unique<TdmMain>();
        poste.dm->SetLockName(QStringLiteral("qor_journal_") + base.Name());
        poste.dm->OpenConnection(p);
        // The main module set here is the fixture's, not the one just built for poste. The second
        // workstation is reached only through the objects that are given poste.dm explicitly.
        SetDmMain(state->dm.get());
    }
};

}  // namespace

// Runs each case on a new base, saves one liquidation, then compares the commitment's two lines,
// its closing flag and the rows written for the liquidation itself.
TEST_F(Liquidation, ACreationConsumesItsCommitmentAsThePartialFlagAndAmountSay) {
    struct Ligne {
        int ligne;
        const char* montant;
    };
    // The flag decides, not the amount. Partial 300 on A leaves 1000 - 300 = 700. Partial 1200
    // empties both lines yet leaves 'N'. Partial 250 on B, which has 200, stops at 0, and the 50
    // in excess is not taken from A. Total 500 empties A and B, though 1200 was available, and
    // sets 'O'. A line the commitment does not hold, or no commitment at all, consumes nothing,
    // even with 'T'.
    const struct {
        const char* cas;
        bool avecEngagement;
        const char* partielle;
        const char* montant;
        std::vector<Ligne> lignes;
        const char *a, *b;  // MONTANT = MONTANT_DISPONIBLE of lines A and B afterwards
        const char* totale;
    } cas[] = {
        {"partial 300 on line A", true, "P", "300", {{kLigneA, "300"}}, "700", "200", "N"},
        {"partial equal to the available total", true, "P", "1200", {{kLigneA, "1000"}, {kLigneB, "200"}}, "0", "0",
         "N"},
        {"partial above a line's availability", true, "P", "250", {{kLigneB, "250"}}, "1000", "0", "N"},
        {"total below the available total", true, "T", "500", {{kLigneA, "500"}}, "0", "0", "O"},
        {"partial on a line the commitment does not hold", true, "P", "40", {{kLigneC, "40"}}, "1000", "200", "N"},
        {"without commitment", false, "T", "80", {{kLigneA, "80"}}, "1000", "200", "N"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // Each case needs the full 1000 and 200 and an empty numbering, since each one expects
        // number 1. The liquidation object is built after SetUp because it refers to the module
        // that SetUp has just replaced.
        TearDown();
        SetUp();
        TObjLiquidation o(*dm);
        for (const Ligne& l : c.lignes) AjouterLigne(*lignes, l.ligne, Montant(l.montant));
        // -1 stands for no commitment throughout these tests. The base stores NULL in that case,
        // which is why the query further down turns NULL back into -1 before comparing.
        Renseigner(o, *lignes, c.avecEngagement ? kEngagement : -1, QString::fromLatin1(c.partielle),
                   Montant(c.montant));
        const std::int64_t id = creer(o);
        EXPECT_EQ(disponible(kLigneA), Montant(c.a));
        EXPECT_EQ(engage(kLigneA), Montant(c.a));
        EXPECT_EQ(disponible(kLigneB), Montant(c.b));
        EXPECT_EQ(engage(kLigneB), Montant(c.b));
        EXPECT_EQ(totale(), QString::fromLatin1(c.totale));
        // The liquidation itself: number 1, its lines, one assignment row, the commitment named.
        EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT NUMERO FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)), 1);
        EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT PARTIELLE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)),
                  QString::fromLatin1(c.partielle));
        EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COALESCE(ENGAGEMENT_ID, -1) FROM LIQUIDATIONS WHERE "
                                                "LIQUIDATION_ID = %1")
                                     .arg(id)),
                  c.avecEngagement ? kEngagement : -1);
        // The lines keep the whole amount asked, even where the commitment could not cover it: in
        // the third case the liquidation holds 250 on line B although only 200 was consumed.
        EXPECT_EQ(ScalaireMontant(QStringLiteral("SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS WHERE "
                                                 "LIQUIDATION_ID = %1")
                                      .arg(id)),
                  Montant(c.montant));
        EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_AFFECTATIONS WHERE LIQUIDATION_ID "
                                                "= %1 AND MARCHE = 'N'")
                                     .arg(id)),
                  1);
        // The expected date is a constant, so this passes on any day only if the saved date does
        // not come from the machine's clock.
        EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT DATE_SAISIE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)),
                  QStringLiteral("2024-03-15"));
    }
    qor::testing::ExpectBooksBalanced(BaseLiquidations());
}

// Follows one liquidation without commitment through its life: created, moved to another supplier,
// charged to a reversal mandate, mandated, then deleted. After each step the counters of the
// budget lines and of the suppliers are read again, and each step starts from what the one before
// left.
TEST_F(Liquidation, TheServerCountersFollowTheLinesOfAWaitingLiquidation) {
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("120.50"));
    AjouterLigne(*lignes, kLigneC, Montant("30"));
    Renseigner(o, *lignes, -1, QStringLiteral("T"), Montant("150.50"));
    const std::int64_t id = creer(o);
    auto enCours = [](int ligne) {
        return ScalaireMontant(
            QStringLiteral("SELECT LIQUIDATIONS_EN_COURS FROM IMPUTATIONS WHERE IMPUTATION_ID = %1").arg(ligne));
    };
    // The column name is put into the text of the query, so pass only literal column names. A
    // supplier with no row for this establishment yields no value here; the calls below ask only
    // about suppliers who have already received an amount.
    auto fournisseur = [](const char* colonne, int f) {
        return ScalaireMontant(QStringLiteral("SELECT %1 FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE ETABLISSEMENT_ID = "
                                              "'0750001A' AND FOURNISSEUR_ID = %2")
                                   .arg(QString::fromLatin1(colonne))
                                   .arg(f));
    };
    // Each budget line counts its own share, 120.50 and 30, while the supplier counts the sum,
    // 150.50, both as waiting and for the year.
    EXPECT_EQ(enCours(kLigneA), Montant("120.50"));
    EXPECT_EQ(enCours(kLigneC), Montant("30"));
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kAlpha), Montant("150.50"));
    EXPECT_EQ(fournisseur("LIQUIDE_EXERCICE", kAlpha), Montant("150.50"));

    // Moved to BETA with one line less: ALPHA gets everything back, BETA takes the new total.
    o.RetenirChargement(id);  // as its dialog opens it
    dm->OuvrirLiquidation(id);
    // The list is the complete new content, not a set of changes. Line C is absent from it, so the
    // modification must remove it and bring its counter from 30 back to 0, while A goes from
    // 120.50 to 100.
    lignes->Clear();
    AjouterLigne(*lignes, kLigneA, Montant("100"));
    o.Renseigner(id, -1, QStringLiteral("I"), -1, QStringLiteral("T"), kBeta, -1, Montant("100"), 1,
                 QStringLiteral("REF2"), QString(), QString(), QString(), QString(), Currency(), QString(), Currency(),
                 QStringLiteral("N"), nullptr, lignes.get(), QString(), QStringLiteral("N"));
    // The origin governs what Modifier rewrites. With 'I' the lines and their counters follow the
    // new list; a liquidation of origin 'D' keeps its lines, as a later test shows.
    o.SetCodeOrigine(QStringLiteral("I"));
    {
        TransactionGuard t(*state->dm, true);
        o.Modifier();
        t.Commit();
    }
    EXPECT_EQ(enCours(kLigneA), Montant("100"));
    EXPECT_EQ(enCours(kLigneC), Currency());
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kAlpha), Currency());
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kBeta), Montant("100"));
    EXPECT_EQ(fournisseur("LIQUIDE_EXERCICE", kBeta), Montant("100"));

    // A line charged to a reversal mandate within its amount counts where the mandating takes it back:
    // in the reversal counter, and not for the supplier; over its amount it counts as an ordinary line.
    auto extourne = [](int ligne) {
        return ScalaireMontant(
            QStringLiteral("SELECT LIQUIDATIONS_EN_COURS_EXTOURNE FROM IMPUTATIONS WHERE IMPUTATION_ID = %1").arg(ligne));
    };
    // Taken before the change so that the checks measure a difference of 100, whatever the seed
    // had already put in this counter.
    const Currency extourneAvant = extourne(kLigneA);
    // Plain SQL, with no program object involved: the counters can only follow if the server
    // itself moves them when a line is updated. The 100 leaves the ordinary counter and the
    // supplier's, and enters the reversal one.
    BaseLiquidations().Execute(
        QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS SET MANDAT_EXTOURNE_ID = 77 WHERE LIQUIDATION_ID = %1").arg(id));
    EXPECT_EQ(enCours(kLigneA), Currency());
    EXPECT_EQ(extourne(kLigneA), extourneAvant + Montant("100"));
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kBeta), Currency());
    BaseLiquidations().Execute(
        QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS SET DEPASSEMENT = 'O' WHERE LIQUIDATION_ID = %1").arg(id));
    EXPECT_EQ(enCours(kLigneA), Montant("100"));
    EXPECT_EQ(extourne(kLigneA), extourneAvant);
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kBeta), Montant("100"));
    // Both columns change in one statement, from a line over its reversal amount to a line with no
    // reversal. It counted as ordinary before and counts as ordinary after, so 100 must neither be
    // added twice nor disappear.
    BaseLiquidations().Execute(QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS SET MANDAT_EXTOURNE_ID = NULL, "
                                              "DEPASSEMENT = 'N' WHERE LIQUIDATION_ID = %1")
                                   .arg(id));
    EXPECT_EQ(enCours(kLigneA), Montant("100"));

    // Once mandated, its lines are the mandating's: nothing here moves them any more.
    BaseLiquidations().Execute(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = 1 WHERE LIQUIDATION_ID = %1").arg(id));
    BaseLiquidations().Execute(
        QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS SET MONTANT = 90 WHERE LIQUIDATION_ID = %1").arg(id));
    EXPECT_EQ(enCours(kLigneA), Montant("100"));

    // Waiting again and deleted: what its lines now hold goes back; the 10 the change made while it was
    // mandated never counted here, so 10 stays.
    BaseLiquidations().Execute(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = NULL WHERE LIQUIDATION_ID = %1").arg(id));
    {
        TransactionGuard t(*state->dm, true);
        dm->SupprimerLiquidation(id);
        t.Commit();
    }
    EXPECT_EQ(enCours(kLigneA), Montant("10"));
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kBeta), Montant("10"));
    EXPECT_EQ(fournisseur("LIQUIDE_EXERCICE", kBeta), Montant("10"));
}

// A waiting liquidation of 150.50 moved from ALPHA to BETA while another workstation lowers one of
// its lines by 50, each way round: the second waits for the first to commit and moves the suppliers'
// counters on what it committed: ALPHA ends with nothing, BETA with the 100.50 left.
TEST_F(Liquidation, ALiquidationMovedToAnotherSupplierWhileItsLineChanges) {
    const struct {
        const char* cas;
        bool ligneDAbord;
    } cas[] = {{"the line first", true}, {"the move first", false}};
    // A separate administrator connection, because the two application sessions below are both
    // busy: one holds the lock and the other waits for it.
    auto administrateur = TestDatabase::Instance().ConnectAdmin();
    // SUM over no rows gives NULL, and COALESCE makes it 0. A supplier who has no row yet
    // therefore reads as zero instead of failing the comparison.
    auto fournisseur = [](const char* colonne, int f) {
        return ScalaireMontant(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE "
                                              "ETABLISSEMENT_ID = '0750001A' AND FOURNISSEUR_ID = %2")
                                   .arg(QString::fromLatin1(colonne))
                                   .arg(f));
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        TearDown();
        SetUp();
        TObjLiquidation o(*dm);
        AjouterLigne(*lignes, kLigneA, Montant("120.50"));
        AjouterLigne(*lignes, kLigneC, Montant("30"));
        Renseigner(o, *lignes, -1, QStringLiteral("T"), Montant("150.50"));
        const std::int64_t id = creer(o);
        ASSERT_EQ(fournisseur("LIQUIDE_EN_COURS", kAlpha), Montant("150.50"));
        // The change is relative, so it applies to the amount in the base when the statement gets
        // its lock: 120.50 - 50 = 70.50 on line A, and 70.50 + 30 = 100.50 for the liquidation.
        const QString ligne = QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS SET MONTANT = MONTANT - 50 WHERE "
                                             "LIQUIDATION_ID = %1 AND IMPUTATION_ID = %2")
                                  .arg(id)
                                  .arg(kLigneA);
        const QString deplacement =
            QStringLiteral("UPDATE LIQUIDATIONS SET FOURNISSEUR_ID = %1 WHERE LIQUIDATION_ID = %2").arg(kBeta).arg(id);
        // Two sessions of their own, apart from the fixture's connection: a session does not wait
        // for its own locks, so the collision needs two.
        auto un = TestDatabase::Instance().ConnectApp(), deux = TestDatabase::Instance().ConnectApp();
        un->Execute(QStringLiteral("START TRANSACTION"));
        // Left uncommitted on purpose, so that its locks stay held. If the second statement worked
        // from what it saw before this one, ALPHA would end at -50 and BETA at 150.50, in either
        // order.
        un->Execute(c.ligneDAbord ? ligne : deplacement);
        // The second statement blocks until the first commits, so it needs its own thread. Its
        // exceptions are caught inside, because one leaving a std::thread ends the whole test
        // program.
        std::thread t([&] {
            try {
                deux->Execute(c.ligneDAbord ? deplacement : ligne);
            } catch (const std::exception& erreur) {
                ADD_FAILURE() << erreur.what();
            }
        });
        // Commits only once the second session is seen waiting; otherwise the two might simply run
        // one after the other and prove nothing. The space after LIQUIDATIONS keeps the first
        // pattern from matching LIQUIDATIONS_IMPUTATIONS. EXPECT and not ASSERT: returning here
        // would destroy a thread not yet joined, which terminates the program.
        EXPECT_TRUE(AttendreVerrou(*administrateur, deux->ConnectionId(),
                                   c.ligneDAbord ? QStringLiteral("UPDATE LIQUIDATIONS %")
                                                 : QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS %")));
        un->Execute(QStringLiteral("COMMIT"));
        // The counters can be read only after this: the second statement has then finished, and
        // nothing uses the captured locals any more.
        t.join();
        EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kAlpha), Currency());
        EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kBeta), Montant("100.50"));
        EXPECT_EQ(fournisseur("LIQUIDE_EXERCICE", kBeta), Montant("100.50"));
        qor::testing::ExpectBooksBalanced(BaseLiquidations());
    }
}

TEST_F(Liquidation, NumbersRunPerEstablishmentFromTheHighestPlusOne) {
    // Saves one more liquidation of 10 and returns its id and number, after checking that the
    // object and the base agree on the number. The list belongs to the fixture and is shared by
    // all the calls, so without Clear the second liquidation would carry two lines, 20 in all for
    // an amount of 10.
    auto nouvelle = [&]() {
        TObjLiquidation o(*dm);
        lignes->Clear();
        AjouterLigne(*lignes, kLigneC, Montant("10"));
        Renseigner(o, *lignes, -1, QStringLiteral("T"), Montant("10"));
        const std::int64_t id = creer(o);
        EXPECT_EQ(o.Numero(),
                  ScalaireEntier(QStringLiteral("SELECT NUMERO FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)));
        return std::make_pair(id, o.Numero());
    };
    // Another establishment's numbers do not count.
    BaseLiquidations().Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES "
                               "(9, '0750002B', 40)");
    const auto premiere = nouvelle();
    EXPECT_EQ(premiere.second, 1);
    const auto deuxieme = nouvelle();
    EXPECT_EQ(deuxieme.second, 2);
    const auto troisieme = nouvelle();
    EXPECT_EQ(troisieme.second, 3);
    // A lower number deleted is not taken again.
    {
        TransactionGuard t(*state->dm, true);
        // Deletes 2 while 3 remains. The highest is still 3, so the next is 4; a count of the rows
        // plus one would give 3 again and collide.
        dm->SupprimerLiquidation(deuxieme.first);
        t.Commit();
    }
    EXPECT_EQ(nouvelle().second, 4);
    // The key itself refuses a number taken twice in one establishment.
    EXPECT_THROW(BaseLiquidations().Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO) "
                                            "VALUES (10, '0750001A', 4)"),
                 db::DbDuplicateKey);
}

TEST_F(Liquidation, AModificationRewritesTheHeaderAndLinesButNeverTheCommitment) {
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("300"));
    Renseigner(o, *lignes, kEngagement, QStringLiteral("P"), Montant("300"));
    const std::int64_t id = creer(o);
    ASSERT_EQ(disponible(kLigneA), Montant("700"));

    // The modification goes through the object that made the creation, so it is first told which
    // liquidation it now edits. The new content then moves the whole amount from line A to line B,
    // 300 to 50, to show whether the commitment reacts.
    o.RetenirChargement(id);  // as its dialog opens it
    lignes->Clear();
    AjouterLigne(*lignes, kLigneB, Montant("50"));
    o.Renseigner(id, -1, QStringLiteral("I"), kEngagement, QStringLiteral("P"), kAlpha, kTiersGamma, Montant("50"), 5,
                 QStringLiteral("NOUVELLE"), QStringLiteral("autre"), QString(), QString(), QString(), Currency(),
                 QString(), Currency(), QStringLiteral("N"), nullptr, lignes.get(), QStringLiteral("F-1"),
                 QStringLiteral("N"));
    o.SetCodeOrigine(QStringLiteral("I"));
    {
        TransactionGuard t(*state->dm, true);
        o.Modifier();
        t.Commit();
    }
    // One comparison covers five columns, and CONCAT gives NULL as soon as one of them is NULL, so
    // a column left unset fails too. The last value shows that the number given at creation, 1,
    // survives the modification.
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT CONCAT(REFERENCE, '|', NB_PIECES, '|', TIERS_ID, '|', NO_FACTURE, "
                                           "'|', NUMERO) FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1")
                                .arg(id)),
              QStringLiteral("NOUVELLE|5|5201|F-1|1"));
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT IMPUTATION_ID FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID "
                                            "= %1")
                                 .arg(id)),
              kLigneB);
    // Line A does not get its 300 back, and line B does not give the 50. The commitment was
    // consumed once, at creation, and stays at 700 and 200 whatever the lines become.
    EXPECT_EQ(disponible(kLigneA), Montant("700"));
    EXPECT_EQ(disponible(kLigneB), Montant("200"));
    qor::testing::ExpectBooksBalanced(BaseLiquidations());
}

TEST_F(Liquidation, ALiquidationFromAnExpensePaidBeforeAuthorisationChangesOnlyItsHeader) {
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("75"));
    // Origin 'D' is set at creation and stored, so the object built below finds it in the base and
    // is not told of it.
    Renseigner(o, *lignes, -1, QStringLiteral("T"), Montant("75"), kAlpha, QStringLiteral("D"));
    const std::int64_t id = creer(o);

    dm->DefinirRequeteGrilleVisu(slTout, QString(), false, {}, {}, {}, olToutes, tlNumero);
    dm->qrGrilleVisu.Open();
    // A new list and a new object, so that what is checked comes from the base and not from the
    // objects that did the saving. The list is given by address and must outlive relue, hence its
    // declaration first.
    TImputationList chargees(state->dm->MyConnection());
    TObjLiquidation relue(*dm);
    relue.SetImputations(&chargees);
    relue.RetenirChargement(id);  // as its dialog opens it
    relue.Charger();
    // ASSERT, because the rest has no meaning with another origin: the lines would then be
    // rewritten.
    ASSERT_EQ(relue.CodeOrigine(), QStringLiteral("D"));
    EXPECT_EQ(relue.Origine(), QStringLiteral("DAO comptable"));
    ASSERT_EQ(chargees.Count(), 1);
    EXPECT_EQ(chargees.GetLigne(0).Montant(), Montant("75"));

    // New lines and another amount are offered: only the header takes them.
    chargees.Clear();
    AjouterLigne(chargees, kLigneC, Montant("999"));
    // The object receives 999 on line C and a new reference together. Only the reference may reach
    // the base; the stored line is still line A with 75, read as 75.0000 because the column keeps
    // four decimals.
    relue.Renseigner(id, -1, QStringLiteral("D"), -1, QStringLiteral("T"), kAlpha, -1, Montant("999"), 9,
                     QStringLiteral("EN-TETE"), QString(), QString(), QString(), QString(), Currency(), QString(),
                     Currency(), QStringLiteral("N"), nullptr, &chargees, QString(), QStringLiteral("N"));
    {
        TransactionGuard t(*state->dm, true);
        relue.Modifier();
        t.Commit();
    }
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT REFERENCE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)),
              QStringLiteral("EN-TETE"));
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT CONCAT(IMPUTATION_ID, '|', MONTANT) FROM LIQUIDATIONS_IMPUTATIONS "
                                           "WHERE LIQUIDATION_ID = %1")
                                .arg(id)),
              QStringLiteral("5201|75.0000"));
}

TEST_F(Liquidation, AMandatedDeletedOrClosedDocumentIsRefusedWithItsMessage) {
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("10"));
    Renseigner(o, *lignes, -1, QStringLiteral("T"), Montant("10"));
    const std::int64_t id = creer(o);
    o.SetCodeOrigine(QStringLiteral("I"));
    // Runs one action in its own transaction and returns the text of its refusal. An action that
    // goes through gives a text no refusal uses, so it shows up in the comparison. Another type of
    // exception is not caught and fails the test. There is no commit on either path.
    auto message = [&](const std::function<void()>& f) {
        TransactionGuard t(*state->dm, true);
        try {
            f();
        } catch (const EDBRemonter& e) {
            return e.Message();
        }
        return QStringLiteral("(accepté)");
    };
    // Plays a mandating done by someone else after the liquidation was loaded. The object knows
    // nothing of it, so the refusal must come from reading the base again at the time of the
    // change.
    BaseLiquidations().Execute(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = 7 WHERE LIQUIDATION_ID = %1").arg(id));
    EXPECT_EQ(message([&] { o.Modifier(); }), QStringLiteral("La liquidation a été mandatée"));
    EXPECT_EQ(message([&] { dm->SupprimerLiquidation(id); }), QStringLiteral("La liquidation a été mandatée"));
    // The list's deletion loop tells it as a deletion that could not be done, and tries no further.
    const ResultatSauvegarde suppression = dm->SupprimerAvecReprises(id);
    EXPECT_EQ(suppression.issue, IssueSauvegarde::Remontee);
    EXPECT_EQ(suppression.message, QStringLiteral("Suppression impossible\rLa liquidation a été mandatée"));
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = %1")
                                 .arg(id)),
              1);
    BaseLiquidations().Execute(QStringLiteral("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = %1").arg(id));
    BaseLiquidations().Execute(QStringLiteral("DELETE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id));
    // The object still carries the id of a row that no longer exists. An UPDATE would match no row
    // and raise no error by itself, so the disappearance has to be detected and told.
    EXPECT_EQ(message([&] { o.Modifier(); }), QStringLiteral("La liquidation a été supprimée"));

    // A commitment closed or emptied by someone else meanwhile.
    TObjLiquidation sur(*dm);
    lignes->Clear();
    AjouterLigne(*lignes, kLigneA, Montant("10"));
    // The object is filled while the commitment is still open with 1000 on line A. The two changes
    // that follow come after, so Inserer has to check the commitment itself and not rely on what
    // was true when the liquidation was prepared.
    Renseigner(sur, *lignes, kEngagement, QStringLiteral("P"), Montant("10"));
    BaseLiquidations().Execute("UPDATE ENGAGEMENT_IMPUTE SET MONTANT_DISPONIBLE = 0 WHERE ENGAGEMENT_ID = 5201");
    EXPECT_EQ(message([&] { sur.Inserer(); }), QStringLiteral("Le montant de l'engagement est nul"));
    // The available amounts are still zero here, so both reasons to refuse hold at once. The
    // message expected is that of the closing, which means it is checked before the amount.
    BaseLiquidations().Execute("UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'O' WHERE ENGAGEMENT_ID = 5201");
    EXPECT_EQ(message([&] { sur.Inserer(); }), QStringLiteral("L'engagement a été supprimé ou totalement liquidé"));
}

TEST_F(Liquidation, TheSaveLoopStopsWithTheMessageAndStoresNothing) {
    BaseLiquidations().Execute("UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'O' WHERE ENGAGEMENT_ID = 5201");
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("10"));
    Renseigner(o, *lignes, kEngagement, QStringLiteral("P"), Montant("10"));
    std::int64_t cree = -1;
    // No transaction is open at this call: the save loop starts its own, and the check of
    // InTransaction below requires that a refusal does not leave it open for the next save.
    const ResultatSauvegarde r = dm->Enregistrer(o, true, cree);
    EXPECT_EQ(r.issue, IssueSauvegarde::Remontee);
    EXPECT_EQ(r.message, QStringLiteral("Mise à jour impossible\rL'engagement a été supprimé ou totalement liquidé"));
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS")), 0);

    // The check run at each attempt may refuse: nothing is written, no message is added.
    BaseLiquidations().Execute("UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'N' WHERE ENGAGEMENT_ID = 5201");
    // The commitment is open again, so only the function passed here can stop the save. Its
    // refusal gives an outcome other than Sauvee with an empty message, so a caller must look at
    // the outcome and not at the message to know whether the save was done.
    const ResultatSauvegarde refus = dm->Enregistrer(o, true, cree, [] { return false; });
    EXPECT_NE(refus.issue, IssueSauvegarde::Sauvee);
    EXPECT_TRUE(refus.message.isEmpty());
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS")), 0);
    EXPECT_EQ(disponible(kLigneA), Montant("1000"));
}

TEST_F(Liquidation, ADeletionGivesNothingBackToItsCommitment) {
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("300"));
    // Total with only 300 on line A: the creation empties both lines, 1000 and 200, and closes the
    // commitment.
    Renseigner(o, *lignes, kEngagement, QStringLiteral("T"), Montant("300"));
    const std::int64_t id = creer(o);
    const ResultatSauvegarde r = dm->SupprimerAvecReprises(id);
    ASSERT_EQ(r.issue, IssueSauvegarde::Sauvee) << r.message.toStdString();
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)), 0);
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_AFFECTATIONS")), 0);
    // After the deletion the lines stay at 0 and the commitment stays closed. Nothing returns,
    // neither the 300 of the liquidation nor the 900 that the closing dropped.
    EXPECT_EQ(disponible(kLigneA), Currency());
    EXPECT_EQ(disponible(kLigneB), Currency());
    EXPECT_EQ(totale(), QStringLiteral("O"));
}

TEST_F(Liquidation, ALinesAccountIsOpenedAndItsBudgetLineMadeWhenMissing) {
    TObjLiquidation o(*dm);
    // This line names no existing budget line, only its four parts, and compteId holds the id of a
    // reference account. The save has to open the establishment's own account for that reference,
    // then make the budget line on the account it opened.
    TUneLigneImputation& l = lignes->AddLigne();
    l.SetServiceId(kServiceAP);
    l.SetDomaineId(kDomaine);
    l.SetActiviteId(kActivite1);
    l.compteId = kRef6251;  // not yet opened by the establishment
    l.SetMontant(Montant("12"));
    Renseigner(o, *lignes, -1, QStringLiteral("T"), Montant("12"));
    const std::int64_t id = creer(o);
    // The account's id is given when it is opened, so it is looked up and then placed in the
    // expected text. The budget line must carry this id, not the reference's, and be marked valid.
    const std::int64_t compte = ScalaireEntier(
        "SELECT COMPTE_ID FROM COMPTES WHERE ETABLISSEMENT_ID = '0750001A' AND COMPTE_REFERENCE_ID = 5202");
    ASSERT_GT(compte, 0);
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT CONCAT(I.SERVICE_ID, '|', I.DOMAINE_ID, '|', I.ACTIVITE_ID, '|', "
                                           "I.COMPTE_ID, '|', I.VALIDE) FROM LIQUIDATIONS_IMPUTATIONS LI JOIN "
                                           "IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID WHERE "
                                           "LI.LIQUIDATION_ID = %1")
                                .arg(id)),
              QStringLiteral("5201|5201|5201|%1|O").arg(compte));
}

TEST_F(Liquidation, TheProcurementCountersFollowAnInternalSplitOnly) {
    BaseLiquidations().Execute("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    BaseLiquidations().Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, "
                               "CATEGORIE) VALUES (5201, '0750001A', 'FOUR1', 'Fournitures', 'F')");
    BaseLiquidations().Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, "
                               "LIBELLE, PREDEFINI) VALUES (5201, '0750001A', 'MAPA', 'Marché adapté', 'O')");
    BaseLiquidations().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, "
                               "RUBRIQUE_MARCHE_ID, PROCEDURE_ACHAT_ID) VALUES (5201, '0750001A', 5201, 5201)");
    // The module made by SetUp predates the change of the establishment's EPCP flag, so it is
    // built again to take it into account. The reset comes first so that the two modules never
    // exist together. The list of lines is on state->dm and is not affected.
    dm.reset();
    dm = std::make_unique<TdmLiquidations>(*state->dm, state->Context());
    ASSERT_TRUE(dm->EtablissementEPCP());
    auto cumul = [](const char* colonne) {
        return ScalaireMontant(
            QStringLiteral("SELECT %1 FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = 5201")
                .arg(QString::fromLatin1(colonne)));
    };
    // One part of 60 marked 'O'. Its address is given to both liquidations below, so it must
    // outlive them. The 'O' sends the amount to LIQUIDE_EPCP; LIQUIDE_NON_PREVU is for the parts
    // marked 'N'.
    TAffectationMarche split;
    TLigneAffectationMarche& m = split.Ajouter();
    m.SetNomenclatureMarcheId(5201);
    m.SetRubriqueMarcheId(5201);
    m.SetProcedureAchatId(5201);
    m.SetEPCP(QStringLiteral("O"));
    m.SetMontant(Montant("60"));

    TObjLiquidation interne(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("60"));
    Renseigner(interne, *lignes, -1, QStringLiteral("T"), Montant("60"), kAlpha, QStringLiteral("I"),
               QStringLiteral("REF"), -1, QStringLiteral("O"), &split);
    const std::int64_t id = creer(interne);
    EXPECT_EQ(cumul("LIQUIDE_EPCP"), Montant("60"));
    EXPECT_EQ(cumul("LIQUIDE_NON_PREVU"), Currency());

    // Made from an expense paid before authorisation: its own entry, no counter moved.
    TObjLiquidation dao(*dm);
    Renseigner(dao, *lignes, -1, QStringLiteral("T"), Montant("60"), kAlpha, QStringLiteral("D"),
               QStringLiteral("REF"), -1, QStringLiteral("O"), &split);
    creer(dao);
    // Still 60 and not 120, although the second liquidation has the same split. Its row in
    // LIQUIDATION_SUR_MARCHE is written all the same, which makes two.
    EXPECT_EQ(cumul("LIQUIDE_EPCP"), Montant("60"));
    EXPECT_EQ(ScalaireEntier("SELECT COUNT(*) FROM LIQUIDATION_SUR_MARCHE WHERE NOMENCLATURE_MARCHE_ID = 5201"), 2);

    // Deleting the internal one takes its amount back off the counter.
    {
        TransactionGuard t(*state->dm, true);
        dm->SupprimerLiquidation(id);
        t.Commit();
    }
    // Back to 60 - 60 = 0. The row of the other liquidation remains, and it never counted, so
    // nothing is left in the counter for it.
    EXPECT_EQ(cumul("LIQUIDE_EPCP"), Currency());
    EXPECT_EQ(ScalaireEntier("SELECT COUNT(*) FROM LIQUIDATION_SUR_MARCHE WHERE NOMENCLATURE_MARCHE_ID = 5201"), 1);
}

TEST_F(Liquidation, TwoUsersSavingAtOnceGetDistinctNumbersThroughTheRetry) {
    // The first user has written number 1 and not committed yet; the second reads the same highest
    // number, waits on the key, meets the duplicate once the first commits, and saves again as 2.
    TObjLiquidation premier(*dm);
    AjouterLigne(*lignes, kLigneC, Montant("10"));
    Renseigner(premier, *lignes, -1, QStringLiteral("T"), Montant("10"));
    // The transaction is opened by hand and not through creer, because it must stay open after
    // Inserer: the uncommitted number 1 is what the second user runs into.
    state->dm->StartTrans(true);
    premier.Inserer();
    ASSERT_EQ(premier.Numero(), 1);

    // Written by the thread and read by the test only after join, which is what makes the values
    // visible without a lock.
    ResultatSauvegarde second;
    int numeroSecond = 0;
    // A full second workstation with its own connection. The module, the list and the liquidation
    // that use it are created and destroyed inside the thread, so that only the thread works on
    // them.
    ProgramState etat;
    auto administrateur = TestDatabase::Instance().ConnectAdmin();
    std::thread autre([&] {
        TdmLiquidations dm2(*etat.dm, etat.Context());
        TImputationList lignes2(etat.dm->MyConnection());
        AjouterLigne(lignes2, kLigneC, Montant("20"));
        TObjLiquidation o(dm2);
        Renseigner(o, lignes2, -1, QStringLiteral("T"), Montant("20"));
        std::int64_t cree = -1;
        second = dm2.Enregistrer(o, true, cree);
        numeroSecond = o.Numero();
    });
    // The second waits on the number the first holds.
    EXPECT_TRUE(AttendreVerrou(*administrateur, etat.dm->MyConnection().ConnectionId(),
                               QStringLiteral("INSERT INTO LIQUIDATIONS %")));
    // The commit turns the wait into a duplicate key for the second user. Enregistrer handles it
    // inside its loop, so the outcome is a plain success, with number 2 on the object as in the
    // base.
    state->dm->CommitTrans();
    autre.join();
    EXPECT_EQ(second.issue, IssueSauvegarde::Sauvee) << second.message.toStdString();
    EXPECT_EQ(numeroSecond, 2);
    EXPECT_EQ(ScalaireTexte("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = "
                            "'0750001A'"),
              QStringLiteral("1,2"));
}

// Two users liquidate commitment 5201 at once, 300 and 400 of line A (1 000 available). The second has
// read the commitment (as the dialog's checks do) before the first commits, and waits for the first's
// lines; once the first commits, the second consumes what the first left: 300 remain, and every
// counter agrees, whether the second works over the network or on the server's own machine.
TEST_F(Liquidation, TwoUsersLiquidatingOneCommitmentAtOnceConsumeItOnceEach) {
    const struct {
        const char* cas;
        bool local;
    } cas[] = {{"second workstation over the network", false}, {"second workstation on the server's machine", true}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        // Only the base is put back; the first workstation keeps its connection and module from
        // one case to the next. The seed makes the commitment whole again and clears the
        // liquidations, since each case expects numbers 1 and 2.
        SemerLiquidations();
        TObjLiquidation premier(*dm);
        lignes->Clear();
        AjouterLigne(*lignes, kLigneA, Montant("300"));
        Renseigner(premier, *lignes, kEngagement, QStringLiteral("P"), Montant("300"));
        ProgramState etat;
        if (k.local) surLaMachineDuServeur(etat);
        // Makes sure the case really exercises the path it names: a second workstation wrongly
        // seen as distant would run the same path twice and leave the local one untested.
        ASSERT_EQ(etat.dm->IsServeurDistant(), !k.local);
        // The test's own hold, however slow the machine: longer than the programs' few seconds.
        for (db::Connection* c : {&state->dm->MyConnection(), &etat.dm->MyConnection()})
            c->Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 300"));
        state->dm->StartTrans(true);
        premier.Inserer();

        auto administrateur = TestDatabase::Instance().ConnectAdmin();
        ResultatSauvegarde second;
        std::thread autre([&] {
            TdmLiquidations dm2(*etat.dm, etat.Context());
            TImputationList lignes2(etat.dm->MyConnection());
            AjouterLigne(lignes2, kLigneA, Montant("400"));
            TObjLiquidation o(dm2);
            Renseigner(o, lignes2, kEngagement, QStringLiteral("P"), Montant("400"));
            std::int64_t cree = -1;
            // The plain SELECT makes the transaction see the commitment at 1000 before the first
            // user commits. In InnoDB's usual isolation, later plain reads would still give 1000
            // and the result would be 600; a locking read gives the last committed value, 700.
            second = dm2.Enregistrer(o, true, cree, [&] {
                db::ScalarCurrency(etat.dm->MyConnection(),
                                   QStringLiteral("SELECT SUM(MONTANT_DISPONIBLE) FROM ENGAGEMENT_IMPUTE WHERE "
                                                  "ENGAGEMENT_ID = 5201"));
                return true;
            });
        });
        // The second waits in its locking read of the commitment.
        EXPECT_TRUE(
            AttendreVerrou(*administrateur, etat.dm->MyConnection().ConnectionId(), QStringLiteral("%FOR UPDATE%")));
        state->dm->CommitTrans();
        autre.join();
        ASSERT_EQ(second.issue, IssueSauvegarde::Sauvee) << second.message.toStdString();
        // 1000 - 300 - 400 = 300 on line A, and line B keeps its 200. On the budget line, 300 stay
        // committed and 700 are being liquidated. The supplier counts both lines of the
        // commitment, 300 + 200 = 500, against 700 liquidated.
        EXPECT_EQ(disponible(kLigneA), Montant("300"));
        EXPECT_EQ(engage(kLigneA), Montant("300"));
        EXPECT_EQ(disponible(kLigneB), Montant("200"));
        EXPECT_EQ(totale(), QStringLiteral("N"));
        EXPECT_EQ(ScalaireMontant("SELECT ENGAGEMENTS_EN_COURS FROM IMPUTATIONS WHERE IMPUTATION_ID = 5201"),
                  Montant("300"));
        EXPECT_EQ(ScalaireMontant("SELECT LIQUIDATIONS_EN_COURS FROM IMPUTATIONS WHERE IMPUTATION_ID = 5201"),
                  Montant("700"));
        EXPECT_EQ(ScalaireTexte("SELECT CONCAT(ENGAGE_EN_COURS, '/', ENGAGE_EXERCICE, '/', LIQUIDE_EN_COURS) FROM "
                                "FOURNISSEUR_TRAVAILLE_AVEC WHERE ETABLISSEMENT_ID = '0750001A' AND FOURNISSEUR_ID = "
                                "5201"),
                  QStringLiteral("500.0000/500.0000/700.0000"));
        EXPECT_EQ(ScalaireTexte("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM LIQUIDATIONS"), QStringLiteral("1,2"));
        qor::testing::ExpectBooksBalanced(BaseLiquidations());
    }
}

// Commitment 5201 split over the pair FOUR1 x MAPA: 700 on the forecast, 300 outside it. Each
// liquidation consumes from the split what its own split gives the same pair and flag (never below
// zero), and the pair's commitment totals go down by what was consumed; a partial liquidation that is
// itself off the market, or whose split names another pair, leaves the split and the totals alone;
// the total liquidation closes what is left of the split.
TEST_F(Liquidation, ALiquidationConsumesItsCommitmentsMarketSplitPartlyThenWholly) {
    db::Connection& c = BaseLiquidations();
    c.Execute("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    c.Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) "
              "VALUES (5201, '0750001A', 'FOUR1', 'Fournitures', 'F')");
    c.Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, PREDEFINI) "
              "VALUES (5201, '0750001A', 'MAPA', 'Marché adapté', 'O')");
    // The pair's totals as the commitment window left them.
    c.Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
              "PROCEDURE_ACHAT_ID, ENGAGE_EPCP, ENGAGE_NON_PREVU) VALUES (5201, '0750001A', 5201, 5201, 700, 300)");
    c.Execute("UPDATE ENGAGEMENTS SET MARCHE = 'O' WHERE ENGAGEMENT_ID = 5201");
    c.Execute("INSERT INTO ENGAGEMENT_SUR_MARCHE (ENGAGEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
              "(5201, 5201, 'O', 700), (5201, 5201, 'N', 300)");
    dm.reset();
    dm = std::make_unique<TdmLiquidations>(*state->dm, state->Context());
    ASSERT_TRUE(dm->EtablissementEPCP());
    // Puts the pair's four totals and the rest of the commitment's split in one text, so that a
    // single comparison shows everything that moved. The parts are ordered by flag, 'N' before
    // 'O'. GROUP_CONCAT over no rows gives NULL, shown as '-', which tells a split that is gone
    // from one with zero amounts.
    const auto etat = [&] {
        return ScalaireTexte(
                   "SELECT CONCAT_WS('/', ENGAGE_EPCP, ENGAGE_NON_PREVU, LIQUIDE_EPCP, LIQUIDE_NON_PREVU) FROM "
                   "NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = 5201") +
               QStringLiteral(" ; ") +
               ScalaireTexte("SELECT IFNULL(GROUP_CONCAT(CONCAT(EPCP, '=', MONTANT) ORDER BY EPCP), '-') FROM "
                             "ENGAGEMENT_SUR_MARCHE WHERE ENGAGEMENT_ID = 5201");
    };
    // A second pair, FOUR1 x AOO, outside the commitment's split.
    c.Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, PREDEFINI) "
              "VALUES (5202, '0750001A', 'AOO', 'Appel d''offres ouvert', 'O')");
    c.Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
              "PROCEDURE_ACHAT_ID) VALUES (5202, '0750001A', 5201, 5202)");
    // The cases share one commitment and must stay in this order. From O=700 and N=300, the first
    // takes 200 and 50, leaving 500 and 250. The second asks 100 and 400: O falls to 400, N stops
    // at 0, so only 250 leave the commitment while 450 are liquidated outside the forecast. The
    // next two leave the split alone. The last adds 50 to LIQUIDE_EPCP, 300 + 50 = 350, and clears
    // the 400 that remained.
    const struct {
        const char* cas;
        const char *partielle, *marche;
        int procedure;                            // of the liquidation's split
        const char *montant, *prevu, *nonPrevu;  // on line A; the split's forecast and other parts
        const char* apres;                        // the pair's four totals ; the commitment's split
        const char *ligneA, *totale;
    } cas[] = {
        {"partial, within both parts", "P", "O", 5201, "250", "200", "50",
         "500.0000/250.0000/200.0000/50.0000 ; N=250.0000,O=500.0000", "750", "N"},
        {"partial, above what is left outside the forecast", "P", "O", 5201, "500", "100", "400",
         "400.0000/0.0000/300.0000/450.0000 ; N=0.0000,O=400.0000", "250", "N"},
        {"partial, the liquidation itself off the market", "P", "N", 5201, "60", "60", nullptr,
         "400.0000/0.0000/300.0000/450.0000 ; N=0.0000,O=400.0000", "190", "N"},
        {"partial, split on another pair", "P", "O", 5202, "40", "40", nullptr,
         "400.0000/0.0000/300.0000/450.0000 ; N=0.0000,O=400.0000", "150", "N"},
        {"total, which closes the rest of the split", "T", "O", 5201, "50", "50", nullptr,
         "0.0000/0.0000/350.0000/450.0000 ; -", "0", "O"},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        TAffectationMarche split;
        // Builds one line of the split for each part the case gives. A null amount means that the
        // part does not exist, which is not the same as a part of zero.
        for (const auto& [epcp, part] : {std::pair{"O", k.prevu}, std::pair{"N", k.nonPrevu}}) {
            if (!part) continue;
            TLigneAffectationMarche& m = split.Ajouter();
            // The two pairs seeded above have the same id as their procedure, 5201 and 5202, so
            // one field of the case serves for both. A new pair in the table has to keep this
            // match.
            m.SetNomenclatureMarcheId(k.procedure);
            m.SetRubriqueMarcheId(5201);
            m.SetProcedureAchatId(k.procedure);
            m.SetEPCP(QString::fromLatin1(epcp));
            m.SetMontant(Montant(part));
        }
        lignes->Clear();
        AjouterLigne(*lignes, kLigneA, Montant(k.montant));
        TObjLiquidation o(*dm);
        Renseigner(o, *lignes, kEngagement, QString::fromLatin1(k.partielle), Montant(k.montant), kAlpha,
                   QStringLiteral("I"), QStringLiteral("REF"), -1, QString::fromLatin1(k.marche), &split);
        creer(o);
        EXPECT_EQ(etat(), QString::fromLatin1(k.apres));
        // Line A goes down by the full amount in every partial case, even when the split does not
        // move: 1000, 750, 250, 190, 150, then 0 with the total one. The budget lines and the
        // market split are consumed independently.
        EXPECT_EQ(disponible(kLigneA), Montant(k.ligneA));
        EXPECT_EQ(totale(), QString::fromLatin1(k.totale));
        qor::testing::ExpectBooksBalanced(c);
    }
}

// While a liquidation of 400 on line A is being saved, another user lowers that line to 700 in the
// commitment window and commits. The liquidation waits for him, then consumes from what he left: 300
// remain, not the 600 a read of the line as it stood when the save began would leave. A workstation
// reaching the server over the network has its commit checked against concurrent changes (a stale
// save is tried again); one on the server's own machine (the socket, "localhost") has no such check,
// and only the locking read of the line keeps the other user's change.
TEST_F(Liquidation, ALiquidationConsumesTheCommitmentLineAsAnotherUserLeftIt) {
    const struct {
        const char* cas;
        bool local;
    } cas[] = {{"workstation over the network", false}, {"workstation on the server's machine", true}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        SemerLiquidations();
        ProgramState etat;
        if (k.local) surLaMachineDuServeur(etat);
        ASSERT_EQ(etat.dm->IsServeurDistant(), !k.local);
        for (db::Connection* c : {&state->dm->MyConnection(), &etat.dm->MyConnection()})
            c->Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 300"));
        // The fixture's connection plays the other user here. Its UPDATE stays uncommitted and
        // holds the row of line A until the save is seen waiting on it.
        state->dm->StartTrans(true);
        state->dm->MyConnection().Execute(QStringLiteral(
            "UPDATE ENGAGEMENT_IMPUTE SET MONTANT = 700, MONTANT_DISPONIBLE = 700 WHERE ENGAGEMENT_ID = 5201 AND "
            "IMPUTATION_ID = 5201"));
        auto administrateur = TestDatabase::Instance().ConnectAdmin();
        ResultatSauvegarde r;
        std::thread autre([&] {
            TdmLiquidations dm2(*etat.dm, etat.Context());
            TImputationList lignes2(etat.dm->MyConnection());
            AjouterLigne(lignes2, kLigneA, Montant("400"));
            TObjLiquidation o(dm2);
            Renseigner(o, lignes2, kEngagement, QStringLiteral("P"), Montant("400"));
            std::int64_t cree = -1;
            // The checks read the commitment before the other user commits.
            r = dm2.Enregistrer(o, true, cree, [&] {
                db::ScalarCurrency(etat.dm->MyConnection(),
                                   QStringLiteral("SELECT SUM(MONTANT_DISPONIBLE) FROM ENGAGEMENT_IMPUTE WHERE "
                                                  "ENGAGEMENT_ID = 5201"));
                return true;
            });
        });
        EXPECT_TRUE(
            AttendreVerrou(*administrateur, etat.dm->MyConnection().ConnectionId(), QStringLiteral("%FOR UPDATE%")));
        state->dm->CommitTrans();
        autre.join();
        ASSERT_EQ(r.issue, IssueSauvegarde::Sauvee) << r.message.toStdString();
        EXPECT_EQ(disponible(kLigneA), Montant("300"));
        EXPECT_EQ(engage(kLigneA), Montant("300"));
        // The committed counter has followed both changes, 1000 to 700 by the other user and 700
        // to 300 by the liquidation, while the liquidated one holds only the 400 saved here.
        EXPECT_EQ(ScalaireMontant("SELECT ENGAGEMENTS_EN_COURS FROM IMPUTATIONS WHERE IMPUTATION_ID = 5201"),
                  Montant("300"));
        EXPECT_EQ(ScalaireMontant("SELECT LIQUIDATIONS_EN_COURS FROM IMPUTATIONS WHERE IMPUTATION_ID = 5201"),
                  Montant("400"));
        qor::testing::ExpectBooksBalanced(BaseLiquidations());
    }
}
