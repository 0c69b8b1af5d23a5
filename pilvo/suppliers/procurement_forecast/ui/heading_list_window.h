#pragma once
// The list of the establishment's market headings: category, code and label, added, changed, viewed,
// deleted (not while a nomenclature entry uses one) and printed. It counts among the procurement
// windows, so the establishment parameters stay closed while it is open.
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/references/procurement_headings.h"

namespace qor::pilvo::procurement_forecast {

class TfrmVisuRubriqueMarche : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuRubriqueMarche(QWidget* parent = nullptr);
    ~TfrmVisuRubriqueMarche() override;

    static TfrmVisuRubriqueMarche* ShowCreate(const QString& caption, TFormMode mode);

    references::TdmRubriqueMarche& Module() { return *dm_; }
    void VisuModif(int mode);
    // The category letter of the search combo ("F", "S", "T"; empty when none is chosen).
    QString Categorie() const;
    QString LigneSelection() const;

    void Add() override { VisuModif(0); }
    void Modify() override { VisuModif(1); }
    void View() override { VisuModif(2); }
    void Delete() override;
    void Print() override;
    void RefreshData() override;

  protected:
    void dsGrilleVisuDataChange() override;
    void closeEvent(QCloseEvent* e) override;

  private:
    std::shared_ptr<references::TdmRubriqueMarche> dm_;
    std::int64_t aRetrouver_ = -1;
    bool compte_ = false;

    void selectionChange();
    void atteindre(const QString& texte);
};

}  // namespace qor::pilvo::procurement_forecast
