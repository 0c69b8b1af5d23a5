#include "ledrin/budget_exchange/ui/provisional_items_window.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/ui/reversal_set_window.h"
#include "platform/report/dataset_source.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

namespace {

constexpr int kRoleNiveau = Qt::UserRole;
constexpr int kRoleId = Qt::UserRole + 1;
constexpr int kRoleCode = Qt::UserRole + 2;
constexpr int kRoleDate = Qt::UserRole + 3;

int Niveau(const QTreeWidgetItem* i) {
    return i ? i->data(0, kRoleNiveau).toInt() : -1;
}
std::int64_t Id(const QTreeWidgetItem* i) {
    return i ? i->data(0, kRoleId).toLongLong() : -1;
}

// The printed list of a node: a group per word (MANDATS, RECETTES) with its total.
std::unique_ptr<report::Report> ListePrevisionnels(db::Query& lignes, const TEntetePage& entete, const QString& titre) {
    using report::Band;
    using report::BandKind;
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de la liste des mandats et ordres de recettes prévisionnels"));
    r->setDocumentName(QStringLiteral("Mandats et recettes previsionnels"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice :"), TStyleEntete::Etat);
    report::Group& g = r->addGroup(QStringLiteral("groupe"), QStringLiteral("GROUPE"));
    g.header().addField(QStringLiteral("GROUPE"), QRectF(0, 0, 100, 5)).setBold(true);
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("groupe"));
    struct Colonne {
        const char* titre;
        const char* champ;
        double l;
    };
    const Colonne colonnes[] = {{"Service", "SERVCODE", 20},
                                {"Compte", "NCMPTE", 22},
                                {"Montant", "MONTANT", 30},
                                {"Fournisseur / Débiteur", "FGRSOC", 55},
                                {"", "FGNUM", 14},
                                {"Référence", "TRREF", 70},
                                {"Bordereau/ordre-mandat", "BORD", 22},
                                {"", "NORD", 22},
                                {"Origine", "ECRCOD", 20}};
    Band& detail = r->addBand(BandKind::Detail);
    double x = 0;
    for (const Colonne& c : colonnes) {
        if (*c.titre) g.header().addText(QString::fromUtf8(c.titre), QRectF(x, 6, c.l, 5)).setBold(true);
        const bool montant = QLatin1String(c.champ) == QLatin1String("MONTANT");
        auto& f = detail.addField(QString::fromLatin1(c.champ), QRectF(x, 0, c.l - 1, 5),
                                  montant ? entete.masqueMontant : QString());
        if (montant) f.setAlignment(Qt::AlignRight);
        x += c.l;
    }
    g.header().setHeight(12);
    g.setKeepTogether(true);
    detail.setHeight(5);
    g.footer().addText(QStringLiteral("Total"), QRectF(22, 1, 20, 5)).setBold(true);
    g.footer()
        .addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(42, 1, 30, 5), entete.masqueMontant)
        .setAlignment(Qt::AlignRight);
    g.footer().setHeight(8);
    return r;
}

}  // namespace

TfrmVisuTransfertExtourne::TfrmVisuTransfertExtourne(TdmMain& dm, const SessionContext& session, int niveauAcces,
                                                     QWidget* parent)
    : MergingChildWindow(parent),
      main_(dm),
      session_(session),
      niveauAcces_(niveauAcces),
      dm_(std::make_unique<TdmVisuTransfertExtourne>(dm, session)) {
    setWindowTitle(QStringLiteral("Mandats et ordres de recettes prévisionnels (Extourne)"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(750);
    actLister_ = NewWindowAction(this, actions_, QStringLiteral("ActionLister"), QStringLiteral("&Imprimer"),
                                 QStringLiteral("Imprimer |Liste des mandats et recettes prévisionnels à transférer"));
    actLister_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actTransfert_ = NewWindowAction(this, actions_, QStringLiteral("ActionTransfert"), QStringLiteral("Transfert"),
                                    QStringLiteral("Transférer"));
    actActualiser_ = NewWindowAction(this, actions_, QStringLiteral("ActionActualiser"), QStringLiteral("&Actualiser"),
                                     QStringLiteral("Actualiser|Actualiser les données"));
    actActualiser_->setShortcut(QKeySequence(Qt::Key_F5));
    actLister_->setEnabled(false);
    actTransfert_->setEnabled(false);
    // Sending writes the register and the stamps: a read-only user sees the items, never sends.
    actTransfert_->setVisible(peutTransferer());
    connect(actLister_, &QAction::triggered, this, guarded([this] { Imprimer(); }));
    connect(actTransfert_, &QAction::triggered, this, guarded([this] { Transferer(); }));
    connect(actActualiser_, &QAction::triggered, this, guarded([this] { Actualiser(); }));

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    barre_ = new QToolBar(this);
    for (QAction* a : actions_) barre_->addAction(a);
    disposition->addWidget(barre_);
    auto* separation = new QSplitter(this);
    tvMaitre_ = new QTreeWidget(separation);
    tvMaitre_->setObjectName(QStringLiteral("tvMaitre"));
    tvMaitre_->setHeaderLabel(QStringLiteral("Mandats et ordres de recettes prévisionnels"));
    tvMaitre_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvMaitre_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        for (QAction* a : actions_) menu.addAction(a);
        menu.exec(tvMaitre_->viewport()->mapToGlobal(p));
    });
    auto* droite = new QWidget(separation);
    auto* dispositionDroite = new QVBoxLayout(droite);
    titre_ = new QLabel(droite);
    titre_->setObjectName(QStringLiteral("pnTitreDetail"));
    dispositionDroite->addWidget(titre_);
    grille_ = new QTableView(droite);
    grille_->setObjectName(QStringLiteral("DBGrilleDetail"));
    grille_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    modele_ = new DatasetTableModel(this);
    grille_->setModel(modele_);
    dispositionDroite->addWidget(grille_);
    disposition->addWidget(separation);
    connect(tvMaitre_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* courant, QTreeWidgetItem*) { RunGuarded([&] { selectionner(courant); }); });
    RafraichirArbre(-2, QString());
}

TfrmVisuTransfertExtourne::~TfrmVisuTransfertExtourne() {
    modele_->SetDataset(nullptr);
}

TfrmVisuTransfertExtourne* TfrmVisuTransfertExtourne::ShowCreate(int niveauAcces) {
    try {
        ChildWindowHost* host = CurrentChildWindowHost();
        if (auto* existant = FindChildWindow<TfrmVisuTransfertExtourne>()) {
            host ? host->ShowChild(existant) : existant->showNormal();
            return existant;
        }
        if (niveauAcces <= 0) return nullptr;
        auto* w = new TfrmVisuTransfertExtourne(*dmMain(), ContexteSession(), niveauAcces);
        host ? host->AddChild(w) : w->show();
        return w;
    } catch (const std::exception&) {
        if (dmMain())
            dmMain()->Log('E', QStringLiteral("LEDRIN : Impossible d'ouvrir la fenêtre Extourne"),
                          QStringLiteral("TfrmVisuTransfertExtourne.ShowCreate"));
        return nullptr;
    }
}

QList<QAction*> TfrmVisuTransfertExtourne::ToolBarActions() const {
    return actions_;
}

void TfrmVisuTransfertExtourne::RafraichirArbre(std::int64_t transfert, const QString& code) {
    const std::vector<TNoeudExtourne> noeuds = dm_->ConstruireArbre();
    tvMaitre_->blockSignals(true);
    tvMaitre_->clear();
    auto* tete = new QTreeWidgetItem(tvMaitre_, {QStringLiteral("Les Transferts de l'extourne")});
    tete->setData(0, kRoleNiveau, Racine);
    tete->setData(0, kRoleId, -1);
    QTreeWidgetItem* choisi = nullptr;
    for (const TNoeudExtourne& n : noeuds) {
        auto* t = new QTreeWidgetItem(tete, {n.texte});
        t->setData(0, kRoleNiveau, Transfert);
        t->setData(0, kRoleId, static_cast<qlonglong>(n.id));
        t->setData(0, kRoleDate, n.date.date());
        if (n.id == transfert) choisi = t;
        for (const TGenreExtourne* g : n.genres) {
            auto* gi = new QTreeWidgetItem(t, {g->texte});
            gi->setData(0, kRoleNiveau, Genre);
            gi->setData(0, kRoleId, static_cast<qlonglong>(n.id));
            gi->setData(0, kRoleCode, g->code);
            if (n.id == transfert && code != QLatin1String(" ") && g->code == code) choisi = gi;
        }
    }
    tete->setExpanded(true);
    if (transfert == -2 || !choisi) choisi = tete;
    tvMaitre_->blockSignals(false);
    tvMaitre_->setCurrentItem(choisi);
    selectionner(choisi);
}

void TfrmVisuTransfertExtourne::selectionner(QTreeWidgetItem* item) {
    if (!item) return;
    modele_->SetDataset(nullptr);
    db::Query* q = nullptr;
    const int niveau = Niveau(item);
    if (niveau == Racine) {
        titre_->setText(QStringLiteral("Les Transferts des mandats et ordres de recettes prévisionnels"));
        q = &dm_->VoirListeReceptions();
    } else if (niveau == Transfert) {
        titre_->setText(Id(item) == -1 ? item->text(0)
                                       : QStringLiteral(" Extourne-Mandats et ordres de recettes prévisionnels ") +
                                             item->text(0));
        q = &dm_->VoirListeExtourne(Id(item), QString());
    } else {
        titre_->setText(QStringLiteral(" Extourne-") + item->text(0) + QStringLiteral(" - transfert du ") +
                        item->parent()->data(0, kRoleDate).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        q = &dm_->VoirListeExtourne(Id(item), item->data(0, kRoleCode).toString());
    }
    if (niveau != Racine && q->FieldCount() > 2)
        q->FieldByName(QStringLiteral("MONTANT")).SetOnGetText([](const db::Field& f) {
            return f.IsNull() ? QString() : TdmModeleModule::FormatMontant(f.AsCurrency());
        });
    modele_->SetDataset(q);
    if (niveau == Racine) {
        modele_->SetColumnTitle(0, QStringLiteral(" Numéro"));
        modele_->SetColumnTitle(1, QStringLiteral("          Date    "));
    } else {
        const QStringList titres = {QStringLiteral("Service"),       QStringLiteral("Compte"),
                                    QStringLiteral("Montant"),       QStringLiteral("Bordereau"),
                                    QStringLiteral("Ordre/Mandat"),  QStringLiteral("Fournisseur / Débiteur"),
                                    QStringLiteral("               Origine              ")};
        for (int i = 0; i < titres.size() && i < q->FieldCount(); ++i) modele_->SetColumnTitle(i, titres.at(i));
    }
    modele_->Reset();
    const bool vide = q->IsEmpty();
    if (niveau == Racine) {
        actLister_->setEnabled(false);
        actTransfert_->setEnabled(false);
    } else if (niveau == Transfert || !vide) {
        // An empty kind leaves the actions as they were.
        actLister_->setEnabled(!vide);
        actTransfert_->setEnabled(!vide && peutTransferer());
    }
}

bool TfrmVisuTransfertExtourne::event(QEvent* e) {
    if (e->type() == kRefreshListEvent) {
        RunGuarded([this] { Actualiser(); });
        return true;
    }
    return MergingChildWindow::event(e);
}

void TfrmVisuTransfertExtourne::Actualiser() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    switch (Niveau(i)) {
        case Transfert:
            RafraichirArbre(Id(i), QStringLiteral(" "));
            break;
        case Genre:
            RafraichirArbre(Id(i), i->data(0, kRoleCode).toString());
            break;
        default:
            RafraichirArbre(-2, QString());
    }
}

void TfrmVisuTransfertExtourne::Transferer() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    if (!i || Niveau(i) == Racine || !actTransfert_->isEnabled() || !peutTransferer()) return;
    const std::int64_t id = Id(i);
    if (ouvrirEnvoi_)
        ouvrirEnvoi_(id);
    else
        TfrmModeleTransfertCB_CG::ShowCreateModal<TfrmTransfertExtourne>(main_, session_, id, this);
    // After a sending the root is selected, whatever was before.
    RafraichirArbre(-2, QString());
}

std::unique_ptr<report::Report> TfrmVisuTransfertExtourne::EtatSelection() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    if (!i || Niveau(i) == Racine) return nullptr;
    const std::int64_t id = Id(i);
    const QTreeWidgetItem* noeud = Niveau(i) == Genre ? i->parent() : i;
    const TEntetePage entete = TEntetePage::Lire(main_.MyConnection(), session_.etablissementId);
    const QString titre =
        id == -1 ? QStringLiteral("LISTE DES MANDATS ET ORDRES DE RECETTES PREVISIONNELS EN ATTENTE LE ") +
                       entete.Date(session_.dateTravail)
                 : QStringLiteral("LISTE DES MANDATS ET ORDRES DE RECETTES PREVISIONNELS DU ") +
                       entete.Date(noeud->data(0, kRoleDate).toDate());
    return ListePrevisionnels(dm_->remplirqrImp(id), entete, titre);
}

void TfrmVisuTransfertExtourne::Imprimer() {
    if (auto etat = EtatSelection()) report::ui::preview(*etat, this);
}

void RegisterProvisionalItemsWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionTransfertExtourne"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuTransfertExtourne::ShowCreate(mode == fmReadWrite ? 3 : mode == fmReadOnly ? 1 : 0);
    });
}

}  // namespace qor::ledrin::budget_exchange
