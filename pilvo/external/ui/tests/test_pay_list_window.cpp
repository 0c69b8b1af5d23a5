// "Liquidations externes en attente" and "Liquidation externe" as a user drives them, opened by the
// program's action: a record on a class heading waits for its nature account (typed text naming no
// account saves nothing; an account the establishment lacks is opened), then "Valider" turns the
// records into liquidations; a record validated meanwhile is not shown; a read-only user looks only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/main_form.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/external/revenues/tests/support_external.h"
#include "pilvo/chapters/ui/classic_panel.h"
#include "pilvo/external/ui/pay_list_window.h"
#include "pilvo/external/ui/pay_reception_wizard.h"
#include "pilvo/external/ui/tests/support_windows.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::external;
using namespace external_test;

namespace {

// Qt widgets need an application object, so SetUp calls this before anything creates a window.
void app() { qor::testing::EnsureApplication("test_pay_list_window"); }

// Chapter A9 with the class heading "Q." (line 986505) and its accounts Q781 (opened) and Q782 (not
// yet); reception 986611 holding record 986901 (two lines on the heading) and a rejected record.
void Payes() {
    for (const char* s : {
             "DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID IN (SELECT LIQUIDATION_ID FROM LIQUIDATIONS "
             "WHERE ETABLISSEMENT_ID = '0750086R')",
             "DELETE FROM LIQUIDATIONS_AFFECTATIONS WHERE LIQUIDATION_ID IN (SELECT LIQUIDATION_ID FROM LIQUIDATIONS "
             "WHERE ETABLISSEMENT_ID = '0750086R')",
             "DELETE FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750086R'",
             "DELETE FROM PAYES_IMPUTATIONS WHERE PAYE_ID BETWEEN 986000 AND 986999",
             "DELETE FROM PAYES WHERE PAYE_ID BETWEEN 986000 AND 986999",
             "DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID = 986505",
             "DELETE FROM CHAPITRES WHERE CHAPITRE_ID = 986062",
             "DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 986081",
             "INSERT INTO CHAPITRES_REFERENCES (CHAPITRE_REFERENCE_ID, CODE, LIBELLE) VALUES (986052, 'A9', "
             "'Personnels') ON DUPLICATE KEY UPDATE CODE = 'A9'",
             "INSERT INTO CHAPITRES (CHAPITRE_ID, ETABLISSEMENT_ID, CHAPITRE_REFERENCE_ID, LIBELLE, UTILISATION, "
             "CREDITS) VALUES (986062, '0750086R', 986052, 'Personnels', 'D', 5000)",
             "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES (986211, "
             "'Q.', 'Classe Q', 'D'), (986212, 'Q781', 'Nature Q1', 'D'), (986213, 'Q782', 'Nature Q2', 'D') ON "
             "DUPLICATE KEY UPDATE UTILISATION = 'D'",
             "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (986311, 986211, "
             "'0750086R'), (986312, 986212, '0750086R')",
             "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, CHAPITRE_ID, BUDGETISE) VALUES (986505, "
             "986102, 986311, 986062, 5000)",
             "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (986081, '012345', 'RECTORAT')",
             "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, CONFIRME, DATE_RECEPTION) "
             "VALUES (986611, '0750086R', 'PY', 986611, 'N', '2018-03-15')",
             "INSERT INTO PAYES (PAYE_ID, RECEPTION_ID, FOURNISSEUR_ID, REFERENCE, COMPTE_REGLEMENT, COMPTE_LIAISON, "
             "NB_PIECES, REJET, ERREURS, NUMERO_FOURNISSEUR) VALUES (986901, 986611, 986081, 'Paye de mars', '5151', "
             "'4721', 2, 'N', '', '012345'), (986903, 986611, NULL, 'Inconnu', '5151', '4721', 1, 'O', 'F', '999999')",
             "INSERT INTO PAYES_IMPUTATIONS (PAYE_IMPUTATION_ID, PAYE_ID, IMPUTATION_ID, COMPTE_ID, MONTANT, "
             "CHAPITRE, COMPTE, CODE_GESTION, ERREURS) VALUES (986921, 986901, 986505, NULL, 100, 'A9', 'Q.', 'PAY', "
             "''), (986922, 986901, 986505, NULL, 50, 'A9', 'Q.', 'PAY', ''), (986924, 986903, NULL, NULL, 70, 'A9', "
             "'Q9', '', 'I')",
         })
        Sql(QString::fromUtf8(s));
}

// Adds the pay rows, a scripted message box and a search for the list window to the common frame.
// The scope member refers to box, so box must be declared first: members are destroyed in reverse
// order, and the scope then ends while box still exists.
class FenetresPayes : public FenetresExternes {
  protected:
    void SetUp() override {
        app();
        Preparer(Payes);
    }
    // Looks through the main form's MDI children and returns the first list window, or null when
    // none is open. The tests assert on the result before using it.
    static TfrmVisuLiqExt* Liste(TMainForm& form) {
        for (QMdiSubWindow* s : form.MdiArea()->subWindowList())
            if (auto* w = qobject_cast<TfrmVisuLiqExt*>(s->widget())) return w;
        return nullptr;
    }
    // Selects by PAYE_ID, so a test does not depend on the order in which the list shows its rows.
    static void Aller(TfrmVisuLiqExt& w, qlonglong paye) { w.Positionner(paye); }
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

QString Natures() {
    return Texte(QStringLiteral(
        "SELECT GROUP_CONCAT(COALESCE(CR.NUMERO, '-') ORDER BY PI.PAYE_IMPUTATION_ID) FROM PAYES_IMPUTATIONS PI LEFT "
        "JOIN COMPTES C ON C.COMPTE_ID = PI.COMPTE_ID LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
        "C.COMPTE_REFERENCE_ID WHERE PI.PAYE_ID BETWEEN 986900 AND 986999"));
}

}  // namespace

TEST_F(FenetresPayes, ANatureAccountIsChosenThenAllAreValidated) {
    // The window is opened through its action here, which needs the openers registered first. The
    // tests that call Ouvrir directly do without this.
    RegisterExternalWindows();
    TMainForm form(pilvo::Program());
    form.Executer(QStringLiteral("ActionLiqExtAttente"));
    TfrmVisuLiqExt* w = Liste(form);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Liquidations externes en attente");
    // A reference to the list's own query, not a copy, so the emptiness check after the validation
    // sees what the list then holds.
    auto& q = w->Module().qrGrilleVisu;
    QStringList lignes;
    for (q.First(); !q.Eof(); q.Next())
        lignes << q.FieldByName(QStringLiteral("CHAPITRE_COMPTE")).AsString() + QLatin1Char('/') +
                      q.FieldByName(QStringLiteral("FOURNISSEUR")).AsString() + QLatin1Char('/') +
                      q.FieldByName(QStringLiteral("REJET")).AsString();
    // One row per record, even though 986901 has two lines. Its REJET text is empty, so the first
    // row ends on the slash and the space comes from the join. The rejected record has no
    // supplier, hence the two slashes together before "Oui".
    EXPECT_EQ(lignes.join(QLatin1Char(' ')).toStdString(), "A9 - Q./012345 - RECTORAT/ A9 - Q9//Oui");
    // A read-write user has no add nor delete; "Valider" is in the list's pop-up too.
    EXPECT_FALSE(w->ActionAjouter->isVisible());
    EXPECT_FALSE(w->ActionSupprimer->isVisible());
    EXPECT_TRUE(w->DBGrid_VisuListe->actions().contains(w->ActionValider));
    // A record without its nature account keeps the validation closed.
    EXPECT_FALSE(w->ActionValider->isEnabled());
    Aller(*w, 986903);
    EXPECT_FALSE(w->ActionModifier->isEnabled());  // rejected
    Aller(*w, 986901);
    int vus = 0;
    // The lambda takes the place of the user in front of the modal dialog: it receives the dialog,
    // works its controls and returns the result that Modify goes on with. It must be installed
    // before Modify is called.
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailLiqExt&>(d);
        ++vus;
        EXPECT_EQ(f.windowTitle().toStdString(), "Modification d'une liquidation externe");
        EXPECT_EQ(f.edValidite->text().toStdString(), "Liquidation valide");
        EXPECT_EQ(f.pnFournisseur->GetFournisseurId(), 986081);
        EXPECT_FALSE(f.gbRejet->isVisibleTo(&f));
        // Q782 is offered although Payes gives the establishment no COMPTES row for it; it exists
        // only among the reference accounts.
        EXPECT_GE(f.cbCompteNature->findText(QStringLiteral("Q782 - Nature Q2")), 0);
        // Text that names no account: nothing saved, the dialog stays.
        f.cbCompteNature->setCurrentText(QStringLiteral("Q7"));
        f.btOK->click();
        EXPECT_NE(f.result(), QDialog::Accepted);
        // The same dialog is used again after the refused text, which shows that the refusal left
        // it usable.
        f.cbCompteNature->setCurrentText(QStringLiteral("Q782 - Nature Q2"));
        f.btOK->click();
        return f.result();
    });
    w->Modify();
    EXPECT_EQ(vus, 1);
    // Natures reads the number through COMPTES, so seeing Q782 proves that the establishment now
    // has a row for that account. One choice filled both lines of the record, and the rejected
    // record's line keeps its dash.
    EXPECT_EQ(Natures().toStdString(), "Q782,Q782,-");
    // The rejected record still has no account, yet it does not hold the validation back.
    EXPECT_TRUE(w->ActionValider->isEnabled());
    int apercus = 0;
    // Replaces the preview with a counter, so printing opens no window and the test can tell
    // whether a report was produced.
    w->SetApercu([&](report::Report&) { ++apercus; });
    w->Print();
    EXPECT_EQ(apercus, 1);
    // The answer is queued beforehand because the message box is answered from the script while
    // ActionValiderExecute is still running.
    box.QueueAnswer(mrOk);
    w->ActionValiderExecute();
    EXPECT_EQ(box.Last().text.toStdString(), "Validation correctement terminée");
    // The count and the origin are read together: "1 P" means that the two lines of 986901 made a
    // single liquidation, of origin P, and that the rejected record made none.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(COUNT(*), ' ', MIN(ORIGINE)) FROM LIQUIDATIONS WHERE "
                                   "ETABLISSEMENT_ID = '0750086R'"))
                  .toStdString(),
              "1 P");
    // The rejected record has left the list as well, not just the one that was validated.
    EXPECT_TRUE(q.IsEmpty());
    // Nothing left to print: told, no preview.
    w->Print();
    // The count is still 1 from the first print, so the second call stopped before the preview.
    EXPECT_EQ(apercus, 1);
    EXPECT_EQ(box.Last().text.toStdString(), "Aucune liquidation externe à imprimer...");
    qor::testing::ExpectBooksBalanced(Base());
    form.FermerFenetres();
}

// Another workstation holding the record's lines: the save waits, tries again, then tells the user
// to cancel and refresh, and OK stays disabled; nothing is written.
TEST_F(FenetresPayes, ANatureAccountHeldByAnotherWorkstationIsRefusedAndOkDisabled) {
    RegisterExternalWindows();
    TMainForm form(pilvo::Program());
    form.Executer(QStringLiteral("ActionLiqExtAttente"));
    TfrmVisuLiqExt* w = Liste(form);
    ASSERT_NE(w, nullptr);
    Aller(*w, 986901);
    // A second connection plays the other workstation. Locks taken on the window's own connection
    // would not block its save.
    auto autre = qor::testing::TestDatabase::Instance().ConnectApp();
    // The row locks of SELECT ... FOR UPDATE last until the transaction ends. Without an explicit
    // transaction, autocommit would release them as soon as the select finished and the save would
    // go through.
    autre->Execute(QStringLiteral("START TRANSACTION"));
    qor::db::OpenStatement(*autre,
                           QStringLiteral("SELECT COMPTE_ID FROM PAYES_IMPUTATIONS WHERE PAYE_ID = 986901 FOR UPDATE"));
    // Shortens the wait to one second per attempt on the connection the window saves with; with
    // the server's usual timeout the retries would make the test very slow.
    dmMain()->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    bool desactive = false;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailLiqExt&>(d);
        f.cbCompteNature->setCurrentText(QStringLiteral("Q782 - Nature Q2"));
        f.btOK->click();
        // The button's state is copied while the dialog is certain to exist, and checked once
        // Modify has returned.
        desactive = !f.btOK->isEnabled();
        return f.result();
    });
    w->Modify();
    // Frees the rows, then the next statement puts the session's lock timeout back to the server's
    // global value.
    autre->Execute(QStringLiteral("ROLLBACK"));
    dmMain()->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
    EXPECT_TRUE(desactive);
    EXPECT_EQ(box.Last().text.toStdString(),
              "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
              "sauvegardées.\rVeuillez annuler votre saisie et actualiser votre affichage");
    // Three dashes: neither line of 986901 received the account chosen in the dialog.
    EXPECT_EQ(Natures().toStdString(), "-,-,-");
}

TEST_F(FenetresPayes, ARecordValidatedMeanwhileIsNotShown) {
    TMainForm form(pilvo::Program());
    TfrmVisuLiqExt::Ouvrir(QString(), fmReadWrite);
    TfrmVisuLiqExt* w = Liste(form);
    ASSERT_NE(w, nullptr);
    Aller(*w, 986901);
    // The reception is confirmed behind the window's back, after the list was loaded. The row is
    // still selected on screen, so Modify has to find out from the database that the record is no
    // longer pending.
    Sql(QStringLiteral("UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID = 986611"));
    int vus = 0;
    // The comma expression counts the opening and still returns Rejected. The count must stay at
    // 0, since the message has to come instead of the dialog.
    SetExecuteurDialogue([&](QDialog&) { return ++vus, QDialog::Rejected; });
    w->Modify();
    EXPECT_EQ(vus, 0);
    EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("La liquidation a été validée par un autre utilisateur !")))
        << box.Last().text.toStdString();
    form.FermerFenetres();
}

TEST_F(FenetresPayes, ARecordWithoutBudgetLineShowsTheChapterAndAccountItsCodesName) {
    TMainForm form(pilvo::Program());
    TfrmVisuLiqExt::Ouvrir(QString(), fmReadWrite);
    TfrmVisuLiqExt* w = Liste(form);
    ASSERT_NE(w, nullptr);
    // One case: the account code written on the line, then the chapter and account ids the panel
    // should show, with -1 standing for no account.
    struct Cas {
        const char* compte;
        int chapitre, compteId;
    };
    // Q9 is no account of the chapter: the chapter alone; Q. is its class heading's line.
    for (const Cas& c : {Cas{"Q9", 986062, -1}, Cas{"Q.", 986062, 986311}}) {
        Sql(QStringLiteral("UPDATE PAYES_IMPUTATIONS SET COMPTE = '%1' WHERE PAYE_IMPUTATION_ID = 986924")
                .arg(QLatin1String(c.compte)));
        // The change was made directly in the database, so the list is read again before the
        // record is selected and opened.
        w->RefreshData();
        Aller(*w, 986903);
        int chapitre = 0, compte = 0;
        SetExecuteurDialogue([&](QDialog& d) {
            auto& f = dynamic_cast<TfrmDetailLiqExt&>(d);
            chapitre = f.pnImputation->GetChapitreId();
            compte = f.pnImputation->GetCompteId();
            return static_cast<int>(QDialog::Rejected);
        });
        // View is used because a rejected record cannot be modified.
        w->View();
        EXPECT_EQ(chapitre, c.chapitre) << c.compte;
        // Zero and negative ids both count as no account: a panel returning 0 for Q9 becomes -1
        // and matches the case, while 986311 is compared as it is.
        EXPECT_EQ(compte <= 0 ? -1 : compte, c.compteId) << c.compte;
    }
    form.FermerFenetres();
}

// Received pay records are validated, never added or deleted here, whatever the access mode.
TEST_F(FenetresPayes, NoModeOffersToAddOrDelete) {
    TMainForm form(pilvo::Program());
    TfrmVisuLiqExt::Ouvrir(QString(), fmReadOnly);
    TfrmVisuLiqExt* w = Liste(form);
    ASSERT_NE(w, nullptr);
    // The window opens read-only and then goes to read-write, back, and to read-write again, so a
    // switch of mode that brought the two actions back would be caught.
    for (TFormMode mode : {fmReadWrite, fmReadOnly, fmReadWrite}) {
        w->SetFormMode(mode);
        EXPECT_FALSE(w->ActionAjouter->isVisible()) << mode;
        EXPECT_FALSE(w->ActionSupprimer->isVisible()) << mode;
    }
}

TEST_F(FenetresPayes, AReadOnlyUserLooksOnly) {
    TMainForm form(pilvo::Program());
    TfrmVisuLiqExt::Ouvrir(QString(), fmReadOnly);
    TfrmVisuLiqExt* w = Liste(form);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ActionValider->isVisible());
    Aller(*w, 986901);
    int vus = 0;
    QString fiche;
    SetExecuteurDialogue([&](QDialog& d) {
        // Two kinds of dialog pass through this same function, so the cast is made on a pointer,
        // which gives null for the supplier's card instead of throwing.
        auto* f = dynamic_cast<TfrmDetailLiqExt*>(&d);
        if (!f) {  // the supplier's card, opened by "Détail"
            fiche = d.windowTitle();
            return static_cast<int>(QDialog::Rejected);
        }
        ++vus;
        EXPECT_FALSE(f->cbCompteNature->isEnabled());
        EXPECT_FALSE(f->btOK->isVisibleTo(f));
        // Opens the supplier's card from inside the first dialog, so the lambda is entered a
        // second time before this call returns. That inner call fills fiche and leaves before the
        // counter, which is why vus ends at 1.
        emit f->pnFournisseur->btDetailClick();
        f->btFermer->click();
        return f->result();
    });
    w->Modify();  // refused in the handler
    EXPECT_EQ(vus, 0);
    w->View();
    EXPECT_EQ(vus, 1);
    EXPECT_TRUE(fiche.startsWith(QStringLiteral("Visualisation d'un fournisseur"))) << fiche.toStdString();
    // The action is hidden for this user, so its handler is called directly to show that the
    // refusal does not rest on visibility alone.
    w->ActionValiderExecute();  // refused in the handler
    // Unchanged accounts here and CONFIRME still "N" below show that neither the dialog nor the
    // refused validation wrote anything.
    EXPECT_EQ(Natures().toStdString(), "-,-,-");
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONFIRME FROM RECEPTIONS WHERE RECEPTION_ID = 986611")).toStdString(), "N");
    form.FermerFenetres();
}
