/*
 * Lets the user choose a situation of committed expenses, then prints it or extracts it to a file.
 * A change of presentation resets the possible selections, the options and the list of elements,
 * and a change of selection then decides which inputs and buttons are active. Options() takes a
 * snapshot of the controls, which construire() turns into a situation for Editer() or Extraire().
 * The chosen element is kept as element_, an index into elements_ that must stay in step with the
 * combo box, -1 meaning none. ControlesOuverture() has to run before the dialog is shown, because
 * it collects the pending documents that the printed pages report.
 */
#include "pilvo/expense_situation/ui/expense_situation_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "pilvo/expense_situation/situation_extraction.h"
#include "pilvo/expense_situation/situation_reports.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"
#include "platform/report/ui/preview_dialog.h"
#include "platform/report/ui/printer_output.h"

namespace qor::pilvo::expense_situation {

namespace {

constexpr int kAide = 371;
constexpr int kAideExtraction = 3711;

// The position of a label is its button's id, which is cast straight to Presentation. The order
// must follow the enumeration, or a button would give another presentation than the one it names.
const char* const kPresentations[] = {"Service", "Ligne budgétaire", "Domaine", "Activité"};
// The same rule ties these labels to the values of Selection.
const char* const kSelections[] = {"Un élément", "Les éléments commençant par", "Les éléments contenant",
                                   "L'ensemble", "Le récapitulatif"};

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }
void dire(const QString& texte) { MessageDlgQOR(texte, mtCustom, mbOKOnly, 0); }
// Any answer other than Yes counts as a refusal, closing the box included.
bool oui(const QString& question) { return MessageDlgQOR(question, mtInformation, mbYesNo, 0) == mrYes; }

// Budget lines go with services: both can show accounts and neither is searched by code, unlike
// domains and activities.
bool parService(Presentation p) { return p == Presentation::Service || p == Presentation::LigneBudgetaire; }

// Shows the wait cursor for the length of a scope and restores it even when an exception leaves
// that scope. Qt keeps override cursors on a stack, so a copy would restore once too often; hence
// the deleted copy operations.
class Sablier {
  public:
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

}  // namespace

// Creates the controls, connects them, and last selects the first presentation, which puts them in
// a coherent state. That step needs the data module and the controls it touches, so it can't come
// earlier.
TfrmSituationDepensesEngagees::TfrmSituationDepensesEngagees(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSituationDepensesEngagees"));
    setWindowTitle(QStringLiteral("Situation des Dépenses Engagées"));
    setProperty("helpContext", kAide);
    dm_ = std::make_unique<TdmSituationDepenses>(*dmMain(), ContexteSession());

    auto* principal = new QVBoxLayout(this);
    rgChapGest = new QGroupBox(QStringLiteral("Présentée par"), this);
    rgChapGest->setObjectName(QStringLiteral("rgChapGest"));
    presentations_ = new QButtonGroup(this);
    auto* gp = new QGridLayout(rgChapGest);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kPresentations[i]), rgChapGest);
        presentations_->addButton(b, i);
        // Fills a grid of two by two: button 2, for instance, goes to row 1, column 0.
        gp->addWidget(b, i / 2, i % 2);
    }
    principal->addWidget(rgChapGest);

    rgCodeGestion = new QGroupBox(this);
    rgCodeGestion->setObjectName(QStringLiteral("rgCodeGestion"));
    auto* gc = new QHBoxLayout(rgCodeGestion);
    // Must stay the first radio button created in this group, since presentationChangee() goes
    // back to it by position.
    auto* avecCodes = new QRadioButton(QStringLiteral("avec codes de gestion"), rgCodeGestion);
    gc->addWidget(avecCodes);
    gc->addWidget(new QRadioButton(QStringLiteral("sans codes de gestion"), rgCodeGestion));
    avecCodes->setChecked(true);
    principal->addWidget(rgCodeGestion);

    rgSelect = new QGroupBox(QStringLiteral("Sélectionner"), this);
    rgSelect->setObjectName(QStringLiteral("rgSelect"));
    selections_ = new QButtonGroup(this);
    auto* gs = new QVBoxLayout(rgSelect);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kSelections[i]), rgSelect);
        selections_->addButton(b, i);
        gs->addWidget(b);
    }
    cbLequel = new QComboBox(rgSelect);
    cbLequel->setObjectName(QStringLiteral("cbLequel"));
    // The combo box must be editable before its lineEdit() is used below; it has none until then.
    cbLequel->setEditable(true);
    // Typed text must not become an item, or the combo box rows would no longer match the indexes
    // of elements_.
    cbLequel->setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completion is switched off because elementTape() completes the text itself.
    cbLequel->setCompleter(nullptr);
    // The filter is set on the combo box and on its edit field, since either may be the one that
    // loses the focus.
    cbLequel->installEventFilter(this);
    cbLequel->lineEdit()->installEventFilter(this);
    gs->addWidget(cbLequel);
    EdCoGest = new QLineEdit(rgSelect);
    EdCoGest->setObjectName(QStringLiteral("EdCoGest"));
    EdCoGest->setMaxLength(4);
    gs->addWidget(EdCoGest);
    principal->addWidget(rgSelect);

    ChbSautPage = new QCheckBox(QStringLiteral("Saut de page par service"), this);
    ChbSautPage->setObjectName(QStringLiteral("ChbSautPage"));
    chbAvecComptes = new QCheckBox(QStringLiteral("Avec comptes"), this);
    chbAvecComptes->setObjectName(QStringLiteral("chbAvecComptes"));
    chbCompteUniquement = new QCheckBox(QStringLiteral("Comptes uniquement"), this);
    chbCompteUniquement->setObjectName(QStringLiteral("chbCompteUniquement"));
    chbDomaine = new QCheckBox(QStringLiteral("Avec domaine"), this);
    chbDomaine->setObjectName(QStringLiteral("chbDomaine"));
    chbActivite = new QCheckBox(QStringLiteral("Avec activité"), this);
    chbActivite->setObjectName(QStringLiteral("chbActivite"));
    for (QCheckBox* c : {ChbSautPage, chbAvecComptes, chbCompteUniquement, chbDomaine, chbActivite})
        principal->addWidget(c);

    auto* ligneBoutons = new QHBoxLayout;
    btEditer = new QPushButton(QStringLiteral("Editer"), this);
    btEditer->setObjectName(QStringLiteral("btEditer"));
    btEditer->setDefault(true);
    btExtraire = new QPushButton(QStringLiteral("Extraire"), this);
    btExtraire->setObjectName(QStringLiteral("btExtraire"));
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    ligneBoutons->addStretch();
    ligneBoutons->addWidget(btEditer);
    ligneBoutons->addWidget(btExtraire);
    ligneBoutons->addWidget(fermer);
    principal->addLayout(ligneBoutons);

    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(presentations_, &QButtonGroup::idClicked, this, guarded([this] { presentationChangee(); }));
    connect(selections_, &QButtonGroup::idClicked, this, guarded([this] { selectionChangee(); }));
    connect(EdCoGest, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText() moves the cursor to the end, so its position is put back; otherwise a letter
        // typed in the middle of the code would send the next one to the end. setText() doesn't
        // emit textEdited, so this handler isn't called again by its own change.
        const int curseur = EdCoGest->cursorPosition();
        EdCoGest->setText(t.toUpper());
        EdCoGest->setCursorPosition(curseur);
        boutons(!EdCoGest->text().isEmpty());
    });
    connect(cbLequel->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { elementTape(t); });
    // activated is emitted for a choice made by the user, not when the code changes the index.
    // Items are added in the order of elements_, so the row can be used as it is.
    connect(cbLequel, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        element_ = i;
        boutons(i >= 0);
    });
    // Ticking one account box clears the other.
    connect(chbAvecComptes, &QCheckBox::toggled, this, [this](bool on) {
        // The other box clears with on false, which does nothing here, so the two handlers don't
        // call each other endlessly. Both boxes may be left clear.
        if (on) chbCompteUniquement->setChecked(false);
    });
    connect(chbCompteUniquement, &QCheckBox::toggled, this, [this](bool on) {
        if (on) chbAvecComptes->setChecked(false);
    });
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { Editer(); }));
    connect(btExtraire, &QPushButton::clicked, this, guarded([this] { Extraire(); }));

    // Held in a member so that the file choice can be replaced without touching Extraire(). It
    // returns false when no file name comes back; format enters with the proposed format and
    // leaves with the chosen one.
    choixFichier_ = [](QString& fichier, int& format) {
        int information = 0;
        TfrmExtractions::ChoixExtraction(QStringLiteral("Extraction de la situation des dépenses engagées"),
                                         kAideExtraction, information, false, false, format, fichier);
        return !fichier.isEmpty();
    };

    // Checking a button from code doesn't emit idClicked, so the handler is called directly to
    // fill the list and set the controls.
    presentation(Presentation::Service)->setChecked(true);
    presentationChangee();
    adjustSize();
    // Fixes the width and keeps the height just computed for the controls that are shown.
    resize(375, height());
}

TfrmSituationDepensesEngagees::~TfrmSituationDepensesEngagees() = default;

// The cast holds because the constructor puts nothing but radio buttons in this group, under the
// ids that the enumeration gives.
QRadioButton* TfrmSituationDepensesEngagees::presentation(Presentation p) const {
    return static_cast<QRadioButton*>(presentations_->button(static_cast<int>(p)));
}

QRadioButton* TfrmSituationDepensesEngagees::selection(Selection s) const {
    return static_cast<QRadioButton*>(selections_->button(static_cast<int>(s)));
}

Presentation TfrmSituationDepensesEngagees::PresentationCourante() const {
    // checkedId() is -1 when no button is checked; it is raised to 0, the first presentation, so
    // that the cast gives a real value.
    return static_cast<Presentation>(std::max(0, presentations_->checkedId()));
}

Selection TfrmSituationDepensesEngagees::SelectionCourante() const {
    return static_cast<Selection>(std::max(0, selections_->checkedId()));
}

// Asks whether to go on for each kind of pending document and returns false at the first refusal.
// The three checks are still made after a refusal, but no further question is put. What they find
// stays in attente_, from which the printed pages get their footnotes.
bool TfrmSituationDepensesEngagees::ControlesOuverture() {
    attente_ = {};
    bool arret = false;
    attente_.dao = dm_->IsDAOenAttente();
    if (attente_.dao &&
        !oui(QStringLiteral("Vous avez des dépenses avant ordonnancement en attente de validation, voulez-vous continuer ?")))
        arret = true;
    attente_.appros = dm_->ApproEnAttente();
    if (attente_.appros && !arret) {
        // Going on with pending supplies brings a second message, because their amounts are part
        // of the commitments in progress that the user is about to read.
        if (oui(QStringLiteral("Vous avez des approvisionnements en attente de validation, voulez-vous continuer ?")))
            avertir(QStringLiteral("Les approvisionnements en attente de validation apparaissent dans le total des "
                                   "engagements en cours..."));
        else
            arret = true;
    }
    attente_.reimputations = dm_->ReImputNonEdit();
    if (attente_.reimputations && !arret &&
        !oui(QStringLiteral("Vous avez des réimputations en attente de validation, voulez-vous continuer ?")))
        arret = true;
    return !arret;
}

// Keeps the controls to what the presentation allows. The default selection is checked first, the
// list of elements is then reloaded, and selectionChangee() comes last because it reads both to
// set the buttons.
void TfrmSituationDepensesEngagees::presentationChangee() {
    const Presentation p = PresentationCourante();
    struct Items {
        std::vector<Selection> items;
        Selection defaut;
    };
    const Items items = p == Presentation::Service ? Items{{Selection::UnElement, Selection::Ensemble, Selection::Recapitulatif},
                                                           Selection::Ensemble}
                        : p == Presentation::LigneBudgetaire
                            ? Items{{Selection::UnElement}, Selection::UnElement}
                            : Items{{Selection::UnElement, Selection::CommencantPar, Selection::Contenant,
                                     Selection::Ensemble, Selection::Recapitulatif},
                                    Selection::Ensemble};
    for (int i = 0; i < 5; ++i) {
        const auto s = static_cast<Selection>(i);
        // Selections that don't apply are hidden, not removed, so ids and enumeration values keep
        // matching.
        selection(s)->setVisible(std::find(items.items.begin(), items.items.end(), s) != items.items.end());
    }
    // Replaces the former choice, which may just have been hidden. No signal follows, hence the
    // call at the end of the method.
    selection(items.defaut)->setChecked(true);

    const bool service = p == Presentation::Service;
    rgCodeGestion->setEnabled(parService(p));
    // value(0) is the "avec codes de gestion" button, the first one created; a disabled group goes
    // back to it.
    if (!parService(p)) rgCodeGestion->findChildren<QRadioButton*>().value(0)->setChecked(true);
    chbAvecComptes->setEnabled(parService(p));
    chbCompteUniquement->setEnabled(service);
    // Disabling a box doesn't untick it, and Options() reads the tick alone, so boxes that no
    // longer apply are cleared as well.
    if (!parService(p)) chbAvecComptes->setChecked(false);
    if (!service) chbCompteUniquement->setChecked(false);
    EdCoGest->setVisible(!parService(p));
    ChbSautPage->setVisible(p != Presentation::LigneBudgetaire);
    ChbSautPage->setText(p == Presentation::Domaine    ? QStringLiteral("Saut de page par domaine")
                         : p == Presentation::Activite ? QStringLiteral("Saut de page par activité")
                                                       : QStringLiteral("Saut de page par service"));
    chbActivite->setEnabled(p == Presentation::Domaine);
    chbDomaine->setEnabled(p == Presentation::Activite);
    if (p != Presentation::Domaine) chbActivite->setChecked(false);
    if (p != Presentation::Activite) chbDomaine->setChecked(false);
    RemplitcbLequel();
    selectionChangee();
}

// Reloads the elements of the current presentation and forgets the chosen one, whose index would
// point into the old list.
void TfrmSituationDepensesEngagees::RemplitcbLequel() {
    elements_ = dm_->Elements(PresentationCourante());
    element_ = -1;
    const QSignalBlocker bloque(cbLequel);
    cbLequel->clear();
    for (const ElementSituation& e : elements_) cbLequel->addItem(e.texte);
    // Adding items to an empty combo box can make the first one current, so the index and the text
    // are cleared to show that nothing is chosen yet.
    cbLequel->setCurrentIndex(-1);
    cbLequel->setEditText(QString());
}

// Sets the two actions together, except that a recapitulation can be printed but not extracted.
void TfrmSituationDepensesEngagees::boutons(bool actifs) {
    btEditer->setEnabled(actifs);
    btExtraire->setEnabled(actifs && SelectionCourante() != Selection::Recapitulatif);
}

// Clears the inputs that the new selection doesn't use, so that no element or code left from an
// earlier choice reaches Options().
void TfrmSituationDepensesEngagees::selectionChangee() {
    const Selection s = SelectionCourante();
    const Presentation p = PresentationCourante();
    cbLequel->setEnabled(s == Selection::UnElement);
    if (s != Selection::UnElement) {
        const QSignalBlocker bloque(cbLequel);
        cbLequel->setCurrentIndex(-1);
        cbLequel->setEditText(QString());
        element_ = -1;
    }
    const bool code = s == Selection::CommencantPar || s == Selection::Contenant;
    EdCoGest->setEnabled(code);
    if (!code) EdCoGest->clear();
    // One element needs a chosen index and a code search needs some text; the whole set and the
    // recapitulation need no input, so their buttons are active at once.
    if (s == Selection::UnElement) boutons(element_ >= 0);
    else if (code && !parService(p)) boutons(!EdCoGest->text().isEmpty());
    else boutons(true);
}

// Looks for the element while the user types. It matches on the code before the first hyphen, in
// capitals or not, or on the whole text exactly, and the first match wins. With an element "AP -
// PEDA - 0SOR", typing "ap" selects it and shows its full text.
void TfrmSituationDepensesEngagees::elementTape(const QString& texte) {
    // Nothing is chosen until a match is found, so the early return on an empty text leaves the
    // buttons inactive.
    boutons(false);
    element_ = -1;
    if (texte.isEmpty()) return;
    for (size_t i = 0; i < elements_.size(); ++i) {
        const QString& ligne = elements_[i].texte;
        const QString code = ligne.section(QLatin1Char('-'), 0, 0).trimmed();
        if (code.toUpper() != texte.toUpper() && ligne != texte) continue;
        element_ = static_cast<int>(i);
        // Keeps the combo box from signalling an index that is set here and not by the user.
        const QSignalBlocker bloque(cbLequel);
        cbLequel->setCurrentIndex(element_);
        QLineEdit* saisie = cbLequel->lineEdit();
        saisie->setText(ligne);
        // The completed part stays selected so that typing goes on over it.
        saisie->setSelection(static_cast<int>(texte.size()), static_cast<int>(ligne.size() - texte.size()));
        break;
    }
    boutons(element_ >= 0);
}

// When the field is left, takes the element whose full text is shown, capitals included. Without a
// match the choice and the buttons stay as elementTape() or the list left them.
void TfrmSituationDepensesEngagees::elementQuitte() {
    const QString texte = cbLequel->currentText();
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i].texte != texte) continue;
        element_ = static_cast<int>(i);
        const QSignalBlocker bloque(cbLequel);
        cbLequel->setCurrentIndex(element_);
        boutons(true);
        return;
    }
}

bool TfrmSituationDepensesEngagees::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == cbLequel || watched == cbLequel->lineEdit()) && event->type() == QEvent::FocusOut)
        RunGuarded([this] { elementQuitte(); });
    // The event is passed on in each case, so the controls still handle their own loss of focus.
    return QDialog::eventFilter(watched, event);
}

// Copies the state of the controls into a plain value, so that building, printing and extracting
// no longer depend on the window.
OptionsSituation TfrmSituationDepensesEngagees::Options() const {
    OptionsSituation o;
    o.presentation = PresentationCourante();
    o.selection = SelectionCourante();
    // Without a chosen element, ids and text keep their defaults; the callers check element_
    // themselves when one is required.
    if (element_ >= 0 && element_ < static_cast<int>(elements_.size())) {
        o.element = elements_[static_cast<size_t>(element_)].ids;
        o.texteElement = elements_[static_cast<size_t>(element_)].texte;
    }
    o.code = EdCoGest->text();
    o.avecComptes = chbAvecComptes->isChecked();
    o.comptesUniquement = chbCompteUniquement->isChecked();
    o.avecDomaine = chbDomaine->isChecked();
    o.avecActivite = chbActivite->isChecked();
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false while
    // the dialog isn't on screen, and the tick would be lost.
    o.sautPage = !ChbSautPage->isHidden() && ChbSautPage->isChecked();
    if (o.presentation == Presentation::LigneBudgetaire) o.sautPage = false;
    return o;
}

// Builds the situation and tells the user when it is empty. Printing then gets no value and stops
// there, while extraction gets the empty situation and can still write a file without rows. By
// domain or activity the warning about the search comes first, followed by a second message if one
// element was asked for.
std::optional<Situation> TfrmSituationDepensesEngagees::construire(const OptionsSituation& o, bool impression) {
    const Situation s = dm_->Construire(o);
    if (!s.IsEmpty()) return s;
    if (!parService(o.presentation)) {
        avertir(o.presentation == Presentation::Activite ? QStringLiteral("Pas d'activité correspondante à votre recherche")
                                                         : QStringLiteral("Pas de domaine correspondant à votre recherche"));
    }
    if (o.selection == Selection::UnElement) dire(QStringLiteral("Pas de dépenses engagées"));
    else if (o.selection == Selection::Ensemble && parService(o.presentation))
        dire(QStringLiteral("Pas de dépenses engagées !"));
    if (impression) return std::nullopt;
    return s;
}

// Prints the chosen situation. A missing element or code leaves the dialog open for correction;
// past these checks it closes, even when there was nothing to print.
void TfrmSituationDepensesEngagees::Editer() {
    const OptionsSituation o = Options();
    if (o.selection == Selection::UnElement && element_ < 0) {
        avertir(QStringLiteral("Pas d'élément choisi"));
        return;
    }
    if ((o.selection == Selection::CommencantPar || o.selection == Selection::Contenant) && o.code.trimmed().isEmpty()) {
        avertir(QStringLiteral("Pas de texte saisi"));
        return;
    }
    const std::optional<Situation> s = construire(o, true);
    std::optional<Situation> recapitulatif;
    // Printing the whole set brings its recapitulation along, unless that one is empty.
    if (s && o.selection == Selection::Ensemble) {
        recapitulatif = dm_->ConstruireRecapitulatif(o);
        if (recapitulatif->IsEmpty()) recapitulatif.reset();
    }
    if (s) imprimer(*s, recapitulatif);
    accept();
}

void TfrmSituationDepensesEngagees::imprimer(const Situation& s, const std::optional<Situation>& recapitulatif) {
    // Both documents are laid out before anything prints: a failure leaves nothing printed.
    const TEntetePage entete = TEntetePage::Courant();
    auto etat = CreerEtatSituation(s, attente_, entete);
    const auto document = etat->render();
    // Both stay null when there is no recapitulation, and the call below is made in the same way.
    std::unique_ptr<report::Report> etatRecap;
    std::shared_ptr<const report::Document> documentRecap;
    if (recapitulatif) {
        etatRecap = CreerEtatSituation(*recapitulatif, attente_, entete);
        documentRecap = etatRecap->render();
    }
    // The recapitulation follows wherever the situation went, without dialog or preview.
    report::ui::previewWithFollower(*etat, document, etatRecap.get(), documentRecap, this);
}

// Writes the chosen situation to a file. The situation is built before the file is asked for, so
// the user learns that it is empty before choosing a name.
void TfrmSituationDepensesEngagees::Extraire() {
    const OptionsSituation o = Options();
    if (o.selection == Selection::UnElement && element_ < 0) {
        avertir(QStringLiteral("Pas d'élément choisi"));
        return;
    }
    if ((o.selection == Selection::CommencantPar || o.selection == Selection::Contenant) && o.code.trimmed().isEmpty()) {
        avertir(QStringLiteral("Pas de texte saisi"));
        return;
    }
    // With false, construire() returns a value even for an empty situation, which is why s is
    // dereferenced below without a test.
    const std::optional<Situation> s = construire(o, false);
    QString fichier;
    // The format proposed if the user changes nothing.
    int format = kFormatDbf;
    // Giving up the file choice leaves the dialog open with its settings.
    if (!choixFichier_ || !choixFichier_(fichier, format) || fichier.isEmpty()) return;
    ResultatExtraction r;
    {
        const Sablier sablier;
        // XML is the one format tested for; any other value goes to the dBase table.
        r = format == kFormatXml
                ? ExtractionDepensesExecute(dm_->Main(), *s, dm_->Etablissement(), dm_->Exercice(), fichier)
                : ExtractionDepensesDbfExecute(dm_->Main(), *s, dm_->Etablissement(), dm_->Exercice(), fichier);
    }
    // A failed extraction closes the dialog just as a written one does; a refused one keeps it
    // open so that another file can be chosen.
    if (r != ResultatExtraction::Refusee) accept();
}

int AfficherSituationDepensesEngagees(QWidget* parent) {
    TfrmSituationDepensesEngagees dialogue(parent);
    // The questions come before the dialog is shown. A refusal gives mrCancel, the same result as
    // closing the dialog without printing or extracting.
    if (!dialogue.ControlesOuverture()) return mrCancel;
    return dialogue.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

}  // namespace qor::pilvo::expense_situation
