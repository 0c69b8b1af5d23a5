/*
 * Shows the pending operations of one direction as a grid of groups and amounts, and hands each
 * change to the operation dialog. RefreshData fills lignes_ and then the table from it, so one row
 * number serves both, and the actions take their group from lignes_ rather than from the cells.
 * After a save or a deletion the rows are read again before one is selected, because their numbers
 * may have moved. RegisterOperationWindows ties the three windows to the main window's actions.
 */
#include "vavuv/operations/ui/operations_lists.h"

#include <QHeaderView>
#include <QLayout>
#include <QTableWidget>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/main_form.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/operations/ui/operation_dialog.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::operations {

namespace {

// This table and the three after it are indexed by direction, which must be 0, 1 or 2 as the
// derived classes pass it.
const char* const kTitres[3] = {"Saisie d'un versement de l'agent comptable", "Saisie d'un versement à l'agent comptable",
                                "Saisie d'un mouvement interne en cours de période"};
// The window's own menu is named as the main window's item that opens it.
const char* const kMenus[3] = {"Versements de l'agent comptable", "Versements à l'agent comptable", "Mouvements internes"};
const int kAides[3] = {54, 64, 70};
// Each list's refresh failures are logged under its own class.
const char* const kTagsRafraichir[3] = {"TfrmModeleVisuEncaissements.RefreshData", "TfrmModeleVisuDecaissements.RefreshData",
                                        "TfrmModeleVisuMVTInternes.RefreshData"};

}  // namespace

// dmMain and the current cash office must be set before a list is built, since both are used here
// to create its data module. The first reading comes last, once the table exists.
TfrmVisuOperationVavuv::TfrmVisuOperationVavuv(QWidget* parent, int direction)
    : TfrmModeleVisu(parent), direction_(direction) {
    setObjectName(QStringLiteral("frmVisuOperationVavuv"));
    setWindowTitle(QString::fromUtf8(kTitres[direction]));
    const TVavuv& regie = RegieCourante();
    dm_ = std::make_unique<TdmOperationsRegies>(*dmMain(), ContexteVavuv(regie), regie);
    SetHelpContext(kAides[direction]);
    MenuPropre(QString::fromUtf8(kMenus[direction]));
    // The template's selection panel and grid give way to sgOperations, with one column for the
    // group and six for its amounts.
    pnSelection->setVisible(false);
    DBGrid_VisuListe->setVisible(false);
    sgOperations = new QTableWidget(0, 7, listArea());
    sgOperations->setHorizontalHeaderLabels({QStringLiteral("Opération"), QStringLiteral(" Caisse"),
                                             QStringLiteral("Compte dépôt"), QStringLiteral("Chèque bancaire"),
                                             QStringLiteral("Carte bancaire"), QStringLiteral("Chèque vacances"),
                                             QStringLiteral("Autre montant")});
    sgOperations->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgOperations->setSelectionMode(QAbstractItemView::SingleSelection);
    sgOperations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgOperations->verticalHeader()->hide();
    sgOperations->setColumnWidth(0, 150);
    // Each amount column as wide as an amount and never narrower than its title.
    const QFontMetrics fm(sgOperations->horizontalHeader()->font());
    for (int c = 1; c < 7; ++c)
        sgOperations->setColumnWidth(c, LargeurColonne(fm, 12, sgOperations->horizontalHeaderItem(c)->text()) + 12);
    listArea()->layout()->addWidget(sgOperations);
    // Connected before the first RefreshData, so the row selected while filling already sets the
    // actions.
    connect(sgOperations, &QTableWidget::currentCellChanged, this, guarded([this] { dsGrilleVisuDataChange(); }));
    connect(sgOperations, &QTableWidget::cellDoubleClicked, this, guarded([this] { ActionModifierExecute(); }));
    // The right click and Enter in the list do what they do in the template's grid, which this one
    // stands in for: its pop-up and Modifier (or Visualiser).
    InstallerMenuGrille(sgOperations);
    RefreshData();
}

TfrmVisuOperationVavuv::~TfrmVisuOperationVavuv() = default;

// Gives 0 when no row is current, so callers must make sure lignes_ is not empty before indexing
// with it.
int TfrmVisuOperationVavuv::LigneCourante() const { return std::max(0, sgOperations->currentRow()); }

// A row out of range leaves the selection alone. The actions are updated by a direct call because
// the signal does not come when the cell was already current.
void TfrmVisuOperationVavuv::Selectionner(int ligne) {
    if (ligne >= 0 && ligne < sgOperations->rowCount()) sgOperations->setCurrentCell(ligne, 0);
    dsGrilleVisuDataChange();
}

void TfrmVisuOperationVavuv::RefreshData() {
    try {
        // The reading sees what the others committed.
        dmMain()->RafraichirInstantane();
        // Assigned only once the reading has succeeded; an exception leaves both lignes_ and the
        // table as they were.
        lignes_ = dm_->RemplirGrille(direction_);
    } catch (const std::exception& e) {
        // The list keeps what it showed.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(411), QString::fromLatin1(kTagsRafraichir[direction_]));
        return;
    }
    sgOperations->setRowCount(static_cast<int>(lignes_.size()));
    // In the order of the headings after the first: kDepot is at index 1 and goes to table column
    // 2.
    const Colonne colonnes[] = {kCaisse, kDepot, kCheque, kCarte, kChequeVacances, kAutre};
    for (int r = 0; r < static_cast<int>(lignes_.size()); ++r) {
        const TGroupeOperation& o = lignes_[r];
        // A row whose group is not above 0 stays blank across all its cells, and the actions on a
        // row are disabled for it. Zero amounts are left blank too.
        sgOperations->setItem(r, 0, new QTableWidgetItem(o.Groupe > 0 ? QString::number(o.Groupe) + QStringLiteral(" - ") +
                                                                            o.Libelle
                                                                      : QString()));
        for (int c = 0; c < 6; ++c) {
            const Currency m = o.Montant(colonnes[c]);
            auto* item = new QTableWidgetItem(o.Groupe > 0 && m != Currency() ? MontantToStr(m) : QString());
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sgOperations->setItem(r, c + 1, item);
        }
    }
    // The selection is kept by row number, not by group; callers that need a given group select it
    // afterwards.
    if (sgOperations->currentRow() < 0 || sgOperations->currentRow() >= sgOperations->rowCount()) Selectionner(0);
    dsGrilleVisuDataChange();
}

void TfrmVisuOperationVavuv::dsGrilleVisuDataChange() {
    // ActionAjouter is not in the list below, so an empty list leaves it alone.
    const bool ligne = !lignes_.empty() && lignes_[LigneCourante()].Groupe > 0;
    for (QAction* a : {ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer}) a->setEnabled(ligne);
}

void TfrmVisuOperationVavuv::Add() {
    TGroupeOperation o;
    // Only a result of 1 means something was saved; o then carries the group chosen in the dialog.
    if (TfrmDetailOperationVavuv::ShowCreateModal(*dm_, direction_, fmAjout, o, this) == 1) {
        RefreshData();
        Selectionner(LigneDuGroupe(lignes_, o.Groupe));
    }
}

void TfrmVisuOperationVavuv::Modify() {
    if (lignes_.empty() || lignes_[LigneCourante()].Groupe <= 0) return;
    // A copy, because ShowCreateModal overwrites it with what is stored and the list's own row
    // must not change before the next reading.
    TGroupeOperation o = lignes_[LigneCourante()];
    if (TfrmDetailOperationVavuv::ShowCreateModal(*dm_, direction_, fmModification, o, this) == 1) {
        RefreshData();
        Selectionner(LigneDuGroupe(lignes_, o.Groupe));
    }
}

void TfrmVisuOperationVavuv::View() {
    if (lignes_.empty() || lignes_[LigneCourante()].Groupe <= 0) return;
    TGroupeOperation o = lignes_[LigneCourante()];
    TfrmDetailOperationVavuv::ShowCreateModal(*dm_, direction_, fmVisualisation, o, this);
}

void TfrmVisuOperationVavuv::Delete() {
    if (lignes_.empty() || lignes_[LigneCourante()].Groupe <= 0) return;
    if (MessageDlgQOR(QStringLiteral("Confirmez-vous la suppression de cette opération ?"), mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    TGroupeOperation o = lignes_[LigneCourante()];
    TfrmDetailOperationVavuv::ShowCreateModal(*dm_, direction_, fmSuppression, o, this);
    // Read again whatever the outcome, since the result does not tell a refused deletion from a
    // done one. With rows 30, 32 and 40, deleting 32 selects row 0.
    RefreshData();
    Selectionner(LigneApresSuppression(lignes_, o.Groupe));
}

void TfrmVisuOperationVavuv::Print() {
    // The title's working date is today's, even when it was changed since the list opened.
    dm_->SetDateTravail(DateTravail);
    dmMain()->RafraichirInstantane();
    // Prints lignes_, the rows last read by the list, not a new reading of them.
    auto document = dm_->Document(direction_, lignes_);
    report::ui::preview(*document, this);
}

// The window class fixes the direction, so each title index must match it: kTitres[1] goes with
// TfrmModeleVisuDecaissements, which passes 1.
void RegisterOperationWindows() {
    // The mode is Vavuv's rule (the program's access level): an action the rights do not name opens read-only.
    TMainForm::RegisterOpener(QStringLiteral("ActionVersementDeAC"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmModeleVisuEncaissements>(QString::fromUtf8(kTitres[0]), mode, 0);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionVersementAAC"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmModeleVisuDecaissements>(QString::fromUtf8(kTitres[1]), mode, 0);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionMVTInternes"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmModeleVisuMVTInternes>(QString::fromUtf8(kTitres[2]), mode, 0);
    });
}

}  // namespace qor::vavuv::operations
