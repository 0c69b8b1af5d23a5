// The shared parts of the receipt line dialogs.
#include "ledrin/receipts/ui/receipt_line_widgets.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/numeric_edit.h"

namespace qor::ledrin::receipts {

// Builds and drives the controls common to the receipt line entry and to the dialogs that list
// receipt lines. Receivables loaded by a dialog go through RemplirCreances into two combos and a
// grid, all tied together by the receivable's index in the source vector. ControlerLigneSaisie
// then checks the typed line and stops at the first refusal. On the list side, RelierBoutonsLignes
// links buttons and double clicks to the dialog's callbacks, while MenuLignes adds menu entries
// that click those same buttons, so an action has one path whichever way it is started.
const QString kCreancePlusRecente = QStringLiteral(
    "Une créance plus récente est utilisée. Vous ne pouvez pas modifier le montant de la ligne d'encaissement.");
const QString kCreancePlusAncienne = QStringLiteral(
    "La ligne d'encaissement doit porter sur la plus ancienne créance non soldée. Celle-ci est proposée dans la liste.");

// Empties the receivable and account fields but leaves the amount as it is. The number combo
// accepts typed text, so its text is cleared as well as its index.
void ChampsLigneEncaissement::ViderSaisie() {
    cbCreance->setCurrentIndex(-1);
    cbCreance->setEditText(QString());
    cbReference->setCurrentIndex(-1);
    cbCompte->setCurrentIndex(-1);
    edReference->clear();
    edCompteCreance->clear();
    edTrimestre->clear();
    nbcResteARealiser->SetValue(Currency());
    lbPrelevement->hide();
}

void CreerChoixCreance(QWidget* parent, QFormLayout* f, QComboBox*& cbCreance, QComboBox*& cbReference,
                       TNombreCurrency*& nbcResteARealiser, QLineEdit*& edTrimestre, QLabel*& lbPrelevement) {
    cbCreance = new QComboBox(parent);
    // A new QComboBox is not editable and has no line edit, so the search set-up must run before
    // the length limit below is applied.
    BrancherRechercheCombo(cbCreance);
    cbCreance->lineEdit()->setMaxLength(13);
    cbReference = new QComboBox(parent);
    nbcResteARealiser = new TNombreCurrency(parent);
    nbcResteARealiser->setReadOnly(true);
    edTrimestre = new QLineEdit(parent);
    edTrimestre->setReadOnly(true);
    lbPrelevement = new QLabel(QStringLiteral("Créance soumise à prélèvement"), parent);
    lbPrelevement->hide();
    f->addRow(QStringLiteral("Numéro"), cbCreance);
    f->addRow(QStringLiteral("Référence"), cbReference);
    f->addRow(QStringLiteral("Reste à réaliser"), nbcResteARealiser);
    f->addRow(QStringLiteral("Trimestre"), edTrimestre);
    f->addRow(QString(), lbPrelevement);
}

QTableWidget* CreerGrilleCreances(QWidget* parent) {
    // The order of these ten titles must match the order of the values that RemplirCreances writes
    // in each row.
    static const QStringList colonnes{QStringLiteral("N° de créance"), QStringLiteral("Cpt. de liaison"),
                                      QStringLiteral("Référence"), QStringLiteral("Trim"),
                                      QStringLiteral("Reste à Réaliser"), QStringLiteral("Responsable"),
                                      QStringLiteral("Adresse 1"), QStringLiteral("Adresse 2"),
                                      QStringLiteral("Code postal"), QStringLiteral("Ville")};
    auto* grille = new QTableWidget(parent);
    grille->setColumnCount(static_cast<int>(colonnes.size()));
    grille->setHorizontalHeaderLabels(colonnes);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::SingleSelection);
    return grille;
}

// The combos and the grid are refilled from the same vector, so an index into it identifies a
// receivable in all three. `trimestreSelonOrigine` limits the quarter to receivables of origin
// "1": with quarter 3 and origin "2" the cell is blank when it is true and shows 3 when it is
// false.
void RemplirCreances(const std::vector<CreanceOfferte>& creances, QComboBox* cbCreance, QComboBox* cbReference,
                     QTableWidget* grdCreances, bool trimestreSelonOrigine) {
    cbCreance->clear();
    cbReference->clear();
    // Indexes are sorted rather than the receivables, because grid rows must keep the vector's
    // order. Numbers B2, A1, C3 give 1, 0, 2. The comparison is on text, so "10" comes before "9".
    std::vector<int> parNumero(creances.size());
    for (std::size_t i = 0; i < creances.size(); ++i) parNumero[i] = static_cast<int>(i);
    std::sort(parNumero.begin(), parNumero.end(), [&creances](int a, int b) {
        return creances[static_cast<std::size_t>(a)].numero < creances[static_cast<std::size_t>(b)].numero;
    });
    // The item's data holds the vector index, which differs from its position in the combo: in the
    // example above, the first entry is A1 with data 1. A reader of the choice must take the data,
    // not the current index.
    for (int i : parNumero) cbCreance->addItem(creances[static_cast<std::size_t>(i)].numero, i);
    grdCreances->setRowCount(static_cast<int>(creances.size()));
    for (std::size_t i = 0; i < creances.size(); ++i) {
        const auto& c = creances[i];
        // The reference is cut to 30 characters here only; the grid shows it whole.
        cbReference->addItem(c.reference.left(30), static_cast<int>(i));
        const bool trimestre = c.trimestreId && (!trimestreSelonOrigine || c.origine == QLatin1String("1"));
        const QStringList valeurs{c.numero, c.compteNumero, c.reference,
                                  trimestre ? QString::number(c.trimestreId) : QString(),
                                  MontantToStr(c.ResteARealiser()), c.debiteur, c.adresse1, c.adresse2, c.codePostal, c.ville};
        for (int k = 0; k < valeurs.size(); ++k)
            grdCreances->setItem(static_cast<int>(i), k, new QTableWidgetItem(valeurs[k]));
    }
    // Qt selects the first item added to an empty combo, so both are reset to show no choice.
    // Index change signals can therefore fire during the fill, and connected handlers must
    // tolerate them.
    cbCreance->setCurrentIndex(-1);
    cbReference->setCurrentIndex(-1);
}

namespace {

// Returns false in every case so that a check can refuse in one statement. The focus is set after
// the message, leaving the user on the field to correct.
bool refuser(int message, QWidget* champ) {
    MessageDlgQOR(dmMain()->GetMessageTexte(message), mtWarning, mbOKOnly, 0);
    champ->setFocus();
    return false;
}

}  // namespace

// The order of the checks decides which single message is shown when several fields are wrong.
// With a receivable, one must be chosen; without, an account and a non-blank reference are
// required.
bool ControlerLigneSaisie(bool avec, bool creanceChoisie, QComboBox* cbCreance, QComboBox* cbCompte,
                          QLineEdit* edReference, TNombreCurrency* nbcMontant, Currency resteARealiser,
                          const QString& propose) {
    const Currency montant = nbcMontant->Value();
    if (avec && !creanceChoisie) return refuser(387, cbCreance);
    if (!avec && cbCompte->currentIndex() < 0) return refuser(375, cbCompte);
    if (!avec && edReference->text().trimmed().isEmpty()) return refuser(374, edReference);
    // Zero and negative amounts are refused in both modes, whereas the upper bound applies only
    // with a receivable: for 100.00 remaining, 100.00 passes and 100.01 gives message 377.
    if (montant <= Currency()) return refuser(376, nbcMontant);
    // The remaining amount shown already gives back what the edited line put in its receivable: the
    // line is bounded by it, and the save checks it again under lock.
    if (avec && montant > resteARealiser) return refuser(377, nbcMontant);
    // Only the emptiness of `propose` matters here; its text is not displayed.
    if (!propose.isEmpty()) {
        MessageDlgQOR(kCreancePlusAncienne, mtWarning, mbOKOnly, 0);
        cbCreance->setFocus();
        return false;
    }
    return true;
}

// Column 0 is hidden and gets an empty title, so `titres` is expected to hold the five visible
// ones.
QTableWidget* CreerGrilleLignes(QWidget* parent, const QStringList& titres) {
    auto* grille = new QTableWidget(parent);
    grille->setColumnCount(6);
    grille->setHorizontalHeaderLabels(QStringList{QString()} + titres);
    grille->setColumnHidden(0, true);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::SingleSelection);
    return grille;
}

// The current row can outlive the selection in Qt, so both are tested. With 3 lines, row 2 is
// returned as is, while row 3 gives -1.
int LigneCourante(const QTableWidget* grille, std::size_t lignes) {
    const int r = grille->currentRow();
    return grille->selectedItems().isEmpty() || r < 0 || r >= static_cast<int>(lignes) ? -1 : r;
}

// The callbacks are captured by copy because they run long after this call returns; whatever they
// refer to must live as long as the dialog. `courante` may give -1, which is passed on unfiltered,
// so `ouvrir` and `supprimer` must accept it.
void RelierBoutonsLignes(QDialog* dialogue, QTableWidget* grille, bool lecture, QPushButton* btAjouter,
                         QPushButton* btModifier, QPushButton* btVisualiser, QPushButton* btSupprimer,
                         QPushButton* btOK, QPushButton* btAnnuler, const ActionsLignes& a) {
    QObject::connect(btAjouter, &QPushButton::clicked, dialogue, guarded([a] { a.ajouter(); }));
    QObject::connect(btModifier, &QPushButton::clicked, dialogue, guarded([a] { a.ouvrir(a.courante(), false); }));
    QObject::connect(btVisualiser, &QPushButton::clicked, dialogue, guarded([a] { a.ouvrir(a.courante(), true); }));
    QObject::connect(btSupprimer, &QPushButton::clicked, dialogue, guarded([a] { a.supprimer(a.courante()); }));
    // A double click uses the clicked row rather than the selection, and opens it for viewing or
    // for change according to `lecture`.
    QObject::connect(grille, &QTableWidget::cellDoubleClicked, dialogue,
                     guarded([a, lecture](int r, int) { a.ouvrir(r, lecture); }));
    QObject::connect(btOK, &QPushButton::clicked, dialogue, guarded([a, dialogue] {
                         // The dialog stays open when saving returns false, keeping the entry on
                         // screen.
                         if (a.enregistrer()) dialogue->accept();
                     }));
    // `reject` is virtual, so a dialog that overrides it to ask a question first is still obeyed.
    QObject::connect(btAnnuler, &QPushButton::clicked, dialogue, &QDialog::reject);
}

namespace {

// Keeps a menu entry enabled as its button is.
class SuiviBouton : public QObject {
  public:
    // Parented to the action, the watcher is destroyed with it. The state is copied once here
    // because the filter only sees later changes.
    SuiviBouton(QPushButton* bouton, QAction* action) : QObject(action), bouton_(bouton), action_(action) {
        action_->setEnabled(bouton_->isEnabled());
        bouton_->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* objet, QEvent* e) override {
        // Qt also sends EnabledChange when a parent's state changes the button's, so the entry
        // follows that too. The event is not consumed and still reaches the button.
        if (objet == bouton_ && e->type() == QEvent::EnabledChange) action_->setEnabled(bouton_->isEnabled());
        return QObject::eventFilter(objet, e);
    }

  private:
    QPushButton* bouton_;
    QAction* action_;
};

}  // namespace

void MenuLignes(QTableWidget* grille, QPushButton* btAjouter, QPushButton* btModifier, QPushButton* btSupprimer,
                QPushButton* btVisualiser) {
    const std::pair<QPushButton*, QKeySequence> entrees[] = {{btAjouter, QKeySequence(Qt::Key_Insert)},
                                                             {btModifier, QKeySequence()},
                                                             {btSupprimer, QKeySequence(Qt::Key_Delete)},
                                                             {btVisualiser, QKeySequence()}};
    for (const auto& [bouton, touche] : entrees) {
        auto* a = new QAction(bouton->text(), grille);
        if (!touche.isEmpty()) a->setShortcut(touche);
        // The shortcut works only while the grid itself has the focus, so Insert and Delete keep
        // their usual meaning in the text fields.
        a->setShortcutContext(Qt::WidgetShortcut);
        // The button is copied under a new name because C++17 lambdas cannot capture a structured
        // binding directly.
        QObject::connect(a, &QAction::triggered, bouton, [b = bouton] {
            if (b->isEnabled()) b->click();
        });
        new SuiviBouton(bouton, a);
        grille->addAction(a);
    }
    grille->setContextMenuPolicy(Qt::ActionsContextMenu);
}

}  // namespace qor::ledrin::receipts
