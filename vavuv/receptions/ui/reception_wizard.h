#pragma once
// The wizard "Réception habilitation": the folder of the set (proposed in a shared base), the check of
// the set and of the cash office's state, then the reception; the main window's menus follow the
// authorisation received.
#include <QLineEdit>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "vavuv/receptions/authorisation_reception.h"

namespace qor::vavuv::receptions {

class TfrmAssistRecepHabilitation : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepHabilitation(QWidget* owner = nullptr);
    ~TfrmAssistRecepHabilitation() override;

    TdmAssistReceptHR& DataModule() { return *dm_; }
    void btParcourirClick();

    QLineEdit* edDossierReception = nullptr;
    QPushButton* btParcourir = nullptr;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistReceptHR> dm_;
};

// The opener of "Réception habilitation" and "Habilitation...".
void RegisterReceptionWindows();

}  // namespace qor::vavuv::receptions
