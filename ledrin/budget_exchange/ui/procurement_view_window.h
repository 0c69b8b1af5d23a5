#pragma once
// The window "Visualisation de la commande publique": the establishment's forecast by heading, its
// selection by category or heading, its sort, "Atteindre", refresh and print. Read only.
#include <memory>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/budget_exchange/procurement_forecast/procurement_view.h"

class QAction;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace qor::ledrin::budget_exchange {

class TfrmVisuCommandePublique : public MergingChildWindow {
    Q_OBJECT
  public:
    explicit TfrmVisuCommandePublique(QWidget* parent = nullptr, std::unique_ptr<TdmVisuCommandePublique> dm = nullptr);
    ~TfrmVisuCommandePublique() override;
    static TfrmVisuCommandePublique* ShowCreate(const QString& caption, TFormMode mode);
    QList<QAction*> ToolBarActions() const override;

    void Actualiser();
    void Imprimer();
    void Atteindre(const QString& texte);

    QComboBox* cbSelection;
    QComboBox* cbValeur;
    QComboBox* cbTri;
    QLineEdit* edAtteindre;
    QTableWidget* Grille;
    QAction* ActionActualiser;
    QAction* ActionImprimer;

  private:
    std::unique_ptr<TdmVisuCommandePublique> dm_;
    bool chargement_ = false;
    void changerSelection();
};

}  // namespace qor::ledrin::budget_exchange
