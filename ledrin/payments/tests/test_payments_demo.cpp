// The demonstration base's payments go the whole road: its documents are received in both colleges,
// its awaiting payments are listed, its validation run and settlement are there, its books agree.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/payments/awaiting_payments.h"
#include "ledrin/payments/payment_history.h"
#include "ledrin/payments/payment_reception.h"
#include "support_payments.h"

using namespace payments_test;
using namespace qor::ledrin::payments;

TEST(DemoPaiements, TheDemonstrationPaymentsGoTheRoad) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString base = tdb.CreateExtraDatabase(QStringLiteral("demo_paiements"), qor::schema::CreateOptions{true});
    auto params = tdb.AppParams();
    params.database = base;
    qor::TdmMain dm;
    dm.OpenConnection(params);
    auto ctx = College();
    ctx.agence = QStringLiteral("0750001A");
    const QStringList tous{QStringLiteral("0750001A"), QStringLiteral("0750002B"), QStringLiteral("0750003C")};

    TdmAssistRecepPaiements reception(dm, ctx, tous);
    const auto etabs = reception.SelectEtabPaiementAReceptionner();
    ASSERT_EQ(etabs.size(), 2u);
    EXPECT_EQ(etabs[0].etablissementId, "0750002B");
    EXPECT_EQ(etabs[0].total.toString(2), "400.40");
    EXPECT_EQ(etabs[1].etablissementId, "0750003C");
    EXPECT_EQ(etabs[1].total.toString(2), "1250.00");

    TdmPaiementsEnAttente attente(dm, ctx, tous);
    auto liste = attente.QueryPaiementsEnAttente(QString());
    liste->FetchAll();
    EXPECT_EQ(liste->RecordCount(), 5)
        << "the manual payment, three external ones and the mandate split over three lines in one row";

    std::vector<TLigneRegroupement> grille;
    reception.Executer({QStringLiteral("0750002B"), QStringLiteral("0750003C")}, grille);
    liste = attente.QueryPaiementsEnAttente(QString());
    liste->FetchAll();
    EXPECT_EQ(liste->RecordCount(), 8);

    auto& c = dm.MyConnection();
    const auto entier = [&](const char* sql) { return qor::db::ScalarInteger(c, QString::fromUtf8(sql)); };
    // The June 8 run validated the internal payment and three manual ones (on liaison accounts of payment orders);
    // the 120 payments of the history came before it.
    EXPECT_EQ(entier("SELECT COUNT(*) FROM PAIEMENTS WHERE DATE_VALIDATION IS NOT NULL"), 4 + 120);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID IS NOT NULL"), 1);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM REGLEMENTS"), 1);
    EXPECT_GT(entier("SELECT COUNT(*) FROM CALENDRIER_BDF WHERE STATUT = 'O'"), 200);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'PT'"), 1);
    // The history shows the college's half year: the 120, the June 8 run's three manual payments and its
    // internal line; the first validation opens the period.
    TDmHistoPaiements histo(dm, tous);
    TCriteresHisto critere;
    critere.etablissement = QStringLiteral("0750002B");
    critere.debut = QDate(2018, 1, 1);
    critere.fin = QDate(2018, 12, 31);
    EXPECT_EQ(histo.LignesHistorique(critere).size(), 124u);
    EXPECT_EQ(histo.RechercherDateDebut(QDate(2018, 6, 15)), QDate(2018, 1, 3));
    // None of them is on a liaison account that gives rise to payment orders.
    EXPECT_EQ(entier("SELECT COUNT(*) FROM PAIEMENTS_MANUELS m JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_LIAISON_ID "
                     "JOIN FONCTION_COMPTE f ON f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID AND f.FONCTION_ID IN "
                     "('PMLON', 'PMLOS') WHERE m.REGLEMENT_ID IS NOT NULL"),
              0);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM PAIEMENTS_MANUELS WHERE REGLEMENT_ID IS NOT NULL AND COMPTE_LIAISON_ID IS NULL"),
              0);
    qor::testing::ExpectBooksBalanced(c);
}
