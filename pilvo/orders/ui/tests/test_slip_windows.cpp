// The revenue and reduction slip windows over real generations, printed headless: a preview closed
// unprinted leaves nothing and the next try gets the same numbers, a printed one commits the slip
// once, a reprint writes nothing; the refusals leave nothing stored; two users pressing "Editer" at
// once; the read-only levels and Ledrin's build write nothing even when a command is run directly;
// an account opening lists that account's orders, and one the selection does not list closes the
// window with the warning.
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QMenu>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <future>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/expenses/mandating/tests/documents_fixture.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/orders/ui/slip_windows.h"
#include "pilvo/testing/recorded_messages.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::orders;

namespace {

// Opened on first use and shared by every test in the file. SetUp relies on its statements sharing
// one session, because the foreign key switch is a session setting.
db::Connection& Base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

void Sql(const char* sql) { Base().Execute(QString::fromUtf8(sql)); }
std::int64_t Entier(const char* sql) { return db::ScalarInteger(Base(), QString::fromUtf8(sql)); }
// No row and a NULL value both come back as a null string, so an aggregate over an empty table
// reads as empty text.
QString Texte(const char* sql) {
    auto q = db::OpenStatement(Base(), QString::fromUtf8(sql));
    return q->IsEmpty() || q->Fields(0).IsNull() ? QString() : q->Fields(0).AsString();
}

using qor::pilvo::pilvo_test::Messages;

// The titles of a grid's shown columns, in order, and one row's shown cells.
QStringList Titres(QTableView* g) {
    QStringList t;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c)) t << g->model()->headerData(c, Qt::Horizontal).toString();
    return t;
}
// Positions in the result count the shown columns only. Hidden ones are skipped, so index 6 here
// need not be model column 6.
QStringList Ligne(QTableView* g, int row) {
    QStringList t;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c)) t << g->model()->data(g->model()->index(row, c)).toString();
    return t;
}

// Each test gets freshly seeded tables, a program state, and windows built on that state's data
// module. Reports go to a temporary folder instead of a printer, and message boxes end up in
// `messages` once a test installs its ScopedMessageDialog.
class FenetresBordereaux : public ::testing::Test {
  protected:
    // Runs once, before any widget exists. The establishments can be seeded here because SetUp's
    // list of emptied tables does not contain them.
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_slip_windows");
        qor::testing::SeedEstablishments();
    }
    void SetUp() override {
        // With the checks off, the tables can be emptied in any order. They come back on before
        // the inserts, so the rows below are listed parents first: references, then services and
        // accounts, then allocations.
        Sql("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "COMPTES", "COMPTES_REFERENCES",
                              "RECETTES_SAISIES", "RECETTES_IMPUTATIONS", "MEMOIRES", "RECTIFS_MEMOIRE", "CLIENTS_MEMOIRE",
                              "FACTURES_EXT", "AVOIRS_EXT", "RECEPTIONS", "ORDRES_RECETTES", "ORDRES_ANNUL_RECETTES",
                              "ANNULS_RECETTES_SAISIES", "BORDEREAUX", "REJETS"})
            Base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        Sql("SET FOREIGN_KEY_CHECKS = 1");
        // Three pending lines result: 120 on AP 7067, 30 on SRH 7067 and 120.01 on AP 7068. They
        // make the 270.01 the tests expect, from two input revenues of 150 and 120.01.
        for (const char* s : {
                 "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                 "ORDRE) VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), "
                 "(3, '0750001A', 'SRH', 'Restauration', 'S', 1)",
                 "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'R'), (13, 3, 'R')",
                 "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
                 "(7067, '7067', 'Participations', 'R'), (7068, '7068', 'Autres', 'R')",
                 "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 7067, '0750001A'), "
                 "(2, 7068, '0750001A')",
                 "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, RECETTES_EN_COURS) VALUES "
                 "(1, 11, 1, 1000), (2, 11, 2, 1000), (3, 13, 1, 1000)",
                 "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME, ORIGINE, NUMERO) VALUES "
                 "(1, '0750001A', 'O', 'FE', 1)",
                 // One input revenue of 150.00 split over AP 7067 and SRH 7067, one of 120.01 on AP 7068.
                 "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, REFERENCE, DEBITEUR, NB_PIECES, "
                 "MONTANT, DATE_SAISIE) VALUES (1, '0750001A', 'REF1', 'ELEVE', 2, 150, '2024-03-10'), "
                 "(2, '0750001A', 'REF2', 'MAIRIE', 1, 120.01, '2024-03-11')",
                 "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) "
                 "VALUES (1, 1, 1, 120), (2, 1, 3, 30), (3, 2, 2, 120.01)",
             })
            Sql(s);
        // Built after the seeding, so whatever the program state reads at start comes from these
        // rows.
        state = std::make_unique<qor::testing::ProgramState>();
        // The flag says whether the preview ends in a print. True is the default here, and tests
        // switch it to false to play a user closing the preview.
        report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    }
    void TearDown() override {
        // The headless setting is global to the report code, so it is cleared here to keep it from
        // reaching a later test.
        report::setHeadless(std::nullopt);
        // The windows go first: their data modules were built on `*state->dm` and must not outlive
        // it.
        recette.reset();
        reduction.reset();
        state.reset();
    }
    // The defaults give the PILVO build at a level that may issue slips. Opening again replaces
    // the previous window, which lets a loop try several builds on one state.
    void OuvrirRecette(const QString& contexte = QStringLiteral("PILVO"), int niveau = 3) {
        recette = std::make_unique<TfrmVisuBordereauxRecette>(
            contexte, niveau, std::make_unique<TdmBordereauxRecette>(*state->dm, state->Context()));
    }
    void OuvrirReduction(int niveau = 3) {
        reduction = std::make_unique<TfrmVisuBordereauxReduction>(
            QStringLiteral("PILVO"), niveau, std::make_unique<TdmBordereauxReduction>(*state->dm, state->Context()));
    }
    // Reloads the tree, then selects the first child of its first branch, the node of items
    // waiting for a slip. The item is looked up after the reload, so a pointer from the old tree
    // is never used.
    void ChoisirEnAttente(TfrmVisuBordereauxOrdres& w) {
        w.RefreshDataDocuments(-2);
        w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(0)->child(0));
    }
    // The slips and orders as they stand: what must not move when nothing writes.
    QString Etat() {
        // Gives one comparable line, for example "1/RC1 2:1,2 0 " followed by the two sums once a
        // slip with two orders exists. COALESCE matters on empty tables: GROUP_CONCAT returns NULL
        // there, and CONCAT would turn the whole part, count included, into NULL. The sums over
        // IMPUTATIONS reveal a budget counter that moved without any slip or order appearing.
        return Texte("SELECT CONCAT(COUNT(*), '/', COALESCE(GROUP_CONCAT(CONCAT(ORIGINE, NUMERO) ORDER BY NUMERO), '')) "
                     "FROM BORDEREAUX") +
               QLatin1Char(' ') +
               Texte("SELECT CONCAT(COUNT(*), ':', COALESCE(GROUP_CONCAT(NUMERO ORDER BY NUMERO), '')) FROM ORDRES_RECETTES") +
               QLatin1Char(' ') + Texte("SELECT COUNT(*) FROM ORDRES_ANNUL_RECETTES") + QLatin1Char(' ') +
               Texte("SELECT CONCAT(SUM(RECETTES_EN_COURS), '/', SUM(RECETTES_BRUTES)) FROM IMPUTATIONS");
    }
    // Counts what was really printed, since a preview closed unprinted must leave no file here.
    QStringList Pdfs() const {
        return QDir(dossier.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }

    // Declared before the windows, so that even without TearDown the reverse order of destruction
    // removes them first.
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TfrmVisuBordereauxRecette> recette;
    std::unique_ptr<TfrmVisuBordereauxReduction> reduction;
    // One folder for the whole test, removed with the fixture. A test that calls SetUp again keeps
    // the same folder and its files.
    QTemporaryDir dossier;
    // Texts pile up for the length of a test, so a test running several cases has to clear them
    // between cases.
    Messages messages;
};

// Follows one slip through its three outcomes in order: closed unprinted, printed, then reprinted.
// Each step compares Etat with the snapshot taken just before it.
TEST_F(FenetresBordereaux, EditerCommitsOnlyAPrintedSlipAndAReprintWritesNothing) {
    ScopedMessageDialog scoped(messages);
    OuvrirRecette();
    const QString avant = Etat();

    // The preview closed without printing: nothing is kept, the items stay pending.
    report::setHeadless(report::HeadlessSettings{dossier.path(), false});
    // Issuing acts on the selected node, so the pending node has to be current before the command
    // is enabled.
    ChoisirEnAttente(*recette);
    ASSERT_TRUE(recette->ActionEditionBordereau->isEnabled());
    recette->EditionBordereau();
    EXPECT_EQ(Etat(), avant);
    // An unchanged Etat is not enough: a transaction left open would keep its locks and block the
    // next user.
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_TRUE(Pdfs().isEmpty());

    // Printed: one slip, numbered as the unprinted try would have been, selected in the tree.
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    // The pending node is picked again after a reload, as the first attempt may have changed the
    // tree.
    ChoisirEnAttente(*recette);
    recette->EditionBordereau();
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(ORIGINE, NUMERO)) FROM BORDEREAUX"), QStringLiteral("RC1"));
    // Two orders for three lines: order 1 carries the 150 split over two allocations, order 2 the
    // 120.01.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ORDRES_RECETTES"), 2);
    EXPECT_FALSE(state->dm->InTransaction());
    // A current item with a parent is a slip node, not one of the top branches, which have none.
    ASSERT_TRUE(recette->tvMaitre->currentItem()->parent());
    EXPECT_TRUE(recette->tvMaitre->currentItem()->text(0).startsWith(QStringLiteral("1 du ")));
    EXPECT_TRUE(recette->ActionReEdition->isEnabled());
    // 150 + 120.01. Only the end of the label is compared, so its leading words can change freely.
    EXPECT_TRUE(recette->lbTotal->text().endsWith(QStringLiteral("270.01")));

    // The document: line A is the tree's total, the split revenue counted once over its two lines.
    ASSERT_EQ(Pdfs().size(), 1);
    // The pages are joined and runs of white space reduced to one blank, so the phrases below
    // match even when the layout breaks or spaces them differently.
    const QString texte =
        mandating_test::PdfPages(dossier.filePath(Pdfs().front())).join(QLatin1Char('\f')).simplified();
    EXPECT_TRUE(texte.contains(QStringLiteral("TOTAL DU PRESENT BORDEREAU A 3 270.01"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("LES ORDRES DE RECETTES 1 A 2 RENDUS EXECUTOIRES")));

    // A reprint, printed or not, writes nothing.
    const QString apres = Etat();
    // The printed pass adds a file and the unprinted one does not. Neither may touch the tables,
    // so both are compared with the same snapshot.
    for (bool imprime : {true, false}) {
        report::setHeadless(report::HeadlessSettings{dossier.path(), imprime});
        recette->ActionReEditionExecute();
        EXPECT_EQ(Etat(), apres);
        EXPECT_FALSE(state->dm->InTransaction());
    }
    // One file from the first issue and one from the printed reprint.
    EXPECT_EQ(Pdfs().size(), 2);
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();
}

// Runs each refusal through the same window command and checks four things: a single message,
// unchanged tables, no open transaction and no document.
TEST_F(FenetresBordereaux, RefusalsStoreNothing) {
    // Each case names itself for the trace, alters the seeded data, picks the revenue or the
    // reduction window, and gives the exact message expected.
    struct Cas {
        const char* nom;
        std::function<void()> preparer;
        bool reductionFamille;
        QString message;
    } cas[] = {
        {"nothing pending",
         [] {
             // The allocations go before the revenues they refer to, since foreign key checks are
             // on again by now.
             Sql("DELETE FROM RECETTES_IMPUTATIONS");
             Sql("DELETE FROM RECETTES_SAISIES");
         },
         false, QStringLiteral("Il n'y a aucune recette en attente d'édition.")},
        {"a work date before the last slip",
         [] {
             // The slip is inserted before the order that points to it. Its date has to fall after
             // the session's working date for the refusal to show.
             Sql("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_MANDATEMENT, DATE_EDITION) "
                 "VALUES (90, '0750001A', 1, 'RC', '2024-03-20', '2024-03-20')");
             Sql("INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, BORDEREAU_ID) "
                 "VALUES (90, '0750001A', 1, 5, 90)");
         },
         false, QStringLiteral("La date de travail ne doit pas être antérieure à la date du dernier ordre de recette.")},
        {"a credit note on an unordered invoice",
         [] {
             // The invoice has an allocation of 100 but no row in ORDRES_RECETTES, so the credit
             // note of 12 has no order to reduce. It uses reception 1 from SetUp.
             Sql("INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DEBITEUR) VALUES "
                 "(5, '0750001A', 'F5', 100, 'CLIENT5')");
             Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT) "
                 "VALUES (50, 5, 1, 100)");
             Sql("INSERT INTO AVOIRS_EXT (AVOIR_EXT_ID, NUMERO, RECETTE_IMPUTATION_ID, MONTANT, RECEPTION_ID, NB_PIECES) "
                 "VALUES (7, 7, 50, 12, 1, 1)");
         },
         true, TexteErreurReductions()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The fixture's own steps are called by hand, so each case starts from the same seed
        // instead of the rows the previous one left.
        TearDown();
        SetUp();
        ScopedMessageDialog scoped(messages);
        messages.textes.clear();
        // Must come after SetUp, which would erase these rows, and before the window opens, so
        // that the window loads them.
        c.preparer();
        // Taken after the preparation, because a case may itself add a slip or an order.
        const QString avant = Etat();
        // Only borrows the window; the fixture's unique_ptr keeps ownership until the next
        // TearDown.
        TfrmVisuBordereauxOrdres* w = nullptr;
        if (c.reductionFamille) {
            OuvrirReduction();
            w = reduction.get();
        } else {
            OuvrirRecette();
            w = recette.get();
        }
        ChoisirEnAttente(*w);
        w->EditionBordereau();
        // Comparing whole lists also catches a second message shown after the right one.
        EXPECT_EQ(messages.textes, QStringList{c.message});
        EXPECT_EQ(Etat(), avant);
        EXPECT_FALSE(state->dm->InTransaction());
        // The folder is shared by the cases, so a file printed by an earlier one would show here
        // too.
        EXPECT_TRUE(Pdfs().isEmpty());
    }
}

// Forces the overlap instead of hoping for it. The other user generates first and holds its
// transaction open until this window is seen waiting on a lock, then commits. The window's own
// attempt must then end in the concurrency message.
TEST_F(FenetresBordereaux, TwoUsersPressingEditerOnOnePendingNode) {
    ScopedMessageDialog scoped(messages);
    OuvrirRecette();
    ChoisirEnAttente(*recette);
    // A second program state stands for the other user, with its own data module and so its own
    // transaction.
    qor::testing::ProgramState autre;
    TdmBordereauxRecette dmAutre(*autre.dm, autre.Context());
    // Read before the thread starts, so the thread knows which connection to watch for the lock
    // wait.
    const unsigned long connexion = state->dm->MyConnection().ConnectionId();

    // The other user's generation holds the slip numbers while this window presses "Editer".
    std::promise<void> genere;
    // The callback runs once the slip is generated but not yet committed. It releases the main
    // thread, waits until the window's insert into BORDEREAUX is blocked, and returns true to let
    // the commit go ahead.
    std::thread t([&] {
        dmAutre.EditionBordereau([&](std::int64_t) {
            genere.set_value();
            // A separate connection does the watching, as the two users' own connections are both
            // busy: one inside its transaction, the other blocked.
            auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
            EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, connexion, QStringLiteral("INSERT INTO BORDEREAUX %")));
            return true;
        });
    });
    // Without this wait the window could press first and simply win, and no lock wait would take
    // place.
    genere.get_future().wait();
    // Blocks here until the thread commits, so it has to run on a different thread from the other
    // generation.
    recette->EditionBordereau();
    // Joined before the checks, so the counts are final and `dmAutre` is no longer in use when it
    // goes out of scope.
    t.join();
    EXPECT_EQ(messages.textes, QStringList{TexteConcurrenceRecettes()});
    // The one slip and its two orders belong to the other user; this window has added nothing.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ORDRES_RECETTES"), 2);
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_TRUE(Pdfs().isEmpty());
}

// Level 1 is tried in both PILVO builds. LEDRIN is tried at level 3, the level that may issue in
// PILVO, so there the refusal comes from the build and not from the level.
TEST_F(FenetresBordereaux, ReadOnlyLevelsAndLedrinWriteNothing) {
    ScopedMessageDialog scoped(messages);
    struct Cas {
        const char* contexte;
        int niveau;
        bool documents;
    } cas[] = {{"PILVO", 1, true}, {"PILVOICON", 1, true}, {"LEDRIN", 3, false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.contexte);
        OuvrirRecette(QString::fromLatin1(c.contexte), c.niveau);
        EXPECT_EQ(recette->Pages->isTabVisible(TfrmVisuBordereauxOrdres::PageDocuments), c.documents);
        const QString avant = Etat();
        ChoisirEnAttente(*recette);
        // The action is checked as hidden and as disabled, since a hidden action could still be
        // triggered by its shortcut if it stayed enabled.
        EXPECT_FALSE(recette->ActionEditionBordereau->isVisible());
        EXPECT_FALSE(recette->ActionEditionBordereau->isEnabled());
        // The command itself refuses, whoever calls it.
        recette->EditionBordereau();
        EXPECT_EQ(Etat(), avant);
        EXPECT_TRUE(Pdfs().isEmpty());
        if (!c.documents) {
            // Ledrin's build extracts nothing either.
            const QString fichier = dossier.filePath(QStringLiteral("ledrin.xml"));
            // Called directly, like the issue above, to show that the check sits in the command
            // and not just in the menu.
            recette->Extraire(fichier, true);
            EXPECT_FALSE(QFile::exists(fichier));
        }
    }
    // These refusals are silent: a user who cannot see the command gets no message about it.
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();
}

TEST_F(FenetresBordereaux, OpeningOnAnAccount) {
    ScopedMessageDialog scoped(messages);
    // Issues the slip through the data module, with no window or report. The callback returning
    // true plays the part of a successful print.
    TdmBordereauxRecette dm(*state->dm, state->Context());
    ASSERT_EQ(dm.EditionBordereau([](std::int64_t) { return true; }).issue, TIssueGeneration::Cree);
    // Taken after that slip is stored, so later comparisons cover only what the opening does.
    const QString avant = Etat();

    // Consulting an account has to work in the most restricted setting, Ledrin's build at a
    // read-only level.
    OuvrirRecette(QStringLiteral("LEDRIN"), 1);
    // Only prepares the opening; AppliquerOuverture carries it out and tells whether the window
    // may stay. The text has to match an entry of the selection, number and label together.
    recette->SetOuverture(TfrmVisuBordereauxOrdres::UnCompte, QStringLiteral("7068 - Autres"));
    EXPECT_TRUE(recette->AppliquerOuverture());
    EXPECT_EQ(recette->PageCourante(), TfrmVisuBordereauxOrdres::PageListe);
    EXPECT_EQ(recette->cbSearch->currentText(), QStringLiteral("7068 - Autres"));
    // Only order 2 touches 7068, so the 150 split over the 7067 allocations is left out of the
    // total.
    EXPECT_EQ(recette->edTotalgrille->text(), QStringLiteral("120.01"));
    EXPECT_EQ(Etat(), avant);
    EXPECT_TRUE(messages.textes.isEmpty());

    // Account 7011 is not among the seeded ones, so the selection cannot offer it.
    recette->SetOuverture(TfrmVisuBordereauxOrdres::UnCompte, QStringLiteral("7011 - Ventes"));
    EXPECT_FALSE(recette->AppliquerOuverture());
    EXPECT_EQ(messages.textes, QStringList{QStringLiteral("Pas de recettes à afficher pour 7011 - Ventes")});
    EXPECT_EQ(Etat(), avant);
}

// Every list of the window shows its columns under their titles, with amounts in the year's format,
// an edition state and a rejection mark, never the query's own names or identifiers.
TEST_F(FenetresBordereaux, TheListsShowTheirTitlesAndDisplayTexts) {
    ScopedMessageDialog scoped(messages);
    OuvrirRecette();
    ChoisirEnAttente(*recette);
    EXPECT_EQ(Titres(recette->DBGrilleDetail),
              (QStringList{"Origine", "Imputation", "Montant", QString::fromUtf8("Débiteur"), "Date de saisie"}));
    // The window's menu and its Visualiser entry carry their own hints.
    const QList<QMenu*> menus = recette->OwnMenus();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.first()->menuAction()->statusTip(), QStringLiteral("Edition des documents de recettes"));
    // Text and hint must belong to the same action, so the loop tests them together rather than
    // finding each somewhere in the menu.
    bool visualiser = false;
    for (QAction* a : menus.first()->actions())
        visualiser |= a->text() == QStringLiteral("&Visualiser...") &&
                      a->statusTip() == QStringLiteral("Visualiser un ordre de recette");
    EXPECT_TRUE(visualiser);
    // The row shows the revenue's whole 150.00 beside its first allocation, not that allocation's
    // share of 120. Debtor and input date are left out of the comparison.
    EXPECT_EQ(Ligne(recette->DBGrilleDetail, 0).mid(0, 3),
              (QStringList{"Recette Saisie", "AP - 7067", "150.00"}));

    TdmBordereauxRecette dm(*state->dm, state->Context());
    ASSERT_EQ(dm.EditionBordereau([](std::int64_t) { return true; }).issue, TIssueGeneration::Cree);
    // The slip was created outside the window, so the tree must be reloaded before it can show it.
    recette->RefreshDataDocuments(-2);
    // Selecting the branch itself, not a child, turns the detail grid into a list of slips with
    // other columns.
    recette->tvMaitre->setCurrentItem(recette->tvMaitre->topLevelItem(0));
    EXPECT_EQ(Titres(recette->DBGrilleDetail), (QStringList{"Bordereau", "Date", "Montant", "Etat"}));
    const QStringList bordereau = Ligne(recette->DBGrilleDetail, 0);
    ASSERT_EQ(bordereau.size(), 4);
    EXPECT_EQ(bordereau[2], QStringLiteral("270.01"));
    EXPECT_EQ(bordereau[3], QString::fromUtf8("Edité"));

    // The second order rejected: marked "O" and left out of the total.
    Sql("INSERT INTO REJETS (REJET_ID, MOTIF) VALUES (9, 'Débiteur inconnu')");
    Sql("UPDATE ORDRES_RECETTES SET REJET_ID = 9 WHERE NUMERO = 2");
    recette->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    EXPECT_EQ(Titres(recette->DBGrid_VisuListe),
              (QStringList{"Rejet", "Bordereau", "Ordre", "Service", "Compte", QString::fromUtf8("Débiteur"), "Montant",
                           QString::fromUtf8("Date édition"), "Origine"}));
    QStringList marques, montants;
    // Three rows are expected, one per allocation: two for order 1 and one for order 2. Index 0 is
    // the rejection mark and 6 the amount, as in the titles just checked.
    for (int r = 0; r < recette->DBGrid_VisuListe->model()->rowCount(); ++r) {
        const QStringList l = Ligne(recette->DBGrid_VisuListe, r);
        marques << l[0];
        montants << l[6];
    }
    // Sorted as text, which frees the check from the grid's row order and puts "30.00" after
    // "120.01".
    montants.sort();
    EXPECT_EQ(montants, (QStringList{"120.00", "120.01", "30.00"}));
    EXPECT_EQ(marques.count(QStringLiteral("O")), 1);
    EXPECT_EQ(marques.count(QString()), 2);
    // 120 + 30, the lines of order 1. The rejected 120.01 stays listed but is not summed.
    EXPECT_EQ(recette->edTotalgrille->text(), QStringLiteral("150.00"));

    // The debtor column takes the width the others leave, and never less than 64 pixels.
    QTableView* g = recette->DBGrid_VisuListe;
    // Found by its title and kept as a model index, which is what columnWidth expects; hidden
    // columns count in it.
    int debiteur = -1;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c) && g->model()->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8("Débiteur"))
            debiteur = c;
    ASSERT_GE(debiteur, 0);
    // Adds the widths of the other shown columns, plus one pixel for each shown column, the
    // debtor's included. It is a lambda so that the widths are read after the adjustment.
    const auto autres = [&] {
        int w = 0, n = 0;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (!g->isColumnHidden(c)) {
                ++n;
                if (c != debiteur) w += g->columnWidth(c);
            }
        return w + n;
    };
    g->resize(1200, g->height());
    recette->AjusterColonneDebiteur();
    // If the other eight columns took 700 pixels, `autres` would give 709 and the debtor column
    // 1200 - 709 - 29 = 462.
    EXPECT_EQ(g->columnWidth(debiteur), 1200 - autres() - 29);
    // Too narrow for the other columns, so the remainder falls below the minimum and the floor of
    // 64 applies.
    g->resize(200, g->height());
    recette->AjusterColonneDebiteur();
    EXPECT_EQ(g->columnWidth(debiteur), 64);
}

}  // namespace

namespace {

// After the detail dialog moved to the last order (End), the grid shows that row as current.
TEST_F(FenetresBordereaux, TheGridFollowsTheDetailDialog) {
    ScopedMessageDialog scoped(messages);
    TdmBordereauxRecette dm(*state->dm, state->Context());
    // Issued before the window opens, so the list has orders to show.
    ASSERT_EQ(dm.EditionBordereau([](std::int64_t) { return true; }).issue, TIssueGeneration::Cree);
    OuvrirRecette();
    recette->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    QTableView* g = recette->DBGrid_VisuListe;
    const int lignes = g->model()->rowCount();
    ASSERT_EQ(lignes, 3);
    // Starts on the first row, so ending on the last one can only come from the dialog's move.
    g->setCurrentIndex(g->model()->index(0, 2));
    bool vu = false;
    // Queued before the command runs, because the command blocks in the modal dialog's own event
    // loop. The timer fires inside that loop, presses End and closes the dialog so the command can
    // return.
    QTimer::singleShot(0, [&vu] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only the lambda. `vu` then stays false, and the check after the
        // command reports it too.
        ASSERT_NE(d, nullptr);
        vu = true;
        QKeyEvent fin(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(d, &fin);
        d->reject();
    });
    recette->ActionVisualiserExecute();
    EXPECT_TRUE(vu);
    // Row 2 of the three, the last order line, although the dialog was closed by a reject.
    EXPECT_EQ(g->currentIndex().row(), lignes - 1);
}

}  // namespace
