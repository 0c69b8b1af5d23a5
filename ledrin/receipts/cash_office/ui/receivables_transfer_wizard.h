#pragma once
// "Transfert des créances vers une régie de recettes" (TfrmAssistTransfertCreances): the
// establishment and régisseur, the transfer folder (the cash office's standard folder when it works
// on this installation; a missing folder created on request, a floppy being a plain folder), then the
// CREANCES set written and zipped by TdmTransfertCreances. No SQL here.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "ledrin/receipts/cash_office/receivables_transfer.h"
#include "ledrin/receipts/cash_office/ui/wizard_pages.h"

namespace qor::ledrin::cash_office {

class TfrmAssistTransfertCreances : public TfrmAssistRegie {
    Q_OBJECT
  public:
    explicit TfrmAssistTransfertCreances(QWidget* owner = nullptr);
    ~TfrmAssistTransfertCreances() override;
    // Previews the list of what the transfer would send now.
    void btImprimerClick();

    QPushButton* btImprimer;
    // The choices recalled, read only: on the folder page, then on the print page with the folder.
    QLineEdit* edEtablissementDossier;
    QLineEdit* edRegisseurDossier;
    QLineEdit* edEtablissementImpression;
    QLineEdit* edRegisseurImpression;
    QLineEdit* edDossierImpression;
    QLabel* lbReussi;
    QLabel* lbEchec;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;
    std::vector<std::pair<std::int64_t, QString>> Regisseurs(const QString& etablissement) override;
    void RegieChangee() override;

  private:
    std::unique_ptr<TdmTransfertCreances> dm_;
    bool controlerDossier();
};

void RegisterReceivablesTransferWizard();

}  // namespace qor::ledrin::cash_office
