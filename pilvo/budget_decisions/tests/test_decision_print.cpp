// The printed list of the operations being entered, read back with pdftotext: title and subtitle,
// one row per line with its budget line, an operation's reference and label on its first row only,
// the level of an inscription d'office, the label of code 11 without its code, and the totals.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "pilvo/budget_decisions/decision_model.h"
#include "pilvo/budget_decisions/decision_print.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

// An amount as the test program's amount mask prints it (thousands by a blank, two decimals).
QString mt(const char* t) { return QString::fromLatin1(t); }

// The PDF's text as pdftotext lays it out, blanks collapsed.
QString texte(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed";
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

class Liste : public TestImpressionDecisions {
  protected:
    static void SetUpTestSuite() { Demarrer("test_decision_print"); }
    QString imprimer(int nature, int filtre, int ordre, bool& vide) {
        TDBMSaisie modele(*state->dm, state->Context());
        modele.SetNature(nature);
        auto lignes = LireListeDbmSaisie(modele, filtre, ordre);
        vide = lignes->rowCount() == 0;
        if (vide) return {};
        TEntetePage e = TEntetePage::Lire(state->dm->MyConnection(), kEtab);
        e.exercice = 2024;
        e.dateTravail = QDate(2024, 3, 15);
        auto r = CreerListeDbmSaisie(std::move(lignes), nature, filtre, ordre, e);
        const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
        r->printToPdf(pdf);
        return texte(pdf);
    }
    QTemporaryDir dir;
};

TEST_F(Liste, ThePendingOperationsArePrintedLineByLineWithTheirTotals) {
    auto& c = state->dm->MyConnection();
    EcrireOperation(c, 1, 1, 22, {{4, "E", "1250.50"}, {1, "R", "1250.50"}});
    EcrireOperation(c, 2, 2, 33, {{2, "E", "40"}, {6, "R", "40"}}, -1, "O");
    EcrireOperation(c, 3, 3, 11, {{4, "E", "99"}, {2, "R", "99"}});
    bool vide = true;
    const QString t = imprimer(1, 0, 0, vide);
    ASSERT_FALSE(vide);
    EXPECT_TRUE(t.contains("Liste des opérations de D.B.M. saisies")) << qPrintable(t);
    EXPECT_TRUE(t.contains("Par ordre chronologique"));
    EXPECT_TRUE(t.contains("Académie de"));
    EXPECT_TRUE(t.contains("Ouvertures de"));
    // The revenue line first (the emitting line of a "P" code adds), then the expense line.
    EXPECT_TRUE(t.contains(QStringLiteral("Vote 1 1 op AP - PEDA - 13LAB - 7067 22 Ressources nouvelles non affectées %1 %2")
                               .arg(mt("0.00"), mt("1 250.50"))))
        << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("2 AP - PEDA - 13LAB %1 %2").arg(mt("1 250.50"), mt("0.00"))));
    // The inscription d'office, a "M" code: its emitting line lowers the expenses.
    EXPECT_TRUE(t.contains(QStringLiteral("Info (IO) 2 1 op AP - PEDA - 12SOR 33 Virement de crédits au sein d'un service %1")
                               .arg(mt("-40.00"))))
        << qPrintable(t);
    // Code 11 is not a DBM's.
    EXPECT_FALSE(t.contains(mt("99.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Totaux %1 %1").arg(mt("1 250.50")))) << qPrintable(t);
    EXPECT_EQ(t.count("Ressources nouvelles non affectées"), 1);

    const QString o = imprimer(0, 0, 0, vide);
    EXPECT_TRUE(o.contains("Liste des opérations de décision de l'ordonnateur saisies"));
    // Code 11's label printed without its code.
    EXPECT_TRUE(o.contains("Ressources nouvelles spécifiques affectées")) << qPrintable(o);
    EXPECT_FALSE(o.contains("11 Ressources"));

    imprimer(1, 2, 1, vide);
    EXPECT_FALSE(vide);
    db::Run(c, "UPDATE OPERATIONS_DBM SET DBM_ID = 1");
    imprimer(1, 0, 0, vide);
    EXPECT_TRUE(vide);
    EXPECT_EQ(MessageListeVide(1), "Aucune D.B.M. saisie en attente...");
}

}  // namespace
