#pragma once
// "Impression des demandes et autorisations de prélèvement" (TfrmEditionPrepaPrelevement): an
// establishment with a creditor identifier and a number of copies, then the blank SEPA mandate form
// previewed. It writes nothing. No SQL here.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <functional>
#include <vector>

#include "ledrin/direct_debits/follow_up/mandate_forms.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::ui {

class TfrmEditionPrepaPrelevement : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmEditionPrepaPrelevement(TdmMain& dm, QWidget* parent = nullptr);
    void Valider();
    // Shows the form (the maximised preview when not set); tests collect it.
    std::function<void(report::Report&, int copies)> apercu;

    QComboBox* cbEtablissement;
    QSpinBox* seExemplaires;
    QPushButton* BoutonOK;

  private:
    follow_up::TdmEditionPrepaPrelevement dm_;
};

}  // namespace qor::ledrin::direct_debits::ui
