// The session validation against the real server: numbering, dates, expenses paid before
// authorisation, handover flags, the flag "E" and two users at once.
#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/session_validation.h"
#include "platform/db/statement.h"
#include "support_ledger.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_test;

namespace {

// Takes whole euros, so expected totals in the tests read as plain amounts.
Currency euros(long long e) {
    return Currency::fromUnits(e);
}

// Fixture for all the tests here. The suite prepares the exercise and the establishments once;
// before each test the accounting is emptied and the accounts are created again. That is why the
// tests can start their draft numbers at 1 and expect exact counts over whole tables.
class Validation : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        PreparerExercice();
        CreerEtablissements();
    }
    void SetUp() override {
        PreparerExercice();
        ViderComptabilite();
        CreerComptes(Agence());
    }

    // A committed draft of the given number: debit `debit`, credit `credit`.
    static std::int64_t brouillard(Poste& p, int numero, const QString& debit = "6064",
                                   const QString& credit = "4011", const QString& origine = "OC",
                                   QChar valeurs = QLatin1Char('G'), const QString& reference = "REF") {
        // Entry and lines go in one transaction, committed before the id is returned: helpers and
        // other users read through their own connections and would not see an open one. Each draft
        // carries 10 euros on both sides, so three drafts total 30.
        TdmEcritures e(*p.dm, Agence());
        p.dm->StartTrans(true);
        // The second argument follows the origin: 'O' for "BE", 'N' for any other. The expenses
        // test relies on it to build an entry that is not a current operation.
        const std::int64_t id =
            e.CreerEcriture(valeurs, origine == "BE" ? QLatin1Char('O') : QLatin1Char('N'), origine, numero);
        e.CreerLigne(id, Compte(Agence(), debit), false, euros(10), reference, 1);
        e.CreerLigne(id, Compte(Agence(), credit), true, euros(10), reference, 2);
        p.dm->CommitTrans();
        return id;
    }
    // A draft not yet validated gives 0, which the tests use as the sign that nothing was
    // numbered.
    static long long numero(std::int64_t id) {
        return Entier(QStringLiteral("SELECT NUMERO_ECRITURE FROM ECRITURES WHERE ECRITURE_ID = %1").arg(id));
    }
};

}  // namespace

TEST_F(Validation, DraftsAreNumberedInDraftOrderAfterTheHighestNumberAndDated) {
    Poste a;
    // An entry validated already: draft number 0, final number 40. It sets the highest number, so
    // the session must go on at 41. It has no lines and adds nothing to the draft total.
    Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
        "DATE_VALIDATION, ORIGINE) VALUES (900001, '0750001A', 'G', 0, 40, '2018-03-01', 'OC')");
    // Created in the order 3, 1, 2, so that numbering by creation or by id would give other
    // results than numbering by draft number.
    const std::int64_t trois = brouillard(a, 3), un = brouillard(a, 1), deux = brouillard(a, 2);
    // It shares draft number 1 with a general draft: the two kinds of values are numbered apart.
    const std::int64_t inactif = brouillard(a, 1, "861", "863", "OC", QLatin1Char('I'));
    TdmAssistValidSession v(*a.dm, Agence());
    // The choice says which kinds of values have drafts waiting. Both do here; once the general
    // session is validated its half turns false.
    EXPECT_TRUE(v.InitialiserChoix().generales);
    EXPECT_TRUE(v.InitialiserChoix().inactives);
    EXPECT_EQ(v.GetTotalBrouillard(QLatin1Char('G')), euros(30));

    // The last argument tells whether a handover is under way; only the handover test passes true.
    const TResultatValidation r = v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false);
    ASSERT_TRUE(r.succes) << r.messageUtilisateur.toStdString();
    EXPECT_EQ(r.texteResultat, "La session de valeurs générales est validée au 15/06/2018");
    EXPECT_EQ(r.nombreValidees, 3);
    EXPECT_EQ(numero(un), 41);
    EXPECT_EQ(numero(deux), 42);
    EXPECT_EQ(numero(trois), 43);
    // The entry numbered 40 keeps its own date of 1 March, so only the three drafts of this
    // session are counted.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE VALEURS = 'G' AND DATE_VALIDATION = '2018-06-15' "
                     "AND NUMERO_BROUILLARD = 0"),
              3);
    EXPECT_EQ(numero(inactif), 0) << "the other kind of values stays a draft";
    // The flag "E" that guards a running validation has been freed after the success.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    EXPECT_FALSE(v.InitialiserChoix().generales);
    // A first validation of inactive values starts at 1.
    ASSERT_TRUE(v.Executer(QLatin1Char('I'), QDate(2018, 6, 15), false).succes);
    EXPECT_EQ(numero(inactif), 1);
    // A number is taken once: an entry validated already is left alone.
    EXPECT_FALSE(v.ValiderEcriture(un, 99, QDate(2018, 6, 15)));
    EXPECT_EQ(numero(un), 41);
}

TEST_F(Validation, TheDateGoesFromTheLastValidationOrPostingSheetToTheWorkingDate) {
    Poste a;
    TdmAssistValidSession v(*a.dm, Agence());
    // First validation of the year: from 1 January.
    TBornesValidation b = v.BornesValidation(QLatin1Char('G'));
    // With no earlier validation there is no last date, and the lower bound falls back to the
    // first day of the exercise. The upper bound is the working date of Agence(), 15 June.
    EXPECT_FALSE(b.derniere.isValid());
    EXPECT_EQ(b.minimum, QDate(2018, 1, 1));
    EXPECT_EQ(b.maximum, QDate(2018, 6, 15));
    EXPECT_TRUE(b.possible);

    // Last validation 10 March, posting sheet printed 12 March 15:00, working date 11 March.
    Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
        "DATE_VALIDATION, ORIGINE) VALUES (900002, '0750001A', 'G', 0, 1, '2018-03-10', 'OC')");
    // The later of the two events counts, and its time is dropped: 10 March for the validation
    // against 12 March 15:00 for the sheet gives 12 March.
    Sql("INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION) VALUES (1, '0750001A', '2018-03-12 15:00:00')");
    const std::int64_t id = brouillard(a, 1);
    // Copies the usual context and changes only the working date, so the two wizards below differ
    // in nothing else.
    const auto auJour = [](QDate d) {
        SessionContext s = Agence();
        s.dateTravail = d;
        return s;
    };
    TdmAssistValidSession onze(*a.dm, auJour(QDate(2018, 3, 11)));
    b = onze.BornesValidation(QLatin1Char('G'));
    EXPECT_EQ(b.derniere, QDate(2018, 3, 12));
    // The last date, 12 March, lies after the working date, 11 March: no day is left to choose.
    EXPECT_FALSE(b.possible);
    // Executer checks the bounds itself. A caller that never asked BornesValidation is refused
    // just the same, and the draft keeps number 0.
    const TResultatValidation r = onze.Executer(QLatin1Char('G'), QDate(2018, 3, 11), false);
    EXPECT_FALSE(r.succes);
    EXPECT_EQ(r.messageUtilisateur,
              "La date de travail est antérieure à la dernière date de validation ou n'appartient pas à "
              "l'exercice.");
    EXPECT_EQ(r.texteResultat, "La validation de session n'a pas été effectuée");
    EXPECT_EQ(numero(id), 0);
    // The posting sheets do not bind inactive values; the same day as the last validation is allowed.
    TdmAssistValidSession douze(*a.dm, auJour(QDate(2018, 3, 12)));
    EXPECT_TRUE(douze.BornesValidation(QLatin1Char('I')).possible);
    // Lower and upper bound meet on 12 March, and that single day is accepted.
    EXPECT_TRUE(douze.Executer(QLatin1Char('G'), QDate(2018, 3, 12), false).succes);
}

TEST_F(Validation, ExpensesPaidBeforeAuthorisationAreRecordedFromCurrentOperationsOnly) {
    Poste a;
    // Names account 47210 as the establishment's petty expenses account. The column holds the
    // account's id, not its number, hence the call to Compte.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_MENUES_DEP = %1 WHERE ETABLISSEMENT_ID = '0750001A'")
            .arg(Compte(Agence(), "47210")));
    // The three drafts all debit the petty expenses account, and only the first qualifies: the
    // second has origin "BE", and the third credits 4011 where the first credits 5151.
    const std::int64_t courante = brouillard(a, 1, "47210", "5151", "OC", QLatin1Char('G'), "CAISSE JUIN");
    const std::int64_t bilan = brouillard(a, 2, "47210", "5151", "BE");
    const std::int64_t sansTresor = brouillard(a, 3, "47210", "4011");
    TdmAssistValidSession v(*a.dm, Agence());
    const TResultatValidation r = v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false);
    ASSERT_TRUE(r.succes);
    EXPECT_TRUE(r.noteDAO);
    // The count is checked first, so that the next query has a single row to read.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES_DAO"), 1);
    EXPECT_EQ(Entier("SELECT ECRITURE_ID FROM ECRITURES_DAO"), courante);
    Poste lecteur;
    // 'M' marks the petty expense, and NATURE takes the reference given to the entry's lines.
    EXPECT_EQ(lecteur.texte("SELECT CONCAT(MENUE_DIVERSE, '|', NATURE) FROM ECRITURES_DAO"), "M|CAISSE JUIN");
    // The two drafts that were not recorded are validated all the same; the selection bears on the
    // record alone.
    EXPECT_GT(numero(bilan), 0);
    EXPECT_GT(numero(sansTresor), 0);

    // On the base of a previous exercise nothing is recorded.
    SessionContext precedent = Agence();
    precedent.exerciceCourant = false;
    TdmAssistValidSession surPrecedent(*a.dm, precedent);
    // Same accounts as the entry recorded above. The only difference is exerciceCourant, and the
    // count stays at 1.
    brouillard(a, 1, "47210", "5151");
    ASSERT_TRUE(surPrecedent.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false).succes);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES_DAO"), 1);
}

// The closing note on expenses paid before authorisation speaks of the session's own entries: a later
// session without any says nothing, though an earlier one's still waits to be sent.
TEST_F(Validation, TheExpensesNoteShowsOnlyForASessionHoldingSome) {
    Poste a;
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_MENUES_DEP = %1 WHERE ETABLISSEMENT_ID = '0750001A'")
            .arg(Compte(Agence(), "47210")));
    brouillard(a, 1, "47210", "5151", "OC", QLatin1Char('G'), "CAISSE JUIN");
    TdmAssistValidSession v(*a.dm, Agence());
    ASSERT_TRUE(v.Executer(QLatin1Char('G'), QDate(2018, 6, 14), false).succes);
    // TRANSFERT_CG_ID is still null: the expense waits to be sent while the next session runs,
    // which is the situation the note must not confuse with its own.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES_DAO WHERE TRANSFERT_CG_ID IS NULL"), 1);
    // An ordinary draft, 6064 against 4011, with no petty expense in it.
    brouillard(a, 1);
    const TResultatValidation r = v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false);
    ASSERT_TRUE(r.succes);
    EXPECT_FALSE(r.noteDAO) << "this session holds no such expense";
    brouillard(a, 1, "47210", "5151", "OC", QLatin1Char('G'), "CAISSE JUILLET");
    // With a new expense the note comes back, so it was not merely shown once for the first
    // session.
    EXPECT_TRUE(v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false).noteDAO);
}

TEST_F(Validation, AHandoverUnderWayHasItsDocumentsPrintedAgain) {
    Poste a;
    // Handover 1 is still open (VALIDEE 'N') and handover 2 is closed ('O'). Both start with their
    // four documents marked 'O', so any change shows as an 'N'.
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, VALIDEE, BALANCE_GENERALE, "
        "BALANCE_INACTIVE, "
        "INVENTAIRE, PV_REMISE) VALUES (1, '0750001A', 'C', 'N', 'O', 'O', 'O', 'O'), "
        "(2, '0750001A', 'C', 'O', 'O', 'O', 'O', 'O')");
    brouillard(a, 1, "861", "863", "OC", QLatin1Char('I'));
    brouillard(a, 1, "371", "4011");  // an unvalidated entry on an inventory account
    TdmAssistValidSession v(*a.dm, Agence());
    ASSERT_TRUE(v.Executer(QLatin1Char('I'), QDate(2018, 6, 15), true).succes);
    Poste lecteur;
    // The four letters follow the order of the CONCAT: general balance, inactive balance,
    // inventory, handover record. The %1 is filled with the handover's id at each reading.
    const QString etat =
        "SELECT CONCAT(BALANCE_GENERALE, BALANCE_INACTIVE, INVENTAIRE, PV_REMISE) FROM PASSATIONS "
        "WHERE PASSATION_ID = %1";
    // Validating inactive values resets the inactive balance and the handover record. The
    // inventory keeps its 'O', because the draft on account 371 belongs to the general values and
    // is not validated yet.
    EXPECT_EQ(lecteur.texte(etat.arg(1)), "ONON");
    ASSERT_TRUE(v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), true).succes);
    // The general session now resets the general balance, and the inventory through account 371.
    EXPECT_EQ(lecteur.texte(etat.arg(1)), "NNNN");
    EXPECT_EQ(lecteur.texte(etat.arg(2)), "OOOO") << "a validated handover is left alone";
}

TEST_F(Validation, AFailedValidationLeavesEveryDraftAsItWasAndTheFlagFreed) {
    Poste a, autre;
    const std::int64_t un = brouillard(a, 1), deux = brouillard(a, 2);
    // Another user holds the second draft: the validation, having numbered the first, cannot go on.
    autre.dm->StartTrans(true);
    // FOR UPDATE keeps a lock on the row until the rollback below, so the validation's write to
    // that draft has to wait.
    autre.sql(QStringLiteral("SELECT * FROM ECRITURES WHERE ECRITURE_ID = %1 FOR UPDATE").arg(deux));
    // Shortens this session's lock wait to one second; with the server's usual setting the test
    // would sit far longer before the failure.
    a.sql("SET SESSION innodb_lock_wait_timeout = 1");
    TdmAssistValidSession v(*a.dm, Agence());
    const TResultatValidation r = v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false);
    // Releases the lock before the checks, and leaves no transaction open on the second
    // connection.
    autre.dm->Rollback();
    EXPECT_FALSE(r.succes);
    EXPECT_EQ(r.messageUtilisateur,
              "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne "
              "peuvent pas être sauvegardées.\rVeuillez réessayer la validation ");
    // The first draft had its number within the same transaction, so the rollback takes it back: a
    // session is validated whole or not at all.
    EXPECT_EQ(numero(un), 0);
    EXPECT_EQ(numero(deux), 0);
    EXPECT_EQ(
        Entier(QStringLiteral("SELECT NUMERO_BROUILLARD FROM ECRITURES WHERE ECRITURE_ID = %1").arg(un)), 1);
    // The flag must be freed on the failure path too, or every later validation for this
    // establishment would be refused.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    EXPECT_FALSE(a.dm->InTransaction());
    // Stops here if nothing was logged, since back() on an empty log is undefined.
    ASSERT_FALSE(a.log.empty());
    EXPECT_EQ(a.log.back().niveau, 'W');
    EXPECT_TRUE(
        a.log.back().texte.startsWith("LEDR : Erreur lors de la validation des écritures du brouillard  "));
    EXPECT_EQ(a.log.back().tag, "TfrmAssistValidSession.Executer");
}

TEST_F(Validation, AValidationOrGenerationRunningRefusesTheSecondAndKeepsItsFlag) {
    Poste a, b;
    const std::int64_t id = brouillard(a, 1);
    // b takes the flag that a validation takes for itself, as if b's own run were under way.
    ASSERT_TRUE(b.dm->PoserFlag(Agence().etablissementId, "E"));
    TdmAssistValidSession v(*a.dm, Agence());
    const TResultatValidation r = v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false);
    EXPECT_FALSE(r.succes);
    EXPECT_EQ(r.messageUtilisateur,
              "Une génération d'écritures ou validation de session est déjà en cours. Veuillez ré-essayer.");
    EXPECT_EQ(numero(id), 0);
    // A refused validation must not free a flag it did not set, or a third user could start beside
    // the one still running.
    EXPECT_TRUE(a.dm->ExisteFlag(Agence().etablissementId, "E")) << "the other user's flag stays his";
    // b set the flag, so b gives it back.
    b.dm->LibererFlag(Agence().etablissementId, "E");
}

TEST_F(Validation, AnEntryValidatedWhileAnotherUserDeletesItIsNeverDeleted) {
    Poste a, b;
    const std::int64_t id = brouillard(a, 1);
    TdmEcritures eb(*b.dm, Agence());
    // b's list is loaded while the entry is still a draft; what it knows goes stale as soon as a
    // validates.
    eb.OuvrirEcritures(QLatin1Char('G'), QString());
    ASSERT_EQ(eb.GetEcritureCourante(), id);
    ASSERT_FALSE(eb.EstValidee(id));  // what b's list knew when it asked

    // a validates and b's deletion arrives while a's transaction is still open: b waits, then sees it.
    TdmAssistValidSession va(*a.dm, Agence());
    a.dm->StartTrans(true);
    // ValiderEcriture works inside the transaction opened by the caller, so the row stays locked
    // until CommitTrans.
    ASSERT_TRUE(va.ValiderEcriture(id, 1, QDate(2018, 6, 15)));
    QString refus;
    // The deletion needs its own thread because it blocks on a's lock: called from this one, it
    // would wait for a commit placed further down. Here refus is written by the thread and read
    // only after join.
    std::thread suppression([&] {
        try {
            eb.SupprimerEcritureBrouillard(id);
        } catch (const EEcritureValidee& e) {
            refus = e.Message();
        }
    });
    // Gives the deletion time to reach the lock. Should it arrive later, it meets an entry already
    // committed, the case tested further down, and is refused as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a.dm->CommitTrans();
    suppression.join();
    EXPECT_EQ(refus,
              "Une validation d'écriture a été effectuée, vous ne pouvez donc pas supprimer l'écriture.");
    EXPECT_EQ(numero(id), 1);
    // The lines are counted too, as a deletion cut short could have removed them and left the
    // entry.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ECRITURES WHERE ECRITURE_ID = %1").arg(id)),
              2);
    // The refusal closes b's transaction, so his connection can be used again at once.
    EXPECT_FALSE(b.dm->InTransaction());

    // The same once the whole session was validated before b acts on his stale list.
    const std::int64_t second = brouillard(a, 1);
    // The list is loaded again while the second entry is a draft, then Executer makes it stale.
    eb.OuvrirEcritures(QLatin1Char('G'), QString());
    ASSERT_TRUE(va.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false).succes);
    // Deleting and editing must each look at the entry afresh; neither may trust the loaded list.
    EXPECT_THROW(eb.SupprimerEcritureBrouillard(second), EEcritureValidee);
    EXPECT_THROW(eb.DebuterModification(second), EEcritureValidee);
    EXPECT_EQ(numero(second), 2);
}

TEST_F(Validation, DraftJournalOfTheWizardReadsTheDraftsOfTheValues) {
    Poste a;
    // Created in reverse order, so the first row proves that the journal sorts by draft number.
    brouillard(a, 2, "6066", "4011");
    brouillard(a, 1, "6064", "4011");
    TdmAssistValidSession v(*a.dm, Agence());
    v.ListeBrouillard(QLatin1Char('G'));
    db::Query& q = v.qrBrouillard();
    // One row for each entry line: two drafts of two lines give 4.
    ASSERT_EQ(q.RecordCount(), 4);
    q.First();
    EXPECT_EQ(q.FieldByName("NUMERO_BROUILLARD").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("NUMERO_COMPTE").AsString(), "6064");
    EXPECT_EQ(q.FieldByName("LIBELLE").AsString(), "Fournitures administratives");
    EXPECT_EQ(v.GetTotalBrouillard(QLatin1Char('G')), euros(20));
    v.ListeBrouillard(QLatin1Char('I'));
    EXPECT_TRUE(v.qrBrouillard().IsEmpty());
}

// A bulk of drafts the server's statistics have not counted yet (their automatic recalculation off,
// the last count taken on the empty tables): the validation's statements that run once over all the
// drafts keep a plan that reads each entry's lines by its key, never the whole line index again per
// entry, and 10 000 drafts are validated in a few seconds (once minutes).
TEST_F(Validation, TenThousandDraftsTheStatisticsHaveNotCountedAreValidatedPromptly) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // Selects the test database for this connection; the unqualified table names and DATABASE()
    // below depend on it.
    admin->Execute("USE `" + qor::testing::TestDatabase::Instance().Name() + "`");
    const QStringList tables{QStringLiteral("ECRITURES"), QStringLiteral("LIGNES_ECRITURES"),
                             QStringLiteral("ECRITURES_DAO")};
    // Restores the statistics in its destructor, because a failed ASSERT returns from the test at
    // once. It holds references to admin and tables, so it must be declared after them to be
    // destroyed first.
    struct Statistiques {
        db::Connection& admin;
        const QStringList& tables;
        ~Statistiques() {
            for (const QString& t : tables) admin.Execute(QStringLiteral("ALTER TABLE %1 STATS_AUTO_RECALC = DEFAULT").arg(t));
            admin.Execute(QStringLiteral("ANALYZE TABLE ") + tables.join(QStringLiteral(", ")));
        }
    } retablir{*admin, tables};
    // The order matters: recalculation off, then the count, then the inserts. The statistics then
    // stay as taken on the emptied tables, however many rows follow.
    for (const QString& t : tables) admin->Execute(QStringLiteral("ALTER TABLE %1 STATS_AUTO_RECALC = 0").arg(t));
    admin->Execute(QStringLiteral("ANALYZE TABLE ") + tables.join(QStringLiteral(", ")));

    const long long menues = Compte(Agence(), "47210");
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_MENUES_DEP = %1 WHERE ETABLISSEMENT_ID = '0750001A'").arg(menues));
    // The server's sequence table yields 10 000 drafts in one statement: seq 10 becomes entry
    // 1000010 with draft number 10.
    Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, DATE_SAISIE, "
        "NUMERO_ECRITURE, ORIGINE, BILAN_ENTREE) SELECT 1000000 + seq, '0750001A', 'G', seq, '2018-06-01', 0, "
        "'OC', 'N' FROM seq_1_to_10000");
    // Four lines each, three debits then the credit; one entry in ten pays petty expenses in cash.
    const QString lignes = QStringLiteral(
        "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, "
        "DEBIT, CREDIT) SELECT 2000000 + seq * 4 + %1, 1000000 + seq, IF(seq MOD 10 = 0, %2, %3), %1 + 1, "
        "CONCAT('PIECE ', seq), %4, %5 FROM seq_1_to_10000");
    const auto c = [](const char* n) { return Compte(Agence(), QString::fromLatin1(n)); };
    // Each entry balances: 60 + 30 + 10 debited, 100 credited. Only the first and last lines
    // change account for every tenth entry; the middle ones pass the same account twice, which
    // makes the IF neutral.
    Sql(lignes.arg(0).arg(menues).arg(c("6064")).arg("60", "NULL"));
    Sql(lignes.arg(1).arg(c("6066")).arg(c("6066")).arg("30", "NULL"));
    Sql(lignes.arg(2).arg(c("6067")).arg(c("6067")).arg("10", "NULL"));
    Sql(lignes.arg(3).arg(c("5311")).arg(c("4011")).arg("NULL", "100"));
    {
        db::Query compte(admin.get(), QStringLiteral("SELECT n_rows FROM mysql.innodb_table_stats WHERE database_name = "
                                                     "DATABASE() AND table_name = 'lignes_ecritures'"));
        compte.Open();
        ASSERT_FALSE(compte.IsEmpty());
        // 40 000 lines exist by now. A row count of 1000 or more would mean the server had counted
        // again, and the plans below would prove nothing.
        ASSERT_LT(compte.Fields(0).AsLargeInt(), 1000) << "the statistics were to be left behind";
    }

    // The plans, in that state: no entry or line read by a scan of a whole table or index.
    Poste a;
    // Asks the server for its plan and refuses the access types "ALL" (whole table) and "index"
    // (whole index) on entries and lines. The rows are recognised by the names E, L and ECRITURES,
    // so a renamed alias in the queries must be followed here, or its rows are passed over.
    const auto sansParcours = [&](const QString& requete, const db::NamedValues& valeurs) {
        db::Query plan(&a.dm->MyConnection(), QStringLiteral("EXPLAIN ") + requete);
        db::Bind(plan, valeurs);
        plan.Open();
        for (plan.First(); !plan.Eof(); plan.Next()) {
            const QString table = plan.FieldByName("table").AsString();
            if (table != QLatin1String("E") && table != QLatin1String("L") && table != QLatin1String("ECRITURES"))
                continue;
            const QString type = plan.FieldByName("type").AsString();
            EXPECT_NE(type, "ALL") << table.toStdString() << " in " << requete.toStdString();
            EXPECT_NE(type, "index") << table.toStdString() << " in " << requete.toStdString();
        }
    };
    // Both forms of the expenses query are checked, as each gets its own plan.
    for (bool sacd : {false, true})
        sansParcours(RequeteEcrituresDAO(sacd), {{"DIVERSES", -1LL},
                                                 {"MENUES", menues},
                                                 {"ETABLISSEMENT_ID", QStringLiteral("0750001A")},
                                                 {"VALEURS", QStringLiteral("G")},
                                                 {"BASE", 0},
                                                 {"FIN", 10000}});
    sansParcours(RequeteNumerotationBrouillards(), {{"DATE_VALIDATION", QDate(2018, 6, 15)},
                                                    {"ETABLISSEMENT_ID", QStringLiteral("0750001A")},
                                                    {"VALEURS", QStringLiteral("G")}});

    TdmAssistValidSession v(*a.dm, Agence());
    // 10 000 entries of 100 euros each.
    EXPECT_EQ(v.GetTotalBrouillard(QLatin1Char('G')), euros(1000000));
    // A steady clock, so that a change of the system time cannot falsify the duration.
    const auto debut = std::chrono::steady_clock::now();
    const TResultatValidation r = v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false);
    const auto duree = std::chrono::steady_clock::now() - debut;
    ASSERT_TRUE(r.succes) << r.messageUtilisateur.toStdString();
    EXPECT_EQ(r.nombreValidees, 10000);
    // The limit is wide on purpose for slow machines, yet well below the minutes a scan for each
    // entry would cost.
    EXPECT_LT(duree, std::chrono::seconds(60));
    // Every tenth entry of 10 000 qualifies.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES_DAO"), 1000);
    // Ties each record to its own entry: entry 1000010 must carry 'PIECE 10'. A count alone would
    // not notice references swapped between entries.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES_DAO WHERE MENUE_DIVERSE = 'M' AND NATURE = "
                     "CONCAT('PIECE ', ECRITURE_ID - 1000000)"),
              1000);
}
