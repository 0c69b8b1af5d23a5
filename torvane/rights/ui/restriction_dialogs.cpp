/*
 * Builds and runs the two modal editors of one user's access in one establishment: services,
 * domains and activities on three tabs, and the cash offices. Each constructor loads its vectors
 * through TdmProfils; from then on the membre flags in those vectors are the truth and the list
 * widgets are only a view of them. Deplacer flips flags and remplir rebuilds the lists, each line
 * keeping the index of its element in Qt::UserRole. Valider hands the result to TdmProfils, and
 * ShowCreateModal turns the dialog's end into mrOk or mrCancel.
 */
#include "torvane/rights/ui/restriction_dialogs.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "torvane/rights/ui/dialogs_common.h"
#include "framework/ui/dialog_runner.h"

namespace qor::torvane::rights {

namespace {

const char* const kMots[] = {"SERVICE", "DOMAINE", "ACTIVITE"};
// The index is the tab number, shared with kLargeurCode, listes_ and comptes_, so a change of
// order has to be made in all of them. remplir decodes these as UTF-8 because of the accent in the
// third label.
const char* const kNoms[] = {"Services", "Domaines", "Activités"};
// Widths the codes are padded to, by tab. A code of 4 characters gets 2 blanks on the first two
// tabs and 5 on the third; a longer code is not cut, it only pushes its label to the right.
const int kLargeurCode[] = {6, 6, 9};

QPushButton* fleche(const QString& texte, QWidget* parent) {
    auto* b = new QPushButton(texte, parent);
    b->setFixedWidth(36);
    return b;
}

// The four pointers are outputs, and the withdrawing pair comes first in the parameters although
// it stands last on screen. They all have the same type, so swapped arguments would compile and
// silently exchange the arrows. The buttons belong to the parent; the column belongs to nobody
// until the caller adds it to a layout.
QVBoxLayout* colonneFleches(QWidget* parent, QPushButton*& retirer, QPushButton*& retirerTout, QPushButton*& autoriser,
                            QPushButton*& autoriserTout) {
    auto* c = new QVBoxLayout;
    c->addStretch();
    autoriser = fleche(QStringLiteral(">"), parent);
    autoriserTout = fleche(QStringLiteral(">>"), parent);
    retirer = fleche(QStringLiteral("<"), parent);
    retirerTout = fleche(QStringLiteral("<<"), parent);
    for (QPushButton* b : {autoriser, autoriserTout, retirer, retirerTout}) c->addWidget(b);
    c->addStretch();
    return c;
}

// Keeps the previous selected position when it still exists, else the last line.
void selectionner(QListWidget* l, int ancienne) {
    if (l->count() == 0) return;
    // With five lines and row 4 current, moving that line away leaves four, so row 3 is taken; an
    // old position of -1 also gives the last line. Under extended selection this selects the row
    // too, so pressing an arrow again moves the next line.
    l->setCurrentRow(ancienne >= 0 && ancienne < l->count() ? ancienne : l->count() - 1);
}

}  // namespace

// ---- services, domains, activities ----

TfrmDetailRestrictionSDA::TfrmDetailRestrictionSDA(TdmProfils& dm, Mode mode, int userId, const QString& etab,
                                                   const QString& nom, QWidget* parent)
    : QDialog(parent), dm_(dm), userId_(userId), etab_(etab) {
    setObjectName(QStringLiteral("frmDetailRestrictionSDA"));
    setWindowTitle((mode == Creation ? QStringLiteral("Ajout d'une restriction pour l'utilisateur ")
                                     : QStringLiteral("Modification d'une restriction pour l'utilisateur ")) +
                   nom.trimmed());
    // The access as stored now, with what the save compares; a creation starts from no set.
    const RestrictionsAcces stockes = dm_.ChargerRestrictions(userId, etab);
    // Has to come before the three lists are loaded, since each of them is asked for with its set
    // from ids_. In creation ids_ keeps its default value.
    if (mode == Modification) ids_ = stockes;
    // remplir recounts the current tab only, so the figures shown on tabs not yet opened are the
    // ones these three calls leave in comptes_.
    listes_[0] = dm_.RemplirListeServices(ids_.service, etab, comptes_[0]);
    listes_[1] = dm_.RemplirListeDomaines(ids_.domaine, etab, comptes_[1]);
    listes_[2] = dm_.RemplirListeActivites(ids_.activite, etab, comptes_[2]);

    tcTypes = new QTabBar(this);
    // The texts stay empty here because remplir writes them, with their counts, at each refresh.
    for (int i = 0; i < 3; ++i) tcTypes->addTab(QString());
    gbDispo = new QGroupBox(this);
    lbDispo = new QListWidget(gbDispo);
    (new QVBoxLayout(gbDispo))->addWidget(lbDispo);
    gbAutorises = new QGroupBox(this);
    lbAutorises = new QListWidget(gbAutorises);
    (new QVBoxLayout(gbAutorises))->addWidget(lbAutorises);
    for (QListWidget* l : {lbDispo, lbAutorises}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The code column lines up only in a fixed-width font; the style hint lets Qt pick another
        // one where the family is not installed.
        QFont f = l->font();
        f.setStyleHint(QFont::Monospace);
        f.setFamily(QStringLiteral("Monospace"));
        l->setFont(f);
    }
    gbFiltre = new QGroupBox(QStringLiteral("Filtrer par type"), this);
    cbDepenses = new QCheckBox(QStringLiteral("&Dépenses"), gbFiltre);
    cbRecettes = new QCheckBox(QStringLiteral("&Recettes"), gbFiltre);
    cbDepenses->setChecked(true);
    cbRecettes->setChecked(true);
    auto* lf = new QHBoxLayout(gbFiltre);
    lf->addWidget(cbDepenses);
    lf->addWidget(cbRecettes);
    auto* milieu = new QHBoxLayout;
    milieu->addWidget(gbDispo, 1);
    milieu->addLayout(colonneFleches(this, btRetirer, btRetirerTout, btAutoriser, btAutoriserTout));
    milieu->addWidget(gbAutorises, 1);
    auto boutons = BoutonsDialogue(this, 23);
    btOk = boutons.ok;
    auto* l = new QVBoxLayout(this);
    l->addWidget(tcTypes);
    l->addWidget(gbFiltre);
    l->addLayout(milieu, 1);
    l->addLayout(boutons.rangee);
    resize(760, 460);

    connect(tcTypes, &QTabBar::currentChanged, this, guarded([this](int i) { ChoisirOnglet(i); }));
    connect(cbDepenses, &QCheckBox::clicked, this, guarded([this] { cocher(cbDepenses); }));
    connect(cbRecettes, &QCheckBox::clicked, this, guarded([this] { cocher(cbRecettes); }));
    connect(btAutoriser, &QPushButton::clicked, this, guarded([this] { Deplacer(true, false); }));
    connect(btAutoriserTout, &QPushButton::clicked, this, guarded([this] { Deplacer(true, true); }));
    connect(btRetirer, &QPushButton::clicked, this, guarded([this] { Deplacer(false, false); }));
    connect(btRetirerTout, &QPushButton::clicked, this, guarded([this] { Deplacer(false, true); }));
    connect(btOk, &QPushButton::clicked, this, guarded([this] { Valider(); }));
    // The first tab added is already current, so no currentChanged comes for it: this call does
    // the first fill. It stays last because remplir uses the lists, the filter boxes and btOk.
    ChoisirOnglet(0);
}

// Pads with zeros to at least three digits: 12 members give "012 ", and 1000 would give "1000 ".
QString TfrmDetailRestrictionSDA::Valeur(int onglet) const {
    return QStringLiteral("%1 ").arg(comptes_[static_cast<std::size_t>(onglet)], 3, 10, QLatin1Char('0'));
}

void TfrmDetailRestrictionSDA::ChoisirOnglet(int onglet) {
    // A call from code only moves the tab bar; its currentChanged signal then comes back here with
    // the index already current and does the work once. Without the early return the lists would
    // be filled twice.
    if (onglet != tcTypes->currentIndex()) {
        tcTypes->setCurrentIndex(onglet);
        return;
    }
    onglet_ = onglet;
    const bool domaine = onglet == 1;
    gbDispo->setTitle(onglet == 0 ? QStringLiteral("Services disponibles")
                      : domaine   ? QStringLiteral("Domaines disponibles")
                                  : QStringLiteral("Activités disponibles"));
    gbAutorises->setTitle(onglet == 0 ? QStringLiteral("Services autorisés")
                          : domaine   ? QStringLiteral("Domaines autorisés")
                                      : QStringLiteral("Activités autorisées"));
    // Services have no type filter. The visibility is set before remplir, which reads it to decide
    // whether the ticks count.
    gbFiltre->setVisible(onglet != 0);
    lbDispo->clearSelection();
    lbAutorises->clearSelection();
    remplir();
}

// Receives the box just clicked, so unticking the last one ticks that same box again. It is wired
// to clicked, which setChecked does not emit, so the correction does not call back into this
// method.
void TfrmDetailRestrictionSDA::cocher(QCheckBox* box) {
    // One type at least stays ticked.
    if (!cbDepenses->isChecked() && !cbRecettes->isChecked()) box->setChecked(true);
    remplir();
}

void TfrmDetailRestrictionSDA::remplir() {
    // An empty filter lets everything through; that is the case on the services tab and when both
    // boxes are ticked. isHidden is asked rather than isVisible because isVisible is also false as
    // long as the dialog itself has not been shown.
    QString filtre;
    if (!gbFiltre->isHidden() && cbDepenses->isChecked() != cbRecettes->isChecked())
        filtre = cbDepenses->isChecked() ? QStringLiteral("D") : QStringLiteral("R");
    // Read before the lists are cleared, which loses the current row.
    const int posDispo = lbDispo->currentRow(), posAutorises = lbAutorises->currentRow();
    lbDispo->clear();
    lbAutorises->clear();
    auto& liste = Liste(onglet_);
    int membres = 0;
    for (std::size_t i = 0; i < liste.size(); ++i) {
        // Members are listed whatever the filter says, so the count and the right-hand list stay
        // complete. Among the others, a blank utilisation fits both types: with only the expenses
        // ticked, "D" and blank lines stay and "R" lines go.
        const TObjRestriction& e = liste[i];
        const QString texte = e.code.leftJustified(kLargeurCode[onglet_]) + QLatin1Char(' ') + e.libelle;
        if (e.membre) {
            ++membres;
            (new QListWidgetItem(texte, lbAutorises))->setData(Qt::UserRole, static_cast<int>(i));
        } else if (filtre.isEmpty() || e.utilisation.trimmed().isEmpty() || e.utilisation == filtre) {
            (new QListWidgetItem(texte, lbDispo))->setData(Qt::UserRole, static_cast<int>(i));
        }
    }
    selectionner(lbDispo, posDispo);
    selectionner(lbAutorises, posAutorises);
    comptes_[static_cast<std::size_t>(onglet_)] = membres;
    for (int i = 0; i < 3; ++i) {
        const int n = comptes_[static_cast<std::size_t>(i)];
        tcTypes->setTabText(i, QString::fromUtf8(kNoms[i]) + (n > 0 ? QStringLiteral(" (%1)").arg(n) : QString()));
    }
    // The total over the three tabs decides, so a tab may be left empty as long as another one has
    // a member.
    btOk->setEnabled(comptes_[0] + comptes_[1] + comptes_[2] > 0);
}

// With tout, "every line" means every line shown in the source list: available lines hidden by the
// type filter keep their flag.
void TfrmDetailRestrictionSDA::Deplacer(bool versAutorises, bool tout) {
    QListWidget* source = versAutorises ? lbDispo : lbAutorises;
    auto& liste = Liste(onglet_);
    // The row in the widget is not the index in the vector, since members and filtered lines are
    // skipped there; the index stored on the item has to be used. The widget is left untouched
    // until remplir, so the rows do not shift during the loop.
    for (int i = 0; i < source->count(); ++i)
        if (tout || source->item(i)->isSelected())
            liste[static_cast<std::size_t>(source->item(i)->data(Qt::UserRole).toInt())].membre = versAutorises;
    remplir();
}

void TfrmDetailRestrictionSDA::Valider() {
    try {
        // The lists of all three tabs go together, with the sets read at opening in ids_ for the
        // comparison.
        dm_.EnregistrerRestrictions(userId_, etab_, ids_, listes_);
    } catch (const EEnregistrementModifie& e) {
        // Changed on another workstation since the dialog opened: nothing written, the dialog
        // stays open with what was chosen.
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return;
    } catch (...) {
        HandleApplicationError(std::current_exception());
    }
    accept();
}

int TfrmDetailRestrictionSDA::ShowCreateModal(TdmProfils& dm, Mode mode, int userId, const QString& etab,
                                              const QString& nom, QWidget* parent) {
    TfrmDetailRestrictionSDA d(dm, mode, userId, etab, nom, parent);
    // Only accept() gives mrOk; closing the window or cancelling gives mrCancel.
    return ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
}

// ---- cash-office authorisation ----

TfrmDetailAutorisationVavuv::TfrmDetailAutorisationVavuv(TdmProfils& dm, Mode mode, int userId, int setId,
                                                         const QString& etab, const QString& nom, QWidget* parent)
    : QDialog(parent), dm_(dm), userId_(userId), setId_(setId), etab_(etab) {
    setObjectName(QStringLiteral("frmDetailAutorisationVavuv"));
    setWindowTitle((mode == Creation ? QStringLiteral("Ajout d'une autorisation de régie pour l'utilisateur ")
                                     : QStringLiteral("Modification d'une autorisation de régie pour l'utilisateur ")) +
                   nom.trimmed());
    // The access as stored now, with what the save compares: a modification works on its current set.
    const int stocke = dm_.ChargerAutorisationVavuv(userId, etab);
    // The stored set replaces the setId given by the caller, which may have been read earlier. It
    // is settled before the list is loaded because the members are marked from it.
    if (mode == Modification) setId_ = stocke;
    regies_ = dm_.RemplirListeVavuv(setId_, etab);
    auto* gauche = new QGroupBox(QStringLiteral("Régies de l'établissement"), this);
    lbRegies = new QListWidget(gauche);
    (new QVBoxLayout(gauche))->addWidget(lbRegies);
    auto* droite = new QGroupBox(QStringLiteral("Régies autorisées"), this);
    lbAutorisees = new QListWidget(droite);
    (new QVBoxLayout(droite))->addWidget(lbAutorisees);
    for (QListWidget* l : {lbRegies, lbAutorisees}) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* milieu = new QHBoxLayout;
    milieu->addWidget(gauche, 1);
    milieu->addLayout(colonneFleches(this, btRetirer, btRetirerTout, btAutoriser, btAutoriserTout));
    milieu->addWidget(droite, 1);
    auto boutons = BoutonsDialogue(this, 24);
    btOk = boutons.ok;
    auto* l = new QVBoxLayout(this);
    l->addLayout(milieu, 1);
    l->addLayout(boutons.rangee);
    resize(620, 380);
    connect(btAutoriser, &QPushButton::clicked, this, guarded([this] { Deplacer(true, false); }));
    connect(btAutoriserTout, &QPushButton::clicked, this, guarded([this] { Deplacer(true, true); }));
    connect(btRetirer, &QPushButton::clicked, this, guarded([this] { Deplacer(false, false); }));
    connect(btRetirerTout, &QPushButton::clicked, this, guarded([this] { Deplacer(false, true); }));
    connect(btOk, &QPushButton::clicked, this, guarded([this] { Valider(); }));
    remplir();
}

// There is no filter here: each cash office is in exactly one of the two lists, which lets Valider
// read the members from the right-hand one.
void TfrmDetailAutorisationVavuv::remplir() {
    lbRegies->clear();
    lbAutorisees->clear();
    for (std::size_t i = 0; i < regies_.size(); ++i)
        (new QListWidgetItem(regies_[i].regisseur, regies_[i].membre ? lbAutorisees : lbRegies))
            ->setData(Qt::UserRole, static_cast<int>(i));
}

void TfrmDetailAutorisationVavuv::Deplacer(bool versAutorisees, bool tout) {
    QListWidget* source = versAutorisees ? lbRegies : lbAutorisees;
    for (int i = 0; i < source->count(); ++i)
        if (tout || source->item(i)->isSelected())
            regies_[static_cast<std::size_t>(source->item(i)->data(Qt::UserRole).toInt())].membre = versAutorisees;
    remplir();
}

// The empty case is refused here and not by greying btOk, as the other dialog does. The ids come
// from the elements behind the right-hand lines, so the widget has to be in step with regies_,
// which remplir ensures after each move.
void TfrmDetailAutorisationVavuv::Valider() {
    std::vector<int> autorisees;
    for (int i = 0; i < lbAutorisees->count(); ++i)
        autorisees.push_back(regies_[static_cast<std::size_t>(lbAutorisees->item(i)->data(Qt::UserRole).toInt())].id);
    if (autorisees.empty()) {
        MessageDlgQOR(QStringLiteral("Sélectionnez au moins une régie avant de valider."), mtWarning, mbOKOnly, 0);
        return;
    }
    try {
        dm_.EnregistrerAutorisation(userId_, etab_, setId_, autorisees);
    } catch (const EEnregistrementModifie& e) {
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return;
    } catch (...) {
        HandleApplicationError(std::current_exception());
        // Leaves before accept(), so the dialog stays open with its choice after the error has
        // been shown.
        return;
    }
    accept();
}

int TfrmDetailAutorisationVavuv::ShowCreateModal(TdmProfils& dm, Mode mode, int userId, int setId, const QString& etab,
                                                 const QString& nom, QWidget* parent) {
    TfrmDetailAutorisationVavuv d(dm, mode, userId, setId, etab, nom, parent);
    return ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
}

}  // namespace qor::torvane::rights
