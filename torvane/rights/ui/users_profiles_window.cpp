/*
 * Shows users as tabs and, for the current one, the establishments still available beside those
 * already accessible, with the profile and restrictions of each access. Changes are written
 * through dm_ and the widgets are filled from it: RefreshData rebuilds the tabs, ChoisirUser
 * follows the tab, remplirPartieUser fills both lists and ChoisirAcces sets the menu of the
 * current access. A reload destroys the tabs, so the id to select again is kept in
 * userARetrouver_, and remplissage_ silences the tab signals meanwhile. Handlers read the current
 * user, profile and access back from the widgets.
 */
#include "torvane/rights/ui/users_profiles_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QVBoxLayout>
#include <set>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "platform/report/ui/preview_dialog.h"
#include "torvane/rights/profiles.h"
#include "torvane/rights/users_report.h"
#include "torvane/rights/ui/profile_dialog.h"
#include "torvane/rights/ui/restriction_dialogs.h"
#include "torvane/rights/ui/user_dialog.h"

namespace qor::torvane::rights {

namespace {

constexpr int kAide = 20;
// Columns of tqEtabAccessibles.
constexpr int kColEtab = 0, kColRestriction = 6, kColRegie = 7, kColPredefini = 8;

void avertir(const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); }
// Only Yes counts as consent: any other result of the box is taken as a refusal.
bool confirmer(const QString& t) { return MessageDlgQOR(t, mtWarning, {mbYes, mbNo}, 0) == mrYes; }
QString texte(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The action belongs to `parent`, which deletes it. ActionRAZ gets an empty hint; the six
// restriction actions have theirs copied into their data later, for activer.
QAction* action(QObject* parent, const QString& caption, const QString& hint) {
    auto* a = new QAction(caption, parent);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

// A greyed item of the accesses' menu says why in its tool tip and status tip; an enabled one gives
// its own hint (kept as the action's data).
void activer(QAction* a, bool enabled, const QString& raison) {
    a->setEnabled(enabled);
    // The hint comes from the data and not from the present tool tip, which may still hold the
    // reason of an earlier greying.
    const QString bulle = enabled ? a->data().toString() : raison;
    a->setToolTip(bulle);
    a->setStatusTip(bulle);
}

// What the administrator tells a new user (or one whose password was reset) to type at his next login.
QString texteMotDePasseInitial() {
    // Names the key where the initial password is defined, never the password itself. Shared by
    // Add and RAZMotDePasse so that both give the same instruction.
    return QStringLiteral("A sa prochaine connexion, il saisira le mot de passe initial des utilisateurs, défini par la "
                          "clé MOT_DE_PASSE_INITIAL du fichier secret de l'installation.");
}

QPushButton* fleche(const QString& t, const QString& bulle, QWidget* parent) {
    auto* b = new QPushButton(t, parent);
    b->setToolTip(bulle);
    b->setFixedWidth(40);
    return b;
}

}  // namespace

// The order of the steps counts here. dm_ must exist before the grid's model is given its dataset,
// the model must be set before the selection model is connected, and the hints must be copied into
// the actions' data before activer first replaces a tool tip. The signals are connected once
// cbSelection has its items, so filling it loads nothing; the first load is the explicit
// RefreshData at the end.
TfrmVisuProfils::TfrmVisuProfils(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuProfils"));
    setWindowTitle(QStringLiteral("Utilisateurs et Profils"));
    SetHelpContext(kAide);
    // Until this line dm_ is null, which dsGrilleVisuDataChange checks before it touches anything.
    dm_ = std::make_unique<TdmProfils>(*dmMain(), ContexteSession());

    ActionAjouter->setText(QStringLiteral("Ajouter un utilisateur..."));
    ActionAjouter->setToolTip(QStringLiteral("Ajouter un utilisateur"));
    ActionModifier->setText(QStringLiteral("Modifier un utilisateur..."));
    ActionModifier->setToolTip(QStringLiteral("Modifier un utilisateur"));
    ActionSupprimer->setText(QStringLiteral("Supprimer un utilisateur"));
    ActionSupprimer->setToolTip(QStringLiteral("Supprimer un utilisateur"));
    ActionImprimer->setText(QStringLiteral("Im&primer..."));
    ActionImprimer->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    ActionActualiser->setText(QStringLiteral("A&ctualiser"));
    ActionVisualiser->setVisible(false);
    ActionSeparateur1->setVisible(false);
    ActionRAZ = action(this, QStringLiteral("RAZ du mot de passe"), QString());
    ActionRAZ->setEnabled(false);

    MenuBar = findChild<QMenuBar*>(QStringLiteral("MainMenu"), Qt::FindDirectChildrenOnly);
    // The same action objects serve the window's menu and the context menu of the tabs, so
    // enabling or greying one is seen in both places.
    const QList<QAction*> actionsUser{ActionAjouter, ActionModifier, ActionRAZ, ActionSupprimer, ActionSeparateur2,
                                      ActionImprimer, ActionSeparateur3, ActionActualiser};
    MenuPropre(QStringLiteral("Utilisateurs et Profils"), actionsUser);

    // The selection: everybody, the users of one establishment, the holders of one profile.
    cbSelection->clear();
    // The position is the code of the selection: 0, 1 or 2 goes as it is to
    // RemplirValeursSelection and RemplirListeUsers, so reordering these items changes what is
    // queried. Adding them to an empty combo makes item 0 current.
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Un établissement"), QStringLiteral("Un profil")});
    cbSearch->setEditable(false);

    // The user part, in place of the template's grid.
    DBGrid_VisuListe->hide();
    gbProfil = new QGroupBox(QStringLiteral("Profil utilisateur"), listArea());
    auto* gauche = new QVBoxLayout;
    gauche->addWidget(new QLabel(QStringLiteral("Etablissements Dispo."), gbProfil));
    lbEtabDispos = new QListWidget(gbProfil);
    lbEtabDispos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gauche->addWidget(lbEtabDispos, 1);
    auto* centre = new QVBoxLayout;
    auto* gbProfils = new QGroupBox(QStringLiteral("Profils"), gbProfil);
    cbProfils = new QComboBox(gbProfils);
    cbProfils->setMinimumWidth(180);
    (new QVBoxLayout(gbProfils))->addWidget(cbProfils);
    centre->addWidget(gbProfils);
    btRetirer = fleche(QStringLiteral("<"), QStringLiteral("Suppression des accès sélectionnés"), gbProfil);
    btRetirerTout = fleche(QStringLiteral("<<"), QStringLiteral("Suppression de tous les accès"), gbProfil);
    btDonner = fleche(QStringLiteral(">"), QStringLiteral("Ajout d'un accès aux établissements sélectionnés"), gbProfil);
    btDonnerTout = fleche(QStringLiteral(">>"), QStringLiteral("Ajout d'un accès à tous les établissements"), gbProfil);
    for (QPushButton* b : {btRetirer, btRetirerTout, btDonner, btDonnerTout}) centre->addWidget(b, 0, Qt::AlignHCenter);
    centre->addStretch();
    auto* droite = new QVBoxLayout;
    droite->addWidget(new QLabel(QStringLiteral("Etablissements accessibles"), gbProfil));
    grEtabAccessibles = new QTableView(gbProfil);
    grEtabAccessibles->setSelectionBehavior(QAbstractItemView::SelectRows);
    grEtabAccessibles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grEtabAccessibles->verticalHeader()->hide();
    dsEtabAccessibles = new DatasetTableModel(grEtabAccessibles);
    // The model keeps working on a dataset owned by dm_, not by the grid; the destructor has to
    // detach it again.
    dsEtabAccessibles->SetDataset(&dm_->tqEtabAccessibles);
    grEtabAccessibles->setModel(dsEtabAccessibles);
    droite->addWidget(grEtabAccessibles, 1);
    auto* lp = new QHBoxLayout(gbProfil);
    lp->addLayout(gauche, 1);
    lp->addLayout(centre);
    lp->addLayout(droite, 2);
    // The static cast is unchecked: the template must give listArea() a box layout, and the window
    // itself too for the tab bar added below.
    static_cast<QBoxLayout*>(listArea()->layout())->addWidget(gbProfil, 1);

    tsUsers = new QTabBar(this);
    tsUsers->setExpanding(false);
    tsUsers->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With ActionsContextMenu the bar builds its menu from these actions without further code.
    tsUsers->addActions(actionsUser);
    static_cast<QBoxLayout*>(layout())->addWidget(tsUsers);

    ActionNouveauProfil = action(this, QStringLiteral("Créer un nouveau profil..."), QStringLiteral("Ajouter Profil"));
    ActionModifierProfil = action(this, QStringLiteral("Modifier le profil..."), QStringLiteral("Modifier Profil"));
    ActionSupprimerProfil = action(this, QStringLiteral("Supprimer le profil"), QStringLiteral("Supprimer Profil"));
    ActionVisualiserProfil = action(this, QStringLiteral("Visualiser le profil"), QStringLiteral("Visualiser Profil"));
    cbProfils->setContextMenuPolicy(Qt::ActionsContextMenu);
    cbProfils->addActions({ActionNouveauProfil, ActionModifierProfil, ActionSupprimerProfil, ActionVisualiserProfil});

    ActionAjouterRestriction = action(this, QStringLiteral("Ajouter une restriction..."),
                                      QStringLiteral("Ajouter restriction (services, domaines, activités)"));
    ActionModifierRestriction = action(this, QStringLiteral("Modifier la restriction..."),
                                       QStringLiteral("Modifier restriction (services, domaines, activités)"));
    ActionSupprimerRestriction = action(this, QStringLiteral("Supprimer la restriction"),
                                        QStringLiteral("Supprimer restriction (services, domaines, activités)"));
    ActionAjouterRegie = action(this, QStringLiteral("Ajouter une restriction de régie"),
                                QStringLiteral("Ajouter une autorisation de régie"));
    ActionModifierRegie = action(this, QStringLiteral("Modifier la restriction de régie"),
                                 QStringLiteral("Modifier l'autorisation de régie"));
    ActionSupprimerRegie = action(this, QStringLiteral("Supprimer la restriction de régie"),
                                  QStringLiteral("Supprimer l'autorisation de régie"));
    // Left out of the loop below, since a separator has no hint to keep.
    auto* separateur = new QAction(this);
    separateur->setSeparator(true);
    for (QAction* a : {ActionAjouterRestriction, ActionModifierRestriction, ActionSupprimerRestriction, ActionAjouterRegie,
                       ActionModifierRegie, ActionSupprimerRegie})
        a->setData(a->toolTip());
    grEtabAccessibles->addActions({ActionAjouterRestriction, ActionModifierRestriction, ActionSupprimerRestriction,
                                   separateur, ActionAjouterRegie, ActionModifierRegie, ActionSupprimerRegie});
    // The menu shows its items' tool tips: a greyed one tells why it cannot be chosen.
    grEtabAccessibles->setContextMenuPolicy(Qt::CustomContextMenu);
    // A menu made by hand, because a QMenu hides its items' tool tips unless told otherwise. It
    // takes no ownership of the actions, so destroying it on return leaves them alive. For a
    // scroll area such as the table the position is given in viewport coordinates, hence the
    // viewport's mapToGlobal.
    connect(grEtabAccessibles, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(grEtabAccessibles);
        menu.setToolTipsVisible(true);
        menu.addActions(grEtabAccessibles->actions());
        menu.exec(grEtabAccessibles->viewport()->mapToGlobal(pos));
    });

    // currentIndexChanged fires for changes made by code as well as by the user.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) { ChoisirSelection(i); }));
    // activated fires for the user's choice only, so the clear, addItem and setCurrentIndex of
    // ChoisirSelection do not each start a reload.
    connect(cbSearch, &QComboBox::activated, this, guarded([this](int i) { ChoisirValeur(i); }));
    // Removing and adding tabs moves the current index; without the flag the user part would be
    // queried again for intermediate tabs while RefreshData is still filling the bar.
    connect(tsUsers, &QTabBar::currentChanged, this, guarded([this](int i) {
                if (!remplissage_) ChoisirUser(i);
            }));
    // setModel installs a new selection model, so this connection is only valid after it;
    // replacing the grid's model later would lose it. With no current row, i.row() is -1, which
    // ChoisirAcces accepts.
    connect(grEtabAccessibles->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this](const QModelIndex& i) { ChoisirAcces(i.row()); }));
    connect(btDonner, &QPushButton::clicked, this, guarded([this] { DonnerAcces(false); }));
    connect(btDonnerTout, &QPushButton::clicked, this, guarded([this] { DonnerAcces(true); }));
    connect(btRetirer, &QPushButton::clicked, this, guarded([this] { RetirerAcces(false); }));
    connect(btRetirerTout, &QPushButton::clicked, this, guarded([this] { RetirerAcces(true); }));
    connect(ActionRAZ, &QAction::triggered, this, guarded([this] { RAZMotDePasse(); }));
    connect(ActionNouveauProfil, &QAction::triggered, this, guarded([this] { NouveauProfil(); }));
    connect(ActionModifierProfil, &QAction::triggered, this, guarded([this] { ModifierProfil(); }));
    connect(ActionSupprimerProfil, &QAction::triggered, this, guarded([this] { SupprimerProfil(); }));
    connect(ActionVisualiserProfil, &QAction::triggered, this, guarded([this] { VisualiserProfil(); }));
    connect(ActionAjouterRestriction, &QAction::triggered, this, guarded([this] { AjouterRestriction(); }));
    connect(ActionModifierRestriction, &QAction::triggered, this, guarded([this] { ModifierRestriction(); }));
    connect(ActionSupprimerRestriction, &QAction::triggered, this, guarded([this] { SupprimerRestriction(); }));
    connect(ActionAjouterRegie, &QAction::triggered, this, guarded([this] { AjouterRestrictionRegie(); }));
    connect(ActionModifierRegie, &QAction::triggered, this, guarded([this] { ModifierRestrictionRegie(); }));
    connect(ActionSupprimerRegie, &QAction::triggered, this, guarded([this] { SupprimerRestrictionRegie(); }));

    // A failure to read the profiles is logged and does not stop the window from opening: users
    // can still be listed, and DonnerAcces warns when no profile is selected.
    try {
        remplirProfils();
    } catch (const std::exception&) {
        LogWindowError(QStringLiteral("TORVANE : Erreur à la création du DataModule associé à VisuProfils"),
                       QStringLiteral("TfrmVisuProfils.FormCreate"));
    }
    // With no value in cbSearch, the first RefreshData passes "-1" as the value, along with
    // selection 0, everybody.
    cbSearch->clear();
    RefreshData();
}

// Members are destroyed before the QWidget base deletes its children. dm_ and its dataset thus go
// while the grid and its model still exist, so the model is detached first and cannot reach a dead
// dataset.
TfrmVisuProfils::~TfrmVisuProfils() { dsEtabAccessibles->SetDataset(nullptr); }

// Each tab carries its user's id as data. -1 means that there is no tab, and callers stop on a
// negative id.
int TfrmVisuProfils::UserCourant() const {
    const int i = tsUsers->currentIndex();
    return i < 0 ? -1 : tsUsers->tabData(i).toInt();
}

QString TfrmVisuProfils::etabCourant() const { return champAcces(QString()); }

// The argument is not used: the result is the establishment column of the current row, trimmed. An
// empty string stands for no current row, a closed dataset, or an index beyond the rows now
// loaded, so callers need only one test.
QString TfrmVisuProfils::champAcces(const QString&) const {
    const QModelIndex i = grEtabAccessibles->currentIndex();
    auto& q = dm_->tqEtabAccessibles;
    if (!i.isValid() || !q.Active() || i.row() >= q.RecordCount()) return {};
    return q.CellText(i.row(), kColEtab).trimmed();
}

// Each item holds its id in the default data role, then predefini in UserRole + 1 and special in
// UserRole + 2; profilChoisi reads them back by the same roles. The first profile ends up
// selected, or none if the list is empty, so a caller that wants to keep its choice must select it
// again afterwards.
void TfrmVisuProfils::remplirProfils() {
    cbProfils->clear();
    for (const TObjProfil& p : dm_->RemplirComboProfils()) {
        cbProfils->addItem(p.libelle, p.id);
        const int i = cbProfils->count() - 1;
        cbProfils->setItemData(i, p.predefini, Qt::UserRole + 1);
        cbProfils->setItemData(i, p.special, Qt::UserRole + 2);
    }
    cbProfils->setCurrentIndex(cbProfils->count() > 0 ? 0 : -1);
}

// Returns the id, or -1 with nothing selected; in that case the three outputs are left untouched,
// which is why callers initialise them.
int TfrmVisuProfils::profilChoisi(bool& predefini, bool& special, QString& nom) const {
    const int i = cbProfils->currentIndex();
    if (i < 0) return -1;
    predefini = cbProfils->itemData(i, Qt::UserRole + 1).toBool();
    special = cbProfils->itemData(i, Qt::UserRole + 2).toBool();
    nom = cbProfils->itemText(i);
    return cbProfils->itemData(i).toInt();
}

// Reloads the users for the present selection and chooses a tab: the one whose id is
// userARetrouver_, else the first, else none. With ids 4, 9 and 12 and userARetrouver_ at 9, cible
// becomes 1; if 9 is no longer listed it stays 0, and with no user it is -1. userARetrouver_ is
// not cleared here, so it also applies to later reloads until it is set again.
void TfrmVisuProfils::RefreshData() {
    TfrmModeleVisu::RefreshData();
    const QString valeur = cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString() : QStringLiteral("-1");
    // A combo without a current item is treated as selection 0, everybody.
    const auto users = dm_->RemplirListeUsers(cbSelection->currentIndex() < 0 ? 0 : cbSelection->currentIndex(), valeur);
    // From here to the reset below, currentChanged is ignored. An exception in between would skip
    // the reset, so the query is made before the flag is raised.
    remplissage_ = true;
    while (tsUsers->count() > 0) tsUsers->removeTab(tsUsers->count() - 1);
    int cible = users.empty() ? -1 : 0;
    for (const TObjComboID& u : users) {
        const int i = tsUsers->addTab(u.texte);
        tsUsers->setTabData(i, u.id.toInt());
        if (userARetrouver_ >= 0 && u.id.toInt() == userARetrouver_) cible = i;
    }
    tsUsers->setCurrentIndex(cible);
    remplissage_ = false;
    // The signal was silenced, so the user part is filled by hand, once. For -1 the bar is empty
    // and its index is -1 as well, which clears both lists.
    ChoisirUser(cible);
    lbEtabDispos->setFocus();
}

// Refills the values that go with the selection and starts from the first one. Also called
// directly after a profile was changed or deleted, because the third selection offers profiles as
// its values; the value chosen before is then replaced by the first.
void TfrmVisuProfils::ChoisirSelection(int index) {
    cbSearch->clear();
    for (const TObjComboID& v : dm_->RemplirValeursSelection(index)) cbSearch->addItem(v.texte, v.id);
    if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    // Everybody needs no value, so the second combo is shown for the other two selections only.
    cbSearch->setVisible(index > 0);
    // Must be read before RefreshData, which removes the tabs holding the ids.
    userARetrouver_ = UserCourant();
    RefreshData();
}

void TfrmVisuProfils::ChoisirValeur(int index) {
    // Changes nothing when the user made the choice, since the combo already stands on that item;
    // it matters for a direct call.
    cbSearch->setCurrentIndex(index);
    userARetrouver_ = UserCourant();
    RefreshData();
}

void TfrmVisuProfils::ChoisirUser(int index) {
    // Moving the tab emits currentChanged, whose handler calls this method again with the index
    // now current. Returning here avoids filling the user part twice.
    if (index != tsUsers->currentIndex()) {
        tsUsers->setCurrentIndex(index);
        return;
    }
    remplirPartieUser();
}

// Sets what is allowed from the form's mode and from what is current: changing or deleting a user
// needs read-write mode and at least one tab. It ends in ChoisirAcces so that the access menu
// follows the same mode. remplirPartieUser calls it after each load.
void TfrmVisuProfils::dsGrilleVisuDataChange() {
    if (!dm_) return;
    // The window offers no View.
    ActionVisualiser->setVisible(false);
    ActionSeparateur1->setVisible(false);
    const bool lectureEcriture = FormMode() == fmReadWrite;
    const bool users = tsUsers->count() > 0;
    ActionModifier->setEnabled(lectureEcriture && users);
    ActionRAZ->setEnabled(lectureEcriture && users);
    ActionSupprimer->setEnabled(lectureEcriture && users);
    for (QPushButton* b : {btRetirer, btRetirerTout, btDonner, btDonnerTout}) b->setEnabled(UserCourant() >= 0 && lectureEcriture);
    // -1 is the row for no current access: the six actions are then greyed with their reason.
    ChoisirAcces(grEtabAccessibles->currentIndex().isValid() ? grEtabAccessibles->currentIndex().row() : -1);
}

// Reloads all that depends on the current user; with user -1 the title loses the name and both
// lists are asked for that id. Called after a change of tab and after giving or removing accesses,
// including when the write failed, so the screen shows what dm_ returns and not what was
// attempted.
void TfrmVisuProfils::remplirPartieUser() {
    const int user = UserCourant();
    gbProfil->setTitle(user < 0 ? QStringLiteral("Profil utilisateur")
                                : QStringLiteral("Profil de l'utilisateur ") + tsUsers->tabText(tsUsers->currentIndex()).trimmed());
    lbEtabDispos->clear();
    lbEtabDispos->addItems(dm_->RemplirListeEtabDispos(user));
    dm_->RemplirGrilleEtabAccessibles(user);
    dsEtabAccessibles->Reset();
    // The titles and hidden columns are set after Reset, on the columns just loaded.
    dsEtabAccessibles->SetColumnTitle(0, QStringLiteral("Etablissement"));
    dsEtabAccessibles->SetColumnTitle(1, QStringLiteral("Profil"));
    dsEtabAccessibles->SetColumnTitle(2, QStringLiteral("      Restriction"));
    dsEtabAccessibles->SetColumnTitle(4, QStringLiteral("Rest. Régie"));
    // Hidden, not dropped: the restriction, régie and predefined columns (6, 7 and 8) are still
    // read from the dataset by ChoisirAcces and ModifierRestrictionRegie.
    for (int c = 5; c < dsEtabAccessibles->columnCount(); ++c) grEtabAccessibles->setColumnHidden(c, true);
    if (dm_->tqEtabAccessibles.Active() && dm_->tqEtabAccessibles.RecordCount() > 0)
        grEtabAccessibles->setCurrentIndex(dsEtabAccessibles->index(0, 0));
    // Needed even though selecting row 0 already triggers ChoisirAcces: with no access there is no
    // row to select, and the buttons depend on the user as well.
    dsGrilleVisuDataChange();
}

// Decides which of the six restriction actions are possible on this row, and gives the reason for
// the others. For a row whose profile flag is "N", with no restriction but a régie one, adding a
// restriction is enabled, modifying or deleting it is greyed, adding a régie restriction is greyed
// as already present, and modifying or deleting that one is enabled. The restriction handlers test
// these enabled states again, so the rules are kept here alone.
void TfrmVisuProfils::ChoisirAcces(int row) {
    auto& q = dm_->tqEtabAccessibles;
    const bool ligne = row >= 0 && q.Active() && row < q.RecordCount();
    if (!ligne || FormMode() != fmReadWrite) {
        // No row is the first reason given, even in a read-only window.
        const QString raison = !ligne ? QStringLiteral("Sélectionnez un établissement accessible.")
                                      : QStringLiteral("La fenêtre est ouverte en consultation.");
        for (QAction* a : {ActionAjouterRestriction, ActionModifierRestriction, ActionSupprimerRestriction,
                           ActionAjouterRegie, ActionModifierRegie, ActionSupprimerRegie})
            activer(a, false, raison);
        return;
    }
    // Making another row current comes back here through currentRowChanged; the test ends that
    // recursion, since the inner call finds the row already current.
    if (grEtabAccessibles->currentIndex().row() != row) grEtabAccessibles->setCurrentIndex(dsEtabAccessibles->index(row, 0));
    // A non-null value in the column is what tells that the restriction exists; its content is not
    // examined.
    const bool restriction = !q.CellIsNull(row, kColRestriction);
    const bool regie = !q.CellIsNull(row, kColRegie);
    // Only the text "N" makes a profile open to restrictions: an empty or unexpected value counts
    // as predefined, and adding is refused.
    const bool predefini = q.CellText(row, kColPredefini).trimmed() != QLatin1String("N");
    const QString profilPredefini =
        QStringLiteral("Le profil de cet accès est prédéfini : il ne prend pas de restriction.");
    const QString sansRestriction = QStringLiteral("Cet accès n'a pas de restriction.");
    const QString sansRegie = QStringLiteral("Cet accès n'a pas de restriction de régie.");
    activer(ActionAjouterRestriction, !restriction && !predefini,
            predefini ? profilPredefini : QStringLiteral("Cet accès a déjà une restriction : modifiez-la ou supprimez-la."));
    // Modify and delete depend on the restriction alone, so one already present on a predefined
    // profile can still be changed or removed.
    activer(ActionModifierRestriction, restriction, sansRestriction);
    activer(ActionSupprimerRestriction, restriction, sansRestriction);
    // The establishment is looked up last, so dm_ is asked only when the two cheaper tests have
    // left the question open.
    const bool regies = !regie && !predefini && dm_->EtablissementARegies(q.CellText(row, kColEtab).trimmed());
    // The reasons follow the order of the tests in `regies`: if the action is greyed while the
    // profile is not predefined and no régie restriction exists, only the lack of a régie remains.
    activer(ActionAjouterRegie, regies,
            predefini ? profilPredefini
            : regie   ? QStringLiteral("Cet accès a déjà une restriction de régie : modifiez-la ou supprimez-la.")
                      : QStringLiteral("L'établissement n'a pas de régie."));
    activer(ActionModifierRegie, regie, sansRegie);
    activer(ActionSupprimerRegie, regie, sansRegie);
}

// Runs `travail` through EnTransaction and turns an exception into a log entry with its text, a
// general warning to the user and the result false. The callers below ignore the result, because
// they reload the lists in either case.
bool TfrmVisuProfils::transaction(const std::function<void()>& travail, const QString& message, const QString& logTexte) {
    try {
        dm_->EnTransaction([&] {
            travail();
            return true;
        });
        return true;
    } catch (const std::exception& e) {
        dm_->Main().Log('E', logTexte, texte(e));
        avertir(message);
        return false;
    }
}

// ---- accesses ----

void TfrmVisuProfils::DonnerAcces(bool tous) {
    // `tous` takes the whole list of available establishments, otherwise only the selected items.
    // The same profile, the one current in the combo, is given to all of them.
    const int user = UserCourant();
    if (user < 0) return;
    bool predefini = false, special = false;
    QString nom;
    const int profil = profilChoisi(predefini, special, nom);
    if (profil < 0) {
        avertir(QStringLiteral("Aucun profil sélectionné."));
        return;
    }
    QStringList etabs;
    for (int i = 0; i < lbEtabDispos->count(); ++i)
        if (tous || lbEtabDispos->item(i)->isSelected()) etabs << lbEtabDispos->item(i)->text();
    // All the additions share one transaction and one warning. With nothing selected the loop does
    // nothing and the lists are simply reloaded.
    transaction([&] {
        for (const QString& e : etabs) dm_->AjouterAccesEtab(user, e, profil);
    },
                QStringLiteral("Impossible de donner l'accès aux établissements sélectionnés."),
                QStringLiteral("TORVANE : Erreur à l'ajout d'accès aux établissements sélectionnés"));
    remplirPartieUser();
}

void TfrmVisuProfils::RetirerAcces(bool tous) {
    const int user = UserCourant();
    if (user < 0) return;
    // The names are copied out of the dataset before anything is deleted, as row numbers would
    // mean nothing after a reload. The set keeps each one once: two selected rows for the same
    // establishment lead to a single deletion.
    std::set<QString> etabs;
    if (!tous)
        for (const QModelIndex& i : grEtabAccessibles->selectionModel()->selectedRows())
            etabs.insert(dm_->tqEtabAccessibles.CellText(i.row(), kColEtab).trimmed());
    // Without an establishment, SupprimerAccesEtab is called for the user as a whole, so the
    // grid's selection plays no part.
    if (tous)
        transaction([&] { dm_->SupprimerAccesEtab(user); }, QStringLiteral("Impossible de supprimer tous les accès de l'utilisateur."),
                    QStringLiteral("TORVANE : Erreur à la suppression de tous les accès de l'utilisateur"));
    else
        transaction([&] {
            for (const QString& e : etabs) dm_->SupprimerAccesEtab(user, e);
        },
                    QStringLiteral("Impossible de supprimer les accès aux établissements sélectionnés."),
                    QStringLiteral("TORVANE : Erreur à la suppression des accès aux établissements sélectionnés"));
    remplirPartieUser();
}

// ---- users ----

void TfrmVisuProfils::Add() {
    QString nom;
    // Set by the lambda below, which captures it by reference and runs while ShowCreateModal is
    // still on the stack.
    int id = -1;
    // OK saves while the dialog is open: a refusal is told and the dialog keeps what was typed.
    const auto enregistrer = [&](const QString& saisi) {
        // The duplicate name is handled before the general case, to get its own message. Each
        // failure returns false, which makes the dialog stay open; another click on OK then starts
        // a new transaction.
        try {
            dm_->EnTransaction([&] {
                id = dm_->AjouterUser(saisi);
                return true;
            });
        } catch (const EDBKeyViolation&) {
            avertir(QStringLiteral("Le nom d'utilisateur que vous avez saisi existe déjà."));
            return false;
        } catch (const std::exception& e) {
            dm_->Main().Log('I', QStringLiteral("TORVANE : Erreur à la création d'un nouvel utilisateur : ") + texte(e),
                            QStringLiteral("TfrmVisuProfils.Add"));
            HandleApplicationError(std::current_exception());
            return false;
        }
        return true;
    };
    if (TfrmDetailUser::ShowCreateModal(TfrmDetailUser::Creation, QStringLiteral("Création d'un nouvel utilisateur"), nom,
                                        dm_->LongueurNomUser(), enregistrer, this) != mrOk)
        return;
    // The new user's tab is selected if the present selection lists him; otherwise RefreshData
    // falls back to the first tab.
    userARetrouver_ = id;
    RefreshData();
    MessageDlgQOR(QStringLiteral("L'utilisateur ") + nom.trimmed() + QStringLiteral(" a été créé.\r") +
                      texteMotDePasseInitial(),
                  mtInformation, mbOKOnly, 0);
}

void TfrmVisuProfils::Modify() {
    const int user = UserCourant();
    if (user < 0) return;
    // The name as stored now, with what the save compares.
    QString nom = dm_->ChargerUser(user);
    // The tab's text serves when dm_ returns no name, so the dialog does not open empty.
    if (nom.isEmpty()) nom = tsUsers->tabText(tsUsers->currentIndex());
    // OK saves while the dialog is open: a refusal is told and the dialog keeps what was typed.
    const auto enregistrer = [&](const QString& saisi) {
        try {
            // `user` was read before the dialog opened, so the rename applies to that id whatever
            // was typed.
            dm_->EnTransaction([&] {
                dm_->ModifierUser(user, saisi);
                return true;
            });
        } catch (const EDBKeyViolation&) {
            avertir(QStringLiteral("Le nom d'utilisateur que vous avez saisi existe déjà."));
            return false;
        } catch (const EEnregistrementModifie& e) {
            // Renamed or deleted on another workstation meanwhile: nothing written.
            avertir(e.Message());
            return false;
        } catch (const std::exception& e) {
            dm_->Main().Log('I', QStringLiteral("TORVANE : Erreur à la modification d'un utilisateur : ") + texte(e),
                            QStringLiteral("TfrmVisuProfils.Modify"));
            HandleApplicationError(std::current_exception());
            return false;
        }
        return true;
    };
    if (TfrmDetailUser::ShowCreateModal(TfrmDetailUser::Modification, QStringLiteral("Modification de l'utilisateur"), nom,
                                        dm_->LongueurNomUser(), enregistrer, this) != mrOk)
        return;
    // The search goes by id, so the tab is found again under its new name and wherever the new
    // order puts it.
    userARetrouver_ = user;
    RefreshData();
}

void TfrmVisuProfils::Delete() {
    const int user = UserCourant();
    if (user < 0) return;
    const int i = tsUsers->currentIndex();
    if (!confirmer(QStringLiteral("Etes-vous sûr de vouloir supprimer l'utilisateur ") + tsUsers->tabText(i) +
                   QStringLiteral(" ?")))
        return;
    // The neighbour is chosen before the deletion, while the tabs still hold the ids: the one to
    // the left, or for the first tab the one to its right. With ids 4, 9 and 12, deleting 9 leads
    // to 4 and deleting 4 leads to 9; a lone user gives -1, which matches no tab.
    const int voisin = i > 0 ? tsUsers->tabData(i - 1).toInt() : tsUsers->count() > 1 ? tsUsers->tabData(1).toInt() : -1;
    try {
        dm_->EnTransaction([&] {
            dm_->SupprimerUser(user);
            return true;
        });
    } catch (const std::exception& e) {
        dm_->Main().Log('I', QStringLiteral("TORVANE : Erreur à la suppression d'un utilisateur : ") + texte(e),
                        QStringLiteral("TfrmVisuProfils.Delete"));
        avertir(QStringLiteral("Impossible de supprimer cet utilisateur."));
        // A failed deletion leaves the tabs and userARetrouver_ as they were.
        return;
    }
    userARetrouver_ = voisin;
    RefreshData();
}

void TfrmVisuProfils::RAZMotDePasse() {
    const int user = UserCourant();
    if (user < 0) return;
    if (!confirmer(QStringLiteral("Etes-vous sûr de vouloir réinitialiser le mot de passe de l'utilisateur ") +
                   tsUsers->tabText(tsUsers->currentIndex()) + QStringLiteral(" ?")))
        return;
    try {
        // No reload follows: the tabs and lists show nothing about passwords. The message comes
        // after EnTransaction has returned, so an exception goes to the handler below without
        // announcing a reset.
        dm_->EnTransaction([&] {
            dm_->RAZPassword(user);
            return true;
        });
        MessageDlgQOR(QStringLiteral("Le mot de passe de l'utilisateur ") + tsUsers->tabText(tsUsers->currentIndex()) +
                          QStringLiteral(" a été réinitialisé.\r") + texteMotDePasseInitial(),
                      mtInformation, mbOKOnly, 0);
    } catch (const std::exception& e) {
        dm_->Main().Log('I', QStringLiteral("TORVANE : Erreur à la réinitialisation du mot de passe d'un utilisateur : ") + texte(e),
                        QStringLiteral("TfrmVisuProfils.RAZMotDePasse"));
        avertir(QStringLiteral("Impossible de réinitialiser le mot de passe de cet utilisateur."));
    }
}

// ---- profiles ----

void TfrmVisuProfils::profilDansTransaction(int mode) {
    // Shared by creation and modification. The dialog runs inside the function given to
    // EnTransaction, so the transaction lasts as long as the dialog is open. `mode` travels as an
    // int and is cast back for the dialog. A creation starts from profile -1 and an empty name
    // instead of the combo's current profile.
    bool predefini = false, special = false;
    QString nom;
    int profil = mode == TfrmDetailProfil::Creation ? -1 : profilChoisi(predefini, special, nom);
    if (mode == TfrmDetailProfil::Creation) {
        nom.clear();
        special = false;
    }
    bool valide = false;
    try {
        // The inner function returns false when the dialog ends other than by mrOk, and `valide`
        // receives EnTransaction's result. It stays false after an exception, so the window is
        // then not reloaded.
        valide = dm_->EnTransaction([&] {
            if (TfrmDetailProfil::ShowCreateModal(*dm_, static_cast<TfrmDetailProfil::Mode>(mode), profil, special, nom,
                                                  this) != mrOk)
                return false;
            remplirProfils();
            cbProfils->setCurrentIndex(cbProfils->findData(QString::number(profil)));
            return true;
        });
    } catch (...) {
        HandleApplicationError(std::current_exception());
    }
    // Done again outside the transaction, for every outcome: after a cancel or a failure the combo
    // must also match what is stored now.
    remplirProfils();
    const int i = cbProfils->findData(QString::number(profil));
    // An id that is not found, such as -1, leaves the first profile selected by remplirProfils.
    if (i >= 0) cbProfils->setCurrentIndex(i);
    if (valide) {
        userARetrouver_ = UserCourant();
        // Reloads through the selection and not only the users, since profile names appear both in
        // the accesses and among the values of the third selection.
        ChoisirSelection(cbSelection->currentIndex());
    }
}

void TfrmVisuProfils::NouveauProfil() { profilDansTransaction(TfrmDetailProfil::Creation); }

void TfrmVisuProfils::ModifierProfil() {
    bool predefini = false, special = false;
    QString nom;
    // Tested before opening anything: a predefined profile may be viewed but not modified.
    if (profilChoisi(predefini, special, nom) < 0) return;
    if (predefini) {
        avertir(QStringLiteral("Impossible de modifier un profil prédéfini"));
        return;
    }
    profilDansTransaction(TfrmDetailProfil::Modification);
}

void TfrmVisuProfils::VisualiserProfil() {
    bool predefini = false, special = false;
    QString nom;
    // No transaction and no test of `predefini`, as this mode is for looking only; nothing is
    // reloaded afterwards.
    int profil = profilChoisi(predefini, special, nom);
    if (profil < 0) return;
    try {
        TfrmDetailProfil::ShowCreateModal(*dm_, TfrmDetailProfil::Visualisation, profil, special, nom, this);
    } catch (const std::exception&) {
        // Only a view: nothing to undo.
    }
}

void TfrmVisuProfils::SupprimerProfil() {
    bool predefini = false, special = false;
    QString nom;
    const int profil = profilChoisi(predefini, special, nom);
    if (profil < 0) return;
    if (!confirmer(QStringLiteral("Etes-vous sûr de vouloir supprimer le profil ") + nom + QStringLiteral(" ?"))) return;
    if (predefini) {
        avertir(QStringLiteral("Impossible de supprimer un profil prédéfini"));
        return;
    }
    try {
        dm_->EnTransaction([&] {
            dm_->SupprimerProfil(profil);
            return true;
        });
    } catch (const std::exception& e) {
        dm_->Main().Log('I', QStringLiteral("TORVANE : Erreur à la suppression d'un profil : ") + texte(e),
                        QStringLiteral("TfrmVisuProfils.SupprimerProfil"));
        // The same text serves for any exception, a profile still in use being only the likely
        // cause; the precise error is in the log.
        avertir(QStringLiteral("Impossible de supprimer ce profil. Vérifiez qu'il n'est pas déjà utilisé."));
        return;
    }
    remplirProfils();
    // The deleted profile may have been the value filtered on, so the values are rebuilt too,
    // while the user on screen is kept if still listed.
    userARetrouver_ = UserCourant();
    ChoisirSelection(cbSelection->currentIndex());
}

// ---- restrictions of the current access ----

void TfrmVisuProfils::AjouterRestriction() {
    // The current access is identified by the user and the establishment. The enabled state holds
    // the rules worked out by ChoisirAcces, so this test also covers a call that does not come
    // from the menu. AjouterRestriction and the five methods after it begin the same way.
    const QString etab = etabCourant();
    if (etab.isEmpty() || !ActionAjouterRestriction->isEnabled()) return;
    // Stored before the dialog, ready for the reload; after a cancel it merely names the user
    // already shown.
    userARetrouver_ = UserCourant();
    if (TfrmDetailRestrictionSDA::ShowCreateModal(*dm_, TfrmDetailRestrictionSDA::Creation, UserCourant(), etab,
                                                  tsUsers->tabText(tsUsers->currentIndex()), this) == mrOk)
        RefreshData();
}

void TfrmVisuProfils::ModifierRestriction() {
    // Differs from the addition only in the dialog's mode and in the action tested, which is
    // enabled when the restriction exists.
    const QString etab = etabCourant();
    if (etab.isEmpty() || !ActionModifierRestriction->isEnabled()) return;
    userARetrouver_ = UserCourant();
    if (TfrmDetailRestrictionSDA::ShowCreateModal(*dm_, TfrmDetailRestrictionSDA::Modification, UserCourant(), etab,
                                                  tsUsers->tabText(tsUsers->currentIndex()), this) == mrOk)
        RefreshData();
}

void TfrmVisuProfils::SupprimerRestriction() {
    const QString etab = etabCourant();
    if (etab.isEmpty() || !ActionSupprimerRestriction->isEnabled()) return;
    if (!confirmer(QStringLiteral("Etes-vous sûr de vouloir supprimer cette restriction ?"))) return;
    // The id is taken once, so the deletion and the tab to find again concern the same user.
    const int user = UserCourant();
    userARetrouver_ = user;
    try {
        dm_->EnTransaction([&] {
            dm_->SupprimerRestrictions(user, etab);
            return true;
        });
    } catch (const std::exception& e) {
        dm_->Main().Log('I', QStringLiteral("TORVANE : Erreur à la suppression d'une restriction sur les chapitres : ") + texte(e),
                        QStringLiteral("TfrmVisuProfils.SupprimerRestriction"));
        avertir(QStringLiteral("Impossible de supprimer cette restriction."));
        // Nothing is reloaded after a failure: the grid keeps its rows and its current access.
        return;
    }
    RefreshData();
}

void TfrmVisuProfils::AjouterRestrictionRegie() {
    const QString etab = etabCourant();
    if (etab.isEmpty() || !ActionAjouterRegie->isEnabled()) return;
    userARetrouver_ = UserCourant();
    // -1 takes the place of the set number, since this access has no régie restriction yet; the
    // modification passes the one stored in the row.
    if (TfrmDetailAutorisationVavuv::ShowCreateModal(*dm_, TfrmDetailAutorisationVavuv::Creation, UserCourant(), -1, etab,
                                                     tsUsers->tabText(tsUsers->currentIndex()), this) == mrOk)
        RefreshData();
}

void TfrmVisuProfils::ModifierRestrictionRegie() {
    const QString etab = etabCourant();
    const QModelIndex i = grEtabAccessibles->currentIndex();
    if (etab.isEmpty() || !i.isValid() || !ActionModifierRegie->isEnabled()) return;
    userARetrouver_ = UserCourant();
    // Read from the hidden régie column of the current row. The action is enabled only when that
    // cell is not null, so there is a value to convert.
    const int set = dm_->tqEtabAccessibles.CellText(i.row(), kColRegie).toInt();
    if (TfrmDetailAutorisationVavuv::ShowCreateModal(*dm_, TfrmDetailAutorisationVavuv::Modification, UserCourant(), set,
                                                     etab, tsUsers->tabText(tsUsers->currentIndex()), this) == mrOk)
        RefreshData();
}

void TfrmVisuProfils::SupprimerRestrictionRegie() {
    const QString etab = etabCourant();
    if (etab.isEmpty() || !ActionSupprimerRegie->isEnabled()) return;
    if (!confirmer(QStringLiteral("Etes-vous sûr de vouloir supprimer cette restriction de régie ?"))) return;
    const int user = UserCourant();
    userARetrouver_ = user;
    try {
        dm_->EnTransaction([&] {
            // Deletes by user and establishment, without the set number that the modification
            // needs.
            dm_->SupprimerRestrictionVavuv(user, etab);
            return true;
        });
    } catch (const std::exception& e) {
        dm_->Main().Log('I', QStringLiteral("TORVANE : Erreur à la suppression d'une restriction sur les régies : ") + texte(e),
                        QStringLiteral("TfrmVisuProfils.SupprimerRestrictionRegie"));
        avertir(QStringLiteral("Impossible de supprimer cette restriction."));
        return;
    }
    RefreshData();
}

// ---- the users report ----

void TfrmVisuProfils::Print() {
    // Closes both datasets on every way out: normal end, empty list or exception. It is declared
    // before the try block, so the report, which is built on these datasets, is destroyed before
    // they are closed.
    struct Fermeture {
        TdmProfils& dm;
        ~Fermeture() {
            dm.tqEditionListeUsers.Close();
            dm.tqEditionListeUsers2.Close();
        }
    } fermeture{*dm_};
    try {
        // Comes before the two Open calls, which read what is prepared here.
        dm_->PreparerEditionUtilisateurs();
        const QString exercice = QStringLiteral("Exercice ") + QString::number(dm_->AnneeExercice());
        dm_->tqEditionListeUsers.Open();
        // An empty list ends here with a warning, and the second dataset is then not opened.
        if (dm_->tqEditionListeUsers.IsEmpty()) {
            avertir(QStringLiteral("Aucune valeur à imprimer !"));
            return;
        }
        dm_->tqEditionListeUsers2.Open();
        // The report receives both open datasets and the heading made above, for example "Exercice
        // 2024" for the year 2024. They must stay open until preview returns.
        auto etat = CreerEtatUtilisateurs(dm_->tqEditionListeUsers, dm_->tqEditionListeUsers2, exercice);
        report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        dm_->Main().Log('I', QStringLiteral("TORVANE : Erreur lors de l'édition de la liste des profils : ") + texte(e),
                        QStringLiteral("TfrmVisuProfils.Print"));
        avertir(QStringLiteral("Impossible d'éditer la liste des profils."));
    }
}

// Ties the action's name to this window. The form mode handed to the opener is not used: the
// window is opened in fmReadWrite, with the caption taken from the action's definition.
void RegisterRightsWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionGestionProfils"), [](const ActionDef& action, TFormMode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuProfils>(action.windowCaption, fmReadWrite, voSelectionner);
    });
}

}  // namespace qor::torvane::rights
