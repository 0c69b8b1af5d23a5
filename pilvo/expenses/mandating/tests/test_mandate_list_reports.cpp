// The printed lists: a rejected mandate prints in parentheses and stays out of every total; a
// reimputation names its kind and adds its "REIMPUTATION" line; the sort's groups close with their
// totals; the market list after a slip has neither "R." nor "REAF" and no closing note, and counts
// its rejected rows except in the service totals.
#include "documents_fixture.h"
#include "pilvo/expenses/mandating/mandate_list_reports.h"
#include "platform/report/document.h"

using namespace qor;
using namespace qor::pilvo;
using namespace mandating_test;

namespace {

QString plat(QString s) { return s.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0xA0), QLatin1Char(' ')); }

class Listes : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureGuiApplication("test_mandate_list_reports"); }
    TParametresMandatement p = Parametres();
};

report::TableDataSource Mandats() {
    report::TableDataSource t(QStringList{"NO_BORDEREAU", "NO_MANDAT", "CODESRV", "COMPTE", "FOURNISSEUR",
                                          "NUMEROLIQUIDATION", "TIERS", "MONTANT", "MONTANT_REIMPUTE", "MONTANT_EFFECTIF",
                                          "REIMPUTATION_ID", "REIMPBUD", "DATE_MANDATEMENT", "REFERENCE", "COMMENTAIRE",
                                          "NB_PIECES", "NO_ENGAGEMENT", "Rejet", "ORIGINE", "RejetReimp", "CODEDOM",
                                          "CODEACT", "NO_FACTURE"});
    auto ligne = [&t](int mandat, const char* srv, const char* cpt, const char* frs, const char* effectif,
                      const char* reimpute, QVariant rejet, QVariant reimputation, const char* bud, QVariant rejetReimp) {
        t.addRow({3, mandat, QString::fromLatin1(srv), QString::fromLatin1(cpt), QString::fromLatin1(frs), 10 + mandat,
                  QVariant(), QVariant::fromValue(M(effectif)), QVariant::fromValue(M(reimpute)),
                  QVariant::fromValue(M(effectif)), reimputation, QString::fromLatin1(bud), QDate(2024, 3, 1),
                  QStringLiteral("Réf %1").arg(mandat), QStringLiteral("Com %1").arg(mandat), 2, QStringLiteral("E%1").arg(mandat),
                  rejet, QStringLiteral("I"), rejetReimp, QStringLiteral("PEDA"), QStringLiteral("0LAB"), QVariant()});
    };
    ligne(1, "AP", "6068", "ALPHA", "100.00", "0", QVariant(), QVariant(), "", QVariant());
    ligne(2, "AP", "6068", "BETA", "40.00", "0", QVariant(7), QVariant(), "", QVariant());  // rejected
    ligne(3, "AP", "6064", "ALPHA", "25.00", "-5.00", QVariant(), QVariant(), "", QVariant());
    ligne(4, "VS", "6068", "GAMMA", "12.50", "0", QVariant(), QVariant(88), "O", QVariant());  // budget reimputation
    ligne(5, "VS", "6068", "GAMMA", "3.00", "0", QVariant(), QVariant(89), "N", QVariant(4));  // rejected reimputation
    return t;
}

TEST_F(Listes, RejectedMandatesPrintInParenthesesAndStayOutOfTotals) {
    const auto t = Mandats();
    const auto lignes = LignesListeMandats(t, p);
    ASSERT_EQ(lignes.size(), 5u);
    struct Attendu {
        bool rejete;
        const char* montant;
        const char* reference;
    } attendu[] = {{false, "100.00", "Réf 1"}, {true, "( 40.00 )", "Réf 2"}, {false, "25.00", "Réf 3"},
                   {false, "12.50", "REIMPUT. BUDG."}, {true, "( 3.00 )", "CERT.REIMPUT."}};
    for (size_t i = 0; i < lignes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lignes[i].rejete, attendu[i].rejete);
        EXPECT_EQ(plat(lignes[i].TexteMontant(p.masqueMontant)), QString::fromUtf8(attendu[i].montant));
        EXPECT_EQ(lignes[i].reference, QString::fromUtf8(attendu[i].reference));
    }
    EXPECT_TRUE(lignes[3].commentaire.isEmpty());
    EXPECT_EQ(lignes[3].pieces, QStringLiteral("0"));

    // Sorted by service and account: the groups' totals and the general total leave the rejected out.
    const auto doc = CreerEtatListeMandats(t, p, 1, QStringLiteral("Service AP"))->render();
    const QString dump = plat(doc->textDump());
    EXPECT_TRUE(dump.contains(QStringLiteral("LISTE DES MANDATS")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Service AP")));
    EXPECT_TRUE(dump.contains(QStringLiteral("( 40.00 )")));
    EXPECT_TRUE(dump.contains(QStringLiteral("REIMPUTATION")));  // the line under mandate 3
    EXPECT_TRUE(dump.contains(QStringLiteral("-5.00")));
    EXPECT_TRUE(dump.contains(QStringLiteral(" 125.00")));  // AP: 100 + 25
    EXPECT_TRUE(dump.contains(QStringLiteral(" 137.50")));  // everything not rejected
    EXPECT_FALSE(dump.contains(QStringLiteral("180.50")));  // the rejected counted
    EXPECT_TRUE(dump.contains(QStringLiteral("(1) ORIGINE :")));
}

report::TableDataSource Affectations() {
    report::TableDataSource t(QStringList{"NO_BORDEREAU", "NO_MANDAT", "CODESRV", "COMPTE", "FOURNISSEUR",
                                          "NUMEROLIQUIDATION", "REIMPUTATION_ID", "DATE_MANDATEMENT", "REFERENCE",
                                          "CATEGORIE", "CodeRubrique", "LibRubrique", "LibProcedure", "EPCP",
                                          "MontantMarche", "Rejet", "NUMERO"});
    auto ligne = [&t](int liq, const char* srv, const char* cat, const char* rub, const char* montant, QVariant rejet,
                      QVariant reaf) {
        t.addRow({3, liq, QString::fromLatin1(srv), QStringLiteral("6068"), QStringLiteral("ALPHA"), liq, QVariant(),
                  QDate(2024, 3, 1), QStringLiteral("Réf"), QString::fromLatin1(cat), QString::fromLatin1(rub),
                  QStringLiteral("Rubrique ") + QString::fromLatin1(rub), QStringLiteral("MAPA"), QStringLiteral("O"),
                  QVariant::fromValue(M(montant)), rejet, reaf});
    };
    ligne(1, "AP", "F", "R01", "60.00", QVariant(), QVariant());
    ligne(1, "AP", "S", "R02", "40.00", QVariant(), QVariant(0));
    ligne(2, "AP", "F", "R01", "30.00", QVariant(5), QVariant(12));  // rejected
    ligne(3, "VS", "T", "R03", "10.00", QVariant(), QVariant());
    return t;
}

TEST_F(Listes, TheMarketListRepeatsALiquidationOnceAndDropsItsColumnsAfterASlip) {
    const auto t = Affectations();
    const auto lignes = LignesAffectations(t, p);
    ASSERT_EQ(lignes.size(), 4u);
    EXPECT_TRUE(lignes[0].premiere);
    EXPECT_FALSE(lignes[1].premiere);  // the same liquidation
    EXPECT_TRUE(lignes[2].premiere);
    EXPECT_EQ(lignes[0].categorie, QStringLiteral("Fournitures"));
    EXPECT_EQ(lignes[3].categorie, QStringLiteral("Travaux"));

    // From its own page, sorted by service: rejected rows out of every total, the closing note.
    QString dump = plat(CreerEtatAffectationsMarche(t, p, 1, QString(), false)->render()->textDump());
    EXPECT_TRUE(dump.contains(QStringLiteral("REAF")));
    EXPECT_TRUE(dump.contains(QStringLiteral("( 30.00 )")));
    EXPECT_TRUE(dump.contains(QStringLiteral(" 100.00")));  // AP without the rejected row
    EXPECT_TRUE(dump.contains(QStringLiteral(" 110.00")));  // the general total
    EXPECT_TRUE(dump.contains(QStringLiteral("Colonne REAF : 0 si réaffectation saisie et non éditée")));
    // After a slip: no "R." nor "REAF", the category in their place, rejected rows counted but in
    // the service totals, no note.
    dump = plat(CreerEtatAffectationsMarche(t, p, 1, QString(), true)->render()->textDump());
    EXPECT_FALSE(dump.contains(QStringLiteral("REAF")));
    EXPECT_TRUE(dump.contains(QStringLiteral(" CATEGORIE")));
    EXPECT_FALSE(dump.contains(QStringLiteral("( 30.00 )")));
    EXPECT_TRUE(dump.contains(QStringLiteral(" 140.00")));  // the general total with the rejected row
    EXPECT_TRUE(dump.contains(QStringLiteral(" 100.00")));  // AP's service total without it
    EXPECT_FALSE(dump.contains(QStringLiteral("Colonne REAF")));
}

}  // namespace
