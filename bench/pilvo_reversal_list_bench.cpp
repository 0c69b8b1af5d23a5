// The printed list of 20 000 reversal orders (every tenth one rejected), laid out and written to PDF;
// the lines are those the reversal window hands to the list, built in memory. Each figure is the
// median of three runs. Run through scripts/bench (QT_QPA_PLATFORM=offscreen).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "pilvo/orders/order_documents.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::orders;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TListeOrdres liste;
    for (int o = 1; o <= 20000; ++o) {
        TListeOrdres::Ligne l;
        l.noBordereau = 1 + o / 200;
        l.noOrdre = o;
        l.service = QStringLiteral("S%1").arg(o % 12);
        l.compte = QString::number(6060 + o % 9);
        l.debiteur = QStringLiteral("FOURNISSEUR %1").arg(o % 300);
        l.montant = Currency::fromUnits(10 + o % 900);
        l.rejete = o % 10 == 0;
        if (!l.rejete) liste.total += l.montant;
        liste.lignes.push_back(l);
    }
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
        auto etat = CreerListeOrdres(liste, TFamilleOrdres::Reversement, QString(), p);
        const auto doc = etat->render();
        report::writePdf(*doc, dossier.filePath(QStringLiteral("reversements.pdf")));
        temps.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
        pages = doc->pageCount();
        std::printf("run %d: 20 000 reversal orders listed to PDF in %.3f s, %d pages\n", run, temps.back(), pages);
    }
    if (pages < 400) {
        std::fprintf(stderr, "pilvo_reversal_list_bench: %d pages, fewer than the orders need\n", pages);
        return 1;
    }
    std::sort(temps.begin(), temps.end());
    std::printf("TIME pilvo_reversal_list_pdf %.3f\n", temps[1]);
    return 0;
}
