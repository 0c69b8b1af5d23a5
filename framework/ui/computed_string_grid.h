#pragma once
// A typed string grid whose last column is computed from the two before it (quantity x unit value /
// divisor) with a rounding of its own; the debtor windows show mandates, debits and refunds in it.
//   TStringGridMod   the typed grid (plain in-place editor, no pick list, no loading from a dataset)
//   TStringGridMod1  the same with the computed last column
// It behaves as TVeskStringGrid (typed_string_grid.h) otherwise.
#include "framework/ui/typed_string_grid.h"

namespace qor {

class TStringGridMod;

namespace StringGridMod1 {

// A typed column of TStringGridMod: no style, no pick list; computed and able to create rows by default.
class TGridColumn : public GridColumnBase {
  public:
    explicit TGridColumn(TStringGridMod* grid);

    // An edit of this column recomputes the row (columns 1 and 2); on the last column, the rows are
    // recomputed after a deletion.
    bool Calcul() const { return calcul_; }
    void SetCalcul(bool calcul) { calcul_ = calcul; }
    // Copies alignment, width, type, read-only flag, caption, CanCreate and Calcul.
    void Assign(const TGridColumn& source);

  private:
    bool calcul_ = true;
};

class TGridColumns : public ColumnCollection<TGridColumn, TStringGridMod> {
  public:
    using ColumnCollection::ColumnCollection;
};

}  // namespace StringGridMod1

class TStringGridMod : public TypedStringGrid {
    Q_OBJECT
  public:
    explicit TStringGridMod(QWidget* parent = nullptr);
    ~TStringGridMod() override;

    StringGridMod1::TGridColumns& Columns() { return *columns_; }
    const StringGridMod1::TGridColumns& Columns() const { return *columns_; }
    void SetColumns(const StringGridMod1::TGridColumns& columns) { columns_->Assign(columns); }
    StringGridMod1::TGridColumn& GetColumn(int index) const { return columns_->GetItem(index); }

    // Labels kept for the window.
    QStringList Libelles() const { return libelles_; }
    void SetLibelles(const QStringList& labels) { libelles_ = labels; }
    // Rounding of the computed column: on, a third decimal of 5 rounds down; off, it rounds up.
    bool ArrondiPrepa() const { return arrondiPrepa_; }
    void SetArrondiPrepa(bool prepa) { arrondiPrepa_ = prepa; }
    // Whether leaving the grid deletes an empty last row.
    bool ExecuteDoExit() const { return executeDoExit_; }
    void SetExecuteDoExit(bool execute) { executeDoExit_ = execute; }

    int TypedColumnCount() const override { return columns_->Count(); }
    const GridColumnBase* TypedColumn(int col) const override;

  signals:
    // Raised with a computed cell's new value.
    void OnCalculCell(qor::Currency Value);

  protected:
    void AddDefaultColumn() override { columns_->Add(); }
    bool DeletesEmptyLastRowOnExit() const override { return executeDoExit_; }

  private:
    std::unique_ptr<StringGridMod1::TGridColumns> columns_;
    QStringList libelles_;
    bool arrondiPrepa_ = true;
    bool executeDoExit_ = true;
};

class TStringGridMod1 : public TStringGridMod {
    Q_OBJECT
  public:
    explicit TStringGridMod1(QWidget* parent = nullptr);

    int Divisor() const { return divisor_; }
    // 0 is refused with a message and the divisor keeps its value.
    void SetDivisor(int divisor);

    // Recomputes every row after a deletion (OnCalculCell once per row).
    void ApresModification() override;
    void SetEditText(int col, int row, const QString& text) override;

  private:
    int divisor_ = 1;
    // Computes the last cell of `row` and returns its value.
    Currency calculerLigne(int row);
};

}  // namespace qor
