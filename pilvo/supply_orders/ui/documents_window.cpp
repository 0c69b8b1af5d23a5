/*
 * Lists the supply orders by the state chosen in a tree and runs the actions that state allows:
 * edition, re-edition, duplicates and validation. A change of node goes through Actualiser, which
 * refills the grid and enables the actions; the hidden id columns of the selected rows then tell
 * the printing methods what to work on. Those methods check level and node again, ask for the
 * print options, have the data module read or write, and pass the built reports to a preview that
 * tells whether printing took place. The second tab holds the list of validated orders, a window
 * of its own whose tool bar and menus take the place of this one's while its page is shown.
 */
#include "pilvo/supply_orders/ui/documents_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>
#include <set>
#include <utility>

#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/user.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "pilvo/revenues/ui/print_options_dialogs.h"
#include "pilvo/supply_orders/supply_reports.h"
#include "pilvo/supply_orders/ui/validated_orders_window.h"
#include "framework/ui/session.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::supply_orders {

namespace {
QString q(const char* t) { return QString::fromUtf8(t); }
// Item role under which a tree node keeps its number, from 0 for the root to 3 for the validated
// orders. That number picks the title, selects the rows in the data module and decides which
// actions are allowed.
constexpr int kNoeud = Qt::UserRole + 1;
// The grid's hidden columns.
constexpr int kColId = 6, kColRegroup = 7;
}  // namespace

// Keeps one such window at a time: one already open is brought forward and returned. Otherwise
// null means no access or no main module, and a failure to build the window is logged and thrown
// again for the caller.
TfrmVisuDocAppros* TfrmVisuDocAppros::ShowCreate(TFormMode niveau) {
    if (auto* w = FindChildWindow<TfrmVisuDocAppros>()) {
        if (auto* h = CurrentChildWindowHost()) h->ShowChild(w);
        return w;
    }
    if (niveau == fmNone) return nullptr;
    TdmMain* dm = dmMain();
    if (!dm) return nullptr;
    TfrmVisuDocAppros* w = nullptr;
    try {
        w = new TfrmVisuDocAppros(*dm, ContexteSession(), niveau);
    } catch (const std::exception& e) {
        dm->Log('E', q("PILVO : Impossible d'ouvrir la fenêtre des documents des approvisionnements ") +
                         QString::fromUtf8(e.what()),
                q("TfrmVisuDocAppros.ShowCreate"));
        throw;
    }
    // With a host the window becomes one of its children; without one it is shown on its own.
    // Either way it is deleted when closed, so a returned pointer must not be kept beyond that.
    if (auto* h = CurrentChildWindowHost()) h->AddChild(w);
    else w->show();
    return w;
}

// Builds both pages, the actions and the menu, and then makes the first display. The tree is
// connected after the grid and the actions exist, because Actualiser uses them all.
TfrmVisuDocAppros::TfrmVisuDocAppros(TdmMain& dm, const SessionContext& session, TFormMode niveau, QWidget* parent)
    : MergingChildWindow(parent), main_(dm), session_(session), dm_(dm, session), niveau_(niveau) {
    setObjectName(q("frmVisuDocAppros"));
    setWindowTitle(q("Documents des Approvisionnements"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(this);
    pcDocuments = new QTabWidget(this);
    l->addWidget(pcDocuments);
    auto* page = new QWidget(pcDocuments);
    pcDocuments->addTab(page, q("Documents"));
    // The validated orders' list is its own window, set in its page the first time the page shows,
    // with the user's level on the order entry.
    auto* pageListe = new QWidget(pcDocuments);
    pcDocuments->addTab(pageListe, q("Liste des approvisionnements"));
    // Connected once both tabs are in, since adding the first page makes it current and would run
    // this handler on a half-built window. The test on liste_ creates the list a single time;
    // later visits just change the merged tool bar and menus. The local pageListe is the page
    // widget and hides the method of the same name.
    connect(pcDocuments, &QTabWidget::currentChanged, this, guarded([this, pageListe](int index) {
                if (!liste_ && pcDocuments->widget(index) == pageListe) {
                    const TFormMode niveauSaisie =
                        session_.user ? session_.user->GetNiveauAcces(q("ActionApproSaisie")) : fmNone;
                    liste_ = TfrmVisuApprosListe::ShowCreate(
                        pageListe, q("Approvisionnements - ") + session_.etablissementId, niveauSaisie);
                }
                changerPage();
            }));
    SetHelpContext(326);
    auto* h = new QHBoxLayout(page);
    tvDocuments = new QTreeWidget(page);
    tvDocuments->setHeaderHidden(true);
    auto* racine = new QTreeWidgetItem(tvDocuments, {q("Les approvisionnements")});
    racine->setData(0, kNoeud, 0);
    // The numbers follow the order of the labels, giving 1, 2 and 3. SelectionnerNoeud finds a
    // child by this number less one, so a new label belongs at the end, with a title of its own in
    // Actualiser.
    int n = 1;
    for (const char* s : {"En attente d'édition", "Edités", "Validés"})
        (new QTreeWidgetItem(racine, {q(s)}))->setData(0, kNoeud, n++);
    tvDocuments->expandAll();
    h->addWidget(tvDocuments, 1);
    auto* droite = new QVBoxLayout;
    lbTitre = new QLabel(page);
    droite->addWidget(lbTitre);
    // The eight columns must keep the order in which Actualiser builds its row of values; the last
    // two are hidden and carry the ids that idsSelectionnes reads.
    grille = new QTableWidget(0, 8, page);
    grille->setHorizontalHeaderLabels({q("Numéro"), q("Service"), q("Montant"), q("Bon"), q("Fournisseur"),
                                       q("Référence"), q("id"), q("regroupement")});
    grille->setColumnHidden(kColId, true);
    grille->setColumnHidden(kColRegroup, true);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Service, amount, state and reference keep their width in characters; the supplier takes what
    // is left.
    const int chiffre = grille->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // One margin on either side of the text. With a digit 7 pixels wide and a margin of 4, the 16
    // characters of the service column take 16 * 7 + 8 = 120 pixels.
    const int marges = 2 * grille->style()->pixelMetric(QStyle::PM_HeaderMargin);
    for (const auto& [colonne, caracteres] : {std::pair{1, 16}, std::pair{2, 18}, std::pair{3, 12}, std::pair{5, 20}})
        grille->setColumnWidth(colonne, caracteres * chiffre + marges);
    grille->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    // However narrow the window, the supplier's column keeps a readable width.
    grille->horizontalHeader()->setMinimumSectionSize(64);
    droite->addWidget(grille);
    h->addLayout(droite, 3);
    const auto action = [this](const char* nom, const char* texte, const char* conseil) {
        return NewWindowAction(this, actions_, q(nom), q(texte), q(conseil));
    };
    ActionEditer = action("ActionEditionAppros", "&Editer...", "Editer|Editer les approvisionnemets saisis");
    ActionReediter =
        action("ActionReeditionAppros", "&Rééditer ...", "Rééditer|Rééditer les approvisionnments sélectionnés");
    ActionValider = action("ActionValidationAppros", "&Valider", "Valider|Valider l'édition des approvisionnements");
    ActionDuplicatas = action("ActionDuplicatasAppros", "Editer &Duplicatas...",
                              "Duplicatas|Editer les duplicatas des approvisionnements sélectionnés");
    ActionActualiser =
        action("ActionActualiser", "&Actualiser",
               "Actualiser|Actualiser les informations concernant les documents approvisionnments");
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    // The shortcut works while the focus is inside this window. With Qt's default context, F5
    // would be ambiguous as soon as another child of the same main window used it too.
    for (QAction* a : actions_) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Qt honours an action's shortcut only through a widget the action was added to.
    addActions(actions_);
    // The bar stays hidden and gives the menu an owner without taking room in the window.
    auto* barre = new QMenuBar(this);
    barre->hide();
    MenuDocuments = barre->addMenu(q("&Documents appro."));
    MenuDocuments->addActions(actions_);
    tvDocuments->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvDocuments->addActions(actions_);
    // The grid's pop-up menu: what acts on the selected orders, and the refresh.
    grille->setContextMenuPolicy(Qt::ActionsContextMenu);
    grille->addActions({ActionReediter, ActionDuplicatas, ActionActualiser});
    // Edition, re-edition and validation write: read-write level only.
    const bool rw = niveau_ == fmReadWrite;
    for (QAction* x : {ActionEditer, ActionReediter, ActionValider}) x->setVisible(rw);
    connect(tvDocuments, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem*, QTreeWidgetItem*) { Actualiser(); }));
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { Editer(); }));
    connect(ActionReediter, &QAction::triggered, this, guarded([this] { Reediter(false); }));
    connect(ActionDuplicatas, &QAction::triggered, this, guarded([this] { Reediter(true); }));
    connect(ActionValider, &QAction::triggered, this, guarded([this] { Valider(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { Actualiser(); }));
    tvDocuments->setCurrentItem(racine);
    // Called outright so that the first display does not depend on whether the line above changed
    // the current item and so sent its signal.
    Actualiser();
}

// No current item counts as the root, so the result can always index the titles in Actualiser.
int TfrmVisuDocAppros::noeud() const {
    const QTreeWidgetItem* i = tvDocuments->currentItem();
    return i ? i->data(0, kNoeud).toInt() : 0;
}

// Takes 0 to 3, the numbers given in the constructor: 2 selects the root's second child, the
// edited orders. The list is read again even when the node was already current, a case in which
// the tree sends no signal.
void TfrmVisuDocAppros::SelectionnerNoeud(int n) {
    QTreeWidgetItem* racine = tvDocuments->topLevelItem(0);
    tvDocuments->setCurrentItem(n <= 0 ? racine : racine->child(n - 1));
    Actualiser();
}

// Empties the grid and reads the current node's orders again. The selection is lost, so a method
// that needs the selected ids must take them before calling this.
void TfrmVisuDocAppros::Actualiser() {
    static const char* titres[4] = {"Tous les approvisionnements", "Les approvisionnements en attente d'édition de documents",
                                    "Les approvisionnements édités", "Les approvisionnements validés"};
    const int n = noeud();
    lbTitre->setText(q(titres[n]));
    // The fourth column shows the state on the tree's root and the purchase-order flag elsewhere.
    grille->horizontalHeaderItem(3)->setText(n == 0 ? q("Etat") : q("Bon"));
    grille->clearSelection();
    grille->setRowCount(0);
    auto d = dm_.OuvrirDocuments(n);
    int ligne = 0;
    for (d->First(); !d->Eof(); d->Next(), ++ligne) {
        grille->insertRow(ligne);
        // Reads a field of the dataset's current row, so the whole row of values has to be
        // gathered before the loop moves on.
        const auto f = [&d](const char* c) { return d->FieldByName(QString::fromLatin1(c)).AsString(); };
        // Same order as the grid's headers, with the two ids last. An amount that cannot be parsed
        // shows as a default Currency instead of stopping the list.
        const QStringList v{f("Numero"), f("Service"),
                            MontantToStr(Currency::parseDecimal(f("Montant")).value_or(Currency())),
                            n == 0 ? f("Etat") : f("Bon"), f("Fournisseur"), f("Reference"), f("APPROVISIONNEMENT_ID"),
                            f("REGROUP_ID")};
        for (int k = 0; k < v.size(); ++k) {
            auto* item = new QTableWidgetItem(v[k]);
            // The state or the purchase-order flag: a short word, centred.
            if (k == 3) item->setTextAlignment(Qt::AlignCenter);
            grille->setItem(ligne, k, item);
        }
    }
    const bool rw = niveau_ == fmReadWrite, lignes = ligne > 0;
    // Node 1 allows the edition, node 2 the re-edition and the validation, node 3 the duplicates;
    // the root leaves just the refresh. Duplicates do not ask for the read-write level, and an
    // empty list disables all four.
    ActionEditer->setEnabled(rw && n == 1 && lignes);
    ActionReediter->setEnabled(rw && n == 2 && lignes);
    ActionValider->setEnabled(rw && n == 2 && lignes);
    ActionDuplicatas->setEnabled(n == 3 && lignes);
}

// The set drops repeated ids and sorts them. Several orders can share one group: selected rows
// whose group cells hold "12", "12" and an empty text give the single id 12, as a cell that is not
// a number is skipped.
QList<long long> TfrmVisuDocAppros::idsSelectionnes(int colonne) const {
    std::set<long long> ids;
    for (const QModelIndex& i : grille->selectionModel()->selectedRows(colonne)) {
        bool ok = false;
        const long long id = i.data().toLongLong(&ok);
        if (ok) ids.insert(id);
    }
    return QList<long long>(ids.begin(), ids.end());
}

// Tells whether the report was really printed, not merely shown: the flag is set by the report's
// own signal while the preview is open. When apercu_ is set, it takes the preview's place and its
// answer counts.
bool TfrmVisuDocAppros::imprimer(report::Report& r) {
    if (apercu_) return apercu_(r);
    bool sorti = false;
    const auto c = connect(&r, &report::Report::printingCompleted, this, [&sorti] { sorti = true; });
    report::ui::preview(r, this);
    // The lambda refers to a local variable and the report outlives this call, so the connection
    // must not remain.
    disconnect(c);
    return sorti;
}

// Previews the first report and has the remaining copies follow it. The answer concerns the first
// one; apercuSuivi_ comes before apercu_ because it also receives the copies' document.
bool TfrmVisuDocAppros::imprimerAvecCopies(report::Report& premier, report::Report* suivant,
                                           const std::shared_ptr<report::Document>& copies) {
    if (apercuSuivi_) return apercuSuivi_(premier, suivant, copies);
    if (apercu_) {
        // The copies go only where the first went.
        const bool sorti = apercu_(premier);
        if (sorti && suivant) apercu_(*suivant);
        return sorti;
    }
    bool sorti = false;
    const auto c = connect(&premier, &report::Report::printingCompleted, this, [&sorti] { sorti = true; });
    report::ui::previewWithFollower(premier, premier.render(), suivant, copies, this);
    disconnect(c);
    return sorti;
}

// Returns false when the user gives up. A caller that passes a type also lets the user choose the
// kind of document, where 1 stands for the order sheets in reediter; Editer passes none, since it
// prints both kinds.
bool TfrmVisuDocAppros::demanderOptions(bool& papierEntete, int* type) {
    if (type) {
        *type = 0;
        if (optionsType_) return optionsType_(papierEntete, *type);
    }
    if (options_) return options_(papierEntete);
    int exemplaires = 0, choix = 0;
    const bool ok = revenues::TfrmPapierEntete::ShowCreateModal(q("Impression des approvisionnements"), papierEntete,
                                                                exemplaires, type != nullptr, choix, 327, this) == mrOk;
    if (type) *type = choix;
    return ok;
}

TOptionsBonCommande TfrmVisuDocAppros::optionsDocuments(bool papierEntete) {
    TOptionsBonCommande o;
    o.papierEntete = papierEntete;
    // One read fills two members: the address is returned and the number of invoices is written
    // through the pointer.
    o.etablissement = dm_.LireCoordonnees(&o.nbFactures);
    return o;
}

// Prints the sheets of all the lots from one confirmation. Take a lot A with 2 copies and a lot B
// with 3: the preview shows A's copy 1, and A's copy 2 followed by B's copies 1 to 3 wait behind
// it. If the user closes that preview without printing, the loop offers B's copy 1 with its copies
// 2 and 3 behind. False means that no lot was printed, which includes an empty list.
bool TfrmVisuDocAppros::imprimerFiches(std::vector<TLotFiches>& lots, const TOptionsBonCommande& base) {
    const TEntetePage entete = TEntetePage::Lire(main_.MyConnection(), session_.etablissementId);
    // The options are copied for each lot because the imputations belong to its series; the rest
    // is common to all.
    const auto options = [&base](const TLotFiches& lot) {
        TOptionsBonCommande o = base;
        o.imputations = lot.serie.imputations;
        return o;
    };
    const auto nom = [](const TLotFiches& lot, int copie) {
        return q("Fiche approvisionnement_") + lot.serie.code + q("_ex") + QString::number(copie);
    };
    // Once a first copy went out, everything after it follows on the same printer.
    for (std::size_t i = 0; i < lots.size(); ++i) {
        TOptionsBonCommande o = options(lots[i]);
        o.copie = 1;
        auto premier = CreerFicheAppro(*lots[i].lignes, entete, o);
        premier->setDocumentName(nom(lots[i], 1));
        std::unique_ptr<report::Report> suivant;
        // Copy 1 is the previewed report, so the lot's own followers start at 2.
        std::shared_ptr<report::Document> suite =
            ExemplairesFiche(*lots[i].lignes, entete, o, 2, lots[i].serie.exemplaires, suivant);
        if (suivant) suivant->setDocumentName(nom(lots[i], 2));
        // Later lots have had no preview, so their copies start at 1.
        for (std::size_t j = i + 1; j < lots.size(); ++j) {
            std::unique_ptr<report::Report> r;
            const auto d = ExemplairesFiche(*lots[j].lignes, entete, options(lots[j]), 1, lots[j].serie.exemplaires, r);
            if (!d) continue;
            // When the current lot has no further copy, the first later lot that gives a document
            // starts the sequence, and its report becomes the follower. Document and report are
            // taken together, as the preview needs both.
            if (!suite) {
                suite = d;
                suivant = std::move(r);
                suivant->setDocumentName(nom(lots[j], 1));
            } else {
                AjouterPages(*suite, *d);
            }
        }
        // The pages may come from several lots, but they go out as one document under the
        // follower's name.
        if (suite && suivant) suite->documentName = suivant->documentName();
        // Once printed, the following lots have gone out behind this one; going on with the loop
        // would print them again.
        if (imprimerAvecCopies(*premier, suivant.get(), suite)) return true;
    }
    return false;
}

// Edits the waiting orders: the module does the work and calls back twice for paper, first with
// the purchase orders, then with the sheets. Each callback answers whether its printing took
// place, and the module's result decides what is told to the user.
bool TfrmVisuDocAppros::Editer() {
    // Reached from a button or a test: the level and the node are checked again.
    if (niveau_ != fmReadWrite || noeud() != 1) return false;
    // Incomplete market data is told before the print options are asked; the edition checks it again
    // under its lock.
    if (dm_.InfosMarcheIncompletes(1)) {
        MessageDlgQOR(TdmDocAppros::TexteIncomplet(), mtWarning, {mbOK}, 0);
        return false;
    }
    bool papier = false;
    // Asked before the edition starts, so giving up here leaves the orders untouched.
    if (!demanderOptions(papier)) return false;
    const TEntetePage entete = TEntetePage::Lire(main_.MyConnection(), session_.etablissementId);
    const TOptionsBonCommande base = optionsDocuments(papier);
    const TResultatEdition r = dm_.EditerApprosSaisis(
        idsSelectionnes(kColId),
        [&](db::Dataset& bons, const std::map<long long, QString>& references) {
            // Nothing to print counts as not printed, and the user learns why before the module
            // gets the answer.
            if (bons.Eof()) {
                MessageDlgQOR(q("Il n'y a pas de bon de commande à éditer"), mtInformation, {mbOK}, 0);
                return false;
            }
            TOptionsBonCommande o = base;
            o.references = references;
            auto etat = CreerBonCommande(bons, entete, o);
            return imprimer(*etat);
        },
        [&](std::vector<TLotFiches>& lots) { return imprimerFiches(lots, base); });
    if (!r.message.isEmpty()) MessageDlgQOR(r.message, mtWarning, {mbOK}, 0);
    // Read again whatever the outcome, since edited orders leave this node and a refusal may come
    // from data that has changed.
    Actualiser();
    return r.issue == TResultatEdition::Issue::Editee;
}

// Wraps reediter so that an exception ends in the log and in a message suited to the action. A
// plain refusal or a finished print comes back directly, without a refresh, as a reprint changes
// no order.
bool TfrmVisuDocAppros::Reediter(bool duplicata) {
    try {
        return reediter(duplicata);
    } catch (const std::exception& e) {
        if (duplicata) {
            main_.Log('I', q("PILVO : Erreur à l'impression des duplicatas sélectionnés ") + QString::fromUtf8(e.what()),
                      q("TfrmVisuDocAppros.ActionDuplicataApprosExecute"));
            MessageDlgQOR(q("Impossible d'imprimer les duplicatas sélectionnés."), mtWarning, {mbOK}, 0);
        } else {
            main_.Log('I', q("PILVO : Erreur à la réimpressions des approvisionnements sélectionnés ") +
                               QString::fromUtf8(e.what()),
                      q("TfrmVisuDocAppros.ActionReEditionApprosExecute"));
            MessageDlgQOR(q("Impossible de réimprimer les approvisionnements sélectionnés."), mtWarning, {mbOK}, 0);
        }
    }
    // What failed may have been changed by another user: the list is read again.
    Actualiser();
    return false;
}

bool TfrmVisuDocAppros::reediter(bool duplicata) {
    const int n = noeud();
    // Duplicates belong to the validated orders and are open to any level that can show the
    // window; a re-edition needs the edited orders and the read-write level.
    if (duplicata ? n != 3 : (niveau_ != fmReadWrite || n != 2)) return false;
    if (!duplicata && dm_.InfosMarcheIncompletes(n)) {
        MessageDlgQOR(TdmDocAppros::TexteIncomplet(), mtWarning, {mbOK}, 0);
        return false;
    }
    const QList<long long> ids = idsSelectionnes(kColId);
    if (ids.isEmpty()) {
        MessageDlgQOR(q("Vous devez sélectionner au moins un approvisionnement."), mtWarning, {mbOK}, 0);
        return false;
    }
    // Sheets are read by order id, purchase orders by group id. Three selected orders of one group
    // thus give three ids for the sheets but one purchase order group.
    const QList<long long> groupes = idsSelectionnes(kColRegroup);
    bool papier = false;
    int type = 0;
    if (!demanderOptions(papier, &type)) return false;
    TOptionsBonCommande o = optionsDocuments(papier);
    o.duplicata = duplicata;
    const TEntetePage entete = TEntetePage::Lire(main_.MyConnection(), session_.etablissementId);
    // A reprint reads only: no transaction, nothing written.
    if (type == 1) {
        auto fiches = dm_.OuvrirFiches(q("REEDITION"), ids);
        fiches->First();
        if (fiches->Eof()) {
            MessageDlgQOR(q("Aucune fiche à éditer."), mtInformation, {mbOK}, 0);
            return false;
        }
        o.imputations = dm_.LireImputations(*fiches);
        auto etat = CreerFicheAppro(*fiches, entete, o);
        return imprimer(*etat);
    }
    // Selected orders may all be without a group id; the list is then empty although the selection
    // is not.
    if (groupes.isEmpty()) {
        MessageDlgQOR(q("Aucun bon à éditer."), mtInformation, {mbOK}, 0);
        return false;
    }
    auto bons = dm_.OuvrirBonsCommande(q("REEDITION"), groupes);
    if (bons->Eof()) {
        MessageDlgQOR(q("Aucun bon à éditer."), mtInformation, {mbOK}, 0);
        return false;
    }
    // The report looks up its reference text by group, so the map is filled for every selected
    // group before the report is built.
    for (long long g : groupes) o.references[g] = dm_.MiseEnFormeReference(g);
    auto etat = CreerBonCommande(*bons, entete, o);
    return imprimer(*etat);
}

// True while the list's page is in front. Before the first visit there is no list, and this
// window's own actions and menus apply.
bool TfrmVisuDocAppros::pageListe() const {
    return liste_ && pcDocuments->currentWidget() == liste_->parentWidget();
}

QList<QAction*> TfrmVisuDocAppros::ToolBarActions() const { return pageListe() ? liste_->ToolBarActions() : actions_; }

QList<QMenu*> TfrmVisuDocAppros::OwnMenus() const {
    return pageListe() ? liste_->OwnMenus() : MergingChildWindow::OwnMenus();
}

// The merged tool bar and menus are taken out and put back because ToolBarActions and OwnMenus now
// answer for the other page. If the window is not merged, the help context alone changes.
void TfrmVisuDocAppros::changerPage() {
    SetHelpContext(pageListe() ? 329 : 326);
    if (ChildWindowHost* host = CurrentChildWindowHost(); host && Merged()) {
        UnmergeToolBar();
        UnmergeMenus();
        MergeToolBar(host->MainToolBar());
        MergeMenus(host->MainMenuBar(), host->MenuMergePoint());
    }
}

// Validates the edited orders after showing what will happen. An empty result is returned when
// level or node do not allow it, when there is nothing to validate, or when the user does not
// answer yes.
TResultatValidation TfrmVisuDocAppros::Valider() {
    if (niveau_ != fmReadWrite || noeud() != 2) return {};
    // The validation takes every edited order, selected or not, and some get no commitment: the user
    // is told what it will do before anything is written.
    const TApercuValidation apercu = dm_.ApercuValidation();
    if (apercu.Total() == 0) {
        MessageDlgQOR(q("Aucun approvisionnement édité à valider. Pensez à rafraîchir votre affichage."), mtInformation,
                      {mbOK}, 0);
        // The grid may still show orders that are no longer in the edited state, so it is read
        // again.
        Actualiser();
        return {};
    }
    if (MessageDlgQOR(apercu.Question(), mtConfirmation, mbYesNo, 0) != mrYes) return {};
    const TResultatValidation r = dm_.ValiderApprosEdites();
    // A message from the module comes first: the counts of orders and commitments are shown only
    // when there is none and the validation succeeded.
    if (!r.message.isEmpty())
        MessageDlgQOR(r.message, mtWarning, {mbOK}, 0);
    else if (r.issue == TResultatValidation::Issue::Validee)
        MessageDlgQOR(q("%1 approvisionnement(s) validé(s), %2 engagement(s) créé(s).").arg(r.validees).arg(r.engagements),
                      mtInformation, {mbOK}, 0);
    // Runs after a failed validation as well, so the grid shows the state the orders are really
    // in.
    Actualiser();
    // The validated orders' page lists what was just validated.
    if (liste_) liste_->Actualiser();
    return r;
}

}  // namespace qor::pilvo::supply_orders
