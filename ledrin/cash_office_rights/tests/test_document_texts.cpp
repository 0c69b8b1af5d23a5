// The texts of the official documents: the variants of the creation decisions' articles, the
// accreditation's holder line, the discharge certificate's régisseur, and the whole documents of a
// saved authorisation printed into a PDF and read back by pdftotext.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "ledrin/cash_office_rights/documents/authorisation_sheet.h"
#include "ledrin/cash_office_rights/documents/document_requests.h"
#include "ledrin/cash_office_rights/documents/document_texts.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"
#include "platform/report/report.h"

using namespace habilitations_test;

namespace {

// Expected fragments reach the tests as plain char pointers, from tables and loops, so they are
// decoded at run time. The accents are UTF-8 in this source; a Latin-1 conversion would turn each
// accented letter into two characters and the comparisons would fail.
QString L(const char* s) { return QString::fromUtf8(s); }

// The static local builds one application on the first call, and later calls return the same
// object, since a process may hold only one. argc and argv are static too, because Qt keeps
// referring to them for as long as the application lives.
QGuiApplication& application() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    // Must be set before the constructor on the next line, which picks the platform plugin;
    // offscreen lets the PDF tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication a(argc, argv);
    return a;
}

// Starting data that each test then alters. One receipt nature against two accounts makes the
// decision list its natures, while one expense nature against one account counts as all of them.
// No deputy, deposit account, closing date, surety or indemnity is filled in here, so a test adds
// just what its variant needs.
DonneesDocuments Base(const QString& type) {
    DonneesDocuments d;
    d.type = type;
    d.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    d.ville = QStringLiteral("PARIS");
    d.chef = QStringLiteral("M. LE PRINCIPAL");
    d.comptable = QStringLiteral("MME AGENT");
    d.regisseur = QStringLiteral("DUPONT");
    d.naturesRecettes = {QStringLiteral("Repas")};
    d.comptesRecettes = 2;
    d.naturesDepenses = {{QStringLiteral("Fournitures"), Currency::fromUnits(50)}};
    d.comptesDepenses = 1;
    d.encaisseMax = Currency::fromUnits(500);
    d.avance = Currency::fromUnits(600);
    return d;
}

// Flattens one document into a single string, each section's title before its lines. The newline
// join lets a fragment span two lines, as "produits suivants :\n - Repas" does, and lets titles be
// searched as well. The date is fixed, so the text does not depend on the day of the run.
QString Texte(const DonneesDocuments& d, int document, bool sepa = false) {
    const auto s = SectionsDocuments(d, {document}, QDate(2018, 6, 15), sepa);
    QStringList tout;
    for (const auto& x : s) tout << x.titre << x.lignes;
    return tout.join(QLatin1Char('\n'));
}

// One variant of a creation decision: the inputs that choose its articles, the fragments it must
// contain and those that would betray the wrong variant.
struct CasDecision {
    const char* nom;
    QString type;
    // 365 means permanent and 364 is already temporary. The two counts are compared with each
    // other: 1 nature for 2 accounts is listed by name, 2 for 2 is replaced by a reference to the
    // article of the decree.
    int duree, naturesRecettes, comptesRecettes;
    bool depot;
    // Matched as exact substrings, so the double spaces, trailing spaces and odd punctuation in
    // the table belong to the expected text and must not be tidied.
    std::vector<const char*> present, absent;
};

// Article numbers shift with the variant, which is why the table checks the last one. A permanent
// receipts decision ends its numbering at Article 9 with the indemnity and a permanent mixed one
// at Article 12; the temporary ones lose that article together with footnote (1).
TEST(TextesDocuments, CreationDecisionsChooseTheirArticles) {
    // The deposit ceiling is expected in two pieces, "fixé à 1" and "500.00. ", so that the
    // thousands separator of 1500 is left open.
    const std::vector<CasDecision> cas = {
        {"receipts, natures listed, permanent, no deposit account", QStringLiteral("RR"), 365, 1, 2, false,
         {"Article 1 - Il est institué auprès du COLLEGE VOLTAIRE une régie de recettes permanente pour  l'encaissement "
          "des produits suivants : ",
          " - Repas", "Article 2 - Le régisseur n'est pas autorisé à détenir un compte de dépôt",
          "Article 9 - Le régisseur percevra l'indemnité", "(1) Décret n° 2014-513", "Annexe jointe : document d'habilitation",
          "Vu l'arrêté du 11 octobre 1993, modifié, habilitant les chefs d'établissements publics locaux d'enseignement à "
          "instituer des régies de recettes et des régies d'avances, "},
         {"L'avoir maximum", "mentionnés à l'article"}},
        {"receipts, every account a nature, temporary, deposit account", QStringLiteral("RR"), 364, 2, 2, true,
         {"une régie de recettes temporaire dont l'objet et les dates sont fixés dans l'annexe jointe pour  l'encaissement "
          "des produits mentionnés à l'article de l'arrêté du 11 octobre 1993, modifié,.",
          "Article 2 - Le régisseur est autorisé à détenir un compte de dépôt de fonds (DFT) ouvert au Trésor.",
          "L'avoir maximum sur ce compte est fixé à 1", "500.00. "},
         {"Article 9", "(1) Décret", " - Repas"}},
        {"advances, listed natures", QStringLiteral("RA"), 365, 1, 2, false,
         {"DECISION PORTANT INSTITUTION D'UNE VAVUV D'AVANCES", "Fournitures - 50.00",
          "Le montant de l'avance est fixé à 600.00.", "Article 9 - ",
          "des régies de recettes et des régies d'avances \n"},
         {"Article 10"}},
        {"mixed, deposit account, permanent", QStringLiteral("RRA"), 365, 1, 1, true,
         {"TITRE PREMIER", "pour l'encaissement des produits mentionnés", "TITRE III",
          "Article 7 - Le régisseur est autorisé à détenir un compte de dépôt de fonds (DFT) ouvert au Trésor avec carte "
          "bancaire.",
          "Article 12 - Le régisseur percevra l'indemnité"},
         {"Article 13"}},
        {"mixed, no deposit account, temporary", QStringLiteral("RRA"), 30, 1, 2, false,
         {"Article 7 - Le régisseur n'est pas autorisé", "produits suivants :\n - Repas"},
         {"Article 12", "(1) Décret"}},
    };
    for (const auto& c : cas) {
        DonneesDocuments d = Base(c.type);
        d.duree = c.duree;
        d.naturesRecettes.clear();
        // The list is rebuilt to the wanted count: 1 gives Repas, 2 gives Repas and Ventes.
        for (int i = 0; i < c.naturesRecettes; ++i) d.naturesRecettes << (i ? QStringLiteral("Ventes") : QStringLiteral("Repas"));
        d.comptesRecettes = c.comptesRecettes;
        // Base has one expense nature for one account, which would count as all of them. A second
        // account makes the nature appear by name with its limit, "Fournitures - 50.00".
        if (c.type == QLatin1String("RA")) d.comptesDepenses = 2;
        d.avecCompteDepot = c.depot;
        // Set in each case, even without a deposit account, so the first case also proves that a
        // ceiling left in the data is not printed when avecCompteDepot is false.
        d.depotMax = Currency::fromUnits(1500);
        // The decision has its own document number for each type: 10 for receipts, 11 for
        // advances, 12 for mixed.
        const QString t = Texte(d, c.type == QLatin1String("RR") ? 10 : c.type == QLatin1String("RA") ? 11 : 12);
        for (const char* p : c.present) EXPECT_TRUE(t.contains(L(p))) << c.nom << ": missing " << p << "\n" << t.toStdString();
        for (const char* a : c.absent) EXPECT_FALSE(t.contains(L(a))) << c.nom << ": unexpected " << a;
    }
}

TEST(TextesDocuments, AccreditationHolderLineAndDeputySection) {
    DonneesDocuments d = Base(QStringLiteral("RR"));
    d.teneurDepot = QStringLiteral("CCPCENTRE DE PARIS");
    d.ccpTresor = QStringLiteral("C");
    d.rib = QStringLiteral("30041 00001 1234567A020 68");
    d.bic = QStringLiteral("PSSTFRPPPAR");
    d.iban = QStringLiteral("FR7630041000011234567A02068");
    // With ccpTresor at C the leading "CCP" of the stored holder is dropped and the rest follows
    // "auprès du"; with T, further down, the name is kept whole after "auprès de la".
    EXPECT_TRUE(Texte(d, 40).contains(L("auprès du CENTRE DE PARIS")));
    EXPECT_EQ(SectionsDocuments(d, {40}, {}, false).size(), 1u);  // no deputy: one section
    d.ccpTresor = QStringLiteral("T");
    d.teneurDepot = QStringLiteral("DRFIP DE PARIS");
    // Naming a deputy is what adds the second section; the same document had a single one above.
    d.suppleant = QStringLiteral("MARTIN");
    const auto s = SectionsDocuments(d, {40}, QDate(2018, 6, 15), true);
    // Fatal on purpose, because s[1] is read below.
    ASSERT_EQ(s.size(), 2u);
    // Here contains() is called on a string list and matches whole lines, unlike the substring
    // search on Texte. Indentation and the closing full stop therefore have to be exact.
    EXPECT_TRUE(s[0].lignes.contains(L("auprès de la DRFIP DE PARIS")));
    EXPECT_TRUE(s[0].lignes.contains(QStringLiteral("          BIC   PSSTFRPPPAR.")));
    // The stored 27 characters are printed as six groups of four and a last one of three.
    EXPECT_TRUE(s[0].lignes.contains(QStringLiteral("          IBAN  FR76 3004 1000 0112 3456 7A02 068.")));
    EXPECT_TRUE(s[1].lignes.contains(L("MARTIN, régisseur suppléant de recettes de DUPONT")));
    // The IBAN is still in the data; only the SEPA flag decides whether it is printed.
    EXPECT_FALSE(Texte(d, 40, false).contains(QStringLiteral("IBAN")));
    // Without SEPA the RIB in its four groups however it was stored; abroad as stored.
    d.rib = QStringLiteral("30041000011234567A02068");
    // The 23 characters stored without spaces are cut into 5, 5, 11 and 2, giving the same groups
    // as the spaced form.
    EXPECT_TRUE(SectionsDocuments(d, {40}, {}, false, QLatin1Char('M'))[0].lignes.contains(
        QStringLiteral("          30041 00001 1234567A020 68.")));
    // With E the value goes out uncut, with only the indentation and the closing full stop around
    // it.
    d.rib = QStringLiteral("DE89370400440532013000");
    EXPECT_TRUE(SectionsDocuments(d, {40}, {}, false, QLatin1Char('E'))[0].lignes.contains(
        QStringLiteral("          DE89370400440532013000.")));
}

// The Treasury-account request ends with its signature block: the town and the working date, the
// head of the establishment, then the accountant's visa.
TEST(TextesDocuments, TreasuryRequestEndsWithItsSignatureBlock) {
    DonneesDocuments d = Base(QStringLiteral("RR"));
    d.ville = QStringLiteral("PARIS");
    d.chef = QStringLiteral("M. LE PROVISEUR");
    d.comptable = QStringLiteral("MME LA COMPTABLE");
    const QStringList l = SectionsDocuments(d, {21}, QDate(2018, 6, 15), false)[0].lignes;
    // Guards the tail taken next, whose start index would be negative on a shorter section.
    ASSERT_GE(l.size(), 5);
    // Comparing the last five lines as a list fixes their order and also proves that nothing
    // follows the accountant's name.
    EXPECT_EQ(l.mid(l.size() - 5), (QStringList{L("Fait à PARIS le 15/06/2018"), L("le Chef d'établissement"),
                                                QStringLiteral("M. LE PROVISEUR"), L("Visa de l'Agent comptable"),
                                                QStringLiteral("MME LA COMPTABLE")}));
}

// The closing date decides who is discharged. Without one, the predecessor is named with the
// transfer date; once it is set, the current régisseur and the closing date take over, although
// the predecessor's data is still there.
TEST(TextesDocuments, DischargeNamesTheClosedOrTheOutgoingRegisseur) {
    DonneesDocuments d = Base(QStringLiteral("RA"));
    d.precedent = QStringLiteral("ANCIEN");
    d.dateMutation = QDate(2018, 3, 1);
    EXPECT_TRUE(Texte(d, 80).contains(L("ANCIEN régisseur d'avances")));
    EXPECT_TRUE(Texte(d, 80).contains(L("du 01/03/2018.")));
    d.dateCloture = QDate(2018, 6, 30);
    EXPECT_TRUE(Texte(d, 80).contains(L("DUPONT régisseur d'avances")));
    EXPECT_TRUE(Texte(d, 80).contains(L("du 30/06/2018.")));
    // The appointment numbers its articles from what the authorisation has.
    d.caution = Currency::fromUnits(300);
    // The surety takes Article 2 and the indemnity Article 3, which pushes the article on the
    // régisseur and deputies to 4.
    d.indemnite = Currency::fromUnits(110);
    const QString n = Texte(d, 30);
    EXPECT_TRUE(n.contains(L("Article 2 - M. ou Mme DUPONT est astreint à constituer un cautionnement d'un montant de 300.00.")));
    EXPECT_TRUE(n.contains(L("Article 3 - M. ou Mme DUPONT percevra une indemnité")));
    EXPECT_TRUE(n.contains(L("Article 4 - Les régisseur et suppléant(s)")));
}

using DocumentsImprimes = HabilitationsBase;

// Follows the whole path: an authorisation is saved, read back as document data, turned into
// sections, printed to PDF and searched as text. The early checks on d separate a loading error
// from a layout error.
TEST_F(DocumentsImprimes, SavedAuthorisationPrintsItsElevenKindsOfSection) {
    application();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ IMPRIME"));
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    TdmDocumentsVavuv docs(*a.dm, Contexte());
    DonneesDocuments d = docs.Donnees(h->ID().toLongLong());
    EXPECT_EQ(d.type, "RRA");
    EXPECT_EQ(d.regisseur, "ZZ IMPRIME");
    EXPECT_EQ(d.naturesRecettes, QStringList{QStringLiteral("Prestations")});
    EXPECT_EQ(d.comptesRecettes, 1);
    const auto sections = SectionsDocuments(d, {12, 21, 30, 40, 50, 70, 71, 80}, QDate(2018, 6, 15), false);
    // Eight documents are asked for and number 40 yields two sections, hence 9.
    EXPECT_EQ(sections.size(), 9u);  // the deputy has his own accreditation
    // The accreditation is given by the accountant of the establishment's agency, for the establishment.
    const QString agence = habilitations_test::Texte(QStringLiteral("SELECT AG.PATRONYME FROM ETABLISSEMENTS E JOIN ETABLISSEMENTS AG ON "
                                                "AG.ETABLISSEMENT_ID = E.AGENCE_ID WHERE E.ETABLISSEMENT_ID = '%1'").arg(kEtab)).trimmed();
    ASSERT_FALSE(agence.isEmpty());
    // If both names were equal, the check of the accreditation's first two lines could not tell
    // the agency from the establishment.
    ASSERT_NE(agence, d.patronyme);
    EXPECT_EQ(d.nomAgence, agence);
    for (const auto& s : sections) {
        // Both sections of document 40, the holder's and the deputy's, go through the check below.
        if (s.document != 40) continue;
        EXPECT_EQ(s.lignes.mid(0, 2), (QStringList{L("L'Agent comptable du %1 ").arg(agence), L("Agent comptable du %1").arg(d.patronyme)}));
    }
    // The directory and the PDF in it are deleted when this object goes out of scope, so the file
    // has to be read within the test.
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("docs.pdf"));
    auto r = RapportDocuments(d, sections);
    r->printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Also false when pdftotext cannot be started, so the test needs that program on the path. The
    // limit is 30 seconds.
    ASSERT_TRUE(p.waitForFinished(30000));
    // Runs of whitespace, line breaks and page breaks become one space, so a phrase wrapped by the
    // layout is still found. The expected phrases must therefore use single spaces.
    const QString t = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    for (const char* attendu : {"D'UNE VAVUV DE RECETTES ET D'AVANCES", "COLLEGE DES REGIES", "TITRE III",
                                "Article 12 - Le régisseur percevra", "OBJET : Ouverture d'un compte courant Trésor",
                                "ACTE DE NOMINATION D'UN REGISSEUR ET SUPPLEANT(S)", "Visa de l'Agent comptable", "régisseur suppléant de recettes et d'avances",
                                "RELATIVE A LA FIXATION DU CAUTIONNEMENT", "ATTESTATION ADMINISTRATIVE", "Clôture de régie"})
        EXPECT_TRUE(t.contains(L(attendu))) << attendu;
}

}  // namespace

namespace {

// A creation decision long enough for two pages: its second page, and only it, says "- Suite -"
// under the address block and title printed again; another document on the same report starts
// without it.
TEST(DocumentsPagination, DecisionFollowingPagesSayContinued) {
    application();
    DonneesDocuments d = Base(QStringLiteral("RR"));
    d.naturesRecettes.clear();
    for (int i = 1; i <= 70; ++i) d.naturesRecettes << QStringLiteral("Nature numero %1").arg(i);
    // 70 natures for 200 accounts are not all of them, so each is listed; equal counts would print
    // the short reference instead and the decision would no longer fill two pages.
    d.comptesRecettes = 200;
    const auto sections = SectionsDocuments(d, {10, 30}, QDate(2018, 6, 15), false);
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("suite.pdf"));
    RapportDocuments(d, sections)->printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // pdftotext closes each page with a form feed, so this gives one entry per page, and the empty
    // piece after the last one is skipped.
    const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Two pages for the decision and one for the appointment; fatal because pages[1] is read
    // below.
    ASSERT_GE(pages.size(), 3);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("- Suite -")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("- Suite -")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("DECISION PORTANT INSTITUTION D'UNE VAVUV DE RECETTES")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Nature numero 70")));
    // Sections are printed in the order requested, so the last page belongs to document 30. It
    // shows that the continuation mark does not carry over from the decision before it.
    const QString derniere = pages.back();
    EXPECT_TRUE(derniere.contains(QStringLiteral("NOMINATION")));
    EXPECT_FALSE(derniere.contains(QStringLiteral("- Suite -")));
}

}  // namespace

namespace {

// Prints a report and returns the text of its pages, whitespace collapsed, for comparison with
// single-spaced phrases.
QStringList Pages(report::Report& r) {
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("fiche.pdf"));
    r.printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A non-fatal check, because the fatal ASSERT macros can only be used in functions returning
    // void.
    EXPECT_TRUE(p.waitForFinished(30000));
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (QString& page : pages) page = page.simplified();
    // Pages holding nothing but whitespace are empty by now; dropping them makes the size a count
    // of pages with text.
    pages.removeAll(QString());
    return pages;
}

TEST(FicheHabilitation, DurationAndPeriodicityTexts) {
    const QDate d(2018, 6, 15);
    // 365 alone selects the permanent wording; the null dates are not printed.
    EXPECT_EQ(TexteDureeFiche(365, {}, {}), "Permanente");
    // The days are the difference between the two dates, not an inclusive count: 15 to 16 June is
    // 1 day, in the singular.
    EXPECT_EQ(TexteDureeFiche(1, d, d.addDays(1)), "Du 15/06/2018 au 16/06/2018 (1 jour)");
    EXPECT_EQ(TexteDureeFiche(30, d, d.addDays(30)), "Du 15/06/2018 au 15/07/2018 (30 jours)");
    EXPECT_EQ(TextePeriodicite(1), "1 Jour");
    EXPECT_EQ(TextePeriodicite(2), "2 Jours");
}

using FicheImprimee = HabilitationsBase;

// A saved mixed authorisation's sheet: the receipt section on the first page, the advance section on
// the next, each with its account and lists; a temporary one of one day prints "(1 jour)" and no
// indemnity; a receipts-only one has no advance section.
TEST_F(FicheImprimee, SheetOfSavedAuthorisations) {
    application();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ FICHE"));
    // Each side gets its own account before saving; the headings are then expected with 4711 on
    // the receipts page and 4721 on the advances page.
    h->Recette().CompteHabilitation().SetID(QString::number(Compte(kEtab, 4)));
    h->Avance().CompteHabilitation().SetID(QString::number(Compte(kEtab, 6)));
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    TdmDocumentsVavuv docs(*a.dm, Contexte());
    auto f = docs.Fiche(h->ID().toLongLong());
    ASSERT_TRUE(f);
    QStringList pages = Pages(*RapportFiche(*f, false, QLatin1Char(' ')));
    // One page for each side; fatal because both are indexed below.
    ASSERT_EQ(pages.size(), 2);
    for (const char* attendu : {"HABILITATION DE LA VAVUV DE RECETTES 4711 AU 15/06/2018", "DUREE Permanente",
                                "REGISSEUR ZZ FICHE", "INDEMNITE", "ENCAISSE MAXIMUM 500.00", "CAI Caisse 5311",
                                "Sans Bordereau", "NATURES DE RECETTES", "REPAS Repas 7067", "COLLEGE DES REGIES"})
        EXPECT_TRUE(pages[0].contains(L(attendu))) << attendu << "\n" << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QStringLiteral("D'AVANCES")));
    for (const char* attendu : {"HABILITATION DE LA VAVUV D'AVANCES 4721 AU 15/06/2018", "AVANCE 600.00",
                                "SERVICE AUTORISE Tous", "FOURN Fournitures 6068 50.00", "PERIODICITE DES JUSTIFICATIFS 10 Jours"})
        EXPECT_TRUE(pages[1].contains(L(attendu))) << attendu << "\n" << pages[1].toStdString();

    auto t = Nouvelle(kEtab, QStringLiteral("ZZ FICHE UN JOUR"));
    // The helper's authorisation is mixed, so the type is changed and the expense natures are
    // cleared to leave receipts only.
    t->Type().SetID(QStringLiteral("RR"));
    t->NaturesDepenses().Clear();
    // Has to agree with the period set next: 20 to 21 June is one day.
    t->SetDuree(1);
    t->SetPeriode(QDate(2018, 6, 20), QDate(2018, 6, 21));
    ASSERT_TRUE(dm.Enregistrer(*t, mdCreation).Ok());
    f = docs.Fiche(t->ID().toLongLong());
    ASSERT_TRUE(f);
    pages = Pages(*RapportFiche(*f, false, QLatin1Char(' ')));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Du 20/06/2018 au 21/06/2018 (1 jour)"))) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QStringLiteral("INDEMNITE")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("D'AVANCES")));
}

}  // namespace
