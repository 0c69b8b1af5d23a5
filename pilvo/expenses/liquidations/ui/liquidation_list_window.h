#pragma once
// The list "Liquidations": the establishment's liquidations awaiting their mandate that the user may
// see, selected (everything, a service, a domain, an activity, an account, a supplier, a commitment,
// an invoice number, the incomplete ones, an advanced selection) by origin and sorted, with their
// total; it adds, modifies, views and deletes them through the dialog "Liquidation", prints them
// (general list or split over the procurement nomenclature) and extracts them. The window owns the
// liquidations module; the printed list and the extraction keep exactly the liquidations it shows.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

#include "framework/advanced_selection.h"
#include "framework/ui/list_window.h"
#include "pilvo/expenses/liquidations/liquidations.h"

namespace qor::pilvo::liquidations {

class TfrmVisuLiquidations : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuLiquidations(QWidget* parent = nullptr);
    ~TfrmVisuLiquidations() override;

    // Opens (or brings forward) the list on one commitment ("number - supplier").
    static void ShowCreateEngagement(const QString& caption, TFormMode mode, const QString& engagement);
    void SelectionnerEngagement(const QString& engagement);

    TdmLiquidations& Module() { return *dm_; }
    QComboBox* cbOrigine;
    QLineEdit* edRecherche;
    QAction* ActionExtraire;

    void RefreshData() override;
    void cbSelectionChange();
    void ActionExtraireExecute();
    // Prepares and opens the detailed list for a print or an extraction (1: the split); false when the
    // market print is impossible for the selection.
    void PreparerListe(int typeImpression);
    // The advanced selection (kept while the window is open).
    ConditionList& Conditions() { return conditions_; }
    const CritereList& Criteres() const { return criteres_; }
    const OperateurList& Operateurs() const { return operateurs_; }
    // The selection line of the printed lists.
    QString TexteSelection(bool marche) const;

  protected:
    void Add() override;
    void Delete() override;
    void Modify() override;
    void View() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmLiquidations> dm_;
    OperateurList operateurs_;
    CritereList criteres_;
    ConditionList conditions_;
    QString nomSelection_;
    std::int64_t aRetrouver_ = -1;
    bool remplissage_ = false;

    QString valeur() const;
    void presenterColonnes();
    bool avecCritereMarche() const;
    bool critereDomaineActivite() const;
    void detail(int mode);
};

}  // namespace qor::pilvo::liquidations
