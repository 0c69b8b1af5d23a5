/*
 * Lists the accounts whose balance has to be developed, lets their tickets be typed and saved, and
 * prints the result. RafraichirSur is the single path that reloads the list, and the selection,
 * the buttons and the current account follow from it. Modify and View open the detail dialog on
 * the current account; it edits its lines in memory, takes each ticket from Saisir, and hands the
 * lines to the list's data module only when their total equals the balance. After a change or a
 * printing the list is loaded again.
 */
#include "ledrin/closing/developments/ui/title_development_windows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <algorithm>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "ledrin/closing/handover/ui/handover_openers.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::developments {

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
void Dire(const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); }
}  // namespace

// Builds the second tab and the actions but loads nothing: the first load comes from SetOrigine,
// once the mode is known.
TfrmVisuEtatDevSoldeCteTitres::TfrmVisuEtatDevSoldeCteTitres(QWidget* parent)
    : TfrmModeleVisuAOnglet(parent), dm_(std::make_unique<TdmEtatDevSoldeCompteTitre>(*dmMain(), ContexteSession(), 1)) {
    setObjectName(QStringLiteral("frmVisuEtatDevSoldeCteTitres"));
    // The tab widget stays silent until the constructor ends. Without this, a tab change signalled
    // while "Document" is added could run OngletChange before the menu and the dataset are in
    // place.
    const QSignalBlocker bloque(pcVisuOnglet);
    pcVisuOnglet->setTabText(0, L("Saisie"));
    auto* doc = new QWidget(pcVisuOnglet);
    (new QVBoxLayout(doc))->setContentsMargins(0, 0, 0, 0);
    pcVisuOnglet->addTab(doc, L("Document"));
    RetirerActions({ActionAjouter, ActionSupprimer});
    ActionModifier->setText(L("Développer..."));
    ActionModifier->setToolTip(L("Développement le solde du compte titre"));
    ActionVisualiser->setText(L("Visualiser..."));
    ActionImprimer->setText(L("Editer..."));
    ActionImprimer->setToolTip(L("Editer le développement de solde du compte titre"));
    ActionEditerTout = new QAction(L("Editer tout..."), this);
    ActionEditerTout->setToolTip(L("Editer tout les développement de solde du compte Titres"));
    connect(ActionEditerTout, &QAction::triggered, this, guarded([this] { EditerTout(); }));
    // The menu is kept in menu_ because OngletChange gives it another title on each tab.
    menu_ = MenuPropre(L("Developpement C.Titres"),
                       {ActionModifier, ActionVisualiser, ActionImprimer, ActionEditerTout, ActionSeparateur3, ActionActualiser});
    pnSelection->setVisible(false);
    dsGrilleVisu->SetDataset(&lignes_);
    SetHelpContext(63711);
    // Column 2 is the label, after the hidden id (0) and the account number (1).
    SetColumnToResize(2);
}

// lignes_ belongs to this class and is destroyed before the base class part that holds
// dsGrilleVisu, so the source must let go of it first.
TfrmVisuEtatDevSoldeCteTitres::~TfrmVisuEtatDevSoldeCteTitres() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuEtatDevSoldeCteTitres::ShowCreate(const QString& caption, TFormMode mode, int origine) {
    openWindow<TfrmVisuEtatDevSoldeCteTitres>(
        caption,
        [&](TfrmVisuEtatDevSoldeCteTitres& w) {
            w.SetFormMode(mode);
            // Setting the mode may close the window at once; no accounts are then loaded for it.
            if (!w.ClosedAtOnce()) w.SetOrigine(origine);
        },
        QStringLiteral("Impossible d'ouvrir la fenêtre de visualisation"));
}

// The origin has to reach the data module before the reload, which selects the accounts with it.
// -1 stands for no account to return to.
void TfrmVisuEtatDevSoldeCteTitres::SetOrigine(int origine) {
    dm_->Origine = origine;
    RafraichirSur(-1);
}

// Looks up the grid's current id in comptes_. The result is null when the list is empty or the id
// is not in it, and it points into the vector: the next RafraichirSur replaces the vector, so keep
// the id or a copy across a reload.
const CompteDevTitre* TfrmVisuEtatDevSoldeCteTitres::CompteCourant() const {
    const std::int64_t id = GetIdCourant();
    const auto it = std::find_if(comptes_.begin(), comptes_.end(), [id](const CompteDevTitre& c) { return c.compteId == id; });
    return it == comptes_.end() ? nullptr : &*it;
}

std::int64_t TfrmVisuEtatDevSoldeCteTitres::Suivant(std::int64_t id) const {
    const auto it = std::find_if(comptes_.begin(), comptes_.end(), [id](const CompteDevTitre& c) { return c.compteId == id; });
    return it == comptes_.end() || it + 1 == comptes_.end() ? -1 : (it + 1)->compteId;
}

// The page number is not needed, as RafraichirSur asks the tab widget itself; the current account
// stays selected.
void TfrmVisuEtatDevSoldeCteTitres::RefreshData(int) { RafraichirSur(GetIdCourant()); }

void TfrmVisuEtatDevSoldeCteTitres::OngletChange(int p) {
    SetHelpContext(p == 1 ? 63721 : 63711);
    // The menu is spelt as each tab has it.
    if (menu_) menu_->setTitle(p == 1 ? L("Développement C.Titres") : L("Developpement C.Titres"));
    // The two tabs select different accounts, so the list is read again without trying to keep the
    // old selection.
    RafraichirSur(-1);
}

// Reloads the accounts of the current tab and goes back to the given id, with -1 for none. Data,
// grid, position and buttons are done in that order, since each step relies on the one before.
void TfrmVisuEtatDevSoldeCteTitres::RafraichirSur(std::int64_t id) {
    const bool document = onglet() == 1;
    try {
        comptes_ = dm_->SelectionnerComptes(document ? OngletDevTitre::Document : OngletDevTitre::Saisie);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(381), QStringLiteral("TfrmVisuEtatDevSoldeCteTitres.RefreshData"));
        // When the selection throws, comptes_ has not been assigned and the grid has not been
        // refilled, so the old rows and the old accounts still agree.
        return;
    }
    std::vector<QStringList> rangs;
    rangs.reserve(comptes_.size());
    for (const CompteDevTitre& c : comptes_)
        rangs.push_back({QString::number(c.compteId), c.numero, c.libelle, MontantToStr(c.Solde()), c.etat});
    lignes_.Remplir({QStringLiteral("COMPTE_CG_ID"), L("Compte"), L("Libellé"), L("Solde"),
                     document ? L("Edité ") : L("A développer ")},
                    rangs);
    DBGrid_VisuListe->setColumnHidden(0, true);
    Positionner(id);
    // Called directly so that the actions follow comptes_ even when the reload leaves the grid
    // empty or on the same row.
    dsGrilleVisuDataChange();
}

// Visibility depends on the mode and the tab, enabling also on there being a row. In a read-only
// window on "Saisie" with accounts, for example, Modifier is hidden and Visualiser enabled; on
// "Document" Visualiser is greyed and both printing actions stay hidden.
void TfrmVisuEtatDevSoldeCteTitres::dsGrilleVisuDataChange() {
    const bool rien = comptes_.empty(), entree = onglet() == 0;
    ActionModifier->setVisible(Ecriture() && entree);
    ActionModifier->setEnabled(Ecriture() && entree && !rien);
    ActionVisualiser->setEnabled(entree && !rien);
    for (QAction* a : {ActionImprimer, ActionEditerTout}) {
        a->setVisible(Ecriture() && !entree);
        a->setEnabled(Ecriture() && !entree && !rien);
    }
}

void TfrmVisuEtatDevSoldeCteTitres::Modify() {
    // Without the right to write, or from the "Document" tab, the same command opens the
    // development for reading.
    if (!Ecriture() || onglet() != 0) return View();
    const std::int64_t id = GetIdCourant();
    // The list may be out of date, so it is read again before the dialog opens. If the account has
    // left it, the selection no longer has the same id and message 504 is shown instead of another
    // account's development.
    RafraichirSur(id);
    if (!CompteCourant() || CompteCourant()->compteId != id) return Dire(dmMain()->GetMessageTexte(504));
    TfrmDetailDevSoldeCteTitres::ShowCreateModal(*this, fmModification);
    RafraichirSur(id);
}

void TfrmVisuEtatDevSoldeCteTitres::View() {
    if (CompteCourant()) TfrmDetailDevSoldeCteTitres::ShowCreateModal(*this, fmVisualisation);
}

// Prints the current account when seul is true, otherwise all of them. Mode and tab are checked
// here too, so a call that does not come from the greyed actions obeys the same rule.
void TfrmVisuEtatDevSoldeCteTitres::editer(bool seul) {
    if (!Ecriture() || onglet() != 1 || comptes_.empty()) return;
    // For a single printing the data module takes the account from its own CompteCourant, so it
    // must be set before Editer.
    if (seul && CompteCourant()) dm_->CompteCourant = CompteCourant()->compteId;
    try {
        if (dm_->Editer(seul, TEntetePage::Courant(), [this](report::Report& r) { report::ui::preview(r, this); }) == 509)
            Dire(dmMain()->GetMessageTexte(509));
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(514), QStringLiteral("ActionEditerExecute"));
    }
    // The last column of this tab tells what has been printed, so the list is reloaded, after an
    // error as well.
    RafraichirSur(GetIdCourant());
}

void TfrmVisuEtatDevSoldeCteTitres::Print() { editer(true); }
void TfrmVisuEtatDevSoldeCteTitres::EditerTout() { editer(false); }

// Keeps a reference to the list for its account, its data module and its right to write; the list
// must outlive the dialog.
TfrmDetailDevSoldeCteTitres::TfrmDetailDevSoldeCteTitres(TfrmVisuEtatDevSoldeCteTitres& liste, QWidget* owner)
    : TfrmCModeleDetail(owner), liste_(liste) {
    setObjectName(QStringLiteral("frmDetailDevSoldeCteTitres"));
    lbCompte = new QLabel(PanelDetail);
    lbTotal = new QLabel(PanelDetail);
    grille = new QTableWidget(0, 4, PanelDetail);
    grille->setHorizontalHeaderLabels({L("Nature"), L("Nombre"), L("Valeur unitaire"), L("Montant")});
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells cannot be edited in place, so every change goes through the ticket dialog and its
    // checks.
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    btAjouter = new QPushButton(L("&Ajouter..."), PanelDetail);
    btModifier = new QPushButton(L("&Modifier..."), PanelDetail);
    btSupprimer = new QPushButton(L("&Supprimer"), PanelDetail);
    auto* g = new QGridLayout(PanelDetail);
    g->addWidget(lbCompte, 0, 0, 1, 3);
    g->addWidget(grille, 1, 0, 1, 3);
    g->addWidget(lbTotal, 2, 0, 1, 3);
    g->addWidget(btAjouter, 3, 0);
    g->addWidget(btModifier, 3, 1);
    g->addWidget(btSupprimer, 3, 2);
    connect(btAjouter, &QPushButton::clicked, this, guarded([this] { AjouterTicket(); }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { ModifierTicket(); }));
    connect(btSupprimer, &QPushButton::clicked, this, guarded([this] { SupprimerTicket(); }));
    connect(grille, &QTableWidget::cellDoubleClicked, this, guarded([this] { ModifierTicket(); }));
    SetHelpContext(63712);
}

int TfrmDetailDevSoldeCteTitres::ShowCreateModal(TfrmVisuEtatDevSoldeCteTitres& liste, TFormAcces mode) {
    TfrmDetailDevSoldeCteTitres d(liste, &liste);
    // The access mode comes before initialiser, because RemplirGrille reads it to enable the three
    // buttons.
    d.SetFormAcces(mode);
    d.AppliquerFormAcces();
    d.setWindowTitle(TfrmCModeleDetail::CaptionOf(mode).trimmed() + L(" d'un développement de solde du compte 88"));
    d.initialiser();
    return ExecuterDialogue(d);
}

// Copies the account, since the list may replace its vector at the next reload. lues_ keeps the
// lines as they were read while lignes_ takes the changes; the save receives both. With no current
// account the dialog stays empty.
void TfrmDetailDevSoldeCteTitres::initialiser() {
    const CompteDevTitre* c = liste_.CompteCourant();
    if (!c) return;
    compte_ = *c;
    // ChargerOperations takes no argument and works on this account, so the order of these two
    // lines matters.
    liste_.DataModule().CompteCourant = compte_.compteId;
    lues_ = liste_.DataModule().ChargerOperations();
    lignes_ = lues_;
    lbCompte->setText(compte_.numero + L("   ") + compte_.libelle + L("   Solde à justifier : ") + MontantToStr(compte_.Solde()));
    RemplirGrille();
}

// Redraws the grid from lignes_ after each change and adds up the lines that are not deleted.
// Amounts are worked out again from number and unit value, as ControlerEcran does, so the total
// shown is the one compared.
void TfrmDetailDevSoldeCteTitres::RemplirGrille() {
    grille->setRowCount(0);
    Currency total;
    for (std::size_t i = 0; i < lignes_.size(); ++i) {
        const TOperationDevTitre& t = lignes_[i];
        if (t.Etat == 1) continue;
        const int r = grille->rowCount();
        grille->insertRow(r);
        auto* nature = new QTableWidgetItem(t.Nature);
        nature->setData(Qt::UserRole, static_cast<int>(i));
        grille->setItem(r, 0, nature);
        grille->setItem(r, 1, new QTableWidgetItem(QString::number(t.Nombre)));
        grille->setItem(r, 2, new QTableWidgetItem(MontantToStr(t.ValeurUnitaire)));
        grille->setItem(r, 3, new QTableWidgetItem(MontantToStr(MontantTitre(t.Nombre, t.ValeurUnitaire))));
        total += MontantTitre(t.Nombre, t.ValeurUnitaire);
    }
    lbTotal->setText(L("Total saisi : ") + MontantToStr(total));
    const bool modif = FormAcces() == fmModification;
    btAjouter->setEnabled(modif);
    btModifier->setEnabled(modif && grille->rowCount() > 0);
    btSupprimer->setEnabled(modif && grille->rowCount() > 0);
}

// Gives the index in lignes_ stored in the current row, or -1 when no row is current.
int TfrmDetailDevSoldeCteTitres::indexTicket() const {
    const int r = grille->currentRow();
    return r < 0 || !grille->item(r, 0) ? -1 : grille->item(r, 0)->data(Qt::UserRole).toInt();
}

void TfrmDetailDevSoldeCteTitres::AjouterTicket() {
    if (FormAcces() != fmModification || !liste_.Ecriture()) return;
    TOperationDevTitre t;
    if (!TfrmDetailTicketsDevSoldeCteTitres::Saisir(this, fmAjout, t)) return;
    lignes_.push_back(t);
    RemplirGrille();
}

void TfrmDetailDevSoldeCteTitres::ModifierTicket() {
    const int i = indexTicket();
    if (i < 0 || FormAcces() != fmModification || !liste_.Ecriture()) return;
    TOperationDevTitre& t = lignes_[static_cast<std::size_t>(i)];
    // The dialog works on a copy, so a cancelled or unchanged entry leaves the line and its state
    // alone.
    TOperationDevTitre copie = t;
    if (!TfrmDetailTicketsDevSoldeCteTitres::Saisir(this, fmModification, copie)) return;
    // A line whose id is still -1 stays in state 0 after a change, whereas one that already has an
    // id goes to 2, changed.
    copie.Etat = t.LigneDeveloppementTitreId == -1 ? 0 : 2;
    t = copie;
    RemplirGrille();
}

void TfrmDetailDevSoldeCteTitres::SupprimerTicket() {
    const int i = indexTicket();
    if (i < 0 || FormAcces() != fmModification || !liste_.Ecriture()) return;
    if (MessageDlgQOR(L("Etes-vous sûr de vouloir supprimer cette opération ?"), mtConfirmation, mbYesNo, 0) != mrYes) return;
    // The line is only marked 1, not erased: the other rows keep their indexes and the save still
    // sees which line went.
    lignes_[static_cast<std::size_t>(i)].Etat = 1;
    RemplirGrille();
}

// Accepts only an exact match with the balance. For 42.00, 12 tickets at 3.50 pass, while 11 give
// 38.50 and are refused with message 510.
bool TfrmDetailDevSoldeCteTitres::ControlerEcran() {
    Currency total;
    for (const TOperationDevTitre& t : lignes_)
        if (t.Etat != 1) total += MontantTitre(t.Nombre, t.ValeurUnitaire);
    if (total == compte_.Solde()) return true;
    Dire(dmMain()->GetMessageTexte(510));
    grille->setFocus();
    return false;
}

// Saves the lines through the list's data module. mrNone keeps the dialog open with the typed
// lines after an error or a refusal; on success the result is left as it was.
void TfrmDetailDevSoldeCteTitres::Modifier() {
    if (!liste_.Ecriture()) return SetModalResult(mrNone);
    ResultatDevTitre r;
    try {
        r = liste_.DataModule().EnregistrerOperations(lignes_, lues_);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(486), QStringLiteral("TfrmDetailDevSoldeCteTitres.modifier"));
        return SetModalResult(mrNone);
    }
    if (!r.enregistre) {
        Dire(r.texte);
        SetModalResult(mrNone);
    }
}

TfrmDetailTicketsDevSoldeCteTitres::TfrmDetailTicketsDevSoldeCteTitres(QWidget* owner) : TfrmCModeleDetail(owner) {
    setObjectName(QStringLiteral("frmDetailTicketsDevSoldeCteTitres"));
    edNature = new QLineEdit(PanelDetail);
    edNature->setMaxLength(30);
    edNombre = new QLineEdit(QStringLiteral("0"), PanelDetail);
    // Four characters cap the number at 9999.
    edNombre->setMaxLength(4);
    edValeur = new TNombreCurrency(PanelDetail);
    lbMontant = new QLabel(PanelDetail);
    auto* boite = new QGroupBox(L("Tickets en stock"), PanelDetail);
    (new QVBoxLayout(PanelDetail))->addWidget(boite);
    auto* g = new QGridLayout(boite);
    g->addWidget(new QLabel(L("Nature - N° des séries"), PanelDetail), 0, 0);
    g->addWidget(edNature, 0, 1);
    g->addWidget(new QLabel(L("Nombre"), PanelDetail), 1, 0);
    g->addWidget(edNombre, 1, 1);
    g->addWidget(new QLabel(L("Valeur unitaire"), PanelDetail), 2, 0);
    g->addWidget(edValeur, 2, 1);
    g->addWidget(new QLabel(L("Montant"), PanelDetail), 3, 0);
    g->addWidget(lbMontant, 3, 1);
    // Runs on each change of number or unit value, including when Saisir fills the fields of an
    // existing ticket.
    const auto recalculer = guarded([this] { lbMontant->setText(MontantToStr(MontantTitre(Nombre(), edValeur->GetValue()))); });
    connect(edNombre, &QLineEdit::textChanged, this, recalculer);
    connect(edValeur, &QLineEdit::textChanged, this, recalculer);
    SetHelpContext(63613);
}

// Empty or non-numeric text gives 0, which ControlerEcran refuses just like a typed 0.
int TfrmDetailTicketsDevSoldeCteTitres::Nombre() const { return edNombre->text().trimmed().toInt(); }

// Opens the dialog for one ticket and writes to it only when returning true. False means cancelled
// or, for an existing ticket, nothing changed.
bool TfrmDetailTicketsDevSoldeCteTitres::Saisir(QWidget* owner, TFormAcces mode, TOperationDevTitre& ticket) {
    TfrmDetailTicketsDevSoldeCteTitres d(owner);
    d.SetFormAcces(mode);
    d.AppliquerFormAcces();
    d.setWindowTitle(TfrmCModeleDetail::CaptionOf(mode).trimmed() + L(" d'une opération de développement de solde"));
    if (mode != fmAjout) {
        d.edNature->setText(ticket.Nature);
        d.edNombre->setText(QString::number(ticket.Nombre));
        d.edValeur->SetValue(ticket.ValeurUnitaire);
    }
    if (ExecuterDialogue(d) != QDialog::Accepted) return false;
    // Starting from the given ticket carries over what the dialog does not show, such as its id
    // and state.
    TOperationDevTitre v = ticket;
    v.Nature = d.edNature->text().trimmed();
    v.Nombre = d.Nombre();
    v.ValeurUnitaire = d.edValeur->GetValue();
    v.Montant = MontantTitre(v.Nombre, v.ValeurUnitaire);
    // An unchanged ticket counts as no entry; otherwise ModifierTicket would mark a stored line as
    // changed for nothing.
    if (mode != fmAjout && v.Nature == ticket.Nature && v.Nombre == ticket.Nombre && v.ValeurUnitaire == ticket.ValeurUnitaire)
        return false;
    ticket = v;
    return true;
}

bool TfrmDetailTicketsDevSoldeCteTitres::ControlerEcran() {
    const int m = ControlerTicket(edNature->text(), Nombre());
    if (m == 0) return true;
    Dire(dmMain()->GetMessageTexte(m));
    (m == 469 ? edNature : edNombre)->setFocus();
    return false;
}

// Two menu actions open the same window and differ only by the origin. It is captured by value
// because the opener runs long after ouvrir has returned.
void RegisterTitleDevelopmentWindows() {
    const auto ouvrir = [](int origine) {
        return [origine](const ActionDef& a, TFormMode mode) {
            if (mode == fmNone) return;
            // The warning about the document comes before the window opens, and not at all for
            // fmNone.
            handover::AvertirDocument(*dmMain(), origine);
            TfrmVisuEtatDevSoldeCteTitres::ShowCreate(
                a.windowCaption.isEmpty() ? L("Etat de développement de solde comptes valeurs inactives") : a.windowCaption,
                mode, origine);
        };
    };
    TMainForm::RegisterOpener(QStringLiteral("ActionADDeveloppementSoldeT"), ouvrir(1));
    TMainForm::RegisterOpener(QStringLiteral("ActionPSDeveloppementSoldeT"), ouvrir(0));
}

}  // namespace qor::ledrin::developments
