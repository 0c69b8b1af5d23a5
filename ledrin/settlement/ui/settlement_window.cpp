#include "ledrin/settlement/ui/settlement_window.h"

#include <QMenuBar>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "ledrin/settlement/ui/settlement_wizard.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::settlement {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TfrmVisuReglement::TfrmVisuReglement(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuReglement"));
    SetHelpContext(560);
    lbTitreMaitre->setText(L("Règlements"));
    ActionEffectuerReglement = new QAction(L("&Effectuer le règlement"), this);
    ActionEffectuerReglement->setObjectName(QStringLiteral("ActionEffectuerReglement"));
    ActionEffectuerReglement->setToolTip(L("Effectuer le règlement"));
    tvMaitre->addAction(ActionEffectuerReglement);
    if (QMenuBar* barre = findChild<QMenuBar*>()) {
        QMenu* m = barre->addMenu(L("Règlement"));
        m->addAction(ActionActualiser);
        m->addAction(ActionEffectuerReglement);
    }
    connect(ActionEffectuerReglement, &QAction::triggered, this, guarded([this] { ActionEffectuerReglementExecute(); }));
    DBGrilleDetail->hide();
    dm_ = std::make_unique<TdmReglement>(*dmMain(), ContexteSession());
    apercu = [this](report::Report& r, const std::shared_ptr<const report::Document>& d) {
        return report::ui::previewWithFollower(r, d, nullptr, {}, this);
    };
}

TfrmVisuReglement::~TfrmVisuReglement() { ViderArbre(); }

void TfrmVisuReglement::ShowCreate(const QString& caption, TFormMode mode) {
    TfrmModeleArbreVisu::ShowCreate<TfrmVisuReglement>(caption, mode);
    if (auto* w = FindChildWindow<TfrmVisuReglement>()) {
        w->ActionEffectuerReglement->setVisible(w->FormMode() == fmReadWrite);
        if (w->tvMaitre->topLevelItemCount() == 0) w->Rafraichir();
    }
}

QList<QAction*> TfrmVisuReglement::ToolBarActions() const {
    QList<QAction*> l{ActionEffectuerReglement};
    l += TfrmModeleArbreVisu::ToolBarActions();
    return l;
}

TObjetNoeudReglement* TfrmVisuReglement::objet(QTreeWidgetItem* n) const {
    return n ? dynamic_cast<TObjetNoeudReglement*>(NodeData(n)) : nullptr;
}

void TfrmVisuReglement::Rafraichir(const QString& etablissement, std::int64_t reglement) {
    ViderArbre();
    QTreeWidgetItem* racine;
    {
        const QSignalBlocker b(tvMaitre);
        racine = new QTreeWidgetItem(tvMaitre, {L("Règlements")});
        for (const TNoeudEtablissement& e : dm_->ConstruireArbre()) {
            auto* ne = new QTreeWidgetItem(racine, {e.etablissementId});
            SetNodeData(ne, std::make_unique<TObjetNoeudReglement>(e.etablissementId, e.dernierNumero, TNoeudReglement{}, true));
            for (const TNoeudReglement& r : e.reglements) {
                auto* nr = new QTreeWidgetItem(ne, {r.Texte()});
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
    tvMaitreChange(choisi);
}

void TfrmVisuReglement::RefreshData() {
    TObjetNoeudReglement* o = objet(tvMaitre->currentItem());
    if (!o) {
        Rafraichir();
        return;
    }
    Rafraichir(o->etablissementId, o->niveauEtablissement ? -2 : o->reglement.reglementId);
}

void TfrmVisuReglement::tvMaitreChange(QTreeWidgetItem* node) {
    ActionEffectuerReglement->setEnabled(false);
    lbValeurTotal->clear();
    TObjetNoeudReglement* o = objet(node);
    if (!o) {
        lbTitreDetail->setText(L("Les règlements"));
        return;
    }
    try {
        if (o->niveauEtablissement) {
            lbTitreDetail->setText(L("Les règlements de l'établissement ") + o->etablissementId);
            lbValeurTotal->setText(MontantToStr(dm_->VisuDetailEtablissement(o->etablissementId).total));
            return;
        }
        lbTitreDetail->setText(L("Règlements ") + node->text(0) + L(" de l'établissement ") + o->etablissementId);
        const auto d = dm_->VisuDetailReglement(o->reglement.compteDepotId, o->reglement.reglementId);
        lbValeurTotal->setText(MontantToStr(d.total));
        ActionEffectuerReglement->setEnabled(d.lignes > 0);
    } catch (const std::exception&) {
        ActionEffectuerReglement->setEnabled(false);
    }
}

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
        numero = o->dernierNumero;
    } else {
        if (dm_->ReglAvantSEPA(r.reglementId)) {
            MessageDlgQOR(L("La reprise d'un réglement antérieur à la mise à jour SEPA n'est pas possible."), mtWarning,
                          mbOKOnly, 0);
            return;
        }
        if (MessageDlgQOR(dmMain()->GetMessageTexte(205), mtConfirmation, mbYesNo, 0) != mrYes) return;
    }
    const QString etablissement = o->etablissementId;
    const std::int64_t reglement = r.reglementId;
    {
        TfrmAssistReglement w(*dm_, etablissement, reglement, r.compteDepotId, numero, this);
        w.setWindowTitle(L("Assistant Règlement"));
        w.apercu = apercu;
        w.exec();
    }
    Rafraichir(etablissement, reglement);
}

}  // namespace qor::ledrin::settlement
