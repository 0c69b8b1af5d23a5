/*
 * Builds the printable list of market headings as a report of three bands: the page header, the
 * column titles and one detail line per dataset row. CreerEtatRubriquesMarche takes the selection
 * line as ready text, which LigneSelectionRubriques can compose from the choices of the list.
 * Titles and detail fields share the same horizontal grid, so a change to one column's position
 * has to be made in both.
 */
#include "pilvo/suppliers/procurement_forecast/heading_list_report.h"

#include "pilvo/suppliers/procurement_forecast/nomenclature_forecast.h"
#include "platform/report/dataset_source.h"

namespace qor::pilvo::procurement_forecast {

using report::Band;
using report::BandKind;

QString LigneSelectionRubriques(int selection, const QString& categorie, int tri) {
    QString s = selection == 1 ? QStringLiteral("Pour la catégorie : ") + categorie : QStringLiteral("Pour toutes les rubriques");
    if (tri == 1) s += QStringLiteral("  -Par Code");
    return s;
}

std::unique_ptr<report::Report> CreerEtatRubriquesMarche(db::Dataset& rubriques, const TEntetePage& entete,
                                                         const QString& ligneSelection) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des rubriques de marchés"));
    r->setDocumentName(QStringLiteral("Rubriques de marche"));
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(rubriques));

    Band& haut = AjouterEntetePage(*r, entete, QStringLiteral("Rubriques de marchés"), QStringLiteral("Exercice : "),
                                    TStyleEntete::AcademieDeNomVilleCode);
    // The line occupies 21 to 26 from the top of the header, inside the height of 27 set just
    // below.
    auto& s = haut.addText(ligneSelection, QRectF(0, 21, 190, 5));
    s.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    haut.setHeight(27);

    // The columns touch without gaps: 0 + 40 = 40, 40 + 30 = 70 and 70 + 120 = 190, the width of
    // the selection line.
    struct Colonne {
        const char* titre;
        double x, largeur;
    } const colonnes[] = {{"Catégorie", 0, 40}, {"Code", 40, 30}, {"Libellé", 70, 120}};
    Band& titres = r->addBand(BandKind::ColumnHeader);
    for (const Colonne& c : colonnes) {
        auto& t = titres.addText(QString::fromUtf8(c.titre), QRectF(c.x, 0, c.largeur, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        t.setFrame(report::Frame::all());
    }
    titres.setHeight(7);
    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addComputed(
        [](const report::RenderContext& c) {
            // The list may hand the category already shown as its name.
            const QString t = c.text(QStringLiteral("CATEGORIE")).trimmed();
            // "F" becomes "Fournitures"; "Services" is no known letter, so the lookup is empty and
            // the text prints as it came.
            const QString nom = LibelleCategorie(t);
            return report::ComputedValue(nom.isEmpty() ? t : nom);
        },
        QRectF(1, 0.5, 38, 4.5));
    ligne.addField(QStringLiteral("CODE"), QRectF(41, 0.5, 28, 4.5));
    auto& lib = ligne.addField(QStringLiteral("LIBELLE"), QRectF(71, 0.5, 118, 4.5));
    // Long labels wrap, and stretching lets the field grow beyond its 4.5 height.
    lib.setWordWrap(true);
    lib.setStretch(true);
    ligne.setHeight(5.5);
    return r;
}

}  // namespace qor::pilvo::procurement_forecast
