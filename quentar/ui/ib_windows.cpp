/*
 * Shows the run of an InterBase tool and, after a failure, its command and output. LierFenetres
 * hangs three callbacks on the manager: debut resets and shows the progress window, suivi adds
 * each output line, fin hides the window and may open the error window. The callbacks hold the
 * manager and the progress window by reference, so both must stay alive as long as the manager can
 * call them. One progress window serves successive tools, which is why Commencer resets its
 * contents.
 */
#include "quentar/ui/ib_windows.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "quentar/interbase/ib_manager.h"

namespace qor::quentar::ui {

TFCopyProgressIB::TFCopyProgressIB(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Interbase Manager"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* v = new QVBoxLayout(this);
    action = new QLabel(QStringLiteral("Action en cours"), this);
    QFont f = action->font();
    f.setBold(true);
    action->setFont(f);
    v->addWidget(action);
    base = new QLabel(this);
    v->addWidget(base);
    ligne = new QLabel(QStringLiteral("Attente de la fin du processus"), this);
    v->addWidget(ligne);
    v->addWidget(new QLabel(QStringLiteral("Veuillez patienter..."), this));
    animation = new QProgressBar(this);
    // Minimum and maximum both 0 make Qt draw a busy indicator, as no percentage is known.
    animation->setRange(0, 0);
    animation->setTextVisible(false);
    v->addWidget(animation);
    sortie = new QListWidget(this);
    sortie->setVisible(false);
    v->addWidget(sortie, 1);
    auto* b = new QHBoxLayout;
    detail = new QPushButton(QStringLiteral("Détail >>"), this);
    annuler = new QPushButton(QStringLiteral("Annuler"), this);
    annuler->setVisible(false);
    b->addWidget(detail);
    b->addStretch();
    b->addWidget(annuler);
    v->addLayout(b);
    resize(460, 150);
    connect(detail, &QPushButton::clicked, this, [this] {
        const bool montre = !sortie->isVisible();
        sortie->setVisible(montre);
        detail->setText(montre ? QStringLiteral("<< Détail") : QStringLiteral("Détail >>"));
        layout()->activate();  // the folded window's smaller minimum, before it is resized
        resize(width(), montre ? 350 : 150);
    });
}

// Together with the empty reject() this leaves hide(), called from code, as the way the window
// goes away.
void TFCopyProgressIB::closeEvent(QCloseEvent* evenement) { evenement->ignore(); }

void TFCopyProgressIB::Commencer(const QString& libelle, const QString& fichier) {
    // A finished run leaves the caption at "OK", and the click handler in LierFenetres reads that
    // caption to decide between hiding and cancelling; it must be put back before the next tool.
    annuler->setText(QStringLiteral("Annuler"));
    annuler->setEnabled(true);
    action->setText(libelle);
    base->setText(fichier);
    ligne->setText(QStringLiteral("Attente de la fin du processus"));
    sortie->clear();
}

void TFCopyProgressIB::Ligne(const QString& l) {
    ligne->setText(l);
    // The list is then trimmed to its last 51 lines: the 52nd pushes out the oldest. takeItem
    // hands over ownership of the item, hence the delete.
    sortie->addItem(l);
    while (sortie->count() > 51) delete sortie->takeItem(0);
    sortie->scrollToBottom();
}

TFormIbErrorMessage::TFormIbErrorMessage(const QString& description, const QString& commande, const QStringList& lignes,
                                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Echec de l'opération"));
    auto* v = new QVBoxLayout(this);
    auto* titre = new QLabel(QStringLiteral("Echec de l'opération"), this);
    QFont f = titre->font();
    f.setBold(true);
    titre->setFont(f);
    v->addWidget(titre);
    v->addWidget(new QLabel(description, this));
    v->addWidget(new QLabel(QStringLiteral("Cliquez sur le bouton détail pour avoir plus d'informations..."), this));
    details = new QListWidget(this);
    details->setWordWrap(true);
    // Fixed rows come first: the command is row 1, row 2 is blank and the tool's output starts at
    // row 4.
    details->addItems(QStringList{QStringLiteral("La commande :"), commande, QString(), QStringLiteral("a retourné le message suivant :")} +
                      lignes);
    v->addWidget(details, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    v->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 320);
}

// Replaces whatever debut, suivi and fin the manager had. parent serves the error window alone.
void LierFenetres(interbase::TIbManager& m, TFCopyProgressIB& progression, QWidget* parent, bool montrerErreur) {
    QObject::connect(progression.annuler, &QPushButton::clicked, &progression, [&m, &progression] {
        // With the tool ended, or none running, the button just puts the window away; otherwise it
        // asks the manager to cancel.
        if (progression.annuler->text() == QStringLiteral("OK") || !m.EnCours()) {
            progression.hide();
            return;
        }
        m.Annuler();
        // Disabled before the message box, which runs its own event loop: should fin arrive
        // meanwhile, its re-enabling of the button is not overwritten.
        progression.annuler->setEnabled(false);
        QMessageBox::information(&progression, progression.windowTitle(), QStringLiteral("La demande d'annulation est prise en compte"));
    });
    m.debut = [&m, &progression](const QString& libelle) {
        // The file's name alone, from a unit path ("F:\QOR\BDD\QOR.GBK") or a local one.
        const auto nom = [](const QString& chemin) {
            // In the path above the last backslash is at 10 and there is no slash (-1), so mid(11)
            // gives "QOR.GBK". A bare name has -1 for both and mid(0) returns it whole.
            return chemin.mid(std::max(chemin.lastIndexOf(QLatin1Char('\\')), chemin.lastIndexOf(QLatin1Char('/'))) + 1);
        };
        // Chosen by comparing the label's exact text, so these strings must match what the manager
        // passes; another label leaves the file name empty.
        const QString fichier = libelle == QStringLiteral("Restauration d'une base de données") ? nom(m.fichierSauvegarde)
                                : libelle == QStringLiteral("Création d'une copie de la base")  ? nom(m.fichierBase)
                                                                                               : QString();
        progression.Commencer(libelle, fichier);
        progression.show();
        // Lets the window be painted before control returns to the manager.
        QCoreApplication::processEvents();
    };
    m.suivi = [&progression](const QString& l) { progression.Ligne(l); };
    m.fin = [&m, &progression, parent, montrerErreur](bool reussi, const QString& libelle) {
        if (m.AnnulationDemandee() && montrerErreur)
            QMessageBox::information(&progression, progression.windowTitle(), QStringLiteral("Operation annulée"));
        progression.annuler->setText(QStringLiteral("OK"));
        progression.annuler->setEnabled(true);
        progression.hide();
        // The error window opens only for a failure with montrerErreur set.
        if (reussi || !montrerErreur) return;
        // Takes the command and output from the manager as they stand now, and fin does not return
        // until the user has closed the window.
        TFormIbErrorMessage e(libelle, m.DerniereCommande(), m.Sortie().Lignes(), parent);
        e.exec();
    };
}

}  // namespace qor::quentar::ui
