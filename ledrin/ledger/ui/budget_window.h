#pragma once
// The budget of the current establishment, read only: the list of its services with their budget,
// movements and available amounts, one service shown in a small window, and the printed budget.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "framework/ui/list_window.h"

namespace qor {
class TNombreCurrency;
}  // namespace qor

namespace qor::ledrin::ledger {

class TdmVisuBudget;

class TfrmVisuBudget : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuBudget(QWidget* parent = nullptr);
    ~TfrmVisuBudget() override;

    // Null when it could not be created (the failure is logged).
    TdmVisuBudget* Module() const { return dm_.get(); }
    void RefreshData() override;
    // Shows the current service in TfrmDetailBudget.
    void AfficherDetailBudget();

    QMenuBar* MenuBar;
    QMenu* MenuBudget;

  protected:
    void View() override { AfficherDetailBudget(); }
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmVisuBudget> dm_;
    // The service chosen in the search combo; -1 when none is.
    int serviceChoisi() const;
    void choisirSelection(int index);
    void presenterColonnes();
};

// "Visualisation d'un service": the list's current service, read only.
class TfrmDetailBudget : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDetailBudget(TdmVisuBudget& dm, QWidget* parent = nullptr);

    // Fills the window from the list's current row: mrYes, or 0 after logging a failure.
    int ChargerInfosBudget();
    void SetDecimales(int decimales);

    QGroupBox* gbIdentite;
    QLineEdit* edCode;
    QLineEdit* edLibelle;
    QGroupBox* gbUtilisation;
    QRadioButton* rbDepenses;
    QRadioButton* rbRecettes;
    QGroupBox* gbMontants;
    TNombreCurrency* nbBudget;
    TNombreCurrency* nbMouvements;
    TNombreCurrency* nbDisponible;
    QPushButton* btFermer;

  protected:
    // F1 opens the window's help page.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TdmVisuBudget& dm_;
};

}  // namespace qor::ledrin::ledger
