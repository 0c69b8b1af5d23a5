// The supplies inventory's list window and its two dialogs over TdmInventaireAPPRO.
#include "ledrin/closing/handover/ui/inventory_windows.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "platform/report/ui/preview_dialog.h"
#include "platform/text/formats.h"

namespace qor::ledrin::handover {

namespace {

// Shows the supplies accounts, lets the user justify one through a dialog that holds its lines in
// memory, and prints the statement. The list window loads the accounts, opens the account dialog
// on a copy of the current one, then reloads and returns to the same account. The account dialog
// owns the vector of lines, and the one-line dialog edits that vector directly through a reference
// to its caller. Nothing reaches the base until the account dialog is validated, when the whole
// vector goes to the data module at once. Deleted lines therefore stay in the vector, marked by
// etat 1, until that save.
const QString kModifiee = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
    "sauvegardées.");

// Gives "id - name" when a current establishment is loaded, and falls back to the bare id of the
// session otherwise, so the field is filled in both cases.
QString etablissementCourant() {
    if (EtablissementCourant)
        return EtablissementCourant->ETABLISSEMENT_ID + QStringLiteral(" - ") + EtablissementCourant->PATRONYME;
    return ContexteSession().etablissementId;
}

// The order of these columns is a contract with RefreshData, which builds its rows in the same
// order, and with the column numbers used there and in the constructor: 1 is NUMERO, 2 is LIBELLE.
// Column 0 carries the account id and has no title.
const std::vector<TColonneGrille>& colonnesComptes() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<TColonneGrille> c = {
        {QStringLiteral("COMPTE_REFERENCE_ID"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("NUMERO"), QStringLiteral("Compte"), 8, Qt::AlignCenter},
        {QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 0, Qt::AlignLeft},
        {QStringLiteral("JUSTIFIE"), QStringLiteral("Justifié"), 8, Qt::AlignCenter}};
    return c;
}

// An empty std::function would throw if called, so the dialog's own modal loop runs when no
// executor is set.
int executer(const std::function<int(QDialog&)>& executeur, QDialog& d) { return executeur ? executeur(d) : d.exec(); }

// Unit values keep three decimals, as in the entry field of the line dialog; the other amounts of
// the grid go through MontantToStr.
QString valeurUnitaire(Currency v) { return formatAmount(v.rounded(3), 3); }

}  // namespace

// ---- the list of accounts ----

TfrmVisuInventaireAPPRO::TfrmVisuInventaireAPPRO(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuInventaireAPPRO"));
    SetHelpContext(6331);
    // Dereferences dmMain(), so the main data module must exist before the window is built.
    dm_ = std::make_unique<TdmInventaireAPPRO>(*dmMain(), ContexteSession());
    for (QWidget* w : {static_cast<QWidget*>(cbSelection), static_cast<QWidget*>(cbSearch),
                       static_cast<QWidget*>(cbTri), static_cast<QWidget*>(edAtteindre),
                       static_cast<QWidget*>(lbSelection), static_cast<QWidget*>(lbTri),
                       static_cast<QWidget*>(lbAtteindre)})
        w->hide();
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(QStringLiteral("Etablissement"), listArea()));
    edEtablissement = new QLineEdit(etablissementCourant(), listArea());
    edEtablissement->setReadOnly(true);
    ligne->addWidget(edEtablissement, 1);
    // The cast relies on the list area having a vertical box layout. Index 0 puts the
    // establishment above what the template already placed there.
    static_cast<QVBoxLayout*>(listArea()->layout())->insertLayout(0, ligne);
    // "Justifier" is the template's Modifier; there is nothing to add or delete.
    RetirerActions({ActionAjouter, ActionSupprimer});
    // Both names point to one QAction, so the text, visibility and enabled state set through
    // ActionJustifier are those of the template's Modifier.
    ActionJustifier = ActionModifier;
    ActionJustifier->setText(QStringLiteral("&Justifier"));
    ActionJustifier->setToolTip(QStringLiteral("Justifier"));
    ActionJustifier->setStatusTip(QStringLiteral("Justifier un élément"));
    ActionImprimer->setText(QStringLiteral("&Editer"));
    MenuPropre(QStringLiteral("Inventaire des approvisionnements"),
               {ActionJustifier, ActionVisualiser, ActionImprimer, ActionActualiser});
    // The data source keeps a pointer to a member of this window; the destructor has to undo this.
    dsGrilleVisu->SetDataset(&lignes_);
    // Column 2 is LIBELLE, the one that takes the remaining width when RedimensionnerColonne runs.
    SetColumnToResize(2);
}

// Members of this class, lignes_ among them, are destroyed before the base class part. Detaching
// the dataset first keeps the data source from pointing to a destroyed object while the base is
// torn down.
TfrmVisuInventaireAPPRO::~TfrmVisuInventaireAPPRO() { dsGrilleVisu->SetDataset(nullptr); }

// Opens the list and fills it. The origin and the mode are set before the first load, since the
// mode decides which actions RefreshData enables at its end, and the origin is what Print later
// hands to the module.
TfrmVisuInventaireAPPRO* TfrmVisuInventaireAPPRO::ShowCreate(const QString& caption, TFormMode mode, int origine) {
    auto* w = openWindow<TfrmVisuInventaireAPPRO>(
        caption,
        [&](TfrmVisuInventaireAPPRO& f) {
            f.SetOrigine(origine);
            f.SetFormMode(mode);
            // Setting the mode can already have closed the window; in that case no options are set
            // and no query runs.
            if (!f.ClosedAtOnce()) {
                f.SetVisuOptions(0);
                f.RefreshData();
            }
        },
        QStringLiteral("LEDRIN : Impossible d'ouvrir la fenêtre de visualisation"));
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    return w;
}

// Finds the account by the id of the current row rather than by row number. The pointer leads into
// comptes_ and dies at the next RefreshData; it is null when the id matches no loaded account.
const CompteInventaire* TfrmVisuInventaireAPPRO::CompteCourant() const {
    const std::int64_t id = GetIdCourant();
    for (const CompteInventaire& c : comptes_)
        if (c.compteReferenceId == id) return &c;
    return nullptr;
}

// Reads the accounts again, rebuilds the text rows shown by the grid, then sets the columns, the
// selection and the actions. comptes_ and lignes_ are replaced together, so both describe the same
// reading.
void TfrmVisuInventaireAPPRO::RefreshData() {
    RelireListe([this] {
        comptes_ = dm_->DefinirRequeteGrilleVisu();
        QStringList champs;
        for (const TColonneGrille& c : colonnesComptes()) champs << c.champ;
        std::vector<QStringList> lignes;
        // Values follow the order of colonnesComptes. An account with at least one line shows
        // "Oui"; with 0 lines the cell stays empty rather than saying no.
        for (const CompteInventaire& c : comptes_)
            lignes.push_back({QString::number(c.compteReferenceId), c.numero, c.libelle,
                              c.lignes > 0 ? QStringLiteral("Oui") : QString()});
        lignes_.Remplir(champs, lignes);
    });
    dsGrilleVisu->Reset();
    AppliquerColonnes(DBGrid_VisuListe, dsGrilleVisu, colonnesComptes());
    // Column 1, the account number, gets its fixed width before RedimensionnerColonne shares out
    // the rest; in the other order the label column would be sized against the old width.
    DBGrid_VisuListe->horizontalHeader()->resizeSection(1, 65);
    syncGridToDataset();
    RedimensionnerColonne();
    // The number of accounts may have gone to or from zero, so the actions are worked out again.
    dsGrilleVisuDataChange();
}

// Justifying and printing need write mode and at least one account; viewing needs an account
// alone. In read mode with 3 accounts, Visualiser is enabled while Justifier and Editer are not.
// Refreshing stays possible on an empty list.
void TfrmVisuInventaireAPPRO::dsGrilleVisuDataChange() {
    const bool rien = comptes_.empty();
    const bool rw = FormMode() == fmReadWrite;
    ActionJustifier->setVisible(true);
    ActionJustifier->setEnabled(rw && !rien);
    ActionImprimer->setEnabled(rw && !rien);
    ActionVisualiser->setEnabled(!rien);
    ActionActualiser->setEnabled(true);
}

// Common path of Modify and View: runs the account dialog in the given access mode, then reloads
// the list whatever the outcome, because the "Oui" of the account may have changed.
void TfrmVisuInventaireAPPRO::ouvrir(TFormAcces mode) {
    const CompteInventaire* c = CompteCourant();
    if (!c) return;
    // A copy, because the id is needed after RefreshData has replaced the vector that c points
    // into.
    const CompteInventaire compte = *c;
    {
        TfrmDetailJustifInventaire d(*dm_, compte, this);
        // The access mode has to be known before initialiser fills the grid, since filling it also
        // decides whether the modify and delete actions are enabled.
        d.SetFormAcces(mode);
        d.AppliquerFormAcces();
        // Appended to the title as it stands after AppliquerFormAcces, so this belongs to one
        // opening and must not be repeated on the same dialog.
        d.setWindowTitle(d.windowTitle() + QStringLiteral(" d'une justification d'inventaire"));
        // Handed down so that the line dialogs opened from there run in the same way as this one.
        d.executeur = executeur;
        d.initialiser();
        executer(executeur, d);
    }
    RefreshData();
    // The reload loses the current row; the account is found again by its id.
    Positionner(compte.compteReferenceId);
    syncGridToDataset();
    dsGrilleVisuDataChange();
}

// Without write mode the request turns into a view instead of being ignored.
void TfrmVisuInventaireAPPRO::Modify() {
    // Reached from an action or the grid: the access is checked again.
    if (FormMode() != fmReadWrite) {
        View();
        return;
    }
    ouvrir(fmModification);
}

void TfrmVisuInventaireAPPRO::View() { ouvrir(fmVisualisation); }

// Prints the statement for the origin given at opening. It returns silently without write mode or
// without accounts, the same condition that enables the action.
void TfrmVisuInventaireAPPRO::Print() {
    if (FormMode() != fmReadWrite || comptes_.empty()) return;
    // Taken before printing because the list is reloaded afterwards and the position would be
    // lost.
    const std::int64_t id = GetIdCourant();
    // Without a current establishment the signatures keep their default values and the statement
    // is still printed.
    SignaturesInventaire s;
    if (EtablissementCourant) {
        s.estAgence = EtablissementCourant->EstAgence();
        s.ville = EtablissementCourant->VILLE;
        s.comptable = EtablissementCourant->COMPTABLE;
        s.gestionnaire = EtablissementCourant->GESTIONNAIRE;
        s.chefEtablissement = EtablissementCourant->CHEF_ETABLISSEMENT;
    }
    // A preview set from outside takes precedence; otherwise the report opens in the standard
    // preview with this window as its parent.
    const ledger::TApercu voir =
        apercu ? apercu : ledger::TApercu([this](report::Report& r) { report::ui::preview(r, this); });
    dm_->Imprimer(origine_, TEntetePage::Courant(), s, voir);
    RefreshData();
    Positionner(id);
    syncGridToDataset();
}

// ---- the lines of one account ----

TfrmDetailJustifInventaire::TfrmDetailJustifInventaire(TdmInventaireAPPRO& dm, const CompteInventaire& compte,
                                                       QWidget* owner)
    : TfrmCModeleDetail(owner), dm_(dm), compte_(compte) {
    setObjectName(QStringLiteral("frmDetailJustifInventaire"));
    SetHelpContext(6332);
    resize(720, 400);
    auto* l = new QVBoxLayout(PanelDetail);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(QStringLiteral("Compte"), PanelDetail));
    edNumero = new QLineEdit(PanelDetail);
    edLibelle = new QLineEdit(PanelDetail);
    for (QLineEdit* e : {edNumero, edLibelle}) e->setReadOnly(true);
    ligne->addWidget(edNumero);
    ligne->addWidget(edLibelle, 1);
    l->addLayout(ligne);
    sgLignes = new TVeskStringGrid(PanelDetail);
    // Shown: designation, unit, quantity, unit value, value; kept hidden: the stored id and the
    // line's position in the list.
    sgLignes->SetColCount(7);
    sgLignes->setHorizontalHeaderLabels({QStringLiteral("Désignation"), QStringLiteral("Unité"),
                                         QStringLiteral("Quantité"), QStringLiteral("Valeur unitaire"),
                                         QStringLiteral("Valeur totale"), QString(), QString()});
    sgLignes->setColumnHidden(5, true);
    sgLignes->setColumnHidden(6, true);
    // Cells cannot be typed in; changes go through the line dialog, which keeps lignes_ and the
    // grid in step.
    sgLignes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLignes->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgLignes->setContextMenuPolicy(Qt::ActionsContextMenu);
    l->addWidget(sgLignes, 1);
    auto* total = new QHBoxLayout;
    total->addStretch(1);
    total->addWidget(new QLabel(QStringLiteral("Total"), PanelDetail));
    edTotal = new QLineEdit(PanelDetail);
    edTotal->setReadOnly(true);
    edTotal->setAlignment(Qt::AlignRight);
    total->addWidget(edTotal);
    l->addLayout(total);

    // Creates an action, wires it through guarded and attaches it to the grid. Being attached
    // makes it an entry of the grid's context menu and ties its shortcut to the grid.
    const auto action = [this](const QString& texte, const QKeySequence& touche, auto handler) {
        auto* a = new QAction(texte, this);
        a->setShortcut(touche);
        // Insert and Delete act while the grid or one of its children has the focus, and so do not
        // fire from the other fields of the dialog.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, guarded(handler));
        sgLignes->addAction(a);
        return a;
    };
    ActionAjouter = action(QStringLiteral("&Ajouter..."), QKeySequence(Qt::Key_Insert), [this] { ActionAjouterExecute(); });
    ActionModifier = action(QStringLiteral("&Modifier..."), QKeySequence(), [this] { ActionModifierExecute(); });
    ActionSupprimer = action(QStringLiteral("&Supprimer..."), QKeySequence(Qt::Key_Delete), [this] { ActionSupprimerExecute(); });
    // A double click goes through the same method as the menu, which checks the access and the
    // selection itself; this matters because disabling the action does not stop the click.
    connect(sgLignes, &QTableWidget::cellDoubleClicked, this, guarded([this](int, int) { ActionModifierExecute(); }));
}

// Runs the base rule first, then puts the panel back to enabled, because a disabled panel would
// also block scrolling in the grid.
void TfrmDetailJustifInventaire::AppliquerFormAcces() {
    TfrmCModeleDetail::AppliquerFormAcces();
    // Viewing: no pop-up menu, nothing to change; the grid still scrolls.
    const bool vue = FormAcces() == fmVisualisation;
    PanelDetail->setEnabled(true);
    sgLignes->setContextMenuPolicy(vue ? Qt::NoContextMenu : Qt::ActionsContextMenu);
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setEnabled(!vue);
}

// Fills the heading and loads the lines. A failed read is reported and logged here, so the dialog
// still opens, with whatever was filled before the error.
void TfrmDetailJustifInventaire::initialiser() {
    try {
        edNumero->setText(compte_.numero);
        edLibelle->setText(compte_.libelle);
        recharger();
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, kJournalErreur, QStringLiteral("TfrmDetailJustifInventaire.initialiser"));
    }
}

// Replaces lignes_ with what the base holds: additions, changes and deletions not yet saved are
// dropped.
void TfrmDetailJustifInventaire::recharger() {
    dmMain()->RafraichirInstantane();
    lignes_ = dm_.ChargerLignesJustif(compte_.compteReferenceId);
    initialiserGrille();
}

// Redraws the grid and the total from lignes_, leaving out the lines marked deleted. Call it after
// every change to the vector, because column 6 holds vector indexes. With three lines of which the
// second is deleted, grid row 1 carries index 0 and row 2 carries index 2.
void TfrmDetailJustifInventaire::initialiserGrille() {
    // Read before the row count changes, since shrinking the grid can move the current row.
    const int selection = sgLignes->Row();
    int visibles = 0;
    for (const TLignesJustif& l : lignes_)
        if (l.etat != 1) ++visibles;
    // Row 0 is not used for lines, hence the + 1. An empty list still gets one blank row: 0
    // visible lines give 2 rows, and 3 give 4.
    sgLignes->SetRowCount(std::max(visibles, 1) + 1);
    // Blanks row 1 for the empty case. Otherwise it would keep the text and the index of a line
    // that is gone, and PositionSelectionnee would return it.
    for (int c = 0; c < sgLignes->ColCount(); ++c) sgLignes->SetCells(c, 1, QString());
    Currency total;
    int r = 1;
    for (std::size_t i = 0; i < lignes_.size(); ++i) {
        const TLignesJustif& l = lignes_[i];
        if (l.etat == 1) continue;
        // Type H is justified by a global value and has no quantity or unit value, so those two
        // cells stay empty and the global value stands in the value column. Other lines show their
        // computed total.
        const bool hors = l.typeJustif == QLatin1Char('H');
        const Currency valeur = hors ? l.valeurGlobale : l.valeurTotale;
        sgLignes->SetCells(0, r, l.designation);
        sgLignes->SetCells(1, r, l.unite);
        sgLignes->SetCells(2, r, hors ? QString() : MontantToStr(l.nombre));
        sgLignes->SetCells(3, r, hors ? QString() : valeurUnitaire(l.valeurUnitaire));
        sgLignes->SetCells(4, r, MontantToStr(valeur));
        sgLignes->SetCells(5, r, QString::number(l.inventaireId));
        // The index in lignes_, not the grid row: the two drift apart as soon as a deleted line is
        // skipped.
        sgLignes->SetCells(6, r, QString::number(i));
        // Adds the amount shown on the row, so the total matches the visible lines: a global
        // 100.00 and a computed 25.50 give 125.50.
        total += valeur;
        ++r;
    }
    edTotal->setText(MontantToStr(total));
    sgLignes->setColumnWidth(1, visibles < 7 ? 200 : 185);
    // Keeps the former row where it still exists and otherwise takes the nearest one: former row 4
    // with 3 visible lines becomes row 3.
    if (visibles > 0) sgLignes->SetRow(std::clamp(selection, 1, visibles));
    // Adding is left out on purpose of this test: it needs no selected line and stays possible on
    // an empty list.
    const bool modifiable = FormAcces() != fmVisualisation && visibles > 0;
    ActionModifier->setEnabled(modifiable);
    ActionSupprimer->setEnabled(modifiable);
}

// Translates the grid's current row into an index of lignes_. The blank row of an empty list has
// nothing in column 6 and so gives -1, which callers must test before indexing.
int TfrmDetailJustifInventaire::PositionSelectionnee() const {
    const int r = sgLignes->Row();
    if (r < 1 || r >= sgLignes->RowCount() || sgLignes->Cells(6, r).isEmpty()) return -1;
    return sgLignes->Cells(6, r).toInt();
}

// Opens the line dialog in add mode. Its result is not looked at, because the dialog itself
// appends to lignes_ and redraws the grid.
void TfrmDetailJustifInventaire::ActionAjouterExecute() {
    if (FormAcces() == fmVisualisation) return;
    TfrmDetailLigneJustifInventaire d(*this, 0, this);
    executer(executeur, d);
}

void TfrmDetailJustifInventaire::ActionModifierExecute() {
    if (FormAcces() == fmVisualisation || PositionSelectionnee() < 0) return;
    TfrmDetailLigneJustifInventaire d(*this, 1, this);
    executer(executeur, d);
}

// Marks the line instead of erasing it, so that the save receives it and the indexes of the other
// lines do not shift.
void TfrmDetailJustifInventaire::ActionSupprimerExecute() {
    const int pos = PositionSelectionnee();
    if (FormAcces() == fmVisualisation || pos < 0) return;
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette opération ?"), mtConfirmation, mbYesNo,
                      0) != mrYes)
        return;
    // With 3 visible lines and the last one deleted, the row was 3 and the last row is now 2, so
    // the selection goes to 2.
    const int rangee = sgLignes->Row();
    lignes_[static_cast<std::size_t>(pos)].etat = 1;
    initialiserGrille();
    const int dernier = sgLignes->RowCount() - 1;
    if (rangee > dernier) sgLignes->SetRow(dernier);
}

// Checks that the stored lines still exist before saving. One missing line is enough to warn the
// user, reload everything and refuse. A failed read also refuses, so Valider never saves after an
// unfinished check.
bool TfrmDetailJustifInventaire::ControlerEcran() {
    try {
        dmMain()->RafraichirInstantane();
        for (const TLignesJustif& l : lignes_) {
            // Lines added here carry the id -1 and have nothing to look up. Lines marked deleted
            // are checked too when they have a stored id.
            if (l.inventaireId > 0 && !dm_.RechercherExistanceInventaire(l.inventaireId)) {
                MessageDlgQOR(kModifiee, mtWarning, mbOKOnly, 0);
                sgLignes->setFocus();
                recharger();
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(486), QStringLiteral("TfrmDetailJustifInventaire.ControlerEcran"));
        return false;
    }
}

// Hands over the whole list, deleted lines included, and lets the module accept or refuse it as a
// block.
void TfrmDetailJustifInventaire::Modifier() {
    const ResultatInventaire r = dm_.EnregistrerLignesJustif(lignes_);
    if (r.enregistre) return;
    // Refused whole: the lines stay as typed unless another user deleted one, then they come back
    // from the base.
    SetModalResult(mrNone);
    // A refusal without a text of its own gets the general message about another user's change.
    MessageDlgQOR(r.texte.isEmpty() ? kModifiee : r.texte, mtWarning, mbOKOnly, 0);
    if (r.message == 240) recharger();
}

// Outside modification nothing is checked or saved and the modal result is left alone, so a viewed
// dialog can close.
void TfrmDetailJustifInventaire::Valider() {
    if (FormAcces() != fmModification) return;
    if (!ControlerEcran()) {
        // mrNone keeps the dialog open after a refusal.
        SetModalResult(mrNone);
        return;
    }
    try {
        Modifier();
    } catch (const std::exception& e) {
        // A failed save keeps the dialog and its lines: nothing typed is lost.
        SetModalResult(mrNone);
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(486), QStringLiteral("TfrmDetailJustifInventaire.modifier"));
    }
}

// ---- one line ----

TfrmDetailLigneJustifInventaire::TfrmDetailLigneJustifInventaire(TfrmDetailJustifInventaire& appelant, int mode,
                                                                 QWidget* owner)
    : TfrmCModeleDetailAppliquer(owner), appelant_(appelant), mode_(mode) {
    setObjectName(QStringLiteral("frmDetailLigneJustifInventaire"));
    SetHelpContext(6333);
    resize(520, 380);
    auto* f = new QFormLayout(PanelDetail);
    edNumero = new QLineEdit(PanelDetail);
    edLibelle = new QLineEdit(PanelDetail);
    edNumero->setReadOnly(true);
    edLibelle->setReadOnly(true);
    f->addRow(QStringLiteral("Compte"), edNumero);
    f->addRow(QString(), edLibelle);
    edDesignation = new QLineEdit(PanelDetail);
    edDesignation->setMaxLength(30);
    edObservations = new QLineEdit(PanelDetail);
    edObservations->setMaxLength(30);
    f->addRow(QStringLiteral("Désignation"), edDesignation);
    f->addRow(QStringLiteral("Observations"), edObservations);
    rbHorsQor = new QRadioButton(QStringLiteral("Justifié hors QOR"), PanelDetail);
    rbDansQor = new QRadioButton(QStringLiteral("A justifier dans QOR"), PanelDetail);
    auto* choix = new QHBoxLayout;
    choix->addWidget(rbHorsQor);
    choix->addWidget(rbDansQor);
    f->addRow(choix);
    // Length and decimals differ per field: the unit value takes three decimals and the quantity
    // two, and the product of the two can need more than either.
    const auto montant = [this](int longueur, int decimales) {
        auto* e = new TNumberEdit(PanelDetail);
        e->setMaxLength(longueur);
        e->SetDecimalCount(decimales);
        return e;
    };
    edValeurGlobale = montant(14, 2);
    f->addRow(QStringLiteral("Valeur globale"), edValeurGlobale);
    edUnite = new QLineEdit(PanelDetail);
    edUnite->setMaxLength(30);
    f->addRow(QStringLiteral("Unité"), edUnite);
    edQuantite = montant(8, 2);
    f->addRow(QStringLiteral("Quantité"), edQuantite);
    edValeurUnitaire = montant(11, 3);
    f->addRow(QStringLiteral("Valeur unitaire"), edValeurUnitaire);
    // The product kept at four decimals, as it is stored.
    edValeurTotale = montant(16, 4);
    edValeurTotale->setReadOnly(true);
    f->addRow(QStringLiteral("Valeur totale"), edValeurTotale);
    // clicked is emitted by the user and not by setChecked, so code that checks a button has to
    // call rgJustifClick itself.
    connect(rbHorsQor, &QRadioButton::clicked, this, guarded([this] { rgJustifClick(); }));
    connect(rbDansQor, &QRadioButton::clicked, this, guarded([this] { rgJustifClick(); }));
    // textChanged also fires when the code sets a value, so the total follows a loaded line as
    // well as typing.
    connect(edQuantite, &QLineEdit::textChanged, this, guarded([this](const QString&) { CalculerValeurTotale(); }));
    connect(edValeurUnitaire, &QLineEdit::textChanged, this,
            guarded([this](const QString&) { CalculerValeurTotale(); }));
    SetFormAcces(mode == 0 ? fmAjout : fmModification);
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + QStringLiteral("d'une ligne de justification"));
    initialiser();
}

// Starts from an empty type H line, then in modify mode loads the selected one. Appliquer calls it
// again to prepare the next entry in add mode.
void TfrmDetailLigneJustifInventaire::initialiser() {
    edNumero->setText(appelant_.Compte().numero);
    edLibelle->setText(appelant_.Compte().libelle);
    rbHorsQor->setChecked(true);
    rgJustifClick();
    (mode_ == 0 ? static_cast<QPushButton*>(BtAppliquer) : btOk)->setDefault(true);
    if (mode_ != 1) return;
    // Kept for Modifier, so that the line written back is the one loaded here even if the grid's
    // selection moves.
    position_ = appelant_.PositionSelectionnee();
    if (position_ < 0) return;
    const TLignesJustif& l = appelant_.Lignes()[static_cast<std::size_t>(position_)];
    edDesignation->setText(l.designation);
    edObservations->setText(l.observations);
    edValeurGlobale->SetCurrencyValue(l.valeurGlobale);
    // The button is checked and rgJustifClick run before the unit, quantity and unit value are
    // set, because that method clears them.
    if (l.typeJustif != QLatin1Char('H')) {
        rbDansQor->setChecked(true);
        rgJustifClick();
        edUnite->setText(l.unite);
        edQuantite->SetCurrencyValue(l.nombre);
        edValeurUnitaire->SetCurrencyValue(l.valeurUnitaire);
    }
    CalculerValeurTotale();
}

// Changing the type wipes the amounts and the unit of both types, so a line never keeps a global
// value next to a quantity entered before the switch.
void TfrmDetailLigneJustifInventaire::rgJustifClick() {
    for (TNumberEdit* e : {edValeurGlobale, edQuantite, edValeurUnitaire, edValeurTotale}) e->SetCurrencyValue(Currency());
    edUnite->clear();
    ActiverControles();
}

// Enables either the global value or the unit, quantity, unit value and total, following the radio
// button.
void TfrmDetailLigneJustifInventaire::ActiverControles() {
    const bool hors = rbHorsQor->isChecked();
    edValeurGlobale->setEnabled(hors);
    for (QWidget* w : {static_cast<QWidget*>(edUnite), static_cast<QWidget*>(edQuantite),
                       static_cast<QWidget*>(edValeurUnitaire), static_cast<QWidget*>(edValeurTotale)})
        w->setEnabled(!hors);
}

void TfrmDetailLigneJustifInventaire::CalculerValeurTotale() {
    edValeurTotale->SetCurrencyValue(
        handover::CalculerValeurTotale(edQuantite->CurrencyValue(), edValeurUnitaire->CurrencyValue()));
}

// The designation is the one required field; spaces alone count as empty.
bool TfrmDetailLigneJustifInventaire::ControlerEcran() {
    if (edDesignation->text().trimmed().isEmpty()) {
        MessageDlgQOR(QStringLiteral("Vous devez renseigner la désignation."), mtWarning, mbOKOnly, 0);
        edDesignation->setFocus();
        return false;
    }
    return true;
}

// Appends the new line to the caller's list; the base is untouched until the account dialog is
// validated.
void TfrmDetailLigneJustifInventaire::Ajouter() {
    TLignesJustif l;
    // Marks a line without a stored row, which the existence check of the account dialog skips.
    l.inventaireId = -1;
    l.compteReferenceId = appelant_.Compte().compteReferenceId;
    l.numero = appelant_.Compte().numero;
    l.libelle = appelant_.Compte().libelle;
    l.designation = edDesignation->text();
    l.observations = edObservations->text();
    l.typeJustif = rbDansQor->isChecked() ? QLatin1Char('G') : QLatin1Char('H');
    l.valeurGlobale = edValeurGlobale->CurrencyValue();
    l.unite = edUnite->text();
    l.nombre = edQuantite->CurrencyValue();
    l.valeurUnitaire = edValeurUnitaire->CurrencyValue();
    // Computed from the values just read, not taken from the total field, so it cannot lag behind
    // them.
    l.valeurTotale = handover::CalculerValeurTotale(l.nombre, l.valeurUnitaire);
    l.etat = 0;
    appelant_.Lignes().push_back(l);
    appelant_.initialiserGrille();
    // The line was appended and is not deleted, so it stands on the last row: with 4 visible lines
    // there are 5 rows and row 4 is selected.
    appelant_.sgLignes->SetRow(appelant_.sgLignes->RowCount() - 1);
}

// Works on a copy and writes it back if a field differs, so validating without a change leaves the
// state of the line as it was.
void TfrmDetailLigneJustifInventaire::Modifier() {
    if (position_ < 0 || position_ >= static_cast<int>(appelant_.Lignes().size())) return;
    TLignesJustif& l = appelant_.Lignes()[static_cast<std::size_t>(position_)];
    TLignesJustif n = l;
    n.designation = edDesignation->text();
    n.observations = edObservations->text();
    n.typeJustif = rbDansQor->isChecked() ? QLatin1Char('G') : QLatin1Char('H');
    n.valeurGlobale = edValeurGlobale->CurrencyValue();
    n.unite = edUnite->text();
    n.nombre = edQuantite->CurrencyValue();
    n.valeurUnitaire = edValeurUnitaire->CurrencyValue();
    n.valeurTotale = handover::CalculerValeurTotale(n.nombre, n.valeurUnitaire);
    // The total is not compared: it follows from the quantity and the unit value, which are.
    const bool change = n.designation != l.designation || n.observations != l.observations ||
                        n.typeJustif != l.typeJustif || n.valeurGlobale != l.valeurGlobale || n.unite != l.unite ||
                        n.nombre != l.nombre || n.valeurUnitaire != l.valeurUnitaire;
    if (!change) return;
    // A line added in this session keeps state 0, as it still has to be inserted; any other
    // becomes 2, changed.
    if (n.etat != 0) n.etat = 2;
    l = n;
    appelant_.initialiserGrille();
    appelant_.sgLignes->SetRow(appelant_.sgLignes->RowCount() - 1);
}

// Applies in add mode alone and keeps the dialog ready for another line after a success.
bool TfrmDetailLigneJustifInventaire::Appliquer() {
    if (mode_ != 0) return false;
    const bool ok = TfrmCModeleDetailAppliquer::Appliquer();
    if (ok) {
        // Cleared by hand because initialiser, in add mode, resets the type, the amounts and the
        // unit but not these two texts.
        for (QLineEdit* e : {edDesignation, edObservations}) e->clear();
        initialiser();
        edDesignation->setFocus();
    }
    return ok;
}

}  // namespace qor::ledrin::handover
