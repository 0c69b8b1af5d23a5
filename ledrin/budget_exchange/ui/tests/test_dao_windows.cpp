// The DAO windows as a user drives them: "Transfert des DAO" zips set 1 under the kind's name in the
// folder typed; the next sending is warned that set 1 was not received (number and establishment,
// no exercise) and Annuler changes nothing; nothing waiting is told and makes no zip. The transfers
// window lists the waiting node, then each set with its kinds. Both lists print what they show.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QCalendarWidget>
#include <QtTest/QTest>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/record_fingerprint.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/main_form.h"
#include "ledrin/budget_exchange/tests/support_reception.h"
#include "ledrin/budget_exchange/ui/dao_history_window.h"
#include "ledrin/budget_exchange/ui/dao_set_window.h"
#include "ledrin/budget_exchange/ui/dao_transfers_window.h"
#include "ledrin/budget_exchange/ui/dao_waiting_window.h"
#include "platform/db/statement.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TfrmTransfertDAO;
using qor::ledrin::budget_exchange::TfrmVisuTransfertDAO;

namespace {

// SetUp calls this before any window is built, since Qt widgets need an existing QApplication.
void app() { qor::testing::EnsureApplication("test"); }

// A validated entry paid by the bank and its DAO of that kind.
void dao(long long id, const char* type, const char* nature, const char* montant) {
    // One id serves as key of the entry, of its line and of its DAO, and as the entry's number, so
    // a test can reach all three rows from the id it passed.
    Sql(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
                       "DATE_VALIDATION, ORIGINE) VALUES (%1, '0750002B', 'G', 0, %1, '2018-06-15', 'OC')")
            .arg(id));
    // The amount is pasted into the SQL as a bare number, so it must be written with a decimal
    // point, as in "12.5". It is the credit of the 5151 line, and it is what the lists and totals
    // of the prints are checked against.
    Sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, CREDIT, NUMERO_LIGNE) "
                       "VALUES (%1, %1, %2, %3, 2)")
            .arg(id)
            .arg(Compte("5151"))
            .arg(QString::fromLatin1(montant)));
    // TRANSFERT_CG_ID is not given and stays NULL, which is how a DAO counts as waiting; sending
    // fills it. The account 6061 is held by the DAO row alone, as the entry gets no line for it.
    Sql(QStringLiteral("INSERT INTO ECRITURES_DAO (ECRITURE_ID, MENUE_DIVERSE, NATURE, COMPTE_CG_ID) VALUES (%1, '%2', '%3', %4)")
            .arg(id)
            .arg(QString::fromLatin1(type), QString::fromLatin1(nature))
            .arg(Compte("6061")));
}

// Each test starts with two waiting DAO, one of each kind, and a scripted message box that answers
// in place of the user. GoogleTest builds a new fixture for every test, so the messages and the
// transfer folder start empty; the database is shared and is emptied in SetUp.
class FenetresDAO : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        // The tables that refer to others are emptied first: DAO and lines before the entries, and
        // the sets last, since DAO rows point to them. With no set left, the first sending of a
        // test gets number 1.
        for (const char* s : {"DELETE FROM ECRITURES_DAO", "DELETE FROM LIGNES_ECRITURES", "DELETE FROM ECRITURES",
                              "DELETE FROM TRANSFERTS_CG"})
            Sql(QString::fromLatin1(s));
        PreparerBase();
        // Both accounts must exist before dao() is called, which looks up their ids through
        // Compte().
        CreerCompte(QStringLiteral("5151"), true);
        CreerCompte(QStringLiteral("6061"), true);
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QStringLiteral("0750002B"));
        qor::EtablissementCourant = &etablissement;
        qor::ExerciceCourant = true;
        // The amounts to remember for the printed totals: 12.5 for the petty expense (M) and 40
        // for the miscellaneous one (D).
        dao(9201, "M", "TIMBRES", "12.5");
        dao(9202, "D", "TAXE", "40");
    }
    // Runs before the fixture's members are destroyed, so the globals never point at a dead
    // establishment or data module.
    void TearDown() override {
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }

    // Drives the sending window without showing it and returns the number of the set made, 1 for
    // the first. Messages raised on the way go to `box`, so an answer to a question must be queued
    // before the call.
    int envoyer() {
        TfrmTransfertDAO w(*poste.dm, College(), -1);
        w.Initialiser();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Transfert des DAO"));
        w.edRepertoire()->setText(dossier.path());
        w.btOKClick();
        return w.Resultat().numero;
    }
    // No name filter: an unexpected file of any kind in the folder would also make a comparison
    // fail.
    QStringList zips() const { return QDir(dossier.path()).entryList(QDir::Files); }

    // The text of what `imprimer` prints (empty when it prints nothing), through pdftotext.
    template <class F>
    QString texteImprime(F imprimer) {
        // The folder is new at each call, so the single PDF expected in it can only come from this
        // print. Headless mode is global and is cleared before the PDF is read, leaving later
        // prints unaffected.
        QTemporaryDir impressions;
        qor::report::setHeadless(qor::report::HeadlessSettings{impressions.path(), true});
        imprimer();
        qor::report::setHeadless(std::nullopt);
        const QStringList pdfs = QDir(impressions.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        // An empty text also stands for several PDFs, or for a pdftotext that failed below. A test
        // that expects no print therefore checks the message shown as well.
        if (pdfs.size() != 1) return {};
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QDir(impressions.path()).filePath(pdfs.front()),
                                              QStringLiteral("-")});
        if (!p.waitForFinished(20000)) return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The order of these members matters: `scope` refers to `box`, so it is declared after it and
    // destroyed before it.
    Poste poste;
    qor::TEtablissement etablissement;
    QTemporaryDir dossier;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(FenetresDAO, SendsZipsAndWarnsOfThePreviousSet) {
    EXPECT_EQ(envoyer(), 1);
    EXPECT_EQ(box.Last().text, QStringLiteral("Transfert effectué avec succès."));
    EXPECT_EQ(zips(), QStringList{QStringLiteral("DAOCG_0750002B_18_1.zip")});
    // Sending ties every waiting DAO to the new set, so none is left with a NULL set.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES_DAO WHERE TRANSFERT_CG_ID IS NULL"), 0);

    // Without a new waiting DAO the second sending would have nothing to send and could end on
    // another message than the warning tested here.
    dao(9203, "M", "PILES", "3");
    box.Clear();
    // Queued before the call because the question is asked while btOKClick runs; this is the
    // Annuler of the warning.
    box.QueueAnswer(qor::mrCancel);
    envoyer();
    ASSERT_FALSE(box.Messages().empty());
    // The first message is the one checked: the warning must come before anything else the sending
    // may say.
    EXPECT_EQ(box.Messages().front().text,
              QStringLiteral("Le précédent transfert (transfert n° 1, établissement 0750002B) n'a pas été réceptionné."));
    EXPECT_EQ(zips(), QStringList{QStringLiteral("DAOCG_0750002B_18_1.zip")});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 1);
    // Only 9203 still waits, since the cancelled sending neither made a set nor tied the DAO to
    // one.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES_DAO WHERE TRANSFERT_CG_ID IS NULL"), 1);

    // The tree: the waiting node with its petty expense, then set 1 with both kinds.
    TfrmVisuTransfertDAO fenetre(nullptr, qor::fmReadWrite);
    // The tree is already filled when the constructor returns, so its nodes are read without any
    // refresh.
    QTreeWidgetItem* racine = fenetre.Arbre->topLevelItem(0);
    ASSERT_NE(racine, nullptr);
    EXPECT_EQ(racine->text(0), "Transferts DAO");
    ASSERT_EQ(racine->childCount(), 2);
    EXPECT_EQ(racine->child(0)->text(0), "en attente");
    ASSERT_EQ(racine->child(0)->childCount(), 1);
    EXPECT_EQ(racine->child(0)->child(0)->text(0), "Menues dépenses");
    EXPECT_EQ(racine->child(1)->text(0), "n° 1 du 15/06/2018");
    EXPECT_EQ(racine->child(1)->childCount(), 2);
    // The root lists the sets; a set its DAO with their kind; the waiting node can be sent.
    EXPECT_EQ(fenetre.Liste->rowCount(), 1);
    EXPECT_FALSE(fenetre.ActionTransferer->isEnabled());
    // Selecting a node updates the title, the list and the actions before the call returns, so no
    // event loop is needed between these steps.
    fenetre.Arbre->setCurrentItem(racine->child(1));
    EXPECT_EQ(fenetre.lbTitre->text(), " Transfert n° 1 du 15/06/2018");
    ASSERT_EQ(fenetre.Liste->rowCount(), 2);
    // Miscellaneous expenses come before petty ones, here as among the kind nodes: row 0 is
    // TAXE's, row 1 is TIMBRES'.
    EXPECT_EQ(fenetre.Liste->item(0, 0)->text(), "Diverse");
    EXPECT_EQ(fenetre.Liste->item(1, 3)->text(), "TIMBRES");
    fenetre.Arbre->setCurrentItem(racine->child(0));
    EXPECT_EQ(fenetre.lbTitre->text(), " DAO en attente de transfert");
    EXPECT_TRUE(fenetre.ActionTransferer->isEnabled());
    // The second kind of set 1, its petty expenses. The waiting node selected just before had
    // enabled the transfer; a node of a set already sent must disable it again.
    fenetre.Arbre->setCurrentItem(racine->child(1)->child(1));
    EXPECT_EQ(fenetre.lbTitre->text(), " Menues dépenses du transfert n° 1 du 15/06/2018");
    EXPECT_EQ(fenetre.Liste->columnCount(), 5);
    EXPECT_FALSE(fenetre.ActionTransferer->isEnabled());
}

TEST_F(FenetresDAO, NothingWaitingIsToldAndMakesNoZip) {
    // Marks both DAO as sent, as if another workstation had taken them. No row is made in
    // TRANSFERTS_CG, so the count of 0 at the end shows that this sending left no set behind.
    Sql("UPDATE ECRITURES_DAO SET TRANSFERT_CG_ID = 1");
    envoyer();
    EXPECT_EQ(box.Last().text, QStringLiteral("Un autre utilisateur est en train d'effectuer le transfert."));
    // Exactly one message, so the refusal is not followed by the one announcing success.
    EXPECT_EQ(box.Messages().size(), 1u);
    EXPECT_TRUE(zips().isEmpty());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 0);
}

// The history: the sent DAO of the kind from its first validation date to the working date; a start
// after the end is refused and both dates reset; a kind with nothing sent prints nothing.
TEST_F(FenetresDAO, TheHistoryListsTheSentDAOOfTheKind) {
    // The history lists sent DAO only, so nothing below would hold without this set.
    ASSERT_EQ(envoyer(), 1);
    qor::ledrin::budget_exchange::TfrmVisuHistoriqueDao h;
    EXPECT_EQ(h.windowTitle(), "Historique des dépenses avant ordonnancement");
    // The start comes from the validation date that dao() gives its entries, 2018-06-15.
    EXPECT_EQ(h.edDebut->date(), QDate(2018, 6, 15));
    EXPECT_EQ(h.edFin->date(), QDate(2018, 6, 15));
    ASSERT_EQ(h.Liste->rowCount(), 1);
    EXPECT_EQ(h.Liste->item(0, 3)->text(), "TAXE");
    EXPECT_EQ(h.Liste->item(0, 0)->text(), "15/06/2018");
    // The box opens on miscellaneous expenses (TAXE); index 1 is petty expenses. The list follows
    // the change without a call to RefreshData.
    h.cbType->setCurrentIndex(1);
    ASSERT_EQ(h.Liste->rowCount(), 1);
    EXPECT_EQ(h.Liste->item(0, 3)->text(), "TIMBRES");

    box.Clear();
    // The 20th is after the end, the 15th. The refusal puts the start back on the 15th, and the
    // list, read for the dates reset, still shows its row.
    h.edDebut->setDate(QDate(2018, 6, 20));
    h.RefreshData();
    EXPECT_EQ(box.Last().text, "La date de fin doit obligatoirement être égale ou postérieure à la date de début !");
    EXPECT_EQ(h.edDebut->date(), QDate(2018, 6, 15));
    EXPECT_EQ(h.Liste->rowCount(), 1);

    // Back among the waiting DAO, TIMBRES leaves the history, which leaves the kind chosen with
    // nothing to list or print.
    Sql("UPDATE ECRITURES_DAO SET TRANSFERT_CG_ID = NULL WHERE MENUE_DIVERSE = 'M'");
    h.RefreshData();
    EXPECT_EQ(h.Liste->rowCount(), 0);
    box.Clear();
    h.Print();
    EXPECT_EQ(box.Last().text, "Aucune dépense avant ordonnancement à éditer");
}

// The waiting list by kind and state; the detail dialog's checks in order, then its save; a DAO sent
// meanwhile is neither modified nor deleted; a deletion reminds to correct the entry.
TEST_F(FenetresDAO, TheWaitingListAndItsDetail) {
    using qor::ledrin::budget_exchange::TfrmDetailDAOenAttente;
    using qor::ledrin::budget_exchange::TfrmVisuDAOenAttente;
    // A DAO without an account is one to modify: this puts 9202 in that state, while 9201 keeps
    // its account.
    Sql(QStringLiteral("UPDATE ECRITURES_DAO SET COMPTE_CG_ID = NULL WHERE ECRITURE_ID = 9202"));
    TfrmVisuDAOenAttente w(nullptr, qor::fmReadWrite);
    ASSERT_EQ(w.Liste->rowCount(), 1);
    EXPECT_EQ(w.Liste->item(0, 3)->text(), "TAXE");
    EXPECT_EQ(w.Liste->item(0, 5)->text(), "A modifier");
    // Index 2 leaves out the DAO to modify and index 1 shows only those, so the single row goes
    // and comes back. Index 0, used further down, shows both states.
    w.cbSelection->setCurrentIndex(2);
    EXPECT_EQ(w.Liste->rowCount(), 0);
    w.cbSelection->setCurrentIndex(1);
    ASSERT_EQ(w.Liste->rowCount(), 1);

    std::vector<QString> vus;
    // Takes the place of the dialog's modal run: Modify() hands over the dialog, the function acts
    // as the user and returns its result. Each refused OK leaves the dialog usable, so one opening
    // goes through all the checks.
    w.executerDetail = [&](TfrmDetailDAOenAttente& d) {
        // The account is empty too at this point, yet the service is what is reported: it is
        // checked first. Once the service is emptied, which is allowed, the missing account comes
        // up, then the unknown one.
        d.cbService->setEditText(QStringLiteral("ZZ"));
        d.btOKClick();
        vus.push_back(box.Last().text);
        d.cbService->setEditText(QString());
        d.btOKClick();
        vus.push_back(box.Last().text);
        d.cbCompte->setEditText(QStringLiteral("6999"));
        d.btOKClick();
        vus.push_back(box.Last().text);
        // The entries start with the account's number, so a prefix search finds the one wanted.
        // findText returns -1 when there is none, which would leave the box without a choice.
        d.cbCompte->setCurrentIndex(d.cbCompte->findText(QStringLiteral("6061"), Qt::MatchStartsWith));
        d.edCommentaire->setText(QStringLiteral("VU"));
        d.btOKClick();
        return d.result();
    };
    w.Modify();
    EXPECT_EQ(vus, (std::vector<QString>{QStringLiteral("Service inconnu ou interdit en D.A.O."),
                                         QStringLiteral("Vous devez renseigner le compte par nature."),
                                         QStringLiteral("Compte inconnu.")}));
    // The comparison gives 1 when the account saved is 6061 of this establishment. The service was
    // left empty and is stored as NULL; COALESCE turns it into '-', since a single NULL would make
    // the whole CONCAT NULL.
    EXPECT_EQ(Texte("SELECT CONCAT(COMPTE_CG_ID = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE NUMERO = '6061' AND "
                    "ETABLISSEMENT_ID = '0750002B'), '|', COMMENTAIRE, '|', COALESCE(SERVICE, '-')) FROM ECRITURES_DAO "
                    "WHERE ECRITURE_ID = 9202"),
              "1|VU|-");
    // The filter is still on the DAO to modify; 9202 now has its account, so the list read again
    // after the save is empty.
    EXPECT_EQ(w.Liste->rowCount(), 0) << "no longer to modify";

    // Petty expenses: a DAO another user sent meanwhile is refused; a waiting one deleted.
    w.Onglets->setCurrentIndex(1);
    // TIMBRES has its account and would be hidden by the filter used so far, so the selection goes
    // back to both states.
    w.cbSelection->setCurrentIndex(0);
    ASSERT_EQ(w.Liste->rowCount(), 1);
    // Another user's sending, made by hand after the list was read: the window still shows 9201 as
    // waiting. Modify and Delete must therefore look at the database and not at their row.
    Sql("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO) VALUES (77, '0750002B', 'AO', 1)");
    Sql("UPDATE ECRITURES_DAO SET TRANSFERT_CG_ID = 77 WHERE ECRITURE_ID = 9201");
    w.Modify();
    EXPECT_EQ(box.Last().text, "Un transfert d'écriture a été effectué, vous ne pouvez donc pas modifier l'écriture.");
    w.Delete();
    EXPECT_EQ(box.Last().text, "Un transfert d'écriture a été effectué, vous ne pouvez donc pas supprimer l'écriture.");
    // Waiting again, so that the same row can now really be deleted.
    Sql("UPDATE ECRITURES_DAO SET TRANSFERT_CG_ID = NULL WHERE ECRITURE_ID = 9201");
    box.Clear();
    // Yes to the confirmation. The reminder comes after it, which is why it is the last message.
    box.QueueAnswer(qor::mrYes);
    w.Delete();
    EXPECT_EQ(box.Last().text, "Pensez à modifier l'écriture comptable.");
    // Only the DAO goes; its accounting entry stays, hence the reminder to correct it.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES_DAO WHERE ECRITURE_ID = 9201"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ECRITURE_ID = 9201"), 1);
    EXPECT_EQ(w.Liste->rowCount(), 0);
}

// A DAO another workstation holds while this one saves or deletes it: the user is told in the
// program's words (never the server's), the DAO is kept as it was and stays in the list.
TEST_F(FenetresDAO, ASaveOrDeletionWaitingForAnotherWorkstationIsToldInFrench) {
    using qor::ledrin::budget_exchange::TfrmDetailDAOenAttente;
    using qor::ledrin::budget_exchange::TfrmVisuDAOenAttente;
    TfrmVisuDAOenAttente w(nullptr, qor::fmReadWrite);
    w.Onglets->setCurrentIndex(1);
    w.cbSelection->setCurrentIndex(0);
    ASSERT_EQ(w.Liste->rowCount(), 1);

    // A second workstation with its own connection. The lock taken by FOR UPDATE lasts until its
    // transaction ends, so every write to 9201 from the first workstation has to wait.
    Poste autre;
    qor::db::Run(autre.dm->MyConnection(), "START TRANSACTION");
    qor::db::Run(autre.dm->MyConnection(), "SELECT * FROM ECRITURES_DAO WHERE ECRITURE_ID = 9201 FOR UPDATE");
    // Set on the connection the window works with, and for that session only. InnoDB waits 50
    // seconds by default; with 1 second the save and the deletion each give up quickly.
    qor::db::Run(poste.dm->MyConnection(), "SET SESSION innodb_lock_wait_timeout = 1");
    // The text expected comes from the message catalogue. It must not be empty, or the comparisons
    // below would prove nothing.
    const QString attente = poste.dm->GetMessageTexte(240);
    ASSERT_FALSE(attente.isEmpty());

    QString ditEnregistrement;
    w.executerDetail = [&](TfrmDetailDAOenAttente& d) {
        d.cbCompte->setCurrentIndex(d.cbCompte->findText(QStringLiteral("6061"), Qt::MatchStartsWith));
        d.edNature->setText(QStringLiteral("AUTRE"));
        d.btOKClick();
        // Kept while the dialog is still open, so a message shown after it closes cannot replace
        // the one the save gave.
        ditEnregistrement = box.Last().text;
        return d.result();
    };
    w.Modify();
    EXPECT_EQ(ditEnregistrement, attente);

    box.Clear();
    // The deletion must be confirmed, or it would stop before reaching the locked row.
    box.QueueAnswer(qor::mrYes);
    w.Delete();
    EXPECT_EQ(box.Last().text, attente);
    // The box was cleared, so these are the messages of the deletion alone. "Lock wait" belongs to
    // the server's own error text, and the reminder is for a deletion that succeeded.
    for (const auto& m : box.Messages()) {
        EXPECT_FALSE(m.text.contains(QLatin1String("Lock wait"))) << m.text.toStdString();
        EXPECT_NE(m.text, QStringLiteral("Pensez à modifier l'écriture comptable."));
    }
    // Frees the row. The other workstation changed nothing in its transaction, so TIMBRES read
    // next shows that neither the save nor the deletion went through.
    qor::db::Run(autre.dm->MyConnection(), "ROLLBACK");
    EXPECT_EQ(Texte("SELECT NATURE FROM ECRITURES_DAO WHERE ECRITURE_ID = 9201"), "TIMBRES");
    EXPECT_EQ(w.Liste->rowCount(), 1);
}

// Each tab comes back to the row it was left on.
TEST_F(FenetresDAO, EachTabKeepsItsRow) {
    using qor::ledrin::budget_exchange::TfrmVisuDAOenAttente;
    // A second miscellaneous expense, so that the first tab has a row other than the first one to
    // come back to.
    dao(9203, "D", "LOYER", "60");
    TfrmVisuDAOenAttente w(nullptr, qor::fmReadWrite);
    ASSERT_EQ(w.Liste->rowCount(), 2);
    w.Liste->setCurrentCell(1, 0);
    // The row is recognised by its nature, so the test does not depend on the order of the list.
    const QString laissee = w.Liste->item(1, 3)->text();
    w.Onglets->setCurrentIndex(1);
    ASSERT_EQ(w.Liste->rowCount(), 1);
    // The tab opened for the first time also has a current row; currentRow() would be -1 without
    // one, and item() would then return null.
    EXPECT_EQ(w.Liste->item(w.Liste->currentRow(), 3)->text(), "TIMBRES");
    w.Onglets->setCurrentIndex(0);
    ASSERT_EQ(w.Liste->rowCount(), 2);
    EXPECT_EQ(w.Liste->item(w.Liste->currentRow(), 3)->text(), laissee);
}

// Two workstations on one DAO: the dialog shows what the other saved after the list was read, and
// a change the other saves while the dialog is open is never overwritten: the save is refused with
// the catalogue's words and the other's values stay.
TEST_F(FenetresDAO, TheDetailNeverOverwritesAnotherUsersChange) {
    using qor::ledrin::budget_exchange::TfrmDetailDAOenAttente;
    using qor::ledrin::budget_exchange::TfrmVisuDAOenAttente;
    TfrmVisuDAOenAttente w(nullptr, qor::fmReadWrite);
    ASSERT_EQ(w.Liste->rowCount(), 1);
    // Written after the window read its list, which still holds TAXE. The dialog must show the new
    // value, so the record has to be read again when it opens.
    Sql("UPDATE ECRITURES_DAO SET NATURE = 'TAXE AUTRE POSTE' WHERE ECRITURE_ID = 9202");
    QString montree;
    w.executerDetail = [&](TfrmDetailDAOenAttente& d) {
        montree = d.edNature->text();
        // The other user changes the comment while this one edits the nature and the account. The
        // save is refused although the columns differ, so the check is not limited to the fields
        // edited here.
        Sql("UPDATE ECRITURES_DAO SET COMMENTAIRE = 'SAISI AILLEURS' WHERE ECRITURE_ID = 9202");
        d.cbCompte->setCurrentIndex(d.cbCompte->findText(QStringLiteral("6061"), Qt::MatchStartsWith));
        d.edNature->setText(QStringLiteral("ICI"));
        d.btOKClick();
        return d.result();
    };
    w.Modify();
    EXPECT_EQ(montree, "TAXE AUTRE POSTE");
    EXPECT_EQ(box.Last().text, qor::EEnregistrementModifie::Texte());
    // Neither ICI nor the account chosen may be written in part: the nature and the comment are
    // both those of the other user.
    EXPECT_EQ(Texte("SELECT CONCAT(NATURE, '|', COMMENTAIRE) FROM ECRITURES_DAO WHERE ECRITURE_ID = 9202"),
              "TAXE AUTRE POSTE|SAISI AILLEURS");

    // Opened again, it starts from the other's values and saves.
    w.executerDetail = [&](TfrmDetailDAOenAttente& d) {
        // The new opening reads the record again, comment included. With no change made elsewhere
        // meanwhile, the same edit is now accepted and keeps that comment.
        EXPECT_EQ(d.edCommentaire->text(), "SAISI AILLEURS");
        d.cbCompte->setCurrentIndex(d.cbCompte->findText(QStringLiteral("6061"), Qt::MatchStartsWith));
        d.edNature->setText(QStringLiteral("ICI"));
        d.btOKClick();
        return d.result();
    };
    w.Modify();
    EXPECT_EQ(Texte("SELECT CONCAT(NATURE, '|', COMMENTAIRE) FROM ECRITURES_DAO WHERE ECRITURE_ID = 9202"),
              "ICI|SAISI AILLEURS");
}

// The waiting list prints its active page (kind, its DAO with their comments, the total); an empty
// page is told. The transfers window prints the node's DAO with their kinds under the node's title,
// a kind node under its set's.
TEST_F(FenetresDAO, TheWaitingListAndTheTransfersWindowPrintWhatTheyShow) {
    using qor::ledrin::budget_exchange::TfrmVisuDAOenAttente;
    // With TAXE at 40, this makes the page's total 47.25.
    dao(9203, "D", "ABONNEMENT", "7.25");
    Sql("UPDATE ECRITURES_DAO SET COMMENTAIRE = 'REVUE ANNUELLE' WHERE ECRITURE_ID = 9203");
    {
        TfrmVisuDAOenAttente w(nullptr, qor::fmReadWrite);
        ASSERT_EQ(w.Liste->rowCount(), 2);
        const QString texte = texteImprime([&] { w.Print(); });
        for (const char* attendu : {"DEPENSES AVANT ORDONNANCEMENT EN ATTENTE DE TRANSFERT", "Diverses dépenses",
                                    "Commentaire", "TAXE", "ABONNEMENT", "REVUE ANNUELLE", "40.00", "7.25", "47.25",
                                    "5151", "6061", "15/06/2018", "Total :"})
            EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
        EXPECT_FALSE(texte.contains(QStringLiteral("TIMBRES"))) << "the petty expense is on the other page";
        EXPECT_FALSE(texte.contains(QStringLiteral("Menues")));

        w.Onglets->setCurrentIndex(1);
        const QString menues = texteImprime([&] { w.Print(); });
        EXPECT_TRUE(menues.contains(QStringLiteral("Menues dépenses"))) << menues.toStdString();
        EXPECT_TRUE(menues.contains(QStringLiteral("TIMBRES")));
        EXPECT_FALSE(menues.contains(QStringLiteral("TAXE")));

        // Both petty and miscellaneous expenses have their account here, so this filter empties
        // the page.
        w.cbSelection->setCurrentIndex(1);  // nothing to modify
        ASSERT_EQ(w.Liste->rowCount(), 0);
        box.Clear();
        // The empty text alone could also mean a failed conversion; the message checked next shows
        // that the print was declined.
        EXPECT_TRUE(texteImprime([&] { w.Print(); }).isEmpty());
        EXPECT_EQ(box.Last().text, "Aucune dépense avant ordonnancement à éditer");
    }

    // The order counts: the three DAO made so far go into set 1, and PILES, added after, is the
    // only one waiting. The window is built last so that its tree has both nodes.
    ASSERT_EQ(envoyer(), 1);
    dao(9204, "M", "PILES", "3");
    TfrmVisuTransfertDAO fenetre(nullptr, qor::fmReadWrite);
    QTreeWidgetItem* racine = fenetre.Arbre->topLevelItem(0);
    ASSERT_NE(racine, nullptr);
    ASSERT_EQ(racine->childCount(), 2);
    EXPECT_FALSE(fenetre.ActionImprimer->isEnabled()) << "the root lists sets, not DAO";

    fenetre.Arbre->setCurrentItem(racine->child(1));
    EXPECT_TRUE(fenetre.ActionImprimer->isEnabled());
    const QString jeu = texteImprime([&] { fenetre.Print(); });
    // The set's total joins both kinds: 40 + 7.25 + 12.50 = 59.75.
    for (const char* attendu : {"DEPENSES AVANT ORDONNANCEMENT DU TRANSFERT N° 1 DU 15/06/2018", "Type de dépense",
                                "Diverses dépenses", "Menues dépenses", "TAXE", "ABONNEMENT", "TIMBRES", "59.75"})
        EXPECT_TRUE(jeu.contains(QString::fromUtf8(attendu))) << attendu << "\n" << jeu.toStdString();
    EXPECT_FALSE(jeu.contains(QStringLiteral("PILES"))) << "still waiting";

    // A kind node prints under its set's title, but only its own DAO: TIMBRES is there, TAXE is
    // not.
    fenetre.Arbre->setCurrentItem(racine->child(1)->child(1));
    const QString genre = texteImprime([&] { fenetre.Print(); });
    EXPECT_TRUE(genre.contains(QStringLiteral("DEPENSES AVANT ORDONNANCEMENT DU TRANSFERT N° 1 DU 15/06/2018")))
        << genre.toStdString();
    EXPECT_TRUE(genre.contains(QStringLiteral("TIMBRES")));
    EXPECT_TRUE(genre.contains(QStringLiteral("12.50")));
    EXPECT_FALSE(genre.contains(QStringLiteral("TAXE")));

    // The waiting node has its own title and shows the reverse of the set: PILES without the DAO
    // already sent.
    fenetre.Arbre->setCurrentItem(racine->child(0));
    const QString attente = texteImprime([&] { fenetre.Print(); });
    EXPECT_TRUE(attente.contains(QStringLiteral("DEPENSES AVANT ORDONNANCEMENT EN ATTENTE DE TRANSFERT")))
        << attente.toStdString();
    EXPECT_TRUE(attente.contains(QStringLiteral("PILES")));
    EXPECT_FALSE(attente.contains(QStringLiteral("TIMBRES")));
}

// Before the budget is received the main window asks whether to look at the waiting DAO all the same:
// No opens nothing, Yes the list; once the budget's services are there it opens without asking.
TEST_F(FenetresDAO, TheWaitingListBeforeTheBudgetIsReceivedIsOfferedAfterAQuestion) {
    using qor::ledrin::budget_exchange::TfrmVisuDAOenAttente;
    // Compared whole, so the carriage return between the two sentences and the no-break space
    // before the question mark are part of what is expected.
    const QString question =
        QString::fromUtf8("Le budget n'a pas été réceptionné.\rVoulez-vous quand même visualiser les DAO en attente\u00a0?");
    // The service goes before the reference it points to. The assertion then makes sure that no
    // other service remains, as a single one would suppress the question.
    Sql("DELETE FROM SERVICES WHERE SERVICE_ID = 990901");
    Sql("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = 990901");
    ASSERT_TRUE(qor::MainQueries(*poste.dm).Services_Vide());
    qor::ledrin::budget_exchange::RegisterDAOWindows();
    qor::TMainForm f(qor::ledrin::Program());
    // Looks for the list among the main window's sub-windows by the type of the widget inside;
    // qobject_cast gives null for any other window.
    const auto ouverte = [&] {
        for (QMdiSubWindow* s : f.MdiArea()->subWindowList())
            if (qobject_cast<TfrmVisuDAOenAttente*>(s->widget())) return true;
        return false;
    };
    box.QueueAnswer(qor::mrNo);
    f.Executer(QStringLiteral("ActionDAOenAttenteCG"));
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text, question);
    EXPECT_EQ(box.Last().kind, qor::mtInformation);
    EXPECT_FALSE(ouverte());

    // The box is not cleared after the first try, so the second question brings the count to 2.
    box.QueueAnswer(qor::mrYes);
    f.Executer(QStringLiteral("ActionDAOenAttenteCG"));
    EXPECT_EQ(box.Messages().size(), 2u);
    EXPECT_TRUE(ouverte());
    // A list left open would make ouverte() true in the last part whatever the action did.
    // subWindowList() returns a copy, so deleting while going through it is sound, and each
    // sub-window takes its widget with it.
    for (QMdiSubWindow* s : f.MdiArea()->subWindowList()) delete s;

    // The reference first, then the service that points to it: with one service present the budget
    // counts as received and nothing is asked.
    Sql("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE) VALUES (990901, '0750002B', 'AP')");
    Sql("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, VISIBLE_COMPTABLE) VALUES (990901, 990901, 'D', 'O')");
    box.Clear();
    f.Executer(QStringLiteral("ActionDAOenAttenteCG"));
    EXPECT_TRUE(box.Messages().empty());
    EXPECT_TRUE(ouverte());
    for (QMdiSubWindow* s : f.MdiArea()->subWindowList()) delete s;
    Sql("DELETE FROM SERVICES WHERE SERVICE_ID = 990901");
    Sql("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = 990901");
}

// The waiting list as a list window: Enter and a double click open the current DAO for modification
// (shown only, read-only), F5 reads the list again, the grid offers the actions; the service box
// takes what is typed in capitals.
TEST_F(FenetresDAO, TheWaitingListOpensOnEnterAndRefreshesOnF5) {
    using qor::ledrin::budget_exchange::TfrmDetailDAOenAttente;
    using qor::ledrin::budget_exchange::TfrmVisuDAOenAttente;
    QMdiArea zone;
    // A host whose help function only notes the context asked for, so that F1 can be checked. It
    // is a local of this test, which is why the former host is kept and put back below.
    qor::MdiChildWindowHost hote(&zone, nullptr, 5);
    std::vector<int> aides;
    hote.SetHelpFunction([&](int contexte) { aides.push_back(contexte); });
    qor::ChildWindowHost* avant = qor::SetChildWindowHost(&hote);
    TfrmVisuDAOenAttente w(nullptr, qor::fmReadWrite);
    w.show();
    w.activateWindow();
    // Keys and focus depend on the window being active, and activation is asynchronous: without
    // this wait the key could reach nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(w.Liste->rowCount(), 1);
    QStringList titres;
    QString service;
    // Notes the title at each opening and returns Rejected, so no opening saves anything and the
    // rows stay as they are. The same function serves Enter, the double click and the read-only
    // window.
    w.executerDetail = [&](TfrmDetailDAOenAttente& d) {
        titres << d.windowTitle();
        if (d.cbService->isEnabled()) {
            QTest::keyClicks(d.cbService->lineEdit(), QStringLiteral("zq"));
            service = d.cbService->currentText();
        }
        return int(QDialog::Rejected);
    };
    w.Liste->setFocus();
    QTest::keyClick(w.Liste, Qt::Key_Return);
    EXPECT_EQ(titres, QStringList{QStringLiteral("Modification d'une dépense avant ordonnancement")});
    EXPECT_EQ(service, QStringLiteral("ZQ"));
    {
        // Built directly because the function above never shows its dialog, while F1 has to be
        // pressed in one that is visible and active.
        TfrmDetailDAOenAttente d(w.DataModule(), w.Lignes().front(), 2);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(&d, Qt::Key_F1);
    }
    qor::SetChildWindowHost(avant);
    EXPECT_EQ(aides, std::vector<int>{611}) << "F1 in a miscellaneous expense";
    // visualItemRect() gives viewport coordinates, so the clicks are sent to the viewport and not
    // to the table itself.
    const QRect cellule = w.Liste->visualItemRect(w.Liste->item(0, 0));
    QTest::mouseClick(w.Liste->viewport(), Qt::LeftButton, {}, cellule.center());
    QTest::mouseDClick(w.Liste->viewport(), Qt::LeftButton, {}, cellule.center());
    // One opening from Enter and one from the double click: the single click before it only
    // selects the row.
    EXPECT_EQ(titres.size(), 2);
    EXPECT_TRUE(w.Liste->actions().contains(w.ActionActualiser));
    EXPECT_TRUE(w.Liste->actions().contains(w.ActionModifier));
    EXPECT_TRUE(w.ToolBarActions().contains(w.ActionActualiser));
    ASSERT_EQ(w.OwnMenus().size(), 1);
    EXPECT_EQ(w.OwnMenus().front()->title(), QStringLiteral("Selection"));
    // Each DAO window opens its own help page.
    EXPECT_EQ(w.HelpContext(), 610);
    EXPECT_EQ(qor::ledrin::budget_exchange::TfrmVisuHistoriqueDao().HelpContext(), 622);
    EXPECT_EQ(TfrmVisuTransfertDAO(nullptr, qor::fmReadWrite).HelpContext(), 620);

    // Written behind the window's back: the list keeps its single row until F5 reads the two.
    dao(9204, "D", "LOYER", "60");
    EXPECT_EQ(w.Liste->rowCount(), 1);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Liste->setFocus();
    QTest::keyClick(w.Liste, Qt::Key_F5);
    EXPECT_EQ(w.Liste->rowCount(), 2);

    TfrmVisuDAOenAttente lecture(nullptr, qor::fmReadOnly);
    lecture.show();
    lecture.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&lecture));
    titres.clear();
    lecture.executerDetail = w.executerDetail;
    lecture.Liste->setFocus();
    // Key_Enter is the keypad's key, Key_Return above the main one; both must open the DAO. In
    // read-only the title says Visualisation and not Modification.
    QTest::keyClick(lecture.Liste, Qt::Key_Enter);
    EXPECT_EQ(titres, QStringList{QStringLiteral("Visualisation d'une dépense avant ordonnancement")});
}

// A day picked in the history's drop-down calendar reads the list again at once.
TEST_F(FenetresDAO, TheHistoryFollowsADayPickedInTheCalendar) {
    ASSERT_EQ(envoyer(), 1);
    qor::ledrin::budget_exchange::TfrmVisuHistoriqueDao h;
    h.show();
    ASSERT_EQ(h.Liste->rowCount(), 1);
    // The start is moved back first: with the 15th as start, an end on the 10th would be refused
    // and both dates reset.
    h.edDebut->setDate(QDate(2018, 6, 1));
    QCalendarWidget* calendrier = h.edFin->calendarWidget();
    calendrier->setSelectedDate(QDate(2018, 6, 10));
    // Selecting a date by program does not send clicked(), which a user's click does, so the
    // signal is emitted by hand; the events it may have queued are then processed.
    emit calendrier->clicked(QDate(2018, 6, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(h.edFin->date(), QDate(2018, 6, 10));
    EXPECT_EQ(h.Liste->rowCount(), 0) << "the DAO validated on the 15th is after the day picked";
    EXPECT_TRUE(h.Liste->actions().contains(h.ActionImprimer));
}
