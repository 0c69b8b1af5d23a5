#include "ledrin/ledger/ui/general_journal_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/tools.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "ledrin/ledger/journal_list.h"
#include "ledrin/ledger/ui/journal_list_window.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor {

namespace {

constexpr int kRoleId = Qt::UserRole;
constexpr int kRoleTotal = Qt::UserRole + 1;
constexpr std::int64_t kRacine = -2;

}  // namespace

TfrmVisuJournal::TfrmVisuJournal(QWidget* parent, std::unique_ptr<TdmJournal> dm, TFormMode mode)
    : MergingChildWindow(parent), dm_(std::move(dm)), mode_(mode) {
    if (!dm_) dm_ = std::make_unique<TdmJournal>(*dmMain(), ContexteSession());
    onglets_ = new QTabBar(this);
    onglets_->addTab(QStringLiteral("Valeurs générales"));
    onglets_->addTab(QStringLiteral("Valeurs inactives"));
    onglets_->addTab(QStringLiteral("Liste des journaux généraux"));

    arbre_ = new QTreeWidget(this);
    arbre_->setHeaderHidden(true);
    titre_ = new QLabel(this);
    grille_ = new QTableView(this);
    modele_ = new DatasetTableModel(this);
    grille_->setModel(modele_);
    total_ = new QLabel(this);
    total_->setAlignment(Qt::AlignRight);
    auto* detail = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->addWidget(titre_);
    detailLayout->addWidget(grille_, 1);
    auto* ligneTotal = new QHBoxLayout;
    ligneTotal->addStretch(1);
    ligneTotal->addWidget(new QLabel(QStringLiteral("Total :"), detail));
    ligneTotal->addWidget(total_);
    detailLayout->addLayout(ligneTotal);
    auto* separation = new QSplitter(this);
    separation->addWidget(arbre_);
    separation->addWidget(detail);
    separation->setStretchFactor(1, 3);

    liste_ = new TfrmVisuListeJournaux(
        this, std::make_unique<TdmListeJournaux>(dm_->Main(), dm_->Etablissement()), mode_);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(separation);
    pages_->addWidget(liste_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(onglets_);
    layout->addWidget(pages_, 1);

    ActionEditerJournal = new QAction(QStringLiteral("&Editer"), this);
    ActionEditerJournal->setToolTip(QStringLiteral("Editer|Editer le journal général en attente"));
    ActionReEditer = new QAction(QStringLiteral("ReEditer"), this);
    ActionReEditer->setToolTip(QStringLiteral("Rééditer|Rééditer le journal"));
    ActionActualiser = new QAction(QStringLiteral("&Actualiser..."), this);
    connect(ActionEditerJournal, &QAction::triggered, this,
            guarded([this] { ActionEditerJournalExecute(); }));
    connect(ActionReEditer, &QAction::triggered, this, guarded([this] { ActionReEditerExecute(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { ActionActualiserExecute(); }));
    arbre_->setContextMenuPolicy(Qt::ActionsContextMenu);
    arbre_->addActions({ActionEditerJournal, ActionReEditer, ActionActualiser});
    connect(arbre_, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem* item) {
                if (!chargement_) Selectionner(item);
            }));
    connect(onglets_, &QTabBar::currentChanged, this, guarded([this](int i) { ChoisirOnglet(i); }));
    ChoisirOnglet(0);
}

TfrmVisuJournal::~TfrmVisuJournal() = default;

TfrmVisuJournal* TfrmVisuJournal::ShowCreate(const QString& caption, TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (TfrmVisuJournal* existant = FindChildWindow<TfrmVisuJournal>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    if (mode == fmNone) return nullptr;
    auto* w = new TfrmVisuJournal(nullptr, nullptr, mode);
    w->setWindowTitle(caption);
    host ? host->AddChild(w) : w->show();
    return w;
}

void TfrmVisuJournal::SetFormMode(TFormMode mode) {
    mode_ = mode;
}

QList<QAction*> TfrmVisuJournal::ToolBarActions() const {
    return {ActionEditerJournal,    ActionReEditer,         ActionActualiser,
            liste_->ActionImprimer, liste_->ActionExtraire, liste_->ActionActualiser};
}

void TfrmVisuJournal::ChoisirOnglet(int onglet) {
    if (onglets_->currentIndex() != onglet) {
        onglets_->setCurrentIndex(onglet);  // comes back here through the signal
        return;
    }
    const bool liste = onglet == 2;
    pages_->setCurrentIndex(liste ? 1 : 0);
    SetHelpContext(liste ? 411 : 410);
    ActionEditerJournal->setEnabled(!liste);
    ActionReEditer->setEnabled(!liste);
    ActionActualiser->setEnabled(!liste);
    liste_->ActionActualiser->setEnabled(liste);
    if (liste) {
        liste_->dsGrilleVisuDataChange();
        return;
    }
    liste_->ActionImprimer->setEnabled(false);
    liste_->ActionExtraire->setEnabled(false);
    valeurs_ = onglet == 0 ? QLatin1Char('G') : QLatin1Char('I');
    ChargerArbre(kRacine);
}

void TfrmVisuJournal::ChargerArbre(std::int64_t selection) {
    chargement_ = true;
    arbre_->clear();
    const TArbreJournaux donnees = dm_->ConstruireArbreJournaux(valeurs_);
    auto* racine = new QTreeWidgetItem(arbre_, {donnees.racine});
    racine->setData(0, kRoleId, QVariant::fromValue<qlonglong>(kRacine));
    QTreeWidgetItem* choisi = racine;
    for (const TEntreeArbreJournal& e : donnees.enfants) {
        auto* n = new QTreeWidgetItem(racine, {e.texte});
        n->setData(0, kRoleId, QVariant::fromValue<qlonglong>(e.noeud.id));
        n->setData(0, kRoleTotal, QVariant::fromValue<qlonglong>(e.noeud.total.raw()));
        if (e.noeud.id == selection) choisi = n;
    }
    racine->setExpanded(true);
    arbre_->setCurrentItem(choisi);
    chargement_ = false;
    Selectionner(choisi);
}

std::int64_t TfrmVisuJournal::selectionCourante() const {
    const QTreeWidgetItem* n = arbre_->currentItem();
    return n ? n->data(0, kRoleId).toLongLong() : kRacine;
}

void TfrmVisuJournal::Selectionner(QTreeWidgetItem* item) {
    if (!item) return;
    const std::int64_t id = item->data(0, kRoleId).toLongLong();
    const bool generales = valeurs_ == QLatin1Char('G');
    Currency total;
    if (id == kRacine) {
        titre_->setText(generales ? QStringLiteral("Journaux des valeurs générales")
                                  : QStringLiteral("Journaux des valeurs inactives"));
        ActionEditerJournal->setEnabled(false);
        ActionReEditer->setEnabled(false);
        dm_->VoirListeJournaux(valeurs_);
        modele_->SetDataset(&dm_->qrJournaux());
        modele_->Reset();
        modele_->SetColumnTitle(0, QStringLiteral("Journal"));
        modele_->SetColumnTitle(1, QStringLiteral("Date"));
        modele_->SetColumnTitle(2, QStringLiteral("Total"));
        for (int c = 0; c < 8; ++c) grille_->setColumnHidden(c, false);
        grille_->setColumnWidth(0, 50);
        grille_->setColumnWidth(1, 100);
        grille_->setColumnWidth(2, 250);
        total = dm_->TotalJournaux(valeurs_);
    } else {
        if (id == -1) {
            titre_->setText(QStringLiteral("Journal en attente d'édition"));
            dm_->VoirListeEcrituresEnAttente(valeurs_);
            modele_->SetDataset(&dm_->qrEcrituresEnAttente());
            total = dm_->TotalEnAttente();
            ActionEditerJournal->setEnabled(dm_->qrEcrituresEnAttente().Active() &&
                                            !dm_->qrEcrituresEnAttente().IsEmpty());
            ActionReEditer->setEnabled(false);
        } else {
            titre_->setText(QStringLiteral("Ecritures du journal ") + item->text(0));
            dm_->VoirListeEcrituresJournal(id, valeurs_);
            modele_->SetDataset(&dm_->qrEcrituresJournal());
            total = Currency::fromRaw(item->data(0, kRoleTotal).toLongLong());
            ActionEditerJournal->setEnabled(false);
            ActionReEditer->setEnabled(true);
        }
        modele_->Reset();
        const QStringList titres{QStringLiteral("Ecriture"), QStringLiteral("Ligne"),
                                 QStringLiteral("Date"),     QStringLiteral("Compte"),
                                 QStringLiteral("Libellé"),  QStringLiteral("Référence"),
                                 QStringLiteral("Débit"),    QStringLiteral("Crédit")};
        for (int c = 0; c < titres.size(); ++c) modele_->SetColumnTitle(c, titres[c]);
        grille_->setColumnHidden(4, true);
        const int largeurs[] = {40, 30, 60, 60, 0, 210, 115, 115};
        for (int c = 0; c < 8; ++c)
            if (c != 4) grille_->setColumnWidth(c, largeurs[c]);
    }
    total_->setText(MontantToStr(total));
}

void TfrmVisuJournal::ActionEditerJournalExecute() {
    const QTreeWidgetItem* n = arbre_->currentItem();
    const Currency affiche = n ? Currency::fromRaw(n->data(0, kRoleTotal).toLongLong()) : Currency();
    const TResultatEdition r = dm_->EditerJournal(
        valeurs_, selectionCourante() == -1 ? dm_->TotalEnAttente() : affiche, mode_ == fmReadWrite,
        TEntetePage::Lire(dm_->Main().MyConnection(), dm_->Etablissement().etablissementId),
        [this](report::Report& etat) { report::ui::preview(etat, this); });
    if (r.issue == TIssueEdition::Refuse) return;
    if (r.issue == TIssueEdition::Imprime) {
        ChargerArbre(r.journalId);
        liste_->RefreshData();
        liste_->ActionImprimer->setEnabled(false);
        liste_->ActionExtraire->setEnabled(false);
        liste_->ActionActualiser->setEnabled(false);
    } else {
        ChargerArbre(-1);
    }
}

void TfrmVisuJournal::ActionReEditerExecute() {
    const std::int64_t id = selectionCourante();
    if (id < 0) return;
    dm_->ReEditerJournal(id, valeurs_, TEntetePage::Lire(dm_->Main().MyConnection(), dm_->Etablissement().etablissementId),
                         [this](report::Report& etat) { report::ui::preview(etat, this); });
}

void TfrmVisuJournal::ActionActualiserExecute() {
    // Ends any transaction left open before reading again.
    dm_->Main().RafraichirInstantane();
    ChargerArbre(selectionCourante());
}

}  // namespace qor
