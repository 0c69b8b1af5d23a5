/*
 * Runs the entry dialog for a definitive liquidation on a reversal mandate, in creation,
 * modification, display or deletion. Preparer must succeed before the dialog is shown: it loads or
 * blanks the document, and the supplier determines the payees and mandates on offer. In creation,
 * choosing a mandate opens the entry group; leaving the amount field splits a new amount into the
 * displayed lines. Those lines are not read back: on OK the checks rebuild the lines of liq_, the
 * other fields are copied from the screen, and the save runs with retries. The vectors mandats_,
 * tiers_ and tiersIncomplets_ follow the rows of their combos.
 */
#include "pilvo/transfers/reversals/ui/reversal_liquidation_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/column_length.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/user.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/suppliers/suppliers.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "pilvo/transfers/reversals/ui/reversal_entry_frame.h"
#include "platform/db/query.h"

namespace qor::pilvo::reversals {

using suppliers::TAcces;
using suppliers::TdmFournisseurs;
using suppliers::TPanelFournisseur;
using suppliers::TPanelFournisseurDF;

namespace {

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

QString texteMontant(Currency m, int decimales) { return m.toString(decimales); }

// Numbers that are zero or negative become empty text: slip 12 with mandate number 0 passes "12"
// and an empty string, and the trim removes any blank left at the ends.
QString bordereauEtMandat(const TComboExtourne1& m) {
    const auto n = [](int v) { return v > 0 ? QString::number(v) : QString(); };
    return BordereauEtMandat(n(m.noBordereau), n(m.noMandat)).trimmed();
}

// The buddy is what lets an & shortcut in the text move the focus to the field, so the field has
// to be created before its label.
QLabel* libelle(const QString& texte, QWidget* champ, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setBuddy(champ);
    return l;
}

}  // namespace

TfrmDetailLiqExtourne::TfrmDetailLiqExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions,
                                             int mode, QWidget* parent)
    : QDialog(parent), main_(dm), contexte_(contexte), restrictions_(std::move(restrictions)), mode_(mode) {
    dm_ = std::make_unique<TdmDetailLiqExtourne>(main_, contexte_, restrictions_);
    construire();
    liq_.nbPieces = 1;
    // Read once; the displayed split and the one that is saved both take the overrun domain and
    // activity from here.
    depassement_ = dm_->GetDomAct();
    gbDefinitive->setEnabled(false);
}

TfrmDetailLiqExtourne::~TfrmDetailLiqExtourne() = default;

void TfrmDetailLiqExtourne::construire() {
    setObjectName(QStringLiteral("frmDetailLiqExtourne"));
    setModal(true);
    resize(780, 600);
    auto* principal = new QVBoxLayout(this);

    pnFournisseur = new TPanelFournisseurDF(this);
    pnFournisseur->setObjectName(QStringLiteral("pnFournisseur"));
    pnFournisseur->setTitle(QStringLiteral("Fournisseur"));
    pnFournisseur->setMinimumHeight(70);
    pnFournisseur->SetEtablissementID(contexte_.etablissementId);
    principal->addWidget(pnFournisseur);

    gbMandat = new QGroupBox(QStringLiteral("Mandat d'extourne"), this);
    cbMandat = new QComboBox(gbMandat);
    cbMandat->setObjectName(QStringLiteral("cbMandat"));
    ConstruireGroupeExtourne(gbMandat, cbMandat, QStringLiteral("Mandat"),
                             QStringLiteral("Bordereau et mandat prévisionnel :"), LBordereauOrdre, LResteExtourner);
    principal->addWidget(gbMandat);

    gbDefinitive = new QGroupBox(QStringLiteral("Liquidation définitive"), this);
    auto* gd = new QGridLayout(gbDefinitive);
    edMontant = new TNombreCurrency(gbDefinitive);
    gd->addWidget(libelle(QStringLiteral("&Montant"), edMontant, gbDefinitive), 0, 0);
    edMontant->setObjectName(QStringLiteral("edMontant"));
    edMontant->SetDecimalCount(contexte_.nbDecimales);
    gd->addWidget(edMontant, 0, 1);
    sePJ = new QSpinBox(gbDefinitive);
    gd->addWidget(libelle(QStringLiteral("&Pièces jointes"), sePJ, gbDefinitive), 0, 2);
    sePJ->setRange(0, 9999);
    sePJ->setValue(1);
    gd->addWidget(sePJ, 0, 3);
    edReferences = new QLineEdit(gbDefinitive);
    gd->addWidget(libelle(QStringLiteral("&Références"), edReferences, gbDefinitive), 1, 0);
    TLimiteSaisie::Poser(edReferences,
                         LongueurColonne(main_.MyConnection(), QStringLiteral("LIQUIDATIONS"), QStringLiteral("REFERENCE"), 40),
                         QStringLiteral("La référence"));
    gd->addWidget(edReferences, 1, 1, 1, 3);
    cbTiers = new QComboBox(gbDefinitive);
    lbTiers = libelle(QStringLiteral("&Tiers"), cbTiers, gbDefinitive);
    gd->addWidget(lbTiers, 2, 0);
    cbTiers->setEnabled(false);
    gd->addWidget(cbTiers, 2, 1, 1, 2);
    ImTiers = new QLabel(QStringLiteral("!"), gbDefinitive);
    ImTiers->setToolTip(QStringLiteral("Coordonnées bancaires incomplètes"));
    ImTiers->setVisible(false);
    // The "!" warns of the chosen payee's incomplete bank data, and of nothing else.
    connect(cbTiers, &QComboBox::currentIndexChanged, this, [this](int i) {
        ImTiers->setVisible(i >= 0 && i < static_cast<int>(tiersIncomplets_.size()) &&
                            tiersIncomplets_[static_cast<std::size_t>(i)]);
    });
    gd->addWidget(ImTiers, 2, 3);
    edNoFacture = new QLineEdit(gbDefinitive);
    lbNoFacture = libelle(QStringLiteral("&N° de facture"), edNoFacture, gbDefinitive);
    gd->addWidget(lbNoFacture, 3, 0);
    TLimiteSaisie::Poser(edNoFacture,
                         LongueurColonne(main_.MyConnection(), QStringLiteral("LIQUIDATIONS"), QStringLiteral("NO_FACTURE"), 40),
                         QStringLiteral("Le numéro de facture"));
    gd->addWidget(edNoFacture, 3, 1, 1, 3);
    CadreImputation = new budget::TCadreImputation(main_.MyConnection(), contexte_.etablissementId, gbDefinitive);
    CadreImputation->setMinimumHeight(160);
    gd->addWidget(CadreImputation, 4, 0, 1, 4);
    principal->addWidget(gbDefinitive, 1);

    CadreImputation->Initialiser(budget::TCadreImputation::kModeVisualisation, 6, nullptr);
    montrerLignes();

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    btOK = BoutonGere<TBoutonOK>(this);  // btOkClick closes once the entry is checked and saved
    btOK->setObjectName(QStringLiteral("btOK"));
    btAnnuler = new TBoutonAnnuler(this);
    btAide = new TBoutonAide(this);
    boutons->addWidget(btOK);
    boutons->addWidget(btAnnuler);
    boutons->addWidget(btAide);
    principal->addLayout(boutons);

    connect(pnFournisseur, &TPanelFournisseur::fournisseurChange, this,
            guarded([this] { pnFournisseurFournisseurChange(); }));
    connect(pnFournisseur, &TPanelFournisseur::btDetailClick, this, guarded([this] { pnFournisseurbtDetailClick(); }));
    // The activated signal fires for a choice by the user and not for setCurrentIndex, so filling
    // or restoring the combo in code does not run cbMandatChange and wipe the entry.
    connect(cbMandat, &QComboBox::activated, this, guarded([this](int) { cbMandatChange(); }));
    connect(edMontant, &TNombreEditNew::OnExit, this, guarded([this] { edMontantExit(); }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOkClick(); }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmDetailLiqExtourne::ShowCreateModal(TdmMain& dm, const SessionContext& contexte,
                                           const TRestrictions& restrictions, int mode, std::int64_t liquidationId,
                                           std::int64_t& nouvelId, const LigneListe& ligne, QWidget* parent) {
    TfrmDetailLiqExtourne f(dm, contexte, restrictions, mode, parent);
    // The dialog's own liq_ is handed over as the document, because its id is read after exec to
    // fill nouvelId.
    return ExecuterDialogueExtourne(f, f.liq_, mode, liquidationId, nouvelId, ligne);
}

// Returns false when the document must not be opened, and the caller then rejects without showing
// anything. The supplier list is loaded before a supplier is set. Deletion takes the default
// branch, which sets no title or field states since the dialog is not displayed.
bool TfrmDetailLiqExtourne::Preparer(std::int64_t liquidationId, const LigneListe& ligne) {
    liq_.SetID(QString::number(liquidationId));
    pnFournisseur->ChargerFournisseursExtourne(liquidationId);
    edMontant->SetDecimalCount(contexte_.nbDecimales);
    switch (mode_) {
        case mCreation:
            setWindowTitle(QStringLiteral("Création d'une liquidation sur mandat d'extourne"));
            viderSaisie();
            pnFournisseur->SetFournisseurId(-1);
            pnFournisseurFournisseurChange();
            activerNoFacture();
            return true;
        case mModification:
            setWindowTitle(QStringLiteral("Modification d'une liquidation sur mandat d'extourne"));
            gbMandat->setEnabled(false);
            gbDefinitive->setEnabled(true);
            return chargerLiquidation(ligne);
        case mVisualisation:
            setWindowTitle(QStringLiteral("Visualisation d'une liquidation sur mandat d'extourne"));
            pnFournisseur->SetAcces(TAcces::AccesVisu);
            gbMandat->setEnabled(false);
            gbDefinitive->setEnabled(true);
            for (QWidget* w : std::initializer_list<QWidget*>{edMontant, edReferences, sePJ, cbTiers})
                w->setEnabled(false);
            btOK->setVisible(false);
            btAnnuler->setText(QStringLiteral("&Fermer"));
            return chargerLiquidation(ligne);
        default: return chargerLiquidation(ligne);
    }
}

bool TfrmDetailLiqExtourne::chargerLiquidation(const LigneListe& ligne) {
    const QString id = liq_.ID();
    {
        // The inner block lets go of both results before a message box can open below.
        auto lue = dm_->GetALiquidation(id.toLongLong());
        liq_.Charger(*lue);
        // An id of -1 after Charger is left alone, so that the concurrency check below still works
        // on it; otherwise the requested id is put back.
        if (liq_.ID() != QLatin1String("-1")) liq_.SetID(id);
        auto lignes = dm_->GetMELiquide(id.toLongLong());
        liq_.Extournes().ChargerMandats(*lignes);
        // Kept as loaded, because Repartir later rebuilds the lines of liq_ and the stored share
        // could no longer be read from them.
        principalStocke_ = liq_.Extournes().GetTotal(true);
    }
    if (!SuiteConcurrence(liq_.VerifierConcurrence(ligne), QStringLiteral("La liquidation"), QStringLiteral("mandatée")))
        return false;
    remplirEcran();
    // Marks the loaded amount as already split; otherwise leaving the field untouched could
    // replace the stored lines with a fresh split.
    dernierMontant_ = liq_.Montant();
    return true;
}

const TComboExtourne1* TfrmDetailLiqExtourne::mandatChoisi() const {
    const int i = cbMandat->currentIndex();
    if (i < 0 || i >= static_cast<int>(mandats_.size())) return nullptr;
    return &mandats_[static_cast<std::size_t>(i)];
}

// Outside creation the mandate's realised total is taken to include this document, so its stored
// part is removed. With 700 realised, 200 of it stored here, the others account for 500, and a
// mandate of 1000 has 500 left for this one.
Currency TfrmDetailLiqExtourne::realiseParAutres(const TComboExtourne1& m) const {
    if (mode_ == mCreation) return m.montantRealise;
    return m.montantRealise - principalStocke_;
}

void TfrmDetailLiqExtourne::remplirEcran() {
    if (mode_ == mSuppression) return;
    // Chosen as the user would: the panel reads the supplier's "Dématérialise" flag and tells.
    pnFournisseur->SetFournisseurId(liq_.fournisseurId);
    pnFournisseur->RaisonSocialeExit();
    if (pnFournisseur->GetFournisseurId() == -1) pnFournisseurFournisseurChange();
    pnFournisseur->SetAcces(TAcces::AccesVisu);
    std::int64_t mandat = -1;
    if (liq_.Extournes().Count() > 0 && liq_.Extournes().Lien(0).Ligne())
        mandat = liq_.Extournes().Lien(0).Ligne()->extourneId;
    // The search relies on mandats_, which the supplier handler fills, so the supplier has to be
    // set first. A mandate missing from the list leaves the combo without a selection.
    cbMandat->setCurrentIndex(-1);
    for (std::size_t i = 0; i < mandats_.size(); ++i)
        if (mandats_[i].id == mandat) cbMandat->setCurrentIndex(static_cast<int>(i));
    // The supplier handler enables the combo when it fills it, so it is closed again here: the
    // mandate of an existing document is not changed.
    cbMandat->setEnabled(false);
    edMontant->SetValue(liq_.Montant());
    edReferences->setText(liq_.Reference());
    edNoFacture->setText(liq_.noFacture);
    sePJ->setValue(liq_.nbPieces);
    if (const TComboExtourne1* m = mandatChoisi()) {
        LBordereauOrdre->setText(bordereauEtMandat(*m));
        reste_ = m->montant - realiseParAutres(*m);
        LResteExtourner->setText(texteMontant(reste_, contexte_.nbDecimales));
    }
    afficherLignesLiquidation();
    activerNoFacture();
}

void TfrmDetailLiqExtourne::remplirTiers() {
    // Decided before the combo is cleared, since its current text takes part. The stored payee of
    // an existing document wins when there is one; otherwise the current choice is kept, which is
    // -1 when nothing is chosen.
    std::int64_t garder;
    if (cbTiers->currentText().isEmpty())
        garder = mode_ == mCreation ? -1 : liq_.tiersId;
    else
        garder = mode_ == mCreation || liq_.tiersId == -1 ? tiersChoisi() : liq_.tiersId;
    cbTiers->clear();
    tiers_.clear();
    tiersIncomplets_.clear();
    ImTiers->hide();
    const std::int64_t fournisseur = pnFournisseur->GetFournisseurId();
    if (fournisseur != -1)
        for (const TTiersFournisseur& t : dm_->TiersDuFournisseur(fournisseur)) {
            // Both vectors are filled before addItem: the first item added to an empty combo
            // becomes current and emits currentIndexChanged, whose handler reads tiersIncomplets_.
            tiers_.push_back(t.id);
            tiersIncomplets_.push_back(!t.ribOk);
            cbTiers->addItem(t.Texte());
        }
    const bool aucun = tiers_.empty();
    cbTiers->setEnabled(!aucun && mode_ != mVisualisation);
    lbTiers->setEnabled(!aucun);
    if (aucun) return;
    // A blank last row lets the user choose no payee. Payees 7 and 9 give the ids 7, 9, -1:
    // choisirTiers(9) selects row 1, while -1 or an id that is not offered selects row 2.
    tiers_.push_back(-1);
    tiersIncomplets_.push_back(false);
    cbTiers->addItem(QString());
    choisirTiers(garder);
}

void TfrmDetailLiqExtourne::choisirTiers(std::int64_t id) {
    for (std::size_t i = 0; i < tiers_.size(); ++i)
        if (tiers_[i] == id && id != -1) {
            cbTiers->setCurrentIndex(static_cast<int>(i));
            return;
        }
    cbTiers->setCurrentIndex(cbTiers->count() - 1);
}

std::int64_t TfrmDetailLiqExtourne::tiersChoisi() const {
    const int i = cbTiers->currentIndex();
    if (i < 0 || i >= static_cast<int>(tiers_.size()) || cbTiers->currentText().isEmpty()) return -1;
    return tiers_[static_cast<std::size_t>(i)];
}

// Entry of the invoice number needs exerciceCourant and a mode other than display. The group's
// state still prevails in Qt: a field enabled here stays unusable while gbDefinitive is disabled.
void TfrmDetailLiqExtourne::activerNoFacture() {
    const bool actif = mode_ != mVisualisation && contexte_.exerciceCourant;
    edNoFacture->setEnabled(actif);
    lbNoFacture->setEnabled(actif);
}

// Runs on a supplier change, after the supplier sheet, and by direct call while the dialog is
// prepared. No supplier empties the mandate list; a different one, or no mandate chosen yet, reads
// it again; the same supplier with a mandate chosen keeps list and selection.
void TfrmDetailLiqExtourne::pnFournisseurFournisseurChange() {
    remplirTiers();
    const std::int64_t fournisseur = pnFournisseur->GetFournisseurId();
    const bool autre = fournisseur != dernierFournisseur_;
    if (fournisseur == -1) {
        cbMandat->clear();
        mandats_.clear();
        cbMandat->setEnabled(false);
    } else if (!mandatChoisi() || autre) {
        mandats_ = dm_->RemplitComboMandat(fournisseur, liq_.ID().toLongLong());
        cbMandat->clear();
        for (const TComboExtourne1& m : mandats_) cbMandat->addItem(m.Texte());
        // Adding the first row made it current; the selection is removed so that the user has to
        // choose the mandate.
        cbMandat->setCurrentIndex(-1);
        cbMandat->setEnabled(true);
    }
    if (mode_ == mCreation && autre) {
        viderSaisie();
        viderLignes();
        gbDefinitive->setEnabled(false);
    }
    dernierFournisseur_ = fournisseur;
    activerNoFacture();
}

void TfrmDetailLiqExtourne::pnFournisseurbtDetailClick() {
    const TUser* u = contexte_.user;
    const bool ecriture = u && u->GetNiveauAcces(QStringLiteral("ActionFournisseurs")) == fmReadWrite;
    TdmFournisseurs fournisseurs(main_, contexte_);
    // The panel keeps to the suppliers of the reversal mandates when it reads its list again.
    if (OuvrirFicheFournisseur(fournisseurs, *pnFournisseur, ecriture && mode_ != mVisualisation ? 1 : 2, this)) {
        // Worth running even when the supplier is the same, because remplirTiers then reads the
        // payees again.
        pnFournisseurFournisseurChange();
    }
}

// The value dernierMontant_ goes back to zero with the field, so the next positive amount typed
// counts as a change. In creation, OK is closed again until a mandate is chosen. The number of
// enclosures is left as it is.
void TfrmDetailLiqExtourne::viderSaisie() {
    edMontant->SetValue(Currency());
    edReferences->clear();
    edNoFacture->clear();
    dernierMontant_ = Currency();
    LBordereauOrdre->clear();
    LResteExtourner->clear();
    reste_ = Currency();
    btOK->setEnabled(mode_ != mCreation);
}

void TfrmDetailLiqExtourne::montrerLignes() { MontrerLignesExtourne(*CadreImputation); }

void TfrmDetailLiqExtourne::viderLignes() { ViderLignesExtourne(*CadreImputation); }

void TfrmDetailLiqExtourne::cbMandatChange() {
    viderSaisie();
    viderLignes();
    const TComboExtourne1* m = mandatChoisi();
    if (!m) {
        gbDefinitive->setEnabled(false);
        btOK->setEnabled(false);
        return;
    }
    LBordereauOrdre->setText(bordereauEtMandat(*m));
    // The full realised amount is subtracted here, whereas remplirEcran leaves out this document's
    // own part: the mandate can be chosen in creation only, where nothing is stored yet.
    reste_ = m->montant - m->montantRealise;
    LResteExtourner->setText(texteMontant(reste_, contexte_.nbDecimales));
    edReferences->setText(m->reference);
    gbDefinitive->setEnabled(true);
    btOK->setEnabled(true);
    edNoFacture->clear();
}

void TfrmDetailLiqExtourne::afficherLignes(Currency principal, Currency surplus, const TComboExtourne1& m) {
    AfficherLignesSurExtourne(*CadreImputation, *dm_, m, depassement_, principal, surplus);
}

// The stored lines as they are.
void TfrmDetailLiqExtourne::afficherLignesLiquidation() {
    AfficherLignesStockees(*CadreImputation, liq_.Extournes(), *dm_);
}

void TfrmDetailLiqExtourne::edMontantExit() {
    const Currency a = edMontant->GetValue();
    if (a == dernierMontant_) return;
    viderLignes();
    const TComboExtourne1* m = mandatChoisi();
    if (!m || a <= Currency()) return;
    const Currency r = m->montant - realiseParAutres(*m);
    // The amount is charged to the mandate up to what it has left, and the rest becomes the
    // overrun. With 200 left, 250 gives lines of 200 and 50, while 150 gives a single line because
    // its surplus is zero.
    const Currency principal = a < r ? a : r;
    afficherLignes(principal, a - principal, *m);
    dernierMontant_ = a;
}

bool TfrmDetailLiqExtourne::controlerFournisseur() {
    if (pnFournisseur->GetFournisseurId() != -1) return true;
    pnFournisseur->SetFocus();
    avertir(QStringLiteral("Fournisseur inconnu !"));
    return false;
}

bool TfrmDetailLiqExtourne::controlerNoFacture() {
    switch (dm_->ControlerNoFacture(edNoFacture->text(), pnFournisseur->GetDematerialise(), liq_.ID().toLongLong(),
                                    pnFournisseur->GetFournisseurId())) {
        case TControleNoFacture::Manquant:
            avertir(TexteNoFactureDemat());
            edNoFacture->setFocus();
            return false;
        case TControleNoFacture::DejaUtilise:
            // Yes means going back to the number, so it stops the save; any other answer accepts
            // the number as typed.
            if (MessageDlgQOR(TexteNoFactureDejaUtilise(), mtConfirmation, mbYesNo, 0) == mrYes) {
                edNoFacture->setFocus();
                return false;
            }
            return true;
        default: return true;
    }
}

// A missing mandate and an amount that is zero or negative get the same refusal. After that, an
// overrun of the mandate is reported but accepted; if the credit is exceeded as well, the user
// must confirm with OK, and the last notice does not block.
bool TfrmDetailLiqExtourne::controlerMontant() {
    const Currency a = edMontant->GetValue();
    const TComboExtourne1* m = mandatChoisi();
    if (a <= Currency() || !m) {
        avertir(TexteMontantNonPositif());
        edMontant->setFocus();
        edMontant->selectAll();
        return false;
    }
    // The lines the save writes, built again from the amount on every OK.
    TdmDetailLiqExtourne::Repartir(liq_, *m, a, depassement_);
    // Works on the lines just rebuilt in liq_, so it has to follow Repartir.
    const TControleMontant c = dm_->ControlerMontant(liq_, a);
    if (!c.depassement) return true;
    avertir(TexteDepassementExtourne());
    if (!c.creditDepasse) return true;
    if (MessageDlgQOR(TexteCreditDepasse(), mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk) return false;
    if (c.serviceOPC) avertir(TexteDepassementOPC());
    return true;
}

// The amount is not among the fields copied here: for a creation or a modification,
// controlerMontant has already passed it to Repartir, which builds the lines of liq_ from it.
void TfrmDetailLiqExtourne::ecranVersObjet() {
    liq_.SetReference(edReferences->text());
    liq_.etablissementId = contexte_.etablissementId;
    liq_.fournisseurId = static_cast<int>(pnFournisseur->GetFournisseurId());
    liq_.tiersId = cbTiers->currentText().isEmpty() ? -1 : static_cast<int>(tiersChoisi());
    liq_.dateSaisie = contexte_.dateTravail;
    liq_.nbPieces = sePJ->value();
    liq_.marche = false;
    liq_.noFacture = edNoFacture->text();
    liq_.demat = pnFournisseur->GetDematerialise() ? QLatin1Char('O') : QLatin1Char('N');
}

bool TfrmDetailLiqExtourne::Enregistrer() {
    ecranVersObjet();
    // The callback may run several times on the same liq_, so the screen is read once beforehand.
    // Display mode falls to the default case and writes nothing.
    const ResultatSauvegarde r = SauverAvecReprises<EDBMAJDeadLock>(main_, 3, [&] {
        switch (mode_) {
            case mCreation: dm_->InsererLiquidation(liq_); break;
            case mModification: dm_->ModifierLiquidation(liq_); break;
            case mSuppression: dm_->SupprimerLiquidation(liq_); break;
            default: break;
        }
    });
    if (SauvegardeFaite(r)) return true;
    // Not saved: a creation keeps no id it may have taken in a rolled-back attempt.
    if (mode_ == mCreation) liq_.SetID(QStringLiteral("-1"));
    return false;
}

void TfrmDetailLiqExtourne::btOkClick() {
    // Taking the focus ends the edit in the amount field, and the direct call that follows brings
    // the displayed split up to date; when the amount has already been split it returns at once.
    btOK->setFocus();
    edMontantExit();
    // The checks stop at the first refusal. The amount comes last because its check rebuilds the
    // document's lines, which is pointless while the supplier or invoice number is still refused.
    if (!controlerFournisseur() || !controlerNoFacture() || !controlerMontant()) return;
    // A failed save leaves the dialog open with the entry as typed, so the user can try again.
    if (Enregistrer()) accept();
}

}  // namespace qor::pilvo::reversals
