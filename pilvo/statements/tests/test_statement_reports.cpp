// The printed statements as text, page by page, against reference dumps: the detailed statement by
// service (element groups with their totals, blank cells for zero amounts), its recapitulation by
// service type with the grand total, the recapitulation by domain (one total, no type header), the
// statement of one element with its grand total, and the expense and revenue histories (a domain or
// activity printed once while it repeats, "DO" and "I.O." numbers, the account column for revenues).
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/statements/statement_reports.h"
#include "pilvo/statements/statement_tables.h"
#include "pilvo/statements/tests/statements_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/document.h"

using namespace qor::pilvo::statements;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// One connection, opened on the first call and kept until the process ends, serves both the code
// that builds the budget and the data module that reads it.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// The page dump against pilvo/statements/tests/data/<name>.txt (QOR_UPDATE_REFERENCES=1 rewrites it).
QString comparerReference(const QString& nom, const QString& dump) {
    // The result is a message, and an empty string means a match, so a caller's EXPECT_EQ against
    // QString() prints the first difference found.
    const QByteArray racine = qgetenv("QOR_SOURCE_DIR");
    if (racine.isEmpty()) return QStringLiteral("QOR_SOURCE_DIR is not set (ctest sets it)");
    const QString chemin =
        QString::fromLocal8Bit(racine) + QStringLiteral("/pilvo/statements/tests/data/") + nom + QStringLiteral(".txt");
    // In this mode nothing is compared and the empty result lets the test pass; a value other than
    // "1" leaves the comparison on.
    if (qgetenv("QOR_UPDATE_REFERENCES") == "1") {
        QFile out(chemin);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("cannot write ") + chemin;
        out.write(dump.toUtf8());
        return {};
    }
    QFile in(chemin);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("no reference ") + chemin;
    const QStringList attendu = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList obtenu = dump.split(QLatin1Char('\n'));
    // value() gives an empty string past the end of the shorter list, so an extra line with text
    // in it is reported instead of read out of bounds. The two texts go through a single arg()
    // call, which keeps a "%1" inside a printed line from being taken for a placeholder.
    for (qsizetype i = 0; i < std::max(attendu.size(), obtenu.size()); ++i)
        if (attendu.value(i) != obtenu.value(i))
            return QStringLiteral("line %1: expected «%2», got «%3»").arg(i + 1).arg(attendu.value(i), obtenu.value(i));
    return {};
}

// Constant values, the working date included: a date taken from the clock could change the dumps
// from one day to the next. The establishment is the one the fixture gives to its data module.
TEntetePage entete() {
    TEntetePage e;
    e.academie = QStringLiteral("Paris");
    e.etablissementId = QStringLiteral("0750001A");
    e.patronyme = QStringLiteral("LYCEE CONDORCET");
    e.ville = QStringLiteral("PARIS");
    e.exercice = 2024;
    e.dateTravail = QDate(2024, 3, 15);
    e.formatDate = QStringLiteral("dd/mm/yyyy");
    e.masqueMontant = QStringLiteral("0,.00");
    return e;
}

// The application and the establishments are set up once for the suite, before a report is
// rendered; the budget and the data module are made again for each test.
class StatementReports : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_statement_reports");
        SeedEstablishments();
    }
    void SetUp() override {
        statements_test::CreerBudget(base());
        dm = std::make_unique<TdmEtatsBudget>(base(), QStringLiteral("0750001A"));
    }
    // The rendered document can be a temporary because the dump is returned as a separate string.
    static QString dump(report::Report& r) { return r.render()->textDump(); }

    std::unique_ptr<TdmEtatsBudget> dm;
};

// The status is written here by hand and not read from the budget, so the titles stay "exécutoire"
// whatever the tables hold.
ChoixEtat choix(QChar u, int niveau, bool un) {
    ChoixEtat c;
    c.utilisation = u;
    c.niveau = niveau;
    c.unElement = un;
    c.statutMinuscule = QStringLiteral("exécutoire");
    c.statutMajuscule = QStringLiteral("EXECUTOIRE");
    return c;
}

}  // namespace

TEST_F(StatementReports, TitlesCaptionsAndJobNames) {
    const ChoixEtat unDomaine = choix(QLatin1Char('D'), neDomaine, true);
    EXPECT_EQ(TitreEtatDetail(unDomaine), QStringLiteral("ETATS DES OUVERTURES DE CREDITS DU BUDGET EXECUTOIRE POUR UN DOMAINE"));
    const ChoixEtat uneActivite = choix(QLatin1Char('R'), neActivite, true);
    EXPECT_EQ(TitreEtatDetail(uneActivite),
              QStringLiteral("ETATS DES PREVISIONS DE RECETTES DU BUDGET EXECUTOIRE POUR UNE ACTIVITÉ"));
    EXPECT_EQ(ApercuEtatDetail(uneActivite),
              QStringLiteral("Aperçu / Impression des previsions de recettes du budget exécutoire pour une activité"));
    // The recapitulation's title goes by level alone: the same choice that gave "POUR UNE
    // ACTIVITÉ" above gives "PAR ACTIVITÉ" here.
    EXPECT_EQ(TitreRecapEtat(uneActivite),
              QStringLiteral("RECAPITULATIF DES PREVISIONS DE RECETTES DU BUDGET EXECUTOIRE PAR ACTIVITÉ"));
    EXPECT_EQ(ApercuRecapEtat(choix(QLatin1Char('D'), neCompte, false)),
              QStringLiteral("Aperçu / Impression du récapitulatif de l'état du budget exécutoire par compte"));
    EXPECT_EQ(DocumentEtatDetail(unDomaine), QStringLiteral("Etat des ouvertures de crédits"));
    EXPECT_EQ(DocumentEtatDetail(uneActivite), QStringLiteral("Etat des prévisions de recettes"));
    // The status texts are left unset on purpose of the check: the titles expected below say
    // "provisoire", the default of a history choice.
    ChoixHistorique h;
    h.utilisation = QLatin1Char('R');
    h.unService = true;
    EXPECT_EQ(TitreHistorique(h), QStringLiteral("HISTORIQUES DES PREVISIONS DE RECETTES DU BUDGET PROVISOIRE POUR UN SERVICE"));
    EXPECT_EQ(ApercuHistorique(h), QStringLiteral("Aperçu / Impression des historiques du budget provisoire pour un service"));
    EXPECT_EQ(DocumentHistorique(h), QStringLiteral("Historique prévisions de recettes"));
}

TEST_F(StatementReports, DetailedStatementByServiceAndItsRecapitulation) {
    // An element of -1 with an empty code prefix selects the whole budget.
    auto table = dm->RemplirEtatCreditsDetail(QLatin1Char('D'), neService, -1, QString());
    auto detail = CreerEtatDetail(*table, entete(), choix(QLatin1Char('D'), neService, false));
    const QString d = dump(*detail);
    // A detailed statement has a grand total only when it covers one element; compare the single
    // domain in the next test. These direct checks also still apply while the references are being
    // rewritten.
    EXPECT_FALSE(d.contains(QStringLiteral("TOTAL GENERAL")));
    EXPECT_EQ(comparerReference(QStringLiteral("detail_par_service"), d), QString());

    auto recap = dm->RemplirEtatCreditsParNiveau(QLatin1Char('D'), neService);
    const QString r = dump(*CreerRecapEtat(*recap, entete(), choix(QLatin1Char('D'), neService, false)));
    EXPECT_TRUE(r.contains(QStringLiteral("SERVICES SPECIAUX")));
    EXPECT_TRUE(r.contains(QStringLiteral("TOTAL GENERAL")));
    EXPECT_EQ(comparerReference(QStringLiteral("recapitulatif_par_service"), r), QString());
}

TEST_F(StatementReports, RecapitulationByDomainAndStatementOfOneElement) {
    auto recap = dm->RemplirEtatCreditsParNiveau(QLatin1Char('D'), neDomaine);
    const QString r = dump(*CreerRecapEtat(*recap, entete(), choix(QLatin1Char('D'), neDomaine, false)));
    // A domain can span several service types (PEDA has lines in general, special and capital
    // services), so its recapitulation has no type to group under.
    EXPECT_FALSE(r.contains(QStringLiteral("TOTAL GENERAL")));
    EXPECT_FALSE(r.contains(QStringLiteral("SERVICES GENERAUX")));
    EXPECT_EQ(comparerReference(QStringLiteral("recapitulatif_par_domaine"), r), QString());

    // Element 1 is the domain PEDA. The filter given here and the "one element" flag of the choice
    // are separate and have to agree.
    auto un = dm->RemplirEtatCreditsDetail(QLatin1Char('D'), neDomaine, 1, QString());
    const QString d = dump(*CreerEtatDetail(*un, entete(), choix(QLatin1Char('D'), neDomaine, true)));
    EXPECT_TRUE(d.contains(QStringLiteral("TOTAL GENERAL")));
    EXPECT_EQ(comparerReference(QStringLiteral("detail_un_domaine"), d), QString());
}

TEST_F(StatementReports, Histories) {
    // The side is not set for the first report, which relies on the default giving the expense
    // layout, without the account column.
    ChoixHistorique h;
    h.statutMinuscule = QStringLiteral("exécutoire");
    h.statutMajuscule = QStringLiteral("EXECUTOIRE");
    auto depenses = dm->RemplirHistorique(QLatin1Char('D'), -1);
    const QString d = dump(*CreerEtatHistorique(*depenses, entete(), h));
    EXPECT_TRUE(d.contains(QStringLiteral("I.O.")));
    EXPECT_TRUE(d.contains(QStringLiteral("DO 4")));
    EXPECT_FALSE(d.contains(QStringLiteral("COMPTE")));
    EXPECT_EQ(comparerReference(QStringLiteral("historique_depenses"), d), QString());

    // The choice and the table carry the side separately, so both change to 'R' together.
    h.utilisation = QLatin1Char('R');
    auto recettes = dm->RemplirHistorique(QLatin1Char('R'), -1);
    const QString r = dump(*CreerEtatHistorique(*recettes, entete(), h));
    EXPECT_TRUE(r.contains(QStringLiteral("COMPTE")));
    EXPECT_EQ(comparerReference(QStringLiteral("historique_recettes"), r), QString());
}
