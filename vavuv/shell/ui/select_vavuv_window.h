#pragma once
// The choice of the cash office ("Sélection d'une régie"): the open cash offices the user may open,
// one line "<establishment> - <régisseur>" each; OK while a line is selected.
#include <QDialog>
#include <vector>

#include "vavuv/shell/cash_offices.h"

class QComboBox;
class QPushButton;

namespace qor::vavuv {

class TfrmSelectVavuv : public QDialog {
    Q_OBJECT
  public:
    // `courante`: the current cash office, preselected when offered (else the first line).
    TfrmSelectVavuv(const std::vector<RegieOfferte>& offertes, const TVavuv& courante, QWidget* parent = nullptr);
    // The chosen cash office's id; 0 when none is selected.
    int Choisie() const;

    QComboBox* cbRegies = nullptr;
    QPushButton* btOK = nullptr;

  private:
    std::vector<RegieOfferte> offertes_;
};

}  // namespace qor::vavuv
