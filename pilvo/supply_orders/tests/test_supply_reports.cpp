// The prints of the supply parameters and of the catalogue, read back from their PDF by pdftotext.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "pilvo/supply_orders/supply_reports.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

QString pdf(report::Report& r) {
    static QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("etat.pdf"));
    report::writePdf(*r.render(), chemin);
    return PdfPages(chemin).join(QLatin1Char('\f'));
}

class SupplyReports : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The report engine measures its texts with the application's fonts.
        if (QCoreApplication::instance()) return;
        static int argc = 1;
        static char nom[] = "test_supply_reports";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        SemerApprovisionnements(base());
        base().Execute("INSERT INTO TVA (TVA_ID, TAUX) VALUES (68001, 5.5), (68002, 20)");
        base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, TVA_ID, LIBELLE, REFERENCE, UNITE, PRIX_UNITAIRE) VALUES "
                       "(68001, 68002, 'Ramette', 'R1', 'Carton', 1234.5), (68002, NULL, 'Buvard', 'B1', NULL, 2)");
        base().Execute("INSERT INTO OPERATIONS_PARTICULIERES (OPERATION_ID, CODE, LIBELLE, MONTANT, ETABLISSEMENT_ID) VALUES "
                       "(68001, 'VOY', 'Voyage à Berlin', 12000, '0750001A')");
        base().Execute("UPDATE SERIES SET SIGNATAIRE2_ID = 68002 WHERE SERIE_ID = 68001");
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<Tdmapprovisionnement>(*state->dm, state->Context());
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<Tdmapprovisionnement> dm;
};

}  // namespace

// Every table with rows has its section, in order; the empty ones (messages have one row, service
// codes none) are left out; rates with two decimals and "%", the series' flags as boxes.
TEST_F(SupplyReports, TheParameterListPrintsEachTableThatHasRows) {
    auto lignes = dm->LireEditionParametres();
    auto r = CreerEtatParametres(*lignes, TEntetePage::Lire(base(), QStringLiteral("0750001A")));
    const QString texte = pdf(*r);
    for (const char* attendu : {"Liste des paramètres approvisionnement", "Points de livraison", "Loge", "Messages",
                                "Livrer le matin", "Signataires", "MARTIN", "Proviseur", "Destinataires", "Intendance",
                                "Taux de TVA", "5.50%", "20.00%", "Opérations particulières", "Voyage à Berlin", "12 000.00",
                                "Séries", "Bons de commande", "DURAND", "[X]", "LYCEE CONDORCET"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("Sans engagement +DURAND +1 \\[ *\\] +\\[ *\\]"))))
        << "a series without commitment nor delivery date: two empty boxes";
    EXPECT_FALSE(texte.contains(QStringLiteral("Codes Services")));
    EXPECT_LT(texte.indexOf(QStringLiteral("Points de livraison")), texte.indexOf(QStringLiteral("Taux de TVA")));
    EXPECT_LT(texte.indexOf(QStringLiteral("Taux de TVA")), texte.indexOf(QStringLiteral("Séries")));
}

// The catalogue in label order, the price in the amount format and "0" for an article without rate.
TEST_F(SupplyReports, TheArticleListPrintsTheCatalogue) {
    dm->PreparerGrilleArticles();
    dm->tqGrilleVisuArticles.Open();
    dm->tqGrilleVisuArticles.FetchAll();
    auto r = CreerEtatArticles(dm->tqGrilleVisuArticles, TEntetePage::Lire(base(), QStringLiteral("0750001A")));
    const QString texte = pdf(*r);
    EXPECT_TRUE(texte.contains(QStringLiteral("Liste des articles")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Tva (%)")));
    const QStringList lignesTexte = texte.split(QLatin1Char('\n'));
    auto ligne = [&](const QString& debut) {
        for (const QString& l : lignesTexte)
            if (l.trimmed().startsWith(debut)) return l.simplified();
        return QString();
    };
    EXPECT_EQ(ligne(QStringLiteral("Buvard")), QStringLiteral("Buvard B1 2.00 0"));
    EXPECT_EQ(ligne(QStringLiteral("Ramette")), QStringLiteral("Ramette R1 Carton 1 234.50 20.00"));
    EXPECT_LT(texte.indexOf(QStringLiteral("Buvard")), texte.indexOf(QStringLiteral("Ramette")));
}
