// The printed lists read back by pdftotext: the receipts awaiting validation with their first-row
// columns and the subtotals by payment account, the pour ordre lists (30 rows a page, "Total").
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "ledrin/receipts/receipts.h"
#include "ledrin/receipts/receipts_report.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"
#include "support_receipts.h"

using namespace receipts_test;
using qor::Currency;
using namespace qor::ledrin::receipts;

namespace {

// Seeds receipts and lines by SQL, runs the report queries over them, renders the documents to PDF
// and checks the text pdftotext gives back. Texte does the last leg: it checks that no title is
// cut, writes the PDF in a temporary folder and returns its laid-out text, with a form feed at the
// end of a page. Simple then collapses runs of blanks, so that expected rows are written with
// single spaces. Ids such as 991501 recur from one test to another, each test starting from what
// SetUp prepares.
QString Texte(const std::unique_ptr<qor::report::Report>& etat) {
    // Qt needs one application object before fonts can be used, so the first call makes it and
    // later calls find qApp set. The arguments are static because QGuiApplication keeps a
    // reference to argc and must not outlive it.
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_receipts_report";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    // The folder and its PDF are removed when the function returns, so the text is read before
    // that.
    QTemporaryDir dossier;
    const QString pdf = dossier.path() + QStringLiteral("/etat.pdf");
    const auto rendu = etat->render();
    // An EXPECT, not an ASSERT: a cut title fails the test and its text is shown, while the PDF is
    // still written and read.
    EXPECT_EQ(rendu->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
    qor::report::writePdf(*rendu, pdf);
    QProcess p;
    // -layout keeps the cells of a printed row on one text line, which the expected rows rely on;
    // the final "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString Simple(const QString& t) { return t.simplified(); }

qor::TEntetePage Entete() {
    qor::TEntetePage e;
    e.academie = QStringLiteral("Paris");
    e.exercice = 2018;
    e.etablissementId = QString::fromLatin1(kCollege);
    e.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    e.dateTravail = QDate(2018, 6, 15);
    return e;
}

// Inserts a receipt without lines, entered on 14/06/2018. The %2 placeholder stands twice in the
// statement, so numero 1 also gives the cheque number CH1.
void Recu(long long id, int numero, long long compte, int montant, const char* tireur) {
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, MONTANT, "
                       "TIREUR, DATE_SAISIE, NUMERO_CHEQUE) VALUES (%1, %2, 2, %3, %4, '%5', '2018-06-14', 'CH%2')")
            .arg(id)
            .arg(numero)
            .arg(compte)
            .arg(montant)
            .arg(QString::fromLatin1(tireur)));
}

// Attaches a line to a receipt through the key column named by colonne, so the same helper serves
// pour ordre receipts with TROP_PERCU_ID. An empty creance or a zero compte is written as NULL.
void Ligne(long long id, long long encaissement, const char* creance, long long compte, int montant,
           const char* colonne = "ENCAISSEMENT_COMPTABLE_ID") {
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, %1, CREANCE_ID, COMPTE_CG_ID, MONTANT, "
                       "REFERENCE, RECETTE_EXTERNE) VALUES (%2, %3, %4, %5, %6, 'DON', 'O')")
            .arg(QString::fromLatin1(colonne))
            .arg(id)
            .arg(encaissement)
            .arg(creance[0] ? QString::fromLatin1(creance) : QStringLiteral("NULL"))
            .arg(compte ? QString::number(compte) : QStringLiteral("NULL"))
            .arg(montant));
}

class Etats : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Creance(991401, "18CB200000010", 100, 60);
    }
    Poste poste;
};

}  // namespace

// Receipts 1 and 2 await validation and make 60 + 25 = 85; the third, validated, would bring the
// total to 92 if it were listed.
TEST_F(Etats, ReceiptsAwaitingValidation) {
    Recu(991501, 1, kBanque, 60, "DUPONT");
    Ligne(991601, 991501, "991401", kCreances, 50);
    Ligne(991602, 991501, "", kLiaison, 10);
    Recu(991502, 2, kCaisse, 25, "MARTIN");
    Ligne(991603, 991502, "", kLiaison, 25);
    Recu(991503, 3, kBanque, 7, "VALIDE");
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET DATE_VALIDATION = '2018-06-15' WHERE NUMERO = 3"));
    FiltreEncaissements f;
    // This sort groups the receipts by payment account, which the subtotal rows expected below
    // depend on.
    f.tri = 1;
    auto q = RechercherDonneesReport(*poste.dm, f);
    const QString t = Texte(CreerEtatEncaissements(*q, Entete(), true));
    const QString s = Simple(t);
    for (const char* attendu : {"ENCAISSEMENTS EN ATTENTE", "0750002B 1 60.00 14/06/2018 5151 DUPONT CH1 18CB200000010 41191 50.00 REF 991401 Oui",
                                "4632 10.00 DON Oui", "0750002B - C. 5151 60.00", "0750002B - C. 5311 25.00", "Total 85.00"})
        EXPECT_TRUE(s.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // The receipt's columns print on its first row only.
    EXPECT_EQ(s.count(QStringLiteral("DUPONT")), 1);
    EXPECT_FALSE(s.contains(QStringLiteral("VALIDE")));
    // One payment account: only its receipts, no subtotal without that sort.
    f.selection = 1;
    // With selection 1 the filter goes by the account id, not by texte.
    f.compteId = kCaisse;
    f.tri = 0;
    q = RechercherDonneesReport(*poste.dm, f);
    const QString u = Simple(Texte(CreerEtatEncaissements(*q, Entete(), false)));
    EXPECT_FALSE(u.contains(QStringLiteral("DUPONT")));
    EXPECT_FALSE(u.contains(QStringLiteral("- C. ")));
    EXPECT_TRUE(u.contains(QStringLiteral("Total 25.00"))) << u.toStdString();
}

// Under the title the list's selection is told, the amount as amounts print; "Tout" tells nothing. An
// amount typed with a comma selects the receipt of that amount exactly.
TEST_F(Etats, ReceiptsListTellsItsSelection) {
    Recu(991501, 1, kBanque, 60, "DUPONT");
    Ligne(991601, 991501, "991401", kCreances, 60);
    struct Cas {
        int selection;
        const char* texte;
        const char* recherche;
        const char* sousTitre;
    };
    // The filter text and the text shown in the subtitle differ: case 4 filters on the code alone
    // and prints the code with the name, case 3 takes 60,00 and prints 60.00. Case 1 leaves texte
    // empty since compteId selects.
    const Cas cas[] = {{1, "", "5151 - BANQUE", "COMPTE DE PAIEMENT : 5151 - BANQUE"},
                       {2, "DUPONT", "DUPONT", "TIREUR : DUPONT"},
                       {3, "60,00", "60,00", "MONTANT EGAL A : 60.00"},
                       {4, "0750002B", "0750002B - COLLEGE VOLTAIRE", "ETABLISSEMENT : 0750002B - COLLEGE VOLTAIRE"},
                       {5, "CH1", "CH1", "NUMERO DE CHEQUE : CH1"}};
    for (const Cas& c : cas) {
        FiltreEncaissements f;
        f.selection = c.selection;
        f.compteId = kBanque;
        f.texte = QString::fromLatin1(c.texte);
        auto q = RechercherDonneesReport(*poste.dm, f);
        ASSERT_FALSE(q->IsEmpty()) << c.sousTitre;
        auto etat = CreerEtatEncaissements(*q, Entete(), false, SousTitreEncaissements(f, QString::fromLatin1(c.recherche)));
        EXPECT_EQ(etat->title(), QStringLiteral("Aperçu avant impression de la liste des encaissements en attente"));
        const QString t = Simple(Texte(etat));
        EXPECT_TRUE(t.contains(QStringLiteral("ENCAISSEMENTS EN ATTENTE ") + QString::fromLatin1(c.sousTitre))) << t.toStdString();
    }
    FiltreEncaissements tout;
    auto q = RechercherDonneesReport(*poste.dm, tout);
    // The search text "x" is passed on purpose: with the default selection it must not bring out a
    // subtitle.
    const QString t = Simple(Texte(CreerEtatEncaissements(*q, Entete(), false, SousTitreEncaissements(tout, QStringLiteral("x")))));
    for (const char* absent : {"COMPTE DE PAIEMENT :", "TIREUR :", "MONTANT EGAL A", "NUMERO DE CHEQUE"})
        EXPECT_FALSE(t.contains(QString::fromLatin1(absent))) << absent;
}

TEST_F(Etats, PourOrdreListsThirtyRowsAPage) {
    // 32 lines on one allocated receipt, a receipt without account nor line, and an allocated receipt
    // that a validated daily sheet posted: its lines are neither listed nor counted.
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR, COMPTE_CG_ID, DATE_SAISIE, "
                       "DATE_VALIDATION) VALUES (991701, '0750002B', 1, 320, 'DURAND', %1, '2018-06-12', NULL), "
                       "(991702, '0750002B', 2, 45, 'LEROY', NULL, NULL, NULL), "
                       "(991703, '0750002B', 3, 70, 'VALIDE', %1, '2018-06-11', '2018-06-13')").arg(kCaisse));
    // 32 lines of 10 make the 320 of receipt 991701, two more than a page holds.
    for (int i = 0; i < 32; ++i) Ligne(991800 + i, 991701, "", kLiaison, 10, "TROP_PERCU_ID");
    Ligne(991850, 991703, "", kLiaison, 70, "TROP_PERCU_ID");
    Currency total;
    auto q = RechercherDonneesReportPourOrdre(*poste.dm, true, QString(), {}, total);
    // The total comes from the query through its last parameter; 390 here would mean that the
    // validated receipt's 70 had been counted.
    EXPECT_EQ(total, Currency::fromUnits(320));
    const QString t = Texte(CreerEtatEncaissementsPourOrdre(*q, Entete(), true, QString(), total));
    // pdftotext ends a page with a form feed, so two feeds mean two pages: 30 rows, then 2.
    EXPECT_EQ(t.count(QLatin1Char('\f')), 2) << t.toStdString();  // two pages
    const QString premiere = Simple(t.section(QLatin1Char('\f'), 0, 0));
    EXPECT_TRUE(premiere.contains(QStringLiteral("ENCAISSEMENTS POUR ORDRE AFFECTES")));
    // The titles in their order, the long ones on two lines ("Compte / origine", "Numéro / Etablis.").
    EXPECT_TRUE(premiere.contains(QStringLiteral("Montant total Num. Date Compte Nom du Tireur Numéro Numéro Créance")))
        << premiere.toStdString();
    EXPECT_TRUE(premiere.contains(QStringLiteral("origine Etablis. liaison"))) << premiere.toStdString();
    EXPECT_EQ(premiere.count(QStringLiteral("4632 DON 10.00 Oui")), 30);
    // The entry date on the receipt's first row only.
    EXPECT_TRUE(premiere.contains(QStringLiteral("320.00 1 12/06/2018 5311 DURAND 0750002B"))) << premiere.toStdString();
    // Counted over both pages: the receipt goes on to page two without its date being printed
    // again.
    EXPECT_EQ(Simple(t).count(QStringLiteral("12/06/2018")), 1);
    EXPECT_FALSE(t.contains(QStringLiteral("VALIDE")));
    EXPECT_FALSE(t.contains(QStringLiteral("70.00")));
    EXPECT_TRUE(Simple(t).contains(QStringLiteral("Total 320.00")));

    // The same variable receives the new total: 45 for the receipt without lines, with nothing
    // left of the earlier 320.
    q = RechercherDonneesReportPourOrdre(*poste.dm, false, QString::fromLatin1(kCollege), {}, total);
    EXPECT_EQ(total, Currency::fromUnits(45));
    const QString n = Simple(Texte(CreerEtatEncaissementsPourOrdre(*q, Entete(), false, QStringLiteral("ETABLISSEMENT : 0750002B"), total)));
    EXPECT_TRUE(n.contains(QStringLiteral("ENCAISSEMENTS POUR ORDRE NON AFFECTES")));
    // The date and the account of this receipt are NULL and print as blanks, so its number is
    // directly followed by the drawer.
    EXPECT_TRUE(n.contains(QStringLiteral("45.00 2 LEROY 0750002B"))) << n.toStdString();
    EXPECT_FALSE(n.contains(QStringLiteral("DURAND")));
    EXPECT_TRUE(n.contains(QStringLiteral("Total 45.00")));
}
