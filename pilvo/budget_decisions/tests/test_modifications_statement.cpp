// The statement of budget modifications on the base: the budget row and the decisions of each kind
// per page, in their numbers' order, each date of an inscription d'office kept, the authorising
// officer's and the unvalidated decisions left out, the pages of 3, 4 and 5 services of a type, and
// the printed titles read back with pdftotext.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "db/testing/printers.h"
#include "pilvo/budget_decisions/modifications_statement.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

// Fixture of the statement's tests. It adds an initial budget and helpers that write a decision
// and flatten the built table into text, so that a whole row can be compared in one string.
class Etat : public TestImpressionDecisions {
  protected:
    static void SetUpTestSuite() { Demarrer("test_modifications_statement"); }
    void SetUp() override {
        // The base fixture fills the database first: the lines below name imputations 1 to 4 and
        // 7, which it must already hold.
        TestImpressionDecisions::SetUp();
        c().Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (500, '0750001A', 'I')");
        // These lines give the budget row of the first page: imputations 1 and 2 make the AP
        // credits (1000 + 500 = 1500), 4 the AP revenue (800) and 7 the MAG credits (300). The
        // 4000 on imputation 3 falls in none of that page's columns.
        c().Execute("INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT, NUMERO) "
                    "VALUES (50001, 500, 1, 'R', 1000, 1), (50002, 500, 2, 'R', 500, 2), (50004, 500, 4, 'R', 800, 4), "
                    "(50007, 500, 7, 'R', 300, 7), (50003, 500, 3, 'R', 4000, 3)");
    }
    // Writes the decision's header alone; its amounts come from EcrireOperation, called with the
    // same id. A null date stores NULL, which makes the decision unvalidated. A numero of -1
    // stands for no number and prints as an empty NO_DBM.
    void decision(int id, const char* type, int numero, const char* date) {
        db::Run(c(),
                "INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC) VALUES "
                "(:ID, '0750001A', :N, :T, :D, 'A', 'N')",
                {{"ID", id}, {"N", numero}, {"T", QString::fromLatin1(type)},
                 {"D", date ? db::Value(QDate::fromString(QString::fromLatin1(date), Qt::ISODate)) : db::Value()}});
    }
    // The rows of the table as "page|kind|number|date|code|codes...|amounts...".
    QStringList lignes(qor::pilvo::statements::TableTravail& t) {
        // The kind is cut to 12 characters, hence "DBM pour Inf" in the expected rows, and the
        // date to day and month, so 20 February gives "2002". A null amount becomes an empty text,
        // not zero: an unused column reads "=/" while a used one without movement reads "0.0000".
        QStringList l;
        for (int i = 0; i < t.NombreLignes(); ++i) {
            QStringList r{QString::number(t.Entier(i, "NUM_PAGE")), t.Texte(i, "VOTE_INFO").left(12), t.Texte(i, "NO_DBM"),
                          t.Date(i, "DATE_VALID").date().toString("ddMM"), t.Nul(i, "TYPE_OP") ? QString() : t.Texte(i, "TYPE_OP")};
            for (int k = 1; k <= 4; ++k)
                r << t.Texte(i, QStringLiteral("SCODE%1").arg(k)) + QLatin1Char('=') +
                         (t.Nul(i, QStringLiteral("CREDIT%1").arg(k)) ? QString() : t.Montant(i, QStringLiteral("CREDIT%1").arg(k)).toString()) +
                         QLatin1Char('/') +
                         (t.Nul(i, QStringLiteral("RECETTE%1").arg(k)) ? QString() : t.Montant(i, QStringLiteral("RECETTE%1").arg(k)).toString());
            l << r.join(QLatin1Char('|'));
        }
        return l;
    }
};

TEST_F(Etat, TheDecisionsOfEachKindFollowTheBudgetInTheirNumbersOrder) {
    decision(1, "I", 2, "2024-02-01");
    // The sign follows the nature of the line: "E" of 100 on imputation 4 shows as +100 of
    // revenue, while "E" of 50 on imputation 1, in the next decision, shows as -50 of credits.
    EcrireOperation(c(), 1, 1, 21, {{4, "E", "100"}, {1, "R", "100"}}, 1);
    decision(2, "V", 10, "2024-03-01");
    EcrireOperation(c(), 2, 2, 32, {{1, "E", "50"}, {7, "R", "50"}}, 2);
    // Number 9 is written after number 10 and with a higher id, so neither the order of insertion
    // nor a sort of the numbers as text, where "10" precedes "9", would give the expected rows.
    decision(3, "V", 9, "2024-02-20");
    EcrireOperation(c(), 3, 3, 31, {{7, "R", "5"}}, 3);
    // Two inscriptions d'office of two dates: both printed.
    decision(4, "O", -1, "2024-01-10");
    EcrireOperation(c(), 4, 4, 31, {{1, "R", "7"}}, 4, "O");
    decision(5, "O", -1, "2024-01-20");
    EcrireOperation(c(), 5, 5, 31, {{1, "R", "8"}}, 5, "O");
    // Left out: an authorising officer's decision and a vote DBM not validated.
    decision(6, "D", 1, "2024-02-01");
    // The 1000 here and the 999 below match no expected amount, so a row that let either decision
    // in would not compare equal.
    EcrireOperation(c(), 6, 6, 11, {{4, "E", "1000"}, {1, "R", "1000"}}, 6);
    decision(7, "V", -1, nullptr);
    EcrireOperation(c(), 7, 7, 31, {{1, "R", "999"}}, 7);

    TdmEtatModifications e(*state->dm, state->Context());
    ASSERT_TRUE(e.ExisteModifications());
    auto t = e.Construire(false);
    const QStringList l = lignes(*t);
    const QStringList attendu{
        "0|Budget de l'||||AP=1500.0000/800.0000|MAG=300.0000/0.0000|=/|TOTAUX=1800.0000/800.0000",
        "0|DBM soumises|9|2002||AP=0.0000/0.0000|MAG=5.0000/0.0000|=/|TOTAUX=5.0000/0.0000",
        "0|DBM soumises|10|0103||AP=-50.0000/0.0000|MAG=50.0000/0.0000|=/|TOTAUX=0.0000/0.0000",
        "0|DBM pour Inf|2|0102||AP=100.0000/100.0000|MAG=0.0000/0.0000|=/|TOTAUX=100.0000/100.0000",
        "0|Inscriptions||1001||AP=7.0000/0.0000|MAG=0.0000/0.0000|=/|TOTAUX=7.0000/0.0000",
        "0|Inscriptions||2001||AP=8.0000/0.0000|MAG=0.0000/0.0000|=/|TOTAUX=8.0000/0.0000",
    };
    // More rows may follow, those of the other pages. The assertion stops the test before the loop
    // could index past the end of a shorter list.
    ASSERT_GE(l.size(), attendu.size()) << l.join("\n").toStdString();
    // Page 0 is the general services; the vote DBM n°9 comes before n°10.
    for (int i = 0; i < static_cast<int>(attendu.size()); ++i) EXPECT_EQ(l[i], attendu[i]) << i;
}

TEST_F(Etat, ATypeOfThreeFourOrFiveServicesTakesItsPages) {
    struct Cas {
        int services;
        QStringList pages;  // the codes of each page of the capital type
    };
    // TOTAUX takes the fourth column of the type's last page. Four services would fill a page and
    // leave it no room, so the first page stops at three and Z4 moves to the second. With five,
    // the first page can hold four because Z5 opens a second page anyway.
    const Cas cas[] = {
        {3, {"Z1,Z2,Z3,TOTAUX"}},
        {4, {"Z1,Z2,Z3,", "Z4,,,TOTAUX"}},
        {5, {"Z1,Z2,Z3,Z4", "Z5,,,TOTAUX"}},
    };
    for (const Cas& k : cas) {
        // Deleted in the reverse order of the inserts, since lines name imputations, which name
        // services, which name references. Ids from 100 up are the ones this loop creates; the
        // lines of SetUp, on imputations below 100, stay.
        c().Execute("DELETE FROM LIGNES_OPERATIONS WHERE IMPUTATION_ID >= 100");
        c().Execute("DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID >= 100");
        c().Execute("DELETE FROM SERVICES WHERE SERVICE_ID >= 100");
        c().Execute("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID >= 100");
        for (int s = 1; s <= k.services; ++s) {
            // ORDRE takes the id, so the columns follow the number s. Type 'Z' is the one the
            // table titles "OPERATIONS EN CAPITAL", by which the rows are picked out below.
            db::Run(c(), "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                         "ORDRE) VALUES (:ID, '0750001A', :C, 'Capital', 'Z', :ID)",
                    {{"ID", 100 + s}, {"C", QStringLiteral("Z%1").arg(s)}});
            db::Run(c(), "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (:ID, :ID, 'D')",
                    {{"ID", 100 + s}});
            db::Run(c(), "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, BUDGETISE) VALUES (:ID, :ID, 10)", {{"ID", 100 + s}});
            db::Run(c(), "INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT, NUMERO) "
                         "VALUES (:L, 500, :ID, 'R', 10, :ID)",
                    {{"L", 60000 + s}, {"ID", 100 + s}});
        }
        TdmEtatModifications e(*state->dm, state->Context());
        auto t = e.Construire(false);
        QStringList pages;
        // Pages are numbered from 0, so -1 differs from the first one. One row per page is enough
        // to read the codes; the comparison with the last page seen relies on the rows of a page
        // following one another.
        int derniere = -1;
        for (int i = 0; i < t->NombreLignes(); ++i) {
            if (t->Texte(i, "TYPE_SERVICE") != QLatin1String("OPERATIONS EN CAPITAL")) continue;
            if (t->Entier(i, "NUM_PAGE") == derniere) continue;
            derniere = t->Entier(i, "NUM_PAGE");
            pages << QStringList{t->Texte(i, "SCODE1"), t->Texte(i, "SCODE2"), t->Texte(i, "SCODE3"), t->Texte(i, "SCODE4")}.join(',');
        }
        EXPECT_EQ(pages, k.pages) << k.services;
    }
}

// Every service of a type in exactly one column, and each total column the sum of the type's columns
// on every page, whatever the type's size: a multiple of four services, whose pages show three, needs
// more pages than the others.
TEST_F(Etat, EveryServiceOfATypeIsPrintedOnceAndTheTotalsAddItsColumns) {
    // Written once and kept for all sizes: the loop deletes and rewrites operation 800, attached
    // to this decision, but not the decision itself.
    decision(8, "V", 3, "2024-02-01");
    // 8, 12, 16 and 200 are multiples of four, whose pages show three services; 17 is the other
    // case, with pages of four.
    const int tailles[] = {8, 12, 16, 17, 200};
    for (const int n : tailles) {
        c().Execute("DELETE FROM LIGNES_OPERATIONS WHERE IMPUTATION_ID >= 100");
        c().Execute("DELETE FROM OPERATIONS_DBM WHERE OPERATION_ID >= 800");
        c().Execute("DELETE FROM OPERATIONS WHERE OPERATION_ID >= 800");
        c().Execute("DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID >= 100");
        c().Execute("DELETE FROM SERVICES WHERE SERVICE_ID >= 100");
        c().Execute("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID >= 100");
        for (int s = 1; s <= n; ++s) {
            db::Run(c(), "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                         "ORDRE) VALUES (:ID, '0750001A', :C, 'Capital', 'Z', :ID)",
                    {{"ID", 100 + s}, {"C", QStringLiteral("Z%1").arg(s)}});
            db::Run(c(), "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (:ID, :ID, 'D')",
                    {{"ID", 100 + s}});
            // BUDGETISE stays at 10 for each service while its line on operation 500 carries s.
            // The total expected below is the sum of the s, so the budget row has to come from the
            // operation's lines.
            db::Run(c(), "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, BUDGETISE) VALUES (:ID, :ID, 10)", {{"ID", 100 + s}});
            // Each service its own budget (s) so that a column left out or counted twice shows.
            db::Run(c(), "INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT, NUMERO) "
                         "VALUES (:L, 500, :ID, 'R', :M, :ID)",
                    {{"L", 60000 + s}, {"ID", 100 + s}, {"M", s}});
        }
        // One vote decision on the last service and on the first.
        EcrireOperation(c(), 800, 800, 31, {{100 + n, "R", "7"}, {101, "R", "2"}}, 8);

        TdmEtatModifications e(*state->dm, state->Context());
        auto t = e.Construire(false);
        // Number of pages on which each service code heads a column.
        std::map<QString, int> vus;
        std::map<QString, Currency> colonnes, totaux;  // per row kind and number
        std::set<int> pages;
        int pagesTotaux = 0;
        for (int i = 0; i < t->NombreLignes(); ++i) {
            if (t->Texte(i, "TYPE_SERVICE") != QLatin1String("OPERATIONS EN CAPITAL")) continue;
            const int page = t->Entier(i, "NUM_PAGE");
            // True on the first row met of a page. The codes are counted on that row alone, since
            // the other rows of the page carry them too, whereas the amounts are added on every
            // row.
            const bool nouvelle = pages.insert(page).second;
            // A decision has a row on each page of the type; this key brings those rows together
            // so that the columns of all the pages add up under one entry.
            const QString cle = t->Texte(i, "VOTE_INFO") + QLatin1Char('|') + t->Texte(i, "NO_DBM");
            for (int k = 1; k <= 4; ++k) {
                const QString code = t->Texte(i, QStringLiteral("SCODE%1").arg(k));
                const Currency montant =
                    t->Nul(i, QStringLiteral("CREDIT%1").arg(k)) ? Currency() : t->Montant(i, QStringLiteral("CREDIT%1").arg(k));
                if (code == QLatin1String("TOTAUX")) {
                    EXPECT_EQ(k, 4) << n;
                    totaux[cle] += montant;
                    if (nouvelle) ++pagesTotaux;
                } else if (!code.isEmpty()) {
                    if (nouvelle) ++vus[code];
                    colonnes[cle] += montant;
                }
            }
        }
        EXPECT_EQ(pagesTotaux, 1) << n;
        // Checked before the loop below, because operator[] on the map adds an entry of 0 for a
        // missing code and would change the size.
        EXPECT_EQ(static_cast<int>(vus.size()), n) << n;
        for (int s = 1; s <= n; ++s) EXPECT_EQ(vus[QStringLiteral("Z%1").arg(s)], 1) << n << " Z" << s;
        // One key for the budget and one for the decision. The map sorts them as text, "Budget..."
        // before "DBM...", which is why begin() is the budget and rbegin() the decision.
        ASSERT_EQ(totaux.size(), 2u) << n;
        // The sum of 1 to n: 36 for 8 services, 20100 for 200.
        EXPECT_EQ(totaux.begin()->second, Currency::fromUnits(n * (n + 1) / 2)) << n;
        for (const auto& [cle, total] : totaux) EXPECT_EQ(total, colonnes[cle]) << n << " " << cle.toStdString();
        EXPECT_EQ(totaux.rbegin()->second, Currency::fromUnits(9)) << n;
        // For a multiple of four, n / 3 rounded up: 8 services take 3 pages (3, 3, then 2 with the
        // totals) and 16 take 6. Otherwise pages of four and a last one for the remainder: 17 take
        // 17 / 4 + 1 = 5.
        EXPECT_EQ(static_cast<int>(pages.size()), n % 4 == 0 ? (n + 2) / 3 : n / 4 + 1) << n;
    }
}

TEST_F(Etat, ThePrintedStatementCarriesItsTitles) {
    decision(2, "V", 10, "2024-03-01");
    EcrireOperation(c(), 2, 2, 32, {{1, "E", "50"}, {7, "R", "50"}}, 2);
    TdmEtatModifications e(*state->dm, state->Context());
    TEntetePage entete = TEntetePage::Lire(c(), kEtab);
    entete.exercice = 2024;
    entete.dateTravail = QDate(2024, 3, 15);
    auto r = TdmEtatModifications::CreerEtat(e.Construire(true), true, entete);
    QTemporaryDir d;
    const QString pdf = d.filePath("etat.pdf");
    r->printToPdf(pdf);
    QProcess p;
    // "-layout" keeps the text placed as on the page, which the checks by line at the end need;
    // the last "-" sends the result to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString brut = QString::fromUtf8(p.readAllStandardOutput());
    // Spaces and line breaks are reduced to single spaces, so a title is found whatever the gaps
    // in the layout. The raw text is kept for the checks that count lines.
    const QString t = brut.simplified();
    for (const char* s : {"ETAT DES MODIFICATIONS APPORTEES AU BUDGET", "SERVICES GENERAUX", "SERVICES SPECIAUX",
                          "DESIGNATION DES OPERATIONS", "Budget de l'exercice", "DBM soumises au Vote du CA", "TOTAUX",
                          "01/03/2024", "Académie de Paris", "Exercice 2024", "Page n°1", "Le 15/03/2024"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // "Etablissement :" and the code, the name and the town on the lines under it.
    EXPECT_FALSE(t.contains(QStringLiteral("ETABLISSEMENT :")));
    const QStringList lignes = brut.split(QLatin1Char('\n'));
    // Index of the first printed line holding the text, or -1. A missing name or town therefore
    // fails the comparisons with code + 1, which is at least 1.
    const auto ligneDe = [&lignes](const QString& texte) {
        for (int i = 0; i < lignes.size(); ++i)
            if (lignes[i].contains(texte)) return i;
        return -1;
    };
    ASSERT_FALSE(entete.patronyme.isEmpty());
    ASSERT_FALSE(entete.ville.isEmpty());
    const int code = ligneDe(QStringLiteral("Etablissement :"));
    ASSERT_GE(code, 0) << brut.toStdString();
    EXPECT_TRUE(lignes[code].simplified().contains(QStringLiteral("Etablissement : ") + entete.etablissementId));
    EXPECT_EQ(ligneDe(entete.patronyme), code + 1) << brut.toStdString();
    // The name must be on the very next line; the town only has to come somewhere below the
    // label's following line.
    EXPECT_GT(ligneDe(entete.ville), code + 1) << brut.toStdString();
}

}  // namespace
