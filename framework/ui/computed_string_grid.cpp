/*
 * Computes the last cell of a grid row as column 1 times column 2 over the divisor, rounded to two
 * decimals, and raises OnCalculCell with the result. An edit passes through SetEditText, which
 * stores the text first and then recomputes that row; ApresModification goes over the rows from 1
 * on. Both use calculerLigne, which depends on the divisor and the rounding choice kept in the
 * grid.
 */
#include "framework/ui/computed_string_grid.h"

#include <QHeaderView>

#include "framework/amount_decimals.h"
#include "framework/message_dialog.h"

namespace qor {

namespace {

// Amount rounding of the computed column, at `decimals` decimals (0 to 3): the value is taken to four
// decimals, the digit after the last kept one decides: with `prepa` it rounds up only above 5 (a 5
// rounds down), without it from 5. A negative value is rounded like its magnitude.
Currency roundAmount(Currency value, int decimals, bool prepa) {
    if (decimals >= 4) return value;
    decimals = std::max(0, decimals);
    std::int64_t step = 1;  // ten-thousandths per unit of the deciding digit
    // The raw value counts ten-thousandths, so at 2 decimals step is 10: 1.2350 is raw 12350 and e
    // is 1235, whose last digit 5 decides. With `prepa` e falls to 1230 and the result is 1.23;
    // without it e becomes 1240 and the result 1.24.
    for (int i = decimals + 1; i < 4; ++i) step *= 10;
    const bool negative = value.raw() < 0;
    const std::int64_t magnitude = negative ? -value.raw() : value.raw();
    std::int64_t e = magnitude / step;
    const std::int64_t digit = e % 10;
    e -= digit;
    if (prepa ? digit > 5 : digit >= 5) e += 10;
    const std::int64_t raw = e * step;
    return Currency::fromRaw(negative ? -raw : raw);
}

}  // namespace

StringGridMod1::TGridColumn::TGridColumn(TStringGridMod* grid) : GridColumnBase(grid, true) {}

void StringGridMod1::TGridColumn::Assign(const TGridColumn& source) {
    SetCanCreate(source.CanCreate());
    calcul_ = source.calcul_;
    AssignBase(source);
}

// ------------------------------------------------------------------------------------------- TStringGridMod

TStringGridMod::TStringGridMod(QWidget* parent)
    : TypedStringGrid(parent), columns_(std::make_unique<StringGridMod1::TGridColumns>(this)) {
    SetDefaultRowHeight(21);
    SetDefaultColWidth(64);
    SetColCount(5);
    SetRowCount(5);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);  // columns can be sized
}

TStringGridMod::~TStringGridMod() = default;

const GridColumnBase* TStringGridMod::TypedColumn(int col) const {
    return col >= 0 && col < columns_->Count() ? &columns_->GetItem(col) : nullptr;
}

// ------------------------------------------------------------------------------------------ TStringGridMod1

TStringGridMod1::TStringGridMod1(QWidget* parent) : TStringGridMod(parent) {
    SetRowCount(2);
    SetColCount(4);
    SetDefaultColWidth(80);
    for (int c = 0; c < 4; ++c) Columns().Add().SetCaption(QStringLiteral(" "));
    GetColumn(3).SetReadOnly(true);
}

void TStringGridMod1::SetDivisor(int divisor) {
    // divisor_ starts at 1 and zero is turned away here, which is what lets calculerLigne divide
    // without a check of its own.
    if (divisor == 0) {
        MessageDlgQOR(QStringLiteral("Divisor doit être différent de 0"), mtError, mbOKOnly, 0);
        return;
    }
    divisor_ = divisor;
}

Currency TStringGridMod1::calculerLigne(int row) {
    const int last = ColCount() - 1;
    const Currency product =
        GetValeurCellule(1, row).multipliedBy(GetValeurCellule(2, row)).dividedBy(divisor_);
    SetCells(last, row, TexteMontantExact(roundAmount(product, 2, ArrondiPrepa())));
    return GetValeurCellule(last, row);
}

void TStringGridMod1::SetEditText(int col, int row, const QString& text) {
    TStringGridMod::SetEditText(col, row, text);
    // With fewer than four columns the last one would be column 2 or less, and the result would
    // overwrite an operand.
    if ((col != 1 && col != 2) || ColCount() < 4 || col >= Columns().Count() || !GetColumn(col).Calcul())
        return;
    emit OnCalculCell(calculerLigne(row));
}

void TStringGridMod1::ApresModification() {
    const int last = ColCount() - 1;
    const bool computed = last >= 3 && last < Columns().Count() && GetColumn(last).Calcul();
    // Without a computed last column each row still raises the signal, with a default Currency.
    for (int row = 1; row < RowCount(); ++row) emit OnCalculCell(computed ? calculerLigne(row) : Currency());
}

}  // namespace qor
