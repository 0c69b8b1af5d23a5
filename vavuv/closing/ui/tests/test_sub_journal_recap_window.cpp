// "Historique des journaux divisionnaires récapitulatifs" as the régisseur uses it: a tab per side,
// "Dépenses" first; the latest period chosen on opening and on each tab; the root's, a period's and
// a day's lists with their columns and totals; "Rééditer" only on a period, printing it; a refresh
// keeping the day chosen, and on the root choosing the latest period; no period chosen to print
// again told so (616); the reprint's preview shows its pages once and printing it makes two copies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "framework/globals.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/closing/tests/support_releves.h"
#include "vavuv/closing/ui/sub_journal_recap_window.h"
#include "vavuv/closing/ui/tests/support_fenetres.h"

using namespace releves_test;

namespace {

class FenetreRecap : public FenetresDe<Releves> {
  protected:
    // The visible columns' texts, row by row.
    static QStringList lignes(const QTableWidget* g) {
        QStringList r;
        for (int i = 0; i < g->rowCount(); ++i) {
            QStringList l;
            for (int c = 0; c < g->columnCount(); ++c)
                if (!g->isColumnHidden(c)) l << (g->item(i, c) ? g->item(i, c)->text() : QString());
            r << l.join(QLatin1Char('|'));
        }
        return r;
    }
};

TEST_F(FenetreRecap, EachSidesPeriodsTheirDaysAndTheReprintOfAPeriod) {
    ASSERT_EQ(regie().typeHabilitation, 2);
    TfrmVisuHistoJourDivRecap w;
    QStringList imprimes;
    w.SetApercu([&](qor::report::Report& r) { imprimes << depenses_test::TexteDuPdf(r).simplified(); });
    ASSERT_EQ(w.pcDocument->count(), 2);
    EXPECT_EQ(w.pcDocument->tabText(0), QString::fromUtf8("Dépenses"));
    EXPECT_EQ(w.Cote(), cpAvances);
    // The latest period is chosen: the advances' period 1 with its one day.
    ASSERT_NE(w.tvMaitre->currentItem(), nullptr);
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("1 du 10/06/2018"));
    const QString jour1 = w.tvMaitre->currentItem()->child(0)->text(0);
    EXPECT_TRUE(jour1.startsWith(QString::fromUtf8("Journée 1 du "))) << jour1.toStdString();
    const QString date1 = jour1.section(QLatin1Char(' '), 3);
    EXPECT_EQ(w.lbTitre->text(), QString::fromUtf8("Journal divisionnaire récapitulatif 1 du 10/06/2018"));
    EXPECT_EQ(lignes(w.grDetail), QStringList{QString::fromUtf8("Journée n°1 du ") + date1 + QLatin1Char('|') + qor::MontantToStr(M("15"))});
    EXPECT_EQ(w.lbTotal->text(), qor::MontantToStr(M("15")));
    ASSERT_TRUE(w.btReediter->isEnabled());
    w.Reediter();
    ASSERT_EQ(imprimes.size(), 1);
    EXPECT_TRUE(imprimes[0].contains(QString::fromUtf8("JOURNAL DIVISIONNAIRE RECAPITULATIF DES DEPENSES N°1")));

    // The receipts: period 2 chosen; the root lists both periods.
    w.ChoisirCote(cpRecettes);
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("2 du 14/06/2018"));
    QTreeWidgetItem* racine = w.tvMaitre->topLevelItem(0);
    EXPECT_EQ(racine->text(0), QStringLiteral("Global"));
    ASSERT_EQ(racine->childCount(), 2);
    w.tvMaitre->setCurrentItem(racine);
    EXPECT_EQ(w.lbTitre->text(), QString::fromUtf8("Journaux divisionnaires récapitulatifs"));
    EXPECT_EQ(lignes(w.grDetail), (QStringList{QStringLiteral("2|14/06/2018|") + qor::MontantToStr(M("7")),
                                               QStringLiteral("1|10/06/2018|") + qor::MontantToStr(M("35.50"))}));
    EXPECT_EQ(w.lbTotal->text(), qor::MontantToStr(M("42.50")));
    EXPECT_FALSE(w.btReediter->isEnabled());
    // Refreshing on the root chooses the latest period again.
    w.Actualiser();
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("2 du 14/06/2018"));
    racine = w.tvMaitre->topLevelItem(0);
    // A day: its amount only, no reprint; a refresh keeps it.
    QTreeWidgetItem* jour = racine->child(1)->child(0);
    w.tvMaitre->setCurrentItem(jour);
    EXPECT_EQ(w.lbTitre->text(), QString::fromUtf8("Journée n°1 du ") + date1);
    EXPECT_EQ(lignes(w.grDetail), QStringList{qor::MontantToStr(M("35.50"))});
    EXPECT_FALSE(w.btReediter->isEnabled());
    w.Actualiser();
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QString::fromUtf8("Journée 1 du ") + date1);
    // Period 1 of the receipts printed again from its day list.
    w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(0)->child(1));
    ASSERT_TRUE(w.btReediter->isEnabled());
    w.Reediter();
    ASSERT_EQ(imprimes.size(), 2);
    EXPECT_TRUE(imprimes[1].contains(QString::fromUtf8("JOURNAL DIVISIONNAIRE RECAPITULATIF DES RECETTES N°1")));
    EXPECT_TRUE(imprimes[1].contains(QStringLiteral("DIVERS Divers ") + qor::MontantToStr(M("5"))));
    // No row of the list chosen: the period is not found (616), nothing printed.
    w.grDetail->setCurrentCell(-1, -1);
    boite.Clear();
    w.Reediter();
    EXPECT_EQ(imprimes.size(), 2);
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(616));
}

// The reprint's preview holds its two pages once; printed from there, the printer's copies start at
// two, each copy numbered from page 1.
TEST_F(FenetreRecap, TheReprintsPreviewShowsItsPagesOnceAndPrintingMakesTwoCopies) {
    TfrmVisuHistoJourDivRecap w;
    w.ChoisirCote(cpRecettes);
    w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(0)->child(1));  // period 1
    ASSERT_TRUE(w.btReediter->isEnabled());
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("imprime.pdf"));
    int pages = -1, copies = -1;
    bool imprime = false;
    // The preview as the window opens it, without waiting for a user to close it.
    w.SetApercu([&](qor::report::Report& r) {
        qor::report::ui::PreviewDialog apercu(r, r.render());
        pages = apercu.pageCount();
        QPrinter imprimante(QPrinter::HighResolution);
        apercu.preparePrinter(imprimante);
        copies = imprimante.copyCount();
        imprimante.setOutputFormat(QPrinter::PdfFormat);
        imprimante.setOutputFileName(pdf);
        imprime = apercu.printTo(imprimante);
    });
    w.Reediter();
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(copies, 2);
    ASSERT_TRUE(imprime);
    QProcess texte;
    texte.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texte.waitForFinished(60000));
    QStringList feuilles = QString::fromUtf8(texte.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!feuilles.isEmpty() && feuilles.back().trimmed().isEmpty()) feuilles.removeLast();
    ASSERT_EQ(feuilles.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(feuilles[i].simplified().contains(QStringLiteral("PAGE : %1").arg(i % 2 + 1))) << feuilles[i].toStdString();
        EXPECT_EQ(feuilles[i].contains(QString::fromUtf8("JOURNAL DIVISIONNAIRE RECAPITULATIF DES RECETTES N°1")), i % 2 == 0);
    }
}

}  // namespace
