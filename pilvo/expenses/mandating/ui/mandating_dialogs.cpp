#include "pilvo/expenses/mandating/ui/mandating_dialogs.h"

#include <stdexcept>

namespace qor::pilvo {

TfrmDateMandatement::TfrmDateMandatement(const QDate&, const QDate&, QWidget* parent) : QDialog(parent) {}
int TfrmDateMandatement::Demander(QDate&, QDate&, const QDate&, const QDate&, QWidget*) {
    throw std::logic_error("not built yet");
}
void TfrmDateMandatement::edDateSaisieDebChange() {}
void TfrmDateMandatement::BoutonAideClick() {}

TfrmImpressionMandatement::TfrmImpressionMandatement(QWidget* parent) : QDialog(parent) {}
int TfrmImpressionMandatement::Demander(int&, QWidget*) { throw std::logic_error("not built yet"); }
int TfrmImpressionMandatement::ItemIndex() const { return 0; }
void TfrmImpressionMandatement::btHelpClick() {}

}  // namespace qor::pilvo
