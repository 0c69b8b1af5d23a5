// The run's printed documents from its lines: the list of debtors to collect (all, or only the
// amounts that differ from the schedule, with their total) and a sequence's transmission sheet
// (file name, remittance reference, count and total padded), read back from the pages' texts.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "framework/globals.h"
#include "framework/tools.h"
#include "ledrin/direct_debits/sepa/run_documents.h"
#include "platform/report/document.h"

using namespace qor::ledrin::direct_debits;
using qor::Currency;

namespace {

// Builds the run's documents from a plan held in memory, without a database, renders them and
// searches the text of their first page. Rendering needs a Qt application, which app() creates
// once for the process and SetUp requests before each test. The fixture fills one page header and
// one plan of two recurrent lines, which the tests then alter for their own case. For the sheets
// made per sequence, the lines first go through Sequences, which groups them by letter. Each test
// also expects cutTexts() to be empty, meaning that no title or label was cut.
void app() {
    if (qApp) return;
    // QGuiApplication takes argc by reference and requires argc and argv to stay valid as long as
    // it lives, which is longer than this call; hence the static variables.
    static int argc = 1;
    static char name[] = "test_run_documents";
    static char* argv[] = {name, nullptr};
    // The object is never deleted and lives until the process ends; later calls see it through
    // qApp and return at once.
    new QGuiApplication(argc, argv);
}

// The parse result is dereferenced without a check, so pass a literal that is a well-formed
// amount.
Currency eur(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// Makes a recurrent line whose computed amount equals the amount to collect. The schedule amount
// is given apart, because the difference between it and the amount to collect decides whether the
// line appears in the list of differences.
run::TLigneDebiteur ligne(const char* nom, const char* montant, const char* echeancier) {
    run::TLigneDebiteur l;
    l.numero = QStringLiteral("00042W");
    l.nom = QString::fromLatin1(nom);
    l.prenom = QStringLiteral("Jean");
    l.aPrelever = l.calcule = eur(montant);
    l.echeancier = eur(echeancier);
    l.titulaire = l.nom + QStringLiteral(" JEAN");
    l.iban = QStringLiteral("FR7630001007941234567890185");
    l.bic = QStringLiteral("BDFEFRPPCCT");
    l.sequence = QLatin1Char('R');
    return l;
}

class Documents : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        // This is a global setting. It is fixed here so that amounts print with two decimals, such
        // as 30.00, both in the documents and in the texts the tests build with MontantToStr.
        qor::DecimalesMonetaires = 2;
        entete.academie = QStringLiteral("PARIS");
        entete.etablissementId = QStringLiteral("0750002B");
        entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
        entete.exercice = 2018;
        entete.dateTravail = QDate(2018, 6, 15);
        // The establishment is its own remitter here, so both codes, and below both names, are the
        // same.
        plan.etab.code = plan.etab.remettantCode = QStringLiteral("0750002B");
        plan.etab.patronyme = plan.etab.remettantNom = QStringLiteral("COLLEGE VOLTAIRE");
        plan.etab.ics = QStringLiteral("FR19ZZZ654321");
        plan.etab.ibanDepot = QStringLiteral("FR7610107001011234567890129");
        plan.etab.teneurLibelle = QStringLiteral("DRFIP PARIS");
        plan.etab.teneurIban = QStringLiteral("FR7630001007941234567890185");
        plan.echeance = QDate(2018, 6, 20);
        // One day after the due date, so that a test can tell which of the two dates a document
        // prints.
        plan.reglement = QDate(2018, 6, 21);
        // The first line matches its schedule, the second collects 30 against 45 scheduled. The
        // full total is 1264.50, and the list of differences keeps the second line alone, with a
        // total of 30.00.
        plan.aPrelever = {ligne("ARNAUD", "1234.50", "1234.50"), ligne("BERNARD", "30", "45")};
    }
    qor::TEntetePage entete;
    sepa::PlanPrelevement plan;
};

TEST_F(Documents, TheListOfDebtorsToCollect) {
    const auto rendu = sepa::CreerListeAPrelever(entete, plan, 0, 0, false)->render();
    EXPECT_EQ(rendu->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
    const QString tout = rendu->pageTextDump(0);
    EXPECT_TRUE(tout.contains(QStringLiteral("PRELEVEMENTS A EFFECTUER")));
    EXPECT_TRUE(tout.contains(QStringLiteral("ARNAUD")));
    EXPECT_TRUE(tout.contains(QString::fromUtf8("Total à Prélever : ") + qor::MontantToStr(eur("1264.5")))) << tout.toStdString();
    const auto differences = sepa::CreerListeAPrelever(entete, plan, 0, 0, true)->render();
    EXPECT_EQ(differences->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "the title's two lines whole";
    const QString diff = differences->pageTextDump(0);
    EXPECT_FALSE(diff.contains(QStringLiteral("ARNAUD")));
    EXPECT_TRUE(diff.contains(QStringLiteral("BERNARD")));
    EXPECT_TRUE(diff.contains(QString::fromUtf8("Total à Prélever : 30.00")));
    // Once the second line is gone, the remaining one equals its schedule and the function returns
    // null instead of an empty report.
    plan.aPrelever.pop_back();
    EXPECT_FALSE(sepa::CreerListeAPrelever(entete, plan, 0, 0, true));  // no difference: nothing to print
    // An adjustment run's list names its quarter and exercise.
    plan.type = run::TypeRun::Ajustement;
    EXPECT_TRUE(sepa::CreerListeAPrelever(entete, plan, 2, 2018, false)->render()->pageTextDump(0).contains(
        QStringLiteral("AJUSTEMENT : Trimestre 2 - 2018")));
}

TEST_F(Documents, TheTransmissionSheetOfASequence) {
    run::Sequences s;
    // The loop takes each line by reference because MajLigne receives its address: a copy would be
    // gone after each turn.
    for (auto& l : plan.aPrelever) s.MajLigne(&l);
    // Trouver's result can be dereferenced because both lines carry the letter R; a letter without
    // lines has no such guarantee.
    const auto rendu = sepa::CreerBordereauTransmission(entete, plan, *s.Trouver(QLatin1Char('R')), QDate(2018, 6, 15))->render();
    EXPECT_EQ(rendu->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every label whole";
    const QString p = rendu->pageTextDump(0);
    // The reference joins the creditor identifier, the due date and the sequence, with 2018-06-20,
    // while the settlement date appears as 21/06/2018. The count of 2 is padded to eight digits.
    for (const char* attendu : {"BORDEREAU DE TRANSMISSION D'UN FICHIER DE SDD", "Prelev_RCUR_0750002B_20180615.xml",
                                "FR19ZZZ654321-2018-06-20RCUR", "00000002", "21/06/2018", "FR76 1010 7001 0112 3456 7890 129"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(attendu))) << attendu << "\n" << p.toStdString();
    EXPECT_TRUE(p.contains(qor::MontantToStr(eur("1264.5")).rightJustified(17, QLatin1Char('0'))));
}

TEST_F(Documents, TheAccompanyingListAndTheDebtorsNotCollected) {
    run::Sequences s;
    for (auto& l : plan.aPrelever) s.MajLigne(&l);
    // The short name starts each line's reference on this document: CLG VOLTAIRE, then the
    // debtor's number 00042W, then the due date 20/06/2018.
    plan.etab.remettantAbrege = QStringLiteral("CLG VOLTAIRE");
    const auto bordereau = sepa::CreerBordereauPrelevements(plan, *s.Trouver(QLatin1Char('R')), QDate(2018, 6, 15))->render();
    EXPECT_EQ(bordereau->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
    const QString b = bordereau->pageTextDump(0);
    for (const char* attendu : {"BORDEREAU DES PRELEVEMENTS EFFECTUES", "CLG VOLTAIRE", "RCUR", "CLG VOLTAIRE00042W20/06/2018",
                                "ARNAUD JEAN", "BERNARD JEAN"})
        EXPECT_TRUE(b.contains(QString::fromUtf8(attendu))) << attendu << "\n" << b.toStdString();
    // The plan has no debtor left uncollected yet, so there is no list to build and the result is
    // null.
    EXPECT_FALSE(sepa::CreerListeNonPreleves(entete, plan, 1, 2018));
    auto l = ligne("CARON", "20", "0");
    l.calcule = eur("20");
    // The amount to refund is what this list adds up, so the single line of 20 must reappear as
    // the total.
    l.aRembourser = eur("20");
    plan.nonPreleves.push_back(l);
    const auto nonPreleves = sepa::CreerListeNonPreleves(entete, plan, 1, 2018)->render();
    EXPECT_EQ(nonPreleves->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
    const QString n = nonPreleves->pageTextDump(0);
    EXPECT_TRUE(n.contains(QStringLiteral("DEBITEURS NON PRELEVES")));
    EXPECT_TRUE(n.contains(QStringLiteral("AJUSTEMENT : Trimestre 1 - 2018")));
    EXPECT_TRUE(n.contains(QString::fromUtf8("Total à Rembourser : ") + qor::MontantToStr(eur("20"))));
}

}  // namespace
