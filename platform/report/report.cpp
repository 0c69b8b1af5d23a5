/*
 * Holds the building side of a report: callers fill a Report with bands, groups, variables and a
 * data source, then call render(), which hands the whole object to detail::paginate. Bands, groups
 * and variables are heap-allocated and owned by the report, so the references returned by the add
 * functions survive later additions. Those references let callers finish configuring an object in
 * place. No layout is done here.
 */
#include "platform/report/report.h"

#include "platform/report/document.h"
#include "platform/report/paginator.h"

namespace qor::report {

// ---------------------------------------------------------------------------------------------
// Items

QFont TextualItem::effectiveFont(const QFont& reportFont) const {
    // Overrides go on last so they win over both the item's own font and the report font. With the
    // default 9-point report font and pointSize_ at 12, the result keeps the family but measures
    // 12. A bold_ that holds false still counts, and forces a bold font back to regular.
    QFont f = font_.value_or(reportFont);
    if (bold_) f.setBold(*bold_);
    if (pointSize_) f.setPointSizeF(*pointSize_);
    return f;
}

// normalized() keeps the bounding rectangle's size non-negative whichever way the line is drawn:
// from (10,5) to (0,5) it starts at x 0 with width 10. line_ keeps the original direction.
LineItem::LineItem(QLineF line, double width)
    : Item(QRectF(line.p1(), line.p2()).normalized()), line_(line), width_(width) {}

SubReportItem::SubReportItem(double x) : Item(QRectF(x, 0, 0, 0)), report_(std::make_unique<Report>()) {}
SubReportItem::~SubReportItem() = default;

// ---------------------------------------------------------------------------------------------
// Bands

TextItem& Band::addMemo(const QString& text, const QRectF& rect) {
    TextItem& t = add<TextItem>(text, rect);
    t.setWordWrap(true);
    t.setStretch(true);
    return t;
}

FieldItem& Band::addField(const QString& column, const QRectF& rect, const QString& format) {
    FieldItem& f = add<FieldItem>(column, rect);
    f.setDisplayFormat(format);
    return f;
}

SystemItem& Band::addSystem(SystemValue value, const QRectF& rect, const QString& format) {
    SystemItem& s = add<SystemItem>(value, rect);
    s.setDisplayFormat(format);
    return s;
}

VariableItem& Band::addVariable(const QString& name, VariableView view, const QRectF& rect,
                                const QString& format) {
    VariableItem& v = add<VariableItem>(name, view, rect);
    v.setDisplayFormat(format);
    return v;
}

ComputedItem& Band::addComputed(ComputedItem::Function f, const QRectF& rect, const QString& format) {
    ComputedItem& c = add<ComputedItem>(std::move(f), rect);
    c.setDisplayFormat(format);
    return c;
}

SubReportItem& Band::addSubReport(double x) {
    return add<SubReportItem>(x);
}

// Returns the first match in insertion order, so a later item with the same name is unreachable
// here. The band keeps ownership of the result.
Item* Band::findItem(const QString& name) const {
    for (const auto& it : items_) {
        if (it->name() == name) return it.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Variables

Variable& Variable::sumColumn(const QString& column) {
    // Column and function are mutually exclusive sources: each setter clears the other, so the
    // last call wins.
    column_ = column;
    f_ = nullptr;
    return *this;
}

Variable& Variable::sumValue(std::function<Currency(const RenderContext&)> f) {
    f_ = std::move(f);
    column_.clear();
    return *this;
}

Variable& Variable::resetOnGroup(const QString& group) {
    scope_ = ResetScope::Group;
    group_ = group;
    return *this;
}

Variable& Variable::resetOnPage() {
    scope_ = ResetScope::Page;
    // Clearing the name keeps a group from an earlier resetOnGroup() from lingering under page
    // scope.
    group_.clear();
    return *this;
}

Variable& Variable::setInitialValue(Currency v) {
    initial_ = v;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Report

Report::Report(QObject* parent)
    : QObject(parent),
      font_(QStringLiteral("DejaVu Sans"), 9),
      numberFormat_(programNumberFormat()),
      printDate_(QDate::currentDate()) {}

Report::~Report() = default;

// The caller keeps ownership and must keep the source alive while the report uses it; a source
// owned from an earlier call is destroyed.
void Report::setDataSource(const DataSource* source) {
    ownedSource_.reset();
    source_ = source;
}

void Report::setDataSource(std::unique_ptr<DataSource> source) {
    ownedSource_ = std::move(source);
    source_ = ownedSource_.get();
}

// Group bands are refused because each Group carries its own header and footer; other kinds index
// bands_ by enum value.
std::vector<std::unique_ptr<Band>>& Report::bandList(BandKind kind) {
    if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) {
        throw ReportError(
            QStringLiteral("Les bandes de groupe appartiennent à leur groupe (Report::addGroup)."));
    }
    return bands_[static_cast<size_t>(kind)];
}

Band& Report::addBand(BandKind kind) {
    auto& list = bandList(kind);
    list.push_back(std::make_unique<Band>(kind));
    return *list.back();
}

std::vector<Band*> Report::bands(BandKind kind) const {
    std::vector<Band*> out;
    for (const auto& b : bands_[static_cast<size_t>(kind)]) out.push_back(b.get());
    return out;
}

Group& Report::addGroup(const QString& name, const QString& keyColumn) {
    groups_.push_back(std::make_unique<Group>(name, keyColumn));
    return *groups_.back();
}

Variable& Report::addSum(const QString& name, const QString& column) {
    variables_.push_back(std::make_unique<Variable>(name, Aggregate::Sum));
    return variables_.back()->sumColumn(column);
}

Variable& Report::addSum(const QString& name, std::function<Currency(const RenderContext&)> value) {
    variables_.push_back(std::make_unique<Variable>(name, Aggregate::Sum));
    return variables_.back()->sumValue(std::move(value));
}

Variable& Report::addCount(const QString& name) {
    variables_.push_back(std::make_unique<Variable>(name, Aggregate::Count));
    return *variables_.back();
}

// Report bands are searched before groups, so a Detail item hides a group header item of the same
// name. Items inside nested sub-reports are not searched.
Item* Report::findItem(const QString& name) const {
    for (BandKind k : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                       BandKind::Summary, BandKind::PageFooter}) {
        for (Band* b : bands(k)) {
            if (Item* i = b->findItem(name)) return i;
        }
    }
    for (const auto& g : groups_) {
        if (Item* i = g->header().findItem(name)) return i;
        if (Item* i = g->footer().findItem(name)) return i;
    }
    return nullptr;
}

std::shared_ptr<const Document> Report::render() {
    return detail::paginate(*this);
}

}  // namespace qor::report
