// The history "Historique des transferts" as the régisseur uses it: "Dépenses" first for a cash
// office of both sides, the receipts' tab with its sent period selected, the period's documents and
// total, the root's periods with "Imprimer" and "Transférer" off, the list printed again with its
// re-sending line, a re-sending into a chosen folder marked as such; the folder dialog: its default
// folder, a blank folder refused, a missing folder refused on "Non" and created on "Oui".
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "framework/globals.h"
#include "vavuv/closing/tests/support_envois.h"
#include "vavuv/closing/ui/transfer_windows.h"
#include "vavuv/closing/ui/tests/support_fenetres.h"

using namespace envois_test;

namespace {

class Fenetres : public FenetresDe<Envois> {};

TEST_F(Fenetres, TheHistoryShowsTheSentPeriodPrintsItAndSendsItAgain) {
    ASSERT_TRUE(cloturer(cpRecettes, dossier).place);
    TfrmVisuHistoTransfert w;
    ASSERT_EQ(w.pcDocument->count(), 2);
    EXPECT_EQ(w.pcDocument->tabText(0), QString::fromUtf8("Dépenses"));
    EXPECT_EQ(w.Cote(), cpAvances);
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("Global"));  // no advances period yet
    EXPECT_FALSE(w.btTransferer->isEnabled());

    w.ChoisirCote(cpRecettes);
    ASSERT_NE(w.tvMaitre->currentItem(), nullptr);
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("1 du 15/06/2018"));  // the most recent period
    EXPECT_EQ(w.lbTitre->text(), QString::fromUtf8("Transfert n° 1 du 15/06/2018"));
    EXPECT_EQ(w.grDetail->rowCount(), 2);
    EXPECT_EQ(w.lbTotal->text(), QStringLiteral("41.50"));
    EXPECT_TRUE(w.btImprimer->isEnabled());
    EXPECT_TRUE(w.btTransferer->isEnabled());

    QString imprime;
    w.SetApercu([&](qor::report::Report& r) { imprime = depenses_test::TexteDuPdf(r).simplified(); });
    w.Imprimer();
    EXPECT_TRUE(imprime.contains(QStringLiteral("REPRISE DE TRANSFERT"))) << imprime.toStdString();

    const QString ailleurs = temp.path() + QStringLiteral("/CLE/");
    QDir().mkpath(ailleurs);
    w.choisirDossier = [&] { return ailleurs; };
    boite.QueueAnswer(qor::mrOk);
    w.Transferer();
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Transfert effectué avec succès."));
    auto jeu = LireJeu(ailleurs + nom("REGREC", 1));
    ASSERT_EQ(jeu["REFTRE.DBF"].lignes.size(), 1);
    EXPECT_TRUE(jeu["REFTRE.DBF"].lignes[0].toObject().value(QStringLiteral("XTREREP")).toBool());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM PERIODES_RECETTES WHERE VAVUV_ID = %1").arg(kRegie)), 1);

    // The root: every period with its amount, nothing to print or send.
    w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(0));
    EXPECT_EQ(w.lbTitre->text(), QStringLiteral("Les Transferts"));
    ASSERT_EQ(w.grDetail->rowCount(), 1);
    EXPECT_EQ(w.grDetail->item(0, 2)->text(), QStringLiteral("41.50"));
    EXPECT_FALSE(w.btImprimer->isEnabled());
    EXPECT_FALSE(w.btTransferer->isEnabled());
    w.RefreshData();
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("Global")) << "the root stays selected";
}

// A history the base cannot read is told to the user, not left empty without a word.
TEST_F(Fenetres, AHistoryTheBaseCannotReadIsToldToTheUser) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("SET SESSION lock_wait_timeout = 10");
    admin->Execute("RENAME TABLE JOURNEES TO JOURNEES_CACHEE");
    const std::size_t avant = boite.Messages().size();
    {
        TfrmVisuHistoTransfert w;
        admin->Execute("RENAME TABLE JOURNEES_CACHEE TO JOURNEES");
    }
    ASSERT_GT(boite.Messages().size(), avant);
    EXPECT_EQ(boite.Last().kind, qor::mtWarning);
    EXPECT_FALSE(boite.Last().text.isEmpty());
}

TEST_F(Fenetres, TheFolderDialogProposesChecksAndCreates) {
    auto r = regie();
    r.comptaGenerale = true;
    TfrmTransfertFinPeriode d(QString::fromUtf8("Transfert de fin de période"), cpRecettes, r, temp.path());
    EXPECT_EQ(d.edDossier->text(), temp.path() + QStringLiteral("/TRANSF/") + kEtab + QStringLiteral("/VAVUV7/REGREC/"));
    EXPECT_TRUE(d.btOK->isEnabled());

    d.edDossier->setText(QStringLiteral("   "));
    EXPECT_FALSE(d.btOK->isEnabled());
    boite.QueueAnswer(qor::mrOk);
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(boite.Last().text, QStringLiteral("Vous devez renseigner le dossier de transfert"));

    const QString manquant = temp.path() + QStringLiteral("/B:/REGREC");
    d.edDossier->setText(manquant);
    QString question;
    d.creerDossier = [&](const QString& q) {
        question = q;
        return false;
    };
    EXPECT_FALSE(d.Valider());
    EXPECT_FALSE(QFileInfo::exists(manquant));
    EXPECT_TRUE(question.endsWith(QString::fromUtf8("\rVoulez-vous le créer ?")));
    d.creerDossier = [](const QString&) { return true; };
    EXPECT_TRUE(d.Valider());
    EXPECT_EQ(d.Dossier(), manquant + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(manquant).isDir());

    // Neither side kept in the suite: no folder proposed.
    r.comptaBudgetaire = false;
    TfrmTransfertFinPeriode aucun(QString::fromUtf8("Transfert de fin de période"), cpAvances, r, temp.path());
    EXPECT_EQ(aucun.edDossier->text(), QString());
    EXPECT_FALSE(aucun.btOK->isEnabled());
}

}  // namespace
