// The history of the budget modifications on the base: each selection's list (kind, type, code,
// numbers, an exact amount), the numbers column (DO, an inscription d'office blank, the bare number
// under a DO number), the decisions not validated left out, and the printed list.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "pilvo/budget_decisions/decision_history.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

// Five operations, one per decision, form the data for each test: operation n belongs to decision
// n. Kinds, operation types and amounts are chosen so that a filter that lets the wrong row
// through changes the expected string.
class Histo : public TestImpressionDecisions {
  protected:
    static void SetUpTestSuite() { Demarrer("test_decision_history"); }
    void SetUp() override {
        TestImpressionDecisions::SetUp();
        // A null date binds an SQL NULL, which is how a decision not yet validated is stored;
        // other dates must be ISO text.
        auto dbm = [&](int id, const char* type, int numero, const char* date) {
            db::Run(c(),
                    "INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC) VALUES "
                    "(:ID, '0750001A', :N, :T, :D, 'A', 'N')",
                    {{"ID", id}, {"N", numero}, {"T", QString::fromLatin1(type)},
                     {"D", date ? db::Value(QDate::fromString(QString::fromLatin1(date), Qt::ISODate)) : db::Value()}});
        };
        dbm(1, "D", 3, "2024-01-05");
        EcrireOperation(c(), 1, 1, 11, {{4, "E", "1234.56"}, {1, "R", "1234.56"}}, 1);
        dbm(2, "I", 2, "2024-02-01");
        EcrireOperation(c(), 2, 2, 33, {{1, "E", "1234.56"}, {2, "R", "1234.56"}}, 2);
        // Same whole part as the other amounts but no cents, so a search that rounded or truncated
        // would mix 1234.00 with 1234.56.
        dbm(3, "V", 4, "2024-03-01");
        EcrireOperation(c(), 3, 3, 22, {{4, "E", "1234.00"}, {1, "R", "1234.00"}}, 3);
        // NUMERO -1 means no number; the list shows it as a single space.
        dbm(4, "O", -1, "2024-03-05");
        EcrireOperation(c(), 4, 4, 31, {{1, "R", "10"}}, 4, "O");
        // Shares its kind, operation type and amount with listed rows, so operation 5 would appear
        // in several selections if the validation date were ignored.
        dbm(5, "V", -1, nullptr);  // not validated
        EcrireOperation(c(), 5, 5, 22, {{4, "E", "1234.56"}, {1, "R", "1234.56"}}, 5);
    }
    // Returns "operation:decision" pairs in cursor order, so the expected strings fix the sort
    // order as well as the content. The defaults "-1" and "0" stand for no value and no amount.
    QString liste(TSelectionHisto s, const QString& valeur = QStringLiteral("-1"), const char* montant = "0") {
        TdmHistoDBM h(*state->dm, state->Context());
        db::Query q;
        q.SetConnection(&c());
        h.OuvrirListe(q, {s, valeur, m(montant)});
        QStringList l;
        for (q.First(); !q.Eof(); q.Next()) l << q.FieldByName("NUMERO_OP").AsString() + QLatin1Char(':') + q.FieldByName("NUMERO_DBM").AsString();
        return l.join(QLatin1Char(','));
    }
};

TEST_F(Histo, EachSelectionListsItsValidatedOperations) {
    struct Cas {
        TSelectionHisto selection;
        const char* valeur;
        const char* montant;
        const char* attendu;
    };
    // Decision 1 reads "DO 3" in the general lists but a bare "3" when the selection is already by
    // DO number.
    const Cas cas[] = {
        {TSelectionHisto::Tout, "-1", "0", "1:DO 3,2:2,3:4,4: "},
        {TSelectionHisto::Ordonnateur, "-1", "0", "1:DO 3"},
        {TSelectionHisto::TypeDBM, "V", "0", "3:4"},
        {TSelectionHisto::TypeDBM, "O", "0", "4: "},
        {TSelectionHisto::TypeOperation, "33", "0", "2:2"},
        {TSelectionHisto::NumeroDBM, "4", "0", "3:4"},
        {TSelectionHisto::NumeroDO, "3", "0", "1:3"},
        // Receiving or "plus" emitting totals of 1234.56, not 1234.00; a "minus" emitting one by its
        // negated amount.
        {TSelectionHisto::Montant, "-1", "1234.56", "1:DO 3,2:2"},
        {TSelectionHisto::Montant, "-1", "-1234.56", "2:2"},
        {TSelectionHisto::Montant, "-1", "1234", "3:4"},
    };
    for (const Cas& k : cas)
        EXPECT_EQ(liste(k.selection, QString::fromLatin1(k.valeur), k.montant), k.attendu)
            << static_cast<int>(k.selection) << " " << k.valeur << " " << k.montant;
}

TEST_F(Histo, TheSearchValuesOfEachSelection) {
    TdmHistoDBM h(*state->dm, state->Context());
    auto texte = [](const std::vector<std::pair<QString, QString>>& v) {
        QStringList l;
        for (const auto& [valeur, libelle] : v) l << valeur + QLatin1Char('=') + libelle;
        return l.join(QLatin1Char(','));
    };
    EXPECT_EQ(texte(h.ValeursSelection(TSelectionHisto::NumeroDO)), "3=DO 3");
    // Decision 1 is absent because it is a DO, decisions 4 and 5 because they have no number.
    EXPECT_EQ(texte(h.ValeursSelection(TSelectionHisto::NumeroDBM)), "2=2,4=4");
    // Only the first seven characters are compared, which leaves the label's wording free. The
    // first entry is 22 although operation 1 has type 11.
    EXPECT_EQ(texte(h.ValeursSelection(TSelectionHisto::TypeOperation)).left(7), "22=22 -");
    EXPECT_EQ(h.ValeursSelection(TSelectionHisto::TypeDBM).size(), 3u);
}

TEST_F(Histo, ThePrintedListShowsEachLineOnItsSide) {
    TdmHistoDBM h(*state->dm, state->Context());
    const TFiltreHisto f{TSelectionHisto::TypeOperation, QStringLiteral("33"), Currency()};
    auto lignes = h.LireImpression(f);
    // Operation 2 has one emitting and one receiving line, hence two rows. The count is read here
    // because the rows are moved into the report below.
    ASSERT_EQ(lignes->rowCount(), 2);
    TEntetePage e = TEntetePage::Lire(c(), kEtab);
    e.exercice = 2024;
    e.dateTravail = QDate(2024, 3, 15);
    auto r = TdmHistoDBM::CreerEtat(std::move(lignes), f, e);
    QTemporaryDir d;
    r->printToPdf(d.filePath("h.pdf"));
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps the columns side by side.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), d.filePath("h.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Collapses the column padding to single spaces so that phrases can be matched whole.
    const QString t = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    for (const char* s : {"Liste des opérations de modifications du budget historisées", "Pour un type d'opération - Type 33",
                          "-1 234.56", "1 234.56", "Totaux", "01/02/2024"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
}

// An operation prints its number, reference and type on its first line, a decision its number and
// date on its first operation, even when they repeat those of the one before.
TEST_F(Histo, ThePrintedListRepeatsWhatANewOperationOrDecisionCarries) {
    // Same kind and date as decision 2, so only the decision itself tells the two apart.
    db::Run(c(), "INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC) VALUES "
                 "(6, '0750001A', 5, 'I', '2024-02-01', 'A', 'N')");
    // Decision 2 now holds operations 2 and 6, and decision 6 holds operation 7.
    EcrireOperation(c(), 6, 6, 33, {{1, "E", "7"}, {2, "R", "7"}}, 2);
    EcrireOperation(c(), 7, 7, 33, {{1, "E", "8"}, {2, "R", "8"}}, 6);
    // An identical reference on all three operations would vanish from the later ones if the
    // report blanked repeated values.
    c().Execute("UPDATE OPERATIONS SET REFERENCE = 'Virement' WHERE OPERATION_ID IN (2, 6, 7)");
    TdmHistoDBM h(*state->dm, state->Context());
    const TFiltreHisto f{TSelectionHisto::TypeOperation, QStringLiteral("33"), Currency()};
    TEntetePage e = TEntetePage::Lire(c(), kEtab);
    e.exercice = 2024;
    // Differs from the decisions' dates, so a printed working date cannot add to the count of
    // 01/02/2024.
    e.dateTravail = QDate(2024, 3, 15);
    auto r = TdmHistoDBM::CreerEtat(h.LireImpression(f), f, e);
    QTemporaryDir d;
    r->printToPdf(d.filePath("h.pdf"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), d.filePath("h.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString t = QString::fromUtf8(p.readAllStandardOutput());
    // The reference and the type's label, each once per operation.
    EXPECT_EQ(t.count(QStringLiteral("Virement")), 6) << t.toStdString();
    // These three are half of the six above; the other three are the references.
    EXPECT_EQ(t.count(QStringLiteral("33 - Virement de")), 3) << t.toStdString();  // its type, once per operation
    // Three would mean a date per operation, one would mean that decision 6 lost its date for
    // repeating that of decision 2.
    EXPECT_EQ(t.count(QStringLiteral("01/02/2024")), 2) << t.toStdString();        // once per decision
}

}  // namespace
