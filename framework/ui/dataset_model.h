#pragma once
// The grid's view of a data module's dataset: one row per record, one column per field, cells in
// their display text (the field's display handler when it has one). The dataset stays the data
// module's; the model only reads it, and is told with Reset() when the dataset was re-opened.
// Over a paged query (a list over a large table) the model shows the rows read so far and asks for
// the next page when the grid scrolls to the end of them (Qt's canFetchMore/fetchMore); the query
// tells the model of every row it gains, whoever asked for them.
#include <QAbstractTableModel>
#include <QHash>
#include <memory>
#include <vector>

#include "framework/grid_columns.h"
#include "platform/db/dataset.h"
#include "platform/db/paged_query.h"

class QTableView;

namespace qor {

class DatasetTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DatasetTableModel(QObject* parent = nullptr);
    ~DatasetTableModel() override;

    db::Dataset* Dataset() const { return dataset_; }
    // The dataset when it is a paged query, else null.
    db::PagedQuery* Paged() const { return paged_; }
    // Binds the model to a dataset (not owned; nullptr unbinds) and shows its current content.
    void SetDataset(db::Dataset* dataset);
    // The dataset was opened, closed or re-run: the grid reads it again.
    void Reset();
    // A column's title; the field name when none is set.
    void SetColumnTitle(int column, const QString& title);
    // A column's alignment; numbers to the right and the rest to the left when none is set.
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    // A column title's alignment; the header's own when none is set (an empty alignment sets none).
    void SetTitleAlignment(int column, Qt::Alignment alignment);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  private:
    class PagedListener;
    db::Dataset* dataset_ = nullptr;
    db::PagedQuery* paged_ = nullptr;
    std::unique_ptr<PagedListener> listener_;
    bool fetchFailed_ = false;  // until the next re-read: a grid would ask again at every layout
    QHash<int, QString> titles_;
    QHash<int, Qt::Alignment> alignments_;
    QHash<int, Qt::Alignment> titleAlignments_;
    bool open() const { return dataset_ && dataset_->Active(); }
};

// Shows the model's current dataset in `grille` as `colonnes` describe it, matched by field name:
// title, alignment and width in characters (without one, the width of what it shows); a field they
// do not describe, or describe without a title, is hidden. Call it again whenever the model is given another list.
void AppliquerColonnes(QTableView* grille, DatasetTableModel* modele, const std::vector<TColonneGrille>& colonnes);

}  // namespace qor
