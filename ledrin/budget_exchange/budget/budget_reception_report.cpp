/*
 * Builds the check print of the received services: the rows are loaded into a table source first,
 * then the bands are laid out on fields named after its columns. The list is printed as given, so
 * the caller chooses which services appear.
 */
#include "ledrin/budget_exchange/budget/budget_reception_report.h"

#include <QVariant>

#include "platform/report/data_source.h"

namespace qor::ledrin::budget_exchange {

std::unique_ptr<report::Report> CreerEtatBudgetAReceptionner(const std::vector<ServiceBudgetRecu>& services,
                                                             const TEntetePage& page) {
    using report::Band;
    using report::BandKind;
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression du budget à receptionner"));
    r->setDocumentName(QStringLiteral("BUDGET A RECEPTIONNER"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    auto source = std::make_unique<report::TableDataSource>(QStringList{"SERNUM", "UTILISATION", "CREDISP"});
    for (const ServiceBudgetRecu& s : services)
        source->addRow({s.sernum, LibelleUtilisationBudget(s.serdr), QVariant::fromValue(s.credisp)});
    r->setDataSource(std::move(source));
    const QString masque = MasqueMontantEdition();

    Band& tete = AjouterEntetePage(*r, page, QStringLiteral("BUDGET A RECEPTIONNER"), QStringLiteral("Exercice "),
                                   TStyleEntete::AcademieDe);
    Band& titres = r->addBand(BandKind::ColumnHeader);
    // Column edges shared by titles, rows and totals: column i runs from x[i] to x[i + 1], so the
    // amount goes from 120 to 170, 50 wide.
    const double x[] = {0, 40, 120, 170};
    const QStringList libelles{QStringLiteral("Service"), QString(), QStringLiteral("Disponible ")};
    for (int i = 0; i < 3; ++i) {
        auto& t = titres.addText(libelles[i], QRectF(x[i], 0, x[i + 1] - x[i], 5));
        t.setBold(true);
        if (i == 2) t.setAlignment(Qt::AlignRight);
    }
    titres.setHeight(6);
    (void)tete;

    // The reset is tied to the group by its name, so "utilisation" must be the same here and in
    // addGroup; otherwise a total would not start afresh for each use.
    r->addSum(QStringLiteral("totalUtilisation"), QStringLiteral("CREDISP")).resetOnGroup(QStringLiteral("utilisation"));
    report::Group& g = r->addGroup(QStringLiteral("utilisation"), QStringLiteral("UTILISATION"));
    g.header().addField(QStringLiteral("UTILISATION"), QRectF(x[0], 0.5, x[2] - x[0], 4)).setBold(true);
    g.header().setHeight(5);

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addField(QStringLiteral("SERNUM"), QRectF(x[0], 0, x[1] - x[0], 4));
    ligne.addField(QStringLiteral("UTILISATION"), QRectF(x[1], 0, x[2] - x[1], 4));
    ligne.addField(QStringLiteral("CREDISP"), QRectF(x[2], 0, x[3] - x[2], 4), masque).setAlignment(Qt::AlignRight);
    ligne.setHeight(4.5);

    Band& pied = g.footer();
    pied.addLine(QLineF(x[2], 0.5, x[3], 0.5));
    // Placed on the edges of the amount column and given the same mask, so the total lines up
    // under its figures.
    auto& total = pied.addVariable(QStringLiteral("totalUtilisation"), report::VariableView::Current,
                                   QRectF(x[2], 1, x[3] - x[2], 4.5), masque);
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    total.setBold(true);
    pied.setHeight(7);
    return r;
}

}  // namespace qor::ledrin::budget_exchange
