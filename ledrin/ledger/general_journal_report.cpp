/*
 * Builds the printable journal as a banded report: page heading, column titles, a carry-forward
 * block, one detail row per dataset line and a closing total. The caller supplies an open dataset
 * and two amounts already worked out; no line is summed here. The cells that depend on a row are
 * lambdas run later, while the report renders, and they read the dataset through the render
 * context. What those lambdas need besides the row is captured by value, since this function has
 * returned by then.
 */
#include "ledrin/ledger/general_journal_report.h"

#include "framework/globals.h"
#include "platform/db/statement.h"
#include "platform/report/dataset_source.h"

#include <utility>

namespace qor::ledrin::ledger {

namespace {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

// True on the first line of an entry: the date and the entry number print there only.
bool premiereLigneEcriture(const RenderContext& c) {
    // Row 0 has no row before it, so it must return before the comparison below reads row - 1.
    if (c.row() <= 0) return true;
    const report::DataSource* s = c.source();
    const int col = s->columnIndex(QStringLiteral("numero_ecriture"));
    // Works because the lines of one entry follow each other. With entry numbers 12, 12, 13 the
    // results are true, false, true; unsorted lines would print the number again at each switch.
    return s->value(c.row() - 1, col) != s->value(c.row(), col);
}

}  // namespace

std::unique_ptr<report::Report> CreerEtatJournal(db::Dataset& lignes, QChar valeurs, int numeroJournal,
                                                 Currency report, Currency total, const TEntetePage& entete) {
    // A kind other than 'G' takes the inactive-values title, document name and heading.
    const bool generales = valeurs == QLatin1Char('G');
    auto r = std::make_unique<report::Report>();
    r->setTitle(generales ? QStringLiteral("Aperçu avant impression du journal des valeurs générales")
                          : QStringLiteral("Aperçu avant impression du journal des valeurs inactives"));
    r->setDocumentName(generales ? QStringLiteral("Journal general valeurs generales")
                                 : QStringLiteral("Journal general valeurs inactives"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    const QString masque = MasqueMontantEdition();

    // Column positions (mm) of the eight columns, left to right: each two-line title reads whole, on
    // screen as on paper.
    constexpr double x[] = {0, 18, 34, 53, 72, 115, 145, 167, 190};
    // Nine edges make eight columns, so i runs from 0 to 7. Column 4, for example, starts at 72
    // and is 115 - 72 = 43 mm wide. Moving an edge resizes both neighbours in the titles, the
    // lines and the totals alike.
    auto colonne = [&](int i, double y, double h) { return QRectF(x[i], y, x[i + 1] - x[i], h); };

    AjouterEntetePage(*r, entete,
                      (generales ? QStringLiteral("JOURNAL GENERAL DES VALEURS GENERALES N°  ")
                                 : QStringLiteral("JOURNAL GENERAL DES VALEURS INACTIVES N°  ")) +
                          QString::number(numeroJournal));

    Band& titres = r->addBand(BandKind::ColumnHeader);
    const QStringList hautes{QStringLiteral("DATE"),     QStringLiteral("NUMERO"),
                             QStringLiteral("COMPTE"),   QStringLiteral("COMPTE"),
                             QStringLiteral("INTITULE"), QStringLiteral("REFERENCE"),
                             QStringLiteral("MONTANT"),  QStringLiteral("MONTANT")};
    const QStringList basses{QString(), QString(), QStringLiteral("DEBITEUR"), QStringLiteral("CREDITEUR"),
                             QString(), QString(), QStringLiteral("DEBITE"),   QStringLiteral("CREDITE")};
    for (int i = 0; i < 8; ++i) {
        titres.addText(hautes[i], colonne(i, 0, 4)).setBold(true);
        // A title without a second line has an empty entry here, which keeps both lists at eight
        // items and index i on the same column in each.
        if (!basses[i].isEmpty()) titres.addText(basses[i], colonne(i, 4, 4)).setBold(true);
    }
    titres.addLine(QLineF(0, 9, 190, 9));
    titres.setHeight(10);

    // The carry-forward of the earlier journals, once, above the first line.
    Band& bandeReport = r->addBand(BandKind::ColumnHeader);
    // A column header band would otherwise come back with the titles on later pages.
    bandeReport.setFirstPageOnly(true);
    bandeReport.addText(QStringLiteral("REPORT DEBIT"), QRectF(x[4], 0, 40, 4)).setBold(true);
    // The same amount goes to the debit and the credit side. The credit figure sits 5 mm lower,
    // level with its own label.
    bandeReport
        .addComputed([report](const RenderContext&) { return ComputedValue{report}; }, colonne(6, 0, 4),
                     masque)
        .setAlignment(Qt::AlignRight);
    bandeReport.addText(QStringLiteral("REPORT CREDIT"), QRectF(x[4], 5, 40, 4)).setBold(true);
    bandeReport
        .addComputed([report](const RenderContext&) { return ComputedValue{report}; }, colonne(7, 5, 4),
                     masque)
        .setAlignment(Qt::AlignRight);
    bandeReport.setHeight(10);

    Band& ligne = r->addBand(BandKind::Detail);
    // The lambda keeps its own copy of entete, because the reference received may be gone when the
    // rows are rendered.
    ligne.addComputed(
        [entete](const RenderContext& c) {
            return premiereLigneEcriture(c)
                       ? ComputedValue{entete.Date(c.value(QStringLiteral("date_J")).toDate())}
                       : ComputedValue{QString()};
        },
        colonne(0, 0, 4));
    // The line number is always printed, the entry number on the first line only: entry 12 with
    // two lines gives "12.1" then ".2".
    ligne.addComputed(
        [](const RenderContext& c) {
            const QString numero =
                premiereLigneEcriture(c) ? c.text(QStringLiteral("numero_ecriture")) : QString();
            return ComputedValue{numero + QLatin1Char('.') + c.text(QStringLiteral("numero_ligne"))};
        },
        colonne(1, 0, 4));
    // The amounts decide which account column is filled: a non-zero debit, even a negative one,
    // puts the account number under the debited account, and a zero debit leaves the cell blank.
    // The next cell applies the same test to the credit.
    ligne.addComputed(
        [](const RenderContext& c) {
            return ComputedValue{c.currency(QStringLiteral("debit")) != Currency()
                                     ? c.text(QStringLiteral("numero_compte"))
                                     : QString()};
        },
        colonne(2, 0, 4));
    ligne.addComputed(
        [](const RenderContext& c) {
            return ComputedValue{c.currency(QStringLiteral("credit")) != Currency()
                                     ? c.text(QStringLiteral("numero_compte"))
                                     : QString()};
        },
        colonne(3, 0, 4));
    // A long label or reference wraps and the line grows: nothing printed is cut.
    for (const auto& [champ, i] : {std::pair{QStringLiteral("libelle"), 4}, std::pair{QStringLiteral("reference"), 5}}) {
        auto& texte = ligne.addField(champ, colonne(i, 0, 4));
        texte.setWordWrap(true);
        texte.setStretch(true);
    }
    ligne.addField(QStringLiteral("debit"), colonne(6, 0, 4), masque).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("credit"), colonne(7, 0, 4), masque).setAlignment(Qt::AlignRight);
    ligne.setHeight(4.5);

    Band& fin = r->addBand(BandKind::Summary);
    // Fixed when the report is built: a carry-forward of 1000.00 and a journal total of 250.00
    // print 1250.00 on both the debit and the credit line.
    const Currency cumul = report + total;
    fin.addLine(QLineF(0, 0.5, 190, 0.5));
    fin.addText(QStringLiteral("TOTAL DEBIT"), QRectF(x[4], 2, 40, 4)).setBold(true);
    fin.addComputed([cumul](const RenderContext&) { return ComputedValue{cumul}; }, colonne(6, 2, 4), masque)
        .setAlignment(Qt::AlignRight);
    fin.addText(QStringLiteral("TOTAL CREDIT"), QRectF(x[4], 7, 40, 4)).setBold(true);
    fin.addComputed([cumul](const RenderContext&) { return ComputedValue{cumul}; }, colonne(7, 7, 4), masque)
        .setAlignment(Qt::AlignRight);
    fin.setHeight(12);
    return r;
}

}  // namespace qor::ledrin::ledger
