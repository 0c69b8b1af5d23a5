// The validation of the waiting DAOs into liquidations: the whole road of the fixture's DAOs
// (complete every kind, reject and recall, validate), what each liquidation is made of, and what
// two users at once do to it.
#include <gtest/gtest.h>

#include "dao_fixture.h"
#include "db/testing/books_balanced.h"
#include "db/testing/printers.h"
#include "framework/state_queries.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/shell/main_actions.h"
#include "pilvo/shell/pilvo_program.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::dao;
using namespace qor::pilvo::market;

using namespace qor;
using namespace qor::pilvo;
using namespace dao_test;

namespace {

class ValidationDAO : public TestDAO {
  protected:
    // Completes a DAO on one budget line of (service, domain, activity, reference account).
    void completer(TdmDAO& dao, int daoId, int genre, int service, int domaine, int activite, int compteRef,
                   const QString& marche = "N", const TAffectationMarche* aff = nullptr) {
        TImputationList l(Base());
        TUneLigneImputation& x = l.AddLigne();
        x.SetServiceId(service);
        x.SetDomaineId(domaine);
        x.SetActiviteId(activite);
        x.compteId = compteRef;
        x.SetMontant(db::ScalarCurrency(Base(), QStringLiteral("SELECT MONTANT FROM DAO WHERE DAO_ID = %1").arg(daoId)));
        TDAO_Info info;
        info.daoId = daoId;
        info.fournisseurId = 53002;
        info.montantLiquidation = l.GetTotal();
        info.reference = QStringLiteral("FACT-%1").arg(daoId);
        info.nbPieces = 2;
        info.marche = marche;
        info.lignes = &l;
        info.affectation = aff;
        dao.OuvrirDAO(daoId);  // as its window opens it
        ASSERT_EQ(dao.Enregistrer(info, genre).issue, IssueSauvegarde::Sauvee);
    }
    // Every DAO of the fixture completed: the two petty expenses on the same service and account.
    void toutCompleter(TdmDAO& dao) {
        completer(dao, 53001, DaoMenue, 11, 100, 200, 6068);
        completer(dao, 53002, DaoMenue, 11, 100, 201, 6068);
        completer(dao, 53003, DaoDiverse, 11, 100, 200, 6064);
        completer(dao, 53004, DaoRegisseur, 13, 102, 202, 6011);
        completer(dao, 53005, DaoRegisseur, 13, 102, 202, 6011);
    }
    // The menu rule of the main window's action, from the state query it registers.
    bool actionDAOenAttente() {
        RegisterStateQueries();
        MenuInputs in;
        in.daoEnAttente = AskStateQuery(QStringLiteral("DaoEnAttente"), *poste->state->dm, poste->state->Context()).toBool();
        in.accessMode = [](const QString&) { return fmReadWrite; };
        in.available = [](const QString&) { return true; };
        in.operationBudgetInitial = 1;
        return ComputeMenus(in).action(QStringLiteral("ActionDAOenAttente")).enabled;
    }
};

// One row per liquidation: origin, amount, supplier, reference and its lines' total and count.
QStringList liquidations() {
    QStringList l;
    auto q = db::OpenStatement(
        Base(), "SELECT L.ORIGINE, L.FOURNISSEUR_ID, L.REFERENCE, L.NB_PIECES, L.PARTIELLE, "
                "(SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS LI WHERE LI.LIQUIDATION_ID = L.LIQUIDATION_ID) AS T, "
                "(SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS LI WHERE LI.LIQUIDATION_ID = L.LIQUIDATION_ID) AS N "
                "FROM LIQUIDATIONS L WHERE L.ETABLISSEMENT_ID = '0750001A' ORDER BY L.NUMERO");
    for (q->First(); !q->Eof(); q->Next())
        l << QStringList{q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsString(), q->Fields(3).AsString(),
                         q->Fields(4).AsString(), q->Fields(5).AsCurrency().toString(), q->Fields(6).AsString()}
                 .join('|');
    return l;
}

TEST_F(ValidationDAO, TheDAORoadEndsInLiquidationsWithThePettyExpensesGroupedUnderOneSlip) {
    // Incomplete DAOs forbid the validation.
    EXPECT_FALSE(dm().ToutesDAOCorrectes());
    EXPECT_EQ(dm().ValiderDepenses().message,
              QStringLiteral("Il existe des dépenses incorrectes : la Validation n'est pas autorisée."));
    toutCompleter(dm());
    // 53005 is rejected, then recalled and rejected again: a rejected DAO is not liquidated.
    ASSERT_TRUE(dm().RejeterRappeler(53005, false).fait);
    ASSERT_TRUE(dm().RejeterRappeler(53005, true).fait);
    ASSERT_TRUE(dm().RejeterRappeler(53005, false).fait);
    Base().Execute("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (53001, '0750001A', 4, 'MN')");
    EXPECT_TRUE(dm().ToutesDAOCorrectes());
    EXPECT_TRUE(actionDAOenAttente());

    const ResultatDAO r = dm().ValiderDepenses();
    ASSERT_TRUE(r.fait) << r.message.toStdString();
    EXPECT_EQ(liquidations(), (QStringList{"D|53002|FACT-53003|2|T|250.0000|1", "R|53003|REG-7|2|T|120.0000|1",
                                           "M|53001|Bord. menue dépense n° 5|1|T|100.0000|2"}));
    // Numbers follow one another; nothing waits any more, the rejected DAO included.
    EXPECT_EQ(Lire("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750001A'"),
              "1,2,3");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750001A' AND CONFIRME = 'N'"), 0);
    EXPECT_FALSE(dm().IsDAOenAttente());
    dm().OuvrirListe(FiltreOrigine::Toutes);
    EXPECT_TRUE(dm().qrGrilleVisu.IsEmpty());
    EXPECT_FALSE(actionDAOenAttente());
    // Another establishment's reception is left alone, and the validation wrote no slip.
    EXPECT_EQ(Lire("SELECT CONFIRME FROM RECEPTIONS WHERE RECEPTION_ID = 53003"), "N");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

// One DAO of each kind rejected: whatever its kind, it is not liquidated, and the others are
// liquidated whole (a rejected petty expense stays out of its group's liquidation).
TEST_F(ValidationDAO, ARejectedDAOIsNeverLiquidatedWhateverItsKind) {
    const struct {
        const char* genre;
        int dao;
        QStringList attendues;
        const char* total;
    } cas[] = {
        {"petty expense", 53001,
         {"D|53002|FACT-53003|2|T|250.0000|1", "R|53003|REG-7|2|T|120.0000|1", "R|53003|REG-8|2|T|80.0000|1",
          "M|53001|Bord. menue dépense n° 1|1|T|60.0000|1"},
         "510"},
        {"other expense", 53003,
         {"R|53003|REG-7|2|T|120.0000|1", "R|53003|REG-8|2|T|80.0000|1", "M|53001|Bord. menue dépense n° 1|1|T|100.0000|2"},
         "300"},
        {"cash-office expense", 53004,
         {"D|53002|FACT-53003|2|T|250.0000|1", "R|53003|REG-8|2|T|80.0000|1",
          "M|53001|Bord. menue dépense n° 1|1|T|100.0000|2"},
         "430"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.genre);
        TearDown();
        SetUp();
        toutCompleter(dm());
        ASSERT_TRUE(dm().RejeterRappeler(c.dao, false).fait);
        const ResultatDAO r = dm().ValiderDepenses();
        ASSERT_TRUE(r.fait) << r.message.toStdString();
        EXPECT_EQ(liquidations(), c.attendues);
        EXPECT_EQ(db::ScalarCurrency(Base(), "SELECT SUM(LIQUIDATIONS_EN_COURS) FROM IMPUTATIONS"),
                  *Currency::parse(QString::fromLatin1(c.total)));
        qor::testing::ExpectBooksBalanced(Base());
    }
}

TEST_F(ValidationDAO, PettyExpensesOfDifferentMarketFlagsOrAccountsGiveSeparateLiquidations) {
    toutCompleter(dm());
    Base().Execute("UPDATE DAO SET MARCHE = 'O' WHERE DAO_ID = 53002");
    ASSERT_TRUE(dm().ValiderDepenses().fait);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ORIGINE = 'M'"), 2);
    // Both petty-expense liquidations of one validation name the same slip number.
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT REFERENCE) FROM LIQUIDATIONS WHERE ORIGINE = 'M'"), 1);
    EXPECT_EQ(Lire("SELECT MIN(REFERENCE) FROM LIQUIDATIONS WHERE ORIGINE = 'M'"), "Bord. menue dépense n° 1");
    qor::testing::ExpectBooksBalanced(Base());
}

// The liquidations without a procurement split are written together; one with a split (here the
// second cash-office expense, on market in a public-procurement establishment) is written alone, after
// those before it: numbers still follow the DAOs' order, and each liquidation has its lines and its
// one market-flag row.
TEST_F(ValidationDAO, LiquidationsWrittenTogetherOrAloneAreNumberedInTheDAOsOrder) {
    toutCompleter(dm());
    Base().Execute("UPDATE DAO SET MARCHE = 'O' WHERE DAO_ID = 53005");
    const ResultatDAO r = dm().ValiderDepenses();
    ASSERT_TRUE(r.fait) << r.message.toStdString();
    EXPECT_EQ(Lire("SELECT GROUP_CONCAT(CONCAT(NUMERO, ':', REFERENCE) ORDER BY NUMERO SEPARATOR ' ') FROM LIQUIDATIONS "
                   "WHERE ETABLISSEMENT_ID = '0750001A'"),
              "1:FACT-53003 2:REG-7 3:REG-8 4:Bord. menue dépense n° 1");
    EXPECT_EQ(Lire("SELECT GROUP_CONCAT(CONCAT(L.NUMERO, ':', A.MARCHE, ':', (SELECT COUNT(*) FROM LIQUIDATIONS_AFFECTATIONS "
                   "X WHERE X.LIQUIDATION_ID = L.LIQUIDATION_ID), ':', (SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS I "
                   "WHERE I.LIQUIDATION_ID = L.LIQUIDATION_ID)) ORDER BY L.NUMERO SEPARATOR ' ') FROM LIQUIDATIONS L "
                   "JOIN LIQUIDATIONS_AFFECTATIONS A ON A.LIQUIDATION_ID = L.LIQUIDATION_ID"),
              "1:N:1:250.0000 2:N:1:120.0000 3:O:1:80.0000 4:N:1:100.0000");
    // Every identifier of the validation is one GEN_ID() handed out: none is met twice.
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT X) FROM (SELECT LIQUIDATION_ID AS X FROM LIQUIDATIONS UNION ALL "
                     "SELECT LIQUIDATION_IMPUTATION_ID FROM LIQUIDATIONS_IMPUTATIONS UNION ALL SELECT "
                     "LIQUIDATION_AFFECTATION_ID FROM LIQUIDATIONS_AFFECTATIONS) T"),
              4 + 5 + 4);
}

TEST_F(ValidationDAO, AReceptionRecordedWhileTheValidationRunsStaysWaiting) {
    toutCompleter(dm());
    Poste autre;
    autre.state->dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 2");
    // The other workstation records a reception once this validation has read the ones it confirms.
    dm().etapeValidation = [&](const char* etape) {
        if (QByteArray(etape) != "receptions") return;
        db::Run(autre.state->dm->MyConnection(),
                "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, CONFIRME) VALUES (53010, '0750001A', 'AO', 'N')");
        db::Run(autre.state->dm->MyConnection(),
                "INSERT INTO DAO (DAO_ID, RECEPTION_ID, TYPE, MONTANT, SERVCODE, COMPTE, VALIDITE) VALUES "
                "(53010, 53010, 'D', 75, 'AP', '6068', 'I')");
    };
    ASSERT_TRUE(dm().ValiderDepenses().fait);
    EXPECT_EQ(Lire("SELECT CONFIRME FROM RECEPTIONS WHERE RECEPTION_ID = 53010"), "N");
    EXPECT_EQ(Lire("SELECT CONFIRME FROM RECEPTIONS WHERE RECEPTION_ID = 53001"), "O");
    EXPECT_TRUE(dm().IsDAOenAttente());
    dm().OuvrirListe(FiltreOrigine::Toutes);
    ASSERT_EQ(dm().qrGrilleVisu.RecordCount(), 1);
    EXPECT_EQ(dm().GetCurrentDAO(), 53010);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS"), 4);
}

TEST_F(ValidationDAO, OfTwoValidationsAtOnceOnlyOneLiquidates) {
    toutCompleter(dm());
    Poste autre;
    // The second user's window still shows the DAOs when the first one validates them.
    ASSERT_TRUE(dm().ValiderDepenses().fait);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS"), 4);
    const ResultatDAO r = autre.dao->ValiderDepenses();
    EXPECT_FALSE(r.fait);
    EXPECT_EQ(r.message, QStringLiteral("Validation effectuée par un autre utilisateur"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS"), 4);
}

TEST_F(ValidationDAO, AValidationHeldUpByAnotherOnTheReceptionsStops) {
    toutCompleter(dm());
    // Another workstation is in the middle of the same validation: it holds the receptions' rows.
    Poste autre;
    autre.state->dm->StartTrans(true);
    db::OpenStatement(autre.state->dm->MyConnection(),
                      "SELECT RECEPTION_ID FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750001A' FOR UPDATE");
    poste->state->dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    const ResultatDAO r = dm().ValiderDepenses();
    autre.state->dm->Rollback();
    EXPECT_FALSE(r.fait);
    EXPECT_EQ(r.message, QStringLiteral("Validation impossible\rUn autre utilisateur effectue la même validation"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECEPTIONS WHERE CONFIRME = 'O'"), 0);
}

}  // namespace
