/*
 * Runs the mandating window: a tree of slips with the list under its node, a mandate list and a
 * market-assignment list, each on a tab. The pages share one TdmMandatement, whose queries are
 * detached from the grid models before being redefined and attached again. ChoisirPage sets the
 * commands of a page and may reload it; a changed criterion reloads its own list. Printing and
 * extraction build their query from the same selection as the grid. While remplissage_ is set, the
 * handlers that test it ignore changes made by code.
 */
#include "pilvo/expenses/mandating/ui/mandating_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/items.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/list_window.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/icons.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "framework/globals.h"
#include "framework/ui/advanced_selection_window.h"
#include "pilvo/expenses/mandating/mandate_documents.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/expenses/mandating/ui/mandate_detail_dialog.h"
#include "pilvo/expenses/mandating/ui/list_page_parts.h"
#include "pilvo/expenses/mandating/ui/mandating_dialogs.h"
#include "pilvo/expenses/mandating/mandate_list_reports.h"
#include "platform/report/dataset_source.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::mandating {

namespace {

constexpr int kRoleId = Qt::UserRole;
constexpr int kRoleMontant = Qt::UserRole + 1;
constexpr int kRoleEdite = Qt::UserRole + 2;
// Stands for the root of the tree. NoeudCourant also answers it when nothing is selected, so a
// refresh then lands on the root. It differs from the -1 by which BordereauSelectionne says that
// no slip is concerned.
constexpr std::int64_t kRacine = -2;
constexpr int kRoleNiveau = Qt::UserRole + 3;

// The mandate list's selection lines, their code being their position here (kept when "Hors
// marché" is left out).
const char* const kSelections[] = {"Tout",         "Un service",   "Un domaine",     "Une activité",
                                   "Un compte",    "Un fournisseur", "Un montant",   "Une date",
                                   "Une origine",  "Un engagement", "Même montant", "Un N° de facture",
                                   "Hors marché",  " < Sélection avancée >"};
// No line of this table is left out when the combo is filled, so here the position itself is the
// criterion code. Inserting a line would shift the codes tested in cbSelectionAffectChange,
// valeurAffect and ligneCritereAffect.
const char* const kSelectionsAffect[] = {"Tout",          "Un Service",    "Un compte",  "Une catégorie", "Une Rubrique",
                                         "Une Procédure", "Un fournisseur", "Un montant", "Une date"};
// The position chosen is sent as the origin of the selection, so the order of these texts is part
// of what the query receives.
const char* const kOrigines[] = {"Indifférente", "Interne", "DAO comptable", "DAO régisseur", "Sur Extourne"};
const char* const kTris[] = {"Numéro de mandat", "Service+Compte", "Compte ", "Fournisseur", "Montant", "Engagement",
                             "Origine"};
// The sort index has to be read with its own list: position 5 is "Engagement" in kTris and
// "Catégorie" here.
const char* const kTrisAffect[] = {"Numéro de mandat", "Service+Compte", "Compte ", "Fournisseur",
                                   "Montant",          "Catégorie",      "Rubrique", "Procédure"};

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

// The hourglass while the lists are read.
class Sablier {
  public:
    // Qt keeps override cursors on a stack, so nested hourglasses undo themselves in the right
    // order, and the destructor restores the cursor even when a read throws.
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and unbalance that stack.
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

QAction* action(QWidget* owner, QList<QAction*>& liste, const char* nom, const QString& caption, const QString& hint) {
    QAction* a = NewWindowAction(owner, liste, QString::fromLatin1(nom), caption, hint);
    return a;
}

QAction* element(QMenu* menu, QAction* source) { return ElementMenu(menu, source); }

QTableView* grille(QWidget* parent, DatasetTableModel*& modele) { return GrilleDataset(parent, modele); }

// Titles over the columns of a list, from the first: those not named keep the header's own alignment.
void alignerTitres(DatasetTableModel* modele, std::initializer_list<Qt::Alignment> titres) {
    // An empty alignment still uses up its place: with centre, empty, right, column 1 is left as
    // it was and column 2 goes to the right.
    int colonne = 0;
    for (const Qt::Alignment a : titres) modele->SetTitleAlignment(colonne++, a);
}

// A mandate list's titles: centred, but the account's at the left.
void alignerTitresListe(DatasetTableModel* modele, int derniere) {
    // `derniere` is the last column included, so 9 covers ten columns. Column 5 has to remain the
    // account in both lists that use this.
    for (int c = 0; c <= derniere; ++c) modele->SetTitleAlignment(c, c == 5 ? Qt::AlignLeft : Qt::AlignHCenter);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

TfrmVisuMandatement::TfrmVisuMandatement(const QString& contexte, int niveauAcces, std::unique_ptr<TdmMandatement> dm,
                                         QWidget* parent)
    : MergingChildWindow(parent), dm_(std::move(dm)), contexte_(contexte), niveauAcces_(niveauAcces) {
    try {
        // A module handed in by the caller is kept; one is created on the main data module and the
        // session only when none was given.
        if (!dm_) dm_ = std::make_unique<TdmMandatement>(*dmMain(), ContexteSession());
        // The market page and "Hors marché" follow the establishment's forecast flag (in Ledrin too).
        epcp_ = dm_->SuiviEPCP();
    } catch (const std::exception& e) {
        // Without its data module the window cannot show anything: the opening gives up (and logs it too).
        dmMain()->Log('I', QStringLiteral("Erreur à la création du DataModule associé au Mandatement"),
                      QString::fromUtf8(e.what()) + QStringLiteral(" TfrmVisuMandatement.FormCreate"));
        // ShowCreate catches the exception and answers nullptr, so no half-built window reaches
        // its caller.
        throw;
    }
    dateTravail_ = dm_->Session().dateTravail;
    nbDecimales_ = dm_->Session().nbDecimales;
    SetHelpContext(contexte_ == QLatin1String("LEDRIN")      ? 421
                   : contexte_ == QLatin1String("PILVOICON") ? 384
                                                              : 381);
    Pages = new QTabWidget(this);
    auto* documents = new QWidget(Pages);
    auto* liste = new QWidget(Pages);
    auto* affectations = new QWidget(Pages);
    construirePageDocuments(documents);
    construirePageListe(liste);
    construirePageAffectations(affectations);
    // The tabs are added in the order of PageDocuments, PageListe and PageAffectations, because
    // those values are compared with the index of the current tab.
    Pages->addTab(documents, QStringLiteral("Documents"));
    Pages->addTab(liste, QStringLiteral("Liste des mandats"));
    Pages->addTab(affectations, QStringLiteral("Affectations de marché"));
    // The market page only for an establishment that follows the purchase forecast.
    Pages->setTabVisible(PageAffectations, epcp_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);
    // Comes after the three pages, as it attaches popup actions to their tree and grids, and
    // before the first refresh, as SelectionnerNoeud enables and disables those actions.
    creerActions();

    operateurs_ = CreerOperateurs();
    edMontant->SetDecimalCount(nbDecimales_);
    edMontantAffect->SetDecimalCount(nbDecimales_);

    // Connected once the tabs are in place: adding the first tab changes the current index and
    // would otherwise start a refresh in the middle of the construction.
    connect(Pages, &QTabWidget::currentChanged, this, guarded([this](int page) { ChoisirPage(page, true); }));
    RefreshDataDocuments(kRacine);
    if (contexte_ == QLatin1String("LEDRIN")) {
        Pages->setTabVisible(PageDocuments, false);
        ChoisirPage(PageListe, false);
    } else if (contexte_ == QLatin1String("PILVOICON")) {
        ChoisirPage(PageListe, true);
    } else {
        // The tree has just been filled above, so only the commands and the help page remain to be
        // set and nothing is read again.
        ChoisirPage(PageDocuments, false);
    }
}

// dm_ is a member: it is destroyed after this body but before the QWidget base deletes the child
// widgets. Without the detaching below, a grid could still point to a dataset that is gone.
TfrmVisuMandatement::~TfrmVisuMandatement() {
    // The grids let go of the module's datasets before it goes.
    modeleDetail_->SetDataset(nullptr);
    modeleListe_->SetDataset(nullptr);
    modeleAffect_->SetDataset(nullptr);
}

void TfrmVisuMandatement::construirePageDocuments(QWidget* page) {
    auto* separation = new QSplitter(page);
    tvMaitre = new QTreeWidget(separation);
    tvMaitre->setHeaderHidden(true);
    auto* detail = new QWidget(separation);
    auto* dl = new QVBoxLayout(detail);
    lbTitreDetail = new QLabel(detail);
    dbgDetail = grille(detail, modeleDetail_);
    auto* ligneTotal = new QHBoxLayout;
    lbTotal = new QLabel(detail);
    ligneTotal->addWidget(lbTotal);
    ligneTotal->addStretch(1);
    dl->addWidget(lbTitreDetail);
    dl->addWidget(dbgDetail, 1);
    dl->addLayout(ligneTotal);
    // Index 1 is the detail side, which takes the extra width when the window grows.
    separation->setStretchFactor(1, 3);
    auto* l = new QVBoxLayout(page);
    l->addWidget(separation);
    // Clearing the tree and choosing its current item both raise this signal. RefreshDataDocuments
    // silences it through remplissage_ and calls SelectionnerNoeud itself once the tree is
    // complete.
    connect(tvMaitre, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem* item) {
                if (!remplissage_) SelectionnerNoeud(item);
            }));
}

void TfrmVisuMandatement::construirePageListe(QWidget* page) {
    auto* l = new QVBoxLayout(page);
    const LigneCriteres criteres = CreerLigneCriteres(page, l, QStringLiteral("Sélection"), QStringLiteral("Tri"));
    // The widgets are received by position. Exchanging two of the same type, such as dtpDebut and
    // dtpFin, would still compile, so the order has to follow LigneCriteres exactly.
    std::tie(cbSelection, cbSearch, edMontant, edFacture, pnDates, dtpDebut, dtpFin, cbOrigine, cbTri, mmSelection) =
        criteres;
    for (int i = 0; i < static_cast<int>(std::size(kSelections)); ++i) {
        // Hors marché only for an establishment that follows the forecast; the codes stay fixed.
        if (i == 12 && !epcp_) continue;
        // The code travels as item data because position and code can differ: without "Hors
        // marché", the advanced selection sits at position 12 but keeps code 13. Read it through
        // GetCbIndex and look it up with findData, not by position.
        cbSelection->addItem(QString::fromUtf8(kSelections[i]), i);
    }
    for (const char* o : kOrigines) cbOrigine->addItem(QString::fromUtf8(o));
    for (const char* t : kTris) cbTri->addItem(QString::fromUtf8(t));
    dbgListe = grille(page, modeleListe_);
    l->addWidget(dbgListe, 1);
    edTotal = CreerLigneTotal(page, l, QStringLiteral("Total"));

    // Connected after the combo is filled, since the first item added to an empty combo becomes
    // current and raises the signal. This combo has its own handler because it also decides which
    // criterion boxes are shown.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] { cbSelectionChange(); }));
    RelierCriteres(this, criteres, remplissage_, [this] { RefreshDataListe(); });
    // editingFinished is raised by Enter and also when the edit loses the focus. The visibility
    // test ignores the case where the edit has been hidden because another criterion was chosen.
    connect(edMontant, &QLineEdit::editingFinished, this, guarded([this] {
                if (!remplissage_ && edMontant->isVisible()) RefreshDataListe();
            }));
    connect(dbgListe, &QTableView::doubleClicked, this, guarded([this] { ActionVisualiserExecute(); }));
}

void TfrmVisuMandatement::construirePageAffectations(QWidget* page) {
    auto* l = new QVBoxLayout(page);
    auto* criteres = new QHBoxLayout;
    cbSelectionAffect = new QComboBox(page);
    for (const char* s : kSelectionsAffect) cbSelectionAffect->addItem(QString::fromUtf8(s));
    cbSearchAffect = new QComboBox(page);
    cbSearchAffect->setMinimumWidth(260);
    edMontantAffect = new TNombreCurrency(page);
    pnDatesAffect = new QWidget(page);
    auto* dates = new QHBoxLayout(pnDatesAffect);
    dates->setContentsMargins(0, 0, 0, 0);
    dtpDebutAffect = new QDateEdit(pnDatesAffect);
    dtpFinAffect = new QDateEdit(pnDatesAffect);
    dtpDebutAffect->setCalendarPopup(true);
    dtpFinAffect->setCalendarPopup(true);
    dates->addWidget(new QLabel(QStringLiteral("Du"), pnDatesAffect));
    dates->addWidget(dtpDebutAffect);
    dates->addWidget(new QLabel(QStringLiteral("Au"), pnDatesAffect));
    dates->addWidget(dtpFinAffect);
    cbTriAffect = new QComboBox(page);
    for (const char* t : kTrisAffect) cbTriAffect->addItem(QString::fromUtf8(t));
    criteres->addWidget(new QLabel(QStringLiteral("Sélection"), page));
    criteres->addWidget(cbSelectionAffect);
    criteres->addWidget(cbSearchAffect);
    criteres->addWidget(edMontantAffect);
    criteres->addWidget(pnDatesAffect);
    criteres->addStretch(1);
    criteres->addWidget(new QLabel(QStringLiteral("Tri"), page));
    criteres->addWidget(cbTriAffect);
    l->addLayout(criteres);
    dbgListeAffect = grille(page, modeleAffect_);
    l->addWidget(dbgListeAffect, 1);
    auto* total = new QHBoxLayout;
    total->addStretch(1);
    total->addWidget(new QLabel(QStringLiteral("Total"), page));
    edTotalAffect = new QLineEdit(page);
    edTotalAffect->setReadOnly(true);
    edTotalAffect->setAlignment(Qt::AlignRight);
    total->addWidget(edTotalAffect);
    l->addLayout(total);
    // The first criterion, "Tout", takes no value, so the three value boxes start hidden.
    // cbSelectionAffectChange then shows the one that the chosen criterion needs.
    for (QWidget* w : {static_cast<QWidget*>(cbSearchAffect), static_cast<QWidget*>(edMontantAffect), pnDatesAffect})
        w->hide();

    connect(cbSelectionAffect, &QComboBox::currentIndexChanged, this, guarded([this] { cbSelectionAffectChange(); }));
    connect(cbSearchAffect, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) RefreshDataListeAffect();
            }));
    connect(cbTriAffect, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) RefreshDataListeAffect();
            }));
    // Enter or leaving the edit: the list shows the amount a print would use.
    connect(edMontantAffect, &QLineEdit::editingFinished, this, guarded([this] {
                if (!remplissage_ && edMontantAffect->isVisible()) RefreshDataListeAffect();
            }));
    // Each date bounds the other: once the start is 10 March, the end picker no longer accepts 9
    // March, so the user cannot send an inverted period. The bound is moved before the list is
    // read. initialiserDates sets ranges and dates with remplissage_ on, so its own changes stop
    // at the first test.
    connect(dtpDebutAffect, &QDateEdit::dateChanged, this, guarded([this](const QDate& d) {
                if (remplissage_) return;
                dtpFinAffect->setMinimumDate(d);
                RefreshDataListeAffect();
            }));
    connect(dtpFinAffect, &QDateEdit::dateChanged, this, guarded([this](const QDate& d) {
                if (remplissage_) return;
                dtpDebutAffect->setMaximumDate(d);
                RefreshDataListeAffect();
            }));
    connect(dbgListeAffect, &QTableView::doubleClicked, this, guarded([this] { ActionVisualiserExecute(); }));
}

void TfrmVisuMandatement::creerActions() {
    QList<QAction*> liste;
    ActionMandatement = action(this, liste, "ActionMandatement", QStringLiteral("&Préparer..."),
                               QStringLiteral("Préparer|Préparer le mandatement"));
    ActionEdition = action(this, liste, "ActionEdition", QStringLiteral("&Editer..."),
                           QStringLiteral("Editer|Editer le bordereau des mandats"));
    ActionReedition = action(this, liste, "ActionReedition", QStringLiteral("&Rééditer..."),
                             QStringLiteral("Rééditer|Rééditer le bordereau des mandats"));
    ActionVisualiser = action(this, liste, "ActionVisualiser", QStringLiteral("Visualiser..."),
                              QStringLiteral("Visualiser les mandats"));
    ActionEditionListe = action(this, liste, "ActionEditionListe", QStringLiteral("&Imprimer..."),
                                QStringLiteral("Liste|Imprimer la liste des mandats"));
    ActionEditionListe->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    // Used only in the popup of the market grid, with its own hint. In the tool bar and the menu,
    // ActionEditionListe serves both lists and picks the right one from the current page, so it
    // alone carries the shortcut.
    ActionEditionListeAffect =
        new QAction(QStringLiteral("&Imprimer..."), this);
    AppliquerConseil(ActionEditionListeAffect,
                     QStringLiteral("Liste|Imprimer la liste des mandats par affectation de marché"));
    ActionExtraire = action(this, liste, "ActionExtraire", QStringLiteral("&Extraire"),
                            QStringLiteral("Extraire|Extraire les affectations de marché"));
    ActionExtraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    ActionActualiser = action(this, liste, "ActionActualiser", QStringLiteral("&Actualiser"),
                              QStringLiteral("Actualiser|Actualiser les informations concernant le mandatement"));
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    ActionMandatement->setIcon(IconeAction(QStringLiteral("ActionMandatement"), QString(), QString(), QStringLiteral("PR")));
    ActionEdition->setIcon(IconeAction(QStringLiteral("ActionEdition"), QString(), QString(), QStringLiteral("ED")));
    ActionReedition->setIcon(IconeAction(QStringLiteral("ActionReedition"), QString(), QString(), QStringLiteral("RE")));
    ActionVisualiser->setIcon(IconeAction(QStringLiteral("ActionVisualiser"), QString(), QString(), QStringLiteral("VI")));
    ActionEditionListe->setIcon(IconeAction(QStringLiteral("ActionEditionListe"), QString(), QStringLiteral("document-print")));
    ActionExtraire->setIcon(IconeAction(QStringLiteral("ActionExtraire"), QString(), QString(), QStringLiteral("EX")));
    ActionActualiser->setIcon(IconeAction(QStringLiteral("ActionActualiser"), QString(), QStringLiteral("view-refresh")));

    connect(ActionMandatement, &QAction::triggered, this, guarded([this] { Mandatement(); }));
    connect(ActionEdition, &QAction::triggered, this, guarded([this] { ActionEditionExecute(); }));
    // Both commands run the same method, which asks the module whether the slip has been printed
    // and does not depend on which command was used.
    connect(ActionReedition, &QAction::triggered, this, guarded([this] { ActionEditionExecute(); }));
    connect(ActionVisualiser, &QAction::triggered, this, guarded([this] { ActionVisualiserExecute(); }));
    connect(ActionEditionListe, &QAction::triggered, this, guarded([this] { ActionEditionListeExecute(); }));
    connect(ActionEditionListeAffect, &QAction::triggered, this, guarded([this] { ActionEditionListeAffectExecute(); }));
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] { ActionExtraireExecute(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { ActionActualiserExecute(); }));

    // Ledrin's build writes nothing: preparing and printing slips are not even reachable there.
    const bool ecriture = niveauAcces_ >= 3 && contexte_ != QLatin1String("LEDRIN");
    ActionMandatement->setVisible(ecriture);
    ActionEdition->setVisible(ecriture);
    // Hidden until ChoisirPage shows a list page; extraction has no meaning on the documents page.
    ActionExtraire->setVisible(false);

    // ToolBarActions takes the separators by index, from 0 to 4. A group added to the tool bar
    // needs one more here, or that access would run past the end of the list.
    for (int i = 0; i < 5; ++i) {
        auto* separateur = new QAction(this);
        separateur->setSeparator(true);
        separateurs_ << separateur;
    }

    // Popups: the tree's and the grids'; a double click views a list row.
    tvMaitre->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The popups and the tool bar share the same QAction objects, so enabling or hiding a command
    // in one place changes it in the others.
    tvMaitre->addActions({ActionMandatement, ActionEdition, ActionReedition, ActionActualiser});
    dbgListe->setContextMenuPolicy(Qt::ActionsContextMenu);
    dbgListe->addActions({ActionVisualiser, ActionEditionListe, ActionExtraire, ActionActualiser});
    dbgListeAffect->setContextMenuPolicy(Qt::ActionsContextMenu);
    dbgListeAffect->addActions({ActionVisualiser, ActionEditionListeAffect, ActionExtraire, ActionActualiser});

    // The window's menu, merged into the main menu bar while it is active.
    auto* barre = new QMenuBar(this);
    // The bar is never displayed. It only holds the menu that OwnMenus gives to the main window.
    barre->hide();
    MenuMandatement = barre->addMenu(QStringLiteral("Mandatement"));
    for (QAction* a : {ActionMandatement, ActionEdition, ActionReedition, ActionVisualiser, ActionEditionListe,
                       ActionExtraire, ActionActualiser})
        element(MenuMandatement, a);
}

QList<QAction*> TfrmVisuMandatement::ToolBarActions() const {
    // The slip's commands, viewing, printing, extracting and refreshing each set apart (the main tool
    // bar shows a separator only between two visible buttons).
    const QList<QAction*>& s = separateurs_;
    return {s[0], ActionMandatement, ActionEdition,  ActionReedition, s[1], ActionVisualiser, s[2], ActionEditionListe,
            s[3], ActionExtraire,    s[4],           ActionActualiser};
}

QList<QMenu*> TfrmVisuMandatement::OwnMenus() const { return {MenuMandatement}; }

// Keeps a single mandating window: one already open is given the new opening kind and brought
// forward, and the access level is tested only when a window has to be created. For a new window
// the answer is nullptr when the level is 0 or less, when the requested value has no mandate, or
// when the creation fails.
TfrmVisuMandatement* TfrmVisuMandatement::ShowCreate(const QString& contexte, int niveauAcces, const QString& filtre,
                                                     int typeOuverture) {
    try {
        ChildWindowHost* host = CurrentChildWindowHost();
        if (TfrmVisuMandatement* existant = FindChildWindow<TfrmVisuMandatement>()) {
            existant->SetOuverture(typeOuverture, filtre);
            if (contexte == QLatin1String("PILVOICON")) existant->ChoisirPage(PageListe, true);
            if (host) host->ShowChild(existant);
            existant->AppliquerOuverture();
            return existant;
        }
        if (niveauAcces <= 0) return nullptr;
        const SessionContext session = ContexteSession();
        auto* w = new TfrmVisuMandatement(contexte, niveauAcces);
        w->setWindowTitle(QStringLiteral("Mandatement - ") + session.etablissementId);
        // Only remembers what to open on. The window is first placed in its host or shown, and
        // AppliquerOuverture then acts on it.
        w->SetOuverture(typeOuverture, filtre);
        host ? host->AddChild(w) : w->show();
        // False means that the user has been warned and CloseWindow has already been called, so
        // the pointer must not be given out.
        if (!w->AppliquerOuverture()) return nullptr;
        return w;
    } catch (const std::exception&) {
        dmMain()->Log('E', QStringLiteral("PILVO : Impossible d'ouvrir la fenêtre 'Mandatement'"),
                      QStringLiteral("TfrmVisuMandatement.ShowCreate"));
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Opening kinds

void TfrmVisuMandatement::SetOuverture(int typeOuverture, const QString& filtre) {
    typeOuverture_ = typeOuverture;
    filtre_ = filtre;
}

bool TfrmVisuMandatement::selectionnerValeur(int code, const QString& texte) {
    // No reload is asked for here, because choosing the criterion below reads the list anyway.
    ChoisirPage(PageListe, false);
    const int ligne = cbSelection->findData(code);
    cbSelection->setCurrentIndex(ligne);  // runs the selection change
    // The explicit call matters when the criterion is already the right one: setCurrentIndex then
    // raises no signal. Opening on a second supplier while "Un fournisseur" is selected would
    // otherwise keep the old list of values.
    cbSelectionChange();
    for (int i = 0; i < cbSearch->count(); ++i) {
        // The whole text has to match, whatever its case: "abc" finds "ABC" but not "ABC 2".
        if (cbSearch->itemText(i).compare(texte, Qt::CaseInsensitive) == 0) {
            {
                // The signal is blocked so that the list is read once, by the call below. That
                // call is also needed when the value found is already the current one, since no
                // signal would come.
                const QSignalBlocker b(cbSearch);
                cbSearch->setCurrentIndex(i);
            }
            RefreshDataListe();
            return true;
        }
    }
    // Nothing matched: the list still shows the rows of the first value. AppliquerOuverture takes
    // care of closing the window.
    return false;
}

bool TfrmVisuMandatement::AppliquerOuverture() {
    const int type = typeOuverture_;
    // The request is used up before it is carried out, so a later call without a new SetOuverture
    // falls into the default case and changes nothing.
    typeOuverture_ = AucuneOuverture;
    int code = -1;
    switch (type) {
        // These codes are positions in kSelections: 5 is "Un fournisseur", 4 "Un compte" and 9 "Un
        // engagement".
        case UnFournisseur: code = 5; break;
        case UnCompte: code = 4; break;
        case UnEngagement: code = 9; break;
        default: return true;
    }
    if (selectionnerValeur(code, filtre_)) return true;
    avertir(QStringLiteral("Pas de mandat à afficher pour ") + filtre_);
    CloseWindow();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Pages

int TfrmVisuMandatement::PageCourante() const { return Pages->currentIndex(); }

// Called by the tab signal, where the tab has already changed, and by the code, where it has not.
// Visibility depends on the page and the rights and is set here; whether a command is enabled
// depends on the selected node or the rows, and is decided by SelectionnerNoeud and
// activerActionsListe.
void TfrmVisuMandatement::ChoisirPage(int page, bool actualiser) {
    if (Pages->currentIndex() != page) {
        // Without the blocker, the tab signal would call this method again with a reload, even
        // when the caller asked for none.
        const QSignalBlocker b(Pages);
        Pages->setCurrentIndex(page);
    }
    const bool ledrin = contexte_ == QLatin1String("LEDRIN");
    const bool documents = page == PageDocuments;
    SetHelpContext(ledrin ? 421 : documents ? 381 : page == PageListe ? 384 : 385);
    const bool ecriture = niveauAcces_ >= 3 && !ledrin;
    ActionMandatement->setVisible(documents && ecriture);
    ActionEdition->setVisible(documents && ecriture);
    // Shown to users without write access too, unlike the two commands above. SelectionnerNoeud
    // decides for which nodes it is enabled.
    ActionReedition->setVisible(documents && !ledrin);
    ActionEditionListe->setVisible(!documents);
    ActionVisualiser->setVisible(!documents);
    ActionExtraire->setVisible(!documents && !ledrin);
    if (documents) {
        // Disabled as well as hidden, because activerActionsListe leaves at once on the documents
        // page and would not do it.
        ActionEditionListe->setEnabled(false);
        ActionVisualiser->setEnabled(false);
        ActionExtraire->setEnabled(false);
    }
    // The tool bar is merged again to take up the new visibility of the commands. This is done
    // only while the window is merged, so a window in the background does not put its buttons in
    // the main bar.
    if (ChildWindowHost* host = CurrentChildWindowHost(); host && Merged()) {
        UnmergeToolBar();
        MergeToolBar(host->MainToolBar());
    }
    // The caller has just loaded the page or is about to, so only the commands are adjusted to the
    // rows already there.
    if (!actualiser) {
        activerActionsListe();
        return;
    }
    ActionActualiserExecute();
}

void TfrmVisuMandatement::activerActionsListe() {
    const int page = PageCourante();
    // On the documents page the commands follow the selected node, which is handled by
    // SelectionnerNoeud.
    if (page == PageDocuments) return;
    DatasetTableModel* m = page == PageListe ? modeleListe_ : modeleAffect_;
    // The order of the tests counts: a model may have no dataset yet or hold a closed one, and
    // emptiness is asked only of an open dataset.
    const bool rempli = m->Dataset() && m->Dataset()->Active() && !m->Dataset()->IsEmpty();
    ActionVisualiser->setEnabled(rempli);
    ActionEditionListe->setEnabled(rempli);
    ActionExtraire->setEnabled(rempli);
    ActionEditionListeAffect->setEnabled(page == PageAffectations && rempli);
}

void TfrmVisuMandatement::ActionActualiserExecute() {
    switch (PageCourante()) {
        // The current node is read before the refresh clears the tree, so the user comes back to
        // the same place.
        case PageDocuments: RefreshDataDocuments(NoeudCourant()); break;
        case PageListe: RefreshDataListe(); break;
        default: RefreshDataListeAffect(); break;
    }
}

// ---------------------------------------------------------------------------------------------
// Documents: the tree and the list under its node

std::int64_t TfrmVisuMandatement::NoeudCourant() const {
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    // Only the root has no parent; an empty selection is treated like it.
    if (!n || !n->parent()) return kRacine;
    return n->data(0, kRoleId).toLongLong();
}

// Finds the slip a command applies to: the selected slip, or the parent of the selected mandate. A
// mandate under slip 120 therefore answers 120. The root and the waiting liquidations belong to no
// slip and answer -1, on which ActionEditionExecute stops.
std::int64_t TfrmVisuMandatement::BordereauSelectionne() const {
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n || !n->parent()) return -1;
    const int niveau = n->data(0, kRoleNiveau).toInt();
    if (niveau == static_cast<int>(TNiveauNoeud::Bordereau)) return n->data(0, kRoleId).toLongLong();
    if (niveau == static_cast<int>(TNiveauNoeud::Mandat)) return n->parent()->data(0, kRoleId).toLongLong();
    return -1;
}

namespace {

// Copies a node and, by recursion, its whole branch into the tree. Passing the parent to the
// item's constructor inserts it there and gives that parent its ownership.
QTreeWidgetItem* ajouterNoeud(QTreeWidgetItem* parent, const TNoeudArbre& n) {
    auto* item = new QTreeWidgetItem(parent, {n.libelle});
    item->setData(0, kRoleId, QVariant::fromValue<qlonglong>(n.noeud.Identifiant));
    // The amount is stored as its raw integer, and SelectionnerNoeud rebuilds it with
    // Currency::fromRaw, so nothing is rounded on the way.
    item->setData(0, kRoleMontant, QVariant::fromValue<qlonglong>(n.noeud.Montant.raw()));
    item->setData(0, kRoleEdite, n.noeud.Edite);
    item->setData(0, kRoleNiveau, static_cast<int>(n.niveau));
    for (const TNoeudArbre& e : n.enfants) ajouterNoeud(item, e);
    return item;
}

}  // namespace

// Rebuilds the whole tree and selects the node with the given identifier, or the root when kRacine
// is passed or the identifier is no longer there.
void TfrmVisuMandatement::RefreshDataDocuments(std::int64_t identifiant) {
    Sablier sablier;
    // What the other workstations committed meanwhile.
    dm_->Main().RafraichirInstantane();
    // Set before clear(), since emptying the tree can change the current item and would load a
    // list for a node about to disappear.
    remplissage_ = true;
    tvMaitre->clear();
    const TNoeudArbre arbre = dm_->ConstruireArbreBordereaux();
    auto* racine = new QTreeWidgetItem(tvMaitre, {arbre.libelle});
    racine->setData(0, kRoleId, QVariant::fromValue<qlonglong>(kRacine));
    racine->setData(0, kRoleNiveau, static_cast<int>(TNiveauNoeud::Racine));
    // The root is the fallback, so there is always a node to select at the end.
    QTreeWidgetItem* choisi = racine;
    for (const TNoeudArbre& e : arbre.enfants) {
        QTreeWidgetItem* item = ajouterNoeud(racine, e);
        // Every branch is still added above; only the search is skipped when the root is wanted or
        // a node has already been found.
        if (identifiant == kRacine || choisi != racine) continue;
        if (item->data(0, kRoleId).toLongLong() == identifiant) {
            choisi = item;
            continue;
        }
        // The search goes one level below the children of the root, which is where the mandates of
        // a slip are.
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->data(0, kRoleId).toLongLong() == identifiant) choisi = item->child(i);
    }
    racine->setExpanded(true);
    // A mandate can be seen only if its slip is open as well as the root.
    if (choisi->parent() && choisi->parent() != racine) choisi->parent()->setExpanded(true);
    tvMaitre->setCurrentItem(choisi);
    remplissage_ = false;
    // The signal of setCurrentItem was ignored under remplissage_, so the list of the node is
    // loaded here, once.
    SelectionnerNoeud(choisi);
}

// Loads the list that belongs to a node and enables the commands that apply to it. Preparing is
// possible only on the waiting liquidations; the print commands start disabled and come back only
// for a slip or a mandate.
void TfrmVisuMandatement::SelectionnerNoeud(QTreeWidgetItem* item) {
    // Qt passes a null item when the tree loses its current one.
    if (!item) return;
    const auto niveau = static_cast<TNiveauNoeud>(item->data(0, kRoleNiveau).toInt());
    const std::int64_t id = item->data(0, kRoleId).toLongLong();
    const bool ecriture = niveauAcces_ >= 3 && contexte_ != QLatin1String("LEDRIN");
    ActionMandatement->setEnabled(ecriture && niveau == TNiveauNoeud::EnAttente);
    ActionEdition->setEnabled(false);
    ActionReedition->setEnabled(false);
    lbTotal->hide();
    // The list under the node is read again from a closed query: the display handlers of the next
    // list name its own columns.
    modeleDetail_->SetDataset(nullptr);
    dm_->tqDetail().Close();
    switch (niveau) {
        case TNiveauNoeud::Racine:
            lbTitreDetail->setText(QStringLiteral("Les bordereaux de mandats"));
            dm_->VoirListeBordereaux();
            break;
        case TNiveauNoeud::EnAttente:
            lbTitreDetail->setText(QStringLiteral("Liquidations en attente de mandatement"));
            dm_->VoirListeLiquidationsEnAttente();
            break;
        case TNiveauNoeud::Bordereau:
        case TNiveauNoeud::Mandat: {
            const bool bordereau = niveau == TNiveauNoeud::Bordereau;
            lbTitreDetail->setText((bordereau ? QStringLiteral("Les mandats du bordereau ")
                                              : QStringLiteral("Les liquidations du ")) +
                                   item->text(0));
            // The printed state is read from the label, so the labels built by the module have to
            // contain exactly this text.
            const bool edite = item->text(0).contains(QStringLiteral("(Edité)"));
            // Read-only: "Rééditer" only under a slip printed already, so nothing is left to mark.
            const QTreeWidgetItem* noeudBordereau = bordereau ? item : item->parent();
            const bool bordereauEdite = noeudBordereau->text(0).contains(QStringLiteral("(Edité)"));
            // With write access, a slip marked "(Edité)" gives "Rééditer" and one without the mark
            // gives "Editer". At access level 2 "Editer" is off, and a mandate marked as printed
            // can be printed again only if its slip carries the mark too.
            ActionEdition->setEnabled(ecriture && !edite);
            ActionReedition->setEnabled(edite && (niveauAcces_ >= 3 || bordereauEdite));
            lbTotal->setText(QStringLiteral("Total          ") +
                             formatAmount(Currency::fromRaw(item->data(0, kRoleMontant).toLongLong()), nbDecimales_));
            lbTotal->show();
            if (bordereau) {
                // `id` is the identifier of a slip in this branch and that of a mandate in the
                // other, so the two calls cannot be exchanged.
                dm_->VoirListeOrdres(id);
            } else {
                dm_->VoirListeLiquidationsMandat(id);
            }
            break;
        }
    }
    // Attached only once the new query is in place. The columns and titles come after it, since
    // they have to suit the list just chosen.
    modeleDetail_->SetDataset(&dm_->tqDetail());
    modeleDetail_->Reset();
    // The identifiers the lists carry to find a row again are not in the table: not shown.
    AppliquerColonnes(dbgDetail, modeleDetail_, TdmMandatement::ColonnesDetail());
    // The slips' list centres its number and date; under a node, the number is centred, the amount
    // (third) at the right and the fourth centred.
    const bool racine = niveau == TNiveauNoeud::Racine;
    alignerTitres(modeleDetail_, {Qt::AlignHCenter, racine ? Qt::AlignHCenter : Qt::Alignment(),
                                  racine ? Qt::Alignment() : Qt::AlignRight, racine ? Qt::Alignment() : Qt::AlignHCenter});
}

// ---------------------------------------------------------------------------------------------
// Préparer

void TfrmVisuMandatement::Mandatement() {
    // The rights are tested again here, since a call to this method does not have to come through
    // the command.
    if (niveauAcces_ < 3 || contexte_ == QLatin1String("LEDRIN")) return;
    // A refusal from the module stops everything before the user is asked for dates.
    if (const auto refus = dm_->VerifierAvantMandatement()) {
        avertir(*refus);
        return;
    }
    QDate premiere;
    dm_->DatePremiereLiquidationEnAttente(premiere);
    QDate debut, fin;
    // The dates are filled in on Cancel too, so only the result tells whether they may be used.
    if (DemanderDates(debut, fin, dateTravail_, premiere) != QDialog::Accepted) return;
    TResultatMandatement r;
    try {
        r = dm_->Mandater(debut, fin);
    } catch (const std::exception&) {
        // The run logged its failure and rolled back: nothing of it remains.
        if (dm_->Main().InTransaction()) dm_->Main().RafraichirInstantane();
        avertir(QStringLiteral("Impossible de générer le bordereau de mandats en attente. Les informations que vous "
                               "manipulez ont été modifiées par un autre utilisateur. Pensez à rafraîchir votre "
                               "affichage."));
        // Reloads the tree around the same node, because the message tells the user that the
        // display may be out of date.
        RefreshDataDocuments(NoeudCourant());
        return;
    }
    // When no slip was created, the module's message says why and the user stays on the current
    // node. Otherwise the tree opens on the new slip.
    if (r.issue != TIssueMandatement::Cree) {
        avertir(r.message);
        RefreshDataDocuments(NoeudCourant());
    } else {
        RefreshDataDocuments(r.bordereauId);
    }
    // Independent of the outcome above: a run that created its slip can also report incorrect bank
    // details. The warning comes after the reload, so the result is already visible behind it.
    if (r.liquidationsIncorrectes)
        avertir(QStringLiteral("Certaines liquidations ont des coordonnées bancaires incorrectes. Vous pouvez en éditer "
                               "la liste depuis le module \"Liquidations\"."));
}

// ---------------------------------------------------------------------------------------------
// Editer, Rééditer

void TfrmVisuMandatement::ActionEditionExecute() {
    if (contexte_ == QLatin1String("LEDRIN")) return;
    int choix = 0;
    if (DemanderImpression(choix) != QDialog::Accepted) return;
    // Kept apart from the slip: when a mandate is selected, the documents concern its slip, but
    // the tree has to come back to the mandate.
    const std::int64_t noeud = NoeudCourant();
    bordereauEnEdition_ = BordereauSelectionne();
    if (bordereauEnEdition_ < 0) return;
    // The radio button ids of the dialog are cast directly, so their order has to remain that of
    // TTypeImpression.
    const auto type = static_cast<TTypeImpression>(choix);
    // The slip's market list follows the whole slip, and the slip alone printed again.
    const bool dejaEdite = dm_->CurrentBordereauEstEdite(bordereauEnEdition_);
    const TParametresMandatement p = TParametresMandatement::De(dm_->Main().MyConnection(), dm_->Session(),
                                                                MasqueMontantEdition(), FormatDateCourt);
    // The slip's market list, for an establishment that follows them, goes with the slip as its
    // follower: printed where the slip is printed, read on the slip's snapshot, never a second
    // preview opening by itself once the first is closed.
    const bool avecListeMarche =
        epcp_ && (type == TTypeImpression::Ensemble || (type == TTypeImpression::Bordereau && dejaEdite));
    // Filled by the callback through its reference capture and read after the print, when the
    // warning can be shown.
    bool listeMarcheVide = false;
    TResultatImpression r;
    try {
        r = ImprimerDocumentBordereau(
            *dm_, bordereauEnEdition_, type, p,
            [this, avecListeMarche, &listeMarcheVide](report::Report& principal, std::shared_ptr<const report::Document> doc) {
                // Apercu receives a bare pointer to the report held here, so this object has to
                // live until Apercu returns.
                ListeImprimee marche;
                if (avecListeMarche) marche = preparerListe(2, bordereauEnEdition_);
                // A list that was asked for but has no rows leaves `etat` null. The slip is then
                // previewed without a follower, and the user is told afterwards.
                listeMarcheVide = avecListeMarche && !marche.etat;
                Apercu(principal, std::move(doc), marche.etat.get(), marche.document);
            });
    } catch (const std::exception& e) {
        dm_->Main().Log('I', QStringLiteral("PILVO : Erreur à l'édition des mandats et de leur bordereau : ") +
                                 QString::fromUtf8(e.what()),
                        QStringLiteral("TfrmVisuMandatement.ActionEditionExecute"));
        if (dm_->Main().InTransaction()) dm_->Main().RafraichirInstantane();
        avertir(QStringLiteral("Impossible d'éditer les mandats et leur bordereau : consultez le Log pour avoir plus de "
                               "détails sur le problème rencontré."));
        RefreshDataDocuments(noeud);
        return;
    }
    if (!r.message.isEmpty()) avertir(r.message);
    // The empty market list is mentioned only when the slip was really printed; after another
    // outcome the module's own message is enough.
    if (r.issue == TIssueImpression::Imprime && listeMarcheVide)
        avertir(QStringLiteral("Aucune affectation de mandat à imprimer..."));
    RefreshDataDocuments(noeud);
}

// ---------------------------------------------------------------------------------------------
// The mandate list

int TfrmVisuMandatement::GetCbIndex() const {
    // Answers the code stored with the line, not its position, and falls back on 0, "Tout", when
    // no line is selected.
    return cbSelection->currentIndex() < 0 ? 0 : cbSelection->currentData().toInt();
}

// Fills a value box without raising its signal and places it on the first value; the caller then
// reads the list once. `liste` is 1 for the mandates and 2 for the market assignments. A box left
// without values makes valeurListe and valeurAffect answer "-1".
void TfrmVisuMandatement::remplirValeurs(QComboBox* combo, int code, int liste) {
    const QSignalBlocker b(combo);
    combo->clear();
    for (const TValeurSelection& v : dm_->RemplirValeursSelection(code, static_cast<TTypeListe>(liste)))
        combo->addItem(v.texte, v.id);
    if (combo->count() > 0) combo->setCurrentIndex(0);
}

void TfrmVisuMandatement::initialiserDates(QDateEdit* debut, QDateEdit* fin) {
    QDate minimum, maximum;
    dm_->LireDatesExtremes(minimum, maximum);
    // Without both extreme dates, the period runs from 1 January of the financial year to the
    // working date: for the year 2024, from 1 January 2024.
    if (!minimum.isValid() || !maximum.isValid()) {
        minimum = QDate(dm_->Session().anneeExercice, 1, 1);
        maximum = dateTravail_;
    }
    // The callers have already set remplissage_. Putting back its former value, and not false,
    // keeps their own protection in force after this method returns.
    const bool avant = remplissage_;
    remplissage_ = true;
    // The ranges come before the dates, because a date outside the range still in force would be
    // brought back within it.
    debut->setDateRange(minimum, maximum);
    fin->setDateRange(minimum, maximum);
    debut->setDate(minimum);
    fin->setDate(maximum);
    remplissage_ = avant;
}

// Shows the boxes that the chosen criterion needs, refills its values and reads the list once at
// the end. It can also be called directly, as selectionnerValeur does, when the combo has not
// changed.
void TfrmVisuMandatement::cbSelectionChange() {
    if (PageCourante() != PageListe && !Pages->isTabVisible(PageListe)) return;
    const int code = GetCbIndex();
    // Clearing edits and moving dates raise signals of their own; they are ignored until the boxes
    // are consistent.
    remplissage_ = true;
    edFacture->setVisible(code == 11);
    if (code == 11) {
        edFacture->clear();
        edFacture->setFocus();
    }
    // Codes 1 to 5 and 9 choose a value from a list: service, domain, activity, account, supplier
    // and commitment. The other codes use their own box or none.
    cbSearch->setVisible((code >= 1 && code <= 5) || code == 9);
    edMontant->setVisible(code == 6);
    // An amount left over from an earlier search is cleared, so the box is empty when the
    // criterion is chosen again.
    if (code != 6) edMontant->SetValue(Currency());
    pnDates->setVisible(code == 7);
    cbOrigine->setVisible(code == 8);
    cbTri->setEnabled(code != 10);
    mmSelection->setVisible(code == 13);
    if (code == 13) {
        // The available criteria are asked of the module on first use and then kept for the life
        // of the window.
        if (criteres_.empty()) criteres_ = dm_->CriteresSelectionAvancee();
        TdmSelectionsAvancees selections;
        SelectionAvancee(QStringLiteral("Sélection avancée des mandats"), operateurs_, criteres_, conditions_, selections,
                         QStringLiteral("MANDAT"), cleSelection_);
        // The readable text of the conditions goes into the box, and ligneCritere prints it from
        // there; the query receives conditions_ itself.
        mmSelection->setPlainText(LibelleConditions(conditions_, criteres_, operateurs_));
    }
    // An invoice number is typed in its own edit, so there is no list of values to load for it.
    if (code != 11) remplirValeurs(cbSearch, code, 1);
    if (code == 7) initialiserDates(dtpDebut, dtpFin);
    remplissage_ = false;
    // Runs after remplissage_ is released and replaces the several reads that the changes above
    // would have started.
    RefreshDataListe();
}

QString TfrmVisuMandatement::valeurListe() const {
    switch (GetCbIndex()) {
        // The box's value, never its text: once shown with its thousands grouped ("1 250.00") the
        // text no longer reads as an amount.
        case 6: return edMontant->GetValue().toString(nbDecimales_);
        case 11: return edFacture->text();
        // The identifier kept with the line is sent, not the displayed text. "-1" stands for no
        // value, for example when the box is empty.
        default: return cbSearch->currentIndex() < 0 ? QStringLiteral("-1") : cbSearch->currentData().toString().trimmed();
    }
}

// Gathers every box, even the hidden ones; `critere` tells which value applies. The grid, the
// printed list and the extraction all start from this, so a new criterion has to be added here to
// reach the three of them.
TSelectionMandats TfrmVisuMandatement::selectionListe() const {
    TSelectionMandats s;
    s.critere = GetCbIndex();
    s.valeur = valeurListe();
    s.conditions = conditions_;
    s.tri = cbTri->currentIndex();
    s.origine = cbOrigine->currentIndex();
    s.debut = dtpDebut->date();
    s.fin = dtpFin->date();
    return s;
}

void TfrmVisuMandatement::RefreshDataListe() {
    Sablier sablier;
    // The total is set to zero before the query is defined, so that it does not carry over the
    // previous list. It is displayed once the new list is in place.
    dm_->TotalGrille = Currency();
    dm_->Main().RafraichirInstantane();
    // The model lets go of the dataset while its query changes, so the grid does not read rows
    // that are being replaced.
    modeleListe_->SetDataset(nullptr);
    dm_->DefinirRequeteGrilleVisu(selectionListe());
    modeleListe_->SetDataset(&dm_->tqGrilleVisu());
    modeleListe_->Reset();
    AppliquerColonnes(dbgListe, modeleListe_, TdmMandatement::ColonnesGrilleVisu());
    alignerTitresListe(modeleListe_, 9);
    // Column 10 is left out only for "Même montant", code 10. The setting is given on every
    // refresh, so the column comes back with the next criterion.
    dbgListe->setColumnHidden(10, GetCbIndex() == 10);
    edTotal->setText(formatAmount(dm_->TotalGrille, nbDecimales_));
    activerActionsListe();
}

// ---------------------------------------------------------------------------------------------
// The market-assignment list

void TfrmVisuMandatement::cbSelectionAffectChange() {
    // The position is the code here, unlike in the mandate list, because no line is left out of
    // this combo.
    const int code = cbSelectionAffect->currentIndex();
    remplissage_ = true;
    cbSearchAffect->setVisible(code >= 1 && code <= 6);
    // The categories are three fixed texts and are not read from the module. They are added with
    // the signal blocked, as remplirValeurs does for the other criteria.
    if (code == 3) {
        const QSignalBlocker b(cbSearchAffect);
        cbSearchAffect->clear();
        for (const char* c : {"Fournitures", "Services", "Travaux"})
            cbSearchAffect->addItem(QString::fromLatin1(c), QString::fromLatin1(c));
        cbSearchAffect->setCurrentIndex(0);
    } else {
        remplirValeurs(cbSearchAffect, code, 2);
    }
    edMontantAffect->setVisible(code == 7);
    if (code != 7) edMontantAffect->SetValue(Currency());
    pnDatesAffect->setVisible(code == 8);
    if (code == 8) initialiserDates(dtpDebutAffect, dtpFinAffect);
    // Released just before the single read of the list; the boxes changed above have started none.
    remplissage_ = false;
    RefreshDataListeAffect();
}

QString TfrmVisuMandatement::valeurAffect() const {
    const int code = cbSelectionAffect->currentIndex();
    // For a category the displayed text is itself the value sent; the other lists send the
    // identifier stored with the line.
    if (code == 3) return cbSearchAffect->currentText();
    if (code == 7) return edMontantAffect->GetValue().toString(nbDecimales_);
    return cbSearchAffect->currentIndex() < 0 ? QStringLiteral("-1") : cbSearchAffect->currentData().toString().trimmed();
}

// This page has no origin and no advanced conditions, so those members keep their default values.
TSelectionMandats TfrmVisuMandatement::selectionAffect() const {
    TSelectionMandats s;
    s.critere = cbSelectionAffect->currentIndex();
    s.valeur = valeurAffect();
    s.tri = cbTriAffect->currentIndex();
    s.debut = dtpDebutAffect->date();
    s.fin = dtpFinAffect->date();
    return s;
}

void TfrmVisuMandatement::RefreshDataListeAffect() {
    Sablier sablier;
    dm_->TotalGrilleAffect = Currency();
    // The snapshot is renewed only outside a transaction; while one is open, the list is read as
    // that transaction sees it.
    if (!dm_->Main().InTransaction()) dm_->Main().RafraichirInstantane();
    modeleAffect_->SetDataset(nullptr);
    dm_->DefinirRequeteGrilleVisuAffect(selectionAffect());
    modeleAffect_->SetDataset(&dm_->tqGrilleVisuAffect());
    modeleAffect_->Reset();
    AppliquerColonnes(dbgListeAffect, modeleAffect_, TdmMandatement::ColonnesGrilleVisuAffect());
    // This list has one more titled column than the mandate list, so its last index is 10.
    alignerTitresListe(modeleAffect_, 10);
    edTotalAffect->setText(formatAmount(dm_->TotalGrilleAffect, nbDecimales_));
    activerActionsListe();
}

// ---------------------------------------------------------------------------------------------
// Viewing, printing, extracting

void TfrmVisuMandatement::ActionVisualiserExecute() {
    const bool liste = PageCourante() == PageListe;
    QTableView* g = liste ? dbgListe : dbgListeAffect;
    DatasetTableModel* m = liste ? modeleListe_ : modeleAffect_;
    db::Dataset* d = m->Dataset();
    // Without a current cell the first row is taken, so the command also works just after the list
    // is loaded.
    const int ligne = g->currentIndex().isValid() ? g->currentIndex().row() : 0;
    if (!d || !d->Active() || d->IsEmpty()) {
        avertir(QStringLiteral("Pas de mandat à visualiser"));
        return;
    }
    // Records are counted from 1 and grid rows from 0: row 4 is record 5. The move is needed for
    // more than the identifier, because the detail dialog loads from the current row of the list.
    d->SetRecNo(ligne + 1);
    // The first field has to be the identifier in both queries. A null one is read as 0, which is
    // refused just below.
    const std::int64_t id = d->Fields(0).IsNull() ? 0 : d->Fields(0).AsInteger();
    if (id == 0) {
        avertir(QStringLiteral("Pas de mandat à visualiser"));
        return;
    }
    // The last argument tells the dialog which list its navigator walks: 1 for the mandates,
    // another value for the market assignments.
    Visualiser(id, liste ? 1 : 2);
}

void TfrmVisuMandatement::ActionEditionListeExecute() {
    if (PageCourante() == PageAffectations) {
        imprimerListe(2, 0);
    } else {
        imprimerListe(1, 0);
    }
}

void TfrmVisuMandatement::ActionEditionListeAffectExecute() { imprimerListe(2, 0); }

// Builds a printable list and renders it without showing it, so it serves both a preview of its
// own and the follower of a slip. `bordereau` above 0 asks for the list of that slip, and 0 for
// the selection on the page. An empty query answers with a null `etat`, which the callers have to
// test.
TfrmVisuMandatement::ListeImprimee TfrmVisuMandatement::preparerListe(int liste, std::int64_t bordereau) {
    ListeImprimee l;
    const TSelectionMandats s = liste == 1 ? selectionListe() : selectionAffect();
    dm_->DefinirRequeteEdition(s, bordereau, static_cast<TTypeListe>(liste));
    db::Query& q = dm_->tqEditionListe();
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return l;
    }
    const TEntetePage entete = TEntetePage::Lire(dm_->Main().MyConnection(), dm_->Session().etablissementId);
    if (liste == 1) {
        OptionsListeMandats o;
        o.tri = s.tri;
        o.ligneCritere = ligneCritere();
        o.exerciceCourant = dm_->Session().exerciceCourant;
        o.masque = MasqueMontantEdition();
        l.etat = CreerListeMandats(q, o, entete);
    } else {
        OptionsListeMarche o;
        o.tri = s.tri;
        // A list that follows a slip does not print the criterion of the page, since it stands for
        // the slip and not for a search.
        o.ligneCritere = bordereau > 0 ? QString() : ligneCritereAffect();
        o.apresBordereau = bordereau > 0;
        o.masque = MasqueMontantEdition();
        l.etat = CreerListeMarche(q, o, entete);
    }
    // Rendered while the query is still open, because the report draws its rows from it. Closing
    // comes only afterwards.
    l.document = l.etat->render();
    q.Close();
    return l;
}

void TfrmVisuMandatement::imprimerListe(int liste, std::int64_t bordereau) {
    try {
        ListeImprimee l = preparerListe(liste, bordereau);
        // No report means no rows: the user gets a message and no preview is opened.
        if (!l.etat) {
            avertir(liste == 1 ? QStringLiteral("Aucun mandat à imprimer...")
                               : QStringLiteral("Aucune affectation de mandat à imprimer..."));
            return;
        }
        Apercu(*l.etat, l.document);
    } catch (const std::exception&) {
        dm_->Main().Log('I', QStringLiteral("PILVO : Erreur lors de l'édition de la liste des mandats"),
                        QStringLiteral("TfrmVisuMandatement.ActionEditionListeExecute"));
    }
}

// Gives the sentence printed on the list to recall its criterion. The codes are those of
// kSelections; "Tout" has no sentence, so the line stays empty.
QString TfrmVisuMandatement::ligneCritere() const {
    const int code = GetCbIndex();
    const QString texte = cbSearch->currentText();
    switch (code) {
        case 1: return QStringLiteral("Service ") + texte;
        case 2: return QStringLiteral("Domaine : ") + texte;
        case 3: return QStringLiteral("Activité : ") + texte;
        case 4: return QStringLiteral("Compte d'imputation :  ") + texte;
        case 5: return QStringLiteral("Fournisseur : ") + texte;
        // The amount is formatted for reading here, whereas valeurListe sends its plain form to
        // the query.
        case 6: return QStringLiteral("Montant = ") + formatAmount(edMontant->GetValue(), nbDecimales_);
        case 7:
            return QStringLiteral("Du   ") + TexteDateExercice(dtpDebut->date()) + QStringLiteral("   Au   ") +
                   TexteDateExercice(dtpFin->date());
        case 8: return QStringLiteral("Origine : ") + cbOrigine->currentText();
        case 9: return QStringLiteral("Engagement : ") + texte;
        case 10: return QStringLiteral("Même montant");
        case 11: return QStringLiteral("Un N° de facture : ") + edFacture->text();
        case 12: return QStringLiteral("Hors marché");
        case 13: return QStringLiteral("Selection avancée :  ") + mmSelection->toPlainText();
        default: return {};
    }
}

// The same codes have other meanings in this list: 3 is the category here and the activity in
// ligneCritere.
QString TfrmVisuMandatement::ligneCritereAffect() const {
    const QString texte = cbSearchAffect->currentText();
    switch (cbSelectionAffect->currentIndex()) {
        case 1: return QStringLiteral("Service ") + texte;
        case 2: return QStringLiteral("Compte d'imputation :  ") + texte;
        case 3: return QStringLiteral("Catégorie : ") + texte;
        case 4: return QStringLiteral("Rubrique : ") + texte;
        case 5: return QStringLiteral("Procédure : ") + texte;
        case 6: return QStringLiteral("Fournisseur : ") + texte;
        case 7: return QStringLiteral("Montant = ") + formatAmount(edMontantAffect->GetValue(), nbDecimales_);
        case 8:
            return QStringLiteral("Du   ") + TexteDateExercice(dtpDebutAffect->date()) + QStringLiteral("   Au   ") +
                   TexteDateExercice(dtpFinAffect->date());
        default: return {};
    }
}

void TfrmVisuMandatement::ActionExtraireExecute() {
    const bool liste = PageCourante() == PageListe;
    int information = 0, format = 1;
    QString chemin;
    TfrmExtractions::ChoixExtraction(liste ? QStringLiteral("Extraction de la liste des mandats")
                                           : QStringLiteral("Extraction des affectations des marchés"),
                                     liste ? 3842 : 3852, information, false, false, format, chemin);
    // An empty path means that no file was chosen, so nothing is extracted.
    if (chemin.isEmpty()) return;
    // Format 1, also the one proposed at first, writes XML; any other value writes a DBF file.
    Extraire(chemin, format == 1);
}

void TfrmVisuMandatement::Extraire(const QString& fichier, bool xml) {
    const bool liste = PageCourante() == PageListe;
    // Uses the criteria of the current page with no particular slip, so the extraction follows
    // what the user has selected and not the whole year.
    dm_->DefinirRequeteEdition(liste ? selectionListe() : selectionAffect(), 0,
                               liste ? TTypeListe::Mandats : TTypeListe::Marche);
    TResultatExtraction r;
    if (xml) {
        r = liste ? dm_->ExtractionMandatsExecute(fichier) : dm_->ExtractionMarcheExecute(fichier);
    } else {
        try {
            // The DBF file needs its structure before the rows are written. A failure in either
            // step is logged and reported as a file that could not be created, and `r` is then not
            // used.
            liste ? dm_->CreerStructureMandatsDbf(fichier) : dm_->CreerStructureMarcheDbf(fichier);
            r = liste ? dm_->ExtractionMandatsDbfExecute() : dm_->ExtractionMarcheDbfExecute();
        } catch (const std::exception& e) {
            dm_->Main().Log('W', QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                            QStringLiteral("TfrmVisuMandatement.ActionExtraireExecute"));
            avertir(QStringLiteral("Création du fichier impossible. Extraction non effectuée."));
            return;
        }
    }
    // A result without a message stays silent; otherwise its success chooses between the
    // information and the warning icon.
    if (!r.message.isEmpty()) MessageDlgQOR(r.message, r.succes ? mtInformation : mtWarning, mbOKOnly, 0);
}

// ---------------------------------------------------------------------------------------------
// What the tests replace

int TfrmVisuMandatement::DemanderDates(QDate& debut, QDate& fin, const QDate& dateTravail, const QDate& premiere) {
    // A function placed in demanderDates_ takes the place of the dialog and has to behave like it,
    // filling both dates and returning a modal result. The three methods below work in the same
    // way.
    if (demanderDates_) return demanderDates_(debut, fin, dateTravail, premiere);
    return TfrmDateMandatement::Demander(debut, fin, dateTravail, premiere, this);
}

int TfrmVisuMandatement::DemanderImpression(int& choix) {
    if (demanderImpression_) return demanderImpression_(choix);
    return TfrmImpressionMandatement::Demander(choix, this);
}

// `suivant` is null when no second document follows. Both reports are only borrowed, so the caller
// keeps them alive for the duration of the call.
void TfrmVisuMandatement::Apercu(report::Report& principal, std::shared_ptr<const report::Document> document,
                                 report::Report* suivant, std::shared_ptr<const report::Document> documentSuivant) {
    if (apercu_) {
        apercu_(principal, document, suivant, documentSuivant);
        return;
    }
    report::ui::previewWithFollower(principal, document, suivant, documentSuivant, this);
}

void TfrmVisuMandatement::Visualiser(std::int64_t id, int liste) {
    if (visualiser_) {
        visualiser_(id, liste);
        return;
    }
    // Mode 2 is viewing, the only mode in which this dialog opens.
    TfrmDetailMandatement::ShowCreateModal(*dm_, 2, id, liste, contexte_ == QLatin1String("LEDRIN"), this);
}

}  // namespace qor::pilvo::mandating
