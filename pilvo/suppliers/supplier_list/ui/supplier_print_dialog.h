#pragma once
// "Impression des fournisseurs": the dialog the supplier list opens to print its suppliers (all those
// it displays, or only the rows the user chose) as record sheets, lines, overall operations or the
// history of operations. The printouts are built by TEditionFournisseurs; the dialog presets the
// choices from the list's selection, keeps the two options to the printouts they apply to and
// previews the chosen one.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>
#include <QString>
#include <functional>

#include "framework/advanced_selection.h"
#include "pilvo/suppliers/supplier_list/supplier_list_selection.h"
#include "pilvo/suppliers/supplier_list/supplier_records_reports.h"
#include "pilvo/suppliers/suppliers.h"

namespace qor::report {
class Report;
}

namespace qor::pilvo::supplier_list {

class TImpApFournisseurs : public QDialog {
    Q_OBJECT
  public:
    // The dialog over the list's data module, with what the list displays (its selection and sort in
    // `tab`, the chosen ids after), its search text and its advanced-selection conditions. Returns the
    // dialog's result (Accepted once a printout was previewed).
    static int ShowCreateModal(suppliers::TdmFournisseurs& dm, const TabSelectionFournisseurs& tab, const QString& texte,
                               const ConditionList& conditions, QWidget* parent = nullptr);

    TImpApFournisseurs(suppliers::TdmFournisseurs& dm, const TabSelectionFournisseurs& tab, const QString& texte,
                       const ConditionList& conditions, QWidget* parent = nullptr);
    ~TImpApFournisseurs() override;

    // The choices as the user left them.
    OptionsImpressionFournisseurs Options() const;
    // OK: builds and previews the chosen printout, then closes the dialog.
    void BoutonOKClick();
    // Tests look at the report in place of the preview window.
    void SetApercu(std::function<void(report::Report&)> apercu) { apercu_ = std::move(apercu); }

    QButtonGroup* rgSelection;
    QRadioButton* rbSelectionnes;
    QRadioButton* rbAffiches;
    QButtonGroup* rgListes;
    QCheckBox* cbTiers;
    QCheckBox* cbOperations;

  private:
    void rgListesClick();

    suppliers::TdmFournisseurs& dm_;
    TEditionFournisseurs edition_;
    std::function<void(report::Report&)> apercu_;
    int helpContext_ = 316;
};

}  // namespace qor::pilvo::supplier_list
