/*
 * Lets the user build a short list of selection conditions (criterion, operator, up to two values)
 * and save, open or delete such lists by name. The dialog alternates between two states held in
 * editing_: the grid with its actions, or the editing area. In the area, a criterion enables its
 * operators, an operator shows the value editors, and validating checks the values, then stores
 * them in conditions_ and in the grid row. Changing a condition clears nom_, since the list no
 * longer matches its saved selection. Cancelling restores the conditions and the name received at
 * opening.
 */
#include "framework/ui/search_combo.h"
#include "framework/ui/advanced_selection_window.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/numeric_edit.h"
#include "platform/text/formats.h"
#include "framework/ui/standard_buttons.h"

namespace qor {

namespace {

const QString kIsoDate = QStringLiteral("yyyy-MM-dd");
constexpr int kHelpDialog = 950;
constexpr int kHelpEdition = 951;
constexpr int kHelpNom = 952;
constexpr int kValueLeft = 288;

// The pattern writes the month as mm, which Qt reads as minutes, so it goes through toQtDateFormat
// before reaching a QDateEdit.
QString formatCourt() {
    return FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt;
}

// Conditions hold dates as ISO text and are converted for display: with dd/mm/yyyy, 2024-03-05
// shows as 05/03/2024. Text that is not an ISO date, including an empty second value, comes back
// unchanged.
QString dateAffichee(const QString& iso) {
    const QDate date = QDate::fromString(iso, kIsoDate);
    return date.isValid() ? formatDate(date, formatCourt()) : iso;
}

}  // namespace

// ---- TfrmSauvAdage ----

TfrmSauvAdage::TfrmSauvAdage(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enregistrer la sélection avancée"));
    auto* label = new QLabel(QStringLiteral("Nom de la sélection avancée :"), this);
    edNom = new QLineEdit(this);
    edNom->setMaxLength(30);
    // Names become menu action texts, where Qt takes & as the mark of a mnemonic, so the character
    // cannot be typed.
    edNom->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^&]*")), edNom));
    label->setBuddy(edNom);
    btOk = new TBoutonOK(this);
    btAnnuler = new TBoutonAnnuler(this);
    btAide = BoutonGere<TBoutonAide>(this);
    btOk->setDefault(true);
    // The field starts empty, so OK starts disabled; the textChanged handler below enables it once
    // the trimmed name is neither empty nor a lone dash.
    btOk->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btOk, btAnnuler, btAide}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edNom);
    layout->addLayout(buttons);
    connect(edNom, &QLineEdit::textChanged, this, guarded([this] {
                const QString nom = edNom->text().trimmed();
                btOk->setEnabled(!nom.isEmpty() && nom != QLatin1String("-"));
            }));
    connect(btAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kHelpNom); }));
}

// ---- TfrmAdage ----

TfrmAdage::TfrmAdage(QWidget* parent, const QString& caption, const OperateurList& operateurs,
                     const CritereList& criteres, ConditionList& conditions, TdmSelectionsAvancees& module,
                     const QString& gestion, const QString& nom)
    : QDialog(parent),
      operateurs_(operateurs),
      criteres_(criteres),
      conditions_(conditions),
      module_(module),
      gestion_(gestion),
      nom_(nom),
      captionBase_(caption),
      conditionsRecues_(conditions),
      nomRecu_(nom) {
    // By now conditionsRecues_ and nomRecu_ hold what the caller passed; reject puts them back, so
    // they must be taken before a saved selection is loaded further down.
    resize(640, 420);

    // Saved selections.
    menu = new QMenuBar(this);
    actEnregistrer = menu->addAction(QStringLiteral("Enregistrer la sélection courante"));
    mnOuvrir = menu->addMenu(QStringLiteral("Ouvrir une sélection"));
    mnSupprimer = menu->addMenu(QStringLiteral("Supprimer une sélection"));
    connect(actEnregistrer, &QAction::triggered, this, guarded([this] { EnregistrerSelection(); }));

    // Grid of the conditions: criterion, operator, value 1, value 2; five rows.
    grille = new QTableWidget(kMaxConditions, 4, this);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::SingleSelection);
    grille->verticalHeader()->hide();
    grille->horizontalHeader()->hide();
    grille->setContextMenuPolicy(Qt::CustomContextMenu);
    actAjouter = new QAction(QStringLiteral("Ajouter"), this);
    actModifier = new QAction(QStringLiteral("Modifier"), this);
    actSupprimer = new QAction(QStringLiteral("Supprimer"), this);
    actSupprimerTout = new QAction(QStringLiteral("Supprimer tout"), this);
    for (QAction* a : {actAjouter, actModifier, actSupprimer, actSupprimerTout}) {
        // The actions are added to the dialog itself, so their shortcuts work from any of its
        // child widgets and not just while the pop-up is open.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(actAjouter, &QAction::triggered, this, guarded([this] { AjouterCondition(); }));
    connect(actModifier, &QAction::triggered, this, guarded([this] { ModifierCondition(); }));
    connect(actSupprimer, &QAction::triggered, this, guarded([this] { SupprimerCondition(); }));
    connect(actSupprimerTout, &QAction::triggered, this, guarded([this] { SupprimerToutesConditions(); }));
    connect(grille, &QWidget::customContextMenuRequested, this, guarded([this](const QPoint& at) {
                // ModifierCondition and SupprimerCondition work on the current row, so a right
                // click first moves it under the pointer. rowAt gives -1 below the last row, and
                // the selection then stays as it was.
                if (const int row = grille->rowAt(at.y()); row >= 0) grille->selectRow(row);
                majActions();
                QMenu popup(this);
                popup.addActions({actAjouter, actModifier, actSupprimer, actSupprimerTout});
                popup.setDefaultAction(actModifier);
                popup.exec(grille->viewport()->mapToGlobal(at));
            }));
    connect(grille, &QTableWidget::cellDoubleClicked, this, guarded([this] {
                majActions();
                if (actModifier->isEnabled()) ModifierCondition();
            }));

    // Editing area.
    gbEdition = new QGroupBox(this);
    gbEdition->setMinimumHeight(190);
    gbCriteres = new QGroupBox(QStringLiteral("Critère"), gbEdition);
    gbCriteres->setGeometry(8, 16, 130, 170);
    auto* criteresLayout = new QVBoxLayout(gbCriteres);
    // Each radio's id is its index in criteres_, so checkedId can index the list directly.
    rgCriteres = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(criteres_.size()); ++i) {
        auto* radio = new QRadioButton(criteres_[static_cast<std::size_t>(i)].libelle, gbCriteres);
        rgCriteres->addButton(radio, i);
        criteresLayout->addWidget(radio);
    }
    criteresLayout->addStretch(1);
    connect(rgCriteres, &QButtonGroup::idClicked, this, guarded([this](int id) { ChoisirCritere(id); }));

    gbOperateurs = new QGroupBox(QStringLiteral("Opérateur"), gbEdition);
    gbOperateurs->setGeometry(144, 16, 138, 170);
    rgOperateurs = new QButtonGroup(this);
    // Radios are stacked by hand, each one placed 2 pixels under the one before: with radios 20
    // high the tops are 18, 40, 62.
    int top = 18;
    for (const objOperateurSelection& op : operateurs_) {
        auto* radio = new QRadioButton(op.libelle, gbOperateurs);
        radio->move(8, top);
        radio->adjustSize();
        radio->setEnabled(false);
        top += radio->height() + 2;
        // Here the id is the operator's own number, not its position. Numbers must be unique and
        // above zero, because operateurChoisi returns 0 for no choice.
        rgOperateurs->addButton(radio, op.numero);
        boutonsOperateurs_.push_back(radio);
    }
    connect(rgOperateurs, &QButtonGroup::idClicked, this,
            guarded([this](int numero) { ChoisirOperateur(numero); }));

    lbValeur1 = new QLabel(gbEdition);
    lbEt = new QLabel(QStringLiteral("et :"), gbEdition);
    cbValeur1 = new QComboBox(gbEdition);
    cbValeur2 = new QComboBox(gbEdition);
    for (QComboBox* cb : {cbValeur1, cbValeur2}) {
        BrancherRechercheCombo(cb);
        // lineEdit() is null on a combo that is not editable, so the search hook must come first.
        // The filter serves eventFilter, which handles the Delete key.
        cb->lineEdit()->installEventFilter(this);
    }
    dtValeur1 = new QDateEdit(gbEdition);
    dtValeur2 = new QDateEdit(gbEdition);
    for (QDateEdit* d : {dtValeur1, dtValeur2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(toQtDateFormat(formatCourt()));
    }
    edMontant1 = new TNombreCurrency(gbEdition);
    edMontant2 = new TNombreCurrency(gbEdition);
    for (TNombreCurrency* m : {edMontant1, edMontant2}) {
        m->SetSigne(false);
        connect(m, &TNombreCurrency::OnExit, this, guarded([this, m] { montantQuitte(m); }));
    }
    seEntier1 = new QSpinBox(gbEdition);
    seEntier2 = new QSpinBox(gbEdition);
    for (QSpinBox* s : {seEntier1, seEntier2}) s->setRange(-999999999, 999999999);
    // The editors are not in a layout: they get their size here and their position in
    // ChoisirOperateur, which shows the ones that fit the criterion's input type.
    for (QWidget* w : std::initializer_list<QWidget*>{cbValeur1, cbValeur2, dtValeur1, dtValeur2, edMontant1,
                                                      edMontant2, seEntier1, seEntier2})
        w->resize(200, 22);

    btOkEdition = BoutonGere<TBoutonOK>(gbEdition);
    btAppliquer = BoutonGere<TBoutonAppliquer>(gbEdition);
    btAnnulerEdition = BoutonGere<TBoutonAnnuler>(gbEdition);
    btAideEdition = BoutonGere<TBoutonAide>(gbEdition);
    // Four buttons 80 wide with a gap of 6 start at x = 288, 374, 460 and 546.
    int left = kValueLeft;
    for (QPushButton* b : {btOkEdition, btAppliquer, btAnnulerEdition, btAideEdition}) {
        b->setGeometry(left, 158, 80, 25);
        left += 86;
    }
    connect(btOkEdition, &QPushButton::clicked, this, guarded([this] { ValiderEdition(); }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { AppliquerEdition(); }));
    connect(btAnnulerEdition, &QPushButton::clicked, this, guarded([this] { FermerEdition(); }));
    connect(btAideEdition, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kHelpEdition); }));

    btOk = BoutonGere<TBoutonOK>(this);
    btAnnuler = BoutonGere<TBoutonAnnuler>(this);
    btAide = BoutonGere<TBoutonAide>(this);
    // OK keeps conditions_ as edited. Cancel goes through reject, as does Escape in a QDialog, so
    // both restore the received conditions.
    connect(btOk, &QPushButton::clicked, this, guarded([this] { done(mrOk); }));
    connect(btAnnuler, &QPushButton::clicked, this, guarded([this] { reject(); }));
    connect(btAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kHelpDialog); }));
    // An auto-default button becomes the default when it takes the focus, which would override the
    // choice made in majBoutons.
    for (QPushButton* b :
         {btOkEdition, btAppliquer, btAnnulerEdition, btAideEdition, btOk, btAnnuler, btAide})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btOk, btAnnuler, btAide}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(grille, 1);
    layout->addWidget(gbEdition);
    layout->addLayout(buttons);

    // The grid's columns: the first two as wide as the criteria and operators groups, the values
    // sharing the rest; five rows in the grid's height.
    grille->setColumnWidth(0, gbCriteres->width());
    grille->setColumnWidth(1, gbOperateurs->width());
    grille->horizontalHeader()->setStretchLastSection(true);
    grille->setMinimumHeight(5 * 22 + 4);

    construireMenus();
    if (!nom_.isEmpty()) {
        const QString demande = nom_;
        // The name is cleared before loading and set again only on success, so a selection that
        // cannot be opened leaves the dialog unnamed, with the conditions it received.
        nom_.clear();
        RunGuarded([&] {
            if (std::optional<ConditionList> lues =
                    module_.Ouvrir(gestion_, demande, criteres_, operateurs_)) {
                conditions_ = std::move(*lues);
                nom_ = demande;
            }
        });
    }
    remplirGrille();
    majCaption();
    // Puts the dialog in its idle state: shortcuts set, editors hidden, criteria disabled. With no
    // condition to show, the next line goes straight to adding one.
    FermerEdition();
    if (conditions_.empty()) OuvrirEdition(true);
}

// ---- grid ----

void TfrmAdage::ecrireLigne(int row) {
    // Rows past the last condition are written with empty cells, which wipes what a deleted
    // condition left there.
    QStringList cells(4);
    if (row < static_cast<int>(conditions_.size())) {
        const objConditionSelection& c = conditions_[static_cast<std::size_t>(row)];
        // A criterion index outside the list gives null: the first cell stays blank and the values
        // are shown as stored.
        const objCritereSelection* critere = c.critere >= 0 && c.critere < static_cast<int>(criteres_.size())
                                                 ? &criteres_[static_cast<std::size_t>(c.critere)]
                                                 : nullptr;
        const objOperateurSelection* op = TrouverOperateur(operateurs_, c.operateur);
        cells[0] = critere ? critere->libelle : QString();
        const auto shown = [&](const QString& v) {
            return critere && critere->typeDonnee == tdDate ? dateAffichee(v) : v;
        };
        // An operator without value shows its label in the value column and leaves the operator
        // column blank, so the row reads as criterion then answer.
        if (op && op->type == toSansValeur) {
            cells[2] = op->libelle;
        } else {
            cells[1] = op ? op->libelle : QString();
            cells[2] = shown(c.valeur1);
            cells[3] = shown(c.valeur2);
        }
    }
    // The table owns its items, and setItem deletes the one it replaces.
    for (int col = 0; col < 4; ++col) grille->setItem(row, col, new QTableWidgetItem(cells[col]));
}

void TfrmAdage::remplirGrille() {
    for (int row = 0; row < kMaxConditions; ++row) ecrireLigne(row);
    majActions();
    majBoutons();
}

void TfrmAdage::majCaption() {
    setWindowTitle(nom_.isEmpty() ? captionBase_
                                  : captionBase_ + QStringLiteral(" [") + nom_ + QStringLiteral("]"));
}

// Must run after each change of editing_ or of the number of conditions. Deleting all needs at
// least two conditions; with one, the plain delete does the same.
void TfrmAdage::majActions() {
    const int n = static_cast<int>(conditions_.size());
    actAjouter->setEnabled(!editing_ && n < kMaxConditions);
    actModifier->setEnabled(!editing_ && n >= 1);
    actSupprimer->setEnabled(!editing_ && n >= 1);
    actSupprimerTout->setEnabled(!editing_ && n >= 2);
}

// Enables the buttons and picks the one that Enter triggers: Apply while adding, the area's OK
// while modifying, the dialog's OK when no edit is open. While an edit has no operator yet, none
// of them is the default.
void TfrmAdage::majBoutons() {
    for (QPushButton* b : {btOk, btAnnuler, btAide}) b->setEnabled(!editing_);
    btOkEdition->setEnabled(editing_ && operateurChoisi() != 0);
    // Reads the state set on the line above, so the order matters. Apply chains several additions
    // and has no use when modifying a row.
    btAppliquer->setEnabled(btOkEdition->isEnabled() && ajout_);
    btAnnulerEdition->setEnabled(editing_);
    btAideEdition->setEnabled(editing_);
    btAppliquer->setDefault(btAppliquer->isEnabled());
    btOkEdition->setDefault(!btAppliquer->isEnabled() && btOkEdition->isEnabled());
    btOk->setDefault(!editing_);
    actEnregistrer->setEnabled(btOk->isEnabled() && !conditions_.empty());
}

// ---- editing area ----

int TfrmAdage::critereChoisi() const {
    return rgCriteres->checkedId();
}

// Turns Qt's -1 for no checked button into 0, the value majBoutons tests.
int TfrmAdage::operateurChoisi() const {
    const int id = rgOperateurs->checkedId();
    return id < 0 ? 0 : id;
}

void TfrmAdage::cacherValeurs() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{lbValeur1, lbEt, cbValeur1, cbValeur2, dtValeur1, dtValeur2,
                                         edMontant1, edMontant2, seEntier1, seEntier2})
        w->hide();
}

// Enters the editing state and locks the grid, so the current row cannot be changed by a click
// meanwhile. It does not touch ligneEditee_; ModifierCondition sets that afterwards.
void TfrmAdage::OuvrirEdition(bool ajout) {
    editing_ = true;
    ajout_ = ajout;
    gbEdition->setTitle(ajout ? QStringLiteral("Ajout d'une condition")
                              : QStringLiteral("Modification d'une condition"));
    gbCriteres->setEnabled(true);
    grille->setEnabled(false);
    helpContext_ = kHelpEdition;
    // Without these shortcuts, Insert and Delete are left to the value editors while the user
    // types. FermerEdition sets them again.
    actAjouter->setShortcut(QKeySequence());
    actSupprimer->setShortcut(QKeySequence());
    actSupprimerTout->setShortcut(QKeySequence());
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // reset. setChecked does not emit idClicked, so ChoisirCritere is not called.
    rgCriteres->setExclusive(false);
    for (QAbstractButton* b : rgCriteres->buttons()) b->setChecked(false);
    rgCriteres->setExclusive(true);
    for (QRadioButton* b : boutonsOperateurs_) b->setEnabled(false);
    majActions();
    majBoutons();
}

// Returns to the idle state and drops whatever was being entered. stocker reads the checked
// buttons, ajout_ and ligneEditee_, so it must have run before this resets them.
void TfrmAdage::FermerEdition() {
    editing_ = false;
    ajout_ = false;
    ligneEditee_ = -1;
    gbEdition->setTitle(QString());
    gbCriteres->setEnabled(false);
    grille->setEnabled(true);
    helpContext_ = kHelpDialog;
    actAjouter->setShortcut(QKeySequence(Qt::Key_Insert));
    actSupprimer->setShortcut(QKeySequence(Qt::Key_Delete));
    actSupprimerTout->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    cacherValeurs();
    rgOperateurs->setExclusive(false);
    for (QRadioButton* b : boutonsOperateurs_) {
        b->setChecked(false);
        b->setEnabled(false);
    }
    rgOperateurs->setExclusive(true);
    rgCriteres->setExclusive(false);
    for (QAbstractButton* b : rgCriteres->buttons()) b->setChecked(false);
    rgCriteres->setExclusive(true);
    majActions();
    majBoutons();
}

// Runs on a click and also from ModifierCondition, where the radio has to be checked by code. It
// clears the chosen operator and resets the criterion's editors, so the operator and the values
// must be set after it.
void TfrmAdage::ChoisirCritere(int index) {
    if (index < 0 || index >= static_cast<int>(criteres_.size())) return;
    if (QAbstractButton* b = rgCriteres->button(index); b && !b->isChecked()) b->setChecked(true);
    const objCritereSelection& critere = criteres_[static_cast<std::size_t>(index)];
    rgOperateurs->setExclusive(false);
    for (QRadioButton* b : boutonsOperateurs_) {
        b->setChecked(false);
        // Enables just the operators that the criterion accepts.
        b->setEnabled(critere.Autorise(rgOperateurs->id(b)));
    }
    rgOperateurs->setExclusive(true);
    cacherValeurs();
    switch (critere.typeSaisie) {
        case tsDate:
            dtValeur1->setDate(QDate::currentDate());
            dtValeur2->setDate(QDate::currentDate());
            break;
        case tsMontant:
            for (TNombreCurrency* m : {edMontant1, edMontant2}) {
                m->SetDecimalCount(NbDecimales);
                m->SetValue(Currency());
            }
            break;
        case tsEntier:
            seEntier1->setValue(0);
            seEntier2->setValue(0);
            break;
        case tsListe: {
            // Combo lines are added in the order of valeurs_, so a line number is also an index
            // into it. stocker and remettreValeur rely on this; sorting or filtering the combos
            // would break it.
            valeurs_ = module_.ValeursCritere(critere);
            for (QComboBox* cb : {cbValeur1, cbValeur2}) {
                cb->clear();
                for (const ValeurListe& v : valeurs_) cb->addItem(v.ligne);
                cb->setCurrentIndex(valeurs_.empty() ? -1 : 0);
                if (valeurs_.empty()) cb->clearEditText();
            }
            break;
        }
        default:
            break;
    }
    majBoutons();
}

// Gives the first or second editor for the checked criterion's input type, or null when no
// criterion is checked or the type has no editor.
QWidget* TfrmAdage::controleValeur(int n) const {
    const int critere = critereChoisi();
    if (critere < 0) return nullptr;
    switch (criteres_[static_cast<std::size_t>(critere)].typeSaisie) {
        case tsListe:
            return n == 1 ? static_cast<QWidget*>(cbValeur1) : cbValeur2;
        case tsDate:
            return n == 1 ? static_cast<QWidget*>(dtValeur1) : dtValeur2;
        case tsMontant:
            return n == 1 ? static_cast<QWidget*>(edMontant1) : edMontant2;
        case tsEntier:
            return n == 1 ? static_cast<QWidget*>(seEntier1) : seEntier2;
        default:
            return nullptr;
    }
}

// Shows the editors the operator needs: none, one, or two separated by the "et :" label. The
// criterion must be chosen first, since controleValeur picks the editors from it.
void TfrmAdage::ChoisirOperateur(int numero) {
    const objOperateurSelection* op = TrouverOperateur(operateurs_, numero);
    if (!op) return;
    if (QAbstractButton* b = rgOperateurs->button(numero); b && !b->isChecked()) b->setChecked(true);
    cacherValeurs();
    if (op->type != toSansValeur) {
        if (QWidget* first = controleValeur(1)) {
            lbValeur1->setText(QString());
            lbValeur1->move(kValueLeft, 8);
            lbValeur1->show();
            // QRect's bottom is the last row inside the widget, hence the + 1 before the gap. A
            // label 30 high at y 8 has its bottom at 37, so the editor goes to 41; being 22 high,
            // it ends at 62 and the "et :" label goes to 69.
            first->move(kValueLeft, lbValeur1->geometry().bottom() + 1 + 3);
            first->show();
            if (op->type == toDeuxValeurs) {
                lbEt->move(kValueLeft, first->geometry().bottom() + 1 + 6);
                lbEt->adjustSize();
                lbEt->show();
                QWidget* second = controleValeur(2);
                second->move(kValueLeft, lbEt->geometry().bottom() + 1 + 3);
                second->show();
            }
            first->setFocus();
        }
    }
    majBoutons();
}

// Checks the order of the two values, for the between operator alone; other operators pass. Equal
// values are accepted. On failure a warning is shown and the edit stays open for correction.
bool TfrmAdage::controler() {
    const int numero = operateurChoisi();
    const int critere = critereChoisi();
    if (numero != opComprisEntre || critere < 0) return true;
    bool ordre = true;
    switch (criteres_[static_cast<std::size_t>(critere)].typeSaisie) {
        case tsListe:
            // Lists compare the displayed texts without regard to case, not the stored values:
            // "Dupont" to "martin" passes because DUPONT sorts before MARTIN.
            ordre =
                QString::compare(cbValeur1->currentText().toUpper(), cbValeur2->currentText().toUpper()) <= 0;
            break;
        case tsDate:
            ordre = dtValeur1->date() <= dtValeur2->date();
            break;
        case tsMontant:
            ordre = edMontant1->GetValue() <= edMontant2->GetValue();
            break;
        case tsEntier:
            ordre = seEntier1->value() <= seEntier2->value();
            break;
        default:
            break;
    }
    if (!ordre)
        MessageDlgQOR(QStringLiteral("La première valeur doit être inférieure ou égale à la seconde !"),
                      mtWarning, mbOKOnly, 0);
    return ordre;
}

// Turns the editors' content into a condition, then appends it or replaces the edited row. Without
// a criterion or a known operator it returns before changing anything, so the selection's name is
// kept too.
void TfrmAdage::stocker() {
    const int critereIndex = critereChoisi();
    const int numero = operateurChoisi();
    const objOperateurSelection* op = TrouverOperateur(operateurs_, numero);
    if (critereIndex < 0 || !op) return;
    const objCritereSelection& critere = criteres_[static_cast<std::size_t>(critereIndex)];
    nom_.clear();  // the conditions no longer match a saved selection
    majCaption();

    objConditionSelection c;
    c.critere = critereIndex;
    c.operateur = numero;
    const auto lire = [&](int n, QString& valeur, int& index) {
        // An index of -1 marks a value that was not picked from a list; remettreValeur uses it to
        // tell typed text from a list line.
        index = -1;
        switch (critere.typeSaisie) {
            case tsListe: {
                QComboBox* cb = n == 1 ? cbValeur1 : cbValeur2;
                int line = cb->currentIndex();
                // In an editable combo the text can differ from the current line, so the text
                // decides: if it equals another line, that line is taken. A match stores the
                // line's valeur and its index; anything else is kept as typed, with index -1.
                if (line < 0 || cb->itemText(line) != cb->currentText())
                    line = cb->findText(cb->currentText());
                if (line >= 0 && line < static_cast<int>(valeurs_.size())) {
                    valeur = valeurs_[static_cast<std::size_t>(line)].valeur;
                    index = line;
                } else {
                    valeur = cb->currentText();
                }
                break;
            }
            case tsDate:
                // ISO text does not depend on the display format, and both dateAffichee and
                // ModifierCondition read it back with the same pattern.
                valeur = (n == 1 ? dtValeur1 : dtValeur2)->date().toString(kIsoDate);
                break;
            case tsMontant:
                valeur = (n == 1 ? edMontant1 : edMontant2)->GetValue().toString(NbDecimales);
                break;
            case tsEntier:
                valeur = QString::number((n == 1 ? seEntier1 : seEntier2)->value());
                break;
            default:
                break;
        }
    };
    // "Oui" and "Non" keep no value: their condition is the criterion's own, rebuilt each time.
    if (op->type != toSansValeur) lire(1, c.valeur1, c.index1);
    if (op->type == toDeuxValeurs) lire(2, c.valeur2, c.index2);

    // Appends when adding, and also when the edited row does not exist in the list. Only the row
    // concerned is rewritten in the grid.
    if (ajout_ || ligneEditee_ < 0 || ligneEditee_ >= static_cast<int>(conditions_.size())) {
        conditions_.push_back(c);
        ecrireLigne(static_cast<int>(conditions_.size()) - 1);
    } else {
        conditions_[static_cast<std::size_t>(ligneEditee_)] = c;
        ecrireLigne(ligneEditee_);
    }
    majActions();
    majBoutons();
}

bool TfrmAdage::ValiderEdition() {
    if (!controler()) return false;
    stocker();
    FermerEdition();
    return true;
}

// Stores the condition and starts another addition, unless the list is now full.
bool TfrmAdage::AppliquerEdition() {
    const std::size_t avant = conditions_.size();
    if (!controler()) return false;
    stocker();
    // avant is the count before storing. With room for five, 3 becomes 4 and the area reopens,
    // while 4 becomes 5 and it closes.
    if (avant >= static_cast<std::size_t>(kMaxConditions - 1))
        FermerEdition();
    else
        OuvrirEdition(true);
    return true;
}

void TfrmAdage::montantQuitte(TNombreCurrency* edit) {
    // The text is searched for a minus sign when the field loses the focus. An editor that is no
    // longer visible is ignored, so no message appears for a field the user cannot see.
    if (!edit->isVisible() || !edit->text().contains(QLatin1Char('-'))) return;
    MessageDlgQOR(QStringLiteral("La valeur doit être supérieure ou égale à zéro !"), mtWarning, mbOKOnly, 0);
    edit->setFocus();
}

// Puts a stored value back in a combo. A value picked from the list is searched again by its
// content, because the list has been reloaded and its line may have moved; the first match wins.
void TfrmAdage::remettreValeur(QComboBox* combo, const QString& valeur, int index) {
    if (index >= 0) {
        int line = -1;
        for (std::size_t i = 0; i < valeurs_.size(); ++i)
            if (valeurs_[i].valeur == valeur) {
                line = static_cast<int>(i);
                break;
            }
        if (line >= 0) {
            combo->setCurrentIndex(line);
            return;
        }
    }
    // Reached for typed text and for values no longer in the list. Dropping the current line
    // empties the edit field, so the text has to be set after it.
    combo->setCurrentIndex(-1);
    combo->setEditText(valeur);
}

// ---- grid pop-up ----

void TfrmAdage::AjouterCondition() {
    if (editing_ || static_cast<int>(conditions_.size()) >= kMaxConditions) return;
    OuvrirEdition(true);
}

void TfrmAdage::ModifierCondition() {
    const int row = grille->currentRow();
    if (editing_ || row < 0 || row >= static_cast<int>(conditions_.size())) return;
    // Works on a copy of the condition, so the stored one stays as it is until stocker replaces
    // it.
    const objConditionSelection c = conditions_[static_cast<std::size_t>(row)];
    // The order of these steps matters: opening unchecks the criteria, choosing the criterion
    // clears the operators and resets the editors, and choosing the operator shows them. The
    // values come last or they would be overwritten.
    OuvrirEdition(false);
    ligneEditee_ = row;
    ChoisirCritere(c.critere);
    ChoisirOperateur(c.operateur);
    if (c.critere < 0 || c.critere >= static_cast<int>(criteres_.size())) return;
    switch (criteres_[static_cast<std::size_t>(c.critere)].typeSaisie) {
        case tsListe:
            remettreValeur(cbValeur1, c.valeur1, c.index1);
            remettreValeur(cbValeur2, c.valeur2, c.index2);
            break;
        case tsDate:
            dtValeur1->setDate(QDate::fromString(c.valeur1, kIsoDate));
            // The second value is empty unless the operator takes two. The editor then keeps the
            // current date set by ChoisirCritere, ready if the user switches to a two-value
            // operator.
            if (!c.valeur2.isEmpty()) dtValeur2->setDate(QDate::fromString(c.valeur2, kIsoDate));
            break;
        case tsMontant:
            // Text that does not read as a number, such as a missing second value, becomes zero.
            edMontant1->SetValue(readNumber(c.valeur1).value_or(Currency()));
            edMontant2->SetValue(readNumber(c.valeur2).value_or(Currency()));
            break;
        case tsEntier:
            seEntier1->setValue(c.valeur1.toInt());
            seEntier2->setValue(c.valeur2.toInt());
            break;
        default:
            break;
    }
}

void TfrmAdage::SupprimerCondition() {
    const int row = grille->currentRow();
    if (editing_ || row < 0 || row >= static_cast<int>(conditions_.size())) return;
    if (MessageDlgQOR(QStringLiteral("Supprimer cette condition ?"), mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    nom_.clear();
    majCaption();
    conditions_.erase(conditions_.begin() + row);
    // The whole grid is rewritten, as the rows after the deleted one move up and the last one
    // becomes blank.
    remplirGrille();
}

void TfrmAdage::SupprimerToutesConditions() {
    if (editing_ || conditions_.size() < 2) return;
    if (MessageDlgQOR(QStringLiteral("Supprimer toutes les conditions de sélection ?"), mtConfirmation,
                      mbYesNo, 0) != mrYes)
        return;
    nom_.clear();
    majCaption();
    conditions_.clear();
    remplirGrille();
}

// ---- saved selections ----

void TfrmAdage::construireMenus() {
    mnOuvrir->clear();
    mnSupprimer->clear();
    const std::vector<SelectionEnregistree> selections = module_.Selections(gestion_);
    for (const SelectionEnregistree& s : selections) {
        const QString libelle = s.libelle;
        // The handlers keep their own copy of the name, because the list of selections is local
        // and gone by the time an entry is clicked.
        connect(mnOuvrir->addAction(libelle), &QAction::triggered, this,
                guarded([this, libelle] { OuvrirSelection(libelle); }));
        connect(mnSupprimer->addAction(libelle), &QAction::triggered, this,
                guarded([this, libelle] { SupprimerSelection(libelle); }));
    }
    mnOuvrir->setEnabled(!selections.empty());
    mnSupprimer->setEnabled(!selections.empty());
}

bool TfrmAdage::DemanderNom(QString& nom) {
    TfrmSauvAdage dialog(this);
    dialog.SetNom(nom);
    // On cancel nom is left untouched and the caller gets false.
    if (dialog.exec() != mrOk) return false;
    nom = dialog.Nom();
    return true;
}

void TfrmAdage::EnregistrerSelection() {
    if (conditions_.empty() || editing_) return;
    QString nom = nom_;
    std::optional<SelectionEnregistree> existante;
    // Asks until a usable name is given. An invalid name brings the dialog back with the text
    // already typed. For a name in use, Yes overwrites it, No asks for another and Cancel gives up
    // without saving.
    for (;;) {
        if (!DemanderNom(nom)) return;
        nom = nom.trimmed();
        if (!NomSelectionValide(nom)) continue;
        existante = module_.ChercherSelection(gestion_, nom);
        if (!existante) break;
        const int answer =
            MessageDlgQOR(QStringLiteral("Cette sélection existe déjà. Voulez-vous l'écraser ?"),
                          mtConfirmation, mbYesNoCancel, 0);
        if (answer == mrYes) break;
        if (answer != mrNo) return;
    }
    // existante is empty for a new name and holds the stored selection when overwriting. The
    // current name becomes the one Enregistrer returns, not necessarily the text typed.
    nom_ = module_.Enregistrer(gestion_, nom, existante, conditions_, criteres_, operateurs_);
    majCaption();
    construireMenus();
}

void TfrmAdage::OuvrirSelection(const QString& nom) {
    std::optional<ConditionList> lues = module_.Ouvrir(gestion_, nom, criteres_, operateurs_);
    // A selection that cannot be read leaves the conditions, the name and any edit in progress as
    // they are.
    if (!lues) return;
    conditions_ = std::move(*lues);
    nom_ = nom;
    majCaption();
    // The menu stays available during an edit, so an unfinished entry is dropped here: its row
    // number refers to the list just replaced.
    FermerEdition();
    remplirGrille();
}

void TfrmAdage::SupprimerSelection(const QString& nom) {
    if (MessageDlgQOR(QStringLiteral("Suppression de la sélection : \"") + nom + QStringLiteral("\" ?"),
                      mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    module_.Supprimer(gestion_, nom);
    // Deleting the selection that is open, compared without regard to case, also empties the
    // conditions on screen. Deleting another one leaves them alone.
    if (nom_.compare(nom, Qt::CaseInsensitive) == 0) {
        nom_.clear();
        conditions_.clear();
        majCaption();
        remplirGrille();
    }
    construireMenus();
}

bool TfrmAdage::eventFilter(QObject* watched, QEvent* e) {
    // Suppr in a value combo cuts the typed text at the caret.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete &&
        (watched == cbValeur1->lineEdit() || watched == cbValeur2->lineEdit())) {
        auto* edit = static_cast<QLineEdit*>(watched);
        // With DUPONT and the caret after the third letter, Delete leaves DUP. Returning true
        // keeps the key from the line edit, which would otherwise delete a character as well.
        RunGuarded([edit] { edit->setText(edit->text().left(edit->cursorPosition())); });
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmAdage::reject() {
    // Restores the conditions and the name only; selections saved or deleted from the menu
    // meanwhile stay so.
    conditions_ = conditionsRecues_;
    nom_ = nomRecu_;
    done(mrCancel);
}

}  // namespace qor
