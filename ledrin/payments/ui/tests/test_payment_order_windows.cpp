// The payment-order window and its detail dialog: issuing from the tree (preview closed, printed,
// nothing awaiting, another workstation issuing), the access modes, and the dialog's refusals and saves.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/session.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/payments/ui/tests/support_payments_ui.h"
#include "ledrin/payments/ui/payment_order_windows.h"
#include "platform/db/statement.h"

using namespace payments_test;
using namespace qor;
using namespace qor::ledrin::payments;

namespace {

class FenetreOrdres : public FenetrePaiements {
  protected:
    void SetUp() override {
        ViderBase();
        Sql("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMLON' "
            "FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '4011'");
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, RIB) "
            "VALUES (1, '0750002B', '90001B', 'LIBRAIRIE DUPONT', '30004000010000000000999')");
        for (int id : {1, 2}) {
            Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (%1, '0750002B', "
                               "'M')")
                    .arg(id));
            Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                               "BENEFICIAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_LIAISON_ID, NB_PIECES, "
                               "DATE_VALIDATION) VALUES (%1, %1, 10, 'FACT %1', 1, 'B', %2, 1, '2018-06-10')")
                    .arg(id)
                    .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("4011"))));
        }
        OuvrirSession();
        w = std::make_unique<TfrmVisuOrdresDePaiement>(nullptr, kTous);
        w->apercu = [this](report::Report&) {
            ++apercus;
            return imprimer;
        };
        w->SetFormMode(fmReadWrite);
        w->cbEtablissement->setCurrentIndex(1);
        w->RafraichirListe();
    }
    void TearDown() override {
        w.reset();
        FenetrePaiements::TearDown();
    }
    void documents() {
        w->pcOrdres->setCurrentIndex(1);
        ASSERT_EQ(w->arbre->currentItem()->text(0).toStdString(), "En attente d'édition");
    }
    std::unique_ptr<TfrmVisuOrdresDePaiement> w;
    int apercus = 0;
    bool imprimer = false;
};

long long ordres() { return Entier("SELECT COUNT(*) FROM PAIEMENTS_MANUELS WHERE ORDRE_PAIEMENT_ID IS NOT NULL"); }

// One more validated payment of the college awaiting its order, as the fixture's own.
void AjouterPaiementValide(int id) {
    Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (%1, '0750002B', 'M')")
            .arg(id));
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                       "BENEFICIAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_LIAISON_ID, NB_PIECES, "
                       "DATE_VALIDATION) VALUES (%1, %1, 10, 'FACT %1', 1, 'B', %2, 1, '2018-06-11')")
            .arg(id)
            .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("4011"))));
}

}  // namespace

// A preview closed unprinted numbers nothing; printed, the run commits and the tree shows the slip.
TEST_F(FenetreOrdres, EditerIssuesOnlyWhatWasPrinted) {
    documents();
    EXPECT_TRUE(w->Action(QStringLiteral("ActionEditer"))->isEnabled());
    w->Editer();
    EXPECT_EQ(apercus, 1);
    EXPECT_EQ(ordres(), 0);
    EXPECT_FALSE(poste.dm->InTransaction());
    imprimer = true;
    w->Editer();
    EXPECT_EQ(ordres(), 2);
    EXPECT_FALSE(poste.dm->InTransaction());
    QTreeWidgetItem* edites = w->arbre->topLevelItem(0)->child(1);
    ASSERT_EQ(edites->childCount(), 1);
    EXPECT_EQ(edites->child(0)->child(0)->text(0).toStdString(), "N° 1 du 15/06/2018");
    // Nothing awaits any more: Editer prints nothing and leaves no transaction open.
    w->RafraichirArbre();
    EXPECT_FALSE(w->Action(QStringLiteral("ActionEditer"))->isEnabled());
    w->Editer();
    EXPECT_EQ(apercus, 2);
    EXPECT_FALSE(poste.dm->InTransaction());
}

// Orders and slips are signed by the establishment's accounting officer: for a member establishment,
// the agency's, whatever the member's own row holds.
TEST_F(FenetreOrdres, OrdersAreSignedByTheAgencysAccountingOfficer) {
    Sql("UPDATE ETABLISSEMENTS SET COMPTABLE = 'M. AGENCE' WHERE ETABLISSEMENT_ID = AGENCE_ID");
    Sql("UPDATE ETABLISSEMENTS SET COMPTABLE = NULL WHERE ETABLISSEMENT_ID <> AGENCE_ID");
    TEtablissement membre;
    membre.Load(QStringLiteral("0750002B"));
    ASSERT_NE(membre.ETABLISSEMENT_ID, membre.AGENCE_ID);
    EtablissementCourant = &membre;
    QString texte;
    w->apercu = [&texte](report::Report& r) {
        texte = PdfEnTexte(r);
        return false;
    };
    documents();
    w->Editer();
    EtablissementCourant = nullptr;
    EXPECT_TRUE(texte.contains(QStringLiteral("M. AGENCE"))) << texte.toStdString();
}

// Another workstation's run in progress: refused before any preview, with the reason, nothing stored.
TEST_F(FenetreOrdres, AnotherWorkstationIssuingRefusesTheRun) {
    documents();
    Poste autre;
    ASSERT_EQ(db::ScalarInteger(autre.dm->MyConnection(), QStringLiteral("SELECT GET_LOCK(:n, 0)"),
                                {{QStringLiteral("n"), TdmOrdresDePaiement::NomVerrouEmission(autre.dm->MyConnection().Params().database)}}), 1);
    box.QueueAnswer(mrOk);
    imprimer = true;
    w->Editer();
    EXPECT_EQ(apercus, 0);
    EXPECT_EQ(ordres(), 0);
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_TRUE(box.Last().text.contains(QStringLiteral("en cours sur un autre poste"))) << box.Last().text.toStdString();
    EXPECT_FALSE(poste.dm->InTransaction());
}

// A read-only user sees Visualiser and Imprimer but neither Modifier nor Editer.
// "Actualiser" on the documents keeps the node shown (an order, its slip, an establishment, a branch)
// once the tree is rebuilt.
TEST_F(FenetreOrdres, ActualiserKeepsTheNodeShown) {
    documents();
    imprimer = true;
    w->Editer();
    ASSERT_EQ(ordres(), 2);
    const auto chemin = [](const QTreeWidgetItem* i) {
        QStringList r;
        for (; i; i = i->parent()) r.prepend(i->text(0));
        return r.join(QStringLiteral(" > ")).toStdString();
    };
    // Each node found again by its place (the rebuild makes new items): the last order of the slip,
    // the slip, its establishment, the edited branch.
    const std::vector<std::vector<int>> places{{1, 0, 0, -1}, {1, 0, 0}, {1, 0}, {1}};
    for (const auto& place : places) {
        QTreeWidgetItem* item = w->arbre->topLevelItem(0);
        for (int i : place) {
            ASSERT_GT(item->childCount(), 0);
            item = item->child(i < 0 ? item->childCount() - 1 : i);
        }
        const std::string avant = chemin(item);
        SCOPED_TRACE(avant);
        w->arbre->setCurrentItem(item);
        const QString titre = w->titreDetail->text();
        w->Action(QStringLiteral("ActionActualiser"))->trigger();
        EXPECT_EQ(chemin(w->arbre->currentItem()), avant);
        EXPECT_EQ(w->titreDetail->text(), titre);
    }
}

// The awaiting grid's reference and the detail grid's third column (the account on a slip) take the
// width the other columns leave, at least 64 pixels; the pieces' count is centred.
TEST_F(FenetreOrdres, TheGridsGiveTheirSpareWidthToOneColumn) {
    w->resize(1000, 600);
    w->show();
    QApplication::processEvents();
    QHeaderView* h = w->grille->horizontalHeader();
    ASSERT_GT(w->grille->rowCount(), 0);
    EXPECT_EQ(h->sectionResizeMode(4), QHeaderView::Stretch);
    EXPECT_EQ(h->sectionResizeMode(3), QHeaderView::Interactive);
    EXPECT_GE(h->sectionSize(4), 64);
    EXPECT_EQ(w->grille->item(0, 5)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    documents();
    imprimer = true;
    w->Editer();
    QTreeWidgetItem* bordereau = w->arbre->topLevelItem(0)->child(1)->child(0)->child(0);
    ASSERT_TRUE(bordereau);
    for (QTreeWidgetItem* item : {w->arbre->topLevelItem(0), bordereau}) {
        w->arbre->setCurrentItem(item);
        SCOPED_TRACE(w->titreDetail->text().toStdString());
        const int etiree = item == bordereau ? 1 : 2;
        for (int c = 0; c < w->detail->columnCount(); ++c)
            EXPECT_EQ(w->detail->horizontalHeader()->sectionResizeMode(c) == QHeaderView::Stretch, c == etiree) << c;
    }
}

// Enter on the awaiting grid opens the payment as a double click does; the window's menu and its
// pop-up carry its actions.
TEST_F(FenetreOrdres, EnterOpensThePaymentAndTheMenusCarryTheActions) {
    std::vector<std::pair<int, std::int64_t>> ouverts;
    w->ouvrirDetail = [&](int mode, std::int64_t paiement) { ouverts.emplace_back(mode, paiement); };
    ASSERT_GT(w->grille->rowCount(), 0);
    w->grille->setFocus();
    QTest::keyClick(w->grille, Qt::Key_Return);
    ASSERT_EQ(ouverts.size(), 1u);
    EXPECT_EQ(ouverts[0].first, 1);
    EXPECT_EQ(ouverts[0].second, w->grille->item(w->grille->currentRow(), 0)->text().toLongLong());
    w->SetFormMode(fmReadOnly);
    QTest::keyClick(w->grille, Qt::Key_Enter);
    ASSERT_EQ(ouverts.size(), 2u);
    EXPECT_EQ(ouverts[1].first, 2) << "viewed only without the right to modify";

    auto* barre = w->findChild<QMenuBar*>(QStringLiteral("MainMenu"));
    ASSERT_NE(barre, nullptr);
    QStringList menus;
    for (QAction* a : barre->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList{QStringLiteral("&Ordres de paiement")});
    ASSERT_NE(w->popup, nullptr);
    EXPECT_EQ(w->popup->title(), QStringLiteral("Ordres de paiements"));
    for (QMenu* m : {barre->actions().value(0)->menu(), w->popup}) {
        ASSERT_NE(m, nullptr);
        for (const char* n : {"ActionModifier", "ActionVisualiser", "ActionImprimer", "ActionEditer", "ActionActualiser"})
            EXPECT_TRUE(m->actions().contains(w->Action(QString::fromLatin1(n)))) << n;
    }
}

TEST_F(FenetreOrdres, ReadOnlyHidesModifierAndEditer) {
    w->SetFormMode(fmReadOnly);
    EXPECT_FALSE(w->Action(QStringLiteral("ActionModifier"))->isVisible());
    EXPECT_TRUE(w->Action(QStringLiteral("ActionVisualiser"))->isVisible());
    EXPECT_TRUE(w->Action(QStringLiteral("ActionImprimer"))->isVisible());
    w->pcOrdres->setCurrentIndex(1);
    EXPECT_FALSE(w->Action(QStringLiteral("ActionEditer"))->isVisible());
    EXPECT_FALSE(w->Action(QStringLiteral("ActionEditer"))->isEnabled());
}

// Imprimer on an establishment with nothing awaiting: message 169 and no preview.
TEST_F(FenetreOrdres, ImprimerWithNothingAwaitingSays169) {
    w->cbEtablissement->setCurrentIndex(0);
    box.QueueAnswer(mrOk);
    w->Imprimer();
    EXPECT_EQ(apercus, 0);
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(box.Last().text, PrepareMessageText(poste.dm->GetMessageTexte(169)));
    w->cbEtablissement->setCurrentIndex(1);
    w->Imprimer();
    EXPECT_EQ(apercus, 1);
}

// The dialog: letters typed among the pieces are ignored; a save that fails, or that meets a number
// another workstation saved since the dialog loaded it, shows 249 and keeps the dialog open with
// nothing stored; a payment put on an order meanwhile is refused with 168.
TEST_F(FenetreOrdres, TheDetailDialogSavesOrSaysWhyNot) {
    TfrmDetailOrdreDePaiement d(w->Module(), 0, 1, 1);
    ASSERT_TRUE(d.Charge());
    d.sePieces->clear();
    QTest::keyClicks(d.sePieces, QStringLiteral("a1b2"));
    EXPECT_EQ(d.sePieces->value(), 12);

    Poste autre;
    autre.dm->MyConnection().Execute(QStringLiteral("START TRANSACTION"));
    autre.dm->MyConnection().Execute(QStringLiteral("UPDATE PAIEMENTS_MANUELS SET REFERENCE = 'X' WHERE PAIEMENT_ID = 1"));
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    box.QueueAnswer(mrOk);
    d.Valider();
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(box.Last().text, PrepareMessageText(poste.dm->GetMessageTexte(249)));
    autre.dm->MyConnection().Execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(Entier("SELECT NB_PIECES FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = 1"), 1);
    EXPECT_FALSE(poste.dm->InTransaction());
    d.Valider();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Entier("SELECT NB_PIECES FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = 1"), 12);
    // Another workstation saved another number since this dialog loaded 12: refused, 249, its number kept.
    TfrmDetailOrdreDePaiement e(w->Module(), 0, 1, 1);
    e.sePieces->setValue(20);
    Sql("UPDATE PAIEMENTS_MANUELS SET NB_PIECES = 4 WHERE PAIEMENT_ID = 1");
    box.QueueAnswer(mrOk);
    e.Valider();
    EXPECT_NE(e.result(), QDialog::Accepted);
    EXPECT_EQ(box.Last().text, PrepareMessageText(poste.dm->GetMessageTexte(249)));
    EXPECT_EQ(Entier("SELECT NB_PIECES FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = 1"), 4);

    Sql("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (90, '0750002B', 1, 'OP')");
    Sql("INSERT INTO ORDRES_PAIEMENTS (ORDRE_PAIEMENT_ID, BORDEREAU_ID, NUMERO) VALUES (95, 90, 1)");
    Sql("UPDATE PAIEMENTS_MANUELS SET ORDRE_PAIEMENT_ID = 95 WHERE PAIEMENT_ID = 2");
    box.QueueAnswer(mrOk);
    EXPECT_EQ(TfrmDetailOrdreDePaiement::ShowCreateModal(w->Module(), 0, 1, 2), mrCancel);
    EXPECT_EQ(box.Last().text, PrepareMessageText(poste.dm->GetMessageTexte(168)));
    // From the history the same payment opens, in view mode without OK.
    TfrmDetailOrdreDePaiement h(w->Module(), 1, 2, 2);
    EXPECT_TRUE(h.Charge());
    EXPECT_FALSE(h.sePieces->isEnabled());
    EXPECT_EQ(h.btAnnuler->text().toStdString(), "Fermer");
}

// Each node's detail grid shows its own columns whatever node was shown before: nothing left hidden
// by an order's node, "Montant" 127 pixels where the slips are listed, no width kept from another
// node, and the slips' dates as the tree writes them.
TEST_F(FenetreOrdres, EachNodeShowsItsOwnColumns) {
    w->resize(1000, 600);
    w->show();
    documents();
    imprimer = true;
    w->Editer();
    ASSERT_EQ(ordres(), 2);
    AjouterPaiementValide(3);
    w->arbre->setCurrentItem(w->arbre->topLevelItem(0)->child(0));
    w->Action(QStringLiteral("ActionActualiser"))->trigger();
    QTreeWidgetItem* racine = w->arbre->topLevelItem(0);
    QTreeWidgetItem* attente = racine->child(0);
    QTreeWidgetItem* edites = racine->child(1);
    ASSERT_EQ(attente->childCount(), 1);
    ASSERT_EQ(edites->childCount(), 1);
    QTreeWidgetItem* bordereau = edites->child(0)->child(0);
    ASSERT_EQ(bordereau->childCount(), 1);
    QTreeWidgetItem* ordre = bordereau->child(0);
    const QString date = bordereau->text(0).section(QStringLiteral(" du "), 1);
    ASSERT_EQ(date.toStdString(), "15/06/2018");

    const QStringList slips{QStringLiteral("Etablissement"), QStringLiteral("Bordereau"), QStringLiteral("Date"),
                            QStringLiteral("Montant")};
    const QStringList enAttente{QStringLiteral("Etablissement"), QStringLiteral("Bordereau"), QStringLiteral("Compte"),
                                QStringLiteral("Montant")};
    const struct {
        QTreeWidgetItem* noeud;
        QStringList colonnes;
        int etiree, montant127;  // the stretched column; the "Montant" of 127 pixels, else -1
    } cas[] = {
        {ordre, {QStringLiteral("Destinataire"), QStringLiteral("Montant"), QString::fromUtf8("Référence")}, 2, -1},
        {racine, slips, 2, 3},
        {bordereau, {QStringLiteral("Ordre"), QStringLiteral("Compte"), QStringLiteral("Montant")}, 1, -1},
        {edites, slips, 2, 3},
        {ordre, {QStringLiteral("Destinataire"), QStringLiteral("Montant"), QString::fromUtf8("Référence")}, 2, -1},
        {attente, enAttente, 2, -1},
        {edites->child(0), slips, 2, 3},
        {attente->child(0), enAttente, 2, -1},
    };
    QHeaderView* h = w->detail->horizontalHeader();
    for (const auto& c : cas) {
        w->arbre->setCurrentItem(c.noeud);
        QApplication::processEvents();
        SCOPED_TRACE(w->titreDetail->text().toStdString());
        QStringList vues;
        for (int i = 0; i < w->detail->columnCount(); ++i)
            if (!w->detail->isColumnHidden(i)) vues << w->detail->horizontalHeaderItem(i)->text();
        EXPECT_EQ(vues.join(QLatin1Char('|')).toStdString(), c.colonnes.join(QLatin1Char('|')).toStdString());
        ASSERT_GT(w->detail->rowCount(), 0);
        for (int i = 0; i < c.colonnes.size(); ++i) {
            if (i == c.etiree) {
                EXPECT_EQ(h->sectionResizeMode(i), QHeaderView::Stretch) << i;
                continue;
            }
            EXPECT_EQ(h->sectionSize(i), i == c.montant127 ? 127 : h->defaultSectionSize()) << i;
        }
        if (c.colonnes == slips) {
            EXPECT_EQ(w->detail->item(0, 2)->text().toStdString(), date.toStdString());
        }
    }
}

// Imprimer reloads the grid and prints what it then shows, the current payment kept: a payment
// validated since the grid was read is shown and printed; once another workstation has issued every
// order the grid empties and Imprimer says 169.
TEST_F(FenetreOrdres, ImprimerPrintsTheListItReloads) {
    ASSERT_EQ(w->grille->rowCount(), 2);
    w->grille->setCurrentCell(1, 1);
    const QString courant = w->grille->item(1, 0)->text();
    AjouterPaiementValide(3);
    QString texte;
    w->apercu = [&](report::Report& r) {
        ++apercus;
        texte = PdfEnTexte(r);
        return false;
    };
    w->Action(QStringLiteral("ActionImprimer"))->trigger();
    ASSERT_EQ(apercus, 1);
    ASSERT_EQ(w->grille->rowCount(), 3);
    EXPECT_EQ(w->grille->item(w->grille->currentRow(), 0)->text(), courant);
    // Printed in the grid's order.
    qsizetype avant = -1;
    for (int r = 0; r < w->grille->rowCount(); ++r) {
        const qsizetype ici = texte.indexOf(w->grille->item(r, 4)->text());
        EXPECT_GT(ici, avant) << w->grille->item(r, 4)->text().toStdString() << "\n" << texte.toStdString();
        avant = ici;
    }

    Poste autre;
    TdmOrdresDePaiement ailleurs(*autre.dm, ContexteSession(), kTous);
    ASSERT_EQ(ailleurs.Editer(-1, [] { return true; }), TdmOrdresDePaiement::TResultatEdition::Imprime);
    ASSERT_EQ(ordres(), 3);
    box.QueueAnswer(mrOk);
    w->Action(QStringLiteral("ActionImprimer"))->trigger();
    EXPECT_EQ(apercus, 1);
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(box.Last().text, PrepareMessageText(poste.dm->GetMessageTexte(169)));
    EXPECT_EQ(w->grille->rowCount(), 0);
    EXPECT_FALSE(w->Action(QStringLiteral("ActionImprimer"))->isEnabled());
}

// The tool buttons: a separator after Modifier while the user may modify, one after Visualiser on
// the awaiting page only.
TEST_F(FenetreOrdres, TheToolBarSeparatesItsButtons) {
    QToolBar barre;
    w->MergeToolBar(&barre);
    const auto vus = [&barre] {
        QStringList r;
        for (QAction* a : barre.actions())
            if (a->isVisible()) r << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        return r.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(vus(), "ActionActualiser ActionModifier | ActionVisualiser | ActionImprimer");
    w->pcOrdres->setCurrentIndex(1);
    EXPECT_EQ(vus(), "ActionActualiser | ActionEditer");
    w->SetFormMode(fmReadOnly);
    EXPECT_EQ(vus(), "ActionActualiser");
    w->pcOrdres->setCurrentIndex(0);
    EXPECT_EQ(vus(), "ActionActualiser ActionVisualiser | ActionImprimer");
}
