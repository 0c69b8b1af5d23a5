#pragma once
// Shared fixtures of the report engine's tests: a Qt GUI application for fonts and painting,
// a journal-like report over generated entries, pdftotext, and reference dumps.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

#include "db/testing/printers.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

// Readable values in test failures.
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace qor::report::testing {

struct JournalLine {
    QDate date;
    int entry = 0;
    int line = 0;
    QString account;
    QString label;
    QString reference;
    std::optional<Currency> debit;
    std::optional<Currency> credit;
};

// `entries` balanced entries of 1 to 4 counterpart lines each, deterministic.
std::vector<JournalLine> journalLines(int entries);
std::unique_ptr<TableDataSource> journalSource(const std::vector<JournalLine>& lines);

// A printed journal: page header ("Académie : ", "Exercice ", "ETABLISSEMENT :", "Page n°", "Le "),
// a carry-forward band on the first page only ("REPORT DEBIT"/"REPORT CREDIT" = `carried`), a
// "Report" band on the other pages with the amounts brought forward, one keep-together group per
// entry, a page footer "A reporter" with the amounts carried to the next page, and a summary
// "TOTAL DEBIT"/"TOTAL CREDIT".
void buildJournal(Report& report, Currency carried);

// `pdftotext -layout` of a PDF, one string per page.
QStringList pdfPages(const QString& pdfPath);

// Compares a text dump with tests/data/<name>.txt; QOR_UPDATE_REFERENCES=1 rewrites the reference.
// Returns an empty string when they agree, else a description of the first difference.
QString compareWithReference(const QString& name, const QString& dump);

}  // namespace qor::report::testing
