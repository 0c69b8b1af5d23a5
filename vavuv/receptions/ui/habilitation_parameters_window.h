#pragma once
// "Paramètres habilitation": the authorisation of the current cash office as the last reception left
// it, read only, on four tabs (general, receipts, advances, means of payment); "Imprimer" previews
// its print.
#include <QDialog>
#include <memory>

#include "vavuv/receptions/habilitation_parameters.h"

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
    void Imprimer();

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
