#pragma once
// The imputation panel's group box: four labelled combo boxes and the available amount, bound to the
// panel model (its lists, selection, typed text and enabled state). The model decides; the widget
// relays the user's choices and shows the model's state.
#include <QGroupBox>

#include "pilvo/budget_decisions/decision_panel.h"

class QComboBox;
class QLabel;

namespace qor::pilvo::budget_decisions {

class TPanelImputationWidget : public QGroupBox {
    Q_OBJECT
  public:
    TPanelImputationWidget(TDBPanelImputationDBM& panel, QWidget* parent = nullptr);

    QComboBox* Combo(int niveau) const { return combos_[niveau]; }
    // Shows the model's lists, choices, states and amount again.
    void Afficher();

  protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

  private:
    TDBPanelImputationDBM& panel_;
    QComboBox* combos_[4];
    QLabel* labels_[4];
    QLabel* montant_;
    bool affichage_ = false;
    TPanelComboBox& modele(int niveau);
    QString borner(int niveau, const QString& texte);
    void afficher(int niveau);
};

}  // namespace qor::pilvo::budget_decisions
