// The expenses of an advance cash office: the checks as a table of their edge cases, the save and
// deletion with their postings and numbers, the lines by state, the natures offered, the suppliers,
// a change by another user, and two workstations saving at once.
#include <QRegularExpression>
#include <thread>

#include "db/books_check.h"
#include "platform/db/db_error.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "framework/amount_decimals.h"
#include "framework/tools.h"
#include "pdf_texte.h"
#include "support_depenses.h"
#include "vavuv/expenses/expenses.h"

using namespace depenses_test;
using namespace qor::vavuv::expenses;

namespace {

// Registered while the globals are initialised, before the tests run. GoogleTest takes ownership
// of the environment, so nothing here deletes it.
const auto* const gui = ::testing::AddGlobalTestEnvironment(new Gui);

// The result of the parse is dereferenced unchecked: the text must be a valid amount, with a point
// for the decimals.
Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// The state is left at its default, which the save posts as a new line. Tests that need a removed
// or modified line set etat themselves.
TLignedepense Ligne(const char* code, long long nature, const char* montant) {
    TLignedepense l;
    l.code = QString::fromLatin1(code);
    l.NATURE_DEPENSE_VAVUV_ID = nature;
    l.montant = M(montant);
    return l;
}

// What the expense's dialog loads when it opens it, for the save to compare: the stored row and lines.
void ouvrir(TdmdepenseRegisseur& dm, TDepense& d) {
    // Only the id is needed to find the stored expense. Only the fingerprint is copied back, so
    // the amounts a test has already typed in d stay. Call it before simulating another user's
    // change: a fingerprint taken afterwards would match that change, and the save would have
    // nothing to refuse.
    DepenseListee listee;
    listee.DEPENSE_VAVUV_ID = d.DEPENSE_VAVUV_ID;
    TDepense lue;
    dm.ChargerDepense(listee, lue);
    d.empreinte = lue.empreinte;
}

// As returned, the expense has no id and is saved as a new one. For a modification, the test adds
// the id, the means and amount as loaded (moyenCharge, montantCharge), and the fingerprint through
// ouvrir().
TDepense Depense(long long moyen, const char* montant) {
    TDepense d;
    d.FOURNISSEUR_VAVUV_ID = kFournisseur;
    d.MOYEN_REGLEMENT_VAVUV_ID = moyen;
    d.MONTANT = M(montant);
    return d;
}

// Fixture with one workstation and an expenses module for the metropolitan code M. Tests that need
// a second user build another Poste with its own module; those that need another geographic code
// call Module() again.
class Expenses : public DepensesBase {
  protected:
    // Declared before dm, which is built on it, so that it is also destroyed after it.
    Poste poste;
    std::unique_ptr<TdmdepenseRegisseur> dm;
    void SetUp() override {
        // The base's set-up runs first: the module is built from the cash office and the context
        // of that base.
        DepensesBase::SetUp();
        dm = Module(QLatin1Char('M'));
    }
    void TearDown() override {
        // The module is released before the base it works on is taken down.
        dm.reset();
        DepensesBase::TearDown();
    }
    // The context is copied, so the geographic code changes for this module alone.
    std::unique_ptr<TdmdepenseRegisseur> Module(QChar codeGeo) {
        SessionContext c = Contexte();
        c.codeMetropole = codeGeo;
        return std::make_unique<TdmdepenseRegisseur>(*poste.dm, c, Regie());
    }
    // The account's totals as stored, debit then credit with four decimals, such as
    // "100.0000/0.0000". They are read by SQL rather than through the module, so a test sees what
    // was really written.
    QString cumuls(int numero) {
        return Texte(QStringLiteral("SELECT CONCAT(DEBIT, '/', CREDIT) FROM REGIES_COMPTES WHERE VAVUV_COMPTE_ID = %1")
                         .arg(Compte(numero)));
    }
    // Saves a new expense of one line; its id.
    long long creer(long long moyen, const char* montant, long long nature = kFourn, const char* code = "FOURN") {
        // The same amount goes to the expense and to its only line, so the totals agree and
        // refusal 611 cannot hide the one a test looks for. The save writes the new id back into
        // d.
        TDepense d = Depense(moyen, montant);
        Lignes l{Ligne(code, nature, montant)};
        dm->Enregistrer(d, l);
        return d.DEPENSE_VAVUV_ID;
    }
    // Turns the outcome of f into a number: -1 when nothing is thrown, the message number of a
    // posting refusal (0 for a refusal without a number), -2 for a change by another user. An
    // exception of another type goes through and fails the test. The message is kept in texte,
    // which a later success does not clear.
    int refus(const std::function<void()>& f) {
        try {
            f();
            return -1;
        } catch (const posting::ECompteVavuv& e) {
            texte = e.Message();
            return e.Numero();
        } catch (const EConcurrence& e) {
            texte = e.Message();
            return -2;
        }
    }
    QString texte;
};

}  // namespace

// Each case goes through ControlerDepense only, never through the save, so no case uses up the
// advance of the next one.
TEST_F(Expenses, TheChecksRefuseInTheirOrderAndTheCardLimitFollowsTheGeographicCode) {
    // Large enough for every case but the one of 700000.01, so that the card cases, up to 600001,
    // are not stopped by the advance. That one is over the card limit as well, yet 555 is
    // expected: the advance is checked before the card.
    RecevoirAvance(*poste.dm, 700000);
    struct Cas {
        const char* nom;
        QChar geo;
        long long moyen;
        const char* montant;
        std::vector<TLignedepense> lignes;
        int message;  // 0 with `carte`: the card warning
        bool carte = false;
    };
    // If it were counted, its 900 would bring the lines to 920 against an expense of 20, and the
    // check would answer 611.
    TLignedepense supprimee = Ligne("LIVRES", kLivres, "900");
    supprimee.etat = TLignedepense::kSupprimee;
    // The same for a card payment, with an amount that is also over the limit of 5000.
    TLignedepense supprimeeCarte = Ligne("LIVRES", kLivres, "9000");
    supprimeeCarte.etat = TLignedepense::kSupprimee;
    // The limits are inclusive: 5000 by card passes with code M and 5000.01 warns, 80 in cash
    // passes and 80.01 gives 556. The nature's ceiling binds cash only, since 81 by card passes. A
    // message of -1 means that the expense must be accepted. In the zero case the line is zero
    // too, so the totals agree and 376 is the only reason left.
    const Cas cas[] = {
        {"sans ligne", 'M', kNum, "10", {}, 549},
        {"seulement une ligne retirée", 'M', kNum, "10", {supprimee}, 549},
        {"sans moyen", 'M', 0, "10", {Ligne("FOURN", kFourn, "10")}, 567},
        {"montant nul", 'M', kNum, "0", {Ligne("FOURN", kFourn, "0")}, 376},
        {"lignes différentes du montant", 'M', kNum, "10", {Ligne("FOURN", kFourn, "9.99")}, 611},
        {"au-dessus de l'avance", 'M', kCarte, "700000.01", {Ligne("FOURN", kFourn, "700000.01")}, 555},
        {"carte M 5 000", 'M', kCarte, "5000", {Ligne("FOURN", kFourn, "5000")}, -1},
        {"carte M 5 000,01", 'M', kCarte, "5000.01", {Ligne("FOURN", kFourn, "5000.01")}, 0, true},
        {"carte D 5 000", 'D', kCarte, "5000", {Ligne("FOURN", kFourn, "5000")}, -1},
        {"carte T 600 000", 'T', kCarte, "600000", {Ligne("FOURN", kFourn, "600000")}, -1},
        {"carte T 600 001", 'T', kCarte, "600001", {Ligne("FOURN", kFourn, "600001")}, 0, true},
        {"carte à l'étranger", 'E', kCarte, "1", {Ligne("FOURN", kFourn, "1")}, 0, true},
        {"carte au-dessus du plafond de la nature", 'M', kCarte, "81", {Ligne("FOURN", kFourn, "81")}, -1},
        {"numéraire au plafond", 'M', kNum, "80", {Ligne("FOURN", kFourn, "80")}, -1},
        {"numéraire au-dessus du plafond", 'M', kNum, "80.01", {Ligne("FOURN", kFourn, "80.01")}, 556},
        {"une ligne retirée ne bloque pas", 'M', kNum, "20", {Ligne("FOURN", kFourn, "20"), supprimee}, -1},
        {"une ligne retirée ne bloque pas la carte", 'M', kCarte, "20", {Ligne("FOURN", kFourn, "20"), supprimeeCarte}, -1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The geographic code enters through the context at construction, so each case needs its
        // own module.
        auto m = Module(c.geo);
        TDepense d = Depense(c.moyen, c.montant);
        const Refus r = m->ControlerDepense(d, c.lignes, false);
        if (c.message < 0) {
            EXPECT_TRUE(r.Accepte()) << r.texte.toStdString();
        } else if (c.carte) {
            // The card warning has no message number, and its text ends with a limit that varies
            // with the geographic code: only its fixed beginning is compared.
            EXPECT_EQ(r.message, 0);
            EXPECT_TRUE(r.texte.startsWith(
                QStringLiteral("Le montant par opération des paiements par carte bancaire ne doit pas excéder ")))
                << r.texte.toStdString();
        } else {
            EXPECT_EQ(r.message, c.message);
            // The text must be the one of the program's message table, not merely carry the right
            // number.
            EXPECT_EQ(r.texte, poste.dm->GetMessageTexte(c.message));
        }
    }
    // No supplier (the typed name was not created): 557.
    TDepense d = Depense(kNum, "10");
    // Everything else in this expense is valid, so the missing supplier is the only cause of
    // refusal.
    d.FOURNISSEUR_VAVUV_ID = 0;
    EXPECT_EQ(dm->ControlerDepense(d, {Ligne("FOURN", kFourn, "10")}, false).message, 557);
}

// The advance is used up to its last unit, which tests both sides of the limit: 50.01 is refused
// when 50 is left, and 50 more is accepted.
TEST_F(Expenses, TheAdvanceCountsOnlyTheChangeInAModificationAndIsCheckedAgainInTheSave) {
    RecevoirAvance(*poste.dm, 100);
    const long long id = creer(kNum, "50");
    // 50 spent of 100: 50.01 more is refused, inside the save too, and writes nothing.
    EXPECT_EQ(dm->ControlerDepense(Depense(kNum, "50.01"), {Ligne("FOURN", kFourn, "50.01")}, false).message, 555);
    // Here the refusal comes out of Enregistrer, which repeats the check instead of relying on the
    // dialog having made it.
    EXPECT_EQ(refus([&] { creer(kNum, "50.01"); }), 555);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM DEPENSES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 1);
    // The expense itself raised from 50 to 100: only the 50 more counts.
    TDepense d = Depense(kNum, "100");
    d.DEPENSE_VAVUV_ID = id;
    // The means and amount as loaded are what the new ones are measured against: 100 - 50 = 50
    // more, for exactly 50 left. The full 100 would be refused.
    d.moyenCharge = kNum;
    d.montantCharge = M("50");
    ouvrir(*dm, d);
    Lignes lignes = dm->ChargerLignes(id);
    ASSERT_EQ(lignes.size(), 1u);
    // 60 here and 40 on the added line make the new amount of 100. The state must be set along
    // with the amount, because the save posts by state.
    lignes[0].montant = M("60");
    lignes[0].etat = TLignedepense::kModifiee;
    lignes.push_back(Ligne("LIVRES", kLivres, "40"));
    EXPECT_TRUE(dm->ControlerDepense(d, lignes, true).Accepte());
    dm->Enregistrer(d, lignes);
    // Both natures post to 600: 50 already there, 10 more on the first line and 40 on the second.
    EXPECT_EQ(cumuls(600), QStringLiteral("100.0000/0.0000"));
    // The debit is the advance received, the credit the expense paid in cash.
    EXPECT_EQ(cumuls(531), QStringLiteral("100.0000/100.0000"));
    // The save puts the lines in the caller's list back to unchanged, so that saving again does
    // not post them a second time.
    EXPECT_EQ(lignes[1].etat, TLignedepense::kInchangee);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Expenses, NumbersFollowAndADeletionTakesBackTheStoredAmountsNotTheListedOnes) {
    RecevoirAvance(*poste.dm, 500);
    // The cash expense is paid from 531 and the card one from 5159, so the deletion of b can be
    // followed on an account that a does not touch.
    const long long a = creer(kNum, "10");
    const long long b = creer(kCarte, "20", kLivres, "LIVRES");
    auto liste = dm->ChargerDepenses(0, 0, Currency(), QString());
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].NUMERO, 1);
    EXPECT_EQ(liste[1].NUMERO, 2);
    EXPECT_EQ(liste[1].codeMoyen, QStringLiteral("CB"));
    // The first argument selects the filter: 0 none, 1 the code of the means, 2 the supplier's
    // name, 3 the amount. The argument that a filter does not use is left empty.
    EXPECT_EQ(dm->ChargerDepenses(1, 0, Currency(), QStringLiteral("NUM")).size(), 1u);
    EXPECT_EQ(dm->ChargerDepenses(2, 0, Currency(), QStringLiteral("PAPETERIE MARTIN")).size(), 2u);
    EXPECT_EQ(dm->ChargerDepenses(3, 0, M("20"), QString()).size(), 1u);
    // Another workstation raises b to 30 after this list was read; the deletion takes back 30.
    {
        // A second workstation with its own connection. The block ends it before the deletion
        // below.
        Poste autre;
        SessionContext c = Contexte();
        c.codeMetropole = QLatin1Char('M');
        TdmdepenseRegisseur dm2(*autre.dm, c, Regie());
        TDepense d = Depense(kCarte, "30");
        d.DEPENSE_VAVUV_ID = b;
        d.moyenCharge = kCarte;
        // The amount before the change, so that the save posts the 10 of difference.
        d.montantCharge = M("20");
        ouvrir(dm2, d);
        Lignes l = dm2.ChargerLignes(b);
        l[0].montant = M("30");
        l[0].etat = TLignedepense::kModifiee;
        dm2.Enregistrer(d, l);
    }
    // This module has only listed b at 20. Taking back the listed amount would leave 10 on 5159
    // and 20 on 600; taking back the stored 30 leaves 5159 at zero and only the 10 of a on 600.
    dm->SupprimerDepense(b);
    EXPECT_EQ(cumuls(5159), QStringLiteral("0.0000/0.0000"));
    EXPECT_EQ(cumuls(600), QStringLiteral("10.0000/0.0000"));
    // The highest number deleted is given again.
    creer(kNum, "5");
    // Expense a keeps 1 and b had 2, so the new one takes 2 and not 3.
    EXPECT_EQ(Entier(QStringLiteral("SELECT MAX(NUMERO) FROM DEPENSES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 2);
    // Deleted again, or taken into a validated day: 543, nothing changes.
    EXPECT_EQ(refus([&] { dm->SupprimerDepense(b); }), -2);
    EXPECT_EQ(texte, poste.dm->GetMessageTexte(543));
    // The operation is attached to a day by hand, which is enough for the expense to stop being
    // pending without running a real validation.
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = 1 WHERE OPERATION_VAVUV_ID = (SELECT OPERATION_VAVUV_ID FROM "
                       "DEPENSES_REGIES WHERE DEPENSE_VAVUV_ID = %1)").arg(a));
    // An expense taken into a day is no longer found, so the program cannot open it as a pending
    // one.
    EXPECT_FALSE(dm->ChercherDepense(a));
    EXPECT_EQ(refus([&] { dm->SupprimerDepense(a); }), -2);
    EXPECT_EQ(texte, poste.dm->GetMessageTexte(543));
    // Detached again, so that the books check sees the expense pending as it was posted.
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = NULL WHERE VAVUV_ID = %1").arg(kRegie));
    qor::testing::ExpectBooksBalanced(Base());
}

// The expense goes from 70 on two lines to 25 on one. In between, a refused save must leave
// everything ready for the next try.
TEST_F(Expenses, LinesArePostedByTheirStateAndARefusedSaveKeepsThemAsTyped) {
    RecevoirAvance(*poste.dm, 500);
    TDepense d = Depense(kNum, "70");
    Lignes lignes{Ligne("FOURN", kFourn, "50"), Ligne("LIVRES", kLivres, "20")};
    // This save also records 70 in d as the loaded amount, which is why the test does not set
    // montantCharge by hand; it is read again after the refusal.
    dm->Enregistrer(d, lignes);
    ouvrir(*dm, d);
    Lignes charge = dm->ChargerLignes(d.DEPENSE_VAVUV_ID);
    ASSERT_EQ(charge.size(), 2u);
    // FOURN moved to the inactive nature then removed before saving: its 50 comes back from the nature
    // as loaded; a line added and removed again writes nothing.
    charge[0].code = QStringLiteral("ANCIEN");
    charge[0].NATURE_DEPENSE_VAVUV_ID = kAncienne;
    charge[0].etat = TLignedepense::kSupprimee;
    TLignedepense fantome = Ligne("FOURN", kFourn, "5");
    // It has no stored row and was never posted, so its removal must not take 5 off account 600.
    fantome.etat = TLignedepense::kSupprimee;
    charge.push_back(fantome);
    charge[1].montant = M("25");
    charge[1].etat = TLignedepense::kModifiee;
    // Only the second line is still alive, so the expense must equal its 25 or the save would
    // answer 611.
    d.MONTANT = M("25");
    // A refused save (advance not the cause: the nature's ceiling) changes neither base nor lines.
    TDepense trop = d;
    // Expense and line both go to 61, so the totals agree and the advance of 500 is ample: only
    // the ceiling of LIVRES in cash can refuse.
    trop.MONTANT = M("61");
    Lignes tropLignes = charge;
    // The change is made on a copy; charge keeps its 25 for the save that must succeed.
    tropLignes[1].montant = M("61");
    EXPECT_EQ(refus([&] { dm->Enregistrer(trop, tropLignes); }), 556);
    // If the refused save had already marked the line unchanged, or taken 61 as the loaded amount,
    // the next attempt would post the wrong difference.
    EXPECT_EQ(tropLignes[1].etat, TLignedepense::kModifiee);
    EXPECT_EQ(trop.montantCharge, M("70"));
    dm->Enregistrer(d, charge);
    // 70 posted at first, less the 50 of the removed line, less 20 and plus 25 for the modified
    // one: 25. The cash account follows, its credit going from 70 to 25.
    EXPECT_EQ(cumuls(600), QStringLiteral("25.0000/0.0000"));
    EXPECT_EQ(cumuls(531), QStringLiteral("500.0000/25.0000"));
    // The FOURN row is deleted, the phantom line was never written, and the LIVRES row is updated
    // in place.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_DEPENSES_REGIES WHERE DEPENSE_VAVUV_ID = %1")
                         .arg(d.DEPENSE_VAVUV_ID)),
              1);
    qor::testing::ExpectBooksBalanced(Base());
}

// A plain calculation, so no fixture and no base. 100 - 60.01 gives 39.99, the removed 40 being
// left out; lines of 120 against 100 give zero and not -20.
TEST(ExpenseLines, ANewLineProposesWhatIsLeftNeverLessThanZero) {
    TLignedepense retiree = Ligne("LIVRES", kLivres, "40");
    retiree.etat = TLignedepense::kSupprimee;
    EXPECT_EQ(MontantPropose(M("100"), {}), M("100"));
    EXPECT_EQ(MontantPropose(M("100"), {Ligne("FOURN", kFourn, "60.01"), retiree}), M("39.99"));
    EXPECT_EQ(MontantPropose(M("100"), {Ligne("FOURN", kFourn, "120")}), Currency());
}

TEST_F(Expenses, ANatureInUseIsNotOfferedAndIsOfferedAgainOnceItsLineIsRemoved) {
    // Joined into one text, so that a single comparison covers both the natures offered and their
    // order.
    const auto codes = [](const std::vector<NatureOfferte>& n) {
        QStringList c;
        for (const auto& x : n) c << x.code;
        return c.join(QLatin1Char(','));
    };
    Lignes lignes{Ligne("FOURN", kFourn, "5")};
    // FOURN is taken by the line and ANCIEN is inactive, which leaves LIVRES.
    EXPECT_EQ(codes(dm->PreparerNatures(lignes, QString(), false)), QStringLiteral("LIVRES"));
    // When a line is being modified, its own nature stays in the list; otherwise the dialog could
    // not show the current choice.
    EXPECT_EQ(codes(dm->PreparerNatures(lignes, QStringLiteral("FOURN"), true)), QStringLiteral("FOURN,LIVRES"));
    lignes[0].etat = TLignedepense::kSupprimee;
    EXPECT_EQ(codes(dm->PreparerNatures(lignes, QString(), false)), QStringLiteral("FOURN,LIVRES"));
    // A line on a nature since made inactive keeps it offered while it is modified.
    Lignes ancienne{Ligne("ANCIEN", kAncienne, "5")};
    EXPECT_EQ(codes(dm->PreparerNatures(ancienne, QStringLiteral("ANCIEN"), true)), QStringLiteral("ANCIEN,FOURN,LIVRES"));
}

// The steps are those of two users: this one opens the expense, another changes it, then this one
// saves. The refusal must come before anything is posted.
TEST_F(Expenses, AChangeByAnotherUserIsRefusedWith240) {
    RecevoirAvance(*poste.dm, 500);
    const long long id = creer(kNum, "10");
    TDepense d = Depense(kNum, "12");
    d.DEPENSE_VAVUV_ID = id;
    d.moyenCharge = kNum;
    d.montantCharge = M("10");
    ouvrir(*dm, d);
    Lignes l = dm->ChargerLignes(id);
    l[0].montant = M("12");
    l[0].etat = TLignedepense::kModifiee;
    // Only the line is changed, not the expense's row, which proves that the fingerprint covers
    // the lines too.
    Sql(QStringLiteral("UPDATE LIGNES_DEPENSES_REGIES SET MONTANT = 11 WHERE DEPENSE_VAVUV_ID = %1").arg(id));
    EXPECT_EQ(refus([&] { dm->Enregistrer(d, l); }), -2);
    EXPECT_EQ(texte, poste.dm->GetMessageTexte(240));
    // The amount is put back because it was changed without its posting: the books check would
    // find the expense of 10 off its line of 11.
    Sql(QStringLiteral("UPDATE LIGNES_DEPENSES_REGIES SET MONTANT = 10 WHERE DEPENSE_VAVUV_ID = %1").arg(id));
    EXPECT_EQ(cumuls(600), QStringLiteral("10.0000/0.0000"));
    qor::testing::ExpectBooksBalanced(Base());
}

// The checks on the name are made alone first, then met again in the save, and last in the table's
// unique key.
TEST_F(Expenses, SuppliersHaveOneNameAndAUsedOneKeepsIt) {
    Fournisseur f;
    // A name made of spaces counts as empty.
    EXPECT_EQ(dm->ControlerFournisseur(-1, QStringLiteral("  ")).message, 551);
    // The comparison ignores case: the stored name is in capitals.
    EXPECT_EQ(dm->ControlerFournisseur(-1, QStringLiteral("papeterie martin")).message, 552);
    f.raisonSociale = QStringLiteral("essai librairie");
    f.ville = QStringLiteral("LYON");
    // A creation, with mode 0 and -1 for the id; the calls with mode 1 modify the supplier given.
    // The name is put in capitals on the way, while the city is stored as typed here.
    const long long id = dm->EnregistrerFournisseur(0, -1, f, true);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(RAISON_SOCIALE, '|', VILLE) FROM FOURNISSEURS_REGIES WHERE "
                                   "FOURNISSEUR_VAVUV_ID = %1").arg(id)),
              QStringLiteral("ESSAI LIBRAIRIE|LYON"));
    f.raisonSociale = QStringLiteral("PAPETERIE MARTIN");
    EXPECT_EQ(refus([&] { dm->EnregistrerFournisseur(0, -1, f, true); }), 552);
    // Another cash office's workstation saving the same name at the same moment meets the key.
    EXPECT_THROW(Sql("INSERT INTO FOURNISSEURS_REGIES (FOURNISSEUR_VAVUV_ID, RAISON_SOCIALE) VALUES (993300009, "
                     "'papeterie martin')"),
                 qor::db::DbDuplicateKey);
    // Without read-write on the expenses, "Détail" changes nothing.
    f.raisonSociale = QStringLiteral("ESSAI LIBRAIRIE CENTRALE");
    // The last argument is the right to write. This refusal has no message number, hence 0 and not
    // -1, which would mean that the save went through.
    EXPECT_EQ(refus([&] { dm->EnregistrerFournisseur(1, id, f, false); }), 0);
    Fournisseur lu;  // as its dialog opens it
    dm->ChargerFournisseur(id, lu);
    dm->EnregistrerFournisseur(1, id, f, true);
    // No expense names the supplier yet, which is why the change of name just above was accepted.
    EXPECT_FALSE(dm->FournisseurUtilise(id));
    // Named by an expense: the address may change, the name may not.
    RecevoirAvance(*poste.dm, 100);
    TDepense d = Depense(kNum, "5");
    d.FOURNISSEUR_VAVUV_ID = id;
    Lignes l{Ligne("FOURN", kFourn, "5")};
    dm->Enregistrer(d, l);
    EXPECT_TRUE(dm->FournisseurUtilise(id));
    // f still has the stored name, so the address is the only difference and the save is accepted
    // although the supplier is used.
    f.adresse = QStringLiteral("3 RUE DES ECOLES");
    dm->ChargerFournisseur(id, lu);
    dm->EnregistrerFournisseur(1, id, f, true);
    f.raisonSociale = QStringLiteral("ESSAI AUTRE NOM");
    EXPECT_EQ(refus([&] { dm->EnregistrerFournisseur(1, id, f, true); }), 0);
    // The row keeps the former name together with the new address: the refused save wrote nothing.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(RAISON_SOCIALE, '|', ADRESSE) FROM FOURNISSEURS_REGIES WHERE "
                                   "FOURNISSEUR_VAVUV_ID = %1").arg(id)),
              QStringLiteral("ESSAI LIBRAIRIE CENTRALE|3 RUE DES ECOLES"));
    qor::testing::ExpectBooksBalanced(Base());
}

// The interleaving is forced, not left to chance: the second save starts from inside the first
// one, and the first goes on only when the second is seen waiting for the cash office's row.
TEST_F(Expenses, TwoExpensesSavedAtOnceTakeDistinctNumbersAndNeverOverdrawTheAdvance) {
    RecevoirAvance(*poste.dm, 100);
    // The second save needs a connection of its own: on a shared one it could not wait for the
    // first one's lock.
    Poste autre;
    TdmdepenseRegisseur dm2(*autre.dm, Contexte(), Regie());
    // A third connection, to watch the second one while it is blocked.
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // Written by the second thread and read only after the join; -1 means that it was not refused.
    int refusSecond = -1;
    TDepense d2 = Depense(kNum, "60");
    // The first save has passed its checks (60 of 100) when the second one starts its own.
    std::thread second;
    // Called by the first save between its checks and its writes, so its lock is held when the
    // thread starts. The thread uses variables of this function by reference; the join below keeps
    // them alive long enough.
    dm->avantEcriture = [&] {
        second = std::thread([&] {
            Lignes l{Ligne("FOURN", kFourn, "60")};
            // The refusal has to be caught inside the thread: an exception leaving a std::thread
            // ends the whole program.
            try {
                dm2.Enregistrer(d2, l);
            } catch (const posting::ECompteVavuv& e) {
                refusSecond = e.Numero();
            }
        });
        // Without this wait the first save could commit before the second had even started, and
        // the test would pass without any concurrency.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT VAVUV_ID FROM REGIES%")));
    };
    TDepense d1 = Depense(kNum, "60");
    Lignes l1{Ligne("FOURN", kFourn, "60")};
    dm->Enregistrer(d1, l1);
    dm->avantEcriture = nullptr;
    // Needed before refusSecond is read and before d2 and dm2 are used again from this thread.
    second.join();
    // The second one read the advance after the first committed: 60 + 60 > 100.
    EXPECT_EQ(refusSecond, 555);
    EXPECT_EQ(d1.NUMERO, 1);
    // Within the advance, the second one takes the next number.
    d2.MONTANT = M("40");
    // 60 + 40 uses the advance of 100 exactly, which is allowed.
    Lignes l2{Ligne("FOURN", kFourn, "40")};
    dm2.Enregistrer(d2, l2);
    // The refused attempt used no number, so this is 2 and not 3.
    EXPECT_EQ(d2.NUMERO, 2);
    EXPECT_EQ(cumuls(600), QStringLiteral("100.0000/0.0000"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Expenses, TheBooksCheckFindsAnExpenseOffItsLinesAndATillOffItsExpenses) {
    RecevoirAvance(*poste.dm, 100);
    const long long id = creer(kNum, "10");
    // Sorted, so that the comparison does not depend on the order in which the checks run.
    const auto casses = [] {
        QStringList n;
        for (const auto& b : qor::db::CheckBooks(Base())) n << b.name;
        n.sort();
        return n.join(QLatin1Char(','));
    };
    EXPECT_EQ(casses(), QString());
    // One amount changed behind the program's back breaks two rules: the expense says 11 against a
    // line of 10, and the cash account was credited with 10 against expenses of 11.
    Sql(QStringLiteral("UPDATE DEPENSES_REGIES SET MONTANT = 11 WHERE DEPENSE_VAVUV_ID = %1").arg(id));
    EXPECT_EQ(casses(), QStringLiteral("DEPENSES_REGIES.MONTANT,REGIES_COMPTES.CAISSE"));
    // Restored, so that the books are left balanced.
    Sql(QStringLiteral("UPDATE DEPENSES_REGIES SET MONTANT = 10 WHERE DEPENSE_VAVUV_ID = %1").arg(id));
}

TEST_F(Expenses, ThePendingListPrintsEachExpenseOnceInItsTotalsAndAnEmptyOneNothing) {
    // Nothing has been saved yet: an empty list is an error for the caller to show, not a blank
    // page.
    EXPECT_THROW(dm->DocumentDepenses(0, 0, Currency(), QString()), qor::EQorError);
    RecevoirAvance(*poste.dm, 500);
    // Two lines are needed here: a total taken once per line would count this 70 twice.
    TDepense d = Depense(kNum, "70");
    Lignes l{Ligne("FOURN", kFourn, "50"), Ligne("LIVRES", kLivres, "20")};
    dm->Enregistrer(d, l);
    creer(kCarte, "30");
    auto document = dm->DocumentDepenses(0, 1, Currency(), QString());
    const QString imprime = TexteDuPdf(*document);
    for (const char* attendu : {"LISTE DES DEPENSES EN ATTENTE AU 15/06/2018", "Total NUM", "Total CB", "Total général",
                                "PAPETERIE MARTIN", "LIVRES"})
        EXPECT_TRUE(imprime.contains(QString::fromUtf8(attendu))) << attendu << "\n" << imprime.toStdString();
    // 70 + 30: the two-line expense counts once.
    EXPECT_TRUE(imprime.contains(qor::MontantToStr(Currency::fromUnits(100)))) << imprime.toStdString();
    // 70 + 70 + 30 = 170 is what the total would be if each line brought in its expense's amount.
    EXPECT_FALSE(imprime.contains(qor::MontantToStr(Currency::fromUnits(170))));
    // A selection of nothing prints nothing.
    EXPECT_THROW(dm->DocumentDepenses(3, 0, M("1"), QString()), qor::EQorError);
}

TEST_F(Expenses, ThePendingListPrintsLongNamesAndReferencesWholeAndItsTitlesUncut) {
    RecevoirAvance(*poste.dm, 500);
    Sql(QStringLiteral("UPDATE FOURNISSEURS_REGIES SET RAISON_SOCIALE = 'SOCIETE DES LIBRAIRIES REUNIES' WHERE "
                       "FOURNISSEUR_VAVUV_ID = %1").arg(kFournisseur));
    TDepense d = Depense(kNum, "12.34");
    Lignes l{Ligne("FOURN", kFourn, "12.34")};
    l[0].reference = QStringLiteral("Facture 2018-06-15/A tres long");  // the 30 characters the dialog allows
    dm->Enregistrer(d, l);
    const QString imprime = TexteDuPdf(*dm->DocumentDepenses(0, 0, Currency(), QString()));
    // Each word once: a text wider than its column wraps instead of losing its end.
    const QStringList mots = imprime.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Each word must be found whole between spaces, so one cut at the edge of its column does not
    // match. The last words of the name and of the reference are the ones a narrow column would
    // lose.
    for (const char* mot : {"règlement", "dépense", "REUNIES", "2018-06-15/A", "long"})
        EXPECT_TRUE(mots.contains(QString::fromUtf8(mot))) << mot << "\n" << imprime.toStdString();
}

TEST_F(Expenses, APeriodExceededOrAClosingOnAnotherWorkstationRefusesTheSaveAndWritesNothing) {
    // The other workstation's day validation marks the advances' period exceeded between this
    // save's checks and its write; then it is closing the period (its transaction holds the cash
    // office's row) while this one saves. Both refused in the program's words, nothing written.
    RecevoirAvance(*poste.dm, 100);
    // Taken after the advance is received, so that its own postings are not mistaken for those of
    // a refused save.
    const QString avant = cumuls(600) + cumuls(531);
    // What both refusals must leave behind: no expense, the two accounts as before, and no
    // transaction still open on the workstation.
    const auto aucune = [&] {
        EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM DEPENSES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), QStringLiteral("0"));
        EXPECT_EQ(cumuls(600) + cumuls(531), avant);
        EXPECT_FALSE(poste.dm->InTransaction());
    };
    // The flag is raised once the checks have passed, so the save can only refuse by looking at it
    // again before writing.
    dm->avantEcriture = [&] {
        Sql(QStringLiteral("UPDATE REGIES_AVANCES SET PERIODE_DEPASSEE = 'O' WHERE VAVUV_ID = %1").arg(kRegie));
    };
    TDepense d = Depense(kNum, "20");
    Lignes l{Ligne("FOURN", kFourn, "20")};
    // Caught here rather than through refus(), because the exact type of the exception is part of
    // what is tested.
    try {
        dm->Enregistrer(d, l);
        ADD_FAILURE() << "saved past the period";
    } catch (const posting::EPeriodeDepassee& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Vous devez effectuer la fin de période d'avances."));
    }
    aucune();
    // Left in place, the hook would raise the flag again at each later save.
    dm->avantEcriture = nullptr;
    Sql(QStringLiteral("UPDATE REGIES_AVANCES SET PERIODE_DEPASSEE = 'N' WHERE VAVUV_ID = %1").arg(kRegie));
    {
        Poste autre;
        // Never committed: the end of the block releases the row, and the last save can then go
        // through.
        qor::TransactionGuard fin(*autre.dm);
        qor::db::OpenStatement(autre.dm->MyConnection(),
                               QStringLiteral("SELECT VAVUV_ID FROM REGIES WHERE VAVUV_ID = %1 FOR UPDATE").arg(kRegie));
        // One second instead of the server's usual wait, so that the blocked save gives up
        // quickly. The setting is for the session of the saving workstation, the one that waits.
        qor::db::Run(poste.dm->MyConnection(), QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
        try {
            dm->Enregistrer(d, l);
            ADD_FAILURE() << "saved while the cash office was held";
        } catch (const posting::ERegieOccupee& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("La régie est en cours de fin de période, de validation de journée ou "
                                                  "d'édition du journal général sur un autre poste : rien n'a été "
                                                  "enregistré. Veuillez recommencer plus tard."));
        }
        // Checked while the other workstation still holds the row; these plain reads do not wait
        // for its lock.
        aucune();
    }
    // The same expense and lines, refused twice, are saved as they stand: a refusal leaves them
    // fit for another try. Account 600 gets the 20 once.
    dm->Enregistrer(d, l);
    EXPECT_EQ(cumuls(600), QStringLiteral("20.0000/0.0000"));
    qor::testing::ExpectBooksBalanced(Base());
}

// An expense or a line whose amount has more decimals than the year keeps is refused, naming it, and
// nothing is written.
TEST_F(Expenses, AnAmountBeyondTheYearsDecimalsIsRefusedAndNothingWritten) {
    // The advance is ample and 49.995 is under the ceiling of 80 for this nature, so the decimals
    // are the only reason to refuse.
    RecevoirAvance(*poste.dm, 500);
    TDepense d = Depense(kNum, "49.995");
    Lignes lignes{Ligne("FOURN", kFourn, "49.995")};
    try {
        dm->Enregistrer(d, lignes);
        ADD_FAILURE() << "saved 49.995 in a two-decimal year";
    } catch (const qor::EMontantDecimales& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Montant : « 49.995 » a plus de décimales que l'exercice n'en admet (2)."));
    }
    // Counts the whole table, so this holds only on a base that starts without expense lines.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_DEPENSES_REGIES")), 0);
    EXPECT_EQ(cumuls(531), QStringLiteral("500.0000/0.0000"));
}
