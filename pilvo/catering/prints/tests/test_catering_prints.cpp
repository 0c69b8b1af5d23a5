// The catering prints read back from their PDF (pdftotext -layout, pdffonts): the detailed
// calculation with its food credit on both sides of Table 3, a charge printed at its stored amount
// whatever its shares' rounding, every shared charge however many, bold italic where a value has no
// budget-preparation copy; the evolution of an other revenue without one; the variation of the food
// credit against the recorded budget lines; and the refusal of a service that does not balance.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "pilvo/catering/prints/catering_prints.h"
#include "pilvo/catering/tests/catering_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/text/formats.h"

using namespace qor;
using namespace qor::pilvo::catering_prints;
using namespace qor::testing;
using namespace catering_test;

namespace {

// Blanks of every kind read as one plain blank, in the amounts and in the PDF's text.
QString blancs(QString t) {
    for (QChar& c : t)
        if (c.isSpace() || c == QChar(0x202F) || c == QChar(0xA0)) c = QLatin1Char(' ');
    return t.simplified();
}
QString mt(const char* t) { return blancs(formatAmount(m(t), 2)); }

class Editions : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_catering_prints");
        SeedEstablishments();
    }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        ViderService(c());
        c().Execute("INSERT IGNORE INTO MINISTERE (MINISTERE_ID, LIBELLE) VALUES (7, 'Education nationale')");
        c().Execute("INSERT IGNORE INTO COLLECTIVITES (COLLECTIVITE_ID, COLLECTIVITE, LIBELLE) VALUES "
                    "(7, 'Région', 'Ile-de-France')");
        c().Execute("UPDATE ETABLISSEMENTS SET CHEF_ETABLISSEMENT = 'Mme Martin', COMPTABLE = 'M. Blanc', "
                    "MINISTERE_ID = 7, COLLECTIVITE_ID = 7, ADRESSE1 = '8 rue du Havre', ADRESSE2 = '', "
                    "CODE_POSTAL = '75009' WHERE ETABLISSEMENT_ID = '0750001A'");
        c().Execute("DELETE FROM BUDGETS_ANNEXES WHERE BUDGET_ANNEXE = '0750001A'");
    }
    void TearDown() override { state.reset(); }
    db::Connection& c() { return state->dm->MyConnection(); }
    // The PDF of the print, its text with blanks collapsed; `fonts` receives pdffonts' list.
    QString imprimer(TEditionSRH e, QString* fonts = nullptr, const SessionContext* s = nullptr) {
        auto r = PreparerEditionSRH(e, *state->dm, s ? *s : state->Context());
        if (!r) return {};
        titre = r->title();
        const QString pdf = dir.filePath(QStringLiteral("srh.pdf"));
        r->printToPdf(pdf);
        if (fonts) {
            QProcess p;
            p.start(QStringLiteral("pdffonts"), {pdf});
            p.waitForFinished(60000);
            *fonts = QString::fromUtf8(p.readAllStandardOutput());
        }
        const QString t = blancs(PdfPages(pdf).join(QLatin1Char('\n')));
        return t;
    }
    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
    QTemporaryDir dir;
    QString titre;
};

TEST_F(Editions, TheDetailedCalculationPrintsEveryChargeAndTheFoodCreditOnBothSides) {
    Service s(c());
    Service::Recette dp;
    dp.libelle = "Demi-pension";
    dp.nombre = 1;
    dp.prixUnit = "10.01";
    dp.montant = "10.01";
    dp.domaine = "RESTO";
    dp.activite = "0DENR";
    dp.compte = "7062";
    const int r1 = s.Ajouter(dp, 1);
    Service::Recette in = dp;
    in.type = "C";
    in.libelle = "Internat";
    const int r2 = s.Ajouter(in, 2, "N");  // added in the window: no budget copy
    Service::Recette pe = dp;
    pe.libelle = "Pensions";
    pe.prixUnit = "979.98";
    pe.montant = "979.98";
    const int r3 = s.Ajouter(pe, 3);
    const int eau = s.Charge("Charge 1 eau", 1, "10.01", 1);
    s.Part(r1, eau, "0", "50", 1);
    s.Part(r2, eau, "0", "50", 2, "N");
    s.Imputation(eau, 0, "RESTO", "0DENR", "10.01", 1);
    for (int k = 2; k <= 9; ++k) {
        const QByteArray lib = "Charge " + QByteArray::number(k);
        const int chg = s.Charge(lib.constData(), 1, "10", k);
        s.Part(r3, chg, "10", "0", k);
        s.Imputation(chg, 0, "RESTO", "0DENR", "10", k);
    }
    const int gaz = s.Charge("Gaz", 2, "709.99", 20);
    s.Imputation(gaz, 0, "RESTO", "0DENR", "709.99", 20);
    s.Charge("Crédit nourriture", 0, "200", 99);
    QString fonts;
    const QString t = imprimer(TEditionSRH::CalculDetaille, &fonts);
    ASSERT_FALSE(t.isEmpty()) << messages.Last().text.toStdString();
    EXPECT_EQ(titre, QStringLiteral("Aperçu de la pièce B4.1.1"));
    EXPECT_TRUE(t.contains(QStringLiteral("CALCUL DETAILLE DU SERVICE RESTAURATION HEBERGEMENT"))) << qPrintable(t);
    // The prints' own header: the ministry in capitals, the local authority by its kind and name, the
    // address with the postcode and town moved up into the empty second line; no annex lines.
    for (const char* e : {"MINISTERE : EDUCATION NATIONALE", "Académie : Paris", "Région : Ile-de-France",
                          "Etablissement : 0750001A", "LYCEE CONDORCET", "8 rue du Havre", "75009 PARIS",
                          "Exercice : 2024", "ORDONNATEUR : Mme Martin", "COMPTABLE ASSIGNATAIRE : M. Blanc", "Page n°1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << qPrintable(t);
    EXPECT_FALSE(t.contains(QStringLiteral("Budget annexe")));
    for (int k = 1; k <= 9; ++k) EXPECT_TRUE(t.contains(QStringLiteral("Charge %1").arg(k))) << k;
    // Each line's share of the first charge rounds to 5.01; the charge and its column print 10.01.
    EXPECT_TRUE(t.contains(QStringLiteral("Demi-pension 1 %1 %1 1 %2").arg(mt("10.01"), mt("5.01")))) << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("Total général %1 3 %2").arg(mt("1000"), mt("10.01")))) << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("Charge 1 eau %1").arg(mt("10.01"))));
    EXPECT_TRUE(t.contains(QStringLiteral("Total général des prévisions de recettes %1").arg(mt("1000"))));
    EXPECT_TRUE(t.contains(QStringLiteral("Dépenses hors crédit nourriture %1").arg(mt("800"))));
    EXPECT_TRUE(t.contains(QStringLiteral("Dépenses crédit nourriture %1").arg(mt("200"))));
    EXPECT_TRUE(t.contains(QStringLiteral("Coût unitaire moyen restauration/hébergement %1").arg(mt("333.33"))));
    // Table 3: the food credit on the credits' side, equal totals.
    EXPECT_TRUE(t.contains(QStringLiteral("Restauration Denrées %1 Restauration Denrées 7062 %2").arg(mt("800"), mt("1000"))))
        << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("Crédit nourriture %1").arg(mt("200"))));
    EXPECT_TRUE(t.contains(QStringLiteral("Total général %1 Total général %1").arg(mt("1000"))));
    // The line without budget copy prints in bold italic.
    EXPECT_TRUE(fonts.contains(QStringLiteral("BoldOblique"))) << qPrintable(fonts);

    // A budget annex's piece.
    c().Execute("INSERT INTO BUDGETS_ANNEXES (BUDGET_ANNEXE, BUDGET_PRINCIPAL, PATRONYME_PRINCIPAL, ACTIVITE_LIBELLE) "
                "VALUES ('0750001A', '0750009Z', 'LYCEE PRINCIPAL', 'Formation continue')");
    SessionContext annexe = state->Context();
    annexe.typeStructure = 3;
    const QString ta = imprimer(TEditionSRH::CalculDetaille, nullptr, &annexe);
    EXPECT_EQ(titre, QStringLiteral("Aperçu de la pièce B3.1.1"));
    for (const char* e : {"Etablissement : 0750009Z - LYCEE PRINCIPAL", "Budget annexe : 0750001A",
                          "Activité : Formation continue"})
        EXPECT_TRUE(ta.contains(QString::fromUtf8(e))) << e << qPrintable(ta);
}

TEST_F(Editions, AnOtherRevenueWithoutBudgetCopyEvolvesFromNothingToOneTimesItsAmount) {
    Service s(c());
    Service::Recette v;
    v.type = "A";
    v.libelle = "Vente";
    v.montant = "500";
    v.crednou = "N";
    v.compte = "7067";
    s.Ajouter(v, 0, "N");
    const int d = s.Depense("Entretien", "500", 1);
    s.Imputation(0, d, "PEDA", "13LAB", "500", 1);
    QString fonts;
    const QString t = imprimer(TEditionSRH::EvolutionRecettes, &fonts);
    ASSERT_FALSE(t.isEmpty()) << messages.Last().text.toStdString();
    EXPECT_EQ(titre, QStringLiteral("Aperçu de l'évolution des recettes"));
    EXPECT_TRUE(t.contains(QStringLiteral("EVOLUTION DES RECETTES")));
    EXPECT_TRUE(t.contains(QStringLiteral("Diverses autres recettes Vente %2 %1 %2").arg(mt("1"), mt("500")))) << qPrintable(t);
    // Without budget copy the budget columns are blank.
    EXPECT_TRUE(t.contains(QStringLiteral("Total recettes %1 %2").arg(mt("0"), mt("500")))) << qPrintable(t);
    EXPECT_TRUE(fonts.contains(QStringLiteral("BoldOblique")));
}

TEST_F(Editions, TheFoodCreditVariesWithWhatTheCateringBudgetLinesRecorded) {
    c().Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES"}) c().Execute(QStringLiteral("DELETE FROM ") + t);
    c().Execute("SET FOREIGN_KEY_CHECKS = 1");
    c().Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
                "VALUES (2, '0750001A', 'SRH', 'Restauration', 'S', 1)");
    c().Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 2, 'D'), (21, 2, 'R')");
    // Recorded: 6 000 on the forecast domain and activity, 3 500 elsewhere; 300 of revenue on a line
    // nothing forecasts.
    c().Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE, "
                "CHARGES_BRUTES, RECETTES_BRUTES) VALUES (1, 11, 100, 200, NULL, 0, 6000, 0), "
                "(2, 11, 101, 201, NULL, 0, 3500, 0), (3, 21, 103, 203, 1067, 0, 0, 300)");
    Service s(c());
    Service::Recette r;
    r.libelle = "Pensions";
    r.nombre = 1000;
    r.prixUnit = "10";
    r.montant = "10000";
    r.domaine = "RESTO";
    r.activite = "0DENR";
    r.compte = "7062";
    s.Ajouter(r, 1);
    const int g = s.Charge("Denrées", 2, "7000", 1);
    s.Imputation(g, 0, "RESTO", "0DENR", "7000", 1);
    s.Charge("Crédit nourriture", 0, "3000", 99);
    const QString t = imprimer(TEditionSRH::VariationCreditNourriture);
    ASSERT_FALSE(t.isEmpty()) << messages.Last().text.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("VARIATION DU CREDIT NOURRITURE")));
    EXPECT_TRUE(t.contains(QStringLiteral("Restauration Denrées 7062 %1 %2 %3").arg(mt("10000"), mt("0"), mt("-10000"))))
        << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("Domaine B2 Activité 20 7067 %1 %2 %2").arg(mt("0"), mt("300")))) << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("Restauration Denrées %1 %2 %3").arg(mt("7000"), mt("6000"), mt("-1000"))));
    EXPECT_TRUE(t.contains(QStringLiteral("Crédit Nourriture %1 %2 %3").arg(mt("3000"), mt("3500"), mt("500")))) << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("Total %1 %2 %3").arg(mt("10000"), mt("9500"), mt("-500"))));
}

TEST_F(Editions, AServiceThatDoesNotBalanceIsNotPrinted) {
    Service s(c());
    Service::Recette r;
    r.libelle = "Pensions";
    r.montant = "100";
    s.Ajouter(r, 1);
    s.Charge("Crédit nourriture", 0, "90", 99);
    for (TEditionSRH e : {TEditionSRH::CalculDetaille, TEditionSRH::EvolutionRecettes, TEditionSRH::VariationCreditNourriture}) {
        messages.Clear();
        EXPECT_EQ(PreparerEditionSRH(e, *state->dm, state->Context()), nullptr);
        EXPECT_EQ(messages.Last().text,
                  PrepareMessageText(QStringLiteral("La saisie SRH n'est pas équilibrée (montant des recettes différent  du montant "
                                                    "des dépenses).\r\nL'édition est impossible.")));
    }
}

}  // namespace
