// The year's scenario: the fixture every stop of the year runs on, and the helpers the stops share.
// The stops themselves are spread over the files of this folder, one group of stops per file;
// LAnnee::Annee() runs them in the school's order.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <set>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "ledrin/closing/verification/periodic_verification.h"
#include "framework/report_heading.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "ledrin/closing/handover/handover_minutes.h"
#include "ledrin/direct_debits/history/debit_history.h"
#include "ledrin/direct_debits/run/debit_run.h"
#include "ledrin/direct_debits/sepa/run_execution.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/receipts/posting/daily_sheets.h"
#include "ledrin/receipts/posting/daily_sheets_report.h"
#include "ledrin/receipts/receipt_lines.h"
#include "ledrin/receipts/receipts.h"
#include "ledrin/receipts/slips/cheque_slips.h"
#include "ledrin/receipts/slips/slip_report.h"
#include "ledrin/receivables/reception/receivable_reception.h"
#include "ledrin/ledger/balances.h"
#include "ledrin/ledger/session_validation.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/orders/order_documents.h"
#include "pilvo/orders/revenue/revenue_slips.h"
#include "pilvo/revenues/internal_revenues.h"
#include "pilvo/shell/pilvo_program.h"
#include "platform/dbf/testing/dbfread.h"
#include "platform/file/whole_file.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "road/support/expense_road.h"
#include "road/tests/road_fixture.h"
#include "torvane/rollover/ledger_rollover.h"
#include "vavuv/expenses/expenses.h"
#include "vavuv/expenses/situations.h"
#include "vavuv/receptions/authorisation_reception.h"
#include "vavuv/closing/day_validation.h"
#include "vavuv/closing/general_journal.h"
#include "vavuv/receipts/receipts.h"
#include "vavuv/shell/cash_offices.h"
#include "vavuv/shell/vavuv_program.h"
#include "torvane/rollover/rollover_checks.h"
#include "torvane/rollover/rollover_run.h"
#include "torvane/rollover/year_rollover.h"
#include "torvane/shell/tests/support_administration.h"

namespace qor::road::annee {

// The year's budget lines of the expenses (service AP, accounts 6068 and 6251) and their supplier.
inline constexpr int kImputations[] = {4202, 4203};
inline constexpr std::int64_t kFournisseur = 45030;
inline constexpr int kAnneeSuivante = 2019;

// QOR_ANNEE_VOLUME, the year's number of expenses (6 by default).
int Volume();
// The year's expenses: each one commitment over both lines, liquidated whole on its invoice.
std::vector<Depense> DepensesAnnee(int n);
Currency TotalDepenses(const std::vector<Depense>& d);
db::ConnectionParams Sur(const QString& base);
std::unique_ptr<db::Connection> Ouvrir(const QString& base);
// The next year's base as the installer leaves it.
QString BaseSuivante(const QString& close);

// Every table's rows and, where it has one, the total of its first amount column.
struct Mesure {
    long long lignes = 0;
    std::optional<Currency> montant;
};
using Inventaire = std::map<QString, Mesure>;
Inventaire Inventorier(db::Connection& c, const QString& base);
QString Pourquoi(const QString& table);
QString Decrire(const Mesure& m);
void EcrireInventaires(const Inventaire& avant, const Inventaire& apres, const Inventaire& suivante);

// The year's journal as a plain ledger file, and ledger-cli's balance of it.
int EcrireJournalLedger(db::Connection& c, const QString& etablissement, const QString& chemin);
std::map<QString, Currency> SoldesLedger(const QString& chemin);

// A transfer set's dBase files as python3-dbfread reads them from its zip.
using dbf::testing::FichierLu;
inline std::map<QString, FichierLu> LireJeu(const QString& zip) { return dbf::testing::LireJeu(zip, true); }
// The fields general accounting's reception reads in the entries set.
const std::map<QString, QStringList>& DispositionEcritures();

// The stops a fault run kills midway, by the name a run is given (empty: the plain year).
inline constexpr const char* kPanneReception = "reception";            // the entries set received
inline constexpr const char* kPanneValidation = "validation";          // the entries validated
inline constexpr const char* kPanneReglement = "reglement";            // the payments settled
inline constexpr const char* kPanneJourneeRegie = "journee_regie";     // the cash office's day validated
inline constexpr const char* kPanneChangement = "changement_exercice"; // the change of year executed

// Every table's checksum, as another session sees it: a row added, removed or changed shows; of the
// workstations' protocol tables, the flags a living workstation holds.
using Empreintes = std::map<QString, QString>;
Empreintes Empreindre(const QString& base);
// What a step killed midway must leave: every table of the base as it was before the step, but the
// tables `laissees` the step's death is known to leave behind.
void ExpecterIntacte(const QString& base, const Empreintes& avant, const QString& quoi, const std::set<QString>& laissees = {});
// Every table's figures equal between two inventories of one base: what a year with faults must
// end on. The differences, table by table, fail the test.
void ExpecterInventairesEgaux(const Inventaire& attendu, const Inventaire& obtenu, const QString& quoi);

// The figures the year ends on, the same whatever faults it met on the way.
struct FinDAnnee {
    std::map<QString, Currency> soldesClos;  // the closing year's trial balance, account by account
    std::map<QString, Currency> soldesSuivants;  // the next base's balances after its first entry
    Inventaire clos, suivante;  // every table of both bases at the end
};

// ---- shared by the corrections' and the reversal's stops (the_year_corrections.cpp) ----
// An automatic entry received from the budget program (a reversal order, a revenue order...)
// confirmed "OK" in its detail window on the workstation, the accounts the reception left empty
// chosen as the window's combos propose (the selected one, else the first); false when an account
// is missing or the save is refused.
bool ConfirmerEcritureAutomatique(Poste& comptable, std::int64_t operation);
// A report printed from its preview into the headless print folder: its pages as pdftotext reads
// them, and whether the print completed (empty pages when nothing was printed).
struct Impression {
    QStringList pages;
    bool imprime = false;
};
Impression Imprimer(report::Report& etat, const report::Document& document);

// ---- shared by the cash offices' receipts (test_the_year.cpp, the_year_cash_office_receivables.cpp) ----
// What is left of one receivable the cash office's receipt offers, collected whole in cash on that
// receipt's module: the receipt as saved (its number given) and the cash account before and after.
// A cash office without a cash means fails the test and saves nothing (`recette.numero` stays 0).
struct RecetteEnNumeraire {
    vavuv::receipts::TRecette recette;
    Currency caisseAvant, caisseApres;
};
RecetteEnNumeraire EncaisserEnNumeraire(TdmMain& dm, const SessionContext& ctx, const vavuv::TVavuv& regie,
                                        vavuv::receipts::TdmRecetteRegisseur& recettes, const vavuv::receipts::CreanceOfferte& creance);

class LAnnee : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_the_year";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }
    void SetUp() override {
        base = BaseRoute::Nouvelle(QStringLiteral("annee"));
        for (auto& p : ordonnateurs) p = std::make_unique<Poste>(base, pilvo::Program());
        for (auto& p : comptables) p = std::make_unique<Poste>(base, ledrin::Program());
        ASSERT_TRUE(dossierTransfert.isValid() && envoi.isValid() && travail.isValid() && impressions.isValid() &&
                    fichiers.isValid());
        report::setHeadless(report::HeadlessSettings{impressions.path(), true});
        depenses = DepensesAnnee(Volume());
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        for (auto& p : comptables) p.reset();
        for (auto& p : ordonnateurs) p.reset();
    }

    // The books check on every base the stop touched.
    void Livres(const QString& etape) {
        auto c = Ouvrir(base);
        VerifierLivres(*c, etape);
        if (!suivante.isEmpty()) VerifierLivres(*Ouvrir(suivante), etape + QStringLiteral(" (exercice suivant)"));
    }

    // A workstation of the cash office program on the closing base: its connection opened on `dm`,
    // the régisseur's session of the working day.
    SessionContext PosteRegie(TdmMain& dm) {
        setCurrentProgram(vavuv::Program());
        dm.SetLog([](char, const QString&, const QString&) {});
        dm.SetLockName(QStringLiteral("qor_journal_") + base);
        dm.OpenConnection(Sur(base));
        return ContexteRegie();
    }
    // The régisseur's session of the working day.
    static SessionContext ContexteRegie() {
        SessionContext ctx;
        ctx.anneeExercice = 2018;
        ctx.dateTravail = kJour;
        ctx.login = QStringLiteral("REGISSEUR");
        ctx.codeMetropole = QLatin1Char('M');
        return ctx;
    }

    // The cash office's receipt and its general journal, on the workstation of its stop.
    void RecetteDeLaRegie(Poste& poste, const SessionContext& ctx, const vavuv::TVavuv& lambert, Etape& e);
    void JournalDeLaRegie(Poste& poste, const SessionContext& ctx, const vavuv::TVavuv& lambert, Etape& e);

  public:
    // ---- the stops, in the year's order ----
    void BudgetRecu();
    void DecisionModificative();
    void EngagementsEtLiquidations();
    void Mandatement();
    void RecettesEmises();
    void EcrituresEnvoyeesEtValidees();
    void PaiementsRegles();
    void RecettesEncaissees();
    void RemiseDeCheques();
    void PaiementsEnLigne();
    void RegieAutoriseeEncaisseEtPaye();
    void CreancesDeLaRegie();
    void RecetteJourneeEtJournalDeLaRegie();
    void FinDePeriodeDeLaRegie();
    void Prelevements();
    void VerificationPeriodique();
    void ReimputationEtReversement();
    void ValidationDeSession();
    void RemiseDeService();
    void ExtourneDeFinDExercice();
    void BalanceContreLedger();
    void ChangementExercice();
    void PremiereEcritureSuivante();
    // Every stop in the year's order, each ended by the books check.
    void Annee();

  protected:
    QString base, suivante;
    std::unique_ptr<Poste> ordonnateurs[2];  // the budget program's two workstations
    std::unique_ptr<Poste> comptables[2];    // general accounting's two workstations
    QTemporaryDir dossierTransfert, envoi, travail, impressions, fichiers;
    std::vector<Depense> depenses;
    std::vector<std::int64_t> engagements, liquidations;
    pilvo::mandating::TResultatMandatement bordereau;
    int bordereauRecettes = 0;
    std::int64_t bordereauRecettesId = 0;
    QString panne;  // the stop this run kills midway, then retries (empty: the plain year)
    // The plain year's end, kept by the plain run for the fault runs of the same process to equal.
    static std::optional<FinDAnnee>& Temoin();
    FinDAnnee Fin();
    std::map<QString, Currency> soldesClos;  // the closing year's balances of the agency
    Inventaire avantClos, apresClos, apresSuivante;

    // ---- the year-end reversal, carried into the next year (the_year_corrections.cpp) ----
  public:
    // After the change of year: in the closing base, now the previous exercise, the validation marks
    // the year-end mandate paid on the accrued-expenses account, the accountant sends the reversal set,
    // and the next base's budget program receives it as a reversal mandate.
    void ExtourneRecueDansLExerciceSuivant();

  protected:
    Depense depenseFinDExercice;  // the year-end expense whose invoice has not come
    int bordereauFinDExercice = 0;
};

}  // namespace qor::road::annee
