// The settlement's papers as the accounting officer reads them (pdftotext -layout): the slip of
// settlements to make carried over its pages and split per class, the slip of the file in its
// copies, the SEPA slip's reference, the transfer orders three to a page, the lists by account.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/tools.h"
#include "ledrin/settlement/settlement_reports.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::ledrin::settlement;
using qor::Currency;

namespace {

// SetUp calls this ahead of everything else, because composing and printing the papers needs a Qt
// application object. It can run several times in one process, once for each test started there.
void app() { qor::testing::EnsureApplication("test_settlement_documents"); }

// Builds one payment whose number, payee and reference all derive from `i`, so a test can look for
// a given row: 2 gives "00002", "FOURNISSEUR 02" and "FACT 2". `montant` must be text that
// Currency::parse accepts, as its result is dereferenced at once.
TRgltBRE paiement(int i, int classe, const char* montant) {
    TRgltBRE r;
    r.origine = QStringLiteral("I");
    r.etablissementId = QStringLiteral("0750002B");
    r.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    r.patronymeAbrege = QStringLiteral("CLG VOLTAIRE");
    r.numeroMandat = QString::number(i).rightJustified(5, QLatin1Char('0'));
    // The three class fields get the same value, so the split into slips does not depend on which
    // of them the composing code reads.
    r.classementSurPlace = classe;
    r.classementExterne = classe;
    r.classement = classe;
    r.libelleClassement = QStringLiteral("Classe %1").arg(classe);
    // The number is padded to two digits because the tests search by substring: without the zero,
    // "FOURNISSEUR 1" would also be found in "FOURNISSEUR 10" to "FOURNISSEUR 18".
    r.destinataire = QStringLiteral("FOURNISSEUR %1").arg(i, 2, 10, QLatin1Char('0'));
    r.beneficiaire = r.destinataire;
    // Stored without blanks; the papers are expected to cut it as 10107 00001 99999999999 44, and
    // the report of settlements made to print its first two parts beside the payee and the third
    // after the reference.
    r.rib = QStringLiteral("10107000019999999999944");
    r.domiciliation = QStringLiteral("BANQUE DU NORD");
    r.ville = QStringLiteral("LILLE");
    r.reference = QStringLiteral("FACT %1").arg(i);
    r.montant = *Currency::parse(QString::fromLatin1(montant));
    return r;
}

// A test fills `d` with the payments it needs, ticks the papers it wants in a TChoixDocuments and
// reads the printed text back through pages(). GoogleTest builds a new fixture object for each
// test, so rows added to `d` or a changed zone do not reach the next one.
class Documents : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        // This is a program-wide setting, so it is put back before each test. The expected amounts
        // made by m() go through the same formatting and follow it too.
        qor::DecimalesMonetaires = 2;
        // The default is a zone other than "T", which gives one copy of the slip and one report;
        // the zone "T" case sets its own value.
        d.zone = QLatin1Char('M');
        d.numero = 7;
        d.contexte.etablissementId = QStringLiteral("0750001A");
        d.contexte.patronyme = QStringLiteral("Lycee Hugo");
        d.contexte.patronymeAbrege = QStringLiteral("LYC HUGO");
        d.contexte.libelle = QStringLiteral("TRESOR");
        d.contexte.rib = QStringLiteral("30004 00001 00000000001 12");
        // Left in lower case while the slip is expected to show "IC DU COMPTABLE AB1234", so the
        // change to capitals is covered as well.
        d.contexte.remettant = QStringLiteral("ab1234");
        d.contexte.teneurCodique = QStringLiteral("075000");
        d.contexte.teneurLibelle = QStringLiteral("DRFIP PARIS");
        d.entete.etablissementId = QStringLiteral("0750001A");
        d.entete.patronyme = QStringLiteral("LYCEE HUGO");
        d.entete.academie = QStringLiteral("PARIS");
        d.entete.exercice = 2018;
        // The working date, printed on the slip of settlements to make as "Le 15/06/2018". The
        // date of the bank file is a separate one, the 18th, which tests pass to ResumeFichier.
        d.entete.dateTravail = QDate(2018, 6, 15);
        d.entete.masqueMontant = QStringLiteral("# ##0.00");
    }
    // The pages of the print, or none when nothing printed.
    QStringList pages(const TChoixDocuments& choix) {
        // Kept in a local variable because it holds both the master and the document it prints,
        // and both must live until printToPdf returns.
        TDocumentsReglement docs = ComposerDocumentsReglement(choix, d);
        // With nothing composed there is no master to print with. The empty list then makes the
        // caller's check on the number of pages fail, instead of a null master being dereferenced
        // here.
        if (!docs.maitre) return {};
        // The name is the same at each call, so a test that prints twice overwrites its first PDF
        // and reads back the latest one.
        const QString pdf = dossier.filePath(QStringLiteral("documents.pdf"));
        docs.maitre->printToPdf(*docs.document, pdf);
        QProcess p;
        // With -layout, cells printed side by side stay on one text line in their order, which is
        // what lets a test search for a whole row. The final "-" sends the text to standard
        // output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        // pdftotext ends each page with a form feed, so three pages split into four pieces, the
        // last one empty. The loop below drops such blank pieces from the end; a blank page in the
        // middle would still count.
        QStringList l = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        while (!l.isEmpty() && l.back().trimmed().isEmpty()) l.removeLast();
        return l;
    }
    // Collapses each run of blanks to one and trims the ends, so that column widths do not matter.
    // An expected text holding such runs needs the same treatment before it is compared.
    static QString espaces(QString s) { return s.simplified(); }
    // An amount as the documents print it.
    static QString m(const char* montant) { return espaces(qor::MontantToStr(*Currency::parse(QString::fromLatin1(montant)))); }

    TDonneesDocuments d;
    QTemporaryDir dossier;
};

}  // namespace

TEST_F(Documents, NothingAskedPrintsNothing) {
    // A payment is present, so it is the empty choice, and not a lack of data, that leaves the
    // master null.
    d.fichier.push_back(paiement(1, 6, "10"));
    EXPECT_FALSE(ComposerDocumentsReglement(TChoixDocuments{}, d).maitre);
}

// 16 payments of one class: 15 rows, "A REPORTER" with their sum; then "REPORT" of that sum, the
// 16th row and the slip's total with its closing lines. A second class starts slip 2 at sheet 1.
TEST_F(Documents, SlipToMakeCarriesItsAmountsAndSplitsPerClass) {
    // The last amount differs from the others so that the two sums tell the rows apart: 15 x 100 =
    // 1500 is carried, and 1500 + 1000.50 = 2500.50 is the slip's total.
    for (int i = 1; i <= 16; ++i) d.fichier.push_back(paiement(i, 6, i == 16 ? "1000.50" : "100"));
    // Class 7 has its own sum, 5 + 6 = 11. A total running on from class 6 would show 2511.50 on
    // the third sheet.
    d.fichier.push_back(paiement(17, 7, "5"));
    d.fichier.push_back(paiement(18, 7, "6"));
    TChoixDocuments c;
    c.aEffectuer = true;
    const QStringList p = pages(c);
    // Two sheets for class 6 and one for class 7: the change of class starts a new sheet although
    // the second one holds a single row.
    ASSERT_EQ(p.size(), 3) << p.join(QStringLiteral("\n----\n")).toStdString();
    const QString un = espaces(p[0]), deux = espaces(p[1]), trois = espaces(p[2]);
    EXPECT_TRUE(un.contains(QStringLiteral("FOURNISSEUR 15"))) << un.toStdString();
    EXPECT_FALSE(un.contains(QStringLiteral("FOURNISSEUR 16")));
    EXPECT_TRUE(un.contains(QStringLiteral("A REPORTER ") + m("1500"))) << un.toStdString();
    EXPECT_FALSE(un.contains(QStringLiteral("TOTAL (7)")));
    // The blank after "REPORT" matters: "A REPORTER" contains the same letters and is rightly on
    // this sheet. The first sheet has nothing brought forward, so it must not show a line of zero.
    EXPECT_FALSE(un.contains(QStringLiteral("REPORT ") + m("0")));
    EXPECT_TRUE(un.contains(QString::fromUtf8("N° du Bordereau (1) 1")));
    EXPECT_TRUE(un.contains(QString::fromUtf8("N° du Feuillet (2) 1")));
    // The establishment's id 0750001A is printed in three parts: 075, 0001 and A.
    EXPECT_TRUE(un.contains(QStringLiteral("Ordonnateur : 075 0001 A LYCEE HUGO"))) << un.toStdString();
    EXPECT_TRUE(un.contains(QStringLiteral("10107 00001 99999999999 44")));
    EXPECT_TRUE(deux.contains(QStringLiteral("REPORT ") + m("1500"))) << deux.toStdString();
    EXPECT_TRUE(deux.contains(QString::fromUtf8("N° du Feuillet (2) 2")));
    EXPECT_TRUE(deux.contains(QStringLiteral("FOURNISSEUR 16")));
    EXPECT_TRUE(deux.contains(QStringLiteral("TOTAL (7) ") + m("2500.50"))) << deux.toStdString();
    EXPECT_FALSE(deux.contains(QStringLiteral("A REPORTER")));
    EXPECT_TRUE(deux.contains(QStringLiteral("DESTINATAIRE : TRESOR PUBLIC")));
    EXPECT_TRUE(deux.contains(QStringLiteral("Le 15/06/2018")));
    EXPECT_TRUE(trois.contains(QString::fromUtf8("N° du Bordereau (1) 2"))) << trois.toStdString();
    EXPECT_TRUE(trois.contains(QString::fromUtf8("N° du Feuillet (2) 1")));
    EXPECT_TRUE(trois.contains(QStringLiteral("TOTAL (7) ") + m("11")));
    // Searched without a blank or an amount, so it excludes both "REPORT" and "A REPORTER": a slip
    // that fits on one sheet carries nothing either way.
    EXPECT_FALSE(trois.contains(QStringLiteral("REPORT")));
}

// Zone "T": the slip in its three copies, the line of the medium's number, the report of the
// settlements made twice; elsewhere one copy and one report.
TEST_F(Documents, ZoneTSlipInThreeCopiesAndTwoReports) {
    d.fichier.push_back(paiement(1, 6, "10"));
    d.fichier.push_back(paiement(2, 6, "20.25"));
    // The summary is a list of three texts: the date as dd.MM.yy, the count filled with zeros to 8
    // characters, and the amount filled with zeros to 17. Here the two payments add up to 10 +
    // 20.25 = 30.25.
    d.resume = ResumeFichier(QDate(2018, 6, 18), 2, *Currency::parse(QStringLiteral("30.25")));
    EXPECT_EQ(d.resume.mid(0, 2), (QStringList{"18.06.18", "00000002"}));
    EXPECT_EQ(d.resume[2], qor::MontantToStr(*Currency::parse(QStringLiteral("30.25"))).rightJustified(17, QLatin1Char('0')));
    TChoixDocuments c;
    c.bordereau = true;
    // `volets` lists the mention expected on each copy, in page order. An empty list stands for a
    // single copy without such a mention, not for no copy.
    struct Cas {
        char zone;
        QStringList volets;
        int rapports;
    } cas[] = {{'T', {"A CONSERVER PAR LE T.P.G.", "RECU DEFINITIF", "RECU PROVISOIRE"}, 2}, {'M', {}, 1}};
    for (const Cas& k : cas) {
        d.zone = QLatin1Char(k.zone);
        const QStringList p = pages(c);
        const int copies = k.volets.isEmpty() ? 1 : static_cast<int>(k.volets.size());
        // The copies of the slip come first, then the reports: 3 + 2 = 5 pages in zone "T" and 1 +
        // 1 = 2 in zone "M".
        ASSERT_EQ(p.size(), copies + k.rapports) << k.zone;
        for (int i = 0; i < copies; ++i) {
            const QString s = espaces(p[i]);
            EXPECT_TRUE(s.contains(QStringLiteral("BORDEREAU D'ACCOMPAGNEMENT DE SUPPORT MAGNETIQUE"))) << s.toStdString();
            EXPECT_TRUE(s.contains(QStringLiteral("20 00000002 18.06.18 ") + d.resume[2])) << s.toStdString();
            EXPECT_TRUE(s.contains(QStringLiteral("IC DU COMPTABLE AB1234")));
            EXPECT_EQ(s.contains(QStringLiteral("NUMERO DU SUPPORT MAGNETIQUE")), k.zone == 'T');
            if (!k.volets.isEmpty()) {
                EXPECT_TRUE(s.contains(k.volets[i])) << k.volets[i].toStdString();
            }
        }
        for (int i = copies; i < p.size(); ++i) {
            const QString s = espaces(p[i]);
            EXPECT_TRUE(s.contains(QStringLiteral("BORDEREAU DES REGLEMENTS EFFECTUES"))) << s.toStdString();
            EXPECT_TRUE(s.contains(QStringLiteral("* Bordereau TG")));
            // The payee, its bank and branch codes, the amount, then the correspondence.
            EXPECT_TRUE(s.contains(QStringLiteral("FOURNISSEUR 02 10107 00001 ") + m("20.25") + QStringLiteral(" FACT 2 99999999999")))
                << s.toStdString();
            EXPECT_TRUE(s.contains(QStringLiteral("** Total ** ") + m("30.25"))) << s.toStdString();
            // The labels number the reports alone, without the slips before them: in zone "T" the
            // pages at indexes 3 and 4 are labelled 1 and 2.
            EXPECT_TRUE(s.contains(QString::fromUtf8("Page n° %1").arg(i - copies + 1))) << "the labels run on";
        }
    }
}

// The SEPA slip's reference ends with the settlement's last three digits.
TEST_F(Documents, SepaSlipReferenceTakesThreeDigits) {
    // In this form the rows come from `virements`; `fichier` stays empty and the papers still
    // print.
    d.sepa = true;
    TLigneVirement v;
    v.raisonDest = QStringLiteral("FOURNISSEUR 01");
    v.montant = *Currency::parse(QStringLiteral("12.5"));
    v.ibanDest = QStringLiteral("FR7630004000010000000000112");
    v.tp = QLatin1Char('I');
    d.virements.push_back(v);
    d.resume = ResumeFichier(QDate(2018, 6, 18), 1, v.montant);
    TChoixDocuments c;
    c.bordereau = true;
    // The two numbers cover both sides of the three-digit rule: 1234 is cut to "234" and 7 is
    // filled to "007".
    for (const auto& [numero, attendu] : std::vector<std::pair<int, const char*>>{{1234, "234"}, {7, "007"}}) {
        d.numero = numero;
        const QStringList p = pages(c);
        ASSERT_EQ(p.size(), 2);
        const QString s = espaces(p[0]);
        // 075000 is the account holder's `teneurCodique` and 0750001A the establishment's id;
        // between the two rounds only the last part changes.
        EXPECT_TRUE(s.contains(QStringLiteral("REFERENCE DE LA REMISE : 1D075000-QOR18-0750001A-") +
                               QString::fromLatin1(attendu)))
            << s.toStdString();
        EXPECT_TRUE(s.contains(QStringLiteral("SCT 00000001 18.06.18")));
        // The IBAN is printed in groups of four, so its 27 characters end with a group of three,
        // "112".
        EXPECT_TRUE(espaces(p[1]).contains(QStringLiteral("FR76 3000 4000 0100 0000 0000 112"))) << p[1].toStdString();
    }
}

// Four orders: three on the first page, the fourth alone; the amount filled with '*'.
TEST_F(Documents, TransferOrdersThreeToAPage) {
    for (int i = 1; i <= 4; ++i) d.fichier.push_back(paiement(i, 6, "1234.5"));
    TChoixDocuments c;
    c.ordres = true;
    const QStringList p = pages(c);
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].count(QStringLiteral("ORDRE DE VIREMENT")), 3);
    EXPECT_EQ(p[1].count(QStringLiteral("ORDRE DE VIREMENT")), 1);
    const QString montant = qor::MontantToStr(*Currency::parse(QStringLiteral("1234.5")));
    // The amount is filled on the left to 24 characters. Building the expected text from
    // MontantToStr leaves the choice of separators to that function.
    EXPECT_TRUE(espaces(p[0]).contains(espaces(montant.rightJustified(24, QLatin1Char('*'))))) << p[0].toStdString();
    EXPECT_TRUE(espaces(p[0]).contains(QStringLiteral("10107 00001 99999999999 44")));
    EXPECT_TRUE(espaces(p[0]).contains(QStringLiteral("Dépt 075 N° mandat 00001"))) << p[0].toStdString();
}

// A list abroad: per account and establishment totals, then the general one.
TEST_F(Documents, ListAbroadTotalsPerAccountAndEstablishment) {
    const auto ligne = [](const char* etab, int compte, const char* numero, const char* montant) {
        TLigneListe l;
        l.etablissementId = QString::fromLatin1(etab);
        l.patronyme = QStringLiteral("ETAB ") + l.etablissementId;
        l.compteId = compte;
        l.compteNumero = QString::fromLatin1(numero);
        l.compteLibelle = QStringLiteral("Compte ") + l.compteNumero;
        l.reference = QStringLiteral("REF");
        l.montant = *Currency::parse(QString::fromLatin1(montant));
        l.beneficiaire = QStringLiteral("BENEF");
        l.destinataire = QStringLiteral("DEST");
        l.iban = QStringLiteral("DE89370400440532013000");
        return l;
    };
    // Number 5151 appears under two account ids, 1 and 3, one in each establishment. The expected
    // totals, 10 + 5 = 15 for the first and 100 for 0750002B, show that accounts sharing a number
    // are not merged across establishments; the general total is 16 + 100 = 116.
    d.etranger = {ligne("0750001A", 1, "5151", "10"), ligne("0750001A", 1, "5151", "5"),
                  ligne("0750001A", 2, "5152", "1"), ligne("0750002B", 3, "5151", "100")};
    TChoixDocuments c;
    c.etranger = true;
    const QStringList p = pages(c);
    ASSERT_EQ(p.size(), 1);
    const QString s = espaces(p[0]);
    EXPECT_TRUE(s.contains(QStringLiteral("REGLEMENTS A L'ETRANGER"))) << s.toStdString();
    for (const QString& attendu : {QStringLiteral("Total compte 5151 ") + m("15"), QStringLiteral("Total compte 5152 ") + m("1"),
                                   QString::fromUtf8("Total établissement 0750001A ") + m("16"),
                                   QString::fromUtf8("Total établissement 0750002B ") + m("100"),
                                   QString::fromUtf8("Total général ") + m("116"),
                                   QStringLiteral("DE89 3704 0044 0532 0130 00")})
        EXPECT_TRUE(s.contains(attendu)) << attendu.toStdString() << "\n" << s.toStdString();
}

// The report of settlements made: an internal payment names its establishment, an outside one its
// second reference instead.
TEST_F(Documents, ReportShowsEstablishmentOrSecondReference) {
    TRgltBRE interne = paiement(1, 6, "10"), externe = paiement(2, 98, "20");
    externe.origine = QStringLiteral("E");
    // The name is filled in so that its absence from the report proves it is left out, rather than
    // simply missing from the data.
    externe.patronyme = QStringLiteral("LYCEE EXTERNE");
    externe.reference2 = QStringLiteral("TRIMESTRE 3");
    d.fichier = {interne, externe};
    TChoixDocuments c;
    c.bordereau = true;
    const QStringList p = pages(c);
    ASSERT_EQ(p.size(), 2);
    const QString s = espaces(p[1]);
    EXPECT_TRUE(s.contains(QStringLiteral("COLLEGE VOLTAIRE"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("TRIMESTRE 3")));
    EXPECT_FALSE(s.contains(QStringLiteral("LYCEE EXTERNE")));
}

// The SEPA form of the same report: the outside payment's first reference, then its second one on
// the correspondence line, where an internal payment names its establishment.
TEST_F(Documents, SepaReportShowsEstablishmentOrSecondReference) {
    d.sepa = true;
    const auto virement = [](QChar tp, const char* raison, const QString& reference, const char* reference2) {
        TLigneVirement v;
        v.tp = tp;
        v.raisonDest = QString::fromLatin1(raison);
        v.montant = *Currency::parse(QStringLiteral("10"));
        v.ibanDest = QStringLiteral("FR7630004000010000000000112");
        v.patronyme = tp == QLatin1Char('E') ? QStringLiteral("LYCEE EXTERNE") : QStringLiteral("COLLEGE VOLTAIRE");
        v.reference = reference;
        v.reference2 = QString::fromLatin1(reference2);
        return v;
    };
    // The references come in as fixed-width fields of 30 characters, the outside one as two fields
    // joined by a dash, 61 in all. The report must cut out the first part, "BOURSE", and show the
    // second under it.
    d.virements = {virement(QLatin1Char('I'), "FOURNISSEUR 01", QStringLiteral("MANDAT 12").leftJustified(30), ""),
                   virement(QLatin1Char('E'), "BOURSE MARTIN",
                            QStringLiteral("BOURSE").leftJustified(30) + QLatin1Char('-') +
                                QStringLiteral("TRIMESTRE 3").leftJustified(30),
                            "TRIMESTRE 3")};
    d.resume = ResumeFichier(QDate(2018, 6, 18), 2, *Currency::parse(QStringLiteral("20")));
    TChoixDocuments c;
    c.bordereau = true;
    const QStringList p = pages(c);
    ASSERT_EQ(p.size(), 2);
    const QString s = espaces(p[1]);
    // Row by row: reference, IBAN, then the correspondence under the reference.
    const QString iban = QStringLiteral(" FR76 3000 4000 0100 0000 0000 112 ");
    EXPECT_TRUE(s.contains(QStringLiteral("MANDAT 12") + iban + QStringLiteral("COLLEGE VOLTAIRE"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("BOURSE") + iban + QStringLiteral("TRIMESTRE 3 "))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("LYCEE EXTERNE")));
}

// The Treasury cheques' report and the list not Treasury: their titles, rows and totals.
TEST_F(Documents, ChequesAndNotTreasuryLists) {
    TLigneListe l;
    l.etablissementId = QStringLiteral("0750002B");
    l.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    l.origine = QStringLiteral("I");
    l.compteId = 1;
    l.compteNumero = QStringLiteral("5159");
    l.reference = QStringLiteral("FACT 9");
    l.destinataire = QStringLiteral("CANTINE");
    l.beneficiaire = QStringLiteral("CANTINE");
    l.montant = *Currency::parse(QStringLiteral("40.10"));
    l.iban = QStringLiteral("FR7630006000011234567890189");
    // The same line twice, so the total must be 2 x 40.10 = 80.20, while the other list has it
    // once and must show 40.10.
    d.cheques = {l, l};
    d.nonTresor = {l};
    struct Cas {
        TChoixDocuments choix;
        QStringList attendus;
    };
    TChoixDocuments cheques, nonTresor;
    cheques.cheques = true;
    nonTresor.nonTresor = true;
    // The cases hold copies of the two choices, so `cheques` can be changed and reused after the
    // loop.
    const Cas cas[] = {{cheques,
                        {QStringLiteral("BORDEREAU DES REGLEMENTS EFFECTUES"), QString::fromUtf8("* Bordereau Chèques Trésor"),
                         QStringLiteral("CANTINE ") + m("40.10") + QStringLiteral(" FACT 9"),
                         QStringLiteral("FR76 3000 6000 0112 3456 7890 189"), QStringLiteral("** Total ** ") + m("80.20")}},
                       {nonTresor,
                        {QStringLiteral("REGLEMENTS NON TRESOR"), QStringLiteral("Total compte 5159 ") + m("40.10"),
                         QStringLiteral("FACT 9 ") + m("40.10") + QStringLiteral(" CANTINE CANTINE"),
                         QString::fromUtf8("Total général ") + m("40.10")}}};
    for (const Cas& c : cas) {
        const QStringList p = pages(c.choix);
        ASSERT_EQ(p.size(), 1);
        const QString s = espaces(p[0]);
        for (const QString& a : c.attendus) EXPECT_TRUE(s.contains(a)) << a.toStdString() << "\n" << s.toStdString();
    }
    // With the slip of other payments after the cheques, its page label goes on from theirs.
    TAutrePaiement a;
    a.beneficiaire = QStringLiteral("REGIE");
    a.montant = l.montant;
    // Set only now, after the loop has checked the cheques printed alone on one page.
    d.autres = {a};
    cheques.autres = true;
    const QStringList p = pages(cheques);
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(espaces(p[1]).contains(QStringLiteral("BORDEREAU DES AUTRES PAIEMENTS")));
    EXPECT_TRUE(espaces(p[1]).contains(QString::fromUtf8("Page n° 2"))) << p[1].toStdString();
    // A list printed after them goes on from their pages too.
    cheques.autres = false;
    cheques.nonTresor = true;
    const QStringList q = pages(cheques);
    ASSERT_EQ(q.size(), 2);
    EXPECT_TRUE(espaces(q[1]).contains(QStringLiteral("REGLEMENTS NON TRESOR")));
    EXPECT_TRUE(espaces(q[1]).contains(QString::fromUtf8("Page n° 2"))) << q[1].toStdString();
    // Checks the negative too: a list that restarted its own numbering would show "Page n° 1"
    // here.
    EXPECT_FALSE(espaces(q[1]).contains(QString::fromUtf8("Page n° 1"))) << q[1].toStdString();
}
