// The prints of the supply parameters and of the catalogue, read back from their PDF by pdftotext.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/tools.h"
#include "pilvo/supply_orders/order_documents.h"
#include "pilvo/supply_orders/supply_reports.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

// Renders the report, writes it to a PDF and returns its text as one string per page, so a test
// can check both the page count and what stands on a given page. The static folder lives until the
// program ends and each call overwrites bon.pdf; that is harmless because the text has been read
// into the returned list by then.
QStringList pages(report::Report& r) {
    static QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("bon.pdf"));
    report::writePdf(*r.render(), chemin);
    return PdfPages(chemin);
}

// Does the same as pages() but gives one text for the whole document, with a form feed between
// pages, for tests that look for a text or an order of texts wherever the page breaks fall. The
// file has its own folder and name, so the two helpers never overwrite each other's PDF.
QString pdf(report::Report& r) {
    static QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("etat.pdf"));
    report::writePdf(*r.render(), chemin);
    return PdfPages(chemin).join(QLatin1Char('\f'));
}

// Each test gets freshly seeded rows, then a program state and a data module built on them. The
// application itself is started once for the suite.
class SupplyReports : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The report engine measures its texts with the application's fonts.
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_supply_reports");
    }
    // The rows are written before ProgramState and the data module are built, so whatever these
    // read while being built is already there. The updates on SERIES and the operation's
    // establishment need the rows of SemerApprovisionnements, hence its place at the top.
    void SetUp() override {
        SemerApprovisionnements(base());
        // The two rates differ in their decimals: 5.5 has to come out as 5.50 and the whole number
        // 20 as 20.00.
        base().Execute("INSERT INTO TVA (TVA_ID, TAUX) VALUES (68001, 5.5), (68002, 20)");
        // Ramette has every column filled and a price above a thousand, which brings in the
        // thousands separator; Buvard has neither rate nor unit, to show what the missing values
        // print. Ramette also has the lower id, so label order and id order differ.
        base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, TVA_ID, LIBELLE, REFERENCE, UNITE, PRIX_UNITAIRE) VALUES "
                       "(68001, 68002, 'Ramette', 'R1', 'Carton', 1234.5), (68002, NULL, 'Buvard', 'B1', NULL, 2)");
        base().Execute("INSERT INTO OPERATIONS_PARTICULIERES (OPERATION_ID, CODE, LIBELLE, MONTANT, COMMENTAIRE, "
                       "ETABLISSEMENT_ID) VALUES (68001, 'VOY', 'Voyage à Berlin', 12000, 'Classes de seconde', '0750001A')");
        base().Execute("UPDATE SERIES SET SIGNATAIRE2_ID = 68002 WHERE SERIE_ID = 68001");
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<Tdmapprovisionnement>(*state->dm, state->Context());
    }
    // Declared before dm because dm is built on *state->dm: members are destroyed in reverse
    // order, so the module goes before the state it uses.
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<Tdmapprovisionnement> dm;
};

}  // namespace

// Every table with rows has its section, in order; the empty ones (messages have one row, service
// codes none) are left out; rates with two decimals and "%", the series' flags as boxes.
TEST_F(SupplyReports, TheParameterListPrintsEachTableThatHasRows) {
    // The rows are held in a local until the end of the test, since the report is built from a
    // reference to them and is only rendered later, inside pdf().
    auto lignes = dm->LireEditionParametres();
    auto r = CreerEtatParametres(*lignes, TEntetePage::Lire(base(), QStringLiteral("0750001A")));
    const QString texte = pdf(*r);
    for (const char* attendu : {"Liste des paramètres approvisionnement", "Points de livraison", "Loge", "Messages",
                                "Livrer le matin", "Signataires", "MARTIN", "Proviseur", "Destinataires", "Intendance",
                                "Taux de TVA", "5.50%", "20.00%", "Opérations particulières", "Voyage à Berlin", "12 000.00",
                                "Séries", "Bons de commande", "DURAND", "[X]", "LYCEE CONDORCET"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    // The runs of blanks in the pattern absorb the column spacing of the extracted text, and each
    // pair of brackets may hold blanks but no X. The series' name, signatory and number must stand
    // before the boxes, which ties the two empty boxes to this one row.
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("Sans engagement +DURAND +1 \\[ *\\] +\\[ *\\]"))))
        << "a series without commitment nor delivery date: two empty boxes";
    // No service code is seeded, so its heading must be absent as well as its rows.
    EXPECT_FALSE(texte.contains(QStringLiteral("Codes Services")));
    // A special operation: code, label, amount, then comment, as its headings.
    const auto colonnes = [&](const char* a, const char* b, const char* c, const char* d) {
        // Builds one pattern from the four texts with at least one blank between neighbours, so
        // they must follow each other directly, in this order. Finding each text alone would not
        // show that the columns are in the right places. The arguments are read as pattern text,
        // so one with brackets or other special characters would have to be escaped by the caller.
        return texte.contains(QRegularExpression(QString::fromUtf8(a) + QStringLiteral(" +") + QString::fromUtf8(b) +
                                                 QStringLiteral(" +") + QString::fromUtf8(c) + QStringLiteral(" +") +
                                                 QString::fromUtf8(d)));
    };
    EXPECT_TRUE(colonnes("Code", "Libellé", "Montant", "Commentaire")) << texte.toStdString();
    EXPECT_TRUE(colonnes("VOY", "Voyage à Berlin", "12 000.00", "Classes de seconde")) << texte.toStdString();
    // indexOf gives -1 for a missing title, which would count as coming first; the order checks
    // therefore lean on the loop above, which already requires the three titles to be present.
    EXPECT_LT(texte.indexOf(QStringLiteral("Points de livraison")), texte.indexOf(QStringLiteral("Taux de TVA")));
    EXPECT_LT(texte.indexOf(QStringLiteral("Taux de TVA")), texte.indexOf(QStringLiteral("Séries")));
}

// The catalogue in label order, the price in the amount format and "0" for an article without rate.
TEST_F(SupplyReports, TheArticleListPrintsTheCatalogue) {
    // The order matters: the query is prepared, then opened, then fetched to its end, so that the
    // report is given an open dataset with all its rows loaded.
    dm->PreparerGrilleArticles();
    dm->tqGrilleVisuArticles.Open();
    dm->tqGrilleVisuArticles.FetchAll();
    auto r = CreerEtatArticles(dm->tqGrilleVisuArticles, TEntetePage::Lire(base(), QStringLiteral("0750001A")));
    const QString texte = pdf(*r);
    EXPECT_TRUE(texte.contains(QStringLiteral("Liste des articles")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Tva (%)")));
    const QStringList lignesTexte = texte.split(QLatin1Char('\n'));
    auto ligne = [&](const QString& debut) {
        // Returns the first line that starts with the label, its blanks reduced to single spaces
        // so that neither column widths nor the kind of thousands separator matter. A label that
        // is not found gives an empty string, which fails the comparison and shows in its message.
        for (const QString& l : lignesTexte)
            if (l.trimmed().startsWith(debut)) return l.simplified();
        return QString();
    };
    // Buvard has no unit, so its column leaves no trace once the blanks are reduced and the price
    // 2.00 follows the reference directly. The final 0 stands for the missing rate and has no
    // decimals, unlike a real rate.
    EXPECT_EQ(ligne(QStringLiteral("Buvard")), QStringLiteral("Buvard B1 2.00 0"));
    EXPECT_EQ(ligne(QStringLiteral("Ramette")), QStringLiteral("Ramette R1 Carton 1 234.50 20.00"));
    // Buvard was inserted second and has the higher id, so only a sort by label can put it first.
    EXPECT_LT(texte.indexOf(QStringLiteral("Buvard")), texte.indexOf(QStringLiteral("Ramette")));
    // In a year kept without decimals the rate still prints with two.
    const int decimales = DecimalesMonetaires;
    // DecimalesMonetaires is a global shared with the other tests of the program, which is why its
    // value is saved first and put back below.
    DecimalesMonetaires = 0;
    // The report is built and rendered inside this one statement, while the global is still 0. It
    // reads the same open dataset as the first report, without reopening it.
    const QString sansDecimales = pdf(*CreerEtatArticles(dm->tqGrilleVisuArticles,
                                                          TEntetePage::Lire(base(), QStringLiteral("0750001A"))));
    // Put back before the checks, so nothing that runs from here on sees the changed value.
    DecimalesMonetaires = decimales;
    QString ramette;
    for (const QString& l : sansDecimales.split(QLatin1Char('\n')))
        if (l.trimmed().startsWith(QStringLiteral("Ramette"))) ramette = l.simplified();
    // The blank before 20.00 makes the rate a column of its own: a longer number that merely ends
    // in 20.00 would not pass.
    EXPECT_TRUE(ramette.endsWith(QStringLiteral(" 20.00"))) << ramette.toStdString();
}

namespace {

// An order of the series `serie` in regroupment `groupe` with `n` article lines of 1.10 HT + 20 % VAT
// (0.22), the line k quantity k.
void BonDeLignes(long long id, long long serie, long long groupe, int n, const char* numero) {
    Appro(base(), id, serie, "N", numero, "N", nullptr, groupe);
    for (int k = 1; k <= n; ++k)
        db::Run(base(),
                QStringLiteral("INSERT INTO APPROVISIONNEMENTS_ARTICLES (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, "
                               "LIBELLE, QUANTITE, PRIX_UNITAIRE, PRIX_UNITAIRE_REMISE, TAUX_TVA, MONTANT_HT, MONTANT_TVA, "
                               "MONTANT) VALUES (:L, :A, :T, :K, 1.10, 1.10, 20, 1.10 * :K, 0.22 * :K, 1.32 * :K)"),
                {{QStringLiteral("L"), id * 100 + k},
                 {QStringLiteral("A"), id},
                 {QStringLiteral("T"), QStringLiteral("Ligne %1").arg(k)},
                 {QStringLiteral("K"), k}});
}

// The establishment's contacts and SIRET, its invoice copies, and the supplier's contacts, customer
// number at the establishment and bank data (RIB and domiciliation, not SEPA).
void Coordonnees() {
    // The four invoice copies are what LireCoordonnees later puts in nbFactures, and the form
    // prints them as "4 exemplaires". These are updates, so the establishment and the supplier
    // must have been seeded already.
    base().Execute("UPDATE ETABLISSEMENTS SET TELEPHONE = '01 44 32 06 00', TELECOPIE = '01 44 32 06 99', "
                   "EMAIL = 'ce.0750001a@ac-paris.fr', SIRET = '19750001200018', NB_FACTURES = 4 "
                   "WHERE ETABLISSEMENT_ID = '0750001A'");
    // SEPA is 'N' here, which makes the bank box print the domiciliation and the RIB; a test that
    // wants the BIC and IBAN has to change the supplier after this call, not before.
    base().Execute("UPDATE FOURNISSEURS SET IDENTIFIANT = 'PAP-ID', EMAIL = 'contact@papeterie.fr', CONTACT = 'M. Papier', "
                   "TELECOPIE = '01 02 03 04 05', TELEPHONE = '01 02 03 04 06', SEPA = 'N', "
                   "RIB = '30004005500001234567890', DOMICILIATION = 'BNP PARIS' WHERE FOURNISSEUR_ID = 68001");
    // The supplier's existing links are removed first, so the one inserted next, with CLI-42 as
    // customer number, is the only one the form can find.
    base().Execute("DELETE FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID = 68001");
    base().Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, REFERENCE_CLIENT) "
                   "VALUES ('0750001A', '68001A', 68001, 'CLI-42')");
}

// Sums one column over all the orders of a regroupment and formats the result with MontantToStr,
// so that expected texts come from the stored lines and not from figures typed in the test. The
// column name is put into the query as it stands, so callers pass a literal. The regroupment must
// have article lines: a SUM over none is NULL and leaves no amount to parse.
QString totalBase(long long groupe, const char* colonne) {
    return MontantToStr(*Currency::parseDecimal(texte(
        QStringLiteral("SELECT SUM(L.%1) FROM APPROVISIONNEMENTS_ARTICLES L JOIN APPROVISIONNEMENTS A ON "
                       "A.APPROVISIONNEMENT_ID = L.APPROVISIONNEMENT_ID WHERE A.REGROUP_ID = %2")
            .arg(QString::fromLatin1(colonne))
            .arg(groupe))));
}

// The text with its blanks (the amounts' thousands separator included) as single spaces and the
// ligatures pdftotext gives spelt out.
QString simple(QString t) {
    // Without this, words such as "Identifiant" or "Certifié" would not be found whenever the
    // PDF's font joins their letters into one sign.
    t.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    // isSpace also covers line ends, tabs and no-break spaces, so a text that runs over two lines
    // of the page can be found as one phrase.
    for (QChar& c : t)
        if (c.isSpace()) c = QLatin1Char(' ');
    return t.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
}

}  // namespace

// Two orders on one form: the number "BC - 12/13", the lines of both, the totals the base holds; the
// regroupment's supplier paid by SEPA gets its BIC and IBAN in groups of four.
TEST_F(SupplyReports, AnOrderFormOfTwoOrdersPrintsTheirLinesAndTheBaseTotals) {
    // Both orders carry regroupment 68790, which is what puts them on one form. Their 2 and 3
    // lines come to 1.32 x (3 + 6) = 11.88 including VAT, a total that neither order gives alone.
    BonDeLignes(68701, 68001, 68790, 2, "12");
    BonDeLignes(68702, 68001, 68790, 3, "13");
    base().Execute("UPDATE FOURNISSEURS SET SEPA = 'O', BIC = 'BNPAFRPP', IBAN = 'FR7630001007941234567890185' "
                   "WHERE FOURNISSEUR_ID = 68001");
    TdmDocAppros docs(*state->dm, state->Context());
    TOptionsBonCommande o;
    // References are stored by regroupment id, the same id the form is opened with below; the
    // heading takes its "12/13" from here.
    o.references[68790] = docs.MiseEnFormeReference(68790);
    // Set by hand because this test does not call LireCoordonnees, which would otherwise fill it.
    o.nbFactures = 3;
    EXPECT_EQ(o.references[68790], QStringLiteral(" 12/13"));
    auto bons = docs.OuvrirBonsCommande(QStringLiteral("REEDITION"), {68790});
    auto r = CreerBonCommande(*bons, TEntetePage::Lire(base(), QStringLiteral("0750001A")), o);
    const QStringList p = pages(*r);
    // An ASSERT, because the next statement reads the first page and must not run on an empty
    // list.
    ASSERT_EQ(p.size(), 1);
    const QString t = simple(p[0]);
    for (const QString& attendu :
         {QStringLiteral("BON DE COMMANDE N° BC - 12/13"), QStringLiteral("Engagement juridique n° : BC - 12/13 / 68001A"),
          QStringLiteral("PAPETERIE"), QStringLiteral("Total H.T. ") + totalBase(68790, "MONTANT_HT"),
          QStringLiteral("Total T.V.A. ") + totalBase(68790, "MONTANT_TVA"),
          QStringLiteral("Total T.T.C. ") + totalBase(68790, "MONTANT"), QStringLiteral("Facture à établir en 3 exemplaires"),
          QStringLiteral("B.I.C. BNPAFRPP"), QStringLiteral("I.B.A.N. FR76 3000 1007 9412 3456 7890 185"),
          QStringLiteral("Proviseur"), QStringLiteral("MARTIN"), QStringLiteral("Page n° 1")})
        EXPECT_TRUE(t.contains(attendu)) << attendu.toStdString() << "\n" << t.toStdString();
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(t.count(QStringLiteral("Ligne %1 ").arg(k)), k <= 2 ? 2 : 1) << k;
    EXPECT_FALSE(t.contains(QStringLiteral("DUPLICATA")));
    EXPECT_FALSE(t.contains(QStringLiteral("DATE DE VALIDITE")));  // the series asks for no validity box
}

// Where the footer goes by the number of lines: after 16 lines on the same page, after 17 alone at the
// top of the next page, after 40 following the lines that overflowed.
TEST_F(SupplyReports, TheOrderFormFooterPlaceFollowsItsNumberOfLines) {
    // articlesSurLaDerniere tells whether the last article line stands on the same page as the
    // footer. Together with the page count it separates the three layouts: 17 and 40 lines both
    // take two pages, but only with 40 do articles share the second page with the totals.
    struct Cas {
        int lignes, pages;
        bool articlesSurLaDerniere;
    };
    for (const Cas& cas : {Cas{16, 1, true}, Cas{17, 2, false}, Cas{40, 2, true}}) {
        // Each round reuses order 68701 and its line ids, so the base is seeded afresh.
        // Coordonnees comes second because it updates the seeded establishment and supplier.
        SemerApprovisionnements(base());
        Coordonnees();
        BonDeLignes(68701, 68001, 68790, cas.lignes, "1");
        TdmDocAppros docs(*state->dm, state->Context());
        auto bons = docs.OuvrirBonsCommande(QStringLiteral("REEDITION"), {68790});
        TOptionsBonCommande o;
        // Fills two options at once: the establishment's block as its result and the number of
        // invoice copies through the pointer.
        o.etablissement = docs.LireCoordonnees(&o.nbFactures);
        auto r = CreerBonCommande(*bons, TEntetePage::Lire(base(), QStringLiteral("0750001A")), o);
        const QStringList p = pages(*r);
        ASSERT_EQ(p.size(), cas.pages) << cas.lignes;
        // Every form's first page carries the establishment's and the supplier's blocks in full.
        const QString premiere = simple(p.first());
        // The SIRET is stored as fourteen digits and printed in groups of three, three, three and
        // five: 19750001200018 becomes 197 500 012 00018.
        for (const char* attendu :
             {"LYCEE CONDORCET", "Téléphone : 01 44 32 06 00", "Fax : 01 44 32 06 99", "Email :ce.0750001a@ac-paris.fr",
              "N° SIRET : 197 500 012 00018", "N° Client :CLI-42", "A l'attention de M. Papier", "Identifiant :PAP-ID",
              "contact@papeterie.fr", "Fax : 01 02 03 04 05", "Tél : 01 02 03 04 06"})
            EXPECT_TRUE(premiere.contains(QString::fromUtf8(attendu))) << cas.lignes << " " << attendu << "\n"
                                                                      << premiere.toStdString();
        const QString derniere = simple(p.last());
        // The expected text goes through simple() too, because with 40 lines the total passes a
        // thousand (1.32 x 820 = 1082.40) and its separator must be reduced in the same way on
        // both sides.
        EXPECT_TRUE(derniere.contains(simple(QStringLiteral("Total T.T.C. ") + totalBase(68790, "MONTANT"))))
            << cas.lignes << "\n" << derniere.toStdString();
        EXPECT_EQ(derniere.contains(QStringLiteral("Ligne %1 ").arg(cas.lignes)), cas.articlesSurLaDerniere) << cas.lignes;
        EXPECT_TRUE(derniere.contains(QStringLiteral("Facture à établir en 4 exemplaires"))) << cas.lignes;
        // Looks for the last line over all pages together, so that with 17 lines, where it must be
        // missing from the last page, it is still shown to be printed somewhere.
        EXPECT_TRUE(simple(p.join(QLatin1Char(' '))).contains(QStringLiteral("Ligne %1 ").arg(cas.lignes))) << cas.lignes;
    }
}

// A paid order without bank data, a duplicate, the validity box of a series that asks for it.
TEST_F(SupplyReports, APaidDuplicateFormWithItsValidityDate) {
    // This order belongs to series 68002, the one that prints "FS" and asks for the validity box,
    // unlike the series of the forms above.
    BonDeLignes(68701, 68002, 68790, 1, "4");
    // Edited on 1 December 2024, the order would be valid until 15 January 2025 by the 45 days
    // that the date test below expects; the form must print 31/12/2024, the cap.
    base().Execute("UPDATE APPROVISIONNEMENTS SET PAYE = 'O', DATE_EDITION = '2024-12-01' WHERE APPROVISIONNEMENT_ID = 68701");
    TdmDocAppros docs(*state->dm, state->Context());
    auto bons = docs.OuvrirBonsCommande(QStringLiteral("REEDITION"), {68790});
    TOptionsBonCommande o;
    o.duplicata = true;
    auto r = CreerBonCommande(*bons, TEntetePage::Lire(base(), QStringLiteral("0750001A")), o);
    const QString t = simple(pages(*r).join(QLatin1Char(' ')));
    for (const char* attendu : {"DUPLICATA Certifié conforme à l'original", "Prière de fournir une facture acquittée",
                                "ou de la déposer sur Chorus Pro", "DATE DE VALIDITE : 31/12/2024", "FS - 4"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // A paid order has nothing left to transfer, so the request for bank details must go along
    // with the box itself.
    EXPECT_FALSE(t.contains(QStringLiteral("Vos coordonnées bancaires")));
}

// The expected dates show three rules for the year 2024. Kind "O" gives 15 February of the next
// year, beyond the cap, and "R" gives 15 February of the year itself. Kind "N" gives 45 days after
// the edition, at most 31 December: 1 March gives 15 April, 16 November lands exactly on 31
// December, and 17 November would give 1 January and is brought back by one day.
TEST(OrderFormDates, TheValidityDateByKindIsCappedAtTheYearsEnd) {
    struct Cas {
        const char* anticipe;
        QDate edition, attendue;
    };
    for (const Cas& c : {Cas{"O", QDate(2024, 12, 20), QDate(2025, 2, 15)}, Cas{"R", QDate(2024, 1, 10), QDate(2024, 2, 15)},
                         Cas{"N", QDate(2024, 3, 1), QDate(2024, 4, 15)}, Cas{"N", QDate(2024, 11, 17), QDate(2024, 12, 31)},
                         Cas{"N", QDate(2024, 11, 16), QDate(2024, 12, 31)}})
        EXPECT_EQ(DateValiditeBon(QString::fromLatin1(c.anticipe), c.edition, 2024), c.attendue) << c.anticipe;
    // The IBAN has 27 characters, so the last group is left with three.
    EXPECT_EQ(TexteIban(QStringLiteral("FR7630001007941234567890185")), QStringLiteral("FR76 3000 1007 9412 3456 7890 185"));
}

// The establishment block by paper and zone, a budget annex's main budget, and the bank box: on
// letterhead paper the block goes, the SIRET too in zone 'T' only; zone 'E' prints the RIB as stored;
// a SEPA supplier gets its BIC and IBAN instead of the domiciliation and RIB.
TEST_F(SupplyReports, TheOrderFormsEstablishmentBlockFollowsPaperZoneAndAnnex) {
    // bloc and siret say whether the establishment's telephone and its SIRET must be printed. rib
    // is the bank text expected, which in the SEPA case is the IBAN; sepa has a default, so the
    // other cases leave it out.
    struct Cas {
        bool lettre;
        char zone;
        bool annexe;
        bool bloc, siret;
        const char* rib;
        bool sepa = false;
    };
    // Only the annex case is to have a main budget, so the test starts without any such link for
    // this establishment.
    base().Execute("DELETE FROM SACD_SUPPORTS WHERE SACD_ID = '0750001A'");
    for (const Cas& cas : {Cas{false, ' ', false, true, true, "30004 00550 00012345678 90"},
                           Cas{true, 'T', false, false, false, "30004 00550 00012345678 90"},
                           Cas{true, 'E', false, false, true, "30004005500001234567890"},
                           Cas{false, ' ', true, true, true, "30004 00550 00012345678 90"},
                           Cas{false, ' ', false, true, true, "I.B.A.N. FR76 3000 1007 9412 3456 7890 185", true}}) {
        // The order of the three steps counts: the seed puts the rows back, Coordonnees sets the
        // supplier to RIB payment, and only then can the SEPA case switch it over.
        SemerApprovisionnements(base());
        Coordonnees();
        // A SEPA supplier: BIC and IBAN, never the domiciliation nor the RIB.
        if (cas.sepa)
            base().Execute("UPDATE FOURNISSEURS SET SEPA = 'O', BIC = 'BNPAFRPP', IBAN = 'FR7630001007941234567890185' "
                           "WHERE FOURNISSEUR_ID = 68001");
        if (cas.annexe) {
            // Two things together make 0750001A an annex here, the structure type 3 and the row
            // that links it to 0750002B as its main budget. Both are undone at the end of the
            // round.
            base().Execute("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 3 WHERE ETABLISSEMENT_ID = '0750001A'");
            base().Execute("INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID) VALUES ('0750001A', '0750002B')");
        }
        BonDeLignes(68701, 68001, 68790, 1, "1");
        TdmDocAppros docs(*state->dm, state->Context());
        auto bons = docs.OuvrirBonsCommande(QStringLiteral("REEDITION"), {68790});
        TOptionsBonCommande o;
        o.etablissement = docs.LireCoordonnees(&o.nbFactures);
        // Set after LireCoordonnees, whose result replaces the whole structure and would wipe out
        // a zone given earlier.
        o.etablissement.zone = QLatin1Char(cas.zone);
        o.papierEntete = cas.lettre;
        auto r = CreerBonCommande(*bons, TEntetePage::Lire(base(), QStringLiteral("0750001A")), o);
        const QString t = simple(pages(*r).join(QLatin1Char(' ')));
        // The text is already in memory, so the annex data can be removed before the checks, and
        // the next round starts as an ordinary establishment.
        base().Execute("DELETE FROM SACD_SUPPORTS WHERE SACD_ID = '0750001A'");
        base().Execute("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = NULL WHERE ETABLISSEMENT_ID = '0750001A'");
        const std::string nom = std::string(1, cas.zone) + (cas.lettre ? " lettre" : "") + (cas.annexe ? " annexe" : "") +
                                (cas.sepa ? " sepa" : "");
        EXPECT_EQ(t.contains(QStringLiteral("Téléphone : 01 44 32 06 00")), cas.bloc) << nom;
        EXPECT_EQ(t.contains(QStringLiteral("N° SIRET : 197 500 012 00018")), cas.siret) << nom;
        // The bank box: the supplier's name, the domiciliation and the RIB, or the BIC and IBAN.
        EXPECT_EQ(t.contains(QStringLiteral("BNP PARIS")), !cas.sepa) << nom;
        EXPECT_EQ(t.contains(QStringLiteral("B.I.C. BNPAFRPP")), cas.sepa) << nom;
        // The digits 30004 open the RIB in both its spaced and its stored form, and do not occur
        // in the IBAN, whose groups read 3000 1007; finding them therefore always means that a RIB
        // was printed.
        EXPECT_EQ(t.contains(QStringLiteral("30004")), !cas.sepa) << nom;
        EXPECT_TRUE(t.contains(QString::fromLatin1(cas.rib))) << nom << "\n" << t.toStdString();
        // The name must appear once in the supplier's block and once in the bank box. The count
        // minds capitals, so the supplier's e-mail address does not add to it.
        EXPECT_EQ(t.count(QStringLiteral("PAPETERIE")), 2) << nom;
        EXPECT_TRUE(t.contains(QStringLiteral("Vos coordonnées bancaires")));
        EXPECT_EQ(t.contains(QStringLiteral("B. annexe : LYCEE CONDORCET")), cas.annexe) << nom << "\n" << t.toStdString();
        if (cas.annexe) {
            const QString principal =
                texte(QStringLiteral("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"));
            // The main budget's name comes from the base and must stand before the annex line, as
            // the annex is named under the establishment it depends on.
            EXPECT_LT(t.indexOf(principal), t.indexOf(QStringLiteral("B. annexe : "))) << t.toStdString();
        }
    }
}

// The supply sheet: one per order, each numbered "Page n° 1/1", its budget lines, the HT column, the
// internal observations, the marks of an unpriced paid order, the internal recipient, the validity
// capped at 31 December, and the copy's number; copies 2 and 3 follow as one document.
TEST_F(SupplyReports, TheSupplySheetPrintsEachOrderWithItsBudgetLinesAndCopyNumber) {
    // The sheets are chosen by order id, so these two orders need no shared regroupment. Both
    // belong to series 68002, which gives the numbers FS - 4 and FS - 5.
    BonDeLignes(68701, 68002, 0, 2, "4");
    BonDeLignes(68702, 68002, 0, 1, "5");
    base().Execute("UPDATE APPROVISIONNEMENTS SET ESTIME = 'O', PAYE = 'O', OPERATION_ID = 68001, DESTINATAIRE_ID = 68001, "
                   "DATE_EDITION = '2024-12-20' WHERE APPROVISIONNEMENT_ID = 68701");
    // Both budget lines go to order 68701, and 2.00 + 1.96 make up its total of 3.96. Order 68702
    // gets none, which lets the second page show that the heading disappears.
    ImputationAppro(base(), 68701, 68701, 68001, "2.00");
    ImputationAppro(base(), 68702, 68701, 68002, "1.96");
    TdmDocAppros docs(*state->dm, state->Context());
    auto fiches = docs.OuvrirFiches(QStringLiteral("REEDITION"), {68701, 68702});
    TOptionsBonCommande o;
    o.etablissement = docs.LireCoordonnees(&o.nbFactures);
    // Read from the opened sheets, so it has to come after OuvrirFiches and before the report is
    // built.
    o.imputations = docs.LireImputations(*fiches);
    o.copie = 2;
    const TEntetePage entete = TEntetePage::Lire(base(), QStringLiteral("0750001A"));
    auto r = CreerFicheAppro(*fiches, entete, o);
    EXPECT_EQ(r->documentName(), QStringLiteral("Fiche approvisionnement"));
    const QStringList p = pages(*r);
    ASSERT_EQ(p.size(), 2);
    const QString t = simple(p[0]);
    // In "Ligne 2 2.00 1.10 2.20 20.00" the figures are quantity, unit price, amount before VAT (2
    // x 1.10) and rate. "NON CHIFFREE" comes from ESTIME and "PAYEE" from PAYE; the validity would
    // be 3 February 2025 without the cap.
    for (const char* attendu :
         {"FICHE D'APPROVISIONNEMENT N°FS - 4", "Engagement juridique n° : FS - 4 / 68001A", "Duplicata interne n° 2",
          "Imputations : AP PEDA 0LAB 2.00", "VS PEDA 0SOR 1.96", "Opération particulière : VOY", "Total HT",
          "Ligne 2 2.00 1.10 2.20 20.00", "Total T.T.C. 3.96", "Observations internes : Voyage à Berlin",
          "Commande : NON CHIFFREE PAYEE", "Destinataire interne Intendance", "DATE DE VALIDITE 31/12/2024", "DURAND"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("N° SIRET")));
    // The document has two pages, yet each must read 1/1 because numbering starts again with each
    // order. The optional blanks allow for the way the text is extracted around the slash.
    const QRegularExpression uneSurUne(QStringLiteral("Page n° 1 ?/ ?1"));
    EXPECT_TRUE(t.contains(uneSurUne)) << t.toStdString();
    const QString second = simple(p[1]);
    EXPECT_TRUE(second.contains(QStringLiteral("FICHE D'APPROVISIONNEMENT N°FS - 5"))) << second.toStdString();
    EXPECT_TRUE(second.contains(uneSurUne));
    // The second order is neither unpriced nor paid and has no budget line, so marks found here
    // would have been carried over from the first sheet.
    EXPECT_FALSE(second.contains(QStringLiteral("Commande :")));
    EXPECT_FALSE(second.contains(QStringLiteral("Imputations :")));

    // CopiesFiche hands back a second report through this variable, beside the one it returns. It
    // is declared first, so it is still alive when the returned one is destroyed.
    std::unique_ptr<report::Report> suivant;
    o.copie = 1;
    // Starting from copy 1 with 3 asked for, only copies 2 and 3 are made, as the sheet itself
    // counts as the first. The result goes straight to writePdf, without the render() call that
    // the other reports need.
    const auto copies = CopiesFiche(*fiches, entete, o, 3, suivant);
    ASSERT_TRUE(copies);
    ASSERT_TRUE(suivant);
    static QTemporaryDir dossier;
    report::writePdf(*copies, dossier.filePath(QStringLiteral("copies.pdf")));
    const QStringList c = PdfPages(dossier.filePath(QStringLiteral("copies.pdf")));
    // Two orders times two copies. The pages are grouped by copy, not by order: the first two
    // carry number 2 and the last two number 3.
    ASSERT_EQ(c.size(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(simple(c[k]).contains(QStringLiteral("Duplicata interne n° %1").arg(k < 2 ? 2 : 3))) << k;
    // With a single copy asked for there is nothing to add to the sheet, and the result is empty.
    EXPECT_FALSE(CopiesFiche(*fiches, entete, o, 1, suivant));
}
