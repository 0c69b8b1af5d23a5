/*
 * Lets the user choose a voucher through three dependent combos, compare its original market lines
 * with the new ones, edit the new ones and save them through dm_. ShowCreateModal builds the
 * window, Preparer loads it according to the mode, and BoutonOKClick runs ControleSaisie and then
 * ValiderSaisie. Choosing a liquidation is the central step: it reloads origine_, nouvelle_ and
 * enregistree_, which the grids, checks and saves then use. The grids only display those lists, so
 * each edit changes nouvelle_ first and then redraws. Deletion mode does its work in Preparer,
 * without running the dialog.
 */
#include "pilvo/suppliers/reaffectations/ui/reaffectation_entry_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/market/ui/market_line_dialog.h"

using namespace qor::pilvo::market;

namespace qor::pilvo::reaffectations {

namespace {

// Both grids share this layout, and remplirGrille writes its cells in the same column order. Cells
// are read-only because lines are changed through the line dialog. The widths add up to 456, which
// fits the minimum width of 470.
QTableWidget* grille(QWidget* parent) {
    auto* g = new QTableWidget(2, 4, parent);
    g->setHorizontalHeaderLabels({QStringLiteral("Rubrique"), QStringLiteral("Procédure"), QStringLiteral("E.P.A."),
                                  QStringLiteral("Montant")});
    const int largeurs[] = {186, 112, 47, 111};
    for (int i = 0; i < 4; ++i) g->setColumnWidth(i, largeurs[i]);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->setMinimumSize(470, 110);
    return g;
}

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

}  // namespace

TfrmReaffectMarche::TfrmReaffectMarche(TdmReaffectMarche& dm, int mode, std::int64_t liquidationId, QWidget* owner)
    : QDialog(owner), dm_(dm), mode_(mode), liquidationId_(liquidationId) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* principal = new QVBoxLayout(this);

    auto* gbMandat = new QGroupBox(QStringLiteral("Mandat"), this);
    auto* gm = new QGridLayout(gbMandat);
    cbBordereaux = new QComboBox(gbMandat);
    cbMandats = new QComboBox(gbMandat);
    cbLiquidations = new QComboBox(gbMandat);
    for (QComboBox* c : {cbBordereaux, cbMandats, cbLiquidations}) c->setMinimumWidth(360);
    gm->addWidget(new QLabel(QStringLiteral("Bordereau"), gbMandat), 0, 0);
    gm->addWidget(cbBordereaux, 0, 1);
    gm->addWidget(new QLabel(QStringLiteral("Mandat"), gbMandat), 1, 0);
    gm->addWidget(cbMandats, 1, 1);
    gm->addWidget(new QLabel(QStringLiteral("Liquidation"), gbMandat), 2, 0);
    gm->addWidget(cbLiquidations, 2, 1);
    principal->addWidget(gbMandat);

    gbOld = new QGroupBox(QStringLiteral("Affectation d'origine"), this);
    auto* go = new QVBoxLayout(gbOld);
    cbMarcheOld = new QCheckBox(QStringLiteral("Marché"), gbOld);
    stAffectationsOld = grille(gbOld);
    go->addWidget(cbMarcheOld);
    go->addWidget(stAffectationsOld);
    principal->addWidget(gbOld);

    auto* ligneMontant = new QHBoxLayout;
    ligneMontant->addWidget(new QLabel(QStringLiteral("Montant à affecter"), this));
    ncAAffecter = new TNombreCurrency(this);
    ncAAffecter->setReadOnly(true);
    ligneMontant->addWidget(ncAAffecter);
    ligneMontant->addStretch();
    principal->addLayout(ligneMontant);

    gbNew = new QGroupBox(QStringLiteral("Nouvelle affectation"), this);
    auto* gn = new QVBoxLayout(gbNew);
    cbMarcheNew = new QCheckBox(QStringLiteral("Marché"), gbNew);
    stAffectationsNew = grille(gbNew);
    auto* ligneTotal = new QHBoxLayout;
    ligneTotal->addStretch();
    ligneTotal->addWidget(new QLabel(QStringLiteral("Total affecté"), gbNew));
    ncTotal = new TNombreCurrency(gbNew);
    ncTotal->setReadOnly(true);
    ligneTotal->addWidget(ncTotal);
    gn->addWidget(cbMarcheNew);
    gn->addWidget(stAffectationsNew);
    gn->addLayout(ligneTotal);
    principal->addWidget(gbNew);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    BoutonOK = BoutonGere<TBoutonOK>(this);
    BoutonAnnuler = new TBoutonAnnuler(this);
    BoutonAide = new TBoutonAide(this);
    boutons->addWidget(BoutonOK);
    boutons->addWidget(BoutonAnnuler);
    boutons->addWidget(BoutonAide);
    principal->addLayout(boutons);

    ActionAjouter = new QAction(QStringLiteral("Ajouter"), this);
    ActionAjouter->setShortcut(QKeySequence(Qt::Key_Insert));
    ActionModifier = new QAction(QStringLiteral("Modifier"), this);
    ActionSupprimer = new QAction(QStringLiteral("Supprimer"), this);
    ActionSupprimer->setShortcut(QKeySequence(Qt::Key_Delete));
    ppMenu = new QMenu(this);
    ppMenu->addAction(ActionAjouter);
    ppMenu->addAction(ActionModifier);
    ppMenu->addAction(ActionSupprimer);
    // Shown as the default entry because a double click on a line runs the same action.
    ppMenu->setDefaultAction(ActionModifier);
    // The actions are attached to the grid too, so that their Insert and Delete shortcuts have a
    // widget in the window to work from; ppMenu is only a popup.
    stAffectationsNew->addActions({ActionAjouter, ActionModifier, ActionSupprimer});
    stAffectationsNew->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(stAffectationsNew, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ppMenu->popup(stAffectationsNew->viewport()->mapToGlobal(p)); });

    // The activated signal is sent for a user's choice only, not for setCurrentIndex. Filling the
    // combos in code therefore starts no cascade, and Preparer has to call cbLiquidationsChange
    // itself.
    connect(cbBordereaux, qOverload<int>(&QComboBox::activated), this, guarded([this] { cbBordereauxChange(); }));
    connect(cbMandats, qOverload<int>(&QComboBox::activated), this, guarded([this] { cbMandatsChange(); }));
    connect(cbLiquidations, qOverload<int>(&QComboBox::activated), this, guarded([this] { cbLiquidationsChange(); }));
    // Like activated above, clicked is not sent by setChecked, so code that ticks the box must
    // call cbMarcheNewClick afterwards.
    connect(cbMarcheNew, &QCheckBox::clicked, this, guarded([this] { cbMarcheNewClick(); }));
    connect(ActionAjouter, &QAction::triggered, this, guarded([this] { ActionAjouterExecute(); }));
    connect(ActionModifier, &QAction::triggered, this, guarded([this] { ActionModifierExecute(); }));
    connect(ActionSupprimer, &QAction::triggered, this, guarded([this] { ActionSupprimerExecute(); }));
    // An empty list still shows one blank row, so the count is tested before a double click may
    // open the line dialog.
    connect(stAffectationsNew, &QTableWidget::cellDoubleClicked, this, guarded([this] {
                if (cbMarcheNew->isChecked() && nouvelle_.Count() > 0 && ActionModifier->isEnabled())
                    ActionModifierExecute();
            }));
    connect(BoutonOK, &QPushButton::clicked, this, guarded([this] { BoutonOKClick(); }));

    // ActionAjouterExecute calls this with 0 and a proposed amount, ActionModifierExecute with 1.
    // The liquidation is read from the combo at each call, so it follows the current choice.
    dialogueLigne_ = [this](int modeLigne, TLigneAffectationMarche& ligne, Currency montant) {
        return TfrmDetailAffectationMarche::ShowCreateModal(modeLigne, 3622, ligne, idChoisi(cbLiquidations),
                                                            QStringLiteral("L"), true, montant);
    };
    ncAAffecter->setEnabled(false);
    ncTotal->setEnabled(false);
    // Needs every widget and action above, because it resets them and ends up in GriserMenuGrille.
    InitAffectations();
    gbOld->setEnabled(false);
    gbNew->setEnabled(false);
}

TfrmReaffectMarche::~TfrmReaffectMarche() = default;

// In creation the incoming id is ignored and -1 is used instead; on return it holds the saved
// liquidation, or -1 if the user gave up. In the other modes the caller's id is left unchanged.
int TfrmReaffectMarche::ShowCreateModal(TdmReaffectMarche& dm, int mode, std::int64_t& liquidationId) {
    auto fenetre = std::make_unique<TfrmReaffectMarche>(dm, mode, mode == Creation ? -1 : liquidationId,
                                                        QApplication::activeWindow());
    // Suppression is finished once Preparer returns, so it leaves here and exec is never reached.
    if (!fenetre->Preparer() || mode == Suppression) {
        if (mode == Creation) liquidationId = -1;
        return mode == Suppression ? mrOk : mrCancel;
    }
    const int r = fenetre->exec();
    if (mode == Creation) liquidationId = r == QDialog::Accepted ? fenetre->LiquidationId() : -1;
    return r == QDialog::Accepted ? mrOk : mrCancel;
}

bool TfrmReaffectMarche::Preparer() {
    if (mode_ == Creation) {
        setWindowTitle(QStringLiteral("Création d'une réaffectation de marché"));
        remplirCombo(cbBordereaux, dm_.RemplirComboBordereaux(liquidationId_));
        // Adding items to an empty combo makes the first one current, so the selection is removed
        // to force a deliberate choice.
        cbBordereaux->setCurrentIndex(-1);
        return true;
    }
    if (mode_ == Modification) setWindowTitle(QStringLiteral("Modification d'une réaffectation de marché"));
    if (mode_ == Visualisation) setWindowTitle(QStringLiteral("Visualisation d'une réaffectation de marché"));
    // For an existing reaffectation each combo is filled from the id chosen in the one before,
    // together with liquidationId_, and its first row is taken. An empty list gives index -1,
    // which idChoisi turns into id -1 for the next query.
    remplirCombo(cbBordereaux, dm_.RemplirComboBordereaux(liquidationId_));
    cbBordereaux->setCurrentIndex(cbBordereaux->count() > 0 ? 0 : -1);
    cbBordereaux->setEnabled(false);
    remplirCombo(cbMandats, dm_.RemplirComboMandats(idChoisi(cbBordereaux), liquidationId_));
    cbMandats->setCurrentIndex(cbMandats->count() > 0 ? 0 : -1);
    remplirCombo(cbLiquidations, dm_.RemplirComboLiquidations(idChoisi(cbMandats), liquidationId_));
    cbLiquidations->setCurrentIndex(cbLiquidations->count() > 0 ? 0 : -1);
    // Must follow the three selections and precede the deletion below, which needs the lines,
    // infos and check boxes it loads.
    cbLiquidationsChange();
    if (mode_ == Visualisation) {
        cbMarcheNew->setEnabled(false);
        BoutonOK->hide();
        BoutonAnnuler->setText(QStringLiteral("Fermer"));
        GriserMenuGrille();
    }
    if (mode_ == Suppression)
        return dm_.SuppReaffect(infosOrigine_.affectationId, infosEnAttente_.affectationId, origine_, nouvelle_,
                                cbMarcheOld->isChecked(), cbMarcheNew->isChecked());
    return true;
}

// Each row carries its id in the default user role and its amount in the next one, where idChoisi
// and montantLiquidation read them back. The amount travels as its raw integer, so it comes back
// exactly.
void TfrmReaffectMarche::remplirCombo(QComboBox* combo, const TLignesCombo& lignes) {
    combo->clear();
    for (const auto& l : lignes) {
        combo->addItem(l.texte, QVariant::fromValue<qlonglong>(l.id));
        combo->setItemData(combo->count() - 1, QVariant::fromValue<qlonglong>(l.Montant.raw()), Qt::UserRole + 1);
    }
}

// Gives -1 when nothing is selected, the same value that stands for no liquidation in creation.
std::int64_t TfrmReaffectMarche::idChoisi(const QComboBox* combo) const {
    if (combo->currentIndex() < 0) return -1;
    return combo->currentData().toLongLong();
}

// Gives a default Currency when nothing is selected.
Currency TfrmReaffectMarche::montantLiquidation() const {
    if (cbLiquidations->currentIndex() < 0) return Currency();
    return Currency::fromRaw(cbLiquidations->currentData(Qt::UserRole + 1).toLongLong());
}

// A new bordereau makes the lower choices obsolete: mandates are reloaded with none selected, and
// liquidations stay empty and disabled until a mandate is chosen.
void TfrmReaffectMarche::cbBordereauxChange() {
    if (cbBordereaux->currentIndex() >= 0) {
        remplirCombo(cbMandats, dm_.RemplirComboMandats(idChoisi(cbBordereaux), liquidationId_));
        cbMandats->setCurrentIndex(-1);
        cbMandats->setEnabled(true);
    } else {
        cbMandats->clear();
        cbMandats->setEnabled(false);
    }
    cbLiquidations->clear();
    cbLiquidations->setEnabled(false);
    InitAffectations();
}

void TfrmReaffectMarche::cbMandatsChange() {
    if (cbMandats->currentIndex() >= 0) {
        remplirCombo(cbLiquidations, dm_.RemplirComboLiquidations(idChoisi(cbMandats), liquidationId_));
        // Leaves the liquidation unselected, so the lines are loaded only once the user picks one.
        cbLiquidations->setCurrentIndex(-1);
        cbLiquidations->setEnabled(true);
    } else {
        cbLiquidations->clear();
        cbLiquidations->setEnabled(false);
    }
    InitAffectations();
}

// Resets the display only; the lists origine_ and nouvelle_ are cleared in cbLiquidationsChange.
// The OK button is disabled here and comes back when a liquidation is selected, so nothing can be
// validated without one.
void TfrmReaffectMarche::InitAffectations() {
    viderGrille(stAffectationsOld);
    viderGrille(stAffectationsNew);
    cbMarcheOld->setChecked(false);
    cbMarcheOld->setEnabled(false);
    cbMarcheNew->setChecked(false);
    ncAAffecter->clear();
    ncTotal->clear();
    gbOld->setEnabled(false);
    gbNew->setEnabled(false);
    GriserMenuGrille();
    BoutonOK->setEnabled(false);
}

void TfrmReaffectMarche::cbLiquidationsChange() {
    InitAffectations();
    // Cleared before the early return, so that no lines of the previous liquidation remain when
    // nothing is selected.
    origine_.Clear();
    nouvelle_.Clear();
    enregistree_.Clear();
    if (cbLiquidations->currentIndex() < 0) return;
    BoutonOK->setEnabled(true);
    const std::int64_t liquidation = idChoisi(cbLiquidations);
    infosOrigine_ = dm_.LireInfosMarche(liquidation, origine_, true);
    cbMarcheOld->setChecked(infosOrigine_.surMarche);
    // This amount is the reference for the rest of the entry: ActionAjouterExecute proposes what
    // is left of it, and ControleSaisie requires the new total to equal it.
    ncAAffecter->SetValue(montantLiquidation());
    if (infosOrigine_.surMarche) remplirGrille(origine_, stAffectationsOld);
    if (mode_ != Creation) {
        infosEnAttente_ = dm_.LireInfosMarche(liquidation, nouvelle_, false);
        // Keeps the lines as they were loaded, apart from nouvelle_, which the user edits.
        // ModifReaffect receives both lists.
        if (infosEnAttente_.surMarche) enregistree_.AjouterCopie(nouvelle_);
    }
    gbOld->setEnabled(infosOrigine_.surMarche);
    gbNew->setEnabled(true);
    // A creation starts ticked; the other modes follow what is already recorded as pending.
    cbMarcheNew->setChecked(mode_ == Creation || infosEnAttente_.surMarche);
    // A liquidation off the nomenclature can only be put on it.
    cbMarcheNew->setEnabled(mode_ != Visualisation && infosOrigine_.surMarche);
    // setChecked sent no clicked signal, so the new grid and its total are filled by this call.
    cbMarcheNewClick();
}

// Unticking empties the grid but keeps nouvelle_, so ticking the box again brings the same lines
// and total back.
void TfrmReaffectMarche::cbMarcheNewClick() {
    if (cbMarcheNew->isChecked()) {
        stAffectationsNew->setEnabled(true);
        ncTotal->SetValue(remplirGrille(nouvelle_, stAffectationsNew));
    } else {
        viderGrille(stAffectationsNew);
        stAffectationsNew->setEnabled(false);
        ncTotal->clear();
    }
    GriserMenuGrille();
}

// Redraws the grid from the list and returns the sum of its amounts; callers editing the new lines
// put it in ncTotal. An empty list gives one blank row and a zero total.
Currency TfrmReaffectMarche::remplirGrille(const TAffectationMarche& a, QTableWidget* g) {
    Currency total;
    if (a.Count() == 0) {
        viderGrille(g);
        GriserMenuGrille();
        return total;
    }
    g->setRowCount(a.Count());
    for (int i = 0; i < a.Count(); ++i) {
        const auto& l = a.GetLigne(i);
        const QString cellules[] = {dm_.Affectation().GetLibelleRubrique(l.RubriqueMarcheId()),
                                    dm_.Affectation().GetLibelleProcedure(l.ProcedureAchatId()), l.EPCP(),
                                    CompleterGauche(MontantToStr(l.Montant()), QStringLiteral(" "), 12)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cellules[c]);
            if (c == 2) item->setTextAlignment(Qt::AlignCenter);
            if (c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // redraws do not pile up items.
            g->setItem(i, c, item);
        }
        total = total + l.Montant();
    }
    GriserMenuGrille();
    return total;
}

// Leaves one blank row rather than none, which is why a row number must be checked against
// nouvelle_.Count() before use.
void TfrmReaffectMarche::viderGrille(QTableWidget* g) {
    g->clearContents();
    g->setRowCount(1);
}

// Turns the current row into an index in nouvelle_, or -1. With an empty list, row 0 is the blank
// one: 0 < 0 is false, so the result is -1.
int TfrmReaffectMarche::ligneChoisie() const {
    const int r = stAffectationsNew->currentRow();
    return r >= 0 && r < nouvelle_.Count() ? r : -1;
}

// Adding depends on the mode alone, while changing and deleting also need a line. It has to run
// again whenever the number of lines changes, which remplirGrille takes care of.
void TfrmReaffectMarche::GriserMenuGrille() {
    const bool edition = mode_ != Visualisation;
    ActionAjouter->setEnabled(edition);
    ActionModifier->setEnabled(edition && nouvelle_.Count() > 0);
    ActionSupprimer->setEnabled(edition && nouvelle_.Count() > 0);
}

void TfrmReaffectMarche::ActionAjouterExecute() {
    if (!cbMarcheNew->isChecked()) return;
    int r = mrYes;
    // The dialog answers mrYes to keep this line and enter another, mrOk to keep it and stop;
    // other answers drop the line and stop.
    while (r == mrYes) {
        const Currency reste = ncAAffecter->GetValue() - ncTotal->GetValue();
        // The proposal is what remains to be assigned, never below zero. For 1000 with 400 already
        // assigned it is 600; with 1200 assigned the remainder is -200 and zero is proposed.
        const Currency propose = reste > Currency() ? reste : Currency();
        TLigneAffectationMarche ligne;
        r = dialogueLigne_(0, ligne, propose);
        if (r != mrOk && r != mrYes) break;
        auto& l = nouvelle_.Ajouter();
        l.Assign(ligne);
        l.SetNomenclatureMarcheId(dm_.Affectation().GetNomenclature(ligne.RubriqueMarcheId(), ligne.ProcedureAchatId()));
        // Refreshes ncTotal inside the loop, because the next pass computes its remainder from it.
        ncTotal->SetValue(remplirGrille(nouvelle_, stAffectationsNew));
        stAffectationsNew->selectRow(nouvelle_.Count() - 1);
    }
}

void TfrmReaffectMarche::ActionModifierExecute() {
    const int i = ligneChoisie();
    if (i < 0 || !cbMarcheNew->isChecked()) return;
    // The dialog works on a copy, so leaving it without mrOk keeps the line in nouvelle_ as it
    // was.
    auto copie = nouvelle_.GetLigne(i).Copier();
    if (dialogueLigne_(1, *copie, Currency::fromUnits(-1)) != mrOk) return;
    auto& l = nouvelle_.GetLigne(i);
    l.SetMontant(copie->Montant());
    l.SetDepassementAccepte(copie->DepassementAccepte());
    l.SetProcedureAchatId(copie->ProcedureAchatId());
    ncTotal->SetValue(remplirGrille(nouvelle_, stAffectationsNew));
    stAffectationsNew->selectRow(i);
}

void TfrmReaffectMarche::ActionSupprimerExecute() {
    const int i = ligneChoisie();
    if (i < 0) return;
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne d'affectation ?"), mtWarning,
                      mbYesNo, 0) != mrYes)
        return;
    nouvelle_.Delete(i);
    ncTotal->SetValue(remplirGrille(nouvelle_, stAffectationsNew));
    // Selects the last remaining line. When the list is empty the index is -1, which selectRow
    // ignores.
    stAffectationsNew->selectRow(nouvelle_.Count() - 1);
}

// Checks run in order and stop at the first refusal, which tells the user why. If the new market
// box is unticked there are no lines to check and the entry passes.
bool TfrmReaffectMarche::ControleSaisie() {
    if (!cbMarcheNew->isChecked()) return true;
    // The amounts must match exactly: 999.99 assigned for a liquidation of 1000.00 is refused.
    if (nouvelle_.GetTotal() != ncAAffecter->GetValue()) {
        avertir(QStringLiteral("Le total affecté doit être égal au montant de la liquidation."));
        return false;
    }
    for (int i = 0; i < nouvelle_.Count(); ++i) {
        const auto& l = nouvelle_.GetLigne(i);
        // Each pair is compared once, starting at i + 1. The amount is not part of the comparison,
        // so 300 and 700 on the same rubrique, procedure and EPCP are refused even if the total is
        // right.
        for (int j = i + 1; j < nouvelle_.Count(); ++j) {
            const auto& m = nouvelle_.GetLigne(j);
            if (l.RubriqueMarcheId() == m.RubriqueMarcheId() && l.ProcedureAchatId() == m.ProcedureAchatId() &&
                l.EPCP() == m.EPCP()) {
                avertir(QStringLiteral("Vous ne devez pas saisir deux fois la même affectation (même rubrique, même "
                                       "procédure, même appartenance EPA)"));
                return false;
            }
        }
    }
    // Looks for each new line among the original ones, whatever their order, so A, B against B, A
    // counts as identical. Equal counts, with duplicates already refused above, mean that finding
    // every new line proves the two lists match.
    if (cbMarcheOld->isChecked() && nouvelle_.Count() == origine_.Count()) {
        bool identique = true;
        for (int i = 0; i < nouvelle_.Count() && identique; ++i) {
            const auto& l = nouvelle_.GetLigne(i);
            bool trouve = false;
            for (int j = 0; j < origine_.Count() && !trouve; ++j) {
                const auto& o = origine_.GetLigne(j);
                // Here the amount does count, so splitting the same lines differently is accepted
                // as a change.
                trouve = l.RubriqueMarcheId() == o.RubriqueMarcheId() && l.ProcedureAchatId() == o.ProcedureAchatId() &&
                         l.EPCP() == o.EPCP() && l.Montant() == o.Montant();
            }
            identique = trouve;
        }
        if (identique) {
            avertir(QStringLiteral("La nouvelle affectation est identique à l'affectation d'origine"));
            return false;
        }
    }
    for (int i = 0; i < nouvelle_.Count(); ++i) {
        const auto& l = nouvelle_.GetLigne(i);
        if (l.DepassementAccepte()) {
            // Selects the offending line so the user sees which one the message is about; the
            // first one found blocks the save.
            stAffectationsNew->selectRow(i);
            avertir(QStringLiteral("Dépassement du seuil prévu dans l'E.P.A. \rpour la rubrique : ") +
                    dm_.Affectation().GetLibelleRubrique(l.RubriqueMarcheId()) + QStringLiteral("\r") +
                    QStringLiteral("et la procédure : ") + dm_.Affectation().GetLibelleProcedure(l.ProcedureAchatId()));
            return false;
        }
    }
    return true;
}

bool TfrmReaffectMarche::ValiderSaisie() {
    if (mode_ == Creation) {
        const std::int64_t liquidation = idChoisi(cbLiquidations);
        if (!dm_.AjoutReaffect(liquidation, infosOrigine_.affectationId, origine_, nouvelle_, cbMarcheOld->isChecked(),
                               cbMarcheNew->isChecked()))
            return false;
        // Set only after a successful save, so a refused creation leaves the id as it was.
        liquidationId_ = liquidation;
        return true;
    }
    if (mode_ == Modification)
        return dm_.ModifReaffect(infosEnAttente_.affectationId, nouvelle_, enregistree_, cbMarcheNew->isChecked());
    return true;
}

void TfrmReaffectMarche::BoutonOKClick() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    try {
        // The save is attempted only if the checks pass, since && stops at the first false.
        const bool accepte = ControleSaisie() && ValiderSaisie();
        QApplication::restoreOverrideCursor();
        // A refusal or a failed save (rolled back and reported) leaves the entry on screen.
        if (accepte) accept();
    } catch (const std::exception& e) {
        // The wait cursor is removed before the message, so the user does not face an error box
        // with a busy pointer. The dialog stays open with the entry intact.
        QApplication::restoreOverrideCursor();
        MessageDlgQOR(QStringLiteral("Erreur lors de la validation de la réaffectation : ") + QString::fromUtf8(e.what()),
                      mtError, mbOKOnly, 0);
    }
}

}  // namespace qor::pilvo::reaffectations
