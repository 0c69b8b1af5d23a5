#pragma once
// "Créances régisseurs": the received receivables of the current cash office, filtered by quarter or
// nature, sorted three ways, one shown read-only, printed and extracted. Nothing is written.
#include <QComboBox>
#include <QDialog>
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"
#include "vavuv/receptions/cash_office_receivables.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::receptions {

class TfrmVisuEncCreances : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuEncCreances(QWidget* parent = nullptr);
    ~TfrmVisuEncCreances() override;
    TdmCreancesRegisseurs& DataModule() { return *dm_; }
    FiltreCreances Filtre() const;

    QComboBox* cbTrimestre = nullptr;
    QComboBox* cbNature = nullptr;
    QAction* ActionExtraire = nullptr;
    // The preview of the print (tests replace it).
    std::function<bool(qor::report::Report&)> apercu;

  protected:
    void RefreshData() override;
    void View() override;
    void Print() override { Preview(); }
    void Preview() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmCreancesRegisseurs> dm_;
    bool remplissage_ = false;
    void remplirChoix();
    void changerSelection();
    void extraire();
};

// The read-only dialog of one receivable.
class TfrmDetailCreancesRegisseurs : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailCreancesRegisseurs(TdmCreancesRegisseurs& dm, const CreanceRegie& creance, QWidget* parent = nullptr);
};

void RegisterReceivablesList();

}  // namespace qor::vavuv::receptions
