/*
 * Lists the internal revenues and creates, modifies, views or deletes them one at a time. The list
 * window owns the TdmRecettes and lends it to the dialog: detail() positions it on the current
 * row, the dialog loads, checks and saves through it, and mrOk makes the window call Actualiser.
 * Inside the dialog, RCBCImp supplies the budget choices for a line and CadreImputation holds the
 * lines the amount is split over. Modes are 0 create, 1 modify and 2 view throughout.
 */
#include "pilvo/revenues/ui/revenue_windows.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "pilvo/references/reference_checks.h"
#include "pilvo/references/references.h"
#include "pilvo/references/ui/imputation_creation.h"
#include "pilvo/references/ui/reference_windows.h"
#include "pilvo/revenues/revenue_list_report.h"
#include "pilvo/shell/restrictions.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::revenues {

namespace {

QString q(const char* t) { return QString::fromUtf8(t); }

// Used both for the list's data module and for the dialog's budget choices, so the two start from
// the same limits. Without a user in the session the default-built value is returned and nothing
// is read.
TRestrictionsUtilisateur restrictionsSession(TdmMain& dm) {
    const SessionContext s = ContexteSession();
    if (!s.user) return {};
    const TRestrictions r = TRestrictions::Charger(dm.MyConnection(), s.user->UtilisateurId(), s.etablissementId);
    return {r.RestrictionServiceId(), r.RestrictionDomaineId(), r.RestrictionActiviteId()};
}

}  // namespace

// ---- the dialog ----

void TfrmDetailRecInt::creerDomaine(const QString& texte) {
    // Built for this one call with the session as it is now, so a domain created on the fly goes
    // under the current session and not the one the dialog opened with.
    references::TdmReferences refs(*dmMain(), ContexteSession());
    references::CreerDomaineALaVolee(*RCBCImp, refs, texte);
}

void TfrmDetailRecInt::creerActivite(const QString& texte) {
    references::TdmReferences refs(*dmMain(), ContexteSession());
    references::CreerActiviteALaVolee(*RCBCImp, refs, texte);
}

TfrmDetailRecInt::TfrmDetailRecInt(TdmRecettes& dm, int mode, TfrmVisuRecint* liste, QWidget* owner)
    : TfrmCModeleDetailAppliquer(owner), dm_(dm), mode_(mode), liste_(liste) {
    setObjectName(q("frmDetailRecInt"));
    SetHelpContext(412);
    cbDebiteur = new QComboBox(PanelDetail);
    cbDebiteur->setObjectName(q("cbDebiteur"));
    // Has to come before the limiter calls below: QComboBox::lineEdit() is null while a combo is
    // not editable, and nothing else here makes it so.
    BrancherRechercheCombo(cbDebiteur, CasseRecherche::Capitales);
    edMontant = new TNombreCurrency(PanelDetail);
    edMontant->setObjectName(q("edMontant"));
    sePieces = new QSpinBox(PanelDetail);
    sePieces->setObjectName(q("sePieces"));
    sePieces->setRange(0, 999);
    edReference = new QLineEdit(PanelDetail);
    edReference->setObjectName(q("edReference"));
    edCommentaire = new QLineEdit(PanelDetail);
    edCommentaire->setObjectName(q("edCommentaire"));
    lbLongueur = new QLabel(PanelDetail);
    lbLongueur->setObjectName(q("lbLongueur"));
    lbLongueur->setStyleSheet(q("color: #b00000;"));
    lbLongueur->hide();
    // No text is cut silently: each edit takes at most what its column holds (the debtor, the
    // reference and the comment within their usual 40, 30 and 60), and a key or a paste beyond that
    // says so.
    const auto limiter = [this](QLineEdit* e, const QString& colonne, int usuel, const QString& nom) {
        TLimiteSaisie::Poser(e, dm_.LongueurColonne(colonne, usuel), nom, lbLongueur);
    };
    limiter(cbDebiteur->lineEdit(), q("DEBITEUR"), 40, q("Le débiteur"));
    limiter(edReference, q("REFERENCE"), 30, q("La référence"));
    limiter(edCommentaire, q("COMMENTAIRE"), 60, q("Le commentaire"));
    // A revenue on one budget line: the line follows the amount typed, so that they never disagree.
    connect(edMontant, &QLineEdit::textEdited, this, [this](const QString&) {
        // The counterpart of the setEnabled(false) further down: a new revenue gets its first line
        // only once the amount is not zero, and clearing the amount before any line exists takes
        // the action away again.
        if (mode_ == 0 && CadreImputation->Lignes().Count() == 0)
            CadreImputation->ActionAjouterImputation()->setEnabled(edMontant->GetValue() != Currency());
        // With one line, changing 100 to 150 moves the line to 150 as well. With 60 and 40 there
        // is no single right split, so several lines are left for the user to correct.
        if (mode_ == 2 || CadreImputation->Lignes().Count() != 1) return;
        CadreImputation->Lignes().GetLigne(0).SetMontant(edMontant->GetValue());
        CadreImputation->AfficherLignes();
    });
    auto* racine = new QVBoxLayout(PanelDetail);
    auto* f = new QFormLayout;
    f->addRow(q("&Débiteur"), cbDebiteur);
    f->addRow(q("&Montant"), edMontant);
    f->addRow(q("&Pièces jointes"), sePieces);
    f->addRow(q("&Référence"), edReference);
    f->addRow(q("&Commentaire"), edCommentaire);
    f->addRow(QString(), lbLongueur);
    racine->addLayout(f);
    TdmMain* main = dmMain();
    db::Connection& c = main->MyConnection();
    const SessionContext s = ContexteSession();
    RCBCImp = new budget::TRCBCImputationsDBE2(c, this);
    RCBCImp->SetUtilisation(budget::sRecette);
    RCBCImp->SetTypeImputation(budget::tiMulti);
    RCBCImp->SetAfficheCompte(true);
    // The choices offered for a line are bound to the session's establishment and to the user's
    // restrictions.
    RCBCImp->Choix().etabId = s.etablissementId;
    const TRestrictionsUtilisateur r = restrictionsSession(*main);
    RCBCImp->Choix().restrictionServiceId = r.service;
    RCBCImp->Choix().restrictionDomaineId = r.domaine;
    RCBCImp->Choix().restrictionActiviteId = r.activite;
    RCBCImp->hide();
    RCBCImp->Choix().createDom = true;
    RCBCImp->Choix().createAct = true;
    // The control reports a code to create through these callbacks; both run inside RunGuarded and
    // capture this, which is sound because the control is a child of the dialog.
    RCBCImp->OnCreateDom = [this](const QString& code) { RunGuarded([&] { creerDomaine(code); }); };
    RCBCImp->OnCreateAct = [this](const QString& code) { RunGuarded([&] { creerActivite(code); }); };
    CadreImputation = new budget::TCadreImputation(c, s.etablissementId, this);
    CadreImputation->Initialiser(mode_, 14, RCBCImp);
    racine->addWidget(CadreImputation, 1);
    CadreImputation->BrancherSaisie(false, false);
    // Gives the frame the dialog's own check, which needs the selected items of RCBCImp and the
    // revenue's loaded amount.
    CadreImputation->ControleLigne = [this](Currency montant) { return ControlerLigne(montant); };
    // A new line proposes what the revenue's amount still leaves unsplit.
    auto etat = RCBCImp->OnStateChange;
    RCBCImp->OnStateChange = [this, etat](budget::TStateChange origine) {
        if (etat) etat(origine);
        // Only a line being added gets a proposed amount; a line being modified keeps its own.
        if (origine == budget::scInit && CadreImputation->ActionCourante() == budget::TCadreImputation::acAjout) {
            // For a revenue of 100 with 60 already split, 40 is proposed. If the lines already
            // reach 120 the remainder is negative and zero is proposed instead.
            const Currency reste = edMontant->GetValue() - CadreImputation->Lignes().GetTotal();
            RCBCImp->SetMontant(reste > Currency() ? reste : Currency());
        }
    };
    // A new revenue is split once its amount is known.
    if (mode_ == 0) CadreImputation->ActionAjouterImputation()->setEnabled(false);
    for (const QString& d : dm_.Debiteurs()) cbDebiteur->addItem(d);
    // Filling an empty combo makes its first item current, so without this a new revenue would
    // open with the first debtor already chosen.
    cbDebiteur->setCurrentIndex(-1);
    resize(720, 560);
}

// Checks one line before the frame takes it; false refuses it. The service and account tests come
// first because avertirPrevisions and the duplicate search dereference both items without testing
// them again.
bool TfrmDetailRecInt::ControlerLigne(Currency montant) {
    const auto* service = RCBCImp->GetServiceItem();
    const auto* compte = RCBCImp->GetCompteItem();
    if (!service) {
        MessageDlgQOR(q("Vous devez préciser un service d'imputation."), mtWarning, mbOKOnly, 0);
        return false;
    }
    if (!compte) {
        MessageDlgQOR(q("Vous devez préciser un compte d'imputation."), mtWarning, mbOKOnly, 0);
        return false;
    }
    if (montant <= Currency()) {
        MessageDlgQOR(q("Le montant doit être strictement positif"), mtWarning, mbOKOnly, 0);
        return false;
    }
    if (!avertirPrevisions(montant)) return false;
    // The same budget line twice in one revenue is refused here, not only at the save.
    const auto code = [](const auto* e) { return e ? e->Code : QString(); };
    const int i = CadreImputation->Lignes().ChercherLigne(service->Code, code(RCBCImp->GetDomaineItem()),
                                                          code(RCBCImp->GetActiviteItem()), compte->Code, false);
    const bool elleMeme = CadreImputation->ActionCourante() == budget::TCadreImputation::acModification &&
                          i == CadreImputation->IndexCourant();
    if (i >= 0 && !elleMeme) {
        MessageDlgQOR(q("Cette ligne d'imputation existe déjà"), mtWarning, mbOKOnly, 0);
        return false;
    }
    return true;
}

// The forecasts' warnings of a line the checks accepted; false when the user gives up a line not
// opened in the budget.
bool TfrmDetailRecInt::avertirPrevisions(Currency montant) {
    const auto* service = RCBCImp->GetServiceItem();
    const auto* compte = RCBCImp->GetCompteItem();
    const auto* domaine = RCBCImp->GetDomaineItem();
    const auto* activite = RCBCImp->GetActiviteItem();
    budget::TDepassementBudget d(dmMain()->MyConnection());
    d.genre = budget::TDepassementBudget::Recette;
    d.Reset();
    try {
        // -1 stands for no domain or no activity; service and account were checked by
        // ControlerLigne before this call.
        d.LireDisponible(service->Id, domaine ? domaine->Id : -1, activite ? activite->Id : -1, compte->Id, true);
    } catch (const std::exception&) {
        // The warning is advisory: the save checks nothing more, a read failure accepts the line.
        return true;
    }
    // The amount the revenue had when it was loaded is added back to the service's credits: with
    // 500 left and 200 loaded, s is 700 and a line of 600 raises no service warning.
    const Currency s = d.creditsService + montantCharge_;
    if (d.disponibleTrouve) {
        // The service is tested before the budget line, so at most one of the two messages
        // appears. Either way the line is accepted, as these warnings only inform.
        if (montant > s || s < Currency())
            MessageDlgQOR(q("Avertissement : Dépassement des prévisions de recettes du service."), mtWarning, mbOKOnly, 0);
        else if (montant > d.montantDisponible || d.montantDisponible < Currency())
            MessageDlgQOR(q("Avertissement : Dépassement des prévisions de recettes de la ligne budgétaire."), mtWarning,
                          mbOKOnly, 0);
        return true;
    }
    // A line not opened in the budget needs the user's consent, and the question also mentions the
    // service's overrun when there is one. Any answer but OK refuses the line.
    const QString question =
        montant > s || s < Currency()
            ? q("Avertissement : Ligne non ouverte au budget et dépassement des prévisions de recettes du service. Validez-vous ?")
            : q("Ligne non ouverte au budget. Validez-vous ?");
    return MessageDlgQOR(question, mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrOk;
}

// Fills the dialog from the row dm_ is positioned on, after asking whether that revenue has
// changed since the list was read. mrYes is the only go-ahead; a deleted revenue, a declined
// reload or a state of -1 gives mrCancel, the last without a message.
int TfrmDetailRecInt::charger() {
    const int etat = dm_.InfosRecetteCourantInchangees();
    if (etat == 2) {
        MessageDlgQOR(q("La recette a été supprimée par un autre utilisateur !\rPensez à rafraîchir votre affichage."),
                      mtWarning, mbOKOnly, 0);
        return mrCancel;
    }
    if (etat == 1 && MessageDlgQOR(q("La recette a été modifiée !\rVoulez-vous éditer ses nouvelles valeurs ?"), mtWarning,
                                   mbYesNo, 0) != mrYes)
        return mrCancel;
    if (etat == -1) return mrCancel;
    const TRecetteListee& r = dm_.InfosRecette();
    recetteId_ = r.recetteId;
    cbDebiteur->setCurrentText(r.debiteur.trimmed());
    // The lines are loaded straight into the frame's own collection, so the frame has to be
    // redrawn and its actions updated afterwards.
    dm_.ChargerLignesImputationRecette(recetteId_, CadreImputation->Lignes());
    CadreImputation->AfficherLignes();
    CadreImputation->MajActions();
    // The revenue's own amount (the list row shows one service-account group's).
    edMontant->SetValue(r.montantRecette);
    // Kept apart from the edit, which the user may change, for the forecast check in
    // avertirPrevisions.
    montantCharge_ = r.montantRecette;
    sePieces->setValue(r.nbPieces);
    edReference->setText(r.reference.trimmed());
    edCommentaire->setText(r.commentaire.trimmed());
    return mrYes;
}

// Takes the fields as typed, without trimming or capitals.
TSaisieRecette TfrmDetailRecInt::saisie() const {
    TSaisieRecette s;
    s.debiteur = cbDebiteur->currentText();
    s.montant = edMontant->GetValue();
    s.reference = edReference->text();
    s.commentaire = edCommentaire->text();
    s.nbPieces = sePieces->value();
    return s;
}

// The one way to the database for both OK and Apply. ControlerSaisie refuses a bad entry before
// anything is sent; after that the outcome depends on what Enregistrer reports, and true means the
// revenue is written.
bool TfrmDetailRecInt::sauver() {
    const TSaisieRecette s = saisie();
    const QString refus = TdmRecettes::ControlerSaisie(s, CadreImputation->Lignes());
    if (!refus.isEmpty()) {
        MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
        return false;
    }
    const TResultatEnregistrement r = dm_.Enregistrer(mode_ == 0 ? 0 : 1, recetteId_, s, CadreImputation->Lignes());
    if (r.issue == IssueEnregistrement::Sauvee) {
        // The exact search is made on the trimmed, capitalised name, so that " dupont " matches an
        // existing DUPONT and is not added again. It serves the next entry when Apply keeps the
        // dialog open.
        if (mode_ == 0 && cbDebiteur->findText(s.debiteur.trimmed().toUpper()) < 0)
            cbDebiteur->addItem(s.debiteur.trimmed().toUpper());
        return true;
    }
    MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    // Ordered meanwhile: nothing was written and the dialog stays open; the loop gave up: OK disabled.
    if (r.issue == IssueEnregistrement::Refusee) btOk->setEnabled(false);
    return false;
}

// Saving is part of the check: when this returns true the revenue has already been written, so it
// must not be called just to test the fields. View mode stops here and never reaches the save.
bool TfrmDetailRecInt::ControlerEcran() {
    if (mode_ == 2) return false;
    return sauver();
}

// Saves a new revenue and keeps the dialog open for the next one; modes 1 and 2 are refused before
// anything is saved.
bool TfrmDetailRecInt::Appliquer() {
    if (mode_ != 0 || !sauver()) return false;
    // Only a saved revenue clears the entry: the next one starts with the same lines at zero.
    if (liste_) liste_->Rafraichir();
    cbDebiteur->setCurrentText(QString());
    edMontant->clear();
    sePieces->setValue(0);
    edReference->clear();
    edCommentaire->clear();
    // Clearing the amount from code does not fire textEdited, so even a sole line has to be zeroed
    // here. Its service and account stay, and typing the next amount fills it again.
    for (int i = 0; i < CadreImputation->Lignes().Count(); ++i) CadreImputation->Lignes().GetLigne(i).SetMontant(Currency());
    CadreImputation->AfficherLignes();
    cbDebiteur->setFocus();
    return true;
}

// Sets the access mode before loading the data, and returns the dialog's result as mrOk or
// mrCancel. A mode outside 0 to 2 gives mrCancel before the dialog is built.
int TfrmDetailRecInt::ShowCreateModal(TdmRecettes& dm, int mode, TfrmVisuRecint* liste, QWidget* owner) {
    if (mode < 0 || mode > 2) return mrCancel;
    TfrmDetailRecInt d(dm, mode, liste, owner);
    d.SetFormAcces(mode == 0 ? fmAjout : mode == 1 ? fmModification : fmVisualisation);
    d.AppliquerFormAcces();
    d.BtAppliquer->setVisible(mode == 0);
    if (mode == 0) {
        d.setWindowTitle(q("Création d'une recette"));
    } else {
        d.setWindowTitle(mode == 1 ? q("Modification d'une recette") : q("Visualisation d'une recette"));
        // Loading comes before the dialog is shown, so a revenue that is gone or that the user
        // declines to reload never opens an empty form.
        if (d.charger() != mrYes) return mrCancel;
        if (mode == 2) {
            // The fields are read-only one by one: the imputation frame stays live in its own view
            // mode, so that each line can still be viewed.
            d.PanelDetail->setEnabled(true);
            for (QWidget* w : std::initializer_list<QWidget*>{d.cbDebiteur, d.edMontant, d.sePieces, d.edReference,
                                                              d.edCommentaire})
                w->setEnabled(false);
        }
    }
    return ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
}

// ---- the list ----

TfrmVisuRecint::TfrmVisuRecint(QWidget* parent) : TfrmModeleVisu(parent) {
    SetHelpContext(411);
    setObjectName(q("frmVisuRecint"));
    TdmMain* dm = dmMain();
    // Tested first because the next line dereferences the main module to build dm_, on which the
    // rest of the window depends.
    if (!dm) throw EQorError(q("QOR non initialisée"));
    dm_ = std::make_unique<TdmRecettes>(*dm, ContexteSession(), restrictionsSession(*dm));
    cbSelection->clear();
    // The position of an entry is its meaning: the index goes as it is to PreparerListe,
    // ValeursSelection and the print title, and is compared with srAvancee. Inserting or
    // reordering entries shifts every selection after them; the sort entries below follow the same
    // rule.
    cbSelection->addItems({q("Tout"), q("Un Service"), q("Un Domaine"), q("Une Activité"), q("Un Compte"),
                           q("Un Débiteur"), q(" < sélection avancée >")});
    cbTri->clear();
    cbTri->addItems({q("Ordre chronologique"), q("Service-Compte"), q("Compte"), q("Debiteur"), q("Montant")});
    cbSelection->setCurrentIndex(0);
    cbTri->setCurrentIndex(0);
    // activated reports only the user's choice, so the setCurrentIndex calls above trigger no
    // reread. The value list is refilled before Actualiser, because RefreshData reads the selected
    // value from it.
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) {
                remplirValeurs();
                Actualiser();
            }));
    connect(cbSearch, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    connect(cbTri, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    SetVisuOptions(voSelectionner | voTrier);
    MenuPropre(q("Recettes internes"));
    // Column 6 is "Débiteur" in the titles below; the number has to follow if the query's columns
    // move.
    SetColumnToResize(6);
    dm_->PreparerListe(srTout, QString(), {}, orChronologique);
    // A null amount shows as a blank cell rather than as zero.
    const auto montant = [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); };
    dm_->tqGrilleVisu.SetDisplayHandler(q("MONTANT"), montant);
    dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    // A null entry hides its column, here 0 to 2 and 10. The table goes by position in the query,
    // and its 11 entries match the bound of the loop.
    const char* const titres[] = {nullptr, nullptr, nullptr, "Date", "Service-Compte", "Montant", "Débiteur", "Référence",
                                  "Pièces", "Commentaire", nullptr};
    for (int c = 0; c < 11; ++c) {
        if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
        DBGrid_VisuListe->setColumnHidden(c, !titres[c]);
    }
}

// The grid's source points at a dataset inside dm_, and members are destroyed after this body
// runs, so the link is cut while the dataset still exists.
TfrmVisuRecint::~TfrmVisuRecint() { dsGrilleVisu->SetDataset(nullptr); }

// Prepares whatever goes with the chosen selection: nothing for "Tout", a combo of values for the
// simple ones, a memo of conditions for the advanced one. It does not reread the list; the caller
// does.
void TfrmVisuRecint::remplirValeurs() {
    cbSearch->clear();
    const int selection = cbSelection->currentIndex();
    if (selection == srAvancee) {
        // The dialog edits the window's conditions in place (cancel gives them back); the memo shows
        // them where the value combo was.
        cbSearch->setVisible(false);
        TdmSelectionsAvancees selections;
        SelectionAvancee(q("Sélection avancée des recettes"), operateurs_, TdmRecettes::Criteres(), conditions_, selections,
                         q("RECINT"), nomSelection_);
        mSelAvancee->setPlainText(LibelleConditions(conditions_, TdmRecettes::Criteres(), operateurs_));
        mSelAvancee->setVisible(true);
        return;
    }
    mSelAvancee->setVisible(false);
    // The text is what the user sees, the id is what RefreshData reads back through currentData.
    // The first value added becomes current, so the list is filtered at once.
    for (const TValeurSelection& v : dm_->ValeursSelection(selection)) cbSearch->addItem(v.texte, v.id);
    cbSearch->setVisible(selection > 0);
}

// Rereads the list with the current selection, value and sort, then returns to the row that was
// current. The id is taken first, since the reread replaces the rows it comes from.
void TfrmVisuRecint::RefreshData() {
    const std::int64_t courant = GetIdCourant();
    // currentIndex() is -1 when nothing is chosen, which here falls back to 0, "Tout".
    const int selection = std::max(0, cbSelection->currentIndex());
    // An empty combo, as with "Tout" or a selection without values, sends "-1" as the value.
    const QString valeur = cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString() : q("-1");
    RelireListe([&] {
        dm_->PreparerListe(selection, valeur, selection == srAvancee ? conditions_ : ConditionList{},
                           std::max(0, cbTri->currentIndex()));
        dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    });
    // The print's documents total is the one of the list as last read.
    pieces_ = 0;
    for (const TRecetteListee& r : dm_->Liste()) pieces_ += r.nbPieces;
    if (courant != -1) Positionner(courant);
    // Called by hand so that the actions match the row now current, or the lack of one.
    dsGrilleVisuDataChange();
}

// Prints from a dataset of its own, tqEdition, prepared at this moment, while the title and the
// documents total come from the window. The list may therefore be older than the print, and
// Actualiser at the end brings it up to date.
void TfrmVisuRecint::Print() {
    TTitreListeRecettes titre;
    const int selection = std::max(0, cbSelection->currentIndex());
    titre.selection = TitreSelectionRecettes(selection, cbSearch->currentText(), std::max(0, cbTri->currentIndex()));
    if (selection == srAvancee) titre.conditions = mSelAvancee->toPlainText();
    titre.pieces = pieces_;
    try {
        dm_->PreparerEdition();
    } catch (const std::exception& e) {
        // A failed query is logged and the print abandoned, without a message and without a reread
        // of the list.
        dmMain()->Log('E', q("Erreur à l'exécution de la requête SQL : ") + QString::fromUtf8(e.what()),
                      q("TfrmVisuRecint.RefreshData"));
        return;
    }
    if (dm_->tqEdition.IsEmpty()) {
        MessageDlgQOR(q("Aucune recette en attente..."), mtWarning, mbOKOnly, 0);
    } else {
        auto r = CreerListeRecettes(dm_->tqEdition, TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId),
                                    titre, NbDecimales);
        report::ui::preview(*r, this);
    }
    Actualiser();
}

// The common path of Add, Modify and View. Creating and modifying need write access; viewing does
// not.
void TfrmVisuRecint::detail(int mode) {
    if (mode != 2 && FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    // Only a creation can do without a current row, so an empty list still accepts a new revenue.
    if (mode != 0 && id == -1) return;
    // Must precede the dialog, whose charger() asks dm_ about its current revenue and receives no
    // id.
    dm_->Positionner(id);
    if (TfrmDetailRecInt::ShowCreateModal(*dm_, mode, this, this) == mrOk) Actualiser();
}

void TfrmVisuRecint::Add() { detail(0); }
void TfrmVisuRecint::Modify() { detail(1); }
void TfrmVisuRecint::View() { detail(2); }

void TfrmVisuRecint::Delete() {
    // Access and current row are tested here again, whatever the state of the action, before the
    // user is asked to confirm.
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (id == -1) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cette recette ?"), mtWarning, mbYesNo, 0) != mrYes) return;
    const TResultatEnregistrement r = dm_->Supprimer(id);
    // A refused deletion leaves the list as it is.
    if (r.issue != IssueEnregistrement::Sauvee) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    else Actualiser();
}

void TfrmVisuRecint::dsGrilleVisuDataChange() {
    // Without dm_ the row counts as absent and the four actions below are disabled.
    const std::int64_t id = dm_ ? GetIdCourant() : -1;
    const bool ecriture = FormMode() == fmReadWrite;
    ActionModifier->setEnabled(ecriture && id != -1);
    ActionSupprimer->setEnabled(ecriture && id != -1);
    ActionVisualiser->setEnabled(id != -1);
    // Printing covers the list, yet it depends on a current row: an empty list has none, so there
    // is nothing to print.
    ActionImprimer->setEnabled(id != -1);
}

}  // namespace qor::pilvo::revenues
