// Layout rules of the engine, checked on the rendered document: group breaks and keep-together,
// carry-forward and page totals, page numbering per group, repeated values, memos, sub-reports, fixed
// texts their boxes cut.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/text_metrics.h"
#include "platform/report/tests/support_report.h"

using namespace qor;
using namespace qor::report;

namespace {

// Texts of one page, top to bottom.
QStringList pageTexts(const Document& d, int page) {
    QStringList out;
    // The first line of a page dump is not a printed text, so it is dropped.
    for (const QString& line : d.pageTextDump(page).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1)) {
        out << line.mid(30);  // after the position columns and the alignment letters
    }
    return out;
}

// Returns the matching texts without their prefix, in page order. The prefix must be at the very
// start, so "in " does not pick up "group in " and "out " does not pick up "early out ". Callers
// read the first result with value(0), which gives an empty string when there is none.
QStringList withPrefix(const QStringList& texts, const QString& prefix) {
    QStringList out;
    for (const QString& t : texts) {
        if (t.startsWith(prefix)) out << t.mid(prefix.size());
    }
    return out;
}

// Text that does not parse becomes -0.0001, an amount these tests never expect, so the comparison
// fails instead of passing as a zero.
Currency amount(const QString& text) {
    return Currency::parse(text).value_or(Currency::fromRaw(-1));
}

// Rows "G" (group key), "N" (row label), "A" (amount).
std::unique_ptr<TableDataSource> rows(const std::vector<std::pair<QString, int>>& groups, Currency step) {
    auto src = std::make_unique<TableDataSource>(QStringList{"G", "N", "A"});
    // Counts rows across groups while the label number restarts in each. With groups A of 2 and B
    // of 1, the labels are A1, A2, B1 and the amounts one, two and three times the step.
    int n = 0;
    for (const auto& [key, count] : groups) {
        for (int i = 1; i <= count; ++i) {
            ++n;
            src->addRow({key, QStringLiteral("%1%2").arg(key).arg(i), QVariant::fromValue(step * n)});
        }
    }
    return src;
}

// A4 portrait with 10 mm margins and 5 mm rows: 277 mm of body, 55 rows a page.
Report& simpleReport(Report& r) {
    // Defines one detail band and leaves the data source to the caller; returning the report lets
    // the call be chained. Tests add fields or callbacks to this band later through
    // bands(BandKind::Detail)[0].
    r.setDocumentName(QStringLiteral("test"));
    r.setPrintDate(QDate(2024, 1, 31));
    Band& d = r.addBand(BandKind::Detail);
    d.setHeight(5);
    d.addField(QStringLiteral("N"), {0, 0, 30, 5}).setPrefix(QStringLiteral("row "));
    return r;
}

}  // namespace

// A page is recognized by the label of its first row. With 55 rows a page, A of 30 leaves room for
// 25: B of 20 stays, while B of 30 moves whole to page 2 or, without keep-together, breaks before
// B26.
TEST(Paginator, KeepTogetherMovesAGroupThatDoesNotFitAndLetsALongerOneFlow) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, int>> groups;
        bool keepTogether;
        QStringList firstRowOfPages;
    };
    // A group of 70 rows cannot fit on any page. Kept together it still starts on a fresh page,
    // fills it with B1 to B55 and continues with B56; otherwise it starts right after the 10 rows
    // of A and page 2 begins at B46.
    const Case cases[] = {
        {"fits after the first", {{"A", 30}, {"B", 20}}, true, {"A1"}},
        {"moved whole", {{"A", 30}, {"B", 30}}, true, {"A1", "B1"}},
        {"split without keep-together", {{"A", 30}, {"B", 30}}, false, {"A1", "B26"}},
        {"longer than a page starts a page and flows", {{"A", 10}, {"B", 70}}, true, {"A1", "B1", "B56"}},
        {"longer than a page without keep-together", {{"A", 10}, {"B", 70}}, false, {"A1", "B46"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report r;
        simpleReport(r).setDataSource(rows(c.groups, Currency::fromUnits(1)));
        r.addGroup(QStringLiteral("g"), QStringLiteral("G")).setKeepTogether(c.keepTogether);
        const auto doc = r.render();
        // Stops here on a wrong page count, because the loop below uses the page number as an
        // index into the expected rows.
        ASSERT_EQ(doc->pageCount(), c.firstRowOfPages.size());
        for (int p = 0; p < doc->pageCount(); ++p) {
            EXPECT_EQ(withPrefix(pageTexts(*doc, p), QStringLiteral("row ")).value(0), c.firstRowOfPages[p]);
        }
    }
}

// Unlike keep-together, the minimum looks at the room left where the group starts and not at the
// group's length, so a group that has enough room may still break across pages.
TEST(Paginator, MinimumSpaceMovesAGroupOnlyWhenTooLittleIsLeft) {
    struct Case {
        const char* name;
        int premiers;
        double minimum;
        // In the first case five rows of B fit after the 50 of A, so page 2 opens with B6. In the
        // last, with no minimum, four fit after 51 and page 2 opens with B5.
        QStringList firstRowOfPages;
    };
    // 55 rows a page: after 50 rows 25 mm are left, after 51 rows 20 mm.
    const Case cases[] = {
        {"enough room: starts here and flows", 50, 20, {"A1", "B6"}},
        {"too little room: next page", 51, 25.4, {"A1", "B1"}},
        {"no minimum", 51, 0, {"A1", "B5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report r;
        simpleReport(r).setDataSource(rows({{"A", c.premiers}, {"B", 30}}, Currency::fromUnits(1)));
        r.addGroup(QStringLiteral("g"), QStringLiteral("G")).setMinimumSpace(c.minimum);
        const auto doc = r.render();
        ASSERT_EQ(doc->pageCount(), c.firstRowOfPages.size());
        for (int p = 0; p < doc->pageCount(); ++p) {
            EXPECT_EQ(withPrefix(pageTexts(*doc, p), QStringLiteral("row ")).value(0), c.firstRowOfPages[p]);
        }
    }
}

// Header and footer of 10 mm each leave 257 mm, or 51 rows a page. Page 1 holds the 23 rows of A,
// page 2 has B1 to B51, page 3 has B52 to B70, and the 50 rows of C do not fit in the 32 places
// left there.
TEST(Paginator, CarryForwardAndPageTotalsFollowTheRowsActuallyOnEachPage) {
    Report r;
    simpleReport(r);
    // 0.01 + 0.02 + ... : exact in ten-thousandths, not in binary floating point.
    // A fits page 1; B (longer than a page) starts page 2 and ends on page 3; C moves to page 4.
    r.setDataSource(rows({{"A", 23}, {"B", 70}, {"C", 50}}, Currency::fromRaw(101)));
    // Three sums over one column differ in when they restart: this one never does and begins at
    // 1000, the next restarts on each page and the third with each group.
    r.addSum(QStringLiteral("total"), QStringLiteral("A")).setInitialValue(Currency::fromUnits(1000));
    r.addSum(QStringLiteral("page"), QStringLiteral("A")).resetOnPage();
    // The group named here is added on the next line; names are resolved at render time, so this
    // order is allowed.
    r.addSum(QStringLiteral("group"), QStringLiteral("A")).resetOnGroup(QStringLiteral("g"));
    r.addGroup(QStringLiteral("g"), QStringLiteral("G")).setKeepTogether(true);
    // Adds the amount to the band created by simpleReport(), next to the row label.
    r.bands(BandKind::Detail)[0]
        ->addField(QStringLiteral("A"), {40, 0, 30, 5}, QStringLiteral("0.0000"))
        .setPrefix(QStringLiteral("amount "));
    Band& top = r.addBand(BandKind::PageHeader);
    top.setHeight(10);
    top.addVariable(QStringLiteral("total"), VariableView::CarriedIn, {0, 0, 40, 5}, QStringLiteral("0.0000"))
        .setPrefix(QStringLiteral("in "));
    top.addVariable(QStringLiteral("group"), VariableView::CarriedIn, {50, 0, 40, 5},
                    QStringLiteral("0.0000"))
        .setPrefix(QStringLiteral("group in "));
    // Carried-out amounts in the header are only known once the page is full.
    top.addVariable(QStringLiteral("total"), VariableView::CarriedOut, {100, 0, 40, 5},
                    QStringLiteral("0.0000"))
        .setPrefix(QStringLiteral("early out "));
    Band& bottom = r.addBand(BandKind::PageFooter);
    bottom.setHeight(10);
    bottom
        .addVariable(QStringLiteral("total"), VariableView::CarriedOut, {0, 0, 40, 5},
                     QStringLiteral("0.0000"))
        .setPrefix(QStringLiteral("out "));
    bottom
        .addVariable(QStringLiteral("page"), VariableView::Current, {50, 0, 40, 5}, QStringLiteral("0.0000"))
        .setPrefix(QStringLiteral("page "));
    bottom
        .addVariable(QStringLiteral("group"), VariableView::CarriedOut, {100, 0, 40, 5},
                     QStringLiteral("0.0000"))
        .setPrefix(QStringLiteral("group out "));

    const auto doc = r.render();
    ASSERT_EQ(doc->pageCount(), 4);
    const QStringList firstRows = {"A1", "B1", "B52", "C1"};
    // The expected totals are rebuilt from the amounts printed on the pages, so they follow the
    // rows wherever the paginator put them.
    Currency running = Currency::fromUnits(1000);
    // Empty before the first page. Any label starts with an empty string, so the carried-in check
    // on page 1 compares with groupRunning, which is still zero.
    QString group;
    Currency groupRunning;
    for (int p = 0; p < doc->pageCount(); ++p) {
        SCOPED_TRACE(p);
        const QStringList t = pageTexts(*doc, p);
        const QStringList labels = withPrefix(t, QStringLiteral("row "));
        const QStringList amounts = withPrefix(t, QStringLiteral("amount "));
        ASSERT_EQ(labels.size(), amounts.size());
        EXPECT_EQ(labels.value(0), firstRows[p]);
        // Checked before this page's rows are added: what comes in is what the previous pages
        // left, 1000 on the first one.
        EXPECT_EQ(amount(withPrefix(t, QStringLiteral("in ")).value(0)), running);
        // What a group brings in is what it had on the pages before, for a group already begun.
        EXPECT_EQ(amount(withPrefix(t, QStringLiteral("group in ")).value(0)),
                  labels.value(0).startsWith(group) ? groupRunning : Currency{});
        Currency onPage;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            // The group key is the first letter of the label, so the keys used in this test have
            // to be single letters.
            if (labels[i].left(1) != group) {
                group = labels[i].left(1);
                groupRunning = Currency{};
            }
            groupRunning += amount(amounts[i]);
            onPage += amount(amounts[i]);
        }
        // From here on running includes this page, as the carried-out amounts have to.
        running += onPage;
        EXPECT_EQ(amount(withPrefix(t, QStringLiteral("out ")).value(0)), running);
        // The header is printed above the rows, yet its carried-out amount has to equal the one in
        // the footer.
        EXPECT_EQ(amount(withPrefix(t, QStringLiteral("early out ")).value(0)), running);
        EXPECT_EQ(amount(withPrefix(t, QStringLiteral("page ")).value(0)), onPage);
        // A group that ends with its page carries nothing to the next one.
        const bool continues = p + 1 < doc->pageCount() && firstRows[p + 1].startsWith(group);
        // Pages 1 and 3 end with their group and show zero. Page 2 shows the sum of B1 to B51,
        // since B goes on. The last page has no successor to compare with and shows the full sum
        // of C.
        EXPECT_EQ(amount(withPrefix(t, QStringLiteral("group out ")).value(0)),
                  continues || p + 1 == doc->pageCount() ? groupRunning : Currency{});
    }
    // 143 rows of 0.0101 * n: 0.0101 * 143 * 144 / 2, plus the 1000 brought in.
    EXPECT_EQ(running, Currency::fromUnits(1000) + Currency::fromRaw(101) * (143 * 144 / 2));
}

// A needs two pages, B and C one each. The first group adds no blank page in front of it, so the
// document has four pages.
TEST(Paginator, NewPagePerGroupRestartsNumberingAndReprintsTheHeader) {
    Report r;
    simpleReport(r).setDataSource(rows({{"A", 80}, {"B", 10}, {"C", 3}}, Currency::fromUnits(1)));
    Group& g = r.addGroup(QStringLiteral("card"), QStringLiteral("G"));
    g.setNewPage(true);
    g.setResetPageNumbers(true);
    g.setReprintHeader(true);
    g.header().setHeight(6);
    g.header().addField(QStringLiteral("G"), {0, 0, 40, 5}).setPrefix(QStringLiteral("Compte "));
    g.header().addSystem(SystemValue::PageNumber, {100, 0, 20, 5}).setPrefix(QStringLiteral("PAGE : "));
    // With numbering restarted per group, the page count is that of the group and not of the
    // document, so page 1 of A already has to show the 2 that is known only once A is laid out.
    g.header().addSystem(SystemValue::PageCount, {120, 0, 20, 5}).setPrefix(QStringLiteral("/ "));

    const auto doc = r.render();
    // The first three texts of each page. The second row is the header reprinted where A
    // continues, with its page number moved on.
    const QStringList expected[] = {{"Compte A", "PAGE : 1", "/ 2"},
                                    {"Compte A", "PAGE : 2", "/ 2"},
                                    {"Compte B", "PAGE : 1", "/ 1"},
                                    {"Compte C", "PAGE : 1", "/ 1"}};
    ASSERT_EQ(doc->pageCount(), 4);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(pageTexts(*doc, p).mid(0, 3), expected[p]) << p;
        // Dropping the seven characters of "PAGE : " leaves the printed number, which has to match
        // the one stored in the page.
        EXPECT_EQ(doc->page(p).number, expected[p][1].mid(7).toInt());
    }
    // The header reprinted on page 2 of A takes room: 54 rows on page 1, the 26 left on page 2.
    EXPECT_EQ(withPrefix(pageTexts(*doc, 0), QStringLiteral("row ")).size(), 54);
    EXPECT_EQ(withPrefix(pageTexts(*doc, 1), QStringLiteral("row ")).size(), 26);
}

// The date is the same in each row, so what makes it print again can only be a new group or a new
// page.
TEST(Paginator, RepeatedValuesPrintAgainAfterAGroupBreakAndAtTheTopOfAPage) {
    auto src = std::make_unique<TableDataSource>(QStringList{"DATE", "ENTRY"});
    // Integer division gives rows in pairs: rows 0 and 1 belong to entry 0, rows 54 and 55 to
    // entry 27, and the 70 rows make 35 entries.
    for (int i = 0; i < 70; ++i) src->addRow({QDate(2024, 5, 2), i / 2});
    Report r;
    r.setDataSource(std::move(src));
    // The group prints nothing here; it is defined for its break, after which a suppressed value
    // is printed again.
    r.addGroup(QStringLiteral("entry"), QStringLiteral("ENTRY"));
    Band& d = r.addBand(BandKind::Detail);
    d.setHeight(5);
    d.addField(QStringLiteral("DATE"), {0, 0, 30, 5}, QStringLiteral("dd/mm/yyyy")).setSuppressRepeated(true);
    d.addField(QStringLiteral("ENTRY"), {40, 0, 30, 5}).setPrefix(QStringLiteral("e"));
    const auto doc = r.render();
    ASSERT_EQ(doc->pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        const QStringList t = pageTexts(*doc, p);
        // Every entry of two rows shows its date once; page 2 starts in the middle of entry 27.
        const int rowsOnPage = static_cast<int>(withPrefix(t, QStringLiteral("e")).size());
        const int dates = static_cast<int>(t.count(QStringLiteral("02/05/2024")));
        EXPECT_EQ(t.value(0), QStringLiteral("02/05/2024"));
        // Page 1 holds 55 rows: 27 full entries and the first row of entry 27, so 28 dates. Page 2
        // holds 15: one date for the rest of entry 27 and one for each of the 7 entries in the
        // other 14 rows, 8 in all.
        EXPECT_EQ(dates, p == 0 ? 28 : 1 + (rowsOnPage - 1) / 2) << p;
    }
}

// Prints the same column twice side by side, once in a box that may grow and once in a box that
// may not.
TEST(Paginator, MemoWrapsAndStretchesItsBandWhileAFixedOneKeepsItsHeight) {
    auto src = std::make_unique<TableDataSource>(QStringList{"TEXT"});
    const QString longText = QStringLiteral(
        "Reprise des soldes de l'exercice précédent pour les comptes de bilan, après contrôle de la balance "
        "d'entrée par l'agent comptable et visa de l'ordonnateur.");
    src->addRow({longText});
    src->addRow({QStringLiteral("court")});
    Report r;
    r.setDataSource(std::move(src));
    Band& d = r.addBand(BandKind::Detail);
    d.setHeight(5);
    auto& memo = d.add<FieldItem>(QStringLiteral("TEXT"), QRectF(0, 0, 40, 4));
    memo.setWordWrap(true);
    // Wrapping alone keeps the height of the box; stretching lets the box, and the band with it,
    // grow to hold the wrapped lines.
    memo.setStretch(true);
    memo.setFrame(Frame::all());
    auto& fixed = d.add<FieldItem>(QStringLiteral("TEXT"), QRectF(100, 0, 40, 4));
    fixed.setWordWrap(true);
    const auto doc = r.render();
    std::vector<const Element*> memoLines, fixedLines;
    for (const Element& e : doc->page(0).elements) {
        // The frame of the memo adds elements that are not texts, so they are skipped. The memo
        // starts at 10 mm and the fixed field at 110 mm, margin included, and 50 mm separates the
        // two.
        if (e.kind != Element::Kind::Text) continue;
        (e.rect.left() < 50 ? memoLines : fixedLines).push_back(&e);
    }
    // At least three lines of the long text, plus "court" from the second row.
    ASSERT_GE(memoLines.size(), 4u);
    QStringList words;
    // Stops before the last element, which belongs to the second row; its position below the
    // others is still checked here.
    for (size_t i = 0; i + 1 < memoLines.size(); ++i) {
        words << memoLines[i]->text;
        EXPECT_GT(memoLines[i + 1]->rect.top(), memoLines[i]->rect.top());
    }
    // Joining the lines with single spaces gives the text back, so wrapping loses no word and
    // drops just the space at each break.
    EXPECT_EQ(words.join(QLatin1Char(' ')), longText);
    // The second row starts below every line of the first.
    EXPECT_EQ(memoLines.back()->text, QStringLiteral("court"));
    // The small tolerance absorbs rounding in the positions.
    EXPECT_GE(memoLines.back()->rect.top(), memoLines[memoLines.size() - 2]->rect.bottom() - 1e-6);
    // The fixed memo shows the first line only (its height holds one), on both rows.
    ASSERT_EQ(fixedLines.size(), 2u);
    EXPECT_TRUE(longText.startsWith(fixedLines[0]->text));
}

// One sub-report definition is run for each master row with another data source: 3 lines for
// account 401, then 60 for 512, which do not fit on what is left of page 1.
TEST(Paginator, SubReportPrintsTheRowsOfEachMasterRowAcrossPages) {
    auto master = std::make_unique<TableDataSource>(QStringList{"ACCOUNT"});
    master->addRow({QStringLiteral("401")});
    master->addRow({QStringLiteral("512")});
    // Owns the detail sources. The child report is given plain pointers to them, so the map has to
    // outlive render().
    std::map<QString, std::unique_ptr<TableDataSource>> lines;
    for (const auto& [account, count] :
         {std::pair{QStringLiteral("401"), 3}, std::pair{QStringLiteral("512"), 60}}) {
        auto s = std::make_unique<TableDataSource>(QStringList{"LABEL", "AMOUNT"});
        for (int i = 1; i <= count; ++i)
            s->addRow({QStringLiteral("%1-%2").arg(account).arg(i),
                       QVariant::fromValue(Currency::fromRaw(12345 * i))});
        lines[account] = std::move(s);
    }
    Report r;
    r.setDataSource(std::move(master));
    Band& d = r.addBand(BandKind::Detail);
    d.setHeight(6);
    d.addField(QStringLiteral("ACCOUNT"), {0, 0, 30, 5}).setPrefix(QStringLiteral("Compte "));
    // The offset of 10 mm adds to the 10 mm margin, which gives the left edge of 20 mm checked at
    // the end.
    SubReportItem& sub = d.addSubReport(10);
    // Runs before the child is printed for a master row, and picks the source by the account of
    // that row. An account without an entry in the map would make at() throw.
    sub.setBeforeRun([&lines](Report& child, const RenderContext& m) {
        child.setDataSource(lines.at(m.text(QStringLiteral("ACCOUNT"))).get());
    });
    Report& child = sub.report();
    // The sum has to start afresh for each master row: the second total would otherwise include
    // the first.
    child.addSum(QStringLiteral("sum"), QStringLiteral("AMOUNT"));
    child.addBand(BandKind::ColumnHeader).addText(QStringLiteral("Libellé"), {0, 0, 30, 5});
    Band& cd = child.addBand(BandKind::Detail);
    cd.setHeight(5);
    cd.addField(QStringLiteral("LABEL"), {0, 0, 30, 5});
    child.addBand(BandKind::Summary)
        .addVariable(QStringLiteral("sum"), VariableView::Current, {0, 0, 40, 5})
        .setPrefix(QStringLiteral("Total "));

    const auto doc = r.render();
    ASSERT_EQ(doc->pageCount(), 2);
    const QStringList p1 = pageTexts(*doc, 0), p2 = pageTexts(*doc, 1);
    // 1.2345 * (1 + 2 + 3) is 7.407, printed as 7.41 in the default format.
    EXPECT_EQ(p1.mid(0, 6), (QStringList{"Compte 401", "Libellé", "401-1", "401-2", "401-3", "Total 7.41"}));
    EXPECT_EQ(p1.mid(6, 3), (QStringList{"Compte 512", "Libellé", "512-1"}));
    // The column header of the sub-report repeats where its rows continue.
    EXPECT_EQ(p2.value(0), QStringLiteral("Libellé"));
    EXPECT_EQ(p2.back(), QStringLiteral("Total 2259.14"));  // 1.2345 * (1 + ... + 60)
    // Keeps the row labels, three digits, a dash and a number, and leaves out headings and totals.
    const QStringList child0 = p1.filter(QRegularExpression(QStringLiteral("^\\d{3}-\\d+$")));
    const QStringList child1 = p2.filter(QRegularExpression(QStringLiteral("^\\d{3}-\\d+$")));
    // 3 + 60 rows over the two pages: the page break neither drops nor repeats a row.
    EXPECT_EQ(child0.size() + child1.size(), 63);
    // Sub-report items sit at the item's offset.
    for (const Element& e : doc->page(1).elements) {
        // Page 2 holds only the continued sub-report, so each of its texts starts at the same left
        // edge, the repeated heading and the total included.
        if (e.kind == Element::Kind::Text) {
            EXPECT_DOUBLE_EQ(e.rect.left(), 20.0);
        }
    }
}

// Two ways to limit a band to certain pages or rows: a fixed first-page flag, and a callback that
// decides each time the band is about to print.
TEST(Paginator, FirstPageOnlyBandsAndBandsHiddenByTheirCallback) {
    Report r;
    simpleReport(r).setDataSource(rows({{"A", 120}}, Currency::fromUnits(1)));
    Band& once = r.addBand(BandKind::PageHeader);
    once.setFirstPageOnly(true);
    once.addText(QStringLiteral("first page only"), {0, 0, 50, 5});
    Band& others = r.addBand(BandKind::PageHeader);
    // Sets the flag both ways, since the same band serves the following pages: hidden on page 1,
    // shown from page 2.
    others.setBeforePrint([](BandEvent& e) { e.band().setVisible(e.pageNumber() > 1); });
    others.addSystem(SystemValue::PageNumber, {0, 0, 50, 5}).setPrefix(QStringLiteral("continued "));
    // Every third row hidden.
    r.bands(BandKind::Detail)[0]->setBeforePrint([](BandEvent& e) { e.band().setVisible(e.row() % 3 != 2); });
    const auto doc = r.render();
    // Hidden rows take no room. If they did, 120 rows of 5 mm would need a third page.
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(pageTexts(*doc, 0).value(0), QStringLiteral("first page only"));
    EXPECT_EQ(pageTexts(*doc, 1).value(0), QStringLiteral("continued 2"));
    // Of 120 rows the callback hides 40.
    EXPECT_EQ(withPrefix(pageTexts(*doc, 0), QStringLiteral("row ")).size() +
                  withPrefix(pageTexts(*doc, 1), QStringLiteral("row ")).size(),
              80);
    EXPECT_EQ(pageTexts(*doc, 0).count(QStringLiteral("continued 1")), 0);
}

// Names are not checked while the report is defined but when it is rendered, and the error has to
// contain the unknown name so that the faulty definition can be found.
TEST(Paginator, DefinitionErrorsNameWhatIsMissing) {
    struct Case {
        const char* name;
        std::function<void(Report&)> define;
        QString expected;
    };
    const Case cases[] = {
        {"field",
         [](Report& r) {
             r.bands(BandKind::Detail)[0]->addField("MONTANT", {0, 0, 1, 1});
         },
         "MONTANT"},
        {"variable item",
         [](Report& r) {
             r.bands(BandKind::Detail)[0]->addVariable("cumul", VariableView::Current, {0, 0, 1, 1});
         },
         "cumul"},
        {"summed column", [](Report& r) { r.addSum("s", "DEBIT"); }, "DEBIT"},
        {"reset group", [](Report& r) { r.addSum("s", "A").resetOnGroup("compte"); }, "compte"},
        {"group key", [](Report& r) { r.addGroup("g", "CLASSE"); }, "CLASSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report r;
        simpleReport(r).setDataSource(rows({{"A", 2}}, Currency::fromUnits(1)));
        // Called outside the try block, because defining a bad name must not throw by itself.
        c.define(r);
        try {
            r.render();
            // Reached when render() accepts the definition, which has to fail the test.
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            // Only the missing name is compared, so the wording of the message stays free to
            // change.
            EXPECT_TRUE(e.message().contains(c.expected)) << e.message().toStdString();
        }
    }
}

// Without rows no detail prints, but there is still one page; the page count reads 1 and the sum
// prints as zero instead of being left blank.
TEST(Paginator, EmptyDataPrintsHeadersAndSummaryOnOnePage) {
    Report r;
    simpleReport(r).setDataSource(rows({}, Currency::fromUnits(1)));
    r.addSum(QStringLiteral("s"), QStringLiteral("A"));
    r.addBand(BandKind::PageHeader)
        .addSystem(SystemValue::PageCount, {0, 0, 20, 5})
        .setPrefix(QStringLiteral("of "));
    r.addBand(BandKind::Summary).addVariable(QStringLiteral("s"), VariableView::Current, {0, 0, 20, 5});
    const auto doc = r.render();
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(pageTexts(*doc, 0), (QStringList{"of 1", "0.00"}));
}

// Checks single pixels inside and just outside each shape. No data source is needed, as a title
// band prints without rows.
TEST(Paginator, PaintsBoxesLinesFramesAndImagesWhereTheyAre) {
    QImage blue(20, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    Report r;
    Band& b = r.addBand(BandKind::Title);
    b.addBox({0, 0, 50, 20}, 0).setFill(Qt::red);
    b.addImage(blue, {100, 0, 40, 40});  // keeps its 2:1 shape: 40 x 20 mm
    b.addLine({0, 30, 190, 30}, 2.0);
    auto& framed = b.addText(QStringLiteral("x"), {60, 40, 20, 10});
    framed.setFrame(Frame::all(2.0));
    framed.setBackground(Qt::green);
    // 254 dots per inch divided by 25.4 mm gives the scale that at() relies on; a change of
    // resolution has to be made in both places.
    const QImage page = r.render()->renderPage(0, 254);  // ten pixels per millimetre
    // Takes band coordinates in millimetres and adds the 10 mm margin: (25, 10) reads pixel (350,
    // 200).
    auto at = [&](double x, double y) {
        return page.pixelColor(qRound((x + 10) * 10), qRound((y + 10) * 10));
    };
    EXPECT_EQ(at(25, 10), QColor(Qt::red));
    EXPECT_EQ(at(55, 10), QColor(Qt::white));
    EXPECT_EQ(at(120, 10), QColor(Qt::blue));
    // The 40 x 20 mm image sits at the top of its box. Centred, it would reach down to 30 mm and
    // cover this point.
    EXPECT_EQ(at(120, 25), QColor(Qt::white));
    // The point lies on the axis of the line, which is 2 mm thick, so rounding to pixels cannot
    // miss it.
    EXPECT_EQ(at(95, 30), QColor(Qt::black));
    EXPECT_EQ(at(60, 45), QColor(Qt::black));  // left side of the frame
    // Inside the frame and away from the letter, so the background is what shows.
    EXPECT_EQ(at(75, 48), QColor(Qt::green));
}

// A fixed text its box does not hold whole is reported (the print, the page, the text, the room it
// needs and has) and marked in the page dump; a data field may be cut at its column. A title must fit
// with the room the screen's rounded font sizes take (5 %), not only on paper.
TEST(Paginator, FixedTextsTheirBoxesCutAreReportedWithTheRoomTheyNeedAndHave) {
    QFont bold(QStringLiteral("DejaVu Sans"), 8);
    bold.setBold(true);
    detail::TextMetrics metrics;
    // Boxes are sized from measured widths and heights, so the cases do not depend on fixed
    // millimetre values for the font.
    const double paper = metrics.width(QStringLiteral("CREDITEUR"), unhinted(bold));
    const double line = metrics.lineHeight(unhinted(bold));
    // The factors lie on either side of the 5 % reserve: 1.06 passes, 1.01 is reported although
    // the text would fit on paper. The case of the broken word has room for three lines, so width
    // is its only complaint, and it names the word and not the whole title.
    const struct {
        const char* what;
        const char* text;
        double width, height;
        bool wrap;
        Qt::Alignment align;
        // The %1 is replaced below by the room needed, computed from the same measurements.
        const char* cut;  // the "!! cut" line expected, empty when whole
    } cases[] = {
        {"room to spare", "CREDITEUR", paper * 1.06, 4, false, Qt::AlignLeft, ""},
        {"whole on paper only", "CREDITEUR", paper * 1.01, 4, false, Qt::AlignLeft, "« CREDITEUR » needs %1 mm of width"},
        {"centred and too narrow", "CREDITEUR", paper * 0.8, 4, false, Qt::AlignHCenter, "« CREDITEUR » needs %1 mm of width"},
        {"two lines in the room of two", "COMPTE\nCREDITEUR", paper * 1.06, line * 2 + 0.1, false, Qt::AlignLeft, ""},
        {"two lines in the room of one", "COMPTE\nCREDITEUR", paper * 1.06, line * 1.5, false, Qt::AlignLeft,
         "« COMPTE CREDITEUR » needs %1 mm of height"},
        {"wrapped on two lines", "COMPTE CREDITEUR", paper * 1.06, line * 2 + 0.1, true, Qt::AlignLeft, ""},
        {"a wrapped word broken inside", "COMPTE CREDITEUR", paper * 0.8, line * 3, true, Qt::AlignLeft,
         "« CREDITEUR » needs %1 mm of width"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Report r;
        r.setDocumentName(QStringLiteral("Journal general"));
        auto src = std::make_unique<TableDataSource>(QStringList{"N"});
        // The long values overflow their 20 mm column on purpose, to show that data fields are not
        // reported. With a 10 mm heading and rows of 5 mm, 53 rows fit on a page, so 70 rows make
        // two.
        for (int i = 0; i < 70; ++i) src->addRow({QStringLiteral("UNE VALEUR TROP LONGUE POUR SA COLONNE %1").arg(i)});
        r.setDataSource(std::move(src));
        Band& head = r.addBand(BandKind::ColumnHeader);
        auto& title = head.addText(QString::fromUtf8(c.text), QRectF(0, 0, c.width, c.height));
        title.setFont(bold);
        title.setWordWrap(c.wrap);
        title.setAlignment(c.align);
        head.setHeight(10);
        Band& d = r.addBand(BandKind::Detail);
        d.addField(QStringLiteral("N"), {0, 0, 20, 4});  // cut, as a data field may be
        d.setHeight(5);
        const auto doc = r.render();
        ASSERT_EQ(doc->pageCount(), 2);
        const QStringList cuts = doc->cutTexts();
        // An empty expectation means the title is whole: neither the list nor the dump may mention
        // a cut, and the checks below do not apply.
        if (!*c.cut) {
            EXPECT_EQ(cuts, QStringList());
            EXPECT_FALSE(doc->textDump().contains(QStringLiteral("!! cut")));
            continue;
        }
        const bool height = QString::fromUtf8(c.cut).contains(QStringLiteral("height"));
        // The height needed is two lines, as no height case has more; the width needed is the
        // measured width plus 5 %. Both numbers are rounded to one decimal, as in the report's own
        // message.
        const QString expected = QString::fromUtf8(c.cut).arg(QString::number(height ? line * 2 : paper * 1.05, 'f', 1)) +
                                 QStringLiteral(", has %1 mm").arg(QString::number(height ? c.height : c.width, 'f', 1));
        // Once a page: the title heads both.
        ASSERT_EQ(cuts.size(), 2) << cuts.join('\n').toStdString();
        // The list names document and page in front of the message, so a cut can be traced when
        // several prints are checked.
        EXPECT_EQ(cuts[0], QStringLiteral("« Journal general », page 1: !! cut: ") + expected);
        EXPECT_EQ(cuts[1], QStringLiteral("« Journal general », page 2: !! cut: ") + expected);
        // In the page dump the mark is a line of its own at the end. compareWithReference() looks
        // for this line and refuses to store such a dump as a reference.
        EXPECT_TRUE(doc->pageTextDump(1).endsWith(QStringLiteral("!! cut: ") + expected + QLatin1Char('\n')))
            << doc->pageTextDump(1).toStdString();
    }
}
