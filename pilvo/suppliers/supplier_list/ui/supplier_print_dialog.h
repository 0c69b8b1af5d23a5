#pragma once
// "Impression des fournisseurs": the dialog the supplier list opens to print its suppliers (all those
// it displays, or only the rows the user chose) as record sheets, lines, overall operations or the
// history of operations.
#include <QDialog>
#include <QString>

#include "framework/advanced_selection.h"
#include "pilvo/suppliers/supplier_list/supplier_list_selection.h"
#include "pilvo/suppliers/suppliers.h"

namespace qor::pilvo {

class TImpApFournisseurs : public QDialog {
    Q_OBJECT
  public:
    // The dialog over the list's data module, with what the list displays (its selection and sort in
    // `tab`, the chosen ids after), its search text and its advanced-selection conditions. Returns the
    // dialog's result.
    static int ShowCreateModal(TdmFournisseurs& dm, const TabSelectionFournisseurs& tab, const QString& texte,
                               const ConditionList& conditions, QWidget* parent = nullptr);

    TImpApFournisseurs(TdmFournisseurs& dm, const TabSelectionFournisseurs& tab, const QString& texte,
                       const ConditionList& conditions, QWidget* parent = nullptr);
    ~TImpApFournisseurs() override;

  private:
    TdmFournisseurs& dm_;
    TabSelectionFournisseurs tab_;
    QString texte_;
    ConditionList conditions_;
};

}  // namespace qor::pilvo
