// The transfer wizard towards the adult-education application: the list must be printed before
// "Suivant"; a print abandoned opens nothing; the transfer and its report; the window's tree, its
// lists' amounts and the failures it logs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <functional>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "db/testing/test_database.h"

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/budget_exchange/tests/support_reception.h"
#include "ledrin/budget_exchange/ui/external_receipts_window.h"
#include "ledrin/budget_exchange/ui/external_receipts_wizard.h"
#include "framework/ui/tests/support_application.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TfrmAssistTransfertTessaly;
using qor::ledrin::budget_exchange::TfrmVisuTransfertTessaly;

namespace {

void app() { qor::testing::EnsureApplication("test"); }

class AssistantTessaly : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        Sql("DELETE FROM TRANSFERTS_REC_EXT");
        CreerCompte("4111");
        Sql("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, ECRCOD, REFECRIT, ETAT_ECRITURE, "
            "DATE_VALIDATION) VALUES (650001, '0750002B', 'RE', 'RECETTE   12        0033', 'OK', '2018-06-10')");
        Sql("INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, FACTURE, OPERATION_BUDGETAIRE_ID, "
            "ETABLISSEMENT_ID, EXERCICE, MONTANT, DEBITEUR) VALUES (650002, 'F001', 650001, '0750002B', 2018, 12, 'DURAND')");
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QStringLiteral("0750002B"));
        qor::EtablissementCourant = &etablissement;
        qor::ExerciceCourant = true;
    }
    void TearDown() override {
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }
    Poste poste;
    qor::TEtablissement etablissement;
    QTemporaryDir dossier;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

// The title a page shows first.
QString titrePage(const TfrmAssistTransfertTessaly& w) {
    const auto labels = w.pcReception->currentWidget()->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.front()->text();
}

}  // namespace

TEST_F(AssistantTessaly, PrintThenTransfer) {
    TfrmAssistTransfertTessaly w(nullptr, -1);
    w.edDossier->setText(dossier.path());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    EXPECT_EQ(titrePage(w), QStringLiteral("Edition des listes"));
    EXPECT_FALSE(w.btNext->isEnabled());
    // The preview closed without printing: no way on, no transaction left open.
    w.imprimer = [](qor::report::Report&) { return false; };
    w.btEditerClick();
    EXPECT_FALSE(w.btNext->isEnabled());
    EXPECT_FALSE(w.DataModule().EditionOuverte());

    w.imprimer = [](qor::report::Report&) { return true; };
    w.btEditerClick();
    ASSERT_TRUE(w.btNext->isEnabled());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(titrePage(w), QStringLiteral("Validation du transfert"));
    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    EXPECT_EQ(titrePage(w), QStringLiteral("Compte-rendu"));
    EXPECT_EQ(w.lbCompteRendu->text(), QStringLiteral("Le transfert est correctement effectué."));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"FACTURESR.DBF", "QORR.DBF"}));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_REC_EXT"), 1);

    // The window's tree: the root, the waiting node (nothing waits any more) and transfer 1 with its
    // accepted receipts.
    TfrmVisuTransfertTessaly fenetre(nullptr, qor::fmReadWrite);
    QTreeWidgetItem* racine = fenetre.Arbre->topLevelItem(0);
    ASSERT_EQ(racine->childCount(), 2);
    EXPECT_EQ(racine->child(0)->text(0), QStringLiteral("en attente"));
    EXPECT_EQ(racine->child(0)->childCount(), 0);
    EXPECT_EQ(racine->child(1)->text(0), QStringLiteral("n° 1 du 15/06/2018"));
    ASSERT_EQ(racine->child(1)->childCount(), 1);
    EXPECT_EQ(racine->child(1)->child(0)->text(0), QStringLiteral("Acceptées"));
    fenetre.Arbre->setCurrentItem(racine->child(1)->child(0));
    EXPECT_FALSE(fenetre.ActionTransferer->isEnabled());  // a kind node transfers nothing
    EXPECT_TRUE(fenetre.ActionImprimer->isEnabled());
}

// Another user transfers the same receipts while this wizard waits on its last page: "Terminer" tells
// the transfer failed, and this wizard's folder stays empty.
TEST_F(AssistantTessaly, ASecondTransferAtOnceFails) {
    TfrmAssistTransfertTessaly w(nullptr, -1);
    w.edDossier->setText(dossier.path());
    w.btNextClick();
    w.imprimer = [](qor::report::Report&) { return true; };
    w.btEditerClick();
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);

    Poste autre;
    QTemporaryDir ailleurs;
    qor::ledrin::budget_exchange::TdmTessalyTransfert concurrent(*autre.dm, College());
    ASSERT_TRUE(concurrent.OuvrirEdition(-1));
    EXPECT_EQ(concurrent.Terminer(ailleurs.path(), -1), 1);

    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    EXPECT_EQ(w.lbCompteRendu->text(), QStringLiteral("Le transfert a échoué."));
    EXPECT_EQ(box.Last().text, QStringLiteral("Erreur lors du transfert des encaissements. Consultez le journal de "
                                              "l'application pour en savoir plus."));
    EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_REC_EXT"), 1);
}

// The amounts of a list of receipts stand on the right of a 127-pixel column, on a transfer's (here
// the waiting) node and on a kind node alike.
TEST_F(AssistantTessaly, AmountsAreRightAligned) {
    TfrmVisuTransfertTessaly fenetre(nullptr, qor::fmReadWrite);
    QTreeWidgetItem* attente = fenetre.Arbre->topLevelItem(0)->child(0);
    ASSERT_EQ(attente->childCount(), 1);
    const struct {
        QTreeWidgetItem* noeud;
        int colonne;
    } cas[] = {{attente, 4}, {attente->child(0), 6}};
    for (const auto& c : cas) {
        fenetre.Arbre->setCurrentItem(c.noeud);
        ASSERT_EQ(fenetre.Liste->rowCount(), 1) << c.noeud->text(0).toStdString();
        ASSERT_EQ(fenetre.Liste->horizontalHeaderItem(c.colonne)->text(), QStringLiteral("Montant"));
        EXPECT_EQ(fenetre.Liste->item(0, c.colonne)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter))
            << c.noeud->text(0).toStdString();
        EXPECT_EQ(fenetre.Liste->columnWidth(c.colonne), 127);
    }
}

// The register that cannot be read: the tree's rebuilding and the list of the transfers each log
// their failure with the server's error, and raise it again.
TEST_F(AssistantTessaly, UnreadableTransfersAreLogged) {
    TfrmVisuTransfertTessaly fenetre(nullptr, qor::fmReadWrite);
    QStringList journal;
    poste.dm->SetLog([&](char niveau, const QString& texte, const QString&) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte;
    });
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("RENAME TABLE TRANSFERTS_REC_EXT TO TRANSFERTS_REC_EXT_CACHES");
    struct Remettre {
        qor::db::Connection& c;
        ~Remettre() { c.Execute("RENAME TABLE TRANSFERTS_REC_EXT_CACHES TO TRANSFERTS_REC_EXT"); }
    } remettre{*admin};
    const struct {
        std::function<void()> action;
        QString debut;
    } cas[] = {
        {[&] { fenetre.ActionActualiser->trigger(); }, QStringLiteral("E|LEDRIN : erreur lors de la création de l'arbre des transferts : ")},
        {[&] { fenetre.Selectionner(fenetre.Arbre->topLevelItem(0)); },
         QStringLiteral("E|LEDRIN : erreur lors de la recherche des transferts vers Tessaly de l'établissement 0750002B : ")},
    };
    for (const auto& c : cas) {
        journal.clear();
        try {
            c.action();
        } catch (const std::exception&) {
        }
        ASSERT_FALSE(journal.isEmpty()) << c.debut.toStdString();
        EXPECT_TRUE(journal.front().startsWith(c.debut)) << journal.join('\n').toStdString();
        EXPECT_TRUE(journal.front().contains(QStringLiteral("TRANSFERTS_REC_EXT"), Qt::CaseInsensitive)) << journal.front().toStdString();
    }
    poste.dm->SetLog({});
}
