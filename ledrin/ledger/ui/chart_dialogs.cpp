/*
 * Runs three modal dialogs on the chart of accounts: the subdivisions of the list's current
 * account, one subdivision line, and the liaison account given to one or several accounts. The
 * subdivision dialog and the assignment dialog load through the data module, work on their own
 * copies and write when OK is clicked. The line dialog stores nothing itself: it checks the entry
 * and hands the line back to the subdivision dialog. A refused save shows a message and leaves the
 * dialog open with what was entered.
 */
#include "ledrin/ledger/ui/chart_dialogs.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"

namespace qor::ledrin::ledger {

namespace {

// Shown by both saving dialogs on EDBMAJDeadLock. They then disable OK, so that the user can only
// cancel, as the text asks.
const QString kModifieAutreSaisie = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
    "sauvegardées. Veuillez annuler votre saisie et rafraîchir votre affichage.");

void avertir(const QString& texte) {
    MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
}

// Without a main data module the line is dropped silently, so an error handler can call this at
// any time.
void journal(const QString& texte, const QString& tag) {
    if (TdmMain* dm = dmMain()) dm->Log('I', texte, tag);
}

// Trims the end only: "  411  " becomes "  411".
QString rtrim(QString s) {
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

// OK (its dialog connects it), Annuler, and Aide that opens the dialog's help page.
QHBoxLayout* boutonsOkAnnuler(QDialog* d, QPushButton*& ok, int pageAide) {
    // The button is returned through the reference because the dialogs keep it to connect it and
    // to disable it later.
    ok = BoutonGere<TBoutonOK>(d);
    QPushButton* annuler = new TBoutonAnnuler(d);
    QPushButton* aide = BoutonGere<TBoutonAide>(d);
    aide->setObjectName(QStringLiteral("btAide"));
    // The page number is captured by value, since the click comes long after this function has
    // returned.
    QObject::connect(aide, &QPushButton::clicked, d, guarded([pageAide] { ShowHelpContext(pageAide); }));
    // Created without a parent: the caller must add it to its own layout, which then owns it.
    auto* l = new QHBoxLayout;
    l->addStretch();
    for (QPushButton* b : {ok, annuler, aide}) l->addWidget(b);
    return l;
}

}  // namespace

// ---- subdivisions ---------------------------------------------------------------------------------

TfrmDetailSubdivisionCompte::TfrmDetailSubdivisionCompte(TdmPlanComptable& dm, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailSubdivisionCompte"));
    setWindowTitle(QStringLiteral("Subdivision de compte"));
    edNumeroPere = new QLineEdit(this);
    edNumeroPere->setMaxLength(10);
    edNumeroPere->setEnabled(false);
    edLibellePere = new QLineEdit(this);
    edLibellePere->setMaxLength(30);
    edLibellePere->setEnabled(false);
    // Starts with one blank row, and afficher keeps at least one. A row on screen therefore does
    // not prove that a subdivision exists; the handlers test lignes_ instead.
    sgSubdivisions = new QTableWidget(1, 2, this);
    sgSubdivisions->setHorizontalHeaderLabels({QStringLiteral("N° compte"), QStringLiteral("Libellé")});
    sgSubdivisions->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells can't be typed in: changes go through the line dialog and lignes_, from which the grid
    // is redrawn.
    sgSubdivisions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgSubdivisions->verticalHeader()->hide();
    sgSubdivisions->horizontalHeader()->setStretchLastSection(true);
    ActionAjouter = new QAction(QStringLiteral("Ajouter une subdivision"), this);
    ActionAjouter->setShortcut(QKeySequence(Qt::Key_Insert));
    ActionModifier = new QAction(QStringLiteral("Modifier la subdivision"), this);
    ActionSupprimer = new QAction(QStringLiteral("Supprimer la subdivision"), this);
    ActionSupprimer->setShortcut(QKeySequence(Qt::Key_Delete));
    // Held by the grid, Ins and Del work while it has the focus; its pop-up offers the three, the
    // modification (what a double click does) as default item.
    sgSubdivisions->addActions({ActionAjouter, ActionModifier, ActionSupprimer});
    auto* popup = new QMenu(this);
    popup->addActions({ActionAjouter, ActionModifier, ActionSupprimer});
    popup->setDefaultAction(ActionModifier);
    sgSubdivisions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgSubdivisions, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& at) {
        // The position comes in the coordinates of the viewport, not of the table; mapped from the
        // table, the menu would be off by the height of the header.
        popup->popup(sgSubdivisions->viewport()->mapToGlobal(at));
    });
    connect(ActionAjouter, &QAction::triggered, this, guarded([this] { AjouterLigne(); }));
    connect(ActionModifier, &QAction::triggered, this, guarded([this] { ModifierLigne(); }));
    connect(ActionSupprimer, &QAction::triggered, this, guarded([this] { SupprimerLigne(); }));
    connect(sgSubdivisions, &QTableWidget::cellDoubleClicked, this, guarded([this] { ModifierLigne(); }));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Compte"), edNumeroPere);
    form->addRow(QStringLiteral("Libellé"), edLibellePere);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(sgSubdivisions);
    l->addLayout(boutonsOkAnnuler(this, btOK, 111));
    btAnnuler = nullptr;
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
}

// A failed load gives mrCancel without showing anything, the same result as a cancelled dialog.
int TfrmDetailSubdivisionCompte::ShowCreateModal(TdmPlanComptable& dm) {
    TfrmDetailSubdivisionCompte w(dm);
    if (!w.Charger()) return mrCancel;
    return w.exec();
}

// The father's number and label come from the current row of the list's query, so the list must
// stand on the account to subdivide. Its reference is kept in referenceId_ and reused on saving,
// rather than being read again from the list at that time.
bool TfrmDetailSubdivisionCompte::Charger() {
    try {
        TdmPlanComptable& dm = dm_;
        db::Query& q = dm.tqGrilleVisu();
        edNumeroPere->setText(rtrim(q.FieldByName(QStringLiteral("NUMERO_PERE")).AsString()));
        edLibellePere->setText(rtrim(q.FieldByName(QStringLiteral("LIBELLE_PERE")).AsString()));
        referenceId_ = dm.GetIdReferenceCourant();
        lignes_ = dm.ChargerSubdivisions(referenceId_);
        afficher();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmDetailSubdivisionCompte::afficher() {
    // Row i of the grid is lignes_[i], which the modification and the deletion rely on. With no
    // subdivision one blank row remains; with three there are three rows.
    sgSubdivisions->setRowCount(std::max<int>(1, static_cast<int>(lignes_.size())));
    sgSubdivisions->clearContents();
    for (int i = 0; i < static_cast<int>(lignes_.size()); ++i) {
        sgSubdivisions->setItem(i, 0, new QTableWidgetItem(lignes_[static_cast<std::size_t>(i)].Numero));
        sgSubdivisions->setItem(i, 1, new QTableWidgetItem(lignes_[static_cast<std::size_t>(i)].Libelle));
    }
    // A disabled action also loses its shortcut, so Del does nothing on the blank row. A double
    // click calls ModifierLigne directly, without the action, hence the test there.
    ActionModifier->setEnabled(!lignes_.empty());
    ActionSupprimer->setEnabled(!lignes_.empty());
}

void TfrmDetailSubdivisionCompte::AjouterLigne() {
    TLigneSubdivision ligne;
    QStringList existants;
    // Numbers of the lines as they stand in the dialog, including those added since it opened and
    // not yet saved.
    for (const TLigneSubdivision& l : lignes_) existants << l.Numero;
    // A number already there is refused by the line's dialog, which keeps what was typed.
    if (TfrmDetailLigneSubdivision::ShowCreateModal(0, ligne, edNumeroPere->text().trimmed(), existants) != mrOk) return;
    lignes_.push_back(ligne);
    modifie_ = true;
    afficher();
}

void TfrmDetailSubdivisionCompte::ModifierLigne() {
    const int i = sgSubdivisions->currentRow();
    // currentRow is -1 when no cell is current, and 0 can be the blank row of an empty list; both
    // must stop here, before lignes_ is indexed.
    if (lignes_.empty() || i < 0 || i >= static_cast<int>(lignes_.size())) return;
    // The line is passed by reference and changed in place on OK; on cancel it is left as it was.
    // No list of existing numbers is needed, since the number can't be changed in this mode.
    TfrmDetailLigneSubdivision::ShowCreateModal(1, lignes_[static_cast<std::size_t>(i)],
                                                edNumeroPere->text().trimmed());
    afficher();
}

void TfrmDetailSubdivisionCompte::SupprimerLigne() {
    const int i = sgSubdivisions->currentRow();
    if (lignes_.empty() || i < 0 || i >= static_cast<int>(lignes_.size())) return;
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette subdivision ?"), mtWarning,
                      mbYesNo, 0) != mrYes)
        return;
    // Removes the line from the dialog's copy; the stored subdivision is not touched before OK,
    // and cancelling keeps it.
    lignes_.erase(lignes_.begin() + i);
    modifie_ = true;
    afficher();
}

// Each refusal returns before done, so the dialog stays open with its lines. The specific
// exceptions must be caught ahead of std::exception, or the user would get the general message
// instead of the real reason.
void TfrmDetailSubdivisionCompte::btOKClick() {
    TdmPlanComptable& dm = dm_;
    try {
        dm.EnregistrerSubdivisions(referenceId_, lignes_, modifie_);
    } catch (const ESubdivisionObligatoire& e) {
        avertir(e.Message());
        return;
    } catch (const EDBMAJFilsUtilise&) {
        avertir(
            QStringLiteral("Impossible de supprimer une subdivision de ce compte qui a déjà été utilisée."));
        return;
    } catch (const EDBMAJPereUtilise&) {
        avertir(QStringLiteral("Impossible de subdiviser ce compte car il a déjà été utilisé."));
        return;
    } catch (const EDBMAJDeadLock&) {
        avertir(kModifieAutreSaisie);
        // Another user has changed the data these lines were loaded from; trying again from this
        // dialog is ruled out, and the account must be reloaded.
        btOK->setEnabled(false);
        return;
    } catch (const ESaisieInvalide& e) {
        avertir(e.Message());
        return;
    } catch (const std::exception& e) {
        journal(QStringLiteral("LEDR : Impossible de subdiviser le compte -> ") + QString::fromUtf8(e.what()),
                QStringLiteral("TfrmDetailSubdivisionCompte.btOKClick"));
        avertir(
            QStringLiteral("Impossible de subdiviser ce compte. Consultez le journal de l'application pour "
                           "en savoir plus."));
        return;
    }
    done(mrOk);
}

// ---- one subdivision ------------------------------------------------------------------------------

TfrmDetailLigneSubdivision::TfrmDetailLigneSubdivision(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDetailLigneSubdivision"));
    edNumero = new QLineEdit(this);
    TLimiteSaisie::Poser(edNumero, 10, QStringLiteral("Le numéro"));
    edLibelle = new QLineEdit(this);
    TLimiteSaisie::Poser(edLibelle, 30, QStringLiteral("Le libellé"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Numéro"), edNumero);
    form->addRow(QStringLiteral("Libellé"), edLibelle);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(boutonsOkAnnuler(this, btOK, 1111));
    // The dialog closes only when Controler accepts the entry; otherwise the typed text stays for
    // correction.
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Controler()) done(mrOk);
            }));
}

// Mode 0 adds, mode 1 modifies; another value gives mrCancel without a dialog. The caller's line
// is written only when the result is mrOk.
int TfrmDetailLigneSubdivision::ShowCreateModal(int mode, TLigneSubdivision& ligne,
                                                const QString& numeroPere, const QStringList& existants) {
    if (mode != 0 && mode != 1) return mrCancel;
    TfrmDetailLigneSubdivision w;
    w.Preparer(mode, ligne, numeroPere, existants);
    const int r = w.exec();
    if (r == mrOk) w.Remplir(ligne);
    return r;
}

void TfrmDetailLigneSubdivision::Preparer(int mode, const TLigneSubdivision& ligne,
                                          const QString& numeroPere, const QStringList& existants) {
    mode_ = mode;
    pere_ = numeroPere;
    existants_ = existants;
    if (mode == 0) {
        setWindowTitle(QStringLiteral("Ajout d'une subdivision"));
        // The number starts with the father's, to be continued: for father 411 the field shows 411
        // and the user may go on to 4111.
        edNumero->setText(numeroPere);
        edNumero->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Modification d'une subdivision"));
        edNumero->setText(ligne.Numero);
        edLibelle->setText(ligne.Libelle);
        // An existing subdivision keeps its number; only its label can change.
        edNumero->setEnabled(false);
    }
}

void TfrmDetailLigneSubdivision::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // In modification the number field is disabled, so there is no caret to place.
    if (mode_ != 0) return;
    // Shown, the dialog gives its number field a focus that selects the whole father's number, and
    // the first key typed would replace it: the caret goes after it, nothing selected, once that
    // has happened.
    QMetaObject::invokeMethod(
        this,
        [this] {
            edNumero->deselect();
            // After the last digit of the father's number: position 3 for 411. The next key typed
            // extends it.
            edNumero->setCursorPosition(static_cast<int>(pere_.size()));
        },
        Qt::QueuedConnection);
}

bool TfrmDetailLigneSubdivision::Controler() {
    // The number is locked in modification, so there is nothing to check.
    if (mode_ == 1) return true;
    QString refus = TdmPlanComptable::ControlerNumeroSubdivision(pere_, edNumero->text());
    // The module's own rule comes first, then the search for a duplicate, which ignores case and
    // outer spaces: " 411a " is refused when 411A is in the list.
    if (refus.isEmpty() && existants_.contains(edNumero->text().trimmed(), Qt::CaseInsensitive))
        refus = msg::SubdivisionExisteDeja;
    if (refus.isEmpty()) return true;
    avertir(refus);
    edNumero->setFocus();
    return false;
}

void TfrmDetailLigneSubdivision::Remplir(TLigneSubdivision& ligne) const {
    // An added line gets -1 as its ID and the number trimmed as it was for the check. In
    // modification both keep their values and the label alone is replaced.
    if (mode_ == 0) {
        ligne.ID = -1;
        ligne.Numero = edNumero->text().trimmed();
    }
    ligne.Libelle = edLibelle->text().trimmed();
}

// ---- liaison account ------------------------------------------------------------------------------

TfrmDetailAffectationCompte::TfrmDetailAffectationCompte(TdmPlanComptable& dm, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailAffectationCompte"));
    setWindowTitle(QStringLiteral("Affectation d'un compte de liaison"));
    edNumero = new QLineEdit(this);
    edLibelle = new QLineEdit(this);
    edNumero->setEnabled(false);
    edLibelle->setEnabled(false);
    auto* groupe = new QGroupBox(QStringLiteral("Compte d'affectation"), this);
    cbAffectation = new QComboBox(groupe);
    cbAffectation->setEditable(true);
    // Enter must not turn typed text into a new combo line: it would have no counterpart in
    // lignes_, which is read with the combo's index.
    cbAffectation->setInsertPolicy(QComboBox::NoInsert);
    // Removes Qt's own completion, which would change the text alongside the search made in
    // saisie.
    cbAffectation->setCompleter(nullptr);
    BrancherEffacementCombo(cbAffectation);
    // The typed text is bounded in saisie(): the line edit's own limit would cut the lines' texts.
    (new QVBoxLayout(groupe))->addWidget(cbAffectation);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Compte"), edNumero);
    form->addRow(QStringLiteral("Libellé"), edLibelle);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(groupe);
    l->addLayout(boutonsOkAnnuler(this, btOK, 112));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    // textEdited is sent for the user's typing but not for text set by the program, so a search
    // that completes the field does not call saisie again.
    connect(cbAffectation->lineEdit(), &QLineEdit::textEdited, this,
            guarded([this](const QString& t) { saisie(t); }));
    // Sent when the field loses the focus or Enter is pressed.
    connect(cbAffectation->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { quitter(); }));
    connect(cbAffectation, &QComboBox::currentIndexChanged, this, [this] { actualiserOK(); });
}

int TfrmDetailAffectationCompte::ShowCreateModal(TdmPlanComptable& dm, const std::vector<std::int64_t>& comptes,
                                                 const QString& classe) {
    TfrmDetailAffectationCompte w(dm);
    if (!w.Charger(comptes, classe)) return mrCancel;
    return w.exec();
}

// Returns false on a failure, and the dialog is then not shown. The combo is filled in the order
// of lignes_, so a combo index can be used directly in that vector.
bool TfrmDetailAffectationCompte::Charger(const std::vector<std::int64_t>& comptes, const QString& classe) {
    try {
        TdmPlanComptable& dm = dm_;
        comptes_ = comptes;
        dm.ChargerAffectation(comptes);
        lignes_ = dm.ComptesAffectation(classe);
        cbAffectation->clear();
        for (const TLigneCompteAffectation& l : lignes_) cbAffectation->addItem(l.texte);
        // The first line added becomes current by itself; without this the dialog would open with
        // an account already proposed.
        cbAffectation->setCurrentIndex(-1);
        // Called explicitly because with an empty list the index stays at -1 and no change signal
        // comes.
        actualiserOK();
        // With three accounts, for example, the number stays blank and the label reads
        // "Affectations multiples". With exactly one, number and label come from the list's
        // current row, not from the identifier received, so the two must be the same account.
        if (comptes.size() != 1) {
            edLibelle->setText(QStringLiteral("Affectations multiples"));
        } else {
            db::Query& q = dm.tqGrilleVisu();
            edNumero->setText(rtrim(q.FieldByName(QStringLiteral("NUMERO_FILS")).AsString()));
            edLibelle->setText(rtrim(q.FieldByName(QStringLiteral("LIBELLE")).AsString()));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// In an editable combo the current index can stay on a line while the text is being changed. The
// line counts only when its full text is still in the field: with the line "411 Clients" current
// and "411" in the field, the result is -1.
int TfrmDetailAffectationCompte::ligneChoisie() const {
    const int i = cbAffectation->currentIndex();
    return (i >= 0 && cbAffectation->itemText(i) == cbAffectation->currentText()) ? i : -1;
}

void TfrmDetailAffectationCompte::actualiserOK() {
    // OK needs either a complete line or a blank field, which stands for no liaison account; a
    // partly typed text matching no line blocks it.
    btOK->setEnabled(ligneChoisie() >= 0 || cbAffectation->currentText().trimmed().isEmpty());
}

void TfrmDetailAffectationCompte::saisie(const QString& tape) {
    // At most ten typed characters, an account number's length.
    constexpr int kSaisieMax = 10;
    // The cut is made on the typed text before the search: "40110000005", eleven characters, is
    // searched as "4011000000".
    AppliquerRechercheCombo(cbAffectation, tape.left(kSaisieMax));
    actualiserOK();
}

// On leaving the field, a text equal to a line selects that line. Any other text gives -1, and
// setting that index empties the field, so no unfinished entry remains.
void TfrmDetailAffectationCompte::quitter() {
    const int i = cbAffectation->findText(cbAffectation->currentText(), Qt::MatchExactly);
    // The index change is silent here, so actualiserOK, otherwise run by the signal, is called by
    // hand afterwards.
    const QSignalBlocker bloque(cbAffectation);
    cbAffectation->setCurrentIndex(i);
    actualiserOK();
}

void TfrmDetailAffectationCompte::btOKClick() {
    const int i = ligneChoisie();
    // Stays empty when no line is chosen; as OK is disabled on a partial text, that means the
    // field is blank. The same value, set or empty, goes to the module for the whole list of
    // accounts.
    std::optional<std::int64_t> liaison;
    if (i >= 0) liaison = lignes_[static_cast<std::size_t>(i)].compteCgId;
    try {
        dm_.EnregistrerAffectation(comptes_, liaison);
    } catch (const EDBMAJDeadLock&) {
        avertir(kModifieAutreSaisie);
        // The loaded accounts are out of date; OK is withdrawn so that this entry can't be sent
        // again.
        btOK->setEnabled(false);
        return;
    } catch (const ESaisieInvalide& e) {
        avertir(e.Message());
        return;
    } catch (const std::exception& e) {
        journal(QStringLiteral("LEDR : Impossible d'affecter le compte -> ") + QString::fromUtf8(e.what()),
                QStringLiteral("TfrmDetailAffectationCompte.btOKClick"));
        avertir(QStringLiteral(
            "Impossible d'affecter ce compte. Consultez le journal de l'application pour en savoir plus."));
        return;
    }
    done(mrOk);
}

}  // namespace qor::ledrin::ledger
