/*
 * Shows the journals' lines that match one criterion, whose value comes from a second combo or
 * from an amount field. A change of criterion or value leads to RefreshData, which has the data
 * module run the selection, resets the grid's model, dresses the columns and updates the actions.
 * Print and extraction go through the same data module, the print taking its heading from the
 * widgets.
 */
#include "ledrin/ledger/ui/journal_list_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/tools.h"
#include "framework/ui/list_window.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/numeric_edit.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::ledger {

// The data module must not be null: its grid dataset is bound to the model here and loaded at the
// end of the constructor.
TfrmVisuListeJournaux::TfrmVisuListeJournaux(QWidget* parent, std::unique_ptr<TdmListeJournaux> dm,
                                             TFormMode mode)
    : QWidget(parent), dm_(std::move(dm)), mode_(mode) {
    setWindowTitle(QStringLiteral("Liste des journaux généraux"));
    cbSelection = new QComboBox(this);
    cbSelection->addItems(ItemsSelectionListe());
    cbSearch = new QComboBox(this);
    cbSearch->hide();
    // The amount edit of every window: a comma is the decimal separator, the year's decimals.
    edMontant = new TNombreCurrency(this);
    edMontant->SetDecimalCount(NbDecimales);
    edMontant->hide();
    grille = new QTableView(this);
    modele_ = new DatasetTableModel(this);
    modele_->SetDataset(&dm_->tqGrilleVisu());
    grille->setModel(modele_);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* selection = new QHBoxLayout;
    selection->addWidget(cbSelection);
    selection->addWidget(cbSearch, 1);
    selection->addWidget(edMontant, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(selection);
    layout->addWidget(grille, 1);

    ActionImprimer = new QAction(QStringLiteral("Im&primer..."), this);
    ActionExtraire = new QAction(QStringLiteral("&Extraire"), this);
    ActionExtraire->setToolTip(QStringLiteral("Extraire"));
    ActionExtraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    ActionActualiser = new QAction(QStringLiteral("&Actualiser"), this);
    // The grid's pop-up menu offers the list's commands.
    grille->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Holding the actions also makes the extraction shortcut live, as Qt serves a shortcut only
    // for an action added to a widget.
    grille->addActions({ActionImprimer, ActionExtraire, ActionActualiser});
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Print(); }));
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] { ActionExtraireExecute(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { RefreshData(); }));
    // Connected after the criteria were added: Qt selects the first item of a combo being filled,
    // which would otherwise start a load in mid-construction.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] { cbSelectionChange(); }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) RefreshData();
            }));
    // Fires on Enter or when the field loses the focus; an empty amount leaves the list as it
    // stands.
    connect(edMontant, &QLineEdit::editingFinished, this, guarded([this] {
                if (!edMontant->text().isEmpty()) RefreshData();
            }));
    RefreshData();
}

TfrmVisuListeJournaux::~TfrmVisuListeJournaux() = default;

void TfrmVisuListeJournaux::cbSelectionChange() {
    const int i = cbSelection->currentIndex();
    // Clearing and refilling the combo changes its index several times; the flag mutes those
    // signals so that the single RefreshData at the end does the loading.
    remplissage_ = true;
    cbSearch->clear();
    // The criteria that offer a list of values must keep consecutive numbers from slOrigine to
    // slCompte, the same test deciding below whether the combo is visible.
    if (i >= slOrigine && i <= slCompte) {
        for (const TValeurSelection& v : dm_->RemplirValeursSelection(i)) cbSearch->addItem(v.texte, v.id);
        if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    }
    remplissage_ = false;
    cbSearch->setVisible(i >= slOrigine && i <= slCompte);
    edMontant->setVisible(i == slMontant);
    // The amount typed for an earlier selection is dropped before the refresh below reads the
    // field.
    if (i == slMontant) edMontant->SetValue(Currency());
    RefreshData();
}

void TfrmVisuListeJournaux::RefreshData() {
    const int i = cbSelection->currentIndex();
    // Stays a default value for slTout, and for a criterion whose value list is empty.
    db::Value valeur;
    if (i == slMontant)
        valeur = edMontant->Value();
    else if (i != slTout && cbSearch->currentIndex() >= 0)
        valeur = cbSearch->currentData().toString();
    dm_->RefreshData(i, valeur);
    modele_->Reset();
    const QStringList titres{QStringLiteral("N° de journal"),
                             QStringLiteral("N° d'écriture"),
                             QStringLiteral("N° de ligne"),
                             QStringLiteral("               Date"),
                             QStringLiteral("Compte"),
                             QStringLiteral("Référence"),
                             QStringLiteral("         Montant débit"),
                             QStringLiteral("         Montant crédit")};
    for (int c = 0; c < titres.size(); ++c) modele_->SetColumnTitle(c, titres[c]);
    // The three numbers and the date are centred.
    for (int c = 0; c < 4; ++c) modele_->SetColumnAlignment(c, Qt::AlignHCenter | Qt::AlignVCenter);
    // A ninth column follows the eight titled ones; it stays in the model but out of sight.
    grille->setColumnHidden(8, true);
    // The amounts keep twenty digits' width and their whole title, whatever the window's width.
    for (int c = 6; c < 8; ++c) grille->setColumnWidth(c, LargeurColonne(grille->fontMetrics(), 20, titres[c]));
    // Column 5, the reference, absorbs the width the others leave.
    grille->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    // Record numbers start at 1 and grid rows at 0, so record 3 selects row 2; an empty list gives
    // -1 and selects nothing.
    const int rang = dm_->tqGrilleVisu().IsEmpty() ? -1 : dm_->tqGrilleVisu().RecNo() - 1;
    if (rang >= 0) grille->selectRow(rang);
    dsGrilleVisuDataChange();
}

void TfrmVisuListeJournaux::dsGrilleVisuDataChange() {
    const bool lignes = dm_->tqGrilleVisu().Active() && !dm_->tqGrilleVisu().IsEmpty();
    ActionImprimer->setEnabled(lignes);
    ActionExtraire->setEnabled(lignes);
}

QString TfrmVisuListeJournaux::LigneSelection() const {
    const int i = cbSelection->currentIndex();
    if (i == slMontant) return QStringLiteral("Sélection sur un montant : ") + edMontant->text();
    // Also covers the -1 of a combo without a current item. Past this test, a criterion shown as
    // "Journal" with the value "12" gives "Sélection sur journal : 12".
    if (i <= slTout) return QString();
    return QStringLiteral("Sélection sur ") + cbSelection->currentText().toLower() + QStringLiteral(" : ") +
           cbSearch->currentText();
}

void TfrmVisuListeJournaux::Print() {
    // The page heading is read for the module's own establishment, over the main module's
    // connection.
    auto etat = dm_->CreerEtatListe(LigneSelection(),
                                    TEntetePage::Lire(dm_->Main().MyConnection(), dm_->Etablissement().etablissementId));
    report::ui::preview(*etat, this);
}

void TfrmVisuListeJournaux::ActionExtraireExecute() {
    // XML is the format proposed; the dialog returns its choices through these variables, and a
    // file name left empty ends the command with nothing extracted.
    int information = 0, format = kFormatXml;
    QString fichier;
    TfrmExtractions::ChoixExtraction(QStringLiteral("Extraction de la liste des journaux généraux"), 412,
                                     information, false, false, format, fichier);
    if (fichier.isEmpty()) return;
    Extraire(fichier, format);
}

void TfrmVisuListeJournaux::Extraire(const QString& fichier, int format) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Whatever is not kFormatXml is written as dBase.
    if (format == kFormatXml)
        dm_->Extraction(fichier);
    else
        dm_->ExtractionDbf(fichier);
    QApplication::restoreOverrideCursor();
}

}  // namespace qor::ledrin::ledger
