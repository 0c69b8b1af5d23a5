/*
 * Lays a report out in one pass over its rows and builds the Document page by page. Column and
 * variable names are resolved first; then each row closes and opens groups, adds to the variables
 * and prints its detail bands, and a band that does not fit closes the page and starts another. A
 * band is prepared (texts, lines, height) before it is placed, so that the fit is known first.
 * Sub-reports run through the same code on their own Run, stacked in active_, so that a page break
 * also repeats their headers. Values known only later, such as page counts, are placed as
 * placeholders and filled in once the last page is closed.
 */
#include "platform/report/paginator.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/text_metrics.h"

namespace qor::report::detail {

namespace {
constexpr double kEpsilon = 1e-6;  // mm: bands that end exactly on the limit still fit

bool isDateValue(const QVariant& v) {
    const int id = v.metaType().id();
    return id == QMetaType::QDate || id == QMetaType::QDateTime;
}

QDate dateOf(const QVariant& v) {
    return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

// A count prints without decimals although it is held as a Currency like the other variables.
QString defaultMask(Aggregate a) {
    return a == Aggregate::Count ? QStringLiteral("0") : QStringLiteral("0.00");
}

}  // namespace

// A variable with three readings, because a row is added up before it is known on which page it
// prints. With rows of 10, 20 and 30 where the third does not fit, the page closes with value 60
// and placed 30: its footer prints 30, and the next page starts with pageStart 30.
struct VarState {
    const Variable* def = nullptr;
    int column = -1;
    int groupLevel = -1;
    Currency value;
    Currency placed;     // value after the last row whose detail band is on a page
    Currency pageStart;  // `placed` when the current page started
};

// Values of the variables when each page closed: [page index] -> one value per variable.
using PageEnds = std::unordered_map<int, std::vector<Currency>>;

// The state of one traversal of a report's rows, for the top report or for one printing of a
// sub-report. The maps are keyed by item address, so the report's items must stay where they are
// while the run lasts.
struct Run {
    Run(Report& r, double xOffset) : report(r), source(r.dataSource()), x(xOffset) {}

    Report& report;
    const DataSource* source;
    double x;  // left offset of the run's bands from the page's left margin
    // Stays -1 until the first row is reached; bands printed before that find no row, and their
    // fields come out empty.
    int row = -1;
    bool top = false;
    bool columnHeadersActive = false;  // a sub-report repeats its column headers once its rows print
    int openGroups = 0;                // groups [0, openGroups) have printed their header
    std::vector<VarState> vars;
    std::vector<int> groupKeys;
    std::unordered_map<const Item*, int> columns;    // field item -> column
    std::unordered_map<const Item*, int> variables;  // variable item -> index in vars
    std::unordered_map<const Item*, QString> shown;  // repeated-value suppression: last text printed
    // Shared because a deferred text reads it at the very end, when the Run of a sub-report, a
    // local of runSubReport, is long gone.
    std::shared_ptr<PageEnds> pageEnds = std::make_shared<PageEnds>();

    void commitPlaced() {
        for (VarState& v : vars) v.placed = v.value;
    }
    // Names are matched without regard to case and the first match wins; the callers turn -1 into
    // a ReportError.
    int variableIndex(const QString& name) const {
        for (size_t i = 0; i < vars.size(); ++i) {
            if (vars[i].def->name().compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        }
        return -1;
    }
};

// Body bands may push themselves to a new page and mark the page's body as started. Furniture is
// what startPage and finishPage print themselves: it does neither, otherwise printing a page
// header could start yet another page.
enum class Role { Body, Furniture };

// One item ready to be placed. valueText sets defer and variable when the text is a placeholder;
// lines stays empty for an empty text, which then draws no text element.
struct PreparedItem {
    const Item* item = nullptr;
    QString text;
    QStringList lines;
    double height = 0;  // height the item takes (grown when it stretches)
    bool suppressed = false;
    enum class Defer { None, PageCount, CarriedOut } defer = Defer::None;
    int variable = -1;
};

struct PreparedBand {
    std::vector<PreparedItem> items;
    double height = 0;
};

class Engine {
  public:
    explicit Engine(Report& report) : top_(report) {}

    std::shared_ptr<Document> run();

    // For RenderContext.
    int pageNumber() const { return pageNumber_; }
    int pageIndex() const { return pageIndex_; }
    // True only while the footers of the final page print; before that, the engine does not know
    // whether another page will follow.
    bool isLastPage() const { return closingPage_ && lastPage_; }
    bool isClosingPage() const { return closingPage_; }

  private:
    // A placeholder to fill in after the last page. It names its element by page and position,
    // since a pointer would dangle when the vectors grow, and it copies what it needs from the
    // run, which may end sooner. The item is still a plain pointer, so the report must outlive the
    // layout.
    struct Deferred {
        int page;
        size_t element;
        const TextualItem* item;
        PreparedItem::Defer what;
        int numbering;
        std::shared_ptr<PageEnds> ends;
        int variable;
        Aggregate aggregate;
        NumberFormat format;
    };

    void resolve(Run& run);
    void resolveBand(Run& run, const Band& band);
    void runRows(Run& run);
    void openGroup(Run& run, int level, int row);
    void closeGroups(Run& run, int downToLevel, int row);
    int breakLevel(const Run& run, int row) const;
    void accumulate(Run& run, int row);
    void resetVariables(Run& run, int level);

    bool printBand(Band& band, Run& run, int row, Role role);
    PreparedBand prepare(const Band& band, Run& run, int row, bool measureOnly);
    void place(const PreparedBand& prepared, Run& run);
    void placeText(const PreparedItem& p, const TextualItem& item, const QRectF& r, Run& run);
    void checkWhole(const PreparedItem& p, const TextualItem& item, const QRectF& r, int font);
    void runSubReport(SubReportItem& item, Run& parent, int row);

    double measureBand(const Band& band, Run& run, int row);
    double measureGroup(Run& run, int level, int row);

    void startPage();
    void finishPage(bool last);
    // The order matters: finishPage takes the printed rows out of the page totals, and startPage
    // then copies placed into pageStart. A page total is therefore carried into the next page as
    // 0.
    void newPage() {
        finishPage(false);
        startPage();
    }
    double footerReserve() const;
    void resolveDeferred();

    QString valueText(const TextualItem& item, Run& run, int row, PreparedItem& p);
    QString formatAmount(Currency v, const QString& mask, const Run& run) const {
        return qor::formatMask(v, mask, run.report.numberFormat());
    }
    int fontIndex(const TextualItem& item, const Run& run);

    Report& top_;
    std::shared_ptr<Document> doc_;
    TextMetrics metrics_;
    QSizeF pageSize_;
    QMarginsF margins_;
    Page* page_ = nullptr;
    int pageIndex_ = -1;
    // Current vertical position in mm from the top edge of the page; printBand moves it down by
    // the height of the band it has placed.
    double y_ = 0;
    double bodyBottom_ = 0;
    double footerTop_ = 0;
    // Guards the page breaks: without body content on the page a new page would gain no room, so a
    // band taller than a page is placed where it is instead of asking for pages without end.
    bool bodyStarted_ = false;
    int pageNumber_ = 0;
    int numbering_ = -1;
    // Set by openGroup just before it breaks the page, and consumed by startPage.
    bool restartNumbering_ = false;
    // Number of pages in each numbering, indexed by Page::numbering; this is what a page count
    // prints.
    std::vector<int> numberingPages_;
    bool closingPage_ = false;
    bool lastPage_ = false;
    // The runs in progress, from the top report at the front to the innermost sub-report. Pages
    // opened or closed in the meantime act on each of them.
    std::vector<Run*> active_;
    std::vector<Deferred> deferred_;
    // Per item, the font it last asked for and that font's index in the document, which spares a
    // search through the document's fonts for each printed text.
    std::unordered_map<const Item*, std::pair<QFont, int>> fonts_;
    // What the fit check found for a fixed text: a title prints on every page with the same text, font
    // and box, so it is measured once.
    struct Fit {
        QString text;
        int font = -1;
        QSizeF box;
        std::optional<CutText> cut;
    };
    std::unordered_map<const Item*, Fit> fits_;
    bool checksFit_ = false;  // fonts are measured only under a GUI application
};

// ---------------------------------------------------------------------------------------------
// Definition checks

void Engine::resolveBand(Run& run, const Band& band) {
    for (const auto& it : band.items()) {
        if (it->kind() == ItemKind::Field) {
            const auto& f = static_cast<const FieldItem&>(*it);
            // Without a data source the field stays out of the map, and valueText prints it empty.
            if (!run.source) continue;
            const int c = run.source->columnIndex(f.column());
            if (c < 0) {
                throw ReportError(
                    QStringLiteral("Le rapport « %1 » imprime la colonne « %2 » que ses données "
                                   "n'ont pas.")
                        .arg(run.report.documentName(), f.column()));
            }
            run.columns[it.get()] = c;
        } else if (it->kind() == ItemKind::Variable) {
            const auto& v = static_cast<const VariableItem&>(*it);
            const int i = run.variableIndex(v.variable());
            if (i < 0) {
                throw ReportError(
                    QStringLiteral("Le rapport « %1 » imprime la variable « %2 » qu'il ne définit pas.")
                        .arg(run.report.documentName(), v.variable()));
            }
            run.variables[it.get()] = i;
        }
    }
}

// Binds names to indexes for one run, so that a wrong name stops the report before this run prints
// a band. Variables are collected before the bands are walked, because resolveBand looks variable
// items up in run.vars.
void Engine::resolve(Run& run) {
    Report& r = run.report;
    const auto& groups = r.groups();
    for (const auto& v : r.variables()) {
        VarState s;
        s.def = v.get();
        // A sum with a value function needs no column: accumulate tries the function first.
        if (v->aggregate() == Aggregate::Sum && !v->valueFunction()) {
            if (v->column().isEmpty()) {
                throw ReportError(
                    QStringLiteral("La variable « %1 » du rapport « %2 » n'a rien à additionner.")
                        .arg(v->name(), r.documentName()));
            }
            s.column = run.source ? run.source->columnIndex(v->column()) : -1;
            if (run.source && s.column < 0) {
                throw ReportError(QStringLiteral("La variable « %1 » du rapport « %2 » additionne la colonne "
                                                 "« %3 » que ses données n'ont pas.")
                                      .arg(v->name(), r.documentName(), v->column()));
            }
        }
        if (v->resetScope() == ResetScope::Group) {
            for (size_t g = 0; g < groups.size(); ++g) {
                if (groups[g]->name().compare(v->resetGroup(), Qt::CaseInsensitive) == 0) {
                    s.groupLevel = static_cast<int>(g);
                }
            }
            if (s.groupLevel < 0) {
                throw ReportError(
                    QStringLiteral("La variable « %1 » du rapport « %2 » repart à zéro sur le groupe "
                                   "« %3 » qu'il ne définit pas.")
                        .arg(v->name(), r.documentName(), v->resetGroup()));
            }
        }
        // Only a variable that runs over the whole report takes the initial value; the others
        // start at 0. Setting placed as well makes an opening balance of 100 show as 100 carried
        // into the first page, since startPage copies placed into pageStart.
        if (v->resetScope() == ResetScope::Report) s.value = s.placed = s.pageStart = v->initialValue();
        run.vars.push_back(s);
    }
    for (const auto& g : groups) {
        int key = -1;
        if (run.source) {
            key = run.source->columnIndex(g->keyColumn());
            if (key < 0) {
                throw ReportError(
                    QStringLiteral("Le groupe « %1 » du rapport « %2 » porte sur la colonne « %3 » "
                                   "que ses données n'ont pas.")
                        .arg(g->name(), r.documentName(), g->keyColumn()));
            }
        }
        // Pushed even when it is -1, so that positions in groupKeys match those of the report's
        // groups.
        run.groupKeys.push_back(key);
        resolveBand(run, g->header());
        resolveBand(run, g->footer());
    }
    // A sub-report's page headers and footers are checked here too, although the pages print only
    // those of the top report.
    for (BandKind k : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                       BandKind::Summary, BandKind::PageFooter}) {
        for (Band* b : r.bands(k)) resolveBand(run, *b);
    }
}

// ---------------------------------------------------------------------------------------------
// Traversal

std::shared_ptr<Document> Engine::run() {
    doc_ = std::make_shared<Document>();
    checksFit_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    doc_->pageSetup = top_.pageSetup();
    doc_->title = top_.title();
    doc_->documentName = top_.documentName();
    pageSize_ = top_.pageSetup().size();
    margins_ = top_.pageSetup().margins;

    Run topRun(top_, 0);
    topRun.top = true;
    resolve(topRun);
    // Must come before startPage, which takes the top run from the front of active_.
    active_.push_back(&topRun);
    startPage();
    runRows(topRun);
    finishPage(true);
    active_.clear();
    // Comes after the last finishPage, because only then are the page counts and the closing
    // values of the last page complete.
    resolveDeferred();
    return doc_;
}

// Finds the outermost group whose key differs from the row before, or the number of groups when
// none does; row must be at least 1. With groups region and client, a new client in the same
// region gives 1 and a new region gives 0. Keys are compared as the source's text, so values that
// read alike stay in one group.
int Engine::breakLevel(const Run& run, int row) const {
    const int groups = static_cast<int>(run.groupKeys.size());
    for (int g = 0; g < groups; ++g) {
        const int c = run.groupKeys[static_cast<size_t>(g)];
        if (run.source->text(row, c) != run.source->text(row - 1, c)) return g;
    }
    return groups;
}

// Drives one run through its rows. For a row that changes a group, the old groups close, the new
// ones open, and only then is the row added up and printed. Moving the addition earlier would put
// the new row into the old group's totals, or lose it when openGroup resets them.
void Engine::runRows(Run& run) {
    Report& r = run.report;
    const int n = run.source ? run.source->rowCount() : 0;
    const int groups = static_cast<int>(r.groups().size());
    const auto details = r.bands(BandKind::Detail);
    for (int row = 0; row < n; ++row) {
        // The first row has nothing to compare with, so it opens all the groups from the
        // outermost.
        const int level = row == 0 ? 0 : breakLevel(run, row);
        // Footers get the previous row, the last one of the group they close, so the fields in
        // them show that group's values.
        if (row > 0 && level < groups) closeGroups(run, level, row - 1);
        for (int g = level; g < groups; ++g) openGroup(run, g, row);
        run.row = row;
        // Comes before the detail bands so that a running total printed on a row includes that
        // row.
        accumulate(run, row);
        for (Band* d : details) printBand(*d, run, row, Role::Body);
        // printBand already commits after a detail band it places; this call covers a row whose
        // detail bands are hidden and a report without any, whose totals would otherwise never
        // reach a footer.
        run.commitPlaced();
    }
    if (n > 0 && groups > 0) closeGroups(run, 0, n - 1);
    // Summaries print after the last group footers, with the last row as their row. They also
    // print when there are no rows, then with row -1.
    for (Band* s : r.bands(BandKind::Summary)) printBand(*s, run, run.row, Role::Body);
}

// Adds one row to the variables in the order they are defined. A value function that reads a
// variable defined before its own therefore sees this row already included, while a later one
// still holds the total up to the previous row.
void Engine::accumulate(Run& run, int row) {
    RenderContext ctx(this, &run, row);
    for (VarState& v : run.vars) {
        if (v.def->aggregate() == Aggregate::Count) {
            v.value += Currency::fromUnits(1);
        } else if (v.def->valueFunction()) {
            v.value += v.def->valueFunction()(ctx);
        } else if (v.column >= 0) {
            v.value += run.source->currency(row, v.column);
        }
    }
}

void Engine::resetVariables(Run& run, int level) {
    // Variables not tied to a group have level -1 and are left alone. Inner groups need no loop
    // here, since runRows opens each level below the one that changed and each resets its own.
    for (VarState& v : run.vars) {
        if (v.groupLevel == level) v.value = v.placed = v.pageStart = Currency{};
    }
}

// Decides whether the group needs a new page before its header prints. A title or page header does
// not count as body, so a first group that asks for a new page stays under the title instead of
// leaving it alone on a page.
void Engine::openGroup(Run& run, int level, int row) {
    Group& g = *run.report.groups()[static_cast<size_t>(level)];
    // Reset first: a page that ends where the previous group ended carries nothing of it forward.
    resetVariables(run, level);
    bool breakPage = false;
    if ((g.newPage() || g.resetsPageNumbers()) && bodyStarted_) {
        breakPage = true;
    } else if (g.keepTogether() && bodyStarted_) {
        // With the body ending at 270 mm, a group of 90 mm opened at 200 mm would reach 290 and
        // moves to a new page. A group taller than a page moves once and then breaks between its
        // bands like any other.
        breakPage = y_ + measureGroup(run, level, row) > bodyBottom_ + kEpsilon;
    }
    if (!breakPage && g.minimumSpace() > 0 && bodyStarted_) breakPage = y_ + g.minimumSpace() > bodyBottom_ + kEpsilon;
    if (breakPage) {
        run.openGroups = level;  // the group being opened is not reprinted on the new page
        // Set before newPage, whose startPage reads it; the page being closed keeps its old
        // numbering.
        restartNumbering_ = g.resetsPageNumbers();
        newPage();
    }
    // A new group shows its repeated values again, even when the last row of the previous group
    // had the same ones.
    run.shown.clear();
    // The header may itself not fit and start a page. Were the group counted as open already,
    // startPage would reprint the header and it would appear twice.
    run.openGroups = level;
    printBand(g.header(), run, row, Role::Body);
    run.openGroups = level + 1;
}

// Closes from the innermost group outwards. A group counts as open until its footer is placed, so
// a footer pushed to a new page finds its group's reprinted header above it.
void Engine::closeGroups(Run& run, int downToLevel, int row) {
    const int groups = static_cast<int>(run.report.groups().size());
    for (int g = groups - 1; g >= downToLevel; --g) {
        printBand(run.report.groups()[static_cast<size_t>(g)]->footer(), run, row, Role::Body);
        run.openGroups = g;
    }
}

// ---------------------------------------------------------------------------------------------
// Measuring

double Engine::measureBand(const Band& band, Run& run, int row) {
    // Applies the same tests as printBand but does not run beforePrint, which is kept for bands
    // about to be printed.
    if (!band.isVisible() || (band.firstPageOnly() && pageIndex_ > 0)) return 0;
    return prepare(band, run, row, true).height;
}

// Adds up the room a group takes from this row to its end, with the headers and footers of the
// groups inside it. It reads ahead in the source without touching totals or pages. Sub-reports are
// not included, since prepare leaves them out.
double Engine::measureGroup(Run& run, int level, int row) {
    const auto& groups = run.report.groups();
    const int count = static_cast<int>(groups.size());
    const auto details = run.report.bands(BandKind::Detail);
    const int n = run.source ? run.source->rowCount() : 0;
    double h = 0;
    for (int g = level; g < count; ++g) h += measureBand(groups[static_cast<size_t>(g)]->header(), run, row);
    int last = row;
    for (int r = row; r < n; ++r) {
        if (r > row) {
            const int b = breakLevel(run, r);
            // A change at this level or further out ends the group being measured.
            if (b <= level) break;
            // Inner groups that change within the measured one: their footers belong to the row
            // before, their headers to this row. With two groups measured from level 0, b = 1 adds
            // one inner footer and one inner header; b = 2 means no change and adds nothing.
            for (int g = count - 1; g >= b && b < count; --g) {
                h += measureBand(groups[static_cast<size_t>(g)]->footer(), run, r - 1);
            }
            for (int g = b; g < count; ++g)
                h += measureBand(groups[static_cast<size_t>(g)]->header(), run, r);
        }
        for (Band* d : details) h += measureBand(*d, run, r);
        last = r;
    }
    for (int g = count - 1; g >= level; --g)
        h += measureBand(groups[static_cast<size_t>(g)]->footer(), run, last);
    return h;
}

// ---------------------------------------------------------------------------------------------
// Bands

bool Engine::printBand(Band& band, Run& run, int row, Role role) {
    if (band.firstPageOnly() && pageIndex_ > 0) return false;
    // Runs before the visibility test and the measuring, so the callback can still hide the band
    // or change what it prints.
    if (band.beforePrint()) {
        BandEvent e(this, &run, row, band);
        band.beforePrint()(e);
    }
    if (!band.isVisible()) return false;
    PreparedBand p = prepare(band, run, row, false);
    // A band of 12 mm at 262 mm does not fit above a limit of 270 mm and goes to the next page.
    if (role == Role::Body && bodyStarted_ && y_ + p.height > bodyBottom_ + kEpsilon) {
        newPage();
        // Prepared again because the new page changes the page number, the carried amounts and
        // which repeated values are held back. Dropping the first result costs nothing: shown and
        // deferred_ are updated only on placing. The function of a computed item may thus run more
        // than once for one printed row.
        p = prepare(band, run, row, false);
    }
    place(p, run);
    y_ += p.height;
    if (role == Role::Body) bodyStarted_ = true;
    // Comes before the sub-reports: if one of them fills the page, this row already counts on the
    // page that holds its band.
    if (band.kind() == BandKind::Detail) run.commitPlaced();
    // Sub-reports start below the whole band, whatever their top in it, and several of them follow
    // one another, since each moves y_ down as it prints.
    for (const auto& it : band.items()) {
        if (it->kind() == ItemKind::SubReport && it->isVisible()) {
            runSubReport(static_cast<SubReportItem&>(*it), run, row);
        }
    }
    return true;
}

// Works out texts, line breaks and the final height of a band without placing anything. With
// measureOnly it returns just the height and skips texts that cannot stretch, as they do not
// change it.
PreparedBand Engine::prepare(const Band& band, Run& run, int row, bool measureOnly) {
    PreparedBand pb;
    pb.height = band.height();
    for (const auto& it : band.items()) {
        const Item& item = *it;
        // Comes before the visibility test, so a hidden item still keeps its room in the band.
        pb.height = std::max(pb.height, item.rect().bottom());
        if (!item.isVisible() || item.kind() == ItemKind::SubReport) continue;
        PreparedItem p;
        p.item = &item;
        p.height = item.rect().height();
        if (auto* t = dynamic_cast<const TextualItem*>(&item)) {
            if (measureOnly && !t->stretches()) continue;
            p.text = valueText(*t, run, row, p);
            const QString& text = p.text;
            if (t->kind() == ItemKind::Field && static_cast<const FieldItem*>(t)->suppressesRepeated()) {
                auto found = run.shown.find(&item);
                // The comparison is with the last text printed, prefix and suffix included. A held
                // back value still counts towards the height.
                p.suppressed = found != run.shown.end() && found->second == text;
            }
            const int font = fontIndex(*t, run);
            const QFont& f = doc_->fonts()[static_cast<size_t>(font)];
            p.lines = text.isEmpty() ? QStringList{}
                                     : (t->wordWrap() || text.contains(QLatin1Char('\n')) ||
                                                text.contains(QLatin1Char('\r'))
                                            ? metrics_.lines(text, f, t->rect().width(), t->wordWrap())
                                            : QStringList{text});
            // A text of one line keeps the height it was drawn with. Three lines of 4 mm in a box
            // of 5 mm grow it to 12 mm, and with the box 1 mm below the band's top the band
            // becomes at least 13 mm high.
            if (t->stretches() && p.lines.size() > 1) {
                p.height = std::max(p.height, metrics_.lineHeight(f) * static_cast<double>(p.lines.size()));
            }
            pb.height = std::max(pb.height, item.rect().top() + p.height);
        }
        if (!measureOnly) pb.items.push_back(std::move(p));
    }
    return pb;
}

// Turns prepared items into page elements. Item positions are relative to the band, so the left
// margin, the run's offset and y_ are added here. Elements are painted in the order they are
// added, hence a later item covers an earlier one.
void Engine::place(const PreparedBand& pb, Run& run) {
    const double x0 = margins_.left() + run.x;
    const double y0 = y_;
    auto& elements = page_->elements;
    for (const PreparedItem& p : pb.items) {
        const Item& item = *p.item;
        QRectF r = item.rect().translated(x0, y0);
        if (item.stretchesWithBand()) r.setBottom(y0 + pb.height);
        switch (item.kind()) {
            case ItemKind::Line: {
                const auto& l = static_cast<const LineItem&>(item);
                QLineF line = l.line().translated(x0, y0);
                // Only a vertical line follows the band's height: whichever end is lower moves to
                // the band's bottom, so a line drawn upwards stretches as well.
                if (item.stretchesWithBand() && qFuzzyCompare(line.x1(), line.x2())) {
                    if (line.y1() > line.y2())
                        line.setP1(QPointF(line.x1(), y0 + pb.height));
                    else
                        line.setP2(QPointF(line.x2(), y0 + pb.height));
                }
                Element e;
                e.kind = Element::Kind::Line;
                // The rectangle just carries the two end points: for a line that rises its height
                // is negative. Normalising it would tilt the line the other way, because painting
                // goes from topLeft to bottomRight.
                e.rect = QRectF(line.p1(), line.p2());
                e.penWidth = static_cast<float>(l.width());
                e.color = l.color().rgba();
                elements.push_back(std::move(e));
                break;
            }
            case ItemKind::Box: {
                const auto& b = static_cast<const BoxItem&>(item);
                Element e;
                e.kind = Element::Kind::Box;
                e.rect = r;
                e.penWidth = static_cast<float>(b.penWidth());
                e.color = b.color().rgba();
                // A colour of 0 has alpha 0, which painting takes as no fill.
                e.fill = b.fill() ? b.fill()->rgba() : 0;
                elements.push_back(std::move(e));
                break;
            }
            case ItemKind::Image: {
                const auto& im = static_cast<const ImageItem&>(item);
                if (im.image().isNull()) break;
                QRectF target = r;
                if (im.keepsAspectRatio()) {
                    // The image is fitted into the box, centred across and kept at the top: 50 x
                    // 100 pixels in a box of 40 x 40 mm give 20 x 40 mm, starting 10 mm from the
                    // left.
                    QSizeF s = QSizeF(im.image().size()).scaled(r.size(), Qt::KeepAspectRatio);
                    target = QRectF(QPointF(r.left() + (r.width() - s.width()) / 2, r.top()), s);
                }
                Element e;
                e.kind = Element::Kind::Image;
                e.rect = target;
                e.image = doc_->addImage(im.image());
                elements.push_back(std::move(e));
                break;
            }
            case ItemKind::SubReport:
                break;
            default: {
                const auto& t = static_cast<const TextualItem&>(item);
                // Takes the height found by prepare, so that background and frame enclose a text
                // that has grown.
                if (!item.stretchesWithBand()) r.setHeight(p.height);
                placeText(p, t, r, run);
                break;
            }
        }
    }
}

// Adds a text in painting order: background, then the text, then the frame over both. Background
// and frame are drawn even when the text is empty or held back as a repeat, so the cells of a
// table stay complete.
void Engine::placeText(const PreparedItem& p, const TextualItem& t, const QRectF& r, Run& run) {
    auto& elements = page_->elements;
    if (t.background()) {
        Element e;
        e.kind = Element::Kind::Box;
        e.rect = r;
        e.fill = t.background()->rgba();
        elements.push_back(std::move(e));
    }
    if (!p.suppressed && !p.lines.isEmpty()) {
        const int font = fontIndex(t, run);
        if (checksFit_ && t.kind() == ItemKind::Text) checkWhole(p, t, r, font);
        const int flags = static_cast<int>(t.alignment());
        if (p.lines.size() == 1) {
            Element e;
            e.font = static_cast<std::int16_t>(font);
            e.flags = flags;
            e.rect = r;
            e.text = p.lines.front();
            e.color = t.color().rgba();
            if (p.defer != PreparedItem::Defer::None) {
                const VarState* v = p.variable >= 0 ? &run.vars[static_cast<size_t>(p.variable)] : nullptr;
                // Recorded before the element is added: the current size of the list is the
                // position it is about to take.
                deferred_.push_back(
                    Deferred{pageIndex_, elements.size(), &t, p.defer, numbering_, run.pageEnds, p.variable,
                             v ? v->def->aggregate() : Aggregate::Sum, run.report.numberFormat()});
            }
            elements.push_back(std::move(e));
        } else {
            // Each line becomes an element of its own, set from the top of the box; only the
            // horizontal part of the alignment is kept.
            const double lh = metrics_.lineHeight(doc_->fonts()[static_cast<size_t>(font)]);
            const int hFlags = flags & static_cast<int>(Qt::AlignHorizontal_Mask);
            for (qsizetype i = 0; i < p.lines.size(); ++i) {
                // In a box of 10 mm with lines of 4 mm, the first two end at 4 and 8 mm; the third
                // would end at 12 and is left out.
                const double top = r.top() + lh * static_cast<double>(i);
                // A memo that does not stretch shows the lines that fit (always the first).
                if (i > 0 && top + lh > r.bottom() + kEpsilon) break;
                Element e;
                e.font = static_cast<std::int16_t>(font);
                e.flags = hFlags | Qt::AlignTop;
                e.rect = QRectF(r.left(), top, r.width(), lh);
                e.text = p.lines[i];
                e.color = t.color().rgba();
                elements.push_back(std::move(e));
            }
        }
    }
    // An empty value is remembered as well, so in the sequence A, empty, A the second A prints
    // again.
    if (t.kind() == ItemKind::Field && static_cast<const FieldItem&>(t).suppressesRepeated() &&
        !p.suppressed) {
        run.shown[&t] = p.text;
    }
    const Frame& f = t.frame();
    if (f.any()) {
        auto line = [&](QPointF a, QPointF b) {
            Element e;
            e.kind = Element::Kind::Line;
            e.rect = QRectF(a, b);
            e.penWidth = static_cast<float>(f.width);
            e.color = f.color.rgba();
            elements.push_back(std::move(e));
        };
        if (f.top) line(r.topLeft(), r.topRight());
        if (f.bottom) line(r.bottomLeft(), r.bottomRight());
        if (f.left) line(r.topLeft(), r.bottomLeft());
        if (f.right) line(r.topRight(), r.bottomRight());
    }
}

// A fixed text is whole when each of its lines holds in the box's width and the box shows every line;
// a wrapped text may take several lines but not break inside a word.
void Engine::checkWhole(const PreparedItem& p, const TextualItem& t, const QRectF& r, int font) {
    // Room for rounding, so that a text filling its box exactly is not reported.
    constexpr double kSlack = 0.01;  // mm
    constexpr double kScreenWidening = 1.05;
    Fit& fit = fits_[&t];
    // Measures again when the font, the text or the box differs from the last time, which a
    // callback can bring about between two printings.
    if (fit.font != font || fit.text != p.text || fit.box != r.size()) {
        fit.font = font;
        fit.text = p.text;
        fit.box = r.size();
        fit.cut.reset();
        const QFont& f = doc_->fonts()[static_cast<size_t>(font)];
        const double lh = metrics_.lineHeight(f);
        const qsizetype n = p.lines.size();
        // Missing height is looked at first, and the width loop stops at once when a cut has been
        // found: a text is reported once per printing.
        if (n > 1 && lh * static_cast<double>(n) > r.height() + kEpsilon) {
            fit.cut = CutText{p.text.simplified(), lh * static_cast<double>(n), r.height(), true};
        }
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // A wrapping text is tested word by word, since its lines can break at blanks; any other
        // text is tested line by line.
        const QStringList pieces = t.wordWrap() ? p.text.split(blanks, Qt::SkipEmptyParts) : p.lines;
        const int h = static_cast<int>(t.alignment() & Qt::AlignHorizontal_Mask);
        for (const QString& piece : pieces) {
            if (fit.cut) break;
            // The preview draws at the screen's resolution, where a font takes a whole number of
            // pixels: a text may come out up to 5 % wider than on paper, and must still fit there.
            const double need = metrics_.width(piece, f) * kScreenWidening;
            // A text of 40 mm counts as 42: it passes at once in a box of 42 mm and needs the
            // closer look below in one of 41 mm.
            if (need <= r.width() + kSlack) continue;
            // A word wider than a wrapping box breaks inside; a line is cut only when ink leaves the
            // box (a colon's advance may pass the edge, its dot does not).
            const double offset = h == Qt::AlignRight ? r.width() - need
                                  : h == Qt::AlignHCenter ? (r.width() - need) / 2
                                                          : 0;
            auto [left, right] = metrics_.ink(piece, f);
            left *= kScreenWidening;
            right *= kScreenWidening;
            // Right-aligned, 42 mm in a box of 41 mm start at -1. Ink running from 0.6 to 41.8
            // then begins at -0.4, outside the box, so the text is cut; ink beginning at 1.2 would
            // pass.
            if (t.wordWrap() || offset + left < -kSlack || offset + right > r.width() + kSlack)
                fit.cut = CutText{piece.trimmed(), need, r.width(), false};
        }
    }
    // Added at each printing, also when the result comes from the cache, so every page that shows
    // the text lists the cut.
    if (fit.cut) page_->cuts.push_back(*fit.cut);
}

void Engine::runSubReport(SubReportItem& item, Run& parent, int row) {
    Report& child = item.report();
    // Must run before the Run is built, as its constructor reads the child's data source: this is
    // where a callback can give the child the rows that belong to the parent's row.
    if (item.beforeRun()) item.beforeRun()(child, RenderContext(this, &parent, row));
    // Offsets add up through nested sub-reports: 15 mm inside a parent already at 10 mm gives 25
    // mm from the page's left margin.
    Run sub(child, parent.x + item.rect().left());
    resolve(sub);
    active_.push_back(&sub);
    // active_ points to a local, so it must be taken off the stack on failure as well.
    try {
        for (Band* b : child.bands(BandKind::Title)) printBand(*b, sub, -1, Role::Body);
        for (Band* b : child.bands(BandKind::ColumnHeader)) printBand(*b, sub, -1, Role::Body);
        // Set only after the first headers: a page break while they print would otherwise repeat
        // them at the top of the new page and then print them once more.
        sub.columnHeadersActive = true;
        runRows(sub);
    } catch (...) {
        active_.pop_back();
        throw;
    }
    // The run ends in the middle of a page, and the finishPage of that page will no longer see it.
    // Its closing values are stored here for the carried amounts still to be filled in.
    std::vector<Currency> ends;
    for (const VarState& v : sub.vars) ends.push_back(v.placed);
    (*sub.pageEnds)[pageIndex_] = std::move(ends);
    active_.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Pages

// The page footers' room is kept whether they print or not: a callback may hide a footer on one page
// (the last) and show it on the others.
double Engine::footerReserve() const {
    double h = 0;
    for (const Band* b : top_.bands(BandKind::PageFooter)) {
        // A footer meant for the first page takes no room on later ones, so the body may reach
        // lower there. pageIndex_ must already be that of the page being laid out.
        if (!b->firstPageOnly() || pageIndex_ == 0) h += b->height();
    }
    return h;
}

// Opens a page and prints what stands above the body: page headers, the title on the first page,
// then column headers and reprinted group headers of the active runs. It prints them as furniture,
// so y_ moves down while the body still counts as not started.
void Engine::startPage() {
    // Adding a page may move the earlier ones in memory, so page_ is set anew here and holds only
    // until the next page.
    page_ = &doc_->addPage();
    ++pageIndex_;
    // Three pages followed by a restart and two more are numbered 1, 2, 3, 1, 2, and
    // numberingPages_ ends as 3 and 2.
    if (pageIndex_ == 0 || restartNumbering_) {
        ++numbering_;
        numberingPages_.push_back(0);
        pageNumber_ = 1;
        restartNumbering_ = false;
    } else {
        ++pageNumber_;
    }
    ++numberingPages_[static_cast<size_t>(numbering_)];
    page_->number = pageNumber_;
    page_->numbering = numbering_;
    y_ = margins_.top();
    bodyStarted_ = false;
    footerTop_ = pageSize_.height() - margins_.bottom() - footerReserve();
    bodyBottom_ = footerTop_;
    for (Run* r : active_) {
        // The first row on a page shows its repeated values again, so that the page can be read by
        // itself.
        r->shown.clear();
        for (VarState& v : r->vars) v.pageStart = v.placed;
    }
    Run& top = *active_.front();
    // On the first page the row is still -1, so fields in page headers and titles print empty
    // there.
    for (Band* b : top_.bands(BandKind::PageHeader)) printBand(*b, top, top.row, Role::Furniture);
    if (pageIndex_ == 0) {
        for (Band* b : top_.bands(BandKind::Title)) printBand(*b, top, top.row, Role::Furniture);
    }
    for (Run* r : active_) {
        // The top report has its column headers on each page from the first; a sub-report prints
        // its own in runSubReport and gets them here only on later pages.
        if (r->top || r->columnHeadersActive) {
            for (Band* b : r->report.bands(BandKind::ColumnHeader))
                printBand(*b, *r, r->row, Role::Furniture);
        }
        const int open = r->openGroups;
        for (int g = 0; g < open; ++g) {
            Group& gr = *r->report.groups()[static_cast<size_t>(g)];
            if (gr.reprintsHeader()) printBand(gr.header(), *r, r->row, Role::Furniture);
        }
    }
}

// Closes the current page in a fixed order: closing values are stored, footers print, and page
// totals start over. Resetting sooner would make the footers print 0.
void Engine::finishPage(bool last) {
    for (Run* r : active_) {
        std::vector<Currency> ends;
        ends.reserve(r->vars.size());
        for (const VarState& v : r->vars) ends.push_back(v.placed);
        (*r->pageEnds)[pageIndex_] = std::move(ends);
    }
    // From here valueText and RenderContext::variable answer with placed, which leaves out a row
    // that is moving to the next page.
    closingPage_ = true;
    lastPage_ = last;
    // Footers start at a fixed height, however far down the body came.
    y_ = footerTop_;
    Run& top = *active_.front();
    for (Band* b : top_.bands(BandKind::PageFooter)) printBand(*b, top, top.row, Role::Furniture);
    closingPage_ = false;
    lastPage_ = false;
    // Page totals start again; what was counted for a row that moved to the next page stays.
    for (Run* r : active_) {
        for (VarState& v : r->vars) {
            if (v.def->resetScope() == ResetScope::Page) {
                // With 60 added up and 30 of it placed, 30 remains: the row that moved opens the
                // next page's total.
                v.value -= v.placed;
                v.placed = Currency{};
            }
        }
    }
}

// Replaces the placeholders once the whole document is laid out. Only the text changes; the boxes
// were fixed with the placeholder in them.
void Engine::resolveDeferred() {
    auto& pages = doc_->pages();
    for (const Deferred& d : deferred_) {
        Element& e = pages[static_cast<size_t>(d.page)].elements[d.element];
        QString text;
        if (d.what == PreparedItem::Defer::PageCount) {
            // The count is that of the page's own numbering, not of the document, so it agrees
            // with page numbers that start again.
            text = QString::number(numberingPages_[static_cast<size_t>(d.numbering)]);
        } else {
            Currency v;
            auto found = d.ends->find(d.page);
            if (found != d.ends->end()) v = found->second[static_cast<size_t>(d.variable)];
            const QString mask =
                d.item->displayFormat().isEmpty() ? defaultMask(d.aggregate) : d.item->displayFormat();
            text = qor::formatMask(v, mask, d.format);
        }
        // The placeholder is replaced whole, so prefix and suffix are added again.
        e.text = d.item->prefix() + text + d.item->suffix();
    }
}

// ---------------------------------------------------------------------------------------------
// Values

int Engine::fontIndex(const TextualItem& item, const Run& run) {
    const QFont wanted = item.effectiveFont(run.report.defaultFont());
    auto found = fonts_.find(&item);
    // The wanted font is compared too, since a callback may have changed the item's font since it
    // last printed.
    if (found != fonts_.end() && found->second.first == wanted) return found->second.second;
    // The font is adjusted before it is stored, so measuring and painting use the very same one.
    const int index = doc_->fontIndex(unhinted(wanted));
    fonts_[&item] = {wanted, index};
    return index;
}

// Gives the text an item prints for a row, and marks in p a value that is not known yet. It adds
// nothing to the page or to deferred_, so it can be called for measuring as well.
QString Engine::valueText(const TextualItem& item, Run& run, int row, PreparedItem& p) {
    QString text;
    switch (item.kind()) {
        case ItemKind::Text:
            return static_cast<const TextItem&>(item).text();
        case ItemKind::Field: {
            auto c = run.columns.find(&item);
            // No row, no data or a null cell prints nothing, not even the prefix or suffix.
            if (row < 0 || !run.source || c == run.columns.end() || run.source->isNull(row, c->second))
                return {};
            const QString& format = item.displayFormat();
            if (format.isEmpty()) {
                text = run.source->text(row, c->second);
            } else {
                const QVariant v = run.source->value(row, c->second);
                // With a display format, a value that is not a date is read as an amount.
                text = isDateValue(v) ? qor::formatDate(dateOf(v), format)
                                      : formatAmount(run.source->currency(row, c->second), format, run);
            }
            break;
        }
        case ItemKind::System: {
            switch (static_cast<const SystemItem&>(item).value()) {
                case SystemValue::PageNumber:
                    text = QString::number(pageNumber_);
                    break;
                case SystemValue::PageCount:
                    p.defer = PreparedItem::Defer::PageCount;
                    text = QStringLiteral("0");  // replaced once every page is known
                    break;
                case SystemValue::PrintDate:
                    text = qor::formatDate(run.report.printDate(), item.displayFormat().isEmpty()
                                                                       ? QStringLiteral("dd/mm/yyyy")
                                                                       : item.displayFormat());
                    break;
            }
            break;
        }
        case ItemKind::Variable: {
            const auto& vi = static_cast<const VariableItem&>(item);
            // An item that was not bound by resolve is looked up by name here.
            auto resolved = run.variables.find(&item);
            const int index =
                resolved != run.variables.end() ? resolved->second : run.variableIndex(vi.variable());
            if (index < 0) {
                throw ReportError(
                    QStringLiteral("Le rapport « %1 » imprime la variable « %2 » qu'il ne définit pas.")
                        .arg(run.report.documentName(), vi.variable()));
            }
            const VarState& v = run.vars[static_cast<size_t>(index)];
            const QString mask =
                item.displayFormat().isEmpty() ? defaultMask(v.def->aggregate()) : item.displayFormat();
            // While a page closes, a row that moved to the next page is not part of it yet.
            Currency value = closingPage_ ? v.placed : v.value;
            if (vi.view() == VariableView::CarriedIn) {
                value = v.pageStart;
            } else if (vi.view() == VariableView::CarriedOut) {
                // A carried amount printed before the page closes, for instance in its header,
                // depends on rows still to come: the present value only holds the place. In a
                // footer placed is already final and prints directly.
                value = v.placed;
                if (!closingPage_) {
                    p.defer = PreparedItem::Defer::CarriedOut;
                    p.variable = index;
                }
            }
            text = formatAmount(value, mask, run);
            break;
        }
        case ItemKind::Computed: {
            const ComputedValue v =
                static_cast<const ComputedItem&>(item).compute(RenderContext(this, &run, row));
            if (const auto* s = std::get_if<QString>(&v)) {
                text = *s;
            } else if (const auto* c = std::get_if<Currency>(&v)) {
                text = formatAmount(
                    *c, item.displayFormat().isEmpty() ? QStringLiteral("0.00") : item.displayFormat(), run);
            } else if (const auto* d = std::get_if<QDate>(&v)) {
                // An invalid date prints nothing instead of a mask filled with a meaningless day.
                text = d->isValid()
                           ? qor::formatDate(*d, item.displayFormat().isEmpty() ? QStringLiteral("dd/mm/yyyy")
                                                                                : item.displayFormat())
                           : QString();
            }
            break;
        }
        default:
            return {};
    }
    // An empty text stays empty, so a suffix such as a unit does not stand alone.
    if (text.isEmpty()) return text;
    return item.prefix() + text + item.suffix();
}

// The engine lives for this call alone. The document holds its own texts, fonts and images,
// without pointers back to the report.
std::shared_ptr<Document> paginate(Report& report) {
    Engine engine(report);
    return engine.run();
}

}  // namespace qor::report::detail

// ---------------------------------------------------------------------------------------------
// RenderContext

namespace qor::report {

const DataSource* RenderContext::source() const {
    return run_->source;
}

// Returns -1 when the report has no data source, which the readers below turn into an empty value;
// a name the source does not know is an error in the report and throws.
int RenderContext::column(const QString& name) const {
    if (!run_->source) return -1;
    const int c = run_->source->columnIndex(name);
    if (c < 0) {
        throw ReportError(QStringLiteral("Le rapport « %1 » lit la colonne « %2 » que ses données n'ont pas.")
                              .arg(run_->report.documentName(), name));
    }
    return c;
}

QVariant RenderContext::value(const QString& name) const {
    const int c = column(name);
    // Outside the rows, as in a title, there is no cell to read and the value is empty.
    return row_ < 0 || c < 0 ? QVariant() : run_->source->value(row_, c);
}

QString RenderContext::text(const QString& name) const {
    const int c = column(name);
    return row_ < 0 || c < 0 || run_->source->isNull(row_, c) ? QString() : run_->source->text(row_, c);
}

Currency RenderContext::currency(const QString& name) const {
    const int c = column(name);
    return row_ < 0 || c < 0 ? Currency{} : run_->source->currency(row_, c);
}

bool RenderContext::isNull(const QString& name) const {
    const int c = column(name);
    // No row or no data source counts as null, so a callback can test this before it reads a cell.
    return row_ < 0 || c < 0 || run_->source->isNull(row_, c);
}

Currency RenderContext::variable(const QString& name) const {
    const int i = run_->variableIndex(name);
    if (i < 0) {
        throw ReportError(QStringLiteral("Le rapport « %1 » lit la variable « %2 » qu'il ne définit pas.")
                              .arg(run_->report.documentName(), name));
    }
    const auto& v = run_->vars[static_cast<size_t>(i)];
    // Gives a callback the same figure a variable item would print: in a page footer, the total
    // without a row that is moving to the next page.
    return engine_->isClosingPage() ? v.placed : v.value;
}

Currency RenderContext::carriedIn(const QString& name) const {
    const int i = run_->variableIndex(name);
    if (i < 0) {
        throw ReportError(QStringLiteral("Le rapport « %1 » lit la variable « %2 » qu'il ne définit pas.")
                              .arg(run_->report.documentName(), name));
    }
    // Fixed when the page starts, so it reads the same in the page's header and footer unless a
    // group opened in between has reset it.
    return run_->vars[static_cast<size_t>(i)].pageStart;
}

int RenderContext::pageNumber() const {
    return engine_->pageNumber();
}
int RenderContext::pageIndex() const {
    return engine_->pageIndex();
}
bool RenderContext::isLastPage() const {
    return engine_->isLastPage();
}
const Report& RenderContext::report() const {
    return run_->report;
}

}  // namespace qor::report
