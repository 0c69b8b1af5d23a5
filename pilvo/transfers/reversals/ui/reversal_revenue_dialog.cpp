/*
 * Entry dialog for a revenue set against a reversal order, run in the mode held by mode_: create,
 * modify, view or delete. Control narrows step by step: the debtor found fills ordres_ and the
 * order combo, the order chosen opens the lower group, and leaving the amount field rebuilds the
 * lines shown. ordres_ and cbRecExtourne must stay in the same order, since an order is found by
 * its combo index. OK checks the amount, copies the screen into rec_ and saves through the data
 * module dm_. For a stored entry, chargerRecette fills rec_ first, and principalStocke_ keeps the
 * entry's own share out of what is already realised.
 */
#include "pilvo/transfers/reversals/ui/reversal_revenue_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/column_length.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/transfers/reversals/ui/reversal_entry_frame.h"
#include "platform/db/query.h"

namespace qor::pilvo::reversals {

namespace {

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

// Numbers of zero or below are left out, and the dash appears only between two: 12 and 5 give "12
// - 5", 0 and 5 give "5", 0 and 0 an empty text.
QString bordereauEtOrdre(const TComboExtourne& o) {
    QStringList t;
    if (o.noBordereau > 0) t << QString::number(o.noBordereau);
    if (o.noOrdre > 0) t << QString::number(o.noOrdre);
    return t.join(QStringLiteral(" - "));
}

// The buddy link lets the label's "&" shortcut move the focus to the field, as with "&Références".
QLabel* libelle(const QString& texte, QWidget* champ, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setBuddy(champ);
    return l;
}

}  // namespace

TfrmDetailRecettesExtourne::TfrmDetailRecettesExtourne(TdmMain& dm, const SessionContext& contexte,
                                                       TRestrictions restrictions, int mode, QWidget* parent)
    : QDialog(parent), main_(dm), contexte_(contexte), mode_(mode) {
    dm_ = std::make_unique<TdmDetailRecExtourne>(main_, contexte_, std::move(restrictions));
    // Creates the widgets, so it must run before gbDefinitive is touched below. It reads main_ and
    // contexte_, which the initialiser list has already set.
    construire();
    rec_.nbPieces = 1;
    depassement_ = dm_->GetDomAct();
    gbDefinitive->setEnabled(false);
}

TfrmDetailRecettesExtourne::~TfrmDetailRecettesExtourne() = default;

void TfrmDetailRecettesExtourne::construire() {
    setObjectName(QStringLiteral("frmDetailRecettesExtourne"));
    setModal(true);
    resize(780, 560);
    auto* principal = new QVBoxLayout(this);

    auto* gbDebiteur = new QGroupBox(this);
    auto* gdeb = new QHBoxLayout(gbDebiteur);
    cbDebiteurs = new QComboBox(gbDebiteur);
    cbDebiteurs->setObjectName(QStringLiteral("cbDebiteurs"));
    cbDebiteurs->setEditable(true);
    cbDebiteurs->setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completer is removed because cbDebiteursChange completes the typed text itself; the
    // two would act on the same keystrokes.
    cbDebiteurs->setCompleter(nullptr);
    BrancherEffacementCombo(cbDebiteurs);
    gdeb->addWidget(libelle(QStringLiteral("Débiteur :"), cbDebiteurs, gbDebiteur));
    gdeb->addWidget(cbDebiteurs, 1);
    principal->addWidget(gbDebiteur);

    gbExtourne = new QGroupBox(QStringLiteral(" Recette d'extourne "), this);
    cbRecExtourne = new QComboBox(gbExtourne);
    cbRecExtourne->setObjectName(QStringLiteral("cbRecExtourne"));
    cbRecExtourne->setEnabled(false);
    ConstruireGroupeExtourne(gbExtourne, cbRecExtourne, QStringLiteral("Ordre :"),
                             QStringLiteral("Bordereau et ordre prévisionnel :"), LBordereauOrdre, LResteExtourner);
    principal->addWidget(gbExtourne);

    gbDefinitive = new QGroupBox(QStringLiteral("Recette définitive"), this);
    auto* gd = new QGridLayout(gbDefinitive);
    edMontant = new TNombreCurrency(gbDefinitive);
    edMontant->setObjectName(QStringLiteral("edMontant"));
    edMontant->SetDecimalCount(contexte_.nbDecimales);
    edMontant->SetSigne(false);
    edMontant->setMaxLength(14);
    gd->addWidget(libelle(QStringLiteral("Montant"), edMontant, gbDefinitive), 0, 0);
    gd->addWidget(edMontant, 0, 1);
    sePJ = new QSpinBox(gbDefinitive);
    sePJ->setRange(0, 9999);
    sePJ->setValue(1);
    gd->addWidget(libelle(QStringLiteral("&Pièces jointes"), sePJ, gbDefinitive), 0, 2);
    gd->addWidget(sePJ, 0, 3);
    edReferences = new QLineEdit(gbDefinitive);
    // The length limit comes from the database column, so it follows the schema instead of
    // repeating a number here.
    TLimiteSaisie::Poser(edReferences, LongueurColonne(main_.MyConnection(), QStringLiteral("RECETTES_SAISIES"), QStringLiteral("REFERENCE")),
                         QStringLiteral("La référence"));
    gd->addWidget(libelle(QStringLiteral("&Références"), edReferences, gbDefinitive), 1, 0);
    gd->addWidget(edReferences, 1, 1, 1, 3);
    CadreImputation = new budget::TCadreImputation(main_.MyConnection(), contexte_.etablissementId, gbDefinitive);
    CadreImputation->setMinimumHeight(160);
    gd->addWidget(CadreImputation, 2, 0, 1, 4);
    principal->addWidget(gbDefinitive, 1);
    CadreImputation->Initialiser(budget::TCadreImputation::kModeVisualisation, 14, nullptr);
    montrerLignes();

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    btOK = BoutonGere<TBoutonOK>(this);  // btOkClick closes once the entry is checked and saved
    btOK->setObjectName(QStringLiteral("btOK"));
    // Enter is handled in keyPressEvent, which treats the amount field apart, so OK must not
    // become the dialog's default button.
    btOK->setAutoDefault(false);
    btOK->setDefault(false);
    btAnnuler = new TBoutonAnnuler(this);
    btAide = new TBoutonAide(this);
    boutons->addWidget(btOK);
    boutons->addWidget(btAnnuler);
    boutons->addWidget(btAide);
    principal->addLayout(boutons);

    // textEdited and activated fire only on the user's own actions. Code that sets the text or the
    // index, as remplirEcran does, must therefore call the handler or fill the dependent fields
    // itself.
    connect(cbDebiteurs->lineEdit(), &QLineEdit::textEdited, this,
            guarded([this](const QString& t) { cbDebiteursChange(t); }));
    connect(cbDebiteurs, &QComboBox::activated, this,
            guarded([this](int) { cbDebiteursChange(cbDebiteurs->currentText()); }));
    connect(cbRecExtourne, &QComboBox::activated, this, guarded([this](int) { cbRecExtourneChange(); }));
    connect(edMontant, &TNombreEditNew::OnExit, this, guarded([this] { edMontantExit(); }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOkClick(); }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmDetailRecettesExtourne::ShowCreateModal(TdmMain& dm, const SessionContext& contexte,
                                                const TRestrictions& restrictions, int mode, std::int64_t recetteId,
                                                std::int64_t& nouvelId, const LigneListe& ligne, QWidget* parent) {
    TfrmDetailRecettesExtourne f(dm, contexte, restrictions, mode, parent);
    return ExecuterDialogueExtourne(f, f.rec_, mode, recetteId, nouvelId, ligne);
}

// Sets the dialog up for mode_ and returns false when the stored entry fails the concurrency
// check. Deletion takes the default branch: the entry is loaded but the screen stays unfilled.
bool TfrmDetailRecettesExtourne::Preparer(std::int64_t recetteId, const LigneListe& ligne) {
    rec_.SetID(QString::number(recetteId));
    // While this flag is true cbDebiteursChange returns at once, so filling the list cannot
    // trigger a search or clear the entry.
    remplissage_ = true;
    cbDebiteurs->clear();
    for (const QString& d : dm_->RemplirDebiteurs(recetteId)) cbDebiteurs->addItem(d);
    cbDebiteurs->setCurrentIndex(-1);
    cbDebiteurs->setEditText(QString());
    remplissage_ = false;
    switch (mode_) {
        case mCreation:
            setWindowTitle(QStringLiteral("Création d'une recette sur Ordre de recette d'extourne"));
            viderSaisie();
            btOK->setEnabled(false);
            return true;
        case mModification:
            setWindowTitle(QStringLiteral("Modification d'une recette sur Ordre de recette d'extourne"));
            // The constructor left this group disabled, and here no order will be picked by the
            // user to open it.
            gbDefinitive->setEnabled(true);
            return chargerRecette(ligne);
        case mVisualisation:
            setWindowTitle(QStringLiteral("Visualisation d'une recette sur Ordre de recette d'extourne"));
            btOK->setVisible(false);
            btAnnuler->setText(QStringLiteral("&Fermer"));
            if (!chargerRecette(ligne)) return false;
            // Done after loading, because cbDebiteursChange, called on the way, enables controls
            // again.
            for (QWidget* w : std::initializer_list<QWidget*>{cbDebiteurs, gbExtourne, gbDefinitive}) w->setEnabled(false);
            return true;
        default: return chargerRecette(ligne);
    }
}

bool TfrmDetailRecettesExtourne::chargerRecette(const LigneListe& ligne) {
    const QString id = rec_.ID();
    {
        auto lue = dm_->GetARecette(id.toLongLong());
        rec_.Charger(*lue);
        // An ID of "-1" left by Charger is kept, so that VerifierConcurrence sees it; otherwise
        // the requested id is put back.
        if (rec_.ID() != QLatin1String("-1")) rec_.SetID(id);
        auto lignes = dm_->GetRELiquide(id.toLongLong());
        rec_.Extournes().ChargerRecettes(*lignes);
        // The part of the order already taken by this entry, needed by reste() and therefore read
        // before the screen is filled.
        principalStocke_ = rec_.Extournes().GetTotal(true);
    }
    if (!SuiteConcurrence(rec_.VerifierConcurrence(ligne), QStringLiteral("La recette"), QStringLiteral("éditée")))
        return false;
    remplirEcran();
    // Must follow remplirEcran, which resets this value to zero through viderSaisie. With the
    // loaded amount remembered, leaving the field unchanged keeps the stored lines on display
    // instead of rebuilding them.
    dernierMontant_ = rec_.montant;
    return true;
}

// Returns null when nothing is selected. The pointer goes into ordres_, so it must not be kept
// across cbDebiteursChange, which refills that vector.
const TComboExtourne* TfrmDetailRecettesExtourne::ordreChoisi() const {
    const int i = cbRecExtourne->currentIndex();
    if (i < 0 || i >= static_cast<int>(ordres_.size())) return nullptr;
    return &ordres_[static_cast<std::size_t>(i)];
}

// What the order still allows. With an order of 1000 and 600 realised, creation leaves 400; if 200
// of those 600 belong to the entry being modified, its own share is given back and 600 remain.
Currency TfrmDetailRecettesExtourne::reste(const TComboExtourne& o) const {
    return o.montant - (mode_ == mCreation ? o.montantRealise : o.montantRealise - principalStocke_);
}

void TfrmDetailRecettesExtourne::remplirEcran() {
    if (mode_ == mSuppression) return;
    remplissage_ = true;
    cbDebiteurs->setCurrentIndex(cbDebiteurs->findText(rec_.debiteur.trimmed(), Qt::MatchFixedString));
    if (cbDebiteurs->currentIndex() < 0) cbDebiteurs->setEditText(rec_.debiteur.trimmed());
    remplissage_ = false;
    // Loads the debtor's orders and clears the entry fields, so it has to come before the order,
    // amount and reference are set.
    cbDebiteursChange(cbDebiteurs->currentText());
    cbDebiteurs->setEnabled(false);
    // Stays -1 when the entry has no link or its first link has no line. Only the first link is
    // used to find the order.
    std::int64_t ordre = -1;
    if (rec_.Extournes().Count() > 0 && rec_.Extournes().Lien(0).Ligne())
        ordre = rec_.Extournes().Lien(0).Ligne()->extourneId;
    cbRecExtourne->setCurrentIndex(-1);
    for (std::size_t i = 0; i < ordres_.size(); ++i)
        if (ordres_[i].id == ordre) cbRecExtourne->setCurrentIndex(static_cast<int>(i));
    cbRecExtourne->setEnabled(false);
    edMontant->SetValue(rec_.montant);
    edReferences->setText(rec_.reference);
    sePJ->setValue(rec_.nbPieces);
    // Setting the index in code does not run cbRecExtourneChange, so the two labels are filled
    // here.
    if (const TComboExtourne* o = ordreChoisi()) {
        LBordereauOrdre->setText(bordereauEtOrdre(*o));
        LResteExtourner->setText(reste(*o).toString(contexte_.nbDecimales));
    }
    // OK stays closed when the stored order is not among those listed for the debtor.
    btOK->setEnabled(ordreChoisi() != nullptr);
    afficherLignesRecette();
}

// The typed text completed by the first debtor it begins, whatever the case; the orders of the
// debtor found. Without a debtor no order can be chosen, and OK waits for one.
void TfrmDetailRecettesExtourne::cbDebiteursChange(const QString& texte) {
    if (remplissage_) return;
    // Stops the handler from re-entering itself while the search changes the combo's text and
    // index.
    remplissage_ = true;
    AppliquerRechercheCombo(cbDebiteurs, texte);
    const int trouve = cbDebiteurs->currentIndex();
    remplissage_ = false;
    // Cleared together with ordres_, otherwise a combo index could point at another debtor's
    // order.
    cbRecExtourne->clear();
    ordres_.clear();
    if (trouve < 0) {
        cbRecExtourne->setEnabled(false);
    } else {
        // Uses the name from the list, not the typed text, which may be only its beginning.
        ordres_ = dm_->RemplitComboExtourne(rec_.ID().toLongLong(), cbDebiteurs->itemText(trouve));
        for (const TComboExtourne& o : ordres_) cbRecExtourne->addItem(o.Texte());
        // Qt selects the first item added to an empty combo; resetting the index makes the user
        // choose the order explicitly.
        cbRecExtourne->setCurrentIndex(-1);
        cbRecExtourne->setEnabled(true);
    }
    viderSaisie();
    viderLignes();
    // Limited to creation because remplirEcran also passes here, and in modification the group
    // opened by Preparer must stay open.
    if (mode_ == mCreation) {
        gbDefinitive->setEnabled(false);
        btOK->setEnabled(false);
    }
}

// An amount typed for the previous order is dropped, since its split depended on that order's
// remainder. The new order's reference is then proposed and can be edited.
void TfrmDetailRecettesExtourne::cbRecExtourneChange() {
    viderSaisie();
    viderLignes();
    const TComboExtourne* o = ordreChoisi();
    gbDefinitive->setEnabled(o != nullptr);
    btOK->setEnabled(o != nullptr);
    if (!o) return;
    LBordereauOrdre->setText(bordereauEtOrdre(*o));
    LResteExtourner->setText(reste(*o).toString(contexte_.nbDecimales));
    edReferences->setText(o->reference);
}

void TfrmDetailRecettesExtourne::viderSaisie() {
    edMontant->SetValue(Currency());
    edReferences->clear();
    LBordereauOrdre->clear();
    LResteExtourner->clear();
    // Reset along with the field, so that the next amount entered counts as a change and its lines
    // are built.
    dernierMontant_ = Currency();
}

void TfrmDetailRecettesExtourne::montrerLignes() { MontrerLignesExtourne(*CadreImputation); }

void TfrmDetailRecettesExtourne::viderLignes() { ViderLignesExtourne(*CadreImputation); }

void TfrmDetailRecettesExtourne::afficherLignesRecette() {
    AfficherLignesStockees(*CadreImputation, rec_.Extournes(), *dm_);
}

// The lines as the save will write them, built on a copy of the entry by the module's rule.
void TfrmDetailRecettesExtourne::edMontantExit() {
    const Currency a = edMontant->GetValue();
    // An unchanged amount leaves the lines alone, which also makes repeated calls from Enter,
    // focus loss and OK harmless.
    if (a == dernierMontant_) return;
    viderLignes();
    const TComboExtourne* o = ordreChoisi();
    if (!o || a <= Currency()) return;
    const Currency r = reste(*o);
    // The main part is capped at the remainder and the rest is passed as excess. With 400
    // remaining, 500 splits into 400 and 100, while 300 gives 300 and 0.
    const Currency principal = a < r ? a : r;
    AfficherLignesSurExtourne(*CadreImputation, *dm_, *o, depassement_, principal, a - principal);
    dernierMontant_ = a;
}

// Only a zero or negative amount, or no chosen order, blocks the save. Going over the order or the
// forecasts shows a warning and still returns true.
bool TfrmDetailRecettesExtourne::controlerMontant() {
    const Currency a = edMontant->GetValue();
    const TComboExtourne* o = ordreChoisi();
    if (a <= Currency() || !o) {
        avertir(TexteMontantRecetteNonPositif());
        if (gbDefinitive->isEnabled()) {
            edMontant->setFocus();
            edMontant->selectAll();
        }
        return false;
    }
    // A copy, so the order held in ordres_ keeps its values for reste() if the user stays in the
    // dialog.
    TComboExtourne ordre = *o;
    // The order's realised amount as the entry's own stored main line leaves it.
    const bool avertirDepassement = TdmDetailRecExtourne::Repartir(rec_, ordre, a, depassement_, contexte_.nbDecimales);
    const TControleMontantRecette c = dm_->ControlerMontant(rec_, a, avertirDepassement);
    if (c.depassement) {
        avertir(TexteDepassementRecette());
        if (c.previsionsDepassees) avertir(TextePrevisionsDepassees());
    }
    return true;
}

bool TfrmDetailRecettesExtourne::Enregistrer() {
    // Deletion never filled the screen, so copying the widgets would overwrite the loaded entry
    // with blanks.
    if (mode_ != mSuppression) {
        rec_.SetMontant(edMontant->GetValue());
        rec_.SetReference(edReferences->text());
        rec_.SetEtablissementId(contexte_.etablissementId);
        rec_.SetDebiteur(cbDebiteurs->currentText());
        rec_.SetDateSaisie(contexte_.dateTravail);
        rec_.SetNbPieces(sePJ->value());
    }
    // The screen is read into rec_ before this call, so a repeated attempt after a deadlock works
    // on the same values.
    const ResultatSauvegarde r = SauverAvecReprises<EDBMAJDeadLock>(main_, 3, [&] {
        switch (mode_) {
            case mCreation: dm_->InsererRecette(rec_); break;
            case mModification: dm_->ModifierRecette(rec_); break;
            case mSuppression: dm_->SupprimerRecette(rec_); break;
            default: break;
        }
    });
    if (SauvegardeFaite(r)) return true;
    // After a failed creation the entry goes back to the unsaved id, so a further OK does not
    // carry over one from the failed attempt.
    if (mode_ == mCreation) rec_.SetID(QStringLiteral("-1"));
    return false;
}

// Enter never reaches QDialog. In the amount field it rebuilds the lines and moves on; elsewhere
// it acts as OK, provided the button is visible and enabled, so it does nothing when viewing.
void TfrmDetailRecettesExtourne::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (focusWidget() == edMontant) {
        // This override is not connected through guarded(), so RunGuarded keeps exceptions from
        // escaping into Qt's event loop.
        RunGuarded([this] {
            edMontantExit();
            focusNextChild();
        });
    } else if (btOK->isVisible() && btOK->isEnabled()) {
        RunGuarded([this] { btOkClick(); });
    }
}

// Focus leaves the field being edited first, then the lines are brought up to date explicitly
// before the check. If the check or the save fails, the dialog stays open with what was typed.
void TfrmDetailRecettesExtourne::btOkClick() {
    btOK->setFocus();
    edMontantExit();
    if (!controlerMontant()) return;
    if (Enregistrer()) accept();
}

}  // namespace qor::pilvo::reversals
