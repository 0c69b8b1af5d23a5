/*
 * Lists the external payroll settlements awaiting validation and lets the user view, complete,
 * print and validate them. The list window owns the data module; its grid reads the module's
 * query, which is rebuilt for the chosen filter at each refresh. Viewing or completing a record
 * opens a modal dialog that borrows the same module, checks that the record has not changed since
 * it was listed, then loads and shows it. The dialog's OK button writes one thing, the nature
 * account, and the list is reloaded once the dialog is done. Validation and printing start from
 * the list, and the access level is tested again before a write.
 */
#include "pilvo/external/ui/pay_list_window.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/grid_columns.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/chapters/ui/classic_panel.h"
#include "pilvo/external/payroll/pay_list_report.h"
#include "pilvo/suppliers/suppliers.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "framework/user.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::external {

namespace {
QString T(const char* s) { return QString::fromUtf8(s); }
const QString kTitre = QStringLiteral("Liquidations externes en attente");
}  // namespace

// ---- the detail ----

TfrmDetailLiqExt::TfrmDetailLiqExt(TdmLiqExt& dm, int mode, QWidget* parent) : QDialog(parent), dm_(dm), mode_(mode) {
    setObjectName(QStringLiteral("frmDetailLiqExt"));
    setWindowTitle(mode == mModification ? T("Modification d'une liquidation externe")
                                         : T("Visualisation d'une liquidation externe"));
    auto* racine = new QVBoxLayout(this);
    pnFournisseur = new suppliers::TPanelFournisseur(this);
    pnFournisseur->setTitle(QStringLiteral("Fournisseur"));
    // The supplier list is loaded here, before afficher selects the record's supplier in it.
    pnFournisseur->ChargerFournisseurs();
    pnFournisseur->setMinimumHeight(72);
    // View access in both modes: the supplier is shown, not chosen, here.
    pnFournisseur->SetAcces(suppliers::TAcces::AccesVisu);
    racine->addWidget(pnFournisseur);
    connect(pnFournisseur, &suppliers::TPanelFournisseur::btDetailClick, this,
            guarded([this] { pnFournisseurbtDetailClick(); }));

    auto* reception = new QGroupBox(this);
    auto* lr = new QHBoxLayout(reception);
    // afficher adds the reception date to this label; the field beside it holds the valid or
    // rejected wording, not a date.
    lbReception = new QLabel(T("Réception du"), reception);
    edValidite = new QLineEdit(reception);
    edValidite->setReadOnly(true);
    lr->addWidget(lbReception);
    lr->addWidget(edValidite);
    racine->addWidget(reception);

    auto* description = new QGroupBox(this);
    auto* ld = new QFormLayout(description);
    cbCompteNature = new QComboBox(description);
    BrancherRechercheCombo(cbCompteNature);
    edReference = new QLineEdit(description);
    edReference->setReadOnly(true);
    edDate = new QLineEdit(description);
    edDate->setReadOnly(true);
    sePieces = new QSpinBox(description);
    // QSpinBox clamps what it is given to this range. The box is for display and its value is not
    // written back.
    sePieces->setRange(0, 999);
    sePieces->setReadOnly(true);
    ld->addRow(QStringLiteral("Compte / Nature"), cbCompteNature);
    ld->addRow(T("Référence"), edReference);
    ld->addRow(QStringLiteral("Date"), edDate);
    ld->addRow(QStringLiteral("Pièces Jointes"), sePieces);
    racine->addWidget(description);

    auto* gestionRejet = new QHBoxLayout;
    auto* codes = new QGroupBox(QStringLiteral("Codes de gestion"), this);
    gbCodesGestion = codes;
    auto* lc = new QVBoxLayout(codes);
    grCodesGestion = new QTableWidget(0, 2, codes);
    grCodesGestion->setHorizontalHeaderLabels({QStringLiteral("Code Gestion"), QStringLiteral("Montant")});
    grCodesGestion->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grCodesGestion->verticalHeader()->hide();
    lc->addWidget(grCodesGestion);
    gestionRejet->addWidget(codes);
    auto* rejet = new QGroupBox(QStringLiteral("Rejet"), this);
    gbRejet = rejet;
    auto* lj = new QFormLayout(rejet);
    // The pointers are taken by reference, so each call fills in the dialog's own members: a check
    // box for the reason of rejection and a read-only field for the offending value.
    const auto ligne = [&](QCheckBox*& c, QLineEdit*& e, const QString& texte) {
        c = new QCheckBox(texte, rejet);
        e = new QLineEdit(rejet);
        e->setReadOnly(true);
        lj->addRow(c, e);
    };
    // A negative amount has no separate value to show, but the helper always makes a field; this
    // one is received in a local and hidden, and its parent group deletes it.
    QLineEdit* sans = nullptr;
    ligne(cbFournisseurInconnu, edCodeFournisseur, QStringLiteral("Fournisseur Inconnu"));
    ligne(cbImputationIncorrecte, edChapitreCompte, QStringLiteral("Imputation(s) incorrecte(s) "));
    ligne(cbMontantNegatif, sans, T("Montant négatif"));
    sans->hide();
    ligne(cbOrigine, edOrigine, T("Origine erronée"));
    ligne(cbPartielle, edPartielle, T("Code facture totale erroné"));
    // Disabling the group disables its boxes and fields too: they report the reasons stored with
    // the record and are not input.
    rejet->setEnabled(false);
    gestionRejet->addWidget(rejet);
    racine->addLayout(gestionRejet);

    pnImputation = new chapters::TPanelImputation(this);
    pnImputation->setTitle(QStringLiteral("Imputation"));
    pnImputation->SetCodeGestion(false);
    // The establishment and the expenditure side are set before the panel is connected and
    // reloaded. The connection made here is undone in the destructor.
    pnImputation->SetEtablissementId(dm.Contexte().etablissementId);
    pnImputation->SetDepenseRecette(chapters::Depense);
    pnImputation->Connecter(dm.Connexion());
    pnImputation->Recharger();
    // The budget line is shown but cannot be changed; the nature account is the one value this
    // dialog lets the user edit.
    pnImputation->SetEnabled(false);
    pnImputation->setMinimumHeight(110);
    racine->addWidget(pnImputation);

    auto* montant = new QGroupBox(QStringLiteral("Montant"), this);
    auto* lm = new QHBoxLayout(montant);
    edMontant = new QLineEdit(montant);
    edMontant->setReadOnly(true);
    edMontant->setAlignment(Qt::AlignRight);
    lm->addWidget(edMontant);
    racine->addWidget(montant);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    btOK = BoutonGere<TBoutonOK>(this);
    btAnnuler = new TBoutonAnnuler(this);
    btFermer = new TBoutonFermer(this);
    for (QWidget* b : {static_cast<QWidget*>(btOK), static_cast<QWidget*>(btAnnuler), static_cast<QWidget*>(btFermer)})
        boutons->addWidget(b);
    racine->addLayout(boutons);
    connect(btOK, &QPushButton::clicked, this, guarded([this] { BtOkClick(); }));
    // Any mode other than mModification counts as viewing: Close replaces OK and Cancel, and the
    // nature account is locked.
    const bool visu = mode != mModification;
    btOK->setVisible(!visu);
    btAnnuler->setVisible(!visu);
    btFermer->setVisible(visu);
    cbCompteNature->setEnabled(!visu);
    resize(640, 720);
}

// This body runs before QWidget deletes the child widgets, so the panel still exists and can be
// disconnected.
TfrmDetailLiqExt::~TfrmDetailLiqExt() { pnImputation->Deconnecter(); }

// The record is loaded before the dialog is shown. If Charger refuses, the caller gets mrCancel
// and no dialog appears; the user has seen at most its message. compteIdListe is the account the
// list was showing.
int TfrmDetailLiqExt::ShowCreateModal(TdmLiqExt& dm, int mode, std::int64_t payeId, int compteIdListe,
                                      QWidget* parent) {
    TfrmDetailLiqExt d(dm, mode, parent);
    if (d.Charger(payeId, compteIdListe) != mrYes) return mrCancel;
    if (mode == mModification) d.cbCompteNature->setFocus();
    return ExecuterDialogue(d);
}

// Returns mrYes when the record is loaded and shown, mrCancel otherwise. State 3 stops at once,
// state 1 asks the user first, and other states go straight on to the reading.
int TfrmDetailLiqExt::Charger(std::int64_t payeId, int compteIdListe) {
    const int etat = dm_.EtatLiquidation(payeId, compteIdListe);
    if (etat == 3) {
        MessageDlgQOR(T("La liquidation a été validée par un autre utilisateur !\rPensez à rafraîchir votre affichage"),
                      mtWarning, mbOKOnly, 0);
        return mrCancel;
    }
    if (etat == 1 && MessageDlgQOR(T("La liquidation a été modifiée !\rVoulez-vous éditer ses nouvelles valeurs ?"),
                                   mtWarning, mbYesNo, 0) != mrYes)
        return mrCancel;
    // The record is read afresh, so the dialog shows current values, not those of the list. If it
    // can no longer be read, the opening is dropped without a message.
    const std::optional<TLiqExt> l = dm_.LireLiquidation(payeId);
    if (!l) return mrCancel;
    liq_ = *l;
    afficher();
    return mrYes;
}

// The budget line is selected before the nature accounts are filled in, because that list is taken
// from the panel's selection. Changing the order would fill the combo from the wrong account or
// leave it empty.
void TfrmDetailLiqExt::afficher() {
    lbReception->setText(T("Réception du ") + liq_.dateReception.toString(QStringLiteral("dd/MM/yyyy")));
    edValidite->setText(liq_.rejet ? T("Liquidation rejetée") : T("Liquidation valide"));
    pnFournisseur->SetFournisseurId(liq_.fournisseurId);
    if (liq_.imputationId > 0) {
        pnImputation->SelectImputation(liq_.imputationId);
    } else if (const int chapitre = dm_.RechercheChapitre(liq_.chapitre); chapitre > 0) {
        // No budget line (a rejected record): the chapter and account its codes name, when they exist.
        pnImputation->SelectChapitre(chapitre);
        // The account is looked up within the chapter just found; if it does not exist there, the
        // chapter alone stays selected.
        if (const int compte = dm_.RechercheCompteChapitre(chapitre, liq_.compte); compte > 0)
            pnImputation->SelectCompte(compte);
    }
    cbCompteNature->clear();
    // A global account offers a choice of nature accounts. Each item carries the panel's id as its
    // data, which enregistrer reads back. For any other account the combo stays empty and
    // disabled, so BtOkClick finds no item and writes nothing.
    if (pnImputation->IsCompteGlobal()) {
        for (const chapters::TElementPanel& e : pnImputation->GetListeComptes()) {
            cbCompteNature->addItem(e.texte, e.id);
            // The record's nature account, known by the establishment account of the item's reference.
            if (liq_.compteId > 0 && dm_.CompteDeReference(e.id) == liq_.compteId)
                cbCompteNature->setCurrentIndex(cbCompteNature->count() - 1);
        }
        // Qt makes the first item added to an empty combo the current one; without this reset, a
        // record with no nature account would look as if it already had one.
        if (liq_.compteId <= 0) cbCompteNature->setCurrentIndex(-1);
    } else {
        cbCompteNature->setEnabled(false);
    }
    edReference->setText(liq_.reference);
    edDate->setText(liq_.dateSaisie.toString(QStringLiteral("dd/MM/yyyy")));
    sePieces->setValue(liq_.nbPieces);
    edMontant->setText(MontantToStr(liq_.montant));
    grCodesGestion->setRowCount(0);
    for (const TLigneLiqExt& l : liq_.lignes) {
        const int r = grCodesGestion->rowCount();
        grCodesGestion->insertRow(r);
        grCodesGestion->setItem(r, 0, new QTableWidgetItem(l.codeGestion));
        auto* m = new QTableWidgetItem(MontantToStr(l.montant));
        m->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grCodesGestion->setItem(r, 1, m);
    }
    // The first line decides for the whole box: it is hidden when there are no lines or when that
    // line's management code is blank. The emptiness test must come first, as front() needs an
    // element.
    gbCodesGestion->setVisible(!liq_.lignes.empty() && !liq_.lignes.front().codeGestion.trimmed().isEmpty());
    gbRejet->setVisible(liq_.rejet);
    // Each letter in erreurs is tested on its own, so several reasons can show together: "FO"
    // ticks the unknown supplier with its number and the wrong origin with its value, and leaves
    // the "T" box alone.
    if (liq_.rejet) {
        if (liq_.erreurs.contains(QLatin1Char('F'))) {
            cbFournisseurInconnu->setChecked(true);
            edCodeFournisseur->setText(liq_.numeroFournisseur);
        }
        if (liq_.erreurs.contains(QLatin1Char('T'))) {
            cbPartielle->setChecked(true);
            edPartielle->setText(liq_.partielle);
        }
        if (liq_.erreurs.contains(QLatin1Char('O'))) {
            cbOrigine->setChecked(true);
            edOrigine->setText(liq_.origine);
        }
        if (liq_.ImputationIncorrecte()) {
            cbImputationIncorrecte->setChecked(true);
            // The codes are written out only when the panel has no budget line selected; otherwise
            // the panel already shows them.
            if (pnImputation->GetImputationId() <= 0) edChapitreCompte->setText(liq_.chapitre + T(" - ") + liq_.compte);
        }
        // This box is set either way, as it has no value to go with it.
        cbMontantNegatif->setChecked(liq_.MontantNegatif());
    }
}

void TfrmDetailLiqExt::pnFournisseurbtDetailClick() {
    const TUser* u = dm_.Contexte().user;
    // No user counts as no right. The supplier's card gets 1 only for a user with write access in
    // modification mode, and 2 in every other case.
    const bool droit = u && u->GetNiveauAcces(QStringLiteral("ActionFournisseurs")) == fmReadWrite;
    // The suppliers' data module lives for the call only.
    suppliers::TdmFournisseurs fournisseurs(dm_.Main(), dm_.Contexte());
    suppliers::OuvrirFicheFournisseur(fournisseurs, *pnFournisseur, droit && mode_ == mModification ? 1 : 2, this);
}

void TfrmDetailLiqExt::BtOkClick() {
    // Typed text that names no item chooses nothing: the dialog stays.
    const int i = cbCompteNature->findText(cbCompteNature->currentText(), Qt::MatchFixedString);
    if (i < 0 || cbCompteNature->currentText().trimmed().isEmpty()) return;
    // The match ignores case, so the typed text may differ from the item's. Selecting the item
    // makes currentData agree with the text, and currentData is what enregistrer stores.
    cbCompteNature->setCurrentIndex(i);
    const int r = enregistrer();
    // On any other result the dialog stays open with the user's choice in place.
    if (r == mrOk) {
        setResult(QDialog::Accepted);
        accept();
    }
}

// Returns mrOk once the account is stored, mrNone when nothing was written. Only EDBMAJImpossible
// is turned into a message here; other exceptions pass up to the guarded click handler.
int TfrmDetailLiqExt::enregistrer() {
    // Read-only users never write, whatever showed the button.
    if (mode_ != mModification) return mrNone;
    try {
        dm_.AffecterCompteNature(liq_.payeId, cbCompteNature->currentData().toInt());
    } catch (const EDBMAJImpossible& e) {
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        // The refusal is recognised by its text, so the module must go on throwing exactly what
        // TexteCompteNatureConcurrent returns. After it OK is disabled and the user can only
        // cancel; after other refusals another account can be tried.
        if (e.Message() == TdmLiqExt::TexteCompteNatureConcurrent()) btOK->setEnabled(false);
        return mrNone;
    }
    return mrOk;
}

// ---- the list ----

TfrmVisuLiqExt::TfrmVisuLiqExt(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuLiqExt"));
    SetHelpContext(395);
    try {
        dm_ = std::make_unique<TdmLiqExt>(*dmMain(), ContexteSession());
    } catch (const std::exception& e) {
        // The cause is logged, then the exception goes on: without its data module the window is
        // not created.
        LogWindowError(T("PILVO : Erreur à la création du DataModule associé aux liquidations externes"),
                       QString::fromUtf8(e.what()));
        throw;
    }
    // Print goes through this member, so the way a report is shown can be changed without touching
    // Print.
    apercu_ = [this](report::Report& r) { report::ui::preview(r, this); };
    ActionValider = new QAction(QStringLiteral("Valider"), this);
    AppliquerConseil(ActionValider, T("Valider|Valider l'ensemble des liquidations externes en attente "));
    connect(ActionValider, &QAction::triggered, this, guarded([this] { ActionValiderExecute(); }));
    // No add nor delete here, whatever the access level.
    RetirerActions({ActionAjouter, ActionSupprimer});
    AddUserToolAction(ActionValider);
    DBGrid_VisuListe->insertAction(ActionSeparateur3, ActionValider);
    MenuPropre(kTitre, {ActionModifier, ActionVisualiser, ActionSeparateur2, ActionImprimer, ActionValider,
                        ActionSeparateur3, ActionActualiser});
    // Clearing and filling the combo moves its current index, which would notify anything already
    // connected. The window's own handler is connected only afterwards, so the first load is the
    // RefreshData call that ends the constructor.
    cbSelection->blockSignals(true);
    cbSelection->clear();
    // The order matters: the index is passed as the filter to the grid's query and to the printed
    // report, and index 0, the whole list, is the one that allows validation.
    cbSelection->addItems(
        {QStringLiteral("Toutes les liquidations"), T("Liquidations à compléter"), T("Liquidations rejetées")});
    cbSelection->setCurrentIndex(0);
    cbSelection->blockSignals(false);
    cbSearch->setVisible(false);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    RefreshData();
}

// The query lives inside dm_, which is destroyed after this body, so the data source lets go of it
// first.
TfrmVisuLiqExt::~TfrmVisuLiqExt() { dsGrilleVisu->SetDataset(nullptr); }

// An empty caption falls back on the window's standard title.
void TfrmVisuLiqExt::Ouvrir(const QString& caption, TFormMode mode) {
    ShowCreate<TfrmVisuLiqExt>(caption.isEmpty() ? kTitre : caption, mode, voSelectionner);
    RafraichirMenusPrincipaux();
}

QList<QAction*> TfrmVisuLiqExt::ToolBarActions() const { return TfrmModeleVisu::ToolBarActions(); }

// A query that is not open counts as empty; IsEmpty is asked only of an open one.
bool TfrmVisuLiqExt::vide() const { return !dm_->qrGrilleVisu.Active() || dm_->qrGrilleVisu.IsEmpty(); }

void TfrmVisuLiqExt::RefreshData() {
    if (!dm_) return;
    // Remembered before the query is rebuilt, so the same record can be selected again below; a
    // negative value means there was none.
    const std::int64_t courant = dm_->GetCurrentPaye();
    // The grid is detached while the query is redefined and attached again afterwards, so it does
    // not read a dataset that is being replaced.
    dsGrilleVisu->SetDataset(nullptr);
    dmMain()->RafraichirInstantane();
    dm_->DefinirRequeteGrilleVisu(cbSelection->currentIndex());
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    AppliquerColonnes(DBGrid_VisuListe, dsGrilleVisu,
                      {{QStringLiteral("CHAPITRE_COMPTE"), QStringLiteral("Chapitre - Compte"), 20},
                       {QStringLiteral("NUMERO"), QStringLiteral("Compte par nature"), 14},
                       {QStringLiteral("MONTANT"), QStringLiteral("             Montant  "), 16, Qt::AlignRight},
                       {QStringLiteral("FOURNISSEUR"), QStringLiteral("Fournisseur"), 30},
                       {QStringLiteral("REJET"), QStringLiteral("   Rejet   "), 8, Qt::AlignHCenter}});
    // Counted from 0, column 3 is the supplier, the widest one.
    SetColumnToResize(3);
    if (courant >= 0) dm_->SetCurrentPaye(courant);
    syncGridToDataset();
    RedimensionnerColonne();
    // Called directly so that the actions match the new content even when the list comes back
    // empty.
    dsGrilleVisuDataChange();
}

// Sets the actions from the access level, the current record and the filter. A record can be
// completed when its CHAPITRE_COMPTE contains a dot and its CODE_REJET is "N"; with a dot but
// another code it can be viewed, not modified.
void TfrmVisuLiqExt::dsGrilleVisuDataChange() {
    if (!dm_) return;
    const bool rien = vide();
    const bool maj = FormMode() == fmReadWrite;
    bool completer = false;
    if (!rien) {
        auto& q = dm_->qrGrilleVisu;
        completer = q.FieldByName(QStringLiteral("CHAPITRE_COMPTE")).AsString().contains(QLatin1Char('.')) &&
                    q.FieldByName(QStringLiteral("CODE_REJET")).AsString() == QLatin1String("N");
    }
    ActionModifier->setVisible(maj);
    ActionModifier->setEnabled(maj && !rien && completer);
    ActionVisualiser->setEnabled(!rien);
    ActionImprimer->setEnabled(!rien);
    ActionValider->setVisible(maj);
    // Validation takes the whole set, so it needs the unfiltered list with every record complete.
    // ToutesCompletes comes last and is called only when the cheaper conditions hold.
    ActionValider->setEnabled(maj && !rien && cbSelection->currentIndex() == 0 && dm_->ToutesCompletes());
}

void TfrmVisuLiqExt::ouvrirDetail(int mode) {
    if (vide()) return;
    auto& q = dm_->qrGrilleVisu;
    // Both values are copied from the current row before the dialog opens. The account is the one
    // the user saw in the list, which lets Charger notice a change made since.
    const std::int64_t paye = q.FieldByName(QStringLiteral("PAYE_ID")).AsLargeInt();
    const int compte = q.FieldByName(QStringLiteral("COMPTE_ID")).AsInteger();
    TfrmDetailLiqExt::ShowCreateModal(*dm_, mode, paye, compte, this);
    // Reloaded whatever the outcome: a refusal to open usually means that the list is out of date.
    RefreshData();
}

void TfrmVisuLiqExt::Modify() {
    // Only a read-write user completes a record, whatever enabled the action.
    if (FormMode() != fmReadWrite) return;
    ouvrirDetail(TfrmDetailLiqExt::mModification);
}

void TfrmVisuLiqExt::View() { ouvrirDetail(TfrmDetailLiqExt::mVisualisation); }

void TfrmVisuLiqExt::ActionValiderExecute() {
    // Tested here as well as on the action, so validation does not depend on the button's state
    // alone.
    if (FormMode() != fmReadWrite) return;
    if (MessageDlgQOR(T("Après validation les liquidations externes ne pourront plus être ni modifiées  ni imprimées. "),
                      mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrOk) {
        const TResultatValidationPaye r = dm_->Valider();
        if (r.validee)
            MessageDlgQOR(QStringLiteral("Validation correctement terminée"), mtInformation, mbOKOnly, 0);
        else
            MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
        // The menus are refreshed after a refused validation too, and the list below is reloaded
        // even when the user cancels.
        RafraichirMenusPrincipaux();
    }
    RefreshData();
}

// The report runs its own query on the main connection, not the grid's, with the same filter
// index, so it covers the records of the chosen filter.
void TfrmVisuLiqExt::Print() {
    dmMain()->RafraichirInstantane();
    auto etat = EditionLiqExt(dmMain()->MyConnection(), dm_->Contexte().etablissementId, cbSelection->currentIndex(),
                              TEntetePage::Courant());
    // No report is returned when there is nothing to print.
    if (!etat) {
        MessageDlgQOR(QStringLiteral("Aucune liquidation externe à imprimer..."), mtWarning, mbOKOnly, 0);
        return;
    }
    // The report belongs to this call, so apercu_ has to be done with it before it returns.
    apercu_(*etat);
}

}  // namespace qor::pilvo::external
