// "Transfert des recettes externes" as a user drives it, opened by the program's action: the set
// awaiting transfer in the tree's detail, sent through the sending window into a zip numbered 1, the
// former transfer listed and redone under its number without a second register row, the list printed;
// a read-only user sends nothing.
#include <gtest/gtest.h>

#include <QMenu>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/main_form.h"
#include "pilvo/external/revenues/tests/support_external.h"
#include "pilvo/external/ui/pay_reception_wizard.h"
#include "pilvo/external/ui/recext_window.h"
#include "pilvo/shell/pilvo_program.h"
#include "platform/report/report.h"
#include "framework/ui/tests/support_application.h"

#include <QLineEdit>

using namespace qor;
using namespace qor::pilvo::external;
using namespace external_test;

namespace {

// SetUp calls this first, because Qt aborts when a widget is built before the QApplication exists.
void app() { qor::testing::EnsureApplication("test_recext_window"); }

// Convention A12 on an order with its amendment 3, both with instalments; B7 without order.
void Conventions() {
    // Instalments go before amendments and amendments before conventions, so no row is removed
    // while another still points at it. Clearing TRANSFERTS_REC_EXT makes the next transfer of
    // this establishment number 1. A12 and its amendment carry an ORDRE_RECETTES_ID (1 and 2) and
    // are expected in the tree's detail; B7 has NULL there and must stay out. Each instalment
    // equals the amount of its parent, 1500 and 200.
    for (const char* s : {
             "DELETE FROM ECHEANCES WHERE ECHEANCE_ID BETWEEN 986000 AND 986999",
             "DELETE FROM AVENANTS WHERE AVENANT_ID BETWEEN 986000 AND 986999",
             "DELETE FROM CONVENTIONS WHERE ETABLISSEMENT_ID = '0750086R'",
             "DELETE FROM TRANSFERTS_REC_EXT WHERE ETABLISSEMENT_ID = '0750086R'",
             "INSERT INTO CONVENTIONS (CONVENTION_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, COMPTE_CL4, "
             "DEBITEUR, REFERENCE, EN_ATTENTE, ORDRE_RECETTES_ID) VALUES (986011, '0750086R', 'A12', 1500, 986501, "
             "'4111', 'ENTREPRISE', 'Formation soudure', 'N', 1), (986012, '0750086R', 'B7', 300, 986501, '4111', "
             "'AUTRE', 'Autre', 'N', NULL)",
             "INSERT INTO AVENANTS (AVENANT_ID, CONVENTION_ID, NUMERO, MONTANT, REFERENCE, FIN_CONVENTION, EN_ATTENTE, "
             "ORDRE_RECETTES_ID) VALUES (986021, 986011, 3, 200, 'Avenant heures', 'O', 'N', 2)",
             "INSERT INTO ECHEANCES (ECHEANCE_ID, CONVENTION_ID, AVENANT_ID, DATE_ECHEANCE, MONTANT) VALUES (986031, "
             "986011, NULL, '2018-04-30', 1500), (986033, NULL, 986021, '2018-07-31', 200)",
         })
        Sql(QString::fromUtf8(s));
}

// Joins the first two columns of each detail row with a slash. A convention without amendment
// leaves the second part empty, so A12 and its amendment 3 read as "A12/" and "A12/03".
QStringList Detail(TfrmVisuTransfertRecExt& w) {
    QStringList r;
    for (int i = 0; i < w.Detail()->rowCount(); ++i)
        r << w.Detail()->item(i, 0)->text() + QLatin1Char('/') + w.Detail()->item(i, 1)->text();
    return r;
}

// The globals set in SetUp point into members of this fixture, so TearDown must clear them before
// the members are destroyed.
class FenetreRecExt : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        Conventions();
        etablissement.ETABLISSEMENT_ID = QString::fromLatin1(kEtab);
        etablissement.AGENCE_ID = QString::fromLatin1(kEtab);
        EtablissementCourant = &etablissement;
        SetDmMain(poste.dm.get());
        AnneeExercice = 2018;
        DateTravail = QDate(2018, 3, 15);
        NbDecimales = 2;
        RepTransfert = racine.path();
    }
    void TearDown() override {
        // Widgets released with deleteLater are destroyed here, while the data module and the
        // establishment are still reachable through the globals.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The handler left by Envoyer holds a reference to a counter local to the test, which is
        // gone by now.
        SetExecuteurDialogue({});
        EtablissementCourant = nullptr;
        SetDmMain(nullptr);
    }
    // Returns null when no child window of this type is open, so callers assert on the result
    // before using it.
    static TfrmVisuTransfertRecExt* Fenetre(TMainForm& form) {
        for (QMdiSubWindow* s : form.MdiArea()->subWindowList())
            if (auto* w = qobject_cast<TfrmVisuTransfertRecExt*>(s->widget())) return w;
        return nullptr;
    }
    // The sending window as the user fills it: the destination folder, then OK.
    void Envoyer(int& fois) {
        // Runs in place of the modal loop: the dialog is filled, its OK handler called directly
        // and its result handed back. The cast to a reference throws if another dialog turns up.
        // The counter is captured by reference and must outlive every later send.
        SetExecuteurDialogue([this, &fois](QDialog& d) {
            auto& t = dynamic_cast<TfrmTransfertRecExt&>(d);
            ++fois;
            t.edRepertoire()->setText(destination.path());
            t.btOKClick();
            return t.result();
        });
    }
    // QDir matches name filters without regard to case, and the tests lower the result before
    // comparing, so the case of the file name is left open.
    QStringList Zips() const { return QDir(destination.path()).entryList({QStringLiteral("RECEXT_*")}, QDir::Files); }
    Poste poste;
    TEtablissement etablissement;
    // Two separate folders: the program's working root (RepTransfert) and the one typed in the
    // sending window. A zip found in the second therefore went where the user asked.
    QTemporaryDir racine, destination;
    qor::ScriptedMessageDialog box;
    // Declared after box, so it is destroyed first and never refers to a dead dialog.
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(FenetreRecExt, TheSetIsSentThenRedoneUnderItsNumber) {
    RegisterExternalWindows();
    TMainForm form(pilvo::Program());
    TfrmVisuTransfertRecExt::Ouvrir(QString(), fmReadWrite);
    TfrmVisuTransfertRecExt* w = Fenetre(form);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->tvMaitre->currentItem(), nullptr);
    EXPECT_EQ(w->tvMaitre->currentItem()->text(0).toStdString(), "En attente");
    EXPECT_EQ(Detail(*w).join(QLatin1Char(' ')).toStdString(), "A12/ A12/03");
    ASSERT_TRUE(w->ActionTransferer->isEnabled());
    int fois = 0;
    Envoyer(fois);
    w->ActionTransfererExecute();
    EXPECT_EQ(fois, 1);
    // The name is built from the establishment, the two-digit exercise and the transfer number:
    // 0750086R, 18 and 1.
    EXPECT_EQ(Zips().join(QLatin1Char(' ')).toLower().toStdString(), "recext_0750086r_18_1.zip");
    // Nothing awaits any more; the transfer is a node of its own.
    EXPECT_EQ(w->tvMaitre->currentItem()->text(0).toStdString(), "En attente");
    EXPECT_FALSE(w->ActionTransferer->isEnabled());
    // child() gives null for an index out of range, so the next assertion also catches a transfer
    // missing from the tree.
    QTreeWidgetItem* transfert = w->tvMaitre->topLevelItem(0)->child(1);
    ASSERT_NE(transfert, nullptr);
    EXPECT_TRUE(transfert->text(0).startsWith(QStringLiteral("1 du "))) << transfert->text(0).toStdString();
    // The selected node decides what the detail, the print and the next transfer work on.
    w->tvMaitre->setCurrentItem(transfert);
    EXPECT_EQ(Detail(*w).join(QLatin1Char(' ')).toStdString(), "A12/ A12/03");
    // The print of that transfer.
    bool imprime = false;
    w->SetApercu([&](report::Report&) { imprime = true; });
    w->ActionImprimerExecute();
    EXPECT_TRUE(imprime);
    // The redo: asked, then written again under number 1, no second register row.
    QFile::remove(QDir(destination.path()).filePath(Zips().value(0)));
    // Emptying the box makes the redo question its first message; the queued Yes answers it.
    box.Clear();
    box.QueueAnswer(mrYes);
    w->ActionTransfererExecute();
    EXPECT_EQ(fois, 2);
    ASSERT_FALSE(box.Messages().empty());
    // As the user reads it: the box puts a non-breaking space before the question mark.
    EXPECT_TRUE(box.Messages().front().text.startsWith(
        QStringLiteral("Le transfert a déjà été effectué. Voulez-vous faire une reprise")));
    EXPECT_EQ(Zips().join(QLatin1Char(' ')).toLower().toStdString(), "recext_0750086r_18_1.zip");
    // "1 1" reads as one row whose highest number is 1; a redo that registered itself again would
    // raise the count to 2.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(COUNT(*), ' ', MAX(NUMERO)) FROM TRANSFERTS_REC_EXT WHERE "
                                   "ETABLISSEMENT_ID = '0750086R' AND GENRE = 'R'"))
                  .toStdString(),
              "1 1");
    EXPECT_TRUE(w->tvMaitre->currentItem()->text(0).startsWith(QStringLiteral("1 du ")));
    form.FermerFenetres();
}

TEST_F(FenetreRecExt, TheActionOpensTheTreeAndAReadOnlyUserSendsNothing) {
    RegisterExternalWindows();
    EXPECT_TRUE(TMainForm::HasOpener(QStringLiteral("ActionRecExtTransfert")));
    TMainForm form(pilvo::Program());
    TfrmVisuTransfertRecExt::Ouvrir(QString(), fmReadOnly);
    TfrmVisuTransfertRecExt* w = Fenetre(form);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Transfert des recettes externes");
    // "Transférer..." and "&Imprimer..." in the window's menu "Transfert" and the tree's pop-up.
    QStringList menus;
    // Flattens each menu to "title:item,item", so one comparison covers the title, the items and
    // their order.
    for (QMenu* m : w->OwnMenus()) {
        QStringList items;
        for (QAction* a : m->actions()) items << a->text();
        menus << m->title() + QLatin1Char(':') + items.join(QLatin1Char(','));
    }
    EXPECT_TRUE(menus.contains(QStringLiteral("Transfert:Transférer...,&Imprimer..."))) << menus.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w->tvMaitre->actions().contains(w->ActionTransferer));
    EXPECT_TRUE(w->tvMaitre->actions().contains(w->ActionImprimer));
    // The two awaiting rows are still shown: read-only access closes the sending, not the view.
    EXPECT_EQ(Detail(*w).size(), 2);
    EXPECT_FALSE(w->ActionTransferer->isEnabled());
    EXPECT_TRUE(w->ActionImprimer->isEnabled());
    int fois = 0;
    Envoyer(fois);
    // Calling the handler directly goes past the disabled action, which shows that the handler
    // makes its own check of the access mode.
    w->ActionTransfererExecute();  // refused in the handler
    EXPECT_EQ(fois, 0);
    EXPECT_TRUE(Zips().isEmpty());
    form.FermerFenetres();
}
