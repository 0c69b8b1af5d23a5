/*
 * Builds the sample journal that the report tests print and reads the printed result back for
 * comparison. Entries are generated by integer arithmetic, turned into table rows, and matched by
 * column name with the bands that buildJournal() defines; the caller still has to give the report
 * its data source and render it. The last two functions work on the output, one extracting text
 * from a PDF and the other comparing a text dump with a stored file. A test environment registered
 * during static initialization supplies the GUI application before the first test runs.
 */
#include "platform/report/tests/support_report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTextStream>

#include "platform/text/formats.h"

namespace qor::report::testing {

namespace {

// Fonts, painting and the PDF writer need a GUI application; tests run on the offscreen platform.
class GuiEnvironment : public ::testing::Environment {
  public:
    // An application that already exists is kept; app_ then stays null and TearDown() has nothing
    // to destroy.
    void SetUp() override {
        if (!QGuiApplication::instance()) {
            // Qt reads this variable when the application is constructed, so it has to be set
            // before the next statement. A platform chosen by the caller is written back
            // unchanged, which lets a test run on a real display.
            qputenv("QT_QPA_PLATFORM",
                    qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
        }
    }
    void TearDown() override { app_.reset(); }

  private:
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so these are
    // members and not locals of SetUp(). Being declared before app_, they are also destroyed after
    // it.
    int argc_ = 1;
    char name_[16] = "report_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

// GoogleTest takes ownership of the environment, so nothing here deletes it. The variable exists
// for the side effect of its initializer.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace

// The same count gives the same lines on any run, which stored dumps depend on. Zero entries give
// an empty vector. Entry 1 has four counterparts, so it yields five lines: 401100 debited with the
// total, then four credits.
std::vector<JournalLine> journalLines(int entries) {
    std::vector<JournalLine> out;
    static const char* const accounts[] = {"512000", "401100", "411000", "606300", "445660", "707000"};
    static const char* const labels[] = {"Banque",      "Fournisseurs",   "Clients",
                                         "Fournitures", "TVA déductible", "Ventes de produits"};
    for (int e = 1; e <= entries; ++e) {
        // Integer division groups entries by date: 1 to 4 fall on 2 January 2024, 5 to 9 on 3
        // January.
        const QDate date = QDate(2024, 1, 2).addDays(e / 5);
        // The count cycles through 4, 3, 2, 1 for entries 1, 2, 3, 4 and then starts again.
        const int counterparts = 1 + (e * 7) % 4;
        // Entries whose number is a multiple of three list their debits first as counterparts and
        // end with one credit for the total.
        const bool debitFirst = e % 3 != 0;
        Currency total;
        std::vector<Currency> parts;
        for (int k = 0; k < counterparts; ++k) {
            // Amounts with cents that do not add up exactly in binary floating point.
            const Currency part = Currency::fromRaw((e * 1237 + k * 9181) % 250000 * 100 + 1000);
            parts.push_back(part);
            // Summing the very parts that are printed keeps debit equal to credit. Raw units are
            // ten-thousandths: the first two parts of entry 1 are 124700 and 1042800, that is
            // 12.47 and 104.28.
            total += part;
        }
        int line = 1;
        // Lines are numbered from 1 within the entry, in the order of the calls. The calls below
        // pass exactly one of debit and credit; the other stays empty, and the bands use that to
        // choose the account column.
        auto add = [&](int account, std::optional<Currency> debit, std::optional<Currency> credit) {
            JournalLine l;
            l.date = date;
            l.entry = e;
            l.line = line++;
            l.account = QString::fromLatin1(accounts[account]);
            l.label = QString::fromUtf8(labels[account]);
            l.reference = QStringLiteral("REF %1").arg(e, 4, 10, QLatin1Char('0'));
            l.debit = debit;
            l.credit = credit;
            out.push_back(l);
        };
        // Counterparts take the accounts after the main one, wrapping at six. With at most four of
        // them, offsets 1 to 4 never come back to the main account or repeat one. Entry 5 uses
        // index 5, then 0, 1, 2, 3.
        const int main = e % 6;
        if (debitFirst) {
            add(main, total, std::nullopt);
            for (int k = 0; k < counterparts; ++k)
                add((main + 1 + k) % 6, std::nullopt, parts[static_cast<size_t>(k)]);
        } else {
            for (int k = 0; k < counterparts; ++k)
                add((main + 1 + k) % 6, parts[static_cast<size_t>(k)], std::nullopt);
            add(main, std::nullopt, total);
        }
    }
    return out;
}

// A missing debit or credit becomes an invalid QVariant, a null and not a zero, because
// buildJournal() tests for null.
std::unique_ptr<TableDataSource> journalSource(const std::vector<JournalLine>& lines) {
    // Values are added by position, so this list and the row below must keep the same order. The
    // names are those the bands and sums of buildJournal() refer to.
    auto src = std::make_unique<TableDataSource>(QStringList{"date_J", "NUMERO_ECRITURE", "NUMERO_LIGNE",
                                                             "numero_compte", "LIBELLE", "REFERENCE", "DEBIT",
                                                             "CREDIT"});
    for (const JournalLine& l : lines) {
        src->addRow({QVariant(l.date), QVariant(l.entry), QVariant(l.line), QVariant(l.account),
                     QVariant(l.label), QVariant(l.reference),
                     l.debit ? QVariant::fromValue(*l.debit) : QVariant(),
                     l.credit ? QVariant::fromValue(*l.credit) : QVariant()});
    }
    return src;
}

// Positions are in millimetres inside the margins; the full width is 190.
void buildJournal(Report& r, Currency carried) {
    r.setTitle(QStringLiteral("Aperçu avant impression du journal des valeurs générales"));
    r.setDocumentName(QStringLiteral("Journal general valeurs generales"));
    // A fixed date keeps the "Le " text independent of the day the tests run.
    r.setPrintDate(QDate(2024, 3, 15));
    NumberFormat nf;
    nf.thousandsSeparator = QLatin1Char(' ');
    r.setNumberFormat(nf);
    // Text widths, and with them what fits in each box, depend on this font, so changing it can
    // change stored dumps.
    r.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    const QString mask = QStringLiteral("#,##0.00");

    // Both sums start from the carried amount, so carried-in, carried-out and final totals include
    // it. As the entries balance, the two columns stay equal at the end of an entry.
    r.addSum(QStringLiteral("debit"), QStringLiteral("DEBIT")).setInitialValue(carried);
    r.addSum(QStringLiteral("credit"), QStringLiteral("CREDIT")).setInitialValue(carried);

    Band& header = r.addBand(BandKind::PageHeader);
    header.setHeight(24);
    header.addText(QStringLiteral("Académie : Académie de Lyon"), {0, 0, 100, 4});
    header.addText(QStringLiteral("Exercice 2024"), {150, 0, 40, 4}).setAlignment(Qt::AlignRight);
    header.addText(QStringLiteral("ETABLISSEMENT :"), {0, 5, 30, 4});
    header.addText(QStringLiteral("0691234A LYCEE DU PARC LYON"), {30, 5, 100, 4});
    header.addText(QStringLiteral("Page n°"), {150, 5, 20, 4});
    header.addSystem(SystemValue::PageNumber, {170, 5, 20, 4}).setAlignment(Qt::AlignRight);
    header.addSystem(SystemValue::PrintDate, {150, 10, 40, 4}).setPrefix(QStringLiteral("Le "));
    auto& title =
        header.addText(QStringLiteral("JOURNAL GENERAL DES VALEURS GENERALES N°  7"), {0, 15, 190, 5});
    title.setAlignment(Qt::AlignHCenter);
    title.setBold(true);
    header.addLine({0, 23, 190, 23}, 0.3);

    Band& columns = r.addBand(BandKind::ColumnHeader);
    columns.setHeight(8);
    // The columns tile the width without gaps, from 0 to 154 + 36 = 190. The detail, carry and
    // footer bands repeat these positions as literals, so a column moved here has to be moved
    // there too.
    const struct {
        const char* top;
        const char* bottom;
        double x, w;
    } heads[] = {{"DATE", "", 0, 16},
                 {"NUMERO", "", 16, 12},
                 {"COMPTE", "DEBITEUR", 28, 16},
                 {"COMPTE", "CREDITEUR", 44, 16},
                 {"INTITULE", "", 60, 36},
                 {"REFERENCE", "", 96, 22},
                 {"MONTANT", "DEBITE", 118, 36},
                 {"MONTANT", "CREDITE", 154, 36}};
    for (const auto& h : heads) {
        columns.addText(QString::fromUtf8(h.top), {h.x, 0, h.w, 4}).setAlignment(Qt::AlignHCenter);
        // Headings of one line have an empty second string and get no second item.
        if (*h.bottom)
            columns.addText(QString::fromUtf8(h.bottom), {h.x, 4, h.w, 4}).setAlignment(Qt::AlignHCenter);
    }

    Band& opening = r.addBand(BandKind::ColumnHeader);
    opening.setFirstPageOnly(true);
    opening.setHeight(5);
    opening.addText(QStringLiteral("REPORT DEBIT"), {60, 0, 36, 4});
    // The amount is captured by value because the function runs at render time, after
    // buildJournal() has returned.
    opening
        .addComputed([carried](const RenderContext&) { return ComputedValue{carried}; }, {118, 0, 36, 4},
                     mask)
        .setAlignment(Qt::AlignRight);
    opening.addText(QStringLiteral("REPORT CREDIT"), {96, 0, 22, 4});
    opening
        .addComputed([carried](const RenderContext&) { return ComputedValue{carried}; }, {154, 0, 36, 4},
                     mask)
        .setAlignment(Qt::AlignRight);

    Band& broughtForward = r.addBand(BandKind::ColumnHeader);
    broughtForward.setHeight(5);
    // Complements the opening band: the page index counts from 0, so this one is hidden on the
    // first page and shown on the rest. The flag is set in both directions because the same band
    // is used again on each page.
    broughtForward.setBeforePrint([](BandEvent& e) { e.band().setVisible(e.pageIndex() > 0); });
    broughtForward.addText(QStringLiteral("Report"), {60, 0, 36, 4});
    broughtForward.addVariable(QStringLiteral("debit"), VariableView::CarriedIn, {118, 0, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);
    broughtForward.addVariable(QStringLiteral("credit"), VariableView::CarriedIn, {154, 0, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);

    Group& entry = r.addGroup(QStringLiteral("entry"), QStringLiteral("NUMERO_ECRITURE"));
    entry.setKeepTogether(true);
    // The header holds no item; its 1 mm only separates one entry from the next.
    entry.header().setHeight(1);

    Band& detail = r.addBand(BandKind::Detail);
    detail.setHeight(4.5);
    auto& date = detail.addField(QStringLiteral("date_J"), {0, 0, 16, 4}, QStringLiteral("dd/mm/yyyy"));
    // The date is printed on the first line of an entry and again at the top of a page, not on
    // each line.
    date.setSuppressRepeated(true);
    // Joins entry and line number, for example "12.3" for the third line of entry 12.
    detail.addComputed(
        [](const RenderContext& c) {
            return ComputedValue{c.text(QStringLiteral("NUMERO_ECRITURE")) + QLatin1Char('.') +
                                 c.text(QStringLiteral("NUMERO_LIGNE"))};
        },
        {16, 0, 12, 4});
    // This item and the next split one account column in two: a line with a debit shows its
    // account here, a line with a credit shows it in the next column.
    detail.addComputed(
        [](const RenderContext& c) {
            return ComputedValue{c.isNull(QStringLiteral("DEBIT")) ? QString()
                                                                   : c.text(QStringLiteral("numero_compte"))};
        },
        {28, 0, 16, 4});
    detail.addComputed(
        [](const RenderContext& c) {
            return ComputedValue{
                c.isNull(QStringLiteral("CREDIT")) ? QString() : c.text(QStringLiteral("numero_compte"))};
        },
        {44, 0, 16, 4});
    detail.addField(QStringLiteral("LIBELLE"), {60, 0, 36, 4});
    detail.addField(QStringLiteral("REFERENCE"), {96, 0, 22, 4});
    detail.addField(QStringLiteral("DEBIT"), {118, 0, 36, 4}, mask).setAlignment(Qt::AlignRight);
    detail.addField(QStringLiteral("CREDIT"), {154, 0, 36, 4}, mask).setAlignment(Qt::AlignRight);

    Band& footer = r.addBand(BandKind::PageFooter);
    footer.setHeight(8);
    // On the last page the summary gives the totals, so nothing is carried over and the footer is
    // hidden.
    footer.setBeforePrint([](BandEvent& e) { e.band().setVisible(!e.isLastPage()); });
    footer.addLine({0, 1, 190, 1}, 0.3);
    footer.addText(QStringLiteral("A reporter"), {60, 2, 36, 4});
    // The amount printed here is the one the "Report" band shows at the top of the following page.
    footer.addVariable(QStringLiteral("debit"), VariableView::CarriedOut, {118, 2, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);
    footer.addVariable(QStringLiteral("credit"), VariableView::CarriedOut, {154, 2, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);

    Band& summary = r.addBand(BandKind::Summary);
    summary.setHeight(6);
    summary.addLine({118, 0.5, 190, 0.5}, 0.3);
    summary.addText(QStringLiteral("TOTAL DEBIT"), {60, 1, 30, 4}).setBold(true);
    summary.addVariable(QStringLiteral("debit"), VariableView::Current, {118, 1, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);
    summary.addText(QStringLiteral("TOTAL CREDIT"), {90, 1, 28, 4}).setBold(true);
    summary.addVariable(QStringLiteral("credit"), VariableView::Current, {154, 1, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);
}

// Needs pdftotext on the search path. A failure to start, a run longer than 60 seconds or a
// non-zero exit code records a test failure and returns an empty list, so the caller goes on
// running.
QStringList pdfPages(const QString& pdfPath) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one empty. Trailing blank pieces are dropped below, and a blank last page of the report goes
    // with them.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QString compareWithReference(const QString& name, const QString& dump) {
    const QByteArray root = qgetenv("QOR_SOURCE_DIR");
    if (root.isEmpty()) return QStringLiteral("QOR_SOURCE_DIR is not set (ctest sets it)");
    const QString path = QString::fromLocal8Bit(root) + QStringLiteral("/platform/report/tests/data/") +
                         name + QStringLiteral(".txt");
    // In this mode nothing is compared: the dump becomes the reference and the empty result counts
    // as agreement.
    if (qgetenv("QOR_UPDATE_REFERENCES") == "1") {
        // A cut title is mended, not pinned.
        if (dump.contains(QStringLiteral("\n!! cut: "))) return QStringLiteral("not rewritten, a title is cut: ") + path;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write ") + path;
        out.write(dump.toUtf8());
        return {};
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        return QStringLiteral("no reference %1 (run with QOR_UPDATE_REFERENCES=1 to create it)").arg(path);
    }
    // Empty lines are kept by the split, so a blank line or a final line break present on one side
    // alone is a difference.
    const QStringList expected = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = dump.split(QLatin1Char('\n'));
    // Runs to the longer of the two; the shorter one reads as "<end>" past its last line, so
    // missing and extra lines are reported too.
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("<end>");
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("<end>");
        if (e != a) {
            // Both texts are inserted last and in a single call, so a sequence such as %1 inside
            // them is not taken for a placeholder.
            return QStringLiteral("%1 line %2:\n  expected: %3\n  actual:   %4")
                .arg(path)
                .arg(i + 1)
                .arg(e, a);
        }
    }
    return {};
}

}  // namespace qor::report::testing
