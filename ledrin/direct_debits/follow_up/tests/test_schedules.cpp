// The schedules on their data module: 40.00 + 25.50 over three due dates not drawn gives three lines
// of 65.50 ("(*)" on the adjustment one, the drawn one left out); the checks' messages (no due date,
// missing tariffs, an absent pupil never asking one); debtors at zero; the changed-only print and the
// amounts recorded on the printed debtors only; a letter as printed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/globals.h"

#include "ledrin/direct_debits/follow_up/schedules.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::follow_up;
using qor::Currency;

namespace {

// The establishment whose due dates, tariffs and printed debtors these tests use.
const QString kCollege = QStringLiteral("0750002B");
// Dereferences the parsed value without a check, so it is meant for well-formed literals such as
// "65.50".
Currency eur(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// Every test starts again from the prepared base and adds its own due dates, debtors and tariffs.
// poste comes before dm, which is built on *poste.dm.
class Echeanciers : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    Poste poste;
    TdmAssistEcheanciers dm{*poste.dm, College()};
};

// Lifts the refusals of ControlerEcheancier one by one, in the order it gives them: no due date,
// nobody to print, two tariffs missing, one missing, then none. Each step relies on the rows added
// by the previous ones, so the order of the inserts matters.
TEST_F(Echeanciers, TariffsSummedOverTheDueDatesNotDrawn) {
    EXPECT_EQ(dm.ControlerEcheancier(kCollege), QString::fromUtf8("L'échéancier de l'établissement doit contenir au moins une échéance."));
    AjouterEcheance(kCollege, QDate(2018, 9, 20));
    AjouterEcheance(kCollege, QDate(2018, 10, 20));
    AjouterEcheance(kCollege, QDate(2018, 12, 20), 3);
    // The fourth due date gets a launch date just below, which counts it as drawn: it has to be
    // absent from the lines, although it is the earliest.
    const long long tiree = AjouterEcheance(kCollege, QDate(2018, 6, 20));
    Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = '2018-06-10' WHERE ECHEANCE_PRELEVEMENT_ID = %1").arg(tiree));
    // Due dates exist now but no debtor does, so the refusal changes from the due dates to the
    // lack of schedules.
    EXPECT_EQ(dm.ControlerEcheancier(kCollege), QString::fromUtf8("Aucun échéancier à éditer pour l'établissement."));
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    AjouterEleve(a, QStringLiteral("00002"), QStringLiteral("3"));
    AjouterEleve(a, QStringLiteral("00003"), QStringLiteral("9"));  // absent: never priced, never asked for
    // Two pairs are missing, so the message is in the plural; with a single one left, the next
    // check expects the singular wording.
    EXPECT_EQ(dm.ControlerEcheancier(kCollege),
              QString::fromUtf8("La tarification de prélèvement est manquante pour les qualités et catégories suivantes :\r\n"
                                "\r\n- DEMI-PENSIONNAIRE - DEFAUT\r\n- INTERNE - DEFAUT"));
    AjouterTarif(kCollege, QStringLiteral("2"), 1, QStringLiteral("40"));
    EXPECT_EQ(dm.ControlerEcheancier(kCollege),
              QString::fromUtf8("La tarification de prélèvement est manquante pour la qualité et la catégorie suivante :\r\n\r\n"
                                "- INTERNE - DEFAUT"));
    AjouterTarif(kCollege, QStringLiteral("3"), 1, QStringLiteral("25.50"));
    // Empty means that printing may go ahead, even though the absent pupil's quality 9 still has
    // no tariff.
    EXPECT_EQ(dm.ControlerEcheancier(kCollege), QString());
    EXPECT_FALSE(dm.ControlerMontantsNuls(kCollege));

    const auto e = dm.Echeanciers(kCollege, false);
    // ASSERT rather than EXPECT: the lines below index e[0] and its lines, which would be out of
    // range if the sizes were wrong.
    ASSERT_EQ(e.size(), 1u);
    ASSERT_EQ(e[0].lignes.size(), 3u);
    // 40.00 for the first pupil plus 25.50 for the second, and nothing for the absent one, the
    // same on each due date.
    for (const auto& l : e[0].lignes) EXPECT_EQ(l.montant, eur("65.50"));
    EXPECT_EQ(e[0].lignes[0].Marque(), QString());
    // The lines come in date order, so index 2 is 20 December, the due date added with type 3.
    EXPECT_EQ(e[0].lignes[2].Marque(), QStringLiteral("(*)"));
    EXPECT_EQ(e[0].lignes[0].reglement, QDate(2018, 9, 20));
    // The absent pupil is still named in the letter although he adds nothing to the amount.
    EXPECT_EQ(e[0].eleves.size(), 3);
    EXPECT_EQ(e[0].rum, QStringLiteral("RUMA"));
}

// The same debtor is checked before and after the tariff: without one his pupil comes to 0 and he
// is reported, with 40 he no longer is.
TEST_F(Echeanciers, ADebtorAtZeroIsAskedAbout) {
    AjouterEcheance(kCollege, QDate(2018, 9, 20));
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    EXPECT_TRUE(dm.ControlerMontantsNuls(kCollege));
    AjouterTarif(kCollege, QStringLiteral("2"), 1, QStringLiteral("40"));
    EXPECT_FALSE(dm.ControlerMontantsNuls(kCollege));
}

// Both debtors owe 40.00; only the amount recorded at the last print tells them apart.
TEST_F(Echeanciers, ChangedOnlyPrintsAndRecordsTheChangedDebtorsOnly) {
    AjouterEcheance(kCollege, QDate(2018, 9, 20));
    AjouterTarif(kCollege, QStringLiteral("2"), 1, QStringLiteral("40"));
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    const long long b = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD")));
    AjouterEleve(b, QStringLiteral("00002"), QStringLiteral("2"));
    // ARNAUD's recorded amount already equals the 40 computed, so the changed-only list leaves him
    // out; BERNARD has had nothing recorded yet.
    Sql(QStringLiteral("UPDATE DEBITEURS SET MONTANT_ECHEANCIER = 40, DATE_ECHEANCIER = '2018-01-02' WHERE DEBITEUR_ID = %1").arg(a));
    const auto changes = dm.Echeanciers(kCollege, true);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].debiteurId, b);
    dm.MajDebiteurs(kCollege, {changes[0].debiteurId});
    // BERNARD takes the amount and the working date, 2018-06-15; ARNAUD keeping 2018-01-02 proves
    // that he was not written to.
    EXPECT_EQ(Lignes("SELECT NOM, MONTANT_ECHEANCIER, DATE_ECHEANCIER FROM DEBITEURS ORDER BY NOM"),
              QStringLiteral("ARNAUD|40.0000|2018-01-02\nBERNARD|40.0000|2018-06-15"));
    // The selection of a debtor window: that debtor only, his id bound.
    EXPECT_EQ(dm.Echeanciers(kCollege, false, {a}).size(), 1u);
}

}  // namespace

namespace {

// A letter as printed: pdftotext reads back the sender, the debtor, the three lines and the mark.
TEST_F(Echeanciers, TheLetterAsPrinted) {
    // Printing to PDF needs a QGuiApplication, created once for the process; the static argc and
    // argv outlive this block because Qt keeps references to them.
    if (!qApp) {
        static int argc = 1;
        static char name[] = "test_schedules";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    // Set before the letter is built, as the amounts are searched below with two decimals.
    qor::DecimalesMonetaires = 2;
    AjouterEcheance(kCollege, QDate(2018, 9, 20));
    AjouterEcheance(kCollege, QDate(2018, 12, 20), 3);
    AjouterTarif(kCollege, QStringLiteral("2"), 1, QStringLiteral("40"));
    AjouterTarif(kCollege, QStringLiteral("3"), 1, QStringLiteral("25.50"));
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("FR19ZZZ65432120170901SRH00042W")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    AjouterEleve(a, QStringLiteral("00002"), QStringLiteral("3"));
    // The sender is read from the base, so the ICS and the agency checked next are the ones the
    // letter must show.
    const ExpediteurEcheancier x = dm.LireExpediteur(kCollege);
    EXPECT_EQ(x.ics, QStringLiteral("FR19ZZZ654321"));
    EXPECT_EQ(x.agence, QStringLiteral("LYCEE AGENCE"));
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("echeanciers.pdf"));
    CreerEcheanciers(x, QDate(2018, 6, 15), dm.Echeanciers(kCollege, false))->printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The output is read only once pdftotext has ended; ASSERT stops the test here if it could not
    // run.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QStringLiteral("Agence comptable : LYCEE AGENCE"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Identifiant Créancier SEPA : FR19ZZZ654321")));
    EXPECT_TRUE(texte.contains(QStringLiteral("ARNAUD Jean")));
    EXPECT_TRUE(texte.contains(QStringLiteral("20/09/2018")));
    EXPECT_TRUE(texte.contains(QStringLiteral("(*)")));
    // One amount for each of the two due dates, 40.00 + 25.50 each time. Both decimal separators
    // are counted so that the result does not depend on the locale.
    EXPECT_EQ(texte.count(QStringLiteral("65.50")) + texte.count(QStringLiteral("65,50")), 2);
    // The letter carries the whole RUM, ICS included, unlike the history's list, which strips it
    // for display.
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Référence Unique de Mandat : FR19ZZZ65432120170901SRH00042W")));
}

}  // namespace
