#pragma once
// "Impression des débiteurs" (TfrmImpDebiteurs): the debtor list's five prints, of the debtors
// selected in the list or of every debtor it shows: the general information as cards or as lines,
// the overall operations, the history of the operations and the history of the mandates.
#include <QDialog>
#include <QRadioButton>
#include <cstdint>
#include <functional>
#include <vector>

#include "ledrin/direct_debits/debtors/debtors.h"

namespace qor {
class TdmMain;
namespace report {
class Report;
}
}  // namespace qor

namespace qor::ledrin::direct_debits::ui {

// What the list gives its print dialog.
struct ListeAImprimer {
    QString etablissement;
    int selection = 0, tri = 0;
    // The search item: the list's filter value (the debtor id for kind 7) and its text; both empty
    // without one.
    QString valeur, texte;
    // The rows selected in the grid, in their order (empty: none selected).
    std::vector<std::int64_t> selectionnes;
    // The debtors the histories cover: the selected rows, or every row shown for kinds 5, 6, 8 and 9
    // when none is selected.
    std::vector<std::int64_t> debiteurs;
};

class TfrmImpDebiteurs : public QDialog {
    Q_OBJECT
  public:
    TfrmImpDebiteurs(TdmMain& dm, debtors::TdmDebiteurs& debiteurs, ListeAImprimer liste, QWidget* parent = nullptr);
    static int ShowCreateModal(TdmMain& dm, debtors::TdmDebiteurs& debiteurs, ListeAImprimer liste,
                               const std::function<void(TfrmImpDebiteurs&)>& montrer = {});
    // OK: the chosen print; false when there was nothing to print (the message said so).
    bool Imprimer();
    // Shows the print (the preview when not set); tests read it.
    std::function<void(report::Report&)> apercu;

    QRadioButton *rbSelectionnes, *rbTous;
    QRadioButton *rbFiches, *rbLignes, *rbGlobales, *rbHistoOperations, *rbHistoMandats;

  private:
    TdmMain& main_;
    debtors::TdmDebiteurs& dm_;
    ListeAImprimer liste_;
    void montrer(report::Report& r);
};

}  // namespace qor::ledrin::direct_debits::ui
