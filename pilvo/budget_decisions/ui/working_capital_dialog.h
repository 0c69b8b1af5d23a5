#pragma once
// The working-capital dialog: the amount at the last financial account typed by the user, the
// withdrawals already authorised (computed, may be corrected), the withdrawal the pending decisions
// propose and the estimate, saved into the establishment's one FONDS_ROULEMENT row and printed.
#include <QDialog>
#include <functional>

#include "pilvo/budget_decisions/working_capital.h"

class QPushButton;

namespace qor {
class TNumberEdit;
}

namespace qor::pilvo::budget_decisions {

class TfrmDetailFondsRoulement : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailFondsRoulement(TdmMain& dm, const SessionContext& session, bool lectureSeule, QWidget* parent = nullptr);
    static int ShowCreateModal();

    TNumberEdit* edCompteFinancier;
    TNumberEdit* edPrelevAutorise;
    TNumberEdit* edPrelevPropose;
    TNumberEdit* edEstime;
    QPushButton* btOK;
    QPushButton* btImprimer;

    void Recalculer();
    void btOKClick();
    void btEditerClick();
    TFondsRoulement Valeurs() const;
    // The preview, replaced by tests.
    std::function<void(report::Report&)> apercu;

  private:
    TdmFondsRoulement fonds_;
    SessionContext session_;
    TdmMain& dm_;
};

// The opener of "ActionFondsSaisie".
void RegisterWorkingCapitalWindow();

}  // namespace qor::pilvo::budget_decisions
