// The situation of availabilities (balances, classes, an empty list) and the till count (equal to the
// cent or refused with nothing written, the Pacific franc's denominations, no print unless equal, two
// first counts at once), with their prints read back from the PDF.
#include <thread>

#include "pilvo/expenses/tests/lock_wait.h"
#include "support_depenses.h"
#include "pdf_texte.h"
#include "framework/tools.h"
#include "vavuv/expenses/situations.h"
#include "platform/report/document.h"

using namespace depenses_test;
using namespace qor::vavuv::expenses;
namespace posting = qor::vavuv::posting;

namespace {

// GoogleTest takes ownership of the registered environment and deletes it itself, so this pointer
// is never freed here. Being a namespace-scope constant, it is registered before any test runs.
const auto* const gui = ::testing::AddGlobalTestEnvironment(new Gui);

class Situations : public DepensesBase {
  protected:
    Poste poste;
    // The till rows are deleted before the base class cleans up, and again at the start of SetUp,
    // so rows left by an interrupted run cannot change the COUNT and SUM checks below.
    void TearDown() override {
        Sql(QStringLiteral("DELETE FROM REGIES_CAISSES WHERE VAVUV_ID = %1").arg(kRegie));
        DepensesBase::TearDown();
    }
    void SetUp() override {
        Sql(QStringLiteral("DELETE FROM REGIES_CAISSES WHERE VAVUV_ID = %1").arg(kRegie));
        DepensesBase::SetUp();
    }
    // 531 debit 150 credit 100, 543 debit 100 credit 150, 600 debit and credit 80.
    void mouvementer() {
        // One operation and one transaction carry all six movements. They leave 531 with 50 to
        // debit, 543 with 50 to credit and 600 at zero; debits and credits both total 150 + 100 +
        // 80 = 330.
        posting::TdmRegiesMod m(*poste.dm, Contexte(), Regie());
        TransactionGuard t(*poste.dm);
        const auto op = m.CreerOperation(10, 100, 0);
        m.MouvementerCompte(Compte(531), posting::kMoyenDebit, Currency::fromUnits(150), op);
        m.MouvementerCompte(Compte(531), posting::kMoyenCredit, Currency::fromUnits(100), op);
        m.MouvementerCompte(Compte(543), posting::kCompteCredit, Currency::fromUnits(150), op);
        m.MouvementerCompte(Compte(543), posting::kCompteDebit, Currency::fromUnits(100), op);
        m.MouvementerCompte(Compte(600), posting::kCompteDebit, Currency::fromUnits(80), op);
        m.MouvementerCompte(Compte(600), posting::kCompteCredit, Currency::fromUnits(80), op);
        t.Commit();
    }
    SessionContext contexte(QChar geo = QLatin1Char('M')) {
        SessionContext c = Contexte();
        c.codeMetropole = geo;
        return c;
    }
    // The ids of the euro denominations by face value in units.
    std::map<int, int> compte(std::initializer_list<std::pair<const char*, int>> nombres) {
        // The map goes from denomination id to number of pieces. A face value given twice would
        // keep the last number, not their sum.
        std::map<int, int> m;
        for (const auto& [valeur, nombre] : nombres)
            m[static_cast<int>(Entier(QStringLiteral("SELECT NUMERAIRE_ID FROM NUMERAIRES WHERE EXPRESSION = 'EUR' AND "
                                                     "VALEUR_UNITAIRE = %1").arg(QLatin1String(valeur))))] = nombre;
        return m;
    }
};

}  // namespace

TEST_F(Situations, TheAvailabilitiesShowEachMovedAccountsBalancesAndPrintByClass) {
    TdmSituationDispo dm(*poste.dm, contexte(), Regie());
    EXPECT_TRUE(dm.ChargerComptes().empty());
    try {
        dm.Document();
        ADD_FAILURE() << "an empty list printed";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), poste.dm->GetMessageTexte(240));
    }
    mouvementer();
    const auto comptes = dm.ChargerComptes();
    // Fatal on purpose: the lines below index the first three entries.
    ASSERT_EQ(comptes.size(), 3u);
    EXPECT_EQ(comptes[0].numero, 531);
    EXPECT_EQ(comptes[0].SoldeDebiteur(), Currency::fromUnits(50));
    EXPECT_EQ(comptes[0].SoldeCrediteur(), Currency());
    EXPECT_EQ(comptes[1].numero, 543);
    EXPECT_EQ(comptes[1].SoldeDebiteur(), Currency());
    EXPECT_EQ(comptes[1].SoldeCrediteur(), Currency::fromUnits(50));
    EXPECT_EQ(comptes[2].numero, 600);
    // 600 moved by 80 each way, so it stays in the list although both of its balances are nil.
    EXPECT_EQ(comptes[2].SoldeDebiteur(), Currency());
    EXPECT_EQ(comptes[2].SoldeCrediteur(), Currency());
    EXPECT_EQ(comptes[2].Classe(), QStringLiteral("6"));
    auto document = dm.Document();
    // Joining the cut titles and comparing with an empty text makes a failure show which titles
    // were cut.
    EXPECT_EQ(document->render()->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
    const QString texte = TexteDuPdf(*document);
    for (const char* attendu : {"SITUATION DES DISPONIBILITES au 15/06/2018", "SOUS TOTAL 5", "SOUS TOTAL 6", "TOTAL", "Caisse"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    // 330 is the total of the movements on one side, not of the balances, which would give 50.
    EXPECT_TRUE(texte.contains(qor::MontantToStr(Currency::fromUnits(330))));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Situations, ATillCountEqualToTheCentIsStoredAndOneCentOffIsRefusedWithNothingWritten) {
    mouvementer();
    TdmSituationCaisse dm(*poste.dm, contexte(), Regie());
    // The till holds what account 531 does: 150 debited less 100 credited.
    EXPECT_EQ(dm.GetSoldeCompteCaisse(), Currency::fromUnits(50));
    EXPECT_EQ(dm.OuvrirNumeraires().size(), 15u);
    EXPECT_EQ(dm.Document(), nullptr);  // nothing counted yet
    // 49,99: refused with 483.
    try {
        // 40 + 5 + 4 + 0.50 + 0.40 + 0.05 + 0.04 = 49.99, one cent under the balance of 50.
        dm.Enregistrer(compte({{"20", 2}, {"5", 1}, {"2", 2}, {"0.50", 1}, {"0.20", 2}, {"0.05", 1}, {"0.02", 2}}));
        ADD_FAILURE() << "accepted";
    } catch (const posting::ECompteVavuv& e) {
        EXPECT_EQ(e.Numero(), 483);
    }
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGIES_CAISSES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
    // 50,00: every shown denomination gets its row, zeros included; the next count updates them.
    dm.Enregistrer(compte({{"20", 2}, {"5", 1}, {"2", 2}, {"0.50", 1}, {"0.20", 2}, {"0.05", 1}, {"0.02", 2}, {"0.01", 1}}));
    // The count names eight denominations, so seven of the fifteen rows hold zero.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGIES_CAISSES WHERE VAVUV_ID = %1").arg(kRegie)), 15);
    EXPECT_TRUE(dm.NumeraireEgalSolde());
    dm.Enregistrer(compte({{"50", 1}}));
    // The previous count had twelve pieces. A sum of 1 shows that the denominations this count
    // does not name went back to zero instead of keeping their old numbers.
    EXPECT_EQ(Entier(QStringLiteral("SELECT SUM(NOMBRE) FROM REGIES_CAISSES WHERE VAVUV_ID = %1").arg(kRegie)), 1);
    auto document = dm.Document();
    ASSERT_NE(document, nullptr);
    const QString texte = TexteDuPdf(*document);
    for (const char* attendu : {"SITUATION DE LA CAISSE", "DES VALEURS EXISTANT DANS LA CAISSE", "BILLETS :", "PIECES :", "TOTAL"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    EXPECT_TRUE(texte.contains(qor::MontantToStr(Currency::fromUnits(50))));
    // The balance changed by another workstation: the count no longer prints.
    {
        posting::TdmRegiesMod m(*poste.dm, Contexte(), Regie());
        TransactionGuard t(*poste.dm);
        // The debit brings the balance to 51 while the stored count still says 50.
        m.MouvementerCompte(Compte(531), posting::kMoyenDebit, Currency::fromUnits(1), m.CreerOperation(10, 100, 0));
        t.Commit();
    }
    EXPECT_EQ(dm.Document(), nullptr);
    // The Pacific franc shows four denominations fewer.
    TdmSituationCaisse tom(*poste.dm, contexte(QLatin1Char('T')), Regie());
    EXPECT_EQ(tom.OuvrirNumeraires().size(), 11u);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Situations, OfTwoFirstCountsAtOnceTheSecondIsToldAndOneRowPerDenominationStays) {
    mouvementer();
    // Each till module works on its own data module, so the two saves run in separate
    // transactions.
    TdmSituationCaisse dm(*poste.dm, contexte(), Regie());
    Poste autre;
    TdmSituationCaisse dm2(*autre.dm, contexte(), Regie());
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    std::thread second;
    bool secondRefuse = false;
    // The hook runs inside the first save. It starts the second save on its own thread and returns
    // once the administrator's connection sees that one waiting on a lock, which fixes the order
    // of the two without a sleep.
    dm.avantEcriture = [&] {
        second = std::thread([&] {
            // The refusal is caught inside the thread because an exception leaving a std::thread
            // function ends the program.
            try {
                dm2.Enregistrer(compte({{"20", 2}, {"10", 1}}));
            } catch (const qor::EConcurrence&) {
                secondRefuse = true;
            }
        });
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT VAVUV_ID FROM REGIES%")));
    };
    dm.Enregistrer(compte({{"50", 1}}));
    // The join comes before secondRefuse is read: the flag is a plain bool, and the end of the
    // thread is what makes its value visible here.
    second.join();
    // The second count was made on what the first replaced: it is told, and the first one stays whole.
    EXPECT_TRUE(secondRefuse);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGIES_CAISSES WHERE VAVUV_ID = %1").arg(kRegie)), 15);
    // One piece is the first count's 50 note; the second count, two 20 and one 10, would have
    // given 3.
    EXPECT_EQ(Entier(QStringLiteral("SELECT SUM(NOMBRE) FROM REGIES_CAISSES WHERE VAVUV_ID = %1").arg(kRegie)), 1);
}
