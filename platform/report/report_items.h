#pragma once
// The items a band holds: fixed texts and memos, data fields, system values, computed variables,
// lines, boxes and images. Positions and sizes are millimetres from the band's top-left corner.
#include <QColor>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <variant>

#include "platform/text/currency.h"

namespace qor::report {

class RenderContext;

enum class ItemKind { Text, Field, System, Variable, Computed, Line, Box, Image, SubReport };

class Item {
  public:
    explicit Item(QRectF rect) : rect_(rect) {}
    virtual ~Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    virtual ItemKind kind() const = 0;

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    const QRectF& rect() const { return rect_; }
    void setRect(const QRectF& rect) { rect_ = rect; }
    // A hidden item prints nothing; callbacks may change this between bands.
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // Lines, boxes and frames that follow the band's height when it stretches.
    bool stretchesWithBand() const { return stretchWithBand_; }
    void setStretchWithBand(bool on) { stretchWithBand_ = on; }

  private:
    QString name_;
    QRectF rect_;
    bool visible_ = true;
    bool stretchWithBand_ = false;
};

struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2;  // mm
    QColor color = Qt::black;

    static Frame all(double width = 0.2) { return Frame{true, true, true, true, width, Qt::black}; }
    bool any() const { return left || top || right || bottom; }
};

// Everything that prints a text: font, alignment, wrapping, frame, colours, prefix and suffix.
// Backgrounds are transparent unless a colour is set.
class TextualItem : public Item {
  public:
    using Item::Item;

    // Without a font of its own, the item uses the report's default font; bold and size apply on
    // top of whichever font it uses.
    const std::optional<QFont>& font() const { return font_; }
    void setFont(const QFont& font) { font_ = font; }
    void setBold(bool bold) { bold_ = bold; }
    void setPointSize(double size) { pointSize_ = size; }
    QFont effectiveFont(const QFont& reportFont) const;
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment a) { alignment_ = a; }
    // A memo: the text wraps at the item's width; "\n" always starts a new line.
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on) { wordWrap_ = on; }
    // The item (and its band) grows to show every line of a wrapped text.
    bool stretches() const { return stretch_; }
    void setStretch(bool on) { stretch_ = on; }
    const Frame& frame() const { return frame_; }
    void setFrame(const Frame& frame) { frame_ = frame; }
    const QColor& color() const { return color_; }
    void setColor(const QColor& c) { color_ = c; }
    const std::optional<QColor>& background() const { return background_; }
    void setBackground(const QColor& c) { background_ = c; }
    // Texts put before and after a value ("Page n°" + number); not printed with an empty value.
    const QString& prefix() const { return prefix_; }
    void setPrefix(const QString& p) { prefix_ = p; }
    const QString& suffix() const { return suffix_; }
    void setSuffix(const QString& s) { suffix_ = s; }
    // Display format: an amount mask ("0.00", "#,##0.00", "0,.00") or, for a date, a date picture
    // ("dd/mm/yyyy").
    const QString& displayFormat() const { return format_; }
    void setDisplayFormat(const QString& f) { format_ = f; }

  private:
    std::optional<QFont> font_;
    std::optional<bool> bold_;
    std::optional<double> pointSize_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap_ = false;
    bool stretch_ = false;
    Frame frame_;
    QColor color_ = Qt::black;
    std::optional<QColor> background_;
    QString prefix_;
    QString suffix_;
    QString format_;
};

class TextItem : public TextualItem {
  public:
    TextItem(const QString& text, QRectF rect) : TextualItem(rect), text_(text) {}
    ItemKind kind() const override { return ItemKind::Text; }
    const QString& text() const { return text_; }
    void setText(const QString& t) { text_ = t; }

  private:
    QString text_;
};

// The value of a column of the report's data source on the current row.
class FieldItem : public TextualItem {
  public:
    FieldItem(const QString& column, QRectF rect) : TextualItem(rect), column_(column) {}
    ItemKind kind() const override { return ItemKind::Field; }
    const QString& column() const { return column_; }
    // Prints the value only when it differs from the one printed above it; printed again at the
    // top of each page and after each group break.
    bool suppressesRepeated() const { return suppressRepeated_; }
    void setSuppressRepeated(bool on) { suppressRepeated_ = on; }

  private:
    QString column_;
    bool suppressRepeated_ = false;
};

enum class SystemValue {
    PageNumber,  // number within the current numbering (restarted by groups that ask for it)
    PageCount,   // pages of the current numbering
    PrintDate,   // the report's print date, with the display format as date picture
};

class SystemItem : public TextualItem {
  public:
    SystemItem(SystemValue value, QRectF rect) : TextualItem(rect), value_(value) {}
    ItemKind kind() const override { return ItemKind::System; }
    SystemValue value() const { return value_; }

  private:
    SystemValue value_;
};

enum class VariableView {
    Current,     // the value after the current row (in a page footer: after the page's last row)
    CarriedIn,   // brought forward from the previous page ("report")
    CarriedOut,  // carried to the next page ("à reporter"): the value after the last row of this page
};

class VariableItem : public TextualItem {
  public:
    VariableItem(const QString& variable, VariableView view, QRectF rect)
        : TextualItem(rect), variable_(variable), view_(view) {}
    ItemKind kind() const override { return ItemKind::Variable; }
    const QString& variable() const { return variable_; }
    VariableView view() const { return view_; }

  private:
    QString variable_;
    VariableView view_;
};

// A value computed by the caller each time the item prints: a text, an amount (formatted with the
// display format) or a date.
using ComputedValue = std::variant<QString, Currency, QDate>;

class ComputedItem : public TextualItem {
  public:
    using Function = std::function<ComputedValue(const RenderContext&)>;
    ComputedItem(Function f, QRectF rect) : TextualItem(rect), f_(std::move(f)) {}
    ItemKind kind() const override { return ItemKind::Computed; }
    ComputedValue compute(const RenderContext& c) const { return f_ ? f_(c) : ComputedValue{}; }

  private:
    Function f_;
};

// A straight line between two points of the band.
class LineItem : public Item {
  public:
    LineItem(QLineF line, double width);
    ItemKind kind() const override { return ItemKind::Line; }
    const QLineF& line() const { return line_; }
    double width() const { return width_; }
    const QColor& color() const { return color_; }
    void setColor(const QColor& c) { color_ = c; }

  private:
    QLineF line_;
    double width_;
    QColor color_ = Qt::black;
};

// A rectangle; no fill unless a colour is set (shapes have a clear brush by default).
class BoxItem : public Item {
  public:
    BoxItem(QRectF rect, double penWidth) : Item(rect), penWidth_(penWidth) {}
    ItemKind kind() const override { return ItemKind::Box; }
    double penWidth() const { return penWidth_; }
    const std::optional<QColor>& fill() const { return fill_; }
    void setFill(const QColor& c) { fill_ = c; }
    const QColor& color() const { return color_; }
    void setColor(const QColor& c) { color_ = c; }

  private:
    double penWidth_;
    std::optional<QColor> fill_;
    QColor color_ = Qt::black;
};

class ImageItem : public Item {
  public:
    ImageItem(QImage image, QRectF rect) : Item(rect), image_(std::move(image)) {}
    ItemKind kind() const override { return ItemKind::Image; }
    const QImage& image() const { return image_; }
    void setImage(const QImage& i) { image_ = i; }
    bool keepsAspectRatio() const { return keepAspect_; }
    void setKeepAspectRatio(bool on) { keepAspect_ = on; }

  private:
    QImage image_;
    bool keepAspect_ = true;
};

}  // namespace qor::report
