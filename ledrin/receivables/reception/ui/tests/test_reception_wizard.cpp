// The reception wizard: orders picked in its grid (the one left out stays to receive), a folder
// without the pupil files kept on its page with message 235, and a failed recording shown as such.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/receivables/reception/ui/reception_wizard.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "platform/report/report.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::receivables_reception;

namespace {

// A QWidget cannot be built before the application object exists, so SetUp calls this before a
// test creates its wizard.
void app() { qor::testing::EnsureApplication("test_reception_wizard"); }

// Adds a validated 'RC' order whose REFECRIT carries the slip, then the order number right-aligned
// on five characters: slip 12 and order 1 give "12", seven blanks, then "    1". Two calls with
// the same slip and order number but another id therefore write the same reference, which is how a
// test sends an order again.
void ordre(long long id, int ordre, const char* montant, int bordereau = 12) {
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, ECRCOD, MONTANT, REFECRIT, TRREF, "
                       "FGRSOC, ETAT_ECRITURE, DATE_VALIDATION, COMPTE_LIAISON_ID) VALUES (%1, '0750002B', 'RC', %2, "
                       "'RC          %4       %3', 'LOYER', 'SARL DURAND', 'OK', '2018-06-01', 990002)")
            .arg(id)
            .arg(QString::fromLatin1(montant))
            .arg(ordre, 5, 10, QLatin1Char(' '))
            .arg(bordereau));
}

// The wizard reads its context from process-wide globals, and this fixture lends them its own
// members. Declaration order matters: installee is built on boite, so it comes after it and is
// destroyed before it.
class Assistant : public ::testing::Test {
  protected:
    // The establishment is loaded before its address is published, so nothing reaches it through
    // EtablissementCourant while it is still blank. Year and working date are fixed, which keeps
    // the results independent of the day the test runs.
    void SetUp() override {
        app();
        PreparerBase();
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QString::fromLatin1(kCollege));
        qor::EtablissementCourant = &etablissement;
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
    }
    // Both globals point into this fixture, whose members are destroyed right after this call;
    // left set, they would dangle into the next test.
    void TearDown() override {
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }
    Poste poste;
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace

// Walks kind 1 from the first page to the last with three orders, of which rows 0 and 2 are
// picked. The database then has to show two receivables and a single order still without
// TRANSFERT_CG_ID.
TEST_F(Assistant, OrdersPickedInTheGridAndTheOneLeftOutStays) {
    ordre(990951, 1, "100");
    ordre(990952, 2, "200");
    ordre(990953, 3, "300");
    TfrmAssistReceptionCreances w;
    w.ChoisirEtablissements({QStringLiteral("0750002B - COLLEGE VOLTAIRE")}, {{QString::fromLatin1(kCollege), QStringLiteral("B")}});
    // With this kind one Next goes from the kind straight to PageLecture; neither the
    // establishment page nor the folder page stops it.
    w.rbGenres[1]->setChecked(true);
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageLecture);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageOrdres);
    ASSERT_EQ(w.grOrdres->rowCount(), 3);
    EXPECT_EQ(w.grOrdres->item(0, 5)->text(), "O");  // nothing picked: all are
    // Starting from a grid where all rows are "O", clearing everything first gives the toggles a
    // known base: rows 0 and 2 flip from "N" to "O", and row 1 stays "N".
    w.SelectionnerTout(false);
    EXPECT_FALSE(w.btNext->isEnabled());
    w.BasculerOrdre(0);
    w.BasculerOrdre(2);
    EXPECT_EQ(w.grOrdres->item(1, 5)->text(), "N");
    EXPECT_TRUE(w.btNext->isEnabled());
    // Nothing existing, no other financial element, no overpayment: straight to "Terminer", and back
    // over the same pages.
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageTerminer);
    w.btPreviousClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageOrdres);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageTerminer);
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageFin);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 2);
    // GROUP_CONCAT joins every remaining id with commas, so equality with one id shows both that
    // 990952 was left alone and that the two others were marked.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(OPERATION_BUDGETAIRE_ID) FROM OPERATIONS_BUDGETAIRES WHERE "
                                   "TRANSFERT_CG_ID IS NULL")),
              "990952");
}

TEST_F(Assistant, FolderWithoutThePupilFilesStaysOnItsPage) {
    // The directory exists but is empty, so what the wizard refuses is the lack of files and not a
    // wrong path. It is deleted when the variable goes out of scope.
    QTemporaryDir vide;
    TfrmAssistReceptionCreances w;
    w.ChoisirEtablissements({QStringLiteral("0750002B - COLLEGE VOLTAIRE")}, {{QString::fromLatin1(kCollege), QStringLiteral("B")}});
    // No radio button is touched here: the default kind leads to the folder page at the first
    // Next.
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageDossier);
    w.edDossierTransfert->setText(vide.path());
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageDossier);
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(235));
    // QTemporaryDir::path() has no trailing slash, so the slash found here was added by the
    // wizard, even though it refused the folder.
    EXPECT_TRUE(w.edDossierTransfert->text().endsWith(QLatin1Char('/')));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS")), 0);
}

// An order received once and sent again: the page of the receivables existing already shows and
// keeps Suivant until their list is printed; a preview closed without printing is not enough.
TEST_F(Assistant, SuivantWaitsForTheExistingReceivablesToBePrinted) {
    ordre(990961, 1, "100");
    // Three Next clicks go from the kind to the reading, to the order grid, then to whichever page
    // the checks lead to. ASSERT_EQ leaves only this lambda when it fails. The message list is
    // tested first because Last() is wanted only when a dialog was raised.
    const auto parcourir = [&](TfrmAssistReceptionCreances& w, TfrmAssistReceptionCreances::Page attendue) {
        w.ChoisirEtablissements({QStringLiteral("0750002B - COLLEGE VOLTAIRE")},
                                {{QString::fromLatin1(kCollege), QStringLiteral("B")}});
        w.rbGenres[1]->setChecked(true);
        w.btNextClick();
        w.btNextClick();
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), attendue)
            << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
    };
    {
        // The first wizard lives in its own block, so it is gone before the second one is created
        // and only its recorded receivable remains.
        TfrmAssistReceptionCreances w;
        parcourir(w, TfrmAssistReceptionCreances::PageTerminer);
        w.btEndClick();
        ASSERT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 1);
    }
    ordre(990962, 1, "100");  // the same order sent again
    TfrmAssistReceptionCreances w;
    // The preview callback captures this flag by reference, so the test changes between two clicks
    // whether the user is deemed to have printed.
    bool imprimer = false;
    int apercus = 0;
    w.SetApercu([&](qor::report::Report&) {
        ++apercus;
        return imprimer;
    });
    parcourir(w, TfrmAssistReceptionCreances::PageExistantes);
    // The window is never shown, so isVisible() would be false for any child; isVisibleTo() tells
    // whether the button would appear once its window does.
    EXPECT_TRUE(w.btExisteDeja->isVisibleTo(&w));
    EXPECT_EQ(w.HelpContext(), 10206);
    EXPECT_FALSE(w.btNext->isEnabled());
    // Calls the handler directly, which the disabled button does not prevent: the page itself has
    // to hold the user back.
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageExistantes);
    // click() does nothing on a disabled button, so the count of one also proves that the report
    // button was available.
    w.btExisteDeja->click();
    EXPECT_EQ(apercus, 1);
    EXPECT_FALSE(w.btNext->isEnabled());
    imprimer = true;
    w.btExisteDeja->click();
    EXPECT_TRUE(w.btNext->isEnabled());
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageTerminer);
    // Back on the page: printed already, Suivant stays available.
    w.btPreviousClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageExistantes);
    EXPECT_TRUE(w.btNext->isEnabled());
}

namespace {

// Writes an 'RE' order and the received revenue that points to it through the same id. REFECRIT
// follows the id, but the invoice number is constant, so a second call with another id stands for
// the same invoice sent again.
void recetteExterne(long long id, const char* montant) {
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, ECRCOD, MONTANT, REFECRIT, TRREF, "
                       "FGRSOC, ETAT_ECRITURE, DATE_VALIDATION, COMPTE_LIAISON_ID) VALUES (%1, '0750002B', 'RE', %2, 'RE%1', "
                       "'LOYER', 'SARL DURAND', 'OK', '2018-06-01', 990002)")
            .arg(id)
            .arg(QString::fromLatin1(montant)));
    Sql(QStringLiteral("INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, FACTURE, OPERATION_BUDGETAIRE_ID, "
                       "ETABLISSEMENT_ID, EXERCICE, AVOIR, MONTANT, DEBITEUR, ADRESSE, CODE_POSTAL, VILLE) VALUES (%1, 'F2018-31', "
                       "%1, '0750002B', 2018, 0, %2, 'CLUB SPORTIF', '2 PLACE', '75002', 'PARIS')")
            .arg(id)
            .arg(QString::fromLatin1(montant)));
}

}  // namespace

// An external revenue received again whose receivable already carries a reminder: the checks page
// asks for the state of the receivables before the change, and Suivant waits for it to be printed.
TEST_F(Assistant, ExternalRevenuesInLitigationAskForTheirStateFirst) {
    recetteExterne(990971, "100");
    const auto parcourir = [&](TfrmAssistReceptionCreances& w) {
        w.ChoisirEtablissements({QStringLiteral("0750002B - COLLEGE VOLTAIRE")},
                                {{QString::fromLatin1(kCollege), QStringLiteral("B")}});
        w.rbGenres[3]->setChecked(true);
        // The number of pages before the checks is not assumed: it clicks until the enum order
        // says PageExistantes or later is reached. The bound of five ends the loop if a page
        // refuses to move on.
        for (int i = 0; i < 5 && w.pcReception->currentIndex() < TfrmAssistReceptionCreances::PageExistantes; ++i)
            w.btNextClick();
        ASSERT_GE(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageExistantes)
            << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
    };
    {
        TfrmAssistReceptionCreances w;
        parcourir(w);
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageTerminer);
        // Emptied just before the recording, so that the entry searched for below can come only
        // from btEndClick.
        poste.log.clear();
        w.btEndClick();
        ASSERT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 1);
        bool journalise = false;
        for (const auto& l : poste.log)
            journalise |= l.niveau == 'I' && l.texte == QString::fromUtf8("Réception des créances Recettes externes correctement effectuée.");
        EXPECT_TRUE(journalise);
        EXPECT_TRUE(w.lbResultat1->text().isEmpty());  // not pupils: nothing to send online
    }
    Sql(QStringLiteral("INSERT IGNORE INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (1, 'Relance amiable')"));
    // The SELECT yields one row because the count above was asserted to be one; with several
    // receivables the constant id 990973 would be inserted more than once.
    Sql(QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, DATE_EDITION) "
                       "SELECT 990973, CREANCE_ID, 1, '2018-06-05' FROM CREANCES"));
    // The row of the first reception goes away, leaving the resent one as the only received
    // revenue for this invoice.
    Sql(QStringLiteral("DELETE FROM RECETTES_EXT_RECEPTIONNEES WHERE RECETTE_EXT_RECEPT_ID = 990971"));
    recetteExterne(990972, "100");  // the same invoice sent again
    TfrmAssistReceptionCreances w;
    bool imprimer = false;
    QStringList titres;
    w.SetApercu([&](qor::report::Report& r) {
        titres << r.documentName();
        return imprimer;
    });
    parcourir(w);
    // The page of the existing receivables may come first. It is then printed and passed, and the
    // flag is put back to false so that the next page starts with a preview that is closed without
    // printing.
    if (w.pcReception->currentIndex() == TfrmAssistReceptionCreances::PageExistantes) {
        imprimer = true;
        w.btExisteDeja->click();
        imprimer = false;
        w.btNextClick();
    }
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageEtat);
    EXPECT_EQ(w.HelpContext(), 10207);
    EXPECT_EQ(w.lbEtat->text(), QString::fromUtf8(" Cliquez sur Editer pour obtenir l'état des créances."));
    EXPECT_EQ(w.btEtatCreances->text(), QStringLiteral("Editer"));
    EXPECT_FALSE(w.btNext->isEnabled());
    w.btEtatCreances->click();
    EXPECT_FALSE(w.btNext->isEnabled());  // closed without printing
    imprimer = true;
    w.btEtatCreances->click();
    EXPECT_TRUE(w.btNext->isEnabled());
    // The last title is the one to compare, since a passage through PageExistantes may have put
    // another report name before it.
    EXPECT_EQ(titres.back(), QStringLiteral("Etat creances"));
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// The grid's popup menu picks orders one by one, by slip or by establishment, or all at once.
TEST_F(Assistant, TheGridsSevenSelectionActions) {
    ordre(990981, 1, "100");
    ordre(990982, 2, "200");
    ordre(990983, 3, "300", 22);  // another slip
    TfrmAssistReceptionCreances w;
    w.ChoisirEtablissements({QStringLiteral("0750002B - COLLEGE VOLTAIRE")}, {{QString::fromLatin1(kCollege), QStringLiteral("B")}});
    w.rbGenres[1]->setChecked(true);
    w.btNextClick();
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageOrdres);
    ASSERT_EQ(w.grOrdres->rowCount(), 3);
    QStringList textes;
    // The positions in this list are the indexes passed to declencher below: 0 toggles one order,
    // 1 and 2 act on the slip, 3 and 4 on the establishment, 5 and 6 on every row.
    for (QAction* a : w.ActionsSelection()) textes << a->text();
    ASSERT_EQ(textes, QStringList({QString::fromUtf8("Sélectionner un ordre"), QString::fromUtf8("Sélectionner un bordereau"),
                                   QString::fromUtf8("Désélectionner bordereau"), QString::fromUtf8("Sélectionner un établissement"),
                                   QString::fromUtf8("Désélectionner un établissement"), QString::fromUtf8("Tout sélectionner"),
                                   QString::fromUtf8("Tout désélectionner")}));
    // Under this policy Qt builds the popup from the widget's own actions, without a menu object
    // to create.
    ASSERT_EQ(w.grOrdres->contextMenuPolicy(), Qt::ActionsContextMenu);
    // The row of the other slip, as the grid shows it.
    int autre = -1;
    // Finds the row whose slip column differs from both others; the modulo wraps, so row 2 is
    // compared with rows 0 and 1. The two rows of slip 12 equal each other, hence only the row of
    // slip 22 qualifies, wherever the grid placed it.
    for (int r = 0; r < 3; ++r)
        if (w.grOrdres->item(r, 1)->text() != w.grOrdres->item((r + 1) % 3, 1)->text() &&
            w.grOrdres->item(r, 1)->text() != w.grOrdres->item((r + 2) % 3, 1)->text())
            autre = r;
    ASSERT_GE(autre, 0);
    // Some row of slip 12: row 0, unless that is the other slip's row, in which case row 1 must
    // be.
    const int premier = autre == 0 ? 1 : 0;
    const auto selection = [&] {
        QString t;
        for (int r = 0; r < 3; ++r) t += w.grOrdres->item(r, 5)->text();
        return t;
    };
    // The current cell is set before the action fires, because the slip and establishment actions
    // work from the current row.
    const auto declencher = [&](int action, int ligne) {
        w.grOrdres->setCurrentCell(ligne, 0);
        w.ActionsSelection()[action]->trigger();
    };
    declencher(6, 0);
    EXPECT_EQ(selection(), "NNN");
    EXPECT_FALSE(w.btNext->isEnabled());
    declencher(1, premier);  // the slip 12: two orders
    // The expected text is derived from the position found above: with the other slip in row 2 it
    // reads "OON".
    QString attendu = QStringLiteral("OOO");
    attendu[autre] = QLatin1Char('N');
    EXPECT_EQ(selection(), attendu);
    EXPECT_TRUE(w.btNext->isEnabled());
    // All three orders belong to one establishment, so choosing it from the row of slip 22 also
    // selects the rows of slip 12.
    declencher(3, autre);
    EXPECT_EQ(selection(), "OOO");
    declencher(2, premier);
    attendu = QStringLiteral("NNN");
    attendu[autre] = QLatin1Char('O');
    EXPECT_EQ(selection(), attendu);
    declencher(0, premier);  // one order toggled
    attendu[premier] = QLatin1Char('O');
    EXPECT_EQ(selection(), attendu);
    declencher(4, 0);
    EXPECT_EQ(selection(), "NNN");
    declencher(5, 0);
    EXPECT_EQ(selection(), "OOO");
}
