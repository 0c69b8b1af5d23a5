/*
 * Runs the modal window in which one entry is entered, changed or shown, with its debit lines in
 * one grid and its credit lines in the other. Preparer binds both grids to queries of the module,
 * so it has to run before the window is shown. The line actions work on the side whose grid has
 * the focus, go through the line window or the module, then reload both sides with ChargerLignes,
 * which ends in ActualiserEtat to decide what is allowed next. Grid row and query record are kept
 * in step, because the actions read the line from the query.
 */
#include "ledrin/ledger/ui/entry_window.h"

#include "framework/ui/main_form.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/ui/entry_line_window.h"
#include "platform/text/formats.h"
#include "framework/ui/standard_buttons.h"

namespace qor::ledrin::ledger {

namespace {

void avertir(const QString& texte) {
    MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
}

constexpr int kAideEcriture = 311;

const QString kOC = QStringLiteral("OC");
const QString kBE = QStringLiteral("BE");

// Both results mean that the line was kept. Ajouter also treats mrYes as a request for another
// line on the same side.
bool resultatGarde(int r) {
    return r == mrOk || r == mrYes;
}

}  // namespace

// Only widgets and connections are made here. The two models have no dataset until Preparer knows
// the mode and the kind of values.
TfrmDetailEcriture::TfrmDetailEcriture(TdmEcritures& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailEcriture"));
    edNumero = new QLineEdit(this);
    edNumero->setEnabled(false);
    lbNumero = new QLabel(QStringLiteral("Numéro :"), this);
    lbNumero->setBuddy(edNumero);

    gbType = new QGroupBox(this);
    rbCourante = new QRadioButton(QStringLiteral("Opération Courante"), gbType);
    rbBilan = new QRadioButton(QStringLiteral("Bilan d'entrée"), gbType);
    rbAutomatique = new QRadioButton(QStringLiteral("Ecriture automatique"), gbType);
    auto* typeLayout = new QHBoxLayout(gbType);
    for (QRadioButton* b : {rbCourante, rbBilan, rbAutomatique}) typeLayout->addWidget(b);

    ActionAjouter = new QAction(QStringLiteral("&Ajouter..."), this);
    ActionAjouter->setShortcut(QKeySequence(Qt::Key_Insert));
    ActionModifier = new QAction(QStringLiteral("&Modifier..."), this);
    ActionSupprimer = new QAction(QStringLiteral("&Supprimer"), this);
    ActionSupprimer->setShortcut(QKeySequence(Qt::Key_Delete));
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer})
        a->setShortcutContext(Qt::WidgetShortcut);
    // Insert adds a line from anywhere in the window (on the debit side unless the credit grid has
    // the focus); Delete stays the grids' own.
    ActionAjouter->setShortcutContext(Qt::WindowShortcut);
    addAction(ActionAjouter);

    // Builds one side and hands its widgets back through the reference parameters, which are the
    // window's own members. The buttons are appended in the order of the action list, and
    // ActualiserEtat relies on it: 0 adds, 1 modifies, 2 deletes.
    const auto grille = [this](QGroupBox*& groupe, QTableView*& vue, DatasetTableModel*& modele,
                               QLineEdit*& total, const QString& titre, QList<QPushButton*>& boutons) {
        groupe = new QGroupBox(titre, this);
        vue = new QTableView(groupe);
        vue->setEditTriggers(QAbstractItemView::NoEditTriggers);
        vue->setSelectionBehavior(QAbstractItemView::SelectRows);
        vue->setSelectionMode(QAbstractItemView::SingleSelection);
        vue->verticalHeader()->hide();
        vue->horizontalHeader()->setStretchLastSection(true);
        vue->setContextMenuPolicy(Qt::ActionsContextMenu);
        vue->addActions({ActionAjouter, ActionModifier, ActionSupprimer});
        vue->installEventFilter(this);
        modele = new DatasetTableModel(vue);
        vue->setModel(modele);
        total = new QLineEdit(groupe);
        total->setReadOnly(true);
        total->setAlignment(Qt::AlignRight);
        total->setBackgroundRole(QPalette::Window);
        // The grid's line buttons, the visible way to the pop-up's actions: each works on its own
        // grid's side.
        auto* ligneTotal = new QHBoxLayout;
        QTableView* cette = vue;
        for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) {
            auto* b = new QPushButton(QString(a->text()).remove(QLatin1Char('&')), groupe);
            // Buttons in a QDialog are auto-default unless told otherwise, so Enter could press a
            // line button instead of the window's default one. Without a focus policy they also
            // leave the focus where it is until the click handler moves it.
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::NoFocus);
            boutons << b;
            ligneTotal->addWidget(b);
            connect(b, &QPushButton::clicked, this, guarded([this, cette, a] {
                        // The three actions are shared by both grids and act on the focused side,
                        // so this button's grid takes the focus first. Their enabled state is then
                        // recomputed for that side before it is tested.
                        cette->setFocus();
                        ActualiserEtat();
                        if (a->isEnabled()) a->trigger();
                    }));
        }
        ligneTotal->addStretch();
        ligneTotal->addWidget(new QLabel(QStringLiteral("Total"), groupe));
        ligneTotal->addWidget(total);
        auto* l = new QVBoxLayout(groupe);
        l->addWidget(vue);
        l->addLayout(ligneTotal);
        connect(vue, &QTableView::doubleClicked, this, guarded([this] {
                    // Modifier is called directly here, not through its action, so the action's
                    // state is tested by hand. Visibility counts too: in view mode the action is
                    // hidden, while ActualiserEtat returns early and leaves its enabled state
                    // alone.
                    if (ActionModifier->isEnabled() && ActionModifier->isVisible()) Modifier();
                }));
    };
    grille(gbDebits, grDebits, dsDebits_, edTotalDebit, QStringLiteral("Débits"), boutonsDebits);
    grille(gbCredits, grCredits, dsCredits_, edTotalCredit, QStringLiteral("Crédits"), boutonsCredits);

    btAppliquer = BoutonGere<TBoutonAppliquer>(this);
    btOK = BoutonGere<TBoutonOK>(this);
    btAnnuler = new TBoutonAnnuler(this);
    btAide = BoutonGere<TBoutonAide>(this);

    auto* haut = new QHBoxLayout;
    haut->addWidget(lbNumero);
    haut->addWidget(edNumero);
    haut->addWidget(gbType, 1);
    auto* grilles = new QHBoxLayout;
    grilles->addWidget(gbDebits);
    grilles->addWidget(gbCredits);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    for (QPushButton* b : {btAppliquer, btOK, btAnnuler, btAide}) boutons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(haut);
    layout->addLayout(grilles, 1);
    layout->addLayout(boutons);
    resize(900, 420);

    connect(ActionAjouter, &QAction::triggered, this, guarded([this] {
                if (ActionAjouter->isEnabled()) Ajouter();
            }));
    connect(ActionModifier, &QAction::triggered, this, guarded([this] {
                if (ActionModifier->isEnabled()) Modifier();
            }));
    connect(ActionSupprimer, &QAction::triggered, this, guarded([this] {
                if (ActionSupprimer->isEnabled()) Supprimer();
            }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { Valider(mrYes); }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { Valider(mrOk); }));
    connect(btAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kAideEcriture); }));
    // clicked comes from the user only, so the setChecked calls in Preparer do not run this
    // handler or move the focus.
    for (QRadioButton* b : {rbCourante, rbBilan, rbAutomatique})
        connect(b, &QRadioButton::clicked, this, guarded([this] {
                    grDebits->setEnabled(true);
                    grCredits->setEnabled(true);
                    grDebits->setFocus();
                    ActualiserEtat();
                }));
    // Connected after the grids have their models, because setModel gives a view a new selection
    // model and a connection to the earlier one would be lost.
    for (QTableView* g : {grDebits, grCredits})
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                guarded([this, g] { synchroniser(g); }));
}

// The queries belong to the module, which the caller keeps after this window. The models are
// detached while they still exist, as Qt deletes them with their views only after this body has
// run.
TfrmDetailEcriture::~TfrmDetailEcriture() {
    dsDebits_->SetDataset(nullptr);
    dsCredits_->SetDataset(nullptr);
}

// The window lives on the stack and exec blocks until done is called or the dialog is rejected.
// The result tells the caller how it ended: mrOk for OK, mrYes for "Appliquer".
int TfrmDetailEcriture::ShowCreateModal(TdmEcritures& dm, const QString& caption, int mode, QChar valeurs) {
    TfrmDetailEcriture w(dm);
    w.setWindowTitle(caption);
    w.Preparer(mode, valeurs);
    return w.exec();
}

db::Query& TfrmDetailEcriture::queryCote(bool credit) const {
    return dm_.QueryLignes(valeurs_, credit);
}

// In view mode the entry is the one current in the list; otherwise it is the one being entered in
// the module. A negative id means that no entry exists yet, which Ajouter and ChargerLignes both
// test.
std::int64_t TfrmDetailEcriture::EcritureId() const {
    if (mode_ == TdmEcritures::Visualisation) return dm_.GetEcritureCourante();
    return dm_.EcritureSaisie();
}

QString TfrmDetailEcriture::OrigineChoisie() const {
    if (rbCourante->isChecked()) return kOC;
    if (rbBilan->isChecked()) return kBE;
    // Returns the code read from the list by Preparer, so an automatic entry keeps its own origin
    // through a modification.
    if (rbAutomatique->isChecked()) return origineAutomatique_;
    return QString();
}

void TfrmDetailEcriture::Preparer(int mode, QChar valeurs) {
    // Mode and values are stored before anything else: queryCote picks its query from valeurs_,
    // and EcritureId depends on mode_.
    mode_ = mode;
    valeurs_ = valeurs;
    for (auto [modele, credit] : {std::pair{dsDebits_, false}, std::pair{dsCredits_, true}}) {
        modele->SetDataset(&queryCote(credit));
        const auto colonnes = TdmEcritures::ColonnesLignes();
        for (int i = 0; i < static_cast<int>(colonnes.size()); ++i)
            modele->SetColumnTitle(i, colonnes[i].titre);
    }
    db::Dataset& liste = dm_.QueryEcritures();
    const bool ligneCourante = liste.Active() && !liste.IsEmpty();
    // The origin is trimmed so that a value padded with blanks still equals the two-letter codes
    // compared below.
    const QString origineListe =
        ligneCourante ? liste.FieldByName(QStringLiteral("ORIGINE")).AsString().trimmed() : QString();

    const bool creation = mode == TdmEcritures::Creation;
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer})
        a->setVisible(mode != TdmEcritures::Visualisation);
    for (QPushButton* b : boutonsDebits + boutonsCredits) b->setVisible(mode != TdmEcritures::Visualisation);
    // A new entry starts with the type of the list's current row, 'BE' giving the opening balance
    // and everything else, an empty list included, the current operation. The automatic type is
    // not offered, and there is no number to show yet.
    if (creation) {
        btAppliquer->show();
        btAppliquer->setDefault(true);
        rbAutomatique->hide();
        edNumero->hide();
        lbNumero->hide();
        (origineListe == kBE ? rbBilan : rbCourante)->setChecked(true);
    } else {
        gbType->setEnabled(false);
        btAppliquer->hide();
        btOK->setDefault(true);
        if (ligneCourante)
            edNumero->setText(liste.FieldByName(QStringLiteral("NUMERO_BROUILLARD")).AsString());
        if (origineListe == kOC)
            rbCourante->setChecked(true);
        else if (origineListe == kBE)
            rbBilan->setChecked(true);
        else {
            // Whatever is neither 'OC' nor 'BE' lands here, an empty origin included, and is kept
            // as it was read.
            rbAutomatique->setChecked(true);
            origineAutomatique_ = origineListe;
        }
        if (mode == TdmEcritures::Visualisation) {
            grDebits->setEnabled(false);
            grCredits->setEnabled(false);
            btOK->hide();
            btAnnuler->setText(QStringLiteral("Fermer"));
            btAnnuler->setDefault(true);
        }
    }
    ChargerLignes(false);
    ChargerLignes(true);
}

// focusWidget gives the child of this window that last took the focus, even while another window
// is active. Anything other than the credit grid counts as debit, so an action started from a
// radio button or from OK works on the debit side.
QTableView* TfrmDetailEcriture::grilleActive() const {
    QWidget* f = focusWidget();
    if (f == grCredits) return grCredits;
    return grDebits;
}

// Reloads one side: count and total first, then the lines, then the row to select. Without an
// entry the count is 0 and the total stays at its default. Callers load both sides one after the
// other, so the state computed at the end of the second load rests on fresh figures for both.
void TfrmDetailEcriture::ChargerLignes(bool credit) {
    Cote& c = cote(credit);
    const std::int64_t id = EcritureId();
    c.nombre = 0;
    c.total = id >= 0 ? dm_.TotaliserCote(id, credit, c.nombre) : Currency();
    (credit ? edTotalCredit : edTotalDebit)->setText(formatAmount(c.total, NbDecimales).trimmed());
    db::Query& q = queryCote(credit);
    dm_.OuvrirLignes(q, id);
    // Looks for the remembered line by its id, since positions shift when lines are added or
    // deleted. If the line is gone, the first one is taken.
    if (c.ligneMemorisee >= 0) {
        for (q.First(); !q.Eof() && TdmEcritures::GetIdLigne(q) != c.ligneMemorisee; q.Next()) {
        }
        if (q.Eof()) q.First();
    }
    DatasetTableModel* modele = credit ? dsCredits_ : dsDebits_;
    QTableView* vue = credit ? grCredits : grDebits;
    // RecNo counts from 1 and grid rows from 0, so record 3 is row 2; an empty side gives -1 and
    // selects nothing.
    const int ligne = q.IsEmpty() ? -1 : q.RecNo() - 1;
    {
        // While the model is reset and the row chosen again, synchroniser must not run, or it
        // would move the query away from the record just found. The block ends with these braces,
        // before the state is recomputed.
        const QSignalBlocker bloque(vue->selectionModel());
        modele->Reset();
        const auto colonnes = TdmEcritures::ColonnesLignes();
        for (int i = 0; i < static_cast<int>(colonnes.size()); ++i)
            vue->setColumnHidden(i, !colonnes[i].visible);
        // Every column shows its whole title and values; the reference takes the rest.
        vue->resizeColumnsToContents();
        if (ligne >= 0) vue->setCurrentIndex(modele->index(ligne, 2));
    }
    ActualiserEtat();
}

// Moves the query to the record of the grid's current row, row 2 becoming record 3. Modifier and
// Supprimer take the line's id from the query, so without this they would act on another line than
// the one highlighted. The range test covers a grid without a current row.
void TfrmDetailEcriture::synchroniser(QTableView* grille) {
    db::Query& q = queryCote(grille == grCredits);
    const int ligne = grille->currentIndex().row();
    if (q.Active() && ligne >= 0 && ligne < q.RecordCount()) q.SetRecNo(ligne + 1);
    ActualiserEtat();
}

void TfrmDetailEcriture::ActualiserEtat() {
    // View mode leaves here at once; the code below would enable the grids that Preparer has
    // disabled.
    if (mode_ == TdmEcritures::Visualisation) return;
    const int nD = debit_.nombre, nC = credit_.nombre;
    const bool bilan = rbBilan->isChecked();
    const bool ordinaire = rbCourante->isChecked() || rbAutomatique->isChecked();
    const bool type = bilan || ordinaire;
    // Totals must be equal and the line counts must fit the type. An ordinary entry needs a single
    // line on at least one side: 1 debit against 3 credits passes, 2 against 2 does not. An
    // opening balance accepts 2 against 2. With no lines at all the totals are equal, but the
    // counts refuse it.
    const bool equilibre =
        debit_.total == credit_.total &&
        ((bilan && nD != 0 && nC != 0) || (ordinaire && ((nD == 1 && nC != 0) || (nD != 0 && nC == 1))));
    btOK->setEnabled(equilibre);
    btAppliquer->setEnabled(equilibre);
    // The type can change only while the entry has no line. A modification never unlocks it,
    // Preparer having disabled the group.
    if (mode_ != TdmEcritures::Modification) gbType->setEnabled(nD + nC == 0);
    if (type) {
        grDebits->setEnabled(true);
        grCredits->setEnabled(true);
    }
    const auto etat = [&](bool credit) {
        // An ordinary entry always accepts another line. An opening balance accepts its first one,
        // and after that only while the current line of the side has a null FONCTION_ID, which is
        // also its condition for modifying or deleting.
        bool ajouter = ordinaire || (bilan && nD + nC == 0);
        db::Query& q = queryCote(credit);
        bool modifier = q.Active() && !q.IsEmpty();
        if (modifier && bilan) modifier = q.FieldByName(QStringLiteral("FONCTION_ID")).IsNull();
        if (!ajouter && modifier && bilan) ajouter = true;
        return std::pair{ajouter, modifier};
    };
    const auto [ajouter, modifier] = etat(creditActif());
    ActionAjouter->setEnabled(ajouter);
    ActionModifier->setEnabled(modifier);
    ActionSupprimer->setEnabled(modifier);
    // Each grid's buttons say what their side allows, whichever grid has the focus.
    for (bool credit : {false, true}) {
        const auto [a, m] = etat(credit);
        const QList<QPushButton*>& b = credit ? boutonsCredits : boutonsDebits;
        b[0]->setEnabled(a);
        b[1]->setEnabled(m);
        b[2]->setEnabled(m);
    }
}

// Called before a line action starts and again after the line window closes, because the
// transaction can be lost while that window is open. When it returns true the dialog is already
// done, so the caller must return without touching the entry.
bool TfrmDetailEcriture::fermerSiInterrompue() {
    if (mode_ == TdmEcritures::Visualisation || !dm_.SaisieInterrompue()) return false;
    avertir(msg::SaisieInterrompue);
    done(mrCancel);
    return true;
}

void TfrmDetailEcriture::Ajouter() {
    if (fermerSiInterrompue()) return;
    const bool credit = creditActif();
    // The entry is created with its first line, not when the window opens. The origin used is
    // remembered because the type can still be changed while there are no lines, and Valider
    // passes both origins to the module.
    if (EcritureId() < 0) {
        origineCreation_ = OrigineChoisie();
        try {
            dm_.CreerEcritureBrouillard(valeurs_, origineCreation_);
        } catch (const ECreationEcritureImpossible& e) {
            avertir(e.Message());
            return;
        } catch (const EValidationEnCours& e) {
            avertir(e.Message());
            return;
        }
    }
    TLigneEcritureContexte ctx;
    ctx.mode = 0;
    ctx.nombreDebits = debit_.nombre;
    ctx.nombreCredits = credit_.nombre;
    ctx.montantPropose = dm_.MontantPropose(credit);
    ctx.valeurs = valeurs_;
    ctx.bilanEntree = BilanEntree();
    ctx.credit = credit;
    ctx.ecritureId = EcritureId();
    const QString caption = QStringLiteral("Ajout d'une nouvelle ligne d'écriture") +
                            (credit ? QStringLiteral(" en crédit") : QStringLiteral(" en débit"));
    const int r = TfrmDetailLigneEcriture::ShowCreateModal(dm_, caption, ctx);
    if (fermerSiInterrompue()) return;
    // The new line becomes the remembered one, so the reload below selects it.
    if (resultatGarde(r)) cote(credit).ligneMemorisee = dm_.DerniereLigneId;
    ChargerLignes(false);
    ChargerLignes(true);
    // The same side gets the focus back before the next round, because Ajouter chooses its side
    // from the focus. Each mrYes nests one more call, until the line window returns something else
    // or a check stops it.
    if (r == mrYes) {
        (credit ? grCredits : grDebits)->setFocus();
        Ajouter();
    }
}

void TfrmDetailEcriture::Modifier() {
    if (fermerSiInterrompue()) return;
    const bool credit = creditActif();
    // Remembered before the line window opens, so that the reload returns to the same line. For an
    // opening balance the position on the other side is remembered as well.
    cote(credit).ligneMemorisee = TdmEcritures::GetIdLigne(queryCote(credit));
    if (BilanEntree()) cote(!credit).ligneMemorisee = TdmEcritures::GetIdLigne(queryCote(!credit));
    TLigneEcritureContexte ctx;
    ctx.mode = 1;
    ctx.nombreDebits = debit_.nombre;
    ctx.nombreCredits = credit_.nombre;
    ctx.valeurs = valeurs_;
    ctx.bilanEntree = BilanEntree();
    ctx.credit = credit;
    ctx.ecritureId = EcritureId();
    const QString caption = QStringLiteral("Modification d'une ligne d'écriture") +
                            (credit ? QStringLiteral(" en crédit") : QStringLiteral(" en débit"));
    const int r = TfrmDetailLigneEcriture::ShowCreateModal(dm_, caption, ctx);
    if (fermerSiInterrompue()) return;
    if (resultatGarde(r)) {
        ChargerLignes(false);
        ChargerLignes(true);
    }
}

void TfrmDetailEcriture::Supprimer() {
    if (fermerSiInterrompue()) return;
    const bool credit = creditActif();
    db::Query& q = queryCote(credit);
    if (!q.Active() || q.IsEmpty()) return;
    const QString question = QStringLiteral("Etes-vous sûr de vouloir supprimer la ligne n°") +
                             q.FieldByName(QStringLiteral("NUMERO_LIGNE")).AsString() + QStringLiteral(" ?");
    if (MessageDlgQOR(question, mtWarning, mbYesNo, 0) != mrYes) return;
    // Both ids are read before the deletion, while the query still stands on the line. The
    // preceding line is the one to select afterwards.
    const std::int64_t ligne = TdmEcritures::GetIdLigne(q);
    const std::int64_t precedente = TdmEcritures::GetIdPrecedent(q);
    if (!credit || BilanEntree()) cote(!credit).ligneMemorisee = TdmEcritures::GetIdLigne(queryCote(!credit));
    try {
        dm_.SupprimerLigneSaisie(ligne, BilanEntree(), valeurs_);
    } catch (const ESaisieInterrompue& e) {
        avertir(e.Message());
        done(mrCancel);
        return;
    } catch (const ESaisieInvalide& e) {
        avertir(e.Message());
        return;
    } catch (const std::exception& e) {
        // Only a refusal recognised by EstRefusCumul becomes a warning here. Any other exception
        // is rethrown with its type intact for the guarded handler that ran the action.
        if (!EstRefusCumul(e)) throw;
        avertir(msg::CumulSuppression);
        return;
    }
    cote(credit).ligneMemorisee = precedente;
    ChargerLignes(false);
    ChargerLignes(true);
}

void TfrmDetailEcriture::Valider(int resultat) {
    if (fermerSiInterrompue()) return;
    try {
        // The module has the last word, even though the button was enabled by the same kind of
        // test. It reports by exception: an interrupted entry closes the window as cancelled,
        // while the other two warn and leave it open for correction.
        dm_.ControlerSaisie(static_cast<TdmEcritures::Mode>(mode_), OrigineChoisie(), origineCreation_);
    } catch (const ESaisieInterrompue& e) {
        avertir(e.Message());
        done(mrCancel);
        return;
    } catch (const EContrepartieMultipleDAO& e) {
        avertir(e.Message());
        return;
    } catch (const EEcritureDesequilibree& e) {
        avertir(e.Message());
        return;
    }
    done(resultat);
}

bool TfrmDetailEcriture::eventFilter(QObject* watched, QEvent* event) {
    // The actions depend on the focused side, so they are recomputed when a grid gains the focus.
    // The guard keeps an exception from passing through Qt's event delivery, and the event still
    // goes on to the grid.
    if (event->type() == QEvent::FocusIn && (watched == grDebits || watched == grCredits))
        RunGuarded([this] { ActualiserEtat(); });
    return QDialog::eventFilter(watched, event);
}

void TfrmDetailEcriture::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (TMainForm* principale = TMainForm::Instance(); principale && principale->isVisible()) {
        const QRect g = principale->frameGeometry();
        // Placed 5 pixels inside the main window's left edge and centred on its height: with a top
        // of 100, a height of 800 and 420 for this window, the top becomes 100 + 190 = 290.
        move(g.left() + 5, g.top() + (g.height() - height()) / 2);
    }
}

}  // namespace qor::ledrin::ledger
