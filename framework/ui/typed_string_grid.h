#pragma once
// Editable string grids with typed columns, for the small tables a window fills and reads itself
// (liaison accounts, schedules, cash counts, check results, bank calendars).
//
// The grid is addressed as its users think of it: row 0 is the title row (the column captions) and the
// data rows are 1 to RowCount() - 1; there is always at least one data row. Each column has a type
// that filters what is typed and how numbers are shown, may be read-only (never entered, skipped by
// the navigation) and may let Return on the last row create a new row. Every cell may own an object,
// freed with the cell.
//
//   TypedStringGrid  what both grids share (cells, navigation, keys, totals, row operations)
//   TVeskStringGrid  the grid of typed columns with drop-down pick lists and loading from a dataset
// The grid with a computed last column is in computed_string_grid.h.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text/currency.h"

namespace qor {
namespace db {
class Dataset;
}

enum TGridColumnType { ctString, ctInteger, ctFloat, ctBoolean };
enum TColumnStyle { csSimple, csPickList };
// Key that moves to the next cell.
enum TMoveTabKey { tkReturn, tkTab };

class TypedStringGrid;

// What a typed column is, whichever grid it belongs to.
class GridColumnBase {
  public:
    virtual ~GridColumnBase() = default;
    GridColumnBase(const GridColumnBase&) = delete;
    GridColumnBase& operator=(const GridColumnBase&) = delete;

    TGridColumnType ColumnType() const { return columnType_; }
    void SetColumnType(TGridColumnType type) { columnType_ = type; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    int Width() const { return width_; }
    void SetWidth(int width);
    // Name of the dataset field loaded into the column.
    QString Field() const { return field_; }
    void SetField(const QString& field) { field_ = field; }
    // Return on the last row may create a new row.
    bool CanCreate() const { return canCreate_; }
    void SetCanCreate(bool canCreate) { canCreate_ = canCreate; }
    // Never entered, never typed in.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Position in the grid, -1 when the column belongs to no grid.
    int Index() const;

  protected:
    GridColumnBase(TypedStringGrid* grid, bool canCreate);
    // Copies alignment, width, type, read-only flag and caption.
    void AssignBase(const GridColumnBase& source);

  private:
    TypedStringGrid* grid_;
    TGridColumnType columnType_ = ctString;
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    int width_ = 64;
    QString field_;
    bool canCreate_ = false;
    bool readOnly_ = false;

    void relay();
};

// The plain in-place editor of the grids: what is typed goes through the grid's filter, each change is
// stored in the cell at once, and the navigation keys are the grid's.
class TInplaceEdit : public QLineEdit {
    Q_OBJECT
  public:
    TInplaceEdit(TypedStringGrid* grid, QWidget* parent);
    TypedStringGrid* Grid() const { return grid_; }
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Binds the editor to a cell and shows its text.
    virtual void Attach(int col, int row);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Stores a text the editor took by itself (a pick-list choice) in the cell.
    void storeText(const QString& text);

  private:
    TypedStringGrid* grid_;
    int col_ = 0;
    int row_ = 1;
};

class TypedStringGrid : public QTableWidget {
    Q_OBJECT
  public:
    // An object owned by a cell.
    using CellObject = std::unique_ptr<void, void (*)(void*)>;

    explicit TypedStringGrid(QWidget* parent = nullptr);
    ~TypedStringGrid() override;

    // ----- the grid in its users' terms (row 0: titles)
    int RowCount() const { return rowCount() + 1; }
    // At least 2 (the title row and one data row).
    void SetRowCount(int count);
    int ColCount() const { return columnCount(); }
    void SetColCount(int count);
    int Row() const;
    int Col() const;
    // Moves the current cell (the move may be refused like a click: read-only column, OnCellChange).
    void SetRow(int row);
    void SetCol(int col);
    // Moves the current cell without asking anybody.
    void MoveTo(int col, int row);
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    template <class T>
    T* Objects(int col, int row) const {
        return static_cast<T*>(objectAt(col, row));
    }
    template <class T>
    void SetObjects(int col, int row, std::unique_ptr<T> object) {
        setObject(col, row, CellObject(object.release(), [](void* p) { delete static_cast<T*>(p); }));
    }
    // Frees the cell's object.
    void ClearObject(int col, int row) {
        setObject(col, row, CellObject(nullptr, [](void*) {}));
    }
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);
    int DefaultColWidth() const;
    void SetDefaultColWidth(int width);

    TMoveTabKey MoveTabKey() const { return moveTabKey_; }
    void SetMoveTabKey(TMoveTabKey key);
    // A label the window shows the total in (forgotten when the label is destroyed).
    QLabel* LabelTotal() const { return labelTotal_; }
    void SetLabelTotal(QLabel* label) { labelTotal_ = label; }

    // Raised before the current cell changes, with the cell being left; clearing CanChange keeps it.
    std::function<void(QObject* Sender, int ACol, int ARow, bool& CanChange)> OnCellChange;
    // Raised after the grid wrote a cell's text (ctBoolean cells are drawn only by this handler).
    std::function<void(int ACol, int ARow, const QRect& Rect, QPainter& Canvas)> OnDrawCell;

    // ----- operations
    // Moves to the next enterable cell after (col, row): along the row, then to column 0 of the next row,
    // from the last row back to row 1. Returns true when the current cell is not the one reached.
    virtual bool AllerCelluleSuivante(int col, int row);
    // AllerCelluleSuivante from before the first column of row 1.
    virtual bool AllerPremiereCellule();
    // The cell read as a number rounded to 2 decimals; an empty or unreadable cell gives 0.
    virtual Currency GetValeurCellule(int col, int row) const;
    // Run after loading and after a row is deleted.
    virtual void ApresModification() {}
    // Total, smallest and largest value of a ctInteger or ctFloat column (0 for the other types).
    virtual Currency Somme(int col) const;
    virtual Currency Minimum(int col) const;
    virtual Currency Maximum(int col) const;
    // Frees the objects of every data row, leaves one empty data row.
    virtual void Vider();
    // Deletes a data row (the only data row is emptied instead).
    virtual void SupprimerLigne(int row);
    // Inserts an empty row at `row`, moving the rows from there down.
    virtual void InsererLigne(int row);

    // Lays the columns out (one column at least) and moves to the first enterable cell, as once the
    // window has built the grid.
    void Loaded();
    // Lays the columns out from the collection: count, captions and widths.
    void LayoutColumns();
    // Re-lays one column (caption and width).
    void LayoutColumn(int col);

    // ----- for the in-place editors
    // Filters a typed character for the current column: QChar() when refused.
    QChar FilterTypedKey(QChar key) const;
    // Stores the editor's text in the cell (each change of the text).
    virtual void SetEditText(int col, int row, const QString& text);
    // Handles a navigation key for the grid (the editor passes the keys it does not keep); true when used.
    bool HandleGridKey(QKeyEvent* event);
    // Runs the grid's own handling of a key the editor passes on.
    void ForwardKey(QKeyEvent* event) { keyPressEvent(event); }
    bool IsMoveKey(const QKeyEvent* event) const;
    void HideEditor();
    TInplaceEdit* Editor() const { return editor_; }

    // ----- column descriptions, given by the grid's own column collection
    virtual int TypedColumnCount() const = 0;
    virtual const GridColumnBase* TypedColumn(int col) const = 0;

  signals:
    void OnExit();

  protected:
    // Whether (col, row) may become the current cell: never in a read-only column; otherwise asks
    // OnCellChange, unless the grid is moving by itself.
    virtual bool SelectCell(int col, int row);
    virtual TInplaceEdit* CreateEditor(QWidget* parent);
    // Adds a column to an empty collection.
    virtual void AddDefaultColumn() = 0;
    // Whether leaving the grid deletes an empty last row.
    virtual bool DeletesEmptyLastRowOnExit() const { return true; }
    // Writes a cell's text (after the background is painted).
    virtual void DrawCell(QPainter& painter, const QRect& rect, int col, int row, bool selected);
    // Rounded value of a cell text (2 decimals); nullopt when the text is empty or unreadable.
    static std::optional<Currency> RoundedValue(const QString& text);

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

    TGridColumnType typeOf(int col) const;
    bool readOnlyAt(int col) const;
    bool enterable(int col) const { return col >= 0 && col < ColCount() && !readOnlyAt(col); }

  private:
    friend class TypedGridDelegate;
    TMoveTabKey moveTabKey_ = tkReturn;
    QPointer<QLabel> labelTotal_;
    QPointer<TInplaceEdit> editor_;
    bool selfMove_ = false;    // the grid places its current cell itself: any cell may be selected
    bool movingNext_ = false;  // AllerCelluleSuivante is searching: OnCellChange already raised

    void* objectAt(int col, int row) const;
    void setObject(int col, int row, CellObject object);
    QTableWidgetItem* cellItem(int col, int row, bool create);
    void moveKey();
    void moveAcross(int step);
    void focusMoved(QWidget* old, QWidget* now);
    void leaveGrid();
    TInplaceEdit* openEditor(QWidget* parent);
};

// The owned collection of the typed columns of one grid. Any change of the collection re-lays the grid.
template <class Column, class Grid>
class ColumnCollection {
  public:
    explicit ColumnCollection(Grid* grid) : grid_(grid) {}
    int Count() const { return static_cast<int>(items_.size()); }
    Column& GetItem(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
    Column& Add() {
        items_.push_back(std::make_unique<Column>(grid_));
        changed();
        return *items_.back();
    }
    // Adds a column with its caption, field, read-only flag, width, type and alignment.
    Column& AjouterColonne(const QString& caption, const QString& field, bool readOnly, int width,
                           TGridColumnType type, Qt::Alignment alignment) {
        Column& column = Add();
        column.SetCaption(caption);
        column.SetField(field);
        column.SetReadOnly(readOnly);
        column.SetWidth(width);
        column.SetColumnType(type);
        column.SetAlignment(alignment);
        return column;
    }
    void Delete(int index) {
        items_.erase(items_.begin() + index);
        changed();
    }
    void Clear() {
        items_.clear();
        changed();
    }
    // Copies the other collection's columns as each column's Assign copies them.
    void Assign(const ColumnCollection& source) {
        if (&source == this) return;
        items_.clear();
        for (const auto& column : source.items_) {
            items_.push_back(std::make_unique<Column>(grid_));
            items_.back()->Assign(*column);
        }
        changed();
    }

  private:
    Grid* grid_;
    std::vector<std::unique_ptr<Column>> items_;
    void changed() {
        if (grid_) grid_->LayoutColumns();
    }
};

// ------------------------------------------------------------------------------------- TVeskStringGrid

class TVeskStringGrid;
class TGridColumns;

class TGridColumn : public GridColumnBase {
  public:
    explicit TGridColumn(TVeskStringGrid* grid);

    // csPickList: the in-place editor offers PickList in a drop-down list.
    TColumnStyle ColumnStyle() const { return columnStyle_; }
    void SetColumnStyle(TColumnStyle style) { columnStyle_ = style; }
    QStringList PickList() const { return pickList_; }
    void SetPickList(const QStringList& list) { pickList_ = list; }
    // Copies alignment, width, style, type, read-only flag and caption.
    void Assign(const TGridColumn& source);

  private:
    TColumnStyle columnStyle_ = csSimple;
    QStringList pickList_;
};

class TGridColumns : public ColumnCollection<TGridColumn, TVeskStringGrid> {
  public:
    using ColumnCollection::ColumnCollection;
};

class TVeskStringGrid : public TypedStringGrid {
    Q_OBJECT
  public:
    explicit TVeskStringGrid(QWidget* parent = nullptr);
    ~TVeskStringGrid() override;

    TGridColumns& Columns() { return *columns_; }
    const TGridColumns& Columns() const { return *columns_; }
    // Copies the columns and re-lays the grid.
    void SetColumns(const TGridColumns& columns);
    TGridColumn& GetColumn(int index) const { return columns_->GetItem(index); }

    // Loads the rows from a dataset (opened when closed), into the columns that name a field.
    virtual void ChargerDepuis(db::Dataset& dataset);

    int TypedColumnCount() const override { return columns_->Count(); }
    const GridColumnBase* TypedColumn(int col) const override;

  signals:
    // Kept for the windows that show a total; the grid itself does not raise it.
    void OnCalculCell(qor::Currency Value);

  protected:
    TInplaceEdit* CreateEditor(QWidget* parent) override;
    void AddDefaultColumn() override { columns_->Add(); }

  private:
    std::unique_ptr<TGridColumns> columns_;
};

// The drop-down list of a pick-list cell. Typed characters search incrementally.
class TPopupListbox : public QListWidget {
    Q_OBJECT
  public:
    static constexpr int kSearchPauseMs = 2000;
    static constexpr int kSearchMaxLength = 32;

    explicit TPopupListbox(QWidget* parent);
    // Appends `c` to the search text (which starts again after a pause longer than 2 s) and selects the
    // first item beginning with it.
    void SearchKey(QChar c, qint64 timeMs);
    void ClearSearch() { search_.clear(); }
    QString SearchText() const { return search_; }
    // Hides the list; with `accept` its selected item is taken.
    void CloseList(bool accept);

  signals:
    void CloseUp(bool accept);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QString search_;
    qint64 lastKeyMs_ = 0;
    bool closing_ = false;
};

// The in-place editor of TVeskStringGrid: a drop-down button at its right edge opens the column's
// pick list; Alt+Down or Alt+Up opens it, Return accepts, Escape cancels.
class TGridInplaceEdit : public TInplaceEdit {
    Q_OBJECT
  public:
    TGridInplaceEdit(TVeskStringGrid* grid, QWidget* parent);
    void Attach(int col, int row) override;
    bool HasPickList() const { return !pickList_.isEmpty(); }
    QWidget* DropDownButton() const { return button_; }
    TPopupListbox* PickListBox() const { return list_; }
    bool ListVisible() const;
    void DropDown();
    void CloseUp(bool accept);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QStringList pickList_;
    QWidget* button_;
    TPopupListbox* list_;
    void placeButton();
    void listClosed(bool accept);
};

}  // namespace qor
