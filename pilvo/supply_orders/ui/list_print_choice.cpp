/*
 * Keeps two replaceable callbacks as function-local statics, one answering the print choice and
 * one taking the report, and falls back on the shared dialog or the preview window while the
 * matching callback is empty.
 */
#include "pilvo/supply_orders/ui/list_print_choice.h"

#include <utility>

#include "framework/message_dialog.h"
#include "pilvo/expenses/print_options/ui/print_option_dialog.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::supply_orders {

namespace {
ReponseChoixImpression& reponse() {
    static ReponseChoixImpression r;
    return r;
}
ApercuListe& apercu() {
    static ApercuListe a;
    return a;
}
}  // namespace

// Returns the callback that was in place, so a caller can put it back once done.
ReponseChoixImpression SetReponseChoixImpression(ReponseChoixImpression r) { return std::exchange(reponse(), std::move(r)); }

int ChoixImpressionAppro(int flags, int& kind) {
    const QString titre = QStringLiteral("Impression des approvisionnements");
    if (reponse()) return reponse()(titre, flags, kind);
    return print_options::TfrmImpDepensesEPCP::ChoixImpressionAppro(titre, 3231, kind, flags);
}

ApercuListe SetApercuListeAppros(ApercuListe a) { return std::exchange(apercu(), std::move(a)); }

void ApercuListeAppros(report::Report& r, QWidget* parent) {
    if (apercu()) {
        apercu()(r);
        return;
    }
    report::ui::preview(r, parent);
}

}  // namespace qor::pilvo::supply_orders
