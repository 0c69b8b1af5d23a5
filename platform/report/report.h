#pragma once
// A report definition: a page format and bands of items over a data source. A window or data module
// builds one, renders it (two passes: page count and page totals are known when a page is painted)
// and sends it to the preview, a printer (platform/report/ui) or a PDF file. printingCompleted() fires
// once each time the whole document reached a printer or a PDF file; callers commit what the print
// stands for on it. Nothing here needs Qt Widgets: PDF files are written through Qt Gui alone.
#include <QDate>
#include <QFont>
#include <QMarginsF>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/report/data_source.h"
#include "platform/report/report_items.h"
#include "platform/text/formats.h"

namespace qor::report {

class Document;
class Report;
class Band;
namespace detail {
class Engine;
struct Run;
}  // namespace detail

class ReportError : public std::runtime_error {
  public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    QMarginsF margins{10, 10, 10, 10};  // millimetres
    // A4, oriented, in millimetres.
    QSizeF size() const;
};

// What callbacks and computed items see while the report renders.
class RenderContext {
  public:
    // The data row being printed (-1 before the first row or without data).
    int row() const { return row_; }
    const DataSource* source() const;
    QVariant value(const QString& column) const;
    QString text(const QString& column) const;
    Currency currency(const QString& column) const;
    bool isNull(const QString& column) const;
    // Variables of the report being printed (a sub-report sees its own). In a page footer, the value
    // after the page's last row.
    Currency variable(const QString& name) const;
    Currency carriedIn(const QString& name) const;
    // Page number within the current numbering, and the page's index in the whole document (0-based).
    int pageNumber() const;
    int pageIndex() const;
    // True only while the page footer of the document's last page prints.
    bool isLastPage() const;
    const Report& report() const;

  protected:
    friend class detail::Engine;
    RenderContext(detail::Engine* engine, detail::Run* run, int row)
        : engine_(engine), run_(run), row_(row) {}
    int column(const QString& name) const;

    detail::Engine* engine_;
    detail::Run* run_;
    int row_;
};

class BandEvent : public RenderContext {
  public:
    // The band about to print: hide it (setVisible(false)) or change its items.
    Band& band() const { return band_; }

  private:
    friend class detail::Engine;
    BandEvent(detail::Engine* engine, detail::Run* run, int row, Band& band)
        : RenderContext(engine, run, row), band_(band) {}
    Band& band_;
};

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter
};

class SubReportItem;

class Band {
  public:
    explicit Band(BandKind kind) : kind_(kind) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }
    // Designed height (mm). A band is always at least as high as its lowest item, and grows when a
    // stretching memo needs more; a band without items and height takes no room.
    double height() const { return height_; }
    void setHeight(double mm) { height_ = mm; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // Printed on the document's first page only (a page header or column header band).
    bool firstPageOnly() const { return firstPageOnly_; }
    void setFirstPageOnly(bool on) { firstPageOnly_ = on; }
    // Called before each printing of the band; may hide it or change its items.
    void setBeforePrint(std::function<void(BandEvent&)> callback) { beforePrint_ = std::move(callback); }
    const std::function<void(BandEvent&)>& beforePrint() const { return beforePrint_; }

    template <class T, class... Args>
    T& add(Args&&... args) {
        items_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        return static_cast<T&>(*items_.back());
    }
    TextItem& addText(const QString& text, const QRectF& rect) { return add<TextItem>(text, rect); }
    TextItem& addMemo(const QString& text, const QRectF& rect);
    FieldItem& addField(const QString& column, const QRectF& rect, const QString& format = {});
    SystemItem& addSystem(SystemValue value, const QRectF& rect, const QString& format = {});
    VariableItem& addVariable(const QString& name, VariableView view, const QRectF& rect,
                              const QString& format = {});
    ComputedItem& addComputed(ComputedItem::Function f, const QRectF& rect, const QString& format = {});
    LineItem& addLine(const QLineF& line, double width = 0.2) { return add<LineItem>(line, width); }
    BoxItem& addBox(const QRectF& rect, double penWidth = 0.2) { return add<BoxItem>(rect, penWidth); }
    ImageItem& addImage(const QImage& image, const QRectF& rect) { return add<ImageItem>(image, rect); }
    // A sub-report printed below the band's own items, over its own data source.
    SubReportItem& addSubReport(double x);

    const std::vector<std::unique_ptr<Item>>& items() const { return items_; }
    Item* findItem(const QString& name) const;
    template <class T>
    T* find(const QString& name) const {
        return dynamic_cast<T*>(findItem(name));
    }

  private:
    BandKind kind_;
    double height_ = 0;
    bool visible_ = true;
    bool firstPageOnly_ = false;
    std::function<void(BandEvent&)> beforePrint_;
    std::vector<std::unique_ptr<Item>> items_;
};

// Rows with the same value in the key column, printed between a header and a footer.
class Group {
  public:
    Group(const QString& name, const QString& keyColumn)
        : name_(name), key_(keyColumn), header_(BandKind::GroupHeader), footer_(BandKind::GroupFooter) {}

    const QString& name() const { return name_; }
    const QString& keyColumn() const { return key_; }
    Band& header() { return header_; }
    Band& footer() { return footer_; }
    const Band& header() const { return header_; }
    const Band& footer() const { return footer_; }
    // The whole group moves to the next page when it does not fit on the rest of this one; a group
    // longer than a page then flows over the following pages.
    bool keepTogether() const { return keepTogether_; }
    void setKeepTogether(bool on) { keepTogether_ = on; }
    // The group starts on the next page when less than this room (mm) is left on this one; 0: none.
    double minimumSpace() const { return minimumSpace_; }
    void setMinimumSpace(double mm) { minimumSpace_ = mm; }
    bool newPage() const { return newPage_; }
    void setNewPage(bool on) { newPage_ = on; }
    // Each group starts a new page numbered 1; page counts are counted per group.
    bool resetsPageNumbers() const { return resetPageNumbers_; }
    void setResetPageNumbers(bool on) { resetPageNumbers_ = on; }
    // The header prints again at the top of every page the group continues on.
    bool reprintsHeader() const { return reprintHeader_; }
    void setReprintHeader(bool on) { reprintHeader_ = on; }

  private:
    QString name_;
    QString key_;
    Band header_;
    Band footer_;
    bool keepTogether_ = false;
    double minimumSpace_ = 0;
    bool newPage_ = false;
    bool resetPageNumbers_ = false;
    bool reprintHeader_ = false;
};

enum class Aggregate { Sum, Count };
enum class ResetScope { Report, Group, Page };

// A computed variable: the sum of an amount column (or of a value computed per row), or a count of
// rows, accumulated over the detail rows, exactly (Currency). Reset at the report's start, at each
// start of a group, or at each page. Its value is also kept at each page's start and end for the
// carry-forward amounts.
class Variable {
  public:
    Variable(const QString& name, Aggregate aggregate) : name_(name), aggregate_(aggregate) {}

    const QString& name() const { return name_; }
    Aggregate aggregate() const { return aggregate_; }
    const QString& column() const { return column_; }
    Variable& sumColumn(const QString& column);
    Variable& sumValue(std::function<Currency(const RenderContext&)> f);
    const std::function<Currency(const RenderContext&)>& valueFunction() const { return f_; }
    Variable& resetOnGroup(const QString& group);
    Variable& resetOnPage();
    ResetScope resetScope() const { return scope_; }
    const QString& resetGroup() const { return group_; }
    // Starting value of a report-wide variable (the amount brought forward from an earlier document).
    Variable& setInitialValue(Currency v);
    Currency initialValue() const { return initial_; }

  private:
    QString name_;
    Aggregate aggregate_;
    QString column_;
    std::function<Currency(const RenderContext&)> f_;
    ResetScope scope_ = ResetScope::Report;
    QString group_;
    Currency initial_;
};

class Report : public QObject {
    Q_OBJECT
  public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    PageSetup& pageSetup() { return page_; }
    const PageSetup& pageSetup() const { return page_; }
    // Caption of the preview window.
    const QString& title() const { return title_; }
    void setTitle(const QString& t) { title_ = t; }
    // Name of the print job and of the PDF document.
    const QString& documentName() const { return documentName_; }
    void setDocumentName(const QString& n) { documentName_ = n; }
    // The report font (DejaVu Sans, 9 points unless set): a family every workstation has, so that a
    // document lays out and breaks its lines alike on each. Documents change its size, not its family.
    const QFont& defaultFont() const { return font_; }
    void setDefaultFont(const QFont& f) { font_ = f; }
    const NumberFormat& numberFormat() const { return numberFormat_; }
    void setNumberFormat(const NumberFormat& f) { numberFormat_ = f; }
    // The date system items print (today unless set).
    QDate printDate() const { return printDate_; }
    void setPrintDate(const QDate& d) { printDate_ = d; }

    // Copies a printer makes each time the document is printed (the print dialog starts from it): the
    // preview, a PDF file and the dumps hold the document once.
    int copies() const { return copies_; }
    void setCopies(int n) { copies_ = n < 1 ? 1 : n; }

    // The rows; without a source the report prints its title, headers and summary only.
    void setDataSource(const DataSource* source);
    void setDataSource(std::unique_ptr<DataSource> source);
    const DataSource* dataSource() const { return source_; }

    // Title, page header, column header, detail, summary or page footer band; several of one kind
    // print in the order they were added. Group bands belong to their group.
    Band& addBand(BandKind kind);
    std::vector<Band*> bands(BandKind kind) const;
    // Groups nest in the order they are added, outermost first.
    Group& addGroup(const QString& name, const QString& keyColumn);
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }
    Variable& addSum(const QString& name, const QString& column);
    Variable& addSum(const QString& name, std::function<Currency(const RenderContext&)> value);
    Variable& addCount(const QString& name);
    const std::vector<std::unique_ptr<Variable>>& variables() const { return variables_; }
    // An item of any band or group band, by name.
    Item* findItem(const QString& name) const;

    // Lays the whole document out. Throws ReportError for a definition that names an unknown column,
    // variable or group.
    std::shared_ptr<const Document> render();

    // PDF output; fires printingCompleted() once the whole file is on the disk, and throws
    // ReportError when it could not be written (a full disk leaves no file and fires nothing). Printer output is in platform/report/ui/printer_output.h.
    void printToPdf(const QString& path);
    void printToPdf(const Document& document, const QString& path);

  signals:
    void printingCompleted();

  private:
    std::vector<std::unique_ptr<Band>>& bandList(BandKind kind);

    PageSetup page_;
    QString title_;
    QString documentName_;
    QFont font_;
    NumberFormat numberFormat_;
    QDate printDate_;
    int copies_ = 1;
    const DataSource* source_ = nullptr;
    std::unique_ptr<DataSource> ownedSource_;
    std::array<std::vector<std::unique_ptr<Band>>, 8> bands_;  // by BandKind; group bands stay empty
    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<std::unique_ptr<Variable>> variables_;
};

class SubReportItem : public Item {
  public:
    explicit SubReportItem(double x);
    ~SubReportItem() override;
    ItemKind kind() const override { return ItemKind::SubReport; }
    // The sub-report's definition: its title, column headers (repeated on each new page), groups,
    // details and summary print; its page headers and footers do not.
    Report& report() { return *report_; }
    const Report& report() const { return *report_; }
    // Called each time the sub-report is about to print, with the master row: set its data source.
    void setBeforeRun(std::function<void(Report& child, const RenderContext& master)> f) {
        beforeRun_ = std::move(f);
    }
    const std::function<void(Report&, const RenderContext&)>& beforeRun() const { return beforeRun_; }

  private:
    std::unique_ptr<Report> report_;
    std::function<void(Report&, const RenderContext&)> beforeRun_;
};

}  // namespace qor::report
