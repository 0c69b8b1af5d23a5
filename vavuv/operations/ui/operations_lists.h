#pragma once
// The three lists of pending other operations, one row per group: payments from the accounting officer
// (E), to him (D) and internal movements during the period (I). Each owns its data module; adding,
// modifying, viewing and deleting go through the operation dialog, printing through the list's print.
#include <memory>
#include <vector>

#include "framework/ui/list_window.h"
#include "vavuv/operations/operations.h"

class QTableWidget;

namespace qor::vavuv::operations {

class TfrmVisuOperationVavuv : public TfrmModeleVisu {
    Q_OBJECT
  public:
    ~TfrmVisuOperationVavuv() override;

    void RefreshData() override;
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

    int Direction() const { return direction_; }
    const std::vector<TGroupeOperation>& Lignes() const { return lignes_; }
    int LigneCourante() const;
    void Selectionner(int ligne);

    QTableWidget* sgOperations = nullptr;

  protected:
    TfrmVisuOperationVavuv(QWidget* parent, int direction);

  private:
    int direction_;
    std::unique_ptr<TdmOperationsRegies> dm_;
    std::vector<TGroupeOperation> lignes_;
};

class TfrmModeleVisuEncaissements : public TfrmVisuOperationVavuv {
    Q_OBJECT
  public:
    explicit TfrmModeleVisuEncaissements(QWidget* parent = nullptr) : TfrmVisuOperationVavuv(parent, 0) {}
};
class TfrmModeleVisuDecaissements : public TfrmVisuOperationVavuv {
    Q_OBJECT
  public:
    explicit TfrmModeleVisuDecaissements(QWidget* parent = nullptr) : TfrmVisuOperationVavuv(parent, 1) {}
};
class TfrmModeleVisuMVTInternes : public TfrmVisuOperationVavuv {
    Q_OBJECT
  public:
    explicit TfrmModeleVisuMVTInternes(QWidget* parent = nullptr) : TfrmVisuOperationVavuv(parent, 2) {}
};

// The main window's openers of the three lists.
void RegisterOperationWindows();

}  // namespace qor::vavuv::operations
