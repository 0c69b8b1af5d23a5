/*
 * Shows the accounts whose closing balance must be explained line by line, and lets the user
 * enter, print, transfer and receive those explanations. A list window with an entry tab and a
 * document tab owns the data module; the account dialog borrows both through its reference to the
 * list. Lines are edited in memory, in a working copy kept beside the lines as read, and reach the
 * data module in one call when the dialog is saved. The data module's origin, current account and
 * first page are shared state, so they are set before the calls that depend on them. After a save
 * or a printing the list is read again, and pointers into its accounts do not survive that.
 */
#include "ledrin/closing/developments/ui/balance_development_windows.h"

#include <QAction>
#include <QBoxLayout>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "ledrin/closing/handover/ui/handover_openers.h"
#include "platform/db/statement.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/closing/developments/ui/carry_over_windows.h"
#include "framework/ui/session.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::developments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
void Avertir(const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); }
// A zero amount becomes an empty cell, so an account with a debit balance shows nothing in the
// credit column.
QString Montant(Currency c) { return c == Currency() ? QString() : MontantToStr(c); }

// The returned function keeps only the parent's pointer, so it must be called while that window
// still exists.
ledger::TApercu Apercu(QWidget* parent) {
    return [parent](report::Report& r) { report::ui::preview(r, parent); };
}

}  // namespace

// ---- the list ----

TfrmVisuEtatDevSoldeCompte::TfrmVisuEtatDevSoldeCompte(QWidget* parent)
    : TfrmModeleVisuAOnglet(parent), dm_(std::make_unique<TdmEtatDevSoldeCompte>(*dmMain(), ContexteSession(), 1)) {
    setObjectName(QStringLiteral("frmVisuEtatDevSoldeCompte"));
    {
        // Adding and selecting tabs would emit the tab-change signal while the actions and the
        // menu are not built yet; the blocker holds it back until this block ends.
        const QSignalBlocker bloque(pcVisuOnglet);
        pcVisuOnglet->setTabText(0, L("Saisie"));
        // The document page is an empty widget: both tabs show the one dataset lignes_, refilled
        // by RafraichirSur according to the current page.
        auto* document = new QWidget(pcVisuOnglet);
        auto* l = new QVBoxLayout(document);
        l->setContentsMargins(0, 0, 0, 0);
        pcVisuOnglet->addTab(document, L("Document"));
        pcVisuOnglet->setCurrentIndex(0);
    }
    const SessionContext ctx = ContexteSession();
    lbEtablissement = new QLabel(L("Etablissement : ") + ctx.etablissementId + L(" - ") +
                                     db::ScalarString(dmMain()->MyConnection(),
                                                      QStringLiteral("SELECT PATRONYME FROM ETABLISSEMENTS WHERE "
                                                                     "ETABLISSEMENT_ID = :E"),
                                                      {{QStringLiteral("E"), ctx.etablissementId}})
                                         .trimmed(),
                                 this);
    // Above the list, whole: which establishment's balances the list develops.
    if (auto* rangee = qobject_cast<QBoxLayout*>(layout())) {
        lbEtablissement->setContentsMargins(6, 4, 6, 4);
        rangee->insertWidget(0, lbEtablissement);
    }
    RetirerActions({ActionAjouter, ActionSupprimer});
    ActionModifier->setText(L("Développer..."));
    ActionModifier->setToolTip(L("Développer le solde du compte"));
    ActionVisualiser->setText(L("Visualiser"));
    ActionVisualiser->setToolTip(L("Afficher le détail d'un compte"));
    ActionImprimer->setText(L("Editer..."));
    ActionImprimer->setToolTip(L("Editer le développement de solde du compte"));
    ActionImprimer->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    ActionEditerTout = new QAction(L("Editer tout..."), this);
    ActionEditerTout->setToolTip(L("Editer le développement des soldes des comptes"));
    connect(ActionEditerTout, &QAction::triggered, this, guarded([this] { EditerTout(); }));
    ActionTransferer = new QAction(L("&Transférer..."), this);
    ActionTransferer->setToolTip(L("Transfert vers la comptabilité générale de l'exercice en cours"));
    connect(ActionTransferer, &QAction::triggered, this, guarded([this] { Transferer(); }));
    ActionReceptionner = new QAction(L("&Réceptionner..."), this);
    ActionReceptionner->setToolTip(L("Réception des états de développement depuis l'exercicie antérieur"));
    connect(ActionReceptionner, &QAction::triggered, this, guarded([this] { Receptionner(); }));
    // The menu is kept in menu_ because OngletChange rewrites its title for each tab.
    menu_ = MenuPropre(L("Developpement compte"), {ActionModifier, ActionVisualiser, ActionImprimer, ActionEditerTout, ActionTransferer,
                                           ActionReceptionner, ActionSeparateur3, ActionActualiser});
    pnSelection->setVisible(false);
    // The grid reads lignes_ through a pointer, so rows are refilled in place and the destructor
    // has to undo this link.
    dsGrilleVisu->SetDataset(&lignes_);
    SetHelpContext(63611);
    // Column 2 is the account's label: column 0 is the hidden identifier and column 1 the account
    // number.
    SetColumnToResize(2);
}

// lignes_ is destroyed with this object's members, so the data source lets go of it first and
// cannot read a dead dataset during the rest of the destruction.
TfrmVisuEtatDevSoldeCompte::~TfrmVisuEtatDevSoldeCompte() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuEtatDevSoldeCompte::ShowCreate(const QString& caption, TFormMode mode, int origine) {
    openWindow<TfrmVisuEtatDevSoldeCompte>(
        caption,
        [&](TfrmVisuEtatDevSoldeCompte& w) {
            w.SetFormMode(mode);
            // Setting the mode may already have closed the window; stopping here avoids querying
            // the accounts for nothing.
            if (w.ClosedAtOnce()) return;
            w.SetOrigine(origine);
        },
        QStringLiteral("Impossible d'ouvrir la fenêtre de visualisation"));
}

// First loading of the list. The origin comes first because the queries that follow run on a data
// module built with origin 1, whatever the opener asked for.
void TfrmVisuEtatDevSoldeCompte::SetOrigine(int origine) {
    dm_->Origine = origine;
    // The answer is cached, since PeutReceptionner consults it at each update of the actions.
    // Whatever may create a development has to read it again, as Modify and Receptionner do.
    aucunDeveloppement_ = dm_->AucunDeveloppement();
    RefreshData(page());
}

// Finds the grid's current account in comptes_; null when the list is empty or the identifier is
// not in it. The pointer goes into the vector, so the next RafraichirSur makes it invalid: copy
// what must outlive a refresh.
const CompteDev* TfrmVisuEtatDevSoldeCompte::CompteCourant() const {
    const std::int64_t id = GetIdCourant();
    for (const CompteDev& c : comptes_)
        if (c.compteId == id) return &c;
    return nullptr;
}

// Gives the account after id in list order, or -1 for the last one and for an unknown id. With
// accounts 12, 15 and 19, 12 gives 15 and 19 gives -1.
std::int64_t TfrmVisuEtatDevSoldeCompte::Suivant(std::int64_t id) const {
    // Written as i + 1 < size because size - 1 would wrap round to a huge unsigned number on an
    // empty list.
    for (std::size_t i = 0; i + 1 < comptes_.size(); ++i)
        if (comptes_[i].compteId == id) return comptes_[i + 1].compteId;
    return -1;
}

// The page argument is not used: RafraichirSur asks page() itself, and the current account is
// kept.
void TfrmVisuEtatDevSoldeCompte::RefreshData(int p) {
    RafraichirSur(GetIdCourant());
    (void)p;
}

// Reads the accounts of the current tab again, rebuilds the rows and puts the cursor on id.
// Modify, Transferer, the printing methods and the account dialog all come through here, so the
// list and its actions change together.
void TfrmVisuEtatDevSoldeCompte::RafraichirSur(std::int64_t id) {
    const bool document = page() == 1;
    try {
        // The vector is assigned only once the query has succeeded; on an exception the previous
        // accounts and rows stay on screen, still matching each other.
        comptes_ = dm_->SelectionnerComptes(document ? OngletDev::Document : OngletDev::Saisie);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(381), QStringLiteral("TfrmVisuEtatDevSoldeCompte.RefreshData"));
        return;
    }
    std::vector<QStringList> rangs;
    // The rows follow the order of comptes_, the same order that Suivant walks.
    for (const CompteDev& c : comptes_)
        rangs.push_back({QString::number(c.compteId), c.numero, c.libelle, Montant(c.SoldeDebiteur()),
                         Montant(c.SoldeCrediteur()), c.etat});
    lignes_.Remplir({QStringLiteral("COMPTE_CG_ID"), L("Compte"), L("Libellé"), L("Solde Débiteur"), L("Solde Créditeur"),
                     document ? L("Edité ") : L("A développer ")},
                    rangs);
    DBGrid_VisuListe->setColumnHidden(0, true);
    Positionner(id);
    // The actions depend on whether comptes_ is empty, so they are worked out after the list has
    // been replaced.
    dsGrilleVisuDataChange();
}

void TfrmVisuEtatDevSoldeCompte::OngletChange(int p) {
    SetHelpContext(p == 1 ? 63621 : 63611);
    // The menu is spelt as each tab has it.
    if (menu_) menu_->setTitle(p == 1 ? L("Développement compte") : L("Developpement compte"));
    // The two tabs do not list the same accounts, so the row of the tab just left is not carried
    // over.
    RafraichirSur(-1);
}

// Decides which actions can be seen and used: developing and viewing belong to the entry tab,
// printing to the document tab, and everything but viewing needs write access. These states are
// only a convenience, as the handlers test the conditions again.
void TfrmVisuEtatDevSoldeCompte::dsGrilleVisuDataChange() {
    const bool vide = comptes_.empty();
    const bool saisie = page() == 0;
    ActionModifier->setVisible(Ecriture() && saisie);
    ActionModifier->setEnabled(Ecriture() && saisie && !vide);
    ActionVisualiser->setEnabled(saisie && !vide);
    ActionImprimer->setVisible(Ecriture() && !saisie);
    ActionImprimer->setEnabled(Ecriture() && !saisie && !vide);
    ActionEditerTout->setVisible(Ecriture() && !saisie);
    ActionEditerTout->setEnabled(Ecriture() && !saisie && !vide);
    // PeutTransferer may run a query, so its answer is taken once and used for both properties.
    const bool transferer = PeutTransferer(), receptionner = PeutReceptionner();
    ActionTransferer->setVisible(transferer);
    ActionTransferer->setEnabled(transferer);
    ActionReceptionner->setVisible(receptionner);
    ActionReceptionner->setEnabled(receptionner);
}

// A transfer leaves from a past exercise, for origin 1, and only when there is something to
// transfer. The cheap conditions are tested first, so that the selection is not run at each
// refresh for a user who could not transfer anyway.
bool TfrmVisuEtatDevSoldeCompte::PeutTransferer() {
    if (!Ecriture() || ContexteSession().exerciceCourant || dm_->Origine != 1) return false;
    TdmDevSoldeReport r(*dmMain(), ContexteSession(), *dm_);
    return !r.SelectionnerTransfert().empty();
}

// Reception is for the current exercise and only while no development exists. As PeutTransferer
// requires the opposite exercise, the two actions are never offered together.
bool TfrmVisuEtatDevSoldeCompte::PeutReceptionner() {
    return Ecriture() && ContexteSession().exerciceCourant && dm_->Origine == 1 && aucunDeveloppement_;
}

void TfrmVisuEtatDevSoldeCompte::Transferer() {
    if (!PeutTransferer()) return;
    TfrmModeleTransfertCB_CG::ShowCreateModal<TfrmTransfertEtatDevSoldeCompte>(*dmMain(), ContexteSession(), -1, this, *dm_);
    RafraichirSur(GetIdCourant());
}

void TfrmVisuEtatDevSoldeCompte::Receptionner() {
    if (!PeutReceptionner()) return;
    {
        // The inner block destroys the assistant before the data module it was given is queried
        // again.
        TfrmAssistReceptEtatDevSolde w(*dm_, this);
        ExecuterDialogue(w);
    }
    // Read before the refresh, because the refresh decides from this flag whether reception is
    // still offered.
    aucunDeveloppement_ = dm_->AucunDeveloppement();
    RafraichirSur(GetIdCourant());
}

void TfrmVisuEtatDevSoldeCompte::Modify() {
    // Handlers check the access again: an action is never a right.
    if (!Ecriture() || page() != 0) return View();
    // The first entry ends the possibility of reception, so the user has to agree to it; once a
    // development exists the question is no longer asked.
    if (aucunDeveloppement_) {
        if (MessageDlgQOR(L("Avertissement, nouvelle fonctionnalité : récupération des états de développement de solde.\r\n "
                            "Il ne sera plus possible de récupérer les états de développement de solde dès que la saisie "
                            "aura débuté. Voulez-vous continuer ?"),
                          mtConfirmation, mbYesNo, 0) != mrYes)
            return;
    }
    // The identifier is noted before the refresh, as the account may have left the list since it
    // was displayed.
    const std::int64_t id = GetIdCourant();
    RafraichirSur(id);
    // After the refresh the cursor may stand on another account; comparing identifiers prevents
    // the dialog from opening on one the user did not choose.
    if (!CompteCourant() || CompteCourant()->compteId != id) {
        Avertir(dmMain()->GetMessageTexte(504));
        return;
    }
    TfrmDetailDevSoldeCompte::ShowCreateModal(*this, fmModification);
    // Saving in the dialog may have created the first development, which closes reception.
    aucunDeveloppement_ = dm_->AucunDeveloppement();
}

void TfrmVisuEtatDevSoldeCompte::View() {
    if (!CompteCourant()) return;
    TfrmDetailDevSoldeCompte::ShowCreateModal(*this, fmVisualisation);
}

void TfrmVisuEtatDevSoldeCompte::Print() {
    if (!Ecriture() || page() != 1 || !CompteCourant()) return;
    TfrmEditionEtatDevSoldeCompte d(this);
    d.setWindowTitle(L("Sélection impression Etat développement de solde d'un compte"));
    d.AfficherCompte(CompteCourant()->numero, CompteCourant()->libelle);
    if (ExecuterDialogue(d) != QDialog::Accepted) return;
    // The data module takes the account and the first page from its own fields, so both are set
    // before Editer is called.
    dm_->CompteCourant = CompteCourant()->compteId;
    dm_->PremierePage = d.seNumPage->value();
    try {
        if (dm_->Editer(true, TEntetePage::Courant(), Apercu(this)) == 509) Avertir(dmMain()->GetMessageTexte(509));
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(416), QStringLiteral("TfrmEditionEtatDevSoldeCompte"));
    }
    // Printing can change the last column of the document tab, so the list is read again, even
    // after an error.
    RafraichirSur(GetIdCourant());
}

void TfrmVisuEtatDevSoldeCompte::EditerTout() {
    if (!Ecriture() || page() != 1 || comptes_.empty()) return;
    // Print may have left another first page in the shared data module; printing everything starts
    // again from 1.
    dm_->PremierePage = 1;
    if (dm_->Editer(false, TEntetePage::Courant(), Apercu(this)) == 509) Avertir(dmMain()->GetMessageTexte(509));
    RafraichirSur(GetIdCourant());
}

// ---- the development dialog ----

TfrmDetailDevSoldeCompte::TfrmDetailDevSoldeCompte(TfrmVisuEtatDevSoldeCompte& liste, QWidget* owner)
    : TfrmCModeleDetail(owner), liste_(liste) {
    setObjectName(QStringLiteral("frmDetailDevSoldeCompte"));
    lbCompte = new QLabel(PanelDetail);
    lbSoldeJustifier = new QLabel(PanelDetail);
    lbSoldeDetails = new QLabel(PanelDetail);
    lbReprise = new QLabel(PanelDetail);
    // The cells cannot be edited in place: each change goes through the line dialog and its
    // checks.
    grille = new QTableWidget(0, 4, PanelDetail);
    grille->setHorizontalHeaderLabels({L("Exercice"), L("Opération"), L("Débit"), L("Crédit")});
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::SingleSelection);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    btAjouter = new QPushButton(L("&Ajouter..."), PanelDetail);
    btModifier = new QPushButton(L("&Modifier..."), PanelDetail);
    btSupprimer = new QPushButton(L("&Supprimer"), PanelDetail);
    // With the dialog's buttons: in view the detail panel, its grid's row kept, is disabled.
    btVisualiser = new QPushButton(L("&Visualiser"), PanelBouton);
    btSuivant = new QPushButton(L("Suivant"), PanelBouton);
    if (auto* b = qobject_cast<QBoxLayout*>(PanelBouton->layout())) {
        b->insertWidget(0, btVisualiser);
        b->insertWidget(1, btSuivant);
    }
    auto* g = new QGridLayout(PanelDetail);
    g->addWidget(lbCompte, 0, 0, 1, 3);
    g->addWidget(lbSoldeJustifier, 1, 0, 1, 3);
    g->addWidget(lbReprise, 2, 0, 1, 3);
    g->addWidget(grille, 3, 0, 1, 3);
    g->addWidget(lbSoldeDetails, 4, 0, 1, 3);
    g->addWidget(btAjouter, 5, 0);
    g->addWidget(btModifier, 5, 1);
    g->addWidget(btSupprimer, 5, 2);
    connect(btAjouter, &QPushButton::clicked, this, guarded([this] { AjouterLigne(); }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { ModifierLigne(); }));
    connect(btSupprimer, &QPushButton::clicked, this, guarded([this] { SupprimerLigne(); }));
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { VisualiserLigne(); }));
    // Ins adds a line and Del deletes the current one, as their buttons do (a disabled button does nothing).
    for (auto [touche, bouton] : {std::pair{Qt::Key_Insert, btAjouter}, std::pair{Qt::Key_Delete, btSupprimer}}) {
        auto* raccourci = new QAction(this);
        raccourci->setShortcut(QKeySequence(touche));
        // The shortcut works wherever the focus is inside this dialog, but not from another
        // window.
        raccourci->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(raccourci);
        connect(raccourci, &QAction::triggered, bouton, &QPushButton::click);
    }
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { Suivant(); }));
    // No access test is needed here, as ModifierLigne picks modification or viewing by itself.
    connect(grille, &QTableWidget::cellDoubleClicked, this, guarded([this] { ModifierLigne(); }));
    SetHelpContext(63612);
}

// The access mode is set before the lines are loaded, because RemplirGrille reads it to enable the
// buttons.
int TfrmDetailDevSoldeCompte::ShowCreateModal(TfrmVisuEtatDevSoldeCompte& liste, TFormAcces mode) {
    TfrmDetailDevSoldeCompte d(liste, &liste);
    d.SetFormAcces(mode);
    d.AppliquerFormAcces();
    d.setWindowTitle(TfrmCModeleDetail::CaptionOf(mode).trimmed() + L(" d'un développement de solde du compte"));
    d.initialiser();
    return ExecuterDialogue(d);
}

// Modifier and Supprimer are not handled here: they also depend on the grid having rows, so
// RemplirGrille sets them.
void TfrmDetailDevSoldeCompte::AppliquerFormAcces() {
    TfrmCModeleDetail::AppliquerFormAcces();
    const bool modification = FormAcces() == fmModification;
    btAjouter->setEnabled(modification);
    btSuivant->setVisible(modification);
    // Enter then saves the account and goes on to the next one, for working through the list in
    // sequence.
    if (modification) btSuivant->setDefault(true);
    // In modification a line is opened by "Modifier"; viewing is for a development only looked at.
    btVisualiser->setEnabled(!modification);
}

// Loads the list's current account into the dialog. It serves at opening and again after each
// Suivant, so all that depends on the account has to be set here.
void TfrmDetailDevSoldeCompte::initialiser() {
    const CompteDev* c = liste_.CompteCourant();
    if (!c) return;
    // A copy, not a pointer: refreshing the list replaces the vector that c points into while this
    // dialog is still open.
    compte_ = *c;
    auto& dm = liste_.DataModule();
    // ChargerOperations takes no account argument, so the current one has to be set beforehand.
    dm.CompteCourant = compte_.compteId;
    lues_ = dm.ChargerOperations();
    // lignes_ is the copy the user changes; lues_ keeps the lines as read and is handed over with
    // them at saving.
    lignes_ = lues_;
    lbCompte->setText(compte_.numero + L("   ") + compte_.libelle.left(30) + L("   Débit : ") + MontantToStr(compte_.debit) +
                      L("   Crédit : ") + MontantToStr(compte_.credit));
    lbSoldeJustifier->setText(L("Solde à justifier : débit ") + MontantToStr(compte_.SoldeDebiteur()) + L(", crédit ") +
                              MontantToStr(compte_.SoldeCrediteur()));
    // The account taking up the balance in the next exercise is shown only when working in a past
    // exercise.
    const bool anterieur = !ContexteSession().exerciceCourant;
    lbReprise->setVisible(anterieur);
    if (anterieur)
        lbReprise->setText(L("Compte de reprise du solde sur l'exercice suivant : ") + dm.CompteReprise(compte_.compteId, false));
    RemplirGrille();
}

// Rebuilds the grid and the totals from lignes_. Clearing the rows loses the selection, so callers
// that need a current row select it again afterwards.
void TfrmDetailDevSoldeCompte::RemplirGrille() {
    grille->setRowCount(0);
    Currency debit, credit;
    for (std::size_t i = 0; i < lignes_.size(); ++i) {
        const TOperationDev& l = lignes_[i];
        // A deleted line (state 1) stays in lignes_ so that saving knows of it, but it is neither
        // shown nor counted.
        if (l.Etat == 1) continue;
        const int r = grille->rowCount();
        grille->insertRow(r);
        auto* annee = new QTableWidgetItem(QString::number(l.AnneeExercice));
        // Each row carries its index in lignes_, since hidden lines shift the rows: with the
        // second of three lines deleted, rows 0 and 1 carry indexes 0 and 2.
        annee->setData(Qt::UserRole, static_cast<int>(i));
        grille->setItem(r, 0, annee);
        grille->setItem(r, 1, new QTableWidgetItem(l.Libelle));
        grille->setItem(r, 2, new QTableWidgetItem(MontantToStr(l.Debit)));
        grille->setItem(r, 3, new QTableWidgetItem(MontantToStr(l.Credit)));
        debit += l.Debit;
        credit += l.Credit;
    }
    // The first argument picks the side of the balance: 0 for debit, 1 for credit.
    lbSoldeDetails->setText(L("Solde des détails saisis : débit ") + MontantToStr(handover::CalculerSolde(0, debit, credit)) +
                            L(", crédit ") + MontantToStr(handover::CalculerSolde(1, debit, credit)));
    const bool ligne = grille->rowCount() > 0;
    const bool modification = FormAcces() == fmModification;
    btModifier->setEnabled(ligne && modification);
    btSupprimer->setEnabled(ligne && modification);
}

// Returns an index into lignes_, not a grid row, or -1 when no row is current.
int TfrmDetailDevSoldeCompte::ligneCourante() const {
    const int r = grille->currentRow();
    if (r < 0 || !grille->item(r, 0)) return -1;
    return grille->item(r, 0)->data(Qt::UserRole).toInt();
}

void TfrmDetailDevSoldeCompte::AjouterLigne() {
    if (FormAcces() != fmModification || !liste_.Ecriture()) return;
    TOperationDev l;
    // "Appliquer" adds a line through this function while the line dialog stays open; "OK" returns
    // the last line through l instead.
    const auto ajouter = [this](const TOperationDev& nouvelle) {
        lignes_.push_back(nouvelle);
        RemplirGrille();
        grille->selectRow(grille->rowCount() - 1);
    };
    // Cancelling gives up only the line being typed; those already applied stay in lignes_.
    if (!TfrmDetailLigneDevSoldeCompte::Saisir(this, fmAjout, ContexteSession().anneeExercice, l, ajouter)) return;
    lignes_.push_back(l);
    RemplirGrille();
    // The new line was appended and is not deleted, so it is always the last visible row.
    grille->selectRow(grille->rowCount() - 1);
}

void TfrmDetailDevSoldeCompte::ModifierLigne() {
    const int i = ligneCourante();
    if (i < 0) return;
    TOperationDev& l = lignes_[static_cast<std::size_t>(i)];
    const TFormAcces mode = FormAcces() == fmModification && liste_.Ecriture() ? fmModification : fmVisualisation;
    // The dialog works on a copy, so cancelling leaves the line as it was. The reference l stays
    // valid meanwhile because no adding function is passed that could make lignes_ grow.
    TOperationDev copie = l;
    if (!TfrmDetailLigneDevSoldeCompte::Saisir(this, mode, ContexteSession().anneeExercice, copie)) return;
    // A modified line keeps its place, so the row number noted before the rebuild still designates
    // it.
    const int r = grille->currentRow();
    l = copie;
    RemplirGrille();
    grille->selectRow(r);
}

void TfrmDetailDevSoldeCompte::VisualiserLigne() {
    const int i = ligneCourante();
    if (i < 0) return;
    // The copy is thrown away: viewing can change nothing in lignes_.
    TOperationDev copie = lignes_[static_cast<std::size_t>(i)];
    TfrmDetailLigneDevSoldeCompte::Saisir(this, fmVisualisation, ContexteSession().anneeExercice, copie);
}

void TfrmDetailDevSoldeCompte::SupprimerLigne() {
    const int i = ligneCourante();
    if (i < 0 || FormAcces() != fmModification || !liste_.Ecriture()) return;
    if (MessageDlgQOR(L("Etes-vous sûr de vouloir supprimer cette opération ?"), mtConfirmation, mbYesNo, 0) != mrYes) return;
    // The line is marked, not erased, which also keeps the indexes of the other lines unchanged.
    lignes_[static_cast<std::size_t>(i)].Etat = 1;
    RemplirGrille();
}

bool TfrmDetailDevSoldeCompte::ControlerEcran() {
    if (ControlerSoldeDev(lignes_, compte_.debit, compte_.credit) != 0) {
        Avertir(dmMain()->GetMessageTexte(510));
        grille->setFocus();
        return false;
    }
    return true;
}

// Saves the lines and tells the caller the outcome in two ways: enregistre_ is true only after a
// successful save, and each refusal sets the modal result to mrNone so that the dialog stays open.
void TfrmDetailDevSoldeCompte::Modifier() {
    enregistre_ = false;
    if (!liste_.Ecriture()) {
        SetModalResult(mrNone);
        return;
    }
    ResultatDev r;
    try {
        r = liste_.DataModule().EnregistrerOperations(lignes_, lues_);
    } catch (const std::exception& e) {
        // The lines stay as typed: the user may save again.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(486), QStringLiteral("TfrmDetailDevSoldeCompte.modifier"));
        SetModalResult(mrNone);
        return;
    }
    if (!r.enregistre) {
        Avertir(r.texte);
        SetModalResult(mrNone);
        return;
    }
    enregistre_ = true;
    // The stored lines are now the reference; without this reading a second save would be compared
    // with the state before the first.
    lues_ = liste_.DataModule().ChargerOperations();
    // The list is brought up to date at once, so that Suivant looks for the next account in fresh
    // data.
    liste_.RafraichirSur(compte_.compteId);
}

// Saves the account, then reuses the same dialog for the next one. In a list of three, the first
// leads to the second, and the third closes the dialog.
void TfrmDetailDevSoldeCompte::Suivant() {
    // Set before validating, because a refusal shows itself by putting mrNone in its place.
    SetModalResult(mrOk);
    Valider();
    if (ModalResult() != mrOk || !enregistre_) return;
    const std::int64_t suivant = liste_.Suivant(compte_.compteId);
    if (suivant == -1) {
        accept();
        return;
    }
    // The list moves first, since initialiser takes its account from the list's current row.
    liste_.RafraichirSur(suivant);
    initialiser();
}

// ---- the line dialog ----

TfrmDetailLigneDevSoldeCompte::TfrmDetailLigneDevSoldeCompte(int anneeExercice, QWidget* owner)
    : TfrmCModeleDetailAppliquer(owner), annee_(anneeExercice) {
    setObjectName(QStringLiteral("frmDetailLigneDevSoldeCompte"));
    edExercice = new QLineEdit(PanelDetail);
    edExercice->setMaxLength(4);
    edNumero = new QLineEdit(PanelDetail);
    edNumero->setMaxLength(4);
    // The operation number is a number: a letter typed there would otherwise be dropped at saving.
    edNumero->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edNumero));
    edDetail = new QLineEdit(PanelDetail);
    edDetail->setMaxLength(80);
    edDebit = new TNombreCurrency(PanelDetail);
    edCredit = new TNombreCurrency(PanelDetail);
    // The side carries the sign: a negative debit would be a credit printed in the debit column.
    edDebit->SetSigne(false);
    edCredit->SetSigne(false);
    auto* g = new QGridLayout(PanelDetail);
    g->addWidget(new QLabel(L("Exercice"), PanelDetail), 0, 0);
    g->addWidget(edExercice, 0, 1);
    g->addWidget(new QLabel(L("N° d'opération"), PanelDetail), 1, 0);
    g->addWidget(edNumero, 1, 1);
    g->addWidget(new QLabel(L("Détail opération"), PanelDetail), 2, 0);
    g->addWidget(edDetail, 2, 1);
    g->addWidget(new QLabel(L("Débit"), PanelDetail), 3, 0);
    g->addWidget(edDebit, 3, 1);
    g->addWidget(new QLabel(L("Crédit"), PanelDetail), 4, 0);
    g->addWidget(edCredit, 4, 1);
    // A debit clears the credit and the reverse: a line is on one side only.
    connect(edDebit, &QLineEdit::textEdited, this, guarded([this] {
                // Only a non-zero amount clears the other side: with 50 in credit, typing 20 in
                // debit empties the credit, while typing 0 leaves it. textEdited answers to
                // typing, not to text set by the program.
                if (edDebit->GetValue() != Currency()) edCredit->SetValue(Currency());
            }));
    connect(edCredit, &QLineEdit::textEdited, this, guarded([this] {
                if (edCredit->GetValue() != Currency()) edDebit->SetValue(Currency());
            }));
    edExercice->setText(QString::number(anneeExercice));
    SetHelpContext(63613);
}

// Runs the line dialog and returns true only when ligne has received a new or really changed
// value. On cancelling, in viewing or without a change, ligne is left untouched.
bool TfrmDetailLigneDevSoldeCompte::Saisir(QWidget* owner, TFormAcces mode, int anneeExercice, TOperationDev& ligne,
                                          const std::function<void(const TOperationDev&)>& applique) {
    TfrmDetailLigneDevSoldeCompte d(anneeExercice, owner);
    d.applique_ = applique;
    d.SetFormAcces(mode);
    d.AppliquerFormAcces();
    // In creation the next line follows with "Appliquer"; "Appliquer" exists only in creation.
    d.BtAppliquer->setVisible(mode == fmAjout && applique);
    d.BtAppliquer->setDefault(mode == fmAjout && applique);
    d.btOk->setDefault(!(mode == fmAjout && applique));
    d.setWindowTitle(TfrmCModeleDetail::CaptionOf(mode).trimmed() + L(" d'une opération de développement de solde"));
    if (mode != fmAjout) d.ChargerLigne(ligne);
    if (ExecuterDialogue(d) != QDialog::Accepted || mode == fmVisualisation) return false;
    // The values are built on top of ligne, so what the dialog does not show, such as the line's
    // identifier, is kept.
    const TOperationDev v = d.Valeur(ligne);
    if (mode == fmAjout) {
        ligne = v;
        return true;
    }
    // Confirming without a change counts as no modification; otherwise Valeur would mark a stored
    // line as modified for nothing.
    if (v.AnneeExercice == ligne.AnneeExercice && v.Numero == ligne.Numero && v.Libelle == ligne.Libelle &&
        v.Debit == ligne.Debit && v.Credit == ligne.Credit)
        return false;
    ligne = v;
    return true;
}

void TfrmDetailLigneDevSoldeCompte::ChargerLigne(const TOperationDev& l) {
    edExercice->setText(QString::number(l.AnneeExercice));
    // -1 means no operation number and is shown as an empty field; Valeur does the reverse.
    edNumero->setText(l.Numero == -1 ? QString() : QString::number(l.Numero));
    edDetail->setText(l.Libelle);
    edDebit->SetValue(l.Debit);
    edCredit->SetValue(l.Credit);
    // Relies on the access mode having been set before the line is loaded, as Saisir does.
    const bool lecture = FormAcces() == fmVisualisation;
    for (QLineEdit* e : {edExercice, edNumero, edDetail, static_cast<QLineEdit*>(edDebit), static_cast<QLineEdit*>(edCredit)})
        e->setEnabled(!lecture);
}

bool TfrmDetailLigneDevSoldeCompte::ControlerEcran() {
    // Returns 0 for a sound line, otherwise the number of the message to show. That number also
    // picks the field to focus: 494 the detail, 890 the debit, any other the exercise.
    const int m = ControlerLigneDev(edExercice->text(), edDetail->text(), edDebit->GetValue(), edCredit->GetValue(), annee_);
    if (m == 0) return true;
    Avertir(dmMain()->GetMessageTexte(m));
    (m == 494 ? static_cast<QWidget*>(edDetail) : m == 890 ? static_cast<QWidget*>(edDebit) : edExercice)->setFocus();
    return false;
}

bool TfrmDetailLigneDevSoldeCompte::Appliquer() {
    // When the base class refuses, the line is not handed over and the typed values stay for
    // correction.
    if (!TfrmCModeleDetailAppliquer::Appliquer()) return false;
    if (applique_) applique_(Valeur(TOperationDev{}));
    // The dialog is cleared for the next line, from its exercise.
    ViderSaisies();
    edExercice->setFocus();
    return true;
}

TOperationDev TfrmDetailLigneDevSoldeCompte::Valeur(const TOperationDev& avant) const {
    TOperationDev v = avant;
    // Text that is not a number gives 0 here, so the value counts only once ControlerEcran has
    // accepted the field.
    v.AnneeExercice = edExercice->text().trimmed().toInt();
    bool ok = false;
    const int n = edNumero->text().trimmed().toInt(&ok);
    // An empty field fails to convert and becomes -1, whereas "0012" becomes 12.
    v.Numero = ok ? n : -1;
    v.Libelle = edDetail->text().trimmed();
    v.Debit = edDebit->GetValue();
    v.Credit = edCredit->GetValue();
    // A new line stays new; a stored one becomes modified.
    v.Etat = avant.LigneDeveloppementId == -1 ? 0 : 2;
    return v;
}

// ---- the page-number dialog ----

TfrmEditionEtatDevSoldeCompte::TfrmEditionEtatDevSoldeCompte(QWidget* owner) : TfrmCModeleDetail(owner) {
    setObjectName(QStringLiteral("frmEditionEtatDevSoldeCompte"));
    seNumPage = new QSpinBox(PanelDetail);
    seNumPage->setRange(0, 65535);
    edNumero = new QLineEdit(PanelDetail);
    edLibelle = new QLineEdit(PanelDetail);
    // The account is shown for information; without focus on these two fields, the keyboard goes
    // to the page number.
    for (QLineEdit* e : {edNumero, edLibelle}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    auto* g = new QGridLayout(PanelDetail);
    g->addWidget(edNumero, 0, 0);
    g->addWidget(edLibelle, 0, 1);
    g->addWidget(new QLabel(L("N° de page"), PanelDetail), 1, 0);
    g->addWidget(seNumPage, 1, 1);
    SetFormAcces(fmStandard);
    AppliquerFormAcces();
    SetHelpContext(63622);
}

// For display only: the account actually printed is the one Print puts in the data module.
void TfrmEditionEtatDevSoldeCompte::AfficherCompte(const QString& numero, const QString& libelle) {
    edNumero->setText(numero);
    edLibelle->setText(libelle);
}

// Registers one opener for each of the two actions that lead to this list; they differ only by the
// origin given to the data module, 1 or 0.
void RegisterBalanceDevelopmentWindows() {
    for (const char* action : {"ActionADDeveloppementSolde", "ActionPSDeveloppementSolde"}) {
        // QByteArray compares the characters; == between two char pointers would compare
        // addresses.
        const int origine = QByteArray(action) == "ActionADDeveloppementSolde" ? 1 : 0;
        // The origin is captured by value because the opener is called long after the loop
        // variable is gone.
        TMainForm::RegisterOpener(QString::fromLatin1(action), [origine](const ActionDef& a, TFormMode mode) {
            if (mode == fmNone) return;
            // The warning comes before the window, with the same origin as the list about to open.
            handover::AvertirDocument(*dmMain(), origine);
            TfrmVisuEtatDevSoldeCompte::ShowCreate(
                a.windowCaption.isEmpty() ? L("Etat de développement de solde du compte") : a.windowCaption, mode, origine);
        });
    }
}

}  // namespace qor::ledrin::developments
