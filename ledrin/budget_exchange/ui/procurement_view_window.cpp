/*
 * Fills a read-only grid with the lines of its data module, filtered and sorted by the combo
 * boxes. Changing the selection refills the values and then reloads; changing the value or the
 * sort reloads directly. Actualiser has the data module run its query and copies the resulting
 * lines into the grid in the same order, which lets Atteindre use a position in that list as a row
 * number. Printing takes its lines from the same data module.
 */
#include "ledrin/budget_exchange/ui/procurement_view_window.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/procurement_forecast/epcp_reception.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

// A data module passed in is used as it is; only a null one is replaced by one built on the
// session. The call to changerSelection comes last because it performs the first load and needs
// the widgets, the combo texts and dm_.
TfrmVisuCommandePublique::TfrmVisuCommandePublique(QWidget* parent, std::unique_ptr<TdmVisuCommandePublique> dm)
    : MergingChildWindow(parent), dm_(std::move(dm)) {
    setObjectName(QStringLiteral("frmVisuCommandePublique"));
    setWindowTitle(QStringLiteral("Visualisation de la commande publique"));
    SetHelpContext(230);
    if (!dm_) {
        try {
            dm_ = std::make_unique<TdmVisuCommandePublique>(*dmMain(), ContexteSession());
        } catch (const std::exception& e) {
            // Logged and then rethrown: each load goes through dm_, so the window can't exist
            // without it.
            dmMain()->Log('W', QStringLiteral("LEDRIN : Erreur à la création du DataModule associé à la commande publique ") +
                                   QString::fromUtf8(e.what()),
                          QStringLiteral("TfrmVisuCommandePublique.Create"));
            throw;
        }
    }
    cbSelection = new QComboBox(this);
    // The position of each text is cast to TdmVisuCommandePublique::Selection, so the order here
    // must follow that enum. The same holds for cbTri and Tri. Both are filled before their
    // signals are connected, so filling them starts no query.
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Une catégorie"), QStringLiteral("Une rubrique")});
    cbValeur = new QComboBox(this);
    cbTri = new QComboBox(this);
    cbTri->addItems({QStringLiteral("Catégorie"), QStringLiteral("Rubrique")});
    edAtteindre = new QLineEdit(this);
    auto* haut = new QHBoxLayout;
    haut->addWidget(new QLabel(QStringLiteral("Sélection"), this));
    haut->addWidget(cbSelection);
    haut->addWidget(cbValeur, 1);
    haut->addWidget(new QLabel(QStringLiteral("Tri"), this));
    haut->addWidget(cbTri);
    haut->addWidget(new QLabel(QStringLiteral("Atteindre"), this));
    haut->addWidget(edAtteindre);
    Grille = new QTableWidget(0, 5, this);
    Grille->setHorizontalHeaderLabels({QStringLiteral("Catégorie"), QStringLiteral("Rubrique"), QStringLiteral("Prévisionnel"),
                                       QStringLiteral("Mandaté"), QStringLiteral("Disponible")});
    Grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int largeurs[] = {120, 320, 160, 160, 160};
    for (int i = 0; i < 5; ++i) Grille->setColumnWidth(i, largeurs[i]);
    auto* l = new QVBoxLayout(this);
    l->addLayout(haut);
    l->addWidget(Grille, 1);

    ActionActualiser = new QAction(QStringLiteral("A&ctualiser"), this);
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    ActionImprimer = new QAction(QStringLiteral("Im&primer..."), this);
    ActionImprimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // With this policy Qt builds the right-click menu from the grid's own actions, so adding the
    // two actions below is enough to make the menu.
    Grille->setContextMenuPolicy(Qt::ActionsContextMenu);
    Grille->addActions({ActionActualiser, ActionImprimer});
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { Actualiser(); }));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Imprimer(); }));
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] { changerSelection(); }));
    // changerSelection clears and refills this combo, which changes its index by program;
    // chargement_ mutes those changes so that one selection costs one query.
    connect(cbValeur, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!chargement_) Actualiser();
            }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this] { Actualiser(); }));
    connect(edAtteindre, &QLineEdit::textEdited, this, guarded([this](const QString& t) { Atteindre(t); }));
    changerSelection();
}

TfrmVisuCommandePublique::~TfrmVisuCommandePublique() = default;

// A window already open is returned whatever the mode and keeps its title; mode and caption count
// only when a new one has to be created.
TfrmVisuCommandePublique* TfrmVisuCommandePublique::ShowCreate(const QString& caption, TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (auto* existant = FindChildWindow<TfrmVisuCommandePublique>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    if (mode == fmNone) return nullptr;
    auto* w = new TfrmVisuCommandePublique();
    if (!caption.isEmpty()) w->setWindowTitle(caption);
    host ? host->AddChild(w) : w->show();
    return w;
}

QList<QAction*> TfrmVisuCommandePublique::ToolBarActions() const { return {ActionActualiser, ActionImprimer}; }

// Choosing "Une rubrique" (position 2), for example, loads its values, shows cbValeur, puts it on
// the first value and reloads once at the end. An empty list leaves the index at -1, and "Tout"
// hides the combo. The flag must be lowered before Actualiser so that later choices by the user
// are heard.
void TfrmVisuCommandePublique::changerSelection() {
    chargement_ = true;
    cbValeur->clear();
    cbValeur->addItems(dm_->RemplirValeursSelection(static_cast<TdmVisuCommandePublique::Selection>(cbSelection->currentIndex())));
    cbValeur->setVisible(cbSelection->currentIndex() != TdmVisuCommandePublique::Tout);
    cbValeur->setCurrentIndex(cbValeur->count() > 0 ? 0 : -1);
    chargement_ = false;
    Actualiser();
}

// The value is passed as a position in the list that RemplirValeursSelection last gave, not as a
// text, so cbValeur must keep that list's order.
void TfrmVisuCommandePublique::Actualiser() {
    dm_->ExecReqGrilleVisu(static_cast<TdmVisuCommandePublique::Selection>(cbSelection->currentIndex()),
                           cbValeur->currentIndex(), static_cast<TdmVisuCommandePublique::Tri>(cbTri->currentIndex()));
    const auto& lignes = dm_->Grille();
    Grille->setRowCount(static_cast<int>(lignes.size()));
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r) {
        const LigneCommandePublique& l = lignes[static_cast<std::size_t>(r)];
        const QString cellules[] = {LibelleCategorieEPCP(l.categorie), l.rubriqueLibelle, MontantToStr(l.prevu),
                                    MontantToStr(l.mandate), MontantToStr(l.disponible)};
        for (int c = 0; c < 5; ++c) {
            // The table owns its items: setItem deletes the one it replaces, and setRowCount
            // deletes those of removed rows.
            auto* item = new QTableWidgetItem(cellules[c]);
            // Columns 2 to 4 hold the amounts.
            if (c >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grille->setItem(r, c, item);
        }
    }
}

// Selects the first line whose heading begins with the text, in the order of the current sort and
// without regard to case. Clearing the field goes back to the top, as an empty text begins any
// non-empty heading. Without a match the selection stays where it was.
void TfrmVisuCommandePublique::Atteindre(const QString& texte) {
    const auto& lignes = dm_->Grille();
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r)
        if (lignes[static_cast<std::size_t>(r)].rubriqueLibelle.startsWith(texte, Qt::CaseInsensitive)) {
            Grille->selectRow(r);
            return;
        }
}

void TfrmVisuCommandePublique::Imprimer() {
    if (dm_->Impression().empty()) {
        MessageDlgQOR(QStringLiteral("Aucune information à éditer"), mtWarning, mbOKOnly, 0);
        return;
    }
    auto etat = CreerEtatCommandePublique(dm_->Impression(), dm_->GetVersionTxt(),
                                          TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId));
    // The report belongs to this method and is only lent to the preview.
    report::ui::preview(*etat, this);
}

}  // namespace qor::ledrin::budget_exchange
