/*
 * Lays out the log of a session as a printable report: the lines become rows of a one-column
 * table, which the detail band prints between a page header with the title and a footer with the
 * page number.
 */
#include "quentar/run/session_report.h"

#include "platform/report/data_source.h"
#include "platform/report/report_items.h"

namespace qor::quentar::run {

std::unique_ptr<report::Report> RapportDeroulement(const QStringList& lignes) {
    auto r = std::make_unique<report::Report>();
    const QString titre = QString::fromUtf8(kTitreDeroulement);
    r->setTitle(titre);
    r->setDocumentName(titre);
    // What the margins leave of the page; the items below use it to span the whole printable
    // width.
    const double largeur = r->pageSetup().size().width() - r->pageSetup().margins.left() - r->pageSetup().margins.right();

    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("LIGNE")});
    for (const QString& l : lignes) source->addRow({l});
    r->setDataSource(std::move(source));

    report::Band& entete = r->addBand(report::BandKind::PageHeader);
    entete.setHeight(12);
    auto& texteTitre = entete.addText(titre, QRectF(0, 0, largeur, 7));
    texteTitre.setBold(true);
    texteTitre.setPointSize(12);
    entete.addLine(QLineF(0, 9, largeur, 9));

    report::Band& detail = r->addBand(report::BandKind::Detail);
    detail.setHeight(4.5);
    // The field name must match the column given to the data source. The height suits a single
    // line; wrapping and stretching make room for longer ones.
    auto& ligne = detail.addField(QStringLiteral("LIGNE"), QRectF(0, 0, largeur, 4.5));
    ligne.setWordWrap(true);
    ligne.setStretch(true);

    report::Band& pied = r->addBand(report::BandKind::PageFooter);
    pied.setHeight(6);
    auto& page = pied.addSystem(report::SystemValue::PageNumber, QRectF(0, 1, largeur, 5));
    page.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return r;
}

}  // namespace qor::quentar::run
