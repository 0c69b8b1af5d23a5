#pragma once
// "Articles": the catalogue of supply articles, read a page at a time, with "Atteindre" finding the
// first article whose label begins with the typed text on the server, whatever page it is on. Adding,
// changing and viewing go through the article dialog; an article on an order line is not offered for
// deletion. The window owns its supply-order data module.
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/supply_orders/supply_orders.h"

namespace qor::pilvo::supply_orders {

class TfrmVisuApprovisionnementArticles : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuApprovisionnementArticles(QWidget* parent = nullptr);
    ~TfrmVisuApprovisionnementArticles() override;

    Tdmapprovisionnement& Module() { return *appro_; }
    // The user's level on the supply parameters (a rate typed in the article dialog is created only
    // with read-write access to them).
    void SetNiveauParametres(int niveau) { niveauParam_ = niveau; }
    void Atteindre(const QString& texte);

  protected:
    void RefreshData() override;
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<Tdmapprovisionnement> appro_;
    int niveauParam_ = 0;
    void detail(int mode);
};

}  // namespace qor::pilvo::supply_orders
