#pragma once
// "Edition globale des échéanciers de prélèvement" (TfrmAssistEcheanciers): the establishment (its
// due dates and tariffs checked on leaving the page), then "Editer" previews the letters (all the
// debtors, or those whose tariff changed) and, once they are printed, records the amounts on the
// debtors printed; "Terminer" waits for a completed print. No SQL here.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <vector>

#include "framework/ui/wizard_window.h"
#include "ledrin/direct_debits/follow_up/schedules.h"
#include "ledrin/direct_debits/run/debit_run.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::ui {

class TfrmAssistEcheanciers : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    enum Page { Choix, Edition, Fin };
    explicit TfrmAssistEcheanciers(TdmMain& dm, QWidget* owner = nullptr);
    void btEditerClick();
    bool Imprime() const { return imprime_; }
    // Shows the letters and says whether they were printed (the maximised preview when not set).
    std::function<bool(report::Report&)> apercu;

    QComboBox* cbEtablissement;
    QCheckBox* cbChangement;
    QPushButton* btEditer;
    QLabel* lbEtablissement;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override {}

  private:
    follow_up::TdmAssistEcheanciers dm_;
    run::TdmAssistPrelevement run_;
    bool imprime_ = false;
    QString choisi() const { return cbEtablissement->currentData().toString(); }
};

}  // namespace qor::ledrin::direct_debits::ui
