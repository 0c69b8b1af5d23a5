#pragma once
// The list "DAO en attente": the establishment's waiting expenses paid before authorisation, by
// origin, completed one by one in the detail dialog, a cash office's rejected or recalled, printed
// (waiting, market assignments, rejected), and validated all at once into liquidations. The window
// owns the DAO module; every write runs there in its own transaction with its retries.
#include <QAction>
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/expenses/dao/dao.h"

namespace qor::pilvo::dao {

class TfrmVisuDAO : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuDAO(QWidget* parent = nullptr);
    ~TfrmVisuDAO() override;

    TdmDAO& Module() { return *dm_; }
    FiltreOrigine Filtre() const;

    QAction* ActionRejeterRappeler;
    QAction* ActionImprimerRejets;
    QAction* ActionValider;

    void RefreshData() override;
    void ActionREjeterRappelerExecute();
    void ActionValiderExecute();
    bool ValiderDepenses();
    void ActionImprimerRejetsExecute();

  protected:
    void Modify() override;
    void View() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;
    void closeEvent(QCloseEvent* e) override;

  private:
    std::unique_ptr<TdmDAO> dm_;
    bool toutesCorrectes_ = false;
    bool rejets_ = false;
    void lireEtat();
    void presenterColonnes();
    void majActions();
    void imprimer(int choix);
    bool vide() const;
};

}  // namespace qor::pilvo::dao
