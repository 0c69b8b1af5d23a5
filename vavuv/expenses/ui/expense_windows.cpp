/*
 * Lets a user list, enter, change, delete and print a cash office's expenses, with the reading,
 * checking and saving left to one data module that the list window owns. The list opens the
 * expense dialog on a row read again by its id. That dialog holds the lines in memory, and the
 * line dialog edits them there, so no line is stored before the expense is saved. Suppliers are
 * stored at once by their own dialog, which hands back a name. A refused check or save sets the
 * modal result to mrNone and keeps what was typed.
 */
#include "vavuv/expenses/ui/expense_windows.h"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QScopeGuard>
#include <algorithm>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/entry_abandon.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/start_checks.h"
#include "vavuv/shell/ui/dialog_place.h"

namespace qor::vavuv::expenses {

namespace {

// The columns of the lines grid: three hidden after the four shown.
enum { kColNature = 0, kColMontant, kColReference, kColService, kColNatureId, kColIndex, kColVide, kColonnesLignes };

// Typing in an edit (or an editable combo's edit) shows capitals.
void Majuscules(QLineEdit* e) {
    // textEdited comes from the user's typing only, so the setText below does not call this
    // handler again. setText puts the cursor at the end, hence the position saved and put back for
    // a letter typed in the middle.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QString haut = t.toUpper();
        if (haut == t) return;
        const int curseur = e->cursorPosition();
        e->setText(haut);
        e->setCursorPosition(curseur);
    });
}

// Without focus the field is also skipped by the Tab key: these fields only show values the code
// computes.
QLineEdit* LectureSeule(QWidget* parent, const char* nom) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The list's amount filter, the expense's amount and the line's amount are all made here, so a
// limit changed here changes the three together.
TNombreCurrency* Montant(QWidget* parent, const char* nom) {
    auto* e = new TNombreCurrency(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->SetSigne(false);
    e->SetMaxLength(14);
    e->SetValue(Currency());
    return e;
}

// What the user reads of a refusal the data module raised.
void Avertir(const EQorError& e) { MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0); }

// Runs a save of the data module; a refusal (a check made again inside its transaction, or a change
// by another workstation meanwhile) is told and gives false, nothing saved.
bool Enregistre(const std::function<void()>& sauvegarde) {
    // Only EQorError and what derives from it become a message and false. Any other exception
    // passes through to the caller, so false means that the user has already been told why.
    try {
        sauvegarde();
        return true;
    } catch (const EQorError& e) {
        // The account's rules, a change by another workstation, the period exceeded, a day
        // validated after the working date, the cash office held elsewhere: each in its own words.
        Avertir(e);
    }
    return false;
}

// The fields of the list's rows, in the order of the data module's list.
QStringList ColonnesDepenses() {
    // RefreshData fills each row by position, so these ten names and the ten values there must
    // keep the same order. A column added to one must be added at the same place in the other.
    return {QStringLiteral("DEPENSE_VAVUV_ID"), QStringLiteral("NUMERO"),           QStringLiteral("RAISON_SOCIALE"),
            QStringLiteral("MONTANT"),          QStringLiteral("CODE"),             QStringLiteral("DATE_DEPENSE"),
            QStringLiteral("LIBELLE"),          QStringLiteral("VAVUV_COMPTE_ID"),  QStringLiteral("MOYEN_REGLEMENT_VAVUV_ID"),
            QStringLiteral("OPERATION_VAVUV_ID")};
}

// The dialogs share these mode numbers: 0 creates, 1 modifies, and any other value, 2 in practice,
// only views.
TFormAcces Acces(int mode) { return mode == 0 ? fmAjout : mode == 1 ? fmModification : fmVisualisation; }

}  // namespace

// ---- the list ----

TfrmVisuDepenseRegisseur::TfrmVisuDepenseRegisseur(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuDepenseRegisseur"));
    SetHelpContext(60);
    const TVavuv& regie = RegieCourante();
    // Created before the controls are filled, because the AppliquerSelection that ends this
    // constructor already reads through it.
    dm_ = std::make_unique<TdmdepenseRegisseur>(*dmMain(), ContexteVavuv(regie), regie);
    MenuPropre(QStringLiteral("Dépenses"));
    // remplissage_ is true while the code itself changes the selection controls. The handlers
    // connected below test it, so that filling a combo does not reread the list at each item.
    remplissage_ = true;
    cbSelection->clear();
    // The position of an item is its meaning: 0 everything, 1 a means of payment, 2 a supplier, 3
    // an amount. remplirValeurs, AppliquerSelection and the data module's queries receive this
    // index, so the items cannot be reordered alone.
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Un moyen de règlement"), QStringLiteral("Un fournisseur"),
                           QStringLiteral("Un montant")});
    cbTri->clear();
    // Here too the index itself is passed to the data module as the sort order.
    cbTri->addItems({QStringLiteral("Numéro de dépense"), QStringLiteral("Moyen de règlement"), QStringLiteral("Fournisseur")});
    cbValSelection = new QComboBox(pnSelection);
    cbValSelection->setObjectName(QStringLiteral("cbValSelection"));
    cbValSelection->setMinimumContentsLength(24);
    edMontant = Montant(pnSelection, "edMontant");
    AjouterValeurSelection(cbValSelection);
    AjouterValeurSelection(edMontant);
    cbValSelection->hide();
    edMontant->hide();
    remplissage_ = false;
    // The grid reads lignes_, a member of this window, without owning it; the destructor takes it
    // away again.
    dsGrilleVisu->SetDataset(&lignes_);
    // The supplier's column takes the free width.
    SetColumnToResize(2);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (remplissage_) return;
                // A new selection starts from its first value.
                remplissage_ = true;
                // Each of these two resets would call relire and read the list with a half-changed
                // filter. Under the flag they stay silent, and AppliquerSelection reads once at
                // the end.
                edMontant->SetValue(Currency());
                cbValSelection->setCurrentIndex(cbValSelection->count() > 0 ? 0 : -1);
                remplissage_ = false;
                AppliquerSelection();
            }));
    const auto relire = [this] {
        if (!remplissage_) RefreshData();
    };
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded(relire));
    connect(cbValSelection, &QComboBox::currentIndexChanged, this, guarded(relire));
    connect(edMontant, &QLineEdit::textChanged, this, guarded(relire));
    // The first reading of the list, done once every control and connection is in place.
    AppliquerSelection();
}

// lignes_ is destroyed with this class, before the base class and its data source. Detached first,
// the source never points to a destroyed dataset.
TfrmVisuDepenseRegisseur::~TfrmVisuDepenseRegisseur() { dsGrilleVisu->SetDataset(nullptr); }

// An empty combo has index -1, which is read as 0, everything.
int TfrmVisuDepenseRegisseur::selection() const { return std::max(0, cbSelection->currentIndex()); }

// Empty when the combo offers nothing, which is so for the selections 0 and 3: remplirValeurs
// leaves it without items there.
QString TfrmVisuDepenseRegisseur::valeur() const { return cbValSelection->currentData().toString(); }

void TfrmVisuDepenseRegisseur::remplirValeurs() {
    // The value chosen stays when it is still offered, else the first one.
    remplissage_ = true;
    // Read before the clear, which would lose it.
    const QString avant = valeur();
    cbValSelection->clear();
    if (selection() == 1)
        for (const auto& [code, libelle] : dm_->MoyensEnAttente()) cbValSelection->addItem(code + QStringLiteral(" - ") + libelle, code);
    else if (selection() == 2)
        for (const QString& nom : dm_->FournisseursEnAttente()) cbValSelection->addItem(nom, nom);
    // findData gives -1 for a value no longer offered, and max turns it into 0, the first item.
    // With no item at all the index must stay -1. Coming from the means to the suppliers, a code
    // such as "CH" is not found among the names, so the first supplier is taken.
    cbValSelection->setCurrentIndex(cbValSelection->count() > 0 ? std::max(0, cbValSelection->findData(avant)) : -1);
    remplissage_ = false;
}

void TfrmVisuDepenseRegisseur::AppliquerSelection() {
    const int s = selection();
    cbValSelection->setVisible(s == 1 || s == 2);
    edMontant->setVisible(s == 3);
    dmMain()->RafraichirInstantane();
    // The values are refilled before the rows are read, since RefreshData filters on valeur(): a
    // supplier with nothing pending any more must have left the combo by then.
    remplirValeurs();
    RefreshData();
}

void TfrmVisuDepenseRegisseur::RefreshData() {
    // Reading the amount may rewrite a typed comma, which asks for this reading again.
    if (lecture_) return;
    lecture_ = true;
    // The guard also runs when the reading throws. Otherwise lecture_ would stay true and each
    // later refresh would return at once, leaving the list frozen.
    const auto fin = qScopeGuard([this] { lecture_ = false; });
    const Currency montant = edMontant->GetValue();
    DBGrid_VisuListe->setEnabled(false);
    try {
        RelireListe([&] {
            // The rows are kept twice: depenses_ holds the typed values that DepenseCourante and
            // the actions' state use, lignes_ the texts the grid shows. Both are replaced in the
            // same step so they cannot differ.
            depenses_ = dm_->ChargerDepenses(selection(), std::max(0, cbTri->currentIndex()), montant, valeur());
            std::vector<QStringList> rows;
            rows.reserve(depenses_.size());
            for (const DepenseListee& d : depenses_)
                rows.push_back({QString::number(d.DEPENSE_VAVUV_ID), QString::number(d.NUMERO), d.RAISON_SOCIALE,
                                MontantToStr(d.MONTANT), d.codeMoyen, d.DATE_DEPENSE.date().toString(QStringLiteral("dd/MM/yyyy")),
                                d.libelleMoyen, QString::number(d.compteMoyen), QString::number(d.MOYEN_REGLEMENT_VAVUV_ID),
                                QString::number(d.OPERATION_VAVUV_ID)});
            lignes_.Remplir(ColonnesDepenses(), rows);
        });
    } catch (...) {
        // The grid was disabled before the reading, so the failing path must enable it too, then
        // log and throw again for the caller to report.
        DBGrid_VisuListe->setEnabled(true);
        LogWindowError(dmMain()->GetMessageTexte(411), QStringLiteral("TfrmVisuDepenseRegisseur.RefreshData"));
        throw;
    }
    // Five of the ten columns are shown. The others, the ids among them, remain in the dataset
    // without being displayed.
    AppliquerColonnes(DBGrid_VisuListe, dsGrilleVisu,
                      {{QStringLiteral("NUMERO"), QStringLiteral("Numero"), 6, Qt::AlignRight},
                       {QStringLiteral("RAISON_SOCIALE"), QStringLiteral("Fournisseur"), 30},
                       {QStringLiteral("MONTANT"), QStringLiteral("Montant"), 14, Qt::AlignRight},
                       {QStringLiteral("CODE"), QStringLiteral("Moyen de règlement"), 10},
                       {QStringLiteral("DATE_DEPENSE"), QStringLiteral("Date"), 10}});
    RedimensionnerColonne();
    DBGrid_VisuListe->setEnabled(true);
    // Called here so that the actions follow the new number of rows, an empty list included.
    dsGrilleVisuDataChange();
}

// Viewing and printing need only a row. Modifying also needs read-write or modify-only, deleting
// needs read-write and a row, and adding needs read-write but works on an empty list.
void TfrmVisuDepenseRegisseur::dsGrilleVisuDataChange() {
    const bool lignes = !depenses_.empty();
    const TFormMode mode = FormMode();
    ActionVisualiser->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
    ActionModifier->setEnabled(lignes && (mode == fmReadWrite || mode == fmModifyOnly));
    ActionSupprimer->setEnabled(lignes && mode == fmReadWrite);
    ActionAjouter->setEnabled(mode == fmReadWrite);
}

// Searches the rows already read, without a new query. With no current row, or an id that left the
// list, the result is empty.
std::optional<DepenseListee> TfrmVisuDepenseRegisseur::DepenseCourante() const {
    const std::int64_t id = GetIdCourant();
    for (const DepenseListee& d : depenses_)
        if (d.DEPENSE_VAVUV_ID == id) return d;
    return std::nullopt;
}

// False means one thing only, that the expense to modify or view no longer exists, and the callers
// then show message 543. A dialog the user cancels still gives true; a refused working date leaves
// by an exception.
bool TfrmVisuDepenseRegisseur::ouvrir(int mode) {
    if (mode != 2) {
        // A working date before a validated day is refused before the expense is typed, naming that
        // day; the save checks it again under lock.
        dm_->SetDateTravail(DateTravail);
        // The result comes as an exception, which keeps the dialog from opening. Viewing skips
        // this check since it saves nothing.
        dm_->ControlerDateTravail();
    }
    // Read again by id rather than taken from depenses_, which may be older than a change made at
    // another workstation. The dialog copies it, and a creation passes a null pointer instead.
    DepenseListee ligne;
    if (mode != 0 && !dm_->ChercherDepense(courante_, &ligne)) return false;
    TfrmDetailSaisieDepenseRegisseur d(*dm_, mode, mode == 0 ? nullptr : &ligne, FormMode() == fmReadWrite, this);
    // Runs after each Apply, while the dialog stays open, so the list behind it already shows the
    // expense just saved. The row is found again by id because the new sort may have moved it.
    d.apresAppliquer = [this](std::int64_t id) {
        courante_ = id;
        AppliquerSelection();
        Positionner(courante_);
    };
    ExecuterDialogue(d);
    // OK closes the dialog without calling apresAppliquer, so the id of a new expense is fetched
    // here. After an Apply the dialog holds a blank expense again, and the test on the id then
    // keeps the one the callback gave.
    if (mode == 0 && d.Depense().DEPENSE_VAVUV_ID > 0) courante_ = d.Depense().DEPENSE_VAVUV_ID;
    return true;
}

// The right is tested here as well as on the action, so a call that does not come through the
// action obeys it too.
void TfrmVisuDepenseRegisseur::Add() {
    if (FormMode() != fmReadWrite) return;
    ouvrir(0);
    // The list comes back to the last expense saved.
    AppliquerSelection();
    Positionner(courante_);
}

// The id is noted before RefreshData, since the refresh may change the current row. If another
// workstation has removed the expense meanwhile, ouvrir does not find it and the user is told.
void TfrmVisuDepenseRegisseur::Modify() {
    courante_ = GetIdCourant();
    RefreshData();
    if (!ouvrir(1)) dmMain()->GetMessage(543);
    RefreshData();
}

void TfrmVisuDepenseRegisseur::View() {
    courante_ = GetIdCourant();
    if (!ouvrir(2)) dmMain()->GetMessage(543);
    RefreshData();
}

// The order matters: confirm, reread, search again, then delete. The question may stay on screen
// for a long time, and the expense can disappear behind it.
void TfrmVisuDepenseRegisseur::Delete() {
    if (FormMode() != fmReadWrite) return;
    courante_ = GetIdCourant();
    if (courante_ < 0) return;
    if (dmMain()->GetMessage(542) == mrYes) {
        RefreshData();
        if (!dm_->ChercherDepense(courante_)) {
            dmMain()->GetMessage(543);
        } else {
            // Validated or deleted by another workstation since the list was read: told.
            Enregistre([&] { dm_->SupprimerDepense(courante_); });
        }
    }
    // Done even after a "No" or a refusal. It also refills the values, so a supplier whose last
    // pending expense was deleted leaves the combo.
    AppliquerSelection();
}

// Prints with the selection, sort, amount and value now on the screen, read afresh by the data
// module rather than from the rows in the grid.
void TfrmVisuDepenseRegisseur::Print() {
    // The title's working date is today's, even when it was changed since the list opened.
    dm_->SetDateTravail(DateTravail);
    dmMain()->RafraichirInstantane();
    std::unique_ptr<report::Report> document;
    try {
        document = dm_->DocumentDepenses(selection(), std::max(0, cbTri->currentIndex()), edMontant->GetValue(), valeur());
    } catch (const EConcurrence&) {
        // Passed on before the handler below, which would present a change by another workstation
        // as a simple lack of anything to print.
        throw;
    } catch (const EQorError& e) {
        // Nothing pending in the selection: said, nothing printed.
        MessageDlgQOR(e.Message(), mtInformation, mbOKOnly, 0);
        return;
    }
    // When apercu is set it receives the document in place of the preview dialog. The document is
    // destroyed when Print returns, so the receiver must not keep a reference to it.
    if (apercu)
        apercu(*document);
    else
        report::ui::preview(*document, this);
}

// ---- the expense dialog ----

TfrmDetailSaisieDepenseRegisseur::TfrmDetailSaisieDepenseRegisseur(TdmdepenseRegisseur& dm, int mode,
                                                                   const DepenseListee* ligne, bool ecriture,
                                                                   QWidget* owner)
    : TfrmCModeleDetailAppliquer(owner), dm_(dm), mode_(mode), ecriture_(ecriture) {
    setObjectName(QStringLiteral("frmDetailSaisieDepenseRegisseur"));
    // A copy, so the dialog does not depend on the caller's variable. An empty ligne_ is what the
    // rest of the class reads as a creation.
    if (ligne) ligne_ = *ligne;
    resize(560, 400);
    SetHelpContext(61);

    cbFournisseur = new QComboBox(PanelDetail);
    cbFournisseur->setObjectName(QStringLiteral("cbFournisseur"));
    // This must precede the next call, which needs lineEdit(): Qt returns null there for a combo
    // that is not editable.
    BrancherRechercheCombo(cbFournisseur, CasseRecherche::Capitales);
    TLimiteSaisie::Poser(cbFournisseur->lineEdit(), 30, QStringLiteral("La raison sociale"));
    btDetail = new QPushButton(QStringLiteral("Détail"), PanelDetail);
    btDetail->setObjectName(QStringLiteral("btDetail"));
    cbMoyenReglement = new QComboBox(PanelDetail);
    cbMoyenReglement->setObjectName(QStringLiteral("cbMoyenReglement"));
    edNumero = LectureSeule(PanelDetail, "edNumero");
    edNumero->setMaxLength(4);
    edMontantDepense = Montant(PanelDetail, "edMontantDepense");
    lbTotalNumeraire = new QLabel(QStringLiteral("Total numéraire"), PanelDetail);
    edTotalNumeraire = LectureSeule(PanelDetail, "edTotalNumeraire");
    edTotalNumeraire->setAlignment(Qt::AlignRight);
    sgLignes = new QTableWidget(0, kColonnesLignes, PanelDetail);
    sgLignes->setObjectName(QStringLiteral("sgLignes"));
    sgLignes->setHorizontalHeaderLabels({QStringLiteral("Nature dep..."), QStringLiteral("Montant"), QStringLiteral("Référence"),
                                         QStringLiteral("Service"), QString(), QString(), QString()});
    sgLignes->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgLignes->setSelectionMode(QAbstractItemView::SingleSelection);
    sgLignes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLignes->verticalHeader()->hide();
    sgLignes->setColumnWidth(kColNature, 80);
    sgLignes->setColumnWidth(kColMontant, 120);
    sgLignes->setColumnWidth(kColReference, 215);
    sgLignes->setColumnWidth(kColService, 60);
    // The hidden columns hold what the code needs and the user does not, above all the position of
    // the line in lignes_, which LigneCourante reads back.
    for (int c = kColNatureId; c < kColonnesLignes; ++c) sgLignes->setColumnHidden(c, true);
    sgLignes->setContextMenuPolicy(Qt::ActionsContextMenu);
    edTotal = LectureSeule(PanelDetail, "edTotal");
    edTotal->setAlignment(Qt::AlignRight);

    ActionAjouter = new QAction(QStringLiteral("&Ajouter..."), this);
    ActionAjouter->setShortcut(QKeySequence(Qt::Key_Insert));
    ActionModifier = new QAction(QStringLiteral("&Modifier..."), this);
    ActionSupprimer = new QAction(QStringLiteral("&Supprimer"), this);
    ActionSupprimer->setShortcut(QKeySequence(Qt::Key_Delete));
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) {
        // Insert and Delete act only while the grid has the focus. With a wider context, Delete
        // typed in the supplier or amount field could remove a line.
        a->setShortcutContext(Qt::WidgetShortcut);
        sgLignes->addAction(a);
    }
    connect(ActionAjouter, &QAction::triggered, this, guarded([this] { AjouterLigne(); }));
    connect(ActionModifier, &QAction::triggered, this, guarded([this] { ModifierLigne(); }));
    connect(ActionSupprimer, &QAction::triggered, this, guarded([this] { SupprimerLigne(); }));
    connect(sgLignes, &QTableWidget::cellDoubleClicked, this, guarded([this] { ModifierLigne(); }));

    auto* g = new QGridLayout(PanelDetail);
    g->addWidget(new QLabel(QStringLiteral("Fournisseur"), PanelDetail), 0, 0);
    g->addWidget(cbFournisseur, 0, 1, 1, 2);
    g->addWidget(btDetail, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Moyen de règlement"), PanelDetail), 1, 0);
    g->addWidget(cbMoyenReglement, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Numéro"), PanelDetail), 2, 0);
    g->addWidget(edNumero, 2, 1);
    g->addWidget(lbTotalNumeraire, 2, 2, Qt::AlignRight);
    g->addWidget(edTotalNumeraire, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Montant"), PanelDetail), 3, 0);
    g->addWidget(edMontantDepense, 3, 1);
    g->addWidget(sgLignes, 4, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Total"), PanelDetail), 5, 2, Qt::AlignRight);
    g->addWidget(edTotal, 5, 3);
    g->setColumnStretch(1, 1);
    g->setRowStretch(4, 1);

    connect(cbFournisseur->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { GererFournisseur(false); }));
    // Choosing from the list forgets the last name asked about, so typing that unknown name again
    // brings the question back.
    connect(cbFournisseur, &QComboBox::activated, this, guarded([this] { texteDemande_.clear(); }));
    connect(btDetail, &QPushButton::clicked, this, guarded([this] { GererFournisseur(true); }));
    connect(cbMoyenReglement, &QComboBox::currentIndexChanged, this, guarded([this] { moyenChange(); }));

    SetFormAcces(Acces(mode));
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + QStringLiteral("d'une dépense régisseur"));
    if (mode_ == 2) {
        // Viewed: the lines may be scrolled and the supplier's detail read, nothing changed.
        PanelDetail->setEnabled(true);
        cbFournisseur->setEnabled(false);
        cbMoyenReglement->setEnabled(false);
        edMontantDepense->setReadOnly(true);
        sgLignes->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // The fields are filled before the abandon watch is created, so the initial values do not
    // count as something typed.
    initialiser();
    if (mode_ != 2) {
        // Owned by the dialog through Qt's parent. When viewing it is not created, hence the tests
        // on abandon_ before each use.
        abandon_ = new TAbandonSaisie(this);
        abandon_->RelierAnnuler(btAnnuler);
    }
}

// Refusing to abandon leaves the dialog open with its contents; without a watch, it closes
// directly.
void TfrmDetailSaisieDepenseRegisseur::reject() {
    if (abandon_ && !abandon_->Confirmer()) return;
    TfrmCModeleDetailAppliquer::reject();
}

TfrmDetailSaisieDepenseRegisseur::~TfrmDetailSaisieDepenseRegisseur() = default;

// GetValue is not const because reading may also rewrite the text, so the cast is needed to offer
// a const accessor.
Currency TfrmDetailSaisieDepenseRegisseur::MontantSaisi() const {
    return const_cast<TNombreCurrency*>(edMontantDepense)->GetValue();
}

// Goes by the text and not the combo's index, which can still point to an earlier item while
// another name is being typed. Spaces around and case are ignored; an empty or unknown name gives
// -1.
std::int64_t TfrmDetailSaisieDepenseRegisseur::fournisseurChoisi() const {
    const QString texte = cbFournisseur->currentText().trimmed();
    if (texte.isEmpty()) return -1;
    for (const Fournisseur& f : fournisseurs_)
        if (f.raisonSociale.compare(texte, Qt::CaseInsensitive) == 0) return f.id;
    return -1;
}

std::int64_t TfrmDetailSaisieDepenseRegisseur::moyenChoisi() const {
    return cbMoyenReglement->currentIndex() < 0 ? -1 : cbMoyenReglement->currentData().toLongLong();
}

// Reloads the suppliers after one may have been created or renamed. The blocker keeps the combo
// from reporting each step of the refill as a choice.
void TfrmDetailSaisieDepenseRegisseur::remplirFournisseurs(const QString& aChoisir) {
    const QSignalBlocker bloque(cbFournisseur);
    fournisseurs_ = dm_.Fournisseurs();
    cbFournisseur->clear();
    for (const Fournisseur& f : fournisseurs_) cbFournisseur->addItem(f.raisonSociale, static_cast<qlonglong>(f.id));
    // MatchFixedString ignores case, as fournisseurChoisi does: "abc" finds "ABC" and takes the
    // list's spelling. A name not found stays in the field as typed, with index -1.
    const int i = cbFournisseur->findText(aChoisir, Qt::MatchFixedString);
    cbFournisseur->setCurrentIndex(i);
    cbFournisseur->setEditText(i >= 0 ? cbFournisseur->itemText(i) : aChoisir);
}

// Sets carte_, which the line dialog reads to know whether the nature's ceiling applies. With no
// means chosen (-1) both tests are false and the till's total is hidden.
void TfrmDetailSaisieDepenseRegisseur::moyenChange() {
    const std::int64_t moyen = moyenChoisi();
    // Cash shows what the till holds; a card payment has its limit per operation instead of the
    // natures' ceilings.
    const bool caisse = moyen > 0 && dm_.EstCaisse(moyen);
    carte_ = moyen > 0 && dm_.EstCarte(moyen);
    lbTotalNumeraire->setVisible(caisse);
    edTotalNumeraire->setVisible(caisse);
}

// Runs when the dialog opens and again after each Apply, so it must reset everything one expense
// could leave to the next: the lines, the expense, the card flag and the name last asked about.
void TfrmDetailSaisieDepenseRegisseur::initialiser() {
    carte_ = false;
    lbTotalNumeraire->hide();
    edTotalNumeraire->hide();
    dm_.Main().RafraichirInstantane();
    lignes_.clear();
    depense_ = TDepense{};
    // A stored expense shows what is stored now, read with what its save compares.
    if (ligne_) lignes_ = dm_.ChargerDepense(*ligne_, depense_);
    // Taken before remplirFournisseurs clears the combo. In a creation this is the supplier of the
    // expense just applied, kept for the next one.
    const QString fournisseur = ligne_ ? ligne_->RAISON_SOCIALE : cbFournisseur->currentText();
    remplirFournisseurs(fournisseur);
    {
        // Blocked while the items change: moyenChange is called once at the end, when the means is
        // final.
        const QSignalBlocker bloque(cbMoyenReglement);
        moyens_ = dm_.MoyensSaisie();
        cbMoyenReglement->clear();
        for (const MoyenSaisie& m : moyens_)
            cbMoyenReglement->addItem(m.code + QStringLiteral(" - ") + m.libelle, static_cast<qlonglong>(m.id));
        cbMoyenReglement->setCurrentIndex(-1);
    }
    texteDemande_.clear();
    // Filled whatever the means, so that moyenChange only has to show or hide it.
    edTotalNumeraire->setText(MontantToStr(dm_.GetSoldeCaisse()));
    if (ligne_) {
        int i = cbMoyenReglement->findData(static_cast<qlonglong>(ligne_->MOYEN_REGLEMENT_VAVUV_ID));
        if (i < 0) {
            // A means made inactive since the expense was saved still shows.
            cbMoyenReglement->addItem(ligne_->codeMoyen + QStringLiteral(" - ") + ligne_->libelleMoyen,
                                      static_cast<qlonglong>(ligne_->MOYEN_REGLEMENT_VAVUV_ID));
            i = cbMoyenReglement->count() - 1;
        }
        cbMoyenReglement->setCurrentIndex(i);
        // The means of a stored expense is shown but cannot be changed, even in a modification.
        cbMoyenReglement->setEnabled(false);
        edNumero->setText(QString::number(ligne_->NUMERO));
        edMontantDepense->SetValue(ligne_->MONTANT);
        // Enter closes a modification with OK, while in a creation it applies, so that several
        // expenses can be typed in a row.
        if (mode_ == 1) btOk->setDefault(true);
    } else {
        edNumero->clear();
        edMontantDepense->SetValue(Currency());
        BtAppliquer->setDefault(true);
    }
    moyenChange();
    initialiserGrille();
}

void TfrmDetailSaisieDepenseRegisseur::initialiserGrille(const QString& codeASelectionner) {
    // Read before the table is emptied, which would lose the current row.
    const int avant = sgLignes->currentRow();
    // The sort is done on lignes_ itself, so an index into it kept from before this call may name
    // another line afterwards. Being stable, it leaves lines of the same code in their order.
    std::stable_sort(lignes_.begin(), lignes_.end(),
                     [](const TLignedepense& a, const TLignedepense& b) { return a.code < b.code; });
    sgLignes->setRowCount(0);
    total_ = Currency();
    int choisie = -1;
    for (int i = 0; i < static_cast<int>(lignes_.size()); ++i) {
        const TLignedepense& l = lignes_[static_cast<std::size_t>(i)];
        // A removed line takes no row and no part in the total, yet keeps its place in lignes_.
        // With lines A, B removed and C, the rows 0 and 1 carry the indexes 0 and 2, which is why
        // the hidden index column exists.
        if (l.etat == TLignedepense::kSupprimee) continue;
        const int r = sgLignes->rowCount();
        sgLignes->insertRow(r);
        sgLignes->setItem(r, kColNature, new QTableWidgetItem(l.code));
        auto* montant = new QTableWidgetItem(MontantToStr(l.montant));
        montant->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sgLignes->setItem(r, kColMontant, montant);
        sgLignes->setItem(r, kColReference, new QTableWidgetItem(l.reference));
        sgLignes->setItem(r, kColService, new QTableWidgetItem(l.service));
        sgLignes->setItem(r, kColNatureId, new QTableWidgetItem(QString::number(l.NATURE_DEPENSE_VAVUV_ID)));
        sgLignes->setItem(r, kColIndex, new QTableWidgetItem(QString::number(i)));
        sgLignes->setItem(r, kColVide, new QTableWidgetItem());
        total_ += l.montant;
        if (!codeASelectionner.isEmpty() && l.code == codeASelectionner) choisie = r;
    }
    // From seven lines on the scroll bar takes room from the reference.
    sgLignes->setColumnWidth(kColReference, sgLignes->rowCount() < 7 ? 215 : 200);
    edTotal->setText(MontantToStr(total_));
    const int lignes = sgLignes->rowCount();
    if (lignes > 0) {
        // Without a line to select, the selection stays near where it was: if the last of three
        // rows (2) is removed, two remain and clamp gives 1. A previous row of -1 gives 0.
        const int r = choisie >= 0 ? choisie : std::clamp(avant, 0, lignes - 1);
        sgLignes->setCurrentCell(r, kColNature);
        sgLignes->scrollToItem(sgLignes->item(r, kColNature));
    }
    const bool modifiable = mode_ != 2;
    ActionAjouter->setEnabled(modifiable);
    ActionModifier->setEnabled(modifiable && lignes > 0);
    ActionSupprimer->setEnabled(modifiable && lignes > 0);
}

// Gives an index into lignes_, not a grid row, and -1 when no row is current. It holds until the
// next initialiserGrille.
int TfrmDetailSaisieDepenseRegisseur::LigneCourante() const {
    const int r = sgLignes->currentRow();
    if (r < 0 || r >= sgLignes->rowCount()) return -1;
    return sgLignes->item(r, kColIndex)->text().toInt();
}

// Acts on the first activation only. Coming back from a line or supplier dialog activates the
// window again, and the focus must not jump to the supplier each time.
void TfrmDetailSaisieDepenseRegisseur::FormActivate() {
    if (active_) return;
    active_ = true;
    if (mode_ == 2) {
        for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setEnabled(false);
    } else if (cbFournisseur->isEnabled()) {
        cbFournisseur->setFocus();
    }
}

// Called with false when the supplier field is left and with true by the detail button. An unknown
// name leads to the offer to create it; a known one opens its detail only on the button.
void TfrmDetailSaisieDepenseRegisseur::GererFournisseur(bool detail) {
    if (dansFournisseur_) return;
    dansFournisseur_ = true;
    // The question and the dialog below take the focus from the field, which can signal the end of
    // its editing again. dansFournisseur_ stops that second call, and the guard clears it on each
    // return.
    const auto fin = qScopeGuard([this] { dansFournisseur_ = false; });
    const QString texte = cbFournisseur->currentText().trimmed();
    const std::int64_t id = fournisseurChoisi();
    if (id < 0) {
        if (texte.isEmpty() || mode_ == 2) return;
        // Asked once per name typed: "No" keeps the text, and OK then refuses with 557.
        if (!detail && texte == texteDemande_) return;
        // Noted before the question is shown, so a "No" counts as an answer for this text too.
        texteDemande_ = texte;
        if (dm_.Main().GetMessage(550) != mrYes) return;
        // The name typed goes in as the new supplier's. If the dialog is cancelled NomRetour still
        // gives that name, and the field then shows what was typed.
        TfrmDetailFournisseur f(dm_, 0, -1, texte, ecriture_, this);
        ExecuterDialogue(f);
        dm_.Main().RafraichirInstantane();
        remplirFournisseurs(f.NomRetour());
        return;
    }
    // Leaving the field on a known supplier needs nothing more.
    if (!detail) return;
    // A user without read-write on the expenses reads the supplier; the table serves every cash office.
    TfrmDetailFournisseur f(dm_, mode_ == 2 || !ecriture_ ? 2 : 1, id, cbFournisseur->currentText().trimmed(), ecriture_, this);
    ExecuterDialogue(f);
    dm_.Main().RafraichirInstantane();
    remplirFournisseurs(f.NomRetour());
}

// The checks of the data module on what the screen holds, before any save. They run on a copy, so
// a refusal leaves depense_ as it was loaded.
bool TfrmDetailSaisieDepenseRegisseur::ControlerEcran() {
    dm_.Main().RafraichirInstantane();
    TDepense d = depense_;
    // A supplier not found is -1 on the screen and becomes 0 for the check; the means below
    // follows the same rule.
    d.FOURNISSEUR_VAVUV_ID = std::max<std::int64_t>(0, fournisseurChoisi());
    d.MOYEN_REGLEMENT_VAVUV_ID = std::max<std::int64_t>(0, moyenChoisi());
    d.MONTANT = MontantSaisi();
    const Refus r = dm_.ControlerDepense(d, lignes_, mode_ == 1);
    if (r.Accepte()) return true;
    // The refusal's number chooses the field to correct. Any number not listed concerns the lines,
    // so a new refusal about another field needs its own case here.
    switch (r.message) {
        case 557: cbFournisseur->setFocus(); break;
        case 567: cbMoyenReglement->setFocus(); break;
        case 376:
        case 611:
        case 555: edMontantDepense->setFocus(); break;
        default: sgLignes->setFocus(); break;
    }
    // A refusal has either a message number or, when the number is not positive, a text of its own
    // to show.
    if (r.message > 0)
        dm_.Main().GetMessage(r.message);
    else
        MessageDlgQOR(r.texte, mtWarning, mbOKOnly, 0);
    return false;
}

// Counts the grid's rows and not lignes_, which still contains the removed lines: an expense whose
// lines were all removed is refused with 549.
void TfrmDetailSaisieDepenseRegisseur::Valider() {
    if (sgLignes->rowCount() == 0) {
        dm_.Main().GetMessage(549);
        SetModalResult(mrNone);
        return;
    }
    TfrmCModeleDetailAppliquer::Valider();
}

// Starts from depense_, so what was loaded for the save's comparison goes along with the values
// typed.
void TfrmDetailSaisieDepenseRegisseur::enregistrer() {
    TDepense d = depense_;
    d.FOURNISSEUR_VAVUV_ID = fournisseurChoisi();
    d.MOYEN_REGLEMENT_VAVUV_ID = moyenChoisi();
    d.MONTANT = MontantSaisi();
    // The save works on copies: refused, the dialog keeps what was typed.
    // The expense bears today's working date, even when it was changed since the list opened.
    dm_.SetDateTravail(DateTravail);
    // mrNone keeps the dialog open after a refusal, so the user can correct and try again.
    if (!Enregistre([&] { dm_.Enregistrer(d, lignes_); })) {
        SetModalResult(mrNone);
        return;
    }
    // Taken over only once the save has succeeded; Appliquer and the list read the saved id from
    // it.
    depense_ = d;
    if (abandon_) abandon_->Oublier();  // saved: nothing left to lose
    edNumero->setText(QString::number(d.NUMERO));
    if (cbFournisseur->isEnabled()) cbFournisseur->setFocus();
}

// The follow-up runs only after a successful save, and under RunGuarded, so an error while
// refreshing the list does not change the result returned for the save.
bool TfrmDetailSaisieDepenseRegisseur::Appliquer() {
    const bool fait = TfrmCModeleDetailAppliquer::Appliquer();
    if (fait)
        RunGuarded([this] {
            // The id is read and passed on before initialiser, which replaces depense_ with a
            // blank one.
            const std::int64_t id = depense_.DEPENSE_VAVUV_ID;
            if (apresAppliquer) apresAppliquer(id);
            // The next expense in the same dialog, for the same supplier.
            initialiser();
        });
    return fait;
}

// The line dialog can apply several lines and then be cancelled, so its result does not tell
// whether anything was added. The size does, since removing a line never shortens lignes_.
void TfrmDetailSaisieDepenseRegisseur::AjouterLigne() {
    if (mode_ == 2) return;
    TfrmDetailLigneDepenseRegisseur l(*this, 0, this);
    const std::size_t avant = lignes_.size();
    ExecuterDialogue(l);
    if (lignes_.size() != avant && abandon_) abandon_->Marquer();  // lines put in the expense, not saved yet
}

// The line dialog finds its line through LigneCourante, so the grid must have a current row before
// it opens.
void TfrmDetailSaisieDepenseRegisseur::ModifierLigne() {
    if (mode_ == 2 || LigneCourante() < 0) return;
    TfrmDetailLigneDepenseRegisseur l(*this, 1, this);
    if (ExecuterDialogue(l) == QDialog::Accepted && abandon_) abandon_->Marquer();
}

// Only marks the line in memory after a confirmation. Cancelling the expense dialog therefore
// leaves the stored line as it was.
void TfrmDetailSaisieDepenseRegisseur::SupprimerLigne() {
    const int i = LigneCourante();
    if (mode_ == 2 || i < 0) return;
    if (dm_.Main().GetMessage(548) != mrYes) return;
    // Removed, the line stays in the list: the save takes back what it had stored.
    lignes_[static_cast<std::size_t>(i)].etat = TLignedepense::kSupprimee;
    if (abandon_) abandon_->Marquer();
    // Rebuilds the grid without the line, with the total and the state of the actions.
    initialiserGrille();
}

// ---- the line dialog ----

void TfrmDetailLigneDepenseRegisseur::FormShow() { PlacerDialogue(*this, PlaceDialogue::BasAuTiers); }

TfrmDetailLigneDepenseRegisseur::TfrmDetailLigneDepenseRegisseur(TfrmDetailSaisieDepenseRegisseur& depense, int mode,
                                                                 QWidget* owner)
    : TfrmCModeleDetailAppliquer(owner), depense_(depense), mode_(mode) {
    setObjectName(QStringLiteral("frmDetailLigneDepenseRegisseur"));
    resize(460, 220);
    SetHelpContext(62);
    cbNature = new QComboBox(PanelDetail);
    cbNature->setObjectName(QStringLiteral("cbNature"));
    edMontant = Montant(PanelDetail, "edMontant");
    edReference = new QLineEdit(PanelDetail);
    edReference->setObjectName(QStringLiteral("edReference"));
    TLimiteSaisie::Poser(edReference, 30, QStringLiteral("La référence"));
    edService = new QLineEdit(PanelDetail);
    edService->setObjectName(QStringLiteral("edService"));
    TLimiteSaisie::Poser(edService, 6, QStringLiteral("Le service"));
    Majuscules(edService);
    auto* g = new QGridLayout(PanelDetail);
    g->addWidget(new QLabel(QStringLiteral("Nature de dépense"), PanelDetail), 0, 0);
    g->addWidget(cbNature, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Montant"), PanelDetail), 1, 0);
    g->addWidget(edMontant, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Référence"), PanelDetail), 2, 0);
    g->addWidget(edReference, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Service"), PanelDetail), 3, 0);
    g->addWidget(edService, 3, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(4, 1);
    SetFormAcces(mode == 0 ? fmAjout : fmModification);
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + QStringLiteral("d'une ligne de dépense"));
    initialiser();
}

// The combo is filled in the order of natures_, so its index serves for both. The pointer is null
// without a choice and holds only until initialiser loads natures_ again.
const NatureOfferte* TfrmDetailLigneDepenseRegisseur::natureChoisie() const {
    const int i = cbNature->currentIndex();
    return i < 0 || i >= static_cast<int>(natures_.size()) ? nullptr : &natures_[static_cast<std::size_t>(i)];
}

// Prepares the dialog on opening and after each accepted Apply. For a new line the amount proposed
// is what remains: an expense of 100 with a line of 60 proposes 40, and lines above 100 propose 0.
void TfrmDetailLigneDepenseRegisseur::initialiser() {
    TdmdepenseRegisseur& dm = depense_.DataModule();
    // Only a modification has a line to load. The pointer taken below goes into the expense's own
    // vector, so it must not be kept past a line added or a new sort.
    const int courante = mode_ == 1 ? depense_.LigneCourante() : -1;
    const TLignedepense* ligne = courante >= 0 ? &depense_.LignesDepense()[static_cast<std::size_t>(courante)] : nullptr;
    // The natures no other line of the expense uses, and in a modification the line's own.
    natures_ = dm.PreparerNatures(depense_.LignesDepense(), ligne ? ligne->code : QString(), ligne != nullptr);
    cbNature->clear();
    for (const NatureOfferte& n : natures_) cbNature->addItem(n.code + QStringLiteral(" - ") + n.libelle);
    cbNature->setCurrentIndex(-1);
    // When the data module gives a single service, the field shows it and is closed to typing,
    // also for a line stored with another service.
    const QString unique = dm.GetServiceUnique();
    edService->setReadOnly(!unique.isEmpty());
    edService->setEnabled(unique.isEmpty());
    if (ligne) {
        // Found by id among the natures offered; if it is not there, the combo stays without a
        // choice and OK asks for one.
        for (std::size_t i = 0; i < natures_.size(); ++i)
            if (natures_[i].id == ligne->NATURE_DEPENSE_VAVUV_ID) cbNature->setCurrentIndex(static_cast<int>(i));
        edMontant->SetValue(ligne->montant);
        edReference->setText(ligne->reference);
        edService->setText(unique.isEmpty() ? ligne->service : unique);
        btOk->setDefault(true);
        edMontant->setFocus();
    } else {
        // What the other lines leave of the expense's amount, never below 0.
        edMontant->SetValue(MontantPropose(depense_.MontantSaisi(), depense_.LignesDepense()));
        edReference->clear();
        edService->setText(unique);
        // Enter applies the line and prepares the next one, as in the expense dialog.
        BtAppliquer->setDefault(true);
        cbNature->setFocus();
    }
}

// Stops at the first fault, in the order nature, amount, ceiling, since the ceiling needs a
// nature. The focus goes to the field at fault.
bool TfrmDetailLigneDepenseRegisseur::ControlerEcran() {
    TdmMain& main = depense_.DataModule().Main();
    const NatureOfferte* n = natureChoisie();
    if (!n) {
        cbNature->setFocus();
        main.GetMessage(553);
        return false;
    }
    const Currency m = edMontant->GetValue();
    if (m == Currency()) {
        edMontant->setFocus();
        main.GetMessage(376);
        return false;
    }
    // A card payment answers to the card limit, checked with the expense, not to the nature's ceiling.
    if (depense_.Carte()) return true;
    // The ceiling itself is allowed: with a maximum of 200, an amount of 200 passes and 200.01 is
    // refused with 556.
    if (m > n->montantMax) {
        edMontant->setFocus();
        main.GetMessage(556);
        return false;
    }
    return true;
}

// Replaces the base class's version without calling it, since a line goes to the expense dialog's
// list and not to the database. controle_ keeps the outcome for Appliquer.
void TfrmDetailLigneDepenseRegisseur::Valider() {
    controle_ = ControlerEcran();
    if (!controle_) {
        SetModalResult(mrNone);
        return;
    }
    if (mode_ == 0)
        Ajouter();
    else
        Modifier();
}

// Called from Valider after ControlerEcran has accepted, which guarantees that a nature is chosen
// and the pointer is not null.
void TfrmDetailLigneDepenseRegisseur::Ajouter() {
    const NatureOfferte* n = natureChoisie();
    TLignedepense l;
    l.etat = TLignedepense::kNouvelle;
    l.code = n->code;
    l.NATURE_DEPENSE_VAVUV_ID = n->id;
    l.montant = edMontant->GetValue();
    l.reference = edReference->text().trimmed();
    l.service = edService->text().trimmed();
    // Adding may move the vector's contents, so no pointer or reference to a line survives this. l
    // is a separate copy, and its code remains valid for the selection that follows.
    depense_.LignesDepense().push_back(l);
    depense_.initialiserGrille(l.code);
}

// Like Ajouter, it relies on ControlerEcran having found a nature. The line changed is the current
// one of the expense's grid.
void TfrmDetailLigneDepenseRegisseur::Modifier() {
    const int i = depense_.LigneCourante();
    if (i < 0) return;
    TLignedepense& l = depense_.LignesDepense()[static_cast<std::size_t>(i)];
    const NatureOfferte* n = natureChoisie();
    const Currency m = edMontant->GetValue();
    const QString reference = edReference->text().trimmed(), service = edService->text().trimmed();
    // With nothing changed the line keeps its state, so a stored line is not marked for rewriting
    // just because OK was pressed.
    if (n->code == l.code && m == l.montant && reference == l.reference && service == l.service) return;
    l.code = n->code;
    l.NATURE_DEPENSE_VAVUV_ID = n->id;
    l.montant = m;
    l.reference = reference;
    l.service = service;
    // A new line stays new; a saved one is changed on the save.
    if (l.etat != TLignedepense::kNouvelle) l.etat = TLignedepense::kModifiee;
    depense_.initialiserGrille(l.code);
}

// Relies on the base class's Appliquer running Valider, which sets controle_.
bool TfrmDetailLigneDepenseRegisseur::Appliquer() {
    const bool fait = TfrmCModeleDetailAppliquer::Appliquer();
    // After a refusal the fields and the focus stay where ControlerEcran left them; only an
    // accepted line clears the way for the next.
    if (controle_)
        RunGuarded([this] {
            // Ready for the next line.
            initialiser();
            cbNature->setFocus();
        });
    return fait;
}

// ---- the supplier dialog ----

void TfrmDetailFournisseur::FormShow() { PlacerDialogue(*this, PlaceDialogue::HautAuCentre); }

// The name received is trimmed and put in capitals, so " abc " becomes "ABC". It is also the first
// value of nomRetour_, so a dialog closed without saving hands the same name back.
TfrmDetailFournisseur::TfrmDetailFournisseur(TdmdepenseRegisseur& dm, int mode, std::int64_t id, const QString& nom,
                                             bool ecriture, QWidget* owner)
    : TfrmCModeleDetail(owner),
      dm_(dm),
      mode_(mode == 0 && id != -1 ? 1 : mode),  // a creation of a known supplier is its modification
      id_(id),
      nom_(nom.trimmed().toUpper()),
      nomRetour_(nom.trimmed().toUpper()),
      ecriture_(ecriture) {
    setObjectName(QStringLiteral("frmDetailFournisseur"));
    resize(460, 220);
    SetHelpContext(63);
    const auto champ = [this](const char* objet, int longueur, const QString& nomChamp) {
        auto* e = new QLineEdit(PanelDetail);
        e->setObjectName(QString::fromLatin1(objet));
        TLimiteSaisie::Poser(e, longueur, nomChamp);
        return e;
    };
    edRaisonSociale = champ("edRaisonSociale", 30, QStringLiteral("La raison sociale"));
    Majuscules(edRaisonSociale);
    edAdresse = champ("edAdresse", 40, QStringLiteral("L'adresse"));
    edCodePostal = champ("edCodePostal", 5, QStringLiteral("Le code postal"));
    edVille = champ("edVille", 30, QStringLiteral("La ville"));
    auto* g = new QGridLayout(PanelDetail);
    const std::pair<const char*, QLineEdit*> lignes[] = {
        {"Raison sociale", edRaisonSociale}, {"Adresse", edAdresse}, {"Code postal", edCodePostal}, {"Ville", edVille}};
    int r = 0;
    // r moves on after the edit is placed, so a label and its edit share a row. It ends at 4, the
    // empty row below, which then takes the free height.
    for (const auto& [libelle, e] : lignes) {
        g->addWidget(new QLabel(QString::fromUtf8(libelle), PanelDetail), r, 0);
        g->addWidget(e, r++, 1);
    }
    g->setColumnStretch(1, 1);
    g->setRowStretch(r, 1);
    SetFormAcces(Acces(mode_));
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + QStringLiteral("d'un fournisseur"));
    initialiser();
}

void TfrmDetailFournisseur::initialiser() {
    edRaisonSociale->setText(nom_);
    // The name typed in the expense comes with the dialog: the address is what is left to type.
    (nom_.isEmpty() ? edRaisonSociale : edAdresse)->setFocus();
    // A supplier being created has nothing stored to load, so only the name received stays on the
    // screen.
    if (mode_ == 0 && id_ == -1) {
        edAdresse->clear();
        edCodePostal->clear();
        edVille->clear();
        return;
    }
    // A supplier an expense names keeps its name: what was printed under it stays true.
    if (mode_ != 2 && dm_.FournisseurUtilise(id_)) edRaisonSociale->setReadOnly(true);
    // What is stored, read with what the modification's save compares.
    Fournisseur f;
    // If the supplier no longer exists nothing is loaded: the name received stays and the other
    // fields remain empty.
    if (dm_.ChargerFournisseur(id_, f)) {
        edRaisonSociale->setText(f.raisonSociale);
        edAdresse->setText(f.adresse);
        edCodePostal->setText(f.codePostal);
        edVille->setText(f.ville);
    }
}

// A creation passes -1 as it has no id yet; a modification passes its own id along with the name.
bool TfrmDetailFournisseur::ControlerEcran() {
    dm_.Main().RafraichirInstantane();
    const Refus r = dm_.ControlerFournisseur(mode_ == 0 ? -1 : id_, edRaisonSociale->text());
    if (r.Accepte()) return true;
    // Only the name is checked here, so the focus goes to it whatever the refusal.
    edRaisonSociale->setFocus();
    dm_.Main().GetMessage(r.message);
    return false;
}

// Serves creation as well as modification: mode_ and id_ tell the data module which of the two to
// save.
void TfrmDetailFournisseur::Modifier() {
    Fournisseur f;
    f.raisonSociale = edRaisonSociale->text();
    f.adresse = edAdresse->text();
    f.codePostal = edCodePostal->text();
    f.ville = edVille->text();
    dm_.Main().RafraichirInstantane();
    // The id of the supplier saved replaces id_, so a creation ends with the id it was given.
    if (!Enregistre([&] { id_ = dm_.EnregistrerFournisseur(mode_, id_, f, ecriture_); })) {
        SetModalResult(mrNone);
        return;
    }
    // Set only after a successful save. The expense dialog uses this name to find the supplier in
    // its reloaded list, so it is trimmed and capitalised like the name received.
    nomRetour_ = f.raisonSociale.trimmed().toUpper();
}

// Must run before the action is used, since it is what ties the action's name to the list window.
void RegisterExpenseWindows() {
    // The mode is Vavuv's rule (the program's access level): an action the rights do not name opens read-only.
    TMainForm::RegisterOpener(QStringLiteral("ActionDepensesRegisseurs"), [](const ActionDef& action, TFormMode mode) {
        // Without any right, nothing opens and the period is not checked either.
        if (mode == fmNone) return;
        // A period the day's validation found exceeded must be closed before the next expense.
        if (!posting::PeriodeOuverte(posting::CoteSaisie::Avances)) return;
        TfrmModeleVisu::ShowCreate<TfrmVisuDepenseRegisseur>(action.windowCaption, mode, voSelectionner | voTrier);
    });
}

}  // namespace qor::vavuv::expenses
