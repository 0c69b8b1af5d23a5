/*
 * Runs the entry and printing of corrections to a mémoire: a dialog that edits one correction's
 * lines, and a two-page window that lists corrections and prints their documents. The dialog works
 * on lignes_, a copy of the lines loaded through TdmRectificatifs; the table is redrawn from it
 * after a change, and ValiderSaisie checks the budget forecast before handing it to the data
 * module to save. The window's first page shows a filtered grid and opens the dialog, while its
 * second page shows a tree of states with the documents of the chosen node. Printing, re-printing
 * and duplicates all go through ImprimerDocumentsRectificatifs. The window owns the data module
 * shared by its grid, its reports and the dialog, so the grid is detached before that module is
 * destroyed.
 */
#include "pilvo/revenues/rectificatifs/ui/rectificatif_windows.h"

#include <QAction>
#include <QMenu>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/user.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "pilvo/revenues/rectificatifs/rectificatif_documents.h"
#include "pilvo/revenues/rectificatifs/rectificatif_list_report.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/revenues/services_catalogue.h"
#include "pilvo/revenues/ui/catalogue_windows.h"
#include "pilvo/revenues/ui/documents_pages.h"
#include "pilvo/revenues/ui/documents_window.h"
#include "pilvo/revenues/ui/date_range.h"
#include "pilvo/revenues/ui/print_options_dialogs.h"
#include "pilvo/shell/restrictions.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::rectificatifs {

namespace {

QString q(const char* t) { return QString::fromUtf8(t); }

// Shows a quantity without useless decimals: "2.500" becomes "2.5", and "10.000" loses its zeros,
// then the point, giving "10". The loop stops once the point is gone, so the zero of "10" itself
// is kept.
QString quantite(Currency n) {
    QString t = n.toString(3);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.')))) t.chop(1);
    return t;
}

// The quantity typed in its cell goes through the suite's number field, as in the service dialog:
// digits and one separator, three decimals at most, no sign.
class QuantiteDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new TNumberEdit(parent);
        e->SetMaxLength(9);
        e->SetDecimalCount(3);
        e->SetAllowNegative(false);
        return e;
    }
    // The cell holds text, so it is parsed back when the editor opens; a text that does not parse
    // starts the editor at a default Currency rather than failing.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<TNumberEdit*>(editor)->SetCurrencyValue(
            Currency::parse(index.data().toString().trimmed()).value_or(Currency()));
    }
    // Writing the text back makes the table emit cellChanged, and quantiteChangee takes the value
    // from there into lignes_. The delegate itself never touches the lines. The text has the same
    // form as the one afficher() writes.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, quantite(static_cast<TNumberEdit*>(editor)->CurrencyValue().rounded(3)));
    }
};

}  // namespace

// Loads the given ids into tqDocRectificatifs, then builds two reports on that one dataset: one
// for the first copy and one for the copies that follow. The result of ImprimerExemplaires is
// returned as it is, and the Editer action passes it on to the data module.
bool ImprimerDocumentsRectificatifs(TdmRectificatifs& dm, const std::vector<std::int64_t>& ids, bool duplicata,
                                    bool papierEntete, int exemplaires, QWidget* parent) {
    dm.SelectionnerDocuments(ids);
    const SessionContext s = ContexteSession();
    const TIdentiteEtablissement e = TIdentiteEtablissement::Lire(dmMain()->MyConnection(), s.etablissementId);
    TOptionsDocument o;
    // A session year of 0 falls back on the global AnneeExercice.
    o.annee = s.anneeExercice ? s.anneeExercice : AnneeExercice;
    o.dateTravail = DateTravail;
    o.decimales = NbDecimales;
    o.zone = revenues::ZoneExercice(dmMain()->MyConnection());
    o.duplicata = duplicata;
    o.papierEntete = papierEntete;
    o.sepa = revenues::SepaExercice(dmMain()->MyConnection());
    // Created while o.duplicata still holds the caller's choice; the flag is forced to true only
    // afterwards, so that the following copies are marked as duplicates even in a first edition.
    // Swapping these steps would mark the first copy too.
    auto premier = CreerDocumentsRectificatifs(dm.tqDocRectificatifs, e, o);
    o.duplicata = true;
    auto suivant = CreerDocumentsRectificatifs(dm.tqDocRectificatifs, e, o);
    return revenues::ImprimerExemplaires(*premier, *suivant, exemplaires, parent);
}

// ---- the dialog ----

TfrmDetailRectificatif::TfrmDetailRectificatif(TdmRectificatifs& dm, int mode, std::int64_t id, QWidget* owner)
    : QDialog(owner), dm_(dm), mode_(mode), id_(id) {
    // Modes are 0 to create, 1 to modify and 2 to view only. The widgets and connections are
    // common to the three; the end of the constructor loads the data and locks what the mode
    // forbids.
    setObjectName(q("frmDetailRectificatif"));
    // This right concerns the services catalogue, not the rectificatif: it is only passed on to
    // the service dialog opened by ajouter() and modifier().
    if (const TUser* u = ContexteSession().user) ecritureCatalogue_ = u->GetNiveauAcces(q("ActionPrestations")) == fmReadWrite;
    static const char* const titres[] = {"Création d'un rectificatif", "Modification d'un rectificatif",
                                         "Visualisation d'un rectificatif"};
    // The clamp keeps the index inside the three titles whatever mode is passed.
    setWindowTitle(q(titres[std::clamp(mode, 0, 2)]));
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QFormLayout();
    cbMemoire = new QComboBox(this);
    haut->addRow(q("Mémoire"), cbMemoire);
    racine->addLayout(haut);
    lvPrestations = new QTableWidget(0, 4, this);
    lvPrestations->setHorizontalHeaderLabels({q("Prestation"), q("Coût unitaire"), q("Quantité"), q("Montant")});
    lvPrestations->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPrestations->horizontalHeader()->setStretchLastSection(true);
    // Column 2 is the quantity, the one column afficher() leaves editable. The delegate has the
    // table as parent and is deleted with it.
    lvPrestations->setItemDelegateForColumn(2, new QuantiteDelegate(lvPrestations));
    racine->addWidget(lvPrestations);
    auto* lignes = new QHBoxLayout();
    btAjouter = new QPushButton(q("Ajouter..."), this);
    btModifier = new QPushButton(q("Modifier..."), this);
    btSupprimer = new QPushButton(q("Supprimer"), this);
    lignes->addStretch(1);
    lignes->addWidget(btAjouter);
    lignes->addWidget(btModifier);
    lignes->addWidget(btSupprimer);
    racine->addLayout(lignes);
    auto* total = new QFormLayout();
    lbTotal = new QLabel(this);
    total->addRow(q("Total du rectificatif"), lbTotal);
    racine->addLayout(total);
    auto* boutons = new QDialogButtonBox(this);
    btOK = boutons->addButton(q("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(q("Annuler"), QDialogButtonBox::RejectRole);
    // Its page of the help, from the button or F1.
    btAide = boutons->addButton(q("Aide"), QDialogButtonBox::HelpRole);
    btAide->setObjectName(q("btAide"));
    connect(btAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(435); }));
    auto* f1 = new QAction(this);
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    connect(f1, &QAction::triggered, this, guarded([] { ShowHelpContext(435); }));
    addAction(f1);
    racine->addWidget(boutons);
    // OK stays off until a line is really changed: quantiteChangee, ajouter, modifier and
    // supprimer turn it on. Choosing a mémoire alone does not.
    btOK->setEnabled(false);
    // The dialog ends with 1 when saved and 2 when cancelled, and the window reloads its list on 1
    // only. The button box's own accepted and rejected signals are not connected, so OK can leave
    // the dialog open after a refusal.
    connect(btAnnuler, &QPushButton::clicked, this, [this] { done(2); });
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (cbMemoire->currentText().trimmed().isEmpty()) {
                    MessageDlgQOR(q("La saisie du mémoire est obligatoire"), mtWarning, mbOKOnly, 0);
                    return;
                }
                if (ValiderSaisie()) done(1);
            }));
    connect(cbMemoire, &QComboBox::activated, this, guarded([this](int) { memoire(); }));
    // cellChanged also comes for each cell that afficher() fills in; quantiteChangee sorts those
    // out with remplissage_.
    connect(lvPrestations, &QTableWidget::cellChanged, this, guarded([this](int l, int c) { quantiteChangee(l, c); }));
    // The list's popup menu; the buttons below the list run the same actions.
    const revenues::TActionsLignes menu = revenues::MenuLignesDocument(lvPrestations);
    acAjouter = menu.ajouter;
    acModifier = menu.modifier;
    acSupprimer = menu.supprimer;
    acVisualiser = menu.visualiser;
    acActualiser = menu.actualiser;
    connect(acAjouter, &QAction::triggered, this, guarded([this] { ajouter(); }));
    connect(acModifier, &QAction::triggered, this, guarded([this] { modifier(mode_ == 2); }));
    connect(acVisualiser, &QAction::triggered, this, guarded([this] { modifier(true); }));
    connect(acSupprimer, &QAction::triggered, this, guarded([this] { supprimer(); }));
    // The buttons trigger the actions instead of calling the methods, so a disabled action also
    // stops its button's click.
    connect(btAjouter, &QPushButton::clicked, acAjouter, &QAction::trigger);
    connect(btModifier, &QPushButton::clicked, acModifier, &QAction::trigger);
    connect(btSupprimer, &QPushButton::clicked, acSupprimer, &QAction::trigger);
    // A double click modifies the line, or only shows it when it cannot be modified.
    connect(lvPrestations, &QTableWidget::cellDoubleClicked, this,
            guarded([this](int, int) { modifier(mode_ == 2 || !acModifier->isEnabled()); }));
    connect(lvPrestations, &QTableWidget::currentCellChanged, this, guarded([this](int, int, int, int) { activerActions(); }));

    if (mode == 0) {
        // The mémoire's id travels as item data; memoire() and controlerPrevisions() read it back
        // from there.
        for (const TMemoireEligible& m : dm_.MemoiresEligibles())
            cbMemoire->addItem(m.Texte(), QVariant::fromValue<qlonglong>(m.memoireId));
        // Adding the first item to an empty combo selects it. Going back to -1 makes the user
        // choose, and keeps "Ajouter" disabled until then.
        cbMemoire->setCurrentIndex(-1);
        // The mémoire may be typed: once typed, a text naming one line (case aside) chooses it, any
        // other text is cleared and the lines loaded stay.
        BrancherRechercheCombo(cbMemoire);
        // A QComboBox has a line edit only while it is editable, so this connection has to come
        // after BrancherRechercheCombo.
        connect(cbMemoire->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { memoireTapee(); }));
    } else {
        // An existing rectificatif keeps its mémoire: the combo gets that single item and is
        // locked. etat_ stays as it was loaded while lignes_ takes the changes, and both are
        // handed over at the save.
        const TRectificatifListe r = dm_.Lire(id);
        cbMemoire->addItem(QString::number(r.numeroMemoire) + q(" - ") + r.client, QVariant::fromValue<qlonglong>(r.memoireId));
        cbMemoire->setEnabled(false);
        etat_ = dm_.EtatDuRectificatif(id);
        lignes_ = etat_.lignes;
        afficher();
        // The total at opening is the base from which controlerPrevisions() measures the change.
        totalOuverture_ = TdmRectificatifs::Total(lignes_, NbDecimales);
    }
    if (mode == 2) {
        btOK->setVisible(false);
        lvPrestations->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Enter shows the line instead.
        acModifier->setShortcut(QKeySequence());
        acVisualiser->setShortcut(QKeySequence(Qt::Key_Return));
    }
    activerActions();
}

// Brings actions and buttons in line with the mode, the mémoire and the current row. The row is
// checked against lignes_, not against the table, because the signals of a redraw can arrive while
// the two have different sizes; the index into lignes_ below relies on that check.
void TfrmDetailRectificatif::activerActions() {
    const int i = lvPrestations->currentRow();
    const bool selection = i >= 0 && i < static_cast<int>(lignes_.size());
    const bool saisie = mode_ != 2;
    acAjouter->setEnabled(saisie && cbMemoire->currentIndex() >= 0);
    acModifier->setEnabled(saisie && selection);
    acVisualiser->setEnabled(selection);
    // Only a service added by this rectificatif goes; an inherited one can only be set to 0.
    acSupprimer->setEnabled(saisie && selection && lignes_[static_cast<std::size_t>(i)].ajoutee);
    btAjouter->setEnabled(acAjouter->isEnabled());
    btModifier->setEnabled(acModifier->isEnabled() || acVisualiser->isEnabled());
    btSupprimer->setEnabled(acSupprimer->isEnabled());
}

// Runs at the end of typing, which includes merely leaving the field. When the text is still that
// of the chosen item it returns at once: reloading would throw away the lines already entered.
void TfrmDetailRectificatif::memoireTapee() {
    const QString texte = cbMemoire->currentText().trimmed();
    if (cbMemoire->currentIndex() >= 0 && cbMemoire->itemText(cbMemoire->currentIndex()) == cbMemoire->currentText()) return;
    for (int i = 0; i < cbMemoire->count(); ++i)
        if (cbMemoire->itemText(i).compare(texte, Qt::CaseInsensitive) == 0) {
            // Setting the index from code does not emit activated, so memoire() is called by hand
            // to load the lines.
            cbMemoire->setCurrentIndex(i);
            memoire();
            return;
        }
    // An empty field is left alone here; OK refuses it with its own message.
    if (texte.isEmpty()) return;
    cbMemoire->setCurrentIndex(-1);
    cbMemoire->clearEditText();
    cbMemoire->setFocus();
    // The index went to -1 without an activated signal, so "Ajouter" has to be disabled from here.
    activerActions();
}

// Starts the entry afresh from the chosen mémoire: the lines entered for another one are replaced,
// the re-read costs are forgotten and the opening total is taken again.
void TfrmDetailRectificatif::memoire() {
    if (cbMemoire->currentIndex() < 0) return;
    etat_ = dm_.EtatPourCreation(cbMemoire->currentData().toLongLong());
    lignes_ = etat_.lignes;
    coutsRelus_.clear();
    afficher();
    totalOuverture_ = TdmRectificatifs::Total(lignes_, NbDecimales);
}

// Rebuilds the whole table from lignes_, which is the reference; nothing is read from the cells
// here. remplissage_ is raised meanwhile, otherwise each cell filled in would come back through
// quantiteChangee as if typed, and redraw the table again.
void TfrmDetailRectificatif::afficher() {
    remplissage_ = true;
    lvPrestations->setRowCount(static_cast<int>(lignes_.size()));
    for (int i = 0; i < static_cast<int>(lignes_.size()); ++i) {
        const TLigneRectificatif& l = lignes_[static_cast<std::size_t>(i)];
        const auto cellule = [&](int c, const QString& t, bool editable) {
            auto* it = new QTableWidgetItem(t);
            if (!editable) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            lvPrestations->setItem(i, c, it);
        };
        // A cost re-read by modifier() replaces the loaded one on display only. The loop runs to
        // the end of coutsRelus_, so the latest entry for a service wins.
        Currency cout = l.coutUnitaire;
        for (const auto& [id, relu] : coutsRelus_)
            if (id == l.prestationId) cout = relu;
        cellule(0, l.nom, false);
        cellule(1, MontantToStr(cout), false);
        cellule(2, quantite(l.nombre), mode_ != 2);
        // Each line's amount is rounded by itself: 4.20 x 2.333 gives 9.7986, shown as 9.80 when
        // NbDecimales is 2.
        cellule(3, MontantToStr(ArrondirMontant(NbDecimales, cout.multipliedBy(l.nombre))), false);
    }
    // The total is computed from lignes_, thus with the costs the lines were loaded with, not with
    // those re-read for display.
    lbTotal->setText(MontantToStr(TdmRectificatifs::Total(lignes_, NbDecimales)));
    remplissage_ = false;
    activerActions();
}

// Takes a typed quantity from its cell into lignes_. Cells filled by afficher(), other columns and
// rows outside lignes_ are ignored.
void TfrmDetailRectificatif::quantiteChangee(int ligne, int colonne) {
    if (remplissage_ || colonne != 2 || ligne < 0 || ligne >= static_cast<int>(lignes_.size())) return;
    const auto n = Currency::parse(lvPrestations->item(ligne, 2)->text().trimmed());
    // A text that is no quantity, or a negative one, is refused: the line keeps its quantity.
    if (!n || !revenues::RefusNombrePrestation(*n).isEmpty()) {
        // The table is redrawn before the message, so that the old quantity is already back in the
        // cell while the box is open.
        afficher();
        MessageDlgQOR(revenues::TexteNombrePrestation(), mtWarning, mbOKOnly, 0);
        return;
    }
    lignes_[static_cast<std::size_t>(ligne)].nombre = n->rounded(3);
    afficher();
    btOK->setEnabled(true);
}

// Adds services one after the other until the service dialog is cancelled or closed by OK. A
// mémoire must be chosen first.
void TfrmDetailRectificatif::ajouter() {
    if (mode_ == 2 || cbMemoire->currentIndex() < 0) return;
    // The services already on the rectificatif, passed to the service dialog and extended after
    // each addition so that the next round knows the new one too.
    std::vector<std::int64_t> presents;
    for (const TLigneRectificatif& l : lignes_) presents.push_back(l.prestationId);
    revenues::TdmPrestations prestations(*dmMain(), ContexteSession());
    // "Appliquer" in the service dialog takes the line and opens the dialog again for the next one; OK
    // or a cancel ends the series.
    bool encore = true;
    while (encore) {
        Currency nombre;
        std::int64_t id = 0;
        if (revenues::TfrmDetailPrestation::ShowCreateModal(prestations, 0, q("RECTIFICATIF"), ecritureCatalogue_, nombre, id,
                                                            presents, this, Currency(), &encore) != mrOk)
            return;
        // Checked again on the id returned, whatever the dialog did with the list. A service
        // already present is not looked up at all.
        const bool present = std::any_of(lignes_.begin(), lignes_.end(),
                                         [id](const TLigneRectificatif& l) { return l.prestationId == id; });
        const revenues::TPrestation p = present ? revenues::TPrestation{} : prestations.RechercheMemoirePrestation(id);
        // This goes back to the test of encore: after "Appliquer" the dialog opens again, after OK
        // the series ends with nothing added for this id.
        if (present || p.id == -1) continue;  // a service is billed once
        TLigneRectificatif l;
        l.prestationId = id;
        l.nom = p.nom;
        l.coutUnitaire = p.coutUnitaire;
        l.nombre = nombre.rounded(3);
        // Marks the line as added here, which is what lets supprimer() remove it later.
        l.ajoutee = true;
        lignes_.push_back(l);
        presents.push_back(id);
        afficher();
        // The new line is the last one: with three lines after the addition, row 2 is selected.
        // The redraw has to come first, or that row would not exist yet.
        lvPrestations->setCurrentCell(static_cast<int>(lignes_.size()) - 1, 0);
        btOK->setEnabled(true);
    }
}

// Opens the service dialog on the current line, to modify it or only to show it; a rectificatif
// opened in mode 2 is only shown, whatever the argument says.
void TfrmDetailRectificatif::modifier(bool visualiser) {
    const int i = lvPrestations->currentRow();
    if (i < 0 || i >= static_cast<int>(lignes_.size())) return;
    TLigneRectificatif& l = lignes_[static_cast<std::size_t>(i)];
    revenues::TdmPrestations prestations(*dmMain(), ContexteSession());
    // The dialog works on copies, so a cancel leaves the line as it was.
    Currency nombre = l.nombre;
    std::int64_t id = l.prestationId;
    const int mode = visualiser || mode_ == 2 ? 2 : 1;
    // In view mode nothing is taken back, even when the dialog ends with OK. The previous
    // quantity, nombrePrecedent, is given to the dialog along with the current one.
    if (revenues::TfrmDetailPrestation::ShowCreateModal(prestations, mode, q("RECTIFICATIF"), ecritureCatalogue_, nombre, id, {}, this,
                                                        l.nombrePrecedent) != mrOk ||
        mode == 2)
        return;
    l.nombre = nombre.rounded(3);
    // The service dialog may have changed the catalogue's cost: shown, while the line keeps the cost
    // it was loaded with, so that the save refuses a cost changed since.
    if (const std::optional<Currency> cout = dm_.CoutUnitaire(l.prestationId); cout && *cout != l.coutUnitaire) {
        coutsRelus_.emplace_back(l.prestationId, *cout);
    }
    afficher();
    btOK->setEnabled(true);
}

// Compares the change with the budget forecast before the save. Returns true when the check
// passes, or when the user accepts the overrun with OK; the warning does not forbid the save.
bool TfrmDetailRectificatif::controlerPrevisions() {
    // In creation the mémoire comes from the combo; otherwise it is the one loaded with the
    // rectificatif.
    const std::int64_t memoire = mode_ == 0 ? cbMemoire->currentData().toLongLong() : etat_.memoireId;
    const TdmRectificatifs::TLigneBudgetaire ligne = dm_.LigneDuMemoire(memoire);
    budget::TDepassementBudget d(dmMain()->MyConnection());
    d.genre = budget::TDepassementBudget::Recette;
    d.Reset();
    // Read what others committed last.
    dmMain()->RafraichirInstantane();
    // Only the difference since opening is submitted: a total of 1,000.00 brought to 1,250.00
    // submits 250.00, and a reduction submits a negative amount.
    const Currency ecart = TdmRectificatifs::Total(lignes_, NbDecimales) - totalOuverture_;
    if (d.ControleDepense(ligne.serviceId, ligne.domaineId, ligne.activiteId, ligne.compteId, ecart)) return true;
    return MessageDlgQOR(q("ATTENTION : Dépassement des prévisions de recettes."), mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) ==
           mrOk;
}

// Removes the current line after confirmation. The rule on added lines is tested here as well as
// in activerActions(), so it does not depend on the action's state.
void TfrmDetailRectificatif::supprimer() {
    const int i = lvPrestations->currentRow();
    if (i < 0 || i >= static_cast<int>(lignes_.size())) return;
    // An inherited service stays: its quantity can only be set to 0.
    if (!lignes_[static_cast<std::size_t>(i)].ajoutee) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cette prestation?"), mtWarning, mbYesNo, 0) != mrYes) return;
    lignes_.erase(lignes_.begin() + i);
    afficher();
    // Selecting the first line gives the actions a current row again; with no line left there is
    // none to select.
    if (!lignes_.empty()) lvPrestations->setCurrentCell(0, 0);
    btOK->setEnabled(true);
}

// Saves, and returns true only when the record is written, which is what lets OK close the dialog.
// The forecast is checked first, so a user who backs out at that warning has written nothing.
bool TfrmDetailRectificatif::ValiderSaisie() {
    if (mode_ == 2) return false;
    if (!controlerPrevisions()) return false;
    const TResultatRectificatif r = dm_.Enregistrer(mode_ == 1 ? 1 : 0, id_, etat_, lignes_);
    if (r.issue == IssueRectificatif::Sauve) return true;
    MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    // After a failure, OK stays off until another change of the lines turns it on; after the other
    // refusals the user can try again at once.
    if (r.issue == IssueRectificatif::Echoue) btOK->setEnabled(false);
    return false;
}

// Returns 1 when something was saved. A mode out of range and a rectificatif that cannot be opened
// give 2, the same value as a cancel. Creation skips the check on the record, since there is none
// yet.
int TfrmDetailRectificatif::ShowCreateModal(TdmRectificatifs& dm, int mode, std::int64_t id, QWidget* owner, int selection) {
    if (mode < 0 || mode > 2) return 2;
    if (mode != 0) {
        // A printed or validated correction is still shown.
        if (!revenues::DocumentOuvrable(
                dm.InfosRectificatifCourantInchangees(id, selection), mode, q("Le rectificatif"),
                q("Le rectificatif a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage.")))
            return 2;
    }
    TfrmDetailRectificatif d(dm, mode, id, owner);
    return ExecuterDialogue(d);
}

// ---- the window ----

TfrmRectificatifs::TfrmRectificatifs(QWidget* parent) : TfrmModeleVisu(parent) {
    // The order matters here: the data module comes first, then actions, pages and filter fields,
    // and only then the first query, which reads those fields through Selection().
    setObjectName(q("frmRectificatifs"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(q("QOR non initialisée"));
    dm_ = std::make_unique<TdmRectificatifs>(*dm, ContexteSession(), revenues::RestrictionsSession(*dm));
    const auto action = [this](const char* nom, const char* texte, const char* bulle) {
        return revenues::ActionDocuments(*this, nom, texte, bulle);
    };
    ActionEditer = action("ActionEditionRectificatifs", "&Editer...", "Editer|Editer les rectificatifs saisis");
    ActionReediter = action("ActionReEditionRectificatifs", "&Rééditer...", "Rééditer|Rééditer les rectificatifs sélectionnés");
    ActionValider = action("ActionValidationRectificatifs", "&Valider", "Valider|Valider l'édition des rectificatifs");
    ActionDuplicatas = action("ActionDuplicataRectificatifs", "Editer &Duplicata...",
                              "Duplicata|Editer les duplicatas des rectificatifs sélectionnés");
    separateurDocuments_ = new QAction(this);
    separateurDocuments_->setSeparator(true);
    AppliquerConseil(ActionAjouter, q("Ajouter|Ajouter un rectificatif"));
    AppliquerConseil(ActionModifier, q("Modifier|Modifier un rectificatif"));
    AppliquerConseil(ActionSupprimer, q("Supprimer|Supprimer un rectificatif"));
    AppliquerConseil(ActionVisualiser, q("Visualiser|Afficher un rectificatif"));
    // The menu keeps the template's actions first, then the document actions after the separator.
    menu_ = MenuPropre(q("&Rectificatifs"), {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer,
                                     ActionActualiser, separateurDocuments_, ActionEditer, ActionReediter, ActionValider,
                                     ActionDuplicatas});
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { Editer(); }));
    connect(ActionReediter, &QAction::triggered, this, guarded([this] { Reediter(); }));
    connect(ActionValider, &QAction::triggered, this, guarded([this] { Valider(); }));
    connect(ActionDuplicatas, &QAction::triggered, this, guarded([this] { Duplicatas(); }));

    // The template's list goes on the page "Saisie"; the page "Documents" holds the tree of states
    // and the rectificatifs of the chosen node.
    const revenues::TPagesDocuments pages = revenues::PlacerPagesDocuments(this, listArea(), q("pcRectificatifs"), {q("Numéro"), q("Etat"), q("Montant"), q("Client")});
    pcRectificatifs = pages.onglets;
    tsSaisie = pages.saisie;
    tsDocuments = pages.documents;
    tvEtats = pages.etats;
    lbTitreDocuments = pages.titre;
    lvDocuments = pages.liste;
    // Connected before the first page is chosen below, so that the opening on the page "Documents"
    // also goes through pageChangee.
    connect(tvEtats, &QTreeWidget::currentItemChanged, this, guarded([this] { noeudChange(); }));
    connect(pcRectificatifs, &QTabWidget::currentChanged, this, guarded([this](int page) { pageChangee(page); }));

    cbSelection->clear();
    cbSelection->addItems(revenues::ChoixSelectionDocuments());
    cbTri->clear();
    cbTri->addItems({q("Numéro de rectificatif"), q("Imputation"), q("Client")});
    cbSearch->setEditable(false);
    // The date fields get chargement_ together with the reload to run; the flag is lowered only
    // once the grid is in place.
    const revenues::TPlageDates dates = revenues::CreerPlageDates(pnSelection, chargement_, [this] { Actualiser(); });
    lbDu = dates.lbDu;
    lbAu = dates.lbAu;
    deDu = dates.deDu;
    deAu = dates.deAu;
    SetVisuOptions(voSelectionner | voTrier);
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) { selectionChangee(); }));
    connect(cbTri, &QComboBox::activated, this, guarded([this](int) { selectionChangee(); }));
    connect(cbSearch, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    SetColumnToResize(4);
    // The dates must be set before PreparerListe, because Selection() reads both of them.
    initialiserDates();
    dm_->PreparerListe(Selection());
    // The amount is rounded for display only, and a NULL gives an empty cell rather than a zero.
    dm_->tqGrilleVisu.SetDisplayHandler(q("MONTANT"), [](const db::Field& f) {
        return f.IsNull() ? QString() : MontantToStr(ArrondirMontant(NbDecimales, f.AsCurrency()));
    });
    dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    colonnes();
    chargement_ = false;
    // On a previous year's base nothing is entered any more: only the documents remain.
    if (ContexteSession().exerciceCourant) {
        // No page change happens here, so pageChangee is called by hand. In the other branch,
        // leaving the hidden page emits currentChanged, which does the same work.
        pageChangee(0);
    } else {
        pcRectificatifs->setTabVisible(0, false);
        pcRectificatifs->setCurrentIndex(1);
    }
}

// dm_ owns the grid's dataset and is destroyed just after this body; without the detachment the
// grid's source would keep a pointer to a dead dataset.
TfrmRectificatifs::~TfrmRectificatifs() { dsGrilleVisu->SetDataset(nullptr); }

// Filled by position: the order here must follow the fields of TActionsDocuments.
revenues::TActionsDocuments TfrmRectificatifs::actionsDocuments() const {
    return {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer,
            ActionEditer,  ActionReediter, ActionValider,   ActionDuplicatas};
}

// A null title hides its column, here the first and the last of the eight. Titles go by position,
// so they must follow the column order of the list query, and they are set again each time the
// dataset is attached.
void TfrmRectificatifs::colonnes() {
    const char* const titres[] = {nullptr, "Numéro", " Service ", " Compte ", "         Montant       ", " Client ", " Etat ", nullptr};
    for (int c = 0; c < 8; ++c) {
        if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
        DBGrid_VisuListe->setColumnHidden(c, !titres[c]);
    }
}

// Turns the filter fields into the criteria shared by the grid and the printed list. A combo with
// no current item counts as its first choice, and the id is "-1" when the whole set is asked for
// or when no value is chosen in cbSearch.
TSelectionRectificatifs TfrmRectificatifs::Selection() const {
    TSelectionRectificatifs s;
    s.selection = std::max(0, cbSelection->currentIndex());
    s.id = s.selection != srEnsemble && cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString() : q("-1");
    s.du = deDu->date();
    s.au = deAu->date();
    s.tri = std::max(0, cbTri->currentIndex());
    return s;
}

void TfrmRectificatifs::ResizeRule() {
    TfrmModeleVisu::ResizeRule();
    // A resize can come before the constructor has created the date fields.
    if (!deAu) return;
    revenues::PlacerPlageDates(*cbTri, lbDu, deDu, lbAu, deAu);
}

// Resets the range to the dates given by the data module. chargement_ is raised while the fields
// change, then put back to its former value rather than to false, since the constructor calls this
// while it is still loading.
void TfrmRectificatifs::initialiserDates() {
    const bool ancien = chargement_;
    chargement_ = true;
    const auto [premiere, derniere] = dm_->PlageDates();
    revenues::InitialiserPlageDatesSession(deDu, deAu, premiere, derniere);
    chargement_ = ancien;
}

// Refills the search values for the chosen criterion before reloading, because Selection() reads
// cbSearch. A change of sort comes through here too.
void TfrmRectificatifs::selectionChangee() {
    const int s = cbSelection->currentIndex();
    revenues::RemplirRecherche(*cbSearch, s, dm_->ValeursSelection(s));
    Actualiser();
}

// Before the pages exist the window counts as being on the entry page.
void TfrmRectificatifs::visibilitePage() {
    revenues::VisibiliteActionsDocuments(actionsDocuments(), FormMode() == fmReadWrite,
                                         !pcRectificatifs || pcRectificatifs->currentIndex() == 0);
}

void TfrmRectificatifs::pageChangee(int page) {
    visibilitePage();
    // Each page has its help page, and the window's menu its hint.
    SetHelpContext(page == 0 ? 434 : 436);
    if (menu_) menu_->menuAction()->setStatusTip(page == 0 ? q("Saisie des rectificatifs de mémoire") : q("Edition des documents des rectificatifs de mémoire"));
    AppliquerConseil(ActionActualiser, page == 0 ? q("Actualiser|Actualiser les données")
                                                 : q("Actualiser|Relire toutes les informations concernant le budget"));
    // Coming back to the entry page resets the dates and rereads the grid; the other page rebuilds
    // its tree and the list beside it.
    if (page == 0) {
        initialiserDates();
        Actualiser();
    } else {
        RefreshDataDocuments(-1);
    }
}

// Rereads the grid with the current criteria and returns to the row that was selected. The id is
// noted first, since the reread loses the position; -1 means there was no row to return to.
void TfrmRectificatifs::RefreshData() {
    const std::int64_t courant = GetIdCourant();
    RelireListe([&] {
        dm_->PreparerListe(Selection());
        dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
        colonnes();
    });
    if (courant != -1) Positionner(courant);
    // Called by hand so that the actions match the row reached after the reread.
    dsGrilleVisuDataChange();
    // On the page "Documents" the refresh rebuilds it without choosing a node.
    if (pcRectificatifs && pcRectificatifs->currentIndex() == 1) RefreshDataDocuments(4);
}

// Common path for adding, modifying and viewing: viewing needs no write access, and adding needs
// no current row. The list is reread only when the dialog reports a save.
void TfrmRectificatifs::detail(int mode) {
    if (mode != 2 && FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (mode != 0 && id == -1) return;
    try {
        if (TfrmDetailRectificatif::ShowCreateModal(*dm_, mode, id, this, cbSelection->currentIndex()) == 1) Actualiser();
    } catch (const std::exception&) {
        dmMain()->ServerLogClient().AddMsgInfo(q("PILVO : Erreur lors de l'affichage de la fiche détail d'un rectiificatif"),
                                               q("TfrmRectificatifs.VisuModif"));
        throw;  // the program's handler rolls back whatever the dialog left open
    }
}

void TfrmRectificatifs::Add() { detail(0); }
void TfrmRectificatifs::Modify() { detail(1); }
void TfrmRectificatifs::View() { detail(2); }

void TfrmRectificatifs::Delete() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (id == -1) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer ce rectificatif ?"), mtWarning, mbYesNo, 0) != mrYes) return;
    const TResultatRectificatif r = dm_->Supprimer(id);
    if (r.issue != IssueRectificatif::Sauve) {
        // A refusal can come without a message; then nothing is shown and the list is not reread.
        if (!r.message.isEmpty()) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
        return;
    }
    Actualiser();
}

// Prints the list with the criteria on screen. SelectionnerListe has to run first, as it fills the
// dataset the report is built on; the title then repeats the same criteria in words.
void TfrmRectificatifs::Print() {
    const TSelectionRectificatifs s = Selection();
    dm_->SelectionnerListe(s);
    TTitreListeRectificatifs titre;
    titre.selection = cbSelection->currentText();
    // Same condition as the id in Selection(), so the title names a search value only when the
    // list is really limited by it.
    if (s.selection != srEnsemble && cbSearch->currentIndex() >= 0) titre.recherche = cbSearch->currentText();
    titre.tri = cbTri->currentText();
    titre.du = s.du;
    titre.au = s.au;
    titre.parPrestation = s.selection == srPrestation;
    auto r = CreerListeRectificatifs(dm_->tqListeRectificatifs,
                                     TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId), titre,
                                     NbDecimales);
    report::ui::preview(*r, this);
}

bool TfrmRectificatifs::controler() { return revenues::ControlerAvantEdition(ContexteSession().etablissementId); }

// Prints the documents awaiting edition. The data module gathers the ids and calls back to print
// them, and the callback's result tells it how the printing ended. The paper choice comes before,
// so a cancel there leaves the module untouched.
void TfrmRectificatifs::Editer() {
    if (FormMode() != fmReadWrite) return;
    if (!controler()) return;
    bool papier = false;
    int exemplaires = 2;
    if (!revenues::ChoisirPapierEdition(q("Aperçu/impression des rectificatifs"), papier, exemplaires, this)) return;
    const TResultatEditionRectificatifs r = dm_->Editer([&](const std::vector<std::int64_t>& ids) {
        return ImprimerDocumentsRectificatifs(*dm_, ids, false, papier, exemplaires, this);
    });
    if (!r.message.isEmpty()) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    Actualiser();
    // On success the tree goes to the edited documents, where the ones just printed now are.
    if (r.issue == IssueEditionRectificatifs::Editee) RefreshDataDocuments(1);
}

// Does nothing, without a message, when no edited rectificatif is waiting for validation. Unlike
// Editer(), it goes through neither controler() nor the paper choice.
void TfrmRectificatifs::Valider() {
    if (FormMode() != fmReadWrite || !dm_->ExisteRectifEditeNonValide()) return;
    const TResultatRectificatif r = dm_->Valider();
    if (r.issue != IssueRectificatif::Sauve) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    Actualiser();
    if (r.issue == IssueRectificatif::Sauve) RefreshDataDocuments(2);
}

namespace {
// Read with the same index as kEtats, the rank of the node chosen in the tree: rank 1 gives "Les
// rectificatifs édités" and EtatRectificatifs::Edites. The two tables and the order of
// NoeudsEtats() must change together.
const char* const kTitres[] = {"Les rectificatifs en attente d'édition de documents", "Les rectificatifs édités",
                               "Les rectificatifs validés"};
const EtatRectificatifs kEtats[] = {EtatRectificatifs::AEditer, EtatRectificatifs::Edites, EtatRectificatifs::Valides};
}  // namespace

void TfrmRectificatifs::RefreshDataDocuments(int noeud) {
    // Read what others committed.
    dmMain()->RafraichirInstantane();
    revenues::RemplirArbreEtats(*tvEtats, q("Les rectificatifs"), revenues::NoeudsEtats(), noeud);
    // Called by hand so that the list is refilled even if the rebuilt tree does not signal a new
    // current item.
    noeudChange();
}

// Fills the list for the chosen node: rank -1 is the root with all the states, 0 to 2 one state,
// and a lower value means no node, which leaves the list empty and the title blank.
void TfrmRectificatifs::noeudChange() {
    lvDocuments->clear();
    const int rang = revenues::RangNoeudChoisi(*tvEtats);
    std::vector<TRectificatifListe> l;
    if (rang == -1) {
        lbTitreDocuments->setText(q("Tous les rectificatifs"));
        l = dm_->Documents(EtatRectificatifs::Tous);
    } else if (rang >= 0) {
        lbTitreDocuments->setText(q(kTitres[rang]));
        l = dm_->Documents(kEtats[rang]);
    } else {
        lbTitreDocuments->clear();
    }
    for (const TRectificatifListe& r : l)
        revenues::AjouterDocumentListe(*lvDocuments, r.id, r.edition,
                                       QString::number(r.numeroMemoire) + q(" - ") + QString::number(r.numero),
                                       {MontantToStr(ArrondirMontant(NbDecimales, r.nouveauMontant)), r.client});
    // The actions depend on the node and on the list having rows, so they are set after it is
    // filled.
    revenues::EtatActionsDocuments(actionsDocuments(), FormMode() == fmReadWrite, rang, !l.empty());
}

// Puts the document actions first, then the template's, leaving out those already there so that
// none appears twice.
QList<QAction*> TfrmRectificatifs::ToolBarActions() const {
    QList<QAction*> l{ActionEditer, ActionReediter, ActionValider, ActionDuplicatas, separateurDocuments_};
    for (QAction* a : ListWindowBase::ToolBarActions())
        if (!l.contains(a)) l << a;
    return l;
}

void TfrmRectificatifs::Reediter() {
    if (FormMode() != fmReadWrite) return;
    reimprimer(false);
}

// Unlike a re-edition, duplicates do not require write access.
void TfrmRectificatifs::Duplicatas() { reimprimer(true); }

void TfrmRectificatifs::reimprimer(bool duplicata) {
    // The selected rows in the state the action prints: edited for a re-edition, validated for
    // duplicates.
    const std::vector<std::int64_t> ids = revenues::DocumentsChoisis(*lvDocuments, duplicata);
    // Both checks run whatever is selected; nothing selected prints nothing.
    if (!controler() || ids.empty()) return;
    bool papier = false;
    int exemplaires = 2;
    if (!revenues::ChoisirPapierEdition(q("Impression des rectificatifs"), papier, exemplaires, this)) return;
    // A printing error is logged and shown here instead of reaching the program's handler, so the
    // lists are still refreshed below.
    try {
        ImprimerDocumentsRectificatifs(*dm_, ids, duplicata, papier, exemplaires, this);
    } catch (const std::exception& e) {
        LogWindowError(q(duplicata ? "PILVO : Erreur à l'impression des duplicatas sélectionnés"
                                   : "PILVO : Erreur à la réimpressions des rectificatifs sélectionnés") +
                           q(" : ") + QString::fromUtf8(e.what()),
                       q(duplicata ? "TfrmRectificatifs.ActionDuplicataRectificatifsExecute"
                                   : "TfrmRectificatifs.ActionReEditionRectificatifsExecute"));
        MessageDlgQOR(q(duplicata ? "Impossible d'imprimer les duplicatas sélectionnés."
                                  : "Impossible de réimprimer les rectificatifs sélectionnés."),
                      mtWarning, mbOKOnly, 0);
    }
    Actualiser();
    // The tree goes back to the state the printed documents came from: validated for duplicates,
    // edited for a re-edition.
    RefreshDataDocuments(duplicata ? 2 : 1);
}

// Sets the entry actions from the current row. EDITION is trimmed and put in capitals, so " n "
// counts as "N". A row marked "N" or "O" can be viewed and printed but no longer modified or
// deleted, and a current row marked "N" also blocks adding.
void TfrmRectificatifs::dsGrilleVisuDataChange() {
    const std::int64_t id = dm_ ? GetIdCourant() : -1;
    const bool ecriture = FormMode() == fmReadWrite;
    QString etat;
    if (id != -1) etat = dm_->tqGrilleVisu.FieldByName(q("EDITION")).AsString().trimmed().toUpper();
    const bool aEditer = id != -1 && etat != QLatin1String("N") && etat != QLatin1String("O");
    ActionAjouter->setEnabled(ecriture && etat != QLatin1String("N"));
    ActionModifier->setEnabled(ecriture && aEditer);
    ActionSupprimer->setEnabled(ecriture && aEditer);
    ActionVisualiser->setEnabled(id != -1);
    ActionImprimer->setEnabled(id != -1);
    // The document actions belong to the page "Documents", where the tree's node enables them.
    if (!ActionDuplicatas) return;
    visibilitePage();
    // Comes after visibilitePage(), which only settles what the page shows; on the entry page the
    // document actions are then disabled as well.
    if (!pcRectificatifs || pcRectificatifs->currentIndex() == 0) revenues::ActionsDocumentsInactives(actionsDocuments());
}

// Ties the main form's ActionRectificatifs to this window. It must run before that action is used;
// the window's title then carries the session's établissement id.
void RegisterRectificatifWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionRectificatifs"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmRectificatifs>(QString::fromUtf8("Rectificatifs de mémoires - ") +
                                                          ContexteSession().etablissementId,
                                                      mode, voSelectionner | voTrier);
    });
}

}  // namespace qor::pilvo::rectificatifs
