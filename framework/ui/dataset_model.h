#pragma once
// The grid's view of a data module's dataset: one row per record, one column per field, cells in
// their display text (the field's display handler when it has one). The dataset stays the data
// module's; the model only reads it, and is told with Reset() when the dataset was re-opened.
#include <QAbstractTableModel>
#include <QHash>

#include "platform/db/dataset.h"

namespace qor {

class DatasetTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DatasetTableModel(QObject* parent = nullptr);

    db::Dataset* Dataset() const { return dataset_; }
    // Binds the model to a dataset (not owned; nullptr unbinds) and shows its current content.
    void SetDataset(db::Dataset* dataset);
    // The dataset was opened, closed or re-run: the grid reads it again.
    void Reset();
    // A column's title; the field name when none is set.
    void SetColumnTitle(int column, const QString& title);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    db::Dataset* dataset_ = nullptr;
    QHash<int, QString> titles_;
    bool open() const { return dataset_ && dataset_->Active(); }
};

}  // namespace qor
