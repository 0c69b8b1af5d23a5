// The entry of operations and of their lines as the dialogs run it: the checks of a line in their
// order (same budget line twice, negative amounts, the available credit, the creations refused),
// the save under a savepoint that a refusal or a failure rolls back to, a cancelled operation that
// leaves nothing but the domains and activities created in it, and two workstations at once (the
// kind's flag, the operation numbers, an operation changed or deleted meanwhile).
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "pilvo/budget_decisions/decision_entry.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

class Saisie : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        CreerBudget(c());
        session = std::make_unique<TdmSaisieDBM>(*state->dm, state->Context(), 1);
        codes = ChargerCodes(c(), kEtab, 1, 1, false);
        panel.SetConnection(&c());
    }
    void TearDown() override {
        operation.reset();
        session.reset();
        state.reset();
    }
    db::Connection& c() { return state->dm->MyConnection(); }
    std::int64_t entier(const QString& sql) { return db::ScalarInteger(c(), sql); }
    const TCodeOperation& code(int id) {
        for (const auto& k : codes)
            if (k.CodeOperationID == id) return k;
        throw std::logic_error("code absent");
    }
    // An operation of that code opened as the entry window opens it, created on its first line.
    void ouvrir(int id, int choix) {
        session->CommencerOperation();
        operation = std::make_unique<TSaisieOperationDBM>(*session, 0, -1);
        operation->SetCode(&code(id));
        operation->SetChoix(choix);
        operation->Reference = QStringLiteral("Virement");
        ASSERT_TRUE(operation->PreparerAjout());
        operation->RafraichirLignes();
    }
    // A line entered on a side: the snapshot of the side's list, the dialog prepared, the codes
    // chosen in the panel, then OK with the amount.
    bool ligne(int direction, const QStringList& choix, const char* montant, int mode = 0) {
        TDBMSaisie& mod = session->Modele();
        db::Query& liste = direction == 0 ? mod.tqEmettrices : mod.tqReceptrices;
        TDBMLigne l(liste, operation->Choix(), direction, operation->OperationId());
        TSaisieLigneDBM d(*session, panel, *operation->Code(), mode, l, false);
        d.Preparer();
        TPanelComboBox* combos[] = {&panel.Service, &panel.Domaine, &panel.Activite, &panel.Compte};
        for (int i = 0; i < choix.size(); ++i) {
            if (choix.at(i).startsWith(QLatin1Char('+'))) {
                panel.Taper(*combos[i], choix.at(i).mid(1));
                continue;
            }
            if (choix.at(i).isEmpty()) continue;
            EXPECT_TRUE(panel.ChoisirCode(*combos[i], choix.at(i))) << qPrintable(choix.join(QLatin1Char('/')));
        }
        const bool ok = d.Valider(m(montant));
        operation->RafraichirLignes();
        return ok;
    }
    QString dernierMessage() { return messages.Messages().empty() ? QString() : messages.Messages().back().text; }
    // A text as the message box shows it.
    static QString vu(const char* texte) { return PrepareMessageText(QString::fromUtf8(texte)); }
    QString lignes() {
        auto q = db::OpenStatement(c(),
                                   "SELECT CONCAT(L.NUMERO, ':', L.SENS, ':', SR.CODE, '/', COALESCE(D.CODE, '-'), '/', "
                                   "COALESCE(A.CODE, '-'), ':', FORMAT(L.MONTANT, 0)) FROM LIGNES_OPERATIONS L JOIN "
                                   "IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = "
                                   "I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                                   "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID "
                                   "= I.ACTIVITE_ID WHERE L.OPERATION_ID = :OP ORDER BY L.NUMERO",
                                   {{"OP", static_cast<long long>(operation->OperationId())}});
        QStringList l;
        for (q->First(); !q->Eof(); q->Next()) l << q->Fields(0).AsString();
        return l.join(QLatin1Char(' '));
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmSaisieDBM> session;
    std::unique_ptr<TSaisieOperationDBM> operation;
    std::vector<TCodeOperation> codes;
    TDBPanelImputationDBM panel;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(Saisie, ALineIsCheckedInOrderBeforeItIsSaved) {
    ouvrir(33, 1);
    EXPECT_EQ(operation->Numero(), 1);
    struct Cas {
        const char* nom;
        int direction;
        QStringList choix;
        const char* montant;
        bool accepte;
        const char* message;
    };
    const Cas cas[] = {
        {"no activity", 0, {"AP", "PEDA"}, "10", false, "Vous devez choisir au moins un service, un domaine et une activité."},
        {"above the available credit", 0, {"AP", "PEDA", "13LAB"}, "900.01", false,
         "Le montant saisi est supérieur au montant disponible."},
        {"negative on a code that refuses it", 0, {"AP", "PEDA", "13LAB"}, "-5", false,
         "Le montant ne peut être négatif pour une DBM de type 33."},
        {"the whole credit", 0, {"AP", "PEDA", "13LAB"}, "900", true, nullptr},
        {"the same budget line on the other side", 1, {"", "PEDA", "13LAB"}, "900", false,
         "Vous ne pouvez pas saisir deux fois la même imputation."},
        // Receiving lines take no credit: any amount.
        {"a receiving line", 1, {"", "PEDA", "12SOR"}, "900", true, nullptr},
    };
    for (const Cas& k : cas) {
        const auto avant = messages.Messages().size();
        EXPECT_EQ(ligne(k.direction, k.choix, k.montant), k.accepte) << k.nom;
        if (k.message) {
            ASSERT_EQ(messages.Messages().size(), avant + 1) << k.nom;
            EXPECT_EQ(dernierMessage(), vu(k.message)) << k.nom;
        } else {
            EXPECT_EQ(messages.Messages().size(), avant) << k.nom << " " << qPrintable(dernierMessage());
        }
    }
    EXPECT_EQ(lignes(), "1:E:AP/PEDA/13LAB:900 2:R:AP/PEDA/12SOR:900");
    EXPECT_TRUE(operation->OKActif());
    operation->Reference.clear();
    EXPECT_FALSE(operation->Valider());
    EXPECT_EQ(dernierMessage(), "La saisie de la référence est obligatoire.");
    operation->Reference = QStringLiteral("Virement labo");
    EXPECT_TRUE(operation->Valider());
    EXPECT_TRUE(session->ValiderOperation());
    EXPECT_EQ(db::ScalarString(c(), "SELECT REFERENCE FROM OPERATIONS"), "Virement labo");
}

TEST_F(Saisie, ANegativeAmountAcceptedByItsCodeIsStillBoundByTheCredit) {
    ouvrir(31, 1);
    EXPECT_FALSE(ligne(1, {"AP", "PEDA", "13LAB"}, "-900.01"));
    EXPECT_EQ(dernierMessage(), "Le montant saisi est supérieur au montant disponible.");
    EXPECT_TRUE(ligne(1, {"AP", "PEDA", "13LAB"}, "-900"));
    // A code with one side may be saved once that side has a line.
    EXPECT_TRUE(operation->OKActif());
}

TEST_F(Saisie, ARowOfTheExistingBudgetLinesFillsThePanel) {
    ouvrir(33, 1);
    TDBMLigne l(session->Modele().tqEmettrices, 1, 0, operation->OperationId());
    TSaisieLigneDBM d(*session, panel, code(33), 0, l, false);
    d.Preparer();
    EXPECT_TRUE(d.GrilleVisible());
    d.ChoisirLigneBudget(10, 100, 203, -1);
    EXPECT_EQ(panel.GetServiceCode(), "AP");
    EXPECT_EQ(panel.GetDomaineCode(), "PEDA");
    EXPECT_EQ(panel.Activite.Code(), "12SOR");
    EXPECT_EQ(panel.Montant(), m("500"));
    EXPECT_TRUE(d.Valider(m("500")));
    operation->RafraichirLignes();
    EXPECT_EQ(lignes(), "1:E:AP/PEDA/12SOR:500");
}

TEST_F(Saisie, OKWaitsForEqualTotalsAsAmounts) {
    ouvrir(33, 1);
    ASSERT_TRUE(ligne(0, {"AP", "PEDA", "13LAB"}, "100.10"));
    EXPECT_FALSE(operation->OKActif());
    ASSERT_TRUE(ligne(1, {"", "PEDA", "12SOR"}, "100.1"));
    EXPECT_TRUE(operation->OKActif());
}

TEST_F(Saisie, ActivityAndDomainCreationsAreRefusedOrRecorded) {
    ouvrir(22, 0);
    // A receiving line of code 22 (every service, nomenclature lists) on AP.
    struct Cas {
        const char* tape;
        const char* message;
    };
    const Cas cas[] = {
        {"0CAP-ABC", "Vous ne pouvez pas subdiviser les activités suivantes : [0CAP-] et [0PAR-] ."},
        {"1ETAT", "Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas."},
    };
    for (const Cas& k : cas) {
        messages.QueueAnswer(mrYes);
        EXPECT_FALSE(ligne(1, {"AP", "PEDA", QStringLiteral("+") + QString::fromLatin1(k.tape)}, "10")) << k.tape;
        EXPECT_EQ(dernierMessage(), vu(k.message)) << k.tape;
    }
    EXPECT_EQ(entier("SELECT COUNT(*) FROM ACTIVITES WHERE CODE IN ('0CAP-ABC', '1ETAT')"), 0);

    // A new domain, then a subdivision of the predefined 13LAB: each created, recorded and chosen
    // (the user checks the choice and presses OK again).
    messages.QueueAnswer(mrYes);
    EXPECT_FALSE(ligne(1, {"AP", "+NOUVEAU"}, "10"));
    ASSERT_EQ(session->DomainesCrees.size(), 1u);
    EXPECT_EQ(panel.GetDomaineCode(), "NOUVEAU");
    messages.QueueAnswer(mrYes);
    EXPECT_FALSE(ligne(1, {"AP", "PEDA", "+13LAB2"}, "10"));
    ASSERT_EQ(session->ActivitesCrees.size(), 1u);
    EXPECT_EQ(session->ActivitesCrees[0].subdivision, "O");
    EXPECT_EQ(panel.Activite.Code(), "13LAB2");
    EXPECT_EQ(messages.PendingAnswers(), 0u);
    EXPECT_EQ(lignes(), "");
}

TEST_F(Saisie, ACancelledOperationLeavesNoLineServiceOrBudgetLineButKeepsItsDomains) {
    const auto services = entier("SELECT COUNT(*) FROM SERVICES");
    const auto imputations = entier("SELECT COUNT(*) FROM IMPUTATIONS");
    ouvrir(22, 0);
    // VE has no expense service yet: the line creates it, and a budget line on a new domain.
    messages.QueueAnswer(mrYes);
    EXPECT_FALSE(ligne(1, {"VE", "+CLUBS"}, "10"));
    ASSERT_EQ(session->DomainesCrees.size(), 1u);
    const std::int64_t domaine = session->DomainesCrees[0].id;
    EXPECT_TRUE(ligne(1, {"VE", "CLUBS", "13LAB"}, "10"));
    EXPECT_EQ(entier("SELECT COUNT(*) FROM SERVICES"), services + 1);
    EXPECT_EQ(lignes(), "1:R:VE/CLUBS/13LAB:10");

    session->AnnulerOperation();
    EXPECT_EQ(entier("SELECT COUNT(*) FROM OPERATIONS"), 0);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM LIGNES_OPERATIONS"), 0);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM SERVICES"), services);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM IMPUTATIONS"), imputations);
    EXPECT_EQ(db::ScalarString(c(), "SELECT CODE FROM DOMAINES WHERE DOMAINE_ID = " + QString::number(domaine)), "CLUBS");
    EXPECT_TRUE(session->DomainesCrees.empty());
}

// A save refused after the old line was deleted (a duplicate the base reports, or any failure) goes
// back to the savepoint: the operation keeps its line, the dialog stays open with the message.
TEST_F(Saisie, ARefusedOrFailedChangeOfALineKeepsTheOldLine) {
    // The base refuses two amounts: one as a duplicate key, the other as a failure. (The trigger is
    // made before the operation's transaction holds the table.)
    auto admin = TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("SET SESSION lock_wait_timeout = 10");
    admin->Execute("CREATE TRIGGER TEST_REFUS_LIGNE BEFORE INSERT ON LIGNES_OPERATIONS FOR EACH ROW BEGIN "
                   "IF NEW.MONTANT = 333 THEN SIGNAL SQLSTATE '23000' SET MYSQL_ERRNO = 1062, MESSAGE_TEXT = 'double'; "
                   "END IF; IF NEW.MONTANT = 222 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'panne'; END IF; "
                   "IF NEW.MONTANT = 444 THEN SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = 1105, MESSAGE_TEXT = "
                   "'Unknown error in storage engine'; END IF; END");
    ouvrir(33, 1);
    ASSERT_TRUE(ligne(0, {"AP", "PEDA", "13LAB"}, "100"));
    struct Cas {
        const char* montant;
        const char* message;
    };
    // A rule of the base speaks in its own words; any other failure of the server is told in the
    // program's, the server's sentence going to the log only.
    const Cas cas[] = {{"333", "La ligne d'opération n°1 existe déjà."},
                       {"222", "La ligne n'a pu être enregistrée.\rpanne"},
                       {"444", "La ligne n'a pu être enregistrée."}};
    for (const Cas& k : cas) {
        session->Modele().LocaliserLigneEmettrice(1);
        EXPECT_FALSE(ligne(0, {"", "PEDA", "12SOR"}, k.montant, 1)) << k.montant;
        EXPECT_EQ(dernierMessage(), vu(k.message)) << k.montant;
        EXPECT_EQ(lignes(), "1:E:AP/PEDA/13LAB:100") << k.montant;
        EXPECT_TRUE(state->dm->InTransaction());
    }
    session->Modele().LocaliserLigneEmettrice(1);
    EXPECT_TRUE(ligne(0, {"", "PEDA", "12SOR"}, "50", 1));
    EXPECT_EQ(lignes(), "1:E:AP/PEDA/12SOR:50");
    // The budget line the line left carries a credit: it stays.
    EXPECT_EQ(entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE IMPUTATION_ID = 1"), 1);
    session->AnnulerOperation();
    admin->Execute("DROP TRIGGER TEST_REFUS_LIGNE");
}

// ---- two workstations ----

class DeuxPostes : public Saisie {
  protected:
    void SetUp() override {
        Saisie::SetUp();
        dm2 = std::make_unique<TdmMain>();
        dm2->SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
        dm2->OpenConnection(TestDatabase::Instance().AppParams());
        dm2->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    }
    void TearDown() override {
        autre.reset();
        dm2.reset();
        Saisie::TearDown();
    }
    std::unique_ptr<TdmMain> dm2;
    std::unique_ptr<TdmSaisieDBM> autre;
};

TEST_F(DeuxPostes, ASecondEntryWindowOfAKindFindsTheFlagBusy) {
    ASSERT_TRUE(session->PrendreFlag());
    autre = std::make_unique<TdmSaisieDBM>(*dm2, state->Context(), 1);
    EXPECT_FALSE(autre->PrendreFlag());
    EXPECT_EQ(dernierMessage(), vu("Saisie de DBM impossible !\r\nAutre(s) utilisateur(s) connecté(s) en saisie/gestion de DBM."));
    // The authorising officer's decisions have a flag of their own.
    TdmSaisieDBM ordonnateur(*dm2, state->Context(), 0);
    EXPECT_TRUE(ordonnateur.PrendreFlag());
    EXPECT_TRUE(session->LibererFlag());
    EXPECT_TRUE(autre->PrendreFlag());
}

TEST_F(DeuxPostes, ADecisionOfTheAuthorisingOfficerAndADBMEnteredAtOnceGetDistinctNumbers) {
    autre = std::make_unique<TdmSaisieDBM>(*dm2, state->Context(), 0);
    ouvrir(33, 1);
    ASSERT_EQ(operation->Numero(), 1);
    autre->CommencerOperation();
    TSaisieOperationDBM deuxieme(*autre, 0, -1);
    deuxieme.SetCode(&code(22));
    deuxieme.Reference = QStringLiteral("DO");
    EXPECT_FALSE(deuxieme.PreparerAjout());
    EXPECT_EQ(dernierMessage(),
              vu("Un autre utilisateur enregistre une opération de l'établissement.\r\nVeuillez réessayer dans un instant."));
    ASSERT_TRUE(ligne(0, {"AP", "PEDA", "13LAB"}, "10"));
    ASSERT_TRUE(ligne(1, {"", "PEDA", "12SOR"}, "10"));
    ASSERT_TRUE(session->ValiderOperation());
    EXPECT_TRUE(deuxieme.PreparerAjout());
    EXPECT_EQ(deuxieme.Numero(), 2);
    EXPECT_TRUE(autre->ValiderOperation());
}

TEST_F(DeuxPostes, AnOperationChangedOrDeletedMeanwhileIsTold) {
    EcrireOperation(c(), 1, 1, 22, {{1, "R", "10"}});
    session->Modele().OuvrirOperations(0, 0, false);
    ASSERT_EQ(session->Modele().GetOperationId(), 1);
    EXPECT_TRUE(session->VerifierOperation(1, QStringLiteral("1"), 0, 0));

    db::Run(dm2->MyConnection(), "UPDATE OPERATIONS SET REFERENCE = 'changée' WHERE OPERATION_ID = 1");
    messages.QueueAnswer(mrNo);
    EXPECT_FALSE(session->VerifierOperation(1, QStringLiteral("1"), 0, 0));
    EXPECT_EQ(dernierMessage(), vu("La DBM n°1 a été modifiée par un autre utilisateur.\r\nVoulez-vous éditer les nouvelles valeurs ?"));
    messages.QueueAnswer(mrYes);
    EXPECT_TRUE(session->VerifierOperation(1, QStringLiteral("1"), 0, 0));
    EXPECT_EQ(session->Modele().tqOperations.FieldByName("REFERENCE").AsString(), "changée");

    // A deletion that waits in vain for the row another workstation holds is told in the program's
    // words, and deletes nothing.
    c().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    dm2->MyConnection().Execute("START TRANSACTION");
    db::Run(dm2->MyConnection(), "SELECT OPERATION_ID FROM OPERATIONS WHERE OPERATION_ID = 1 FOR UPDATE");
    EXPECT_FALSE(session->SupprimerOperation(1));
    EXPECT_EQ(dernierMessage(), vu("L'opération n'a pu être supprimée.\rLes informations que vous manipulez ont été "
                                   "modifiées par un autre utilisateur et ne peuvent pas être sauvegardées."));
    dm2->MyConnection().Execute("ROLLBACK");
    EXPECT_EQ(entier("SELECT COUNT(*) FROM OPERATIONS WHERE OPERATION_ID = 1"), 1);

    autre = std::make_unique<TdmSaisieDBM>(*dm2, state->Context(), 1);
    ASSERT_TRUE(autre->SupprimerOperation(1));
    EXPECT_FALSE(session->VerifierOperation(1, QStringLiteral("1"), 0, 0));
    EXPECT_EQ(dernierMessage(), "La DBM n°1 a été supprimée par un autre utilisateur.");
}

}  // namespace
