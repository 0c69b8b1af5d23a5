// A year as a user builds it, and its books after each step: the budget preparation's archive taken in
// by the reception, commitments saved by the commitments' data module, the executory budget over the
// provisional one, a budget modification decision entered, validated and printed by the decisions'
// data modules. Every service's credits and movements are those of its budget lines, so a document is
// checked against what the budget gave its service, and the decision's print gives the credits the
// service had before it.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/message_dialog.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/budget_decisions/decision_entry.h"
#include "pilvo/budget_decisions/decision_management.h"
#include "pilvo/budget_decisions/operation_code.h"
#include "pilvo/budget_decisions/reception/budget_reception.h"
#include "pilvo/budget_decisions/reception/tests/reception_fixture.h"
#include "pilvo/expenses/commitments/commitments.h"
#include "pilvo/testing/gui_application.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::budget;
using namespace qor::pilvo::budget_decisions;
using namespace qor::pilvo::commitments;
using namespace qor::pilvo::budget_reception;
using namespace qor::testing;
using namespace reception_test;

namespace {

QString pdfEnTexte(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed";
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// One budget line as the reception made it, found by its service's code and side and its activity.
struct Ligne {
    int imputation = -1, service = -1, domaine = -1, activite = -1, compte = -1;
};

class BudgetRecu : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_received_budget_books");
        SeedEstablishments();
    }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        auto& b = c();
        b.Execute("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t :
             {"ENGAGEMENT_SUR_MARCHE", "ENGAGEMENT_IMPUTE", "ENGAGEMENTS", "FOURNISSEUR_TRAVAILLE_AVEC", "FOURNISSEURS",
              "NOMENCLATURES_VERSIONS", "NOMENCLATURES_MARCHES", "VERSIONS_EPCP", "RUBRIQUES_MARCHES", "PROCEDURES_ACHATS",
              "PROCEDURES_ACHATS_REFERENCES", "PROCEDURES_CATEGORIES", "DOMAINES_REFERENCES", "ACTIVITES_REFERENCES",
              "BUDGETS_ANNEXES", "LIGNES_OPERATIONS", "OPERATIONS_DBM", "OPERATIONS", "OPERATIONS_BI", "DBM",
              "REGROUPEMENTS_DBM_INFO", "HISTORISE_SERVICES_INFO", "HISTORISE_SERVICES_VOTE", "NUMEROTATION_OPERATIONS",
              "W_FLAGS", "IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES",
              "COMPTES_REFERENCES", "DOMAINES_ACTIVITES_COMPTES", "FONDS_ROULEMENT"})
            b.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        b.Execute("SET FOREIGN_KEY_CHECKS = 1");
        b.Execute("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2024)");
        b.Execute("UPDATE CONSTANTES SET NOMENCLATURE_REFERENCE = 'N'");
        b.Execute("UPDATE ETABLISSEMENTS SET PATRONYME = 'LYCEE CONDORCET', EPCP = 'N' WHERE ETABLISSEMENT_ID = '0750001A'");
        b.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (1, '00001A', 'PAPETERIE DUPONT')");
        report::setHeadless(report::HeadlessSettings{racine.filePath(QStringLiteral("pdf")), true});
        QDir().mkpath(racine.filePath(QStringLiteral("pdf")));
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        if (state->dm->InTransaction()) state->dm->Rollback();
        state.reset();
    }
    db::Connection& c() { return state->dm->MyConnection(); }

    // The archive put in a folder of its own and received as the wizard runs it.
    void recevoir(const Archive& a, bool executoire, const QString& nom) {
        const QString d = racine.filePath(nom);
        QDir().mkpath(d);
        Construire(a, racine.filePath(QStringLiteral("tables-") + nom),
                   QDir(d).filePath(NomArchive(QStringLiteral("0750001A"), 2024, executoire)));
        TdmAssistRecepPrepaBud r(*state->dm, state->Context(), racine.filePath(QStringLiteral("travail")));
        ASSERT_TRUE(r.CtrlReceptAutorise(d)) << messages.Last().text.toStdString();
        ASSERT_TRUE(r.Receptionner()) << messages.Last().text.toStdString();
    }
    // "credits/movements" of the service of that code and side.
    QString service(const char* code, const char* sens) {
        return db::ScalarString(c(), QStringLiteral("SELECT CONCAT(S.CREDITS, '/', S.MOUVEMENTS) FROM SERVICES S JOIN "
                                                    "SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                                                    "WHERE SR.CODE = :C AND S.UTILISATION = :U"),
                                {{QStringLiteral("C"), QString::fromLatin1(code)}, {QStringLiteral("U"), QString::fromLatin1(sens)}});
    }
    Ligne ligne(const char* code, const char* sens, const char* activite) {
        auto q = db::OpenStatement(
            c(),
            QStringLiteral("SELECT I.IMPUTATION_ID, I.SERVICE_ID, COALESCE(I.DOMAINE_ID, -1), COALESCE(I.ACTIVITE_ID, -1), "
                           "COALESCE(I.COMPTE_ID, -1) FROM "
                           "IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                           "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = "
                           "I.ACTIVITE_ID WHERE SR.CODE = :C AND S.UTILISATION = :U AND COALESCE(A.CODE, '') = :A"),
            {{QStringLiteral("C"), QString::fromLatin1(code)},
             {QStringLiteral("U"), QString::fromLatin1(sens)},
             {QStringLiteral("A"), QString::fromLatin1(activite)}});
        if (q->IsEmpty()) return {};
        return {static_cast<int>(q->Fields(0).AsInteger()), static_cast<int>(q->Fields(1).AsInteger()),
                static_cast<int>(q->Fields(2).AsInteger()), static_cast<int>(q->Fields(3).AsInteger()),
                static_cast<int>(q->Fields(4).AsInteger())};
    }
    Currency budgetise(const Ligne& l) {
        return db::ScalarCurrency(c(), QStringLiteral("SELECT BUDGETISE FROM IMPUTATIONS WHERE IMPUTATION_ID = :I"),
                                  {{QStringLiteral("I"), l.imputation}});
    }
    // A commitment on the AP line of the laboratories, saved as the commitment dialog's OK saves it,
    // by a user who may not overrun the credits.
    ResultatEngagement engager(const char* numero, const char* montant) {
        const Ligne l = ligne("AP", "D", "13LAB");
        TdmEngagements dm(*state->dm, state->Context());
        dm.SetRestrictions(0, 0, 0, false);
        TImputationList courantes(c()), precedentes(c());
        auto& x = courantes.AddLigne();
        x.SetImputationId(l.imputation);
        x.SetServiceId(l.service);
        x.SetDomaineId(l.domaine);
        x.SetActiviteId(l.activite);
        x.codeService = QStringLiteral("AP");
        x.codeDomaine = QStringLiteral("PEDA");
        x.codeActivite = QStringLiteral("13LAB");
        x.SetMontant(m(montant));
        TSaisieEngagement s;
        s.numero = QString::fromLatin1(numero);
        s.reference = QStringLiteral("Verrerie de laboratoire");
        s.fournisseurId = 1;
        return dm.Enregistrer(s, nullptr, courantes, precedentes, -1);
    }

    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
    QTemporaryDir racine;
};

TEST_F(BudgetRecu, TheServicesFollowTheReceivedBudgetTheDocumentsAndTheDecisions) {
    // The provisional budget: AP 1 000.50 and SRH 4 000.00 of expenses, AP 800.00 of revenue.
    Archive provisoire;
    provisoire.activites.push_back({"12SOR", "Sorties", "N", "N", "", "N"});
    recevoir(provisoire, false, QStringLiteral("provisoire"));
    EXPECT_EQ(service("AP", "D"), "1000.5000/0.0000");
    EXPECT_EQ(service("SRH", "D"), "4000.0000/0.0000");
    EXPECT_EQ(service("AP", "R"), "800.0000/0.0000");
    ExpectBooksBalanced(c());

    // A commitment within the service's credits is saved and takes its part of them.
    ASSERT_EQ(engager("E001", "600").issue, IssueEngagement::Enregistre) << messages.Last().text.toStdString();
    EXPECT_EQ(service("AP", "D"), "1000.5000/600.0000");
    ExpectBooksBalanced(c());
    // One beyond what is left (400.50) is refused at the service.
    const auto avant = messages.Messages().size();
    EXPECT_EQ(engager("E002", "500").issue, IssueEngagement::Refuse);
    ASSERT_EQ(messages.Messages().size(), avant + 1);
    EXPECT_EQ(messages.Last().text, "Vous n'êtes pas autorisé à dépasser le crédit disponible du service AP");
    EXPECT_EQ(service("AP", "D"), "1000.5000/600.0000");
    ExpectBooksBalanced(c());

    // The executory budget: the committed line stays with its new amount, a new AP line comes, the
    // unused SRH line goes.
    Archive exec;
    exec.serviceInconnu = false;
    exec.resultatAC = QStringLiteral("A");
    exec.activites = provisoire.activites;
    exec.depenses = {{"AP", "PEDA", "13LAB", "", "1200"}, {"AP", "PEDA", "12SOR", "", "300"}};
    recevoir(exec, true, QStringLiteral("executoire"));
    EXPECT_EQ(service("AP", "D"), "1500.0000/600.0000");
    EXPECT_EQ(service("SRH", "D"), "0.0000/0.0000");
    EXPECT_EQ(service("AP", "R"), "800.0000/0.0000");
    ExpectBooksBalanced(c());
    ASSERT_EQ(engager("E002", "500").issue, IssueEngagement::Enregistre) << messages.Last().text.toStdString();
    EXPECT_EQ(service("AP", "D"), "1500.0000/1100.0000");
    ExpectBooksBalanced(c());

    // A transfer of 150.00 within AP for the board's information, from its outings to its
    // laboratories, entered as the entry window enters it.
    {
        TdmSaisieDBM saisie(*state->dm, state->Context(), 1);
        const std::vector<TCodeOperation> codes = ChargerCodes(c(), QStringLiteral("0750001A"), 1, 1, false);
        const TCodeOperation* code = nullptr;
        for (const auto& k : codes)
            if (k.CodeOperationID == 33) code = &k;
        ASSERT_NE(code, nullptr);
        TDBPanelImputationDBM panel;
        panel.SetConnection(&c());
        saisie.CommencerOperation();
        TSaisieOperationDBM operation(saisie, 0, -1);
        operation.SetCode(code);
        operation.SetChoix(1);
        operation.Reference = QStringLiteral("Virement laboratoire");
        ASSERT_TRUE(operation.PreparerAjout());
        operation.RafraichirLignes();
        // Each line taken from the grid of the existing budget lines.
        const auto ligneDBM = [&](int direction, const Ligne& b) {
            TDBMSaisie& mod = saisie.Modele();
            db::Query& liste = direction == 0 ? mod.tqEmettrices : mod.tqReceptrices;
            TDBMLigne l(liste, operation.Choix(), direction, operation.OperationId());
            TSaisieLigneDBM d(saisie, panel, *operation.Code(), 0, l, false);
            d.Preparer();
            d.ChoisirLigneBudget(b.service, b.domaine, b.activite, b.compte);
            const bool ok = d.Valider(m("150"));
            operation.RafraichirLignes();
            return ok;
        };
        ASSERT_TRUE(ligneDBM(0, ligne("AP", "D", "12SOR"))) << messages.Last().text.toStdString();
        ASSERT_TRUE(ligneDBM(1, ligne("AP", "D", "13LAB"))) << messages.Last().text.toStdString();
        ASSERT_TRUE(operation.Valider()) << messages.Last().text.toStdString();
        ASSERT_TRUE(saisie.ValiderOperation()) << messages.Last().text.toStdString();
    }
    // Entered, not validated: the credits have not moved.
    EXPECT_EQ(service("AP", "D"), "1500.0000/1100.0000");
    ExpectBooksBalanced(c());

    // Validated through the management window's wizard, then printed for the board.
    TdmGestionDBM gestion(*state->dm, state->Context(), 1);
    TDBMInfos categorie = TDBMInfos::CreateCategorie(1);
    ASSERT_TRUE(gestion.Valider(categorie, [&](TDBMInfos& i) {
        TDBMGestion& g = gestion.Gestion();
        const int numero = NumeroValidation(g, gestion.Nature(), i);
        if (!gestion.Edition().EditerLettre(g, i, g.DateSaisie(), numero)) return 2;
        ValiderDBM(g, i, numero, g.DateSaisie());
        return 1;
    })) << messages.Last().text.toStdString();
    EXPECT_EQ(budgetise(ligne("AP", "D", "12SOR")), m("150"));
    EXPECT_EQ(budgetise(ligne("AP", "D", "13LAB")), m("1350"));
    EXPECT_EQ(service("AP", "D"), "1500.0000/1100.0000");
    ExpectBooksBalanced(c());
    // The snapshot the prints read holds the credits before the decision.
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(H.CREDITS ORDER BY S.UTILISATION) FROM HISTORISE_SERVICES_INFO H "
                                    "JOIN SERVICES S ON S.SERVICE_ID = H.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                                    "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE SR.CODE = 'AP'"),
              "1500.0000,800.0000");
    TDBMInfos d = [&] {
        auto q = db::OpenStatement(c(), "SELECT * FROM DBM WHERE TYPE = 'I'");
        return TDBMInfos::Create(*q);
    }();
    ASSERT_TRUE(gestion.EditerCA(d)) << messages.Last().text.toStdString();
    QStringList pdfs = QDir(racine.filePath(QStringLiteral("pdf"))).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(pdfs.isEmpty());
    const QString b91 = pdfEnTexte(QDir(racine.filePath(QStringLiteral("pdf"))).filePath(pdfs.first()));
    EXPECT_TRUE(b91.contains(QStringLiteral("Pièce B9.1"))) << b91.toStdString();
    // Its services' row: the credits and the revenue before the decision, the modification, the totals.
    EXPECT_TRUE(b91.contains(QStringLiteral("Activités pédagogiques 1 500.00 0.00 1 500.00 800.00 0.00 800.00")))
        << b91.toStdString();
    ExpectBooksBalanced(c());
}

}  // namespace
