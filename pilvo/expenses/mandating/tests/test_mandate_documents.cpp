// The printed mandating document: a mandate's pages and carried amounts, the slip journal's totals
// and carried amounts, the payment caption of an earlier year, the creditor's bank lines, the
// definitive liquidations, the sections each printing choice holds; pinned by a reference dump and
// read back from the PDF with pdftotext.
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>
#include <QTemporaryDir>

#include "documents_fixture.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor::pilvo::mandating;

using namespace qor;
using namespace qor::pilvo;
using namespace mandating_test;

namespace {

// The texts of a document that do not fit their box, as "«text»" (measured as the reports measure:
// at their reference resolution), and those whose ink touches the next text of their line.
QStringList TextesCoupes(const report::Document& d) {
    // The image is never drawn on and only carries the resolution. Qt wants it in dots per metre:
    // 1200 / 0.0254 gives 47244. With another resolution the division by 1200 below would no
    // longer give millimetres.
    static QImage device = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int parMetre = qRound(1200 / 0.0254);
        i.setDotsPerMeterX(parMetre);
        i.setDotsPerMeterY(parMetre);
        return i;
    }();
    QStringList coupes;
    for (int p = 0; p < d.pageCount(); ++p) {
        struct Encre {
            double gauche, droite, haut;
            QString texte;
        };
        // Started afresh for each page, so that texts at the same height on two pages are not
        // taken for neighbours.
        std::vector<Encre> encres;
        for (const report::Element& e : d.page(p).elements) {
            // Blank texts leave no ink, so they can neither be cut nor touch another.
            if (e.kind != report::Element::Kind::Text || e.text.trimmed().isEmpty()) continue;
            const QFontMetricsF m(d.fonts()[static_cast<size_t>(e.font)], &device);
            // The advance is in dots of the device: 1200 dots make 25.4 mm.
            const double largeur = m.horizontalAdvance(e.text) * 25.4 / 1200;
            const QFont& f = d.fonts()[static_cast<size_t>(e.font)];
            // An 11-point font needs 11 * 25.4 / 72, or 3.88 mm.
            const double hauteur = f.pointSizeF() * 25.4 / 72;  // the letters' em
            // The 0.01 mm margin keeps rounding from reporting a text that fits exactly.
            if (largeur > e.rect.width() + 0.01 || hauteur > e.rect.height() + 0.01)
                coupes << QStringLiteral("«%1»").arg(e.text);
            // Neighbours are compared by their ink and not by their boxes, so the left edge
            // follows the alignment. In a box from 10 to 50, a text 12 wide starts at 10, at 38
            // when aligned right and at 24 when centred.
            double gauche = e.rect.left();
            if (e.flags & Qt::AlignRight)
                gauche = e.rect.right() - largeur;
            else if (e.flags & Qt::AlignHCenter)
                gauche = e.rect.center().x() - largeur / 2;
            encres.push_back({gauche, gauche + largeur, e.rect.top(), e.text});
        }
        // Top first, then left, so that the neighbours on a printed line follow one another and
        // one comparison with the previous text is enough.
        std::sort(encres.begin(), encres.end(), [](const Encre& a, const Encre& b) {
            return a.haut != b.haut ? a.haut < b.haut : a.gauche < b.gauche;
        });
        // Tops less than 0.05 mm apart count as one line, and a gap under 1 mm counts as touching.
        // A text that ends at 40.0 followed by one that starts at 40.6 is reported; an overlap
        // gives a negative gap and is reported too.
        for (size_t i = 1; i < encres.size(); ++i)
            if (std::abs(encres[i - 1].haut - encres[i].haut) < 0.05 && encres[i].gauche - encres[i - 1].droite < 1.0)
                coupes << QStringLiteral("«%1» «%2»").arg(encres[i - 1].texte, encres[i].texte);
    }
    return coupes;
}

// Each test gets new tables, settings and readings, so it may add rows or change the settings
// without affecting the next one.
class Documents : public ::testing::Test {
  protected:
    // Fonts can be measured only once a GUI application exists, so it is started before the first
    // test.
    static void SetUpTestSuite() { qor::pilvo::pilvo_test::DemarrerApplicationGui("test_mandate_documents"); }
    report::TableDataSource mandats{ColonnesMandats()};
    // Has no rows, and stands for a slip without definitive liquidations.
    report::TableDataSource vide{QStringList{"RUPTURE"}};
    TParametresMandatement p = Parametres();
    // The earlier slips hold 500.00 and 7 pieces on every service and account.
    TLecturesMandatement lectures{[](int, std::int64_t, std::int64_t) { return std::pair{M("500.00"), 7}; }, {}, {}};

    // Six lines of 10, 20 ... 60 on mandate 7.
    void SixLignes(int mandat = 7) {
        // The first five lines add up to 150.00 and 15 pieces, the six to 210.00 and 21 pieces. A
        // mandate's page holds five lines, so the sixth is what opens a second page.
        for (int i = 1; i <= 6; ++i) {
            Ligne l;
            l.mandat = mandat;
            l.liquidation = 100 + i;
            l.montant = QString::number(10 * i) + QStringLiteral(".00");
            l.pieces = i;
            Ajouter(mandats, l);
        }
    }
};

// A one-line mandate follows the long one, to show that neither the carried amount nor the page
// number passes from one mandate to the next.
TEST_F(Documents, ASixLineMandateCarriesItsFirstPageToItsSecond) {
    SixLignes();
    Ligne suivant;
    suivant.mandat = 8;
    suivant.compte = QStringLiteral("6064");
    Ajouter(mandats, suivant);
    const auto doc = MettreEnPageMandatement(mandats, vide, p, lectures, TTypeImpression::Mandats, false);
    // Two pages for mandate 7 and one for mandate 8. The assertion is fatal because the three
    // pages are read just after.
    ASSERT_EQ(doc.document->pageCount(), 3);
    const QString p1 = doc.document->pageTextDump(0), p2 = doc.document->pageTextDump(1),
                  p3 = doc.document->pageTextDump(2);
    // Page 1: five lines, a plain "TOTAL" of 150.00 and 15 pieces, no carried amount.
    EXPECT_FALSE(p1.contains(QStringLiteral("REPORT")));
    // The mandate's total belongs to its last page; the first page shows only what has been added
    // up so far.
    EXPECT_FALSE(p1.contains(QStringLiteral("TOTAL DU MANDAT")));
    EXPECT_TRUE(p1.contains(QStringLiteral("|TOTAL\n")) || p1.contains(QStringLiteral("TOTAL")));
    EXPECT_TRUE(p1.contains(QStringLiteral("150.00")));
    EXPECT_FALSE(p1.contains(QStringLiteral("TOTAL DES MANDATEMENTS ANTERIEURS")));
    // Page 2: "REPORT" of the first five lines, the sixth, then the mandate's total with the earlier
    // slips and the year's total.
    EXPECT_TRUE(p2.contains(QStringLiteral("REPORT")));
    EXPECT_TRUE(p2.contains(QStringLiteral("TOTAL DU MANDAT")));
    EXPECT_TRUE(p2.contains(QStringLiteral("210.00")));
    EXPECT_TRUE(p2.contains(QStringLiteral("TOTAL DES MANDATEMENTS ANTERIEURS")));
    EXPECT_TRUE(p2.contains(QStringLiteral("710.00")));  // 210 + 500
    EXPECT_TRUE(p2.contains(QStringLiteral("PAIEMENT")));
    // The next mandate starts its own numbering on a new page.
    EXPECT_EQ(doc.document->page(0).number, 1);
    EXPECT_EQ(doc.document->page(1).number, 2);
    EXPECT_EQ(doc.document->page(2).number, 1);
    // Mandate 8 fits on one page, which is both its first and its last: nothing is carried in, and
    // the full total is printed.
    EXPECT_FALSE(p3.contains(QStringLiteral("REPORT")));
    EXPECT_TRUE(p3.contains(QStringLiteral("TOTAL DU MANDAT")));
}

// Checks the same split as the printed test, on the computed lines before any layout.
TEST_F(Documents, CarriedAmountsOfAMandateAreComputedPerPage) {
    SixLignes();
    const auto m = ConstruireMandats(mandats, p, lectures);
    ASSERT_EQ(m.size(), 1u);
    ASSERT_EQ(m[0].lignes.size(), 6u);
    const auto& l5 = m[0].lignes[4];
    const auto& l6 = m[0].lignes[5];
    EXPECT_EQ(l5.page, 1);
    EXPECT_FALSE(l5.dernierePage);
    // Running totals cover the mandate from its first line: 10 + 20 + 30 + 40 + 50.
    EXPECT_EQ(l5.cumulMontant, M("150.00"));
    EXPECT_EQ(l5.cumulPieces, 15);
    EXPECT_EQ(l6.page, 2);
    EXPECT_TRUE(l6.dernierePage);
    // What the second page carries in is the running total of the last line of the first page.
    EXPECT_EQ(l6.reportMontant, M("150.00"));
    EXPECT_EQ(l6.reportPieces, 15);
    // The running total goes on across the page break instead of starting again: 150.00 + 60.00,
    // and 15 + 6 pieces.
    EXPECT_EQ(l6.cumulMontant, M("210.00"));
    EXPECT_EQ(l6.cumulPieces, 21);
    // These come from the reading function given to the fixture, not from the 1000.00 and 4 pieces
    // stored in the rows.
    EXPECT_EQ(m[0].anterieurMontant, M("500.00"));
    EXPECT_EQ(m[0].anterieurPieces, 7);
}

TEST_F(Documents, PdfOfASixLineMandateHasTwoPagesAndItsTotalOnTheLastOnly) {
    SixLignes();
    const auto doc = MettreEnPageMandatement(mandats, vide, p, lectures, TTypeImpression::Mandats, false);
    // The directory and the PDF in it are deleted when the test ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("mandat.pdf"));
    report::writePdf(*doc.document, pdf);
    const QStringList pages = PdfPages(pdf);
    // Must stop the test on a mismatch: the list is empty when pdftotext fails, and both pages are
    // indexed below.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("REPORT")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("REPORT")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("TOTAL DU MANDAT")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("TOTAL DU MANDAT")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("MANDATEMENT COLLECTIF")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("NOM ET REFERENCES BANCAIRES DES")));
}

TEST_F(Documents, SlipJournalAddsAccountsPerServiceAndTotalsAToE) {
    // Mandate 1: AP 6068 on two liquidations; 2: AP 6064; 3: VS 6068.
    Ligne a;
    a.montant = QStringLiteral("100.00");
    Ajouter(mandats, a);
    // The same object is changed and added again, so the second row keeps mandate 1 and account
    // 6068 and differs by its liquidation and amount.
    a.liquidation = 2;
    a.montant = QStringLiteral("50.25");
    Ajouter(mandats, a);
    Ligne b;
    b.mandat = 2;
    b.liquidation = 3;
    b.compte = QStringLiteral("6064");
    b.montant = QStringLiteral("20.00");
    Ajouter(mandats, b);
    Ligne c;
    c.mandat = 3;
    c.liquidation = 4;
    c.code = QStringLiteral("VS");
    c.montant = QStringLiteral("9.75");
    Ajouter(mandats, c);

    // Rows of the same mandate, service and account merge into one journal line, and a subtotal
    // closes each service.
    const TBordereauJournal j = ConstruireBordereauJournal(mandats);
    struct Attendu {
        bool sousTotal;
        int mandat;
        const char* service;
        const char* compte;
        const char* montant;
    };
    // Mandate 1 gives 100.00 + 50.25 = 150.25. The AP subtotal adds mandate 2 for 170.25, and VS
    // has its one line of 9.75. Subtotals have 0 as their mandate number.
    const Attendu attendu[] = {{false, 1, "AP", "6068", "150.25"},
                               {false, 2, "AP", "6064", "20.00"},
                               {true, 0, "AP", "", "170.25"},
                               {false, 3, "VS", "6068", "9.75"},
                               {true, 0, "VS", "", "9.75"}};
    // Fatal, since the loop uses the same index for both lists.
    ASSERT_EQ(j.lignes.size(), std::size(attendu));
    for (size_t i = 0; i < j.lignes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(j.lignes[i].sousTotal, attendu[i].sousTotal);
        EXPECT_EQ(j.lignes[i].noMandat, attendu[i].mandat);
        EXPECT_EQ(j.lignes[i].service, QString::fromLatin1(attendu[i].service));
        if (!attendu[i].sousTotal) {
            EXPECT_EQ(j.lignes[i].compte, QString::fromLatin1(attendu[i].compte));
        }
        EXPECT_EQ(j.lignes[i].montant, M(attendu[i].montant));
    }
    EXPECT_EQ(j.totalBordereau, M("180.00"));                   // A
    // Each of the four rows repeats the slip's 1000.00 and 150.00. The journal takes them once;
    // adding them up by row would give 4000.00 and 600.00.
    EXPECT_EQ(j.totalAnterieurs, M("1000.00"));                 // B
    EXPECT_EQ(j.totalEmis(), M("1180.00"));                     // C = A + B
    EXPECT_EQ(j.totalRejets, M("150.00"));                      // D
    EXPECT_EQ(j.totalAdmis(), M("1030.00"));                    // E = C - D
    EXPECT_EQ(j.totalAdmis(), j.totalBordereau + j.totalAnterieurs - j.totalRejets);

    const auto doc = MettreEnPageMandatement(mandats, vide, p, lectures, TTypeImpression::Bordereau, false);
    ASSERT_EQ(doc.document->pageCount(), 1);
    const QString page = doc.document->pageTextDump(0);
    EXPECT_TRUE(page.contains(QStringLiteral("BORDEREAU JOURNAL DES MANDATS EMIS")));
    EXPECT_FALSE(page.contains(QStringLiteral("MANDATEMENT COLLECTIF")));  // the journal alone
    EXPECT_FALSE(page.contains(QStringLiteral("A REPORTER")));
    // The line break matters: it tells the label "REPORT" from the beginning of "A REPORTER".
    EXPECT_FALSE(page.contains(QStringLiteral("REPORT\n")));
    // A text that ends with a line break must also end there in the dump, which pins where the
    // closing statement is cut into lines. No-break spaces are turned into plain ones first, so
    // that "1 180.00" is found whichever space separates the thousands.
    for (const char* t : {"TOTAL DU BORDEREAU", "1 180.00", "1 030.00", "ARRETE LE PRESENT BORDEREAU A LA SOMME\n",
                          "FIGURANT LIGNE A.\n", "L'ORDONNATEUR SOUSSIGNE CERTIFIE\n", "LE SERVICE FAIT.\n",
                          "L'ORDONNATEUR :\n", "M. DUPONT", "PAIEMENT"})
        EXPECT_TRUE(QString(page).replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0xA0), QLatin1Char(' '))
                        .contains(QString::fromUtf8(t)))
            << t;
    // Printed whole: no text wider or taller than its box (the statement once ran past the margin,
    // the 11-point "PAIEMENT" lost its lower half), none touching the next one on its line (the
    // officer's label ran into his name).
    EXPECT_EQ(TextesCoupes(*doc.document), QStringList());
    // The right limit is the page width less the right margin; a text may fit its own box and
    // still pass it.
    const double droite = doc.document->pageSize().width() - doc.document->pageSetup.margins.right();
    for (const report::Element& e : doc.document->page(0).elements)
        if (e.kind == report::Element::Kind::Text) {
            EXPECT_LE(e.rect.right(), droite + 0.01) << e.text.toStdString();
        }
}

// The amount printed on the line of a page's dump that holds `libelle` (a dump line is
// "x y width height flags text").
QString MontantSur(const QString& page, const QString& libelle) {
    // Kept as the text found in the dump: the label and its amount must be printed with exactly
    // the same height value.
    QString y;
    const QStringList lignes = page.split(QLatin1Char('\n'));
    for (const QString& ligne : lignes) {
        const QStringList champs = ligne.simplified().split(QLatin1Char(' '));
        // The label must be the whole text of the line, so "REPORT" does not match "A REPORTER".
        // The text is cut from the raw line after the flags, looked for from character 20 on so
        // that equal digits in the coordinates are passed over. If several lines match, the last
        // one counts.
        if (champs.size() >= 6 && ligne.mid(ligne.indexOf(champs.at(4), 20) + champs.at(4).size()).trimmed() == libelle)
            y = champs.at(1);
    }
    if (y.isEmpty()) return {};
    // Accepts digits with plain or no-break spaces between them and two decimals, such as "1
    // 180.00". Labels, piece counts and negative amounts do not match.
    static const QRegularExpression nombre(QStringLiteral("^[0-9][0-9 \u00a0\u202f]*\\.[0-9]{2}$"));
    for (const QString& ligne : lignes) {
        const QStringList champs = ligne.simplified().split(QLatin1Char(' '));
        if (champs.size() < 6 || champs.at(1) != y) continue;
        const QString t = ligne.mid(ligne.indexOf(champs.at(4), 20) + champs.at(4).size()).trimmed();
        // The first amount at that height is returned, in dump order, with its separators as
        // printed.
        if (nombre.match(t).hasMatch()) return t;
    }
    return {};
}

TEST_F(Documents, ALongSlipJournalCarriesEachPageToTheNext) {
    // Each mandate has an account of its own, 6001 to 6070, so that no two rows merge and the
    // journal gets 70 lines, enough for a second page.
    for (int i = 1; i <= 70; ++i) {
        Ligne l;
        l.mandat = i;
        l.liquidation = i;
        l.compte = QString::number(6000 + i);
        l.montant = QStringLiteral("1.00");
        Ajouter(mandats, l);
    }
    const auto r = CreerEtatBordereauJournal(ConstruireBordereauJournal(mandats), p);
    const auto doc = r->render();
    ASSERT_GE(doc->pageCount(), 2);
    // Stops before the last page, which has no following page to compare with.
    for (int i = 0; i + 1 < doc->pageCount(); ++i) {
        SCOPED_TRACE(i);
        const QString aReporter = MontantSur(doc->pageTextDump(i), QStringLiteral("A REPORTER"));
        // Without this check, two labels both missing would give two empty strings and pass as
        // equal.
        EXPECT_FALSE(aReporter.isEmpty());
        EXPECT_EQ(MontantSur(doc->pageTextDump(i + 1), QStringLiteral("REPORT")), aReporter);
    }
    // Nothing comes before the first page, so it must not show a carried amount.
    EXPECT_TRUE(MontantSur(doc->pageTextDump(0), QStringLiteral("REPORT")).isEmpty());
    // The last page ends with the slip's totals in place of an amount to carry.
    EXPECT_FALSE(doc->pageTextDump(doc->pageCount() - 1).contains(QStringLiteral("A REPORTER")));
    EXPECT_TRUE(doc->pageTextDump(doc->pageCount() - 1).contains(QStringLiteral("TOTAL DES BORDEREAUX ADMIS")));
}

TEST_F(Documents, AnEarlierYearPrintedAfterItsEndIsAChargeToPay) {
    struct Cas {
        bool courant;
        QDate edition;
        const char* legende;
        bool coordonnees;
    } cas[] = {
        {true, QDate(2025, 1, 10), "PAIEMENT", true},          // the year is still current
        {false, QDate(2024, 12, 31), "PAIEMENT", true},        // printed within its year
        {false, QDate(2025, 1, 10), "CHARGES A PAYER", false},  // printed after its end
        {false, QDate(), "CHARGES A PAYER", false},             // not printed yet
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.legende);
        p.exerciceCourant = c.courant;
        EXPECT_EQ(LibellePaiement(p, c.edition), QString::fromLatin1(c.legende));
        // A new table for each case: in the fixture's shared one, the rows of earlier cases would
        // remain.
        report::TableDataSource t(ColonnesMandats());
        // The three lines share mandate 1: an ordinary supplier, payment mode 8, and the name
        // "DIVERS CREANCIERS". An invalid date in the case becomes a null print date in the rows.
        Ligne banque;
        Ajouter(t, banque, 3, c.edition);
        Ligne mode8;
        mode8.liquidation = 2;
        mode8.mode = 8;
        Ajouter(t, mode8, 3, c.edition);
        Ligne divers;
        divers.liquidation = 3;
        divers.fournisseur = QStringLiteral("DIVERS CREANCIERS");
        Ajouter(t, divers, 3, c.edition);
        const auto m = ConstruireMandats(t, p, lectures);
        ASSERT_EQ(m.size(), 1u);
        const QString provisoire = QStringLiteral("Liquidation provisoire prestations certifiées réalisées au 31 décembre 2024");
        // The bank account is printed in groups of 5, 5, 11 and 2 digits. Joining the lines allows
        // a search for part of one, as the bank's name follows on the same line.
        EXPECT_EQ(m[0].lignes[0].creancier.join(QLatin1Char('|')).contains(QStringLiteral("30004 00820 00012345678 14")),
                  c.coordonnees);
        // The list's own search wants a whole line equal to the label. For an ordinary creditor,
        // exactly one of the two appears: the bank details or the provisional label.
        EXPECT_EQ(m[0].lignes[0].creancier.contains(provisoire), !c.coordonnees);
        // Payment mode 8 and "DIVERS CREANCIERS" never carry the provisional label.
        EXPECT_FALSE(m[0].lignes[1].creancier.contains(provisoire));
        EXPECT_FALSE(m[0].lignes[2].creancier.contains(provisoire));

        const auto doc = MettreEnPageMandatement(t, vide, p, lectures, TTypeImpression::Ensemble, false);
        const QString dump = doc.document->textDump();
        // The count is exact, so the caption may appear nowhere else in the document, and the
        // footer and the journal must agree on it.
        EXPECT_EQ(dump.count(QString::fromLatin1(c.legende)), 2);  // the mandate's footer and the journal
    }
}

// The rows keep the default print date and the year is current, so the provisional label does not
// come into play and the bank line depends only on the case.
TEST_F(Documents, TheCreditorsLinesFollowThePayeeTheOriginAndTheBankData) {
    struct Cas {
        const char* nom;
        Ligne ligne;
        QChar metropole;
        QStringList attendu;
    };
    // Each variant starts from the default line and changes only what its case is about.
    Ligne simple;
    Ligne tiers;
    tiers.tiers = QStringLiteral("CABINET ROUX");
    Ligne regie;
    regie.origine = QStringLiteral("R");
    Ligne sepa;
    sepa.sepa = QStringLiteral("O");
    sepa.demat = QStringLiteral("O");
    Ligne mode99;
    mode99.mode = 99;
    const Cas cas[] = {
        {"supplier", simple, QLatin1Char(' '), {"PAPETERIE DU CENTRE", "30004 00820 00012345678 14   BNP PARIS"}},
        {"payee", tiers, QLatin1Char(' '),
         {"CABINET ROUX", "(pour le compte de PAPETERIE DU CENTRE)", "30004 00820 00012345678 14   BNP PARIS"}},
        {"cash office", regie, QLatin1Char(' '), {"PAPETERIE DU CENTRE", "Pour ordre"}},
        {"SEPA and Chorus", sepa, QLatin1Char(' '),
         {"PAPETERIE DU CENTRE", "FR76 3000 4008 2000 0123 4567 814   BNPAFRPPXXX", "Ce créancier utilise Chorus Pro"}},
        {"abroad", simple, QLatin1Char('E'), {"PAPETERIE DU CENTRE", "30004008200001234567814   BNP PARIS"}},
        {"mode 99", mode99, QLatin1Char(' '), {"PAPETERIE DU CENTRE", "30004008200001234567814   BNP PARIS"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Set again for each case, since the settings are shared by the whole loop: the 'E' of the
        // "abroad" case must not reach the next one.
        p.codeMetropole = c.metropole;
        report::TableDataSource t(ColonnesMandats());
        Ajouter(t, c.ligne);
        const auto m = ConstruireMandats(t, p, lectures);
        // The whole list is compared, so the order of the lines and the absence of others count as
        // well. A French account number is grouped as above and an IBAN by fours; with 'E' or mode
        // 99 the number is printed as stored.
        EXPECT_EQ(m.at(0).lignes.at(0).creancier, c.attendu);
    }
}

TEST_F(Documents, TheObjectShowsTheInvoiceInTheCurrentYearAndTheReversalCredit) {
    Ligne l;
    l.facture = QStringLiteral("F-2024-17");
    l.origine = QStringLiteral("X");
    Ajouter(mandats, l);
    // "Commentaire 1" comes from the liquidation number that Ajouter writes into the comment.
    EXPECT_EQ(ConstruireMandats(mandats, p, lectures).at(0).lignes.at(0).objet,
              (QStringList{"Fournitures", "Commentaire 1", "F-2024-17", "Sur crédit d'extourne"}));
    // The same row is read again with only the year changed: the invoice number goes, while the
    // mention due to origin "X" stays.
    p.exerciceCourant = false;
    EXPECT_EQ(ConstruireMandats(mandats, p, lectures).at(0).lignes.at(0).objet,
              (QStringList{"Fournitures", "Commentaire 1", "Sur crédit d'extourne"}));
}

// The first two rows share supplier, service and account and so form one group; the third is alone
// in its own. The reversal mandates differ on all three.
report::TableDataSource LiquidationsDefinitives() {
    report::TableDataSource t(QStringList{"FOURNISSEUR", "CODE", "INTITULE_SERVICE", "COMPTE", "INTITULE_COMPTE",
                                          "NO_MANDAT_EXT", "MONTANT_MANDAT_EXT", "REF_EXT", "NO_MANDAT", "NO_BORDEREAU",
                                          "MONTANT_LIQ_DEF", "MONTANT_RESTANT", "RUPTURE"});
    auto ligne = [&t](const char* f, const char* compte, int noExt, const char* ext, int mandat, const char* liq,
                      const char* reste) {
        // Cells follow the column names above by position. The last one is the group key,
        // supplier, service and account end to end, such as "ALPHAAP6068".
        t.addRow({QString::fromLatin1(f), QStringLiteral("AP"), QStringLiteral("Act."), QString::fromLatin1(compte),
                  QStringLiteral("Fourn."), noExt, QVariant::fromValue(M(ext)), QStringLiteral("Extourne %1").arg(noExt),
                  mandat, 3, QVariant::fromValue(M(liq)), QVariant::fromValue(M(reste)),
                  QString::fromLatin1(f) + QStringLiteral("AP") + QString::fromLatin1(compte)});
    };
    ligne("ALPHA", "6068", 41, "300.00", 5, "100.00", "200.00");
    ligne("ALPHA", "6068", 42, "80.00", 5, "30.00", "50.00");
    ligne("BETA", "6064", 43, "60.00", 6, "60.00", "0.00");
    return t;
}

TEST_F(Documents, DefinitiveLiquidationsRepeatOnlyWhatChangesAndTakeTheirRemainder) {
    const auto t = LiquidationsDefinitives();
    // The group totals match the rows: 100.00 + 30.00 for ALPHA and 60.00 for BETA.
    lectures.totalMontantExtourne = [](const QString& f, const QString&, const QString&) {
        return f == QLatin1String("ALPHA") ? M("130.00") : M("60.00");
    };
    // The 250.00 for mandate 41 differs on purpose from its stored remainder of 200.00, so that
    // the two ways of finding the remainder give different results.
    lectures.resteExtourne = [](int no) { return no == 41 ? M("250.00") : M("0.00"); };
    auto l = ConstruireLiquidationsDefinitives(t, lectures, false);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_TRUE(l[0].premiere);
    EXPECT_EQ(l[0].fournisseur, QStringLiteral("ALPHA"));
    EXPECT_EQ(l[0].bordereauMandat, QStringLiteral("3 - 5"));
    // Only the first line of a group holds the total; the next one holds zero, so adding up the
    // column counts each group once.
    EXPECT_EQ(l[0].montantGroupe, M("130.00"));
    EXPECT_FALSE(l[1].premiere);
    EXPECT_TRUE(l[1].fournisseur.isEmpty());
    EXPECT_TRUE(l[1].bordereauMandat.isEmpty());
    EXPECT_EQ(l[1].montantGroupe, Currency());
    EXPECT_TRUE(l[2].premiere);
    // Mandates printed for the first time: the reversal mandate's stored remainder.
    EXPECT_EQ(l[0].reste, M("200.00"));
    // Printed again: its amount less what the slips up to this one realised on it.
    l = ConstruireLiquidationsDefinitives(t, lectures, true);
    // 300.00 - 250.00, where the stored remainder would have given 200.00.
    EXPECT_EQ(l[0].reste, M("50.00"));
    // Nothing was realised on mandate 42, so its whole 80.00 remains, where the stored value is
    // 50.00.
    EXPECT_EQ(l[1].reste, M("80.00"));
}

// The rows are small enough for each section to take one page, so each title is collected once.
TEST_F(Documents, EachPrintingChoiceHoldsItsSections) {
    Ajouter(mandats, Ligne{});
    const auto t = LiquidationsDefinitives();
    struct Cas {
        TTypeImpression choix;
        const report::DataSource* liqDef;
        QStringList titres;
    };
    const QString m = QStringLiteral("MANDATEMENT COLLECTIF"), l = QStringLiteral("LIQUIDATIONS DEFINITIVES"),
                  j = QStringLiteral("BORDEREAU JOURNAL DES MANDATS EMIS");
    // Definitive liquidations appear only when there are rows for them, and not when the journal
    // is printed alone, even if rows are given.
    const Cas cas[] = {{TTypeImpression::Ensemble, &t, {m, l, j}}, {TTypeImpression::Ensemble, &vide, {m, j}},
                       {TTypeImpression::Mandats, &t, {m, l}},     {TTypeImpression::Mandats, &vide, {m}},
                       {TTypeImpression::Bordereau, &t, {j}}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(static_cast<int>(c.choix));
        const auto doc = MettreEnPageMandatement(mandats, *c.liqDef, p, lectures, c.choix, false);
        QStringList titres;
        for (int i = 0; i < doc.document->pageCount(); ++i)
            for (const QString& s : {m, l, j})
                if (doc.document->pageTextDump(i).contains(s)) titres << s;
        // Compares the order of the sections as well as their presence, because the titles are
        // collected page by page.
        EXPECT_EQ(titres, c.titres);
        // The preview title is the same for the three choices.
        EXPECT_EQ(doc.Principal().title(), QStringLiteral("Aperçu avant impression du mandatement"));
    }
}

// Brings together a mandate of two pages, one with a payee, an IBAN and an invoice, a support
// establishment and definitive liquidations, so that one dump covers them all.
TEST_F(Documents, TheWholeDocumentMatchesItsReference) {
    SixLignes(1);
    Ligne tiers;
    tiers.mandat = 2;
    tiers.liquidation = 200;
    tiers.compte = QStringLiteral("6064");
    tiers.tiers = QStringLiteral("CABINET ROUX");
    tiers.sepa = QStringLiteral("O");
    tiers.facture = QStringLiteral("F-88");
    Ajouter(mandats, tiers);
    p.etablissement.supportCode = QStringLiteral("0750002B");
    p.etablissement.supportNom = QStringLiteral("COLLEGE BALZAC");
    p.etablissement.supportLieu = QStringLiteral("75017 PARIS");
    const auto t = LiquidationsDefinitives();
    const auto doc = MettreEnPageMandatement(mandats, t, p, lectures, TTypeImpression::Ensemble, false);
    // An empty result means agreement; otherwise the failure message shows the first line that
    // differs.
    EXPECT_EQ(CompareWithReference(QStringLiteral("mandatement_ensemble"), doc.document->textDump()), QString());
    // Every page printed whole in the report font: no heading or label wider than its column.
    EXPECT_EQ(TextesCoupes(*doc.document), QStringList());
}

}  // namespace
