#pragma once
// The carry-over windows of the balance developments: the sending window of the set "DVPSOLDE" on the
// transfer template, and the reception wizard (folder, then "Imprimer" the lines that cannot be
// placed and "Terminer", then the outcome).
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <vector>

#include "framework/ui/transfer_window.h"
#include "framework/ui/wizard_window.h"
#include "ledrin/closing/developments/carry_over.h"

namespace qor::ledrin::developments {

class TfrmTransfertEtatDevSoldeCompte : public TfrmModeleTransfertCB_CG {
    Q_OBJECT
  public:
    TfrmTransfertEtatDevSoldeCompte(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                                    QWidget* parent, TdmEtatDevSoldeCompte& developpements);
    ~TfrmTransfertEtatDevSoldeCompte() override;

  protected:
    void InitialiserTransfert() override;
    int EffectuerTransfert() override;
    void ProposerDossier() override;

  private:
    std::unique_ptr<TdmDevSoldeReport> report_;
};

class TfrmAssistReceptEtatDevSolde : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    TfrmAssistReceptEtatDevSolde(TdmEtatDevSoldeCompte& developpements, QWidget* owner = nullptr);
    ~TfrmAssistReceptEtatDevSolde() override;

    QLineEdit* edDossier;
    QPushButton* btParcourir;
    QLineEdit* edDossierLu;
    QPushButton* btImprimer;
    QLabel* lbResultat;
    const std::vector<LigneReceptionDev>& Lignes() const { return lignes_; }
    void Imprimer();

    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmDevSoldeReport> report_;
    std::vector<LigneReceptionDev> lignes_;
    QString travail_;
};

}  // namespace qor::ledrin::developments
