// The daily sub-journal as the régisseur reads it (pdftotext): a day of receipts, expenses and other
// operations over several means of payment prints its three nature sections and the table by means
// (two column pages past three means, its totals and a negative balance); the next day carries each
// nature forward; a day reprinted after later days prints what it printed; a day with nothing to
// print says so and the validation marks it.
#include <algorithm>

#include "framework/tools.h"
#include "platform/report/document.h"
#include "vavuv/closing/sub_journal.h"
#include "vavuv/closing/tests/support_journees.h"
#include "vavuv/expenses/tests/pdf_texte.h"

using namespace journees_test;

namespace {

const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

class SousJournal : public Validation {
  protected:
    TJD jour(int numero) {
        TdmHistoJourDiv dm(*poste.dm, Contexte(), regie());
        for (const TJD& j : dm.Journees())
            if (j.NUMERO_JOURNEE == numero) return j;
        return TJD{-1, numero, QDate()};
    }
    // The day's sub-journal as read back from its PDF, its blanks simplified; empty when none.
    QString imprimer(int numero) {
        TdmHistoJourDiv dm(*poste.dm, Contexte(), regie());
        auto doc = dm.Document(jour(numero));
        if (!doc) return QString();
        EXPECT_EQ(doc->render()->cutTexts(), QStringList()) << "every title whole";
        return depenses_test::TexteDuPdf(*doc).simplified();
    }
    static QString A(const char* m) { return MontantToStr(M(m)); }
};

}  // namespace

TEST_F(SousJournal, ADayPrintsItsNatureSectionsAndItsTableByMeans) {
    recette({{kRepas, "60"}, {kDivers, "40"}});
    recette({{kRepas, "7.50"}}, kNum);
    RecevoirAvance(*poste.dm, 500);
    depense({{kFourn, "40"}});
    {
        // Advances to justify to take back.
        qor::vavuv::posting::TdmRegiesMod m(*poste.dm, Contexte(), regie());
        qor::TransactionGuard t(*poste.dm);
        m.MouvementerCompte(Compte(470), qor::vavuv::posting::kMoyenDebit, Currency::fromUnits(100), m.CreerOperation(10, 100, 0));
        t.Commit();
    }
    autre(43, {{qor::vavuv::operations::kCaisse, "25"}});
    ASSERT_EQ(valider(), 1);
    const QString t = imprimer(1);
    EXPECT_TRUE(t.contains(QStringLiteral("JOURNAL DIVISIONNAIRE N°1 au 15/06/2018")));
    for (const char* s : {"Par nature de recettes :", "Par nature de dépenses :", "Pour opérations diverses :",
                          "Par moyens de règlements :", "ENCAISSEMENT", "DECAISSEMENT", "TOTAUX", "SOLDES"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // Repas: two lines, their day total carried on (nothing before the first day).
    EXPECT_TRUE(t.contains(A("7.50") + QLatin1Char(' ') + A("67.50") + QLatin1Char(' ') + A("0") + QLatin1Char(' ') + A("67.50")))
        << t.toStdString();
    // The expense under its nature, the other operation's class-47 line under its group.
    EXPECT_TRUE(t.contains(QStringLiteral("Fournitures PAPETERIE MARTIN")));
    EXPECT_TRUE(t.contains(QStringLiteral("Reprise des dépenses à justifier Régisseur 5 .2 ") + A("25") + QLatin1Char(' ') + A("25") +
                           QLatin1Char(' ') + A("0") + QLatin1Char(' ') + A("25")));
    // Six means of payment: the table twice, three columns then three; cash (the last by label)
    // took 7.50 and 25 in and paid 40 out, so its balance is negative.
    EXPECT_EQ(t.count(QStringLiteral("Par moyens de règlements :")), 2);
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAUX ") + A("0") + QLatin1Char(' ') + A("0") + QLatin1Char(' ') + A("0") + QLatin1Char(' ') +
                           A("0") + QLatin1Char(' ') + A("32.50") + QLatin1Char(' ') + A("40")));
    EXPECT_TRUE(t.contains(QStringLiteral("SOLDES ") + A("0") + QLatin1Char(' ') + A("0") + QLatin1Char(' ') + A("-7.50")));
    // The cheques' column: the two entries of the 60 + 40 receipt, balance 100.
    EXPECT_TRUE(t.contains(QStringLiteral("1.1 DUPONT ") + A("40") + QStringLiteral(" 2.1 DUPONT ") + A("60")));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(SousJournal, TheNextDayCarriesEachNatureForward) {
    recette({{kRepas, "60"}, {kCantine, "5"}});
    ASSERT_EQ(valider(), 1);
    recette({{kRepas, "10"}});
    ASSERT_EQ(valider(), 2);
    const QString t = imprimer(2);
    EXPECT_TRUE(t.contains(A("10") + QLatin1Char(' ') + A("10") + QLatin1Char(' ') + A("60") + QLatin1Char(' ') + A("70")))
        << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Cantine")));
    TdmHistoJourDiv dm(*poste.dm, Contexte(), regie());
    ASSERT_TRUE(dm.PreparerJournal(jour(2), true));
    EXPECT_EQ(dm.Report(NatRec, kRepas), M("60"));
    EXPECT_EQ(dm.Report(NatRec, kCantine), M("5"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(SousJournal, ADayReprintedLaterPrintsWhatItPrinted) {
    recette({{kRepas, "60"}});
    RecevoirAvance(*poste.dm, 500);
    depense({{kFourn, "12.30"}});
    ASSERT_EQ(valider(), 1);
    const QString premier = imprimer(1);
    ASSERT_FALSE(premier.isEmpty());
    recette({{kRepas, "8"}});
    ASSERT_EQ(valider(), 2);
    // A later authorisation deactivates a nature and a means the day used.
    Sql(QStringLiteral("UPDATE NATURES_RECETTES_REGIES SET ACTIF = 'N' WHERE NATURE_RECETTE_VAVUV_ID = %1").arg(kRepas));
    Sql(QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET ACTIF = 'N' WHERE MOYEN_REGLEMENT_VAVUV_ID = %1").arg(kChq));
    EXPECT_EQ(imprimer(1), premier);
}

TEST_F(SousJournal, ADayWithNothingToPrintSaysSoAndLeavesTheHistoryOnceMarked) {
    // The advance received: an operation without lines, so a day without entries.
    RecevoirAvance(*poste.dm, 500);
    TdmAssistantValiJournee v(*poste.dm, Contexte(), regie());
    v.Preparer();
    const TJD jd{-1, v.NumeroJournee(), QDate(2018, 6, 15)};
    TdmHistoJourDiv dm(*poste.dm, Contexte(), regie());
    EXPECT_FALSE(dm.PreparerJournal(jd, false));
    EXPECT_EQ(dm.Document(jd), nullptr);
    bool apercu = false;
    EXPECT_FALSE(dm.Imprimer(jd, [&](qor::report::Report&) { apercu = true; }));
    EXPECT_FALSE(apercu);
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_TRUE(boite.Last().text.contains(QStringLiteral("rien à imprimer")));
    v.MarquerJourneeSansJournal(jd.NUMERO_JOURNEE);
    v.Terminer();
    EXPECT_TRUE(dm.Journees().empty());
    EXPECT_EQ(Texte(QStringLiteral("SELECT JD_EDITE FROM JOURNEES WHERE VAVUV_ID = %1").arg(kRegie)), QStringLiteral("N"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(SousJournal, ANatureOverTwoPagesNamesItselfAgainAndClosesOnItsLastLine) {
    for (int i = 0; i < 45; ++i) recette({{kRepas, "1"}});
    ASSERT_EQ(valider(), 1);
    TdmHistoJourDiv dm(*poste.dm, Contexte(), regie());
    auto doc = dm.Document(jour(1));
    ASSERT_NE(doc, nullptr);
    const QStringList pages = depenses_test::TexteDuPdf(*doc).split(QLatin1Char('\f'));
    QStringList recettes;
    for (const QString& p : pages)
        if (p.contains(QStringLiteral("Par nature de recettes :"))) recettes << p;
    ASSERT_GE(recettes.size(), 2);
    // Each page's first line names the nature and shows its entry number; the day total only once.
    for (const QString& p : recettes) {
        const auto lignes = p.split(QLatin1Char('\n'));
        const auto premiere = std::find_if(lignes.begin(), lignes.end(), [](const QString& l) { return l.contains(QStringLiteral("DUPONT")); });
        ASSERT_NE(premiere, lignes.end());
        EXPECT_TRUE(premiere->simplified().startsWith(QStringLiteral("Repas DUPONT "))) << premiere->toStdString();
    }
    const QString tout = recettes.join(QLatin1Char(' ')).simplified();
    EXPECT_EQ(tout.count(QStringLiteral("Repas")), static_cast<int>(recettes.size()));
    int fermees = 0;
    for (const QString& l : recettes.join(QLatin1Char('\n')).split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("DUPONT")) && l.contains(A("45"))) ++fermees;
    EXPECT_EQ(fermees, 1);
    EXPECT_TRUE(tout.contains(QStringLiteral("TOTAUX ") + A("45") + QLatin1Char(' ') + A("45") + QLatin1Char(' ') + A("0") +
                              QLatin1Char(' ') + A("45")));
    EXPECT_TRUE(tout.contains(QStringLiteral("45 .1 ") + A("1") + QLatin1Char(' ') + A("45") + QLatin1Char(' ') + A("0")));
}

// A cash office that receives and advances heads each page with the side's account: its receipts
// and other operations under the receipts account, its expenses under the advances account.
TEST_F(SousJournal, EachSectionsPagesNameTheAccountOfItsSide) {
    TVavuv r = regie();
    ASSERT_EQ(r.typeHabilitation, 2);
    // The accounts the cash office's authorisation names (read at the choice of the cash office).
    r.compteRecette = QStringLiteral("5412");
    r.compteAvance = QStringLiteral("5411");
    recette({{kRepas, "60"}});
    RecevoirAvance(*poste.dm, 500);
    depense({{kFourn, "40"}});
    {
        qor::vavuv::posting::TdmRegiesMod m(*poste.dm, Contexte(), regie());
        qor::TransactionGuard t(*poste.dm);
        m.MouvementerCompte(Compte(470), qor::vavuv::posting::kMoyenDebit, Currency::fromUnits(100), m.CreerOperation(10, 100, 0));
        t.Commit();
    }
    autre(43, {{qor::vavuv::operations::kCaisse, "25"}});
    ASSERT_EQ(valider(), 1);
    TdmHistoJourDiv dm(*poste.dm, Contexte(), r);
    auto doc = dm.Document(jour(1));
    ASSERT_NE(doc, nullptr);
    const QString recettes = QStringLiteral("VAVUV : ") + r.compteRecette;
    const QString avances = QStringLiteral("VAVUV : ") + r.compteAvance;
    const QString lesDeux = QStringLiteral("VAVUV : ") + r.compteRecette + QStringLiteral(" - ") + r.compteAvance;
    const struct {
        const char* caption;
        QString compte;
    } cas[] = {{"Par nature de recettes :", recettes}, {"Par nature de dépenses :", avances},
               {"Pour opérations diverses :", recettes}, {"Par moyens de règlements :", lesDeux}};
    const QStringList pages = depenses_test::TexteDuPdf(*doc).split(QLatin1Char('\f'));
    for (const auto& c : cas) {
        int vues = 0;
        for (const QString& p : pages) {
            const QString t = p.simplified();
            if (!t.contains(QString::fromUtf8(c.caption))) continue;
            ++vues;
            EXPECT_TRUE(t.contains(c.compte + QLatin1Char(' '))) << c.caption << ": " << t.left(300).toStdString();
            if (c.compte != lesDeux) {
                EXPECT_FALSE(t.contains(lesDeux)) << c.caption;
            }
        }
        EXPECT_GT(vues, 0) << c.caption;
    }
}
