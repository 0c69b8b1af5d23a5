/*
 * Builds a printable portrait list of payments, one row per entry, closed by a grand total. The
 * input lines are first copied into a table with named columns, and the bands then refer to those
 * columns by name, so a renamed column must be changed in both places. Page numbers and the total
 * are supplied as callbacks that take their values from the render context.
 */
#include "ledrin/settlement/settlement_reports.h"

#include "framework/tools.h"
#include "ledrin/settlement/validation_reports.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::settlement {

using report::Band;
using report::BandKind;

// The caller owns the returned report. Rows are copied out of lignes here, while pagesAvant is
// kept and read later; an empty lignes gives a table with no rows.
std::unique_ptr<report::Report> CreerBordereauAutresPaiements(const std::vector<TAutrePaiement>& lignes,
                                                              const TEntetePage& entete, const QString& patronymeAbrege,
                                                              std::shared_ptr<const int> pagesAvant) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QString::fromUtf8("Aperçu avant impression des documents de règlements"));
    r->setDocumentName(QStringLiteral("Documents des reglements"));
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    // A mask set in the page header data wins; an empty one falls back to MasqueMontantEdition().
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    auto t = std::make_unique<report::TableDataSource>(
        QStringList{"BENEFICIAIRE", "MONTANT", "REFERENCE", "CORRESPONDANCE", "BIC", "IBAN"});
    for (const auto& l : lignes) {
        const bool interne = l.origine == QLatin1String("I") || l.origine == QLatin1String("M");
        // Values must follow the order of the column list above. The amount goes in as a value
        // rather than text, and the mask is applied by the detail field.
        t->addRow({l.beneficiaire, QVariant::fromValue(l.montant), l.reference, interne ? l.patronyme : l.reference2, l.bic,
                   FormaterIban(l.iban)});
    }
    // Ownership moves to the report, leaving t null, so rows have to be added before this point.
    r->setDataSource(std::move(t));
    Band& tete = r->addBand(BandKind::PageHeader);
    auto& titre = tete.addText(QStringLiteral("BORDEREAU DES AUTRES PAIEMENTS"), QRectF(0, 0, 197, 6));
    titre.setBold(true);
    titre.setPointSize(11);
    titre.setAlignment(Qt::AlignHCenter);
    tete.addText(patronymeAbrege, QRectF(0, 7, 120, 5));
    // Capturing the shared pointer by value keeps the counter alive as long as the callback. It is
    // dereferenced when the callback runs, so a count filled in after this function returns is
    // still used: with 3 pages before, page 1 prints as 4. A null pointer counts as 0.
    tete.addComputed([pagesAvant](const report::RenderContext& c) -> report::ComputedValue {
        return QString::fromUtf8("Page n° ") + QString::number(c.pageNumber() + (pagesAvant ? *pagesAvant : 0));
    },
                     QRectF(160, 7, 37, 5));
    // Widths 60 + 26 + 56 + 55 fill the 197 used by the title and the summary rule. Detail fields
    // sit 1 unit inside these frames, e.g. the amount spans 61 to 85 within 60 to 86, so move both
    // together.
    const std::vector<std::pair<QString, QRectF>> colonnes{{QString::fromUtf8("Bénéficiaire"), {0, 14, 60, 5}},
                                                            {QStringLiteral("Montant"), {60, 14, 26, 5}},
                                                            {QStringLiteral("Correspondance individuelle"), {86, 14, 56, 5}},
                                                            {QStringLiteral("BIC / IBAN"), {142, 14, 55, 5}}};
    for (const auto& [texte, rect] : colonnes) {
        auto& e = tete.addText(texte, rect);
        e.setBold(true);
        e.setFrame(report::Frame::all());
    }
    tete.setHeight(20);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("BENEFICIAIRE"), QRectF(1, 0, 58, 4.5));
    d.addField(QStringLiteral("MONTANT"), QRectF(61, 0, 24, 4.5), masque).setAlignment(Qt::AlignRight);
    d.addField(QStringLiteral("REFERENCE"), QRectF(87, 0, 54, 4.5));
    d.addField(QStringLiteral("CORRESPONDANCE"), QRectF(87, 4.5, 54, 4.5));
    d.addField(QStringLiteral("BIC"), QRectF(143, 0, 54, 4.5));
    d.addField(QStringLiteral("IBAN"), QRectF(143, 4.5, 54, 4.5));
    // Two stacked lines of 4.5 take 9, leaving 1 as a gap between rows.
    d.setHeight(10);
    // The name "total" is the key the summary callback looks up, and MONTANT must match the table
    // column.
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    Band& s = r->addBand(BandKind::Summary);
    s.addLine(QLineF(0, 0.5, 197, 0.5));
    s.addText(QStringLiteral("** Total **"), QRectF(1, 1, 58, 5)).setBold(true);
    s.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        return MontantToStr(c.variable(QStringLiteral("total")));
    },
                  QRectF(61, 1, 24, 5))
        .setAlignment(Qt::AlignRight);
    s.setHeight(7);
    return r;
}

}  // namespace qor::ledrin::settlement
