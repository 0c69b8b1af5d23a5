// The printed market-heading list: the selection line for each selection and sort, and the header and
// the rows read back through pdftotext with the category shown by its name.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "pilvo/suppliers/procurement_forecast/heading_list_report.h"
#include "pilvo/suppliers/procurement_forecast/tests/forecast_fixture.h"
#include "pilvo/testing/gui_application.h"

using namespace qor::pilvo::procurement_forecast;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

// The case is chosen by the two integers: selection 1 names the category, and sort 1 appends "-Par
// Code" after two spaces, so (1, "Travaux", 1) gives "Pour la catégorie : Travaux  -Par Code".
TEST(ListeRubriques, TheSelectionLineFollowsTheSelectionAndTheSort) {
    struct Cas {
        int selection;
        const char* categorie;
        int tri;
        const char* ligne;
    } const cas[] = {{0, "", 0, "Pour toutes les rubriques"},
                     {0, "", 1, "Pour toutes les rubriques  -Par Code"},
                     {1, "Services", 0, "Pour la catégorie : Services"},
                     {1, "Travaux", 1, "Pour la catégorie : Travaux  -Par Code"}};
    // The literals hold accented letters, so both sides are decoded as UTF-8 before they are
    // compared.
    for (const Cas& c : cas)
        EXPECT_EQ(LigneSelectionRubriques(c.selection, QString::fromUtf8(c.categorie), c.tri), QString::fromUtf8(c.ligne));
}

TEST(ListeRubriques, TheRowsPrintWithTheirCategoryName) {
    // Printing lays out text with fonts, which in Qt needs a GUI application to exist first.
    qor::pilvo::pilvo_test::DemarrerApplicationGui("test_heading_list_report");
    SeedEstablishments();
    auto c = TestDatabase::Instance().ConnectApp();
    SemerPrevision(*c);
    // The row order comes from this ORDER BY; the sort value 1 passed to LigneSelectionRubriques
    // below only words the selection line, so the two must agree.
    auto q = db::OpenStatement(*c, QStringLiteral("SELECT RUBRIQUE_MARCHE_ID, CATEGORIE, CODE, LIBELLE FROM "
                                                  "RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = '0750001A' ORDER BY CODE"));
    TEntetePage entete = TEntetePage::Lire(*c, QStringLiteral("0750001A"));
    // Set by hand so that the "Exercice : 2024" expected below does not depend on the year read
    // from the base.
    entete.exercice = 2024;
    auto etat = CreerEtatRubriquesMarche(*q, entete, LigneSelectionRubriques(0, QString(), 1));
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("rubriques.pdf"));
    etat->printToPdf(chemin);
    QProcess p;
    // -layout keeps the cells of a printed row on one text line, and the final "-" sends the text
    // to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, QStringLiteral("-")});
    p.waitForFinished();
    // simplified() turns each run of spaces and line breaks into one space, which is why "-Par
    // Code" is expected below after a single space.
    const QString t = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    EXPECT_TRUE(t.contains(QStringLiteral("Rubriques de marchés"))) << t.toStdString();
    // The list's own header: "Académie de " and the establishment as name, town and code.
    EXPECT_TRUE(t.contains(QStringLiteral("Académie de Paris"))) << t.toStdString();
    // The space after the colon is optional because the gap between label and value depends on how
    // pdftotext spaces them.
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("ETABLISSEMENT : ?LYCEE CONDORCET PARIS 0750001A"))))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Exercice : 2024"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Académie :"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Pour toutes les rubriques -Par Code"))) << t.toStdString();
    // One string checks category, code and label of three consecutive rows, in code order: ENTR1,
    // FOUR1, TRAV1.
    EXPECT_TRUE(t.contains(QStringLiteral("Services ENTR1 Entretien Fournitures FOUR1 Fournitures de bureau Travaux TRAV1 "
                                          "Peinture")))
        << t.toStdString();
}
