// The chart of accounts over a small reference chart of its own, against the real server.
#include <gtest/gtest.h>

#include "framework/globals.h"
#include "ledrin/ledger/chart_helpers.h"
#include "ledrin/ledger/chart_of_accounts.h"
#include "support_ledger.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_test;

namespace {

// The reference accounts of the fixture and their codes.
struct Reference {
    // The ids are fixed, so raw SQL in the tests can name an account directly, as 100010 for 6064
    // or 100006 for 515.
    int id;
    const char* numero;
    // Both code fields are comma-separated lists. An empty string gives the account no row in the
    // matching table.
    const char* fonctions;
    const char* autorisations;
};
const Reference kReferences[] = {
    {100001, "4011", "", "LIAIM"},   {100002, "4671", "", "SUB"},  {100003, "185", "INTET", ""},
    {100004, "186", "INTET", "SUB"}, {100005, "512", "", "SUB"},   {100006, "515", "", ""},
    {100007, "531", "INTET", ""},    {100008, "581", "BACP5", ""}, {100009, "890", "BLOUV", "NSUB"},
    {100010, "6064", "", ""},        {100011, "7061", "", ""},     {100012, "4112", "", "LIAIR,CREET"},
    {100013, "4116", "", "CREAG"},   {100014, "861", "VALIN", ""}, {100015, "1021", "", ""},
};

// Turns an account number into its fixed id by exact comparison, so "401" would not find 4011.
int ref(const char* numero) {
    for (const Reference& r : kReferences)
        if (QString::fromLatin1(r.numero) == QLatin1String(numero)) return r.id;
    // A number missing from the table marks the test as failed but does not stop it. A fatal
    // assertion cannot be used in a function that returns a value, so the caller goes on with -1.
    ADD_FAILURE() << numero;
    return -1;
}

// Gives each test a freshly filled reference chart. The establishments' own accounts are not made
// here: a test that needs them calls validerAvecComptes or ValiderPlan, and the others work on the
// reference rows alone.
class PlanComptable : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerExercice(false);
        CreerEtablissements();
        ViderComptabilite();
        // The tables of codes are emptied before the reference accounts whose ids their rows
        // carry. COMPTES_REFERENCES_PLAN must therefore stay last in this list.
        for (const char* t : {"FONCTION_COMPTE", "AUTORISE_COMPTE", "FONCTION_RACINE", "AUTORISE_RACINE",
                              "RACINES", "COMPTES_REFERENCES_PLAN"})
            Sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // The account row goes in first, then its codes. For example 4112 gets two authorisation
        // rows, LIAIR and CREET, and no function row.
        for (const Reference& r : kReferences) {
            Sql(QStringLiteral(
                    "INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES "
                    "(%1, '%2', 'Compte %2')")
                    .arg(r.id)
                    .arg(QString::fromLatin1(r.numero)));
            for (const QString& f : QString::fromLatin1(r.fonctions).split(',', Qt::SkipEmptyParts))
                Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE VALUES (%1, '%2')").arg(r.id).arg(f));
            for (const QString& a : QString::fromLatin1(r.autorisations).split(',', Qt::SkipEmptyParts))
                Sql(QStringLiteral("INSERT INTO AUTORISE_COMPTE VALUES (%1, '%2')").arg(r.id).arg(a));
        }
    }
    // Sets the flag that CreerComptesCG depends on: while it is 'N', that function creates no
    // account.
    static void verrouiller() { Sql("UPDATE CONSTANTES SET NOMENCLATURE_VERROUILLEE = 'O'"); }
    // "NUMERO:SUBDIVISION" of the establishment's accounts made from the reference.
    static QString comptes(const SessionContext& etab, const char* numeroReference) {
        // GROUP_CONCAT over no row gives NULL, which COALESCE turns into an empty string. A test
        // can thus expect "" for an account that was not created, and the ordering by number keeps
        // the text stable when there are several subdivisions.
        Poste p;
        return p.texte(
            QStringLiteral(
                "SELECT COALESCE(GROUP_CONCAT(CONCAT(NUMERO, ':', SUBDIVISION) ORDER BY NUMERO), '') "
                "FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '%1' AND COMPTE_REFERENCE_ID = %2")
                .arg(etab.etablissementId)
                .arg(ref(numeroReference)));
    }
    // Locks the chart first, since the accounts would otherwise not be created, then makes them in
    // a transaction that is committed before the test goes on. Other connections, such as the one
    // comptes opens, can then read them. The last argument of CreerComptesCG is false for
    // structure 3 and true for the others.
    static void validerAvecComptes(Poste& p, const SessionContext& etab) {
        verrouiller();
        p.dm->StartTrans(true);
        CreerComptesCG(*p.dm, etab, etab.typeStructure != 3);
        p.dm->CommitTrans();
    }
};

}  // namespace

// Compares the complete list of accounts made from a reference, so a missing row, a surplus row
// and a wrong subdivision flag all fail. A made subdivision takes the father's number with a 0
// added and the flag O; a plain account keeps its number and has N.
TEST_F(PlanComptable, EachReferenceGivesOneAccountByTheEstablishmentsStructure) {
    struct Cas {
        const char* reference;
        // Checked against the agency; the next field is checked against the budget annex, where an
        // empty string means that no account is made.
        const char* budgetPrincipal;
        const char* budgetAnnexe;
    };
    const Cas cas[] = {
        {"4011", "4011:N", "4011:N"},    // plain
        {"4671", "46710:O", "46710:O"},  // mandatory subdivision
        {"185", "1850:O", "185:N"},      // INTET: subdivided in a main budget only
        {"186", "1860:O", "1860:O"},     // SUB and INTET: one subdivision, never a plain row beside it
        {"512", "5120:O", ""},           // class 5 with SUB: main budget only
        {"515", "515:N", ""},            // class 5: main budget only
        {"531", "5310:O", "531:N"},      // class 5 and INTET: one account
        {"581", "581:N", "581:N"},       // BACP5: also in a budget annex
        {"890", "890:N", "890:N"},
    };
    Poste p;
    // One chart serves both establishments, so the differences between the two columns come from
    // the structure and not from the codes.
    validerAvecComptes(p, Agence());
    validerAvecComptes(p, Annexe());
    for (const Cas& c : cas) {
        EXPECT_EQ(comptes(Agence(), c.reference), c.budgetPrincipal) << c.reference;
        EXPECT_EQ(comptes(Annexe(), c.reference), c.budgetAnnexe) << c.reference;
    }
    // Nothing while the nomenclature is free.
    Sql("UPDATE CONSTANTES SET NOMENCLATURE_VERROUILLEE = 'N'");
    // The college has had no account made so far in this test, so a count of zero shows that this
    // call created nothing.
    CreerComptesCG(*p.dm, College(), true);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B'"), 0);
}

// Asks the two rules directly, without making any account first: the answers come from the
// reference's codes and the structure. For example 185 has INTET and must be subdivided in
// structure 1, may be in structure 2 and cannot be in structure 3.
TEST_F(PlanComptable, SubdivisionRulesFollowTheCodesAndTheStructure) {
    struct Cas {
        const char* reference;
        bool subdivisable[3];  // structure 1, 2, 3
        bool obligatoire[3];
    };
    const Cas cas[] = {
        {"4011", {true, true, true}, {false, false, false}},
        {"4671", {true, true, true}, {true, true, true}},
        {"185", {true, true, false}, {true, false, false}},
        {"186", {true, true, false}, {true, true, true}},
        {"890", {false, false, false}, {false, false, false}},
    };
    Poste p;
    // The order matters: index s stands for structure s + 1, and the expected values are read with
    // the same index.
    const SessionContext etabs[3] = {College(), Agence(), Annexe()};
    for (int s = 0; s < 3; ++s) {
        // The object is tied to one establishment, so each structure needs its own.
        TdmPlanComptable plan(*p.dm, etabs[s]);
        for (const Cas& c : cas) {
            EXPECT_EQ(plan.CompteSubdivisable(ref(c.reference)), c.subdivisable[s])
                << c.reference << " structure " << s + 1;
            EXPECT_EQ(plan.CompteEstASubdivisionObligatoire(ref(c.reference)), c.obligatoire[s])
                << c.reference << " structure " << s + 1;
        }
    }
}

// The steps build on each other: edit the free chart, clear what blocks validation, validate it
// from its roots, then show that it is closed to a second user. Rows left by one step would change
// the counts of the later ones.
TEST_F(PlanComptable, FreeChartIsEditedThenValidatedOnceFromItsRoots) {
    Poste a;
    TdmPlanComptable plan(*a.dm, Agence());
    // An id of 0 asks for a new account, and the returned id is the one to use for it afterwards.
    const std::int64_t id6066 = plan.EnregistrerCompte(0, "6066", "Fournitures pédagogiques");
    EXPECT_EQ(
        a.texte(QStringLiteral(
                    "SELECT TYPE_ETABLISSEMENT FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = %1")
                    .arg(id6066)),
        "A");
    try {
        plan.EnregistrerCompte(0, "6066", "Autre");
        FAIL() << "EDBKeyViolation attendue";
    } catch (const EDBKeyViolation& e) {
        EXPECT_EQ(e.Message(), "Numéro de compte dupliqué");
    }
    try {
        // A number made of blanks is refused in the same way as a missing one.
        plan.EnregistrerCompte(0, "  ", "Sans numéro");
        FAIL() << "ESaisieInvalide attendue";
    } catch (const ESaisieInvalide& e) {
        EXPECT_EQ(e.Message(), "La saisie du numéro de compte est obligatoire.");
    }

    // A number that begins another blocks the validation; unrelated lengths (4011, 512) do not.
    EXPECT_FALSE(plan.ExisteComptesMemeRacine());
    // 40111 begins with 4011, which is enough to make a conflict. 6064 and 6066 share three
    // digits, but neither begins the other.
    const std::int64_t id40111 = plan.EnregistrerCompte(0, "40111", "Prefixe");
    EXPECT_TRUE(plan.ExisteComptesMemeRacine());
    // The refusal must come before the lock is set, so the flag is read back just after it.
    EXPECT_THROW(plan.ValiderPlan(), EComptesMemeRacine);
    EXPECT_EQ(a.texte("SELECT NOMENCLATURE_VERROUILLEE FROM CONSTANTES"), "N");
    // Deletion works on the current row of the list, so the list has to be prepared, opened and
    // positioned first.
    plan.PreparerGrille(0, QString(), false);
    plan.OuvrirGrille();
    plan.Positionner(id40111);
    // Fatal on purpose: if the list stood on another row, the next line would delete an account
    // that the later counts rely on.
    ASSERT_EQ(plan.GetNumeroCourant(), "40111");
    plan.SupprimerCompteCourant();

    // A reference some account refers to stays.
    Sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, SUBDIVISION) "
        "VALUES (990001, '0750002B', 100010, '6064', 'N')");
    plan.OuvrirGrille();
    plan.Positionner(ref("6064"));
    try {
        plan.SupprimerCompteCourant();
        FAIL() << "EDBKeyViolation attendue";
    } catch (const EDBKeyViolation& e) {
        EXPECT_EQ(e.Message(), "Compte déjà utilisé");
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '6064'"), 1);
    EXPECT_FALSE(a.dm->InTransaction());
    // Removes the row planted for the refusal, so the validation below starts without any
    // establishment account.
    Sql("DELETE FROM COMPTES_CG");

    // Roots: functions to every account they begin, authorisations but to the exceptions, the
    // cash-office account.
    Sql("INSERT INTO RACINES VALUES (1, '4', '4011', NULL, NULL), (2, '51', NULL, NULL, 42), (3, '4671', "
        "NULL, NULL, NULL)");
    // Root 1 is '4', with 4011 as its exception. The exception does not hold back functions, so
    // TIERS reaches 4011 as well.
    Sql("INSERT INTO FONCTION_RACINE VALUES (1, 'TIERS')");
    // MVTET is held back from 4011 by that exception. SUB is given to 4671, which has it already
    // from the fixture, so the duplicate case is met during the validation.
    Sql("INSERT INTO AUTORISE_RACINE VALUES (1, 'MVTET'), (3, 'SUB')");
    ASSERT_TRUE(plan.ValiderPlan());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FONCTION_COMPTE WHERE FONCTION_ID = 'TIERS'"),
              4);  // 4011 4112 4116 4671
    // Four accounts begin with 4, and leaving out 4011 gives three.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM AUTORISE_COMPTE WHERE AUTORISATION_ID = 'MVTET'"), 3);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM AUTORISE_COMPTE WHERE AUTORISATION_ID = 'MVTET' AND "
                     "COMPTE_REFERENCE_ID = 100001"),
              0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_VAVUV_ID = 42"),
              2);  // 512 515
    bool doublonJournalise = false;
    // The log holds other lines too, so one line with the right level, text and tag is enough.
    for (const LigneLog& l : a.log)
        doublonJournalise =
            doublonJournalise ||
            (l.niveau == 'I' && l.texte.startsWith("LEDRIN : Table autorise_compte SUB 4671 ") &&
             l.tag == "TdmPlanComptable.InitFonctionCompte");
    EXPECT_TRUE(doublonJournalise) << "a code the account has already is logged and skipped";
    EXPECT_EQ(a.texte("SELECT NOMENCLATURE_VERROUILLEE FROM CONSTANTES"), "O");
    // No test code has called CreerComptesCG here: ValiderPlan made the accounts itself, and the
    // next line shows that it filled the moved accounts too.
    EXPECT_EQ(comptes(Agence(), "4671"), "46710:O");
    EXPECT_GT(Entier("SELECT COUNT(*) FROM COMPTES_MOUVEMENTES WHERE ETAB_ID = 1"), 0);
    // A second validation is not an error; it answers false.
    EXPECT_FALSE(plan.ValiderPlan()) << "validated once";

    // Another user's window, still in the free mode, can no longer change it.
    Poste b;
    TdmPlanComptable autre(*b.dm, Agence());
    // The last argument is false for the free chart and true for the validated one. This window
    // keeps asking for the free chart although the flag is now 'O', so the refusal has to come
    // from the state in the database.
    autre.PreparerGrille(0, QString(), false);
    autre.OuvrirGrille();
    autre.Positionner(ref("7061"));
    try {
        autre.SupprimerCompteCourant();
        FAIL() << "ENomenclatureValidee attendue";
    } catch (const ENomenclatureValidee& e) {
        EXPECT_EQ(e.Message(),
                  "Les nomenclatures ont été validées par un autre utilisateur et ne peuvent plus être "
                  "modifiées. Impossible de supprimer le compte n°7061.");
    }
    EXPECT_THROW(autre.EnregistrerCompte(0, "6067", "Trop tard"), ENomenclatureValidee);
    // The one row is 7061, which was not deleted; 6067 was not added.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_REFERENCES_PLAN WHERE NUMERO IN ('7061', '6067')"), 1);
}

// A save takes the full list of subdivisions wanted: those left out are removed, new ones are
// added, and a refusal leaves the former state. The entry line made below moves from 40111 to 6064
// on the way, which decides what may be removed at each step.
TEST_F(PlanComptable, SubdivisionsAreSavedAsAWholeAndUsedRowsAreKept) {
    Poste a;
    validerAvecComptes(a, Agence());
    TdmPlanComptable plan(*a.dm, Agence());
    // The first field is -1 even for a subdivision that is stored already. 40111 is later saved
    // again this way while an entry uses it, so it has to be recognised by its number.
    const auto ligne = [](const char* n, const char* l) { return TLigneSubdivision{-1, n, l}; };

    plan.ChargerSubdivisions(ref("4011"));  // as its dialog opens
    plan.EnregistrerSubdivisions(ref("4011"),
                                 {ligne("40111", "Fournisseurs A"), ligne("40112", "Fournisseurs B")}, true);
    EXPECT_EQ(comptes(Agence(), "4011"), "40111:O,40112:O");
    const auto lues = plan.ChargerSubdivisions(ref("4011"));
    // Fatal, because the next lines read index 1.
    ASSERT_EQ(lues.size(), 2u);
    EXPECT_EQ(lues[1].Numero, "40112");
    EXPECT_EQ(lues[1].Libelle, "Fournisseurs B");

    // A subdivision used by an entry line cannot go; nothing of the save stays.
    Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE) "
        "VALUES (990001, '0750001A', 'G', 1, 0)");
    Sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, "
                       "NUMERO_LIGNE, DEBIT) "
                       "VALUES (990001, 990001, %1, 1, 10)")
            .arg(Compte(Agence(), "40111")));
    plan.ChargerSubdivisions(ref("4011"));  // as its dialog opens
    // The list both leaves out 40111, which is used, and renames 40112. The rename would be
    // allowed alone, but it must be undone with the refused removal, which the label read back
    // below shows.
    EXPECT_THROW(plan.EnregistrerSubdivisions(ref("4011"), {ligne("40112", "Renommé")}, true),
                 EDBMAJFilsUtilise);
    EXPECT_EQ(comptes(Agence(), "4011"), "40111:O,40112:O");
    EXPECT_EQ(plan.ChargerSubdivisions(ref("4011"))[1].Libelle, "Fournisseurs B");
    plan.ChargerSubdivisions(ref("4011"));  // as its dialog opens
    // The same kind of save passes when the used 40111 is kept and the unused 40112 is the one
    // left out.
    plan.EnregistrerSubdivisions(ref("4011"), {ligne("40111", "Fournisseurs A")}, true);
    EXPECT_EQ(comptes(Agence(), "4011"), "40111:O");

    // The plain row of an account already used cannot be replaced by subdivisions.
    Sql(QStringLiteral("UPDATE LIGNES_ECRITURES SET COMPTE_CG_ID = %1").arg(Compte(Agence(), "6064")));
    // The entry line now points to the plain row of 6064. Subdividing would replace that row by
    // 60641 and leave the line without its account.
    try {
        plan.ChargerSubdivisions(ref("6064"));  // as its dialog opens
        plan.EnregistrerSubdivisions(ref("6064"), {ligne("60641", "Papier")}, true);
        FAIL() << "EDBMAJPereUtilise attendue";
    } catch (const EDBMAJPereUtilise& e) {
        EXPECT_EQ(e.Message(), "Compte père déjà utilisé");
    }
    EXPECT_EQ(comptes(Agence(), "6064"), "6064:N");

    // Removing every subdivision brings the plain account back.
    plan.ChargerSubdivisions(ref("4011"));  // as its dialog opens
    // This can succeed because the entry line was moved to 6064 above, so 40111 is no longer used.
    // The plain row 4011:N returns with the removal of the last subdivision.
    plan.EnregistrerSubdivisions(ref("4011"), {}, true);
    EXPECT_EQ(comptes(Agence(), "4011"), "4011:N");

    // Refused before anything is written, with the dialogs' messages.
    struct Refus {
        const char* reference;
        std::vector<TLigneSubdivision> lignes;
        QString message;
    };
    // Each case breaks one rule: 4671 has a mandatory subdivision, 4012 does not begin with 4011,
    // 4011 equals its father, 4011a and 4011A differ by case alone, and 890 carries NSUB.
    const Refus refus[] = {
        {"4671",
         {},
         "Ce compte est à subdivision obligatoire. Vous devez donc préciser au moins une subdivision."},
        {"4011",
         {ligne("4012", "")},
         "Le numéro de compte d'une subdivision doit avoir la même racine que le compte père (4011)."},
        {"4011",
         {ligne("4011", "")},
         "Le numéro de compte d'une subdivision doit être différent de celui du père (4011)."},
        {"4011", {ligne("4011a", ""), ligne("4011A", "")}, "Cette subdivision existe déjà."},
        {"890", {ligne("8901", "")}, "Ce compte ne peut pas être subdivisé."},
    };
    for (const Refus& r : refus) {
        try {
            plan.ChargerSubdivisions(ref(r.reference));  // as its dialog opens
            plan.EnregistrerSubdivisions(ref(r.reference), r.lignes, true);
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << "refus attendu pour " << r.reference;
        } catch (const EQorError& e) {
            // The base class is caught because it is the message that tells the refusals apart
            // here.
            EXPECT_EQ(e.Message(), r.message);
        }
    }
    EXPECT_EQ(comptes(Agence(), "4671"), "46710:O");
    EXPECT_EQ(comptes(Agence(), "890"), "890:N");
    EXPECT_FALSE(a.dm->InTransaction());
}

// Puts an entry line on 6064 and none on 7061, then checks that asking whether each is used gives
// the right answer and leaves its account row and the transaction state as they were.
TEST_F(PlanComptable, TheUsedAccountTestChangesNothing) {
    Poste a;
    validerAvecComptes(a, Agence());
    Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE) "
        "VALUES (990001, '0750001A', 'G', 1, 0)");
    Sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, "
                       "NUMERO_LIGNE, DEBIT) "
                       "VALUES (990001, 990001, %1, 1, 10)")
            .arg(Compte(Agence(), "6064")));
    TdmPlanComptable plan(*a.dm, Agence());
    plan.PreparerGrille(0, QString(), true);
    plan.OuvrirGrille();
    for (auto [numero, utilise] : {std::pair{"6064", true}, std::pair{"7061", false}}) {
        // The question is about the current row, so the list is moved before each call.
        plan.Positionner(ref(numero));
        EXPECT_EQ(plan.CompteCourantEstUtilise(), utilise) << numero;
        EXPECT_EQ(comptes(Agence(), numero), QString::fromLatin1(numero) + ":N");
    }
    EXPECT_FALSE(a.dm->InTransaction());
}

// 4011 carries LIAIM and serves class 6; 4112 carries LIAIR and serves class 7. Accounts of
// classes 1 and 2 can go with either, so the chosen class depends on the other accounts selected
// with them.
TEST_F(PlanComptable, LiaisonAccountsGoToClassesOneTwoSixSeven) {
    Poste a;
    validerAvecComptes(a, Agence());
    TdmPlanComptable plan(*a.dm, Agence());
    // These are the ids of the agency's own accounts, not the fixed reference ids that Positionner
    // takes.
    const std::int64_t c6064 = Compte(Agence(), "6064"), c7061 = Compte(Agence(), "7061"),
                       c1021 = Compte(Agence(), "1021"), c4011 = Compte(Agence(), "4011"),
                       c4112 = Compte(Agence(), "4112");
    // 1021 sets no class of its own here, so 6064 decides and the answer is "6".
    EXPECT_EQ(plan.ClasseAffectation({c6064, c1021}), "6");
    try {
        // One account asks for class 6 and the other for class 7, so no liaison account can serve
        // both.
        plan.ClasseAffectation({c6064, c7061});
        FAIL();
    } catch (const ESaisieInvalide& e) {
        EXPECT_EQ(e.Message(), "Aucun compte d'affectation commun aux lignes sélectionnées");
    }
    EXPECT_THROW(plan.ClasseAffectation({c6064, c4011}), ESaisieInvalide);
    const auto choix = plan.ComptesAffectation("6");
    ASSERT_EQ(choix.size(), 1u);
    EXPECT_EQ(choix[0].texte, "4011 - Compte 4011");
    // Without a class the choice is not narrowed, so both 4011 and 4112 are offered.
    EXPECT_EQ(plan.ComptesAffectation("").size(), 2u);

    plan.ChargerAffectation({c6064, c1021});  // as its dialog opens
    plan.EnregistrerAffectation({c6064, c1021}, c4011);
    // The list is opened again after the save so that it reads the new liaison.
    plan.PreparerGrille(0, QString(), true);
    plan.OuvrirGrille();
    plan.Positionner(ref("6064"));
    EXPECT_EQ(plan.tqGrilleVisu().FieldByName("NUMERO_LIAISON").AsString(), "4011");
    plan.ChargerAffectation({c6064});  // as its dialog opens
    EXPECT_THROW(plan.EnregistrerAffectation({c6064}, c4112), ESaisieInvalide);  // a class-7 liaison account
    plan.ChargerAffectation({c6064, c1021});  // as its dialog opens
    // An empty value removes the liaison from both accounts; the count over the whole table shows
    // that none is left.
    plan.EnregistrerAffectation({c6064, c1021}, std::nullopt);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_CG WHERE COMPTE_LIAISON IS NOT NULL"), 0);
}

TEST_F(PlanComptable, ListShowsPlainAccountsOnceAndSelectsByType) {
    Poste a;
    validerAvecComptes(a, Agence());
    TdmPlanComptable plan(*a.dm, Agence());
    plan.PreparerGrille(0, QString(), true);
    plan.OuvrirGrille();
    // A reference to the plan's own query: after each PreparerGrille and OuvrirGrille it shows the
    // new selection, and moving it moves the current row of the plan.
    db::Query& g = plan.tqGrilleVisu();
    plan.Positionner(ref("4011"));
    EXPECT_EQ(g.FieldByName("NUMERO_FILS").DisplayText(), "");
    // The start of a number is enough: "467" reaches the row of subdivision 46710.
    plan.Atteindre("467");
    EXPECT_EQ(g.FieldByName("NUMERO_FILS").DisplayText(), "46710");
    EXPECT_TRUE(plan.CompteCourantEstSubdivision());
    // On a subdivision's row the reference is still the one of its father, 4671.
    EXPECT_EQ(plan.GetIdReferenceCourant(), ref("4671"));

    // Reads the father numbers from the first row to the last, so the current row is lost and the
    // list must be positioned again before any call that depends on it.
    const auto numeros = [&] {
        QStringList out;
        for (g.First(); !g.Eof(); g.Next()) out << g.FieldByName("NUMERO_PERE").AsString();
        return out;
    };
    // The first argument picks the kind of selection and the second its value: 0 takes all
    // accounts, 1 a class and 2 a type of values. 861 is found here by its function VALIN.
    plan.PreparerGrille(2, "Valeurs inactives", true);
    plan.OuvrirGrille();
    EXPECT_EQ(numeros(), QStringList({"861"}));
    plan.PreparerGrille(2, "Valeurs générales", true);
    plan.OuvrirGrille();
    EXPECT_TRUE(numeros().contains("6064")) << "an account without any function is a general value";
    EXPECT_FALSE(numeros().contains("861"));
    plan.PreparerGrille(1, "7", true);
    plan.OuvrirGrille();
    EXPECT_EQ(numeros(), QStringList({"7061"}));
    // Classes 2 and 3 are not offered because no reference account begins with those digits.
    EXPECT_EQ(plan.ValeursSelection(1), QStringList({"1", "4", "5", "6", "7", "8"}));
}

// 4112 carries CREET and is marked for both establishments. 4116 carries CREAG and is marked for
// the agency but not for the college, with the same chart behind both.
TEST_F(PlanComptable, PrintedChartMarksAgencyCodesOnlyAtTheAgencysSeat) {
    Poste a;
    validerAvecComptes(a, Agence());
    validerAvecComptes(a, College());
    for (auto [etab, contentieux] : {std::pair{Agence(), "OUI"}, std::pair{College(), "-"}}) {
        TdmPlanComptable plan(*a.dm, etab);
        plan.PreparerGrille(0, QString(), true);
        const TEditionNomenclature ed = plan.PreparerEditionNomenclatureValidee();
        // The lists of the edition run in parallel: the position of a number is also the position
        // of its marks. An absent number gives -1, which the assertions below stop before it is
        // used as an index.
        const int i4112 = static_cast<int>(ed.numeros.indexOf("4112")),
                  i4116 = static_cast<int>(ed.numeros.indexOf("4116"));
        ASSERT_GE(i4112, 0);
        ASSERT_GE(i4116, 0);
        EXPECT_EQ(ed.creances[i4112], "OUI");
        EXPECT_EQ(ed.creances[i4116], contentieux) << etab.etablissementId.toStdString();
        EXPECT_EQ(ed.encaissements[i4112], "-");
    }
}

TEST_F(PlanComptable, MovedAccountsAreTheOwnOnesOutsideClassFiveAndTheAuthorisedClassFive) {
    verrouiller();
    // The code must be there before InitComptesMouvementes runs, since it is what lets this class
    // 5 account in.
    Sql("INSERT INTO AUTORISE_COMPTE VALUES (100006, 'MVTET')");  // 515 may be moved by the establishment
    Poste p;
    p.dm->StartTrans(true);
    CreerComptesCG(*p.dm, College(), true);
    // Runs after CreerComptesCG and in the same transaction, because it picks among the accounts
    // that call has just made.
    EXPECT_TRUE(InitComptesMouvementes(*p.dm, College(), QLatin1Char('P')));
    p.dm->CommitTrans();
    const QString moved = p.texte(QStringLiteral(
        "SELECT GROUP_CONCAT(C.NUMERO ORDER BY C.NUMERO) FROM COMPTES_MOUVEMENTES M "
        "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = M.COMPTE_CG_ID "
        "JOIN ETABLISSEMENTS E ON E.ETAB_ID = M.ETAB_ID WHERE E.ETABLISSEMENT_ID = '%1' "
        "AND C.ETABLISSEMENT_ID = '%1'").arg(College().etablissementId));
    // The text is split first so that whole numbers are compared; a plain search for 515 would
    // also match 5151.
    EXPECT_TRUE(moved.split(',').contains("4011")) << moved.toStdString();
    EXPECT_TRUE(moved.split(',').contains("515")) << moved.toStdString();
    EXPECT_FALSE(moved.split(',').contains("531")) << moved.toStdString();  // class 5, not authorised
    // A second run adds nothing twice.
    const long long before = p.entier(QStringLiteral("SELECT COUNT(*) FROM COMPTES_MOUVEMENTES"));
    p.dm->StartTrans(true);
    EXPECT_TRUE(InitComptesMouvementes(*p.dm, College(), QLatin1Char('P')));
    p.dm->CommitTrans();
    EXPECT_EQ(p.entier(QStringLiteral("SELECT COUNT(*) FROM COMPTES_MOUVEMENTES")), before);
}
