// The supplier list: its kinds and sorts, the payee count and reversement sum of each supplier, the
// advanced selection's conditions as bound values, and the extraction files read back by xmllint
// and Debian's dbfread.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/message_dialog.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/suppliers/suppliers.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::suppliers;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

db::Connection& base() {
    // Opened at the first call and kept for the whole run, so seeding, cleaning and the rows added
    // by single tests go through one connection.
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// Runs a tool and returns its standard output read as UTF-8. A tool that does not start, takes
// over 60 seconds or ends with a non-zero code fails the test with its error output, but the test
// goes on with an empty string, so later comparisons fail as well.
QString lancer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << programme.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Suppliers 1 to 5 (codes 00001B...): 1 and 2 work with 0750001A, 3 with 0750002B only, 4 and 5 with
// nobody. 1 has two payees and three reversements (10 + 20 + 30); 2 is a foodstuffs supplier with
// committed amounts; 5 has a mandate date.
class Selection : public ::testing::Test {
  protected:
    // The rows are written once for the suite and shared by its tests, so a test that adds
    // suppliers must remove them itself. Tables that refer to a supplier or a payee are emptied
    // before the table they refer to, and everything is emptied first so that leftovers do not
    // change the lists.
    static void SetUpTestSuite() {
        SeedEstablishments();
        auto& c = base();
        for (const char* t : {"RECOUVRE", "TIERS", "FOURNISSEUR_TRAVAILLE_AVEC", "REVERSEMENTS"})
            c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        c.Execute("DELETE FROM FOURNISSEURS");
        // The values are chosen to separate the suppliers: 1 and 2 share a town but not a postal
        // code, 4 has no payment mode, only 1 has bank details and only 5 has a mandate date.
        // Names and numbers sort the same way, so the two orders cannot be told apart here.
        c.Execute(
            "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, CODE_POSTAL, VILLE, "
            "ALIMENTAIRE, DEMATERIALISE, IDENTIFIANT, RIB, RIB_OK, IBAN, BIC, DOMICILIATION, DATE_MAJ, DATE_MANDAT, "
            "ADRESSE1, CONTACT, COMMENTAIRE, SEPA) VALUES "
            "(1, '00001B', 'ALPHA BUREAU', 1, '75005', 'PARIS', 'N', 'O', 'SIRET123', '30004008230001066901282', 'O', "
            "'FR7630004008230001066901282', 'BNPAFRPPXXX', 'BNP PARIS', '2024-02-01', NULL, '1 RUE D''ULM', 'M. A', "
            "'Fournitures', 'N'), "
            "(2, '00002C', 'BOULANGERIE DU LYCÉE', 4, '75006', 'PARIS', 'O', 'N', NULL, NULL, 'N', NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, NULL, 'N'), "
            "(3, '00003D', 'CHARPENTE LYON', 1, '69001', 'LYON', 'N', 'N', 'SIRET999', NULL, 'N', NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, NULL, 'N'), "
            "(4, '00004E', 'DELTA NETTOYAGE', NULL, '13001', 'MARSEILLE', 'N', 'N', NULL, NULL, 'N', NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, NULL, 'N'), "
            "(5, '00005F', 'EPSILON & CIE', 1, '33000', 'BORDEAUX', 'O', 'N', NULL, NULL, 'N', NULL, NULL, NULL, NULL, "
            "'2024-01-10', NULL, NULL, NULL, 'N')");
        // Supplier 2 is the only one with amounts. The link of supplier 3 is with another
        // establishment, so for 0750001A it counts among the others, like 4 and 5.
        c.Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, REFERENCE_CLIENT, "
                  "ENGAGE_EN_COURS, ENGAGE_EXERCICE, LIQUIDE_EXERCICE) VALUES "
                  "('0750001A', '00001B', 1, 'C1', 0, 0, 0), ('0750001A', '00002C', 2, 'C2', 150, 150, 50), "
                  "('0750002B', '00003D', 3, NULL, 0, 0, 0)");
        c.Execute("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) VALUES (1, 'T1', 'PARIS'), (2, 'T2', 'LYON')");
        c.Execute("INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID) VALUES (1, 1), (1, 2)");
        // The amounts add up to 60. Together with two payees they make a join of 2 x 3 rows, which
        // the aggregate test relies on.
        c.Execute("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT) VALUES "
                  "(1, '0750001A', 1, 10), (2, '0750001A', 1, 20), (3, '0750001A', 1, 30)");
    }

    static void TearDownTestSuite() {
        auto& c = base();
        for (const char* t : {"RECOUVRE", "TIERS", "FOURNISSEUR_TRAVAILLE_AVEC", "REVERSEMENTS"})
            c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        c.Execute("DELETE FROM FOURNISSEURS");
    }

    // Each test gets a fresh state and data module with SEPA off; a test that needs SEPA switches
    // it on itself. The module is built on the state's own data module and context, so the state
    // must exist first.
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmFournisseurs>(*state->dm, state->Context());
        dm->SetSepaActif(false);
        scope = std::make_unique<ScopedMessageDialog>(box);
    }
    // The reverse of SetUp: the dialog scope ends while box still exists, and the module goes
    // before the state it was built on.
    void TearDown() override {
        scope.reset();
        dm.reset();
        state.reset();
    }

    // Runs the selection and returns the supplier codes in the order of the list, so comparing the
    // result checks the sort and any duplicates as well as the contents. A failed selection is
    // reported but does not stop the test.
    QStringList codes(const TSelectionFournisseurs& s) {
        QStringList out;
        EXPECT_TRUE(dm->SelectionFournisseurs(s, dm->qryListeFrs));
        for (dm->qryListeFrs.First(); !dm->qryListeFrs.Eof(); dm->qryListeFrs.Next())
            out << dm->qryListeFrs.FieldByName(QStringLiteral("FNUMERO")).AsString();
        return out;
    }

    // Finds a criterion's place by its label, because a condition refers to its criterion by
    // place. Tests can then name the label and do not depend on the order of the list, which has
    // its own test.
    int critere(const char* libelle) {
        const auto& c = dm->Criteres();
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i].libelle == QString::fromUtf8(libelle)) return static_cast<int>(i);
        ADD_FAILURE() << libelle;
        return -1;
    }

    // The second value matters for opComprisEntre, which needs two bounds; the other conditions
    // here leave it empty.
    objConditionSelection condition(const char* libelle, int operateur, const QString& v1, const QString& v2 = {}) {
        objConditionSelection c;
        c.critere = critere(libelle);
        c.operateur = operateur;
        c.valeur1 = v1;
        c.valeur2 = v2;
        return c;
    }

    ScriptedMessageDialog box;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmFournisseurs> dm;
};

// The suppliers not moved leave out 1 because of its reversements, although its amounts are zero,
// and 2 although it has no reversement, since it has amounts at this establishment. The word "on"
// finds LYON and EPSILON, so it matches inside a name and whatever the case.
TEST_F(Selection, KindsListTheirSuppliersOnce) {
    struct Cas {
        const char* nom;
        int type;
        QString texte;
        QStringList attendu;  // by name (order 0)
    };
    const Cas cas[] = {
        {"all: the establishment's, then the others, each once", sfTout, {},
         {"00001B", "00002C", "00003D", "00004E", "00005F"}},
        {"the establishment's only", sfEtablissement, {}, {"00001B", "00002C"}},
        {"not moved, without reversement", sfNonMouvementes, {}, {"00003D", "00004E", "00005F"}},
        {"foodstuffs", sfAlimentaires, {}, {"00002C", "00005F"}},
        {"a word of the name", sfMot, QStringLiteral("on"), {"00003D", "00005F"}},
        {"an empty word lists everybody", sfMot, {}, {"00001B", "00002C", "00003D", "00004E", "00005F"}},
        {"a word with a quote is a value", sfMot, QStringLiteral("' OR '1'='1"), {}},
        {"an identifier's start", sfIdentifiant, QStringLiteral("SIRET"), {"00001B", "00003D"}},
    };
    for (const Cas& c : cas) {
        TSelectionFournisseurs s;
        s.type = c.type;
        s.texte = c.texte;
        EXPECT_EQ(codes(s), c.attendu) << c.nom;
    }
}

// "Un mot" and the identifier's start search for the characters typed: "%", "_", a backslash and
// the pattern's escape character are letters of the name like the others.
TEST_F(Selection, AWordsWildcardsAndBackslashAreLetters) {
    // These rows exist for this test alone. The four backslashes become two in the SQL text and a
    // single one in the stored name, ATELIER A\B.
    base().Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, IDENTIFIANT) VALUES "
                   "(6, '00006G', 'REMISE 100% NET', 'S_1'), (7, '00007H', 'DEPOT_CENTRAL', NULL), "
                   "(8, '00008J', 'ATELIER A\\\\B', NULL), (9, '00009K', 'HOP! LIVRAISONS', NULL)");
    struct Cas {
        int type;
        QString texte;
        QStringList attendu;  // by name
    };
    // Each text would find something else if its signs acted as wildcards: A_B would match ALPHA
    // BUREAU and ATELIER A\B, S_ would match SIRET123, and a lone % would match every identifier
    // that is filled in.
    const Cas cas[] = {
        {sfMot, QStringLiteral("%"), {"00006G"}},
        {sfMot, QStringLiteral("0%"), {"00006G"}},
        {sfMot, QStringLiteral("0% N"), {"00006G"}},
        {sfMot, QStringLiteral("_"), {"00007H"}},
        {sfMot, QStringLiteral("T_C"), {"00007H"}},
        {sfMot, QStringLiteral("A_B"), {}},
        {sfMot, QStringLiteral("\\"), {"00008J"}},
        {sfMot, QStringLiteral("A\\B"), {"00008J"}},
        {sfMot, QStringLiteral("!"), {"00009K"}},
        {sfMot, QStringLiteral("!%"), {}},
        {sfMot, QStringLiteral("%%"), {}},
        {sfIdentifiant, QStringLiteral("S_"), {"00006G"}},
        {sfIdentifiant, QStringLiteral("%"), {}},
    };
    for (const Cas& c : cas) {
        TSelectionFournisseurs s;
        s.type = c.type;
        s.texte = c.texte;
        EXPECT_EQ(codes(s), c.attendu) << c.type << " " << c.texte.toStdString();
    }
    // The other tests list all the suppliers and expect five. The checks in the loop do not stop
    // the test on a failure, so this line is reached after a wrong list too.
    base().Execute("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID IN (6, 7, 8, 9)");
}

TEST_F(Selection, SortOrders) {
    struct Cas {
        int tri;
        QStringList attendu;
    };
    // The seed shows what each order sorts by: 2 goes by town from BORDEAUX to PARIS, 3 by postal
    // code from 13001 to 75006, 4 puts supplier 2 with its amounts last, and 6 puts supplier 5
    // with its mandate date first. Equal rows follow in name order.
    const Cas cas[] = {
        {0, {"00001B", "00002C", "00003D", "00004E", "00005F"}},
        {2, {"00005F", "00003D", "00004E", "00001B", "00002C"}},
        {3, {"00004E", "00005F", "00003D", "00001B", "00002C"}},
        {4, {"00001B", "00003D", "00004E", "00005F", "00002C"}},
        {6, {"00005F", "00001B", "00002C", "00003D", "00004E"}},
        {9, {"00001B", "00002C", "00003D", "00004E", "00005F"}},
    };
    for (const Cas& c : cas) {
        TSelectionFournisseurs s;
        s.tri = c.tri;
        EXPECT_EQ(codes(s), c.attendu) << c.tri;
    }
}

// The payee count and the reversement sum each come from their own aggregate: two payees and three
// reversements give 2 and 60, not 6 and 120. The list reads under ONLY_FULL_GROUP_BY too.
TEST_F(Selection, PayeeCountAndReversementSumAreNotMultiplied) {
    // The mode is added to those already set, and on the module's own connection, because it
    // applies to one session and the list is read through that one.
    state->dm->MyConnection().Execute("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',ONLY_FULL_GROUP_BY')");
    TSelectionFournisseurs s;
    s.type = sfEtablissement;
    s.tri = 1;
    ASSERT_TRUE(dm->SelectionFournisseurs(s, dm->qryListeFrs));
    db::Query& q = dm->qryListeFrs;
    q.First();
    // Joining payees and reversements directly would give six rows for this supplier, with each
    // amount counted twice: (10 + 20 + 30) x 2 = 120.
    EXPECT_EQ(q.FieldByName(QStringLiteral("NBFOURNISSEUR")).AsInteger(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("SUMMONTANT")).AsCurrency(), Currency::fromUnits(60));
    q.Next();
    // Without payees the count is 0, but without reversements the sum is null, not zero; a reader
    // of SUMMONTANT has to expect that.
    EXPECT_EQ(q.FieldByName(QStringLiteral("NBFOURNISSEUR")).AsInteger(), 0);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("SUMMONTANT")).IsNull());
    // 150 committed plus 50 liquidated.
    EXPECT_EQ(q.FieldByName(QStringLiteral("ENGAG_PLUS_LIQUIDE")).AsCurrency(), Currency::fromUnits(200));
    // The number of columns and the place of DATE_MANDAT, counted from 0, are part of what is
    // checked: adding a column before it breaks this test.
    EXPECT_EQ(q.FieldCount(), 32);
    EXPECT_EQ(q.Fields(29).FieldName(), QStringLiteral("DATE_MANDAT"));
}

// The list has two halves: the establishment's suppliers, judged on their own amounts, and the
// others, who have none there and are judged as if at zero. When zero does not meet a condition on
// an amount, the second half cannot hold anybody and its clause is the word AUCUN.
TEST_F(Selection, AdvancedConditionsOnAmountsAreJudgedForTheOthersAtZero) {
    struct Cas {
        const char* nom;
        std::vector<objConditionSelection> conditions;
        QStringList attendu;
        const char* clauseSeconde;  // nullptr: not checked
    };
    // From 100, only supplier 2 with its 150 remains, and zero fails, so there is no second half.
    // Between -5 and 5, supplier 1 holds with 0 + 0, supplier 2 does not with 200, and the three
    // others hold at zero. A missing mandate date passes an upper limit but not a lower one.
    const Cas cas[] = {
        {"committed from 100: no second half", {condition("Engagé en cours", opDepuis, QStringLiteral("100"))},
         {"00002C"}, "AUCUN"},
        {"committed equal to 0 keeps the others, with the other conditions only",
         {condition("Engagé en cours", opEgal, QStringLiteral("0")), condition("Ville", opEgal, QStringLiteral("PARIS"))},
         {"00001B"}, nullptr},
        {"between -5 and 5 holds at zero",
         {condition("Engagé + liquidé net", opComprisEntre, QStringLiteral("-5"), QStringLiteral("5"))},
         {"00001B", "00003D", "00004E", "00005F"}, nullptr},
        {"a B.I.C. condition is never judged against zero",
         {condition("B.I.C.", opEgal, QStringLiteral("BNPAFRPPXXX"))}, {"00001B"}, nullptr},
        {"a mandate date up to a day includes the never mandated",
         {condition("Date mandatement", opJusqua, QStringLiteral("2024-01-31"))},
         {"00001B", "00002C", "00003D", "00004E", "00005F"}, nullptr},
        {"a mandate date from a day does not",
         {condition("Date mandatement", opDepuis, QStringLiteral("2024-01-01"))}, {"00005F"}, nullptr},
        {"a typed value is only a value", {condition("Raison sociale", opEgal, QStringLiteral("X' OR '1'='1"))}, {},
         nullptr},
        {"the name with its quote, as a value", {condition("Raison sociale", opCommencePar, QStringLiteral("EPSILON &"))},
         {"00005F"}, nullptr},
    };
    for (const Cas& c : cas) {
        TSelectionFournisseurs s;
        s.type = sfAvancee;
        s.conditions = c.conditions;
        EXPECT_EQ(codes(s), c.attendu) << c.nom;
        if (c.clauseSeconde) {
            EXPECT_EQ(dm->ClauseSelectionAvancee(c.conditions), QString::fromUtf8(c.clauseSeconde));
        }
        // The town is typed in one of the cases; its absence from the statement shows that it
        // travels as a bound value.
        EXPECT_FALSE(dm->SqlSelection(s).contains(QLatin1String("PARIS"))) << c.nom;  // values never in the text
    }
}

// Each criterion as the dialog offers it: its place (a saved selection names a criterion by it), its
// operators, and the lines of its value list with the value each keeps.
TEST_F(Selection, TheCriteriaOfferTheirOperatorsAndValueListsInTheirOrder) {
    const auto libelles = [](const CritereList& criteres) {
        QStringList out;
        for (const objCritereSelection& c : criteres) out << c.libelle;
        return out;
    };
    // The lists are compared in order because the place is what a saved condition keeps. With SEPA
    // active the R.I.B. is not offered, and each criterion after it moves up by one: I.B.A.N. goes
    // from place 6 to place 5, counted from 0.
    EXPECT_EQ(libelles(TdmFournisseurs::CriteresFournisseurs(false, QLatin1Char('T'))),
              (QStringList{"Numéro", "Raison sociale", "Ville", "Code Postal", "Mode de paiement", "R.I.B.", "I.B.A.N.",
                           "B.I.C.", "Alimentaire", "Engagé en cours", "Engagé + liquidé net", "Date mandatement"}));
    EXPECT_EQ(libelles(TdmFournisseurs::CriteresFournisseurs(true, QLatin1Char('T'))),
              (QStringList{"Numéro", "Raison sociale", "Ville", "Code Postal", "Mode de paiement", "I.B.A.N.", "B.I.C.",
                           "Alimentaire", "Engagé en cours", "Engagé + liquidé net", "Date mandatement"}));

    // The two usual sets of operators, by number. Operators 3, 4 and 10 come only with the first
    // set, so numbers, bank identifiers other than the B.I.C., amounts and dates do not offer
    // them.
    const QString texte = QStringLiteral("1,2,3,4,5,6,7,10"), bornes = QStringLiteral("1,2,5,6,7");
    struct Cas {
        const char* libelle;
        QChar metropole;
        QString operateurs;
        int saisie, donnee;
        QStringList lignes;   // "value|line" when they differ, else the line
    };
    const QString rib = QStringLiteral("30004008230001066901282"), iban = QStringLiteral("FR7630004008230001066901282");
    // A value used by several suppliers gives one line: PARIS appears once for two suppliers,
    // VIREMENT BANCAIRE once for three. Supplier 4 has no payment mode and adds no line, and the
    // B.I.C. list has no empty line either, whereas the R.I.B. and I.B.A.N. lists begin with one.
    // With 'E' the R.I.B. is shown as stored, without grouping.
    const Cas cas[] = {
        {"Numéro", 'T', bornes, tsListe, tdTexte,
         {"00001B|00001B - ALPHA BUREAU", "00002C|00002C - BOULANGERIE DU LYCÉE", "00003D|00003D - CHARPENTE LYON",
          "00004E|00004E - DELTA NETTOYAGE", "00005F|00005F - EPSILON & CIE"}},
        {"Raison sociale", 'T', texte, tsListe, tdTexte,
         {"ALPHA BUREAU", "BOULANGERIE DU LYCÉE", "CHARPENTE LYON", "DELTA NETTOYAGE", "EPSILON & CIE"}},
        {"Ville", 'T', texte, tsListe, tdTexte, {"BORDEAUX", "LYON", "MARSEILLE", "PARIS"}},
        {"Code Postal", 'T', texte, tsListe, tdTexte, {"13001", "33000", "69001", "75005", "75006"}},
        {"Mode de paiement", 'T', texte, tsListe, tdTexte, {"CHEQUE", "VIREMENT BANCAIRE"}},
        {"R.I.B.", 'T', bornes, tsListe, tdTexte, {"", rib + QStringLiteral("|30004 00823 00010669012 82")}},
        {"R.I.B.", 'E', bornes, tsListe, tdTexte, {"", rib}},
        {"I.B.A.N.", 'T', bornes, tsListe, tdTexte, {"", iban + QStringLiteral("|FR76 3000 4008 2300 0106 6901 282")}},
        {"B.I.C.", 'T', texte, tsListe, tdTexte, {"BNPAFRPPXXX"}},
        {"Alimentaire", 'T', QStringLiteral("8,9"), tsAucune, tdTexte, {}},
        {"Engagé en cours", 'T', bornes, tsMontant, tdMontant, {}},
        {"Engagé + liquidé net", 'T', bornes, tsMontant, tdMontant, {}},
        {"Date mandatement", 'T', bornes, tsDate, tdDate, {}},
    };
    TdmSelectionsAvancees valeurs;
    for (const Cas& c : cas) {
        const CritereList criteres = TdmFournisseurs::CriteresFournisseurs(false, c.metropole);
        const objCritereSelection* critere = nullptr;
        // The pointer goes into criteres, which lives until the end of this turn of the loop. The
        // assertion after the search stops the test on an unknown label before the pointer is
        // used.
        for (const objCritereSelection& k : criteres)
            if (k.libelle == QString::fromUtf8(c.libelle)) critere = &k;
        ASSERT_NE(critere, nullptr) << c.libelle;
        QStringList autorises;
        for (int n : critere->operateursAutorises) autorises << QString::number(n);
        EXPECT_EQ(autorises.join(QLatin1Char(',')), c.operateurs) << c.libelle;
        EXPECT_EQ(critere->typeSaisie, c.saisie) << c.libelle;
        EXPECT_EQ(critere->typeDonnee, c.donnee) << c.libelle;
        QStringList lignes;
        // Writes value and line together only when they differ, so the table shows at once where
        // the dialog displays something other than what the condition keeps.
        for (const ValeurListe& v : valeurs.ValeursCritere(*critere))
            lignes << (v.valeur == v.ligne ? v.ligne : v.valeur + QLatin1Char('|') + v.ligne);
        EXPECT_EQ(lignes, c.lignes) << c.libelle << " " << c.metropole.toLatin1();
    }
}

// A condition of each kind lists its suppliers; its values are bound, never written in the statement.
TEST_F(Selection, AConditionOfEachKindListsItsSuppliers) {
    struct Cas {
        const char* nom;
        objConditionSelection condition;
        QStringList attendu;
    };
    // The first case takes 00002C from the establishment's half and the two others from the second
    // half, in one sorted list. An empty R.I.B. finds the four suppliers whose column is null, and
    // "different from empty" finds the one I.B.A.N. that is filled in. Zero is below 0.01, so that
    // limit keeps the others, while "other than zero" drops them.
    const Cas cas[] = {
        {"a number between two, across both halves",
         condition("Numéro", opComprisEntre, QStringLiteral("00002C"), QStringLiteral("00004E")),
         {"00002C", "00003D", "00004E"}},
        {"numbers up to one", condition("Numéro", opJusqua, QStringLiteral("00002C")), {"00001B", "00002C"}},
        {"a payment mode's label", condition("Mode de paiement", opEgal, QStringLiteral("CHEQUE")), {"00002C"}},
        {"payment modes with letters", condition("Mode de paiement", opAvecCaracteres, QStringLiteral("vir")),
         {"00001B", "00003D", "00005F"}},
        {"postal codes from one", condition("Code Postal", opDepuis, QStringLiteral("69001")),
         {"00001B", "00002C", "00003D"}},
        {"the empty R.I.B. is the missing one", condition("R.I.B.", opEgal, QString()),
         {"00002C", "00003D", "00004E", "00005F"}},
        {"an I.B.A.N.", condition("I.B.A.N.", opEgal, QStringLiteral("FR7630004008230001066901282")), {"00001B"}},
        {"any I.B.A.N.", condition("I.B.A.N.", opDifferent, QString()), {"00001B"}},
        {"foodstuffs", condition("Alimentaire", opOui, QString()), {"00002C", "00005F"}},
        {"not foodstuffs", condition("Alimentaire", opNon, QString()), {"00001B", "00003D", "00004E"}},
        {"committed other than zero: only the establishment's",
         condition("Engagé en cours", opDifferent, QStringLiteral("0")), {"00002C"}},
        {"committed and liquidated equal to 200", condition("Engagé + liquidé net", opEgal, QStringLiteral("200.00")),
         {"00002C"}},
        {"committed and liquidated up to 0.01 keeps the others",
         condition("Engagé + liquidé net", opJusqua, QStringLiteral("0.01")),
         {"00001B", "00003D", "00004E", "00005F"}},
        {"a mandate date between two days",
         condition("Date mandatement", opComprisEntre, QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31")),
         {"00005F"}},
    };
    for (const Cas& c : cas) {
        TSelectionFournisseurs s;
        s.type = sfAvancee;
        s.conditions = {c.condition};
        EXPECT_EQ(codes(s), c.attendu) << c.nom;
        // The statement is built again from the same selection and searched for the typed values
        // in any case, so that a value changed to capitals would be found too.
        const QString sql = dm->SqlSelection(s);
        for (const QString& v : {c.condition.valeur1, c.condition.valeur2})
            if (v.size() > 2) {  // "0" is in any statement
                EXPECT_FALSE(sql.contains(v, Qt::CaseInsensitive)) << c.nom;
            }
    }
}

TEST_F(Selection, ChosenIdsOneBoundOrSevenOnTwoLines) {
    TSelectionFournisseurs s;
    s.type = sfListe;
    // The first id of the list is not used: from {99, 3} only 3 is bound, under the single-value
    // form of the condition. A caller has to put the wanted ids from the second place on.
    s.ids = {99, 3};
    EXPECT_TRUE(dm->SqlSelection(s).contains(QLatin1String("F.FOURNISSEUR_ID = :FOURNISSEUR_ID")));
    EXPECT_EQ(codes(s), QStringList{QStringLiteral("00003D")});
    // Eight entries give seven parameters, ID1 to ID7, with a line break after the fifth. Ids 6
    // and 7 belong to nobody and add no row, which leaves the five seeded suppliers.
    s.ids = {99, 1, 2, 3, 4, 5, 6, 7};
    const QString sql = dm->SqlSelection(s);
    EXPECT_TRUE(sql.contains(QLatin1String("IN (:ID1,:ID2,:ID3,:ID4,:ID5\n,:ID6,:ID7)"))) << sql.toStdString();
    EXPECT_EQ(codes(s), (QStringList{"00001B", "00002C", "00003D", "00004E", "00005F"}));
}

TEST_F(Selection, AnUnreadableListStaysClosedAndIsLogged) {
    // The context is a copy with its establishment code cleared, used by a second module with its
    // own query, so the fixture's module is not touched.
    auto contexte = state->Context();
    contexte.etablissementId.clear();
    TdmFournisseurs sans(*state->dm, contexte);
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE RECOUVRE TO RECOUVRE_ABSENT");
    TSelectionFournisseurs s;
    const bool lu = sans.SelectionFournisseurs(s, sans.qryListeFrs);
    // The table gets its name back before the checks, as the cleaning at the end of the suite and
    // the other tests need RECOUVRE. The result is kept in lu for that reason.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE RECOUVRE_ABSENT TO RECOUVRE");
    EXPECT_FALSE(lu);
    EXPECT_FALSE(sans.qryListeFrs.Active());
    EXPECT_EQ(box.Last().text, QStringLiteral("Le code établissement [] n'est pas correct."));
}

// A suite of its own on the same fixture: GoogleTest runs the inherited seeding and cleaning once
// more for it, which works because the seeding starts by emptying the tables.
class Extraction : public Selection {};

TEST_F(Extraction, XmlIsUtf16WithTheElementsInOrder) {
    for (const bool sepa : {false, true}) {
        dm->SetSepaActif(sepa);
        QTemporaryDir dir;
        const QString chemin = dir.filePath(QStringLiteral("frs.xml"));
        TSelectionFournisseurs s;
        s.type = sfEtablissement;
        ASSERT_TRUE(dm->ExtraireXmlFournisseurs(chemin, s));
        EXPECT_EQ(box.Last().text, QStringLiteral("Les fournisseurs ont été extraits avec succès."));
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // FF FE is the byte order mark of little-endian UTF-16; it is read as raw bytes, before
        // any decoding could hide it.
        EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xFE", 2));
        // Called for its exit code alone: a file that is not well formed makes lancer report a
        // failure.
        lancer(QStringLiteral("xmllint"), {QStringLiteral("--noout"), chemin});
        // Converted to UTF-8 because lancer decodes it that way, and without indentation so that a
        // run of elements can be searched as one string, which checks their order too. The
        // expected header stops at HORODATAGE, whose value changes with each run.
        const QString compact = lancer(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"),
                                                                   QStringLiteral("--noblanks"), chemin});
        EXPECT_TRUE(compact.contains(QStringLiteral("<PARAMETRES><MODULE>PILVO</MODULE><EXTRACTION>FOURNISSEURS</EXTRACTION>"
                                                    "<VERSION>1.1</VERSION><EXERCICE>2024</EXERCICE><ETABLISSEMENT/>"
                                                    "<HORODATAGE>")))
            << compact.toStdString();
        // SEPA removes the RIB with its attribute and the DOMICILIATION; the payment mode, the
        // IBAN and the BIC stay in both forms.
        const QString banque =
            sepa ? QStringLiteral("<BANQUE><MODE_PAIEMENT>1</MODE_PAIEMENT><IBAN>FR7630004008230001066901282</IBAN>"
                                  "<BIC>BNPAFRPPXXX</BIC></BANQUE>")
                 : QStringLiteral("<BANQUE><MODE_PAIEMENT>1</MODE_PAIEMENT><RIB RIB_OK=\"O\">30004008230001066901282</RIB>"
                                  "<DOMICILIATION>BNP PARIS</DOMICILIATION><IBAN>FR7630004008230001066901282</IBAN>"
                                  "<BIC>BNPAFRPPXXX</BIC></BANQUE>");
        // The string runs from the first supplier into the second, so nothing may come between
        // them. The stored date 2024-02-01 comes out as 01/02/2024, and a missing value still
        // writes its element, empty, as for LIGNE2_ADRESSE.
        EXPECT_TRUE(compact.contains(
            QStringLiteral("<FOURNISSEURS><FOURNISSEUR NUMERO=\"00001B\"><DATE_MAJ>01/02/2024</DATE_MAJ>"
                           "<RAISON_SOCIALE>ALPHA BUREAU</RAISON_SOCIALE><DEMATERIALISE>O</DEMATERIALISE>"
                           "<IDENTIFIANT>SIRET123</IDENTIFIANT><ALIMENTAIRE>N</ALIMENTAIRE><COMMENTAIRE>Fournitures"
                           "</COMMENTAIRE><ADRESSE><LIGNE1_ADRESSE>1 RUE D'ULM</LIGNE1_ADRESSE><LIGNE2_ADRESSE/>"
                           "<CODE_POSTAL>75005</CODE_POSTAL><VILLE>PARIS</VILLE></ADRESSE><CONTACT><NOM_CONTACT>M. A"
                           "</NOM_CONTACT><TELEPHONE/><TELECOPIE/></CONTACT>") +
            banque + QStringLiteral("</FOURNISSEUR><FOURNISSEUR NUMERO=\"00002C\"><DATE_MAJ/>"
                                    "<RAISON_SOCIALE>BOULANGERIE DU LYCÉE</RAISON_SOCIALE>")))
            << compact.toStdString();
        EXPECT_EQ(compact.contains(QLatin1String("<RIB")), !sepa);
    }
}

TEST_F(Extraction, DbfReadsBackWithItsFieldsAndRows) {
    // The first line printed describes each field as name, type, length and decimals run together:
    // FGNUMC6.0 is FGNUM, type C, 6 characters, no decimals. The rows follow with their values
    // joined by "|".
    const QString script = QStringLiteral(
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
        "print(' '.join(f.name + f.type + str(f.length) + '.' + str(f.decimal_count) for f in t.fields))\n"
        "for r in t: print('|'.join(str(v) for v in r.values()))\n");
    for (const bool sepa : {false, true}) {
        dm->SetSepaActif(sepa);
        QTemporaryDir dir;
        TSelectionFournisseurs s;
        s.type = sfTout;
        s.tri = 1;
        // The path is given with .xml but the file is read back as FRS.dbf: the extraction
        // replaces the extension.
        ASSERT_TRUE(dm->ExtraireDbfFournisseurs(dir.filePath(QStringLiteral("FRS.xml")), s));
        const QStringList sortie =
            lancer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, dir.filePath(QStringLiteral("FRS.dbf"))})
                .split(QLatin1Char('\n'));
        // The three fields that disappear with SEPA, in the middle of the record, so the fields
        // after them change position between the two forms.
        const QString banque = sepa ? QString() : QStringLiteral("FGDOMIC30.0 FGRIBC30.0 FGCLEC1.0 ");
        EXPECT_EQ(sortie.value(0), QStringLiteral("FGNUMC6.0 FGRSOCC30.0 FGDEMATC1.0 FGIDENTC20.0 FGADR1C40.0 "
                                                  "FGADR2C40.0 FGCDPC5.0 FGVILC30.0 FGCONTC30.0 FGTELC20.0 FGFAXC20.0 "
                                                  "FGDATED8.0 ") +
                                       banque + QStringLiteral("MODPAIN4.0 FGLIBC60.0 FGALIML1.0 FGIBANC34.0 FGBICC11.0"));
        EXPECT_EQ(sortie.value(1),
                  QStringLiteral("00001B|ALPHA BUREAU|O|SIRET123|1 RUE D'ULM||75005|PARIS|M. A|||2024-02-01|") +
                      (sepa ? QString() : QStringLiteral("BNP PARIS|30004008230001066901282|O|")) +
                      QStringLiteral("1|Fournitures|False|FR7630004008230001066901282|BNPAFRPPXXX"));
        // An empty date reads back as None and an empty text as nothing. The accent of LYCÉE comes
        // through only if the file is written in the code page the script reads, cp1252.
        EXPECT_EQ(sortie.value(2), QStringLiteral("00002C|BOULANGERIE DU LYCÉE|N||||75006|PARIS||||None|") +
                                       (sepa ? QString() : QStringLiteral("||N|")) + QStringLiteral("4||True||"));
        EXPECT_EQ(sortie.value(4).section(QLatin1Char('|'), 0, 0), QStringLiteral("00004E"));
        EXPECT_EQ(sortie.size(), 7);  // header, five rows, the final line break
    }
}

TEST_F(Extraction, AnEmptyListStillWritesItsFilesAndAnUnwritableOneWarns) {
    QTemporaryDir dir;
    TSelectionFournisseurs s;
    s.type = sfMot;
    s.texte = QStringLiteral("PERSONNE");
    // No name contains PERSONNE. An empty selection is a success: the XML keeps its empty
    // FOURNISSEURS element and the DBF stays readable with 0 records.
    ASSERT_TRUE(dm->ExtraireXmlFournisseurs(dir.filePath(QStringLiteral("vide.xml")), s));
    EXPECT_TRUE(lancer(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"),
                                                   QStringLiteral("--noblanks"), dir.filePath(QStringLiteral("vide.xml"))})
                    .contains(QLatin1String("<FOURNISSEURS/>")));
    ASSERT_TRUE(dm->ExtraireDbfFournisseurs(dir.filePath(QStringLiteral("vide.dbf")), s));
    EXPECT_EQ(lancer(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QStringLiteral("import sys, dbfread\nprint(len(dbfread.DBF(sys.argv[1])))"),
                      dir.filePath(QStringLiteral("vide.dbf"))})
                  .trimmed(),
              QStringLiteral("0"));
    // The folder "absent" is never created, so the file cannot be opened for writing; the
    // extraction returns false and tells the user, for both formats.
    EXPECT_FALSE(dm->ExtraireXmlFournisseurs(dir.filePath(QStringLiteral("absent/x.xml")), s));
    EXPECT_EQ(box.Last().text, QStringLiteral("Création du fichier impossible. Extraction non effectuée"));
    EXPECT_FALSE(dm->ExtraireDbfFournisseurs(dir.filePath(QStringLiteral("absent/x.dbf")), s));
    EXPECT_EQ(box.Last().text, QStringLiteral("Création du fichier impossible. Extraction non effectuée"));
}

}  // namespace
