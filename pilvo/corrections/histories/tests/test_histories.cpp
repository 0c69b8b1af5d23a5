// The histories of printed documents: their lists, the re-read of a document and the update of its
// supporting documents with what it moves (the parent document, the later slips of its origin and
// establishment only), a stale or vanished document, and two users on one document. Every scenario
// ends with the books check.
#include <gtest/gtest.h>

#include <thread>

#include "framework/transaction_guard.h"
#include "pilvo/corrections/histories/histories.h"
#include "pilvo/corrections/histories/tests/histories_fixture.h"
#include "pilvo/expenses/tests/lock_wait.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::histories;
using namespace qor::pilvo::histories_test;

namespace {

// The rows are created before the program state opens on them, and each test has a state of its
// own, which stands for one user's workstation.
class Histories : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerHistoriques();
        state = std::make_unique<qor::testing::ProgramState>();
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    // Reads one column of the grid: the data module sets the query, then the rows are taken in the
    // order it gives. Amounts become text with two decimals, so 150 compares as "150.00", and
    // comparing the whole vector checks the order as well as the contents.
    std::vector<QString> Colonne(TdmHistorique& h, int selection, const QString& code, int colonne, bool montant = false) {
        db::PagedQuery q(&state->dm->MyConnection());
        h.DefinirRequeteGrilleVisu(q, selection, code);
        q.FetchAll();
        std::vector<QString> r;
        for (q.First(); !q.Eof(); q.Next())
            r.push_back(montant ? q.Fields(colonne).AsCurrency().toString(2) : q.Fields(colonne).AsString());
        return r;
    }
};

TEST_F(Histories, AMandatesPiecesMoveItsMandateAndTheLaterSlipsOfItsOriginOnly) {
    TdmHistoMandats h(*state->dm, state->Context());
    TDocumentHistorique doc;
    // The answer says what became of the document since it was read with 3 pieces: 0 unchanged, 1
    // changed, 2 gone.
    ASSERT_EQ(h.InfosCourantInchangees(700, 1, 3, doc), 0);
    EXPECT_EQ(doc.montant.toString(2), QStringLiteral("150.00"));
    EXPECT_EQ(doc.service, QStringLiteral("AP - Activités pédagogiques"));
    // After the identifier come the number the user read, then the number wanted. What moves
    // elsewhere is their difference: 5 - 3 = 2, so the mandate and slips 501 and 502, all at 3
    // before, go to 5.
    const TResultatMaj r = h.MajNbPieces(700, 3, 5);
    ASSERT_EQ(r.issue, IssueMaj::Sauvee) << r.message.toStdString();
    EXPECT_EQ(Pieces("LIQUIDATIONS", "LIQUIDATION_ID", 700, "NB_PIECES_MODIFIE"), 5);
    EXPECT_EQ(Pieces("MANDATS", "MANDAT_ID", 600), 5);
    EXPECT_EQ(Anterieurs(501), 5);
    EXPECT_EQ(Anterieurs(502), 5);
    EXPECT_EQ(Anterieurs(500), 0);  // its own slip
    EXPECT_EQ(Anterieurs(503), 0);  // another establishment
    EXPECT_EQ(Anterieurs(521), 3);  // another origin
    EXPECT_EQ(Anterieurs(510), 0);
    qor::testing::ExpectBooksBalanced(Base());
    // The same number again adds nothing.
    ASSERT_EQ(h.MajNbPieces(700, 5, 5).issue, IssueMaj::Sauvee);
    EXPECT_EQ(Pieces("MANDATS", "MANDAT_ID", 600), 5);
    EXPECT_EQ(Anterieurs(502), 5);
    // A number read before that change is refused and moves nothing.
    EXPECT_EQ(h.InfosCourantInchangees(700, 1, 3, doc), 1);
    // The stored number is 5 by now, so a save that still says 3 is out of date. Had it gone
    // through, slip 502 would have taken 7 - 3 = 4 more and reached 9.
    const TResultatMaj perime = h.MajNbPieces(700, 3, 7);
    EXPECT_EQ(perime.issue, IssueMaj::Refusee);
    EXPECT_EQ(perime.message, textes::ModifieParAutre());
    EXPECT_EQ(Anterieurs(502), 5);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Histories, AReversementMovesItsOrderByTheDifferenceOnly) {
    TdmHistoReversements h(*state->dm, state->Context());
    // From 1 to 4 the difference is 3: the order goes from 3 to 6 and is not set to 4, and
    // reversement 731 keeps its own 2.
    ASSERT_EQ(h.MajNbPieces(730, 1, 4).issue, IssueMaj::Sauvee);
    EXPECT_EQ(Pieces("ORDRES_REVERSEMENT", "ORDRE_REVERSEMENT_ID", 620), 6);
    EXPECT_EQ(Pieces("REVERSEMENTS", "REVERSEMENT_ID", 731, "NB_PIECES_MODIFIE"), 2);
    EXPECT_EQ(Anterieurs(521), 6);
    // Slip 501 is of the mandates' origin and keeps its 3.
    EXPECT_EQ(Anterieurs(501), 3);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Histories, ARevenueOrderHasNoParentAndMovesTheLaterRevenueSlips) {
    // A second revenue slip is needed to see a move at all, since slip 510 carries the order
    // itself and must stay at 0.
    Sql("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION, TOTAL_NB_PIECES_ANTERIEURS) "
        "VALUES (511, '0750001A', 2, 'RC', '2024-03-07', 0)");
    TdmHistoRecettes h(*state->dm, state->Context());
    ASSERT_EQ(h.MajNbPieces(610, 0, 2).issue, IssueMaj::Sauvee);
    EXPECT_EQ(Anterieurs(511), 2);
    EXPECT_EQ(Anterieurs(510), 0);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Histories, AReductionOrderIsListedAndMovesTheLaterReductionSlips) {
    // Slip 530 starts without a total and slip 531 with 1, the piece of the order inserted below.
    // Going from 1 to 4 adds 3, hence 4 on slip 531, while slip 530, the order's own, still reads
    // as 0.
    Sql("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION, TOTAL_NB_PIECES_ANTERIEURS) VALUES "
        "(530, '0750001A', 1, 'AR', '2024-03-08', NULL), (531, '0750001A', 2, 'AR', '2024-03-09', 1)");
    Sql("INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT, REFERENCE, "
        "NB_PIECES, NB_PIECES_MODIFIE) VALUES (630, '0750001A', 1, 530, 12, 'Trop perçu', 1, 1)");
    Sql("INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, ORDRE_ANNUL_RECETTE_ID, RECETTE_IMPUTATION_ID, IMPUTATION_ID, "
        "MONTANT, ETABLISSEMENT_ID, NUMERO) VALUES (631, 630, 8001, 11, 12, '0750001A', 1)");
    TdmHistoReductions h(*state->dm, state->Context());
    EXPECT_EQ(Colonne(h, 0, QString(), 0), (std::vector<QString>{"630"}));
    // The amount is column 5 in this list; in the mandates' list it is column 4.
    EXPECT_EQ(Colonne(h, 1, QStringLiteral("21"), 5, true), (std::vector<QString>{"12.00"}));
    ASSERT_EQ(h.RemplirValeursSelection(1).size(), 1u);
    TDocumentHistorique doc;
    ASSERT_EQ(h.InfosCourantInchangees(630, 1, 1, doc), 0);
    EXPECT_EQ(doc.reference, QStringLiteral("Trop perçu"));
    ASSERT_EQ(h.MajNbPieces(630, 1, 4).issue, IssueMaj::Sauvee);
    EXPECT_EQ(Anterieurs(531), 4);
    EXPECT_EQ(Anterieurs(530), 0);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Histories, TheListsKeepThePrintedDocumentsAndTheChosenService) {
    TdmHistoMandats mandats(*state->dm, state->Context());
    EXPECT_EQ(Colonne(mandats, 0, QString(), 0), (std::vector<QString>{"700", "701", "702"}));
    EXPECT_EQ(Colonne(mandats, 0, QString(), 4, true), (std::vector<QString>{"150.00", "30.00", "40.00"}));
    EXPECT_EQ(Colonne(mandats, 1, QStringLiteral("AP"), 0).size(), 3u);
    // A code that no service bears gives an empty list; it is not taken as "no filter".
    EXPECT_TRUE(Colonne(mandats, 1, QStringLiteral("-1"), 0).empty());
    const auto services = mandats.RemplirValeursSelection(1);
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].first, QStringLiteral("AP - Activités pédagogiques"));
    EXPECT_EQ(services[0].second, QStringLiteral("AP"));
    // A mandate not flagged printed leaves the history.
    Sql("UPDATE MANDATS SET EDITE = 'N' WHERE MANDAT_ID = 601");
    EXPECT_EQ(Colonne(mandats, 0, QString(), 0), (std::vector<QString>{"700", "702"}));

    TdmHistoRecettes recettes(*state->dm, state->Context());
    // The order shows once per source: its entered revenue and its external invoice.
    EXPECT_EQ(Colonne(recettes, 0, QString(), 1), (std::vector<QString>{"1", "4"}));
    EXPECT_EQ(Colonne(recettes, 1, QStringLiteral("21"), 5, true), (std::vector<QString>{"120.00", "80.00"}));
    TdmHistoReversements reversements(*state->dm, state->Context());
    EXPECT_EQ(Colonne(reversements, 0, QString(), 0), (std::vector<QString>{"730", "731"}));
    EXPECT_EQ(reversements.RemplirValeursSelection(1).size(), 1u);
}

TEST_F(Histories, AVanishedDocumentOrSlipSaysWhatFailedAndMovesNothing) {
    TdmHistoMandats h(*state->dm, state->Context());
    TDocumentHistorique doc;
    EXPECT_EQ(h.InfosCourantInchangees(799, 1, 0, doc), 2);
    const TResultatMaj gone = h.MajNbPieces(799, 0, 2);
    EXPECT_EQ(gone.issue, IssueMaj::Impossible);
    EXPECT_EQ(gone.message, QStringLiteral("Mise à jour de la BD impossible : le document n'existe plus."));
    // The checks are off just for this update, which points the order at a slip that does not
    // exist; a foreign key on the column would refuse it.
    Sql("SET FOREIGN_KEY_CHECKS = 0");
    Sql("UPDATE ORDRES_REVERSEMENT SET BORDEREAU_ID = 529 WHERE ORDRE_REVERSEMENT_ID = 620");
    Sql("SET FOREIGN_KEY_CHECKS = 1");
    TdmHistoReversements r(*state->dm, state->Context());
    // The save fails on the missing slip, and afterwards the reversement and its order must still
    // have their counts of before, 1 and 3.
    const TResultatMaj sansBordereau = r.MajNbPieces(730, 1, 3);
    EXPECT_EQ(sansBordereau.issue, IssueMaj::Impossible);
    EXPECT_EQ(sansBordereau.message, QStringLiteral("Mise à jour de la BD impossible : le bordereau du document n'existe plus."));
    EXPECT_EQ(Pieces("REVERSEMENTS", "REVERSEMENT_ID", 730, "NB_PIECES_MODIFIE"), 1);
    EXPECT_EQ(Pieces("ORDRES_REVERSEMENT", "ORDRE_REVERSEMENT_ID", 620), 3);
    // The number read, 3, is the stored one, so this save is not stale: it is the 10000 that is
    // turned down, and the answer is Impossible rather than Refusee.
    EXPECT_EQ(h.MajNbPieces(700, 3, 10000).issue, IssueMaj::Impossible);
}

TEST_F(Histories, TwoUsersOnOneDocumentMoveTheLaterSlipsOnce) {
    qor::testing::ProgramState autre;
    TdmHistoMandats a(*state->dm, state->Context()), b(*autre.dm, autre.Context());
    TResultatMaj second;
    std::thread t;
    // A third connection watches for the lock wait, as the two users' connections are both busy
    // with their saves.
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // The first holds the document between its check and its writes; the second comes in then.
    a.SetSondeAvantEcriture([&] {
        t = std::thread([&] { second = b.MajNbPieces(700, 3, 4); });
        // The probe returns once the second user's read of the count is seen waiting. Without
        // this, the first save could end before the second begins, and the two would not overlap.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT COALESCE(NB_PIECES_MODIFIE%")));
    });
    const TResultatMaj premier = a.MajNbPieces(700, 3, 5);
    // The join cannot move into the probe: the second save waits there for a lock that the first
    // one still holds. It must also come before `second` is read, since the thread writes it.
    t.join();
    EXPECT_EQ(premier.issue, IssueMaj::Sauvee);
    EXPECT_EQ(second.issue, IssueMaj::Refusee);
    EXPECT_EQ(second.message, textes::ModifieParAutre());
    EXPECT_EQ(Pieces("MANDATS", "MANDAT_ID", 600), 5);
    // 3 + 2 from the first save. The second, once let through, finds 5 where its user had read 3,
    // and adds nothing.
    EXPECT_EQ(Anterieurs(502), 5);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Histories, TwoUsersOnTwoDocumentsOfOneOriginBothMoveTheSlipsAfterThem) {
    qor::testing::ProgramState autre;
    TdmHistoMandats a(*state->dm, state->Context()), b(*autre.dm, autre.Context());
    TResultatMaj second;
    // The second user changes another mandate's liquidation and commits while the first is between
    // its check and its writes: both move slip 3, neither is refused.
    a.SetSondeAvantEcriture([&] {
        std::thread t([&] { second = b.MajNbPieces(701, 0, 2); });
        // Joining inside the probe is possible here because the two saves are on different
        // liquidations: the second ends without waiting for the first.
        t.join();
    });
    const TResultatMaj premier = a.MajNbPieces(700, 3, 5);
    EXPECT_EQ(second.issue, IssueMaj::Sauvee) << second.message.toStdString();
    EXPECT_EQ(premier.issue, IssueMaj::Sauvee) << premier.message.toStdString();
    EXPECT_EQ(Anterieurs(501), 5);
    // Slip 502 comes after both mandates: 3 + 2 + 2 = 7. A total worked out from a value read
    // before the second save's commit would give 5.
    EXPECT_EQ(Anterieurs(502), 7);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Histories, AFailedMoveOfTheLaterSlipsLeavesTheConnectionsLaterWritesConflictingAsUsual) {
    qor::testing::ProgramState autre;
    TdmHistoMandats a(*state->dm, state->Context()), b(*autre.dm, autre.Context());
    // A session variable belongs to one connection, so it is read on the connection that made the
    // failed save.
    const auto cumul = [&] { return db::ScalarString(state->dm->MyConnection(), QStringLiteral("SELECT COALESCE(@qor_journal_cumul, '')")); };
    // Another workstation moves slip 3 by another mandate's pieces, while this one's connection
    // resets that slip's running total in a write of its own that registers no transaction, and
    // commits first: the other one's save must be refused.
    const auto croisement = [&] {
        b.SetSondeAvantEcriture([&] {
            TransactionGuard t(*state->dm, false);
            db::Run(state->dm->MyConnection(), QStringLiteral("UPDATE BORDEREAUX SET TOTAL_NB_PIECES_ANTERIEURS = 0 WHERE BORDEREAU_ID = 502"));
            t.Commit();
        });
        const TResultatMaj r = b.MajNbPieces(701, 0, 2);
        // The probe is taken off so that another save by b does not replay the write.
        b.SetSondeAvantEcriture({});
        return r;
    };
    struct Cas {
        const char* nom;
        bool echecAvant;
    };
    // The same crossing is played with and without a failed save before it and must end the same
    // way: a failure may leave nothing on the connection that changes how its next writes
    // conflict.
    for (const Cas& c : {Cas{"as usual", false}, Cas{"after a failed move", true}}) {
        SCOPED_TRACE(c.nom);
        // The crossing leaves 0 on slip 502, so each round puts it back to 3.
        Sql("UPDATE BORDEREAUX SET TOTAL_NB_PIECES_ANTERIEURS = 3 WHERE BORDEREAU_ID = 502");
        if (c.echecAvant) {
            // The later slip held elsewhere: this workstation's move of it times out and is refused.
            auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
            db::Run(*administrateur, QStringLiteral("START TRANSACTION"));
            db::OpenStatement(*administrateur, QStringLiteral("SELECT * FROM BORDEREAUX WHERE BORDEREAU_ID = 502 FOR UPDATE"));
            // The row stays locked until the ROLLBACK below, so the save is bound to time out; one
            // second keeps that wait short.
            db::Run(state->dm->MyConnection(), QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
            const TResultatMaj echec = a.MajNbPieces(700, 3, 5);
            // Frees the row before the crossing, which needs to write it.
            db::Run(*administrateur, QStringLiteral("ROLLBACK"));
            EXPECT_EQ(echec.issue, IssueMaj::Refusee);
            EXPECT_EQ(echec.message, textes::ModifieParAutre());
            // The mandate may not keep the 2 pieces when the later slip could not take them: the
            // save is all or nothing.
            EXPECT_EQ(Pieces("MANDATS", "MANDAT_ID", 600), 3);
            EXPECT_EQ(cumul(), QString());
        }
        const TResultatMaj r = croisement();
        EXPECT_EQ(r.issue, IssueMaj::Refusee);
        EXPECT_EQ(r.message, textes::ModifieParAutre());
        // 0 is what the crossing write put there; another value would mean that b's move got in.
        EXPECT_EQ(Anterieurs(502), 0);
        EXPECT_EQ(Pieces("LIQUIDATIONS", "LIQUIDATION_ID", 701, "NB_PIECES_MODIFIE"), 0);
    }
}

}  // namespace
