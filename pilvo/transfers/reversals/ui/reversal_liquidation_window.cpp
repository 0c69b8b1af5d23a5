/*
 * Presents the liquidations in a grid and leaves the refresh, the entry dialog's opening and the
 * print preview to the base class. A change of selection, value, sort or search text ends in
 * RefreshData, which calls lire to run the query and liste to bind it. Selection and sort travel
 * as combo indexes cast to enums, so the order of the combo entries must match those enums.
 * Deletion is handled here without the dialog: the liquidation is read again, compared with the
 * list row, then deleted in the save loop.
 */
#include "pilvo/transfers/reversals/ui/reversal_liquidation_window.h"

#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "pilvo/expenses/print_options/ui/print_option_dialog.h"
#include "pilvo/transfers/reversals/ui/reversal_liquidation_dialog.h"

namespace qor::pilvo::reversals {

namespace {

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

}  // namespace

TfrmVisuLiqExtourne::TfrmVisuLiqExtourne(QWidget* parent)
    : TfrmVisuLiqExtourne(*dmMain(), ContexteSession(), RestrictionsSession(ContexteSession()), parent) {}

TfrmVisuLiqExtourne::TfrmVisuLiqExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions,
                                         QWidget* parent)
    : TfrmListeSurExtourne(dm, contexte, std::move(restrictions), parent) {
    initialiser();
}

// The order matters: the module is made first, colonnes_ next, since the base reads nothing while
// it is empty, then the combos are filled before their signals are connected. The first reading
// comes last, when the controls it consults exist.
void TfrmVisuLiqExtourne::initialiser() {
    setObjectName(QStringLiteral("frmVisuLiqExtourne"));
    setWindowTitle(QStringLiteral("Liquidations sur mandat d'extourne"));
    SetHelpContext(342);
    try {
        dm_ = std::make_unique<TdmLiqExtourne>(main_, contexte_, restrictions_);
    } catch (const std::exception& e) {
        // The failure is logged with its context and thrown again, so no window is left without
        // its module.
        LogWindowError(QStringLiteral("PILVO : Erreur à la création du DataModule associé à VisuLiqExtourne"),
                       QString::fromUtf8(e.what()) + QStringLiteral(" TfrmVisuLiqExtourne.Create"));
        throw;
    }
    // The indexes count from 0 while the query's names count from 1: index 3 is COLUMN4, the
    // amount, and index 12 is COLUMN13. Width 0 keeps a column in the data but hides it, as for
    // the identifier.
    colonnes_ = {{0, "Identifiant de la liquidation", 0},
                 {1, "Numéro de liquidation", 130},
                 {2, "Imputation", 150},
                 {3, "             Montant             ", 130},
                 {4, "Fournisseur", 250},
                 {5, "Réference", 0},
                 {12, "Démat", 60}};
    detail_ = [this](int mode, std::int64_t id, std::int64_t& nouvelId, const LigneListe& ligne) {
        return TfrmDetailLiqExtourne::ShowCreateModal(main_, contexte_, restrictions_, mode, id, nouvelId, ligne, this);
    };
    choixImpression_ = [this] {
        return print_options::TfrmImpDepensesEPCP::ChoixImpression(
            this, QStringLiteral("Impression des liquidations définitives"), true, false, 3433);
    };
    epcp_ = dm_->EtablissementEPCP();
    cbSelection->blockSignals(true);
    cbSelection->clear();
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Une imputation"), QStringLiteral("Un fournisseur")});
    // The invoice choice is added last because its position is its enum value. Leaving it out of a
    // session that is not on the current exercise therefore shifts none of the others.
    if (contexte_.exerciceCourant) cbSelection->addItem(QStringLiteral("Un N° de facture"));
    cbSelection->setCurrentIndex(0);
    cbSelection->blockSignals(false);
    cbTri->blockSignals(true);
    cbTri->clear();
    cbTri->addItems({QStringLiteral("Ordre chronologique"), QStringLiteral("Imputation"), QStringLiteral("Fournisseur")});
    cbTri->setCurrentIndex(0);
    cbTri->blockSignals(false);
    cbSearch->setEditable(false);
    cbSearch->clear();
    cbSearch->setVisible(false);
    // The search box takes the place of the value combo; changementSelection shows one or the
    // other, or neither for "Tout".
    edRecherche = new QLineEdit(pnSelection);
    edRecherche->setObjectName(QStringLiteral("edRecherche"));
    edRecherche->setGeometry(cbSearch->geometry());
    edRecherche->setVisible(false);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { changementSelection(); }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    connect(edRecherche, &QLineEdit::textChanged, this, guarded([this](const QString&) { RefreshData(); }));
    MenuPropre(QStringLiteral("Liquidations sur mandat d'extourne"),
               {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionSeparateur2, ActionImprimer,
                ActionSeparateur3, ActionActualiser});
    RefreshData();
}

// The grid model belongs to the base class and outlives dm_, which is destroyed with this class's
// members. Detaching the query here keeps the model from holding a dataset that is gone.
TfrmVisuLiqExtourne::~TfrmVisuLiqExtourne() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuLiqExtourne::Ouvrir(const QString& caption, TFormMode mode) {
    ShowCreate<TfrmVisuLiqExtourne>(caption.isEmpty() ? QStringLiteral("Liquidations sur mandat d'extourne") : caption,
                                    mode, voSelectionner | voTrier);
}

db::Query* TfrmVisuLiqExtourne::liste() const { return dm_ ? dm_->Liste() : nullptr; }

// Signals stay blocked while the value controls are rebuilt, so a change of selection costs one
// reading, the one at the end, instead of one for each intermediate state.
void TfrmVisuLiqExtourne::changementSelection() {
    const auto selection = static_cast<TSelectionLiqExtourne>(cbSelection->currentIndex());
    edRecherche->setVisible(selection == slFacture);
    if (selection == slFacture) {
        edRecherche->blockSignals(true);
        edRecherche->clear();
        edRecherche->blockSignals(false);
        edRecherche->setFocus();
    }
    cbSearch->blockSignals(true);
    cbSearch->clear();
    const bool liste = selection == slImputation || selection == slFournisseur;
    if (liste)
        for (const auto& [id, texte] : dm_->RemplirValeursSelection(selection)) cbSearch->addItem(texte, id);
    cbSearch->setVisible(liste);
    // The first value is chosen at once, so that the list is filtered as soon as the values
    // appear.
    if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    cbSearch->blockSignals(false);
    RefreshData();
}

void TfrmVisuLiqExtourne::lire() {
    const auto selection = static_cast<TSelectionLiqExtourne>(cbSelection->currentIndex());
    // "-1" stands for no value: under "Tout" the value combo is empty and its index is -1, so this
    // text goes to the query as it is.
    QString valeur = QStringLiteral("-1");
    if (selection == slFacture)
        valeur = edRecherche->text();
    else if (cbSearch->currentIndex() >= 0)
        valeur = cbSearch->currentData().toString();
    db::Query& q = dm_->ExecReqGrilleVisu(selection, valeur, static_cast<TTriLiqExtourne>(cbTri->currentIndex()));
    // The amounts as the list shows them; "Oui" for a dematerialised invoice.
    q.FieldByName(QStringLiteral("COLUMN4")).SetOnGetText([](const db::Field& f) {
        // A null amount shows as blank, which keeps it distinct from a formatted zero.
        return f.IsNull() ? QString() : TdmModeleModule::FormatMontant(f.AsCurrency());
    });
    q.FieldByName(QStringLiteral("COLUMN13")).SetOnGetText([](const db::Field& f) {
        return f.AsString().trimmed() == QLatin1String("O") ? QStringLiteral("Oui") : QString();
    });
}

// These three fields are what VerifierConcurrence later compares with the stored liquidation. An
// empty list gives a default row, which happens when the first liquidation is created.
LigneListe TfrmVisuLiqExtourne::ligneCourante() const {
    if (vide()) return {};
    db::Query& q = *dm_->Liste();
    return {q.FieldByName(QStringLiteral("COLUMN6")).AsString(), q.FieldByName(QStringLiteral("COLUMN7")).AsInteger(),
            q.FieldByName(QStringLiteral("COLUMN4")).AsCurrency()};
}

void TfrmVisuLiqExtourne::Add() { ouvrirDetail(TfrmDetailLiqExtourne::mCreation, true); }
void TfrmVisuLiqExtourne::Modify() { ouvrirDetail(TfrmDetailLiqExtourne::mModification, false); }
void TfrmVisuLiqExtourne::View() { ouvrirDetail(TfrmDetailLiqExtourne::mVisualisation, false); }

// The list row is copied before the cursor moves, because the concurrency check needs the values
// the user saw and not those of the neighbouring row.
void TfrmVisuLiqExtourne::Delete() {
    const std::int64_t id = GetIdCourant();
    if (id < 0 || !dm_->Liste()) return;
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette liquidation définitive ?"),
                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
        return;
    db::Query& q = *dm_->Liste();
    const LigneListe ligne{q.FieldByName(QStringLiteral("COLUMN6")).AsString(),
                           q.FieldByName(QStringLiteral("COLUMN7")).AsInteger(),
                           q.FieldByName(QStringLiteral("COLUMN4")).AsCurrency()};
    TdmDetailLiqExtourne detail(main_, contexte_, restrictions_);
    TLiquidation liq;
    {
        auto lue = detail.GetALiquidation(id);
        liq.Charger(*lue);
        // An ID of "-1" after loading is left for the concurrency check; otherwise the liquidation
        // takes the identifier of the list row.
        if (liq.ID() != QLatin1String("-1")) liq.SetID(QString::number(id));
        auto lignes = detail.GetMELiquide(id);
        liq.Extournes().ChargerMandats(*lignes);
    }
    // Results 2 and 3 stop before anything is written and refresh the list; the other results go
    // on to the deletion.
    switch (liq.VerifierConcurrence(ligne)) {
        case 2:
            avertir(QStringLiteral("La liquidation a été supprimée ! Pensez à rafraîchir votre affichage"));
            RefreshData();
            return;
        case 3:
            avertir(QStringLiteral("La liquidation a été mandatée ! Pensez à rafraîchir votre affichage"));
            RefreshData();
            return;
        default: break;
    }
    // The row to show afterwards: the next one, the previous one on the last row.
    q.Next();
    // With rows 11, 12 and 13, deleting 12 moves to 13; deleting 13 meets the end, so the cursor
    // goes to the last row and back to 12. With 11 alone, Prior stays on 11 at the beginning, and
    // -1 records that no neighbour exists.
    if (q.Eof()) {
        q.Last();
        q.Prior();
    }
    aMontrer_ = q.Bof() && q.Fields(0).AsLargeInt() == id ? -1 : q.Fields(0).AsLargeInt();
    // The neighbour is noted before the deletion because the refresh replaces the rows. An outcome
    // other than Sauvee is told with its own message, and the list is read again in either case.
    const ResultatSauvegarde r =
        SauverAvecReprises<EDBMAJDeadLock>(main_, 3, [&] { detail.SupprimerLiquidation(liq); });
    if (r.issue != IssueSauvegarde::Sauvee) avertir(r.message);
    RefreshData();
}

void TfrmVisuLiqExtourne::Print() {
    // An establishment on the procurement nomenclature sees the choice, general information locked.
    if (epcp_ && choixImpression_() < 0) return;
    imprimer([this] { return dm_->ImprimerListe(); },
             QStringLiteral("L'édition des liquidations définitives sur mandats d'extourne ne s'est pas effectuée "
                            "correctement !"));
}

}  // namespace qor::pilvo::reversals
