#pragma once
// The validation of the purchase forecast: the versions as a tree ("En préparation", "En cours (n° ...)",
// "Historique" with the archived ones), the lines of the version selected, its print, and "&Valider" on
// the version in preparation. Never open beside the forecast's entry or documents window.
#include <QAction>
#include <QDateTime>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "pilvo/suppliers/procurement_forecast/forecast_validation.h"

namespace qor::pilvo::procurement_forecast {

// The object of a tree node: the version (-1 a missing one, -2 "Historique"), its number (0 in
// preparation, -1 the special nodes) and its validation date (the moment the tree was built otherwise).
class TNoeudValidationEPCP : public TreeNodeData {
  public:
    TNoeudValidationEPCP(std::int64_t id, int numero, const QDateTime& date)
        : IdVersion(id), Numero(numero), DateVersion(date) {}
    std::int64_t IdVersion;
    int Numero;
    QDateTime DateVersion;
};

class TfrmVisuValidationEPCP : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    static const QString kPreparation;  // "En préparation"

    explicit TfrmVisuValidationEPCP(QWidget* parent = nullptr);
    ~TfrmVisuValidationEPCP() override;

    // Opens (or shows) the window; the entry or documents window is closed first when the user agrees.
    static void ShowCreate(const QString& caption, TFormMode mode);

    TdmValidationEpcp& Module() { return *dm_; }
    void RafraichirArbre(std::int64_t version, int niveau);
    void ActionDoActualiser();
    void ActionValiderExecute();
    void ActionImprimerExecute();
    TNoeudValidationEPCP* Noeud(QTreeWidgetItem* node) const;
    QList<QAction*> ToolBarActions() const override;

    QAction* ActionValider;
    QAction* ActionImprimer;

  protected:
    void RefreshData() override { ActionDoActualiser(); }
    void tvMaitreChange(QTreeWidgetItem* node) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    std::unique_ptr<TdmValidationEpcp> dm_;
    bool compte_ = false;

    void ConstruireArbre();
    void grilleVersion(std::int64_t id, const QString& mode);
};

}  // namespace qor::pilvo::procurement_forecast
