#pragma once
// "Vérification périodique": a four-page wizard. Page 2 lists the controls offered for the current
// establishment and lets the user choose among the selectable ones; page 3 runs the chosen controls,
// shows their verdicts and opens the report of one control or of all; "Terminer" only moves to the
// last page. No SQL here: TdmAssistVerifPerio reads.
#include <QAction>
#include <QMenu>
#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/typed_string_grid.h"
#include "framework/ui/wizard_window.h"
#include "ledrin/closing/verification/periodic_verification.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::verification {

class TfrmAssistVerifPerio : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistVerifPerio(QWidget* owner = nullptr);
    ~TfrmAssistVerifPerio() override;

    TdmAssistVerifPerio& Module() { return *dm_; }
    const std::vector<TLignes>& Lignes() const { return lignes_; }

    TVeskStringGrid* sgControleSelection;
    TVeskStringGrid* sgControleResultat;
    QMenu* pmControleSelection;
    QMenu* pmControleResultat;
    QAction* ActionSelectionner;
    QAction* ActionSelectionnerTout;
    QAction* ActionDeselectionnerTout;
    QAction* ActionVisualiser;
    QAction* ActionImprimer;

    // Fills the selection grid (from the list) or runs the selected controls into the result grid.
    void RemplirGrille(TVeskStringGrid* grille);
    void ActionDeselectionnerExecute();
    void ActionSelectionnerToutExecute();
    void ActionDeselectionnerToutExecute();
    void ActionVisualiserExecute();
    void ActionImprimerExecute();
    bool AuMoinsUnControle() const;

    // The preview of a report (tests replace it).
    std::function<void(report::Report&)> apercu;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int) override { return true; }
    void Executer() override {}

  private:
    std::unique_ptr<TdmAssistVerifPerio> dm_;
    std::vector<TLignes> lignes_;
    bool reconstruire_ = true;
    int pagePrecedente_ = 0;
    void basculer(int row, const QString& selection);
    void majSuivant();
    void visualiser(int seul);
};

// Registers the opener of "ActionVerificationPeriodique" with the main window.
void RegisterVerificationWindows();

}  // namespace qor::ledrin::verification
