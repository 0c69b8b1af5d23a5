/*
 * Turns lines already computed in memory into a printable report whose paging and styling are
 * driven by its data rows. Each line becomes one row: three control cells, then one text per
 * column. The page header band carries the title, the optional subtitle and the column headings;
 * one detail band prints the rows, and a group on the page value breaks the pages. The source, the
 * fields and the print handler meet only through the column names, so these must change together.
 */
#include "pilvo/shell/list_report.h"

#include <algorithm>

#include "platform/report/data_source.h"

namespace qor::pilvo {

using report::Band;
using report::BandKind;

std::unique_ptr<report::Report> CreerListeLignes(const TListeImprimee& liste, const std::vector<TColonneListe>& colonnes,
                                                 const std::vector<TLigneListe>& lignes, const TEntetePage& entete) {
    QStringList noms{QStringLiteral("PAGE"), QStringLiteral("GRAS"), QStringLiteral("FILET")};
    for (size_t i = 0; i < colonnes.size(); ++i) noms << QStringLiteral("C%1").arg(i);
    auto source = std::make_unique<report::TableDataSource>(noms);
    for (const TLigneListe& l : lignes) {
        // The cells follow the order of the names given to the source: PAGE, GRAS, FILET, then C0,
        // C1 and so on. A line shorter than the column list is padded with empty text, and surplus
        // cells are dropped.
        std::vector<QVariant> cellules{l.page, l.gras ? 1 : 0, l.filet ? 1 : 0};
        for (size_t i = 0; i < colonnes.size(); ++i) cellules.push_back(i < l.cellules.size() ? l.cellules[i] : QString());
        source->addRow(std::move(cellules));
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(liste.apercu);
    r->setDocumentName(liste.document);
    if (liste.paysage) r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(8, 8, 8, 8);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    // The usable width of an A4 sheet between the two margins of 8: 297 - 16 = 281 in landscape,
    // 210 - 16 = 194 in portrait.
    const double largeur = liste.paysage ? 281 : 194;

    Band& haut = AjouterEntetePage(*r, entete, liste.titre, liste.exercice, liste.style);
    for (auto& item : haut.items()) {
        // The shared header is laid out for a portrait page: its right column moves to the landscape edge.
        if (!liste.paysage) break;
        QRectF place = item->rect();
        // The shift is the difference of the two widths, 281 - 194 = 87, so an item at 140 goes to
        // 227. Full-width items are stretched instead.
        if (place.left() >= 140 && place.width() <= 60) place.moveLeft(place.left() + 87);
        else if (place.width() >= 190) place.setWidth(largeur);
        item->setRect(place);
    }
    double y = 24;
    if (!liste.sousTitre.isEmpty()) {
        // One line break gives n = 2, hence a box 9 high and headings starting at y = 22 + 9 + 1 =
        // 32.
        const int n = static_cast<int>(liste.sousTitre.count(QLatin1Char('\n'))) + 1;
        auto& s = haut.addText(liste.sousTitre, QRectF(0, 22, largeur, 4.5 * n));
        s.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        s.setWordWrap(true);
        y = 22 + 4.5 * n + 1;
    }
    // The column headings under the title, on every page.
    double hauteurTitres = 4.5;
    for (const TColonneListe& c : colonnes)
        hauteurTitres = std::max(hauteurTitres, 4.5 * (static_cast<int>(c.titre.count(QLatin1Char('\n'))) + 1));
    for (const TColonneListe& c : colonnes) {
        auto& t = haut.addText(c.titre, QRectF(c.x, y, c.largeur, hauteurTitres));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        t.setFrame(report::Frame::all());
    }
    haut.setHeight(y + hauteurTitres + 1);

    report::Group& page = r->addGroup(QStringLiteral("PAGE"), QStringLiteral("PAGE"));
    page.setNewPage(true);

    Band& ligne = r->addBand(BandKind::Detail);
    std::vector<report::TextualItem*> champs;
    for (size_t i = 0; i < colonnes.size(); ++i) {
        auto& f = ligne.addField(QStringLiteral("C%1").arg(i), QRectF(colonnes[i].x + 0.5, 0.5, colonnes[i].largeur - 1, 4));
        f.setAlignment(colonnes[i].alignement | Qt::AlignTop);
        champs.push_back(&f);
    }
    auto& filet = ligne.addLine(QLineF(0, 0, largeur, 0));
    ligne.setHeight(4.5);
    // The handler outlives this function, so it holds the items themselves, which must stay in the
    // band as long as the report prints.
    ligne.setBeforePrint([champs, &filet](report::BandEvent& e) {
        const bool gras = e.text(QStringLiteral("GRAS")) == QLatin1String("1");
        for (auto* c : champs) c->setBold(gras);
        filet.setVisible(e.text(QStringLiteral("FILET")) == QLatin1String("1"));
    });
    return r;
}

}  // namespace qor::pilvo
