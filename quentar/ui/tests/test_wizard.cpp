/*
 * Drives the installation wizard and its dialogs through their real widgets, then checks what they
 * show, ask and write. Most tests build an Essai, which holds a temporary root standing for the
 * machine's disks and registry, a small catalogue, and callbacks in place of the message boxes. A
 * test first prepares files, registry values and callbacks, then calls Ouvrir and clicks from the
 * welcome page to the kind, list and summary pages, comparing widgets, recorded messages and files
 * on the way. Tests that need a database server take its port from the environment and skip
 * themselves when it is not set.
 */
#include "quentar/ui/wizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/report/report_output.h"
#include "platform/text/codepage.h"
#include "quentar/base/testing/racine_essai.h"
#include "platform/db/connection.h"
#include "quentar/ui/detail_window.h"
#include "quentar/ui/dialogs.h"
#include "quentar/interbase/ib_manager.h"
#include "quentar/ui/ib_windows.h"
#include "quentar/ui/parameters.h"

using namespace qor::quentar;
using namespace qor::quentar::ui;
using qor::quentar::testing::RacineEssai;
using catalogue::TypeInstall;

namespace {


// A port on which nothing answers.
int PortLibre() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zero initialisation leaves sin_port at 0, so bind lets the kernel pick an unused port.
    // getsockname then reads back which one, and the socket is closed without ever listening, so
    // nothing accepts a connection there.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), l);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
    ::close(fd);
    // The kernel stores the port in network byte order; the registry value written by Port needs
    // the plain number.
    return ntohs(a.sin_port);
}

// Fixture shared by the wizard tests. The callbacks capture this, so an Essai must not be copied
// or moved once built. It must also outlive the window opened from it, which holds when the window
// is declared after it in the same scope.
struct Essai {
    RacineEssai r;
    QStringList erreurs, infos;
    // Accepted by the code dialog's check. A test that expects a code in a parameter file finds
    // this value there.
    QString code = "1234567W";
    int codesDemandes = 0;
    Boites boites;
    Essai() {
        boites.erreur = [this](const QString& m) { erreurs << m; };
        boites.information = [this](const QString& m) { infos << m; };
        boites.avertissement = [this](const QString& m) { infos << m; };
        // Answers "No" unless a test replaces it, so a step that needs a "Yes" does not go through
        // by accident.
        boites.question = [](const QString&) { return false; };
        // Each request is counted, which lets a test prove that the code was asked once, or not at
        // all when a parameter file already holds it.
        boites.saisirCode = [this] {
            ++codesDemandes;
            return code;
        };
        // The answer is an index into the servers offered: 0 takes the first.
        boites.choisirServeur = [](const QStringList&, bool) { return 0; };
        // The default catalogue has one group, one application and one tool. A test that needs
        // another one calls Fichier again with the same name before Ouvrir.
        Fichier("catalog.inf", {"[Groupes]", "Nom: QOR ; NomLong: Programmes ; Ordre: 1", "[Applications]",
                                "Nom: Ledrin ; Groupe: QOR ; Info: ledrin.inf", "[Outils]",
                                "Nom: LocalMy ; Info: LocalMy.inf"});
        // The kinds differ on purpose: Serveur and Monoposte take both components, Client and
        // Administrateur only Prog, and the sizes are 10 and 20 MO. The 20 and the pair
        // "Programme, Aide" found later on the pages therefore show that the Monoposte section was
        // the one read.
        Fichier("ledrin.inf", {"[Application]", "Nom=Ledrin", "NomLong=Comptabilité générale", "Signature={Unite}\\RevOzara\\Ledrin\\ledrin",
                               "[Composants]", "Nom: Prog ; NomLong: Programme ; Action: Copier",
                               "Nom: Aide ; NomLong: Aide ; Action: Copier",
                               "[Serveur]", "Composants=Prog Aide", "Taille=10 MO", "[Client]", "Composants=Prog",
                               "[Monoposte]", "Composants=Prog Aide", "Taille=20 MO", "[Administrateur]", "Composants=Prog"});
        // The signature names the server program, which the next line creates under the temporary
        // root. The tool then looks installed, and what remains to be decided for a standalone
        // installation is whether the server answers.
        Fichier("LocalMy.inf", {"[Application]", "Nom=LocalMy", "Version=10.11", "Signature=C:\\usr\\sbin\\mariadbd"});
        r.Ecrire("C:\\usr\\sbin\\mariadbd", "programme");
    }
    // Writes one catalogue file with CRLF line ends and in CP1252, so that accented names such as
    // "Comptabilité générale" go through the reader's decoding. The folder is made first because
    // the constructor calls this on an empty root.
    void Fichier(const QString& nom, const QStringList& lignes) {
        const QString chemin = r.dir.path() + "/Catalogue/" + nom;
        QDir().mkpath(QFileInfo(chemin).path());
        qor::file::WriteWholeFile(chemin, {qor::encodeCodePage(lignes.join("\r\n") + "\r\n", "CP1252")});
    }
    // Records the port at which the wizard looks for the local server. ASSERT_TRUE needs a
    // function returning void and leaves only this helper: on failure the calling test is marked
    // failed but goes on.
    void Port(int port) {
        ASSERT_TRUE(r.installation.EcrireRegistre("HKLM", kCleInstallation, "PortMySQL", QString::number(port)));
    }
    // The catalogue is read while the window is being built, so files written after this call come
    // too late for it. The window is shown because isVisible is false for any child of a window
    // that is not.
    std::unique_ptr<TFormMain> Ouvrir() {
        auto w = std::make_unique<TFormMain>(r.installation, r.dir.path() + "/Catalogue/catalog.inf", boites);
        w->show();
        return w;
    }
};

// One paragraph of the summary page reduced to what the test compares: its text, whether it is
// bold, and its left margin. The equality lets whole vectors be compared in one check.
struct Paragraphe {
    QString texte;
    bool gras;
    int retrait;
    bool operator==(const Paragraphe& o) const { return texte == o.texte && gras == o.gras && retrait == o.retrait; }
};
// GoogleTest finds this operator through the argument's namespace, so it has to stay beside
// Paragraphe. Without it, a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& os, const Paragraphe& p) {
    return os << "{" << p.texte.toStdString() << ", " << p.gras << ", " << p.retrait << "}";
}

// Walks the document block by block. Bold may be set on the block's own character format or only
// on its text, so the first fragment is examined too, after checking that there is one: an empty
// paragraph has no fragment to read.
std::vector<Paragraphe> Resume(QTextEdit* e) {
    std::vector<Paragraphe> r;
    for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
        r.push_back({b.text(), b.charFormat().fontWeight() == QFont::Bold ||
                                   (b.begin() != b.end() && b.begin().fragment().charFormat().fontWeight() == QFont::Bold),
                     int(b.blockFormat().leftMargin())});
    return r;
}

// Ticks a row by changing its state in code, which emits the same change signal as a click on the
// box. The assertion stops this helper on a row that does not exist, before the pointer is used.
void Cocher(TFormMain& w, int ligne) {
    QListWidgetItem* item = w.liste->item(ligne);
    ASSERT_NE(item, nullptr);
    item->setCheckState(Qt::Checked);
}

}  // namespace

TEST(QuentarWizard, TheCodeDialogChecksAsItIsTyped) {
    // One typed text and what the dialog must show for it. A lower-case letter is raised and
    // accepted, "1234567X" is complete but its letter is wrong, so the warning appears. "123" is
    // merely unfinished: no warning yet, and no OK either.
    struct Cas {
        QString frappe, affiche;
        bool invalide, ok;
    };
    const Cas cas[] = {{"1234567W", "1234567W", false, true},
                       {"1234567w", "1234567W", false, true},
                       {"1234567X", "1234567X", true, false},
                       {"123", "123", false, false}};
    for (const Cas& c : cas) {
        // A new dialog for each case, so that the keys are typed into an empty field.
        TFormCreateEts d;
        d.show();
        QTest::keyClicks(d.frame->edit, c.frappe);
        EXPECT_EQ(d.frame->Code(), c.affiche) << c.frappe.toStdString();
        EXPECT_EQ(d.frame->invalide->isVisible(), c.invalide) << c.frappe.toStdString();
        EXPECT_EQ(d.ok->isEnabled(), c.ok) << c.frappe.toStdString();
    }
    // Cancelled after a complete code: nothing.
    QTimer::singleShot(0, [] {
        // The zero timer cannot fire until an event loop runs, and the next one is that of the
        // modal dialog opened by SaisirCodeEtablissement. By then that dialog is the active modal
        // widget, and the click on its cancel button is what lets the call return.
        auto* d = qobject_cast<TFormCreateEts*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(d->frame->edit, "1234567W");
        d->annuler->click();
    });
    EXPECT_EQ(SaisirCodeEtablissement(nullptr), "");
}

TEST(QuentarWizard, CancelAsksBeforeLeaving) {
    Essai e;
    QStringList questions;
    bool reponse = false;
    // The answer is captured by reference, so the test can turn it from "No" to "Yes" between two
    // clicks while the wizard keeps the same callback.
    e.boites.question = [&](const QString& q) {
        questions << q;
        return reponse;
    };
    auto w = e.Ouvrir();
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());  // left through its buttons only
    EXPECT_TRUE(questions.isEmpty());
    w->btnAnnuler->click();
    EXPECT_TRUE(w->isVisible());  // "No": the wizard stays
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "L'installation des applications du ministère de\r\nl'Kelvane n'est pas terminée.\r\n\r\n"
                            "Etes-vous certain de vouloir quitter le programme ?");
    reponse = true;
    w->btnAnnuler->click();
    EXPECT_FALSE(w->isVisible());
}

TEST(QuentarWizard, TheEstablishmentChoice) {
    // Nothing is selected at first, so OK stays disabled until a row is chosen and Choisi is not
    // needed without one.
    TFormSelectEts d({"1234567W", "7654321B"});
    EXPECT_FALSE(d.ok->isEnabled());
    d.liste->setCurrentRow(1);
    EXPECT_TRUE(d.ok->isEnabled());
    EXPECT_EQ(d.Choisi(), "7654321B");
    // No cancel: Escape leaves the choice on screen.
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
}

TEST(QuentarWizard, TheServerDialogs) {
    TFormSelectHost h({"SRV1", "SRV2"});
    EXPECT_FALSE(h.ok->isEnabled());
    h.liste->setCurrentIndex(1);
    EXPECT_TRUE(h.ok->isEnabled());
    // The second argument decides whether the button that adds a server is offered: hidden here,
    // shown in the two dialogs below.
    TFormSelectDriveParam d({"SRV1 (LINUX)", "SRV2 (LINUX)"}, false);
    EXPECT_EQ(d.Choisi(), -1);  // nothing preselected
    EXPECT_FALSE(d.ok->isEnabled());
    // These dialogs are never shown, so isVisible would be false for every child. isHidden tells
    // whether the button itself was hidden.
    EXPECT_TRUE(d.ajouter->isHidden());
    d.liste->setCurrentRow(0);
    EXPECT_TRUE(d.ok->isEnabled());
    TFormSelectDriveParam a({}, true);
    EXPECT_FALSE(a.ajouter->isHidden());
    TFormSelectDriveParam seul({"SRV1 (LINUX)"}, true);  // shown for the button: its only server selected
    EXPECT_EQ(seul.Choisi(), 0);
    EXPECT_TRUE(seul.ok->isEnabled());
}

// The tool's progress window: only its end closes it; its output shown on demand, the last 51 lines.
TEST(QuentarWizard, TheToolProgressWindow) {
    TFCopyProgressIB f;
    f.show();
    // Measured before the output is unfolded, to check at the end that folding it again gives back
    // exactly this height.
    const int hauteurRepliee = f.height();
    f.Commencer("Restauration d'une base de données", "QOR.GBK");
    EXPECT_EQ(f.action->text(), "Restauration d'une base de données");
    EXPECT_EQ(f.ligne->text(), "Attente de la fin du processus");
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    // A close request from the window system takes the same path as this call, so it is refused as
    // well.
    f.close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.annuler->isHidden());
    EXPECT_TRUE(f.sortie->isHidden());
    f.detail->click();
    EXPECT_FALSE(f.sortie->isHidden());
    EXPECT_EQ(f.detail->text(), "<< Détail");
    EXPECT_EQ(f.height(), 350);
    for (int i = 1; i <= 60; ++i) f.Ligne("-> ligne " + QString::number(i));
    EXPECT_EQ(f.sortie->count(), 51);
    EXPECT_EQ(f.sortie->item(0)->text(), "-> ligne 10");
    EXPECT_EQ(f.ligne->text(), "-> ligne 60");
    f.detail->click();
    EXPECT_EQ(f.detail->text(), "Détail >>");
    EXPECT_EQ(f.height(), hauteurRepliee);
}

// The copy before a restore shows the base's file name in the window, which goes once the copy is made.
TEST(QuentarWizard, TheCopyOfABaseShowsItsNameThenCloses) {
    RacineEssai r;
    r.Ecrire("C:\\QOR\\BDD\\QOR.GDB", "base");
    interbase::TIbManager m(r.installation, QString(), "LINUX", "/usr/interbase");
    m.fichierBase = "C:\\QOR\\BDD\\QOR.GDB";
    TFCopyProgressIB f;
    // Connects the manager's progress to the window. Without this link CopierBase would still
    // copy, but nothing would appear in f.
    LierFenetres(m, f, nullptr, false);
    QString pendant;
    // Looks at the window in the middle of the copy: the timer fires when CopierBase lets events
    // through. If the window were not open at that moment, or no event were processed, pendant
    // would stay empty and the comparison below would fail.
    QTimer::singleShot(0, &f, [&] { pendant = f.isVisible() ? f.action->text() + " " + f.base->text() : QString(); });
    EXPECT_TRUE(m.CopierBase());
    EXPECT_EQ(pendant, "Création d'une copie de la base QOR.GDB");
    EXPECT_FALSE(f.isVisible());
    // The copy lies beside the base, under the same name with the extension changed to .bak.
    EXPECT_EQ(r.Lire("C:\\QOR\\BDD\\QOR.bak"), "base");
}

TEST(QuentarWizard, TheUnitDialog) {
    RacineEssai r;
    // The share mounted on /mnt/f is seen by the installer as the unit "F:".
    r.AjouterReseau("/mnt/f", "//srv1/tarsk");
    EXPECT_EQ(ChoisirUnite(r.installation, "m", kUniteReseau, {}, nullptr), "F:");  // the only one, no dialog
    // With two network units the dialog opens on "F:" although "E:" comes first in the list, and
    // OK is enabled at once because something is already selected.
    TFormSelectUnite d("m", kUniteReseau, {"E:", "F:"});
    EXPECT_EQ(d.windowTitle(), "Sélection d'une unité réseau");
    EXPECT_EQ(d.liste->currentText(), "F:");
    EXPECT_TRUE(d.ok->isEnabled());
    // An empty list leaves nothing to choose, so OK stays disabled.
    TFormSelectUnite vide("m", kUniteLocale, {});
    EXPECT_EQ(vide.windowTitle(), "Sélection d'un disque local");
    EXPECT_FALSE(vide.ok->isEnabled());
}

TEST(QuentarWizard, AnUnreadableCatalogueShowsItsErrorAndAnEmptyList) {
    Essai e;
    e.Fichier("catalog.inf", {"Version=1", "[Applications]"});
    auto w = e.Ouvrir();
    // Checked before any click: the error is reported while the wizard opens, and the window still
    // comes up on its first page.
    ASSERT_EQ(e.erreurs.size(), 1);
    EXPECT_TRUE(e.erreurs[0].endsWith("catalog.inf corrompu")) << e.erreurs[0].toStdString();
    EXPECT_EQ(w->PageCourante(), TFormMain::kBienvenue);
    EXPECT_TRUE(w->Catalogue().entrees.empty());
}

TEST(QuentarWizard, MonoposteWithoutAnAnsweringServerKeepsNoKind) {
    Essai e;
    // The program of the signature exists but nobody listens on the recorded port, so it is the
    // missing answer alone that refuses the kind.
    e.Port(PortLibre());
    auto w = e.Ouvrir();
    w->btnSuivant->click();
    ASSERT_EQ(w->PageCourante(), TFormMain::kTypeInstall);
    // The kind buttons are indexed 0 for the server, 1 for the network client, 2 for the
    // standalone machine and 3 for the administrator's. The other tests use the same numbers.
    w->btnType[2]->click();
    EXPECT_EQ(w->Type(), TypeInstall::Aucun);
    EXPECT_FALSE(w->btnType[2]->isChecked());
    EXPECT_EQ(w->commentaires->toPlainText(), "Sélectionnez un type d'installation");
    ASSERT_EQ(e.erreurs.size(), 1);
    EXPECT_TRUE(e.erreurs[0].startsWith("Le serveur MariaDB n'est pas installé ou ne répond pas."));
    // With the kind refused, the forward button has nothing to go on with and the page does not
    // change.
    w->btnSuivant->click();
    EXPECT_EQ(w->PageCourante(), TFormMain::kTypeInstall);
    // Without the program the signature names, no kind either, whatever answers.
    w->btnType[0]->click();
    // The server kind is accepted with nothing listening on that port, unlike the standalone one.
    EXPECT_EQ(w->Type(), TypeInstall::Serveur);
}

TEST(QuentarWizard, MonoposteOnOneLocalDiskUpToTheSummary) {
    const QByteArray port = qgetenv("QOR_TEST_DB_PORT");
    if (port.isEmpty()) GTEST_SKIP() << "no test server";
    Essai e;
    e.Port(port.toInt());
    QByteArray fichier;
    // Two starts on the same root. The first creates the parameter file, the second must find it
    // and reuse it. The fixture is kept between them, so its errors and its count of codes asked
    // add up over both.
    for (int demarrage = 0; demarrage < 2; ++demarrage) {
        auto w = e.Ouvrir();
        w->btnSuivant->click();
        w->btnType[2]->click();
        ASSERT_EQ(w->Type(), TypeInstall::Monoposte) << e.erreurs.join("\n").toStdString();
        EXPECT_EQ(w->commentaireListe->text(), "Veuillez sélectionner ci-dessous les modules à installer sur ce poste.");
        w->btnSuivant->click();
        ASSERT_EQ(w->PageCourante(), TFormMain::kListeAppli) << e.erreurs.join("\n").toStdString();
        EXPECT_TRUE(e.erreurs.isEmpty()) << e.erreurs.join("\n").toStdString();
        // The only local disk holds the file, created without a question, and the store records it.
        EXPECT_EQ(LireUniteEnregistree(e.r.installation, kUniteLocale), "C:");
        EXPECT_EQ(e.codesDemandes, 1);  // asked once, on the first start
        ASSERT_EQ(w->liste->count(), 1);
        EXPECT_EQ(w->liste->item(0)->text(), "Comptabilité générale");
        w->btnSuivant->click();
        EXPECT_EQ(w->PageCourante(), TFormMain::kListeAppli);  // nothing selected
        Cocher(*w, 0);
        // The "20 MO" of the [Monoposte] section, shown with one decimal. The 10 of [Serveur] here
        // would mean that the wrong section was read.
        EXPECT_EQ(w->taille->text(), "20.0 Mo");
        w->btnSuivant->click();
        ASSERT_EQ(w->PageCourante(), TFormMain::kResume);
        EXPECT_TRUE(w->btnInstaller->isVisible());
        EXPECT_TRUE(w->btnInstaller->isEnabled());
        EXPECT_FALSE(w->btnSuivant->isVisible());
        // The expected page, paragraph by paragraph: bold titles at margin 0, their values at 10,
        // an application's details at 20, and a single space as separator. The details give the
        // components' long names in the order of the catalogue.
        const std::vector<Paragraphe> attendu = {
            {"Type d'installation :", true, 0},
            {"Installation d'un poste client autonome", false, 10},
            {" ", false, 0},
            {"Etablissement concerné par cette session d'installation :", true, 0},
            {"1234567W", false, 10},
            {" ", false, 0},
            {"Applications à installer :", true, 0},
            {"• Comptabilité générale", true, 10},
            {"Unité : C:\\", false, 20},
            {"Détail : Programme, Aide", false, 20},
            {" ", false, 0},
            {" ", false, 0},
        };
        if (demarrage == 0) {
            EXPECT_EQ(Resume(w->resume), attendu);
            // Kept from the first start to prove below that the second one does not rewrite the
            // file, not even in another order.
            fichier = e.r.Lire(CheminParametres("C:"));
            EXPECT_TRUE(fichier.startsWith("[General]\r\nSourceMDP=1234567W\r\nHostPlateforme=WINDOWS\r\n")) << fichier.toStdString();
            EXPECT_TRUE(fichier.contains("Groupe: QOR; Unite: C:\r\n"));
        } else {
            // The second start: the code is the file's, asked of no one, and not shown as chosen.
            EXPECT_EQ(Resume(w->resume).size(), attendu.size() - 3);
            EXPECT_EQ(e.r.Lire(CheminParametres("C:")), fichier);
        }
        w->btnPrecedent->click();
        EXPECT_EQ(w->PageCourante(), TFormMain::kListeAppli);
    }
}

// Where no parameter file can be chosen, the kind's page stays with the reason, then the wizard's own.
TEST(QuentarWizard, NoParameterFileLocationKeepsTheKindPage) {
    const QByteArray port = qgetenv("QOR_TEST_DB_PORT");
    if (port.isEmpty()) GTEST_SKIP() << "no test server";
    // One way for the choice of a location to fail: the kind's button, the disks and files to set
    // up, and the exact messages expected. An empty list means that this callback must not be
    // called at all.
    struct Cas {
        const char* nom;
        int bouton;
        bool deuxDisques, deuxFichiers;
        QStringList infos, erreurs;
    };
    const QString sansUnite = "Impossible de déterminer l'unité du fichier de paramètres";
    const Cas cas[] = {
        {"two local files", 2, true, true, {}, {"Plusieurs fichiers de paramètres valides ont été trouvés sur ce poste"}},
        {"no disk chosen", 2, true, false, {}, {"Aucun disque local n'a été sélectionné"}},
        {"no network unit", 0, false, false, {"Votre poste n'a accès à aucune unité réseau !"}, {sansUnite}},
    };
    for (const Cas& c : cas) {
        Essai e;
        e.Port(port.toInt());
        if (c.deuxDisques) e.r.AjouterLocal("/mnt/d");
        // Each file alone would do as the parameter file. With one on "C:" and one on "D:", the
        // wizard refuses to pick between them.
        if (c.deuxFichiers)
            for (const char* d : {"C:", "D:"}) e.r.Ecrire(CheminParametres(d), "[General]\r\nHostPlateforme=WINDOWS\r\n");
        // An empty answer stands for a dialog left without choosing a disk.
        e.boites.choisirUnite = [](TypeUnite, const QString&, const QString&) { return QString(); };
        auto w = e.Ouvrir();
        w->btnSuivant->click();
        w->btnType[c.bouton]->click();
        // The kind itself must be accepted first, so that staying on the page can only come from
        // the next step, the search for the parameter file.
        ASSERT_NE(w->Type(), TypeInstall::Aucun) << c.nom << e.erreurs.join("\n").toStdString();
        w->btnSuivant->click();
        EXPECT_EQ(w->PageCourante(), TFormMain::kTypeInstall) << c.nom;
        EXPECT_EQ(e.infos, c.infos) << c.nom;
        EXPECT_EQ(e.erreurs, c.erreurs) << c.nom;
        // In the first case the test wrote the file on "C:" itself, so its presence proves nothing
        // there. In the others it must not have appeared.
        EXPECT_FALSE(e.r.Existe(CheminParametres("C:")) && !c.deuxFichiers) << c.nom;  // nothing created
    }
}

TEST(QuentarWizard, EachNetworkKind) {
    // One network kind: its button, the title of the list page, and whether the settings button is
    // offered, which is so for the server and the administrator but not for a client.
    struct Cas {
        int bouton;
        QString titre;
        bool parametres;
    };
    const Cas cas[] = {{0, "Installation du serveur srv1 (LINUX)", true},
                       {1, "Installation d'un poste client en réseau", false},
                       {3, "Installation d'un poste administrateur", true}};
    for (const Cas& c : cas) {
        Essai e;
        e.r.AjouterReseau("/mnt/f", "//srv1/tarsk");
        e.r.AjouterReseau("/mnt/g", "//srv2/tarsk");
        e.r.Ecrire(CheminParametres("F:"), "[General]\r\nSourceMDP=1234567W\r\nHostIBServer=srv1\r\nHostPlateforme=LINUX\r\n");
        e.r.Ecrire(CheminParametres("G:"), "[General]\r\nHostIBServer=srv2\r\n");  // NOVELL: not offered
        int choix = 0;
        // The comma counts the call and then answers 0, the first server. The count is expected to
        // stay at zero.
        e.boites.choisirServeur = [&](const QStringList&, bool) { return ++choix, 0; };
        auto w = e.Ouvrir();
        w->btnSuivant->click();
        w->btnType[c.bouton]->click();
        w->btnSuivant->click();
        ASSERT_EQ(w->PageCourante(), TFormMain::kListeAppli) << e.erreurs.join("\n").toStdString();
        EXPECT_EQ(w->titreListe->text(), c.titre);
        EXPECT_EQ(w->btnParametres->isVisible(), c.parametres);
        // All three kinds take their settings from the server's unit, even the client, which
        // writes a file of its own on "C:" as well.
        EXPECT_EQ(w->Catalogue().parametres->chemin, CheminParametres("F:"));
        EXPECT_EQ(e.codesDemandes, 0);
        EXPECT_EQ(choix, 0);  // srv2's file says NOVELL: one server only, taken without a question
        if (c.bouton == 1) {
            EXPECT_TRUE(e.r.Existe(CheminParametres("C:")));  // the client's own record
        }
        if (c.bouton == 3) {
            // The addresses are compared, not the contents: the administrator's kind works on two
            // separate objects.
            EXPECT_NE(w->Catalogue().parametres, &w->Parametres());  // a second copy for the run
        }
        // Clicking the kind already chosen changes nothing, selections included; another kind
        // deselects everything.
        Cocher(*w, 0);
        EXPECT_NE(w->Catalogue().ChercherEntree("Ledrin")->Etat(), 0);
        w->btnPrecedent->click();
        ASSERT_EQ(w->PageCourante(), TFormMain::kTypeInstall);
        w->btnType[c.bouton]->click();
        EXPECT_NE(w->Catalogue().ChercherEntree("Ledrin")->Etat(), 0);
        // Any kind other than the current one will do: the client when the server was chosen, the
        // server otherwise.
        w->btnType[c.bouton == 0 ? 1 : 0]->click();
        EXPECT_EQ(w->Catalogue().ChercherEntree("Ledrin")->Etat(), 0);
        EXPECT_FALSE(w->btnType[c.bouton]->isChecked());
    }
}

// The application list: each group in the colour of the pair that the previous group did not take,
// and a black line under the last item of each group.
TEST(QuentarWizard, TheApplicationListSetsItsGroupsApart) {
    Essai e;
    e.r.AjouterReseau("/mnt/f", "//srv1/tarsk");
    e.r.Ecrire(CheminParametres("F:"), "[General]\r\nSourceMDP=1234567W\r\nHostIBServer=srv1\r\nHostPlateforme=LINUX\r\n");
    // Torvane is declared first, but its group has Ordre 2. The list follows the order of the
    // groups, then that of the file inside a group: Ledrin, Pilvo, Torvane. All three share one
    // description, since only their place and colour matter here.
    e.Fichier("catalog.inf", {"[Groupes]", "Nom: QOR ; NomLong: Programmes ; Ordre: 1", "Nom: ADM ; NomLong: Outils ; Ordre: 2",
                              "[Applications]", "Nom: Torvane ; Groupe: ADM ; Info: a.inf", "Nom: Ledrin ; Groupe: QOR ; Info: a.inf",
                              "Nom: Pilvo ; Groupe: QOR ; Info: a.inf"});
    e.Fichier("a.inf", {"[Composants]", "Nom: Prog ; Action: Copier", "[Client]", "Composants=Prog"});
    auto w = e.Ouvrir();
    EXPECT_EQ(w->size(), QSize(494, 356));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());  // a fixed border
    w->btnSuivant->click();
    w->btnType[1]->click();
    w->btnSuivant->click();
    ASSERT_EQ(w->PageCourante(), TFormMain::kListeAppli) << e.erreurs.join("\n").toStdString();
    ASSERT_EQ(w->liste->count(), 3);
    // A selected or current row is painted with its own highlight, which could hide the background
    // and the line examined in the picture.
    w->liste->clearSelection();
    w->liste->setCurrentRow(-1);
    const QColor info = w->palette().color(QPalette::ToolTipBase), jaune(0xFF, 0xFF, 0xB3);
    EXPECT_EQ(w->liste->item(0)->background().color(), info);   // Ledrin, QOR
    EXPECT_EQ(w->liste->item(1)->background().color(), info);   // Pilvo, QOR
    EXPECT_EQ(w->liste->item(2)->background().color(), jaune);  // Torvane, ADM
    // The viewport is captured, not the whole list, because visualItemRect gives its positions in
    // viewport coordinates. With the frame included, each row would be off by its width.
    const QImage image = w->liste->viewport()->grab().toImage();
    const auto ligneNoire = [&](int ligne) {
        const QRect r = w->liste->visualItemRect(w->liste->item(ligne));
        // The rectangle is in logical pixels and the image in device pixels: at a ratio of 2, a
        // bottom of 19 is read at row 38. QRect::bottom is the last row inside the item, where the
        // line is drawn.
        const int y = int(r.bottom() * image.devicePixelRatio());
        return image.pixelColor(image.width() / 2, y) == QColor(Qt::black);
    };
    EXPECT_FALSE(ligneNoire(0));
    EXPECT_TRUE(ligneNoire(1));  // the last of its group
    EXPECT_TRUE(ligneNoire(2));  // the last of the list
}

// A group without unit on a server with two units: its own dialog asks, on "F:", with the group
// frame and OK as the only way out; the unit chosen becomes the group's.
TEST(QuentarWizard, AGroupWithoutUnitIsAskedInItsOwnDialog) {
    Essai e;
    // Both units belong to srv1, the server that the parameter file on "F:" names. The file gives
    // the group no unit, so neither can be taken for granted and the question has to be asked.
    e.r.AjouterReseau("/mnt/f", "//srv1/tarsk");
    e.r.AjouterReseau("/mnt/h", "//srv1/autre");
    e.r.Ecrire(CheminParametres("F:"), "[General]\r\nSourceMDP=1234567W\r\nHostIBServer=srv1\r\nHostPlateforme=LINUX\r\n");
    auto w = e.Ouvrir();
    int vus = 0;
    QString autre;
    // Takes the place of running the dialog modally. The wizard hands over the dialog already
    // filled, and the lambda plays the user until OK. An assertion that fails inside it leaves
    // only the lambda.
    w->ouvrirParamGroupe = [&](TFormParamGroupe& d) {
        ++vus;
        EXPECT_EQ(d.windowTitle(), "Paramètres du groupe Programmes");
        EXPECT_EQ(d.lbMessage->text(), "Sur quelle unité réseau souhaitez-vous installer les applications du groupe \"Programmes\" ?");
        EXPECT_EQ(d.cadreGroupe->nom->text(), "QOR");
        EXPECT_EQ(d.cadreGroupe->UniteChoisie(), "F:");
        EXPECT_EQ(d.cadreGroupe->unc->text(), e.r.installation.CheminUNC("F:"));
        EXPECT_EQ(d.lbNote->text(), "(Vous pourrez retrouver toutes ces informations en cliquant sur le bouton "
                                    "\"Paramètres\" de l'écran suivant)");
        QStringList boutons;
        for (auto* b : d.findChildren<QPushButton*>()) boutons << b->text();
        EXPECT_EQ(boutons, QStringList{"OK"});
        EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);  // neither Escape nor the close leads out
        EXPECT_TRUE(d.isVisible());
        d.close();
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(d.cadreGroupe->unite->count(), 2);
        autre = d.cadreGroupe->unite->itemText(1);
        // Choosing the other unit must refresh the network path shown beside it at once, before
        // OK.
        d.cadreGroupe->unite->setCurrentIndex(1);
        EXPECT_EQ(d.cadreGroupe->unc->text(), "\\\\srv1\\autre");
        d.ok->click();
    };
    w->btnSuivant->click();
    w->btnType[1]->click();
    w->btnSuivant->click();
    ASSERT_EQ(w->PageCourante(), TFormMain::kListeAppli) << e.erreurs.join("\n").toStdString();
    // Asked once, for the one group concerned. The next check shows that the choice reached the
    // settings, not just the dialog.
    EXPECT_EQ(vus, 1);
    EXPECT_EQ(w->Catalogue().parametres->ChercherGroupe("QOR")->unite, autre);
}

TEST(QuentarWizard, ANewServerIsDeclaredOnItsUnit) {
    // The same steps under two program names: "quentar" may declare a new server, any other must
    // stop with an error.
    for (const QString& programme : {QString("quentar"), QString("autre")}) {
        Essai e;
        e.r.AjouterReseau("/mnt/f", "//srv9/tarsk");
        QStringList proposees, questions, precedentes;
        e.boites.choisirHote = [&](const QStringList& machines, const QString& precedente) {
            proposees = machines;
            precedentes << precedente;
            return machines.first();
        };
        e.boites.question = [&](const QString& q) {
            questions << q;
            // The question is recorded before the size is read, so the first call sees 1 and
            // answers "No", the second sees 2 and answers "Yes".
            return questions.size() > 1;  // "No" once: the host dialog comes again
        };
        auto w = e.Ouvrir();
        // Set before the first click, since the name is looked at later, when no parameter file is
        // found on the network.
        w->nomProgramme = programme;
        w->btnSuivant->click();
        w->btnType[0]->click();
        w->btnSuivant->click();
        if (programme != "quentar") {  // only the installer itself declares a server
            EXPECT_EQ(w->PageCourante(), TFormMain::kTypeInstall);
            EXPECT_EQ(e.infos, QStringList({"Aucun fichier de paramètres valide n'a été trouvé sur le réseau"}));
            EXPECT_EQ(e.erreurs, QStringList({"Impossible de déterminer l'unité du fichier de paramètres"}));
            continue;
        }
        ASSERT_EQ(w->PageCourante(), TFormMain::kListeAppli) << e.erreurs.join("\n").toStdString();
        // The machine is taken from the share "//srv9/tarsk" and offered in upper case. The share
        // is the only thing that makes it known to the wizard here.
        EXPECT_EQ(proposees, QStringList({"SRV9"}));
        EXPECT_EQ(precedentes, QStringList({"", "SRV9"}));  // after "No", the dialog opens on the same machine
        ASSERT_EQ(questions.size(), 2);
        EXPECT_EQ(questions[0], "Confirmez-vous que votre serveur MySQL\r\nest installé sur la machine SRV9\r\n"
                                "et qu'il s'agit d'un serveur LINUX ?");
        EXPECT_EQ(w->titreListe->text(), "Installation du serveur SRV9 (LINUX)");
        EXPECT_TRUE(e.r.Lire(CheminParametres("F:"))
                        .startsWith("[General]\r\nSourceMDP=1234567W\r\nHostIBServer=SRV9\r\nHostIBPath=/usr/interbase\r\n"
                                    "HostPlateforme=LINUX\r\n"));
    }
}

TEST(QuentarWizard, AMonoposteOnlyCatalogueSkipsTheKindPage) {
    const QByteArray port = qgetenv("QOR_TEST_DB_PORT");
    if (port.isEmpty()) GTEST_SKIP() << "no test server";
    Essai e;
    e.Port(port.toInt());
    // Only a [Monoposte] section is left, so there is no kind to choose: the wizard sets it by
    // itself, and the kind page is skipped both going forward and coming back.
    e.Fichier("ledrin.inf", {"[Application]", "Nom=Ledrin", "[Composants]", "Nom: Prog ; Action: Copier",
                             "[Monoposte]", "Composants=Prog"});
    auto w = e.Ouvrir();
    ASSERT_TRUE(w->MonoposteSeul());
    EXPECT_EQ(w->Type(), TypeInstall::Monoposte);
    w->btnSuivant->click();
    EXPECT_EQ(w->PageCourante(), TFormMain::kListeAppli) << e.erreurs.join("\n").toStdString();
    w->btnPrecedent->click();
    EXPECT_EQ(w->PageCourante(), TFormMain::kBienvenue);
}

// The QApplication must exist before any widget is built and outlive them all, so it is created
// before the tests run. Tests register themselves during static initialisation, before main
// starts, so those defined below it are run as well.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST(QuentarWizard, AStandaloneInstallationRunsFromTheSummaryAndMakesTheServersAccount) {
    const QByteArray port = qgetenv("QOR_TEST_DB_PORT");
    const QString socket = qEnvironmentVariable("QOR_TEST_DB_SOCKET");
    if (port.isEmpty() || socket.isEmpty()) GTEST_SKIP() << "no test server";
    Essai e;
    e.Port(port.toInt());
    // The later steps also reach the server through its local socket, so its path is recorded
    // beside the port.
    ASSERT_TRUE(e.r.installation.EcrireRegistre("HKLM", kCleInstallation, "SocketMySQL", socket));
    // The package's program: copies its component (the signature) and logs it beside itself.
    const QString prog = e.r.dir.path() + "/Catalogue/copier.sh";
    // Stands for a package's program. Called with "ledrin", it creates the very file that the
    // signature names, under the root passed in QUENTAR_RACINE, and leaves a log named after
    // itself beside the script. The wizard shows that log's text after "copier> ".
    qor::file::WriteWholeFile(prog, {"#!/bin/sh\nmkdir -p \"$QUENTAR_RACINE/RevOzara/Ledrin\" && echo 1 > \"$QUENTAR_RACINE/RevOzara/Ledrin/$1\"\n"
                                     "echo \"copie de $1\" > \"$(dirname \"$0\")/copier.KLV\"\n"});
    ::chmod(QFile::encodeName(prog).constData(), 0755);
    e.Fichier("ledrin.inf", {"[Application]", "Nom=Ledrin", "NomLong=Comptabilité générale",
                             "Signature={Unite}\\RevOzara\\Ledrin\\ledrin", "[Composants]",
                             "Nom: Prog ; NomLong: Programme ; Action: copier.sh ledrin ; Signature: {Unite}\\RevOzara\\Ledrin\\ledrin",
                             "[Serveur]", "Composants=Prog", "[Monoposte]", "Composants=Prog", "Taille=20 MO"});
    QStringList questions;
    e.boites.question = [&](const QString& q) {
        questions << q;
        return false;
    };
    auto w = e.Ouvrir();
    // The process number makes the account name unique, so that two runs against the same server
    // do not share an account.
    w->compteMaintenance = QStringLiteral("KlvW%1").arg(QCoreApplication::applicationPid());
    // The installer's own box asks for another session: Enter answers "&Non" and the program ends.
    QTimer boite;
    // The click on the install button returns only when the session is over, and the final box
    // waits in its own event loop. A repeating timer goes on firing in that loop and finds the box
    // once it is open. Other modal windows fail the cast and are left alone.
    boite.setInterval(10);
    QObject::connect(&boite, &QTimer::timeout, [&] {
        if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            questions << b->text();
            QTest::keyClick(b, Qt::Key_Return);
        }
    });
    boite.start();
    w->btnSuivant->click();
    w->btnType[2]->click();
    w->btnSuivant->click();
    ASSERT_EQ(w->PageCourante(), TFormMain::kListeAppli) << e.erreurs.join("\n").toStdString();
    Cocher(*w, 0);
    w->btnSuivant->click();
    ASSERT_EQ(w->PageCourante(), TFormMain::kResume);
    w->btnInstaller->click();
    EXPECT_TRUE(e.erreurs.isEmpty()) << e.erreurs.join("\n").toStdString() << w->suivi->toPlainText().toStdString();
    // Stopped as soon as the session is over, so that it cannot answer a box opened later.
    boite.stop();
    // Both the callback and the timer add to this list, so a single entry shows that the final box
    // was the only question of the whole run.
    EXPECT_EQ(questions, QStringList{"Installation terminée.\r\n\r\nVoulez-vous relancer une autre session d'installation ?"});
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(w->suivi->toPlainText().contains("copier> copie de ledrin"));
    EXPECT_TRUE(e.r.Existe("C:\\RevOzara\\Ledrin\\ledrin"));
    EXPECT_TRUE(e.r.Existe("C:\\RevOzara\\KLV_Inst\\Param\\LogFile.txt"));
    EXPECT_TRUE(e.r.Existe("C:\\ZuvErov\\KLV_Inst\\UnInstal\\Monopost\\Ledrin.zip") == false);  // the program left no uninstall file
    // The account exists at this machine with the site's secret, which logs in.
    const QString secret = e.r.installation.Resoudre("C:\\RevOzara\\KLV_Inst\\Param\\maintenance.secret");
    // Logs in with the secret that the session wrote in its Param folder, which proves that the
    // file and the account on the server hold the same one.
    run::TComptesServeur c(run::ServeurMySQL{QStringLiteral("127.0.0.1"), port.toUInt(), socket, {}}, secret, w->compteMaintenance);
    EXPECT_TRUE(c.TesterCompteMaintenance());
    qor::db::ConnectionParams p;
    p.unixSocket = socket;
    p.user = QStringLiteral("root");
    qor::db::Connection admin;
    admin.Open(p);
    // The account lives on the server, not under the temporary root, so it would remain after the
    // test if it were not dropped here.
    admin.Execute(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(w->compteMaintenance));
}

TEST(QuentarWizard, ExpertModeShowsToolsLocksTheRequiredOneAndChoosesComponentsOneByOne) {
    const QByteArray port = qgetenv("QOR_TEST_DB_PORT");
    if (port.isEmpty()) GTEST_SKIP() << "no test server";
    Essai e;
    e.Port(port.toInt());
    e.Fichier("catalog.inf", {"[Groupes]", "Nom: QOR ; NomLong: Programmes ; Ordre: 1", "[Applications]",
                              "Nom: Ledrin ; Groupe: QOR ; Info: ledrin.inf", "[Outils]", "Nom: LocalMy ; Info: LocalMy.inf",
                              "Nom: Outil ; Groupe: QOR ; Info: outil.inf"});
    // The signature rests on a registry value that nobody writes, so the tool counts as not
    // installed. The information checked at the end quotes exactly this missing value.
    e.Fichier("outil.inf", {"[Application]", "Nom=Outil", "NomLong=Outil commun", "Signature={reg:HKLM\\Software\\Outil,Chemin}\\o",
                            "[Composants]", "Nom: O ; Action: x", "[Monoposte]", "Composants=O"});
    // Two separate links are set up: inside the application, Aide needs Prog, and the [Monoposte]
    // section needs the tool Outil. Modeles depends on nothing, so it can stay selected alone.
    e.Fichier("ledrin.inf", {"[Application]", "Nom=Ledrin", "NomLong=Comptabilité générale",
                             "Signature={Unite}\\RevOzara\\Ledrin\\ledrin", "[Composants]",
                             "Nom: Prog ; NomLong: Programme ; Action: x", "Nom: Aide ; NomLong: Aide ; Action: x",
                             "Nom: Modeles ; NomLong: Modèles ; Action: x", "[Dependances]", "Composant: Aide ; Requiert: Prog",
                             "[Serveur]", "Composants=Prog", "[Monoposte]", "Composants=Prog Aide Modeles", "Requiert=Outil"});
    QStringList infos;
    e.boites.information = [&](const QString& m) { infos << m; };
    auto w = e.Ouvrir();
    w->btnSuivant->click();
    w->btnType[2]->click();
    w->btnSuivant->click();
    ASSERT_EQ(w->PageCourante(), TFormMain::kListeAppli) << e.erreurs.join("\n").toStdString();
    // The box is hidden and unticked: no tool is listed, no detail, no count, no information.
    EXPECT_FALSE(w->caseExpert->isVisible());
    EXPECT_FALSE(w->btnTestInterbase->isVisible());
    ASSERT_EQ(w->liste->count(), 1);
    Cocher(*w, 0);
    EXPECT_FALSE(w->btnDetail->isVisible());
    EXPECT_TRUE(w->lblNbComposants->text().isEmpty());
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_EQ(w->Catalogue().ChercherEntree("Outil")->Etat(), 1);  // required all the same

    // The box is hidden, but changing it in code still sends its signal, and the list is filled
    // again with the tools included.
    w->caseExpert->setChecked(true);
    ASSERT_EQ(w->liste->count(), 2);  // the tool appears, never GDB_SVG
    EXPECT_EQ(w->liste->currentRow(), -1);
    // Finds a row by its text, so the test does not depend on where the tool is placed. The
    // pointers belong to the list and last only until it is filled again, so they are not used
    // once expert mode is turned off.
    auto item = [&](const QString& texte) {
        const auto l = w->liste->findItems(texte, Qt::MatchExactly);
        return l.isEmpty() ? nullptr : l.first();
    };
    QListWidgetItem* outil = item("Outil commun");
    ASSERT_NE(outil, nullptr);
    EXPECT_EQ(outil->checkState(), Qt::Checked);
    EXPECT_FALSE(outil->flags() & Qt::ItemIsEnabled);  // locked by the selected components
    QListWidgetItem* ledrin = item("Comptabilité générale");
    w->liste->setCurrentItem(ledrin);
    EXPECT_TRUE(w->btnDetail->isVisible());
    EXPECT_EQ(w->lblNbComposants->text(), "3 composants sélectionnés sur 3");

    // Takes the place of the modal run of the detail window, so the clicks are made here and the
    // wizard takes up the result when the lambda returns.
    w->ouvrirDetail = [&](qor::quentar::ui::TFormDetail& d) {
        EXPECT_EQ(d.windowTitle(), "Comptabilité générale");
        ASSERT_EQ(d.liste->count(), 3);
        d.liste->item(0)->setCheckState(Qt::Unchecked);  // Prog: Aide needs it, so it goes too
        EXPECT_EQ(d.liste->item(1)->checkState(), Qt::Unchecked);
        EXPECT_EQ(d.liste->item(2)->checkState(), Qt::Checked);
        d.liste->setCurrentRow(1);
        EXPECT_TRUE(d.description->toPlainText().contains("nécessite l'installation de \"Programme\""));
    };
    w->OuvrirDetail();
    // Prog was unticked and took Aide with it, which leaves Modeles alone: 1 component out of 3,
    // hence the partial tick and the singular in the label.
    EXPECT_EQ(ledrin->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(w->lblNbComposants->text(), "1 composant sélectionné sur 3");

    // Every component unticked: the application is unticked and the tool may be unticked again.
    w->ouvrirDetail = [&](qor::quentar::ui::TFormDetail& d) { d.liste->item(2)->setCheckState(Qt::Unchecked); };
    w->OuvrirDetail();
    EXPECT_EQ(ledrin->checkState(), Qt::Unchecked);
    EXPECT_TRUE(outil->flags() & Qt::ItemIsEnabled);

    // Ticking again in expert mode tells why the tool comes with it.
    w->Catalogue().ChercherEntree("Outil")->ChoisirEtat(0);
    infos.clear();
    ledrin->setCheckState(Qt::Checked);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0], "L'outil \"Outil commun\" va être installé :\r\n\r\nInformation manquante dans la base de registre :\r\n"
                        "HKLM\\Software\\Outil,Chemin");
    w->caseExpert->setChecked(false);
    EXPECT_EQ(w->liste->count(), 1);
    EXPECT_EQ(w->liste->currentRow(), -1);
    EXPECT_EQ(w->Catalogue().ChercherEntree("Outil")->Etat(), 1);  // hidden, still selected
}

// Enter and the focus go forward on every page before the run, never to "&Annuler"; the questions
// answer in French.
TEST(QuentarWizard, TheButtonsGoForwardAndTheQuestionsSpeakFrench) {
    Essai e;
    auto w = e.Ouvrir();
    ASSERT_EQ(w->PageCourante(), TFormMain::kBienvenue);
    EXPECT_EQ(w->focusWidget(), w->btnSuivant);
    EXPECT_TRUE(w->btnSuivant->isDefault());
    EXPECT_FALSE(w->btnAnnuler->isDefault());
    w->btnSuivant->click();
    EXPECT_EQ(w->focusWidget(), w->btnSuivant);

    // The box is built but never run, so its buttons can be read without an answer. Their order
    // depends on the platform's style, hence the sort before comparing.
    const auto b = BoiteQuestion(w.get(), "Installation - QOR MySQL", "Continuer ?");
    QStringList textes;
    for (QAbstractButton* bouton : b->buttons()) textes << bouton->text();
    textes.sort();
    EXPECT_EQ(textes, (QStringList{"&Non", "&Oui"}));
    // Enter means "Yes" here, whereas in the box that ends a session it answers "&Non".
    EXPECT_EQ(b->defaultButton(), b->button(QMessageBox::Yes));
}

// A failed session: the page says so, "&Imprimer" prints its log under the document's title, the
// passwords of the commands masked there as on the page.
TEST(QuentarWizard, AFailedSessionSaysSoAndItsLogIsPrinted) {
    Essai e;
    e.r.AjouterReseau("/mnt/f", "//srv1/tarsk");
    e.r.Ecrire(CheminParametres("F:"), "[General]\r\nSourceMDP=1234567W\r\nHostIBServer=srv1\r\nHostPlateforme=LINUX\r\n");
    const QString prog = e.r.dir.path() + "/Catalogue/echec.sh";
    // A command that does nothing but fail with code 2, the number expected again in the printed
    // log.
    qor::file::WriteWholeFile(prog, {"#!/bin/sh\nexit 2\n"});
    ::chmod(QFile::encodeName(prog).constData(), 0755);
    // The password is passed as an argument, since the command line is copied into the log and
    // that is where it has to be masked.
    e.Fichier("ledrin.inf", {"[Application]", "Nom=Ledrin", "NomLong=Comptabilité générale", "[Composants]",
                             "Nom: Prog ; NomLong: Programme ; Action: echec.sh -pw secret-x", "[Client]", "Composants=Prog"});
    auto w = e.Ouvrir();
    w->btnSuivant->click();
    w->btnType[1]->click();
    w->btnSuivant->click();
    ASSERT_EQ(w->PageCourante(), TFormMain::kListeAppli) << e.erreurs.join("\n").toStdString();
    Cocher(*w, 0);
    w->btnSuivant->click();
    ASSERT_EQ(w->PageCourante(), TFormMain::kResume);
    EXPECT_EQ(w->focusWidget(), w->btnInstaller);
    EXPECT_FALSE(w->animation->isVisible());
    // Read by the timer during the run. It would stay false if the animation were not shown, or if
    // the run never let events through.
    bool animationPendant = false;
    // The run lets the window's events through after each log line: the timer fires during it.
    QTimer::singleShot(0, w.get(), [&] { animationPendant = w->animation->isVisible(); });
    w->btnInstaller->click();
    EXPECT_TRUE(animationPendant);
    EXPECT_FALSE(w->animation->isVisible());
    // The whole list is compared: the failure of the command must not raise a box of its own
    // besides the one for the session.
    EXPECT_EQ(e.erreurs, QStringList{"La session d'installation n'a pas abouti.\r\n\r\nConsulter les log pour plus d'informations"});
    EXPECT_EQ(w->titreSuivi->text(), "La session d'installation n'a pas abouti");
    EXPECT_EQ(w->texteSuivi->text(), "Consulter les log pour plus d'informations");
    EXPECT_TRUE(w->btnImprimer->isVisible());
    EXPECT_TRUE(w->btnFermer->isVisible());
    EXPECT_FALSE(w->btnAnnuler->isVisible());
    EXPECT_FALSE(w->suivi->toPlainText().contains("secret-x"));

    QTemporaryDir sortie;
    // Sends the report to a PDF in this folder instead of a printer. The setting is global, so it
    // is taken back right after the click and does not reach other tests.
    qor::report::setHeadless(qor::report::HeadlessSettings{sortie.path()});
    w->btnImprimer->click();
    qor::report::setHeadless(std::nullopt);
    const QStringList pdf = QDir(sortie.path()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdf.size(), 1) << e.erreurs.join("\n").toStdString();
    QProcess info;
    // pdfinfo and pdftotext must be installed: if one cannot start, waitForFinished returns false
    // and the test fails there.
    info.start("pdfinfo", {sortie.filePath(pdf[0])});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Title: *Déroulement de la session d'installation\n")));
    QProcess p;
    // "-layout" keeps the text of a printed line together, which the search for whole log lines
    // below relies on, and the final "-" sends it to standard output.
    p.start("pdftotext", {"-layout", sortie.filePath(pdf[0]), "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* ligne : {"Déroulement de la session d'installation", "Début de la session d'installation",
                              "Lancement de la commande : echec.sh -pw ********",
                              "Code erreur 2 lors de l'éxecution de : echec.sh -pw ********",
                              "La session d'installation n'a pas abouti"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(ligne))) << ligne << "\n" << texte.toStdString();
    // The page was checked before printing. The paper is checked separately because the log is
    // laid out again for it.
    EXPECT_FALSE(texte.contains("secret-x"));
}
