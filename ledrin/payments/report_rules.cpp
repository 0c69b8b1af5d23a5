/*
 * Adds the row decorations of the payment lists: one function puts a rule on the band and a hook
 * that shows it on a single row per page, the other sets a fixed box and a centred field over it.
 */
#include "ledrin/payments/report_rules.h"

#include <memory>

#include "platform/report/report_items.h"

namespace qor::ledrin::payments {

void RegleApresLignesDeLaPage(report::Band& ligne, double largeur, int dejaImprimees) {
    const double bas = ligne.height() > 0 ? ligne.height() - 0.2 : 4.8;
    report::LineItem* regle = &ligne.addLine(QLineF(0, bas, largeur, bas));
    // The rows a page has printed: counted from the first row each new page starts with.
    struct Page {
        int index = -1, premiere = -1;
    };
    // Shared because the lambda outlives this call and must keep its counters from one row to the
    // next.
    auto page = std::make_shared<Page>();
    ligne.setBeforePrint([regle, page, dejaImprimees](report::BandEvent& e) {
        if (e.pageIndex() != page->index) {
            page->index = e.pageIndex();
            page->premiere = e.row();
        }
        // With dejaImprimees 3 and a page that starts at row 20, the rule shows under row 23
        // alone.
        regle->setVisible(e.row() - page->premiere == dejaImprimees);
    });
}

void CaseACocher(report::Band& ligne, const QString& champ, double x, double largeur) {
    constexpr double cote = 3;
    const QRectF boite(x + (largeur - cote) / 2, 0.7, cote, cote);
    ligne.addBox(boite, 0.2);
    auto& coche = ligne.addField(champ, QRectF(boite.x(), 0.5, cote, 3.5));
    coche.setAlignment(Qt::AlignHCenter);
    coche.setBold(true);
}

}  // namespace qor::ledrin::payments
