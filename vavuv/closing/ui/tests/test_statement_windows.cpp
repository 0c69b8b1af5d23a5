// The periodic statements' windows as the régisseur uses them: the history's tabs by habilitation
// type, the tree of periods (highest first), the root's and a period's grids and totals; "Rééditer"
// on a period with one nature chosen, and on the root (the annual statement); the choice dialog's
// "Editer" enabled only while "Certaines natures" holds a chosen one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "framework/globals.h"
#include "vavuv/closing/tests/support_releves.h"
#include "vavuv/closing/ui/statement_windows.h"
#include "vavuv/closing/ui/tests/support_fenetres.h"

using namespace releves_test;

namespace {

class FenetresReleves : public FenetresDe<Releves> {
  protected:
    static QStringList colonne(const QTableWidget* g, int c) {
        QStringList r;
        for (int i = 0; i < g->rowCount(); ++i) r << (g->item(i, c) ? g->item(i, c)->text() : QString());
        return r;
    }
};

TEST_F(FenetresReleves, TheHistoryShowsEachSidesPeriodsAndReprintsThem) {
    ASSERT_EQ(regie().typeHabilitation, 2);
    TfrmVisuHistoRelevePerio w;
    QString imprime;
    w.SetApercu([&](qor::report::Report& r) { imprime = depenses_test::TexteDuPdf(r).simplified(); });
    ASSERT_EQ(w.pcDocument->count(), 2);
    EXPECT_EQ(w.pcDocument->tabText(0), QString::fromUtf8("Dépenses"));
    EXPECT_EQ(w.Cote(), cpAvances);
    w.ChoisirCote(cpRecettes);
    QTreeWidgetItem* racine = w.tvMaitre->topLevelItem(0);
    ASSERT_NE(racine, nullptr);
    EXPECT_EQ(w.tvMaitre->currentItem(), racine);
    ASSERT_EQ(racine->childCount(), 2);
    EXPECT_EQ(racine->child(0)->text(0), QString::fromUtf8("N° 2 du 14/06/2018 18:00:00"));
    EXPECT_EQ(colonne(w.grDetail, 1), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(colonne(w.grDetail, 3), (QStringList{qor::MontantToStr(M("7")), qor::MontantToStr(M("35.50"))}));
    EXPECT_TRUE(w.btReediter->isEnabled());

    w.tvMaitre->setCurrentItem(racine->child(1));
    EXPECT_EQ(w.lbTitre->text(), QString::fromUtf8("Journal divisionnaire récapitulatif n° 1 du 10/06/2018 17:30:00"));
    EXPECT_EQ(colonne(w.grDetail, 0), (QStringList{QStringLiteral("CANT"), QStringLiteral("DIVERS"), QStringLiteral("REPAS")}));
    EXPECT_EQ(w.lbTotal->text(), qor::MontantToStr(M("35.50")));

    // "Rééditer" on period 1, only DIVERS chosen; the same period selected after.
    w.executerChoix = [&](TfrmDetailRelevesPeriodiques& d) {
        EXPECT_TRUE(d.btEditer->isEnabled());
        EXPECT_FALSE(d.grNatures->isEnabled());
        d.rbCertaines->click();
        EXPECT_FALSE(d.btEditer->isEnabled());
        d.Basculer(2);
        EXPECT_TRUE(d.btEditer->isEnabled());
        d.Basculer(2);
        EXPECT_FALSE(d.btEditer->isEnabled());
        d.Basculer(2);
        d.edObservations->setText(QStringLiteral("CONTROLE"));
        d.Editer();
        return d.result();
    };
    w.Reediter();
    EXPECT_TRUE(imprime.contains(QStringLiteral("NATURE DE RECETTES DIVERS - Divers"))) << imprime.toStdString();
    EXPECT_FALSE(imprime.contains(QStringLiteral("REPAS - Repas")));
    EXPECT_TRUE(imprime.contains(QStringLiteral("CONTROLE")));
    EXPECT_TRUE(imprime.contains(QStringLiteral("PERIODE DEBUTEE LE 01/05/2018")));
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QString::fromUtf8("N° 1 du 10/06/2018 17:30:00"));

    // From the root: every period, every nature, the annual statement.
    w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(0));
    w.executerChoix = [&](TfrmDetailRelevesPeriodiques& d) {
        d.Editer();
        return d.result();
    };
    w.Reediter();
    EXPECT_TRUE(imprime.contains(QStringLiteral("RELEVE ANNUEL")));
    EXPECT_TRUE(imprime.contains(QStringLiteral("TOTAL ") + qor::MontantToStr(M("17"))));

    // The advances' tab has its own period, without the receipts'.
    w.ChoisirCote(cpAvances);
    EXPECT_EQ(w.tvMaitre->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(colonne(w.grDetail, 3), (QStringList{qor::MontantToStr(M("15"))}));
}

TEST_F(FenetresReleves, AReceiptsOnlyCashOfficeHasOneTab) {
    auto r = regie();
    r.typeHabilitation = 0;
    RegieCourante() = r;
    TfrmVisuHistoRelevePerio w;
    ASSERT_EQ(w.pcDocument->count(), 1);
    EXPECT_EQ(w.pcDocument->tabText(0), QStringLiteral("Recettes"));
    EXPECT_EQ(w.tvMaitre->topLevelItem(0)->childCount(), 2);
}

}  // namespace
