/*
 * Lays out the printed budget as report bands: a page heading, one line per service, a footer of
 * sums per use and a closing note. One table of column edges places titles, rows and sums, so they
 * line up. The handlers that run during printing share a flag, raised at the last group's totals
 * and read by the page header to decide whether it shows. Rows must arrive sorted by use, because
 * the groups and the resets of the sums follow UTILISATION.
 */
#include "ledrin/ledger/budget_report.h"

#include <memory>

#include "ledrin/ledger/budget_view.h"
#include "platform/report/dataset_source.h"

namespace qor::ledrin::ledger {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

std::unique_ptr<report::Report> CreerEtatBudget(db::Dataset& services, const TEntetePage& entete) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression du budget"));
    r->setDocumentName(QStringLiteral("Budget"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(services));
    const QString masque = MasqueMontantEdition();
    constexpr double largeur = 190;
    // Columns (mm): service, use, label, budget, movements, available.
    constexpr double x[] = {0, 18, 45, 95, 127, 159, 190};
    // Column i spans edges i to i + 1, so six columns take seven edges and i must stay within 0 to
    // 5. For example, colonne(3, 0, 4) starts at 95 and is 127 - 95 = 32 wide.
    const auto colonne = [&](int i, double y, double h) { return QRectF(x[i], y, x[i + 1] - x[i], h); };

    // The heading and the column titles; once every service is printed (a page that holds only the last
    // totals or the closing note) they are left out. The bands that print after the last service (its
    // group's totals, the note) say so before they are placed, so before the page they may move to.
    auto epuise = std::make_shared<bool>(false);
    Band& entetePage = r->addBand(BandKind::PageHeader);
    entetePage.addText(QStringLiteral("Académie de ") + entete.academie, QRectF(0, 0, 120, 4));
    entetePage.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(140, 0, 50, 4))
        .setAlignment(Qt::AlignRight);
    entetePage.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 26, 4));
    entetePage.addText(entete.Etablissement(), QRectF(27, 5, 110, 4));
    auto& page = entetePage.addSystem(report::SystemValue::PageNumber, QRectF(140, 5, 50, 4));
    page.setPrefix(QStringLiteral("Page n° "));
    page.setAlignment(Qt::AlignRight);
    entetePage.addText(QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(140, 10, 50, 4))
        .setAlignment(Qt::AlignRight);
    auto& titre = entetePage.addText(QStringLiteral("BUDGET"), QRectF(0, 16, largeur, 6));
    titre.setAlignment(Qt::AlignHCenter);
    titre.setBold(true);
    titre.setPointSize(12);
    const QStringList titres{QStringLiteral("Service"),
                             QString(),
                             QStringLiteral("Libellé"),
                             QStringLiteral("Montant budget"),
                             QStringLiteral("Mouvements comptables *"),
                             QStringLiteral("Montant disponible")};
    for (int i = 0; i < titres.size(); ++i) {
        if (titres[i].isEmpty()) continue;
        // The first title covers both the service and use columns, 45 mm from x[0] to x[2], which
        // is why the second title is empty and skipped.
        auto& t =
            entetePage.addText(titres[i], i == 0 ? QRectF(x[0], 25, x[2] - x[0], 8) : colonne(i, 25, 8));
        t.setBold(true);
        t.setWordWrap(true);
        if (i >= 3) t.setAlignment(Qt::AlignRight);
    }
    entetePage.addLine(QLineF(0, 34, largeur, 34));
    entetePage.setHeight(35);
    // The handlers outlive this function, so each holds its own copy of the shared pointer; a
    // reference to the local would dangle. Page index 0 lowers the flag again, so a second run of
    // the same report starts with its heading visible.
    entetePage.setBeforePrint([epuise](report::BandEvent& e) {
        if (e.pageIndex() == 0) *epuise = false;
        e.band().setVisible(!*epuise);
    });

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addField(QStringLiteral("CODE"), colonne(0, 0, 4));
    ligne.addComputed(
        [](const RenderContext& c) {
            return ComputedValue{TdmVisuBudget::UtilisationAffichee(c.text(QStringLiteral("UTILISATION")))};
        },
        colonne(1, 0, 4));
    ligne.addField(QStringLiteral("LIBELLE"), colonne(2, 0, 4));
    int i = 3;
    for (const char* montant : {"CREDITS_COMPTABLE", "MOUVEMENTS_COMPTABLE", "DISPONIBLE"})
        ligne.addField(QString::fromLatin1(montant), colonne(i++, 0, 4), masque).setAlignment(Qt::AlignRight);
    ligne.setHeight(4.5);

    // One group per use, closed by its sums.
    report::Group& utilisation = r->addGroup(QStringLiteral("utilisation"), QStringLiteral("UTILISATION"));
    Band& totaux = utilisation.footer();
    totaux.addLine(QLineF(x[3], 0.5, largeur, 0.5));
    i = 3;
    for (const char* montant : {"CREDITS_COMPTABLE", "MOUVEMENTS_COMPTABLE", "DISPONIBLE"}) {
        const QString nom = QStringLiteral("total_") + QString::fromLatin1(montant);
        // The reset starts each use from zero; without it the second footer would include the
        // first use's amounts. The variable below finds its sum through the same name, such as
        // total_DISPONIBLE.
        r->addSum(nom, QString::fromLatin1(montant)).resetOnGroup(QStringLiteral("utilisation"));
        auto& total = totaux.addVariable(nom, report::VariableView::Current, colonne(i++, 1.5, 4), masque);
        total.setAlignment(Qt::AlignRight);
        total.setBold(true);
    }
    totaux.setHeight(7);
    totaux.setBeforePrint([epuise](report::BandEvent& e) {
        // Rows count from zero: with 12 services, the footer after row 11 raises the flag and one
        // after row 7 leaves it down.
        if (e.source() != nullptr && e.row() >= e.source()->rowCount() - 1) *epuise = true;
    });

    Band& resume = r->addBand(BandKind::Summary);
    resume.addText(QStringLiteral("*   Sous réserve de validation des écritures en attente"),
                   QRectF(0, 3, largeur, 4));
    resume.setHeight(8);
    // Raises the flag even when no group footer has done so.
    resume.setBeforePrint([epuise](report::BandEvent&) { *epuise = true; });
    return r;
}

}  // namespace qor::ledrin::ledger
