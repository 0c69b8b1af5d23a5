/*
 * Lets the user create (mode 0), change (mode 1) or view (mode 2) one operation and its lines,
 * shown in two grids, one per side. The chosen code drives the rest: it decides which grids show,
 * whether the expense or receipt choice is offered, and which actions are enabled. Line actions
 * work on the side held in direction_ and on the row highlighted in its grid; they pass through
 * the line dialog or a confirmation, then re-read the lists. After a change of state,
 * activerControles recomputes the controls from operation_, the lists and the focused grid. The
 * codes must be loaded, and the code applied to operation_, before the lists are first presented.
 */
#include "pilvo/budget_decisions/ui/operation_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "framework/ui/child_window_host.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/budget_decisions/ui/line_dialog.h"

namespace qor::pilvo::budget_decisions {

// Builds the widgets, loads the codes, fills in the stored values, and then connects the signals
// of the code, side and reference fields. With that order, filling the fields does not set off
// their handlers halfway through; the code is applied once by the direct call to cbCodeOpChange,
// and the lists are shown last.
TfrmDetailDBM::TfrmDetailDBM(TdmSaisieDBM& session, int mode, std::int64_t operationId, bool zeroAccepte,
                             bool historique, QWidget* parent)
    : QDialog(parent), session_(session), operation_(session, mode, operationId), historique_(historique) {
    setObjectName(QStringLiteral("frmDetailDBM"));
    setWindowTitle(QStringLiteral("Détail d'une opération de DBM"));
    // The two flags are captured by value, as the function is called long after the constructor's
    // parameters are gone.
    dialogueLigne_ = [zeroAccepte, historique](TdmSaisieDBM& s, int m, const TCodeOperation& c, TDBMLigne& l) {
        return TfrmDetailLigneDBM::ShowCreateModal(s, m, c, zeroAccepte, historique, l);
    };
    const bool ordonnateur = session.Nature() == 0;
    auto* haut = new QFormLayout;
    edNumero = new QLineEdit(this);
    edNumero->setReadOnly(true);
    cbInscriptionOffice = new QCheckBox(QStringLiteral("&Inscription d'office"), this);
    cbInscriptionOffice->setVisible(!ordonnateur);
    edReference = new QLineEdit(this);
    edReference->setMaxLength(30);
    cbCodeOp = new QComboBox(this);
    cbCodeOp->setObjectName(QStringLiteral("cbCodeOp"));
    cbCodeOp->setMaxVisibleItems(12);
    cbCodeOp->setEditable(true);
    // Enter must not add the typed text as a new item: an item's index in the combo is also its
    // index in codes_.
    cbCodeOp->setInsertPolicy(QComboBox::NoInsert);
    // The completion is the dialog's own (first item beginning with the typed text).
    cbCodeOp->setCompleter(nullptr);
    cbCodeOp->installEventFilter(this);
    rbDepenses = new QRadioButton(QStringLiteral("Dépenses"), this);
    rbRecettes = new QRadioButton(QStringLiteral("Recettes"), this);
    rbDepenses->setChecked(true);
    auto* recDep = new QHBoxLayout;
    recDep->addWidget(rbDepenses);
    recDep->addWidget(rbRecettes);
    haut->addRow(QStringLiteral("&Numéro :"), edNumero);
    haut->addRow(QString(), cbInscriptionOffice);
    haut->addRow(QStringLiteral("&Référence :"), edReference);
    haut->addRow(ordonnateur ? QStringLiteral("&Type :") : QStringLiteral("&Type de DBM :"), cbCodeOp);
    haut->addRow(QString(), recDep);

    // Builds one side's group box, grid, model, total and buttons, and stores them in the members
    // passed by reference. The direction (0 emitting, 1 receiving) is captured by each handler and
    // indexes the button arrays.
    auto grille = [this](QGroupBox*& gb, QTableView*& vue, DatasetTableModel*& modele, QLabel*& total, const QString& titre,
                         int direction) {
        gb = new QGroupBox(titre, this);
        vue = new QTableView(gb);
        modele = new DatasetTableModel(vue);
        vue->setModel(modele);
        vue->setSelectionBehavior(QAbstractItemView::SelectRows);
        vue->setSelectionMode(QAbstractItemView::SingleSelection);
        vue->setContextMenuPolicy(Qt::ActionsContextMenu);
        total = new QLabel(gb);
        btAjouter[direction] = new QPushButton(QStringLiteral("&Ajouter..."), gb);
        btModifier[direction] = new QPushButton(QStringLiteral("&Modifier..."), gb);
        btSupprimer[direction] = new QPushButton(QStringLiteral("&Supprimer"), gb);
        btVisualiser[direction] = new QPushButton(QStringLiteral("&Visualiser..."), gb);
        auto* actions = new QHBoxLayout;
        for (QPushButton* b : {btAjouter[direction], btModifier[direction], btSupprimer[direction], btVisualiser[direction]}) {
            // Push buttons in a QDialog are auto-default, so without this Enter could open a line
            // action instead of reaching OK.
            b->setAutoDefault(false);
            actions->addWidget(b);
        }
        actions->addStretch();
        actions->addWidget(total);
        auto* l = new QVBoxLayout(gb);
        l->addWidget(vue);
        l->addLayout(actions);
        // The side an action works on follows the grid the user is in: focus, any click, the
        // context menu (an empty grid has no row to click).
        vue->installEventFilter(this);
        vue->viewport()->installEventFilter(this);
        // Keeps the list's current record on the grid's current row. Rows count from 0 and records
        // from 1, so row 2 selects record 3; the checks skip a closed list and an index that has
        // no record.
        connect(vue->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                guarded([this, direction, modele](const QModelIndex& courant) {
                    direction_ = direction;
                    db::Dataset* d = modele->Dataset();
                    if (d && d->Active() && courant.isValid() && courant.row() < d->RecordCount())
                        d->SetRecNo(courant.row() + 1);
                    activerControles();
                }));
        connect(btAjouter[direction], &QPushButton::clicked, this, guarded([this, direction] {
                    direction_ = direction;
                    ActionAjouterExecute();
                }));
        // The button sets the side before it runs the action, so it works on its own grid even
        // when the focus is in the other one.
        connect(btModifier[direction], &QPushButton::clicked, this, guarded([this, direction] {
                    direction_ = direction;
                    ActionModifierExecute();
                }));
        connect(btSupprimer[direction], &QPushButton::clicked, this, guarded([this, direction] {
                    direction_ = direction;
                    ActionSupprimerExecute();
                }));
        connect(btVisualiser[direction], &QPushButton::clicked, this, guarded([this, direction] {
                    direction_ = direction;
                    ActionVisualiserExecute();
                }));
        // A double click changes the line where that is allowed and otherwise views it, as in mode
        // 2. The actions are created further down; the handler reaches them through this when it
        // runs, so they exist by then.
        connect(vue, &QTableView::doubleClicked, this, guarded([this, direction] {
                    direction_ = direction;
                    if (ActionModifier->isVisible() && ActionModifier->isEnabled())
                        ActionModifierExecute();
                    else if (ActionVisualiser->isEnabled())
                        ActionVisualiserExecute();
                }));
        // Covers a click on the row that is already current, for which currentRowChanged is not
        // emitted.
        connect(vue, &QTableView::clicked, this, [this, direction] { direction_ = direction; });
    };
    grille(gbEmettrices, DBGridVisuEmet, modeleEmet_, lbTotalEmet, QStringLiteral("Lignes émettrices"), 0);
    grille(gbReceptrices, DBGridVisuRecept, modeleRecept_, lbTotalRecept, QStringLiteral("Lignes réceptrices"), 1);

    ActionAjouter = new QAction(QStringLiteral("&Ajouter..."), this);
    ActionAjouter->setShortcut(Qt::Key_Insert);
    ActionModifier = new QAction(QStringLiteral("&Modifier..."), this);
    ActionSupprimer = new QAction(QStringLiteral("&Supprimer"), this);
    ActionSupprimer->setShortcut(Qt::Key_Delete);
    ActionVisualiser = new QAction(QStringLiteral("&Visualiser..."), this);
    ActionActualiser = new QAction(QStringLiteral("&Actualiser"), this);
    ActionActualiser->setShortcut(Qt::Key_F5);
    // Both grids share the same action objects, which therefore take their side from direction_.
    // Their shortcuts have Qt's default window scope and also fire while the focus is outside the
    // grids, which is why eventFilter disables the deletion in the reference field.
    for (QTableView* v : {DBGridVisuEmet, DBGridVisuRecept})
        v->addActions({ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionActualiser});
    connect(ActionAjouter, &QAction::triggered, this, guarded([this] { ActionAjouterExecute(); }));
    connect(ActionModifier, &QAction::triggered, this, guarded([this] { ActionModifierExecute(); }));
    connect(ActionSupprimer, &QAction::triggered, this, guarded([this] { ActionSupprimerExecute(); }));
    connect(ActionVisualiser, &QAction::triggered, this, guarded([this] { ActionVisualiserExecute(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { rafraichirLignes(); }));

    btOK = BoutonGere<TBoutonOK>(this);  // btOKClick closes once the operation is checked
    btOK->setObjectName(QStringLiteral("btOK"));
    auto* annuler = mode == 2 ? static_cast<QPushButton*>(new TBoutonFermer(this)) : new TBoutonAnnuler(this);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(btOK);
    boutons->addWidget(annuler);
    auto* aide = new TBoutonAide(this);
    aide->setObjectName(QStringLiteral("btHelp"));
    boutons->addWidget(aide);
    const int contexteAide = session.Nature() == 0 ? 211 : historique ? 2511 : 251;
    connect(aide, &QPushButton::clicked, this, [contexteAide] { ShowHelpContext(contexteAide); });
    auto* tout = new QVBoxLayout(this);
    tout->addLayout(haut);
    tout->addWidget(gbEmettrices);
    tout->addWidget(gbReceptrices);
    tout->addLayout(boutons);
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(annuler, &QPushButton::clicked, this, guarded([this] { reject(); }));

    chargerCodes();
    // A reference to the session's model: its operation record must already be the one to show
    // when the mode is not 0.
    TDBMSaisie& m = session.Modele();
    if (mode == 0) {
        setWindowTitle(ordonnateur ? QStringLiteral("Création d'une opération de décision de l'ordonnateur")
                                   : QStringLiteral("Création d'une opération DBM"));
        // With nature 0 the first code is imposed and the combo locked. Otherwise the index is set
        // to -1, because Qt selects the first item added to an empty combo and the user would
        // start with a code nobody chose.
        if (ordonnateur && cbCodeOp->count() > 0) {
            cbCodeOp->setCurrentIndex(0);
            cbCodeOp->setEnabled(false);
        } else {
            cbCodeOp->setCurrentIndex(-1);
        }
    } else {
        // A stored number of -1 is shown as an empty field.
        edNumero->setText(m.GetNumeroOperation() == QLatin1String("-1") ? QString() : m.GetNumeroOperation());
        edReference->setText(m.tqOperations.FieldByName("REFERENCE").AsString());
        operation_.Reference = edReference->text();
        // The code, side and office flag of an existing operation are shown but locked, in mode 1
        // as well as in mode 2; the reference stays editable in mode 1.
        const int code = m.tqOperations.FieldByName("CODE_OPERATION_ID").AsInteger();
        for (int i = 0; i < static_cast<int>(codes_.size()); ++i)
            if (codes_[static_cast<std::size_t>(i)].CodeOperationID == code) cbCodeOp->setCurrentIndex(i);
        cbCodeOp->setEnabled(false);
        const bool recettes = m.tqOperations.FieldByName("RECETTE_DEPENSE").AsString() == QLatin1String("R");
        rbRecettes->setChecked(recettes);
        rbDepenses->setChecked(!recettes);
        rbDepenses->setEnabled(false);
        rbRecettes->setEnabled(false);
        // Every value other than "N" counts as ticked, an empty one included.
        const bool io = m.tqOperations.FieldByName("IO").AsString() != QLatin1String("N");
        cbInscriptionOffice->setChecked(io);
        cbInscriptionOffice->setEnabled(false);
        if (mode == 1)
            setWindowTitle(ordonnateur ? QStringLiteral("Modification d'une opération de décision de l'ordonnateur")
                           : io        ? QStringLiteral("Modification d'une opération d'inscription d'office")
                                       : QStringLiteral("Modification d'une opération DBM"));
        else
            setWindowTitle((ordonnateur ? QStringLiteral("Visualisation d'une décision de l'ordonnateur")
                            : io        ? QStringLiteral("Visualisation d'une opération d'inscription d'office")
                                        : QStringLiteral("Visualisation d'une opération dbm")) +
                           (historique_ ? QStringLiteral(" (historique)") : QString()));
        if (mode == 2) {
            edReference->setEnabled(false);
            btOK->hide();
        }
    }
    // Called directly because the index signal is not connected yet. The radio buttons are already
    // set, so the side passed to SetChoix is the stored one.
    cbCodeOpChange();
    connect(cbCodeOp, &QComboBox::currentIndexChanged, this, guarded([this] { cbCodeOpChange(); }));
    connect(cbCodeOp->lineEdit(), &QLineEdit::textEdited, this, guarded([this](const QString& t) { cbCodeOpTexte(t); }));
    texteCode_ = cbCodeOp->currentText();
    // The two radio buttons exclude each other, so the signal of one is enough to see both
    // changes. The lists are shown again because their columns depend on the choice.
    connect(rbRecettes, &QRadioButton::toggled, this, guarded([this] {
                operation_.SetChoix(rbRecettes->isChecked() ? 2 : 1);
                rafraichirLignes();
            }));
    connect(edReference, &QLineEdit::textChanged, this, [this](const QString& t) { operation_.Reference = t; });
    edReference->installEventFilter(this);
    // The models must have their datasets before rafraichirLignes, since presenter stops at a
    // model without one.
    modeleEmet_->SetDataset(&m.tqEmettrices);
    modeleRecept_->SetDataset(&m.tqReceptrices);
    rafraichirLignes();
}

// The lists belong to the session's model, not to the dialog. The table models are Qt children and
// still exist here, as children are destroyed after this body, so they can be detached first.
TfrmDetailDBM::~TfrmDetailDBM() {
    modeleEmet_->SetDataset(nullptr);
    modeleRecept_->SetDataset(nullptr);
}

// Fills codes_ and the combo in the same order, so that index i means the same code in both.
// Called once, from the constructor: adding items again would break that match.
void TfrmDetailDBM::chargerCodes() {
    codes_ = ChargerCodes(session_.Main().MyConnection(), session_.Session().etablissementId,
                          session_.Session().typeStructure, session_.Nature(), historique_);
    for (const auto& c : codes_)
        cbCodeOp->addItem(session_.Nature() == 0 ? c.Libelle : c.Texte());
}

// Passes operation_ a pointer into codes_, which stays valid because the vector is not refilled
// after construction; index -1 gives a null code. The choice is 0 unless the code's RecetteDepense
// is 'O', in which case it is 2 for Recettes and 1 for Dépenses.
void TfrmDetailDBM::cbCodeOpChange() {
    const int i = cbCodeOp->currentIndex();
    operation_.SetCode(i >= 0 ? &codes_[static_cast<std::size_t>(i)] : nullptr);
    operation_.SetChoix(operation_.Code() && operation_.Code()->RecetteDepense == QLatin1Char('O')
                            ? (rbRecettes->isChecked() ? 2 : 1)
                            : 0);
    activerControles();
}

namespace {
// The most characters of a code the user types; the completed item may be longer.
constexpr int kLongueurCode = 4;
}  // namespace

// Runs on typing, not on text set by the program, since it is connected to textEdited; its own
// setText calls therefore do not call it again. If "12" is typed and the item found is "12
// Virement", the combo shows the full 11 characters with 9 selected from position 2. Backspace
// then leaves "12", which is shorter and begins the previous text, so it is kept as typed and no
// code is chosen.
void TfrmDetailDBM::cbCodeOpTexte(const QString& texte) {
    QLineEdit* e = cbCodeOp->lineEdit();
    QString tape = texte;
    const int exact = cbCodeOp->findText(tape, Qt::MatchExactly);
    // A deletion is not completed again, or the user could never shorten what was completed.
    const bool efface = tape.size() < texteCode_.size() && texteCode_.startsWith(tape, Qt::CaseInsensitive);
    if (exact < 0) {
        // Text that is not an exact item is cut to four characters before the search: "12345" is
        // looked up as "1234". A Backspace at the end of a completed item thus leaves its first
        // four characters.
        if (tape.size() > kLongueurCode) {
            tape = tape.left(kLongueurCode);
            e->setText(tape);
        }
        const int i = efface ? -1 : ChercherDansCombo(cbCodeOp, tape);
        if (i >= 0) {
            const QString item = cbCodeOp->itemText(i);
            // A change of index reaches cbCodeOpChange through its signal, so the new code is
            // applied before the text is set and the completed part selected.
            cbCodeOp->setCurrentIndex(i);
            e->setText(item);
            e->setSelection(static_cast<int>(tape.size()), static_cast<int>(item.size() - tape.size()));
        } else if (cbCodeOp->currentIndex() >= 0) {
            // What is typed no longer names the chosen code.
            const bool bloque = cbCodeOp->blockSignals(true);
            // Setting the index to -1 also clears the edit field. With the signal blocked, the
            // typed text is put back first and the change of code is then handled once, by the
            // direct call below.
            cbCodeOp->setCurrentIndex(-1);
            cbCodeOp->blockSignals(bloque);
            e->setText(tape);
            cbCodeOpChange();
        }
    } else if (cbCodeOp->currentIndex() < 0) {
        cbCodeOp->setCurrentIndex(exact);
    }
    // Keeps the text with its completion, since the next key is compared with what the user then
    // sees.
    texteCode_ = e->text();
    activerControles();
}

// Makes the index agree with the text on leaving the combo. Partial text gives -1, which drops a
// code still selected and reaches cbCodeOpChange through the signal; when both are already -1, the
// index and the typed text stay as they are.
void TfrmDetailDBM::cbCodeOpExit() {
    const int exact = cbCodeOp->findText(cbCodeOp->currentText(), Qt::MatchExactly);
    if (exact != cbCodeOp->currentIndex()) cbCodeOp->setCurrentIndex(exact);
    texteCode_ = cbCodeOp->currentText();
    activerControles();
}

// Watches focus and mouse events to keep direction_ and grilleFocus_ up to date, then passes each
// event on to QDialog. The grid pointers start as null and are tested, because the combo's filter
// is installed before the grids exist.
bool TfrmDetailDBM::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == cbCodeOp && evenement->type() == QEvent::FocusOut) RunGuarded([this] { cbCodeOpExit(); });
    const QEvent::Type t = evenement->type();
    // In the reference no line is deleted: its Delete key edits the text; a grid gives it back.
    if (objet == edReference && t == QEvent::FocusIn) {
        ActionSupprimer->setEnabled(false);
        for (QPushButton* b : btSupprimer) b->setEnabled(false);
    }
    if (t == QEvent::FocusIn || t == QEvent::MouseButtonPress || t == QEvent::ContextMenu)
        for (int d = 0; d < 2; ++d)
            if (grille(d) && (objet == grille(d) || objet == grille(d)->viewport())) {
                // A click or a context menu changes the side alone; gaining the focus also records
                // the grid and recomputes the actions.
                direction_ = d;
                if (t == QEvent::FocusIn) {
                    grilleFocus_ = d;
                    RunGuarded([this] { activerControles(); });
                }
            }
    // A pop-up menu takes the focus with its own reason and is ignored here; otherwise its line
    // actions would be disabled just as the menu opens. Only the grid recorded in grilleFocus_ can
    // clear it, so a late event from the other grid does no harm.
    if (t == QEvent::FocusOut && static_cast<QFocusEvent*>(evenement)->reason() != Qt::PopupFocusReason)
        for (int d = 0; d < 2; ++d)
            if (grille(d) && objet == grille(d) && grilleFocus_ == d) {
                grilleFocus_ = -1;
                RunGuarded([this] { activerControles(); });
            }
    return QDialog::eventFilter(objet, evenement);
}

// Shows one list again after it was read: it resets the model, applies the captions and widths for
// the current choice, hides the fields not asked for, and restores the highlighted row.
void TfrmDetailDBM::presenter(QTableView* grille, DatasetTableModel* modele, int direction) {
    // The reset loses the grid's current row: it is put back on the list's, so that what the user
    // sees highlighted is the line an action works on.
    const int garde = direction_;
    // The row handler writes direction_, so the side is saved and put back around the reset.
    modele->Reset();
    direction_ = garde;
    const auto colonnes = session_.Modele().ColonnesLignes(direction == 0 ? session_.Modele().tqEmettrices
                                                                          : session_.Modele().tqReceptrices,
                                                           operation_.LettreChoix(), direction);
    db::Dataset* d = modele->Dataset();
    if (!d || !d->Active()) return;
    int premiere = -1;
    for (int c = 0; c < d->FieldCount(); ++c) {
        bool visible = false;
        for (const auto& col : colonnes)
            if (col.champ == d->Fields(c).FieldName()) {
                visible = true;
                modele->SetColumnTitle(c, col.libelle);
                // Widths are given in average characters: with a 7-pixel average, a width of 10
                // makes a 70-pixel column.
                grille->horizontalHeader()->resizeSection(c, grille->fontMetrics().averageCharWidth() * col.largeur);
            }
        grille->horizontalHeader()->setSectionHidden(c, !visible);
        if (visible && premiere < 0) premiere = c;
    }
    if (!d->IsEmpty() && premiere >= 0) {
        // Signals are blocked because the row handler would otherwise make this grid the current
        // side. Record 3 becomes row 2, and the index uses the first visible column because the
        // leading ones may be hidden.
        const bool bloque = grille->selectionModel()->blockSignals(true);
        grille->setCurrentIndex(modele->index(d->RecNo() - 1, premiere));
        grille->selectionModel()->blockSignals(bloque);
    }
}

// Moves the list when its record differs from the highlighted row. A closed or empty list comes
// back unchanged, so callers must test Active() and IsEmpty() before reading a field.
db::Query& TfrmDetailDBM::ligneCourante(int direction) {
    db::Query& liste = direction == 0 ? session_.Modele().tqEmettrices : session_.Modele().tqReceptrices;
    const QModelIndex i = grille(direction)->currentIndex();
    if (liste.Active() && i.isValid() && i.row() < liste.RecordCount() && liste.RecNo() != i.row() + 1)
        liste.SetRecNo(i.row() + 1);
    return liste;
}

// An operation id of -1 means there is nothing to read yet: the query and the totals are skipped
// and a default Currency is shown. The controls come last, since they depend on the rows just
// read.
void TfrmDetailDBM::rafraichirLignes() {
    if (operation_.OperationId() != -1) operation_.RafraichirLignes();
    presenter(DBGridVisuEmet, modeleEmet_, 0);
    presenter(DBGridVisuRecept, modeleRecept_, 1);
    const std::int64_t op = operation_.OperationId();
    lbTotalEmet->setText(QStringLiteral("Total lignes émettrices : ") +
                         MontantToStr(op == -1 ? Currency() : session_.Modele().TotalEmetteur(op)) + QLatin1Char(' '));
    lbTotalRecept->setText(QStringLiteral("Total lignes réceptrices: ") +
                           MontantToStr(op == -1 ? Currency() : session_.Modele().TotalRecepteur(op)) + QLatin1Char(' '));
    activerControles();
}

// Derives every control's state from scratch, so it can be called after each change and in any
// order. Without a code both sides are shown but their grids are disabled.
void TfrmDetailDBM::activerControles() {
    const TCodeOperation* c = operation_.Code();
    const bool choix = c && c->RecetteDepense == QLatin1Char('O');
    rbDepenses->setVisible(choix);
    rbRecettes->setVisible(choix);
    gbEmettrices->setVisible(!c || c->Emettrice);
    gbReceptrices->setVisible(!c || c->Receptrice);
    DBGridVisuEmet->setEnabled(c != nullptr);
    DBGridVisuRecept->setEnabled(c != nullptr);
    // A code of one side: every action works on that side.
    if (c && c->Emettrice != c->Receptrice) direction_ = c->Emettrice ? 0 : 1;
    btOK->setEnabled(operation_.OKActif());
    const int mode = operation_.Mode();
    // Adding is refused in mode 2, needs a code in mode 0, and is open in mode 1.
    const bool ajout = mode != 2 && (mode != 0 || c);
    ActionAjouter->setEnabled(ajout);
    // The shared actions need a focused grid that stands on a numbered line; -1 stands for no
    // line.
    const bool lignes = operation_.OperationId() != -1 && grilleFocus_ != -1 &&
                        (grilleFocus_ == 0 ? session_.Modele().GetNumeroLigneEmettrice()
                                           : session_.Modele().GetNumeroLigneReceptrice()) != -1;
    ActionModifier->setEnabled(lignes && mode != 2);
    ActionSupprimer->setEnabled(lignes && mode != 2);
    ActionVisualiser->setEnabled(lignes);
    for (int d = 0; d < 2; ++d) {
        const db::Query& liste = d == 0 ? session_.Modele().tqEmettrices : session_.Modele().tqReceptrices;
        // The buttons look at their own list and not at the focus, because clicking one takes the
        // focus away from the grid.
        const bool rangs = c && operation_.OperationId() != -1 && liste.Active() && !liste.IsEmpty();
        btAjouter[d]->setEnabled(ajout && c);
        btAjouter[d]->setVisible(mode != 2);
        btModifier[d]->setEnabled(rangs && mode != 2);
        btModifier[d]->setVisible(mode != 2);
        btSupprimer[d]->setEnabled(rangs && mode != 2);
        btSupprimer[d]->setVisible(mode != 2);
        btVisualiser[d]->setEnabled(rangs);
    }
}

// Copies the office flag and the reference into operation_ before PreparerAjout uses it. If that
// returns false, nothing is locked and the user can still change the fields.
void TfrmDetailDBM::ActionAjouterExecute() {
    if (operation_.Mode() == 2 || !operation_.Code()) return;
    operation_.InscriptionOffice = cbInscriptionOffice->isChecked();
    operation_.Reference = edReference->text();
    if (!operation_.PreparerAjout()) return;
    edNumero->setText(QString::number(operation_.Numero()));
    // From here on the operation has its number, so the code, the flag and the side are frozen.
    // They stay frozen if the line dialog is cancelled; lignesEcrites_ is then left as it was, as
    // no line was written.
    cbCodeOp->setEnabled(false);
    cbInscriptionOffice->setEnabled(false);
    rbDepenses->setEnabled(false);
    rbRecettes->setEnabled(false);
    operation_.RafraichirLignes();
    db::Query& liste = direction_ == 0 ? session_.Modele().tqEmettrices : session_.Modele().tqReceptrices;
    // Built after PreparerAjout and the re-read, so the line starts from the list and operation id
    // as they are now.
    TDBMLigne ligne(liste, operation_.Choix(), direction_, operation_.OperationId());
    if (dialogueLigne_(session_, 0, *operation_.Code(), ligne) == QDialog::Accepted) {
        lignesEcrites_ = true;
        rafraichirLignes();
    } else {
        activerControles();
    }
}

// Opens the highlighted line for change (mode 1) or view (mode 2), after InfoLigne has compared it
// with what other users may have done. A deleted line ends the action; a changed one goes on if
// the user accepts the new values.
void TfrmDetailDBM::ouvrirLigne(int mode) {
    TDBMSaisie& m = session_.Modele();
    db::Query& liste = ligneCourante(direction_);
    if (!liste.Active() || liste.IsEmpty() || !operation_.Code()) return;
    const int numero = liste.FieldByName("NUMERO").AsInteger();
    const EtatLigne etat = m.InfoLigne(liste, operation_.OperationId(), direction_, numero);
    if (etat == EtatLigne::Supprimee) {
        MessageDlgQOR(QStringLiteral("La ligne n°%1 a été supprimée par un autre utilisateur.").arg(numero), mtWarning,
                      mbOKOnly, 0);
        return;
    }
    if (etat == EtatLigne::Modifiee) {
        if (MessageDlgQOR(QStringLiteral("La ligne n°%1 a été modifiée par un autre utilisateur.\r\nVoulez-vous éditer les "
                                         "nouvelles valeurs ?")
                              .arg(numero),
                          mtConfirmation, mbYesNo, 0) != mrYes)
            return;
        // The lists are read again before the line object is built, so that the dialog does not
        // open on the old values.
        rafraichirLignes();
    }
    TDBMLigne ligne(liste, operation_.Choix(), direction_, operation_.OperationId());
    if (dialogueLigne_(session_, mode, *operation_.Code(), ligne) == QDialog::Accepted) {
        // Viewing writes nothing, so it must not cause the question asked by reject().
        if (mode == 1) lignesEcrites_ = true;
        rafraichirLignes();
    }
}

// Asks before deleting and names the line number. SupprimerLigne is given the side and no number,
// so ligneCourante must first put the list on the highlighted row.
void TfrmDetailDBM::ActionSupprimerExecute() {
    if (operation_.Mode() == 2) return;
    db::Query& liste = ligneCourante(direction_);
    if (!liste.Active() || liste.IsEmpty()) return;
    const int numero = liste.FieldByName("NUMERO").AsInteger();
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer la ligne n°%1 de l'opération ?").arg(numero),
                      mtWarning, mbYesNo, 0) != mrYes)
        return;
    operation_.SupprimerLigne(direction_);
    lignesEcrites_ = true;
    rafraichirLignes();
}

// Returning without QDialog::reject() keeps the dialog open. The question depends on written
// lines: a change to the reference alone is dropped without asking.
void TfrmDetailDBM::reject() {
    if (lignesEcrites_ && operation_.Mode() != 2 &&
        MessageDlgQOR(QStringLiteral("Attention, vous allez perdre tout ce que vous venez de saisir.\r\nVoulez-vous vraiment "
                                     "abandonner votre saisie ?"),
                      mtWarning, mbYesNo, 0) != mrYes)
        return;
    QDialog::reject();
}

// When Valider returns false the dialog stays open with the focus in the reference; accept() does
// not go through reject(), so no question is asked.
void TfrmDetailDBM::btOKClick() {
    operation_.Reference = edReference->text();
    if (!operation_.Valider()) {
        edReference->setFocus();
        return;
    }
    accept();
}

// Returns QDialog::Accepted or Rejected, which tells the caller how the entry ended.
int TfrmDetailDBM::ShowCreateModal(TdmSaisieDBM& session, int mode, std::int64_t operationId, bool zeroAccepte,
                                   bool historique) {
    TfrmDetailDBM d(session, mode, operationId, zeroAccepte, historique);
    return d.exec();
}

}  // namespace qor::pilvo::budget_decisions
