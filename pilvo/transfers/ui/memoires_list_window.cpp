/*
 * Shows the sets as a tree and drives the detail grid, the actions and the print from the current
 * node. Each node carries its level, set id and, for an origin, a code; these decide which
 * documents are queried. Refreshing rebuilds the tree and selects a node, and selecting one
 * replaces the query behind the grid and enables the actions that fit. Sending and printing then
 * start from the current node, the print with a query of its own.
 */
#include "pilvo/transfers/ui/memoires_list_window.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/session.h"
#include "pilvo/transfers/ui/tree_detail.h"
#include "pilvo/transfers/ui/memoires_set_window.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::transfers {

namespace {

// Data kept on column 0 of each node. The id is -2 on the root, -1 on the waiting set and the
// set's own id otherwise; an origin node repeats its parent's id. Only origin nodes have a code.
constexpr int kRoleNiveau = Qt::UserRole;
constexpr int kRoleId = Qt::UserRole + 1;
constexpr int kRoleCode = Qt::UserRole + 2;

// A null item gives -1, which is no level of the tree. Id also gives -1 for null, the same value
// as the waiting set, so callers must rule out null or test the level before relying on it.
int Niveau(const QTreeWidgetItem* i) { return i ? i->data(0, kRoleNiveau).toInt() : -1; }
std::int64_t Id(const QTreeWidgetItem* i) { return i ? i->data(0, kRoleId).toLongLong() : -1; }

}  // namespace

// The data module comes first because the tree is read at the end of construction. If it cannot be
// created the error is logged and thrown on, and ShowCreate turns it into a null result.
TfrmVisuTransfertMemoires::TfrmVisuTransfertMemoires(TdmMain& dm, const SessionContext& session, int niveauAcces,
                                                     QWidget* parent)
    : MergingChildWindow(parent), main_(dm), session_(session), niveauAcces_(niveauAcces) {
    try {
        dm_ = std::make_unique<TdmTransfertMemoires>(dm, session);
    } catch (const std::exception&) {
        dm.Log('E', QStringLiteral("Erreur à la création du DataModule associé au Transfert des mémoires"),
               QStringLiteral("TfrmVisuTransfertMemoires.FormCreate"));
        throw;
    }
    setObjectName(QStringLiteral("frmVisuTransfertMemoires"));
    setWindowTitle(QStringLiteral("Transfert des mémoires"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(438);

    actTransferer_ = NewWindowAction(this, actions_, QStringLiteral("ActionTransferer"), QStringLiteral("&Transférer..."),
                                     QStringLiteral("Transférer|Effectuer le transfert sélectionné"));
    actImprimer_ = NewWindowAction(this, actions_, QStringLiteral("ActionImprimer"), QStringLiteral("&Imprimer..."),
                                   QStringLiteral("Imprimer"));
    actImprimer_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actActualiser_ = NewWindowAction(this, actions_, QStringLiteral("ActionActualiser"), QStringLiteral("&Actualiser"),
                                     QStringLiteral("Actualiser|Relire toutes les informations concernant les transferts"));
    actActualiser_->setShortcut(QKeySequence(Qt::Key_F5));
    // Sending writes: only with read-write access.
    actTransferer_->setVisible(niveauAcces_ == 3);
    connect(actActualiser_, &QAction::triggered, this, guarded([this] { Actualiser(); }));
    connect(actTransferer_, &QAction::triggered, this, guarded([this] { Transferer(); }));
    connect(actImprimer_, &QAction::triggered, this, guarded([this] { Imprimer(); }));

    // actions_ must be complete by now: the menu, the toolbar and the tree and grid pair are all
    // built from it.
    AjouterMenuFenetre(*this, QStringLiteral("&Transfert"), actions_);

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    barre_ = new QToolBar(this);
    for (QAction* a : actions_) barre_->addAction(a);
    disposition->addWidget(barre_);
    const ArbreDetail vue = AjouterArbreDetail(*this, *disposition, actions_);
    tvMaitre_ = vue.arbre;
    tvMaitre_->setHeaderHidden(true);
    titre_ = vue.titre;
    grille_ = vue.grille;
    modele_ = vue.modele;
    connect(tvMaitre_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* courant, QTreeWidgetItem*) { RunGuarded([&] { selectionner(courant); }); });
    // Starts on the waiting set when the list holds one, else on the root. It runs last since it
    // uses the tree, title, grid, model and actions.
    RafraichirArbre(-1);
}

// The model lets go of the query before detail_ is freed as a member, which happens before the
// base class deletes the child widgets.
TfrmVisuTransfertMemoires::~TfrmVisuTransfertMemoires() { modele_->SetDataset(nullptr); }

// An open window is brought back as it is, so niveauAcces counts only for a new one, where zero or
// less opens nothing. Without a host the window is shown on its own. An exception is logged and
// gives null.
TfrmVisuTransfertMemoires* TfrmVisuTransfertMemoires::ShowCreate(int niveauAcces) {
    try {
        ChildWindowHost* host = CurrentChildWindowHost();
        if (auto* existant = FindChildWindow<TfrmVisuTransfertMemoires>()) {
            host ? host->ShowChild(existant) : existant->showNormal();
            return existant;
        }
        if (niveauAcces <= 0) return nullptr;
        auto* w = new TfrmVisuTransfertMemoires(*dmMain(), ContexteSession(), niveauAcces);
        host ? host->AddChild(w) : w->show();
        return w;
    } catch (const std::exception&) {
        if (dmMain())
            dmMain()->Log('E', QStringLiteral("PILVO : Impossible d'ouvrir la fenêtre de transfert des mémoires"),
                          QStringLiteral("TfrmVisuTransfertMemoires.ShowCreate"));
        return nullptr;
    }
}

QList<QAction*> TfrmVisuTransfertMemoires::ToolBarActions() const { return actions_; }

void TfrmVisuTransfertMemoires::RafraichirArbre(std::int64_t transfert, const QString& origine) {
    main_.RafraichirInstantane();
    // Read before the tree is touched: if the query throws, the old nodes remain and signals are
    // not left blocked.
    const std::vector<TTransfertMemoiresListe> liste = dm_->ListeTransferts();
    // Clearing and filling would otherwise run selectionner on nodes that are half built or about
    // to go. Item pointers taken before this point are dead after clear().
    tvMaitre_->blockSignals(true);
    tvMaitre_->clear();
    auto* tete = new QTreeWidgetItem(tvMaitre_, {QStringLiteral("Transferts des mémoires")});
    tete->setData(0, kRoleNiveau, Racine);
    tete->setData(0, kRoleId, -2);
    QTreeWidgetItem* choisi = nullptr;
    for (const TTransfertMemoiresListe& n : liste) {
        const QString texte = n.id == -1 ? QStringLiteral("En attente")
                                         : QStringLiteral("%1 du %2").arg(n.numero).arg(
                                               n.date.toString(QStringLiteral("dd/MM/yyyy")));
        auto* t = new QTreeWidgetItem(tete, {texte});
        t->setData(0, kRoleNiveau, Transfert);
        t->setData(0, kRoleId, static_cast<qlonglong>(n.id));
        if (n.id == transfert && origine.isEmpty()) choisi = t;
        const std::pair<const char*, int> origines[] = {{"ME", n.memoires}, {"RM", n.rectificatifs}};
        for (const auto& [code, nombre] : origines) {
            // An origin without documents gets no node. Asking for set 12 with "RM" when it has 0
            // corrections therefore matches nothing, and the selection falls back to the root, not
            // to set 12.
            if (nombre == 0) continue;
            auto* o = new QTreeWidgetItem(
                t, {QLatin1String(code) == QLatin1String("ME") ? QStringLiteral("Memoires") : QStringLiteral("Rectificatifs")});
            o->setData(0, kRoleNiveau, Origine);
            o->setData(0, kRoleId, static_cast<qlonglong>(n.id));
            o->setData(0, kRoleCode, QString::fromLatin1(code));
            if (n.id == transfert && origine == QLatin1String(code)) choisi = o;
        }
    }
    tete->setExpanded(true);
    if (!choisi) choisi = tete;
    tvMaitre_->blockSignals(false);
    tvMaitre_->setCurrentItem(choisi);
    // Called directly as well, so that the title, grid and actions are set even if setCurrentItem
    // has no change to signal.
    selectionner(choisi);
}

// Loads the documents of a node and sets the actions. The old query is detached from the model
// before it is destroyed, since the model works on it by pointer. The root has no query, and a
// failed one is logged and dropped; both leave the grid empty.
void TfrmVisuTransfertMemoires::selectionner(QTreeWidgetItem* item) {
    if (!item) return;
    const int niveau = Niveau(item);
    modele_->SetDataset(nullptr);
    detail_.reset();
    try {
        if (niveau == Racine) {
            titre_->setText(QStringLiteral("Les transferts de mémoires"));
        } else if (niveau == Transfert) {
            titre_->setText(Id(item) == -1 ? QStringLiteral("Mémoires et Rectificatifs en attente de transfert")
                                           : QStringLiteral("Les mémoires et rectificatifs du transfert ") + item->text(0));
            // "TT" asks for both origins at once, where an origin node passes its own "ME" or
            // "RM".
            detail_ = dm_->Documents(Id(item), QStringLiteral("TT"));
        } else {
            titre_->setText(QStringLiteral("Les ") + item->text(0) + QStringLiteral(" du transfert ") +
                            item->parent()->text(0));
            detail_ = dm_->Documents(Id(item), item->data(0, kRoleCode).toString());
        }
    } catch (const std::exception& e) {
        main_.Log('E',
                  QStringLiteral("PILVO : Erreur lors de la recherche des écritures en attente de transfert de "
                                 "l'établissement ") +
                      session_.etablissementId + QStringLiteral(" ") + QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuTransfertMemoires.tvMaitreChanging"));
        detail_.reset();
    }
    if (detail_) {
        // Display texts are set before the model receives the query; a null amount or date shows
        // as an empty cell.
        detail_->FieldByName(QStringLiteral("Montant")).SetOnGetText([](const db::Field& f) {
            return f.IsNull() ? QString() : TdmModeleModule::FormatMontant(f.AsCurrency());
        });
        detail_->FieldByName(QStringLiteral("Date")).SetOnGetText([](const db::Field& f) {
            return f.IsNull() ? QString() : f.AsDate().toString(QStringLiteral("dd/MM/yyyy"));
        });
        modele_->SetDataset(detail_.get());
        modele_->Reset();
        // Only fields 0 to 4 are shown: with 7 fields, columns 5 and 6 are hidden.
        for (int c = 5; c < detail_->FieldCount(); ++c) grille_->setColumnHidden(c, true);
    } else {
        modele_->Reset();
    }
    // The waiting set has children only when it has documents, so an empty one can be neither sent
    // nor printed. A past set can be both even without children, while an origin node can only be
    // printed.
    const bool attente = niveau == Transfert && Id(item) == -1;
    actTransferer_->setEnabled(niveau == Transfert && (!attente || item->childCount() > 0));
    actImprimer_->setEnabled(niveau == Origine || (niveau == Transfert && (!attente || item->childCount() > 0)));
}

void TfrmVisuTransfertMemoires::Actualiser() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    const int niveau = Niveau(i);
    // No set has the id -2, so the rebuild ends on the root.
    if (niveau == Racine || !i)
        RafraichirArbre(-2);
    else
        RafraichirArbre(Id(i), niveau == Origine ? i->data(0, kRoleCode).toString() : QString());
}

void TfrmVisuTransfertMemoires::Transferer() {
    // Tested again because the method is public and can be reached without the hidden action.
    if (niveauAcces_ != 3) return;
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    if (Niveau(i) != Transfert || !actTransferer_->isEnabled()) return;
    // The id is copied out since the refresh below destroys the item.
    const std::int64_t id = Id(i);
    if (ouvrirEnvoi_)
        ouvrirEnvoi_(id);
    else
        TfrmModeleTransfertCB_CG::ShowCreateModal<TfrmTransfertMemoires>(main_, session_, id, this);
    // Sending the waiting documents can change the list, whatever the window returned; producing a
    // past set again leaves the tree as it is.
    if (id == -1) RafraichirArbre(-1);
}

std::unique_ptr<report::Report> TfrmVisuTransfertMemoires::CreerEtat() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    if (!i || Niveau(i) == Racine) return nullptr;
    const bool origine = Niveau(i) == Origine;
    // A separate query, so reading it to the end does not move the one shown in the grid.
    auto q = dm_->Documents(Id(i), origine ? i->data(0, kRoleCode).toString() : QStringLiteral("TT"));
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de la liste des mémoires"));
    r->setDocumentName(QStringLiteral("LISTE DES MEMOIRES ET RECTIFICATIFS"));
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    auto source = std::make_unique<report::TableDataSource>(QStringList{"NUMERO", "NOM", "REFERENCE", "MONTANT", "DATE"});
    // Query order differs from report order: fields 0, 3, 4, 1, 2 become number, name, reference,
    // amount, date. The amount stays a value so that the detail band's mask can format it, while
    // the date is already text.
    for (; !q->Eof(); q->Next())
        source->addRow({q->Fields(0).AsString(), q->Fields(3).IsNull() ? QString() : q->Fields(3).AsString(),
                        q->Fields(4).IsNull() ? QString() : q->Fields(4).AsString(),
                        QVariant::fromValue(q->Fields(1).AsCurrency()),
                        q->Fields(2).IsNull() ? QString() : q->Fields(2).AsDate().toString(QStringLiteral("dd/MM/yyyy"))});
    r->setDataSource(std::move(source));
    report::Band& tete = AjouterEntetePage(*r, TEntetePage::Lire(main_.MyConnection(), session_.etablissementId),
                                           QStringLiteral("LISTE DES MEMOIRES ET RECTIFICATIFS "),
                                           QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // For the corrections of set 7 sent on 3 March 2024 this gives "DU TRANSFERT N° 7 du
    // 03/03/2024  Rectificatifs".
    const QString seconde = origine ? QStringLiteral("DU TRANSFERT N° ") + i->parent()->text(0) + QStringLiteral("  ") + i->text(0)
                                    : QStringLiteral("DU TRANSFERT ") + i->text(0);
    // Placed at the band's current bottom, then the band grows: a height of 20 puts the line at 20
    // to 25 and becomes 26.
    tete.addText(seconde, QRectF(0, tete.height(), 190, 5)).setAlignment(Qt::AlignHCenter);
    tete.setHeight(tete.height() + 6);
    report::Band& titres = r->addBand(report::BandKind::ColumnHeader);
    // Six edges for five columns, shared by headings and rows to keep them aligned. The name
    // column runs from 25 to 85, so its heading is 60 wide and its field 59, leaving a gap of 1
    // before the next.
    const double x[] = {0, 25, 85, 135, 165, 190};
    const QStringList libelles{QStringLiteral("Numéro"), QStringLiteral("Nom du client"), QStringLiteral("Référence client"),
                               QStringLiteral("Montant"), QStringLiteral("Date")};
    for (int c = 0; c < 5; ++c) titres.addText(libelles[c], QRectF(x[c], 0, x[c + 1] - x[c], 5)).setBold(true);
    titres.setHeight(6);
    report::Band& ligne = r->addBand(report::BandKind::Detail);
    const char* champs[] = {"NUMERO", "NOM", "REFERENCE", "MONTANT", "DATE"};
    for (int c = 0; c < 5; ++c) {
        auto& f = ligne.addField(QString::fromLatin1(champs[c]), QRectF(x[c], 0, x[c + 1] - x[c] - 1, 4),
                                 c == 3 ? MasqueMontantEdition() : QString());
        if (c == 3) f.setAlignment(Qt::AlignRight);
    }
    ligne.setHeight(4.5);
    return r;
}

void TfrmVisuTransfertMemoires::Imprimer() {
    auto etat = CreerEtat();
    // The root has no report, so nothing opens. The report is owned here and handed to the preview
    // by reference.
    if (etat) report::ui::preview(*etat, this);
}

}  // namespace qor::pilvo::transfers
