#pragma once
// The dialog of the statement of budget modifications: "par DBM" or "par DBM et type d'opération",
// then the statement built and previewed.
#include <QDialog>
#include <functional>

#include "pilvo/budget_decisions/modifications_statement.h"

class QRadioButton;

namespace qor::pilvo::budget_decisions {

class TfrmEtatModifications : public QDialog {
    Q_OBJECT
  public:
    TfrmEtatModifications(TdmMain& dm, const SessionContext& session, QWidget* parent = nullptr);
    // -1 after "Vous n'avez pas de modifications à éditer." when there is nothing to print.
    static int ShowCreateModal();
    QRadioButton* rbParDBM;
    QRadioButton* rbParType;
    void btnOKClick();
    std::function<void(report::Report&)> apercu;

  private:
    TdmEtatModifications etat_;
    TdmMain& dm_;
    SessionContext session_;
};

// The opener of "ActionEtatModifications".
void RegisterModificationsStatementWindow();

}  // namespace qor::pilvo::budget_decisions
