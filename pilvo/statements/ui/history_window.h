#pragma once
// "Aperçu / Impression des Historiques du Budget": service by service, every operation that set or
// moved the budget lines of the expense or revenue budget, with the total per service.
#include <QDialog>
#include <memory>

#include "framework/report_heading.h"
#include "pilvo/statements/statement_tables.h"
#include "pilvo/statements/ui/element_combo.h"
#include "pilvo/statements/ui/statement_window.h"

namespace qor::pilvo::statements {

class TfrmHistorique : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmHistorique(QWidget* parent = nullptr);
    ~TfrmHistorique() override;

    static int AfficherHistoriquesBudget();

    QChar Utilisation() const;

    TGroupeChoix* rgHistorique;
    TGroupeChoix* rgSelect;
    TComboElements* cbLequel;
    TBoutonStandard* btnOK;
    TBoutonStandard* btnAnnuler;
    TBoutonStandard* btnAide;

  private:
    void historiqueChange();
    void selectionChange();
    void rafraichirOK();
    void ok();

    std::unique_ptr<TdmEtatsBudget> dm_;
    TEntetePage entete_;
};

}  // namespace qor::pilvo::statements
