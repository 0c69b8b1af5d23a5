#pragma once
// "Assistant de validation du PV de remise de service": opens only once the minutes are printed and
// their checks accept (TdmAssistPVRemiseService::PreparerValidation); "Terminer" validates the
// handover, its conditions read again under the group's lock.
#include <QLabel>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "ledrin/closing/handover/handover_minutes.h"

namespace qor::ledrin::handover {

// The minutes' checks speak through the suite's message boxes.
DialoguePV DialogueMessages();

class TfrmAssistValidPVdeRemise : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistValidPVdeRemise(QWidget* owner = nullptr);
    ~TfrmAssistValidPVdeRemise() override;

    // 1 when the wizard was shown, 2 otherwise (message 505, a check refused, read-only access).
    static int ShowCreateModal(const QString& caption, bool lectureEcriture);
    // The opening's checks; true when the wizard may show.
    bool Preparer(bool lectureEcriture);

    TdmAssistPVRemiseService& Module() { return *dm_; }
    QLabel *lbEtab1, *lbEtab2, *lbResultat;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int) override { return true; }
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistPVRemiseService> dm_;
};

}  // namespace qor::ledrin::handover
