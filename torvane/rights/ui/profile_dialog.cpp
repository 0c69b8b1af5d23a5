/*
 * Lets an administrator create, change or view a profile: its name, its special right and the menu
 * lines it allows. A tab chooses the module and a combo the category; the available lines on the
 * left and the allowed ones on the right are read again from the data module after each grant or
 * removal. Lines are written as soon as an arrow is clicked, while the name and the special right
 * wait for OK. The dialog neither commits nor rolls back: its caller does, according to the result
 * of ShowCreateModal.
 */
#include "torvane/rights/ui/profile_dialog.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <set>

#include "framework/message_dialog.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "platform/db/db_error.h"
#include "torvane/rights/profiles.h"
#include "torvane/rights/ui/dialogs_common.h"
#include "framework/ui/dialog_runner.h"

namespace qor::torvane::rights {

namespace {
constexpr int kAide = 21;
void avertir(const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); }
QPushButton* fleche(const QString& texte, const QString& bulle, QWidget* parent) {
    auto* b = new QPushButton(texte, parent);
    b->setToolTip(bulle);
    b->setFixedWidth(36);
    return b;
}
}  // namespace

TfrmDetailProfil::TfrmDetailProfil(TdmProfils& dm, Mode mode, int profilId, bool special, const QString& nom, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), profilId_(profilId) {
    setObjectName(QStringLiteral("frmDetailProfil"));
    setWindowTitle(mode == Creation       ? QStringLiteral("Ajout d'un profil d'accès à QOR")
                   : mode == Modification ? QStringLiteral("Modification du profil ") + nom.trimmed()
                                          : QStringLiteral("Visualisation du profil ") + nom.trimmed());
    auto* haut = new QHBoxLayout;
    haut->addWidget(new QLabel(QStringLiteral("Profil"), this));
    edNom = new QLineEdit(nom.trimmed(), this);
    TLimiteSaisie::Poser(edNom, dm_.LongueurNomProfil(), QStringLiteral("Le nom du profil"));
    haut->addWidget(edNom, 1);
    cbSpecial = new QCheckBox(QStringLiteral("Droit aux opérations particulières"), this);
    cbSpecial->setToolTip(QStringLiteral("Autorise les dépassements de crédits"));
    cbSpecial->setChecked(special);
    haut->addWidget(cbSpecial);
    if (mode == Modification) {
        // What is stored now, read with what the dialog's first write compares.
        bool stockeSpecial = special;
        // The stored name and flag replace the ones the caller passed, which come from a list that
        // may be older. An empty stored name leaves the caller's values in place.
        const QString stocke = dm_.ChargerProfil(profilId, stockeSpecial);
        if (!stocke.trimmed().isEmpty()) {
            edNom->setText(stocke.trimmed());
            cbSpecial->setChecked(stockeSpecial);
        }
    }

    auto* gbDispo = new QGroupBox(QStringLiteral("Lignes disponibles"), this);
    auto* gbFiltre = new QGroupBox(QStringLiteral("Filtrer par catégorie"), gbDispo);
    cbCategorie = new QComboBox(gbFiltre);
    (new QVBoxLayout(gbFiltre))->addWidget(cbCategorie);
    lbDispo = new QListWidget(gbDispo);
    lbDispo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* ld = new QVBoxLayout(gbDispo);
    ld->addWidget(gbFiltre);
    ld->addWidget(lbDispo, 1);

    auto* centre = new QVBoxLayout;
    centre->addStretch();
    centre->addWidget(new QLabel(QStringLiteral("Type d'accès"), this));
    cbTypeAcces = new QComboBox(this);
    cbTypeAcces->addItems({QStringLiteral("Consultation"), QStringLiteral("Mise à jour")});
    cbTypeAcces->setCurrentIndex(0);
    centre->addWidget(cbTypeAcces);
    btRetirer = fleche(QStringLiteral("<"), QStringLiteral("Suppression des lignes autorisées sélectionnées"), this);
    btRetirerTout = fleche(QStringLiteral("<<"), QStringLiteral("Suppression de toutes les lignes autorisées"), this);
    btAccorder = fleche(QStringLiteral(">"), QStringLiteral("Ajouts d'une autorisation aux lignes sélectionnées"), this);
    btAccorderTout = fleche(QStringLiteral(">>"), QStringLiteral("Ajout d'une autorisation à toutes les lignes autorisées"), this);
    for (QPushButton* b : {btRetirer, btRetirerTout, btAccorder, btAccorderTout}) centre->addWidget(b, 0, Qt::AlignHCenter);
    centre->addStretch();

    auto* gbAutorisees = new QGroupBox(QStringLiteral("Lignes autorisées"), this);
    grAutorisees = new QTableView(gbAutorisees);
    grAutorisees->setSelectionBehavior(QAbstractItemView::SelectRows);
    grAutorisees->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grAutorisees->verticalHeader()->hide();
    model_ = new DatasetTableModel(grAutorisees);
    // The model reads the data module's own dataset, which the dialog does not own; the destructor
    // detaches it again.
    model_->SetDataset(&dm_.tqLignesAutorisees);
    grAutorisees->setModel(model_);
    (new QVBoxLayout(gbAutorisees))->addWidget(grAutorisees);

    auto* milieu = new QHBoxLayout;
    milieu->addWidget(gbDispo, 1);
    milieu->addLayout(centre);
    milieu->addWidget(gbAutorisees, 1);

    tsModules = new QTabBar(this);
    auto boutons = BoutonsDialogue(this, kAide);
    btOk = boutons.ok;
    btAnnuler = boutons.annuler;
    auto* l = new QVBoxLayout(this);
    l->addLayout(haut);
    l->addLayout(milieu, 1);
    l->addWidget(tsModules);
    l->addLayout(boutons.rangee);
    resize(900, 520);

    // Viewing keeps the tabs, the category and both lists usable and disables what could write. OK
    // is hidden, so Cancel is the button left to close with and is renamed accordingly.
    if (mode == Visualisation) {
        btOk->hide();
        btAnnuler->setText(QStringLiteral("Fermer"));
        for (QWidget* w : std::initializer_list<QWidget*>{btRetirer, btRetirerTout, btAccorder, btAccorderTout, edNom,
                                                          cbSpecial, cbTypeAcces})
            w->setEnabled(false);
    }
    // The tabs are added before currentChanged is connected. Adding the first tab already makes it
    // current and emits the signal, which would load the lists while the tab has no module id yet;
    // the constructor's last line does the first load.
    for (const TObjComboID& m : dm_.RemplirListeModules()) tsModules->setTabData(tsModules->addTab(m.texte), m.id);
    connect(tsModules, &QTabBar::currentChanged, this, guarded([this](int i) { ChoisirModule(i); }));
    // This signal comes only from the user's choice, not from changes made in code, so refilling
    // the combo in ChoisirModule does not reload the lines at each step.
    connect(cbCategorie, &QComboBox::activated, this, guarded([this](int i) { ChoisirCategorie(i); }));
    connect(btAccorder, &QPushButton::clicked, this, guarded([this] { Accorder(false); }));
    connect(btAccorderTout, &QPushButton::clicked, this, guarded([this] { Accorder(true); }));
    connect(btRetirer, &QPushButton::clicked, this, guarded([this] { Retirer(false); }));
    connect(btRetirerTout, &QPushButton::clicked, this, guarded([this] { Retirer(true); }));
    connect(btOk, &QPushButton::clicked, this, guarded([this] { Valider(); }));
    ChoisirModule(tsModules->currentIndex());
}

// The dataset outlives the dialog, while the model is destroyed later, with the child widgets.
// Detaching it here leaves no link between the two.
TfrmDetailProfil::~TfrmDetailProfil() { model_->SetDataset(nullptr); }

// Returns -1 when there is no tab, since there is then no module id to read.
int TfrmDetailProfil::ModuleCourant() const {
    return tsModules->currentIndex() < 0 ? -1 : tsModules->tabData(tsModules->currentIndex()).toInt();
}

// Called both by the tab signal and directly. If the tab is not yet current, it only changes the
// tab and returns; the signal calls it again with the two indexes equal, so the lists are loaded
// once.
void TfrmDetailProfil::ChoisirModule(int index) {
    if (index != tsModules->currentIndex()) {
        tsModules->setCurrentIndex(index);  // the signal comes back here
        return;
    }
    cbCategorie->clear();
    for (const TObjComboID& c : dm_.RemplirComboCategorie(ModuleCourant())) cbCategorie->addItem(c.texte, c.id);
    // Selects the first category. If there is none the index stays at -1, and remplirDispo then
    // asks with category "-1".
    cbCategorie->setCurrentIndex(0);
    remplirDispo();
    remplirGrille();
}

// Reloads only the left list, because the category does not filter the allowed lines. Setting the
// index changes nothing after a user's choice, but makes the method usable from code.
void TfrmDetailProfil::ChoisirCategorie(int index) {
    cbCategorie->setCurrentIndex(index);
    remplirDispo();
}

void TfrmDetailProfil::remplirDispo() {
    lbDispo->clear();
    const QString categorie = cbCategorie->currentIndex() < 0 ? QStringLiteral("-1") : cbCategorie->currentData().toString();
    for (const TObjComboID& l : dm_.RemplirListeLignesDispo(profilId_, categorie, ModuleCourant())) {
        auto* item = new QListWidgetItem(l.texte, lbDispo);
        // The line id travels with the item, and Accorder reads it back from there.
        item->setData(Qt::UserRole, l.id);
    }
}

void TfrmDetailProfil::remplirGrille() {
    dm_.RemplirGrilleLignesAutorisees(profilId_, ModuleCourant());
    model_->Reset();
    // Column 0 holds the line id: hidden from the user, but Retirer needs it to know what to
    // delete.
    grAutorisees->setColumnHidden(0, true);
    model_->SetColumnTitle(1, QStringLiteral("Ligne de menu"));
    model_->SetColumnTitle(2, QStringLiteral("Type d'accès"));
    grAutorisees->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

// Grants the selected lines, or with tout all those listed, which means those of the current
// module and category and not every line of the profile. The position in the access combo is the
// level stored: 0 for "Consultation", 1 for "Mise à jour".
void TfrmDetailProfil::Accorder(bool tout) {
    if (cbTypeAcces->currentIndex() < 0) {
        avertir(QStringLiteral("Aucun type d'accès sélectionné."));
        return;
    }
    try {
        // The list is refilled only after the loop, so positions and selection stay valid while
        // lines are being added.
        for (int i = 0; i < lbDispo->count(); ++i) {
            QListWidgetItem* item = lbDispo->item(i);
            if (tout || item->isSelected())
                dm_.AjouterLigneProfil(profilId_, item->data(Qt::UserRole).toInt(), cbTypeAcces->currentIndex());
        }
    } catch (const EEnregistrementModifie& e) {
        // Changed on another workstation since the dialog opened: nothing written.
        avertir(e.Message());
        return;
    } catch (const db::DbDuplicateKey&) {
        // A name another profile has (already told): only the statement failed, the dialog's work
        // stands and the dialog stays open for another name.
        edNom->setFocus();
        edNom->selectAll();
        return;
    } catch (const std::exception&) {
        // Any other failure is told and logged, then the lists are read again, so that they show
        // the lines added before the failure.
        avertir(QStringLiteral("Impossible d'ajouter au profil toutes les lignes de menu sélectionnées."));
        dm_.Main().Log('E', QStringLiteral("TORVANE : Erreur à l'ajout au profil des lignes sélectionnées"),
                       QStringLiteral("TfrmDetailProfil.AjouterLigneProfil"));
    }
    remplirDispo();
    remplirGrille();
}

// With tout the whole current module is cleared in one call, whatever the selection; lines of the
// other modules stay.
void TfrmDetailProfil::Retirer(bool tout) {
    try {
        if (tout) {
            dm_.SupprimerLignesModuleProfil(profilId_, ModuleCourant());
        } else {
            // The ids are collected before the first deletion, so nothing is read from the grid
            // while rows are being removed.
            std::set<int> lignes;
            for (const QModelIndex& i : grAutorisees->selectionModel()->selectedRows())
                lignes.insert(model_->index(i.row(), 0).data().toInt());
            for (int ligne : lignes) dm_.SupprimerLigneProfil(profilId_, ligne);
        }
    } catch (const EEnregistrementModifie& e) {
        avertir(e.Message());
        return;
    } catch (const std::exception&) {
        avertir(tout ? QStringLiteral("Impossible de supprimer du profil toutes les lignes autorisées du module courant.")
                     : QStringLiteral("Impossible de supprimer du profil les lignes de menu sélectionnées."));
        dm_.Main().Log('E',
                       tout ? QStringLiteral("TORVANE : Erreur à la suppression du profil de toutes les lignes")
                            : QStringLiteral("TORVANE : Erreur à la suppression du profil des lignes sélectionnées"),
                       QStringLiteral("TfrmDetailProfil.SupprimerLigneProfil"));
    }
    remplirDispo();
    remplirGrille();
}

// Saves the name and the special right, the only values not written yet. It runs even when neither
// was edited, and the dialog is accepted only once the write has succeeded.
void TfrmDetailProfil::Valider() {
    // Blanks count as no name. The dialog stays open, and the lines already granted are kept.
    if (edNom->text().trimmed().isEmpty()) {
        avertir(QStringLiteral("Vous devez renseigner le nom du profil."));
        edNom->setFocus();
        return;
    }
    try {
        dm_.RenommerProfil(profilId_, edNom->text().trimmed(), cbSpecial->isChecked());
    } catch (const EEnregistrementModifie& e) {
        // The dialog stays open with what was typed; Cancel undoes its work, and opened again it
        // shows the other workstation's.
        avertir(e.Message());
        return;
    } catch (const std::exception&) {
        // Already told (a name in use): the caller undoes the whole dialog's work.
        reject();
        return;
    }
    accept();
}

// Returns mrOk or mrCancel, and the caller must keep or undo the work accordingly, within a
// transaction it opened before the call.
int TfrmDetailProfil::ShowCreateModal(TdmProfils& dm, Mode mode, int& profilId, bool special, const QString& nom,
                                      QWidget* parent) {
    // A new profile is added before the dialog opens, because its lines are stored under its id
    // from the first click. The caller receives that id even on Cancel, when the row still has to
    // be undone.
    if (mode == Creation) profilId = dm.AjouterProfil();
    TfrmDetailProfil d(dm, mode, profilId, special, nom, parent);
    return ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
}

}  // namespace qor::torvane::rights
