// The printed entry sheet read back by pdftotext: the journal's title, the régie, one "Total" per
// account in account order with its sum, the "Total établissement", and the receipts' columns.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/tools.h"
#include "ledrin/receipts/posting/entry_sheet_report.h"
#include "platform/report/report_output.h"

using namespace qor::ledrin::posting;
using qor::Currency;

namespace {

// Prints the data to a temporary PDF and returns all of pdftotext's output as one string. Runs of
// white space, page breaks included, become single spaces, so a position in the string follows the
// order of the extracted text.
QString Texte(const DonneesFicheEcritures& d) {
    // The application object is created once and left alive; Qt holds on to argc and argv, hence
    // the statics.
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_entry_sheet_report";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    auto etat = CreerEtatFicheEcritures(d);
    QTemporaryDir dossier;
    const QString pdf = dossier.path() + QStringLiteral("/fe.pdf");
    qor::report::writePdf(*etat->render(), pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Payer and reference are derived from the receipt number: two lines given number 2 both read
// DUPONT2 and REF2, as the lines of one receipt split between accounts.
LigneFE Ligne(int numero, const char* compte, int montant, const char* creance, const char* etat) {
    LigneFE l;
    l.numeroEncaissement = numero;
    l.numeroCompte = QString::fromLatin1(compte);
    l.montant = Currency::fromUnits(montant);
    l.numeroCreance = QString::fromLatin1(creance);
    l.etat = QString::fromLatin1(etat);
    l.tireur = QStringLiteral("DUPONT%1").arg(numero);
    l.reference = QStringLiteral("REF%1").arg(numero);
    l.dateSaisie = QDate(2018, 6, 10);
    return l;
}

QString M(int euros) { return qor::MontantToStr(Currency::fromUnits(euros)); }

TEST(EtatFicheEcritures, GroupsByAccountWithTotalsAndTheRegieHeading) {
    DonneesFicheEcritures d;
    d.entete.academie = QStringLiteral("Paris");
    d.entete.exercice = 2018;
    d.entete.etablissementId = QStringLiteral("0750002B");
    d.entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    d.entete.dateTravail = QDate(2018, 6, 15);
    d.regie.etablissement = QStringLiteral("0750002B");
    d.regie.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    d.regie.regisseur = QStringLiteral("DURAND");
    d.regie.numeroCompteRegie = QStringLiteral("4632");
    d.numeroJournal = 3;
    // Receipt 2 is split between two accounts. Account 41191 adds up to 60 + 30 = 90, account
    // 41192 has 20 alone, and the establishment 110. The last line has no receivable number.
    d.lignes = {Ligne(1, "41191", 60, "18CB200000010", "A"), Ligne(2, "41191", 30, "18CB200000030", "M"),
                Ligne(2, "41192", 20, "", "M")};
    const QString t = Texte(d);
    EXPECT_TRUE(t.contains(QStringLiteral("FICHE D'ECRITURES DU JOURNAL DIVISIONNAIRE RECAPITULATIF N° 3 AU 15/06/2018")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Académie de Paris")));
    EXPECT_TRUE(t.contains(QStringLiteral("Régie : 4632 DURAND")));
    EXPECT_TRUE(t.contains(QStringLiteral("Partie versante")));
    // indexOf gives -1 for a missing text. Once the first total is known to be found, each later
    // "greater than" check proves both that its total is printed and that it stands after the
    // previous one.
    const int premier = t.indexOf(QStringLiteral("Total 41191 ") + M(90));
    const int second = t.indexOf(QStringLiteral("Total 41192 ") + M(20));
    ASSERT_GE(premier, 0) << t.toStdString();
    EXPECT_GT(second, premier);
    EXPECT_GT(t.indexOf(QStringLiteral("Total établissement ") + M(110)), second);
    // Receipt 1 was admitted as sent ("Non"), receipt 2 changed here ("Oui").
    EXPECT_TRUE(t.contains(QStringLiteral("DUPONT1 REF1 18CB200000010 ") + M(60) + QStringLiteral(" 41191 10/06/2018 1 Non")))
        << t.toStdString();
    // With an empty receivable number nothing is printed in that column, so the amount directly
    // follows the reference once the spaces are collapsed.
    EXPECT_TRUE(t.contains(QStringLiteral("DUPONT2 REF2 ") + M(20) + QStringLiteral(" 41192 10/06/2018 2 Oui")));
}

}  // namespace
