// The tariffs' print as pdftotext reads it: each establishment on its own page, the category column
// only where the establishment uses categories, "A saisir" for an amount still to enter.
#include <gtest/gtest.h>

#include "framework/report_heading.h"
#include "ledrin/direct_debits/tariffs/tariffs.h"
#include "ledrin/direct_debits/tariffs/tariffs_report.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::tariffs;

namespace {

// Gives the college income categories and leaves the agency without, so that one print shows both
// layouts.
class EtatTarifs : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        // Has to follow PreparerBase, which sets CATEGORIE_REVENU back to 'N' and deletes the
        // categories other than the default one.
        Sql("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = 'O' WHERE ETABLISSEMENT_ID = '0750002B'");
        Sql("INSERT INTO CATEGORIES_REVENUS (CATEGORIE_REVENU_ID, ETABLISSEMENT_ID, DEFAUT, CODE, LIBELLE) VALUES "
            "(7, '0750002B', 'N', 'B', 'BOURSIER')");
    }
    // Puts the shared base back for the tests that follow. The tariffs go before category 7, since
    // one of them refers to it.
    void TearDown() override {
        Sql("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = 'N' WHERE ETABLISSEMENT_ID = '0750002B'");
        Sql("DELETE FROM TARIFS_PRELEVEMENTS");
        Sql("DELETE FROM CATEGORIES_REVENUS WHERE CATEGORIE_REVENU_ID = 7");
    }
    Poste poste;
    TdmVisuTarifsPrelvts dm{*poste.dm, College()};
};

TEST_F(EtatTarifs, EachEstablishmentOnItsPageWithItsCategoriesOnly) {
    AjouterTarif(QStringLiteral("0750001A"), QStringLiteral("2"), 1, QStringLiteral("10"));
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 7, QStringLiteral("150.5"));
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("3"), 1, QStringLiteral("0"), QStringLiteral("O"));
    // OuvrirListe without an argument lists both establishments, and the agency's rows come first,
    // which is why `pages[0]` is taken as its page.
    auto r = CreerEtatTarifs(qor::TEntetePage::Courant(), dm.OuvrirListe());
    const QStringList pages = PagesPdf(*r);
    // Three rows make two keys, "0750001A/0" and "0750002B/0", hence two pages. The ASSERT guards
    // the two index reads below.
    ASSERT_EQ(pages.size(), 2) << pages.join(QStringLiteral("\n----\n")).toStdString();
    const QString &agence = pages[0], &college = pages[1];
    EXPECT_TRUE(agence.contains(QStringLiteral("TARIFICATION DES PRELEVEMENTS D'AVANCE"))) << agence.toStdString();
    EXPECT_TRUE(agence.contains(QStringLiteral("Etablissement : 0750001A"))) << agence.toStdString();
    // Either decimal separator is accepted, so the check does not depend on how amounts are
    // formatted.
    EXPECT_TRUE(agence.contains(QStringLiteral("10,00")) || agence.contains(QStringLiteral("10.00"))) << agence.toStdString();
    EXPECT_FALSE(agence.contains(QStringLiteral("CATEGORIE DE REVENUS")));
    EXPECT_TRUE(college.contains(QStringLiteral("Etablissement : 0750002B"))) << college.toStdString();
    EXPECT_TRUE(college.contains(QStringLiteral("CATEGORIE DE REVENUS")));
    EXPECT_TRUE(college.contains(QStringLiteral("A saisir")));
    EXPECT_TRUE(college.contains(QStringLiteral("150,50")) || college.contains(QStringLiteral("150.50"))) << college.toStdString();
    // The dash belongs to the text searched for: it matches the establishment heading, "code -
    // name", and not a bare agency code printed elsewhere on the page.
    EXPECT_FALSE(college.contains(QStringLiteral("0750001A -")));
}

}  // namespace
