// The printed mandating document of one slip of 1 000 mandates (three liquidation lines each, every
// tenth mandate with seven lines, so on two pages), with its slip journal: laid out and written to
// PDF. The rows are those the mandating module prepares, built in memory. Each figure is the median
// of three runs. Run through scripts/bench (QT_QPA_PLATFORM=offscreen).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "pilvo/expenses/mandating/mandate_documents.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor::pilvo::mandating;

using namespace qor;
using namespace qor::pilvo;

namespace {

// Builds 3,400 rows: 900 mandates of three lines and 100 of seven. The rows of a mandate follow
// one another, and the mandates come in rising order.
report::TableDataSource lignes() {
    // The rows below are filled by position, so these 27 names and the values given to addRow must
    // keep the same order and number.
    report::TableDataSource t(QStringList{
        "NO_BORDEREAU", "NO_MANDAT", "DATE_EDITION", "SERVICE_ID", "CODE", "INTITULE_SERVICE", "COMPTE_ID", "COMPTE",
        "INTITULE_COMPTE", "TIERS", "DOMICILIATION", "RIB", "FOURNISSEUR", "MONTANT", "NB_PIECES", "REFERENCE",
        "COMMENTAIRE", "TOTAL_REJETS", "TOTAL_ANTERIEURS", "ORIGINE", "NO_LIQUIDATION", "MODE_PAIEMENT", "SEPA", "BIC",
        "IBAN", "NO_FACTURE", "DEMATERIALISE"});
    // Runs on across the mandates, so each row has its own liquidation number, supplier and
    // invoice, from 1 to 3400.
    int liquidation = 0;
    for (int m = 1; m <= 1000; ++m) {
        const int n = m % 10 == 0 ? 7 : 3;
        for (int i = 0; i < n; ++i) {
            ++liquidation;
            // The integer division m / 40 groups the mandates by service: 1 to 39 on service 100,
            // 40 to 79 on 101, and mandate 1000 alone on 125. Each mandate has an account of its
            // own. The second line has a payee, the third is marked SEPA, and the amounts stay
            // between 10 and 909. Currency goes through QVariant::fromValue because QVariant has
            // no constructor for it.
            t.addRow({12, m, QDate(2024, 3, 15), 100 + m / 40, QStringLiteral("S%1").arg(m / 40),
                      QStringLiteral("Service %1").arg(m / 40), 6000 + m, QString::number(6000 + m),
                      QStringLiteral("Compte %1").arg(m), i == 1 ? QVariant(QStringLiteral("CABINET %1").arg(m)) : QVariant(),
                      QStringLiteral("BANQUE DE FRANCE"), QStringLiteral("30004008200001234567814"),
                      QStringLiteral("FOURNISSEUR %1").arg(liquidation),
                      QVariant::fromValue(Currency::fromUnits(10 + liquidation % 900)), 1 + i,
                      QStringLiteral("Facture %1").arg(liquidation), QStringLiteral("Commande de mars"),
                      QVariant::fromValue(Currency::fromUnits(1500)), QVariant::fromValue(Currency::fromUnits(250000)),
                      QStringLiteral("I"), liquidation, 1, i == 2 ? QStringLiteral("O") : QStringLiteral("N"),
                      QStringLiteral("BDFEFRPPCCT"), QStringLiteral("FR7630004008200001234567814"),
                      QStringLiteral("F%1").arg(liquidation), QStringLiteral("N")});
        }
    }
    return t;
}

}  // namespace

// Laying out text needs Qt's fonts, hence QGuiApplication rather than QCoreApplication.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Built once, before the timer, and shared by the three runs: the figures hold the layout and
    // the PDF only.
    const report::TableDataSource mandats = lignes();
    // A table with its column but no row.
    const report::TableDataSource vide(QStringList{"RUPTURE"});
    TParametresMandatement p;
    p.etablissement.code = QStringLiteral("0759998C");
    p.etablissement.nom = QStringLiteral("LYCEE DU BANC D'ESSAI");
    p.exercice = 2024;
    p.dateTravail = QDate(2024, 3, 15);
    // The first reading answers a constant, 100 and 3, in place of a database query, and the two
    // others are left empty; no connection is opened.
    TLecturesMandatement lectures{[](int, std::int64_t, std::int64_t) { return std::pair{Currency::fromUnits(100), 3}; },
                                  {}, {}};
    // Removed with its content when main ends. Each run writes over the same file name.
    QTemporaryDir dossier;
    std::vector<double> temps;
    int pages = 0;
    for (int run = 1; run <= 3; ++run) {
        QElapsedTimer t;
        t.start();
        // Layout and PDF writing are timed as one; the page count is read after the time is taken.
        const auto doc = MettreEnPageMandatement(mandats, vide, p, lectures, TTypeImpression::Ensemble, false);
        report::writePdf(*doc.document, dossier.filePath(QStringLiteral("mandatement.pdf")));
        temps.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
        pages = doc.document->pageCount();
        std::printf("run %d: 1 000 mandates (%d rows) to PDF in %.3f s, %d pages\n", run, mandats.rowCount(),
                    temps.back(), pages);
    }
    // The floor is 900 mandates on one page plus 100 on two, so 900 + 200 = 1100, before any
    // journal page. Returning here keeps the figure of an incomplete document from being printed.
    if (pages < 1100) {
        std::fprintf(stderr, "pilvo_mandate_print_bench: %d pages, fewer than the mandates need\n", pages);
        return 1;
    }
    std::printf("TIME pilvo_mandate_document_pdf %.3f\n", bench::median(temps));
    return 0;
}
