/*
 * Gives the shared list window what it needs to show the definitive revenues: columns, selection
 * and sort boxes, menu and the query behind the grid. initialiser builds the data module first,
 * since the boxes' values, the query and the print go through it. A change in a box ends in
 * RefreshData, and lire turns the boxes' positions into the query's arguments. The entry's dialog
 * is reached through the call stored in detail_, which Delete makes itself while the other actions
 * go through ouvrirDetail.
 */
#include "pilvo/transfers/reversals/ui/reversal_revenue_window.h"

#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "pilvo/transfers/reversals/ui/reversal_revenue_dialog.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

namespace qor::pilvo::reversals {

// dmMain() is dereferenced here, so the main module must be set before the window is created this
// way.
TfrmVisuRecettesExtourne::TfrmVisuRecettesExtourne(QWidget* parent)
    : TfrmVisuRecettesExtourne(*dmMain(), ContexteSession(), RestrictionsSession(ContexteSession()), parent) {}

TfrmVisuRecettesExtourne::TfrmVisuRecettesExtourne(TdmMain& dm, const SessionContext& contexte,
                                                   TRestrictions restrictions, QWidget* parent)
    : TfrmListeSurExtourne(dm, contexte, std::move(restrictions), parent) {
    initialiser();
}

void TfrmVisuRecettesExtourne::initialiser() {
    setObjectName(QStringLiteral("frmVisuRecettesExtourne"));
    setWindowTitle(QStringLiteral("Recettes sur Ordres de recettes d'extourne"));
    SetHelpContext(415);
    try {
        dm_ = std::make_unique<TdmRecExtourne>(main_, contexte_, restrictions_);
    } catch (const std::exception& e) {
        LogWindowError(QStringLiteral("PILVO : Erreur à la création du DataModule associé à VisuRecettesExtourne"),
                       QString::fromUtf8(e.what()) + QStringLiteral(" TfrmVisuRecettesExtourne.Create"));
        // Logged, then passed on: without dm_ the grid and the search box could not be filled, so
        // no window comes out of the constructor.
        throw;
    }
    colonnes_ = {{0, "Identifiant de la liquidation", 0},
                 {1, "Numéro de recette", 0},
                 {2, "Imputation", 150},
                 {3, "             Montant             ", 130},
                 {4, "Débiteur", 250},
                 {5, "Référence", 0}};
    detail_ = [this](int mode, std::int64_t id, std::int64_t& nouvelId, const LigneListe& ligne) {
        return TfrmDetailRecettesExtourne::ShowCreateModal(main_, contexte_, restrictions_, mode, id, nouvelId, ligne,
                                                           this);
    };
    // The order of the items is a contract: the index is cast straight to TSelectionRecExtourne,
    // so a moved or inserted item would select by the wrong criterion. cbTri follows
    // TTriRecExtourne in the same way.
    cbSelection->blockSignals(true);
    cbSelection->clear();
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Une imputation"), QStringLiteral("Un débiteur")});
    cbSelection->setCurrentIndex(0);
    cbSelection->blockSignals(false);
    cbTri->blockSignals(true);
    cbTri->clear();
    cbTri->addItems({QStringLiteral("Ordre chronologique"), QStringLiteral("Imputation"), QStringLiteral("Débiteur")});
    cbTri->setCurrentIndex(0);
    cbTri->blockSignals(false);
    cbSearch->setEditable(false);
    cbSearch->clear();
    cbSearch->setVisible(false);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { changementSelection(); }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    MenuPropre(QStringLiteral("Recettes sur Ordres de recette d'extourne"),
               {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionSeparateur2, ActionImprimer,
                ActionSeparateur3, ActionActualiser});
    RefreshData();
}

// Members are destroyed after this body and before the base class, so the inherited grid source
// would outlive the query held by dm_; it lets go of it first.
TfrmVisuRecettesExtourne::~TfrmVisuRecettesExtourne() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuRecettesExtourne::Ouvrir(const QString& caption, TFormMode mode) {
    ShowCreate<TfrmVisuRecettesExtourne>(
        caption.isEmpty() ? QStringLiteral("Recettes sur Ordres de recettes d'extourne") : caption, mode,
        voSelectionner | voTrier);
}

db::Query* TfrmVisuRecettesExtourne::liste() const { return dm_ ? dm_->Liste() : nullptr; }

void TfrmVisuRecettesExtourne::changementSelection() {
    const auto selection = static_cast<TSelectionRecExtourne>(cbSelection->currentIndex());
    // Blocked while the values are replaced, so that clearing, filling and choosing the first one
    // bring a single query, from the RefreshData at the end.
    cbSearch->blockSignals(true);
    cbSearch->clear();
    if (selection != srTout)
        for (const auto& [id, texte] : dm_->RemplirValeursSelection(selection)) cbSearch->addItem(texte, id);
    cbSearch->setVisible(selection != srTout);
    if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    cbSearch->blockSignals(false);
    RefreshData();
}

void TfrmVisuRecettesExtourne::lire() {
    const auto selection = static_cast<TSelectionRecExtourne>(cbSelection->currentIndex());
    QString valeur = QStringLiteral("-1");
    // A debtor is passed by the text shown, a budget line by the id stored with its item. With
    // nothing in the box, as under "Tout", "-1" stands.
    if (cbSearch->currentIndex() >= 0)
        valeur = selection == srDebiteur ? cbSearch->currentText() : cbSearch->currentData().toString();
    db::Query& q = dm_->ExecReqGrilleVisu(selection, valeur, static_cast<TTriRecExtourne>(cbTri->currentIndex()));
    // Set again after each execution; a null amount shows as an empty cell, not as zero.
    q.FieldByName(QStringLiteral("MONTANT")).SetOnGetText([](const db::Field& f) {
        return f.IsNull() ? QString() : TdmModeleModule::FormatMontant(f.AsCurrency());
    });
}

LigneListe TfrmVisuRecettesExtourne::ligneCourante() const {
    if (vide()) return {};
    db::Query& q = *dm_->Liste();
    return {q.FieldByName(QStringLiteral("REFERENCE")).AsString(), q.FieldByName(QStringLiteral("NB_PIECES")).AsInteger(),
            q.FieldByName(QStringLiteral("MONTANT")).AsCurrency()};
}

void TfrmVisuRecettesExtourne::Add() { ouvrirDetail(TfrmDetailRecettesExtourne::mCreation, true); }
void TfrmVisuRecettesExtourne::Modify() { ouvrirDetail(TfrmDetailRecettesExtourne::mModification, false); }
void TfrmVisuRecettesExtourne::View() { ouvrirDetail(TfrmDetailRecettesExtourne::mVisualisation, false); }

void TfrmVisuRecettesExtourne::Delete() {
    const std::int64_t id = GetIdCourant();
    if (id < 0 || !dm_->Liste()) return;
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette recette définitive ?"), mtConfirmation,
                      TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
        return;
    // Read before the cursor moves: the dialog must get the row to delete, while q ends up on its
    // neighbour.
    const LigneListe ligne = ligneCourante();
    // The row to show afterwards: the next one, the previous one on the last row.
    db::Query& q = *dm_->Liste();
    q.Next();
    if (q.Eof()) {
        q.Last();
        q.Prior();
    }
    const std::int64_t suivante = q.Fields(0).AsLargeInt();
    std::int64_t nouvelId = -1;
    detail_(TfrmDetailRecettesExtourne::mSuppression, id, nouvelId, ligne);
    // Of rows 11, 12 and 13, deleting 12 leaves 13 to show and deleting 13 leaves 12. If 11 is
    // alone the cursor is still on 11, the row to delete, and -1 replaces it.
    aMontrer_ = suivante == id ? -1 : suivante;
    RefreshData();
}

void TfrmVisuRecettesExtourne::Print() {
    imprimer([this] { return dm_->ImprimerListe(); },
             QStringLiteral("L'édition des recettes définitives sur ordres de recettes d'extourne ne s'est pas "
                            "effectuée correctement !"));
}

}  // namespace qor::pilvo::reversals
