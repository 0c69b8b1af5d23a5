/*
 * Shows the draft card of the account picked in a combo: a grid of rows from the data module, four
 * totals above it, and a print of the same rows. A change of page or a refresh reloads the
 * accounts through chargerComptes, then AfficherBrouillard refills lignes_, resets the grid's
 * model and derives the totals and the print state from that one vector. While chargement_ is set,
 * the combo's index signal is ignored, so code that moves the index must call AfficherBrouillard
 * itself afterwards. Focus, Enter and mouse events on the combo go through eventFilter, which
 * settles the typed text into an account or none.
 */
#include "ledrin/budget_exchange/ui/draft_card_window.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QAbstractTableModel>
#include <QTableView>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/draft_card_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

namespace {
constexpr int kAide = 360;
}

// The table as the grid shows it: the rows are read from the window's table when the view paints
// them, so an account of tens of thousands of lines costs no widget per cell.
class TModeleBrouillard : public QAbstractTableModel {
  public:
    // Keeps a reference, not a copy: the vector must outlive the use of the model, and its owner
    // calls Recharger after replacing its content.
    TModeleBrouillard(const std::vector<TLigneBrouillard>& lignes, QObject* parent)
        : QAbstractTableModel(parent), lignes_(lignes) {}
    // Called once the vector has its new rows. The reset makes the view drop its old indexes and
    // row count; without it the view could ask data for rows that are gone.
    void Recharger() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override {
        // The table is flat: a valid parent is a cell, and a cell has no rows beneath it.
        return parent.isValid() ? 0 : static_cast<int>(lignes_.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 10; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QStringList titres{"Date",  "Ecriture", "Ligne",          "Référence",       "Contrepartie",
                                        "Débit", "Crédit",   "Solde débiteur", "Solde Créditeur", "Etat"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return titres.value(section);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int c = index.column();
        // Columns 1, 2 and 5 to 9 are set to the right; an empty variant leaves the others to the
        // view's default.
        if (role == Qt::TextAlignmentRole)
            return c == 1 || c == 2 || c >= 5 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        if (role != Qt::DisplayRole) return {};
        // The row is not checked against the vector here, so it relies on rowCount and lignes_
        // agreeing.
        const TLigneBrouillard& l = lignes_[static_cast<std::size_t>(index.row())];
        switch (c) {
            // A row without a valid date shows an empty cell.
            case 0: return l.date.isValid() ? l.date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
            case 1: return l.ecriture;
            case 2: return l.ligne;
            case 3: return l.reference;
            case 4: return l.contrepartie;
            case 5: return MontantToStr(l.debit);
            case 6: return MontantToStr(l.credit);
            case 7: return MontantToStr(l.soldeD);
            case 8: return MontantToStr(l.soldeC);
            default: return l.etat;
        }
    }

  private:
    const std::vector<TLigneBrouillard>& lignes_;
};

// Tabs, combo, totals and grid are built first, then the actions and connections, and the first
// load comes last because it touches nearly all of them.
TfrmVisuBrouillard::TfrmVisuBrouillard(QWidget* parent, std::unique_ptr<TdmVisuBrouillard> dm)
    : MergingChildWindow(parent), dm_(std::move(dm)) {
    setObjectName(QStringLiteral("frmVisuBrouillard"));
    setWindowTitle(QStringLiteral("Brouillard de fiche de compte"));
    SetHelpContext(kAide);
    // A data module handed in by the caller is used as it is. Otherwise one is built on the
    // session's context, and a failure is logged and thrown again, so the caller gets no window.
    if (!dm_) {
        try {
            dm_ = std::make_unique<TdmVisuBrouillard>(*dmMain(), ContexteSession());
        } catch (const std::exception& e) {
            dmMain()->Log('E', QStringLiteral("LEDR : Erreur à la création du DataModule associé a visuBrouillard ") +
                                   QString::fromUtf8(e.what()),
                          QStringLiteral("TfrmVisuBrouillard"));
            throw;
        }
    }
    onglets_ = new QTabBar(this);
    onglets_->addTab(QStringLiteral("Valeurs générales"));
    onglets_->addTab(QStringLiteral("Valeurs inactives"));

    auto* selection = new QGroupBox(QStringLiteral("Sélectionner"), this);
    comptes_ = new QComboBox(selection);
    comptes_->setObjectName(QStringLiteral("cbComptes"));
    // Typing searches the accounts; the account found is shown at once.
    BrancherRechercheCombo(comptes_);
    comptes_->setMinimumWidth(320);
    auto* soldes = new QGroupBox(QStringLiteral("SOLDE DU COMPTE"), selection);
    auto* ls = new QGridLayout(soldes);
    const QStringList titres{"Total débit", "Total crédit", "Solde débiteur", "Solde créditeur"};
    // The labels follow the order of the array in AfficherBrouillard: debit, credit, debit
    // balance, credit balance. Change both together.
    for (int i = 0; i < 4; ++i) {
        ls->addWidget(new QLabel(titres[i], soldes), 0, i);
        totaux_[i] = new QLabel(soldes);
        totaux_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ls->addWidget(totaux_[i], 1, i);
    }
    auto* lsel = new QHBoxLayout(selection);
    lsel->addWidget(comptes_);
    lsel->addWidget(soldes, 1);

    grille_ = new QTableView(this);
    grille_->setObjectName(QStringLiteral("sgBrouillard"));
    modele_ = new TModeleBrouillard(lignes_, this);
    grille_->setModel(modele_);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille_->verticalHeader()->hide();
    // Every row has the same height: the view never measures the rows of a long table.
    grille_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int largeurs[] = {70, 50, 50, 210, 70, 120, 120, 120, 120, 110};
    // Ten widths for the ten columns of the model; a new column needs its entry here, in
    // columnCount, in the titles and in data.
    for (int i = 0; i < 10; ++i) grille_->setColumnWidth(i, largeurs[i]);
    // A date is read whole, whatever the font: its column is as wide as a date and the cell's margins.
    const int marges = 2 * grille_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grille_) + 12;
    // For example, if the date text measures 80 pixels and the style's margin is 3, the column
    // gets 80 + 2 * 3 + 12 = 98 instead of 70.
    grille_->setColumnWidth(0, std::max(largeurs[0], grille_->fontMetrics().horizontalAdvance(
                                                        QStringLiteral("00/00/0000")) + marges));

    auto* layout = new QVBoxLayout(this);
    auto* barre = new QMenuBar(this);
    layout->setMenuBar(barre);
    layout->addWidget(onglets_);
    layout->addWidget(selection);
    layout->addWidget(grille_, 1);

    ActionImprimer = new QAction(QStringLiteral("Im&primer..."), this);
    ActionImprimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionActualiser = new QAction(QStringLiteral("A&ctualiser"), this);
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    menu_ = barre->addMenu(QStringLiteral("Brouillard fiches de compte"));
    menu_->addActions({ActionImprimer, ActionActualiser});
    // The grid's popup menu is made of its own actions. Being the same objects as in the menu bar
    // and the toolbar list, they are enabled or disabled in one place.
    grille_->setContextMenuPolicy(Qt::ActionsContextMenu);
    grille_->addActions({ActionImprimer, ActionActualiser});
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Imprimer(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { Actualiser(); }));
    // Connected after the tabs are added, since adding the first tab already emits currentChanged
    // and would load the accounts before the window is complete.
    connect(onglets_, &QTabBar::currentChanged, this, guarded([this](int i) { ChoisirOnglet(i); }));
    connect(comptes_, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!chargement_) AfficherBrouillard();
            }));
    comptes_->installEventFilter(this);
    // In an editable combo a mouse click lands on the inner line edit, so it is watched too; a
    // combo that is not editable has none.
    if (comptes_->lineEdit()) comptes_->lineEdit()->installEventFilter(this);
    ChoisirOnglet(0);
}

TfrmVisuBrouillard::~TfrmVisuBrouillard() = default;

// An open window is brought forward whatever the mode, and keeps its own caption. With fmNone and
// no open window nothing is created and the result is null.
TfrmVisuBrouillard* TfrmVisuBrouillard::ShowCreate(const QString& caption, TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (TfrmVisuBrouillard* existant = FindChildWindow<TfrmVisuBrouillard>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    if (mode == fmNone) return nullptr;
    auto* w = new TfrmVisuBrouillard();
    w->setWindowTitle(caption);
    host ? host->AddChild(w) : w->show();
    return w;
}

QList<QAction*> TfrmVisuBrouillard::ToolBarActions() const { return {ActionImprimer, ActionActualiser}; }

// The pointer goes into listeComptes_ and is good only until chargerComptes replaces that list;
// take the id out before reloading.
const Tcompte* TfrmVisuBrouillard::CompteChoisi() const {
    const int i = comptes_->currentIndex();
    if (i < 0 || i >= static_cast<int>(listeComptes_.size())) return nullptr;
    // A typed text that is no account's chooses none.
    if (comptes_->currentText() != listeComptes_[static_cast<std::size_t>(i)].Texte()) return nullptr;
    return &listeComptes_[static_cast<std::size_t>(i)];
}

// Selects the account whose id is garder, else the first. With ids 12, 40 and 57, garder 40 gives
// index 1 and garder 99 gives index 0; an empty list gives -1.
void TfrmVisuBrouillard::chargerComptes(std::int64_t garder) {
    // Emptying and refilling the combo moves its index; the flag keeps those moves from building a
    // table on a half-filled list. The caller builds it afterwards.
    chargement_ = true;
    listeComptes_ = dm_->ChargerComptes(valeurs_);
    comptes_->clear();
    int choisi = listeComptes_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < listeComptes_.size(); ++i) {
        comptes_->addItem(listeComptes_[i].Texte());
        if (listeComptes_[i].id == garder) choisi = static_cast<int>(i);
    }
    comptes_->setCurrentIndex(choisi);
    chargement_ = false;
}

void TfrmVisuBrouillard::ChoisirOnglet(int onglet) {
    // Set before the reload, which reads the accounts for this value.
    valeurs_ = onglet == 0 ? QLatin1Char('G') : QLatin1Char('I');
    chargerComptes(-1);
    AfficherBrouillard();
    comptes_->setFocus();
}

void TfrmVisuBrouillard::AfficherBrouillard() {
    const Tcompte* compte = CompteChoisi();
    // Without a chosen account the rows are emptied, so the grid never keeps those of the previous
    // one.
    lignes_ = compte ? dm_->RemplirBrouillard(compte->id) : std::vector<TLigneBrouillard>();
    modele_->Recharger();
    // The totals are read from the last row, not summed again. With no rows the labels are blank
    // rather than zero.
    const TLigneBrouillard* fin = lignes_.empty() ? nullptr : &lignes_.back();
    const Currency valeurs[] = {fin ? fin->debit : Currency(), fin ? fin->credit : Currency(),
                                fin ? fin->soldeD : Currency(), fin ? fin->soldeC : Currency()};
    for (int i = 0; i < 4; ++i) totaux_[i]->setText(fin ? MontantToStr(valeurs[i]) : QString());
    // Two rows leave printing disabled, three enable it; Imprimer tests the same bound.
    ActionImprimer->setEnabled(lignes_.size() >= 3);
}

bool TfrmVisuBrouillard::eventFilter(QObject* watched, QEvent* e) {
    if (watched == comptes_ && e->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(e)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            // Enter goes on to the table; leaving the box settles the account.
            grille_->setFocus();
            // The key is consumed so that the combo does not act on Enter as well. Moving the
            // focus has already raised the FocusOut handled below.
            return true;
        }
    } else if (watched == comptes_ && e->type() == QEvent::FocusOut && !comptes_->view()->isVisible()) {
        // Opening the drop-down list also takes the focus from the box. That is not leaving it,
        // hence the test on the list being hidden.
        RunGuarded([this] { quitterComptes(); });
    } else if ((watched == comptes_ && e->type() == QEvent::FocusIn) ||
               ((watched == comptes_ || watched == comptes_->lineEdit()) && e->type() == QEvent::MouseButtonPress)) {
        // Coming back to the box shows the chosen account's table as it is now.
        RunGuarded([this] {
            // When the text names no account, the table is left as it stands.
            if (CompteChoisi()) AfficherBrouillard();
        });
    }
    return MergingChildWindow::eventFilter(watched, e);
}

// Example: account 1 is current and the text is cut to one no account bears. findText gives -1,
// the index becomes -1, the typed text stays in the box and the table is emptied.
void TfrmVisuBrouillard::quitterComptes() {
    const QString texte = comptes_->currentText();
    const int exact = comptes_->findText(texte, Qt::MatchExactly);
    if (exact != comptes_->currentIndex()) {
        chargement_ = true;
        comptes_->setCurrentIndex(exact);
        // Changing the index rewrites the edit text, and -1 clears it, so what the user typed is
        // put back.
        comptes_->setEditText(texte);
        chargement_ = false;
    }
    AfficherBrouillard();
}

void TfrmVisuBrouillard::Actualiser() {
    // Reads what other users committed since: no transaction of this window stays open.
    // The typed text stays: a text that is no account's still chooses none once the list is read again.
    const Tcompte* compte = CompteChoisi();
    // Read before the reload, which clears the combo and its text.
    const QString tape = comptes_->currentText();
    chargerComptes(compte ? compte->id : -1);
    // chargerComptes lowered the flag on its way out; it is raised again for the index moves
    // below.
    chargement_ = true;
    // An emptied box stays empty, although the reload has just selected an account.
    if (tape.isEmpty()) {
        comptes_->setCurrentIndex(-1);
        comptes_->setEditText(QString());
    } else if (comptes_->currentText() != tape) {
        // Reached when the reload shows another text than the one typed, for instance the first
        // account because none was chosen before.
        AppliquerRechercheCombo(comptes_, tape);
    }
    chargement_ = false;
    AfficherBrouillard();
}

void TfrmVisuBrouillard::Imprimer() {
    const Tcompte* compte = CompteChoisi();
    // The method is public, so it repeats the conditions instead of relying on the action being
    // disabled.
    if (!compte || lignes_.size() < 3) return;
    // Prints the rows already in the grid, without reading the account again; the page heading is
    // read at this moment.
    auto etat = CreerEtatBrouillard(lignes_, *compte,
                                    TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId));
    report::ui::preview(*etat, this);
}

void RegisterDraftCardWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionBrouillardEcritures"), [](const ActionDef& action, TFormMode mode) {
        try {
            TfrmVisuBrouillard::ShowCreate(action.windowCaption, mode);
        } catch (const std::exception& e) {
            // The failure is logged with its context, then passed on to whoever opened the action.
            dmMain()->Log('E', QStringLiteral("Impossible d'ouvrir la fenêtre de brouillard de fiche de compte ") +
                                   QString::fromUtf8(e.what()),
                          QStringLiteral("TfrmVisuBrouillard.ShowCreate"));
            throw;
        }
    });
}

}  // namespace qor::ledrin::budget_exchange
