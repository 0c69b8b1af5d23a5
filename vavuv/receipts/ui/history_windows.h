#pragma once
// The cash office's collection history on screen: the list "Historique des encaissements
// régisseurs" (selection kind and its values, origin, sort, the advanced selection, the grid read a
// page at a time with its total, the print) and the read-only detail of one line with its
// navigator. It only reads; no SQL here.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/ui/list_window.h"
#include "framework/ui/row_detail_dialog.h"
#include "vavuv/receipts/collection_history.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::receipts {

class TfrmVisuHistoEncaissements;

// "Visualisation d'un encaissement régisseur", on the list's current row.
class TfrmDetailHistoEncaissements : public TDetailLigneNavigable {
    Q_OBJECT
  public:
    explicit TfrmDetailHistoEncaissements(TfrmVisuHistoEncaissements& liste, QWidget* parent = nullptr);
    // Shows the list's current row; false without one.
    bool Charger() override;

    QLineEdit *edNumero, *edRegie, *edDate, *edEtablissement, *edCreance, *edReference, *edNature, *edMontant, *edTireur,
        *edMoyen, *edCheque, *edJournee, *edDateJournee, *edPeriode, *edDatePeriode, *edJournal, *edDateJournal;
    QLabel* lbCreance;
    QCheckBox* cbRecetteExterne;

  private:
    TfrmVisuHistoEncaissements& liste_;
};

class TfrmVisuHistoEncaissements : public TfrmModeleVisu, public TLignesNavigables {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoEncaissements(QWidget* parent = nullptr);
    ~TfrmVisuHistoEncaissements() override;

    TdmHistoEncaissements& Module() { return *dm_; }
    CriteresHistoRegie Criteres() const;
    // A kind chosen: the value box shown with its list for kinds 1 to 7 (the value chosen before kept
    // when offered), the advanced selection's dialog for kind 8, then the list read again.
    void ChoisirSelection(int kind);
    void RefreshData() override;
    void Visualiser();
    void Imprimer();

    db::PagedQuery* Liste() const { return liste_.get(); }
    int NombreLignes() const override { return liste_ && liste_->Active() ? liste_->RecordCount() : 0; }
    int LigneCourante() const override;
    void SetLigneCourante(int ligne) override;
    std::optional<LigneHistoRegie> LigneCouranteLue() const;
    int LireTout() override;

    QComboBox* cbOrigine = nullptr;
    // Tests drive the dialogs and the preview instead of showing them.
    std::function<int(TfrmDetailHistoEncaissements&)> executerDetail;
    std::function<bool(ConditionList&)> selectionAvancee;
    std::function<void(report::Report&)> apercu;

  protected:
    void View() override { Visualiser(); }
    void Print() override { Imprimer(); }
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmHistoEncaissements> dm_;
    std::unique_ptr<db::PagedQuery> liste_;
    std::vector<ValeurHisto> valeurs_;
    ConditionList conditions_;
    bool remplissage_ = false;
    int lectures_ = 0;
    void preparerRecherche(int kind);
};

void RegisterHistoryWindows();

}  // namespace qor::vavuv::receipts
