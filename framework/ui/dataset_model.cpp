/*
 * Feeds a dataset's records to Qt's table views and lets a list of column descriptions set up such
 * a view. Views pull sizes and cell text from the open dataset at each call; set titles and
 * alignments are kept here by column index. When the dataset is a paged query, a listener turns
 * its resets and appended rows into Qt's begin and end calls, while fetchMore asks it for the next
 * page. A failed fetch stops further requests until a reset.
 */
#include "framework/ui/dataset_model.h"

#include <QTableView>
#include <algorithm>

#include "framework/globals.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/whole_titles.h"
#include "platform/text/formats.h"

namespace qor {

// Passes the paged query's changes to the views, as Qt's model protocol asks (before and after).
class DatasetTableModel::PagedListener : public db::PagedQuery::Listener {
  public:
    explicit PagedListener(DatasetTableModel& model) : model_(model) {}
    void AboutToReset() override {
        // A query that is run again gets a new chance to fetch after an earlier failure.
        model_.fetchFailed_ = false;
        model_.beginResetModel();
    }
    void ResetDone() override { model_.endResetModel(); }
    void AboutToAppend(int first, int last) override { model_.beginInsertRows(QModelIndex(), first, last); }
    void AppendDone() override { model_.endInsertRows(); }
    // The pointers are cleared inside the reset, so the views find an empty table at its end and
    // the destructor no longer reaches for the query.
    void QueryGone() override {
        model_.beginResetModel();
        model_.dataset_ = nullptr;
        model_.paged_ = nullptr;
        model_.endResetModel();
    }

  private:
    DatasetTableModel& model_;
};

DatasetTableModel::DatasetTableModel(QObject* parent)
    : QAbstractTableModel(parent), listener_(std::make_unique<PagedListener>(*this)) {}

DatasetTableModel::~DatasetTableModel() {
    // Another model may have put its own listener on the query since; only ours is taken off, and
    // before listener_ is freed.
    if (paged_ && paged_->GetListener() == listener_.get()) paged_->SetListener(nullptr);
}

void DatasetTableModel::SetDataset(db::Dataset* dataset) {
    beginResetModel();
    if (paged_ && paged_->GetListener() == listener_.get()) paged_->SetListener(nullptr);
    dataset_ = dataset;
    // Null for a dataset that is not paged: no listener is then set, and canFetchMore answers
    // false.
    paged_ = dynamic_cast<db::PagedQuery*>(dataset);
    if (paged_) paged_->SetListener(listener_.get());
    endResetModel();
}

bool DatasetTableModel::canFetchMore(const QModelIndex& parent) const {
    // The table is flat, so only the invalid root index has rows to gain.
    return !parent.isValid() && paged_ && !fetchFailed_ && paged_->CanFetchMore();
}

void DatasetTableModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !paged_) return;
    // The grid asks while it lays itself out: a failure goes to the application's handler, never to Qt.
    if (!RunGuarded([this] { paged_->FetchMore(); })) fetchFailed_ = true;
}

void DatasetTableModel::Reset() {
    beginResetModel();
    fetchFailed_ = false;
    endResetModel();
}

void DatasetTableModel::SetColumnTitle(int column, const QString& title) {
    titles_.insert(column, title);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DatasetTableModel::SetColumnAlignment(int column, Qt::Alignment alignment) {
    alignments_.insert(column, alignment);
    // Without records the last row would be -1 and the range invalid, so the signal is sent only
    // when there are rows to repaint.
    if (open() && column < dataset_->FieldCount() && dataset_->RecordCount() > 0)
        emit dataChanged(index(0, column), index(dataset_->RecordCount() - 1, column), {Qt::TextAlignmentRole});
}

void DatasetTableModel::SetTitleAlignment(int column, Qt::Alignment alignment) {
    if (alignment == Qt::Alignment())
        titleAlignments_.remove(column);
    else
        titleAlignments_.insert(column, alignment);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !open() ? 0 : dataset_->RecordCount();
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !open() ? 0 : dataset_->FieldCount();
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const {
    if (!open() || !index.isValid() || index.row() >= dataset_->RecordCount() ||
        index.column() >= dataset_->FieldCount())
        return {};
    switch (role) {
        case Qt::DisplayRole: {
            const QString shown = dataset_->CellDisplayText(index.row(), index.column());
            // A date the window left to the grid is shown in the year's date format, as users type it.
            const db::FieldType type = dataset_->Columns()[static_cast<std::size_t>(index.column())].type;
            // Equal texts mean that no display handler changed the cell, so the date is formatted
            // here; a text that differs is shown as it came. An empty FormatDateCourt gives way to
            // dd/mm/yyyy, and a DateTime gets its time after a space, as in 08:30:00.
            if ((type == db::FieldType::Date || type == db::FieldType::DateTime) && !shown.isEmpty() &&
                shown == dataset_->CellText(index.row(), index.column())) {
                const QVariant value = dataset_->CellValue(index.row(), index.column());
                const QString picture = FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt;
                if (type == db::FieldType::Date) return formatDate(value.toDate(), picture);
                const QDateTime dt = value.toDateTime();
                return formatDate(dt.date(), picture) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
            }
            return shown;
        }
        case Qt::TextAlignmentRole: {
            // Only the horizontal part of a set alignment is used: AlignRight | AlignTop comes out
            // as AlignRight | AlignVCenter.
            if (auto it = alignments_.constFind(index.column()); it != alignments_.constEnd())
                return QVariant::fromValue((*it & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
            switch (dataset_->Columns()[static_cast<std::size_t>(index.column())].type) {
                case db::FieldType::Integer:
                case db::FieldType::Float:
                case db::FieldType::Decimal:
                    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
                default:
                    return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
        default:
            return {};
    }
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // A column is known by its field's name whatever its title, so that its width outlives a re-read.
    if (role == kRoleNomColonne) {
        if (orientation == Qt::Horizontal && open() && section < dataset_->FieldCount())
            return dataset_->Columns()[static_cast<std::size_t>(section)].name;
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        if (orientation != Qt::Horizontal) return {};
        if (auto it = titleAlignments_.constFind(section); it != titleAlignments_.constEnd())
            return QVariant::fromValue((*it & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    // A title that was set wins even if it is empty; the field name serves only a column without
    // an entry.
    if (auto it = titles_.constFind(section); it != titles_.constEnd()) return *it;
    if (open() && section < dataset_->FieldCount())
        return dataset_->Columns()[static_cast<std::size_t>(section)].name;
    return {};
}

void AppliquerColonnes(QTableView* grille, DatasetTableModel* modele, const std::vector<TColonneGrille>& colonnes) {
    db::Dataset* d = modele->Dataset();
    if (!d || !d->Active()) return;
    // The loop follows the dataset's fields, so a description whose field is absent has no effect,
    // and of two descriptions of one field the first counts.
    for (int c = 0; c < d->FieldCount(); ++c) {
        const QString nom = d->Columns()[static_cast<std::size_t>(c)].name;
        const auto col = std::find_if(colonnes.begin(), colonnes.end(), [&](const TColonneGrille& x) {
            return x.champ.compare(nom, Qt::CaseInsensitive) == 0;
        });
        const bool montree = col != colonnes.end() && !col->libelle.isEmpty();
        grille->setColumnHidden(c, !montree);
        if (!montree) continue;
        modele->SetColumnTitle(c, col->libelle);
        modele->SetColumnAlignment(c, col->alignement);
        // The title is set before this, since resizeColumnToContents also measures the header:
        // short values under a long title get the title's width.
        if (col->largeur > 0) grille->setColumnWidth(c, LargeurColonne(grille->fontMetrics(), col->largeur, col->libelle));
        else grille->resizeColumnToContents(c);
    }
}

}  // namespace qor
