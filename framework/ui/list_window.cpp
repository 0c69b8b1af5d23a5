#include "framework/ui/list_window.h"

#include "framework/ui/icons.h"
#include "framework/ui/main_form.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "framework/ui/grid_rows.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/whole_titles.h"

namespace qor {

namespace {

constexpr int kLabelLeft = 8;
constexpr int kControlLeft = 100;
constexpr int kComboWidth = 200;
constexpr int kRowStep = 24;
constexpr int kMinWidth = 145;

bool usable(const QAction* action) {
    return action->isVisible() && action->isEnabled();
}

}  // namespace

int LargeurColonne(const QFontMetrics& fm, int caracteres, const QString& titre) {
    const int contenu = fm.horizontalAdvance(QString(std::max(caracteres, 0), QLatin1Char('0'))) + 12;
    // The title as the header draws it, centred with its spaces.
    return titre.trimmed().isEmpty() ? contenu : std::max(contenu, LargeurLigneTitre(fm, titre) + 16);
}

void PostRefresh(QWidget* window) {
    if (window) QCoreApplication::postEvent(window, new QEvent(kRefreshListEvent));
}

void PostRefreshAll() {
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<MergingChildWindow*>(w)) PostRefresh(w);
}

void LogWindowError(const QString& text, const QString& tag) {
    if (TdmMain* dm = dmMain())
        dm->Log('E', text, tag);
    else if (ServerLog)
        ServerLog->AddMsgError(text, tag);
}

// ---- ListWindowBase ----

ListWindowBase::ListWindowBase(QWidget* parent, bool ampersands) : MergingChildWindow(parent) {
    ActionAjouter = makeAction(QStringLiteral("&Ajouter..."), QStringLiteral("Ajouter|Ajouter un élément"),
                               QKeySequence(Qt::Key_Insert), true);
    ActionModifier =
        makeAction(QStringLiteral("&Modifier..."), QStringLiteral("Modifier|Modifier un élément"), {}, false);
    ActionSupprimer =
        makeAction(QStringLiteral("&Supprimer"), QStringLiteral("Supprimer|Supprimer un élément"),
                   QKeySequence(Qt::Key_Delete), false);
    ActionSeparateur1 = makeSeparator();
    ActionVisualiser = makeAction(QStringLiteral("Visualiser..."),
                                  QStringLiteral("Visualiser|Afficher un élément"), {}, false);
    ActionSeparateur2 = makeSeparator();
    ActionImprimer = makeAction(QStringLiteral("Im&primer..."), QStringLiteral("Imprimer "),
                                QKeySequence(Qt::CTRL | Qt::Key_P), true);
    ActionSeparateur3 = makeSeparator();
    ActionActualiser =
        makeAction(QStringLiteral("A&ctualiser"), QStringLiteral("Actualiser|Actualiser les données"),
                   QKeySequence(Qt::Key_F5), true);
    // The separator that parts the window's buttons from the main window's own on the main tool bar.
    tbSeparateurDebut_ = makeSeparator();
    tbSeparateurDebut_->setVisible(true);

    // The desktop theme's images of these standard commands; without a theme, images of our own, never
    // one that means something else (a disk for "print").
    ActionAjouter->setIcon(IconeAction(QStringLiteral("ActionAjouter"), QStringLiteral("Ajouter"), QStringLiteral("list-add")));
    ActionModifier->setIcon(IconeAction(QStringLiteral("ActionModifier"), QStringLiteral("Modifier"), QStringLiteral("document-edit")));
    ActionSupprimer->setIcon(IconeAction(QStringLiteral("ActionSupprimer"), QStringLiteral("Supprimer"), QStringLiteral("edit-delete")));
    ActionVisualiser->setIcon(IconeAction(QStringLiteral("ActionVisualiser"), QStringLiteral("Visualiser"), QStringLiteral("document-open")));
    ActionImprimer->setIcon(IconeAction(QStringLiteral("ActionImprimer"), QStringLiteral("Imprimer"), QStringLiteral("document-print")));
    ActionActualiser->setIcon(IconeAction(QStringLiteral("ActionActualiser"), QStringLiteral("Actualiser"), QStringLiteral("view-refresh")));

    connect(ActionAjouter, &QAction::triggered, this, guarded([this] {
                if (usable(ActionAjouter)) Add();
            }));
    connect(ActionModifier, &QAction::triggered, this, guarded([this] { ActionModifierExecute(); }));
    connect(ActionSupprimer, &QAction::triggered, this, guarded([this] {
                if (!usable(ActionSupprimer)) return;
                // While the deletion runs, a re-read that no longer finds the deleted row stands on the
                // row that followed it (the one before when it was the last), not on the first.
                const db::Dataset* ds = dataset();
                suppression_ = {GetIdCourant(), ds && ds->Active() ? ds->RecNo() : 0};
                struct Fin {
                    ListWindowBase* w;
                    ~Fin() { w->suppression_ = {}; }
                } fin{this};
                Delete();
            }));
    connect(ActionVisualiser, &QAction::triggered, this, guarded([this] {
                if (usable(ActionVisualiser)) View();
            }));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] {
                if (usable(ActionImprimer)) Print();
            }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] {
                if (usable(ActionActualiser)) RefreshAction();
            }));

    listArea_ = new QWidget(this);
    auto* areaLayout = new QVBoxLayout(listArea_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);

    pnSelection = new TExpandPanel(listArea_);
    pnSelection->setObjectName(QStringLiteral("pnSelection"));
    pnSelection->SetCanClose(false);
    // Folded, the panel is its strip; unfolded, as high as the rows it shows.
    connect(pnSelection, &TCustomExpandPanel::OnCollapse, this,
            [this] { RunGuarded([this] { placerControlesPropres(); }); });
    connect(pnSelection, &TCustomExpandPanel::OnExpand, this,
            [this] { RunGuarded([this] { placerControlesPropres(); }); });
    const auto label = [&](const QString& text) {
        auto* l = new QLabel(ampersands ? text : QString(text).remove(QLatin1Char('&')), pnSelection);
        l->hide();
        return l;
    };
    lbSelection = label(QStringLiteral("&Sélectionner"));
    lbTri = label(QStringLiteral("&Trier par"));
    lbAtteindre = label(QStringLiteral("&Atteindre"));
    cbSelection = new QComboBox(pnSelection);
    cbSelection->setObjectName(QStringLiteral("cbSelection"));
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Un chapitre"), QStringLiteral("Un compte"),
                           QStringLiteral("Un Chapitre/Compte"), QStringLiteral("Un Code de gestion"),
                           QStringLiteral("Un fournisseur")});
    cbSearch = new QComboBox(pnSelection);
    cbSearch->setEditable(true);
    cbSearch->setInsertPolicy(QComboBox::NoInsert);
    cbTri = new QComboBox(pnSelection);
    cbTri->addItems({QStringLiteral("Ordre chronologique"), QStringLiteral("Imputation")});
    edAtteindre = new QLineEdit(pnSelection);
    for (QWidget* w : std::initializer_list<QWidget*>{cbSelection, cbSearch, cbTri, edAtteindre}) w->hide();
    if (ampersands) {
        lbSelection->setBuddy(cbSelection);
        lbTri->setBuddy(cbTri);
        lbAtteindre->setBuddy(edAtteindre);
    }
    cbSelection->setGeometry(kControlLeft, 18, kComboWidth, 21);
    cbSearch->setGeometry(cbSelection->geometry().right() + 4, 18, kMinWidth, 21);
    cbTri->setGeometry(kControlLeft, 42, kComboWidth, 21);
    edAtteindre->setGeometry(kControlLeft, 66, kMinWidth, 21);
    // The window's own labelled controls: rows of a grid under the template's rows, its label column
    // as wide as the template's (placerControlesPropres).
    pnControlesPropres = new QWidget(pnSelection);
    pnControlesPropres->setObjectName(QStringLiteral("pnControlesPropres"));
    auto* grille = new QGridLayout(pnControlesPropres);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(0);
    grille->setVerticalSpacing(kRowStep - 21);
    grille->setColumnStretch(2, 1);
    pnControlesPropres->hide();

    // A window that fills the selection or sort combo with its own lines (establishments, say) gets a
    // combo wide enough to read them; the search box stays beside it.
    for (QComboBox* combo : {cbSelection, cbTri}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        const auto widen = [this, combo] {
            combo->resize(std::max(kComboWidth, combo->sizeHint().width()), combo->height());
            if (combo == cbSelection) cbSearch->move(cbSelection->geometry().right() + 4, cbSearch->y());
            placerControlesPropres();
        };
        connect(combo->model(), &QAbstractItemModel::rowsInserted, this, widen);
        connect(combo->model(), &QAbstractItemModel::modelReset, this, widen);
    }
    connect(cbSelection, &QComboBox::currentIndexChanged, this,
            guarded([this](int index) {
                const bool valeur = std::any_of(valeursSelection_.begin(), valeursSelection_.end(),
                                                [](const QPointer<QWidget>& w) { return w && !w->isHidden(); });
                cbSearch->setVisible(cbSelection->isVisible() && index > 0 && !valeur);
            }));
    connect(edAtteindre, &QLineEdit::textEdited, this, guarded([this](const QString& text) {
                const QString upper = text.toUpper();
                if (upper != text) {
                    const int caret = edAtteindre->cursorPosition();
                    edAtteindre->setText(upper);
                    edAtteindre->setCursorPosition(caret);
                }
            }));
    cbSearch->lineEdit()->installEventFilter(this);
    edAtteindre->installEventFilter(this);
    // A label that takes another font (the desktop's changed) moves the controls' column again.
    for (QLabel* l : {lbSelection, lbTri, lbAtteindre}) l->installEventFilter(this);

    DBGrid_VisuListe = new QTableView(listArea_);
    DBGrid_VisuListe->setObjectName(QStringLiteral("DBGrid_VisuListe"));
    DBGrid_VisuListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_VisuListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_VisuListe->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid_VisuListe->verticalHeader()->hide();
    SetNormalRowHeight(DBGrid_VisuListe);
    DBGrid_VisuListe->horizontalHeader()->setStretchLastSection(false);
    DBGrid_VisuListe->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid_VisuListe->addActions({ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1,
                                  ActionVisualiser, ActionSeparateur2, ActionImprimer, ActionSeparateur3,
                                  ActionActualiser});
    // The template's own main menu, disabled as the template has it: it stands in the main window's
    // menu bar while the window is the active child, never inside the window.
    auto* mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu"));
    mainMenu->hide();
    QMenu* selection = mainMenu->addMenu(QStringLiteral("Selection"));
    selection->addActions({ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1, ActionVisualiser,
                           ActionSeparateur2, ActionImprimer, ActionSeparateur3, ActionActualiser});
    selection->setEnabled(false);
    dsGrilleVisu = new DatasetTableModel(this);
    DBGrid_VisuListe->setModel(dsGrilleVisu);
    // The columns keep their widths (the user's too) across a refresh, a cancelled edit or another
    // query: followed before the free width is shared out again on each reset.
    SuiviTitres::De(DBGrid_VisuListe->horizontalHeader())->Suivre();
    InstallerMenuGrille(DBGrid_VisuListe);
    connect(DBGrid_VisuListe->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onGridRowChanged(current); });
    connect(DBGrid_VisuListe, &QTableView::doubleClicked, this, guarded([this] { ActionModifierExecute(); }));
    connect(dsGrilleVisu, &QAbstractItemModel::modelReset, this,
            [this] { RunGuarded([this] { RedimensionnerColonne(); }); });

    areaLayout->addWidget(pnSelection);
    areaLayout->addWidget(DBGrid_VisuListe, 1);

    // The actions work while the focus is anywhere in the window (and on the main tool bar).
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer,
                       ActionActualiser}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    applyRowLayout();
}

ListWindowBase::~ListWindowBase() = default;

QAction* ListWindowBase::makeAction(const QString& caption, const QString& hint, const QKeySequence& shortcut,
                                    bool enabled) {
    auto* action = new QAction(caption, this);
    AppliquerConseil(action, hint);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    action->setEnabled(enabled);
    action->setVisible(false);
    return action;
}

QAction* ListWindowBase::makeSeparator() {
    auto* action = new QAction(this);
    action->setSeparator(true);
    action->setEnabled(false);
    action->setVisible(false);
    return action;
}

QList<QAction*> ListWindowBase::ToolBarActions() const {
    return {tbSeparateurDebut_, ActionAjouter,     ActionModifier, ActionSupprimer,   ActionSeparateur1,
            ActionVisualiser,   ActionSeparateur2, ActionImprimer, ActionSeparateur3, ActionActualiser};
}

void ListWindowBase::SetFormMode(TFormMode mode) {
    formMode_ = mode;
    if (mode == fmNone) {
        closedAtOnce_ = true;
        CloseWindow();
        return;
    }
    // One the last mode showed and the window hid since is the window's choice: it stays hidden.
    for (QAction* a : montreesParMode_)
        if (!a->isVisible() && !retirees_.contains(a)) retirees_.append(a);
    const bool readWrite = mode == fmReadWrite;
    const bool modify = readWrite || mode == fmModifyOnly;
    montreesParMode_.clear();
    const auto montrer = [this](QAction* a, bool visible) {
        if (retirees_.contains(a)) return;
        a->setVisible(visible);
        if (visible) montreesParMode_.append(a);
    };
    montrer(ActionAjouter, readWrite);
    montrer(ActionSupprimer, readWrite);
    montrer(ActionModifier, modify);
    // The first separator parts the edit commands from the rest: with none of them left it parts nothing.
    montrer(ActionSeparateur1,
            ActionAjouter->isVisible() || ActionModifier->isVisible() || ActionSupprimer->isVisible());
    for (QAction* a :
         {ActionVisualiser, ActionImprimer, ActionActualiser, ActionSeparateur2, ActionSeparateur3})
        montrer(a, true);
    if (mode == fmReadOnly) {
        for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setEnabled(false);
    }
    dsGrilleVisuDataChange();
}

void ListWindowBase::RetirerActions(const QList<QAction*>& actions) {
    for (QAction* a : actions) {
        if (!retirees_.contains(a)) retirees_.append(a);
        a->setVisible(false);
    }
}

void ListWindowBase::SetVisuOptions(TVisuOptions options) {
    if (options == visuOptions_) return;
    visuOptions_ = options;
    applyRowLayout();
}

void ListWindowBase::applyRowLayout() {
    const TVisuOptions options = visuOptions_ < 0 ? 0 : visuOptions_;
    int row = 0;
    // A control (or label) the window hid and disabled is not part of its list: the options given later
    // keep it hidden, in its row's place.
    const auto montrer = [](QWidget* w, bool shown) {
        if (shown && w->isHidden() && !w->isEnabledTo(w->parentWidget())) return;
        w->setVisible(shown);
    };
    const auto place = [&](QLabel* label, std::initializer_list<QWidget*> controls, bool shown) {
        montrer(label, shown);
        for (QWidget* c : controls) montrer(c, shown);
        if (!shown) return;
        label->move(kLabelLeft, 22 + decalage_ + row * kRowStep);
        for (QWidget* c : controls) c->move(c->x(), 18 + decalage_ + row * kRowStep);
        ++row;
    };
    place(lbSelection, {cbSelection}, (options & voSelectionner) != 0);
    cbSearch->move(cbSearch->x(), cbSelection->y());
    cbSearch->setVisible(cbSelection->isVisible() && cbSelection->currentIndex() > 0);
    place(lbTri, {cbTri}, (options & voTrier) != 0);
    place(lbAtteindre, {edAtteindre}, (options & voAtteindre) != 0);
    lignesModele_ = row;
    alignerControles();
    placerControlesPropres(true);
    ResizeRule();
}

QLabel* ListWindowBase::AjouterControle(const QString& libelle, QWidget* controle) {
    auto* label = new QLabel(libelle, pnControlesPropres);
    label->setBuddy(controle);
    controle->setParent(pnControlesPropres);
    auto* grille = static_cast<QGridLayout*>(pnControlesPropres->layout());
    const int ligne = static_cast<int>(controlesPropres_.size());
    grille->addWidget(label, ligne, 0);
    grille->addWidget(controle, ligne, 1);
    libellesPropres_.append(label);
    controlesPropres_.append(controle);
    // Shown or hidden by the window: its row comes or goes, the panel follows.
    controle->installEventFilter(this);
    label->installEventFilter(this);
    alignerControles();
    placerControlesPropres(true);
    return label;
}

void ListWindowBase::AjouterValeurSelection(QWidget* controle, TPlaceValeur place) {
    controle->setParent(pnSelection);
    (place == TPlaceValeur::ApresLaRecherche ? valeursApres_ : valeursSelection_).append(controle);
    controle->installEventFilter(this);
    placerControlesPropres();
}

void ListWindowBase::ControlesPropresEnTete(bool enTete) {
    propresEnTete_ = enTete;
    applyRowLayout();
}

void ListWindowBase::placerControlesPropres(bool visibilite) {
    // The search box to the panel's edge from where it stands (a window may have narrowed the
    // selection combo), less the room of the values after it.
    int apres = 0;
    for (QWidget* v : valeursApres_)
        if (v && !v->isHidden()) apres += std::max({kMinWidth, v->minimumWidth(), v->sizeHint().width()}) + 4;
    cbSearch->resize(std::max(kMinWidth, pnSelection->width() - cbSearch->x() - 2 - apres), cbSearch->height());
    int x = cbSearch->geometry().right() + 5;
    for (QWidget* v : valeursApres_) {
        if (!v || v->isHidden()) continue;
        const int largeur = std::max({kMinWidth, v->minimumWidth(), v->sizeHint().width()});
        v->setGeometry(x, cbSelection->y(), largeur, cbSearch->height());
        x += largeur + 4;
    }
    bool valeur = false;
    for (QWidget* v : valeursSelection_) {
        if (!v) continue;
        v->setGeometry(cbSearch->x(), cbSelection->y(), cbSearch->width(), cbSearch->height());
        valeur = valeur || !v->isHidden();
    }
    // One control in the search box's place at a time.
    if (valeur) cbSearch->hide();

    bool ligne = false;
    for (qsizetype i = 0; i < controlesPropres_.size(); ++i) {
        if (!controlesPropres_[i] || !libellesPropres_[i]) continue;
        const bool shown = !controlesPropres_[i]->isHidden();
        libellesPropres_[i]->setVisible(shown);
        ligne = ligne || shown;
    }
    auto* grille = static_cast<QGridLayout*>(pnControlesPropres->layout());
    grille->setColumnMinimumWidth(0, std::max(0, cbSelection->x() - kLabelLeft));
    grille->invalidate();
    const int hauteur = ligne ? grille->sizeHint().height() : 0;
    // Above the template's rows, these come down by the rows' height.
    const int decalage = propresEnTete_ && ligne ? hauteur + kRowStep - 21 : 0;
    if (decalage != decalage_) {
        decalage_ = decalage;
        applyRowLayout();
        return;
    }
    const int basModele = 18 + decalage_ + lignesModele_ * kRowStep;
    const int haut = propresEnTete_ ? 18 : basModele;
    if (ligne) {
        const int largeur = std::max(pnSelection->width() - kLabelLeft - 4, grille->sizeHint().width());
        pnControlesPropres->setGeometry(kLabelLeft, haut, largeur, hauteur);
    }
    pnControlesPropres->setVisible(ligne);
    const bool panneau = lignesModele_ > 0 || ligne;
    // Under the last row shown: the template's, or the window's own.
    const bool propresEnBas = ligne && (!propresEnTete_ || lignesModele_ == 0);
    const int bas = propresEnBas ? haut + hauteur + 6 : basModele + 4;
    pnSelection->setFixedHeight(!panneau                                   ? 0
                                : pnSelection->State() == esCollapse ? TCustomExpandPanel::kFoldedHeight
                                                                       : bas);
    if (visibilite) pnSelection->setVisible(panneau);
}

std::int64_t ListWindowBase::GetIdCourant() const {
    const db::Dataset* ds = dataset();
    if (!ds || !ds->Active() || ds->IsEmpty()) return -1;
    return const_cast<db::Dataset*>(ds)->Fields(0).AsLargeInt();
}

void ListWindowBase::Positionner(std::int64_t id) { positionner(id, rangApresSuppression(id)); }

int ListWindowBase::rangApresSuppression(std::int64_t id) const {
    return id >= 0 && id == suppression_.id ? suppression_.rang : 0;
}

void ListWindowBase::positionner(std::int64_t id, int rangSiAbsente) {
    db::Dataset* ds = dataset();
    if (!ds || !ds->Active()) return;
    syncing_ = true;
    try {
        bool trouvee = false;
        if (db::PagedQuery* paged = dsGrilleVisu->Paged()) {
            // The row may not be read yet: the query reads the rows up to it.
            trouvee = !paged->IsEmpty() && paged->LocateRow(paged->Fields(0).FieldName(), db::Value(static_cast<long long>(id)));
            // The row at that place may not be read yet either.
            if (!trouvee)
                while (rangSiAbsente > paged->RecordCount() && paged->CanFetchMore() && paged->FetchMore() > 0) {
                }
        } else {
            ds->First();
            while (!ds->Eof() && ds->Fields(0).AsLargeInt() != id) ds->Next();
            trouvee = !ds->Eof();
        }
        if (!trouvee) {
            if (rangSiAbsente > 0 && !ds->IsEmpty())
                ds->SetRecNo(std::min(rangSiAbsente, ds->RecordCount()));
            else
                ds->First();
        }
    } catch (...) {
        syncing_ = false;
        throw;
    }
    syncing_ = false;
    syncGridToDataset();
}

void ListWindowBase::RelireListe(const std::function<void()>& reopen) {
    const std::int64_t id = GetIdCourant();
    // A paged list comes back to its row by the row's place in the order: the rows up to it are read
    // again in one statement, whatever its depth.
    db::PagedQuery* paged = dsGrilleVisu->Paged();
    const std::vector<db::Value> place = paged ? paged->CurrentKey() : std::vector<db::Value>();
    if (TdmMain* dm = dmMain()) dm->RafraichirInstantane();
    syncing_ = true;
    try {
        reopen();
    } catch (...) {
        syncing_ = false;
        dsGrilleVisu->Reset();
        throw;
    }
    syncing_ = false;
    dsGrilleVisu->Reset();
    // A window may give the grid another query in `reopen` (the one read before may be gone): the row's
    // place is sought again only in the query that was read before.
    if (paged && dsGrilleVisu->Paged() == paged && paged->Active() && !place.empty()) paged->FetchThrough(place);
    // The row being deleted is gone: the list stands where it was, on the row that followed it.
    positionner(id, rangApresSuppression(id));
}

void ListWindowBase::syncGridToDataset() {
    db::Dataset* ds = dataset();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        dsGrilleVisuDataChange();
        emit CurrentRowChanged();
        return;
    }
    const int row = ds->RecNo() - 1;
    // The grid scrolls only to a cell it shows: the first column is often a hidden identifier, so the
    // row is reached through the current column when shown, otherwise through the first one shown.
    int column = DBGrid_VisuListe->currentIndex().column();
    if (column < 0 || DBGrid_VisuListe->isColumnHidden(column)) {
        column = 0;
        const QHeaderView* header = DBGrid_VisuListe->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical)) {
                column = logical;
                break;
            }
        }
    }
    const QModelIndex target = dsGrilleVisu->index(row, column);
    if (DBGrid_VisuListe->currentIndex().row() == row) {
        DBGrid_VisuListe->scrollTo(target);
        dsGrilleVisuDataChange();
        emit CurrentRowChanged();
        return;
    }
    DBGrid_VisuListe->setCurrentIndex(target);  // onGridRowChanged follows
}

void ListWindowBase::onGridRowChanged(const QModelIndex& current) {
    if (syncing_) return;
    RunGuarded([&] {
        db::Dataset* ds = dataset();
        if (ds && ds->Active() && current.isValid()) ds->SetRecNo(current.row() + 1);
        dsGrilleVisuDataChange();
        emit CurrentRowChanged();
    });
}

void ListWindowBase::RedimensionnerColonne() {
    QHeaderView* header = DBGrid_VisuListe->horizontalHeader();
    const int count = dsGrilleVisu->columnCount();
    if (columnToResize_ < 0 || columnToResize_ >= count) return;
    int others = 0;
    for (int c = 0; c < count; ++c)
        if (c != columnToResize_ && !header->isSectionHidden(c)) others += header->sectionSize(c);
    // Never narrower than its title, however narrow the window.
    const QString titre = dsGrilleVisu->headerData(columnToResize_, Qt::Horizontal).toString();
    const int moins = std::max(64, titre.trimmed().isEmpty() ? 0 : LargeurTitre(*header, titre));
    header->resizeSection(columnToResize_, std::max(moins, DBGrid_VisuListe->width() - others - count - 29));
}

void ListWindowBase::ActionModifierExecute() {
    if (usable(ActionModifier))
        Modify();
    else if (usable(ActionVisualiser))
        View();
}

void ListWindowBase::alignerControles() {
    // The labels as wide as their words (a window may have renamed them), the controls' column just
    // beyond the widest: a label never runs under its combo, whatever the desktop's font.
    int gauche = kControlLeft;
    for (QLabel* l : {lbSelection, lbTri, lbAtteindre}) {
        l->adjustSize();
        if (!l->isHidden()) gauche = std::max(gauche, l->x() + l->width() + 8);
    }
    // The window's own labels stand in the same column.
    for (qsizetype i = 0; i < controlesPropres_.size(); ++i)
        if (controlesPropres_[i] && libellesPropres_[i] && !controlesPropres_[i]->isHidden())
            gauche = std::max(gauche, kLabelLeft + libellesPropres_[i]->sizeHint().width() + 8);
    const int dx = gauche - cbSelection->x();
    if (dx == 0) return;
    // The whole column moves, a window's own controls placed beside the template's with it.
    const int colonne = cbSelection->x();
    for (QWidget* w : pnSelection->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->x() >= colonne && w != lbSelection && w != lbTri && w != lbAtteindre &&
            w != pnSelection->ArrowButton() && w != pnSelection->CloseButton())
            w->move(w->x() + dx, w->y());
}

void ListWindowBase::ResizeRule() {
    alignerControles();
    placerControlesPropres();
    RedimensionnerColonne();
}

bool ListWindowBase::libellePropre(QObject* o) const {
    auto* label = qobject_cast<QLabel*>(o);
    return label && libellesPropres_.contains(label);
}

bool ListWindowBase::controlePropre(QObject* o) const {
    auto* w = qobject_cast<QWidget*>(o);
    return w && (controlesPropres_.contains(w) || valeursSelection_.contains(w) || valeursApres_.contains(w));
}

void ListWindowBase::InstallerMenuGrille(QAbstractItemView* grille) {
    if (!grille || grillesMenu_.contains(grille)) return;
    grillesMenu_.append(grille);
    grille->installEventFilter(this);
    grille->viewport()->installEventFilter(this);
}

QAbstractItemView* ListWindowBase::grilleMenu(QObject* o) const {
    for (const QPointer<QAbstractItemView>& g : grillesMenu_)
        if (g && (o == g || o == g->viewport())) return g;
    return nullptr;
}

bool ListWindowBase::event(QEvent* e) {
    if (e->type() == kRefreshListEvent) {
        RunGuarded([this] { RefreshMessage(); });
        return true;
    }
    return MergingChildWindow::event(e);
}

bool ListWindowBase::eventFilter(QObject* watched, QEvent* e) {
    bool handled = false;
    RunGuarded([&] {
        QAbstractItemView* grille = grilleMenu(watched);
        if (grille && e->type() == QEvent::ContextMenu &&
            DBGrid_VisuListe->contextMenuPolicy() == Qt::ActionsContextMenu) {
            // The grid's pop-up, with Modifier as its default (bold) item.
            const QList<QAction*> actions = DBGrid_VisuListe->actions();
            if (!actions.isEmpty()) {
                auto* menu = new QMenu(this);
                menu->setObjectName(QStringLiteral("pmGrille"));
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->addActions(actions);
                if (actions.contains(ActionModifier) && ActionModifier->isVisible())
                    menu->setDefaultAction(ActionModifier);
                menu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
                handled = true;
            }
        } else if (grille && watched == grille && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ActionModifierExecute();
                handled = true;
            }
        } else if (watched == cbSearch->lineEdit() && e->type() == QEvent::KeyPress && Majuscules) {
            auto* key = static_cast<QKeyEvent*>(e);
            const QString text = key->text();
            if (text.size() == 1 && text[0] >= QLatin1Char('a') && text[0] <= QLatin1Char('z')) {
                QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers() | Qt::ShiftModifier,
                                text.toUpper());
                QCoreApplication::sendEvent(watched, &upper);
                handled = true;
            }
        } else if ((watched == lbSelection || watched == lbTri || watched == lbAtteindre ||
                    libellePropre(watched)) &&
                   e->type() == QEvent::FontChange) {
            ResizeRule();
        } else if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) &&
                   controlePropre(watched)) {
            // A value box gone, the search box comes back where the selection offers it.
            if (e->type() == QEvent::HideToParent && valeursSelection_.contains(qobject_cast<QWidget*>(watched)) &&
                cbSelection->isVisible() && cbSelection->currentIndex() > 0 &&
                std::none_of(valeursSelection_.begin(), valeursSelection_.end(),
                             [](const QPointer<QWidget>& w) { return w && !w->isHidden(); }))
                cbSearch->show();
            alignerControles();
            placerControlesPropres(true);
        } else if (watched == edAtteindre) {
            // Suppr edits the go-to box instead of deleting the current row.
            if (e->type() == QEvent::FocusIn) ActionSupprimer->setShortcut(QKeySequence());
            if (e->type() == QEvent::FocusOut) ActionSupprimer->setShortcut(QKeySequence(Qt::Key_Delete));
        }
    });
    return handled || MergingChildWindow::eventFilter(watched, e);
}

void ListWindowBase::resizeEvent(QResizeEvent* e) {
    MergingChildWindow::resizeEvent(e);
    RunGuarded([this] { ResizeRule(); });
}

void ListWindowBase::showEvent(QShowEvent* e) {
    MergingChildWindow::showEvent(e);
    RunGuarded([this] {
        if (ChildWindowHost* host = CurrentChildWindowHost(); host && host->ChildWindows().contains(this)) {
            host->PlaceChild(this);
            // The menus' help page serves a window that has none of its own.
            if (HelpContext() == 0) SetHelpContext(host->MenuHelpContext());
        }
        ResizeRule();
    });
}

// ---- TfrmModeleVisu ----

TfrmModeleVisu::TfrmModeleVisu(QWidget* parent) : ListWindowBase(parent, true) {
    setObjectName(QStringLiteral("frmModeleVisu"));
    mSelAvancee = new QPlainTextEdit(pnSelection);
    mSelAvancee->setReadOnly(true);
    mSelAvancee->hide();
    mSelAvancee->setGeometry(cbSearch->x(), 18, kMinWidth - 30, 42);
    mSelAvancee->installEventFilter(this);

    pnTotal = new QFrame(this);
    pnTotal->setObjectName(QStringLiteral("pnTotal"));
    pnTotal->setFixedHeight(28);
    lbTotal = new QLabel(QStringLiteral("Total "), pnTotal);
    nbcTotal = new TNombreCurrency(pnTotal);
    nbcTotal->setReadOnly(true);
    nbcTotal->resize(145, 21);
    lbTotal->hide();
    nbcTotal->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(listArea(), 1);
    layout->addWidget(pnTotal);
}

std::int64_t TfrmModeleVisu::GetIdSuivant() const {
    db::Dataset* ds = dsGrilleVisu->Dataset();
    if (!ds || !ds->Active() || ds->IsEmpty()) return -1;
    const db::Dataset::Bookmark here = ds->GetBookmark();
    // The last row held of a paged list may not be the last one.
    if (db::PagedQuery* paged = dsGrilleVisu->Paged(); paged && here == ds->RecordCount() - 1) paged->FetchMore();
    const int last = ds->RecordCount() - 1;
    const int target = here < last ? here + 1 : std::max(0, here - 1);
    ds->GotoBookmark(target);
    const std::int64_t id = ds->Fields(0).AsLargeInt();
    ds->GotoBookmark(here);
    return id;
}

Currency TfrmModeleVisu::TotalColonne(int column) {
    db::Dataset* ds = dsGrilleVisu->Dataset();
    if (!ds || !ds->Active()) throw db::DatasetError("TotalColonne : la liste n'est pas ouverte");
    // Over a paged list the server totals the rows not read yet too.
    if (db::PagedQuery* paged = dsGrilleVisu->Paged()) return paged->Sum(paged->Fields(column).FieldName());
    const std::int64_t id = GetIdCourant();
    Currency total;
    const QSignalBlocker blocker(DBGrid_VisuListe->selectionModel());
    for (ds->First(); !ds->Eof(); ds->Next()) {
        total += ds->Fields(column).AsCurrency();
    }
    Positionner(id);
    return total;
}

QMenu* ListWindowBase::MenuPropre(const QString& titre, const QList<QAction*>& actions) {
    QMenu* menu = OwnMenus().value(0);
    if (!menu) return nullptr;
    menu->setTitle(titre);
    menu->setEnabled(true);
    if (!actions.isEmpty()) {
        menu->clear();  // the actions belong to the window: only their places in the menu go
        menu->addActions(actions);
    }
    return menu;
}

void TfrmModeleVisu::Actualiser() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        RefreshData();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TfrmModeleVisu::AddUserToolAction(QAction* action) {
    userActions_.append(action);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
}

void TfrmModeleVisu::AfficherTotal(bool visible) {
    lbTotal->setVisible(visible);
    nbcTotal->setVisible(visible);
    ResizeRule();
}

QList<QAction*> TfrmModeleVisu::ToolBarActions() const {
    return ListWindowBase::ToolBarActions() + userActions_;
}

void TfrmModeleVisu::placerSelAvancee() {
    const QRect deuxLignes(cbSearch->x(), cbSelection->y(), std::max(0, cbSearch->width() - 30), kRowStep + 21);
    bool libre = cbSelection->y() + kRowStep + 21 <= pnSelection->height();
    for (QWidget* w : pnSelection->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (libre && w != mSelAvancee && w != cbSearch && !w->isHidden() && !w->isWindow() &&
            w->geometry().intersects(deuxLignes) && w->y() > cbSelection->geometry().bottom())
            libre = false;
    mSelAvancee->setGeometry(deuxLignes.x(), deuxLignes.y(), deuxLignes.width(), libre ? deuxLignes.height() : 21);
}

bool TfrmModeleVisu::eventFilter(QObject* watched, QEvent* e) {
    if (watched == mSelAvancee && e->type() == QEvent::ShowToParent) RunGuarded([this] { placerSelAvancee(); });
    return ListWindowBase::eventFilter(watched, e);
}

void TfrmModeleVisu::ResizeRule() {
    ListWindowBase::ResizeRule();
    placerSelAvancee();
    const int totalLeft = std::max(kMinWidth, pnTotal->width() - nbcTotal->width() - 5);
    nbcTotal->move(totalLeft, 3);
    // A window may title its total with its own words: the label is as wide as they are.
    lbTotal->adjustSize();
    lbTotal->move(std::max(kMinWidth, pnTotal->width() - nbcTotal->width() - lbTotal->width() - 10), 6);
}

}  // namespace qor
