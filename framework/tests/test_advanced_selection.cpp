// Advanced selection: conditions rebuilt from the window's own criteria with bound values, and the
// saved selections of SELECTIONS / CONDITIONS.
#include <gtest/gtest.h>

#include <algorithm>

#include "db/testing/test_database.h"
#include "framework/advanced_selection.h"
#include "framework/main_data_module.h"
#include "framework/server_refusals.h"
#include "platform/db/statement.h"

using namespace qor;

namespace {

// The values are positions in the list that criteresEssai() builds, so both must keep the same
// order. Conditions store these numbers: a saved CRITERE of 1 means cDate.
enum Critere { cCode, cDate, cMontant, cQte, cRejet, cRubrique };

CritereList criteresEssai() {
    CritereList c;
    // The digits list the operators offered for the criterion; one outside the list is refused
    // when the SQL is built. The query returns a value and a label, and "#1" displays column 1,
    // the label.
    AjouterCritere(
        c, "Code", "T.CODE", tdTexte, "1,2,3,4,5,6,7,10", tsListe,
        "SELECT DISTINCT CODE, CONCAT('Code ', CODE) FROM T_SELAV WHERE CODE IS NOT NULL ORDER BY CODE",
        "#1");
    AjouterCritere(c, "Date de saisie", "T.DATE_SAISIE", tdDate, "1,5,6,7", tsDate);
    AjouterCritere(c, "Montant", "T.MONTANT", tdMontant, "1,5,6,7", tsMontant);
    AjouterCritere(c, "Quantité", "T.QTE", tdEntier, "1,2,5,6,7", tsEntier);
    // A yes/no criterion has no expression of its own. The last argument is its whole condition,
    // used as it stands for "oui" and wrapped in NOT for "non", so neither answer needs a value.
    AjouterCritere(c, "Rejeté", "", tdOuiNon, "8,9", tsAucune, "", "", "T.REJET IS NOT NULL");
    // The expression is a marker rather than a column. Unlike T.CODE, which becomes upper(T.CODE),
    // it must come through unchanged, and the text test below checks this. No test runs it on the
    // server, where the marker is not valid SQL.
    AjouterCritere(c, "Rubrique", "<$$RUBRIQUE$$>", tdTexte, "1,2", tsListe);
    return c;
}

class AdvancedSelection : public ::testing::Test {
  protected:
    // The table outlives a test because of IF NOT EXISTS, so its rows are deleted and inserted
    // again each time. CONDITIONS is emptied before SELECTIONS so that no condition is left
    // without its selection, even between the two statements.
    void SetUp() override {
        dm = std::make_unique<TdmMain>();
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        SetDmMain(dm.get());
        auto& c = dm->MyConnection();
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute(
            "CREATE TABLE IF NOT EXISTS T_SELAV (ID INT PRIMARY KEY, CODE VARCHAR(40) NULL, DATE_SAISIE "
            "DATE, "
            "MONTANT DECIMAL(15,2), QTE INT, REJET INT NULL)");
        c.Execute("DELETE FROM T_SELAV");
        c.Execute("DELETE FROM CONDITIONS");
        c.Execute("DELETE FROM SELECTIONS");
        db::Query insert(&c, "INSERT INTO T_SELAV VALUES (:id, :code, :d, :m, :q, :r)");
        // Each row serves a limit or a special character. Codes hold a quote, a backslash, a
        // percent sign and a NULL; 31 August and 1 October fall just outside September; 10.49 and
        // 10.50 lie on either side of an amount limit. The expected identifiers in the tests
        // depend on these values, so changing a row means working the lists out again.
        const struct {
            int id;
            const char* code;  // nullptr: NULL
            const char* date;
            const char* montant;
            int qte;
            bool rejet;
        } rows[] = {
            {1, "AB'C", "2018-09-01", "10.50", 1, false}, {2, "X\\Y", "2018-09-15", "99.99", 2, true},
            {3, "AB%D", "2018-09-30", "10.49", 3, false}, {4, nullptr, "2018-10-01", "0.00", 4, false},
            {5, "ZZZ", "2018-08-31", "1000.00", 5, true}, {6, "XY", "2018-09-10", "5.00", 6, false},
        };
        for (const auto& r : rows) {
            insert.ParamByName("id").SetAsInteger(r.id);
            // One query object serves all six rows, so a NULL has to be set with Clear().
            // Otherwise row 4 could keep the code "AB%D" bound for row 3.
            if (r.code)
                insert.ParamByName("code").SetAsString(QString::fromUtf8(r.code));
            else
                insert.ParamByName("code").Clear();
            insert.ParamByName("d").SetAsDate(QDate::fromString(r.date, Qt::ISODate));
            insert.ParamByName("m").SetAsCurrency(*Currency::parse(QString::fromLatin1(r.montant)));
            insert.ParamByName("q").SetAsInteger(r.qte);
            if (r.rejet)
                insert.ParamByName("r").SetAsInteger(1);
            else
                insert.ParamByName("r").Clear();
            insert.ExecSQL();
        }
    }
    // Runs before the fixture's members are destroyed, so the program-wide pointer is reset while
    // dm still exists.
    void TearDown() override { SetDmMain(nullptr); }

    // The identifiers the conditions select, through the clause and its bound parameters.
    std::vector<int> select(const ConditionList& conditions) {
        // The clause and the binding must receive the same conditions in the same order, since
        // parameter names come from the position in the list. The alias T is required because the
        // criteria write T.CODE, T.QTE and so on. An empty list gives an empty clause and would
        // leave WHERE with nothing after it, so pass at least one condition.
        const QString clause = ClauseSQL(conditions, criteres, operateurs);
        db::Query q(&dm->MyConnection(), "SELECT T.ID FROM T_SELAV T WHERE " + clause + " ORDER BY T.ID");
        LierParametresSelection(q, conditions, criteres, operateurs);
        q.Open();
        std::vector<int> ids;
        for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsInteger());
        return ids;
    }
    // Reads the first column of the first row, so the statement must return a row, as COUNT(*)
    // does even on an empty table.
    int count(const QString& sql) {
        db::Query q(&dm->MyConnection(), sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }

    std::unique_ptr<TdmMain> dm;
    CritereList criteres = criteresEssai();
    OperateurList operateurs = CreerOperateurs();
};

}  // namespace

// Needs no database: only the generated text is compared. A parameter is named after the
// condition's position and the rank of its value, so the date range at position 2 gives :SELAV2_1
// and :SELAV2_2. Two conditions on the same criterion, here positions 0 and 1, therefore do not
// share a name.
TEST(AdvancedSelectionText, ClausesAreTheCriteriaOwnSqlWithNamedParameters) {
    const CritereList criteres = criteresEssai();
    const OperateurList ops = CreerOperateurs();
    EXPECT_EQ(criteres[cCode].expression, "upper(T.CODE)");
    EXPECT_EQ(criteres[cRubrique].expression, "<$$RUBRIQUE$$>");
    const ConditionList conditions{
        {cCode, opEgal, "abc", "", -1, -1},
        {cCode, opSansCaracteres, "d", "", -1, -1},
        {cDate, opComprisEntre, "2018-09-01", "2018-09-30", -1, -1},
        {cRejet, opNon, "", "", -1, -1},
        {cRubrique, opEgal, "x", "", -1, -1},
    };
    // Case 1 adds IS NULL because in SQL a NULL code "not like" something is NULL, not true, and
    // the row would be lost although it does not contain the text.
    const struct {
        int position;
        QString sql;
    } cases[] = {
        {0, "(upper(T.CODE) = :SELAV0_1)"},
        {1, "((upper(T.CODE) not like :SELAV1_1 ESCAPE '!') OR (upper(T.CODE) IS NULL))"},
        {2, "(T.DATE_SAISIE >= :SELAV2_1) AND (T.DATE_SAISIE <= :SELAV2_2)"},
        {3, "(NOT (T.REJET IS NOT NULL))"},
        {4, "(<$$RUBRIQUE$$> = :SELAV4_1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConditionSQL(conditions, criteres, ops, c.position), c.sql) << c.position;
    // Keeps the conditions of one criterion only: positions 0 and 1 are on cCode and are joined
    // with AND, while the date, yes/no and rubrique conditions are left out.
    EXPECT_EQ(
        ClauseSQLCritere(conditions, criteres, ops, cCode),
        "(upper(T.CODE) = :SELAV0_1) AND ((upper(T.CODE) not like :SELAV1_1 ESCAPE '!') OR (upper(T.CODE) IS NULL))");
    // No condition gives an empty text, not a clause that is true for all rows, so a caller has to
    // test for it before writing WHERE.
    EXPECT_EQ(ClauseSQL({}, criteres, ops), "");
}

// Values are kept in ISO form and shown as day/month/year: 2018-09-01 reads 01/09/2018. For a
// yes/no criterion the operator itself is the answer. The last line carries no line break.
TEST(AdvancedSelectionText, ReadableTextOneLinePerCondition) {
    const CritereList criteres = criteresEssai();
    const OperateurList ops = CreerOperateurs();
    const ConditionList conditions{{cDate, opComprisEntre, "2018-09-01", "2018-09-30", -1, -1},
                                   {cRejet, opOui, "", "", -1, -1},
                                   {cCode, opCommencePar, "AB", "", 0, -1}};
    EXPECT_EQ(
        LibelleConditions(conditions, criteres, ops),
        "Date de saisie : compris entre 01/09/2018 et 30/09/2018\nRejeté : OUI\nCode : commence par AB");
}

TEST(AdvancedSelectionText, ConditionsThatDoNotFitTheCriteriaAreRefused) {
    const CritereList criteres = criteresEssai();
    const OperateurList ops = CreerOperateurs();
    const objConditionSelection bad[] = {
        {99, opEgal, "A", "", -1, -1},                      // no such criterion
        {cDate, opCommencePar, "2018", "", -1, -1},         // operator not offered for dates
        {cDate, opEgal, "2018-02-30", "", -1, -1},          // not a date
        {cMontant, opEgal, "1; DROP TABLE X", "", -1, -1},  // not an amount
        {cQte, opComprisEntre, "1", "deux", -1, -1},        // second value not an integer
        {cCode, 42, "A", "", -1, -1},                       // unknown operator
    };
    // Each condition is tried alone, at position 0, and must be refused while the text is being
    // built, before a statement exists. "2018-02-30" has the right shape but is no real day, and
    // "deux" shows that the second value of a range is checked as well as the first.
    for (const auto& c : bad)
        EXPECT_THROW(ConditionSQL({c}, criteres, ops, 0), ESelectionInvalide) << c.critere;
}

// "#n" is replaced by column n, counted from 0, and an empty format shows column 0. "@1" shows
// column 1 without its leading "99-". For names, blanks around the text are accepted, but a blank
// name, a lone dash, an ampersand or 31 characters are refused.
TEST(AdvancedSelectionText, ValueListLines) {
    EXPECT_EQ(LigneValeur("#0 - #1", {"12", "Libellé"}), "12 - Libellé");
    EXPECT_EQ(LigneValeur("", {"A", "B"}), "A");
    EXPECT_EQ(LigneValeur("@1", {"x", "99-ABCDEF"}), "ABCDEF");
    EXPECT_TRUE(NomSelectionValide(" Mes mandats "));
    for (const char* bad : {"", "  ", "-", "A&B", "1234567890123456789012345678901"})
        EXPECT_FALSE(NomSelectionValide(QString::fromUtf8(bad))) << bad;
}

TEST_F(AdvancedSelection, ValuesSelectTheRightRowsAndNeverChangeTheStatement) {
    // Limits are inclusive: "depuis 10.50" takes row 1 at exactly 10.50 and leaves row 3 at 10.49.
    // Row 4, whose code is NULL, is expected from opDifferent, opSansCaracteres and opJusqua,
    // though a bare SQL comparison with NULL would drop it.
    const struct {
        objConditionSelection condition;
        std::vector<int> ids;
    } cases[] = {
        {{cCode, opEgal, "ab'c", "", -1, -1}, {1}},
        {{cCode, opAvecCaracteres, "'", "", -1, -1}, {1}},
        {{cCode, opAvecCaracteres, "\\", "", -1, -1}, {2}},
        {{cCode, opEgal, "X\\Y", "", -1, -1}, {2}},
        {{cCode, opEgal, "x') OR ('1'='1", "", -1, -1}, {}},
        {{cCode, opAvecCaracteres, "%' OR 1=1 -- ", "", -1, -1}, {}},
        {{cCode, opCommencePar, "ab", "", -1, -1}, {1, 3}},
        // "%", "_" and "!" typed are letters, never wildcards or the escape.
        {{cCode, opCommencePar, "AB%", "", -1, -1}, {3}},
        {{cCode, opAvecCaracteres, "%", "", -1, -1}, {3}},
        {{cCode, opAvecCaracteres, "_", "", -1, -1}, {}},
        {{cCode, opCommencePar, "A_", "", -1, -1}, {}},
        {{cCode, opSansCaracteres, "%", "", -1, -1}, {1, 2, 4, 5, 6}},
        {{cCode, opAvecCaracteres, "!", "", -1, -1}, {}},
        {{cCode, opEgal, "  ", "", -1, -1}, {4}},             // empty: the rows without a code
        {{cCode, opDifferent, "ZZZ", "", -1, -1}, {1, 2, 3, 4, 6}},
        {{cCode, opSansCaracteres, "X", "", -1, -1}, {1, 3, 4, 5}},
        {{cCode, opJusqua, "AB'C", "", -1, -1}, {1, 4}},
        {{cDate, opComprisEntre, "2018-09-01", "2018-09-30", -1, -1}, {1, 2, 3, 6}},
        {{cMontant, opDepuis, "10.50", "", -1, -1}, {1, 2, 5}},
        {{cQte, opJusqua, "2", "", -1, -1}, {1, 2}},
        {{cRejet, opOui, "", "", -1, -1}, {2, 5}},
        {{cRejet, opNon, "T.REJET IS NULL OR 1=1", "", -1, -1}, {1, 3, 4, 6}},  // a stored value is never SQL
    };
    // The text returned by db::LikeEscape() is removed before looking for a quote, because its
    // ESCAPE '!' is the one place where the clause may hold quotes. Any quote left over would mean
    // that a value had been written into the statement.
    for (const auto& c : cases) {
        const ConditionList conditions{c.condition};
        // The statement holds the criterion's own text only, whatever the value.
        EXPECT_FALSE(QString(ClauseSQL(conditions, criteres, operateurs)).remove(db::LikeEscape()).contains(QLatin1Char('\'')));
        EXPECT_EQ(select(conditions), c.ids) << c.condition.critere << " " << c.condition.operateur << " "
                                             << c.condition.valeur1.toStdString();
    }
    // All six rows must still be there, so none of the hostile values above removed or added one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_SELAV"), 6);
}

// The date range keeps rows 1, 2, 3 and 6, "non" then drops row 2, and the prefix drops row 6,
// whose code is "XY". Joined with OR, the conditions would also return rows 2, 4 and 6.
TEST_F(AdvancedSelection, SeveralConditionsCombineWithAnd) {
    const ConditionList conditions{{cDate, opComprisEntre, "2018-09-01", "2018-09-30", -1, -1},
                                   {cRejet, opNon, "", "", -1, -1},
                                   {cCode, opCommencePar, "ab", "", -1, -1}};
    EXPECT_EQ(select(conditions), (std::vector<int>{1, 3}));
}

TEST_F(AdvancedSelection, SavedSelectionsRoundTripOverwriteAndDelete) {
    TdmSelectionsAvancees module;
    // The saved list position, 3, is wrong on purpose, so that the reload below has to work it out
    // again.
    const ConditionList conditions{{cCode, opEgal, "X\\Y", "", 3, -1},
                                   {cMontant, opDepuis, "10.50", "", -1, -1}};
    // std::nullopt announces a new selection. The name comes back as stored, without the blanks
    // around it, and is the one to use from then on.
    EXPECT_EQ(module.Enregistrer("MANDATS", " Mes mandats ", std::nullopt, conditions, criteres, operateurs),
              "Mes mandats");
    // The same name is accepted under another key: names are unique within one window's set, not
    // over the whole table.
    module.Enregistrer("AUTRE", "Mes mandats", std::nullopt, {{cRejet, opOui, "", "", -1, -1}}, criteres,
                       operateurs);
    EXPECT_FALSE(dm->InTransaction());

    ASSERT_EQ(module.Selections("MANDATS").size(), 1u);
    // The search ignores letter case, which is how a user typing a name differently is still led
    // to overwrite the existing selection.
    const auto found = module.ChercherSelection("MANDATS", "MES MANDATS");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->libelle, "Mes mandats");

    // Reloaded as saved; the list position of a value chosen in a list is found again (the value
    // list is "AB%D", "AB'C", "X\Y", "XY", "ZZZ" in code order).
    auto loaded = module.Ouvrir("MANDATS", "Mes mandats", criteres, operateurs);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ((*loaded)[0].valeur1, "X\\Y");
    // Position 2, counted from 0, is where the value stands in the current list; the saved 3 is
    // not reused. That is why condition 0 is compared field by field, while condition 1, with no
    // list position, is compared whole.
    EXPECT_EQ((*loaded)[0].index1, 2);
    EXPECT_EQ((*loaded)[1], conditions[1]);
    EXPECT_EQ(select(*loaded), (std::vector<int>{2}));

    // Overwriting under another letter case keeps the stored name and replaces the conditions.
    const ConditionList other{{cQte, opJusqua, "2", "", -1, -1}};
    EXPECT_EQ(module.Enregistrer("MANDATS", "MES MANDATS", found, other, criteres, operateurs),
              "Mes mandats");
    loaded = module.Ouvrir("MANDATS", "Mes mandats", criteres, operateurs);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, other);
    // One selection for MANDATS and one for AUTRE: overwriting reused the row instead of adding a
    // third.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SELECTIONS"), 2);

    module.Supprimer("MANDATS", "Mes mandats");
    EXPECT_FALSE(module.Ouvrir("MANDATS", "Mes mandats", criteres, operateurs));
    EXPECT_TRUE(module.Selections("MANDATS").empty());
    EXPECT_EQ(module.Selections("AUTRE").size(), 1u);  // another window's set is untouched
    // Only the condition saved under AUTRE remains, so deleting a selection takes its conditions
    // with it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONDITIONS"), 1);
}

TEST_F(AdvancedSelection, AStoredConditionThatNoLongerFitsIsRefusedWhole) {
    TdmSelectionsAvancees module;
    module.Enregistrer("MANDATS", "Ancienne", std::nullopt, {{cCode, opEgal, "A", "", -1, -1}}, criteres,
                       operateurs);
    // Position 17 lies beyond the six criteria, as when a window has lost a criterion since the
    // save. No WHERE is needed, since the table holds a single condition.
    dm->MyConnection().Execute("UPDATE CONDITIONS SET CRITERE = 17");
    EXPECT_THROW(module.Ouvrir("MANDATS", "Ancienne", criteres, operateurs), ESelectionInvalide);
    // Criterion 1 is the date and operator 1 is among those it offers, so the value alone is at
    // fault. The doubled quote stores the text 2018-01-01' OR 1=1, which must be refused on
    // opening and not merely when a query is built.
    dm->MyConnection().Execute(
        "UPDATE CONDITIONS SET CRITERE = 1, OPERATEUR = 1, VALEUR1 = '2018-01-01'' OR 1=1'");
    EXPECT_THROW(module.Ouvrir("MANDATS", "Ancienne", criteres, operateurs), ESelectionInvalide);
}

TEST_F(AdvancedSelection, AFailedSaveLeavesNothingAndNoTransaction) {
    TdmSelectionsAvancees module;
    const ConditionList tooLong{{cCode, opEgal, QString(300, QLatin1Char('A')), "", -1, -1}};
    // The type of the exception is left open here; what counts is the state afterwards. An empty
    // SELECTIONS shows that the selection row does not survive the failure of its condition.
    EXPECT_ANY_THROW(
        module.Enregistrer("MANDATS", "Trop longue", std::nullopt, tooLong, criteres, operateurs));
    EXPECT_FALSE(dm->InTransaction());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SELECTIONS"), 0);
    // A bad name and a bad value are refused with different exception types, and neither leaves a
    // row behind.
    EXPECT_THROW(module.Enregistrer("MANDATS", "A&B", std::nullopt, {{cCode, opEgal, "A", "", -1, -1}},
                                    criteres, operateurs),
                 EQorError);
    EXPECT_THROW(module.Enregistrer("MANDATS", "Faux", std::nullopt, {{cDate, opEgal, "hier", "", -1, -1}},
                                    criteres, operateurs),
                 ESelectionInvalide);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SELECTIONS"), 0);
}

// Two workstations save one new name: the one that saves second meets the name's unique key, is told
// so in French and writes nothing; saving again overwrites under the name the first one stored.
TEST_F(AdvancedSelection, TwoWorkstationsSavingOneNewNameKeepOneSelection) {
    auto autrePoste = std::make_unique<TdmMain>();
    autrePoste->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    // Points both program-wide settings, the main data module and the main connection, at one
    // workstation. Call it before each change of side, otherwise the next step runs on the other
    // one's connection.
    const auto poste = [](TdmMain& m) {
        SetDmMain(&m);
        TdmModeleModule::SetMainConnection(&m.MyConnection());
    };
    TdmSelectionsAvancees module;
    const ConditionList deA{{cQte, opJusqua, "2", "", -1, -1}};
    const ConditionList deB{{cRejet, opOui, "", "", -1, -1}};

    poste(*dm);
    ASSERT_FALSE(module.ChercherSelection("MANDATS", "Mes codes"));  // A's user is not asked to overwrite
    poste(*autrePoste);
    EXPECT_EQ(module.Enregistrer("MANDATS", "MES CODES", std::nullopt, deB, criteres, operateurs), "MES CODES");

    // A still passes std::nullopt, because its search came before B's save. "Mes codes" and "MES
    // CODES" count as the same name, so the insert is refused. The module stays on dm until the
    // end, as autrePoste is destroyed when the test body ends, before TearDown.
    poste(*dm);
    std::exception_ptr refus;
    try {
        module.Enregistrer("MANDATS", "Mes codes", std::nullopt, deA, criteres, operateurs);
    } catch (...) {
        refus = std::current_exception();
    }
    ASSERT_TRUE(refus);
    // The user must read the program's own sentence; the server's "Duplicate" message must not
    // show through.
    const QString raison = RaisonRefus(refus);
    EXPECT_TRUE(raison.contains(QStringLiteral("déjà enregistrée"))) << raison.toStdString();
    EXPECT_FALSE(raison.contains(QStringLiteral("Duplicate"))) << raison.toStdString();
    EXPECT_FALSE(dm->InTransaction());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SELECTIONS"), 1);
    auto lue = module.Ouvrir("MANDATS", "MES CODES", criteres, operateurs);
    ASSERT_TRUE(lue);
    // B's condition is intact, so the refused save changed nothing in the selection it collided
    // with.
    EXPECT_EQ(*lue, deB);

    // Saving again finds the other workstation's selection and overwrites it under its stored name.
    const auto existante = module.ChercherSelection("MANDATS", "Mes codes");
    ASSERT_TRUE(existante);
    EXPECT_EQ(module.Enregistrer("MANDATS", "Mes codes", existante, deA, criteres, operateurs), "MES CODES");
    lue = module.Ouvrir("MANDATS", "MES CODES", criteres, operateurs);
    ASSERT_TRUE(lue);
    EXPECT_EQ(*lue, deA);
    // A's condition replaced B's; a count of 2 would mean that the old one had been kept beside
    // it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONDITIONS"), 1);
}

// The selection a workstation overwrites was deleted by another meanwhile: the save is refused and
// leaves no condition without its selection.
TEST_F(AdvancedSelection, OverwritingASelectionAnotherWorkstationDeletedWritesNothing) {
    auto autrePoste = std::make_unique<TdmMain>();
    autrePoste->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    const auto poste = [](TdmMain& m) {
        SetDmMain(&m);
        TdmModeleModule::SetMainConnection(&m.MyConnection());
    };
    TdmSelectionsAvancees module;
    poste(*dm);
    module.Enregistrer("MANDATS", "Mes codes", std::nullopt, {{cRejet, opOui, "", "", -1, -1}}, criteres, operateurs);
    // This result describes the row as it is now. It goes out of date once the other workstation
    // deletes the selection, and it is then passed to the save as it is.
    const auto existante = module.ChercherSelection("MANDATS", "Mes codes");
    ASSERT_TRUE(existante);

    poste(*autrePoste);
    module.Supprimer("MANDATS", "Mes codes");

    poste(*dm);
    std::exception_ptr refus;
    try {
        module.Enregistrer("MANDATS", "Mes codes", existante, {{cQte, opJusqua, "2", "", -1, -1}}, criteres, operateurs);
    } catch (...) {
        refus = std::current_exception();
    }
    ASSERT_TRUE(refus);
    // Only the presence of a reason is checked, so its wording can change without breaking this
    // test.
    EXPECT_FALSE(RaisonRefus(refus).isEmpty());
    EXPECT_FALSE(dm->InTransaction());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SELECTIONS"), 0);
    // If the save wrote the conditions without noticing that their selection was gone, this count
    // would be 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONDITIONS"), 0);
}

// A value list that depends on what the window works on (an establishment, a user) takes it as a
// bound parameter: a quote or a backslash in it is a value like another.
TEST_F(AdvancedSelection, AValueListTakesItsParametersBound) {
    CritereList c;
    AjouterCritere(c, "Code", "T.CODE", tdTexte, "1,2", tsListe,
                   "SELECT CODE, QTE FROM T_SELAV WHERE INSTR(CODE, :DEBUT) = 1 ORDER BY CODE", "#0 (#1)", "",
                   {{QStringLiteral("DEBUT"), QStringLiteral("AB'")}});
    // The second criterion is a copy of the first and differs only in its bound text, so the two
    // lists below differ through the parameter alone.
    c.push_back(c.front());
    c.back().parametresValeurs = {{QStringLiteral("DEBUT"), QStringLiteral("X\\")}};
    TdmSelectionsAvancees module;
    // INSTR(...) = 1 is a prefix test without wildcards. "AB'" fits row 1 but not "AB%D", and the
    // 1 in brackets is that row's QTE. Further down, "X\" fits "X\Y" but not "XY".
    const std::vector<ValeurListe> quote = module.ValeursCritere(c[0]);
    ASSERT_EQ(quote.size(), 1u);
    EXPECT_EQ(quote[0].valeur, "AB'C");
    EXPECT_EQ(quote[0].ligne, "AB'C (1)");
    const std::vector<ValeurListe> backslash = module.ValeursCritere(c[1]);
    ASSERT_EQ(backslash.size(), 1u);
    EXPECT_EQ(backslash[0].valeur, "X\\Y");

    // A saved condition finds its value again in the list as bound.
    module.Enregistrer("CODES", "Code", std::nullopt, {{1, opEgal, "X\\Y", "", 0, -1}}, c, operateurs);
    // Criterion 1 is the copy bound to "X\", whose list has a single line, so the value is found
    // at position 0. The lookup on opening needs the same bound parameter as the display.
    const auto loaded = module.Ouvrir("CODES", "Code", c, operateurs);
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)[0].index1, 0);
}
