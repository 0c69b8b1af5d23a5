// The printed revenue situation read back with pdftotext -layout: the type totals and the operating
// section's total (their sum, the type "Z" service outside it), the reversal part on its own page
// headed "EXTOURNE", and the recapitulation by service keeping shortfalls and surpluses apart.
#include <gtest/gtest.h>

#include "pilvo/corrections/revenue_situation/situation_prints.h"
#include "pilvo/corrections/testing/print_test.h"
#include "platform/report/report_output.h"
#include "platform/text/formats.h"
#include "revenue_situation_fixture.h"

using namespace qor;
using namespace qor::pilvo::revenue_situation;
using namespace revenue_situation_test;

namespace {

class ImpressionsSituation : public qor::pilvo::corrections_test::TestImpression {
  protected:
    // Qt needs a GUI application before it can lay out text with fonts; one serves the whole
    // suite.
    static void SetUpTestSuite() { qor::pilvo::pilvo_test::DemarrerApplicationGui("test_situation_prints"); }
    void SetUp() override {
        CreerBudget();
        // Demarrer must come before the data module, which is built from the state it prepares.
        Demarrer();
        dm = std::make_unique<TdmSituationRecettes>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
        entete = TEntetePage::Lire(Base(), QStringLiteral("0750001A"));
    }
    QStringList Pages(const Situation& s) {
        // The report is kept in a local so that it lives until its pages have been read. The call
        // is qualified because this method hides the base class's Pages.
        auto r = CreerEtatSituation(s, entete);
        return TestImpression::Pages(*r, QStringLiteral("situation.pdf"));
    }
    // Uses the amount mask of the page header, so expected values follow the establishment's own
    // format. The text must be a valid amount, as the result of parse is dereferenced unchecked.
    QString M(const char* t) const { return formatMask(*Currency::parse(QString::fromLatin1(t)), entete.masqueMontant); }
    // The line of a page that starts with `libelle`, its blanks squeezed.
    static QString Ligne(const QString& page, const QString& libelle) {
        // The first match wins, so a label as short as "TOTAL" finds whichever total comes first
        // on the page.
        for (const QString& l : page.split(QLatin1Char('\n')))
            if (l.trimmed().startsWith(libelle)) return l.simplified();
        // An empty string when no line matches, which then fails the comparison.
        return {};
    }
    // An amount printed blank leaves no trace in the extracted text, so callers leave zeros out of
    // the list, except where the report prints them.
    QString Valeurs(std::initializer_list<const char*> montants) const {
        QStringList t;
        for (const char* m : montants) t << M(m);
        // The mask's thousands separator is a no-break space; pdftotext gives a blank.
        return t.join(QLatin1Char(' ')).simplified();
    }
    TEntetePage entete;
    std::unique_ptr<TdmSituationRecettes> dm;
};

TEST_F(ImpressionsSituation, TheOperatingSectionSumsGeneralAndSpecialServicesAndTheReversalHasItsOwnPage) {
    OptionsSituation o;
    const Situation s = dm->PreparerSituationService(o);
    const QStringList pages = Pages(s);
    ASSERT_EQ(pages.size(), 2);
    const QString& annee = pages[0];
    EXPECT_TRUE(annee.contains(QStringLiteral("SITUATION DES RECETTES PAR SERVICE")));
    EXPECT_TRUE(annee.contains(QStringLiteral("Présentée par service, pour l'ensemble")));
    EXPECT_FALSE(annee.contains(QStringLiteral("EXTOURNE")));
    // The two AP lines: 500 + 100 = 600 forecast, with 100 under and 30 over kept apart.
    EXPECT_EQ(Ligne(annee, QStringLiteral("TOTAL SERVICES GENERAUX")),
              QStringLiteral("TOTAL SERVICES GENERAUX ") + Valeurs({"600", "550", "20", "530", "100", "30"}));
    EXPECT_EQ(Ligne(annee, QStringLiteral("TOTAL SERVICES SPECIAUX")),
              QStringLiteral("TOTAL SERVICES SPECIAUX ") + Valeurs({"1050", "1010", "10", "1000", "50"}));
    // General and special services together; INV (type "Z") outside it, but in the general total.
    EXPECT_EQ(Ligne(annee, QStringLiteral("TOTAL SECTION DE FONCTIONNEMENT")),
              QStringLiteral("TOTAL SECTION DE FONCTIONNEMENT ") + Valeurs({"1650", "1560", "30", "1530", "150", "30"}));
    // The section plus INV: 1650 + 300 = 1950 forecast, 1530 + 100 = 1630 net, 150 + 200 = 350
    // under.
    EXPECT_EQ(Ligne(annee, QStringLiteral("TOTAL GENERAL")),
              QStringLiteral("TOTAL GENERAL ") + Valeurs({"1950", "1660", "30", "1630", "350", "30"}));
    EXPECT_TRUE(annee.contains(QStringLiteral("SERVICE : INV - Investissements")));
    EXPECT_EQ(annee.count(QStringLiteral("TOTAL SECTION DE FONCTIONNEMENT")), 1);
    const QString& extourne = pages[1];
    EXPECT_TRUE(extourne.contains(QStringLiteral("EXTOURNE")));
    // Cancellations and surplus are blank here, so 10 is the pending amount and 140 the shortfall.
    EXPECT_EQ(Ligne(extourne, QStringLiteral("TOTAL GENERAL")),
              QStringLiteral("TOTAL GENERAL ") + Valeurs({"200", "50", "50", "10", "140"}));
}

TEST_F(ImpressionsSituation, GeneralServicesAloneCloseTheSectionUnderTheirOwnTotal) {
    // With SRH moved to type Z, AP is the one service left in the operating section. The next
    // SetUp restores the type.
    Base().Execute(QStringLiteral("UPDATE SERVICES_REFERENCES SET TYPE_SERVICE = 'Z' WHERE CODE = 'SRH'"));
    OptionsSituation o;
    const QString annee = Pages(dm->PreparerSituationService(o)).value(0);
    EXPECT_FALSE(annee.contains(QStringLiteral("TOTAL SERVICES SPECIAUX")));
    // The section equals the AP total; the 1050 of SRH is now outside it.
    EXPECT_EQ(Ligne(annee, QStringLiteral("TOTAL SECTION DE FONCTIONNEMENT")),
              QStringLiteral("TOTAL SECTION DE FONCTIONNEMENT ") + Valeurs({"600", "550", "20", "530", "100", "30"}));
}

TEST_F(ImpressionsSituation, TheRecapitulationByServiceKeepsShortfallAndSurplusApart) {
    OptionsSituation o;
    o.selection = Selection::Recapitulatif;
    const QStringList pages = Pages(dm->Preparer(o));
    // Here the reversal part takes a page of its own, unlike in the recapitulation by domain.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("RECAPITULATIF DE LA SITUATION DES RECETTES PAR SERVICE")));
    EXPECT_EQ(Ligne(pages[0], QStringLiteral("AP- Activités")),
              QStringLiteral("AP- Activités pédagogiques ") + Valeurs({"600", "550", "20", "530", "100", "30"}));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("OPERATIONS EN CAPITAL")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("EXTOURNE")));
}

TEST_F(ImpressionsSituation, TheRecapitulationByDomainPrintsItsZeroTotals) {
    OptionsSituation o;
    o.presentation = Presentation::Domaine;
    o.selection = Selection::Recapitulatif;
    const QStringList pages = Pages(dm->Preparer(o));
    EXPECT_TRUE(pages.value(0).contains(QStringLiteral("RECAPITULATIF DE LA SITUATION DES RECETTES PAR DOMAINE")));
    // The reversal part follows the year's on the same page, under the recapitulations' headings.
    ASSERT_EQ(pages.size(), 1);
    const qsizetype extourne = pages[0].indexOf(QStringLiteral("EXTOURNE"));
    // Without this check, a position of -1 would make mid return the whole page and the year's
    // total would be compared.
    ASSERT_GE(extourne, 0);
    // The search starts at the reversal heading, since the year's part has a "TOTAL" line too. All
    // seven amounts are expected, including the zeros for cancellations and surplus.
    EXPECT_EQ(Ligne(pages[0].mid(extourne), QStringLiteral("TOTAL")),
              QStringLiteral("TOTAL ") + Valeurs({"200", "50", "0", "50", "10", "140", "0"}));
}

TEST_F(ImpressionsSituation, TheSituationByDomainHeadsItsCancellationsOfRevenues) {
    OptionsSituation o;
    o.presentation = Presentation::Domaine;
    o.selection = Selection::Ensemble;
    // pdftotext keeps the page layout, so the second row of the column headings reads straight
    // across, and a heading out of its place would break the phrase searched below.
    const QStringList pages = Pages(dm->Preparer(o));
    ASSERT_FALSE(pages.isEmpty());
    // "ANNULATIONS" over "DE RECETTES", between the gross and the net revenues.
    EXPECT_TRUE(pages[0].simplified().contains(QStringLiteral("BRUTES DE RECETTES NETTES"))) << pages[0].toStdString();
}

}  // namespace
