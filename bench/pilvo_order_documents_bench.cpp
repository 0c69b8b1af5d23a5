// The printed documents of one revenue slip of 1 000 orders (one page each, then the slip's journal
// over its 1 000 lines), laid out and written to PDF; the rows are those the revenue module prepares,
// built in memory. Each figure is the median of three runs. Run through scripts/bench
// (QT_QPA_PLATFORM=offscreen).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "pilvo/orders/order_documents.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::orders;

namespace {

report::TableDataSource ordres() {
    report::TableDataSource t(QStringList{"COLUMN1", "COLUMN2", "COLUMN3", "COLUMN4", "COLUMN5", "COLUMN6", "COLUMN7",
                                          "COLUMN10", "COLUMN11", "COLUMN13", "COLUMN14", "COLUMN15", "COLUMN16",
                                          "COLUMN17", "COLUMN18"});
    for (int o = 1; o <= 1000; ++o)
        t.addRow({QStringLiteral("DEBITEUR %1").arg(o), QDate(2024, 3, 15), 12, o, QStringLiteral("S%1").arg(o / 40),
                  QString::number(7060 + o % 9), QVariant::fromValue(Currency::fromUnits(10 + o % 900)),
                  QStringLiteral("REF %1").arg(o), 1 + o % 3, QVariant::fromValue(Currency::fromUnits(1500)), 2,
                  QVariant::fromValue(Currency::fromUnits(250000)), 400, o % 7 == 0 ? QStringLiteral("X") : QStringLiteral("I"),
                  QStringLiteral("Participation")});
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const report::TableDataSource lignes = ordres();
    const report::TableDataSource vide(QStringList{"COLUMN1"});
    TParametresMandatement p;
    p.etablissement.code = QStringLiteral("0759998C");
    p.etablissement.nom = QStringLiteral("LYCEE DU BANC D'ESSAI");
    p.exercice = 2024;
    p.dateTravail = QDate(2024, 3, 15);
    QTemporaryDir dossier;
    std::vector<double> temps;
    int pages = 0;
    for (int run = 1; run <= 3; ++run) {
        QElapsedTimer t;
        t.start();
        // The closing sentence's order numbers are known before the layout: one layout serves the
        // page count and the output.
        const auto doc = MettreEnPageOrdres(TFamilleOrdres::Recette, lignes, vide, vide, nullptr, p, false, {});
        report::writePdf(*doc.document, dossier.filePath(QStringLiteral("recettes.pdf")));
        pages = doc.document->pageCount();
        temps.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
        std::printf("run %d: 1 000 revenue orders to PDF in %.3f s, %d pages\n", run, temps.back(), pages);
    }
    if (pages < 1000) {
        std::fprintf(stderr, "pilvo_order_documents_bench: %d pages, fewer than the orders need\n", pages);
        return 1;
    }
    std::printf("TIME pilvo_order_documents_pdf %.3f\n", bench::median(temps));
    return 0;
}
