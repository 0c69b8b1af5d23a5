/*
 * Builds the printed recovery documents: the landscape slip, the form of one order per page, and
 * the list of waiting orders. A builder fills a table data source from the data passed in, then
 * lays out bands whose fields name that table's columns, so a column name and the field quoting it
 * change together. Page totals of the slip are worked out beforehand and repeated in its rows,
 * while the waiting list leaves its totals to the report's sums. CreerDocumentsRecouvrement
 * renders the forms and the slip and has Enchainer join them into one document, forms first. Rows
 * are printed in the order received: nothing is sorted here.
 */
#include "ledrin/receivables/recovery/slip_report.h"

#include <algorithm>

#include "framework/report_heading.h"
#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::recovery {

using report::Band;
using report::BandKind;

namespace {

// Converts at run time from UTF-8, for the literals with accents or the degree sign.
QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// Shares the lines out over pages of kLignesParPage before the report exists, because REPORT and
// A_REPORTER depend on where a page ends. The rows then carry their page's figures, and a group on
// PAGE turns them into printed pages. Needs d.lignes in number order, as the rows are laid down as
// they come.
std::unique_ptr<report::Report> CreerBordereauRecouvrement(const DonneesBordereau& d) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression des ordres de recouvrement."));
    r->setDocumentName(QStringLiteral("Documents Ordres recouvrement"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(8, 6, 8, 6);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    // The page each line goes on, and what is brought forward and carried on each page.
    auto lignes = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("PAGE"), QStringLiteral("DATE"), QStringLiteral("DEBITEUR"), QStringLiteral("MONTANT"),
                    QStringLiteral("NB_PIECES"), QStringLiteral("COMPTE"), QStringLiteral("NUMERO"), QStringLiteral("REFERENCE"),
                    QStringLiteral("REPORT"), QStringLiteral("A_REPORTER"), QStringLiteral("DERNIERE")});
    const int n = static_cast<int>(d.lignes.size());
    const int pages = std::max(1, (n + kLignesParPage - 1) / kLignesParPage);
    // Two separate amounts: cumul starts from the earlier orders and feeds the carried figures,
    // total starts from nothing and holds this slip's own lines for line A.
    Currency cumul = d.avant, total;
    int pieces = 0;
    for (const auto& l : d.lignes) {
        total += l.montant;
        pieces += l.nbPieces;
    }
    // Example with d.avant at 100.00 and two pages whose lines come to 250.00 and 40.00: the first
    // page has 100.00 brought forward and 350.00 carried, the second 350.00 brought forward and
    // 390.00 at its end.
    for (int p = 0; p < pages; ++p) {
        const Currency rapporte = cumul;
        // The last page may be short, hence the min: with 20 lines a page and 41 in all, page 2
        // runs from 40 to 41. With no line at all, debut and fin are both 0 and no row is added.
        const int debut = p * kLignesParPage, fin = std::min(n, debut + kLignesParPage);
        Currency aReporter = rapporte;
        // The page's whole sum has to be known before its first row is added, since all its rows
        // carry the same A_REPORTER; merging this loop with the next would store partial sums.
        for (int i = debut; i < fin; ++i) aReporter += d.lignes[static_cast<std::size_t>(i)].montant;
        for (int i = debut; i < fin; ++i) {
            const auto& l = d.lignes[static_cast<std::size_t>(i)];
            // Amounts go in as Currency values, not text, so that the fields can apply the amount
            // mask and the footer can read them back with currency().
            lignes->addRow({p, d.dateEdition.toString(QStringLiteral("dd/MM/yyyy")), l.debiteur, QVariant::fromValue(l.montant),
                            l.nbPieces, l.compte, l.numero, l.reference, QVariant::fromValue(rapporte),
                            QVariant::fromValue(aReporter), p == pages - 1 ? QStringLiteral("O") : QStringLiteral("N")});
        }
        // The next page's brought-forward amount is this page's carried one; this is the only link
        // between two pages.
        cumul = aReporter;
    }
    // The report takes ownership of the table, so lignes is empty from here on.
    r->setDataSource(std::move(lignes));
    const QString masque = MasqueMontantEdition();
    // The width plus the two side margins of 8 makes 297, the long side of an A4 sheet in
    // millimetres. The last column ends at the same 281 (200 + 81).
    constexpr double largeur = 281, slot = 6.35;

    Band& tete = r->addBand(BandKind::PageHeader);
    auto& titre = tete.addText(QStringLiteral("BORDEREAU DES ORDRES DE RECOUVREMENT"), QRectF(0, 0, largeur, 6));
    titre.setBold(true);
    titre.setPointSize(12);
    titre.setAlignment(Qt::AlignHCenter);
    tete.addText(QStringLiteral("DESIGNATION DE L'ETABLISSEMENT"), QRectF(0, 8, 80, 4)).setBold(true);
    double y = 12;
    // The postal code and town are joined by a space, so when both are empty the trimmed text is
    // empty as well and the line is skipped like the others.
    for (const QString& t : {d.NomImprime(), d.adresse1, d.adresse2, d.codePostal + QLatin1Char(' ') + d.ville, d.IdImprime()}) {
        if (t.trimmed().isEmpty()) continue;  // an empty line moves the next ones up
        tete.addText(t, QRectF(0, y, 120, 4));
        y += 4;
    }
    tete.addText(QStringLiteral("EXERCICE ") + QString::number(d.exercice), QRectF(200, 8, 81, 4));
    tete.addText(QStringLiteral("DATE : ") + d.dateEdition.toString(QStringLiteral("dd/MM/yyyy")), QRectF(200, 12, 81, 4));
    tete.addText(L("N° BORDEREAU ") + QString::number(d.numeroBordereau), QRectF(200, 16, 81, 4));
    struct Colonne {
        const char* titre;
        double x, w;
    };
    const Colonne cols[] = {{"DATE", 0, 20},       {"REFERENCE", 20, 60},  {"SOMMES A\nRECOUVRER", 80, 30},
                            {"NB P.J.", 110, 14},  {"NUMERO DU\nCOMPTE", 124, 22}, {"N°\nORDRE", 146, 18},
                            {"N° BORD", 164, 16},  {"EX. ORIGINE", 180, 20}, {"OBJET\n(PIECES JUSTIFICATIVES)", 200, 81}};
    // The column titles start below whichever is lower, the address block or the right-hand block
    // ending at 20. With five address lines y is 32 and the titles start at 33; with two, y is 20,
    // the floor of 22 applies and they start at 23.
    const double yc = std::max(y, 22.0) + 1;
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, yc, c.w, 8));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        t.setAlignment(Qt::AlignHCenter);
    }
    tete.setHeight(yc + 8);

    // Page breaks follow the PAGE column, not the space left on the sheet. A full group of
    // kLignesParPage rows must therefore fit with its heading, header and footer: a change to
    // slot, to a band's height or to the margins has to be weighed against that constant.
    report::Group& g = r->addGroup(QStringLiteral("page"), QStringLiteral("PAGE"));
    g.setNewPage(true);
    Band& enTete = g.header();
    enTete.addText(QStringLiteral("REPORT"), QRectF(20, 0, 60, slot)).setBold(true);
    enTete.addField(QStringLiteral("REPORT"), QRectF(80, 0, 30, slot), masque).setAlignment(Qt::AlignRight);
    enTete.setHeight(slot);
    // PAGE counts from 0, so the brought-forward line is hidden on the first page. A nonzero
    // d.avant is thus not shown there, though it is included in the amount that page carries.
    // Visibility is set both ways at each call because the same band serves all the groups.
    enTete.setBeforePrint([](report::BandEvent& e) { e.band().setVisible(e.value(QStringLiteral("PAGE")).toInt() > 0); });

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addField(QStringLiteral("DATE"), QRectF(0, 0, 20, slot));
    ligne.addField(QStringLiteral("DEBITEUR"), QRectF(20, 0, 60, slot));
    ligne.addField(QStringLiteral("MONTANT"), QRectF(80, 0, 30, slot), masque).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("NB_PIECES"), QRectF(110, 0, 14, slot)).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("COMPTE"), QRectF(124, 0, 22, slot));
    ligne.addField(QStringLiteral("NUMERO"), QRectF(146, 0, 18, slot)).setAlignment(Qt::AlignRight);
    ligne.addText(QString::number(d.numeroBordereau), QRectF(164, 0, 16, slot)).setAlignment(Qt::AlignRight);
    // The origin year is taken as the one before the slip's: a slip of 2024 prints 2023 on all its
    // lines. It is not read from the order.
    ligne.addText(QString::number(d.exercice - 1), QRectF(180, 0, 20, slot)).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("REFERENCE"), QRectF(200, 0, 81, slot));
    ligne.setHeight(slot);

    // Closing a page: the carried amount, or on the last page lines A to C and the closing words.
    Band& pied = g.footer();
    pied.addLine(QLineF(0, 0.2, largeur, 0.2), 0.4);
    // The closing amounts are formatted once, here, and the closures below keep the texts. The
    // general total adds this slip to the earlier slips (d.anterieurs); d.avant plays no part in
    // it.
    const QString totalTexte = MontantToStr(total), anterieursTexte = MontantToStr(d.anterieurs),
                  generalTexte = MontantToStr(total + d.anterieurs);
    // Reads the flag from the current row. All rows of a page hold the same DERNIERE and
    // A_REPORTER, so the footer gets the right answer whichever of them is current.
    const auto derniere = [](const report::RenderContext& c) { return c.text(QStringLiteral("DERNIERE")) == QLatin1String("O"); };
    // The three footer lines, each with its label, amount and number of pieces. Only the first has
    // something to print on a page that isn't the last; the others return empty strings there but
    // keep their place, so the footer has the same height throughout. The closures run at
    // rendering, after this function has returned, so they capture by value.
    const struct {
        double y;
        std::function<QString(const report::RenderContext&)> gauche, montant, pj;
    } lignesPied[] = {
        {1,
         [=](const report::RenderContext& c) { return derniere(c) ? QStringLiteral("A  TOTAL DU PRESENT BORDEREAU") : QStringLiteral(" A REPORTER"); },
         [=](const report::RenderContext& c) {
             return derniere(c) ? totalTexte : MontantToStr(c.currency(QStringLiteral("A_REPORTER")));
         },
         [=](const report::RenderContext& c) { return derniere(c) ? QString::number(pieces) : QString(); }},
        {1 + slot,
         [=](const report::RenderContext& c) { return derniere(c) ? QStringLiteral("B  TOTAL DES BORDEREAUX ANTERIEURS") : QString(); },
         [=](const report::RenderContext& c) { return derniere(c) ? anterieursTexte : QString(); },
         [=, pa = d.piecesAnterieures](const report::RenderContext& c) { return derniere(c) ? QString::number(pa) : QString(); }},
        {1 + 2 * slot,
         [=](const report::RenderContext& c) { return derniere(c) ? QStringLiteral("C  TOTAL GENERAL DES EMISSIONS") : QString(); },
         [=](const report::RenderContext& c) { return derniere(c) ? generalTexte : QString(); },
         [=, p = pieces + d.piecesAnterieures](const report::RenderContext& c) { return derniere(c) ? QString::number(p) : QString(); }},
    };
    // Each function is copied into its closure: lignesPied is a local array, and a reference to lp
    // would dangle by the time the report is rendered.
    for (const auto& lp : lignesPied) {
        pied.addComputed([f = lp.gauche](const report::RenderContext& c) -> report::ComputedValue { return f(c); },
                         QRectF(0, lp.y, 80, slot)).setBold(true);
        pied.addComputed([f = lp.montant](const report::RenderContext& c) -> report::ComputedValue { return f(c); },
                         QRectF(80, lp.y, 30, slot)).setAlignment(Qt::AlignRight);
        pied.addComputed([f = lp.pj](const report::RenderContext& c) -> report::ComputedValue { return f(c); },
                         QRectF(110, lp.y, 14, slot)).setAlignment(Qt::AlignRight);
    }
    // A copy, since the closure below may run when d no longer exists.
    const QString chef = d.chefEtablissement;
    pied.addComputed(
        [=](const report::RenderContext& c) -> report::ComputedValue {
            return derniere(c) ? QStringLiteral("ARRETE LE PRESENT BORDEREAU A LA SOMME FIGURANT LIGNE A") : QString();
        },
        QRectF(0, 2 + 3 * slot, 140, 5));
    pied.addComputed(
        [=](const report::RenderContext& c) -> report::ComputedValue {
            return derniere(c) ? QStringLiteral("LE CHEF D'ETABLISSEMENT  ") + chef : QString();
        },
        QRectF(160, 2 + 3 * slot, 121, 5));
    // With slot at 6.35 this is 28.4, which leaves room under the closing words: they start at
    // 21.05 and end at 26.05.
    pied.setHeight(3 + 4 * slot);
    return r;
}

// Appends the pages of b to those of a in a new document, leaving both sources unchanged. Title,
// document name and page setup come from a alone, so the order of the arguments decides them as
// well as the order of the pages.
std::shared_ptr<const report::Document> Enchainer(const report::Document& a, const report::Document& b) {
    auto d = std::make_shared<report::Document>();
    d->pageSetup = a.pageSetup;
    d->title = a.title;
    d->documentName = a.documentName;
    // Offset added to the numbering of the source being copied. If a uses the values 0 and 1, its
    // highest is 1 and the offset becomes 2, so b's 0 turns into 2 and can't be confused with a's.
    int numerotations = 0;
    for (const report::Document* source : {&a, &b}) {
        // Fonts and images are indexed per document: each element is pointed at the joined ones.
        std::vector<int> polices, images;
        // Position k of polices holds the joined document's index for the source's font k, and
        // images does the same for pictures. Both must be complete before the pages are copied.
        for (const QFont& f : source->fonts()) polices.push_back(d->fontIndex(f));
        for (const QImage& i : source->images()) images.push_back(d->addImage(i));
        // Starts at -1 so that a source without pages adds 0 to the offset.
        int derniere = -1;
        for (int i = 0; i < source->pageCount(); ++i) {
            // A copy, as the source is const: the new indexes and numbering are written to the
            // copy only.
            report::Page p = source->page(i);
            for (report::Element& e : p.elements) {
                // An index that is negative or beyond the source's table is left as it stands.
                if (e.font >= 0 && e.font < static_cast<int>(polices.size()))
                    e.font = static_cast<std::int16_t>(polices[static_cast<std::size_t>(e.font)]);
                if (e.image >= 0 && e.image < static_cast<int>(images.size())) e.image = images[static_cast<std::size_t>(e.image)];
            }
            // Read before the shift, because numerotations already counts the earlier sources and
            // the sum after the loop would otherwise include them twice.
            derniere = std::max(derniere, p.numbering);
            p.numbering += numerotations;  // the slip keeps its own page numbering
            d->pages().push_back(std::move(p));
        }
        numerotations += derniere + 1;
    }
    return d;
}

// The joined document holds the forms and then the slip, but the report handed back is the slip's
// alone; the forms' report is destroyed on return. That is possible because Enchainer copies the
// pages it joins, and the two rendered documents last until its call ends.
DocumentsRecouvrement CreerDocumentsRecouvrement(const DonneesBordereau& d) {
    auto formes = CreerOrdresRecouvrement(d);
    DocumentsRecouvrement r{CreerBordereauRecouvrement(d), {}};
    r.document = Enchainer(*formes->render(), *r.report->render());
    return r;
}

// Puts the whole form in the header of a group on the order's id, with a new page per group and no
// detail band. What is common to the slip is fixed text set at build time; what belongs to the
// order is a field read from its row.
std::unique_ptr<report::Report> CreerOrdresRecouvrement(const DonneesBordereau& d) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression des ordres de recouvrement."));
    r->setDocumentName(QStringLiteral("Documents Ordres recouvrement"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(10, 8, 10, 8);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    auto lignes = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("ID"), QStringLiteral("DEBITEUR"), QStringLiteral("ADRESSE_1"), QStringLiteral("BLOC1"),
                    QStringLiteral("BLOC2"),
                    QStringLiteral("NUM_REC"), QStringLiteral("NUM_CG"), QStringLiteral("MONTANT"), QStringLiteral("REFERENCE"),
                    QStringLiteral("NO_BORD_ORIGINE"), QStringLiteral("NO_TITRE_ORIGINE"), QStringLiteral("NB_PIECES")});
    for (const auto& l : d.lignes) {
        // The second address line when there is one, then the postal code and town.
        const QString ville = l.codePostal + QStringLiteral("  ") + l.ville;
        // The amount is stored as text already formatted, which is why its field below has no
        // mask. Without a second address line the town takes BLOC1 and BLOC2 stays empty, so the
        // printed address has no gap.
        lignes->addRow({QVariant::fromValue(static_cast<qlonglong>(l.id)), l.debiteur, l.adresse1,
                        l.adresse2.isEmpty() ? ville : l.adresse2, l.adresse2.isEmpty() ? QString() : ville, l.numero, l.compte,
                        MontantToStr(l.montant), l.reference, l.noBordOrigine, l.noTitreOrigine, l.nbPieces});
    }
    r->setDataSource(std::move(lignes));
    constexpr double largeur = 277;
    // The id is distinct for each order, so two orders alike in debtor and amount still get a form
    // each.
    report::Group& g = r->addGroup(QStringLiteral("ordre"), QStringLiteral("ID"));
    g.setNewPage(true);
    Band& f = g.header();
    const QString date = d.dateEdition.toString(QStringLiteral("dd/MM/yyyy"));
    f.addText(QStringLiteral("MINISTERE : ") + d.ministere, QRectF(0, 0, 180, 5));
    auto& titre = f.addText(QStringLiteral("ORDRE DE RECOUVREMENT"), QRectF(0, 8, largeur, 7));
    titre.setBold(true);
    titre.setPointSize(14);
    titre.setAlignment(Qt::AlignHCenter);
    f.addText(QStringLiteral("SERVICE : ") + d.NomImprime(), QRectF(0, 18, 180, 5));
    f.addText(QStringLiteral("DEPARTEMENT : ") + d.codePostal + QLatin1Char(' ') + d.ville, QRectF(0, 23, 180, 5));
    f.addText(QStringLiteral("COMPTABLE ASSIGNATAIRE : ") + d.libelleComptable, QRectF(0, 28, 180, 5));
    f.addText(QStringLiteral("MINISTERE ") + d.ministereAbrege, QRectF(200, 18, 77, 5));
    f.addText(QStringLiteral("ORDONNATEUR CHEF D'ETABLISSEMENT"), QRectF(200, 23, 77, 5));
    f.addText(QStringLiteral("GESTION ") + QString::number(d.exercice), QRectF(200, 28, 77, 5));
    struct Colonne {
        const char* titre;
        double x, w;
    };
    const Colonne cols[] = {{"NOM ET ADRESSE DU DEBITEUR", 0, 80}, {"ANNEE\nORIGINE", 80, 20}, {"DATE\nEMISSION", 100, 25},
                            {"N° BORD", 125, 18},  {"N°\nORDRE", 143, 18}, {"COMPTE", 161, 22},
                            {"SOMME DUE", 183, 30}, {"EMARGEMENT\nDATE DE\nRECOUVREMENT", 213, 64}};
    int numero = 1;
    for (const Colonne& c : cols) {
        f.addText(QString::number(numero++), QRectF(c.x, 35, c.w, 4)).setAlignment(Qt::AlignHCenter);
        auto& t = f.addText(QString::fromUtf8(c.titre), QRectF(c.x, 39, c.w, 12));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        t.setAlignment(Qt::AlignHCenter);
    }
    f.addField(QStringLiteral("DEBITEUR"), QRectF(0, 52, 80, 5));
    f.addField(QStringLiteral("ADRESSE_1"), QRectF(0, 57, 80, 5));
    f.addField(QStringLiteral("BLOC1"), QRectF(0, 62, 80, 5));
    f.addField(QStringLiteral("BLOC2"), QRectF(0, 67, 80, 5));
    // As on the slip, the year of origin is the slip's year less one.
    f.addText(QString::number(d.exercice - 1), QRectF(80, 52, 20, 5)).setAlignment(Qt::AlignHCenter);
    f.addText(date, QRectF(100, 52, 25, 5)).setAlignment(Qt::AlignHCenter);
    f.addText(QString::number(d.numeroBordereau), QRectF(125, 52, 18, 5)).setAlignment(Qt::AlignHCenter);
    f.addField(QStringLiteral("NUM_REC"), QRectF(143, 52, 18, 5)).setAlignment(Qt::AlignHCenter);
    f.addField(QStringLiteral("NUM_CG"), QRectF(161, 52, 22, 5)).setAlignment(Qt::AlignHCenter);
    f.addField(QStringLiteral("MONTANT"), QRectF(183, 52, 30, 5)).setAlignment(Qt::AlignRight);
    f.addText(QStringLiteral("REFERENCES DU TITRE"), QRectF(0, 76, 100, 5)).setBold(true);
    f.addField(QStringLiteral("REFERENCE"), QRectF(0, 81, 100, 5));
    f.addText(L("N° bordereau d'origine :"), QRectF(0, 86, 45, 5));
    f.addField(QStringLiteral("NO_BORD_ORIGINE"), QRectF(45, 86, 20, 5));
    f.addText(L("N° titre d'origine :"), QRectF(0, 91, 45, 5));
    f.addField(QStringLiteral("NO_TITRE_ORIGINE"), QRectF(45, 91, 20, 5));
    f.addText(QStringLiteral("PJ :"), QRectF(0, 96, 15, 5));
    f.addField(QStringLiteral("NB_PIECES"), QRectF(15, 96, 20, 5));
    f.addText(QStringLiteral("ARRETE LE PRESENT ETAT A LA SOMME FIGURANT COLONNE 9"), QRectF(0, 106, 160, 5));
    f.addText(QStringLiteral("L'AGENT COMPTABLE"), QRectF(0, 114, 80, 5)).setBold(true);
    f.addText(d.comptable, QRectF(0, 119, 80, 5));
    f.addText(QStringLiteral("L'ORDONNATEUR"), QRectF(180, 114, 97, 5)).setBold(true);
    f.addText(d.chefEtablissement, QRectF(180, 119, 97, 5));
    f.addText(L("Somme à verser :"), QRectF(0, 130, 60, 5)).setBold(true);
    f.addText(QStringLiteral("Par chèque "), QRectF(5, 135, 100, 5));
    f.addText(QStringLiteral("Par virement sur le compte ") + d.ligneTresor, QRectF(5, 140, 272, 5));
    f.addText(L("En espèces à ma caisse"), QRectF(5, 145, 100, 5));
    f.setHeight(150);
    return r;
}

// Lists the waiting orders with a general total and, when parCompte is set, a total per account,
// plus one per establishment when tous is set too. The groups break when a value changes from one
// row to the next, so for parCompte the rows must come sorted by establishment and account, as
// RemplitGrilleVisu gives them with tri 1; sorted by date, one account could get several partial
// totals.
std::unique_ptr<report::Report> CreerListeOrdres(const std::vector<LigneOrdre>& lignes, bool tous, bool parCompte,
                                                 const EnteteListe& entete) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression des recouvrements en attente"));
    r->setDocumentName(QStringLiteral("Ordres recouvrement en attente"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6, 6, 6, 6);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("PATRONYME"), QStringLiteral("COMPTE"),
                    QStringLiteral("DATE_SAISIE"), QStringLiteral("MONTANT"), QStringLiteral("NO_BORD_ORIGINE"),
                    QStringLiteral("NO_TITRE_ORIGINE"), QStringLiteral("NB_PIECES"), QStringLiteral("EXTERNE"),
                    QStringLiteral("REFERENCE"), QStringLiteral("DEBITEUR")});
    // Only the exact value "O" prints as Oui; an empty or different value prints as Non.
    for (const auto& l : lignes)
        source->addRow({l.etablissementId, l.patronyme, l.compte, l.dateSaisie.toString(QStringLiteral("dd/MM/yyyy")),
                        QVariant::fromValue(l.montant), l.noBordOrigine, l.noTitreOrigine, l.nbPieces,
                        l.recetteExterne == QLatin1String("O") ? QStringLiteral("Oui") : QStringLiteral("Non"), l.reference,
                        l.debiteur});
    r->setDataSource(std::move(source));
    const QString masque = MasqueMontantEdition();
    constexpr double largeur = 285, h = 4.5;
    Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(L("Académie de ") + entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(230, 0, 55, 4));
    tete.addText(QStringLiteral("ETABLISSEMENT : ") + entete.etablissement, QRectF(0, 5, 180, 4));
    tete.addText(QStringLiteral("Le ") + entete.dateTravail.toString(QStringLiteral("dd/MM/yyyy")), QRectF(230, 5, 55, 4));
    tete.addText(L("Page n°"), QRectF(230, 10, 14, 4));
    tete.addSystem(report::SystemValue::PageNumber, QRectF(244, 10, 20, 4));
    auto& titre = tete.addText(QStringLiteral("ORDRES DE RECOUVREMENTS"), QRectF(0, 15, largeur, 6));
    titre.setBold(true);
    titre.setPointSize(12);
    titre.setAlignment(Qt::AlignHCenter);
    double y = 23;
    // The establishment is named from the first row, which holds because without tous the rows are
    // expected to be of a single one. The test for an empty list must stay: front() on an empty
    // vector is undefined. This line moves the column titles from 23 down to 28.
    if (!tous && !lignes.empty()) {
        tete.addText(L("Etablissement n° ") + lignes.front().etablissementId + QLatin1Char(' ') + lignes.front().patronyme,
                     QRectF(0, y, 200, 4));
        y += 5;
    }
    struct Colonne {
        const char* titre;
        const char* champ;
        double x, w;
    };
    // One table serves both the titles and the detail fields, so moving a column here moves both.
    // The totals don't follow: their position (64, width 28) is written out in the footers and the
    // summary, and must be changed along with the MONTANT column.
    const Colonne cols[] = {{"Etablissement", "ETABLISSEMENT_ID", 0, 24}, {"Compte de\nliaison", "COMPTE", 24, 20},
                            {"Date\nsaisie", "DATE_SAISIE", 44, 20},     {"Montant", "MONTANT", 64, 28},
                            {"Bordereau\nd'origine", "NO_BORD_ORIGINE", 92, 20}, {"Titre\nd'origine", "NO_TITRE_ORIGINE", 112, 18},
                            {"Nb\nPièces", "NB_PIECES", 130, 14},       {"Recette\nexterne", "EXTERNE", 144, 16},
                            {"Référence", "REFERENCE", 160, 60},        {"Débiteur", "DEBITEUR", 220, 65}};
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, y, c.w, 8));
        t.setBold(true);
        t.setFrame(report::Frame::all());
    }
    tete.setHeight(y + 9);
    // Not tied to a group, so it runs over the whole list for the summary band.
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    if (parCompte) {
        if (tous) {
            // The sum and the group share a name, and resetOnGroup refers to the group added on
            // the next line: the names have to match for the total to restart at each
            // establishment. The establishment group is added before the account group, which it
            // contains.
            r->addSum(QStringLiteral("etab"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("etab"));
            report::Group& ge = r->addGroup(QStringLiteral("etab"), QStringLiteral("ETABLISSEMENT_ID"));
            Band& pe = ge.footer();
            pe.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
                return QStringLiteral("TOTAL ETABLISSEMENT") + c.text(QStringLiteral("ETABLISSEMENT_ID"));
            }, QRectF(0, 0.5, 60, h)).setBold(true);
            pe.addVariable(QStringLiteral("etab"), report::VariableView::Current, QRectF(64, 0.5, 28, h), masque)
                .setAlignment(Qt::AlignRight);
            pe.setHeight(h + 2);
        }
        // Same pairing for the account, needed with or without the establishment level.
        r->addSum(QStringLiteral("compte"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("compte"));
        report::Group& gc = r->addGroup(QStringLiteral("compte"), QStringLiteral("COMPTE"));
        Band& pc = gc.footer();
        pc.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
            return QStringLiteral("TOTAL COMPTE ") + c.text(QStringLiteral("COMPTE"));
        }, QRectF(0, 0.5, 60, h)).setBold(true);
        pc.addVariable(QStringLiteral("compte"), report::VariableView::Current, QRectF(64, 0.5, 28, h), masque)
            .setAlignment(Qt::AlignRight);
        pc.setHeight(h + 2);
    }
    Band& ligne = r->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        // The QByteArray makes the comparison one of contents; comparing the two char pointers
        // would compare addresses. Only the amount gets the mask and right alignment, the other
        // columns print their value as it is.
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(c.x, 0, c.w, h),
                                 QByteArray(c.champ) == "MONTANT" ? masque : QString());
        if (QByteArray(c.champ) == "MONTANT") f.setAlignment(Qt::AlignRight);
    }
    ligne.setHeight(h + 0.5);
    Band& fin = r->addBand(BandKind::Summary);
    fin.addLine(QLineF(0, 0.5, largeur, 0.5), 0.4);
    fin.addText(QStringLiteral("TOTAL GENERAL"), QRectF(0, 1.5, 40, h)).setBold(true);
    // Placed under the MONTANT column like the group totals, so the amounts line up from the
    // detail to the last line.
    fin.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(64, 1.5, 28, h), masque)
        .setAlignment(Qt::AlignRight);
    fin.setHeight(h + 3);
    return r;
}

}  // namespace qor::ledrin::recovery
