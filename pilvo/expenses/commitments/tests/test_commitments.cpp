// The commitments against the base: the counters the triggers keep, a commitment's whole road under
// public procurement, what the dialog refuses before anything is stored, two workstations on one
// commitment, and what a restricted user sees.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "pilvo/expenses/commitments/commitment_checks.h"
#include "pilvo/expenses/commitments/tests/commitments_fixture.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/shell/restrictions.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::commitments;
using namespace qor::pilvo::market;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// One connection, opened at the first call and kept for the whole process, serves every test for
// its seeding and its checks. It starts no transaction here, so what it reads is what the other
// connections have committed. The worker threads use connections of their own, because this one
// belongs to the main thread.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// These three read through base() and not through the workstation under test, so a value that its
// transaction wrote and did not commit does not pass for a stored one.
QString texte(const QString& sql) { return db::ScalarString(base(), sql); }
std::int64_t entier(const QString& sql) { return db::ScalarInteger(base(), sql); }
Currency montant(const QString& sql) { return db::ScalarCurrency(base(), sql); }

// Reads the counter stored on the budget line, not the sum of the commitment lines. Comparing it
// with the amounts a test entered is what shows that the triggers did their part.
Currency enCours(int imputation) {
    return montant(QStringLiteral("SELECT ENGAGEMENTS_EN_COURS FROM IMPUTATIONS WHERE IMPUTATION_ID = %1").arg(imputation));
}
// The SUM over no row is NULL, which IFNULL turns into 0. A supplier with no row in the
// establishment, as supplier 2 is at the start of the counter test, therefore reads as zero and
// can be compared before and after he gets his row.
Currency fournisseur(int id) {
    return montant(QStringLiteral("SELECT IFNULL(SUM(ENGAGE_EN_COURS), 0) FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE "
                                  "ETABLISSEMENT_ID = '0750001A' AND FOURNISSEUR_ID = %1")
                       .arg(id));
}

// Seven running totals, each on the forecast (EPCP) and off it (NON_PREVU), joined into one text,
// so a change to one of the fourteen makes two snapshots differ. CONCAT_WS leaves out a NULL
// without a place for it, so the position of a figure in the text is only reliable when no counter
// is NULL.
const char* const kCompteurs =
    "CONCAT_WS('/', ENGAGE_EPCP, ENGAGE_NON_PREVU, LIQUIDE_EPCP, LIQUIDE_NON_PREVU, MANDATE_EPCP, MANDATE_NON_PREVU, "
    "REVERSE_EPCP, REVERSE_NON_PREVU, REJET_MANDAT_EPCP, REJET_MANDAT_NON_PREVU, REJET_REV_EPCP, REJET_REV_NON_PREVU, "
    "REAFFECTE_EPCP, REAFFECTE_NON_PREVU)";

// Every running total of the nomenclature entries that exist now, and the budget lines' and the
// suppliers' commitment counters.
struct Compteurs {
    // Each string holds a whole set of counters in a fixed order. Equality of the texts is enough
    // to say nothing moved, and a failed comparison prints both states.
    QString nomenclatures, imputations, fournisseurs;
    // The nomenclature entries the snapshot covers, as a comma-separated list. Handing it to a
    // later call of lireCompteurs makes the two snapshots comparable even if a split has added
    // entries in between.
    QString ids;
    // The ids take part in the comparison too: two snapshots over different entries are unequal
    // whatever their counters hold.
    bool operator==(const Compteurs&) const = default;
};
// Without ids, the snapshot covers the entries that exist now; with the ids of an earlier
// snapshot, it covers those alone. The road test needs the second form: its split adds the pair
// ENTR1 x AO, whose entry stays with zero counters after the split is gone and would otherwise add
// a group to the text.
Compteurs lireCompteurs(const QString& ids = QString()) {
    Compteurs c;
    c.ids = ids.isEmpty() ? texte("SELECT GROUP_CONCAT(NOMENCLATURE_MARCHE_ID ORDER BY NOMENCLATURE_MARCHE_ID) FROM "
                                  "NOMENCLATURES_MARCHES")
                          : ids;
    // FIND_IN_SET reads the comma-separated ids exactly as GROUP_CONCAT produced them, so the list
    // has to stay free of spaces. The ORDER BY matters as well: without it the same rows could be
    // joined in another order and look like a change.
    c.nomenclatures = texte(QStringLiteral("SELECT GROUP_CONCAT(") + QString::fromLatin1(kCompteurs) +
                            QStringLiteral(" ORDER BY NOMENCLATURE_MARCHE_ID SEPARATOR ' ; ') FROM NOMENCLATURES_MARCHES "
                                           "WHERE FIND_IN_SET(NOMENCLATURE_MARCHE_ID, '") +
                            c.ids + QStringLiteral("')"));
    c.imputations = texte("SELECT GROUP_CONCAT(ENGAGEMENTS_EN_COURS ORDER BY IMPUTATION_ID) FROM IMPUTATIONS");
    // One figure for each supplier row, so a supplier who gains a row lengthens the text even when
    // his counter is zero. The road test, where supplier 2 gains one, therefore compares suppliers
    // through fournisseur() and not through this field.
    c.fournisseurs = texte("SELECT GROUP_CONCAT(ENGAGE_EN_COURS ORDER BY FOURNISSEUR_ID) FROM FOURNISSEUR_TRAVAILLE_AVEC");
    return c;
}

// Every test starts from the same seed: the establishments once for the suite, then the
// commitments' data and the users before each test. A test can thus use fixed ids and numbers such
// as 900 or E001 without meeting those of the test before it.
class Engagements : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        SemerEngagements(base());
        SemerUtilisateursMarche(base());
    }
    ScriptedMessageDialog messages;
    // Declared after messages because it is built on it: members are constructed in this order and
    // destroyed in the reverse one, so the scripted dialog exists for as long as the scope refers
    // to it.
    ScopedMessageDialog scope{messages};
};

// What the dialog's OK does: its checks, then the save.
struct Saisie {
    TSaisieEngagement s;
    Currency montant;
    // lignes is what the user wants stored, precedentes what the commitment held when it was
    // loaded. A creation leaves precedentes empty; a modification has to fill it with
    // RemplirListeImputations before valider, which passes both lists to the save.
    std::unique_ptr<TImputationList> lignes, precedentes;
    TAffectationMarche split;
    // Starts from an entry with a valid number, reference and supplier. The amount and the lines
    // are left to each test, and without them the checks refuse the entry.
    explicit Saisie(db::Connection& c)
        : lignes(std::make_unique<TImputationList>(c)), precedentes(std::make_unique<TImputationList>(c)) {
        s.numero = QStringLiteral("E001");
        s.reference = QStringLiteral("Manuels de physique");
        s.fournisseurId = 1;
    }
    // Runs the checks first and calls Enregistrer only if they accept. A refusal by the checks
    // comes back as Refuse with an empty message, its text going to refus when the caller gave
    // one; a message in the returned result therefore comes from the save. The object is not
    // changed by a call, so a test can correct one field and validate the same entry again.
    ResultatEngagement valider(TdmEngagements& dm, db::Connection& c, std::int64_t id = -1, QString* refus = nullptr) {
        SaisieAControler a;
        // A negative id means a creation. The checks depend on it: an entry with neither amount
        // nor lines is refused for its amount in creation and for its missing line in
        // modification.
        a.creation = id < 0;
        a.numero = s.numero;
        a.fournisseurId = s.fournisseurId;
        a.montant = montant;
        a.lignes = lignes.get();
        a.marche = s.marche;
        // The checks receive the split in both cases, with s.marche beside it to say whether it
        // applies. The save below receives a null pointer when it does not.
        a.split = &split;
        const ControleEngagement k = ControlerSaisie(c, a);
        if (!k.Accepte()) {
            if (refus) *refus = k.message;
            return {IssueEngagement::Refuse, QString()};
        }
        return dm.Enregistrer(s, s.marche ? &split : nullptr, *lignes, *precedentes, id);
    }
};

// What the dialog does when it opens a commitment to modify it: the list's row is the one it loads.
void ouvrir(TdmEngagements& dm, std::int64_t id) {
    // Must come before valider for a modification: it loads the commitment that the save compares
    // with the base. When it is skipped, or run on another commitment, the save ends in Epuise and
    // writes nothing, as a later test shows.
    dm.DefinirRequeteGrilleVisu(TSelectionEngagements{});
    dm.tqGrilleVisu.Open();
    for (dm.tqGrilleVisu.First(); !dm.tqGrilleVisu.Eof(); dm.tqGrilleVisu.Next())
        if (dm.tqGrilleVisu.FieldByName(QStringLiteral("ENGAGEMENT_ID")).AsInteger() == id) {
            // Zero means that the commitment is still as the list shows it. The call also loads it
            // as the current one. A fatal assertion leaves only this helper, so the calling test
            // goes on after a failure here, with the failure recorded.
            ASSERT_EQ(dm.InfosEngagementCourantInchangees(), 0);
            return;
        }
    FAIL() << "commitment " << id << " not listed";
}

// The number is bound as a parameter, and the search is not limited to one establishment. Since
// two establishments may each hold the same number, this suits only a number carried by a single
// commitment in the whole base.
std::int64_t idDe(const QString& numero) {
    return db::ScalarInteger(base(), QStringLiteral("SELECT ENGAGEMENT_ID FROM ENGAGEMENTS WHERE NUMERO = :N"),
                             {{QStringLiteral("N"), numero}}, -1);
}

// Gives for each line the budget line, the amount and the part still available, such as
// 1=600.0000/600.0000 when nothing has been liquidated. The order is by budget line id, whatever
// order the lines were entered in. Amounts appear with the four decimals the base returns, so
// expected texts have to carry them.
QString lignesDe(std::int64_t id) {
    return texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(IMPUTATION_ID, '=', MONTANT, '/', MONTANT_DISPONIBLE) "
                                "ORDER BY IMPUTATION_ID) FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = %1")
                     .arg(id));
}

// Gives the split as heading x procedure, then O for the forecast or N for off it, then the
// amount: FOUR1xMAPA:O=700.0000. For one pair N sorts before O. The joins keep only split rows
// whose nomenclature entry, heading and procedure exist, so a row pointing nowhere would be absent
// from the text. A commitment without split rows gives an empty text.
QString splitDe(std::int64_t id) {
    return texte(QStringLiteral(
                     "SELECT GROUP_CONCAT(CONCAT(R.CODE, 'x', P.LIBELLE_ABREGE, ':', EM.EPCP, '=', EM.MONTANT) "
                     "ORDER BY R.CODE, P.LIBELLE_ABREGE, EM.EPCP) FROM ENGAGEMENT_SUR_MARCHE EM "
                     "JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = EM.NOMENCLATURE_MARCHE_ID "
                     "JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = N.RUBRIQUE_MARCHE_ID "
                     "JOIN PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = N.PROCEDURE_ACHAT_ID WHERE EM.ENGAGEMENT_ID = %1")
                     .arg(id));
}

QString cumulPaire(const char* rubrique, const char* procedure) {
    return texte(QStringLiteral("SELECT CONCAT(N.ENGAGE_EPCP, '/', N.ENGAGE_NON_PREVU) FROM NOMENCLATURES_MARCHES N "
                                "JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = N.RUBRIQUE_MARCHE_ID "
                                "JOIN PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = N.PROCEDURE_ACHAT_ID "
                                "WHERE R.CODE = '%1' AND P.LIBELLE_ABREGE = '%2'")
                     .arg(QString::fromLatin1(rubrique), QString::fromLatin1(procedure)));
}

}  // namespace

// ---- the counters the triggers keep ----

TEST_F(Engagements, BudgetLineAndSupplierCountersFollowTheCommitmentLines) {
    // Each step as another program would write it; then the available part committed on lines 1, 2
    // and 3 and on suppliers 1 and 2, and what the year's lines commit for suppliers 1 and 2.
    const struct {
        const char* etape;
        const char* sql;
        // The f columns follow MONTANT_DISPONIBLE and the e columns follow MONTANT. They part at
        // the line of 80 with 30 available: supplier 1 goes to 200 + 30 = 230 and to 200 + 80 =
        // 280. Closing then leaves 0 available and 80 - 30 = 50 for the year. That last UPDATE
        // sets MONTANT first because MySQL evaluates the assignments from left to right; the other
        // way round it would subtract a zero.
        const char *l1, *l2, *l3, *f1, *f2, *e1, *e2;
    } etapes[] = {
        {"a commitment without lines", "INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) "
                                       "VALUES (900, '0750001A', 'T1', 1)",
         "0", "0", "0", "0", "0", "0", "0"},
        {"a line", "INSERT INTO ENGAGEMENT_IMPUTE VALUES (900, 1, 100, 100)", "100", "0", "0", "100", "0", "100", "0"},
        {"a second line", "INSERT INTO ENGAGEMENT_IMPUTE VALUES (900, 2, 50, 50)", "100", "50", "0", "150", "0", "150", "0"},
        {"a liquidation consumes 70 of the first",
         "UPDATE ENGAGEMENT_IMPUTE SET MONTANT = 30, MONTANT_DISPONIBLE = 30 WHERE ENGAGEMENT_ID = 900 AND IMPUTATION_ID = 1",
         "30", "50", "0", "80", "0", "80", "0"},
        {"a line moved to another budget line",
         "UPDATE ENGAGEMENT_IMPUTE SET IMPUTATION_ID = 3 WHERE ENGAGEMENT_ID = 900 AND IMPUTATION_ID = 2", "30", "0", "50",
         "80", "0", "80", "0"},
        {"another supplier, who did not work with the establishment yet",
         "UPDATE ENGAGEMENTS SET FOURNISSEUR_ID = 2 WHERE ENGAGEMENT_ID = 900", "30", "0", "50", "0", "80", "0", "80"},
        {"a line removed", "DELETE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = 900 AND IMPUTATION_ID = 1", "0", "0", "50",
         "0", "50", "0", "50"},
        {"the commitment removed before its last line", "DELETE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = 900", "0", "0", "50",
         "0", "0", "0", "0"},
        {"its orphan line removed", "DELETE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = 900", "0", "0", "0", "0", "0", "0",
         "0"},
        {"a new commitment", "INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) "
                             "VALUES (901, '0750001A', 'T2', 1)",
         "0", "0", "0", "0", "0", "0", "0"},
        {"its line", "INSERT INTO ENGAGEMENT_IMPUTE VALUES (901, 1, 200, 200)", "200", "0", "0", "200", "0", "200", "0"},
        {"a line committing more than is left available on it", "INSERT INTO ENGAGEMENT_IMPUTE VALUES (901, 2, 80, 30)",
         "200", "30", "0", "230", "0", "280", "0"},
        {"closed", "UPDATE ENGAGEMENT_IMPUTE SET MONTANT = MONTANT - MONTANT_DISPONIBLE, MONTANT_DISPONIBLE = 0 "
                   "WHERE ENGAGEMENT_ID = 901",
         "0", "0", "0", "0", "0", "50", "0"},
    };
    const auto exercice = [](int id) {
        return montant(QStringLiteral("SELECT IFNULL(SUM(ENGAGE_EXERCICE), 0) FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE "
                                      "ETABLISSEMENT_ID = '0750001A' AND FOURNISSEUR_ID = %1")
                           .arg(id));
    };
    for (const auto& e : etapes) {
        base().Execute(QString::fromLatin1(e.sql));
        EXPECT_EQ(enCours(1), Euros(e.l1)) << e.etape;
        EXPECT_EQ(enCours(2), Euros(e.l2)) << e.etape;
        EXPECT_EQ(enCours(3), Euros(e.l3)) << e.etape;
        EXPECT_EQ(fournisseur(1), Euros(e.f1)) << e.etape;
        EXPECT_EQ(fournisseur(2), Euros(e.f2)) << e.etape;
        EXPECT_EQ(exercice(1), Euros(e.e1)) << e.etape;
        EXPECT_EQ(exercice(2), Euros(e.e2)) << e.etape;
    }
    // The supplier who had no row in the establishment got one, with his number.
    EXPECT_EQ(texte("SELECT NUMERO FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID = 2"), QStringLiteral("00002B"));
    qor::testing::ExpectBooksBalanced(base());
}

// ---- the road under public procurement ----

// A commitment of 1 000 moved from supplier 1 to supplier 2 while another workstation's liquidation
// consumes 200 of it, each way round: the one that comes second waits for the first to commit and
// moves the suppliers' counters on what it committed. Supplier 1 ends with nothing, supplier 2 with
// the 800 left, never +200 and -200 apart.
TEST_F(Engagements, ACommitmentMovedToAnotherSupplierWhileALiquidationConsumesIt) {
    // Touches only the commitment's row, yet it has to carry the available part of all its lines
    // from one supplier's counter to the other's. That part is the figure the liquidation below is
    // changing at the same time.
    const char* const deplacement = "UPDATE ENGAGEMENTS SET FOURNISSEUR_ID = 2 WHERE ENGAGEMENT_ID = 900";
    const char* const liquidation =
        "UPDATE ENGAGEMENT_IMPUTE SET MONTANT = MONTANT - 200, MONTANT_DISPONIBLE = MONTANT_DISPONIBLE - 200 "
        "WHERE ENGAGEMENT_ID = 900 AND IMPUTATION_ID = 1";
    const struct {
        const char* cas;
        // attente is the beginning of the statement expected to be blocked, with % for the rest.
        // It names the second statement of the case, so another wait on the same connection is not
        // taken for the one under test.
        const char *premier, *second, *attente;
    } cas[] = {
        {"the liquidation first", liquidation, deplacement, "UPDATE ENGAGEMENTS %"},
        {"the move first", deplacement, liquidation, "UPDATE ENGAGEMENT_IMPUTE %"},
    };
    // A third connection is needed to see the wait: one of the two others holds the transaction
    // open and the other is stuck inside its statement.
    auto administrateur = TestDatabase::Instance().ConnectAdmin();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // Seeded again for each order, since commitment 900 is inserted anew and the second case
        // has to start from 1 000 on supplier 1 as the first did.
        SemerEngagements(base());
        base().Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) "
                       "VALUES (900, '0750001A', 'T1', 1)");
        base().Execute("INSERT INTO ENGAGEMENT_IMPUTE VALUES (900, 1, 1000, 1000)");
        ASSERT_EQ(fournisseur(1), Euros("1000"));
        auto un = TestDatabase::Instance().ConnectApp(), deux = TestDatabase::Instance().ConnectApp();
        un->Execute(QStringLiteral("START TRANSACTION"));
        un->Execute(QString::fromLatin1(c.premier));
        // The second statement does not return until the first transaction ends, so it runs in its
        // own thread and leaves the main one free to commit. The exception is caught inside the
        // thread because one that left the thread's function would end the whole test program.
        std::thread t([&] {
            try {
                deux->Execute(QString::fromLatin1(c.second));
            } catch (const std::exception& erreur) {
                ADD_FAILURE() << erreur.what();
            }
        });
        // Waiting for the block before committing is what makes the two transactions overlap;
        // otherwise the second statement might start after the commit and the test would pass
        // without any concurrency. It is an EXPECT because a fatal assertion would return with the
        // thread still joinable, which ends the program.
        EXPECT_TRUE(AttendreVerrou(*administrateur, deux->ConnectionId(), QString::fromLatin1(c.attente)));
        // The commit has to come before the join: the thread waits for the lock this transaction
        // holds, and joining first would leave both sides waiting.
        un->Execute(QStringLiteral("COMMIT"));
        t.join();
        // Both orders end alike. With the liquidation first, 1 000 becomes 800 and the move
        // carries 800. With the move first, supplier 2 receives 1 000 and the liquidation then
        // takes its 200 from him and not from supplier 1.
        EXPECT_EQ(fournisseur(1), Currency());
        EXPECT_EQ(fournisseur(2), Euros("800"));
        EXPECT_EQ(enCours(1), Euros("800"));
        qor::testing::ExpectBooksBalanced(base());
    }
}

TEST_F(Engagements, CreatedModifiedClosedAndDeletedUnderPublicProcurement) {
    Poste poste;
    ASSERT_TRUE(poste.dm->Epcp());
    // Taken before anything is entered; its ids later limit the final comparison to the entries
    // known at this point.
    const Compteurs avant = lireCompteurs();

    // Creation: three lines and a split on the forecast and off it (a pair not yet in the nomenclature).
    Saisie a(poste.c());
    // Both breakdowns have to reach the amount: 600 + 300 + 100 for the lines and 700 + 300 for
    // the split.
    a.montant = Euros("1000");
    a.s.marche = true;
    AjouterLigne(*a.lignes, kLigne1, "600");
    AjouterLigne(*a.lignes, kLigne2, "300");
    AjouterLigne(*a.lignes, kLigne3, "100");
    // The numbers are the heading and the procedure: 1, 1 is FOUR1 x MAPA and 2, 2 is ENTR1 x AO,
    // as splitDe reads them back. O counts the amount on the forecast and N off it, which decides
    // the counter it goes to.
    AjouterMarche(a.split, 1, 1, "O", "700");
    AjouterMarche(a.split, 2, 2, "N", "300");
    ASSERT_EQ(a.valider(*poste.dm, poste.c()).issue, IssueEngagement::Enregistre);
    const std::int64_t id = idDe(QStringLiteral("E001"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS('|', NUMERO, REFERENCE, FOURNISSEUR_ID, LIQUIDATION_TOTALE, MARCHE, "
                                   "DATE_SAISIE, ETABLISSEMENT_ID) FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = %1")
                        .arg(id)),
              QStringLiteral("E001|Manuels de physique|1|N|O|2024-03-15|0750001A"));
    EXPECT_EQ(lignesDe(id), QStringLiteral("1=600.0000/600.0000,2=300.0000/300.0000,3=100.0000/100.0000"));
    EXPECT_EQ(splitDe(id), QStringLiteral("ENTR1xAO:N=300.0000,FOUR1xMAPA:O=700.0000"));
    EXPECT_EQ(cumulPaire("FOUR1", "MAPA"), QStringLiteral("700.0000/0.0000"));
    EXPECT_EQ(cumulPaire("ENTR1", "AO"), QStringLiteral("0.0000/300.0000"));
    EXPECT_EQ(enCours(1), Euros("600"));
    EXPECT_EQ(fournisseur(1), Euros("1000"));

    // Modification: line 1's amount changes in place, line 2 gives way to another budget line (its
    // codes changed), line 3 stays; the split is written again.
    Saisie m(poste.c());
    // The commitment is loaded first and its present lines are read next, as the dialog does. Both
    // are taken before the new values are entered, so the save has the stored state to compare
    // with and to replace.
    ouvrir(*poste.dm, id);
    poste.dm->RemplirListeImputations(*m.precedentes, id);
    ASSERT_EQ(m.precedentes->Count(), 3);
    // By service, domain and activity codes, each with the credit left on its budget line.
    EXPECT_EQ(m.precedentes->GetLigne(0).codeActivite, QStringLiteral("13EPS"));
    // Positions follow the codes and not the order of entry: AP/EPS/13EPS, entered third, comes
    // first, and AP/PEDA/13LAB, entered first, comes third. The commitment's own amounts are
    // already counted in these credits, 100 on the first and 600 on the other.
    EXPECT_EQ(m.precedentes->GetLigne(0).Disponible(), Euros("2900"));
    EXPECT_EQ(m.precedentes->GetLigne(2).Disponible(), Euros("9400"));
    m.s.numero = QStringLiteral("E001");
    m.s.reference = QStringLiteral("Manuels et cartes");
    m.s.fournisseurId = 2;
    m.s.marche = true;
    m.montant = Euros("1000");
    AjouterLigne(*m.lignes, kLigne1, "650");
    AjouterLigne(*m.lignes, kLigne3, "100");
    AjouterLigne(*m.lignes, kLigne7, "250");
    // One pair may appear twice in a split, once on the forecast and once off it. The two amounts
    // stay separate rows and go to separate counters, here 400 and 600.
    AjouterMarche(m.split, 1, 1, "O", "400");
    AjouterMarche(m.split, 1, 1, "N", "600");
    ASSERT_EQ(m.valider(*poste.dm, poste.c(), id).issue, IssueEngagement::Enregistre);
    EXPECT_EQ(lignesDe(id), QStringLiteral("1=650.0000/650.0000,3=100.0000/100.0000,7=250.0000/250.0000"));
    EXPECT_EQ(splitDe(id), QStringLiteral("FOUR1xMAPA:N=600.0000,FOUR1xMAPA:O=400.0000"));
    EXPECT_EQ(cumulPaire("FOUR1", "MAPA"), QStringLiteral("400.0000/600.0000"));
    // The pair dropped from the split goes back to zero but its entry remains in the nomenclature.
    // cumulPaire would have no row to read if it had been deleted.
    EXPECT_EQ(cumulPaire("ENTR1", "AO"), QStringLiteral("0.0000/0.0000"));
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT(NUMERO, '|', REFERENCE, '|', FOURNISSEUR_ID) FROM ENGAGEMENTS WHERE "
                                   "ENGAGEMENT_ID = %1")
                        .arg(id)),
              QStringLiteral("E001|Manuels et cartes|2"));
    EXPECT_EQ(enCours(2), Euros("0"));
    EXPECT_EQ(enCours(7), Euros("250"));
    // The whole 1 000 leaves supplier 1 and reaches supplier 2, although the lines changed in the
    // same save: the old amounts are taken from the old supplier and the new ones added to the
    // new.
    EXPECT_EQ(fournisseur(1), Euros("0"));
    EXPECT_EQ(fournisseur(2), Euros("1000"));

    // A liquidation (seeded) took 150 of line 1: the deletion offers to close it; No keeps it as it is.
    base().Execute(QStringLiteral("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, ENGAGEMENT_ID) VALUES "
                                  "(1, '0750001A', %1)")
                       .arg(id));
    // Seeding writes both halves of a liquidation: the row that marks the commitment as used and
    // the line reduced from 650 to 500. The row in LIQUIDATIONS is what turns the deletion into an
    // offer to close.
    base().Execute(QStringLiteral("UPDATE ENGAGEMENT_IMPUTE SET MONTANT = 500, MONTANT_DISPONIBLE = 500 WHERE "
                                  "ENGAGEMENT_ID = %1 AND IMPUTATION_ID = 1")
                       .arg(id));
    // Counts the calls of the callback, which stands for the question put to the user. Two calls
    // of SupprimerOuSolder must ask twice: once answered No and once Yes.
    int questions = 0;
    EXPECT_EQ(poste.dm->SupprimerOuSolder(id, [&] { ++questions; return false; }).issue, IssueSuppression::Abandonne);
    EXPECT_EQ(lignesDe(id), QStringLiteral("1=500.0000/500.0000,3=100.0000/100.0000,7=250.0000/250.0000"));
    const ResultatSuppression solde = poste.dm->SupprimerOuSolder(id, [&] { ++questions; return true; });
    EXPECT_EQ(solde.issue, IssueSuppression::Solde);
    EXPECT_TRUE(solde.Ecrit());
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(texte(QStringLiteral("SELECT LIQUIDATION_TOTALE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = %1").arg(id)),
              QStringLiteral("O"));
    // Closing keeps the commitment and its lines and takes away what was still available. Here
    // each line's amount equals its available part, so 500 - 500, 100 - 100 and 250 - 250 all give
    // zero. The split rows are removed, and every counter they fed comes down.
    EXPECT_EQ(lignesDe(id), QStringLiteral("1=0.0000/0.0000,3=0.0000/0.0000,7=0.0000/0.0000"));
    EXPECT_EQ(splitDe(id), QString());
    EXPECT_EQ(cumulPaire("FOUR1", "MAPA"), QStringLiteral("0.0000/0.0000"));
    EXPECT_EQ(enCours(1), Euros("0"));
    EXPECT_EQ(fournisseur(2), Euros("0"));
    // Closed, it can no longer be deleted.
    EXPECT_EQ(poste.dm->SupprimerOuSolder(id, [] { return true; }).issue, IssueSuppression::Liquide);

    // Another commitment created, then deleted: every counter is back where it started.
    Saisie b(poste.c());
    b.s.numero = QStringLiteral("E002");
    b.s.marche = true;
    b.montant = Euros("820,50");
    AjouterLigne(*b.lignes, kLigne1, "800");
    AjouterLigne(*b.lignes, kLigne2, "20,50");
    AjouterMarche(b.split, 1, 1, "O", "500");
    AjouterMarche(b.split, 2, 1, "N", "320,50");
    ASSERT_EQ(b.valider(*poste.dm, poste.c()).issue, IssueEngagement::Enregistre);
    const std::int64_t id2 = idDe(QStringLiteral("E002"));
    // Makes sure that the creation did move the counters. Without these two checks, the equality
    // after the deletion would also hold with triggers that never ran.
    EXPECT_NE(lireCompteurs(avant.ids).nomenclatures, avant.nomenclatures);
    EXPECT_NE(lireCompteurs(avant.ids).imputations, avant.imputations);
    // This commitment has no liquidation, so the callback must not be called at all. If it is, the
    // test fails there, and the false it returns declines the question.
    const ResultatSuppression supprime = poste.dm->SupprimerOuSolder(id2, [] {
        ADD_FAILURE() << "an unused commitment is deleted without question";
        return false;
    });
    EXPECT_EQ(supprime.issue, IssueSuppression::Supprime);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = %1").arg(id2)), 0);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = %1").arg(id2)), 0);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ENGAGEMENT_SUR_MARCHE WHERE ENGAGEMENT_ID = %1").arg(id2)), 0);
    const Compteurs apres = lireCompteurs(avant.ids);
    // Compared over the ids of the first snapshot, so an entry added by the splits does not count
    // as a difference. The sum further down covers those added entries.
    EXPECT_EQ(apres.nomenclatures, avant.nomenclatures);
    EXPECT_EQ(apres.imputations, avant.imputations);
    EXPECT_EQ(fournisseur(1), Currency());
    EXPECT_EQ(fournisseur(2), Currency());
    // The entries the splits created carry nothing.
    EXPECT_EQ(montant("SELECT SUM(ENGAGE_EPCP + ENGAGE_NON_PREVU) FROM NOMENCLATURES_MARCHES"), Currency());
    // No transaction may stay open on the workstation once a method has returned: its locks would
    // make the other workstations wait, and later writes would join it.
    EXPECT_FALSE(poste.state->dm->InTransaction());
    qor::testing::ExpectBooksBalanced(base());
}

// ---- bad input ----

TEST_F(Engagements, BadInputIsRefusedWithItsMessageAndNothingIsStored) {
    // Each case breaks one rule while passing the ones checked before it, so the message
    // identifies the rule. The split of 40 + 50 falls short of 100 on correct lines. The reserved
    // activity is tried with 60 + 40, which does make 100. A number made of blanks counts as
    // empty, and -1 stands for no supplier chosen.
    const struct {
        const char* cas;
        const char* numero;
        int fournisseur;
        const char* montant;
        std::vector<std::pair<LigneTest, const char*>> lignes;
        std::vector<const char*> split;  // amounts on FOUR1 x MAPA off the forecast
        // With no line and an amount of 0, a modification is told about the missing line, where a
        // creation with the same values is told about the amount.
        bool creation;
        const char* message;
    } cas[] = {
        {"empty number", "  ", 1, "100", {{kLigne1, "100"}}, {}, true, "La saisie du numéro d'engagement est obligatoire"},
        {"a dash", "E-12", 1, "100", {{kLigne1, "100"}}, {}, true, "Le numéro de l'engagement ne peut contenir un tiret."},
        {"no supplier", "E010", -1, "100", {{kLigne1, "100"}}, {}, true, "Vous devez choisir un fournisseur"},
        {"zero amount", "E010", 1, "0", {}, {}, true, "Le montant de l'engagement doit être strictement positif"},
        {"lines short of the amount", "E010", 1, "100", {{kLigne1, "60"}, {kLigne2, "30"}}, {}, true,
         "Le montant de l'engagement doit être égal au total des lignes d'imputations"},
        {"no line in creation", "E010", 1, "100", {}, {}, true,
         "Le montant de l'engagement doit être égal au total des lignes d'imputations"},
        {"no line in modification", "E010", 1, "0", {}, {}, false, "Il doit y avoir au moins une ligne d'imputation"},
        {"split short of the amount", "E010", 1, "100", {{kLigne1, "100"}}, {"40", "50"}, true,
         "Le total des affectations de marché est différent du montant de l'engagement"},
        {"the reserved activity on some lines only", "E010", 1, "100", {{kLigne1, "60"}, {kLigne5, "40"}}, {}, true,
         "Pour un même engagement, dès lors que l'activité 0CINT est utilisée pour une ligne, elle doit l'être pour "
         "toutes les lignes de l'engagement."},
    };
    Poste poste;
    for (const auto& c : cas) {
        Saisie s(poste.c());
        s.s.numero = QString::fromUtf8(c.numero);
        s.s.fournisseurId = c.fournisseur;
        s.montant = Euros(c.montant);
        for (const auto& [ligne, m] : c.lignes) AjouterLigne(*s.lignes, ligne, m);
        s.s.marche = !c.split.empty();
        for (const char* m : c.split) AjouterMarche(s.split, 1, 1, "N", m);
        QString refus;
        // The id 999999 only marks the entry as a modification. The checks refuse it before
        // Enregistrer is reached, so no commitment of that id has to exist.
        const ResultatEngagement r = s.valider(*poste.dm, poste.c(), c.creation ? -1 : 999999, &refus);
        EXPECT_EQ(r.issue, IssueEngagement::Refuse) << c.cas;
        EXPECT_EQ(refus, QString::fromUtf8(c.message)) << c.cas;
    }
    EXPECT_EQ(entier("SELECT COUNT(*) FROM ENGAGEMENTS"), 0);
    // These refusals are returned as text for the caller to show. None of them opens a message
    // dialog, unlike the overrun of the credit in the next test.
    EXPECT_EQ(messages.Messages().size(), 0u);
}

TEST_F(Engagements, AnOverrunOfTheCreditIsRefusedToAnOrdinaryUserAndAskedOfASpecialOne) {
    const QString refus = QStringLiteral(
        "Vous n'êtes pas autorisé à dépasser le crédit disponible de la ligne budgétaire AP - EPS - 13EPS");
    // The ordinary user comes first and stores nothing, so the SPECIAL user's pass also starts
    // from an empty table and an untouched budget line.
    for (const bool special : {false, true}) {
        Poste poste(special);
        Saisie s(poste.c());
        s.s.numero = special ? QStringLiteral("S001") : QStringLiteral("O001");
        s.montant = Euros("3500");
        AjouterLigne(*s.lignes, kLigne3, "3500");
        // The answer has to be queued before the save, since the scripted dialog replies at the
        // moment the question is asked. For an ordinary user nothing is queued, because he is told
        // and not asked.
        if (special) messages.QueueAnswer(mrCancel);  // the question, cancelled: nothing stored either
        EXPECT_EQ(s.valider(*poste.dm, poste.c()).issue, IssueEngagement::Refuse) << special;
        ASSERT_FALSE(messages.Messages().empty());
        if (!special) {
            EXPECT_EQ(messages.Last().text, refus);
        }
        EXPECT_EQ(entier("SELECT COUNT(*) FROM ENGAGEMENTS"), 0) << special;
        EXPECT_EQ(enCours(3), Currency()) << special;
        EXPECT_FALSE(poste.state->dm->InTransaction());
        // The same entry is validated again, this time with the question accepted. The overrun
        // goes through in full: 3 500 is committed on the line, beyond its credit.
        if (special) {
            messages.QueueAnswer(mrOk);
            EXPECT_EQ(s.valider(*poste.dm, poste.c()).issue, IssueEngagement::Enregistre);
            EXPECT_EQ(enCours(3), Euros("3500"));
        }
        // The dialog belongs to the fixture and lives through both passes, so its messages are
        // cleared to keep the next pass from reading those of this one.
        messages.Clear();
    }
}

// ---- two workstations ----

TEST_F(Engagements, TwoUsersCreatingOneNumberAtOnceTheSecondIsToldAndMayTakeAnother) {
    Poste a, b;
    Saisie sa(a.c()), sb(b.c());
    for (Saisie* s : {&sa, &sb}) {
        s->s.numero = QStringLiteral("E100");
        s->montant = Euros("50");
        AjouterLigne(*s->lignes, kLigne1, "50");
    }
    // A has written its commitment and not committed yet when B saves the same number.
    a.state->dm->StartTrans(true);
    a.dm->AjouterEngagement(QStringLiteral("E100"), QString(), nullptr, *sa.lignes, 1, QStringLiteral("N"));
    ResultatEngagement rb;
    auto administrateur = TestDatabase::Instance().ConnectAdmin();
    // B's checks find no E100, as A has not committed, so the clash can only be discovered during
    // the save. rb is written by the thread and read after the join, which keeps the two accesses
    // apart.
    std::thread t([&] { rb = sb.valider(*b.dm, b.c()); });
    // B waits in its locking read of the budget line A's commitment moved.
    EXPECT_TRUE(AttendreVerrou(*administrateur, b.c().ConnectionId(), QStringLiteral("%FOR UPDATE%")));
    a.state->dm->CommitTransEx(EDBMAJCumul(QStringLiteral("concurrence")));
    t.join();
    // The clash is reported as a number in use, with a message that lets the user act on it, and
    // not as a lost concurrent change. Nothing of B's attempt remains: one commitment is stored,
    // and the budget line carries A's 50 alone.
    EXPECT_EQ(rb.issue, IssueEngagement::NumeroUtilise);
    EXPECT_EQ(rb.message,
              QStringLiteral("Le numéro d'engagement E100 est déjà utilisé. Utilisez un autre numéro ou annulez la saisie."));
    EXPECT_FALSE(b.state->dm->InTransaction());
    EXPECT_EQ(entier("SELECT COUNT(*) FROM ENGAGEMENTS"), 1);
    EXPECT_EQ(enCours(1), Euros("50"));
    // The dialog stayed open: another number is saved.
    sb.s.numero = QStringLiteral("E101");
    EXPECT_EQ(sb.valider(*b.dm, b.c()).issue, IssueEngagement::Enregistre);
    EXPECT_EQ(enCours(1), Euros("100"));
    // The same number in another establishment is its own.
    base().Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) VALUES "
                   "(990, '0750002B', 'E100', 1)");
}

// A line with 1 000 available; A and B each commit 600 on it at once. A is held inside its save (a
// third connection holds the supplier's counter its commitment moves) when B saves: B waits for A,
// then finds 400 left and is refused; a SPECIAL user is asked instead, as for any overrun.
TEST_F(Engagements, TwoUsersSpendingOneCreditAtOnceTheSecondIsRefusedAndTheCreditNeverGoesBelowZero) {
    base().Execute("UPDATE IMPUTATIONS SET BUDGETISE = 1000 WHERE IMPUTATION_ID = 1");
    auto administrateur = TestDatabase::Instance().ConnectAdmin();
    for (const bool special : {false, true}) {
        SCOPED_TRACE(special ? "special" : "ordinary");
        // The second pass needs the full credit of 1 000 again. The commitments are emptied and
        // both sets of counters put back to zero, and the messages are cleared because exactly one
        // is expected below.
        ViderEngagements(base());
        base().Execute("UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = 0");
        base().Execute("UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET ENGAGE_EN_COURS = 0");
        messages.Clear();
        Poste a, b(special);
        // The waits here are the test's own holds, however slow the machine: longer than the
        // programs' few seconds.
        for (Poste* p : {&a, &b}) p->c().Execute("SET SESSION innodb_lock_wait_timeout = 300");
        Saisie sa(a.c()), sb(b.c());
        sa.s.numero = QStringLiteral("A600");
        sb.s.numero = QStringLiteral("B600");
        for (Saisie* s : {&sa, &sb}) {
            s->montant = Euros("600");
            AjouterLigne(*s->lignes, kLigne1, "600");
        }
        // Holding the supplier's row stops A in the middle of its save: its transaction is open
        // and the budget line already locked, but nothing is committed. That is the state B has to
        // run into.
        auto retenue = TestDatabase::Instance().ConnectApp();
        retenue->StartTransaction();
        retenue->Execute("SELECT ENGAGE_EN_COURS FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE ETABLISSEMENT_ID = '0750001A' "
                         "AND FOURNISSEUR_ID = 1 FOR UPDATE");
        ResultatEngagement ra, rb;
        std::thread ta([&] { ra = sa.valider(*a.dm, a.c()); });
        // A must be seen waiting before B is started. This fixes the order, A first on the budget
        // line, and with it which of the two is refused.
        EXPECT_TRUE(AttendreVerrou(*administrateur, a.c().ConnectionId(), QStringLiteral("UPDATE FOURNISSEUR_TRAVAILLE_AVEC%")));
        // Queued before B starts, and meant for B alone: A commits 600 of 1 000, which is no
        // overrun and raises no question.
        if (special) messages.QueueAnswer(mrCancel);  // the overrun question B meets, declined
        std::thread tb([&] { rb = sb.valider(*b.dm, b.c()); });
        EXPECT_TRUE(AttendreVerrou(*administrateur, b.c().ConnectionId(), QStringLiteral("%FOR UPDATE%")));
        // Frees A, which finishes and commits, and that in turn frees B. Both threads can then be
        // joined; before this point a join would never return.
        retenue->Rollback();
        ta.join();
        tb.join();
        EXPECT_EQ(ra.issue, IssueEngagement::Enregistre);
        EXPECT_EQ(rb.issue, IssueEngagement::Refuse);
        ASSERT_EQ(messages.Messages().size(), 1u);
        // B reads the credit after A's commit and finds 1 000 - 600 = 400, so its own 600 goes 200
        // past it. The SPECIAL user is told this amount and the ordinary one only that he may not.
        // A credit read before the wait would have shown 1 000 and let both through.
        EXPECT_EQ(messages.Last().text,
                  special ? QStringLiteral("Dépassement du crédit Disponible de la ligne budgétaire AP - PEDA - 13LAB\n"
                                           "Montant du dépassement : 200.00")
                          : QStringLiteral("Vous n'êtes pas autorisé à dépasser le crédit disponible de la ligne "
                                           "budgétaire AP - PEDA - 13LAB"));
        EXPECT_EQ(texte("SELECT GROUP_CONCAT(NUMERO) FROM ENGAGEMENTS"), QStringLiteral("A600"));
        EXPECT_EQ(enCours(1), Euros("600"));
        // The available credit worked out from the columns themselves: the budget less the
        // charges, the commitments and the liquidations in progress, plus the reversals. It has to
        // stay at 400 after B's refusal in both passes.
        EXPECT_EQ(montant("SELECT BUDGETISE - CHARGES_BRUTES - ENGAGEMENTS_EN_COURS - LIQUIDATIONS_EN_COURS + "
                          "REVERSEMENTS FROM IMPUTATIONS WHERE IMPUTATION_ID = 1"),
                  Euros("400"));
        EXPECT_FALSE(a.state->dm->InTransaction());
        EXPECT_FALSE(b.state->dm->InTransaction());
    }
}

TEST_F(Engagements, ACommitmentFullyLiquidatedMeanwhileIsNeitherModifiedNorDeleted) {
    Poste poste;
    Saisie s(poste.c());
    s.montant = Euros("400");
    AjouterLigne(*s.lignes, kLigne1, "400");
    ASSERT_EQ(s.valider(*poste.dm, poste.c()).issue, IssueEngagement::Enregistre);
    const std::int64_t id = idDe(QStringLiteral("E001"));

    // The dialog has loaded it; then another user's liquidation takes it all (seeded).
    Saisie m(poste.c());
    ouvrir(*poste.dm, id);
    poste.dm->RemplirListeImputations(*m.precedentes, id);
    // Both lists are read from the base, one as the state before and the other to be edited. The
    // amount then goes from 400 to 450 on the copy in lignes alone, so precedentes still says what
    // was loaded.
    poste.dm->RemplirListeImputations(*m.lignes, id);
    m.lignes->GetLigne(0).SetMontant(Euros("450"));
    m.montant = Euros("450");
    m.s.reference = QStringLiteral("changée");
    auto autre = TestDatabase::Instance().ConnectApp();
    autre->Execute(QStringLiteral("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, ENGAGEMENT_ID) VALUES "
                                  "(2, '0750001A', %1)")
                       .arg(id));
    // Written by another connection after the dialog loaded the commitment. The flag says it is
    // liquidated in full, and the statement after it brings the lines to zero to match.
    autre->Execute(QStringLiteral("UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'O' WHERE ENGAGEMENT_ID = %1").arg(id));
    autre->Execute(QStringLiteral("UPDATE ENGAGEMENT_IMPUTE SET MONTANT = 0, MONTANT_DISPONIBLE = 0 WHERE ENGAGEMENT_ID = %1")
                       .arg(id));

    // The save has to look at the commitment's present state and not at the one loaded: the lists
    // still describe an open commitment of 400. Its 450 and the new reference must both be
    // dropped.
    const ResultatEngagement r = m.valider(*poste.dm, poste.c(), id);
    EXPECT_EQ(r.issue, IssueEngagement::Liquide);
    EXPECT_EQ(r.message, QStringLiteral("L'engagement a été liquidé en totalité et ne peut donc plus être modifié "
                                        "!\rPensez à rafraîchir votre affichage."));
    EXPECT_EQ(lignesDe(id), QStringLiteral("1=0.0000/0.0000"));
    EXPECT_EQ(texte(QStringLiteral("SELECT REFERENCE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = %1").arg(id)),
              QStringLiteral("Manuels de physique"));
    EXPECT_EQ(enCours(1), Currency());

    // Agreeing to the question changes nothing: a fully liquidated commitment is neither deleted
    // nor closed again, and Ecrit() says that the base was not written.
    const ResultatSuppression d = poste.dm->SupprimerOuSolder(id, [] { return true; });
    EXPECT_EQ(d.issue, IssueSuppression::Liquide);
    EXPECT_FALSE(d.Ecrit());
    EXPECT_EQ(d.message, TdmEngagements::TexteLiquideSuppression());
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = %1").arg(id)), 1);
    EXPECT_FALSE(poste.state->dm->InTransaction());

    // Deleted by another user meanwhile: told, and the modification writes no orphan line.
    autre->Execute(QStringLiteral("DELETE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = %1").arg(id));
    autre->Execute(QStringLiteral("DELETE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = %1").arg(id));
    // The same stale entry is saved once more, now against a commitment that is gone. The answer
    // differs from the liquidated case, and the count after it makes sure that no line was
    // inserted for the missing id.
    EXPECT_EQ(m.valider(*poste.dm, poste.c(), id).issue, IssueEngagement::Absent);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = %1").arg(id)), 0);
    EXPECT_EQ(poste.dm->SupprimerOuSolder(id, [] { return true; }).issue, IssueSuppression::Absent);
}

// A modification of a commitment its dialog did not load (none loaded, or another one) has nothing to
// compare: refused as another user's change is, nothing written.
TEST_F(Engagements, AModificationOfACommitmentTheDialogDidNotLoadIsRefused) {
    Poste poste;
    for (const char* numero : {"E001", "E002"}) {
        Saisie s(poste.c());
        s.s.numero = QString::fromLatin1(numero);
        s.montant = Euros("400");
        AjouterLigne(*s.lignes, kLigne1, "400");
        ASSERT_EQ(s.valider(*poste.dm, poste.c()).issue, IssueEngagement::Enregistre);
    }
    const std::int64_t id = idDe(QStringLiteral("E001"));
    // The first pass relies on ouvrir not having been called on this workstation yet, so the order
    // of the two values matters. The second pass loads E002 and then tries to save E001.
    for (const bool autreCharge : {false, true}) {
        SCOPED_TRACE(autreCharge ? "another commitment loaded" : "none loaded");
        if (autreCharge) ouvrir(*poste.dm, idDe(QStringLiteral("E002")));
        Saisie m(poste.c());
        // The previous lines are read correctly for E001, so everything but the loaded commitment
        // is in order and the refusal can only come from that.
        poste.dm->RemplirListeImputations(*m.precedentes, id);
        AjouterLigne(*m.lignes, kLigne1, "300");
        m.montant = Euros("300");
        m.s.reference = QStringLiteral("changée");
        const ResultatEngagement r = m.valider(*poste.dm, poste.c(), id);
        // The same result and text as for a save that used up its attempts; for the user both mean
        // that the commitment could not be saved as he saw it.
        EXPECT_EQ(r.issue, IssueEngagement::Epuise);
        EXPECT_EQ(r.message, TexteSauvegardeImpossible());
        EXPECT_EQ(lignesDe(id), QStringLiteral("1=400.0000/400.0000"));
        EXPECT_EQ(texte(QStringLiteral("SELECT REFERENCE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = %1").arg(id)),
                  QStringLiteral("Manuels de physique"));
        EXPECT_FALSE(poste.state->dm->InTransaction());
    }
}

TEST_F(Engagements, ADeletionOrModificationThatLosesEveryAttemptWritesNothingAndSaysSo) {
    Poste poste;
    Saisie s(poste.c());
    s.montant = Euros("400");
    AjouterLigne(*s.lignes, kLigne1, "400");
    ASSERT_EQ(s.valider(*poste.dm, poste.c()).issue, IssueEngagement::Enregistre);
    const std::int64_t id = idDe(QStringLiteral("E001"));

    // Another workstation holds the commitment's row for the whole time: every attempt waits, then
    // gives up.
    poste.c().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    auto autre = TestDatabase::Instance().ConnectApp();
    autre->Execute("START TRANSACTION");
    // A locking read is enough to hold the row: nothing is changed, so after the rollback the
    // commitment has to be exactly as it was.
    autre->Execute(QStringLiteral("SELECT * FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = %1 FOR UPDATE").arg(id));

    const ResultatSuppression d = poste.dm->SupprimerOuSolder(id, [] { return true; });
    EXPECT_EQ(d.issue, IssueSuppression::Epuise);
    EXPECT_FALSE(d.Ecrit());
    EXPECT_TRUE(d.message.contains(QStringLiteral("l'engagement n'a pas été supprimé"))) << d.message.toStdString();

    Saisie m(poste.c());
    // Loading still works while the row is held, because ordinary InnoDB reads do not wait for row
    // locks. The save is the part that has to wait and give up.
    ouvrir(*poste.dm, id);
    poste.dm->RemplirListeImputations(*m.precedentes, id);
    AjouterLigne(*m.lignes, kLigne1, "300");
    m.montant = Euros("300");
    const ResultatEngagement r = m.valider(*poste.dm, poste.c(), id);
    EXPECT_EQ(r.issue, IssueEngagement::Epuise);
    EXPECT_EQ(r.message, TexteSauvegardeImpossible());
    // Released before the next scenario, so that the failure there comes from the table that
    // cannot be read and not from this lock.
    autre->Execute("ROLLBACK");

    // The liquidations cannot be read: the deletion stops at once, and says nothing was deleted.
    auto admin = TestDatabase::Instance().ConnectAdmin();
    admin->Execute("USE `" + TestDatabase::Instance().Name() + "`");
    // Renaming the table makes the query on the liquidations fail. The name is put back right
    // after the call and before the results are examined, as the tests that follow need the table.
    admin->Execute("RENAME TABLE LIQUIDATIONS TO LIQUIDATIONS_ABSENTES");
    const ResultatSuppression impossible = poste.dm->SupprimerOuSolder(id, [] { return true; });
    admin->Execute("RENAME TABLE LIQUIDATIONS_ABSENTES TO LIQUIDATIONS");
    // A failed check must not pass for an absence of liquidations, or a commitment in use would be
    // deleted. The result is Epuise again, with a message of its own naming the check that failed.
    EXPECT_EQ(impossible.issue, IssueSuppression::Epuise);
    EXPECT_FALSE(impossible.Ecrit());
    EXPECT_EQ(impossible.message, QStringLiteral("Suppression impossible\rErreur à la vérification de l'utilisation "
                                                 "d'un engagement dans une liquidation"));

    // After a deletion that gave up, a modification that gave up and a deletion that could not
    // check, the line and its counter still hold the original 400.
    EXPECT_EQ(lignesDe(id), QStringLiteral("1=400.0000/400.0000"));
    EXPECT_EQ(enCours(1), Euros("400"));
    EXPECT_FALSE(poste.state->dm->InTransaction());
}

// A number longer than the base holds (7 characters) is no concurrent change: the save stops at its
// first attempt, names the field, writes nothing and leaves the dialog open for a correction.
TEST_F(Engagements, AValueTheBaseRefusesIsToldByItsFieldNotAsAConcurrentChange) {
    Poste poste;
    Saisie s(poste.c());
    // Eight characters, one more than the column takes. The dialog's checks do not test the
    // length, so the refusal comes from the base during the save and has to be turned into a
    // message.
    s.s.numero = QStringLiteral("RB100000");
    s.montant = Euros("100");
    AjouterLigne(*s.lignes, kLigne1, "100");
    const ResultatEngagement r = s.valider(*poste.dm, poste.c());
    EXPECT_EQ(r.issue, IssueEngagement::Invalide);
    EXPECT_EQ(r.message, QStringLiteral("La valeur donnée au champ « NUMERO » est plus longue que ce qu'il peut contenir : "
                                        "données non mises à jour."));
    EXPECT_NE(r.message, TexteSauvegardeImpossible());
    EXPECT_EQ(entier("SELECT COUNT(*) FROM ENGAGEMENTS"), 0);
    EXPECT_EQ(enCours(1), Euros("0"));
    EXPECT_FALSE(poste.state->dm->InTransaction());
    // Corrected, the same entry is saved.
    s.s.numero = QStringLiteral("RB10000");
    EXPECT_EQ(s.valider(*poste.dm, poste.c()).issue, IssueEngagement::Enregistre);
    EXPECT_EQ(enCours(1), Euros("100"));
    ExpectBooksBalanced(base());
}

// ---- what a user sees ----

TEST_F(Engagements, ACommitmentWithALineOutsideTheRestrictionsIsHiddenEverywhere) {
    base().Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, DATE_SAISIE) VALUES "
                   "(1, '0750001A', 'V1', 1, '2024-03-01'), (2, '0750001A', 'V2', 1, '2024-03-02'), "
                   "(3, '0750001A', 'V3', 1, '2024-03-03'), (4, '0750001A', 'V4', 1, '2024-03-04'), "
                   "(5, '0750001A', 'V5', 1, '2024-03-05'), (6, '0750001A', 'V6', 2, '2024-03-06'), "
                   "(7, '0750002B', 'V7', 1, '2024-03-07')");
    base().Execute("UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'O' WHERE ENGAGEMENT_ID = 3");
    // V1 allowed; V2 one line on an activity outside; V3 closed; V4 only an invalid budget line; V5
    // an invalid line beside an allowed one; V6 on two services (VE outside); V7 another establishment.
    base().Execute("INSERT INTO ENGAGEMENT_IMPUTE VALUES (1, 1, 10, 10), (2, 1, 20, 20), (2, 2, 5, 5), (3, 1, 30, 30), "
                   "(4, 6, 40, 40), (5, 1, 50, 50), (5, 6, 7, 7), (6, 1, 60, 60), (6, 4, 6, 6), (7, 1, 70, 70)");
    const struct {
        const char* utilisateur;
        // Ids of the service, domain and activity the user is limited to. 0 sets no limit at that
        // level, while -1 matches nothing and leaves the list empty.
        int service, domaine, activite;
        // One entry for each commitment and service, with the amounts of that service added up: V2
        // shows 20 + 5 = 25 under AP, and V6 has 60 under AP and 6 under VE. V5 shows 50 and not
        // 57, since its invalid line is not counted.
        const char* liste;       // number:service:amount, in number order
        const char* services;    // the service selection's values
        // The general print has one row for each valid line where the list groups by service.
        // Without restriction that makes 1 for V1, 2 for V2, 1 for V5 and 2 for V6, so 6; limited
        // to AP, V6 disappears as a whole and 4 remain.
        int lignesImprimees;     // rows of the general print
    } cas[] = {
        {"no restriction", 0, 0, 0, "V1:AP:10.00 V2:AP:25.00 V5:AP:50.00 V6:AP:60.00 V6:VE:6.00", "AP - Activités pédagogiques|VE - Vie de l'élève", 6},
        // V5's invalid line lies in EPS, outside the domain restriction: hidden too.
        {"restricted to AP, PEDA, 13LAB", 7, 8, 9, "V1:AP:10.00", "AP - Activités pédagogiques", 1},
        {"restricted to AP only", 7, 0, 0, "V1:AP:10.00 V2:AP:25.00 V5:AP:50.00", "AP - Activités pédagogiques", 4},
        {"no access row", -1, -1, -1, "", "", 0},
    };
    Poste poste;
    for (const auto& c : cas) {
        // Restrictions are set before the query is defined, on one workstation for all the users.
        // Each pass must replace those of the pass before it in the list, the value list and the
        // print alike.
        poste.dm->SetRestrictions(c.service, c.domaine, c.activite, false);
        TSelectionEngagements sel;
        sel.tri = teNumero;
        poste.dm->DefinirRequeteGrilleVisu(sel);
        poste.dm->tqGrilleVisu.Open();
        QStringList liste;
        for (poste.dm->tqGrilleVisu.First(); !poste.dm->tqGrilleVisu.Eof(); poste.dm->tqGrilleVisu.Next())
            liste << poste.dm->tqGrilleVisu.FieldByName("NUM_ENGAGEMENT").AsString() + ":" +
                         poste.dm->tqGrilleVisu.FieldByName("CODE").AsString() + ":" +
                         poste.dm->tqGrilleVisu.FieldByName("MONTANT").AsCurrency().toString(2);
        EXPECT_EQ(liste.join(' '), QString::fromUtf8(c.liste)) << c.utilisateur;
        QStringList services;
        for (const auto& v : poste.dm->RemplirValeursSelection(seService)) services << v.texte;
        EXPECT_EQ(services.join('|'), QString::fromUtf8(c.services)) << c.utilisateur;
        poste.dm->PreparerEdition(sel, ieGenerale);
        poste.dm->tqEditionEng.Open();
        EXPECT_EQ(poste.dm->tqEditionEng.RecordCount(), c.lignesImprimees) << c.utilisateur;
    }
    // The selections by value keep the rows of that id only; no item chosen lists nothing.
    poste.dm->SetRestrictions(0, 0, 0, false);
    {
        // Opened from either of its two rows, V6 is the whole commitment, unchanged.
        TSelectionEngagements sel;
        sel.tri = teNumero;
        poste.dm->DefinirRequeteGrilleVisu(sel);
        poste.dm->tqGrilleVisu.Open();
        int rangs = 0;
        for (poste.dm->tqGrilleVisu.First(); !poste.dm->tqGrilleVisu.Eof(); poste.dm->tqGrilleVisu.Next()) {
            if (poste.dm->tqGrilleVisu.FieldByName("NUM_ENGAGEMENT").AsString() != QLatin1String("V6")) continue;
            ++rangs;
            const QString service = poste.dm->tqGrilleVisu.FieldByName("CODE").AsString();
            EXPECT_EQ(poste.dm->InfosEngagementCourantInchangees(), 0) << service.toStdString();
            // Whichever of the two rows is current, the loaded amount is that of the whole
            // commitment, 60 + 6 = 66, and not the amount shown in the row.
            EXPECT_EQ(poste.dm->tqInfosEngagement.FieldByName("MONTANT").AsCurrency().toString(2), QStringLiteral("66.00"))
                << service.toStdString();
        }
        EXPECT_EQ(rangs, 2);
    }
    const struct {
        int type;
        const char* valeur;
        // Counts rows of the list and not commitments: supplier 2 has only V6, which takes two
        // rows. A value that is not an id lists nothing, where its text placed in the query as it
        // stands would have listed everything.
        int lignes;
    } selections[] = {{seService, "11", 1}, {seDomaine, "100", 5}, {seActivite, "201", 1},
                      {seFournisseur, "2", 2}, {seService, "-1", 0}, {seFournisseur, "1 OR 1=1", 0}};
    for (const auto& s : selections) {
        TSelectionEngagements sel;
        sel.type = s.type;
        sel.valeur = QString::fromLatin1(s.valeur);
        poste.dm->DefinirRequeteGrilleVisu(sel);
        poste.dm->tqGrilleVisu.Open();
        poste.dm->tqGrilleVisu.FetchAll();
        EXPECT_EQ(poste.dm->tqGrilleVisu.RecordCount(), s.lignes) << s.type << " " << s.valeur;
    }
}

// The demonstration's bursar (INTENDANT) at COLLEGE BALZAC sees B001 only: B002 lies on the domain
// SORTIE, outside his restriction. No value list of the commitment list offers what B002 alone
// brings: its number, its domain and activity, its market heading and procedure.
TEST_F(Engagements, TheRestrictedBursarsValueListsOfferOnlyWhatHeMaySee) {
    // The demonstration data goes into a database of its own, so its users, suppliers and
    // commitments do not mix with the seed the other tests rely on. The options are built by a
    // lambda called on the spot.
    const QString demo = TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("demo"), [] {
        schema::CreateOptions o;
        o.demo = true;
        return o;
    }());
    db::ConnectionParams params = TestDatabase::Instance().AppParams();
    params.database = demo;
    ProgramState state(QStringLiteral("0750002B"));
    // The program state is moved to the demonstration database before its context is taken and the
    // commitments' module is built, and the establishment is loaded from there. Done later, the
    // module would be created on a state that still described the other database.
    state.dm->CloseConnection();
    state.dm->OpenConnection(params);
    state.etablissement.Load(QStringLiteral("0750002B"));
    db::Connection& c = state.dm->MyConnection();
    // Each commitment split over a market heading of its own.
    c.Execute("INSERT INTO ENGAGEMENT_SUR_MARCHE (ENGAGEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
              "(50011, 46011, 'O', 300), (50012, 46012, 'O', 540)");
    const SessionContext session = state.Context();
    TdmEngagements dm(*state.dm, session);
    const TRestrictions r = TRestrictions::Charger(c, 2, QStringLiteral("0750002B"));
    // An id of 0 would mean no restriction on the domain, and the checks that follow would then
    // prove nothing about a restricted user.
    ASSERT_NE(r.RestrictionDomaineId(), 0);
    dm.SetRestrictions(r.RestrictionServiceId(), r.RestrictionDomaineId(), r.RestrictionActiviteId(), false);

    TSelectionEngagements sel;
    sel.tri = teNumero;
    dm.DefinirRequeteGrilleVisu(sel);
    dm.tqGrilleVisu.Open();
    dm.tqGrilleVisu.FetchAll();
    ASSERT_EQ(dm.tqGrilleVisu.RecordCount(), 1);
    EXPECT_EQ(dm.tqGrilleVisu.FieldByName("NUM_ENGAGEMENT").AsString(), "B001");

    // The advanced selection's value lists, by criterion: their first column.
    const QString fournisseurB001 = db::ScalarString(c, "SELECT RAISON_SOCIALE FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 45021");
    ASSERT_FALSE(fournisseurB001.isEmpty());
    // Keys are the criteria's labels and values the full content of each list joined by commas, so
    // one value too many makes the comparison fail just as a missing one does.
    const std::map<QString, QString> attendu = {
        {"Numéro", "B001"}, {"Service", "AP"}, {"Domaine", "ENSEIG"}, {"Activité", "13MAT"},
        {"Fournisseur", fournisseurB001}, {"Rubriques marché", "FOUR1"}, {"Procédure d'achat", "MAPA"}};
    // Counts the criteria found in the table above. Criteria outside it are skipped, so a label
    // that changed would go unnoticed without the comparison of this count at the end.
    int listes = 0;
    for (const objCritereSelection& critere : dm.CriteresEngagements()) {
        const auto a = attendu.find(critere.libelle);
        if (a == attendu.end()) continue;
        ++listes;
        // Each list is run with its own query and parameters, as a selection screen would do, so
        // the restriction has to be part of what the criterion carries.
        auto q = db::OpenStatement(c, critere.requeteValeurs, critere.parametresValeurs);
        QStringList valeurs;
        for (q->First(); !q->Eof(); q->Next()) valeurs << q->Fields(0).AsString().trimmed();
        EXPECT_EQ(valeurs.join(','), a->second) << critere.libelle.toStdString();
    }
    EXPECT_EQ(listes, static_cast<int>(attendu.size()));
    // The selection combo's values.
    const struct {
        int type;
        const char* textes;
    } combos[] = {{seService, "AP - Activités pédagogiques"},
                  {seDomaine, "ENSEIG - Enseignement général"},
                  {seActivite, "13MAT - Matériel pédagogique"}};
    for (const auto& k : combos) {
        QStringList textes;
        for (const auto& v : dm.RemplirValeursSelection(k.type)) textes << v.texte;
        EXPECT_EQ(textes.join('|'), QString::fromUtf8(k.textes)) << k.type;
    }
    QStringList fournisseurs;
    for (const auto& v : dm.RemplirValeursSelection(seFournisseur)) fournisseurs << v.texte;
    EXPECT_EQ(fournisseurs, QStringList{fournisseurB001});
    // Unrestricted, the supplier lists keep every supplier working with the establishment.
    dm.SetRestrictions(0, 0, 0, false);
    // Two suppliers now, where the restricted user had one: the first result came from the
    // restriction and not from a base with a single supplier.
    EXPECT_EQ(dm.RemplirValeursSelection(seFournisseur).size(), 2u);
}

TEST_F(Engagements, TheMarketClauseCountsEachLineOnceAndBindsItsValues) {
    base().Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, MARCHE) VALUES "
                   "(1, '0750001A', 'M1', 1, 'O'), (2, '0750001A', 'M2', 1, 'O'), (3, '0750001A', 'M3', 1, 'N')");
    // The lines make 150 for M1, 80 for M2 and 30 for M3, the last being outside public
    // procurement and without a split.
    base().Execute("INSERT INTO ENGAGEMENT_IMPUTE VALUES (1, 1, 100, 100), (1, 2, 50, 50), (2, 1, 80, 80), (3, 1, 30, 30)");
    base().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                   "PROCEDURE_ACHAT_ID) VALUES (2, '0750001A', 2, 2)");
    // M1 has two split rows on FOUR1 (on and off the forecast), M2 one on ENTR1.
    base().Execute("INSERT INTO ENGAGEMENT_SUR_MARCHE (ENGAGEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
                   "(1, 1, 'O', 90), (1, 1, 'N', 60), (2, 2, 'N', 80)");
    Poste poste;
    const CritereList criteres = poste.dm->CriteresEngagements();
    ASSERT_EQ(criteres.size(), 10u);
    // The ce constants are used as positions in this list. Checking the size and one label guards
    // against a criterion inserted or moved, which would make the conditions below apply to
    // another column.
    ASSERT_EQ(criteres[ceRubriqueMarche].libelle, QStringLiteral("Rubriques marché"));
    const struct {
        const char* cas;
        ConditionList conditions;
        // The market amount is empty when no condition bears on the market, as for the amount from
        // 100. "Not FOUR1" keeps M2 alone: M1 has all its split on that heading, and M3 has none
        // at all. The lower-case m finds the numbers in M, so that comparison ignores case.
        const char* attendu;  // number:amount:market amount
    } cas[] = {
        {"heading FOUR1", {{ceRubriqueMarche, opEgal, "FOUR1", {}}}, "M1:150.00:150.00"},
        {"heading FOUR1 and procedure MAPA", {{ceRubriqueMarche, opEgal, "FOUR1", {}}, {ceProcedureAchat, opEgal, "MAPA", {}}},
         "M1:150.00:150.00"},
        {"procedure AO", {{ceProcedureAchat, opEgal, "AO", {}}}, "M2:80.00:80.00"},
        {"heading not FOUR1", {{ceRubriqueMarche, opDifferent, "FOUR1", {}}}, "M2:80.00:80.00"},
        {"amount from 100", {{ceMontant, opDepuis, "100", {}}}, "M1:150.00:"},
        {"a value that tries to be SQL", {{ceRubriqueMarche, opEgal, "FOUR1' OR '1'='1", {}}}, ""},
        {"number starting with M", {{ceNumero, opCommencePar, "m", {}}, {ceRubriqueMarche, opCommencePar, "ENT", {}}},
         "M2:80.00:80.00"},
    };
    for (const auto& c : cas) {
        TSelectionEngagements sel;
        sel.type = seAvancee;
        sel.tri = teNumero;
        sel.conditions = c.conditions;
        for (const auto& cond : c.conditions) {
            // A value with a quote must reach the base as a parameter, so its text may not appear
            // in the query. The case also expects an empty list, since no heading has that code.
            if (cond.valeur1.contains(QLatin1Char('\''))) {
                EXPECT_FALSE(poste.dm->TexteRequeteGrilleVisu(sel).contains(cond.valeur1)) << c.cas;
            }
        }
        poste.dm->DefinirRequeteGrilleVisu(sel);
        poste.dm->tqGrilleVisu.Open();
        QStringList liste;
        for (poste.dm->tqGrilleVisu.First(); !poste.dm->tqGrilleVisu.Eof(); poste.dm->tqGrilleVisu.Next()) {
            const db::Field& mm = poste.dm->tqGrilleVisu.FieldByName("MONTANTMARCHE");
            liste << poste.dm->tqGrilleVisu.FieldByName("NUM_ENGAGEMENT").AsString() + ":" +
                         poste.dm->tqGrilleVisu.FieldByName("MONTANT").AsCurrency().toString(2) + ":" +
                         (mm.IsNull() ? QString() : mm.AsCurrency().toString(2));
        }
        EXPECT_EQ(liste.join(' '), QString::fromUtf8(c.attendu)) << c.cas;
        // The market print keeps the split rows that meet the conditions, the general one the lines.
        poste.dm->PreparerEdition(sel, ieMarche);
        poste.dm->tqEditionEng.Open();
        poste.dm->PreparerEdition(sel, ieGenerale);
        poste.dm->tqEditionEng.Open();
    }
    TSelectionEngagements sel;
    sel.type = seAvancee;
    // For the market print each split row is a line of its own: 60 off the forecast and 90 on it,
    // shown as NON and OUI. The total of 150 is repeated on both, and it must not be doubled by
    // the two budget lines.
    sel.conditions = {{ceRubriqueMarche, opEgal, "FOUR1", {}}};
    poste.dm->PreparerEdition(sel, ieMarche);
    poste.dm->tqEditionEng.Open();
    QStringList lignes;
    for (poste.dm->tqEditionEng.First(); !poste.dm->tqEditionEng.Eof(); poste.dm->tqEditionEng.Next())
        lignes << poste.dm->tqEditionEng.FieldByName("NUMEROENGAGEMENT").AsString() + ":" +
                      poste.dm->tqEditionEng.FieldByName("EPCP").AsString() + ":" +
                      poste.dm->tqEditionEng.FieldByName("MONTANTMARCHE").AsCurrency().toString(2) + ":" +
                      poste.dm->tqEditionEng.FieldByName("MTTOTAL").AsCurrency().toString(2);
    EXPECT_EQ(lignes.join(' '), QStringLiteral("M1:NON:60.00:150.00 M1:OUI:90.00:150.00"));
}

TEST_F(Engagements, ALineIsRefusedUntilItsCodesAndAmountAreGivenAndNewToTheCommitment) {
    TImputationList lignes(base());
    AjouterLigne(lignes, kLigne1, "100");
    AjouterLigne(lignes, kLigne2, "50");
    const struct {
        const char* cas;
        const char *service, *domaine, *activite, *montant;
        // Position of the line being changed, or -1 for a new one. It is left out of the search
        // for duplicates: the first line may keep its codes, but cannot take 12SOR from the
        // second, and a new line cannot take 13LAB from the first.
        int indexEdite;
        const char* message;
    } cas[] = {
        {"no service", "", "PEDA", "13LAB", "10", -1, "Vous devez sélectionner un service"},
        {"no domain", "AP", "", "13LAB", "10", -1, "Vous devez sélectionner un domaine"},
        {"no activity", "AP", "PEDA", "", "10", -1, "Vous devez sélectionner une activité"},
        {"zero amount", "AP", "PEDA", "13LAB", "0", -1, "Le montant doit être strictement positif"},
        {"negative amount", "AP", "EPS", "13EPS", "-5", -1, "Le montant doit être strictement positif"},
        {"the codes of another line", "AP", "PEDA", "12SOR", "10", 0, "Cette ligne d'imputation existe déjà"},
        {"a new line with the codes of the first", "AP", "PEDA", "13LAB", "10", -1, "Cette ligne d'imputation existe déjà"},
        {"the line itself, changed", "AP", "PEDA", "13LAB", "10", 0, ""},
        {"new codes", "AP", "EPS", "13EPS", "10", -1, ""},
    };
    for (const auto& c : cas) {
        LigneAControler l;
        l.codeService = QString::fromLatin1(c.service);
        l.codeDomaine = QString::fromLatin1(c.domaine);
        l.codeActivite = QString::fromLatin1(c.activite);
        l.montant = Euros(c.montant);
        // Only the list, the codes and the amount are given. The credit check is not asked for
        // here, so new codes are accepted with no credit mentioned.
        l.lignes = &lignes;
        l.indexEdite = c.indexEdite;
        EXPECT_EQ(ControlerLigne(l).message, QString::fromUtf8(c.message)) << c.cas;
    }
    // A new line proposes what the lines leave of the commitment's amount.
    EXPECT_EQ(MontantPropose(Euros("200"), lignes), Euros("50"));
    EXPECT_EQ(MontantPropose(Euros("120"), lignes), Currency());
}

TEST_F(Engagements, ALineOverTheBudgetLinesCreditIsAnOverrunAfterTheOtherChecks) {
    TImputationList lignes(base());
    AjouterLigne(lignes, kLigne1, "100");
    const struct {
        const char* cas;
        const char *activite, *montant, *disponible;
        const char* message;
        // True only when the overrun is the reason for the refusal, so the caller can offer a user
        // who is allowed to exceed the credit the choice to go on. A duplicate of 500 over a
        // credit of 80 leaves it false, because that fault cannot be waived.
        bool depassement;
        // The amount less the credit: 80.01 - 80 gives 0.01, and using exactly 80 of 80 is no
        // overrun. A zero amount against a credit of -5 would exceed it by 5, but the check for a
        // positive amount comes first and this stays at zero.
        const char* montantDepassement;  // what a user allowed to go past it is told
    } cas[] = {
        {"within the credit", "13EPS", "80", "80", "", false, "0"},
        {"a cent over", "13EPS", "80.01", "80", "Dépassement des crédits disponibles", true, "0.01"},
        {"no credit left", "13EPS", "1", "0", "Dépassement des crédits disponibles", true, "1"},
        {"a duplicate over the credit", "13LAB", "500", "80", "Cette ligne d'imputation existe déjà", false, "0"},
        {"an amount of zero over no credit", "13EPS", "0", "-5", "Le montant doit être strictement positif", false, "0"},
    };
    for (const auto& c : cas) {
        LigneAControler l;
        l.codeService = QStringLiteral("AP");
        l.codeDomaine = QStringLiteral("PEDA");
        l.codeActivite = QString::fromLatin1(c.activite);
        l.montant = Euros(c.montant);
        l.disponible = Euros(c.disponible);
        // Asks for the comparison with disponible, which the previous test leaves out. It is the
        // last check made, after the codes, the amount and the duplicates.
        l.controlerCredit = true;
        l.lignes = &lignes;
        const ControleEngagement k = ControlerLigne(l);
        EXPECT_EQ(k.message, QString::fromUtf8(c.message)) << c.cas;
        EXPECT_EQ(k.depassement, c.depassement) << c.cas;
        EXPECT_EQ(k.montantDepassement, Euros(c.montantDepassement)) << c.cas;
    }
}
