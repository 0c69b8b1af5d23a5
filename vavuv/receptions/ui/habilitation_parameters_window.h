#pragma once
// "Paramètres habilitation": the authorisation of the current cash office as the last reception left
// it, read only, on four tabs (general, receipts, advances, means of payment); "Imprimer" (and
// "Im&primer...", Ctrl+P) previews its print, "A&ctualiser" (F5) reads the authorisation's type and
// the cash office again and fills the tabs anew; both actions are in the pop-up menu.
#include <QDialog>
#include <memory>

#include "vavuv/receptions/habilitation_parameters.h"

class QAction;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace qor::vavuv::receptions {

class TfrmParamHabilitation : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmParamHabilitation(QWidget* parent = nullptr);
    ~TfrmParamHabilitation() override;
    static int ShowCreateModal(const QString& caption, QWidget* parent);

    // Reads the cash office again and fills every tab.
    void Initialiser();
    // The authorisation's type and accounts read again (none received: type 3, no account), the cash
    // office's row too, then the tabs filled anew.
    void Actualiser();
    void Imprimer();

    QAction* ActionImprimer = nullptr;
    QAction* ActionActualiser = nullptr;
    // "Durée": "Permanente" (the dates and their labels disabled) or "Temporaire" with "du" and "au".
    QRadioButton* rbPermanente = nullptr;
    QRadioButton* rbTemporaire = nullptr;
    QLabel* lbDu = nullptr;
    QLabel* lbAu = nullptr;
    QLineEdit* edDu = nullptr;
    QLineEdit* edAu = nullptr;

    QTabWidget* pcParam = nullptr;
    QTableWidget* sgNaturesRecettes = nullptr;
    QTableWidget* sgNaturesDepenses = nullptr;
    QTableWidget* sgMoyens = nullptr;

  private:
    std::unique_ptr<TdmParamHabilitation> dm_;
    ParametresHabilitation p_;
    QWidget* general_ = nullptr;
    QWidget* recettes_ = nullptr;
    QWidget* avances_ = nullptr;
    QWidget* moyens_ = nullptr;
};

}  // namespace qor::vavuv::receptions
