/*
 * Shows the payment orders on two pages: a grid of the payments awaiting an order, and a tree of
 * slips and orders with a detail grid beside it. The window asks its data module for queries,
 * copies their rows into the grids and lets the visible page decide which actions exist. A mode
 * change first disables the actions; reading the list or selecting a node then enables those that
 * apply, so the mode is set before the content is read. Tree items hold only an index into
 * noeuds_, which is rebuilt with the tree. Editing a payment goes through a modal dialog sharing
 * the same data module.
 */
#include "ledrin/payments/ui/payment_order_windows.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/payments/payment_order_documents.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::payments {

namespace {

// Titles with accents must be decoded as UTF-8; read as Latin-1, each accented letter would show
// as two characters.
QString L(const char* s) { return QString::fromUtf8(s); }
// Enter on the awaiting grid opens the payment as a double click does.
class ToucheEntree : public QObject {
  public:
    // The watched widget is also passed as parent, so Qt destroys the filter with it and nobody
    // else has to.
    ToucheEntree(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Both Enter keys count, the main one and the keypad's. Returning false hands any other
        // key on to the grid, so the arrows still move the current row.
        if (k != Qt::Key_Return && k != Qt::Key_Enter) return false;
        action_();
        return true;
    }

  private:
    std::function<void()> action_;
};

// Counts the ancestors, so the root is 0, its two branches 1, an establishment 2, a slip 3 and an
// order 4. RafraichirArbre and SelectionnerNoeud choose their case by this depth.
int niveauNoeud(const QTreeWidgetItem* item) {
    int n = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++n;
    return n;
}

QPointer<TfrmVisuOrdresDePaiement>& instance() {
    // The window deletes itself on closing; QPointer then becomes null, so Instance() gives null
    // instead of a dangling pointer.
    static QPointer<TfrmVisuOrdresDePaiement> w;
    return w;
}
// A null field gives an empty cell, and blanks around a value are dropped.
QString cellule(db::Query& q, int c) { return q.Fields(c).IsNull() ? QString() : q.Fields(c).AsString().trimmed(); }

// Fills a grid from a query: `colonnes` the query's columns shown, in order, with their titles;
// amounts (`montants`) by the amount display rule, dates (`dates`) in the program's date format.
void remplir(QTableWidget* g, db::Query* q, const std::vector<std::pair<int, QString>>& colonnes,
             const std::vector<int>& montants = {}, const std::vector<int>& dates = {}) {
    g->clear();
    g->setColumnCount(static_cast<int>(colonnes.size()));
    // One grid serves every node of the tree: what a node before hid or widened does not stay.
    QHeaderView* h = g->horizontalHeader();
    for (int c = 0; c < g->columnCount(); ++c) {
        // The mode is reset before the width, because Qt does not let a program resize a section
        // in Stretch mode, which etirer may have left on this column.
        h->setSectionResizeMode(c, QHeaderView::Interactive);
        g->setColumnHidden(c, false);
        h->resizeSection(c, h->defaultSectionSize());
    }
    QStringList titres;
    for (const auto& c : colonnes) titres << c.second;
    g->setHorizontalHeaderLabels(titres);
    g->setRowCount(0);
    // Without a query the grid keeps its titles and has no row.
    if (!q) return;
    int r = 0;
    // First() rewinds the query, so the fill does not depend on where an earlier reader left it.
    for (q->First(); !q->Eof(); q->Next(), ++r) {
        g->insertRow(r);
        for (int c = 0; c < static_cast<int>(colonnes.size()); ++c) {
            const int k = colonnes[c].first;
            // `montants` and `dates` name query columns, not grid positions: they are compared
            // with `k`, not with `c`. The two differ as soon as a column list skips or reorders
            // query columns.
            const bool montant = std::find(montants.begin(), montants.end(), k) != montants.end();
            const bool date = std::find(dates.begin(), dates.end(), k) != dates.end();
            QString texte = cellule(*q, k);
            // The date branch leaves a null date as the empty text from cellule; an amount is
            // always formatted from the field's currency value.
            if (montant)
                texte = MontantToStr(q->Fields(k).AsCurrency());
            else if (date && !q->Fields(k).IsNull())
                texte = TexteDateExercice(q->Fields(k).AsDate());
            auto* it = new QTableWidgetItem(texte);
            if (montant) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(r, c, it);
        }
    }
}

// The column `colonne` takes the grid's width the others leave, never less than 64 pixels.
void etirer(QTableWidget* g, int colonne) {
    QHeaderView* h = g->horizontalHeader();
    // The minimum width belongs to the whole header, so it also limits the columns that are not
    // stretched.
    h->setMinimumSectionSize(64);
    for (int c = 0; c < g->columnCount(); ++c)
        h->setSectionResizeMode(c, c == colonne ? QHeaderView::Stretch : QHeaderView::Interactive);
}

}  // namespace

// ---------------------------------------------------------------- detail dialog

TfrmDetailOrdreDePaiement::TfrmDetailOrdreDePaiement(TdmOrdresDePaiement& dm, int appelant, int mode,
                                                     std::int64_t paiement, QWidget* parent)
    : QDialog(parent), dm_(dm), paiement_(paiement) {
    setObjectName(QStringLiteral("frmDetailOrdreDePaiement"));
    auto* form = new QFormLayout;
    // Adds one titled row and returns its value label, still empty; the texts are set further down
    // once the payment has been read.
    const auto label = [&](const char* titre) {
        auto* l = new QLabel(this);
        form->addRow(L(titre), l);
        return l;
    };
    lbEtablissement = label("Etablissement");
    lbCompte = label("Compte");
    lbBordereau = label("Bordereau");
    lbOrdre = label("Ordre");
    lbEdite = label("Edité le");
    lbMontant = label("Montant");
    lbDestinataire = label("Destinataire");
    lbReference = label("Référence");
    sePieces = new QSpinBox(this);
    sePieces->setRange(0, 999);
    form->addRow(L("Nombre de pièces jointes"), sePieces);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btOk = boutons->button(QDialogButtonBox::Ok);
    btAnnuler = boutons->button(QDialogButtonBox::Cancel);
    btAnnuler->setText(QStringLiteral("Annuler"));
    connect(btOk, &QAbstractButton::clicked, this, &TfrmDetailOrdreDePaiement::Valider);
    connect(btAnnuler, &QAbstractButton::clicked, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(boutons);

    // The query must run before Detail() is read, since it is what loads the payment. Its result
    // counts only for `appelant` 0: there the dialog is loaded only if it is true, while
    // `appelant` 1 needs no more than an existing detail.
    const bool attend = dm_.DefinirRequeteEcranDetail(paiement);
    const auto& d = dm_.Detail();
    charge_ = d.has_value() && (appelant == 1 || attend);
    // The widgets exist but stay blank; charge_ is then false and ShowCreateModal does not show
    // the dialog.
    if (!d) return;
    lbEtablissement->setText(d->etablissementId + QStringLiteral("  -  ") + d->patronyme);
    lbCompte->setText(d->compteNumero + QStringLiteral("  -  ") + d->compteLibelle);
    lbBordereau->setText(d->numeroBordereau);
    lbOrdre->setText(d->numeroOrdre);
    lbEdite->setText(d->dateEdition.isValid() ? TexteDateExercice(d->dateEdition) : QString());
    lbMontant->setText(MontantToStr(d->montant));
    lbDestinataire->setText(d->destinataire);
    lbReference->setText(d->reference);
    sePieces->setValue(d->nbPieces);
    // The number as read is kept apart from the spin box, which the user changes; Valider hands
    // both to the data module.
    piecesLues_ = d->nbPieces;
    if (mode == 1) {
        setWindowTitle(QStringLiteral("Modification d'un ordre de paiement "));
    } else {
        setWindowTitle(QStringLiteral("Visualisation d'un ordre de paiement "));
        // With OK hidden, the relabelled cancel button, which only rejects, is the one left, so
        // viewing never reaches Valider.
        btOk->hide();
        btAnnuler->setText(QStringLiteral("Fermer"));
        sePieces->setEnabled(false);
    }
}

// OK is connected here and not to accept(), so the dialog closes only once the save has succeeded.
// A second try sends the number read at opening again, with the spin box's current value.
void TfrmDetailOrdreDePaiement::Valider() {
    try {
        dm_.EnregistrerNbPieces(paiement_, sePieces->value(), piecesLues_);
    } catch (const std::exception&) {
        // Rolled back whole: the user sees why and may try again or cancel.
        if (dmMain()) dmMain()->GetMessage(249);
        return;
    }
    accept();
}

// Runs the dialog on the stack and returns mrCancel on every path, so the result does not tell
// whether something was saved. Modifier and Visualiser therefore read the list again after each
// opening. Only `appelant` 0 gets a message when the payment cannot be loaded.
int TfrmDetailOrdreDePaiement::ShowCreateModal(TdmOrdresDePaiement& dm, int appelant, int mode, std::int64_t paiement,
                                               QWidget* parent) {
    TfrmDetailOrdreDePaiement w(dm, appelant, mode, paiement, parent);
    if (!w.Charge()) {
        if (appelant == 0 && dmMain()) dmMain()->GetMessage(168);
        return mrCancel;
    }
    w.exec();
    return mrCancel;
}

// ---------------------------------------------------------------- payment-order window

TfrmVisuOrdresDePaiement::TfrmVisuOrdresDePaiement(QWidget* parent, QStringList etablissements)
    : MergingChildWindow(parent) {
    setObjectName(QStringLiteral("frmVisuOrdresDePaiement"));
    setAttribute(Qt::WA_DeleteOnClose);
    QStringList lignes;
    // An empty list means the establishments open to the session: `lignes` and `etablissements`
    // are then filled in the same order, texts in one and ids in the other. A list given by the
    // caller serves as both.
    if (etablissements.isEmpty() && EtablissementsAccessibles) {
        lignes = EtablissementsAccessibles->LignesCombo();
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i)
            etablissements << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
    } else {
        lignes = etablissements;
    }
    etablissements_ = etablissements;
    // dmMain() is dereferenced here, so the main data module must exist before the window is
    // built.
    dm_ = std::make_unique<TdmOrdresDePaiement>(*dmMain(), ContexteSession(), etablissements);
    apercu = [this](report::Report& r) { return report::ui::preview(r, this); };
    // Held as a replaceable function: Modifier and Visualiser call it without knowing the dialog.
    // The 0 makes the dialog refuse a payment for which DefinirRequeteEcranDetail returns false.
    ouvrirDetail = [this](int mode, std::int64_t paiement) {
        TfrmDetailOrdreDePaiement::ShowCreateModal(*dm_, 0, mode, paiement, this);
    };

    const auto action = [&](const char* nom, const char* titre, const char* raccourci = nullptr) {
        QAction* a = NewWindowAction(this, actions_, QString::fromLatin1(nom), L(titre), L(titre));
        if (raccourci) a->setShortcut(QKeySequence(QString::fromLatin1(raccourci)));
        return a;
    };
    connect(action("ActionActualiser", "A&ctualiser", "F5"), &QAction::triggered, this, guarded([this] {
        if (pcOrdres->currentIndex() == 0) {
            // Remembering the current payment lets RafraichirListe put the cursor back on it.
            aMontrer_ = paiementCourant();
            RafraichirListe();
        } else {
            // The node shown stays shown (the top one when none is).
            QTreeWidgetItem* item = arbre->currentItem() ? arbre->currentItem() : arbre->topLevelItem(0);
            if (!item) {
                RafraichirArbre();
                return;
            }
            // This must be a copy: RafraichirArbre empties noeuds_ before it uses the node, so a
            // reference would dangle. The level is likewise computed before the call, as the item
            // is deleted with the old tree.
            const TNoeudOrdre n = noeuds_.at(static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt()));
            RafraichirArbre(niveauNoeud(item), n);
        }
    }));
    connect(action("ActionModifier", "&Modifier..."), &QAction::triggered, this, guarded([this] { Modifier(); }));
    connect(action("ActionVisualiser", "Visualiser..."), &QAction::triggered, this, guarded([this] { Visualiser(); }));
    connect(action("ActionImprimer", "Im&primer...", "Ctrl+P"), &QAction::triggered, this, guarded([this] { Imprimer(); }));
    connect(action("ActionEditer", "Editer..."), &QAction::triggered, this, guarded([this] { Editer(); }));
    // The separators are members because ToolBarActions places them and SetFormMode shows or hides
    // them.
    separateurModifier_ = new QAction(this);
    separateurVisualiser_ = new QAction(this);
    for (QAction* s : {separateurModifier_, separateurVisualiser_}) s->setSeparator(true);
    // The main menu stands in the main window's bar while the window is the active child; the same
    // actions pop up over the grid and the tree.
    auto* barre = new QMenuBar(this);
    barre->setObjectName(QStringLiteral("MainMenu"));
    barre->hide();
    QMenu* menu = barre->addMenu(QStringLiteral("&Ordres de paiement"));
    popup = new QMenu(QStringLiteral("Ordres de paiements"), this);
    for (QMenu* m : {menu, popup}) {
        m->addAction(Action(QStringLiteral("ActionModifier")));
        m->addAction(Action(QStringLiteral("ActionVisualiser")));
        m->addSeparator();
        m->addAction(Action(QStringLiteral("ActionImprimer")));
        m->addAction(Action(QStringLiteral("ActionEditer")));
        m->addSeparator();
        m->addAction(Action(QStringLiteral("ActionActualiser")));
    }

    pcOrdres = new QTabWidget(this);
    auto* attente = new QWidget;
    auto* va = new QVBoxLayout(attente);
    auto* selection = new QHBoxLayout;
    cbEtablissement = new QComboBox(attente);
    // The id travels as item data and the text is for display only; RafraichirListe and Imprimer
    // read currentData(). Ids and lines must therefore stay in the same order.
    for (int i = 0; i < lignes.size(); ++i) cbEtablissement->addItem(lignes[i], etablissements_.value(i));
    cbTri = new QComboBox(attente);
    // These labels are also the sort argument: RafraichirListe passes the current text to the data
    // module, so rewording one changes what the query receives.
    cbTri->addItems({QStringLiteral("Date"), QStringLiteral("Compte")});
    selection->addWidget(new QLabel(L("Sélectionner"), attente));
    selection->addWidget(cbEtablissement, 1);
    selection->addWidget(new QLabel(QStringLiteral("Trier par"), attente));
    selection->addWidget(cbTri);
    va->addLayout(selection);
    grille = new QTableWidget(attente);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::SingleSelection);
    va->addWidget(grille);
    pcOrdres->addTab(attente, QStringLiteral("Ordres en attente"));
    auto* documents = new QSplitter;
    arbre = new QTreeWidget(documents);
    arbre->setHeaderHidden(true);
    auto* droite = new QWidget(documents);
    auto* vd = new QVBoxLayout(droite);
    titreDetail = new QLabel(droite);
    detail = new QTableWidget(droite);
    detail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vd->addWidget(titreDetail);
    vd->addWidget(detail);
    pcOrdres->addTab(documents, QStringLiteral("Documents"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(pcOrdres);

    // Connected only after the combos are filled and the tabs added, since the first item or tab
    // already emits a change signal; earlier connections would start queries on a half-built
    // window.
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, [this] { RafraichirListe(); });
    connect(cbTri, &QComboBox::currentIndexChanged, this, [this] { RafraichirListe(); });
    connect(pcOrdres, &QTabWidget::currentChanged, this, &TfrmVisuOrdresDePaiement::ChoisirPage);
    const auto ouvrirCourant = guarded([this] {
        // The mode is read at each double click or Enter, so a later SetFormMode applies without
        // reconnecting.
        mode_ == fmReadWrite || mode_ == fmModifyOnly ? Modifier() : Visualiser();
    });
    connect(grille, &QTableWidget::cellDoubleClicked, this, ouvrirCourant);
    grille->installEventFilter(new ToucheEntree(grille, ouvrirCourant));
    for (QWidget* vue : std::initializer_list<QWidget*>{grille, arbre}) {
        vue->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(vue, &QWidget::customContextMenuRequested, this,
                [this, vue](const QPoint& p) { popup->exec(vue->mapToGlobal(p)); });
    }
    connect(arbre, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { SelectionnerNoeud(item); });
    instance() = this;
}

TfrmVisuOrdresDePaiement::~TfrmVisuOrdresDePaiement() = default;

TfrmVisuOrdresDePaiement* TfrmVisuOrdresDePaiement::Instance() { return instance().data(); }

QAction* TfrmVisuOrdresDePaiement::Action(const QString& name) const { return FindWindowAction(actions_, name); }

QList<QAction*> TfrmVisuOrdresDePaiement::ToolBarActions() const {
    // Works on a copy, so the separators never enter actions_ and repeated calls do not pile them
    // up.
    QList<QAction*> r = actions_;
    r.insert(r.indexOf(Action(QStringLiteral("ActionModifier"))) + 1, separateurModifier_);
    r.insert(r.indexOf(Action(QStringLiteral("ActionVisualiser"))) + 1, separateurVisualiser_);
    return r;
}

TfrmVisuOrdresDePaiement* TfrmVisuOrdresDePaiement::ShowCreate(const QString& caption, TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    // A window already open is brought forward as it is: the new caption and mode are not applied
    // to it.
    if (TfrmVisuOrdresDePaiement* existant = FindChildWindow<TfrmVisuOrdresDePaiement>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    auto* w = new TfrmVisuOrdresDePaiement(nullptr);
    try {
        w->setWindowTitle(caption);
        w->SetHelpContext(551);
        // The order matters: SetFormMode looks at the current page to choose the visible actions
        // and disables them, then RafraichirListe enables those the list allows.
        w->pcOrdres->setCurrentIndex(0);
        w->SetFormMode(mode);
        w->RafraichirListe();
        host ? host->AddChild(w) : w->show();
    } catch (const std::exception&) {
        // The window opens as far as it could be set up.
    }
    return w;
}

// Sets which actions are visible from the page and the mode, and leaves the four working ones
// disabled until the page's content is read. With fmReadWrite on the first page, for example,
// Modifier, Visualiser and Imprimer are visible and Editer is hidden. fmNone closes the window
// instead.
void TfrmVisuOrdresDePaiement::SetFormMode(TFormMode mode) {
    mode_ = mode;
    if (mode == fmNone) {
        CloseWindow();
        return;
    }
    const bool modif = mode == fmReadWrite || mode == fmModifyOnly;
    const bool documents = pcOrdres->currentIndex() == 1;
    for (const char* n : {"ActionModifier", "ActionVisualiser", "ActionImprimer", "ActionEditer"})
        Action(QString::fromLatin1(n))->setEnabled(false);
    Action(QStringLiteral("ActionModifier"))->setVisible(!documents && modif);
    Action(QStringLiteral("ActionVisualiser"))->setVisible(!documents);
    Action(QStringLiteral("ActionImprimer"))->setVisible(!documents);
    Action(QStringLiteral("ActionEditer"))->setVisible(documents && modif);
    Action(QStringLiteral("ActionActualiser"))->setVisible(true);
    separateurModifier_->setVisible(modif);
    separateurVisualiser_->setVisible(!documents);
}

// Reads the id back from the hidden first column of the current row; -1 means no current row,
// which the callers test before opening a payment.
std::int64_t TfrmVisuOrdresDePaiement::paiementCourant() const {
    const int r = grille->currentRow();
    if (r < 0 || !grille->item(r, 0)) return -1;
    return grille->item(r, 0)->text().toLongLong();
}

void TfrmVisuOrdresDePaiement::RafraichirListe() {
    // The query is kept in attente_ after the fill because Imprimer builds its report from it.
    attente_ = dm_->DefinirRequeteGrilleVisu(cbEtablissement->currentData().toString(), cbTri->currentText());
    remplir(grille, attente_.get(),
            {{0, QStringLiteral("PAIEMENT_ID")},
             {1, QStringLiteral("Comptes")},
             {2, QStringLiteral("Montant")},
             {3, QStringLiteral("Destinataire")},
             {4, L("Référence")},
             {5, L("Nb pièces jointes")}},
            {2});
    // The column is hidden, not left out, because paiementCourant and the search below read the
    // payment id from it.
    grille->setColumnHidden(0, true);
    grille->setColumnWidth(2, 127);
    // Never narrower than its title: "Nb pièces jointes" was cut at 90 pixels.
    grille->setColumnWidth(5, std::max(90, grille->horizontalHeader()->sectionSizeHint(5)));
    for (int i = 0; i < grille->rowCount(); ++i)
        if (QTableWidgetItem* it = grille->item(i, 5)) it->setTextAlignment(Qt::AlignCenter);
    etirer(grille, 4);
    const bool lignes = grille->rowCount() > 0;
    // Falls back on the first row when the remembered payment is no longer listed. With ids 40,
    // 41, 42 and aMontrer_ 42, row 2 becomes current; once 42 has gone, row 0 does.
    int r = 0;
    for (int i = 0; i < grille->rowCount(); ++i)
        if (grille->item(i, 0)->text().toLongLong() == aMontrer_) r = i;
    // Column 1 is used because column 0 is hidden.
    if (lignes) grille->setCurrentCell(r, 1);
    grille->setEnabled(lignes);
    // On the documents page these actions stay as SetFormMode left them.
    if (pcOrdres->currentIndex() == 0) {
        Action(QStringLiteral("ActionModifier"))->setEnabled(lignes);
        Action(QStringLiteral("ActionVisualiser"))->setEnabled(lignes);
        Action(QStringLiteral("ActionImprimer"))->setEnabled(lignes);
    }
}

void TfrmVisuOrdresDePaiement::remplirNoeud(QTreeWidgetItem* parent, const TNoeudArbre& n) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(arbre);
    item->setText(0, n.texte);
    // The index is taken before the push, so it is the place the node is about to get: with 5
    // nodes stored, the item receives 5 and the node lands at noeuds_[5].
    item->setData(0, Qt::UserRole, static_cast<int>(noeuds_.size()));
    noeuds_.push_back(n.noeud);
    for (const auto& e : n.enfants) remplirNoeud(item, e);
}

// Rebuilds the tree, then selects the node that matches `donne` at depth `niveau`. `donne` must
// not refer into noeuds_, which is emptied before it is read.
void TfrmVisuOrdresDePaiement::RafraichirArbre(int niveau, const TNoeudOrdre& donne) {
    // Clearing and selecting would otherwise emit currentItemChanged and run SelectionnerNoeud
    // while items and noeuds_ do not match; the last line makes that call once, by hand.
    const QSignalBlocker bloque(arbre);
    arbre->clear();
    noeuds_.clear();
    remplirNoeud(nullptr, dm_->ConstruireArbre());
    arbre->expandAll();
    const auto noeud = [this](const QTreeWidgetItem* i) -> const TNoeudOrdre& {
        return noeuds_.at(static_cast<std::size_t>(i->data(0, Qt::UserRole).toInt()));
    };
    QTreeWidgetItem* racine = arbre->topLevelItem(0);
    // "Edités" carries an order id, "En attente d'édition" none.
    QTreeWidgetItem* branche = racine;
    for (int i = 0; i < racine->childCount(); ++i)
        if ((noeud(racine->child(i)).ordreId != -1) == (donne.ordreId != -1)) {
            branche = racine->child(i);
            break;
        }
    // The first node of that level, from the edited branch on, that the test accepts.
    const auto chercher = [&](int profondeur, const std::function<bool(const TNoeudOrdre&)>& accepte) {
        QTreeWidgetItem* edites = racine->childCount() > 1 ? racine->child(1) : racine;
        // The iterator starts at that branch but is not confined to it: it runs on to the end of
        // the tree, and the depth test discards the other levels. The root is returned when
        // nothing matches.
        for (QTreeWidgetItemIterator it(edites); *it; ++it)
            if (niveauNoeud(*it) == profondeur && accepte(noeud(*it))) return *it;
        return racine;
    };
    QTreeWidgetItem* choisi = racine;
    switch (niveau) {
        case 0: break;
        case 1: choisi = branche; break;
        case 2:
            // An establishment that has left the branch leaves the branch itself selected, whereas
            // a missing slip or order falls back on the root.
            choisi = branche;
            for (int i = 0; i < branche->childCount(); ++i)
                if (noeud(branche->child(i)).etablissementId == donne.etablissementId) choisi = branche->child(i);
            break;
        case 3: choisi = chercher(3, [&](const TNoeudOrdre& n) { return n.bordereauId == donne.bordereauId; }); break;
        default: choisi = chercher(4, [&](const TNoeudOrdre& n) { return n.ordreId == donne.ordreId; }); break;
    }
    arbre->setCurrentItem(choisi);
    SelectionnerNoeud(choisi);
}

void TfrmVisuOrdresDePaiement::ChoisirPage(int page) {
    // SetFormMode comes first because it disables the actions; the refresh that follows enables
    // those that fit the new page's content.
    SetFormMode(mode_);
    if (page == 1) {
        SetHelpContext(552);
        RafraichirArbre();
    } else {
        SetHelpContext(551);
        RafraichirListe();
    }
}

void TfrmVisuOrdresDePaiement::SelectionnerNoeud(QTreeWidgetItem* item) {
    QAction* editer = Action(QStringLiteral("ActionEditer"));
    // Disabled at the start so that every early return, with no item or a failed query, leaves it
    // off.
    editer->setEnabled(false);
    if (!item) return;
    int niveau = 0;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++niveau;
    const TNoeudOrdre& n = noeuds_.at(static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt()));
    // `kind` tells the data module which detail to read: 0 all slips, 1 everything awaiting, 2 one
    // establishment's awaiting, 3 the edited branch, 4 one establishment's slips, 5 the orders of
    // a slip, 6 the payments of an order.
    int kind = 0;
    QString titre;
    bool editable = false;
    const std::vector<std::pair<int, QString>> bordereaux{{0, QStringLiteral("Etablissement")},
                                                          {1, QStringLiteral("Bordereau")},
                                                          {2, QStringLiteral("Date")},
                                                          {3, QStringLiteral("Montant")}};
    const std::vector<std::pair<int, QString>> enAttente{{0, QStringLiteral("Etablissement")},
                                                         {1, QStringLiteral("Bordereau")},
                                                         {2, QStringLiteral("Compte")},
                                                         {3, QStringLiteral("Montant")}};
    std::vector<std::pair<int, QString>> colonnes = bordereaux;
    std::vector<int> montants{3};
    switch (niveau) {
        case 0: titre = QStringLiteral("Les bordereaux des ordres de paiement"); kind = 0; break;
        case 1:
            if (n.ordreId == -1) {
                titre = L("Les ordres de paiement en attente d'édition");
                kind = 1;
                colonnes = enAttente;
                // Only the whole awaiting branch can be issued, not one establishment under it,
                // because Editer issues for all of them at once.
                editable = true;
            } else {
                titre = QStringLiteral("Les bordereaux des ordres de paiement");
                kind = 3;
            }
            break;
        case 2:
            if (n.ordreId == -1) {
                titre = L("Les ordres de paiement en attente d'édition de l'établissement ") + n.etablissementId;
                kind = 2;
                colonnes = enAttente;
            } else {
                titre = QStringLiteral("Les bordereaux des ordres de paiement de l'établissement ") + n.etablissementId;
                kind = 4;
            }
            break;
        case 3:
            titre = L("Les ordres du bordereau n° %1 de l'établissement ").arg(n.numeroBordereau) + n.etablissementId;
            kind = 5;
            colonnes = {{0, QStringLiteral("Ordre")}, {1, QStringLiteral("Compte")}, {2, QStringLiteral("Montant")}};
            montants = {2};
            editable = true;
            break;
        default:
            titre = L("Les paiements de l'ordre n° %1 de l'établissement ").arg(n.numeroOrdre) + n.etablissementId;
            kind = 6;
            colonnes = {{0, QStringLiteral("Destinataire")}, {1, QStringLiteral("Montant")}, {2, L("Référence")},
                        {3, QStringLiteral("PAIEMENT_ID")}};
            montants = {1};
            break;
    }
    titreDetail->setText(titre);
    std::unique_ptr<db::Query> q;
    try {
        q = dm_->OuvrirDetailOrdres(kind, n.etablissementId, n.ordreId, n.bordereauId);
    } catch (const std::exception&) {
        // The title already names the new node, so the grid is greyed out to keep its rows from
        // being taken for that node's.
        detail->setEnabled(false);
        return;
    }
    // The lists of slips (the root, "Edités", an edited establishment) date them as the tree does and
    // give their amounts 127 pixels; the other columns keep the default width.
    const bool listeBordereaux = colonnes == bordereaux;
    remplir(detail, q.get(), colonnes, montants, listeBordereaux ? std::vector<int>{2} : std::vector<int>{});
    if (kind == 6) detail->setColumnHidden(3, true);
    if (listeBordereaux) detail->setColumnWidth(3, 127);
    // The stretched column is the account for a slip's orders; elsewhere column 2 is the date, the
    // account or the reference.
    etirer(detail, kind == 5 ? 1 : 2);
    const bool lignes = detail->rowCount() > 0;
    detail->setEnabled(lignes);
    editer->setEnabled(editable && lignes && (mode_ == fmReadWrite || mode_ == fmModifyOnly));
}

void TfrmVisuOrdresDePaiement::Modifier() {
    // Double click and Enter call this directly, without going through the action, so its enabled
    // state has to be checked here.
    if (!Action(QStringLiteral("ActionModifier"))->isEnabled()) return;
    aMontrer_ = paiementCourant();
    if (aMontrer_ < 0) return;
    ouvrirDetail(1, aMontrer_);
    RafraichirListe();
}

void TfrmVisuOrdresDePaiement::Visualiser() {
    aMontrer_ = paiementCourant();
    if (aMontrer_ < 0) return;
    ouvrirDetail(2, aMontrer_);
    // Viewing also reads the list again, as the payment may have left it meanwhile; the cursor
    // returns to the payment if it is still there.
    RafraichirListe();
}

void TfrmVisuOrdresDePaiement::Imprimer() {
    // The print is the list the grid shows once read again: the current payment stays current.
    aMontrer_ = paiementCourant();
    RafraichirListe();
    // Tested after the refresh, so a list that has just become empty gives the message and not an
    // empty report.
    if (!attente_ || grille->rowCount() == 0) {
        dmMain()->GetMessage(169);
        return;
    }
    const QString etab = cbEtablissement->currentData().toString();
    const auto entete = dm_->RecupEntEtab(etab);
    auto r = CreerListeEnAttente(*attente_, TEntetePage::Courant(), etab, entete.patronyme, entete.ville,
                                 ContexteSession().codeMetropole);
    apercu(*r);
}

void TfrmVisuOrdresDePaiement::Editer() {
    QTreeWidgetItem* item = arbre->currentItem();
    if (!item) return;
    const TNoeudOrdre& n = noeuds_.at(static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt()));
    // Issuing always covers every establishment; a slip node reprints that slip.
    const std::int64_t bordereau = n.ordreId == -1 ? -1 : n.bordereauId;
    // An edited node without a slip has to stop here, since its negative slip id would otherwise
    // be taken for a request to issue.
    if (n.ordreId != -1 && n.bordereauId < 0) return;
    try {
        const auto entete = TEntetePage::Courant();
        // The establishment's accounting officer: the agency's for a member establishment.
        const QString comptable = EtablissementCourant ? EtablissementCourant->COMPTABLE : QString();
        // The data module runs this callback during the edition: the document is built from its
        // data at that moment, and what the preview returns goes back to it.
        const auto resultat = dm_->Editer(bordereau, [&] {
            auto r = CreerDocumentOrdres(*dm_, entete, comptable);
            return apercu(*r);
        });
        // Only a printed new issue moves orders from one branch to the other; a reprint leaves the
        // tree and its selection alone. The rebuild invalidates `item` and `n`, so nothing may use
        // them afterwards.
        if (bordereau < 0 && resultat == TdmOrdresDePaiement::TResultatEdition::Imprime) RafraichirArbre();
    } catch (const std::exception& e) {
        dmMain()->Log('I',
                      L("LEDRIN : Erreur lors de la construction de l'état des ordres de paiements : ") +
                          QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuOrdresDePaiement.ActionEditerDocExecute"));
        // The run's own refusals (another workstation issuing, printed papers void) say what happened.
        const auto* q = dynamic_cast<const EQorError*>(&e);
        MessageDlgQOR(q && !dynamic_cast<const EDBKeyViolation*>(&e) && !dynamic_cast<const EDBMAJDeadLock*>(&e)
                          ? L("Erreur à l'édition de l'état des ordres de paiements \r") + q->Message()
                          : L("Erreur à l'édition de l'état des ordres de paiements "),
                      mtWarning, {mbOK}, 0);
    }
}

void RegisterPaymentOrderWindows() {
    // The opener is registered under the action's name; the mode it receives decides what the
    // window lets the user do.
    TMainForm::RegisterOpener(QStringLiteral("ActionOrdrePaiement"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuOrdresDePaiement::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor::ledrin::payments
