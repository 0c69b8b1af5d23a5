// The run's letters as pdftotext reads them: a refund letter for each debtor not collected with an
// amount to refund (none for a zero one), an information letter for each debtor whose amount differs
// from his schedule, each on its own page with the sender, the pupils, the amounts and references.
#include <gtest/gtest.h>

#include "framework/tools.h"
#include "ledrin/direct_debits/sepa/run_letters.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace qor::ledrin::direct_debits;
using qor::Currency;

namespace {

// The parsed value is dereferenced at once, so only literals that Currency::parse accepts may be
// passed.
Currency eur(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// Builds one debtor line in which only the number, the name and the three amounts vary. Account,
// mandate and address are filled with fixed or derived values, so a test can look for them in the
// letter without setting them itself.
run::TLigneDebiteur ligne(const char* numero, const char* nom, const char* aPrelever, const char* echeancier,
                          const char* aRembourser = "0") {
    run::TLigneDebiteur l;
    // The first five characters give the numeric id: "00011A" is cut to "00011" and becomes 11.
    // That id reaches the pupils callback, which is why the refund test looks for "ELEVE 11". A
    // number with a letter among its first five characters would give 0.
    l.debiteurId = QString::fromLatin1(numero).left(5).toLongLong();
    l.numero = QString::fromLatin1(numero);
    l.nom = QString::fromLatin1(nom);
    l.prenom = QStringLiteral("Jean");
    l.aPrelever = eur(aPrelever);
    l.echeancier = eur(echeancier);
    l.aRembourser = eur(aRembourser);
    l.titulaire = l.nom + QStringLiteral(" JEAN");
    l.iban = QStringLiteral("FR7630001007941234567890185");
    l.bic = QStringLiteral("BDFEFRPPCCT");
    // Derived from the number, so each letter can be tied to its debtor: "00011A" gives
    // "RUM-00011A".
    l.rum = QStringLiteral("RUM-") + l.numero;
    l.adresse1 = QStringLiteral("1 RUE DE PARIS");
    l.codePostal = QStringLiteral("75001");
    l.ville = QStringLiteral("PARIS");
    return l;
}

class Lettres : public ::testing::Test {
  protected:
    Lettres() {
        plan.etab.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
        plan.etab.ics = QStringLiteral("FR19ZZZ654321");
        // The two dates differ on purpose in their effect: the refund letter must print the due
        // date, 10/06/2018, and the information letter the settlement date, 20/06/2018. With equal
        // dates the tests could not tell which one was printed.
        plan.echeance = QDate(2018, 6, 10);
        plan.reglement = QDate(2018, 6, 20);
        // Filled by position, so the order must follow the fields of ExpediteurLettres. The two
        // empty strings are the second address line and the fax, left out to exercise the sender
        // block.
        x = {QStringLiteral("AGENCE COMPTABLE PARIS"), QStringLiteral("3 rue Voltaire"), QString(), QStringLiteral("75011"),
             QStringLiteral("PARIS"), QStringLiteral("0143000000"), QString(), QStringLiteral("ac@ac-paris.fr"),
             QStringLiteral("M. DURAND")};
    }
    sepa::PlanPrelevement plan;
    sepa::ExpediteurLettres x;
    sepa::ElevesDebiteur eleves = [](std::int64_t d) { return QStringLiteral("ELEVE %1 : Demi-pensionnaire").arg(d); };
};

TEST_F(Lettres, TheSenderBlockLeavesOutWhatIsUnknown) {
    // The empty address line must leave no blank line, and the missing fax neither a label nor a
    // comma after the telephone.
    EXPECT_EQ(x.Bloc(), QString::fromUtf8("Agence Comptable :\nAGENCE COMPTABLE PARIS\n3 rue Voltaire\n75011 PARIS\nTél : 0143000000\n"
                                          "Mail : ac@ac-paris.fr"));
    // With a fax the number joins the telephone's line, and without an e-mail the "Mail" line
    // goes, so the block must now end on the fax.
    x.fax = QStringLiteral("0143000001");
    x.email.clear();
    EXPECT_TRUE(x.Bloc().endsWith(QString::fromUtf8("Tél : 0143000000, Télécopie : 0143000001")));
}

TEST_F(Lettres, ARefundLetterForEachAmountToRefund) {
    // Only 12.5 earns a letter. 0.004 is not zero as a Currency, so this line fails if the amount
    // is tested before it is rounded.
    plan.nonPreleves = {ligne("00011A", "MARTIN", "0", "30", "12.5"), ligne("00012B", "PETIT", "0", "30", "0"),
                        ligne("00013C", "DURAND", "0", "30", "0.004")};  // rounds to 0
    auto r = sepa::CreerLettresRemboursement(x, plan, QDate(2018, 6, 15), eleves);
    ASSERT_TRUE(r);
    const QStringList pages = debits_test::PagesPdf(*r);
    ASSERT_EQ(pages.size(), 1) << pages.join(QStringLiteral("\n----\n")).toStdString();
    // Runs of spaces and line breaks become single spaces, so a sentence wrapped in the PDF still
    // matches.
    const QString p = pages[0].simplified();
    for (const QString& attendu :
         {QStringLiteral("Agence Comptable :"), QStringLiteral("Etablissement de scolarisation : COLLEGE VOLTAIRE"),
          QStringLiteral("MARTIN Jean"), QStringLiteral("A PARIS, le 15/06/2018"), QStringLiteral("ELEVE 11 : Demi-pensionnaire"),
          QStringLiteral("remboursement d'une somme de ") + qor::MontantToStr(eur("12.5")) + QStringLiteral(" euros"),
          QString::fromUtf8("d'hébergement au 10/06/2018."), QStringLiteral("IBAN : FR76 3000 1007 9412 3456 7890 185"),
          QStringLiteral("ICS : FR19ZZZ654321"), QStringLiteral("RUM : RUM-00011A"), QStringLiteral("L'Agent Comptable M. DURAND")})
        EXPECT_TRUE(p.contains(attendu)) << attendu.toStdString() << "\n" << p.toStdString();
    // With MARTIN gone, only the amounts 0 and 0.004 remain, and the result must be empty rather
    // than a document without letters.
    plan.nonPreleves.erase(plan.nonPreleves.begin());
    EXPECT_FALSE(sepa::CreerLettresRemboursement(x, plan, QDate(2018, 6, 15), eleves));
}

TEST_F(Lettres, AnInformationLetterForEachAmountThatDiffers) {
    // The amount to collect is set against the schedule: 45 against 30 and 10 against 30 each give
    // a letter, whether higher or lower, while 30 against 30 gives none. Hence two pages, in the
    // order of the plan.
    plan.aPrelever = {ligne("00021A", "MARTIN", "45", "30"), ligne("00022B", "PETIT", "30", "30"), ligne("00023C", "DURAND", "10", "30")};
    auto r = sepa::CreerLettresInformation(x, plan, QDate(2018, 6, 15), eleves);
    ASSERT_TRUE(r);
    const QStringList pages = debits_test::PagesPdf(*r);
    ASSERT_EQ(pages.size(), 2) << pages.join(QStringLiteral("\n----\n")).toStdString();
    const QString p = pages[0].simplified();
    EXPECT_TRUE(p.contains(QStringLiteral("MARTIN Jean"))) << p.toStdString();
    EXPECT_TRUE(p.contains(QString::fromUtf8("COLLEGE VOLTAIRE, initialement prévu à ") + qor::MontantToStr(eur("30")) +
                           QString::fromUtf8(" euros dans l'échéancier")))
        << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("sera de ") + qor::MontantToStr(eur("45")) + QStringLiteral(" euros.")));
    EXPECT_TRUE(p.contains(QString::fromUtf8("Ce prélèvement aura lieu le 20/06/2018.")));
    EXPECT_TRUE(p.contains(QStringLiteral("RUM : RUM-00021A")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("DURAND Jean")));
    // All pages are joined, so PETIT's name must appear nowhere, not even on another debtor's
    // letter.
    EXPECT_FALSE(pages.join(QString()).contains(QStringLiteral("PETIT")));
}

}  // namespace
