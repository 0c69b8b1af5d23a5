/*
 * Drives a window whose shared state is noeuds_, the flat list read from the data module: a tree
 * item carries only an index into it, and NoeudCourant turns the selected item back into a node.
 * The grid, the enabled actions and the operations depend on that node's state. RafraichirArbre
 * replaces list and tree together, then fills the grid; a new print or a validation ends with it,
 * so the screen follows the database. Printing runs as a callback inside the data module's
 * numbering, and its answer decides whether the slip is kept. Validation goes through a two-page
 * wizard that reports failure by throwing EQorError.
 */
#include "ledrin/receivables/recovery/ui/documents_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receivables/recovery/slip_report.h"
#include "platform/report/report.h"
#include "platform/db/db_error.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::recovery {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// Establishment and root items must carry -1 explicitly: an item without this data would read as 0
// through toInt() and pass for the first node of noeuds_.
constexpr int kIndex = Qt::UserRole;  // position of the node in noeuds_, -1 for the root and establishments

}  // namespace

namespace {

// With no global list of establishments the result is empty rather than an error, so the window
// opens on a tree that has only what the data module returns for no establishment.
QStringList etablissementsUtilisateur() {
    QStringList ids;
    if (EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) ids << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
    return ids;
}

// The action is a child of w and is deleted with it, so the pointers kept in the window need no
// clean-up of their own.
QAction* action(QWidget* w, const char* nom, const QString& texte, const QString& conseil) {
    auto* a = new QAction(texte, w);
    a->setObjectName(QString::fromLatin1(nom));
    AppliquerConseil(a, conseil);
    return a;
}

// The item has no owner until appendRow() hands it to the model; amounts and numbers ask for the
// right alignment, texts and dates keep the default one.
QStandardItem* cellule(const QString& texte, bool droite = false) {
    auto* c = new QStandardItem(texte);
    if (droite) c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

}  // namespace

// dmMain() is dereferenced here without a test, so it must exist before this constructor runs; the
// registered opener checks it first.
TfrmVisuRecouvrementDocuments::TfrmVisuRecouvrementDocuments(QWidget* parent)
    : TfrmVisuRecouvrementDocuments(*dmMain(), ContexteSession(), etablissementsUtilisateur(), fmReadWrite, parent) {}

// The order matters at the end: the actions, the separators and detail_ have to exist before
// AppliquerMode and RafraichirArbre, which use them all, and the mode has to be set before
// AppliquerMode reads it.
TfrmVisuRecouvrementDocuments::TfrmVisuRecouvrementDocuments(TdmMain& dm, const SessionContext& ctx, QStringList etablissements,
                                                             TFormMode mode, QWidget* parent)
    : TfrmModeleArbreVisu(parent), main_(dm), dm_(dm, ctx, std::move(etablissements)) {
    setObjectName(QStringLiteral("frmVisuRecouvrementDocuments"));
    setWindowTitle(QStringLiteral("Documents des Recouvrements"));
    SetHelpContext(10250);
    lbTitreMaitre->setText(QStringLiteral("Ordres et Bordereaux"));
    AppliquerConseil(ActionActualiser,
                     QStringLiteral("Actualiser|Actualiser les informations concernant les ordres de recouvrement"));
    ActionEditer = action(this, "ActionEditer", QStringLiteral("&Editer"),
                          QStringLiteral("Editer|Editer les ordres de recouvrement"));
    ActionReediter = action(this, "ActionReediter", L("&Rééditer"), L("Rééditer|Rééditer les ordres de recouvrements"));
    ActionValider = action(this, "ActionValider", QStringLiteral("&Valider"),
                           QStringLiteral("Valider|Valider les ordres de recouvrement"));
    // The separators are actions kept in a list, so that AppliquerMode can hide them with the
    // operations they set apart; otherwise a read-only menu would begin with bare lines.
    for (int i = 0; i < 2; ++i) {
        auto* s = new QAction(this);
        s->setSeparator(true);
        separateurs_ << s;
    }
    const QList<QAction*> menu{ActionEditer, ActionReediter, separateurs_[0], ActionValider, separateurs_[1], ActionActualiser};
    tvMaitre->addActions(menu);
    // With this policy Qt builds the pop-up itself from the actions added to the tree, so it shows
    // the same objects, states and order as the menu bar.
    tvMaitre->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The same QAction objects serve the menu bar and the tree, so enabling or hiding one changes
    // both at once; a window without a menu bar just goes without this menu.
    if (QMenuBar* barre = findChild<QMenuBar*>()) barre->addMenu(QStringLiteral("Documents de recouvrement"))->addActions(menu);
    detail_ = new QStandardItemModel(this);
    DBGrilleDetail->setModel(detail_);
    DBGrilleDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { Editer(); }));
    connect(ActionReediter, &QAction::triggered, this, guarded([this] { Reediter(); }));
    connect(ActionValider, &QAction::triggered, this, guarded([this] { Valider(); }));
    // The pop-up's actions follow the node as it is now.
    connect(tvMaitre, &QTreeWidget::customContextMenuRequested, this, guarded([this](const QPoint&) { actions(); }));
    connect(tvMaitre, &QTreeWidget::itemDoubleClicked, this, guarded([this](QTreeWidgetItem*, int) { RafraichirArbre(); }));
    SetFormMode(mode);
    AppliquerMode();
    RafraichirArbre();
}

void TfrmVisuRecouvrementDocuments::AppliquerMode() {
    // The operations are only for a read-write access; any other one sees the tree and refreshes it.
    const bool rw = FormMode() == fmReadWrite;
    // Visibility follows the access alone, while actions() sets the enabled state from the access
    // and the node. Actualiser is left out of the list and so stays visible in any mode.
    for (QAction* a : {ActionEditer, ActionReediter, ActionValider, separateurs_[0], separateurs_[1]}) a->setVisible(rw);
    actions();
}

TfrmVisuRecouvrementDocuments::~TfrmVisuRecouvrementDocuments() { ViderArbre(); }

// The window's own operations come first, then whatever the template already offers.
QList<QAction*> TfrmVisuRecouvrementDocuments::ToolBarActions() const {
    QList<QAction*> l{ActionEditer, ActionReediter, ActionValider};
    l += TfrmModeleArbreVisu::ToolBarActions();
    return l;
}

void TfrmVisuRecouvrementDocuments::RafraichirArbre() {
    // Taken before noeuds_ is replaced, because the item's index only has a meaning in the list it
    // was built from. The node is returned by value, so it survives the rebuild.
    const NoeudDocuments avant = NoeudCourant();
    main_.RafraichirInstantane();
    noeuds_ = dm_.ConstruireArbre();
    QTreeWidgetItem* racine = nullptr;
    {
        // Clearing and refilling moves the current item several times; without the blocker, slots
        // on the selection would run on a half-built tree whose indexes do not yet match noeuds_.
        const QSignalBlocker bloque(tvMaitre);
        ViderArbre();
        racine = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Bordereaux des recouvrements")});
        racine->setData(0, kIndex, -1);
        QTreeWidgetItem* etab = nullptr;
        QString dernier;
        for (std::size_t i = 0; i < noeuds_.size(); ++i) {
            const auto& n = noeuds_[i];
            // A new branch starts when the establishment changes from one node to the next, so the
            // list must come grouped: A, A, B gives two branches, while A, B, A would give three.
            // The test on etab opens the first branch whatever its id.
            if (!etab || n.etablissementId != dernier) {
                etab = new QTreeWidgetItem(racine, {L("N° établissement ") + n.etablissementId});
                etab->setToolTip(0, n.patronyme);
                etab->setData(0, kIndex, -1);
                dernier = n.etablissementId;
            }
            // A slip shows the entry date of its earliest-entered order.
            const QString texte = n.bordereauId < 0 ? QStringLiteral("En attente")
                                                    : L("N° ") + QString::number(n.numero) + QStringLiteral(" du ") +
                                                          n.dateSaisie.toString(QStringLiteral("dd/MM/yyyy")) +
                                                          (n.etat == QLatin1String("VAL") ? L(" (Validé)") : L(" (A valider)"));
            // Slip 12 entered on 5 March 2024 reads "N° 12 du 05/03/2024 (Validé)" in state VAL
            // and "(A valider)" in any other state; a negative slip id gives "En attente" with
            // neither number nor date.
            auto* item = new QTreeWidgetItem(etab, {texte});
            item->setData(0, kIndex, static_cast<int>(i));
        }
        tvMaitre->expandAll();
        // The root is the fallback: selectionner moves away from it only if the former node is
        // still there. After a print that used up the waiting orders, for instance, the root stays
        // selected.
        tvMaitre->setCurrentItem(racine);
        selectionner(avant.etablissementId, avant.bordereauId);
    }
    // Called by hand, once, since the signals were blocked during the rebuild; grid and actions
    // would otherwise still show the former node.
    tvMaitreChange(tvMaitre->currentItem());
}

void TfrmVisuRecouvrementDocuments::selectionner(const QString& etablissementId, std::int64_t bordereauId) {
    // The root and the establishment nodes give an empty node, so a refresh made from one of them
    // comes back on the root.
    if (etablissementId.isEmpty()) return;
    for (QTreeWidgetItemIterator it(tvMaitre); *it; ++it) {
        const int i = (*it)->data(0, kIndex).toInt();
        if (i < 0) continue;
        const auto& n = noeuds_[static_cast<std::size_t>(i)];
        // Both keys are compared because a waiting node has no slip of its own, only a negative
        // id, and the establishment is what tells one waiting node from another.
        if (n.etablissementId == etablissementId && n.bordereauId == bordereauId) tvMaitre->setCurrentItem(*it);
    }
}

// With no current item, with -1 or with an index past the end, the answer is a default node. Its
// empty state matches none of ATT, AVA and VAL, which is how the operations refuse the root and
// the establishments.
NoeudDocuments TfrmVisuRecouvrementDocuments::NoeudCourant() const {
    const QTreeWidgetItem* item = tvMaitre->currentItem();
    const int i = item ? item->data(0, kIndex).toInt() : -1;
    return i < 0 || i >= static_cast<int>(noeuds_.size()) ? NoeudDocuments{} : noeuds_[static_cast<std::size_t>(i)];
}

// A failure to read the branch is logged and told here and goes no further, so the tree stays
// usable and another node can be tried.
void TfrmVisuRecouvrementDocuments::tvMaitreChange(QTreeWidgetItem* node) {
    try {
        remplirDetail(node);
        actions();
    } catch (const std::exception& e) {
        // The branch stays selected with nothing to act on.
        main_.Log('E', L("LEDRIN : Erreur lors de l'accès à une branche de l'arbre des recouvrements : ") +
                           QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuRecouvrementDocuments.tvMaitreChanging"));
        // remplirDetail may have stopped halfway and actions() may not have run, so everything
        // that could act on the former node's state is switched off explicitly.
        DBGrilleDetail->setEnabled(false);
        ActionEditer->setEnabled(false);
        ActionReediter->setEnabled(false);
        ActionValider->setEnabled(false);
        MessageDlgQOR(main_.GetMessageTexte(406), mtWarning, mbOKOnly, 0);
    }
}

// Depth in the tree chooses the content: no parent is the root, no grandparent an establishment,
// anything deeper a waiting node or a slip. Everything is emptied first, so a null node leaves a
// blank grid without a total.
void TfrmVisuRecouvrementDocuments::remplirDetail(QTreeWidgetItem* node) {
    detail_->clear();
    lbValeurTotal->clear();
    lbTotal->setVisible(false);
    lbValeurTotal->setVisible(false);
    if (!node) return;
    QHeaderView* h = DBGrilleDetail->horizontalHeader();
    // A width never narrower than its title nor than what it shows (a date, an account number).
    const QFontMetrics fm(DBGrilleDetail->font());
    // Has to be called after the header labels are set: it reads the column's title and resizes a
    // section that does not exist before. For example largeur(2, 65, 10) gives at least 65 pixels,
    // and more if LargeurColonne asks for it.
    const auto largeur = [&](int colonne, int pixels, int caracteres) {
        const QStandardItem* t = detail_->horizontalHeaderItem(colonne);
        h->resizeSection(colonne, std::max(pixels, LargeurColonne(fm, caracteres, t ? t->text() : QString())));
    };
    // Left unset for the root, whose rows show no amount, so no total appears there. The other
    // levels set it even when they have no row.
    std::optional<Currency> total;
    const auto date = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    if (!node->parent()) {
        lbTitreDetail->setText(QStringLiteral("Bordereaux des recouvrements"));
        detail_->setHorizontalHeaderLabels({QString(), QStringLiteral("Etablissement"), QStringLiteral("Bordereau"),
                                            QStringLiteral("Date")});
        for (const auto& l : dm_.Bordereaux())
            detail_->appendRow({cellule(QString::number(l.id)), cellule(l.etablissementId),
                                cellule(QString::number(l.numero), true), cellule(date(l.date))});
        // Column numbers count the hidden id column, so 2 is "Bordereau" here; the same holds for
        // each width and resize column below.
        SetColumnToResize(2);
    } else if (!node->parent()->parent()) {
        // An establishment item carries -1 and no node, so its id is read back from its label by
        // dropping the 17 characters of the prefix: "N° établissement E12" gives "E12". The prefix
        // must stay identical to the one RafraichirArbre writes.
        const QString etab = node->text(0).mid(QStringLiteral("N° établissement ").size());
        lbTitreDetail->setText(L("Bordereaux des recouvrements de l'établissement N° ") + etab);
        detail_->setHorizontalHeaderLabels({QString(), QStringLiteral("Bordereau"), QStringLiteral("Date"),
                                            QStringLiteral("Montant")});
        Currency somme;
        for (const auto& l : dm_.Bordereaux(etab)) {
            detail_->appendRow({cellule(QString::number(l.id)), cellule(QString::number(l.numero), true),
                                cellule(date(l.date)), cellule(MontantToStr(l.montant), true)});
            somme += l.montant;
        }
        total = somme;
        largeur(2, 65, 10);
        SetColumnToResize(3);
    } else {
        // Reads the tree's current item, not the node argument, so the two must be the same item
        // when this level is shown; RafraichirArbre passes currentItem() for that reason.
        const NoeudDocuments n = NoeudCourant();
        Currency somme;
        if (n.bordereauId < 0) {
            lbTitreDetail->setText(L("Ordres de recouvrement en attente de l'établissement N° ") + n.etablissementId);
            detail_->setHorizontalHeaderLabels({QString(), QStringLiteral("Compte"), QStringLiteral("Montant"),
                                                L("Débiteur"), QStringLiteral("Date saisie")});
            for (const auto& l : dm_.OrdresEnAttente(n.etablissementId)) {
                detail_->appendRow({cellule(QString::number(l.id)), cellule(l.compte), cellule(MontantToStr(l.montant), true),
                                    cellule(l.debiteur), cellule(date(l.date))});
                somme += l.montant;
            }
            largeur(1, 50, 8);
            largeur(2, 120, 12);
            largeur(4, 60, 10);
            SetColumnToResize(3);
        } else {
            lbTitreDetail->setText(L("Bordereau N° ") + QString::number(n.numero) + QStringLiteral(" du ") +
                                   date(n.dateSaisie) + L(" de l'établissement N° ") + n.etablissementId);
            detail_->setHorizontalHeaderLabels({QString(), QStringLiteral("Ordre"), QStringLiteral("Compte"),
                                                L("Débiteur"), QStringLiteral("Montant")});
            // The last argument tells the data module whether the slip is already validated; every
            // other state counts as not validated.
            for (const auto& l : dm_.OrdresDuBordereau(n.etablissementId, n.bordereauId, n.etat == QLatin1String("VAL"))) {
                detail_->appendRow({cellule(QString::number(l.id)), cellule(QString::number(l.numero), true),
                                    cellule(l.compte), cellule(l.debiteur), cellule(MontantToStr(l.montant), true)});
                somme += l.montant;
            }
            largeur(2, 65, 8);
            largeur(4, 130, 12);
            SetColumnToResize(3);
        }
        total = somme;
    }
    // Hidden again at each fill, since clear() removed the columns and the new labels created them
    // afresh. The column holds the record's id.
    DBGrilleDetail->setColumnHidden(0, true);
    DBGrilleDetail->setEnabled(detail_->rowCount() > 0);
    if (total) {
        lbTotal->setText(QStringLiteral("Total"));
        lbValeurTotal->setText(MontantToStr(*total));
        lbTotal->setVisible(true);
        lbValeurTotal->setVisible(true);
    }
    // Comes last, once the fixed widths and the column to stretch are known.
    RedimensionnerColonne();
}

// Each state opens one operation: ATT can be printed, AVA validated, VAL printed again. At most
// one of the three is therefore enabled, and none outside read-write access.
void TfrmVisuRecouvrementDocuments::actions() {
    const NoeudDocuments n = NoeudCourant();
    const bool rw = FormMode() == fmReadWrite;
    ActionEditer->setEnabled(rw && n.etat == QLatin1String("ATT"));
    ActionValider->setEnabled(rw && n.etat == QLatin1String("AVA"));
    ActionReediter->setEnabled(rw && n.etat == QLatin1String("VAL"));
}

bool TfrmVisuRecouvrementDocuments::imprimer(const DonneesBordereau& d) {
    // The order forms and the slip go out together or not at all: one document, one answer.
    DocumentsRecouvrement docs = CreerDocumentsRecouvrement(d);
    // A function set through SetApercu replaces the preview altogether, and its answer is taken as
    // the document having gone out or not.
    if (apercu_) return apercu_(*docs.report, *docs.document);
    bool sorti = false;
    // sorti stays false when the preview is closed without a completed print, which for a new slip
    // means that its number is not kept.
    const auto c = connect(docs.report.get(), &report::Report::printingCompleted, this, [&sorti] { sorti = true; });
    report::ui::previewWithFollower(*docs.report, docs.document, nullptr, {}, this);
    // The slot writes to a local variable by reference, so it is disconnected before that variable
    // goes out of scope.
    disconnect(c);
    return sorti;
}

bool TfrmVisuRecouvrementDocuments::Editer() {
    // Reached from a button: the access and the node are checked again.
    const NoeudDocuments n = NoeudCourant();
    if (FormMode() != fmReadWrite || n.etat != QLatin1String("ATT")) return false;
    // An establishment that still has an edition to validate gets no new one: message 430 is shown
    // and nothing is numbered.
    if (dm_.ExisteEditionAValider(n.etablissementId)) {
        MessageDlgQOR(main_.GetMessageTexte(430), mtWarning, mbOKOnly, 0);
        return false;
    }
    // Three outcomes are told apart: b set when the slip was printed and kept, refus non-zero when
    // there is a reason to show, and neither when the user simply did not print.
    int refus = 0;
    std::optional<EditionBordereau> b;
    try {
        // Numbered inside the print's transaction: committed only when the document went out.
        b = dm_.Editer(n.etablissementId, [this](const EditionBordereau& e) {
                // Read back by the id just given, so the paper shows the number under which the
                // slip will be kept. A slip that cannot be read answers false, just like a print
                // that did not go out.
                const auto d = dm_.LireBordereau(e.bordereauId);
                return d && imprimer(*d);
            }, &refus);
    } catch (const db::DbConflict&) {
        // Another workstation prints the same orders or one of them is being changed: rolled back.
        refus = 339;
    } catch (const db::DbDuplicateKey&) {
        refus = 339;  // the same slip number drawn at once elsewhere
    } catch (const EDBMAJDeadLock&) {
        refus = 339;
    } catch (const EDBKeyViolation&) {
        refus = 339;
    } catch (...) {
        // Anything else (the server, the print) is told as it is, and kept in the log.
        const QString texte = ExceptionText(std::current_exception());
        main_.Log('I', L("LEDRIN : Erreur lors de la construction de l'état des ordres de recouvrement : ") + texte,
                  QStringLiteral("TfrmVisuRecouvrementDocuments.ActionEditerExecute"));
        MessageDlgQOR(texte, mtError, mbOKOnly, 0);
    }
    if (refus) MessageDlgQOR(main_.GetMessageTexte(refus), mtWarning, mbOKOnly, 0);
    // Done after a failure too: a conflict suggests that the waiting orders shown are no longer
    // the current ones.
    RafraichirArbre();
    return b.has_value();
}

// The tree is not rebuilt afterwards, as nothing changed; false means a refused access or state, a
// slip that could not be read, or a print not completed.
bool TfrmVisuRecouvrementDocuments::Reediter() {
    const NoeudDocuments n = NoeudCourant();
    if (FormMode() != fmReadWrite || n.etat != QLatin1String("VAL")) return false;
    main_.RafraichirInstantane();
    const auto d = dm_.LireBordereau(n.bordereauId);
    return d && imprimer(*d);
}

// The data module is kept by reference and must outlive the wizard; Valider meets this by passing
// its own member to a local wizard.
TfrmAssistRecouvRenumCreances::TfrmAssistRecouvRenumCreances(TdmRecouvrementDocuments& dm, std::int64_t bordereauId,
                                                             QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(dm), bordereauId_(bordereauId) {
    setObjectName(QStringLiteral("frmAssistRecouvRenumCreances"));
    setWindowTitle(QStringLiteral("Validation des recouvrements"));
    auto* p1 = new QWidget(pcReception);
    auto* l1 = new QVBoxLayout(p1);
    auto* texte = new QLabel(L("Cet assistant va vous guider pour valider les recouvrements édités. La validation "
                               "permet la génération de créances correspondantes."),
                             p1);
    texte->setWordWrap(true);
    l1->addWidget(texte);
    l1->addWidget(new QLabel(QStringLiteral("Cliquez sur Terminer pour les valider."), p1));
    l1->addStretch();
    pcReception->addTab(p1, QString());
    auto* p2 = new QWidget(pcReception);
    auto* l2 = new QVBoxLayout(p2);
    lbResultat = new QLabel(L("La validation est correctement effectuée."), p2);
    l2->addWidget(lbResultat);
    l2->addStretch();
    pcReception->addTab(p2, QString());
    {
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(0);
    }
    // Called by hand because the signals are blocked above, and because setting an index that is
    // already 0 would emit nothing anyway; the first page would then miss its help context and its
    // hidden button.
    pcReceptionChange();
}

// Previous is hidden on both pages: there is nothing before the first, and no way back once the
// validation is done.
void TfrmAssistRecouvRenumCreances::ChangementPage(int page) {
    SetHelpContext(page == 0 ? 10251 : 10252);
    btPrevious->setVisible(false);
}

void TfrmAssistRecouvRenumCreances::Executer() {
    // The data module validates in one transaction, rolled back when no order went through; the
    // wizard then stays where it is with the reason.
    try {
        // Assigned only when the call returns; after an exception valides_ keeps its former value,
        // 0 at the start, so Valides() does not report orders that were rolled back.
        valides_ = dm_.ValiderBordereau(bordereauId_);
    } catch (const db::DbConflict&) {
        // Another workstation holds the slip's orders or receivables: nothing validated.
        throw EQorError(dm_.Main().GetMessageTexte(329));
    } catch (const EDBMAJDeadLock&) {
        throw EQorError(dm_.Main().GetMessageTexte(329));
    } catch (const db::DbDuplicateKey&) {
        throw EQorError(dm_.Main().GetMessageTexte(328));
    } catch (const EDBKeyViolation&) {
        throw EQorError(dm_.Main().GetMessageTexte(328));
    } catch (const std::exception& e) {
        // The user gets the general message 236, so the real cause is written to the log before it
        // is replaced.
        dm_.Main().Log('I', L("LEDRIN : Erreur lors de la validation des ordres de recouvrement -> ") + QString::fromUtf8(e.what()),
                       QStringLiteral("TfrmAssistRecouvRenumCreances.Executer"));
        throw EQorError(dm_.Main().GetMessageTexte(236));
    }
    // A validation that ends normally but with no order is refused as well. The test stands
    // outside the try block, so this error is not caught and logged as a technical one.
    if (valides_ == 0) throw EQorError(dm_.Main().GetMessageTexte(236));
}

int TfrmVisuRecouvrementDocuments::Valider() {
    const NoeudDocuments n = NoeudCourant();
    // Reached from a button: the access is checked again.
    if (FormMode() != fmReadWrite || n.etat != QLatin1String("AVA")) return 0;
    // The slip id comes from the copy in n, so the rebuild below cannot disturb it. The wizard
    // lives until the end of the method, which lets its count be read after the refresh; a
    // cancelled wizard gives 0.
    TfrmAssistRecouvRenumCreances assistant(dm_, n.bordereauId, this);
    if (assistant_)
        assistant_(assistant);
    else
        assistant.exec();
    RafraichirArbre();
    return assistant.Valides();
}

void RegisterRecoveryDocumentsWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionRecouvrementEdition"), [](const ActionDef& action, TFormMode mode) {
        if (!dmMain() || mode == fmNone) return;
        TfrmModeleArbreVisu::ShowCreate<TfrmVisuRecouvrementDocuments>(
            action.windowCaption.isEmpty() ? QStringLiteral("Documents des Recouvrements") : action.windowCaption, mode);
        // AppliquerMode reads FormMode() again, so the visible operations match the mode the
        // window has once ShowCreate is done, whatever the mode was when its constructor ran.
        if (auto* w = FindChildWindow<TfrmVisuRecouvrementDocuments>()) w->AppliquerMode();
    });
}

}  // namespace qor::ledrin::recovery
