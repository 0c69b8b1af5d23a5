// The pending online receipts' list: an establishment's receipts through the paged query, by
// number or by payer, their state shown by its label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/main_form.h"
#include "framework/user.h"
#include "ledrin/online_payments/ui/pending_receipts_window.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::online_payments;

namespace {

// Qt widgets cannot be built without a QApplication, so each test calls this before it creates a
// window.
void app() { qor::testing::EnsureApplication("test_pending_receipts_window"); }

TEST(ListeEncaissementsTP, ShowsTheEstablishmentsPendingReceipts) {
    app();
    // Both tables are emptied, lines before receipts. A receipt left by another test would change
    // the row counts below and could clash with the fixed ids 1 to 3.
    for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_TP"}) Sql(QString::fromLatin1(s));
    PreparerBase();
    // Receipts 1 and 2 have no validation date and must be listed; receipt 3, validated on 12
    // June, must not. Numbers 7 and 8 go to ZOLA and ARAGON, so sorting by number and sorting by
    // payer give opposite orders.
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, ETAT, MONTANT, TIREUR, DATE_SAISIE, "
        "DATE_VALIDATION) VALUES (1, 2, 7, 'R', 100, 'ZOLA', '2018-06-10', NULL), "
        "(2, 2, 8, 'M', 5, 'ARAGON', '2018-06-11', NULL), (3, 2, 9, 'A', 5, 'POSTE', '2018-06-11', '2018-06-12')");
    Poste poste;
    // This global and the ones set below point at objects local to the test. The inner block
    // destroys the window before they are cleared at the end.
    qor::SetDmMain(poste.dm.get());
    qor::TEtablissement etablissement;
    etablissement.Load(QString::fromLatin1(kCollege));
    qor::EtablissementCourant = &etablissement;
    // The working date closes the default period: it is the 15 June expected in dtpFin.
    qor::DateTravail = QDate(2018, 6, 15);
    {
        TfrmVisuEncaissementsTP w;
        w.ChoisirEtablissements({QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
        // The window's own menu stands in the main window's menu bar, titled as the window's.
        ASSERT_FALSE(w.OwnMenus().isEmpty());
        EXPECT_EQ(w.OwnMenus()[0]->title(), QStringLiteral("Encaissements TP"));
        EXPECT_TRUE(w.OwnMenus()[0]->isEnabled());
        auto* model = w.dsGrilleVisu;
        ASSERT_EQ(model->rowCount(), 2);
        // Model columns are found through the dataset's field index, so the checks hold whatever
        // the order of the columns in the query.
        const int etat = model->Dataset()->FieldByName("ETAT").Index();
        const int tireur = model->Dataset()->FieldByName("TIREUR").Index();
        // The list starts in order of number: 7 (ZOLA) comes before 8 (ARAGON).
        EXPECT_EQ(model->data(model->index(0, tireur)).toString(), "ZOLA");
        EXPECT_EQ(model->data(model->index(0, etat)).toString(), "A modifier");
        // The amount in the exercise's format: its decimals, no more.
        EXPECT_EQ(model->data(model->index(0, model->Dataset()->FieldByName("MONTANT").Index())).toString(),
                  qor::MontantToStr(qor::Currency::fromUnits(100)));
        EXPECT_EQ(model->headerData(tireur, Qt::Horizontal).toString(), "Partie versante");
        EXPECT_EQ(model->headerData(model->Dataset()->FieldByName("COMPTE_PAIEMENT").Index(), Qt::Horizontal).toString(),
                  "Compte de paiement");
        // The period runs from the oldest pending receipt to the working date.
        EXPECT_EQ(w.dtpDebut->date(), QDate(2018, 6, 10));
        EXPECT_EQ(w.dtpFin->date(), QDate(2018, 6, 15));
        ASSERT_EQ(w.cbOrdre->count(), 2);
        EXPECT_EQ(w.cbOrdre->itemText(0), QString::fromUtf8("Numéro d'encaissement"));
        w.cbOrdre->setCurrentIndex(1);
        // Sorted by payer, receipt 8 comes first, and its state 'M' reads "Modifié" where 'R' read
        // "A modifier".
        EXPECT_EQ(model->data(model->index(0, tireur)).toString(), "ARAGON");
        EXPECT_EQ(model->data(model->index(0, etat)).toString(), QString::fromUtf8("Modifié"));
        // A start after the end moves the end up to it, and the list follows the period.
        w.dtpDebut->setDate(QDate(2018, 6, 11));
        // ZOLA's receipt was entered on 10 June, one day before the new start, so only ARAGON's
        // remains.
        ASSERT_EQ(model->rowCount(), 1);
        EXPECT_EQ(model->data(model->index(0, tireur)).toString(), "ARAGON");
        // 20 June is past the end of 15 June, so the end becomes 20 June too. Both receipts were
        // entered earlier and the list is empty.
        w.dtpDebut->setDate(QDate(2018, 6, 20));
        EXPECT_EQ(w.dtpFin->date(), QDate(2018, 6, 20));
        EXPECT_EQ(model->rowCount(), 0);
        // The start goes back first. Setting the end to 15 June while the start is still 20 June
        // would put the period upside down again.
        w.dtpDebut->setDate(QDate(2018, 6, 10));
        w.dtpFin->setDate(QDate(2018, 6, 15));
        ASSERT_EQ(model->rowCount(), 2);
        int pages = 0;
        // The hook receives the report in place of a preview, so the test can count the rendered
        // pages. If it were not called, pages would stay at 0 and the check below would fail.
        w.apercu = [&](qor::report::Report& r) {
            pages = r.render()->pageCount();
            return true;
        };
        w.Imprimer();
        EXPECT_EQ(pages, 1);
    }
    // The globals are cleared before the locals they point at go out of scope.
    qor::EtablissementCourant = nullptr;
    qor::SetDmMain(nullptr);
}

// The main window opens the list with its own selection row (establishment, period, sort) and the
// template's selection and sort rows hidden, at the access level of the cash office's pending receipts.
TEST(ListeEncaissementsTP, TheMainWindowOpensItWithItsOwnSelectionRowOnly) {
    app();
    for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_TP"}) Sql(QString::fromLatin1(s));
    PreparerBase();
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, ETAT, MONTANT, TIREUR, DATE_SAISIE, "
        "DATE_VALIDATION) VALUES (1, 2, 7, 'R', 100, 'ZOLA', '2018-06-10', NULL)");
    // Rights left by an interrupted run are removed before new ones are inserted. The user and the
    // profile themselves stay in the base after the test, hence INSERT IGNORE for those two.
    Sql("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 99903");
    Sql("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = 99903");
    Sql("INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (99903, 'ZZ ENCAISSEMENTS TP')");
    Sql("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (99903, 'ZZ Encaissements TP')");
    Sql("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (99903, '0750002B', 99903)");
    // The profile gets level 1 on both the list's own entry and the cash office's one, whose level
    // the window follows. The assertion below expects level 1 to load as fmReadWrite.
    Sql("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) SELECT 99903, LIGNE_MENU_ID, 1 FROM "
        "LIGNES_MENUS WHERE NAME IN ('ActionEncEnAttenteTP', 'ActionEncRegisseurAttente')");
    Poste poste;
    qor::SetDmMain(poste.dm.get());
    qor::TEtablissement etablissement;
    etablissement.Load(QString::fromLatin1(kCollege));
    qor::EtablissementCourant = &etablissement;
    qor::DateTravail = QDate(2018, 6, 15);
    qor::TUser utilisateur(99903, QStringLiteral("zz encaissements tp"));
    // Rights are read from the rows just inserted, so this must come after them and before the
    // user becomes the current one.
    utilisateur.ChargerDroits(QString::fromLatin1(kCollege));
    ASSERT_EQ(utilisateur.GetNiveauAcces(QStringLiteral("ActionEncRegisseurAttente")), qor::fmReadWrite);
    qor::UtilisateurCourant = &utilisateur;
    {
        // Registration comes before Executer, which is given nothing but the action's name to find
        // the window by.
        RegisterPendingReceiptsWindow();
        qor::TMainForm f(qor::ledrin::Program());
        f.Executer(QStringLiteral("ActionEncEnAttenteTP"));
        TfrmVisuEncaissementsTP* w = nullptr;
        // The window is looked up by its type among the MDI children; w stays null if the action
        // opened something else or nothing.
        for (QMdiSubWindow* s : f.MdiArea()->subWindowList())
            if (auto* v = qobject_cast<TfrmVisuEncaissementsTP*>(s->widget())) w = v;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "Encaissements TP en attente");
        // isVisibleTo(w) tells whether a control would show if w were shown, so the result does
        // not depend on the window being on screen.
        EXPECT_FALSE(w->pnSelection->isVisibleTo(w));
        EXPECT_FALSE(w->cbSelection->isVisibleTo(w));
        EXPECT_FALSE(w->cbTri->isVisibleTo(w));
        for (QWidget* c : std::initializer_list<QWidget*>{w->cbEtablissement, w->dtpDebut, w->dtpFin, w->cbOrdre})
            EXPECT_TRUE(c->isVisibleTo(w)) << c->objectName().toStdString();
        // No establishment was chosen in this test: the window took the current one.
        EXPECT_EQ(w->cbEtablissement->currentText(), "0750002B - COLLEGE VOLTAIRE");
        EXPECT_EQ(w->dsGrilleVisu->rowCount(), 1);
        // The children are deleted while the main form, the user and the establishment still
        // exist. subWindowList() returns a copy, so deleting during the loop is valid.
        for (QMdiSubWindow* s : f.MdiArea()->subWindowList()) delete s;
    }
    qor::UtilisateurCourant = nullptr;
    Sql("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 99903");
    Sql("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = 99903");
    qor::EtablissementCourant = nullptr;
    qor::SetDmMain(nullptr);
}

}  // namespace

// Receipts come from the online-payment service: no access mode, read-write included, offers to add
// or delete one.
TEST(ListeEncaissementsTP, NoModeOffersToAddOrDelete) {
    app();
    PreparerBase();
    Poste poste;
    qor::SetDmMain(poste.dm.get());
    qor::TEtablissement etablissement;
    etablissement.Load(QString::fromLatin1(kCollege));
    qor::EtablissementCourant = &etablissement;
    {
        TfrmVisuEncaissementsTP w;
        // Read-write comes back after read-only because a mode change could show the two actions
        // again. Modify must follow the mode both ways: shown, hidden, shown.
        for (qor::TFormMode mode : {qor::fmReadWrite, qor::fmReadOnly, qor::fmReadWrite}) {
            w.SetFormMode(mode);
            EXPECT_FALSE(w.ActionAjouter->isVisible()) << mode;
            EXPECT_FALSE(w.ActionSupprimer->isVisible()) << mode;
            EXPECT_EQ(w.ActionModifier->isVisible(), mode == qor::fmReadWrite) << mode;
        }
    }
    qor::EtablissementCourant = nullptr;
    qor::SetDmMain(nullptr);
}
