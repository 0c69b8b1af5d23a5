// The transfers window over the real mandating run's slip: the tree and its actions, a new set sent
// through the sending window into a zip that unzip and zipinfo read, the previous unreceived set
// warned of before a reprise, a refused reprise that does nothing, the print of a set, and the
// sending kept to read-write access.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "db/books_check.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/main_form.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/expenses/mandating/tests/mandating_fixture.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/transfers/ui/entries_list_window.h"
#include "pilvo/transfers/ui/entries_transfer_window.h"
#include "platform/file/testing/full_disk.h"
#include "platform/report/report_output.h"
#include "platform/zip/zip_archive.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::transfers;
using namespace mandating_test;

namespace {

// Runs an external tool and returns what it printed. It waits up to 20 seconds; a timeout or a
// non-zero exit code marks the test as failed but still returns the output, because the ASSERT
// macros cannot be used in a function that returns a value.
QString Lancer(const QString& programme, const QStringList& args) {
    QProcess p;
    p.start(programme, args);
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test starts with one slip waiting to be sent, made by a real mandating run, and with a
// dialog runner that plays the user in the sending window. Tests open the transfers window
// themselves, after adding any rows or message answers they need.
class FenetreTransferts : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_entries_transfer_windows");
        setCurrentProgram(qor::pilvo::Program());
    }
    void SetUp() override {
        CreerBudget();
        // Tests count the rows of this table and expect the first set sent to bear number 1, so no
        // earlier set may remain.
        Base().Execute("DELETE FROM TRANSFERTS_ECRITURES");
        // These two lines, 100 and 50, give the two grid rows expected below and the printed total
        // of 150.
        Ajouter({.id = 5401, .numero = 1, .lignes = {{1, "100"}, {2, "50"}}});
        state = std::make_unique<qor::testing::ProgramState>();
        mandating::TdmMandatement m(*state->dm, state->Context());
        ASSERT_EQ(m.Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15)).issue,
                  mandating::TIssueMandatement::Cree);
        // Prints go to files in the temporary folder instead of a printer; the tests then read the
        // .txt dumps and count the .pdf files.
        report::setHeadless(report::HeadlessSettings{impressions.path(), true});
        // Stands in for the modal loop: the sending window gets the temporary folder and a click
        // on OK, and its own result is handed back. Other dialogs are rejected. The counter tells
        // a test whether the sending window was opened at all, which an unchanged folder would not
        // prove.
        SetExecuteurDialogue([this](QDialog& d) {
            auto* envoi = dynamic_cast<TfrmTransfertEcritures*>(&d);
            if (!envoi) return static_cast<int>(QDialog::Rejected);
            ++envois;
            envoi->edRepertoire()->setText(dossier.path());
            envoi->btOKClick();
            return envoi->result();
        });
    }
    // The runner captures this fixture and the headless settings name its folder, so both are
    // withdrawn first. The window goes before the state because it was built on the state's data
    // module.
    void TearDown() override {
        SetExecuteurDialogue({});
        report::setHeadless(std::nullopt);
        fenetre.reset();
        state.reset();
    }
    // Level 3 lets the user send; level 1, used by the read-only test, hides that action.
    void Ouvrir(int niveau = 3) {
        fenetre = std::make_unique<TfrmVisuTransfertEcritures>(*state->dm, state->Context(), niveau);
    }
    // Searches the whole tree for an item with exactly this text and gives the first one, or null
    // when there is none, which some tests expect.
    QTreeWidgetItem* Noeud(const QString& texte) const {
        const auto l = fenetre->tvMaitre()->findItems(texte, Qt::MatchExactly | Qt::MatchRecursive);
        return l.isEmpty() ? nullptr : l.first();
    }
    // A missing node fails the test here, but the ASSERT returns from this helper only and the
    // test goes on.
    void Choisir(const QString& texte) {
        QTreeWidgetItem* i = Noeud(texte);
        ASSERT_NE(i, nullptr) << texte.toStdString();
        fenetre->tvMaitre()->setCurrentItem(i);
    }
    // The messages shown so far, oldest first, so tests can check their order by index.
    QStringList Textes() const {
        QStringList l;
        for (const auto& m : boite.Messages()) l << m.text;
        return l;
    }
    QStringList Zips() const {
        return QDir(dossier.path()).entryList({QStringLiteral("*.ZIP")}, QDir::Files);
    }

    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TfrmVisuTransfertEcritures> fenetre;
    // Not installed by the fixture: a test that expects messages puts a ScopedMessageDialog around
    // it.
    ScriptedMessageDialog boite;
    QTemporaryDir dossier, impressions;
    int envois = 0;
};

}  // namespace

// Walks the three levels of the tree (root, document, family) and checks at each one the title and
// which actions are on. Pending entries can be sent and printed, the root allows neither, and a
// family can be printed but not sent by itself.
TEST_F(FenetreTransferts, TheTreeStartsOnThePendingDocumentsWithTheirFamilies) {
    Ouvrir();
    QTreeWidgetItem* racine = fenetre->tvMaitre()->topLevelItem(0);
    ASSERT_NE(racine, nullptr);
    EXPECT_EQ(racine->text(0), "Transferts");
    ASSERT_EQ(racine->childCount(), 1);
    EXPECT_EQ(racine->child(0)->text(0), "En attente");
    ASSERT_EQ(racine->child(0)->childCount(), 1);
    EXPECT_EQ(racine->child(0)->child(0)->text(0), "Mandats");
    // The window opens with the pending document selected, not the root, so sending is available
    // at once.
    EXPECT_EQ(fenetre->tvMaitre()->currentItem(), racine->child(0));
    EXPECT_EQ(fenetre->Titre()->text(), "Ecritures en attente de transfert");
    EXPECT_TRUE(fenetre->ActionTransferer()->isEnabled());
    EXPECT_EQ(fenetre->Grille()->model()->rowCount(), 2);
    // The leading spaces belong to the expected header text.
    EXPECT_EQ(fenetre->Grille()->model()->headerData(2, Qt::Horizontal).toString(), "      Montant");
    EXPECT_EQ(fenetre->Grille()->model()->index(0, 5).data().toString(), "Liquidation Interne");

    Choisir("Transferts");
    EXPECT_FALSE(fenetre->ActionTransferer()->isEnabled());
    EXPECT_FALSE(fenetre->ActionImprimer()->isEnabled());
    EXPECT_EQ(fenetre->Titre()->text(), "Les transferts des écritures automatiques");
    Choisir("Mandats");
    EXPECT_FALSE(fenetre->ActionTransferer()->isEnabled());
    EXPECT_TRUE(fenetre->ActionImprimer()->isEnabled());
    EXPECT_EQ(fenetre->Titre()->text(), "Les Mandats du transfert En attente");
    EXPECT_EQ(fenetre->ActionActualiser()->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(fenetre->ActionImprimer()->text(), "&Imprimer...");
}

// Sending set 1 from "En attente": the zip holds the eight bare names and tests sound; the tree then
// shows the set, and "En attente" without family leaves both actions off.
TEST_F(FenetreTransferts, SendingMakesTheZipAndTheTreeShowsTheSet) {
    ScopedMessageDialog installe{boite};
    Ouvrir();
    fenetre->Transferer();
    EXPECT_EQ(envois, 1);
    ASSERT_EQ(Zips(), QStringList({"ECRIT_0750001A_24_1.ZIP"}));
    const QString zip = QDir(dossier.path()).filePath(QStringLiteral("ECRIT_0750001A_24_1.ZIP"));
    // An outside tool tests the archive, so a mistake shared by the program's own zip writer and
    // reader would still show.
    EXPECT_TRUE(Lancer(QStringLiteral("unzip"), {QStringLiteral("-t"), zip}).contains("No errors detected"));
    // zipinfo -1 prints one bare name per line. Both lists are sorted because the order inside the
    // archive does not matter, but an extra file, a missing one or a folder prefix fails the
    // comparison.
    QStringList noms =
        Lancer(QStringLiteral("zipinfo"), {QStringLiteral("-1"), zip}).split('\n', Qt::SkipEmptyParts);
    noms.sort();
    QStringList attendus = FichiersEcritures();
    attendus.sort();
    EXPECT_EQ(noms, attendus);
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_EQ(boite.Last().text, PrepareMessageText("Transfert effectué avec succès."));

    EXPECT_NE(Noeud("1 du 15/03/2024"), nullptr);
    // The selection stays on the pending document after the refresh, now without its family, and
    // that is what turns both actions off.
    EXPECT_EQ(fenetre->tvMaitre()->currentItem()->text(0), "En attente");
    EXPECT_EQ(fenetre->tvMaitre()->currentItem()->childCount(), 0);
    EXPECT_FALSE(fenetre->ActionTransferer()->isEnabled());
    EXPECT_FALSE(fenetre->ActionImprimer()->isEnabled());
}

// A reprise refused does nothing; accepted, the previous set not received is told, and on Ignore and
// Yes the set is written again under its number.
TEST_F(FenetreTransferts, AReprisAsksFirstAndTellsOfTheUnreceivedPreviousSet) {
    ScopedMessageDialog installe{boite};
    Ouvrir();
    fenetre->Transferer();
    ASSERT_EQ(Zips().size(), 1);
    const QDateTime avant = QFileInfo(QDir(dossier.path()).filePath(Zips().first())).lastModified();
    Choisir("1 du 15/03/2024");
    EXPECT_EQ(fenetre->Titre()->text(), "Les écritures du transfert 1 du 15/03/2024");
    // Drops the messages of the first sending, so that the counts and indexes below start at the
    // reprise.
    boite.Clear();
    // With No to the first question the sending window must not open: the counter stays at 1 and
    // no second message follows.
    boite.QueueAnswer(mrNo);
    fenetre->Transferer();
    EXPECT_EQ(envois, 1);
    ASSERT_EQ(boite.Messages().size(), 1u) << Textes().join(" / ").toStdString();
    EXPECT_EQ(boite.Last().text, PrepareMessageText("Voulez-vous effectuer une reprise de transfert ?"));

    boite.Clear();
    // Answers are used in the order the questions come: Yes to the reprise, Ignore to the
    // unreceived previous set, Yes to the deletion of set 1.
    boite.QueueAnswer(mrYes);
    boite.QueueAnswer(mrIgnore);
    boite.QueueAnswer(mrYes);
    fenetre->Transferer();
    EXPECT_EQ(envois, 2);
    const QStringList textes = Textes();
    ASSERT_GE(textes.size(), 4) << textes.join(" / ").toStdString();
    // Index 0 is the reprise question already checked above, so the warning is at 1 and the
    // confirmation at 2. The success message is taken from the end, which leaves room for other
    // messages in between.
    EXPECT_EQ(
        textes.at(1),
        PrepareMessageText("Le précédent transfert (transfert n° 1, établissement 0750001A, exercice 2024) "
                           "n'a pas été réceptionné."));
    EXPECT_EQ(textes.at(2), PrepareMessageText(
                                "Confirmez-vous la suppression du transfert n° 1, établissement 0750001A ?"));
    EXPECT_EQ(textes.last(), PrepareMessageText("Transfert effectué avec succès."));
    EXPECT_EQ(Zips(), QStringList({"ECRIT_0750001A_24_1.ZIP"}));
    // Equal times are accepted, since both writes may fall within the same step of the file clock.
    EXPECT_GE(QFileInfo(QDir(dossier.path()).filePath(Zips().first())).lastModified(), avant);
    // Still one row after two sendings: the reprise replaces set 1 instead of adding a set 2.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_ECRITURES"), 1);
}

TEST_F(FenetreTransferts, TheSetPrintsItsEntriesByFamilyWithTheirTotal) {
    ScopedMessageDialog installe{boite};
    Ouvrir();
    fenetre->Transferer();
    Choisir("1 du 15/03/2024");
    fenetre->Imprimer();
    QString texte;
    // Gathers the text of each dump, subfolders included, so the checks do not depend on how the
    // print names or splits its files.
    QDirIterator it(impressions.path(), {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        texte += QString::fromUtf8(f.readAll());
    }
    EXPECT_TRUE(texte.contains("ECRITURES AUTOMATIQUES")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("DU TRANSFERT N° 1 du 15/03/2024"));
    EXPECT_TRUE(texte.contains("Mandats"));
    EXPECT_TRUE(texte.contains("Liquidation Interne"));
    // Either decimal separator will do, so the result does not hang on the locale. The total is
    // 100 + 50.
    EXPECT_TRUE(texte.contains("150.00") || texte.contains("150,00")) << texte.toStdString();
}

// Entries, invoices for services and external revenues print as one document, in this order.
TEST_F(FenetreTransferts, ThePrintsPartsMakeOneDocument) {
    auto& c = Base();
    // Clears the revenue side, so the rows inserted below are the only ones in these tables.
    for (const char* t : {"ORDRES_RECETTES", "CLIENTS_MEMOIRE", "MEMOIRES", "RECTIFS_MEMOIRE", "FACTURES_EXT",
                          "AVOIRS_EXT", "RECETTES_IMPUTATIONS", "RECETTES_SAISIES"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    // Parents come before the rows that refer to them: the slip, its two revenue orders, then the
    // invoice for order 9707 and the external revenue for order 9710. Amounts agree along each
    // chain, 300 for the first and 60 for the second.
    const char* const sql[] = {
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (9103, '0750001A', 3, "
        "'RC')",
        "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT, "
        "REFERENCE, DEBITEUR, ORIGINE) VALUES (9707, '0750001A', 7, 9103, 300, 'Location salle', 'MAIRIE DE "
        "PARIS', 'U'), (9710, '0750001A', 10, 9103, 60, 'Stage', 'SOCIETE DUVAL', 'V')",
        "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, REFERENCE, NOM, ADRESSE, VILLE, CODE_POSTAL) VALUES "
        "(1, 'CLI-77', 'MAIRIE DE PARIS', '1 place de l''Hôtel de Ville', 'PARIS', '75004')",
        "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, COMMANDE, MONTANT, DATE_SAISIE, "
        "CLIENT_MEMOIRE_ID, IMPUTATION_ID, ORDRE_RECETTES_ID) VALUES (9042, '0750001A', 42, 'BC 12', 300, "
        "'2024-03-01', 1, 1, 9707)",
        "INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, ORDRE_RECETTES_ID, MONTANT, "
        "DEBITEUR, ADRESSE, CODE_POSTAL, VILLE, COMPTE_CL4) VALUES (9601, '0750001A', 'FE-2024-001', 9710, "
        "60, 'SOCIETE DUVAL', '3 rue Haute', '75002', 'PARIS', '4111')",
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT) "
        "VALUES (96021, 9601, 1, 60)",
    };
    // Read as UTF-8 because one address holds an accented letter. The rows go in before the window
    // opens.
    for (const char* s : sql) c.Execute(QString::fromUtf8(s));
    Ouvrir();
    Choisir("En attente");
    fenetre->Imprimer();
    const QStringList dumps = QDir(impressions.path()).entryList({QStringLiteral("*.txt")}, QDir::Files);
    // A single dump is the proof that the three parts were joined; separate prints would leave
    // several.
    ASSERT_EQ(dumps.size(), 1) << dumps.join(" / ").toStdString();
    QFile f(QDir(impressions.path()).filePath(dumps.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(f.readAll());
    // indexOf gives -1 for a missing title. As the first position must be at least 0 and each next
    // one greater, these checks prove both presence and order.
    const qsizetype ecritures = texte.indexOf("ECRITURES AUTOMATIQUES");
    const qsizetype memoires = texte.indexOf("LISTE DES MEMOIRES ET RECTIFICATIFS");
    const qsizetype externes = texte.indexOf("LISTE DES RECETTES EXTERNES");
    EXPECT_GE(ecritures, 0) << texte.toStdString();
    EXPECT_GT(memoires, ecritures);
    EXPECT_GT(externes, memoires);
    EXPECT_TRUE(texte.contains("Total recettes externes"));
    EXPECT_EQ(QDir(impressions.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
}

// After a sending, another open window of the transfers reads its tree again (nothing waits any
// more, the new set shows) and the main window computes its menus again.
TEST_F(FenetreTransferts, ASendingRefreshesTheOtherWindowsAndTheMenus) {
    ScopedMessageDialog installe{boite};
    TMainForm form(pilvo::Program());
    int menus = 0;
    QObject::connect(&form, &TMainForm::menusRecomputed, [&] { ++menus; });
    Ouvrir();
    // A second window over the same data, which takes no part in the sending and must learn of it.
    TfrmVisuTransfertEcritures autre(*state->dm, state->Context(), 3);
    // Looks the item up afresh at each call, since a tree that is read again may have replaced its
    // items and a kept pointer could dangle.
    const auto attente = [&] {
        return autre.tvMaitre()->findItems(QStringLiteral("En attente"), Qt::MatchExactly | Qt::MatchRecursive);
    };
    ASSERT_EQ(attente().size(), 1);
    ASSERT_EQ(attente().first()->childCount(), 1);
    // Opening the windows may already have recomputed the menus; only what the sending causes
    // should count.
    menus = 0;
    fenetre->Transferer();
    ASSERT_EQ(Zips().size(), 1u);
    // No event loop runs in the test, so refreshes that were posted are delivered by hand before
    // the tree is looked at.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(attente().size(), 1);
    EXPECT_EQ(attente().first()->childCount(), 0);
    EXPECT_EQ(autre.tvMaitre()->findItems(QStringLiteral("1 du 15/03/2024"), Qt::MatchExactly | Qt::MatchRecursive)
                  .size(),
              1);
    EXPECT_GE(menus, 1);
}

// The window's menu joins the main menu bar while it is active and carries its three actions.
TEST_F(FenetreTransferts, TheWindowsMenuCarriesItsActions) {
    Ouvrir(3);
    const QList<QMenu*> menus = fenetre->OwnMenus();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.first()->title(), QStringLiteral("&Transfert Ecritures"));
    EXPECT_TRUE(menus.first()->actions().contains(fenetre->ActionTransferer()));
    EXPECT_TRUE(menus.first()->actions().contains(fenetre->ActionImprimer()));
}

// The action is hidden, not merely disabled, while printing stays on offer because it sends
// nothing.
TEST_F(FenetreTransferts, ReadOnlyAccessDoesNotOfferTheSending) {
    Ouvrir(1);
    EXPECT_FALSE(fenetre->ActionTransferer()->isVisible());
    EXPECT_TRUE(fenetre->ActionImprimer()->isVisible());
}

// A previous set whose files are damaged stops the sending with the reading error: nothing is
// registered or stamped, and the zip stays where it was.
TEST_F(FenetreTransferts, ADamagedPreviousSetStopsTheSendingAndStaysInTheFolder) {
    // The name a first sending would give its own zip, so the program takes this file for the
    // previous set.
    const QString zip = QDir(dossier.path()).filePath(QStringLiteral("ECRIT_0750001A_24_1.ZIP"));
    {
        // Every expected name is in the archive, so it is the content that stops the sending and
        // not a missing file. The block closes the archive before its bytes are read back.
        auto archive = zip::ZipArchive::Open(zip, zip::ZipArchive::Mode::Create);
        // Every file of the kind, the entries file cut after a few bytes of its header.
        for (const QString& nom : FichiersEcritures())
            archive->AddData(nom, nom == QLatin1String("TRECRI.DBF")
                                      ? QByteArray("\x04\x7c\x0c\x13\x05\x00", 6)
                                      : QByteArray("\x04", 1));
        archive->Commit();
    }
    // The zip's bytes before the sending. If it could not be read this would be empty, and the
    // comparison at the end would fail.
    const QByteArray avant = [&] {
        QFile f(zip);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ScopedMessageDialog installe{boite};
    Ouvrir();
    fenetre->Transferer();
    // The sending window did open: the refusal comes after OK, not from an action that was off.
    EXPECT_EQ(envois, 1);
    const QStringList textes = Textes();
    ASSERT_EQ(textes.size(), 1) << textes.join(" / ").toStdString();
    // The kit refuses a set whose files are not sound dBase tables, naming the file and the zip.
    EXPECT_TRUE(textes.first().contains(QStringLiteral("du transfert ECRIT_0750001A_24_1.ZIP est illisible")))
        << textes.first().toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_ECRITURES"), 0);
    // A slip without a set number is still waiting, so the failed sending has not stamped it.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX WHERE TRANSFERT_ECRITURE_ID IS NULL"), 1);
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), avant);
}

// On a disk without room for the set's zip, the sending commits nothing: no set registered, the
// slip still waiting, no file left in the folder, and the user told the disk is full.
TEST_F(FenetreTransferts, OnAFullDiskNothingIsSentAndNoFileIsLeft) {
    qor::file::testing::FullDisk disque;
    // Where such a disk cannot be set up, the test is skipped with the reason instead of failing.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    // The fixture's budget counters are set by hand: the books check must find them as they were.
    const auto livres = [] {
        QStringList l;
        for (const auto& b : qor::db::CheckBooks(Base())) l << b.name + " " + b.details;
        return l;
    };
    const QStringList avant = livres();
    // Replaces the fixture's runner to aim at the full disk. It captures a local of this test by
    // reference, which holds because TearDown removes the runner and no dialog is run in between.
    SetExecuteurDialogue([&](QDialog& d) {
        auto* envoi = dynamic_cast<TfrmTransfertEcritures*>(&d);
        if (!envoi) return static_cast<int>(QDialog::Rejected);
        ++envois;
        envoi->edRepertoire()->setText(disque.path());
        envoi->btOKClick();
        return envoi->result();
    });
    ScopedMessageDialog installe{boite};
    Ouvrir();
    fenetre->Transferer();
    EXPECT_EQ(envois, 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_ECRITURES"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX WHERE TRANSFERT_ECRITURE_ID IS NULL"), 1);
    // A partly written zip or temporary file would show up here.
    EXPECT_EQ(disque.leftFiles(), QStringList());
    const QStringList textes = Textes();
    // One message carries both the cause, at its start, and the statement that nothing was sent.
    ASSERT_EQ(textes.size(), 1) << textes.join(" / ").toStdString();
    EXPECT_TRUE(textes.first().startsWith(PrepareMessageText("Espace disque insuffisant")))
        << textes.first().toStdString();
    EXPECT_TRUE(textes.first().contains("Transfert non effectué")) << textes.first().toStdString();
    // The tree still offers the slip for sending.
    EXPECT_EQ(Noeud("1 du 15/03/2024"), nullptr);
    // Compares the findings before and after, names and details, instead of asking for none.
    EXPECT_EQ(livres(), avant);
}
