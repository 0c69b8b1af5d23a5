// The forecast's statements, read back through pdftotext: category totals that add negative cells as
// negative, an eighth procedure counted only in the row's total, the kinds' titles and subtitles, the
// comparative table's recap, and the expense breakdown's rows by account range (a table of accounts).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "framework/globals.h"
#include "pilvo/suppliers/procurement_forecast/forecast_statements.h"
#include "pilvo/suppliers/procurement_forecast/tests/forecast_fixture.h"
#include "pilvo/suppliers/tests/reversal_orders_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/document.h"

using namespace qor::pilvo::procurement_forecast;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

Currency montant(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// The text of a PDF, blanks folded to one (thousands separators are narrow blanks in some locales).
QString pdf(report::Report& r) {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("etat.pdf"));
    r.printToPdf(chemin);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, QStringLiteral("-")});
    p.waitForFinished();
    // Ligatures the PDF draws ("ﬀ") read as their letters.
    QString t = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    t.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0xA0), QLatin1Char(' '));
    return t.simplified();
}

// Eight procedures; FOUR1 and FOUR2 supplies, ENTR1 services; version 900 in preparation.
void semer() {
    SemerPrevision(base());
    auto& c = base();
    c.Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE) VALUES "
              "(4, '0750001A', 'P4', 'Quatre'), (5, '0750001A', 'P5', 'Cinq'), (6, '0750001A', 'NEGO', 'Négociée'), "
              "(7, '0750001A', 'CONC', 'Concours'), (8, '0750001A', 'HUIT', 'Huitième'), (9, '0750001A', 'P9', 'Neuf')");
    c.Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
              "(5, '0750001A', 'FOUR2', 'Papier', 'F')");
    c.Execute("INSERT INTO VERSIONS_EPCP (VERSION_EPCP_ID, ETABLISSEMENT_ID, ETAT) VALUES (900, '0750001A', 'P')");
    c.Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
              "PROCEDURE_ACHAT_ID, ENGAGE_EPCP, LIQUIDE_EPCP, MANDATE_EPCP, ENGAGE_NON_PREVU, MANDATE_NON_PREVU) VALUES "
              "(51, '0750001A', 5, 1, 0, 0, 0, 0, 0), (52, '0750001A', 5, 2, 0, 0, 0, 0, 0), "
              "(53, '0750001A', 2, 1, 100, 50, 25, 10, 5), (54, '0750001A', 2, 9, 0, 0, 0, 0, 0), "
              "(55, '0750001A', 2, 6, 0, 0, 0, 0, 0)");
    c.Execute("INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP) VALUES "
              "(900, 50, 1000), (900, 51, 300), (900, 52, -200), (900, 53, 600), (900, 54, 70), (900, 55, 0)");
}

class Etats : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_forecast_statements");
        SeedEstablishments();
    }
    void SetUp() override {
        semer();
        state = std::make_unique<ProgramState>();
        DecimalesMonetaires = 2;
        nomenclature = std::make_unique<TdmNomenclatureMarche>(*state->dm, state->Context());
        dm = std::make_unique<TdmEditionCommandePublique>(*state->dm, state->Context());
        entete = TEntetePage::Lire(base(), QStringLiteral("0750001A"));
        entete.exercice = 2024;
        entete.dateTravail = QDate(2024, 3, 15);
    }
    void TearDown() override {
        dm.reset();
        nomenclature.reset();
        state.reset();
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmNomenclatureMarche> nomenclature;
    std::unique_ptr<TdmEditionCommandePublique> dm;
    TEntetePage entete;
};

}  // namespace

TEST_F(Etats, CategoryTotalsAddNegativeCellsAsNegative) {
    auto etat = dm->InitialiseEtatPrev(nomenclature->RequeteEdition(0, -1), QStringLiteral("T"), QStringLiteral(" "), 900,
                                       0, 0, entete);
    const QString t = pdf(*etat);
    // Supplies: FOUR1 1 000 on MAPA, FOUR2 300 on MAPA and -200 on AO; the category's total is 1 100.
    EXPECT_TRUE(t.contains(QStringLiteral("FOUR2 - Papier 300.00 -200.00 100.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total Fournitures 1 300.00 -200.00 1 100.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("ETAT PREVISIONNEL DES ACHATS - version en préparation")));
    EXPECT_TRUE(t.contains(QStringLiteral("AU TITRE DE L'ANNEE 2024")));
    EXPECT_TRUE(t.contains(QStringLiteral("trié par catégorie.")));
}

TEST_F(Etats, AnEighthProcedureCountsOnlyInTheRowTotal) {
    auto etat = dm->InitialiseEtatPrev(nomenclature->RequeteEdition(0, -1), QStringLiteral("T"), QStringLiteral(" "), 900,
                                       0, 0, entete);
    const QString t = pdf(*etat);
    // The first seven procedures' short labels title their columns, in their order; the eighth (P9, 70)
    // has none.
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("MAPA AO P4 P5 NEGO CONC HUIT Total")))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("P9")));
    EXPECT_FALSE(t.contains(QStringLiteral("Procédure 1")));
    EXPECT_FALSE(t.contains(QStringLiteral("MAPNF")));
    // ENTR1: 600 on MAPA, 0 on NEGO (kept by kind "T"), 70 on the eighth: total 670.
    EXPECT_TRUE(t.contains(QStringLiteral("ENTR1 - Entretien 600.00 0.00 670.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total Services 600.00 670.00"))) << t.toStdString();

    // Kind "P" (the documents' forecast statement) leaves out the zero line.
    TRequeteLignes r = nomenclature->RequeteEdition(0, -1);
    r.sql += QStringLiteral(" AND NV.SEUIL_EPCP <> 0");
    const QString p = pdf(*dm->InitialiseEtatPrev(r, QStringLiteral("P"), QStringLiteral(" "), 900, 0, 0, entete));
    EXPECT_TRUE(p.contains(QStringLiteral("ENTR1 - Entretien 600.00 670.00"))) << p.toStdString();
}

TEST_F(Etats, TitlesAndSubtitlesFollowTheKindTheSelectionAndTheSort) {
    EXPECT_EQ(TdmEditionCommandePublique::Titre(QStringLiteral("P"), QStringLiteral(" ")),
              QStringLiteral("                ETAT PREVISIONNEL DES ACHATS"));
    EXPECT_EQ(TdmEditionCommandePublique::Titre(QStringLiteral("A"), QStringLiteral("n° 3 du 02/05/2011")),
              QStringLiteral("ETAT PREVISIONNEL DES ACHATS - VERSION n° 3 du 02/05/2011"));
    EXPECT_EQ(TdmEditionCommandePublique::Titre(QStringLiteral("R"), QStringLiteral(" ")),
              QStringLiteral("ETAT RECAPITULATIF DES MARCHES DE LA COMMANDE PUBLIQUE"));
    struct Cas {
        int selection, valeur, tri;
        const char* sousTitre;
    } const cas[] = {{1, 3, 0, "Pour la catégorie : Travaux, trié par catégorie."},
                     {0, -1, 0, " trié par catégorie."},
                     {2, 2, 1, "Pour la rubrique : ENTR1 - Entretien, trié par rubrique."},
                     {4, -1, 2, "Rubriques état previsionnel : trié par procédure."}};
    base().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                   "PROCEDURE_ACHAT_ID) VALUES (56, '0750001A', 3, 2)");
    base().Execute("INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP) VALUES (900, 56, 5000)");
    for (const Cas& c : cas) {
        const QString t = pdf(*dm->InitialiseEtatPrev(nomenclature->RequeteEdition(c.selection, c.valeur),
                                                      QStringLiteral("T"), QStringLiteral(" "), 900, c.tri, c.selection,
                                                      entete));
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.sousTitre).simplified())) << c.sousTitre << "\n" << t.toStdString();
    }
}

TEST_F(Etats, TheComparativeRecapSubtractsWhatWasSpentOutsideTheForecast) {
    auto t = dm->InitialiseTabComp(nomenclature->RequeteEdition(0, -1), 0, 900, entete);
    ASSERT_TRUE(t.recap);
    const QString recap = pdf(*t.recap);
    // ENTR1 over its procedures: forecast 670, committed 100 (+10 outside), liquidated 50, mandated 25
    // (+5 outside): available 670 - 190 = 480, total 190.
    EXPECT_TRUE(recap.contains(QStringLiteral("ENTR1 670.00 100.00 10.00 50.00 0.00 25.00 5.00 480.00 190.00")))
        << recap.toStdString();
    EXPECT_TRUE(recap.contains(QStringLiteral("(3) Y compris les réaffectations en attente de validation.")))
        << recap.toStdString();
    // A procedure line's available amount subtracts only the forecast's spending: 600 - 175 = 425.
    const QString tableau = pdf(*t.tableau);
    EXPECT_TRUE(tableau.contains(QStringLiteral("ENTR1 600.00 100.00 10.00 50.00 0.00 25.00 5.00 425.00 190.00")))
        << tableau.toStdString();
    EXPECT_FALSE(tableau.contains(QStringLiteral("(1) Y compris")));
    // One procedure: no recap, the notes close the table.
    auto un = dm->InitialiseTabComp(nomenclature->RequeteEdition(3, 1), 3, 900, entete);
    EXPECT_FALSE(un.recap);
    EXPECT_TRUE(pdf(*un.tableau).contains(QStringLiteral("(1) Y compris les approvisionnements en attente de validation.")));
}

// A DAO received and not confirmed, off the market, lands in the row of its account's range.
TEST_F(Etats, TheBreakdownPutsEachAccountInItsRow) {
    auto& c = base();
    // Budget lines without their services: only their accounts matter here.
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    c.Execute("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME) VALUES (1, '0750001A', 'N'), "
              "(2, '0750001A', 'O'), (3, '0750002B', 'N')");
    struct Cas {
        const char* compte;
        int ligne;  // 2 class 2 and others, 3 market imputation, 4 non-market imputation
    } const cas[] = {{"2154", 2}, {"6068", 3}, {"6257", 3}, {"6511", 3}, {"6358", 4}, {"6815", 4}};
    int id = 1;
    for (const Cas& k : cas) {
        c.Execute(QStringLiteral("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO) VALUES (%1, '%2')").arg(id).arg(k.compte));
        c.Execute(QStringLiteral("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (%1, %1, '0750001A')").arg(id));
        c.Execute(QStringLiteral("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID) VALUES (%1, 1, %1)").arg(id));
        c.Execute(QStringLiteral("INSERT INTO DAO (DAO_ID, RECEPTION_ID, MARCHE, TYPE, MONTANT) VALUES (%1, 1, 'N', 'D', 0)").arg(id));
        c.Execute(QStringLiteral("INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) VALUES (%1, %1, %1, %2)")
                      .arg(id)
                      .arg(id * 10));
        ++id;
    }
    // Not counted: a confirmed reception, another establishment, a market DAO, a cash-office one.
    c.Execute("INSERT INTO DAO (DAO_ID, RECEPTION_ID, MARCHE, TYPE) VALUES (20, 2, 'N', 'D'), (21, 3, 'N', 'D'), "
              "(22, 1, 'O', 'D'), (23, 1, 'N', 'R')");
    c.Execute("INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) VALUES "
              "(20, 20, 1, 1000), (21, 21, 1, 1000), (22, 22, 1, 1000), (23, 23, 1, 1000)");
    // A mandated liquidation off the market on 6815, and a reversement on 6068 (one whose order was
    // rejected, one still waiting for its order: neither counts).
    c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, MANDAT_ID) VALUES (1, '0750001A', 7)");
    c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, "
              "MONTANT_REIMPUTE) VALUES (1, 1, 6, 500, 20)");
    c.Execute("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) VALUES (1, 1, 'N')");
    c.Execute("INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, REJET_ID) VALUES "
              "(1, '0750001A', 3, NULL), (2, '0750001A', 3, 4)");
    c.Execute("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, IMPUTATION_ID, MONTANT, MARCHE, "
              "ORDRE_REVERSEMENT_ID) VALUES (1, '0750001A', 2, 15, 'N', 1), (2, '0750001A', 2, 99, 'N', 2), "
              "(3, '0750001A', 2, 99, 'N', NULL)");

    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    const auto lignes = dm->remplirPipelineVentDepenses(900);
    Currency attendu[3];
    for (int i = 0; i < 6; ++i) attendu[cas[i].ligne - 2] += Currency::fromUnits((i + 1) * 10);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(lignes[static_cast<size_t>(2 + r)].liquide, attendu[r]) << r;
    EXPECT_EQ(lignes[4].mandate, montant("480"));
    EXPECT_EQ(lignes[3].reverse, montant("15"));
    // Row 1: the forecast; a line used beyond its forecast adds nothing to the available amount.
    EXPECT_EQ(lignes[0].previsionnel, montant("1770"));
    EXPECT_EQ(lignes[0].disponible, montant("700") + montant("300") + montant("425") + montant("70"));
    // Row 7: the totals, no forecast and no available amount.
    EXPECT_EQ(lignes[6].liquide, montant("50") + montant("210"));
    EXPECT_FALSE(lignes[6].previsionnel.has_value());
    EXPECT_FALSE(lignes[6].disponible.has_value());

    const QString t = pdf(*dm->InitialiseVentDep(900, entete));
    EXPECT_TRUE(t.contains(QStringLiteral("Total des dépenses non marchés 10.00 0.00 0.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("- Sur imputation de marché * 90.00 0.00 15.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("- Sur imputation hors marché * 110.00 480.00 0.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Imputation hors marché = comptes 63 à 68 sauf 6511")));
}

// The reversed column counts a reversement once the program issued its order on a slip, and no
// longer once the accountant rejected that order: both mark the order, never the reversement.
TEST_F(Etats, TheBreakdownReversesWhatIsOnAnIssuedSlipAndNotRejected) {
    auto& c = base();
    c.Execute("INSERT IGNORE INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, "
              "TYPE_SERVICE, ORDRE) VALUES (61, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1)");
    c.Execute("INSERT IGNORE INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (61, 61, 'D')");
    c.Execute("INSERT IGNORE INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (61, 'RV061A', "
              "'PAPETERIE DUPONT')");
    // 6068 is a market imputation (row 4), 6358 a non-market one (row 5).
    c.Execute("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO) VALUES (61, '6068'), (62, '6358')");
    c.Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (61, 61, '0750001A'), "
              "(62, 62, '0750001A')");
    c.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, VALIDE) VALUES (61, 61, 61, 'O'), "
              "(62, 61, 62, 'O')");
    using namespace qor::pilvo::suppliers_test;
    EntrerReversement(*state, 61, 61, "15", "Avoir garde");
    const std::int64_t rejete = EntrerReversement(*state, 61, 61, "99", "Avoir rejete");
    EntrerReversement(*state, 62, 61, "40", "Avoir hors marche");
    const int bordereau = EmettreBordereau(*state);
    // Entered after the slip: still waiting for its order.
    EntrerReversement(*state, 61, 61, "7", "Avoir en attente");
    RecevoirRejets(*state, bordereau, {NumeroOrdre(*state, rejete)}, "I");

    const auto lignes = dm->remplirPipelineVentDepenses(900);
    EXPECT_EQ(lignes[2].reverse, Currency());
    EXPECT_EQ(lignes[3].reverse, montant("15"));
    EXPECT_EQ(lignes[4].reverse, montant("40"));
    EXPECT_EQ(lignes[6].reverse, lignes[0].reverse.value_or(Currency()) + lignes[1].reverse.value_or(Currency()) +
                                     montant("55"));
}

// Row 6 on reversal credits: a waiting liquidation counts as liquidated, a mandated one as mandated; a
// mandate the accountant rejected (its liquidation marked by the reception of rejections, the mandate
// row itself left as it was) counts in neither row 6 nor the total.
TEST_F(Etats, ARejectedReversalCreditMandateLeavesTheBreakdown) {
    auto& c = base();
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    c.Execute("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, NUMERO) VALUES (8, '0750001A', 1), (9, '0750001A', 2)");
    c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, MANDAT_ID, REJET_ID) VALUES "
              "(1, '0750001A', 1, NULL, NULL), (2, '0750001A', 2, 8, NULL), (3, '0750001A', 3, 9, 5), "
              "(4, '0750002B', 1, 8, NULL)");
    c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, "
              "MANDAT_EXTOURNE_ID) VALUES (1, 1, 1, 40, 70), (2, 2, 1, 70, 70), (3, 3, 1, 300, 70), (4, 4, 1, 1000, 70)");
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    const auto lignes = dm->remplirPipelineVentDepenses(900);
    EXPECT_EQ(lignes[5].liquide, montant("40"));
    EXPECT_EQ(lignes[5].mandate, montant("70"));
    Currency mandate;
    for (size_t r = 0; r < 6; ++r) mandate += lignes[r].mandate.value_or(Currency());
    EXPECT_EQ(lignes[6].mandate, mandate);
    EXPECT_EQ(lignes[6].mandate, montant("25") + montant("45") + montant("70"));
}

// Every statement of the forecast carries the statements' identity block, not the lists' header: the
// ministry in capitals, the region (else the département), the académie, the establishment's code with
// its name and town, the year, the edition date and the page.
TEST_F(Etats, EveryStatementCarriesTheIdentityBlock) {
    entete.ministere = QStringLiteral("Education nationale");
    entete.academie = QStringLiteral("Paris");
    entete.departement = QStringLiteral("PARIS");
    struct Cas {
        const char* region;
        const char* collectivite;
        const char* autre;
    } const cas[] = {{"ILE-DE-FRANCE", "Région : ILE-DE-FRANCE", "Département :"}, {"", "Département : PARIS", "Région :"}};
    for (const Cas& c : cas) {
        entete.region = QString::fromUtf8(c.region);
        std::vector<std::unique_ptr<report::Report>> etats;
        etats.push_back(dm->InitialiseEtatPrev(nomenclature->RequeteEdition(0, -1), QStringLiteral("T"),
                                               QStringLiteral(" "), 900, 0, 0, entete));
        auto tc = dm->InitialiseTabComp(nomenclature->RequeteEdition(0, -1), 0, 900, entete);
        etats.push_back(std::move(tc.tableau));
        etats.push_back(std::move(tc.recap));
        etats.push_back(dm->InitialiseVentDep(900, entete));
        for (const auto& etat : etats) {
            ASSERT_TRUE(etat);
            const QString d = etat->render()->textDump();
            for (const char* attendu : {"Ministère : EDUCATION NATIONALE", c.collectivite, "Académie : Paris",
                                        "Etablissement : 0750001A", "  LYCEE CONDORCET\n", "  PARIS\n", "Exercice : 2024",
                                        "Edité le : 15/03/2024", "Page : 1"})
                EXPECT_TRUE(d.contains(QString::fromUtf8(attendu))) << attendu << "\n" << d.toStdString();
            for (const char* absent : {c.autre, "Académie de", "ETABLISSEMENT :", "Page n°", "Le 15/03/2024"})
                EXPECT_FALSE(d.contains(QString::fromUtf8(absent))) << absent << "\n" << d.toStdString();
        }
    }
}
