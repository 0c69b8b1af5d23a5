// "Mandats et ordres de recettes prévisionnels (Extourne)" as the accountant uses it: the waiting
// items by kind, the printed list of the dated ones only (a revenue order without supplier number),
// "Transfert" offered to read-write access only, and after a sending the root selected, the waiting
// node empty and the set listed with its kinds.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/budget_exchange/reversal/reversal_set.h"
#include "ledrin/budget_exchange/tests/support_reception.h"
#include "framework/ui/list_window.h"
#include "ledrin/budget_exchange/ui/provisional_items_window.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "platform/report/ui/preview_dialog.h"
#include "framework/ui/tests/support_application.h"

using namespace reception_test;
using namespace qor::ledrin::budget_exchange;

namespace {

// Two cases drive a TfrmVisuTransfertExtourne against the test database and read its tree, grid,
// actions and printed text. The fixture seeds three waiting items, makes the workstation's data
// module the main one, and sends reports to a temporary folder without any dialog. Selecting a
// tree item is what loads the grid and enables the actions, so the checks follow each selection
// directly. The sending window is replaced by a callback given to SetOuvrirEnvoi, which runs
// TdmTransfertExtourne in the same process and returns the set's number.
void app() { qor::testing::EnsureApplication("test"); }

// Inserts one waiting item. The first arg puts the id in each %1, so 9471 gives REFECRIT 'R9471'
// and TRREF 'Ref 9471'; the second call fills %2 to %4 together. The date brings its own quotes,
// because a null one must become a bare NULL and not a quoted word. FGNUM is '00042' whatever the
// kind, which the printed list's count relies on.
void item(long long id, const char* code, const char* nom, const char* date) {
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, SERVCODE, NCMPTE, MONTANT, "
                       "REFECRIT, ECRCOD, ETAT_ECRITURE, FGNUM, FGRSOC, TRREF, BORD, NORD, TRANSFERT_EXTOURNE, "
                       "DATE_VALIDATION) VALUES (%1, '0750002B', 'A1', '60611', 12.5, 'R%1', '%2', 'OK', '00042', "
                       "'%3', 'Ref %1', '12', '33', 'A', %4)")
            .arg(id)
            .arg(QString::fromLatin1(code), QString::fromLatin1(nom),
                 date ? QStringLiteral("'%1'").arg(QString::fromLatin1(date)) : QStringLiteral("NULL")));
}

// Captions of the direct children in tree order; grandchildren are left out, so a node's kinds are
// asked for separately.
QStringList enfants(QTreeWidgetItem* i) {
    QStringList t;
    for (int k = 0; k < i->childCount(); ++k) t << i->child(k)->text(0);
    return t;
}

class FenetreExtourne : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        // With no earlier set registered the root starts with the waiting node alone, so a second
        // child after the sending can be nothing but the new set.
        Sql("DELETE FROM TRANSFERTS_CG");
        qor::SetDmMain(poste.dm.get());
        item(9471, "MD", "PAPETERIE", "2018-06-15");
        item(9472, "RC", "FAMILLE MARTIN", "2018-06-15");
        // The undated item separates the two views: it counts in the grid's rows but must be
        // missing from the print.
        item(9473, "MD", "SANS DATE", nullptr);
        qor::report::setHeadless(qor::report::HeadlessSettings{impressions.path(), true});
    }
    // Runs before the members are destroyed, so neither the report settings nor the main data
    // module still refers to the folder or the workstation once they are gone.
    void TearDown() override {
        qor::report::setHeadless(std::nullopt);
        qor::SetDmMain(nullptr);
    }
    // Prints the selected node and returns the PDF's text as pdftotext lays it out, "-" sending it
    // to standard output. Anything but exactly one PDF gives an empty text, on which the checks
    // for an expected title fail. The pdftotext program must be installed.
    QString imprimer(TfrmVisuTransfertExtourne& w) {
        // The folder serves several prints in one test; a PDF left by the previous one could be
        // counted or read in place of the new one.
        for (const QString& f : QDir(impressions.path()).entryList(QDir::Files)) QFile::remove(QDir(impressions.path()).filePath(f));
        w.Imprimer();
        const QStringList pdfs = QDir(impressions.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        if (pdfs.size() != 1) return {};
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QDir(impressions.path()).filePath(pdfs.front()),
                                              QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    Poste poste;
    QTemporaryDir impressions;
    qor::ScriptedMessageDialog box;
    // Declared after box, which it refers to: members are destroyed in reverse order, so the scope
    // ends while the box still exists.
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(FenetreExtourne, ListsPrintsAndTransfers) {
    // The last argument is the access level: with 3 the transfer is offered, with 1 in the other
    // test it is not.
    TfrmVisuTransfertExtourne w(*poste.dm, College(false), 3);
    QTreeWidgetItem* racine = w.tvMaitre()->topLevelItem(0);
    ASSERT_NE(racine, nullptr);
    EXPECT_EQ(racine->text(0), QStringLiteral("Les Transferts de l'extourne"));
    EXPECT_EQ(w.tvMaitre()->currentItem(), racine);
    EXPECT_EQ(enfants(racine), QStringList{QStringLiteral("En attente")});
    EXPECT_EQ(enfants(racine->child(0)),
              (QStringList{QStringLiteral("Mandats prévisionnels"), QStringLiteral("Recettes prévisionnelles")}));
    EXPECT_FALSE(w.ActionLister()->isEnabled());
    EXPECT_FALSE(w.ActionTransfert()->isEnabled());
    // The window's menu, merged into the main menu bar, holds the pop-up's three actions.
    ASSERT_EQ(w.OwnMenus().size(), 1);
    EXPECT_EQ(w.OwnMenus().front()->title(), QStringLiteral("E&xtourne"));
    EXPECT_EQ(w.OwnMenus().front()->toolTip(), QStringLiteral("Edition des documents des mandats et recettes prévisionnels"));
    EXPECT_EQ(w.OwnMenus().front()->actions(),
              (QList<QAction*>{w.ActionLister(), w.ActionTransfert(), w.ActionActualiser()}));

    w.tvMaitre()->setCurrentItem(racine->child(0));
    EXPECT_EQ(w.pnTitreDetail()->text(), QStringLiteral("En attente"));
    // The undated item shows in the grid, mandates first.
    ASSERT_EQ(w.DBGrilleDetail()->model()->rowCount(), 3);
    // Row 0 is the dated mandate and row 2 the revenue, which leaves row 1 to the undated mandate:
    // the kind orders the rows before anything else.
    EXPECT_EQ(w.DBGrilleDetail()->model()->index(0, 5).data().toString(), QStringLiteral("PAPETERIE"));
    EXPECT_EQ(w.DBGrilleDetail()->model()->index(2, 6).data().toString(), QStringLiteral("Recette prévisionnelle"));
    EXPECT_EQ(w.DBGrilleDetail()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Ordre/Mandat"));
    // The service, the supplier and the origin keep their widths, whatever the rows hold.
    const QFontMetrics fm = w.DBGrilleDetail()->fontMetrics();
    EXPECT_EQ(w.DBGrilleDetail()->columnWidth(0), qor::LargeurColonne(fm, 10, QStringLiteral("Service")));
    EXPECT_EQ(w.DBGrilleDetail()->columnWidth(5), qor::LargeurColonne(fm, 25, QStringLiteral("Fournisseur / Débiteur")));
    EXPECT_EQ(w.DBGrilleDetail()->columnWidth(6),
              qor::LargeurColonne(fm, 25, QStringLiteral("               Origine              ")));
    EXPECT_TRUE(w.ActionLister()->isEnabled());
    EXPECT_TRUE(w.ActionTransfert()->isEnabled());
    w.tvMaitre()->setCurrentItem(racine->child(0)->child(1));
    EXPECT_EQ(w.DBGrilleDetail()->model()->rowCount(), 1);

    // The printed list: dated items only, a revenue order without supplier number.
    w.tvMaitre()->setCurrentItem(racine->child(0));
    const QString texte = imprimer(w);
    EXPECT_TRUE(texte.contains(QStringLiteral("LISTE DES MANDATS ET ORDRES DE RECETTES PREVISIONNELS EN ATTENTE LE")))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("MANDATS")));
    EXPECT_TRUE(texte.contains(QStringLiteral("RECETTES")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Total")));
    EXPECT_FALSE(texte.contains(QStringLiteral("SANS DATE"))) << texte.toStdString();
    // The three items carry 00042. The undated mandate is not printed and the revenue shows no
    // number, so the single occurrence comes from item 9471.
    EXPECT_EQ(texte.count(QStringLiteral("00042")), 1) << texte.toStdString();

    // Declared outside the callback, which holds it by reference and runs later from Transferer;
    // the folder has to last until then.
    QTemporaryDir travail;
    std::int64_t demande = 0;
    w.SetOuvrirEnvoi([&](std::int64_t id) {
        demande = id;
        TdmTransfertExtourne envoi(*poste.dm, College(false));
        envoi.FixeCheminDBF(travail.path());
        return envoi.Transferer(id).numero;
    });
    w.tvMaitre()->setCurrentItem(racine->child(0)->child(0));
    w.Transferer();
    // The mandates' node was selected, yet -1 is asked for: the sending takes the whole waiting
    // set and not the selected kind. The three rows of the new set confirm it further down.
    EXPECT_EQ(demande, -1);
    // The root is fetched again because the tree's content changed with the sending; the item
    // pointers taken before it must not be used any more.
    racine = w.tvMaitre()->topLevelItem(0);
    EXPECT_EQ(w.tvMaitre()->currentItem(), racine);
    ASSERT_EQ(racine->childCount(), 2);
    EXPECT_TRUE(enfants(racine->child(0)).isEmpty());
    EXPECT_TRUE(racine->child(1)->text(0).startsWith(QStringLiteral("du ")));
    EXPECT_EQ(enfants(racine->child(1)),
              (QStringList{QStringLiteral("Mandats prévisionnels"), QStringLiteral("Recettes prévisionnelles")}));
    EXPECT_EQ(w.DBGrilleDetail()->model()->rowCount(), 1);
    // The root lists the transfers, their date centred.
    const auto alignement = [&](int ligne, int colonne) {
        return w.DBGrilleDetail()->model()->index(ligne, colonne).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignement(0, 1), Qt::AlignHCenter);
    w.tvMaitre()->setCurrentItem(racine->child(0));
    EXPECT_FALSE(w.ActionLister()->isEnabled());
    EXPECT_FALSE(w.ActionTransfert()->isEnabled());
    // A set's grid holds every item it carried, its print only the dated ones.
    w.tvMaitre()->setCurrentItem(racine->child(1));
    EXPECT_EQ(w.DBGrilleDetail()->model()->rowCount(), 3);
    // Cell (0, 1) belongs to another list now: on the root it was a transfer's centred date, on a
    // set it is a column of the items.
    EXPECT_EQ(alignement(0, 1), Qt::AlignLeft);
    EXPECT_TRUE(w.pnTitreDetail()->text().startsWith(QStringLiteral(" Extourne-Mandats et ordres de recettes prévisionnels du ")));
    EXPECT_TRUE(imprimer(w).contains(QStringLiteral("LISTE DES MANDATS ET ORDRES DE RECETTES PREVISIONNELS DU 15/06/2018")));
    // A refresh on a kind keeps it selected.
    w.tvMaitre()->setCurrentItem(w.tvMaitre()->topLevelItem(0)->child(1)->child(1));
    w.Actualiser();
    EXPECT_EQ(w.tvMaitre()->currentItem()->text(0), QStringLiteral("Recettes prévisionnelles"));
}

// A read-only user sees and prints the items but is never offered the sending.
TEST_F(FenetreExtourne, ReadOnlyAccessNeverSends) {
    TfrmVisuTransfertExtourne w(*poste.dm, College(false), 1);
    w.SetOuvrirEnvoi([](std::int64_t) {
        ADD_FAILURE() << "sent";
        return -1;
    });
    w.tvMaitre()->setCurrentItem(w.tvMaitre()->topLevelItem(0)->child(0));
    EXPECT_TRUE(w.ActionLister()->isEnabled());
    EXPECT_FALSE(w.ActionTransfert()->isEnabled());
    EXPECT_FALSE(w.ActionTransfert()->isVisible());
    // Called directly, past the hidden action, so the method itself has to decline; the callback
    // above would fail the test if it were reached.
    w.Transferer();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE TRANSFERT_EXTOURNE = 'A'"), 3);
}
