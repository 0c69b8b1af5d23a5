// Draft entries through the entry list's and windows' operations, against the real server.
#include <gtest/gtest.h>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/session_validation.h"
#include "support_ledger.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_test;

namespace {

// Whole units: euros(100) is 100.00, not 100 hundredths.
Currency euros(long long e) {
    return Currency::fromUnits(e);
}

// Starts each test without entries and with fresh accounts for the agency and the annex. The
// workstations and entry modules are left to the tests, because several of them need two or three
// at once.
class Ecritures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        PreparerExercice();
        CreerEtablissements();
    }
    void SetUp() override {
        ViderComptabilite();
        CreerComptes(Agence());
        CreerComptes(Annexe());
    }

    // An ordinary entry of one debit and one credit line, committed.
    static std::int64_t saisir(TdmEcritures& e, const QString& debit, const QString& credit,
                               long long montant, const QString& reference = QStringLiteral("Achat")) {
        // The order is fixed: open the session, create the entry, add its lines, then validate.
        e.DebuterCreation();
        const std::int64_t id = e.CreerEcritureBrouillard(QLatin1Char('G'), QStringLiteral("OC"));
        // The line number is asked for just before each line, since it depends on the lines
        // already there: 1 for the debit, then 2 for the credit.
        e.AjouterLigneSaisie(false, Compte(Agence(), debit), euros(montant), reference,
                             e.NumeroLignePropose(false, false), false, QLatin1Char('G'));
        e.AjouterLigneSaisie(true, Compte(Agence(), credit), euros(montant), reference,
                             e.NumeroLignePropose(true, false), false, QLatin1Char('G'));
        // This commits, so the entry can afterwards be read through Entier, on another connection.
        e.ValiderSaisie(TdmEcritures::Creation, QStringLiteral("OC"), QStringLiteral("OC"));
        return id;
    }

    // "N°:side:account:amount" of every line of the entry, in line order.
    // Read on the workstation's own connection, so that its uncommitted lines count.
    static QStringList lignes(Poste& p, std::int64_t ecriture) {
        QStringList out;
        // A line has an amount in one of the two columns, so a NULL debit means a credit line and
        // COALESCE picks whichever is filled. Amounts print without decimals, as in
        // "1:D:6064:100".
        db::Query q(
            &p.dm->MyConnection(),
            QStringLiteral("SELECT L.NUMERO_LIGNE, IF(L.DEBIT IS NULL, 'C', 'D'), C.NUMERO, "
                           "COALESCE(L.DEBIT, L.CREDIT) FROM LIGNES_ECRITURES L JOIN COMPTES_CG C ON "
                           "C.COMPTE_CG_ID = L.COMPTE_CG_ID WHERE L.ECRITURE_ID = %1 ORDER BY L.NUMERO_LIGNE")
                .arg(ecriture));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                            q.Fields(3).AsCurrency().toString(0));
        return out;
    }
};

}  // namespace

// A line's amount with more decimals than the year keeps is refused, naming it, and no line is written;
// the entry goes on with the amount the year keeps.
TEST_F(Ecritures, ALineBeyondTheYearsDecimalsIsRefused) {
    Poste a;
    TdmEcritures e(*a.dm, Agence());
    e.DebuterCreation();
    const std::int64_t id = e.CreerEcritureBrouillard(QLatin1Char('G'), QStringLiteral("OC"));
    try {
        // 99.995 has three decimals and the year keeps two. It is parsed from text so that the
        // third decimal reaches the check.
        e.AjouterLigneSaisie(false, Compte(Agence(), "6064"), *Currency::parse(QStringLiteral("99.995")), "X", 1, false,
                             QLatin1Char('G'));
        // ADD_FAILURE does not leave the test, so the session is still abandoned at the end.
        ADD_FAILURE() << "a third decimal was written";
    } catch (const ESaisieInvalide& ex) {
        EXPECT_EQ(ex.Message(), QString::fromUtf8("Montant : « 99.995 » a plus de décimales que l'exercice n'en admet (2)."));
    }
    EXPECT_TRUE(lignes(a, id).isEmpty());
    // Line number 1 is still free, because the refused attempt wrote nothing, and the session is
    // still open.
    e.AjouterLigneSaisie(false, Compte(Agence(), "6064"), *Currency::parse(QStringLiteral("99.99")), "X", 1, false,
                         QLatin1Char('G'));
    EXPECT_EQ(lignes(a, id).size(), 1);
    e.AbandonnerSaisie();
}

TEST_F(Ecritures, RoadOfOneEntryFromDraftToValidatedAndFinal) {
    Poste a;
    TdmEcritures e(*a.dm, Agence());

    // Added with balanced lines: draft number 1, entry number 0, the working date.
    const std::int64_t id = saisir(e, "6064", "4011", 100);
    // Read through another connection, which also shows that the entry was committed.
    EXPECT_EQ(
        Entier(QStringLiteral("SELECT NUMERO_BROUILLARD FROM ECRITURES WHERE ECRITURE_ID = %1").arg(id)), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT NUMERO_ECRITURE FROM ECRITURES WHERE ECRITURE_ID = %1").arg(id)),
              0);
    EXPECT_EQ(lignes(a, id), QStringList({"1:D:6064:100", "2:C:4011:100"}));
    e.OuvrirEcritures(QLatin1Char('G'), QString());
    // The list has one row per line, not per entry: a debit and a credit make two.
    ASSERT_EQ(e.QueryEcritures().RecordCount(), 2);
    EXPECT_EQ(e.GetEcritureCourante(), id);
    EXPECT_EQ(e.QueryEcritures().FieldByName("DEBIT").DisplayText(), "100.00");
    // A credit that is NULL displays as empty and not as 0.00.
    EXPECT_EQ(e.QueryEcritures().FieldByName("CREDIT").DisplayText(), "");

    // Unbalanced, and balanced but with several lines on both sides: refused, the window stays open;
    // cancelling leaves nothing.
    e.DebuterCreation();
    const std::int64_t faux = e.CreerEcritureBrouillard(QLatin1Char('G'), QStringLiteral("OC"));
    // Entier finds no row from its own connection and so gives 0. The draft does exist, inside the
    // open transaction.
    EXPECT_EQ(
        Entier(QStringLiteral("SELECT NUMERO_BROUILLARD FROM ECRITURES WHERE ECRITURE_ID = %1").arg(faux)), 0)
        << "not visible to others before the commit";
    e.AjouterLigneSaisie(false, Compte(Agence(), "6064"), euros(100), "X", 1, false, QLatin1Char('G'));
    e.AjouterLigneSaisie(true, Compte(Agence(), "4011"), euros(90), "X", 2, false, QLatin1Char('G'));
    // 100 against 90. The refusal keeps the transaction and its lines, so the entry can be
    // completed below.
    EXPECT_THROW(e.ValiderSaisie(TdmEcritures::Creation, "OC", "OC"), EEcritureDesequilibree);
    // With 10 more debit and 20 more credit both sides reach 110. What is refused next is
    // therefore the shape, two debits facing two credits, and not the amounts.
    e.AjouterLigneSaisie(false, Compte(Agence(), "6066"), euros(10), "X", e.NumeroLignePropose(false, false),
                         false, QLatin1Char('G'));
    e.AjouterLigneSaisie(true, Compte(Agence(), "4081"), euros(20), "X", e.NumeroLignePropose(true, false),
                         false, QLatin1Char('G'));
    EXPECT_EQ(e.Cote(false).total, e.Cote(true).total);
    EXPECT_THROW(e.ValiderSaisie(TdmEcritures::Creation, "OC", "OC"), EEcritureDesequilibree);
    // Rolls back the entry and its four lines together.
    e.AbandonnerSaisie();
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE ECRITURE_ID = %1").arg(faux)), 0);

    // Refused while the establishment's flag "E" is held, before anything starts.
    Poste b;
    // The flag is held by a second workstation, as when another user is validating a session.
    ASSERT_TRUE(b.dm->PoserFlag(Agence().etablissementId, "E"));
    try {
        e.DebuterCreation();
        FAIL() << "EValidationEnCours attendue";
    } catch (const EValidationEnCours& ex) {
        EXPECT_EQ(
            ex.Message(),
            "Une génération d'écritures ou validation de session est déjà en cours. Veuillez ré-essayer.");
    }
    // The flag is tested before a transaction is opened, so the refusal leaves none behind.
    EXPECT_FALSE(a.dm->InTransaction());
    b.dm->LibererFlag(Agence().etablissementId, "E");

    // Modified: both lines to 150, the entry date follows the working date.
    SessionContext auVingt = Agence();
    // The date comes from the context given to the module, so a second module on the same
    // workstation acts as a later working day.
    auVingt.dateTravail = QDate(2018, 6, 20);
    TdmEcritures vingt(*a.dm, auVingt);
    vingt.DebuterModification(id);
    // The lines must be opened before GetIdLigne, which reads the identifier from the query's
    // current row.
    vingt.OuvrirLignes(vingt.QueryLignesDebits(), id);
    // The entry stands at 150 against 100 until the credit is changed as well. That is accepted
    // because the balance is checked in ValiderSaisie, not at each line.
    vingt.ModifierLigneSaisie(TdmEcritures::GetIdLigne(vingt.QueryLignesDebits()), Compte(Agence(), "6064"),
                          euros(150), "Achat", false, QLatin1Char('G'));
    vingt.OuvrirLignes(vingt.QueryLignesCredits(), id);
    vingt.ModifierLigneSaisie(TdmEcritures::GetIdLigne(vingt.QueryLignesCredits()), Compte(Agence(), "4011"),
                          euros(150), "Achat", false, QLatin1Char('G'));
    vingt.ValiderSaisie(TdmEcritures::Modification, "OC", "OC");
    EXPECT_EQ(lignes(a, id), QStringList({"1:D:6064:150", "2:C:4011:150"}));
    EXPECT_EQ(a.texte(QStringLiteral("SELECT DATE_SAISIE FROM ECRITURES WHERE ECRITURE_ID = %1").arg(id)),
              "2018-06-20");

    // Deleted: a second draft goes with its lines.
    const std::int64_t autre = saisir(e, "6066", "4011", 30);
    // Deletes and commits by itself: no ValiderSaisie follows, and the counts below are read from
    // another connection.
    e.SupprimerEcritureBrouillard(autre);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE ECRITURE_ID = %1").arg(autre)), 0);
    EXPECT_EQ(
        Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ECRITURES WHERE ECRITURE_ID = %1").arg(autre)), 0);

    // Validated by the session: numbered and dated; from then on it can be neither changed nor deleted.
    TdmAssistValidSession v(*a.dm, auVingt);
    const TResultatValidation r = v.Executer(QLatin1Char('G'), QDate(2018, 6, 20), false);
    ASSERT_TRUE(r.succes) << r.messageUtilisateur.toStdString();
    // The entry number, 0 while it was a draft, becomes 1 as the first validated entry.
    EXPECT_EQ(Entier(QStringLiteral("SELECT NUMERO_ECRITURE FROM ECRITURES WHERE ECRITURE_ID = %1").arg(id)),
              1);
    try {
        // The entry's state is read again from the base when the modification starts, so e notices
        // a validation made through another object.
        e.DebuterModification(id);
        FAIL() << "EEcritureValidee attendue";
    } catch (const EEcritureValidee& ex) {
        EXPECT_EQ(ex.Message(),
                  "Une validation d'écriture a été effectuée, vous ne pouvez donc pas modifier l'écriture.");
    }
    // A modification refused at its start must not leave its transaction open.
    EXPECT_FALSE(a.dm->InTransaction());
    try {
        e.SupprimerEcritureBrouillard(id);
        FAIL() << "EEcritureValidee attendue";
    } catch (const EEcritureValidee& ex) {
        EXPECT_EQ(ex.Message(),
                  "Une validation d'écriture a été effectuée, vous ne pouvez donc pas supprimer l'écriture.");
    }
    // Neither refusal has altered the lines, which keep the 150 of the earlier modification.
    EXPECT_EQ(lignes(a, id), QStringList({"1:D:6064:150", "2:C:4011:150"}));
    // Every draft validated: the next draft number starts at 1 again.
    EXPECT_EQ(Entier(QStringLiteral("SELECT NUMERO_BROUILLARD FROM ECRITURES WHERE ECRITURE_ID = %1")
                         .arg(saisir(e, "6066", "4011", 5))),
              1);
}

// Debits occupy the first numbers and credits follow, whatever the order of typing. Inserting or
// deleting a line therefore renumbers those after it, and the identifiers, not the numbers, are
// what a caller can keep.
TEST_F(Ecritures, DebitLinesComeFirstAndNumbersStayWithoutGaps) {
    Poste a;
    TdmEcritures e(*a.dm, Agence());
    e.DebuterCreation();
    const std::int64_t id = e.CreerEcritureBrouillard(QLatin1Char('G'), "OC");
    // Asks for the number on every call: a debit goes after the last debit, a credit after the
    // last line.
    const auto ajouter = [&](bool credit, const char* compte) {
        return e.AjouterLigneSaisie(credit, Compte(Agence(), compte), euros(10), "R",
                                    e.NumeroLignePropose(credit, false), false, QLatin1Char('G'));
    };
    ajouter(false, "6064");
    const std::int64_t deux = ajouter(false, "6066");
    ajouter(true, "4011");
    ajouter(true, "4081");
    ASSERT_EQ(lignes(a, id), QStringList({"1:D:6064:10", "2:D:6066:10", "3:C:4011:10", "4:C:4081:10"}));
    ajouter(false, "6067");  // proposed 3: the credit lines move up
    EXPECT_EQ(lignes(a, id),
              QStringList({"1:D:6064:10", "2:D:6066:10", "3:D:6067:10", "4:C:4011:10", "5:C:4081:10"}));
    // Number 2 is freed and the three lines after it move down by one: 6067 goes from 3 to 2, and
    // the credits from 4 and 5 to 3 and 4.
    e.SupprimerLigneSaisie(deux, false, QLatin1Char('G'));
    EXPECT_EQ(lignes(a, id), QStringList({"1:D:6064:10", "2:D:6067:10", "3:C:4011:10", "4:C:4081:10"}));
    e.AbandonnerSaisie();
}

// In an opening entry the user types one side and the module maintains a single line on the other,
// equal to the sum of the typed lines. Each line added or deleted rewrites that counterpart, so
// the entry stays balanced at every step.
TEST_F(Ecritures, OpeningEntryKeepsOneCounterpartThatBalancesTheTypedSide) {
    Poste a;
    TdmEcritures e(*a.dm, Agence());
    e.DebuterCreation();
    // The origin "BE" is what makes the entry an opening one, marked 'O' in BILAN_ENTREE.
    const std::int64_t id = e.CreerEcritureBrouillard(QLatin1Char('G'), "BE");
    EXPECT_EQ(a.texte(QStringLiteral("SELECT BILAN_ENTREE FROM ECRITURES WHERE ECRITURE_ID = %1").arg(id)),
              "O");
    const QString ref = msg::ReferenceBilanEntree;
    // A first credit line is number 2; its counterpart debit, number 1, is on the 'BLOUV' account.
    ASSERT_EQ(e.NumeroLignePropose(true, true), 2);
    const std::int64_t l1 =
        e.AjouterLigneSaisie(true, Compte(Agence(), "4011"), euros(100), ref, 2, true, QLatin1Char('G'));
    EXPECT_EQ(lignes(a, id), QStringList({"1:D:890:100", "2:C:4011:100"}));
    // The counterpart grows to 100 + 50 = 150 instead of a second one being added.
    e.AjouterLigneSaisie(true, Compte(Agence(), "4081"), euros(50), ref, e.NumeroLignePropose(true, true),
                         true, QLatin1Char('G'));
    EXPECT_EQ(lignes(a, id), QStringList({"1:D:890:150", "2:C:4011:100", "3:C:4081:50"}));
    EXPECT_TRUE(e.EcritureEquilibree(true));
    // The counterpart is never changed by hand.
    e.OuvrirLignes(e.QueryLignesDebits(), id);
    EXPECT_EQ(e.QueryLignesDebits().FieldByName("FONCTION_ID").AsString(), "BLOUV");
    EXPECT_THROW(
        e.SupprimerLigneSaisie(TdmEcritures::GetIdLigne(e.QueryLignesDebits()), true, QLatin1Char('G')),
        ESaisieInvalide);
    // The counterpart falls from 150 to 50, and the remaining credit moves from number 3 to 2.
    e.SupprimerLigneSaisie(l1, true, QLatin1Char('G'));
    EXPECT_EQ(lignes(a, id), QStringList({"1:D:890:50", "2:C:4081:50"}));
    // The last typed line takes the counterpart with it.
    e.OuvrirLignes(e.QueryLignesCredits(), id);
    e.SupprimerLigneSaisie(TdmEcritures::GetIdLigne(e.QueryLignesCredits()), true, QLatin1Char('G'));
    EXPECT_TRUE(lignes(a, id).isEmpty());
    e.AbandonnerSaisie();

    // Inactive values: the counterpart goes to the 'PCHAR' account.
    e.DebuterCreation();
    const std::int64_t inactif = e.CreerEcritureBrouillard(QLatin1Char('I'), "BE");
    // Typed on the debit side this time, so the counterpart is a credit and takes number 2, after
    // the typed line.
    e.AjouterLigneSaisie(false, Compte(Agence(), "861"), euros(70), ref, e.NumeroLignePropose(false, true),
                         true, QLatin1Char('I'));
    EXPECT_EQ(lignes(a, inactif), QStringList({"1:D:861:70", "2:C:863:70"}));
    // Accepted as it stands: the counterpart already balances the entry.
    e.ValiderSaisie(TdmEcritures::Creation, "BE", "BE");
}

TEST_F(Ecritures, OpeningEntryReferenceIsRefusedElsewhereWhateverItsCase) {
    Poste a;
    TdmEcritures e(*a.dm, Agence());
    e.DebuterCreation();
    e.CreerEcritureBrouillard(QLatin1Char('G'), "OC");
    try {
        // Mixed case and a trailing space do not get the reserved reference past the check in an
        // ordinary entry.
        e.AjouterLigneSaisie(false, Compte(Agence(), "6064"), euros(1), "Bilan d'Entree ", 1, false,
                             QLatin1Char('G'));
        FAIL() << "ESaisieInvalide attendue";
    } catch (const ESaisieInvalide& ex) {
        EXPECT_EQ(ex.Message(), "La référence saisie est interdite.");
    }
    // The reference is allowed here, so what is refused is the amount, an empty Currency.
    EXPECT_THROW(
        e.AjouterLigneSaisie(false, Compte(Agence(), "6064"), Currency(), "R", 1, false, QLatin1Char('G')),
        ESaisieInvalide);
    e.AbandonnerSaisie();
}

// An entry counts as paid before authorisation when it debits a DAO account and credits a treasury
// account. Which accounts are treasury depends on the establishment: class 5 for the agency, and
// for a budget annex the 'TRSRV' account alone, here 185. The same 47210 debit therefore gives
// different answers in the table.
TEST_F(Ecritures, ExpensePaidBeforeAuthorisationNeedsATreasuryCredit) {
    struct Cas {
        SessionContext etab;
        const char* debit;
        const char* credit;
        bool dao;
    };
    const Cas cas[] = {
        {Agence(), "47210", "5151", true},   // DAO debit, class-5 credit
        {Agence(), "47210", "4011", false},  // no treasury credit
        {Agence(), "6064", "5151", false},   // no DAO account
        {Annexe(), "47210", "185", true},    // a budget annex: its 'TRSRV' account is the treasury
        {Annexe(), "47210", "5311", false},  // and class 5 is not
    };
    Poste a;
    for (const Cas& c : cas) {
        // A module per case, since the establishment comes from the context given at construction.
        TdmEcritures e(*a.dm, c.etab);
        e.DebuterCreation();
        const std::int64_t id = e.CreerEcritureBrouillard(QLatin1Char('G'), "OC");
        e.AjouterLigneSaisie(false, Compte(c.etab, c.debit), euros(12), "R", 1, false, QLatin1Char('G'));
        e.AjouterLigneSaisie(true, Compte(c.etab, c.credit), euros(12), "R", 2, false, QLatin1Char('G'));
        // Asked while the entry is still uncommitted, so the answer comes from the lines as the
        // workstation sees them.
        EXPECT_EQ(e.GenereDAO(id), c.dao) << c.etab.etablissementId.toStdString() << " " << c.debit << "/" << c.credit;
        // Leaves nothing behind, so the next case can start a creation on the same workstation.
        e.AbandonnerSaisie();
    }
    // Such an entry may not have more than one counterpart.
    TdmEcritures e(*a.dm, Agence());
    e.DebuterCreation();
    e.CreerEcritureBrouillard(QLatin1Char('G'), "OC");
    // 12 against 10 + 2 is balanced, and one debit facing two credits is not the shape refused
    // elsewhere. The exception can thus come just from the second counterpart of a DAO entry.
    e.AjouterLigneSaisie(false, Compte(Agence(), "47210"), euros(12), "R", 1, false, QLatin1Char('G'));
    e.AjouterLigneSaisie(true, Compte(Agence(), "5151"), euros(10), "R", 2, false, QLatin1Char('G'));
    e.AjouterLigneSaisie(true, Compte(Agence(), "5311"), euros(2), "R", 3, false, QLatin1Char('G'));
    EXPECT_THROW(e.ValiderSaisie(TdmEcritures::Creation, "OC", "OC"), EContrepartieMultipleDAO);
    // The refusal keeps the session open, so the user can still correct the lines.
    EXPECT_TRUE(e.SaisieEnCours());
    e.AbandonnerSaisie();
}

// The server keeps each account's cumulated debit and credit from going below zero, and a refused
// statement must undo itself without ending the transaction. The figures are 100 - 150 = -50,
// refused, then 100 - 80 = 20, accepted.
TEST_F(Ecritures, NegativeCumulIsRefusedByTheServerWithTheRulesOwnMessage) {
    Poste a;
    TdmEcritures e(*a.dm, Agence());
    // Committed first, so that the modification starts from a cumulated debit of 100.
    const std::int64_t id = saisir(e, "6064", "4011", 100);
    e.DebuterModification(id);
    const std::int64_t compte = Compte(Agence(), "6064");
    try {
        e.AjouterLigneSaisie(false, compte, euros(-150), "Correction", e.NumeroLignePropose(false, false),
                             false, QLatin1Char('G'));
        FAIL() << "refus attendu";
    } catch (const db::DbError& ex) {
        // 1644 is the server's code for an error raised by SIGNAL in its own triggers or
        // procedures. EstRefusCumul must recognise this refusal among the others.
        EXPECT_EQ(ex.code(), 1644u);
        EXPECT_TRUE(EstRefusCumul(ex));
        // What the user and the log read once the client strips the server's wrapping.
        EXPECT_EQ(PrepareMessageText(ex.text()), "Cumul du compte 6064 négatif au débit");
        EXPECT_EQ(NettoyerMessageMySQL(ex.text()), "Cumul du compte 6064 négatif au débit");
    }
    // Nothing of the refused line stays, and the session goes on.
    EXPECT_EQ(lignes(a, id), QStringList({"1:D:6064:100", "2:C:4011:100"}));
    const std::int64_t correction = e.AjouterLigneSaisie(
        false, compte, euros(-80), "Correction", e.NumeroLignePropose(false, false), false, QLatin1Char('G'));
    e.OuvrirLignes(e.QueryLignesDebits(), id);
    // Deleting the line of 100 would leave the cumulated debit at -80.
    try {
        // The query stands on its first row, the line of 100, since debits are listed from number
        // 1.
        e.SupprimerLigneSaisie(TdmEcritures::GetIdLigne(e.QueryLignesDebits()), false, QLatin1Char('G'));
        FAIL() << "refus attendu";
    } catch (const std::exception& ex) {
        EXPECT_TRUE(EstRefusCumul(ex));
    }
    // Taking away the negative line raises the cumul from 20 back to 100, so this deletion passes
    // where the other did not.
    e.SupprimerLigneSaisie(correction, false, QLatin1Char('G'));
    EXPECT_EQ(lignes(a, id), QStringList({"1:D:6064:100", "2:C:4011:100"}));
    e.AbandonnerSaisie();
}

// A window must not write in a transaction that is not its own. If the one it opened has been
// rolled back, its entry is gone, and lines added under a later transaction would belong to
// nothing. The module has to notice both the missing transaction and the replaced one.
TEST_F(Ecritures, AWindowLearnsThatItsTransactionWasRolledBackBehindItsBack) {
    Poste a;
    TdmEcritures e(*a.dm, Agence());
    e.DebuterCreation();
    const std::int64_t id = e.CreerEcritureBrouillard(QLatin1Char('G'), "OC");
    e.AjouterLigneSaisie(false, Compte(Agence(), "6064"), euros(10), "R", 1, false, QLatin1Char('G'));
    EXPECT_FALSE(e.SaisieInterrompue());
    // The program's error handler rolls back; later something opens another transaction.
    a.dm->Rollback();
    EXPECT_TRUE(e.SaisieInterrompue());
    // A transaction is open again, but not the one this session started, so testing for any open
    // transaction would not be enough.
    a.dm->StartTrans(true);
    EXPECT_TRUE(e.SaisieInterrompue());
    // Adding a line and validating are both refused with the same exception, before anything is
    // written.
    EXPECT_THROW(
        e.AjouterLigneSaisie(true, Compte(Agence(), "4011"), euros(10), "R", 2, false, QLatin1Char('G')),
        ESaisieInterrompue);
    EXPECT_THROW(e.ValiderSaisie(TdmEcritures::Creation, "OC", "OC"), ESaisieInterrompue);
    // Still allowed after the interruption, so a window can always be closed in the usual way.
    e.AbandonnerSaisie();
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE ECRITURE_ID = %1").arg(id)), 0);
    // Neither the line added before the rollback nor the one attempted after it is in the base.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ECRITURES"), 0);
}

TEST_F(Ecritures, TwoUsersRecordingDraftsAtOnceGetDifferentNumbers) {
    Poste a, b;
    TdmEcritures ea(*a.dm, Agence()), eb(*b.dm, Agence());
    // Both sessions open before either creates its entry, so that the two transactions overlap.
    ea.DebuterCreation();
    eb.DebuterCreation();
    const std::int64_t ida = ea.CreerEcritureBrouillard(QLatin1Char('G'), "OC");
    // b read the same highest number; a holds number 1 uncommitted: b takes 2 without waiting.
    const std::int64_t idb = eb.CreerEcritureBrouillard(QLatin1Char('G'), "OC");
    // Works on both entries by turns while neither is committed, each with a different debit
    // account and the same credit account.
    for (auto [e, compte] : {std::pair{&ea, "6064"}, std::pair{&eb, "6066"}}) {
        e->AjouterLigneSaisie(false, Compte(Agence(), compte), euros(5), "R", 1, false, QLatin1Char('G'));
        e->AjouterLigneSaisie(true, Compte(Agence(), "4011"), euros(5), "R", 2, false, QLatin1Char('G'));
    }
    // b commits first although a holds the lower number: the numbers follow the creations, not the
    // commits.
    eb.ValiderSaisie(TdmEcritures::Creation, "OC", "OC");
    ea.ValiderSaisie(TdmEcritures::Creation, "OC", "OC");
    EXPECT_EQ(
        Entier(QStringLiteral("SELECT NUMERO_BROUILLARD FROM ECRITURES WHERE ECRITURE_ID = %1").arg(ida)), 1);
    EXPECT_EQ(
        Entier(QStringLiteral("SELECT NUMERO_BROUILLARD FROM ECRITURES WHERE ECRITURE_ID = %1").arg(idb)), 2);

    // The server itself refuses a second draft with a taken number, whoever writes it.
    try {
        // Number 2 of the agency's 'G' values belongs to b's draft, committed above, so this row
        // collides on a unique key.
        Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, "
            "NUMERO_ECRITURE) "
            "VALUES (999999, '0750001A', 'G', 2, 0)");
        FAIL() << "clé dupliquée attendue";
    } catch (const db::DbError& ex) {
        // 1062 is the server's code for a duplicate key.
        EXPECT_EQ(ex.code(), 1062u);
    }

    // Ten numbers held by another user: the creation is given up with its message.
    a.dm->StartTrans(true);
    TdmEcritures plein(*a.dm, Agence());
    // Numbers 3 to 12 are written without a commit. b sees 2 as the highest, finds each of the
    // next ten taken, and gives up.
    for (int n = 3; n <= 12; ++n) plein.CreerEcriture(QLatin1Char('G'), QLatin1Char('N'), "OC", n);
    eb.DebuterCreation();
    try {
        eb.CreerEcritureBrouillard(QLatin1Char('G'), "OC");
        FAIL() << "ECreationEcritureImpossible attendue";
    } catch (const ECreationEcritureImpossible& ex) {
        EXPECT_EQ(ex.Message(),
                  "Les informations que vous manipulez ont été modifiées par un autre utilisateur, création "
                  "impossible.");
    }
    // The failed creation leaves b's session open, and it still has to be abandoned.
    eb.AbandonnerSaisie();
    // Takes back the ten entries, which no ValiderSaisie ever committed.
    a.dm->Rollback();
}

TEST_F(Ecritures, NumbersFreedByDeletedDraftsAreTakenAgainByTwoUsersWithoutWaiting) {
    Poste a, b, lecteur;
    // A long transaction elsewhere keeps the server from purging the deleted drafts' traces.
    lecteur.sql("START TRANSACTION WITH CONSISTENT SNAPSHOT");
    lecteur.entier("SELECT COUNT(*) FROM ECRITURES");
    TdmEcritures ea(*a.dm, Agence()), eb(*b.dm, Agence());
    // saisir commits a draft which is deleted at once, so the loop ends without any draft but with
    // deleted rows that the snapshot above still holds.
    for (int n = 1; n <= 3; ++n) ea.SupprimerEcritureBrouillard(saisir(ea, "6064", "4011", 10));
    ea.DebuterCreation();
    eb.DebuterCreation();
    // Number 1 is free again. a takes it without committing, and b must get past it and the
    // deleted rows to take 2 without waiting for a.
    const std::int64_t ida = ea.CreerEcritureBrouillard(QLatin1Char('G'), "OC");
    const std::int64_t idb = eb.CreerEcritureBrouillard(QLatin1Char('G'), "OC");
    // Each number is read on the connection that created it. The entries are uncommitted, and
    // Entier would give 0 for both.
    EXPECT_EQ(
        a.entier(QStringLiteral("SELECT NUMERO_BROUILLARD FROM ECRITURES WHERE ECRITURE_ID = %1").arg(ida)),
        1);
    EXPECT_EQ(
        b.entier(QStringLiteral("SELECT NUMERO_BROUILLARD FROM ECRITURES WHERE ECRITURE_ID = %1").arg(idb)),
        2);
    ea.AbandonnerSaisie();
    eb.AbandonnerSaisie();
    // Ends the long snapshot, so the server can purge the deleted rows.
    lecteur.sql("ROLLBACK");
}

TEST_F(Ecritures, DraftJournalListsTheLinesOfTheDraftsWithTheirAccountLabels) {
    Poste a;
    TdmEcritures e(*a.dm, Agence());
    saisir(e, "6064", "4011", 100);
    saisir(e, "6066", "4011", 40);
    e.OuvrirListeEcritures(QLatin1Char('G'), "OC");
    db::Query& q = e.QueryListeEcritures();
    // Two drafts of two lines each.
    ASSERT_EQ(q.RecordCount(), 4);
    // The order is by draft, then by line, so the last row is the credit of 40 on 4011 in the
    // second draft.
    q.Last();
    EXPECT_EQ(q.FieldByName("Numero").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("NumLigne").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("Compte").AsString(), "4011");
    EXPECT_EQ(q.FieldByName("LibCompte").AsString(), "Fournisseurs exercice courant");
    // The empty side stays NULL in the journal and is not turned into zero.
    EXPECT_TRUE(q.FieldByName("Debit").IsNull());
    EXPECT_EQ(q.FieldByName("Credit").AsCurrency(), euros(40));
    // Both drafts have the origin "OC", so filtering on "BE" gives an empty list, not an error.
    e.OuvrirListeEcritures(QLatin1Char('G'), "BE");
    EXPECT_TRUE(e.QueryListeEcritures().IsEmpty());
}

namespace {

// A few thousand lines over two establishments and two kinds of values, then moved about the way the
// programs and the validation do (validated, back to draft, origin and draft number changed, lines moved
// to another entry, a stale copy written over a line): the lines' copies of their entry must follow.
// Draft numbers run against the identifiers, some are null or zero, some line numbers null, and an
// entry's lines are not written in their order.
void genererBrouillards() {
    // Index 0 is the agency and 1 the annex, for the debit account (d) and the credit account (c)
    // alike.
    const long long d[2] = {Compte(Agence(), "6064"), Compte(Annexe(), "6064")};
    const long long c[2] = {Compte(Agence(), "4011"), Compte(Annexe(), "4011")};
    // Entries 5001 to 5600: every third goes to the annex, and draft numbers fall as the
    // identifiers rise. For seq 1 the draft number is 999, for 17 it is NULL and for 19 it is 0.
    // Multiples of 5 get an entry number and so start as validated; the rest have NULL or 0, and
    // both count as drafts.
    Sql(QStringLiteral(
        "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
        "DATE_SAISIE, ORIGINE) SELECT 5000 + seq, IF(seq MOD 3 = 0, '%1', '%2'), IF(seq MOD 4 = 1, 'T', 'G'), "
        "CASE WHEN seq MOD 17 = 0 THEN NULL WHEN seq MOD 19 = 0 THEN 0 ELSE 1000 - seq END, "
        "CASE seq MOD 5 WHEN 0 THEN seq WHEN 1 THEN NULL ELSE 0 END, '2018-01-01' + INTERVAL (seq MOD 90) DAY, "
        "IF(seq MOD 7 = 0, 'BE', 'OC') FROM seq_1_to_600")
            .arg(Annexe().etablissementId, Agence().etablissementId));
    Sql(QStringLiteral(
        "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, "
        "DEBIT, CREDIT) SELECT 50000 + 4801 - seq, 5000 + 1 + (seq - 1) MOD 600, "
        "IF((1 + (seq - 1) MOD 600) MOD 3 = 0, IF(seq MOD 2 = 0, %1, %3), IF(seq MOD 2 = 0, %2, %4)), "
        "IF(seq MOD 23 = 0, NULL, 1 + (seq - 1) DIV 600), CONCAT('P', seq), "
        "IF(seq MOD 2 = 0, (seq MOD 97) + 0.5, NULL), IF(seq MOD 2 = 1, (seq MOD 97) + 0.5, NULL) "
        "FROM seq_1_to_4800")
            .arg(d[1])
            .arg(d[0])
            .arg(c[1])
            .arg(c[0]));
    // Validates some drafts after their lines exist, so the lines' copies have to change with the
    // entry.
    Sql("UPDATE ECRITURES SET NUMERO_ECRITURE = 100000 + ECRITURE_ID "
        "WHERE ECRITURE_ID MOD 11 = 0 AND COALESCE(NUMERO_ECRITURE, 0) = 0");
    // The reverse move: validated entries become drafts again, and their lines must come back into
    // the list.
    Sql("UPDATE ECRITURES SET NUMERO_ECRITURE = 0 WHERE ECRITURE_ID MOD 13 = 0 AND NUMERO_ECRITURE > 0");
    Sql("UPDATE ECRITURES SET ORIGINE = 'BE' WHERE ECRITURE_ID MOD 9 = 0");
    // A NULL draft number stays NULL, since NULL + 5000 is NULL.
    Sql("UPDATE ECRITURES SET NUMERO_BROUILLARD = NUMERO_BROUILLARD + 5000 WHERE ECRITURE_ID MOD 10 = 3");
    Sql("UPDATE ECRITURES SET VALEURS = 'T' WHERE ECRITURE_ID MOD 37 = 0");
    // Stops before entry 5600, which has no following entry to receive its lines. Adding 100 keeps
    // the moved numbers, 101 to 108, apart from the 1 to 8 of the entry they join.
    Sql("UPDATE LIGNES_ECRITURES SET ECRITURE_ID = ECRITURE_ID + 1, NUMERO_LIGNE = NUMERO_LIGNE + 100 "
        "WHERE LIGNE_ECRITURE_ID MOD 31 = 0 AND ECRITURE_ID < 5600");
    // Writes wrong values straight into the copied columns. The comparison that follows holds only
    // if the base sets them right again from the entry.
    Sql("UPDATE LIGNES_ECRITURES SET EST_BROUILLARD = 1 - EST_BROUILLARD, ECRITURE_BROUILLARD = -1, "
        "ECRITURE_VALEURS = 'X', ORIGINE = 'ZZ' WHERE LIGNE_ECRITURE_ID MOD 29 = 0");
    // Refreshes the index statistics after so many changes, because the test on the execution plan
    // depends on the server's choice of index.
    Sql("ANALYZE TABLE ECRITURES, LIGNES_ECRITURES");
}

// The columns compared between the list and the reference statement. The line identifier is among
// them, so two rows that look alike still differ.
const char* const kColonnesListe[] = {"ECRITURE_ID", "NUMERO_BROUILLARD", "NUMERO_LIGNE", "DATE_SAISIE",
                                      "COMPTE",      "REFERENCE",         "DEBIT",        "CREDIT",
                                      "ORIGINE",     "LIGNE_ECRITURE_ID"};

QString rangee(db::Dataset& q) {
    QStringList champs;
    for (const char* c : kColonnesListe) {
        const db::Field& f = q.FieldByName(QString::fromLatin1(c));
        // NULL is written out so that it cannot be taken for an empty text.
        champs << (f.IsNull() ? QStringLiteral("<null>") : f.AsString());
    }
    return champs.join(QLatin1Char('|'));
}

}  // namespace

// The list reads the lines' copies of their entries; the rows and their order are those of the
// statement that read the entries themselves, page after page, for every filter the windows use.
TEST_F(Ecritures, EntryListGivesTheRowsAndOrderOfTheEntriesThemselves) {
    genererBrouillards();
    Poste p;
    TdmEcritures e(*p.dm, Agence());
    // A small odd page size gives many pages, with boundaries that fall inside an entry's lines,
    // where a row could be lost or repeated.
    e.QueryEcritures().SetPageSize(37);
    TdmEcritures annexe(*p.dm, Annexe());
    annexe.QueryEcritures().SetPageSize(37);
    for (TdmEcritures* te : {&e, &annexe})
        for (QChar valeurs : {QLatin1Char('G'), QLatin1Char('T')})
            for (const QString& origine : {QString(), QStringLiteral("OC"), QStringLiteral("BE")}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                                 .arg(te == &e ? "agence" : "annexe", QString(valeurs), origine)
                                 .toStdString());
                // The reference statement takes the establishment, values, origin and draft state
                // from ECRITURES itself and not from the copies held by the lines.
                QString avant = QStringLiteral(
                    "SELECT E.ECRITURE_ID, E.NUMERO_BROUILLARD, L.NUMERO_LIGNE, E.DATE_SAISIE, C.NUMERO AS COMPTE, "
                    "L.REFERENCE, L.DEBIT, L.CREDIT, E.ORIGINE, L.LIGNE_ECRITURE_ID FROM ECRITURES E "
                    "JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = E.ECRITURE_ID "
                    "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                    "WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = :VALEURS "
                    "AND (E.NUMERO_ECRITURE = 0 OR E.NUMERO_ECRITURE IS NULL)");
                // The parameter exists in the statement just when an origin is asked for, so it is
                // set under the same condition below.
                if (!origine.isEmpty()) avant += QStringLiteral(" AND E.ORIGINE = :ORIGINE");
                // The line identifier settles the order between rows whose draft or line numbers
                // are NULL or equal. Without it the two lists could differ without either being
                // wrong.
                avant += QStringLiteral(" ORDER BY E.NUMERO_BROUILLARD, L.NUMERO_LIGNE, L.LIGNE_ECRITURE_ID");
                db::Query attendu(&p.dm->MyConnection(), avant);
                attendu.ParamByName("ETABLISSEMENT_ID").SetValue(te == &e ? Agence().etablissementId
                                                                          : Annexe().etablissementId);
                attendu.ParamByName("VALEURS").SetValue(QString(valeurs));
                if (!origine.isEmpty()) attendu.ParamByName("ORIGINE").SetValue(origine);
                attendu.Open();
                QStringList voulu;
                for (attendu.First(); !attendu.Eof(); attendu.Next()) voulu << rangee(attendu);
                // Guards against two empty lists agreeing. Opening entries are the fewer, hence
                // the lower threshold for "BE".
                ASSERT_GT(voulu.size(), origine == "BE" ? 10 : 100);

                te->OuvrirEcritures(valeurs, origine);
                db::PagedQuery& q = te->QueryEcritures();
                // Brings in all the pages, so the whole list is compared and not just the first 37
                // rows.
                q.FetchAll();
                QStringList obtenu;
                for (q.First(); !q.Eof(); q.Next()) obtenu << rangee(q);
                EXPECT_EQ(obtenu.size(), voulu.size());
                // Runs over the shorter list, so that a difference in size, reported above, still
                // leads to the first row that differs.
                for (qsizetype i = 0; i < std::min(obtenu.size(), voulu.size()); ++i)
                    ASSERT_EQ(obtenu[i], voulu[i]) << "row " << i;
            }
}

// The first page is read along the lines' draft index, in its order: no sort of every draft line.
TEST_F(Ecritures, EntryListFirstPageFollowsTheDraftIndexWithoutSorting) {
    genererBrouillards();
    Poste p;
    TdmEcritures e(*p.dm, Agence());
    for (const QString& origine : {QString(), QStringLiteral("OC")}) {
        e.OuvrirEcritures(QLatin1Char('G'), origine);
        // The plan is asked for the list's own SQL, wrapped by hand in the ordering and limit of a
        // first page. If the paging changes its wrapper, this text has to follow, or the test
        // would examine a statement that is no longer sent.
        const db::PagedQuery& liste = e.QueryEcritures();
        // The statement the list sends for its first page.
        db::Query plan(&p.dm->MyConnection(),
                       QStringLiteral("EXPLAIN SELECT * FROM (\n") + liste.SQL() +
                           QStringLiteral("\n) AS qor_paged ORDER BY NUMERO_BROUILLARD, NUMERO_LIGNE, "
                                          "LIGNE_ECRITURE_ID LIMIT 200"));
        // The parameters come from the list's SQL and have to be given again on this separate
        // query.
        plan.ParamByName("ETABLISSEMENT_ID").SetValue(Agence().etablissementId);
        plan.ParamByName("VALEURS").SetValue(QStringLiteral("G"));
        if (!origine.isEmpty()) plan.ParamByName("ORIGINE").SetValue(origine);
        plan.Open();
        ASSERT_FALSE(plan.IsEmpty());
        plan.First();
        // The first row of the plan is the table read first. It has to be the lines, through their
        // draft index, for the rows to arrive already in order.
        EXPECT_EQ(plan.FieldByName("table").AsString(), "L") << origine.toStdString();
        EXPECT_EQ(plan.FieldByName("key").AsString(), "IX_LIGNES_ECRITURES_BROUILLARD") << origine.toStdString();
        // Checks every step of the plan, since a sort or a temporary table at any of them would
        // mean reading all the draft lines before the first page.
        for (; !plan.Eof(); plan.Next()) {
            EXPECT_FALSE(plan.FieldByName("Extra").AsString().contains("filesort")) << origine.toStdString();
            EXPECT_FALSE(plan.FieldByName("Extra").AsString().contains("temporary")) << origine.toStdString();
        }
    }
}
