/*
 * Lists the expenses waiting to be sent, one tab for each kind, and lets the user view, correct,
 * delete or print them. The list window keeps its rows in lignes_, in the same order as the grid,
 * and finds an entry again after a reading by its ecritureId. Opening an entry goes through
 * parcourir, which runs one detail dialog per entry and moves on as long as the dialog ends with
 * kSuivant. The dialog checks the input, then saves it with the imprint taken when it opened, and
 * stays open if either step fails.
 */
#include "ledrin/budget_exchange/ui/dao_waiting_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/dao/dao_lists_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

namespace {
// A dialog result of its own, apart from QDialog's Rejected (0) and Accepted (1), so that
// parcourir can tell a save that moves on from one that stops.
constexpr int kSuivant = 8;
}

// ---- the detail dialog ----

TfrmDetailDAOenAttente::TfrmDetailDAOenAttente(TdmDAOenAttente& dm, const TDAOenAttente& dao, int mode, QWidget* parent)
    : QDialog(parent), dm_(dm), dao_(dao) {
    setWindowTitle(mode == 1 ? QStringLiteral("Modification d'une dépense avant ordonnancement")
                             : QStringLiteral("Visualisation d'une dépense avant ordonnancement"));
    // What the dialog shows is what its save compares: read again now, the list may be old.
    dm_.Recharger(dao_, empreinte_);
    auto* form = new QFormLayout;
    const bool menue = dao_.type == QLatin1String("M");
    form->addRow(QStringLiteral("Type de dépense"), new QLabel(menue ? QStringLiteral("MENUE") : QStringLiteral("DIVERSE"), this));
    form->addRow(QStringLiteral("Date de validation"), new QLabel(dao_.dateValidation.toString(QStringLiteral("dd/MM/yyyy")), this));
    form->addRow(QStringLiteral("Montant"), new QLabel(MontantToStr(dao_.credit), this));
    form->addRow(QStringLiteral("Compte de paiement"),
                 new QLabel(dao_.numComptePaiement + QStringLiteral(" - ") + dao_.libComptePaiement, this));
    edNature = new QLineEdit(dao_.nature, this);
    edNature->setMaxLength(30);
    cbService = new QComboBox(this);
    BrancherRechercheCombo(cbService);
    // Service codes are capitals: letters typed come in as capitals, before the search sees them.
    cbService->lineEdit()->installEventFilter(this);
    cbCompte = new QComboBox(this);
    BrancherRechercheCombo(cbCompte);
    // Made for a petty expense too, though hidden then, because ValiderSaisie reads its text
    // whatever the kind.
    edCommentaire = new QLineEdit(dao_.commentaire, this);
    edCommentaire->setMaxLength(40);
    form->addRow(QStringLiteral("Nature"), edNature);
    form->addRow(QStringLiteral("Service"), cbService);
    form->addRow(QStringLiteral("Compte par nature"), cbCompte);
    form->addRow(QStringLiteral("Commentaire"), edCommentaire);
    // A petty expense carries no comment.
    edCommentaire->setVisible(!menue);
    // labelForField finds the label only once the row is in the form, so this has to follow
    // addRow.
    form->labelForField(edCommentaire)->setVisible(!menue);

    // Item i of the combo box is services_[i], and serviceChoisi relies on it: the items must not
    // be sorted or filtered apart from the vector.
    services_ = dm_.ChargerServices();
    for (const TServiceDAO& s : services_) cbService->addItem(s.code + QStringLiteral(" - ") + s.libelle);
    // The first item added became current by itself; without this, an entry with no service would
    // show the first one of the list.
    cbService->setCurrentIndex(-1);
    for (std::size_t i = 0; i < services_.size(); ++i)
        if (services_[i].serviceId == dao_.service) cbService->setCurrentIndex(static_cast<int>(i));
    // A service that is not in the list shows by its code alone. That text matches no item, so
    // ControlerSaisie refuses it until the user picks a listed service or empties the field.
    if (cbService->currentIndex() < 0) cbService->setEditText(dao_.service == -1 ? QString() : dao_.serviceCode);
    // Needs the service's text, so it runs after the service is set; the entry's account is then
    // looked up in the list it loads.
    chargerComptes();
    for (std::size_t i = 0; i < comptes_.size(); ++i)
        if (comptes_[i].compteId == dao_.compteCgId) cbCompte->setCurrentIndex(static_cast<int>(i));
    // The account is emptied first because chargerComptes keeps the text it finds and would bring
    // back the one typed for the previous service. Connected only now, so that filling the combo
    // box above does not load the accounts an extra time.
    connect(cbService, &QComboBox::currentIndexChanged, this, [this](int) {
        cbCompte->setEditText(QString());
        chargerComptes();
    });

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btSuivant = new QPushButton(QStringLiteral("Suivant"), this);
    btSuivant->setDefault(true);
    btAnnuler = new QPushButton(mode == 1 ? QStringLiteral("Annuler") : QStringLiteral("Fermer"), this);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    for (QPushButton* b : {btOK, btSuivant, btAnnuler}) boutons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(boutons);
    // With both saving buttons hidden, the user can only close the dialog by rejecting it, so
    // parcourir stops after one entry.
    if (mode != 1) {
        for (QWidget* w : {static_cast<QWidget*>(edNature), static_cast<QWidget*>(cbService),
                           static_cast<QWidget*>(cbCompte), static_cast<QWidget*>(edCommentaire)})
            w->setEnabled(false);
        btOK->hide();
        btSuivant->hide();
    }
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { btSuivantClick(); }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // F1: the help page of a miscellaneous expense, or of a petty one.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            guarded([menue] { ShowHelpContext(menue ? 612 : 611); }));
}

bool TfrmDetailDAOenAttente::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cbService->lineEdit() && e->type() == QEvent::KeyPress) {
        auto* touche = static_cast<QKeyEvent*>(e);
        const QString texte = touche->text();
        // A typed "a" is sent again as "A", and that second event passes through because it equals
        // its own capital; without this test the filter would call itself without end. Returning
        // true stops the first event, so only one letter goes in.
        if (texte.size() == 1 && texte != texte.toUpper()) {
            QKeyEvent majuscule(QEvent::KeyPress, touche->key(), touche->modifiers(), texte.toUpper(),
                                touche->isAutoRepeat(), static_cast<quint16>(touche->count()));
            QCoreApplication::sendEvent(watched, &majuscule);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Loads the accounts of the service shown, keeps comptes_ in step with the items, and leaves the
// account's text as it was. The text is set aside first because clear() and the change to index -1
// erase it.
void TfrmDetailDAOenAttente::chargerComptes() {
    const QString texte = cbCompte->currentText();
    comptes_ = dm_.ChargerComptes(cbService->currentText());
    const QSignalBlocker bloque(cbCompte);
    cbCompte->clear();
    for (const TCompteDAO& c : comptes_) cbCompte->addItem(c.numero + QStringLiteral(" - ") + c.libelle);
    cbCompte->setCurrentIndex(-1);
    cbCompte->setEditText(texte);
}

// Goes by the text, because the current index may not follow what was typed. The whole text must
// match, whatever the case: for an item "A1 - Cantine", "a1 - cantine" gives its index, while "A1"
// gives -1.
int TfrmDetailDAOenAttente::serviceChoisi() const {
    const int i = cbService->findText(cbService->currentText(), Qt::MatchFixedString);
    return i >= 0 && i < static_cast<int>(services_.size()) ? i : -1;
}

int TfrmDetailDAOenAttente::compteChoisi() const {
    const int i = cbCompte->findText(cbCompte->currentText(), Qt::MatchFixedString);
    return i >= 0 && i < static_cast<int>(comptes_.size()) ? i : -1;
}

bool TfrmDetailDAOenAttente::ControlerSaisie() {
    // The first check that fails shows its message, puts the focus on its field and stops the
    // rest. The nature is required for a petty expense only.
    if (dao_.type == QLatin1String("M") && edNature->text().trimmed().isEmpty()) {
        MessageDlgQOR(QStringLiteral("Vous devez renseigner la nature de la dépense."), mtWarning, mbOKOnly, 0);
        edNature->setFocus();
        return false;
    }
    const int service = serviceChoisi();
    // An empty service is allowed and is saved as -1; only a text that matches no item is refused.
    if (!cbService->currentText().trimmed().isEmpty() && service < 0) {
        MessageDlgQOR(QStringLiteral("Service inconnu ou interdit en D.A.O."), mtWarning, mbOKOnly, 0);
        cbService->setFocus();
        return false;
    }
    // Credits are looked at only when a service is chosen. A lack of them does not forbid the
    // entry, but the user has to answer yes.
    if (service >= 0 && dm_.CreditsInsuffisants(services_[static_cast<std::size_t>(service)].serviceId, dao_.credit) &&
        MessageDlgQOR(QStringLiteral("Crédits insuffisants. Confirmez-vous ?"), mtInformation, mbYesNo, 0) != mrYes) {
        cbService->setFocus();
        return false;
    }
    // Emptiness is tested first because compteChoisi returns -1 for it as well, and the user would
    // be told that the account is unknown.
    if (cbCompte->currentText().trimmed().isEmpty()) {
        MessageDlgQOR(QStringLiteral("Vous devez renseigner le compte par nature."), mtWarning, mbOKOnly, 0);
        cbCompte->setFocus();
        return false;
    }
    if (compteChoisi() < 0) {
        MessageDlgQOR(QStringLiteral("Compte inconnu."), mtWarning, mbOKOnly, 0);
        cbCompte->setFocus();
        return false;
    }
    return true;
}

// Call only after ControlerSaisie has returned true: compteChoisi() is used as an index without a
// test, and -1 would read outside comptes_.
bool TfrmDetailDAOenAttente::ValiderSaisie() {
    const int service = serviceChoisi();
    const TResultatSaisieDAO r =
        dm_.Enregistrer(dao_.ecritureId, edNature->text(),
                        cbService->currentText().trimmed().isEmpty() || service < 0
                            ? -1
                            : services_[static_cast<std::size_t>(service)].serviceId,
                        comptes_[static_cast<std::size_t>(compteChoisi())].compteId, edCommentaire->text(),
                        empreinte_);
    // Every other outcome shows the message returned and gives false, so the dialog stays open
    // with what was typed.
    if (r.issue == TIssueSaisieDAO::Enregistree) return true;
    MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    return false;
}

void TfrmDetailDAOenAttente::btOKClick() {
    // The order matters: nothing is saved unless the checks pass, and the dialog closes only if
    // the save succeeded.
    if (ControlerSaisie() && ValiderSaisie()) done(QDialog::Accepted);
}

void TfrmDetailDAOenAttente::btSuivantClick() {
    if (ControlerSaisie() && ValiderSaisie()) done(kSuivant);
}

// ---- the list ----

TfrmVisuDAOenAttente::TfrmVisuDAOenAttente(QWidget* parent, TFormMode mode)
    : MergingChildWindow(parent), dm_(std::make_unique<TdmDAOenAttente>(*dmMain(), ContexteSession())), mode_(mode) {
    setObjectName(QStringLiteral("frmVisuDAOenAttente"));
    setWindowTitle(QStringLiteral("Dépenses avant ordonnancement en attente"));
    Onglets = new QTabBar(this);
    Onglets->addTab(QStringLiteral("Diverses dépenses"));
    Onglets->addTab(QStringLiteral("Menues dépenses"));
    cbSelection = new QComboBox(this);
    cbSelection->addItems({QStringLiteral(" Tout "), QStringLiteral(" Etat : A MODIFIER "), QStringLiteral(" Etat : OK ")});
    Liste = new QTableWidget(0, 6, this);
    Liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    Liste->setSelectionMode(QAbstractItemView::SingleSelection);
    Liste->setHorizontalHeaderLabels({QStringLiteral("Validation"), QStringLiteral("Compte par nature"),
                                      QStringLiteral("Montant"), QStringLiteral("Nature"),
                                      QStringLiteral("Compte de paiement"), QStringLiteral("Etat")});
    Liste->setColumnWidth(2, 127);
    auto* selection = new QHBoxLayout;
    auto* lbSelection = new QLabel(QStringLiteral("&Sélectionner"), this);
    lbSelection->setBuddy(cbSelection);
    selection->addWidget(lbSelection);
    selection->addWidget(cbSelection);
    selection->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Onglets);
    layout->addLayout(selection);
    layout->addWidget(Liste, 1);
    SetHelpContext(610);
    ActionModifier = new QAction(QStringLiteral("&Modifier"), this);
    ActionSupprimer = new QAction(QStringLiteral("&Supprimer"), this);
    ActionVisualiser = new QAction(QStringLiteral("&Visualiser"), this);
    connect(ActionModifier, &QAction::triggered, this, guarded([this] { Modify(); }));
    connect(ActionSupprimer, &QAction::triggered, this, guarded([this] { Delete(); }));
    ActionImprimer = new QAction(QStringLiteral("&Imprimer..."), this);
    ActionImprimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(ActionVisualiser, &QAction::triggered, this, guarded([this] { View(); }));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Print(); }));
    ActionActualiser = new QAction(QStringLiteral("A&ctualiser"), this);
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { RefreshData(); }));
    // The actions answer their keys wherever the focus is in the window; the grid offers them too.
    for (QAction* a : {ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer, ActionActualiser}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // The list windows' own menu, disabled as theirs is: it stands in the main window's menu bar
    // while the window is active, never inside the window.
    auto* menus = new QMenuBar(this);
    menus->hide();
    QMenu* menuSelection = menus->addMenu(QStringLiteral("Selection"));
    menuSelection->addActions(
        {ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer, ActionActualiser});
    menuSelection->setEnabled(false);
    Liste->setContextMenuPolicy(Qt::ActionsContextMenu);
    Liste->addActions({ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer, ActionActualiser});
    Liste->installEventFilter(this);
    connect(Liste, &QTableWidget::cellDoubleClicked, this, guarded([this](int, int) { ouvrir(); }));
    Liste->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Connected after the tabs were added, since adding the first one emits this signal.
    connect(Onglets, &QTabBar::currentChanged, this, guarded([this](int page) {
                // The tab left keeps its row; the tab shown comes back to the one it had.
                const int r = Liste->currentRow();
                // The tab bar has already changed, so only onglet_ still tells which tab is being
                // left, and lignes_ still holds that tab's rows. Both must be read before onglet_
                // is updated and rafraichir runs.
                memorisees_[onglet_ == 1 ? 1 : 0] =
                    r >= 0 && r < static_cast<int>(lignes_.size()) ? lignes_[static_cast<std::size_t>(r)].ecritureId : -1;
                onglet_ = page;
                const QSignalBlocker bloque(cbSelection);
                // Blocked, or the combo box would start a RefreshData of its own and the list
                // would be read twice.
                cbSelection->setCurrentIndex(selections_[page == 1 ? 1 : 0]);
                rafraichir(memorisees_[page == 1 ? 1 : 0]);
            }));
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                // Each tab has its own filter: choosing index 2 on the second tab sets
                // selections_[1] and leaves selections_[0] alone.
                selections_[Onglets->currentIndex() == 1 ? 1 : 0] = i;
                RefreshData();
            }));
    RefreshData();
}

TfrmVisuDAOenAttente::~TfrmVisuDAOenAttente() = default;

TfrmVisuDAOenAttente* TfrmVisuDAOenAttente::ShowCreate(const QString& caption, TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (auto* existant = FindChildWindow<TfrmVisuDAOenAttente>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    if (mode == fmNone) return nullptr;
    auto* w = new TfrmVisuDAOenAttente(nullptr, mode);
    if (!caption.isEmpty()) w->setWindowTitle(caption);
    host ? host->AddChild(w) : w->show();
    return w;
}

QList<QAction*> TfrmVisuDAOenAttente::ToolBarActions() const {
    return {ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer, ActionActualiser};
}

bool TfrmVisuDAOenAttente::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Liste && e->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(e)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            // An event filter is not a connected handler, so the guard is applied here directly.
            // Returning true keeps the table from also handling the key.
            RunGuarded([this] { ouvrir(); });
            return true;
        }
    }
    return MergingChildWindow::eventFilter(watched, e);
}

void TfrmVisuDAOenAttente::ouvrir() {
    // The enabled states set by rafraichir decide: a writable window modifies, a read-only one
    // views, and an empty list does nothing.
    if (ActionModifier->isEnabled())
        Modify();
    else if (ActionVisualiser->isEnabled())
        View();
}

int TfrmVisuDAOenAttente::ligneCourante() const {
    const int r = Liste->currentRow();
    // With no row current, the first one is taken, so the actions then work on row 0; -1 means an
    // empty list.
    return r >= 0 && r < static_cast<int>(lignes_.size()) ? r : (lignes_.empty() ? -1 : 0);
}

void TfrmVisuDAOenAttente::RefreshData() {
    // The entry is remembered by id, not by row: if entry 15 was on row 4 and a row above it is
    // gone, it is chosen again on row 3.
    const int courante = Liste->currentRow();
    rafraichir(courante >= 0 && courante < static_cast<int>(lignes_.size())
                   ? lignes_[static_cast<std::size_t>(courante)].ecritureId
                   : -1);
}

void TfrmVisuDAOenAttente::rafraichir(std::int64_t retour) {
    try {
        lignes_ = dm_->SelectionnerDAO(Onglets->currentIndex() == 1 ? QLatin1Char('M') : QLatin1Char('D'),
                                       cbSelection->currentIndex());
    } catch (const std::exception& e) {
        dmMain()->Log('E', QStringLiteral("LEDRIN : erreur à l'ouverture de la requête qrGrilleVisu ") +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuDAOenAttente.RefreshData"));
        // The error is logged and not thrown on; the empty list then disables modify, delete and
        // view below.
        lignes_.clear();
    }
    Liste->setRowCount(0);
    // The first row stays chosen unless the entry asked for is found; retour is -1 when there is
    // none to come back to.
    int choisie = lignes_.empty() ? -1 : 0;
    for (int r = 0; r < static_cast<int>(lignes_.size()); ++r) {
        const TDAOenAttente& d = lignes_[static_cast<std::size_t>(r)];
        if (d.ecritureId == retour) choisie = r;
        const QString v[] = {d.dateValidation.toString(QStringLiteral("dd/MM/yyyy")), d.numCompteNature,
                             MontantToStr(d.credit), d.nature, d.numComptePaiement, d.Etat()};
        Liste->insertRow(r);
        for (int c = 0; c < 6; ++c) Liste->setItem(r, c, new QTableWidgetItem(v[c]));
        Liste->item(r, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Liste->item(r, 5)->setTextAlignment(Qt::AlignCenter);
    }
    if (choisie >= 0) Liste->setCurrentCell(choisie, 0);
    // Writing takes both fmReadWrite and at least one row; viewing needs only a row.
    const bool ecriture = mode_ == fmReadWrite && !lignes_.empty();
    ActionModifier->setEnabled(ecriture);
    ActionSupprimer->setEnabled(ecriture);
    ActionVisualiser->setEnabled(!lignes_.empty());
}

void TfrmVisuDAOenAttente::Print() {
    if (lignes_.empty()) {
        MessageDlgQOR(TexteAucuneDAOaEditer(), mtWarning, mbOKOnly, 0);
        return;
    }
    const QString type = Onglets->currentIndex() == 1 ? QStringLiteral("M") : QStringLiteral("D");
    auto etat = CreerEtatDAOenAttente(lignes_, TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId),
                                      type);
    report::ui::preview(*etat, this);
}

void TfrmVisuDAOenAttente::visuModif(int mode) {
    try {
        parcourir(mode);
    } catch (const std::exception& e) {
        dmMain()->Log('E',
                      QStringLiteral("LEDRIN : erreur lors de l'affichage de la fiche détail d'une DAO ") +
                          QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuDAOenAttente.VisuModif"));
        throw;
    }
}

void TfrmVisuDAOenAttente::parcourir(int mode) {
    int r = ligneCourante();
    while (r >= 0 && r < static_cast<int>(lignes_.size())) {
        TfrmDetailDAOenAttente d(*dm_, lignes_[static_cast<std::size_t>(r)], mode, this);
        // A function set in executerDetail stands in for exec(), and its result is treated in the
        // same way.
        const int resultat = executerDetail ? executerDetail(d) : d.exec();
        if (resultat != QDialog::Accepted && resultat != kSuivant) return;
        // Taken before RefreshData, which replaces lignes_. Say rows 0 to 2 hold entries 10, 11
        // and 12, and 10 is saved: if it then drops out of the filter, 11 becomes row 0. Looking
        // for id 11 finds it, where r + 1 would open 12 and skip it.
        const std::int64_t suivante =
            r + 1 < static_cast<int>(lignes_.size()) ? lignes_[static_cast<std::size_t>(r + 1)].ecritureId : -1;
        RefreshData();
        if (resultat != kSuivant || suivante == -1) return;
        // If the next entry is gone too, r stays -1 and the loop ends.
        r = -1;
        for (int i = 0; i < static_cast<int>(lignes_.size()); ++i)
            if (lignes_[static_cast<std::size_t>(i)].ecritureId == suivante) r = i;
        if (r >= 0) Liste->setCurrentCell(r, 0);
    }
}

void TfrmVisuDAOenAttente::Modify() {
    const int r = ligneCourante();
    if (r < 0) return;
    // Asked at the time of the click, because the entry may have been sent since the list was
    // read.
    if (dm_->EstTransferee(lignes_[static_cast<std::size_t>(r)].ecritureId)) {
        MessageDlgQOR(QStringLiteral("Un transfert d'écriture a été effectué, vous ne pouvez donc pas modifier l'écriture."),
                      mtWarning, mbOKOnly, 0);
        return;
    }
    visuModif(1);
}

// No EstTransferee test here: it guards changes and deletions, and viewing does neither.
void TfrmVisuDAOenAttente::View() { visuModif(2); }

void TfrmVisuDAOenAttente::Delete() {
    const int r = ligneCourante();
    if (r < 0) return;
    const std::int64_t id = lignes_[static_cast<std::size_t>(r)].ecritureId;
    if (dm_->EstTransferee(id)) {
        MessageDlgQOR(QStringLiteral("Un transfert d'écriture a été effectué, vous ne pouvez donc pas supprimer l'écriture."),
                      mtWarning, mbOKOnly, 0);
        return;
    }
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette DAO ?"), mtWarning, mbYesNo, 0) != mrYes)
        return;
    // An empty text means that the deletion succeeded; otherwise it says why not. The list is read
    // again in both cases, before the message appears.
    const QString echec = dm_->Supprimer(id);
    RefreshData();
    if (!echec.isEmpty()) {
        // Nothing deleted: the user is told why, and no reminder about an entry left as it was.
        MessageDlgQOR(echec, mtWarning, mbOKOnly, 0);
        return;
    }
    MessageDlgQOR(QStringLiteral("Pensez à modifier l'écriture comptable."), mtInformation, mbOKOnly, 0);
}

}  // namespace qor::ledrin::budget_exchange
