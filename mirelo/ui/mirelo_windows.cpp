/*
 * Builds the main window and the dialogs of a program that backs up, restores, initialises, lists
 * the operations of and deletes one chosen database. The main window puts the chosen base into the
 * shared TdmMain, and the dialogs read it from there, so a base must be chosen before one of them
 * opens. The work on the base is done by a short-lived TdmSauvRest made for that one operation,
 * run on the window's own thread under an hourglass. Clicks go through Garde, which turns an
 * exception into a message. Restoring and deleting first ask for the challenge lock. After an
 * operation that can create or remove the base, the main window reads its existence again and
 * recomputes its buttons.
 */
#include "mirelo/ui/mirelo_windows.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/documentation.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/standard_buttons.h"
#include "mirelo/archive_format.h"
#include "mirelo/operation_history.h"
#include "mirelo/save_restore.h"
#include "framework/site_password/site_password.h"

namespace qor::mirelo {

namespace {

const QString kAutres = QStringLiteral("D'autres utilisateurs travaillent sur la même base.\r\n");

// The hourglass for the life of a scope.
struct Sablier {
    // Qt keeps override cursors on a stack, so these objects may be nested as long as one pop
    // answers one push. The destructor gives that pairing on an early return and on an exception
    // too.
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
};

// Retry/Cancel while another connection works on the base; the hourglass is lifted meanwhile.
bool reessayer() {
    // The arrow is pushed on top of the caller's hourglass instead of replacing it. The single
    // restore after the box therefore brings the hourglass back for the rest of the caller's work.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = MessageDlgQOR(kAutres, mtWarning, {mbRetry, mbCancel}, 0);
    QApplication::restoreOverrideCursor();
    return r == mrRetry;
}

// Typed paths are compared and tested in this form, so that spellings of one folder count as the
// same: " /data//arch/ " becomes "/data/arch".
QString dossierNet(const QString& texte) { return QDir::cleanPath(texte.trimmed()); }

QPushButton* bouton(const QString& texte, QWidget* parent) {
    auto* b = new QPushButton(texte, parent);
    // In a dialog a push button is auto-default unless told otherwise, and would take over the
    // Enter key on receiving the focus. With this off, Enter stays with the button set as default.
    b->setAutoDefault(false);
    return b;
}

QString messageDe(const std::exception& e) {
    // A MireloError carries its message as a QString, taken as it is. Other exceptions give bytes
    // through what(), which are read as UTF-8 so that accents survive.
    if (const auto* m = dynamic_cast<const MireloError*>(&e)) return m->text();
    return QString::fromUtf8(e.what());
}

}  // namespace

// Qt does not support exceptions that leave a slot and cross its event loop, so the handlers that
// can throw run their body in here. The cursor stack is emptied before the box, whatever its
// depth, so the error is not shown under an hourglass. An enclosing Sablier that pops afterwards
// finds the stack empty, which Qt accepts.
void Garde(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        MessageDlgQOR(messageDe(e), mtError, {mbOK}, 0);
    }
}

// ---- access lock ----

TfrmPassword::TfrmPassword(const TdmMain& dm, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Saisie du mot de passe"));
    // The code and its expected answer are made together, once for this window. A wrong answer
    // does not renew them, so the code already read out over the telephone stays valid until the
    // window closes.
    const qor::Defi d = GenererDefi();
    defi_ = d.defi;
    reponse_ = d.reponse;
    // The support centre's tool, when installed, is started with the challenge, run directly (never
    // through a shell): its box and this window show together, so that its answer is typed while
    // it is in sight. It ends with the lock, whose challenge is the only one it answers.
    if (!dm.OutilReponse().isEmpty()) {
        outil_ = new QProcess(this);
        // The tool's box comes up a moment after the lock and takes the focus: the lock takes it back
        // once, so that the answer read in the box is typed in the lock.
        connect(outil_, &QProcess::started, this, [this] {
            // The timer has this window as its context, so it is dropped if the window is
            // destroyed within the 800 ms. The visibility test covers the other case, a window
            // closed but not yet destroyed, which must not be brought forward again.
            QTimer::singleShot(800, this, [this] {
                if (!isVisible()) return;
                raise();
                activateWindow();
                saisie_->setFocus();
            });
        });
        // Started after the connection above, so that the started signal cannot be missed. The
        // challenge is the one argument of the program.
        outil_->start(dm.OutilReponse(), {defi_});
    }
    auto* v = new QVBoxLayout(this);
    auto* titre = new QLabel(QStringLiteral("Accès protégé\npar mot de passe"), this);
    titre->setAlignment(Qt::AlignCenter);
    v->addWidget(titre);
    auto* texte = new QLabel(QStringLiteral("Appelez un technicien du centre d'assistance et lisez-lui le code ci-dessous :"), this);
    texte->setWordWrap(true);
    v->addWidget(texte);
    auto* code = new QLabel(defi_, this);
    QFont gras = code->font();
    gras.setBold(true);
    gras.setPointSize(gras.pointSize() + 4);
    code->setFont(gras);
    code->setAlignment(Qt::AlignCenter);
    code->setObjectName(QStringLiteral("defi"));
    v->addWidget(code);
    auto* f = new QFormLayout;
    saisie_ = new QLineEdit(this);
    saisie_->setObjectName(QStringLiteral("reponse"));
    // Small letters become capitals as they are typed.
    connect(saisie_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText sends the cursor to the end, which would disturb a correction made in the middle
        // of the answer, so the position is noted first and put back after. setText does not emit
        // textEdited, so this handler does not call itself.
        const int pos = saisie_->cursorPosition();
        saisie_->setText(t.toUpper());
        saisie_->setCursorPosition(pos);
    });
    f->addRow(QStringLiteral("Mot de passe :"), saisie_);
    v->addLayout(f);
    auto* h = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* annuler = bouton(QStringLiteral("Annuler"), this);
    h->addStretch();
    h->addWidget(ok);
    h->addWidget(annuler);
    v->addLayout(h);
    connect(ok, &QPushButton::clicked, this, &TfrmPassword::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    saisie_->setFocus();
    // Wide enough for its title, sized before it shows.
    resize(std::max(sizeHint().width(), 400), sizeHint().height());
}

// Covers a window destroyed without having gone through done(). After a normal close the tool is
// already stopped and the call returns at once.
TfrmPassword::~TfrmPassword() { finirOutil(); }

// QDialog's accept and reject both end here, and so does closing the window by its frame. Stopping
// the tool at this point ends it before exec() returns to the caller, whatever the outcome.
void TfrmPassword::done(int r) {
    finirOutil();
    QDialog::done(r);
}

// The pointer is null when no tool is installed. The tool is first asked to end and given 3
// seconds, then killed and waited for up to 10 more, so the window can be blocked for about 13
// seconds at worst. The wait after kill() lets the process be gone before its QProcess is
// destroyed.
void TfrmPassword::finirOutil() {
    if (!outil_ || outil_->state() == QProcess::NotRunning) return;
    outil_->terminate();
    if (!outil_->waitForFinished(3000)) {
        outil_->kill();
        outil_->waitForFinished(10000);
    }
}

void TfrmPassword::accept() {
    // Spaces around the answer are forgiven, but the comparison is case-sensitive, which is why
    // the field turns letters into capitals. On a mismatch QDialog::accept is not reached: the
    // window stays open with the same code, and the tool keeps running.
    if (saisie_->text().trimmed() != reponse_) {
        MessageDlgQOR(QStringLiteral("Mot de passe incorrect."), mtWarning, {mbOK}, 0);
        return;
    }
    QDialog::accept();
}

namespace {

// The head of the backup and restore windows: what is done to which base, then the archive folder's
// edit and its "Parcourir" button (returned).
QPushButton* enteteArchive(QVBoxLayout& v, QWidget* fenetre, const QString& verbe, const QString& base,
                           QLineEdit*& dossier) {
    v.addWidget(new QLabel(QStringLiteral("Vous allez ") + verbe + QStringLiteral(" la base \"") + base + QStringLiteral("\"."), fenetre));
    v.addWidget(new QLabel(QStringLiteral("Emplacement du fichier de sauvegarde :"), fenetre));
    auto* h = new QHBoxLayout;
    // The field goes back to the caller through the reference, into the dialog's own member. The
    // dialog must therefore call this before it connects or reads that member.
    dossier = new QLineEdit(fenetre);
    dossier->setObjectName(QStringLiteral("dossier"));
    auto* parcourir = bouton(QStringLiteral("Parcourir"), fenetre);
    h->addWidget(dossier);
    h->addWidget(parcourir);
    v.addLayout(h);
    return parcourir;
}

// The suite's help button, opening the help at `contexte`.
TBoutonAide* boutonAide(QWidget* parent, int contexte) {
    auto* b = new TBoutonAide(parent);
    b->setAutoDefault(false);
    // The parent is the context of the connection, so the handler goes away with the window.
    QObject::connect(b, &QPushButton::clicked, parent, [contexte] { ShowHelpContext(contexte); });
    return b;
}

// Their foot: the state line in bold, then the action (default), "Fermer" (returned) and the help at
// `aide`.
QPushButton* piedArchive(QVBoxLayout& v, QWidget* fenetre, const QString& texteAction, QLabel*& etat, QPushButton*& action,
                         int aide) {
    etat = new QLabel(fenetre);
    etat->setObjectName(QStringLiteral("etat"));
    QFont gras = etat->font();
    gras.setBold(true);
    etat->setFont(gras);
    v.addWidget(etat);
    auto* b = new QHBoxLayout;
    action = new QPushButton(texteAction, fenetre);
    // Enter presses this button from the fields of the window, but a default button that is
    // disabled ignores it. The enabling rules of the two windows therefore hold for the keyboard
    // as well as for the mouse.
    action->setDefault(true);
    auto* fermer = bouton(QStringLiteral("Fermer"), fenetre);
    b->addStretch();
    b->addWidget(action);
    b->addWidget(fermer);
    b->addWidget(boutonAide(fenetre, aide));
    v.addLayout(b);
    return fermer;
}

}  // namespace

// ---- backup ----

TfrmSauvegarde::TfrmSauvegarde(TdmMain& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setWindowTitle(QStringLiteral("Sauvegarde de la base de données"));
    auto* v = new QVBoxLayout(this);
    auto* parcourir = enteteArchive(*v, this, QStringLiteral("sauvegarder"), dm_.BaseCourante().DESC, dossier_);
    v->addWidget(new QLabel(QStringLiteral("Description de la sauvegarde :"), this));
    description_ = new QLineEdit(this);
    description_->setObjectName(QStringLiteral("description"));
    description_->setMaxLength(40);
    v->addWidget(description_);
    auto* fermer = piedArchive(*v, this, QStringLiteral("Sauvegarder"), etat_, sauvegarder_, 20);
    // Runs at each change of the folder field. It wipes the result of an earlier attempt, which
    // would no longer match the path shown, and allows the backup only while the path is an
    // existing folder.
    auto suivre = [this] {
        etat_->clear();
        sauvegarder_->setEnabled(QFileInfo(dossierNet(dossier_->text())).isDir());
    };
    connect(dossier_, &QLineEdit::textChanged, this, suivre);
    connect(parcourir, &QPushButton::clicked, this, [this] {
        const QString d = ChoisirDossier(this, QStringLiteral("Parcourir à la recherche d'un dossier"), dossier_->text());
        // An empty result leaves the field as it was. A new path goes through textChanged, so the
        // checks made on a typed path apply to a chosen one too.
        if (!d.isEmpty()) dossier_->setText(d);
    });
    connect(sauvegarder_, &QPushButton::clicked, this, [this] { Garde([this] { sauvegarder(); }); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    // With the server on another computer, the archives go by default into the base's own folder on
    // this workstation, made when missing.
    if (dm_.Serveur() != QLatin1String("localhost")) {
        const QString defaut = DossierParDefaut(dm_.BaseCourante().BASE);
        // Made before the field is filled, because the text change tests at once whether the
        // folder exists. If it cannot be created, the path is still shown and the backup button
        // stays disabled.
        QDir().mkpath(defaut);
        dossier_->setText(defaut);
    }
    // With a local server the field is still empty here and has sent no change signal, so without
    // this call the button would start enabled with no folder given.
    suivre();
    resize(520, sizeHint().height());
}

void TfrmSauvegarde::sauvegarder() {
    // Disabled first because processEvents below delivers pending clicks: a second one would
    // otherwise start another backup inside this one. The button comes back at the end, except
    // after a success, which closes the window.
    sauvegarder_->setEnabled(false);
    const QString dossier = dossierNet(dossier_->text());
    // The folder is tested again at the moment of the click, since it can have disappeared after
    // the last change of the field. In that case nothing is run.
    if (QFileInfo(dossier).isDir()) {
        bool reussi = false;
        {
            Sablier s;
            etat_->setText(QStringLiteral("Sauvegarde en cours. Veuillez patienter..."));
            // The backup then holds this thread until it ends, so the waiting text must be painted
            // now or it would not be seen. The inner block ends before the message boxes, which
            // lifts the hourglass for them.
            QApplication::processEvents();
            try {
                TdmSauvRest sr(dm_);
                sr.Sauvegarde(dossier, description_->text().trimmed());
                // Reached only when Sauvegarde returned without throwing. An exception leaves the
                // flag false, and the failure text below is shown in place of the exception's own.
                reussi = true;
            } catch (const std::exception&) {
            }
        }
        if (reussi) {
            etat_->setText(QStringLiteral("Sauvegarde effectuée"));
            MessageDlgQOR(QStringLiteral("Sauvegarde effectuée."), mtInformation, {mbOK}, 0);
            accept();
            return;
        }
        etat_->setText(QStringLiteral("ECHEC ! La base n'est pas sauvegardée"));
        MessageDlgQOR(QStringLiteral("ECHEC ! La base n'est pas sauvegardée."), mtError, {mbOK}, 0);
    }
    sauvegarder_->setEnabled(true);
}

// ---- restore ----

TfrmRestauration::TfrmRestauration(TdmMain& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setWindowTitle(QStringLiteral("Restauration de la base de données"));
    auto* v = new QVBoxLayout(this);
    auto* parcourir = enteteArchive(*v, this, QStringLiteral("restaurer"), dm_.BaseCourante().DESC, dossier_);
    v->addWidget(new QLabel(QStringLiteral("Sélectionnez une image de sauvegarde et lancez la restauration :"), this));
    liste_ = new QListWidget(this);
    liste_->setObjectName(QStringLiteral("images"));
    v->addWidget(liste_);
    auto* fermer = piedArchive(*v, this, QStringLiteral("Restaurer"), etat_, restaurer_, 30);
    // The folder field and the selection share one refresh: a new path rebuilds the list, while a
    // new selection only updates the button and the state line.
    connect(dossier_, &QLineEdit::textChanged, this, [this] { Garde([this] { rafraichir(); }); });
    connect(liste_, &QListWidget::itemSelectionChanged, this, [this] { Garde([this] { rafraichir(); }); });
    connect(parcourir, &QPushButton::clicked, this, [this] {
        const QString d = ChoisirDossier(this, QStringLiteral("Parcourir à la recherche d'un dossier"), dossier_->text());
        if (!d.isEmpty()) dossier_->setText(d);
    });
    connect(restaurer_, &QPushButton::clicked, this, [this] { Garde([this] { restaurer(); }); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    // The base's default archive folder when the server is another computer (its change lists it).
    if (dm_.Serveur() != QLatin1String("localhost"))
        dossier_->setText(DossierParDefaut(dm_.BaseCourante().BASE));
    // Needed when the field was left empty, since no signal has then set the button. When a
    // default folder was filled in above, the list is already made for it and is not read a second
    // time. An exception here leaves the constructor and is reported by the Garde around the main
    // window's button.
    rafraichir();
    resize(560, 420);
}

void TfrmRestauration::rafraichir() {
    const QString dossier = dossierNet(dossier_->text());
    // The archives are opened one by one to read their details, so this is done when the folder
    // changes and not at each selection. The flag serves the first pass: an empty path equals the
    // initial empty listeDe_, and would otherwise look as if it had been listed already.
    if (!listeFaite_ || dossier != listeDe_) {
        // Both members are set before the list is cleared. Clearing a list with a selected line
        // emits itemSelectionChanged, which calls this method again; the inner call must find the
        // folder marked as listed, or it would rebuild the list in the middle of this rebuild.
        listeDe_ = dossier;
        listeFaite_ = true;
        liste_->clear();
        if (!dossier_->text().trimmed().isEmpty() && QFileInfo(dossier).isDir()) {
            Sablier s;
            TdmSauvRest sr(dm_);
            std::vector<TSauvInfos> images;
            for (const QFileInfo& f : QDir(dossier).entryInfoList({QStringLiteral("*.mbk")}, QDir::Files, QDir::Name)) {
                TSauvInfos i;
                // A file with the right extension whose details cannot be read is left out of the
                // list, and the others are still shown.
                if (!sr.InfosSauvegarde(f.absoluteFilePath(), i)) continue;
                // Newest first; equal dates keep the folder's order.
                auto it = std::find_if(images.begin(), images.end(), [&](const TSauvInfos& x) { return x.date < i.date; });
                // Goes before the first older image, or at the end when there is none. With images
                // of the 12th and the 10th in place, one of the 11th stops at the 10th and lands
                // between them. The strict comparison passes over an equal date, so the later file
                // name follows the earlier one.
                images.insert(it, i);
            }
            for (const TSauvInfos& i : images) {
                QString texte = i.date.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
                if (!i.commentaire.isEmpty()) texte += QStringLiteral(" - ") + i.commentaire;
                auto* item = new QListWidgetItem(texte, liste_);
                // The line keeps the archive's path beside its text, and restaurer() takes it from
                // there. The displayed date and comment need not be unique or be parsed.
                item->setData(Qt::UserRole, i.chemin);
            }
        }
    }
    // The selection, not the current line: chosen with the keyboard, a line is selected before it
    // becomes the current one.
    restaurer_->setEnabled(QFileInfo(dossier).isDir() && liste_->count() > 0 && !liste_->selectedItems().isEmpty());
    etat_->clear();
}

// Three outcomes are told apart. When the restore did not start, the window stays open for another
// try. When it succeeded or failed after starting, the result is announced and the window closes.
void TfrmRestauration::restaurer() {
    // "Non" is the default: Enter alone never overwrites the base.
    if (MessageDlgQOR(QStringLiteral("Attention, \r\n\r\ncette opération va écraser les informations\r\nactuelles de la base de "
                                     "données.\r\n\r\nConfirmez-vous cette opération ?"),
                      mtConfirmation, {mbYes, mbNo}, 0, mbNo) != mrYes)
        return;
    restaurer_->setEnabled(false);
    const QList<QListWidgetItem*> choisies = liste_->selectedItems();
    const QString fichier = choisies.isEmpty() ? QString() : choisies.front()->data(Qt::UserRole).toString();
    // With nothing selected the path is empty and fails this test, as does an archive removed
    // since the list was made. The method then gives the button back without touching the base.
    if (!QFileInfo(fichier).isFile()) {
        restaurer_->setEnabled(true);
        return;
    }
    bool lancee = false, reussie = false;
    {
        Sablier s;
        try {
            TdmSauvRest sr(dm_);
            // The first callback asks whether to try again while others use the base, and its
            // answer decides whether to go on. The second shows the waiting text once the work
            // begins. A false return is taken as given up before the start, so no failure is
            // announced.
            lancee = sr.RestaurerSeul(
                fichier,
                [this] {
                    const bool r = reessayer();
                    if (r) etat_->clear();
                    return r;
                },
                [this] {
                    etat_->setText(QStringLiteral("Restauration en cours. Veuillez patienter..."));
                    QApplication::processEvents();
                });
            reussie = lancee;
        } catch (const std::exception&) {
            // An exception counts as a started restore. Otherwise it would look like a
            // renunciation, and the window would stay open without a word about the failure.
            lancee = true;
        }
    }
    if (!lancee) {
        restaurer_->setEnabled(true);
        return;
    }
    if (reussie) {
        etat_->setText(QStringLiteral("Restauration terminée"));
        MessageDlgQOR(QStringLiteral("Restauration terminée."), mtInformation, {mbOK}, 0);
    } else {
        etat_->setText(QStringLiteral("ECHEC ! La base n'est pas correctement restaurée"));
        MessageDlgQOR(QStringLiteral("ECHEC ! La base n'est pas correctement restaurée."), mtError, {mbOK}, 0);
    }
    // The value tested by TMainForm::restauration(). It is returned after a failure too, because
    // the base may have changed by then and its existence has to be read again.
    done(1);
}

// ---- history ----

TfrmVisuHistoriqueOp::TfrmVisuHistoriqueOp(TdmMain& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setWindowTitle(QStringLiteral("Mirelo : Historique des opérations (") + dm_.BaseCourante().DESC + QLatin1Char(')'));
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    selection_ = new QComboBox(this);
    // ChargerListe receives the positions in these two lists, not their words: 0, 1, 2 for the
    // selection and 0, 1 for the sort. Reordering or inserting an entry changes what is asked of
    // it.
    selection_->addItems({QStringLiteral("Tout"), QStringLiteral("Sauvegardes"), QStringLiteral("Restaurations")});
    tri_ = new QComboBox(this);
    tri_->addItems({QStringLiteral("Numéro"), QStringLiteral("Description")});
    h->addWidget(new QLabel(QStringLiteral("Sélection :"), this));
    h->addWidget(selection_);
    h->addWidget(new QLabel(QStringLiteral("Tri :"), this));
    h->addWidget(tri_);
    h->addStretch();
    v->addLayout(h);
    grille_ = new QTableWidget(0, 4, this);
    grille_->setHorizontalHeaderLabels({QStringLiteral("     Numéro"), QStringLiteral("        Type        "), QStringLiteral("     Date"),
                                        QStringLiteral("Description")});
    grille_->horizontalHeader()->setStretchLastSection(true);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille_->verticalHeader()->hide();
    v->addWidget(grille_);
    auto* b = new QHBoxLayout;
    voir_ = bouton(QStringLiteral("Visualiser..."), this);
    // Enter in the list views the operation, as a double click does.
    voir_->setDefault(true);
    auto* voir = voir_;
    auto* actualiser = bouton(QStringLiteral("A&ctualiser"), this);
    auto* fermer = bouton(QStringLiteral("Fermer"), this);
    b->addWidget(voir);
    b->addWidget(actualiser);
    b->addStretch();
    b->addWidget(fermer);
    v->addLayout(b);
    // The current row is -1 when the list is empty; visualiser() ignores that value.
    auto voirCourante = [this] { Garde([this] { visualiser(grille_->currentRow()); }); };
    auto actualiserListe = [this] { Garde([this] { rafraichir(); }); };
    // The window's own menu, and the list's pop-up menu with its first two items.
    auto* barre = new QMenuBar(this);
    v->setMenuBar(barre);
    QMenu* menu = barre->addMenu(QStringLiteral("Historique des opérations"));
    voirMenu_ = menu->addAction(QStringLiteral("Visualiser..."), this, voirCourante);
    QAction* actualiserMenu = menu->addAction(QStringLiteral("A&ctualiser"), this, actualiserListe);
    menu->addAction(QStringLiteral("&Aide..."), this, [] { ShowHelpContext(40); });
    grille_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The same action objects serve the menu bar and the pop-up menu, so disabling voirMenu_ once
    // greys the entry in both places.
    grille_->addAction(voirMenu_);
    grille_->addAction(actualiserMenu);
    // Connected after the two combo boxes were filled. Adding the first entry moves the index from
    // -1 to 0, and would otherwise load the list before the window is complete.
    connect(selection_, &QComboBox::currentIndexChanged, this, actualiserListe);
    connect(tri_, &QComboBox::currentIndexChanged, this, actualiserListe);
    connect(actualiser, &QPushButton::clicked, this, actualiserListe);
    connect(voir, &QPushButton::clicked, this, voirCourante);
    connect(grille_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { Garde([this, r] { visualiser(r); }); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 480);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Handled here and not by Garde, so that the failure is logged and the window still opens.
    // Viewing is disabled, while the refresh button stays usable for another attempt.
    try {
        rafraichir();
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("Mirelo : Erreur à la création du DataModule associé à VisuHistoriqueOp"),
                messageDe(e) + QStringLiteral(" TfrmVisuHistoriqueOp.Create"));
        voir_->setEnabled(false);
        voirMenu_->setEnabled(false);
        MessageDlgQOR(messageDe(e), mtError, {mbOK}, 0);
    }
}

void TfrmVisuHistoriqueOp::rafraichir() {
    Sablier s;
    const int ligne = grille_->currentRow();
    // The operation is remembered by its number, since a row means something else after a new sort
    // or selection. If operation 57 was on row 3 and comes back on row 0, the cursor goes to row
    // 0. The value -1 stands for no current operation.
    const qint64 courant = ligne >= 0 && ligne < static_cast<int>(operations_.size()) ? operations_[static_cast<size_t>(ligne)].id : -1;
    TdmHistoriqueOp h(dm_);
    // If the loading throws, the assignment does not take place: the old operations and the old
    // rows stay, still in step. That agreement matters because visualiser() uses a grid row
    // directly as an index into operations_.
    operations_ = h.ChargerListe(dm_.BaseCourante().BASE, selection_->currentIndex(), tri_->currentIndex());
    grille_->setRowCount(static_cast<int>(operations_.size()));
    // Row 0 is the fallback when the remembered operation is not in the new list.
    int retour = 0;
    for (int r = 0; r < static_cast<int>(operations_.size()); ++r) {
        const Operation& o = operations_[static_cast<size_t>(r)];
        const QString type = o.type == QLatin1String("B") ? QStringLiteral("Sauvegarde")
                             : o.type == QLatin1String("R") ? QStringLiteral("Restauration") : o.type;
        const QStringList cellules{QString::number(o.id), type, o.date.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), o.comment};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cellules[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignRight | Qt::AlignVCenter : c == 3 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            // The grid takes ownership of the item and deletes the one that was in the cell, so
            // repeated refreshes need no clean-up.
            grille_->setItem(r, c, item);
        }
        if (o.id == courant) retour = r;
    }
    if (!operations_.empty()) grille_->setCurrentCell(retour, 0);
    voir_->setEnabled(!operations_.empty());
    voirMenu_->setEnabled(!operations_.empty());
    grille_->resizeColumnsToContents();
    grille_->horizontalHeader()->setStretchLastSection(true);
}

void TfrmVisuHistoriqueOp::visualiser(int r) {
    // Rejects -1, given when there is no current row, and a row beyond the loaded operations.
    if (r < 0 || r >= static_cast<int>(operations_.size())) return;
    TfrmDetailOperation d(operations_[static_cast<size_t>(r)], dm_.BaseCourante().BASE, dm_.Serveur(), this);
    d.exec();
}

// Rounds to the nearest kilobyte, and an exact half goes to the even neighbour. 1536 bytes is 1
// and a half, 1 is odd, so the result is 2; 2560 is 2 and a half, 2 is even, so it stays 2; 2561
// is past the half and gives 3. A size of 512 bytes or less shows as 0.
qint64 TfrmDetailOperation::Koctets(qint64 octets) {
    qint64 ko = octets / 1024;
    const qint64 reste = octets % 1024;
    if (reste > 512 || (reste == 512 && ko % 2 == 1)) ++ko;
    return ko;
}

namespace {

// The width given to a field's text in the detail window: a long value wraps within it.
constexpr int kLargeurChamp = 460;

// A read-only field as wide as its text, up to the field width.
QLineEdit* champCourt(const QString& valeur, QWidget* parent) {
    auto* e = new QLineEdit(valeur, parent);
    e->setReadOnly(true);
    // Shows the beginning of a value too long for the field; the cursor would otherwise stay at
    // the end and scroll the start out of sight.
    e->setCursorPosition(0);
    // The width is kept between 60 and kLargeurChamp. A text of 30 pixels needs 46 and gets 60,
    // one of 200 gets 216, and one of 600 is held at 460 and scrolls inside the field.
    const int utile = e->fontMetrics().horizontalAdvance(valeur) + 16;
    e->setMinimumWidth(std::min(std::max(utile, 60), kLargeurChamp));
    return e;
}

// A read-only field of the field width, as high as its text wrapped (anywhere, a path has no spaces).
QTextEdit* champLong(const QString& valeur, QWidget* parent) {
    auto* e = new QTextEdit(parent);
    e->setReadOnly(true);
    e->setPlainText(valeur);
    e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    e->setLineWrapMode(QTextEdit::FixedPixelWidth);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int cadre = 2 * e->frameWidth();
    // What is left for the text once the frame, the document's margins and 4 spare pixels are
    // taken off. With a frame of 1 and a margin of 4, that is 460 - 2 - 8 - 4 = 446.
    const int texte = kLargeurChamp - cadre - 2 * static_cast<int>(e->document()->documentMargin()) - 4;
    e->setLineWrapColumnOrWidth(texte);
    // The document is laid out at its final width now, margins included, because its height is
    // read just below, before the window has been shown. Without this the height would not reflect
    // the wrapping.
    e->document()->setTextWidth(texte + 2 * e->document()->documentMargin());
    e->setFixedWidth(kLargeurChamp);
    // Rounded up, so that a fractional height does not cut the last line, then enlarged by the
    // frame and 2 pixels.
    e->setFixedHeight(static_cast<int>(std::ceil(e->document()->size().height())) + cadre + 2);
    return e;
}

}  // namespace

TfrmDetailOperation::TfrmDetailOperation(const Operation& o, const QString& base, const QString& serveur, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Visualisation d'une opération "));
    auto* v = new QVBoxLayout(this);
    // Makes one titled box with its form and returns both: the rows go into the form, and the box
    // is the parent of the fields. Boxes stack in the order of the calls.
    auto groupe = [&](const QString& titre) {
        auto* g = new QGroupBox(titre, this);
        auto* f = new QFormLayout(g);
        f->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        v->addWidget(g);
        return std::make_pair(g, f);
    };
    {
        auto [g, f] = groupe(QStringLiteral("Base de données"));
        auto* h = new QHBoxLayout;
        h->addWidget(champCourt(base, g));
        h->addWidget(new QLabel(QStringLiteral(" sur  "), g));
        h->addWidget(champCourt(serveur, g));
        h->addStretch();
        f->addRow(h);
    }
    {
        auto [g, f] = groupe(QStringLiteral("Opération"));
        f->addRow(QStringLiteral("Numéro"), champCourt(QStringLiteral("%1").arg(o.id, 6, 10, QLatin1Char(' ')).trimmed(), g));
        // A type other than B or R gives an empty field here, whereas the list shows the stored
        // letter as it is.
        f->addRow(QStringLiteral("Type "), champCourt(o.type == QLatin1String("B")   ? QStringLiteral("SAUVEGARDE")
                                                      : o.type == QLatin1String("R") ? QStringLiteral("RESTAURATION")
                                                                                     : QString(),
                                                      g));
        f->addRow(QStringLiteral("Date"), champCourt(o.date.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), g));
        f->addRow(QStringLiteral("Machine"), champCourt(o.machine, g));
        f->addRow(QStringLiteral("Auteur"), champCourt(o.utilisateur, g));
    }
    {
        auto [g, f] = groupe(QStringLiteral("Sauvegarde"));
        f->addRow(QStringLiteral("Description"), champLong(o.comment, g));
        f->addRow(QStringLiteral("Fichier"), champLong(o.image, g));
        auto* h = new QHBoxLayout;
        h->addWidget(champCourt(QString::number(Koctets(o.taille)), g));
        h->addWidget(new QLabel(QStringLiteral("Koctets"), g));
        h->addStretch();
        f->addRow(QStringLiteral("Taille"), h);
    }
    auto* b = new QHBoxLayout;
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    fermer->setDefault(true);
    b->addStretch();
    b->addWidget(fermer);
    b->addWidget(boutonAide(this, 41));
    v->addLayout(b);
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
    // The window takes the size its layout asks for and cannot be resized. This suits fields whose
    // sizes were computed from their texts.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

// ---- initialisation ----

TfrmAssistInitialisation::TfrmAssistInitialisation(TdmMain& dm, QWidget* parent) : TfrmModeleAssistant(parent), dm_(dm) {
    // Adds one page holding a label per text. The two optional pointers receive the first and
    // second labels, for a page whose texts are known only later. Pages are numbered in the order
    // of the calls, and ChangementPage() relies on the result being page 2.
    auto page = [this](const QStringList& textes, QLabel** premier = nullptr, QLabel** second = nullptr) {
        auto* w = new QWidget(pcReception);
        auto* l = new QVBoxLayout(w);
        for (int i = 0; i < textes.size(); ++i) {
            auto* t = new QLabel(textes[i], w);
            t->setWordWrap(true);
            l->addWidget(t);
            if (i == 0 && premier) *premier = t;
            if (i == 1 && second) *second = t;
        }
        l->addStretch();
        pcReception->addTab(w, QString());
    };
    page({QStringLiteral("Cet assistant va vous guider pour effectuer l'initialisation de la base \"") + dm_.BaseCourante().DESC +
          QStringLiteral("\"")});
    page({QStringLiteral("Cliquez sur Terminer pour effectuer l'initialisation.")});
    page({QString(), QString()}, &resultat_, &conseil_);
    GoToPage(0);
    resize(520, 320);
}

void TfrmAssistInitialisation::ChangementPage(int page) {
    // Help topics follow the page number: 50, 51 and 52 for the three pages.
    SetHelpContext(50 + page);
    if (page != 2) return;
    // The outcome is read when the page is shown, so Executer() must have set reussie_ before the
    // wizard comes here.
    resultat_->setText(reussie_ ? QStringLiteral("L'initialisation a été effectuée avec succès.")
                                : QStringLiteral("Une erreur est survenue lors de l'initialisation."));
    conseil_->setText(reussie_ ? QStringLiteral("Avant de commencer tout travail, pensez à effectuer une sauvegarde.")
                               : QStringLiteral("Consulter le journal de l'application pour plus de détails."));
}

void TfrmAssistInitialisation::Executer() {
    // Both buttons are disabled before the work, so that the initialisation cannot be launched
    // again or left backwards from this page.
    btPrevious->setEnabled(false);
    btEnd->setEnabled(false);
    // Any failure is told on the last page; its cause is in the log.
    try {
        TdmSauvRest sr(dm_);
        sr.Restauration(dm_.BaseCourante().INIT, false);
        reussie_ = true;
    } catch (const std::exception&) {
        reussie_ = false;
    }
    try {
        // Read after a failure as well as a success, since either can have changed whether the
        // base exists. The separate try keeps a failed check from altering reussie_; the earlier
        // value of Existe then stays.
        dm_.BaseCourante().Existe = dm_.BaseExiste(dm_.BaseCourante().BASE);
    } catch (const std::exception&) {
    }
}

// ---- main window ----

TMainForm::TMainForm(TdmMain& dm, QWidget* parent) : QMainWindow(parent), dm_(dm) {
    const QString version = QString::fromLatin1(kVersionMirelo);
    setWindowTitle(QStringLiteral("Mirelo v.") + version);
    auto* centre = new QWidget(this);
    auto* v = new QVBoxLayout(centre);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Base de données :"), centre));
    combo_ = new QComboBox(centre);
    combo_->setMinimumWidth(320);
    h->addWidget(combo_, 1);
    v->addLayout(h);
    sauvegarde_ = bouton(QStringLiteral("    Sauvegarde"), centre);
    restaure_ = bouton(QStringLiteral("Restauration"), centre);
    histo_ = bouton(QStringLiteral("Historique des opérations"), centre);
    init_ = bouton(QStringLiteral("Initialisation de la base"), centre);
    supp_ = bouton(QStringLiteral("Suppression de la base"), centre);
    for (QPushButton* b : {sauvegarde_, restaure_, histo_, init_, supp_}) {
        b->setMinimumHeight(34);
        v->addWidget(b);
    }
    auto* bas = new QHBoxLayout;
    auto* aideBouton = bouton(QStringLiteral("Aide"), centre);
    auto* quitter = bouton(QStringLiteral("Quitter"), centre);
    bas->addWidget(aideBouton);
    bas->addStretch();
    bas->addWidget(quitter);
    v->addLayout(bas);
    setCentralWidget(centre);
    auto* aide = menuBar()->addMenu(QStringLiteral("&Aide"));
    aide->addAction(QStringLiteral("&Rubrique d'aide"), this, [] { ShowHelpContext(10); });
    connect(aideBouton, &QPushButton::clicked, this, [] { ShowHelpContext(10); });
    // The online help in PDF: only with a PDF reader on the desktop and the document installed in
    // Mirelo's own documentation folder.
    const QString aidePdf = DossierAide(DocumentationTree::BackupProgram) + QStringLiteral("mirelo.pdf");
    QAction* pdf = aide->addAction(QStringLiteral("Aide en ligne PDF"), this, [aidePdf] { OuvrirDocument(aidePdf); });
    pdf->setObjectName(QStringLiteral("aidePdf"));
    pdf->setEnabled(QFileInfo(aidePdf).isFile() && LecteurPdfPresent());
    aide->addAction(QStringLiteral("&A propos"), this, [this, version] {
        MessageDlgQOR(QStringLiteral("Mirelo\r\nVersion ") + version + QStringLiteral(" du 13 septembre 2017"), mtInformation, {mbOK}, 0);
    });
    connect(quitter, &QPushButton::clicked, this, &QWidget::close);
    connect(sauvegarde_, &QPushButton::clicked, this, [this] {
        // The dialog is built inside Garde as well as run there, so an exception from its
        // constructor is also shown as a message.
        Garde([this] {
            TfrmSauvegarde f(dm_, this);
            f.exec();
        });
    });
    connect(restaure_, &QPushButton::clicked, this, [this] { Garde([this] { restauration(); }); });
    connect(histo_, &QPushButton::clicked, this, [this] {
        Garde([this] {
            TfrmVisuHistoriqueOp f(dm_, this);
            f.exec();
        });
    });
    connect(init_, &QPushButton::clicked, this, [this] { Garde([this] { initialisation(); }); });
    connect(supp_, &QPushButton::clicked, this, [this] { Garde([this] { suppression(); }); });

    // Any result other than 1 skips the opening entirely: the window still appears, with its list
    // and its operation buttons disabled.
    bool echec = dm_.ParamBDD() != 1;
    if (!echec) {
        try {
            setWindowTitle(QStringLiteral("Mirelo v.") + version + QStringLiteral(" : ") + dm_.Serveur());
            dm_.CreerRepTemp();
            dm_.Ouvrir();
            bases_ = dm_.ChargerBases();
            // Highest TRI first, and equal values keep the order in which they were loaded. The
            // sort must come before the combo box is filled, because a position in the box is
            // later used as an index into bases_.
            std::stable_sort(bases_.begin(), bases_.end(), [](const TListBase& a, const TListBase& b) { return a.TRI > b.TRI; });
            for (const TListBase& b : bases_) combo_->addItem(b.libelle);
            // Adding the first entry selected it by itself. Going back to -1 makes the user choose
            // a base before an operation is offered.
            combo_->setCurrentIndex(-1);
            // Set last, so an exception at one of the steps above leaves it false and the buttons
            // stay off.
            pret_ = true;
        } catch (const std::exception& e) {
            dm_.Log('W', QStringLiteral("Initialisation du module : ") + messageDe(e), QStringLiteral("TMainForm.FormCreate"));
            echec = true;
        }
    }
    // Connected after the filling, so that the index changes made above do not count as the choice
    // of a base.
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int i) { Garde([this, i] { choisirBase(i); }); });
    ActiverBoutons(pret_);
    if (echec) {
        combo_->setEnabled(false);
        // Queued, so the box opens once the event loop runs and not in the middle of this
        // constructor. Having the window as context cancels it if the window goes first.
        QMetaObject::invokeMethod(this, [] {
            MessageDlgQOR(QStringLiteral("Une erreur s'est produite à l'initialisation du module. Consulter le journal de l'application pour en savoir plus."),
                          mtWarning, {mbOK}, 0);
        }, Qt::QueuedConnection);
    }
    // Takes the larger value in each direction: a hint of 380 by 420 gives a window of 460 by 420.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
    // Centred on the screen.
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) move(ecran->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm() { dm_.Fermer(); }

void TMainForm::ActiverBoutons(bool actifs) {
    const bool choisie = combo_->currentIndex() >= 0;
    // The rule itself is in the free function of the same name, qualified here because the member
    // hides it. Combining with pret_ means that after a failed start no caller can enable an
    // operation by passing true.
    const EtatBoutons e = mirelo::ActiverBoutons(actifs && pret_, choisie, dm_.BaseCourante());
    sauvegarde_->setEnabled(e.sauvegarde);
    restaure_->setEnabled(e.restauration);
    histo_->setEnabled(e.historique);
    init_->setEnabled(e.initialisation);
    supp_->setEnabled(e.suppression);
}

void TMainForm::choisirBase(int index) {
    // Ignores -1, which the combo box gives when nothing is selected; the current base then stays
    // as it was.
    if (index < 0 || index >= static_cast<int>(bases_.size())) return;
    dm_.SetBaseCourante(bases_[static_cast<size_t>(index)]);
    const QString ver = dm_.BaseCourante().VER;
    // In the two refused cases the buttons are updated before the message opens, so the window
    // behind the box already shows the restricted state.
    switch (RegleVersion(ver)) {
        case VersionBase::Admise:
            ActiverBoutons(true);
            break;
        case VersionBase::TropRecente:
            ActiverBoutons(false);
            MessageDlgQOR(QStringLiteral("La version minimale requise pour administrer cette base est ") + ver +
                              QStringLiteral("\r\n\r\nVersion actuelle : ") + QString::fromLatin1(kVersionMirelo),
                          mtWarning, {mbOK}, 0);
            break;
        case VersionBase::Incorrecte:
            ActiverBoutons(false);
            MessageDlgQOR(QStringLiteral("La version minimale requise pour cette base est inconnue ou incorrecte."), mtWarning, {mbOK}, 0);
            break;
    }
}

void TMainForm::rafraichirExiste() {
    const bool existe = dm_.BaseExiste(dm_.BaseCourante().BASE);
    dm_.BaseCourante().Existe = existe;
    // The entry in bases_ is updated along with the current base. Choosing a base makes its entry
    // current again, so a stale entry would bring the old state back on returning to it.
    if (combo_->currentIndex() >= 0) bases_[static_cast<size_t>(combo_->currentIndex())].Existe = existe;
    ActiverBoutons(true);
}

void TMainForm::restauration() {
    TfrmPassword verrou(dm_, this);
    if (verrou.exec() != QDialog::Accepted) return;
    TfrmRestauration f(dm_, this);
    // Leaving by "Fermer" returns another value, and the state is then not read again.
    if (f.exec() == 1) rafraichirExiste();
}

void TMainForm::initialisation() {
    TfrmAssistInitialisation assistant(dm_, this);
    assistant.setWindowTitle(QStringLiteral("Assistant d'initialisation de la base"));
    assistant.exec();
    // Done however the wizard ended, since its result does not tell whether the initialisation was
    // run.
    rafraichirExiste();
}

void TMainForm::suppression() {
    {
        TfrmPassword verrou(dm_, this);
        if (verrou.exec() != QDialog::Accepted) return;
    }
    // A copy, so that the name in the two messages does not depend on what happens to the current
    // base during the deletion.
    const TListBase b = dm_.BaseCourante();
    if (MessageDlgQOR(QStringLiteral("Attention, \r\n\r\ncette opération va détruire\r\nla base de données ") + b.BASE + QStringLiteral(".") +
                          QStringLiteral("\r\n") + QStringLiteral("\r\n") + QStringLiteral("Confirmez-vous cette opération ?"),
                      mtConfirmation, {mbYes, mbNo, mbHelp}, 60) != mrYes)
        return;
    bool faite = false;
    {
        Sablier s;
        TdmSauvRest sr(dm_);
        // reessayer is called back when other connections hold the base. False means that the user
        // gave up, and the method ends without a message or a refresh. An exception goes up to the
        // Garde around the button's handler.
        faite = sr.SupprimerSeul(reessayer);
    }
    if (!faite) return;
    MessageDlgQOR(QStringLiteral("La base ") + b.BASE + QStringLiteral(" a été supprimée."), mtInformation, {mbOK}, 0);
    rafraichirExiste();
}

}  // namespace qor::mirelo
