// The recovery documents' window: the tree shows the waiting orders and the slips by state; a print
// closed without going out numbers nothing; printed, the slip appears to validate and a new print
// is refused (430) until its validation; the validation makes the receivables and the slip
// validated, to be printed again without writing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/receivables/recovery/ui/documents_window.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::recovery;
using qor::Currency;

namespace {

// Drives the documents window against a live test database and checks the outcome twice, in the
// widgets and by SQL. A test creates orders with ordre(), opens the window, selects a node found
// by noeud(), then calls Editer, Valider or Reediter, so selection comes before the operation.
// Nobody is there to answer dialogs: the preview is a callback or a headless print, the wizard is
// a callback, and messages land in a scripted box. A second Poste plays another workstation with
// its own connection for the concurrent cases. The fixture's TearDown removes the rows and global
// settings that would otherwise leak into the next test.
void app() { qor::testing::EnsureApplication("test_documents_window"); }

// GoogleTest builds a new fixture for each test, so the print folder, the workstation and the
// message box start fresh, while the database and the main data module pointer are shared and must
// be put back by hand.
class Documents : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        // The three rows build one usable debtor account, 990007: the reference account, its
        // function PAR, and the establishment's own account pointing to that reference. They go in
        // from the referenced row to the referring one, and ordre() depends on this id.
        Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (990007, '41198')"));
        Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990007, 'PAR')"));
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, COMPTE_REFERENCE_ID) "
                           "VALUES (990007, '0750002B', '41198', 'Particuliers', 990007)"));
        qor::SetDmMain(poste.dm.get());
    }
    void TearDown() override {
        // The global pointer is cleared while poste still exists, since the fixture's members are
        // destroyed only after TearDown.
        qor::SetDmMain(nullptr);
        qor::report::setHeadless(std::nullopt);
        // Only one test creates this trigger, hence IF EXISTS. Dropping it here rather than in
        // that test also covers an early exit from a failed ASSERT; a trigger left behind would
        // refuse the slips of later tests.
        admin()->Execute(QStringLiteral("DROP TRIGGER IF EXISTS TEST_BORDEREAU_REFUSE"));
        // Orders go before slips because a printed order refers to its slip through BORDEREAU_ID.
        Sql(QStringLiteral("DELETE FROM ORDRES_RECOUVREMENT"));
        Sql(QStringLiteral("DELETE FROM BORDEREAUX WHERE ORIGINE = 'OR'"));
    }
    // Saves a waiting order through the data module's own creation path, with id 0 as there is no
    // order yet. The module is a temporary one, apart from the open windows, so a test that adds
    // an order while a window is open calls RafraichirArbre afterwards. Only the amount varies,
    // which lets the tests tell orders apart by it.
    void ordre(int euros) {
        SaisieOrdre s;
        s.etablissementId = QString::fromLatin1(kCollege);
        s.compteId = 990007;
        s.montant = Currency::fromUnits(euros);
        s.reference = QStringLiteral("LOYER");
        s.noTitreOrigine = 3;
        s.noBordOrigine = 1;
        s.debiteur = QStringLiteral("SARL DUPONT");
        s.adresse1 = QStringLiteral("1 RUE HAUTE");
        s.codePostal = QStringLiteral("75005");
        s.ville = QStringLiteral("PARIS");
        TdmVisuRecouvrement(*poste.dm, College(), {QString::fromLatin1(kCollege)})
            .Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, s);
    }
    // Walks the tree from the top, parents before children, and returns the first node whose text
    // begins with `texte`. A prefix is enough because slip nodes end with a state that changes:
    // "N° 1 du" finds slip 1 whether it is to validate or validated, and cannot match "N° 10 du".
    // The item belongs to the tree, so the tests look it up again after an operation instead of
    // keeping the pointer.
    static QTreeWidgetItem* noeud(QTreeWidget* t, const QString& texte) {
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            if ((*it)->text(0).startsWith(texte)) return *it;
        return nullptr;
    }
    // The preview as the user would leave it: printed (the PDFs of the folder) or closed.
    void apercu(bool imprime) { qor::report::setHeadless(qor::report::HeadlessSettings{impressions.path(), imprime}); }
    QStringList pdfs() const { return QDir(impressions.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); }
    // The pages of a PDF as the bursar reads them.
    QStringList pages(const QString& nom) const {
        // pdftotext ends each page with a form feed, so splitting a three-page file gives four
        // pieces, the last one empty. Trailing blank pieces are dropped to make the list's size
        // the page count. If the tool cannot run, the output is empty and so is the list.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), impressions.filePath(nom), QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        QStringList l = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        while (!l.isEmpty() && l.back().trimmed().isEmpty()) l.removeLast();
        return l;
    }
    // Triggers need the owner's rights.
    static std::unique_ptr<qor::db::Connection>& admin() {
        // Opened on the first call and then shared by all tests of the process.
        static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
        return c;
    }
    QTemporaryDir impressions;
    Poste poste;
    // `boite` must be declared before `installee`, which refers to it: members are destroyed in
    // reverse order, so the box is uninstalled before it disappears.
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace

TEST_F(Documents, PrintNumbersOnlyWhenItWentOutAndValidationClosesTheSlip) {
    ordre(100);
    ordre(40);
    TfrmVisuRecouvrementDocuments w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, qor::fmReadWrite);
    QTreeWidgetItem* attente = noeud(w.tvMaitre, QStringLiteral("En attente"));
    ASSERT_NE(attente, nullptr);
    w.tvMaitre->setCurrentItem(attente);
    EXPECT_TRUE(w.ActionEditer->isEnabled());
    EXPECT_FALSE(w.ActionValider->isEnabled());

    int apercus = 0;
    // The callback's result tells Editer whether the print went out; false is a preview closed
    // without printing. The counter shows how often a preview was really reached.
    w.SetApercu([&](qor::report::Report&, const qor::report::Document&) { ++apercus; return false; });
    EXPECT_FALSE(w.Editer());
    EXPECT_EQ(apercus, 1);  // the order forms and the slip, closed unprinted
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE = 'OR'")), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT WHERE NUMERO IS NULL")), 2);

    w.SetApercu([&](qor::report::Report&, const qor::report::Document&) { ++apercus; return true; });
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QStringLiteral("En attente")));
    EXPECT_TRUE(w.Editer());
    QTreeWidgetItem* bordereau = noeud(w.tvMaitre, QString::fromUtf8("N° 1 du 15/06/2018"));
    ASSERT_NE(bordereau, nullptr);
    EXPECT_TRUE(bordereau->text(0).endsWith(QStringLiteral(" (A valider)"))) << bordereau->text(0).toStdString();
    // This third order stays waiting to the end of the test, so the later counts also prove that
    // validation and reprinting leave it alone.
    ordre(10);  // a new waiting order: no new slip before the first is validated
    w.RafraichirArbre();
    QTreeWidgetItem* etab = noeud(w.tvMaitre, QString::fromUtf8("N° établissement 0750002B"));
    ASSERT_NE(etab, nullptr);
    ASSERT_EQ(etab->childCount(), 2);  // the waiting orders first, then the slips
    EXPECT_EQ(etab->child(0)->text(0), "En attente");
    EXPECT_TRUE(etab->child(1)->text(0).startsWith(QString::fromUtf8("N° 1 du")));
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QStringLiteral("En attente")));
    EXPECT_FALSE(w.Editer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(430));
    // Still 2 after three calls to Editer: the refusal came before any preview was opened.
    EXPECT_EQ(apercus, 2);  // order forms and slip once, as one document

    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QString::fromUtf8("N° 1 du")));
    EXPECT_TRUE(w.ActionValider->isEnabled());
    EXPECT_FALSE(w.ActionReediter->isEnabled());
    // Starts at -1, which is no page, so the check for page 1 also proves that the wizard's
    // callback ran.
    int pages = -1;
    QString resultat;
    // The callback takes the place of the user in the wizard. The page and the result text are
    // copied out inside it, while the wizard is still at hand.
    w.SetAssistant([&](TfrmAssistRecouvRenumCreances& a) {
        EXPECT_EQ(a.windowTitle(), QStringLiteral("Validation des recouvrements"));
        EXPECT_FALSE(a.btPrevious->isVisible());
        a.btEndClick();
        pages = a.pcReception->currentIndex();
        resultat = a.lbResultat->text();
    });
    // The result counts the receivables made: the orders of 100 and 40 on the slip, without the
    // waiting order of 10.
    EXPECT_EQ(w.Valider(), 2);
    EXPECT_EQ(pages, 1);  // the success page
    EXPECT_EQ(resultat, QString::fromUtf8("La validation est correctement effectuée."));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES WHERE ORDRE_RECOUVREMENT_ID IS NOT NULL")), 2);
    QTreeWidgetItem* valide = noeud(w.tvMaitre, QString::fromUtf8("N° 1 du"));
    ASSERT_NE(valide, nullptr);
    EXPECT_TRUE(valide->text(0).endsWith(QString::fromUtf8("(Validé)")));
    w.tvMaitre->setCurrentItem(valide);
    EXPECT_TRUE(w.ActionReediter->isEnabled());
    EXPECT_FALSE(w.ActionValider->isEnabled());
    // Two orders are numbered at this point and the order of 10 is not. A reprint that numbered
    // anything would raise the count to 3.
    const auto avant = Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT WHERE NUMERO IS NOT NULL"));
    EXPECT_TRUE(w.Reediter());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT WHERE NUMERO IS NOT NULL")), avant);
    // The third preview is the reprint's, after the unprinted one and the printed one.
    EXPECT_EQ(apercus, 3);
}

// Two users validate the same printed slip: the first gets the receivables, the second's wizard stays
// on its first page with message 236, and no receivable is made twice.
TEST_F(Documents, ASlipValidatedTwiceMakesItsReceivablesOnce) {
    ordre(100);
    TfrmVisuRecouvrementDocuments w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, qor::fmReadWrite);
    w.SetApercu([](qor::report::Report&, const qor::report::Document&) { return true; });
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QStringLiteral("En attente")));
    ASSERT_TRUE(w.Editer());
    // The second window is opened after the print, so its tree already holds the slip.
    Poste autre;
    TfrmVisuRecouvrementDocuments w2(*autre.dm, College(), {QString::fromLatin1(kCollege)}, qor::fmReadWrite);
    // Both windows select the slip before either validates. The second one therefore acts on a
    // tree that still shows it as to validate, and the refusal has to come from the state in the
    // database.
    for (TfrmVisuRecouvrementDocuments* f : {&w, &w2})
        f->tvMaitre->setCurrentItem(noeud(f->tvMaitre, QString::fromUtf8("N° 1 du")));
    // Builds a wizard callback that writes into the caller's variable. The inner lambda refers to
    // page1 or page2 itself, not to something local to `terminer`, so it remains valid after
    // `terminer` has returned.
    const auto terminer = [](int& page) {
        return [&page](TfrmAssistRecouvRenumCreances& a) {
            a.btEndClick();
            page = a.pcReception->currentIndex();
        };
    };
    int page1 = -1, page2 = -1;
    w.SetAssistant(terminer(page1));
    w2.SetAssistant(terminer(page2));
    EXPECT_EQ(w.Valider(), 1);
    EXPECT_EQ(page1, 1);
    EXPECT_EQ(w2.Valider(), 0);
    EXPECT_EQ(page2, 0);
    // Compared by its beginning only, which allows for further text after the message.
    EXPECT_TRUE(boite.Last().text.startsWith(poste.dm->GetMessageTexte(236))) << boite.Last().text.toStdString();
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES WHERE ORDRE_RECOUVREMENT_ID IS NOT NULL")), 1);
}

// The order forms and their slip are one print: closed unprinted, nothing is numbered; printed, one
// file holds a form per order and then the slip, and the numbers on the forms are those kept.
TEST_F(Documents, TheFormsAndTheSlipGoOutAsOneDocument) {
    ordre(100);
    ordre(40);
    TfrmVisuRecouvrementDocuments w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, qor::fmReadWrite);
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QStringLiteral("En attente")));
    // No preview callback is set in this test: the print goes through the report code in headless
    // mode, and real files show what went out.
    apercu(false);
    EXPECT_FALSE(w.Editer());
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT WHERE NUMERO IS NULL")), 2);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE = 'OR'")), 0);

    apercu(true);
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QStringLiteral("En attente")));
    ASSERT_TRUE(w.Editer());
    ASSERT_EQ(pdfs().size(), 1) << pdfs().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(pdfs().front().endsWith(QStringLiteral("Documents_Ordres_recouvrement.pdf"))) << pdfs().front().toStdString();
    const QStringList p = pages(pdfs().front());
    ASSERT_EQ(p.size(), 3);  // one form per order, then the slip
    // The two titles cannot be confused: the slip's says "ORDRES DE RECOUVREMENT" in the plural,
    // which does not contain the forms' singular "ORDRE DE RECOUVREMENT".
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(p[i].contains(QStringLiteral("ORDRE DE RECOUVREMENT"))) << p[i].toStdString();
        EXPECT_FALSE(p[i].contains(QStringLiteral("BORDEREAU DES ORDRES"))) << p[i].toStdString();
    }
    // The forms follow the order of creation, 100 then 40.
    EXPECT_TRUE(p[0].contains(qor::MontantToStr(Currency::fromUnits(100)))) << p[0].toStdString();
    EXPECT_TRUE(p[1].contains(qor::MontantToStr(Currency::fromUnits(40)))) << p[1].toStdString();
    EXPECT_TRUE(p[2].contains(QStringLiteral("BORDEREAU DES ORDRES DE RECOUVREMENT"))) << p[2].toStdString();
    EXPECT_TRUE(p[2].contains(QStringLiteral("TOTAL DU PRESENT BORDEREAU"))) << p[2].toStdString();
    // Checks the number and the slip link together: both orders must have been numbered 1 and 2
    // and attached to a slip.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT WHERE NUMERO IN (1, 2) AND BORDEREAU_ID IS NOT NULL")),
              2);
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// A workstation that holds the waiting orders (printing or changing one) makes the print wait and
// fail with message 339; a refusal of the server is shown as itself and logged. Nothing is numbered.
TEST_F(Documents, APrintThatFailsSaysWhyAndNumbersNothing) {
    ordre(100);
    TfrmVisuRecouvrementDocuments w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, qor::fmReadWrite);
    apercu(true);
    {
        Poste autre;
        auto& cx = autre.dm->MyConnection();
        // Without an explicit transaction, the locks taken by FOR UPDATE would be released as soon
        // as the SELECT ended. They now last until the ROLLBACK, which must come after Editer has
        // failed.
        cx.Execute(QStringLiteral("START TRANSACTION"));
        cx.Execute(QStringLiteral("SELECT * FROM ORDRES_RECOUVREMENT FOR UPDATE"));
        // InnoDB waits 50 seconds for a row lock by default. One second keeps the test short, and
        // the session scope limits the change to the connection that waits.
        poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
        w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QStringLiteral("En attente")));
        EXPECT_FALSE(w.Editer());
        cx.Execute(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(339));
    EXPECT_TRUE(pdfs().isEmpty());

    // The trigger makes the server refuse the slip's insertion with a recognisable text. The lock
    // has been released by now, so this failure is a different one from the first.
    admin()->Execute(QStringLiteral("CREATE TRIGGER TEST_BORDEREAU_REFUSE BEFORE INSERT ON BORDEREAUX FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Bordereau refuse par le serveur'"));
    // Emptied so that the entry found below can only come from this second attempt.
    poste.log.clear();
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QStringLiteral("En attente")));
    EXPECT_FALSE(w.Editer());
    EXPECT_TRUE(boite.Last().text.contains(QStringLiteral("Bordereau refuse par le serveur"))) << boite.Last().text.toStdString();
    // The server's own text must reach the user, not the general message 240.
    EXPECT_NE(boite.Last().text, poste.dm->GetMessageTexte(240));
    bool journalise = false;
    // Tag, opening words and server text must all be in the same log entry; found in separate
    // entries, they would not count.
    for (const auto& l : poste.log)
        journalise |= l.tag == QStringLiteral("TfrmVisuRecouvrementDocuments.ActionEditerExecute") &&
                      l.texte.startsWith(QString::fromUtf8("LEDRIN : Erreur lors de la construction de l'état des ordres de "
                                                           "recouvrement : ")) &&
                      l.texte.contains(QStringLiteral("Bordereau refuse par le serveur"));
    EXPECT_TRUE(journalise);
    EXPECT_TRUE(pdfs().isEmpty());
    // Both columns must be null: an order numbered or attached before the slip was refused has to
    // be undone with it.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT WHERE NUMERO IS NULL AND BORDEREAU_ID IS NULL")), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE = 'OR'")), 0);
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// Read-only: the tree shows the slips, the operations are hidden and refused.
TEST_F(Documents, ReadOnlyHidesTheOperations) {
    ordre(100);
    TfrmVisuRecouvrementDocuments w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, qor::fmReadOnly);
    for (QAction* a : {w.ActionEditer, w.ActionReediter, w.ActionValider}) EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
    EXPECT_TRUE(w.ActionActualiser->isVisible());
    EXPECT_EQ(w.ActionEditer->statusTip(), QStringLiteral("Editer les ordres de recouvrement"));
    EXPECT_EQ(w.HelpContext(), 10250);
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QStringLiteral("En attente")));
    // Called directly, past the hidden action, to show that the operation itself refuses too.
    EXPECT_FALSE(w.Editer());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT WHERE NUMERO IS NULL")), 1);
}

// A validation that meets another workstation holding the slip's orders waits, then tells that the
// records are in use (329), stays on its first page and validates nothing.
TEST_F(Documents, AValidationMeetingALockSaysTheRecordsAreInUse) {
    ordre(100);
    TfrmVisuRecouvrementDocuments w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, qor::fmReadWrite);
    w.SetApercu([](qor::report::Report&, const qor::report::Document&) { return true; });
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QStringLiteral("En attente")));
    ASSERT_TRUE(w.Editer());
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QString::fromUtf8("N° 1 du")));
    Poste autre;
    auto& cx = autre.dm->MyConnection();
    // The lock is taken only after the print, which has to change these same orders and would
    // otherwise be the one to wait.
    cx.Execute(QStringLiteral("START TRANSACTION"));
    cx.Execute(QStringLiteral("SELECT * FROM ORDRES_RECOUVREMENT FOR UPDATE"));
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    int page = -1;
    w.SetAssistant([&](TfrmAssistRecouvRenumCreances& a) {
        a.btEndClick();
        page = a.pcReception->currentIndex();
    });
    EXPECT_EQ(w.Valider(), 0);
    // Released only after Valider has returned, so the lock is held for the whole of the wizard's
    // attempt.
    cx.Execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(page, 0);
    EXPECT_TRUE(boite.Last().text.startsWith(poste.dm->GetMessageTexte(329))) << boite.Last().text.toStdString();
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES WHERE ORDRE_RECOUVREMENT_ID IS NOT NULL")), 0);
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// The window is a child of the main window on the tree template: the detail grid shows the selected
// node's orders or slips with their total; under an establishment the waiting orders come first,
// then the slips to validate, then the validated ones, each kind by number descending.
TEST_F(Documents, TheDetailShowsEachNodesLinesWithTheirTotal) {
    ordre(100);
    ordre(40);
    TfrmVisuRecouvrementDocuments w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, qor::fmReadWrite);
    EXPECT_NE(qobject_cast<qor::MergingChildWindow*>(&w), nullptr);
    EXPECT_EQ(w.lbTitreMaitre->text(), QStringLiteral("Ordres et Bordereaux"));
    EXPECT_TRUE(w.ToolBarActions().contains(w.ActionValider));
    EXPECT_EQ(w.ActionValider->statusTip(), QStringLiteral("Valider les ordres de recouvrement"));
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QStringLiteral("En attente")));
    EXPECT_EQ(w.lbTitreDetail->text(), QString::fromUtf8("Ordres de recouvrement en attente de l'établissement N° 0750002B"));
    EXPECT_EQ(w.Detail()->rowCount(), 2);
    // 100 + 40 for the two waiting orders. The same total is expected under the slip once they
    // have been printed.
    EXPECT_EQ(w.lbValeurTotal->text(), qor::MontantToStr(Currency::fromUnits(140)));
    w.SetApercu([](qor::report::Report&, const qor::report::Document&) { return true; });
    ASSERT_TRUE(w.Editer());
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QString::fromUtf8("N° 1 du")));
    EXPECT_TRUE(w.lbTitreDetail->text().startsWith(QString::fromUtf8("Bordereau N° 1 du 15/06/2018 de l'établissement")));
    EXPECT_EQ(w.Detail()->rowCount(), 2);
    EXPECT_EQ(w.lbValeurTotal->text(), qor::MontantToStr(Currency::fromUnits(140)));
    w.SetAssistant([](TfrmAssistRecouvRenumCreances& a) { a.btEndClick(); });
    // Validating slip 1 is what allows the second print below, since a slip still to validate
    // blocks a new one.
    ASSERT_EQ(w.Valider(), 2);
    ordre(10);
    w.RafraichirArbre();
    w.tvMaitre->setCurrentItem(noeud(w.tvMaitre, QStringLiteral("En attente")));
    ASSERT_TRUE(w.Editer());
    QTreeWidgetItem* etab = noeud(w.tvMaitre, QString::fromUtf8("N° établissement 0750002B"));
    ASSERT_NE(etab, nullptr);
    // Three children although no order is waiting any more: "En attente" keeps its place even when
    // empty, followed by slip 2, to validate, and slip 1, validated.
    ASSERT_EQ(etab->childCount(), 3);
    EXPECT_EQ(etab->child(0)->text(0), QStringLiteral("En attente"));
    EXPECT_TRUE(etab->child(1)->text(0).startsWith(QString::fromUtf8("N° 2 du"))) << etab->child(1)->text(0).toStdString();
    EXPECT_TRUE(etab->child(1)->text(0).endsWith(QStringLiteral("(A valider)")));
    EXPECT_TRUE(etab->child(2)->text(0).endsWith(QString::fromUtf8("(Validé)")));
    w.tvMaitre->setCurrentItem(etab);
    EXPECT_EQ(w.Detail()->rowCount(), 2) << "the establishment's two slips";
    // The total of the slips, 140 for the first and 10 for the second. The two rows are slips, not
    // the three orders they contain.
    EXPECT_EQ(w.lbValeurTotal->text(), qor::MontantToStr(Currency::fromUnits(150)));
    w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(0));
    EXPECT_EQ(w.lbTitreDetail->text(), QStringLiteral("Bordereaux des recouvrements"));
    EXPECT_EQ(w.Detail()->rowCount(), 2);
    // isVisibleTo answers as if the window were on screen, so a false result means that the label
    // itself was hidden and not merely that the window is not shown.
    EXPECT_FALSE(w.lbValeurTotal->isVisibleTo(&w)) << "no total for the root";
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}
