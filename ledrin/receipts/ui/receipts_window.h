#pragma once
// The receipts awaiting validation (TfrmVisuEncaissementsSaisie): selections by payment account,
// drawer, amount, establishment or cheque number, three sorts, the deletion of a pending receipt and
// the printed list; the receipt window for adding, changing and viewing one. No SQL here: TdmEncaissements reads and writes.
#include <QComboBox>
#include <QLineEdit>
#include <memory>
#include <vector>

#include "framework/ui/list_window.h"
#include "ledrin/receipts/receipts.h"

namespace qor::ledrin::receipts {

class TfrmVisuEncaissementsSaisie : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuEncaissementsSaisie(QWidget* parent = nullptr);
    ~TfrmVisuEncaissementsSaisie() override;
    static TfrmVisuEncaissementsSaisie* ShowCreate(const QString& caption, TFormMode mode);

    void RefreshData() override;
    FiltreEncaissements Filtre() const;
    TdmEncaissements& Module() { return *dm_; }

    QLineEdit* edMontant;

  protected:
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmEncaissements> dm_;
    std::vector<ElementListe> comptes_;
    QStringList etablissements_;
    bool chargement_ = false;
    void selectionChangee();
    void ouvrir(std::int64_t id, bool lecture, const QString& titre);
};

}  // namespace qor::ledrin::receipts
