// The demonstration base's developments: every account to develop at the agency agrees with its
// development, its inactive-value accounts with their tickets, and its postal and Treasury statements
// have operations to show.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/testing/ledrin_test_base.h"
#include "ledrin/closing/developments/balance_developments.h"
#include "ledrin/closing/developments/postal_treasury.h"
#include "ledrin/closing/developments/title_developments.h"

using namespace qor::ledrin::developments;

TEST(Demonstration, TheAgencysDevelopmentsAgreeWithItsBooks) {
    qor::TdmMain dm;
    ledrin_test::OuvrirBaseDemo(dm);
    qor::SessionContext s = qor::SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 29);
    TdmEtatDevSoldeCompte dev(dm, s);
    const auto saisie = dev.SelectionnerComptes(OngletDev::Saisie);
    ASSERT_FALSE(saisie.empty());
    int developpes = 0;
    for (const CompteDev& c : saisie) {
        EXPECT_EQ(c.etat, "") << c.numero.toStdString();
        developpes += c.developpe ? 1 : 0;
    }
    EXPECT_GT(developpes, 0);
    EXPECT_FALSE(dev.SelectionnerComptes(OngletDev::Document).empty());
    TdmEtatDevSoldeCompteTitre titres(dm, s);
    for (const CompteDevTitre& c : titres.SelectionnerComptes(OngletDevTitre::Saisie)) EXPECT_EQ(c.etat, "") << c.numero.toStdString();
    TdmDevCCPetTresor ccp(dm, s, QLatin1Char('C'));
    EXPECT_EQ(ccp.ChargerOperations().size(), 2u);
    qor::testing::ExpectBooksBalanced(dm.MyConnection());
}
