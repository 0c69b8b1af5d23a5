#pragma once
// The other-operation dialog: creation (the groups offered), modification and view of a group's
// pending operation, and deletion without showing itself. Each group opens only its columns; the
// checks refuse or ask (599 Yes/No, the receipts question Yes/Ignore) before the save, which the data
// module checks again in its transaction.
#include <QDialog>
#include <array>

#include "framework/form_modes.h"
#include "framework/ui/numeric_edit.h"
#include "vavuv/operations/operations.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace qor {
class TAbandonSaisie;
}

namespace qor::vavuv::operations {

class TfrmDetailOperationVavuv : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailOperationVavuv(TdmOperationsRegies& dm, int direction, TFormAcces mode, TGroupeOperation& objet,
                             QWidget* parent = nullptr);
    // 0 for a deletion or a group gone (618); else the dialog's result (1 saved, 2 cancelled).
    static int ShowCreateModal(TdmOperationsRegies& dm, int direction, TFormAcces mode, TGroupeOperation& objet,
                               QWidget* parent = nullptr);

    void ActiverControles();
    // Shows or hides the boxes of the receipts to pay back (groups 24 and 61).
    void AfficherSoldes(bool visible);
    // The checks, the questions and the save; false when the dialog stays open.
    bool Valider();
    // Closing (the close box, Escape, "Annuler") with typed amounts not saved asks first.
    void reject() override;

    QComboBox* cbGrpOperations = nullptr;
    std::array<TNombreCurrency*, kNombreColonnes> montants{};
    QLabel* lbLimite = nullptr;
    QLabel* lLimiteA = nullptr;
    // Beside the cash, deposit, cheque, card and holiday-voucher columns: "Recettes à reverser" and
    // "Solde du compte", each the column's amount when the group was set plus its figure.
    std::array<QWidget*, kAutre> boites{};
    std::array<QLineEdit*, kAutre> recettes{};
    std::array<QLineEdit*, kAutre> soldes{};

  private:
    TGroupeOperation saisi() const;
    TdmOperationsRegies& dm_;
    int direction_;
    TFormAcces mode_;
    TGroupeOperation& objet_;
    TGroupeOperation stocke_;
    TAbandonSaisie* abandon_ = nullptr;  // null in view
};

}  // namespace qor::vavuv::operations
