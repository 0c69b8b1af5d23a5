/*
 * Puts on screen the revenue documents and the cumulative lists: a modal dialog for the revenue
 * situation, a list of past mémoires with its detail dialog, and a list of totals per account for
 * expenses or revenues. Each window turns its controls into a selection, hands it to its data
 * module for the query or the lines, then passes the result to a preview or an extraction file.
 * The detail dialog shares the list's query and moves its current row. RegisterDocumentsWindows
 * ties the main menu's actions to these windows and has to run before those actions can open them.
 */
#include "pilvo/corrections/ui/documents_windows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/corrections/cumuls/cumul_reports.h"
#include "pilvo/corrections/memoire_history/memoire_reports.h"
#include "pilvo/corrections/revenue_situation/situation_extraction.h"
#include "pilvo/corrections/revenue_situation/situation_prints.h"
#include "pilvo/corrections/ui/corrections_windows.h"
#include "pilvo/revenues/clients.h"
#include "pilvo/revenues/ui/client_windows.h"
#include "pilvo/revenues/ui/date_range.h"
#include "pilvo/revenues/ui/documents_window.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::corrections {

using namespace revenue_situation;
using T = QString;

namespace {

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }
void dire(const QString& texte) { MessageDlgQOR(texte, mtCustom, mbOKOnly, 0); }
// The two presentations that hang on a service. They hide the free text field and have their own
// messages when nothing is found, so the dialog tests this pair rather than the single values.
bool parService(Presentation p) { return p == Presentation::Service || p == Presentation::LigneBudgetaire; }

// The position of a text is the id of its radio button, and that id is cast to Presentation. The
// order here must stay that of the enumeration. The same holds for kSelections and Selection.
const char* const kPresentations[] = {"Service", "Ligne budgétaire", "Domaine", "Activité"};
const char* const kSelections[] = {"Un élément", "Les éléments commençant par", "Les éléments contenant", "L'ensemble",
                                   "Le récapitulatif"};

// Shows the wait cursor for the length of a scope, also when the scope is left by an exception. Qt
// keeps override cursors on a stack, so each set needs exactly one restore.
class Sablier {
  public:
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take off one that another scope had set.
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

// Builds the default file chooser of a window. The title and the help number are captured by value
// because the function outlives this call in choixFichier_. It returns false when no file name
// comes back, and the callers then stop without writing anything.
ChoixFichier choixParDefaut(const QString& titre, int aide) {
    return [titre, aide](QString& fichier, int& format) {
        int information = 0;
        TfrmExtractions::ChoixExtraction(titre, aide, information, false, false, format, fichier);
        return !fichier.isEmpty();
    };
}

}  // namespace

// ---- the revenue situation ----

TfrmSituationRecettes::TfrmSituationRecettes(QWidget* parent) : QDialog(parent) {
    setObjectName(T("frmSituationRecettes"));
    setWindowTitle(T("Situation des recettes"));
    setProperty("helpContext", 441);
    // The session context and the user's restrictions are taken once, when the dialog is built,
    // and serve for its whole life.
    dm_ = std::make_unique<TdmSituationRecettes>(*dmMain(), ContexteSession(), RestrictionsSession(*dmMain()));
    auto* principal = new QVBoxLayout(this);
    auto* rgServGest = new QGroupBox(T("Présentée par"), this);
    presentations_ = new QButtonGroup(this);
    auto* gp = new QGridLayout(rgServGest);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kPresentations[i]), rgServGest);
        presentations_->addButton(b, i);
        gp->addWidget(b, i / 2, i % 2);
    }
    principal->addWidget(rgServGest);
    auto* rgSelect = new QGroupBox(T("Sélectionner"), this);
    selections_ = new QButtonGroup(this);
    auto* gs = new QVBoxLayout(rgSelect);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kSelections[i]), rgSelect);
        selections_->addButton(b, i);
        gs->addWidget(b);
    }
    cbLequel = new QComboBox(rgSelect);
    cbLequel->setObjectName(T("cbLequel"));
    cbLequel->setEditable(true);
    // A typed text must not become an item: the positions in the box are also the indexes of
    // elements_, and one more item would break that match. Qt's completer is removed too, since
    // cbLequelChange does the completion.
    cbLequel->setInsertPolicy(QComboBox::NoInsert);
    cbLequel->setCompleter(nullptr);
    gs->addWidget(cbLequel);
    EdElement = new QLineEdit(rgSelect);
    EdElement->setObjectName(T("EdElement"));
    EdElement->setMaxLength(4);
    gs->addWidget(EdElement);
    principal->addWidget(rgSelect);
    chbCompteUniquement = new QCheckBox(T("Comptes uniquement"), this);
    chbDomaine = new QCheckBox(T("Avec domaine et compte"), this);
    chbActivite = new QCheckBox(T("Avec activité et compte"), this);
    ChbSautPage = new QCheckBox(T("Saut de page par service"), this);
    for (QCheckBox* c : {chbCompteUniquement, chbDomaine, chbActivite, ChbSautPage}) principal->addWidget(c);
    auto* ligne = new QHBoxLayout;
    btEditer = new QPushButton(T("Editer"), this);
    btEditer->setDefault(true);
    btExtraire = new QPushButton(T("Extraire"), this);
    auto* annuler = new QPushButton(T("Annuler"), this);
    ligne->addStretch();
    for (QPushButton* b : {btEditer, btExtraire, annuler}) ligne->addWidget(b);
    principal->addLayout(ligne);

    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    // idClicked comes only from the user's click, not from setChecked. Code that checks a button
    // itself must therefore call the handler afterwards, as the end of this constructor and
    // rgServGestClick do.
    connect(presentations_, &QButtonGroup::idClicked, this, guarded([this] { rgServGestClick(); }));
    connect(selections_, &QButtonGroup::idClicked, this, guarded([this] { rgSelectClick(); }));
    // textEdited is not sent for setText, so putting the text in capitals does not call this
    // handler again. One character is enough to turn the buttons on; verifier later refuses a text
    // made of blanks.
    connect(EdElement, &QLineEdit::textEdited, this, [this](const QString& t) {
        EdElement->setText(t.toUpper());
        boutons(!EdElement->text().isEmpty());
    });
    connect(cbLequel->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { cbLequelChange(t); });
    connect(cbLequel, qOverload<int>(&QComboBox::activated), this, [this](int i) { ChoisirElement(i); });
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { btEditerClick(); }));
    connect(btExtraire, &QPushButton::clicked, this, guarded([this] { btExtraireClick(); }));
    choixFichier_ = choixParDefaut(T("Extraction de la situation des recettes"), 4411);
    // Brings the dialog to a consistent first state: the handler sets the visible selections, the
    // options, the element list and the buttons for the chosen presentation.
    presentation(Presentation::Service)->setChecked(true);
    rgServGestClick();
}

TfrmSituationRecettes::~TfrmSituationRecettes() = default;

QRadioButton* TfrmSituationRecettes::presentation(Presentation p) const {
    return static_cast<QRadioButton*>(presentations_->button(static_cast<int>(p)));
}
QRadioButton* TfrmSituationRecettes::selection(Selection s) const {
    return static_cast<QRadioButton*>(selections_->button(static_cast<int>(s)));
}
// checkedId is -1 while no button is checked; it is raised to 0 so that the cast gives the first
// presentation instead of a value outside the enumeration. SelectionCourante does the same.
Presentation TfrmSituationRecettes::PresentationCourante() const {
    return static_cast<Presentation>(std::max(0, presentations_->checkedId()));
}
Selection TfrmSituationRecettes::SelectionCourante() const { return static_cast<Selection>(std::max(0, selections_->checkedId())); }

// Rebuilds what depends on the presentation. The order counts: the default selection is checked
// first, then the elements are loaded, and rgSelectClick comes last because it reads both to
// decide on the fields and buttons.
void TfrmSituationRecettes::rgServGestClick() {
    const Presentation p = PresentationCourante();
    const std::vector<Selection> items = SelectionsDe(p);
    for (int i = 0; i < 5; ++i)
        selection(static_cast<Selection>(i))->setVisible(std::find(items.begin(), items.end(), static_cast<Selection>(i)) != items.end());
    // Checked at each change of presentation, because the selection chosen before may be one that
    // the new presentation hides.
    selection(SelectionParDefaut(p))->setChecked(true);
    chbCompteUniquement->setEnabled(p == Presentation::Service);
    chbDomaine->setEnabled(p == Presentation::Activite);
    chbActivite->setEnabled(p == Presentation::Domaine);
    // Disabling a box leaves its tick in place, and Options reads these three boxes without
    // looking at whether they are enabled. A tick left from the former presentation would
    // otherwise go into the new selection.
    if (p != Presentation::Service) chbCompteUniquement->setChecked(false);
    if (p != Presentation::Activite) chbDomaine->setChecked(false);
    if (p != Presentation::Domaine) chbActivite->setChecked(false);
    ChbSautPage->setVisible(p != Presentation::LigneBudgetaire);
    ChbSautPage->setEnabled(p != Presentation::LigneBudgetaire);
    ChbSautPage->setText(p == Presentation::Domaine    ? T("Saut de page par domaine")
                         : p == Presentation::Activite ? T("Saut de page par activité")
                                                       : T("Saut de page par service"));
    EdElement->setVisible(!parService(p));
    RemplitcbLequel();
    rgSelectClick();
}

// Loads the elements of the current presentation and forgets the chosen one. elements_ and the
// items of the box are filled in the same order, so an index in one is valid in the other.
void TfrmSituationRecettes::RemplitcbLequel() {
    elements_ = dm_->Elements(PresentationCourante());
    element_ = -1;
    const QSignalBlocker bloque(cbLequel);
    cbLequel->clear();
    for (const auto& e : elements_) cbLequel->addItem(e.texte);
    // Adding to an empty box selects its first item. The choice is taken off again so that the box
    // agrees with element_, which is -1 here.
    cbLequel->setCurrentIndex(-1);
    cbLequel->setEditText(QString());
}

// The summary can be printed but not extracted, so "Extraire" stays off for it whatever the caller
// asks.
void TfrmSituationRecettes::boutons(bool actifs) {
    btEditer->setEnabled(actifs);
    btExtraire->setEnabled(actifs && SelectionCourante() != Selection::Recapitulatif);
}

// Adapts the fields and buttons to the selection. The element box is emptied for everything but a
// single element, and the text field for everything but the two text searches. Going from
// "commençant par" to "contenant" therefore keeps the typed text.
void TfrmSituationRecettes::rgSelectClick() {
    const Selection s = SelectionCourante();
    cbLequel->setEnabled(s == Selection::UnElement);
    if (s != Selection::UnElement) {
        const QSignalBlocker bloque(cbLequel);
        cbLequel->setCurrentIndex(-1);
        cbLequel->setEditText(T(" "));
        element_ = -1;
    }
    const bool texte = s == Selection::CommencantPar || s == Selection::Contenant;
    EdElement->setEnabled(texte);
    if (!texte) EdElement->clear();
    // For a single element the buttons wait for a recognised element, and for a text search
    // outside the service presentations they wait for a text. Everything else needs no further
    // entry. With "Domaine" and "Les éléments contenant", an empty field leaves them off and "AB"
    // turns them on.
    if (s == Selection::UnElement && parService(PresentationCourante())) boutons(element_ >= 0);
    else if (!parService(PresentationCourante()) && (s == Selection::UnElement || texte)) boutons(s == Selection::UnElement ? element_ >= 0 : !EdElement->text().isEmpty());
    else boutons(true);
}

// Takes a choice made in the list. An index outside elements_, -1 included, counts as no choice
// and turns the buttons off.
void TfrmSituationRecettes::ChoisirElement(int index) {
    element_ = index >= 0 && index < static_cast<int>(elements_.size()) ? index : -1;
    if (element_ >= 0) {
        const QSignalBlocker bloque(cbLequel);
        cbLequel->setCurrentIndex(element_);
    }
    boutons(element_ >= 0);
}

// Looks for the typed text among the elements, either as the whole line or as the part before its
// first dash, the latter without regard to case. The first match wins. Until one is found there is
// no chosen element and the buttons stay off, so a half-typed code cannot be printed.
void TfrmSituationRecettes::cbLequelChange(const QString& texte) {
    boutons(false);
    element_ = -1;
    if (texte.isEmpty()) return;
    for (size_t i = 0; i < elements_.size(); ++i) {
        const QString& ligne = elements_[i].texte;
        if (ligne.section(QLatin1Char('-'), 0, 0).trimmed().toUpper() != texte.toUpper() && ligne != texte) continue;
        element_ = static_cast<int>(i);
        const QSignalBlocker bloque(cbLequel);
        cbLequel->setCurrentIndex(element_);
        // With an item "ABC - Voirie", typing "abc" matches the code and puts the full 12
        // characters in the field. The selection then starts at 3 and covers the 9 that were
        // added, so further typing replaces them.
        cbLequel->lineEdit()->setText(ligne);
        // Typing a whole code completes the item; what was completed stays selected.
        cbLequel->lineEdit()->setSelection(static_cast<int>(texte.size()), static_cast<int>(ligne.size() - texte.size()));
        break;
    }
    boutons(element_ >= 0);
}

// Reads the controls into one value that the data module can use without the dialog. With no
// chosen element, the element's ids and text keep their defaults; verifier catches that case when
// the selection needs one.
OptionsSituation TfrmSituationRecettes::Options() const {
    OptionsSituation o;
    o.presentation = PresentationCourante();
    o.selection = SelectionCourante();
    if (element_ >= 0) {
        o.element = elements_[static_cast<size_t>(element_)].ids;
        o.texteElement = elements_[static_cast<size_t>(element_)].texte;
    }
    o.code = EdElement->text();
    o.comptesUniquement = chbCompteUniquement->isChecked();
    o.avecDomaine = chbDomaine->isChecked();
    o.avecActivite = chbActivite->isChecked();
    // Only this option tests whether its box is enabled: rgServGestClick disables it for "Ligne
    // budgétaire" but does not take its tick off.
    o.sautPage = ChbSautPage->isEnabled() && ChbSautPage->isChecked();
    return o;
}

// Last check before the data is read, shared by printing and extraction. It also catches what the
// buttons let through: a text of blanks is not empty, so "Editer" is on, but trimmed it is refused
// here. The message is shown from here and the callers simply return.
bool TfrmSituationRecettes::verifier(const OptionsSituation& o) {
    if (o.selection == Selection::UnElement && element_ < 0) {
        avertir(textes::PasDElement());
        return false;
    }
    if ((o.selection == Selection::CommencantPar || o.selection == Selection::Contenant) && o.code.trimmed().isEmpty()) {
        avertir(textes::PasDeTexte());
        return false;
    }
    return true;
}

// Prepares, lays out and previews the situation. The dialog closes only after the preview; a
// refused entry or an empty situation leaves it open with the choices as they were.
void TfrmSituationRecettes::btEditerClick() {
    const OptionsSituation o = Options();
    if (!verifier(o)) return;
    const Situation s = dm_->Preparer(o);
    if (s.IsEmpty()) {
        if (!parService(o.presentation)) avertir(textes::AucunElement(o.presentation));
        else if (o.selection == Selection::Ensemble) dire(textes::BudgetSansCode());
        return;
    }
    // Both documents are laid out before anything prints: a failure leaves nothing printed.
    const TEntetePage entete = TEntetePage::Courant();
    auto etat = CreerEtatSituation(s, entete);
    const auto document = etat->render();
    std::unique_ptr<report::Report> etatRecap;
    std::shared_ptr<const report::Document> documentRecap;
    // Only the selection of the whole set brings a summary, and only when that has something to
    // show. Otherwise the follower passed to the preview stays null.
    if (o.selection == Selection::Ensemble) {
        const Situation recap = dm_->PreparerRecapitulatif(o);
        if (!recap.IsEmpty()) {
            etatRecap = CreerEtatSituation(recap, entete);
            documentRecap = etatRecap->render();
        }
    }
    // The recapitulation follows on the same printer only when the situation was printed.
    report::ui::previewWithFollower(*etat, document, etatRecap.get(), documentRecap, this);
    accept();
}

void TfrmSituationRecettes::btExtraireClick() {
    const OptionsSituation o = Options();
    if (!verifier(o)) return;
    const Situation s = dm_->Preparer(o);
    if (s.IsEmpty()) {
        if (!parService(o.presentation)) avertir(textes::AucunElement(o.presentation));
        if (o.selection == Selection::UnElement) dire(textes::PasDeRecettes());
        else if (o.selection == Selection::Ensemble && parService(o.presentation)) dire(textes::BudgetSansCode());
    }
    QString fichier;
    int format = kFormatDbf;
    if (!choixFichier_ || !choixFichier_(fichier, format) || fichier.isEmpty()) return;
    const SessionContext& c = dm_->Session();
    ResultatExtraction r;
    {
        // The block ends the wait cursor as soon as the file is written, before the dialog closes.
        const Sablier sablier;
        r = format == kFormatXml ? ExtractionRecettesExecute(dm_->Main(), s, c.etablissementId, c.anneeExercice, c.nbDecimales, fichier)
                                 : ExtractionRecettesDbfExecute(dm_->Main(), s, c.etablissementId, c.anneeExercice, fichier);
    }
    // A refused extraction keeps the dialog open so that the user can try again with the same
    // choices.
    if (r != ResultatExtraction::Refusee) accept();
}

int AfficherSituationRecettes(TFormMode niveau, QWidget* parent) {
    // Without access to the action the situation does not open.
    if (niveau <= fmNone) return mrCancel;
    TfrmSituationRecettes dialogue(parent);
    return ExecuterDialogue(dialogue) == QDialog::Accepted ? mrOk : mrCancel;
}

// ---- the mémoires history ----

namespace {

// The position of an entry is the selection number that SelectionCourante sends to the data module
// and that is compared with the memoire_history constants. The texts must keep that order, and so
// must those of kTris for the sort.
const char* const kSelectionsMemoires[] = {"L'ensemble", "Un client", "Une prestation", "Un service-compte", "Un domaine",
                                           "Une activité", " < Sélection avancée >"};
const char* const kTris[] = {"Numéro de mémoire", "Imputation", "Client", "Date de saisie", "Montant"};

}  // namespace

// Prepares the data module, the menu and the selection controls, then does the first read itself.
// The date range comes before that read because each query takes its bounds from the two date
// fields.
TfrmVisuHistMemoires::TfrmVisuHistMemoires(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(T("frmVisuHistMemoires"));
    SetHelpContext(437);
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(T("QOR non initialisée"));
    try {
        dm_ = std::make_unique<memoire_history::TdmHistMemoires>(*dm, ContexteSession(), RestrictionsSession(*dm));
    } catch (const std::exception&) {
        // The failure is logged with the window's name and then passed on, since the window cannot
        // live without its data module.
        dm->ServerLogClient().AddMsgError(T("PILVO : Erreur à la création du DataModule associé à VisuHistMemoires"),
                                          T("TfrmVisuHistMemoires.Create"));
        throw;
    }
    tqGrilleVisu_.SetConnection(&dm->MyConnection());
    ActionExtraire = new QAction(T("Extraire"), this);
    ActionExtraire->setShortcut(QKeySequence(T("Ctrl+Alt+E")));
    MenuPropre(T("&Historique des mémoires"), {ActionVisualiser, ActionImprimer, ActionExtraire, ActionActualiser});
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1}) a->setVisible(false);
    // The list's pop-up carries the window's menu items, "Extraire" among them.
    DBGrid_VisuListe->insertAction(ActionActualiser, ActionExtraire);
    cbSelection->clear();
    for (const char* s : kSelectionsMemoires) cbSelection->addItem(QString::fromUtf8(s));
    cbTri->clear();
    for (const char* t : kTris) cbTri->addItem(QString::fromUtf8(t));
    // The range gets the loading flag and the refresh to run on a change of date. The flag is
    // lowered only after initialiserDates has set the first dates, just before the explicit read.
    const revenues::TPlageDates plage = revenues::CreerPlageDates(pnSelection, chargement_, [this] { Actualiser(); });
    deDu = plage.deDu;
    deAu = plage.deAu;
    lbDu = plage.lbDu;
    lbAu = plage.lbAu;
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) { selectionChangee(); }));
    connect(cbSearch, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    connect(cbTri, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] { ActionExtraireExecute(); }));
    choixFichier_ = choixParDefaut(T("Extraction de l'historique des mémoires"), 4372);
    const auto montant = [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); };
    tqGrilleVisu_.SetDisplayHandler(T("MONTANT"), montant);
    // A row's rejection is the carrying order's: the rule holds on the column alone.
    tqGrilleVisu_.SetDisplayHandler(T("REJET_ID"), [](const db::Field& f) { return f.IsNull() ? QString() : T("O"); });
    SetVisuOptions(voSelectionner | voTrier);
    initialiserDates();
    chargement_ = false;
    // initialiserDates may already have asked for the window to close; nothing is read in that
    // case.
    if (!fermee_) RefreshData();
}

// The query is a member and is destroyed right after this body, so the grid's data source has to
// let go of it first.
TfrmVisuHistMemoires::~TfrmVisuHistMemoires() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuHistMemoires::ResizeRule() {
    TfrmModeleVisu::ResizeRule();
    // The labels and fields of the range exist only once CreerPlageDates has run. A resize that
    // comes earlier must do without them.
    if (lbAu) revenues::PlacerPlageDates(*cbTri, lbDu, deDu, lbAu, deAu);
}

// Sets the limits and first values of the date range. When mémoires exist, their own first and
// last dates are used. Without any, the range goes from 1 January of the budget year to the
// working date: with year 2024 and 15 March 2024, from 01/01/2024 to 15/03/2024.
void TfrmVisuHistMemoires::initialiserDates() {
    const memoire_history::TPlageDates p = dm_->Dates();
    const SessionContext s = ContexteSession();
    const QDate travail = s.dateTravail.isValid() ? s.dateTravail : QDate::currentDate();
    if (p.Vide()) {
        // Without a budget year in the session, the year of the working date is used, and 1
        // January can then never be later than that date.
        const QDate janvier(s.anneeExercice > 0 ? s.anneeExercice : travail.year(), 1, 1);
        // The budget year begins after the working date, for example year 2025 with a working date
        // in December 2024. No valid range exists, so the user is told and the window closes.
        if (janvier > travail) {
            deAu->setMaximumDate(travail);
            avertir(T("La date du jour n'est pas en phase avec l'année d'exercice ..."));
            fermee_ = true;
            // Queued because this runs inside the constructor: the window can only be closed once
            // it is complete and the event loop has taken over again.
            QMetaObject::invokeMethod(this, [this] { CloseWindow(); }, Qt::QueuedConnection);
            return;
        }
        // The range is set before the dates, since a date field keeps its value within its limits.
        for (QDateEdit* d : {deDu, deAu}) d->setDateRange(janvier, travail);
        deDu->setDate(janvier);
        deAu->setDate(travail);
        return;
    }
    for (QDateEdit* d : {deDu, deAu}) d->setDateRange(p.min, p.max);
    deDu->setDate(p.min);
    deAu->setDate(p.max);
}

// Gathers the selection from the controls for the list, the print and the extraction, so all three
// work on the same criteria. Only the sort differs: the extraction is put in document order.
memoire_history::TSelectionMemoires TfrmVisuHistMemoires::SelectionCourante(bool extraction) const {
    memoire_history::TSelectionMemoires s;
    s.selection = std::max(0, cbSelection->currentIndex());
    // With no value chosen, "-1" is sent instead of an empty text.
    s.valeur = cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString().trimmed() : T("-1");
    s.conditions = conditions_;
    s.debut = deDu->date();
    s.fin = deAu->date();
    s.tri = extraction ? memoire_history::trDocument : std::max(0, cbTri->currentIndex());
    return s;
}

// Lets the user edit conditions_ in place. A function set in editeurConditions_ takes the place of
// the selection window; in both cases the conditions are then written out in words.
void TfrmVisuHistMemoires::ouvrirSelectionAvancee() {
    if (editeurConditions_) {
        editeurConditions_(conditions_);
    } else {
        TdmSelectionsAvancees selections;
        SelectionAvancee(T("Sélection avancée de l'historique des mémoires"), CreerOperateurs(), dm_->Criteres(),
                         conditions_, selections, T("HISTMEM"), nomSelection_);
    }
    // The list's filter stays readable where the value list was.
    mSelAvancee->setPlainText(LibelleConditions(conditions_, dm_->Criteres(), CreerOperateurs()));
    mSelAvancee->setVisible(true);
}

// Moves the window from one kind of selection to another and refreshes the list once at the end.
// Filling the value box from here sends no activated signal, so it causes no extra read.
void TfrmVisuHistMemoires::selectionChangee() {
    const int selection = std::max(0, cbSelection->currentIndex());
    cbSearch->clear();
    if (selection == memoire_history::seAvancee) {
        cbSearch->setVisible(false);
        ouvrirSelectionAvancee();
    } else {
        // Leaving the advanced selection drops its conditions. They would otherwise still go along
        // with SelectionCourante.
        conditions_.clear();
        mSelAvancee->setVisible(false);
        cbSearch->setVisible(selection > 0);
        for (const auto& v : dm_->RemplirValeursSelection(selection)) cbSearch->addItem(v.texte, v.id);
        if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    }
    Actualiser();
}

void TfrmVisuHistMemoires::RefreshData() {
    if (cbSelection->currentIndex() == memoire_history::seAvancee && dm_->CriteresIncompatibles(conditions_)) {
        avertir(T("Sélection impossible : critères incompatibles (montant et prestation)"));
        // The conditions are edited again; the list is read at the next refresh, never with both.
        ouvrirSelectionAvancee();
        return;
    }
    RelireListe([&] {
        // The grid lets go of the query while it is redefined and reopened, and takes it back once
        // it is open with its new columns.
        dsGrilleVisu->SetDataset(nullptr);
        dm_->DefinirRequeteGrilleVisu(tqGrilleVisu_, SelectionCourante());
        tqGrilleVisu_.Open();
        dsGrilleVisu->SetDataset(&tqGrilleVisu_);
        // Visible: Rejet, Numéro (the document's), Service, Domaine, Activité, Compte, Montant, Client, Date.
        const QStringList visibles{T("REJET_ID"), T("NUMERO_DOC"), T("SRCODE"), T("DCODE"), T("ACODE"), T("CNUMERO"),
                                   T("MONTANT"), T("NOM"), T("DATE_SAISIE")};
        const QStringList titres{T("Rejet"), T("Numéro"), T("Service   "), T("Domaine   "), T("Activité   "), T("Compte   "),
                                 T("Montant   "), T("Client   "), T("Date de saisie")};
        QHeaderView* entete = DBGrid_VisuListe->horizontalHeader();
        for (int c = 0; c < tqGrilleVisu_.FieldCount(); ++c) {
            // indexOf gives -1 for a column that is not in the list, which hides it. The ids and
            // the type stay hidden but remain in the query, where RectificatifCourant,
            // RejeteCourant and View read them.
            const int k = static_cast<int>(visibles.indexOf(tqGrilleVisu_.Fields(c).FieldName()));
            DBGrid_VisuListe->setColumnHidden(c, k < 0);
            if (k >= 0) dsGrilleVisu->SetColumnTitle(c, titres[k]);
        }
        // The visible columns in their order, whatever the query's.
        for (int k = 0; k < visibles.size(); ++k)
            for (int c = 0; c < tqGrilleVisu_.FieldCount(); ++c)
                if (tqGrilleVisu_.Fields(c).FieldName() == visibles[k]) entete->moveSection(entete->visualIndex(c), k);
    });
    dsGrilleVisuDataChange();
}

// Tells whether the current row is a rectification rather than a mémoire; the detail dialog needs
// it to choose which of the two reads to do. False on a closed or finished query.
bool TfrmVisuHistMemoires::RectificatifCourant() {
    return tqGrilleVisu_.Active() && !tqGrilleVisu_.Eof() && tqGrilleVisu_.FieldByName(T("TYPE")).AsString() == T("RECTIF_MEMOIRE");
}

// Tells whether the current row's document was rejected, which depends on its type, its rejection
// and the orders it hangs on. The rule itself is in EstRejete; this only collects the values.
bool TfrmVisuHistMemoires::RejeteCourant() {
    if (!tqGrilleVisu_.Active() || tqGrilleVisu_.Eof()) return false;
    // A null id stays empty instead of becoming a number, so that "no order" cannot be taken for
    // an order with some id.
    const auto id = [this](const char* n) {
        const db::Field& f = tqGrilleVisu_.FieldByName(QString::fromLatin1(n));
        return f.IsNull() ? std::optional<std::int64_t>() : std::optional<std::int64_t>(f.AsLargeInt());
    };
    return memoire_history::EstRejete(tqGrilleVisu_.FieldByName(T("TYPE")).AsString(), !tqGrilleVisu_.FieldByName(T("REJET_ID")).IsNull(),
                                      id("OAR_ORDRE_ANNUL_RECETTE_ID"), id("ORDRE_RECETTES_ID"));
}

QList<QAction*> TfrmVisuHistMemoires::ToolBarActions() const {
    // "Visualiser" stays in the menu and the pop-up; the tool bar has none of the record buttons.
    QList<QAction*> actions = TfrmModeleVisu::ToolBarActions();
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1, ActionVisualiser,
                       ActionSeparateur2})
        actions.removeAll(a);
    return actions;
}

void TfrmVisuHistMemoires::dsGrilleVisuDataChange() {
    // No add, modify nor delete, whatever the access level: setting the mode shows the template's ones
    // again before it comes here.
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1}) a->setVisible(false);
    // With an empty list there is nothing to view, print or extract.
    const bool vide = !tqGrilleVisu_.Active() || tqGrilleVisu_.RecordCount() == 0;
    ActionVisualiser->setEnabled(!vide);
    ActionImprimer->setEnabled(!vide);
    ActionExtraire->setEnabled(!vide);
}

// Opens the current row in the detail dialog, in mode 2, the only one the dialog accepts. An error
// is logged and then passed on.
void TfrmVisuHistMemoires::View() {
    if (!tqGrilleVisu_.Active() || tqGrilleVisu_.Eof()) return;
    try {
        const std::int64_t id = tqGrilleVisu_.FieldByName(T("MEMOIRE_ID")).AsLargeInt();
        TfrmDetailMemoireHisto::ShowCreateModal(*this, 2, id, RejeteCourant());
    } catch (const std::exception&) {
        dmMain()->ServerLogClient().AddMsgInfo(T("PILVO : Erreur lors de l'affichage de la fiche détail d'un mémoire"),
                                               T("TfrmVisuHistMemoires.VisuModif"));
        throw;
    }
}

// Prints the list as selected and sorted on screen. The lines are read again through Edition
// rather than taken from the grid.
void TfrmVisuHistMemoires::Print() {
    const memoire_history::TSelectionMemoires s = SelectionCourante();
    const auto lignes = dm_->Edition(s);
    const bool avancee = s.selection == memoire_history::seAvancee;
    bool prestation = s.selection == memoire_history::sePrestation;
    // An advanced selection can also bear on a prestation, through one of its conditions. The
    // report is told so in the same way as for the simple selection.
    for (const auto& c : s.conditions) prestation = prestation || (avancee && c.critere == 7);
    // The heading repeats the choices in words. The value box counts only while it is visible, and
    // an advanced selection gives its conditions in its place.
    const QString ligne = memoire_history::LigneSelection(
        cbSelection->currentText(), avancee ? QString() : (cbSearch->isVisible() ? cbSearch->currentText() : QString()),
        cbTri->currentText(), s.debut, s.fin,
        avancee ? LibelleConditions(s.conditions, dm_->Criteres(), CreerOperateurs()) : QString());
    auto etat = memoire_history::CreerHistoriqueMemoires(lignes, ligne, prestation, ContexteSession().nbDecimales, TEntetePage::Courant());
    report::ui::preview(*etat, this);
}

// Writes the selected mémoires to a file. The file is chosen before anything is read, so
// cancelling costs no query. A failed read is told and logged here; an error while writing is left
// to the guarded handler that calls this method.
void TfrmVisuHistMemoires::ActionExtraireExecute() {
    QString fichier;
    int format = kFormatDbf;
    if (!choixFichier_ || !choixFichier_(fichier, format) || fichier.isEmpty()) return;
    const SessionContext c = ContexteSession();
    std::vector<memoire_history::TLigneEditionMemoire> lignes;
    try {
        // By document, whatever the window's sort; a later print keeps the chosen sort.
        lignes = dm_->Edition(SelectionCourante(true));
    } catch (const std::exception& e) {
        avertir(T("Création du fichier impossible. Extraction non effectuée."));
        dmMain()->Log('W', T("PILVO : ") + QString::fromUtf8(e.what()), T("TfrmExtractions.ActionExtraireExecute"));
        return;
    }
    const Sablier sablier;
    if (format == kFormatXml) memoire_history::ExtractionXML(*dmMain(), lignes, c.etablissementId, c.anneeExercice, c.nbDecimales, fichier);
    else memoire_history::ExtractionDBF(*dmMain(), lignes, c.etablissementId, c.anneeExercice, fichier);
}

// Shows the client of the displayed document in view mode. The name and id are local variables, so
// nothing the client window does to them comes back to this dialog.
void TfrmDetailMemoireHisto::DetailClient() {
    if (clientId_ < 0) return;
    // The clients' data module lives for the call only.
    revenues::TdmClients clients(*dmMain(), ContexteSession());
    QString nom = edClient->text();
    std::int64_t id = clientId_;
    revenues::TfrmDetailClient::ShowCreateModal(clients, 2, nom, T("MEMOIRE"), false, Currency(), id, this);
}

// Builds the dialog with read-only fields and no data. The dialog keeps a reference to the list
// window, which must outlive it, and AfficherDocument does the filling.
TfrmDetailMemoireHisto::TfrmDetailMemoireHisto(TfrmVisuHistMemoires& liste, QWidget* parent) : QDialog(parent), liste_(liste) {
    setObjectName(T("frmDetailHistoMemoire"));
    setProperty("helpContext", 4371);
    auto* principal = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // Adds one labelled read-only line. The label is handed back only for the fields that
    // AfficherDocument hides, because a hidden field would leave its label standing.
    const auto champ = [&](const QString& libelle, QLabel** lb = nullptr) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        auto* l = new QLabel(libelle, this);
        if (lb) *lb = l;
        f->addRow(l, e);
        return e;
    };
    edMemoire = champ(T("Mémoire"));
    edDate = champ(T("Date de saisie"));
    edRectificatif = champ(T("Rectificatif"), &lbRectificatif);
    edMontantRectification = champ(T("Montant rectification"), &lbMontantRectification);
    edRejet = champ(T("Rejet"), &lbRejet);
    edDateRejet = champ(T("Date de rejet"), &lbDateRejet);
    edClient = new QLineEdit(this);
    edClient->setReadOnly(true);
    btDetailClient = new QPushButton(T("Détail"), this);
    {
        auto* ligne = new QHBoxLayout;
        ligne->addWidget(edClient, 1);
        ligne->addWidget(btDetailClient);
        f->addRow(new QLabel(T("Client"), this), ligne);
    }
    connect(btDetailClient, &QPushButton::clicked, this, guarded([this] { DetailClient(); }));
    edCommande = champ(T("Références commande"));
    edRefService = champ(T("Références service"));
    edService = champ(T("Service"));
    edDomaine = champ(T("Domaine"));
    edActivite = champ(T("Activité"));
    edCompte = champ(T("Compte"));
    lbOrdre = new QLabel(this);
    f->addRow(lbOrdre);
    edBordereau = champ(T("Bordereau"));
    edOrdre = champ(T("Ordre"));
    edDateEdition = champ(T("Date d'édition"));
    lbOrdreNonEdite = new QLabel(T("Ordre non édité"), this);
    f->addRow(lbOrdreNonEdite);
    principal->addLayout(f);
    lvPrestations = new QTableWidget(0, 4, this);
    lvPrestations->setHorizontalHeaderLabels({T("Prestation"), T("Coût unitaire"), T("Quantité"), T("Montant")});
    lvPrestations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    principal->addWidget(lvPrestations);
    auto* total = new QHBoxLayout;
    lbTotal = new QLabel(T("Total du mémoire"), this);
    edTotal = new QLineEdit(this);
    edTotal->setReadOnly(true);
    total->addWidget(lbTotal);
    total->addWidget(edTotal);
    principal->addLayout(total);
    auto* boutons = new QHBoxLayout;
    const char* const nav[] = {"|<", "<", ">", ">|"};
    // The steps are those Deplacer expects: -2 for the first row, -1 for the previous, 1 for the
    // next and 2 for the last.
    const int pas[] = {-2, -1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(nav[i]), this);
        // Each button captures its own copy of the step, since the array is gone once the
        // constructor ends.
        const int p = pas[i];
        connect(b, &QPushButton::clicked, this, guarded([this, p] { Deplacer(p); }));
        boutons->addWidget(b);
    }
    boutons->addStretch();
    auto* fermer = new QPushButton(T("Fermer"), this);
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    boutons->addWidget(fermer);
    principal->addLayout(boutons);
}

// Fills the dialog before showing it. The type comes from the list's current row, so the caller
// must leave the list on the row whose id it passes.
int TfrmDetailMemoireHisto::ShowCreateModal(TfrmVisuHistMemoires& liste, int mode, std::int64_t id, bool rejete) {
    if (mode != 2) return mrCancel;
    TfrmDetailMemoireHisto d(liste);
    d.AfficherDocument(id, liste.RectificatifCourant(), rejete);
    return ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
}

// Shows one document in place of the former one, also while the dialog is open. Each visibility is
// therefore set both ways, and not just turned on.
void TfrmDetailMemoireHisto::AfficherDocument(std::int64_t id, bool rectificatif, bool rejete) {
    // A fresh read: what other users committed.
    dmMain()->RafraichirInstantane();
    const auto lignes = rectificatif ? liste_.Module().ChargerInfosRectificatif(id) : liste_.Module().ChargerInfosMemoire(id);
    lvPrestations->setRowCount(0);
    if (lignes.empty()) return;
    // There is one line per prestation and each carries the document's data, so the header fields
    // are taken from the first.
    const memoire_history::TLigneDetailMemoire& d = lignes.front();
    const int decimales = ContexteSession().nbDecimales;
    edMemoire->setText(QString::number(d.mnumero));
    edDate->setText(TexteDateExercice(d.dateSaisie));
    for (QWidget* w : {static_cast<QWidget*>(edRejet), static_cast<QWidget*>(lbRejet), static_cast<QWidget*>(edDateRejet),
                       static_cast<QWidget*>(lbDateRejet)})
        w->setVisible(rejete);
    edRejet->setText(rejete ? d.motifRejet : QString());
    edDateRejet->setText(rejete && d.dateRejet.isValid() ? TexteDateExercice(d.dateRejet) : QString());
    for (QWidget* w : {static_cast<QWidget*>(edRectificatif), static_cast<QWidget*>(lbRectificatif),
                       static_cast<QWidget*>(edMontantRectification), static_cast<QWidget*>(lbMontantRectification)})
        w->setVisible(rectificatif);
    // The sign is judged after rounding to the session's decimals. With two decimals, 12.50 is a
    // revenue order, -12.50 a cancellation order, and 0.004 rounds to zero and has no budgetary
    // effect.
    const Currency signe = d.montantRectificatif.rounded(decimales);
    if (rectificatif) {
        setWindowTitle(T("Visualisation d'un rectificatif de mémoire"));
        lbTotal->setText(T("Total du rectificatif"));
        edRectificatif->setText(QString::number(d.rmnumero));
        edMontantRectification->setText(MontantToStr(signe));
        lbOrdre->setText(Currency() < signe ? T("Ordre de Recettes")
                         : signe.isZero()   ? T("Sans incidence budgétaire")
                                            : T("Ordre d'annulation de recettes"));
    } else {
        setWindowTitle(T("Visualisation d'un mémoire"));
        lbTotal->setText(T("Total du mémoire"));
        lbOrdre->setText(T("Ordre de Recettes"));
    }
    // A revenue order comes first. A cancellation order counts only for a rectification that has
    // no revenue order, and a rectification of zero with neither is one for which no order is
    // awaited.
    const bool ordre = d.numeroOrdre.has_value();
    const bool annulation = rectificatif && !ordre && d.numeroAnnulation.has_value();
    const bool sansIncidence = rectificatif && !ordre && !annulation && signe.isZero();
    const auto numero = [](const std::optional<int>& n) { return n ? QString::number(*n) : QString(); };
    edOrdre->setText(ordre ? numero(d.numeroOrdre) : numero(d.numeroAnnulation));
    edBordereau->setText(ordre ? numero(d.numeroBordereau) : numero(d.numeroBordereauAnnulation));
    edDateEdition->setText(TexteDateExercice(ordre ? d.dateEdition : d.dateEditionAnnulation));
    for (QWidget* w : {static_cast<QWidget*>(edOrdre), static_cast<QWidget*>(edBordereau), static_cast<QWidget*>(edDateEdition)})
        w->setVisible(ordre || annulation);
    // Shown only when an order is awaited but has no number yet. A rectification of -30.00 without
    // any number shows it; one of 0.00 does not.
    lbOrdreNonEdite->setVisible(!ordre && !annulation && !sansIncidence);
    edClient->setText(d.nom);
    clientId_ = d.clientId;
    btDetailClient->setEnabled(clientId_ >= 0);
    // Joins a code and its label. When both are empty only the separator is left, and the field
    // then stays blank.
    const auto code = [](const QString& c, const QString& l) {
        const QString t = c + T(" - ") + l;
        return t == T(" - ") ? QString() : t;
    };
    edService->setText(code(d.srcode, d.libelleService));
    edDomaine->setText(code(d.docode, d.dolibelle));
    edActivite->setText(code(d.accode, d.aclibelle));
    edCompte->setText(code(d.cnumero, d.libelleCompte));
    edCommande->setText(d.commande);
    edRefService->setText(d.service);
    edTotal->setText(MontantToStr(d.montantMemoire.rounded(decimales)));
    for (const auto& l : lignes) {
        const int r = lvPrestations->rowCount();
        lvPrestations->insertRow(r);
        // The amount is rounded to the session's decimals, while the unit cost is shown as it was
        // read.
        const QStringList cellules{l.prestation, MontantToStr(l.coutUnitaire), l.nombre.toString(0), MontantToStr(l.montant.rounded(decimales))};
        for (int c = 0; c < 4; ++c) lvPrestations->setItem(r, c, new QTableWidgetItem(cellules[c]));
    }
}

// Moves the list's own query and shows the row it lands on, so the list and the dialog stay on the
// same document.
void TfrmDetailMemoireHisto::Deplacer(int pas) {
    db::PagedQuery& q = liste_.Liste();
    if (!q.Active()) return;
    if (pas == -2) q.First();
    else if (pas == -1) q.Prior();
    else if (pas == 1) {
        q.Next();
        // Going past the end leaves no current row to read, so the query returns to the last one
        // and that document is shown again.
        if (q.Eof()) q.Last();
    } else q.Last();
    // The type and the rejection are read after the move because they belong to the new row.
    AfficherDocument(q.FieldByName(T("MEMOIRE_ID")).AsLargeInt(), liste_.RectificatifCourant(), liste_.RejeteCourant());
}

// ---- the cumulative operations ----

TfrmVisuCumul::TfrmVisuCumul(bool depenses, QWidget* parent) : TfrmModeleVisu(parent), depenses_(depenses) {
    setObjectName(depenses ? T("frmVisuDepensesCumul") : T("frmVisuRecettesCumul"));
    SetHelpContext(depenses ? 377 : 448);
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(T("QOR non initialisée"));
    dm_ = std::make_unique<cumuls::TdmCumuls>(*dm, ContexteSession());
    qrCumul_.SetConnection(&dm->MyConnection());
    MenuPropre(depenses ? T("&Cumul par compte") : T("Cumul par compte"), {ActionImprimer, ActionActualiser});
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser}) a->setVisible(false);
    cbSelection->clear();
    cbSelection->addItems({T("Tout"), T("Un compte")});
    cbSearch->setEditable(false);
    const auto montant = [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); };
    // The names cover the amount columns of both the expense and the revenue query, though a
    // window opens only one of them. A null amount is shown blank and not as zero.
    for (const char* c : {"MANDATS", "MANDATSEXT", "REVERSEMENTS", "ARECETTES", "ARECETTESEXT", "AREDUCTIONS", "AMONTANTNET"})
        qrCumul_.SetDisplayHandler(QString::fromLatin1(c), montant);
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) {
                cbSearch->setVisible(UnCompte());
                // Going to "Un compte" starts with the first account, so the refresh that follows
                // has one to filter on.
                if (UnCompte() && cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
                Actualiser();
            }));
    connect(cbSearch, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    SetVisuOptions(voSelectionner);
    RefreshData();
    RemplitcbSearch();
}

TfrmVisuCumul::~TfrmVisuCumul() { dsGrilleVisu->SetDataset(nullptr); }

bool TfrmVisuCumul::UnCompte() const { return cbSelection->currentIndex() == 1; }

// Fills the account box for the side shown. The value kept with each item is what RefreshData and
// Print pass on as the filter.
void TfrmVisuCumul::RemplitcbSearch() {
    cbSearch->clear();
    for (const auto& c : depenses_ ? dm_->ComptesDepenses() : dm_->ComptesRecettes()) cbSearch->addItem(c.texte, c.valeur);
    cbSearch->setVisible(UnCompte());
}

// Reads the totals again for one account or for all. An empty choice means all the accounts: the
// expense query takes it as it is, while the revenue query takes a number and gets -1 instead.
void TfrmVisuCumul::RefreshData() {
    const QString choisi = UnCompte() && cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString() : QString();
    RelireListe([&] {
        dsGrilleVisu->SetDataset(nullptr);
        if (depenses_) dm_->DefinirRequeteDepenses(qrCumul_, choisi);
        else dm_->DefinirRequeteRecettes(qrCumul_, choisi.isEmpty() ? -1 : choisi.toInt());
        qrCumul_.Open();
        dsGrilleVisu->SetDataset(&qrCumul_);
        const QStringList titres = depenses_ ? QStringList{T("COMPTE"), T("MANDATS"), T("MANDATS EXTOURNE"), T("REVERSEMENTS")}
                                             : QStringList{T("COMPTE"), T("RECETTES"), T("RECETTES EXTOURNE"), T("REDUCTIONS"),
                                                           T("MONTANT NET")};
        // Titles go by position, so they depend on the order of the query's columns. Expenses have
        // 4 titles: columns 0 to 3 are shown and a column at position 4 or beyond is hidden. All
        // but the account are aligned to the right, as amounts.
        for (int c = 0; c < qrCumul_.FieldCount(); ++c) {
            DBGrid_VisuListe->setColumnHidden(c, c >= titres.size());
            if (c < titres.size()) dsGrilleVisu->SetColumnTitle(c, titres[c]);
            if (c > 0) dsGrilleVisu->SetColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
    });
}

// Works out the chosen account in the same way as RefreshData, so the print covers what the list
// shows, and reads the totals again for the report.
void TfrmVisuCumul::Print() {
    const QString choisi = UnCompte() && cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString() : QString();
    const TEntetePage entete = TEntetePage::Courant();
    std::unique_ptr<report::Report> etat =
        depenses_ ? cumuls::CreerCumulDepenses(dm_->CumulDepenses(choisi), UnCompte(), entete)
                  : cumuls::CreerCumulRecettes(dm_->CumulRecettes(choisi.isEmpty() ? -1 : choisi.toInt()), UnCompte(), entete);
    report::ui::preview(*etat, this);
}

// Links each menu action to the window it opens, under the access level passed in by the main
// form. The revenue situation runs as a modal dialog; the other three go through the list
// template's ShowCreate, with the same options as their constructors set.
void RegisterDocumentsWindows() {
    // A function and not a value: the establishment is read when the window opens, not when the
    // actions are registered.
    const auto etab = [] { return ContexteSession().etablissementId; };
    TMainForm::RegisterOpener(T("ActionRecDocSituation"), [](const ActionDef&, TFormMode mode) {
        AfficherSituationRecettes(mode, TMainForm::Instance());
    });
    TMainForm::RegisterOpener(T("ActionHistoriqueMemoires"), [etab](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuHistMemoires>(T("Historique des mémoires - ") + etab(), mode, voSelectionner | voTrier);
    });
    TMainForm::RegisterOpener(T("ActionDepDocOpParCompte"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuDepensesCumul>(T("Cumul des opérations par compte de dépenses"), mode, voSelectionner);
    });
    TMainForm::RegisterOpener(T("ActionRecDocCumul"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuRecettesCumul>(T("Cumul des opérations par compte de recettes"), mode, voSelectionner);
    });
}

}  // namespace qor::pilvo::corrections
