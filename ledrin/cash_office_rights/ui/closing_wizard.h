#pragma once
// "Validation de clôture de régie" (TfrmAssistValidCloture): the wizard that validates the closing of
// an authorisation whose closing date is entered. It opens only when the closing documents are
// printed (65); its second page shows each side's authorisation account with its balance and goes on
// only when every side the type has is balanced (66, 67, 68); "Terminer" validates through the data
// module, which checks both again under lock and frees the deposit account. No SQL.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "framework/ui/wizard_window.h"
#include "ledrin/cash_office_rights/authorisations.h"

namespace qor::ledrin::cash_office_rights {

class TfrmAssistValidCloture : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    TfrmAssistValidCloture(TdmVisuHabilitation& dm, THabilVavuv& habilitation, QWidget* owner = nullptr);
    // The first page's check (documents printed); the wizard is shown only when it passes.
    bool ControlePage0();

    QLabel *stLP0_2, *stLP0_3;
    QLineEdit *edEtablissement, *edRegisseur, *edType, *edDateCloture;
    // One group per side: its account, the three balance options and the two amounts.
    struct Groupe {
        QWidget* boite;
        QLineEdit* compte;
        QRadioButton *crediteur, *debiteur, *solde;
        QLineEdit *montantCrediteur, *montantDebiteur;
    };
    Groupe gbAvance, gbRecette;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    TdmVisuHabilitation& dm_;
    THabilVavuv& h_;
    void avertir(int message);
};

}  // namespace qor::ledrin::cash_office_rights
