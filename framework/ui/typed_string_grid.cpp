/*
 * Implements a table whose columns carry a type and a read-only flag, which decide the characters
 * it accepts, the cells it enters and how it draws values. Rows are counted with the header as row
 * 0, so data row r is model row r - 1 and there is at least one data row. Keys reaching the grid
 * pass HandleGridKey, then FilterTypedKey; user moves are put to SelectCell, which selfMove_
 * bypasses for the grid's own moves. The in-place editor writes each change straight into the
 * cell, so closing it has nothing to commit. The derived grid adds pick lists and loading from a
 * dataset.
 */
#include "framework/ui/typed_string_grid.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cmath>

#include "framework/ui/guarded_handler.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "framework/ui/typed_input.h"
#include "platform/text/formats.h"

namespace qor {

namespace {

using namespace typed_input;

// The printable character a key press types; QChar() for commands (Ctrl and Meta combinations).
QChar typedCharacter(const QKeyEvent* event) {
    const QString text = event->text();
    // Keys without text and characters of two UTF-16 units also give QChar(). Callers filter only
    // a non-null result, so such keys go on to the base class.
    if (text.size() != 1 || !isTypedCharacter(text[0])) return {};
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return {};
    return text[0];
}

constexpr int kUserItem = QTableWidgetItem::UserType;

// A floating value with two decimals, rounded half away from zero on its decimal digits.
QString fixedTwoDecimals(double value) {
    // Infinities, NaN and values at or beyond the bound do not go through Currency and are
    // formatted by asprintf instead.
    if (std::isfinite(value) && std::fabs(value) < 9e14) return Currency::fromDouble(value).toString(2);
    return QString::asprintf("%.2f", value);
}

// A cell that owns the object the window attached to it: the object goes with the cell when rows
// move and is freed when the cell is deleted.
class CellItem : public QTableWidgetItem {
  public:
    explicit CellItem(const QString& text = QString()) : QTableWidgetItem(text, kUserItem) {}
    // The table clones its prototype when it has to create a cell itself. Only the text is copied,
    // because an attached object has a single owner.
    QTableWidgetItem* clone() const override { return new CellItem(text()); }
    // Starts empty with a deleter that does nothing; setObject replaces pointer and deleter
    // together.
    TypedStringGrid::CellObject object{nullptr, [](void*) {}};
};

CellItem* asCell(QTableWidgetItem* item) {
    // The type is compared before the cast, so an item of another class gives nullptr rather than
    // being read as a CellItem.
    return item && item->type() == kUserItem ? static_cast<CellItem*>(item) : nullptr;
}

}  // namespace

// The delegate draws the cells the grid's way and creates its in-place editors.
class TypedGridDelegate : public QStyledItemDelegate {
  public:
    explicit TypedGridDelegate(TypedStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return grid_->openEditor(parent);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The model does not count the header, hence the + 1: model row 0 is the grid's row 1.
        static_cast<TInplaceEdit*>(editor)->Attach(index.column(), index.row() + 1);
    }
    // Each change of the editor's text is already in the cell.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text emptied, the style draws only the background, selection and focus;
        // DrawCell then writes the text once, in its own format.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // DrawCell changes the clip, font and pen, which must not carry over to the next cell
        // drawn with this painter.
        painter->save();
        grid_->DrawCell(*painter, option.rect, index.column(), index.row() + 1,
                        (opt.state & QStyle::State_Selected) != 0);
        painter->restore();
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // The base filter would take Tab, Enter and Escape to commit or close the editor before
        // TInplaceEdit could give them the grid's meaning.
        if (event->type() == QEvent::KeyPress) return false;  // the editor handles its keys with the grid
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;  // the pick list is open
        return QStyledItemDelegate::eventFilter(object, event);
    }

  private:
    TypedStringGrid* grid_;
};

// --------------------------------------------------------------------------------------- GridColumnBase

GridColumnBase::GridColumnBase(TypedStringGrid* grid, bool canCreate)
    : grid_(grid), width_(grid ? grid->DefaultColWidth() : 64), canCreate_(canCreate) {}

int GridColumnBase::Index() const {
    if (!grid_) return -1;
    // Found by address, so the result follows the column when the collection is reordered; a
    // column outside the collection gives -1.
    for (int i = 0; i < grid_->TypedColumnCount(); ++i)
        if (grid_->TypedColumn(i) == this) return i;
    return -1;
}

void GridColumnBase::relay() {
    const int index = Index();
    // A column can already be in the collection while the table has fewer columns; it is then left
    // for the next LayoutColumns.
    if (index >= 0 && index < grid_->ColCount()) grid_->LayoutColumn(index);
}

void GridColumnBase::SetCaption(const QString& caption) {
    caption_ = caption;
    relay();
}

void GridColumnBase::SetAlignment(Qt::Alignment alignment) {
    // Vertical flags are dropped, since DrawCell places the text vertically by itself. It reads
    // the alignment while painting, so the viewport must be repainted for a change to show.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    relay();
    if (grid_) grid_->viewport()->update();
}

void GridColumnBase::SetWidth(int width) {
    width_ = width;
    relay();
}

void GridColumnBase::AssignBase(const GridColumnBase& source) {
    // The fields are copied directly rather than through the setters, so the grid lays the column
    // out once. The owning grid and canCreate_ are not taken over.
    alignment_ = source.alignment_;
    width_ = source.width_;
    columnType_ = source.columnType_;
    readOnly_ = source.readOnly_;
    caption_ = source.caption_;
    relay();
}

// ----------------------------------------------------------------------------------------- TInplaceEdit

TInplaceEdit::TInplaceEdit(TypedStringGrid* grid, QWidget* parent) : QLineEdit(parent), grid_(grid) {
    setFrame(false);
    // textEdited is raised by the user's typing but not by setText, so filling the editor in
    // Attach does not write back to the cell.
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { RunGuarded([&] { grid_->SetEditText(col_, row_, text); }); });
}

void TInplaceEdit::Attach(int col, int row) {
    col_ = col;
    row_ = row;
    const QString text = grid_->Cells(col, row);
    // Storing a typed character changes the cell, and the view then refreshes its open editor
    // through this method. Setting an equal text again would send the caret to the end after each
    // key typed in the middle.
    if (this->text() != text) setText(text);
}

void TInplaceEdit::storeText(const QString& text) {
    // setText raises no textEdited, so the cell has to be written explicitly.
    setText(text);
    grid_->SetEditText(col_, row_, text);
}

void TInplaceEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // Escape only closes the editor: what was typed is already in the cell and stays there.
        grid_->HideEditor();
        return;
    }
    // Left and Right leave the cell only from the ends of the text. In "123" with the caret after
    // the 3, Right goes to the grid; with a selection it stays in the editor and collapses the
    // selection.
    const bool atStart = cursorPosition() == 0 && !hasSelectedText();
    const bool atEnd = cursorPosition() == text().size() && !hasSelectedText();
    if (grid_->IsMoveKey(event) || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
        key == Qt::Key_PageDown || (key == Qt::Key_Left && atStart) || (key == Qt::Key_Right && atEnd)) {
        grid_->ForwardKey(event);
        return;
    }
    const QChar typed = typedCharacter(event);
    // The filter works on the grid's current column, so the cell being edited must be the current
    // one.
    if (!typed.isNull() && grid_->FilterTypedKey(typed).isNull()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// -------------------------------------------------------------------------------------- TypedStringGrid

TypedStringGrid::TypedStringGrid(QWidget* parent) : QTableWidget(parent) {
    // The table takes ownership of the prototype and clones it, so cells it creates itself can
    // hold objects like those made in cellItem.
    setItemPrototype(new CellItem);
    setItemDelegate(new TypedGridDelegate(this));
    verticalHeader()->hide();
    // Lets rows be as low as 4 pixels, whatever larger minimum the style sets.
    verticalHeader()->setMinimumSectionSize(4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(false);
    // The focus can sit on the grid or on an editor inside it, so it is followed for the whole
    // application and sorted out in focusMoved.
    connect(qApp, &QApplication::focusChanged, this, &TypedStringGrid::focusMoved);
}

TypedStringGrid::~TypedStringGrid() = default;

void TypedStringGrid::SetRowCount(int count) {
    // The count includes the header: SetRowCount(5) gives 4 model rows, and anything below 2 still
    // leaves one data row.
    setRowCount(std::max(2, count) - 1);
    if (!currentIndex().isValid()) MoveTo(std::max(0, Col()), 1);
}

void TypedStringGrid::SetColCount(int count) {
    setColumnCount(std::max(1, count));
}

int TypedStringGrid::Row() const {
    const QModelIndex current = currentIndex();
    // Without a current cell the grid reports row 1, and Col() column 0, so callers needing the
    // difference must test currentIndex().
    return current.isValid() ? current.row() + 1 : 1;
}

int TypedStringGrid::Col() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

void TypedStringGrid::MoveTo(int col, int row) {
    // An impossible target is ignored and the current cell stays.
    if (row < 1 || row >= RowCount() || col < 0 || col >= ColCount()) return;
    // The old value is restored rather than set to false, since MoveTo can run inside another move
    // of the grid's own.
    const bool was = selfMove_;
    selfMove_ = true;
    setCurrentIndex(model()->index(row - 1, col));
    selfMove_ = was;
}

void TypedStringGrid::SetRow(int row) {
    // Row() also gives 1 when no cell is current, so without the validity test SetRow(1) would do
    // nothing on a grid without a current cell.
    if (row == Row() && currentIndex().isValid()) return;
    if (row >= 1 && row < RowCount() && SelectCell(Col(), row)) MoveTo(Col(), row);
}

void TypedStringGrid::SetCol(int col) {
    if (col == Col() && currentIndex().isValid()) return;
    if (col >= 0 && col < ColCount() && SelectCell(col, Row())) MoveTo(col, Row());
}

QTableWidgetItem* TypedStringGrid::cellItem(int col, int row, bool create) {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return nullptr;
    // Row 0 lives in the header items, outside the model's rows, so it is looked up and created
    // separately.
    if (row == 0) {
        QTableWidgetItem* header = horizontalHeaderItem(col);
        if (!header && create) {
            header = new CellItem;
            setHorizontalHeaderItem(col, header);
        }
        return header;
    }
    QTableWidgetItem* cell = item(row - 1, col);
    if (!cell && create) {
        cell = new CellItem;
        setItem(row - 1, col, cell);
    }
    return cell;
}

QString TypedStringGrid::Cells(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
    const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return cell ? cell->text() : QString();
}

void TypedStringGrid::SetCells(int col, int row, const QString& text) {
    // An empty text creates no item: a missing cell already reads as empty. An existing one is
    // still cleared.
    if (QTableWidgetItem* cell = cellItem(col, row, !text.isEmpty())) cell->setText(text);
}

void* TypedStringGrid::objectAt(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return nullptr;
    const CellItem* cell = asCell(row == 0 ? horizontalHeaderItem(col) : item(row - 1, col));
    return cell ? cell->object.get() : nullptr;
}

void TypedStringGrid::setObject(int col, int row, CellObject object) {
    // A null object creates no cell, but on an existing cell it releases the object held there.
    if (CellItem* cell = asCell(cellItem(col, row, object != nullptr))) cell->object = std::move(object);
}

int TypedStringGrid::DefaultRowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

void TypedStringGrid::SetDefaultRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height);
}

int TypedStringGrid::DefaultColWidth() const {
    return horizontalHeader()->defaultSectionSize();
}

void TypedStringGrid::SetDefaultColWidth(int width) {
    horizontalHeader()->setDefaultSectionSize(width);
}

void TypedStringGrid::SetMoveTabKey(TMoveTabKey key) {
    moveTabKey_ = key;
    // With Tab as the move key, this setting is what lets Tab reach keyPressEvent; otherwise Qt
    // uses it first to move the focus to another widget.
    setTabKeyNavigation(key == tkTab);
}

bool TypedStringGrid::IsMoveKey(const QKeyEvent* event) const {
    // Shift+Tab arrives as Key_Backtab, so it does not count as a move key.
    if (moveTabKey_ == tkTab) return event->key() == Qt::Key_Tab;
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

TGridColumnType TypedStringGrid::typeOf(int col) const {
    // A table column without a typed column is treated as plain text, and readOnlyAt treats it as
    // enterable.
    const GridColumnBase* column = col >= 0 && col < TypedColumnCount() ? TypedColumn(col) : nullptr;
    return column ? column->ColumnType() : ctString;
}

bool TypedStringGrid::readOnlyAt(int col) const {
    const GridColumnBase* column = col >= 0 && col < TypedColumnCount() ? TypedColumn(col) : nullptr;
    return column && column->ReadOnly();
}

// ----- layout

void TypedStringGrid::LayoutColumns() {
    // A grid has at least one column. Adding it lays the grid out through the nested call, so this
    // one has nothing left to do.
    if (TypedColumnCount() == 0) {
        AddDefaultColumn();  // re-enters through the collection's change
        return;
    }
    setColumnCount(TypedColumnCount());
    for (int c = 0; c < ColCount(); ++c) LayoutColumn(c);
}

void TypedStringGrid::LayoutColumn(int col) {
    const GridColumnBase* column = col < TypedColumnCount() ? TypedColumn(col) : nullptr;
    if (!column || col >= ColCount()) return;
    SetCells(col, 0, column->Caption());
    setColumnWidth(col, column->Width());
}

void TypedStringGrid::Loaded() {
    // The columns come first, because the search for the first enterable cell runs over ColCount()
    // and their read-only flags.
    LayoutColumns();
    AllerPremiereCellule();
}

// ----- drawing

std::optional<Currency> TypedStringGrid::RoundedValue(const QString& text) {
    // Reads a cell text as an amount with two decimals. Empty counts as 0, while a comma, stray
    // characters or an amount out of range give nullopt, so callers can tell an unreadable text
    // from a zero.
    if (text.isEmpty()) return Currency();
    QString t = text.trimmed();
    if (t.contains(QLatin1Char(','))) return std::nullopt;
    // Exponent notation goes through double, read in the C locale so that the user's regional
    // settings have no effect: "1e3" gives 1000.
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double d = c.toDouble(t, &ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 9e14) return std::nullopt;
        return Currency::fromDouble(d).rounded(2);
    }
    // Half away from zero at the second decimal depends on the third decimal only.
    const auto dot = t.indexOf(QLatin1Char('.'));
    // Digits after the third decimal are checked, then cut: "12.34567" becomes "12.345" and rounds
    // to 12.35. Without the check, cutting would make "12.345x" readable.
    if (dot >= 0 && t.size() > dot + 4) {
        for (auto i = dot + 4; i < t.size(); ++i)
            if (!isAsciiDigit(t[i])) return std::nullopt;
        t.truncate(dot + 4);
    }
    try {
        const auto value = Currency::parse(t);
        if (!value) return std::nullopt;
        return value->rounded(2);
    } catch (const CurrencyOverflow&) {
        return std::nullopt;
    }
}

void TypedStringGrid::DrawCell(QPainter& painter, const QRect& rect, int col, int row, bool selected) {
    QString text = Cells(col, row);
    const TGridColumnType type = typeOf(col);
    if (type == ctInteger || type == ctFloat) {
        if (text.isEmpty()) {
            // An empty number cell becomes "0" once shown (after the painting, not inside it).
            QTimer::singleShot(0, this, [this, col, row] {
                // Tested again because the cell may have been filled before the timer fires. If
                // the row is gone by then, Cells gives an empty text and SetCells ignores the
                // position.
                if (Cells(col, row).isEmpty()) SetCells(col, row, QStringLiteral("0"));
            });
        }
        // An unreadable number is drawn as 0, but the cell keeps its text.
        const Currency value = RoundedValue(text).value_or(Currency());
        // The number is padded with blanks on the left to 15 characters, and the padded text is
        // what gets measured and aligned below.
        text = (type == ctInteger ? value.rounded(0).toString(0) : value.toString(2)).rightJustified(15);
    } else if (type == ctBoolean) {
        // A boolean cell draws no text of its own; what appears there is left to OnDrawCell.
        text.clear();
    }
    const GridColumnBase* column = col < TypedColumnCount() ? TypedColumn(col) : nullptr;
    const Qt::Alignment alignment = column ? column->Alignment() : Qt::AlignLeft;
    const QFontMetrics metrics(font());
    const int lineWidth = showGrid() ? 1 : 0;
    const int width = metrics.horizontalAdvance(text);
    // With the grid lines on, a cell starting at 100 has its text at 103. Right-aligned, a text 40
    // wide in a cell ending at 163 starts at 163 - 40 - 2 = 121.
    int x = rect.left() + lineWidth + 2;
    if (alignment & Qt::AlignRight)
        x = rect.right() - width - 2 * lineWidth;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    // Centred on the default row height, not on the height of this row. With a default of 16, a
    // font 14 high and a cell top of 32, the text top is 1 + 32 - 1 = 32; drawText takes the
    // baseline, hence the ascent.
    const int top = (DefaultRowHeight() - metrics.height()) / 2 + rect.top() - 1;
    painter.setClipRect(rect);
    painter.setFont(font());
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(x, top + metrics.ascent(), text);
    // Called last, so the handler paints over the finished cell, still clipped to it.
    if (OnDrawCell) RunGuarded([&] { OnDrawCell(col, row, rect, painter); });
}

// ----- selection and navigation

bool TypedStringGrid::SelectCell(int col, int row) {
    // Order matters: the grid's own moves pass even into a read-only column, and during
    // AllerCelluleSuivante read-only columns are still skipped, but the handler, already asked
    // once there, is not asked again for each cell tried.
    if (selfMove_) return true;
    if (readOnlyAt(col)) return false;
    if (movingNext_) return true;
    bool canChange = true;
    // The handler is given the cell being left, not the target. If the guarded call reports
    // failure, the move is refused.
    if (OnCellChange && !RunGuarded([&] { OnCellChange(this, Col(), Row(), canChange); })) canChange = false;
    (void)row;
    return canChange;
}

QModelIndex TypedStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex target = QTableWidget::moveCursor(action, modifiers);
    const QModelIndex current = currentIndex();
    if (!target.isValid() || target == current) return target;
    // Returning the current index makes the base class stay where it is, which is how a refused
    // keyboard move is carried out.
    return SelectCell(target.column(), target.row() + 1) ? target : current;
}

void TypedStringGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The question is put before the base class changes the current cell. A press on the current
    // cell or outside the cells is not a move and passes through.
    if (index.isValid() && index != currentIndex() && !SelectCell(index.column(), index.row() + 1)) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

bool TypedStringGrid::AllerCelluleSuivante(int col, int row) {
    bool anyEnterable = false;
    for (int c = 0; c < ColCount() && !anyEnterable; ++c) anyEnterable = !readOnlyAt(c);
    // The search below ends only at an enterable cell or back at its start. Started from column -1
    // it never meets its start again, so a grid with only read-only columns has to be dealt with
    // here.
    if (!anyEnterable) {
        MoveTo(std::max(0, col), row);
        return false;
    }
    bool canChange = true;
    if (OnCellChange && !RunGuarded([&] { OnCellChange(this, col, row, canChange); })) canChange = false;
    int reachedCol = col;
    int reachedRow = row;
    if (canChange) {
        movingNext_ = true;
        int c = col;
        int r = row;
        for (;;) {
            if (++c >= ColCount()) {
                // The search runs along the row, then on to the next one, and from the last row
                // back to row 1, never to the header. With 3 columns and 4 data rows, the cell
                // after (2, 4) is (0, 1).
                c = 0;
                if (++r >= RowCount()) r = 1;
            }
            if (c == col && r == row) break;  // back at the start
            if (SelectCell(c, r)) {
                reachedCol = c;
                reachedRow = r;
                break;
            }
        }
        MoveTo(reachedCol, reachedRow);
        movingNext_ = false;
    }
    // True means that the current cell is not the one expected: the cell found, or the starting
    // cell when the handler refused the move.
    return !(Col() == reachedCol && Row() == reachedRow);
}

bool TypedStringGrid::AllerPremiereCellule() {
    // Column -1 stands just before the first cell, so the search tries (0, 1) first.
    return AllerCelluleSuivante(-1, 1);
}

void TypedStringGrid::moveAcross(int step) {
    const int col = Col();
    const int last = ColCount() - 1;
    int target = col;
    if (step > 0) {
        // Right on the last column stays put; from an earlier column with only read-only ones
        // after it, it goes back to column 0. With columns 3 and 4 read-only, Right on 2 gives 0.
        // SetCol still asks SelectCell, so a read-only column 0 is refused.
        if (col == last) return;
        target = col + 1;
        while (target <= last && readOnlyAt(target)) ++target;
        if (target > last) target = 0;
    } else {
        target = col - 1;
        while (target >= 0 && readOnlyAt(target)) --target;
        if (target < 0) target = 0;
    }
    SetCol(target);
}

void TypedStringGrid::moveKey() {
    const int row = Row();
    const int col = Col();
    bool enterableAfter = false;
    for (int c = col + 1; c < ColCount() && !enterableAfter; ++c) enterableAfter = !readOnlyAt(c);
    const GridColumnBase* column = col < TypedColumnCount() ? TypedColumn(col) : nullptr;
    // The move key adds a row only on the last row, from a column with CanCreate, with no
    // enterable column further right and the row's first cell filled. The last condition keeps
    // empty rows from piling up.
    if (row == RowCount() - 1 && column && column->CanCreate() && !Cells(0, row).isEmpty() &&
        !enterableAfter) {
        SetRowCount(RowCount() + 1);
        int first = 0;
        while (first < ColCount() && readOnlyAt(first)) ++first;
        // row is still the old last row, so row + 1 is the one just added.
        MoveTo(first < ColCount() ? first : 0, row + 1);
    } else {
        AllerCelluleSuivante(col, row);
    }
    HideEditor();
}

bool TypedStringGrid::HandleGridKey(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_PageUp || key == Qt::Key_Home || key == Qt::Key_Up) {
        // A row whose first cell is empty counts as unused and is deleted on these keys; row 1 is
        // exempt.
        if (Row() > 1 && Cells(0, Row()).isEmpty()) SupprimerLigne(Row());
        return false;  // the move itself is the base grid's
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        HideEditor();
        moveAcross(key == Qt::Key_Right ? 1 : -1);
        return true;
    }
    if (IsMoveKey(event)) {
        moveKey();
        return true;
    }
    return false;
}

QChar TypedStringGrid::FilterTypedKey(QChar key) const {
    // An edit goes into the current column, so its type decides. Only single characters are
    // judged: "-" passes anywhere in a number, and the text as a whole is read later by
    // RoundedValue.
    const int col = Col();
    if (readOnlyAt(col)) return {};
    switch (typeOf(col)) {
        case ctInteger:
            return key == QLatin1Char('-') || isAsciiDigit(key) ? key : QChar();
        case ctFloat:
            return key == QLatin1Char('-') || isAsciiDigit(key) || key == decimalSeparator() ? key : QChar();
        default:
            return key;
    }
}

void TypedStringGrid::keyPressEvent(QKeyEvent* event) {
    bool handled = false;
    RunGuarded([&] { handled = HandleGridKey(event); });
    if (handled) {
        event->accept();
        return;
    }
    const QChar typed = typedCharacter(event);
    // A refused character must stop here, as the base class would open an editor on any typed key.
    if (!typed.isNull() && FilterTypedKey(typed).isNull()) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// ----- editing

TInplaceEdit* TypedStringGrid::CreateEditor(QWidget* parent) {
    return new TInplaceEdit(this, parent);
}

TInplaceEdit* TypedStringGrid::openEditor(QWidget* parent) {
    // Kept so that HideEditor can close the editor from outside the delegate.
    editor_ = CreateEditor(parent);
    return editor_;
}

void TypedStringGrid::SetEditText(int col, int row, const QString& text) {
    SetCells(col, row, text);
}

void TypedStringGrid::HideEditor() {
    // A closed editor lingers hidden until it is deleted.
    if (editor_ && editor_->isVisible() && state() == QAbstractItemView::EditingState)
        closeEditor(editor_, QAbstractItemDelegate::NoHint);
}

// ----- leaving

void TypedStringGrid::focusMoved(QWidget* old, QWidget* now) {
    // Moving between the grid and its editor is not leaving. Neither is a null `now`, as when the
    // application loses the focus, so switching to another program deletes no row.
    const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
    if (inside(old) && now && !inside(now)) leaveGrid();
}

void TypedStringGrid::leaveGrid() {
    RunGuarded([this] {
        // Runs before OnExit is raised, so its receivers see the grid without the unused last row.
        if (DeletesEmptyLastRowOnExit() && Cells(0, RowCount() - 1).isEmpty()) SupprimerLigne(RowCount() - 1);
    });
    emit OnExit();
}

// ----- values

Currency TypedStringGrid::GetValeurCellule(int col, int row) const {
    return RoundedValue(Cells(col, row)).value_or(Currency());
}

Currency TypedStringGrid::Somme(int col) const {
    const TGridColumnType type = typeOf(col);
    if (type != ctInteger && type != ctFloat) return {};
    Currency total;
    for (int r = 1; r < RowCount(); ++r) {
        const QString text = Cells(col, r);
        if (text.isEmpty()) continue;
        // Each cell is rounded before it is added, so the total matches the displayed figures:
        // "1.005" twice gives 1.01 + 1.01 = 2.02. Unreadable cells are skipped.
        if (const auto value = RoundedValue(text)) total += *value;
    }
    return total.rounded(2);
}

Currency TypedStringGrid::Minimum(int col) const {
    const TGridColumnType type = typeOf(col);
    if (type != ctInteger && type != ctFloat) return {};
    // Unlike in Somme, empty and unreadable cells take part as 0: "5", "" and "7" have the minimum
    // 0. Maximum does the same, so "-5" and "" give 0.
    Currency result = GetValeurCellule(col, 1);
    for (int r = 2; r < RowCount(); ++r) result = std::min(result, GetValeurCellule(col, r));
    return result;
}

Currency TypedStringGrid::Maximum(int col) const {
    const TGridColumnType type = typeOf(col);
    if (type != ctInteger && type != ctFloat) return {};
    Currency result = GetValeurCellule(col, 1);
    for (int r = 2; r < RowCount(); ++r) result = std::max(result, GetValeurCellule(col, r));
    return result;
}

// ----- rows

void TypedStringGrid::Vider() {
    // The editor is closed first, while its cell still exists.
    HideEditor();
    // Remembered because dropping rows can change the current cell; the caret returns to the same
    // column in row 1.
    const int col = Col();
    for (int r = 1; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c) ClearObject(c, r);
    SetRowCount(2);
    // Only row 1 is left at this point, and its cells are kept, so their texts have to be emptied
    // one by one.
    for (int c = 0; c < ColCount(); ++c) SetCells(c, 1, QString());
    MoveTo(col, 1);
}

void TypedStringGrid::SupprimerLigne(int row) {
    if (row < 1 || row >= RowCount()) return;
    // The only data row is emptied rather than removed, since the grid keeps at least one.
    if (RowCount() == 2) {
        Vider();
        return;
    }
    HideEditor();
    const bool was = selfMove_;
    // Removing the current row makes the view choose another one; that change must not be put to
    // SelectCell as if the user had moved.
    selfMove_ = true;
    removeRow(row - 1);  // the cells and their objects go with it
    selfMove_ = was;
    ApresModification();
}

void TypedStringGrid::InsererLigne(int row) {
    HideEditor();
    const bool was = selfMove_;
    selfMove_ = true;
    // A position past the end appends and one below 1 inserts at the top: with 4 data rows, row 9
    // is limited to 5 and becomes model row 4, just after the last.
    insertRow(std::clamp(row, 1, RowCount()) - 1);
    selfMove_ = was;
}

// --------------------------------------------------------------------------------------- TVeskStringGrid

TGridColumn::TGridColumn(TVeskStringGrid* grid) : GridColumnBase(grid, false) {}

void TGridColumn::Assign(const TGridColumn& source) {
    columnStyle_ = source.columnStyle_;
    AssignBase(source);
}

TVeskStringGrid::TVeskStringGrid(QWidget* parent)
    : TypedStringGrid(parent), columns_(std::make_unique<TGridColumns>(this)) {
    SetDefaultRowHeight(16);
    SetColCount(2);
    SetRowCount(2);
    for (int c = 0; c < 2; ++c) columns_->Add().SetCaption(QStringLiteral(" "));
}

TVeskStringGrid::~TVeskStringGrid() = default;

void TVeskStringGrid::SetColumns(const TGridColumns& columns) {
    columns_->Assign(columns);
}

const GridColumnBase* TVeskStringGrid::TypedColumn(int col) const {
    return col >= 0 && col < columns_->Count() ? &columns_->GetItem(col) : nullptr;
}

TInplaceEdit* TVeskStringGrid::CreateEditor(QWidget* parent) {
    return new TGridInplaceEdit(this, parent);
}

void TVeskStringGrid::ChargerDepuis(db::Dataset& dataset) {
    // Only a query is opened here; a dataset of another kind has to be active already.
    if (!dataset.Active())
        if (auto* query = dynamic_cast<db::Query*>(&dataset)) query->Open();
    dataset.First();
    int row = 1;
    while (!dataset.Eof()) {
        if (row >= RowCount()) SetRowCount(row + 1);
        for (int c = 0; c < columns_->Count() && c < ColCount(); ++c) {
            const QString name = columns_->GetItem(c).Field();
            if (name.isEmpty()) continue;
            const db::Field& field = dataset.FieldByName(name);
            // The object attached to the cell belonged to its former content, so it is released
            // before the new text goes in.
            ClearObject(c, row);
            QString text;
            if (field.DataType() == db::FieldType::Float)
                text = fixedTwoDecimals(field.AsFloat());
            else if (field.DataType() == db::FieldType::Decimal)
                text = field.AsCurrency().toString(2);
            else
                text = field.AsString();
            SetCells(c, row, text);
        }
        // Sets the grid to exactly the rows loaded so far. Rows of an earlier, longer content are
        // cut at the first record, and after 3 records RowCount() is 4.
        SetRowCount(row + 1);
        ++row;
        dataset.Next();
    }
    ApresModification();
}

// ------------------------------------------------------------------------------------------ pick lists

TPopupListbox::TPopupListbox(QWidget* parent) : QListWidget(parent) {
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_NoMouseReplay);  // a press on the drop-down button only closes the list
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    // Drawn as if it had the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

void TPopupListbox::SearchKey(QChar c, qint64 timeMs) {
    // Characters typed in quick succession form one prefix; a longer pause starts a new one. Among
    // "Paris" and "Pau", "pa" selects Paris and "pau" selects Pau. Without a match the selection
    // stays.
    if (timeMs - lastKeyMs_ > kSearchPauseMs) search_.clear();
    lastKeyMs_ = timeMs;
    if (search_.size() < kSearchMaxLength) search_ += c;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(search_, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            return;
        }
    }
}

void TPopupListbox::CloseList(bool accept) {
    // hide() runs hideEvent at once, which would report CloseUp(false) before the real answer; the
    // flag keeps it to one signal per closing.
    closing_ = true;
    hide();
    closing_ = false;
    emit CloseUp(accept);
}

void TPopupListbox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    if (key == Qt::Key_Return || key == Qt::Key_Enter ||
        (alt && (key == Qt::Key_Up || key == Qt::Key_Down))) {
        CloseList(true);
        return;
    }
    if (key == Qt::Key_Escape) {
        ClearSearch();
        CloseList(false);
        return;
    }
    if (key == Qt::Key_Backspace) {
        ClearSearch();
        return;
    }
    const QChar typed = typedCharacter(event);
    if (!typed.isNull()) {
        SearchKey(typed, QDateTime::currentMSecsSinceEpoch());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The release decides: inside the list it accepts the item under the pointer, outside it
    // closes the list with the cell unchanged.
    if (rect().contains(pos)) {
        if (QListWidgetItem* under = itemAt(viewport()->mapFrom(this, pos))) setCurrentItem(under);
        CloseList(true);
    } else {
        CloseList(false);
    }
}

void TPopupListbox::hideEvent(QHideEvent* event) {
    QListWidget::hideEvent(event);
    if (!closing_) emit CloseUp(false);  // closed by a click elsewhere
}

namespace {

// The drop-down button of a pick-list cell, drawn like a combo box's arrow.
class PickListButton : public QWidget {
  public:
    PickListButton(TGridInplaceEdit* owner) : QWidget(owner), owner_(owner) {
        setCursor(Qt::ArrowCursor);
        // A button that took the focus would make the delegate close the editor it belongs to.
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = rect();
        if (pressed_) button.state |= QStyle::State_Sunken;
        style()->drawControl(QStyle::CE_PushButtonBevel, &button, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        pressed_ = true;
        update();
        if (owner_->ListVisible())
            owner_->CloseUp(false);
        else
            owner_->DropDown();
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        pressed_ = false;
        update();
    }
    // By default Qt treats a double click as another press, which would toggle the list a second
    // time.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

  private:
    TGridInplaceEdit* owner_;
    bool pressed_ = false;
};

}  // namespace

TGridInplaceEdit::TGridInplaceEdit(TVeskStringGrid* grid, QWidget* parent)
    : TInplaceEdit(grid, parent), button_(new PickListButton(this)), list_(new TPopupListbox(this)) {
    button_->hide();
    connect(list_, &TPopupListbox::CloseUp, this, &TGridInplaceEdit::listClosed);
}

void TGridInplaceEdit::Attach(int col, int row) {
    TInplaceEdit::Attach(col, row);
    // Valid because the constructor accepts only a TVeskStringGrid.
    auto* grid = static_cast<TVeskStringGrid*>(Grid());
    // Emptied first, because the same editor is attached again whenever its cell changes, and a
    // column without a list must not keep old items.
    pickList_.clear();
    if (col >= 0 && col < grid->Columns().Count()) {
        const TGridColumn& column = grid->GetColumn(col);
        if (column.ColumnStyle() == csPickList && !column.ReadOnly()) pickList_ = column.PickList();
    }
    button_->setVisible(HasPickList());
    const int width = HasPickList() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    // The right margin keeps the text from running under the button.
    setTextMargins(2, 2, width, 0);
    placeButton();
}

void TGridInplaceEdit::placeButton() {
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    button_->setGeometry(this->width() - width, 0, width, height());
}

void TGridInplaceEdit::resizeEvent(QResizeEvent* event) {
    TInplaceEdit::resizeEvent(event);
    placeButton();
}

bool TGridInplaceEdit::ListVisible() const {
    return list_->isVisible();
}

void TGridInplaceEdit::DropDown() {
    if (!HasPickList() || ListVisible()) return;
    list_->clear();
    list_->addItems(pickList_);
    list_->setFont(font());
    list_->setPalette(palette());
    int widest = width();
    const QFontMetrics metrics(font());
    for (const QString& item : pickList_) widest = std::max(widest, metrics.horizontalAdvance(item) + 8);
    // sizeHintForRow gives -1 when there is no row, hence the lower bound. Five items 17 high make
    // a list of 5 * 17 + 4 = 89.
    const int itemHeight = std::max(1, list_->sizeHintForRow(0));
    list_->resize(widest, static_cast<int>(pickList_.size()) * itemHeight + 4);
    const auto items = list_->findItems(text(), Qt::MatchExactly);
    // If the cell's text is not in the list, nothing is selected, and accepting then leaves the
    // cell as it was.
    list_->setCurrentItem(items.isEmpty() ? nullptr : items.first());
    QPoint pos = mapToGlobal(QPoint(0, height()));
    const QScreen* screen = this->screen();
    // The list opens above the editor when it would pass the bottom of the screen. For an editor
    // from 1040 to 1060, a list 89 high and a screen ending at 1079, 1149 is too low, so it goes
    // to 1040 - 89 = 951.
    if (screen && pos.y() + list_->height() > screen->geometry().bottom())
        pos.setY(mapToGlobal(QPoint(0, 0)).y() - list_->height());
    list_->move(pos);
    list_->ClearSearch();
    list_->show();
}

void TGridInplaceEdit::CloseUp(bool accept) {
    if (ListVisible()) list_->CloseList(accept);
}

void TGridInplaceEdit::listClosed(bool accept) {
    // storeText updates the editor and the cell together.
    if (accept && list_->currentItem()) storeText(list_->currentItem()->text());
}

void TGridInplaceEdit::keyPressEvent(QKeyEvent* event) {
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    // Has to come before the base handler, which sends Up and Down to the grid as moves.
    if (alt && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        if (ListVisible())
            CloseUp(true);
        else
            DropDown();
        return;
    }
    TInplaceEdit::keyPressEvent(event);
}

}  // namespace qor
