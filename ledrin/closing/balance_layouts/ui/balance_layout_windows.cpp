/*
 * Lets the user list, create, modify, view and delete layouts through a list window and a modal
 * dialog that share one data module. The list window owns the module and works on a snapshot of
 * the layouts, read again after an accepted dialog or a deletion. The dialog keeps a mode and two
 * account lists per class in memory, while its widgets show the current class alone, so SavComptes
 * must take their content back before another class or mode is shown. It also keeps the layout as
 * first read and hands it to the save, which refuses a layout changed since.
 */
#include "ledrin/closing/balance_layouts/ui/balance_layout_windows.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"

namespace qor::ledrin::balance_layouts {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
void Avertir(const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); }
constexpr int kAideListe = 425;
constexpr int kAideDetail = 4251;

// The class columns centred.
class Centre : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // The base call fills the option from the model, alignment included, so the centring has to
    // come after it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};

// The access a handler needs, checked again when it runs (a menu or a key may reach it).
bool Autorise(const TfrmVisuBalancesPersos& w) { return w.FormMode() == fmReadWrite; }

}  // namespace

// ---- the list ----

TfrmVisuBalancesPersos::TfrmVisuBalancesPersos(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuBalancesPersos"));
    try {
        dm_ = std::make_unique<TdmBalancesPersos>(*dmMain(), ContexteSession());
    } catch (const std::exception& e) {
        LogWindowError(L("LEDRIN : Erreur à la création du DataModule associé à la visualisation des balances "
                         "personnalisées"),
                       QStringLiteral("TfrmVisuBalancesPersos.Create"));
        // Thrown again so that no window is built without its data module, which relire uses
        // unchecked.
        throw;
    }
    SetHelpContext(kAideListe);
    MenuPropre(L("Balances Personnalisées"), {ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1,
                                              ActionVisualiser, ActionActualiser});
    edAtteindre->setMaxLength(10);
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) { ChercherCode(t); }));
    dsGrilleVisu->SetDataset(&lignes_);
    // Column 0 is the id and column 1 the code, so class 1 is column 2 and class 8 column 9. The
    // view does not own its column delegates; the grid is given as their parent to delete them.
    for (int c = 2; c <= 9; ++c) DBGrid_VisuListe->setItemDelegateForColumn(c, new Centre(DBGrid_VisuListe));
    SetColumnToResize(1);
    // Comes last, since it needs the data module and the dataset already attached to the grid.
    relire();
}

// lignes_ is destroyed after this body, so the data source must let go of it first.
TfrmVisuBalancesPersos::~TfrmVisuBalancesPersos() { dsGrilleVisu->SetDataset(nullptr); }

// Finds the layout by the current row's id, not by its position. The pointer leads into balances_
// and is good only until the next relire; it is nullptr when no layout has that id.
const TBalancePerso* TfrmVisuBalancesPersos::BalanceCourante() const {
    const std::int64_t id = GetIdCourant();
    for (const TBalancePerso& b : balances_)
        if (b.BalanceId == id) return &b;
    return nullptr;
}

void TfrmVisuBalancesPersos::relire() {
    // A row asked for by a creation or a deletion comes before the current one, and serves for one
    // reading only. The current id has to be taken now, before the grid is filled again.
    const std::int64_t id = aRetrouver_ != -1 ? aRetrouver_ : GetIdCourant();
    aRetrouver_ = -1;
    balances_ = dm_->Lister();
    std::vector<QStringList> rows;
    for (const TBalancePerso& b : balances_) {
        QStringList r{QString::number(b.BalanceId), b.Code};
        for (int m : b.Modes) r << TdmBalancesPersos::TexteMode(m);
        rows.push_back(r);
    }
    QStringList champs{QStringLiteral("BALANCE_ID"), QStringLiteral("CODE")};
    for (int i = 1; i <= 8; ++i) champs << QStringLiteral("CLASSE_%1").arg(i);
    // Fields and rows must keep the same order: id, code, then the eight classes.
    lignes_.Remplir(champs, rows);
    dsGrilleVisu->Reset();
    dsGrilleVisu->SetColumnTitle(1, L("Code"));
    for (int i = 1; i <= 8; ++i) dsGrilleVisu->SetColumnTitle(1 + i, L("Classe %1").arg(i));
    // The id column is hidden but stays in the dataset, where the current row's id is found.
    DBGrid_VisuListe->horizontalHeader()->setSectionHidden(0, true);
    DBGrid_VisuListe->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    if (id != -1) Positionner(id);
    syncGridToDataset();
    RedimensionnerColonne();
    // The actions depend on the row reached, so they are set once the list is in place.
    dsGrilleVisuDataChange();
}

void TfrmVisuBalancesPersos::RefreshData() { relire(); }

void TfrmVisuBalancesPersos::dsGrilleVisuDataChange() {
    // Layouts are not printed from here: the balance window prints through them.
    ActionImprimer->setEnabled(false);
    for (QAction* a : {ActionImprimer, ActionSeparateur2, ActionSeparateur3}) a->setVisible(false);
    // Without the data module there is no list to judge the actions by.
    if (!dm_) return;
    const bool vide = balances_.empty() || BalanceCourante() == nullptr;
    ActionAjouter->setEnabled(Ecriture());
    ActionModifier->setEnabled(Ecriture() && !vide);
    ActionSupprimer->setEnabled(Ecriture() && !vide);
    // Viewing needs a current row but no write access, unlike the three actions above.
    ActionVisualiser->setEnabled(!vide);
}

void TfrmVisuBalancesPersos::ChercherCode(const QString& texte) {
    if (texte.isEmpty()) return;
    // The layouts come in code order, so typing "C" stops at the first code starting with C.
    // Without a match the current row does not move.
    for (const TBalancePerso& b : balances_) {
        if (b.Code.startsWith(texte, Qt::CaseInsensitive)) {
            Positionner(b.BalanceId);
            syncGridToDataset();
            return;
        }
    }
}

void TfrmVisuBalancesPersos::Add() {
    if (Autorise(*this)) VisuModif(0);
}
void TfrmVisuBalancesPersos::Modify() {
    if (Autorise(*this)) VisuModif(1);
}
void TfrmVisuBalancesPersos::View() { VisuModif(2); }

// Opens the dialog to create (0), modify (1) or view (2), and reads the list again only when it
// was accepted. Modes 1 and 2 need a current layout and modes 0 and 1 write access.
void TfrmVisuBalancesPersos::VisuModif(int mode) {
    if (mode != 2 && !Ecriture()) return;
    const TBalancePerso* b = BalanceCourante();
    if (mode != 0 && !b) return;
    std::int64_t nouvel = -1;
    int r = mrCancel;
    try {
        // In creation the id of the current row may be passed too; the dialog drops it and works
        // with -1.
        r = TfrmDetailBalancePerso::Executer(dm_.get(), mode, b ? b->BalanceId : -1, nouvel, this);
    } catch (...) {
        dmMain()->Log('E', L("LEDRIN : Erreur lors de l'affichage de la fiche détail d'une balance personnalisée"),
                      QStringLiteral("TfrmVisuBalancesPersos.VisuModif"));
        throw;
    }
    if (r != mrOk) return;
    // Only a creation gives an id here. After a modification it is -1, and relire stays on the
    // current row.
    if (nouvel != -1) aRetrouver_ = nouvel;
    relire();
}

void TfrmVisuBalancesPersos::Delete() {
    if (!Autorise(*this)) return;
    const TBalancePerso* b = BalanceCourante();
    if (!b) return;
    if (MessageDlgQOR(L("Etes-vous sûr de vouloir supprimer la balance personnalisée ?"), mtWarning, mbYesNo, 0) !=
        mrYes)
        return;
    // The id and the row to go to next are taken before the deletion, while the row is still in
    // the list. The last layout has no neighbour, hence -1.
    const std::int64_t id = b->BalanceId;
    const std::int64_t suivant = balances_.size() <= 1 ? -1 : GetIdSuivant();
    try {
        dm_->SupprimerBalance(id);
    } catch (const std::exception& e) {
        dmMain()->Log('E', L("LEDRIN : ") + QString::fromUtf8(e.what()), QStringLiteral("TfrmVisuBalancesPersos.Delete"));
        throw;
    }
    // Set only after the deletion went through: when it throws, the list and its current row stay
    // as they were.
    aRetrouver_ = suivant;
    relire();
}

// ---- the layout dialog ----

TfrmDetailBalancePerso::TfrmDetailBalancePerso(TdmBalancesPersos& dm, int mode, std::int64_t id, QWidget* owner)
    : TfrmCModeleDetail(owner), dm_(dm), mode_(mode), id_(mode == 0 ? -1 : id) {
    setObjectName(QStringLiteral("frmDetailBalancePerso"));
    SetHelpContext(kAideDetail);
    resize(760, 480);

    pnHaut = new QFrame(PanelDetail);
    auto* haut = new QGridLayout(pnHaut);
    haut->addWidget(new QLabel(L("Code"), pnHaut), 0, 0);
    edCode = new QLineEdit(pnHaut);
    edCode->setMaxLength(10);
    // textEdited is sent for the user's typing and not for setText, so putting the text in upper
    // case does not call this again. setText moves the cursor to the end; restoring its position
    // lets the user type in the middle of a code.
    connect(edCode, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edCode->cursorPosition();
        edCode->setText(t.toUpper());
        edCode->setCursorPosition(pos);
    });
    haut->addWidget(edCode, 0, 1, 1, 3);
    lbClasse = new QLabel(L("Classe"), pnHaut);
    haut->addWidget(lbClasse, 1, 0);
    auto* colonnes = new QVBoxLayout;
    for (const char* t : {"Niveau Compte", "Niveau Classe", "Non éditée"}) colonnes->addWidget(new QLabel(L(t), pnHaut));
    haut->addLayout(colonnes, 2, 0);
    auto* groupes = new QHBoxLayout;
    for (int c = 0; c < 8; ++c) {
        rgClasse[static_cast<std::size_t>(c)] = new QGroupBox(QStringLiteral(" %1 ").arg(c + 1), pnHaut);
        auto* v = new QVBoxLayout(rgClasse[static_cast<std::size_t>(c)]);
        // Button 0 is the account level, 1 the class level and 2 not printed, in the order of the
        // labels on the left. The buttons have no text of their own, so the two orders must stay
        // the same.
        for (int b = 0; b < 3; ++b) {
            auto* rb = new QRadioButton(rgClasse[static_cast<std::size_t>(c)]);
            rbClasse[static_cast<std::size_t>(c)][static_cast<std::size_t>(b)] = rb;
            v->addWidget(rb);
            // clicked comes from the user and not from setChecked, so loading a layout does not
            // run ChoisirBouton.
            connect(rb, &QRadioButton::clicked, this, guarded([this, c, b] { ChoisirBouton(c, b); }));
            rb->installEventFilter(this);
        }
        rgClasse[static_cast<std::size_t>(c)]->installEventFilter(this);
        groupes->addWidget(rgClasse[static_cast<std::size_t>(c)]);
    }
    haut->addLayout(groupes, 2, 1, 1, 3);

    auto* bas = new QGridLayout;
    bas->addWidget(new QLabel(L("Comptes disponibles :"), PanelDetail), 0, 0);
    bas->addWidget(new QLabel(L("Comptes sélectionnés :"), PanelDetail), 0, 2);
    lsbDisponibles = new QListWidget(PanelDetail);
    lsbSelectionnes = new QListWidget(PanelDetail);
    for (QListWidget* l : {lsbDisponibles, lsbSelectionnes}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setSortingEnabled(true);
        l->setMouseTracking(true);
        // Mouse events reach a list's viewport, not the list itself, so the filter is set there.
        l->viewport()->installEventFilter(this);
    }
    bas->addWidget(lsbDisponibles, 1, 0);
    bas->addWidget(lsbSelectionnes, 1, 2);
    auto* boutons = new QVBoxLayout;
    const auto bouton = [&](QToolButton*& b, const char* texte, const char* aide, void (TfrmDetailBalancePerso::*f)()) {
        b = new QToolButton(PanelDetail);
        b->setText(QString::fromLatin1(texte));
        b->setToolTip(L(aide));
        // The connection outlives this local lambda, so the method pointer is captured by value.
        connect(b, &QToolButton::clicked, this, guarded([this, f] { (this->*f)(); }));
        boutons->addWidget(b);
    };
    bouton(sbAjout, ">", "Sélectionner un compte", &TfrmDetailBalancePerso::sbAjoutClick);
    bouton(sbAjoutTous, ">>", "Sélectionner tous les comptes", &TfrmDetailBalancePerso::sbAjoutTousClick);
    bouton(sbSupp, "<", "Supprimer un compte", &TfrmDetailBalancePerso::sbSuppClick);
    bouton(sbSuppTous, "<<", "Supprimer tous les comptes", &TfrmDetailBalancePerso::sbSuppTousClick);
    bas->addLayout(boutons, 1, 1);
    cbTousComptes = new QCheckBox(L("Tous les comptes"), PanelDetail);
    connect(cbTousComptes, &QCheckBox::clicked, this, guarded([this] { cbTousComptesClick(); }));
    bas->addWidget(cbTousComptes, 2, 0);

    auto* v = new QVBoxLayout(PanelDetail);
    v->addWidget(pnHaut);
    v->addLayout(bas);

    // The lists of the layout as stored now (every account available in creation).
    disponibles_ = dm_.ChargerComptes(id_, false);
    selectionnes_ = dm_.ChargerComptes(id_, true);
    // The selection as read, kept untouched beside the edited copy: the save compares it with what
    // is stored by then.
    luSelection_ = selectionnes_;
    SetFormAcces(mode_ == 0 ? fmAjout : mode_ == 1 ? fmModification : fmVisualisation);
    AppliquerFormAcces();
    if (mode_ == 0) {
        setWindowTitle(L("Création d'une balance personnalisée"));
        edCode->setFocus();
        // The buttons are set before the class is entered, because rgClasseEnter works out the
        // mode from them.
        for (auto& r : rbClasse) r[0]->setChecked(true);
        rgClasseEnter(0);
        return;
    }
    setWindowTitle(mode_ == 1 ? L("Modification d'une balance personnalisée")
                              : L("Visualisation d'une balance personnalisée"));
    Charger();
    if (mode_ == 1) {
        edCode->setReadOnly(true);
        rgClasseEnter(0);
        return;
    }
    // View: the selected accounts of every class, nothing editable.
    PanelDetail->setEnabled(true);
    btFermer->setText(L("Fermer"));
    // The panel itself stays enabled so that the selected accounts can be scrolled; what edits is
    // switched off piece by piece.
    pnHaut->setEnabled(false);
    for (QToolButton* b : {sbAjout, sbAjoutTous, sbSupp, sbSuppTous}) b->setEnabled(false);
    cbTousComptes->setVisible(false);
    lsbDisponibles->clear();
    lsbDisponibles->setEnabled(false);
    // No class can be entered in view mode, so the eight selections are shown together in one
    // list.
    std::vector<TObjComptes> tous;
    for (const auto& l : selectionnes_) tous.insert(tous.end(), l.begin(), l.end());
    remplir(lsbSelectionnes, tous);
    lsbSelectionnes->setEnabled(true);
}

TfrmDetailBalancePerso::~TfrmDetailBalancePerso() = default;

int TfrmDetailBalancePerso::Executer(TdmBalancesPersos* dm, int mode, std::int64_t id, std::int64_t& nouvelId,
                                     QWidget* owner) {
    nouvelId = -1;
    if (!dm || mode < 0 || mode > 2) return mrCancel;
    std::unique_ptr<TfrmDetailBalancePerso> d;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor when the block ends, also when the dialog's constructor throws. The
        // block closes before the dialog runs, so the user does not work under the wait cursor.
        // Override cursors stack, so each one set needs its own restore.
        struct Curseur {
            ~Curseur() { QApplication::restoreOverrideCursor(); }
        } curseur;
        d = std::make_unique<TfrmDetailBalancePerso>(*dm, mode, id, owner);
    }
    const int r = ExecuterDialogue(*d) == QDialog::Accepted ? mrOk : mrCancel;
    if (r == mrOk) nouvelId = d->NouvelId();
    return r;
}

void TfrmDetailBalancePerso::Charger() {
    // Kept as read, for the save to compare with the stored layout.
    lu_ = dm_.Lire(id_);
    edCode->setText(lu_.Code);
    for (std::size_t c = 0; c < 8; ++c) {
        const int m = lu_.Modes[c];
        // A stored mode outside 1 to 4 is edited as 1. Modes 1 and 4 both check button 0, the
        // account level; the box "Tous les comptes" tells them apart. Mode 3 checks button 2.
        modes_[c] = m >= 1 && m <= 4 ? m : 1;
        const int bouton = m == 2 ? 1 : m == 3 ? 2 : 0;
        rbClasse[c][static_cast<std::size_t>(bouton)]->setChecked(true);
    }
}

// Makes a class (0 to 7) the current one: puts the lists of the class being left in memory, works
// out the new one's mode from its buttons and shows its accounts.
void TfrmDetailBalancePerso::rgClasseEnter(int classe) {
    if (classe < 0 || classe > 7) return;
    // Must run before courante_ changes, as SavComptes writes to the current class. Only mode 4
    // has its accounts on screen; in another mode the widgets are empty, and saving them would
    // wipe the lists in memory.
    if (classe != courante_ && modes_[static_cast<std::size_t>(courante_)] == 4) SavComptes();
    courante_ = classe;
    for (int c = 0; c < 8; ++c) {
        QFont f = rgClasse[static_cast<std::size_t>(c)]->font();
        f.setUnderline(c == classe);
        rgClasse[static_cast<std::size_t>(c)]->setFont(f);
    }
    const auto& rb = rbClasse[static_cast<std::size_t>(classe)];
    int& m = modes_[static_cast<std::size_t>(classe)];
    // The account level is mode 1 or 4 depending on whether accounts are selected. A class left in
    // mode 4 with none chosen comes back as 1.
    if (rb[1]->isChecked()) m = 2;
    else if (rb[2]->isChecked()) m = 3;
    else m = selectionnes_[static_cast<std::size_t>(classe)].empty() ? 1 : 4;
    ShowComptes();
}

void TfrmDetailBalancePerso::ChoisirBouton(int classe, int bouton) {
    if (mode_ == 2) return;
    // Checked before the class is entered, since rgClasseEnter reads the buttons to find the mode.
    rbClasse[static_cast<std::size_t>(classe)][static_cast<std::size_t>(bouton)]->setChecked(true);
    if (classe != courante_) {
        rgClasseEnter(classe);
        return;
    }
    int& m = modes_[static_cast<std::size_t>(classe)];
    // Leaving the selection keeps its accounts in memory. With two chosen, going to the class
    // level gives mode 2, and coming back finds the two accounts and gives mode 4 again.
    if (m == 4) SavComptes();
    if (bouton == 1) m = 2;
    else if (bouton == 2) m = 3;
    else if (m != 1 && m != 4) m = selectionnes_[static_cast<std::size_t>(classe)].empty() ? 1 : 4;
    ShowComptes();
}

void TfrmDetailBalancePerso::remplir(QListWidget* liste, const std::vector<TObjComptes>& comptes) {
    liste->clear();
    for (const TObjComptes& c : comptes) {
        auto* item = new QListWidgetItem(c.Texte, liste);
        // SavComptes reads the id and the rank back from these same two roles, so they must change
        // together.
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(c.CompteId));
        item->setData(Qt::UserRole + 1, c.Position);
    }
}

void TfrmDetailBalancePerso::ShowComptes() {
    const int m = modes_[static_cast<std::size_t>(courante_)];
    const bool selection = m == 4;
    // setChecked does not send clicked, so this does not run cbTousComptesClick. The box is ticked
    // in modes 2 and 3 as well, but can be used only at the account level.
    cbTousComptes->setChecked(!selection);
    cbTousComptes->setEnabled(m == 1 || m == 4);
    if (selection) {
        remplir(lsbDisponibles, disponibles_[static_cast<std::size_t>(courante_)]);
        remplir(lsbSelectionnes, selectionnes_[static_cast<std::size_t>(courante_)]);
    } else {
        // The accounts stay in memory, only the widgets are emptied. From here SavComptes must not
        // run until a selection is shown again.
        lsbDisponibles->clear();
        lsbSelectionnes->clear();
    }
    lsbDisponibles->setEnabled(selection);
    lsbSelectionnes->setEnabled(selection);
    for (QToolButton* b : {sbAjout, sbAjoutTous, sbSupp, sbSuppTous}) b->setEnabled(selection);
}

// Copies the two widgets into the lists of the current class. The caller must make sure that this
// class is in mode 4 and that its accounts are the ones on screen.
void TfrmDetailBalancePerso::SavComptes() {
    const auto lire = [](QListWidget* l) {
        std::vector<TObjComptes> r;
        for (int i = 0; i < l->count(); ++i) {
            const QListWidgetItem* it = l->item(i);
            r.push_back({it->data(Qt::UserRole).toLongLong(), it->text(), it->data(Qt::UserRole + 1).toInt()});
        }
        return r;
    };
    disponibles_[static_cast<std::size_t>(courante_)] = lire(lsbDisponibles);
    selectionnes_[static_cast<std::size_t>(courante_)] = lire(lsbSelectionnes);
}

void TfrmDetailBalancePerso::cbTousComptesClick() {
    int& m = modes_[static_cast<std::size_t>(courante_)];
    if (m != 1 && m != 4) return;
    // Saved before the mode changes, so unticking the box later brings the same accounts back.
    if (m == 4) SavComptes();
    // The box already has its new state when clicked arrives.
    m = cbTousComptes->isChecked() ? 1 : 4;
    ShowComptes();
}

void TfrmDetailBalancePerso::deplacer(QListWidget* de, bool tous) {
    if (modes_[static_cast<std::size_t>(courante_)] != 4) return;
    QListWidget* vers = de == lsbDisponibles ? lsbSelectionnes : lsbDisponibles;
    // Goes from the last row to the first, because taking a row out shifts those after it.
    for (int i = de->count() - 1; i >= 0; --i) {
        if (!tous && !de->item(i)->isSelected()) continue;
        // takeItem hands the item over to the caller and addItem gives it to the other list, id
        // and rank included; that list sorts it into place.
        QListWidgetItem* it = de->takeItem(i);
        it->setSelected(false);
        vers->addItem(it);
    }
    // Keeps the lists in memory in step with the screen after each move.
    SavComptes();
}

void TfrmDetailBalancePerso::sbAjoutClick() { deplacer(lsbDisponibles, false); }
void TfrmDetailBalancePerso::sbAjoutTousClick() { deplacer(lsbDisponibles, true); }
void TfrmDetailBalancePerso::sbSuppClick() { deplacer(lsbSelectionnes, false); }
void TfrmDetailBalancePerso::sbSuppTousClick() { deplacer(lsbSelectionnes, true); }

// Makes a class current when the keyboard or the mouse reaches its group or one of its buttons,
// and shows the full text of a selected account as a tooltip. The event is then passed on to the
// base.
bool TfrmDetailBalancePerso::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress) {
        for (int c = 0; c < 8; ++c) {
            const auto& rb = rbClasse[static_cast<std::size_t>(c)];
            if (watched == rgClasse[static_cast<std::size_t>(c)] ||
                std::find(rb.begin(), rb.end(), watched) != rb.end()) {
                // The press comes before the click, so the class is already current when
                // ChoisirBouton runs. Qt does not support exceptions leaving an event handler,
                // hence RunGuarded.
                if (c != courante_ && mode_ != 2) RunGuarded([this, c] { rgClasseEnter(c); });
                break;
            }
        }
    }
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease) {
        for (QListWidget* l : {lsbDisponibles, lsbSelectionnes}) {
            if (watched != l->viewport()) continue;
            const auto* me = static_cast<QMouseEvent*>(e);
            const QListWidgetItem* it = l->itemAt(me->position().toPoint());
            // An empty text removes the tooltip left by the account pointed at before.
            l->setToolTip(it && it->isSelected() ? it->text() : QString());
        }
    }
    return TfrmCModeleDetail::eventFilter(watched, e);
}

// Answers the two plainest errors without going to the database. The save checks them again along
// with the rest, so this is a convenience and not the rule itself.
bool TfrmDetailBalancePerso::ControlerSaisie() {
    if (edCode->text().trimmed().isEmpty()) {
        Avertir(L("Vous devez renseigner le code de la balance."));
        edCode->setFocus();
        return false;
    }
    if (std::all_of(modes_.begin(), modes_.end(), [](int m) { return m == 3; })) {
        Avertir(L("Au moins une classe doit être éditée."));
        return false;
    }
    return true;
}

bool TfrmDetailBalancePerso::ValiderSaisie() {
    // Only the classes in selection keep accounts; the others give theirs back.
    ListesComptes selection;
    for (std::size_t c = 0; c < 8; ++c)
        if (modes_[c] == 4) selection[c] = selectionnes_[c];
    ResultatBalance r;
    try {
        // In modification the layout and selection first read go along, so a change made by
        // another user in between is refused and not overwritten.
        r = dm_.Enregistrer(id_, edCode->text(), modes_, selection, lu_, luSelection_);
    } catch (const std::exception& e) {
        dm_.Main().Log('E', L("LEDRIN : ") + QString::fromUtf8(e.what()),
                       QStringLiteral("TfrmDetailBalancePerso.ValiderSaisie"));
        throw;
    }
    // A refusal is an answer for the user, not an exception: the message is shown and false keeps
    // the dialog open with the entry intact.
    if (!r.enregistre) {
        Avertir(r.message);
        return false;
    }
    // Only a creation reports an id, which tells the list window to move to the new row.
    if (mode_ == 0) nouvelId_ = r.id;
    return true;
}

void TfrmDetailBalancePerso::Valider() {
    if (mode_ == 2) return;
    if (modes_[static_cast<std::size_t>(courante_)] == 4) SavComptes();
    // A selection without accounts is turned into mode 1, as the save would store it. This reads
    // the lists in memory, so it has to follow SavComptes.
    for (std::size_t c = 0; c < 8; ++c)
        if (modes_[c] == 4 && selectionnes_[c].empty()) modes_[c] = 1;
    // The save runs only when the entry passes its checks. mrNone cancels the closing, so the user
    // can correct the entry and try again.
    if (!ControlerSaisie() || !ValiderSaisie()) SetModalResult(mrNone);
}

// ---- the opener ----

void RegisterBalanceLayoutWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionBalancesPersos"), [](const ActionDef& a, TFormMode mode) {
        // Without access to the function the window is not opened at all.
        if (mode == fmNone) return;
        TfrmModeleVisu::ShowCreate<TfrmVisuBalancesPersos>(
            a.windowCaption.isEmpty() ? L("Balances personnalisées") : a.windowCaption, mode, voAtteindre);
    });
}

}  // namespace qor::ledrin::balance_layouts
