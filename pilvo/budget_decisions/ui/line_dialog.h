#pragma once
// The line dialog of an operation ("Ligne d'une opération de DBM"): its number, its amount and the
// imputation panel. The checks and the save are the line entry's (decision_entry.h).
#include <QDialog>
#include <memory>

#include "pilvo/budget_decisions/decision_entry.h"

class QLineEdit;
class QPushButton;

namespace qor {
class TNombreCurrency;
}

namespace qor::pilvo::budget {
class TGrilleImputationRCBC;
}

namespace qor::pilvo::budget_decisions {

class TPanelImputationWidget;

class TfrmDetailLigneDBM : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailLigneDBM(TdmSaisieDBM& session, const TCodeOperation& code, int mode, TDBMLigne& ligne, bool zeroAccepte,
                       bool historique = false, QWidget* parent = nullptr);
    ~TfrmDetailLigneDBM() override;

    // Shows the dialog modally: 1 when the line was saved.
    static int ShowCreateModal(TdmSaisieDBM& session, int mode, const TCodeOperation& code, bool zeroAccepte,
                               bool historique, TDBMLigne& ligne);

    TDBPanelImputationDBM& Panel() { return panel_; }
    TNombreCurrency* edMontant;
    QLineEdit* edNumero;
    QPushButton* btOK;
    // Shown in the history's view only: walks the operation's lines of the same side one by one.
    QPushButton* btnSuivant;
    // The grid of the existing budget lines, shown for an emitting line that must exist.
    budget::TGrilleImputationRCBC* spGrilleImputation;
    void btOKClick();
    void spGrilleImputationSelectChanged();
    void btnSuivantClick();

  private:
    TDBPanelImputationDBM panel_;
    std::unique_ptr<TSaisieLigneDBM> saisie_;
    TPanelImputationWidget* widget_;
    int mode_;
    void edMontantChange();
};

}  // namespace qor::pilvo::budget_decisions
