/*
 * Shows the settlements as a tree of a root, establishments and settlements, with a detail grid, a
 * total and two actions that follow the selected node. Rafraichir rebuilds the tree from the data
 * module and ends in tvMaitreChange, which fills the grid and decides whether the actions are
 * enabled. The rows kept there in lignes_ are the ones ActionImprimerExecute prints, so printing
 * depends on the last selection having loaded. ActionEffectuerReglementExecute checks the node,
 * runs the wizard on the same data module and rebuilds the tree once the wizard closes.
 */
#include "ledrin/settlement/ui/settlement_window.h"

#include <QHeaderView>
#include <QLayout>
#include <QMenuBar>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "ledrin/settlement/ui/settlement_wizard.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::settlement {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// Builds the widgets and the data module but fills no tree; Rafraichir does that later and needs
// grille_, dm_ and lbEcartes to exist by then.
TfrmVisuReglement::TfrmVisuReglement(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuReglement"));
    SetHelpContext(560);
    lbTitreMaitre->setText(L("Règlements"));
    ActionImprimer = new QAction(QStringLiteral("&Imprimer"), this);
    ActionImprimer->setObjectName(QStringLiteral("ActionImprimer"));
    ActionImprimer->setToolTip(L("Imprimer la liste des règlements"));
    ActionImprimer->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    // Qt fires an action's shortcut only when the action belongs to a widget, so this line keeps
    // Ctrl+P working even if the menu below is not found.
    tvMaitre->addAction(ActionImprimer);
    // The menus read "...", the tool button not (Qt drops the dots from the button's text).
    ActionEffectuerReglement = new QAction(L("&Effectuer le règlement..."), this);
    ActionEffectuerReglement->setObjectName(QStringLiteral("ActionEffectuerReglement"));
    ActionEffectuerReglement->setToolTip(L("Effectuer le règlement"));
    tvMaitre->addAction(ActionEffectuerReglement);
    // The template's menu is the window's menu "Règlement".
    if (auto* barre = findChild<QMenuBar*>(QStringLiteral("MainMenu"), Qt::FindDirectChildrenOnly))
        if (QAction* premier = barre->actions().value(0); premier && premier->menu()) {
            // value(0) gives null on an empty menu bar and an entry may have no submenu; in both
            // cases the actions stay reachable from the tree alone.
            premier->menu()->setTitle(L("Règlement"));
            premier->menu()->addActions({ActionImprimer, ActionEffectuerReglement});
        }
    connect(ActionEffectuerReglement, &QAction::triggered, this, guarded([this] { ActionEffectuerReglementExecute(); }));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { ActionImprimerExecute(); }));
    grille_ = new QStandardItemModel(this);
    DBGrilleDetail->setModel(grille_);
    DBGrilleDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Owned here and lent to the wizard by reference, so it must outlive it; the wizard is a modal
    // local of ActionEffectuerReglementExecute, which ensures that.
    dm_ = std::make_unique<TdmReglement>(*dmMain(), ContexteSession());
    lbEcartes = new QLabel(pnDetail);
    lbEcartes->setObjectName(QStringLiteral("lbEcartes"));
    lbEcartes->setWordWrap(true);
    lbEcartes->setStyleSheet(QStringLiteral("color: #a00000;"));
    lbEcartes->hide();
    pnDetail->layout()->addWidget(lbEcartes);
    // The lambda holds this window, and the wizard gets a copy of it, so previews opened from the
    // wizard are given this window too.
    apercu = [this](report::Report& r, const std::shared_ptr<const report::Document>& d) {
        return report::ui::previewWithFollower(r, d, nullptr, {}, this);
    };
}

// The tree is emptied in the body because dm_ and the other members still exist at that point;
// they are destroyed right after it.
TfrmVisuReglement::~TfrmVisuReglement() { ViderArbre(); }

// The window is looked up again after the base call because this method is static. Settling needs
// fmReadWrite, printing any mode but fmNone. The tree is loaded here only if it is empty, so
// showing a filled window again keeps its nodes and its selection.
void TfrmVisuReglement::ShowCreate(const QString& caption, TFormMode mode) {
    TfrmModeleArbreVisu::ShowCreate<TfrmVisuReglement>(caption, mode);
    if (auto* w = FindChildWindow<TfrmVisuReglement>()) {
        w->ActionEffectuerReglement->setVisible(w->FormMode() == fmReadWrite);
        w->ActionImprimer->setVisible(w->FormMode() != fmNone);
        if (w->tvMaitre->topLevelItemCount() == 0) w->Rafraichir();
    }
}

QList<QAction*> TfrmVisuReglement::ToolBarActions() const {
    QList<QAction*> l{ActionImprimer, ActionEffectuerReglement};
    l += TfrmModeleArbreVisu::ToolBarActions();
    return l;
}

// Null means either no node or the root, which is given no data; tvMaitreChange treats both as
// "show the whole list".
TObjetNoeudReglement* TfrmVisuReglement::objet(QTreeWidgetItem* n) const {
    return n ? dynamic_cast<TObjetNoeudReglement*>(NodeData(n)) : nullptr;
}

// The selection falls back level by level: an empty or unknown establishment leaves the root
// selected, and an id that no child carries leaves the establishment selected. With "A" and -1 the
// pending node of "A" is chosen; with "A" and -2 the search stops at "A" itself.
void TfrmVisuReglement::Rafraichir(const QString& etablissement, std::int64_t reglement) {
    ViderArbre();
    QTreeWidgetItem* racine;
    {
        // Signals are held back while the tree fills, so tvMaitreChange does not run on a node
        // whose data is not attached yet. The blocker's scope ends before the selection is made.
        const QSignalBlocker b(tvMaitre);
        racine = new QTreeWidgetItem(tvMaitre, {L("Règlements")});
        for (const TNoeudEtablissement& e : dm_->ConstruireArbre()) {
            auto* ne = new QTreeWidgetItem(racine, {e.etablissementId});
            // An establishment's node carries an empty TNoeudReglement, so niveauEtablissement
            // must be tested before reglement is read.
            SetNodeData(ne, std::make_unique<TObjetNoeudReglement>(e.etablissementId, e.dernierNumero, TNoeudReglement{}, true));
            for (const TNoeudReglement& r : e.reglements) {
                auto* nr = new QTreeWidgetItem(ne, {r.Texte()});
                // Each settlement also carries its establishment's id and last number, so the
                // actions need not climb to the parent node.
                SetNodeData(nr, std::make_unique<TObjetNoeudReglement>(e.etablissementId, e.dernierNumero, r, false));
            }
        }
    }
    QTreeWidgetItem* choisi = racine;
    for (int i = 0; i < racine->childCount() && !etablissement.isEmpty(); ++i) {
        QTreeWidgetItem* ne = racine->child(i);
        if (ne->text(0) != etablissement) continue;
        choisi = ne;
        for (int j = 0; j < ne->childCount(); ++j)
            if (auto* o = objet(ne->child(j)); o && o->reglement.reglementId == reglement) choisi = ne->child(j);
    }
    tvMaitre->setCurrentItem(choisi);
    for (QTreeWidgetItem* n = choisi; n; n = n->parent()) n->setExpanded(true);
    // Called directly so that the detail is filled whether or not setCurrentItem signalled a
    // change.
    tvMaitreChange(choisi);
    const QString ecartes = dm_->TexteEcartes(dm_->PaiementsEcartes());
    lbEcartes->setText(ecartes);
    lbEcartes->setVisible(!ecartes.isEmpty());
}

void TfrmVisuReglement::RefreshData() {
    TObjetNoeudReglement* o = objet(tvMaitre->currentItem());
    // With the root or nothing selected there is no id to come back to, and the default arguments
    // select the root again.
    if (!o) {
        Rafraichir();
        return;
    }
    Rafraichir(o->etablissementId, o->niveauEtablissement ? -2 : o->reglement.reglementId);
}

namespace {

// Items are created with a bare new because the model takes ownership of them in appendRow.
QStandardItem* cellule(const QString& texte, bool droite = false) {
    auto* c = new QStandardItem(texte);
    if (droite) c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

}  // namespace

// Everything is cleared and both actions disabled before any query, so an early return or a
// failure cannot leave an action enabled for the previous node. lignes_ is filled at the
// settlement level alone; at the root and establishment levels it stays empty.
void TfrmVisuReglement::tvMaitreChange(QTreeWidgetItem* node) {
    ActionEffectuerReglement->setEnabled(false);
    ActionImprimer->setEnabled(false);
    lbValeurTotal->clear();
    grille_->clear();
    lignes_.clear();
    DBGrilleDetail->setEnabled(true);
    TObjetNoeudReglement* o = objet(node);
    try {
        if (!o) {
            lbTitreDetail->setText(L("Les règlements"));
            lbTotal->clear();
            grille_->setHorizontalHeaderLabels({QStringLiteral("Etablissement"), L("Règlement"), QStringLiteral("Date")});
            for (const TReglementListe& r : dm_->VisuReglements())
                grille_->appendRow({cellule(r.etablissementId), cellule(QString::number(r.numero), true),
                                    cellule(TexteDateExercice(r.date.date()))});
            SetColumnToResize(2);
            RedimensionnerColonne();
            return;
        }
        lbTotal->setText(QStringLiteral("Total"));
        if (o->niveauEtablissement) {
            lbTitreDetail->setText(L("Les règlements de l'établissement ") + o->etablissementId);
            grille_->setHorizontalHeaderLabels({L("Règlement"), QStringLiteral("Date"), QStringLiteral("Etablissement"),
                                                QStringLiteral("Compte"), QStringLiteral("Montant"),
                                                QStringLiteral("Destinataire"), L("Référence")});
            Currency total;
            for (const TLigneDetailReglement& l : dm_->LignesEtablissement(o->etablissementId)) {
                // A row without a valid date gets an empty cell instead of a formatted invalid
                // date.
                grille_->appendRow({cellule(QString::number(l.reglementNumero), true),
                                    cellule(l.date.isValid() ? TexteDateExercice(l.date.date()) : QString()),
                                    cellule(l.etablissementId), cellule(l.compteNumero),
                                    cellule(MontantToStr(l.montant), true), cellule(l.destinataire), cellule(l.reference)});
                total += l.montant;
            }
            DBGrilleDetail->horizontalHeader()->resizeSection(4, 127);
            SetColumnToResize(4);
            RedimensionnerColonne();
            lbValeurTotal->setText(MontantToStr(total));
            return;
        }
        lbTitreDetail->setText(L("Règlements ") + node->text(0) + L(" de l'établissement ") + o->etablissementId);
        // A negative id marks the payments still waiting for a settlement; the two actions use the
        // same test.
        const bool attente = o->reglement.reglementId < 0;
        lignes_ = dm_->LignesReglement(o->reglement.compteDepotId, o->reglement.reglementId);
        grille_->setHorizontalHeaderLabels({L("N° Virement"), QStringLiteral("Etablissement"), QStringLiteral("Compte"),
                                            QStringLiteral("Montant"), QStringLiteral("Destinataire"), L("Référence")});
        Currency total;
        for (const TLigneDetailReglement& l : lignes_) {
            // A transfer number of 0 means none and is shown as a blank cell.
            grille_->appendRow({cellule(l.numeroVirement ? QString::number(l.numeroVirement) : QString(), true),
                                cellule(l.etablissementId), cellule(l.compteNumero), cellule(MontantToStr(l.montant), true),
                                cellule(l.destinataire), cellule(l.reference)});
            total += l.montant;
        }
        // The column is hidden, not left out, so the amount stays at index 3 for pending and
        // settled payments alike. In the establishment's layout above it is at index 4, so these
        // indexes must follow the header labels of their own level.
        DBGrilleDetail->setColumnHidden(0, attente);
        DBGrilleDetail->horizontalHeader()->resizeSection(3, 127);
        SetColumnToResize(5);
        RedimensionnerColonne();
        lbValeurTotal->setText(MontantToStr(total));
        ActionEffectuerReglement->setEnabled(!lignes_.empty());
        ActionImprimer->setEnabled(!lignes_.empty());
    } catch (const std::exception&) {
        // The data module logged it.
        DBGrilleDetail->setEnabled(false);
        ActionEffectuerReglement->setEnabled(false);
        ActionImprimer->setEnabled(false);
    }
}

// The conditions are tested again because this method is public and can be called without going
// through the action's enabled state.
void TfrmVisuReglement::ActionImprimerExecute() {
    TObjetNoeudReglement* o = objet(tvMaitre->currentItem());
    if (!o || o->niveauEtablissement || lignes_.empty()) return;
    const TNoeudReglement& r = o->reglement;
    const bool attente = r.reglementId < 0;
    const TEntetePage entete = TEntetePage::Courant();
    const QString suite = attente ? QStringLiteral("PAIEMENTS EN ATTENTE DE REGLEMENT AU ") + entete.DateTravailTexte()
                                  : L("REGLEMENT N° ") + QString::number(r.numero) + QStringLiteral(" DU ") +
                                        TexteDateExercice(r.date.date());
    // The heading joins establishment, name and title: settlement 12 of "A" reads "A", the name
    // from Patronyme, then "  -  REGLEMENT N° 12 DU" and its date.
    auto etat = CreerListeReglement(lignes_, entete,
                                    o->etablissementId + QLatin1Char(' ') + dm_->Patronyme(o->etablissementId) +
                                        QStringLiteral("  -  ") + suite,
                                    attente, dm_->Zone());
    // The preview's answer is ignored: nothing here depends on whether the list was really
    // printed, unlike in the wizard.
    apercu(*etat, etat->render());
}

// The sign of the id picks the path. A pending node is refused if ExisteOrdreNonEdite answers
// true, and asks for confirmation if payments await validation. An existing settlement is refused
// if ReglAvantSEPA answers true, and otherwise needs a confirmation before it is redone.
void TfrmVisuReglement::ActionEffectuerReglementExecute() {
    TObjetNoeudReglement* o = objet(tvMaitre->currentItem());
    if (!o || o->niveauEtablissement) return;
    const TNoeudReglement& r = o->reglement;
    int numero = r.numero;
    if (r.reglementId < 0) {
        if (dm_->ExisteOrdreNonEdite(r.compteDepotId)) {
            MessageDlgQOR(dmMain()->GetMessageTexte(198), mtWarning, mbOKOnly, 0);
            return;
        }
        if (dm_->ExistePtsAttenteValidation(r.compteDepotId) &&
            MessageDlgQOR(dmMain()->GetMessageTexte(199), mtConfirmation, mbYesNo, 0) != mrYes)
            return;
        // The establishment's last number is handed over as it is, without adding one here; a redo
        // keeps the settlement's own number.
        numero = o->dernierNumero;
    } else {
        if (dm_->ReglAvantSEPA(r.reglementId)) {
            MessageDlgQOR(L("La reprise d'un réglement antérieur à la mise à jour SEPA n'est pas possible."), mtWarning,
                          mbOKOnly, 0);
            return;
        }
        if (MessageDlgQOR(dmMain()->GetMessageTexte(205), mtConfirmation, mbYesNo, 0) != mrYes) return;
    }
    // Copied because o belongs to the tree, which Rafraichir empties, while both values are still
    // needed after the wizard.
    const QString etablissement = o->etablissementId;
    const std::int64_t reglement = r.reglementId;
    {
        TfrmAssistReglement w(*dm_, etablissement, reglement, r.compteDepotId, numero, this);
        w.setWindowTitle(L("Assistant Règlement"));
        w.apercu = apercu;
        w.exec();
    }
    // The wizard's result is not consulted, so the tree is reread even after a cancel. For a new
    // settlement the id is still the pending one, so the selection returns to the pending node, or
    // to the establishment if that node has gone.
    Rafraichir(etablissement, reglement);
}

}  // namespace qor::ledrin::settlement
