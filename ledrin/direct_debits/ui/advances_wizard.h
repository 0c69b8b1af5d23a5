#pragma once
// "Prélèvements automatiques - Solde des avances" (TfrmAssistSoldeAvances): the introduction, the
// establishment, "Terminer", and the result the data module tells (a receipt, nothing to apply, or
// nothing done while a run holds the establishment's flag "E"). No SQL here.
#include <QComboBox>
#include <QLabel>
#include <vector>

#include "framework/ui/wizard_window.h"
#include "ledrin/direct_debits/advances/settlement.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::ui {

class TfrmAssistSoldeAvances : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    enum Page { Introduction, Etablissement, Validation, Resultat };
    explicit TfrmAssistSoldeAvances(TdmMain& dm, QWidget* owner = nullptr);
    advances::TdmAssistSoldeAvances& Module() { return dm_; }

    QComboBox* cbEtablissement;
    QLabel* lbEtablissement;
    QLabel* lbResultat;
    QLabel* lbDetail;
    QLabel* lbEtablissementResultat;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    advances::TdmAssistSoldeAvances dm_;
    std::vector<run::EtablissementRun> etablissements_;
    QString choisi() const;
};

}  // namespace qor::ledrin::direct_debits::ui
