// "Historiques d'extourne": each establishment sees only its own receptions of a set received in
// two establishments, a set sent by another establishment names it, a reception that created only
// revenue orders has no "Mandats" node, a mandate without supplier is not listed; the reprint gives
// the documents printed at the reception; a refresh shows another user's reception and keeps the
// node selected, or falls back on the root when the node is gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "pilvo/transfers/reversals/reversal_history.h"
#include "pilvo/transfers/reversals/reversal_reception.h"
#include "pilvo/transfers/reversals/tests/support_reversals.h"
#include "pilvo/transfers/reversals/ui/reversal_history_window.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

using namespace reversals_test;
using namespace qor::pilvo::reversals;

namespace {

QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

qor::SessionContext Autre() {
    qor::SessionContext s = Etablissement();
    s.etablissementId = QStringLiteral("0750048Y");
    return s;
}

// The text of a document, page by page.
QString TexteEtat(qor::report::Report& r) {
    QTemporaryDir dossier;
    const QString chemin = QDir(dossier.path()).filePath(QStringLiteral("etat.pdf"));
    qor::report::writePdf(*r.render(), chemin);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every row of the opened list, its columns joined by "|", the rows by "/".
std::string Liste(qor::db::Query* q, std::initializer_list<int> colonnes) {
    if (!q) return "<none>";
    QStringList lignes;
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList l;
        for (int c : colonnes) l << q->Fields(c).AsString().trimmed();
        lignes << l.join(QLatin1Char('|'));
    }
    return lignes.join(QLatin1Char('/')).toStdString();
}

class HistoriqueExtourne : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        Nettoyer();
        Sql("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, IBAN) VALUES "
            "(947501, '94751', 'PAPETERIE 947', 2, 'FR76A')");
        qor::SetDmMain(poste.dm.get());
    }
    void TearDown() override {
        qor::SetDmMain(nullptr);
        Nettoyer();
    }
    static void Nettoyer() {
        Sql("DELETE FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750048Y'");
        Sql("DELETE FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750048Y'");
    }

    // Set n° 1 of 0750047X received in 0750047X: two mandates (a known supplier, a new one) and a
    // revenue order; the documents' texts as printed during the reception.
    QStringList Recevoir() {
        Jeu j;
        j.prev = {Prev("MD", "60947", {{"FGRSOC", QStringLiteral("PAPETERIE 947")}, {"MODPAI", 2},
                                       {"FGIBAN", QStringLiteral("FR76A")}, {"TRREF", QStringLiteral("Fournitures")}}),
                  Prev("MD", "60947", {{"FGRSOC", QStringLiteral("NOUVEAU 947")}, {"MODPAI", 2},
                                       {"FGIBAN", QStringLiteral("FR76N")}, {"TRREF", QStringLiteral("Livres")}}),
                  Prev("RC", "70947", {{"FGRSOC", QStringLiteral("FAMILLE 947")}, {"TRREF", QStringLiteral("Pension")}})};
        auto depot = Deposer(poste, j);
        TdmAssistRecepExtourne dm(*poste.dm, Etablissement());
        dm.FixeCheminDBF(depot->travail.path());
        EXPECT_EQ(dm.Controler(depot->zip, {}), QString());
        EXPECT_TRUE(dm.ChargerExtourne()) << dm.Message().toStdString();
        dm.Enregistrer();
        QStringList textes;
        for (auto& e : dm.EditerListe()) textes << TexteEtat(*e);
        dm.Terminer();
        recu = Entier("SELECT RECEPTION_ID FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750047X' AND ORIGINE = 'EX'");
        return textes;
    }
    // What other workstations store meanwhile: set n° 2 sent by 0750099Z with one revenue order
    // only, and set n° 1 received also in 0750048Y with one mandate; a mandate of the first
    // reception without supplier.
    void Ajouter() {
        Sql("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME, ORIGINE, DATE_RECEPTION, NUMERO, "
            "ETAB_ORIGINE) VALUES (947902, '0750047X', 'O', 'EX', '2019-02-01', 2, '0750099Z'), "
            "(947903, '0750048Y', 'O', 'EX', '2019-01-20', 1, '0750047X')");
        Sql(QStringLiteral("INSERT INTO RECETTES_EXTOURNES (RECETTE_EXTOURNE_ID, ETABLISSEMENT_ID, RECEPTION_ID, NUMERO, "
                           "MONTANT, REFERENCE, DEBITEUR, IMPUTATION_ID, COMPTE_ID, COMPTE) SELECT 947911, "
                           "'0750047X', 947902, 9, 12, 'Loyer', 'TIERS 947', IMPUTATION_ID, COMPTE_ID, COMPTE FROM "
                           "RECETTES_EXTOURNES WHERE RECEPTION_ID = %1")
                .arg(recu));
        Sql(QStringLiteral("INSERT INTO MANDATS_EXTOURNES (MANDAT_EXTOURNE_ID, ETABLISSEMENT_ID, RECEPTION_ID, NUMERO, "
                           "FOURNISSEUR_ID, MONTANT, REFERENCE, IMPUTATION_ID, COMPTE_ID, COMPTE) SELECT 947921, "
                           "'0750048Y', 947903, 1, 947501, 30, 'Ailleurs', IMPUTATION_ID, COMPTE_ID, COMPTE FROM "
                           "MANDATS_EXTOURNES WHERE RECEPTION_ID = %1 AND NUMERO = 1")
                .arg(recu));
        Sql(QStringLiteral("INSERT INTO MANDATS_EXTOURNES (MANDAT_EXTOURNE_ID, ETABLISSEMENT_ID, RECEPTION_ID, NUMERO, "
                           "FOURNISSEUR_ID, MONTANT, REFERENCE, IMPUTATION_ID, COMPTE_ID, COMPTE) SELECT 947922, "
                           "'0750047X', %1, 7, NULL, 5, 'Sans fournisseur', IMPUTATION_ID, COMPTE_ID, COMPTE FROM "
                           "MANDATS_EXTOURNES WHERE RECEPTION_ID = %1 AND NUMERO = 1")
                .arg(recu));
    }
    Poste poste;
    long long recu = 0;
};

std::string Arbre(const std::vector<TReceptionHisto>& arbre) {
    QStringList v;
    for (const TReceptionHisto& r : arbre)
        v << r.texte + (r.mandats ? QStringLiteral(" +M") : QString()) + (r.ordres ? QStringLiteral(" +O") : QString());
    return v.join(QLatin1Char('/')).toStdString();
}

}  // namespace

TEST_F(HistoriqueExtourne, EachEstablishmentSeesItsOwnReceptions) {
    Recevoir();
    Ajouter();
    TdmHistoExtourne ici(*poste.dm, Etablissement());
    const std::vector<TReceptionHisto> arbre = ici.ConstruireArbre();
    EXPECT_EQ(Arbre(arbre), "n° 2 du 01/02/2019 (0750099Z) +O/n° 1 du 15/01/2019 +M +O");
    ASSERT_EQ(arbre.size(), 2u);

    EXPECT_TRUE(ici.VisuDetailOrdresDePaiement(ghReceptions, QString(), QDateTime(), 0));
    EXPECT_EQ(Liste(ici.Detail(), {1, 2}), "2|01/2/2019 (0750099Z)/1|15/1/2019");
    const TNoeudExtourne& premier = arbre[1].noeud;
    EXPECT_TRUE(ici.VisuDetailOrdresDePaiement(ghReceptionsNumero, premier.etabOrigine, premier.date, premier.numero));
    EXPECT_EQ(Liste(ici.Detail(), {0, 1, 2}), QStringLiteral("%1|1|15/1/2019").arg(recu).toStdString());
    // The mandate without supplier is left out; the imputation joins the codes and the account.
    EXPECT_TRUE(ici.VisuDetailOrdresDePaiement(ghMandats, premier.etabOrigine, premier.date, premier.numero));
    EXPECT_EQ(Liste(ici.Detail(), {1, 2, 6, 7}),
              "1|A1 - OP-N-1 - 0CAP- - 60947|PAPETERIE 947|Fournitures/2|A1 - OP-N-1 - 0CAP- - 60947|NOUVEAU 947|Livres");
    EXPECT_TRUE(ici.VisuDetailOrdresDePaiement(ghOrdres, premier.etabOrigine, premier.date, premier.numero));
    EXPECT_EQ(Liste(ici.Detail(), {1, 6, 7}), "1|FAMILLE 947|Pension");
    const TNoeudExtourne& second = arbre[0].noeud;
    EXPECT_FALSE(ici.VisuDetailOrdresDePaiement(ghMandats, second.etabOrigine, second.date, second.numero));
    EXPECT_TRUE(ici.VisuDetailOrdresDePaiement(ghOrdres, second.etabOrigine, second.date, second.numero));
    EXPECT_EQ(Liste(ici.Detail(), {1, 2, 6}), "9|ALO - OP-N-1 - 0PAR- - 70947|TIERS 947");

    // The same set received in 0750048Y: only that reception, naming its sender.
    TdmHistoExtourne ailleurs(*poste.dm, Autre());
    const std::vector<TReceptionHisto> autre = ailleurs.ConstruireArbre();
    EXPECT_EQ(Arbre(autre), "n° 1 du 20/01/2019 (0750047X) +M");
    ASSERT_EQ(autre.size(), 1u);
    EXPECT_TRUE(ailleurs.VisuDetailOrdresDePaiement(ghMandats, autre[0].noeud.etabOrigine, autre[0].noeud.date, 1));
    EXPECT_EQ(Liste(ailleurs.Detail(), {1, 6, 7}), "1|PAPETERIE 947|Ailleurs");
    EXPECT_TRUE(ailleurs.VisuDetailOrdresDePaiement(ghReceptions, QString(), QDateTime(), 0));
    EXPECT_EQ(Liste(ailleurs.Detail(), {1, 2}), "1|20/1/2019 (0750047X)");
    // Nothing left open on the connection.
    EXPECT_FALSE(poste.dm->MyConnection().InTransaction());
}

TEST_F(HistoriqueExtourne, TheWindowReprintsAndRefreshes) {
    const QStringList imprimes = Recevoir();
    ASSERT_EQ(imprimes.size(), 2);
    TfrmVisuHistoExtourne w(*poste.dm, Etablissement());
    QStringList reimprimes;
    w.SetApercu([&](qor::report::Report& r) { reimprimes << TexteEtat(r); });
    ASSERT_EQ(w.tvMaitre->topLevelItemCount(), 1);
    QTreeWidgetItem* racine = w.tvMaitre->topLevelItem(0);
    EXPECT_EQ(racine->text(0), QStringLiteral("Les réceptions d'extourne"));
    EXPECT_EQ(w.tvMaitre->currentItem(), racine);
    EXPECT_EQ(w.lbTitreDetail->text(), QStringLiteral("Les réceptions d'extourne"));
    EXPECT_FALSE(w.ActionReEditionE->isEnabled());
    EXPECT_EQ(w.dsGrilleDetail->rowCount(), 1);
    EXPECT_TRUE(w.DBGrilleDetail->isColumnHidden(0));
    EXPECT_EQ(w.dsGrilleDetail->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Date"));

    ASSERT_EQ(racine->childCount(), 1);
    QTreeWidgetItem* reception = racine->child(0);
    w.tvMaitre->setCurrentItem(reception);
    EXPECT_EQ(w.lbTitreDetail->text(), QStringLiteral("Réception d'extourne n° 1 du 15/01/2019"));
    EXPECT_TRUE(w.ActionReEditionE->isEnabled());
    w.ActionReEditionE->trigger();
    EXPECT_EQ(reimprimes, imprimes);
    EXPECT_FALSE(poste.dm->MyConnection().InTransaction());

    ASSERT_EQ(reception->childCount(), 2);
    QTreeWidgetItem* mandats = reception->child(0);
    EXPECT_EQ(mandats->text(0), QStringLiteral("Mandats"));
    EXPECT_EQ(reception->child(1)->text(0), QStringLiteral("Ordres de recette"));
    w.tvMaitre->setCurrentItem(mandats);
    EXPECT_EQ(w.lbTitreDetail->text(), QStringLiteral("Mandats de la réception d'extourne n° 1 du 15/01/2019"));
    EXPECT_FALSE(w.ActionReEditionE->isEnabled());
    EXPECT_EQ(w.dsGrilleDetail->rowCount(), 2);
    EXPECT_EQ(w.dsGrilleDetail->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Fournisseur"));
    for (int c : {0, 3, 4, 5}) EXPECT_TRUE(w.DBGrilleDetail->isColumnHidden(c)) << c;

    // Another user's reception shows on refresh, the "Mandats" node of the same reception stays.
    Ajouter();
    w.ActionActualiser->setVisible(true);
    w.ActionActualiser->trigger();
    racine = w.tvMaitre->topLevelItem(0);
    EXPECT_EQ(racine->childCount(), 2);
    ASSERT_NE(w.tvMaitre->currentItem(), nullptr);
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("Mandats"));
    EXPECT_EQ(w.tvMaitre->currentItem()->parent()->text(0), QStringLiteral("n° 1 du 15/01/2019"));
    EXPECT_EQ(w.tvMaitre->currentItem()->parent()->childCount(), 2);
    EXPECT_EQ(racine->child(0)->childCount(), 1);  // revenue orders only

    // Its mandates gone, the node is gone too: the root is selected.
    Sql(QStringLiteral("DELETE FROM MANDATS_EXTOURNES WHERE RECEPTION_ID = %1").arg(recu));
    w.ActionActualiser->trigger();
    EXPECT_EQ(w.tvMaitre->currentItem(), w.tvMaitre->topLevelItem(0));
    EXPECT_EQ(w.dsGrilleDetail->rowCount(), 2);
}
