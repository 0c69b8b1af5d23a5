#pragma once
// The list of the payment modes: add, modify, delete, view and print them. Editing is open only as
// TdmModesPaiement::EditionOuverte says, and only on the modes of the users that no payment uses yet.
#include <QMenuBar>
#include <memory>

#include "framework/ui/list_window.h"

namespace qor::ledrin::ledger {

class TdmModesPaiement;

class TfrmVisuModesPaiement : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuModesPaiement(QWidget* parent = nullptr);
    ~TfrmVisuModesPaiement() override;

    TdmModesPaiement& Module() const { return *dm_; }
    // The code the list comes back to after a refresh (0 at opening, -1 for none).
    int CodeARetrouver() const { return codeARetrouver_; }

    // Re-reads the list, sets the actions and comes back to the kept code.
    void Rafraichir();
    // Modify (1) or view (2) the current mode.
    void VisuModif(int mode);
    void RefreshData() override;

    QMenuBar* MenuBar;

  protected:
    void Add() override;
    void Delete() override;
    void Modify() override { VisuModif(1); }
    void View() override { VisuModif(2); }
    void Print() override;
    void dsGrilleVisuDataChange() override;
    void showEvent(QShowEvent* e) override;

  private:
    std::unique_ptr<TdmModesPaiement> dm_;
    int codeARetrouver_ = 0;
    void presenterColonnes();
    void atteindre(const QString& texte);
};

}  // namespace qor::ledrin::ledger
