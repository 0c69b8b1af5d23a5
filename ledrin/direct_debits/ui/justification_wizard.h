#pragma once
// "Justification du compte d'avance" (TfrmAssistJustification): the establishment and its advance
// account, then page by page the advances brought forward, the advance collections, the receipts on
// advance, the refunds and the balance, each page printing the list behind its figure (the last one
// the recapitulation, then the debtors' advances when some hold one). It writes nothing. No SQL here.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <vector>

#include "framework/ui/wizard_window.h"
#include "ledrin/direct_debits/advances/justification.h"
#include "platform/report/report.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::ui {

class TfrmAssistJustification : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    enum Page { Choix, ExAnt, Prelevements, Encaissements, Remboursements, Recapitulatif, Fin };
    explicit TfrmAssistJustification(TdmMain& dm, QWidget* owner = nullptr);

    void ChoisirEtablissement(int index);
    void Imprimer();
    const advances::Justification& Figures() const { return figures_; }
    // Shows a report (the maximised preview when not set); tests collect them.
    std::function<void(report::Report&)> apercu;

    QComboBox* cbEtablissement;
    QLineEdit* edCompte;
    QLabel* lbTotaux;
    QPushButton* btImprimer;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int) override { return true; }
    void Executer() override {}

  private:
    advances::TdmAssistJustification dm_;
    std::vector<advances::EtablissementJustification> etablissements_;
    advances::Justification figures_;
    int choisi_ = -1;
    void montrer(report::Report& r);
};

}  // namespace qor::ledrin::direct_debits::ui
