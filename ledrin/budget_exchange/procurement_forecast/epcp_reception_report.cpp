/*
 * Builds the check print from the header and headings that Controler returned, without reading the
 * database. The headings are copied into a table source, whose columns the group and the detail
 * band then read by name while the report is rendered.
 */
#include "ledrin/budget_exchange/procurement_forecast/epcp_reception_report.h"

#include <QVariant>

#include "platform/report/data_source.h"

namespace qor::ledrin::budget_exchange {

QString TexteVersionEPCP(int version, const QDate& date) {
    // The first arg fills %1 and the second %2. An invalid date leaves its place empty: version 4
    // gives "(version n°4 votée par le CA le )".
    return QStringLiteral("(version n°%1 votée par le CA le %2)")
        .arg(version)
        .arg(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

std::unique_ptr<report::Report> CreerEtatEPCPAReceptionner(const EnteteEPCP& entete,
                                                           const std::vector<PrevisionEPCP>& previsions,
                                                           const TEntetePage& page) {
    using report::BandKind;
    using report::ComputedValue;
    using report::RenderContext;
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de l'EPA réceptionné"));
    r->setDocumentName(QStringLiteral("Etat Prévisionnel de la Commande Publique à réceptionner"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    auto source = std::make_unique<report::TableDataSource>(QStringList{"CATEGORIE", "RUBRIQUE", "LIBELLE", "PREVU"});
    // Values follow the order of the column names above. Rows go in as received, so the order set
    // by OuvrirPrevisions is what yields a single run per category.
    for (const PrevisionEPCP& p : previsions)
        source->addRow({p.categorie, p.rubrique, p.libelle, QVariant::fromValue(p.prevu)});
    r->setDataSource(std::move(source));

    report::Band& tete =
        AjouterEntetePage(*r, page, QStringLiteral("Etat Prévisionnel de la Commande Publique à réceptionner"));
    tete.addText(TexteVersionEPCP(entete.version, entete.date), QRectF(0, 21, 190, 4)).setAlignment(Qt::AlignHCenter);
    // Column edges shared by the titles and the rows: column i runs from x[i] to x[i + 1], here
    // 0-35, 35-150 and 150-190. Changing an edge moves both together.
    const double x[] = {0, 35, 150, 190};
    const QStringList titres{"Catégorie", "Rubrique", "Prévisionnel"};
    for (int i = 0; i < 3; ++i) {
        auto& t = tete.addText(titres[i], QRectF(x[i], 27, x[i + 1] - x[i], 4));
        t.setBold(true);
        if (i == 2) t.setAlignment(Qt::AlignRight);
    }
    tete.addLine(QLineF(0, 32, 190, 32));
    tete.setHeight(33);

    // The category at the head of its run, again at the top of each page the run goes on.
    report::Group& categorie = r->addGroup(QStringLiteral("categorie"), QStringLiteral("CATEGORIE"));
    categorie.setReprintHeader(true);
    // The source holds the category's code; its label is worked out at rendering, and an unknown
    // code prints as it is.
    categorie.header()
        .addComputed([](const RenderContext& c) { return ComputedValue{LibelleCategorieEPCP(c.text("CATEGORIE"))}; },
                     QRectF(x[0], 0.5, x[1] - x[0], 4))
        .setBold(true);
    categorie.header().setHeight(5);

    report::Band& ligne = r->addBand(BandKind::Detail);
    ligne.addComputed(
             [](const RenderContext& c) { return ComputedValue{c.text("RUBRIQUE") + QStringLiteral(" - ") + c.text("LIBELLE")}; },
             QRectF(x[1], 0, x[2] - x[1], 4))
        .setWordWrap(true);
    ligne.addField(QStringLiteral("PREVU"), QRectF(x[2], 0, x[3] - x[2], 4), MasqueMontantEdition())
        .setAlignment(Qt::AlignRight);
    ligne.setHeight(4.5);
    return r;
}

}  // namespace qor::ledrin::budget_exchange
