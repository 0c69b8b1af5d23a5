// Receipts and their lines: the realised amount of the receivables over every way a line changes,
// the refusals of the save and of the line window's amount check, numbering, and two users at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "db/testing/books_balanced.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "ledrin/receipts/receipts.h"
#include "platform/db/statement.h"
#include "support_receipts.h"

using namespace receipts_test;
using qor::Currency;

using namespace qor::ledrin::receipts;

namespace {

// Takes whole euros only, so a test that needs decimals has to parse its amount from text instead.
Currency E(int euros) { return Currency::fromUnits(euros); }

// Builds a line that settles a receivable. The reference is left unset, so two lines built with
// the same arguments carry the same values, which the tests on re-entered lines rely on.
LigneEncaissement LigneCreance(long long creance, const char* numero, int montant) {
    LigneEncaissement l;
    l.SetCreanceID(creance);
    l.SetNumeroCreance(QString::fromLatin1(numero));
    l.SetCompteCGID(kCreances);
    l.SetMontant(E(montant));
    return l;
}

// Builds a line posted straight to an account: no receivable id is set, which is what tells it
// from a receivable line. Passing kBanque as the account makes it collide with the payment account
// that Saisie sets.
LigneEncaissement LigneCompte(int montant, long long compte = kLiaison) {
    LigneEncaissement l;
    l.SetCompteCGID(compte);
    l.SetReference(QStringLiteral("DON"));
    l.SetMontant(E(montant));
    return l;
}

// Fills the receipt's own fields. The amount is given separately from the lines, so a test can
// make the two disagree, and the id is left unset: callers that change a stored receipt set it
// themselves. The drawer is in lower case on purpose, since NumbersAndStoredValues expects DUPONT
// to be stored.
SaisieEncaissement Saisie(int montant) {
    SaisieEncaissement s;
    s.etablissementId = QString::fromLatin1(kCollege);
    s.compteId = kBanque;
    s.tireur = QStringLiteral("dupont");
    s.numeroCheque = QStringLiteral("1234567");
    s.montant = E(montant);
    return s;
}

// Gives each test a workstation, a receipts module on it, and two receivables of 100. Creer and
// Modifier go through the same Enregistrer as the tests that call it directly, and differ only in
// whether they pass loaded data.
class Encaissements : public ::testing::Test {
  public:
    // Runs after the members below are built, so the workstation exists before the base is
    // prepared. The tests depend on starting without receipts: several expect counts of 0 or 1 and
    // a first number of 1.
    void SetUp() override {
        PreparerBase();
        Creance(991101, "18CB200000010", 100);
        Creance(991102, "18CB200000020", 100);
    }
    Poste poste;
    // Must stay declared after poste: members are initialised in declaration order and this one is
    // built from *poste.dm.
    TdmEncaissements dm{*poste.dm, College()};

    // Saves a new receipt of these lines; its id.
    std::int64_t Creer(std::vector<LigneEncaissement> lignes) {
        EditionLignes e;
        for (auto& l : lignes) e.Ajouter(l);
        // The receipt's amount is taken from the lines' total so that the two agree. The cast to
        // int drops cents, so lines given here must add up to whole euros. The null last argument
        // marks a receipt that has never been stored.
        const auto r = dm.Enregistrer(Saisie(static_cast<int>(e.Total().toDouble())), e, nullptr);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns an id.
        EXPECT_TRUE(r.Ok()) << r.message << " " << r.texte.toStdString();
        return r.id;
    }
    // Loads a stored receipt, lets `changer` edit its lines, saves with the new total.
    Resultat Modifier(std::int64_t id, const std::function<void(EditionLignes&)>& changer) {
        // The id must be that of a stored receipt: the loaded data is dereferenced at the end, and
        // a failed EXPECT does not stop the function.
        auto charge = dm.RechercherDonneesDetail(id);
        EXPECT_TRUE(charge);
        EditionLignes e;
        e.Charger(dm.ListeLignesEncaissement(id));
        changer(e);
        // The total is read after `changer` has run, so the amount follows the edit. Adding 20 to
        // a receipt of 40 saves it with 60. The result is returned unchecked, which lets callers
        // test refusals too.
        SaisieEncaissement s = Saisie(static_cast<int>(e.Total().toDouble()));
        s.id = id;
        return dm.Enregistrer(s, e, &*charge);
    }
};

// Copies the number, reference and account, but neither the receivable id nor the amount. A
// re-entered line can then differ from the removed one by its amount alone.
void MemeReference(LigneEncaissement& l, const LigneEncaissement& de) {
    l.SetNumeroCreance(de.NumeroCreance());
    l.SetReference(de.REFERENCE());
    l.SetCompteCGID(de.COMPTE_CG_ID());
}

}  // namespace

// After every way a line can change, each receivable's realised amount is what its stored lines count.
TEST_F(Encaissements, RealisedAmountFollowsTheLinesOverEveryPath) {
    // One step of a chain. The steps share a database, and the first five edit the same receipt,
    // so their order matters and a failed step usually upsets those after it.
    struct Cas {
        const char* nom;
        std::function<void(Encaissements&, std::int64_t)> etape;
        long long a, b;  // the realised amounts expected after the step
    };
    // Starting from 40 on A (991101) and 0 on B (991102), the pairs run 40/20, 70/20, 10/20, 0/80,
    // 0/0, 0/0 and 25/0. The last two steps ignore the id they are given and create their own
    // receipt.
    const Cas cas[] = {
        {"line added", [](Encaissements& t, std::int64_t id) {
             EXPECT_TRUE(t.Modifier(id, [](EditionLignes& e) { e.Ajouter(LigneCreance(991102, "18CB200000020", 20)); }).Ok());
         }, 40, 20},
        {"raised", [](Encaissements& t, std::int64_t id) {
             EXPECT_TRUE(t.Modifier(id, [](EditionLignes& e) {
                 // The line is copied, changed and handed back through Modifier rather than
                 // altered in place, so the edit passes through the list's own method. Index 0 is
                 // the line on A, the first one stored.
                 LigneEncaissement l = e.lignes[0];
                 l.SetMontant(E(70));
                 e.Modifier(0, l);
             }).Ok());
         }, 70, 20},
        {"lowered", [](Encaissements& t, std::int64_t id) {
             EXPECT_TRUE(t.Modifier(id, [](EditionLignes& e) {
                 LigneEncaissement l = e.lignes[0];
                 l.SetMontant(E(10));
                 e.Modifier(0, l);
             }).Ok());
         }, 10, 20},
        {"moved to another receivable", [](Encaissements& t, std::int64_t id) {
             EXPECT_TRUE(t.Modifier(id, [](EditionLignes& e) {
                 // Removing index 1 first leaves the other line at index 0. On saving, A gives
                 // back its 10 and B gives back 20 before taking 80, hence 0/80.
                 e.Supprimer(1);  // the line on B goes, the one on A moves to B
                 LigneEncaissement l = LigneCreance(991102, "18CB200000020", 80);
                 e.Modifier(0, l);
             }).Ok());
         }, 0, 80},
        {"removed", [](Encaissements& t, std::int64_t id) {
             EXPECT_TRUE(t.Modifier(id, [](EditionLignes& e) {
                 // The account line of 5 keeps the receipt from becoming empty: a receipt with no
                 // lines and an amount of 0 is refused with 161, as RefusalsWriteNothing shows.
                 e.Ajouter(LigneCompte(5));
                 e.Supprimer(0);
             }).Ok());
         }, 0, 0},
        {"receipt deleted", [](Encaissements& t, std::int64_t) {
             // Mixes a receivable line with an account line, so the deletion has to give back the
             // 30 on A while also removing a line that settles nothing.
             const auto id = t.Creer({LigneCreance(991101, "18CB200000010", 30), LigneCompte(4)});
             EXPECT_EQ(Realise(991101), 30);
             EXPECT_EQ(t.dm.ControlerSuppression(id), 0);
             EXPECT_TRUE(t.dm.Supprimer(id).Ok());
         }, 0, 0},
        {"cancelled version", [](Encaissements& t, std::int64_t) {
             // The receipt is worth 30, of which 25 stays counted on A to the end of the step,
             // because neither the refused change nor the refused deletion may take it back.
             const auto id = t.Creer({LigneCreance(991101, "18CB200000010", 25), LigneCompte(5)});
             Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE CREANCE_ID = 991101"));
             // The line on the cancelled receivable is neither rewritten nor counted again.
             EXPECT_TRUE(t.Modifier(id, [](EditionLignes& e) {
                 // Only the account line changes, from 5 to 10, so the save succeeds with a total
                 // of 35 although the other line's receivable is cancelled.
                 LigneEncaissement c = e.lignes[1];
                 c.SetMontant(E(10));
                 e.Modifier(1, c);
             }).Ok());
             // Changing it now is refused: its receivable was cancelled after the line was loaded.
             const auto refus = t.Modifier(id, [](EditionLignes& e) {
                 // Here the receivable line itself goes from 25 to 20 while the account line goes
                 // from 10 to 15. The total stays at 35, so the refusal can only come from the
                 // lines and not from the receipt's amount.
                 LigneEncaissement l = e.lignes[0];
                 l.SetMontant(E(20));
                 e.Modifier(0, l);
                 LigneEncaissement c = e.lignes[1];
                 c.SetMontant(E(15));
                 e.Modifier(1, c);
             });
             EXPECT_EQ(refus.texte, QString::fromUtf8("La créance 18CB200000010 a été annulée."));
             // Deleting the receipt would also change what the cancelled receivable has realised,
             // so it is refused too, this time by message number.
             EXPECT_EQ(t.dm.Supprimer(id).message, 273);
         }, 25, 0},
    };
    // The receipt the first five steps work on. It is checked before the loop so that the chain
    // starts from a known 40.
    const auto id = Creer({LigneCreance(991101, "18CB200000010", 40)});
    EXPECT_EQ(Realise(991101), 40);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        c.etape(*this, id);
        EXPECT_EQ(Realise(991101), c.a);
        EXPECT_EQ(Realise(991102), c.b);
        // The figures above are held against the case table; these two hold the stored amount
        // against the lines themselves, so a drift between the two shows even if the table were
        // edited wrongly.
        EXPECT_EQ(Realise(991101), Compte(991101));
        EXPECT_EQ(Realise(991102), Compte(991102));
    }
}

// The line window's amount check, as the user meets it.
TEST(LigneMontant, AmountCheck) {
    // The check is called directly on a filled structure, with no database. An expected message of
    // 0 means the amount is accepted.
    struct Cas {
        const char* nom;
        ControleMontantLigne c;
        int message;
    };
    // Describes a line being created. With `avec` false the line is on an account, and what is
    // left to realise plays no part: only what is left to distribute limits it.
    auto creation = [](int montant, int reste, int distribuer, bool avec = true) {
        ControleMontantLigne c;
        c.avecCreance = avec;
        c.montant = E(montant);
        c.resteARealiser = E(reste);
        c.resteADistribuer = E(distribuer);
        return c;
    };
    // Describes a line being changed. `ligne` and `affecte` are what it already holds, and
    // `stocke` says whether the document is already saved, which decides if that earlier amount
    // counts in the line's favour.
    auto modification = [](int montant, int ligne, int affecte, int reste, int distribuer, bool stocke) {
        ControleMontantLigne c;
        c.modification = true;
        c.documentStocke = stocke;
        c.avecCreance = true;
        c.montant = E(montant);
        c.montantLigne = E(ligne);
        c.montantAffecte = E(affecte);
        c.resteARealiser = E(reste);
        c.resteADistribuer = E(distribuer);
        return c;
    };
    // The amount of 10 fits both limits of 50, so 342 can only come from the missing choice.
    ControleMontantLigne sansChoix = creation(10, 50, 50);
    sansChoix.creanceChoisie = false;
    // For a stored line only the increase is measured. From 50 to 60 adds 10, which fits 10 left
    // to realise; 61 adds 11 and gives 377; 60 with 5 left to distribute gives 151. In a new
    // document the same 60 is compared whole with the 50 left to realise, so it gives 377 although
    // the increase is only 10.
    const Cas cas[] = {
        {"receipt of 100, first line of 60", creation(60, 100, 100, false), 0},
        {"then 50 over the 40 left", creation(50, 100, 40, false), 151},
        {"then the 40 left", creation(40, 100, 40, false), 0},
        {"30 to realise, 40 to distribute: 30", creation(30, 30, 40), 0},
        {"35 over the 30 to realise", creation(35, 30, 40), 377},
        {"no receivable chosen", sansChoix, 342},
        {"nothing", creation(0, 30, 40), 161},
        {"stored line of 50 lowered to 40", modification(40, 50, 50, 0, 0, true), 0},
        {"raised to 60 with 10 to realise", modification(60, 50, 50, 10, 10, true), 0},
        {"raised to 61 with 10 to realise", modification(61, 50, 50, 10, 11, true), 377},
        {"raised past what is left to distribute", modification(60, 50, 50, 20, 5, true), 151},
        {"new document: the whole amount against the rest", modification(60, 50, 50, 50, 10, false), 377},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(ControlerMontantLigne(c.c), c.message);
    }
}

TEST(LigneMontant, ExternalRevenueRule) {
    // `etat` is the box's state before the rule is applied; `coche` and `modifiable` are the state
    // expected afterwards and whether the user may still change it.
    struct Cas {
        const char* origine;
        const char* ordre;
        bool etat;
        bool coche, modifiable;
    };
    // Where the rule forces the box, `etat` is the opposite of the result, so a rule that merely
    // kept the state would fail. Origin 4 forces it on whatever the order says, origin 2 follows O
    // or N, and origins 1, 3 and 5 force it off. Origin 2 with an empty order keeps the state and
    // leaves the box open, hence its two rows.
    const Cas cas[] = {{"4", "", false, true, false}, {"4", "N", false, true, false}, {"2", "O", false, true, false},
                       {"2", "N", true, false, false}, {"1", "", true, false, false}, {"3", "", true, false, false},
                       {"5", "O", true, false, false}, {"2", "", true, true, true},   {"2", "", false, false, true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.origine) + "/" + c.ordre);
        const auto r = RegleRecetteExterne(QString::fromLatin1(c.origine), QString::fromLatin1(c.ordre), c.etat);
        EXPECT_EQ(r.coche, c.coche);
        EXPECT_EQ(r.modifiable, c.modifiable);
    }
}

// An earlier year's external revenue cannot be changed while the later year's stands in the list.
TEST(LigneMontant, MoreRecentReceivable) {
    EditionLignes e;
    // The empty string stands for an account line, which has no number to compare. The lines go
    // straight into the list, in an order where the later year comes after the earlier one.
    for (const char* n : {"12CB400000010", "", "13CB400000010", "13CB200000020", "12CB400000030"}) {
        LigneEncaissement l = n[0] ? LigneCreance(1, n, 1) : LigneCompte(1);
        e.lignes.push_back(l);
    }
    // Only 12CB400000010 has a later counterpart, 13CB400000010, equal to it after the two leading
    // digits. 12CB400000030 stays free because no 13CB400000030 is listed: a later year alone is
    // not enough.
    const bool attendu[] = {true, false, false, false, false};
    for (std::size_t i = 0; i < e.lignes.size(); ++i) EXPECT_EQ(e.ExisteCreancePlusRecente(i), attendu[i]) << i;
}

TEST_F(Encaissements, RefusalsWriteNothing) {
    // These two exist for single cases below: the first is already fully realised, so even 1 is
    // too much, and the second is on the same account as the payment.
    Creance(991103, "18CB200000030", 100, 100);
    Creance(991104, "18CB200000040", 100, 0, kBanque);
    // A refusal answers either with a message number or with a text. Where a text is expected the
    // number is 0, so both are compared in each case.
    struct Cas {
        const char* nom;
        std::vector<LigneEncaissement> lignes;
        int montant;
        int message;
        QString texte;
    };
    // Each case breaks one rule and keeps the amounts consistent otherwise: 30 and 20 on one
    // receivable do add up to the 50 entered, and 101 is matched by a receipt of 101. Only the
    // second case has a receipt, of 40, that differs from its lines, of 30.
    const Cas cas[] = {
        {"two lines on one receivable", {LigneCreance(991101, "18CB200000010", 30), LigneCreance(991101, "18CB200000010", 20)},
         50, 279, {}},
        {"lines below the amount", {LigneCreance(991101, "18CB200000010", 30)}, 40, 313, {}},
        {"nothing", {}, 0, 161, {}},
        {"account line on the payment account", {LigneCompte(10, kBanque)}, 10, 174, {}},
        {"over what is left", {LigneCreance(991101, "18CB200000010", 101)}, 101, 0,
         QString::fromUtf8("Dépassement du reste à réaliser de la créance 18CB200000010")},
        {"fully realised", {LigneCreance(991103, "18CB200000030", 1)}, 1, 0,
         QString::fromUtf8("Dépassement du reste à réaliser de la créance 18CB200000030")},
        {"receivable on the payment account", {LigneCreance(991104, "18CB200000040", 1)}, 1, 0,
         QString::fromUtf8("Le compte de la créance 18CB200000040 est identique au compte de l'encaissement.")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EditionLignes e;
        // The lines are put in the list directly, without Ajouter, so the save meets them exactly
        // as written, the duplicate included.
        for (const auto& l : c.lignes) e.lignes.push_back(l);
        const auto r = dm.Enregistrer(Saisie(c.montant), e, nullptr);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.texte, c.texte);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES")), 0);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS")), 0);
        EXPECT_EQ(Realise(991101), 0);
        // A refused save must also end its transaction; left open, it would carry over into the
        // next case on the same connection.
        EXPECT_EQ(poste.dm->InTransaction(), false);
    }
    // Amounts beyond the year's decimals, the receipt's and its line's.
    EditionLignes e;
    LigneEncaissement l = LigneCreance(991101, "18CB200000010", 10);
    // 9.995 has three decimals where the year admits two. The receipt takes the same amount as its
    // line, so the refusal is not about a difference between them.
    l.SetMontant(*Currency::parse(QStringLiteral("9.995")));
    e.lignes.push_back(l);
    auto s = Saisie(10);
    s.montant = l.MONTANT();
    EXPECT_EQ(dm.Enregistrer(s, e, nullptr).texte,
              QString::fromUtf8("Montant : « 9.995 » a plus de décimales que l'exercice n'en admet (2)."));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES")), 0);
    EXPECT_EQ(poste.dm->InTransaction(), false);
}

// A stored line removed, then entered again on its receivable, keeps its row; a fully realised
// receivable takes its own line back unchanged or lowered, never raised.
TEST_F(Encaissements, LineEnteredAgainKeepsItsRow) {
    // The receivable is settled in full, so nothing is left to realise except what its own line
    // gives back.
    const auto id = Creer({LigneCreance(991101, "18CB200000010", 100)});
    const auto ligne = Entier(QStringLiteral("SELECT LIGNE_ENCAISSEMENT_ID FROM LIGNES_ENCAISSEMENTS"));
    // Allowed up to the line's own 100, the re-entered 101 goes one over and is refused.
    auto raised = Modifier(id, [](EditionLignes& e) {
        LigneEncaissement l = e.lignes[0];
        e.Supprimer(0);
        LigneEncaissement n = LigneCreance(991101, "18CB200000010", 101);
        MemeReference(n, l);
        e.Ajouter(n);
        // An empty deletion list shows that the new line has taken the removed one's place. ASSERT
        // leaves only the lambda here, so Modifier would still go on to save.
        ASSERT_TRUE(e.aSupprimer.empty());
    });
    EXPECT_EQ(raised.texte, QString::fromUtf8("Dépassement du reste à réaliser de la créance 18CB200000010"));
    // Modifier reloads the receipt, so this edit starts again from the stored 100 and not from the
    // refused 101.
    EXPECT_TRUE(Modifier(id, [](EditionLignes& e) {
        e.Supprimer(0);
        e.Ajouter(LigneCreance(991101, "18CB200000010", 90));
    }).Ok());
    // The same row id as before means the row was updated, not deleted and inserted again. The
    // query needs no condition because the table holds a single line.
    EXPECT_EQ(Entier(QStringLiteral("SELECT LIGNE_ENCAISSEMENT_ID FROM LIGNES_ENCAISSEMENTS")), ligne);
    EXPECT_EQ(Realise(991101), 90);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS")), 1);
}

// A stored line on an account removed, then a line on an account entered, takes the stored row over
// with the new values.
TEST_F(Encaissements, AccountLineEnteredAgainKeepsItsRow) {
    const auto id = Creer({LigneCompte(7)});
    const auto ligne = Entier(QStringLiteral("SELECT LIGNE_ENCAISSEMENT_ID FROM LIGNES_ENCAISSEMENTS"));
    EXPECT_TRUE(Modifier(id, [](EditionLignes& e) {
        e.Supprimer(0);
        // The amount stays at 7 and only the reference differs, so that difference alone has to be
        // enough to have the row rewritten.
        LigneEncaissement n = LigneCompte(7);
        n.SetReference(QStringLiteral("NOUVELLE"));
        e.Ajouter(n);
        ASSERT_TRUE(e.aSupprimer.empty());
        // The line was built from nothing, yet it counts as modified rather than new, because it
        // now stands for the stored row.
        EXPECT_EQ(e.lignes[0].Etat(), qor::isModified);
    }).Ok());
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(LIGNE_ENCAISSEMENT_ID, ' ', REFERENCE) FROM LIGNES_ENCAISSEMENTS")),
              QStringLiteral("%1 NOUVELLE").arg(ligne));
}

TEST_F(Encaissements, NumbersAndStoredValues) {
    // Numbering starts at 1 on the empty table and does not depend on whether the lines settle
    // receivables or accounts.
    const auto un = Creer({LigneCreance(991101, "18CB200000010", 10)});
    const auto deux = Creer({LigneCompte(7)});
    EXPECT_EQ(Entier(QStringLiteral("SELECT NUMERO FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = %1").arg(un)), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT NUMERO FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = %1").arg(deux)), 2);
    EXPECT_TRUE(Modifier(un, [](EditionLignes& e) { e.Ajouter(LigneCompte(3)); }).Ok());
    // After the change the receipt keeps number 1, its amount is 10 + 3 = 13, and the drawer
    // entered as dupont is stored in capitals. COALESCE turns a null bank branch into the word
    // null, since CONCAT with a null would return null as a whole.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NUMERO, ' ', TIREUR, ' ', MONTANT, ' ', BORDEREAU, ' ', DATE_SAISIE, ' ', "
                                   "COALESCE(AGENCE_BANCAIRE_ID, 'null')) FROM ENCAISSEMENTS_COMPTABLES WHERE "
                                   "ENCAISSEMENT_COMPTABLE_ID = %1").arg(un)),
              "1 DUPONT 13.0000 N 2018-06-15 null");
    // A line loaded and saved unchanged is not rewritten; one whose reference changed is.
    auto lignes = dm.ListeLignesEncaissement(un);
    // ASSERT, because the lines below are read by index.
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0].Etat(), qor::isUnchanged);
    lignes[1].SetReference(QStringLiteral("AUTRE"));
    EXPECT_EQ(lignes[1].Etat(), qor::isModified);
}

// The list keeps to the pending receipts of the user's establishments, filtered and sorted.
TEST_F(Encaissements, ListSelectionsAndEstablishments) {
    Creer({LigneCreance(991101, "18CB200000010", 10)});
    const auto b = Creer({LigneCompte(20)});
    // Gives the second receipt a drawer and a cheque number of its own, so the text filters can
    // tell it from the first.
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET TIREUR = 'MARTIN', NUMERO_CHEQUE = '99' WHERE "
                       "ENCAISSEMENT_COMPTABLE_ID = %1").arg(b));
    Creer({LigneCompte(30)});
    // Validating the third receipt takes it out of the pending ones, so 3 must not appear in any
    // expected list.
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET DATE_VALIDATION = '2018-06-15' WHERE NUMERO = 3"));
    struct Cas {
        FiltreEncaissements f;
        const char* numeros;
    };
    // The sort and the establishments default to 0 and to an empty list, with which both pending
    // receipts are shown.
    auto f = [](int sel, const char* texte, int tri = 0, QStringList etabs = {}) {
        FiltreEncaissements r;
        r.selection = sel;
        r.texte = QString::fromUtf8(texte);
        r.tri = tri;
        r.etablissementsUtilisateur = etabs;
        return r;
    };
    // Lower-case martin finds MARTIN, and 10,00 with a decimal comma finds the receipt of 10. An
    // empty text filters nothing, but dix, which is no amount, gives an empty list rather than an
    // unfiltered one. The receipts belong to 0750002B, so a user limited to 0750001A sees none.
    const Cas cas[] = {{f(0, ""), "1,2"},           {f(2, "martin"), "2"}, {f(3, "10,00"), "1"}, {f(3, ""), "1,2"}, {f(3, "dix"), ""},
                       {f(5, "99"), "2"},           {f(4, "0750002B"), "1,2"}, {f(2, "", 2), "1,2"},
                       {f(0, "", 0, {QStringLiteral("0750001A")}), ""}, {f(0, "", 0, {QStringLiteral("0750002B")}), "1,2"}};
    for (const Cas& c : cas) {
        // The query has to be set before it is fetched. The same dataset serves all the cases, so
        // each one replaces the previous selection.
        dm.DefinirRequeteGrilleVisu(c.f);
        dm.qrGrilleVisu.FetchAll();
        QStringList n;
        for (dm.qrGrilleVisu.First(); !dm.qrGrilleVisu.Eof(); dm.qrGrilleVisu.Next())
            n << dm.qrGrilleVisu.FieldByName(QStringLiteral("NUMERO")).AsString();
        EXPECT_EQ(n.join(QLatin1Char(',')), QString::fromLatin1(c.numeros)) << c.f.selection << " " << c.f.texte.toStdString();
    }
}

// Two users create a receipt at once: the second meets the first's number and takes the next.
TEST_F(Encaissements, TwoUsersCreateAtOnce) {
    // A second workstation with its own connection, without which the two saves would share one
    // transaction.
    Poste autre;
    TdmEncaissements deux(*autre.dm, College());
    Resultat r2;
    {
        qor::TransactionGuard trans(*poste.dm);
        // Number 1 is taken by a row that is not committed yet, so the other user cannot simply
        // read it and count on from there.
        qor::db::Run(poste.dm->MyConnection(), QStringLiteral(
            "INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, MONTANT) "
            "VALUES (991900, 1, 2, 991001, 5)"));
        std::thread t([&] {
            EditionLignes e;
            e.Ajouter(LigneCompte(8));
            r2 = deux.Enregistrer(Saisie(8), e, nullptr);
        });
        // Gives the thread time to run into the uncommitted row. Were it too slow, the test could
        // still pass, but without the two saves having overlapped.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The commit must come before the join: the other save may be waiting for this
        // transaction, and joining first would leave each waiting for the other.
        trans.Commit();
        t.join();
    }
    // r2 is written by the thread and read only after the join, so it needs no lock.
    EXPECT_TRUE(r2.Ok()) << r2.message;
    EXPECT_EQ(r2.numero, 2);
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM ENCAISSEMENTS_COMPTABLES")), "1,2");
}

// Six workstations create eight receipts each, all at once: every save is stored, each under a number
// of its own, none refused for another's number.
TEST_F(Encaissements, SixWorkstationsCreateReceiptsAtOnce) {
    constexpr int kPostes = 6, kRecus = 8;
    std::vector<std::unique_ptr<Poste>> postes;
    std::vector<std::unique_ptr<TdmEncaissements>> modules;
    // One workstation and one module per thread, so no connection is shared between threads. The
    // modules are declared after the workstations they refer to and are therefore destroyed before
    // them.
    for (int i = 0; i < kPostes; ++i) {
        postes.push_back(std::make_unique<Poste>());
        modules.push_back(std::make_unique<TdmEncaissements>(*postes.back()->dm, College()));
    }
    // Each thread writes only its own element, so the counters need no lock.
    std::vector<int> refus(kPostes, 0);
    // Holds the threads back until they have all been started, so that the saves really compete
    // instead of running one workstation after another.
    std::atomic<bool> depart{false};
    std::vector<std::thread> fils;
    for (int i = 0; i < kPostes; ++i)
        fils.emplace_back([&, i] {
            while (!depart) std::this_thread::yield();
            for (int k = 0; k < kRecus; ++k) {
                EditionLignes e;
                e.Ajouter(LigneCompte(1 + k));
                // Refusals are counted and checked after the join, which lets the message name the
                // workstation concerned.
                if (!modules[static_cast<std::size_t>(i)]->Enregistrer(Saisie(1 + k), e, nullptr).Ok())
                    ++refus[static_cast<std::size_t>(i)];
            }
        });
    depart = true;
    for (auto& f : fils) f.join();
    for (int i = 0; i < kPostes; ++i) EXPECT_EQ(refus[static_cast<std::size_t>(i)], 0) << "workstation " << i;
    // 6 × 8 = 48 receipts. With 48 distinct numbers between 1 and 48 there is neither a duplicate
    // nor a gap.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(COUNT(*), ' ', COUNT(DISTINCT NUMERO), ' ', MIN(NUMERO), ' ', MAX(NUMERO)) "
                                   "FROM ENCAISSEMENTS_COMPTABLES")),
              "48 48 1 48");
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// Two users settle one receivable at once: both amounts count.
TEST_F(Encaissements, TwoUsersSettleOneReceivable) {
    Poste autre;
    TdmEncaissements deux(*autre.dm, College());
    Resultat r2;
    {
        // The first user's save is done by hand, the receipt and then its lines, so that its
        // transaction can be kept open while the second user saves.
        qor::TransactionGuard trans(*poste.dm);
        EditionLignes e;
        e.Ajouter(LigneCreance(991101, "18CB200000010", 40));
        const auto id = poste.dm->GetNewId();
        qor::db::Run(poste.dm->MyConnection(), QStringLiteral(
            "INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, MONTANT) "
            "VALUES (:id, 50, 2, 991001, 40)"), {{QStringLiteral("id"), static_cast<long long>(id)}});
        // Checked before the thread starts: returning from the test with a thread not yet joined
        // would end the program.
        ASSERT_TRUE(EcrireLignesDocument(*poste.dm, false, id, kBanque, e).Ok());
        std::thread t([&] {
            EditionLignes e2;
            // 40 + 30 = 70 stays within the 100 of the receivable, so the second save must succeed
            // once the first is committed.
            e2.Ajouter(LigneCreance(991101, "18CB200000010", 30));
            r2 = deux.Enregistrer(Saisie(30), e2, nullptr);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        trans.Commit();
        t.join();
    }
    EXPECT_TRUE(r2.Ok()) << r2.message << r2.texte.toStdString();
    // A second save that worked from the amount it saw before the commit would leave 30 here
    // instead of 70.
    EXPECT_EQ(Realise(991101), 70);
    EXPECT_EQ(Compte(991101), 70);
}

// Both users change one receipt: the second is told it changed and writes nothing.
TEST_F(Encaissements, TwoUsersChangeOneReceipt) {
    const auto id = Creer({LigneCreance(991101, "18CB200000010", 40)});
    Poste autre;
    TdmEncaissements deux(*autre.dm, College());
    // Both users load the receipt before either saves, so each holds the same starting state.
    auto chargeUn = dm.RechercherDonneesDetail(id);
    EditionLignes un;
    un.Charger(dm.ListeLignesEncaissement(id));
    auto chargeDeux = deux.RechercherDonneesDetail(id);
    EditionLignes e2;
    e2.Charger(deux.ListeLignesEncaissement(id));
    LigneEncaissement l = e2.lignes[0];
    l.SetMontant(E(50));
    e2.Modifier(0, l);
    SaisieEncaissement s2 = Saisie(50);
    s2.id = id;
    // The second user saves first, which makes the data loaded by the other out of date. ASSERT,
    // because the refusal below means nothing if this save failed.
    ASSERT_TRUE(deux.Enregistrer(s2, e2, &*chargeDeux).Ok());
    LigneEncaissement l1 = un.lignes[0];
    l1.SetMontant(E(45));
    un.Modifier(0, l1);
    SaisieEncaissement s1 = Saisie(45);
    s1.id = id;
    // The amounts are valid in themselves, 45 on a receivable of 100, so 229 comes from the
    // outdated loaded data. The realised amount stays at the 50 saved first.
    EXPECT_EQ(dm.Enregistrer(s1, un, &*chargeUn).message, 229);
    EXPECT_EQ(Realise(991101), 50);
    EXPECT_EQ(Compte(991101), 50);
}

// One user prints a slip over a receipt the other is deleting: nothing changes.
TEST_F(Encaissements, SlipPrintedWhileDeleting) {
    const auto id = Creer({LigneCreance(991101, "18CB200000010", 40)});
    Poste autre;
    TdmEncaissements deux(*autre.dm, College());
    EXPECT_EQ(deux.ControlerSuppression(id), 0);  // the confirmation is open
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET TYPE_BORDEREAU = 'BANC', NUMERO_BORDEREAU = 1"));
    // The earlier check answered 0, yet the deletion tests the receipt again and refuses with 274.
    // Asking the check afresh now gives 277.
    EXPECT_EQ(deux.Supprimer(id).message, 274);
    EXPECT_EQ(deux.ControlerSuppression(id), 277);
    EXPECT_EQ(Realise(991101), 40);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS")), 1);
    // Printed or validated receipts cannot be saved either.
    auto charge = dm.RechercherDonneesDetail(id);
    EditionLignes e;
    e.Charger(dm.ListeLignesEncaissement(id));
    SaisieEncaissement s = Saisie(40);
    s.id = id;
    // Put on a printed slip since the window read it: 280, whatever else happened to it.
    EXPECT_EQ(dm.Enregistrer(s, e, &*charge).message, 280);
    // Validated and on a slip at once, the receipt still answers 280: the slip takes precedence.
    // Only when the slip's columns are cleared, below, does the validation show, as 276.
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET DATE_VALIDATION = '2018-06-15'"));
    EXPECT_EQ(dm.Enregistrer(s, e, &*charge).message, 280);
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET TYPE_BORDEREAU = NULL, NUMERO_BORDEREAU = NULL"));
    EXPECT_EQ(dm.Enregistrer(s, e, &*charge).message, 276);
    EXPECT_EQ(deux.ControlerSuppression(id), 276);
    Sql(QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS"));
    Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_COMPTABLES"));
    // For a receipt that no longer exists the deletion check answers 219, while the save has a
    // number of its own.
    EXPECT_EQ(deux.ControlerSuppression(id), 219);
    // Deleted since the window read it: 281.
    EXPECT_EQ(dm.Enregistrer(s, e, &*charge).message, 281);
}

TEST_F(Encaissements, PaymentAccountsAndSlipKind) {
    // Starts at 0 so that the 2 expected below can only have been filled in by the call.
    int etab = 0;
    const auto comptes = dm.RechercherComptesDetail(QString::fromLatin1(kCollege), &etab);
    ASSERT_EQ(comptes.size(), 2u);
    EXPECT_EQ(comptes[0].numero, "5151");
    EXPECT_EQ(comptes[1].numero, "5311");
    EXPECT_EQ(etab, 2);
    // An empty result means the account has no cheque slip, as with kCaisse; value_or lets a
    // missing kind fail the comparison instead of being dereferenced.
    EXPECT_EQ(dm.ControlerCompteBordereauCheque(kBanque).value_or(QString()), "BANC");
    EXPECT_FALSE(dm.ControlerCompteBordereauCheque(kCaisse));
}

// A user without read-write access to the receipts writes nothing, whatever the window let through.
TEST_F(Encaissements, WritesCheckTheAccessAgain) {
    // Created with the usual rights, so that there is a receipt the user without access could try
    // to delete.
    const auto id = Creer({LigneCreance(991101, "18CB200000010", 10)});
    // The context keeps a pointer to this user, so it has to outlive the module built from that
    // context.
    qor::TUser lecteur(7, QStringLiteral("lecteur"));  // no right loaded: no access
    qor::SessionContext ctx = College();
    ctx.user = &lecteur;
    TdmEncaissements sansDroit(*poste.dm, ctx);
    EditionLignes e;
    e.Ajouter(LigneCompte(5));
    EXPECT_EQ(sansDroit.Enregistrer(Saisie(5), e, nullptr).message, 249);
    EXPECT_EQ(sansDroit.Supprimer(id).message, 249);
    // The one receipt is the one created at the start, so neither the refused save nor the refused
    // deletion left a trace.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES")), 1);
    EXPECT_EQ(Realise(991101), 10);
}

// A read the server fails is logged with its own text followed by the server's words, tagged with
// its operation, and reaches the window; a save and a deletion the server fails are logged with
// theirs and answered with 240, nothing written.
TEST_F(Encaissements, ServerFailuresAreLoggedAndAnswered) {
    const auto id = Creer({LigneCreance(991101, "18CB200000010", 40)});
    struct Ligne {
        char niveau;
        QString texte, tag;
    };
    std::vector<Ligne> log;
    poste.dm->SetLog([&](char n, const QString& t, const QString& tag) { log.push_back({n, t, tag}); });
    // Looks for an entry that begins with the operation's own text and ends with the words the
    // trigger raises, so both halves must be in the same entry. The doubled spaces in the expected
    // texts are part of the comparison.
    const auto journalise = [&](char niveau, const char* texte, const char* tag) {
        return std::any_of(log.begin(), log.end(), [&](const Ligne& l) {
            return l.niveau == niveau && l.tag == QLatin1String(tag) && l.texte.startsWith(QString::fromUtf8(texte)) &&
                   l.texte.endsWith(QStringLiteral("panne du serveur"));
        });
    };
    // A separate connection changes the tables and triggers, because in MySQL such statements
    // commit the transaction of the connection they run on.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute("USE `" + qor::testing::TestDatabase::Instance().AppParams().database + "`");
    // `quand` gives the moment and the table, and SIGNAL makes the statement fail with a known
    // text. The trigger's name is fixed, so it has to be dropped before the next one is created.
    const auto panne = [&](const char* quand) {
        admin->Execute(QStringLiteral("CREATE TRIGGER ZZ_PANNE %1 FOR EACH ROW SIGNAL SQLSTATE '45000' "
                                      "SET MESSAGE_TEXT = 'panne du serveur'")
                           .arg(QLatin1String(quand)));
    };

    // A table the reads need is missing.
    admin->Execute(QStringLiteral("RENAME TABLE VILLES_BANCAIRES TO ZZ_VILLES_BANCAIRES"));
    EXPECT_ANY_THROW(dm.RechercherVillesBancaires());
    EXPECT_ANY_THROW(dm.RechercherDonneesDetail(id));
    // The table gets its name back before anything is checked, as the rest of the test still loads
    // and saves receipts.
    admin->Execute(QStringLiteral("RENAME TABLE ZZ_VILLES_BANCAIRES TO VILLES_BANCAIRES"));
    for (const auto& [tag, texte] : std::vector<std::pair<const char*, const char*>>{
             {"TdmEncaissements.RechercherVillesBancaires",
              "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour l'alimentation "
              "de la liste des villes bancaires."},
             {"TdmEncaissements.RechercherDonneesDetail",
              "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour l'alimentation "
              "de l'écran de détail des encaissements"}}) {
        // The server words a missing table in its own way, so the test asks only that something
        // follows the operation's text.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const Ligne& l) {
            return l.niveau == 'I' && l.tag == QLatin1String(tag) && l.texte.startsWith(QString::fromUtf8(texte)) &&
                   l.texte.size() > QString::fromUtf8(texte).size();
        })) << tag;
    }

    // The save: a new receipt whose line the server refuses leaves nothing behind.
    panne("BEFORE INSERT ON LIGNES_ENCAISSEMENTS");
    EditionLignes e;
    e.Ajouter(LigneCreance(991102, "18CB200000020", 30));
    const Resultat r = dm.Enregistrer(Saisie(30), e, nullptr);
    // Dropped before the checks, so that the trigger does not outlast the save it was meant for.
    admin->Execute(QStringLiteral("DROP TRIGGER ZZ_PANNE"));
    EXPECT_EQ(r.message, 240);
    EXPECT_TRUE(journalise('I', "LEDRIN : Erreur lors de la mise à jour des encaissements et des lignes d' encaissement.",
                           "TfrmDetailEncaissement.MajEncaissement"));
    // The 1 is the receipt created at the start; the new one was undone together with its line.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES")), 1);
    EXPECT_EQ(Realise(991102), 0);
    EXPECT_FALSE(poste.dm->InTransaction());

    // The deletion: the receipt, its line and what it settled stay.
    panne("BEFORE DELETE ON ENCAISSEMENTS_COMPTABLES");
    // The check passes because nothing about the receipt forbids its deletion: the failure appears
    // only when the row is deleted.
    EXPECT_EQ(dm.ControlerSuppression(id), 0);
    EXPECT_EQ(dm.Supprimer(id).message, 240);
    admin->Execute(QStringLiteral("DROP TRIGGER ZZ_PANNE"));
    EXPECT_TRUE(journalise('E', "LEDRIN : Erreur lors de la suppression de l'encaissement  sélectionné : ",
                           "TfrmVisuEncaissementsSaisie.Delete"));
    // The trigger is on the receipts table, not on the lines, so a line still present shows that
    // no part of the deletion was kept.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS")), 1);
    EXPECT_EQ(Realise(991101), 40);
    EXPECT_FALSE(poste.dm->InTransaction());
}
