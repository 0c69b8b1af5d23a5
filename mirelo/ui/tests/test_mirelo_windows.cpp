// Mirelo's windows driven as a user drives them, headless, over the private test server with the real
// client programs and the maintenance account "KlvInst" the test makes: the backup window, the
// restore window and its list of images, the detail of an operation with long values, and a second
// start of the program bringing the running one to the front.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <sys/stat.h>
#include <unistd.h>

#include "db/testing/test_database.h"
#include "db/year_database.h"
#include "framework/documentation.h"
#include "framework/instance_controller.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/window_placement.h"
#include "framework/message_dialog.h"
#include "framework/ui/message_dialog_window.h"
#include "mirelo/archive_format.h"
#include "mirelo/operation_history.h"
#include "mirelo/save_restore.h"
#include "mirelo/tests/installation_account.h"
#include "mirelo/ui/mirelo_windows.h"
#include "platform/db/query.h"
#include "platform/zip/zip_archive.h"

using namespace qor;
using namespace qor::mirelo;

namespace {

// The maintenance account's password, taken from one place. SetUpTestSuite creates the account
// with it and SetUp writes it into secret.ini, so the server and the settings agree only while
// both call this function.
QString secret() { return qor::mirelo::testing::SecretDuBinaire("Mw7"); }

// The process id keeps the account names of two simultaneous runs on one server apart: process
// 4321 uses MIRF4321. Within a run the name doesn't change, so TearDownTestSuite drops the very
// account that SetUpTestSuite granted.
QString compteBase() { return QStringLiteral("MIRF%1").arg(::getpid()); }

// Replaces the whole content, then sets the mode once the file is closed. A failed open records a
// fatal failure but leaves only this helper: the calling test carries on with its next line.
void ecrire(const QString& chemin, const QByteArray& contenu, int mode = 0600) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenu);
    f.close();
    ::chmod(QFile::encodeName(chemin).constData(), static_cast<mode_t>(mode));
}

// Looks through the children at every depth for one of type T with this object name. A missing
// child is recorded as a failure and null still comes back, so a test that goes on using the
// widget stops on ASSERT_TRUE first.
template <typename T>
T* enfant(QWidget& w, const char* nom) {
    T* e = w.findChild<T*>(QString::fromLatin1(nom));
    EXPECT_NE(e, nullptr) << nom;
    return e;
}

// Matches the caption exactly and returns the first hit. A caption with a mnemonic must be given
// with its "&", as text() keeps it. When nothing matches, the failure is recorded and null is
// returned.
QPushButton* boutonDe(QWidget& w, const QString& texte) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == texte) return b;
    ADD_FAILURE() << "no button " << texte.toStdString();
    return nullptr;
}

// The base is shared by the whole suite, while the folder, settings, data module and scripted
// answers are new for each test. What a test writes into the base or the history therefore stays
// for the next one: a test that needs an empty history deletes this base's lines first, and mir_w
// must be back at two rows when a test ends.
class Fenetres : public ::testing::Test {
  protected:
    // Runs once, before the first test. The maintenance account and the base's own account get
    // different passwords, the second being the first with "x-" in front, so one can't pass for
    // the other.
    static void SetUpTestSuite() {
        auto& tdb = qor::testing::TestDatabase::Instance();
        auto admin = tdb.ConnectAdmin();
        qor::mirelo::testing::CreerCompteInstallation(*admin, secret());
        schema::GrantApplicationAccount(*admin, tdb.Name(), compteBase(), QStringLiteral("127.0.0.1"), QStringLiteral("x-") + secret());
        // These two rows are the yardstick of the restore test: it adds a third, sees 3 while
        // nothing has been restored, and 2 once the backup's content is back.
        admin->Execute(QStringLiteral("CREATE TABLE `%1`.mir_w (id int PRIMARY KEY, v varchar(20)) ENGINE=InnoDB").arg(tdb.Name()));
        admin->Execute(QStringLiteral("INSERT INTO `%1`.mir_w VALUES (1, 'un'), (2, 'deux')").arg(tdb.Name()));
    }
    static void TearDownTestSuite() {
        // Dropping the account is best effort. An exception here, for instance when the server no
        // longer answers, is swallowed, as the tests have already given their results.
        try {
            auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
            admin->Execute(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(compteBase()));
        } catch (...) {
        }
    }

    // The order matters: HOME is redirected first, then the three ini files are written, and only
    // then is the data module pointed at reglages.ini and told to read it with ParamBDD. The list
    // of bases can be loaded after that. A failed assertion here skips the test body, but TearDown
    // still runs.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The windows make the base's default archive folder under the user's home: this test's own.
        home_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(dir_.path()));
        const QString secretFile = dir_.filePath(QStringLiteral("secret.ini"));
        // The password sits in a file of its own, readable by its owner only, which the settings
        // name through SECRET_LOC. OnLocalhostNoFolderIsProposed uses the same file again.
        ecrire(secretFile, "[MAINTENANCE]\nMOT_DE_PASSE=" + secret().toUtf8() + "\n");
        liste_ = dir_.filePath(QStringLiteral("bases.ini"));
        // One section, hence exactly one base below. The tests depend on these values: DESC
        // appears in the backup window's sentence, PREF begins the archive names (QOR2018_*.mbk),
        // and BASE is the real test database that the backups read and the restores overwrite.
        ecrire(liste_, "[ANNEE]\nBASE=" + base().toUtf8() + "\nUSER=" + compteBase().toUtf8() +
                           "@127.0.0.1\nPREF=QOR2018\nDESC=Exercice 2018\nPROC=0\nVER=1.6\nTRI=2018\n");
        const QString reglages = dir_.filePath(QStringLiteral("reglages.ini"));
        ecrire(reglages, "[SOFTWARE\\Kelvane\\Mirelo]\nINI_LOC=" + liste_.toUtf8() + "\nSRV_LOC=127.0.0.1\nPORT_LOC=" +
                             qgetenv("QOR_TEST_DB_PORT") + "\nSECRET_LOC=" + secretFile.toUtf8() + "\n");
        dm_ = std::make_unique<TdmMain>(QStringList{}, QStringLiteral("/nonexistent"));
        dm_->SetFichierReglages(reglages);
        // The log lines are only collected here; TearDown prints them when the test has failed, so
        // a passing run stays quiet.
        dm_->SetJournal([this](char n, const QString& t, const QString& d) { journal_ << QStringLiteral("%1 %2 %3").arg(n).arg(t, d); });
        ASSERT_EQ(dm_->ParamBDD(), 1);
        const auto bases = dm_->ChargerBases();
        ASSERT_EQ(bases.size(), 1u);
        dm_->SetBaseCourante(bases[0]);
        // The images get a folder of their own, apart from the ini files and the temporary entries
        // in dir_, so a listing of svg_ shows only what a test put there.
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("svg")));
        svg_ = dir_.filePath(QStringLiteral("svg"));
    }
    void TearDown() override {
        // The variable belongs to the process and would outlast this test's folder, which is
        // deleted with the fixture.
        qputenv("HOME", home_);
        if (HasFailure())
            for (const QString& l : journal_) std::cerr << l.toStdString() << "\n";
    }

    static QString base() { return qor::testing::TestDatabase::Instance().Name(); }
    // Opens a connection of its own on each call, so the count comes from what the server holds
    // and not from the program's connection. The SQL must give one row whose first field is a
    // number. The connection is declared before the query because the query works through it.
    static qint64 compter(const QString& sql) {
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        db::Query q(admin.get(), sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // An archive of `dump` as a backup lays it out, its entry dated `date`, its description `description`.
    QString archiver(const QByteArray& dump, const QString& commentaireEntree, const QDateTime& date, const QString& description,
                     const QString& nom) {
        // The counter gives each entry of a test its own name: the first is 1000001_42.tmp, the
        // second 1000002_42.tmp. The name matters beyond the disk, since the archive password is
        // computed from it.
        const QString entree = dir_.filePath(QStringLiteral("%1_%2.tmp").arg(1000000 + ++n_).arg(42));
        ecrire(entree, dump);
        QFile e(entree);
        EXPECT_TRUE(e.open(QIODevice::ReadWrite));
        // The list of images shows this date, so it is set on the source file before the file is
        // added. ZIP's classic time field counts in steps of two seconds; the times used here end
        // in 10, which fits without rounding.
        EXPECT_TRUE(e.setFileTime(date, QFileDevice::FileModificationTime));
        e.close();
        const QString chemin = QDir(svg_).filePath(nom);
        auto z = zip::ZipArchive::Open(chemin, zip::ZipArchive::Mode::Create);
        zip::ZipWriteOptions o;
        o.encryption = zip::ZipEncryption::Traditional;
        // Computed from the bare file name, the same name the entry carries in the archive.
        // lireDump can then work the password out again from the entry alone.
        o.password = MotDePasseArchive(QFileInfo(entree).fileName()).toLatin1();
        // Two comments with different roles: the entry's holds the base's name, the archive's
        // holds the encoded description that the user reads in the list.
        o.comment = commentaireEntree;
        z->SetArchiveComment(EncoderCommentaire(description));
        z->AddFile(QFileInfo(entree).fileName(), entree, o);
        // The source file is deleted only after the commit, so it is still there whenever the
        // archive reads it.
        z->Commit();
        QFile::remove(entree);
        return chemin;
    }
    // Gives back the decrypted dump of the first entry, with the password computed from that
    // entry's name. The archive must hold at least one entry, because front() on an empty list is
    // undefined.
    static QByteArray lireDump(const QString& archive) {
        auto z = zip::ZipArchive::Open(archive, zip::ZipArchive::Mode::Read);
        const QString e = z->Entries().front().name;
        return z->Read(e, MotDePasseArchive(e).toLatin1());
    }

    QTemporaryDir dir_;
    // HOME as it was before SetUp, to be put back by TearDown.
    QByteArray home_;
    QString liste_, svg_;
    std::unique_ptr<TdmMain> dm_;
    QStringList journal_;
    // Answers are queued before the action that opens the boxes and are used in order, one for
    // each box. This object is declared before installee_, so it is destroyed after it and stays
    // alive for as long as it is installed.
    ScriptedMessageDialog messages_;
    ScopedMessageDialog installee_{messages_};
    int n_ = 0;
};

TEST_F(Fenetres, TheBackupWindowSavesIntoTheChosenFolderAndSaysWhenItFails) {
    // The window is shown without exec(), so the test keeps control. A click runs the whole backup
    // before mouseClick returns, and the results can be checked on the next line.
    TfrmSauvegarde f(*dm_);
    f.show();
    auto* dossier = enfant<QLineEdit>(f, "dossier");
    auto* description = enfant<QLineEdit>(f, "description");
    auto* etat = enfant<QLabel>(f, "etat");
    QPushButton* sauvegarder = boutonDe(f, QStringLiteral("Sauvegarder"));
    ASSERT_TRUE(dossier && description && etat && sauvegarder);
    EXPECT_TRUE(f.findChildren<QLabel*>().size() > 0);
    bool message = false;
    for (QLabel* l : f.findChildren<QLabel*>()) message = message || l->text() == QStringLiteral("Vous allez sauvegarder la base \"Exercice 2018\".");
    EXPECT_TRUE(message);

    // Only an existing folder allows the backup.
    dossier->clear();
    EXPECT_FALSE(sauvegarder->isEnabled());
    // Each character typed is a change of the field, and some beginnings of this path, such as the
    // temporary folder itself, do exist. Only the state after the last character counts.
    QTest::keyClicks(dossier, dir_.filePath(QStringLiteral("absent")));
    EXPECT_FALSE(sauvegarder->isEnabled());
    dossier->clear();
    // Spaces around the path and a slash at its end must not prevent the folder from being
    // recognised.
    QTest::keyClicks(dossier, QStringLiteral("  ") + svg_ + QStringLiteral("/  "));
    EXPECT_TRUE(sauvegarder->isEnabled());
    // The description takes 40 characters at most.
    QTest::keyClicks(description, QStringLiteral("Avant la cloture de l'exercice 2018, version definitive"));
    // The typed text is longer; the field drops each keystroke after the 40th character, which
    // falls on the "r" of "ver".
    EXPECT_EQ(description->text(), QStringLiteral("Avant la cloture de l'exercice 2018, ver"));

    // A failed backup: the status line and the error, the window stays open, the button comes back.
    dm_->BaseCourante().PROC = 999;
    messages_.QueueAnswer(mrOk);
    QTest::mouseClick(sauvegarder, Qt::LeftButton);
    EXPECT_EQ(messages_.Last().text, QStringLiteral("ECHEC ! La base n'est pas sauvegardée."));
    EXPECT_EQ(messages_.Last().kind, mtError);
    EXPECT_EQ(etat->text(), QStringLiteral("ECHEC ! La base n'est pas sauvegardée"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(sauvegarder->isEnabled());
    // A failed backup must leave no archive behind, not even a partial one under the final
    // extension.
    EXPECT_TRUE(QDir(svg_).entryList({QStringLiteral("*.mbk")}, QDir::Files).isEmpty());
    // A change of the folder clears the status line.
    QTest::keyClick(dossier, Qt::Key_Backspace);
    EXPECT_TRUE(etat->text().isEmpty());

    // The backup: the information, the window closes, the archive and its history line are there.
    dm_->BaseCourante().PROC = 0;
    messages_.QueueAnswer(mrOk);
    QTest::mouseClick(sauvegarder, Qt::LeftButton);
    EXPECT_EQ(messages_.Last().text, QStringLiteral("Sauvegarde effectuée."));
    EXPECT_EQ(messages_.Last().kind, mtInformation);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const QStringList archives = QDir(svg_).entryList({QStringLiteral("QOR2018_*.mbk")}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    // The archive is read back through the class the program uses, which proves that the
    // description went into the file and not only into the history.
    TdmSauvRest sr(*dm_);
    TSauvInfos infos;
    ASSERT_TRUE(sr.InfosSauvegarde(QDir(svg_).filePath(archives.front()), infos));
    EXPECT_EQ(infos.commentaire, description->text().trimmed());
    TdmHistoriqueOp h(*dm_);
    const auto ops = h.ChargerListe(base(), 1, 0);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(QFileInfo(ops.front().image).fileName(), archives.front());
    // 'N' because svg_ is not the base's default folder. The next test looks for 'O' after a
    // backup into that folder.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM qor_svg.operations WHERE IMAGE = '%1' AND EMPDEFAUT = 'N'")
                          .arg(ops.front().image)),
              1);
}

// With the server on another computer, the backup window makes the base's default folder and proposes
// it, and a backup there is flagged in the history as lying in it; the restore window proposes the
// same folder and lists its images at once, without making it.
TEST_F(Fenetres, TheDefaultFolderOfAServerOnAnotherComputerIsProposedAndFlagged) {
    // Lies under the HOME that SetUp redirected, so it can't exist before a window makes it.
    const QString defaut = QDir(dir_.path()).filePath(QStringLiteral("Zuverov/Svg/") + base());
    ASSERT_EQ(dm_->Serveur(), QStringLiteral("127.0.0.1"));
    {
        // The restore window must come first: once the backup window has been shown the folder
        // exists, and nothing could then tell whether the restore window had made it.
        TfrmRestauration r(*dm_);
        r.show();
        EXPECT_EQ(enfant<QLineEdit>(r, "dossier")->text(), defaut);
        EXPECT_FALSE(QFileInfo::exists(defaut));
        EXPECT_EQ(enfant<QListWidget>(r, "images")->count(), 0);
    }
    TfrmSauvegarde f(*dm_);
    f.show();
    EXPECT_EQ(enfant<QLineEdit>(f, "dossier")->text(), defaut);
    EXPECT_TRUE(QFileInfo(defaut).isDir());
    QPushButton* sauvegarder = boutonDe(f, QStringLiteral("Sauvegarder"));
    ASSERT_TRUE(sauvegarder);
    EXPECT_TRUE(sauvegarder->isEnabled());
    QTest::keyClicks(enfant<QLineEdit>(f, "description"), QStringLiteral("dossier habituel"));
    messages_.QueueAnswer(mrOk);
    QTest::mouseClick(sauvegarder, Qt::LeftButton);
    ASSERT_EQ(messages_.Last().text, QStringLiteral("Sauvegarde effectuée."));
    const QStringList archives = QDir(defaut).entryList({QStringLiteral("QOR2018_*.mbk")}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM qor_svg.operations WHERE IMAGE = '%1' AND EMPDEFAUT = 'O'")
                          .arg(QDir(defaut).filePath(archives.front()))),
              1);

    // A new window, since the first one was opened before there was any folder to list. This one
    // has to find the backup without a keystroke in the folder field.
    TfrmRestauration r(*dm_);
    r.show();
    auto* images = enfant<QListWidget>(r, "images");
    ASSERT_EQ(images->count(), 1);
    EXPECT_TRUE(images->item(0)->text().endsWith(QStringLiteral(" - dossier habituel"))) << images->item(0)->text().toStdString();
}

// With the server on this computer ("localhost"), neither window proposes a folder, and none is made.
TEST_F(Fenetres, OnLocalhostNoFolderIsProposed) {
    const QString reglages = dir_.filePath(QStringLiteral("local.ini"));
    ecrire(reglages, "[SOFTWARE\\Kelvane\\Mirelo]\nINI_LOC=" + liste_.toUtf8() + "\nSRV_LOC=localhost\nSECRET_LOC=" +
                         dir_.filePath(QStringLiteral("secret.ini")).toUtf8() + "\n");
    // A second data module, because the server's name comes from the settings file. It takes over
    // the fixture's current base, so the server is what differs for the two windows.
    TdmMain local(QStringList{}, QStringLiteral("/nonexistent"));
    local.SetFichierReglages(reglages);
    ASSERT_EQ(local.ParamBDD(), 1);
    ASSERT_EQ(local.Serveur(), QStringLiteral("localhost"));
    local.SetBaseCourante(dm_->BaseCourante());
    TfrmSauvegarde f(local);
    f.show();
    EXPECT_TRUE(enfant<QLineEdit>(f, "dossier")->text().isEmpty());
    EXPECT_FALSE(boutonDe(f, QStringLiteral("Sauvegarder"))->isEnabled());
    TfrmRestauration r(local);
    r.show();
    EXPECT_TRUE(enfant<QLineEdit>(r, "dossier")->text().isEmpty());
    // HOME is dir_ here, so this is the top folder of the default path. Its absence shows that not
    // even a part of that path was made.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("Zuverov"))));
}

// The help of the backup, restore, history and detail windows, each at its own page.
TEST_F(Fenetres, EachWindowsHelpOpensItsOwnPage) {
    QMdiArea zone;
    QToolBar outils;
    MdiChildWindowHost hote(&zone, &outils, 2);
    std::vector<int> pages;
    hote.SetHelpFunction([&](int p) { pages.push_back(p); });
    // Ties the installed host to this scope. A failed ASSERT returns from the middle of the test,
    // and the destructor still clears the pointer, before the host on the stack is destroyed.
    struct Hote {
        explicit Hote(ChildWindowHost* h) { SetChildWindowHost(h); }
        ~Hote() { SetChildWindowHost(nullptr); }
    } installe(&hote);
    {
        TfrmSauvegarde f(*dm_);
        f.show();
        auto* aide = f.findChild<TBoutonAide*>();
        ASSERT_TRUE(aide);
        QTest::mouseClick(aide, Qt::LeftButton);
    }
    {
        TfrmRestauration f(*dm_);
        f.show();
        auto* aide = f.findChild<TBoutonAide*>();
        ASSERT_TRUE(aide);
        QTest::mouseClick(aide, Qt::LeftButton);
    }
    {
        // This window is tested through its menu instead of a help button, so the action is found
        // by its caption, mnemonic included.
        TfrmVisuHistoriqueOp f(*dm_);
        f.show();
        auto* barre = f.findChild<QMenuBar*>();
        ASSERT_TRUE(barre);
        ASSERT_EQ(barre->actions().size(), 1);
        for (QAction* a : barre->actions().front()->menu()->actions())
            if (a->text() == QStringLiteral("&Aide...")) a->trigger();
    }
    {
        // An operation filled in by hand is enough: the detail window shows the values it is
        // given, and this step needs no line in the history.
        Operation o;
        o.id = 7;
        o.type = QStringLiteral("R");
        TfrmDetailOperation d(o, base(), dm_->Serveur());
        d.show();
        auto* aide = d.findChild<TBoutonAide*>();
        ASSERT_TRUE(aide);
        QTest::mouseClick(aide, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
    }
    // The order is that of the four blocks: backup, restore, history, detail. One comparison
    // therefore catches a wrong page, a missing call and a double one.
    EXPECT_EQ(pages, (std::vector<int>{20, 30, 40, 41}));
}

TEST_F(Fenetres, TheRestoreWindowListsTheBasesImagesNewestFirstAndRestoresTheChosenOne) {
    TdmSauvRest sr(*dm_);
    // A real backup supplies the content, so each image built from it can really be restored. It
    // is written to dir_ and not to svg_, where it would show up as one more image in the list.
    const QByteArray dump = lireDump(sr.Sauvegarde(dir_.path(), QStringLiteral("modele")));
    // Names and dates are deliberately out of step: by name the images run a, b, c, but their
    // dates are 30 June, 2 July and 1 July. Newest first gives b, c, a, which sorting by name in
    // either direction would not.
    const QDateTime t(QDate(2018, 6, 30), QTime(17, 45, 10));
    archiver(dump, base(), t, QString(), QStringLiteral("QOR2018_a.mbk"));
    archiver(dump, base(), t.addDays(2), QStringLiteral("Après la paie"), QStringLiteral("QOR2018_b.mbk"));
    archiver(dump, base(), t.addDays(1), QStringLiteral("Clôture"), QStringLiteral("QOR2018_c.mbk"));
    // Not images of this base: another base's archive, a file that is no archive, another extension.
    archiver(dump, QStringLiteral("autre_base"), t.addDays(3), QStringLiteral("autre"), QStringLiteral("QOR2017_x.mbk"));
    ecrire(QDir(svg_).filePath(QStringLiteral("notes.mbk")), "pas une archive");
    archiver(dump, base(), t.addDays(4), QStringLiteral("zip"), QStringLiteral("QOR2018_d.zip"));

    TfrmRestauration f(*dm_);
    f.show();
    auto* dossier = enfant<QLineEdit>(f, "dossier");
    auto* images = enfant<QListWidget>(f, "images");
    auto* etat = enfant<QLabel>(f, "etat");
    QPushButton* restaurer = boutonDe(f, QStringLiteral("Restaurer"));
    ASSERT_TRUE(dossier && images && etat && restaurer);
    EXPECT_EQ(images->count(), 0);
    EXPECT_FALSE(restaurer->isEnabled());
    dossier->clear();
    QTest::keyClicks(dossier, svg_);
    QStringList lignes;
    for (int i = 0; i < images->count(); ++i) lignes << images->item(i)->text();
    // The image without a description shows its date alone, without the " - " separator.
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("02/07/2018 17:45:10 - Après la paie"), QStringLiteral("01/07/2018 17:45:10 - Clôture"),
                                   QStringLiteral("30/06/2018 17:45:10")}));
    // A filled list is not enough: the button waits until a line is chosen.
    EXPECT_FALSE(restaurer->isEnabled());
    // Chosen with the keyboard: the first line, then the next one.
    images->setFocus();
    QTest::keyClick(images, Qt::Key_Down);
    EXPECT_TRUE(restaurer->isEnabled());
    QTest::keyClick(images, Qt::Key_Down);
    ASSERT_EQ(images->selectedItems().size(), 1);
    EXPECT_EQ(images->selectedItems().front()->text(), QStringLiteral("01/07/2018 17:45:10 - Clôture"));

    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // Added after the dump was taken, so it is in no image. The table has 3 rows until a restore
    // takes place and 2 afterwards.
    admin->Execute(QStringLiteral("INSERT INTO `%1`.mir_w VALUES (3, 'apres')").arg(base()));
    // Enter at the confirmation, in the program's own box, answers "Non": nothing happens.
    {
        // The real message box, since the scripted one has no default button to test. It replaces
        // the fixture's scripted box until this block ends.
        qor::MessageDialogWindow boite{[](int) {}};
        qor::ScopedMessageDialog installee{boite};
        // Each box shown is answered with Enter; a restore that went on would show more than one.
        QStringList textes;
        QTimer minuterie;
        minuterie.setInterval(10);
        // The click doesn't return while a modal box is open, but the box's own event loop still
        // runs timers. The answer must therefore come from here; without it the test would hang on
        // the first box.
        QObject::connect(&minuterie, &QTimer::timeout, [&] {
            // The cast lets through only the program's message box; with another modal window, or
            // none, this tick does nothing.
            if (auto* b = qobject_cast<qor::TAideEscForm*>(QApplication::activeModalWidget())) {
                textes << b->MessageLabel()->text();
                QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(b, &entree);
            }
        });
        minuterie.start();
        QTest::mouseClick(restaurer, Qt::LeftButton);
        minuterie.stop();
        ASSERT_EQ(textes.size(), 1) << textes.join(" / ").toStdString();
        EXPECT_TRUE(textes[0].contains(QStringLiteral("cette opération va écraser les informations"))) << textes[0].toStdString();
    }
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(restaurer->isEnabled());
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_w").arg(base())), 3);

    // Yes: the restore (its state line says so while it runs), the information, the window answers
    // that a restore was started.
    messages_.QueueAnswer(mrYes);
    // The first answer goes to the confirmation, the second to the message at the end.
    messages_.QueueAnswer(mrOk);
    QString pendant;
    // Fires the first time events are processed after the click, which has to happen while the
    // restore is running. If the window handled no events during its work, the text would stay
    // empty or be read too late, and the comparison would fail.
    QTimer::singleShot(0, &f, [&] { pendant = etat->text(); });
    QTest::mouseClick(restaurer, Qt::LeftButton);
    EXPECT_EQ(pendant, QStringLiteral("Restauration en cours. Veuillez patienter..."));
    EXPECT_EQ(messages_.Last().text, QStringLiteral("Restauration terminée."));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), 1);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_w").arg(base())), 2);
    TdmHistoriqueOp h(*dm_);
    const auto ops = h.ChargerListe(base(), 2, 0);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(QFileInfo(ops.front().image).fileName(), QStringLiteral("QOR2018_c.mbk"));
    EXPECT_EQ(ops.front().comment, QStringLiteral("Clôture"));

    // A failed restore (the image became unreadable): the error, the window still answers 1 and the
    // base is whole.
    TfrmRestauration g(*dm_);
    g.show();
    auto* dossierG = enfant<QLineEdit>(g, "dossier");
    auto* imagesG = enfant<QListWidget>(g, "images");
    dossierG->clear();
    QTest::keyClicks(dossierG, svg_);
    ASSERT_EQ(imagesG->count(), 3);
    // Row 0 is the newest image, QOR2018_b.mbk, which is the file spoilt on the next line.
    imagesG->setCurrentRow(0);
    // Spoilt only after the list has been filled and the line chosen. Earlier, the file would have
    // been left out of the list, as notes.mbk is, and the restore could not have been started on
    // it.
    ecrire(QDir(svg_).filePath(QStringLiteral("QOR2018_b.mbk")), "abimee");
    messages_.QueueAnswer(mrYes);
    messages_.QueueAnswer(mrOk);
    QTest::mouseClick(boutonDe(g, QStringLiteral("Restaurer")), Qt::LeftButton);
    EXPECT_EQ(messages_.Last().text, QStringLiteral("ECHEC ! La base n'est pas correctement restaurée."));
    EXPECT_EQ(g.result(), 1);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM `%1`.mir_w").arg(base())), 2);
}

// Every field of an operation shows whole, however long: the longest path, description, machine
// and user names the history holds.
// The history window: "Visualiser..." only over a list that holds something, and Enter in the list
// views the current operation.
TEST_F(Fenetres, TheHistoryWindowViewsTheCurrentOperationOnEnter) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    {
        // Built for its effect alone: the DELETE below needs the table to exist.
        TdmHistoriqueOp h(*dm_);  // makes the history base when missing
    }
    // The history is shared with the other tests of this suite, whose backups and restores leave
    // lines in it. Only this base's lines go, and they go at the start as well as the end, because
    // a test stopped by an ASSERT never reaches its last line.
    admin->Execute(QStringLiteral("DELETE FROM qor_svg.operations WHERE BASE = '%1'").arg(base()));
    {
        TfrmVisuHistoriqueOp vide(*dm_);
        vide.show();
        EXPECT_FALSE(boutonDe(vide, QStringLiteral("Visualiser..."))->isEnabled());
    }
    {
        TdmHistoriqueOp h(*dm_);
        h.AjouterOperation(base(), QLatin1Char('B'), 2048, QStringLiteral("Avant la clôture"), false,
                           QDir(svg_).filePath(QStringLiteral("QOR2018_a.mbk")), QDateTime(QDate(2018, 6, 30), QTime(17, 45, 10)));
    }
    TfrmVisuHistoriqueOp f(*dm_);
    f.show();
    auto* grille = f.findChild<QTableWidget*>();
    ASSERT_TRUE(grille);
    ASSERT_EQ(grille->rowCount(), 1);
    EXPECT_TRUE(boutonDe(f, QStringLiteral("Visualiser..."))->isEnabled());
    QString vue;
    // The detail window is modal, so the key press below returns only once that window is closed.
    // This timer runs in its event loop, notes the title and closes it. If no window opens, vue
    // stays empty and the comparison fails.
    QTimer::singleShot(0, &f, [&] {
        if (QWidget* d = QApplication::activeModalWidget(); d && d != &f) {
            vue = d->windowTitle();
            d->close();
        }
    });
    grille->setFocus();
    QTest::keyClick(grille, Qt::Key_Return);
    // The title ends with a space, which is part of the comparison.
    EXPECT_EQ(vue, QStringLiteral("Visualisation d'une opération "));
    admin->Execute(QStringLiteral("DELETE FROM qor_svg.operations WHERE BASE = '%1'").arg(base()));
}

// The history window fills the screen; its own menu and the list's pop-up menu view the current
// operation and refresh the list, "Visualiser..." only over a list that holds something.
TEST_F(Fenetres, TheHistoryWindowsMenusViewAndRefresh) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    {
        TdmHistoriqueOp h(*dm_);
    }
    admin->Execute(QStringLiteral("DELETE FROM qor_svg.operations WHERE BASE = '%1'").arg(base()));
    TfrmVisuHistoriqueOp f(*dm_);
    f.show();
    EXPECT_TRUE(f.isMaximized());
    auto* barre = f.findChild<QMenuBar*>();
    ASSERT_TRUE(barre);
    ASSERT_EQ(barre->actions().size(), 1);
    EXPECT_EQ(barre->actions().front()->text(), QStringLiteral("Historique des opérations"));
    QMap<QString, QAction*> menu;
    for (QAction* a : barre->actions().front()->menu()->actions()) menu[a->text()] = a;
    // QMap sorts its keys, so this is character order ("&" before letters) and not the order in
    // the menu. The comparison also rules out additional entries: a separator, for instance, would
    // add an empty key.
    EXPECT_EQ(menu.keys(), (QStringList{QStringLiteral("&Aide..."), QStringLiteral("A&ctualiser"), QStringLiteral("Visualiser...")}));
    auto* grille = f.findChild<QTableWidget*>();
    ASSERT_TRUE(grille);
    EXPECT_EQ(grille->contextMenuPolicy(), Qt::ActionsContextMenu);
    // With this policy Qt builds the pop-up menu from the list's own actions, in this order. They
    // are the same objects as in the menu bar, so enabling or disabling one acts on both menus.
    EXPECT_EQ(grille->actions(), (QList<QAction*>{menu.value(QStringLiteral("Visualiser...")), menu.value(QStringLiteral("A&ctualiser"))}));
    EXPECT_FALSE(menu.value(QStringLiteral("Visualiser..."))->isEnabled());

    // An operation recorded meanwhile shows once refreshed from the menu; "Visualiser..." views it.
    {
        TdmHistoriqueOp h(*dm_);
        h.AjouterOperation(base(), QLatin1Char('R'), 4096, QStringLiteral("Après la paie"), false,
                           QDir(svg_).filePath(QStringLiteral("QOR2018_b.mbk")), QDateTime(QDate(2018, 7, 2), QTime(9, 0, 0)));
    }
    // The line is already in the history, but the window doesn't follow it by itself: the count
    // changes only after "A&ctualiser".
    EXPECT_EQ(grille->rowCount(), 0);
    menu.value(QStringLiteral("A&ctualiser"))->trigger();
    ASSERT_EQ(grille->rowCount(), 1);
    EXPECT_EQ(grille->item(0, 1)->text(), QStringLiteral("Restauration"));
    ASSERT_TRUE(menu.value(QStringLiteral("Visualiser..."))->isEnabled());
    QString vue;
    QTimer::singleShot(0, &f, [&] {
        if (QWidget* d = QApplication::activeModalWidget(); d && d != &f) {
            vue = d->windowTitle();
            d->close();
        }
    });
    menu.value(QStringLiteral("Visualiser..."))->trigger();
    EXPECT_EQ(vue, QStringLiteral("Visualisation d'une opération "));
    admin->Execute(QStringLiteral("DELETE FROM qor_svg.operations WHERE BASE = '%1'").arg(base()));
}

// The help menu: the topics, the online help in PDF (only when Mirelo's own documentation folder
// holds it) and the about box; "Aide" and "Quitter" are always there.
TEST_F(Fenetres, TheMainWindowOffersItsHelp) {
    TMainForm f(*dm_);
    QMenu* aide = nullptr;
    for (QAction* a : f.menuBar()->actions())
        if (a->text() == QStringLiteral("&Aide")) aide = a->menu();
    ASSERT_TRUE(aide);
    QStringList textes;
    for (QAction* a : aide->actions()) textes << a->text();
    EXPECT_EQ(textes, (QStringList{"&Rubrique d'aide", "Aide en ligne PDF", "&A propos"}));
    auto* pdf = f.findChild<QAction*>(QStringLiteral("aidePdf"));
    ASSERT_TRUE(pdf);
    // Whether the PDF is there depends on the machine running the test, so the state is checked
    // only when it is absent. The file name is joined directly to the folder, which works because
    // DossierAide ends with a slash.
    if (!QFileInfo(DossierAide(DocumentationTree::BackupProgram) + "mirelo.pdf").isFile()) {
        EXPECT_FALSE(pdf->isEnabled());
    }
    EXPECT_TRUE(DossierAide(DocumentationTree::BackupProgram).endsWith("zavora/zedeve/mirelo/aide/"));
    for (const char* b : {"Aide", "Quitter"}) {
        QPushButton* p = boutonDe(f, QString::fromLatin1(b));
        ASSERT_TRUE(p) << b;
        EXPECT_TRUE(p->isEnabled()) << b;
    }
}

TEST(DetailOperation, LongValuesShowWhole) {
    Operation o;
    o.id = 123456;
    o.type = QStringLiteral("B");
    o.date = QDateTime(QDate(2018, 12, 31), QTime(23, 59, 58));
    o.machine = QStringLiteral("POSTE-INTENDANCE-BATIMENT");  // 25
    o.utilisateur = QStringLiteral("marie-christine.de-la-fontaine-beauregard@acad.fr");  // 50
    o.comment = QStringLiteral("Avant clôture définitive de l'exercice 20");  // 40
    // Builds a path of 260 characters: the 36 here grow by 24 at a time to 252, are cut to 232,
    // and the file name with its slash adds 28.
    QString image = QStringLiteral("/srv/partages/intendance/sauvegardes");
    while (image.size() < 230) image += QStringLiteral("/exercice_comptable_2018");
    o.image = image.left(232) + QStringLiteral("/QOR2018_20181231_235958.mbk");
    o.taille = 1536;
    TfrmDetailOperation d(o, QStringLiteral("qor2018_lycee_jean_moulin"), QStringLiteral("srv-intendance.lycee.local"));
    d.show();
    // Lets the pending layout and resize events run, because the sizes measured below are final
    // only after them.
    QApplication::processEvents();
    // Long values must wrap inside the window instead of widening it without limit.
    EXPECT_LE(d.width(), 1000);
    QStringList vus;
    for (QLineEdit* e : d.findChildren<QLineEdit*>()) {
        vus << e->text();
        EXPECT_TRUE(e->isReadOnly());
        // The text's width in pixels must fit in the field, less 4 pixels for its inner margins;
        // otherwise part of the value would be scrolled out of view.
        EXPECT_GE(e->contentsRect().width() - 4, e->fontMetrics().horizontalAdvance(e->text())) << e->text().toStdString();
    }
    for (QTextEdit* e : d.findChildren<QTextEdit*>()) {
        vus << e->toPlainText();
        EXPECT_TRUE(e->isReadOnly());
        // A scroll bar whose maximum is 0 has nothing to scroll, so the whole text is visible.
        EXPECT_EQ(e->verticalScrollBar()->maximum(), 0) << e->toPlainText().toStdString();
        EXPECT_EQ(e->horizontalScrollBar()->maximum(), 0) << e->toPlainText().toStdString();
    }
    for (const QString& attendu : {o.machine, o.utilisateur, o.comment, o.image, QStringLiteral("123456"), QStringLiteral("SAUVEGARDE"),
                                   QStringLiteral("31/12/2018 23:59:58"), QStringLiteral("2"), QStringLiteral("qor2018_lycee_jean_moulin"),
                                   QStringLiteral("srv-intendance.lycee.local")})
        EXPECT_TRUE(vus.contains(attendu)) << attendu.toStdString();
    // 1535 / 1024 is just under 1.5 and gives 1, while 1536 is exactly 1.5 and goes to the even
    // neighbour, 2. That is also why the operation above, of 1536 bytes, shows "2".
    EXPECT_EQ(TfrmDetailOperation::Koctets(1535), 1);
    EXPECT_EQ(TfrmDetailOperation::Koctets(1536), 2);
    EXPECT_EQ(TfrmDetailOperation::Koctets(2560), 2);  // 2.5: halves to even
    EXPECT_EQ(TfrmDetailOperation::Koctets(3584), 4);  // 3.5
}

// A second start of the program tells the running one, which comes to the front, restored when
// minimised, with the dialog open over it above it; the second start itself holds nothing.
TEST(SecondStart, BringsTheRunningMireloToTheFront) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Set before the first controller is built, so the test has a runtime folder of its own and
    // doesn't meet a Mirelo already running in the user's session.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    TInstanceController premier(QStringLiteral("Mirelo"));
    ASSERT_TRUE(premier.IsFirstInstance());
    QWidget fenetre;
    fenetre.setWindowTitle(QStringLiteral("Mirelo v.1.6.0"));
    fenetre.showMinimized();
    int appels = 0;
    // The first instance must be listening before the second one is built and notifies it. The
    // counter tells a notification received once from one received twice.
    premier.ListenForOtherStarts([&] {
        ++appels;
        qor::AuPremierPlan(fenetre);
    });
    {
        TInstanceController second(QStringLiteral("Mirelo"));
        EXPECT_FALSE(second.IsFirstInstance());
        EXPECT_TRUE(second.NotifyFirstInstance());
    }
    // The notification arrives through the event loop, which qWait keeps running. The wait ends at
    // the first call and gives up after 50 rounds of 100 ms, about 5 seconds.
    for (int i = 0; i < 50 && appels == 0; ++i) QTest::qWait(100);
    EXPECT_EQ(appels, 1);
    EXPECT_TRUE(fenetre.isVisible());
    EXPECT_FALSE(fenetre.isMinimized());
    // Once the first has ended, nobody listens and the name is free again.
    premier.ReleaseMutex();
    // premier still exists as an object but has given up the name, so this controller finds nobody
    // to notify and becomes the first instance itself.
    TInstanceController apres(QStringLiteral("Mirelo"));
    EXPECT_FALSE(apres.NotifyFirstInstance());
    EXPECT_TRUE(apres.IsFirstInstance());
}

}  // namespace

// The application object must exist before any widget is built, hence before the tests run. Qt
// removes the options it knows from argc and argv first, and GoogleTest then reads what is left.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
